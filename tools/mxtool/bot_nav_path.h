// The test client's path search on a level's walk grid (see bot_nav.h for where the grid
// comes from): a shortest eight-way path cut into straight legs a walk can follow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct BotNavPoint
{
    int x = 0, y = 0;
    bool operator==(const BotNavPoint&) const = default;
};

// A living monster in view: its class and where it stands.
struct BotNavUnit
{
    int cls = 0;
    BotNavPoint at;
};

// The larger of the two axis distances: how the server measures a unit's reach.
inline int BotNavAxisDistance(BotNavPoint a, BotNavPoint b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// A level's walk grid in subtiles: true where a player may stand.
struct BotNavGrid
{
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<std::uint8_t> open;
    bool Open(int x, int y) const
    {
        return x >= x0 && y >= y0 && x < x0 + width && y < y0 + height &&
               open[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width) + (x - x0)];
    }
};

// A unit standing at a point with a footprint pattern (see PathGetPatternForRow) shuts the
// points where a player could not stand, as the server tests a player's step: patterns 1 and
// 2 mark the walker bit on the unit's centre or its cross, and a player's own cross may not
// hold one. Other patterns leave the grid as it is.
void BotNavShutUnit(BotNavGrid* grid, BotNavPoint at, int pattern);

// The shortest eight-way path on the grid from one point to any open point within reach of
// the goal, as the straight legs to walk (each at most maxLeg subtiles, every one in the open):
// the last leg ends near the goal. Empty when the start is shut off from it.
std::vector<BotNavPoint> BotNavFindLegs(const BotNavGrid& grid, BotNavPoint from, BotNavPoint goal, int reach,
                                        int maxLeg);
