// Room tiles. Every choice draws from the room's seed, which is reset to the room's tile
// seed before laying, so a room laid again gets the same tiles. Entry arrays are sized by
// counting before laying; an entry beyond the count refuses the room instead of growing.
#include "levels/tiles/room_tiles.h"

#include <cstdio>
#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_regions.h"
#include "levels/drlg/drlg_room.h"
#include "levels/dungeon.h"
#include "platform/fatal.h"
#include "tables/monsters/monsters.h"

const char* const DRLG_ROOM_TILE_FILES[3] = {
    "DATA\\GLOBAL\\Tiles\\Act1\\Outdoors\\Blank.dt1",
    "DATA\\GLOBAL\\Tiles\\Act1\\Barracks\\InvisWal.dt1",
    "DATA\\GLOBAL\\Tiles\\Act1\\Barracks\\Warp.dt1",
};

const WallUnitRow WALL_UNIT_TABLE[WALL_UNIT_ROWS] = {
    {7, 0, 1, 14, 2, 5, 0},   // 0
    {7, 0, 0, 13, 2, 0, 5},   // 1
    {5, 0, 1, 16, 2, 0, 0},   // 2
    {5, 0, 0, 15, 2, 0, 0},   // 3
    {6, 0, 1, 27, 2, 5, -2},  // 4
    {4, 0, 1, 24, 2, 1, 2},   // 5
    {4, 0, 0, 23, 2, 0, 0},   // 6
    {4, 3, 1, 25, 2, 1, 0},   // 7
    {1, 2, 0, 62, 2, 0, 3},   // 8
    {1, 2, 1, 63, 2, 3, 0},   // 9
    {0, 0, 1, 16, 2, 0, 0},   // 10
    {0, 0, 0, 64, 2, 0, 0},   // 11
    {2, 0, 1, 47, 2, 5, 0},   // 12
    {0, 1, 1, 291, 2, 2, 0},  // 13
    {0, 1, 0, 290, 2, 0, 2},  // 14
    {5, 0, 1, 293, 2, 2, 0},  // 15
    {4, 0, 0, 292, 2, 0, 2},  // 16
    {0, 0, 1, 295, 2, 2, 0},  // 17
    {0, 0, 0, 294, 2, 0, 2},  // 18
    {2, 4, 1, 92, 2, 1, 0},   // 19
    {2, 1, 0, 91, 2, 0, 2},   // 20
    {0, 1, 1, 229, 2, 0, 0},  // 21
    {0, 1, 0, 230, 2, 0, 0},  // 22
    {3, 3, 0, 449, 2, -2, 4}, // 23
    {2, 1, 0, 435, 1, 1, 2},  // 24
    {2, 1, 1, 435, 1, 2, 1},  // 25
    {2, 6, 0, 435, 1, 1, 1},  // 26
    {2, 2, 0, 433, 1, 0, 1},  // 27
    {2, 3, 1, 432, 1, 1, 0},  // 28
    {26, 0, 0, 434, 1, 0, 1}, // 29
    {2, 4, 1, 524, 1, 0, 0},  // 30
    {2, 4, 0, 525, 1, 0, 0},  // 31
    {29, 0, 1, 60, 2, 2, 0},  // 32
    {29, 0, 0, 60, 2, 0, 2},  // 33
};

namespace
{
struct WallUnitRange
{
    std::int32_t firstLevel, lastLevel;
    std::uint32_t firstRow, lastRow;
};
constexpr WallUnitRange kWallUnitRanges[] = {
    {28, 31, 0, 3},     {26, 27, 4, 6},     {32, 33, 5, 9},     {34, 36, 10, 11}, {37, 37, 10, 12},
    {51, 51, 13, 14},   {52, 54, 15, 18},   {55, 61, 19, 20},   {66, 72, 19, 20}, {62, 64, 21, 22},
    {109, 109, 23, 24}, {111, 112, 24, 33}, {117, 117, 24, 33},
};

constexpr std::uint32_t kOrientationTable[25] = {0, 1, 2,  1,  2,  3,  3,  5,  5,  6,  6,  7, 7,
                                                 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20};

// Merge table rows for new orientations 1, 2, 3, 5, 6, 7; columns found orientations 1-7.
constexpr std::uint8_t kMergeTable[6][7] = {
    {1, 3, 3, 4, 1, 3, 1}, // 1
    {1, 2, 3, 4, 3, 2, 2}, // 2
    {3, 3, 3, 4, 3, 3, 3}, // 3
    {1, 3, 3, 4, 5, 6, 1}, // 5
    {3, 2, 3, 4, 3, 6, 2}, // 6
    {1, 2, 3, 4, 1, 2, 7}, // 7
};
constexpr int kMergeRow[8] = {-1, 0, 1, 2, -1, 3, 4, 5};

constexpr std::int32_t kLevelBlankSub1 = 74;
constexpr std::int32_t kLevelNoWarpJoin = 133;
constexpr std::uint32_t kLitFloorCount = 4;
constexpr std::uint32_t kWarpFloorsCounted = 6;
constexpr std::int32_t kRandomWallObject1 = 91, kRandomWallObject2 = 92;

// The tiles a key may draw and their summed weights, as a choice reads them.
struct TileChoices
{
    int n = 0;            // 0: the fallback tile in tiles[0], drawn without a step
    std::int64_t sum = 0; // of the weights
    const TileRecord* tiles[DRLG_TILE_SEARCH_MAX];
    std::uint32_t weights[DRLG_TILE_SEARCH_MAX];
};

// False when neither the key nor the fallback has a tile (the act has failed then).
bool sFindChoices(DrlgRoomRecord* room, std::uint32_t orientation, std::uint32_t v, TileChoices* c)
{
    c->n = TileProjectsFindTiles(room->tileProjects, orientation, CellMainIndex(v), CellSubIndex(v), c->tiles,
                                 DRLG_TILE_SEARCH_MAX);
    c->sum = 0;
    if (c->n == 0)
    {
        if (TileProjectsFindTiles(room->tileProjects, TILE_FALLBACK_ORIENTATION, 0, 0, c->tiles, 1) == 0)
        {
            DrlgActFail(DrlgGetRoomAct(room),
                        "level %d: no tile (%u, %u, %u) and no fallback tile (10, 0, 0) in the room's tile files",
                        DrlgRoomGetLevelId(room), orientation, CellMainIndex(v), CellSubIndex(v));
            return false;
        }
        return true;
    }
    for (int i = 0; i < c->n; ++i)
        c->sum += c->weights[i] = TileProjectsGetTileWord8(c->tiles[i]);
    return true;
}

const TileRecord* sPickChoice(DrlgRoomRecord* room, const TileChoices& c)
{
    if (c.n == 0 || c.sum <= 0)
        return c.tiles[0];
    const std::uint64_t r =
        std::uint32_t(SeedRandom(&room->seed, static_cast<std::int32_t>(c.sum > INT32_MAX ? INT32_MAX : c.sum)));
    if (c.n == 1)
        return c.tiles[0];
    std::int64_t rest = std::int64_t(r) + 1;
    const TileRecord* last = c.tiles[0];
    for (int i = 0; i < c.n && rest > 0; ++i)
    {
        rest -= c.weights[i];
        last = c.tiles[i];
    }
    return last;
}

// The shared cells of one room's plan and laying draw the same few keys again and again: their
// lookups are kept, by the room's tile list and the key, until a room's tile files change or a
// room is freed or planned anew. A direct-mapped cache, made on the threads that lay rooms.
struct ChoiceMemo
{
    struct Slot
    {
        std::uint32_t generation = 0;
        const void* list = nullptr;
        std::uint32_t orientation = 0, v = 0;
        TileChoices choices;
    };
    std::uint32_t generation = 1;
    Slot slots[64];
};
thread_local std::unique_ptr<ChoiceMemo> sChoiceMemo;

void sForgetChoices()
{
    if (sChoiceMemo && ++sChoiceMemo->generation == 0)
        sChoiceMemo.reset(); // wrapped: start clean
}

// RoomTilesChooseTile through the cache: the same tile and the same seed steps.
const TileRecord* sChooseKept(DrlgRoomRecord* room, std::uint32_t orientation, std::uint32_t v)
{
    if (!sChoiceMemo)
        sChoiceMemo = std::make_unique<ChoiceMemo>();
    const std::uint32_t key = CellMainIndex(v) << 16 | CellSubIndex(v);
    const std::uintptr_t h =
        (std::uintptr_t(room->tileProjects) >> 4) ^ (orientation * 0x9E3779B1u) ^ (key * 0x85EBCA6Bu);
    ChoiceMemo::Slot& slot = sChoiceMemo->slots[(h ^ (h >> 6) ^ (h >> 12)) & 63];
    if (slot.generation != sChoiceMemo->generation || slot.list != room->tileProjects ||
        slot.orientation != orientation || slot.v != key)
    {
        if (!sFindChoices(room, orientation, v, &slot.choices))
        {
            slot.generation = 0;
            return nullptr;
        }
        slot.generation = sChoiceMemo->generation;
        slot.list = room->tileProjects;
        slot.orientation = orientation;
        slot.v = key;
    }
    return sPickChoice(room, slot.choices);
}

std::uint32_t sPool(const DrlgRoomRecord* room) { return DrlgGetRoomAct(room)->pool; }

bool sIsWarpOrientation(std::uint32_t o) { return o == 10 || o == 11; }
bool sIsWallUnitOrientation(std::uint32_t o) { return o == 8 || o == 9; }
bool sLaysWallUnitsAsCells(std::int32_t levelId) { return levelId == 111 || levelId == 112 || levelId == 117; }

bool sIsBlankKey(std::uint32_t v) { return CellMainIndex(v) == TILE_BLANK_MAIN && CellSubIndex(v) <= 1; }

// The next unused entry of a list; null (the room refused) when counting reserved too few.
TileEntry* sTakeEntry(DrlgRoomRecord* room, int list, TileEntry** chain)
{
    RoomTiles* t = room->roomTiles;
    MX_CHECK(t);
    if (t->used[list] >= t->count[list])
    {
        DrlgActFail(DrlgGetRoomAct(room), "level %d: a room needs more tile entries than it counted",
                    DrlgRoomGetLevelId(room));
        return nullptr;
    }
    TileEntry* e = &t->entries[list][t->used[list]++];
    e->next = nullptr;
    if (chain)
    {
        e->next = *chain;
        *chain = e;
    }
    return e;
}

void sFill(DrlgRoomRecord* room, TileEntry* e, std::int32_t x, std::int32_t y, std::uint32_t v,
           const TileRecord* tile, std::uint32_t orientation)
{
    TileEntry* next = e->next;
    std::memset(e, 0, sizeof *e);
    e->next = next;
    e->screenX = (x - y - 1) * 80;
    e->screenY = (x + y + 1) * 40 + 40;
    if (room)
    {
        e->tileX = x - room->tileRect.x;
        e->tileY = y - room->tileRect.y;
    }
    e->tile = tile;
    e->orientation = orientation;
    e->drawValue16 = 0xFFFF;
    e->drawValue8 = 0xFF;
    e->alpha = 0xFF;
    RoomTilesSetFlags(room, e, v, orientation, x, y);
}

TileEntry* sAddPiece(DrlgRoomRecord* room, TileEntry** chain, std::int32_t x, std::int32_t y, std::uint32_t v,
                     std::uint32_t orientation)
{
    const TileRecord* tile = RoomTilesChooseTile(room, orientation, v);
    if (!tile)
        return nullptr;
    if (orientation == TILE_ORIENT_FLOOR)
        return RoomTilesAddFloor(room, chain, x, y, v, tile);
    if (orientation == TILE_ORIENT_SHADOW)
        return RoomTilesAddShadow(room, chain, x, y, v, tile);
    return RoomTilesAddWall(room, chain, x, y, v, tile, orientation);
}

WarpLink* sWarpLinkOf(DrlgRoomRecord* room, std::uint32_t slot)
{
    if (slot >= DRLG_LINK_DIRECTIONS)
        return nullptr;
    const std::int32_t warpId = DrlgGetLevelWarpId(room->level, static_cast<int>(slot));
    for (WarpLink* link = room->warpLinks; link; link = link->next)
        if (link->warp && link->warp->nId == warpId)
            return link;
    return nullptr;
}

void sTurnWarp(WarpLink* link, std::uint32_t orientation)
{
    const char want = orientation == 11 ? 'r' : 'l';
    const char have = link->warp->szDirection[0];
    if (have == 'b' || have == want)
        return;
    if (const LvlWarpRecord* turned = DataTblsGetLvlWarpRecord(link->warp->nId, want))
        link->warp = turned;
}

// The warp unit of a warp cell; false when none was made.
bool sMakeWarpUnit(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, std::uint32_t v,
                   std::uint32_t orientation)
{
    const std::uint32_t slot = CellMainIndex(v);
    if (slot >= DRLG_LINK_DIRECTIONS)
        return false;
    const LvlWarpRecord* warp =
        DrlgGetLevelWarpRecord(room->level, static_cast<int>(slot), orientation == 11 ? 'r' : 'l');
    const std::int32_t rx = x - room->tileRect.x, ry = y - room->tileRect.y;
    if (!warp || rx == room->tileRect.width || ry == room->tileRect.height)
        return false;
    PresetUnitNew(room, sPool(room), 5, warp->nId, 0, rx * SUBTILES_PER_TILE + warp->nOffsetX,
                  ry * SUBTILES_PER_TILE + warp->nOffsetY);
    return true;
}

bool sWarpCell(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, std::uint32_t v, std::uint32_t orientation)
{
    sMakeWarpUnit(room, x, y, v, orientation);
    room->flags |= DRLG_ROOM_NO_POPULATION;
    WarpLink* link = sWarpLinkOf(room, CellMainIndex(v));
    if (!link || !link->warp)
        return true;
    sTurnWarp(link, orientation);
    if (!link->warp->nLitVersion)
        return true;
    for (std::uint32_t i = 0; i < kLitFloorCount; ++i)
    {
        const std::uint32_t lit = ((v << 12) & 0x0FF00000) | (i << 8) | 0x400;
        TileEntry* e = sAddPiece(room, &link->lit, x - 1 + std::int32_t(i & 1), y - 1 + std::int32_t(i >> 1), lit,
                                 TILE_ORIENT_FLOOR);
        if (!e)
            return false;
        e->flags |= TILE_ENTRY_HIDDEN;
    }
    const RoomTiles* t = room->roomTiles;
    for (std::uint32_t i = 0; i < t->used[ROOM_TILES_FLOORS]; ++i)
    {
        TileEntry* e = &t->entries[ROOM_TILES_FLOORS][i];
        bool onLit = false;
        for (const TileEntry* l = link->lit; l && !onLit; l = l->next)
            onLit = l == e;
        if (!onLit && e->tile && e->tile->keyB == CellSubIndex(v) && e->tile->keyC < 4)
        {
            e->next = link->normal;
            link->normal = e;
        }
    }
    return true;
}

bool sJoinWarpWall(DrlgRoomRecord* room, TileEntry* entry, std::int32_t x, std::int32_t y, std::uint32_t v,
                   std::uint32_t orientation)
{
    WarpLink* link = sWarpLinkOf(room, CellMainIndex(v));
    if (!link || !link->warp)
    {
        DrlgActFail(DrlgGetRoomAct(room), "level %d: a warp wall of slot %u has no warp in its room",
                    DrlgRoomGetLevelId(room), CellMainIndex(v));
        return false;
    }
    const std::uint32_t sub = CellSubIndex(v);
    if ((sub == 0 || sub == 4) && !sMakeWarpUnit(room, x, y, v, orientation))
        return true;
    sTurnWarp(link, orientation);
    entry->next = link->normal;
    link->normal = entry;
    if (link->warp->nLitVersion)
    {
        const std::uint32_t lit = v | static_cast<std::uint32_t>(link->warp->nTiles) << 8;
        TileEntry* e = sAddPiece(room, &link->lit, x, y, lit, orientation);
        if (!e)
            return false;
        e->flags |= TILE_ENTRY_HIDDEN;
    }
    return true;
}

EdgeChain* sEdgeChain(DrlgRoomRecord* room, bool floor)
{
    RoomTiles* t = room->roomTiles;
    for (EdgeChain* c = t->edgeChains; c; c = c->next)
        if ((c->isFloor != 0) == floor)
            return c;
    EdgeChain* c = DRLG_ALLOC(sPool(room), EdgeChain);
    c->isFloor = floor;
    c->next = t->edgeChains;
    t->edgeChains = c;
    return c;
}

bool sInMergeKeepSet(std::uint32_t o)
{
    return o == 0 || o == 4 || o == 10 || o == 11 || o == 12 || (o >= 14 && o <= 19);
}

RoomTilesCollisionFn sCollisionHook = nullptr;

// The former merge, in which the first room built lays a shared cell and later ones merge
// into its entry: kept as the reference the generation benchmark measures against.
bool sMergeByBuildOrder = false;

bool sAddEdgePiece(DrlgRoomRecord* room, std::uint32_t orientation, std::uint32_t v, std::int32_t x,
                   std::int32_t y)
{
    if (sIsWarpOrientation(orientation) && !DrlgRectContains(&room->tileRect, x, y))
        return true;
    EdgeChain* chain = sEdgeChain(room, orientation == TILE_ORIENT_FLOOR);
    TileEntry* e = sAddPiece(room, &chain->head, x, y, v, orientation);
    if (!e)
        return false;
    if (sIsWarpOrientation(orientation) && DrlgRoomGetLevelId(room) != kLevelNoWarpJoin)
        return sJoinWarpWall(room, e, x, y, v, orientation);
    return true;
}

// A near room's collision map follows its changed entry; rooms not yet public have no map.
void sCollisionChanged(DrlgRoomRecord* owner, const TileEntry* entry, const TileRecord* oldTile,
                       const TileRecord* newTile)
{
    if (sCollisionHook && owner->publicRoom)
        sCollisionHook(owner->publicRoom, entry, oldTile, newTile);
}

bool sMergeEdge(DrlgRoomRecord* room, std::uint32_t orientation, std::uint32_t v, std::int32_t x, std::int32_t y)
{
    const std::uint32_t layerBits = (CellLayer(v) + 1) << TILE_ENTRY_LAYER_SHIFT;
    const bool floor = orientation == TILE_ORIENT_FLOOR;
    DrlgRoomRecord* owner = nullptr;
    TileEntry* found = nullptr;
    for (std::uint32_t i = 0; i < room->nearCount && !found; ++i)
    {
        DrlgRoomRecord* near = room->nearRooms[i];
        if (!near || near == room || !near->roomTiles || !DrlgRectContainsInclusive(&near->tileRect, x, y))
            continue;
        for (EdgeChain* c = near->roomTiles->edgeChains; c && !found; c = c->next)
        {
            if ((c->isFloor != 0) != floor)
                continue;
            for (TileEntry* e = c->head; e; e = e->next)
            {
                if (near->tileRect.x + e->tileX != x || near->tileRect.y + e->tileY != y)
                    continue;
                const bool kind =
                    e->orientation == TILE_ORIENT_SHADOW || (e->orientation != 4 && !(v & CELL_SHADOW));
                const std::uint32_t layer = e->flags & TILE_ENTRY_LAYER_MASK;
                if (kind && (layer == 0 || layer == layerBits))
                {
                    found = e;
                    owner = near;
                    break;
                }
            }
        }
    }
    if (!found)
        return sAddEdgePiece(room, orientation, v, x, y);
    std::uint32_t m = orientation;
    bool retired = false;
    if (!(found->flags & 0x1) || !sIsWallUnitOrientation(found->orientation))
    {
        if (found->flags & 0x1)
            return true;
        if (!(v & 0x80))
        {
            if (!sIsWallUnitOrientation(orientation) && sIsWallUnitOrientation(found->orientation) &&
                (x == owner->tileRect.x || y == owner->tileRect.y))
                return true;
            const bool keep =
                sIsWallUnitOrientation(orientation) && (x == room->tileRect.x || y == room->tileRect.y);
            if (!keep)
            {
                if (orientation < 8 && kMergeRow[orientation] >= 0 && found->orientation >= 1 &&
                    found->orientation <= 7)
                    m = kMergeTable[kMergeRow[orientation]][found->orientation - 1];
                else if (!sInMergeKeepSet(orientation))
                    return true;
            }
        }
        if (found->orientation == 3 && m != 3 && found->next)
        {
            found->next->flags |= TILE_ENTRY_HIDDEN;
            sCollisionChanged(owner, found->next, found->next->tile, nullptr);
        }
        else if (m == 3 && found->orientation != 3)
        {
            found->flags |= 0xC008;
            sCollisionChanged(owner, found, found->tile, nullptr);
            if (!sAddEdgePiece(room, 3, v, x, y))
                return false;
            retired = true;
        }
        const bool blankFloor = found->orientation == TILE_ORIENT_FLOOR && found->tile &&
                                found->tile->keyB == TILE_BLANK_MAIN && found->tile->keyC == 0;
        if (!(m == found->orientation && !blankFloor))
        {
            const TileRecord* tile = RoomTilesChooseTile(owner, m, v);
            if (!tile)
                return false;
            found->orientation = m;
            if (tile != found->tile)
            {
                const TileRecord* old = found->tile;
                found->tile = tile;
                // A replaced piece left the map above.
                if (!retired)
                    sCollisionChanged(owner, found, old, tile);
            }
        }
    }
    RoomTilesSetFlags(owner, found, v, found->orientation, x, y);
    // The piece the new corner replaced stays hidden: flags set again from the cell would
    // show it beside the corner.
    if (retired)
        found->flags |= TILE_ENTRY_HIDDEN;
    return true;
}


// Shared edges. A cell on the edge of two or more rooms is laid once, by the room it lies
// in (or, on the level's rim, by the first of them in list order). That room reads the
// pieces every room brings there from their cell grids, built or not, and merges them in
// list order; every tile a merge draws comes from a seed of the cell and the laying
// room, so the result is the same whichever rooms were built first. A room still makes
// the draws of its own running seed that it would make as the first to lay the cell, so
// the rest of its tiles keep their sequence.
constexpr int kMaxEdgeRooms = 8;
constexpr int kMaxEdgePieces = kMaxEdgeRooms * ROOM_TILES_MAX_PASSES;
constexpr int kMaxFoldEntries = 2 * kMaxEdgePieces;

struct EdgePiece
{
    DrlgRoomRecord* room;
    std::uint32_t orientation;
    std::uint32_t v;
};

// One entry of a merge as it goes: its holder is the room that laid it first.
struct FoldEntry
{
    DrlgRoomRecord* holder;
    bool floorChain;
    std::uint32_t orientation;
    std::uint32_t flags;
    std::uint32_t v;
    const TileRecord* tile;
    int second; // a corner's second piece, or -1
};

enum class EdgeStep
{
    None,      // the piece changed nothing or was ignored
    Added,     // no earlier piece: the room lays its own
    NewCorner, // merged into a corner, and the room adds one of its own
    Merged,
};

struct CellFold
{
    FoldEntry entries[kMaxFoldEntries];
    int count = 0;
    EdgeStep last = EdgeStep::None;
};

// The piece a cell sends to a shared edge, by the same rules laying uses; false for none.
// Inlined: every rim cell of every room asks it for each of its rooms' grids.
[[gnu::always_inline]] inline bool sEdgePieceOf(std::int32_t levelId, std::uint32_t v, std::uint32_t o,
                                                std::uint32_t* orientation, std::uint32_t* value)
{
    if (sIsWarpOrientation(o) && CellMainIndex(v) > 7)
        return false;
    if (o == 0 && sIsBlankKey(v))
        v |= CELL_SPECIAL;
    if ((v & CELL_SPECIAL) &&
        (sIsWarpOrientation(o) || (sIsWallUnitOrientation(o) && !sLaysWallUnitsAsCells(levelId))))
        return false;
    if (!(v & CELL_SHARED_EDGE))
        return false;
    if (v & CELL_FLOOR)
    {
        *orientation = TILE_ORIENT_FLOOR;
        *value = sIsBlankKey(v) ? v & ~0x80u : v;
        return true;
    }
    if (!(v & CELL_WALL) && (v & CELL_SHADOW) && !(v & CELL_SPECIAL))
    {
        *orientation = TILE_ORIENT_SHADOW;
        *value = v;
        return true;
    }
    if (v & (CELL_WALL | CELL_SHADOW))
    {
        *orientation = o;
        *value = v;
        return true;
    }
    return false;
}

// Whether room a comes before room b in list order (lower levels first).
bool sListsBefore(const DrlgRoomRecord* a, const DrlgRoomRecord* b)
{
    const std::int32_t la = DrlgRoomGetLevelId(a), lb = DrlgRoomGetLevelId(b);
    return la != lb ? la < lb : a->listRank > b->listRank;
}

int sPassesOf(DrlgRoomRecord* room, RoomTilesPass* passes)
{
    const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind);
    if (!ops || !ops->layPasses)
        return 0;
    if (!room->gridsPrepared)
    {
        // What the status rings would load first, then the room's grids as its own build
        // prepares them; the seed it is left with waits for that build.
        if (!(room->flags & DRLG_ROOM_FILES_LOADED) && !RoomTilesLoadFiles(room))
            return 0;
        if (room->kind == DRLG_ROOM_PRESET && !(room->flags & DRLG_ROOM_PRESET_LOADED) &&
            (!ops->loadData || ops->loadData(room)))
            room->flags |= DRLG_ROOM_PRESET_LOADED;
        const Seed running = room->seed;
        SeedInitLow(&room->seed, room->tileSeed);
        if (ops->prepareTiles)
            ops->prepareTiles(room);
        room->preparedSeed = room->seed;
        room->seed = running;
        room->gridsPrepared = 1;
    }
    return ops->layPasses(room, passes, ROOM_TILES_MAX_PASSES);
}

// The rooms that reach a room's rim, each with the grids it lays: gathered once a build.
struct RimRoom
{
    DrlgRoomRecord* room;
    std::int32_t levelId;
    int passCount;
    RoomTilesPass passes[ROOM_TILES_MAX_PASSES];
};
struct Rim
{
    std::vector<RimRoom> store; // the first count in use, kept between builds unzeroed
    std::size_t count = 0;
    std::vector<const RimRoom*> rooms; // in list order
    // The rooms that reach the rim's top row, bottom row, left and right columns, each in
    // list order: a cell looks only at its side's few rooms.
    std::vector<const RimRoom*> sides[4];
    bool has(const DrlgRoomRecord* r) const
    {
        for (std::size_t i = 0; i < count; ++i)
            if (store[i].room == r)
                return true;
        return false;
    }
    const std::vector<const RimRoom*>& side(const DrlgRect& r, std::int32_t rx, std::int32_t ry) const
    {
        return ry == 0 ? sides[0] : ry == r.height ? sides[1] : rx == 0 ? sides[2] : sides[3];
    }
};

bool sRectsMeet(const DrlgRect& a, const DrlgRect& b)
{
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

void sGatherRim(DrlgRoomRecord* room, Rim* rim)
{
    rim->count = 0;
    rim->rooms.clear();
    for (auto& s : rim->sides)
        s.clear();
    auto add = [&](DrlgRoomRecord* r)
    {
        if (rim->count == rim->store.size())
            rim->store.emplace_back();
        RimRoom& x = rim->store[rim->count++];
        x.room = r;
        x.levelId = DrlgRoomGetLevelId(r);
        x.passCount = sPassesOf(r, x.passes);
    };
    add(room);
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DrlgRoomRecord* near = room->nearRooms[i];
        if (!near || near == room || !sRectsMeet(near->tileRect, room->tileRect) || rim->has(near))
            continue;
        // Its pieces merge through its own near rooms, as its laying would.
        if (near->nearCount == 0)
            DrlgComputeNearRooms(sPool(near), near);
        add(near);
    }
    // In list order once, so that every cell's rooms come out in that order by filtering
    // (a stable insertion: the rim holds a few dozen rooms at most).
    for (std::size_t i = 0; i < rim->count; ++i)
    {
        const RimRoom& x = rim->store[i];
        auto at = rim->rooms.end();
        while (at != rim->rooms.begin() &&
               (x.levelId < (*(at - 1))->levelId ||
                (x.levelId == (*(at - 1))->levelId && x.room->listRank > (*(at - 1))->room->listRank)))
            --at;
        rim->rooms.insert(at, &x);
    }
    const DrlgRect& r = room->tileRect;
    for (const RimRoom* x : rim->rooms)
    {
        const DrlgRect& t = x->room->tileRect;
        const bool spanX = t.x <= r.x + r.width && r.x <= t.x + t.width;
        const bool spanY = t.y <= r.y + r.height && r.y <= t.y + t.height;
        auto onRow = [&](std::int32_t y) { return spanX && t.y <= y && y <= t.y + t.height; };
        auto onColumn = [&](std::int32_t cx) { return spanY && t.x <= cx && cx <= t.x + t.width; };
        if (x->room == room || onRow(r.y))
            rim->sides[0].push_back(x);
        if (x->room == room || onRow(r.y + r.height))
            rim->sides[1].push_back(x);
        if (x->room == room || onColumn(r.x))
            rim->sides[2].push_back(x);
        if (x->room == room || onColumn(r.x + r.width))
            rim->sides[3].push_back(x);
    }
}

// The rooms whose laying reaches (x, y), in list order (the rim is kept in it). The room
// itself always reaches its own rim.
int sEdgeRooms(const std::vector<const RimRoom*>& rim, const DrlgRoomRecord* self, std::int32_t x, std::int32_t y,
               const RimRoom** out)
{
    int n = 0;
    bool haveSelf = false;
    for (std::size_t i = 0; i < rim.size() && n < kMaxEdgeRooms - (haveSelf ? 0 : 1); ++i)
    {
        if (rim[i]->room == self)
        {
            out[n++] = rim[i];
            haveSelf = true;
            continue;
        }
        const DrlgRect& t = rim[i]->room->tileRect;
        if (x < t.x || y < t.y || x > t.x + t.width || y > t.y + t.height)
            continue;
        out[n++] = rim[i];
    }
    if (!haveSelf)
        for (const RimRoom* r : rim)
            if (r->room == self)
            {
                // Kept in list order when the cap cut the rooms after it.
                int k = n++;
                for (; k > 0 && sListsBefore(self, out[k - 1]->room); --k)
                    out[k] = out[k - 1];
                out[k] = r;
            }
    return n;
}

// The room that lays (x, y): the one it lies in, else the first in list order.
DrlgRoomRecord* sEdgeOwner(const RimRoom* const* rooms, int n, std::int32_t x, std::int32_t y)
{
    for (int i = 0; i < n; ++i)
    {
        const DrlgRect& t = rooms[i]->room->tileRect;
        if (x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height)
            return rooms[i]->room;
    }
    return rooms[0]->room;
}

inline std::uint32_t sCellOf(const DrlgGrid* g, std::int32_t x, std::int32_t y)
{
    return g && g->cells && x >= 0 && y >= 0 && x < g->width && y < g->height ? g->cells[g->rowOffsets[y] + x] : 0;
}

int sEdgePieces(const RimRoom* const* rooms, int n, std::int32_t x, std::int32_t y, EdgePiece* out)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        DrlgRoomRecord* r = rooms[i]->room;
        const int np = rooms[i]->passCount;
        const std::int32_t rx = x - r->tileRect.x, ry = y - r->tileRect.y;
        if (rx < 0 || ry < 0 || rx > r->tileRect.width || ry > r->tileRect.height)
            continue;
        const bool lastColumn = rx == r->tileRect.width, lastRow = ry == r->tileRect.height;
        for (int p = 0; p < np && count < kMaxEdgePieces; ++p)
        {
            const RoomTilesPass& pass = rooms[i]->passes[p];
            if ((lastColumn && pass.skipLastColumn) || (lastRow && pass.skipLastRow))
                continue;
            // A cell without a floor, wall or shadow sends no piece: its orientation is not read.
            const std::uint32_t cell = sCellOf(pass.walls, rx, ry);
            if (!(cell & CELL_SHARED_EDGE) || !(cell & (CELL_FLOOR | CELL_WALL | CELL_SHADOW)))
                continue;
            std::uint32_t o = 0, v = 0;
            if (sEdgePieceOf(rooms[i]->levelId, cell, sCellOf(pass.orientations, rx, ry), &o, &v))
                out[count++] = {r, o, v};
        }
    }
    return count;
}

Seed sCellSeed(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y, bool floor)
{
    std::uint32_t h = room->tileSeed ^ 0x9E3779B9u;
    for (std::uint32_t w : {std::uint32_t(x), std::uint32_t(y), std::uint32_t(floor)})
    {
        h ^= w + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h *= 0x85EBCA6Bu;
    }
    Seed seed;
    SeedInitLow(&seed, h ? h : 1);
    return seed;
}

// Null without a room: a merge that only decides which steps a room takes draws nothing.
const TileRecord* sChooseWith(DrlgRoomRecord* room, Seed* seed, std::uint32_t orientation, std::uint32_t v)
{
    if (!room)
        return nullptr;
    const Seed running = room->seed;
    room->seed = *seed;
    const TileRecord* tile = sChooseKept(room, orientation, v);
    *seed = room->seed;
    room->seed = running;
    return tile;
}

void sFoldFlags(FoldEntry* e, std::uint32_t v, std::int32_t x, std::int32_t y)
{
    TileEntry t{};
    t.flags = e->flags;
    t.tile = e->tile;
    RoomTilesSetFlags(nullptr, &t, v, e->orientation, x, y);
    e->flags = t.flags;
}

bool sFoldAdd(CellFold* f, DrlgRoomRecord* chooser, Seed* seed, DrlgRoomRecord* holder, std::uint32_t o,
              std::uint32_t v, std::int32_t x, std::int32_t y)
{
    if (f->count + 2 > kMaxFoldEntries)
        return false;
    const TileRecord* tile = sChooseWith(chooser, seed, o, v);
    int second = -1;
    if (o == 3)
    {
        second = f->count++;
        f->entries[second] = {holder, false, 4, 0, v, sChooseWith(chooser, seed, 4, v), -1};
        sFoldFlags(&f->entries[second], v, x, y);
    }
    FoldEntry& e = f->entries[f->count++];
    e = {holder, o == TILE_ORIENT_FLOOR, o, 0, v, tile, second};
    sFoldFlags(&e, v, x, y);
    return true;
}

// One room's piece joins the cell: a new entry, or a merge into the entry an earlier
// room laid, as the merge rules and table say.
void sFoldStep(CellFold* f, DrlgRoomRecord* chooser, Seed* seed, const EdgePiece& piece, std::int32_t x,
               std::int32_t y)
{
    DrlgRoomRecord* room = piece.room;
    const std::uint32_t o = piece.orientation, v = piece.v;
    const bool floor = o == TILE_ORIENT_FLOOR;
    const std::uint32_t layerBits = (CellLayer(v) + 1) << TILE_ENTRY_LAYER_SHIFT;
    // The near rooms are searched in their order, each one's entries newest first, as its
    // chain is: the match whose holder comes first among the near rooms.
    int found = -1;
    std::uint32_t foundRank = 0;
    for (int k = f->count - 1; k >= 0; --k)
    {
        const FoldEntry& e = f->entries[k];
        if (e.holder == room || e.floorChain != floor)
            continue;
        const bool kind = e.orientation == TILE_ORIENT_SHADOW || (e.orientation != 4 && !(v & CELL_SHADOW));
        const std::uint32_t layer = e.flags & TILE_ENTRY_LAYER_MASK;
        if (!kind || (layer != 0 && layer != layerBits))
            continue;
        std::uint32_t rank = 0;
        while (rank < room->nearCount && room->nearRooms[rank] != e.holder)
            ++rank;
        if (rank < room->nearCount && (found < 0 || rank < foundRank))
            found = k, foundRank = rank;
    }
    f->last = EdgeStep::None;
    if (found < 0)
    {
        if (sIsWarpOrientation(o) && !DrlgRectContains(&room->tileRect, x, y))
            return;
        if (sFoldAdd(f, chooser, seed, room, o, v, x, y))
            f->last = EdgeStep::Added;
        return;
    }
    FoldEntry* e = &f->entries[found];
    const DrlgRect& holderRect = e->holder->tileRect;
    std::uint32_t m = o;
    bool retired = false;
    f->last = EdgeStep::Merged;
    if (!(e->flags & 0x1) || !sIsWallUnitOrientation(e->orientation))
    {
        if (e->flags & 0x1)
            return void(f->last = EdgeStep::None);
        if (!(v & 0x80))
        {
            if (!sIsWallUnitOrientation(o) && sIsWallUnitOrientation(e->orientation) &&
                (x == holderRect.x || y == holderRect.y))
                return void(f->last = EdgeStep::None);
            const bool keep = sIsWallUnitOrientation(o) && (x == room->tileRect.x || y == room->tileRect.y);
            if (!keep)
            {
                if (o < 8 && kMergeRow[o] >= 0 && e->orientation >= 1 && e->orientation <= 7)
                    m = kMergeTable[kMergeRow[o]][e->orientation - 1];
                else if (!sInMergeKeepSet(o))
                    return void(f->last = EdgeStep::None);
            }
        }
        if (e->orientation == 3 && m != 3 && e->second >= 0)
            f->entries[e->second].flags |= TILE_ENTRY_HIDDEN;
        else if (m == 3 && e->orientation != 3)
        {
            e->flags |= 0xC008;
            if (!sFoldAdd(f, chooser, seed, room, 3, v, x, y))
                return;
            e = &f->entries[found];
            f->last = EdgeStep::NewCorner;
            retired = true;
        }
        // The blank floor by its key, so that the decision needs no tile.
        const bool blankFloor = e->orientation == TILE_ORIENT_FLOOR && CellMainIndex(e->v) == TILE_BLANK_MAIN &&
                                CellSubIndex(e->v) == 0;
        if (!(m == e->orientation && !blankFloor))
        {
            e->orientation = m;
            e->tile = sChooseWith(chooser, seed, m, v);
        }
    }
    e->v = v;
    sFoldFlags(e, v, x, y);
    // The piece the new corner replaced stays hidden: flags set again from the cell would
    // show it beside the corner.
    if (retired)
        e->flags |= TILE_ENTRY_HIDDEN;
}

// What a room's own piece did in the merge of its cell, so that laying the piece makes the
// draws it would make in list order.
struct EdgeNote
{
    std::int32_t x, y;
    std::uint32_t orientation, v;
    EdgeStep step;
    bool operator<(const EdgeNote& o) const
    {
        return std::tie(x, y, orientation, v) < std::tie(o.x, o.y, o.orientation, o.v);
    }
};

// The shared cells a room lays, each with its merged entries.
struct OwnedEdge
{
    std::int32_t x, y;
    bool floor;
    int first, count; // range in the plan's entries
};

// A wall a near room lays on this room's rim, as the regions read it.
struct ForeignWall
{
    std::int32_t x, y;
    std::uint32_t orientation, flags;
    const TileRecord* tile;
};

struct EdgePlan
{
    std::vector<OwnedEdge> cells;
    std::vector<FoldEntry> entries;
    std::vector<EdgeNote> notes; // sorted
    std::vector<ForeignWall> foreignWalls;
};

// The plan of the room being laid: planned when its arrays are allocated, read as its
// grids are laid. Rooms are laid one at a time on a thread.
thread_local EdgePlan sLaying;
thread_local const DrlgRoomRecord* sLayingRoom = nullptr;

// Merges the pieces of one kind at (x, y); with a chooser the entries get their tiles, drawn
// from the cell's seed of the room that lays it.
void sFoldCell(CellFold* f, DrlgRoomRecord* chooser, DrlgRoomRecord* layer, DrlgRoomRecord* noting,
               const EdgePiece* pieces, int n, std::int32_t x, std::int32_t y, bool floor,
               std::vector<EdgeNote>* notes)
{
    f->count = 0;
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = (pieces[i].orientation == TILE_ORIENT_FLOOR) == floor;
    if (!any)
        return;
    // Without tiles to draw, only the notes of the noting room's pieces are wanted, and the
    // pieces after its last one cannot change them.
    if (!chooser)
        while (n > 0 && pieces[n - 1].room != noting)
            --n;
    // Only a chooser draws from the cell's seed.
    Seed seed = chooser ? sCellSeed(layer, x, y, floor) : Seed{};
    for (int i = 0; i < n; ++i)
    {
        if ((pieces[i].orientation == TILE_ORIENT_FLOOR) != floor)
            continue;
        sFoldStep(f, chooser, &seed, pieces[i], x, y);
        if (pieces[i].room == noting)
            notes->push_back({x, y, pieces[i].orientation, pieces[i].v, f->last});
    }
}

// A piece of this room's own grids reached a shared edge: the room draws what it would
// draw laying the cell in list order, and lays nothing (the cell's owner lays the merge).
bool sEdgeBurn(DrlgRoomRecord* room, std::uint32_t orientation, std::uint32_t v, std::int32_t x, std::int32_t y)
{
    if (sLayingRoom != room)
        return true;
    const EdgeNote key{x, y, orientation, v, EdgeStep::None};
    const auto it = std::lower_bound(sLaying.notes.begin(), sLaying.notes.end(), key);
    if (it == sLaying.notes.end() || key < *it)
        return true;
    if (it->step == EdgeStep::Added)
    {
        if (!sChooseKept(room, orientation, v))
            return false;
        if (orientation == 3 && !sChooseKept(room, 4, v))
            return false;
    }
    else if (it->step == EdgeStep::NewCorner)
    {
        if (!sChooseKept(room, 3, v) || !sChooseKept(room, 4, v))
            return false;
    }
    return true;
}

void sPlanEdges(DrlgRoomRecord* room, EdgePlan* plan)
{
    const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind);
    if (!ops || !ops->layPasses)
        return;
    if (room->nearCount == 0)
        DrlgComputeNearRooms(sPool(room), room);
    const DrlgRect& r = room->tileRect;
    static thread_local CellFold fold;
    static thread_local Rim rim;
    sGatherRim(room, &rim);
    // Only a room's rim is shared: rooms do not overlap.
    for (std::int32_t ry = 0; ry <= r.height; ++ry)
        for (std::int32_t rx = 0; rx <= r.width;
             rx += (ry == 0 || ry == r.height || rx == r.width || r.width < 1) ? 1 : r.width)
        {
            const std::int32_t x = r.x + rx, y = r.y + ry;
            const RimRoom* rooms[kMaxEdgeRooms];
            const int nr = sEdgeRooms(rim.side(r, rx, ry), room, x, y, rooms);
            EdgePiece pieces[kMaxEdgePieces];
            const int np = sEdgePieces(rooms, nr, x, y, pieces);
            if (np == 0)
                continue;
            DrlgRoomRecord* layer = sEdgeOwner(rooms, nr, x, y);
            const bool owner = layer == room;
            // Which kinds the cell's pieces hold (bit 0 floors, bit 1 the rest), and the room's own.
            unsigned kinds = 0, own = 0;
            for (int i = 0; i < np; ++i)
            {
                const unsigned k = pieces[i].orientation == TILE_ORIENT_FLOOR ? 1u : 2u;
                kinds |= k;
                own |= pieces[i].room == room ? k : 0u;
            }
            for (bool floor : {true, false})
            {
                const unsigned kind = floor ? 1u : 2u;
                if (!(kinds & kind))
                    continue; // nothing of the kind to merge
                // A near room's walls here are what the regions read: their tiles are drawn
                // now, as the owner will draw them.
                const bool foreignWalls = !owner && !floor && (layer->flags & DRLG_ROOM_FILES_LOADED);
                // Elsewhere only the room's own pieces want the fold, for their notes.
                if (!owner && !foreignWalls && !(own & kind))
                    continue;
                sFoldCell(&fold, owner || foreignWalls ? layer : nullptr, layer, room, pieces, np, x, y, floor,
                          &plan->notes);
                if (foreignWalls)
                    for (int i = 0; i < fold.count; ++i)
                        plan->foreignWalls.push_back(
                            {x, y, fold.entries[i].orientation, fold.entries[i].flags, fold.entries[i].tile});
                if (!owner || fold.count == 0)
                    continue;
                plan->cells.push_back({x, y, floor, int(plan->entries.size()), fold.count});
                plan->entries.insert(plan->entries.end(), fold.entries, fold.entries + fold.count);
            }
        }
    std::sort(plan->notes.begin(), plan->notes.end());
}

void sForEachForeignRimWall(DrlgRoomRecord* room, void (*fn)(void*, const TileEntry*, std::int32_t, std::int32_t),
                            void* context)
{
    const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind);
    if (!ops || !ops->layPasses || sMergeByBuildOrder)
        return;
    if (sLayingRoom == room)
    {
        // Planned with the room's laying.
        for (const ForeignWall& w : sLaying.foreignWalls)
        {
            TileEntry e{};
            e.orientation = w.orientation;
            e.flags = w.flags;
            e.tile = w.tile;
            fn(context, &e, w.x, w.y);
        }
        return;
    }
    const DrlgRect& r = room->tileRect;
    static thread_local CellFold fold;
    static thread_local Rim rim;
    static thread_local std::vector<EdgeNote> notes;
    sGatherRim(room, &rim);
    for (std::int32_t ry = 0; ry <= r.height; ++ry)
        for (std::int32_t rx = 0; rx <= r.width;
             rx += (ry == 0 || ry == r.height || rx == r.width || r.width < 1) ? 1 : r.width)
        {
            const std::int32_t x = r.x + rx, y = r.y + ry;
            const RimRoom* rooms[kMaxEdgeRooms];
            const int nr = sEdgeRooms(rim.side(r, rx, ry), room, x, y, rooms);
            DrlgRoomRecord* owner = sEdgeOwner(rooms, nr, x, y);
            if (owner == room)
                continue;
            EdgePiece pieces[kMaxEdgePieces];
            const int np = sEdgePieces(rooms, nr, x, y, pieces);
            if (np == 0 || !(owner->flags & DRLG_ROOM_FILES_LOADED))
                continue;
            // What the owner lays there, built or not.
            notes.clear();
            sFoldCell(&fold, owner, owner, owner, pieces, np, x, y, false, &notes);
            for (int i = 0; i < fold.count; ++i)
            {
                TileEntry e{};
                e.orientation = fold.entries[i].orientation;
                e.flags = fold.entries[i].flags;
                e.tile = fold.entries[i].tile;
                fn(context, &e, x, y);
            }
        }
}

int sListOf(std::uint32_t orientation)
{
    return orientation == TILE_ORIENT_FLOOR    ? ROOM_TILES_FLOORS
           : orientation == TILE_ORIENT_SHADOW ? ROOM_TILES_SHADOWS
                                               : ROOM_TILES_WALLS;
}

bool sLayPlannedEdges(DrlgRoomRecord* room, const EdgePlan& plan)
{
    const std::int32_t levelId = DrlgRoomGetLevelId(room);
    for (const OwnedEdge& cell : plan.cells)
    {
        // Wall units and warp looks draw from the cell's seed too.
        Seed seed = sCellSeed(room, cell.x, cell.y, !cell.floor);
        const Seed running = room->seed;
        room->seed = seed;
        bool ok = true;
        for (int i = 0; i < cell.count && ok; ++i)
        {
            const FoldEntry& f = plan.entries[std::size_t(cell.first + i)];
            const bool warp = sIsWarpOrientation(f.orientation);
            EdgeChain* chain = warp ? nullptr : sEdgeChain(room, f.floorChain);
            TileEntry* e = sTakeEntry(room, sListOf(f.orientation), chain ? &chain->head : nullptr);
            if (!(ok = e != nullptr))
                break;
            sFill(room, e, cell.x, cell.y, f.v, f.tile, f.orientation);
            e->flags = f.flags | (e->flags & TILE_ENTRY_UNITS_MADE);
            if (warp && levelId != kLevelNoWarpJoin)
                ok = sJoinWarpWall(room, e, cell.x, cell.y, f.v, f.orientation);
        }
        room->seed = running;
        if (!ok)
            return false;
    }
    return true;
}

bool sLayCell(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, std::uint32_t v, std::uint32_t o,
              int fillBlank)
{
    if (sIsWarpOrientation(o) && CellMainIndex(v) > 7)
        return true;
    if (o == 0 && sIsBlankKey(v))
        v |= CELL_SPECIAL;
    const std::int32_t levelId = DrlgRoomGetLevelId(room);
    if (v & CELL_SPECIAL)
    {
        if (sIsWarpOrientation(o))
            return sWarpCell(room, x, y, v, o);
        if (sIsWallUnitOrientation(o) && !sLaysWallUnitsAsCells(levelId))
        {
            RoomTilesAddWallUnits(room, nullptr, v, x, y, o);
            return true;
        }
    }
    std::uint32_t edgeOrientation = 0, edgeValue = 0;
    if (sEdgePieceOf(levelId, v, o, &edgeOrientation, &edgeValue))
    {
        const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind);
        if (sMergeByBuildOrder)
            return sMergeEdge(room, edgeOrientation, edgeValue, x, y);
        if (ops && ops->layPasses)
            return sEdgeBurn(room, edgeOrientation, edgeValue, x, y);
    }
    if (v & CELL_FLOOR)
    {
        if (!sAddPiece(room, nullptr, x, y, v, TILE_ORIENT_FLOOR))
            return false;
    }
    else if (fillBlank && DrlgRectContains(&room->tileRect, x, y))
    {
        const std::uint32_t blank = ((v & ~(0x80u | CELL_SPECIAL)) & ~0x03F0FF00u) |
                                    CellValue(TILE_BLANK_MAIN, levelId == kLevelBlankSub1 ? 1 : 0) | CELL_SPECIAL;
        if (!sAddPiece(room, nullptr, x, y, blank, TILE_ORIENT_FLOOR))
            return false;
    }
    if (v & CELL_WALL)
    {
        TileEntry* e = sAddPiece(room, nullptr, x, y, v, o);
        if (!e)
            return false;
        if (sIsWarpOrientation(o) && levelId != kLevelNoWarpJoin && !sJoinWarpWall(room, e, x, y, v, o))
            return false;
    }
    if ((v & CELL_SHADOW) && !sAddPiece(room, nullptr, x, y, v, TILE_ORIENT_SHADOW))
        return false;
    return true;
}

template <typename Fn>
void sForCells(const DrlgRoomRecord* room, int skipLastColumn, int skipLastRow, Fn fn)
{
    const DrlgRect& r = room->tileRect;
    const std::int32_t w = r.width + (skipLastColumn ? 0 : 1), h = r.height + (skipLastRow ? 0 : 1);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (!fn(r.x + x, r.y + y, x, y))
                return;
}
} // namespace

void RoomTilesSetCollisionHook(RoomTilesCollisionFn fn) { sCollisionHook = fn; }

void RoomTilesSetMergeByBuildOrder(bool on) { sMergeByBuildOrder = on; }

void RoomTilesForEachSharedWall(DrlgRoomRecord* room,
                                void (*fn)(void*, const TileEntry*, std::int32_t, std::int32_t), void* context)
{
    MX_CHECK(room && fn);
    sForEachForeignRimWall(room, fn, context);
}

void RoomTilesAlloc(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    if (!room->roomTiles)
        room->roomTiles = DRLG_ALLOC(sPool(room), RoomTiles);
}

void RoomTilesCountCells(DrlgRoomRecord* room, const DrlgGrid* grid, int fillBlank, int skipLastColumn,
                         int skipLastRow)
{
    RoomTilesAlloc(room);
    RoomTiles* t = room->roomTiles;
    sForCells(room, skipLastColumn, skipLastRow,
              [&](std::int32_t ax, std::int32_t ay, std::int32_t x, std::int32_t y)
              {
        const std::uint32_t v = DrlgGridGetOrZero(grid, x, y);
        t->count[ROOM_TILES_WALLS] += (v & CELL_WALL) != 0;
        t->count[ROOM_TILES_FLOORS] +=
            (v & CELL_FLOOR) || (fillBlank && DrlgRectContains(&room->tileRect, ax, ay));
        t->count[ROOM_TILES_SHADOWS] += (v & CELL_SHADOW) != 0;
        return true;
    });
}

void RoomTilesCountExtras(DrlgRoomRecord* room, const DrlgGrid* wallGrid, const DrlgGrid* orientGrid,
                          int skipLastColumn, int skipLastRow)
{
    RoomTilesAlloc(room);
    RoomTiles* t = room->roomTiles;
    sForCells(room, skipLastColumn, skipLastRow,
              [&](std::int32_t, std::int32_t, std::int32_t x, std::int32_t y)
              {
        const std::uint32_t v = DrlgGridGetOrZero(wallGrid, x, y);
        const std::uint32_t o = DrlgGridGetOrZero(orientGrid, x, y);
        if (o == 3)
            ++t->count[ROOM_TILES_WALLS];
        // Merged the former way, a straight wall on a shared edge may turn into a corner of
        // two pieces that this room adds.
        else if (sMergeByBuildOrder && (v & CELL_SHARED_EDGE) && (v & CELL_WALL) && o < 8 && kMergeRow[o] >= 0)
            ++t->count[ROOM_TILES_WALLS];
        if (sIsWarpOrientation(o))
            t->count[v & CELL_SPECIAL ? ROOM_TILES_FLOORS : ROOM_TILES_WALLS] +=
                v & CELL_SPECIAL ? kWarpFloorsCounted : 1;
        return true;
    });
}

bool RoomTilesAllocArrays(DrlgRoomRecord* room)
{
    RoomTilesAlloc(room);
    sForgetChoices();
    EdgePlan& plan = sLaying;
    plan.cells.clear(), plan.entries.clear(), plan.notes.clear(), plan.foreignWalls.clear();
    sLayingRoom = room;
    if (!sMergeByBuildOrder)
        sPlanEdges(room, &plan);
    RoomTiles* t = room->roomTiles;
    // A shared cell may hold more pieces than the room's own grids have there, and its
    // warp walls a lit piece each.
    std::uint32_t planned[ROOM_TILE_LISTS] = {};
    for (const FoldEntry& f : plan.entries)
        planned[sListOf(f.orientation)] += sIsWarpOrientation(f.orientation) ? 2 : 1;
    const std::uint32_t pool = sPool(room);
    for (int list = 0; list < ROOM_TILE_LISTS; ++list)
        if (!t->entries[list])
        {
            t->count[list] += planned[list];
            t->entries[list] = DRLG_ALLOC_ARRAY(pool, TileEntry, t->count[list] ? t->count[list] : 1);
        }
        else if (list == ROOM_TILES_SHADOWS)
            RoomTilesGrowShadows(pool, t, planned[list]); // tile substitution made them already
    return sLayPlannedEdges(room, plan) && !DrlgActFailed(DrlgGetRoomAct(room));
}

void RoomTilesGrowShadows(std::uint32_t pool, RoomTiles* t, std::uint32_t extra)
{
    MX_CHECK(t);
    if (extra == 0)
        return;
    TileEntry* grown = DRLG_ALLOC_ARRAY(pool, TileEntry, t->count[ROOM_TILES_SHADOWS] + extra);
    if (t->entries[ROOM_TILES_SHADOWS])
    {
        std::memcpy(grown, t->entries[ROOM_TILES_SHADOWS], sizeof(TileEntry) * t->used[ROOM_TILES_SHADOWS]);
        POOL_FREE(pool, t->entries[ROOM_TILES_SHADOWS]);
    }
    t->entries[ROOM_TILES_SHADOWS] = grown;
    for (std::uint32_t i = 0; i < t->used[ROOM_TILES_SHADOWS]; ++i)
        grown[i].next = i + 1 < t->used[ROOM_TILES_SHADOWS] ? &grown[i + 1] : nullptr;
    t->count[ROOM_TILES_SHADOWS] += extra;
}

bool RoomTilesLayCells(DrlgRoomRecord* room, const DrlgGrid* wallGrid, const DrlgGrid* orientGrid, int fillBlank,
                       int skipLastColumn, int skipLastRow)
{
    MX_CHECK(room && room->roomTiles);
    bool ok = true;
    sForCells(room, skipLastColumn, skipLastRow,
              [&](std::int32_t ax, std::int32_t ay, std::int32_t x, std::int32_t y)
              {
        ok = sLayCell(room, ax, ay, DrlgGridGetOrZero(wallGrid, x, y), DrlgGridGetOrZero(orientGrid, x, y),
                      fillBlank);
        return ok;
    });
    return ok && !DrlgActFailed(DrlgGetRoomAct(room));
}

const TileRecord* RoomTilesChooseTile(DrlgRoomRecord* room, std::uint32_t orientation, std::uint32_t v)
{
    MX_CHECK(room);
    TileChoices c;
    return sFindChoices(room, orientation, v, &c) ? sPickChoice(room, c) : nullptr;
}

TileEntry* RoomTilesAddWall(DrlgRoomRecord* room, TileEntry** chain, std::int32_t x, std::int32_t y,
                            std::uint32_t v, const TileRecord* tile, std::uint32_t orientation)
{
    TileEntry* second = nullptr;
    if (orientation == 3)
    {
        // The corner's second piece is taken first so that it follows the first on a chain.
        const TileRecord* tile4 = RoomTilesChooseTile(room, 4, v);
        if (!tile4 || !(second = sTakeEntry(room, ROOM_TILES_WALLS, chain)))
            return nullptr;
        sFill(room, second, x, y, v, tile4, 4);
    }
    TileEntry* e = sTakeEntry(room, ROOM_TILES_WALLS, chain);
    if (!e)
        return nullptr;
    if (second && !chain)
        e->next = second;
    sFill(room, e, x, y, v, tile, orientation);
    return e;
}

TileEntry* RoomTilesAddFloor(DrlgRoomRecord* room, TileEntry** chain, std::int32_t x, std::int32_t y,
                             std::uint32_t v, const TileRecord* tile)
{
    TileEntry* e = sTakeEntry(room, ROOM_TILES_FLOORS, chain);
    if (e)
        sFill(room, e, x, y, v, tile, TILE_ORIENT_FLOOR);
    return e;
}

TileEntry* RoomTilesAddShadow(DrlgRoomRecord* room, TileEntry** chain, std::int32_t x, std::int32_t y,
                              std::uint32_t v, const TileRecord* tile)
{
    TileEntry* e = sTakeEntry(room, ROOM_TILES_SHADOWS, chain);
    if (e)
        sFill(room, e, x, y, v, tile, TILE_ORIENT_SHADOW);
    return e;
}

TileEntry* RoomTilesAddShadowAt(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, std::uint32_t v)
{
    return sAddPiece(room, nullptr, x, y, v, TILE_ORIENT_SHADOW);
}

void RoomTilesFillEntry(DrlgRoomRecord* room, TileEntry* entry, std::int32_t x, std::int32_t y, std::uint32_t v,
                        const TileRecord* tile)
{
    MX_CHECK(entry);
    if (room)
        return sFill(room, entry, x, y, v, tile, TILE_ORIENT_FLOOR);
    std::memset(entry, 0, sizeof *entry);
    entry->tile = tile;
    RoomTilesSetFlags(nullptr, entry, v, TILE_ORIENT_FLOOR, x, y);
}

void RoomTilesSetFlags(DrlgRoomRecord* room, TileEntry* e, std::uint32_t v, std::uint32_t orientation,
                       std::int32_t x, std::int32_t y)
{
    MX_CHECK(e);
    if (room && sIsWallUnitOrientation(orientation))
        RoomTilesAddWallUnits(room, e, v, x, y, orientation);
    if (orientation != TILE_ORIENT_SHADOW)
    {
        e->flags |= 0x4000 + ((v >> 4) & 0xC000);
        if (orientation == 14)
            e->flags |= 0x4;
    }
    if (sIsWallUnitOrientation(orientation) || sIsWarpOrientation(orientation))
        e->flags |= TILE_ENTRY_WALL_LIKE;
    if (v & 0x80)
        e->flags |= 0x1;
    if (v & 0x10000000)
        e->flags |= 0x102;
    if (v & 0x20000)
        e->flags |= 0x40;
    if (v & 0x10000)
        e->flags |= 0x80;
    if (v & 0x8)
        e->flags |= 0x4;
    if (v & CELL_SPECIAL)
        e->flags |= TILE_ENTRY_HIDDEN;
    else
        e->flags &= ~TILE_ENTRY_HIDDEN;
    if (v & 0x4000000)
        e->flags |= 0x20C;
    if (v & 0x20000000)
        e->flags |= 0x800;
    if (v & CELL_SHARED_EDGE)
        e->flags |= 0x2000;
    if (e->tile)
    {
        const std::uint16_t tileFlags = TileProjectsGetTileFlags(e->tile);
        if (tileFlags & TILE_FLAG_BLOCKS_WALK)
            e->flags |= 0x4;
        if (tileFlags & TILE_FLAG_HIDES)
            e->flags |= 0x800;
    }
}

void RoomTilesInitGeneration(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind);
    if (room->gridsPrepared)
    {
        room->seed = room->preparedSeed;
        return;
    }
    SeedInitLow(&room->seed, room->tileSeed);
    if (ops && ops->prepareTiles)
        ops->prepareTiles(room);
    if (ops && ops->layPasses)
    {
        room->preparedSeed = room->seed;
        room->gridsPrepared = 1;
    }
}

bool RoomTilesLay(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind);
    if (ops && ops->layTiles && !ops->layTiles(room))
    {
        DrlgActFail(DrlgGetRoomAct(room), "level %d: a room's tiles could not be laid", DrlgRoomGetLevelId(room));
        RoomTilesFree(room);
        return false;
    }
    room->flags |= DRLG_ROOM_TILES_BUILT;
    return true;
}

bool RoomTilesLoadFiles(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    DrlgAct* act = DrlgGetRoomAct(room);
    sForgetChoices();
    room->flags |= DRLG_ROOM_FILES_LOADED;
    if (!room->tileProjects[0])
        std::memcpy(room->tileProjects, act->tileProjects, sizeof room->tileProjects);
    auto add = [&](const char* name)
    {
        if (TileProjectsAddTileFile(room->tileProjects, name))
            return true;
        DrlgActFail(act, "level %d: %s", DrlgRoomGetLevelId(room), TileProjectsGetLastError());
        return false;
    };
    const std::int32_t levelType = room->level->levelType;
    for (int i = 0; i < LVL_TYPES_FILES; ++i)
    {
        if (!(room->tileFileMask & (1u << i)))
            continue;
        char name[TILE_FILE_NAME_SIZE] = {};
        // The table loader has put the tile folder before the name already.
        DataTblsGetLvlTypeFile(levelType, i, name, sizeof name);
        if (!name[0] || std::strcmp(name, "0") == 0)
        {
            DrlgActFail(act, "level %d: tile file %d of level type %d is not named", DrlgRoomGetLevelId(room),
                        i + 1, levelType);
            return false;
        }
        if (!add(name))
            return false;
    }
    for (const char* name : DRLG_ROOM_TILE_FILES)
        if (!add(name))
            return false;
    return true;
}

void RoomTilesFree(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    if (sLayingRoom == room)
        sLayingRoom = nullptr; // its plan goes with its tiles
    sForgetChoices();
    RoomTiles* t = room->roomTiles;
    if (!t)
        return;
    const std::uint32_t pool = sPool(room);
    for (TileEntry* list : t->entries)
        if (list)
            POOL_FREE(pool, list);
    while (EdgeChain* c = t->edgeChains)
    {
        t->edgeChains = c->next;
        POOL_FREE(pool, c);
    }
    while (AnimRecord* a = t->animations)
    {
        t->animations = a->next;
        if (a->frames)
            POOL_FREE(pool, a->frames);
        POOL_FREE(pool, a);
    }
    POOL_FREE(pool, t);
    room->roomTiles = nullptr;
}

void RoomTilesFreeRoom(DrlgRoomRecord* room, int keepPublic)
{
    MX_CHECK(room);
    if (!keepPublic && room->publicRoom)
        DungeonRemoveRoom(DrlgGetRoomAct(room)->dungeonAct, room->publicRoom);
    room->publicRoom = nullptr;
    DrlgRegionsFree(room);
    if (!(room->flags & DRLG_ROOM_TILES_BUILT))
        return;
    room->flags &= ~DRLG_ROOM_TILES_BUILT;
    RoomTilesFree(room);
    if (const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind); ops && ops->freeTileData)
        ops->freeTileData(room);
    room->gridsPrepared = 0;
    for (WarpLink* link = room->warpLinks; link; link = link->next)
    {
        link->normal = nullptr;
        link->lit = nullptr;
    }
}

void RoomTilesAddWarpUnit(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, std::uint32_t v,
                          std::uint32_t orientation)
{
    MX_CHECK(room);
    sMakeWarpUnit(room, x, y, v, orientation);
}

void RoomTilesAddWallUnits(DrlgRoomRecord* room, TileEntry* entry, std::uint32_t v, std::int32_t x, std::int32_t y,
                           std::uint32_t orientation)
{
    MX_CHECK(room);
    if (entry)
    {
        if (entry->flags & TILE_ENTRY_UNITS_MADE)
            return;
        orientation = entry->orientation;
    }
    const std::int32_t levelId = DrlgRoomGetLevelId(room);
    const WallUnitRow* row = nullptr;
    for (const WallUnitRange& range : kWallUnitRanges)
    {
        if (levelId < range.firstLevel || levelId > range.lastLevel)
            continue;
        for (std::uint32_t i = range.firstRow; i <= range.lastRow && !row; ++i)
        {
            const WallUnitRow& r = WALL_UNIT_TABLE[i];
            if (r.main == CellMainIndex(v) && r.sub == CellSubIndex(v) &&
                (r.orientation9 != 0) == (orientation == 9))
                row = &r;
        }
        break;
    }
    if (!row)
        return;
    const std::int32_t ux = (x - room->tileRect.x) * SUBTILES_PER_TILE + row->dx;
    const std::int32_t uy = (y - room->tileRect.y) * SUBTILES_PER_TILE + row->dy;
    if (ux >= 0 && uy >= 0 && ux < room->tileRect.width * SUBTILES_PER_TILE &&
        uy < room->tileRect.height * SUBTILES_PER_TILE)
    {
        if (row->unitType == 1)
            PresetUnitNew(room, sPool(room), 1, row->classId < DataTblsGetMonStatsCount() ? row->classId : -1, 1,
                          ux, uy);
        else if ((row->classId != kRandomWallObject1 && row->classId != kRandomWallObject2) ||
                 SeedStep(&room->seed) % 3 != 0)
            PresetUnitNew(room, sPool(room), row->unitType, row->classId, 0, ux, uy);
    }
    if (entry)
        entry->flags |= TILE_ENTRY_UNITS_MADE;
}

std::uint32_t RoomTilesConvertOrientation(std::uint32_t value)
{
    return value < 25 ? kOrientationTable[value] : value;
}

void RoomTilesShowWarp(DrlgRoomRecord* room, std::int32_t warpId, bool lit)
{
    MX_CHECK(room);
    for (WarpLink* link = room->warpLinks; link; link = link->next)
    {
        if (!link->warp || link->warp->nId != warpId)
            continue;
        for (TileEntry* e = link->lit; e; e = e->next)
            e->flags = lit ? e->flags & ~TILE_ENTRY_HIDDEN : e->flags | TILE_ENTRY_HIDDEN;
        for (TileEntry* e = link->normal; e; e = e->next)
            e->flags = lit ? e->flags | TILE_ENTRY_HIDDEN : e->flags & ~TILE_ENTRY_HIDDEN;
        return;
    }
}
