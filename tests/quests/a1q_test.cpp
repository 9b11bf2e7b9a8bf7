// Act 1's boss quests on their own: who a boss's death credits (its level, the party in the
// act, nobody else), what the killer finds, what the townsfolk still have to say, and the
// way down to the vault as the quest's state and status follow it.
#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

#include "model/items/item_queries.h"
#include "monsters/monster_fixture.h"
#include "quests/quests.h"
#include "quests/quest_handlers.h"
#include "quests/quests_install.h"
#include "server/items/floor_items.h"
#include "server/message_blocks.h"
#include "server/objects/object_operate.h"
#include "server/objects/objects.h"
#include "server/unit_anim_events.h"
#include "model/units/unit_position.h"
#include "monsters/monster_hooks.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "tables/items/items.h"

namespace
{
constexpr std::int32_t kTown = 1, kAct2Town = 40;

class ActOneBossQuestTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        if (HasFatalFailure())
            return;
        QuestsInstall();
        QuestsCreateGameQuests(Game());
        Game()->quests->setUp = 1;
    }
    void TearDown() override
    {
        QuestsFreeGameQuests(Game());
        QuestsUninstall();
        MonsterTest::TearDown();
        // The objects go with the game's units first, through their own hooks.
        if (objectsInstalled_)
            SUnitSetTypeHooks(UNIT_OBJECT, nullptr);
    }
    bool objectsInstalled_ = false;
    // Room 0 is the boss's level, room 1 the town, room 2 the next act's town.
    void Levels(std::int32_t bossLevel)
    {
        SetRoomLevel(0, bossLevel);
        SetRoomLevel(1, kTown);
        SetRoomLevel(2, kAct2Town);
    }
    static int InRoom(int room, int dx = 0) { return room * kRoomSize + 10 + dx; }
    bool Has(Unit* p, std::int32_t index, unsigned flag) { return QuestsTestPlayerFlag(Game(), p, index, flag); }
    std::set<unsigned> Flags(Unit* p, std::int32_t index)
    {
        std::set<unsigned> s;
        for (unsigned f = 0; f < 16; ++f)
            if (Has(p, index, f))
                s.insert(f);
        return s;
    }
    void Party(std::initializer_list<Unit*> players)
    {
        const std::uint16_t party = PartyCreateParty(Game());
        for (Unit* p : players)
            ASSERT_EQ(PartyAddPlayer(Game(), party, p), 1);
    }
    // The quest's boss in room 0, tied to it as the monster code ties it.
    Unit* Boss(std::int32_t quest, int y = 10)
    {
        Unit* m = Spawn(0, InRoom(0, 5), y);
        EXPECT_NE(m, nullptr);
        if (m)
        {
            EXPECT_EQ(QuestsAttachUnit(Game(), m, quest), 1);
        }
        return m;
    }
    // The item codes lying in a room, without their blank.
    std::multiset<std::string> Floor(int room)
    {
        std::multiset<std::string> codes;
        for (Unit* u = rooms_[room]->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_ITEM)
                if (const ItemsRecord* row = ItemsGetBaseRecord(u))
                    codes.insert(std::string(reinterpret_cast<const char*>(&row->dwCode), 3));
        return codes;
    }
    void Heard(Unit* p, Unit* npc, std::uint32_t message)
    {
        QuestsSendMonsterCommand(Game(), p, npc->unitId, message);
    }
    std::uint8_t Signal(std::int32_t quest, std::int32_t npcClass, Unit* p)
    {
        GameQuestRecord* r = QuestsGetQuestRecord(Game(), quest);
        return r->npcSignalFn(r, npcClass, p, QuestsGetPlayerFlags(Game(), p), nullptr);
    }
    GameQuestRecord* Record(std::int32_t quest) { return QuestsGetQuestRecord(Game(), quest); }
};

TEST_F(ActOneBossQuestTest, TheWarrenBossCreditsItsLevelAndThePartyInTheActAndArmsTheKiller)
{
    Levels(37);
    Unit* killer = MakePlayer(InRoom(0), 10);
    Unit* member = MakePlayer(InRoom(1), 10);
    Unit* away = MakePlayer(InRoom(2), 10);        // a party member in act 2
    Unit* stranger = MakePlayer(InRoom(1, 5), 10); // no party
    Party({killer, member, away});
    Unit* boss = Boss(6);
    ASSERT_NE(boss, nullptr);
    QuestsSendMonsterKilled(Game(), boss, killer);
    EXPECT_EQ(Record(6)->state, 4);
    EXPECT_EQ(Flags(killer, 6), (std::set<unsigned>{1, 13}));
    EXPECT_EQ(Flags(member, 6), (std::set<unsigned>{1, 13}));
    EXPECT_EQ(Flags(away, 6), (std::set<unsigned>{14}));
    EXPECT_EQ(Flags(stranger, 6), (std::set<unsigned>{14}));
    // Two gems of the first table and one of the second at the boss.
    const std::set<std::string> first{"gcv", "gcr", "gcb", "gcy", "gcg", "gcw", "skc"},
        second{"gsv", "gsr", "gsb", "gsy", "gsg", "gsw", "sku"};
    int ofFirst = 0, ofSecond = 0;
    for (const std::string& c : Floor(0))
        ofFirst += first.count(c) != 0, ofSecond += second.count(c) != 0;
    EXPECT_EQ(ofFirst, 2);
    EXPECT_EQ(ofSecond, 1);
    EXPECT_EQ(boss->dropItemCode, 0u);

    // Each of the three townsfolk keeps its own word for those who took part.
    Unit* healer = Spawn(148, InRoom(1, 2), 12);
    Unit* elder = Spawn(155, InRoom(1, 3), 12);
    ASSERT_NE(healer, nullptr);
    ASSERT_NE(elder, nullptr);
    for (std::int32_t npc : {148, 150, 265, 155})
        EXPECT_EQ(Signal(6, npc, killer), 1) << npc;
    EXPECT_EQ(Signal(6, 147, killer), 0);
    Heard(killer, healer, 179);
    EXPECT_EQ(Signal(6, 148, killer), 0);
    EXPECT_EQ(Signal(6, 150, killer), 1);
    EXPECT_EQ(Signal(6, 265, killer), 1);
    // The elder's words close it for one who took part; for another they change nothing.
    Heard(stranger, elder, 183);
    EXPECT_EQ(Flags(stranger, 6), (std::set<unsigned>{14}));
    Heard(killer, elder, 183);
    EXPECT_EQ(Flags(killer, 6), (std::set<unsigned>{0, 13}));
    EXPECT_EQ(Record(6)->state, 5);
    EXPECT_EQ(Record(6)->status, QSTATUS_FINISHED_HERE);
    EXPECT_TRUE(QuestsTestGameFlag(Game(), 6, 13));
    EXPECT_EQ(Signal(6, 155, killer), 0);
}

// Gems only for a killer who has neither the reward waiting nor the quest done; a player in
// level 37 who finished it in an earlier game gets no new credit, only the word that it is over.
TEST_F(ActOneBossQuestTest, GemsAndCreditOnlyForThoseStillOnTheQuest)
{
    struct Case
    {
        const char* what;
        bool killer; // the player killed the boss (else nobody did)
        unsigned flag;
        std::size_t gems;
        std::set<unsigned> after;
    };
    const Case cases[] = {
        {"a killer with the reward waiting", true, QFLAG_REWARD_WAITING, 0, {1, 13}},
        {"a killer who is done", true, QFLAG_DONE, 0, {0}},
        {"a killer who took part only", true, QFLAG_TOOK_PART, 3, {1, 13}},
        {"no killer, one done earlier in the level", false, QFLAG_DONE_EARLIER, 0, {14, 15}},
    };
    Levels(37);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuestsFreeGameQuests(Game());
        QuestsCreateGameQuests(Game());
        Game()->quests->setUp = 1;
        const int row = 6 + 6 * static_cast<int>(&c - cases);
        Unit* p = MakePlayer(InRoom(0), row);
        QuestsSetPlayerFlag(Game(), p, 6, c.flag);
        const std::size_t before = Floor(0).size();
        Unit* boss = Boss(6, row);
        ASSERT_NE(boss, nullptr);
        QuestsSendMonsterKilled(Game(), boss, c.killer ? p : nullptr);
        EXPECT_EQ(Floor(0).size() - before, c.gems);
        EXPECT_EQ(Flags(p, 6), c.after);
        EXPECT_EQ(Record(6)->state, 4);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(ActOneBossQuestTest, TheWayDownToTheVaultSetsStateAndStatus)
{
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> levels;
        std::uint8_t state, status;
    };
    const Case cases[] = {
        {"the way's level first", {20}, 2, 3},
        {"the vault at once", {25}, 3, 2},
        {"the way, then the vault", {20, 25}, 3, 2},
        {"the vault, then the way", {25, 20}, 3, 2},
        {"elsewhere", {3, 9}, 0, 0},
    };
    Levels(25);
    Unit* p = MakePlayer(InRoom(1), 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuestsFreeGameQuests(Game());
        QuestsCreateGameQuests(Game());
        Game()->quests->setUp = 1;
        std::int32_t from = kTown;
        for (std::int32_t to : c.levels)
            QuestsSendLevelChanged(Game(), from, to, p), from = to;
        EXPECT_EQ(Record(5)->state, c.state);
        EXPECT_EQ(Record(5)->status, c.status);
    }
}

TEST_F(ActOneBossQuestTest, TheVaultBossCreditsItsLevelAndItsPartyAndTheTownsfolkCongratulate)
{
    Levels(25);
    Unit* there = MakePlayer(InRoom(0), 10);
    Unit* member = MakePlayer(InRoom(1), 10);
    Unit* away = MakePlayer(InRoom(2), 10); // the party's, in act 2
    Unit* stranger = MakePlayer(InRoom(1, 5), 10);
    Party({there, member, away});
    Unit* boss = Boss(5);
    ASSERT_NE(boss, nullptr);
    QuestsSendMonsterKilled(Game(), boss, there);
    EXPECT_EQ(Record(5)->state, 5);
    EXPECT_EQ(Flags(there, 5), (std::set<unsigned>{0, 13}));
    EXPECT_EQ(Flags(member, 5), (std::set<unsigned>{0, 13, 14})); // missed it, then the party's credit
    EXPECT_EQ(Flags(away, 5), (std::set<unsigned>{14}));
    EXPECT_EQ(Flags(stranger, 5), (std::set<unsigned>{14}));
    EXPECT_TRUE(QuestsTestGameFlag(Game(), 5, 13));
    // Only the one in the vault is signalled, and never by the captain or the elder.
    for (std::int32_t npc : {148, 150, 154, 265})
    {
        EXPECT_EQ(Signal(5, npc, there), 1) << npc;
        EXPECT_EQ(Signal(5, npc, member), 0) << npc;
    }
    EXPECT_EQ(Signal(5, 147, there), 0);
    EXPECT_EQ(Signal(5, 155, there), 0);
    Unit* caravaneer = Spawn(150, InRoom(1, 2), 12);
    ASSERT_NE(caravaneer, nullptr);
    Heard(there, caravaneer, 140);
    EXPECT_EQ(Signal(5, 150, there), 0);
    EXPECT_EQ(Record(5)->state, 5);
    // A second kill is not heard: the quest let go of its boss's death.
    EXPECT_EQ(Record(5)->events[QEVENT_MONSTER_KILLED], nullptr);
}

// The stone circle answers only a player who holds the deciphered scroll, stands within reach
// and touches the stone the scroll names next; the fifth stone spends the scroll.
TEST_F(ActOneBossQuestTest, TheStonesAnswerOnlyTheDecipheredScrollInItsOrderAndWithinReach)
{
    ObjectsInstall();
    objectsInstalled_ = true;
    Levels(3);
    GameClient* client = Client(1);
    ASSERT_NE(client, nullptr);
    Unit* p = MakePlayer(InRoom(0), 10, client);
    Unit* far = MakePlayer(InRoom(0, 25), 36);
    Unit* stones[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        stones[i] = ObjectsCreateObject(Game(), rooms_[0], 17 + i, InRoom(0, 4 * i), 20, 0);
        ASSERT_NE(stones[i], nullptr);
        ASSERT_EQ(stones[i]->mode, 0u);
    }
    // The scroll's answer: five positions, the stones' classes less 17.
    SCmdFreeBlocks(client);
    QuestsGetActHandlers().a1q4ReadScroll(Game(), p, 0);
    std::vector<int> order;
    for (const auto& m : Queued(client))
        if (m.size() == 15 && m[0] == 0x50 && m[1] == 4)
            for (int i = 0; i < 5; ++i)
                order.push_back(m[3 + 2 * i] | m[4 + 2 * i] << 8);
    ASSERT_EQ(order.size(), 5u);
    ASSERT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3, 4}));
    const auto touch = [&](Unit* who, int position)
    {
        Unit* stone = stones[order[static_cast<std::size_t>(position)]];
        if (who == p)
            SUnitTeleport(Game(), p, nullptr, UnitsGetX(stone) - 2, UnitsGetY(stone), 1, 0);
        ObjModeOperateObject(Game(), who, UNIT_OBJECT, stone->unitId);
        return stone->mode;
    };
    const std::uint32_t deciphered = QuestsItemCode("bkd ");
    EXPECT_EQ(touch(p, 0), 0u) << "without the deciphered scroll";
    ASSERT_NE(QuestsGivePlayerItem(Game(), p, deciphered, 0, 2, 0), nullptr);
    ASSERT_NE(QuestsGivePlayerItem(Game(), far, deciphered, 0, 2, 0), nullptr);
    EXPECT_EQ(touch(far, 0), 0u) << "from out of reach";
    EXPECT_EQ(touch(p, 1), 0u) << "the second stone first";
    EXPECT_EQ(Record(4)->state, 5);
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ(touch(p, position), 1u) << position;
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), p, deciphered), nullptr) << "the fifth stone spends it";
    EXPECT_EQ(Record(4)->status, 4);
    EXPECT_TRUE(Has(p, 4, 4));
}

// The players go on to act 2 with the captive still caged: he goes to the town without them,
// they missed it, and the townsman has a word for them; once he has spoken in his cage, no new
// talk with him starts.
TEST_F(ActOneBossQuestTest, TheCaptiveGoesToTownWithoutThePlayersAndIsHeldOnceHeSpoke)
{
    Levels(38);
    Unit* p = MakePlayer(InRoom(1), 10);
    Unit* other = MakePlayer(InRoom(0), 10);
    QuestsSetState(Record(4), 5);
    QuestsSendLevelChanged(Game(), kTown, kAct2Town, p);
    EXPECT_EQ(Record(4)->state, 7);
    EXPECT_EQ(Record(4)->status, 5);
    EXPECT_TRUE(QuestsTestGameFlag(Game(), 4, 13));
    for (Unit* who : {p, other})
    {
        EXPECT_TRUE(Has(who, 4, QFLAG_DONE_WITHOUT));
        EXPECT_EQ(Signal(4, 265, who), 1);
    }
    const auto holds = MonstersGetQuestHooks().holdsCagedNpc;
    ASSERT_NE(holds, nullptr);
    EXPECT_EQ(holds(Game()), 0);
    Unit* captive = Spawn(146, InRoom(0, 4), 12);
    ASSERT_NE(captive, nullptr);
    QuestsSendNpcTalkEnd(Game(), other, captive);
    EXPECT_EQ(holds(Game()), 1);
}
} // namespace
