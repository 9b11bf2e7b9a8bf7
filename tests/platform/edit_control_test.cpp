// The edit control driven as the player drives it (keys and clicks through the
// platform events) and as the game drives it (messages): text, selection,
// limits, the fit check, the clipboard and the parent's notifications.
#include "window_fixture.h"

#include <cstring>
#include <string>

#include "platform/clipboard.h"
#include "platform/win32/edit_control.h"
#include "platform/win32/gdi.h"

namespace
{
// Passed in the menu parameter of CreateWindowEx, where a child window's identifier goes. It comes
// back in the low word of WM_COMMAND, which is how Notes recognises the control.
constexpr HMENU kEditId = 7;

// Puts one control at a time under a 400 by 300 parent and drives it in two ways. Key, Button,
// Motion and Click queue platform events that take effect in the next RunLoop, while SendMessage
// acts at once. The fixture records the messages windows see; Take empties that record, so a test
// checks just what came after its last look.
class EditTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent_ = MakeWindow(0, 0, 400, 300);
        RunLoop();
        Take();
    }

    // The control sits at (10, 10) of the parent, which sits at the screen's origin.
    HWND Edit(DWORD style, INT cx = 200, INT cy = 20)
    {
        HWND e = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent_, kEditId, 0,
                                nullptr);
        // Lets creation and first painting finish and discards their messages, so they don't turn
        // up in a test's notifications.
        RunLoop();
        Take();
        return e;
    }

    static std::string Text(HWND e)
    {
        // The reported length leaves out the terminator, hence the extra byte. The string is then
        // cut to the count that WM_GETTEXT returns, so a wrong count shows in the comparison.
        std::string buffer(static_cast<std::size_t>(SendMessage(e, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
        LRESULT n = SendMessage(e, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }
    static void SetText(HWND e, const char* text)
    {
        SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    // Returns the lower end first, so the pair doesn't tell which end is the caret. The 99s make
    // an end that was not written visible.
    static std::pair<DWORD, DWORD> Sel(HWND e)
    {
        DWORD s = 99, t = 99;
        SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
        return {s, t};
    }
    // Expected positions are measured with the control's own device context, so the tests don't
    // depend on the pixel widths of one font.
    static LONG Width(HWND e, const char* text, INT count)
    {
        HDC dc = GetDC(e);
        SIZE size{};
        GetTextExtentPoint32(dc, text, count, &size);
        ReleaseDC(e, dc);
        return size.cx;
    }
    static LONG LineHeight(HWND e)
    {
        HDC dc = GetDC(e);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        ReleaseDC(e, dc);
        return tm.tmHeight;
    }

    // Lower-case letters, space and Return as real keys.
    void Type(const char* text)
    {
        for (const char* p = text; *p; ++p)
        {
            // SDL numbers the letter keys in sequence, so 'c' becomes SDL_SCANCODE_A + 2. Other
            // characters, capitals included, would land on an unrelated key.
            SDL_Scancode code = *p == ' '    ? SDL_SCANCODE_SPACE
                                : *p == '\r' ? SDL_SCANCODE_RETURN
                                             : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (*p - 'a'));
            Key(code, true);
            Key(code, false);
        }
        RunLoop(2000);
    }
    // Shift goes down before the key and up after it, so the control sees it held while it handles
    // the key.
    void Press(SDL_Scancode code, bool shift = false)
    {
        if (shift)
            Key(SDL_SCANCODE_LSHIFT, true);
        Key(code, true);
        Key(code, false);
        if (shift)
            Key(SDL_SCANCODE_LSHIFT, false);
        RunLoop();
    }

    // The notification codes the parent received from the control, in order.
    std::vector<WORD> Notes()
    {
        // Taking the messages empties the record, so a second call returns only later
        // notifications. The low word of wParam is the control's identifier and the high word the
        // notification code.
        std::vector<WORD> codes;
        for (const Seen& s : Only(Take(), {WM_COMMAND}))
            if (s.window == parent_ && LOWORD(s.wParam) == kEditId)
                codes.push_back(HIWORD(s.wParam));
        return codes;
    }

    // Compares the window as well as the identifier, because several edit controls can exist in
    // one test and use the same timer numbers.
    static bool HasTimer(HWND w, std::uintptr_t id)
    {
        for (TimerRecord* t = EmuMessageState().timers; t; t = t->next)
            if (t->window == w && t->id == id)
                return true;
        return false;
    }

    HWND parent_ = nullptr;
};
} // namespace

TEST_F(EditTest, TypingClicksAndKeysThroughThePlatform)
{
    HWND e = Edit(ES_AUTOHSCROLL);
    // Screen position (20, 15) is (10, 5) inside the control.
    Click(20, 15);
    RunLoop();
    ASSERT_EQ(GetFocus(), e);
    EXPECT_EQ(Notes(), std::vector<WORD>{EN_SETFOCUS});
    EXPECT_TRUE(HasTimer(e, EDIT_TIMER_BLINK)) << "the caret blinks with the focus and no selection";

    Type("hello world");
    EXPECT_EQ(Text(e), "hello world");
    EXPECT_EQ(Sel(e), std::make_pair(11u, 11u));
    EXPECT_EQ(Notes(), std::vector<WORD>{EN_CHANGE}) << "changes are reported once, when painted";

    // The anchor stays at 11 while the caret moves left to 9.
    Press(SDL_SCANCODE_LEFT, true);
    Press(SDL_SCANCODE_LEFT, true);
    EXPECT_EQ(Sel(e), std::make_pair(9u, 11u));
    EXPECT_FALSE(HasTimer(e, EDIT_TIMER_BLINK)) << "no blinking over a selection";
    Press(SDL_SCANCODE_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(9u, 9u)) << "Left collapses to the start";
    // Home and Delete take the 'h', End and Backspace the 'd', which also shows that both keys put
    // the caret where the deletion needs it.
    Press(SDL_SCANCODE_HOME);
    Press(SDL_SCANCODE_DELETE);
    Press(SDL_SCANCODE_END);
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(Text(e), "ello worl");
    Type("x");
    EXPECT_EQ(Text(e), "ello worlx");

    // A click lands on the nearer edge of the character under it.
    LONG l = Width(e, "el", 2), wl = Width(e, "ell", 3);
    // Far-apart clicks, so that none is a double click.
    Click(10 + l + 1, 15);
    RunLoop();
    // One pixel right of the edge after "el" is still on the left half of the next character, so
    // the caret goes to 2. The click one pixel short of the edge after "ell" goes to 3.
    EXPECT_EQ(Sel(e), std::make_pair(2u, 2u));
    Click(150, 15);
    RunLoop();
    EXPECT_EQ(Sel(e), std::make_pair(10u, 10u)) << "beyond the text: its end";
    Click(10 + wl - 1, 15);
    RunLoop();
    EXPECT_EQ(Sel(e), std::make_pair(3u, 3u));

    // Dragging extends from the press; a double click selects everything.
    Button(SDL_BUTTON_LEFT, true, 150, 15);
    RunLoop();
    Button(SDL_BUTTON_LEFT, false, 150, 15);
    // The click at 150 comes between this press and the earlier click close by, so the two can't
    // pair up as a double click.
    Button(SDL_BUTTON_LEFT, true, 10 + l, 15);
    RunLoop();
    // The edge after "ello", which puts the caret at 4 with the anchor at 2.
    Motion(10 + wl + Width(e, "o", 1), 15);
    RunLoop(); // moves come after queued presses
    Button(SDL_BUTTON_LEFT, false, 10 + wl + Width(e, "o", 1), 15);
    RunLoop();
    EXPECT_EQ(Sel(e), std::make_pair(2u, 4u));
    // The release has to end both the drag timer and the mouse capture; with either left behind,
    // the control would go on following the mouse.
    EXPECT_FALSE(HasTimer(e, EDIT_TIMER_DRAG));
    EXPECT_EQ(GetCapture(), nullptr);
    // Two clicks at one spot with no loop between them make the double click.
    Click(12, 15);
    Click(12, 15);
    RunLoop();
    EXPECT_EQ(Sel(e), std::make_pair(0u, 10u));

    // Losing the focus collapses the selection to its anchor.
    Take();
    SetFocus(parent_);
    RunLoop();
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u));
    EXPECT_EQ(Notes(), std::vector<WORD>{EN_KILLFOCUS});
    EXPECT_FALSE(HasTimer(e, EDIT_TIMER_BLINK));
}

TEST_F(EditTest, SetSelAndGetSel)
{
    HWND e = Edit(ES_AUTOHSCROLL);
    SetText(e, "0123456789");
    // Start and end are what is sent; anchor and caret are what the control should make of them.
    struct Case
    {
        LPARAM start, end;
        DWORD anchor, caret;
    };
    // The text has 10 characters. 0 and -1 select everything, a start of -1 clears the selection
    // and puts the caret at 0, and an end of -1 with another start collapses to that start. Other
    // values are cut to 0 through 10, and a start above the end is kept as a backward selection.
    const Case cases[] = {
        {0, -1, 0, 10},  {-1, 7, 0, 0}, {5, 2, 5, 2},           {3, -1, 3, 3},
        {4, 400, 4, 10}, {-9, 2, 0, 2}, {0x7FFFFFFF, 0, 10, 0},
    };
    for (const Case& c : cases)
    {
        SendMessage(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        DWORD s = 0, t = 0;
        LRESULT r = SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
        // EM_GETSEL reports the ends in order, so the backward case 5, 2 comes back as 2 and 5.
        DWORD lo = std::min(c.anchor, c.caret), hi = std::max(c.anchor, c.caret);
        EXPECT_EQ(s, lo) << c.start << "," << c.end;
        EXPECT_EQ(t, hi) << c.start << "," << c.end;
        // The return value repeats both ends, the lower in the low word: 2 and 5 give 5 * 65536 +
        // 2 = 327682.
        EXPECT_EQ(r, static_cast<LRESULT>((hi << 16) | lo)) << c.start << "," << c.end;
    }
    // The anchor is kept: typing replaces the selection, shift-extension keeps the anchor at 5.
    SendMessage(e, EM_SETSEL, 5, 2);
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), static_cast<LRESULT>(2 | (5 << 16)));
    // Replaces characters 2 to 4, "234", and leaves the caret after the new text, at 2 + 2.
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ab"));
    EXPECT_EQ(Text(e), "01ab56789");
    EXPECT_EQ(Sel(e), std::make_pair(4u, 4u));
}

TEST_F(EditTest, GetTextStaysInsideTheCallersBuffer)
{
    HWND e = Edit(ES_AUTOHSCROLL);
    SetText(e, "hello");
    struct Case
    {
        WPARAM size;
        LRESULT copied;
        const char* text; // null: untouched
    };
    // The size counts the terminator: 4 allows three characters and a zero, 1 just the zero, and 0
    // nothing at all. The result leaves the terminator out.
    const Case cases[] = {{0, 0, nullptr}, {1, 0, ""}, {4, 3, "hel"}, {6, 5, "hello"}, {100, 5, "hello"}};
    for (const Case& c : cases)
    {
        char buffer[120];
        // The filler makes a write past the given size show up in the loop below, even though the
        // real array is larger.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(SendMessage(e, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer)), c.copied) << c.size;
        if (c.text)
        {
            EXPECT_STREQ(buffer, c.text) << c.size;
        }
        std::size_t written = c.text ? std::strlen(c.text) + 1 : 0;
        for (std::size_t i = written; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "byte " << i << " written with size " << c.size;
    }
    // A null buffer is answered with 0 in spite of its size of 10.
    EXPECT_EQ(SendMessage(e, WM_GETTEXT, 10, 0), 0);
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), static_cast<LRESULT>(5 | (5 << 16))) << "null pointers are skipped";
}

TEST_F(EditTest, TextLimit)
{
    HWND e = Edit(ES_AUTOHSCROLL);
    SetFocus(e);
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    // The fourth letter is dropped and the three accepted ones stay.
    Type("abcd");
    EXPECT_EQ(Text(e), "abc");
    EXPECT_EQ(SendMessage(e, WM_CHAR, 'z', 0), -1) << "a full control refuses the character";
    SetText(e, "wxyz12");
    EXPECT_EQ(Text(e), "wxy") << "text from the game is cut to the limit too";

    // A selection makes room: the typed character replaces it.
    SendMessage(e, EM_SETSEL, 1, 2);
    Type("q");
    EXPECT_EQ(Text(e), "wqy");

    // A limit of 0 lifts the limit, so the 300 characters must go in whole.
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    std::string longText(300, 'k'); // past the first buffer of a single-line control
    SetText(e, longText.c_str());
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 300);
    // Inserting in the middle moves the tail as well: 'm' must land at index 150 with a 'k' on
    // both sides.
    SendMessage(e, EM_SETSEL, 150, 150);
    EXPECT_EQ(SendMessage(e, WM_CHAR, 'm', 0), 0);
    EXPECT_EQ(Text(e).substr(149, 3), "kmk");
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 301);

    // The default limit holds against a longer text from the game.
    HWND f = Edit(ES_AUTOHSCROLL | ES_MULTILINE);
    std::string huge(EDIT_DEFAULT_LIMIT + 50, 'h');
    // The result reports success even though the text was cut to the limit.
    EXPECT_EQ(SendMessage(f, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(huge.c_str())), 1);
    EXPECT_EQ(SendMessage(f, WM_GETTEXTLENGTH, 0, 0), EDIT_DEFAULT_LIMIT);
}

TEST_F(EditTest, ReturnAndLineBreaks)
{
    HWND plain = Edit(ES_MULTILINE | ES_AUTOVSCROLL, 200, 100);
    SetFocus(plain);
    Type("ab\rc");
    EXPECT_EQ(Text(plain), "abc") << "Return is not taken without ES_WANTRETURN";

    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 200, 100);
    SetFocus(e);
    Type("ab\rcd");
    // Return is stored as two characters, CR and LF, so the text is 6 long and the second line
    // starts at 4.
    EXPECT_EQ(Text(e), "ab\r\ncd");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
    Press(SDL_SCANCODE_LEFT);
    Press(SDL_SCANCODE_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(4u, 4u));
    Press(SDL_SCANCODE_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(2u, 2u)) << "a line break is one step";
    // From 2 the caret stands just before the CR, and removing that alone would leave a stray LF.
    Press(SDL_SCANCODE_DELETE);
    EXPECT_EQ(Text(e), "abcd") << "Delete removes both characters of a line break";
    Type("\r");
    Press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(Text(e), "abcd") << "so does Backspace";

    // Up and Down move between lines at the caret's x.
    SetText(e, "abc\r\ndef");
    // Position 7 is after "de". Up keeps the horizontal place and finds the position after "ab",
    // so this relies on the two pairs being about equally wide.
    SendMessage(e, EM_SETSEL, 7, 7);
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(Sel(e), std::make_pair(2u, 2u));
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u)) << "above the first line: the start";
    // The first Down goes from the start of line one to line two, the second has no line below and
    // goes to the end, 8.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Sel(e), std::make_pair(8u, 8u)) << "below the last line: the end";
}

TEST_F(EditTest, FitCheckRefusesWhatTheControlCannotShow)
{
    // Without automatic horizontal scrolling the text must stay narrower than the control.
    HWND e = Edit(0, 60, 20);
    SetFocus(e);
    std::string typed;
    // The test predicts each answer with Width and the control must agree, including at the first
    // refusal. The bound of 40 just ends the loop if nothing is ever refused.
    for (int i = 0; i < 40; ++i)
    {
        std::string next = typed + "w";
        LRESULT r = SendMessage(e, WM_CHAR, 'w', 0);
        bool fits = Width(e, next.c_str(), static_cast<INT>(next.size())) < 60;
        ASSERT_EQ(r, fits ? 0 : -1) << next.size() << " characters";
        if (!fits)
            break;
        typed = next;
    }
    // Guards against a control that refuses the very first letter, for which the loop would prove
    // nothing.
    ASSERT_GT(typed.size(), 0u);
    EXPECT_EQ(Text(e), typed);
    EXPECT_EQ(Sel(e), std::make_pair(static_cast<DWORD>(typed.size()), static_cast<DWORD>(typed.size())));

    // A paste that would not fit is refused as a whole.
    SetClipboardText("wwwwwwwwwwww", 12);
    // The caret is moved away from the end, so the last check can tell that the refused paste left
    // it alone.
    SendMessage(e, EM_SETSEL, 0, 0);
    EXPECT_EQ(SendMessage(e, WM_PASTE, 0, 0), 0);
    EXPECT_EQ(Text(e), typed);
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u));

    // Without automatic vertical scrolling the lines must fit the height.
    HWND m = Edit(ES_MULTILINE | ES_WANTRETURN, 200, 40);
    // A null font selects the default one, which LineHeight finds in a fresh device context too,
    // so both sides measure alike.
    SendMessage(m, WM_SETFONT, 0, 0);
    SetFocus(m);
    LONG rows = 40 / LineHeight(m);
    ASSERT_GT(rows, 1);
    int accepted = 0;
    for (int i = 0; i < 10 && SendMessage(m, WM_CHAR, '\r', 0) == 0; ++i)
        ++accepted;
    // An empty control already has one line, so a height for n rows takes n - 1 breaks: with
    // 16-pixel lines, 40 / 16 is 2 rows and one break is accepted.
    EXPECT_EQ(accepted, rows - 1);
    EXPECT_EQ(SendMessage(m, EM_GETLINECOUNT, 0, 0), rows);
}

TEST_F(EditTest, ClipboardAndShortcuts)
{
    HWND e = Edit(ES_AUTOHSCROLL);
    SetFocus(e);
    SetText(e, "copy this");
    SendMessage(e, EM_SETSEL, 5, 9);
    EXPECT_EQ(SendMessage(e, WM_COPY, 0, 0), 1);
    char got[32] = {};
    // The count includes the terminator: four letters and a zero.
    EXPECT_EQ(GetClipboardText(got, sizeof got), 5);
    EXPECT_STREQ(got, "this");
    EXPECT_EQ(SendMessage(e, WM_CUT, 0, 0), 1);
    EXPECT_EQ(Text(e), "copy ");
    EXPECT_EQ(SendMessage(e, WM_CUT, 0, 0), 0) << "nothing selected";
    EXPECT_EQ(SendMessage(e, WM_PASTE, 0, 0), 1);
    EXPECT_EQ(SendMessage(e, WM_PASTE, 0, 0), 1);
    EXPECT_EQ(Text(e), "copy thisthis");

    // Control with a letter key, as the player presses them.
    Key(SDL_SCANCODE_LCTRL, true);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_X, true);
    Key(SDL_SCANCODE_X, false);
    Key(SDL_SCANCODE_V, true);
    Key(SDL_SCANCODE_V, false);
    Key(SDL_SCANCODE_V, true);
    Key(SDL_SCANCODE_V, false);
    RunLoop();
    // Control is still held here. The character itself comes back, as opposed to the 0 for one
    // that was handled and the -1 for a refusal.
    EXPECT_EQ(SendMessage(e, WM_CHAR, 'q', 0), 'q') << "other letters with Control do nothing";
    Key(SDL_SCANCODE_LCTRL, false);
    RunLoop();
    EXPECT_EQ(Text(e), "copy thisthiscopy thisthis");

    // A password control never gives its text away.
    HWND p = Edit(ES_AUTOHSCROLL | ES_PASSWORD);
    SetText(p, "secret");
    SendMessage(p, EM_SETSEL, 0, -1);
    EXPECT_EQ(SendMessage(p, WM_COPY, 0, 0), 1);
    // Copying works, but what reaches the clipboard is six mask characters and a terminator.
    EXPECT_EQ(GetClipboardText(got, sizeof got), 7);
    EXPECT_EQ(std::string(got), std::string(6, EDIT_PASSWORD_CHAR));

    // A read-only control takes no typing, paste, cut or deletion, but still copies.
    HWND r = Edit(ES_AUTOHSCROLL | ES_READONLY);
    SetText(r, "fixed");
    SetFocus(r);
    Type("zz");
    // Selecting is still possible in a read-only control, so the refusals below are not due to an
    // empty selection.
    SendMessage(r, EM_SETSEL, 0, -1);
    EXPECT_EQ(SendMessage(r, WM_PASTE, 0, 0), 0);
    EXPECT_EQ(SendMessage(r, WM_CUT, 0, 0), 0);
    Press(SDL_SCANCODE_DELETE);
    EXPECT_EQ(Text(r), "fixed");
    EXPECT_EQ(SendMessage(r, WM_COPY, 0, 0), 1);
    EXPECT_FALSE(HasTimer(r, EDIT_TIMER_BLINK));
}

TEST_F(EditTest, MultiLineScrolling)
{
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 200, 60);
    SendMessage(e, WM_SETFONT, 0, 0);
    SetText(e, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 8);
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the text is shown from its start";
    Take();

    SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
    // The thumb's position travels in the high word of wParam.
    SendMessage(e, WM_VSCROLL, SB_THUMBPOSITION | (5 << 16), 0);
    SendMessage(e, WM_VSCROLL, SB_THUMBTRACK | (50 << 16), 0);
    SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 7) << "cut to the last line";
    // Four messages but three notifications: the view goes to 1, to 5 and, cut from 50, to 7. The
    // last step down moves nothing and so reports nothing.
    EXPECT_EQ(Notes(), (std::vector<WORD>{EN_VSCROLL, EN_VSCROLL, EN_VSCROLL}));

    // Moving the caret to the top scrolls it into view.
    SendMessage(e, EM_SETSEL, 0, 0);
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SendMessage(e, EM_SETSEL, 21, 21); // on line 7
    LONG rows = 60 / LineHeight(e);
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 7 - rows + 1);

    HWND single = Edit(ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessage(single, WM_VSCROLL, SB_LINEDOWN, 0), -1);
    EXPECT_EQ(SendMessage(single, WM_TIMER, 1234, 0), -1);
}

TEST_F(EditTest, MessagesWithHostileParameters)
{
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL);
    // Setting a null text fails and leaves the control empty, so the positions below all have to
    // be cut to 0.
    EXPECT_EQ(SendMessage(e, WM_SETTEXT, 0, 0), 0);
    EXPECT_EQ(Text(e), "");
    SendMessage(e, EM_SETSEL, static_cast<WPARAM>(-5000), -7000);
    SendMessage(e, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u));
    SendMessage(e, EM_REPLACESEL, 0, 0);
    SendMessage(e, WM_VSCROLL, SB_THUMBPOSITION | (0xFFFFu << 16), 0);
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // This code is outside the 8-bit range. The message counts as handled, yet no text is added,
    // as the check for the lone \xE9 shows.
    EXPECT_EQ(SendMessage(e, WM_CHAR, 0x1234, 0), 0);
    EXPECT_EQ(SendMessage(e, WM_CHAR, 7, 0), 0) << "control characters are not text";
    EXPECT_EQ(SendMessage(e, WM_CHAR, 0xE9, 0), 0) << "characters above 127 are text";
    EXPECT_EQ(Text(e), "\xE9");
    Key(SDL_SCANCODE_LSHIFT, true);
    // The key state changes when the event is processed, so the loop has to run before the
    // messages sent directly can see Shift held.
    RunLoop();
    for (UINT k : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_DELETE, VK_BACK})
        SendMessage(e, WM_KEYDOWN, k, 0);
    Key(SDL_SCANCODE_LSHIFT, false);
    RunLoop();
    // Shifted moves keep the anchor at 1, so the one character is either selected for Delete or
    // left in front of the caret for Backspace.
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(EditTest, DraggingPastTheEdgeScrollsAndExtends)
{
    HWND e = Edit(ES_AUTOHSCROLL, 60, 20);
    SetText(e, "abcdefghijklmnopqrstuvwxyz");
    SendMessage(e, EM_SETSEL, 0, 0);
    // One pixel inside the control, so the anchor is set at 0.
    Button(SDL_BUTTON_LEFT, true, 11, 15);
    RunLoop();
    ASSERT_EQ(GetCapture(), e);
    // The control ends at x = 70, so 100 is beyond its right edge.
    Motion(10 + 90, 15);
    RunLoop();
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u)) << "outside to the right only sets the direction";
    DWORD last = 0;
    for (int i = 0; i < 200; ++i)
    {
        // The ticks are sent by hand, so the test doesn't wait for the real timer. 200 are far
        // more than the 26 characters need, which also covers ticks after the end is reached.
        SendMessage(e, WM_TIMER, EDIT_TIMER_DRAG, 0);
        // The upper end is the caret here, since the anchor is at 0.
        DWORD caret = Sel(e).second;
        ASSERT_GE(caret, last) << "tick " << i;
        last = caret;
    }
    EXPECT_EQ(Sel(e), std::make_pair(0u, 26u)) << "the ticks walk to the end and stop there";
    Motion(10 - 30, 15);
    RunLoop();
    for (int i = 0; i < 200; ++i)
        SendMessage(e, WM_TIMER, EDIT_TIMER_DRAG, 0);
    // The caret came back to the anchor, so the selection is empty and not turned round.
    EXPECT_EQ(Sel(e), std::make_pair(0u, 0u)) << "and back to the start";
    Button(SDL_BUTTON_LEFT, false, 0, 15);
    RunLoop();
    EXPECT_EQ(GetCapture(), nullptr);
}

// The control against a plain string model under a long run of mixed edits: the text
// and selection must match after every step, and the sanitizers watch the buffer.
TEST_F(EditTest, EditsMatchAStringModel)
{
    // Both styles scroll by themselves, so the fit check doesn't interfere and the limit is the
    // one thing that can refuse text in the model.
    for (DWORD style : {ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, ES_AUTOHSCROLL | ES_WANTRETURN})
    {
        HWND e = Edit(style, 300, 200);
        SetFocus(e);
        std::string text;
        INT anchor = 0, caret = 0, limit = EDIT_DEFAULT_LIMIT;
        // A fixed seed makes a failure at some step come back at the same step. It must not be 0,
        // because the shifts and exclusive ors in next would then yield 0 for ever.
        std::uint32_t seed = 12345;
        auto next = [&](std::uint32_t n)
        {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return static_cast<INT>(seed % n);
        };
        // Models typing and EM_REPLACESEL. The selected characters count as free room: limit 10, 9
        // characters and 3 selected leave 10 - 6 = 4. With no room, or nothing to insert, text and
        // selection stay as they are, so an empty replacement does not delete the selection. A
        // text too long for the room is cut, not refused.
        auto replace = [&](const std::string& with)
        {
            INT s = std::min(anchor, caret), t = std::max(anchor, caret);
            INT room = limit - (static_cast<INT>(text.size()) - (t - s));
            INT n = std::min(static_cast<INT>(with.size()), room);
            if (n < 1)
                return;
            text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(t - s), with.substr(0, n));
            anchor = caret = s + n;
        };
        const char pieces[] = "ab \r\n";
        for (int step = 0; step < 3000; ++step)
        {
            INT len = static_cast<INT>(text.size());
            switch (next(7))
            {
            case 0:
            {
                // Runs from -3 to two past the end, so the special value -1 and positions outside
                // the text on both sides come up regularly.
                INT a = next(len + 6) - 3, b = next(len + 6) - 3;
                SendMessage(e, EM_SETSEL, static_cast<WPARAM>(a), b);
                // Tested first, because a start of -1 clears the selection even if the end is -1
                // too.
                if (a == -1)
                    anchor = caret = 0;
                else if (a == 0 && b == -1)
                    anchor = 0, caret = len;
                else
                {
                    anchor = std::clamp(a, 0, len);
                    caret = b == -1 ? anchor : std::clamp(b, 0, len);
                }
                break;
            }
            case 1:
            {
                // Now and then a long run, so that the buffer has to grow.
                std::string with;
                // The pieces include CR and LF as single characters, so unpaired halves of a line
                // break occur as well. next(5) stops short of the array's terminator.
                for (INT n = next(20) == 0 ? next(1500) : next(6); n > 0; --n)
                    with += pieces[next(5)];
                SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(with.c_str()));
                replace(with);
                break;
            }
            case 2:
            {
                char c = next(4) == 0 ? '\r' : static_cast<char>('a' + next(26));
                SendMessage(e, WM_CHAR, static_cast<WPARAM>(c), 0);
                // Return asks for two characters, so with room for one the model keeps just the
                // CR.
                replace(c == '\r' ? std::string("\r\n") : std::string(1, c));
                break;
            }
            case 3:
            case 4:
            {
                bool del = next(2) == 0;
                SendMessage(e, WM_KEYDOWN, del ? VK_DELETE : VK_BACK, 0);
                INT s = std::min(anchor, caret), t = std::max(anchor, caret);
                // Without a selection the key takes one character, or both halves of a CR LF pair.
                // The bounds are tested before the characters are read, and at either end of the
                // text the range stays empty.
                if (s == t)
                {
                    const std::string& x = text;
                    if (del)
                        t = (s + 1 < len && x[s] == '\r' && x[s + 1] == '\n') ? s + 2 : std::min(len, s + 1);
                    else
                        s = (t >= 2 && x[t - 2] == '\r' && x[t - 1] == '\n') ? t - 2 : std::max(0, t - 1);
                }
                text.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(t - s));
                anchor = caret = s;
                break;
            }
            case 5:
            {
                INT n = next(3) == 0 ? 0 : next(6000);
                SendMessage(e, EM_LIMITTEXT, static_cast<WPARAM>(n), 0);
                // Lowering the limit below the present length doesn't shorten the text; it makes
                // the room in replace negative, so insertions fail until enough has been deleted.
                limit = n == 0 ? EDIT_NO_LIMIT : n;
                break;
            }
            default:
            {
                std::string with;
                for (INT n = next(12); n > 0; --n)
                    with += pieces[next(5)];
                SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(with.c_str()));
                text =
                    with.substr(0, static_cast<std::size_t>(std::min<INT>(limit, static_cast<INT>(with.size()))));
                // New text leaves the caret at the start of a multi-line control and at the end of
                // a single-line one.
                anchor = caret = (style & ES_MULTILINE) ? 0 : static_cast<INT>(text.size());
                break;
            }
            }
            // Comparing after each step names the edit that went wrong, before later edits can
            // hide it.
            ASSERT_EQ(Text(e), text) << "step " << step;
            ASSERT_EQ(Sel(e), std::make_pair(static_cast<DWORD>(std::min(anchor, caret)),
                                             static_cast<DWORD>(std::max(anchor, caret))))
                << "step " << step;
        }
        DestroyWindow(e);
    }
}
