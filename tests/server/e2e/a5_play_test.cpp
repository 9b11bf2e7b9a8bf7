// Act 5's quests in a hosted expansion game, played by bots: the host's test commands take a bot
// to the act and set the quest states the earlier acts would have left; the talks, the speech
// the bot reports heard, the kills and the saves are the game's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "bot_fixture.h"

namespace
{
class A5GameTest : public BotGameTest
{
  protected:
    // A fresh host whose quests write their trace to the file.
    std::string StartTracedHost()
    {
        const std::string trace = dir_.file("trace" + std::to_string(round_) + ".txt");
        hostExtra_ = "--test-commands --quest-trace ";
        hostExtra_ += trace;
        StartHost();
        return trace;
    }
    static bool Traced(const std::string& trace, const std::string& line) { return HasLine(trace, line); }
};

// The hunt's NPC in the town offers its opening speech once the quest is offered; hearing it
// takes the quest, the talk's end says so, and the first step into the fields puts it on the way.
TEST_F(A5GameTest, TheHuntIsTakenInTheTownAndGoesOnTheWayInTheFields)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "hosttest goto 109\nlevel 109\ntalk 511\nendtalk\nhosttest queststate 31 1\n"
                  "talk 511\nheard 511 20077\nendtalk\nhosttest goto 110\nlevel 110\nquest 31 1\n",
                  ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    const BotResult host = StopHost();
    const std::string t = SlurpFile(trace);
    EXPECT_TRUE(HasLine(a, "npctext 20077 0")) << a;
    EXPECT_TRUE(HasLine(a, "heard 20077 from unit " + std::to_string(Number(a, "talking to NPC ")))) << a;
    EXPECT_TRUE(Traced(t, "quest 31 state 2 status 1 detail 0")) << t;
    EXPECT_TRUE(Traced(t, "quest 31 state 3 status 1 detail 0")) << t;
    EXPECT_TRUE(Traced(t, "flag 1 35 2")) << t;
    EXPECT_TRUE(Traced(t, "flag 1 35 3")) << t;
    EXPECT_TRUE(HasLine(host.out, "quest claims refused: 0")) << host.out;
}

// A rescuer owed the reward for fourteen freed hears the chieftain's reward speech and gets two
// runes; the furrier, once the captive was found, hands out the prison's item and the status
// follows at the talk's end.
TEST_F(A5GameTest, TheRescuersRunesAndThePrisonsItemAreHandedOutInTheTown)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "hosttest goto 109\nlevel 109\nhosttest questflag 36 1 1\nhosttest questflag 36 13 1\n"
                  "hosttest questflag 36 6 1\ntalk 515\nheard 515 20110\nendtalk\nhosttest queststate 33 4\n"
                  "talk 513\nheard 513 20127\nendtalk\ntalk 513\nendtalk\nquest 33 4\n",
                  ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    StopHost();
    const std::string t = SlurpFile(trace);
    EXPECT_NE(a.find(" r07 "), std::string::npos) << a;
    EXPECT_NE(a.find(" r08 "), std::string::npos) << a;
    EXPECT_EQ(a.find(" r09 "), std::string::npos) << "fourteen freed: two runes\n" << a;
    EXPECT_TRUE(Traced(t, "flag 1 36 0")) << t;
    EXPECT_NE(a.find(" ice "), std::string::npos) << a;
    EXPECT_TRUE(Traced(t, "quest 33 state 4 status 4 detail 0")) << t;
    // With the item in the game the furrier offers it no more.
    const std::size_t second = a.rfind("talking to NPC ");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(a.find("npctext 20127", second), std::string::npos) << a;
}

// The last boss killed in its level credits the bot there: the quest's flags, its gold, the
// quest's end; the save it is sent back holds the flags when it comes again.
TEST_F(A5GameTest, TheLastBossKilledInItsLevelCreditsTheBotAndTheSaveHoldsIt)
{
    const std::string trace = StartTracedHost();
    const std::string file = dir_.file("Alba.vrs");
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "hosttest goto 132\nlevel 132\nhosttest queststate 36 2\nhosttest monster 544\n"
                  "hosttest killall\nquestflags 0\n",
                  "--save " + file}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_TRUE(HasLine(a, "host: killed 1")) << a;
    EXPECT_NE(a.find(" gld at "), std::string::npos) << "the credited bot's gold\n" << a;
    const std::vector<BotResult> again = RunBots({{"Alba", "war", "questflags 40\n", "--char " + file}});
    ASSERT_EQ(again[0].status, 0) << again[0].out;
    StopHost();
    const std::string t = SlurpFile(trace);
    EXPECT_TRUE(Traced(t, "flag 1 40 13")) << t;
    EXPECT_TRUE(Traced(t, "flag 1 40 0")) << t;
    EXPECT_TRUE(Traced(t, "quest 36 state 5 status 4 detail 0")) << t;
    const std::string& b = again[0].out;
    const std::size_t at = b.find("\nquestflags 40 ");
    ASSERT_NE(at, std::string::npos) << b;
    const std::size_t end = std::min(b.find('\n', at + 1), b.size());
    const std::string flags = std::string(b.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                          b.begin() + static_cast<std::ptrdiff_t>(end)) +
                              " ";
    EXPECT_NE(flags.find(" 0 "), std::string::npos) << flags;
    EXPECT_NE(flags.find(" 13 "), std::string::npos) << flags;
}
} // namespace
