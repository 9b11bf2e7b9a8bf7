// Platform mouse and key events pushed through SDL reach the window procedures
// as the screens expect: routing, capture, double clicks, coalesced moves,
// timers, queue order, and key-down/char/key-up with repeat and Caps Lock.
#include "window_fixture.h"

#include <thread>

namespace
{
// Takes the capture on a press and gives it up on the release, then passes the message on to the
// recording procedure so that it still appears in the log. A window has to be switched to this
// procedure by SetWindowLong.
LRESULT CaptureProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_LBUTTONDOWN)
        SetCapture(w);
    if (m == WM_LBUTTONUP)
        ReleaseCapture();
    return WindowTest::RecordingProc(w, m, wp, lp);
}

// Counts the callback's runs. It outlives a single test, so the test sets it to zero before use.
int sTimerCalls = 0;
void CountingTimer(HWND, UINT, std::uintptr_t, DWORD) { ++sTimerCalls; }
} // namespace

using Input = WindowTest;

TEST_F(Input, MouseRoutesToWindowUnderPointAndFollowsCapture)
{
    HWND w = MakeWindow(100, 100, 200, 150);
    // The child's origin on the screen is (120, 130): the parent's (100, 100) plus (20, 30).
    HWND child = MakeWindow(20, 30, 50, 40, WS_CHILD | WS_VISIBLE, w);
    // This changes the procedure of the parent alone. The child keeps its class's procedure and so
    // never captures the mouse.
    SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CaptureProc));
    // Taking the log and dropping it removes the messages of window creation, so the counts below
    // cover the simulated input alone.
    Take();

    // Client coordinates are the screen point less the window's origin: (110, 120) becomes (10,
    // 20).
    Click(110, 120);
    Button(SDL_BUTTON_LEFT, true, 130, 140); // inside the child at (10, 10)
    // Without a capture, the move and the release at this point lie outside both windows and reach
    // neither. That is why the press is the child's sole message.
    Motion(900, 900);
    Button(SDL_BUTTON_LEFT, false, 900, 900);
    RunLoop();
    auto mouse = Only(Take(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK});
    ASSERT_EQ(mouse.size(), 3u) << "the child does not capture; its messages go to its own procedure";
    EXPECT_EQ(mouse[0].window, w);
    EXPECT_EQ(mouse[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(mouse[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(mouse[1].message, WM_LBUTTONUP);
    EXPECT_EQ(mouse[2].window, child);
    EXPECT_EQ(mouse[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(mouse[2].lParam, MAKELPARAM(10, 10));

    // With the capture the pointer far outside still reaches the window, in its client coordinates.
    Button(SDL_BUTTON_LEFT, true, 150, 110);
    Motion(900, 900);
    Button(SDL_BUTTON_LEFT, false, 900, 900);
    // By the time this move is delivered the release has ended the capture, and no test window
    // lies under the point.
    Motion(901, 901);
    RunLoop();
    auto captured = Only(Take(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE});
    ASSERT_EQ(captured.size(), 2u) << "the move after release goes to the desktop";
    EXPECT_EQ(captured[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(captured[1].message, WM_LBUTTONUP);
    // Coordinates are not limited to the client area: 900 - 100 gives 800 on both axes.
    EXPECT_EQ(captured[1].lParam, MAKELPARAM(800, 800));
    EXPECT_EQ(GetCapture(), nullptr);
}

// Each case clicks once, optionally waits, then clicks twice at an offset. The third press tells
// whether a finished pair is forgotten or a failed pair leaves its second press as the start of a
// new one.
TEST_F(Input, DoubleClicksWithinTimeAndDistance)
{
    HWND w = MakeWindow(0, 0, 300, 300);
    struct Case
    {
        int dx, dy;
        DWORD dblTicks;
        int waitMs;
        bool doubled;
    };
    // An offset of 3 pixels on either axis still makes a pair, in either direction; 4 pixels on
    // one axis does not.
    const Case cases[] = {
        {3, 3, DEFAULT_DOUBLE_CLICK_TICKS, 0, true},
        {-3, 0, DEFAULT_DOUBLE_CLICK_TICKS, 0, true},
        {4, 0, DEFAULT_DOUBLE_CLICK_TICKS, 0, false},
        {0, 4, DEFAULT_DOUBLE_CLICK_TICKS, 0, false},
        {0, 0, 1, 40, false}, // 16 ms allowed, 40 ms taken
    };
    for (const Case& c : cases)
    {
        EmuSetDblTime(c.dblTicks);
        Click(50, 50);
        // The first click is processed before the wait, so that the delay falls between the
        // presses.
        RunLoop();
        if (c.waitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
        // The last two clicks share one point and follow each other at once. A case that doubles
        // therefore gives down, double, down, and one that does not gives down, down, double.
        Click(50 + c.dx, 50 + c.dy);
        Click(50 + c.dx, 50 + c.dy);
        RunLoop();
        auto presses = Only(Take(), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
        ASSERT_EQ(presses.size(), 3u);
        EXPECT_EQ(presses[0].message, WM_LBUTTONDOWN);
        EXPECT_EQ(presses[1].message, c.doubled ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) << c.dx << "," << c.dy;
        // A third press after a double click starts a new pair.
        EXPECT_EQ(presses[2].message, c.doubled ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK);
        Click(250, 250); // break any pair before the next case
        RunLoop();
        Take();
    }
    // A class without double clicks never gets them.
    HWND button = MakeWindow(0, 0, 20, 20, WS_VISIBLE, nullptr, "Static");
    ASSERT_NE(button, nullptr);
    // The window is moved to x 400, clear of the 300 pixel wide one, so that the clicks at (405,
    // 5) land on it.
    SetWindowPos(button, nullptr, 400, 0, 20, 20, SWP_NOZORDER);
    Click(405, 5);
    Click(405, 5);
    // The events are turned into queued messages without being dispatched, because this class's
    // own procedure does not write to the test's log.
    EmuPumpPlatformEvents();
    MSG m;
    int downs = 0;
    // The range also takes in the button releases, so the presses are picked out by their message
    // number.
    while (PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE))
        downs += m.message == WM_LBUTTONDOWN;
    EXPECT_EQ(downs, 2);
    (void)w;
}

TEST_F(Input, MouseMovesCoalesceToTheNewest)
{
    HWND w = MakeWindow(0, 0, 300, 300);
    for (int i = 0; i < 100; ++i)
        Motion(i, 2 * i);
    // All hundred motions are pushed before the loop runs. A single move is left, carrying the
    // last position, i = 99: (99, 198).
    RunLoop();
    auto moves = Only(Take(), {WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, w);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(99, 198));
}

TEST_F(Input, WheelGoesToFocusWithDelta)
{
    HWND w = MakeWindow(0, 0, 300, 300);
    // The wheel event carries no position, so the focus alone decides which window receives it.
    SetFocus(w);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    Push(e);
    RunLoop();
    auto wheel = Only(Take(), {WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(wheel[0].window, w);
    // One notch is 120, so -2 becomes -240. The high word has to be read as a signed 16-bit value
    // to keep the direction.
    EXPECT_EQ(static_cast<std::int16_t>(HIWORD(wheel[0].wParam)), -240);
}

TEST_F(Input, Timers)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    // An id of 0 asks for an automatic one. The second call therefore creates another timer and
    // does not replace the first.
    std::uintptr_t first = SetTimer(w, 0, 0, nullptr);
    std::uintptr_t second = SetTimer(w, 0, 0, nullptr);
    EXPECT_EQ(first + 0, second + 1) << "automatic ids count down";
    EXPECT_TRUE(KillTimer(w, first));
    EXPECT_TRUE(KillTimer(w, second));
    EXPECT_FALSE(KillTimer(w, second));

    // A non-zero id is kept as given. With a period of 0 the timer is due at once, so the peek
    // finds it without waiting.
    EXPECT_EQ(SetTimer(w, 7, 0, nullptr), 7u);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 0);
    // Replacing a timer keeps one: a long period is not due.
    SetTimer(w, 7, 100000, nullptr);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(w, 7);

    // A callback timer fires inside the peek and is never a message.
    sTimerCalls = 0;
    SetTimer(w, 8, 0, CountingTimer);
    // The peek reports nothing although the timer was due, because the callback has already run
    // inside it.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(sTimerCalls, 1);
    KillTimer(w, 8);

    // A timer of no window gives messages that dispatch drops.
    SetTimer(nullptr, 9, 0, nullptr);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(DispatchMessage(&m), 0);
    KillTimer(nullptr, 9);

    // Destroying the window frees its timers.
    SetTimer(w, 10, 0, nullptr);
    DestroyWindow(w);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(Input, QueueOrderAndLimits)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    MSG m{};
    // Drains what creating the window left behind, so that the next call meets an empty queue.
    RunLoop();
    // GetMessage does not block here. On an empty queue it returns true with a WM_NULL record,
    // which a message loop must be able to dispatch harmlessly.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_NULL) << "nothing waiting gives an all-zero record";
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(DispatchMessage(&m), 0);

    // The three are queued in the reverse of the order in which they must come out: posted
    // messages first, then quit, then input.
    InjectInputMessage(WM_ACTIVATEAPP, 1, 0);
    PostQuitMessage(3);
    PostMessage(w, 2000, 1, 2);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, 2000u) << "posted before quit";
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0)) << "quit before input";
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // The quit request is used up once it has been returned, so later calls go on to the waiting
    // input.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_ACTIVATEAPP);
    EXPECT_EQ(m.hwnd, w) << "the active window";

    // A head outside the range hides later posted messages; input is still searched.
    PostMessage(w, 3000, 0, 0);
    PostMessage(w, 2000, 0, 0);
    InjectInputMessage(2000, 0, 0);
    // The filter looks at the first posted message alone. That is 3000, so the posted 2000 behind
    // it is not found, and the input message with the same number is returned.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 2000, 2000, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr) << "the input message, not the hidden posted one";
    // The posted 2000 is still waiting behind 3000, which is why the loop has to run before the
    // next step.
    EXPECT_FALSE(PeekMessage(&m, nullptr, 2000, 2000, PM_REMOVE));
    RunLoop();

    int accepted = 0;
    while (PostMessage(w, 2000, 0, 0))
        ++accepted;
    // The queue holds one message fewer than it has slots. The loop relies on PostMessage
    // returning false when the queue is full.
    EXPECT_EQ(accepted, static_cast<int>(MESSAGE_QUEUE_SLOTS) - 1);
    EXPECT_FALSE(PostMessage(nullptr, 2000, 0, 0));
    RunLoop();

    // After DestroyWindow its queued messages are WM_NULL for no window.
    PostMessage(w, 2001, 0, 0);
    DestroyWindow(w);
    // The message keeps its place in the queue but loses its number and window, so a later
    // dispatch cannot reach the destroyed window.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_NULL);
    EXPECT_EQ(m.hwnd, nullptr);
}

TEST_F(Input, KeyDownCharUpWithRepeat)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    // Keys are delivered to the focus, which the new window must hold before any are pushed.
    ASSERT_EQ(GetFocus(), w);
    Key(SDL_SCANCODE_A, true);
    // The third argument marks the press as an automatic repeat. It gives another key-down and
    // another character but no key-up, for five messages in all.
    Key(SDL_SCANCODE_A, true, true);
    Key(SDL_SCANCODE_A, false);
    RunLoop();
    auto keys = Only(Take(), {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    // The key message names the key, 0x41, whatever the case of the letter; the character message
    // carries the lower-case letter.
    EXPECT_EQ(keys[0].wParam, 0x41u);
    // The character sits in the second byte of lParam: 0x10000 plus 0x6100 gives 0x16100. Neither
    // of the low flag bits is set on a first press.
    EXPECT_EQ(keys[0].lParam, 0x10000 | ('a' << 8));
    EXPECT_EQ(keys[1].message, WM_CHAR);
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(keys[2].message, WM_KEYDOWN);
    EXPECT_EQ(keys[2].lParam & 2, 2) << "a repeat has the previous-state bit";
    EXPECT_EQ(keys[3].message, WM_CHAR);
    EXPECT_EQ(keys[4].message, WM_KEYUP);
    // The mask removes the character byte. What remains is bit 1 for the release and bit 2 for the
    // key having been down before.
    EXPECT_EQ(keys[4].lParam & 0xFFFF00FF, 1 | 2);
    EXPECT_EQ(GetKeyState(0x41), 0);
}

TEST_F(Input, ModifiersAndCharacters)
{
    MakeWindow(0, 0, 100, 100);
    struct Case
    {
        std::vector<SDL_Scancode> held;
        SDL_Scancode key;
        UINT vk;
        int character; // -1: no WM_CHAR
        // WM_NULL in the Alt case means that the loop still hands out a record with the key in
        // wParam, but with its message number cleared.
        UINT downMessage;
    };
    // Ctrl and the GUI key suppress the character of a letter but not that of Return. Keypad Enter
    // gives the same key code and character as Return.
    const Case cases[] = {
        {{SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_A, 0x41, 'A', WM_KEYDOWN},
        {{SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_1, 0x31, '!', WM_KEYDOWN},
        {{SDL_SCANCODE_LCTRL}, SDL_SCANCODE_S, 0x53, -1, WM_KEYDOWN},
        {{SDL_SCANCODE_LCTRL}, SDL_SCANCODE_RETURN, 0x0D, 13, WM_KEYDOWN},
        {{SDL_SCANCODE_LGUI}, SDL_SCANCODE_Q, 0x51, -1, WM_KEYDOWN},
        {{SDL_SCANCODE_LGUI}, SDL_SCANCODE_RETURN, 0x0D, 13, WM_KEYDOWN},
        {{}, SDL_SCANCODE_KP_ENTER, 0x0D, 13, WM_KEYDOWN},
        {{}, SDL_SCANCODE_LEFT, 0x25, -1, WM_KEYDOWN},
        {{SDL_SCANCODE_LALT}, SDL_SCANCODE_X, 0x58, -1, WM_NULL},
    };
    for (const Case& c : cases)
    {
        // The modifiers go down before the key and come up after it, so both of its events happen
        // while they are held.
        for (SDL_Scancode h : c.held)
            Key(h, true);
        Key(c.key, true);
        Key(c.key, false);
        for (SDL_Scancode h : c.held)
            Key(h, false);
        // The messages are taken from the loop's result and not from the log, whose contents are
        // dropped so that they cannot reach a later case.
        std::vector<MSG> taken = RunLoop();
        Take();
        const MSG* down = nullptr;
        const MSG* ch = nullptr;
        for (const MSG& m : taken)
        {
            // WM_CHAR has to be left out because a character can equal a key code: Return is 13 in
            // both, and 'A' is 0x41. Keeping the first match selects the press and not the
            // release.
            if (m.wParam == c.vk && !down && m.message != WM_CHAR)
                down = &m;
            if (m.message == WM_CHAR)
                ch = &m;
        }
        ASSERT_NE(down, nullptr) << "key " << c.key;
        EXPECT_EQ(down->message, c.downMessage) << "key " << c.key;
        if (c.character < 0)
        {
            EXPECT_EQ(ch, nullptr) << "key " << c.key;
        }
        else
        {
            ASSERT_NE(ch, nullptr) << "key " << c.key;
            EXPECT_EQ(ch->wParam, static_cast<WPARAM>(c.character));
        }
        if (c.key == SDL_SCANCODE_LEFT)
        {
            EXPECT_EQ(down->lParam & 0x80, 0x80) << "arrows are extended keys";
        }
    }
}

TEST_F(Input, CapsLockReportsEachChange)
{
    MakeWindow(0, 0, 100, 100);
    Key(SDL_SCANCODE_CAPSLOCK, true);
    // The press and release of Caps Lock together yield one key-down and no key-up.
    Key(SDL_SCANCODE_CAPSLOCK, false);
    RunLoop();
    auto first = Only(Take(), {WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].message, WM_KEYDOWN);
    EXPECT_EQ(first[0].wParam, 0x14u);
    // The low bit says that the lock is on, and the set upper bits make the value negative, as for
    // a key held down, although the physical key has been released.
    EXPECT_EQ(GetKeyState(0x14), static_cast<LONG>(0xFFFFFF81));
    // Each call compares with the snapshot of the call before and then replaces it. The first
    // answer therefore lacks the low bit and the second has it, so these two lines cannot be
    // swapped or reduced to one.
    EXPECT_EQ(GetKeyboardState(0x14), static_cast<LONG>(0xFFFF8000));
    EXPECT_EQ(GetKeyboardState(0x14), static_cast<LONG>(0xFFFF8001)) << "down in the previous snapshot too";

    // No Shift is held, so the capital letter comes from the lock alone.
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    RunLoop();
    auto chars = Only(Take(), {WM_CHAR});
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('A'));

    // Unlocking reaches the game as a second press.
    Key(SDL_SCANCODE_CAPSLOCK, true);
    Key(SDL_SCANCODE_CAPSLOCK, false);
    RunLoop();
    auto second = Only(Take(), {WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].message, WM_KEYDOWN);
    // The message is a key-down, but its flags hold bit 1, which a normal key-up carries, and the
    // key state returns to 0.
    EXPECT_EQ(second[0].lParam & 0xFFFF, 1);
    EXPECT_EQ(GetKeyState(0x14), 0);
    EXPECT_EQ(GetKeyboardState(0x14), 0);
}

TEST_F(Input, AltF4ClosesTheTopLevelWindow)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    HWND child = MakeWindow(0, 0, 10, 10, WS_CHILD | WS_VISIBLE, w);
    // The focus is on a child to show that the close request goes to its top-level window and not
    // to the focus itself.
    SetFocus(child);
    Key(SDL_SCANCODE_LALT, true);
    Key(SDL_SCANCODE_F4, true);
    RunLoop();
    auto log = Take();
    // The Option press itself comes before Alt counts as held.
    auto sys = Only(log, {WM_SYSKEYDOWN});
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, 0x73u);
    // Bit 4 of lParam marks that Alt was held.
    EXPECT_EQ(sys[0].lParam & 4, 4);
    auto close = Only(log, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
    // The command leads to the close and the close to the destruction. More than three entries are
    // allowed, since the child is destroyed as well.
    ASSERT_GE(close.size(), 3u);
    EXPECT_EQ(close[0].window, w);
    EXPECT_EQ(close[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(w));
    // The keys are released although the window is gone, so that neither stays held for the steps
    // that follow.
    Key(SDL_SCANCODE_F4, false);
    Key(SDL_SCANCODE_LALT, false);
    RunLoop();

    // The platform's quit request is Alt+F4 too; a class without close ignores it.
    WNDCLASS wc{CS_NOCLOSE, WindowTest::RecordingProc, 0, 0, 0, 0, 0, nullptr, nullptr, "NoCloseWnd"};
    // A registered class stays for the rest of the process, so it is registered when it is not
    // there yet.
    if (!EmuFindClass("NoCloseWnd"))
        RegisterClass(&wc);
    HWND keep = MakeWindow(0, 0, 100, 100, WS_VISIBLE, nullptr, "NoCloseWnd");
    // This window is created last, and the first quit request is expected to close it and not the
    // one before it.
    HWND gone = MakeWindow(0, 0, 100, 100);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    RunLoop();
    EXPECT_FALSE(IsWindow(gone));
    // The focus moves to the window that cannot be closed, which makes it the target of the second
    // request. The log is emptied afterwards so that the check for WM_SYSCOMMAND sees that request
    // alone.
    SetFocus(keep);
    Take();
    Push(quit);
    RunLoop();
    EXPECT_TRUE(IsWindow(keep));
    EXPECT_TRUE(Only(Take(), {WM_SYSCOMMAND}).empty()) << "nothing is posted to a class without close";
}

TEST_F(Input, LettersFollowTheLayout)
{
    // A layout whose key at the Q position gives "a".
    EmuSetKeyLayout([](BYTE key) -> BYTE { return key == 0x0C ? 'a' : key == 0x00 ? 'q' : 0; });
    EXPECT_EQ(MacKeyToVirtualKey(0x0C), 0x41u);
    EXPECT_EQ(MacKeyToVirtualKey(0x00), 0x51u);
    EXPECT_EQ(MacKeyToVirtualKey(0x24), 0x0Du) << "non-letters come from the table";
    // Mac key codes end at 0x7F, and a value above that has no virtual key.
    EXPECT_EQ(MacKeyToVirtualKey(0x80), 0u);
    // Null brings back the built-in layout, which the inverse check below needs.
    EmuSetKeyLayout(nullptr);
    EXPECT_EQ(VirtualKeyToMacKey(0x0D), 0x24) << "Return, not keypad Enter";
    EXPECT_EQ(VirtualKeyToMacKey(0xA0), 0x38);
    // A key without a counterpart gives 0xFF and not 0, because 0 is itself a valid Mac key
    // position.
    EXPECT_EQ(VirtualKeyToMacKey(0x07), 0xFF);
    for (int k = 0; k < 128; ++k)
    {
        UINT v = MacKeyToVirtualKey(static_cast<BYTE>(k));
        // Return and keypad Enter share 0x0D, so the way back can name just one of them and that
        // code is left out. Unmapped positions, which give 0, are left out too.
        if (v && v != 0x0D)
        {
            EXPECT_EQ(VirtualKeyToMacKey(v), k) << "the tables are inverses";
        }
    }
}

TEST_F(Input, ApplicationFocusReachesTheActiveWindow)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    RecordAll() = true;
    Take();
    // Losing the focus comes first, so the two messages must carry 0 and then 1.
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED})
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        Push(e);
    }
    RunLoop();
    auto app = Only(Take(), {WM_ACTIVATEAPP});
    ASSERT_EQ(app.size(), 2u);
    EXPECT_EQ(app[0].window, w);
    EXPECT_EQ(app[0].wParam, 0u);
    EXPECT_EQ(app[1].wParam, 1u);
}
