// Moving a unit along the points of its path, frame by frame.
#pragma once

#include <cstdint>

// Moves, places and re-plans units through pointers alone, taking signed positions as whole
// subtiles and the unsigned pair of PathApplyPosition as 16.16 values.
struct DungeonRoom;
struct DynamicPath;
struct Unit;

// Other scales are relative to this one, so 512 moves half as far; PathMoveUnit also uses it for a
// scale of zero or less.
inline constexpr std::int32_t PATH_FRAME_SCALE = 1024; // one 40 ms server frame

int PathMoveUnit(Unit* unit, std::int32_t scale);
int PathAimAtPoint(DynamicPath* path, int turn, int force);
DynamicPath* PathGetMovingPath(Unit* unit);
// Returns 0 when there is no path or no route was found.
std::int32_t PathRecompute(Unit* unit, int hasTargetUnit);
int PathIsAtTarget(Unit* unit);
void PathApplyPosition(DynamicPath* path, DungeonRoom* roomHint, std::uint32_t x, std::uint32_t y);
int PathSetPosition(DynamicPath* path, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y);
int PathSetPositionAndRefresh(DynamicPath* path, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y);
void PathMoveToSubtile(DynamicPath* path, DungeonRoom* room, std::int32_t x, std::int32_t y);
int PathPlaceAtSubtile(DynamicPath* path, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y);
void PathCenterOnSubtile(DynamicPath* path);
void PathMoveToUnitPosition(Unit* unit, Unit* other);
void PathDetachFromRoom(DynamicPath* path);
void PathGetMoveDelta(Unit* unit, std::int32_t* x, std::int32_t* y);
void PathSetRecomputeFlag(Unit* unit, int on);
void PathRecomputeTick(Unit* unit);
// Requires a path with a target unit.
void PathGetFollowPoint(DynamicPath* path, std::int32_t* x, std::int32_t* y);
