// The splitting boss as a player meets it in Thornwood: it calls its kin beside it while the
// player stands close, and splits off a weaker copy of itself once the player keeps its distance.
#include "bot_fixture.h"

#include <map>

namespace
{
constexpr int kBossClass = 709, kCopyClass = 570, kCalledClass = 0;

class BossPlayTest : public BotGameTest
{
  protected:
    // The life percentage of each monster id of the class, as the last "monster" line showed it.
    static std::map<unsigned, unsigned> Seen(const std::string& out, int wanted)
    {
        std::map<unsigned, unsigned> seen;
        for (const std::string& line : OutLines(out))
        {
            unsigned id = 0, life = 0;
            int cls = -1;
            char code[8] = {}, mode[4] = {};
            if (std::sscanf(line.c_str(), "monster %u class %d %7s %3s %u%%", &id, &cls, code, mode, &life) == 5 &&
                cls == wanted)
                seen[id] = life;
        }
        return seen;
    }
};

TEST_F(BossPlayTest, TheBossCallsItsKinCloseByAndSplitsOffACopyAtADistance)
{
    // A faster clock on both ends: the boss weighs its moves every 25 frames or more.
    hostExtra_ = "--test-commands --frame-ms 10";
    StartHost();
    const std::string file = dir_.file("Vexa.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 12 Vexa war " + file), 0);
    std::string script = "wait 25\nwaypoint 3\nlevel 3\nwait 50\nhosttest monster 709\n";
    // Close by first: the boss strikes and calls its kin.
    for (int i = 0; i < 4; ++i)
        script += "wait 50\nmonsters 30\n";
    // Then at a distance with a free line, where it may split.
    script += "walk -15 +0\narrive\n";
    for (int i = 0; i < 16; ++i)
        script += "wait 50\nmonsters 40\n";
    auto bots = RunBots({{"Vexa", "war", script, "--char " + file + " --waypoints 1 --frame-ms 10"}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(Seen(a, kBossClass).size(), 1u) << a;
    EXPECT_GE(Seen(a, kCalledClass).size(), 2u) << "the boss called its kin\n" << a;
    // One copy while it lives, at a third of the boss's life.
    const auto copies = Seen(a, kCopyClass);
    ASSERT_EQ(copies.size(), 1u) << "the boss split once\n" << a;
    EXPECT_GT(copies.begin()->second, 0u) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "monsters frozen: "), 0) << host.out;
}
} // namespace
