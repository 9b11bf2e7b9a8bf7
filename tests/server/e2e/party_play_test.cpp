// Scripted clients forming a party in a hosted game: one invites, the other accepts, and
// both rosters show them in one party; verbs that name nobody fail with their reason.
#include "bot_fixture.h"

namespace
{
class PartyPlayTest : public BotGameTest
{
};

TEST_F(PartyPlayTest, AnInvitationTheOtherAcceptsPutsBothInOneParty)
{
    StartHost();
    // Fenna made the game, and her leave ends it: she stays until Gale has heard her and gone.
    auto bots = RunBots(
        {{"Fenna", "war",
          "see Gale 750\ninvite Gale 750\ninparty Gale 750\nsay joined\nhear Gale joined\ngone Gale 3000\n", ""},
         {"Gale", "war",
          "see Fenna 750\nacceptparty Fenna 750\ninparty Fenna 750\nsay joined\nhear Fenna joined\n", ""}});
    const std::string &f = bots[0].out, &g = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << f;
    ASSERT_EQ(bots[1].status, 0) << g;
    EXPECT_NE(f.find("invited Gale: party state "), std::string::npos) << f;
    EXPECT_TRUE(HasLine(g, "accepted the invitation of Fenna")) << g;
    EXPECT_NE(f.find("Gale is in the party "), std::string::npos) << f;
    EXPECT_NE(g.find("Fenna is in the party "), std::string::npos) << g;
    // Nobody by that name, or no invitation: each fails with its reason.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"invite Nobody 25\n", "does not know Nobody"},
        {"hostile Nobody\n", "does not know Nobody"},
        {"see Hale 750\nacceptparty Hale 25\n", "Hale did not invite the bot"},
        {"see Hale 750\ninparty Hale 25\n", "Hale is not in the bot's party"},
    };
    std::vector<BotSpec> specs;
    for (std::size_t i = 0; i < refused.size(); ++i)
        specs.push_back({std::string("Ilsa") + char('a' + i), "war", refused[i].first, ""});
    // Hale stays until both that look for it have checked and gone, however slow their joins.
    specs.push_back({"Hale", "war", "gone Ilsac 3000\ngone Ilsad 3000\n", ""});
    bots = RunBots(specs);
    for (std::size_t i = 0; i < refused.size(); ++i)
    {
        EXPECT_EQ(bots[i].status, 1) << bots[i].out;
        EXPECT_NE(bots[i].out.find(refused[i].second), std::string::npos) << bots[i].out;
    }
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
