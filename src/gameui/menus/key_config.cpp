/*
 * Runs the key configuration screen: a scrolling list of commands with two key slots each, and
 * buttons to cancel, load defaults or accept. Opening backs up the bindings; edits then go
 * straight into the command table, and cancelling restores the backup while accepting saves. The
 * window carries one of two handler sets, the normal one for moving and clicking or the capture
 * one that turns the next key, button or wheel notch into a binding, and sStartCapture and
 * sEndCapture swap them. Drawing also drives the mouse tracking, so a held button keeps working
 * while the pointer is still. All of it shares sKc, whose button and thumb positions are refreshed
 * by sLayout.
 */
#include "gameui/menus/key_config.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "client/core/message_loop.h"
#include "client/game/game_mouse.h"
#include "client/game/game_session.h"
#include "gameui/menus/game_menu.h"
#include "gameui/menus/game_menu_entries.h"
#include "gameui/key_commands.h"
#include "gameui/key_file.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "gameui/text/color_codes.h"
#include "lang/string_table.h"
#include "platform/clock.h"
#include "platform/vid_driver.h"
#include "platform/win32/win32_user.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
// The entry for an empty row that parts two groups. It must not contain the bit X, or sBuildRows
// would drop or alter it.
constexpr std::uint32_t B = KEYCFG_BLANK;
// Commands in screen order; the expansion's rows are marked by a high bit.
constexpr std::uint32_t X = 0x100;
// The list has 62 entries, 11 of them marked with X, so 51 rows remain without the expansion.
// Marking is by bit: 54 | X is 0x136, and clearing 0x100 gives 54 back.
constexpr std::uint32_t kRows[] = {
    0,      1,  2,      54 | X, 3,      4,      6,      B,      12,     13,     14, 15, 16, 17, 18, 19,
    20,     21, 46 | X, 47 | X, 48 | X, 49 | X, 50 | X, 51 | X, 52 | X, 53 | X, 39, 40, B,  22, 23, 24,
    25,     26, 44 | X, B,      5,      34,     35,     36,     37,     43,     B,  7,  8,  9,  10, 11,
    45 | X, B,  27,     28,     29,     30,     31,     32,     33,     55,     B,  42, 38, 41,
};
// Indexed like sRunButton: 0 cancels, 1 loads the defaults, 2 accepts. kButtonHover follows the
// same order.
constexpr std::uint16_t kButtonText[3] = {3974, 3972, 3973};
constexpr int kButtonHover[3] = {1, 3, 2};
constexpr std::uint32_t kRepeatMs = 50;

// The area in which a press began. It stays fixed until the release, so dragging off an arrow onto
// the list doesn't start selecting rows.
enum Target
{
    T_NONE,
    T_LIST,
    T_UP,
    T_DOWN,
    T_TRACK_UP,
    T_THUMB,
    T_TRACK_DOWN,
    T_BUTTON,
    T_IGNORED, // a press that began outside every area
};

struct State
{
    std::vector<std::uint32_t> rows;
    // The thumb is built from 12-pixel pieces. maxFirst is the largest value first may take, which
    // puts the last row at the bottom of the list.
    int thumbPieces = 6, maxFirst = 36;
    int first = 0, selected = 0;
    // Slot 1 is the left key column and slot 0 the right one.
    std::uint32_t slot = 1;
    // While armed is false, the next Enter, Delete or Esc in the normal table, or the next key
    // release in the capture table, is swallowed and sets it again.
    bool capture = false, armed = true;
    std::uint32_t frame = 0;
    int thumbTop = 0;
    bool held = false;
    Target target = T_NONE;
    // 3 stands for no button, as sButtonAt returns it.
    int pressedButton = 3, hovered = 3;
    std::uint32_t lastScroll = 0;
    bool scrolledOnce = false;
    std::uint16_t message = 0;
    std::uint32_t messageTick = 0;
    int dragStartY = 0, dragStartThumb = 0;
    int lastX = -1, lastY = -1;
    CelFile* slider = nullptr;
    KeyConfigRect buttons[3] = {};
    void (*mouseTables)(bool) = nullptr;
};
State sKc;

// w is the screen width, x0 and y0 the box's top left corner, r its width and c the width of one
// column.
struct Geometry
{
    int w, x0, y0, r, c;
};
Geometry sGeo()
{
    // The box is centred in the screen less its lowest 40 pixels. At 800 by 600 this gives x0 =
    // 90, y0 = 70, r = 620 and c = 571 / 3 = 190.
    const int w = UiGetScreenWidth(), v = UiGetScreenHeight() - 40;
    const int x0 = (w - 620) / 2, y0 = (v - 420) / 2, r = w - 2 * x0;
    return {w, x0, y0, r, (r - 49) / 3};
}

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}
void sClearHover()
{
    if (GameUiGetParts().clearHoverUnit)
        GameUiGetParts().clearHoverUnit();
}
// A hook, if set, replaces the call to GameMouseInstall entirely.
void sMouseTables(bool on)
{
    if (sKc.mouseTables)
        sKc.mouseTables(on);
    else
        GameMouseInstall(on);
}

// Rebuilds the rows for the present edition, with the marker bit removed. The longer list gets the
// shorter thumb, 60 pixels instead of 72.
void sBuildRows()
{
    const bool expansion = GameMenuExpansion();
    sKc.rows.clear();
    for (std::uint32_t r : kRows)
        if (!(r & X) || expansion)
            sKc.rows.push_back(r & ~X);
    sKc.thumbPieces = expansion ? 5 : 6;
    sKc.maxFirst = static_cast<int>(sKc.rows.size()) - KEYCFG_VISIBLE_ROWS;
}

// An index outside the list also counts as blank, so callers may index rows once this has returned
// false.
bool sBlank(int row) { return row < 0 || row >= static_cast<int>(sKc.rows.size()) || sKc.rows[row] == B; }

// Must follow every change of first, since it alone places the thumb. The font set here has to be
// the one KeyConfigDraw uses, or the button boxes wouldn't fit their texts.
void sLayout()
{
    const Geometry g = sGeo();
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(FONT_INGAME_CHAT);
    for (int i = 0; i < 3; ++i)
    {
        const UChar* text = UiString(kButtonText[i]);
        const int width = text ? VrWinFontGetTextWidth(text) : 0;
        // The middles of three equal parts: with x0 = 90 and r = 620 they are 193, 399 and 606.
        const int centre = g.x0 + g.r / 6 + i * g.r / 3;
        sKc.buttons[i] = {centre - width / 2 - 10, g.y0 + 329, centre + width / 2 + 10, g.y0 + 367};
    }
    VrWinFontSetCurrent(previous);
    // The thumb's travel is the 246-pixel track less its own height. With six pieces that is 174,
    // so first = 18 of maxFirst = 36 puts it 87 pixels down.
    sKc.thumbTop = g.y0 + 47 + (sKc.maxFirst > 0 ? (246 - 12 * sKc.thumbPieces) * sKc.first / sKc.maxFirst : 0);
}

// Leaves the thumb where it was; callers run sLayout after their last step.
void sScrollStep(int direction) { sKc.first = std::clamp(sKc.first + direction, 0, std::max(sKc.maxFirst, 0)); }

void sMove(int direction)
{
    const int rows = static_cast<int>(sKc.rows.size());
    sKc.selected = std::clamp(sKc.selected + direction, 0, rows - 1);
    // Scrolls just far enough to show the selection, which the wheel or scrollbar may have left
    // out of view. The loop below also stops at maxFirst, so it can't run forever.
    if (sKc.selected < sKc.first)
        sKc.first = sKc.selected;
    while (sKc.selected >= sKc.first + KEYCFG_VISIBLE_ROWS && sKc.first < sKc.maxFirst)
        sScrollStep(1);
    sLayout();
}

void sShow(std::uint16_t message)
{
    if (!message)
        return;
    sKc.message = message;
    sKc.messageTick = GetTickCount();
}

// Breaks the handler chain as well as marking the message, so later handlers for it don't run.
void sConsume(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

// ---- the normal and capture tables on the window
const MessageTableRow* sNormalRows(int* count)
{
    // The cast below treats panel rows as message rows. Equal size is checked here; the field
    // order has to match too.
    static_assert(sizeof(PanelTableRow) == sizeof(MessageTableRow));
    return reinterpret_cast<const MessageTableRow*>(PanelGetTable(PANEL_KEY_CONFIG, count));
}
// The last row of the table is registered on its own, so removal must use the same split; it goes
// in the reverse order.
void sNormalTables(bool on)
{
    HWND w = PanelGetWindow();
    int count = 0;
    const MessageTableRow* rows = sNormalRows(&count);
    if (!w)
        return;
    // The main rows and the wheel row, as the panel manager puts them on.
    if (on)
    {
        RegisterMessageTable(w, rows, count - 1);
        RegisterMessageTable(w, rows + count - 1, 1);
    }
    else
    {
        UnregisterMessageTable(w, rows + count - 1, 1);
        UnregisterMessageTable(w, rows, count - 1);
    }
}

void cKeyDown(ZMsgParams* p);
void cKeyUp(ZMsgParams* p);
void cButton(ZMsgParams* p);
void cMouse(ZMsgParams* p);
// The SYS variants are included because Windows reports F10, and keys pressed with Alt, through
// them.
constexpr UINT kCaptureKeyDown[] = {WM_KEYDOWN, WM_SYSKEYDOWN};
constexpr UINT kCaptureKeyUp[] = {WM_KEYUP, WM_SYSKEYUP};
constexpr UINT kCaptureButton[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN};
constexpr UINT kCaptureMouse[] = {WM_MBUTTONDOWN, WM_XBUTTONDOWN, WM_MOUSEWHEEL};
void sCaptureTable(bool on)
{
    HWND w = PanelGetWindow();
    if (!w)
        return;
    // One list serves both registering and unregistering, so what goes on also comes off.
    auto each = [w, on](const UINT* messages, std::size_t n, ZMsgHandler h)
    {
        for (std::size_t i = 0; i < n; ++i)
            on ? ZMsgRegisterMessage(w, messages[i], h) : ZMsgUnregisterMessage(w, messages[i], h);
    };
    each(kCaptureKeyDown, 2, cKeyDown);
    each(kCaptureKeyUp, 2, cKeyUp);
    each(kCaptureButton, 2, cButton);
    each(kCaptureMouse, 3, cMouse);
}

void sStartCapture()
{
    if (sBlank(sKc.selected) || sKc.capture)
        return;
    sKc.capture = true;
    // The normal handlers must be gone first, or Enter and the arrows would still act on the list
    // while they are being bound.
    sNormalTables(false);
    sLayout();
    sCaptureTable(true);
}

void sEndCapture(bool restoreNormal)
{
    if (!sKc.capture)
        return;
    sCaptureTable(false);
    // The normal table returns only if the caller wants it and the panel is still open; freeing
    // and aborting pass false.
    if (restoreNormal && GetPanelStateFast(PANEL_KEY_CONFIG))
        sNormalTables(true);
    sKc.capture = false;
}

// A key, button or wheel turn for the selected cell; true when it was bound.
bool sBind(std::uint32_t key)
{
    std::uint16_t error = 0;
    // A refused key leaves the capture running, so the player can read the message and try another
    // one at once.
    if (CmdTblBindKey(sKc.rows[static_cast<std::size_t>(sKc.selected)], sKc.slot, key, &error))
    {
        sEndCapture(true);
        sSound(2);
        return true;
    }
    sKc.armed = true;
    sShow(error);
    return false;
}

// ---- actions of the bottom buttons
void sCancel()
{
    // Restored before the panel closes, then the menu reopens on the controls page from which the
    // player can go on.
    CmdTblRestoreBackup();
    SetPanelState(PANEL_KEY_CONFIG, PANEL_CLOSE, 0);
    GameMenuOpen(false, MENU_PAGE_CONTROLS);
}
// Takes no new backup, so a later cancel still goes through the one made on opening.
void sDefaults() { CmdTblLoadDefaults(0); }
void sAccept()
{
    CmdTblSaveAndApply();
    SetPanelState(PANEL_KEY_CONFIG, PANEL_CLOSE, 0);
    GameMenuClose(true);
}
void sRunButton(int i)
{
    sSound(2);
    if (i == 0)
        sCancel();
    else if (i == 1)
        sDefaults();
    else
        sAccept();
}

// ---- mouse tracking
int sButtonAt(int px, int py)
{
    for (int i = 0; i < 3; ++i)
        if (px >= sKc.buttons[i].left && px <= sKc.buttons[i].right && py >= sKc.buttons[i].top &&
            py <= sKc.buttons[i].bottom)
            return i;
    return 3;
}
bool sInList(const Geometry& g, int px, int py)
{
    return px >= g.x0 + 18 && px <= g.x0 + 18 + 3 * g.c && py >= g.y0 + 40 && py <= g.y0 + 310;
}
// The order of the tests settles shared edges: with the list at its top, y0 + 47 belongs to both
// the up arrow and the thumb, and the arrow wins.
Target sAreaAt(int px, int py)
{
    const Geometry g = sGeo();
    if (sInList(g, px, py))
        return T_LIST;
    if (px >= g.w - g.x0 - 31 && px <= g.w - g.x0 - 18)
    {
        const int thumbEnd = sKc.thumbTop + 12 * sKc.thumbPieces;
        if (py >= g.y0 + 35 && py <= g.y0 + 47)
            return T_UP;
        if (py >= g.y0 + 293 && py <= g.y0 + 305)
            return T_DOWN;
        if (py > g.y0 + 47 && py < sKc.thumbTop)
            return T_TRACK_UP;
        if (py >= sKc.thumbTop && py <= thumbEnd)
            return T_THUMB;
        if (py > thumbEnd && py < g.y0 + 293)
            return T_TRACK_DOWN;
    }
    if (sButtonAt(px, py) < 3)
        return T_BUTTON;
    return T_NONE;
}
// Lets one scroll step through per 50 ms, however often the screen is drawn. The unsigned
// subtraction stays right when the tick count wraps, and the first step of a press isn't delayed.
bool sRepeatDue()
{
    const std::uint32_t now = GetTickCount();
    if (sKc.scrolledOnce && now - sKc.lastScroll < kRepeatMs)
        return false;
    sKc.scrolledOnce = true;
    sKc.lastScroll = now;
    return true;
}
// The row and slot under the pointer in the list.
void sListPick(const Geometry& g, int px, int py)
{
    // A drag beyond the list moves the selection one row per call, which scrolls the list along
    // with it.
    if (py < g.y0 + 40)
        sMove(-1);
    else if (py > g.y0 + 310)
        sMove(1);
    // Rows are 18 pixels high: with y0 = 70 and py = 150 this is 40 / 18 = 2, the third row in
    // view. The clamps keep a pointer outside the list on a real row.
    const int k = std::clamp((py - (g.y0 + 40)) / 18, 0, KEYCFG_VISIBLE_ROWS);
    const int row = std::min(sKc.first + k, static_cast<int>(sKc.rows.size()) - 1);
    if (sBlank(row))
        return;
    sKc.selected = row;
    // The border between the columns is the left edge of the third one: x 488 when x0 is 90 and c
    // is 190.
    sKc.slot = px < g.x0 + 2 * g.c + 18 ? 1 : 0;
}
void sTrack(int px, int py)
{
    const Geometry g = sGeo();
    // Hover is updated even with no button down; all that follows needs a held press.
    sKc.hovered = sButtonAt(px, py);
    if (!sKc.held)
        return;
    if (sKc.target == T_NONE)
    {
        sKc.target = sAreaAt(px, py);
        // Without this mark the target would be looked up again on the next call, and a press
        // begun outside could catch an area it is dragged into.
        if (sKc.target == T_NONE)
            sKc.target = T_IGNORED;
        // The thumb's place at the press is kept with the pointer's, so the thumb doesn't jump to
        // the pointer when grabbed.
        if (sKc.target == T_THUMB)
            sKc.dragStartY = py, sKc.dragStartThumb = sKc.thumbTop;
        if (sKc.target == T_BUTTON)
            sKc.pressedButton = sButtonAt(px, py);
        sKc.scrolledOnce = false;
    }
    switch (sKc.target)
    {
    case T_LIST:
        sListPick(g, px, py);
        break;
    case T_UP:
    case T_DOWN:
        if (sRepeatDue())
            KeyConfigScroll(sKc.target == T_UP ? -1 : 1);
        break;
    case T_TRACK_UP:
    case T_TRACK_DOWN:
        if (sRepeatDue())
            KeyConfigScroll(sKc.target == T_TRACK_UP ? -14 : 14);
        break;
    case T_THUMB:
    {
        const int span = 246 - 12 * sKc.thumbPieces;
        // Turns the thumb's offset into a row. With span 174 and maxFirst 36, an offset of 87
        // gives 37 * 87 / 174 = 18; the extra 1 lets the last position be reached slightly before
        // the track ends, and the clamp removes the overshoot.
        const int first = (sKc.maxFirst + 1) * (py - sKc.dragStartY + sKc.dragStartThumb - g.y0 - 47) / span;
        sKc.first = std::clamp(first, 0, std::max(sKc.maxFirst, 0));
        sLayout();
        break;
    }
    default:
        break;
    }
}

bool sQuitting() { return GetGameQuitFlag(); }
int sX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
int sY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }
// Bit 30 of a key message tells that the key was already down, which marks an auto-repeat.
bool sRepeat(const ZMsgParams* p) { return (static_cast<std::uint32_t>(p->lParam) >> 30) & 1; }

// ---- normal table
void nPress(ZMsgParams* p)
{
    if (sQuitting())
        return;
    sConsume(p);
    sKc.held = true;
    sKc.target = T_NONE;
    sKc.lastX = sX(p), sKc.lastY = sY(p);
    sTrack(sX(p), sY(p));
}
void nRelease(ZMsgParams* p)
{
    if (sQuitting())
        return;
    sConsume(p);
    const int px = sX(p), py = sY(p);
    const Geometry g = sGeo();
    // The press is copied before it is reset, because the tests below still need it and the button
    // actions may close the panel.
    const Target target = sKc.held ? sKc.target : T_NONE;
    const int pressed = sKc.pressedButton;
    sKc.held = false;
    sKc.target = T_NONE;
    sKc.pressedButton = 3;
    if (target == T_LIST && sInList(g, px, py) && !sBlank(sKc.selected))
    {
        const int k = std::clamp((py - (g.y0 + 40)) / 18, 0, KEYCFG_VISIBLE_ROWS);
        const int row = std::min(sKc.first + k, static_cast<int>(sKc.rows.size()) - 1);
        const std::uint32_t slot = px < g.x0 + 2 * g.c + 18 ? 1 : 0;
        // The press has already selected a cell; capture starts only if the release is on that
        // same row and slot. A drag that ends on another cell, or on a blank row, just leaves the
        // selection.
        if (row == sKc.selected && slot == sKc.slot)
        {
            sSound(2);
            sStartCapture();
        }
    }
    else if (target == T_BUTTON && pressed < 3 && sButtonAt(px, py) == pressed)
    {
        sRunButton(pressed);
        // Leaves without tracking, since the action may have closed the screen.
        return;
    }
    sTrack(px, py);
}
void nDown(ZMsgParams* p)
{
    if (sQuitting())
        return;
    sConsume(p);
    const int before = sKc.selected;
    const int rows = static_cast<int>(sKc.rows.size());
    // Steps over blank rows: with the expansion, Down from row 6 passes blank row 7 and stops at
    // row 8. The row count bounds the loop, and the last row ends it.
    for (int i = 0; i < rows; ++i)
    {
        sMove(1);
        if (!sBlank(sKc.selected) || sKc.selected == rows - 1)
            break;
    }
    if (sKc.selected != before)
        sSound(1);
}
void nUp(ZMsgParams* p)
{
    if (sQuitting())
        return;
    sConsume(p);
    const int before = sKc.selected;
    for (int i = 0; i < static_cast<int>(sKc.rows.size()); ++i)
    {
        sMove(-1);
        if (!sBlank(sKc.selected) || sKc.selected == 0)
            break;
    }
    if (sKc.selected != before)
        sSound(1);
}
// The sound plays only when the column really changes.
void sSlot(ZMsgParams* p, std::uint32_t slot)
{
    if (sQuitting())
        return;
    sConsume(p);
    if (sKc.slot != slot)
        sSound(1);
    sKc.slot = slot;
}
void nLeft(ZMsgParams* p) { sSlot(p, 1); }
void nRight(ZMsgParams* p) { sSlot(p, 0); }
// Enter, Delete and Esc skip the very key that ended a capture once.
bool sArmedKey(ZMsgParams* p)
{
    if (sQuitting())
        return false;
    sConsume(p);
    // Spends the disarmed state on this one message: it is consumed, has no effect, and the next
    // one works again.
    if (!sKc.armed)
    {
        sKc.armed = true;
        return false;
    }
    return !sRepeat(p);
}
void nEnter(ZMsgParams* p)
{
    if (!sArmedKey(p) || sBlank(sKc.selected))
        return;
    sSound(2);
    // The release of this same Enter arrives after the capture table is on and would be bound as
    // the key; disarmed, cKeyUp drops it.
    sKc.armed = false;
    sStartCapture();
}
void nDelete(ZMsgParams* p)
{
    if (!sArmedKey(p) || sBlank(sKc.selected))
        return;
    // Clears only the selected slot; the command's other key stays.
    CmdTblUnbindKey(sKc.rows[static_cast<std::size_t>(sKc.selected)], sKc.slot);
    sSound(2);
}
void nCancel(ZMsgParams* p)
{
    if (!sArmedKey(p))
        return;
    sSound(1);
    sCancel();
}
void nWheel(ZMsgParams* p)
{
    if (sQuitting())
        return;
    sConsume(p);
    // The high word is a signed distance, 120 for each notch. One notch forward gives -2, two rows
    // up; less than a whole notch is ignored.
    const int delta = static_cast<std::int16_t>((p->wParam >> 16) & 0xFFFF);
    if (std::abs(delta) < 120)
        return;
    KeyConfigScroll(-2 * (delta / 120));
    sSound(1);
}

// ---- capture table
void cKeyDown(ZMsgParams* p)
{
    sConsume(p);
    // A key still held from before the capture sends repeats, which must not be taken as the
    // choice.
    if (sRepeat(p))
        return;
    const auto key = static_cast<std::uint32_t>(p->wParam);
    // Esc ends the capture without binding, so it can't be chosen as a key here.
    if (key == 27)
    {
        sEndCapture(true);
        sSound(1);
        sKc.armed = false;
        return;
    }
    // Backspace, Enter, Space and Delete disarm the normal table that has just come back, so that
    // the same keystroke doesn't also start a capture or erase the new binding.
    if (sBind(key))
        sKc.armed = !(key == 8 || key == 13 || key == 32 || key == 46);
}
void cKeyUp(ZMsgParams* p)
{
    sConsume(p);
    if (!sKc.armed)
    {
        sKc.armed = true;
        return;
    }
    // Serves keys that Windows reports only on release, such as Print Screen.
    sBind(static_cast<std::uint32_t>(p->wParam));
}
void cButton(ZMsgParams* p)
{
    // A left or right click gives up the capture and then acts as an ordinary press, so these two
    // buttons can't be bound here. The capture must end first, as nPress works on the normal
    // state.
    sEndCapture(true);
    nPress(p);
}
void cMouse(ZMsgParams* p)
{
    sConsume(p);
    if (p->message == WM_MBUTTONDOWN)
        sBind(KEY_MOUSE_MIDDLE);
    else if (p->message == WM_XBUTTONDOWN)
    {
        // For the extra buttons the high word of wParam is 1 or 2; other values bind nothing and
        // the capture goes on.
        const std::uint32_t which = (p->wParam >> 16) & 0xFFFF;
        if (which == 1 || which == 2)
            sBind(which == 1 ? KEY_MOUSE_X1 : KEY_MOUSE_X2);
    }
    else
    {
        const int delta = static_cast<std::int16_t>((p->wParam >> 16) & 0xFFFF);
        if (delta >= 120)
            sBind(KEY_WHEEL_FORWARD);
        else if (delta <= -120)
            sBind(KEY_WHEEL_BACK);
    }
}

// ---- drawing
void sText(std::uint16_t id, int x, int y, int colour)
{
    if (const UChar* t = UiString(id))
        VrWinFontDrawText(t, x, y, colour, 0);
}
void sFrame(std::uint32_t frame, int x, int y)
{
    CelFile* cel = sKc.slider;
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

void sStart() { KeyConfigInit(); }
void sStop() { KeyConfigFree(); }
} // namespace

void KeyConfigInit()
{
    // Frees first, so a repeated start neither leaks the slider cel nor leaves a capture table on
    // the window.
    KeyConfigFree();
    sBuildRows();
    sKc.first = sKc.selected = 0;
    sKc.slot = 1;
    sKc.armed = true;
    sKc.slider = UiArtPath("Menu\\TextSlid");
    sLayout();
}

void KeyConfigFree()
{
    // Ends a running capture without restoring the normal table, as the screen is going away.
    sEndCapture(false);
    if (sKc.slider)
        VrWinArchiveFreeCel(sKc.slider);
    sKc.slider = nullptr;
    sKc.held = false;
    sKc.target = T_NONE;
    sKc.message = 0;
}

void KeyConfigOnPanel(bool open)
{
    if (sKc.rows.empty())
        sBuildRows();
    // A panel change during a capture skips this block, so the backup isn't overwritten halfway
    // through an edit. KeyConfigAbortCapture does the closing work for that case itself.
    if (!sKc.capture)
    {
        if (open)
        {
            // Must come before the first edit, because both sCancel and KeyConfigAbortCapture
            // return to this copy.
            CmdTblBackup();
            SetKeyCommandMode(0, 0);
            sMouseTables(false);
            sKc.first = sKc.selected = 0;
            sKc.slot = 1;
            sKc.message = 0;
        }
        else
        {
            SetKeyCommandMode(1, 0);
            sMouseTables(true);
        }
        sClearHover();
    }
    sKc.held = false;
    sKc.target = T_NONE;
    sLayout();
}

// Drops every edit made since the screen opened, not just the pending one, and gives the keys and
// mouse back to the game.
void KeyConfigAbortCapture()
{
    if (!sKc.capture)
        return;
    sEndCapture(false);
    CmdTblRestoreBackup();
    SetKeyCommandMode(1, 0);
    sMouseTables(true);
    sClearHover();
}

// Moves the view but not the selection, which may go out of sight until the next arrow key brings
// it back.
void KeyConfigScroll(int steps)
{
    for (int i = 0; i < std::abs(steps); ++i)
        sScrollStep(steps < 0 ? -1 : 1);
    sLayout();
}

void KeyConfigDraw()
{
    const Geometry g = sGeo();
    int px = -1, py = -1;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(&px, &py);
    // A held button is tracked at each draw even if the pointer rests; this is what makes the
    // arrows and track repeat.
    if (px != sKc.lastX || py != sKc.lastY || sKc.held)
    {
        sKc.lastX = px, sKc.lastY = py;
        sTrack(px, py);
    }
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(FONT_INGAME_CHAT);
    VrGfxFillRect(g.x0, g.y0, g.x0 + g.r, g.y0 + 369, 0, 1);
    UiDrawBoxFrame({g.x0, g.y0 + 3, g.w - g.x0 - 3, g.y0 + 368});
    UiDrawBoxFrame({g.x0, g.y0 + 323, g.w - g.x0 - 3, g.y0 + 368});
    for (int i = 0; i < 3; ++i)
        sText(static_cast<std::uint16_t>(3921 + i), g.x0 + i * g.c + 18, g.y0 + 30, 4);
    const int rows = static_cast<int>(sKc.rows.size());
    for (int k = 0; k < KEYCFG_VISIBLE_ROWS && sKc.first + k < rows; ++k)
    {
        const int row = sKc.first + k;
        if (sBlank(row))
            continue;
        const std::uint32_t command = sKc.rows[static_cast<std::size_t>(row)];
        const int y = g.y0 + 52 + 18 * k;
        const bool selected = row == sKc.selected;
        if (selected)
            VrGfxFillRect(g.x0 + 18, y - 17, g.x0 + 18 + 3 * g.c, y + 1, 0, 1);
        sText(KeyCommandLabelId(command), g.x0 + 30, y, selected && sKc.capture ? 3 : 0);
        for (std::uint32_t slot : {1u, 0u})
        {
            // Blinks the key being replaced: it is left out for 5 of every 16 draws.
            if (selected && sKc.capture && slot == sKc.slot && sKc.frame % 16 <= 4)
                continue;
            if (const UChar* name = CmdTblGetKeyName(command, slot); name && CmdTblIsBound(command, slot))
                VrWinFontDrawText(name, g.x0 + (slot ? g.c : 2 * g.c) + 30, y, KeyConfigKeyColour(row, slot), 0);
        }
    }
    const int barX = g.w - g.x0 - 31;
    for (int i = 0; i < 21; ++i)
        sFrame(13, barX, g.y0 + 59 + 12 * i);
    // A piece's y is its lower edge, so the first one is drawn at thumbTop + 12.
    for (int i = 0; i < sKc.thumbPieces; ++i)
        sFrame(14, g.w - g.x0 - 32, sKc.thumbTop + 12 * (i + 1));
    // The pressed frame shows only while the pointer is still on the arrow, although the press
    // itself lasts until the release.
    sFrame(sKc.held && sKc.target == T_UP && sAreaAt(px, py) == T_UP ? 9 : 11, barX, g.y0 + 47);
    sFrame(sKc.held && sKc.target == T_DOWN && sAreaAt(px, py) == T_DOWN ? 8 : 10, barX, g.y0 + 305);
    for (int i = 0; i < 3; ++i)
        sText(kButtonText[i], sKc.buttons[i].left + 10, g.y0 + 351, i == sKc.hovered ? kButtonHover[i] : 4);
    if (const std::uint16_t m = KeyConfigMessage())
        if (const UChar* t = UiString(m))
            VrWinFontDrawText(t, g.w / 2 - VrWinFontGetTextWidth(t) / 2, g.y0 + 399, 1, 0);
    ++sKc.frame;
    VrWinFontSetCurrent(previous);
}

int KeyConfigRowCount()
{
    if (sKc.rows.empty())
        sBuildRows();
    return static_cast<int>(sKc.rows.size());
}
std::uint32_t KeyConfigRowCommand(int row)
{
    return sBlank(row) ? KEYCFG_BLANK : sKc.rows[static_cast<std::size_t>(row)];
}
int KeyConfigFirstRow() { return sKc.first; }
int KeyConfigSelectedRow() { return sKc.selected; }
std::uint32_t KeyConfigSelectedSlot() { return sKc.slot; }
bool KeyConfigCapturing() { return sKc.capture; }
std::uint16_t KeyConfigMessage()
{
    // A message expires by age and isn't cleared; the unsigned difference holds across a wrap of
    // the tick count.
    return sKc.message && GetTickCount() - sKc.messageTick < KEYCFG_MESSAGE_MS ? sKc.message : 0;
}
int KeyConfigKeyColour(int row, std::uint32_t slot)
{
    if (sBlank(row))
        return 0;
    const std::uint32_t command = sKc.rows[static_cast<std::size_t>(row)];
    // During a capture the whole selected row gets colour 3, otherwise just the selected slot.
    // After that, 1 means neither slot is bound, 4 that this one is, and 5 that only the other is.
    // KeyConfigDraw asks for bound slots alone, so it gets 3 or 4.
    if (row == sKc.selected && (sKc.capture || slot == sKc.slot))
        return 3;
    if (!CmdTblIsBound(command, 0) && !CmdTblIsBound(command, 1))
        return 1;
    return CmdTblIsBound(command, slot) ? 4 : 5;
}
// The box is the one from the last sLayout; an index out of range is clamped to the nearest
// button.
KeyConfigRect KeyConfigButtonRect(int button) { return sKc.buttons[std::clamp(button, 0, 2)]; }
int KeyConfigThumbTop() { return sKc.thumbTop; }
void KeyConfigSetMouseTablesHook(void (*hook)(bool)) { sKc.mouseTables = hook; }

void KeyConfigInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, nullptr);
    parts.onOpen[PANEL_KEY_CONFIG] = [] { KeyConfigOnPanel(true); };
    parts.onClose[PANEL_KEY_CONFIG] = [] { KeyConfigOnPanel(false); };
    parts.draw[PANEL_KEY_CONFIG] = KeyConfigDraw;
    parts.keyConfigAbortCapture = KeyConfigAbortCapture;
    // The position is the row number in the panel's table, so the order must follow that table.
    // The wheel must stay last, because sNormalTables registers the final row separately.
    const ZMsgHandler rows[] = {nPress, nRelease, nPress,  nRelease, nDown,   nUp,     nLeft,
                                nRight, nEnter,   nDelete, nDelete,  nCancel, nCancel, nWheel};
    if (!GetPanelStateFast(PANEL_KEY_CONFIG))
        for (int i = 0; i < 14; ++i)
            PanelSetRowHandler(PANEL_KEY_CONFIG, i, rows[i]);
}
