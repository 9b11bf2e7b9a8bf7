// The ranged brains against their aip columns, then what single thinks of the table cannot
// show: row 63's turn onto an axis and its wait after a shot.
#include "ai_think_fixture.h"

#include "model/paths/dynamic_path.h"
#include "model/units/unit_position.h"

namespace
{
// Every case passes two skills at most, so the third slot is emptied here and cannot start
// anything a case did not ask for.
class AiThinkRangedTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        // The base set-up runs first: the next line changes the row it leaves behind, and in the
        // other order the -1 could be overwritten.
        AiThinkTest::SetUp();
        Row(0)->nSkill[2] = -1;
    }
    // These rows look for the nearest enemy themselves: the target is one.
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
};

constexpr std::int16_t kSkill = 1;

TEST_F(AiThinkRangedTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, WL = MONMODE_WALK, RN = MONMODE_RUN, S1 = MONMODE_SKILL1,
                       S2 = MONMODE_SKILL2;
    // A case reads: name, row, in melee, rolls, columns, expected mode or kWait, expected wait,
    // distance, just hit, first memory value, Skill1, Skill2, target offset. A roll is its aip
    // column, its place in the order of rolls and whether it passes; a negative column is a fixed
    // chance, so {-20, 1, false} is a second roll, against 20, that fails. Distances settle the
    // rest: at 20, row 35 walks in when aip8 is 5 and aip5 is 50, but runs in when aip5 is 5.
    const Case cases[] = {
        {"33 casts around itself", 33, false, {{1, 0, true}}, {{3, 4}}, S1, 0, 6, false, 0, kSkill},
        {"33 at spread 0 still casts", 33, false, {{1, 0, true}}, {}, S1, 0, 6, false, 0, kSkill},
        {"33 roll fails waits aip2", 33, false, {{1, 0, false}}, {{2, 9}}, kWait, 9, 6, false, 0, kSkill},
        {"33 without its skill waits aip2", 33, false, {}, {{1, 100}, {2, 9}}, kWait, 9, 6},
        // Row 35: the enemy it finds is its target here, at its own distance.
        {"35 just hit strikes from afar", 35, false, {}, {{5, 50}}, A1, 0, 20, true},
        {"35 too near runs off", 35, false, {{4, 0, true}}, {{5, 50}}, RN, 0, 1},
        {"35 beyond aip8 walks in", 35, false, {{1, 0, true}}, {{5, 50}, {8, 5}}, WL, 0, 20},
        {"35 beyond aip5 runs in", 35, false, {}, {{5, 5}}, RN, 0, 20},
        {"35 casts Skill2",
         35,
         false,
         {{2, 0, true}, {6, 1, true}},
         {{5, 50}},
         S2,
         0,
         8,
         false,
         0,
         kSkill,
         kSkill},
        {"35 passes Skill2 for Skill1",
         35,
         false,
         {{2, 0, true}, {6, 1, false}},
         {{5, 50}},
         S1,
         0,
         8,
         false,
         0,
         kSkill,
         kSkill},
        {"35 strikes without Skill1", 35, false, {{2, 0, true}}, {{5, 50}}, A1, 0, 8},
        {"35 waits aip3", 35, false, {{2, 0, false}}, {{3, 9}, {5, 50}}, kWait, 9, 8},
        {"37 just hit strikes", 37, false, {}, {}, A1, 0, 30, true},
        {"37 near strikes", 37, false, {{1, 0, true}}, {}, A1, 0},
        {"37 near waits aip2", 37, false, {{1, 0, false}, {-20, 1, false}}, {{2, 8}}, kWait, 8},
        {"37 near sidesteps", 37, false, {{1, 0, false}, {-20, 1, true}}, {{2, 8}}, WL, 0},
        {"37 far keeps its distance", 37, false, {{3, 0, true}}, {{4, 4}, {5, 10}}, WL, 0, 30},
        {"37 far waits 20", 37, false, {{3, 0, false}}, {}, kWait, 20, 30},
        {"63 on an axis shoots", 63, false, {{2, 0, true}}, {{1, 20}}, S1, 0, 8, false, 0, kSkill, -1, {8, 2}},
        {"63 off both axes waits aip4",
         63,
         false,
         {},
         {{1, 20}, {2, 100}, {4, 7}},
         kWait,
         7,
         8,
         false,
         0,
         kSkill,
         -1,
         {8, 8}},
        {"63 on an axis out of range waits aip4",
         63,
         false,
         {},
         {{1, 20}, {2, 100}, {4, 7}},
         kWait,
         7,
         30,
         false,
         0,
         kSkill,
         -1,
         {30, 2}},
        {"63 after a shot waits it out", 63, false, {}, {{2, 100}}, kWait, 12, 8, false, 12, kSkill},
        {"64 far walks in", 64, false, {{3, 0, true}}, {{2, 10}}, WL, 0, 20},
        {"64 near backs off", 64, false, {{5, 0, true}}, {{2, 50}, {4, 10}}, WL, 0, 1},
        {"64 in range strikes", 64, false, {{1, 0, true}}, {{2, 50}, {6, 10}}, A1, 0, 2},
        {"64 sidesteps", 64, false, {{7, 0, true}}, {{2, 50}}, WL, 0, 2},
        {"64 waits aip8", 64, false, {{7, 0, false}}, {{2, 50}, {8, 11}}, kWait, 11, 2},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Row 63 turns onto the axis it is nearer to at every think, shot or not, and waits the
// columns' frames after a shot before it lines up again.
TEST_F(AiThinkRangedTest, RowSixtyThreeTurnsOntoAnAxisAndRestsAfterAShot)
{
    // Each pair is a direction and the facing expected for it. The directions are the first and
    // last of each band, so a bound off by one fails. The bands are 16 wide and the one for 31
    // wraps around: 57 to 63 and then 0 to 8.
    const std::pair<int, int> facings[] = {{0, 31}, {8, 31},  {9, 49},  {24, 49}, {25, 0},
                                           {40, 0}, {41, 17}, {56, 17}, {57, 31}, {63, 31}};
    for (auto [d, f] : facings)
        EXPECT_EQ(AiRangedFacingOf(d), f) << d;

    SetAip(1, 20);
    // At 100 the shot's roll is not left to chance, so position and memory alone decide what the
    // thinks below do.
    SetAip(2, 100);
    SetAip(3, 12);
    SetAip(4, 5);
    Row(0)->wAI = 63;
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    Unit* m = Spawn(0, 50, 20);
    // The target is 8 away along x and 3 along y, so the x axis is the nearer one. The facing
    // expected below is therefore towards (58, 20), the target's x with the monster's own y.
    Unit* t = Player(58, 23);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    const Case c{"", 63, false, {}, {}, 0, 0, 8};
    AiThinkContext context = Context(m, t, c);
    // The brain is called directly and not through RunCase, because the memory one think leaves
    // must reach the next.
    AiThink63(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_SKILL1);
    // The shot stores aip3, 12, as the rest still owed; the next think waits that long and sets it
    // back to 0.
    EXPECT_EQ(AiGeneralGetRecord(m)->param[0], 12);
    EXPECT_EQ(PathGetDirection(UnitsGetPath(m)), AiRangedFacingOf(UnitsGetDirectionTo(m, 58, 20)));

    // Back to neutral, so that the mode checked after the next think shows whether a second shot
    // began.
    MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
    // With the queued think removed, FramesTo can only find the one that the next call asks for.
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    AiThink63(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 12);
    EXPECT_EQ(AiGeneralGetRecord(m)->param[0], 0);

    // Off both axes it does not shoot, but it still turns.
    SUnitRemoveUnit(Game(), t);
    // Now the target is 10 away along x and 12 along y: too far from both axes to shoot, but
    // nearer to the y axis, hence the facing towards (50, 32).
    Unit* off = Player(60, 32);
    ASSERT_NE(off, nullptr);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    // The old context still points at the removed target, so it is built again before the next
    // think.
    context = Context(m, off, c);
    AiThink63(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    // The rest was used up by the think before, so this wait is aip4, 5, and not aip3.
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 5);
    EXPECT_EQ(PathGetDirection(UnitsGetPath(m)), AiRangedFacingOf(UnitsGetDirectionTo(m, 50, 32)));
}

} // namespace
