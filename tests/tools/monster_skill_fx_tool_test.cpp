// mxtool skill fx over the sample's monster skills: each gives the same lines and digest in a
// second process, and the side shot shows its own missiles.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
const char* const kMonsterSkills[] = {
    "SequenceSummon", "FreeSpot",      "MonsterSequence", "MonsterBurrow", "DeathBurst",    "BossSlam",
    "CorpseBlast",    "SummonWave",    "BossRoar",        "BossCharge",    "BossFlameRing", "BossRevive",
    "BossWard",       "BossShatter",   "BossMeteor",      "BossFrostRing", "BossSpire",     "SplitStrike",
    "SplitNova",      "SplitLeap",     "SplitSummon",     "Feast",         "MonSideShot",   "MonChainShot",
    "MonSweep",       "MonDisc",       "MonTwinShot",     "MonStoneBurst", "MonVolleyShot", "MonArc",
    "MonLineFall",    "MonRiseHere",   "MonSpikeShot",    "MonBloodShot",  "MonHeadShot",   "MonHandShot",
    "MonFollow",      "MonStandTrail", "MonRecoil"};

TEST(MonsterSkillFxTool, EveryMonsterSkillGivesTheSameDigestInASecondProcess)
{
    TempDir dir;
    for (const char* skill : kMonsterSkills)
    {
        const std::string args =
            std::string("skill fx --monster 7 --frames 40 ") + skill + " --target monster 0 3 1";
        const ToolRun first = RunMxtool(dir, args);
        ASSERT_EQ(first.status, 0) << args << first.err;
        EXPECT_NE(first.out.find("digest "), std::string::npos) << args;
        EXPECT_EQ(RunMxtool(dir, args).out, first.out) << args;
    }
}

// The side shot of a caster (class 7 casts) makes missile 546 at its start and the skill's own
// fire bolt (910) at its do.
TEST(MonsterSkillFxTool, TheSideShotShowsItsOwnMissiles)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "skill fx --monster 7 MonSideShot --target point 6 0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" missile 546 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" missile 910 "), std::string::npos) << run.out;
}
} // namespace
