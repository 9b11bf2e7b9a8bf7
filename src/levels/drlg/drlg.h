// The level generation driver: the generator act made from the game seed, its levels
// (created on demand, generated when a room of theirs is needed, freed when idle and
// generated again identically), level links, positions and start rooms.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

inline constexpr std::uint32_t DRLG_LEVEL_IDLE_CHECKS = 10;
inline constexpr std::uint32_t DRLG_ACT1_RANDOM_BASE = 66;
inline constexpr std::uint32_t DRLG_ACT1_RANDOM_SPAN = 7;
inline constexpr int DRLG_TOWN_LEVELS[DRLG_ACTS] = {1, 40, 75, 103, 109};
// Start kinds that pick a level entry; 13 asks for the special object room.
inline constexpr std::uint32_t DRLG_START_SPECIAL_ROOM = 13;
inline constexpr std::int32_t DRLG_LEVEL_NO_LINKS = 133;

// Never null: a tile file or a first level that is refused leaves its reason in the
// act's error (DrlgGetActError).
DrlgAct* DrlgAllocAct(DungeonAct* dungeonAct, std::uint8_t actIndex, std::uint32_t genFlag, std::uint32_t seed,
                      std::int32_t firstLevelId, std::uint32_t isClient, void* owner, std::uint8_t difficulty,
                      DrlgRoomRevealedFn roomRevealedCallback, DrlgTownFn townCallback);
void DrlgFreeAct(DrlgAct* act);
const char* DrlgGetActError(const DrlgAct* act);

DrlgLevel* DrlgGetLevel(DrlgAct* act, std::int32_t levelId);
DrlgLevel* DrlgAllocLevel(DrlgAct* act, std::int32_t levelId);
// False when the level was refused (the reason is on the act).
bool DrlgInitLevel(DrlgLevel* level);
void DrlgFreeLevelData(std::uint32_t pool, DrlgLevel* level, int keepState);
void DrlgSetLevelRect(DrlgAct* act, DrlgLevel* level);

std::int32_t DrlgGetActFromLevelId(std::int32_t levelId);
bool DrlgIsTownLevel(std::int32_t levelId);
bool DrlgIsClientAct(const DrlgAct* act);
std::uint32_t DrlgGetRandomLevelId(const DrlgAct* act);
std::int32_t DrlgGetLevelType(std::int32_t levelId);
std::int32_t DrlgGetLevelSaveMonsters(std::int32_t levelId);
std::int32_t DrlgGetLevelLosDraw(std::int32_t levelId);

// The eight vis / warp ids of a level; all 0 / -1 for a level without a leveldefs row.
void DrlgGetLevelLinks(DrlgAct* act, std::int32_t levelId, std::int32_t out[DRLG_LINK_DIRECTIONS]);
void DrlgGetLevelWarps(DrlgAct* act, std::int32_t levelId, std::int32_t out[DRLG_LINK_DIRECTIONS]);
std::int32_t DrlgGetLevelWarpId(DrlgLevel* level, int i);
const LvlWarpRecord* DrlgGetLevelWarpRecord(DrlgLevel* level, int i, char directionChar);
LevelLinkRecord* DrlgGetLevelLinkRecord(DrlgAct* act, std::int32_t levelId);
void DrlgSetLevelLink(LevelLinkRecord* record, std::int32_t visLevelId, std::int32_t warpId, int slot);

DrlgAct* DrlgGetRoomAct(const DrlgRoomRecord* room);
std::int32_t DrlgCountLevelRooms(DrlgAct* act, std::int32_t levelId);
DrlgRoomRecord* DrlgFindRoomInLevel(DrlgLevel* level, std::int32_t tileX, std::int32_t tileY);
// The same without the checks: null for a null level or one without rooms.
DrlgRoomRecord* DrlgFindRoomInLevelOrNull(DrlgLevel* level, std::int32_t tileX, std::int32_t tileY);
DrlgRoomRecord* DrlgFindRoomAt(std::int32_t tileX, std::int32_t tileY, DrlgAct* act, DrlgRoomRecord* hintRoom,
                               DrlgLevel* level);
DrlgRoomRecord* DrlgFindLevelStartRoom(DrlgAct* act, std::int32_t levelId, std::uint32_t startKind,
                                       std::int32_t* tileX, std::int32_t* tileY);

void DrlgAddLevelRef(DrlgLevel* level, std::int32_t delta);
void DrlgMoveLevelRef(DrlgRoomRecord* oldRoom, DrlgRoomRecord* newRoom);
void DrlgFreeInactiveLevels(DrlgAct* act);

void DrlgGetRoomsBounds(const DrlgLevel* level, std::int32_t* x0, std::int32_t* y0, std::int32_t* x1,
                        std::int32_t* y1);
void DrlgAlignLevelRooms(DrlgLevel* level);
int DrlgAdjacentDirection(const DrlgRect* a, const DrlgRect* b);
// False (reason on the act) when the act's tile files hold no default tile.
bool DrlgInitActTile(DrlgAct* act, TileEntry* entry);

// The fixed tile files: DATA\GLOBAL with the act towns' and every room's sets.
extern const char* const DRLG_ACT_TILE_FILES[3];
extern const char* const DRLG_ROOM_TILE_FILES[3];
