// The list (string-table entries with the spinning marker), the scroll bar (which may drive
// a text box) and the account list (a grid of names).
#include <algorithm>
#include <cstring>

#include "gfx/gfx_front.h"
#include "lang/string_table.h"
#include "platform/clock.h"
#include "ui/ui_control_state.h"
#include "ui/ui_controls.h"
#include "ui/ui_controls_internal.h"
#include "ui/ui_font.h"
#include "ui/ui_window.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Implements three kinds of control: a text list, a scroll bar and a grid of account names.
// UiInstallLists hooks in their constructors and destroyers, and creation fills the control header
// with the draw and input functions. Input functions get their control from the message's window
// field. Drawing a list stores each entry's rectangle, which the mouse function tests later, so
// entries can be hit only once drawn. Clicks and wheel turns on a bar end in sBarFollows, which
// limits the position and moves an attached text box.
constexpr std::uint32_t kSteps[4] = {8, 16, 30, 42};
constexpr std::uint32_t kDoubleClickMs = 299;
// Shared by all lists. The flag below tells whether a click was recorded at all, since 0 is also a
// possible tick count.
std::uint32_t sLastListClick;
bool sListClicked;

UiList* sList(UiControl* c, int line) { return UiAs<UiList>(c, UI_KIND_LIST, line); }
UiScrollBar* sBar(UiControl* c, int line) { return UiAs<UiScrollBar>(c, UI_KIND_SCROLL_BAR, line); }
UiControl* sOf(ZMsgParams* p) { return reinterpret_cast<UiControl*>(p->window); }

int sListDraw(UiControl* c)
{
    UiList* l = sList(c, __LINE__);
    if (!(c->state & UI_STATE_VISIBLE))
        return 0;
    VrWinFontSetCurrent(static_cast<int>(l->font));
    UiListEntry* e = l->first;
    // Skips the entries scrolled off the top. If scroll passes the end, e is null and no entry is
    // drawn.
    for (int i = 0; e && i < l->scroll; ++i)
        e = e->next;
    const int step = static_cast<int>(l->step), quarter = static_cast<int>(l->quarter);
    // Baseline of the first row; y is the control's bottom edge. With y 300, height 100, step 16
    // and quarter 4, the baselines are 220, 244, 268 and 292, and the loop stops at 316.
    int bottom = c->y - c->height + step + quarter;
    for (; e && bottom < c->y; e = e->next, bottom += step + 2 * quarter)
    {
        const int tx = c->x + ((c->width - e->width) >> 1);
        if (e == l->focused)
            if (CelFile* marker = VrWinGetListCursor())
            {
                // Places the two markers evenly about the widest entry, so they do not shift with
                // the focused one. Width 400 and widest 200 give spare 50, with markers at x + 25
                // and x + 325.
                const int spare = (c->width - static_cast<int>(l->widest)) / 4;
                const int my = bottom + (l->font == 2 ? 9 : 3);
                UiDrawCel(marker, l->markerFrame, c->x + spare - 25, my, 5);
                UiDrawCel(marker, l->markerFrame, c->x + c->width - 25 - spare, my, 5);
            }
        VrWinFontDrawText(e->text, tx, bottom, 0, 0);
        // The hit area spans the whole control width, not just the text. Rows of 24 meet without
        // gaps: baseline 220 covers 200 to 224 and the next starts at 224.
        e->left = c->x;
        e->right = c->x + c->width;
        e->top = bottom - step - quarter;
        e->bottom = bottom + quarter;
    }
    // Runs through frames 0 to 7, one per draw, so the speed of the spin follows the drawing rate.
    l->markerFrame = (l->markerFrame + 1) & 7;
    // Leaves font 1 selected, whatever was current before; the other draw and create functions
    // here do the same.
    VrWinFontSetCurrent(1);
    return 1;
}

// The first click on an entry focuses it, and another on the focused entry within the time limit
// runs its callback. Clicks that run no callback are timed and passed to the list's own action.
int sListMouseDown(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    UiList* l = sList(c, __LINE__);
    const std::uint32_t now = GetTickCount();
    bool ran = false;
    int result = 0;
    int index = 0;
    for (UiListEntry* e = l->first; e; e = e->next, ++index)
    {
        if (!(e->left < gUi.mouseX && gUi.mouseX < e->right && e->top < gUi.mouseY && gUi.mouseY < e->bottom))
            continue;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        if (e == l->focused && sListClicked && now - sLastListClick <= kDoubleClickMs)
        {
            if (e->callback)
            {
                result = UiCallBack(e->callback, c, p);
                ran = true;
            }
        }
        else
        {
            l->focused = e;
            l->focusedIndex = index;
        }
    }
    // After a callback the list's action is skipped and the stored click time is left as it was.
    if (ran)
        return result;
    sLastListClick = now;
    sListClicked = true;
    return UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
}

int sListChar(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    UiList* l = sList(c, __LINE__);
    // Signed like the stored hotkey, so that codes above 127 compare equal.
    const auto ch = static_cast<signed char>(p->wParam & 0xFF);
    for (UiListEntry* e = l->first; e; e = e->next)
        if (e->hotkey == ch && e->callback)
            return UiCallBack(e->callback, c, p);
    return 0;
}

int sListKey(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    UiList* l = sList(c, __LINE__);
    // Character codes overlap key codes: '&' is 38 and '(' is 40, which would act as the up and
    // down arrows below.
    if (p->message == WM_CHAR)
        return 0;
    const int key = static_cast<int>(p->wParam);
    if (key == 13 && l->focused && l->focused->callback)
    {
        // The edit focus is dropped before the callback runs, so the callback may set a new one.
        VrWinSetFocus(nullptr);
        return UiCallBack(l->focused->callback, c, p);
    }
    if ((key == 38 || key == 40) && l->first)
    {
        UiListEntry* last = l->first;
        UiListEntry* prev = nullptr;
        for (UiListEntry* e = l->first; e; e = e->next)
        {
            // One pass finds both the last entry and the one before the focused entry. prev stays
            // null when the first is focused, a case that wraps to last below.
            if (e->next == l->focused)
                prev = e;
            last = e;
        }
        // Up from the first entry, or with none focused, goes to the last; down from the last, or
        // with none, goes to the first.
        if (key == 38)
            l->focused = l->focused == l->first || !l->focused ? last : prev;
        else
            l->focused = !l->focused || !l->focused->next ? l->first : l->focused->next;
        int index = 0;
        for (UiListEntry* e = l->first; e && e != l->focused; e = e->next)
            ++index;
        l->focusedIndex = index;
        // Scrolls just far enough to show the focused entry. With lastVisible 3 and scroll 0,
        // index 5 sets scroll to 2, which shows entries 2 to 5.
        if (index < l->scroll)
            l->scroll = index;
        if (index - l->scroll > l->lastVisible)
            l->scroll = index - l->lastVisible;
        VrWinSetFocus(nullptr);
        return 1;
    }
    for (UiListEntry* e = l->first; e; e = e->next)
        if (e->keyCode == key && e->callback)
            return UiCallBack(e->callback, c, p);
    return 0;
}

// --- Scroll bar --------------------------------------------------------------------------------
void sBarFollows(UiScrollBar* b)
{
    // Callers step the position freely and rely on this to bring it back into 0 to maximum. A
    // negative maximum counts as 0, because std::clamp needs its lower bound not above the upper
    // one.
    b->position = std::clamp(b->position, 0, std::max(b->maximum, 0));
    if (b->textBox)
        VrWinTextBoxSetTopLine(b->textBox, b->position);
}

int sBarDraw(UiControl* c)
{
    UiScrollBar* b = sBar(c, __LINE__);
    if (!UiShown(c))
        return 0;
    if (!gUi.mouseHeld)
        b->dragging = 0;
    else if (b->dragging)
    {
        // While the thumb is held, each draw replays a left press at the current pointer position,
        // so the bar follows the mouse without a move handler. This comes before the drawing, so
        // the thumb appears at its new place.
        ZMsgParams p{};
        p.window = reinterpret_cast<HWND>(c);
        p.message = WM_LBUTTONDOWN;
        VrWinCallInput(c->mouseDown, c, &p);
    }
    // A bar with nothing to scroll is not painted, which also keeps the division for the thumb
    // below away from zero.
    if (b->maximum <= 0)
        return 1;
    UiDrawCel(c->cel, b->downPressed ? 3 : 1, c->x, c->y - 1, 5);
    for (int k = 10; k < c->height - 10 && c->height >= 21; k += 10)
        UiDrawCel(c->cel, 5, c->x, c->y - 1 - k, 5);
    UiDrawCel(c->cel, b->upPressed ? 2 : 0, c->x, c->y - c->height + 9, 5);
    // The thumb travels height - 30 pixels. For height 130, maximum 20 and position 5 its offset
    // is 25, putting it at 44 below the top edge.
    UiDrawCel(c->cel, 4, c->x, c->y - c->height + 19 + (c->height - 30) * b->position / b->maximum, 5);
    return 1;
}

// Serves real presses and the replays from sBarDraw. The arrows move one line, the thumb starts a
// drag, and the track moves by a page. A pressed flag blocks further steps until sBarMouseUp
// clears it.
int sBarMouseDown(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    UiScrollBar* b = sBar(c, __LINE__);
    if (p->message != WM_LBUTTONDOWN || !UiShown(c) || b->maximum == 0)
        return 1;
    const int rx = gUi.mouseX - c->x;
    // During a drag the replay comes without a hit test, so a pointer that strays sideways ends up
    // here and the position stays put.
    if (rx < 0 || rx > c->width)
        return 0;
    const int track = c->height - 30;
    const int ly = gUi.mouseY - (c->y - c->height);
    const int t = track > 0 ? b->position * track / b->maximum : 0;
    // The thumb's place in bar coordinates: with an offset of 25 it is grabbed from 35 to 45. Once
    // set, dragging keeps the arrow branches below from taking over at the ends of the track.
    if (t + 10 <= ly && ly <= t + 20)
        b->dragging = 1;
    if (ly <= 10 && !b->downPressed && !b->dragging)
    {
        b->upPressed = 1;
        --b->position;
    }
    else if (ly > c->height - 10 && !b->upPressed && !b->dragging)
    {
        b->downPressed = 1;
        ++b->position;
    }
    else if (!b->upPressed && !b->downPressed)
    {
        // Inverse of the thumb placement: with height 130 and maximum 20, ly 61 gives 50 * 20 /
        // 100 = 10. Values past either end are limited by sBarFollows.
        if (b->dragging)
            b->position = track > 0 ? (ly - 11) * b->maximum / track : 0;
        else
        {
            int step = b->pageStep;
            if (step == 0)
            {
                // With no page step set, the maximum is divided by the number of 10-pixel thumb
                // lengths in the track: height 130 and maximum 50 give 50 / 10 = 5. For heights 21
                // to 39 the quotient would be 0, so 1 is used. The step is at least 1.
                const int d = c->height >= 21 && c->height <= 39 ? 1 : track / 10;
                step = std::max(d > 0 ? b->maximum / d : b->maximum, 1);
            }
            if (ly < t + 10)
                b->position -= step;
            else if (ly > t + 20)
                b->position += step;
        }
    }
    // The position is limited before the callbacks, so both onChange and the action read a valid
    // one.
    sBarFollows(b);
    if (b->onChange)
        UiCallBack(b->onChange, c, p);
    return UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
}

// Called for releases anywhere on the screen, so it returns 0 when this bar was not being pressed.
int sBarMouseUp(ZMsgParams* p)
{
    UiScrollBar* b = sBar(sOf(p), __LINE__);
    if (!b->upPressed && !b->downPressed && !b->dragging)
        return 0;
    b->upPressed = b->downPressed = b->dragging = 0;
    return 1;
}

int sServiceBarMax(UiControl* bar) { return sBar(bar, __LINE__)->maximum; }
int sServiceBarWheel(ZMsgParams* p, UiControl* bar, int notches)
{
    return VrWinScrollBarOnWheel(p, sBar(bar, __LINE__), notches);
}

// --- Account list -------------------------------------------------------------------------------
UiAccountList* sAccounts(UiControl* c, int line) { return UiAs<UiAccountList>(c, UI_KIND_ACCOUNT_LIST, line); }
// Six columns and 24 names make four rows of cells, each 120 by 20 pixels.
constexpr int kAccountColumns = 6, kAccountShown = 24, kAccountCell = 120, kAccountRow = 20;

int sAccountDraw(UiControl* c)
{
    UiAccountList* a = sAccounts(c, __LINE__);
    if (!UiShown(c) || !a->first)
        return 0;
    VrWinFontSetCurrent(a->font);
    const int fh = VrWinFontGetHeight();
    int i = 0;
    for (UiAccountItem* it = a->first; it; it = it->next, ++i)
    {
        if (i < a->firstShown || i >= a->firstShown + kAccountShown)
            continue;
        // Place within the shown page: item 32 with firstShown 24 is k 8, so column 2 and row 1.
        const int k = i - a->firstShown;
        const int cell = c->x + kAccountCell * (k % kAccountColumns);
        const int bottom = c->y - c->height + fh + kAccountRow * (k / kAccountColumns);
        VrGfxFillRect(cell, bottom - 14, cell + 28, bottom, 85, 5);
        // Sized like the stored name, which VrWinAccountListAdd keeps terminated within that size.
        UChar name[sizeof(it->name)];
        UnicodeFromAscii(name, it->name, sizeof(it->name));
        VrWinFontDrawText(name, cell + 32, bottom, 0, 0);
        if (it == a->selected)
            VrGfxFillRect(cell - 1, bottom - 16, cell + 118, bottom + 1, 255, 1);
    }
    VrWinFontSetCurrent(1);
    return 1;
}

int sAccountMouseDown(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    UiAccountList* a = sAccounts(c, __LINE__);
    if (!UiShown(c) || !a->first)
        return 0;
    const int column = (gUi.mouseX - c->x) / kAccountCell;
    const int row = (gUi.mouseY + 4 - c->y + c->height) / kAccountRow;
    const int index = row * kAccountColumns + column;
    // Cleared first, so a click on a cell without a name leaves nothing selected.
    a->selected = nullptr;
    if (column >= 0 && column < kAccountColumns && row >= 0)
    {
        int i = 0;
        for (UiAccountItem* it = a->first; it; it = it->next, ++i)
            if (i == index)
                a->selected = it;
    }
    return 1;
}

// The constructors unpack the descriptor's untyped fields into typed arguments and hand back the
// header, through which the rest of the UI handles the control.
UiControl* sMakeList(const UiControlDescriptor* d, CelFile*)
{
    return &VrWinListCreate(d->x, d->y, d->width, d->height, reinterpret_cast<const UiListRow*>(d->d),
                            reinterpret_cast<const std::int32_t*>(d->e))
                ->header;
}
UiControl* sMakeBar(const UiControlDescriptor* d, CelFile* cel)
{
    return &VrWinScrollBarCreate(d->x, d->y, d->width, d->height, cel, reinterpret_cast<UiInputFn>(d->c))->header;
}
UiControl* sMakeAccounts(const UiControlDescriptor* d, CelFile*)
{
    return &VrWinAccountListCreate(d->x, d->y, d->width, d->height, d->f,
                                   reinterpret_cast<const std::int32_t*>(d->e))
                ->header;
}
} // namespace

UiList* VrWinListCreate(int x, int y, int width, int height, const UiListRow* rows, const std::int32_t* font)
{
    // The cast requires the header to be the first member of UiList. Fields such as first, count
    // and widest are not set here and rely on zeroed memory from VrWinControlNew.
    auto* l = reinterpret_cast<UiList*>(VrWinControlNew(sizeof(UiList), UI_KIND_LIST, x, y, width, height));
    UiControl* c = &l->header;
    c->draw = sListDraw;
    c->mouseDown = sListMouseDown;
    c->character = sListChar;
    c->keyDown = sListKey;
    const int f = font ? *font : 1;
    // Other font numbers fall back to 1, which keeps the index into kSteps within its four
    // entries.
    l->font = static_cast<std::uint32_t>(f >= 0 && f <= 3 ? f : 1);
    l->step = kSteps[l->font];
    l->quarter = l->step >> 2;
    l->focusedIndex = -1;
    // Offset of the last row that fits entirely: height 100 with rows of 16 + 2 * 4 = 24 gives 4 -
    // 1 = 3.
    l->lastVisible = height / static_cast<int>(l->step + 2 * l->quarter) - 1;
    // Selected before the loop because the entry widths are measured in the current font.
    VrWinFontSetCurrent(static_cast<int>(l->font));
    UiListEntry** tail = &l->first;
    // The row array ends at a string id of 0, and a null array gives an empty list.
    for (const UiListRow* r = rows; r && r->stringId; ++r)
    {
        auto* e = static_cast<UiListEntry*>(MEM_ALLOC(sizeof(UiListEntry), 0));
        std::memset(e, 0, sizeof(*e));
        const auto id = static_cast<std::uint16_t>(r->stringId & 0xFFFF);
        // Without a loaded table or a text the entry is still created, only blank, so entry
        // indexes keep matching the rows.
        const UChar* text = StringTableIsLoaded() ? StringTableGet(id) : nullptr;
        const std::size_t len = text ? UnicodeLength(text) : 0;
        if (len >= 256)
            LogMessage("list entry %u: text of %zu characters cut to 255", id, len);
        // The entry's buffer must hold 255 characters and the terminator.
        const std::size_t n = std::min<std::size_t>(len, 255);
        if (n)
            std::memcpy(e->text, text, n * sizeof(UChar));
        e->text[n] = 0;
        e->width = VrWinFontGetTextWidth(e->text) + 8;
        e->callback = r->callback;
        e->hotkey = static_cast<signed char>(r->hotkey & 0xFF);
        e->keyCode = static_cast<std::uint16_t>(r->keyCode);
        l->widest = std::max(l->widest, static_cast<std::uint32_t>(e->width));
        *tail = e;
        tail = &e->next;
        ++l->count;
    }
    l->focused = l->first;
    VrWinFontSetCurrent(1);
    return l;
}

int VrWinListDestroy(UiControl* list)
{
    UiList* l = sList(list, __LINE__);
    for (UiListEntry* e = l->first; e;)
    {
        // The link is read before its entry is freed.
        UiListEntry* next = e->next;
        MEM_FREE(e);
        e = next;
    }
    l->first = l->focused = nullptr;
    return VrWinControlUnlink(list);
}

UiScrollBar* VrWinScrollBarCreate(int x, int y, int width, int height, CelFile* cel, UiInputFn callback)
{
    auto* b = reinterpret_cast<UiScrollBar*>(
        VrWinControlNew(sizeof(UiScrollBar), UI_KIND_SCROLL_BAR, x, y, width, height));
    b->header.cel = cel;
    b->header.draw = sBarDraw;
    b->header.mouseDown = sBarMouseDown;
    b->header.mouseUp = sBarMouseUp;
    b->header.action = reinterpret_cast<void*>(callback);
    return b;
}

int VrWinScrollBarDestroy(UiControl* bar) { return VrWinControlUnlink(&sBar(bar, __LINE__)->header); }
int VrWinScrollBarGetMax(UiScrollBar* bar) { return sBar(&bar->header, __LINE__)->maximum; }
// A negative maximum is stored as 0 and the position is pulled down to fit. Neither the text box
// nor onChange is told; that happens only through clicks and the wheel.
void VrWinScrollBarSetMax(UiScrollBar* bar, int n)
{
    sBar(&bar->header, __LINE__)->maximum = std::max(n, 0);
    bar->position = std::min(bar->position, bar->maximum);
}
int VrWinScrollBarGetPos(UiScrollBar* bar) { return sBar(&bar->header, __LINE__)->position; }
void VrWinScrollBarSetPos(UiScrollBar* bar, int n)
{
    sBar(&bar->header, __LINE__)->position = std::min(n, bar->maximum);
}
// A null box detaches the bar, since sBarFollows tests the pointer.
void VrWinScrollBarSetTextBox(UiScrollBar* bar, UiTextBox* box) { sBar(&bar->header, __LINE__)->textBox = box; }
// On a click this function runs before the control's action; on a wheel turn it runs alone.
void VrWinScrollBarSetChangeHandler(UiScrollBar* bar, UiInputFn fn)
{
    sBar(&bar->header, __LINE__)->onChange = fn;
}
// A step of 0 makes track clicks use one derived from the bar's height and maximum.
void VrWinScrollBarSetPageStep(UiScrollBar* bar, int n) { sBar(&bar->header, __LINE__)->pageStep = n; }

// Moves one line per call whatever the number of notches: 3 notches lower the position by 1, and
// -3 raise it by 1. With 0 the position stays, yet onChange is still called.
int VrWinScrollBarOnWheel(ZMsgParams* params, UiScrollBar* bar, int notches)
{
    UiScrollBar* b = sBar(&bar->header, __LINE__);
    // A drag in progress owns the position, so the wheel is ignored until it ends.
    if (b->dragging)
        return 0;
    if (notches >= 1)
    {
        b->upPressed = 1;
        --b->position;
    }
    else if (notches < 0)
    {
        b->downPressed = 1;
        ++b->position;
    }
    sBarFollows(b);
    if (b->onChange)
        UiCallBack(b->onChange, &b->header, params);
    return 0;
}

UiAccountList* VrWinAccountListCreate(int x, int y, int width, int height, std::intptr_t word,
                                      const std::int32_t* fontPair)
{
    auto* a = reinterpret_cast<UiAccountList*>(
        VrWinControlNew(sizeof(UiAccountList), UI_KIND_ACCOUNT_LIST, x, y, width, height));
    a->header.draw = sAccountDraw;
    a->header.mouseDown = sAccountMouseDown;
    a->word = word;
    // The first number of the pair is the font, 1 when no pair is given; the second is only stored
    // here.
    a->font = fontPair ? fontPair[0] : 1;
    a->fontWord = fontPair ? fontPair[1] : 0;
    return a;
}

void VrWinAccountListAdd(UiAccountList* list, const char* name)
{
    UiAccountList* a = sAccounts(&list->header, __LINE__);
    auto* it = static_cast<UiAccountItem*>(MEM_ALLOC(sizeof(UiAccountItem), 0));
    std::memset(it, 0, sizeof(*it));
    // At most size - 1 characters are copied into the zeroed item, so a long name is cut and still
    // terminated. A null name is stored as an empty one.
    std::strncpy(it->name, name ? name : "", sizeof(it->name) - 1);
    // Walks to the end so that names keep the order in which they were added, which is also their
    // order in the grid.
    UiAccountItem** tail = &a->first;
    while (*tail)
        tail = &(*tail)->next;
    *tail = it;
}

int VrWinAccountListDestroy(UiControl* list)
{
    UiAccountList* a = sAccounts(list, __LINE__);
    for (UiAccountItem* it = a->first; it;)
    {
        UiAccountItem* next = it->next;
        MEM_FREE(it);
        it = next;
    }
    // Both pointers refer to freed items by now, so they are cleared before the control is
    // unlinked.
    a->first = a->selected = nullptr;
    return VrWinControlUnlink(list);
}

void UiInstallLists(UiKindServices& services)
{
    VrWinSetControlConstructor(5, sMakeBar);
    VrWinSetControlConstructor(7, sMakeList);
    VrWinSetControlConstructor(12, sMakeAccounts);
    VrWinSetControlDestroyer(UI_KIND_SCROLL_BAR, VrWinScrollBarDestroy);
    VrWinSetControlDestroyer(UI_KIND_LIST, VrWinListDestroy);
    VrWinSetControlDestroyer(UI_KIND_ACCOUNT_LIST, VrWinAccountListDestroy);
    // The wheel code finds and moves bars through these two services; without the first,
    // VrWinChooseWheelBar accepts no bar.
    services.scrollBarMaximum = sServiceBarMax;
    services.scrollBarWheel = sServiceBarWheel;
}
