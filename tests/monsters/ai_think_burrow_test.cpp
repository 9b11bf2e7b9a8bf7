// The burrowers: going under and coming up, row 23's dive, hops, surfacing beside a weak
// unit and a surfacing that fails, row 29's withdrawal with its regeneration boost, and row 52 up without a target.
#include "ai_think_memory.h"

#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_position.h"

namespace
{
constexpr std::uint32_t kInPlay = UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;

class AiThinkBurrowTest : public AiThinkMemoryTest
{
};

TEST_F(AiThinkBurrowTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, S2 = MONMODE_SKILL2,
                       S3 = MONMODE_SKILL3, S4 = MONMODE_SKILL4;
    const Case cases[] = {
        {"23 up in melee strikes", 23, true, {{1, 0, true}}, {}, A1, 0},
        {"23 up not in melee rests by aip5", 23, false, {{5, 0, false}}, {{2, 9}}, kWait, 9, 6},
        {"23 up not in melee keeps its distance", 23, false, {{5, 0, true}, {4, 1, false}}, {}, WL, 0, 6},
        {"23 up not in melee sidesteps", 23, false, {{5, 0, true}, {4, 1, true}}, {}, WL, 0, 6},
        {"29 withdraws", 29, false, {}, {}, S3, 0, 8},
        Mem({"29 withdrawn for one think stays", 29, true, {}, {}, S4, 0}, 1, 1),
        Mem({"29 withdrawn twice rises near", 29, true, {}, {}, S2, 0}, 1, 2),
        Mem({"29 fighting walks up", 29, false, {}, {}, WL, 0, 8}, 3),
        Mem({"29 fighting with a strike pending starts A2", 29, true, {}, {}, A2, 0}, 3, 1),
        Mem({"29 fighting rests by aip3", 29, true, {{3, 0, false}}, {}, kWait, 10}, 3),
        Mem({"29 fighting strikes", 29, true, {{3, 0, true}, {4, 1, false}}, {}, A1, 0}, 3),
        Mem({"29 backing off walks up", 29, false, {{-33, 0, true}}, {}, WL, 0, 8}, 2),
        Mem({"29 backing off waits 10", 29, false, {{-33, 0, false}, {-15, 1, false}}, {}, kWait, 10, 8}, 2),
        Mem({"29 any other phase far waits 15", 29, false, {}, {}, kWait, 15, 20}, 7),
        Mem({"52 up in melee starts A2", 52, true, {{2, 0, true}}, {}, A2, 0}, 0, 0, 2),
        Mem({"52 up in melee strikes", 52, true, {{2, 0, false}, {1, 1, true}}, {}, A1, 0}, 0, 0, 2),
        Mem({"52 up near starts A2", 52, false, {{5, 0, true}}, {{6, 10}}, A2, 0, 4}, 0, 0, 2),
        Mem({"52 up far walks within 4", 52, false, {{4, 0, false}}, {{6, 3}}, WL, 0, 8}, 0, 0, 2),
        {"52 starts on free ground and waits 12", 52, false, {}, {}, kWait, 12, 4},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Under: out of play, collision pattern 5; up again: pattern 1 and the flags back. Coming up
// when up already returns 0 but still sets the flags.
TEST_F(AiThinkBurrowTest, SubmergeAndEmerge)
{
    Unit* m = Brain(23);
    DynamicPath* path = UnitsGetPath(m);
    ASSERT_NE(path, nullptr);
    PathSetCollisionPattern(path, 1);
    m->flags &= ~kInPlay;
    EXPECT_EQ(AiEmerge(Game(), m), 0);
    EXPECT_EQ(m->flags & kInPlay, kInPlay) << "set even when already up";
    AiSubmerge(Game(), m);
    EXPECT_EQ(m->flags & kInPlay, 0u);
    EXPECT_EQ(PathGetCollisionPattern(path), 5);
    EXPECT_EQ(AiEmerge(Game(), m), 1);
    EXPECT_EQ(PathGetCollisionPattern(path), 1);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 12);
}

// Far from its target it dives with 24-31 hops unless it has a leader; each hop lands at least
// 12 from where it went down; a weak unit near makes it surface (P -1).
TEST_F(AiThinkBurrowTest, Row23DivesHopsAndSurfacesBesideAWeakUnit)
{
    SetAip(3, 50);
    Unit* leader = Brain(2, 30, 20, 1);
    Unit* m = Brain(23);
    Unit* t = Target(64);
    Group(leader, m);
    for (int k = 0; k < 10; ++k)
        Think(m, t, 14);
    EXPECT_EQ(P(m, 1), 0) << "with a leader it never goes under";
    AiGeneralLeaveGroup(m);
    for (int k = 0; k < 20 && P(m, 1) == 0; ++k)
        Think(m, t, 14);
    ASSERT_GE(P(m, 1), 24);
    EXPECT_LE(P(m, 1), 31);
    EXPECT_EQ(m->flags & kInPlay, 0u);

    const std::int32_t hops = P(m, 1);
    const std::int32_t x0 = UnitsGetX(m), y0 = UnitsGetY(m);
    Think(m, t, 14, false, false);
    EXPECT_EQ(P(m, 1), hops - 1);
    EXPECT_GE(AiGetDistanceToXY(m, P(m, 2), P(m, 3)), 12) << "pushed away from " << x0 << "," << y0;

    // A weak player within 11 brings it up.
    Unit* weak = Target(53, 22);
    StatsSetUnitStat(weak, kStatMaxLife, 100 << 8, 0);
    StatsSetUnitStat(weak, kStatLife, 10 << 8, 0);
    Think(m, t, 14, false, false);
    EXPECT_EQ(P(m, 1), -1);
    EXPECT_EQ(m->flags & kInPlay, kInPlay);
}

// A surfacing that fails (here: nothing to come up from) counts 8 hops again and fights on
// this think as if up, with its next think queued.
TEST_F(AiThinkBurrowTest, Row23WhoseSurfacingFailsHopsOnAndFightsMeanwhile)
{
    SetAip(3, 50);
    Unit* m = Brain(23);
    Unit* t = Target(30);
    DynamicPath* path = UnitsGetPath(m);
    ASSERT_NE(path, nullptr);
    PathSetCollisionPattern(path, 1);
    P(m, 1) = 1;
    Think(m, t, 14, false, false);
    EXPECT_EQ(P(m, 1), 8);
    EXPECT_EQ(m->flags & kInPlay, kInPlay);
    EXPECT_GT(FramesTo(m, MONSTER_EVENT_AI), 0);
}

// Withdrawing raises stat 74 by aip5 x s / 8 (none at s = 0); rising takes the boost off.
TEST_F(AiThinkBurrowTest, Row29BoostsItsRegenerationOnlyWhileWithdrawn)
{
    SetAip(5, 4);
    Unit* m = Brain(29);
    Unit* t = Target(60);
    Think(m, t, 8);
    EXPECT_EQ(P(m, 3), 0) << "no boost of nothing";
    StatsSetUnitStat(m, 74, 80, 0);
    P(m, 1) = 4;
    Think(m, t, 8);
    EXPECT_EQ(P(m, 3), 40);
    EXPECT_EQ(StatsGetUnitStat(m, 74, 0), 120);
    P(m, 2) = 2;
    Think(m, t, 1, true);
    EXPECT_EQ(P(m, 1), 3);
    EXPECT_EQ(StatsGetUnitStat(m, 74, 0), 80);
}

// Row 52 up without a target only thinks again every 32 frames.
TEST_F(AiThinkBurrowTest, Row52UpWithoutATargetThinksEvery32Frames)
{
    Unit* m = Brain(52);
    P(m, 3) = 2;
    Think(m, nullptr, AI_NO_DISTANCE);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 32);
}
} // namespace
