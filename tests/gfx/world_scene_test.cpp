// The world passes on the real renderer against independent CPU references: a room's floor
// and wall, placed by the draw grid and the floor pass where the view's origin puts them, give
// the picture the reference script makes of the same tiles from their file's bytes; a hero and
// a monster of the sample figures drawn over them give what a software blit of the frames
// they were drawn from gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/looks/cof_cache.h"
#include "client/looks/draw_request.h"
#include "client/draw/floor_pass.h"
#include "client/draw/unit_draw.h"
#include "client/looks/unit_gfx_info.h"
#include "client/units/player.h"
#include "client/looks/light_map.h"
#include "client/draw/view.h"
#include "client/draw/world_tiles.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_fixture.h"
#include "gfx/gl/gl_state.h"
#include "gfx/render_options.h"
#include "gfx/sprites/sprite_cache.h"
#include "host_path.h"
#include "levels/dungeon.h"
#include "levels/tiles/tile_cache.h"
#include "levels/tiles/tile_projects.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/tool_run.h"
#include "tables/composit.h"
#include "tables/monsters/monsters.h"

namespace
{
class WorldScene : public GlScreenTest
{
  protected:
    // The oracle's room in a scene the caller ends: its floor and wall through the passes, its
    // damaged tile as the scene draws it. The palette is the caller's (its first eight entries
    // the oracle's colours). With `perspective` the passes run with the perspective view on.
    void DrawTileScene(bool perspective = false)
    {
        TileCacheInit(0, TILE_CACHE_CLIENT_SIZE);
        WorldTilesInstall();
        TileList list = {};
        ASSERT_NE(TileProjectsAddTileFile(list, ZoqWinPath(dir_.file("tiles.dt1")).c_str()), nullptr);
        const TileRecord* found[3] = {};
        for (std::uint32_t o = 0; o < 3; ++o)
            ASSERT_EQ(TileProjectsFindTiles(list, o, 0, 0, &found[o], 1), 1) << o;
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

        if (perspective)
        {
            VrGfxSetPerspectiveOption(1);
            VrGfxSetPerspectiveOn(1);
            ASSERT_TRUE(VrGfxIsPerspectiveView());
        }
        ViewInitBuffers();
        GameView* view = ViewCreate();
        ViewSetRect(view, 0, 0, 640, 440);
        ViewSetOrigin(view, ox, oy);
        ViewUpdate(view, false);
        DrawFrameStatsForPass() = {};
        VrGfxBeginScene(1);
        VrGfxFillRect(0, 0, 640, 480, 7, 5);
        // The reference lights the floor fully and the wall at 128.
        LightMapSetAmbient(255, 255, 255, 255);
        DrawFloorPass(view);
        LightMapSetAmbient(128, 255, 255, 255);
        DrawWallsAndUnits(view);
        if (perspective)
        {
            EXPECT_TRUE(VrGfxIsPerspectiveView()) << "the passes leave the switch as they found it";
            VrGfxSetPerspectiveOn(0);
            VrGfxSetPerspectiveOption(0);
        }
        // The damaged tile of the reference is not the passes' to place: drawn as the scene does.
        static const std::uint32_t full[kWallLights] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        GfxTileArgs damaged{
            WorldTilesGetView(const_cast<TileRecord*>(found[2])), 500, 200, nullptr, full, 255, 0, 255};
        VrGfxDrawLitTile(&damaged);
        const DrawFrameStats& counted = DrawFrameStatsForPass();
        EXPECT_EQ(counted.floors, 1u);
        EXPECT_EQ(counted.walls, 1u);
        EXPECT_TRUE(floor.flags & TILE_ENTRY_SEEN);
        ViewDestroy(view);
        ViewFreeBuffers();
        SetPlayerUnit(nullptr);
    }
    void WriteOut(const std::vector<std::uint8_t>& rgb, const char* name = "out.ppm")
    {
        std::FILE* out = std::fopen(dir_.file(name).c_str(), "wb");
        ASSERT_TRUE(out);
        std::fprintf(out, "P6\n640 480\n255\n");
        std::fwrite(rgb.data(), 1, rgb.size(), out);
        std::fclose(out);
    }
    // The oracle's count of tile pixels off its picture (-1 when it could not compare), after
    // checking it compared more than `least`.
    int CompareTiles(int least)
    {
        const std::string folder = dir_.path().string();
        if (RunShell("python3 '" + Oracle() + "' compare '" + folder + "' > '" + folder + "/result.txt'") != 0)
            return -1;
        int compared = 0, off = -1;
        if (std::sscanf(SlurpFile(folder + "/result.txt").c_str(), "compared %d off %d", &compared, &off) != 2)
            return -1;
        EXPECT_GT(compared, least);
        return off;
    }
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
    DrawTileScene();
    VrGfxEndScene();
    const std::vector<std::uint8_t> rgb = ReadScreen();
    WriteOut(rgb);
    EXPECT_EQ(CompareTiles(600 * 480), 0);
}

// Floors are laid on the flat view whatever the perspective switch says, so the wall must stand
// on them there too, not be taken for a map point and culled.
TEST_F(WorldScene, WithThePerspectiveViewOnTheWallStillStandsOnItsFloor)
{
    const std::string folder = dir_.path().string();
    ASSERT_EQ(RunShell("python3 '" + Oracle() + "' write '" + folder + "'"), 0);
    OpenScreen(0);
    const auto palette = MakePalette({{0, 0, 0},
                                      {255, 0, 0},
                                      {0, 132, 255},
                                      {66, 255, 66},
                                      {132, 66, 0},
                                      {16, 206, 90},
                                      {247, 247, 8},
                                      {99, 99, 99}});
    VrGfxSetPalette(palette.data());
    DrawTileScene(true);
    VrGfxEndScene();
    WriteOut(ReadScreen());
    EXPECT_EQ(CompareTiles(600 * 480), 0);
}
} // namespace

namespace
{
std::vector<GfxLayerDraw> sLayers;
std::vector<DrawRequest> sRequests;
// What the unit drawing hands over is drawn as the renderer would be handed it, and recorded.
void sRecordAndDraw(const GfxLayerDraw& d)
{
    sLayers.push_back(d);
    sRequests.push_back(*d.request);
    if (d.kind == GFX_DRAW_IMAGE)
        VrGfxDrawImage(d.request, d.x, d.y, d.colour, d.drawMode, nullptr);
}

// The software blit of one frame: its run-length rows (0x80 ends a row, 0x80 | n skips n, n
// copies n indexes) with the bottom-left corner at (x + offsetX, y + offsetY), index 0 left
// out, each other pixel opaque in its palette colour. Marks what it wrote; the pixel count.
int sBlit(const CelFrame& f, int x, int y, const std::vector<std::uint8_t>& palette,
          std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& mask)
{
    const int height = static_cast<int>(f.height), bottom = y + f.offsetY, left = x + f.offsetX;
    const bool topDown = (f.orientation & CEL_ORIENT_TOP_DOWN) != 0;
    const std::uint8_t* p = f.data;
    const std::uint8_t* end = f.data + f.dataLength;
    int row = 0, col = 0, written = 0;
    while (p < end && row < height)
    {
        const std::uint8_t b = *p++;
        if (b == 0x80)
        {
            ++row, col = 0;
            continue;
        }
        if (b & 0x80)
        {
            col += b & 0x7F;
            continue;
        }
        for (int i = 0; i < b && p < end; ++i, ++col)
        {
            const std::uint8_t index = *p++;
            const int sx = left + col, sy = topDown ? bottom - height + row : bottom - 1 - row;
            if (!index || sx < 0 || sy < 0 || sx >= 640 || sy >= 480)
                continue;
            const std::size_t at = (static_cast<std::size_t>(sy) * 640 + sx) * 3;
            for (int k = 0; k < 3; ++k)
                rgb[at + k] = palette[index * 4 + k], mask[at + k] = 255;
            ++written;
        }
    }
    return written;
}

std::int32_t sMonsterClass(const char* code)
{
    for (std::int32_t i = 0; i < DataTblsGetMonStatsCount(); ++i)
    {
        char part[4];
        CompositGetNamePart(DataTblsGetMonStatsRecord(i)->dwCode, part);
        if (std::string(part) == code)
            return i;
    }
    return -1;
}
} // namespace

// The hero and a monster of the sample figures, drawn layer by layer from their component
// files through the sprite cache over the oracle's room: the tiles still match the oracle where
// no figure covers them, and every figure pixel matches a software blit of the recorded frames.
TEST_F(WorldScene, TheHeroAndAMonsterOverTheRoomMatchASoftwareBlitOfTheirFrames)
{
    const std::string folder = dir_.path().string();
    ASSERT_EQ(RunShell("python3 '" + Oracle() + "' write '" + folder + "'"), 0);
    const std::string data = SampleDataFolderOfTests();
    ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
    // The figures' colours are the act's palette; the oracle's eight stand at its start.
    std::vector<std::uint8_t> palette(1024, 0);
    {
        const std::string act = SlurpFile(data + "/data/global/palette/act1/pal.dat");
        ASSERT_GE(act.size(), 768u);
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k)
                palette[i * 4 + k] = static_cast<std::uint8_t>(act[i * 3 + k]);
        const auto oracle = MakePalette({{0, 0, 0},
                                         {255, 0, 0},
                                         {0, 132, 255},
                                         {66, 255, 66},
                                         {132, 66, 0},
                                         {16, 206, 90},
                                         {247, 247, 8},
                                         {99, 99, 99}});
        std::copy(oracle.begin(), oracle.begin() + 32, palette.begin());
    }
    ProgramFolderScope programFolder;
    ASSERT_TRUE(programFolder.moveTo(data));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    ASSERT_TRUE(GfxInitTokenTables());
    OpenScreen(0);
    VrGfxSetPalette(palette.data());
    SpriteCacheInit(0, 8u << 20, 512000, 256u << 20);
    sLayers.clear(), sRequests.clear();
    GfxSetLayerSink(sRecordAndDraw);

    // Neither casts a shadow (shadows have their own reference in the renderer's tests).
    CPlayerData heroData{};
    CUnit hero{}, monster{};
    hero.type = CUNIT_PLAYER, hero.classId = 0, hero.mode = 1, hero.player = &heroData, hero.flags1 = 0x20;
    monster.type = CUNIT_MONSTER, monster.classId = static_cast<std::uint32_t>(sMonsterClass("rw"));
    monster.mode = 1, monster.flags1 = 0x20;
    ASSERT_GE(static_cast<std::int32_t>(monster.classId), 0);

    DrawTileScene();
    ASSERT_TRUE(GfxDrawUnit(&hero, 0xFFFFFFFFu, 200, 340, false, false));
    const std::size_t heroLayers = sLayers.size();
    ASSERT_TRUE(GfxDrawUnit(&monster, 0xFFFFFFFFu, 430, 420, false, false));
    VrGfxEndScene();
    const std::vector<std::uint8_t> got = ReadScreen();

    // The hero's body parts and the monster's, each a loaded frame.
    EXPECT_GE(heroLayers, 3u);
    EXPECT_GE(sLayers.size() - heroLayers, 2u);
    std::vector<std::uint8_t> ref(got.size(), 0), mask(got.size(), 0);
    int heroPixels = 0, monsterPixels = 0;
    for (std::size_t i = 0; i < sLayers.size(); ++i)
    {
        ASSERT_EQ(sLayers[i].kind, GFX_DRAW_IMAGE);
        ASSERT_EQ(sLayers[i].drawMode, 5);
        ASSERT_NE(sRequests[i].frameOut, nullptr) << i;
        (i < heroLayers ? heroPixels : monsterPixels) +=
            sBlit(*sRequests[i].frameOut, sLayers[i].x, sLayers[i].y, palette, ref, mask);
    }
    EXPECT_GT(heroPixels, 300);
    EXPECT_GT(monsterPixels, 300);
    // Texels hold five bits a channel.
    int off = 0;
    for (std::size_t p = 0; p < got.size(); p += 3)
        if (mask[p] && (std::abs(got[p] - ref[p]) > 8 || std::abs(got[p + 1] - ref[p + 1]) > 8 ||
                        std::abs(got[p + 2] - ref[p + 2]) > 8))
        {
            if (off < 5)
                ADD_FAILURE() << "(" << p / 3 % 640 << ", " << p / 3 / 640 << ") got " << int(got[p]) << ","
                              << int(got[p + 1]) << "," << int(got[p + 2]) << " blit " << int(ref[p]) << ","
                              << int(ref[p + 1]) << "," << int(ref[p + 2]);
            ++off;
        }
    EXPECT_EQ(off, 0);
    WriteOut(got);
    WriteOut(mask, "mask.ppm");
    EXPECT_EQ(CompareTiles(500 * 480), 0);

    GfxSetLayerSink(nullptr);
    GfxFreeUnitGfx(&hero);
    GfxFreeUnitGfx(&monster);
    GfxClearMonsterClassLoads();
    GfxFreePlayerCofBank();
    GfxFreeCommonCofBank();
    SpriteCacheFlush(TRUE);
    DataTblsFreeAllTables();
}
