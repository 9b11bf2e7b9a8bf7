// Our preset map writer: builds preset map files from a text source, for the sample data
// and the tests. Source format, one statement a line ('#' starts a comment line; numbers
// are decimal or 0x hex):
//   preset VERSION WIDTH HEIGHT     first statement; the map is WIDTH x HEIGHT tiles
//   act N | subst N                 the act (version 8+) and substitution type (version 10+)
//   layers WALLS FLOORS             layer counts (default 1 1; version 4+, floors version 16+)
//   name TEXT                       a name of the name list (version 3+)
//   fill LAYER VALUE                every cell of a layer
//   rect LAYER X Y W H VALUE        the W x H cells from (X, Y)
//   cell LAYER X Y VALUE            one cell
//   unit TYPE CLASS X Y [FLAGS]     a unit at subtile (X, Y) (version 2+; flags version 6+)
//   group X Y W H [VARIANTS]        a substitution group (version 12+, substitution 1 or 2)
//   path X Y PX,PY[,ACTION] ...     a path for the unit at (X, Y) (version 14+)
// LAYER is wallN or orientN (N from 0), floorN, shadow or subst. A layer has (WIDTH + 1) x
// (HEIGHT + 1) cells. Statements a version has no field for are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PresetSourceUnit
{
    std::int32_t type, classId, x, y;
    std::uint32_t flags;
};

struct PresetSourcePath
{
    std::int32_t x, y;
    std::vector<std::int32_t> points; // x, y, action triples
};

struct PresetSource
{
    std::int32_t version = 0, width = 0, height = 0, act = 0, subst = 0;
    std::int32_t walls = 1, floors = 1;
    std::vector<std::string> names;
    // Cells of each layer: walls[i], orientations[i], floors[j], shadow, subst.
    std::vector<std::vector<std::uint32_t>> wallCells, orientCells, floorCells;
    std::vector<std::uint32_t> shadowCells, substCells;
    std::vector<PresetSourceUnit> units;
    std::vector<std::int32_t> groups; // x, y, w, h, variants per group
    std::vector<PresetSourcePath> paths;
};

// False with "line N: reason" in error.
bool PresetSourceParse(std::string_view text, PresetSource* out, std::string* error);
// The file bytes of a parsed source, laid out for its version.
std::vector<std::uint8_t> PresetSourceEncode(const PresetSource& source);
