// The environment clock. Server and client advance their own copies one tick per frame
// and compute the same light, so everything here is plain integer and fixed-precision
// float arithmetic in one order.
#include "levels/environment.h"

#include <cmath>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/dungeon.h"
#include "platform/fatal.h"

// Rows are chained by index, not sorted by start: the day opens with row 2 at unit 0, runs through
// 3, 4, 5 and 0, and closes with row 1, which lasts from unit 340 to the wrap at 360. Row 5 is
// followed by row 0.
const EnvPeriodRow ENV_NORMAL_DAY[ENV_PERIODS] = {
    {320, 3, 125, 144, 243}, // 0
    {340, 3, 208, 184, 131}, // 1
    {0, 0, 255, 255, 255},   // 2
    {160, 1, 255, 255, 255}, // 3
    {180, 1, 194, 152, 193}, // 4
    {200, 2, 125, 144, 243}, // 5
};
// Six periods of 60 units. Here the day opens with row 1, and row 0 is the last, from 300 to 360.
const EnvPeriodRow ENV_ALTERNATE_DAY[ENV_PERIODS] = {
    {300, 3, 0, 30, 243}, // 0
    {0, 0, 0, 30, 244},   // 1
    {60, 1, 0, 30, 243},  // 2
    {120, 2, 0, 30, 243}, // 3
    {180, 2, 0, 30, 244}, // 4
    {240, 2, 0, 30, 243}, // 5
};
// Colours for act index 3 on both kinds of day; its starts drive the clock on that act's alternate
// day alone.
const EnvPeriodRow ENV_ACT4_DAY[ENV_PERIODS] = {
    {340, 3, 243, 70, 243},  // 0
    {350, 3, 208, 184, 131}, // 1
    {0, 0, 255, 20, 20},     // 2
    {180, 1, 255, 255, 30},  // 3
    {190, 1, 20, 152, 193},  // 4
    {200, 2, 125, 144, 243}, // 5
};

namespace
{
// Ticks in one unit of the day. A normal day is 360 * 128 = 46080 ticks long, an alternate day 360
// * 4 = 1440.
constexpr std::uint32_t kTicksPerUnit[3] = {128, 4, 8};
constexpr std::int32_t kDarkAct = 3;
constexpr std::int32_t kDimAct = 4;
constexpr std::int32_t kFastAct = 2;
constexpr std::uint8_t kFixedRed = 245, kFixedGreen = 240, kFixedBlue = 255;

DungeonEnv* sEnv(const DungeonAct* act)
{
    MX_CHECK(act);
    return act->env;
}

const EnvPeriodRow* sDayTable(const DungeonEnv* env)
{
    return env->alternate ? ENV_ALTERNATE_DAY : ENV_NORMAL_DAY;
}

// Moves the clock by one call's step and changes the period at most once per call.
void sTick(DungeonEnv* env, std::int32_t actIndex)
{
    // An alternate day runs at one tick per call. On a normal day act index 3 runs at 16; other
    // acts speed up in phase 2 alone, which is period 5: 10 ticks for act index 2, 2 for the rest.
    std::int32_t step = 1;
    if (!env->alternate)
    {
        if (actIndex == kDarkAct)
            step = 16;
        else if (ENV_NORMAL_DAY[env->period].phase == 2)
            step = actIndex == kFastAct ? 10 : 2;
    }
    env->time += step;
    bool wrapped = false;
    if (env->time >= ENV_DAY_UNITS * std::int32_t(env->ticksPerUnit))
        env->time = 0, wrapped = true;
    const std::uint32_t next = (env->period + 1) % ENV_PERIODS;
    const EnvPeriodRow* starts =
        env->alternate ? (actIndex == kDarkAct ? ENV_ACT4_DAY : ENV_ALTERNATE_DAY) : ENV_NORMAL_DAY;
    // The period after the last of the day starts with the day: it comes at the wrap, not
    // as soon as the time passes its start of 0 (which would end the last period at once).
    const bool nextStartsTheDay = starts[next].start <= starts[env->period].start;
    if (nextStartsTheDay ? wrapped : env->time > std::int32_t(starts[next].start * env->ticksPerUnit))
    {
        const EnvPeriodRow& row = sDayTable(env)[next];
        env->period = next;
        env->phase = row.phase;
        // Time is snapped back to the start of the new period. At one tick per call, normal period
        // 2 ends at tick 20481 (160 * 128 + 1) and time becomes 20480; a larger overshoot is
        // dropped as well.
        env->time = std::int32_t(row.start * env->ticksPerUnit);
    }
}

void sIntensity(DungeonEnv* env, std::int32_t levelId, std::int32_t actIndex)
{
    if (actIndex == kDarkAct)
    {
        std::int32_t target = 16;
        switch (levelId)
        {
        case 103:
            target = 128;
            break;
        case 104:
            target = 64;
            break;
        case 105:
            target = 56;
            break;
        case 106:
            target = 48;
            break;
        default:
            break;
        }
        // One step per call, so going from one of these levels to another fades the light: 128 to
        // 64 takes 64 calls.
        env->intensity += env->intensity < target ? 1 : env->intensity > target ? -1 : 0;
        if (env->intensity == 0)
            env->intensity = target;
        return;
    }
    if (env->alternate)
    {
        // Drops by 8 per call and settles at 32: 40 becomes 32, while 35 becomes 27 and is lifted
        // to 32.
        if (env->intensity >= 33)
            env->intensity -= 8;
        if (env->intensity <= 31)
            env->intensity = 32;
        return;
    }
    if (levelId == ENV_FIXED_LIGHT_LEVEL)
    {
        env->intensity = 200;
        return;
    }
    const float pi = 3.14159265358979f;
    // One unit counts as one degree, and whole units are used, so the light changes at most once
    // per unit. Unit 90 gives 256, capped at 255 (170 in act index 4). The second half of the day
    // is damped: unit 270 gives 64, not 0.
    const float angle = float(env->time / std::int32_t(env->ticksPerUnit)) * pi / 180.0f;
    float s = std::sin(angle);
    if (env->time / std::int32_t(env->ticksPerUnit) >= 180)
        s *= 0.5f;
    std::int32_t v = std::int32_t(s * 128.0f + 128.0f + 0.5f);
    const std::int32_t top = actIndex == kDimAct ? 170 : 255;
    env->intensity = v < 0 ? 0 : v > top ? top : v;
}

void sColour(DungeonEnv* env, std::int32_t actIndex)
{
    const EnvPeriodRow* table = actIndex == kDarkAct ? ENV_ACT4_DAY : sDayTable(env);
    const EnvPeriodRow& cur = table[env->period];
    const EnvPeriodRow& next = table[(env->period + 1) % ENV_PERIODS];
    const double start = double(cur.start) * env->ticksPerUnit;
    double end = double(next.start) * env->ticksPerUnit;
    // The next period belongs to the following day, so its start moves up by 360 units. Normal
    // period 1 thus blends from 340 to 360: at unit 350 the factor is 0.5 and red is 208 + 23.5,
    // rounded to 232.
    if (next.start <= cur.start)
        end += double(ENV_DAY_UNITS) * env->ticksPerUnit;
    const double f = end > start ? (env->time - start) / (end - start) : 0.0;
    auto blend = [f](std::uint8_t a, std::uint8_t b)
    { return static_cast<std::uint8_t>(std::int32_t(a + (double(b) - a) * f + 0.5)); };
    env->red = blend(cur.red, next.red);
    env->green = blend(cur.green, next.green);
    env->blue = blend(cur.blue, next.blue);
}

// Has to run after sColour, which would overwrite the fixed colour.
void sFixedColour(DungeonEnv* env, std::int32_t levelId)
{
    if (levelId != ENV_FIXED_LIGHT_LEVEL)
        return;
    env->red = kFixedRed;
    env->green = kFixedGreen;
    env->blue = kFixedBlue;
}
} // namespace

DungeonEnv* EnvAlloc(std::uint32_t pool)
{
    DungeonEnv* env = DRLG_ALLOC(pool, DungeonEnv);
    env->period = 2;
    env->speedIndex = 0;
    // Set before the light is computed, because sIntensity divides by it.
    env->ticksPerUnit = kTicksPerUnit[0];
    env->phase = ENV_NORMAL_DAY[2].phase;
    env->time = std::int32_t(ENV_NORMAL_DAY[2].start * env->ticksPerUnit);
    sIntensity(env, 0, 0);
    sColour(env, 0);
    return env;
}

void EnvFree(std::uint32_t pool, DungeonEnv* env)
{
    if (env)
        POOL_FREE(pool, env);
}

// Advances the clock without touching the light. Returns 1 when the period or phase changed, or
// when the time is 17 or more units away from the last such report.
int EnvUpdate(DungeonAct* act, std::int32_t actIndex)
{
    DungeonEnv* env = sEnv(act);
    if (!env)
        return 0;
    const std::uint32_t period = env->period, phase = env->phase;
    sTick(env, actIndex);
    if (env->ticksPerUnit)
    {
        const std::uint32_t units = std::uint32_t(env->time) / env->ticksPerUnit;
        // The distance is taken both ways, so the wrap from unit 359 to 0 counts as a large move
        // and is reported too.
        const std::uint32_t moved = units > env->lastUnits ? units - env->lastUnits : env->lastUnits - units;
        if (moved >= ENV_REPORT_UNITS)
        {
            env->lastUnits = units;
            return 1;
        }
    }
    return env->phase != phase || env->period != period;
}

// Ticks the clock and then recomputes the light for the player's level; a null room counts as
// level 0. Returns 1 on a change of phase only.
int EnvRefreshForRoom(DungeonAct* act, const DungeonRoom* playerRoom)
{
    DungeonEnv* env = sEnv(act);
    if (!env)
        return 0;
    const std::uint32_t phase = env->phase;
    const std::int32_t levelId = playerRoom ? DungeonGetLevelIdOfRoom(playerRoom) : 0;
    const std::int32_t actIndex = DrlgGetActFromLevelId(levelId);
    sTick(env, actIndex);
    sIntensity(env, levelId, actIndex);
    sColour(env, actIndex);
    sFixedColour(env, levelId);
    return env->phase != phase;
}

void EnvSetTime(DungeonAct* act, const DungeonRoom* room, std::uint32_t period, std::int32_t time,
                std::uint32_t alternate)
{
    DungeonEnv* env = sEnv(act);
    MX_CHECK(env && period < ENV_PERIODS && time >= 0);
    env->period = period;
    // The time passed in is in ticks, not units; one beyond the day's length becomes 0.
    env->time = time > ENV_DAY_UNITS * std::int32_t(env->ticksPerUnit) ? 0 : time;
    env->phase = (alternate ? ENV_ALTERNATE_DAY : ENV_NORMAL_DAY)[period].phase;
    const std::int32_t levelId = room ? DungeonGetLevelIdOfRoom(room) : 0;
    const std::int32_t actIndex = DrlgGetActFromLevelId(levelId);
    sIntensity(env, levelId, actIndex);
    env->alternate = alternate;
    if (alternate)
    {
        env->phase = ENV_ALTERNATE_DAY[period].phase;
        // An alternate day ignores the time passed in and begins at the start of the chosen
        // period.
        env->time = std::int32_t(ENV_ALTERNATE_DAY[period].start * env->ticksPerUnit);
        sIntensity(env, levelId, actIndex);
        sColour(env, actIndex);
    }
    sFixedColour(env, levelId);
}

void EnvSetAlternateDay(DungeonAct* act)
{
    DungeonEnv* env = sEnv(act);
    MX_CHECK(env);
    env->speedIndex = 1;
    // Must precede EnvSetTime, which multiplies by it: period 0 then starts at 300 * 4 = 1200
    // ticks.
    env->ticksPerUnit = kTicksPerUnit[1];
    EnvSetTime(act, nullptr, 0, 0, 1);
}

void EnvSetNormalDay(DungeonAct* act)
{
    DungeonEnv* env = sEnv(act);
    MX_CHECK(env);
    env->speedIndex = 0;
    env->ticksPerUnit = kTicksPerUnit[0];
    EnvSetTime(act, nullptr, 2, 0, 0);
}

// Without an environment the three outputs keep what the caller had in them.
void EnvGetLightColor(const DungeonAct* act, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue)
{
    const DungeonEnv* env = sEnv(act);
    if (!env)
        return;
    *red = env->red;
    *green = env->green;
    *blue = env->blue;
}

std::int32_t EnvGetLightIntensity(const DungeonAct* act)
{
    const DungeonEnv* env = sEnv(act);
    return env ? env->intensity : 0;
}

// Returns the phase and writes the time in whole units; both are 0 without an environment.
std::uint32_t EnvGetTimeOfDay(const DungeonAct* act, std::uint32_t* units)
{
    const DungeonEnv* env = sEnv(act);
    if (!env)
        return *units = 0, 0;
    *units = env->ticksPerUnit ? std::uint32_t(env->time) / env->ticksPerUnit : 0;
    return env->phase;
}

std::uint32_t EnvGetPeriod(const DungeonAct* act)
{
    const DungeonEnv* env = sEnv(act);
    return env ? env->period : 0;
}

// Gives the time in raw ticks, the form EnvSetTime takes.
void EnvGetState(const DungeonAct* act, std::uint32_t* period, std::int32_t* time, std::uint32_t* alternate)
{
    const DungeonEnv* env = sEnv(act);
    *period = env ? env->period : 0;
    *time = env ? env->time : 0;
    *alternate = env ? env->alternate : 0;
}
