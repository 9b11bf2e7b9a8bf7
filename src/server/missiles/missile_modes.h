// A missile's life on the server: its frame event, the common frame step (move, age, end,
// collide), the hit dispatcher that runs the row's hit and damage functions, and the unit
// filters of the collide types. The do and hit functions are missile_do.cpp's and
// missile_hit.cpp's; the damage record is missile_damage.h's.
#pragma once

#include <cstdint>

struct MissilesRecord;
struct SGAMEDATA;
struct Unit;

inline constexpr int MISSILE_KEEP = 1;
inline constexpr int MISSILE_REMOVE = 2;

// Hit function results.
inline constexpr int MISSILE_HIT_END = 0x1;
inline constexpr int MISSILE_HIT_DAMAGE = 0x2;
inline constexpr int MISSILE_HIT_STOP = 0x4;

// Numbers a row may name; slots past the filled ones are empty and do nothing.
inline constexpr int MISSILE_DO_SLOTS = 53;
inline constexpr int MISSILE_HIT_SLOTS = 71;
inline constexpr int MISSILE_DAMAGE_SLOTS = 31;
inline constexpr int MISSILE_COLLIDE_TYPES = 9;

inline constexpr std::int32_t MISSILE_STATE_NEXT_HIT = 86;
inline constexpr std::int32_t MISSILE_STATE_SLOWED = 87;
inline constexpr std::uint32_t MISSILE_EVENT_STATE_END = 12;

using MissileDoFn = int (*)(SGAMEDATA* game, Unit* missile);
using MissileHitFn = int (*)(SGAMEDATA* game, Unit* missile, Unit* target);

// Null for an empty slot or a number outside the table.
MissileDoFn MissModeGetDoFunction(std::int32_t number);
MissileHitFn MissModeGetHitFunction(std::int32_t number);

// The missile's row, or null for a missile unit without a valid class.
const MissilesRecord* MissModeGetRow(Unit* missile);
Unit* MissModeGetOwner(SGAMEDATA* game, Unit* missile);
// The path block mask of a collide type (0 outside the table).
std::uint32_t MissModeGetCollideMask(std::int32_t collideType);

void MissModeRunMissileEvent(SGAMEDATA* game, Unit* missile);
// 1 keep, 2 remove.
int MissModeStep(SGAMEDATA* game, Unit* missile);
int MissModeMissileHit(SGAMEDATA* game, Unit* missile, Unit* target, int endFlag);
int MissModeCanCollideWith(SGAMEDATA* game, Unit* missile, Unit* owner, Unit* unit, const MissilesRecord* row);
void MissModeSetNextHitState(SGAMEDATA* game, Unit* missile, Unit* target);
