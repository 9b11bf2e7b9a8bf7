// mxtool skill fx over the elementalist's skills: each gives the same lines and digest in two
// fresh processes, the flying ones make their own client missiles, and the table check holds
// the class's client columns to filled entries and missiles with art.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
struct Skill
{
    const char* name;
    const char* missile; // the trace line the cast must hold, or null
};
constexpr Skill kSkills[] = {
    {"ArcTouch", nullptr},
    {"FlameBolt", " missile 809 "},
    {"ElementalFocus", nullptr},
    {"FlameSpirit", nullptr},
    {"FrostSpear", " missile 810 "},
    {"FireStream", " missile 800 "},
    {"SparkBurst", " missile 801 "},
    {"FlameRing", " missile 802 "},
    {"FireWall", " missile 803 "},
    {"IceShard", " missile 807 "},
    {"FrostPoint", " missile 805 "},
    {"StaticOrb", " missile 806 "},
    {"FrostArmor", nullptr},
    {"ThunderArmor", nullptr},
    {"MissileReturn", nullptr},
    {"ManaShield", nullptr},
    {"LifeShare", nullptr},
    {"RemoteGrasp", nullptr},
    {"Empower", nullptr},
    {"Teleport", nullptr},
    {"SummonThree", nullptr},
};

TEST(ElementalistSkillFx, EverySkillGivesTheSameDigestInAFreshProcessAndFliesItsOwnMissile)
{
    TempDir dir;
    for (const Skill& s : kSkills)
    {
        const std::string args = std::string("skill fx --class ele --target monster 0 5 2 ") + s.name;
        const ToolRun first = RunMxtool(dir, args);
        ASSERT_EQ(first.status, 0) << args << first.err;
        ASSERT_NE(first.out.rfind("digest "), std::string::npos) << args;
        EXPECT_EQ(RunMxtool(dir, args).out, first.out) << args;
        if (s.missile)
            EXPECT_NE(first.out.find(s.missile), std::string::npos) << args << first.out;
    }
    // The ring is the whole circle of 64 of the class's own missile.
    const ToolRun ring = RunMxtool(dir, "skill fx --class ele --target monster 0 5 2 FlameRing");
    std::size_t rings = 0;
    for (std::size_t at = ring.out.find(" missile 802 "); at != std::string::npos;
         at = ring.out.find(" missile 802 ", at + 1))
        ++rings;
    EXPECT_EQ(rings, 64u);
}

TEST(ElementalistSkillFx, TheTableCheckFindsTheClassesClientColumnsFilled)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "table check '" + ToolBinDir() + "/Morvex II Game Data'");
    EXPECT_EQ(run.status, 0) << run.err;
    // Rows of classes not yet held to it may be noted, none refused.
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);)
        if (line.find("skills row") != std::string::npos)
            EXPECT_NE(line.find("(noted)"), std::string::npos) << line;
}
} // namespace
