// The window tree, creation and destruction, focus and activation, the hit
// test, painting and the built-in procedures, driven as the game drives them.
#include "window_fixture.h"

#include <cstring>

#include "platform/win32/gdi.h"

using Windows = WindowTest;

TEST_F(Windows, CreationDefaultsAndMessages)
{
    // Must be set before the creation, whose messages would otherwise be filtered.
    RecordAll() = true;
    HWND w = CreateWindowEx(0, "testwnd", "Title", 0, CW_USEDEFAULT, 5, CW_USEDEFAULT, 7, nullptr, 0, 0, nullptr);
    ASSERT_NE(w, nullptr) << "class names compare without case";
    RECT r;
    GetWindowRect(w, &r);
    // A default x makes the given y of 5 irrelevant, and a default width does the same to the
    // height of 7: the window is 640 by 480 at 0, 0.
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    auto log = Take();
    std::vector<UINT> order;
    for (const Seen& s : log)
        if (s.window == w)
            order.push_back(s.message);
    // An assertion, because taking the first five of a shorter list would run past its end.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ((std::vector<UINT>(order.begin(), order.begin() + 5)),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SETTEXT, WM_SIZE, WM_MOVE}));
    char title[4];
    // The answer counts the terminator: a buffer of 4 holds "Tit" and the zero, so the result is
    // 4.
    EXPECT_EQ(SendMessage(w, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 4);
    EXPECT_STREQ(title, "Tit");
    EXPECT_EQ(SendMessage(GetDesktopWindow(), WM_GETTEXT, 0, 0), 0);
    EXPECT_EQ(DefWindowProc(GetDesktopWindow(), WM_GETTEXT, 4, reinterpret_cast<LPARAM>(title)), 4);
    EXPECT_STREQ(title, "Des");

    // A top-level window is cut to the screen's height, never its width.
    HWND low = MakeWindow(10, GetSystemMetrics(SM_CYSCREEN) - 30, 50000, 100, 0);
    // The top is 30 above the screen's bottom edge, so 30 of the requested 100 rows remain.
    GetClientRect(low, &r);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(r.right, 50000);

    WNDCLASS lower{0, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, "button"};
    // The built-in "Button" class already holds this name, as case does not count.
    EXPECT_EQ(RegisterClass(&lower), 0);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", nullptr, 0, 0, 0, 1, 1, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(MakeWindow(0, 0, 1, 1, WS_CHILD), nullptr) << "a child needs a parent";
}

TEST_F(Windows, ParentsOwnersAndLongs)
{
    HWND owner = MakeWindow(0, 0, 100, 100);
    HWND owned = MakeWindow(10, 10, 50, 50, WS_VISIBLE, owner);
    HWND child = MakeWindow(1, 2, 10, 10, WS_CHILD | WS_VISIBLE, owner, "TestWnd", 33);
    EXPECT_EQ(GetParent(owned), owner);
    // An owned window has two relations: GetParent names its owner, while its place in the window
    // tree is under the desktop.
    EXPECT_EQ(GetWindowLong(owned, GWL_HWNDPARENT), reinterpret_cast<LONG_PTR>(GetDesktopWindow()));
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetWindowLong(child, GWL_ID), 33);
    EXPECT_EQ(MakeWindow(0, 0, 5, 5, WS_VISIBLE, child), nullptr) << "an owner must be top-level";
    EXPECT_EQ(GetWindowLong(owner, 4), 0);
    SetWindowLong(owner, 4, 0x12345678);
    EXPECT_EQ(GetWindowLong(owner, 4), 0x12345678);
    // A value at offset 4 fills bytes 4 to 7. One at offset 5 would need byte 8, so the read gives
    // 0.
    EXPECT_EQ(GetWindowLong(owner, 5), 0) << "past the 8 extra bytes";
    EXPECT_EQ(GetWindowLong(owner, -100), 0);
    EXPECT_EQ(GetWindowLong(nullptr, GWL_STYLE), 0);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);

    EXPECT_TRUE(SetProp(child, "k", 5));
    EXPECT_TRUE(SetProp(child, "k", 6));
    EXPECT_FALSE(SetProp(child, "", 1));
    EXPECT_EQ(GetProp(child, "K"), 0) << "property names keep their case";
    // The second SetProp replaced the 5. Had it added another entry, the lookup after this removal
    // would still find one.
    EXPECT_EQ(RemoveProp(child, "k"), 6);
    EXPECT_EQ(GetProp(child, "k"), 0);

    // Destroying the owner takes the owned window and the child with it.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(child));

    // A child of the desktop window is linked nowhere and never valid.
    HWND stray = MakeWindow(0, 0, 5, 5, WS_CHILD | WS_VISIBLE, GetDesktopWindow());
    EXPECT_NE(stray, nullptr);
    EXPECT_FALSE(IsWindow(stray));
    EXPECT_EQ(SendMessage(stray, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(Windows, FocusActivationAndZOrder)
{
    HWND a = MakeWindow(0, 0, 100, 100);
    HWND b = MakeWindow(50, 50, 100, 100);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetDesktopWindow()->firstChild, b);
    HWND disabled = MakeWindow(0, 0, 50, 50, WS_CHILD | WS_VISIBLE | WS_DISABLED, a);
    HWND inner = MakeWindow(0, 0, 10, 10, WS_CHILD | WS_VISIBLE, disabled);
    HWND before = GetFocus();
    // Drops the messages from creating the windows, so that the empty log below speaks for
    // SetFocus alone.
    Take();
    EXPECT_EQ(SetFocus(inner), before);
    EXPECT_EQ(GetFocus(), before) << "a child of a disabled window cannot take the focus";
    EXPECT_TRUE(Take().empty());

    // Clicking a window activates it and brings it to the top.
    Click(10, 10);
    // The point 10, 10 lies in the disabled child and outside b, which starts at 50, 50.
    RunLoop();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetDesktopWindow()->firstChild, a);
    // The click fell through the disabled child to its parent.
    auto downs = Only(Take(), {WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, a);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), a);
    EXPECT_EQ(WindowFromPoint(POINT{-5, 5}), nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{1000, 1000}), GetDesktopWindow());

    // Destroying the focused child hands the focus to its nearest willing ancestor.
    HWND child = MakeWindow(60, 60, 10, 10, WS_CHILD | WS_VISIBLE, a);
    SetFocus(child);
    EXPECT_EQ(GetFocus(), child);
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), a);
    // With no willing ancestor the focus is lost.
    HWND locked = MakeWindow(300, 300, 50, 50, WS_VISIBLE | WS_DISABLED);
    HWND deep = MakeWindow(0, 0, 10, 10, WS_CHILD | WS_VISIBLE, locked);
    EmuMessageState().focus = deep; // as if it had taken the focus before its parent was disabled
    DestroyWindow(deep);
    EXPECT_EQ(GetFocus(), nullptr);

    // Destroying the active window activates the next top-level window.
    DestroyWindow(locked);
    // The locked window is destroyed first, leaving b as the only other top-level window to
    // activate.
    DestroyWindow(a);
    EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(Windows, InvalidationAndPainting)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    RunLoop();
    MessageState& ms = EmuMessageState();
    // The counts below are absolute, so nothing may be pending at the start.
    ASSERT_EQ(ms.paintCount, 0);

    RECT miss{200, 200, 300, 300};
    InvalidateRect(w, &miss, TRUE);
    EXPECT_FALSE(w->paintPending) << "a rectangle outside the client area adds nothing";
    RECT r1{0, 0, 10, 10}, r2{50, 50, 60, 60};
    InvalidateRect(w, &r1, FALSE);
    InvalidateRect(w, &r2, FALSE);
    // The count is of windows waiting for a paint, not of rectangles: two separate areas of one
    // window make 1.
    EXPECT_EQ(ms.paintCount, 1);
    RecordAll() = true;
    RunLoop();
    auto paints = Only(Take(), {WM_PAINT});
    ASSERT_EQ(paints.size(), 1u) << "two invalidations, one paint";
    EXPECT_EQ(ms.paintCount, 0);

    // Hidden windows collect nothing; a visible child of a hidden parent still does.
    HWND child = MakeWindow(0, 0, 20, 20, WS_CHILD | WS_VISIBLE, w);
    RunLoop();
    ShowWindow(w, SW_HIDE);
    RunLoop();
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_FALSE(w->paintPending);
    InvalidateRect(child, nullptr, TRUE);
    EXPECT_TRUE(child->paintPending);
    EmuValidateTree(child);
    ShowWindow(w, SW_SHOW);
    RunLoop();
    // Hiding, invalidating and showing again must leave the count balanced, or later paints would
    // be miscounted.
    EXPECT_EQ(ms.paintCount, 0);
}

namespace
{
// The test's way into EraseProc, which as a plain function has no other state: the answer is set
// before a paint.
LRESULT sEraseAnswer = 0;
PAINTSTRUCT sPaint;
// BeginPaint sends WM_ERASEBKGND back to this procedure, so sEraseAnswer decides the fErase that
// ends up in sPaint. The structure is kept for the test to read afterwards.
LRESULT EraseProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ERASEBKGND)
        return sEraseAnswer;
    if (m == WM_PAINT)
    {
        BeginPaint(w, &sPaint);
        EndPaint(w, &sPaint);
        return 0;
    }
    return DefWindowProc(w, m, wp, lp);
}
} // namespace

TEST_F(Windows, BeginPaintEraseAndClip)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    HWND above = MakeWindow(50, 0, 100, 100);
    RunLoop();
    // Replaced only after the first paints are done, so sPaint is filled by the paints the test
    // asks for.
    SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EraseProc));
    for (LRESULT answer : {1, 0})
    {
        sEraseAnswer = answer;
        InvalidateRect(w, nullptr, TRUE);
        // Paints at once, without the message loop, so sPaint can be checked on the next line.
        UpdateWindow(w);
        // The flag says that erasing is still to be done: an answer of 1 clears it, 0 leaves it
        // set.
        EXPECT_EQ(sPaint.fErase, answer == 0);
        EXPECT_NE(sPaint.hdc, nullptr);
        // The window above covers the right half.
        EXPECT_EQ(sPaint.rcPaint.left, 0);
        // The other window was created later, so it lies on top and covers columns 50 to 99 of
        // this one.
        EXPECT_EQ(sPaint.rcPaint.right, 50);
        EXPECT_EQ(sPaint.rcPaint.bottom, 100);
    }
    (void)above;
    // BeginPaint while another window DC is out gets none but still validates.
    HDC held = GetDC(above);
    ASSERT_NE(held, nullptr);
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(sPaint.hdc, nullptr);
    EXPECT_FALSE(w->paintPending);
    ReleaseDC(above, held);
}

namespace
{
std::vector<WPARAM> sCommands;
// Keeps the wParam of each WM_COMMAND, then passes every message on to the recording procedure, so
// the usual log stays complete.
LRESULT ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND)
        sCommands.push_back(wp);
    return WindowTest::RecordingProc(w, m, wp, lp);
}
} // namespace

TEST_F(Windows, ButtonsNotifyTheirParent)
{
    HWND parent = MakeWindow(0, 0, 200, 200);
    SetWindowLong(parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    HWND button = CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE | BS_NOTIFY, 10, 10, 50, 20, parent, 42,
                                 0, nullptr);
    ASSERT_NE(button, nullptr);
    // Forgets notifications from the creation, so that the first one recorded belongs to the
    // click.
    sCommands.clear();
    SendMessage(button, BM_CLICK, 0, 0);
    ASSERT_GE(sCommands.size(), 2u);
    // The notification code is in the high 16 bits and the button's id, 42, in the low ones. Focus
    // is reported before the click.
    EXPECT_EQ(sCommands.front(), (static_cast<WPARAM>(BN_SETFOCUS) << 16) | 42);
    EXPECT_EQ(sCommands.back(), (static_cast<WPARAM>(BN_CLICKED) << 16) | 42);
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), 0);

    // Pressing, dragging off and releasing outside does not click.
    sCommands.clear();
    // The button covers 10 to 60 across and 10 to 30 down, so 15, 15 is on it, while 150, 150 is
    // on the parent only.
    Button(SDL_BUTTON_LEFT, true, 15, 15);
    RunLoop();
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), 1);
    Motion(150, 150);
    RunLoop();
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), 0);
    Button(SDL_BUTTON_LEFT, false, 150, 150);
    RunLoop();
    // Empty also means no second BN_SETFOCUS: the button still has the focus it took on BM_CLICK.
    EXPECT_TRUE(sCommands.empty());
    // A double click on the button is its own notification.
    Click(15, 15);
    Click(15, 15);
    // Both clicks were queued before this one pump, which keeps them well within the double-click
    // time.
    RunLoop();
    ASSERT_FALSE(sCommands.empty());
    EXPECT_EQ(sCommands.back() >> 16, BN_CLICKED);
    bool doubled = false;
    for (WPARAM c : sCommands)
        doubled = doubled || (c >> 16) == BN_DOUBLECLICKED;
    EXPECT_TRUE(doubled);
    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), 0x2020);
}

TEST_F(Windows, OwnedWindowsMoveWithTheirOwner)
{
    HWND owner = MakeWindow(0, 0, 100, 100);
    HWND owned = MakeWindow(10, 10, 20, 20, WS_VISIBLE, owner);
    HWND other = MakeWindow(200, 200, 100, 100);
    // Lists the top-level windows from the top down: firstChild is the uppermost and next leads to
    // the one below it.
    auto order = []
    {
        std::vector<HWND> z;
        for (HWND c = GetDesktopWindow()->firstChild; c; c = c->next)
            z.push_back(c);
        return z;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{other, owned, owner}));
    // The owned window ends at 30, 30, so this point can only hit the owner.
    Click(90, 90); // on the owner
    RunLoop();
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(order(), (std::vector<HWND>{owned, owner, other})) << "the owned window stays above its owner";
    // Puts the other window on top first; without this the next activation would have nothing to
    // lift the pair over.
    SetActiveWindow(other);
    SetActiveWindow(owned);
    EXPECT_EQ(order(), (std::vector<HWND>{owned, owner, other})) << "activating the owned one lifts the owner too";
    // Moving uncovers part of the desktop and repaints the moved window.
    RunLoop();
    // The zeros for the size are ignored under SWP_NOSIZE, so the width stays 100 and the right
    // edge moves to 400. The loop before it cleared old paints, so the pending ones come from this
    // move.
    SetWindowPos(other, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(other->paintPending);
    EXPECT_TRUE(GetDesktopWindow()->paintPending);
    RECT r;
    GetWindowRect(other, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.right, 400);
}

TEST_F(Windows, OutOfRangeKeyCodesAreHarmless)
{
    // Gives the keys a window to go to.
    MakeWindow(0, 0, 100, 100);
    InjectKeyEvent(TRUE, 0xC8, 'x');
    InjectKeyEvent(FALSE, 0xC8, 'x');
    std::vector<MSG> taken = RunLoop();
    ASSERT_GE(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, WM_KEYDOWN);
    // The code 0xC8 still arrives as a key press, but its virtual key is 0 instead of a value read
    // from beyond the known keys.
    EXPECT_EQ(taken[0].wParam, 0u);
}
