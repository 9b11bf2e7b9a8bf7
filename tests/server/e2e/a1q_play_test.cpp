// Act 1's later quests played by bots in a hosted game with the test commands: the last boss
// of the deep warren, the boss of the sunken vault.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bot_fixture.h"

namespace
{
class ActOneBossTest : public BotGameTest
{
  protected:
    std::string Save(const std::string& name) const { return dir_.file(name + ".vrs"); }
    std::string StartTracedHost()
    {
        trace_ = dir_.file("trace" + std::to_string(round_) + ".txt");
        hostExtra_ = "--test-commands --quest-trace " + trace_;
        StartHost();
        return trace_;
    }
    static std::string Dump(const std::string& path)
    {
        const std::string out = path + ".dump";
        RunShell(MxtoolPath() + " char dump " + path + " >" + out + " 2>&1");
        return SlurpFile(out);
    }
    // The flags a bot's "questflags INDEX" printed last (the line's numbers).
    static std::set<int> Flags(const std::string& out, int index)
    {
        std::set<int> flags;
        const std::string head = "questflags " + std::to_string(index);
        for (const std::string& line : OutLines(out))
            if (line == head || line.rfind(head + " ", 0) == 0)
            {
                flags.clear();
                std::istringstream words(line.substr(head.size()));
                for (int f = 0; words >> f;)
                    flags.insert(f);
            }
        return flags;
    }
    // The item codes of the floor items the bot saw appear after the line.
    static std::vector<std::string> FloorAfter(const std::string& out, const std::string& mark)
    {
        std::vector<std::string> codes;
        bool after = false;
        for (const std::string& line : OutLines(out))
        {
            after = after || line.find(mark) != std::string::npos;
            char code[8] = {};
            unsigned id = 0;
            if (after && std::sscanf(line.c_str(), "floor item %u %7s", &id, code) == 2)
                codes.emplace_back(code);
        }
        return codes;
    }
    std::string trace_;
};

// The killer in level 37 and its party member in the town both earn the passage; the killer
// alone gets the three gems; the elder's words close the quest and open the way to act 2.
TEST_F(ActOneBossTest, TheWarrenBossGivesThePassageToTheLevelAndItsPartyAndTheElderClosesIt)
{
    StartTracedHost();
    const std::string script =
        "see Brin 1500\ninvite Brin 750\ninparty Brin 750\n"
        "hosttest goto 37\nlevel 37\nhosttest monster 156 4 0\nwait 5\nsay boss placed\nhosttest killall\n"
        "wait 40\nwhisper Brin killed\nhosttest goto 1\nlevel 1\nhear Brin done\n"
        "talk 155\nheard 155 183\nwait 10\nquestflags 6\nnpcmenu 0\nlevel 40\n";
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war", script, "--save " + Save("Alba")},
                 {"Brin", "war",
                  "see Alba 1500\nacceptparty Alba 750\ninparty Alba 750\nhear Alba killed\n"
                  "talk 155\nheard 155 183\nwait 10\nquestflags 6\nwhisper Alba done\n",
                  "--save " + Save("Brin")}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_TRUE(HasLine(host.out, "quest faults: 0")) << host.out;
    // The killer: flags 13 and 1 at the kill (4 since the dungeon), 0 in place of 1 after the elder's words.
    EXPECT_EQ(Flags(a, 6), (std::set<int>{0, 4, 13})) << a;
    EXPECT_TRUE(HasLine(a, "on level 40")) << a;
    // Two gems of the chipped table and one of the flawed one drop at the boss.
    const std::vector<std::string> drops = FloorAfter(a, "boss placed");
    const std::set<std::string> first{"gcv", "gcr", "gcb", "gcy", "gcg", "gcw", "skc"},
        second{"gsv", "gsr", "gsb", "gsy", "gsg", "gsw", "sku"};
    EXPECT_EQ(std::count_if(drops.begin(), drops.end(), [&](const std::string& c) { return first.count(c); }), 2)
        << a;
    EXPECT_EQ(std::count_if(drops.begin(), drops.end(), [&](const std::string& c) { return second.count(c); }), 1)
        << a;
    // The party member in the town: the same passage, closed by the same words.
    EXPECT_EQ(Flags(b, 6), (std::set<int>{0, 4, 13})) << b;
    // Both saves carry the progress of act 1 done.
    for (const char* name : {"Alba", "Brin"})
        EXPECT_NE(Dump(Save(name)).find("\nprogress 1\n"), std::string::npos) << name << "\n" << Dump(Save(name));
    // Flags 13 and 1 for both at the kill, before the words; the quest closed with status 13.
    const std::string trace = SlurpFile(trace_);
    std::set<unsigned> took, waiting;
    for (const std::string& line : OutLines(trace))
    {
        unsigned player = 0, index = 0, flag = 0;
        if (std::sscanf(line.c_str(), "flag %u %u %u", &player, &index, &flag) == 3 && index == 6)
        {
            if (flag == 13)
                took.insert(player);
            if (flag == 1)
                waiting.insert(player);
        }
    }
    EXPECT_EQ(took.size(), 2u) << trace;
    EXPECT_EQ(waiting.size(), 2u) << trace;
    EXPECT_NE(trace.find("quest 6 state 4"), std::string::npos) << trace;
    EXPECT_NE(trace.find("quest 6 state 5 status 13"), std::string::npos) << trace;
}

// The vault's boss dies with one player in level 25 and another in the town: the first has
// the quest done and hears the townsfolk's congratulation, the second is told it missed it
// and hears nothing; the vault's keeper rises where the boss fell.
TEST_F(ActOneBossTest, TheVaultBossCreditsOnlyThePlayerInItsLevel)
{
    StartTracedHost();
    const std::vector<BotResult> bots = RunBots(
        {{"Alba", "war",
          "see Brin 1500\nhosttest goto 3\nlevel 3\nhosttest object 372 4 0\noperate 372\nhosttest goto 20\nlevel 20\n"
          "hosttest goto 25\nlevel 25\nhosttest object 371 6 6\nhosttest superunique 6\nwait 5\n"
          "hosttest killall\nwait 20\nmonsters 40\nwhisper Brin killed\nquest 5 13 400\nhosttest goto 1\nlevel 1\n"
          "talk 150\nheard 150 140\nendtalk\n",
          ""},
         {"Brin", "war", "see Alba 1500\nhear Alba killed\nquest 5 12 400\ntalk 150\nendtalk\n", ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    const BotResult host = StopHost();
    EXPECT_TRUE(HasLine(host.out, "quest faults: 0")) << host.out;
    // The keeper of the vault rises where its boss fell, for the treasure beside it.
    EXPECT_NE(a.find(" class 326 "), std::string::npos) << a;
    // The player of the vault: the congratulation of the townsfolk (kind 0, to be heard).
    EXPECT_TRUE(HasLine(a, "npctext 140 0")) << a;
    // The other hears at most the townsman's introduction, never the congratulation.
    EXPECT_FALSE(HasLine(b, "npctext 140 0")) << b;
    const unsigned alba = static_cast<unsigned>(Number(a, "own unit ")),
                   brin = static_cast<unsigned>(Number(b, "own unit "));
    const std::string trace = SlurpFile(trace_);
    const auto flagged = [&](unsigned player, int flag)
    { return HasLine(trace, "flag " + std::to_string(player) + " 5 " + std::to_string(flag)); };
    EXPECT_TRUE(flagged(alba, 0) && flagged(alba, 13)) << trace;
    EXPECT_FALSE(flagged(alba, 14)) << trace;
    EXPECT_TRUE(flagged(brin, 14)) << trace;
    EXPECT_FALSE(flagged(brin, 0) || flagged(brin, 13)) << trace;
    // The named boss's death (and no other of the level's) reached the quest, from its killer.
    std::size_t kills = 0;
    for (const std::string& line : OutLines(trace))
        kills += line.rfind("event 8 quest 5 ", 0) == 0;
    EXPECT_EQ(kills, 1u) << trace;
    EXPECT_TRUE(HasLine(trace, "event 8 quest 5 player " + std::to_string(alba))) << trace;
    // The marker read, the way's level, the vault: states 2, 2 and 3 on the way, 5 at the kill.
    EXPECT_NE(trace.find("quest 5 state 2 status 0"), std::string::npos) << trace;
    EXPECT_NE(trace.find("quest 5 state 3 status 2"), std::string::npos) << trace;
    EXPECT_NE(trace.find("quest 5 state 5"), std::string::npos) << trace;
}

// The scroll and the stone circle whole: the oak yields the scroll, the healer deciphers it, its
// use tells the stones' order, the five stones touched in that order open the way to the
// captive's level, the cage opened there earns the reward, and the healer hands out the ring.
// The order is the game's own; a host of the same seed draws it again, so the first game reads
// it and a second game walks it with the deciphered scroll the character kept.
TEST_F(ActOneBossTest, TheScrollTheStoneCircleAndTheCaptiveAsTheDecipheredScrollTells)
{
    StartTracedHost();
    std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "hosttest goto 3\nlevel 3\nhosttest object 30 4 0\noperate 30\npickup bks\n"
                  "hosttest goto 1\nlevel 1\ntalk 148\nheard 148 112\nendtalk\nhas bkd\nread bkd\nwait 10\n"
                  "events\n",
                  "--save " + Save("Alba")}});
    std::string a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_TRUE(HasLine(a, "npctext 112 0")) << a;
    std::vector<int> order;
    for (const std::string& line : OutLines(a))
        if (line.rfind("scrollorder ", 0) == 0)
        {
            std::istringstream words(line.substr(12));
            for (int v = 0; words >> v;)
                order.push_back(v);
        }
    ASSERT_EQ(order.size(), 5u) << a << SlurpFile(trace_);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3, 4})) << a;
    StopHost();

    // The stones in a row east of the player, the oak's level again; then the order of the scroll.
    StartTracedHost();
    std::string script = "read bkd\nwait 10\nevents\nhosttest goto 3\nlevel 3\n";
    for (int stone = 0; stone < 5; ++stone)
        script += "hosttest object " + std::to_string(17 + stone) + " " + std::to_string(3 + 3 * stone) + " 4\n";
    for (int v : order)
        script += "operate " + std::to_string(17 + v) + "\n";
    script += "portal 100\nquestflags 4\nhosttest goto 38\nlevel 38\nhosttest object 26 4 0\noperate 26\n"
              "wait 40\nmonsters 30\nquestflags 4\nhosttest goto 1\nlevel 1\ntalk 148\nheard 148 118\nendtalk\n"
              "has rin\nwait 10\nquestflags 4\ntalk 265\nendtalk\n";
    bots = RunBots({{"Alba", "war", script, "--char " + Save("Alba")}});
    a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    const BotResult host = StopHost();
    EXPECT_TRUE(HasLine(host.out, "quest faults: 0")) << host.out;
    // The same order in the second game: the scroll tells it again.
    std::vector<int> again;
    for (const std::string& line : OutLines(a))
        if (line.rfind("scrollorder ", 0) == 0)
        {
            std::istringstream words(line.substr(12));
            for (int v = 0; words >> v;)
                again.push_back(v);
        }
    EXPECT_EQ(again, order) << a;
    EXPECT_TRUE(a.find("portal ") != std::string::npos && a.find(" class 60 at ") != std::string::npos) << a;
    EXPECT_NE(a.find(" class 146 "), std::string::npos) << "the captive steps out\n" << a;
    EXPECT_TRUE(HasLine(a, "npctext 118 0")) << a;
    EXPECT_EQ(Flags(a, 4).count(0), 1u) << a;
    EXPECT_EQ(Flags(a, 4).count(1), 0u) << a;
    EXPECT_EQ(Flags(a, 4).count(13), 1u) << a;
    EXPECT_TRUE(HasLine(a, "npctext 123 0")) << "the freed captive in the town thanks the player\n" << a;
    const std::string trace = SlurpFile(trace_);
    EXPECT_NE(trace.find("quest 4 state 6"), std::string::npos) << trace;
}
} // namespace
