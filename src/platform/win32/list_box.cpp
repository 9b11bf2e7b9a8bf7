// The list box's procedure. Items are a doubly linked list found by walking it;
// every index from a caller is checked against the count before it is walked.
#include "platform/win32/list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/crt.h"
#include "platform/win32/gdi.h"
#include "platform/heap.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

namespace
{
// Rows are laid out in 16-bit client coordinates, so an item may be no taller.
constexpr INT kMaxItemHeight = 0x7FFF;

// The state hangs on the window as a property. WM_CREATE attaches it and WM_DESTROY removes it;
// outside that span the result is null.
ListBoxData* sData(HWND w) { return reinterpret_cast<ListBoxData*>(GetProp(w, LIST_BOX_DATA_PROPERTY)); }

// Owner-drawn without strings: the items are plain values.
bool sValueList(const ListBoxData* d)
{
    return (d->style & (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS)) == LBS_OWNERDRAWFIXED;
}

RECT sClient(HWND w)
{
    RECT r{};
    GetClientRect(w, &r);
    return r;
}

// Counts whole rows only: 100 pixels at a height of 16 give 6. The result is 0 when the client
// area is shorter than one row. The height is never 0, because LB_SETITEMHEIGHT refuses values
// below 1.
INT sVisible(HWND w, const ListBoxData* d)
{
    RECT r = sClient(w);
    return (r.bottom - r.top) / d->itemHeight;
}

// Packs the code into the high word and the control id into the low word, so code 1 from control 5
// arrives as 0x10005. The parent's handler runs before this returns.
void sNotify(HWND w, WORD code)
{
    HWND parent = GetParent(w);
    if (!parent)
        return;
    WPARAM wp = (static_cast<WPARAM>(code) << 16) | (static_cast<WPARAM>(w->id) & 0xFFFF);
    SendMessage(parent, WM_COMMAND, wp, reinterpret_cast<LPARAM>(w));
}

// Walks from the front, so the cost grows with the index. Null for -1 and for anything at or past
// the count.
ListBoxItem* sItem(const ListBoxData* d, INT index)
{
    if (index < 0 || index >= d->count)
        return nullptr;
    ListBoxItem* item = d->first;
    for (INT i = 0; item && i < index; ++i)
        item = item->next;
    return item;
}

RECT sItemRect(HWND w, const ListBoxData* d, INT index)
{
    RECT c = sClient(w);
    // Multiplied in 64 bits because a long list of tall rows exceeds 32: 100000 rows of 32767
    // pixels is over 3.2 billion. Rows above the top one get negative positions, such as -48 for
    // row 2 when row 5 is on top and rows are 16 high.
    LONG top =
        c.top + static_cast<LONG>(std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(index - d->topIndex) * d->itemHeight, -0x7FFFFFFF, 0x7FFFFFFF));
    return RECT{c.left, top, c.right, top + d->itemHeight};
}

void sInvalidateItem(HWND w, const ListBoxData* d, INT index)
{
    RECT r = sItemRect(w, d, index);
    InvalidateRect(w, &r, TRUE);
}

// Index -1 clears the selection. The result says whether the index was acceptable, not whether
// anything changed: choosing the current item again returns true without a repaint or a
// notification.
bool sSelect(HWND w, ListBoxData* d, INT index, bool notify)
{
    if (index < -1 || index >= d->count)
        return false;
    if (index == d->selection)
        return true;
    INT old = d->selection;
    d->selection = index;
    if (index >= 0)
    {
        INT visible = sVisible(w, d);
        // If the new row is already in view, repainting it and the old one is enough; otherwise
        // the list scrolls and everything is repainted.
        if (index >= d->topIndex && index < d->topIndex + visible)
        {
            sInvalidateItem(w, d, index);
            if (old >= 0)
                sInvalidateItem(w, d, old);
        }
        else
        {
            // Scrolls as little as needed. A row above the view becomes the top row and a row
            // below becomes the last visible one: with 6 rows visible, item 9 puts item 4 on top.
            // Taking at least one visible row keeps this right when not even one fits.
            d->topIndex = index < d->topIndex ? index : std::max(0, index - (std::max(visible, 1) - 1));
            InvalidateRect(w, nullptr, TRUE);
        }
    }
    else if (old >= 0)
        sInvalidateItem(w, d, old);
    // Callers pass notify for user input and leave it off for LB_SETCURSEL and LB_SELECTSTRING, so
    // a parent is not told of changes requested by message.
    if (notify && (d->style & LBS_NOTIFY))
        sNotify(w, LBN_SELCHANGE);
    return true;
}

LRESULT sSetTopIndex(HWND w, ListBoxData* d, INT index)
{
    if (index < 0)
        index = 0;
    if (d->count == 0)
        return -1;
    index = std::min(index, d->count - 1);
    // Keeps the last page full. With 10 items and 6 visible rows the top stops at 4, so a request
    // for 8 gives 4; when all the items fit, it is 0.
    INT top = std::min(std::max(d->count - sVisible(w, d), 0), index);
    if (top != d->topIndex)
    {
        d->topIndex = top;
        InvalidateRect(w, nullptr, TRUE);
    }
    return 0;
}

// Moves the selection by delta and stops at either end. False means that nothing moved, because
// the list is empty or the selection was already there.
bool sMove(HWND w, ListBoxData* d, INT delta)
{
    if (d->count == 0)
        return false;
    // With no selection, any move lands on the first item, whatever its direction or size.
    // Otherwise item 8 of 10 moved by 5 is clamped to 9.
    INT next = d->selection < 0 ? 0
                                : static_cast<INT>(std::clamp<std::int64_t>(
                                      static_cast<std::int64_t>(d->selection) + delta, 0, d->count - 1));
    if (next == d->selection)
        return false;
    return sSelect(w, d, next, true);
}

INT sItemUnder(HWND w, const ListBoxData* d, LONG y)
{
    if (d->count == 0)
        return -1;
    RECT c = sClient(w);
    // Points outside the client area count as its nearest edge. The inner max keeps the upper
    // bound from falling below the lower one when the client area is empty, which std::clamp
    // requires.
    y = std::clamp<LONG>(y, c.top, std::max(c.top, c.bottom - 1));
    // With rows 16 high and item 3 on top, y = 40 is two rows down and so hits item 5. Blank space
    // below the last item gives -1.
    std::int64_t index = (y - c.top) / d->itemHeight + static_cast<std::int64_t>(d->topIndex);
    return index < 0 || index >= d->count ? -1 : static_cast<INT>(index);
}

// Index -1 (or any index past the end) appends; the result is where the item went.
INT sInsert(ListBoxData* d, INT index, const char* text, DWORD value)
{
    bool values = sValueList(d);
    // Counts the terminator, so "abc" takes 4 bytes. The text lies directly behind the item in the
    // same allocation, and freeing the item frees both.
    std::size_t size = values ? 0 : std::strlen(text) + 1;
    if (!values && size > 0xFFFFFFFFu)
        return -1;
    auto* item = static_cast<ListBoxItem*>(EmuMemAlloc(sizeof(ListBoxItem) + size, EMU_MEM_ZERO));
    if (!item)
        return -1;
    if (values)
    {
        item->itemData = value;
        item->value = value;
    }
    else
    {
        char* bytes = reinterpret_cast<char*>(item + 1);
        std::memcpy(bytes, text, size);
        item->text = bytes;
        item->textSize = static_cast<DWORD>(size);
    }
    INT at = index < 0 || index >= d->count ? d->count : index;
    // The item to insert behind, or null at the front. Appending uses the tail pointer and so
    // avoids the walk.
    ListBoxItem* after = at == 0 ? nullptr : at == d->count ? d->last : sItem(d, at - 1);
    item->prev = after;
    // The successor has to be read before the neighbours are relinked, since the last assignment
    // below overwrites the pointer it comes from. Inserting at 1 between A and B takes B from A,
    // then points both at the new item.
    item->next = after ? after->next : d->first;
    (item->next ? item->next->prev : d->last) = item;
    (after ? after->next : d->first) = item;
    // An empty list starts with a top index of -1, which sPaint skips; the first item makes it
    // drawable.
    if (d->count++ == 0)
        d->topIndex = 0;
    // Keeps the same item selected when one goes in at or before it: inserting at 3 moves a
    // selection of 3 to 4.
    if (d->selection >= 0 && at <= d->selection)
        ++d->selection;
    return at;
}

// Returns the number of items left, so 0 is a success, or -1 for a bad index. Repainting is left
// to the caller.
LRESULT sDelete(ListBoxData* d, INT index)
{
    ListBoxItem* item = sItem(d, index);
    if (!item)
        return -1;
    (item->prev ? item->prev->next : d->first) = item->next;
    (item->next ? item->next->prev : d->last) = item->prev;
    EmuMemFree(item);
    --d->count;
    // Deleting the selected item clears the selection without telling the parent. Deleting an
    // earlier one shifts it: with item 4 selected, deleting item 2 leaves 3. The pressed index
    // follows the same rule.
    if (d->selection == index)
        d->selection = -1;
    else if (d->selection > index)
        --d->selection;
    if (d->pressed == index)
        d->pressed = -1;
    else if (d->pressed > index)
        --d->pressed;
    if (d->count == 0)
        d->topIndex = -1;
    return d->count;
}

// Puts the item fields back to their state after WM_CREATE but keeps the style, row height and tab
// width.
void sDeleteAll(ListBoxData* d)
{
    for (ListBoxItem* item = d->first; item;)
    {
        // Read before the item that holds it is freed.
        ListBoxItem* next = item->next;
        EmuMemFree(item);
        item = next;
    }
    d->first = d->last = nullptr;
    d->count = 0;
    d->topIndex = -1;
    d->selection = -1;
    d->pressed = -1;
}

bool sMatches(const ListBoxData* d, const ListBoxItem* item, LPARAM key, bool exact)
{
    // A value list compares the low 32 bits of the key itself; otherwise the key is a pointer to a
    // string. Case is ignored, and without exact the key need only be a prefix, so "ab" finds
    // "Abacus".
    if (sValueList(d))
        return item->value == static_cast<DWORD>(key);
    const char* text = reinterpret_cast<const char*>(key);
    if (exact)
        return _stricmp(item->text, text) == 0;
    return _strnicmp(item->text, text, std::strlen(text)) == 0;
}

// From the item after start to the end, then from the front up to start.
LRESULT sFind(const ListBoxData* d, INT start, LPARAM key, bool exact)
{
    // With 5 items and a start of 2 the order is 3, 4, 0, 1, 2, so the start item itself is tried
    // last. A string list needs a non-null key, which sMatches would dereference.
    if (d->count == 0 || (!sValueList(d) && !key))
        return -1;
    INT i = 0;
    for (const ListBoxItem* item = d->first; item; item = item->next, ++i)
        if (i > start && sMatches(d, item, key, exact))
            return i;
    // A negative start made the first pass cover the whole list already.
    if (start < 0)
        return -1;
    i = 0;
    for (const ListBoxItem* item = d->first; item && i <= start; item = item->next, ++i)
        if (sMatches(d, item, key, exact))
            return i;
    return -1;
}

// A nonzero timer id is what marks a drag in progress. Capture is not released here; callers do
// that where it is needed.
void sKillDrag(HWND w, ListBoxData* d)
{
    if (d->dragTimer)
        KillTimer(w, d->dragTimer);
    d->dragTimer = 0;
    d->dragDirection = 0;
}

// Selects the item under the pointer and starts a drag. Returns 0 when an item was hit, and -1 for
// blank space or a list that allows no selection.
LRESULT sPress(HWND w, ListBoxData* d, LPARAM lParam)
{
    if (d->style & LBS_NOSEL)
        return -1;
    // Stops a timer left from an earlier press before its id is replaced below.
    sKillDrag(w, d);
    d->pressed = -1;
    INT item = sItemUnder(w, d, GET_Y_LPARAM(lParam));
    if (item < 0 || !sSelect(w, d, item, true))
        return -1;
    d->pressed = item;
    SetFocus(w);
    // With capture the list keeps getting mouse moves from outside its area, which is how
    // WM_MOUSEMOVE learns the scroll direction that the timer then acts on.
    SetCapture(w);
    d->dragTimer = SetTimer(w, 0, LIST_BOX_DRAG_MS, nullptr);
    return 0;
}

void sPaint(HWND w, ListBoxData* d)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (dc && d->topIndex >= 0)
    {
        HGDIOBJ oldFont = w->font ? SelectObject(dc, w->font) : nullptr;
        bool owner = (d->style & LBS_OWNERDRAWFIXED) != 0;
        HRGN saved = owner ? CreateRectRgn(0, 0, 0, 0) : nullptr;
        HRGN itemClip = owner ? CreateRectRgn(0, 0, 0, 0) : nullptr;
        if (saved)
            GetClipRgn(dc, saved);
        // Only whole rows are drawn: with 20 items, item 3 on top and 6 visible rows, the last is
        // 8.
        INT last =
            std::min<std::int64_t>(d->count - 1, static_cast<std::int64_t>(d->topIndex) + sVisible(w, d) - 1);
        // Walks to the top item once; the loop then follows the links instead of searching for
        // each row.
        ListBoxItem* item = sItem(d, d->topIndex);
        for (INT i = d->topIndex; item && i <= last; ++i, item = item->next)
        {
            RECT r = sItemRect(w, d, i);
            if (owner)
            {
                // Leaves the loop rather than the function, so the clean-up and EndPaint below
                // still run.
                if (!saved || !itemClip)
                    break;
                SetRectRgn(itemClip, r.left, r.top, r.right, r.bottom);
                // Narrows the clip to this row, within what was already clipped. The saved clip
                // has to return after each item, because two rows do not overlap and the next
                // intersection would be empty.
                ExtSelectClipRgn(dc, itemClip, RGN_AND);
                DRAWITEMSTRUCT draw{};
                draw.CtlType = ODT_LISTBOX;
                draw.CtlID = w->id;
                draw.itemID = static_cast<UINT>(i);
                draw.itemAction = ODA_DRAWENTIRE;
                draw.itemState = i == d->selection ? ODS_SELECTED : 0;
                draw.hwndItem = w;
                draw.hDC = dc;
                draw.rcItem = r;
                draw.itemData = item->itemData;
                // The structure lives on this stack frame, which works because SendMessage returns
                // only after the parent has drawn.
                SendMessage(GetParent(w), WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&draw));
                SelectClipRgn(dc, saved);
            }
            else
            {
                bool selected = i == d->selection;
                COLORREF oldText = SetTextColor(dc, selected ? GetSysColor(14) : RGB(255, 255, 255));
                COLORREF oldBack = SetBkColor(dc, selected ? GetSysColor(13) : RGB(0, 0, 0));
                // ETO_OPAQUE fills the whole row with the background colour, so no separate fill
                // is needed. The length leaves out the terminator that textSize counts.
                ExtTextOut(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, item->text, item->textSize - 1);
                SetTextColor(dc, oldText);
                SetBkColor(dc, oldBack);
            }
        }
        if (saved)
            DeleteObject(saved);
        if (itemClip)
            DeleteObject(itemClip);
        if (oldFont)
            SelectObject(dc, oldFont);
    }
    EndPaint(w, &ps);
}
} // namespace

// WM_CREATE builds the state that the other messages work on; a window without it gets default
// handling. For most list box requests -1 reports failure or no item.
LRESULT ListBoxWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* d = static_cast<ListBoxData*>(EmuMemAlloc(sizeof(ListBoxData), EMU_MEM_ZERO));
        if (!d)
            return -1;
        d->style = cs ? static_cast<DWORD>(cs->style) : static_cast<DWORD>(w->create.style);
        d->topIndex = -1;
        d->selection = -1;
        d->pressed = -1;
        d->tabWidth = LIST_BOX_TAB_WIDTH;
        d->itemHeight = LIST_BOX_ITEM_HEIGHT;
        // Without the property later messages could not find the state, so it is freed and
        // creation fails.
        if (!SetProp(w, LIST_BOX_DATA_PROPERTY, reinterpret_cast<LONG_PTR>(d)))
        {
            EmuMemFree(d);
            return -1;
        }
        return 0;
    }
    ListBoxData* d = sData(w);
    if (!d)
        return DefWindowProc(w, message, wParam, lParam);
    // Indices arrive in the low 32 bits, signed.
    auto index = static_cast<INT>(static_cast<std::int32_t>(wParam));
    switch (message)
    {
    case WM_DESTROY:
        // The property goes first, so that a message arriving during the teardown gets default
        // handling instead of half-freed state.
        RemoveProp(w, LIST_BOX_DATA_PROPERTY);
        sKillDrag(w, d);
        if (GetCapture() == w)
            ReleaseCapture();
        sDeleteAll(d);
        EmuMemFree(d);
        return 0;
    case WM_SIZE:
    {
        RECT r = sClient(w);
        LONG height = r.bottom - r.top, rest = height % d->itemHeight;
        // Trims the window to whole rows: a height of 100 with rows of 16 asks for 96. An exact
        // multiple is left alone, which ends the resizing that SetWindowPos itself can trigger.
        if (height > d->itemHeight && rest != 0)
            SetWindowPos(w, nullptr, 0, 0, r.right - r.left, height - rest,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Focus changes are reported even without LBS_NOTIFY, unlike selection changes and double
        // clicks.
        sNotify(w, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        DefWindowProc(w, message, wParam, lParam);
        return 1;
    case WM_GETDLGCODE:
        return LIST_BOX_DLGCODE;
    case WM_PAINT:
        sPaint(w, d);
        return 0;
    case WM_KEYDOWN:
    {
        std::int64_t visible = sVisible(w, d), count = d->count, delta = 0;
        switch (wParam)
        {
        case 0x21: // Page Up
            // A page is one row less than the view, so one row stays in sight: with 6 visible rows
            // the step is 5.
            delta = 1 - visible;
            break;
        case 0x22: // Page Down
            delta = visible - 1;
            break;
        case 0x23: // End
            // Home and End use a distance that reaches the end from any selected item and rely on
            // sMove to clamp it.
            delta = count - 1;
            break;
        case 0x24: // Home
            delta = 1 - count;
            break;
        case 0x26: // Up
            delta = -1;
            break;
        case 0x28: // Down
            delta = 1;
            break;
        default:
            break;
        }
        if (delta == 0)
            return -1;
        return sMove(w, d, static_cast<INT>(delta)) ? 0 : -1;
    }
    case WM_LBUTTONDOWN:
        return sPress(w, d, lParam);
    case WM_LBUTTONDBLCLK:
    {
        // Saved because sPress overwrites it. LBN_DBLCLK is sent only if both clicks hit the same
        // item; clicking 3 and then 4 is just another selection.
        INT before = d->pressed;
        LRESULT r = sPress(w, d, lParam);
        if (r == 0 && d->pressed == before && (d->style & LBS_NOTIFY))
            sNotify(w, LBN_DBLCLK);
        return r;
    }
    case WM_MOUSEMOVE:
        if (d->dragTimer && GetCapture() == w)
        {
            RECT c = sClient(w);
            LONG y = GET_Y_LPARAM(lParam);
            if (y < c.top)
                d->dragDirection = -1;
            else if (y >= c.bottom)
                d->dragDirection = 1;
            else
            {
                d->dragDirection = 0;
                // Below the last item there is nothing to select; the selection stays.
                INT item = sItemUnder(w, d, y);
                if (item >= 0)
                    sSelect(w, d, item, true);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        // Ends the drag but keeps the pressed index, which a following double click compares
        // against.
        if (d->dragTimer && GetCapture() == w)
        {
            ReleaseCapture();
            sKillDrag(w, d);
        }
        return 0;
    case WM_TIMER:
        if (d->dragTimer && wParam == d->dragTimer)
        {
            // While the pointer is outside, each tick moves the selection one row, and sSelect
            // scrolls to keep it in view.
            if (GetCapture() == w && d->dragDirection != 0)
                sMove(w, d, d->dragDirection);
            return 0;
        }
        return -1;
    case WM_VSCROLL:
        switch (LOWORD(wParam))
        {
        case SB_LINEUP:
            if (d->topIndex == -1)
                d->topIndex = 0;
            else if (d->topIndex > 0)
                --d->topIndex;
            break;
        case SB_LINEDOWN:
            if (d->topIndex == -1)
                d->topIndex = 0;
            else if (d->topIndex < d->count - 1)
                ++d->topIndex;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
        case SB_ENDSCROLL:
            sSetTopIndex(w, d, HIWORD(wParam));
            return 0;
        default:
            return 0;
        }
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    {
        // A value list stores lParam itself, so zero is a valid item there; a string list needs a
        // pointer.
        if (!sValueList(d) && !lParam)
            return -1;
        INT at = message == LB_ADDSTRING ? -1 : index;
        if (at < -1)
            return -1;
        INT r = sInsert(d, at, reinterpret_cast<const char*>(lParam), static_cast<DWORD>(lParam));
        if (r >= 0)
            InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case LB_DELETESTRING:
    {
        LRESULT r = sDelete(d, index);
        if (r >= 0)
            InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case LB_RESETCONTENT:
        sDeleteAll(d);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case LB_SETCURSEL:
        return sSelect(w, d, index, false) ? 0 : -1;
    case LB_GETCURSEL:
        return d->selection;
    case LB_GETTEXT:
    {
        ListBoxItem* item = sItem(d, index);
        if (!item || !lParam)
            return -1;
        if (sValueList(d))
        {
            std::memcpy(reinterpret_cast<void*>(lParam), &item->value, sizeof(DWORD));
            return sizeof(DWORD);
        }
        // Copies the terminator but does not count it: "abc" writes 4 bytes and returns 3. The
        // buffer therefore needs one byte more than LB_GETTEXTLEN reports for strings.
        std::memcpy(reinterpret_cast<void*>(lParam), item->text, item->textSize);
        return static_cast<LRESULT>(item->textSize) - 1;
    }
    case LB_GETTEXTLEN:
    {
        ListBoxItem* item = sItem(d, index);
        if (!item)
            return -1;
        return sValueList(d) ? static_cast<LRESULT>(sizeof(DWORD)) : static_cast<LRESULT>(item->textSize) - 1;
    }
    case LB_GETCOUNT:
        // An empty list answers -1, not 0.
        return d->count == 0 ? -1 : d->count;
    case LB_SELECTSTRING:
    {
        LRESULT found = sFind(d, index, lParam, false);
        if (found >= 0)
            sSelect(w, d, static_cast<INT>(found), false);
        return found;
    }
    case LB_GETTOPINDEX:
        return d->count == 0 ? -1 : d->topIndex;
    case LB_FINDSTRING:
        return sFind(d, index, lParam, false);
    case LB_FINDSTRINGEXACT:
        return sFind(d, index, lParam, true);
    case LB_SETTABSTOPS:
        if (!(d->style & LBS_USETABSTOPS) || !lParam)
            return -1;
        // Reads a single DWORD, so one tab width applies to the whole list.
        std::memcpy(&d->tabWidth, reinterpret_cast<const void*>(lParam), sizeof(DWORD));
        InvalidateRect(w, nullptr, TRUE);
        return 1;
    case LB_SETTOPINDEX:
        return sSetTopIndex(w, d, index);
    case LB_GETITEMDATA:
    {
        ListBoxItem* item = sItem(d, index);
        return item ? static_cast<LRESULT>(item->itemData) : -1;
    }
    case LB_SETITEMDATA:
    {
        ListBoxItem* item = sItem(d, index);
        if (!item)
            return -1;
        item->itemData = static_cast<DWORD>(lParam);
        // Both fields hold the same number in a value list, so that searches and LB_GETTEXT see
        // the new data.
        if (sValueList(d))
            item->value = item->itemData;
        return 0;
    }
    case LB_SETITEMHEIGHT:
        // Every row position divides by the height.
        if (lParam < 1 || lParam > kMaxItemHeight)
            return -1;
        if (d->itemHeight != static_cast<INT>(lParam))
        {
            // The window height is not adjusted here; trimming to whole rows waits for the next
            // WM_SIZE.
            d->itemHeight = static_cast<INT>(lParam);
            InvalidateRect(w, nullptr, TRUE);
        }
        return 0;
    case LB_GETITEMHEIGHT:
        return d->itemHeight;
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}
