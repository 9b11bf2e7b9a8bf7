// Floor and wall tiles on Mesa: decoded block images, lit floors and walls read back and
// compared with a CPU reference, and blocks that would address outside their image.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <deque>

#include "gfx/gfx_fixture.h"
#include "gfx/gl/gl_perspective.h"
#include "gfx/gl/gl_primitives.h"
#include "gfx/texture_manager.h"
#include "gfx/gl/gl_state.h"
#include "gfx/gl/gl_tiles.h"
#include "gfx/render_reference.h"

namespace
{
const std::vector<std::uint8_t> kPalette =
    MakePalette({{0, 0, 0}, {255, 255, 255}, {0, 132, 255}, {200, 100, 50}});

// A diamond block of one index: rows of 4, 8, .. 32, .. 8, 4 bytes.
std::vector<std::uint8_t> DiamondData(std::uint8_t index)
{
    std::vector<std::uint8_t> d;
    for (int r = 0; r < kTileDiamondRows; ++r)
        d.insert(d.end(), static_cast<std::size_t>(r <= 7 ? 4 * (r + 1) : 4 * (15 - r)), index);
    return d;
}
// A run-length wall block: every row skips `skip` then holds `count` of one index.
std::vector<std::uint8_t> WallData(int skip, int count, std::uint8_t index, int rows = kTileBlockSide)
{
    std::vector<std::uint8_t> d;
    for (int r = 0; r < rows; ++r)
    {
        d.push_back(static_cast<std::uint8_t>(skip));
        d.push_back(static_cast<std::uint8_t>(count));
        d.insert(d.end(), static_cast<std::size_t>(count), index);
        d.push_back(0);
        d.push_back(0);
    }
    return d;
}

struct TileFixture
{
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<GfxTileBlock> blocks;
    GfxTile tile{};
    void Add(int x, int y, std::uint16_t flags, std::vector<std::uint8_t> bytes)
    {
        data.push_back(std::move(bytes));
        blocks.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, flags, nullptr, 0});
    }
    GfxTile* Get()
    {
        for (std::size_t i = 0; i < blocks.size(); ++i)
        {
            blocks[i].data = data[i].data();
            blocks[i].dataLength = static_cast<std::uint32_t>(data[i].size());
        }
        tile.blockCount = static_cast<std::int32_t>(blocks.size());
        tile.blocks = blocks.data();
        return &tile;
    }
};

// The ten diamond blocks of a whole floor diamond, at 16-pixel steps of the 32 x 15 lattice.
TileFixture FullFloor(std::uint8_t index)
{
    TileFixture f;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            f.Add(64 + 16 * (c - r), 8 * (r + c), kTileBlockFloor, DiamondData(index));
    return f;
}

class TileTest : public GlScreenTest
{
  protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        OpenScreen(0);
        VrGfxSetPalette(kPalette.data());
        ASSERT_TRUE(VrGfxBeginScene(1));
    }
    void TearDown() override
    {
        VrGfxEndScene();
        GlScreenTest::TearDown();
    }
    // Tiles outlive the window, as the tile cache's do: their textures name their fields.
    TileFixture& Keep(TileFixture f) { return tiles_.emplace_back(std::move(f)); }
    std::deque<TileFixture> tiles_;
    const std::uint8_t* Pixel(const std::vector<std::uint8_t>& px, int x, int y) const
    {
        return &px[(static_cast<std::size_t>(y) * width_ + x) * 3];
    }
};
} // namespace

TEST(TileDecode, DiamondAndRunLengthBlocksLandWhereTheirRowsSay)
{
    TileFixture f;
    f.Add(0, 0, kTileBlockFloor, DiamondData(2));
    f.Add(100, 40, kTileBlockFloor | kTileBlockRle, WallData(3, 5, 3, kTileDiamondRows));
    f.Add(40, 40, 0, DiamondData(1)); // not a floor block: not in the floor image
    std::vector<std::uint8_t> image(256 * 128, 0xEE);
    EXPECT_TRUE(oglBlocksDecodeFloor(*f.Get(), image.data(), 256));
    auto at = [&](int x, int y) { return image[y * 256 + x]; };
    EXPECT_EQ(at(14, 0), 2); // row 0: 4 bytes from column 14
    EXPECT_EQ(at(17, 0), 2);
    EXPECT_EQ(at(13, 0), 0);
    EXPECT_EQ(at(18, 0), 0);
    EXPECT_EQ(at(0, 7), 2); // row 7: 32 bytes from column 0
    EXPECT_EQ(at(31, 7), 2);
    EXPECT_EQ(at(1, 8), 0); // row 8: 28 bytes from column 2
    EXPECT_EQ(at(2, 8), 2);
    EXPECT_EQ(at(29, 8), 2);
    EXPECT_EQ(at(30, 8), 0);
    EXPECT_EQ(at(103, 40), 3);
    EXPECT_EQ(at(107, 54), 3);
    EXPECT_EQ(at(108, 54), 0);
    EXPECT_EQ(at(50, 45), 0);
}

TEST(TileDecode, BlocksReachingOutsideTheirImageOrDataAreRefused)
{
    // Each of these would write past the 256 x 128 image or read past its bytes.
    struct Case
    {
        int x, y;
        std::uint16_t flags;
        std::vector<std::uint8_t> data;
    };
    std::vector<std::uint8_t> shortDiamond = DiamondData(1);
    shortDiamond.resize(100);
    std::vector<std::uint8_t> wideRun = WallData(20, 20, 1, kTileDiamondRows);
    const Case cases[] = {
        {240, 0, kTileBlockFloor, DiamondData(1)},        {0, 120, kTileBlockFloor, DiamondData(1)},
        {-2, 0, kTileBlockFloor, DiamondData(1)},         {0, 0, kTileBlockFloor, shortDiamond},
        {0, 0, kTileBlockFloor | kTileBlockRle, wideRun}, {0, 0, kTileBlockFloor | kTileBlockRle, {0, 4, 1}}};
    for (const Case& c : cases)
    {
        TileFixture f;
        f.Add(c.x, c.y, c.flags, c.data);
        std::vector<std::uint8_t> image(256 * 128, 0xEE);
        EXPECT_FALSE(oglBlocksDecodeFloor(*f.Get(), image.data(), 256)) << c.x << "," << c.y;
        EXPECT_EQ(std::count(image.begin(), image.end(), 0), 256 * 128); // nothing of it written
    }
    GfxTileBlock wall{0, 0, 0, 0, nullptr, 0};
    const std::vector<std::uint8_t> rows = WallData(0, 32, 1, 31); // one row short
    wall.data = rows.data();
    wall.dataLength = static_cast<std::uint32_t>(rows.size());
    std::vector<std::uint8_t> image(32 * 32, 0xEE);
    EXPECT_FALSE(oglBlocksDecodeWall(wall, image.data()));
}

TEST(TileLight, TheLightTable)
{
    EXPECT_EQ(OglLight(255, 255), 255);
    EXPECT_EQ(OglLight(128, 255), 128);
    EXPECT_EQ(OglLight(255, 1), 1);
    EXPECT_EQ(OglLight(1, 254), 0);
    // Bytes (64, 48, 32, 16) and (96, 80, 64, 48) from the low byte up.
    EXPECT_EQ(OglAverageLight(0x10203040u, 0x30405060u), 0x20304050u);
    EXPECT_EQ(OglAverageLight(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu); // no carry between bytes
}

TEST_F(TileTest, ALitFloorTileIsItsDiamondInTheVertexLight)
{
    TileFixture& f = Keep(FullFloor(3));
    GfxFloorVertex v[36];
    const int ox = 200, oy = 150;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            v[r * 6 + c] = {128, 255, 255, 255, ox + 80 + 16 * (c - r), oy + 8 * (r + c)};
    GfxTileArgs args{f.Get(), 0, 0, v, nullptr, 0, 0, 255};
    for (int quality : {0, 1})
    {
        OpenGLClearScreen(0);
        gOgl.renderState->lightQuality = quality;
        EXPECT_EQ(VrGfxDrawTile(&args), 1);
        const std::vector<std::uint8_t> px = ReadScreen();
        // Inside the diamond (away from its filtered edge): colour 3 at level 128.
        int inside = 0, wrong = 0;
        for (int y = oy; y < oy + 80; ++y)
            for (int x = ox; x < ox + 160; ++x)
            {
                const double dx = std::abs(x + 0.5 - (ox + 80)) / 80, dy = std::abs(y + 0.5 - (oy + 40)) / 40;
                if (dx + dy > 0.9)
                    continue;
                ++inside;
                const std::uint8_t* p = Pixel(px, x, y);
                wrong += std::abs(p[0] - 100) > 3 || std::abs(p[1] - 50) > 3 || std::abs(p[2] - 25) > 3;
            }
        EXPECT_GT(inside, 5000);
        EXPECT_EQ(wrong, 0) << "quality " << quality;
        EXPECT_EQ(Pixel(px, ox + 2, oy + 2)[0], 0); // outside the diamond
    }
    EXPECT_NE(f.tile.floorTextureId, 0);
    EXPECT_EQ(gOgl.textureManager->Slot(f.tile.floorTextureId).width, 256);
    oglBlocksFreeTileTextures(&f.tile);
    EXPECT_EQ(f.tile.floorTextureId, 0); // freeing clears the owner's id
}

TEST_F(TileTest, AWallIsLitAcrossEachBlockAndCutAtTheScreenBottom)
{
    TileFixture& f = Keep({});
    f.Add(0, -64, 0, WallData(0, 32, 1));
    f.Add(32, -64, 0, WallData(0, 32, 1));
    f.Add(64, -64, 0, WallData(4, 10, 2));
    const std::uint32_t lights[6] = {0xFFFFFF40u, 0xFFFFFFC0u, 0xFFFFFF40u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    GfxTileArgs args{f.Get(), 100, 200, nullptr, lights, 0, 0, 255};
    EXPECT_EQ(VrGfxDrawLitTile(&args), 1);
    RefScreen ref(width_, height_, kPalette.data());
    // Gouraud across the block: level 64 at the left edge to 192 at the right, and back.
    for (int b = 0; b < 2; ++b)
        for (int y = 136; y < 168; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const double u = (x + 0.5) / 32, l0 = b ? 192 : 64, l1 = b ? 64 : 192;
                const int c = static_cast<int>(l0 + (l1 - l0) * u + 0.5);
                const int rgb[3] = {c, c, c};
                ref.Put(100 + 32 * b + x, y, rgb, 255, 1);
            }
    // The third block: columns 4 to 13 of colour 2, lit from level 64 to 255.
    for (int y = 136; y < 168; ++y)
        for (int x = 4; x < 14; ++x)
        {
            const double level = 64 + (255 - 64) * (x + 0.5) / 32;
            const int rgb[3] = {0, static_cast<int>(132 * level / 255 + 0.5),
                                static_cast<int>(255 * level / 255 + 0.5)};
            ref.Put(164 + x, y, rgb, 255, 1);
        }
    // Gouraud rounding differs by a step here and there.
    EXPECT_EQ(RefCountDiffering(ReadScreen(), ref, 4), 0);

    // A block whose bottom edge is at screen height - 15 is not drawn; one at - 16 is.
    TileFixture& low = Keep({});
    low.Add(0, 0, 0, WallData(0, 32, 1));
    GfxTileArgs at15{low.Get(), 10, height_ - 15 - 32, nullptr, lights, 0, 0, 255};
    EXPECT_EQ(VrGfxDrawLitTile(&at15), 0);
    GfxTileArgs at16{low.Get(), 10, height_ - 16 - 32, nullptr, lights, 0, 0, 255};
    EXPECT_EQ(VrGfxDrawLitTile(&at16), 1);
    GfxTileArgs side{low.Get(), 10, 100, nullptr, lights, 0, 2, 255}; // right half only: x from 288
    EXPECT_EQ(VrGfxDrawLitTile(&side), 0);
}

TEST_F(TileTest, PerspectiveWallsAndGroundBlocksProjectAroundTheViewCentre)
{
    gOgl.renderState->perspectiveOption = 1;
    gOgl.renderState->perspectiveOn = 1;
    TileFixture& f = Keep({});
    for (int c = 0; c < 5; ++c)
        f.Add(32 * c, -32, 0, WallData(0, 32, 1));
    const std::uint32_t lights[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    OpenGLSetViewCenter(40 << 13, 40 << 13);
    f.tile.direction = 3;
    GfxTileArgs args{f.Get(), 40, 40, nullptr, lights, 255, 0, 255};
    EXPECT_EQ(VrGfxDrawLitTile(&args), 1);
    int lit = 0;
    for (std::uint8_t v : ReadScreen())
        lit += v == 255;
    EXPECT_GT(lit, 3 * 500); // five blocks of white around the centre
    f.tile.direction = 10;   // outside the table: nothing
    EXPECT_EQ(VrGfxDrawLitTile(&args), 0);
    f.tile.direction = 0;
    EXPECT_EQ(VrGfxDrawLitTileEx(&args), 1);
    OpenGLSetViewCenter(4000 << 13, 4000 << 13); // far away: off screen
    EXPECT_EQ(VrGfxDrawLitTile(&args), 0);
    gOgl.renderState->perspectiveOn = 0;
}
