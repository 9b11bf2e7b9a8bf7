// Turning a unit's target into the points of its path: the method table of the path
// types, the direction classes the methods share and the inline missile paths.
#pragma once

#include <cstdint>

#include "util/direction_rows.h"

struct DungeonRoom;
struct DynamicPath;
struct Unit;

struct PathRequest
{
    std::uint16_t startX, startY;
    std::uint16_t targetX, targetY;
    DungeonRoom* startRoom;
    DungeonRoom* targetRoom;
    std::uint8_t reach; // 1 for a point or unit, 2 for an object or item
    std::int32_t maxSteps;
    std::uint8_t searchCostLimit;
    std::int32_t type;
    std::int32_t size;
    std::int32_t pattern;
    std::uint32_t blockMask;
    DynamicPath* path;
};

using PathMethod = std::int32_t (*)(PathRequest* request);

// Eight-way steps: 0 east, then clockwise on screen (y grows downward).
inline constexpr std::int32_t PATH_DIR_DX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr std::int32_t PATH_DIR_DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::int32_t PATH_NO_DIRECTION = -1;

std::int32_t PathCompute(DynamicPath* path, Unit* unit, int allowTown);
void PathCheckPointsInRoom(DynamicPath* path);
void PathOffsetTargetByFacing(DynamicPath* path);
void PathExtendShortMove(PathRequest* request);

const std::int32_t* PathGetAxisDirections(std::int32_t directionClass); // PATH_NO_DIRECTION pads

// Installs the method of a path type (the searches and walks register theirs).
void PathSetMethod(std::int32_t type, PathMethod method);
std::int32_t PathHeuristic(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty);
