// A hosted game with its monsters as a player meets them: the town's people stand in
// Harrowmere, the wilderness has its population, and the host reports what it placed.
#include <filesystem>
#include "bot_fixture.h"

#include <set>

namespace
{
constexpr int kTownsman = 940;

class MonstersPlayTest : public BotGameTest
{
  protected:
    // The classes of the "monster ID class CLASS ..." lines before the first "monsters: N".
    static std::multiset<int> Classes(const std::string& out, std::size_t from = 0)
    {
        std::multiset<int> classes;
        for (const std::string& line : OutLines(out.substr(from)))
        {
            if (line.rfind("monsters: ", 0) == 0)
                break;
            unsigned id = 0;
            int cls = 0;
            if (std::sscanf(line.c_str(), "monster %u class %d", &id, &cls) == 2)
                classes.insert(cls);
        }
        return classes;
    }
    // The experience of each "xp N level ..." line, in order.
    static std::vector<long> Experience(const std::string& out)
    {
        std::vector<long> xp;
        for (const std::string& line : OutLines(out))
            if (long v = 0; std::sscanf(line.c_str(), "xp %ld level", &v) == 1)
                xp.push_back(v);
        return xp;
    }
};

TEST_F(MonstersPlayTest, TheTownsPeopleStandInHarrowmereAndThornwoodIsPopulated)
{
    StartHost();
    const std::string first = dir_.file("Alba.vrs");
    auto bots = RunBots({{"Alba", "war", "wait 10\n", "--save " + first}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    bots = RunBots({{"Alba", "war", "wait 25\nmonsters 400\nhp\nxp\nwaypoint 3\nlevel 3\nwait 50\nmonsters 400\n",
                     "--char " + first + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_EQ(Classes(a), (std::multiset<int>{147, 148, 150, 154, 155, 265})) << a;
    EXPECT_EQ(Number(a, "monsters: "), 6) << a;
    long life = -1, maxLife = -1;
    for (const std::string& line : OutLines(a))
        if (std::sscanf(line.c_str(), "hp %ld %ld ", &life, &maxLife) == 2)
            break;
    EXPECT_GT(maxLife, 0) << a;
    EXPECT_EQ(life, maxLife) << a;
    EXPECT_EQ(Number(a, "xp "), 0) << a;
    const std::size_t there = a.find("took the waypoint to level 3");
    ASSERT_NE(there, std::string::npos) << a;
    EXPECT_FALSE(Classes(a, there).empty()) << a.substr(there);
    const BotResult host = StopHost();
    EXPECT_GT(Number(host.out, "monsters spawned: "), 6) << host.out;
    EXPECT_EQ(Number(host.out, "monsters killed: "), 0) << host.out;
}

TEST_F(MonstersPlayTest, WithoutMonstersOnlyTheTownsPeopleArePlaced)
{
    hostExtra_ = "--monsters off";
    StartHost();
    const std::string first = dir_.file("Alba.vrs");
    auto bots = RunBots({{"Alba", "war", "wait 10\n", "--save " + first}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    bots = RunBots({{"Alba", "war", "wait 25\nwaypoint 3\nlevel 3\nwait 50\nmonsters 400\n",
                     "--char " + first + " --waypoints 1"}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_EQ(Number(bots[0].out, "monsters: "), 0) << bots[0].out;
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "monsters spawned: "), 6) << host.out;
}

// A player fights a monster in Thornwood: the monster's mode messages show it struck and dying.
TEST_F(MonstersPlayTest, APlayerWatchesAMonsterItAttacksDie)
{
    StartHost();
    const std::string file = dir_.file("Brann.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 6 --gold 5000 Brann war " + file), 0);
    auto bots =
        RunBots({{"Brann", "war",
                  "wait 25\nwaypoint 3\nlevel 3\nwait 50\nmonsters 40\nxp\nattack nearest 1500\nwait 100\nxp\n",
                  "--char " + file + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_NE(a.find(" killed after "), std::string::npos) << a;
    // The kill's experience reaches the client: more than the level-6 character started with.
    const std::vector<long> xp = Experience(a);
    ASSERT_EQ(xp.size(), 2u) << a;
    EXPECT_GT(xp[0], 0) << a;
    EXPECT_GT(xp[1], xp[0]) << a;
    const BotResult host = StopHost();
    EXPECT_GT(Number(host.out, "monsters killed: "), 0) << host.out;

    // Nothing to fight in town but its people.
    StartHost();
    bots = RunBots({{"Brann", "war", "wait 25\nattack nearest 10\n", "--char " + file}});
    EXPECT_NE(bots[0].status, 0);
    EXPECT_TRUE(HasLine(bots[0].out, "attack: no monster in sight")) << bots[0].out;
    StopHost();
}

// The caravaneer hires out a hireling for gold to a player past level 7; without the gold the
// offer is refused.
TEST_F(MonstersPlayTest, APlayerHiresAHirelingFromTheCaravaneer)
{
    StartHost();
    const std::string rich = dir_.file("Corra.vrs"), poor = dir_.file("Dunne.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 8 --gold 20000 Corra ran " + rich), 0);
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 8 Dunne ran " + poor), 0);
    auto bots = RunBots({{"Corra", "ran", "wait 25\nhire\nsummons\n", "--char " + rich}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    unsigned id = 0, cls = 0;
    for (const std::string& line : OutLines(a))
        if (std::sscanf(line.c_str(), "hired %u class %u", &id, &cls) == 2)
            break;
    ASSERT_GT(id, 0u) << a;
    EXPECT_TRUE(HasLine(a, "summons: 1")) << a;
    EXPECT_NE(a.find("summon " + std::to_string(id) + " class " + std::to_string(cls)), std::string::npos) << a;
    // The store's answer carries the gold left.
    long gold = -1;
    for (const std::string& line : OutLines(a))
        if (unsigned unit = 0; std::sscanf(line.c_str(), "store result 5 unit %u gold %ld", &unit, &gold) == 2)
            break;
    EXPECT_GT(gold, 0) << a;
    EXPECT_LT(gold, 20000) << "the hireling was paid for\n" << a;

    bots = RunBots({{"Dunne", "ran", "wait 25\nhire\n", "--char " + poor}});
    EXPECT_NE(bots[0].status, 0);
    EXPECT_TRUE(HasLine(bots[0].out, "hire: too little gold")) << bots[0].out;
    StopHost();
}

// A hireling saved with its player comes back at the rejoin, and the player is told of it in
// town and in the field: a fight there never takes it for a monster.
TEST_F(MonstersPlayTest, AHirelingBroughtBackAtARejoinIsThePlayersOwn)
{
    StartHost();
    const std::string file = dir_.file("Fenn.vrs"), again = dir_.file("back/Fenn.vrs");
    std::filesystem::create_directories(dir_.file("back"));
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 10 --gold 20000 Fenn war " + file), 0);
    auto bots = RunBots({{"Fenn", "war", "wait 25\nhire\nwait 10\n", "--char " + file + " --save " + again}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    unsigned hireling = 0;
    for (const std::string& line : OutLines(bots[0].out))
        if (std::sscanf(line.c_str(), "hired %u class", &hireling) == 1)
            break;
    ASSERT_GT(hireling, 0u) << bots[0].out;
    const std::string script = "wait 25\nsummons\nwaypoint 3\nlevel 3\nwait 50\nsummons\nattack nearest 1500\n";
    bots = RunBots({{"Fenn", "war", script, "--char " + again + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    std::vector<std::string> pets;
    for (const std::string& line : OutLines(a))
        if (line.rfind("summon", 0) == 0)
            pets.push_back(line);
    ASSERT_EQ(std::count(pets.begin(), pets.end(), "summons: 1"), 2) << "in town and in the field\n" << a;
    unsigned back = 0, attacked = 0;
    ASSERT_EQ(std::sscanf(pets[0].c_str(), "summon %u class", &back), 1) << a;
    for (const std::string& line : OutLines(a))
        if (std::sscanf(line.c_str(), "attack %u ", &attacked) == 1)
            break;
    EXPECT_GT(attacked, 0u) << a;
    EXPECT_NE(attacked, back) << "the own hireling is no foe\n" << a;
    StopHost();
}

// The townsman players do not talk to strolls the south-west of the square; a player who comes
// near and stands has him walk up to it and stay beside it (greeting it every 60 thinks).
TEST_F(MonstersPlayTest, ATownsmanWalksUpToAPlayerWhoComesNear)
{
    StartHost();
    // Round the caravaneer, then seen from afar, then towards him and standing 13 off his home.
    std::string script = "wait 25\nwalk +0 +12\narrive\nwalk -30 +0\narrive\nmonsters 60\nwalk -12 +28\n";
    for (int i = 0; i < 50; ++i)
        script += "wait 10\nmonsters 60\n";
    const auto bots = RunBots({{"Alba", "war", script, ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    int px = 0, py = 0;
    std::string track;
    int first = -1, nearest = 1000, walked = 0, last = -1;
    for (const std::string& line : OutLines(a))
    {
        std::sscanf(line.c_str(), "position %d %d", &px, &py);
        unsigned id = 0, life = 0;
        int cls = -1, x = 0, y = 0;
        char code[8] = {}, mode[4] = {};
        if (std::sscanf(line.c_str(), "monster %u class %d %7s %3s %u%% at %d %d", &id, &cls, code, mode, &life,
                        &x, &y) != 7 ||
            cls != kTownsman)
            continue;
        const int d = std::max(std::abs(x - px), std::abs(y - py));
        first = first < 0 ? d : first;
        nearest = std::min(nearest, d);
        last = d;
        walked += std::string(mode) == "WL";
        track += std::string(mode) + " " + std::to_string(x - px) + "," + std::to_string(y - py) + "  ";
    }
    ASSERT_GE(first, 0) << "the townsman was in sight\n" << a;
    EXPECT_GT(first, 20) << track;
    EXPECT_GT(walked, 0) << track;
    // Beside: his reach counts from his edge, two subtiles out.
    EXPECT_LE(nearest, 4) << "he came up beside the player: " << track;
    EXPECT_LE(last, 4) << "and stays there: " << track;
    StopHost();
}

// What a new player tries: a hireling hired in Harrowmere goes along by the waypoint to
// Thornwood and stays at the player's side, shooting at the monsters the player fights there;
// the kills bring experience and drop their loot.
TEST_F(MonstersPlayTest, AHirelingHiredInTownFightsBesideItsPlayerInThornwood)
{
    StartHost();
    const std::string file = dir_.file("Edda.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 10 --gold 20000 Edda war " + file), 0);
    std::string script = "wait 25\nhire\nwaypoint 3\nlevel 3\nwait 50\nmonsters 15\nxp\n";
    for (int i = 0; i < 4; ++i)
        script += "attack nearest 1500\n";
    // Within its follow distances (it runs after a player more than 24 away).
    script += "wait 50\nmonsters 30\nxp\n";
    auto bots = RunBots({{"Edda", "war", script, "--char " + file + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    // An attack that does not kill in its frames fails the run, not what is checked here.
    unsigned hireling = 0;
    for (const std::string& line : OutLines(a))
        if (std::sscanf(line.c_str(), "hired %u class", &hireling) == 1)
            break;
    ASSERT_GT(hireling, 0u) << a;
    const std::size_t there = a.find("took the waypoint to level 3");
    ASSERT_NE(there, std::string::npos) << a;
    // The monsters near the player, once on arriving and once after the fights.
    std::vector<std::string> near[2];
    std::size_t list = 0;
    for (const std::string& line : OutLines(a.substr(there)))
    {
        if (line.rfind("monster ", 0) == 0 && list < 2)
            near[list].push_back(line);
        else if (line.rfind("monsters: ", 0) == 0)
            ++list;
    }
    const std::string mark = "monster " + std::to_string(hireling) + " ";
    const auto find = [&](const std::vector<std::string>& lines) -> std::string
    {
        for (const std::string& line : lines)
            if (line.rfind(mark, 0) == 0)
                return line;
        return "";
    };
    EXPECT_NE(find(near[0]), "") << "the hireling came along\n" << a;
    const std::string after = find(near[1]);
    EXPECT_NE(after, "") << "the hireling kept up with the fights\n" << a;
    // Its shots are casts the server tells of (the plain arrow's too), counted since it came in
    // sight.
    const auto casts = [](const std::string& line)
    {
        unsigned n = 0;
        const std::size_t at = line.find(" casts ");
        return at != std::string::npos && std::sscanf(line.c_str() + at, " casts %u", &n) == 1 ? n : 0u;
    };
    EXPECT_GT(casts(after), casts(find(near[0]))) << "the hireling shot\n" << a;
    EXPECT_NE(a.find(" killed after "), std::string::npos) << a;
    const std::vector<long> xp = Experience(a);
    ASSERT_EQ(xp.size(), 2u) << a;
    EXPECT_GT(xp[1], xp[0]) << a;
    EXPECT_NE(a.find("\nfloor item ", there), std::string::npos) << "the kills dropped something\n" << a;
    const BotResult host = StopHost();
    EXPECT_GT(Number(host.out, "monsters killed: "), 0) << host.out;
    EXPECT_EQ(Number(host.out, "monsters frozen: "), 0) << host.out;
}

// The host's difficulty holds whatever the creator asks: a new character may not play hell.
TEST_F(MonstersPlayTest, TheHostsDifficultyHoldsForEveryGame)
{
    hostExtra_ = "--difficulty 2";
    StartHost();
    const auto bots = RunBots({{"Alba", "war", "wait 10\n", ""}});
    EXPECT_NE(bots[0].status, 0);
    EXPECT_TRUE(HasLine(bots[0].out, "join refused: code 18")) << bots[0].out;
    StopHost();
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 0 --difficulty 3 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 0 --monsters maybe 2>/dev/null"), 2);
}
} // namespace
