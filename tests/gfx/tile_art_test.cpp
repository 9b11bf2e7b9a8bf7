// Tile art: the tile writer turns pictures into floor blocks (both codings) and run-length wall
// blocks; the blocks must decode to the picture through our reader and through an independent
// Python reader, and the sample tiles must draw where they lie.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "gfx/gl/gl_tiles.h"
#include "host_path.h"
#include "levels/tiles/tile_cache.h"
#include "levels/tiles/tile_projects.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tile_writer.h"

namespace
{
std::string sSource(const std::string& rel)
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    return (source ? std::string(source) : std::string(".")) + "/" + rel;
}

const std::string kOracle = "python3 '" + sSource("tests/gfx/tile_art_oracle.py") + "' ";

struct OracleResult
{
    int tiles = -1, pixels = -1, off = -1, diamond = -1, rle = -1, wall = -1;
};

OracleResult sCompare(const TempDir& dir, const std::string& source, const std::string& file)
{
    OracleResult r;
    const std::string out = dir.file("oracle.txt");
    EXPECT_EQ(RunShell(kOracle + "compare '" + source + "' '" + file + "' > '" + out + "'"), 0);
    EXPECT_EQ(std::sscanf(SlurpFile(out).c_str(), "tiles %d pixels %d off %d diamond %d rle %d wall %d", &r.tiles,
                          &r.pixels, &r.off, &r.diamond, &r.rle, &r.wall),
              6);
    return r;
}

// The pixels of the 5 x 5 diamond blocks that make up a floor picture.
bool sInFloorBlock(int x, int y)
{
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
        {
            const int row = y - 8 * (r + c), col = x - (64 + 16 * (c - r));
            if (row < 0 || row >= kTileDiamondRows)
                continue;
            const int start = row <= 7 ? 14 - 2 * row : 2 * (row - 7);
            const int width = row <= 7 ? 4 * (row + 1) : 4 * (15 - row);
            if (col >= start && col < start + width)
                return true;
        }
    return false;
}
} // namespace

// The fixture holds a floor with holes (so some blocks are run-length coded and one is left
// out), a wall of 70 rows with an empty block column, and a tile of empty blocks beside them.
TEST(TileArt, WrittenFilesDecodeToTheirArtAsAnIndependentReaderSeesThem)
{
    TempDir dir;
    ASSERT_EQ(RunShell(kOracle + "write '" + dir.path().string() + "'"), 0);
    const ToolRun build =
        RunMxtool(dir, "tile build '" + dir.file("tiles.txt") + "' '" + dir.file("tiles.dt1") + "'");
    ASSERT_EQ(build.status, 0) << build.err;
    const OracleResult r = sCompare(dir, dir.file("tiles.txt"), dir.file("tiles.dt1"));
    EXPECT_EQ(r.tiles, 3);
    EXPECT_EQ(r.off, 0);
    EXPECT_EQ(r.pixels, 6400 + 160 * 70); // the floor's 25 diamond blocks and the whole wall
    EXPECT_GT(r.rle, 0);
    EXPECT_GT(r.diamond, 0);
    EXPECT_EQ(r.rle + r.diamond, 24); // the empty corner block is left out
    EXPECT_EQ(r.wall, 12);            // three rows of five, but the empty column

    // The sample sets with art, as the build writes them.
    for (const char* set :
         {"Act1/Town/Floor", "Act1/Town/Walls", "Act1/Town/Fallback", "Act1/Caves/Floor", "Act1/Caves/Walls",
          "Act1/Caves/Fallback", "Act2/Town/Walls", "Act2/Outdoors/Floor", "Act3/Town/Floor", "Act3/Dockside/sets",
          "Act4/Town/Walls", "Act4/Outdoors/Floor", "Act5/Town/Floor", "Act5/Outdoors/Rock"})
    {
        const std::string source = sSource(std::string("data/sample/tiles/") + set + ".txt");
        const ToolRun run = RunMxtool(dir, "tile build '" + source + "' '" + dir.file("sample.dt1") + "'");
        ASSERT_EQ(run.status, 0) << set << ": " << run.err;
        const OracleResult s = sCompare(dir, source, dir.file("sample.dt1"));
        EXPECT_EQ(s.off, 0) << set;
        EXPECT_GT(s.diamond + s.rle + s.wall, 0) << set;
    }
}

// The same fixture through the game's reader, the tile cache and the renderer's decoders.
TEST(TileArt, OurReaderDecodesTheArtItWasWrittenFrom)
{
    TempDir dir;
    ASSERT_EQ(RunShell(kOracle + "write '" + dir.path().string() + "'"), 0);
    std::vector<TileSpec> specs;
    std::string error;
    ASSERT_TRUE(TileParseSource(SlurpFile(dir.file("tiles.txt")), dir.path().string(), &specs, &error)) << error;
    ASSERT_EQ(specs.size(), 3u);
    const std::vector<std::uint8_t> image = TileFileEncode(specs);
    std::ofstream(dir.file("tiles.dt1"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

    TileCacheInit(0, TILE_CACHE_CLIENT_SIZE);
    TileList list = {};
    ASSERT_NE(TileProjectsAddTileFile(list, ZoqWinPath(dir.file("tiles.dt1")).c_str()), nullptr)
        << TileProjectsGetLastError();
    auto blocksOf = [&](std::uint32_t orientation, std::vector<GfxTileBlock>* out)
    {
        const TileRecord* found = nullptr;
        ASSERT_EQ(TileProjectsFindTiles(list, orientation, 0, 0, &found, 1), 1);
        auto* tile = const_cast<TileRecord*>(found);
        ASSERT_EQ(TileLoadBlockData(tile, 1, 0), 1);
        for (std::uint32_t i = 0; i < tile->blockCount; ++i)
        {
            TileBlock b{};
            ASSERT_TRUE(TileGetBlock(tile, i, &b)) << i;
            out->push_back({b.x, b.y, 0, b.flags, b.data, b.dataLength});
        }
    };

    std::vector<GfxTileBlock> floorBlocks;
    blocksOf(0, &floorBlocks);
    GfxTile floor{0, 0, static_cast<std::int32_t>(floorBlocks.size()), floorBlocks.data(), nullptr};
    std::vector<std::uint8_t> picture(160 * 128);
    ASSERT_TRUE(oglBlocksDecodeFloor(floor, picture.data(), 160));
    const TileSpec& floorArt = specs[0];
    int kept = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const std::uint8_t want = sInFloorBlock(x, y) ? floorArt.art[std::size_t(y) * 160 + x] : 0;
            ASSERT_EQ(picture[std::size_t(y) * 160 + x], want) << x << "," << y;
            kept += want != 0;
        }
    EXPECT_GT(kept, 5000);

    std::vector<GfxTileBlock> wallBlocks;
    blocksOf(1, &wallBlocks);
    const TileSpec& wallArt = specs[1];
    std::vector<std::uint8_t> got(std::size_t(160) * 96, 0); // three block rows above the standing point
    for (const GfxTileBlock& b : wallBlocks)
    {
        EXPECT_EQ(b.flags, 0);
        std::uint8_t block[32 * 32];
        ASSERT_TRUE(oglBlocksDecodeWall(b, block));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                got[std::size_t(96 + b.y + y) * 160 + std::size_t(b.x + x)] = block[y * 32 + x];
    }
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const int artY = y - (96 - 70); // the picture's bottom row is the block rows' bottom row
            const std::uint8_t want = artY < 0 ? 0 : wallArt.art[std::size_t(artY) * 160 + x];
            ASSERT_EQ(got[std::size_t(y) * 160 + x], want) << x << "," << y;
        }
    TileCacheShutdown(1);
}

// A sample town floor and wall drawn by mxtool render scene: the floor's diamond and the wall's
// face are filled, the screen around them stays clear.
TEST(TileArt, MxtoolRenderSceneDrawsTheSampleTownTiles)
{
    TempDir dir;
    for (const char* set : {"Floor", "Walls"})
        ASSERT_EQ(RunMxtool(dir, "tile build '" +
                                     sSource(std::string("data/sample/tiles/Act1/Town/") + set + ".txt") + "' '" +
                                     dir.file(std::string(set) + ".dt1") + "'")
                      .status,
                  0);
    std::ofstream(dir.file("scene.txt")) << "palette " << sSource("data/sample/sprites/palette.ppm") << "\n"
                                         << "tile Floor.dt1 0 0 1 100 100 255\n"
                                         << "tile Walls.dt1 2 0 0 400 400 255\n";
    const ToolRun run =
        RunMxtool(dir, "render scene '" + dir.file("scene.txt") + "' '" + dir.file("out.ppm") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string ppm = SlurpFile(dir.file("out.ppm"));
    int w = 0, h = 0, header = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &w, &h, &header), 2);
    ASSERT_EQ(ppm.size(), std::size_t(header + 1) + std::size_t(w) * h * 3);
    auto lit = [&](int x, int y)
    {
        const std::size_t at = std::size_t(header + 1) + (std::size_t(y) * w + x) * 3;
        return ppm[at] || ppm[at + 1] || ppm[at + 2];
    };
    int floorPixels = 0, floorLit = 0, facePixels = 0, faceLit = 0, strayLit = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The floor's diamond (top-left 100, 100), short of its filtered edge.
            const double d = std::abs(x + 0.5 - 180) / 80 + std::abs(y + 0.5 - 140) / 40;
            // The left wall face: 96 rows above the far left edge, from (400, 360) to (480, 320).
            const int fx = x - 400, base = 360 - fx / 2;
            const bool face = fx >= 4 && fx < 76 && y < base - 4 && y >= base - 92;
            const bool nearWall = fx >= -8 && fx < 168 && y >= 200 && y < 410;
            if (d < 0.9)
                ++floorPixels, floorLit += lit(x, y);
            else if (face)
                ++facePixels, faceLit += lit(x, y);
            else if (d > 1.1 && !nearWall)
                strayLit += lit(x, y);
        }
    EXPECT_GT(floorPixels, 5000);
    EXPECT_EQ(floorLit, floorPixels);
    EXPECT_GT(facePixels, 5000);
    EXPECT_EQ(faceLit, facePixels);
    EXPECT_EQ(strayLit, 0);
}

// Art the writer cannot place is refused with the line; a tile without art is written as before.
TEST(TileArt, ParserRefusesArtItCannotPlace)
{
    TempDir dir;
    ASSERT_EQ(RunShell(kOracle + "write '" + dir.path().string() + "'"), 0);
    std::ofstream(dir.file("odd.ppm"), std::ios::binary) << "P6\n2 2\n255\n" << std::string(12, '\0');
    struct Case
    {
        const char* source;
        const char* reason;
    } cases[] = {
        {"palette palette.ppm\ntile 0 0 0 art=wall.ppm\n", "line 2: floor art must be 160 x 80"},
        {"palette palette.ppm\ntile 1 0 0 art=odd.ppm\n", "line 2: wall art must be 160 wide"},
        {"palette palette.ppm\ntile 0 0 0 art=floor.ppm blocks=2\n", "line 2: a tile takes art or blocks"},
        {"palette palette.ppm\ntile 0 0 0 art=missing.ppm\n", "line 2: "},
        {"tile 0 0 0 art=floor.ppm\n", "line 1: "}, // PPM colours without a palette
        {"palette\n", "line 1: palette FILE"},
    };
    for (const Case& c : cases)
    {
        std::vector<TileSpec> tiles;
        std::string error;
        EXPECT_FALSE(TileParseSource(c.source, dir.path().string(), &tiles, &error)) << c.source;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.source << " -> " << error;
    }
    std::vector<TileSpec> tiles;
    std::string error;
    ASSERT_TRUE(TileParseSource("tile 0 0 0 blocks=2\n", dir.path().string(), &tiles, &error)) << error;
    std::vector<std::uint8_t> data;
    std::uint32_t count = 9;
    EXPECT_TRUE(TileEncodeArt(tiles[0], &data, &count, &error));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(count, 0u);
}

// Each act's town drawn whole by mxtool render level from the built game data: every piece has
// a tile of its own (no stand-in), and no pixel within the level's diamond is left black, while
// beyond its near edges the picture stays black.
TEST(TileArt, EveryActsTownDrawsWithoutHoles)
{
    TempDir dir;
    const std::string archive = "'" + ToolBinDir() + "/Morvex II Game Data'";
    for (int act = 1; act <= 5; ++act)
    {
        SCOPED_TRACE("act " + std::to_string(act));
        const std::string out = dir.file("town" + std::to_string(act) + ".ppm");
        const ToolRun run = RunMxtool(dir, "render level --act " + std::to_string(act) + " --shrink 8 " + archive +
                                               " '" + out + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        int level = 0, tw = 0, th = 0, pw = 0, ph = 0, above = 0, shrink = 0, floors = 0, walls = 0, noArt = 0,
            fallback = -1;
        ASSERT_EQ(std::sscanf(run.out.c_str(),
                              "level %d tiles %d %d picture %d %d above %d shrink %d floors %d walls %d "
                              "without-art %d fallback %d",
                              &level, &tw, &th, &pw, &ph, &above, &shrink, &floors, &walls, &noArt, &fallback),
                  11)
            << run.out;
        EXPECT_EQ(fallback, 0);
        EXPECT_GE(floors, tw * th) << "a floor under every cell";
        const std::string ppm = SlurpFile(out);
        int w = 0, h = 0, header = 0;
        ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &w, &h, &header), 2);
        ASSERT_EQ(w, pw);
        ASSERT_EQ(ppm.size(), std::size_t(header + 1) + std::size_t(w) * h * 3);
        int inside = 0, holes = 0, outside = 0, lit = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The pixel's centre in map tiles from the level's top corner. The far edge's row
                // and column are laid by this level or by the neighbour that shares them, so they
                // count as neither inside nor beyond.
                const double dx = ((x + 0.5) * shrink - (th + 1) * 80) / 80.0;
                const double dy = ((y + 0.5) * shrink - above) / 40.0;
                const double tx = (dx + dy) / 2, ty = (dy - dx) / 2;
                const std::size_t at = std::size_t(header + 1) + (std::size_t(y) * w + x) * 3;
                const bool black = !ppm[at] && !ppm[at + 1] && !ppm[at + 2];
                if (tx > 0.5 && ty > 0.5 && tx < tw - 0.5 && ty < th - 0.5)
                    ++inside, holes += black;
                else if (tx > 0 && ty > 0 && (tx > tw + 1.5 || ty > th + 1.5)) // past the near edges
                    ++outside, lit += !black;
            }
        EXPECT_GT(inside, w * h / 3);
        EXPECT_EQ(holes, 0) << "of " << inside << " pixels within the level";
        EXPECT_GT(outside, 0);
        EXPECT_EQ(lit, 0) << "of " << outside << " pixels beyond the level";
    }
}
