// Preset map files: hand-made pieces of levels (wall, orientation, floor, shadow and
// substitution layers of tile cells, the units placed in them with their paths, and the
// groups of substitution maps), parsed once per process and shared by every game through
// a reference-counted cache guarded by one recursive lock.
//
// The reader trusts nothing in the file: every count, size and block is checked against
// the bytes present, and a file that is short, inconsistent or beyond the record's limits
// is refused with its reason (PresetGetLastError). The layer cells are copied into one
// aligned block owned by the map; the map is never written after parsing, so games on
// different threads read it without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "base/archive/archive.h"
#include "levels/drlg/drlg_types.h"

inline constexpr int PRESET_MAX_WALL_LAYERS = 4;
inline constexpr int PRESET_MAX_FLOOR_LAYERS = 2;
inline constexpr std::size_t PRESET_NAME_SIZE = 260;
// Larger maps are refused: no level piece comes near it and it bounds the cell block.
inline constexpr std::int32_t PRESET_MAX_SIDE = 1024;
// Newest version the reader knows; later versions read with its rules.
inline constexpr std::int32_t PRESET_FILE_VERSION = 18;

// Cell fields of preset wall cells: the main index is bits 8-15, the sub index bits 20-25.
inline constexpr std::uint32_t PresetCellMain(std::uint32_t v) { return (v >> 8) & 0xFF; }
inline constexpr std::uint32_t PresetCellSub(std::uint32_t v) { return (v >> 20) & 0x3F; }
inline constexpr std::uint32_t PRESET_CELL_KIND_MASK = 0x3F0FF00;
inline constexpr std::uint32_t PRESET_CELL_MARKER_BIT = 0x80000000;

struct PresetPathPoint
{
    std::uint32_t action; // 1 when the file has no action word
    std::int32_t x;
    std::int32_t y;
};

struct PresetPath
{
    std::int32_t count;
    PresetPathPoint* points;
};

struct PresetSubstGroup
{
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t runtime; // not written by the reader
    std::int32_t variants; // the fifth word (version 13 and later), else 0
};

struct PresetMap
{
    std::uint32_t substType;
    std::int32_t version;
    std::int32_t act;
    std::uint32_t* cells; // every layer, (width + 1) x (height + 1) words each
    std::int32_t width;
    std::int32_t height;
    std::int32_t wallLayerCount;
    std::int32_t floorLayerCount;
    std::uint32_t* orientationLayers[PRESET_MAX_WALL_LAYERS];
    std::uint32_t* wallLayers[PRESET_MAX_WALL_LAYERS];
    std::uint32_t* floorLayers[PRESET_MAX_FLOOR_LAYERS];
    std::uint32_t* shadowLayer;
    std::uint32_t* substLayer;
    std::int32_t groupCount;
    PresetSubstGroup* groups;
    PresetUnit* units; // reverse file order
};

// Reads a preset file from its bytes into a zeroed map, tables of the game for unit classes
// (monster presets, item codes). False with the reason in reason (static text or the
// thread's error buffer) and the map left zeroed when the file is refused.
bool PresetParseMapBytes(PresetMap* map, const std::uint8_t* data, std::size_t size, const char** reason);
// Loads the file through the archive and parses it; false, logged, when refused.
bool PresetReadMapFile(PresetMap* map, HZARCHIVE archive, const char* fileName);
void PresetDestroyMap(PresetMap* map);

// The cache. A slot holds a PresetMap* (typed void* for the table hooks).
// Builds the lock and installs the cache as the level tables' preset loader; called once at
// start-up, before the tables load.
void PresetInitLock();
// Frees every map still in the cache (at exit).
void PresetFreeLock();
// The preset lock, for the units that load shared data beside the cache (substitution rows).
std::recursive_mutex& PresetGetLock();
// 1 with the shared map in *slot (one reference taken); 0 with *slot null when the file
// cannot be loaded or is refused (PresetGetLastError says why).
int PresetAllocMap(void** slot, HZARCHIVE archive, const char* fileName);
void PresetReleaseFile(void** slot);
// References held on the map of a name; 0 when not loaded.
std::int32_t PresetGetRefCount(const char* fileName);
const char* PresetGetLastError();

// Units and paths owned by games and rooms.
PresetUnit* PresetCopyUnit(std::uint32_t pool, const PresetUnit* unit, std::int32_t dx, std::int32_t dy);
PresetPath* PresetCopyPath(std::uint32_t pool, const PresetPath* path);
void PresetFreePath(std::uint32_t pool, PresetPath* path);
void PresetFreeUnit(std::uint32_t pool, PresetUnit* unit);
void* PresetTakeRef(void** slot, void** out);
