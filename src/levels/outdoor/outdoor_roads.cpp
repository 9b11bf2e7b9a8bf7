// Roads of the act-0 outdoor levels: road ends from the level links and the marked pieces, a
// hub they meet at, a bounded depth-first cell search from each end to the hub, and the
// jittered polyline each road becomes. Rooms draw the polylines into their road grids.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/outdoor/outdoor.h"
#include "levels/outdoor/outdoor_room.h"
#include "platform/fatal.h"
#include "util/direction_rows.h"
#include "util/log_thread.h"

namespace
{
// Directions 0 to 3 run east, south, west, north, with y growing southward. Road end kinds use the
// same numbers, so a change of order here would also turn the steps taken in
// OutdoorsRoadStepPoint.
constexpr std::int32_t kDx[4] = {1, 0, -1, 0};
constexpr std::int32_t kDy[4] = {0, 1, 0, -1};
// The row is the direction of arrival relative to the direction p towards the goal. Entry 0 is
// added to p and each later entry to the direction before it. Arriving along p+1 picks row 1, {0,
// 1, 1, 1}, which tries p, p+1 and p+2 and stops before the way back, p+3.
constexpr std::int32_t kTurns[4][4] = {{0, 1, 2, 3}, {0, 1, 1, 1}, {3, 2, 1, 2}, {0, 3, 2, 1}};

// Road tile codes by the mask of the eight neighbouring road tiles.
constexpr std::uint8_t kRoadTiles[256] = {
    0,  0,  16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19, 15, 15, 5,  5,  15, 15, 21, 21, 8,  8,
    10, 38, 8,  8,  40, 20, 0,  0,  16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19, 15, 15, 5,  5,
    15, 15, 21, 21, 8,  8,  10, 38, 8,  8,  40, 20, 13, 13, 7,  7,  13, 13, 13, 7,  4,  4,  11, 37, 4,  4,
    11, 43, 3,  3,  12, 12, 3,  3,  39, 39, 9,  9,  2,  43, 9,  9,  44, 26, 13, 13, 7,  7,  13, 13, 13, 7,
    23, 23, 41, 17, 23, 23, 41, 17, 3,  3,  12, 12, 3,  3,  39, 39, 42, 42, 46, 42, 42, 42, 33, 31, 0,  0,
    16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19, 15, 15, 5,  5,  15, 15, 21, 21, 8,  8,  10, 38,
    8,  8,  35, 20, 0,  0,  16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19, 15, 15, 5,  5,  15, 15,
    21, 21, 8,  8,  10, 38, 8,  8,  40, 20, 13, 13, 7,  7,  13, 13, 13, 7,  4,  4,  11, 37, 4,  4,  11, 37,
    18, 18, 35, 35, 18, 18, 22, 22, 36, 36, 45, 34, 36, 36, 28, 29, 13, 13, 7,  7,  13, 13, 13, 7,  23, 23,
    41, 17, 23, 23, 41, 17, 18, 18, 35, 35, 18, 18, 22, 22, 24, 24, 25, 32, 24, 24, 30, 1,
};

// Weighs the longer axis double and the shorter one once: 3 across and 4 down give 3 + 2 * 4 = 11.
// Seven four-way steps at 2 each cost 14, so the estimate never exceeds the real cost and the
// threshold prunes no cell that could still be reached within it.
std::int32_t sEstimate(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty)
{
    const std::int32_t dx = std::abs(tx - x), dy = std::abs(ty - y);
    return std::min(dx, dy) + 2 * std::max(dx, dy);
}

// Halving the looked-up row and keeping two bits gives a value from 0 to 3 that can index kDx and
// kDy directly.
std::int32_t sFourWay(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty)
{
    return (PathLookupDirectionRow(x, y, tx, ty) / 2) & 3;
}

// A cell on the current search chain. Nodes are linked both ways: parent leads back to the road
// end, and child is kept after backtracking so that the next cell tried at that depth reuses the
// same node.
struct RoadNode
{
    std::int32_t f, h, g, x, y;
    // Starts at 0 for a child, which gets three directions, and at -1 for the root, which arrived
    // from nowhere and gets all four.
    std::int32_t tries;
    std::int32_t row, entry; // the turn table's row and the entry last added
    std::int32_t dir;
    RoadNode* parent;
    RoadNode* child;
};

// One road search's nodes. Each generation owns its pool, so levels of two games (or a
// server's and a client's act) can be generated at once.
struct RoadPool
{
    static constexpr std::int32_t kNodes = 900;
    RoadNode nodes[kNodes];
    // Nodes handed out in this pass. Because children are reused, this follows the deepest chain
    // reached and not the number of cells visited.
    std::int32_t used = 0;
};

// Advances a node to its next direction; false once it has tried all of them.
bool sNextTurn(RoadNode* n)
{
    // The count is tested before entry moves on, so entry never passes 3, the last column of
    // kTurns.
    if (++n->tries >= 3)
        return false;
    ++n->entry;
    n->dir = (n->dir + kTurns[n->row][n->entry]) & 3;
    return true;
}

// Keeps the path from crossing itself. Only the current chain is tested, so a cell given up on one
// branch can be entered again from another.
bool sOnChain(const RoadNode* n, std::int32_t x, std::int32_t y)
{
    for (; n; n = n->parent)
        if (n->x == x && n->y == y)
            return true;
    return false;
}

// Failed lets the caller try again with a higher threshold, while PoolFull ends the search for
// this road.
enum class PassEnd
{
    Reached,
    Failed,
    PoolFull,
};

// Runs one depth-first pass without recursion: step from the current node in its direction, go
// deeper if the cell is accepted, otherwise turn, and climb to the parent when no turn is left.
// The caller must have set up node 0 as the root with its first direction.
PassEnd sSearchPass(const DrlgOutdoor* o, RoadPool* pool, std::int32_t threshold, std::int32_t tx, std::int32_t ty,
                    const RoadNode** reached)
{
    RoadNode* root = &pool->nodes[0];
    RoadNode* cur = root;
    for (;;)
    {
        const std::int32_t cx = cur->x + kDx[cur->dir], cy = cur->y + kDy[cur->dir];
        const bool goal = cx == tx && cy == ty;
        // The goal is taken even outside the level or on a preset cell, since hubs and road ends
        // can lie there. Other cells must be inside, free of presets and not yet on the chain.
        bool accepted = goal || (DrlgRectContains(&o->cellRect, cx, cy) &&
                                 !(DrlgGridGetOrZero(&o->cellFlagGrid, cx, cy) & OUTDOOR_CELL_PRESET) &&
                                 !sOnChain(cur, cx, cy));
        const std::int32_t h = sEstimate(cx, cy, tx, ty);
        // The goal is held to the threshold too: its estimate is 0, so there the test is on the
        // path's cost alone.
        if (accepted && cur->g + 2 + h > threshold)
            accepted = false;
        if (accepted)
        {
            RoadNode* child = cur->child;
            if (!child)
            {
                if (pool->used >= RoadPool::kNodes)
                    return PassEnd::PoolFull;
                child = &pool->nodes[pool->used++];
                // Cleared only when the node is new. A reused node keeps its own child, which is
                // what lets the deeper nodes be reused as well.
                child->child = nullptr;
                cur->child = child;
            }
            const std::int32_t p = sFourWay(cx, cy, tx, ty);
            child->x = cx, child->y = cy;
            child->g = cur->g + 2, child->h = h, child->f = child->g + h;
            child->tries = 0;
            // The row compares the step just made with the direction now leading to the goal, so
            // the turns are tried in an order relative to p.
            child->row = (cur->dir - p) & 3;
            child->entry = 0;
            child->dir = (kTurns[child->row][0] + p) & 3;
            child->parent = cur;
            if (goal)
            {
                *reached = child;
                // A goal reached once all 900 nodes are handed out still ends as PoolFull, and the
                // caller then makes no road.
                return pool->used >= RoadPool::kNodes ? PassEnd::PoolFull : PassEnd::Reached;
            }
            cur = child;
            continue;
        }
        // The rejected step belongs to the current node, so that node turns first. A parent
        // reached by climbing turns away from the direction that led to the exhausted child.
        while (!sNextTurn(cur))
        {
            if (cur == root)
                return PassEnd::Failed;
            cur = cur->parent;
        }
    }
}

DrlgVertex* sCellVertex(std::uint32_t pool, std::int32_t x, std::int32_t y)
{
    DrlgVertex* v = DrlgVertexAlloc(pool, 0);
    v->x = x, v->y = y;
    return v;
}

// The index given here is shared by roadEnds, roadEndSteps, hubs, hubSteps and roads, so ends must
// not be reordered later. The kind is the direction in which the road leaves the point.
void sAddRoadEnd(DrlgLevel* level, DrlgOutdoor* o, std::int32_t x, std::int32_t y, std::uint8_t kind)
{
    // The record holds six ends; a seventh has no room and is left without a road.
    if (o->roadCount >= OUTDOOR_ROADS)
    {
        LogMessage("level %d: a road end at %d,%d is past the %d a level holds", level->levelId, x, y,
                   OUTDOOR_ROADS);
        return;
    }
    o->roadEnds[o->roadCount++] = OutdoorPoint{x, y, kind};
}

void sCollectRoadEnds(DrlgLevel* level, DrlgOutdoor* o)
{
    // Tile offsets from the corner of level 1, by link direction. Direction 1 gives the point 29
    // across and 35 down, and the direction doubles as the road end's kind.
    static constexpr std::int32_t kTownOffsets[4][2] = {{59, 19}, {29, 35}, {4, 22}, {29, 3}};
    const std::int32_t lx = level->tileRect.x, ly = level->tileRect.y;
    for (const DrlgLevelLink* link = o->levelLinks; link; link = link->next)
    {
        // The target is cast to a level below, so links to rooms must be passed over first.
        if (link->isRoom || !link->target)
            continue;
        const auto* other = static_cast<const DrlgLevel*>(link->target);
        if (other->levelId == 26)
            sAddRoadEnd(level, o, other->tileRect.x + 27, other->tileRect.y + 13, 1);
        else if (other->levelId == 1 && link->direction < 4)
            sAddRoadEnd(level, o, other->tileRect.x + kTownOffsets[link->direction][0],
                        other->tileRect.y + kTownOffsets[link->direction][1], std::uint8_t(link->direction));
    }
    // The links come first, then the cells column by column. This order decides which ends get the
    // limited slots and in which order the roads later draw from the level's seed.
    for (std::int32_t x = 0; x < o->width; ++x)
        for (std::int32_t y = 0; y < o->height; ++y)
        {
            const std::uint32_t p = DrlgGridGet(&o->presetGrid, x, y);
            const std::uint32_t f = (DrlgGridGet(&o->cellFlagGrid, x, y) >> OUTDOOR_CELL_FILE_SHIFT) & 15;
            const std::int32_t px = lx + OUTDOOR_CELL * x + 3, py = ly + OUTDOOR_CELL * y + 3;
            std::int32_t kind = -1;
            if (p == 51 || p == 52)
                kind = f ? 1 : 0;
            else if (p == 24)
                kind = 1;
            else if (p == 25)
                kind = 0;
            else if (p == 28 && f == 1 && x == o->width - 2)
                kind = 2;
            else if (p >= 4 && p <= 7 && f == 3)
                kind = std::int32_t((p - 1) & 3); // 4 steps north, 5 east, 6 south, 7 west
            if (kind >= 0)
                sAddRoadEnd(level, o, px, py, std::uint8_t(kind));
        }
}

// Gives every road end a hub: the near side of a bridge if one is found, otherwise one point
// shared by all. It needs at least one collected end.
void sChooseHubs(DrlgLevel* level, DrlgOutdoor* o)
{
    const std::int32_t lx = level->tileRect.x, ly = level->tileRect.y;
    std::int32_t bx = -1, by = -1;
    if (o->flags & 0x10)
        OutdoorsFindBridge(level, o->width / 2 - 1, &bx, &by);
    if (bx >= 0)
    {
        // Ends to the right of the bridge's point meet at its right side with kind 0, the rest at
        // its left side with kind 2, so each hub's step leads away from the bridge towards its own
        // roads.
        for (std::int32_t i = 0; i < o->roadCount; ++i)
            o->hubs[i] = o->roadEnds[i].x > lx + OUTDOOR_CELL * bx + 3
                             ? OutdoorPoint{lx + OUTDOOR_CELL * bx + 11, ly + OUTDOOR_CELL * by + 3, 0}
                             : OutdoorPoint{lx + OUTDOOR_CELL * bx + 3, ly + OUTDOOR_CELL * by + 3, 2};
        return;
    }
    // A single end would put the hub on top of itself, so the middle of the level is used. With
    // more ends the hub starts from their mean position, in whole cells.
    std::int32_t cx = o->width / 2, cy = o->height / 2;
    if (o->roadCount > 1)
    {
        std::int32_t sx = 0, sy = 0;
        for (std::int32_t i = 0; i < o->roadCount; ++i)
            sx += o->roadEnds[i].x - lx, sy += o->roadEnds[i].y - ly;
        cx = sx / (OUTDOOR_CELL * o->roadCount);
        cy = sy / (OUTDOOR_CELL * o->roadCount);
    }
    static constexpr std::int32_t kAround[4][2] = {{-1, 0}, {0, 1}, {0, -1}, {1, 0}};
    // Used when no free cell turns up. It is the last cell the search below tests, 7 to the right
    // of the start.
    std::int32_t hx = cx + 7, hy = cy;
    bool found = false;
    // Looks along the four straight arms at growing distance, so the nearest free cell on an arm
    // wins; diagonal cells are not tried.
    for (std::int32_t r = 0; r < 8 && !found; ++r)
        for (const auto& d : kAround)
            if (OutdoorsCellFree(level, cx + r * d[0], cy + r * d[1]))
            {
                hx = cx + r * d[0], hy = cy + r * d[1];
                found = true;
                break;
            }
    // Kind 4 has no direction: OutdoorsRoadStepPoint leaves the point where it is, and sFinishRoad
    // adds no separate hub vertex.
    const OutdoorPoint hub{lx + OUTDOOR_CELL * hx + 3, ly + OUTDOOR_CELL * hy + 3, 4};
    for (std::int32_t i = 0; i < o->roadCount; ++i)
        o->hubs[i] = hub;
}

// The path's cells become tile points: the hub side first, jittered middle points, the end.
void sFinishRoad(DrlgLevel* level, DrlgOutdoor* o, std::int32_t i)
{
    const std::uint32_t pool = level->act->pool;
    const std::int32_t lx = level->tileRect.x, ly = level->tileRect.y;
    // A reference, because putting the hub in front must change the head stored in the level's
    // record.
    DrlgVertex*& road = o->roads[i];
    // The cells must be marked before the loop below turns the vertices into tile points. The
    // bounds test is needed because the first and last cell may lie outside the level.
    for (const DrlgVertex* v = road; v; v = v->next)
        if (DrlgGridInBounds(&o->cellFlagGrid, v->x, v->y))
            DrlgGridApply(&o->cellFlagGrid, v->x, v->y, OUTDOOR_CELL_ROAD, DRLG_OP_OR);
    std::int32_t d = std::int32_t(SeedStep(&level->seed) & 3);
    DrlgVertex* first = road;
    // A bridge hub and its step are different points, so the hub gets a vertex of its own. For
    // kind 4 they coincide and the first cell already stands for both.
    if (o->hubs[i].kind != 4)
    {
        DrlgVertex* hub = sCellVertex(pool, o->hubs[i].x, o->hubs[i].y);
        hub->next = road;
        road = hub;
    }
    first->x = o->hubSteps[i].x, first->y = o->hubSteps[i].y;
    // Safe to follow because sFindRoadPath gives at least two vertices, even when both ends share
    // a cell.
    DrlgVertex* last = first->next;
    for (; last->next; last = last->next)
    {
        DrlgVertex* v = last;
        // Both numbers are drawn for each point although one is multiplied by zero. Dropping the
        // idle draw would shift everything taken from the level's seed afterwards.
        const std::uint32_t r1 = SeedStep(&level->seed), r2 = SeedStep(&level->seed);
        v->x = OUTDOOR_CELL * v->x + 3 + lx + std::int32_t(2 + (r1 & 1)) * kDx[d];
        v->y = OUTDOOR_CELL * v->y + 3 + ly + std::int32_t(2 + (r2 & 1)) * kDy[d];
        // Turning by one each time moves successive points east, south, west and north by 2 or 3
        // tiles, which makes the road wind about its cells.
        d = (d + 1) & 3;
    }
    last->x = o->roadEndSteps[i].x, last->y = o->roadEndSteps[i].y;
    last->next = sCellVertex(pool, o->roadEnds[i].x, o->roadEnds[i].y);
}

// Cells from the road end's step to the hub's step, hub side first; the search walks depth
// first under a cost threshold that grows by 5 a pass, and gives up at 35 over its start.
int sFindRoadPath(DrlgLevel* level, std::int32_t i, RoadPool* nodes)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    MX_CHECK(i >= 0 && i < o->roadCount && !o->roads[i]);
    const std::uint32_t pool = level->act->pool;
    const std::int32_t lx = level->tileRect.x, ly = level->tileRect.y;
    const std::int32_t sx = (o->roadEndSteps[i].x - lx) / OUTDOOR_CELL,
                       sy = (o->roadEndSteps[i].y - ly) / OUTDOOR_CELL;
    const std::int32_t tx = (o->hubSteps[i].x - lx) / OUTDOOR_CELL, ty = (o->hubSteps[i].y - ly) / OUTDOOR_CELL;
    // Equal or adjacent cells need no search. Two vertices are made even for the same cell, as
    // sFinishRoad relies on.
    if (std::abs(tx - sx) + std::abs(ty - sy) <= 1)
    {
        o->roads[i] = sCellVertex(pool, tx, ty);
        o->roads[i]->next = sCellVertex(pool, sx, sy);
        return 1;
    }
    const std::int32_t h0 = sEstimate(sx, sy, tx, ty);
    const std::int32_t limit = h0 + h0 / 2 + 35;
    // For an estimate of 20 the thresholds are 30, 35 and so on up to 60, seven passes in all,
    // since 65 is excluded.
    for (std::int32_t threshold = h0 + h0 / 2; threshold < limit; threshold += 5)
    {
        // Each pass starts afresh: tries at -1, no child, and one node in use. A child left from
        // the last pass would point at a node about to be handed out again.
        nodes->nodes[0] = RoadNode{h0, h0, 0, sx, sy, -1, 0, 0, sFourWay(sx, sy, tx, ty), nullptr, nullptr};
        nodes->used = 1;
        const RoadNode* goal = nullptr;
        const PassEnd end = sSearchPass(o, nodes, threshold, tx, ty, &goal);
        if (end == PassEnd::PoolFull)
            return 0;
        if (end == PassEnd::Failed)
            continue;
        DrlgVertex* head = nullptr;
        DrlgVertex** tail = &head;
        // The goal is the hub's cell and parents lead back to the road end, so appending in this
        // order puts the hub side first.
        for (const RoadNode* n = goal; n; n = n->parent)
        {
            *tail = sCellVertex(pool, n->x, n->y);
            tail = &(*tail)->next;
        }
        o->roads[i] = head;
        return 1;
    }
    return 0;
}
} // namespace

// Moves a point to the neighbouring cell in the direction of its kind, leaving the other
// coordinate alone. The +11 and -5 are 8 more and 8 less than the +3 used for points within a
// cell; with cells of 8 tiles, x 35 goes to 43 for kind 0 and to 27 for kind 2.
void OutdoorsRoadStepPoint(const DrlgLevel* level, const OutdoorPoint* point, OutdoorPoint* out)
{
    MX_CHECK(level && point && out);
    const std::int32_t lx = level->tileRect.x, ly = level->tileRect.y;
    std::int32_t x = point->x - lx, y = point->y - ly;
    auto q = [](std::int32_t v) { return OUTDOOR_CELL * (v / OUTDOOR_CELL); };
    switch (point->kind)
    {
    case 0:
        x = q(x) + 11;
        break;
    case 1:
        y = q(y) + 11;
        break;
    case 2:
        x = q(x) - 5;
        break;
    case 3:
        y = q(y) - 5;
        break;
    default:
        break;
    }
    *out = OutdoorPoint{x + lx, y + ly, point->kind};
}

// Finds the topmost cell of the column with preset 28 and file 1, leaving out the first and last
// row. On failure both results are -1, which sChooseHubs tests for.
bool OutdoorsFindBridge(DrlgLevel* level, std::int32_t column, std::int32_t* x, std::int32_t* y)
{
    MX_CHECK(x && y);
    const DrlgOutdoor* o = OutdoorsGet(level);
    *x = *y = -1;
    for (std::int32_t row = 1; row <= o->height - 2; ++row)
        if (DrlgGridGetOrZero(&o->presetGrid, column, row) == 28 &&
            ((DrlgGridGetOrZero(&o->cellFlagGrid, column, row) >> OUTDOOR_CELL_FILE_SHIFT) & 15) == 1)
        {
            *x = column, *y = row;
            return true;
        }
    return false;
}

// Leaves the road as raw cell coordinates, without the marking and jitter of sFinishRoad, and
// brings its own pool for the single search.
int OutdoorsFindRoadPath(DrlgLevel* level, std::int32_t i)
{
    auto nodes = std::make_unique<RoadPool>();
    return sFindRoadPath(level, i, nodes.get());
}

// The order matters: hubs are placed from the ends, and a search needs the steps of both. Roads
// are finished in index order because each one draws from the level's seed.
void OutdoorsBuildRoads(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    o->roadCount = 0;
    sCollectRoadEnds(level, o);
    if (o->roadCount == 0)
        return;
    for (std::int32_t i = 0; i < o->roadCount; ++i)
        OutdoorsRoadStepPoint(level, &o->roadEnds[i], &o->roadEndSteps[i]);
    sChooseHubs(level, o);
    for (std::int32_t i = 0; i < o->roadCount; ++i)
        OutdoorsRoadStepPoint(level, &o->hubs[i], &o->hubSteps[i]);
    auto nodes = std::make_unique<RoadPool>();
    // A search avoids presets but not road cells, so later roads may run over earlier ones. An end
    // without a path draws nothing from the seed.
    for (std::int32_t i = 0; i < o->roadCount; ++i)
        if (sFindRoadPath(level, i, nodes.get()))
            sFinishRoad(level, o, i);
}

void OutdoorsDrawRoomRoads(DrlgLevel* level, DrlgRoomRecord* room)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    OutdoorRoomData* d = OutdoorRoomGetData(room);
    const std::uint32_t pool = level->act->pool;
    const std::int32_t w = room->tileRect.width, h = room->tileRect.height;
    DrlgGridFree(pool, &d->roadGrid);
    // The floor has w + 1 by h + 1 cells, and each looks at its eight neighbours, so the road grid
    // needs one more cell on every side. Floor cell 0,0 is therefore road cell 1,1.
    DrlgGridAlloc(pool, &d->roadGrid, w + 3, h + 3);
    const DrlgRect clip{room->tileRect.x - 1, room->tileRect.y - 1, w + 3, h + 3};
    // Lines join a vertex to its successor, so the last vertex starts none and an empty road is
    // passed over.
    for (std::int32_t i = 0; i < o->roadCount; ++i)
        for (const DrlgVertex* v = o->roads[i]; v && v->next; v = v->next)
            DrlgGridApplyThickLine(&d->roadGrid, v, &clip, 1, DRLG_OP_OR, 2);
    auto road = [&](std::int32_t x, std::int32_t y) { return DrlgGridGetOrZero(&d->roadGrid, x, y) != 0; };
    for (std::int32_t ty = 0; ty <= h; ++ty)
        for (std::int32_t tx = 0; tx <= w; ++tx)
        {
            const std::int32_t x = tx + 1, y = ty + 1;
            if (!road(x, y))
                continue;
            // Bits 7 to 5 are the right-hand neighbours from top to bottom, 4 and 3 those above
            // and below, 2 to 0 the left-hand ones. A tile with road only to its left and right
            // gets 64 + 2 = 66. The order must match kRoadTiles.
            const std::uint32_t mask = road(x + 1, y - 1) << 7 | road(x + 1, y) << 6 | road(x + 1, y + 1) << 5 |
                                       road(x, y - 1) << 4 | road(x, y + 1) << 3 | road(x - 1, y - 1) << 2 |
                                       road(x - 1, y) << 1 | std::uint32_t(road(x - 1, y + 1));
            // Road tiles without neighbours or with code 0 keep the floor they had. Otherwise the
            // cell is replaced: code 7 gives 0x782.
            if (const std::uint32_t code = kRoadTiles[mask]; mask && code)
                DrlgGridApply(&d->floorGrid, tx, ty, code << 8 | 0x82, DRLG_OP_SET);
        }
}
