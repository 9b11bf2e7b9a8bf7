// mxtool ui run as a new user tries it: a screen with a name box, an OK button, a list and a
// figure, a script that types a name, clicks OK and takes a shot (read back through zlib);
// and the failing lines it names.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// Runs mxtool's ui command on a screen description and a script, then checks the lines it prints
// and the PNG shots it leaves behind. A small PNG reader turns each shot into RGB bytes, so the
// first test can probe single pixels and compare the picture before typing with the one after. The
// second test varies one input while the other stays valid, and expects status 1 with a message
// that points at the cause. Both inputs have to be written before each run.
void sWrite(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Rows run from top to bottom without padding, three bytes a pixel.
struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // The coordinates are not checked and have to lie inside the picture. The pointer holds only
    // as long as rgb is not changed.
    const std::uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// PNG stores its numbers with the high byte first, so 00 00 01 2C reads as 300. Each char goes
// through uint8_t first, or a byte above 127 would sign-extend and overwrite the higher bits. Four
// bytes have to be present from at.
std::uint32_t sBe32(const std::string& s, std::size_t at)
{
    return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint8_t(s[at + 3]);
}

// An 8-bit RGB picture whose rows are unfiltered, as the tool writes them.
bool sReadPng(const std::string& png, Picture* out)
{
    // The compressed data may be spread over several IDAT chunks that together form one zlib
    // stream, so they are joined before unpacking.
    std::string packed;
    // Chunks follow the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and a
    // 4-byte CRC, hence the step of 12 + length.
    for (std::size_t at = 8; at + 12 <= png.size();)
    {
        const std::uint32_t length = sBe32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR")
        {
            out->width = int(sBe32(png, at + 8));
            out->height = int(sBe32(png, at + 12));
        }
        else if (type == "IDAT")
            packed += png.substr(at + 8, length);
        at += 12 + length;
    }
    // Each row starts with one filter byte. At width 2 the stride is 7, and the pixels of row 1
    // are bytes 8 to 13.
    const std::size_t stride = std::size_t(out->width) * 3 + 1;
    std::vector<std::uint8_t> raw(stride * std::size_t(out->height));
    // uncompress takes the buffer's capacity in size and puts the unpacked length there, so the
    // comparison below also catches data that is too short.
    uLongf size = uLongf(raw.size());
    if (out->width <= 0 ||
        uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) !=
            Z_OK ||
        size != raw.size())
        return false;
    for (int y = 0; y < out->height; ++y)
    {
        // Filter type 0 means the row's bytes are the plain pixel values; other types would have
        // to be undone first.
        if (raw[std::size_t(y) * stride] != 0)
            return false;
        out->rgb.insert(out->rgb.end(), raw.begin() + std::ptrdiff_t(y * stride + 1),
                        raw.begin() + std::ptrdiff_t((y + 1) * stride));
    }
    return true;
}

bool sNear(const std::uint8_t* p, int r, int g, int b)
{
    // The bytes are promoted to int before the subtraction, so a darker pixel gives a negative
    // difference and does not wrap.
    return std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6;
}

// The y of a control is its bottom edge. The button at 200 220, sized 120 x 30, covers y 190 to
// 220, so the script's click at (260, 205) hits it.
const char* kScreen = "# a name, OK and a menu\n"
                      "edit name 200 150 240 24 max 11\n"
                      "button ok 200 220 120 30 hotkey return label OK\n"
                      "list menu 400 400 200 120 1 2 3\n"
                      "scroll bar 620 400 100 10\n"
                      "figure hero 7 5 540 200\n";
} // namespace

TEST(UiRunTool, TypesANameClicksOkAndShowsThem)
{
    TempDir dir;
    sWrite(dir.file("screen.txt"), kScreen);
    // The first shot comes before any typing and serves as the baseline for the pixel comparison.
    sWrite(dir.file("script.txt"), "shot empty\n"
                                   "type Aldric the Bold\n"
                                   "wait 2\n"
                                   "expect Aldric the\n"
                                   "show name\n"
                                   "click 260 205\n"
                                   "wait 2\n"
                                   "shot named\n"
                                   "key Return\n"
                                   "wait 1\n"
                                   "click 625 395\n"
                                   "wait 1\n"
                                   "show bar\n"
                                   "show hero\n");
    const ToolRun r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt") +
                                         " --shots " + dir.file("shots"));
    EXPECT_EQ(r.status, 0) << r.err;
    // "Aldric the" is 6 + 1 + 3 = 10 characters, and the caret stands after the last one.
    EXPECT_NE(r.out.find("show name text=Aldric the length=10 caret=10 focus=1\n"), std::string::npos)
        << "a maximum of 11 keeps 10 characters\n"
        << r.out;
    const std::size_t fired = r.out.find("fired ok\n");
    EXPECT_NE(fired, std::string::npos) << r.out;
    // The button also has Return as its hotkey, and the script presses Return after the click. A
    // second "fired ok" would mean that the key went to the button and not to the name box.
    EXPECT_EQ(r.out.find("fired ok\n", fired + 1), std::string::npos) << "one click, one callback";
    EXPECT_NE(r.out.find("return name Aldric the\n"), std::string::npos) << "Return goes to the focused box";
    EXPECT_NE(r.out.find("show bar pos=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("show hero class=7 mode=5 wclass=hth"), std::string::npos) << r.out;
    Picture empty, named;
    ASSERT_TRUE(sReadPng(SlurpFile(dir.file("shots/empty.png")), &empty));
    ASSERT_TRUE(sReadPng(SlurpFile(dir.file("shots/named.png")), &named));
    // With equal widths the same x and y address the same place in both shots.
    ASSERT_EQ(named.width, empty.width);
    // The sample figure standing at (540, 200): its green body and teal head.
    EXPECT_TRUE(sNear(named.at(540, 190), 16, 76, 16));
    EXPECT_TRUE(sNear(named.at(540, 172), 12, 116, 116));
    // The typed name: the box's rectangle (x 200-440, bottom 150, 24 high) changed.
    int changed = 0;
    // The box's bottom is 150 and its height 24, so its rows are 126 to 149. A pixel counts as
    // changed when its red or green differs.
    for (int y = 126; y < 150; ++y)
        for (int x = 200; x < 440; ++x)
            changed += named.at(x, y)[0] != empty.at(x, y)[0] || named.at(x, y)[1] != empty.at(x, y)[1];
    EXPECT_GT(changed, 40) << "the name is drawn in the box";
}

TEST(UiRunTool, BadScreenAndScriptLinesAreNamed)
{
    TempDir dir;
    sWrite(dir.file("script.txt"), "wait 1\n");
    struct Case
    {
        const char* screen;
        const char* says;
    };
    for (const Case c :
         {Case{"edit name 1 2 3\n", "screen line 1"}, Case{"dial a 1 2 3 4\n", "no control kind"},
          Case{"edit a 0 50 10 10\nedit a 0 90 10 10\n", "screen line 2"},
          Case{"figure f 25 1 10 10\n", "usage: figure"}, Case{"figure f 7 5 10 10 00ff 00ff\n", "usage: figure"}})
    {
        sWrite(dir.file("screen.txt"), c.screen);
        const ToolRun r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt"));
        EXPECT_EQ(r.status, 1) << c.screen;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // From here the screen is the good one and the script is at fault, first with a control that
    // does not exist and then with an unknown verb.
    sWrite(dir.file("screen.txt"), kScreen);
    sWrite(dir.file("script.txt"), "show nobody\n");
    ToolRun r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
    sWrite(dir.file("script.txt"), "hop 1\n");
    r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no verb"), std::string::npos) << r.err;
}
