// The plain melee brains against their aip columns: each case names which rolls pass which
// column, a seed is found that makes them so, and the think must end in the mode (and wait)
// the row prescribes. Also the rolls a think consumes, row 21's two calls, row 7's speed and
// row 10's crowd rule, and the invariant over frames of every row with a player among them.
#include "ai_think_fixture.h"

#include <map>

#include "model/stats/stat_ids.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_util.h"
#include "tables/monsters/monster_looks.h"

namespace
{
// Adds nothing to the base fixture and only gives these tests their own suite name. Most of the
// checks are rows of data run by RunCase; the tests after them cover what one think's mode and
// wait cannot show, such as rolls used, speed, dormancy and many frames in a row.
class AiThinkMeleeTest : public AiThinkTest
{
};

TEST_F(AiThinkMeleeTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, RN = MONMODE_RUN;
    // A case reads: name, row, in melee or not, rolls as {column, roll counted from 0, passes},
    // fixed columns as {column, value}, the mode and the wait expected, then distance, just hit,
    // and a starting memory value. "2 strike" wants roll 0 to pass aip3 and roll 1 to pass aip4,
    // which gives the first attack; with roll 1 failing it is the second. The memory value is 1
    // for a 69 past its first think and for a 38 that has just struck.
    const Case cases[] = {
        {"2 strike", 2, true, {{3, 0, true}, {4, 1, true}}, {}, A1, 0},
        {"2 second attack", 2, true, {{3, 0, true}, {4, 1, false}}, {}, A2, 0},
        {"2 melee waits", 2, true, {{3, 0, false}}, {{2, 9}}, kWait, 9},
        {"2 closes in", 2, false, {{1, 0, true}}, {}, WL, 0, 6},
        {"2 far waits", 2, false, {{1, 0, false}}, {{2, 9}}, kWait, 9, 6},
        {"9 strike", 9, true, {{3, 0, true}}, {}, A1, 0},
        {"9 keeps distance 0", 9, false, {{1, 0, true}}, {}, WL, 0, 6},
        {"9 far waits", 9, false, {{1, 0, false}}, {{2, 4}}, kWait, 4, 6},
        {"12 strike", 12, true, {{3, 0, true}}, {}, A1, 0},
        {"12 roll equal to aip3 waits", 12, true, {{3, 0, false}}, {{2, 11}}, kWait, 11},
        {"12 closes in", 12, false, {{1, 0, true}}, {}, WL, 0, 6},
        {"19 is 12", 19, true, {{3, 0, false}}, {{2, 6}}, kWait, 6},
        {"72 strike", 72, true, {{1, 0, true}}, {}, A1, 0},
        {"72 melee waits", 72, true, {{1, 0, false}}, {{2, 5}}, kWait, 5},
        {"72 approaches", 72, false, {{3, 0, true}}, {}, WL, 0, 6},
        {"72 far waits aip4", 72, false, {{3, 0, false}}, {{4, 13}}, kWait, 13, 6},
        {"69 first think waits 5", 69, true, {}, {}, kWait, 5},
        {"69 strike", 69, true, {{1, 0, true}}, {}, A1, 0, 2, false, 1},
        {"69 far waits 10", 69, false, {{3, 0, false}}, {}, kWait, 10, 6, false, 1},
        {"75 strike", 75, true, {{1, 0, true}}, {}, A1, 0},
        {"75 melee waits aip3", 75, true, {{1, 0, false}}, {{3, 8}}, kWait, 8},
        {"75 closes in", 75, false, {{2, 0, true}}, {}, WL, 0, 6},
        {"75 far waits aip4", 75, false, {{2, 0, false}}, {{4, 12}}, kWait, 12, 6},
        {"75 hit strikes back", 75, true, {}, {{1, 0}}, A1, 0, 2, true},
        {"38 strike", 38, true, {{1, 0, true}}, {}, A1, 0},
        {"38 pause after a strike", 38, true, {}, {{1, 100}, {2, 7}}, kWait, 7, 2, false, 1},
        {"38 closes in", 38, false, {{3, 0, true}}, {}, WL, 0, 6},
        {"38 far waits aip4", 38, false, {{3, 0, false}}, {{4, 14}}, kWait, 14, 6},
        {"47 strike", 47, true, {{2, 0, true}}, {}, A1, 0},
        {"47 sidestep", 47, true, {{2, 0, false}, {4, 1, true}}, {}, WL, 0},
        {"47 melee waits aip3", 47, true, {{2, 0, false}, {4, 1, false}}, {{3, 6}}, kWait, 6},
        {"47 keeps distance 1", 47, false, {{1, 0, true}}, {}, WL, 0, 6},
        {"47 second roll closes in", 47, false, {{1, 0, false}, {1, 1, true}}, {}, WL, 0, 6},
        {"47 far waits aip3", 47, false, {{1, 0, false}, {1, 1, false}}, {{3, 6}}, kWait, 6, 6},
        {"7 strike", 7, true, {{3, 0, true}, {4, 1, true}}, {}, A1, 0},
        {"7 second attack", 7, true, {{3, 0, true}, {4, 1, false}}, {}, A2, 0},
        {"7 sidestep", 7, true, {{3, 0, false}, {3, 1, true}}, {}, WL, 0},
        {"7 waits 15", 7, true, {{3, 0, false}, {3, 1, false}}, {}, kWait, 15},
        {"7 approaches", 7, false, {}, {}, WL, 0, 6},
        {"3 strike", 3, true, {{4, 0, true}}, {}, A1, 0},
        {"3 second attack", 3, true, {{4, 0, false}}, {}, A2, 0},
        {"3 runs when near", 3, false, {{1, 0, true}}, {{2, 10}}, RN, 0, 6},
        {"3 wanders when far", 3, false, {}, {{2, 5}}, WL, 0, 6},
        {"3 runs when hit", 3, false, {}, {{2, 0}}, RN, 0, 6, true},
        {"10 far runs in", 10, false, {}, {}, RN, 0, 30},
        {"10 strike", 10, true, {{3, 0, true}}, {}, A1, 0},
        {"10 melee waits", 10, true, {{3, 0, false}}, {{2, 9}}, kWait, 9},
        {"10 walks", 10, false, {{1, 0, true}, {5, 1, false}}, {}, WL, 0, 6},
        {"10 runs", 10, false, {{1, 0, true}, {5, 1, true}}, {}, RN, 0, 6},
        {"10 waits", 10, false, {{1, 0, false}}, {{2, 9}}, kWait, 9, 6},
        {"18 strike", 18, true, {{2, 0, true}}, {}, A1, 0},
        {"18 melee waits aip4", 18, true, {{2, 0, false}}, {{4, 9}}, kWait, 9},
        {"18 approaches", 18, false, {{1, 0, true}}, {}, WL, 0, 6},
        {"21 hit walks in", 21, false, {}, {}, WL, 0, 6, true},
        {"21 far waits", 21, true, {{2, 0, false}}, {{1, 3}, {5, 8}}, kWait, 8, 6},
        {"21 far wanders", 21, true, {{2, 0, true}}, {{1, 3}}, WL, 0, 6},
        {"21 strike", 21, true, {{3, 0, true}, {4, 1, true}}, {{1, 10}}, A1, 0},
        {"21 second attack", 21, true, {{3, 0, true}, {4, 1, false}}, {{1, 10}}, A2, 0},
        {"21 waits, then walks", 21, true, {{3, 0, false}}, {{1, 10}, {5, 8}}, WL, 0},
        {"21 closes in", 21, false, {}, {{1, 10}}, WL, 0, 6},
    };
    // The roll numbers in a case follow the order in which the think draws them, so a change to
    // that order in a brain needs the cases of its row changed with it.
    for (const Case& c : cases)
        RunCase(c);
}

TEST_F(AiThinkMeleeTest, RowFortySevenTakesItsSecondRollOnlyWhenItUsesIt)
{
    SetAip(2, 100); // the first roll always strikes in melee
    Row(0)->wAI = 47;
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(54, 20);
    // Spawning queues a think of its own; it is removed so that only the direct calls below touch
    // the seed and the events.
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    // The start is kept apart from the monster's seed so that the same rolls can be replayed for
    // the second call and stepped by hand for comparison.
    Seed start{};
    SeedSet(&start, 4242, 7);
    m->seed = start;
    const Case strike{"", 47, true, {}, {}, 0, 0};
    AiThinkContext context = Context(m, t, strike);
    AiThink47(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_ATTACK1);
    // The expected seed is the start moved on by one step. A second roll drawn early and thrown
    // away would leave the monster's seed two steps on, and every later roll in the game would
    // shift.
    Seed one = start;
    SeedStep(&one);
    EXPECT_EQ(m->seed.low, one.low) << "one roll used";
    // Not in melee with both rolls failing: the second is used, so two steps.
    SetAip(1, 0);
    SetAip(3, 6);
    // The strike left the monster in its attack mode, so it is put back to neutral and to the same
    // seed before the second call.
    MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
    m->seed = start;
    context.targetInMelee = 0;
    AiThink47(Game(), m, &context);
    Seed two = one;
    SeedStep(&two);
    EXPECT_EQ(m->seed.low, two.low);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 6);
}

TEST_F(AiThinkMeleeTest, RowSevenWalksFasterTheMoreItIsHurt)
{
    Row(0)->wAI = 7;
    Unit* t = Player(60, 20);
    // Pairs of life in percent and the speed added. The speed is the share of life lost, up to 60:
    // at 70 it is 30, at 40 it is 60, and at 10 it stays 60 instead of 90.
    for (auto [percent, speed] : {std::pair{100, 0}, {70, 30}, {40, 60}, {10, 60}})
    {
        Unit* m = Spawn(0, 50, 20);
        // Life is kept in 256ths of a point, hence the shift by 8; with a maximum of 100 points
        // the value is also the percentage.
        StatsSetUnitStat(m, kStatMaxLife, 100 << 8, 0);
        StatsSetUnitStat(m, kStatLife, percent << 8, 0);
        // Ten away and not in melee, so row 7 approaches without a roll and the walk does not
        // depend on the seed.
        AiThinkContext context{AiGeneralGetRecord(m), t, 10, 0, Row(0), nullptr};
        AiThink7(Game(), m, &context);
        EXPECT_EQ(m->mode, MONMODE_WALK) << percent;
        // The speed is read from the move request, since the mode is a walk in all four cases and
        // would not show the difference.
        EXPECT_EQ(MonsterGetData(m)->moveRequest->appliedSpeed, static_cast<std::uint32_t>(speed)) << percent;
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(AiThinkMeleeTest, RowOneFortySixNeverThinksAgainOnItsOwn)
{
    Row(0)->wAI = 146;
    Unit* m = Spawn(0, 50, 20);
    Player(54, 20);
    // Long enough for a think to come round many times if one were queued, with a player close by
    // to react to.
    Frames(60);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), -1);
    // The mark says that the missing think is intended. That is why the count of frozen monsters
    // stays 0 although this one has no AI event.
    EXPECT_TRUE(AiIsDormant(m));
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    // A hit brings it to neutral again, which arms the AI and clears the mark.
    MonsterSetMode(Game(), m, MONMODE_GET_HIT, nullptr);
    MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
    EXPECT_GT(FramesTo(m, MONSTER_EVENT_AI), 0);
    EXPECT_FALSE(AiIsDormant(m));
}

TEST_F(AiThinkMeleeTest, EveryRowKeepsTheInvariantOverFramesWithAPlayerAmongThem)
{
    // 146 is among them on purpose: it goes dormant and must still not count as frozen.
    const std::uint16_t rows[] = {0, 1, 2, 3, 7, 9, 10, 12, 18, 19, 21, 38, 47, 69, 72, 75, 146};
    // Middle values, so that over many thinks the chances both pass and fail. A column is a chance
    // in one row and a wait in another: aip2 is the wait of row 2 but the strike chance of row 47.
    SetAip(1, 60);
    SetAip(2, 8);
    SetAip(3, 60);
    SetAip(4, 50);
    SetAip(5, 50);
    std::vector<Unit*> monsters;
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        // All the monsters share the one record of class 0, so the row is set just before each
        // spawn.
        Row(0)->wAI = rows[i];
        // Six to a line, 18 apart across and 12 down: the last, number 16, stands at (80, 30).
        monsters.push_back(Spawn(0, 8 + static_cast<int>(i % 6) * 18, 6 + static_cast<int>(i / 6) * 12));
    }
    Unit* player = Player(60, 20);
    // The count of thinks runs on from the spawns, so only the difference is used at the end.
    const std::uint64_t thinks = AiGetStats().thinks;
    for (int frame = 0; frame < 400; ++frame)
    {
        // One frame at a time, so that a failure names the first frame at which a monster lost its
        // next think.
        Frames(1);
        ASSERT_EQ(AiCountFrozenMonsters(Game()), 0) << "frame " << frame;
        // At frames 99, 199, 299 and 399 the player is removed and a new one put elsewhere, at
        // (29, 15) the first time and (39, 17) the second. Monsters that were after the old one
        // must carry on without it.
        if (frame % 100 == 99)
        {
            SUnitRemoveUnit(Game(), player);
            player = Player(20 + frame / 10, 14 + frame / 50);
        }
    }
    // Without this the loop could pass with monsters that hardly think at all.
    EXPECT_GT(AiGetStats().thinks - thinks, 100u);
}
} // namespace
