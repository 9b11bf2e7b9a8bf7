// The act's clock and light.
#include <gtest/gtest.h>

#include "levels/dungeon.h"
#include "levels/environment.h"

namespace
{
struct EnvAct
{
    DungeonAct act{};
    EnvAct() { act.env = EnvAlloc(0); }
    ~EnvAct() { EnvFree(0, act.env); }
    DungeonEnv& env() { return *act.env; }
};
} // namespace

TEST(Environment, ANewDayStartsAtNoonOfPeriodTwoInFullWhite)
{
    EnvAct a;
    std::uint32_t units = 99;
    EXPECT_EQ(EnvGetPeriod(&a.act), 2u);
    EXPECT_EQ(EnvGetTimeOfDay(&a.act, &units), 0u);
    EXPECT_EQ(units, 0u);
    EXPECT_EQ(EnvGetLightIntensity(&a.act), 128);
    std::uint8_t r, g, b;
    EnvGetLightColor(&a.act, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
}

TEST(Environment, PeriodsChangeOnlyPastTheirStartAndSnapToIt)
{
    EnvAct a;
    a.env().time = 160 * 128 - 1; // exactly the start of period 3 is not past it
    EnvUpdate(&a.act, 0);
    EXPECT_EQ(a.env().period, 2u);
    EXPECT_EQ(a.env().time, 160 * 128);
    EXPECT_EQ(EnvUpdate(&a.act, 0), 1) << "the period changed";
    EXPECT_EQ(a.env().period, 3u);
    EXPECT_EQ(a.env().phase, 1u);
    EXPECT_EQ(a.env().time, 160 * 128);
}

TEST(Environment, ReportsEverySeventeenUnitsAndRunsFasterWherePhaseTwo)
{
    EnvAct a;
    int reports = 0, ticks = 0;
    while (a.env().time < 17 * 128 && ticks < 10000)
        reports += EnvUpdate(&a.act, 0), ++ticks;
    EXPECT_EQ(ticks, 17 * 128);
    EXPECT_EQ(reports, 1);
    // Period 5 is phase 2: two ticks a frame, ten in act index 2; act index 3 always 16.
    EnvSetTime(&a.act, nullptr, 5, 200 * 128 + 10, 0);
    EnvUpdate(&a.act, 0);
    EXPECT_EQ(a.env().time, 200 * 128 + 12);
    EnvUpdate(&a.act, 2);
    EXPECT_EQ(a.env().time, 200 * 128 + 22);
    EnvUpdate(&a.act, 3);
    EXPECT_EQ(a.env().time, 200 * 128 + 38);
}

TEST(Environment, FixedLightLevelAndTheDarkActDrift)
{
    // A room of level 120 needs a generator room; the light of the level is fixed.
    DrlgLevel level{};
    level.levelId = ENV_FIXED_LIGHT_LEVEL;
    DrlgRoomRecord drlg{};
    drlg.level = &level;
    DungeonRoom room{};
    room.drlgRoom = &drlg;
    EnvAct a;
    for (int i = 0; i < 3; ++i)
        EnvRefreshForRoom(&a.act, &room);
    EXPECT_EQ(a.env().intensity, 200);
    EXPECT_EQ(a.env().red, 245);
    EXPECT_EQ(a.env().green, 240);
    EXPECT_EQ(a.env().blue, 255);

    level.levelId = 104; // act index 3, target 64
    a.env().intensity = 66;
    EnvRefreshForRoom(&a.act, &room);
    EXPECT_EQ(a.env().intensity, 65);
    EnvRefreshForRoom(&a.act, &room);
    EnvRefreshForRoom(&a.act, &room);
    EXPECT_EQ(a.env().intensity, 64);
    EnvRefreshForRoom(&a.act, &room);
    EXPECT_EQ(a.env().intensity, 64) << "at its target it stays";
    level.levelId = 107; // target 16
    a.env().intensity = 0;
    EnvRefreshForRoom(&a.act, &room);
    EXPECT_EQ(a.env().intensity, 1);
}

TEST(Environment, TheLastPeriodBlendsTowardsTheOneThatStartsAtZero)
{
    EnvAct a;
    // Period 1 runs from 340 to 360 (= 0, period 2's start, one day later).
    EnvSetTime(&a.act, nullptr, 1, 350 * 128, 0);
    EnvRefreshForRoom(&a.act, nullptr);
    // Halfway from (208, 184, 131) to (255, 255, 255), rounded; the refresh added a tick.
    EXPECT_EQ(a.env().red, 232);
    EXPECT_EQ(a.env().green, 220);
    EXPECT_EQ(a.env().blue, 193);
    EnvSetAlternateDay(&a.act);
    EXPECT_EQ(a.env().ticksPerUnit, 4u);
    EXPECT_EQ(a.env().alternate, 1u);
    EXPECT_EQ(a.env().period, 0u);
    EXPECT_EQ(a.env().time, 300 * 4);
    // The last period ends with the day: at the wrap the next starts at 0.
    EnvSetTime(&a.act, nullptr, 0, 300 * 4, 1);
    for (int i = 0; i < 60 * 4 - 1; ++i)
        EnvUpdate(&a.act, 0);
    EXPECT_EQ(a.env().period, 0u);
    EnvUpdate(&a.act, 0);
    EXPECT_EQ(a.env().period, 1u);
    EXPECT_EQ(a.env().time, 0);
    EnvSetNormalDay(&a.act);
    EXPECT_EQ(a.env().ticksPerUnit, 128u);
    EXPECT_EQ(a.env().period, 2u);
}
