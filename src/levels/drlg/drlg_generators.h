// The generators that fill levels and the room kinds that lay their tiles are tables of
// functions by type. The maze, preset and outdoor units install their rows here at start-up;
// a level whose type has no row gets no rooms and says which generator it lacks. Tests
// install hand-made generators the same way.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

struct DrlgLevelGenerator
{
    const char* name; // "maze", "preset", "outdoor"
    // Sets up the level's kindData when the level record is created; may be null.
    void (*setup)(DrlgLevel* level);
    // Creates the level's rooms; false refuses the level (the reason is on the act).
    bool (*generate)(DrlgLevel* level);
    // Frees the per-generation data; keepState 1 keeps what survives regeneration.
    void (*freeData)(DrlgLevel* level, int keepState);
};

// One grid a room kind lays (`RoomTilesLayCells` arguments), as its near rooms read it.
struct RoomTilesPass
{
    const DrlgGrid* walls;
    const DrlgGrid* orientations;
    int fillBlank;
    int skipLastColumn;
    int skipLastRow;
};
inline constexpr int ROOM_TILES_MAX_PASSES = 12;

struct DrlgRoomKind
{
    void (*allocData)(DrlgRoomRecord* room);
    void (*freeData)(DrlgRoomRecord* room);
    // Loads the room's own data at status 3 (preset maps); false refuses the room.
    bool (*loadData)(DrlgRoomRecord* room);
    // Prepares and lays the room's tiles with the room tile operations.
    void (*prepareTiles)(DrlgRoomRecord* room);
    bool (*layTiles)(DrlgRoomRecord* room);
    void (*freeTileData)(DrlgRoomRecord* room);
    // The grids the room lays, in laying order, once prepared; null for a kind whose rooms
    // share no edges.
    int (*layPasses)(DrlgRoomRecord* room, RoomTilesPass* out, int max);
};

// The row of a generator type; a row without a generate function for types 1-3, a null
// row for any other type (such a level has no rooms).
const DrlgLevelGenerator* DrlgGetLevelGenerator(std::int32_t drlgType);
// Installs a row for type 1-3 and returns the previous one.
const DrlgLevelGenerator* DrlgSetLevelGenerator(std::int32_t drlgType, const DrlgLevelGenerator* generator);
// The row of a room kind 1-2, or null.
const DrlgRoomKind* DrlgGetRoomKind(std::uint32_t kind);
const DrlgRoomKind* DrlgSetRoomKind(std::uint32_t kind, const DrlgRoomKind* ops);
