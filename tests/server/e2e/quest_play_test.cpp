// The test client's quest verbs and the host's level commands against a hosted game: a talk to
// the elder opens with the speech list and the flags the host sends, the client's word that a
// speech was heard and the talk's end go out, and the host moves the player to a field, fills
// it, empties it and takes it to the next act.
#include <gtest/gtest.h>

#include <string>

#include "bot_fixture.h"

namespace
{
// A line that begins with the prefix.
bool sHasPrefix(const std::string& out, const std::string& prefix)
{
    return ("\n" + out).find("\n" + prefix) != std::string::npos;
}

TEST_F(BotGameTest, QuestVerbsTalkAndTheHostsLevelCommandsMoveFillAndClear)
{
    hostExtra_ = "--test-commands";
    StartHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "talk 155\nquestflags 7\nheard 155 0\nendtalk\nquests\nsignals\n"
                  "hosttest goto 2\nlevel 2\nhosttest populate\noperate 1\n"
                  "hosttest killall\nhosttest killall\nhosttest goto 40\nlevel 40\n"
                  "events\n",
                  ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    // The talk: the elder's menu, then the speech list and the flags that come with it.
    EXPECT_TRUE(sHasPrefix(a, "talking to NPC ")) << a;
    EXPECT_TRUE(sHasPrefix(a, "npctexts ")) << a;
    EXPECT_TRUE(sHasPrefix(a, "questflags 7")) << a;
    EXPECT_TRUE(sHasPrefix(a, "gameflags 7")) << a;
    EXPECT_TRUE(sHasPrefix(a, "heard 0 from unit ")) << a;
    EXPECT_TRUE(sHasPrefix(a, "endtalk ")) << a;
    // The level commands: a field of this act, all its rooms, every monster in it once.
    EXPECT_TRUE(HasLine(a, "host: goto 2")) << a;
    EXPECT_TRUE(HasLine(a, "on level 2")) << a;
    EXPECT_GT(Number(a, "host: populated "), 1) << a;
    EXPECT_TRUE(sHasPrefix(a, "operated ")) << a; // a casket of the field opens
    const long killed = Number(a, "host: killed ");
    EXPECT_GT(killed, 0) << a;
    EXPECT_TRUE(HasLine(a, "host: killed 0")) << "the second finds none alive\n" << a;
    // The next act's town, as its travel takes a player there.
    EXPECT_TRUE(HasLine(a, "act 1")) << a;
    EXPECT_TRUE(HasLine(a, "on level 40")) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_GE(Number(host.out, "monsters killed: "), killed) << host.out;
}
} // namespace
