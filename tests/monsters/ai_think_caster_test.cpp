// The casters and skirmishers of the second family against their columns, row 85's wounded
// ally (itself too), row 94 without its skill, row 96's commands read as {id, type}, and row
// 59's home and its far target.
#include "ai_think_memory.h"

#include "model/paths/dynamic_path.h"
#include "model/units/unit_position.h"
#include "server/unit_messages.h"

namespace
{
class AiThinkCasterTest : public AiThinkMemoryTest
{
};

TEST_F(AiThinkCasterTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, S1 = MONMODE_SKILL1;
    const Case cases[] = {
        {"85 apart in melee strikes by aip1", 85, true, {{1, 0, true}}, {}, A1, 0},
        {"85 apart in melee walks away", 85, true, {{1, 0, false}}, {}, WL, 0},
        Boxed({"85 apart walled in waits 10", 85, true, {{1, 0, false}}, {}, kWait, 10}),
        {"85 apart sidesteps near", 85, false, {{-80, 0, true}}, {{8, 10}}, WL, 0, 6},
        Mem({"85 close in melee S1 by aip7", 85, true, {{7, 0, true}}, {}, S1, 0}, 1),
        Mem({"85 close in melee walks away by aip6", 85, true, {{7, 0, false}, {6, 1, true}}, {}, WL, 0}, 1),
        Boxed(Mem({"85 close walled in waits 10", 85, true, {{7, 0, false}, {6, 1, true}}, {}, kWait, 10}, 1)),
        Mem({"85 close and far waits 10 by aip6", 85, false, {{6, 0, true}}, {}, kWait, 10, 8}, 1),
        {"94 without Skill1 waits 10 in its band", 94, false, {}, {{4, 20}}, kWait, 10, 8},
        {"94 out of its band waits 15", 94, false, {}, {{4, 5}}, kWait, 15, 8},
        {"96 far walks near", 96, false, {}, {{1, 5}}, WL, 0, 8},
        {"96 strikes", 96, true, {}, {{1, 5}}, A1, 0},
        Mem({"96 sidesteps in state 1", 96, true, {}, {{1, 5}}, WL, 0}, 1),
        {"118 melee strikes by aip1", 118, true, {{1, 0, true}}, {}, A1, 0},
        {"118 melee waits aip5", 118, true, {{1, 0, false}}, {{5, 6}}, kWait, 6},
        {"118 walks up by aip2", 118, false, {{2, 0, true}}, {}, WL, 0, 8},
        {"118 waits aip6", 118, false, {{2, 0, false}}, {{6, 9}}, kWait, 9, 8},
        {"119 melee strikes", 119, true, {{1, 0, true}}, {}, A1, 0},
        {"119 melee backs off by aip3", 119, true, {{3, 0, true}}, {{4, 6}}, WL, 0},
        {"119 walks up by aip2", 119, false, {{2, 0, true}}, {}, WL, 0, 8},
        {"120 melee strikes", 120, true, {{6, 0, true}, {7, 1, false}}, {}, A1, 0},
        {"120 melee A2", 120, true, {{6, 0, true}, {7, 1, true}}, {}, A2, 0},
        {"120 alone walks up", 120, false, {{-60, 0, true}}, {}, WL, 0, 8},
        {"120 alone waits 10", 120, false, {{-60, 0, false}}, {}, kWait, 10, 8},
        {"59 far target only waits 5", 59, false, {}, {}, kWait, 5, 46},
        {"59 near strikes", 59, true, {{-30, 0, false}}, {}, A1, 0},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Row 85's search takes the least living monster within 50 below 75, itself included; row 96
// strikes the unit its command names by id (parameter 1) and type (parameter 2).
TEST_F(AiThinkCasterTest, WoundedAllyAndCommandedTarget)
{
    Unit* m = Brain(85);
    SetLifePercent(m, 60);
    Unit* ally = Brain(2, 54, 20, 1);
    SetLifePercent(ally, 70);
    Unit* t85 = Target(60);
    Row(0)->nSkill[1] = 1;
    Row(0)->nSkillMode[1] = MONMODE_SKILL2;
    SetAip(2, 100);
    Game()->frameCount = 100;
    Think(m, t85, 10);
    EXPECT_EQ(m->mode, MONMODE_SKILL2) << "heals";
    EXPECT_NE(SUnitGetActionTarget(Game(), m), ally) << "itself at 60 before the ally at 70";
    Row(0)->nSkill[1] = -1;
    SetAip(2, 0);

    Unit* s96 = Brain(96, 50, 26);
    Unit* t = Target(70, 26);
    Unit* named = Target(52, 26);
    AiCommandNode c{};
    c.kind = 1;
    c.param[0] = static_cast<std::int32_t>(named->unitId);
    c.param[1] = UNIT_PLAYER;
    AiGeneralPushCommand(Game(), s96, &c);
    Think(s96, t, 20);
    EXPECT_EQ(s96->mode, MONMODE_ATTACK1);
    EXPECT_EQ(AiGeneralGetCurrentCommand(s96), nullptr) << "the command is done";
}

// Row 59 takes its first position as home and runs back there once its target has left the
// home area.
TEST_F(AiThinkCasterTest, Row59KeepsItsHome)
{
    Unit* m = Brain(59);
    Unit* t = Target(54);
    Think(m, t, 2, true);
    const AiCommandNode* home = AiGeneralFindCommand(m, 10, 0);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->param[0], 50);
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 60, 20, 1, 0), 1);
    ASSERT_EQ(SUnitTeleport(Game(), t, nullptr, 110, 20, 1, 0), 1);
    Think(m, t, 45);
    EXPECT_EQ(AiGeneralGetParam(m, 3), 1) << "returning home";
}
// Row 94 turns one step of eight toward its target at each cast and casts s ahead along the new
// facing; it casts aip2 + 1 times aip1 apart, then pauses aip3, and leaving its band wears the
// burst down.
TEST_F(AiThinkCasterTest, Row94TurnsTowardItsTargetInBursts)
{
    Row(0)->nSkill[0] = 1;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    SetAip(1, 5), SetAip(2, 2), SetAip(3, 40), SetAip(4, 20), SetAip(5, 4);
    struct Turn
    {
        const char* what;
        int tx, ty;          // the target's offset
        std::int32_t before; // the facing before the think
        std::int32_t after;
        int sx, sy; // the step of the new facing
    };
    const Turn turns[] = {
        {"east from south-east", 10, 0, 0, 7, 1, 0},       {"east from west", 10, 0, 3, 4, -1, -1},
        {"south from north", 0, 10, 5, 6, 1, -1},          {"west from east", -10, 0, 7, 6, 1, -1},
        {"south-west from south-east", -8, 8, 0, 1, 0, 1}, {"south-west next to it", -8, 8, 1, 2, -1, 1},
        {"north-west from north", -8, -8, 5, 4, -1, -1},
    };
    Game()->frameCount = 10;
    for (const Turn& c : turns)
    {
        SCOPED_TRACE(c.what);
        Unit* m = Brain(94);
        Unit* t = Target(50 + c.tx, 20 + c.ty);
        P(m, 1) = 1; // past the opening cast, and due
        P(m, 3) = c.before;
        Think(m, t, 10);
        EXPECT_EQ(m->mode, MONMODE_SKILL1);
        EXPECT_EQ(P(m, 3), c.after);
        EXPECT_EQ(PathGetTargetX(UnitsGetPath(m)), 50 + 4 * c.sx);
        EXPECT_EQ(PathGetTargetY(UnitsGetPath(m)), 20 + 4 * c.sy);
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), t);
    }

    Unit* m = Brain(94);
    Unit* t = Target(60);
    Game()->frameCount = 100;
    Think(m, t, 10);
    EXPECT_EQ(m->mode, MONMODE_SKILL1) << "the opening cast";
    EXPECT_EQ(P(m, 1), 100);
    const std::int32_t gaps[] = {5, 5, 40, 5};
    for (std::int32_t gap : gaps)
    {
        Game()->frameCount = static_cast<std::uint32_t>(P(m, 1));
        Think(m, t, 10);
        EXPECT_EQ(m->mode, MONMODE_SKILL1);
        EXPECT_EQ(P(m, 1), static_cast<std::int32_t>(Game()->frameCount) + gap);
    }
    EXPECT_EQ(P(m, 2), 1) << "a new burst";
    Think(m, t, 10);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 10) << "before its time";
    Game()->frameCount = static_cast<std::uint32_t>(P(m, 1));
    Think(m, t, 30);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 15) << "out of its band";
    EXPECT_EQ(P(m, 2), 0);
}

// Row 59's throw chance grows by 3 a think until a roll falls below it; the throw lands 5 to 19
// off its target on the longer axis, and there are at most 2 x difficulty + 8 of them.
TEST_F(AiThinkCasterTest, Row59ThrowsMoreLikelyEachThinkUpToItsCount)
{
    Row(0)->nSkill[0] = 1;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    Unit* m = Brain(59);
    Unit* t = Target(58);
    // Three rolls in a hundred throw at the first chance: a seed that waits for a later one.
    m->seed = Seed{2654435761u, 666};
    int thinks = 0;
    for (; thinks < 40 && m->mode != MONMODE_SKILL1; ++thinks)
    {
        EXPECT_EQ(P(m, 1), 3 * thinks);
        Think(m, t, 8);
    }
    ASSERT_EQ(m->mode, MONMODE_SKILL1);
    EXPECT_GT(thinks, 1) << "the seed must not throw at the first chance of 3";
    EXPECT_EQ(P(m, 1), 0);
    EXPECT_EQ(P(m, 2), 1);
    const std::int32_t dx = std::abs(PathGetTargetX(UnitsGetPath(m)) - 58);
    const std::int32_t dy = std::abs(PathGetTargetY(UnitsGetPath(m)) - 20);
    EXPECT_GE(std::max(dx, dy), 5);
    EXPECT_LE(std::max(dx, dy), 19);
    EXPECT_LE(std::min(dx, dy), std::max(dx, dy));

    for (int difficulty : {0, 1})
    {
        Game()->difficulty = difficulty;
        P(m, 1) = 200, P(m, 2) = 8;
        Think(m, t, 8);
        EXPECT_EQ(m->mode == MONMODE_SKILL1, difficulty == 1) << "difficulty " << difficulty;
    }
}
} // namespace
