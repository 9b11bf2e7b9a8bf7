// The shell's pump with SDL events pushed by the test, seen by a window as the game sees them.
#include "platform/window_fixture.h"

#include "platform/vid_driver.h"
#include "platform/process_quit.h"
#include "shell/shell.h"
#include "shell/text_input.h"

namespace
{
// Adds the shell to the window fixture. The base is set up first and torn down last, so the pump
// hook and the input flag are in place only while the base's state exists.
class ShellEvents : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ShellResetEventState();
        // Reading the request also clears it, so this drops one left behind by an earlier test.
        ShellTakeDisplaySwitchRequest();
        ShellSetInputToGame(true);
        // The pump calls this hook, which is how events pushed into SDL's queue reach the test's
        // window during RunLoop.
        EmuSetPumpHook(PumpPlatformEvents);
    }
    void TearDown() override
    {
        EmuSetPumpHook(nullptr);
        ShellSetInputToGame(false);
        ShellResetEventState();
        WindowTest::TearDown();
    }
    // Pushing an event doesn't change SDL's own keyboard state, so the modifiers have to be
    // written into the event itself.
    static void ModKey(SDL_Scancode scancode, bool down, Uint16 mod)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        e.key.keysym.mod = mod;
        Push(e);
    }
    static std::vector<UINT> Kinds(const std::vector<Seen>& seen)
    {
        std::vector<UINT> kinds;
        for (const Seen& s : seen)
            kinds.push_back(s.message);
        return kinds;
    }
};
// A list at namespace scope keeps its array for the whole program, so it can be handed to Only in
// several tests.
const std::initializer_list<UINT> kButtons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
} // namespace

TEST_F(ShellEvents, ButtonsAreReportedOncePerChangeAndCommandClickIsTheRightButton)
{
    MakeWindow(0, 0, 300, 300);
    Take();
    Button(SDL_BUTTON_LEFT, true, 10, 10);
    Button(SDL_BUTTON_LEFT, true, 10, 10); // a second report of the same state
    Button(SDL_BUTTON_LEFT, false, 10, 10);
    ModKey(SDL_SCANCODE_LGUI, true, KMOD_LGUI);
    Button(SDL_BUTTON_LEFT, true, 20, 20);
    ModKey(SDL_SCANCODE_LGUI, false, KMOD_NONE); // let go of Command before the button
    Button(SDL_BUTTON_LEFT, false, 20, 20);
    RunLoop();
    // Five button events give four messages: the repeated press is dropped. The second click stays
    // a right click to its end, although Command was up by the time of its release; otherwise the
    // game would be left with its right button held.
    EXPECT_EQ(Kinds(Only(Take(), kButtons)),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(ShellEvents, NothingReachesTheGameWhileTheFlagIsClear)
{
    MakeWindow(0, 0, 300, 300);
    Take();
    // Cleared after the window is made and before any input, so neither the buttons nor the keys,
    // nor the characters made from them, may arrive.
    ShellSetInputToGame(false);
    Click(10, 10);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    RunLoop();
    EXPECT_TRUE(Only(Take(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR}).empty());
}

TEST_F(ShellEvents, FocusLossReleasesHeldButtons)
{
    MakeWindow(0, 0, 300, 300);
    Take();
    Button(SDL_BUTTON_RIGHT, true, 10, 10);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    Button(SDL_BUTTON_RIGHT, false, 10, 10); // the late release is not reported again
    RunLoop();
    // Exactly one release: it comes from the loss of focus, and the real one that follows finds
    // the button already up.
    EXPECT_EQ(Kinds(Only(Take(), kButtons)), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

namespace
{
// Kept outside the test because the driver's hooks are plain functions without a context argument.
int sSuspends = 0, sResumes = 0;
int sCountSuspend() { return ++sSuspends, 1; }
int sCountResume() { return ++sResumes, 1; }
} // namespace

TEST_F(ShellEvents, FocusLossAndGainSuspendAndResume)
{
    MakeWindow(0, 0, 300, 300);
    RecordAll() = true;
    Take();
    ASSERT_TRUE(ZVidDriverSelect(0));
    ZVidDriverCurrent()->ops->setSuspendHooks(sCountSuspend, sCountResume);
    // Zeroed after the hooks are installed, so calls made before this point don't count.
    sSuspends = sResumes = 0;
    // Text input is started so that the loss of focus has something to suspend and the gain
    // something to bring back.
    BeginTextInput();
    auto focus = [](Uint8 event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        Push(e);
    };
    Button(SDL_BUTTON_LEFT, true, 10, 10);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    RunLoop();
    EXPECT_TRUE(TextInputSuspended());
    EXPECT_EQ(sSuspends, 1);
    std::vector<Seen> seen = Only(Take(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_ACTIVATEAPP});
    // Fatal, because the lines below index into the list. Press, release and WM_ACTIVATEAPP with 0
    // are expected in that order; with 1 the same message later reports the return of focus.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_LBUTTONUP)); // released before the game is told
    EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(seen[2].wParam, 0u);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    RunLoop();
    EXPECT_FALSE(TextInputSuspended());
    EXPECT_TRUE(TextInputActive());
    EXPECT_EQ(sResumes, 1);
    seen = Only(Take(), {WM_ACTIVATEAPP});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 1u);
    EndTextInput();
    // The hooks are taken out so that later tests don't call the counters through the driver.
    ZVidDriverCurrent()->ops->setSuspendHooks(nullptr, nullptr);
}

TEST_F(ShellEvents, TheShellsKeysAreTakenBeforeTheGame)
{
    HWND window = MakeWindow(0, 0, 300, 300);
    Take();
    ModKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
    ModKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    ModKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    ModKey(SDL_SCANCODE_LALT, false, KMOD_NONE);
    RunLoop();
    // One press of Alt+Return makes one request. The first call takes it and the second finds
    // nothing.
    EXPECT_TRUE(ShellTakeDisplaySwitchRequest());
    EXPECT_FALSE(ShellTakeDisplaySwitchRequest());
    // Alt itself may still reach the game, so the check looks at the key code and not for an empty
    // list. Releases are included: a release without its press would be just as wrong.
    for (const Seen& s : Only(Take(), {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR}))
        EXPECT_NE(s.wParam, VK_RETURN) << "Return reached the game with " << s.message;

    // With the shell's menus disabled the same keys are the game's.
    DisableShellMenus();
    // The modifier in the event is enough here; Alt's own press isn't pushed again.
    ModKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    ModKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    RunLoop();
    EnableShellMenus();
    EXPECT_FALSE(ShellTakeDisplaySwitchRequest());
    bool returned = false;
    for (const Seen& s : Only(Take(), {WM_KEYDOWN, WM_SYSKEYDOWN}))
        returned |= s.wParam == VK_RETURN;
    EXPECT_TRUE(returned);

    // Super+I asks the window's owner for the about box (message 930); the I is not the game's.
    SetActiveWindow(window);
    // Drops what activating the window sent, so the messages counted below come from the keys.
    Take();
    ModKey(SDL_SCANCODE_LGUI, true, KMOD_LGUI);
    ModKey(SDL_SCANCODE_I, true, KMOD_LGUI);
    ModKey(SDL_SCANCODE_I, false, KMOD_LGUI);
    ModKey(SDL_SCANCODE_LGUI, false, KMOD_NONE);
    RunLoop();
    const std::vector<Seen> about = Take();
    EXPECT_EQ(Only(about, {930}).size(), 1u);
    for (const Seen& s : Only(about, {WM_KEYDOWN, WM_KEYUP, WM_CHAR}))
        EXPECT_NE(s.wParam, WPARAM('I')) << s.message;

    // Closing the window (or Super+Q) reaches the game as Alt+F4, whatever the flag; a quit
    // after the window's close is the user's, one on its own (a signal SDL caught) the program's.
    ShellSetInputToGame(false);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The pass with the close comes first and should give Alt+F4 without marking the process as
    // quitting. In the second pass the quit stands alone and should set that mark; by then the
    // window is gone, so no Alt+F4 is asked for.
    for (bool closed : {true, false})
    {
        SCOPED_TRACE(closed);
        // The flag outlasts a pass, so it is cleared before each one and again at the end for the
        // tests that follow.
        SetProcessQuitting(false);
        if (closed)
            Push(close);
        Push(quit);
        RunLoop();
        bool altF4 = false;
        for (const Seen& s : Take())
            altF4 |= s.message == WM_SYSKEYDOWN && s.wParam == VK_F4;
        EXPECT_TRUE(altF4 || !closed) << "the first Alt+F4 closed the window";
        EXPECT_EQ(IsProcessQuitting(), !closed);
    }
    SetProcessQuitting(false);
}
