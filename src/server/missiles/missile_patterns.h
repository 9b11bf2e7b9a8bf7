// Placing sub-missiles: trails, clouds around a missile, rings, scatters, filled circles,
// following the owner, portals, and the per-unit creation callbacks of area searches. Every
// one fills a zeroed parameter block and calls the creator; a refused creation is skipped.
#pragma once

#include <cstdint>

#include "server/missiles/missile_create.h"

struct SGAMEDATA;
struct Unit;

inline constexpr int MISSILE_RING16_COUNT = 16;
inline constexpr int MISSILE_RING8_COUNT = 8;
inline constexpr int MISSILE_SCATTER_COUNT = 18;
inline constexpr int MISSILE_CIRCLE64_COUNT = 64;
// A filled circle is made of at most (2r + 1)^2 missiles; a radius from data is cut to this.
inline constexpr std::int32_t MISSILE_MAX_CIRCLE_RADIUS = 16;

struct MissileOffset
{
    std::int32_t x, y;
};
extern const MissileOffset MissileRing16[MISSILE_RING16_COUNT];
extern const MissileOffset MissileRing8[MISSILE_RING8_COUNT];
extern const MissileOffset MissileWideRing8[MISSILE_RING8_COUNT];
extern const MissileOffset MissileScatter18[MISSILE_SCATTER_COUNT];
// Radius 30, entry k at 2 pi k / 64, each axis truncated toward zero.
MissileOffset MissileCircle64(std::int32_t index);

// A zeroed block with the missile's owner, skill and level, the class and the flags.
MissileCreateParams MissModeMakeParams(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::uint32_t flags);
// A missile of the class standing at this missile's subtile (flag 0x1, target = start).
Unit* MissModeCreateAtMissile(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::uint32_t extraFlags);

// The owner fires the class at the missile's subtile (the skill code's fire-at when it is
// installed; else a missile of the class made there).
Unit* MissModeFireAt(SGAMEDATA* game, Unit* missile, std::int32_t classId);

void MissModeCreateTrail(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::int32_t lifetime,
                         std::int32_t loopValue);
void MissModeSpawnAround(SGAMEDATA* game, Unit* missile, std::int32_t halfSize, std::int32_t period,
                         std::int32_t classId, std::uint32_t mask);
void MissModeCreateRing16(SGAMEDATA* game, Unit* owner, Unit* centre, std::int32_t classId, std::int32_t skill,
                          std::int32_t level, std::int32_t secondStep, std::int32_t firstStep,
                          std::int32_t loopCount);
void MissModeCreateRing8(SGAMEDATA* game, Unit* owner, Unit* centre, std::int32_t classId, std::int32_t skill,
                         std::int32_t level, std::int32_t step);
void MissModeCreateScatter18(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::int32_t lifetime,
                             std::int32_t step);
void MissModeFillCircle(SGAMEDATA* game, Unit* missile, std::int32_t radius, std::int32_t classId,
                        std::int32_t lifetime);
void MissModeMoveToOwner(SGAMEDATA* game, Unit* missile);
int MissModeFollowOwner(SGAMEDATA* game, Unit* missile);
void MissModeOpenTownPortal(SGAMEDATA* game, Unit* missile, std::int32_t objectClass);
void MissModeOpenQuestPortal(SGAMEDATA* game, Unit* missile);
void MissModeRestartSpreadPath(Unit* missile, std::uint32_t value);

// The record of the creation callbacks of area searches.
struct MissileAtUnitRecord
{
    Unit* owner;
    Unit* source;
    std::int32_t skill;
    std::int32_t level;
    std::int32_t limit;
    std::int32_t classId;
    std::int32_t count; // units counted so far
};
int MissModeCreateAtUnit(SGAMEDATA* game, Unit* unit, void* record);
int MissModeCreateAtUnitAny(SGAMEDATA* game, Unit* unit, void* record);
int MissModeSkill124Chance(SGAMEDATA* game, Unit* unit, void* missile);
int MissModeSkill124Always(SGAMEDATA* game, Unit* unit, void* missile);
