// The act's environment: time of day in ticks, the day period and phase, and the light
// (intensity and colour) that follows from them; a normal and an alternate day.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

inline constexpr int ENV_PERIODS = 6;
inline constexpr std::int32_t ENV_DAY_UNITS = 360;
inline constexpr std::uint32_t ENV_REPORT_UNITS = 17;
inline constexpr std::int32_t ENV_FIXED_LIGHT_LEVEL = 120;

struct EnvPeriodRow
{
    std::uint32_t start; // in units
    std::uint32_t phase;
    std::uint8_t red, green, blue;
};
extern const EnvPeriodRow ENV_NORMAL_DAY[ENV_PERIODS];
extern const EnvPeriodRow ENV_ALTERNATE_DAY[ENV_PERIODS];
extern const EnvPeriodRow ENV_ACT4_DAY[ENV_PERIODS];

DungeonEnv* EnvAlloc(std::uint32_t pool);
void EnvFree(std::uint32_t pool, DungeonEnv* env);
int EnvUpdate(DungeonAct* act, std::int32_t actIndex);
int EnvRefreshForRoom(DungeonAct* act, const DungeonRoom* playerRoom);
void EnvSetTime(DungeonAct* act, const DungeonRoom* room, std::uint32_t period, std::int32_t time,
                std::uint32_t alternate);
void EnvSetAlternateDay(DungeonAct* act);
void EnvSetNormalDay(DungeonAct* act);
void EnvGetLightColor(const DungeonAct* act, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);
std::int32_t EnvGetLightIntensity(const DungeonAct* act);
std::uint32_t EnvGetTimeOfDay(const DungeonAct* act, std::uint32_t* units);
std::uint32_t EnvGetPeriod(const DungeonAct* act);
void EnvGetState(const DungeonAct* act, std::uint32_t* period, std::int32_t* time, std::uint32_t* alternate);
