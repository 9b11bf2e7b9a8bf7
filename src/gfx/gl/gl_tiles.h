// Floor and wall tiles: a floor tile is one texture of its whole 160 x 80 diamond under a
// lit 6 x 6 vertex grid; a wall tile is drawn block by block, one 32 x 32 texture a block,
// flat or (in perspective) as a projected 3 x 5 grid. Light is vertex colour through the
// light table T[a][b] = a * b / 255, modulating the texture.
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"

inline constexpr int kTileBlockSide = 32;
inline constexpr int kTileDiamondRows = 15;
inline constexpr int kFloorImageBytes = 131072; // 256 x 128
inline constexpr int kFloorGrid = 6;
inline constexpr int kWallLights = 6;
inline constexpr int kTileDirections = 10;
inline constexpr std::uint16_t kTileBlockFloor = 0x1; // the block belongs to the floor image
inline constexpr std::uint16_t kTileBlockRle = 0x4;   // run-length rows, else a diamond block

// The renderer's view of a tile's blocks, filled by the tile cache. Texture ids are the
// texture manager's slot ids (0 = none); eviction clears them.
struct GfxTileBlock
{
    std::int16_t x, y; // position in the tile's image
    std::uint16_t textureId;
    std::uint16_t flags;
    const std::uint8_t* data;
    std::uint32_t dataLength; // bytes at data; decoding never reads past them
};

struct GfxTile
{
    std::int32_t direction; // 0-9 for lit perspective drawing
    std::uint16_t floorTextureId;
    std::int32_t blockCount;
    GfxTileBlock* blocks;
    void* owner; // the tile cache's record
};

// One vertex of a floor tile's grid, row-major.
struct GfxFloorVertex
{
    std::uint8_t level, red, green, blue;
    std::int32_t x, y; // screen, y downward
};

// The record the tile slots take. Slot 34 reads tile, vertices and alpha; slots 42 and 43
// tile, x, y, lights, viewSide (43 also alpha); slot 44 tile, x, y, level, viewSide. x and y
// are the tile's screen position in flat view and its map position (in tiles) in perspective.
struct GfxTileArgs
{
    GfxTile* tile;
    std::int32_t x, y;
    const GfxFloorVertex* vertices; // kFloorGrid * kFloorGrid
    const std::uint32_t* lights;    // kWallLights packed lights: level, red, green, blue
    std::int32_t level;
    std::int32_t viewSide; // 1 left half, 2 right half, else the whole screen
    std::int32_t alpha;
};

// Loads a tile's block data before it is drawn (the tile cache installs it); false when the
// data cannot be had. Without one, a tile with blocks is taken as loaded.
using GfxTileLoader = bool (*)(GfxTile* tile);
void OpenGLSetTileLoader(GfxTileLoader loader);

void oglBlocksInit();
void oglBlocksShutdown();
void oglBlocksResetGrid();
void oglVertexResetTemplates();
// The tile cache calls this before it frees a tile.
void oglBlocksFreeTileTextures(GfxTile* tile);
bool oglBlocksBindFloorTile(GfxTile* tile);
void oglBlocksBindWallBlock(GfxTileBlock* block);

// Decoders, for the bind functions and the tests: false (nothing written) for a block whose
// position or rows would reach outside the image or its data.
bool oglBlocksDecodeFloor(const GfxTile& tile, std::uint8_t* image, int pitch);
bool oglBlocksDecodeWall(const GfxTileBlock& block, std::uint8_t* image);

// The byte-wise average of two packed lights: the light of a wall grid's middle column.
std::uint32_t OglAverageLight(std::uint32_t a, std::uint32_t b);

int OpenGLDrawTile(const GfxTileArgs* args);
int OpenGLDrawLitTile(const GfxTileArgs* args);
int OpenGLDrawLitTileAlpha(const GfxTileArgs* args, int alpha);
int OpenGLDrawLitTileEx(const GfxTileArgs* args);
