// A right-hand aura as a new user meets it: the server starts it when the hand's skill is set,
// and the cast that follows pays nothing and makes nothing the own client hears of, so the bot
// judges it by the aura's state on its player.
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
                          "--char " + file + " --waypoints 1"}});
    ASSERT_TRUE(NoJoinRefused(bots));
    const std::string& out = bots[0].out;
    EXPECT_EQ(bots[0].status, 0) << out;
    EXPECT_TRUE(HasLine(out, "cast ThornsAura started (aura state 221 on)")) << out;
    // The state is the server's: the bot's list of its own player's states holds it.
    const std::size_t own = out.find("\nstates own ");
    ASSERT_NE(own, std::string::npos) << out;
    EXPECT_NE(out.substr(own, out.find('\n', own + 1) - own).find(" 221"), std::string::npos) << out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
