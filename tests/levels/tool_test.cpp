// mxtool tile and level commands as a user runs them; the dump's digest is checked
// against the system's sha1sum.
#include <gtest/gtest.h>

#include <cstdio>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <vector>

#include "levels/drlg/drlg_types.h"
#include "support/tool_run.h"

namespace
{
// Number of acts the loops below cover. Loop indexes count from 0 and the --act option from 1, so
// index 4 becomes "--act 5", and "--act 6" is refused further down.
constexpr int kSampleActs = 5;

// The quotes belong to the result because the archive's name holds spaces; without them the
// command line would split it into several arguments.
std::string sArchive() { return "\"" + ToolBinDir() + "/Morvex II Game Data\""; }

// Hashes the text with a program independent of mxtool, so a mistake in the tool's own digest
// cannot confirm itself. If the command fails the result is an empty string, which no digest line
// matches, so the caller's comparison fails.
std::string sSha1Sum(const TempDir& dir, const std::string& text)
{
    // Binary mode keeps the bytes as given. The unnamed stream is destroyed at the end of this
    // statement, which flushes and closes the file before sha1sum opens it.
    std::ofstream(dir.file("dump.txt"), std::ios::binary) << text;
    const std::string command = "sha1sum " + dir.file("dump.txt") + " >" + dir.file("sum.txt");
    if (std::system(command.c_str()) != 0)
        return "";
    // sha1sum prints 40 hex digits, then the file name; the first 40 characters are the digest
    // alone.
    return SlurpFile(dir.file("sum.txt")).substr(0, 40);
}
} // namespace

// The digest line comes last and covers every byte before it, including the newline that ends the
// line above.
TEST(LevelTool, GenPrintsACanonicalDumpWithItsDigest)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "level gen --seed 7 " + sArchive());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Searching from the end finds the closing line even if the word occurs earlier; this position
    // is also where the hashed text stops.
    const std::size_t last = run.out.rfind("digest ");
    ASSERT_NE(last, std::string::npos);
    // The substring runs to the end of the output, so this also proves that nothing follows the
    // digest line.
    EXPECT_EQ(run.out.substr(last), "digest " + sSha1Sum(dir, run.out.substr(0, last)) + "\n");
    // rfind with position 0 can match at the very start alone, which makes it a prefix test. The
    // dump numbers acts from 0, so the first act, generated here without --act, reads "act 0".
    EXPECT_EQ(run.out.rfind("act 0 seed 7 ", 0), 0u) << run.out.substr(0, 80);
    EXPECT_NE(run.out.find("level 1 type 1 drlg 2 "), std::string::npos);
    EXPECT_NE(run.out.find("level 2 type 2 drlg 3 rect "), std::string::npos) << "outdoor cells";
    EXPECT_NE(run.out.find(" 56 40 rooms 35 "), std::string::npos) << "the town where the act layout put it";
    EXPECT_NE(run.out.find("level 8 type 3 drlg 1 "), std::string::npos);
    // The same seed has to repeat the dump byte for byte, while another seed has to change it.
    EXPECT_EQ(RunMxtool(dir, "level gen --seed 7 " + sArchive()).out, run.out);
    EXPECT_NE(RunMxtool(dir, "level gen --seed 8 " + sArchive()).out, run.out);

    // With --level the dump is narrowed to one level: level 41 belongs to the same act and appears
    // when the whole act is generated, but must be absent here.
    const ToolRun one = RunMxtool(dir, "level gen --act 2 --level 40 " + sArchive());
    ASSERT_EQ(one.status, 0) << one.out;
    EXPECT_NE(one.out.find("random "), std::string::npos);
    EXPECT_EQ(one.out.find("level 41 "), std::string::npos);
}

// A reader that stops early (`| head`) leaves no staging folder behind and the run says its
// output was lost.
TEST(LevelTool, AReaderThatGoesAwayLeavesNoStagingFolder)
{
    // TMPDIR points the run at an empty folder of the test's own, so anything left behind can be
    // seen without mistaking another program's files for it.
    TempDir dir;
    const std::string stage = dir.file("stage");
    ASSERT_EQ(RunShell("mkdir " + stage), 0);
    // The 2> binds to mxtool and not to head, so the tool's message is kept in a file while its
    // output goes into the pipe.
    const int status = RunShell("TMPDIR=" + stage + " " + MxtoolPath() + " level gen " + sArchive() + " 2>" +
                                dir.file("err.txt") + " | head -c 10 >/dev/null");
    // A pipeline reports the status of its last command, here head, so this 0 says nothing about
    // mxtool; the message checked below is what shows that the tool noticed the loss.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(stage)) << "a staging folder is left";
    EXPECT_NE(SlurpFile(dir.file("err.txt")).find("the output could not be written"), std::string::npos);
}

// Every act generates for a run of seeds, each seed its own digest (the whole run of 1-1000
// is the release check; this is its sample).
TEST(LevelTool, OutdoorActsGenerateForEverySeed)
{
    // One folder serves all 60 runs (5 acts by 12 seeds).
    TempDir dir;
    // Act index from 0, with line starts that its dump must hold for every seed. The trailing
    // space ends the last number and the inner ones end the rest, so "level 1 type 1 " cannot
    // match a line with "type 16".
    const std::vector<std::pair<int, std::vector<const char*>>> acts = {
        {0,
         {"level 1 type 1 drlg 2 ", "level 2 type 2 drlg 3 ", "level 8 type 3 drlg 1 ", "level 10 type 3 drlg 1 ",
          "level 39 type 2 drlg 3 "}},
        {1,
         {"level 40 type 12 drlg 2 ", "level 41 type 16 drlg 3 ", "level 44 type 16 drlg 3 ",
          "level 46 type 16 drlg 3 "}},
        {2,
         {"level 75 type 20 drlg 2 ", "level 76 type 16 drlg 3 ", "level 78 type 16 drlg 3 ",
          "level 83 type 16 drlg 3 "}},
        {3,
         {"level 103 type 26 drlg 2 ", "level 104 type 27 drlg 3 ", "level 106 type 27 drlg 3 ",
          "level 107 type 28 drlg 1 ", "level 108 type 27 drlg 3 "}},
        {4,
         {"level 109 type 29 drlg 2 ", "level 110 type 31 drlg 3 ", "level 111 type 31 drlg 3 ",
          "level 117 type 31 drlg 3 ", "level 134 type 16 drlg 3 "}},
    };
    for (const auto& [act, levels] : acts)
    {
        // Equal digests collapse in a set: if two of the 12 seeds gave the same dump the size
        // would be 11 and the check after the loop would fail.
        std::set<std::string> digests;
        for (int seed = 1; seed <= 12; ++seed)
        {
            const ToolRun run = RunMxtool(dir, "level gen --act " + std::to_string(act + 1) + " --seed " +
                                                   std::to_string(seed) + " " + sArchive());
            // A failed run ends the test here, since its output need not have a digest line to cut
            // out below.
            ASSERT_EQ(run.status, 0) << act << " " << seed << run.out;
            for (const char* level : levels)
                EXPECT_NE(run.out.find(level), std::string::npos) << act << " " << seed << " " << level;
            // The digest ends the dump, so the text from its last occurrence onwards is that one
            // line.
            digests.insert(run.out.substr(run.out.rfind("digest ")));
        }
        EXPECT_EQ(digests.size(), 12u) << act;
    }
}

// The digests of a few seeds per act, pinned: a random step dropped, added or moved in any
// generator changes what follows it and fails here (a change of the dump or of the sample
// data does too, and then comes with new digests from `mxtool level gen --act A --seed S`;
// acts count from 1).
TEST(LevelTool, PinnedSeedsKeepTheirDigests)
{
    TempDir dir;
    // The act is written as --act takes it, from 1, unlike the table of the test above, which
    // counts from 0.
    struct Pin
    {
        int act, seed;
        const char* digest;
    };
    // Seeds 1, 7 and 1000 for each of the five acts. When several acts fail together, a shared
    // step is the likelier cause; when one act fails, look at what that act alone uses.
    const Pin pins[] = {
        {1, 1, "da3aa0f963e1d64484a036ea31b53ed48adfa565"},
        {1, 7, "18477467344b10181c2475cd02ba6446e90952c4"},
        {1, 1000, "b2fd8c14722a9b0464f0f6c79186e0ce9700f509"},
        {2, 1, "d0050f950d6712b8d9ceeac246879b0164bacf84"},
        {2, 7, "a5a1ba02398170e22bf381484f87dc437d17774e"},
        {2, 1000, "eb0223d02925fbbf56900f65ed1ee983cb08ea83"},
        {3, 1, "04f7b943b013fc6daf29e749030ac31f8b6b2f64"},
        {3, 7, "2d46d1eaa1e6caec751937258e04feb411d6c89c"},
        {3, 1000, "c5bf1d85ed1859a6a86f3e992dd8ab48a593ae66"},
        {4, 1, "4a9b4818d87d6ff789a2440bcda62effdc6de144"},
        {4, 7, "c2b22a1019bd96469c2ea56393e8159dd038b027"},
        {4, 1000, "46b431164dc984cffd4205b0152d6fa71c0800f9"},
        {5, 1, "ab3742a875afd98ed0341d624398a34ffe9999c1"},
        {5, 7, "4a708c8df824c2bead111b5807925f542f2292b8"},
        {5, 1000, "591c290b5c97894f01080661a727bc80a0879fd8"},
    };
    for (const Pin& pin : pins)
    {
        // The command is kept without the archive path so that a failure message shows which act
        // and seed to run again.
        const std::string gen =
            "level gen --act " + std::to_string(pin.act) + " --seed " + std::to_string(pin.seed);
        const ToolRun run = RunMxtool(dir, gen + " " + sArchive());
        ASSERT_EQ(run.status, 0) << gen << "\n" << run.out;
        const std::size_t last = run.out.rfind("digest ");
        ASSERT_NE(last, std::string::npos) << gen;
        // Comparing the whole tail, newline included, also catches a digest that is longer than
        // the pinned one or is followed by more output.
        EXPECT_EQ(run.out.substr(last), "digest " + std::string(pin.digest) + "\n") << gen;
    }
}

TEST(LevelTool, EveryActOfTheSampleDataIsCreated)
{
    TempDir dir;
    // Each act's town tile file holds its default floor tile.
    const char* tiles[kSampleActs] = {"tile 0 0 0", "tile 0 0 1", "tile 0 29 12", "tile -1 -1 -1",
                                      "tile -1 -1 -1"};
    // The act is an index into the tile table here, hence the + 1 for the option.
    for (int act = 0; act < kSampleActs; ++act)
    {
        const ToolRun run = RunMxtool(dir, "level gen --act " + std::to_string(act + 1) + " " + sArchive());
        EXPECT_EQ(run.status, 0) << act << run.out;
        // EXPECT rather than ASSERT lets the loop go on, so one failing act does not hide the
        // result of the others. The message holds the first 120 characters of the dump, enough for
        // its head.
        EXPECT_NE(run.out.find(tiles[act]), std::string::npos) << act << run.out.substr(0, 120);
    }
}

// The staging folder the archive is packed from, read as loose files, gives every act the
// same dump: the lookup ignores case, so two spellings of one folder would hide one of them.
TEST(LevelTool, EveryActReadsTheSameFromTheLooseFolder)
{
    TempDir dir;
    // The path is taken relative to the tool's own folder, so the test does not depend on the
    // directory it is started from.
    const std::string loose = "\"" + ToolBinDir() + "/../sample/game_data\"";
    for (int act = 0; act < kSampleActs; ++act)
    {
        // Both runs get the same act and seed, which leaves the data source as the one difference
        // between them.
        const std::string gen = "level gen --act " + std::to_string(act + 1) + " --seed 3 ";
        const ToolRun packed = RunMxtool(dir, gen + sArchive());
        const ToolRun folder = RunMxtool(dir, gen + loose);
        // The packed run is the reference; if it failed, two equal error texts could pass the
        // comparison below, so the test stops here.
        ASSERT_EQ(packed.status, 0) << act << packed.out;
        EXPECT_EQ(folder.status, 0) << act << folder.out.substr(0, 200);
        EXPECT_EQ(folder.out, packed.out) << act;
    }
}

namespace
{
// Level and rectangle of each room line, with its "tiles T map M".
std::map<std::string, std::string> sRoomDigests(const std::string& out)
{
    std::map<std::string, std::string> rooms;
    std::istringstream lines(out);
    // The level lives outside the loop because a room line does not name its own: it belongs to
    // the level line last read.
    std::string line, level;
    while (std::getline(lines, line))
    {
        // Keeps the part before the type: "level 40 type 12 drlg 2 " becomes "level 40".
        if (line.rfind("level ", 0) == 0)
            level = line.substr(0, line.find(" type "));
        else if (line.rfind("room ", 0) == 0)
        {
            // The key is the line up to " kind " and the value starts at the last " tiles ";
            // adding 1 to that position drops the leading space. A room line without both marks is
            // left out.
            const std::size_t kind = line.find(" kind "), tiles = line.rfind(" tiles ");
            if (kind != std::string::npos && tiles != std::string::npos)
                rooms[level + " " + line.substr(0, kind)] = line.substr(tiles + 1);
        }
    }
    return rooms;
}
} // namespace

// Every room comes out the same whichever order its level's rooms are built, freed and
// built again in: the list, the server's rings around a player, reversed, shuffled.
TEST(LevelTool, RoomsAreTheSameInAnyBuildOrder)
{
    TempDir dir;
    // Each entry is compared with the plain list order. The last three build, free and build
    // again, alone and combined with another order, so state left over from a first build would
    // show up.
    const char* orders[] = {"--order rings", "--order reverse",         "--order shuffle:77",
                            "--rebuild",     "--order rings --rebuild", "--order shuffle:5 --rebuild"};
    // Acts count from 1 in this loop, so the number goes into the option unchanged.
    for (int act = 1; act <= kSampleActs; ++act)
        for (int seed = 1; seed <= 3; ++seed)
        {
            const std::string gen =
                "level gen --act " + std::to_string(act) + " --seed " + std::to_string(seed) + " ";
            const ToolRun list = RunMxtool(dir, gen + "--order list " + sArchive());
            ASSERT_EQ(list.status, 0) << act << " " << seed << list.out;
            const std::map<std::string, std::string> want = sRoomDigests(list.out);
            // Without a lower limit, a change of the line format that made the parser find nothing
            // would let two empty maps compare equal.
            ASSERT_GT(want.size(), 10u) << act;
            // Rooms whose value starts with "tiles -" have no tiles and compare equal trivially;
            // counting the others makes sure real content is being compared. The comparison yields
            // 0 or 1, which is added up.
            int built = 0;
            for (const auto& [room, digest] : want)
                built += digest.find("tiles -") == std::string::npos;
            EXPECT_GT(built, 10) << act << " " << seed << ": rooms with tiles";
            for (const char* order : orders)
            {
                const ToolRun run = RunMxtool(dir, gen + order + " " + sArchive());
                ASSERT_EQ(run.status, 0) << act << " " << seed << " " << order << run.out;
                const std::map<std::string, std::string> got = sRoomDigests(run.out);
                // The loop below walks the reference map alone, so a surplus room in this run is
                // caught by the size. A room missing under its key makes at() throw, which also
                // fails the test.
                ASSERT_EQ(got.size(), want.size()) << act << " " << seed << " " << order;
                // Counts every differing room but reports the first three: with five differences,
                // differ ends at 5 and three messages are printed.
                int differ = 0;
                for (const auto& [room, digest] : want)
                    if (got.at(room) != digest && differ++ < 3)
                        ADD_FAILURE() << "act " << act << " seed " << seed << " " << order << ": " << room << " "
                                      << got.at(room) << ", list order " << digest;
                EXPECT_EQ(differ, 0) << act << " " << seed << " " << order;
            }
        }
}

// In the sample data's second act each outdoor level is placed against the one before it;
// every one shares an edge with it (a corner alone leaves nothing to walk across).
TEST(LevelTool, TheSecondActsLevelsEachShareAnEdgeWithTheLevelBefore)
{
    TempDir dir;
    for (int seed = 1; seed <= 40; ++seed)
    {
        const ToolRun run = RunMxtool(dir, "level gen --act 2 --seed " + std::to_string(seed) + " " + sArchive());
        ASSERT_EQ(run.status, 0) << seed << run.out;
        // Level number to the four numbers after " rect ", used below as x, y, width and height.
        std::map<int, std::array<int, 4>> rects;
        std::istringstream lines(run.out);
        std::string line;
        while (std::getline(lines, line))
        {
            int id = 0;
            std::array<int, 4> r{};
            // The position is tested before it is added to the pointer, and sscanf must convert
            // all four numbers; lines that fall short are skipped.
            const std::size_t at = line.find(" rect ");
            if (line.rfind("level ", 0) == 0 && at != std::string::npos &&
                std::sscanf(line.c_str(), "level %d", &id) == 1 &&
                std::sscanf(line.c_str() + at, " rect %d %d %d %d", &r[0], &r[1], &r[2], &r[3]) == 4)
                rects[id] = r;
        }
        // Starts at 41 because each level is held against the number before it; level 40 takes
        // part as the partner of 41.
        for (int id = 41; id <= 45; ++id)
        {
            // Stops before the lookups below, since operator[] on a map would silently add a
            // rectangle of zeros for a missing level.
            ASSERT_TRUE(rects.count(id) && rects.count(id - 1)) << seed << " " << id;
            const DrlgRect a{rects[id][0], rects[id][1], rects[id][2], rects[id][3]};
            const DrlgRect b{rects[id - 1][0], rects[id - 1][1], rects[id - 1][2], rects[id - 1][3]};
            // Whether the two spans overlap, ends excluded. With a at y 0, height 40, and b at y
            // 40 the second test is 40 < 40, so they share no row and merely touch.
            const bool rows = a.y < b.y + b.height && b.y < a.y + a.height;
            const bool columns = a.x < b.x + b.width && b.x < a.x + a.width;
            // One side must meet the other exactly while the spans along it overlap. Touching
            // corners have neither rows nor columns in common and fail. Overlapping areas fail as
            // well: when both spans overlap, none of the four equalities can hold.
            const bool edge = (rows && (a.x + a.width == b.x || b.x + b.width == a.x)) ||
                              (columns && (a.y + a.height == b.y || b.y + b.height == a.y));
            EXPECT_TRUE(edge) << "seed " << seed << ": level " << id << " meets level " << id - 1 << " at no edge";
        }
    }
}

// Status 1 stands for a request the data cannot meet, with the reason on standard output; status 2
// is for option values that are not accepted at all.
TEST(LevelTool, GenRefusesInOneLine)
{
    TempDir dir;
    ToolRun run = RunMxtool(dir, "level gen --act 1 --level 40 " + sArchive());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "refused: level 40 is not a level of act 1\n");
    // Nothing has created this path, so it is neither kind of source.
    run = RunMxtool(dir, "level gen " + dir.file("none"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "refused: " + dir.file("none") + " is neither a folder nor an archive\n");
    // A folder without tables: the master load's reason.
    run = RunMxtool(dir, "level gen " + dir.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("refused: ", 0), 0u);
    // The first newline is also the last character, so the refusal is exactly one line. Its
    // wording is left open, as it comes from the table load.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    // Acts count from 1.
    for (const char* bad : {"--act 0", "--act 6", "--order sideways", "--order shuffle:", "--order shuffle:x"})
        EXPECT_EQ(RunMxtool(dir, std::string("level gen ") + bad + " " + sArchive()).status, 2) << bad;
}

TEST(TileTool, BuildsAndListsATileFile)
{
    TempDir dir;
    // The second line names no weight and the first no flags or height, so the listing below also
    // pins the defaults: weight 1, flags 0 and height 0. The line starting with # counts as no
    // tile.
    std::ofstream(dir.file("t.txt")) << "# two\ntile 0 0 0 weight=4\ntile 13 2 1 flags=0x100 height=-8\n";
    ToolRun run = RunMxtool(dir, "tile build " + dir.file("t.txt") + " " + dir.file("t.dt1"));
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunMxtool(dir, "tile list " + dir.file("t.dt1"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Columns are parted by tabs and flags are padded to four hex digits, so 0x100 in the source
    // is listed as 0x0100.
    EXPECT_EQ(run.out, dir.file("t.dt1") + ": 2 tiles\n0\t0 0 0\tweight 4\tflags 0x0000\theight 0\n"
                                           "1\t13 2 1\tweight 1\tflags 0x0100\theight -8\n");
    // These 15 bytes are fewer than the header needs, so the reader has to refuse by length before
    // it looks at any field.
    std::ofstream(dir.file("bad.dt1")) << "not a tile file";
    run = RunMxtool(dir, "tile list " + dir.file("bad.dt1"));
    EXPECT_EQ(run.status, 1);
    // The tile command reports on the error stream, whereas the refusals of level gen above are
    // read from standard output.
    EXPECT_EQ(run.err, "mxtool tile: " + dir.file("bad.dt1") + ": shorter than a tile file header\n");
    // A tile line needs three numbers and this one has two.
    std::ofstream(dir.file("bad.txt")) << "tile 0 0\n";
    EXPECT_EQ(RunMxtool(dir, "tile build " + dir.file("bad.txt") + " " + dir.file("x.dt1")).status, 1);
}

TEST(PresetTool, BuildsAndDumpsAPresetFile)
{
    TempDir dir;
    // The path line names no unit; it is tied by its position, 5 5, to the unit standing there,
    // which is why the dump lists the points behind that unit.
    std::ofstream(dir.file("p.txt")) << "# a room\npreset 18 2 1\nfill floor0 0x2\nunit 2 151 3 4\n"
                                        "unit 1 0 5 5\npath 5 5 6,6,1 7,7,2\n";
    ASSERT_EQ(RunMxtool(dir, "preset build " + dir.file("p.txt") + " " + dir.file("p.ds1")).status, 0);
    const ToolRun run = RunMxtool(dir, "preset dump " + dir.file("p.ds1"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("preset version 18 size 2 1 act 0 subst 0 walls 1 floors 1\n", 0), 0u) << run.out;
    // A preset of size 2 1 has 3 by 2 cells, one more than the size each way, so filling the floor
    // sets 6.
    EXPECT_NE(run.out.find("layer floor0 set 6 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("unit type 1 class 0 mode 1 at 5 5 flags 0x0 6,6,1 7,7,2\n"), std::string::npos);
    EXPECT_NE(run.out.find("unit type 2 class 1 mode 0 at 3 4"), std::string::npos) << "class 151 is object 1";

    // The act line is valid in itself but not for version 5, so the error has to name the line and
    // the version.
    std::ofstream(dir.file("bad.txt")) << "preset 5 2 2\nact 1\n";
    const ToolRun bad = RunMxtool(dir, "preset build " + dir.file("bad.txt") + " " + dir.file("bad.ds1"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("line 2: version 5 has no act field"), std::string::npos) << bad.err;
    // The length is passed because the bytes contain zeros, at the first of which a plain literal
    // would end. The file holds version 18 and one size field, then breaks off.
    std::ofstream(dir.file("short.ds1"), std::ios::binary) << std::string("\x12\0\0\0\x02\0\0\0", 8);
    EXPECT_EQ(RunMxtool(dir, "preset dump " + dir.file("short.ds1")).status, 1);
}
