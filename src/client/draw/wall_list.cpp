/*
 * Sorts what the view can see into a grid of map tiles, so that the drawing passes can walk the
 * cells. WallListBuild empties the grid, has sAddTiles file the tiles of each near room, then
 * gathers the units, sorts them room by room and files them too. Each cell heads several linked
 * lists, and their entries come from a chain of blocks kept from frame to frame. Entries only
 * borrow their tiles and units, so a list is good until the next build or until those objects go.
 * The wall fades are decided here as well and advanced by WallFadeStep.
 */
#include "client/draw/wall_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/draw/view.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "levels/tiles/tile_projects.h"
#include "platform/clock.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
constexpr std::uint32_t kOrientationRoof = 15;
constexpr std::uint32_t kOrientationSunkenFirst = 16, kOrientationSunkenLast = 19;
constexpr std::uint32_t kUnitOnGround = 0x00100000;
constexpr std::uint32_t kUnitCastsShadow = 0x80;

// What stays the same through one build. The cull rectangle is in world pixels and the player's
// place in tiles.
struct BuildContext
{
    GameView* view;
    DrawRect cull;
    DungeonRoom* playerRoom;
    std::int32_t playerTileX, playerTileY;
};

std::uint32_t sTileLayer(const TileEntry* t)
{
    return (t->flags & TILE_ENTRY_LAYER_MASK) >> TILE_ENTRY_LAYER_SHIFT;
}

// Finds a cell by map tile, with the grid stored row by row. A tile outside gives null, which
// callers take as not drawn; a grid with side 0 refuses every tile.
DrawGridCell* sCell(WallDrawList* list, std::int32_t tx, std::int32_t ty)
{
    const std::int32_t c = tx - list->gridX, r = ty - list->gridY;
    const auto n = static_cast<std::int32_t>(list->side);
    if (c < 0 || r < 0 || c >= n || r >= n)
        return nullptr;
    return &list->grid[r * n + c];
}

// Takes a fresh entry and fills it, with next cleared so that it can end a list. x and y are in
// 1/8 subtiles. Null means memory ran out.
DrawListEntry* sEntry(WallDrawList* list, std::uint32_t kind, std::int32_t x, std::int32_t y, void* object)
{
    DrawListEntry* e = WallListNewEntry(list);
    if (!e)
        return nullptr;
    *e = {kind, x, y, object, nullptr};
    return e;
}

// Adds at the tail, so entries keep the order they were filed in. e must not carry a next of its
// own.
void sAppend(DrawListEntry** head, DrawListEntry* e)
{
    while (*head)
        head = &(*head)->next;
    *head = e;
}

// Tests a box 160 wide that reaches the tile's height both above and below its shifted y. The
// height is taken without its sign, as a negative one would turn the box inside out.
bool sTileVisible(const TileEntry* t, const DrawRect& cull)
{
    // The low 16 bits of the flags are read as a signed shift: 0xFFF0 means -16 and moves the tile
    // down by 16.
    const std::int32_t offset = t->tile ? static_cast<std::int16_t>(t->tile->flags) : 0;
    const std::int32_t h = t->tile ? std::abs(TileProjectsGetTileHeight(t->tile)) : 0;
    const std::int32_t y0 = t->screenY - offset;
    return t->screenX <= cull.right && cull.left <= t->screenX + 160 && y0 - h <= cull.bottom &&
           cull.top <= y0 + h;
}

DrawGridCell* sTileCell(WallDrawList* list, const TileEntry* t)
{
    std::int32_t tx = 0, ty = 0;
    DungeonScreenToTile(t->screenX, t->screenY, &tx, &ty);
    // The cell is one row above the tile that the screen position converts to; units use their own
    // tile without this step.
    return sCell(list, tx, ty - 1);
}

void sDecideWallFade(TileEntry* t, const BuildContext& c, std::uint32_t now)
{
    WallDecideFade(t, WallFadeLinked(t->fadeLink, c.playerTileX, c.playerTileY), t->fadeLink.x, t->fadeLink.y,
                   c.playerTileX, c.playerTileY, now);
}

// Files one room's tiles into their cells, the room's first tile list before its third. Tiles
// without art, out of view or outside the grid are passed over.
void sAddTiles(WallDrawList* list, DungeonRoom* room, const BuildContext& c, std::uint32_t now)
{
    DungeonRoomCoords rc{};
    DungeonGetRoomCoords(room, &rc);
    std::uint32_t n = 0;
    TileEntry* walls = DungeonGetRoomTileList1(room, &n);
    for (std::uint32_t i = 0; walls && i < n; ++i)
    {
        TileEntry* t = &walls[i];
        if (!t->tile || !sTileVisible(t, c.cull))
            continue;
        DrawGridCell* cell = sTileCell(list, t);
        if (!cell)
            continue;
        // Tiles count from the room's corner and span 5 subtiles: tile 3 in a room starting at
        // subtile 100 is subtile 115, or 920 in eighths.
        DrawListEntry* e =
            sEntry(list, DRAW_ENTRY_TILE, (t->tileX * 5 + rc.subtileX) * 8, (t->tileY * 5 + rc.subtileY) * 8, t);
        // Out of memory: the rest of the room is left out, while what is already filed stays and
        // draws.
        if (!e)
            return;
        // The layer is tested before the orientation, so a tile on layer 0 goes to the flat list
        // even with a roof's orientation. Each branch also sets the flag that lets ViewDrawWorld
        // run the matching pass.
        if (!(t->flags & TILE_ENTRY_LAYER_MASK))
        {
            sAppend(&cell->flat, e);
            list->layerFlags |= DRAW_LAYER_FLAT;
        }
        else if (t->orientation == kOrientationRoof)
        {
            WallListInsertByLayer(&cell->overhead, e);
            list->layerFlags |= DRAW_LAYER_OVERHEAD;
        }
        else if (t->orientation >= kOrientationSunkenFirst && t->orientation <= kOrientationSunkenLast)
        {
            WallListInsertByLayer(&cell->sunken, e);
            list->layerFlags |= DRAW_LAYER_SUNKEN;
        }
        else
        {
            WallListInsertByLayer(&cell->walls, e);
            // Only tiles in the wall list fade, and those with this flag bit are left as they are.
            // Deciding in every build lets the fade follow the player's steps.
            if (!(t->flags & 0x4))
                sDecideWallFade(t, c, now);
        }
    }
    // These go to the flat list whatever their layer or orientation, after the flat tiles the same
    // room has already filed there.
    TileEntry* shadows = DungeonGetRoomTileList3(room, &n);
    for (std::uint32_t i = 0; shadows && i < n; ++i)
    {
        TileEntry* t = &shadows[i];
        if (!t->tile || !sTileVisible(t, c.cull))
            continue;
        DrawGridCell* cell = sTileCell(list, t);
        DrawListEntry* e = cell ? sEntry(list, DRAW_ENTRY_TILE, (t->tileX * 5 + rc.subtileX) * 8,
                                         (t->tileY * 5 + rc.subtileY) * 8, t)
                                : nullptr;
        if (e)
        {
            sAppend(&cell->flat, e);
            list->layerFlags |= DRAW_LAYER_FLAT;
        }
    }
}

bool sRoomInCull(const DungeonRoom* room, const DrawRect& cull)
{
    std::int32_t r[4] = {};
    DungeonGetRoomScreenRect(room, r);
    // The rectangle is left, top, right, bottom. A room starting up to 400 below the view or
    // ending up to 200 left of it still counts, since its tiles can reach into view; sTileVisible
    // then tests them one by one.
    return r[0] <= cull.right && r[1] <= cull.bottom + 400 && cull.left - 200 <= r[2] && cull.top <= r[3];
}

// The height on the screen before the view's origin is taken off; enough for comparing units with
// each other.
std::int32_t sScreenY(const CUnit* u) { return (u->x + u->y) * 8; }
} // namespace

// Hands out the next unused entry, adding a block when all are taken. Blocks are never moved, so
// pointers between entries hold while the list grows. The entry may still carry values from an
// earlier frame; the caller must fill it.
DrawListEntry* WallListNewEntry(WallDrawList* list)
{
    if (list->count >= list->capacity)
    {
        auto* block = static_cast<DrawEntryBlock*>(MEM_ALLOC(sizeof(DrawEntryBlock), 0));
        if (!block)
            return nullptr;
        block->next = nullptr;
        // The new block goes to the end of the chain, because the lookup below counts blocks from
        // the front.
        DrawEntryBlock** at = &list->blocks;
        while (*at)
            at = &(*at)->next;
        *at = block;
        list->capacity += DRAW_ENTRY_BLOCK;
    }
    DrawEntryBlock* b = list->blocks;
    // The quotient of the entry number picks the block and the remainder the place in it.
    for (std::uint32_t i = list->count / DRAW_ENTRY_BLOCK; i > 0; --i)
        b = b->next;
    return &b->entries[list->count++ % DRAW_ENTRY_BLOCK];
}

// Units and shadows have no tile behind object, so the kind must be tested before the cast; they
// count as layer 0.
std::uint32_t DrawEntryLayer(const DrawListEntry* e)
{
    return e->kind == DRAW_ENTRY_TILE ? sTileLayer(static_cast<const TileEntry*>(e->object)) : 0;
}

// Keeps the list in ascending layer order and equal layers in order of arrival: a new 2 put into
// 1, 2, 3 lands between the 2 and the 3.
void WallListInsertByLayer(DrawListEntry** head, DrawListEntry* e)
{
    const std::uint32_t layer = DrawEntryLayer(e);
    while (*head && DrawEntryLayer(*head) <= layer)
        head = &(*head)->next;
    e->next = *head;
    *head = e;
}

void WallListInit(WallDrawList* list) { *list = WallDrawList{}; }

// Frees the blocks, the grid and the array of unit pointers, but not the units or tiles they point
// to. The list ends up empty as after WallListInit and can be built again.
void WallListFree(WallDrawList* list)
{
    for (DrawEntryBlock* b = list->blocks; b;)
    {
        // Read before the block is freed, as the link lies inside it.
        DrawEntryBlock* next = b->next;
        MEM_FREE(b);
        b = next;
    }
    if (list->grid)
        MEM_FREE(list->grid);
    if (list->units)
        MEM_FREE(list->units);
    *list = WallDrawList{};
}

// Starts a fade from full to half-seen. From alpha 255 it starts at now; from 192, 63 of the 127
// steps are already covered, so the start lies about half a fade back and alpha does not jump.
void WallFadeOut(TileEntry* t, std::uint32_t now)
{
    t->fadeFrom = 255;
    t->fadeTo = 128;
    // The fade's start moves back by the part already covered, so a turn goes on from there.
    t->fadeStart = now - (255u - t->alpha) * WALL_FADE_MS / 127u;
    t->popFlags |= WALL_FADE_FADED | WALL_FADE_FADING;
}

// The way back, up to 255. The FADED bit tells which way the wall was last sent, not that it has
// arrived, and so is cleared at once.
void WallFadeIn(TileEntry* t, std::uint32_t now)
{
    t->fadeFrom = 128;
    t->fadeTo = 255;
    // At alpha 191, 63 * 500 / 127 = 248 ms count as done. An alpha below 128 would give a
    // negative time and is taken as 0.
    const std::int32_t covered = (static_cast<std::int32_t>(t->alpha) - 128) * 500 / 127;
    t->fadeStart = now - static_cast<std::uint32_t>(covered > 0 ? covered : 0);
    t->popFlags = static_cast<std::uint8_t>((t->popFlags & ~WALL_FADE_FADED) | WALL_FADE_FADING);
}

// Sets alpha for the time now; a wall that is not fading is left alone. Half way through a fade
// out it is 255 - 63 = 192. Once the time is up alpha is set to the exact target, so no rounding
// remains.
void WallFadeStep(TileEntry* t, std::uint32_t now)
{
    if (t->popFlags & WALL_FADE_FADING)
    {
        // Tick differences: the fade survives the counter's wrap.
        const std::uint32_t e = now - t->fadeStart;
        if (e < WALL_FADE_MS)
            t->alpha =
                static_cast<std::uint8_t>(t->fadeFrom + (t->fadeTo - t->fadeFrom) * static_cast<std::int32_t>(e) /
                                                            static_cast<std::int32_t>(WALL_FADE_MS));
        else
        {
            t->popFlags &= static_cast<std::uint8_t>(~WALL_FADE_FADING);
            t->alpha = t->fadeTo;
        }
        if (t->alpha == 0)
            t->flags |= TILE_ENTRY_FADED_OUT;
        else
            t->flags &= ~TILE_ENTRY_FADED_OUT;
    }
}

bool WallFadeLinked(const TileFadeLink& area, std::int32_t px, std::int32_t py)
{
    // Rooms are blocks of 8 x 8 tiles that often hold both the player and the wall before him,
    // so the wall's own area, not its room, is what the player stands in or not.
    const bool inside = px >= area.x && px < area.right && py >= area.y && py < area.bottom;
    // An area with no width links to nothing, so its wall never fades out. The right and bottom
    // edges lie outside: an area from 4 to 8 holds tiles 4 to 7.
    return area.right > area.x && !inside;
}

// The wall fades out only while it is linked and the player stands before the link tile in x or y.
// With the link at (10, 10), a player at (8, 12) fades it and one at (12, 12) brings it back. The
// faded bit is checked each time, so a wall already sent the right way is not started anew in
// every build.
void WallDecideFade(TileEntry* t, bool linked, std::int32_t linkX, std::int32_t linkY, std::int32_t px,
                    std::int32_t py, std::uint32_t now)
{
    const bool faded = t->popFlags & WALL_FADE_FADED;
    if (!linked)
    {
        if (faded)
            WallFadeIn(t, now);
    }
    else if (px < linkX || py < linkY)
    {
        if (!faded)
            WallFadeOut(t, now);
    }
    else if (faded)
        WallFadeIn(t, now);
}

// Rebuilds the whole list for the view's present origin and rectangle. With skipUnits the tiles
// are still filed, but no units or unit shadows.
void WallListBuild(GameView* view, bool skipUnits)
{
    WallDrawList* list = &view->list;
    const std::int32_t w = view->rect.right - view->rect.left, h = view->rect.bottom - view->rect.top;
    // A view of 800 x 600 gives 5 + 7 + 22 = 34 cells a side and a row margin of 16. Dividing by
    // 160 and 80 counts the tiles across and down; the rest is margin.
    const auto n = static_cast<std::uint32_t>(std::max(1, w / 160 + h / 80 + 22));
    list->rowMargin = static_cast<std::uint32_t>(w / 160 + 11);
    // The grid is kept from frame to frame and replaced only when its size changes.
    if (list->grid && list->gridCells != n * n)
    {
        MEM_FREE(list->grid);
        list->grid = nullptr;
    }
    if (!list->grid)
    {
        list->grid = static_cast<DrawGridCell*>(MEM_ALLOC(sizeof(DrawGridCell) * n * n, 0));
        if (!list->grid)
        {
            // With side 0, sCell finds no cell, and the next build tries to get the grid again.
            list->gridCells = list->side = 0;
            return;
        }
        list->gridCells = n * n;
    }
    list->side = n;
    // All entries become free at once while their blocks stay for reuse. The cells must be cleared
    // too, or their heads would still point at reused entries.
    list->count = 0;
    list->layerFlags = 0;
    std::memset(list->grid, 0, sizeof(DrawGridCell) * n * n);
    std::int32_t tx = 0, ty = 0;
    DungeonScreenToTile(view->originX, view->originY, &tx, &ty);
    // Going right on the screen raises tile x and lowers tile y, so the grid must begin well above
    // the origin's row, by rowMargin, but only a few columns to its left.
    list->gridX = tx - 3;
    list->gridY = ty - static_cast<std::int32_t>(list->rowMargin);

    // This rectangle is the view's part of the world in pixels, from the origin on; view->cull is
    // a different one, in screen pixels for the floor.
    BuildContext c{view, {view->originX, view->originY, view->originX + w, view->originY + h}, nullptr, 0, 0};
    const CUnit* player = GetPlayerUnit();
    c.playerRoom = GetPlayerRoom();
    // Without the player or its room nothing of the world is drawn this frame.
    if (!player || !c.playerRoom)
        return;
    // 5 subtiles make a tile: subtile 57 lies in tile 11.
    c.playerTileX = player->x / 5;
    c.playerTileY = player->y / 5;
    DungeonRoom** near = nullptr;
    std::uint32_t nearCount = 0;
    DungeonGetNearRooms(c.playerRoom, &near, &nearCount);
    // Read once, so that all walls turned in this build share the same start time.
    const std::uint32_t now = GetTickCount();
    for (std::uint32_t i = 0; near && i < nearCount; ++i)
        if (near[i] && sRoomInCull(near[i], c.cull))
            sAddTiles(list, near[i], c, now);
    if (skipUnits)
        return;

    // The units of the near rooms, room by room in near-room order, each room's by ascending
    // screen y (equal ones in store order).
    std::uint32_t found = 0;
    // The visitor is a plain function without captures; this carries its state through the void
    // pointer.
    struct Gather
    {
        WallDrawList* list;
        std::uint32_t* found;
    } gather{list, &found};
    // The client's own units (its missiles, critters and objects) stand in their rooms as the
    // server's do: both tables are gathered.
    const auto add = [](CUnit* u, void* p)
    {
        auto* g = static_cast<Gather*>(p);
        // A unit in no room could never match one below.
        if (!u->room)
            return;
        if (*g->found >= g->list->unitCapacity)
        {
            // Room for 256 at first, then doubled: 256, 512, 1024. If that fails, this unit is
            // left out and the old array stays in use.
            const std::uint32_t cap = std::max<std::uint32_t>(256, g->list->unitCapacity * 2);
            auto* grown = static_cast<CUnit**>(MEM_ALLOC(sizeof(CUnit*) * cap, 0));
            if (!grown)
                return;
            if (g->list->units)
            {
                std::memcpy(grown, g->list->units, sizeof(CUnit*) * *g->found);
                MEM_FREE(g->list->units);
            }
            g->list->units = grown;
            g->list->unitCapacity = cap;
        }
        g->list->units[(*g->found)++] = u;
    };
    CUnitForEachMain(CUNIT_TYPES, add, &gather);
    for (std::uint32_t type = 0; type < CUNIT_TYPES; ++type)
        CUnitForEachLocal(type, add, &gather);
    // Each round takes one room's units out of the array, so found shrinks and the loop ends early
    // once it is empty.
    for (std::uint32_t r = 0; near && r < nearCount && found > 0; ++r)
    {
        DungeonRoom* room = near[r];
        // Units of a room out of view stay in the array and are simply never filed.
        if (!room || !sRoomInCull(room, c.cull))
            continue;
        // Stable partition of this room's units to the front of what is left, sorted by y.
        std::uint32_t mine = 0;
        for (std::uint32_t i = 0; i < found; ++i)
            if (list->units[i]->room == room)
            {
                CUnit* u = list->units[i];
                // Moves the units of other rooms one place up to open a slot at the end of this
                // room's run. With A1, B1, A2 and room A, B1 moves up and A2 goes in second: A1,
                // A2, B1. The move overwrites slot i, which is why u is read first.
                std::memmove(&list->units[mine + 1], &list->units[mine], sizeof(CUnit*) * (i - mine));
                list->units[mine++] = u;
            }
        for (std::uint32_t i = 1; i < mine; ++i)
        {
            CUnit* u = list->units[i];
            std::uint32_t j = i;
            // Only a strictly greater y moves, so units at the same height keep their order and do
            // not swap from frame to frame.
            while (j > 0 && sScreenY(list->units[j - 1]) > sScreenY(u))
            {
                list->units[j] = list->units[j - 1];
                --j;
            }
            list->units[j] = u;
        }
        for (std::uint32_t i = 0; i < mine; ++i)
        {
            CUnit* u = list->units[i];
            std::int32_t sx = u->x, sy = u->y;
            DungeonSubtileToScreen(&sx, &sy);
            std::int32_t cx = 0, cy = 0;
            DungeonScreenToTile(sx, sy, &cx, &cy);
            DrawGridCell* cell = sCell(list, cx, cy);
            if (!cell)
                continue;
            DrawListEntry* e = sEntry(list, DRAW_ENTRY_UNIT, u->x * 8, u->y * 8, u);
            if (!e)
                return;
            // Units with this flag join the flat list, which is drawn before walls and units, and
            // get no shadow entry.
            if (u->flags1 & kUnitOnGround)
            {
                sAppend(&cell->flat, e);
                list->layerFlags |= DRAW_LAYER_FLAT;
                continue;
            }
            // Appending in the sorted order leaves each room's units in a cell ordered from the
            // top of the screen down.
            sAppend(&cell->units, e);
            // The shadow is an entry of its own in the flat list, drawn before the units. If none
            // can be had, the unit still stands, without a shadow.
            if (u->flags2 & kUnitCastsShadow)
                if (DrawListEntry* s = sEntry(list, DRAW_ENTRY_SHADOW, u->x * 8, u->y * 8, u))
                {
                    sAppend(&cell->flat, s);
                    list->layerFlags |= DRAW_LAYER_FLAT;
                }
        }
        // This room's units are done: the rest move to the front for the next room.
        std::memmove(&list->units[0], &list->units[mine], sizeof(CUnit*) * (found - mine));
        found -= mine;
    }
}
