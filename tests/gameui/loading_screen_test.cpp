// The loading screen's frames: the bar by game type and act change, the last frame kept, the
// end twice, and no picture at all.
#include "gameui_fixture.h"

#include "client/act/ui_entries.h"
#include "client/game/game_session.h"
#include "client/handlers/game_handlers.h"
#include "gameui/gameui_install.h"
#include "gameui/loading_screen.h"

namespace
{
class LoadingScreen : public GameUiTest
{
  protected:
    void TearDown() override
    {
        UiEndLoadingScreen();
        SetGameLeaving(false);
        SetGameType(GAME_SINGLE);
        GameUiTest::TearDown();
    }
};

TEST_F(LoadingScreen, TheBarShowsInHostedAndRemoteGamesOutsideAnActChange)
{
    struct Case
    {
        int type;
        bool leaving, bar;
    };
    const Case cases[] = {{GAME_SINGLE, false, false},     {GAME_SINGLE_DELAYED, false, false},
                          {GAME_REALM_JOIN, false, false}, {GAME_HOST_OPEN, false, true},
                          {GAME_JOIN_TCP, false, true},    {GAME_HOST_TCP, true, false}};
    for (const Case& c : cases)
    {
        SetGameType(c.type);
        SetGameLeaving(c.leaving);
        UiOpenLoadingScreen();
        EXPECT_EQ(UiLoadingNextFrame().bar, c.bar) << c.type << " " << c.leaving;
        UiEndLoadingScreen();
    }
}

TEST_F(LoadingScreen, WithoutItsPictureTheScreenShowsTheBarAloneAndEndsTwice)
{
    SetGameType(GAME_JOIN_TCP);
    UiOpenLoadingScreen(); // no game data: no picture
    EXPECT_TRUE(UiIsLoadingScreenShown());
    for (int i = 0; i < 5; ++i)
        UiShowLoadingProgress(1);
    UiSetLoadingProgress(3, 4);
    const LoadingFrame f = UiLoadingNextFrame();
    EXPECT_TRUE(f.bar);
    EXPECT_EQ(f.frame, -1);
    EXPECT_EQ(f.progress, 192u);
    UiEndLoadingScreen();
    EXPECT_FALSE(UiIsLoadingScreenShown());
    UiEndLoadingScreen();
    EXPECT_FALSE(UiIsLoadingScreenShown());
    UiSetLoadingProgress(9, 4); // a count past its total stays a full bar
    EXPECT_EQ(UiGetLoadingProgress(), 256u);
    UiSetLoadingProgress(1, 0);
    EXPECT_EQ(UiGetLoadingProgress(), 0u);
}
} // namespace

#include "ui/ui_archive.h"

namespace
{
TEST_F(LoadingScreen, MoreStepsThanFramesKeepTheLastFrameAndSinglePlayerHasNoBar)
{
    ASSERT_TRUE(VrWinArchiveOpenGameData());
    SetGameType(GAME_SINGLE);
    UiOpenLoadingScreen();
    EXPECT_EQ(UiLoadingNextFrame().frame, 0);
    EXPECT_FALSE(UiLoadingNextFrame().bar);
    for (int i = 0; i < 10; ++i)
        UiShowLoadingProgress(1);
    EXPECT_EQ(UiLoadingNextFrame().frame, 3); // the sample picture has four frames
    UiEndLoadingScreen();
    EXPECT_FALSE(UiIsLoadingScreenShown());
    VrWinArchiveCloseGameData();
}
} // namespace

// The client's messages open and end the screen: an act change shows it without its bar, the
// game's start ends it, and an act's load shows it again with the act named for its palette.
TEST_F(LoadingScreen, TheClientsMessagesOpenAndEndIt)
{
    GameUiInstall();
    SetGameType(GAME_HOST_OPEN);
    const std::uint8_t unload[1] = {0xB0};
    SCmdUnloadGame(unload, 1);
    ASSERT_TRUE(UiIsLoadingScreenShown());
    EXPECT_FALSE(UiLoadingNextFrame().bar);
    ClientUiEndLoadingScreen();
    EXPECT_FALSE(UiIsLoadingScreenShown());
    ClientUiEndLoadingScreen(); // ending twice is harmless
    SetGameLeaving(false);
    // A load act message the client cannot build still showed the screen first.
    const std::uint8_t load[12] = {0x03, 9};
    SCmdLoadAct(load, 12);
    EXPECT_TRUE(UiIsLoadingScreenShown());
    EXPECT_TRUE(UiLoadingNextFrame().bar);
    GameSessionShutdown();
    EXPECT_FALSE(UiIsLoadingScreenShown());
    ClientSetUiEntries(ClientUiEntries{});
}
