// mxtool skill sweep over the built sample archive: the row lines, the trace of each cast,
// the summary, and refusals of what the options cannot name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
int sLinesStarting(const std::string& out, const std::string& prefix)
{
    std::istringstream in(out);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(SkillTool, SweepsTheChosenRowsWithATraceOfEachCast)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "skill sweep --casts 4 --skills 319-320,344 --trace");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "skill 319 PowerShot start 5 do 10 casts 4 started "), 1) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "skill "), 4) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "  cast "), 12) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "skill 320 EmberArrow start -1 do 10 casts 4 started "), 1) << run.out;
    EXPECT_NE(run.out.find("skill sweep: 3 skills, 12 casts, 0 frozen; start run: "), std::string::npos)
        << run.out;
    // The same seed gives the same sweep; the class filter keeps its class's rows.
    EXPECT_EQ(RunMxtool(dir, "skill sweep --casts 4 --skills 319-320,344 --trace").out, run.out);
    const ToolRun ranger = RunMxtool(dir, "skill sweep --casts 1 --skills 319-320,344 --class ran");
    EXPECT_EQ(sLinesStarting(ranger.out, "skill "), 3) << ranger.out;
}

// A cast's missiles are those it made, however many are still flying when the next cast
// starts; a target in town is a player standing in the town, where a start that wants a
// target outside it refuses.
TEST(SkillTool, TheTraceCountsTheMissilesACastMadeAndTheTownTargetStandsInTown)
{
    TempDir dir;
    const ToolRun ring = RunMxtool(dir, "skill sweep --casts 3 --skills 496 --trace");
    ASSERT_EQ(ring.status, 0) << ring.err << ring.out;
    EXPECT_EQ(sLinesStarting(ring.out, "  cast "), 3) << ring.out;
    for (const std::string& line : LinesStarting(ring.out, "  cast "))
        EXPECT_NE(line.find(" missiles 64 "), std::string::npos) << "a ring of 64\n" << ring.out;
    int town = 0;
    for (const char* seed : {"1", "2", "3"})
    {
        const ToolRun run =
            RunMxtool(dir, std::string("skill sweep --seed ") + seed + " --casts 30 --skills 708 --trace");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        for (const std::string& line : LinesStarting(run.out, "  cast "))
            if (line.find(" target town ") != std::string::npos)
            {
                ++town;
                EXPECT_NE(line.find(" started 0 "), std::string::npos) << line;
            }
    }
    EXPECT_GE(town, 2);
}

TEST(SkillTool, AStateThatHooksEventsIsAnsweredWithABlow)
{
    // The frost armour, the thunder armour and the mana shield answer the fight's blows.
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "skill sweep --casts 2 --skills 501,502,504");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::size_t at = run.out.find("events run: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    std::set<int> events;
    std::stringstream list(run.out.substr(at + 12, run.out.find('\n', at) - at - 12));
    for (std::string n; std::getline(list, n, ',');)
        events.insert(std::atoi(n.c_str()));
    for (int e : {2, 3, 24})
        EXPECT_TRUE(events.count(e)) << e << "\n" << run.out;
}

std::string sDigestOf(const ToolRun& run)
{
    const std::size_t at = run.out.rfind("digest ");
    return at == std::string::npos ? "" : run.out.substr(at);
}

// The ranger's plain attack at a point with its kit: the bow's start is allowed (the quiver's
// count reached the client's copy), the do comes at a later frame, the action frame, and makes
// the arrow there though the quiver grants no arrow level (the skill's own missile).
TEST(SkillTool, TheRangersAttackStartsWithItsKitAndDoesAtTheActionFrame)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "skill fx --class ran Attack --target point 8 0");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "0 start 0 fn 1 result 1"), 1) << run.out;
    std::istringstream in(run.out);
    int doFrame = -1, dos = 0;
    for (std::string line; std::getline(in, line);)
        if (int frame = 0; std::sscanf(line.c_str(), "%d do 0 fn 1 result 1", &frame) == 1 &&
                           line.find(" do 0 fn 1 result 1") != std::string::npos)
            doFrame = frame, ++dos;
    EXPECT_EQ(dos, 1) << run.out;
    EXPECT_GT(doFrame, 0) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, std::to_string(doFrame) + " missile 27 "), 1) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "digest "), 1);
}

// Each class's plain attack with its kit, and the sample's skills of the shared functions,
// give the same lines and digest in a second process.
TEST(SkillTool, TheSameArgumentsGiveTheSameDigest)
{
    TempDir dir;
    for (const char* args :
         {"--class ran Attack --target point 8 0", "--class ele Attack --target monster 0 2 0",
          "--class gra Attack --target monster 0 2 0", "--class war Attack --target monster 0 2 0",
          "--class ber Attack --target point 3 3", "--class shp Attack --target monster 0 2 0",
          "--class shd Attack --target point 4 1", "--class war Throw --target point 6 2",
          "--class war LeftHandThrow --target point 6 2", "--class war Kick --target monster 0 1 1",
          "--class ran Unsummon --target monster 0 2 0", "--class ran LeftHandSwing --target monster 0 1 0",
          "--monster 0 Attack --target player 2 0", "--monster 4 Attack --target point 8 0",
          "--class ran --item rin Attack --target point 8 0"})
    {
        const ToolRun first = RunMxtool(dir, std::string("skill fx ") + args);
        ASSERT_EQ(first.status, 0) << args << first.err;
        EXPECT_EQ(sLinesStarting(first.out, "0 start "), 1) << args << first.out;
        EXPECT_FALSE(sDigestOf(first).empty()) << args;
        const ToolRun second = RunMxtool(dir, std::string("skill fx ") + args);
        EXPECT_EQ(second.out, first.out) << args;
    }
}

// A skill granted by an item starts with the item as its owner, which the client knows from the
// server's item messages; a monster's plain attack does at its own action frame, and an archer's
// makes the arrow there.
TEST(SkillTool, AnItemsSkillAndAMonstersAttackRunThroughTheClient)
{
    TempDir dir;
    const ToolRun item = RunMxtool(dir, "skill fx --class ran --item rin Attack --target point 8 0");
    ASSERT_EQ(item.status, 0) << item.err << item.out;
    int id = 0;
    ASSERT_EQ(std::sscanf(item.out.c_str(), "item rin %d worn\n", &id), 1) << item.out;
    EXPECT_GT(id, 0);
    EXPECT_EQ(sLinesStarting(item.out, "0 start 0 fn 1 result 1"), 1) << item.out;
    EXPECT_NE(item.out.find(" missile 27 "), std::string::npos) << item.out;
    const ToolRun none = RunMxtool(dir, "skill fx --class ran --item zzz Attack");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("refused: no item zzz"), std::string::npos) << none.err;

    for (const char* monster : {"0", "4"})
    {
        const ToolRun run =
            RunMxtool(dir, std::string("skill fx --monster ") + monster + " Attack --target point 8 0");
        ASSERT_EQ(run.status, 0) << run.err;
        std::istringstream in(run.out);
        int doFrame = -1;
        for (std::string line; std::getline(in, line);)
            if (line.find(" do 0 fn 1 result 1") != std::string::npos)
                doFrame = std::atoi(line.c_str());
        EXPECT_GT(doFrame, 0) << monster << run.out;
        // Class 4 is the sample's archer: its looks hold a bow.
        EXPECT_EQ(sLinesStarting(run.out, std::to_string(doFrame) + " missile 27 "), monster[0] == '4' ? 1 : 0)
            << monster << run.out;
    }
}

// The events a row registers run only when something strikes or is struck: the fights after the
// casts must reach a mana shield's absorb, an armour that hurts its attacker, a curse whose victim
// feeds whoever strikes it, and the item event stats a self state gives. Every row gets its fight.
TEST(SkillTool, TheSweepsFightsRunTheEventsTheRowsRegister)
{
    TempDir dir;
    for (const char* difficulty : {"0", "2"})
    {
        const ToolRun run = RunMxtool(
            dir, std::string("skill sweep --casts 2 --skills 502,504,703,825 --trace --difficulty ") + difficulty);
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(sLinesStarting(run.out, "  fight rounds "), 4) << run.out;
        const std::size_t at = run.out.find("events run: ");
        ASSERT_NE(at, std::string::npos) << run.out;
        std::string events = "," + run.out.substr(at + 12);
        events = events.substr(0, events.find('\n')) + ",";
        // 3 hurts the attacker, 5 heals the striker of the cursed, 24 absorbs, 6-11 the item stats.
        for (const char* entry : {",3,", ",5,", ",24,", ",6,", ",11,"})
            EXPECT_NE(events.find(entry), std::string::npos) << entry << " in" << events;
        // Only the whole table lists what did not run.
        EXPECT_EQ(run.out.find("not run"), std::string::npos) << run.out;
    }
}

TEST(SkillTool, RefusesOptionsItCannotRead)
{
    TempDir dir;
    for (const char* args :
         {"skill sweep --class xyz", "skill sweep --skills 5-3", "skill sweep --casts 0",
          "skill sweep --difficulty 3", "skill", "skill sweep extra", "skill fx",
          "skill fx --target point 1 Attack", "skill fx --frames 0 Attack", "skill fx --class xyz Attack",
          "skill fx Attack extra", "skill fx --item toolong Attack"})
        EXPECT_EQ(RunMxtool(dir, args).status, 2) << args;
}
} // namespace
