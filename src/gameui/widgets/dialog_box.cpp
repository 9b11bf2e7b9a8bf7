/*
 * Shows a box of text rows and widgets in front of the game and turns mouse and key messages into
 * a selection, an action or a cancel. Opening a dialog pushes it on a shared stack and registers
 * one table of message handlers, which act on the top dialog; closing the last one unregisters
 * them. Rows are added after opening, and each may trigger a new layout. Messages are generally
 * offered to the widgets first, then matched against the rows. Input is held back until the dialog
 * has been open for a while or drawn a few times, so the click or key that opened it does not also
 * answer it.
 */
#include "gameui/widgets/dialog_box.h"

#include <algorithm>
#include <cstdio>

#include "gameui/key_commands.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gameui/widgets/ui_widget.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/win32/win32_user.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kClearCommand = 38, kChatCommand = 5;
constexpr int kSoundMove = 1;
constexpr DWORD VK_ESCAPE = 0x1B, VK_RETURN = 0x0D, VK_UP = 0x26, VK_DOWN = 0x28, VK_RIGHT = 0x27, VK_LEFT = 0x25;

struct DialogState
{
    // Owns the dialogs: sPush creates them, DialogCloseTop and DialogShutdown delete them.
    std::vector<Dialog*> stack; // the top last
    bool registered = false;
    int registrations = 0;
    // Counts marker draws, not time, and runs on from one dialog to the next.
    std::uint32_t markerCounter = 0;
    bool clampLogged = false;
    DWORD clearKeys[2] = {VK_ESCAPE, VK_ESCAPE};
} sDlg;

Dialog* sTop() { return sDlg.stack.empty() ? nullptr : sDlg.stack.back(); }

// Ends the message here: marked handled with result 0, and the handlers further down the chain do
// not see it.
void sSwallow(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}

// The unsigned subtraction stays right when the tick count wraps past zero.
bool sTooSoon(const Dialog* d) { return GetTickCount() - d->openTick < DIALOG_INPUT_DELAY_MS; }

// Offers a message to the widgets in list order; true when one took it (the message is then
// marked handled).
bool sWidgetsFirst(Dialog* d, ZMsgParams* p, int (UIWidget::*op)(ZMsgParams*))
{
    for (UIWidget* w : d->widgets)
        if ((w->*op)(p) == 1)
        {
            sSwallow(p);
            return true;
        }
    return false;
}

// Tells whether the key is bound to chat in either slot, in which case the dialog leaves it alone.
// With chatKeyPlain set the binding is ignored and the key works as an ordinary one.
bool sIsChatKey(const Dialog* d, DWORD key)
{
    if (d->chatKeyPlain)
        return false;
    for (std::uint32_t slot : {1u, 0u})
        if (CmdTblIsBound(kChatCommand, slot) && CmdTblGetBoundKey(kChatCommand, slot) == key)
            return true;
    return false;
}

void sCancel(Dialog* d, ZMsgParams* p)
{
    sSwallow(p);
    // The callback may close and delete the dialog, so d is not used after it.
    if (d->drawCount >= DIALOG_DRAWS_BEFORE_KEYS && d->cancel)
    {
        d->cancel();
        StartClickDelay();
    }
}

void sOnEscape(ZMsgParams* p);
void sOnEnter(ZMsgParams* p);

void sOnMouseDown(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d)
        return;
    // An early press is swallowed rather than ignored, so it does not reach the handlers behind
    // the dialog.
    if (sTooSoon(d))
        return sSwallow(p);
    if (sWidgetsFirst(d, p, &UIWidget::OnMouseDown))
        return;
    // Set only when no widget took the press; sOnMouseUp uses it to tell a click on the rows from
    // a release that belongs to a widget.
    d->clickPending = true;
    const int x = WidgetMouseX(p), y = WidgetMouseY(p);
    const int hit = DialogHitTest(d, x, y);
    const int before = d->selected;
    d->selected = d->hovered = hit;
    // A press that lands on a newly hit row ends here; the row's action waits for the release.
    if (hit != before && hit >= 0)
    {
        sSound(kSoundMove);
        return sSwallow(p);
    }
    // A press within 4 pixels around the box still counts as inside and does not cancel.
    if (x >= d->x - 4 && x <= d->x + d->width + 4 && y >= d->y - 4 && y <= d->y + d->height + 4)
        return sSwallow(p);
    if (d->outside)
    {
        // Zero means the press is not the dialog's: it stays unhandled and goes on to other
        // handlers. Otherwise it is swallowed only while one of these two button panels is up.
        if (d->outside() == 0)
            return;
        if (GetPanelState(PANEL_STAT_BUTTON) || GetPanelState(PANEL_SKILL_BUTTON))
            return sSwallow(p);
        return;
    }
    // Without an outside callback, a press outside the box cancels the dialog.
    if (d->cancel)
        d->cancel();
    sSwallow(p);
}

void sOnMouseUp(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d)
        return;
    sSwallow(p);
    // The press went to a widget or came before the dialog took input, so the release is offered
    // to the widgets and no row acts.
    if (!d->clickPending)
    {
        for (UIWidget* w : d->widgets)
            if (w->OnMouseUp(p) == 1)
                return;
        return;
    }
    if (sTooSoon(d))
        return;
    const int hit = DialogHitTest(d, WidgetMouseX(p), WidgetMouseY(p));
    // The release must be on the row last hovered. Mouse moves update that row too, so dragging
    // from one row to another and releasing runs the second one's action.
    if (hit >= 0 && hit == d->hovered && d->selected >= 0)
    {
        int (*action)() = d->entries[d->selected].action;
        // A nonzero result returns without touching the dialog again.
        if (action && action() != 0)
            return;
    }
    // The action may have closed the dialog and deleted d, so the top is fetched afresh.
    if (Dialog* still = sTop())
        still->clickPending = false;
}

void sOnMouseMove(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d || sTooSoon(d))
        return;
    if (sWidgetsFirst(d, p, &UIWidget::OnMouseMove))
        return;
    const int hit = DialogHitTest(d, WidgetMouseX(p), WidgetMouseY(p));
    const int before = d->selected;
    // Moving off the rows gives -1, which clears the selection as well as the hover.
    d->selected = d->hovered = hit;
    if (hit != before && hit >= 0)
        sSound(kSoundMove);
}

void sOnWheel(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d)
        return;
    // The high word holds a signed wheel distance, 120 for one notch. Smaller movements are
    // swallowed without effect, and a larger one such as 240 still moves a single row.
    const int delta = static_cast<std::int16_t>((p->wParam >> 16) & 0xFFFF);
    if (delta > -120 && delta < 120)
        return sSwallow(p);
    for (UIWidget* w : d->widgets)
        if (w->OnMouseWheel(p) == 1)
            return;
    DialogMoveSelection(d, delta > 0 ? -1 : 1);
    sSwallow(p);
}

void sArrow(ZMsgParams* p, int (UIWidget::*op)(ZMsgParams*), int step)
{
    Dialog* d = sTop();
    if (!d)
        return;
    sSwallow(p);
    for (UIWidget* w : d->widgets)
        if ((w->*op)(p) == 1)
            return;
    DialogMoveSelection(d, step);
}
void sOnUp(ZMsgParams* p) { sArrow(p, &UIWidget::OnArrowUp, -1); }
void sOnDown(ZMsgParams* p) { sArrow(p, &UIWidget::OnArrowDown, 1); }
void sOnRight(ZMsgParams* p) { sArrow(p, &UIWidget::OnArrowRight, -1); }
void sOnLeft(ZMsgParams* p) { sArrow(p, &UIWidget::OnArrowLeft, 1); }

void sOnEnter(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d)
        return;
    sSwallow(p);
    // When Enter is bound to chat, it is swallowed here but runs no action.
    if (d->drawCount < DIALOG_DRAWS_BEFORE_KEYS || sIsChatKey(d, VK_RETURN))
        return;
    if (d->selected >= 0)
    {
        int (*action)() = d->entries[d->selected].action;
        if (action && action() == 1)
            StartClickDelay();
        return;
    }
    // With nothing selected, Enter picks the first selectable row without running it; a second
    // Enter then runs the action.
    for (int i = 0; i < d->entryCount; ++i)
        if (d->entries[i].selectable)
        {
            d->selected = i;
            return;
        }
}

void sOnEscape(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d)
        return;
    if (sTooSoon(d))
        return sSwallow(p);
    sCancel(d, p);
}

void sOnClearKey(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d)
        return;
    // While the chat panel is open the key is left unhandled for it, unless the dialog treats chat
    // keys as plain.
    if (!d->chatKeyPlain && GetPanelState(PANEL_CHAT))
        return;
    sSwallow(p);
    // With keepOnClearKey the key is swallowed but the dialog stays open.
    if (!d->keepOnClearKey && d->drawCount >= DIALOG_DRAWS_BEFORE_KEYS && d->cancel)
    {
        d->cancel();
        StartClickDelay();
    }
}

void sOnChar(ZMsgParams* p)
{
    Dialog* d = sTop();
    if (!d)
        return;
    // A widget answering 1 has used the character, which is then swallowed. Any other nonzero
    // answer ends the handling here but leaves the message to later handlers.
    for (UIWidget* w : d->widgets)
        if (int r = w->OnChar(p))
        {
            if (r == 1)
                sSwallow(p);
            return;
        }
    const DWORD c = static_cast<DWORD>(p->wParam);
    // Tested before 13, so a chat key on Enter passes on as a character instead of running the
    // selected row.
    if (sIsChatKey(d, c))
        return;
    if (c == 27)
        return sOnEscape(p);
    if (c == 13)
        return sOnEnter(p);
    if (d->swallowChars)
        sSwallow(p);
}

// One registration: code is a virtual key when key is true, otherwise a window message.
struct Row
{
    bool key;
    DWORD code;
    ZMsgHandler handler;
};
// The two clear-key rows come first; they are rewritten at every open.
Row sRows[] = {
    {true, VK_ESCAPE, sOnClearKey},
    {true, VK_ESCAPE, sOnClearKey},
    {false, WM_LBUTTONUP, sOnMouseUp},
    {false, WM_LBUTTONDOWN, sOnMouseDown},
    {false, WM_RBUTTONUP, sOnMouseUp},
    {false, WM_RBUTTONDOWN, sOnMouseDown},
    {true, VK_UP, sOnUp},
    {true, VK_DOWN, sOnDown},
    {true, VK_RIGHT, sOnRight},
    {true, VK_LEFT, sOnLeft},
    {true, VK_RETURN, sOnEnter},
    {true, VK_ESCAPE, sOnEscape},
    {false, WM_CHAR, sOnChar},
    {false, WM_MOUSEMOVE, sOnMouseMove},
    {false, WM_MOUSEWHEEL, sOnWheel},
};

// Writes slot 1's key to the first row and slot 0's to the second, with Escape for an unbound slot
// or a code of 224 or more. It has to run before sRegister, which reads the codes from the rows.
void sBindClearKeys()
{
    const std::uint32_t slots[2] = {1, 0};
    for (int i = 0; i < 2; ++i)
    {
        DWORD key = VK_ESCAPE;
        if (CmdTblIsBound(kClearCommand, slots[i]))
        {
            const std::uint16_t k = CmdTblGetBoundKey(kClearCommand, slots[i]);
            if (k < 224)
                key = k;
        }
        sRows[i].code = key;
    }
}

// Unregistering names the same codes as registering, so the rows must not change in between.
void sRegister(bool on)
{
    const HWND w = PanelGetWindow();
    for (const Row& r : sRows)
    {
        if (r.key)
            on ? ZMsgRegisterKeyDown(w, r.code, r.handler) : ZMsgUnregisterKeyDown(w, r.code, r.handler);
        else
            on ? ZMsgRegisterMessage(w, r.code, r.handler) : ZMsgUnregisterMessage(w, r.code, r.handler);
    }
    sDlg.registered = on;
    if (on)
        ++sDlg.registrations;
}

// Centres the row using its own font: in a box 200 wide, a text 100 wide gets (1 - 100 + 200) / 2
// + 1 = 51. A text as wide as the box or wider starts at 0.
void sLayoutEntry(Dialog* d, int i)
{
    DialogEntry& e = d->entries[i];
    const int previous = VrWinFontSetCurrent(e.font);
    e.textWidth = VrWinFontGetTextWidth(e.text);
    VrWinFontSetCurrent(previous);
    e.xOffset = e.textWidth < d->width ? (1 - e.textWidth + d->width) / 2 + 1 : 0;
}

// Sizes and places the box from its rows, replacing any width and height given at opening. Widths
// are measured in font 1 whatever font a row uses. A widest text of 180 and three rows of 20 give
// a box of 200 x 75.
void sLayout(Dialog* d)
{
    const int previous = VrWinFontSetCurrent(1);
    int widest = 0, heights = 0, plain = 0;
    for (int i = 0; i < d->entryCount; ++i)
    {
        widest = std::max(widest, VrWinFontGetTextWidth(d->entries[i].text));
        heights += d->entries[i].height;
        plain += d->entries[i].selectable ? 0 : 1;
    }
    VrWinFontSetCurrent(previous);
    d->width = widest + 20;
    d->height = heights + 15;
    const int sw = UiGetScreenWidth(), sh = UiGetScreenHeight();
    // At 640 x 480 the limits are 560 x 382.
    if (d->width > sw - 80 || d->height > sh - 98)
    {
        // A long text of the tables must not end the game: the box is held to the screen.
        if (!sDlg.clampLogged)
            LogMessage("Dialog of %d x %d held to the screen", d->width, d->height);
        sDlg.clampLogged = true;
        d->width = std::min(d->width, sw - 80);
        d->height = std::min(d->height, sh - 98);
    }
    // Placed from the anchor and not from the last position, so repeated layouts do not make the
    // box drift. An anchorAbove box moves up 21 pixels per unselectable row; others start a third
    // of their height above the anchor.
    d->x = d->anchorX - d->width / 2;
    d->y = d->anchorAbove ? d->anchorY - 21 * plain : d->anchorY - d->height / 3;
    // At 640 wide, a box of 200 at x 450 would end at 650, past 630, so it moves to 440 and ends
    // at the screen edge.
    if (d->x + d->width > sw - 10)
        d->x = sw - d->width;
    if (d->y + d->height > sh - 58)
        d->y = sh - 48 - d->height;
    // Done after the right and bottom corrections, so the left and top margins win when both
    // apply.
    if (d->x < 11)
        d->x = 10;
    if (d->y < 11)
        d->y = 10;
    // The width may have changed with the newest row, so the offsets of the earlier rows are
    // recomputed too.
    for (int i = 0; i < d->entryCount; ++i)
        sLayoutEntry(d, i);
}

Dialog* sPush(int x, int y, void (*cancel)(), int (*outside)(), bool swallowChars)
{
    AutomapRegisterKeys(0);
    Dialog* d = new Dialog;
    d->anchorX = d->x = x;
    d->anchorY = d->y = y;
    d->cancel = cancel;
    d->outside = outside;
    d->swallowChars = swallowChars;
    // Starts the delay that sTooSoon measures.
    d->openTick = GetTickCount();
    sDlg.stack.push_back(d);
    sBindClearKeys();
    if (!sDlg.registered)
        sRegister(true);
    // Dialogs do not nest: the stack must hold just the one pushed here.
    MX_CHECK(sDlg.stack.size() == 1);
    return d;
}
} // namespace

// Returns null and opens nothing without a cancel callback. The stack keeps ownership, so the
// pointer is dead after DialogCloseTop. The given width and height last only without autoLayout,
// since adding a row otherwise recomputes them.
Dialog* DialogOpen(int x, int y, void (*cancel)(), int (*outside)(), bool swallowChars, bool anchorAbove,
                   bool autoLayout, int width, int height, bool keepOnClearKey, bool chatKeyPlain)
{
    if (!cancel)
        return nullptr;
    Dialog* d = sPush(x, y, cancel, outside, swallowChars);
    d->anchorAbove = anchorAbove;
    d->autoLayout = autoLayout;
    d->width = width;
    d->height = height;
    d->keepOnClearKey = keepOnClearKey;
    d->chatKeyPlain = chatKeyPlain;
    return d;
}

Dialog* DialogOpenWithArt(int x, int y, void (*cancel)(), int (*outside)(), int pictureIndex, bool swallowChars)
{
    MX_CHECK(pictureIndex == 0);
    if (!cancel)
        return nullptr;
    CelFile* cel = VrWinArchiveLoadCel("DATA\\GLOBAL\\ui\\menu\\dialogbackground", 0);
    Dialog* d = sPush(x, y, cancel, outside, swallowChars);
    d->picture = cel;
    d->ownsPicture = cel != nullptr;
    // The box takes the size of the picture's frame 0. If the cel did not load, DialogDraw falls
    // back to the plain filled box.
    if (cel)
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = 0;
        const CelFrame* f = CelCmpGetFrame(&req);
        d->width = f ? static_cast<int>(CelCmpGetFrameWidth(f)) : 0;
        d->height = f ? static_cast<int>(CelCmpGetFrameHeight(f)) : 0;
    }
    return d;
}

// Needs an open dialog. It also gives the automap back the keys that sPush took away, and any
// pointer to the closed dialog is invalid afterwards.
void DialogCloseTop()
{
    MX_CHECK(sDlg.stack.size() == 1);
    Dialog* d = sTop();
    sDlg.stack.pop_back();
    AutomapRegisterKeys(1);
    if (sDlg.registered && sDlg.stack.empty())
        sRegister(false);
    if (d->ownsPicture)
        VrWinArchiveFreeCel(d->picture);
    delete d;
}

void DialogAddEntry(Dialog* d, const UChar* text, int height, int spare, int colour, int font, int (*action)(),
                    bool selectable)
{
    MX_CHECK(d && d->entryCount < DIALOG_ENTRIES_MAX);
    // Style 1 draws the selected row in colour 3, so a row with that colour of its own would not
    // stand out and gets 0.
    if (colour == 3 && d->highlightStyle == 1)
        colour = 0;
    const int i = d->entryCount++;
    DialogEntry& e = d->entries[i];
    e.height = height;
    e.spare = spare;
    e.colour = colour;
    e.font = font < 0 || font >= FONT_COUNT ? 0 : font;
    e.action = action;
    e.selectable = selectable;
    e.text[0] = 0;
    if (text)
        UnicodeCopy(e.text, text, DIALOG_TEXT_SIZE);
    if (selectable)
        ++d->selectableCount;
    if (d->autoLayout)
        sLayout(d);
    else
        sLayoutEntry(d, i);
    // The first selectable row starts out selected.
    if (d->selected < 0 && selectable)
        d->selected = i;
}

// Call it before adding rows, as DialogAddEntry checks the style when it replaces colour 3. Style
// 1 recolours the selected row; style 2 puts markers on both sides of it.
void DialogSetHighlightStyle(Dialog* d, int style)
{
    MX_CHECK(d);
    d->highlightStyle = style;
}

// A negative index clears the selection; any other must name an existing selectable row.
void DialogSelectEntry(Dialog* d, int index)
{
    MX_CHECK(d && index < d->entryCount && (index < 0 || d->entries[index].selectable));
    d->selected = index < 0 ? -1 : index;
}

int DialogGetSelected(const Dialog* d) { return d ? d->selected : -1; }
int DialogGetOpenCount() { return static_cast<int>(sDlg.stack.size()); }
Dialog* DialogGetTop() { return sTop(); }

void DialogAttachWidget(Dialog* d, UIWidget* widget)
{
    MX_CHECK(d);
    // Goes to the front, so the widget attached last is offered messages first and is drawn
    // beneath the earlier ones.
    if (widget)
        d->widgets.insert(d->widgets.begin(), widget);
}

// Finds the selectable row at a point, or -1. With the box at y 100 and rows 20 high, the first
// row takes y 110 to 123 and the second 130 to 143; the gaps between them and 15 pixels at either
// side hit nothing.
int DialogHitTest(const Dialog* d, int x, int y)
{
    int c = 0;
    for (int i = 0; i < d->entryCount; ++i)
    {
        const DialogEntry& e = d->entries[i];
        if (e.selectable && x > d->x + 15 && x < d->x + d->width - 15 && y > d->y + c + e.height - 11 &&
            y < d->y + c + e.height + 4)
            return i;
        c += e.height;
    }
    return -1;
}

// Gives a point inside the row's hit band: with the box at y 100 and rows 20 high, the first row
// gives y 116. On false, x and y are left unset.
bool DialogEntryCentre(const Dialog* d, int entry, int* x, int* y)
{
    if (!d || entry < 0 || entry >= d->entryCount)
        return false;
    int c = 0;
    for (int i = 0; i < entry; ++i)
        c += d->entries[i].height;
    *x = d->x + d->width / 2;
    *y = d->y + c + d->entries[entry].height - 4;
    return true;
}

// Steps to the next selectable row, wrapping at both ends. With four rows, the first unselectable,
// a step of 1 from row 3 wraps to 0, skips it and stops at 1. With fewer than two selectable rows
// nothing moves.
void DialogMoveSelection(Dialog* d, int step)
{
    if (d->selectableCount < 2 || d->entryCount == 0)
        return;
    int i = d->selected;
    for (int n = 0; n < d->entryCount; ++n)
    {
        i += step;
        if (i >= d->entryCount)
            i = 0;
        if (i < 0)
            i = d->entryCount - 1;
        if (d->entries[i].selectable)
            break;
    }
    sSound(kSoundMove);
    d->selected = i;
}

void DialogDraw(Dialog* d)
{
    MX_CHECK(d);
    // Counted before the renderer check, so the key handlers waiting for a number of draws are
    // released even when nothing can be drawn.
    ++d->drawCount;
    if (!VrGfxHasRenderer())
        return;
    if (d->picture)
    {
        DrawRequest req{};
        req.celFile = d->picture;
        req.frame = 0;
        // The picture is placed by its bottom edge, hence y plus the height.
        VrGfxDrawImage(&req, d->x, d->y + d->height, 0xFFFFFFFFu, 5, nullptr);
    }
    else
    {
        VrGfxFillRect(d->x, d->y, d->x + d->width, d->y + d->height, 0, 1);
        UiDrawBoxFrame({d->x, d->y, d->x + d->width - 1, d->y + d->height - 1});
    }
    for (UIWidget* w : d->widgets)
        w->Draw();
    const int previous = VrWinFontGetCurrent();
    int c = 0;
    for (int i = 0; i < d->entryCount; ++i)
    {
        const DialogEntry& e = d->entries[i];
        VrWinFontSetCurrent(e.font);
        const int y = d->y + c + e.height, x = d->x + e.xOffset;
        c += e.height;
        const bool chosen = i == d->selected;
        VrWinFontDrawText(e.text, x, y, chosen && d->highlightStyle == 1 ? 3 : e.colour, 0);
        if (chosen && d->highlightStyle == 2)
            if (CelFile* focus = UiGetFocusCel())
            {
                DrawRequest req{};
                req.celFile = focus;
                // The marker cycles through frames 0 to 6, one step per draw, so its speed follows
                // the draw rate.
                req.frame = sDlg.markerCounter % 7;
                VrGfxDrawImage(&req, x - 24, y + 4, 0xFFFFFFFFu, 5, nullptr);
                VrGfxDrawImage(&req, x + e.textWidth + 2, y + 4, 0xFFFFFFFFu, 5, nullptr);
                ++sDlg.markerCounter;
            }
    }
    VrWinFontSetCurrent(previous);
}

// Clears the flag without unregistering, so the next opening registers the handlers again.
void DialogInit() { sDlg.registered = false; }

// Unregisters the handlers before deleting whatever is still open; no cancel callback runs.
void DialogShutdown()
{
    if (sDlg.registered)
        sRegister(false);
    for (Dialog* d : sDlg.stack)
    {
        if (d->ownsPicture)
            VrWinArchiveFreeCel(d->picture);
        delete d;
    }
    sDlg.stack.clear();
}
