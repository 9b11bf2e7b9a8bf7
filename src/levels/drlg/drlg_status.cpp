// The room status machine. A reference spreads through the near-room lists one ring per
// level and is taken back along the same lists, so every count returns to zero.
#include "levels/drlg/drlg_status.h"

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_room.h"
#include "levels/dungeon.h"
#include "levels/tiles/room_tiles.h"
#include "platform/fatal.h"

namespace
{
// Counts references per status level on each room and derives the room's status from them, 0 being
// the strongest and DRLG_STATUS_NONE meaning unheld. A reference taken at one level also puts
// references on the near rooms at the next weaker level, down to 3, loading files at the outer
// levels and building rooms at level 1. Rooms with a status sit in one ring per level, headed by a
// sentinel on the act. DrlgActUpdate walks the ring of level 2 to build rooms ahead of need. The
// rings must be set up by DrlgActInitStatusLists before any status changes.
constexpr std::int32_t kTownLikeLevel = 120;

DrlgAct* sAct(const DrlgRoomRecord* room) { return DrlgGetRoomAct(room); }

bool sHoldsAtOrBelow(const DrlgRoomRecord* room, int level)
{
    for (int i = 0; i <= level; ++i)
        if (room->statusRefs[i])
            return true;
    return false;
}

bool sPresetReady(const DrlgRoomRecord* room)
{
    return room->kind != DRLG_ROOM_PRESET || (room->flags & DRLG_ROOM_PRESET_LOADED);
}

void sLoadFiles(DrlgRoomRecord* room)
{
    if (!(room->flags & DRLG_ROOM_FILES_LOADED))
        RoomTilesLoadFiles(room);
    if (room->kind == DRLG_ROOM_PRESET && !(room->flags & DRLG_ROOM_PRESET_LOADED))
    {
        const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind);
        // A kind without a loader counts as loaded. If the loader fails, the flag stays clear, so
        // the next call tries again.
        if (!ops || !ops->loadData || ops->loadData(room))
            room->flags |= DRLG_ROOM_PRESET_LOADED;
    }
}

void sRaise(DrlgRoomRecord* room, int level);

void sRaise1(DrlgRoomRecord* room)
{
    DrlgAct* act = sAct(room);
    if (!room->publicRoom && !(room->flags & DRLG_ROOM_TILES_BUILT))
    {
        DrlgRoomEnsureBuilt(room);
        // A build on demand restarts the countdown, which pushes the next background build a full
        // interval away.
        act->prebuildCountdown = act->isClient ? DRLG_PREBUILD_CLIENT : DRLG_PREBUILD_SERVER;
    }
    // A room already at 0 or 1 keeps its status, so this cannot weaken it.
    if (room->status >= 2)
        DrlgRoomSetStatus(room, 1);
}

void sRaise(DrlgRoomRecord* room, int level)
{
    switch (level)
    {
    case 0:
        // Nothing is built here: DrlgRoomAddStatusRef has already raised the near rooms to 1, and
        // the room is normally among them.
        DrlgRoomSetStatus(room, 0);
        break;
    case 1:
        sRaise1(room);
        break;
    case 2:
        // Level 2 does not load anything itself. It relies on the level 3 pass having done so, and
        // leaves the status alone if that has not succeeded.
        if (!(room->flags & DRLG_ROOM_FILES_LOADED) || !sPresetReady(room))
            break;
        if (room->status >= 3)
            DrlgRoomSetStatus(room, 2);
        if (room->statusRefs[1])
            sRaise1(room);
        break;
    default:
        sLoadFiles(room);
        if (room->status == DRLG_STATUS_NONE)
            DrlgRoomSetStatus(room, 3);
        break;
    }
}

void sLower(DrlgRoomRecord* room, int level)
{
    if (level < 3)
        return DrlgRoomRecomputeStatus(room);
    if (room->status == DRLG_STATUS_NONE)
        return;
    DrlgRoomRecomputeStatus(room);
    // On a client act a room that loses its last hold drops its tiles at once; on other acts they
    // are left alone here.
    if (room->status == DRLG_STATUS_NONE && sAct(room)->isClient)
        RoomTilesFreeRoom(room, 0);
}

// Counts follow paths, not distinct rooms: a room reached by three routes gets three references.
// sReleaseNear walks the same routes, so the near lists must stay unchanged between adding and
// releasing.
void sAddNear(DrlgRoomRecord* room, int m)
{
    if (room->nearCount == 0 && !DrlgComputeNearRooms(sAct(room)->pool, room))
        return;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DrlgRoomRecord* near = room->nearRooms[i];
        if (!near)
            continue;
        // The weaker outer levels go first, so files are loaded at level 3 before level 2 checks
        // for them and before level 1 builds.
        if (m < 3)
            sAddNear(near, m + 1);
        // The raise must come before the count goes up, since it is meant for the first reference
        // at this level or a stronger one.
        if (near->status >= m && !sHoldsAtOrBelow(near, m))
            sRaise(near, m);
        ++near->statusRefs[m];
    }
}

void sReleaseNear(DrlgRoomRecord* room, int m)
{
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DrlgRoomRecord* near = room->nearRooms[i];
        if (!near)
            continue;
        MX_CHECK(near->statusRefs[m] > 0);
        --near->statusRefs[m];
        // The room is lowered before its outer references go. If it is in its own near list it
        // still holds a weaker one at that point, so it steps down through the levels instead of
        // dropping straight to NONE.
        sLower(near, m);
        if (m <= 2)
            sReleaseNear(near, m + 1);
    }
}

DrlgRoomRecord* sRoomAt(DrlgAct* act, std::int32_t levelId, std::int32_t x, std::int32_t y, DrlgRoomRecord* hint)
{
    DrlgLevel* level = DrlgGetLevel(act, levelId);
    // A hint from another level is dropped, so the search starts without it.
    if (hint && hint->level != level)
        hint = nullptr;
    return DrlgFindRoomAt(x, y, act, hint, level);
}
} // namespace

void DrlgRoomAddStatusRef(DrlgRoomRecord* room, int level)
{
    MX_CHECK(room && level >= 0 && level < DRLG_STATUS_LEVELS);
    if (level < 3)
        sAddNear(room, level + 1);
    if (room->status >= level && !sHoldsAtOrBelow(room, level))
        sRaise(room, level);
    ++room->statusRefs[level];
}

void DrlgRoomReleaseStatusRef(DrlgRoomRecord* room, int level)
{
    MX_CHECK(room && level >= 0 && level < DRLG_STATUS_LEVELS);
    // Releasing a level that holds no count does nothing, and the near rooms are left alone too.
    if (room->statusRefs[level] == 0)
        return;
    --room->statusRefs[level];
    sLower(room, level);
    if (level < 3)
        sReleaseNear(room, level + 1);
}

void DrlgMoveRoomRef(DrlgRoomRecord* oldRoom, DrlgRoomRecord* newRoom)
{
    if (oldRoom == newRoom)
        return;
    // The new reference is taken before the old one is released, so rooms near both keep a count
    // throughout and are not torn down and rebuilt. Either room may be null, for entering or
    // leaving.
    if (newRoom)
        DrlgRoomAddStatusRef(newRoom, 0);
    if (oldRoom)
        DrlgRoomReleaseStatusRef(oldRoom, 0);
}

void DrlgAddRoomRefAt(DrlgAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                      DrlgRoomRecord* hintRoom)
{
    MX_CHECK(act);
    DrlgRoomRecord* room = sRoomAt(act, levelId, tileX, tileY, hintRoom);
    // References spread from a neighbour count as well, so a room already held at level 1 gets no
    // further one.
    if (room && room->statusRefs[1] == 0)
        DrlgRoomAddStatusRef(room, 1);
}

void DrlgReleaseRoomRefAt(DrlgAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                          DrlgRoomRecord* hintRoom)
{
    MX_CHECK(act);
    if (DrlgRoomRecord* room = sRoomAt(act, levelId, tileX, tileY, hintRoom))
        DrlgRoomReleaseStatusRef(room, 1);
}

DungeonRoom* DrlgRoomEnsureBuilt(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    sLoadFiles(room);
    if (!(room->flags & DRLG_ROOM_TILES_BUILT))
        DrlgRoomBuild(sAct(room)->pool, room);
    // Still null if the build failed or the room has neither walls nor floors.
    return room->publicRoom;
}

void DrlgRoomBuild(std::uint32_t pool, DrlgRoomRecord* room)
{
    MX_CHECK(room);
    DrlgAct* act = sAct(room);
    if (room->nearCount == 0 && !DrlgComputeNearRooms(pool, room))
        return;
    RoomTilesInitGeneration(room);
    if (!RoomTilesLay(room))
        return;
    const RoomTiles* tiles = room->roomTiles;
    if (tiles && (tiles->used[ROOM_TILES_WALLS] || tiles->used[ROOM_TILES_FLOORS]))
    {
        const DrlgRect& r = room->tileRect;
        const DungeonRoomCoords coords{r.x * SUBTILES_PER_TILE,
                                       r.y * SUBTILES_PER_TILE,
                                       r.width * SUBTILES_PER_TILE,
                                       r.height * SUBTILES_PER_TILE,
                                       r.x,
                                       r.y,
                                       r.width,
                                       r.height};
        const std::uint32_t flags = room->flags & DRLG_ROOM_CLIENT ? DUNGEON_ROOM_CLIENT : room->populatedOnce & 1;
        // Each public room made takes a fresh step of the room's seed, so a room built again gets
        // a different one.
        const std::uint32_t seed = SeedStep(&room->seed);
        room->publicRoom = DungeonAllocRoom(act->dungeonAct, room, &coords, room->roomTiles, seed, flags);
    }
    // Counts rooms that ended up without a public room too, but not the failures above.
    ++act->roomsBuiltSinceCheck;
}

DungeonRoom* DrlgGetRoomAtPos(DrlgAct* act, std::int32_t tileX, std::int32_t tileY)
{
    DrlgRoomRecord* room = DrlgFindRoomAt(tileX, tileY, act, nullptr, nullptr);
    return room ? DrlgRoomEnsureBuilt(room) : nullptr;
}

void DrlgActInitStatusLists(DrlgAct* act)
{
    MX_CHECK(act);
    for (int i = 0; i < DRLG_STATUS_LEVELS; ++i)
    {
        DrlgRoomRecord& s = act->statusSentinels[i];
        s.status = static_cast<std::uint8_t>(i);
        // An empty ring is a sentinel pointing at itself, so linking and unlinking need no null
        // cases.
        s.statusNext = &s;
        s.statusPrev = &s;
    }
}

void DrlgActUpdate(DrlgAct* act)
{
    MX_CHECK(act);
    // Two or more builds since the last check make this update skip its turn without touching the
    // countdown.
    if (act->roomsBuiltSinceCheck >= 2)
    {
        act->roomsBuiltSinceCheck = 0;
        return;
    }
    if (--act->prebuildCountdown != 0)
        return;
    act->prebuildCountdown = act->isClient ? DRLG_PREBUILD_CLIENT : DRLG_PREBUILD_SERVER;
    DrlgRoomRecord* sentinel = &act->statusSentinels[2];
    DrlgRoomRecord* start = act->prebuildCursor;
    // The cursor is usable only if it still rests on a level 2 room; otherwise the walk restarts
    // at the head of the ring, or ends if the ring is empty.
    if (!start || start == sentinel || start->status != 2 || !start->statusNext)
    {
        start = sentinel->statusNext;
        if (start == sentinel)
            return;
        act->prebuildCursor = start;
    }
    DrlgRoomRecord* room = start;
    do
    {
        if (room != sentinel && !(room->flags & DRLG_ROOM_TILES_BUILT) && !room->publicRoom)
            DrlgRoomBuild(act->pool, room);
        room = room->statusNext;
        // At most one room is built per walk, and the cursor moves past it. A count of 1 left over
        // from a build elsewhere also ends the walk after one step.
        if (act->roomsBuiltSinceCheck)
        {
            act->roomsBuiltSinceCheck = 0;
            act->prebuildCursor = room;
            return;
        }
    } while (room != start);
    act->roomsBuiltSinceCheck = 0;
    act->prebuildCursor = start;
}

bool DrlgRoomMayFree(const DrlgRoomRecord* room)
{
    MX_CHECK(room);
    if (room->flags & DRLG_ROOM_PINNED)
        return false;
    MX_CHECK(!(room->flags & DRLG_ROOM_CLIENT));
    // Statuses 0 and 1 are in use or next to it, so just 2, 3 and NONE may go.
    if (room->status <= 1)
        return false;
    const std::int32_t levelId = DrlgRoomGetLevelId(room);
    // These levels are freed as a whole or not at all: one room at status 0 or 1 keeps the others
    // too.
    if (DrlgIsTownLevel(levelId) || levelId == kTownLikeLevel)
        for (const DrlgRoomRecord* r = room->level->firstRoom; r; r = r->nextInLevel)
            if (r->status <= 1)
                return false;
    return true;
}

void DrlgRoomSetPinned(DrlgRoomRecord* room, int allowFree)
{
    if (!room)
        return;
    // The argument is the reverse of the function's name: nonzero removes the pin.
    if (allowFree)
        room->flags &= ~DRLG_ROOM_PINNED;
    else
        room->flags |= DRLG_ROOM_PINNED;
}

void DrlgRoomRecomputeStatus(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    // A status that still has a reference stands. Otherwise the strongest held level wins: at
    // status 0 with counts 0, 2, 1, 0 the room moves to 1.
    if (room->status < DRLG_STATUS_NONE && room->statusRefs[room->status])
        return;
    std::uint8_t status = DRLG_STATUS_NONE;
    for (int i = 0; i < DRLG_STATUS_LEVELS; ++i)
        if (room->statusRefs[i])
        {
            status = static_cast<std::uint8_t>(i);
            break;
        }
    DrlgRoomSetStatus(room, status);
}

void DrlgRoomUnlinkStatus(DrlgRoomRecord* room)
{
    if (room->statusNext && room->statusPrev)
    {
        DrlgAct* act = room->level && room->level->act ? room->level->act : nullptr;
        // The cursor is cleared so that DrlgActUpdate does not continue from a room outside the
        // ring. The room's status value itself is unchanged.
        if (act && act->prebuildCursor == room)
            act->prebuildCursor = nullptr;
        room->statusPrev->statusNext = room->statusNext;
        room->statusNext->statusPrev = room->statusPrev;
    }
    room->statusNext = nullptr;
    room->statusPrev = nullptr;
}

void DrlgRoomSetStatus(DrlgRoomRecord* room, std::uint8_t status)
{
    MX_CHECK(room && status <= DRLG_STATUS_NONE);
    if (status == room->status)
        return;
    DrlgRoomUnlinkStatus(room);
    if (status < DRLG_STATUS_NONE)
    {
        // The room joins at the tail, just before the sentinel, so a walk from the head meets the
        // longest-waiting rooms first. A room at NONE is in no ring.
        DrlgRoomRecord* sentinel = &sAct(room)->statusSentinels[status];
        room->statusNext = sentinel;
        room->statusPrev = sentinel->statusPrev;
        sentinel->statusPrev->statusNext = room;
        sentinel->statusPrev = room;
    }
    room->status = status;
}
