// Tile substitution: pieces of substitution maps (the lvlsub rows' preset files) replace
// pieces of outdoor levels, on the level's cell grids through the outdoor generator's
// callbacks, or inside one room by pasting the substitute's tiles and units. Every read of
// a map or a grid is bounds-checked; a row whose map cannot be loaded or has no groups is
// skipped with its reason logged.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"
#include "levels/presets/preset_file.h"
#include "tables/levels.h"

inline constexpr int TILE_SUBST_THEMES = 5;
inline constexpr std::uint32_t TILE_SUBST_KIND_MASK = 0x3F0FF00;
inline constexpr std::uint32_t TILE_SUBST_SHADOW = 0x8000000;
inline constexpr std::int32_t TILE_SUBST_NO_VALUE = -5;

// What a lvlsub row keeps while loaded: its map (one reference) and copies of its layers.
struct TileSubstRow
{
    PresetMap* map;
    DrlgGrid orientations[PRESET_MAX_WALL_LAYERS];
    DrlgGrid walls[PRESET_MAX_WALL_LAYERS];
    DrlgGrid floor; // set when the map has floor layers
    DrlgGrid shadow;
};

struct TileSubstGridContext
{
    DrlgLevel* level;
    DrlgRect bounds; // only width and height are read
    DrlgGrid* values;
    DrlgGrid* third; // not read here
    std::int32_t baseValue;
    std::int32_t excludedMain; // -1 stands for 62
    std::int32_t substType;
    int (*wallTest)(DrlgLevel* level, std::int32_t x, std::int32_t y);
    int (*floorTest)(DrlgLevel* level, std::int32_t x, std::int32_t y, int, int, int);
    int (*check)(DrlgLevel* level, std::int32_t x, std::int32_t y, std::uint32_t value, std::uint32_t floor,
                 std::uint32_t wall);
    std::int32_t (*value)(DrlgLevel* level, std::uint32_t sub, std::uint32_t main);
    void (*floorMark)(DrlgLevel* level, std::int32_t x, std::int32_t y);
    void (*clear)(DrlgLevel* level, std::int32_t x, std::int32_t y);
    void (*set)(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t value, int, int);
    // The outdoor level's flags (bits 2 and 3 narrow type-1 positions); the caller fills it.
    std::uint32_t outdoorFlags;
};

struct TileSubstRoomContext
{
    DrlgRoomRecord* room;
    DrlgGrid* orientations[PRESET_MAX_WALL_LAYERS];
    DrlgGrid* walls[PRESET_MAX_WALL_LAYERS];
    DrlgGrid* floor;
    std::int32_t wallCount;
    std::int32_t substType;
    std::int32_t theme;
    std::uint32_t rowMask;
};

// The row's loaded data, loading it first; null (logged) when its map is refused or has no
// groups. archive is passed to the preset loader.
TileSubstRow* TileSubstLoad(HZARCHIVE archive, std::int32_t row);
void TileSubstFree(LvlSubRecord* row, LvlSubRuntime* runtime);
// Sets up a row's data over a parsed map it does not own (tests, fuzzing); false without groups.
bool TileSubstInitRow(TileSubstRow* data, PresetMap* map);
void TileSubstFreeRowViews(TileSubstRow* data);

void TileSubstApplyGrid(TileSubstGridContext* context);
std::uint32_t TileSubstRollThemes(DrlgRoomRecord* room, std::int32_t type, std::int32_t theme);
void TileSubstApplyRoom(TileSubstRoomContext* context);
// One row of room substitution over its data.
void TileSubstApplyRoomRow(TileSubstRoomContext* context, const LvlSubRecord* row, const TileSubstRow* data);
bool TileSubstCanPlace(std::int32_t x, std::int32_t y, const TileSubstRoomContext* context,
                       const PresetSubstGroup* group, const TileSubstRow* data);
void TileSubstPaste(std::uint32_t pool, std::int32_t x, std::int32_t y, TileSubstRoomContext* context,
                    const PresetSubstGroup* group, const TileSubstRow* data, std::int32_t offset);
