// Server units: ids per type, the per-type hashes of a game, creating, placing,
// moving between rooms and removing units, and the small tests the rest of the server
// asks of them. What a type adds of its own (player, monster, object, missile and item
// data) comes through hooks that the libraries of those types install.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct GameClient;
struct Unit;
struct DungeonRoom;
struct Seed;

inline constexpr std::uint32_t SUNIT_CREATE_PLACE = 1;
inline constexpr std::uint32_t SUNIT_CREATE_GIVEN_ID = 2;
inline constexpr std::uint32_t SUNIT_MAX_PLAYER_CLASS = 6;

struct SUnitTypeHooks
{
    // After the id and mode are set: the type's own data. 0 refuses the unit (it is freed).
    int (*init)(SGAMEDATA* game, Unit* unit);
    // After the unit has its position in its room (spawn modes, AI).
    void (*placed)(SGAMEDATA* game, Unit* unit, DungeonRoom* room);
    // Before the record is freed: the type's own data.
    void (*free)(SGAMEDATA* game, Unit* unit);
    // The unit's whole appearance for a client that starts to see it.
    void (*sendWhole)(SGAMEDATA* game, Unit* unit, GameClient* client);
    // Its news of the frame for a client that sees it; sentWhole when it was just sent whole.
    void (*sendUpdate)(SGAMEDATA* game, Unit* unit, GameClient* client, int sentWhole);
};
// Null puts the type back to having nothing of its own.
void SUnitSetTypeHooks(std::uint32_t unitType, const SUnitTypeHooks* hooks);
const SUnitTypeHooks& SUnitGetTypeHooks(std::uint32_t unitType);

std::uint32_t SUnitNewUnitId(SGAMEDATA* game, std::uint32_t unitType);
Unit* SUnitFindUnit(SGAMEDATA* game, std::uint32_t unitType, std::uint32_t unitId);
Unit* SUnitGetNextUnit(Unit* unit);
void SUnitInitSeed(SGAMEDATA* game, Unit* unit, Seed* seed);

Unit* SUnitCreateUnit(std::uint32_t unitType, std::uint32_t classId, std::int32_t x, std::int32_t y,
                      SGAMEDATA* game, DungeonRoom* room, std::uint32_t createFlags, std::uint32_t mode,
                      std::uint32_t unitId);
void SUnitPlaceInRoom(Unit* unit, std::int32_t x, std::int32_t y, SGAMEDATA* game, DungeonRoom* room,
                      int keepRoomFlag);
void SUnitRemoveUnit(SGAMEDATA* game, Unit* unit);
// Puts a unit held back while its room was inactive into a room at (x, y); see server/game/idle_rooms.h.
void SUnitReplaceInRoom(SGAMEDATA* game, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y);
// Every unit of every type, bucket by bucket (at game close).
void SUnitRemoveAllUnits(SGAMEDATA* game);

// Tells the clients of the unit's old and new rooms that it came or went.
void SUnitUpdateRoom(SGAMEDATA* game, Unit* unit, DungeonRoom* oldRoom);
void SUnitEndFrameUpdate(SGAMEDATA* game, Unit* unit);

Unit* SUnitFindPlayerOrMonster(SGAMEDATA* game, std::uint32_t kind, void* argument,
                               int (*fn)(SGAMEDATA*, Unit*, void*));
void SUnitForEachPlayer(SGAMEDATA* game, void (*fn)(SGAMEDATA*, Unit*, void*), void* argument);

int SUnitIsDead(Unit* unit);
// 1 while the game's units are all being removed: nobody is told of anything.
int SUnitGameClosing();
GameClient* SUnitGetPlayerClient(SGAMEDATA* game, Unit* unit);
void SUnitSetOperateRequest(Unit* unit, std::uint32_t type, std::uint32_t id);
void SUnitClearOperateRequest(Unit* unit);
std::uint32_t SUnitGetOperateRequest(Unit* unit, std::uint32_t* outType, std::uint32_t* outId);
Unit* SUnitGetOperateTarget(SGAMEDATA* game, Unit* unit);
// 1 while the unit's operate request names a player still in the game (a trade asked or open).
int SUnitIsEngagedWithPlayer(SGAMEDATA* game, Unit* unit);
Unit* SUnitGetInteractUnit(SGAMEDATA* game, Unit* unit);
Unit* SUnitGetKiller(SGAMEDATA* game, Unit* unit);
// The partner of a portal object, its room made and populated first when the act holds no
// room at the partner's recorded place; other units: as SUnitGetInteractUnit.
Unit* SUnitFetchInteractUnit(SGAMEDATA* game, Unit* object);
// Two linked portal objects record each other's level, position and room origin.
void SUnitExchangePositions(Unit* a, Unit* b);
// The unit plays the sound with its next update: for the source player's client alone when
// one is given, else for every client that sees the unit.
void SUnitQueueSound(Unit* unit, std::uint16_t soundId, Unit* sourcePlayer);

inline constexpr std::int32_t SUNIT_ALIGNMENT_STAT = kStatAlignment;
inline constexpr std::int32_t SUNIT_STATE_MOVE_SKILL = 54;     // held while a movement skill runs
inline constexpr std::int32_t SUNIT_STATE_DEFERRED_DEATH = 92; // killed during one
inline constexpr std::uint32_t SUNIT_EVENT_AI = 2;
// Side 0-2 into the unit's alignment list (made when missing); other sides change nothing.
// With updateRegion, a side that changed is told to the side hook (the monster code's region
// counts).
void SUnitSetAlignment(Unit* unit, std::uint32_t side, int updateRegion);
using SUnitSideChangeFn = void (*)(Unit* unit, std::uint32_t oldSide, std::uint32_t newSide);
void SUnitSetSideChangeHook(SUnitSideChangeFn fn);
