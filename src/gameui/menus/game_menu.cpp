/*
 * Runs the in-game menu: it loads the pictures of the menu pages, lays out and draws the current
 * page, and turns mouse and key messages into selection, slider and activation steps. Everything
 * works on the shared sMenu, whose selected index counts visible entries and not array positions.
 * Mouse and key handlers change the selection or value, while GameMenuDraw follows pointer
 * movement and refreshes the entries. Opening the menu hides other panels and marks some of them,
 * and GameMenuClose(true) brings the marked ones back. GameMenuInit has to run before drawing to
 * load the pictures.
 */
#include "gameui/menus/game_menu.h"

#include <algorithm>
#include <cstdio>

#include "base/registry.h"
#include "client/game/game_mouse.h"
#include "gameui/menus/game_menu_entries.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "platform/clock.h"
#include "platform/vid_driver.h"
#include "platform/win32/win32_user.h"
#include "ui/ui_archive.h"

namespace
{
constexpr std::uint32_t kSelectorFrames = 8;
constexpr std::uint32_t kSelectorStepMs = 51;
// The bar is 289 pixels wide: 12 at either end and the 265 of kBarFill between them, along which
// the slider's value moves.
constexpr std::int32_t kBarSpan = 289;
constexpr std::int32_t kBarFill = 265;

// Panels the menu hides when it opens, and those of them it brings back.
constexpr bool kCloses[PANEL_COUNT] = {
    false, true, true, true, true, true, true, true, true, false, true, true, true,
    true,  true, true, true, true, true, true, true, true, true,  true, true, true,
    true,  true, true, true, true, true, true, true, true, true,  true, true,
};
// Indexed by panel id like kCloses. An entry counts only where kCloses is true too, because
// GameMenuOpen skips the other panels before it looks here.
constexpr bool kReopens[PANEL_COUNT] = {
    false, false, false, false, false, false, true,  true,  false, false, true,  false, false,
    false, false, false, false, true,  false, false, false, true,  false, false, false, false,
    false, false, false, false, false, false, false, false, false, true,  false, false,
};

struct MenuState
{
    std::uint32_t page = MENU_PAGE_MAIN;
    // An index among the page's visible entries, resolved by GameMenuVisibleEntry; -1 selects
    // nothing.
    int selected = -1;
    // pressed lasts from mouse down to mouse up. grabbed is set once a slider has caught the
    // pointer, and frees the drag from the row and bar limits.
    bool pressed = false, grabbed = false;
    std::int32_t lastX = -1, lastY = -1;
    std::uint32_t selectorFrame = 0, selectorTick = 0;
    std::int32_t selectorWidth = 0;
    bool quitConfirmed = false;
    // Set by GameMenuOpen for the panels to bring back; the marks outlive a GameMenuClose(false).
    bool wasOpen[PANEL_COUNT] = {};
    bool loaded = false;
    CelFile* bar = nullptr;
    CelFile* barDim = nullptr;
    CelFile* skull = nullptr;
};
MenuState sMenu;

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}

void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    // Clearing the caller's pointer makes a second free harmless and lets sLoadPage load the
    // picture again.
    cel = nullptr;
}

void sConsume(ZMsgParams* p)
{
    // Marks the message handled and ends the chain, so later handlers do not act on the same click
    // or key.
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

bool sVisible(const GameMenuEntry& e) { return !e.needsExpansion || GameMenuExpansion(); }

void sCursor(std::int32_t* x, std::int32_t* y) { UiCursorPosition(x, y); }

// A picture is a strip of frames 256 pixels apart; its width is the frames' sum.
int sCelWidth(const CelFile* cel)
{
    if (!cel || !cel->frames)
        return 0;
    int width = 0;
    for (DWORD f = 0; f < cel->framesPerDirection; ++f)
        width += static_cast<int>(cel->frames[f].width);
    return width;
}
void sDrawCel(CelFile* cel, int x, int y, int mode)
{
    if (!cel)
        return;
    for (DWORD f = 0; f < cel->framesPerDirection; ++f, x += 256)
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = f;
        VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, mode, nullptr);
    }
}
void sDrawFrame(CelFile* cel, std::uint32_t frame, int x, int y)
{
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

CelFile* sLoadLocal(const char* name)
{
    char code[8] = {};
    LanguageGetCode(code, LANGUAGE_CODE_FOLDER);
    char path[600];
    std::snprintf(path, sizeof path, "%s\\UI\\%s\\%s", "DATA\\LOCAL", code, name);
    return VrWinArchiveLoadCel(path, 0);
}

GameMenuPage& sPage() { return *GameMenuGetPage(sMenu.page); }

// An entry with a count of 0 is treated as having one value, so sSlots(e) - 1 cannot wrap below
// zero.
std::uint32_t sSlots(const GameMenuEntry& e) { return std::max<std::uint32_t>(e.count, 1); }

// Brings a value into its entry's range: a preferences file can hold anything.
void sClamp(GameMenuEntry& e)
{
    if ((e.kind == MENU_CHOICE || e.kind == MENU_SLIDER) && e.value >= sSlots(e))
        e.value = e.kind == MENU_CHOICE ? 0 : sSlots(e) - 1;
}

void sChanged(GameMenuEntry* e)
{
    sClamp(*e);
    if (e->onActivate)
        e->onActivate(e, nullptr);
    // Clamped again because the callback gets the entry and may have changed its value.
    sClamp(*e);
    sSound(1);
}

// The nearest step under the pointer; false when the pointer is off the bar and the slider
// is not held.
void sSliderDrag(std::int32_t px, std::int32_t py)
{
    const int hit = GameMenuHitTest(py);
    // A new drag has to start on the selected row. Once grabbed, the pointer may leave the row and
    // the slider still follows.
    if (!sMenu.grabbed && (hit < 0 || hit != sMenu.selected))
        return;
    GameMenuEntry* e = GameMenuVisibleEntry(sMenu.selected);
    if (!e || e->kind != MENU_SLIDER || !GameMenuEntryEnabled(e) || e->count < 2)
        return;
    const std::int32_t x0 = GameMenuBarStart(e);
    if (!sMenu.grabbed && !(px > x0 && px < x0 + kBarSpan))
        return;
    // The value range starts 12 pixels into the bar and ends at x0 + 276, which is kBarFill
    // further on. Pointers outside it give the first or last step.
    const std::int32_t s = x0 - 1 + 12;
    std::uint32_t value = 0;
    if (px < s)
        value = 0;
    else if (px > x0 - 1 + 277)
        value = e->count - 1;
    else
    {
        // Counting in half steps, adding one and halving rounds to the nearest step. With 5 values
        // half is 33.125: 100 pixels in gives 4.02, cut to 4, so step 2, while 99 gives 3.99, cut
        // to 3, so step 1.
        const float half = static_cast<float>(kBarFill) / static_cast<float>(e->count - 1) / 2.0f;
        value =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<float>(px - s) / half + 1.0f) / 2);
        value = std::min(value, e->count - 1);
    }
    // Set even when the value stays the same, so a press on the current step also holds the
    // slider.
    sMenu.grabbed = true;
    if (value != e->value)
    {
        e->value = value;
        sChanged(e);
    }
}

void sActivate(GameMenuEntry* e, ZMsgParams* message)
{
    if (!e || !GameMenuEntryEnabled(e))
        return;
    // Sliders and titles fall through both branches: a slider changes by dragging or by sAdjust.
    if (e->kind == MENU_ACTION)
    {
        if (e->onActivate)
            e->onActivate(e, message);
        sSound(2);
    }
    else if (e->kind == MENU_CHOICE)
    {
        e->value = e->value + 1 >= sSlots(*e) ? 0 : e->value + 1;
        sChanged(e);
    }
}

void sStep(int direction)
{
    const int n = GameMenuVisibleCount();
    if (n <= 0)
        return;
    int at = sMenu.selected;
    // At most n tries, so a page with no selectable entry ends the loop and keeps its selection.
    for (int tries = 0; tries < n; ++tries)
    {
        // Adding n keeps the remainder from going negative: of 4 entries, -1 from entry 0 gives 3.
        // With nothing selected, the search starts at the end that the direction comes from.
        at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
        const GameMenuEntry* e = GameMenuVisibleEntry(at);
        if (e->kind != MENU_TITLE && GameMenuEntryEnabled(e))
        {
            sMenu.selected = at;
            break;
        }
    }
    sSound(1);
}

void sAdjust(int direction)
{
    GameMenuEntry* e = GameMenuVisibleEntry(sMenu.selected);
    if (!e || !GameMenuEntryEnabled(e))
        return;
    sClamp(*e);
    const std::uint32_t before = e->value, top = sSlots(*e) - 1;
    // A slider stops at its ends and a choice wraps round. A slider already at its end keeps its
    // value, so neither its callback nor the sound runs.
    if (e->kind == MENU_SLIDER)
        e->value = direction < 0 ? (e->value ? e->value - 1 : 0) : std::min(e->value + 1, top);
    else if (e->kind == MENU_CHOICE)
        e->value = direction < 0 ? (e->value ? e->value - 1 : top) : (e->value >= top ? 0 : e->value + 1);
    else
        return;
    if (e->value != before)
        sChanged(e);
}

void sLoadPage(std::uint32_t page)
{
    GameMenuPage* p = GameMenuGetPage(page);
    for (std::uint32_t i = 0; i < p->count; ++i)
    {
        GameMenuEntry& e = p->entries[i];
        if (!sVisible(e))
            continue;
        if (e.name[0] && !e.title)
            e.title = sLoadLocal(e.name);
        if (e.kind == MENU_CHOICE)
            for (std::uint32_t v = 0; v < sSlots(e) && v < MENU_MAX_LABELS; ++v)
                if (e.labels[v][0] && !e.labelCels[v])
                    e.labelCels[v] = sLoadLocal(e.labels[v]);
        // The entry sets its starting value here, so the clamp has to follow.
        if (e.onInit)
            e.onInit(&e);
        sClamp(e);
    }
}

// The page's visible entries laid out from the top; y 0 for a skipped one.
void sLayout()
{
    GameMenuPage& p = sPage();
    std::int32_t y = GameMenuTop();
    for (std::uint32_t i = 0; i < p.count; ++i)
    {
        GameMenuEntry& e = p.entries[i];
        if (!sVisible(e))
        {
            e.y = 0;
            continue;
        }
        e.y = y;
        y += static_cast<std::int32_t>(p.lineHeight);
    }
}

void sDrawSlider(GameMenuEntry& e, const GameMenuPage& p, int mode)
{
    const int w = UiGetScreenWidth();
    const std::int32_t x0 = GameMenuBarStart(&e);
    const int barY = e.y + static_cast<int>(p.barOffset);
    if (e.title)
        sDrawCel(e.title, w / 2 - 230, e.y + static_cast<int>(p.textOffset), mode);
    // At least 1, so an entry with fewer than two values does not divide by zero.
    const std::uint32_t steps = e.count > 1 ? e.count - 1 : 1;
    // Value 2 of 5 gives 2 * 265 / 4 = 132 pixels after truncation.
    const int fill =
        static_cast<int>(static_cast<float>(std::min(e.value, steps)) * kBarFill / static_cast<float>(steps));
    VrGfxFillRect(x0, barY - 30, x0 + fill + 12, barY, 0, e.dimBar ? 1 : 2);
    // The two rectangles meet at x0 + fill + 12 and the second ends at x0 + 289, so together they
    // span the bar at any value. They are drawn first, and the bar's picture goes over them.
    VrGfxFillRect(x0 + fill + 12, barY - 30, x0 + fill + 12 + (277 - fill), barY, 0, e.dimBar ? 1 : 0);
    CelFile* bar = e.dimBar ? sMenu.barDim : sMenu.bar;
    if (e.title)
        sDrawCel(bar, w / 2 + 230 - sCelWidth(bar), barY, mode);
    else
        sDrawCel(bar, w / 2 - sCelWidth(bar) / 2, barY, mode);
    sDrawCel(sMenu.skull, x0 - 1 + fill, barY - (e.dimBar ? 1 : 2), mode);
}
} // namespace

bool GameMenuClosesPanel(std::uint32_t id) { return id < PANEL_COUNT && kCloses[id]; }
bool GameMenuReopensPanel(std::uint32_t id) { return id < PANEL_COUNT && kReopens[id]; }
bool GameMenuWasOpen(std::uint32_t id) { return id < PANEL_COUNT && sMenu.wasOpen[id]; }
bool GameMenuHoldsMiniPanel()
{
    return (GetPanelStateFast(PANEL_GAME_MENU) || GetPanelStateFast(PANEL_KEY_CONFIG)) &&
           sMenu.wasOpen[PANEL_MINI];
}

void GameMenuInit()
{
    // Releases pictures from an earlier start, so calling this again loads them afresh and does
    // not leak them.
    GameMenuFree();
    for (std::uint32_t page = 0; page < MENU_PAGE_COUNT; ++page)
        sLoadPage(page);
    sMenu.page = MENU_PAGE_MAIN;
    // Needs the page set just above, as the count is taken from the current page.
    sMenu.selected = GameMenuVisibleCount() - 1;
    sMenu.bar = UiArtPath("Widgets\\OptBar");
    sMenu.barDim = UiArtPath("Widgets\\OptBarC");
    sMenu.skull = UiArtPath("Widgets\\OptSkull");
    // The widest frame is used to place the left selector, so it stays in one place while its
    // frames change width.
    sMenu.selectorWidth = 0;
    if (CelFile* spin = UiGetPentspinCel(); spin && spin->frames)
        for (DWORD f = 0; f < spin->framesPerDirection; ++f)
            sMenu.selectorWidth = std::max(sMenu.selectorWidth, static_cast<std::int32_t>(spin->frames[f].width));
    sMenu.loaded = true;
}

void GameMenuFree()
{
    for (std::uint32_t page = 0; page < MENU_PAGE_COUNT; ++page)
    {
        GameMenuPage* p = GameMenuGetPage(page);
        // Covers hidden entries as well, so pictures loaded while an entry was visible are freed
        // even if it is hidden by now.
        for (std::uint32_t i = 0; i < p->count; ++i)
        {
            sFree(p->entries[i].title);
            for (CelFile*& cel : p->entries[i].labelCels)
                sFree(cel);
        }
    }
    sFree(sMenu.bar);
    sFree(sMenu.barDim);
    sFree(sMenu.skull);
    sMenu.loaded = false;
    sMenu.pressed = sMenu.grabbed = false;
}

void GameMenuOpen(bool savePanels, std::uint32_t page)
{
    if (page >= MENU_PAGE_COUNT)
        return;
    bool closed = false;
    // Without savePanels the earlier marks stay as they are, and no panel is hidden.
    if (savePanels)
        for (std::uint32_t id = 0; id < PANEL_COUNT; ++id)
        {
            sMenu.wasOpen[id] = false;
            if (!kCloses[id])
                continue;
            const bool open = GetPanelStateFast(id) != 0;
            if (kReopens[id])
                sMenu.wasOpen[id] = open;
            if (open)
            {
                // A closing side panel starts the click delay, which would refuse the menu.
                if (!closed)
                    HoldClickDelay();
                closed = true;
                SetPanelState(id, PANEL_CLOSE, 0);
            }
        }
    SetPanelState(PANEL_GAME_MENU, PANEL_OPEN, 0);
    // The delay is let go after the menu is open and then started once for all the panels closed
    // above.
    if (closed)
    {
        ReleaseClickDelay();
        StartClickDelay();
    }
    sMenu.page = page;
    // The quit and save pages start on their second visible entry, other pages on their last. The
    // count depends on the page assigned just before.
    sMenu.selected = page == MENU_PAGE_QUIT || page == MENU_PAGE_SAVE_EXIT ? 1 : GameMenuVisibleCount() - 1;
    sMenu.pressed = sMenu.grabbed = false;
}

void GameMenuSetPage(std::uint32_t page)
{
    if (page >= MENU_PAGE_COUNT)
        return;
    // Leaves the panel marks alone, so moving between pages does not forget what to reopen at the
    // end.
    SetPanelState(PANEL_GAME_MENU, PANEL_OPEN, 0);
    sMenu.page = page;
    sMenu.selected = GameMenuVisibleCount() - 1;
}

void GameMenuClose(bool restorePanels)
{
    if (GetPanelStateFast(PANEL_GAME_MENU))
        SetPanelState(PANEL_GAME_MENU, PANEL_CLOSE, 0);
    sMenu.pressed = sMenu.grabbed = false;
    // The marks survive this return, so a later GameMenuClose(true) can still restore the panels,
    // even with the menu itself already closed.
    if (!restorePanels)
        return;
    for (std::uint32_t id = 0; id < PANEL_COUNT; ++id)
        if (sMenu.wasOpen[id])
        {
            sMenu.wasOpen[id] = false;
            SetPanelState(id, PANEL_OPEN, 0);
        }
}

namespace
{
void sAsk(std::uint32_t page)
{
    // Comes before GameMenuOpen, which then marks only panels that are still open after this call.
    CloseAllPanels(0, 0);
    HoldClickDelay();
    GameMenuOpen(true, page);
    ReleaseClickDelay();
    StartClickDelay();
}
} // namespace

void GameMenuAskQuit() { sAsk(MENU_PAGE_QUIT); }
void GameMenuAskSaveAndExit() { sAsk(MENU_PAGE_SAVE_EXIT); }
bool GameMenuIsQuitConfirmed() { return sMenu.quitConfirmed; }
void GameMenuOnWindowRequest(int page)
{
    if (page == MENU_PAGE_QUIT)
        GameMenuAskQuit();
    else if (page == MENU_PAGE_SAVE_EXIT)
        GameMenuAskSaveAndExit();
    else if (page >= 0)
        GameMenuOpen(true, static_cast<std::uint32_t>(page));
}
void GameMenuSetQuitConfirmed(bool on) { sMenu.quitConfirmed = on; }

std::uint32_t GameMenuCurrentPage() { return sMenu.page; }

int GameMenuVisibleCount()
{
    const GameMenuPage& p = sPage();
    int n = 0;
    for (std::uint32_t i = 0; i < p.count; ++i)
        n += sVisible(p.entries[i]) ? 1 : 0;
    return n;
}

GameMenuEntry* GameMenuVisibleEntry(int index)
{
    if (index < 0)
        return nullptr;
    GameMenuPage& p = sPage();
    // The index counts down on visible entries alone, because the second test is skipped for
    // hidden ones. With a hidden first entry, index 1 gives the third in the array.
    for (std::uint32_t i = 0; i < p.count; ++i)
        if (sVisible(p.entries[i]) && index-- == 0)
            return &p.entries[i];
    return nullptr;
}

int GameMenuSelected() { return sMenu.selected; }

// An entry without an isEnabled callback counts as enabled; a null entry does not, so callers may
// pass a failed lookup straight in.
bool GameMenuEntryEnabled(const GameMenuEntry* e) { return e && (!e->isEnabled || e->isEnabled()); }

std::int32_t GameMenuTop()
{
    const GameMenuPage& p = sPage();
    const std::int32_t block = GameMenuVisibleCount() * static_cast<std::int32_t>(p.lineHeight);
    // Centres the rows in the screen height less 80. At height 600, five rows of 50 start at 260 -
    // 125 = 135.
    return (UiGetScreenHeight() - 80) / 2 - block / 2;
}

int GameMenuHitTest(std::int32_t py)
{
    const GameMenuPage& p = sPage();
    const int n = GameMenuVisibleCount();
    const std::int32_t top = GameMenuTop();
    if (!(py > top && py < top + n * static_cast<std::int32_t>(p.lineHeight)))
        return -1;
    int hit = -1;
    // Keeps the last row whose start is at or above the pointer; starts are shifted down by n
    // pixels. With top 100, height 50 and 3 rows they are 103, 153 and 203, so 152 hits row 0 and
    // 102 hits none.
    for (int i = 0; i < n; ++i)
        if (top + static_cast<std::int32_t>(p.lineHeight) * i + n <= py)
            hit = i;
    const GameMenuEntry* e = GameMenuVisibleEntry(hit);
    if (!e || e->kind == MENU_TITLE || !GameMenuEntryEnabled(e))
        return -1;
    return hit;
}

std::int32_t GameMenuBarStart(const GameMenuEntry* e)
{
    const int w = UiGetScreenWidth();
    // At width 800 a bar beside a title runs from 341 to 630, ending on the labels' right edge at
    // w / 2 + 230. A bar alone starts at 256, which centres it.
    return e && e->name[0] ? w / 2 - 59 : w / 2 - 144;
}

void GameMenuDraw()
{
    std::int32_t x = 0, y = 0;
    sCursor(&x, &y);
    // The pointer counts only when it has moved, so a resting mouse does not undo a selection made
    // with the keys.
    if (x != sMenu.lastX || y != sMenu.lastY)
    {
        sMenu.lastX = x, sMenu.lastY = y;
        // While the button is down the selection stays fixed and movement goes to the slider
        // alone.
        if (!sMenu.pressed)
        {
            if (const int hit = GameMenuHitTest(y); hit >= 0)
                sMenu.selected = hit;
        }
        else
            sSliderDrag(x, y);
    }
    sLayout();
    GameMenuPage& p = sPage();
    const int w = UiGetScreenWidth();
    for (std::uint32_t i = 0; i < p.count; ++i)
    {
        GameMenuEntry& e = p.entries[i];
        if (!sVisible(e))
            continue;
        const int mode = GameMenuEntryEnabled(&e) ? 5 : 1;
        // Runs on each draw and may change the value, so the clamp comes after it and before the
        // value picks a label.
        if (e.onRefresh)
            e.onRefresh(&e);
        sClamp(e);
        const int row = e.y + static_cast<int>(p.textOffset);
        switch (e.kind)
        {
        case MENU_TITLE:
        case MENU_ACTION:
            sDrawCel(e.title, w / 2 - sCelWidth(e.title) / 2, row, mode);
            break;
        case MENU_CHOICE:
        {
            sDrawCel(e.title, w / 2 - 230, row, mode);
            // The label array can be shorter than the entry's count; a value beyond it draws no
            // label.
            CelFile* label = e.value < MENU_MAX_LABELS ? e.labelCels[e.value] : nullptr;
            sDrawCel(label, w / 2 + 230 - sCelWidth(label), row, mode);
            break;
        }
        case MENU_SLIDER:
            sDrawSlider(e, p, mode);
            break;
        default:
            break;
        }
    }
    if (const GameMenuEntry* sel = GameMenuVisibleEntry(sMenu.selected))
    {
        CelFile* spin = UiGetPentspinCel();
        const int sy = sel->y + static_cast<int>(p.selectorOffset);
        const std::uint32_t f = sMenu.selectorFrame;
        // The left selector runs through the frames backwards to mirror the right one: frame 3 on
        // the right goes with 5 on the left, and 0 with 0.
        sDrawFrame(spin, (kSelectorFrames - f) % kSelectorFrames, w / 2 - 249 - sMenu.selectorWidth, sy);
        sDrawFrame(spin, f, w / 2 + 249, sy);
    }
    const std::uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. One draw moves at most one
    // frame, however long the gap.
    if (now - sMenu.selectorTick >= kSelectorStepMs)
    {
        sMenu.selectorTick = now;
        sMenu.selectorFrame = (sMenu.selectorFrame + 1) % kSelectorFrames;
    }
}

void GameMenuOnMouseDown(ZMsgParams* params)
{
    // Each half of lParam is signed, so 0xFFFF reads as -1 and not 65535.
    const std::int32_t x = static_cast<std::int16_t>(params->lParam & 0xFFFF);
    const std::int32_t y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    sLayout();
    if (const int hit = GameMenuHitTest(y); hit >= 0)
        sMenu.selected = hit;
    // Follows the selection above, since a drag can begin only on the selected row.
    sSliderDrag(x, y);
    sMenu.pressed = true;
    // Records the press position, so the next draw does not take it for a movement.
    sMenu.lastX = x, sMenu.lastY = y;
    sConsume(params);
}

void GameMenuOnMouseUp(ZMsgParams* params)
{
    const std::int32_t y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    const bool wasPressed = sMenu.pressed;
    // Cleared before the activation, whose callback may open another page or close the menu.
    sMenu.pressed = sMenu.grabbed = false;
    sConsume(params);
    // Activates only when this menu saw the press and the release is on the selected row. Sliding
    // off the row before letting go therefore cancels the click.
    if (wasPressed && GameMenuHitTest(y) == sMenu.selected && sMenu.selected >= 0)
        sActivate(GameMenuVisibleEntry(sMenu.selected), params);
    GameReleaseMouseButtons();
    if (GameUiGetParts().clearHoverUnit)
        GameUiGetParts().clearHoverUnit();
}

void GameMenuNext(ZMsgParams* params)
{
    sStep(1);
    sConsume(params);
}
void GameMenuPrevious(ZMsgParams* params)
{
    sStep(-1);
    sConsume(params);
}
void GameMenuDecrease(ZMsgParams* params)
{
    sAdjust(-1);
    sConsume(params);
}
void GameMenuIncrease(ZMsgParams* params)
{
    sAdjust(1);
    sConsume(params);
}
void GameMenuOnEnter(ZMsgParams* params)
{
    sConsume(params);
    sActivate(GameMenuVisibleEntry(sMenu.selected), params);
}

namespace
{

void sStart() { GameMenuInit(); }

void sStop()
{
    if (GetPanelStateFast(PANEL_GAME_MENU))
        GameMenuClose(false);
    // GameMenuClose(false) keeps the marks, so they are cleared here; otherwise the next game
    // could reopen this one's panels.
    std::fill(std::begin(sMenu.wasOpen), std::end(sMenu.wasOpen), false);
    GameMenuFree();
}
} // namespace

void GameMenuInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, nullptr);
    parts.draw[PANEL_GAME_MENU] = GameMenuDraw;
    // A negative page turns into a huge unsigned number, which GameMenuOpen refuses.
    parts.gameMenuOpen = [](int page) { GameMenuOpen(true, static_cast<std::uint32_t>(page)); };
    parts.gameMenuClose = [](bool restore) { GameMenuClose(restore); };
    // The position in this array is the row number given to PanelSetRowHandler, so the order
    // matters.
    const ZMsgHandler rows[] = {GameMenuOnMouseDown, GameMenuOnMouseUp, GameMenuNext,   GameMenuPrevious,
                                GameMenuDecrease,    GameMenuIncrease,  GameMenuOnEnter};
    if (!GetPanelStateFast(PANEL_GAME_MENU))
        for (int i = 0; i < 7; ++i)
            PanelSetRowHandler(PANEL_GAME_MENU, i, rows[i]);
}
