/*
 * Builds outdoor rooms and turns them into tiles through the callbacks in OUTDOOR_ROOM_KIND.
 * Creation stores the room's flags and rolls its themes; preparing then fills the orientation,
 * wall and floor grids, and laying counts, allocates and places tiles from them. The grids can be
 * freed and prepared again while the room's data stays, because the rolled themes are kept there.
 * Grids and data come from the act's pool and must go back to it.
 */
#include "levels/outdoor/outdoor_room.h"

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_regions.h"
#include "levels/drlg/drlg_room.h"
#include "levels/outdoor/outdoor.h"
#include "levels/tiles/room_tiles.h"
#include "levels/tiles/tile_subst.h"
#include "platform/fatal.h"
#include "tables/data_tbls.h"

namespace
{
constexpr std::uint32_t kPlainFloor = 0x40002; // floor piece, layer 1, tile key 0/0
// A floor cell with any of these bits already has a floor of its own. kPlainFloor has none of
// them, while a road cell does through the 0x80 in its value.
constexpr std::uint32_t kFloorKindBits = 0x3F0FF80;

std::uint32_t sPool(const DrlgRoomRecord* room) { return room->level->act->pool; }

// Runs one substitution over the room's three grids, treating them as a single wall layer and a
// floor. Changes land in the grids themselves, so a later call sees the work of earlier ones.
void sSubstitute(DrlgRoomRecord* room, OutdoorRoomData* d, std::int32_t type, std::int32_t theme,
                 std::uint32_t rowMask)
{
    TileSubstRoomContext c{};
    c.room = room;
    c.orientations[0] = &d->orientGrid;
    c.walls[0] = &d->wallGrid;
    c.floor = &d->floorGrid;
    c.wallCount = 1;
    c.substType = type;
    c.theme = theme;
    c.rowMask = rowMask;
    TileSubstApplyRoom(&c);
}

// Frees the road grid and the outline along with the tile grids, but not the record that holds
// them.
void sFreeGrids(std::uint32_t pool, OutdoorRoomData* d)
{
    DrlgGridFree(pool, &d->orientGrid);
    DrlgGridFree(pool, &d->wallGrid);
    DrlgGridFree(pool, &d->floorGrid);
    DrlgGridFree(pool, &d->roadGrid);
    DrlgFreeVertexRing(pool, &d->outline);
}
} // namespace

// Bits to OR into floor cells that are still plain; 0 means the plain floor stays.
std::uint32_t OutdoorRoomFloorFill(std::int32_t levelType, std::int32_t levelId)
{
    switch (levelType)
    {
    case 16:
        return 0x100;
    case 21:
        return 0x120000;
    case 22:
        return 0x100000;
    case 27:
        return 0xA00000;
    case 28:
        return 0x1600000;
    case 31:
        return levelId == 117 ? 0x600000 : 0;
    default:
        return 0;
    }
}

OutdoorRoomData* OutdoorRoomGetData(const DrlgRoomRecord* room)
{
    MX_CHECK(room && room->kind == DRLG_ROOM_OUTDOOR && room->kindData);
    return static_cast<OutdoorRoomData*>(room->kindData);
}

DrlgRoomRecord* OutdoorRoomCreate(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, std::uint32_t roomFlags, std::uint32_t cellFlags,
                                  std::uint32_t tileFileMask)
{
    MX_CHECK(level);
    // The room's kindData must exist by the time this returns, as OutdoorRoomGetData below checks
    // for it.
    DrlgRoomRecord* room = DrlgAllocRoom(level, DRLG_ROOM_OUTDOOR);
    room->tileRect = DrlgRect{x, y, width, height};
    DrlgAddRoomToLevel(level, room);
    room->flags |= roomFlags | DRLG_ROOM_PRESET_OUTDOORS;
    room->tileFileMask = tileFileMask;
    OutdoorRoomData* d = OutdoorRoomGetData(room);
    d->cellFlags = cellFlags;
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(level->levelId);
    // Without a level record both become -1, and the roll below still runs with those values.
    d->subType = defs ? defs->nSubType : -1;
    d->subTheme = defs ? defs->nSubTheme : -1;
    // Rolled once and kept, so that preparing the tiles again applies the same themes.
    d->themeMask = TileSubstRollThemes(room, d->subType, d->subTheme);
    return room;
}

void OutdoorRoomAllocData(DrlgRoomRecord* room)
{
    // A second allocation would lose the first record and the grids it holds.
    MX_CHECK(room && !room->kindData);
    room->kindData = DRLG_ALLOC(sPool(room), OutdoorRoomData);
}

// Frees what an earlier run left and builds the grids in layers: plain floor, roads, waypoint,
// shrine, themes, fill and edge marks. Later layers work on what earlier ones wrote, so the order
// shapes the result.
void OutdoorRoomPrepareTiles(DrlgRoomRecord* room)
{
    OutdoorRoomData* d = OutdoorRoomGetData(room);
    const std::uint32_t pool = sPool(room);
    const std::int32_t w = room->tileRect.width, h = room->tileRect.height;
    sFreeGrids(pool, d);
    // The extra column and row hold the edge shared with the neighbouring rooms.
    DrlgGridAlloc(pool, &d->orientGrid, w + 1, h + 1);
    DrlgGridAlloc(pool, &d->wallGrid, w + 1, h + 1);
    DrlgGridAlloc(pool, &d->floorGrid, w + 1, h + 1);
    // Bits 16 and 17 hold the waypoint and bits 12 to 15 the shrine, so flags 0x23000 give 2 and
    // 3. Each value also serves as the row mask of its substitution.
    const std::uint32_t waypoint = (room->flags >> 16) & 3;
    const std::uint32_t shrine = (room->flags >> 12) & 15;
    for (std::int32_t ty = 0; ty < h; ++ty)
        for (std::int32_t tx = 0; tx < w; ++tx)
            DrlgGridApply(&d->floorGrid, tx, ty, kPlainFloor, DRLG_OP_SET);
    // Has to follow the plain fill, which would overwrite the road tiles.
    if (DrlgGetActFromLevelId(room->level->levelId) == 0 && OutdoorsFind(room->level))
        OutdoorsDrawRoomRoads(room->level, room);
    RoomTilesAlloc(room);
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(room->level->levelId);
    if (waypoint && defs)
        sSubstitute(room, d, defs->nSubWaypoint, 0, waypoint);
    if (shrine && defs)
        sSubstitute(room, d, defs->nSubShrine, 0, shrine);
    sSubstitute(room, d, d->subType, d->subTheme, d->themeMask);
    const std::uint32_t fill = OutdoorRoomFloorFill(room->level->levelType, room->level->levelId);
    // Runs one cell further than the plain fill on both axes, so the shared edge is covered too.
    if (fill)
        for (std::int32_t ty = 0; ty <= h; ++ty)
            for (std::int32_t tx = 0; tx <= w; ++tx)
                if (!(DrlgGridGet(&d->floorGrid, tx, ty) & kFloorKindBits))
                    DrlgGridApply(&d->floorGrid, tx, ty, fill, DRLG_OP_OR);
    DrlgGridApplyBorder(&d->wallGrid, CELL_SHARED_EDGE, DRLG_OP_OR);
    DrlgGridApplyBorder(&d->floorGrid, CELL_SHARED_EDGE, DRLG_OP_OR);
}

bool OutdoorRoomLayTiles(DrlgRoomRecord* room)
{
    OutdoorRoomData* d = OutdoorRoomGetData(room);
    // Lets tiles be laid again after OutdoorRoomFreeTileData has freed the grids.
    if (!DrlgGridIsSet(&d->floorGrid))
        OutdoorRoomPrepareTiles(room);
    RoomTilesAlloc(room);
    // The counts come before the arrays are allocated, and the arrays before any cell is laid; a
    // failure in either stops the rest.
    RoomTilesCountExtras(room, &d->wallGrid, &d->orientGrid, 0, 0);
    RoomTilesCountCells(room, &d->wallGrid, 0, 0, 0);
    RoomTilesCountCells(room, &d->floorGrid, 0, 0, 0);
    if (!RoomTilesAllocArrays(room) || !RoomTilesLayCells(room, &d->wallGrid, &d->orientGrid, 0, 0, 0) ||
        !RoomTilesLayCells(room, &d->floorGrid, nullptr, 0, 0, 0))
        return false;
    RoomTiles* t = room->roomTiles;
    // The counts so far were for allocation; from here they cover just the entries that were
    // filled.
    for (int list = 0; list < ROOM_TILE_LISTS; ++list)
        t->count[list] = t->used[list];
    DrlgRegionsSingle(room);
    return true;
}

void OutdoorRoomFreeTileData(DrlgRoomRecord* room) { sFreeGrids(sPool(room), OutdoorRoomGetData(room)); }

// Describes the two passes OutdoorRoomLayTiles makes, walls with orientations and then floor. The
// entries point into the room's data and hold only until its grids are freed. Returns 0 if the
// output has no space for both or the room is not prepared.
int OutdoorRoomLayPasses(DrlgRoomRecord* room, RoomTilesPass* out, int max)
{
    OutdoorRoomData* d = OutdoorRoomGetData(room);
    if (max < 2 || !DrlgGridIsSet(&d->floorGrid))
        return 0;
    out[0] = {&d->wallGrid, &d->orientGrid, 0, 0, 0};
    out[1] = {&d->floorGrid, nullptr, 0, 0, 0};
    return 2;
}

// Does nothing when there is no data. The grids go before the record that points to them, and
// clearing kindData makes a repeated call harmless.
void OutdoorRoomFreeData(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    if (!room->kindData)
        return;
    OutdoorRoomData* d = OutdoorRoomGetData(room);
    sFreeGrids(sPool(room), d);
    POOL_FREE(sPool(room), d);
    room->kindData = nullptr;
}

// Returns the bit itself, 0x80 or 0, and not 1.
std::uint32_t OutdoorRoomOnRoad(const DrlgRoomRecord* room) { return OutdoorRoomGetData(room)->cellFlags & 0x80; }

// The entries are matched by position, so they must follow the order of DrlgRoomKind's fields.
const DrlgRoomKind OUTDOOR_ROOM_KIND{OutdoorRoomAllocData,    OutdoorRoomFreeData, nullptr,
                                     OutdoorRoomPrepareTiles, OutdoorRoomLayTiles, OutdoorRoomFreeTileData,
                                     OutdoorRoomLayPasses};
