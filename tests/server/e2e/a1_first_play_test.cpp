// Act 1's first quests in a hosted game with two bots: the smith's introduction and its bit in
// the saved character, the cave cleared by one bot while the other stays in town, the reward
// and the skill reset at the smith, the closed quest of a later game, and the claims and kills
// that must change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot_fixture.h"

namespace
{
std::vector<std::string> sLinesOf(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < out.size())
    {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}
long sCount(const std::string& out, const std::string& line)
{
    const std::vector<std::string> lines = sLinesOf(out, line);
    return static_cast<long>(std::count(lines.begin(), lines.end(), line));
}
// The speech lists of each talk, in order: "11 64" for a talk that offered 11 and 64.
std::vector<std::string> sTalks(const std::string& out)
{
    std::vector<std::string> talks;
    std::size_t at = 0;
    while (at < out.size())
    {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        if (line.rfind("talking to NPC ", 0) == 0)
            talks.emplace_back();
        else if (line.rfind("npctext ", 0) == 0 && !talks.empty())
        {
            const std::string id = line.substr(8, line.find(' ', 8) - 8);
            talks.back() += (talks.back().empty() ? "" : " ") + id;
        }
        at = end + 1;
    }
    return talks;
}

class A1FirstGameTest : public BotGameTest
{
  protected:
    std::string StartTracedHost()
    {
        const std::string trace = dir_.file("trace" + std::to_string(round_) + ".txt");
        hostExtra_ = "--test-commands --quest-trace " + trace;
        StartHost();
        return trace;
    }
};

// The whole road of the cave. Brin stands away from the smith so that he keeps to Alba.
TEST_F(A1FirstGameTest, TheSmithsCaveIsClearedRewardedOnceAndClosedForTheNextGame)
{
    const std::string trace = StartTracedHost();
    const std::string alba = dir_.file("Alba.vrs");
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  // The introduction first, then the quest's opening speech.
                  "talk 148\nheard 148 11\nendtalk\ntalk 148\nheard 148 64\nendtalk\nquest 1 1\n"
                  "hosttest goto 8\nlevel 8\nquest 1 2\nhosttest populate\nhosttest killall\nquest 1 5 3000\n"
                  "hosttest goto 1\nlevel 1\nskills\n"
                  // The reward, claimed twice; the next talk has nothing more for her.
                  "talk 148\nheard 148 76\nheard 148 76\nendtalk\ntalk 148\nendtalk\nskills\nquestflags 1\n"
                  "questflags 41\n"
                  // The reset, asked twice.
                  "talk 148\nnpcmenu 4\nendtalk\ntalk 148\nnpcmenu 4\nendtalk\ntalk 148\nendtalk\nquestflags 41\n",
                  "--save " + alba},
                 {"Brin", "war", "run +30 +0\nstop\nquest 1 12 3000\nquestflags 1\n", ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    const std::vector<std::string> talks = sTalks(a);
    ASSERT_GE(talks.size(), 3u) << a;
    // The first talk brings the introduction beside the quest; once heard, only the quest.
    EXPECT_EQ(talks[0], "64 11") << a;
    EXPECT_EQ(talks[1], "64") << a;
    EXPECT_EQ(talks[2], "76") << "the reward speech once she is back\n" << a;
    EXPECT_EQ(talks[3], "") << "nothing after the reward\n" << a;
    // The countdown came with status 4 before the cave was clear.
    EXPECT_TRUE(HasLine(a, "quest 1 status 5")) << a;
    const std::vector<std::string> skills = sLinesOf(a, "skills: ");
    ASSERT_GE(skills.size(), 2u) << a;
    const long before = Number(skills[0], "skills: 7, free points ");
    EXPECT_EQ(Number(skills[1], "skills: 7, free points "), before + 1) << "one point, not two\n" << a;
    const std::vector<std::string> flags = sLinesOf(a, "questflags ");
    ASSERT_EQ(flags.size(), 3u) << a;
    EXPECT_EQ(flags[0], "questflags 1 0 13") << a;
    EXPECT_EQ(flags[1], "questflags 41 1 13") << a;
    EXPECT_EQ(flags[2], "questflags 41 0 13") << "the reset used\n" << a;
    // Brin stayed in town: the cave was cleared without him.
    EXPECT_TRUE(HasLine(b, "quest 1 status 12")) << b;
    EXPECT_EQ(sLinesOf(b, "questflags 1"), std::vector<std::string>{"questflags 1 2 4 14"}) << b;

    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
    const std::string t = SlurpFile(trace), id = std::to_string(OwnId(a));
    EXPECT_TRUE(HasLine(t, "quest 1 state 4 status 4 detail 32")) << t;
    EXPECT_TRUE(HasLine(t, "quest 1 state 4 status 5 detail 0")) << t;
    EXPECT_EQ(sCount(t, "flag " + id + " 1 0"), 1) << t;
    EXPECT_EQ(sCount(t, "flag " + id + " 41 0"), 1) << "the reset runs once\n" << t;

    // The saved character: met the smith, finished the cave.
    const BotResult dump = {RunShell(MxtoolPath() + " char dump " + alba + " > " + alba + ".txt"),
                            SlurpFile(alba + ".txt")};
    ASSERT_EQ(dump.status, 0) << dump.out;
    EXPECT_FALSE(HasLine(dump.out, "introduced normal 0000000000000000")) << dump.out;

    // A new game with her: the cave is closed and the smith says nothing of it, nor of himself.
    StartTracedHost();
    const std::vector<BotResult> again =
        RunBots({{"Alba", "war", "events\nquestflags 1\ntalk 148\nendtalk\n", "--char " + alba}});
    const std::string& a2 = again[0].out;
    ASSERT_EQ(again[0].status, 0) << a2;
    const std::vector<std::string> states = sLinesOf(a2, "eventstates ");
    ASSERT_EQ(states.size(), 1u) << a2;
    EXPECT_EQ(states[0].substr(12, 4), "0100") << "row 1 closed\n" << a2;
    EXPECT_EQ(sTalks(a2), std::vector<std::string>{""}) << a2;
    EXPECT_EQ(StopHost().status, 0);
}

// The boss of level 17 dies beside Dara: she and her party member in town take part; her claim
// of the caravaneer's reward brings one free hireling, and a second claim nothing.
TEST_F(A1FirstGameTest, TheBossOfLevel17KilledNearByGivesThePartyItsShareAndOneHireling)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots = RunBots(
        {{"Dara", "war",
          "see Brin 1500\ninvite Brin 750\ninparty Brin 750\n"
          // Reaching level 17 before the opening speech takes the quest straight to 3.
          "hosttest goto 17\nlevel 17\nquest 2 2\nhosttest monster 267 3 0\nhosttest killall\nquest 2 3 3000\n"
          "hosttest goto 1\nlevel 1\n"
          // The hire list is open when the reward comes; the second claim and talk give nothing.
          "talk 150\nnpcmenu 3\nheard 150 92\nheard 150 92\nendtalk\ntalk 150\nnpcmenu 3\nheard 150 92\nendtalk\n"
          "questflags 2\nsummons\n",
          ""},
         {"Brin", "war",
          "see Dara 1500\nacceptparty Dara 750\ninparty Dara 750\nrun +30 +0\nstop\nquest 2 3 3000\n", ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    EXPECT_EQ(sTalks(a)[0], "92 24") << "the reward beside the caravaneer's introduction\n" << a;
    EXPECT_EQ(sLinesOf(a, "questflags 2"), std::vector<std::string>{"questflags 2 0 4 13"}) << a;
    EXPECT_TRUE(HasLine(a, "summons: 1")) << "one hireling\n" << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
    const std::string t = SlurpFile(trace), dara = std::to_string(OwnId(a)), brin = std::to_string(OwnId(b));
    EXPECT_TRUE(HasLine(t, "quest 2 state 3 status 2 detail 0")) << t;
    EXPECT_TRUE(HasLine(t, "quest 2 state 4 status 3 detail 0")) << "the closing timer\n" << t;
    EXPECT_TRUE(HasLine(t, "quest 2 state 5 status 13 detail 0")) << t;
    for (const std::string& id : {dara, brin})
    {
        EXPECT_EQ(sCount(t, "flag " + id + " 2 13"), 1) << id << "\n" << t;
        EXPECT_EQ(sCount(t, "flag " + id + " 2 1"), 1) << id << "\n" << t;
        EXPECT_EQ(sCount(t, "flag " + id + " 2 14"), 0) << id << "\n" << t;
    }
    EXPECT_EQ(sCount(t, "flag " + dara + " 2 0"), 1) << t;
    EXPECT_EQ(sCount(t, "flag " + brin + " 2 0"), 0) << "Brin claimed nothing\n" << t;
}

// The hammer's object in Stoneridge: nothing for a player below level 8, one hammer for one of
// level 8, whose pick-up the quest hears, and whose leaving with it tells that nobody holds one.
TEST_F(A1FirstGameTest, TheHammersObjectYieldsOnceToALevelEightPlayerAndTheQuestFollowsTheHammer)
{
    const std::string trace = StartTracedHost();
    const std::string ivo = dir_.file("Ivo.vrs"), hera = dir_.file("Hera.vrs");
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 7 Ivo war " + ivo + " > /dev/null"), 0);
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 8 Hera war " + hera + " > /dev/null"), 0);
    // Ivo places the object and tries it, then Hera comes to the same game (the host keeps it)
    // and tries the same object. The operate verb expects the object to open: for Ivo it does
    // not, and the bot says so.
    const std::vector<BotResult> first = RunBots(
        {{"Ivo", "war", "hosttest goto 4\nlevel 4\nhosttest object 108\noperate 108 150\n", "--char " + ivo}});
    const std::vector<BotResult> second =
        RunBots({{"Hera", "war",
                  "hosttest queststate 3 1 0\nhosttest goto 4\nlevel 4\noperate 108\npickup hdm\nquest 3 2\n"
                  "operate 108 150\n",
                  "--char " + hera}});
    const std::string &i = first[0].out, &h = second[0].out;
    EXPECT_NE(i.find("class 108 stayed in mode 0"), std::string::npos) << i;
    EXPECT_EQ(sLinesOf(i, "floor item ").size(), 0u) << "no hammer below level 8\n" << i;
    EXPECT_EQ(sLinesOf(h, "floor item ").size(), 1u) << "one hammer, once\n" << h;
    EXPECT_NE(h.find(" hdm at "), std::string::npos) << h;
    EXPECT_TRUE(HasLine(h, "quest 3 status 2")) << "the pick-up is heard\n" << h;
    EXPECT_NE(h.find("class 108 stayed in mode 2"), std::string::npos) << "the object stays open\n" << h;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
    const std::string t = SlurpFile(trace), id = std::to_string(OwnId(h));
    EXPECT_TRUE(HasLine(t, "quest 3 state 4 status 1 detail 0")) << "the hammer dropped\n" << t;
    EXPECT_EQ(sCount(t, "flag " + id + " 3 6"), 1) << "the first pick-up\n" << t;
    EXPECT_TRUE(HasLine(t, "quest 3 state 4 status 3 detail 0")) << "its holder left\n" << t;
}

// Claims of the cave's speeches and of the hireling reward outside a talk that offered them,
// and kills in the cave before all its rooms are filled: none of them moves a quest.
TEST_F(A1FirstGameTest, ClaimsOutsideTheTalkAndKillsBeforeTheCaveIsFilledChangeNothing)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "heard 148 64\n"                              // no talk with the smith
                  "talk 148\nheard 148 76\nendtalk\n"           // not offered: no reward waits
                  "talk 147\nheard 148 64\nendtalk\n"           // a talk with another NPC
                  "talk 150\nheard 150 92\nendtalk\n"           // the boss is not dead
                  "hosttest goto 8\nlevel 8\nheard unit 6 64\n" // the smith from another level
                  "hosttest killall\nquests\n",
                  ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_TRUE(HasLine(a, "talking to NPC 6 class 148")) << "the seeded game's smith is unit 6\n" << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "quest claims refused: "), 5) << host.out;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
    const std::string t = SlurpFile(trace);
    EXPECT_GT(Number(a, "host: killed "), 0) << a;
    EXPECT_TRUE(HasLine(t, "quest 1 state 3 status 2 detail 0")) << "she reached the cave\n" << t;
    EXPECT_FALSE(HasLine(t, "quest 1 state 4 status 4 detail 32")) << t;
    EXPECT_EQ(sLinesOf(t, "quest 1 state 2"), std::vector<std::string>{}) << "the opening never heard\n" << t;
}
} // namespace
