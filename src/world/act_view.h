// An act as each side makes its copy of it, and the rooms a viewer keeps active there. The
// server keeps for each client exactly the near rooms of the client's current room and names
// each to it by its key; the client activates and releases the rooms so named.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

struct WorldActSpec
{
    std::uint32_t act = 0;
    std::uint32_t seed = 0;
    // The client's copy builds a room only as the server names it.
    bool client = false;
    void* owner = nullptr; // the server's game
    std::uint8_t difficulty = 0;
    std::uint32_t startLevel = 0;
    DrlgRoomRevealedFn roomRevealed = nullptr;
    DrlgTownFn town = nullptr;
    DungeonNewRoomFn newRoom = nullptr;
    DungeonNewRoomFn roomGone = nullptr;
};

// Null, with the reason in *why, when there is no such act or the level code refuses it.
DungeonAct* WorldMakeAct(const WorldActSpec& spec, const char** why);

// How a room is named across the wire: its tile corner and level (0 outside generation).
struct WorldRoomKey
{
    std::int32_t levelId = 0;
    std::int32_t tileX = 0, tileY = 0;
};
WorldRoomKey WorldRoomKeyOf(const DungeonRoom* room);
// A named room is built and kept until released; hint is a room near it, searched first.
void WorldActivateRoom(DungeonAct* act, const WorldRoomKey& key, DungeonRoom* hint);
void WorldReleaseRoom(DungeonAct* act, const WorldRoomKey& key, DungeonRoom* hint);

bool WorldIsNearRoom(const DungeonRoom* of, const DungeonRoom* room);

struct WorldViewChange
{
    void (*added)(DungeonRoom* room, void* context) = nullptr;
    void (*removed)(DungeonRoom* room, void* context) = nullptr;
    void* context = nullptr;
};
// Moves a viewer from one current room to another (either null: none). The references move
// first, since they build the new room's near rooms; then each near room of `to` that `from`
// did not have is added, in `to`'s order, and each of `from`'s no longer near is removed.
void WorldMoveView(DungeonRoom* from, DungeonRoom* to, const WorldViewChange& change);
