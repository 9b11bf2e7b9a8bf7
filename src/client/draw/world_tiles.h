// The tiles of the world as the renderer draws them: each tile record of a tile file gets a
// view (gfx/gl_tiles.h's GfxTile) whose blocks point into the block data the tile cache holds.
// Installing wires the three together: the renderer loads block data through the tile cache,
// and the cache's giving up a tile frees the textures made of it and the view's blocks.
#pragma once

#include "gfx/gl/gl_tiles.h"
#include "levels/tiles/tile_file.h"

// Sets the renderer's tile loader and the tile cache's free and forget hooks.
void WorldTilesInstall();
// The view of a tile, made on first use and kept until the tile's file is freed; hand it to
// the renderer in GfxTileArgs. Its blocks are filled when the renderer first loads the tile.
GfxTile* WorldTilesGetView(TileRecord* tile);
