// A player at Harrowmere's stores and at shrines, as a client meets them over the wire: stacks
// bought, worn items sold, a weapon worn down in a fight and mended at the smith, the townsfolk
// there again after their rooms went idle, a shrine's effect given once.
#include "bot_fixture.h"

#include <map>
#include <set>

namespace
{
class StorePlayTest : public BotGameTest
{
  protected:
    // "item ID durability V" lines in order, by item.
    static std::map<unsigned, std::vector<long>> Durability(const std::string& out)
    {
        std::map<unsigned, std::vector<long>> seen;
        for (const std::string& line : OutLines(out))
        {
            unsigned id = 0;
            long v = 0;
            if (std::sscanf(line.c_str(), "item %u durability %ld", &id, &v) == 2)
                seen[id].push_back(v);
        }
        return seen;
    }
    // The monster classes of each "monsters" report, in order.
    static std::vector<std::set<unsigned>> Townsfolk(const std::string& out)
    {
        std::vector<std::set<unsigned>> reports(1);
        for (const std::string& line : OutLines(out))
        {
            unsigned id = 0, cls = 0;
            if (std::sscanf(line.c_str(), "monster %u class %u", &id, &cls) == 2)
                reports.back().insert(cls);
            else if (line.rfind("monsters: ", 0) == 0)
                reports.emplace_back();
        }
        reports.pop_back();
        return reports;
    }
    static std::string LineWith(const std::string& out, const std::string& start, std::size_t from = 0)
    {
        for (const std::string& line : OutLines(out.substr(from)))
            if (line.rfind(start, 0) == 0)
                return line;
        return {};
    }
};

// A partial quiver bought with what the gold pays for, topped up after a sale: one stack held.
TEST_F(StorePlayTest, ABoughtStackIsToppedUpAndAWornShieldIsSold)
{
    const std::string rich = dir_.file("Brann.vrs"), poor = dir_.file("Dunne.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --gold 60 Brann war " + rich), 0);
    ASSERT_EQ(RunShell(MxtoolPath() + " char new Dunne war " + poor), 0);
    StartHost();
    auto bots = RunBots({{"Brann", "war", "wait 25\nbuy aqv fill\nsell buc\nbuy aqv fill\nhas aqv\nhasnot buc\n",
                          "--char " + rich}});
    const std::string& a = bots[0].out;
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << a;
    const std::string first = LineWith(a, "bought aqv"), sold = LineWith(a, "sold buc");
    ASSERT_FALSE(first.empty()) << a;
    ASSERT_FALSE(sold.empty()) << a;
    const std::string second = LineWith(a, "bought aqv", a.find(sold));
    EXPECT_NE(first.find(" new"), std::string::npos) << first;
    EXPECT_NE(first.find("holds 1 aqv"), std::string::npos) << first;
    unsigned firstUnit = 0, secondUnit = 0;
    ASSERT_EQ(std::sscanf(first.substr(first.find(": unit ")).c_str(), ": unit %u", &firstUnit), 1) << first;
    ASSERT_EQ(std::sscanf(second.substr(second.find(": unit ")).c_str(), ": unit %u", &secondUnit), 1) << second;
    EXPECT_EQ(secondUnit, firstUnit) << "the second purchase joins the first stack\n" << a;
    EXPECT_NE(second.find(" stacked"), std::string::npos) << second;
    EXPECT_NE(second.find("holds 1 aqv"), std::string::npos) << second;

    // No gold: the store says so and nothing is held.
    bots = RunBots({{"Dunne", "war", "wait 25\nbuy aqv fill\n", "--char " + poor}});
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "buy aqv: too little gold")) << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}

// A potion bought goes to the belt box that a drunk one left free, and a belt potion is sold from
// the cursor it is taken to, as a player drops it on the goods.
TEST_F(StorePlayTest, ABoughtPotionGoesToTheBeltAndABeltPotionIsSold)
{
    const std::string file = dir_.file("Ebba.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --gold 500 Ebba war " + file), 0);
    StartHost();
    auto bots = RunBots(
        {{"Ebba", "war", "wait 25\nuse hp1\nwait 10\nbuy hp1\nitems\nsell hp1\nitems\n", "--char " + file}});
    const std::string& a = bots[0].out;
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << a;
    const std::string bought = LineWith(a, "bought hp1");
    unsigned unit = 0;
    ASSERT_FALSE(bought.empty()) << a;
    ASSERT_EQ(std::sscanf(bought.substr(bought.find(": unit ")).c_str(), ": unit %u", &unit), 1) << bought;
    EXPECT_NE(a.find("\nholds " + std::to_string(unit) + " hp1 belt "), std::string::npos) << a;
    const std::size_t sold = a.find("\nsold hp1 to ");
    ASSERT_NE(sold, std::string::npos) << a;
    // Three of the start's four and the one bought were in the belt; one of them was sold.
    std::size_t belt = 0;
    for (const std::string& line : OutLines(a.substr(sold)))
        belt += line.rfind("holds ", 0) == 0 && line.find(" hp1 belt ") != std::string::npos;
    EXPECT_EQ(belt, 3u) << a;
    EXPECT_EQ(StopHost().status, 0);
}

// Every blow wears the weapon (the host's test switch). Back in town from the fight the
// townsfolk stand there again, long after their rooms went idle, and the smith mends the weapon
// for gold; a second player joining the game its first player left meets them too.
TEST_F(StorePlayTest, AWeaponWornDownInAFightIsRepairedAtTheSmith)
{
    hostExtra_ = "--test-commands";
    const std::string file = dir_.file("Cade.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 6 --gold 5000 Cade war " + file), 0);
    ASSERT_EQ(RunShell(MxtoolPath() + " char new Dunne war " + dir_.file("Dunne.vrs")), 0);
    StartHost();
    auto bots = RunBots({{"Cade", "war",
                          "wait 25\nmonsters 200\nhosttest wear 100\nwaypoint 3\nlevel 3\nwait 50\n"
                          "attack nearest 1500\nwaypoint 1\nlevel 1\nwait 25\nmonsters 200\nrepair\nrepair\n",
                          "--char " + file + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << a;
    // The repair puts it back up: it fell somewhere after the first word of it.
    bool fell = false;
    for (const auto& entry : Durability(a))
    {
        const auto& values = entry.second;
        fell = fell || std::any_of(values.begin(), values.end(), [&](long v) { return v < values.front(); });
    }
    EXPECT_TRUE(fell) << "no item's durability fell\n" << a;
    const std::vector<std::set<unsigned>> seen = Townsfolk(a);
    ASSERT_EQ(seen.size(), 2u) << a;
    EXPECT_GE(seen[0].size(), 5u) << a;
    EXPECT_EQ(seen[1], seen[0]) << "the townsfolk after the fight\n" << a;

    // The smith is the first in town who repairs.
    const std::string repaired = LineWith(a, "repaired at ");
    ASSERT_FALSE(repaired.empty()) << a;
    EXPECT_NE(repaired.find(" class 154:"), std::string::npos) << "the smith repairs\n" << repaired;
    long gold = -1;
    ASSERT_EQ(std::sscanf(repaired.substr(repaired.find(": gold ")).c_str(), ": gold %ld", &gold), 1);
    EXPECT_LT(gold, 5000) << "the repair was paid for\n" << a;
    // Nothing left to mend: the second repair costs nothing.
    const std::string again = LineWith(a, "repaired at ", a.find(repaired) + repaired.size());
    EXPECT_NE(again.find(": gold " + std::to_string(gold)), std::string::npos) << a;

    bots = RunBots({{"Dunne", "war", "wait 25\nmonsters 200\n", "--char " + dir_.file("Dunne.vrs")}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    const std::vector<std::set<unsigned>> later = Townsfolk(bots[0].out);
    ASSERT_EQ(later.size(), 1u) << bots[0].out;
    EXPECT_EQ(later[0], seen[0]) << "a later player's town\n" << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}

// A shrine gives its effect to the first who uses it and nothing after; the portal shrine
// opens the way to town in the field.
TEST_F(StorePlayTest, AShrineGivesItsEffectOnceAndThePortalShrineOpensAPortal)
{
    hostExtra_ = "--test-commands";
    const std::string file = dir_.file("Edda.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 6 Edda ran " + file), 0);
    StartHost();
    auto bots =
        RunBots({{"Edda", "ran", "wait 25\nhosttest shrine 2\nshrine 250\nshrine 100\n", "--char " + file}});
    const std::string& a = bots[0].out;
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 1) << "the second use fails\n" << a;
    EXPECT_NE(LineWith(a, "shrine ").find(" effect 2"), std::string::npos) << a;
    EXPECT_NE(a.find(" gave nothing"), std::string::npos) << a;

    bots = RunBots({{"Edda", "ran", "waypoint 3\nlevel 3\nwait 25\nhosttest shrine 17\nshrine 250\nportal 100\n",
                     "--char " + file + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_NE(bots[0].out.find(" effect 17"), std::string::npos) << bots[0].out;
    EXPECT_NE(bots[0].out.find("\nportal "), std::string::npos) << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace

// The shrine verb walks to the shrine a shrine spot of the wood holds, out of sight from the
// waypoint, and takes its effect.
TEST_F(StorePlayTest, TheWoodsShrineSpotIsFoundOutOfSightAndGivesItsEffect)
{
    hostExtra_ = "--monsters off";
    const std::string file = dir_.file("Edda.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 6 Edda ran " + file), 0);
    StartHost();
    auto bots = RunBots(
        {{"Edda", "ran", "waypoint 3\nlevel 3\nwait 25\nshrine 800\n", "--char " + file + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << a;
    EXPECT_NE(LineWith(a, "heading for shrine "), "") << a;
    EXPECT_NE(LineWith(a, "shrine ").find(" effect "), std::string::npos) << a;
    EXPECT_EQ(StopHost().status, 0);
}
