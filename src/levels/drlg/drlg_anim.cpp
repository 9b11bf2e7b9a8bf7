/*
 * Gives a room's tiles their animation by laying all frames of a tile on the same spot and showing
 * one at a time. DrlgAnimCountFrames comes first and adds the extra frames to the room's tile
 * counts. Once the tiles are laid, DrlgAnimCreate collects the frames of each animated one in a
 * record hanging off the room's tiles. From then on DrlgAnimateRoomTiles moves the records of the
 * near rooms along, and DrlgSyncRoomAnimations hands a phase from one room's surroundings to
 * another's.
 */
#include "levels/drlg/drlg_anim.h"

#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/tiles/room_tiles.h"
#include "platform/fatal.h"

namespace
{
std::uint32_t sPool(const DrlgRoomRecord* room) { return room->level->act->pool; }

// Position counts in fractions of a frame, DRLG_ANIM_FRAME to each, and wraps after the last one.
// The old frame is hidden before the new one is shown: at a slow speed both are the same frame,
// and the reverse order would leave it hidden.
void sAdvance(AnimRecord* a)
{
    a->frames[a->position / DRLG_ANIM_FRAME]->flags |= TILE_ENTRY_HIDDEN;
    a->position = (a->position + a->speed) % (a->frameCount * DRLG_ANIM_FRAME);
    a->frames[a->position / DRLG_ANIM_FRAME]->flags &= ~TILE_ENTRY_HIDDEN;
}
} // namespace

void DrlgAnimCountFrames(DrlgRoomRecord* room, const DrlgGrid* wallGrid, const DrlgGrid* orientGrid,
                         std::uint32_t defaultOrientation, int skipLastColumn, int skipLastRow)
{
    MX_CHECK(room);
    RoomTilesAlloc(room);
    RoomTiles* t = room->roomTiles;
    const DrlgRect& r = room->tileRect;
    // Unless skipped, one column and row past the room are scanned too, so a width of 8 covers x 0
    // to 8.
    const std::int32_t w = r.width + (skipLastColumn ? 0 : 1), h = r.height + (skipLastRow ? 0 : 1);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
        {
            const std::uint32_t v = DrlgGridGetOrZero(wallGrid, x, y);
            if (!(v & (CELL_WALL | CELL_FLOOR | CELL_SHADOW)))
                continue;
            const std::uint32_t o =
                DrlgGridIsSet(orientGrid) ? DrlgGridGetOrZero(orientGrid, x, y) : defaultOrientation;
            const TileRecord* tiles[DRLG_TILE_SEARCH_MAX];
            const int n = TileProjectsFindTiles(room->tileProjects, o, CellMainIndex(v), CellSubIndex(v), tiles,
                                                DRLG_TILE_SEARCH_MAX);
            // The first match decides for the whole set whether it is animated.
            if (n == 0 || !(TileProjectsGetTileFlags(tiles[0]) & TILE_FLAG_ANIMATED))
                continue;
            // A cell with several of these bits is counted once, floor before wall before shadow.
            const int list = v & CELL_FLOOR  ? ROOM_TILES_FLOORS
                             : v & CELL_WALL ? ROOM_TILES_WALLS
                                             : ROOM_TILES_SHADOWS;
            // One frame reuses the entry laid for the cell itself, so a tile of 5 frames needs 4
            // more.
            t->count[list] += static_cast<std::uint32_t>(n - 1);
            room->flags |= DRLG_ROOM_ANIMATED;
        }
}

// Stops at the first list that fails, leaving the later ones without animations.
bool DrlgAnimCreate(DrlgRoomRecord* room, std::uint32_t speed, const DrlgGrid* const* wallGrids,
                    const DrlgGrid* const* floorGrids, const DrlgGrid* const* shadowGrids, int layers)
{
    return DrlgAnimCreateList(room, speed, ROOM_TILES_WALLS, wallGrids, layers) &&
           DrlgAnimCreateList(room, speed, ROOM_TILES_FLOORS, floorGrids, layers) &&
           DrlgAnimCreateList(room, speed, ROOM_TILES_SHADOWS, shadowGrids, layers);
}

bool DrlgAnimCreateList(DrlgRoomRecord* room, std::uint32_t speed, int list, const DrlgGrid* const* grids,
                        int layers)
{
    MX_CHECK(room && room->roomTiles && list >= 0 && list < ROOM_TILE_LISTS);
    RoomTiles* t = room->roomTiles;
    if (speed == 0)
        speed = DRLG_ANIM_DEFAULT_SPEED;
    // Frames added below land after the used entries; only the entries laid before are walked.
    const std::uint32_t laid = t->used[list];
    for (std::uint32_t i = 0; i < laid; ++i)
    {
        TileEntry* entry = &t->entries[list][i];
        if (!entry->tile || !(TileProjectsGetTileFlags(entry->tile) & TILE_FLAG_ANIMATED))
            continue;
        // The layer is stored one higher than its grid index: 1 means grid 0, while 0 becomes -1
        // and selects no grid.
        const int layer = static_cast<int>((entry->flags & TILE_ENTRY_LAYER_MASK) >> TILE_ENTRY_LAYER_SHIFT) - 1;
        const DrlgGrid* grid = grids && layer >= 0 && layer < layers ? grids[layer] : nullptr;
        const std::uint32_t v = DrlgGridGetOrZero(grid, entry->tileX, entry->tileY);
        const TileRecord* tiles[DRLG_TILE_SEARCH_MAX];
        const int n = TileProjectsFindTiles(room->tileProjects, entry->orientation, CellMainIndex(v),
                                            CellSubIndex(v), tiles, DRLG_TILE_SEARCH_MAX);
        if (n == 0)
            continue;
        AnimRecord* a = DRLG_ALLOC(sPool(room), AnimRecord);
        a->frames = DRLG_ALLOC_ARRAY(sPool(room), TileEntry*, n);
        a->frameCount = static_cast<std::uint32_t>(n);
        a->speed = speed;
        a->next = t->animations;
        t->animations = a;
        // Entry positions are relative to the room, but the add functions below are given
        // positions that include the room's own.
        const std::int32_t ax = room->tileRect.x + entry->tileX, ay = room->tileRect.y + entry->tileY;
        for (int k = 0; k < n; ++k)
        {
            // The search result need not be in frame order, so each frame is found by its number.
            // With numbers 2, 0, 1 the frames are tiles 1, 2, 0. A missing number fails the act.
            const TileRecord* frame = nullptr;
            for (int j = 0; j < n && !frame; ++j)
                if (TileProjectsGetTileWord8(tiles[j]) == std::uint32_t(k))
                    frame = tiles[j];
            if (!frame)
            {
                DrlgActFail(room->level->act, "level %d: animated tile (%u, %u, %u) has no frame %d",
                            room->level->levelId, entry->orientation, CellMainIndex(v), CellSubIndex(v), k);
                return false;
            }
            if (k == 0)
            {
                // The entry already laid becomes frame 0 and stays visible, while the frames added
                // after it start hidden.
                entry->tile = frame;
                a->frames[0] = entry;
                continue;
            }
            TileEntry* e = entry->orientation == TILE_ORIENT_SHADOW
                               ? RoomTilesAddShadow(room, nullptr, ax, ay, v, frame)
                           : entry->orientation == TILE_ORIENT_FLOOR
                               ? RoomTilesAddFloor(room, nullptr, ax, ay, v, frame)
                               : RoomTilesAddWall(room, nullptr, ax, ay, v, frame, entry->orientation);
            if (!e)
                return false;
            e->flags |= TILE_ENTRY_HIDDEN;
            a->frames[k] = e;
        }
    }
    return true;
}

// One call is one step for the rooms in the near list. Rooms without animated tiles or without
// tile data are passed over.
void DrlgAnimateRoomTiles(DrlgRoomRecord* room)
{
    if (!room)
        return;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DrlgRoomRecord* near = room->nearRooms[i];
        if (!near || !(near->flags & DRLG_ROOM_ANIMATED) || !near->roomTiles)
            continue;
        for (AnimRecord* a = near->roomTiles->animations; a; a = a->next)
            sAdvance(a);
    }
}

void DrlgSyncRoomAnimations(DrlgRoomRecord* fromRoom, DrlgRoomRecord* toRoom)
{
    if (!toRoom)
        return;
    // The phase comes from the first near room of fromRoom that has an animation, read from the
    // head of its list. With no fromRoom or no such neighbour it is 0, which restarts the
    // animations around toRoom.
    std::uint32_t phase = 0;
    bool found = false;
    for (std::uint32_t i = 0; fromRoom && i < fromRoom->nearCount && !found; ++i)
    {
        const DrlgRoomRecord* near = fromRoom->nearRooms[i];
        if (near && near->roomTiles && near->roomTiles->animations)
        {
            phase = near->roomTiles->animations->position;
            found = true;
        }
    }
    for (std::uint32_t i = 0; i < toRoom->nearCount; ++i)
    {
        DrlgRoomRecord* near = toRoom->nearRooms[i];
        if (!near || !near->roomTiles)
            continue;
        for (AnimRecord* a = near->roomTiles->animations; a; a = a->next)
            a->position = phase;
    }
}
