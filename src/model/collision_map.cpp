// Collision masks per room subtile and the footprint shapes units stamp into them.
//
// Shapes, centred on (x, y): point; cross (centre and its four axis neighbours); 3 x 3
// square. As a size 0-3: point, point, cross, square. As a pattern 0-5 for reads and tests:
// point, cross, square, cross, square, cross; when stamped, patterns 1 and 2 add the 0x1000
// walker bit (centre, or the cross of the square), 3 and 4 the 0x2000 bit that players pass,
// and pattern 0 stamps nothing. The extra bits go in and out only with a non-zero mask.
#include "model/collision_map.h"

#include <algorithm>
#include <cstring>

#include "model/room_hooks.h"
#include "util/mem.h"

namespace
{
// The room is kept beside its map so that further lookups can start from it instead of from the
// caller's room.
struct Hit
{
    DungeonRoom* room;
    CollisionMap* map;
};

// A null room, a missing hook and a map without masks all come out as null, so callers need to
// test one pointer only.
CollisionMap* MapOf(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    CollisionMap* map = (room && hooks.getMap) ? hooks.getMap(room) : nullptr;
    return (map && map->masks) ? map : nullptr;
}

// The room of (x, y) and its usable map; map null when either is missing.
Hit Find(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    DungeonRoom* found = RoomFindForSubtile(room, x, y);
    return {found, MapOf(found)};
}

// Cells lie row by row from the map's top-left corner. With the corner at (100, 200) and a width
// of 40, subtile (103, 202) is cell 2 * 40 + 3 = 83. Nothing is checked here: the caller must know
// that (x, y) is inside.
inline std::uint16_t& Cell(CollisionMap* map, std::int32_t x, std::int32_t y)
{
    return map->masks[static_cast<std::size_t>(y - map->subY) * static_cast<std::size_t>(map->subW) +
                      static_cast<std::size_t>(x - map->subX)];
}

// The edge is inclusive: subX 100 and subW 40 give 139. An empty map gives subX - 1, so no subtile
// passes as inside.
inline std::int32_t MapRight(const CollisionMap* map) { return map->subX + map->subW - 1; }
inline std::int32_t MapBottom(const CollisionMap* map) { return map->subY + map->subH - 1; }

// Get collects the masked bits of the whole rectangle, while Test gives 0 or 1 and may stop early.
// Set and Clear change cells and return 0.
enum class RectOp
{
    Get,
    Test,
    Set,
    Clear
};

// Splits the rectangle at the anchor room's right and bottom edges: the part inside, the
// columns past the right edge over the full height, the rows past the bottom over the
// clipped columns; the outer pieces start again from the anchor room.
std::uint32_t RectApply(DungeonRoom* room, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                        std::uint32_t mask, RectOp op)
{
    // An empty rectangle gives 0 without any lookup, which is why the public read and test handle
    // that case before they come here.
    if (l > r || t > b)
        return 0;
    const Hit hit = Find(room, l, t);
    // The top-left corner decides for the whole piece. Without a usable map there, a read reports
    // COLLISN_OUTSIDE whatever the mask, a test reports blocked, and Set and Clear leave the piece
    // alone.
    if (!hit.map)
        return op == RectOp::Get ? COLLISN_OUTSIDE : op == RectOp::Test ? 1u : 0u;
    CollisionMap* map = hit.map;
    // For a map covering 0 to 39 both ways and a rectangle from (38, 38) to (42, 41), cr and cb
    // are both 39. The loop takes 38-39 by 38-39, the right piece is 40-42 by 38-41 and the bottom
    // piece 38-39 by 40-41, so no cell is visited twice.
    const std::int32_t cr = std::min(r, MapRight(map));
    const std::int32_t cb = std::min(b, MapBottom(map));
    std::uint32_t acc = 0;
    const std::uint16_t m16 = static_cast<std::uint16_t>(mask);
    for (std::int32_t y = t; y <= cb; ++y)
    {
        // The corner (l, t) is known to be inside and cr is clipped, so the n cells from here stay
        // within one row of the map.
        std::uint16_t* row = &Cell(map, l, y);
        const std::int32_t n = cr - l + 1;
        switch (op)
        {
        case RectOp::Get:
        case RectOp::Test:
            for (std::int32_t i = 0; i < n; ++i)
                acc |= row[i] & mask;
            // Test is checked once per row, after the whole row has been gathered.
            if (op == RectOp::Test && acc)
                return 1;
            break;
        case RectOp::Set:
            for (std::int32_t i = 0; i < n; ++i)
                row[i] |= m16;
            break;
        case RectOp::Clear:
            for (std::int32_t i = 0; i < n; ++i)
                row[i] &= static_cast<std::uint16_t>(~m16);
            break;
        }
    }
    if (r > cr)
    {
        // The piece may itself span several rooms; the recursive call finds the room of its own
        // corner and splits again.
        const std::uint32_t v = RectApply(hit.room, cr + 1, t, r, b, mask, op);
        if (op == RectOp::Test && v)
            return 1;
        acc |= v;
    }
    if (b > cb)
    {
        // The width ends at cr, not r, because the columns past the right edge were already
        // handled down to b.
        const std::uint32_t v = RectApply(hit.room, l, cb + 1, cr, b, mask, op);
        if (op == RectOp::Test && v)
            return 1;
        acc |= v;
    }
    return op == RectOp::Test ? (acc ? 1u : 0u) : acc;
}

// Cross read: the centre's room is found once; neighbours outside its map go through the
// point query. narrow is set when the room is too thin to hold either axis pair.
std::uint16_t CrossGet(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask, bool* narrow)
{
    *narrow = false;
    const Hit hit = Find(room, x, y);
    if (!hit.map)
    {
        *narrow = true; // anchor in no room: blocked
        return static_cast<std::uint16_t>(mask);
    }
    CollisionMap* map = hit.map;
    const bool leftOut = x - 1 < map->subX, rightOut = x + 1 > MapRight(map);
    const bool topOut = y - 1 < map->subY, bottomOut = y + 1 > MapBottom(map);
    // Only a map one subtile wide or one subtile high has both neighbours of an axis outside. With
    // two subtiles at least one neighbour is inside.
    if ((leftOut && rightOut) || (topOut && bottomOut))
    {
        *narrow = true;
        return static_cast<std::uint16_t>(mask);
    }
    std::uint32_t v = Cell(map, x, y) & mask;
    // A neighbour past the edge may lie in an adjoining room, so it is looked up from the centre's
    // room. If it is in no room, COLLISN_OUTSIDE goes into the result unmasked.
    v |= leftOut ? CollisnGetMaskAt(hit.room, x - 1, y, mask) : (Cell(map, x - 1, y) & mask);
    v |= rightOut ? CollisnGetMaskAt(hit.room, x + 1, y, mask) : (Cell(map, x + 1, y) & mask);
    v |= topOut ? CollisnGetMaskAt(hit.room, x, y - 1, mask) : (Cell(map, x, y - 1) & mask);
    v |= bottomOut ? CollisnGetMaskAt(hit.room, x, y + 1, mask) : (Cell(map, x, y + 1) & mask);
    return static_cast<std::uint16_t>(v);
}

// Each of the five cells finds its own room, so a cross on a border is spread over the rooms it
// touches, and a cell in no room is skipped without stopping the others.
void CrossSetClear(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask, bool set)
{
    void (*op)(DungeonRoom*, std::int32_t, std::int32_t, std::uint32_t) =
        set ? CollisnSetMaskAt : CollisnClearMaskAt;
    op(room, x, y, mask);
    op(room, x - 1, y, mask);
    op(room, x + 1, y, mask);
    op(room, x, y - 1, mask);
    op(room, x, y + 1, mask);
}

// Unlike the cross, the square goes through one rectangle anchored at (x - 1, y - 1). If that
// corner has no usable map, none of the nine cells change.
void SquareSetClear(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask, bool set)
{
    RectApply(room, x - 1, y - 1, x + 1, y + 1, mask, set ? RectOp::Set : RectOp::Clear);
}

void PatternSetClear(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern, std::uint32_t mask,
                     bool set)
{
    // Pattern 0 ends here together with the numbers out of range, although the read and test
    // functions accept it as a point.
    if (!room || pattern < 1 || pattern > 5)
        return;
    void (*point)(DungeonRoom*, std::int32_t, std::int32_t, std::uint32_t) =
        set ? CollisnSetMaskAt : CollisnClearMaskAt;
    switch (pattern)
    {
    // Both patterns share the cross and differ only in the extra bit put on, or taken off, the
    // centre cell.
    case 1:
    case 3:
        CrossSetClear(room, x, y, mask, set);
        if (mask)
            point(room, x, y, pattern == 1 ? COLLISN_CENTRE_WALKER : COLLISN_CENTRE_PASSABLE);
        break;
    // With pattern 2 and mask 0x80 at (10, 10), all nine cells from 9 to 11 get 0x80. The centre
    // and its four axis neighbours also get COLLISN_CENTRE_WALKER, and the corners do not.
    case 2:
    case 4:
        SquareSetClear(room, x, y, mask, set);
        if (mask)
            CrossSetClear(room, x, y, pattern == 2 ? COLLISN_CENTRE_WALKER : COLLISN_CENTRE_PASSABLE, set);
        break;
    case 5:
        CrossSetClear(room, x, y, mask, set);
        break;
    }
}

void SizeSetClear(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t mask,
                  bool set)
{
    if (!room)
        return;
    switch (size)
    {
    case 1:
        (set ? CollisnSetMaskAt : CollisnClearMaskAt)(room, x, y, mask);
        break;
    case 2:
        CrossSetClear(room, x, y, mask, set);
        break;
    case 3:
        SquareSetClear(room, x, y, mask, set);
        break;
    // Size 0 falls through to here and stamps nothing, while reading size 0 looks at the point.
    default:
        break;
    }
}

// Merges one tile's 5 x 5 cells, with the top-left at (ox, oy), into the map or takes them out.
// Each cell uses its own flag byte combined with whole; with null flags, whole alone counts.
void AddBlock(CollisionMap* map, std::int32_t ox, std::int32_t oy, const std::uint8_t* flags, std::uint16_t whole,
              bool clear)
{
    // The block is clipped to the map once; the cells inside take no test each.
    // In 64 bits: a block far outside the map must not wrap into it.
    const auto r0 = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{map->subY} - oy));
    // The limit is the last row, inclusive. If the map ends at row 139 and oy is 138, r1 is 1 and
    // only rows 0 and 1 are touched.
    const auto r1 = static_cast<std::int32_t>(std::min<std::int64_t>(4, std::int64_t{MapBottom(map)} - oy));
    const auto c0 = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{map->subX} - ox));
    const auto c1 = static_cast<std::int32_t>(std::min<std::int64_t>(4, std::int64_t{MapRight(map)} - ox));
    // The limits cross when the block lies wholly beside the map; Cell must not be called then.
    if (r0 > r1 || c0 > c1)
        return;
    for (std::int32_t r = r0; r <= r1; ++r)
    {
        // The row pointer starts at the first clipped column, hence the index c - c0 below, while
        // the flag bytes are still indexed by c. Map row r = 0 uses bytes 20 to 24 and r = 4 uses
        // bytes 0 to 4.
        std::uint16_t* row = &Cell(map, ox + c0, oy + r);
        // Graphic flag bytes run bottom row first.
        const std::uint8_t* bytes = flags ? flags + (4 - r) * 5 : nullptr;
        for (std::int32_t c = c0; c <= c1; ++c)
        {
            // A zero value changes nothing in either direction; clearing removes just the bits
            // named in f and leaves the cell's others.
            const std::uint16_t f = static_cast<std::uint16_t>((bytes ? bytes[c] : 0) | whole);
            if (clear)
                row[c - c0] &= static_cast<std::uint16_t>(~f);
            else
                row[c - c0] |= f;
        }
    }
}

// Turns a tile entry's flags into bits that apply to all of its 25 cells. Entry flags 0x42, for
// example, give 0x10 | 0x01 = 0x11, and bits other than the three tested add nothing.
std::uint16_t WholeTileBits(std::uint32_t entryFlags)
{
    std::uint16_t bits = 0;
    if (entryFlags & 0x02)
        bits |= 0x10;
    if (entryFlags & 0x40)
        bits |= 0x01;
    if (entryFlags & 0x80)
        bits |= 0x04;
    return bits;
}
} // namespace

void CollisnAllocRoomMap(std::uint32_t pool, DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    // These two hooks are required, whereas stampTiles is optional and is tested separately at the
    // end.
    if (!room || !hooks.getCoords || !hooks.setMap)
        return;
    // The hook fills subtile x, y, width and height first, then the same four in tiles.
    std::int32_t c[8];
    hooks.getCoords(room, c);
    // A width or height of zero or less gives no cells; the room still gets a map, made of the
    // header alone.
    const std::size_t cells =
        (c[2] > 0 && c[3] > 0) ? static_cast<std::size_t>(c[2]) * static_cast<std::size_t>(c[3]) : 0;
    // Header and masks share one block, so a single free releases both.
    auto* block =
        static_cast<std::uint8_t*>(POOL_ALLOC(pool, sizeof(CollisionMap) + cells * sizeof(std::uint16_t), 0));
    auto* map = reinterpret_cast<CollisionMap*>(block);
    // Width and height are both forced to 0 when there are no cells. This puts the right and
    // bottom edges before the origin, and the bounds tests then reject every position.
    map->subX = c[0], map->subY = c[1], map->subW = cells ? c[2] : 0, map->subH = cells ? c[3] : 0;
    map->tileX = c[4], map->tileY = c[5], map->tileW = c[6], map->tileH = c[7];
    map->masks = reinterpret_cast<std::uint16_t*>(block + sizeof(CollisionMap));
    // Stamping only adds bits to what is there, so the masks have to start at zero.
    if (cells)
        std::memset(map->masks, 0, cells * sizeof(std::uint16_t));
    // The map is attached before the tiles are stamped, so the stamping hook can already reach it
    // through the room.
    hooks.setMap(room, map);
    if (hooks.stampTiles)
        hooks.stampTiles(room, map);
}

void CollisnFreeRoomMap(std::uint32_t pool, DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    if (!room || !hooks.getMap || !hooks.setMap)
        return;
    CollisionMap* map = hooks.getMap(room);
    if (!map)
        return;
    // The masks lie inside this block and must not be freed on their own.
    POOL_FREE(pool, map);
    // The room must drop the pointer, or later lookups through MapOf would reach freed memory.
    hooks.setMap(room, nullptr);
}

void CollisnAddRoomTiles(CollisionMap* map, DungeonRoom*, const CollisnTileEntry* tiles, std::int32_t count)
{
    if (!map || !map->masks || !tiles)
        return;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const CollisnTileEntry& e = tiles[i];
        // Entry positions are in tiles relative to the room, and a tile is five subtiles wide:
        // tileX 20 and e.x 3 give subtile 115. The sum is done in 64 bits so that large values
        // cannot overflow.
        const std::int64_t ox = (std::int64_t{map->tileX} + e.x) * 5, oy = (std::int64_t{map->tileY} + e.y) * 5;
        // Only the block's first cell is tested. Tiles starting left of or above the map are
        // skipped whole, those running over the right or bottom edge are clipped in AddBlock, and
        // the casts below are sure to fit.
        if (ox < map->subX || oy < map->subY || ox > MapRight(map) || oy > MapBottom(map))
            continue;
        AddBlock(map, static_cast<std::int32_t>(ox), static_cast<std::int32_t>(oy), e.subtileFlags,
                 WholeTileBits(e.flags), false);
    }
}

// Here x and y are subtile offsets from the map's corner, not tiles. The start may lie outside:
// with x = -2 the block's columns 0 and 1 are cut off and stamping begins at column 2.
void CollisnAddTileGraphic(CollisionMap* map, const std::uint8_t* subtileFlags, std::int32_t x, std::int32_t y)
{
    if (!map || !map->masks || !subtileFlags)
        return;
    AddBlock(map, map->subX + x, map->subY + y, subtileFlags, 0, false);
}

void CollisnReplaceTileCollision(DungeonRoom* room, const CollisnTileEntry* entry, const std::uint8_t* newFlags)
{
    CollisionMap* map = MapOf(room);
    if (!map || !entry)
        return;
    const std::int64_t ox = (std::int64_t{map->tileX} + entry->x) * 5,
                       oy = (std::int64_t{map->tileY} + entry->y) * 5;
    if (ox < map->subX || oy < map->subY || ox > MapRight(map) || oy > MapBottom(map))
        return;
    // The old bits go out before the new ones come in. If a cell changes from 0x05 to 0x01, this
    // order leaves 0x01, while the reverse would leave 0. Bits that came from the entry's
    // whole-tile flags are not touched, since whole is 0.
    AddBlock(map, static_cast<std::int32_t>(ox), static_cast<std::int32_t>(oy), entry->subtileFlags, 0, true);
    if (newFlags)
        AddBlock(map, static_cast<std::int32_t>(ox), static_cast<std::int32_t>(oy), newFlags, 0, false);
}

// A position without a usable map gives COLLISN_OUTSIDE unmasked, so the result can hold bits that
// the caller did not ask for.
std::uint16_t CollisnGetMaskAt(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    const Hit hit = Find(room, x, y);
    return hit.map ? static_cast<std::uint16_t>(Cell(hit.map, x, y) & mask) : COLLISN_OUTSIDE;
}

// A position without a usable map is ignored, which lets shapes hang over the edge of the rooms.
void CollisnSetMaskAt(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    const Hit hit = Find(room, x, y);
    if (hit.map)
        Cell(hit.map, x, y) |= static_cast<std::uint16_t>(mask);
}

// Cells hold bits, not counts: a bit goes out at once, even if several footprints had set it.
void CollisnClearMaskAt(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    const Hit hit = Find(room, x, y);
    if (hit.map)
        Cell(hit.map, x, y) &= static_cast<std::uint16_t>(~mask);
}

std::uint16_t CollisnGetMaskRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask)
{
    // An empty rectangle has no cells to read, but its corner is still looked up, so a place
    // outside the rooms is reported as such.
    if (rect.left > rect.right || rect.top > rect.bottom)
        return Find(room, rect.left, rect.top).map ? 0 : COLLISN_OUTSIDE;
    return static_cast<std::uint16_t>(
        RectApply(room, rect.left, rect.top, rect.right, rect.bottom, mask, RectOp::Get));
}

int CollisnTestRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask)
{
    // As with the read, the corner decides for an empty rectangle: free when it has a usable map,
    // blocked when it has none.
    if (rect.left > rect.right || rect.top > rect.bottom)
        return Find(room, rect.left, rect.top).map ? 0 : 1;
    return static_cast<int>(RectApply(room, rect.left, rect.top, rect.right, rect.bottom, mask, RectOp::Test));
}

void CollisnSetMaskRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask)
{
    RectApply(room, rect.left, rect.top, rect.right, rect.bottom, mask, RectOp::Set);
}

void CollisnClearMaskRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask)
{
    RectApply(room, rect.left, rect.top, rect.right, rect.bottom, mask, RectOp::Clear);
}

namespace
{
// Turns a centre and size into inclusive edges. Around x = 10 a width of 3 gives 9 to 11 and a
// width of 4 gives 8 to 11, so an even size reaches one further to the left and top.
CollisnRect SizedRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    const std::int32_t l = x - w / 2, t = y - h / 2;
    return {l, t, l + w - 1, t + h - 1};
}
} // namespace

std::uint16_t CollisnGetMaskInRect(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t w,
                                   std::int32_t h, std::uint32_t mask)
{
    if (w < 2 && h < 2)
        return CollisnGetMaskAt(room, x, y, mask);
    // A side below 1 is read as 1, so w = 0 with h = 3 reads a strip one column wide. The set and
    // clear versions do nothing for such sizes.
    return CollisnGetMaskRect(room, SizedRect(x, y, std::max(w, 1), std::max(h, 1)), mask);
}

void CollisnSetMaskInRect(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          std::uint32_t mask)
{
    if (w <= 0 || h <= 0)
        return;
    CollisnSetMaskRect(room, SizedRect(x, y, w, h), mask);
}

void CollisnClearMaskInRect(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                            std::uint32_t mask)
{
    if (w <= 0 || h <= 0)
        return;
    CollisnClearMaskRect(room, SizedRect(x, y, w, h), mask);
}

std::uint16_t CollisnGetMaskCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    // The flag is dropped here: a blocked centre or a thin room shows only as the full mask in the
    // result.
    bool narrow;
    return CrossGet(room, x, y, mask, &narrow);
}

int CollisnTestCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    bool narrow;
    const std::uint16_t v = CrossGet(room, x, y, mask, &narrow);
    // The flag is tested as well as the bits because with mask 0 the blocked cases would otherwise
    // read as free.
    return (narrow || v) ? 1 : 0;
}

void CollisnSetMaskCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    CrossSetClear(room, x, y, mask, true);
}

void CollisnClearMaskCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    CrossSetClear(room, x, y, mask, false);
}

std::uint16_t CollisnGetMaskForPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern,
                                       std::uint32_t mask)
{
    switch (pattern)
    {
    case 0:
        return CollisnGetMaskAt(room, x, y, mask);
    case 1:
    case 3:
    case 5:
        return CollisnGetMaskCross(room, x, y, mask);
    case 2:
    case 4:
        return CollisnGetMaskRect(room, {x - 1, y - 1, x + 1, y + 1}, mask);
    // An unknown pattern reads as all bits set, whatever the mask, so callers that test the result
    // see it as blocked.
    default:
        return 0xFFFF;
    }
}

int CollisnTestPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern, std::uint32_t mask)
{
    switch (pattern)
    {
    case 0:
        return CollisnGetMaskAt(room, x, y, mask) ? 1 : 0;
    case 1:
    case 3:
    case 5:
        return CollisnTestCross(room, x, y, mask);
    case 2:
    case 4:
        return CollisnTestRect(room, {x - 1, y - 1, x + 1, y + 1}, mask);
    default:
        return 1;
    }
}

void CollisnSetMaskForPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern,
                              std::uint32_t mask)
{
    PatternSetClear(room, x, y, pattern, mask, true);
}

void CollisnClearMaskForPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern,
                                std::uint32_t mask)
{
    PatternSetClear(room, x, y, pattern, mask, false);
}

std::uint16_t CollisnGetMaskForSize(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t size,
                                    std::uint32_t mask)
{
    switch (size)
    {
    case 0:
    case 1:
        return CollisnGetMaskAt(room, x, y, mask);
    case 2:
        return CollisnGetMaskCross(room, x, y, mask);
    case 3:
        return CollisnGetMaskRect(room, {x - 1, y - 1, x + 1, y + 1}, mask);
    // An unknown size reads as fully blocked but stamps nothing, so in CollisnTryMoveSizeFootprint
    // it always counts as a refused move.
    default:
        return 0xFFFF;
    }
}

void CollisnSetMaskForSize(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t size,
                           std::uint32_t mask)
{
    SizeSetClear(room, x, y, size, mask, true);
}

void CollisnClearMaskForSize(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t size,
                             std::uint32_t mask)
{
    SizeSetClear(room, x, y, size, mask, false);
}

std::uint16_t CollisnTryMoveSizeFootprint(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t nx,
                                          std::int32_t ny, std::int32_t size, std::uint32_t mask,
                                          std::uint32_t blockMask)
{
    // The unit's own footprint is lifted before the read, or it would block itself where the two
    // places overlap: a size 3 step from x = 10 to 11 shares columns 10 and 11.
    CollisnClearMaskForSize(room, x, y, size, mask);
    const std::uint16_t read = CollisnGetMaskForSize(room, nx, ny, size, blockMask);
    // Only bits 0x01 and 0x04 refuse the move and put the old footprint back. Other bits are just
    // reported: a read of 0x10 is returned although the unit has moved.
    if (read & 0x05)
        CollisnSetMaskForSize(room, x, y, size, mask);
    else
        CollisnSetMaskForSize(room, nx, ny, size, mask);
    return read;
}

std::uint16_t CollisnTryMovePatternFootprint(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t nx,
                                             std::int32_t ny, std::int32_t pattern, std::uint32_t mask,
                                             std::uint32_t blockMask)
{
    // Lifting the pattern also takes off its extra bit when mask is non-zero, so the read cannot
    // meet the unit's own marker.
    CollisnClearMaskForPattern(room, x, y, pattern, mask);
    const std::uint16_t read = CollisnGetMaskForPattern(room, nx, ny, pattern, blockMask);
    // Stricter than the size version: any bit of the read refuses the move, so 0x10 puts the old
    // footprint back here.
    if (read)
        CollisnSetMaskForPattern(room, x, y, pattern, mask);
    else
        CollisnSetMaskForPattern(room, nx, ny, pattern, mask);
    return read;
}

std::uint16_t CollisnMoveSizeFootprintTested(DungeonRoom* oldRoom, std::int32_t x, std::int32_t y,
                                             DungeonRoom* newRoom, std::int32_t nx, std::int32_t ny,
                                             std::int32_t size, std::uint32_t mask, std::uint32_t blockMask)
{
    // A null old room means there is no earlier footprint to lift; the new one is still stamped.
    if (oldRoom)
        CollisnClearMaskForSize(oldRoom, x, y, size, mask);
    // The read has to stand between the clear and the set to see neither footprint of the unit
    // itself. Its result is only returned; the move goes ahead even onto blocked cells.
    const std::uint16_t read = CollisnGetMaskForSize(newRoom, nx, ny, size, blockMask);
    CollisnSetMaskForSize(newRoom, nx, ny, size, mask);
    return read;
}

std::uint16_t CollisnMoveSizeFootprint(DungeonRoom* oldRoom, std::int32_t x, std::int32_t y, DungeonRoom* newRoom,
                                       std::int32_t nx, std::int32_t ny, std::int32_t size, std::uint32_t mask)
{
    if (oldRoom)
        CollisnClearMaskForSize(oldRoom, x, y, size, mask);
    CollisnSetMaskForSize(newRoom, nx, ny, size, mask);
    // Nothing is read on this path, so the result is 0 and says nothing about what was at the new
    // place.
    return 0;
}

void CollisnMovePatternFootprint(DungeonRoom* oldRoom, std::int32_t x, std::int32_t y, DungeonRoom* newRoom,
                                 std::int32_t nx, std::int32_t ny, std::int32_t pattern, std::uint32_t mask)
{
    // Unlike the size versions, a null old room cancels the whole move and the new place is not
    // stamped either.
    if (!oldRoom)
        return;
    // Clearing must come first because the shapes can overlap. For pattern 5 moved from (10, 10)
    // to (11, 10), those two cells belong to both crosses and would lose their bits in the reverse
    // order.
    CollisnClearMaskForPattern(oldRoom, x, y, pattern, mask);
    CollisnSetMaskForPattern(newRoom, nx, ny, pattern, mask);
}
