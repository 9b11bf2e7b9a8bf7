// The fixed data of the maze generator: special-room tables (four entries each, indexed by
// a direction variable), the L-shape, type-32 and type-35 def tables, the type-35 pairs,
// the tee defs, and the bases of the alternative-preset and file-cycle steps.
#pragma once

#include <cstdint>

#include "levels/maze/maze.h"

// A table of the common pattern: base b and the new defs of entries 0-3.
const MazeSpecialEntry* MazeSpecialTable(const char* name);
// The def of an L-shaped, type-32 or type-35 room for a link mask; 0 leaves the room as it is.
std::int32_t MazeShapeDef(std::int32_t levelType, std::uint32_t mask);
extern const MazeSpecialEntry MAZE_TYPE35_PAIRS[8];
extern const MazeSpecialEntry MAZE_LEVEL107[2];
extern const MazeSpecialEntry MAZE_LEVEL64[2];
// Tee defs for the direction left open; 0 for a type without tees.
std::int32_t MazeTeeDef(std::int32_t levelType, std::int32_t openDirection);
// Alternative-preset base of a level type, -1 without that step.
std::int32_t MazeAlternativeBase(std::int32_t levelType);
// File-cycle base of a level type, -1 for none.
std::int32_t MazeCycleBase(std::int32_t levelType);
