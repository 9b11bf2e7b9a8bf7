// The screens after a completed game: the expansion's rule and the progress it writes, the
// layout, the button and keys that end the screen, and the exit reason a completed game
// no longer takes.
#include "client_fixture.h"

#include "client/core/client_env.h"
#include "client/game/end_screen.h"
#include "client/act/game_act.h"
#include "client/handlers/game_handlers.h"

namespace
{
class EndScreen : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::snprintf(settings_.NAME, sizeof settings_.NAME, "Tester");
        ClientFreshState(settings_);
        // The rules run without a movie host: a host another test wired would open the movie
        // and media archives and leave them open for the tests after.
        ClientSetMovieHost({});
        ClientResetScreen(); // 640 x 480 without a renderer
        EndScreenResetFlags();
        ClientResetGameFlags();
    }
    void TearDown() override
    {
        EndScreenResetFlags();
        ClientResetGameFlags();
        GameSessionReset();
        ClientSetLaunchSettings(nullptr); // the record is this fixture's
    }
    void Difficulty(std::uint8_t d)
    {
        const std::uint8_t flags[8] = {0x01, d, 0, 0, 0, 0, 1, 1};
        SCmdGameFlags(flags, 8);
    }
    LaunchSettings settings_{};
};
} // namespace

TEST_F(EndScreen, TheExpansionScreenShowsByDifficultyAndProgress)
{
    struct Case
    {
        std::uint32_t difficulty;
        int progress; // bits 8 to 12 before
        bool shown;
    };
    const Case cases[] = {
        {0, 0, true},   {0, 8, false}, {0, 12, false}, {0, 9, true},  {1, 8, true},
        {1, 12, false}, {1, 13, true}, {2, 12, true},  {2, 17, true},
    };
    for (const Case& c : cases)
    {
        const auto word = static_cast<std::uint16_t>((c.progress << 8) | 0xE0FF);
        EXPECT_EQ(EndScreenExpansionShown(c.difficulty, word), c.shown) << c.difficulty << " " << c.progress;
        const std::uint16_t after = EndScreenExpansionProgress(c.difficulty, word);
        EXPECT_EQ((after >> 8) & 0x1F, 4 * c.difficulty + 5) << c.difficulty;
        EXPECT_EQ(after & 0xE0FF, 0xE0FF) << "the other bits are kept";
    }
    EXPECT_EQ(EndScreenTitleRank(0, false), 4);
    EXPECT_EQ(EndScreenTitleRank(1, true), 10);
    EXPECT_EQ(EndScreenTitleRank(2, false), 12);
    EXPECT_EQ(EndScreenTitleRank(2, true), 15);
}

// Completing the game writes difficulty + 1 into bits 10 to 12 and clears 8 and 9; the exit
// reason that follows is not shown over the game's own screens, though the game still ends.
TEST_F(EndScreen, ACompletedGameStoresItsProgressAndTakesNoExitReason)
{
    Difficulty(1);
    settings_.StartStatusWord = 0x0320; // progress bits 8 and 9 set, expansion bit kept
    StoreDifficultyProgress();
    EXPECT_TRUE(IsGameCompleted());
    EXPECT_EQ(settings_.StartStatusWord, 0x0820);
    EXPECT_FALSE(GetGameQuitFlag());
    SetGameExitState(7);
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE);
    // A lost connection still ends it: the game's screens follow, it is not held in play.
    EXPECT_TRUE(GetGameQuitFlag());

    // The outro played in the game: the rule runs without a screen here (difficulty 1 with
    // progress 12), writes the progress and leaves no flag for the next game.
    EndScreenResetFlags();
    SetPlayExpansionOutro(true);
    settings_.StartStatusWord = 0x0C20;
    RunEndScreens();
    EXPECT_EQ(settings_.StartStatusWord, 0x0920);
    EXPECT_FALSE(IsEndScreenShown());
    EXPECT_FALSE(IsPlayExpansionOutro());
    EXPECT_EQ(EndScreenFrames(), 0u) << "no screen was shown";
}

// The expansion's last movie, shown in the game, ends it with the end screen to follow.
TEST_F(EndScreen, TheExpansionsLastMovieLeavesTheGameForItsScreen)
{
    SetPlayExpansionOutro(true);
    PlayMovie(7);
    EXPECT_TRUE(IsEndScreenShown());
    EXPECT_FALSE(IsPlayExpansionOutro());
    EXPECT_TRUE(IsLeaveRequested());
    EXPECT_EQ(GetQuitToDesktop(), 0);
}

TEST_F(EndScreen, TheLayoutOfBothScreens)
{
    const EndScreenLayout classic = EndScreenGetLayout(false, 800, 600, false);
    ASSERT_EQ(classic.pictureCount, 8);
    EXPECT_EQ(classic.pictures[2].y, 599);
    EXPECT_EQ(classic.pictures[5].x, 656);
    EXPECT_EQ(classic.pictures[7].y, 600);
    ASSERT_EQ(classic.textCount, 5);
    EXPECT_EQ(classic.texts[1].stringId, 5099) << "the classic screen's second line";
    EXPECT_EQ(classic.texts[4].y, 277);
    const EndScreenLayout expansion = EndScreenGetLayout(true, 800, 600, true);
    ASSERT_EQ(expansion.pictureCount, 12);
    EXPECT_EQ(expansion.pictures[11].x, 768);
    EXPECT_EQ(expansion.pictures[11].y, 600);
    EXPECT_EQ(expansion.texts[0].y, 100);
    EXPECT_EQ(expansion.texts[3].y, 357);
    EXPECT_EQ(expansion.buttonX, 352);
    EXPECT_EQ(expansion.buttonY, 520);
    EXPECT_EQ(expansion.buttonTextY, 514) << "a pressed button's text moves down 2";
}

// On 640 x 480 the button covers x 272 to 368 and y 368 to 400.
TEST_F(EndScreen, TheButtonsReleaseInsideOrAFreshKeyEndsIt)
{
    EXPECT_EQ(DrawEndGameScreen(0), 0u);
    EXPECT_NE(std::string(EndScreenLastText()).find("Tester\n"), std::string::npos) << "the character's name";
    EndScreenOnButtonDown(369, 380);
    EXPECT_FALSE(EndScreenIsPressed()) << "right of the button";
    EndScreenOnButtonDown(368, 400);
    EXPECT_TRUE(EndScreenIsPressed());
    EndScreenOnButtonUp(300, 401);
    EXPECT_FALSE(EndScreenIsPressed());
    EXPECT_FALSE(EndScreenIsDone()) << "released below the button";
    EndScreenOnButtonUp(300, 380);
    EXPECT_FALSE(EndScreenIsDone()) << "a release without a press";
    EndScreenOnButtonDown(272, 368);
    EndScreenOnButtonUp(300, 380);
    EXPECT_TRUE(EndScreenIsDone());
    SetQuitToDesktop(1);
    EXPECT_EQ(DrawEndGameScreen(0), 1u);
    EXPECT_EQ(GetQuitToDesktop(), 0);

    EndScreenResetFlags();
    EndScreenOnKey(std::uintptr_t{1} << 30);
    EXPECT_FALSE(EndScreenIsDone()) << "an auto-repeat";
    EndScreenOnKey(1);
    EXPECT_TRUE(EndScreenIsDone());
}
