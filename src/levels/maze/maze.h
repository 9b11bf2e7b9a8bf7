// Mazes: levels of equal-sized rooms linked edge to edge, grown on the level's seed, with
// special rooms from fixed tables and a share of alternative presets, each placeholder
// finally replaced by the preset area its links choose. Growth is bounded: data or a seed
// that cannot reach the room count refuses the level with its reason.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_types.h"

struct MazeSpecialEntry
{
    std::int32_t findDef;
    std::int32_t newDef;
    std::int32_t fileIndex;
    std::int32_t direction;
};

// Picks of rooms the growth loop makes without adding one before it gives up.
inline constexpr std::uint32_t MAZE_GROW_PICK_LIMIT = 20000;

void MazeLevelInit(DrlgLevel* level);
void MazeLevelFree(DrlgLevel* level, int keep);
bool MazeGenerate(DrlgLevel* level);
DrlgRoomRecord* MazeNewRoom(DrlgRoomRecord* room, std::int32_t direction, int merge);
DrlgRoomRecord* MazeAddRoom(DrlgRoomRecord* room, std::int32_t direction, int merge);
void MazeSetRoomPreset(DrlgRoomRecord* room);
DrlgRoomRecord* MazeReplaceRoom(DrlgLevel* level, std::int32_t findDef, std::int32_t newDef,
                                std::int32_t fileIndex);
DrlgRoomRecord* MazeAddSpecialRoom(DrlgRoomRecord* room, std::int32_t direction, std::int32_t newDef,
                                   std::int32_t fileIndex, int refresh);
void MazePlaceSpecial(DrlgLevel* level, const MazeSpecialEntry* entry, std::int32_t* directionVariable);
bool MazeCanExtend(DrlgRoomRecord* room, std::int32_t direction);
DrlgRoomRecord* MazeFindSouthRoom(DrlgLevel* level);
DrlgRoomRecord* MazeFindNorthRoom(DrlgLevel* level);
DrlgRoomRecord* MazeFindEastRoom(DrlgLevel* level);
DrlgRoomRecord* MazeFindWestRoom(DrlgLevel* level);
// False when the growth target cannot be reached (the reason is on the act).
bool MazeGrowRooms(DrlgLevel* level);
void MazeBuildRing(DrlgLevel* level, std::int32_t side);
void MazeBuildTee(DrlgLevel* level);
void MazeSurroundRooms(DrlgLevel* level, DrlgRoomRecord* except);
std::uint32_t MazeLinkMask(const DrlgRoomRecord* room);

extern const DrlgLevelGenerator MAZE_LEVEL_GENERATOR;
