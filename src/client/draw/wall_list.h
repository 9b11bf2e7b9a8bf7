// The draw grid: before each drawn frame what stands on the map is sorted into one cell per
// floor tile around the view, each with five lists (flat things, walls, units, overhead
// tiles, sunken walls). Walking the grid row by row gives the back-to-front order without
// sorting the scene. Entries live in blocks owned by the list that grow to the largest frame
// seen and stay, so a steady frame allocates nothing and a crowded one drops nothing.
#pragma once

#include <cstdint>

#include "client/looks/draw_utils.h"

struct CUnit;
struct DungeonRoom;
struct GameView;
struct TileEntry;
struct TileFadeLink;

inline constexpr std::uint32_t DRAW_ENTRY_UNIT = 0;
inline constexpr std::uint32_t DRAW_ENTRY_TILE = 1;
inline constexpr std::uint32_t DRAW_ENTRY_SHADOW = 2;

// Layer flags of a build: which optional passes have anything to draw.
inline constexpr std::uint32_t DRAW_LAYER_SUNKEN = 0x1;
inline constexpr std::uint32_t DRAW_LAYER_OVERHEAD = 0x2;
inline constexpr std::uint32_t DRAW_LAYER_FLAT = 0x8;

inline constexpr std::uint32_t DRAW_ENTRY_BLOCK = 1024;

// Fade flags of a wall tile's entry (TileEntry::popFlags) and the fade's length.
inline constexpr std::uint8_t WALL_FADE_FADED = 0x1;
inline constexpr std::uint8_t WALL_FADE_FADING = 0x2;
inline constexpr std::uint8_t WALL_FADE_TIMED_REMOVAL = 0x4;
inline constexpr std::uint32_t WALL_FADE_MS = 500;
inline constexpr std::uint32_t TILE_ENTRY_FADED_OUT = 0x400; // alpha 0: not drawn
inline constexpr std::uint32_t TILE_ENTRY_SEEN = 0x20000;

struct DrawListEntry
{
    std::uint32_t kind;
    std::int32_t x, y; // map position in 1/8 subtiles
    void* object;      // CUnit or TileEntry
    DrawListEntry* next;
};

struct DrawGridCell
{
    DrawListEntry* flat;
    DrawListEntry* walls;
    DrawListEntry* units;
    DrawListEntry* overhead;
    DrawListEntry* sunken;
};

struct DrawEntryBlock
{
    DrawListEntry entries[DRAW_ENTRY_BLOCK];
    DrawEntryBlock* next;
};

struct WallDrawList
{
    std::uint32_t layerFlags;
    DrawEntryBlock* blocks; // the store; a build past its end adds a block
    std::uint32_t capacity; // entries the blocks hold
    std::uint32_t count;    // entries added in this build
    std::int32_t gridX, gridY;
    DrawGridCell* grid;
    std::uint32_t gridCells;
    std::uint32_t side;
    std::uint32_t rowMargin;
    // Scratch of the unit pass, kept like the store.
    CUnit** units;
    std::uint32_t unitCapacity;
};

void WallListInit(WallDrawList* list);
void WallListFree(WallDrawList* list);
// Rebuilds the grid for the view's rectangle and origin around the player's room. Without
// a player unit or room the grid stays empty: nothing of the world is drawn that frame.
void WallListBuild(GameView* view, bool skipUnits);

// A new entry at the end of the store, null only when no block can be had.
DrawListEntry* WallListNewEntry(WallDrawList* list);
// Inserts before the first entry of a greater layer (equal layers keep their order).
void WallListInsertByLayer(DrawListEntry** head, DrawListEntry* entry);
std::uint32_t DrawEntryLayer(const DrawListEntry* entry);

// The wall fade of a tile entry: fading out to 128 or back in to 255 over 500 ms, a fade that
// turns part-way going on from the alpha it reached.
void WallFadeOut(TileEntry* tile, std::uint32_t now);
void WallFadeIn(TileEntry* tile, std::uint32_t now);
// One step of a fade at now; true when the tile is still to be drawn.
void WallFadeStep(TileEntry* tile, std::uint32_t now);
// Whether a wall's fade follows the player: the wall has an area (its fade link) and the
// player's tile is outside it.
bool WallFadeLinked(const TileFadeLink& area, std::int32_t playerX, std::int32_t playerY);
// The fade decision for a wall: the player's tile against the corner of the wall's area.
// linked is false when the wall has no area, or the player stands in it.
void WallDecideFade(TileEntry* tile, bool linked, std::int32_t linkX, std::int32_t linkY, std::int32_t playerX,
                    std::int32_t playerY, std::uint32_t now);
