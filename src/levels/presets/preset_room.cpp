/*
 * Turns the part of a preset map that one room covers into that room's cell grids, units, tile
 * entries and regions, reached through the function table at the end. PresetRoomPopulate loads the
 * map, PresetRoomInitGrids copies its layers and takes over units, and PresetRoomBuildTiles lays
 * tiles from the copies, so they have to run in that order. Rooms cut from one piece share its
 * PresetPlacement, and with it the map, the list of units not yet handed out and the pop timers.
 * PresetRoomUpdate works on walls already laid, fading those of the pop area that holds a given
 * point.
 */
#include "levels/presets/preset_room.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_anim.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_regions.h"
#include "levels/drlg/drlg_room.h"
#include "levels/presets/preset_area.h"
#include "levels/tiles/room_tiles.h"
#include "levels/tiles/tile_projects.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "tables/levels.h"

namespace
{
// The one level whose rooms get a marker list in PresetRoomBuildTiles.
constexpr std::int32_t kMarkerLevel = 17;
constexpr std::int32_t kObjectColumn = 65;
// Classes of the five objects that PresetAddRowObjects lays across one row, from left to right.
constexpr std::int32_t kRowObjects[5] = {40, 41, 41, 41, 42};

PresetRoomUnitHooks sHooks{};
// Counts units handed to a room while no unitHandedOver hook was set. Atomic, so rooms of games on
// different threads can add to it without a lock.
std::atomic<std::uint64_t> sUnhooked{0};

std::uint32_t sPool(const DrlgRoomRecord* room) { return room->level->act->pool; }

// Prepends to the placement's list, where PresetRoomInitGrids later finds the unit. The position
// is therefore in subtiles of the level, not of the room.
PresetUnit* sAddObject(PresetPlacement* p, std::uint32_t pool, std::int32_t cls, std::int32_t x, std::int32_t y)
{
    PresetUnit* unit = PresetUnitNew(nullptr, pool, 2, cls, 0, x, y);
    unit->flags |= PRESET_UNIT_GENERATED;
    unit->next = p->units;
    p->units = unit;
    return unit;
}

// A private copy of one layer over the room's rectangle (width + 1 by height + 1 cells).
void sCopyView(std::uint32_t pool, DrlgGrid* grid, const std::uint32_t* layer, const DrlgRect& view,
               std::int32_t stride, std::uint32_t orBits)
{
    // The view already includes the extra row and column. Nothing here checks it against the
    // layer, so the caller has to make sure it fits. The bits in orBits go into empty cells too.
    DrlgGridAlloc(pool, grid, view.width, view.height);
    for (std::int32_t y = 0; y < view.height; ++y)
        for (std::int32_t x = 0; x < view.width; ++x)
            *DrlgGridCellPtr(grid, x, y) = layer[std::size_t(view.y + y) * stride + view.x + x] | orBits;
}
// A wall cell of the map that the wall fade decides for: a wall piece of a plain wall kind
// (not a roof, a sunken wall, a special or a hidden cell), on any wall layer.
bool sFadingWallCell(const PresetMap* map, std::size_t at)
{
    for (std::int32_t i = 0; i < map->wallLayerCount; ++i)
    {
        // Bit 0 has to be set, and neither bit 31 nor bit 3 may be. The orientation comes from the
        // layer paired with this wall layer, so the two arrays are read at the same index.
        const std::uint32_t v = map->wallLayers[i][at], o = map->orientationLayers[i][at];
        if ((v & 0x1) && !(v & 0x80000008u) && o >= 1 && o <= 12)
            return true;
    }
    return false;
}
} // namespace

// Gives each laid wall the bounding rectangle of the connected fading cells it stands in. The fill
// runs over the whole map and not just the room, so walls of one area get the same rectangle in
// whichever room of the piece they lie. It needs the wall entries already laid, and allocates
// nothing that outlives the call.
void PresetLinkWallAreas(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    const PresetRoomData* data = PresetRoomGetData(room);
    const PresetPlacement* p = data ? data->placement : nullptr;
    RoomTiles* tiles = room->roomTiles;
    if (!p || !p->map || !tiles)
        return;
    const PresetMap* map = p->map;
    // The layers hold one more row and column than the map's size, and walls on that border count
    // as well.
    const std::int32_t w = map->width + 1, h = map->height + 1;
    // Each area is found once, from the first of the room's walls in it, by a fill over the map;
    // the cells it reached keep its index for the room's other walls.
    std::vector<std::uint32_t> label(std::size_t(w) * h, 0);
    // A label is the area's index here plus one, because 0 in label means a cell not reached yet.
    std::vector<TileFadeLink> areas;
    std::vector<std::int32_t> open;
    for (std::uint32_t i = 0; i < tiles->used[ROOM_TILES_WALLS]; ++i)
    {
        TileEntry& e = tiles->entries[ROOM_TILES_WALLS][i];
        e.fadeLink = {};
        // Entry positions are relative to the room, while the map's cells are relative to the
        // placement. A room at tile 108 in a placement at 100 has its entry 2 at map column 10.
        const std::int32_t x = room->tileRect.x + e.tileX - p->x, y = room->tileRect.y + e.tileY - p->y;
        if (x < 0 || y < 0 || x >= w || y >= h)
            continue;
        const std::size_t at = std::size_t(y) * w + x;
        if (!label[at])
        {
            // The entry keeps the empty link set above, which marks a wall outside any fading
            // area.
            if (!sFadingWallCell(map, at))
                continue;
            areas.push_back({x, y, x + 1, y + 1});
            const auto id = static_cast<std::uint32_t>(areas.size());
            // This reference is good only until the next push_back on areas, which may move the
            // elements. The fill below pushes to open alone.
            TileFadeLink& a = areas.back();
            label[at] = id;
            open.assign(1, static_cast<std::int32_t>(at));
            while (!open.empty())
            {
                const std::int32_t c = open.back();
                open.pop_back();
                const std::int32_t cx = c % w, cy = c / w;
                a.x = std::min(a.x, cx), a.y = std::min(a.y, cy);
                a.right = std::max(a.right, cx + 1), a.bottom = std::max(a.bottom, cy + 1);
                // Only the four side neighbours are followed, so areas that touch at a corner stay
                // separate.
                const std::int32_t next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& n : next)
                {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                        continue;
                    const std::size_t to = std::size_t(n[1]) * w + n[0];
                    if (label[to] || !sFadingWallCell(map, to))
                        continue;
                    // Labelled when pushed, not when popped, so a cell with several reached
                    // neighbours enters the stack once.
                    label[to] = id;
                    open.push_back(static_cast<std::int32_t>(to));
                }
            }
        }
        const TileFadeLink& a = areas[label[at] - 1];
        // Back to level tiles, with right and bottom exclusive. Cells 3 to 5 of a placement at x
        // 100 give x 103 and right 106.
        e.fadeLink = {a.x + p->x, a.y + p->y, a.right + p->x, a.bottom + p->y};
    }
}

// The hooks are copied, so the caller's struct need not outlive the call. Null clears them, and
// later hand-overs are counted in sUnhooked instead.
void PresetRoomSetUnitHooks(const PresetRoomUnitHooks* hooks) { sHooks = hooks ? *hooks : PresetRoomUnitHooks{}; }
std::uint64_t PresetRoomUnhookedUnits() { return sUnhooked.load(); }

// Null for a null room and for a room of another kind, whose kindData has a different type. The
// functions below rely on this test before they touch the data.
PresetRoomData* PresetRoomGetData(const DrlgRoomRecord* room)
{
    return room && room->kind == DRLG_ROOM_PRESET ? static_cast<PresetRoomData*>(room->kindData) : nullptr;
}

void PresetRoomAllocData(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    auto* data = DRLG_ALLOC(sPool(room), PresetRoomData);
    // Marks that no file is chosen yet, since 0 could be a real index.
    data->fileIndex = -1;
    room->kindData = data;
}

// Goes over the full fixed arrays and not the map's layer counts, so it works without a map and
// also passes grids that were never filled to DrlgGridFree.
void PresetRoomFreeGrids(std::uint32_t pool, DrlgRoomRecord* room)
{
    PresetRoomData* data = PresetRoomGetData(room);
    if (!data)
        return;
    for (DrlgGrid& g : data->walls)
        DrlgGridFree(pool, &g);
    for (DrlgGrid& g : data->orientations)
        DrlgGridFree(pool, &g);
    for (DrlgGrid& g : data->floors)
        DrlgGridFree(pool, &g);
    DrlgGridFree(pool, &data->shadow);
}

void PresetRoomReleaseGrids(DrlgRoomRecord* room) { PresetRoomFreeGrids(sPool(room), room); }

// Frees what the data owns before the data itself, then clears kindData so that a second call
// returns early. The placement is shared with other rooms and is left alone.
void PresetRoomFreeData(DrlgRoomRecord* room)
{
    PresetRoomData* data = PresetRoomGetData(room);
    if (!data)
        return;
    PresetRoomFreeGrids(sPool(room), room);
    if (data->markers)
        POOL_FREE(sPool(room), data->markers);
    POOL_FREE(sPool(room), data);
    room->kindData = nullptr;
}

void PresetAddColumnObjects(PresetPlacement* p, std::uint32_t pool, std::int32_t x, std::int32_t y)
{
    MX_CHECK(p && p->map);
    // One object every 40 subtiles down the map's full height, the end excluded: a height of 100
    // subtiles gives objects at 0, 40 and 80 from the top.
    for (std::int32_t sy = y * SUBTILES_PER_TILE; sy < (y + p->map->height) * SUBTILES_PER_TILE; sy += 40)
        sAddObject(p, pool, kObjectColumn, x * SUBTILES_PER_TILE, sy);
}

// Lays a run of five objects for each row of the placement, starting one tile left of the column.
// Rows after certain floor cells are skipped. A negative column reads its cells from column 0 but
// still places the objects further left.
void PresetAddRowObjects(PresetPlacement* p, std::uint32_t pool, std::int32_t column, const DrlgGrid* grid)
{
    MX_CHECK(p);
    for (std::int32_t r = 0; r < p->height; ++r)
    {
        const std::int32_t sx = SUBTILES_PER_TILE * (p->x + column) - SUBTILES_PER_TILE;
        const std::int32_t sy = SUBTILES_PER_TILE * (p->y + r);
        for (int k = 0; k < 5; ++k)
            sAddObject(p, pool, kRowObjects[k], sx + 5 * k, sy);
        const std::uint32_t cell = DrlgGridGetOrZero(grid, column < 0 ? 0 : column, r);
        const std::uint32_t m = PresetCellMain(cell);
        // The matching row has its objects already. With the loop's own step, the next row handled
        // is r + 4, so a match in row 2 goes on at row 6.
        if (PresetCellSub(cell) == 4 && (m == 0 || m == 4 || m == 8 || m == 16 || m == 29 || m == 39))
            r += 3;
    }
}

// Makes sure the placement has its map, then adds the generated units once per placement. False
// only when the map cannot be loaded. It has to come before PresetRoomInitGrids, which does
// nothing without a map and hands out the units queued here.
bool PresetRoomPopulate(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    PresetRoomData* data = PresetRoomGetData(room);
    PresetPlacement* p = data ? data->placement : nullptr;
    if (!p)
        return true; // a maze placeholder has nothing to load
    if (!p->map && !PresetPlacementLoadMap(room->level, p, &room->seed))
        return false;
    if (p->unitsPending == 1)
    {
        // Cleared by the first room to get here, so the other rooms of the placement do not add
        // the same units again.
        p->unitsPending = 0;
        const std::int32_t d = p->def;
        const std::uint32_t pool = sPool(room);
        if ((d == 1 || d == 3 || d == 26 || d == 27 || d == 28 || d == 300) && (room->flags & DRLG_ROOM_CLIENT) &&
            p->map->floorLayerCount > 0)
        {
            const DrlgRect all{0, 0, p->width, p->height};
            DrlgGrid grid{};
            // The stride is the layer's row length, width + 1. Using the plain width would shift
            // each row by one more cell.
            DrlgGridViewAlloc(pool, &grid, p->map->floorLayers[0], &all, p->map->width + 1);
            if (d == 27)
            {
                PresetAddColumnObjects(p, pool, p->x, p->y);
                PresetAddRowObjects(p, pool, -1, &grid);
            }
            else
                for (std::int32_t i = 0; i < p->width; ++i)
                    if ((DrlgGridGet(&grid, i, 0) & PRESET_CELL_KIND_MASK) == 0x201800)
                    {
                        PresetAddColumnObjects(p, pool, p->x + i + 1, p->y);
                        PresetAddRowObjects(p, pool, i, &grid);
                        // With the loop's step, the search resumes five columns further on.
                        i += 4;
                    }
            DrlgGridFree(pool, &grid);
        }
        else if (d >= 4 && d <= 7 && room->level->levelId == 2 && p->fileIndex == 3)
        {
            // Placed at the middle of the piece, rounded down: a width of 9 puts it at tile p->x +
            // 4. It is linked by hand because sAddObject fixes two of these arguments to other
            // values.
            PresetUnit* unit = PresetUnitNew(nullptr, pool, 1, 266, 1, (p->x + p->width / 2) * SUBTILES_PER_TILE,
                                             (p->y + p->height / 2) * SUBTILES_PER_TILE);
            unit->flags |= PRESET_UNIT_GENERATED;
            unit->next = p->units;
            p->units = unit;
        }
    }
    room->flags |= DRLG_ROOM_PRESET_LOADED;
    return true;
}

// Refills the room's grids from the shared map and moves the units inside the room from the
// placement to the room. Calling it again rebuilds the grids, while units already moved are no
// longer in the placement's list and are not handed over twice.
void PresetRoomInitGrids(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    PresetRoomData* data = PresetRoomGetData(room);
    PresetPlacement* p = data ? data->placement : nullptr;
    if (!p || !p->map)
        return;
    const PresetMap* map = p->map;
    const std::uint32_t pool = sPool(room);
    const DrlgRect& r = room->tileRect;
    // One cell more each way than the room, in map coordinates. In a map 24 wide, with stride 25,
    // a room 8 wide at offset 16 reads columns 16 to 24 and just fits.
    const DrlgRect view{r.x - p->x, r.y - p->y, r.width + 1, r.height + 1};
    const std::int32_t stride = map->width + 1;
    if (view.x < 0 || view.y < 0 || view.x + view.width > stride || view.y + view.height > map->height + 1)
        return; // a room outside its map (checked when the area was built) has no cells
    // Grids from an earlier call are released first, or the allocations below would lose them.
    PresetRoomFreeGrids(pool, room);
    for (std::int32_t i = 0; i < map->wallLayerCount; ++i)
    {
        // The layer's number goes into the cells as a multiple of PRESET_LAYER_BIT, so layer 0
        // adds nothing. The edge bits below are also written to these copies, never to the map
        // that other games read.
        sCopyView(pool, &data->walls[i], map->wallLayers[i], view, stride, PRESET_LAYER_BIT * std::uint32_t(i));
        sCopyView(pool, &data->orientations[i], map->orientationLayers[i], view, stride, 0);
    }
    // Only the first wall layer gets the edge bits, unlike the floors, which all get them.
    if (map->wallLayerCount > 0)
        DrlgGridApplyBorder(&data->walls[0], PRESET_EDGE_BITS, DRLG_OP_OR);
    for (std::int32_t j = 0; j < map->floorLayerCount; ++j)
    {
        sCopyView(pool, &data->floors[j], map->floorLayers[j], view, stride, PRESET_LAYER_BIT * std::uint32_t(j));
        DrlgGridApplyBorder(&data->floors[j], PRESET_EDGE_BITS, DRLG_OP_OR);
    }
    sCopyView(pool, &data->shadow, map->shadowLayer, view, stride, 0);
    DrlgGridApplyBorder(&data->shadow, PRESET_EDGE_BITS, DRLG_OP_OR);
    // Hand over the units that lie in the room, in room coordinates.
    const DrlgRect sub{r.x * SUBTILES_PER_TILE, r.y * SUBTILES_PER_TILE, r.width * SUBTILES_PER_TILE,
                       r.height * SUBTILES_PER_TILE};
    // Walks by the address of each link, so a unit is unlinked without tracking its predecessor.
    // After an unlink, at stays put, because *at already names the next unit. Units outside the
    // room stay for the other rooms of the placement.
    for (PresetUnit** at = &p->units; *at;)
    {
        PresetUnit* unit = *at;
        if (!DrlgRectContains(&sub, unit->x, unit->y))
        {
            at = &unit->next;
            continue;
        }
        *at = unit->next;
        unit->x -= sub.x, unit->y -= sub.y;
        // Path points are in the same level coordinates as the unit and have to move with it, or
        // the path would lead away from the room.
        if (unit->path)
            for (std::int32_t k = 0; k < unit->path->count; ++k)
                unit->path->points[k].x -= sub.x, unit->path->points[k].y -= sub.y;
        unit->next = room->presetUnits;
        room->presetUnits = unit;
        // Called last, so the hook sees the unit linked to the room and in room coordinates.
        if (sHooks.unitHandedOver)
            sHooks.unitHandedOver(room, unit);
        else
            sUnhooked.fetch_add(1, std::memory_order_relaxed);
    }
}

// Works in two passes: the first counts the tiles, the second lays them into arrays allocated in
// between. Both have to visit the same grids with the same fill and edge arguments, or the arrays
// would not match what is laid. False when the grids are missing or a step fails.
bool PresetRoomBuildTiles(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    PresetRoomData* data = PresetRoomGetData(room);
    PresetPlacement* p = data ? data->placement : nullptr;
    // PresetRoomInitGrids fills the shadow grid last and for each map, so a set shadow grid shows
    // that the others were filled.
    if (!p || !p->map || !DrlgGridIsSet(&data->shadow))
        return false;
    const PresetMap* map = p->map;
    const LvlPrestRecord* row = p->row;
    const int animate = row->nAnimate != 0, fill = row->nFillBlanks != 0;
    const DrlgRect& r = room->tileRect;
    // True only for rooms that end on the placement's own far edge. Inner rooms keep their last
    // row and column even when nKillEdge is set.
    const int bottom = row->nKillEdge && r.y + r.height == p->y + p->height;
    const int right = row->nKillEdge && r.x + r.width == p->x + p->width;
    const std::uint32_t pool = sPool(room);
    RoomTilesAlloc(room);
    DrlgGrid extra[2]{};
    const bool extraPair = data->def == 1 || data->def == 108;
    if (extraPair)
        for (DrlgGrid& g : extra)
            DrlgGridAlloc(pool, &g, r.width + 1, r.height + 1);
    for (std::int32_t j = 0; j < map->floorLayerCount; ++j)
    {
        // Blanks are filled on the lowest floor layer only, here and in the laying pass.
        RoomTilesCountCells(room, &data->floors[j], j == 0 && fill, right, bottom);
        if (animate)
            DrlgAnimCountFrames(room, &data->floors[j], nullptr, TILE_ORIENT_FLOOR, right, bottom);
    }
    for (std::int32_t i = 0; i < map->wallLayerCount; ++i)
    {
        RoomTilesCountExtras(room, &data->walls[i], &data->orientations[i], right, bottom);
        RoomTilesCountCells(room, &data->walls[i], 0, right, bottom);
        if (animate)
            DrlgAnimCountFrames(room, &data->walls[i], &data->orientations[i], 0, right, bottom);
    }
    RoomTilesCountCells(room, &data->shadow, 0, right, bottom);
    if (animate)
        DrlgAnimCountFrames(room, &data->shadow, nullptr, TILE_ORIENT_SHADOW, right, bottom);
    if (extraPair)
        RoomTilesCountCells(room, &extra[1], 0, right, bottom);
    // From here on the first failure clears ok and the remaining steps are skipped, but the extra
    // grids are still freed below.
    bool ok = RoomTilesAllocArrays(room);
    for (std::int32_t j = 0; ok && j < map->floorLayerCount; ++j)
        ok = RoomTilesLayCells(room, &data->floors[j], nullptr, j == 0 && fill, right, bottom);
    for (std::int32_t i = 0; ok && i < map->wallLayerCount; ++i)
        ok = RoomTilesLayCells(room, &data->walls[i], &data->orientations[i], 0, right, bottom);
    ok = ok && RoomTilesLayCells(room, &data->shadow, nullptr, 0, right, bottom);
    if (ok && extraPair)
        ok = RoomTilesLayCells(room, &extra[1], &extra[0], 0, right, bottom);
    if (ok && animate)
    {
        const DrlgGrid* walls[PRESET_MAX_WALL_LAYERS] = {};
        // As long as the wall array, although there are fewer floor layers, because DrlgAnimCreate
        // gets one length for all three lists. Unused places stay null.
        const DrlgGrid* floors[PRESET_MAX_WALL_LAYERS] = {};
        const DrlgGrid* shadows[PRESET_MAX_WALL_LAYERS] = {&data->shadow};
        for (std::int32_t i = 0; i < map->wallLayerCount; ++i)
            walls[i] = &data->walls[i];
        for (std::int32_t j = 0; j < map->floorLayerCount; ++j)
            floors[j] = &data->floors[j];
        ok = DrlgAnimCreate(room, 0, walls, floors, shadows, PRESET_MAX_WALL_LAYERS);
    }
    if (ok)
    {
        RoomTiles* t = room->roomTiles;
        // The counts now equal the entries really laid. The wall links after this read those
        // entries, so they cannot be made earlier.
        for (int list = 0; list < ROOM_TILE_LISTS; ++list)
            t->count[list] = t->used[list];
        PresetLinkWallAreas(room);
        // The region build reads the first wall and first floor layer, so a map lacking either
        // gets a single region.
        if (row->nLogicals && map->wallLayerCount > 0 && map->floorLayerCount > 0)
            DrlgRegionsBuild(room, &data->orientations[0], &data->floors[0], &data->walls[0]);
        else
            DrlgRegionsSingle(room);
    }
    for (DrlgGrid& g : extra)
        DrlgGridFree(pool, &g);
    // The list is made once and kept until PresetRoomFreeData, so building the tiles again does
    // not add the markers a second time.
    if (ok && room->level->levelId == kMarkerLevel && !data->markers && map->wallLayerCount > 0)
    {
        data->markers = static_cast<std::int32_t(*)[2]>(
            DrlgAllocZeroAt(pool, sizeof(std::int32_t[2]) * PRESET_ROOM_MARKERS, __FILE__, __LINE__));
        const DrlgGrid& wall = data->walls[0];
        for (std::int32_t y = 0; y < wall.height && data->markerCount < PRESET_ROOM_MARKERS; ++y)
            for (std::int32_t x = 0; x < wall.width && data->markerCount < PRESET_ROOM_MARKERS; ++x)
            {
                const std::uint32_t v = DrlgGridGet(&wall, x, y);
                if (PresetCellSub(v) == 10 && PresetCellMain(v) >= 23 && PresetCellMain(v) <= 27)
                {
                    // Stored in level subtiles, 2 in from the tile's corner, so they do not depend
                    // on the room's position.
                    data->markers[data->markerCount][0] = (r.x + x) * SUBTILES_PER_TILE + 2;
                    data->markers[data->markerCount][1] = (r.y + y) * SUBTILES_PER_TILE + 2;
                    ++data->markerCount;
                }
            }
    }
    return ok;
}

// Starts the fade of one pop area's walls in a room: out when restore is 0, back in otherwise.
// Edge entries are switched by flags instead of fading. PresetRoomUpdate passes a time one full
// fade length ahead of now, or an area's stored one.
void PresetRoomSetPopTiles(DrlgRoomRecord* room, std::uint32_t m, const std::int32_t rect[4], std::uint32_t time,
                           int restore)
{
    MX_CHECK(room && room->roomTiles && rect);
    // One tile wider on each side, to take in the walls around the area: {10, 20, 4, 4} becomes
    // {9, 19, 6, 6}.
    const DrlgRect grown{rect[0] - 1, rect[1] - 1, rect[2] + 2, rect[3] + 2};
    RoomTiles* t = room->roomTiles;
    for (std::uint32_t i = 0; i < t->used[ROOM_TILES_WALLS]; ++i)
    {
        TileEntry& e = t->entries[ROOM_TILES_WALLS][i];
        if (!DrlgRectContains(&grown, room->tileRect.x + e.tileX, room->tileRect.y + e.tileY))
            continue;
        if (e.flags & TILE_ENTRY_POP_EDGE)
        {
            if (restore)
                e.popFlags |= TILE_POP_EDGE_HIDDEN, e.fadeStart = time;
            else
                e.popFlags &= std::uint8_t(~TILE_POP_EDGE_HIDDEN), e.flags &= ~TILE_ENTRY_HIDDEN;
        }
        else if (!(e.flags & TILE_ENTRY_POP_SKIP) && e.tile && TileProjectsGetTileKeyB(e.tile) == m)
        {
            // A fade that turns part-way carries on from the alpha it has reached.
            e.popFlags |= TILE_POP_FADING;
            const std::uint32_t shown = restore ? e.alpha : 255u - e.alpha;
            e.fadeFrom = restore ? 0 : 255;
            e.fadeTo = restore ? 255 : 0;
            // Takes off the share of the fade already done. At alpha 51, fading in has 51 of 255
            // behind it and the value is a fifth of the fade length before time; fading out has
            // 204 behind it, so four fifths. Multiplying first keeps the division from rounding to
            // 0.
            e.fadeStart = time - shown * PRESET_POP_FADE_MS / 255;
        }
    }
}

// Finds the pop area that holds the point, given in level subtiles, then fades areas in the near
// rooms out or back in. A timer of 0 means the area is closed, and any other value is the deadline
// set when it was opened.
void PresetRoomUpdate(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, int force)
{
    MX_CHECK(room);
    const PresetRoomData* data = PresetRoomGetData(room);
    const PresetPlacement* active = data ? data->placement : nullptr;
    std::int32_t activePop = 0;
    if (active)
    {
        const std::int32_t pad = active->row ? active->row->nPopPad : 0;
        // The first area with a nonzero id that holds the point wins. The pad is added to the
        // width and height only, so it moves just the right and bottom sides.
        for (std::int32_t k = 0; k < active->popCount && !activePop; ++k)
        {
            const std::int32_t* r = active->popRects[k];
            const DrlgRect area{r[0] * SUBTILES_PER_TILE, r[1] * SUBTILES_PER_TILE, r[2] * SUBTILES_PER_TILE + pad,
                                r[3] * SUBTILES_PER_TILE + pad};
            if (DrlgRectContains(&area, x, y))
                activePop = active->popIds[k];
        }
    }
    const std::uint32_t deadline = GetTickCount() + PRESET_POP_FADE_MS;
    // Compares ids and not indexes, so areas of the same placement that share an id open and close
    // together.
    auto isActive = [&](const PresetPlacement* p, std::int32_t k)
    { return active && p == active && activePop != 0 && p->popIds[k] == activePop; };
    bool changed = false;
    for (std::uint32_t n = 0; n < room->nearCount; ++n)
    {
        DrlgRoomRecord* near = room->nearRooms[n];
        const PresetRoomData* nd = PresetRoomGetData(near);
        const PresetPlacement* p = nd ? nd->placement : nullptr;
        if (!p || !near->publicRoom || !near->roomTiles)
            continue;
        for (std::int32_t k = 0; k < p->popCount; ++k)
        {
            const std::uint32_t timer = p->popTimers[k];
            if (!isActive(p, k))
            {
                if (timer != 0)
                    PresetRoomSetPopTiles(near, p->popMains[k], p->popRects[k], deadline, 1), changed = true;
            }
            else if (timer == 0)
                PresetRoomSetPopTiles(near, p->popMains[k], p->popRects[k], deadline, 0), changed = true;
            else if (force)
                PresetRoomSetPopTiles(near, p->popMains[k], p->popRects[k], timer, 0), changed = true;
        }
    }
    if (!changed)
        return;
    // The timers are written only after all near rooms have been handled. Rooms often share a
    // placement, and writing a timer in the first loop would make the next room of that placement
    // take the change as already done.
    for (std::uint32_t n = 0; n < room->nearCount; ++n)
    {
        const PresetRoomData* nd = PresetRoomGetData(room->nearRooms[n]);
        if (PresetPlacement* p = nd ? nd->placement : nullptr)
            for (std::int32_t k = 0; k < p->popCount; ++k)
                p->popTimers[k] = isActive(p, k) ? deadline : 0;
    }
}

// Lists the grids in the order PresetRoomBuildTiles lays them: floors, walls with their
// orientations, then the shadow. Returns the number written, never more than max: with two floor
// layers and max 3, the list ends after the first wall layer. The entries point into the room's
// data and hold only until its grids are freed.
int PresetRoomLayPasses(DrlgRoomRecord* room, RoomTilesPass* out, int max)
{
    PresetRoomData* data = PresetRoomGetData(room);
    PresetPlacement* p = data ? data->placement : nullptr;
    if (!p || !p->map || !p->row || !DrlgGridIsSet(&data->shadow))
        return 0;
    const PresetMap* map = p->map;
    const DrlgRect& r = room->tileRect;
    const int bottom = p->row->nKillEdge && r.y + r.height == p->y + p->height;
    const int right = p->row->nKillEdge && r.x + r.width == p->x + p->width;
    const int fill = p->row->nFillBlanks != 0;
    int n = 0;
    for (std::int32_t j = 0; j < map->floorLayerCount && n < max; ++j)
        out[n++] = {&data->floors[j], nullptr, j == 0 && fill, right, bottom};
    for (std::int32_t i = 0; i < map->wallLayerCount && n < max; ++i)
        out[n++] = {&data->walls[i], &data->orientations[i], 0, right, bottom};
    if (n < max)
        out[n++] = {&data->shadow, nullptr, 0, right, bottom};
    return n;
}

// Filled by position, so the order has to follow the fields of DrlgRoomKind.
const DrlgRoomKind PRESET_ROOM_KIND{PresetRoomAllocData, PresetRoomFreeData,   PresetRoomPopulate,
                                    PresetRoomInitGrids, PresetRoomBuildTiles, PresetRoomReleaseGrids,
                                    PresetRoomLayPasses};
