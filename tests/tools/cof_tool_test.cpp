// mxtool cof: a built file dumps back to its description and builds again to the same bytes;
// a damaged file and a bad description are refused with the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

TEST(CofTool, BuildDumpAndBuildAgainGiveTheSameFile)
{
    TempDir dir;
    std::ofstream(dir.file("fig.txt")) << "# a plain figure\n"
                                          "directions 8\nframes 10\nrate 128\nbox -20 20 -80 0\n"
                                          "layer TR shadow select\n"
                                          "layer HD shadow\n"
                                          "layer RH mode 3 wclass 1hs\n"
                                          "framedata 0 0 0 0 1 0 0 0 0 0\n"
                                          "order HD TR RH\n"
                                          "order at 2 5 RH TR HD\n";
    ToolRun r = RunMxtool(dir, "cof build " + dir.file("fig.txt") + " " + dir.file("fig.cof"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunMxtool(dir, "cof dump " + dir.file("fig.cof"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"directions 8\n", "frames 10\n", "rate 128\n", "box -20 20 -80 0\n", "layer TR shadow select\n",
          "layer HD shadow\n", "layer RH mode 3 wclass 1hs\n", "framedata 0 0 0 0 1 0 0 0 0 0\n",
          "order at 0 0 HD TR RH\n", "order at 2 5 RH TR HD\n", "order at 7 9 HD TR RH\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    std::ofstream(dir.file("again.txt")) << r.out;
    ASSERT_EQ(RunMxtool(dir, "cof build " + dir.file("again.txt") + " " + dir.file("again.cof")).status, 0);
    EXPECT_EQ(SlurpFile(dir.file("again.cof")), SlurpFile(dir.file("fig.cof")));

    std::string bytes = SlurpFile(dir.file("fig.cof"));
    bytes[3] = 19;
    std::ofstream(dir.file("old.cof"), std::ios::binary) << bytes;
    r = RunMxtool(dir, "cof dump " + dir.file("old.cof"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not version 20"), std::string::npos) << r.err;
    std::ofstream(dir.file("bad.txt")) << "directions 0\nframes 1\nlayer HD\n";
    r = RunMxtool(dir, "cof build " + dir.file("bad.txt") + " " + dir.file("bad.cof"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
}
