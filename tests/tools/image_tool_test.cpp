// mxtool image against ImageMagick: fixtures that convert makes at run time,
// and hand-built ones for the layouts convert never writes (origins, plane
// padding, runs across planes), must decode to the pixels convert reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace
{
using Bytes = std::vector<unsigned char>;

std::string sRun(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe))
        output += buf;
    int rc = pclose(pipe);
    if (status)
        *status = rc;
    return output;
}

bool sHaveConvert() { return sRun("convert -version").find("ImageMagick") != std::string::npos; }

std::string sMxtool()
{
    const char* dir = std::getenv("MX_BIN_DIR");
    return std::string(dir ? dir : ".") + "/mxtool";
}

Bytes sRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void sWrite(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Decodes with mxtool and with convert; both give binary PPMs of 8-bit channels.
void sExpectSameAsConvert(const TempDir& dir, const std::string& image)
{
    SCOPED_TRACE(image);
    int status = -1;
    std::string ours = dir.file("ours.ppm"), theirs = dir.file("theirs.ppm");
    std::string log = sRun(sMxtool() + " image " + image + " " + ours, &status);
    ASSERT_EQ(status, 0) << log;
    log = sRun("convert " + image + " -auto-orient -depth 8 ppm:" + theirs, &status);
    ASSERT_EQ(status, 0) << log;
    // Both headers are "P6\nW H\n255\n".
    EXPECT_EQ(sRead(ours), sRead(theirs));
}

void sPut16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

TEST(ImageTool, DecodesWhatConvertWrites)
{
    if (!sHaveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/deps.sh installs imagemagick)";
    TempDir dir;
    // An odd width, and more colours than a 4-bit palette holds.
    const int w = 7, h = 5;
    Bytes ppm;
    std::string header = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
    ppm.assign(header.begin(), header.end());
    unsigned seed = 12345;
    for (int i = 0; i < w * h * 3; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        ppm.push_back(static_cast<unsigned char>(seed >> 16));
    }
    sWrite(dir.file("source.ppm"), ppm);

    struct Case
    {
        const char* args;
        const char* output;
    };
    const Case cases[] = {
        {"-type TrueColor", "rgb.pcx"},
        {"-colors 20 -type Palette", "pal.pcx"},
        {"", "BMP3:rgb.bmp"},
        {"-colors 20 -type Palette -compress None", "BMP3:pal8.bmp"},
        {"-colors 8 -type Palette", "BMP3:pal4.bmp"},
        {"-type Bilevel", "BMP3:bilevel.bmp"},
        {"-alpha set -define bmp3:alpha=true", "BMP3:rgba.bmp"},
        {"-compress None", "rgb.tga"},
        {"-compress RLE", "rgbrle.tga"},
        {"-alpha set -channel A -evaluate set 50% +channel -compress None", "rgba.tga"},
        {"-alpha set -channel A -evaluate set 50% +channel -compress RLE", "rgbarle.tga"},
        {"-colors 20 -type Palette -compress None", "pal.tga"},
        {"-colors 20 -type Palette -compress RLE", "palrle.tga"},
    };
    for (const Case& c : cases)
    {
        std::string out = c.output;
        std::string file = out.substr(out.find(':') + 1);
        int status = -1;
        std::string log =
            sRun("cd " + dir.path().string() + " && convert source.ppm " + c.args + " " + out, &status);
        ASSERT_EQ(status, 0) << log;
        sExpectSameAsConvert(dir, dir.file(file));
    }
}

// A TGA of 3 x 2 true-colour pixels with the given descriptor.
Bytes sTga(unsigned char descriptor, bool coded)
{
    Bytes b(18, 0);
    b[2] = coded ? 10 : 2;
    sPut16(b, 12, 3);
    sPut16(b, 14, 2);
    b[16] = 24;
    b[17] = descriptor;
    const unsigned char px[6][3] = {{1, 2, 3},       {40, 50, 60},    {70, 80, 90},
                                    {100, 110, 120}, {130, 140, 150}, {9, 8, 7}};
    if (coded)
    {
        // A run of two, then four raw pixels.
        b.insert(b.end(), {0x81, 1, 2, 3, 0x03});
        for (int i = 2; i < 6; ++i)
            b.insert(b.end(), px[i], px[i] + 3);
    }
    else
        for (auto& p : px)
            b.insert(b.end(), p, p + 3);
    return b;
}

// A PCX of 3 planes, width 3 and 4 bytes per line, with one run that crosses
// from the first plane's padding into the second plane, and one across rows.
Bytes sPcx3()
{
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    sPut16(b, 8, 2);  // xmax: width 3
    sPut16(b, 10, 1); // ymax: height 2
    b[65] = 3;
    sPut16(b, 66, 4);
    // Row 0: R 10 20 30 pad, then a run of 3 x 0xC5 (pad of R, G0, G1), G2 = 77, B 1 2 3 pad.
    b.insert(b.end(), {10, 20, 30, 0xC3, 0xC5, 77, 0, 1, 2, 3, 0});
    // Row 1: a run of 6 x 200 fills R and two bytes of G, then the rest.
    b.insert(b.end(), {0xC6, 200, 99, 0, 4, 5, 6, 0});
    return b;
}

TEST(ImageTool, DecodesHandBuiltLayoutsAsConvertDoes)
{
    if (!sHaveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/deps.sh installs imagemagick)";
    TempDir dir;
    // Bottom-left, top-left, bottom-right and top-right origins, raw and coded.
    for (unsigned char descriptor : {0x00, 0x20, 0x10, 0x30})
        for (bool coded : {false, true})
        {
            std::string name = dir.file("o" + std::to_string(descriptor) + (coded ? "c" : "r") + ".tga");
            sWrite(name, sTga(descriptor, coded));
            sExpectSameAsConvert(dir, name);
        }
    sWrite(dir.file("planes.pcx"), sPcx3());
    sExpectSameAsConvert(dir, dir.file("planes.pcx"));

    // 16 bits per pixel without bit fields: 5 bits each of red, green and blue.
    Bytes bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[2] = 62; // file size
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 2; // width
    bmp[22] = 2; // height
    bmp[26] = 1;
    bmp[28] = 16;
    bmp.insert(bmp.end(), {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x34, 0x12});
    sWrite(dir.file("rgb555.bmp"), bmp);
    sExpectSameAsConvert(dir, dir.file("rgb555.bmp"));
}

TEST(ImageTool, RefusesABrokenFileWithOneLine)
{
    TempDir dir;
    Bytes tga = sTga(0, false);
    tga.resize(tga.size() - 1);
    sWrite(dir.file("short.tga"), tga);
    for (const std::string& input : {dir.file("short.tga"), dir.file("missing.tga")})
    {
        int status = 0;
        std::string log = sRun(sMxtool() + " image " + input + " " + dir.file("x.ppm"), &status);
        EXPECT_NE(status, 0);
        EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
        EXPECT_NE(log.find(input), std::string::npos) << log;
    }
}
} // namespace
