// mxtool monster stats over the built sample archive, and the table check's reports of a
// regeneration the game would hold within its range and of a skill mode without animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;

// Parent of the folder holding the tool; the table checks below take the built sample data from
// under it.
fs::path sBuildFolder() { return fs::path(ToolBinDir()).parent_path(); }

// The number after a word of the output ("experience 46" -> 46); -1 when absent.
long sValue(const std::string& out, const std::string& word)
{
    // The first match anywhere in the output counts, not only one at a line's start, so the word
    // must not appear earlier followed by a space.
    const std::size_t at = out.find(word + " ");
    // The 1 skips the space after the word, and strtol stops at the first character that is no
    // digit.
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + word.size() + 1, nullptr, 10);
}

TEST(MonsterTool, StatsOfTheFirstClassAndNinePlayers)
{
    TempDir dir;
    const ToolRun one = RunMxtool(dir, "monster stats 0");
    ASSERT_EQ(one.status, 0) << one.err;
    // rfind with position 0 can match only at the very start, so this is a prefix test; the tests
    // below use it the same way.
    EXPECT_EQ(one.out.rfind("class 0 Shambler code sh ai ", 0), 0u) << one.out;
    // The leading newline ties each word to the start of a line, so a mention in the middle of one
    // does not count.
    for (const char* line :
         {"\nlife ", "\ndefence ", "\nresist ", "\nmode A1 damage ", "\nskills ", "\ncomponents "})
        EXPECT_NE(one.out.find(line), std::string::npos) << line << one.out;
    const ToolRun nine = RunMxtool(dir, "monster stats --players 9 0");
    ASSERT_EQ(nine.status, 0) << nine.err;
    // 350 % more of each, in whole points of life before the 8 fraction bits.
    const long life = sValue(one.out, "life") >> 8, exp = sValue(one.out, "experience");
    // With a life of 0 the scaled comparison below would hold whatever the player count did.
    ASSERT_GT(life, 0);
    // Both sides drop the fraction bits before comparing. A life of 10 gives 10 + 35 = 45; in the
    // experience below, 46 gives 46 + 161 = 207.
    EXPECT_EQ(sValue(nine.out, "life") >> 8, life + life * 350 / 100);
    EXPECT_EQ(sValue(nine.out, "experience"), exp + exp * 350 / 100);
    // Defence does not grow with the players. An absent value would read -1 on both sides, but the
    // line check above has already required it in the first output.
    EXPECT_EQ(sValue(nine.out, "defence"), sValue(one.out, "defence"));
    // The same seed gives the same monster.
    EXPECT_EQ(RunMxtool(dir, "monster stats 0").out, one.out);
}

TEST(MonsterTool, RefusesClassesItCannotMake)
{
    TempDir dir;
    const struct
    {
        const char* args;
        // 1 is a well-formed request that is refused, 2 a command line that is answered with the
        // usage.
        int status;
        // Only the start of the error text is compared. 4294967296 is 2^32, which would wrap to
        // the valid class 0 if cut to 32 bits, so the message must show the number whole.
        const char* err;
    } cases[] = {
        {"monster stats 99999", 1, "refused: class 99999 is outside the monster table"},
        {"monster stats -1", 1, "refused: class -1 is outside the monster table"},
        {"monster stats 4294967296", 1, "refused: class 4294967296 is outside the monster table"},
        {"monster stats 100", 1, "refused: class 100 is not enabled\n"},
        {"monster stats x", 2, "usage: "},
        {"monster stats --players 0 0", 2, "usage: "},
        {"monster stats --difficulty 3 0", 2, "usage: "},
    };
    for (const auto& c : cases)
    {
        const ToolRun run = RunMxtool(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.args << ": " << run.err;
        // A refusal is exactly one line; the length of the usage text is left open.
        if (c.status == 1)
        {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args;
        }
    }
}

// The sample tables with one cell of the first monster class changed, compiled and checked.
void sCheckWithFirstClassCell(const std::string& column, const std::string& value, ToolRun* run)
{
    // The result goes out through a pointer because gtest's ASSERT macros need a function
    // returning void.
    TempDir dir;
    // MX_SOURCE_DIR must be set in the environment, since a path cannot be built from a null
    // pointer.
    const fs::path sources = fs::path(std::getenv("MX_SOURCE_DIR")) / "data" / "sample" / "tables";
    const fs::path data = sBuildFolder() / "sample" / "game_data" / "data";
    ASSERT_EQ(RunMxtool(dir, "table generate '" + sources.string() + "' " + dir.file("txt")).status, 0);
    const fs::path monstats = dir.path() / "txt" / "monstats.txt";
    std::ifstream in(monstats);
    std::stringstream all;
    all << in.rdbuf();
    in.close();
    std::string text = all.str();
    const std::size_t headerEnd = text.find('\n');
    std::vector<std::string> columns;
    // good() turns false once getline meets the end of the header, so the last column is still
    // added before the loop stops.
    for (std::stringstream header(text.substr(0, headerEnd)); header.good();)
    {
        std::string c;
        std::getline(header, c, '\t');
        columns.push_back(c);
    }
    const auto columnIndex = std::find(columns.begin(), columns.end(), column) - columns.begin();
    // An unknown column leaves the index equal to the number of columns, which stops here before
    // the wrong cell is changed.
    ASSERT_LT(static_cast<std::size_t>(columnIndex), columns.size());
    // Starts at the first data row and passes one tab per column: index 2 ends just after the
    // row's second tab.
    std::size_t at = headerEnd + 1;
    for (long i = 0; i < columnIndex; ++i)
        at = text.find('\t', at) + 1;
    // The cell ends at a tab or at the line's end, so the last column works too, and the new value
    // may differ in length.
    text.replace(at, text.find_first_of("\t\r\n", at) - at, value);
    std::ofstream(monstats, std::ios::binary) << text;
    const ToolRun compiled =
        RunMxtool(dir, "table compile --strings '" + (data / "local" / "lng" / "eng").string() + "' --global '" +
                           (data / "global").string() + "' " + dir.file("txt") + " " + dir.file("bin"));
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    // The check reads a folder with these two beside the compiled tables. copy_file throws when
    // the target exists, so the compile step must not have written them.
    for (const char* name : {"AnimData.vr", "expfield.vr"})
        fs::copy_file(data / "global" / name, dir.path() / "bin" / name);
    *run = RunMxtool(dir, "table check " + dir.file("bin"));
}

TEST(MonsterTool, TableCheckReportsARegenerationOutOfRange)
{
    // The first class's DamageRegen becomes 5000.
    ToolRun run{};
    // A failed ASSERT in the helper only returns from the helper; this wrapper ends the test too,
    // before an unfilled run is judged.
    ASSERT_NO_FATAL_FAILURE(sCheckWithFirstClassCell("DamageRegen", "5000", &run));
    EXPECT_EQ(run.status, 1);
    // The whole error text is compared, so a second report from the changed table would fail as
    // well.
    EXPECT_EQ(run.err, "mxtool table: monstats row 0 has DamageRegen 5000 outside 0-4095\n");
    EXPECT_EQ(run.out.rfind("compcode\t", 0), 0u) << "the tables are still listed";
}

TEST(MonsterTool, TableCheckReportsASkillModeWithoutAnAnimation)
{
    // The first class (a shambler, which has no S3 animation) uses its first skill in S3.
    ToolRun run{};
    ASSERT_NO_FATAL_FAILURE(sCheckWithFirstClassCell("Sk1mode", "S3", &run));
    EXPECT_EQ(run.status, 1);
    // The animation's name begins with the class code, sh in the stats above, in capitals, then
    // the mode S3.
    EXPECT_EQ(run.err, "mxtool table: monstats row 0 uses mode S3 for skill 1 and has no animation SHS3HTH\n");
}
} // namespace

namespace
{
// Quoted because the folder's name has spaces and the result is pasted into a command line.
std::string sGameData() { return "'" + (fs::path(ToolBinDir()) / "Morvex II Game Data").string() + "'"; }

struct Populated
{
    int status = -1;
    std::vector<std::string> monsters; // the monster lines
    std::string summary, digest, err;
};

// Sorts the output by the first word of each line, keeping the monsters in printed order; lines of
// other kinds are dropped.
Populated sPopulate(const TempDir& dir, const std::string& args)
{
    const ToolRun run = RunMxtool(dir, "monster populate " + args + " --data " + sGameData());
    Populated p;
    p.status = run.status;
    p.err = run.err;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("monster ", 0) == 0)
            p.monsters.push_back(line);
        else if (line.rfind("populated: ", 0) == 0)
            p.summary = line;
        else if (line.rfind("digest ", 0) == 0)
            p.digest = line;
    return p;
}
} // namespace

TEST(MonsterTool, PopulateReplaysEveryActOneLevelAndSeedsDiffer)
{
    TempDir dir;
    for (int level = 2; level <= 9; ++level)
    {
        const std::string args = "--seed 5 --level " + std::to_string(level);
        const Populated a = sPopulate(dir, args);
        ASSERT_EQ(a.status, 0) << args << a.err;
        EXPECT_FALSE(a.monsters.empty()) << args;
        // The summary's count must equal the monster lines actually printed: 12 lines need
        // "populated: 12 monsters in ".
        EXPECT_EQ(a.summary.rfind("populated: " + std::to_string(a.monsters.size()) + " monsters in ", 0), 0u)
            << a.summary;
        EXPECT_EQ(sPopulate(dir, args).digest, a.digest) << args;
    }
    std::vector<std::string> digests;
    for (int seed = 1; seed <= 4; ++seed)
        digests.push_back(sPopulate(dir, "--seed " + std::to_string(seed)).digest);
    // Sorting puts equal digests side by side, where unique finds them; it returns the end only if
    // all four differ.
    std::sort(digests.begin(), digests.end());
    EXPECT_EQ(std::unique(digests.begin(), digests.end()), digests.end());
}

TEST(MonsterTool, PopulateLeadsUniquesWithMinionsAndHarrowmereWithItsPeople)
{
    TempDir dir;
    // Harrowmere: only its people, whatever the density.
    const Populated town = sPopulate(dir, "--level 1");
    ASSERT_EQ(town.status, 0) << town.err;
    std::vector<int> classes;
    // "monster " is 8 characters long, so the search starts at the next field and the class
    // follows the space after it: "monster 12 147" gives 147.
    for (const std::string& line : town.monsters)
        classes.push_back(std::atoi(line.c_str() + line.find(' ', 8) + 1));
    std::sort(classes.begin(), classes.end());
    // Comparing whole sorted lists allows no extra, missing or doubled person, while the order of
    // placing stays free.
    EXPECT_EQ(classes, (std::vector<int>{147, 148, 150, 154, 155, 265, 940})) << town.summary;
    // The other acts' towns each have their trader.
    const struct
    {
        int act, level, trader;
    } towns[] = {{2, 40, 177}, {3, 75, 253}, {4, 103, 257}, {5, 109, 511}};
    for (const auto& t : towns)
    {
        const Populated other = sPopulate(dir, "--act " + std::to_string(t.act) + " --level " +
                                                   std::to_string(t.level) + (t.act == 5 ? " --expansion" : ""));
        ASSERT_EQ(other.status, 0) << t.act << other.err;
        bool found = false;
        for (const std::string& line : other.monsters)
            found = found || std::atoi(line.c_str() + line.find(' ', 8) + 1) == t.trader;
        EXPECT_TRUE(found) << "act " << t.act << ": " << other.summary;
    }

    int leaders = 0;
    for (int seed = 1; seed <= 6; ++seed)
    {
        const Populated p = sPopulate(dir, "--level 3 --seed " + std::to_string(seed));
        ASSERT_EQ(p.status, 0) << p.err;
        for (std::size_t i = 0; i < p.monsters.size(); ++i)
        {
            // The length is tested first, as the subtraction would wrap on a shorter line and
            // compare would throw.
            if (p.monsters[i].size() < 7 || p.monsters[i].compare(p.monsters[i].size() - 7, 7, " unique") != 0)
                continue;
            // Counts the unbroken run of minion lines right after the unique, so it relies on a
            // leader being printed directly before its own.
            std::size_t minions = 0;
            while (i + 1 + minions < p.monsters.size() &&
                   p.monsters[i + 1 + minions].find(" minion") != std::string::npos)
                ++minions;
            EXPECT_LE(minions, 6u) << p.monsters[i];
            leaders += minions >= 3;
        }
    }
    // One seed may well give no unique with three or more minions; only the six together must.
    EXPECT_GT(leaders, 0);
}

TEST(MonsterTool, PopulateRefusesWhatItCannotMake)
{
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(dir.file("damaged")) << "not an archive at all";
    const struct
    {
        std::string args;
        // 1 for a request that is understood but cannot be met, such as level 2, populated above
        // without an act, asked for in act 2; 2 for arguments that are not accepted.
        int status;
    } cases[] = {
        {"monster populate --level 30000 --data " + sGameData(), 1},
        {"monster populate --act 2 --level 2 --data " + sGameData(), 1},
        {"monster populate --difficulty 3 --data " + sGameData(), 2},
        {"monster populate --act 6 --data " + sGameData(), 2},
        {"monster populate --data " + dir.file("damaged"), 1},
        {"monster populate " + sGameData(), 2}, // the data comes by --data only
    };
    for (const auto& c : cases)
    {
        const ToolRun run = RunMxtool(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args << run.err;
        if (c.status == 1)
        {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << run.err;
        }
    }
}
