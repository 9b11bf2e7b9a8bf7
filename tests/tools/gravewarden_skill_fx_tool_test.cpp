// mxtool skill fx over the gravecaller's and the warden's skills of the built sample: every one
// gives the same lines and digest in a second process, the first skill that flies shows its
// own client missile, and the corpse burst makes its ring at the corpse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
int sLinesWith(const std::string& out, const std::string& part)
{
    std::istringstream in(out);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find(part) != std::string::npos;
    return n;
}

TEST(GravecallerWardenSkillFxTool, EverySkillOfBothClassesGivesTheSameDigestTwice)
{
    TempDir dir;
    const char* grv[] = {"ForgeGolem",      "WitheringTouch", "BoneSpike",
                         "GraveAttunement", "RaiseThrall",    "CorpseNova"};
    const char* wrd[] = {"ShieldBash", "HallowedBolt", "Resolve", "CallSentinel", "BulwarkAura"};
    const auto check = [&](const std::string& cls, const std::string& skill)
    {
        const bool corpse = skill.rfind("RaiseThrall", 0) == 0 || skill.rfind("CorpseNova", 0) == 0;
        const std::string args = "skill fx --class " + cls + " " + skill +
                                 (corpse ? " --target corpse 0 3 0" : " --target monster 0 2 0");
        const ToolRun first = RunMxtool(dir, args);
        ASSERT_EQ(first.status, 0) << args << first.err;
        EXPECT_EQ(sLinesWith(first.out, "digest "), 1) << args;
        EXPECT_EQ(RunMxtool(dir, args).out, first.out) << args;
    };
    for (const char* s : grv)
        for (const char* tier : {"", "2", "3", "4", "5"})
            if (std::string(s) != "ForgeGolem" || !*tier)
                check("grv", std::string(s) + tier);
    for (const char* s : wrd)
        for (const char* tier : {"", "2", "3", "4", "5"})
            check("wrd", std::string(s) + tier);
}

TEST(GravecallerWardenSkillFxTool, TheFirstFlyingSkillsShowTheirOwnMissilesAndTheCorpseBursts)
{
    TempDir dir;
    const ToolRun spike = RunMxtool(dir, "skill fx --class grv BoneSpike --target point 4 1");
    ASSERT_EQ(spike.status, 0) << spike.err;
    EXPECT_EQ(sLinesWith(spike.out, " missile 870 "), 1) << spike.out;
    const ToolRun bolt = RunMxtool(dir, "skill fx --class wrd HallowedBolt --target monster 0 3 0");
    ASSERT_EQ(bolt.status, 0) << bolt.err;
    EXPECT_EQ(sLinesWith(bolt.out, " missile 874 "), 1) << bolt.out;
    // The burst on a corpse: the burst itself and its ring of eight chips; a living target
    // refuses the start.
    const ToolRun burst = RunMxtool(dir, "skill fx --class grv CorpseNova --target corpse 0 3 0");
    ASSERT_EQ(burst.status, 0) << burst.err;
    EXPECT_EQ(sLinesWith(burst.out, " missile 871 "), 1) << burst.out;
    EXPECT_EQ(sLinesWith(burst.out, " missile 872 "), 8) << burst.out;
    const ToolRun living = RunMxtool(dir, "skill fx --class grv CorpseNova --target monster 0 3 0");
    EXPECT_EQ(sLinesWith(living.out, "fn 21 result 0"), 1) << living.out;
    EXPECT_EQ(sLinesWith(living.out, " missile "), 0) << living.out;
}
} // namespace
