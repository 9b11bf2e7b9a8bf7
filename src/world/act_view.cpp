/*
 * Makes an act from a spec, names its rooms by level and tile corner, and tracks which rooms a
 * viewer has near. Activation and release pass the same key to the level library, so a reference
 * taken by key can be given back by key. Moving a view shifts the library's references, then
 * reports the difference between two near lists through callbacks.
 */
#include "world/act_view.h"

#include "levels/dungeon.h"
#include "platform/fatal.h"

DungeonAct* WorldMakeAct(const WorldActSpec& spec, const char** why)
{
    MX_CHECK(why);
    // The index comes from the other side of the wire on the client and the bot.
    if (spec.act >= static_cast<std::uint32_t>(DRLG_ACTS))
        return *why = "no such act", nullptr;
    DungeonAct* act =
        DungeonAllocAct(static_cast<std::uint8_t>(spec.act), spec.seed, spec.client ? 1 : 0, spec.owner,
                        spec.difficulty, 0, spec.startLevel, spec.roomRevealed, spec.town);
    if (!act)
        return *why = DungeonGetLastError(), nullptr;
    if (spec.newRoom)
        DungeonSetActRoomCallback(act, spec.newRoom);
    if (spec.roomGone)
        DungeonSetActRoomGoneCallback(act, spec.roomGone);
    *why = "";
    return act;
}

WorldRoomKey WorldRoomKeyOf(const DungeonRoom* room)
{
    MX_CHECK(room);
    return {room->drlgRoom ? DungeonGetLevelIdOfRoom(room) : 0, room->tileRect.x, room->tileRect.y};
}

void WorldActivateRoom(DungeonAct* act, const WorldRoomKey& key, DungeonRoom* hint)
{
    DungeonAddRoomRefAt(act, key.levelId, key.tileX, key.tileY, hint);
}

void WorldReleaseRoom(DungeonAct* act, const WorldRoomKey& key, DungeonRoom* hint)
{
    DungeonReleaseRoomRefAt(act, key.levelId, key.tileX, key.tileY, hint);
}

bool WorldIsNearRoom(const DungeonRoom* of, const DungeonRoom* room)
{
    // A null room has no near rooms, so WorldMoveView can pass either end as null.
    for (std::uint32_t i = 0; of && i < of->nearCount; ++i)
        if (of->nearRooms[i] == room)
            return true;
    return false;
}

void WorldMoveView(DungeonRoom* from, DungeonRoom* to, const WorldViewChange& change)
{
    if (from == to)
        return;
    DungeonMoveRoomRef(from, to);
    DungeonMoveLevelRef(from, to);
    // If `from` is near A and B, and `to` near B and C, C is added here, A is removed below and B
    // gets no call.
    for (std::uint32_t i = 0; to && i < to->nearCount; ++i)
        if (!WorldIsNearRoom(from, to->nearRooms[i]) && change.added)
            change.added(to->nearRooms[i], change.context);
    // The old room's list is read after its reference has moved, so `from` must still be valid
    // here.
    for (std::uint32_t i = 0; from && i < from->nearCount; ++i)
        if (!WorldIsNearRoom(to, from->nearRooms[i]) && change.removed)
            change.removed(from->nearRooms[i], change.context);
}
