// Unit positions over either record, footprint sizes and masks, and room membership.
#include "model/units/unit_position.h"

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/mem.h"

namespace
{
// A monster with this alignment counts as a player in its room's player count; a monster with
// another alignment does not.
constexpr std::int32_t kAlignedWithPlayers = 2;

bool CountsAsPlayer(Unit* unit)
{
    if (unit->unitType != UNIT_MONSTER)
        return unit->unitType == UNIT_PLAYER;
    return StatsGetUnitAlignment(unit) == kAlignedWithPlayers;
}
} // namespace

// The unit type is tested before the cast because unit->position does not say which record it
// holds. Null comes back for a null unit, a path unit or a static unit without a record, so
// callers can use the result to choose between the two records.
StaticPosition* UnitsGetStaticPosition(Unit* unit)
{
    return (unit && UnitsIsStaticType(unit->unitType)) ? static_cast<StaticPosition*>(unit->position) : nullptr;
}

// The result carries 16 fraction bits. A static unit stands on whole coordinates, so x = 100 gives
// 100 << 16 = 6553600; without a record it reads as 0.
std::uint32_t UnitsGetPreciseX(Unit* unit)
{
    MX_CHECK(unit);
    if (UnitsIsStaticType(unit->unitType))
        return unit->position ? static_cast<StaticPosition*>(unit->position)->x << 16 : 0;
    return PathGetPreciseX(UnitsGetPath(unit));
}

std::uint32_t UnitsGetPreciseY(Unit* unit)
{
    MX_CHECK(unit);
    if (UnitsIsStaticType(unit->unitType))
        return unit->position ? static_cast<StaticPosition*>(unit->position)->y << 16 : 0;
    return PathGetPreciseY(UnitsGetPath(unit));
}

// A unit without a record yields (0, 0), which callers cannot tell from a unit standing at the
// origin.
void UnitsGetCoords(Unit* unit, UnitPoint* point)
{
    MX_CHECK(unit && point);
    *point = {0, 0};
    if (UnitsIsStaticType(unit->unitType))
    {
        if (const StaticPosition* pos = UnitsGetStaticPosition(unit))
            *point = {static_cast<std::int32_t>(pos->x), static_cast<std::int32_t>(pos->y)};
    }
    else if (const DynamicPath* path = UnitsGetPath(unit))
    {
        *point = {PathGetX(path), PathGetY(path)};
    }
}

std::int32_t UnitsGetX(Unit* unit)
{
    UnitPoint p;
    UnitsGetCoords(unit, &p);
    return p.x;
}

std::int32_t UnitsGetY(Unit* unit)
{
    UnitPoint p;
    UnitsGetCoords(unit, &p);
    return p.y;
}

std::int32_t UnitsGetScreenX(Unit* unit)
{
    MX_CHECK(unit);
    if (const StaticPosition* pos = UnitsGetStaticPosition(unit))
        return pos->screenX;
    const DynamicPath* path = UnitsGetPath(unit);
    return path ? path->screenX : 0;
}

std::int32_t UnitsGetScreenY(Unit* unit)
{
    MX_CHECK(unit);
    if (const StaticPosition* pos = UnitsGetStaticPosition(unit))
        return pos->screenY;
    const DynamicPath* path = UnitsGetPath(unit);
    return path ? path->screenY : 0;
}

void UnitsGetScreenCoords(Unit* unit, UnitPoint* point)
{
    *point = {UnitsGetScreenX(unit), UnitsGetScreenY(unit)};
}

DungeonRoom* UnitsGetRoom(Unit* unit)
{
    MX_CHECK(unit);
    if (UnitsIsStaticType(unit->unitType))
    {
        const StaticPosition* pos = UnitsGetStaticPosition(unit);
        return pos ? pos->room : nullptr;
    }
    return PathGetRoom(UnitsGetPath(unit));
}

// Clears just the room pointer in the record. The room's lists are found through that pointer, so
// the unit must be unlinked from them before this call.
void* UnitsClearPositionRoom(Unit* unit)
{
    MX_CHECK(unit);
    if (StaticPosition* pos = UnitsGetStaticPosition(unit))
    {
        pos->room = nullptr;
        return pos;
    }
    DynamicPath* path = UnitsGetPath(unit);
    PathSetRoom(path, nullptr);
    return path;
}

void UnitsSetStaticX(Unit* unit, std::uint32_t x)
{
    StaticPosition* pos = UnitsGetStaticPosition(unit);
    MX_CHECK(pos);
    pos->x = x;
}

void UnitsSetStaticY(Unit* unit, std::uint32_t y)
{
    StaticPosition* pos = UnitsGetStaticPosition(unit);
    MX_CHECK(pos);
    pos->y = y;
}

// Stores the room without linking the unit into its list. UnitsAddToRoom does the linking and
// checks the coordinates against the room, so this call has to come first.
void UnitsSetStaticPosition(Unit* unit, DungeonRoom* room, std::uint32_t x, std::uint32_t y)
{
    StaticPosition* pos = UnitsGetStaticPosition(unit);
    MX_CHECK(pos);
    pos->direction = 0;
    pos->x = x;
    pos->y = y;
    pos->room = room;
    // Signed values are needed because x - y may be negative: (10, 4) gives screenX = 6 * 16 = 96
    // and screenY = 14 * 8 = 112, while (4, 10) gives screenX = -96.
    const std::int32_t sx = static_cast<std::int32_t>(x), sy = static_cast<std::int32_t>(y);
    pos->screenX = (sx - sy) * 16;
    pos->screenY = (sx + sy) * 8;
}

std::int32_t UnitsGetDirection(Unit* unit)
{
    MX_CHECK(unit);
    if (const StaticPosition* pos = UnitsGetStaticPosition(unit))
        return pos->direction;
    return PathGetDirection(UnitsGetPath(unit));
}

int UnitsHasRoomChanged(Unit* unit)
{
    MX_CHECK(unit);
    if (UnitsIsStaticType(unit->unitType))
    {
        const StaticPosition* pos = UnitsGetStaticPosition(unit);
        return pos && pos->roomChanged ? 1 : 0;
    }
    return PathIsRoomChanged(UnitsGetPath(unit));
}

void UnitsSetRoomChanged(Unit* unit, int on)
{
    MX_CHECK(unit);
    if (UnitsIsStaticType(unit->unitType))
    {
        if (StaticPosition* pos = UnitsGetStaticPosition(unit))
            pos->roomChanged = on ? 1 : 0;
        return;
    }
    PathSetRoomChanged(UnitsGetPath(unit), on);
}

// A static unit has no path to hold a target, so passing one fails the check.
void UnitsSetTargetUnit(Unit* unit, Unit* target)
{
    MX_CHECK(unit && !UnitsIsStaticType(unit->unitType));
    PathSetTargetUnit(UnitsGetPath(unit), target);
}

void UnitsFaceTowards(Unit* unit, std::int32_t x, std::int32_t y)
{
    MX_CHECK(unit);
    if (DynamicPath* path = UnitsGetPath(unit))
        PathFaceTowards(path, x, y, 0);
}

std::int32_t UnitsGetDirectionTo(Unit* unit, std::int32_t x, std::int32_t y)
{
    return PathGetDirectionTo(UnitsGetX(unit), UnitsGetY(unit), x, y) & 255;
}

std::int32_t UnitsGetDirectionToTarget(Unit* unit)
{
    const DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return 0;
    // A target on the unit's own spot gives no line to take a direction from, so the path's new
    // direction is used.
    if (PathGetTargetX(path) == PathGetX(path) && PathGetTargetY(path) == PathGetY(path))
        return PathGetNewDirection(path);
    return UnitsGetDirectionTo(unit, PathGetTargetX(path), PathGetTargetY(path));
}

namespace
{
// Players, items and missiles have the same size on both axes; monsters and objects can differ by
// axis. An unlisted type or a missing table row gives 0, which UnitsSetCollision takes as nothing
// to mark.
std::int32_t SizeOf(Unit* unit, bool yAxis)
{
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
        return 2;
    case UNIT_MONSTER:
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        return looks ? (yAxis ? looks->nSizeY : looks->nSizeX) : 0;
    }
    case UNIT_OBJECT:
    {
        const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
        return row ? (yAxis ? row->dwSizeY : row->dwSizeX) : 0;
    }
    case UNIT_MISSILE:
    {
        const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
        return row ? row->nSize : 0;
    }
    case UNIT_ITEM:
        return 1;
    default:
        return 0;
    }
}
} // namespace

std::int32_t UnitsGetSizeX(Unit* unit) { return unit ? SizeOf(unit, false) : 0; }

std::int32_t UnitsGetSizeY(Unit* unit)
{
    MX_CHECK(unit);
    return SizeOf(unit, true);
}

std::uint32_t UnitsGetCollisionMask(Unit* unit)
{
    MX_CHECK(unit);
    switch (unit->unitType)
    {
    case UNIT_TILE:
        return 0x0001;
    case UNIT_ITEM:
        return 0x0200;
    case UNIT_OBJECT:
    {
        const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
        if (!row)
            return 0x0400;
        // Vision is tested before missiles, so a door that blocks both gets 0x0806, which includes
        // the bits of 0x0804. A door that blocks neither gets 0x0400.
        if (row->nIsDoor)
            return row->nBlocksVis ? 0x0806 : row->nBlockMissile ? 0x0804 : 0x0400;
        if (row->nSubClass & 4)
            return 0x8000;
        return row->nBlockMissile ? 0x0404 : 0x0400;
    }
    default:
        return PathGetFootprintMask(UnitsGetPath(unit));
    }
}

// Marks the rectangle at the room and coordinates passed in, while UnitsClearCollision uses those
// stored in the unit. The two undo each other only if they agree, so clear the old place before
// the unit's position changes.
void UnitsSetCollision(Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    MX_CHECK(unit);
    const std::int32_t w = UnitsGetSizeX(unit), h = UnitsGetSizeY(unit);
    if (w && h)
        CollisnSetMaskInRect(room, x, y, w, h, UnitsGetCollisionMask(unit));
}

void UnitsClearCollision(Unit* unit)
{
    MX_CHECK(unit);
    CollisnClearMaskInRect(UnitsGetRoom(unit), UnitsGetX(unit), UnitsGetY(unit), UnitsGetSizeX(unit),
                           UnitsGetSizeY(unit), UnitsGetCollisionMask(unit));
}

// An existing record is kept, so a repeated call neither leaks nor resets it. The record comes
// from the unit's own pool, to which UnitsFreeStaticPosition returns it.
void UnitsAllocStaticPosition(Unit* unit)
{
    MX_CHECK(unit);
    if (unit->position)
        return;
    auto* pos = static_cast<StaticPosition*>(POOL_ALLOC(unit->pool, sizeof(StaticPosition), 0));
    *pos = StaticPosition{};
    unit->position = pos;
}

// The field is cleared too: a freed record must not stay reachable from the unit.
void UnitsFreeStaticPosition(Unit* unit)
{
    if (!unit || !unit->position || !UnitsIsStaticType(unit->unitType))
        return;
    POOL_FREE(unit->pool, unit->position);
    unit->position = nullptr;
}

// The unit's coordinates and the room in its record must be set beforehand: the coordinates are
// checked against the room, and UnitsMarkUpdated finds the updated list through the record. A unit
// already in a room list fails the check.
int UnitsAddToRoom(Unit* unit, DungeonRoom* room)
{
    MX_CHECK(unit && room);
    const RoomHooks& hooks = RoomGetHooks();
    MX_CHECK(RoomHoldsSubtile(room, UnitsGetX(unit), UnitsGetY(unit)));
    MX_CHECK(!unit->inRoomList);
    Unit** head = hooks.unitListHead ? hooks.unitListHead(room) : nullptr;
    MX_CHECK(head);
    unit->nextInRoom = *head;
    *head = unit;
    unit->inRoomList = true;
    UnitsMarkUpdated(unit);
    // A monster may change sides while in the room: it is taken off the count as it was put on.
    unit->countedInRoom = CountsAsPlayer(unit);
    if (unit->countedInRoom && hooks.changePlayerCount)
        hooks.changePlayerCount(room, 1);
    return 1;
}

// Works on the room in the unit's record, so that pointer must still be set. A unit not found in
// the room's list keeps the pointer and leaves just the updated list.
void UnitsRemoveFromRoom(Unit* unit)
{
    MX_CHECK(unit);
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room)
    {
        MX_CHECK(!unit->nextInRoom);
        return;
    }
    const RoomHooks& hooks = RoomGetHooks();
    Unit** link = hooks.unitListHead ? hooks.unitListHead(room) : nullptr;
    while (link && *link && *link != unit)
        link = &(*link)->nextInRoom;
    if (link && *link == unit)
    {
        *link = unit->nextInRoom;
        unit->nextInRoom = nullptr;
        unit->inRoomList = false;
        if (unit->countedInRoom && hooks.changePlayerCount)
            hooks.changePlayerCount(room, -1);
        unit->countedInRoom = false;
        // Must come before UnitsClearPositionRoom, since the updated list is found through the
        // unit's room. The flag is cleared separately because this call leaves it alone; if it
        // stayed set, UnitsMarkUpdated would skip the unit in its next room.
        UnitsRemoveFromUpdatedList(unit);
        unit->flags &= ~static_cast<std::uint32_t>(UNITFLAG_IN_UPDATED_LIST);
        UnitsClearPositionRoom(unit);
        return;
    }
    UnitsRemoveFromUpdatedList(unit);
    unit->flags &= ~static_cast<std::uint32_t>(UNITFLAG_IN_UPDATED_LIST);
}

void UnitsDetachFromRoom(Unit* unit)
{
    MX_CHECK(unit);
    if (StaticPosition* pos = UnitsGetStaticPosition(unit))
    {
        if (pos->room)
            UnitsRemoveFromRoom(unit);
        // UnitsRemoveFromRoom clears the pointer only if it found the unit in the list; this
        // covers the other case.
        pos->room = nullptr;
        return;
    }
    if (DynamicPath* path = UnitsGetPath(unit))
    {
        path->pointCount = 0;
        path->x = path->y = 0;
        path->screenX = path->screenY = 0;
        if (path->room)
        {
            // Saved before UnitsRemoveFromRoom, which can set the path's room to null.
            path->prevRoom = path->room;
            UnitsRemoveFromRoom(unit);
            path->room = nullptr;
            path->flags |= PATHFLAG_ROOM_CHANGED;
        }
    }
}

// The flag bars a second insertion, which would make the list loop back on itself. Units without a
// room or in a client room are left off.
void UnitsMarkUpdated(Unit* unit)
{
    MX_CHECK(unit);
    DungeonRoom* room = UnitsGetRoom(unit);
    const RoomHooks& hooks = RoomGetHooks();
    if (!room || (hooks.isClientRoom && hooks.isClientRoom(room)))
        return;
    if (unit->flags & UNITFLAG_IN_UPDATED_LIST)
        return;
    Unit** head = hooks.updatedListHead ? hooks.updatedListHead(room) : nullptr;
    MX_CHECK(head);
    unit->flags |= UNITFLAG_IN_UPDATED_LIST;
    unit->nextUpdated = *head;
    *head = unit;
}

void UnitsRemoveFromUpdatedList(Unit* unit)
{
    MX_CHECK(unit);
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room)
    {
        MX_CHECK(!unit->nextUpdated);
        return;
    }
    const RoomHooks& hooks = RoomGetHooks();
    Unit** link = hooks.updatedListHead ? hooks.updatedListHead(room) : nullptr;
    while (link && *link && *link != unit)
        link = &(*link)->nextUpdated;
    if (link && *link == unit)
    {
        *link = unit->nextUpdated;
        unit->nextUpdated = nullptr;
    }
}

void UnitsClearUpdatedList(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    Unit** head = (room && hooks.updatedListHead) ? hooks.updatedListHead(room) : nullptr;
    if (!head)
        return;
    // Resetting the head alone would not do: a unit whose flag stayed set could not be listed
    // again. The next pointer is read before the link is cleared.
    for (Unit* u = *head; u;)
    {
        Unit* next = u->nextUpdated;
        u->nextUpdated = nullptr;
        u->flags &= ~static_cast<std::uint32_t>(UNITFLAG_IN_UPDATED_LIST);
        u = next;
    }
    *head = nullptr;
}

// Walks the list because unit->inRoomList does not tell which room holds the unit.
int UnitsIsInRoomList(DungeonRoom* room, Unit* unit)
{
    MX_CHECK(unit);
    const RoomHooks& hooks = RoomGetHooks();
    Unit** head = (room && hooks.unitListHead) ? hooks.unitListHead(room) : nullptr;
    for (Unit* u = head ? *head : nullptr; u; u = u->nextInRoom)
        if (u == unit)
            return 1;
    return 0;
}

// Bubble sort by screen y, smallest first, done by relinking. Passes repeat until one makes no
// swap: 30, 10, 20 becomes 10, 20, 30 in the first pass, and the second finds nothing to do.
void UnitsSortRoomUnits(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    Unit** head = (room && hooks.unitListHead) ? hooks.unitListHead(room) : nullptr;
    if (!head)
        return;
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (Unit** link = head; *link && (*link)->nextInRoom; link = &(*link)->nextInRoom)
        {
            Unit* a = *link;
            Unit* b = a->nextInRoom;
            // Strictly greater, so units with equal screen y keep their order; swapping equals
            // would keep the loop from ending.
            if (UnitsGetScreenY(a) > UnitsGetScreenY(b))
            {
                a->nextInRoom = b->nextInRoom;
                b->nextInRoom = a;
                *link = b;
                swapped = true;
            }
        }
    }
}
