// Outdoor levels: a coarse grid of 8 x 8 tile cells marked with flags and filled with
// lvlprest presets; every other cell inside the outline becomes an outdoor room (room kind
// 1, levels/outdoor/outdoor_room.h). The placement primitives here are shared by the act
// generators, the border builder and the road builder. Every draw comes from the level's
// seed in a fixed order, so the server and the client build the same level.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_types.h"

inline constexpr std::int32_t OUTDOOR_CELL = 8; // tiles per cell side
inline constexpr int OUTDOOR_ROADS = 6;

// Cell flags.
inline constexpr std::uint32_t OUTDOOR_CELL_EDGE = 0x1;
inline constexpr std::uint32_t OUTDOOR_CELL_CLIFF = 0x2;
inline constexpr std::uint32_t OUTDOOR_CELL_ROAD = 0x80;
inline constexpr std::uint32_t OUTDOOR_CELL_OUTSIDE = 0x100;
inline constexpr std::uint32_t OUTDOOR_CELL_PRESET = 0x200;
inline constexpr std::uint32_t OUTDOOR_CELL_EXIT = 0x400;
inline constexpr std::uint32_t OUTDOOR_CELL_WAYPOINT = 0x800;
inline constexpr std::uint32_t OUTDOOR_CELL_SHRINE = 0x1000;
inline constexpr std::uint32_t OUTDOOR_CELL_FILE_MASK = 0xF0000;
inline constexpr int OUTDOOR_CELL_FILE_SHIFT = 16;
inline constexpr std::uint32_t OUTDOOR_CELL_TAKEN = 0x1B81; // a cell with none of these is free

// Outdoor flags.
inline constexpr std::uint32_t OUTDOOR_CLIFF_RUNS = 0x20;
inline constexpr std::uint32_t OUTDOOR_LANDMARK_PLACED = 0x40;

struct OutdoorPoint
{
    std::int32_t x;
    std::int32_t y;
    std::uint8_t kind;
};

struct DrlgOutdoor
{
    std::uint32_t flags;
    DrlgGrid presetGrid;
    DrlgGrid roomFlagGrid;
    DrlgGrid cellFlagGrid;
    DrlgRect cellRect;
    std::int32_t width;
    std::int32_t height;
    DrlgVertex* outline;
    DrlgVertex* roads[OUTDOOR_ROADS];
    OutdoorPoint roadEnds[OUTDOOR_ROADS];
    OutdoorPoint roadEndSteps[OUTDOOR_ROADS];
    OutdoorPoint hubSteps[OUTDOOR_ROADS];
    OutdoorPoint hubs[OUTDOOR_ROADS];
    std::int32_t roadCount;
    DrlgLevelLink* levelLinks;
    std::int32_t* outdoorGrid; // jungle block ids, rows of the level's block columns
    std::int32_t outdoorKind;  // special blocks among them
};

// The level's outdoor record; a fatal check for a level of another type.
DrlgOutdoor* OutdoorsGet(const DrlgLevel* level);
// The same, or null for a level that is not an outdoor level of this generator.
DrlgOutdoor* OutdoorsFind(const DrlgLevel* level);

void OutdoorsAlloc(DrlgLevel* level);
// False refuses the level (the reason is on the act).
bool OutdoorsGenerate(DrlgLevel* level);
void OutdoorsFree(DrlgLevel* level, int keep);

// A draw below n from the level's seed (no step for n <= 0).
std::uint32_t OutdoorsRandom(DrlgLevel* level, std::int32_t n);

// Placement primitives; x, y are cells, id a lvlprest row, fileIndex -1 the next file of the
// preset. sides: 1 top, 2 right, 4 bottom, 8 left.
int OutdoorsPresetFits(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t margin,
                       std::int32_t sides);
// False (reason on the act) when the preset's row is missing or it has no file to cycle.
bool OutdoorsPlacePreset(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t fileIndex,
                         int markEdge);
int OutdoorsPlacePresetRandom(DrlgLevel* level, std::int32_t id, std::int32_t fileIndex, std::int32_t margin,
                              std::int32_t sides);
int OutdoorsPlacePresetFarFrom(DrlgLevel* level, const DrlgRect* rect, std::int32_t id, std::int32_t fileIndex,
                               std::int32_t margin, std::int32_t sides);
int OutdoorsPlacePresetByRoad(DrlgLevel* level, std::int32_t id, std::int32_t fileIndex);
void OutdoorsPlacePresetList(DrlgLevel* level, const std::int32_t* ids, std::int32_t count, int allFiles);
void OutdoorsMarkWaypointSpot(DrlgLevel* level);
void OutdoorsMarkShrineSpots(DrlgLevel* level, std::int32_t count);
void OutdoorsSubstituteBorders(DrlgLevel* level, std::int32_t lvlsubType, std::int32_t baseId);
// The grid substitution over the level's cells as the border passes run it: presets for
// values, the placement primitives as callbacks, no check or value callback.
struct TileSubstGridContext;
void OutdoorsSubstContext(DrlgLevel* level, std::int32_t lvlsubType, std::int32_t baseId, TileSubstGridContext* c);
void OutdoorsMarkLinkedEdges(DrlgLevel* level);
std::uint32_t OutdoorsLevelLinkBit(const DrlgLevel* level, const DrlgLevel* otherLevel);

// Cell callbacks of the substitution engine and the act generators.
int OutdoorsCellNotExit(DrlgLevel* level, std::int32_t x, std::int32_t y);
int OutdoorsCellFree(DrlgLevel* level, std::int32_t x, std::int32_t y);
std::int32_t OutdoorsCellPresetId(DrlgLevel* level, std::int32_t x, std::int32_t y);
void OutdoorsClearCell(DrlgLevel* level, std::int32_t x, std::int32_t y);
void OutdoorsClearCellOutside(DrlgLevel* level, std::int32_t x, std::int32_t y);

// Borders and exits along the outline (act indexes 0, 1, 3 and 4).
void OutdoorsBuildBorders(DrlgLevel* level);
std::int32_t OutdoorsBorderPieceId(std::int32_t dx, std::int32_t dy, std::int32_t column);
std::int32_t OutdoorsCornerPieceId(std::int32_t inX, std::int32_t inY, std::int32_t outX, std::int32_t outY,
                                   std::int32_t column);
void OutdoorsMarkOutsideCorners(DrlgLevel* level);
std::int32_t OutdoorsBorderStyle(const DrlgLevel* level);
// The border column of the level's type for a vertex kind; -1 when the type has no family.
std::int32_t OutdoorsBorderColumn(const DrlgLevel* level, std::uint8_t kind);

// The act generator of an act index, installed by the units that build them; a null
// generator leaves the level as plain outdoor rooms inside its outline.
using OutdoorsActGenerator = bool (*)(DrlgLevel* level);
OutdoorsActGenerator OutdoorsSetActGenerator(int actIndex, OutdoorsActGenerator generator);

// Roads of act index 0 (outdoor_roads.cpp): ends from the level links and the marked
// pieces, one hub, a bounded cell search per road; road cells get OUTDOOR_CELL_ROAD. Each
// build has its own search pool, so generations on several threads share nothing.
void OutdoorsBuildRoads(DrlgLevel* level);
// The point one cell beyond a point in the direction of its kind (0 east, 1 south, 2 west,
// 3 north; 4 stays).
void OutdoorsRoadStepPoint(const DrlgLevel* level, const OutdoorPoint* point, OutdoorPoint* out);
// 1 with road i's cell list built (hub side first), 0 when no path was found.
int OutdoorsFindRoadPath(DrlgLevel* level, std::int32_t road);
// The bridge cell (preset 28, file 1) in rows 1 to height - 2 of a column; -1, -1 without.
bool OutdoorsFindBridge(DrlgLevel* level, std::int32_t column, std::int32_t* x, std::int32_t* y);
// Draws the level's roads into an outdoor room's road grid and sets its road floor cells.
void OutdoorsDrawRoomRoads(DrlgLevel* level, DrlgRoomRecord* room);

// Act index 0.
bool OutdoorsGenerateAct0(DrlgLevel* level);
// Outline vertices of north-east staircases become cliff runs (kind 1).
void OutdoorsMarkCliffRuns(DrlgLevel* level);
bool OutdoorsColumnFree(DrlgLevel* level, std::int32_t column);
void OutdoorsPlaceRiver(DrlgLevel* level, std::int32_t column);
int OutdoorsPlaceCliffLandmark(DrlgLevel* level, std::int32_t x, std::int32_t y);
void OutdoorsPlaceRoadPair(DrlgLevel* level, std::int32_t id, int allowSecond);

// Act index 1 and level 134 (outdoor_act1.cpp). The gate and camp steps refuse the level
// (false, reason on the act) when their piece cannot be placed.
bool OutdoorsGenerateAct1(DrlgLevel* level);
void OutdoorsAct1BorderSubst(DrlgLevel* level);
bool OutdoorsAct1PlaceGate(DrlgLevel* level);
bool OutdoorsAct1PlaceCamp(DrlgLevel* level);
void OutdoorsAct1PlaceRuins(DrlgLevel* level);

// Act index 2 (outdoor_act2.cpp): the jungle blocks of levels 76-78 and the city of 79-83.
bool OutdoorsGenerateAct2(DrlgLevel* level);
bool OutdoorsJungleFill(DrlgLevel* level);
bool OutdoorsCityBuild(DrlgLevel* level);
void OutdoorsScatter(DrlgLevel* level, std::int32_t firstId, std::int32_t lastId, std::int32_t maxCount);

// Act index 3 (outdoor_act3.cpp): borders, the border substitutions and random presets;
// level 108 is a fixed 5 x 5 arrangement.
bool OutdoorsGenerateAct3(DrlgLevel* level);

// Act index 4 (outdoor_act4.cpp): borders on even cells with an inner ring, exits, a
// code-table substitution, level 111's lava and the random presets; level 110 is a row of
// fixed pieces. A required piece that fits nowhere refuses the level (reason on the act).
bool OutdoorsGenerateAct4(DrlgLevel* level);
// 1 with the exit piece placed when the cell is marked as an exit.
int OutdoorsAct4Exit(DrlgLevel* level, DrlgOutdoor* outdoor, std::int32_t x, std::int32_t y, std::int32_t id);
// 1 when the cell's piece was a lava piece (915-922) and is now its turned form.
int OutdoorsAct4Lava(DrlgLevel* level, std::int32_t x, std::int32_t y);
// The preset id a substitution code stands for (0 none, TILE_SUBST_NO_VALUE any); a code not
// in the table refuses the level and gives TILE_SUBST_NO_VALUE.
std::int32_t OutdoorsAct4CodeToId(DrlgLevel* level, std::int32_t main, std::int32_t sub);
int OutdoorsAct4CellTest(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t presetId,
                         std::uint32_t floorCell, std::uint32_t wallCell);

extern const DrlgLevelGenerator OUTDOOR_LEVEL_GENERATOR;
