// World tile views on the real renderer: blocks come from the tile cache's data when a tile is
// first drawn, and the cache's giving a tile up frees the textures made of it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/draw/world_tiles.h"
#include "gfx/gfx_fixture.h"
#include "gfx/gl/gl_state.h"
#include "gfx/texture_manager.h"
#include "host_path.h"
#include "levels/tiles/tile_cache.h"
#include "levels/tiles/tile_projects.h"
#include "support/tool_run.h"

namespace
{
// Fixture for drawing single tiles through the tile cache. Tests look a record up with Find, turn
// it into a view, and pass that view to DrawWall or DrawFloor, which return the renderer's result.
class WorldTilesTest : public GlScreenTest
{
  protected:
    void TearDown() override
    {
        // The loader and both hooks are set outside this object, so they are cleared here or they
        // would carry over into the next test.
        TileCacheShutdown(1);
        OpenGLSetTileLoader(nullptr);
        TileCacheSetFreeHook(nullptr);
        TileCacheSetForgetHook(nullptr);
        GlScreenTest::TearDown();
    }
    // The tile files the reference scene test uses, written by its Python script.
    const TileRecord* Find(std::uint32_t orientation)
    {
        // The files are written and parsed on the first call only; later calls find the list
        // filled. The checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        if (!list_[0])
        {
            const char* source = std::getenv("MX_SOURCE_DIR");
            const std::string oracle =
                (source ? std::string(source) + "/tests/gfx" : std::string(".")) + "/tile_scene_oracle.py";
            EXPECT_EQ(RunShell("python3 '" + oracle + "' write '" + dir_.path().string() + "'"), 0);
            EXPECT_NE(TileProjectsAddTileFile(list_, ZoqWinPath(dir_.file("tiles.dt1")).c_str()), nullptr)
                << TileProjectsGetLastError();
        }
        const TileRecord* t = nullptr;
        // Anything but exactly one match gives null, which the caller must check.
        return TileProjectsFindTiles(list_, orientation, 0, 0, &t, 1) == 1 ? t : nullptr;
    }
    static int DrawWall(GfxTile* tile)
    {
        static const std::uint32_t lights[kWallLights] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        GfxTileArgs args{tile, 200, 300, nullptr, lights, 255, 0, 255};
        return VrGfxDrawLitTile(&args);
    }
    static int DrawFloor(GfxTile* tile)
    {
        GfxFloorVertex grid[kFloorGrid * kFloorGrid];
        // A column step moves a point by (+16, +8) and a row step by (-16, +8), which makes a
        // diamond: r = 1, c = 2 lands at (116, 74).
        for (int r = 0; r < kFloorGrid; ++r)
            for (int c = 0; c < kFloorGrid; ++c)
                grid[r * kFloorGrid + c] = {255, 255, 255, 255, 100 + 16 * (c - r), 50 + 8 * (r + c)};
        GfxTileArgs args{tile, 0, 0, grid, nullptr, 0, 0, 255};
        return VrGfxDrawTile(&args);
    }
    TileList list_ = {};
};
} // namespace

TEST_F(WorldTilesTest, GivingATileUpFreesItsTexturesAndTheNextDrawLoadsItAgain)
{
    OpenScreen(0);
    TileCacheInit(0, TILE_CACHE_CLIENT_SIZE);
    WorldTilesInstall();
    const TileRecord* wallRecord = Find(1);
    const TileRecord* floorRecord = Find(0);
    const TileRecord* damagedRecord = Find(2);
    ASSERT_TRUE(wallRecord && floorRecord && damagedRecord);
    GfxTile* wall = WorldTilesGetView(const_cast<TileRecord*>(wallRecord));
    GfxTile* floor = WorldTilesGetView(const_cast<TileRecord*>(floorRecord));
    GfxTile* damaged = WorldTilesGetView(const_cast<TileRecord*>(damagedRecord));
    EXPECT_EQ(WorldTilesGetView(const_cast<TileRecord*>(wallRecord)), wall); // one view a tile
    EXPECT_EQ(wall->blockCount, 0);                                          // nothing read yet

    VrGfxBeginScene(1);
    ASSERT_EQ(DrawWall(wall), 1);
    ASSERT_EQ(DrawFloor(floor), 1);
    ASSERT_EQ(DrawWall(damaged), 1);
    CVrTextures* tm = gOgl.textureManager;
    // ASSERT, since the loop below walks this many blocks.
    ASSERT_EQ(wall->blockCount, 15);
    EXPECT_EQ(damaged->blockCount, 1); // the block pointing past its data is left out
    // The ids are copied now because the flush resets the views' block count and floor id, leaving
    // nothing to look them up by.
    std::vector<std::uint16_t> ids{floor->floorTextureId};
    for (int i = 0; i < wall->blockCount; ++i)
        ids.push_back(wall->blocks[i].textureId);
    for (std::uint16_t id : ids)
        EXPECT_TRUE(id && tm->IsLive(id)) << id;

    // The view pointers are kept across the flush: the same views are emptied here and filled
    // again by the next draw.
    TileCacheFlush();
    EXPECT_EQ(wall->blockCount, 0);
    EXPECT_EQ(floor->floorTextureId, 0);
    for (std::uint16_t id : ids)
        EXPECT_FALSE(tm->IsLive(id)) << id;
    // Zeroed so that the count below covers just the two redraws; the damaged tile is not drawn
    // again and adds no miss.
    TileCacheResetStats();
    EXPECT_EQ(DrawWall(wall), 1);
    EXPECT_EQ(DrawFloor(floor), 1);
    VrGfxEndScene();
    DWORD misses = 0;
    TileCacheGetStats(nullptr, &misses, nullptr, nullptr);
    EXPECT_EQ(misses, 2u); // both read again
    EXPECT_EQ(wall->blockCount, 15);
}
