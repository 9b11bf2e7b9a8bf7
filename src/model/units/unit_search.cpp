// Unit searches, distances and reach; see unit_search.h.
#include "model/units/unit_search.h"

#include <algorithm>
#include <cstdlib>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/monster_class.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/items/equipment_rules.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "tables/composit.h"
#include "tables/expanding_field.h"
#include "tables/items/items.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/mem.h"

namespace
{
constexpr std::uint32_t kPlayerDead = 17;
constexpr std::uint32_t kMonsterDead = 12;
constexpr std::uint32_t kModeDeath = 0;
constexpr std::uint16_t kFieldBlockBit = 0x4;
// Shares bits with the door masks 0x0804 and 0x0806 from UnitsGetCollisionMask and none with
// 0x0400, the mask of a door that blocks neither vision nor missiles.
constexpr std::uint32_t kMeleeLineMask = 0x804;
constexpr std::int32_t kNearestDefault = 0x10000;
constexpr std::int32_t kTwoHandedWeaponClass = 6;
constexpr std::uint8_t kMeleeRangeByWeapon = 255;

// The small-distance table of near units, [dy][dx]; -1 where the footprints touch.
constexpr std::int8_t kNearDistance[8][8] = {
    {-1, -1, -1, 0, 2, 4, 6, 8}, {-1, -1, 0, 1, 2, 4, 6, 8}, {-1, 0, 0, 2, 3, 5, 7, 8},
    {0, 1, 2, 2, 4, 5, 7, 8},    {2, 2, 3, 4, 5, 6, 7, 9},   {4, 4, 5, 5, 6, 7, 8, 9},
    {6, 6, 7, 7, 7, 8, 10, 10},  {8, 8, 8, 8, 9, 9, 10, 11},
};

struct Rect
{
    std::int32_t x, y, w, h;
};

Rect RoomRect(DungeonRoom* room)
{
    std::int32_t c[8] = {};
    if (RoomGetHooks().getCoords)
        RoomGetHooks().getCoords(room, c);
    return {c[0], c[1], c[2], c[3]};
}

// Touching edges count as overlap. For a room from x = 0 to 40 and radius 2, a centre at x = 42
// still overlaps because 40 > 40 is false; one at 43 does not.
bool Overlaps(const Rect& r, std::int32_t x, std::int32_t y, std::int32_t radius)
{
    return !(x + radius < r.x || x - radius > r.x + r.w || y + radius < r.y || y - radius > r.y + r.h);
}

bool IsTown(DungeonRoom* room) { return room && RoomGetHooks().isTownRoom && RoomGetHooks().isTownRoom(room); }

Unit* FirstUnit(DungeonRoom* room)
{
    Unit** head = RoomGetHooks().unitListHead ? RoomGetHooks().unitListHead(room) : nullptr;
    return head ? *head : nullptr;
}

// The count can be looped over as it stands: it is 0 when there is no room, hook or list, and
// never negative.
std::int32_t NearRooms(DungeonRoom* room, DungeonRoom* const** rooms)
{
    *rooms = nullptr;
    if (!room || !RoomGetHooks().getNearRooms)
        return 0;
    const std::int32_t n = RoomGetHooks().getNearRooms(room, rooms);
    return *rooms ? std::max(n, 0) : 0;
}

std::int32_t Axis(std::int32_t a, std::int32_t b) { return std::abs(a - b); }

// The usual spread of the axis differences: the larger counts whole, the smaller half.
std::int32_t Spread(std::int32_t dx, std::int32_t dy) { return (2 * std::max(dx, dy) + std::min(dx, dy)) / 2; }

// A player or monster in mode 0 passes neither as living nor as dead: without UNITFIND_DEAD both
// mode 0 and the dead mode are refused, and with it only the dead mode passes. skipUnit is
// compared for players alone.
bool AcceptByType(Unit* unit, const UnitFindFilter* filter)
{
    const std::uint32_t f = filter->filterFlags;
    const bool dead = f & UNITFIND_DEAD;
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
        if (!(f & UNITFIND_PLAYERS) || unit == filter->skipUnit)
            return false;
        return dead ? unit->mode == kPlayerDead : (unit->mode != kModeDeath && unit->mode != kPlayerDead);
    case UNIT_MONSTER:
        if (!(f & UNITFIND_MONSTERS))
            return false;
        if (dead ? unit->mode != kMonsterDead : (unit->mode == kModeDeath || unit->mode == kMonsterDead))
            return false;
        return !(f & UNITFIND_UNDEAD) || MonstersIsUndead(unit);
    case UNIT_MISSILE:
    {
        if (!(f & UNITFIND_MISSILES))
            return false;
        const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
        return row && !(row->wFlags & MISSILES_FLAG_EXPLOSION);
    }
    case UNIT_OBJECT:
        return f & UNITFIND_OBJECTS;
    case UNIT_ITEM:
        return f & UNITFIND_ITEMS;
    default:
        return false;
    }
}

bool FieldBlocked(Unit* unit, const UnitFindFilter* filter)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room || !filter->field)
        return false;
    std::int32_t x = UnitsGetX(unit), y = UnitsGetY(unit);
    // The unit's own cell is tested before the first step, so at least one cell is checked even if
    // the field has no further positions.
    do
    {
        if (CollisnGetMaskAt(room, x, y, kFieldBlockBit) == kFieldBlockBit)
            return true;
    } while (FieldNextPosition(filter->field, &x, &y));
    return false;
}

void Append(UnitFindSearch* search, Unit* unit)
{
    if (search->count >= search->capacity)
    {
        // Growing may move the array, so a copy of search->results taken before a run may be stale
        // after it.
        const std::uint32_t grown = search->count + UNITFIND_RESULT_STEP;
        search->results = static_cast<Unit**>(
            MemRealloc(search->pool, search->results, grown * sizeof(Unit*), __FILE__, __LINE__, 0));
        MX_CHECK(search->results);
        search->capacity = grown;
    }
    search->results[search->count++] = unit;
}

// k joins the radius class and unit size as built in UnitsFindNearPoint; ax and ay are absolute
// offsets. The shapes are one cell (0), a plus of 5 cells (1, 3), 3 by 3 (2, 6), a diamond of 13
// (4), 5 by 5 without corners (5, 7) and the full 5 by 5 (8). Swapping radius class and size gives
// the same shape.
bool InFootprintArea(std::int32_t k, std::int32_t ax, std::int32_t ay)
{
    const std::int32_t d = ax + ay;
    switch (k)
    {
    case 0:
        return d == 0;
    case 1:
    case 3:
        return d < 2;
    case 2:
    case 6:
        return ax <= 1 && ay <= 1;
    case 4:
        return d <= 2;
    case 5:
    case 7:
        return (ax <= 2 && ay < 2) || (ay <= 2 && ax < 2);
    case 8:
        return ax <= 2 && ay <= 2;
    default:
        return false;
    }
}

bool TakesPartNearPoint(Unit* unit)
{
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
        return unit->mode != kModeDeath && unit->mode != kPlayerDead;
    case UNIT_MONSTER:
        return unit->mode != kModeDeath && unit->mode != kMonsterDead;
    case UNIT_MISSILE:
        return true;
    default:
        return false;
    }
}
} // namespace

// The buffer allocated here is given back by UnitFindsFreeSearch. The whole struct is overwritten,
// so free an earlier buffer first and set searchFlags afterwards. With a null callback, argument
// must point to a UnitFindFilter.
void UnitFindsInitSearch(std::uint32_t pool, UnitFindSearch* search, DungeonRoom* room, std::int32_t x,
                         std::int32_t y, std::int32_t radius, UnitFindCallback callback, void* argument)
{
    MX_CHECK(search);
    auto* results = static_cast<Unit**>(POOL_ALLOC(pool, UNITFIND_RESULT_STEP * sizeof(Unit*), 0));
    MX_CHECK(results);
    std::fill(results, results + UNITFIND_RESULT_STEP, nullptr);
    *search = {};
    search->pool = pool;
    search->results = results;
    search->room = room;
    search->callback = callback;
    search->argument = argument;
    search->capacity = UNITFIND_RESULT_STEP;
    search->x = x;
    search->y = y;
    search->radius = radius;
}

// May be repeated on one search: count restarts at 0 and the buffer is reused. The filter's own
// count is not reset here, so a UNITFIND_MAX_COUNT limit carries on from the previous run.
std::uint32_t UnitFindsRunSearch(UnitFindSearch* search)
{
    MX_CHECK(search);
    search->count = 0;
    if (!search->room)
        return 0;
    const std::int32_t x = search->x, y = search->y, r = search->radius;
    const Rect home = RoomRect(search->room);
    // The search's own room serves as a list of one. In a room from 0 to 40 with the centre at 20,
    // radius 19 keeps this list, while radius 20 touches the edge and switches to the near rooms.
    DungeonRoom* const* rooms = &search->room;
    std::int32_t roomCount = 1;
    // A square strictly inside the room needs no neighbours.
    if (!(x - r > home.x && y - r > home.y && x + r < home.x + home.w && y + r < home.y + home.h))
        roomCount = NearRooms(search->room, &rooms);
    for (std::int32_t i = 0; i < roomCount; ++i)
    {
        DungeonRoom* room = rooms[i];
        if (!room || ((search->searchFlags & UNITFIND_SKIP_TOWN_ROOMS) && IsTown(room)))
            continue;
        // Rules out whole rooms only. A callback gets each unit of an overlapping room and must
        // test the distance itself; UnitFindsTestUnit does so for the filter.
        if (!Overlaps(RoomRect(room), x, y, r))
            continue;
        for (Unit* unit = FirstUnit(room); unit;)
        {
            Unit* next = unit->nextInRoom; // the filter may move the unit
            const int accepted = search->callback
                                     ? search->callback(unit, search->argument)
                                     : UnitFindsTestUnit(unit, static_cast<UnitFindFilter*>(search->argument));
            if (accepted)
                Append(search, unit);
            unit = next;
        }
    }
    return search->count;
}

// The cleared pointer makes a second call do nothing. The capacity is kept, so the search needs
// UnitFindsInitSearch before it can run again.
void UnitFindsFreeSearch(UnitFindSearch* search)
{
    if (!search || !search->results)
        return;
    POOL_FREE(search->pool, search->results);
    search->results = nullptr;
}

// The count rises only after the last test, so refused units do not use up maxCount. The field
// walk and the reject callback run just for units that passed the tests before them.
int UnitFindsTestUnit(Unit* unit, UnitFindFilter* filter)
{
    if (!filter || !unit)
        return 0;
    const std::uint32_t f = filter->filterFlags;
    if ((f & UNITFIND_MAX_COUNT) && filter->count >= filter->maxCount)
        return 0;
    // The squares are taken in 64 bits so that large offsets do not overflow. The radius is
    // inclusive: offset (3, 4) with radius 5 compares 25 > 25 and passes.
    const std::int64_t dx = UnitsGetX(unit) - filter->x, dy = UnitsGetY(unit) - filter->y;
    if (dx * dx + dy * dy > std::int64_t(filter->radius) * filter->radius)
        return 0;
    if (!AcceptByType(unit, filter))
        return 0;
    if ((f & UNITFIND_FLAG_TARGETABLE) && !(unit->flags & UNITFLAG_TARGETABLE))
        return 0;
    if ((f & UNITFIND_FLAG_TARGETABLE2) && !(unit->flags & UNITFLAG_TARGETABLE2))
        return 0;
    if ((f & UNITFIND_NOT_IN_TOWN) && IsTown(UnitsGetRoom(unit)))
        return 0;
    if ((f & UNITFIND_FIELD_CLEAR) && FieldBlocked(unit, filter))
        return 0;
    if ((f & UNITFIND_REJECT_CALLBACK) && filter->reject && filter->reject(unit, filter))
        return 0;
    ++filter->count;
    return 1;
}

// The distance limit is exclusive and ties keep the first unit found. The unit itself is a
// candidate when its room is among those searched, so the filter must refuse it where it is not
// wanted.
Unit* UnitFindsFindNearest(Unit* unit, std::int32_t x, std::int32_t y, std::int32_t maxDistance,
                           int (*filter)(Unit* candidate, Unit* unit))
{
    MX_CHECK(unit);
    DungeonRoom* room = UnitsGetRoom(unit);
    MX_CHECK(room);
    std::int32_t best = maxDistance ? maxDistance : kNearestDefault;
    Unit* found = nullptr;
    DungeonRoom* const* rooms = nullptr;
    const std::int32_t n = NearRooms(room, &rooms);
    for (std::int32_t i = 0; i < n; ++i)
        for (Unit* candidate = rooms[i] ? FirstUnit(rooms[i]) : nullptr; candidate;
             candidate = candidate->nextInRoom)
        {
            const std::int32_t d = UnitsGetDistanceToPoint(candidate, x, y);
            if (d < best && (!filter || filter(candidate, unit)))
            {
                best = d;
                found = candidate;
            }
        }
    return found;
}

// Returns the first match in room and list order, which need not be the nearest.
Unit* UnitFindsFindInNearRooms(DungeonRoom* room, std::uint32_t unitType, std::uint32_t classId)
{
    MX_CHECK(room);
    DungeonRoom* const* rooms = nullptr;
    const std::int32_t n = NearRooms(room, &rooms);
    for (std::int32_t i = 0; i < n; ++i)
        for (Unit* unit = rooms[i] ? FirstUnit(rooms[i]) : nullptr; unit; unit = unit->nextInRoom)
            if (unit->unitType == unitType && unit->classId == classId)
                return unit;
    return nullptr;
}

int UnitFindsIsInNearRooms(Unit* unit, Unit* other)
{
    MX_CHECK(unit && other);
    DungeonRoom* room = UnitsGetRoom(unit);
    DungeonRoom* otherRoom = UnitsGetRoom(other);
    if (!room || !otherRoom)
        return 0;
    DungeonRoom* const* rooms = nullptr;
    const std::int32_t n = NearRooms(otherRoom, &rooms);
    return std::find(rooms, rooms + n, room) != rooms + n;
}

Unit* UnitsFindNearPoint(DungeonRoom* room, std::int32_t x, std::int32_t y, UnitFindCallback callback,
                         void* argument, std::int32_t radiusClass)
{
    if (!room || radiusClass < 1 || radiusClass > 3)
        return nullptr;
    DungeonRoom* const* rooms = nullptr;
    const std::int32_t n = NearRooms(room, &rooms);
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The widest shape in InFootprintArea reaches 2 cells, so a room farther away than that
        // cannot hold a match.
        if (!rooms[i] || !Overlaps(RoomRect(rooms[i]), x, y, 2))
            continue;
        for (Unit* unit = FirstUnit(rooms[i]); unit; unit = unit->nextInRoom)
        {
            if (!TakesPartNearPoint(unit))
                continue;
            // Larger units count as size 3, which keeps k within 0..8. Radius class 2 with unit
            // size 3 gives k = 3 * 1 + 3 - 1 = 5.
            const std::int32_t s = std::min(UnitsGetSizeX(unit), 3);
            if (s < 1)
                continue;
            const std::int32_t k = 3 * (radiusClass - 1) + s - 1;
            if (InFootprintArea(k, Axis(x, UnitsGetX(unit)), Axis(y, UnitsGetY(unit))) &&
                (!callback || callback(unit, argument)))
                return unit;
        }
    }
    return nullptr;
}

std::int32_t UnitsDistanceForOffsets(std::int32_t dx, std::int32_t dy, std::int32_t sa, std::int32_t sb)
{
    if (dx < 8 && dy < 8 && sa < 4 && sb < 4)
    {
        const std::int32_t v = kNearDistance[dy][dx];
        if (v < 0)
            return 0;
        // A size of 3 on either side takes one off, a size under 2 adds one. dx = 3, dy = 1 reads
        // 1 from the table: sizes 2 and 2 give 1, sizes 3 and 2 give 0, sizes 1 and 2 give 2.
        // Touching footprints have already returned 0.
        const std::int32_t c3 = (sa == 3 || sb == 3) ? 1 : 0;
        const std::int32_t c1 = (sa < 2 || sb < 2) ? 1 : 0;
        return std::max(v - c3, 0) + c1;
    }
    // Farther out, half of each size comes off both axes. dx = 10, dy = 4 with sizes 2 and 2
    // leaves 8 and 2, so the result is 2 * 8 + 2 = 18, twice the 9 that UnitsGetEdgeDistance
    // gives.
    const std::int32_t half = sa / 2 + sb / 2;
    const std::int32_t gx = std::max(dx - half, 0), gy = std::max(dy - half, 0);
    return 2 * std::max(gx, gy) + std::min(gx, gy);
}

std::int32_t UnitsGetDistance(Unit* a, Unit* b)
{
    return UnitsDistanceForOffsets(Axis(UnitsGetX(a), UnitsGetX(b)), Axis(UnitsGetY(a), UnitsGetY(b)),
                                   UnitsGetSizeX(a), UnitsGetSizeX(b));
}

std::int32_t UnitsGetEdgeDistance(Unit* a, Unit* b)
{
    const std::int32_t half = UnitsGetSizeX(a) / 2 + UnitsGetSizeX(b) / 2;
    const std::int32_t gx = std::max(Axis(UnitsGetX(a), UnitsGetX(b)) - half, 0);
    const std::int32_t gy = std::max(Axis(UnitsGetY(a), UnitsGetY(b)) - half, 0);
    return Spread(gx, gy);
}

// Measured from the unit's position with no allowance for its size: offsets 10 and 4 give (20 + 4)
// / 2 = 12.
std::int32_t UnitsGetDistanceToPoint(Unit* unit, std::int32_t x, std::int32_t y)
{
    return Spread(Axis(UnitsGetX(unit), x), Axis(UnitsGetY(unit), y));
}

int UnitsIsNearPointList(Unit* unit, const std::int32_t point[2], std::int32_t r)
{
    const std::int64_t dx = UnitsGetX(unit) - point[0], dy = UnitsGetY(unit) - point[1];
    return dx * dx + dy * dy <= std::int64_t(r) * r;
}

int UnitsIsInObjectRange(Unit* unit, Unit* object)
{
    if (!unit || !object || object->unitType != UNIT_OBJECT)
        return 0;
    if (UnitsGetDistance(unit, object) == 0)
        return 1;
    const std::int32_t sx = UnitsGetSizeX(object), sy = UnitsGetSizeY(object);
    const std::int32_t left = UnitsGetX(object) - sx / 2, top = UnitsGetY(object) - sy / 2;
    const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit);
    // An object at (50, 50) of size 4 by 2 has left = 48 and top = 49, so the outer box is x
    // 46..54, y 47..53. A unit larger than 2 needs no more; a smaller one also needs y in 48..52
    // or x in 47..53, which cuts off the corners: (46, 47) fails, (46, 50) passes.
    if (sx >= 1 && sy >= 1)
    {
        if (ux < left - 2 || ux > left + sx + 2 || uy < top - 2 || uy > top + sy + 2)
            return 0;
        if (UnitsGetSizeX(unit) > 2)
            return 1;
        if (top - 1 <= uy && uy <= top + sy + 1)
            return 1;
        return left - 1 <= ux && ux <= left + sx + 1;
    }
    return left - 1 <= ux && ux <= left + 1 && top - 1 <= uy && uy <= top + 1;
}

std::int32_t UnitsGetMeleeRange(Unit* unit)
{
    MX_CHECK(unit);
    if (unit->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        if (!looks)
            return 0;
        // 255 is not a range here; it leaves the choice to the base weapon class, where class 6
        // gives 2 and the others 0.
        if (looks->nMeleeRng != kMeleeRangeByWeapon)
            return looks->nMeleeRng;
        return CompositGetWeaponClassNumber(looks->dwBaseW) == kTwoHandedWeaponClass ? 2 : 0;
    }
    if (unit->unitType == UNIT_PLAYER)
    {
        Unit* weapon = nullptr;
        if (unit->inventory)
            InventoryGetHandWeapon(unit->inventory, &weapon, nullptr, nullptr);
        const ItemsRecord* row = weapon ? DataTblsGetItemRecord(weapon->classId) : nullptr;
        return row ? row->nRangeAdder : 0;
    }
    return 0;
}

int UnitsIsInMeleeRange(Unit* attacker, Unit* target, std::int32_t extra)
{
    if (!attacker || !target)
        return 0;
    const std::int32_t range = UnitsGetMeleeRange(attacker);
    const std::int32_t d = UnitsGetDistance(attacker, target);
    if (target->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(target->classId));
        // These base ids get an allowance of 8 that ignores extra and skips the line test: with
        // range 2, d = 9 is still in reach.
        if (row && (row->nBaseId == 258 || row->nBaseId == 261) && range + 8 > d)
            return 1;
    }
    // Touching units need no line test. Otherwise range 2 with extra 0 allows d up to 3, and only
    // then is the line traced.
    if (d < 1)
        return 1;
    if (d > extra + range + 1)
        return 0;
    return !UnitsIsLineToUnitBlocked(attacker, target, kMeleeLineMask);
}

// Returns 0 for a free line. Sizes above 2 count as 2, and units too close for a gap between their
// footprints count as free without a trace.
int UnitsTestLineBetweenFootprints(std::int32_t x1, std::int32_t y1, std::int32_t size1, std::int32_t x2,
                                   std::int32_t y2, std::int32_t size2, DungeonRoom* room, std::uint32_t mask)
{
    const std::int32_t dx = Axis(x1, x2), dy = Axis(y1, y2);
    const std::int32_t s1 = std::min(size1, 2), s2 = std::min(size2, 2);
    if (dx + dy < s1 + s2)
        return 0;
    if (s1 || s2)
    {
        // The ends move out of the footprints along the longer axis, or along both when they are
        // equal. From (10, 10) to (20, 13) with sizes 2 and 2, the trace runs from (12, 10) to
        // (18, 13).
        if (dx >= dy)
        {
            const std::int32_t towards = x2 > x1 ? 1 : -1;
            x1 += towards * s1;
            x2 -= towards * s2;
        }
        if (dy >= dx)
        {
            const std::int32_t towards = y2 > y1 ? 1 : -1;
            y1 += towards * s1;
            y2 -= towards * s2;
        }
    }
    const CollisnPoint start{x1, y1};
    CollisnPoint end{x2, y2};
    return CollisnTraceLine(room, &start, &end, mask);
}

// The point is given a footprint of 2, the size of a player. A null unit or one without a room
// counts as not blocked.
int UnitsIsLineToPointBlocked(Unit* unit, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    if (!unit || !UnitsGetRoom(unit))
        return 0;
    return UnitsTestLineBetweenFootprints(UnitsGetX(unit), UnitsGetY(unit), UnitsGetSizeX(unit), x, y, 2,
                                          UnitsGetRoom(unit), mask);
}

int UnitsIsLineToUnitBlocked(Unit* a, Unit* b, std::uint32_t mask)
{
    MX_CHECK(a && b);
    if (!UnitsGetRoom(a))
        return 0;
    return UnitsTestLineBetweenFootprints(UnitsGetX(a), UnitsGetY(a), UnitsGetSizeX(a), UnitsGetX(b), UnitsGetY(b),
                                          UnitsGetSizeX(b), UnitsGetRoom(a), mask);
}

int UnitsIsLineToUnitBlockedEx(Unit* a, Unit* b, std::uint32_t mask)
{
    if (!a || !b || !UnitsGetRoom(a))
        return 0;
    // Each unit's own footprint must not stop the line.
    const bool liftA = UnitsGetCollisionMask(a) & mask;
    // A footprint that shares no bit with the mask stays on the map and must not be added again
    // below.
    const bool liftB = UnitsGetCollisionMask(b) & mask;
    if (liftA)
        PathRemoveUnitCollision(a, 0);
    if (liftB)
        PathRemoveUnitCollision(b, 0);
    const int blocked = UnitsIsLineToUnitBlocked(a, b, mask);
    // What was lifted has to go back before returning, or the map would no longer show the unit.
    if (liftB)
        PathAddUnitCollision(b);
    if (liftA)
        PathAddUnitCollision(a);
    return blocked;
}
