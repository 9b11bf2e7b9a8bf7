// The second act's quests in a hosted game: the town's greeting, the lair's healer killed by two
// players with one reward item each and the reward taken once, what a saved character's lair
// flags give a new game, and the claims the lair quest refuses.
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

class Act2GameTest : public BotGameTest
{
  protected:
    std::string PlayedCharacter(const std::string& name, const std::string& flags)
    {
        const std::string file = dir_.file(name + std::to_string(round_) + ".vrs");
        const std::vector<BotResult> once = RunBots({{name, "war", "questflags 0\n", "--save " + file}});
        EXPECT_EQ(once[0].status, 0) << once[0].out;
        EXPECT_EQ(RunShell(MxtoolPath() + " char quests " + file + " " + flags), 0);
        return file;
    }
    std::string StartTracedHost()
    {
        const std::string trace = dir_.file("trace" + std::to_string(round_) + ".txt");
        hostExtra_ = "--test-commands --quest-trace " + trace;
        StartHost();
        return trace;
    }
    // To the act's town, with the NPC of the class beside the bot.
    static std::string ToTownWith(int npcClass)
    {
        return "hosttest goto 40\nlevel 40\nhosttest monster " + std::to_string(npcClass) + "\n";
    }
};

// The greeter speaks once: heard, the quest is done for the player and the game, and the next
// talk offers nothing more.
TEST_F(Act2GameTest, TheTownsGreetingIsHeardOnceAndMarksThePlayerAndTheGame)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war", ToTownWith(201) + "talk 201\nheard 201 253\nendtalk\ntalk 201\nendtalk\n", ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_EQ(sLinesOf(a, "npctext"), (std::vector<std::string>{"npctext 253 0", "npctexts 1", "npctexts 0"}))
        << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string t = SlurpFile(trace);
    EXPECT_EQ(sCount(t, "flag " + std::to_string(OwnId(a)) + " 8 0"), 1) << t;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
}

// Two players in the lair when its healer dies: each is credited and owed one reward item, two
// drop; the status goes 1 (handed out), 2 (the healer seen), 3 (after the kill), 13 (rewarded),
// and the reward speech heard again changes nothing.
TEST_F(Act2GameTest, TheLairsHealerKilledDropsOneRewardPerOwedPlayerAndTheRewardIsTakenOnce)
{
    const std::string trace = StartTracedHost();
    const std::string lair = "hosttest goto 49\nlevel 49\n";
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  ToTownWith(176) + "talk 176\nheard 176 304\nendtalk\nquest 8 1 400\n" + lair +
                      "see Brin 1500\nhosttest monster 229\nquest 8 2 400\nhosttest killall\nquest 8 3 600\n" +
                      ToTownWith(176) + "talk 176\nheard 176 334\nendtalk\nquest 8 13 400\n" +
                      "talk 176\nheard 176 334\nendtalk\nquestlog\n",
                  ""},
                 // Through the town: a #goto straight into another act's field left a second unit of
                 // the player behind in it.
                 {"Brin", "war", "hosttest goto 40\nlevel 40\n" + lair + "quest 8 3 2000\nquestflags 9\n", ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    long rewards = 0;
    for (const std::string& line : sLinesOf(a, "floor item "))
        rewards += line.find(" ass ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(rewards, 2) << a;
    // Credited: the reward waits (1), an item is owed (5), took part (13).
    const std::vector<std::string> flags = sLinesOf(b, "questflags 9");
    ASSERT_FALSE(flags.empty()) << b;
    for (const char* f : {" 1 ", " 5 ", " 13 "})
        EXPECT_NE((flags.back() + " ").find(f), std::string::npos) << f << "\n" << b;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string t = SlurpFile(trace);
    const std::string alba = std::to_string(OwnId(a)), brin = std::to_string(OwnId(b));
    EXPECT_EQ(sCount(t, "flag " + alba + " 9 0"), 1) << "the reward once\n" << t;
    EXPECT_EQ(sCount(t, "flag " + brin + " 9 0"), 0) << t;
    EXPECT_EQ(sCount(t, "flag " + brin + " 9 5"), 1) << t;
    EXPECT_EQ(sCount(t, "quest 8 state 5 status 13 detail 0"), 1) << t;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
}

// A saved character's lair flags set the new game's record up: the phase it reached, or, for a
// finished quest whose reward item is gone, the quest open again for the player.
TEST_F(Act2GameTest, ASavedCharactersLairFlagsGiveTheNewGamesRecordItsPhase)
{
    struct Case
    {
        const char* flags;
        const char* logLine;   // the quest log's line of index 9, or "" for none
        const char* flagsLine; // the player's flags of index 9 after the entry
    };
    const Case cases[] = {
        {"9.2", "questlog 9 1", "questflags 9 2"}, {"9.3", "questlog 9 1", "questflags 9 3"},
        {"9.4", "questlog 9 2", "questflags 9 4"}, {"9.0,9.5", "", "questflags 9"},
        {"9.1,9.15", "", "questflags 9 1 15"},
    };
    for (const Case& c : cases)
    {
        StartHost();
        const std::string file = PlayedCharacter("Alba", c.flags);
        StopHost();
        StartTracedHost();
        const std::vector<BotResult> bots =
            RunBots({{"Alba", "war", "hosttest goto 40\nlevel 40\nquestflags 9\nquestlog\n", "--char " + file}});
        const std::string& a = bots[0].out;
        ASSERT_EQ(bots[0].status, 0) << c.flags << "\n" << a;
        EXPECT_TRUE(HasLine(a, c.flagsLine)) << c.flags << "\n" << a;
        if (*c.logLine)
            EXPECT_TRUE(HasLine(a, c.logLine)) << c.flags << "\n" << a;
        else
            EXPECT_TRUE(sLinesOf(a, "questlog 9 ").empty()) << c.flags << "\n" << a;
        const BotResult host = StopHost();
        EXPECT_EQ(host.status, 0) << host.out;
        EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
    }
}

// The other quests of the act take a saved character's flags as the first player: the greeting
// heard marks the game, the boss met shows its status, the darkness begun comes back (pending
// until the act exists), and every quest finished at once enters without a fault.
TEST_F(Act2GameTest, ASavedCharactersActTwoFlagsSetTheOtherRecordsUp)
{
    struct Case
    {
        const char* flags;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"8.0", {"gameflags 8 13"}},
        {"13.2", {"questlog 13 2"}},
        {"11.2", {"questlog 11 1", "quest 10 detail 1 status 0 value 0"}},
        {"8.0,9.0,11.0,13.0,30.0,31.0,14.0", {"gameflags 8 13", "gameflags 11 13 15", "questlog 0"}},
    };
    for (const Case& c : cases)
    {
        StartHost();
        const std::string file = PlayedCharacter("Alba", c.flags);
        StopHost();
        StartTracedHost();
        const std::vector<BotResult> bots =
            RunBots({{"Alba", "war", "questflags 8\nquestflags 11\nquestlog\nquests\n", "--char " + file}});
        const std::string& a = bots[0].out;
        ASSERT_EQ(bots[0].status, 0) << c.flags << "\n" << a;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(HasLine(a, line)) << c.flags << ": " << line << "\n" << a;
        const BotResult host = StopHost();
        EXPECT_EQ(host.status, 0) << host.out;
        EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
    }
}

// The lair's reward claimed in a talk that did not offer it, or after the talk: refused, and no
// flag moves.
TEST_F(Act2GameTest, LairClaimsWithoutATalkOrTheCreditAreRefused)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  ToTownWith(176) + "talk 176\nheard 176 334\n"           // offered only the opening
                                    "endtalk\nheard 176 304\nquestlog\n", // the talk is over
                  ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "quest claims refused: "), 2) << host.out;
    const std::string t = SlurpFile(trace);
    EXPECT_TRUE(sLinesOf(t, "flag " + std::to_string(OwnId(a)) + " 9 ").empty()) << t;
}
} // namespace

// The first entry of the dunes brings the darkness a few quest ticks later: every player in the
// act is told the act's alternate day (then the quest's status detail 16, status 0), a player in
// the first act is not.
TEST_F(Act2GameTest, TheDarknessFromTheDunesReachesThePlayersOfTheActOnly)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "see Brin 1500\nhosttest goto 40\nlevel 40\nhosttest goto 44\nlevel 44\nquest 10 0 2000\n"
                  "events\nhosttest goto 1\nlevel 1\nhosttest monster 201\nhear Brin done\n",
                  ""},
                 // In the first act when the darkness falls; she looks once Alba is back with a townsman
                 // of the second act.
                 {"Brin", "war", "see Alba 1500\nspot 201 3000\nevents\nwhisper Alba done\n", ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[1].status, 0) << b;
    ASSERT_EQ(bots[0].status, 0) << a;
    // The act's own day goes on in envtime lines of its own; the quest's is period 5 at time 0.
    EXPECT_EQ(sCount(a, "envtime 5 0 1"), 1) << a;
    EXPECT_EQ(sCount(b, "envtime 5 0 1"), 0) << b;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string t = SlurpFile(trace);
    EXPECT_EQ(sCount(t, "quest 10 state 1 status 1 detail 0"), 1) << t;
    EXPECT_EQ(sCount(t, "flag " + std::to_string(OwnId(a)) + " 11 2"), 1) << t;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
}
