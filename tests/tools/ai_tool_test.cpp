// mxtool ai sweep over the built sample archive: the plain melee rows think, act and never
// freeze on several seeds, and so do the other families; every row has a class, and a bad row
// list is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
constexpr const char* kRows = "0-3,7,9,10,12,18,19,21,38,47,69,72,75,146";

// The args with {DATA} standing for the sample archive beside mxtool, quoted.
std::string sArgs(std::string args)
{
    const std::string data = "'" + ToolBinDir() + "/Morvex II Game Data'";
    for (std::size_t at; (at = args.find("{DATA}")) != std::string::npos;)
        args.replace(at, 6, data);
    return args;
}

// Every row line of a sweep: a class, thinks, no frozen monster, and actions but for the
// rows that may only wait (the idle rows; row 46 until its target comes near). The count of
// row lines.
int sCheckRowLines(const std::string& out, std::initializer_list<int> mayOnlyWait)
{
    std::istringstream lines(out);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line))
    {
        int row = 0, classes = 0, frozen = 0;
        unsigned long long thinks = 0, actions = 0;
        if (std::sscanf(line.c_str(), "row %d classes %d thinks %llu actions %llu frozen %d", &row, &classes,
                        &thinks, &actions, &frozen) != 5)
            continue;
        ++rows;
        EXPECT_GE(classes, 1) << line;
        EXPECT_GT(thinks, 0u) << line;
        EXPECT_EQ(frozen, 0) << line;
        if (std::find(mayOnlyWait.begin(), mayOnlyWait.end(), row) == mayOnlyWait.end())
        {
            EXPECT_GT(actions, 0u) << line;
        }
    }
    return rows;
}

TEST(AiTool, ThePlainMeleeRowsRunCleanOnSeveralSeeds)
{
    TempDir dir;
    for (const char* seed : {"1", "5", "23"})
    {
        const ToolRun run = RunMxtool(
            dir, sArgs(std::string("ai sweep --seed ") + seed + " --frames 600 --rows " + kRows + " {DATA}"));
        ASSERT_EQ(run.status, 0) << seed << run.out << run.err;
        EXPECT_NE(run.out.find("ai sweep: 17 rows, "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" 0 frozen\n"), std::string::npos) << run.out;
        EXPECT_EQ(sCheckRowLines(run.out, {0, 1, 146}), 17);
    }
}

// The characters' rows: skirmishers, skilled fighters, ranged, self-destroying, cooldown,
// volley, boss and support casters, raisers and healers, each on its sample class.
TEST(AiTool, TheCharacterRowsRunCleanAtEveryDifficulty)
{
    constexpr const char* kCharacterRows =
        "4,5,11,13-17,22,24,26-28,30,33-37,39,40,43-46,48-50,53,55,63-65,70,73,74,142,144";
    TempDir dir;
    for (const char* seed : {"2", "9"})
        for (const char* difficulty : {"0", "1", "2"})
        {
            const ToolRun run =
                RunMxtool(dir, sArgs(std::string("ai sweep --seed ") + seed + " --difficulty " + difficulty +
                                     " --frames 600 --rows " + kCharacterRows + " {DATA}"));
            ASSERT_EQ(run.status, 0) << seed << run.out << run.err;
            EXPECT_NE(run.out.find("ai sweep: 38 rows, "), std::string::npos) << run.out;
            EXPECT_EQ(sCheckRowLines(run.out, {46}), 38) << seed << " " << difficulty;
        }
}

// The brains that work with others or change the field, and the town's people, each on its
// sample class, with special state 16. The townsfolk find no player a quest wants, row 56 dies
// without its leader (a kill, no mode the AI starts), row 83's class never fits beside itself,
// row 76 works in modes the sample's looks do not have, row 121 summons only while few of its
// kin are near (the sweep places many), and rows 41, 100 and 113 only wait.
TEST(AiTool, ThePackSpawnerBurrowerAndTownRowsRunCleanAtEveryDifficulty)
{
    constexpr const char* kRows = "6,8,20,23,25,29,31,32,41,52,54,56-59,66,68,71,76,77,80-85,92,94,96,100,113,115,"
                                  "118-122,129";
    TempDir dir;
    // The call caster calls only now and then: a single run may see it only wait, all of them not.
    unsigned long long callerActions = 0;
    for (const char* seed : {"1", "4"})
        for (const char* difficulty : {"0", "1", "2"})
        {
            const ToolRun run = RunMxtool(dir, sArgs(std::string("ai sweep --seed ") + seed + " --difficulty " +
                                                     difficulty + " --frames 600 --rows " + kRows + " {DATA}"));
            ASSERT_EQ(run.status, 0) << seed << run.out << run.err;
            EXPECT_NE(run.out.find("ai sweep: 38 rows, "), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("special 16 classes 1 "), std::string::npos) << run.out;
            EXPECT_EQ(sCheckRowLines(run.out, {32, 41, 54, 56, 58, 76, 81, 83, 100, 113, 121, 129}), 38)
                << seed << " " << difficulty;
            const std::size_t at = run.out.find("row 129 ");
            unsigned long long actions = 0;
            if (at != std::string::npos &&
                std::sscanf(run.out.c_str() + at, "row 129 classes %*d thinks %*u actions %llu", &actions) == 1)
                callerActions += actions;
        }
    EXPECT_GT(callerActions, 0u);
}

// The last brains, each on its sample class: bosses, the tactical fighter, minions, quest-bound
// monsters, pets and companions. Without a leader the minions, pets and companions only wait (or
// die, as the servant without the unit it serves does), the quest-bound ones wait for quests the sample lacks, the wave-caller waits while the
// sweep's crowd stands near it, and rows 145 and 147 do nothing.
TEST(AiTool, TheLastBrainsRunCleanAtEveryDifficulty)
{
    constexpr const char* kLastRows = "42,51,86,88,91,99,101-112,126-141,143,145,147";
    TempDir dir;
    for (const char* seed : {"1", "4"})
        for (const char* difficulty : {"0", "1", "2"})
        {
            const ToolRun run =
                RunMxtool(dir, sArgs(std::string("ai sweep --seed ") + seed + " --difficulty " + difficulty +
                                     " --frames 600 --rows " + kLastRows + " {DATA}"));
            ASSERT_EQ(run.status, 0) << seed << run.out << run.err;
            EXPECT_NE(run.out.find("ai sweep: 37 rows, "), std::string::npos) << run.out;
            EXPECT_EQ(sCheckRowLines(run.out, {91, 103, 105, 107, 108, 109, 110, 111, 112, 131, 132, 134, 138, 139,
                                               145, 147}),
                      37)
                << seed << " " << difficulty;
        }
}

// The whole table at once: the rows run in several games of one invocation, every class finds
// room, every row thinks and no monster freezes; crowded into one game, rows whose monsters
// found no spot are named and the sweep fails.
TEST(AiTool, TheWholeTableRunsInGamesOfOneSweepAtEveryDifficulty)
{
    TempDir dir;
    for (const char* difficulty : {"0", "1", "2"})
    {
        const ToolRun run = RunMxtool(
            dir, sArgs(std::string("ai sweep --seed 3 --frames 300 --difficulty ") + difficulty + " {DATA}"));
        ASSERT_EQ(run.status, 0) << difficulty << run.out << run.err;
        EXPECT_NE(run.out.find("ai sweep: 148 rows, "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" 0 frozen\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(" placed 0\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(" 1 games,"), std::string::npos) << run.out;
        std::istringstream lines(run.out);
        int specials = 0;
        for (std::string line; std::getline(lines, line);)
        {
            unsigned state = 0, frozen = 0;
            int classes = 0;
            if (std::sscanf(line.c_str(), "special %u classes %d thinks %*u frozen %u", &state, &classes,
                            &frozen) == 3)
            {
                ++specials;
                EXPECT_EQ(classes, 1) << line;
                EXPECT_EQ(frozen, 0u) << line;
            }
        }
        EXPECT_EQ(specials, 17);
        // Some rows only wait or die without their leaders, partners or quests (the boss's copy,
        // 140, dies without the unit it serves); a spawner (82), the strikers (87, 97: where a game
        // puts them follows the classes of the table) and the monster that acts only on a target
        // within 4 (99) may not act within these frames; each thinks.
        EXPECT_EQ(sCheckRowLines(run.out, {0,   1,   32,  41,  46,  54,  56,  58,  61,  67,  76,  81,  82,
                                           83,  87,  91,  97,  99,  100, 103, 105, 107, 108, 109, 110, 111,
                                           112, 113, 121, 129, 131, 132, 134, 138, 139, 140, 145, 146, 147}),
                  148)
            << difficulty;
    }
    const ToolRun crowded = RunMxtool(dir, sArgs("ai sweep --frames 1 --game 1000 {DATA}"));
    EXPECT_EQ(crowded.status, 1) << crowded.out;
    EXPECT_NE(crowded.out.find(" placed 0\n"), std::string::npos) << crowded.out;
}

// Every row of the AI table has a sample class now, so a sweep of them all is accepted.
TEST(AiTool, EveryRowHasAClassAndBadListsAreRefused)
{
    TempDir dir;
    const ToolRun all = RunMxtool(dir, sArgs("ai sweep --frames 1 --rows 0-147 {DATA}"));
    EXPECT_EQ(all.status, 0) << all.out << all.err;
    EXPECT_NE(all.out.find("ai sweep: 148 rows, "), std::string::npos) << all.out;
    std::istringstream lines(all.out);
    for (std::string line; std::getline(lines, line);)
    {
        int row = 0, classes = 0;
        if (std::sscanf(line.c_str(), "row %d classes %d", &row, &classes) == 2)
        {
            EXPECT_GE(classes, 1) << line;
        }
    }
    for (const char* args :
         {"ai sweep --rows 5-3 {DATA}", "ai sweep --rows 148 {DATA}", "ai sweep --rows , {DATA}",
          "ai sweep --frames 0 {DATA}", "ai sweep --game 0 {DATA}", "ai sweep"})
        EXPECT_EQ(RunMxtool(dir, sArgs(args)).status, 2) << args;
    EXPECT_EQ(RunMxtool(dir, "ai sweep missing.zoq").status, 1);
}
} // namespace
