// Steps the do and hit functions share: the missile's body, path and seed, the record a
// missile's children start from, bounded draws, steering, and the skill calcs a missile reads.
// Only the files of client/missiles and the skill kit include this.
#pragma once

#include <algorithm>
#include <cstdint>

#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/unit_data.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "tables/missiles.h"
#include "tables/seed.h"

namespace missile_kit
{
inline std::int32_t Sub(std::uint16_t v) { return static_cast<std::int16_t>(v); }
inline std::int32_t Clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// A draw bound that fits the seed's argument.
inline std::int32_t Bound(std::int64_t n)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(n, 0x7FFFFFFF));
}

inline Unit* Body(CUnit* m) { return MissileGetData(m)->body; }
inline DynamicPath* Path(CUnit* m) { return UnitsGetPath(Body(m)); }
inline Seed* SeedOf(CUnit* m) { return &Body(m)->seed; }
inline bool NewSubtile(CUnit* m) { return PathHasFlag8(Path(m)) != 0; }
inline std::int32_t Value40(CUnit* m) { return static_cast<std::int32_t>(ClientMissileGetValue40(m)); }
inline std::int32_t Value44(CUnit* m) { return static_cast<std::int32_t>(ClientMissileGetValue44(m)); }
inline void SetValue40(CUnit* m, std::int64_t v) { ClientMissileSetValue40(m, static_cast<std::uint32_t>(v)); }
inline void SetValue44(CUnit* m, std::int64_t v) { ClientMissileSetValue44(m, static_cast<std::uint32_t>(v)); }
// A row's count of children: creations that keep failing must not spin for a huge count.
inline std::int32_t Cap(std::int64_t count)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, CLIENT_MISSILE_MAX));
}
inline std::int32_t Draw(CUnit* m, std::int64_t n) { return n < 1 ? 0 : SeedRandom(SeedOf(m), Bound(n)); }

// A child record from m: its owner, source m, at m's position, m's skill and level.
MissileCreateParams FromMissile(CUnit* m, std::uint32_t flags, std::int32_t classId);
// (draw below 2n + 1) - n, or -n without a draw when 2n + 1 < 1.
std::int32_t Spread(CUnit* m, std::int32_t n);
bool Every(CUnit* m, std::int32_t k);
// A new path target and a path to it.
void Steer(CUnit* m, std::int64_t x, std::int64_t y);
// Removes m when the class is none; true when it did.
bool RemoveWithout(CUnit* m, std::int32_t classId);
// The skill's calc for m's level (the client keeps no stat lists for the owner).
std::int32_t SkillCalc(CUnit* m, std::int32_t calcColumn);
std::int32_t MissileCalc(CUnit* m, std::int32_t calc);
// The 64 points of a circle of radius 30.
std::int32_t Circle64X(std::int32_t k);
std::int32_t Circle64Y(std::int32_t k);
// Frames left of a child that must end at once: set lifetime and counter.
void SetLife(CUnit* m, std::int32_t frames);
void SetAnimSpeed(CUnit* m, std::int32_t speed);
// The path method's points for m's path, drawing from m's own seed as the server's walk does.
void ComputePath(CUnit* m);

// The scripted sequences fill their slots of the do table.
void InstallScripts(ClientMissileDoFn* slots);
} // namespace missile_kit
