// Each class's first flying skill cast by the real program: a character made with the skill
// learned takes the waypoint to the wood, casts it at a point east of the hero, and the two
// pictures around the cast differ where it flies more than on the far side of the hero, and the
// missile is drawn from its own art.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "play/picture.h"
#include "support/char_waypoints.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
struct ClassCast
{
    const char* code;  // mxtool's class code
    const char* skill; // the class's first skill that flies
};

// CTest lists the case by its class.
void PrintTo(const ClassCast& c, std::ostream* os) { *os << c.code; }

// The hero's feet at the middle of the world's part of the frame; subtile (x, y) lies at screen
// offset ((x - y) * 16, (x + y) * 8) from the hero's. A drawn missile fits a box this size
// standing on its point.
constexpr int kHeroX = 400, kHeroY = 280, kBoxWidth = 48, kBoxHeight = 72;

Region sBoxAt(int sx, int sy) { return {sx - kBoxWidth / 2, sy - kBoxHeight + 12, kBoxWidth, kBoxHeight}; }

class ClassCastPlay : public testing::TestWithParam<ClassCast>
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        shots_ = PlayShotsFolder((std::string("cast_") + GetParam().code));
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    Picture Shot(const std::string& name)
    {
        Picture p;
        std::string why;
        EXPECT_TRUE(PictureLoad(shots_ + "/" + name + ".png", &p, &why)) << why;
        return p;
    }
    TempDir dir_;
    std::string shots_;
};

TEST_P(ClassCastPlay, TheFirstFlyingSkillIsDrawnWhereItFlies)
{
    const ClassCast& c = GetParam();
    const std::string folder = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    const std::string save = folder + "/Caster.vrs";
    const ToolRun made = RunMxtool(dir_, std::string("char new --level 2 --skill ") + c.skill + " Caster " +
                                             c.code + " '" + save + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(CharKnowWaypoint(save, 1));

    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const std::string script = std::string("cast_") + c.code + ".play";
    const ToolRun run = RunMxtool(dir_, "play '" + source + "/tests/play/" + script + "' --shots '" + shots_ +
                                            "' --seconds 120 -- -w -ns -seed 1");
    for (const std::string& line : LinesStarting(run.out, "shot "))
        std::cout << line << "\n";
    std::filesystem::create_directories(shots_);
    std::ofstream(shots_ + "/" + script + ".log") << run.out << run.err;
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_FALSE(LinesStarting(run.out, "level 3 LevelThornwood").empty()) << run.out;
    const std::vector<std::string> where = LinesStarting(run.out, "where "),
                                   missile = LinesStarting(run.out, "missile ");
    ASSERT_EQ(where.size(), 1u) << run.out;
    ASSERT_FALSE(missile.empty()) << "the client made no missile of the skill\n" << run.out;
    // Every missile in sight drawn from its own art, none as the plain figure of units without.
    const std::vector<std::string> drawn = LinesStarting(run.out, "draw floors ");
    ASSERT_EQ(drawn.size(), 1u) << run.out;
    unsigned art = 0, plain = 0;
    ASSERT_EQ(std::sscanf(drawn[0].c_str(),
                          "draw floors %*u walls %*u units %*u shadows %*u origin %*d %*d missiles %u plain %u",
                          &art, &plain),
              2)
        << drawn[0];
    EXPECT_GE(art, 1u) << drawn[0];
    EXPECT_EQ(plain, 0u) << drawn[0];
    // Where the first missile was when the second picture was taken, and the point as far on the
    // hero's other side.
    int px = 0, py = 0, mx = 0, my = 0;
    unsigned cls = 0, id = 0;
    ASSERT_EQ(std::sscanf(where[0].c_str(), "where %d %d", &px, &py), 2);
    ASSERT_EQ(std::sscanf(missile[0].c_str(), "missile %u %u %d %d", &cls, &id, &mx, &my), 4);
    const int dx = ((mx - px) - (my - py)) * 16, dy = ((mx - px) + (my - py)) * 8;
    ASSERT_GE(std::abs(dx) + 2 * std::abs(dy), 2 * kBoxWidth)
        << "the missile is still at the hero: " << missile[0];

    const Picture before = Shot("before"), flying = Shot("flying");
    ASSERT_EQ(before.width, flying.width);
    const double there = PictureDiffers(before, flying, sBoxAt(kHeroX + dx, kHeroY + dy));
    const double away = PictureDiffers(before, flying, sBoxAt(kHeroX - dx, kHeroY - dy));
    // The missiles' art is small: a dozen pixels or more of the box.
    EXPECT_GT(there, 0.004) << "nothing drawn where " << missile[0] << " flies";
    EXPECT_GT(there, 2 * away) << "the frame changed as much on the hero's other side";
    // The art keeps its colours: nothing in the sample's missile art is black.
    EXPECT_LT(PictureTurnedDark(before, flying, sBoxAt(kHeroX + dx, kHeroY + dy)), 4)
        << "the missile was drawn black where " << missile[0] << " flies";
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassCastPlay,
                         testing::Values(ClassCast{"ran", "PowerShot"}, ClassCast{"ele", "FlameBolt"},
                                         ClassCast{"grv", "BoneSpike"}, ClassCast{"wrd", "HallowedBolt"},
                                         ClassCast{"ber", "HurlAxe"}, ClassCast{"shp", "ThornBurst"},
                                         ClassCast{"shd", "ShadowDagger"}),
                         [](const testing::TestParamInfo<ClassCast>& info)
                         { return std::string(info.param.code); });
} // namespace
