// mxtool sprite against ImageMagick: an indexed PCX that convert writes becomes a sprite
// in each format, and the frame rendered back through the game's decoder and the PCX's
// palette must give the pixels convert itself reads from that PCX.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// Drives mxtool's sprite commands as child processes and judges them by exit status, printed text
// and rendered pixels. The first test draws a small PPM, has ImageMagick turn it into a palette
// PCX and back into a reference PPM, then takes the same PCX through build, render and list for
// each format. The other tests feed in scripts and files that have to be refused, and look at
// frames of the built sample art. Pictures are compared or measured with their PPM header cut off,
// so only pixel bytes count. The source picture has to be written before a build that names it.
std::string sShell(const std::string& command, int* status)
{
    std::string output;
    // popen reads only the command's standard output, so stderr is joined to it to get error text
    // into the result as well.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buf[512];
    // A line longer than 511 characters arrives in several pieces, and appending them restores it.
    while (std::fgets(buf, sizeof buf, pipe))
        output += buf;
    *status = pclose(pipe);
    return output;
}

// The pixels of a binary PPM (after its header), or empty.
std::string sPpmPixels(const std::string& bytes)
{
    std::size_t pos = 0;
    // The four fields are the magic, width, height and maximum value. In "P6\n13 9\n255\n" the
    // loop stops at index 11, the newline after 255, and the pixels begin at 12.
    for (int fields = 0; fields < 4 && pos < bytes.size(); ++fields)
    {
        while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
    }
    // Exactly one whitespace byte is skipped here. Skipping a run of them would also eat leading
    // pixel bytes that happen to be 10 or 32.
    return pos < bytes.size() ? bytes.substr(pos + 1) : std::string();
}

void sWriteSource(const TempDir& dir)
{
    // A 13 x 9 picture of stripes and a dot, a third of it black.
    std::ofstream out(dir.file("source.ppm"), std::ios::binary);
    out << "P6\n13 9\n255\n";
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
        {
            // A squared distance below 6 from (6, 4) covers 21 pixels.
            const bool dot = (x - 6) * (x - 6) + (y - 4) * (y - 4) < 6;
            const int band = (x + y) % 3;
            // Blue follows the band even inside the dot, so the dot has two colours, (250, 200, 0)
            // and (250, 200, 120). With black and the two other stripes the picture holds five.
            const unsigned char rgb[3] = {static_cast<unsigned char>(dot         ? 250
                                                                     : band == 0 ? 0
                                                                                 : 40),
                                          static_cast<unsigned char>(dot         ? 200
                                                                     : band == 1 ? 180
                                                                                 : 0),
                                          static_cast<unsigned char>(band == 2 ? 120 : 0)};
            out.write(reinterpret_cast<const char*>(rgb), 3);
        }
}
} // namespace

TEST(SpriteTool, BothFormatsRenderThePixelsConvertReads)
{
    TempDir dir;
    int status = 0;
    // Without convert the shell prints an error in place of the version text, and a pipe that
    // fails to open gives an empty string. Either way the test is skipped.
    if (sShell("convert -version", &status).find("ImageMagick") == std::string::npos)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    sWriteSource(dir);
    sShell("convert " + dir.file("source.ppm") + " -colors 4 -type Palette PCX:" + dir.file("frame.pcx"), &status);
    ASSERT_EQ(status, 0);
    // The reference comes from the PCX and not from source.ppm, because reducing five colours to
    // four may already have changed pixels.
    sShell("convert PCX:" + dir.file("frame.pcx") + " -depth 8 PPM:" + dir.file("oracle.ppm"), &status);
    ASSERT_EQ(status, 0);
    const std::string oracle = sPpmPixels(SlurpFile(dir.file("oracle.ppm")));
    // 13 x 9 pixels of 3 bytes make 351. This also rules out an empty reference, which would equal
    // an empty render below.
    ASSERT_EQ(oracle.size(), 13u * 9 * 3);
    for (const char* format : {"dc6", "dcc"})
    {
        // Only direction 2, frame 1 of the 4 x 2 slots gets a picture. The stream is a temporary,
        // so the script is flushed and closed before the tool reads it.
        std::ofstream(dir.file("sprite.txt"))
            << "format " << format << "\ndirections 4\nframes 2\nframe 2 1 frame.pcx -6 8\n";
        const std::string file = dir.file(std::string("out.") + format);
        ToolRun run = RunMxtool(dir, "sprite build '" + dir.file("sprite.txt") + "' '" + file + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        run = RunMxtool(dir, "sprite render '" + file + "' 2 1 '" + dir.file("render.ppm") + "' --palette '" +
                                 dir.file("frame.pcx") + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sPpmPixels(SlurpFile(dir.file("render.ppm"))), oracle) << format;
        run = RunMxtool(dir, "sprite list '" + file + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::string(format) + ": 4 directions, 2 frames per direction"), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("direction 2 frame 1: 13x9 offset -6,8"), std::string::npos) << run.out;
        // A slot the script does not fill is still listed, with size 0x0.
        EXPECT_NE(run.out.find("direction 0 frame 0: 0x0"), std::string::npos) << run.out;
    }
}

TEST(SpriteTool, BadInputIsRefusedWithAReason)
{
    TempDir dir;
    sWriteSource(dir);
    struct Case
    {
        const char* source;
        const char* reason;
    };
    // Each script breaks one rule. With "frames 1" the only valid frame is 0, so frame 1 is out of
    // range, and a rectangle 4 wide starting at x 10 ends at 14 in a picture 13 wide.
    const Case cases[] = {
        {"format dc6\nframe 0 0 missing.pcx 0 0\n", "cannot open"},
        {"format dc6\npalette source.ppm\ndirections 3\nframe 0 0 source.ppm 0 0\n", "power of two"},
        {"format dc6\nframes 1\nframe 0 1 source.ppm 0 0\n", "out of range"},
        {"format dc6\npalette source.ppm\nframe 0 0 source.ppm 0 0 10 0 4 4\n", "rectangle outside"},
        {"format dc6\nframe 0 0 source.ppm 0 0\n", "not in the palette"}, // a PPM needs a palette
        {"shape round\n", "unknown statement"},
    };
    for (const Case& c : cases)
    {
        std::ofstream(dir.file("bad.txt")) << c.source;
        const ToolRun run = RunMxtool(dir, "sprite build '" + dir.file("bad.txt") + "' '" + dir.file("x") + "'");
        EXPECT_EQ(run.status, 1) << c.source;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.source << run.err;
    }
    // Both commands that read a finished sprite, list and render, have to refuse the same junk
    // bytes.
    std::ofstream(dir.file("junk.dcc")) << "tnot a sprite at all";
    EXPECT_EQ(RunMxtool(dir, "sprite list '" + dir.file("junk.dcc") + "'").status, 1);
    EXPECT_EQ(
        RunMxtool(dir, "sprite render '" + dir.file("junk.dcc") + "' 0 0 '" + dir.file("o.ppm") + "'").status, 1);
}

// The shared buttons a player presses (buy, sell, repair, close, the trade's accept, repair all)
// each carry a mark in the sample art, pressed or not: a plain square tells them apart by
// colour only.
TEST(SpriteTool, TheSampleButtonsCarryAMark)
{
    TempDir dir;
    const std::string file = ToolBinDir() + "/../sample/game_data/data/global/ui/panel/buysellbtn.dc6";
    // The twelve frames form six pairs, one pair for each button named above.
    for (int frame : {2, 3, 4, 5, 6, 7, 10, 11, 16, 17, 18, 19})
    {
        const ToolRun run = RunMxtool(dir, "sprite render '" + file + "' 0 " + std::to_string(frame) + " '" +
                                               dir.file("b.ppm") + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string px = sPpmPixels(SlurpFile(dir.file("b.ppm")));
        ASSERT_EQ(px.size(), 32u * 32 * 3) << frame;
        // Inside the one-pixel edge: the fill and at least one other colour.
        std::vector<std::string> seen;
        // The outermost pixels are left out, since a border in its own colour would count as a
        // second colour on a plain square.
        for (int y = 1; y < 31; ++y)
            for (int x = 1; x < 31; ++x)
            {
                // Pixel (1, 1) is number 33 in a row-major 32-wide picture, so its three bytes
                // start at 99.
                const std::string c = px.substr((y * 32 + x) * 3, 3);
                if (std::find(seen.begin(), seen.end(), c) == seen.end())
                    seen.push_back(c);
            }
        EXPECT_GE(seen.size(), 2u) << "frame " << frame << " is a plain square";
    }
}
