// A scripted client goes down into the caves: by waypoint from the town to the wilderness,
// into the cave mouth and across the cave levels by paths found on the act it rebuilt from the
// server's seed, through warps both ways, out again, and back into the game by its saved
// character, which starts in the town.
#include "bot_fixture.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace
{
class DungeonPlayTest : public BotGameTest
{
  protected:
    // The point of the first line "PREFIX ... at X Y" (or "PREFIX ...: at X Y").
    static Point At(const std::string& out, const std::string& prefix)
    {
        for (const std::string& line : OutLines(out))
            if (line.compare(0, prefix.size(), prefix) == 0)
                if (const std::size_t at = line.rfind(" at "); at != std::string::npos)
                {
                    Point p;
                    if (std::sscanf(line.c_str() + at + 4, "%d %d", &p.x, &p.y) == 2)
                        return p;
                }
        return {};
    }
};

int Count(const std::string& out, const std::string& prefix)
{
    int n = 0;
    for (std::size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1))
        n += at == 0 || out[at - 1] == '\n';
    return n;
}

int sAxis(Point a, Point b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

TEST_F(DungeonPlayTest, APlayerCrossesTheCavesByTheirWarpsAndComesBackInTown)
{
    // The host answers the client's room digests; its monsters stay away: this is about the ways.
    hostExtra_ = "--test-commands --monsters off";
    StartHost();
    const std::string first = dir_.file("Alba.vrs"), played = dir_.file("Alba2.vrs");
    auto bots = RunBots({{"Alba", "war", "wait 10\n", "--save " + first}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;

    // From the town by the wilderness waypoint (1) to the cave mouth, down through the caves to
    // the third level and back up the way it came, out of the mouth again.
    bots =
        RunBots({{"Alba", "war",
                  "wait 25\ndigests\nwaypoint 3\nlevel 3\ndigests\ntowarp 8\ntakewarp\nlevel 8\ndigests\ncross\n"
                  "level 9\ndigests\ntowarp 10\ntakewarp\nlevel 10\ndigests\ntowarp 9\ntakewarp\nlevel 9\ncross\n"
                  "level 8\ncross\nlevel 3\n",
                  "--char " + first + " --waypoints 1 --save " + played + " --seconds 300"}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    for (const char* line :
         {"took the waypoint to level 3", "on level 8", "on level 9", "on level 10", "on level 3"})
        EXPECT_TRUE(HasLine(a, line)) << line << "\n" << a;
    // Every room the host built where the client stood is the room the client rebuilt.
    std::map<int, int> agreed;
    for (const std::string& line : OutLines(a))
        if (int n = 0, level = 0;
            std::sscanf(line.c_str(), "digests: %d rooms of level %d agree", &n, &level) == 2)
            agreed[level] += n;
    for (int level : {1, 3, 8, 9, 10})
        EXPECT_GT(agreed[level], 0) << level << "\n" << a;
    // The ways across the levels were walked by legs, not in one line.
    EXPECT_GT(Number(a, "path of "), 1) << a;
    // Each warp sets the player down beside the warp back, where the rebuilt act has it.
    const std::pair<const char*, const char*> arrivals[] = {
        {"took the warp from level 3 to level 8", "heading for warp 2 to level 3"},
        {"took the warp from level 9 to level 10", "heading for warp 2 to level 9"},
        {"took the warp from level 10 to level 9", "heading for warp 3 to level 10"},
        {"took the warp from level 8 to level 3", "heading for warp 1 to level 8"},
    };
    for (const auto& [arrival, warpBack] : arrivals)
    {
        const Point in = At(a, arrival), back = At(a, warpBack);
        ASSERT_NE(in, Point{}) << arrival << "\n" << a;
        ASSERT_NE(back, Point{}) << warpBack << "\n" << a;
        EXPECT_LE(sAxis(in, back), 6) << arrival << ": " << in << " " << back;
    }
    EXPECT_TRUE(HasLine(a, "character saved to " + played)) << a;

    // The played character joins again in its act's town, wherever it left; a waypoint trip
    // out and back leaves it where runs move it.
    bots = RunBots({{"Alba", "war",
                     "wait 25\nlevel 1\nwaypoint 3\nlevel 3\nwaypoint 1\nlevel 1\nrun +12 +0\narrive\n"
                     "run -12 +6\narrive\n",
                     "--char " + played + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_EQ(Count(bots[0].out, "arrived at "), 2) << bots[0].out;

    // A warp the level lacks fails the script with the reason; a bad verb is refused unrun.
    bots = RunBots({{"Berit", "ele", "wait 25\ntowarp 2\ntakewarp\n", ""}, {"Cora", "ran", "towarp\n", ""}});
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "level 1 has no warp to level 2")) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "level 1 has no warp")) << bots[0].out;
    EXPECT_EQ(bots[1].status, 2) << bots[1].out;

    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "clients joined: "), Number(host.out, "clients left: ")) << host.out;
}
// In a game of a harder difficulty the test client builds the act at the game's difficulty: the
// rooms of the town, the wilderness and the cave, whose room count grows with the difficulty,
// agree with the host's, and the walk to the cave and through its warp goes as at difficulty 0.
TEST_F(DungeonPlayTest, AHarderGamesRoomsAgreeWithTheClientsAndItsWaysAreWalked)
{
    for (int difficulty : {1, 2})
    {
        SCOPED_TRACE(difficulty);
        hostExtra_ = "--test-commands --monsters off --difficulty " + std::to_string(difficulty);
        StartHost();
        const std::string made = dir_.file("Hella" + std::to_string(difficulty) + ".vrs"),
                          played = dir_.file("Hella" + std::to_string(difficulty) + "p.vrs");
        ASSERT_EQ(
            RunShell(MxtoolPath() + " char new --reached " + std::to_string(difficulty) + " Hella war " + made),
            0);
        auto bots = RunBots({{"Hella", "war", "wait 10\n", "--char " + made + " --save " + played}});
        ASSERT_EQ(bots[0].status, 0) << bots[0].out;
        bots = RunBots({{"Hella", "war",
                         "wait 25\ndigests\nwaypoint 3\nlevel 3\ndigests\ntowarp 8\ntakewarp\nlevel 8\ndigests\n",
                         "--char " + played + " --waypoints 1 --seconds 200"}});
        const std::string& a = bots[0].out;
        ASSERT_EQ(bots[0].status, 0) << a;
        const std::string at = " agree, built at difficulty " + std::to_string(difficulty);
        int levels = 0;
        for (const std::string& line : OutLines(a))
            if (int n = 0, level = 0; std::sscanf(line.c_str(), "digests: %d rooms of level %d", &n, &level) == 2)
            {
                EXPECT_GT(n, 0) << line;
                EXPECT_NE(line.find(at), std::string::npos) << line;
                ++levels;
            }
        EXPECT_EQ(levels, 3) << a;
        EXPECT_TRUE(HasLine(a, "on level 8")) << a;
        StopHost();
    }
    // A difficulty the game does not have is refused.
    EXPECT_EQ(RunShell(MxtoolPath() + " char new --reached 3 Hella war " + dir_.file("x.vrs") + " 2>/dev/null"),
              1);
}

// A room the host changed after the client built it is found by the comparison, with the room
// and the first subtile where the two differ.
TEST_F(DungeonPlayTest, ARoomTheHostChangedIsReportedWithItsFirstDifferingSubtile)
{
    hostExtra_ = "--test-commands";
    StartHost();
    auto bots = RunBots({{"Dana", "war", "wait 25\ndigests\ntamper\nwait 5\ndigests\n", ""}});
    const std::string& out = bots[0].out;
    EXPECT_EQ(bots[0].status, 1) << out;
    EXPECT_TRUE(HasLine(out, "asked the host to move a tile of this room")) << out;
    std::size_t agreed = out.find("digests: "), differs = out.find("digests: the room at tile ");
    ASSERT_NE(agreed, std::string::npos) << out;
    EXPECT_LT(agreed, differs) << "the rooms agreed before the change\n" << out;
    ASSERT_NE(differs, std::string::npos) << out;
    const std::string line = out.substr(differs, out.find('\n', differs) - differs);
    EXPECT_NE(line.find(" differs: host "), std::string::npos) << line;
    EXPECT_NE(line.find("; first differing subtile "), std::string::npos) << line;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
}
// The test command's offset form spreads a crowd: three asked for one point stand on three
// spots near it (the plain form stacks each on the subtile three east of the speaker); an
// offset past its reach places nothing.
TEST_F(DungeonPlayTest, CalledUpMonstersAtAnOffsetStandApartNearIt)
{
    hostExtra_ = "--test-commands --monsters off";
    StartHost();
    auto bots =
        RunBots({{"Dana", "war",
                  "wait 25\nhosttest monster 8 6 6\nwait 13\nhosttest monster 8 6 6\n"
                  "wait 13\nhosttest monster 8 6 6\nwait 13\nhosttest monster 8 41 0\nwait 40\nmonsters 60\n",
                  ""}});
    const std::string& out = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << out;
    std::set<std::pair<int, int>> spots;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        unsigned id = 0, cls = 0;
        char code[16] = {}, mode[16] = {};
        unsigned life = 0;
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "monster %u class %u %15s %15s %u%% at %d %d", &id, &cls, code, mode, &life,
                        &x, &y) == 7 &&
            cls == 8)
            spots.insert({x, y});
    }
    EXPECT_EQ(spots.size(), 3u) << out;
    StopHost();
}

} // namespace

namespace
{
// Back from a waypoint trip the player stands beside the town's waypoint, whose object shuts
// the straight line of a run across it: the run goes around it and arrives.
TEST_F(DungeonPlayTest, ARunPastTheWaypointGoesAroundIt)
{
    hostExtra_ = "--monsters off --seed 1";
    StartHost();
    const std::string played = dir_.file("Wanda.vrs");
    auto bots = RunBots({{"Wanda", "war", "wait 10\n", "--save " + played}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    ASSERT_EQ(RunShell(MxtoolPath() + " char waypoints " + played + " 1,3"), 0);
    bots = RunBots({{"Wanda", "war",
                     "wait 25\nlevel 1\nwaypoint 3\nlevel 3\nwaypoint 1\nlevel 1\nwhere\nrun 3742 3727\narrive\n",
                     "--char " + played}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "stands at 3758 3743")) << "the trip's end moved\n" << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "arrived at 3742 3727")) << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
