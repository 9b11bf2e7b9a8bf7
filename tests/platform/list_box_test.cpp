// The list box driven by clicks, drags and keys through the platform events and
// by the game's messages: items, selection, the top index, searching, value
// lists with owner drawing, and the parent's notifications.
#include "window_fixture.h"

#include <cstring>
#include <string>

#include "platform/win32/list_box.h"

namespace
{
// Given to the list as its child id, it comes back in the low word of WM_COMMAND and in CtlID when
// the parent draws.
constexpr HMENU kListId = 9;

// Holds the drawing requests received by the window procedure, which is a plain function and
// cannot reach the fixture's members. The list lives across tests, so it has to be cleared before
// its size is checked.
std::vector<DRAWITEMSTRUCT>& Drawn()
{
    static std::vector<DRAWITEMSTRUCT> drawn;
    return drawn;
}

LRESULT DrawingParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_DRAWITEM)
    {
        // The structure is copied because the pointer in lParam belongs to the sender and need not
        // stay valid after the message. Drawing requests return here and so never enter the
        // message log.
        Drawn().push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
    }
    return WindowTest::RecordingProc(w, m, wp, lp);
}

class ListBoxTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent_ = MakeWindow(0, 0, 400, 300);
        // The procedure is replaced after creation, so that drawing requests from the lists are
        // collected while everything else is still recorded.
        SetWindowLong(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DrawingParentProc));
        Drawn().clear();
        RunLoop();
        Take();
    }

    // The list sits at (10, 10) of the parent, which sits at the screen's origin.
    HWND List(DWORD style, INT cy = 80, std::initializer_list<const char*> items = {})
    {
        // The default height of 80 shows five rows of 16 pixels, on which many of the row and
        // scroll numbers below are based.
        HWND l = CreateWindowEx(0, "Listbox", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, cy, parent_, kListId,
                                0, nullptr);
        for (const char* item : items)
            SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Messages caused by creating and filling the list are processed and dropped, so a test
        // starts with no notifications waiting.
        RunLoop();
        Take();
        return l;
    }
    static std::string ItemText(HWND l, INT index)
    {
        char buffer[64] = {};
        // The list returns the text's length, or a negative value for a bad index, which is turned
        // into a marker that no test item uses. The buffer limits test texts to 63 characters.
        LRESULT n = SendMessage(l, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return n < 0 ? "<bad>" : std::string(buffer, static_cast<std::size_t>(n));
    }
    static LRESULT Sel(HWND l) { return SendMessage(l, LB_GETCURSEL, 0, 0); }
    static LRESULT Top(HWND l) { return SendMessage(l, LB_GETTOPINDEX, 0, 0); }
    // Returns the notification codes sent to the parent by lists with this id, in order. It
    // empties the log, so a second call reports just what happened in between.
    std::vector<WORD> Notes()
    {
        std::vector<WORD> codes;
        for (const Seen& s : Only(Take(), {WM_COMMAND}))
            if (s.window == parent_ && LOWORD(s.wParam) == kListId)
                codes.push_back(HIWORD(s.wParam));
        return codes;
    }
    // Walks the message system's linked list of timers for one that belongs to the window. The id
    // tells the tests whether a drag is in progress, with 0 meaning none.
    static std::uintptr_t DragTimer(HWND l)
    {
        for (TimerRecord* t = EmuMessageState().timers; t; t = t->next)
            if (t->window == l)
                return t->id;
        return 0;
    }
    void Press(SDL_Scancode code)
    {
        Key(code, true);
        Key(code, false);
        RunLoop();
    }

    HWND parent_ = nullptr;
};
} // namespace

TEST_F(ListBoxTest, ItemsIndicesAndTheTopIndex)
{
    HWND l = List(0);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), -1) << "an empty list counts -1";
    EXPECT_EQ(Top(l), -1);
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b")), 0);
    EXPECT_EQ(Top(l), 0);
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("d")), 1);
    // The list is not sorted: b and d become a, b, d, and inserting at 2 then gives a, b, c, d. An
    // index of -1 or one past the end appends.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 2, reinterpret_cast<LPARAM>("c")), 2);
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("e")), 4);
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("f")), 5);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 6);
    for (INT i = 0; i < 6; ++i)
        EXPECT_EQ(ItemText(l, i), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 3, 0), 1);

    // Insertions and deletions keep the selection on its item.
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 0, 0), 0);
    // The selected item moves from index 0 to 1 and back when the item before it is deleted.
    // Deleting the selected item itself clears the selection. The delete returns the number of
    // items left.
    SendMessage(l, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("z"));
    EXPECT_EQ(Sel(l), 1);
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 6);
    EXPECT_EQ(Sel(l), 0);
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 5);
    EXPECT_EQ(Sel(l), -1);
    EXPECT_EQ(ItemText(l, 0), "b");
    EXPECT_TRUE(Notes().empty()) << "the game's selection is not reported";

    // Item data.
    EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 4, 0xCAFE), 0);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 4, 0), 0xCAFE);

    // Bad indices are refused without effect.
    char buffer[8] = "keep";
    struct Case
    {
        UINT message;
        WPARAM index;
    };
    // Five items are left, so 5 is the first index past the end. For LB_SETCURSEL and
    // LB_INSERTSTRING the test uses -2, because -1 is valid there: it clears the selection or
    // appends.
    const Case bad[] = {{LB_DELETESTRING, 5},
                        {LB_DELETESTRING, static_cast<WPARAM>(-1)},
                        {LB_SETCURSEL, 5},
                        {LB_SETCURSEL, static_cast<WPARAM>(-2)},
                        {LB_GETTEXT, 5},
                        {LB_GETTEXTLEN, 0x7FFFFFFF},
                        {LB_GETITEMDATA, 5},
                        {LB_SETITEMDATA, static_cast<WPARAM>(-3)},
                        {LB_INSERTSTRING, static_cast<WPARAM>(-2)}};
    for (const Case& c : bad)
        EXPECT_EQ(SendMessage(l, c.message, c.index, reinterpret_cast<LPARAM>(buffer)), -1) << c.message;
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessage(l, LB_GETTEXT, 0, 0), -1) << "null buffer";
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, 0), -1) << "null text";

    // The top index: 12 items, 5 visible.
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 3, 0), -1) << "nothing to scroll";
    for (int i = 0; i < 12; ++i)
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    struct TopCase
    {
        INT request, top;
    };
    // With 12 items and 5 rows the last useful top index is 7. Requests outside 0 to 7 succeed but
    // are limited to that range.
    for (TopCase t : {TopCase{10, 7}, TopCase{-4, 0}, TopCase{3, 3}, TopCase{400, 7}})
    {
        EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, static_cast<WPARAM>(t.request), 0), 0);
        EXPECT_EQ(Top(l), t.top) << t.request;
    }
    SendMessage(l, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(Top(l), 1) << "selecting above the view scrolls it up";
    // The view scrolls no further than needed to show item 9 in the last row: 9 - 5 + 1 = 5.
    SendMessage(l, LB_SETCURSEL, 9, 0);
    EXPECT_EQ(Top(l), 5) << "and below it, down";
    SendMessage(l, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(Top(l), 4);
    // The thumb position travels in the high word. 65535 is far beyond the list and is limited to
    // 7.
    SendMessage(l, WM_VSCROLL, SB_THUMBTRACK | (0xFFFFu << 16), 0);
    EXPECT_EQ(Top(l), 7) << "the thumb cannot scroll past the last page";
}

TEST_F(ListBoxTest, Searching)
{
    HWND l = List(0, 80, {"apple", "Banana", "apricot", "cherry"});
    struct Case
    {
        UINT message;
        INT start;
        const char* text;
        LRESULT found;
    };
    // The search starts after the given index, wraps round and looks at the start itself last.
    // From 2, "AP" passes cherry and finds apple at 0; from 3, "cherry" comes back to 3. Both -1
    // and an index past the end start from the top, and letter case is ignored.
    const Case cases[] = {
        {LB_FINDSTRING, 2, "AP", 0},         {LB_FINDSTRING, 0, "AP", 2},
        {LB_FINDSTRING, -1, "ban", 1},       {LB_FINDSTRING, -1, "x", -1},
        {LB_FINDSTRING, 99, "cher", 3},      {LB_FINDSTRINGEXACT, -1, "APPLE", 0},
        {LB_FINDSTRINGEXACT, -1, "app", -1}, {LB_FINDSTRINGEXACT, 3, "cherry", 3},
        {LB_FINDSTRING, -1, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(l, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
                  c.found)
            << c.text << " from " << c.start;
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 0, 0), -1) << "null text";
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, 2, reinterpret_cast<LPARAM>("AP")), 0);
    EXPECT_EQ(Sel(l), 0);
    // A search without a match must leave the existing selection alone.
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("zz")), -1);
    EXPECT_EQ(Sel(l), 0);
}

TEST_F(ListBoxTest, MouseAndKeysSelectWithNotifications)
{
    HWND l = List(LBS_NOTIFY, 80, {"a", "b", "c", "d", "e", "f", "g", "h"});
    EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 16);
    // The list begins at y 10, so y 45 is 35 pixels into it, which is row 2.
    Click(20, 10 + 16 * 2 + 3);
    RunLoop();
    EXPECT_EQ(Sel(l), 2);
    EXPECT_EQ(GetFocus(), l);
    // The selection change is reported before the focus change, and the order is part of the
    // check.
    EXPECT_EQ(Notes(), (std::vector<WORD>{LBN_SELCHANGE, LBN_SETFOCUS}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(DragTimer(l), 0u) << "the release ends the drag";

    // Two pixels lower is still the same row and close enough to the last click to make a pair.
    Click(20, 10 + 16 * 2 + 5);
    RunLoop();
    EXPECT_EQ(Notes(), std::vector<WORD>{LBN_DBLCLK}) << "the same item: a double click, no change";

    // Keys move the selection as far as the ends.
    struct Step
    {
        SDL_Scancode key;
        LRESULT selection;
    };
    // A page moves by 4, one less than the visible rows: PageUp from 7 gives 3. Down at 7 and Up
    // at 0 change nothing, so seven keys give five notifications.
    for (Step s : {Step{SDL_SCANCODE_DOWN, 3}, Step{SDL_SCANCODE_PAGEDOWN, 7}, Step{SDL_SCANCODE_DOWN, 7},
                   Step{SDL_SCANCODE_HOME, 0}, Step{SDL_SCANCODE_UP, 0}, Step{SDL_SCANCODE_END, 7},
                   Step{SDL_SCANCODE_PAGEUP, 3}})
    {
        Press(s.key);
        EXPECT_EQ(Sel(l), s.selection) << s.key;
    }
    EXPECT_EQ(Notes().size(), 5u) << "one change for each key that moved";
    EXPECT_EQ(SendMessage(l, WM_KEYDOWN, 0x25, 0), -1) << "Left is not a list key";
    SendMessage(l, LB_SETCURSEL, 7, 0);
    EXPECT_EQ(SendMessage(l, WM_KEYDOWN, 0x28, 0), -1) << "no move at the end";

    // Dragging: above the list the timer walks the selection up; inside the item under the pointer.
    SendMessage(l, LB_SETTOPINDEX, 3, 0);
    // With item 3 on top, row 1 is item 4.
    Button(SDL_BUTTON_LEFT, true, 20, 10 + 16 * 1 + 3); // item 4
    RunLoop();
    EXPECT_EQ(Sel(l), 4);
    ASSERT_NE(DragTimer(l), 0u);
    EXPECT_EQ(GetCapture(), l);
    // The pointer is now above the list's upper edge at y 10, while the capture keeps the moves
    // coming to the list.
    Motion(20, 2);
    RunLoop();
    // The timer messages are sent by hand, so the result does not depend on the clock. Each one
    // moves the selection up by one: 4, 3, 2.
    SendMessage(l, WM_TIMER, DragTimer(l), 0);
    SendMessage(l, WM_TIMER, DragTimer(l), 0);
    EXPECT_EQ(Sel(l), 2);
    EXPECT_EQ(Top(l), 2) << "the view follows";
    // Row 3 below a top index of 2 is item 5.
    Motion(20, 10 + 16 * 3 + 3);
    RunLoop();
    EXPECT_EQ(Sel(l), 5);
    EXPECT_EQ(SendMessage(l, WM_TIMER, DragTimer(l), 0), 0);
    EXPECT_EQ(Sel(l), 5) << "no walking inside the list";
    // A timer id that is not the drag's own is refused with -1.
    EXPECT_EQ(SendMessage(l, WM_TIMER, 0x1234, 0), -1);
    Button(SDL_BUTTON_LEFT, false, 20, 60);
    RunLoop();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(DragTimer(l), 0u);

    // Below the last item a press selects nothing.
    SendMessage(l, LB_SETTOPINDEX, 0, 0);
    while (SendMessage(l, LB_GETCOUNT, 0, 0) > 2)
        SendMessage(l, LB_DELETESTRING, 0, 0);
    // The message goes straight to the list, in its own coordinates: y 50 is row 3, but only two
    // items are left.
    EXPECT_EQ(SendMessage(l, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 16 * 3 + 2)), -1);

    HWND n = List(LBS_NOTIFY | LBS_NOSEL, 80, {"a", "b"});
    // With LBS_NOSEL a press on an existing item neither selects nor takes the capture.
    EXPECT_EQ(SendMessage(n, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)), -1);
    EXPECT_EQ(Sel(n), -1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListBoxTest, HeightIsAWholeNumberOfItems)
{
    struct Case
    {
        INT height, itemHeight, expected;
    };
    // The height is cut down to whole rows: 100 holds six rows of 16, which is 96, and 50 holds
    // two rows of 20, which is 40. A height below one row, such as 10, is kept as it is.
    for (Case c : {Case{100, 16, 96}, Case{96, 16, 96}, Case{10, 16, 10}, Case{50, 20, 40}})
    {
        HWND l = List(0, c.height);
        if (c.itemHeight != 16)
        {
            SendMessage(l, LB_SETITEMHEIGHT, 0, c.itemHeight);
            // Creation has already rounded the height using rows of 16 pixels, turning 50 into 48.
            // The full height is therefore set again and WM_SIZE sent by hand, so that the
            // rounding is repeated with the new item height.
            SetWindowPos(l, nullptr, 0, 0, 150, c.height, SWP_NOMOVE | SWP_NOZORDER);
            SendMessage(l, WM_SIZE, 0, MAKELPARAM(150, c.height)); // moving a window sends none
        }
        RECT r{};
        GetClientRect(l, &r);
        EXPECT_EQ(r.bottom - r.top, c.expected) << c.height << " over " << c.itemHeight;
        DestroyWindow(l);
    }
    HWND l = List(0);
    // Zero, a negative height and the first value that does not fit in 16 bits are refused, and
    // the old height stays.
    for (LPARAM bad : {LPARAM{0}, LPARAM{-16}, LPARAM{0x10000}})
        EXPECT_EQ(SendMessage(l, LB_SETITEMHEIGHT, 0, bad), -1) << bad;
    EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 16);
    DWORD tabs = 20;
    EXPECT_EQ(SendMessage(l, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabs)), -1) << "without LBS_USETABSTOPS";
    HWND t = List(LBS_USETABSTOPS);
    EXPECT_EQ(SendMessage(t, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabs)), 1);
    EXPECT_EQ(SendMessage(t, LB_SETTABSTOPS, 1, 0), -1);
    // The answer of 1 asks a dialog to leave the arrow keys to the list.
    EXPECT_EQ(SendMessage(t, WM_GETDLGCODE, 0, 0), 1);
}

TEST_F(ListBoxTest, ValueListsAreDrawnByTheParent)
{
    HWND l = List(LBS_OWNERDRAWFIXED | LBS_NOTIFY, 48);
    // Without LBS_HASSTRINGS the lParam is the item's value itself and is not read as a pointer to
    // text.
    for (LPARAM v : {LPARAM{30}, LPARAM{10}, LPARAM{20}, LPARAM{40}})
        SendMessage(l, LB_ADDSTRING, 0, v);
    DWORD value = 0;
    // For such a list the text is the value: four bytes are written and 4 is returned, with no
    // terminator. The caller's buffer must have room for a DWORD.
    EXPECT_EQ(SendMessage(l, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&value)), 4);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 1, 0), 4);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 20);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 20), 2);
    // The search looks at item 3, wraps to item 0 and finds the value 10 at index 1.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 2, 10), 1) << "values compare equal, from the front again";
    SendMessage(l, LB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 77), 2) << "the data is the value";

    SendMessage(l, LB_SETCURSEL, 1, 0);
    // Four items in three rows allow a top index of 1 at most, so the visible rows are items 1 to
    // 3 with the selected one first.
    SendMessage(l, LB_SETTOPINDEX, 1, 0);
    // The messages above may already have caused drawing, so the collection is emptied before the
    // one paint that is counted.
    Drawn().clear();
    InvalidateRect(l, nullptr, TRUE);
    // UpdateWindow paints before it returns, so the requests can be checked without running the
    // loop.
    UpdateWindow(l);
    ASSERT_EQ(Drawn().size(), 3u) << "the three visible rows";
    for (std::size_t i = 0; i < 3; ++i)
    {
        const DRAWITEMSTRUCT& d = Drawn()[i];
        EXPECT_EQ(d.CtlType, ODT_LISTBOX);
        EXPECT_EQ(d.CtlID, kListId);
        EXPECT_EQ(d.itemID, i + 1);
        EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
        EXPECT_EQ(d.itemState, i == 0 ? ODS_SELECTED : 0u);
        EXPECT_EQ(d.hwndItem, l);
        // The rectangles are relative to the list and not to the parent: the rows start at 0, 16
        // and 32.
        EXPECT_EQ(d.rcItem.top, static_cast<LONG>(16 * i));
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 16);
        EXPECT_EQ(d.rcItem.right, 150);
    }
    // The second row is item 2, whose value was replaced by 77 above, so the parent receives the
    // current data.
    EXPECT_EQ(Drawn()[1].itemData, 77u);

    // Owner drawing with strings keeps the texts.
    HWND s = List(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 48, {"one", "two"});
    EXPECT_EQ(ItemText(s, 1), "two");
    EXPECT_EQ(SendMessage(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("TWO")), 1);
}

// Items, selection and top index against a plain vector under a long run of mixed
// insertions, deletions and selections, with indices inside and outside the list.
TEST_F(ListBoxTest, ItemsMatchAVectorModel)
{
    // Every operation is sent to the real list and applied to the vector, and the results, the
    // count and the selection are compared after each step.
    HWND l = List(0, 80);
    std::vector<std::string> items;
    INT selection = -1;
    // The fixed seed makes each run identical, so a step number in a failure can be reached again.
    // It must not be zero, because shifts and exclusive-ors would then produce nothing but zeros.
    std::uint32_t seed = 777;
    auto next = [&](std::uint32_t n)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<INT>(seed % n);
    };
    for (int step = 0; step < 3000; ++step)
    {
        INT count = static_cast<INT>(items.size());
        // The index runs from -2 to two past the item count, which covers refused, appending and
        // ordinary positions even for an empty list.
        INT index = next(static_cast<std::uint32_t>(count + 5)) - 2;
        std::string text = "item" + std::to_string(step);
        // Two of the six values insert and one deletes, so the list tends to grow between resets.
        switch (next(6))
        {
        case 0:
        case 1:
        {
            LRESULT r = SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(text.c_str()));
            // Below -1 is refused, -1 and anything from the count upwards append, and the rest
            // insert in place. With three items, -2 gives -1, -1 and 5 give 3, and 1 gives 1.
            INT at = index < -1 ? -1 : (index == -1 || index >= count) ? count : index;
            ASSERT_EQ(r, at) << "step " << step;
            if (at >= 0)
            {
                items.insert(items.begin() + at, text);
                // An insertion at or before the selected item pushes it down by one, so the index
                // follows the item.
                if (selection >= 0 && at <= selection)
                    ++selection;
            }
            break;
        }
        case 2:
        {
            LRESULT r = SendMessage(l, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
            bool ok = index >= 0 && index < count;
            ASSERT_EQ(r, ok ? count - 1 : -1) << "step " << step;
            if (ok)
            {
                items.erase(items.begin() + index);
                // Deleting the selected item clears the selection; deleting one before it lowers
                // the index by one.
                selection = selection == index ? -1 : selection > index ? selection - 1 : selection;
            }
            break;
        }
        case 3:
        {
            LRESULT r = SendMessage(l, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
            // Here -1 is a valid index and clears the selection, unlike in a deletion.
            bool ok = index >= -1 && index < count;
            ASSERT_EQ(r, ok ? 0 : -1) << "step " << step;
            if (ok)
                selection = index;
            break;
        }
        case 4:
        {
            INT delta = next(2) ? 1 : -1;
            SendMessage(l, WM_KEYDOWN, delta > 0 ? 0x28 : 0x26, 0);
            if (count > 0)
                selection = selection < 0 ? 0 : std::clamp(selection + delta, 0, count - 1);
            break;
        }
        default:
            // A reset happens in about one of 240 steps, so the list has time to grow well beyond
            // its visible rows before it is emptied.
            if (next(40) == 0)
            {
                SendMessage(l, LB_RESETCONTENT, 0, 0);
                items.clear();
                selection = -1;
            }
            break;
        }
        count = static_cast<INT>(items.size());
        ASSERT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), count == 0 ? -1 : count) << "step " << step;
        ASSERT_EQ(Sel(l), selection) << "step " << step;
        LRESULT top = Top(l);
        // The top index is -1 exactly when the list is empty.
        ASSERT_EQ(count == 0, top == -1) << "step " << step;
        ASSERT_GE(top, -1) << "step " << step;
        // Comparing all the texts is costly on a long list, so it is done at every fiftieth step.
        for (INT i = 0; step % 50 == 0 && i < count; ++i)
            ASSERT_EQ(ItemText(l, i), items[static_cast<std::size_t>(i)]) << "step " << step;
        // Painting after each change runs the drawing code against every state that the sequence
        // reaches.
        UpdateWindow(l);
    }
}
