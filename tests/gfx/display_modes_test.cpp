// The full-screen mode choice over listed display modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/display_modes.h"

namespace
{
// The depth is the number of characters, one for each bit: 8 + 3 * 8 = 32 here, and 1 + 3 * 5 = 16
// below.
const char* const k32 = "--------RRRRRRRRGGGGGGGGBBBBBBBB";
const char* const k16 = "-RRRRRGGGGGBBBBB";

// The defaults describe a plain 32-bit mode, so a case spells out only what makes it differ.
struct Mode
{
    std::uint32_t w, h;
    double hz;
    bool stretched = false;
    const char* encoding = k32;
};

struct Chosen
{
    std::uint32_t w640, h640, hz640;
    bool stretched640;
    std::uint32_t w800, h800, hz800;
};

// Runs the choice over a made-up list and unpacks both answers. Refresh rates are 16.16 fixed
// point, so the shift leaves whole Hz, and the low bit of the size word marks a stretched mode.
// The call also refills the shared table that the tests below read.
Chosen Choose(const std::vector<Mode>& list)
{
    std::vector<DisplayModeInfo> modes;
    for (const Mode& m : list)
        modes.push_back({m.w, m.h, m.encoding, m.hz, m.stretched});
    DisplayModeDesc a{}, b{};
    MacGetDisplayModesFrom(modes.data(), static_cast<int>(modes.size()), &a, &b);
    return {DisplayModeWidth(a.sizeWord), DisplayModeHeight(a.sizeWord), a.refresh >> 16, (a.sizeWord & 1) != 0,
            DisplayModeWidth(b.sizeWord), DisplayModeHeight(b.sizeWord), b.refresh >> 16};
}
} // namespace

TEST(DisplayModes, ChoosesTheCheapestFitPerTarget)
{
    struct Case
    {
        const char* what;
        std::vector<Mode> modes;
        Chosen want;
    };
    // A refresh of 0 marks a default, given when nothing fits. 75 Hz is 3 away from 72 and 60 Hz
    // is 12 away, so 75 wins. A fit must be large enough both ways: 720 by 400 fails on height for
    // the first target, and 720 by 480 fails both ways for the second.
    const std::vector<Case> cases = {
        {"no 32-bit mode gives the defaults",
         {{640, 480, 60, false, k16}, {800, 600, 60, false, k16}},
         {640, 480, 0, false, 800, 600, 0}},
        {"nearer 72 Hz wins",
         {{640, 480, 60}, {640, 480, 75}, {800, 600, 60}},
         {640, 480, 75, false, 800, 600, 60}},
        {"one large mode serves both", {{1024, 768, 60}}, {1024, 768, 60, false, 1024, 768, 60}},
        {"wider but not higher is no fit", {{720, 400, 72}, {720, 480, 72}}, {720, 480, 72, false, 800, 600, 0}},
        {"plain beats stretched at equal refresh",
         {{640, 480, 60, true}, {640, 480, 60, false}},
         {640, 480, 60, false, 800, 600, 0}},
        {"stretched is only a cost", {{640, 480, 72, true}, {800, 600, 72}}, {640, 480, 72, true, 800, 600, 72}},
    };
    for (const Case& c : cases)
    {
        Chosen got = Choose(c.modes);
        EXPECT_EQ(got.w640, c.want.w640) << c.what;
        EXPECT_EQ(got.h640, c.want.h640) << c.what;
        EXPECT_EQ(got.hz640, c.want.hz640) << c.what;
        EXPECT_EQ(got.stretched640, c.want.stretched640) << c.what;
        EXPECT_EQ(got.w800, c.want.w800) << c.what;
        EXPECT_EQ(got.h800, c.want.h800) << c.what;
        EXPECT_EQ(got.hz800, c.want.hz800) << c.what;
    }
}

TEST(DisplayModes, DuplicatesTakeOneEntryOnlyWhenAdjacent)
{
    // The two equal modes are neighbours in the list and become one entry. The table is sorted, so
    // the 640 mode comes first although it was listed last.
    Choose({{800, 600, 60}, {800, 600, 60}, {640, 480, 60}});
    const DisplayModeEntry* t = MacDisplayModeTable();
    EXPECT_EQ(DisplayModeWidth(t[0].sizeWord), 640u);
    EXPECT_EQ(DisplayModeWidth(t[1].sizeWord), 800u);
    EXPECT_EQ(t[2].sizeWord, 0u); // the terminator follows two entries

    // The 640 mode now stands between the copies, so both are kept and the sort only brings them
    // together afterwards.
    Choose({{800, 600, 60}, {640, 480, 60}, {800, 600, 60}});
    t = MacDisplayModeTable();
    ASSERT_EQ(DisplayModeWidth(t[2].sizeWord), 800u);
    // The later copy in sorted order is the chosen one; both match it.
    EXPECT_EQ(t[1].state[1], 1);
    // The second index is the target, 0 for 640 by 480 and 1 for 800 by 600. State 3 marks the
    // entry chosen for it, and a copy that fits equally well gets 1.
    EXPECT_EQ(t[2].state[1], 3);
    EXPECT_EQ(t[1].match[1], 1);
    EXPECT_EQ(t[2].match[1], 1);
    EXPECT_EQ(t[0].state[0], 3);
}

TEST(DisplayModes, AtMost199ModesAreListed)
{
    std::vector<Mode> many;
    // Each width is different, so no entries merge and only the limit can shorten the list.
    for (std::uint32_t i = 0; i < 300; ++i)
        many.push_back({640 + i, 480, 60});
    Choose(many);
    const DisplayModeEntry* t = MacDisplayModeTable();
    // The last usable slot is filled and the one after it is the zero terminator, so the table
    // needs room for one more than the limit.
    EXPECT_NE(t[kDisplayModeMaxListed - 1].sizeWord, 0u);
    EXPECT_EQ(t[kDisplayModeMaxListed].sizeWord, 0u);
}

TEST(DisplayModes, TheMainDisplayAnswersForTheShell)
{
    int module = 0, option4 = 0, depth = 0;
    // Starts at a value the call can't mean, so the 0 expected below must have been written.
    std::uint32_t display = 99;
    DisplayModeDesc a{}, b{};
    MacGetDisplayModes(&module, &option4, &depth, &display, &a, &b);
    EXPECT_EQ(module, 3);
    EXPECT_EQ(option4, -1);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(display, 0u);
    // Only a lower bound, as the real display differs from machine to machine; even the default is
    // 640 wide.
    EXPECT_GE(DisplayModeWidth(a.sizeWord), 640u);
    // Each output is optional, and asking for none must not crash.
    MacGetDisplayModes(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace
{
// Whether the process maps a GL vendor library or a driver (the dispatch libraries are linked in).
bool sGlMapped()
{
    // Linux lists the files mapped into the process here, one mapping to a line, so a loaded
    // driver shows up by its library's name.
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    char line[512];
    bool found = false;
    while (maps && std::fgets(line, sizeof line, maps))
        found =
            found || std::strstr(line, "_mesa.so") || std::strstr(line, "_dri.so") || std::strstr(line, "libLLVM");
    if (maps)
        std::fclose(maps);
    return found;
}

[[noreturn]] void sListModesAndExit()
{
    DisplayModeDesc mode640{};
    DisplayModeDesc mode800{};
    // Both modes are asked for, so the full choice is made before the mappings are looked at.
    MacGetDisplayModes(nullptr, nullptr, nullptr, nullptr, &mode640, &mode800);
    std::_Exit(sGlMapped() ? 1 : 0); // no exit handlers: the video is left up
}
} // namespace

// The modes come from the video alone: a run that draws through no GL window (the null
// renderer's) never maps the GL driver, whose compiler alone is tens of MB.
TEST(DisplayModesDeathTest, ListingTheModesLoadsNoGlDriver)
{
    // This style starts the test program afresh for the child. A plain fork would inherit the
    // libraries that earlier tests had already mapped and could fail for their sake.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sListModesAndExit(), ::testing::ExitedWithCode(0), "");
}
