// A right-hand aura as a new user meets it: the server starts it when the hand's skill is set,
// and the cast that follows pays nothing and makes nothing the own client hears of, so the bot
// judges it by the aura's state on its player. A passive skill's state is not saved: the
// server puts it on again when the character joins.
#include "bot_fixture.h"

namespace
{
TEST_F(BotGameTest, AWardensRightHandAuraIsOnFromItsSelectionAndItsCastSaysSo)
{
    const std::string file = dir_.file("Wrd.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 12 Wrd wrd " + file).status, 0);
    StartHost();
    auto bots = RunBots({{"Wrd", "wrd",
                          "learn Resolve\nlearn ThornsAura\nwaypoint 3\nlevel 3\nwait 25\ncast ThornsAura 0 0 "
                          "right\nstates 0\n",
                          "--char " + file + " --waypoints 1 --save " + dir_.file("WrdBack.vrs")}});
    ASSERT_TRUE(NoJoinRefused(bots));
    const std::string& out = bots[0].out;
    EXPECT_EQ(bots[0].status, 0) << out;
    EXPECT_TRUE(HasLine(out, "cast ThornsAura started (aura state 221 on)")) << out;
    // The state is the server's: the bot's list of its own player's states holds it.
    const std::size_t own = out.find("\nstates own ");
    ASSERT_NE(own, std::string::npos) << out;
    EXPECT_NE(out.substr(own, out.find('\n', own + 1) - own).find(" 221"), std::string::npos) << out;

    // Joining again: the passive Resolve's state 33 is on before the player does anything.
    bots = RunBots({{"Wrd", "wrd", "wait 10\nstates 0\n", "--char " + dir_.file("WrdBack.vrs")}});
    const std::string& again = bots[0].out;
    EXPECT_EQ(bots[0].status, 0) << again;
    const std::size_t back = again.find("\nstates own ");
    ASSERT_NE(back, std::string::npos) << again;
    EXPECT_NE((again.substr(back, again.find('\n', back + 1) - back) + " ").find(" 33 "), std::string::npos)
        << again;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
