// The world passes on the real renderer against an independent CPU reference: a room's floor
// and wall, placed by the draw grid and the floor pass where the view's origin puts them, give
// the picture the reference script makes of the same tiles from their file's bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "client/draw/floor_pass.h"
#include "client/draw/light_map.h"
#include "client/draw/view.h"
#include "client/draw/world_tiles.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_fixture.h"
#include "gfx/gl_state.h"
#include "host_path.h"
#include "levels/dungeon.h"
#include "levels/tiles/tile_cache.h"
#include "levels/tiles/tile_projects.h"
#include "support/tool_run.h"

namespace
{
class WorldScene : public GlScreenTest
{
  protected:
    void TearDown() override
    {
        SetPlayerUnit(nullptr);
        TileCacheShutdown(1);
        OpenGLSetTileLoader(nullptr);
        TileCacheSetFreeHook(nullptr);
        TileCacheSetForgetHook(nullptr);
        GlScreenTest::TearDown();
    }
    std::string Oracle() const
    {
        const char* source = std::getenv("MX_SOURCE_DIR");
        return (source ? std::string(source) + "/tests/gfx" : std::string(".")) + "/tile_scene_oracle.py";
    }
};

TEST_F(WorldScene, TheViewPutsARoomsFloorAndWallWhereTheReferenceDoes)
{
    const std::string folder = dir_.path().string();
    ASSERT_EQ(RunShell("python3 '" + Oracle() + "' write '" + folder + "'"), 0);
    OpenScreen(0);
    ASSERT_EQ(width_, 640);
    TileCacheInit(0, TILE_CACHE_CLIENT_SIZE);
    WorldTilesInstall();
    TileList list = {};
    ASSERT_NE(TileProjectsAddTileFile(list, ZoqWinPath(dir_.file("tiles.dt1")).c_str()), nullptr);
    const TileRecord* found[3] = {};
    for (std::uint32_t o = 0; o < 3; ++o)
        ASSERT_EQ(TileProjectsFindTiles(list, o, 0, 0, &found[o], 1), 1) << o;
    // The reference scene's colours.
    const auto palette = MakePalette({{0, 0, 0},
                                      {255, 0, 0},
                                      {0, 132, 255},
                                      {66, 255, 66},
                                      {132, 66, 0},
                                      {16, 206, 90},
                                      {247, 247, 8},
                                      {99, 99, 99}});
    VrGfxSetPalette(palette.data());
    gOgl.renderState->perspectiveOn = 0;
    gOgl.renderState->lightQuality = 0;

    // A room of 8 x 8 tiles whose floor tile and wall tile stand where the reference draws them,
    // under a view whose origin is off the map's zero.
    const std::int32_t ox = 1600, oy = 1200;
    TileEntry floor{}, wall{};
    floor.tile = found[0];
    floor.flags = 1u << TILE_ENTRY_LAYER_SHIFT;
    floor.alpha = 255;
    floor.screenX = ox + 40;  // diamond top-left x
    floor.screenY = oy + 380; // diamond top + 80
    wall.tile = found[1];
    wall.orientation = 1;
    wall.flags = (1u << TILE_ENTRY_LAYER_SHIFT) | 0x4; // no fade decision
    wall.alpha = 255;
    wall.screenX = ox + 300;
    wall.screenY = oy + 400;
    RoomTiles tiles{};
    tiles.used[ROOM_TILES_FLOORS] = tiles.count[ROOM_TILES_FLOORS] = 1;
    tiles.entries[ROOM_TILES_FLOORS] = &floor;
    tiles.used[ROOM_TILES_WALLS] = tiles.count[ROOM_TILES_WALLS] = 1;
    tiles.entries[ROOM_TILES_WALLS] = &wall;
    DungeonRoom room{};
    DungeonRoom* near[1] = {&room};
    room.nearRooms = near;
    room.nearCount = 1;
    room.tileLists = &tiles;
    room.tileRect = {10, 0, 16, 16};
    room.subtileRect = {50, 0, 80, 80};
    CUnit hero{};
    hero.room = &room;
    SetPlayerUnit(&hero);

    ViewInitBuffers();
    GameView* view = ViewCreate();
    ViewSetRect(view, 0, 0, 640, 440);
    ViewSetOrigin(view, ox, oy);
    ViewUpdate(view, false);
    VrGfxBeginScene(1);
    VrGfxFillRect(0, 0, 640, 480, 7, 5);
    // The reference lights the floor fully and the wall at 128.
    LightMapSetAmbient(255, 255, 255, 255);
    DrawFloorPass(view);
    LightMapSetAmbient(128, 255, 255, 255);
    DrawWallsAndUnits(view);
    // The damaged tile of the reference is not the passes' to place: drawn as the scene does.
    static const std::uint32_t full[kWallLights] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    GfxTileArgs damaged{
        WorldTilesGetView(const_cast<TileRecord*>(found[2])), 500, 200, nullptr, full, 255, 0, 255};
    VrGfxDrawLitTile(&damaged);
    VrGfxEndScene();
    const DrawFrameStats& counted = DrawFrameStatsForPass();
    EXPECT_EQ(counted.floors, 1u);
    EXPECT_EQ(counted.walls, 1u);
    EXPECT_TRUE(floor.flags & TILE_ENTRY_SEEN);
    const std::vector<std::uint8_t> rgb = ReadScreen();
    ViewDestroy(view);
    ViewFreeBuffers();

    std::FILE* out = std::fopen((folder + "/out.ppm").c_str(), "wb");
    ASSERT_TRUE(out);
    std::fprintf(out, "P6\n640 480\n255\n");
    std::fwrite(rgb.data(), 1, rgb.size(), out);
    std::fclose(out);
    ASSERT_EQ(RunShell("python3 '" + Oracle() + "' compare '" + folder + "' > '" + folder + "/result.txt'"), 0);
    int compared = 0, off = -1;
    ASSERT_EQ(std::sscanf(SlurpFile(folder + "/result.txt").c_str(), "compared %d off %d", &compared, &off), 2);
    EXPECT_GT(compared, 600 * 480);
    EXPECT_EQ(off, 0);
}
} // namespace
