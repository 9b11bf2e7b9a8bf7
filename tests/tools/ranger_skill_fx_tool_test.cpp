// mxtool skill fx over the ranger's, the shapeshifter's and the shadowblade's skills: the same
// lines and digest in a second process, and the ranger's first shot flies as its own missile.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
const char* const kSkills[][2] = {
    {"ran", "PowerShot"},   {"ran", "EmberArrow"},    {"ran", "KeenEye"},        {"ran", "CallHawk"},
    {"ran", "Volley"},      {"ran", "SplitShot"},     {"ran", "PierceShot"},     {"ran", "ChainShot"},
    {"ran", "ThunderJab"},  {"ran", "FuryJabs"},      {"ran", "RicochetStrike"}, {"shp", "Maul"},
    {"shp", "ThornBurst"},  {"shp", "WildHeart"},     {"shp", "SpiritBear"},     {"shp", "Regrowth"},
    {"shd", "TwinStrike"},  {"shd", "ShadowDagger"},  {"shd", "Evasion"},        {"shd", "ShadowClone"},
    {"shd", "BladeTrap"},   {"shd", "EmberFist"},     {"shd", "FrostFist"},      {"shd", "SparkFist"},
    {"shd", "ComboFinish"}, {"shd", "ChargeRelease"}, {"shd", "ZigzagNova"},
};

TEST(RangerSkillFxTool, EveryClassSkillGivesTheSameDigestInASecondProcess)
{
    TempDir dir;
    for (const auto& [cls, skill] : kSkills)
        for (const char* target : {"monster 0 3 1", "point 3 3"})
        {
            const std::string args =
                std::string("skill fx --class ") + cls + " --level 7 " + skill + " --frames 24 --target " + target;
            const ToolRun first = RunMxtool(dir, args);
            ASSERT_EQ(first.status, 0) << args << first.err;
            EXPECT_NE(first.out.find("digest "), std::string::npos) << args;
            EXPECT_EQ(RunMxtool(dir, args).out, first.out) << args;
        }
}

// The ranger starts with the power shot: cast at a point, its own shot is made on the client.
TEST(RangerSkillFxTool, TheRangersFirstShotFliesAsItsOwnMissile)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "skill fx --class ran PowerShot --target point 3 3 --frames 8");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" start 319 fn 11 result 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" missile 760 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" do 319 fn 18 result 1"), std::string::npos) << run.out;
}
} // namespace
