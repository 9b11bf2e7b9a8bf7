// Public acts and rooms. A public room lists its near public rooms (itself included) and
// keeps that list current in its neighbours as rooms come and go; the clients that see
// it stay sorted so that the server walks them in one order.
#include "levels/dungeon.h"

#include <cstdio>
#include <functional>
#include <utility>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_anim.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_regions.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "levels/environment.h"
#include "levels/presets/preset_room.h"
#include "levels/tiles/room_tiles.h"
#include "platform/fatal.h"

namespace
{
// Screen width of one tile step. It equals five subtile steps of 16, so DungeonTileToScreen and
// DungeonSubtileToScreen agree on the same point: tile (1, 0) and subtile (5, 0) both give (80,
// 40).
constexpr std::int32_t kScreenTile = 80;

// Per thread: the server's and the client's acts are made on two threads at once, and each
// reads the reason of its own refusal.
struct DungeonState
{
    // Holds a copy of the reason, because the generator act that recorded it is freed before the
    // caller can ask.
    char lastError[DRLG_ERROR_SIZE];
};
thread_local DungeonState tDungeonState;

// Rebuilds the list from the generator room's neighbours, overwriting the array in place. The
// array is not resized here, so it must already have a slot for each generator near room.
void sFillNear(DungeonRoom* room)
{
    const DrlgRoomRecord* drlg = room->drlgRoom;
    room->nearCount = DrlgRoomCollectPublicNear(drlg, room->nearRooms);
}

// Bubble sort by pointer address that ends after a pass without a swap. It runs after each add or
// removal, when the list is already nearly in order.
void sSortClients(DungeonRoom* room)
{
    bool exchanged = true;
    while (exchanged)
    {
        exchanged = false;
        // Comparing i + 1 with the count, instead of i with the count less one, keeps an empty
        // list from wrapping the unsigned value.
        for (std::uint32_t i = 0; i + 1 < room->clientCount; ++i)
            if (std::less<GameClient*>()(room->clients[i + 1], room->clients[i]))
            {
                // std::less gives a total order even for pointers to unrelated objects, which a
                // plain < does not promise.
                std::swap(room->clients[i], room->clients[i + 1]);
                exchanged = true;
            }
    }
}

// The collision code sits above the levels: it makes and frees the rooms' maps through these.
DungeonRoomMapFn sAllocRoomMap = nullptr;
// Both hooks may be null, and the step that would call them is then skipped. One pair serves the
// acts of both threads, unlike the error text above.
DungeonRoomMapFn sFreeRoomMap = nullptr;

// Frees the record and what it owns. The caller must already have taken the room off the act's
// list and cleared or reset the generator room's pointer to it; nothing here unlinks it.
void sFreeRoomRecord(DungeonAct* act, DungeonRoom* room)
{
    // Units leave with the room once rooms hold them (the unit code detaches them here).
    MX_CHECK(room->units == nullptr);
    if (sFreeRoomMap && room->collisionMap)
        sFreeRoomMap(act->pool, room);
    // Needs room->act to be still valid, since the references go back to the pool found through
    // it.
    DungeonFreeRoomUnitRefs(room);
    if (room->clients)
        POOL_FREE(act->pool, room->clients);
    if (room->nearRooms)
        POOL_FREE(act->pool, room->nearRooms);
    // The record goes last, because the steps above read their pointers from it.
    POOL_FREE(act->pool, room);
}

// Shortcut for the wrappers that demand a room. Those that accept a null room test it themselves
// before they reach the generator room.
DrlgRoomRecord* sDrlg(const DungeonRoom* room)
{
    MX_CHECK(room);
    return room->drlgRoom;
}
} // namespace

// Makes the act, its generator act and its environment, or returns null and leaves the reason for
// DungeonGetLastError. The fields not assigned here, such as firstRoom, are read later, so the
// allocation has to come back zeroed.
DungeonAct* DungeonAllocAct(std::uint8_t actIndex, std::uint32_t seed, std::uint32_t isClient, void* owner,
                            std::uint8_t difficulty, std::uint32_t pool, std::uint32_t startLevelId,
                            DrlgRoomRevealedFn roomRevealedCallback, DrlgTownFn townCallback)
{
    MX_CHECK(actIndex < DRLG_ACTS);
    // Cleared first, so that after a successful call the error text is empty and not left from an
    // earlier refusal.
    tDungeonState.lastError[0] = 0;
    DungeonAct* act = DRLG_ALLOC(pool, DungeonAct);
    act->seed = seed;
    act->isClient = isClient;
    act->actIndex = actIndex;
    act->pool = pool;
    if (!isClient)
        act->startLevelId = startLevelId;
    // A client act passes 0 as the start level and leaves its own startLevelId unassigned, so the
    // level given by the caller matters to a server act alone.
    act->drlg = DrlgAllocAct(act, actIndex, 0, seed, isClient ? 0 : static_cast<std::int32_t>(startLevelId),
                             isClient != 0, owner, difficulty, roomRevealedCallback, townCallback);
    act->env = EnvAlloc(pool);
    // The act tile is prepared only if the generator act came up well. The second test below then
    // catches a failure from either step.
    if (!DrlgActFailed(act->drlg))
        DrlgInitActTile(act->drlg, &act->actTile);
    if (DrlgActFailed(act->drlg))
    {
        // The text must be copied before DungeonFreeAct, which releases the generator act it is
        // read from.
        std::snprintf(tDungeonState.lastError, sizeof tDungeonState.lastError, "%s", DrlgGetActError(act->drlg));
        DungeonFreeAct(act);
        return nullptr;
    }
    return act;
}

void DungeonSetRoomMapHooks(DungeonRoomMapFn alloc, DungeonRoomMapFn free)
{
    sAllocRoomMap = alloc;
    sFreeRoomMap = free;
}

// Also clears up after a refused DungeonAllocAct, when no public room exists yet.
void DungeonFreeAct(DungeonAct* act)
{
    MX_CHECK(act);
    // Public rooms go first: freeing a generator room would leave them dangling.
    while (DungeonRoom* room = act->firstRoom)
    {
        // The callback runs while the room is still on the act's list and its record is whole.
        if (act->roomGoneCallback)
            act->roomGoneCallback(room);
        // The head moves on before the record is freed, because the next pointer lives inside that
        // record.
        act->firstRoom = room->next;
        if (room->drlgRoom)
            room->drlgRoom->publicRoom = nullptr;
        // Neighbours' near lists are not repaired here as they are in DungeonRemoveRoom, since the
        // whole act is going.
        sFreeRoomRecord(act, room);
    }
    if (act->drlg)
        DrlgFreeAct(act->drlg);
    EnvFree(act->pool, act->env);
    POOL_FREE(act->pool, act);
}

// The reason of this thread's latest DungeonAllocAct, empty if that call succeeded. The pointer
// leads to the thread's own buffer, which the next call overwrites, so read it on the thread that
// made the act.
const char* DungeonGetLastError() { return tDungeonState.lastError; }
std::uint32_t DungeonGetActPool(const DungeonAct* act) { return act ? act->pool : 0; }

DrlgAct* DungeonGetActDrlg(const DungeonAct* act)
{
    MX_CHECK(act);
    return act->drlg;
}

std::uint8_t DungeonGetActNo(const DungeonAct* act) { return act ? act->actIndex : 0; }

std::uint32_t DungeonGetActStartLevel(const DungeonAct* act)
{
    MX_CHECK(act);
    return act->startLevelId;
}

DungeonRoom* DungeonGetFirstRoom(const DungeonAct* act)
{
    MX_CHECK(act);
    return act->firstRoom;
}

void DungeonSetActRoomCallback(DungeonAct* act, DungeonNewRoomFn callback)
{
    MX_CHECK(act);
    act->newRoomCallback = callback;
}

void DungeonSetActRoomGoneCallback(DungeonAct* act, DungeonNewRoomFn callback)
{
    MX_CHECK(act);
    act->roomGoneCallback = callback;
}

std::uint32_t DungeonGetActRandomLevelId(const DungeonAct* act)
{
    return act ? DrlgGetRandomLevelId(act->drlg) : 0;
}

// Makes the public face of a generator room and joins it to its neighbours. The order matters:
// pointers both ways first, then the near lists, then the collision map, and the new-room callback
// last, when it can use all of these.
DungeonRoom* DungeonAllocRoom(DungeonAct* act, DrlgRoomRecord* drlgRoom, const DungeonRoomCoords* coords,
                              RoomTiles* tileLists, std::uint32_t seedValue, std::uint32_t flags)
{
    MX_CHECK(act && drlgRoom && coords);
    DungeonRoom* room = DRLG_ALLOC(act->pool, DungeonRoom);
    room->flags = flags;
    SeedInitLow(&room->seed, seedValue);
    room->drlgRoom = drlgRoom;
    room->subtileRect = {coords->subtileX, coords->subtileY, coords->subtileWidth, coords->subtileHeight};
    room->tileRect = {coords->tileX, coords->tileY, coords->tileWidth, coords->tileHeight};
    room->tileLists = tileLists;
    room->next = act->firstRoom;
    // Rooms are pushed on the front, so walks over the act meet the newest room first.
    act->firstRoom = room;
    // A flag that rooms were added, not a count of them.
    act->roomsAdded = 1;
    room->act = act;
    // Must be set before the near lists are filled: it is the link from a generator room to its
    // public room, and without it the new room could not appear in its own list or its
    // neighbours'.
    drlgRoom->publicRoom = room;
    // Sized for the generator's near rooms, whether or not they are public yet, so neighbours that
    // appear later fit without growing the array. At least one slot is allocated.
    const std::uint32_t slots = drlgRoom->nearCount ? drlgRoom->nearCount : 1;
    room->nearRooms = DRLG_ALLOC_ARRAY(act->pool, DungeonRoom*, slots);
    sFillNear(room);
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DungeonRoom* other = room->nearRooms[i];
        MX_CHECK(other);
        // The neighbours' lists were filled before this room existed, so each is collected again.
        // The room's own list is already current.
        if (other != room)
            sFillNear(other);
    }
    if (sAllocRoomMap)
        sAllocRoomMap(act->pool, room);
    if (act->newRoomCallback)
        act->newRoomCallback(room);
    return room;
}

// Undoes DungeonAllocRoom for one room. The room must belong to this act, and no units may be left
// in it by the time its record is freed.
void DungeonRemoveRoom(DungeonAct* act, DungeonRoom* room)
{
    MX_CHECK(act && room);
    // Walking the address of each link lets the first room be unlinked like any other, with no
    // special case for the head.
    DungeonRoom** at = &act->firstRoom;
    while (*at && *at != room)
        at = &(*at)->next;
    MX_CHECK(*at == room);
    // Called before the unlinking, so the callback still finds the room on the act's list and in
    // its neighbours' near lists.
    if (act->roomGoneCallback)
        act->roomGoneCallback(room);
    *at = room->next;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DungeonRoom* other = room->nearRooms[i];
        if (!other || other == room)
            continue;
        for (std::uint32_t j = 0; j < other->nearCount; ++j)
            if (other->nearRooms[j] == room)
            {
                // The last entry fills the gap, so the order of a near list is not kept. With
                // three entries A, room, B the list becomes A, B, null and the count 2. If the
                // room is itself last, it is copied onto itself and then cleared.
                other->nearRooms[j] = other->nearRooms[--other->nearCount];
                other->nearRooms[other->nearCount] = nullptr;
                break;
            }
    }
    // Must come before the record is freed, since it passes on the room's flags.
    if (DrlgRoomRecord* drlg = room->drlgRoom)
        DrlgResetRoomPublic(drlg, act->isClient, room->flags);
    sFreeRoomRecord(act, room);
}

// Takes subtiles, while DungeonGetRoomAtPos takes tiles. It searches the public rooms already on
// the act's list and gives null for a null act or a position outside them.
DungeonRoom* DungeonFindRoomInAct(const DungeonAct* act, std::int32_t x, std::int32_t y)
{
    for (DungeonRoom* room = act ? act->firstRoom : nullptr; room; room = room->next)
        if (DrlgRectContains(&room->subtileRect, x, y))
            return room;
    return nullptr;
}

bool DungeonRectContains(const DrlgRect* rect, std::int32_t x, std::int32_t y)
{
    MX_CHECK(rect);
    return DrlgRectContains(rect, x, y);
}

DungeonRoom* DungeonGetRoomAtPos(DungeonAct* act, std::int32_t tileX, std::int32_t tileY)
{
    MX_CHECK(act);
    return DrlgGetRoomAtPos(act->drlg, tileX, tileY);
}

// Null means either that the generator found no start room or that the room it found has no public
// room at the moment.
DungeonRoom* DungeonFindLevelStartRoom(DungeonAct* act, std::int32_t levelId, std::uint32_t startKind,
                                       std::int32_t* tileX, std::int32_t* tileY)
{
    MX_CHECK(act);
    DrlgRoomRecord* room = DrlgFindLevelStartRoom(act->drlg, levelId, startKind, tileX, tileY);
    return room ? room->publicRoom : nullptr;
}

void DungeonAddRoomRefAt(DungeonAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                         DungeonRoom* hintRoom)
{
    MX_CHECK(act);
    DrlgAddRoomRefAt(act->drlg, levelId, tileX, tileY, hintRoom ? hintRoom->drlgRoom : nullptr);
}

void DungeonReleaseRoomRefAt(DungeonAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                             DungeonRoom* hintRoom)
{
    MX_CHECK(act);
    DrlgReleaseRoomRefAt(act->drlg, levelId, tileX, tileY, hintRoom ? hintRoom->drlgRoom : nullptr);
}

// Either room may be null and is passed on as a null generator room, so one call can express
// entering, leaving or crossing.
void DungeonMoveRoomRef(DungeonRoom* oldRoom, DungeonRoom* newRoom)
{
    DrlgMoveRoomRef(oldRoom ? oldRoom->drlgRoom : nullptr, newRoom ? newRoom->drlgRoom : nullptr);
}

void DungeonMoveLevelRef(DungeonRoom* oldRoom, DungeonRoom* newRoom)
{
    DrlgMoveLevelRef(oldRoom ? oldRoom->drlgRoom : nullptr, newRoom ? newRoom->drlgRoom : nullptr);
}

void DungeonFreeInactiveLevels(DungeonAct* act)
{
    MX_CHECK(act);
    DrlgFreeInactiveLevels(act->drlg);
}

// Hands out the room's own array, not a copy. The room keeps the same array for life, but its
// entries and count change as neighbours come and go, so fetch both again after rooms are added or
// removed.
DungeonRoom** DungeonGetNearRooms(DungeonRoom* room, DungeonRoom*** array, std::uint32_t* count)
{
    MX_CHECK(room && array && count);
    *array = room->nearRooms;
    *count = room->nearCount;
    return room->nearRooms;
}

// Calls back for the room itself too, as it is in its own near list. A callback result of 0 stops
// the walk, and the last result is returned, so 0 means stopped or an empty list. The callback
// must not add or remove rooms, because the list is read live.
int DungeonForEachNearRoom(DungeonRoom* room, DungeonRoomFn callback, void* arg)
{
    MX_CHECK(room && callback);
    int result = 0;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if ((result = callback(room->nearRooms[i], arg)) == 0)
            break;
    return result;
}

bool DungeonAreNearRoomsReady(const DungeonRoom* room)
{
    MX_CHECK(room);
    // Fewer public near rooms than generator near rooms means that some neighbour has not been
    // made public yet.
    if (room->nearCount != DrlgRoomGetNearCount(room->drlgRoom))
        return false;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if (!(room->nearRooms[i]->flags & DUNGEON_ROOM_POPULATED_ONCE))
            return false;
    return true;
}

// Appends the client, growing the array when it is full, and sorts again. Duplicates are not
// looked for: a client added twice takes two slots, and each removal clears one.
void DungeonAddRoomClient(DungeonRoom* room, GameClient* client)
{
    MX_CHECK(room && client && room->clientCapacity >= room->clientCount);
    for (std::uint32_t i = 0; i < room->clientCount; ++i)
        MX_CHECK(room->clients[i]);
    if (room->clientCount == room->clientCapacity)
    {
        const std::uint32_t capacity = room->clientCapacity + DUNGEON_CLIENT_GROWTH;
        auto** grown = DRLG_ALLOC_ARRAY(room->act->pool, GameClient*, capacity);
        if (room->clients)
        {
            // Just the used slots are copied. The old array may be null on the first add, hence
            // the test around the copy and the free.
            std::memcpy(grown, room->clients, sizeof(GameClient*) * room->clientCount);
            POOL_FREE(room->act->pool, room->clients);
        }
        room->clients = grown;
        room->clientCapacity = capacity;
    }
    room->clients[room->clientCount++] = client;
    sSortClients(room);
}

// The client must be in the list. The last entry fills its slot, which breaks the order until the
// sort: removing B from A, B, C, D leaves A, D, C and then A, C, D.
void DungeonRemoveRoomClient(DungeonRoom* room, GameClient* client)
{
    MX_CHECK(room && client);
    std::uint32_t i = 0;
    while (i < room->clientCount && room->clients[i] != client)
        ++i;
    MX_CHECK(i < room->clientCount);
    room->clients[i] = room->clients[--room->clientCount];
    room->clients[room->clientCount] = nullptr;
    sSortClients(room);
}

// Counts calls in a row that found the room without clients: three such calls return 1, 2 and 3,
// and the next call with a client present returns 0.
std::uint32_t DungeonAdvanceRoomCounter(DungeonRoom* room)
{
    MX_CHECK(room);
    room->idleChecks = room->clientCount ? 0 : room->idleChecks + 1;
    return room->idleChecks;
}

bool DungeonCheckRoomStatus(DungeonAct*, DungeonRoom* room) { return DrlgRoomMayFree(sDrlg(room)); }

Unit** DungeonGetRoomUnitListHead(DungeonRoom* room)
{
    MX_CHECK(room);
    return &room->units;
}

// Fills out with the room's units by rising screen y and returns how many were stored, at most
// capacity. With capacity 2 and units at y 30, 10 and 20, the array goes 30, then 10 30, then 10
// 20.
std::uint32_t DungeonGetSortedRoomUnits(DungeonRoom* room, const DungeonUnitOrder& order, Unit** out,
                                        std::uint32_t capacity)
{
    MX_CHECK(room && order.next && order.screenY && (out || capacity == 0));
    std::uint32_t n = 0;
    for (Unit* u = room->units; u; u = order.next(u))
    {
        // Insertion after every unit of a lower or equal y keeps equal ones in list order; a
        // full array drops whatever sorts last.
        const std::int32_t y = order.screenY(u);
        std::uint32_t at = n;
        while (at > 0 && order.screenY(out[at - 1]) > y)
            --at;
        // The unit sorts behind a full array. With a capacity of 0 this test is met for each unit,
        // so the capacity - 1 below cannot wrap.
        if (at >= capacity)
            continue;
        // When the array is full, the shift starts at the last slot and overwrites the unit there;
        // otherwise it opens one new slot at the end.
        const std::uint32_t keep = n < capacity ? n : capacity - 1;
        for (std::uint32_t i = keep; i > at; --i)
            out[i] = out[i - 1];
        out[at] = u;
        if (n < capacity)
            ++n;
    }
    return n;
}

// Returns the address of the list head, so that the caller can link units in directly. A caller
// about to change the list passes markChanged to flag the whole act.
Unit** DungeonGetRoomUpdatedUnitList(DungeonRoom* room, int markChanged)
{
    MX_CHECK(room);
    if (markChanged)
        room->act->unitsChanged = 1;
    return &room->updatedUnits;
}

void DungeonIncRoomCounter(DungeonRoom* room)
{
    if (room)
        ++room->playerCount;
}

void DungeonDecRoomCounter(DungeonRoom* room)
{
    if (!room)
        return;
    // Each decrement must match an earlier DungeonIncRoomCounter on the same room.
    MX_CHECK(room->playerCount >= 1);
    --room->playerCount;
}

// Notes a unit by type and id instead of by pointer, so the entry stays usable after the unit is
// gone. New entries go in front, so the list reads newest first, and the act is flagged as having
// entries pending.
void DungeonAddRoomUnitRef(DungeonRoom* room, std::uint32_t unitType, std::uint32_t unitId)
{
    if (!room)
        return;
    RoomUnitRef* ref = DRLG_ALLOC(room->act->pool, RoomUnitRef);
    *ref = {unitType, unitId, room->removedUnits};
    room->removedUnits = ref;
    room->act->unitRefsPending = 1;
}

RoomUnitRef* DungeonGetRoomUnitRefs(DungeonRoom* room)
{
    MX_CHECK(room);
    return room->removedUnits;
}

RoomUnitRef** DungeonGetRoomRefListAddr(DungeonRoom* room) { return &room->removedUnits; }

// Leaves the list empty, so it can be called on a live room as well as when the room is freed. The
// act's pending flag is not touched.
void DungeonFreeRoomUnitRefs(DungeonRoom* room)
{
    MX_CHECK(room);
    while (RoomUnitRef* ref = room->removedUnits)
    {
        room->removedUnits = ref->next;
        POOL_FREE(room->act->pool, ref);
    }
}

PresetUnit* DungeonTakeRoomPresetUnits(DungeonRoom* room) { return DrlgRoomTakePresetUnits(sDrlg(room)); }

void DungeonUpdatePresetRoom(DungeonRoom* room, std::int32_t x, std::int32_t y, int force)
{
    if (DrlgRoomRecord* drlg = room ? sDrlg(room) : nullptr)
        PresetRoomUpdate(drlg, x, y, force);
}

void DungeonGetRoomCoords(const DungeonRoom* room, DungeonRoomCoords* out)
{
    MX_CHECK(out);
    if (!room)
        return (void)std::memset(out, 0, sizeof *out);
    *out = {room->subtileRect.x, room->subtileRect.y, room->subtileRect.width, room->subtileRect.height,
            room->tileRect.x,    room->tileRect.y,    room->tileRect.width,    room->tileRect.height};
}

// Screen bounds of the room's diamond: left from its bottom-left tile corner, top from its
// top-left, right from its top-right and bottom from its bottom-right. A room of 8 by 8 tiles at
// (0, 0) gives left -720, top 80, right 560 and bottom 720.
void DungeonGetRoomScreenRect(const DungeonRoom* room, std::int32_t out[4])
{
    MX_CHECK(room && out);
    const DrlgRect& r = room->tileRect;
    std::int32_t sx, sy;
    DungeonTileCornerToScreen(r.x, r.y + r.height, &sx, &sy);
    out[0] = sx;
    DungeonTileCornerToScreen(r.x, r.y, &sx, &sy);
    out[1] = sy;
    DungeonTileCornerToScreen(r.x + r.width, r.y, &sx, &sy);
    out[2] = sx;
    DungeonTileCornerToScreen(r.x + r.width, r.y + r.height, &sx, &sy);
    out[3] = sy;
    MX_CHECK(out[1] <= out[3] && out[0] <= out[2]);
}

// The count is the number of entries in use, not the allocated size. A room without tile lists
// gives null and 0.
static TileEntry* sTileList(const DungeonRoom* room, int list, std::uint32_t* count)
{
    *count = room && room->tileLists ? room->tileLists->used[list] : 0;
    return room && room->tileLists ? room->tileLists->entries[list] : nullptr;
}

TileEntry* DungeonGetRoomTileList1(const DungeonRoom* room, std::uint32_t* count)
{
    MX_CHECK(room && count);
    return sTileList(room, ROOM_TILES_WALLS, count);
}

// Accepts a null room and reports no tiles, while the wall and shadow versions insist on a room.
TileEntry* DungeonGetRoomTileList2(const DungeonRoom* room, std::uint32_t* count)
{
    MX_CHECK(count);
    return sTileList(room, ROOM_TILES_FLOORS, count);
}

TileEntry* DungeonGetRoomTileList3(const DungeonRoom* room, std::uint32_t* count)
{
    MX_CHECK(room && count);
    return sTileList(room, ROOM_TILES_SHADOWS, count);
}

CollisionMap* DungeonGetRoomCollisionMap(const DungeonRoom* room)
{
    MX_CHECK(room);
    return room->collisionMap;
}

void DungeonSetRoomCollisionMap(DungeonRoom* room, CollisionMap* map)
{
    MX_CHECK(room);
    room->collisionMap = map;
}

std::int32_t DungeonGetLevelIdOfRoom(const DungeonRoom* room)
{
    return room ? DrlgRoomGetLevelId(room->drlgRoom) : 0;
}

std::int32_t DungeonGetRoomLevelIdEx(const DungeonRoom* room) { return DrlgRoomGetPopulateLevelId(sDrlg(room)); }

DungeonRoom* DungeonGetWarpDestination(DungeonRoom* room, std::int32_t warpId, std::int32_t* destWarpId,
                                       const LvlWarpRecord** destWarpRecord)
{
    // The outputs get their "none" values first, so a caller that ignores a null result still
    // reads -1 and null when there is no room.
    if (destWarpId)
        *destWarpId = -1;
    if (destWarpRecord)
        *destWarpRecord = nullptr;
    DrlgRoomRecord* drlg = room ? room->drlgRoom : nullptr;
    return drlg ? DrlgGetWarpDestination(drlg, warpId, destWarpId, destWarpRecord) : nullptr;
}

std::int32_t DungeonGetRoomWarpLevelId(DungeonRoom* room, std::int32_t warpId)
{
    if (!room)
        return 0;
    return DrlgRoomGetWarpLevelId(room->drlgRoom, warpId);
}

void DungeonGetRoomLevelLight(const DungeonRoom* room, std::uint8_t* intensity, std::uint8_t* red,
                              std::uint8_t* green, std::uint8_t* blue)
{
    DrlgRoomGetLevelLight(room ? room->drlgRoom : nullptr, intensity, red, green, blue);
}

bool DungeonIsTownLevel(std::int32_t levelId) { return DrlgIsTownLevel(levelId); }
bool DungeonIsTownRoom(const DungeonRoom* room) { return room && DrlgIsTownLevel(DungeonGetLevelIdOfRoom(room)); }

std::int32_t DungeonGetTownLevelId(std::int32_t actIndex)
{
    MX_CHECK(actIndex >= 0 && actIndex < DRLG_ACTS);
    return DRLG_TOWN_LEVELS[actIndex];
}

int DungeonStubReturnZero(const DungeonRoom*) { return 0; }

bool DungeonTestRoomFlag2(const DungeonRoom* room)
{
    MX_CHECK(room);
    return room->flags & DUNGEON_ROOM_POPULATED;
}

// Changes just the populated flag. DungeonAreNearRoomsReady tests the separate populated-once
// flag, so clearing this one does not make a room unready again.
void DungeonSetRoomFlag2(DungeonRoom* room, int on)
{
    MX_CHECK(room);
    room->flags = on ? room->flags | DUNGEON_ROOM_POPULATED : room->flags & ~DUNGEON_ROOM_POPULATED;
}

bool DungeonTestRoomFlag4(const DungeonRoom* room) { return room->flags & DUNGEON_ROOM_CLIENT; }
std::uint32_t DungeonTestRoomType(const DungeonRoom* room) { return room ? DrlgRoomTestType(room->drlgRoom) : 0; }
std::uint32_t DungeonIsOutdoorRoom(const DungeonRoom* room)
{
    MX_CHECK(room);
    return DrlgRoomIsOutdoorType(room->drlgRoom);
}
bool DungeonTestRoomKindBits(const DungeonRoom* room) { return DrlgRoomTestKindBits(sDrlg(room)); }

const RegionRect* DungeonGetRoomRegions(const DungeonRoom* room) { return DrlgRoomRegions(sDrlg(room)); }

const RegionRect* DungeonGetRegionAt(const DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    return DrlgRegionAtSubtile(sDrlg(room), x, y);
}

const LvlWarpRecord* DungeonGetRoomWarpRecord(const DungeonRoom* room, std::int32_t warpClassId)
{
    return DrlgRoomGetWarpRecord(sDrlg(room), warpClassId);
}

// The position is in subtiles and may lie in this room or in one of its near rooms. The result is
// 0 for a null room, a position outside all of them, or a room without region data.
std::int32_t DungeonGetRegionIdAt(const DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!room)
        return 0;
    // The room itself is tried first, which spares the search through the neighbours in the plain
    // case.
    const DungeonRoom* holder = DrlgRectContains(&room->subtileRect, x, y) ? room : nullptr;
    for (std::uint32_t i = 0; i < room->nearCount && !holder; ++i)
        if (room->nearRooms[i] && DrlgRectContains(&room->nearRooms[i]->subtileRect, x, y))
            holder = room->nearRooms[i];
    if (!holder || !holder->drlgRoom->regions)
        return 0;
    return DrlgRegionIdAtSubtile(holder->drlgRoom, x, y);
}

std::int32_t DungeonCountLevelRooms(DungeonAct* act, std::int32_t levelId)
{
    MX_CHECK(act);
    return DrlgCountLevelRooms(act->drlg, levelId);
}

DrlgLevel* DungeonGetRoomLevelExtra(const DungeonRoom* room) { return sDrlg(room)->level; }

void DungeonShowWarpLitTiles(DungeonRoom* room, std::int32_t warpId)
{
    RoomTilesShowWarp(sDrlg(room), warpId, true);
}
void DungeonShowWarpNormalTiles(DungeonRoom* room, std::int32_t warpId)
{
    RoomTilesShowWarp(sDrlg(room), warpId, false);
}

void DungeonAnimateRoomTiles(DungeonRoom* room)
{
    if (room)
        DrlgAnimateRoomTiles(room->drlgRoom);
}

// fromRoom may have been freed since the caller stored it, so its address is merely compared with
// the act's rooms and is followed only once found there. toRoom is followed directly and must be
// live or null.
void DungeonSyncRoomAnimations(DungeonAct* act, DungeonRoom* fromRoom, DungeonRoom* toRoom)
{
    MX_CHECK(act);
    bool known = false;
    for (const DungeonRoom* r = act->firstRoom; r && fromRoom && !known; r = r->next)
        known = r == fromRoom;
    DrlgSyncRoomAnimations(known ? fromRoom->drlgRoom : nullptr, toRoom ? toRoom->drlgRoom : nullptr);
}

void DungeonSetRoomStatusFlag(DungeonRoom* room, int allowFree)
{
    if (room)
        DrlgRoomSetPinned(room->drlgRoom, allowFree);
}

DrlgRoomRecord* DungeonGetDrlgRoom(const DungeonRoom* room) { return room ? room->drlgRoom : nullptr; }

std::uint32_t DungeonGetPortalLevelMask(std::int32_t levelId) { return DataTblsGetPortalLevelBit(levelId); }

// The record holds five words: the next index, then four values. At index 3 the value goes to word
// 4 and the index returns to 0, so a fifth push replaces the oldest value.
void DungeonPushRingValue(std::uint32_t* record, std::uint32_t value)
{
    if (!record)
        return;
    // The remainder keeps the write within words 1 to 4 even if the stored index is larger.
    record[1 + record[0] % 4] = value;
    record[0] = (record[0] + 1) % 4;
}

void DungeonSubtileToScreen(std::int32_t* x, std::int32_t* y)
{
    // Both results are worked out before either is stored, because each needs the old x and y.
    // Subtile (5, 2) gives screen (48, 56).
    const std::int32_t sx = (*x - *y) * 16, sy = (*x + *y) * 8;
    *x = sx, *y = sy;
}

void DungeonSubtileToMapPos(std::int32_t* x, std::int32_t* y)
{
    // The screen position of DungeonSubtileToScreen divided by 32: 16 / 32 is a shift by 1 and 8 /
    // 32 a shift by 2. The shifts round down, for negative differences too.
    const std::int32_t mx = (*x - *y) >> 1, my = (*x + *y) >> 2;
    *x = mx, *y = my;
}

void DungeonTileToScreen(std::int32_t* x, std::int32_t* y)
{
    const std::int32_t sx = (*x - *y) * kScreenTile, sy = ((*x + *y) * kScreenTile) >> 1;
    *x = sx, *y = sy;
}

// The plain tile position moved 80 left and 80 down. Tile (3, 1) gives (80, 240), where
// DungeonTileToScreen gives (160, 160).
void DungeonTileCornerToScreen(std::int32_t x, std::int32_t y, std::int32_t* sx, std::int32_t* sy)
{
    *sx = (x - y) * kScreenTile - kScreenTile;
    *sy = (x + y) * 40 + kScreenTile;
}

// Inverse of DungeonTileToScreen, without the corner offset: sx + 2 * sy is 160 * x, and 2 * sy -
// sx is 160 * y. Screen (160, 160) gives 480 / 160 = 3 and 160 / 160 = 1.
void DungeonScreenToTile(std::int32_t sx, std::int32_t sy, std::int32_t* x, std::int32_t* y)
{
    *x = (sx + 2 * sy) / 160;
    *y = (2 * sy - sx) / 160;
}

void DungeonScreenToSubtile(std::int32_t* x, std::int32_t* y)
{
    // Inverse of DungeonSubtileToScreen, where the sums are 32 times x and y: screen (48, 56)
    // gives 160 >> 5 = 5 and 64 >> 5 = 2. Positions between subtiles round down.
    const std::int32_t tx = (*x + 2 * *y) >> 5, ty = (2 * *y - *x) >> 5;
    *x = tx, *y = ty;
}

// Gives the first subtile of the tile: tile 3 starts at subtile 15 and runs to 19.
void DungeonTileToSubtile(std::int32_t* x, std::int32_t* y)
{
    *x *= SUBTILES_PER_TILE;
    *y *= SUBTILES_PER_TILE;
}
