// Reference scenes: descriptions drawn headless through the front and the OpenGL renderer
// (as mxtool render scene draws them) and compared with the CPU reference of the same
// operations, within a stated tolerance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "gfx/gfx_fixture.h"
#include "gfx/render_reference.h"
#include "gfx/sprite_fixture.h"
#include "render_scene.h"
#include "support/tool_run.h"

namespace
{
// A palette whose colours 5-bit texels hold exactly, as a PPM of its entries in order.
const std::vector<std::array<std::uint8_t, 3>> kColours = {{0, 0, 0},     {255, 0, 0},  {0, 132, 255},
                                                           {66, 255, 66}, {132, 66, 0}, {16, 206, 90},
                                                           {247, 247, 8}, {99, 99, 99}};

class SceneTest : public GfxPrefsTest
{
  protected:
    void SetUp() override
    {
        GfxPrefsTest::SetUp();
        std::ofstream pal(dir_.path() / "palette.ppm", std::ios::binary);
        pal << "P6\n" << kColours.size() << " 1\n255\n";
        for (const auto& c : kColours)
            pal.write(reinterpret_cast<const char*>(c.data()), 3);
        for (const auto& c : kColours)
            palette_.insert(palette_.end(), {c[0], c[1], c[2], 0});
        palette_.resize(1024, 0);
        // One sprite of 30 x 24, offsets (-2, 1), its pattern as the sprite tests draw it.
        frame_.width = 30;
        frame_.height = 24;
        frame_.offsetX = -2;
        frame_.offsetY = 1;
        frame_.pixels.resize(30 * 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                frame_.pixels[y * 30 + x] = static_cast<std::uint8_t>(1 + (x / 3 + y / 2) % 6);
        frame_.pixels[12 * 30 + 15] = 0;
        SpriteSource src;
        src.frames.push_back(frame_);
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(Dc6Build(src, &file, &error)) << error;
        std::ofstream(dir_.path() / "man.dc6", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    ScenePicture Render(const std::string& text)
    {
        ScenePicture p;
        std::string error;
        EXPECT_TRUE(SceneRender("palette palette.ppm\n" + text, dir_.path().string(), &p, &error)) << error;
        return p;
    }
    RefImage Texture() const
    {
        RefImage img{32, 32, std::vector<std::uint8_t>(32 * 32, 0)};
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                img.indexes[(8 + y) * 32 + x] = frame_.pixels[y * 30 + x];
        return img;
    }
    std::array<RefVertex, 4> Box(int x, int y) const
    {
        const double l = x - 2, b = y + 1;
        return {RefVertex{l, b - 32, 0, 0}, {l, b, 0, 1}, {l + 32, b, 1, 1}, {l + 32, b - 32, 1, 0}};
    }
    SpriteFrameSource frame_;
    std::vector<std::uint8_t> palette_;
};
} // namespace

TEST_F(SceneTest, AFlatSceneOfFloorWallSpritesAndPrimitivesMatchesTheReference)
{
    const ScenePicture p = Render("fill 0 0 640 480 7 5\n"
                                  "floor 40 300 4 255\n"
                                  "wall 300 400 5 128\n"
                                  "sprite man.dc6 0 60 100 5\n"
                                  "sprite man.dc6 0 110 100 1 FFFFFF80\n"
                                  "sprite man.dc6 0 160 100 3\n"
                                  "sprite man.dc6 0 210 100 4\n"
                                  "sprite man.dc6 0 260 100 5 C840FF80\n"
                                  "colored man.dc6 0 310 100 5 6\n"
                                  "outline man.dc6 0 360 100 3\n"
                                  "fill 500 20 600 60 1 1\n"
                                  "diamond 480 200 640 280 6\n");
    ASSERT_EQ(p.width, 640);
    RefScreen ref(640, 480, palette_.data());
    ref.Fill(0, 0, 640, 480, 7, 255);
    // The floor: colour 4 at full light inside its diamond (its filtered edge is left out below).
    for (int y = 300; y < 380; ++y)
        for (int x = 40; x < 200; ++x)
            if (std::abs(x + 0.5 - 120) / 80 + std::abs(y + 0.5 - 340) / 40 <= 1)
                ref.Put(x, y, std::array<int, 3>{132, 66, 0}.data(), 255, 1);
    // The wall: three rows of five blocks of colour 5 at half light, standing on (300, 400).
    ref.Fill(300, 304, 460, 400, 0, 255, 1);
    for (int y = 304; y < 400; ++y)
        for (int x = 300; x < 460; ++x)
            ref.Put(x, y, std::array<int, 3>{16 * 128 / 255, 206 * 128 / 255, 90 * 128 / 255}.data(), 255, 1);
    const RefImage tex = Texture();
    ref.Quad(Box(60, 100), &tex, {255, 255, 255}, 255, 1);
    ref.Quad(Box(110, 100), &tex, {128, 128, 128}, 128, 4);
    ref.Quad(Box(160, 100), &tex, {255, 255, 255}, 255, 2);
    ref.Quad(Box(210, 100), &tex, {255, 255, 255}, 255, 3);
    ref.Quad(Box(260, 100), &tex, {128, 32, 100}, 255, 1);
    ref.Quad(Box(310, 100), &tex, {247, 247, 8}, 255, 1);
    {
        RefImage o{32, 32, std::vector<std::uint8_t>(32 * 32, 0)};
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                if (frame_.pixels[y * 30 + x])
                    for (auto [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}})
                        o.indexes[(7 + y + dy) * 32 + 1 + x + dx] = 3;
        const double l = 359 - 2, b = 101 + 1;
        ref.Quad({RefVertex{l, b - 32, 0, 0}, {l, b, 0, 1}, {l + 32, b, 1, 1}, {l + 32, b - 32, 1, 0}}, &o,
                 {0, 0, 0}, 64, 4);
    }
    ref.Fill(500, 20, 600, 60, 1, 128);
    // Tolerance: 3 levels a channel; the floor's filtered diamond edge and the diamond outline's
    // line pixels are the only places allowed to differ.
    int off = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const double edge = std::abs(std::abs(x + 0.5 - 120) / 80 + std::abs(y + 0.5 - 340) / 40 - 1);
            if ((edge < 0.06 && y >= 298 && y < 382) || (x >= 478 && y >= 198 && y <= 282))
                continue;
            for (int k = 0; k < 3; ++k)
                if (std::abs(p.rgb[(y * 640 + x) * 3 + k] - ref.rgb[(y * 640 + x) * 3 + k]) > 3)
                {
                    ++off;
                    break;
                }
        }
    EXPECT_EQ(off, 0);
    // The outline diamond's corners are drawn in colour 6.
    EXPECT_EQ(p.rgb[(240 * 640 + 480) * 3], 247);
    EXPECT_EQ(p.rgb[(200 * 640 + 560) * 3], 247);
}

TEST_F(SceneTest, PerspectiveShrinksTheViewTowardItsCentre)
{
    const std::string scene =
        "centre 100 100\nfloor 240 200 4 255\npersp man.dc6 0 100 100 5\nwall 100 100 5 255\n";
    const ScenePicture flat = Render(scene);
    const ScenePicture deep = Render("perspective on\n" + scene);
    int diff = 0, lit = 0;
    for (std::size_t i = 0; i < deep.rgb.size(); i += 3)
    {
        diff += deep.rgb[i] != flat.rgb[i] || deep.rgb[i + 1] != flat.rgb[i + 1];
        lit += deep.rgb[i + 1] == 206; // the wall's colour
    }
    EXPECT_GT(diff, 1000);
    EXPECT_GT(lit, 500); // the wall stands at the view centre, projected
}

TEST_F(SceneTest, MxtoolRenderSceneWritesThePictureAndRefusesBadLines)
{
    const char* bin = std::getenv("MX_BIN_DIR");
    const std::string mxtool = std::string(bin ? bin : ".") + "/mxtool";
    const auto scene = dir_.path() / "s.txt", out = dir_.path() / "s.ppm";
    std::ofstream(scene) << "palette palette.ppm\nfill 0 0 640 480 1 5\nsprite man.dc6 0 60 100 5\n";
    ASSERT_EQ(std::system((mxtool + " render scene " + scene.string() + " " + out.string()).c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    char px[3];
    in.read(px, 3);
    EXPECT_EQ(static_cast<std::uint8_t>(px[0]), 255);
    for (const char* bad : {"sprite nothere.dc6 0 1 2 5\n", "sprite man.dc6 9 1 2 5\n", "fill 1 2\n",
                            "teleport 1\n", "screen 1024\n"})
    {
        std::ofstream(scene) << bad;
        EXPECT_NE(std::system(
                      (mxtool + " render scene " + scene.string() + " " + out.string() + " 2>/dev/null").c_str()),
                  0)
            << bad;
    }
}

// Tiles read from a real tile file through the tile cache, against an independent reference:
// a Python script writes the file (floor blocks in both codings, wall blocks, a block pointing
// past its data) and decodes it again by the format alone to build the expected picture.
TEST_F(GfxPrefsTest, MxtoolRenderSceneDrawsTilesFromATileFileAsAnIndependentReaderSeesThem)
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    const std::string oracle =
        (source ? std::string(source) + "/tests/gfx" : std::string(".")) + "/tile_scene_oracle.py";
    const std::string folder = dir_.path().string();
    ASSERT_EQ(RunShell("python3 '" + oracle + "' write '" + folder + "'"), 0);
    ASSERT_EQ(RunShell("'" + MxtoolPath() + "' render scene '" + folder + "/scene.txt' '" + folder + "/out.ppm'"),
              0);
    ASSERT_EQ(RunShell("python3 '" + oracle + "' compare '" + folder + "' > '" + folder + "/result.txt'"), 0);
    int compared = 0, off = -1;
    ASSERT_EQ(std::sscanf(SlurpFile(folder + "/result.txt").c_str(), "compared %d off %d", &compared, &off), 2);
    EXPECT_GT(compared, 600 * 480); // the whole picture but the floor's diamond edge
    EXPECT_EQ(off, 0);
    // A tile the file does not hold, and a file that is not there, are refused with the line.
    std::ofstream(folder + "/bad.txt") << "tile tiles.dt1 0 9 9 0 0 255\n";
    const ToolRun missing = RunMxtool(dir_, "render scene '" + folder + "/bad.txt' '" + folder + "/bad.ppm'");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("line 1: tiles.dt1: no tile 0 9 9"), std::string::npos) << missing.err;
    std::ofstream(folder + "/bad.txt") << "tile nothere.dt1 0 0 0 0 0 255\n";
    EXPECT_NE(RunMxtool(dir_, "render scene '" + folder + "/bad.txt' '" + folder + "/bad.ppm'").status, 0);
}
