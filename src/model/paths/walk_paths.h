// Path methods that walk instead of searching: a straight trace, a greedy walk towards the
// target (optionally rotated to circle or flee), the player's walk-then-search, and the
// straight moves of charges and knock-backs.
#pragma once

#include <cstdint>

struct DynamicPath;
struct PathRequest;

struct PathCell
{
    std::int32_t x, y;
};

std::int32_t PathApproxDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
int PathWalkLine(const PathRequest& request, PathCell* point, PathCell start);
int PathTraceStraight(const PathRequest& request, PathCell* point);
std::int32_t PathWalkRotated(PathRequest* request);

std::int32_t PathMethodWalk(PathRequest* request);
std::int32_t PathMethodWalkFromStart(PathRequest* request);
std::int32_t PathMethodPlayer(PathRequest* request);
std::int32_t PathMethodMoveAway(PathRequest* request);
std::int32_t PathMethodStraightTarget(PathRequest* request);
std::int32_t PathMethodStraightAlways(PathRequest* request);
std::int32_t PathMethodFlee(PathRequest* request);
std::int32_t PathMethodWallFollow(PathRequest* request);
