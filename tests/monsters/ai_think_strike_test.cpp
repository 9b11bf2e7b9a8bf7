// The striker brains against their aip columns, then what a table of single thinks cannot
// show: the alternating phases of row 93, the explosion frame of row 117, the pacing of rows
// 78 and 79, the style a level keeps, the timed commands of row 116 and the walk-away that
// does not start.
#include "ai_think_fixture.h"

#include <set>

#include "levels/dungeon.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_position.h"
#include "monsters/monster_region.h"
#include "server/game_table.h"

namespace
{
// The table covers single thinks through RunCase. The other tests spawn their own units, call a
// row's think function directly with a context made by hand, and read the outcome from the
// monster's mode, its record and its event queue. They clear the AI events before a think whose
// wait they measure, since an older event would give a wrong count.
class AiThinkStrikeTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        AiThinkTest::SetUp();
        // Columns count from 1. At 0 a percent roll against a column cannot succeed, so a branch
        // that a test has not asked for by setting its column is not taken by chance.
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
    }
};

// Frames for a record's timer. This one lies before any frame of the game, so the timer has run
// out at the first think.
constexpr std::int32_t kPast = -1000;
// Far ahead of the frames a test reaches, yet small enough that adding a pause to it does not
// overflow 32 bits.
constexpr std::int32_t kLater = 1 << 30;
// Cases give this number for a skill slot that is filled and -1 for an empty one.
constexpr std::int16_t kSkill = 1;

TEST_F(AiThinkStrikeTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, S1 = MONMODE_SKILL1,
                       S2 = MONMODE_SKILL2, DT = MONMODE_DEATH;
    // After the distance come a flag left false here, the starting param[0], the ids for the first
    // and second skill slot, and the target's offset on x and y. Row 78 accepts an offset of up to
    // 2 on x, so {2, 6} strikes and {3, 6} waits 30; row 79 judges y in the same way. In "114 too
    // near to cast" aip4 is 100, so the roll could not fail, and it is the distance of 5 that
    // rules the cast out.
    const Case cases[] = {
        // Rows 78 and 79: a distance band, then a line along one axis, paced by AiParam1.
        {"78 outside its band waits 40", 78, false, {}, {{1, 5}, {2, 10}}, kWait, 40, 2},
        {"78 three off its x waits 30", 78, false, {}, {{2, 50}}, kWait, 30, 6, false, kPast, -1, -1, {3, 6}},
        {"78 two off its x strikes", 78, false, {}, {{2, 50}}, A1, 0, 6, false, kPast, -1, -1, {2, 6}},
        {"78 paced waits 30", 78, false, {}, {{2, 50}}, kWait, 30, 6, false, kLater, -1, -1, {2, 6}},
        {"79 two off its y strikes", 79, false, {}, {{2, 50}}, A1, 0, 6, false, kPast, -1, -1, {6, 2}},
        {"79 three off its y waits 30", 79, false, {}, {{2, 50}}, kWait, 30, 6, false, kPast, -1, -1, {6, 3}},
        {"87 strike", 87, true, {{1, 0, true}}, {}, A1, 0},
        {"87 melee waits aip2", 87, true, {{1, 0, false}}, {{2, 9}}, kWait, 9},
        {"87 far waits 40", 87, false, {}, {}, kWait, 40, 6},
        // Row 89: a monster without its own skill leaps only at distance 0.
        {"89 leaps at 0", 89, false, {{1, 0, true}}, {}, S1, 0, 0, false, kPast, kSkill},
        {"89 no leap at 1: walks", 89, false, {{4, 0, true}}, {}, WL, 0, 1, false, kPast, kSkill},
        {"89 paced leap: walks", 89, false, {{4, 0, true}}, {}, WL, 0, 0, false, kLater, kSkill},
        {"89 melee skill", 89, true, {{2, 0, true}}, {}, S1, 0, 2, false, kPast, kSkill},
        {"89 melee strike", 89, true, {{3, 0, true}}, {}, A1, 0},
        {"89 melee sidestep", 89, true, {{3, 0, false}, {5, 1, true}}, {}, WL, 0},
        {"89 melee waits 5", 89, true, {{3, 0, false}, {5, 1, false}}, {}, kWait, 5},
        {"89 far waits 10", 89, false, {{4, 0, false}}, {}, kWait, 10, 6},
        {"90 strike below 80", 90, true, {{-80, 0, true}}, {}, A1, 0},
        {"90 melee waits at 80", 90, true, {{-80, 0, false}}, {}, kWait, 10},
        {"90 walks below 50", 90, false, {{-50, 0, true}}, {}, WL, 0, 6},
        {"90 far waits at 50", 90, false, {{-50, 0, false}}, {}, kWait, 10, 6},
        {"97 strikes once", 97, true, {}, {}, A1, 0},
        {"97 then waits 50", 97, true, {}, {}, kWait, 50, 2, false, 1},
        {"97 far waits 10", 97, false, {}, {}, kWait, 10, 6},
        {"98 strike", 98, true, {}, {}, A1, 0},
        {"98 walks in", 98, false, {}, {}, WL, 0, 6},
        {"114 strike", 114, true, {{1, 0, true}}, {}, A1, 0},
        {"114 melee waits aip2", 114, true, {{1, 0, false}}, {{2, 7}}, kWait, 7},
        {"114 casts Skill2", 114, false, {{4, 0, true}}, {{3, 20}}, S2, 0, 8, false, 0, -1, kSkill},
        {"114 too near to cast: walks",
         114,
         false,
         {{5, 0, true}},
         {{3, 20}, {4, 100}},
         WL,
         0,
         5,
         false,
         0,
         -1,
         kSkill},
        {"114 keeps distance", 114, false, {{5, 0, false}, {6, 1, true}}, {}, WL, 0, 8},
        {"114 waits aip7", 114, false, {{5, 0, false}, {6, 1, false}}, {{7, 12}}, kWait, 12, 8},
        {"116 walks in", 116, false, {{3, 0, true}}, {}, WL, 0, 6},
        {"116 far waits aip4", 116, false, {{3, 0, false}}, {{4, 11}}, kWait, 11, 6},
        {"116 melee waits aip2", 116, true, {{1, 0, false}}, {{2, 9}}, kWait, 9},
        {"116 second attack", 116, true, {{1, 0, true}, {2, 1, true}}, {}, A2, 0},
        {"116 strike", 116, true, {{1, 0, true}, {2, 1, false}}, {}, A1, 0},
        {"117 closes in", 117, false, {{3, 0, true}}, {}, WL, 0, 6},
        {"117 far waits aip2", 117, false, {{3, 0, false}}, {{2, 8}}, kWait, 8, 6},
        {"117 in reach arms and waits", 117, true, {}, {{2, 8}, {5, 30}}, kWait, 8},
        {"117 armed waits", 117, true, {}, {{2, 8}}, kWait, 8, 2, false, kLater},
        {"117 explodes", 117, false, {}, {}, DT, 0, 6, false, kPast},
        {"123 strikes when far", 123, false, {{1, 0, true}}, {}, A1, 0, 30},
        {"123 waits 15", 123, true, {{1, 0, false}}, {}, kWait, 15},
        // Row 124 without its skill's record: D < 0 never holds, no roll is taken for it.
        {"124 strike", 124, true, {{1, 0, true}}, {}, A1, 0, 2, false, 0, kSkill},
        {"124 walks in", 124, false, {{2, 0, true}}, {}, WL, 0, 6},
        {"124 waits aip4", 124, false, {{2, 0, false}}, {{4, 6}}, kWait, 6, 6},
        {"125 strike", 125, true, {{1, 0, true}, {3, 1, false}}, {}, A1, 0, 2, false, 0, kSkill},
        {"125 casts in A2 not its own mode",
         125,
         true,
         {{1, 0, true}, {3, 1, true}},
         {},
         A2,
         0,
         2,
         false,
         0,
         kSkill},
        {"125 melee waits aip4", 125, true, {{1, 0, false}}, {{4, 7}}, kWait, 7},
        {"125 walks in", 125, false, {{2, 0, true}}, {}, WL, 0, 6},
        {"125 far waits aip4", 125, false, {{2, 0, false}}, {{4, 7}}, kWait, 7, 6},
        {"62 far waits 50", 62, false, {}, {}, kWait, 50, 30},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Row 93 casts aip1 times aip2 apart, pauses aip3, strikes aip4 times aip6 apart, pauses aip5.
TEST_F(AiThinkStrikeTest, RowNinetyThreeAlternatesItsSkillAndMeleePhases)
{
    // Two casts 5 frames apart and a pause of 7, then two strikes 3 apart and a pause of 9. The
    // pauses all differ, so a mixed-up column shows.
    const std::map<int, int> aip{{1, 2}, {2, 5}, {3, 7}, {4, 2}, {5, 9}, {6, 3}};
    for (auto [col, v] : aip)
        SetAip(col, v);
    Row(0)->wAI = 93;
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(53, 20);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    AiControlRecord* r = AiGeneralGetRecord(m);
    struct Step
    {
        std::uint32_t mode;
        // Values after the think, not before it: phase 0 casts and 1 strikes, left is what the
        // phase still has to do, pause is counted from the current frame.
        std::int32_t phase, left, pause;
    };
    // The second cast uses up its phase, so its step already shows phase 1 with 2 strikes left and
    // the pause of 7. The second strike likewise returns to phase 0 with 2 casts. The fifth step
    // equals the first, which proves that the cycle closes.
    const Step steps[] = {
        {MONMODE_SKILL1, 0, 1, 5},  {MONMODE_SKILL1, 1, 2, 7}, {MONMODE_ATTACK1, 1, 1, 3},
        {MONMODE_ATTACK1, 0, 2, 9}, {MONMODE_SKILL1, 0, 1, 5},
    };
    const Case near{"", 93, true, {}, {}, 0, 0};
    for (const Step& s : steps)
    {
        AiThinkContext context = Context(m, t, near);
        AiThink93(Game(), m, &context);
        EXPECT_EQ(m->mode, s.mode);
        EXPECT_EQ(r->param[0], s.phase);
        EXPECT_EQ(r->param[1], s.left);
        // The record keeps the frame at which the pause ends, so the current frame is taken off to
        // get its length.
        EXPECT_EQ(r->param[2] - static_cast<std::int32_t>(Now()), s.pause);
        // Before the pause is over it only waits.
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        // The attack just started may have queued a think of its own; without this the 10 frames
        // below could not be told from it.
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        AiThink93(Game(), m, &context);
        EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 10);
        // Moves the end of the pause to the current frame instead of letting time pass. A pause
        // ending now counts as over, so the next step acts.
        r->param[2] = static_cast<std::int32_t>(Now());
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    }
}

// Row 117 explodes aip5 frames after it first stood in reach, and only then; rows 78 and 79
// set their next strike aip3 ahead.
TEST_F(AiThinkStrikeTest, TheTimedRowsKeepTheirFrameInTheirRecord)
{
    // Columns for two rows at once: 4 is the wait of row 117, 30 its countdown, and 17 the pacing
    // of row 78.
    SetAip(2, 4);
    SetAip(3, 17);
    SetAip(5, 30);
    Row(0)->wAI = 117;
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(52, 20);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    const Case near{"", 117, true, {}, {}, 0, 0};
    AiThinkContext context = Context(m, t, near);
    AiThink117(Game(), m, &context);
    // The first think in reach does not explode; it stores the frame at which to do so.
    EXPECT_EQ(AiGeneralGetRecord(m)->param[0], static_cast<std::int32_t>(Now()) + 30);
    // Out of reach again, it still counts down.
    context.targetInMelee = 0;
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    AiThink117(Game(), m, &context);
    // With the countdown running the row neither walks after its target nor explodes early; it
    // waits the 4 frames of aip2.
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 4);
    EXPECT_NE(AiGetSpecialRow(15), nullptr);
    // The special state 15 shares this function with row 117, so a change to the one changes the
    // other.
    EXPECT_EQ(AiGetSpecialRow(15)->thinkFunc, &AiThink117);

    Unit* axis = Spawn(0, 70, 20);
    Unit* on = Player(72, 26);
    EventRemoveUnitEvents(Game(), axis, MONSTER_EVENT_AI, 0);
    // Row 78 takes aip2 as the far end of its distance band. The 4 left from above would put a
    // target at 6 outside it, and the row would wait 40 instead of striking.
    SetAip(2, 50);
    const Case line{"", 78, false, {}, {}, 0, 0, 6};
    AiThinkContext c78 = Context(axis, on, line);
    AiGeneralGetRecord(axis)->param[0] = kPast;
    AiThink78(Game(), axis, &c78);
    EXPECT_EQ(axis->mode, MONMODE_ATTACK1);
    EXPECT_EQ(AiGeneralGetRecord(axis)->param[0], static_cast<std::int32_t>(Now()) + 17);
}

// The style is rolled once per level above 39 and kept for every monster there; 0 below.
TEST_F(AiThinkStrikeTest, ALevelKeepsTheAttackStyleItsFirstMonsterRolled)
{
    Game()->monsterRegions = MonsterRegionCreateLevels(77, 0, 0);
    ASSERT_NE(Game()->monsterRegions, nullptr);
    // Levels 39 and 40 lie on either side of the limit. Rooms 1 and 2 are those of the monsters at
    // x 50 and 90, which the two assertions below confirm.
    SetRoomLevel(1, 39);
    SetRoomLevel(2, 40);
    Unit* low = Spawn(0, 50, 20);
    Unit* high = Spawn(0, 90, 20);
    ASSERT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(high)), 40);
    ASSERT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(low)), 39);
    std::set<std::int32_t> seen;
    for (std::uint32_t s = 1; s < 40; ++s)
    {
        // -1 marks the style as not yet rolled. Without this reset the first style would be kept
        // for the whole loop, and the set would end up with one value.
        MonsterRegionGet(Game()->monsterRegions, 40)->aiVariant = -1;
        SeedSet(&high->seed, s, 3);
        const std::int32_t style = AiGetLevelAttackStyle(Game(), high);
        seen.insert(style);
        // Another monster of the level, whatever its seed, gets the same.
        SeedSet(&low->seed, s + 100, 9);
        // The second call must return the kept style and not roll anew from a seed that the first
        // call may have moved on.
        EXPECT_EQ(AiGetLevelAttackStyle(Game(), high), style);
        EXPECT_EQ(AiGetLevelAttackStyle(Game(), low), 0);
    }
    // Comparing whole sets shows two things: the 39 seeds reach all three styles, and no other
    // value turns up.
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 1, 2}));
    MonsterRegionFreeTable(Game()->monsterRegions);
    // Cleared together with the release, so that nothing later follows a pointer to the freed
    // table.
    Game()->monsterRegions = nullptr;
}

// Row 116 obeys a live kind-1 command with an expiry frame; an expired one is dropped.
TEST_F(AiThinkStrikeTest, RowOneSixteenFollowsATimedAttackCommandUntilItExpires)
{
    SetAip(4, 9); // without a command it waits aip4 when far
    Row(0)->wAI = 116;
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(60, 20);
    // Stands 2 away, while the target handed to the think is farther off and out of reach. An
    // attack therefore points to the command.
    Unit* ordered = Player(52, 20);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    for (const bool expired : {false, true})
    {
        SCOPED_TRACE(expired ? "expired" : "live");
        // Keeps the live command of the first pass from being found in the second.
        AiGeneralClearCommands(Game(), m);
        AiCommandNode node{};
        node.kind = 1;
        // For row 116 the order is type, id and then the last frame of the command.
        node.param[0] = static_cast<std::int32_t>(ordered->unitType);
        node.param[1] = static_cast<std::int32_t>(ordered->unitId);
        // An expiry equal to the current frame is already too late, so adding 0 tests the exact
        // edge, while 50 leaves plenty of time.
        node.param[2] = static_cast<std::int32_t>(Now()) + (expired ? 0 : 50);
        AiGeneralPushCommand(Game(), m, &node);
        const Case far{"", 116, false, {}, {}, 0, 0, 8};
        // Made anew in each pass, because the think writes the ordered unit into context.target.
        AiThinkContext context = Context(m, t, far);
        AiThink116(Game(), m, &context);
        if (expired)
        {
            EXPECT_EQ(AiGeneralGetCurrentCommand(m), nullptr);
            EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
            // Having dropped the command, the row goes on as if there had been none: the target is
            // out of reach and aip3 is 0, so it waits the 9 frames of aip4.
            EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 9);
        }
        else
        {
            EXPECT_EQ(context.target, ordered);
            EXPECT_TRUE(m->mode == MONMODE_ATTACK1 || m->mode == MONMODE_ATTACK2) << m->mode;
        }
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    }
}

// Row 62 strikes the enemy its own search finds within 25, whatever the entry's target was.
TEST_F(AiThinkStrikeTest, RowSixtyTwoStrikesTheEnemyItSeesNear)
{
    Row(0)->wAI = 62;
    Unit* m = Spawn(0, 50, 20);
    Unit* far = Player(85, 20);
    Unit* seen = MakePlayer(53, 20, Client(1));
    // The row has to find this player through its own search, so it is made a targetable enemy
    // here. For the player handed over at 33 the row would just wait, as the table shows for 30.
    SUnitSetAlignment(seen, 2, 0);
    seen->flags |= UNITFLAG_TARGETABLE;
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    const Case c{"", 62, false, {}, {}, 0, 0, 33};
    AiThinkContext context = Context(m, far, c);
    AiThink62(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_ATTACK1);
}

// Row 98 walks faster the more life it lost: half the lost percent.
TEST_F(AiThinkStrikeTest, RowNinetyEightWalksFasterTheMoreItIsHurt)
{
    Row(0)->wAI = 98;
    Unit* t = Player(60, 20);
    // Half of the lost percent in whole numbers: 50 lost gives 25, and at 1 percent of life 99 / 2
    // gives 49.
    for (auto [percent, speed] : {std::pair{100, 0}, {50, 25}, {1, 49}})
    {
        Unit* m = Spawn(0, 50, 20);
        // Life is stored shifted left by 8 bits. A maximum of 100 makes the life points equal to
        // the percent.
        StatsSetUnitStat(m, kStatMaxLife, 100 << 8, 0);
        StatsSetUnitStat(m, kStatLife, percent << 8, 0);
        AiThinkContext context{AiGeneralGetRecord(m), t, 10, 0, Row(0), nullptr};
        AiThink98(Game(), m, &context);
        EXPECT_EQ(m->mode, MONMODE_WALK) << percent;
        EXPECT_EQ(MonsterGetData(m)->moveRequest->appliedSpeed, static_cast<std::uint32_t>(speed)) << percent;
        // Clears the spot, since the next pass spawns its monster at the same point.
        SUnitRemoveUnit(Game(), m);
    }
}

// Row 95's walk away drops the AI events; when the walk does not start it still thinks again.
TEST_F(AiThinkStrikeTest, RowNinetyFiveWaitsWhenItsWalkAwayDoesNotStart)
{
    // A percent roll against 100 cannot fail, and 13 is the wait that shows the fallback was
    // taken.
    SetAip(4, 100);
    SetAip(5, 13);
    Row(0)->wAI = 95;
    auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
    // The mode flags hold one bit for each mode. Without the walk bit the class cannot start
    // walking, which is how the walk away is made to fail; the change goes into the table record
    // itself.
    looks->dwModeFlags &= ~(1u << MONMODE_WALK);
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(52, 20);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    const Case near{"", 95, true, {}, {}, 0, 0, 2};
    AiThinkContext context = Context(m, t, near);
    AiThink95(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    // The walk away has already dropped the AI events, so this event must have been queued after
    // the walk failed. Without it the monster would stand there with no think to come.
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 13);
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
}
} // namespace
