// Preset areas: one preset map placed into a level at a position (a maze room, a fixed
// piece of an outdoor level, or the whole of a preset level), with its own copies of the
// map's units, the marker tiles found in it (level links, pops, level entries) and its
// cut into generator rooms of at most 8 x 8 tiles. Preset levels are one such area.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_types.h"
#include "levels/presets/preset_file.h"

struct LvlPrestRecord;

inline constexpr std::int32_t PRESET_CUT = 8; // room side of a cut area
inline constexpr std::int32_t PRESET_MAX_POP_ID = 6;

struct PresetPlacement
{
    std::int32_t def;
    std::int32_t fileIndex;
    const LvlPrestRecord* row;
    PresetMap* map; // one reference held once loaded
    std::int32_t x, y;
    std::int32_t width, height;
    DrlgVertex* outline; // set by the outdoor generator, freed here
    DrlgGrid tagGrid;    // one value per 8 x 8 block, read when the outline is set
    PresetUnit* units;   // level subtile coordinates
    std::uint32_t unitsPending;
    std::int32_t popCount;
    std::int32_t* popIds;
    std::uint32_t* popMains;
    std::uint32_t* popTimers;
    std::int32_t (*popRects)[4];
    std::int32_t* popSubs; // the marker sub index of each entry while scanning
    PresetPlacement* next;
};

struct PresetLevelData
{
    PresetPlacement* placement;
    std::int32_t fileIndex; // -1 when the row has no files
    const LvlPrestRecord* row;
};

PresetPlacement* PresetPlacementNew(DrlgLevel* level, std::int32_t def, const DrlgRect* rect, Seed* seed);
void PresetPlacementSetFile(PresetPlacement* placement, std::int32_t index);
std::int32_t PresetGetSizeX(std::int32_t def);
std::int32_t PresetGetSizeY(std::int32_t def);
// The file name the placement's row gives for its file index; null when it has none.
const char* PresetPlacementFileName(const PresetPlacement* placement);
// Loads the placement's map (once) and copies its units, thinned by draws from seed; false
// refuses (the reason is on the level's act).
bool PresetPlacementLoadMap(DrlgLevel* level, PresetPlacement* placement, Seed* seed);
void PresetPlacementCopyUnits(std::uint32_t pool, PresetPlacement* placement, Seed* seed);
// The last room made, or null (a refusal leaves its reason on the act).
DrlgRoomRecord* PresetBuildArea(DrlgLevel* level, PresetPlacement* placement, std::uint32_t flags, int single);
DrlgRoomRecord* PresetRoomNew(DrlgLevel* level, PresetPlacement* placement, const DrlgRect* rect,
                              std::uint32_t tileFileMask, std::uint32_t flags, int single, std::uint32_t* tag);
void PresetPlacementsFree(std::uint32_t pool, PresetPlacement* first);
// Frees the level's placement list (every generator that places areas calls it).
void PresetFreeLevelPlacements(DrlgLevel* level);

void PresetLevelInit(DrlgLevel* level);
bool PresetLevelGenerate(DrlgLevel* level);
void PresetLevelFree(DrlgLevel* level, int keep);

extern const DrlgLevelGenerator PRESET_LEVEL_GENERATOR;
