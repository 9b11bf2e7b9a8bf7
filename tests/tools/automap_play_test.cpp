// The automap end to end through mxtool play: Tab shows the town, leaving writes the map files,
// the next game shows the same cells as saved ones, and damaged files neither stop nor hang it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
struct MapLine
{
    int layer = -1, cells[4] = {}, saved = -1;
};

class AutomapPlay : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        std::filesystem::create_directories(saves());
        ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves() + "/Tester.vrs").status, 0);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    std::string saves() const { return dir_.file("data") + "/morvex2/Save"; }
    ToolRun Play(const std::string& extra = "")
    {
        std::ofstream(dir_.file("script.play"))
            << "screen play\npanel control 200\nwait 50\nkey Tab\npanel automap 10\nwait 5\nautomap\n"
            << extra << "leave\nquit\n";
        return RunMxtool(dir_, "play " + dir_.file("script.play") + " --shots " + dir_.file("shots") +
                                   " --seconds 120 -- client -gametype 0 -war -name Tester -ns -seed 12");
    }
    static MapLine Line(const std::string& out)
    {
        MapLine m;
        const std::size_t at = out.find("\nautomap layer ");
        if (at != std::string::npos)
            std::sscanf(out.c_str() + at,
                        "\nautomap layer %d kind %*d mode %*d fade %*d offset %*d %*d cells %d %d %d %d "
                        "saved %d",
                        &m.layer, &m.cells[0], &m.cells[1], &m.cells[2], &m.cells[3], &m.saved);
        return m;
    }
    TempDir dir_;
};

TEST_F(AutomapPlay, TheTownsMapIsKeptBetweenGames)
{
    const ToolRun run = Play("shot map\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("panel automap open"), std::string::npos) << run.out;
    const MapLine first = Line(run.out);
    ASSERT_GE(first.layer, 0) << run.out;
    const int total = first.cells[0] + first.cells[1] + first.cells[2] + first.cells[3];
    EXPECT_GT(total, 0) << run.out;
    EXPECT_EQ(first.saved, 0);
    EXPECT_GT(std::filesystem::file_size(dir_.file("shots") + "/map.png"), 0u);

    const std::string index = SlurpFile(saves() + "/Tester.map");
    ASSERT_EQ(index.size(), 24u);
    EXPECT_EQ(index[0], 12);
    const ToolRun dump = RunMxtool(dir_, "automap dump " + saves() + "/Tester.ma0");
    EXPECT_EQ(dump.status, 0) << dump.out;
    char want[128];
    std::snprintf(want, sizeof want, "cells %d %d %d %d\n", first.cells[0], first.cells[1], first.cells[2],
                  first.cells[3]);
    EXPECT_NE(dump.out.find(want), std::string::npos) << dump.out;
    EXPECT_EQ(RunMxtool(dir_, "automap dump " + saves() + "/Tester.map").status, 0);

    // The same map again: what was seen comes from the file, and nothing new is written.
    const std::string data = SlurpFile(saves() + "/Tester.ma0");
    const ToolRun again = Play();
    ASSERT_EQ(again.status, 0) << again.err << again.out;
    EXPECT_EQ(Line(again.out).saved, total) << again.out;
    EXPECT_EQ(SlurpFile(saves() + "/Tester.ma0"), data);

    // A data file whose chain loops on itself: the game plays, the chain is cut, the cells stay.
    std::string looped = data;
    looped[400] = looped[0 + first.layer * 4], looped[401] = looped[first.layer * 4 + 1];
    looped[402] = looped[first.layer * 4 + 2], looped[403] = looped[first.layer * 4 + 3];
    std::ofstream(saves() + "/Tester.ma0", std::ios::binary | std::ios::trunc) << looped;
    EXPECT_EQ(RunMxtool(dir_, "automap dump " + saves() + "/Tester.ma0").status, 1);
    const ToolRun loop = Play();
    ASSERT_EQ(loop.status, 0) << loop.err << loop.out;
    EXPECT_EQ(Line(loop.out).saved, total) << loop.out;
    EXPECT_EQ(RunMxtool(dir_, "automap dump " + saves() + "/Tester.ma0").status, 0);

    // An index naming slot 99 next is replaced by a fresh one; no ninety-ninth file appears.
    std::string bad = index;
    bad[4] = 99;
    std::ofstream(saves() + "/Tester.map", std::ios::binary | std::ios::trunc) << bad;
    EXPECT_EQ(RunMxtool(dir_, "automap dump " + saves() + "/Tester.map").status, 1);
    const ToolRun fresh = Play();
    ASSERT_EQ(fresh.status, 0) << fresh.err << fresh.out;
    EXPECT_EQ(Line(fresh.out).saved, 0) << fresh.out;
    EXPECT_EQ(SlurpFile(saves() + "/Tester.map"), index);
    EXPECT_FALSE(std::filesystem::exists(saves() + "/Tester.ma99"));
    EXPECT_TRUE(std::filesystem::exists(saves() + "/Tester.ma0"));
}
} // namespace
