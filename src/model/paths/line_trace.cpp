// Line traces and free-spot searches.
#include "model/paths/line_trace.h"

#include <cstdlib>

#include "model/collision_map.h"
#include "model/room_hooks.h"
#include "platform/fatal.h"
#include "tables/expanding_field.h"

// Walks lines over the collision maps and looks for free spots around a point, moving from room to
// room as it goes. The trace steps one subtile at a time along the longer axis, and an error sum
// decides when the shorter one moves too: (0,0) to (4,2) visits (1,0), (2,1), (3,1) and (4,2).
// Both ends are tested, so a masked bit under the start blocks at once. The ring search does the
// work for four thin wrappers, while CollisnFindFreeSpotAround scans a grid of its own.
int CollisnTraceLine(DungeonRoom* room, const CollisnPoint* start, CollisnPoint* end, std::uint32_t mask)
{
    DungeonRoom* current = RoomFindForSubtile(room, start->x, start->y);
    if (!current)
    {
        *end = *start;
        return 1;
    }
    // Widened before subtracting, since the difference of two 32-bit coordinates may not fit in 32
    // bits.
    const std::int64_t dx = std::int64_t{end->x} - start->x, dy = std::int64_t{end->y} - start->y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy),
                       minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const std::int32_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1, sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    std::int32_t x = start->x, y = start->y;
    std::int64_t error = 0;
    for (std::int64_t i = 0; i <= major; ++i)
    {
        // The room is looked up again only when the line leaves it, which keeps the other steps
        // cheap.
        if (!RoomHoldsSubtile(current, x, y))
        {
            current = RoomFindForSubtile(current, x, y);
            if (!current)
            {
                *end = {x, y};
                return 1;
            }
        }
        if (CollisnGetMaskAt(current, x, y, mask))
        {
            *end = {x, y};
            return 1;
        }
        error += minor;
        // minor never exceeds major, so one sideways step per round is enough. Without the major >
        // 0 test, a line of zero length would pass 0 >= 0.
        if (error >= major && major > 0)
        {
            (xMajor ? y : x) += sMinor;
            error -= major;
        }
        (xMajor ? x : y) += sMajor;
    }
    return 0;
}

namespace
{
// Adapts the room lookup to the callback form the expanding field takes, with the room as an
// untyped pointer. It reads a single subtile, so the field's walk ignores the unit's size.
std::uint32_t FieldTest(void* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    return CollisnGetMaskAt(static_cast<DungeonRoom*>(room), x, y, mask);
}
} // namespace

// Tests the starting point, then square rings around it, and stops after the first ring with a
// hit. Distance is compared only within that ring: a free corner at (3,3) wins over (4,0), which
// lies one ring further out. maxDistance is exclusive.
DungeonRoom* CollisnFindFreeSpotEx(DungeonRoom* room, CollisnPoint* point, const CollisnPoint* fieldCentre,
                                   std::int32_t size, std::uint32_t mask, std::uint32_t fieldMask, int fallback,
                                   std::int32_t maxDistance, std::int32_t step, bool* found)
{
    MX_CHECK(point);
    if (found)
        *found = false;
    // A step of 0 would never advance the loops below.
    if (step < 1)
        step = 1;
    const CollisnPoint o = *point;
    FieldCursor* field = nullptr;
    if (fieldCentre)
    {
        FieldSetCollisionTest(FieldTest);
        field = FieldAlloc();
        FieldSetCenter(field, fieldCentre->x, fieldCentre->y);
    }
    // The size test runs first, so the costlier field walk is made only for spots that fit.
    auto clear = [&](DungeonRoom* r, std::int32_t x, std::int32_t y)
    {
        return CollisnGetMaskForSize(r, x, y, size, mask) == 0 &&
               (!field || !FieldFindFreeSpot(field, r, x, y, fieldMask));
    };
    DungeonRoom* originRoom = RoomFindForSubtile(room, o.x, o.y);
    if (originRoom && clear(originRoom, o.x, o.y))
    {
        if (field)
            FieldFree(field);
        if (found)
            *found = true;
        return originRoom;
    }
    // Used as the starting room for each lookup and moved along with the scan, so it ends as the
    // room of the last subtile found, not of the best one.
    DungeonRoom* current = originRoom ? originRoom : room;
    bool have = false;
    CollisnPoint best{};
    std::int64_t bestDistance = 0;
    auto consider = [&](std::int32_t x, std::int32_t y)
    {
        if (!current)
            return;
        DungeonRoom* holder = RoomFindForSubtile(current, x, y);
        if (!holder)
            return;
        current = holder;
        if (!clear(holder, x, y))
            return;
        const std::int64_t d = std::llabs(std::int64_t{x} - o.x) + std::llabs(std::int64_t{y} - o.y);
        // Strictly less, so the first of equals stays. If all of ring 1 is free, (-1,0) replaces
        // the corner (-1,-1) and then holds against the other three neighbours.
        if (!have || d < bestDistance)
        {
            have = true;
            best = {x, y};
            bestDistance = d;
        }
    };
    // With step 2 the rings are 1, 3, 5 and so on, and ring 3 tests offsets -3, -1, 1 and 3 on its
    // vertical sides.
    for (std::int32_t r = 1; r < maxDistance && !have; r += step)
    {
        for (std::int32_t y = o.y - r; y <= o.y + r; y += step)
        {
            consider(o.x - r, y);
            consider(o.x + r, y);
        }
        // Starts one subtile in, because the vertical sides have already taken the corners.
        for (std::int32_t x = o.x - (r - 1); x <= o.x + (r - 1); x += step)
        {
            consider(x, o.y - r);
            consider(x, o.y + r);
        }
    }
    if (field)
        FieldFree(field);
    if (have)
    {
        *point = best;
        if (found)
            *found = true;
        // current may have moved past the best spot's room, so the room is looked up afresh.
        return current ? RoomFindForSubtile(current, best.x, best.y) : nullptr;
    }
    // Nothing free: the fallback answers with the starting room, and says so only via found.
    return (fallback && originRoom) ? originRoom : nullptr;
}

DungeonRoom* CollisnFindFreeSpot(DungeonRoom* room, CollisnPoint* point, std::int32_t size, std::uint32_t mask,
                                 int fallback)
{
    return CollisnFindFreeSpotEx(room, point, nullptr, size, mask, 0, fallback, 50, 1);
}

// A maxDistance of 5 searches rings 1 to 4; 1 or less tests the starting point alone.
DungeonRoom* CollisnFindFreeSpotInRadius(DungeonRoom* room, CollisnPoint* point, std::int32_t size,
                                         std::uint32_t mask, int fallback, std::int32_t maxDistance)
{
    return CollisnFindFreeSpotEx(room, point, nullptr, size, mask, 0, fallback, maxDistance, 1);
}

DungeonRoom* CollisnFindFreeSpotSpaced(DungeonRoom* room, CollisnPoint* point, std::int32_t size,
                                       std::uint32_t mask, std::int32_t step)
{
    return CollisnFindFreeSpotEx(room, point, nullptr, size, mask, 0, 0, 50, step);
}

// The fallback is on and found is not passed on, so the starting room with *point unchanged can
// mean a free start or no free spot.
DungeonRoom* CollisnFindFreeSpotNear(DungeonRoom* room, CollisnPoint* point, const CollisnPoint* fieldCentre,
                                     std::int32_t size, std::uint32_t mask, std::uint32_t fieldMask)
{
    return CollisnFindFreeSpotEx(room, point, fieldCentre, size, mask, fieldMask, 1, 50, 1);
}

// Takes the first free square in scan order, not the nearest. Offsets run from -k up to k - 1 in
// twos: k = 1 tests only (-1,-1), and the point itself comes up at k = 2.
void CollisnFindFreeSpotAround(DungeonRoom* room, CollisnPoint* point, std::int32_t size, std::uint32_t mask,
                               DungeonRoom** outRoom)
{
    const CollisnPoint o = *point;
    const std::int32_t side = size + 2;
    *outRoom = nullptr;
    for (std::int32_t k = 1; k <= 49; ++k)
    {
        for (std::int32_t dy = -k; dy < k; dy += 2)
        {
            DungeonRoom* rowRoom = RoomFindForSubtile(room, o.x - k, o.y + dy);
            for (std::int32_t dx = -k; dx < k; dx += 2)
            {
                // *point follows each candidate, so after a search without success it rests at the
                // last one, +47 on both axes. Callers that need the starting point must keep a
                // copy.
                const CollisnPoint c{o.x + dx, o.y + dy};
                *point = c;
                DungeonRoom* holder = RoomFindForSubtile(room, c.x, c.y);
                // A second try from the row's own room, which may reach subtiles that the lookup
                // from the caller's room did not.
                if (!holder)
                    holder = RoomFindForSubtile(rowRoom, c.x, c.y);
                if (!holder)
                    continue;
                if (!rowRoom)
                    rowRoom = holder;
                if (CollisnGetMaskInRect(holder, c.x, c.y, side, side, mask) == 0)
                {
                    *outRoom = holder;
                    return;
                }
            }
        }
    }
}
