// Path searches. The deepening search's visited grid and the best-first search's pools and
// propagation stack are bounded: a search that would pass them ends with "no path" (or,
// for the best-first pool, with the best partial path) instead of writing past them.
#include "model/paths/path_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "tables/seed.h"

namespace
{
// Each row lists turns that are added up, modulo 8, to give the directions a node tries. Row 0
// adds up to 0, 1, 7, 2, 6, 3, 5, 4: straight on first, then ever wider to both sides.
constexpr std::int32_t ORDER[8][8] = {
    {0, 1, 6, 3, 4, 5, 2, 7}, {0, 1, 6, 3, 1, 3, 6, 1}, {0, 1, 1, 1, 1, 1, 2, 7}, {1, 1, 1, 1, 1, 3, 6, 1},
    {6, 4, 3, 6, 1, 3, 2, 7}, {7, 7, 7, 7, 7, 5, 2, 7}, {0, 7, 7, 7, 7, 5, 2, 7}, {0, 7, 2, 5, 7, 5, 2, 7},
};
// There must be 32 entries because RandomOffset picks one with a mask of 31.
constexpr std::int32_t RANDOM_OFFSETS[32] = {-2, -1, 0, 1, 2,  -2, -1, 0, 1, 2,  -2, -1, 0, 1, 2,  -2,
                                             -1, 0,  1, 2, -2, -1, 0,  1, 2, -2, -1, 0,  1, 2, -1, 1};

// A cell is blocked when any bit of blockMask is found under the unit's pattern there.
bool Blocked(const PathRequest& r, std::int32_t x, std::int32_t y)
{
    return CollisnTestPattern(r.startRoom, x, y, r.pattern, r.blockMask) != 0;
}

// Writes the turning points of a chain (walked from its end through parent links).
template <typename Node>
std::int32_t WritePoints(PathRequest* r, const Node* end, std::int32_t minimum)
{
    PathPoint reversed[PATH_MAX_POINTS];
    std::int32_t count = 0;
    std::int32_t lastDx = 0, lastDy = 0;
    bool first = true;
    // The start node has no parent and is not written, since the unit already stands there.
    for (const Node* n = end; n && n->parent; n = n->parent)
    {
        const std::int32_t dx = n->x - n->parent->x, dy = n->y - n->parent->y;
        // Only the far end of each straight run is kept. For (0,0), (1,0), (2,0), (3,1) these are
        // (3,1) and (2,0), and (1,0) is dropped.
        if (first || dx != lastDx || dy != lastDy)
        {
            // A route with too many turns counts as no route. The path's points are written only
            // after all checks, so a failure leaves them as they were.
            if (count == PATH_MAX_POINTS)
                return 0;
            reversed[count++] = {static_cast<std::uint16_t>(n->x), static_cast<std::uint16_t>(n->y)};
            lastDx = dx, lastDy = dy;
            first = false;
        }
    }
    if (count < minimum)
        return 0;
    for (std::int32_t i = 0; i < count; ++i)
        r->path->points[i] = reversed[count - 1 - i];
    return count;
}

// ---- deepening search ----

struct IdaNode
{
    std::uint16_t f, h, g;
    // Counts the changes of direction. It starts at 0 for 5 directions in all, or at -3 in the
    // root for all 8.
    std::int16_t tries;
    std::int32_t x, y;
    // Points at the current entry in a row of ORDER; NextBranch moves it forward.
    const std::int32_t* order;
    std::int32_t direction;
    IdaNode* parent;
    // A node holds one child at a time, which is filled again when the node tries another
    // direction.
    IdaNode* child;
};

// Working memory of the deepening search, kept per thread and reused. A grid cell holds 0 when
// untouched, 1 when blocked, and otherwise the lowest cost that reached it; real costs start at 2,
// so the values cannot clash.
struct IdaWork
{
    IdaNode nodes[PATH_IDA_NODES];
    std::int32_t used;
    std::int32_t left, top, right, bottom, width, height;
    std::vector<std::uint32_t> grid;
    std::int32_t gridW, gridH;
    bool random;
    Seed* seed;
};

std::int32_t RandomOffset(IdaWork& w)
{
    // The seed advances only in random searches, so the others leave the unit's random sequence
    // alone.
    if (!w.random || !w.seed)
        return 0;
    SeedStep(w.seed);
    return RANDOM_OFFSETS[SeedGetLow(w.seed) & 31];
}

// The cell of (x, y), or null past the grid's margin.
std::uint32_t* CellOf(IdaWork& w, std::int32_t x, std::int32_t y)
{
    // The shift by 3 puts left - 3 at column 0, so neighbours just outside the area still have a
    // cell.
    const std::int32_t cx = x - w.left + 3, cy = y - w.top + 3;
    if (cx < 0 || cy < 0 || cx >= w.gridW || cy >= w.gridH)
        return nullptr;
    return &w.grid[static_cast<std::size_t>(cy) * static_cast<std::size_t>(w.gridW) +
                   static_cast<std::size_t>(cx)];
}

// Turns the node to its next direction, or goes back to the nearest ancestor that still has one.
// Null means the root is used up too and the round is over.
IdaNode* NextBranch(IdaNode* node, IdaWork& w)
{
    for (;;)
    {
        if (node->tries < 4)
        {
            ++node->order;
            node->direction = (node->direction + *node->order + RandomOffset(w)) & 7;
        }
        ++node->tries;
        if (node->tries < 5)
            return node;
        node = node->parent;
        if (!node)
            return nullptr;
    }
}

// Returns false, leaving the outputs unset, when there is no room or no hook to ask for its
// coordinates.
bool RoomRect(DungeonRoom* room, std::int32_t* x, std::int32_t* y, std::int32_t* w, std::int32_t* h)
{
    const RoomHooks& hooks = RoomGetHooks();
    if (!room || !hooks.getCoords)
        return false;
    std::int32_t c[8];
    hooks.getCoords(room, c);
    *x = c[0], *y = c[1], *w = c[2], *h = c[3];
    return true;
}
} // namespace

namespace
{
thread_local std::int32_t g_lastExpansions = 0;
}

// The number covers all rounds of the last deepening search on the calling thread.
std::int32_t PathSearchLastExpansions() { return g_lastExpansions; }

// Runs a depth-first search again and again with a rising cost bound. Returns the number of points
// written to the path, or 0 for no route.
std::int32_t PathSearchIDAStar(PathRequest* r)
{
    g_lastExpansions = 0;
    // A straight step costs 2, so the reach is doubled to compare it with the heuristic.
    const std::int32_t reach2 = r->reach * 2;
    std::int32_t sx, sy, sw, sh;
    if (!RoomRect(r->startRoom, &sx, &sy, &sw, &sh))
        return 0;
    std::int64_t left = sx, top = sy, right = std::int64_t{sx} + sw, bottom = std::int64_t{sy} + sh;
    std::int32_t tx, ty, tw, th;
    // The target rectangle is filled only when this is true, so it must not be read otherwise.
    const bool distinct =
        r->targetRoom && r->targetRoom != r->startRoom && RoomRect(r->targetRoom, &tx, &ty, &tw, &th);
    if (distinct)
    {
        left = std::min<std::int64_t>(left, tx), top = std::min<std::int64_t>(top, ty);
        right = std::max<std::int64_t>(right, std::int64_t{tx} + tw),
        bottom = std::max<std::int64_t>(bottom, std::int64_t{ty} + th);
    }
    // An axis on which the target room adds nothing gets 10 more cells on each side, leaving space
    // for detours: a room from 100 to 140 is searched from 90 to 150.
    if (!distinct || right - left <= sw)
        left -= 10, right += 10;
    if (!distinct || bottom - top <= sh)
        top -= 10, bottom += 10;
    const std::int64_t width = right - left, height = bottom - top;
    // The grid carries a margin of 3 cells; an area it cannot hold is no path, not a crash.
    if (width <= 0 || height <= 0 || (width + 6) * (height + 6) > PATH_IDA_GRID_CELLS)
        return 0;

    // The working set is tens of kilobytes: it lives on the heap, one per thread, so that it
    // does not weigh on every thread's static thread-local data.
    static thread_local std::unique_ptr<IdaWork> tWork;
    if (!tWork)
        tWork = std::make_unique<IdaWork>();
    IdaWork& w = *tWork;
    w.left = static_cast<std::int32_t>(left), w.top = static_cast<std::int32_t>(top);
    w.width = static_cast<std::int32_t>(width), w.height = static_cast<std::int32_t>(height);
    w.right = w.left + w.width, w.bottom = w.top + w.height;
    w.gridW = w.width + 6, w.gridH = w.height + 6;
    // The grid is cleared once per search and not per round, so blocked cells are tested against
    // the map only once.
    w.grid.assign(static_cast<std::size_t>(w.gridW) * static_cast<std::size_t>(w.gridH), 0);
    w.random = r->type == 16;
    w.seed = (r->path && r->path->unit) ? &r->path->unit->seed : nullptr;

    const std::int32_t h0 = PathHeuristic(r->startX, r->startY, r->targetX, r->targetY);
    std::int32_t bound = h0, maxBound = h0;
    // Type 16 starts with half as much again as the estimate. Types other than 16 and 0 keep
    // maxBound at h0 and so get a single round.
    if (r->type == 16)
    {
        bound = h0 + h0 / 2;
        maxBound = std::max<std::int32_t>(bound, r->searchCostLimit);
    }
    else if (r->type == 0)
    {
        maxBound = std::max<std::int32_t>(h0, r->searchCostLimit);
    }
    const std::int32_t rootDir = PathLookupDirectionRow(r->startX, r->startY, r->targetX, r->targetY);

    for (;;)
    {
        // Each round takes its nodes from the start of the pool again.
        w.used = 1;
        IdaNode* root = &w.nodes[0];
        *root = IdaNode{static_cast<std::uint16_t>(h0),
                        static_cast<std::uint16_t>(h0),
                        0,
                        -3,
                        r->startX,
                        r->startY,
                        ORDER[0],
                        rootDir,
                        nullptr,
                        nullptr};
        IdaNode* cur = root;
        IdaNode* found = nullptr;
        bool poolOut = false;
        std::int32_t expansions = 0;
        while (cur)
        {
            if (cur->x == r->targetX && cur->y == r->targetY)
            {
                found = cur;
                break;
            }
            ++g_lastExpansions;
            // Passing this limit ends only the round; the search goes on with a higher bound.
            if (++expansions > PATH_IDA_EXPANSIONS)
                break;
            // Leaving the searched area counts as success, and the route leads to that outside
            // cell.
            if (cur->x < w.left || cur->x >= w.right || cur->y < w.top || cur->y >= w.bottom)
            {
                found = cur;
                break;
            }
            const std::int32_t nx = cur->x + PATH_DIR_DX[cur->direction],
                               ny = cur->y + PATH_DIR_DY[cur->direction];
            std::uint32_t* cell = CellOf(w, nx, ny);
            if (!cell)
            {
                cur = NextBranch(cur, w);
                continue;
            }
            if (*cell == 0 && Blocked(*r, nx, ny))
            {
                *cell = 1;
                cur = NextBranch(cur, w);
                continue;
            }
            // Odd directions are diagonals and cost 3, even ones cost 2.
            const std::uint32_t g = cur->g + ((cur->direction & 1) ? 3u : 2u);
            // Rejects blocked cells, whose 1 is below any cost, and cells reached more cheaply. An
            // equal cost passes, which lets later rounds go through the cells of earlier ones.
            if (*cell != 0 && *cell < g)
            {
                cur = NextBranch(cur, w);
                continue;
            }
            *cell = g;
            const std::int32_t h = PathHeuristic(nx, ny, r->targetX, r->targetY);
            const std::int32_t f = static_cast<std::int32_t>(g) + h;
            if (f > bound)
            {
                cur = NextBranch(cur, w);
                continue;
            }
            IdaNode* child = cur->child;
            if (!child)
            {
                if (w.used >= PATH_IDA_NODES)
                {
                    poolOut = true;
                    break;
                }
                child = &w.nodes[w.used++];
                cur->child = child;
            }
            // Selects the row by how far the target lies from the present heading: target
            // direction 2 with heading 7 gives (2 - 7) & 7 = 3.
            const std::int32_t k = (PathLookupDirectionRow(nx, ny, r->targetX, r->targetY) - cur->direction) & 7;
            child->f = static_cast<std::uint16_t>(f);
            child->h = static_cast<std::uint16_t>(h);
            child->g = static_cast<std::uint16_t>(g);
            child->tries = 0;
            child->x = nx, child->y = ny;
            child->order = ORDER[k];
            child->direction = (cur->direction + ORDER[k][0] + RandomOffset(w)) & 7;
            child->parent = cur;
            child->child = nullptr;
            // Being near enough ends the search without reaching the target cell itself.
            if (h < reach2)
            {
                found = child;
                break;
            }
            cur = child;
        }
        // Two turning points are the minimum, so a single straight run returns 0.
        if (found)
            return WritePoints(r, found, 2);
        // Running out of nodes ends the whole search, as a higher bound would only need more of
        // them.
        if (poolOut)
            return 0;
        // With h0 = 20 and a limit of 34, type 0 searches at 20, 25 and 30, then stops because 35
        // is not below 34.
        bound += 5;
        if (bound >= maxBound)
            return 0;
    }
}

namespace
{
// ---- best-first search ----

struct AsNode
{
    std::int32_t x, y;
    std::int16_t f, h, g;
    AsNode* parent;
    // Filled from the front, so the first null ends the list. AddNeighbour follows these links to
    // pass on a lower cost.
    AsNode* neighbours[8];
    // One link serves both tables, so a node may be in only one of them at a time.
    AsNode* hashNext;
    AsNode* openNext;
};

constexpr int BUCKETS = 128;

// All pointers lead into nodes, so emptying the tables and resetting the counts is enough to reuse
// the context.
struct AsContext
{
    AsNode* open[BUCKETS];
    AsNode* closed[BUCKETS];
    AsNode* openList;
    AsNode nodes[PATH_ASTAR_NODES];
    std::int32_t used;
    AsNode* stack[PATH_ASTAR_STACK];
    std::int32_t depth;
};

// The masks keep the result within the table for negative coordinates too. Cell (10, 5) goes to
// bucket 75.
inline int Bucket(std::int32_t x, std::int32_t y) { return ((x & 127) * 7 + (y & 127)) & (BUCKETS - 1); }

AsNode* Lookup(AsNode* const* table, std::int32_t x, std::int32_t y)
{
    for (AsNode* n = table[Bucket(x, y)]; n; n = n->hashNext)
        if (n->x == x && n->y == y)
            return n;
    return nullptr;
}

void Unhash(AsNode** table, AsNode* node)
{
    for (AsNode** link = &table[Bucket(node->x, node->y)]; *link; link = &(*link)->hashNext)
        if (*link == node)
        {
            *link = node->hashNext;
            // The link is cleared so that the node can be put into the closed table next.
            node->hashNext = nullptr;
            return;
        }
}

void Hash(AsNode** table, AsNode* node)
{
    AsNode** head = &table[Bucket(node->x, node->y)];
    node->hashNext = *head;
    *head = node;
}

std::int16_t StepCost(const AsNode* a, const AsNode* b) { return (a->x != b->x && a->y != b->y) ? 3 : 2; }

void Record(AsNode* node, AsNode* neighbour)
{
    for (AsNode*& slot : node->neighbours)
        if (!slot)
        {
            slot = neighbour;
            return;
        }
}

void Push(AsContext& c, AsNode* node)
{
    if (c.depth < PATH_ASTAR_STACK) // a full stack drops the improvement instead of overrunning
        c.stack[c.depth++] = node;
}

// Enters a cell reached from a node, or lowers the cost of one already known. Returns 0 only when
// a new node is needed and the pool is empty.
int AddNeighbour(AsContext& c, AsNode* from, std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty)
{
    const std::int16_t g = static_cast<std::int16_t>(from->g + ((from->x != x && from->y != y) ? 3 : 2));
    if (AsNode* n = Lookup(c.open, x, y))
    {
        Record(from, n);
        if (g < n->g)
        {
            n->parent = from;
            n->g = g;
            n->f = static_cast<std::int16_t>(g + n->h);
        }
        return 1;
    }
    if (AsNode* n = Lookup(c.closed, x, y))
    {
        Record(from, n);
        if (g < n->g)
        {
            n->parent = from;
            n->g = g;
            n->f = static_cast<std::int16_t>(g + n->h);
            c.depth = 0;
            Push(c, n);
            // A closed node that became cheaper may shorten routes through its neighbours. If its
            // cost falls from 10 to 8, a straight neighbour at 12 falls to 10 and is pushed in
            // turn; the strict comparison makes this end.
            while (c.depth > 0)
            {
                AsNode* p = c.stack[--c.depth];
                for (AsNode* q : p->neighbours)
                {
                    if (!q)
                        break;
                    const std::int16_t ng = static_cast<std::int16_t>(p->g + StepCost(p, q));
                    if (ng < q->g)
                    {
                        q->parent = p;
                        q->g = ng;
                        q->f = static_cast<std::int16_t>(ng + q->h);
                        Push(c, q);
                    }
                }
            }
        }
        return 1;
    }
    if (c.used >= PATH_ASTAR_NODES)
        return 0;
    AsNode* n = &c.nodes[c.used++];
    *n = AsNode{};
    n->x = x, n->y = y;
    n->parent = from;
    n->g = g;
    n->h = static_cast<std::int16_t>(PathHeuristic(x, y, tx, ty));
    n->f = static_cast<std::int16_t>(g + n->h);
    Hash(c.open, n);
    AsNode** link = &c.openList;
    // Keeps the list sorted by f, with a new node ahead of those of equal f.
    while (*link && (*link)->f < n->f)
        link = &(*link)->openNext;
    n->openNext = *link;
    *link = n;
    Record(from, n);
    return 1;
}
} // namespace

std::int32_t PathSearchAStar(PathRequest* r)
{
    const std::int32_t tx = r->targetX, ty = r->targetY;
    // When a unit is the target, the search is given up early if all eight places two cells around
    // it are blocked.
    if (r->path && r->path->targetUnit)
    {
        static constexpr std::int32_t RING[8][2] = {{-2, -2}, {-2, 2}, {2, -2}, {2, 2},
                                                    {-2, 0},  {0, -2}, {2, 0},  {0, 2}};
        bool any = false;
        for (const auto& d : RING)
            any = any || !Blocked(*r, tx + d[0], ty + d[1]);
        if (!any)
            return 0;
    }
    static thread_local std::unique_ptr<AsContext> tContext; // on the heap, as the IDA* work
    if (!tContext)
        tContext = std::make_unique<AsContext>();
    AsContext& c = *tContext;
    std::memset(c.open, 0, sizeof(c.open));
    std::memset(c.closed, 0, sizeof(c.closed));
    c.used = 1;
    c.depth = 0;
    AsNode* root = &c.nodes[0];
    *root = AsNode{};
    root->x = r->startX, root->y = r->startY;
    root->h = static_cast<std::int16_t>(PathHeuristic(root->x, root->y, tx, ty));
    root->f = root->h;
    Hash(c.open, root);
    c.openList = root;
    AsNode* best = nullptr;
    static constexpr std::int32_t AROUND[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1},
                                                  {-1, 0},  {0, -1}, {1, 0},  {0, 1}};
    bool exhausted = false;
    while (c.openList && !exhausted)
    {
        AsNode* n = c.openList;
        c.openList = n->openNext;
        n->openNext = nullptr;
        // The node has to leave the open table before it enters the closed one, as both use
        // hashNext.
        Unhash(c.open, n);
        Hash(c.closed, n);
        // Remembers the node closest to the target. At equal distance a node replaces it only if
        // its cost is more than 5 higher: 26 replaces 20, 25 does not.
        if (!best || n->h < best->h || (n->h == best->h && n->g > best->g + 5))
            best = n;
        if (n->h == 0)
            break;
        for (const auto& d : AROUND)
        {
            const std::int32_t x = n->x + d[0], y = n->y + d[1];
            if (Blocked(*r, x, y))
                continue;
            if (!AddNeighbour(c, n, x, y, tx, ty))
            {
                // An empty pool ends the search, but the best node so far still gives a partial
                // route.
                exhausted = true;
                break;
            }
        }
    }
    // The route may stop short of the target. If the start itself stayed the best node, there are
    // no points and the result is 0.
    return best ? WritePoints(r, best, 1) : 0;
}
