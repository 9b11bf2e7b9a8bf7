// Region analysis. The flood fill walks diagonally through wall cells by the passage rule
// of the wall's orientation class and the way the fill came, so thin diagonal walls
// split regions that a plain four-way fill would join.
#include "levels/drlg/drlg_regions.h"

#include <algorithm>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/tiles/room_tiles.h"
#include "platform/fatal.h"

namespace
{
// The direction of the step that entered a cell; the values are the column numbers of kPassRules.
enum Came : int
{
    CAME_START = 0,
    CAME_PLUS_X = 1,
    CAME_PLUS_Y = 2,
    CAME_MINUS_X = 3,
    CAME_MINUS_Y = 4,
};

// Rows are orientation classes, columns the Came values. Bit 0x1 claims the cell for the region,
// 0x2, 0x4, 0x8 and 0x10 go on to +x, +y, -x and -y, and 0x20 goes on to the diagonal cell at
// +1,+1. Class 1 entered by +x is 0x03: claim it and carry on to +x only. An entry of 0 stops the
// fill and leaves the cell to another region. Each entry that lets the fill through must also have
// 0x1, since a cell passed but not marked could be entered again without end.
constexpr std::uint8_t kPassRules[5][5] = {
    {0x17, 0x00, 0x05, 0x15, 0x11}, // class 0
    {0x0F, 0x03, 0x00, 0x09, 0x07}, // class 1
    {0x27, 0x00, 0x00, 0x05, 0x03}, // class 2
    {0x1F, 0x1F, 0x1F, 0x1F, 0x1F}, // class 3
    {0x1F, 0x1F, 0x1F, 0x1F, 0x1F}, // class 4
};

// Orientations not listed, including the 0 read where the orientation grid has no value, fall in
// class 4, which passes every way.
int sOrientationClass(std::uint32_t o)
{
    switch (o)
    {
    case 1:
    case 5:
    case 8:
    case 10:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
        return 0;
    case 2:
    case 6:
    case 9:
    case 11:
    case 20:
        return 1;
    case 3:
    case 4:
        return 2;
    case 7:
        return 3;
    default:
        return 4;
    }
}

std::uint32_t sPool(const DrlgRoomRecord* room) { return DrlgGetRoomAct(room)->pool; }

// The state shared by all fills of one room. The blocked grid is scratch owned by
// DrlgRegionsBuild, and value is set anew before each fill.
struct RegionFill
{
    DrlgRoomRecord* room;
    RegionRecord* record;
    const DrlgGrid* orientGrid;
    DrlgGrid blocked;
    std::uint32_t value;

    // Takes room-relative tiles and includes the far edges, matching grids that are one cell wider
    // and higher than the room.
    bool inRoom(std::int32_t x, std::int32_t y) const
    {
        return DrlgRectContainsInclusive(&room->tileRect, room->tileRect.x + x, room->tileRect.y + y);
    }

    // Recursive, so its depth grows with the size of the open area. The loop replaces recursion
    // only for diagonal steps, with k counting them.
    void fill(std::int32_t x, std::int32_t y, int came)
    {
        if (!inRoom(x, y))
            return;
        for (std::int32_t k = 0;; ++k)
        {
            const std::int32_t cx = x + k, cy = y + k;
            std::uint32_t* id = DrlgGridCellPtr(&record->regionIds, cx, cy);
            // The mark doubles as the visited test, so value must contain REGION_FILLED or the
            // recursion would not end.
            if (*id & REGION_FILLED)
                return;
            if (!DrlgGridGet(&blocked, cx, cy))
            {
                *id = value;
                fill(cx + 1, cy, CAME_PLUS_X);
                fill(cx, cy + 1, CAME_PLUS_Y);
                fill(cx - 1, cy, CAME_MINUS_X);
                fill(cx, cy - 1, CAME_MINUS_Y);
                return;
            }
            // A wall cell is not simply solid: its class and the entry direction decide whether it
            // joins this region and where the fill goes next.
            const std::uint8_t rule = kPassRules[sOrientationClass(DrlgGridGetOrZero(orientGrid, cx, cy))][came];
            if (rule & 0x1)
                *id = value;
            // These tests keep the fill from stepping straight back to the cell it came from.
            if ((rule & 0x2) && came != CAME_MINUS_X)
                fill(cx + 1, cy, CAME_PLUS_X);
            if ((rule & 0x4) && came != CAME_MINUS_Y)
                fill(cx, cy + 1, CAME_PLUS_Y);
            if ((rule & 0x8) && came != CAME_PLUS_X)
                fill(cx - 1, cy, CAME_MINUS_X);
            if ((rule & 0x10) && came != CAME_PLUS_Y)
                fill(cx, cy - 1, CAME_MINUS_Y);
            if (!(rule & 0x20) || !inRoom(cx + 1, cy + 1))
                return;
            // A diagonal step has no column of its own, so the next cell is judged as if the fill
            // started there.
            came = CAME_START;
        }
    }
};

// Takes absolute tile coordinates, because the walls may come from a near room. Those that fall
// outside this room's grid are dropped.
void sMarkBlocked(DrlgGrid* blocked, const DrlgRoomRecord* room, const TileEntry* e, std::int32_t ax,
                  std::int32_t ay)
{
    if ((e->flags & TILE_ENTRY_LAYER_MASK) != 0x4000 || e->orientation == 15 || (e->flags & 0x800))
        return;
    const std::int32_t x = ax - room->tileRect.x, y = ay - room->tileRect.y;
    if (DrlgGridInBounds(blocked, x, y))
        DrlgGridApply(blocked, x, y, 1, DRLG_OP_SET);
}

// Coverage cells hold a tag, the index in coverageRects plus one, so 0 can mean no rectangle.
const RegionRect* sCoverage(const RegionRecord* r, std::int32_t x, std::int32_t y)
{
    if (!DrlgGridIsSet(&r->coverage) || !DrlgGridInBounds(&r->coverage, x, y))
        return nullptr;
    const std::uint32_t tag = DrlgGridGet(&r->coverage, x, y);
    return tag && tag <= r->coverageRectCount ? r->coverageRects[tag - 1] : nullptr;
}

// Cuts the filled grid into rectangles of equal value, each grown right as far as it goes and then
// down while whole rows match. For rows A A B and A A A the result is a 2 by 2 block of A with tag
// 1, B with tag 2 and the last A with tag 3, so one region can own several rectangles.
void sBuildRects(DrlgRoomRecord* room, RegionRecord* r)
{
    const std::uint32_t pool = sPool(room);
    const std::int32_t w = r->regionIds.width, h = r->regionIds.height;
    DrlgGridAlloc(pool, &r->coverage, w, h);
    // In the worst case every cell becomes its own rectangle.
    r->coverageRects = DRLG_ALLOC_ARRAY(pool, RegionRect*, std::size_t(w) * h + 1);
    const DrlgRect& room_ = room->tileRect;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
        {
            if (DrlgGridGet(&r->coverage, x, y))
                continue;
            const std::uint32_t value = DrlgGridGet(&r->regionIds, x, y);
            // The whole value is compared, so the special flag separates cells as well as the id.
            // Cells already covered are left out, which keeps rectangles from overlapping.
            auto same = [&](std::int32_t cx, std::int32_t cy)
            { return DrlgGridGet(&r->regionIds, cx, cy) == value && !DrlgGridGet(&r->coverage, cx, cy); };
            std::int32_t x2 = x + 1;
            while (x2 < w && same(x2, y))
                ++x2;
            std::int32_t y2 = y + 1;
            for (; y2 < h; ++y2)
            {
                bool whole = true;
                for (std::int32_t cx = x; cx < x2 && whole; ++cx)
                    whole = same(cx, y2);
                if (!whole)
                    break;
            }
            RegionRect* rect = DRLG_ALLOC(pool, RegionRect);
            r->coverageRects[r->coverageRectCount++] = rect;
            for (std::int32_t cy = y; cy < y2; ++cy)
                for (std::int32_t cx = x; cx < x2; ++cx)
                    DrlgGridApply(&r->coverage, cx, cy, r->coverageRectCount, DRLG_OP_SET);
            // The far corner is exclusive. The plain rectangle may include the extra rim column
            // and row; the clipped one stops at the room's own tiles.
            rect->x1 = room_.x + x, rect->y1 = room_.y + y, rect->x2 = room_.x + x2, rect->y2 = room_.y + y2;
            rect->clippedX1 = rect->x1, rect->clippedY1 = rect->y1;
            rect->clippedX2 = std::min(rect->x2, room_.x + room_.width);
            rect->clippedY2 = std::min(rect->y2, room_.y + room_.height);
            // A rectangle wholly on the rim has nothing left after clipping. In a room at x 10
            // with width 8, grid column 8 gives x1 = 18, which is already past the last tile, so
            // the clipped corners are all zeroed.
            if (rect->x1 >= room_.x + room_.width || rect->y1 >= room_.y + room_.height)
                rect->clippedX1 = rect->clippedY1 = rect->clippedX2 = rect->clippedY2 = 0;
            rect->special = (value & REGION_SPECIAL) ? 1 : 0;
            rect->id = value & REGION_ID_MASK;
            // Added at the front, so the list runs in the opposite order to the tags.
            rect->next = r->rects;
            r->rects = rect;
        }
}
} // namespace

// The steps depend on each other: blocked cells before the fill, the fill before the rectangles,
// and the rectangles before entries are tagged and ids merged. The room's walls must already be
// laid, as without roomTiles no walls of its own block anything.
void DrlgRegionsBuild(DrlgRoomRecord* room, const DrlgGrid* orientGrid, const DrlgGrid* cellGrid,
                      DrlgGrid* markGrid)
{
    MX_CHECK(room && room->level);
    // Makes a rebuild possible without leaking the earlier record.
    DrlgRegionsFree(room);
    const std::uint32_t pool = sPool(room);
    const DrlgRect& rr = room->tileRect;
    const RoomTiles* tiles = room->roomTiles;
    if (tiles && DrlgGridIsSet(markGrid))
        for (std::uint32_t i = 0; i < tiles->used[ROOM_TILES_WALLS]; ++i)
        {
            const TileEntry& e = tiles->entries[ROOM_TILES_WALLS][i];
            if ((e.flags & 0x1C004) == 0x4 && DrlgGridInBounds(markGrid, e.tileX, e.tileY))
                DrlgGridApply(markGrid, e.tileX, e.tileY, 0x8, DRLG_OP_OR);
        }
    RegionRecord* r = DRLG_ALLOC(pool, RegionRecord);
    room->regions = r;
    // One extra column and row cover the rim that this room shares with its neighbours, where ids
    // are compared later.
    DrlgGridAlloc(pool, &r->regionIds, rr.width + 1, rr.height + 1);
    r->flags |= REGION_GRIDS;
    DrlgLevel* level = room->level;
    if (level->nextRegionId == 0)
        level->nextRegionId = 1;

    RegionFill fill{room, r, orientGrid, {}, 0};
    DrlgGridAlloc(pool, &fill.blocked, rr.width + 1, rr.height + 1);
    if (tiles)
        for (std::uint32_t i = 0; i < tiles->used[ROOM_TILES_WALLS]; ++i)
        {
            const TileEntry& e = tiles->entries[ROOM_TILES_WALLS][i];
            sMarkBlocked(&fill.blocked, room, &e, rr.x + e.tileX, rr.y + e.tileY);
        }
    // The walls near rooms lay on this room's rim, as they lay them whether built yet or not,
    // so that the regions do not depend on the order the rooms were built in.
    struct Rim
    {
        DrlgGrid* blocked;
        DrlgRoomRecord* room;
    } rim{&fill.blocked, room};
    RoomTilesForEachSharedWall(
        room,
        [](void* c, const TileEntry* e, std::int32_t ax, std::int32_t ay)
        {
        auto* r = static_cast<Rim*>(c);
        sMarkBlocked(r->blocked, r->room, e, ax, ay);
        },
        &rim);
    std::uint32_t used = 0;
    for (std::int32_t y = 0; y <= rr.height; ++y)
        for (std::int32_t x = 0; x <= rr.width; ++x)
        {
            // Each cell no earlier fill has claimed starts a new region. The start column of
            // kPassRules has 0x1 in every class, so even a wall cell claims itself and no cell is
            // left without a value.
            if (DrlgGridGet(&r->regionIds, x, y) & REGION_FILLED)
                continue;
            ++used;
            const std::uint32_t cell = DrlgGridGetOrZero(cellGrid, x, y);
            // Decided by the region's first cell in row order alone; the fill carries the result
            // to the others.
            const bool special = (cell & 0x1E0FF00) == 0x1E00000 || (cell & 0x80000000);
            fill.value =
                ((level->nextRegionId + used) & REGION_ID_MASK) | REGION_FILLED | (special ? REGION_SPECIAL : 0);
            fill.fill(x, y, CAME_START);
        }
    DrlgGridFree(pool, &fill.blocked);
    // Counts one more than the regions made. With nextRegionId 1 and three regions the ids are 2,
    // 3 and 4, the count is 4 and the next room starts from 5, so its first id is 6.
    r->regionCount = used + 1;
    level->nextRegionId += r->regionCount;
    sBuildRects(room, r);
    if (tiles)
        for (std::uint32_t i = 0; i < tiles->used[ROOM_TILES_WALLS]; ++i)
        {
            TileEntry& e = tiles->entries[ROOM_TILES_WALLS][i];
            DrlgRegionTagEntry(room, &e, rr.x + e.tileX, rr.y + e.tileY);
        }
    // Joins regions across room borders. Near rooms without regions are skipped here; when they
    // are built later, their own pass compares with this room.
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DrlgRoomRecord* near = room->nearRooms[i];
        if (!near || near == room || !near->regions || DrlgRectsApart(&rr, &near->tileRect, 1) ||
            near->level != room->level)
            continue;
        auto merge = [&](std::int32_t x, std::int32_t y)
        {
            if (!DrlgRectContainsInclusive(&near->tileRect, x, y))
                return;
            const RegionRect* mine = DrlgRegionAtTile(room, x, y);
            const RegionRect* theirs = DrlgRegionAtTile(near, x, y);
            // Both rooms have a rectangle for the same absolute tile, so differing ids there name
            // one connected region. This room takes the neighbour's id, but a special region is
            // not joined to a plain one.
            if (mine && theirs && mine->id && theirs->id && mine->id != theirs->id &&
                mine->special == theirs->special)
                DrlgRegionRename(room, mine->id, theirs->id);
        };
        for (std::int32_t x = rr.x; x <= rr.x + rr.width; ++x)
        {
            // Corners are visited by both loops, which is harmless because the ids agree after the
            // first merge.
            merge(x, rr.y);
            merge(x, rr.y + rr.height);
        }
        for (std::int32_t y = rr.y; y <= rr.y + rr.height; ++y)
        {
            merge(rr.x, y);
            merge(rr.x + rr.width, y);
        }
    }
}

// Gives the whole room one rectangle with id 1 and allocates no grids or tag table. REGION_SINGLE
// tells the lookups, tagging and renaming to treat it apart.
void DrlgRegionsSingle(DrlgRoomRecord* room)
{
    MX_CHECK(room && room->level);
    DrlgRegionsFree(room);
    RegionRecord* r = DRLG_ALLOC(sPool(room), RegionRecord);
    r->flags = REGION_SINGLE;
    r->regionCount = 1;
    RegionRect* rect = DRLG_ALLOC(sPool(room), RegionRect);
    const DrlgRect& rr = room->tileRect;
    rect->x1 = rect->clippedX1 = rr.x;
    rect->y1 = rect->clippedY1 = rr.y;
    rect->x2 = rect->clippedX2 = rr.x + rr.width;
    rect->y2 = rect->clippedY2 = rr.y + rr.height;
    rect->id = 1;
    r->rects = rect;
    room->level->nextRegionId = 1;
    room->regions = r;
}

// The rects list owns the rectangles and coverageRects only points at them, so they are freed
// through the list and just the array is freed after it. Pointers handed out by the lookups end
// here.
void DrlgRegionsFree(DrlgRoomRecord* room)
{
    if (!room || !room->regions)
        return;
    const std::uint32_t pool = sPool(room);
    RegionRecord* r = room->regions;
    if (r->flags & REGION_GRIDS)
    {
        DrlgGridFree(pool, &r->regionIds);
        DrlgGridFree(pool, &r->coverage);
    }
    while (RegionRect* rect = r->rects)
    {
        r->rects = rect->next;
        POOL_FREE(pool, rect);
    }
    if (r->coverageRects)
        POOL_FREE(pool, r->coverageRects);
    POOL_FREE(pool, r);
    room->regions = nullptr;
}

// The tile is absolute. A single-region room returns its rectangle for any position, even one
// outside the room; otherwise a tile beyond the coverage grid gives null.
const RegionRect* DrlgRegionAtTile(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y)
{
    MX_CHECK(room && room->regions);
    const RegionRecord* r = room->regions;
    if (r->flags & REGION_SINGLE)
        return r->rects;
    return sCoverage(r, x - room->tileRect.x, y - room->tileRect.y);
}

// The division rounds towards zero, so it finds the right tile for coordinates that are not
// negative.
const RegionRect* DrlgRegionAtSubtile(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y)
{
    return DrlgRegionAtTile(room, x / SUBTILES_PER_TILE, y / SUBTILES_PER_TILE);
}

// Returns -1 where no rectangle covers the position.
std::int32_t DrlgRegionIdAtSubtile(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y)
{
    const RegionRect* rect = DrlgRegionAtSubtile(room, x, y);
    return rect ? static_cast<std::int32_t>(rect->id) : -1;
}

const RegionRect* DrlgRoomRegions(const DrlgRoomRecord* room)
{
    MX_CHECK(room && room->regions);
    return room->regions->rects;
}

// Stores the rectangle's tag rather than the region id, so a later rename reaches the entry
// without touching it. The tag stays 0 for a single-region room or a tile outside the grid.
void DrlgRegionTagEntry(const DrlgRoomRecord* room, TileEntry* entry, std::int32_t x, std::int32_t y)
{
    MX_CHECK(room && entry);
    entry->region = 0;
    if (!room->regions || (room->regions->flags & REGION_SINGLE))
        return;
    const std::int32_t cx = x - room->tileRect.x, cy = y - room->tileRect.y;
    if (DrlgGridIsSet(&room->regions->coverage) && DrlgGridInBounds(&room->regions->coverage, cx, cy))
        entry->region = DrlgGridGet(&room->regions->coverage, cx, cy);
}

// Turns the tag from DrlgRegionTagEntry back into its rectangle; tags are valid only until the
// room's regions are rebuilt.
const RegionRect* DrlgRegionOfTag(const DrlgRoomRecord* room, std::uint32_t tag)
{
    if (!room || !room->regions || tag == 0 || tag > room->regions->coverageRectCount)
        return nullptr;
    return room->regions->coverageRects[tag - 1];
}

// Spreads the new id through near rooms of the same level by recursion. It ends because a renamed
// room no longer holds oldId and returns early when reached again, so oldId and newId must differ.
// Only the rectangles change: regionIds keeps the ids of the fill, and current ids must be read
// from the rectangles.
void DrlgRegionRename(DrlgRoomRecord* room, std::uint32_t oldId, std::uint32_t newId)
{
    if (!room || !room->regions || (room->regions->flags & REGION_SINGLE))
        return;
    bool renamed = false;
    for (RegionRect* rect = room->regions->rects; rect; rect = rect->next)
        if (rect->id == oldId)
        {
            rect->id = newId;
            renamed = true;
        }
    // A room without the old id also stops the spread, so rooms beyond it are reached only through
    // others that had it.
    if (!renamed)
        return;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DrlgRoomRecord* near = room->nearRooms[i];
        if (near && near != room && near->level == room->level)
            DrlgRegionRename(near, oldId, newId);
    }
}
