// Monsters as a player meets them in an empty Thornwood, each placed beside the player by the test host:
// the splitting boss calls its kin close by and splits off a weaker copy at a distance, a blast
// corpse goes off beside the player and hurts it, an archer shoots from its distance, and a
// fallen shaman raises the imp of its band that the player killed, a shambler killed by the
// player rises again where it fell, and a burrower comes up beside a weakened player.
#include "bot_fixture.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
constexpr int kBossClass = 709, kCopyClass = 570, kCalledClass = 0, kBlastCorpse = 40, kArcher = 4, kShaman = 7,
              kImp = 6, kBurrower = 648, kRisen = 920;

class FieldMonstersPlayTest : public BotGameTest
{
  protected:
    void SetUp() override
    {
        BotGameTest::SetUp();
        // A faster clock on both ends (these monsters think every 15 to 25 frames), and no
        // population: what the player meets is the monster placed and what it brings.
        hostExtra_ = "--test-commands --frame-ms 10 --monsters off";
        StartHost();
    }

    struct Seen
    {
        unsigned life = 0, casts = 0;
        std::string modes; // one letter pair a sample
        int x = 0;
    };
    // What the "monster" lines told of each monster of the class, by id: the last life and
    // casts, and every mode sampled.
    static std::map<unsigned, Seen> SeenOf(const std::string& out, int wanted)
    {
        std::map<unsigned, Seen> seen;
        for (const std::string& line : OutLines(out))
        {
            unsigned id = 0, life = 0, casts = 0;
            int cls = -1, x = 0, y = 0;
            char code[8] = {}, mode[4] = {};
            const int n = std::sscanf(line.c_str(), "monster %u class %d %7s %3s %u%% at %d %d casts %u", &id,
                                      &cls, code, mode, &life, &x, &y, &casts);
            if (n < 7 || cls != wanted)
                continue;
            Seen& s = seen[id];
            s.life = life, s.x = x;
            s.casts = n == 8 ? casts : 0;
            s.modes += std::string(mode) + " ";
        }
        return seen;
    }
    // A level-12 warrior at Thornwood's waypoint, 20 subtiles north of it, with the monster of
    // the class three subtiles east; then the rest of the script.
    std::string Meet(const std::string& name, int cls, const std::string& then, const std::string& how = "")
    {
        const std::string file = dir_.file(name + ".vrs");
        EXPECT_EQ(RunShell(MxtoolPath() + " char new --level 12 " + name + " war " + file), 0);
        const std::string script =
            "wait 25\nwaypoint 3\nlevel 3\nwait 10\nwalk +0 -20\nwait 60\nhosttest monster " +
            std::to_string(cls) + how + "\n" + then + "hp\n";
        auto bots = RunBots({{name, "war", script, "--char " + file + " --waypoints 1 --frame-ms 10"}});
        EXPECT_EQ(bots[0].status, 0) << bots[0].out;
        return bots[0].out;
    }
    static std::string Samples(int n, int every, int radius)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "wait " + std::to_string(every) + "\nmonsters " + std::to_string(radius) + "\n";
        return s;
    }
    static long Life(const std::string& out)
    {
        long life = -1, most = -1;
        for (const std::string& line : OutLines(out))
            std::sscanf(line.c_str(), "hp %ld %ld", &life, &most);
        return most > 0 ? life * 100 / most : -1;
    }
};

TEST_F(FieldMonstersPlayTest, TheBossCallsItsKinCloseByAndSplitsOffACopyAtADistance)
{
    // Close by first, where it strikes and calls its kin; then at a distance with a free line,
    // where it splits once its weighed choice falls on it: waited for, however long that takes.
    const std::string a = Meet("Vexa", kBossClass,
                               Samples(4, 50, 30) + "walk -15 +0\narrive\n" + Samples(4, 50, 40) + "spot " +
                                   std::to_string(kCopyClass) + " 6000\n" + Samples(4, 50, 40));
    ASSERT_EQ(SeenOf(a, kBossClass).size(), 1u) << a;
    EXPECT_GE(SeenOf(a, kCalledClass).size(), 2u) << "the boss called its kin\n" << a;
    // One copy while it lives, at a third of the boss's life.
    const auto copies = SeenOf(a, kCopyClass);
    ASSERT_EQ(copies.size(), 1u) << "the boss split once\n" << a;
    EXPECT_GT(copies.begin()->second.life, 0u) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "monsters frozen: "), 0) << host.out;
}

TEST_F(FieldMonstersPlayTest, ABlastCorpseGoesOffBesideThePlayerAndHurtsIt)
{
    const std::string a = Meet("Wyld", kBlastCorpse, Samples(50, 3, 14));
    const auto corpses = SeenOf(a, kBlastCorpse);
    ASSERT_EQ(corpses.size(), 1u) << a;
    const Seen& c = corpses.begin()->second;
    // It went off in its skill mode and died of it, untouched: the player never struck.
    EXPECT_NE(c.modes.find("S1 "), std::string::npos) << c.modes;
    EXPECT_NE(c.modes.find("DD "), std::string::npos) << c.modes;
    EXPECT_LT(Life(a), 100) << "the blast hurt the player\n" << a;
}

TEST_F(FieldMonstersPlayTest, AnArcherBacksOffAndShootsFromItsDistance)
{
    const std::string a = Meet("Yrsa", kArcher, Samples(20, 15, 20));
    const auto archers = SeenOf(a, kArcher);
    ASSERT_EQ(archers.size(), 1u) << a;
    const Seen& s = archers.begin()->second;
    EXPECT_NE(s.modes.find("RN "), std::string::npos) << "it ran off to its distance: " << s.modes;
    // Its shots are casts of its attack skill: the cast messages tell of them.
    EXPECT_GE(s.casts, 3u) << a;
}

TEST_F(FieldMonstersPlayTest, AFallenShamanRaisesTheImpOfItsBandThatThePlayerKilled)
{
    // Placed with its band, as the population places it: the town's six people come first, so
    // the shaman is unit 7 and its first imp unit 8.
    const std::string a =
        Meet("Zora", kShaman, "wait 10\nmonsters 20\nattack 8 200\n" + Samples(120, 4, 20), " party");
    ASSERT_TRUE(a.find("monster 8 class " + std::to_string(kImp) + " ") != std::string::npos) << a;
    ASSERT_NE(a.find("attack 8 fi killed after"), std::string::npos) << a;
    const Seen imp = SeenOf(a, kImp)[8];
    // Dead, then standing again at full life.
    const std::size_t dead = imp.modes.find("DD ");
    ASSERT_NE(dead, std::string::npos) << imp.modes;
    EXPECT_NE(imp.modes.find("NU ", dead), std::string::npos)
        << "the shaman raised it: " << imp.modes << "\nthe shaman: " << SeenOf(a, kShaman)[7].modes;
    EXPECT_EQ(imp.life, 100u) << a;
}
TEST_F(FieldMonstersPlayTest, AShamblerThePlayerKilledRisesAgainWhereItFell)
{
    // Spawned as the population spawns it (at an offset), so that its base class gives it its
    // rise; alone, as the town's six people come first it is unit 7.
    const std::string a = Meet("Odo", kRisen, "wait 10\nmonsters 20\nattack 7 200\n" + Samples(40, 4, 20), " 3 0");
    ASSERT_NE(a.find("attack 7 sh killed after"), std::string::npos) << a;
    const Seen risen = SeenOf(a, kRisen)[7];
    const std::size_t dead = risen.modes.find("DD ");
    ASSERT_NE(dead, std::string::npos) << risen.modes;
    // Dead, then standing and fighting again at full life.
    EXPECT_NE(risen.modes.find("A1 ", dead), std::string::npos) << risen.modes;
    EXPECT_EQ(risen.life, 100u) << "whole again\n" << a;
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "monsters frozen: "), 0) << host.out;
}

// Placed 16 off a player brought down to a fifth of its life, in the player's room, the burrower
// goes under, travels in its hops and comes up within its reach of the weak player.
TEST_F(FieldMonstersPlayTest, ABurrowerTravelsUnderAndSurfacesBesideTheWeakenedPlayer)
{
    std::string then = "hosttest life 20\n";
    for (int i = 0; i < 60; ++i)
        then += "wait 8\nmonsters 40\n";
    // Placed 16 south of the player, in its room. From the other sides here it lands in a
    // neighbouring room (where it walks up instead of diving) or its first hops, aimed at least 36
    // off itself, carry it out of the player's room, where a burrower far from its target comes up.
    const std::string a = Meet("Bryn", kBurrower, then, " 0 16");
    // Where the player stood once the burrower was placed (it stands still from then on).
    int px = 0, py = 0;
    bool placed = false;
    for (const std::string& line : OutLines(a))
    {
        placed = placed || line.find("#monster") != std::string::npos;
        if (placed && px == 0)
            std::sscanf(line.c_str(), "position %d %d", &px, &py);
    }
    ASSERT_GT(px, 0) << a;
    // Each sample of the burrower: its mode and where it stood.
    struct Sample
    {
        std::string mode;
        int x, y;
    };
    std::vector<Sample> seen;
    for (const std::string& line : OutLines(a))
    {
        unsigned id = 0, life = 0;
        int cls = -1, x = 0, y = 0;
        char code[8] = {}, mode[4] = {};
        if (std::sscanf(line.c_str(), "monster %u class %d %7s %3s %u%% at %d %d", &id, &cls, code, mode, &life,
                        &x, &y) == 7 &&
            cls == kBurrower)
            seen.push_back({mode, x, y});
    }
    ASSERT_FALSE(seen.empty()) << a;
    const auto hop = std::find_if(seen.begin(), seen.end(), [](const Sample& s) { return s.mode == "S1"; });
    ASSERT_NE(hop, seen.end()) << "it went under\n" << a;
    const auto up = std::find_if(hop, seen.end(), [](const Sample& s) { return s.mode != "S1"; });
    ASSERT_NE(up, seen.end()) << "it came up";
    const int far = std::max(std::abs(seen.front().x - px), std::abs(seen.front().y - py));
    const int near = std::max(std::abs(up->x - px), std::abs(up->y - py));
    EXPECT_GE(far, 15) << a;
    EXPECT_LE(near, 11) << "up beside the player at " << px << "," << py << ": " << up->x << "," << up->y;
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "monsters frozen: "), 0) << host.out;
}
} // namespace
