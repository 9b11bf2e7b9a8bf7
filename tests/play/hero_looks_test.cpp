// The hero's figure in the real program, headless: a new warden in scale mail is drawn with the
// tier, sword and shield its items name, every layer found in the sample's art, and the shield's
// wood shows in the picture where the figure stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "play/picture.h"
#include "support/char_waypoints.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
constexpr Region kFigure{380, 210, 40, 80};

// Pixels of the region within a few steps of the colour (the textures keep 5 bits a channel).
int sNear(const Picture& p, Region r, int red, int green, int blue)
{
    int n = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
        {
            const std::uint8_t* px = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            n += std::abs(px[0] - red) <= 8 && std::abs(px[1] - green) <= 8 && std::abs(px[2] - blue) <= 8;
        }
    return n;
}
} // namespace

TEST(HeroLooks, AWardenInScaleMailIsDrawnInItsTierWithItsSwordAndShield)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string shots = PlayShotsFolder("HeroLooks");
    const std::string folder = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    const ToolRun made = RunMxtool(dir, "char new --wear scl Hero war '" + folder + "/Hero.vrs'");
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(CharKnowWaypoint(folder + "/Hero.vrs", 1));

    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run = RunMxtool(dir, "play '" + source + "/tests/play/hero_looks.play' --shots '" + shots +
                                           "' --seconds 120 -- -w -ns -seed 1");
    std::filesystem::create_directories(shots);
    std::ofstream(shots + "/hero_looks.play.log") << run.out << run.err;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    // Standing in town with the kit's weapon class, every layer in the tier or item it shows.
    const std::vector<std::string> looks = LinesStarting(run.out, "looks ");
    ASSERT_EQ(looks.size(), 4u) << run.out;
    EXPECT_EQ(looks[0], "looks TN 1hs");
    for (const char* line : {"look TR med drawn", "look LG med drawn", "look RA med drawn", "look LA med drawn",
                             "look HD lit drawn", "look RH ssd drawn", "look SH buc drawn"})
        EXPECT_EQ(LinesStarting(run.out, line).size(), 2u) << line << " in\n" << run.out;
    EXPECT_EQ(run.out.find(" missing\n"), std::string::npos) << run.out;
    EXPECT_FALSE(LinesStarting(run.out, "level 3 LevelThornwood").empty()) << run.out;

    // The buckler's wood is drawn where the hero stands and nowhere on the floor beside it.
    Picture town;
    std::string why;
    ASSERT_TRUE(PictureLoad(shots + "/town.png", &town, &why)) << why;
    ASSERT_EQ(town.width, 800);
    EXPECT_GT(sNear(town, kFigure, 109, 73, 37), 40);
    EXPECT_LT(sNear(town, Region{kFigure.left - 80, kFigure.top, kFigure.width, kFigure.height}, 109, 73, 37), 5);
}

// The plain attack swings in either of its two modes: the second is drawn from its own layers
// too, not as the plain stand-in figure of a mode the sample has no art for.
TEST(HeroLooks, BothSwingsOfThePlainAttackAreDrawnFromTheirLayers)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string shots = PlayShotsFolder("HeroSwings");
    const std::string folder = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(RunMxtool(dir, "char new --level 5 Hero war '" + folder + "/Hero.vrs'").status, 0);
    ASSERT_TRUE(CharKnowWaypoint(folder + "/Hero.vrs", 1));
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run = RunMxtool(dir, "play '" + source + "/tests/play/hero_swings.play' --shots '" + shots +
                                           "' --seconds 120 -- -w -ns -seed 2");
    std::filesystem::create_directories(shots);
    std::ofstream(shots + "/hero_swings.play.log") << run.out << run.err;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> modes = LinesStarting(run.out, "looks ");
    EXPECT_FALSE(LinesStarting(run.out, "looks A2 ").empty()) << "no second swing seen:\n" << run.out;
    // Each figure shown: a mode line, its seven layers drawn, then their count.
    EXPECT_EQ(LinesStarting(run.out, "looks 7").size() * 2, modes.size()) << run.out;
    EXPECT_EQ(run.out.find(" missing\n"), std::string::npos) << run.out;
}

// A town portal opened in the field stands drawn at its full height, not as the spark it starts
// from: its blue fills a tall part of the region over its foot.
TEST(HeroLooks, ATownPortalOpensToItsFullSize)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string shots = PlayShotsFolder("TownPortal");
    const std::string folder = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(RunMxtool(dir, "char new --level 5 Hero war '" + folder + "/Hero.vrs'").status, 0);
    ASSERT_TRUE(CharKnowWaypoint(folder + "/Hero.vrs", 1));
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run = RunMxtool(dir, "play '" + source + "/tests/play/town_portal.play' --shots '" + shots +
                                           "' --seconds 120 -- -w -ns -seed 2");
    std::filesystem::create_directories(shots);
    std::ofstream(shots + "/town_portal.play.log") << run.out << run.err;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> portals = LinesStarting(run.out, "object 59 ");
    const std::vector<std::string> drawn = LinesStarting(run.out, "draw floors ");
    ASSERT_EQ(portals.size(), 1u) << run.out;
    ASSERT_EQ(drawn.size(), 1u) << run.out;
    int x = 0, y = 0, ox = 0, oy = 0;
    ASSERT_EQ(std::sscanf(portals[0].c_str(), "object 59 %*u %d %d", &x, &y), 2) << portals[0];
    ASSERT_EQ(
        std::sscanf(drawn[0].c_str(), "draw floors %*u walls %*u units %*u shadows %*u origin %d %d", &ox, &oy), 2)
        << drawn[0];
    const int fx = (x - y) * 16 - ox, fy = (x + y) * 8 - oy;
    Picture shot;
    std::string why;
    ASSERT_TRUE(PictureLoad(shots + "/portal.png", &shot, &why)) << why;
    // Above the foot (the waypoint's blue beside it lies lower), the portal's blue.
    const Region above{fx - 30, fy - 50, 60, 35};
    int blue = 0;
    for (int py = std::max(0, above.top); py < std::min(shot.height, above.top + above.height); ++py)
        for (int px = std::max(0, above.left); px < std::min(shot.width, above.left + above.width); ++px)
        {
            const std::uint8_t* c = &shot.rgb[(std::size_t(py) * std::size_t(shot.width) + std::size_t(px)) * 3];
            blue += c[2] > 150 && c[2] > c[0] + 60 && c[2] > c[1] + 40;
        }
    EXPECT_GT(blue, 300) << "the portal at " << fx << " " << fy;
}

// A monster in the field is drawn in its class's own colours: near where it stands, most of the
// pixels that are not the grass keep a hue.
TEST(HeroLooks, AMonsterInTheFieldIsDrawnInItsOwnColours)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string shots = PlayShotsFolder("MonsterColours");
    const std::string folder = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(RunMxtool(dir, "char new --level 5 Hero war '" + folder + "/Hero.vrs'").status, 0);
    ASSERT_TRUE(CharKnowWaypoint(folder + "/Hero.vrs", 1));

    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run = RunMxtool(dir, "play '" + source + "/tests/play/monster_colours.play' --shots '" + shots +
                                           "' --seconds 120 -- -w -ns -seed 2");
    std::filesystem::create_directories(shots);
    std::ofstream(shots + "/monster_colours.play.log") << run.out << run.err;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    const std::vector<std::string> near = LinesStarting(run.out, "approach 19 at ");
    ASSERT_EQ(near.size(), 1u) << run.out;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(near[0].c_str(), "approach 19 at %d %d", &x, &y), 2) << near[0];
    Picture shot;
    std::string why;
    ASSERT_TRUE(PictureLoad(shots + "/near.png", &shot, &why)) << why;
    ASSERT_EQ(shot.width, 800);
    const Region box{std::max(0, x - 25), std::max(0, y - 75), 50, 80};
    int grey = 0, hued = 0;
    for (int py = box.top; py < box.top + box.height && py < shot.height; ++py)
        for (int px = box.left; px < box.left + box.width && px < shot.width; ++px)
        {
            const std::uint8_t* c = &shot.rgb[(std::size_t(py) * std::size_t(shot.width) + std::size_t(px)) * 3];
            const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
            grey += high >= 48 && high - low <= 10;
            // The grass is green, darker and less pure than a figure's ramps.
            hued += high - low >= 90 && !(c[1] == high && c[1] < 140);
        }
    EXPECT_LT(grey, 150) << "grey pixels about the monster at " << x << " " << y;
    EXPECT_GT(hued, 60) << "coloured pixels about the monster at " << x << " " << y;
}
