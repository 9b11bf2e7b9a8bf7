// mxtool itempal against a Python reading of the same source: the file has 21 remaps of
// 256 bytes, unnamed indexes map to themselves and ranges saturate at 255; bad lines are
// refused with their number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/python_oracle.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

TEST(ItempalTool, BuildsWhatAnIndependentReaderExpects)
{
    TempDir dir;
    // Remap 0 sends 16..31 to 100..115. In remap 20, 250 gives 253 and 252 gives 255, where 253 to
    // 255 stay too. The two lines for remap 7 add up: 0 becomes 9, then 1..3 become 0..2.
    const std::string source = "# test\n0 16 31 100\n20 250 255 253 # saturates\n\n7 0 0 9\n7 1 3 0\n";
    std::ofstream(dir.file("t.txt")) << source;
    const ToolRun run = RunMxtool(dir, "itempal build '" + dir.file("t.txt") + "' '" + dir.file("t.dat") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string built = SlurpFile(dir.file("t.dat"));
    bool ok = false;
    // The script prints its table as two hex digits per byte, so the binary file is turned into
    // the same text before the two are compared.
    const std::string expected =
        RunPython("import sys\n"
                  "out = [list(range(256)) for _ in range(21)]\n"
                  "for line in open('" +
                      dir.file("t.txt") +
                      "'):\n"
                      "    line = line.split('#')[0].split()\n"
                      "    if not line: continue\n"
                      "    v, a, b, t = map(int, line)\n"
                      "    for i in range(a, b + 1): out[v][i] = min(255, t + i - a)\n"
                      "sys.stdout.write(''.join('%02x' % x for row in out for x in row))\n",
                  &ok);
    ASSERT_TRUE(ok);
    // 21 remaps of 256 bytes.
    ASSERT_EQ(built.size(), 5376u);
    std::string hex;
    // Reading each byte as unsigned keeps values above 127 from being sign-extended when passed to
    // the format.
    for (unsigned char c : built)
    {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    EXPECT_EQ(hex, expected);

    // The first line is valid; the second names remap 21, one past the last index of 20, so the
    // error must count lines from 1.
    std::ofstream(dir.file("bad.txt")) << "0 1 2 3\n21 0 0 0\n";
    const ToolRun bad =
        RunMxtool(dir, "itempal build '" + dir.file("bad.txt") + "' '" + dir.file("bad.dat") + "'");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
}

// The monsters' files take their remap count: 8 for a class, 30 random, 1 green-blood map.
TEST(ItempalTool, TheCountSetsHowManyRemapsTheFileHolds)
{
    TempDir dir;
    std::ofstream(dir.file("t.txt")) << "7 16 17 200\n";
    struct Case
    {
        const char* count;
        int status;
        std::size_t size;
    };
    // The source names remap 7, so 8 is the smallest count that can hold it, and 1 fails although
    // it is a valid count for other sources.
    for (const Case& c : {Case{"8", 0, 2048}, Case{"30", 0, 7680}, Case{"1", 2, 0}, Case{"0", 2, 0},
                          Case{"65", 2, 0}, Case{"x", 2, 0}})
    {
        // Without this, a size check could read the file left by the previous case.
        std::filesystem::remove(dir.file("t.dat"));
        const ToolRun run = RunMxtool(dir, std::string("itempal build --count ") + c.count + " '" +
                                               dir.file("t.txt") + "' '" + dir.file("t.dat") + "'");
        EXPECT_EQ(run.status != 0, c.status != 0) << c.count << run.err;
        if (c.status == 0)
        {
            const std::string built = SlurpFile(dir.file("t.dat"));
            ASSERT_EQ(built.size(), c.size) << c.count;
            // A byte sits at remap * 256 + index: 17 is the second index of the range, so 200 + 1,
            // and 18 lies just past it and maps to itself.
            EXPECT_EQ(static_cast<unsigned char>(built[7 * 256 + 17]), 201) << c.count;
            EXPECT_EQ(static_cast<unsigned char>(built[7 * 256 + 18]), 18) << c.count;
        }
    }
}
