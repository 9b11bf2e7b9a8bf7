// A scripted client spends stat points and sets a hotkey in a hosted game; after it leaves
// and joins again with the character the host saved, both are as it left them.
#include "bot_fixture.h"
#include "char_gold.h"

namespace
{
constexpr std::uint16_t kStrength = 0, kFreePoints = 4;

TEST_F(BotGameTest, SpentStatPointsAndAHotkeySurviveLeavingAndJoiningAgain)
{
    StartHost();
    const std::string first = dir_.file("Alba.vrs"), played = dir_.file("Alba2.vrs"),
                      again = dir_.file("Alba3.vrs");
    auto bots = RunBots({{"Alba", "war", "wait 10\n", "--save " + first}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    const std::int32_t strength = CharacterStat(first, kStrength);
    ASSERT_GT(strength, 0);
    SetCharacterStat(first, kFreePoints, 3);

    bots =
        RunBots({{"Alba", "war",
                  "stat strength " + std::to_string(strength + 1) + "\nstat strength\nhotkey 5 0 left\nwait 10\n",
                  "--char " + first + " --save " + played}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "stat strength " + std::to_string(strength + 2))) << bots[0].out;
    EXPECT_EQ(CharacterStat(played, kStrength), strength + 2);
    EXPECT_EQ(CharacterStat(played, kFreePoints), 1);

    // Joined again: the hotkey comes back, and the last point goes on top of the others.
    bots = RunBots({{"Alba", "war", "stat strength " + std::to_string(strength + 3) + "\nwait 10\n",
                     "--char " + played + " --save " + again}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "hotkey 5: skill 0 left")) << bots[0].out;
    EXPECT_LE(CharacterStat(again, kFreePoints), 0) << "no point left";
    EXPECT_EQ(CharacterStat(again, kStrength), strength + 3);
}
} // namespace
