// Rooms no client has seen for a while go back to the level generator. Their units are
// removed for good, written into a compact store of the act, or held back as detached
// units; when the room is built and populated again they come back where they stood.
// Restoring never trusts the store blindly: a record that no longer fits the game is
// dropped with a log line, and an item is never lost.
#pragma once

#include <cstdint>

#include "server/idle_monsters.h"

struct SGAMEDATA;
struct Unit;
struct DungeonAct;
struct DungeonRoom;
struct InactiveRoomRecord;

inline constexpr std::uint32_t INACTIVE_HELD_BACK = 0x100;  // second flag word
inline constexpr std::uint32_t INACTIVE_KEEP_FLAGS = 0x200; // second flag word, kept across a store
inline constexpr std::uint32_t INACTIVE_LIFE_FRAMES = 7500; // a monster back sooner keeps its life
inline constexpr std::uint32_t INACTIVE_ITEM_GRACE = 15000; // frames a restored floor item stays at least
inline constexpr std::uint32_t INACTIVE_CORPSE_STATE = 7;
inline constexpr std::uint32_t INACTIVE_CORPSE_MODE = 17;

// Decides for one unit of a room going inactive and acts on it.
void SUnitInactiveStoreUnit(SGAMEDATA* game, Unit* unit);
// Writes one unit into its act's store: 1 when a record was made.
int SUnitInactiveStoreRecord(SGAMEDATA* game, Unit* unit);
// Stores every unit of the room and hands the room back (the frame's idle-room step). A room
// where a player with a client still stands is left alone.
void SUnitInactiveStoreRoom(SGAMEDATA* game, DungeonAct* act, DungeonRoom* room);
void SUnitInactiveRestoreRoom(SGAMEDATA* game, DungeonRoom* room);
void SUnitInactivePurgeAct(SGAMEDATA* game, int act);
void SUnitInactiveFreeAll(SGAMEDATA* game);
void SUnitInactiveRemoveRecord(SGAMEDATA* game, std::uint32_t unitType, std::uint32_t classId, int act);
int SUnitInactiveHasMonster(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                            std::uint32_t classId);
InactiveRoomRecord* SUnitInactiveFindRoomRecord(SGAMEDATA* game, DungeonRoom* room, int create);
// Counts of what the act's store holds, for tests and the host's report.
struct InactiveStoreCounts
{
    std::uint32_t rooms, items, monsters, others;
};
InactiveStoreCounts SUnitInactiveCount(SGAMEDATA* game, int act);
// Installs the idle-room step into the server frame.
void SUnitInactiveInstall();

void SUnitInactiveSetMonsterHooks(const InactiveMonsterHooks* hooks);
