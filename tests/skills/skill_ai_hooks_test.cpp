// The late brains in a game with the skill code installed as the programs install it: a pet
// finds a real corpse beside its leader, a captive's call reaches the player's client, and the
// install leaves the quest questions to whoever answers them.
#include "../monsters/ai_think_memory.h"

#include "monsters/ai/ai_late_hooks.h"
#include "server/act_rooms.h"
#include "server/unit_messages.h"
#include "server/unit_warps.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "skills/skills_install.h"
#include "skills/skills_tables.h"

namespace
{
constexpr std::uint32_t kCorpseSel = 1u << 7;
constexpr std::uint32_t kCorpseClass = 1; // its looks are not the brain's (class 0)

class SkillAiHooksTest : public AiThinkMemoryTest
{
  protected:
    void SetUp() override
    {
        AiThinkMemoryTest::SetUp();
        SkillsInstall();
        tables_ = SkillsBuiltInTables;
        SkillsSetFunctionTables(&tables_);
    }
    void TearDown() override
    {
        SkillsSetFunctionTables(nullptr);
        SkillsUninstall();
        AiSetLateHooks(nullptr);
        AiThinkMemoryTest::TearDown();
    }
    Unit* Corpse(int x, int y)
    {
        auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(kCorpseClass)->wMonStatsEx));
        looks->dwFlags |= kCorpseSel;
        Unit* c = Spawn(kCorpseClass, x, y);
        SUnitSetMode(Game(), c, MONMODE_DEAD);
        return c;
    }
    // A monster of the row led by the unit.
    Unit* Led(std::uint16_t row, Unit* leader, int x, int y)
    {
        Unit* m = Brain(row, x, y);
        AiGeneralSetTarget(Game(), m, leader->unitId, leader->unitType, 1, 0);
        return m;
    }
    SkillsFunctionTables tables_{};
};

// Row 108 (a pet that uses corpses) near its standing leader, an enemy in sight and a corpse
// near the leader: it uses the corpse; without a corpse search it would go for the enemy.
TEST_F(SkillAiHooksTest, Row108PetUsesARealCorpseNearItsLeader)
{
    Row(0)->nSkill[0] = 1;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    SetAip(1, 10);
    SetAip(3, 100); // always looks for a corpse first
    SetAip(4, 20);  // the reach around the leader
    SetAip(5, 40);
    // The leader's client watches the room, as a player's does; enemies are sought only there.
    GameClient* client = Client(1);
    ASSERT_NE(client, nullptr);
    Unit* leader = MakePlayer(20, 20, client);
    PrepareTarget(leader);
    ClientsChangeRooms(Game(), client, UnitsGetRoom(leader));
    Unit* pet = Led(108, leader, 25, 20);
    ASSERT_NE(pet, nullptr);
    SUnitSetAlignment(pet, 2, 0);
    Unit* enemy = Spawn(kCorpseClass, 34, 20);
    ASSERT_NE(enemy, nullptr);
    enemy->flags |= UNITFLAG_TARGETABLE;

    Think(pet, nullptr, 0);
    EXPECT_EQ(pet->mode, MONMODE_RUN) << "no corpse yet: it runs at the enemy";
    EXPECT_EQ(SUnitGetActionTarget(Game(), pet), enemy);

    Unit* corpse = Corpse(28, 22);
    ASSERT_NE(corpse, nullptr);
    Think(pet, nullptr, 0);
    EXPECT_EQ(pet->mode, MONMODE_SKILL1) << "it uses its skill on the corpse beside it";
    EXPECT_EQ(AiGetLateHooks().findCorpseInRadius(Game(), leader, 10), corpse);
}

TEST_F(SkillAiHooksTest, ACaptivesCallIsQueuedForThePlayersClientOnly)
{
    const AiLateHooks& hooks = AiGetLateHooks();
    ASSERT_NE(hooks.npcSignal, nullptr);
    GameClient* client = Client(1);
    ASSERT_NE(client, nullptr);
    Unit* player = MakePlayer(20, 20, client);
    Unit* stranger = MakePlayer(24, 20);
    const std::size_t before = Queued(client).size();
    hooks.npcSignal(Game(), stranger, UNIT_MONSTER, 77);
    EXPECT_EQ(Queued(client).size(), before) << "a player without a client";
    hooks.npcSignal(Game(), player, UNIT_MONSTER, 0x01020304);
    const auto queued = Queued(client);
    ASSERT_EQ(queued.size(), before + 1);
    EXPECT_EQ(queued.back(), (std::vector<std::uint8_t>{0x8A, UNIT_MONSTER, 4, 3, 2, 1}));
}

int sQuestOpen(SGAMEDATA*) { return 1; }

TEST_F(SkillAiHooksTest, TheInstallSetsTheSkillAnswersAndKeepsTheQuests)
{
    AiLateHooks quests = AiGetLateHooks();
    quests.isQuest35Open = sQuestOpen;
    AiSetLateHooks(&quests);
    SkillsInstall();
    const AiLateHooks& on = AiGetLateHooks();
    EXPECT_TRUE(on.findCorpseNear && on.findCorpseInRadius && on.fireMissileAt && on.canReceiveState110 &&
                on.weaponSkillBonus && on.npcSignal);
    EXPECT_EQ(on.isQuest35Open, sQuestOpen) << "a quest answer installed by others stays";
    EXPECT_EQ(on.record32ExitObject, nullptr) << "no quest code yet";
    // A monster source and a player without a weapon give no weapon bonus; no unit takes state 110.
    EXPECT_EQ(on.weaponSkillBonus(Spawn(0, 30, 20), 1), 0);
    EXPECT_EQ(on.weaponSkillBonus(Target(34), 1), 0);
    EXPECT_EQ(on.canReceiveState110(Game(), nullptr), 0);
    SkillsUninstall();
    const AiLateHooks& off = AiGetLateHooks();
    EXPECT_TRUE(!off.findCorpseNear && !off.findCorpseInRadius && !off.fireMissileAt && !off.canReceiveState110 &&
                !off.weaponSkillBonus && !off.npcSignal);
    EXPECT_EQ(off.isQuest35Open, sQuestOpen);
}
} // namespace
