// Brains of the sample's fixed classes: the monster that seeks the sealed gate (object 563)
// walks to a gate within 25 and, at it, tells its quest and leaves the game, a gate beyond 25
// is not seen; the leader's helpers 426 and 427 feed on a corpse only while their leader lacks
// life (426) or mana (427).
#include "ai_think_memory.h"

#include "monsters/ai/ai_late_hooks.h"
#include "monsters/monster_internal.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "server/server_units.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kGateClass = 563;

class AiSeekerTest : public AiThinkMemoryTest
{
  protected:
    void TearDown() override
    {
        AiSetLateHooks(nullptr);
        AiThinkMemoryTest::TearDown();
    }
    Unit* Gate(int x, int y = 20)
    {
        return SUnitCreateUnit(UNIT_OBJECT, kGateClass, x, y, Game(), RoomAt(x), SUNIT_CREATE_PLACE, 0, 0);
    }
};

int sArrivals = 0;

TEST_F(AiSeekerTest, ItWalksToTheGateAndAtItLeavesTheGame)
{
    sArrivals = 0;
    AiLateHooks hooks{};
    hooks.record36OnArrival = [](SGAMEDATA*, Unit*) { ++sArrivals; };
    AiSetLateHooks(&hooks);
    SetAip(1, 2);
    ASSERT_NE(Gate(62), nullptr) << "the sample's object 563";
    Unit* walker = Brain(138, 50, 20);
    Think(walker, nullptr, 0);
    EXPECT_EQ(walker->mode, MONMODE_WALK) << "11 from the gate, it walks";
    EXPECT_EQ(sArrivals, 0);
    // At the gate it leaves from inside its own AI event, which runs while a player is about.
    Target(56);
    Unit* at = Brain(138, 61, 22);
    const std::uint32_t id = at->unitId;
    MonsterQueueAi(Game(), at, 1);
    Frames(3);
    EXPECT_EQ(sArrivals, 1);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), nullptr) << "removed, not killed";
    EXPECT_NE(SUnitFindUnit(Game(), UNIT_MONSTER, walker->unitId), nullptr);
}

TEST_F(AiSeekerTest, AGateBeyond25IsNotSeen)
{
    SetAip(1, 2);
    ASSERT_NE(Gate(90), nullptr);
    Unit* seeker = Brain(138, 50, 20);
    Think(seeker, nullptr, 0);
    EXPECT_NE(seeker->mode, MONMODE_WALK);
    EXPECT_EQ(FramesTo(seeker, MONSTER_EVENT_AI), 25);
}

Unit* sCorpse = nullptr;

TEST_F(AiSeekerTest, TheLeadersHelpersFeedOnACorpseOnlyForWhatTheirLeaderLacks)
{
    struct Case
    {
        std::uint32_t cls;
        bool lifeFull, manaFull, feeds;
    };
    const Case cases[] = {
        {426, true, false, false}, {426, false, true, true}, {427, false, true, false}, {427, true, false, true}};
    AiLateHooks hooks{};
    hooks.findCorpseInRadius = [](SGAMEDATA*, Unit*, std::int32_t) { return sCorpse; };
    AiSetLateHooks(&hooks);
    Game()->frameCount = 200;
    for (const Case& c : cases)
    {
        ASSERT_EQ(Row(static_cast<std::int32_t>(c.cls))->wAI, 111) << c.cls;
        Unit* leader = Target(53);
        StatsSetUnitStat(leader, kStatMaxLife, 100 << 8, 0);
        StatsSetUnitStat(leader, kStatLife, (c.lifeFull ? 100 : 40) << 8, 0);
        StatsSetUnitStat(leader, kStatMaxMana, 100 << 8, 0);
        StatsSetUnitStat(leader, kStatMana, (c.manaFull ? 100 : 40) << 8, 0);
        Unit* pet = Spawn(c.cls, 50, 20);
        EventRemoveUnitEvents(Game(), pet, MONSTER_EVENT_AI, 0);
        AiGeneralSetTarget(Game(), pet, leader->unitId, leader->unitType, 1, 0);
        sCorpse = Spawn(0, 50, 22);
        MonsterSetMode(Game(), sCorpse, MONMODE_DEAD, nullptr);
        Think(pet, nullptr, 0);
        // The frame of its last feed is its second parameter.
        EXPECT_EQ(P(pet, 2) == static_cast<std::int32_t>(Now()), c.feeds)
            << c.cls << " life full " << c.lifeFull << " mana full " << c.manaFull;
        for (Unit* u : {pet, sCorpse, leader})
            SUnitRemoveUnit(Game(), u);
    }
    sCorpse = nullptr;
}
} // namespace
