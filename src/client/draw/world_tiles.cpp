// Views of tile records for the renderer. A view's block array lives exactly as long as the
// block data it points into: the tile cache's free hook drops both the textures and the array.
#include "client/draw/world_tiles.h"

#include <new>

#include "levels/tiles/tile_cache.h"
#include "util/mem.h"

namespace
{
struct TileView
{
    GfxTile tile;
    bool built; // the blocks were read from the block data now cached
};

TileRecord* sRecord(GfxTile* tile) { return static_cast<TileRecord*>(tile->owner); }

void sDropBlocks(TileView* v)
{
    if (v->tile.blocks)
        MEM_FREE(v->tile.blocks);
    v->tile.blocks = nullptr;
    v->tile.blockCount = 0;
    v->tile.floorTextureId = 0;
    v->built = false;
}

// The renderer's loader: block data through the cache, then the blocks whose bytes lie
// inside it (a block that does not is left out, so nothing reads past the data).
bool sLoadTile(GfxTile* tile)
{
    if (!tile)
        return false;
    TileRecord* record = sRecord(tile);
    // A tile made by hand (a test, a tool) holds its blocks already, as the renderer expects.
    if (!record)
        return tile->blockCount > 0 && tile->blocks;
    if (!TileLoadBlockData(record, 1, 0))
        return false;
    auto* v = static_cast<TileView*>(record->view);
    if (!v || &v->tile != tile)
        return false;
    if (v->built)
        return v->tile.blockCount > 0;
    auto* blocks = static_cast<GfxTileBlock*>(MEM_ALLOC(sizeof(GfxTileBlock) * record->blockCount, 0));
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < record->blockCount; ++i)
    {
        TileBlock b{};
        if (TileGetBlock(record, i, &b))
            blocks[n++] = {b.x, b.y, 0, b.flags, b.data, b.dataLength};
    }
    v->tile.blocks = blocks;
    v->tile.blockCount = n;
    v->built = true;
    return n > 0;
}

void sFreeTile(TileRecord* record)
{
    auto* v = static_cast<TileView*>(record->view);
    if (!v)
        return;
    oglBlocksFreeTileTextures(&v->tile);
    sDropBlocks(v);
}

void sForgetTile(TileRecord* record)
{
    auto* v = static_cast<TileView*>(record->view);
    if (!v)
        return;
    sFreeTile(record);
    v->~TileView();
    MEM_FREE(v);
    record->view = nullptr;
}
} // namespace

void WorldTilesInstall()
{
    OpenGLSetTileLoader(sLoadTile);
    TileCacheSetFreeHook(sFreeTile);
    TileCacheSetForgetHook(sForgetTile);
}

GfxTile* WorldTilesGetView(TileRecord* tile)
{
    if (!tile)
        return nullptr;
    if (!tile->view)
    {
        auto* v = new (MEM_ALLOC(sizeof(TileView), 0)) TileView{};
        v->tile.direction = tile->direction;
        v->tile.owner = tile;
        tile->view = v;
    }
    return &static_cast<TileView*>(tile->view)->tile;
}
