// mxtool itempal against a Python reading of the same source: the file has 21 remaps of
// 256 bytes, unnamed indexes map to themselves and ranges saturate at 255; bad lines are
// refused with their number.
#include <gtest/gtest.h>

#include <fstream>

#include "support/python_oracle.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

TEST(ItempalTool, BuildsWhatAnIndependentReaderExpects)
{
    TempDir dir;
    const std::string source = "# test\n0 16 31 100\n20 250 255 253 # saturates\n\n7 0 0 9\n7 1 3 0\n";
    std::ofstream(dir.file("t.txt")) << source;
    const ToolRun run = RunMxtool(dir, "itempal build '" + dir.file("t.txt") + "' '" + dir.file("t.dat") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string built = SlurpFile(dir.file("t.dat"));
    bool ok = false;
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
    ASSERT_EQ(built.size(), 5376u);
    std::string hex;
    for (unsigned char c : built)
    {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    EXPECT_EQ(hex, expected);

    std::ofstream(dir.file("bad.txt")) << "0 1 2 3\n21 0 0 0\n";
    const ToolRun bad =
        RunMxtool(dir, "itempal build '" + dir.file("bad.txt") + "' '" + dir.file("bad.dat") + "'");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
}
