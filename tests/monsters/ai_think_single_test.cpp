// The single-purpose monsters and the one-habit fighters against their columns: what each
// row starts or how long it waits, by its rolls, its distance and its memory.
#include "ai_think_memory.h"

#include "model/units/unit_position.h"
#include "monsters/ai/ai_late_hooks.h"
#include "server/server_units_at.h"

namespace
{
constexpr std::uint32_t kTreasureDropped = 0x20000;

class AiThinkSingleTest : public AiThinkMemoryTest
{
};

TEST_F(AiThinkSingleTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, DT = MONMODE_DEATH, S1 = MONMODE_SKILL1,
                       S2 = MONMODE_SKILL2, WL = MONMODE_WALK;
    const Case cases[] = {
        {"42 acts on a roll below 20", 42, false, {{-20, 0, true}}, {}, S1, 0},
        {"42 else waits 30", 42, false, {{-20, 0, false}}, {}, kWait, 30},
        Sk(Mem({"86 within its life casts at a near target", 86, false, {{-60, 0, true}}, {}, S1, 0, 5}, 1 << 30)),
        Sk(Mem({"86 on a failed roll waits 10", 86, false, {{-60, 0, false}}, {}, kWait, 10, 5}, 1 << 30)),
        Sk(Mem({"86 with its target 25 away waits 10", 86, false, {}, {}, kWait, 10, 25}, 1 << 30)),
        Mem({"86 past its last frame dies", 86, false, {}, {}, DT, 0, 5}, -5),
        {"88 first strikes", 88, false, {}, {}, A1, 0, 8},
        Mem({"88 then dies", 88, false, {}, {}, DT, 0, 8}, 0, 1),
        {"99 opens with S2", 99, true, {}, {}, S2, 0, 2},
        Mem({"99 side blow east of it is A2", 99, true, {}, {}, A2, 0, 2}, 1, -100),
        Mem({"99 side blow before its pause ends is S1", 99, true, {}, {}, S1, 0, 2}, 1, 1 << 30),
        {"99 without a target near waits 15", 99, false, {}, {}, kWait, 15, 5},
        {"130 in melee strikes", 130, true, {{1, 0, true}}, {}, A1, 0, 1},
        {"130 in melee on a failed roll waits 15", 130, true, {{1, 0, false}}, {}, kWait, 15, 1},
        Sk({"130 casts within aip3", 130, false, {{4, 0, true}}, {{3, 10}}, S1, 0, 5}),
        Sk({"130 beyond aip3 walks", 130, false, {{2, 0, true}}, {{3, 4}}, WL, 0, 5}),
        {"130 without Skill1 walks", 130, false, {{2, 0, true}}, {{3, 10}}, WL, 0, 5},
        {"130 else waits 15", 130, false, {{2, 0, false}}, {{3, 10}}, kWait, 15, 5},
        {"139 without the unit it serves dies", 139, true, {}, {}, DT, 0, 1},
        Boxed({"127 walled in waits 15", 127, false, {{2, 0, false}}, {{3, 10}}, kWait, 15, 5}),
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Row 99 picks A1 when it stands east of (or on) its target, A2 west of it, S1 otherwise.
TEST_F(AiThinkSingleTest, Row99SideBlowByWhereTheTargetStands)
{
    const struct
    {
        int dx, dy;
        std::int32_t mode;
    } cases[] = {
        {-2, 2, MONMODE_ATTACK1}, {0, 0, MONMODE_ATTACK1}, {2, -2, MONMODE_ATTACK2}, {2, 2, MONMODE_SKILL1}};
    for (const auto& c : cases)
    {
        Unit* m = Brain(99);
        Unit* t = Target(50 + c.dx, 20 + c.dy);
        P(m, 1) = 1, P(m, 2) = -100;
        Think(m, t, 2, true);
        EXPECT_EQ(static_cast<std::int32_t>(m->mode), c.mode) << c.dx << "," << c.dy;
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), t);
    }
}

// Rows 88 and 91 die without treasure; row 91 walks at most four times toward its point.
TEST_F(AiThinkSingleTest, Row91WalksFourTimesAtMostAndDiesWithoutTreasure)
{
    AiLateHooks hooks{};
    static int arrivals = 0;
    arrivals = 0;
    hooks.record28Point = [](SGAMEDATA*, Unit*, std::int32_t* x, std::int32_t* y)
    {
        *x = 58, *y = 20;
        return 1;
    };
    hooks.record28OnArrival = [](SGAMEDATA*, Unit*) { ++arrivals; };
    AiSetLateHooks(&hooks);
    Unit* m = Brain(91);
    Unit* t = Target(53);
    Box(50, 20, true);
    int thinks = 0;
    while (m->mode != MONMODE_DEATH && thinks < 10)
        Think(m, t, 3), ++thinks;
    Box(50, 20, false);
    EXPECT_EQ(thinks, 5) << "a begun walk, three more, then death";
    EXPECT_EQ(arrivals, 1);
    EXPECT_NE(m->flags & kTreasureDropped, 0u);
    AiSetLateHooks(nullptr);

    Unit* q = Brain(91, 50, 30);
    Think(q, t, 3);
    EXPECT_EQ(FramesTo(q, MONSTER_EVENT_AI), 10) << "without the quest's point it waits";
}

// Row 136 uses its skill when its target has stood still for more than aip2 thinks.
TEST_F(AiThinkSingleTest, Row136PunishesATargetStandingStill)
{
    SetAip(2, 1);
    SetAip(1, 1);
    SetAip(3, 50);
    Unit* m = Brain(136);
    Unit* t = Target(54);
    t->mode = 1;
    Think(m, t, 4);
    EXPECT_EQ(P(m, 1), 1);
    Think(m, t, 4);
    EXPECT_EQ(P(m, 1), 0) << "the second still think went past aip2";
    t->mode = 2;
    P(m, 1) = 1;
    Think(m, t, 4);
    EXPECT_EQ(P(m, 1), 0) << "a moving target starts the count again";
}

// Row 139 lives aip3 to 2 aip3 - 1 seconds after its first think, while the unit it serves
// lives; row 141 thinks again every aip4 frames whatever it started.
TEST_F(AiThinkSingleTest, Row139LifetimeAndRow141Beat)
{
    SetAip(3, 2);
    SetAip(2, 7);
    Unit* owner = Brain(2, 60, 20);
    Unit* m = Brain(139);
    Unit* t = Target(53);
    UnitsSetOwner(m, owner);
    Think(m, t, 3);
    EXPECT_GE(P(m, 3), static_cast<std::int32_t>(Now()) + 50);
    EXPECT_LE(P(m, 3), static_cast<std::int32_t>(Now()) + 75);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 7);
    P(m, 3) = static_cast<std::int32_t>(Now()) - 1;
    Think(m, t, 3);
    EXPECT_TRUE(SUnitIsDead(m)) << "past its last frame";

    SetAip(1, 100);
    SetAip(4, 9);
    Unit* b = Brain(141, 50, 30);
    Unit* u = Target(51, 30);
    Think(b, u, 1, true);
    EXPECT_EQ(b->mode, MONMODE_ATTACK1);
    EXPECT_EQ(FramesTo(b, MONSTER_EVENT_AI), 9);
}

// A chained monster dies when a partner of its chain lies dead; the test finds the dead of
// one class on one spot of the rooms near the given one.
TEST_F(AiThinkSingleTest, DeadMonsterAtAPoint)
{
    Unit* m = Brain(2, 55, 22);
    const auto cls = static_cast<std::int32_t>(m->classId);
    EXPECT_EQ(SUnitIsDeadMonsterAt(Game(), RoomAt(50), 55, 22, cls), 0) << "alive";
    MonsterSetMode(Game(), m, MONMODE_DEAD, nullptr);
    EXPECT_EQ(SUnitIsDeadMonsterAt(Game(), RoomAt(50), 55, 22, cls), 1);
    EXPECT_EQ(SUnitIsDeadMonsterAt(Game(), RoomAt(50), 55, 22, cls + 1), 0) << "another class";
    EXPECT_EQ(SUnitIsDeadMonsterAt(Game(), RoomAt(50), 58, 26, cls), 0) << "another spot";
    EXPECT_EQ(SUnitIsDeadMonsterAt(Game(), nullptr, 55, 22, cls), 0);
}
} // namespace
