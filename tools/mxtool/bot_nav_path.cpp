// The test client's path search (see bot_nav_path.h).
#include "bot_nav_path.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace
{
bool sLineOpen(const BotNavGrid& grid, BotNavPoint a, BotNavPoint b)
{
    const int steps = BotNavAxisDistance(a, b);
    for (int i = 1; i <= steps; ++i)
    {
        // Rounded to the nearest subtile along the segment.
        const int x = a.x + ((b.x - a.x) * 2 * i + (b.x >= a.x ? steps : -steps)) / (2 * steps);
        const int y = a.y + ((b.y - a.y) * 2 * i + (b.y >= a.y ? steps : -steps)) / (2 * steps);
        if (!grid.Open(x, y))
            return false;
    }
    return true;
}
} // namespace

void BotNavShutUnit(BotNavGrid* grid, BotNavPoint at, int pattern)
{
    if (pattern != 1 && pattern != 2)
        return;
    // The walker cells dilated by a player's cross: within 1 (pattern 1) or 2 (pattern 2)
    // steps along the axes.
    const int r = pattern;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (std::abs(dx) + std::abs(dy) <= r && grid->Open(at.x + dx, at.y + dy))
                grid->open[static_cast<std::size_t>(at.y + dy - grid->y0) * static_cast<std::size_t>(grid->width) +
                           static_cast<std::size_t>(at.x + dx - grid->x0)] = 0;
}

std::vector<BotNavPoint> BotNavFindLegs(const BotNavGrid& grid, BotNavPoint from, BotNavPoint goal, int reach,
                                        int maxLeg)
{
    if (!grid.Open(from.x, from.y) || maxLeg < 1)
        return {};
    const std::size_t cells = grid.open.size();
    const auto index = [&](BotNavPoint p)
    { return static_cast<std::size_t>(p.y - grid.y0) * static_cast<std::size_t>(grid.width) + (p.x - grid.x0); };
    std::vector<std::int32_t> parent(cells, -1);
    std::deque<BotNavPoint> queue{from};
    parent[index(from)] = static_cast<std::int32_t>(index(from));
    BotNavPoint end{};
    bool reached = false;
    // Breadth first: with one cost for every step the first arrival is a shortest way. Diagonal
    // steps need both sides open, so no leg cuts a corner the walk could not.
    while (!queue.empty() && !reached)
    {
        const BotNavPoint p = queue.front();
        queue.pop_front();
        if (BotNavAxisDistance(p, goal) <= reach)
        {
            end = p, reached = true;
            break;
        }
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const BotNavPoint n{p.x + dx, p.y + dy};
                if ((dx == 0 && dy == 0) || !grid.Open(n.x, n.y) || parent[index(n)] >= 0)
                    continue;
                if (dx && dy && (!grid.Open(p.x + dx, p.y) || !grid.Open(p.x, p.y + dy)))
                    continue;
                parent[index(n)] = static_cast<std::int32_t>(index(p));
                queue.push_back(n);
            }
    }
    if (!reached)
        return {};
    std::vector<BotNavPoint> path;
    for (std::size_t at = index(end);; at = static_cast<std::size_t>(parent[at]))
    {
        path.push_back({grid.x0 + static_cast<int>(at % static_cast<std::size_t>(grid.width)),
                        grid.y0 + static_cast<int>(at / static_cast<std::size_t>(grid.width))});
        if (parent[at] == static_cast<std::int32_t>(at))
            break;
    }
    std::reverse(path.begin(), path.end());
    // The legs: from each point the farthest later one it sees in a straight open line.
    std::vector<BotNavPoint> legs;
    for (std::size_t i = 0; i + 1 < path.size();)
    {
        std::size_t j = std::min(path.size() - 1, i + static_cast<std::size_t>(maxLeg));
        while (j > i + 1 && !sLineOpen(grid, path[i], path[j]))
            --j;
        legs.push_back(path[j]);
        i = j;
    }
    if (legs.empty())
        legs.push_back(from); // already within reach
    return legs;
}
