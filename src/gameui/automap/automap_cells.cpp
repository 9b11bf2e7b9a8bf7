/*
 * Collects the automap's cells and keeps them, one layer at a time, in balanced trees whose nodes
 * come from a block pool. AutomapUpdate follows the player, selects the layer of the player's
 * level and reveals the near rooms; AutomapRevealRoom sends tiles and units through
 * AutomapAddTileCell and AutomapAddUnitCell into AutomapAddCell. Those functions write to the
 * current layer in sCells, so a layer must be selected before anything is added. Selecting another
 * layer saves the current one and frees the whole pool, so no cell pointer may be kept across a
 * switch.
 */
#include "gameui/automap/automap_cells.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/act/game_act.h"
#include "client/units/player.h"
#include "client/units/unit_store.h"
#include "gameui/automap/automap_files.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "levels/tiles/tile_file.h"
#include "platform/fatal.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/log_thread.h"

namespace
{
// Blocks hang in the order they were filled, so a cell's running number gives its block and its
// place there.
struct PoolBlock
{
    AutomapCellNode cells[AUTOMAP_POOL_BLOCK];
    PoolBlock* next;
};

struct CellsState
{
    PoolBlock* first = nullptr;
    // Cells handed out so far, which is also the number of the next one.
    int count = 0;
    AutomapLayer* layers = nullptr;
    AutomapLayer* current = nullptr;
    // How many coming AutomapUpdate calls do nothing.
    int revealDelay = 0;
    int walkReveals = 0;
    // The player's position at the last walk reveal, in the units of sScreenX and sScreenY.
    std::int32_t lastX = 0, lastY = 0;
    std::int16_t groups[AUTOMAP_OVERLAP_CELS];
    bool groupsReady = false;
    // Goes up when a cell is inserted, the cells are freed or the layer changes, so a reader can
    // tell that its copy is stale.
    std::uint32_t revision = 0;
} sCells;

// Cels of one group exclude each other on the same spot, while cels of different groups may share
// it. A cel not listed has group -1. A new row's cel must lie below AUTOMAP_OVERLAP_CELS, because
// AutomapInitOverlapGroups uses it as an index unchecked.
struct GroupRow
{
    std::int16_t cel, group;
};
constexpr GroupRow kGroups[] = {
    {0, 0},    {1, 0},    {2, 0},    {3, 0},    {6, 1},    {7, 1},    {8, 1},    {11, 2},   {12, 2},   {13, 3},
    {14, 3},   {20, 4},   {38, 4},   {21, 5},   {39, 5},   {46, 6},   {47, 6},   {48, 6},   {49, 6},   {51, 7},
    {52, 7},   {53, 7},   {54, 7},   {60, 8},   {70, 8},   {61, 9},   {71, 9},   {120, 10}, {169, 10}, {171, 10},
    {121, 11}, {170, 11}, {172, 11}, {257, 12}, {258, 12}, {259, 12}, {266, 13}, {267, 13}, {337, 14}, {338, 14},
    {472, 15}, {473, 15}, {474, 15}, {475, 15}, {520, 16}, {521, 16}, {522, 16}, {533, 17}, {534, 17},
};
static_assert(sizeof kGroups / sizeof kGroups[0] == 49);

// <0: a before b; >0: after; 0: a is a duplicate of b.
int sCompare(const AutomapCellNode* a, const AutomapCellNode* b)
{
    if (a->y != b->y)
        return a->y < b->y ? -1 : 1;
    if (a->x != b->x)
        return a->x < b->x ? -1 : 1;
    const int ga = AutomapGetOverlapGroup(a->cel);
    if (ga == -1 || ga == AutomapGetOverlapGroup(b->cel))
        return 0;
    return a->cel - b->cel;
}

// Moves links only; sRebalance sets the balances.
AutomapCellNode* sRotateLeft(AutomapCellNode* n)
{
    AutomapCellNode* r = n->right;
    MX_CHECK(r);
    n->right = r->left;
    r->left = n;
    return r;
}

AutomapCellNode* sRotateRight(AutomapCellNode* n)
{
    AutomapCellNode* l = n->left;
    MX_CHECK(l);
    n->left = l->right;
    l->right = n;
    return l;
}

// Balance is height(right) - height(left); returns the new subtree root after a rotation.
AutomapCellNode* sRebalance(AutomapCellNode* n)
{
    if (n->balance == 2)
    {
        AutomapCellNode* r = n->right;
        MX_CHECK(r && (r->balance == 1 || r->balance == -1));
        if (r->balance == 1)
        {
            n->balance = r->balance = 0;
            return sRotateLeft(n);
        }
        // The heavy side leans inwards, so the grandchild rises to the top in two rotations. Its
        // old balance decides the other two: with rl at 1, n ends at -1 and r at 0; with rl at -1,
        // n ends at 0 and r at 1.
        AutomapCellNode* rl = r->left;
        MX_CHECK(rl);
        n->balance = rl->balance == 1 ? -1 : 0;
        r->balance = rl->balance == -1 ? 1 : 0;
        rl->balance = 0;
        n->right = sRotateRight(r);
        return sRotateLeft(n);
    }
    // The mirror case, for a balance of -2.
    AutomapCellNode* l = n->left;
    MX_CHECK(l && (l->balance == 1 || l->balance == -1));
    if (l->balance == -1)
    {
        n->balance = l->balance = 0;
        return sRotateRight(n);
    }
    AutomapCellNode* lr = l->right;
    MX_CHECK(lr);
    n->balance = lr->balance == -1 ? 1 : 0;
    l->balance = lr->balance == 1 ? -1 : 0;
    lr->balance = 0;
    n->left = sRotateLeft(l);
    return sRotateRight(n);
}

// -1 duplicate, 0 inserted without growth, 1 grew.
int sInsert(AutomapCellNode* cell, AutomapCellNode** at)
{
    AutomapCellNode* e = *at;
    if (!e)
    {
        cell->balance = 0;
        cell->left = cell->right = nullptr;
        *at = cell;
        ++sCells.revision;
        return 1;
    }
    const int c = sCompare(cell, e);
    if (c == 0)
        return -1;
    const int grew = sInsert(cell, c < 0 ? &e->left : &e->right);
    // A duplicate or a subtree of unchanged height ends the work: no balance further up may
    // change.
    if (grew <= 0)
        return grew;
    e->balance = static_cast<std::int16_t>(e->balance + (c < 0 ? -1 : 1));
    // The cell filled the shorter side, so this subtree is no taller than before.
    if (e->balance == 0)
        return 0;
    if (e->balance == 1 || e->balance == -1)
        return 1;
    *at = sRebalance(e);
    // The rotation brings the subtree back to its height before the insertion, so the parents see
    // no growth.
    return 0;
}

// Cells store 16-bit values, and a plain cast would wrap: 40000 would come out as -25536 and land
// on the wrong side of the map.
bool sFits16(std::int64_t v) { return v >= -32768 && v <= 32767; }

// One message per layer, since the flag lives in the layer record; without a layer each call logs.
void sLogRange(AutomapLayer* layer, const char* what, std::int64_t x, std::int64_t y)
{
    if (layer && layer->loggedRange)
        return;
    if (layer)
        layer->loggedRange = true;
    LogMessage("the automap leaves out a %s cell at (%lld, %lld): outside the map's range", what,
               static_cast<long long>(x), static_cast<long long>(y));
}

// Ten times finer than the cell positions, and used only to measure how far the player has walked.
std::int32_t sScreenX(const CUnit* u) { return (u->x - u->y) * 16; }
std::int32_t sScreenY(const CUnit* u) { return (u->x + u->y) * 8; }

struct UnitWalk
{
    DungeonRoom* room;
    std::int32_t levelId;
};

void sRevealUnit(CUnit* u, void* context)
{
    const auto* w = static_cast<const UnitWalk*>(context);
    if (u->room != w->room || !(u->flags1 & CUNIT_F1_DRAWN) || (u->flags1 & CUNIT_F1_ON_AUTOMAP))
        return;
    // Set even when the unit turns out to have no cel, so later passes skip it as long as the flag
    // stays.
    u->flags1 |= CUNIT_F1_ON_AUTOMAP;
    if (const int cel = AutomapUnitCel(u, w->levelId))
        AutomapAddUnitCell(u, cel, AUTOMAP_TREE_UNITS);
}

// Selects a layer for a moment and gives the previous one back afterwards.
class LayerVisit
{
  public:
    // The previous number is held in 64 bits so that -1 can mean no layer beside every 32-bit
    // layer number. With no previous layer, the visited one stays current.
    explicit LayerVisit(std::uint32_t layer)
        : previous_(sCells.current ? static_cast<std::int64_t>(sCells.current->layer) : -1)
    {
        layer_ = AutomapSelectLayer(layer);
    }
    ~LayerVisit()
    {
        if (previous_ >= 0)
            AutomapSelectLayer(static_cast<std::uint32_t>(previous_));
    }
    AutomapLayer* layer() const { return layer_; }

  private:
    std::int64_t previous_;
    AutomapLayer* layer_;
};
} // namespace

void AutomapInitOverlapGroups()
{
    for (auto& g : sCells.groups)
        g = -1;
    for (const GroupRow& r : kGroups)
        sCells.groups[r.cel] = r.group;
    sCells.groupsReady = true;
}

// Fills the table on first use; a cel outside it counts as having no group.
int AutomapGetOverlapGroup(int cel)
{
    if (!sCells.groupsReady)
        AutomapInitOverlapGroups();
    return cel >= 0 && cel < AUTOMAP_OVERLAP_CELS ? sCells.groups[cel] : -1;
}

AutomapCellNode* AutomapAllocCell()
{
    const int block = sCells.count / AUTOMAP_POOL_BLOCK, index = sCells.count % AUTOMAP_POOL_BLOCK;
    // Walks the links rather than the blocks, so that a missing block can be hung straight onto
    // the last link.
    PoolBlock** link = &sCells.first;
    for (int i = 0; i < block; ++i)
        link = &(*link)->next;
    if (!*link)
        *link = static_cast<PoolBlock*>(std::calloc(1, sizeof(PoolBlock)));
    MX_CHECK(*link);
    ++sCells.count;
    AutomapCellNode* c = &(*link)->cells[index];
    // The slot may hold a duplicate that AutomapAddCell took back, so it is cleared again.
    std::memset(c, 0, sizeof *c);
    return c;
}

int AutomapPoolCount() { return sCells.count; }

// Drops the cells without saving them; AutomapSelectLayer and AutomapFreeLayers save first. The
// current layer's trees are set to null because their nodes lay in the freed blocks.
void AutomapFreeCells()
{
    for (PoolBlock* b = sCells.first; b;)
    {
        PoolBlock* next = b->next;
        std::free(b);
        b = next;
    }
    sCells.first = nullptr;
    sCells.count = 0;
    ++sCells.revision;
    if (sCells.current)
        for (auto& t : sCells.current->trees)
            t = nullptr;
}

// Returns 1 only when the tree got taller; 0 covers both a duplicate and an insertion that left
// the height alone. AutomapAddCell tells those two apart.
int AutomapInsertCell(AutomapCellNode* cell, AutomapCellNode** tree) { return sInsert(cell, tree) == 1 ? 1 : 0; }

bool AutomapAddCell(AutomapCellNode** tree, std::int16_t cel, std::int16_t x, std::int16_t y, std::uint32_t saved)
{
    // A duplicate's pool cell is taken back, so repeats do not grow the pool.
    AutomapCellNode* c = AutomapAllocCell();
    c->cel = cel, c->x = x, c->y = y, c->saved = saved;
    if (sInsert(c, tree) >= 0)
        return true;
    // Works because this cell was the last one allocated: sInsert takes none from the pool.
    --sCells.count;
    return false;
}

namespace
{
// Gives the height, or -1 once a stored balance differs from the real one or the sides differ by
// more than one level.
int sHeight(const AutomapCellNode* t)
{
    if (!t)
        return 0;
    const int l = sHeight(t->left), r = sHeight(t->right);
    if (l < 0 || r < 0 || r - l != t->balance || r - l > 1 || l - r > 1)
        return -1;
    return 1 + (l > r ? l : r);
}

// Walks from left to right and carries the last node in prev; each node must come strictly after
// it by y, x and cel.
bool sInOrder(const AutomapCellNode* t, const AutomapCellNode** prev)
{
    if (!t)
        return true;
    if (!sInOrder(t->left, prev))
        return false;
    const AutomapCellNode* p = *prev;
    if (p && !(p->y < t->y || (p->y == t->y && (p->x < t->x || (p->x == t->x && p->cel < t->cel)))))
        return false;
    *prev = t;
    return sInOrder(t->right, prev);
}
} // namespace

// An empty tree gives 0, so only -1 means a broken one.
int AutomapCheckTree(const AutomapCellNode* t)
{
    const AutomapCellNode* prev = nullptr;
    return sInOrder(t, &prev) ? sHeight(t) : -1;
}

int AutomapCountCells(const AutomapCellNode* t, bool unsavedOnly)
{
    if (!t)
        return 0;
    return AutomapCountCells(t->left, unsavedOnly) + AutomapCountCells(t->right, unsavedOnly) +
           ((!unsavedOnly || !t->saved) ? 1 : 0);
}

AutomapLayer* AutomapFindLayer(std::uint32_t layer)
{
    for (AutomapLayer* l = sCells.layers; l; l = l->next)
        if (l->layer == layer)
            return l;
    return nullptr;
}

AutomapLayer* AutomapGetCurrentLayer() { return sCells.current; }

// Returns at once for the layer already selected, without saving or loading. A layer's record
// outlives the switch, with its artKind and logged flag; only its cells are dropped.
AutomapLayer* AutomapSelectLayer(std::uint32_t layer)
{
    if (sCells.current && sCells.current->layer == layer)
        return sCells.current;
    if (sCells.current)
    {
        // Saving has to come first, as the trees are gone after AutomapFreeCells.
        AutomapSaveLayer();
        AutomapFreeCells();
    }
    AutomapLayer* l = AutomapFindLayer(layer);
    if (!l)
    {
        l = static_cast<AutomapLayer*>(std::calloc(1, sizeof(AutomapLayer)));
        MX_CHECK(l);
        l->layer = layer;
        l->next = sCells.layers;
        sCells.layers = l;
    }
    sCells.current = l;
    ++sCells.revision;
    AutomapLoadLayer(l);
    return l;
}

void AutomapFreeLayers()
{
    AutomapSaveLayer();
    // Comes before the records are freed, because it still writes to the current layer's trees.
    AutomapFreeCells();
    for (AutomapLayer* l = sCells.layers; l;)
    {
        AutomapLayer* next = l->next;
        std::free(l);
        l = next;
    }
    sCells.layers = sCells.current = nullptr;
    ++sCells.revision;
}

std::uint32_t AutomapCellsRevision() { return sCells.revision; }

// A level id of 0 or below, or one without a record, gives 0, which cannot be told from a level
// whose layer is 0.
std::uint32_t AutomapLayerOfLevel(std::int32_t levelId)
{
    const LevelDefsRecord* def = levelId > 0 ? DataTblsGetLevelDefRecord(levelId) : nullptr;
    return def ? static_cast<std::uint32_t>(def->nLayer) : 0;
}

void AutomapSetRevealDelay() { sCells.revealDelay = 2; }

void AutomapResetReveal()
{
    sCells.revealDelay = 0;
    sCells.walkReveals = 0;
    sCells.lastX = sCells.lastY = 0;
}

int AutomapWalkRevealCount() { return sCells.walkReveals; }

void AutomapUpdate()
{
    if (sCells.revealDelay > 0)
    {
        --sCells.revealDelay;
        return;
    }
    // The frame runs before the player unit comes and after it goes.
    CUnit* player = GetPlayerUnit();
    if (!player)
        return;
    const std::int32_t x = sScreenX(player), y = sScreenY(player);
    const std::int32_t dx = std::abs(x - sCells.lastX), dy = std::abs(y - sCells.lastY);
    // Twice the longer side plus the shorter stands in for a real distance without a root: dx 30
    // and dy 10 give 70.
    const std::int32_t d = dx > dy ? 2 * dx + dy : 2 * dy + dx;
    if (d < AUTOMAP_REVEAL_DISTANCE)
        return;
    sCells.lastX = x, sCells.lastY = y;
    DungeonRoom* room = GetPlayerRoom();
    if (!room)
        return;
    const std::uint32_t layerNo = AutomapLayerOfLevel(DungeonGetLevelIdOfRoom(room));
    AutomapLayer* layer = AutomapSelectLayer(layerNo);
    ++sCells.walkReveals;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    // Rooms of another layer are passed over, because their cells would end up in the trees of the
    // layer selected above.
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i] && AutomapLayerOfLevel(DungeonGetLevelIdOfRoom(near[i])) == layerNo)
            AutomapRevealRoom(near[i], 0, layer);
}

// The layer is only tested for null; the cells go to the current one, so the caller must have
// selected it. With all set, tiles without flag 0x20000 are added too, but those with flag 0x8
// stay out.
void AutomapRevealRoom(DungeonRoom* room, int all, AutomapLayer* layer)
{
    if (!room || !layer)
        return;
    auto tiles = [&](TileEntry* list, std::uint32_t count, int tree)
    {
        for (std::uint32_t i = 0; list && i < count; ++i)
        {
            TileEntry* e = &list[i];
            if (e->flags & 0x8)
                continue;
            if ((e->flags & 0x20000) || all)
                AutomapAddTileCell(e, room, tree);
        }
    };
    std::uint32_t n = 0;
    TileEntry* list = DungeonGetRoomTileList2(room, &n);
    tiles(list, n, AUTOMAP_TREE_TILES_A);
    n = 0;
    list = DungeonGetRoomTileList1(room, &n);
    tiles(list, n, AUTOMAP_TREE_TILES_B);
    UnitWalk walk{room, DungeonGetLevelIdOfRoom(room)};
    for (std::uint32_t type : {CUNIT_MONSTER, CUNIT_OBJECT})
    {
        CUnitForEachMain(type, sRevealUnit, &walk);
        CUnitForEachLocal(type, sRevealUnit, &walk);
    }
}

// Returns 0 for a unit that is not drawn on the map, and sRevealUnit tests for just that. Three
// object classes have extra conditions on act, mode or level.
int AutomapUnitCel(const CUnit* u, std::int32_t levelId)
{
    if (u->type == CUNIT_MONSTER)
    {
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
        const MonStats2Record* ex = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
        return ex ? ex->dwAutomapCel : 0;
    }
    if (u->type != CUNIT_OBJECT)
        return 0;
    const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId));
    if (!o || !o->dwAutoMap)
        return 0;
    if (u->classId == 267)
    {
        const std::int32_t act = DrlgGetActFromLevelId(levelId);
        if (act != 2 && act != 3)
            return 0;
    }
    if (u->classId == 366 && u->objectMode != 2)
        return 0;
    if (u->classId == 402 && levelId != 74)
        return 0;
    return o->dwAutoMap;
}

void AutomapAddTileCell(TileEntry* e, DungeonRoom* room, int tree)
{
    AutomapLayer* layer = sCells.current;
    if (!e || !room || !layer || (e->flags & 0x40000))
        return;
    // Marked before the lookups, so a tile is handled once even when it has no cel. Here a
    // negative number means none, and cel 0 is a real one.
    e->flags |= 0x40000;
    const LevelDefsRecord* def = DataTblsGetLevelDefRecord(DungeonGetLevelIdOfRoom(room));
    if (!def || !e->tile)
        return;
    const std::int32_t cel =
        DataTblsGetAutomapCell(def->nLevelType, static_cast<std::int32_t>(e->tile->keyA),
                               static_cast<std::int32_t>(e->tile->keyB), static_cast<std::int32_t>(e->tile->keyC));
    if (cel < 0)
        return;
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    // Positions come from generated levels: wide sums are taken before the range check.
    const std::int64_t tx = std::int64_t(c.tileX) + e->tileX, ty = std::int64_t(c.tileY) + e->tileY;
    // A tile step is 8 across and 4 down: tile (100, 60) lands at (320, 640), or at (320, 664)
    // with an orientation of 16 or more.
    std::int64_t sx = (tx - ty) * 80 / 10, sy = (tx + ty) * 40 / 10;
    if (e->orientation >= 16)
        sy += 24;
    if (!sFits16(sx) || !sFits16(sy) || !sFits16(cel))
        return sLogRange(layer, "tile", sx, sy);
    AutomapAddCell(&layer->trees[tree], static_cast<std::int16_t>(cel), static_cast<std::int16_t>(sx),
                   static_cast<std::int16_t>(sy), 0);
}

void AutomapAddUnitCell(CUnit* unit, int cel, int tree)
{
    AutomapLayer* layer = sCells.current;
    if (!unit || !layer || tree < 0 || tree >= AUTOMAP_TREES)
        return;
    // Five unit steps make one tile step on this scale (16 against 80), so a unit at (500, 300)
    // lands at (321, 637), next to tile (100, 60).
    const std::int64_t x = (std::int64_t(unit->x) - unit->y) * 16 / 10 + 1;
    const std::int64_t y = (std::int64_t(unit->x) + unit->y) * 8 / 10 - 3;
    if (!sFits16(x) || !sFits16(y) || !sFits16(cel))
        return sLogRange(layer, "unit", x, y);
    AutomapAddCell(&layer->trees[tree], static_cast<std::int16_t>(cel), static_cast<std::int16_t>(x),
                   static_cast<std::int16_t>(y), 0);
}

// Reveals the whole room in the layer of its own level, which need not be the current one; the
// visit then selects the earlier layer again.
void AutomapOnRoomRevealed(DungeonRoom* room)
{
    if (!room)
        return;
    LayerVisit visit(AutomapLayerOfLevel(DungeonGetLevelIdOfRoom(room)));
    AutomapRevealRoom(room, 1, visit.layer());
}

namespace
{
// A grid of picture frames: the steps are the distances between frames, and the shifts move the
// grid away from being centred on the given tile.
struct TownGrid
{
    std::int32_t level;
    std::uint32_t kind;
    int columns, rows, columnStep, rowStep, xShift, yShift;
};
constexpr TownGrid kTowns[] = {
    {40, AUTOMAP_ART_ACT2_TOWN, 5, 4, 160, 100, 53, -81},
    {103, AUTOMAP_ART_ACT4_TOWN, 2, 2, 136, 90, -3, -50},
    {109, AUTOMAP_ART_ACT5_TOWN, 3, 2, 180, 170, -20, -155},
};
// Frame numbers from both sets of level 40, 0 to 19 and 20 to 39, that get no cell.
constexpr int kAct2LeftOut[] = {0, 10, 15, 16, 19, 20, 25, 30, 35, 36, 39};
} // namespace

void AutomapAddTownLayout(std::int32_t levelId, std::int32_t variant, std::int32_t tileX, std::int32_t tileY)
{
    const TownGrid* g = nullptr;
    for (const TownGrid& t : kTowns)
        if (t.level == levelId)
            g = &t;
    // The call comes from a data column: another level simply has no town picture.
    if (!g)
    {
        LogMessage("level %d has no town picture for the automap", levelId);
        return;
    }
    LayerVisit visit(AutomapLayerOfLevel(levelId));
    AutomapLayer* layer = visit.layer();
    layer->artKind = g->kind;
    const std::int64_t sx = (std::int64_t(tileX) - tileY) * 80 / 10, sy = (std::int64_t(tileX) + tileY) * 40 / 10;
    // The grid starts half its size before the tile. For level 109 that is 3 * 180 / 2 - 20 = 250
    // to the left and 2 * 170 / 2 - 155 = 15 up.
    std::int64_t y = sy - (g->rows * g->rowStep / 2 + g->yShift);
    // Level 40 has 5 * 4 = 20 frames per variant: variant 1 starts at frame 0, any other at 20.
    int frame = levelId == 40 && variant != 1 ? 20 : 0;
    for (int r = 0; r < g->rows; ++r, y += g->rowStep)
    {
        std::int64_t x = sx - (g->columns * g->columnStep / 2 + g->xShift);
        for (int c = 0; c < g->columns; ++c, x += g->columnStep, ++frame)
        {
            bool out = false;
            if (levelId == 40)
                for (int f : kAct2LeftOut)
                    out = out || f == frame;
            // Position and frame advance in the loop header, so a skipped frame still uses up its
            // place in the grid.
            if (out)
                continue;
            if (!sFits16(x) || !sFits16(y))
            {
                sLogRange(layer, "town", x, y);
                continue;
            }
            // The same call made twice adds nothing, since an equal frame on the same spot counts
            // as a duplicate.
            AutomapAddCell(&layer->trees[AUTOMAP_TREE_TOWN], static_cast<std::int16_t>(frame),
                           static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        }
    }
}
