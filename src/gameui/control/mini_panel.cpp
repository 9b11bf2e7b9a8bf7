/*
 * Draws the row of small buttons above the control panel and turns clicks on them into opening or
 * closing the matching panels. MiniPanelGetPosition decides from the open panels whether the row
 * sits in the centre, to one side or nowhere, and the drawing, button places and mouse tests
 * follow from it. A slot is a place in the row and an id names the action, text and picture;
 * MiniPanelButtonId converts between them, since a game of type 0 has one button fewer. The press
 * handler arms sMini, and the release handler acts only after such a press.
 */
#include "gameui/control/mini_panel.h"

#include <algorithm>

#include "base/registry.h"
#include "client/game/cursor.h"
#include "client/game/game_mouse.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/control_panel.h"
#include "gameui/menus/game_menu.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "lang/unicode_text.h"
#include "platform/vid_driver.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
struct Button
{
    std::uint16_t text;
    int hintCommand; // -1 none
};
// Indexed by button id, not by slot.
constexpr Button kButtons[8] = {{4169, 0}, {4170, 1}, {4171, 12}, {4172, 2},
                                {4173, 7}, {4174, 3}, {4175, 4},  {4176, -1}};

struct State
{
    CelFile* frame8 = nullptr;
    CelFile* frame7 = nullptr;
    CelFile* buttons = nullptr;
    // Indexed by slot, unlike kButtons.
    bool pressed[8] = {};
    // Set by a press that the panel consumed, even one between two buttons; the release handler
    // ignores releases without it.
    bool pressHappened = false;
    bool (*holdsItem)() = nullptr;
};
State sMini;

bool sOpen(std::uint32_t id) { return GetPanelStateFast(id) != 0; }
bool sAny(std::initializer_list<std::uint32_t> ids) { return std::any_of(ids.begin(), ids.end(), sOpen); }

bool sPlayerAlive()
{
    const CUnit* p = GetPlayerUnit();
    // A unit in mode 17 does not count as alive; for it only the menu button still works.
    return p && p->type == CUNIT_PLAYER && p->mode != 17;
}
// The client's cursor unless a source says otherwise.
bool sHoldsItem() { return sMini.holdsItem ? sMini.holdsItem() : CursorGetItem() != nullptr; }

void sCursor(int* x, int* y)
{
    *x = -1, *y = -1;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(x, y);
    else
    {
        POINT p{0, 0};
        if (GetCursorPos(&p))
            *x = p.x, *y = p.y;
    }
}

// The middle of the clickable area, which moves with the row by about 118 pixels to either side.
int sCentre()
{
    const int w = UiGetScreenWidth();
    switch (MiniPanelGetPosition())
    {
    case MINI_LEFT:
        return w / 2 - 118;
    case MINI_RIGHT:
        return w / 2 + 119;
    default:
        return w / 2;
    }
}

bool sInArea(int x, int y)
{
    const int c = sCentre(), h = UiGetScreenHeight();
    // Strict bounds: on a screen 800 wide with the row in the centre, x runs from 317 to 488, and
    // y covers the 21 rows from h - 68 to h - 48.
    return x > c - 84 && x < c + 89 && y > h - 69 && y < h - 47;
}

int sSlotAt(int x)
{
    // Buttons lie 21 apart and 19 columns of each react, so two columns between neighbours hit
    // nothing. With the first button at 326, slot 0 takes 327 to 345 and slot 1 takes 348 to 366;
    // 346 returns -1.
    for (int i = 0; i < MiniPanelButtonCount(); ++i)
        if (x > MiniPanelButtonX(i) && x < MiniPanelButtonX(i) + 20)
            return i;
    return -1;
}

void sToggle(std::uint32_t id)
{
    if (sOpen(id))
        SetPanelState(id, PANEL_CLOSE, 0);
    else
        SetPanelState(id, PANEL_TOGGLE, 0);
}

void sAct(int id)
{
    switch (id)
    {
    case 0:
        sToggle(PANEL_CHARACTER);
        break;
    case 1:
        sToggle(PANEL_INVENTORY);
        break;
    case 2:
        sToggle(PANEL_SKILL_TREE);
        break;
    case 3:
        if (GetGameType() != 0)
            sToggle(PANEL_PARTY);
        break;
    case 4:
        sToggle(PANEL_AUTOMAP);
        break;
    case 5:
        // The belt is closed before the message log is toggled, whichever way the toggle goes.
        if (sOpen(PANEL_BELT))
            SetPanelState(PANEL_BELT, PANEL_CLOSE, 0);
        sToggle(PANEL_MESSAGE_LOG);
        break;
    case 6:
        sToggle(PANEL_QUEST_LOG);
        break;
    case 7:
        CloseAllPanels(0, 0);
        // The menu opens between the hold and the release of the click delay, and the delay is
        // started only after that; keep the calls paired and in this order.
        HoldClickDelay();
        GameMenuOpen(true, MENU_PAGE_MAIN);
        ReleaseClickDelay();
        StartClickDelay();
        break;
    default:
        break;
    }
}

// Marks the message as handled and stops the handlers after this one, so a click on the row goes
// no further along the chain.
void sConsume(ZMsgParams* p)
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

void sDraw(CelFile* cel, std::uint32_t frame, int x, int y)
{
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}
} // namespace

int MiniPanelButtonCount() { return GetGameType() == 0 ? 7 : 8; }
// With seven buttons id 3, the party, is left out: slots 0 to 2 keep their number and slots 3 to 6
// become ids 4 to 7.
int MiniPanelButtonId(int slot) { return MiniPanelButtonCount() == 8 || slot < 3 ? slot : slot + 1; }

MiniPanelPosition MiniPanelGetPosition()
{
    // Panels named both here and in the right-hand list, such as the store, the trade and the
    // stash, take both sides and hide the row on their own.
    const bool left = sAny({PANEL_CHARACTER, PANEL_SKILL_CHOICE, PANEL_STORE, PANEL_QUEST_LOG, PANEL_ITEM_TEXT,
                            PANEL_WAYPOINTS, PANEL_PARTY, PANEL_TRADE, PANEL_MESSAGE_LOG, PANEL_STASH, PANEL_CUBE,
                            PANEL_RESERVED_27, PANEL_RESERVED_28, PANEL_RESERVED_29, PANEL_HIRELING_INV});
    bool right = sOpen(PANEL_INVENTORY);
    // The belt counts as a right-hand panel only from two rows up, whether it is open or its rows
    // are merely shown.
    if (!right)
        right = sAny({PANEL_SKILL_TREE, PANEL_SKILL_CHOICE, PANEL_STORE, PANEL_TRADE, PANEL_MESSAGE_LOG,
                      PANEL_STASH, PANEL_CUBE, PANEL_RESERVED_27, PANEL_RESERVED_28}) ||
                ((sOpen(PANEL_BELT) || CtrlPanelAreBeltRowsShown()) && CtrlPanelGetBeltRows() >= 2);
    if (left && right)
        return MINI_HIDDEN;
    // The row moves away from the occupied side: a panel on the right sends it left and the
    // reverse.
    return right ? MINI_LEFT : left ? MINI_RIGHT : MINI_CENTRE;
}

int MiniPanelButtonX(int slot)
{
    const int w = UiGetScreenWidth();
    const bool eight = MiniPanelButtonCount() == 8;
    int first = 0;
    switch (MiniPanelGetPosition())
    {
    case MINI_LEFT:
        first = w / 2 - 202;
        break;
    case MINI_RIGHT:
        first = eight ? w / 2 + 35 : w / 2 + 57;
        break;
    default:
        // The first button starts further left when there are eight. At 800 wide that is 316, and
        // slot 7 lies at 316 + 21 * 7 = 463; with seven buttons the first is at 326.
        first = eight ? w / 2 - 84 : w / 2 - 74;
        break;
    }
    return first + 21 * slot;
}

bool MiniPanelPressed(int slot) { return slot >= 0 && slot < 8 && sMini.pressed[slot]; }

bool MiniPanelHitTestCentre(int x, int y)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return x > w / 2 - 74 && x < w / 2 + 71 && y > h - 69 && y < h - 50;
}

bool MiniPanelHitTestRight(int x, int y)
{
    // Hits count only while both the waypoint panel and the mini panel are open.
    if (!GetPanelStateFast(PANEL_WAYPOINTS) || !GetPanelStateFast(PANEL_MINI))
        return false;
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    const bool eight = MiniPanelButtonCount() == 8;
    const int a = eight ? 35 : 56, b = eight ? 160 : 140;
    // b is a width added to a: at 800 wide, eight buttons cover x from 436 to 594 and seven from
    // 457 to 595.
    return x > w / 2 + a && x < w / 2 + a + b && y > h - 76 && y < h - 50;
}

void MiniPanelInit()
{
    // Frees the old art here without calling MiniPanelShutdown, which would also write the panel's
    // state to the registry.
    for (CelFile** cel : {&sMini.frame8, &sMini.frame7, &sMini.buttons})
        if (*cel)
            VrWinArchiveFreeCel(*cel), *cel = nullptr;
    sMini.frame8 = UiArtPath("Panel\\minipanel");
    sMini.frame7 = UiArtPath("Panel\\minipanel_s");
    sMini.buttons = UiArtPath("Panel\\minipanelbtn");
    std::fill(std::begin(sMini.pressed), std::end(sMini.pressed), false);
    sMini.pressHappened = false;
}

void MiniPanelShutdown()
{
    // The panel's own state, unless the menu holds it closed: a game can end without the menu.
    const bool open = sOpen(PANEL_MINI) || GameMenuHoldsMiniPanel();
    // The stored value is inverted: 0 for an open panel, 1 for a closed one.
    ZRegSaveValue("Morvex II", "Mini Panel", 1, open ? 0 : 1);
    for (CelFile** cel : {&sMini.frame8, &sMini.frame7, &sMini.buttons})
        if (*cel)
            VrWinArchiveFreeCel(*cel), *cel = nullptr;
    std::fill(std::begin(sMini.pressed), std::end(sMini.pressed), false);
    sMini.pressHappened = false;
}

void MiniPanelDraw()
{
    const MiniPanelPosition pos = MiniPanelGetPosition();
    if (pos == MINI_HIDDEN)
        return;
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    const bool eight = MiniPanelButtonCount() == 8;
    const int frameX = pos == MINI_LEFT    ? w / 2 - 205
                       : pos == MINI_RIGHT ? (eight ? w / 2 + 33 : w / 2 + 54)
                                           : (eight ? w / 2 - 87 : w / 2 - 77);
    sDraw(eight ? sMini.frame8 : sMini.frame7, 0, frameX, h - 47);
    for (int i = 0; i < MiniPanelButtonCount(); ++i)
    {
        const int id = MiniPanelButtonId(i);
        // Each id has two pictures, idle and then pressed: id 4 uses frame 8, or 9 while held.
        // Going by id keeps the pictures right in the row of seven.
        sDraw(sMini.buttons, static_cast<std::uint32_t>(2 * id + (sMini.pressed[i] ? 1 : 0)), MiniPanelButtonX(i),
              h - 50);
    }
    int x = 0, y = 0;
    sCursor(&x, &y);
    const int slot = sInArea(x, y) ? sSlotAt(x) : -1;
    if (slot < 0)
        return;
    const Button& b = kButtons[MiniPanelButtonId(slot)];
    // Zeroed, so the hints below can be appended even when the button has no string.
    UChar text[200] = {};
    if (const UChar* s = UiString(b.text))
        UnicodeCopy(text, s, 200);
    // A command may be bound to two keys. Key slot 1 is tried before 0, and each bound key adds
    // its own hint, so both can appear; the menu button has none.
    if (b.hintCommand >= 0)
        for (std::uint32_t keySlot : {1u, 0u})
        {
            const auto command = static_cast<std::uint32_t>(b.hintCommand);
            if (!CmdTblIsBound(command, keySlot))
                continue;
            const UChar* format = UiString(4178);
            const UChar* name = CmdTblGetKeyName(command, keySlot);
            if (!format || !name)
                continue;
            UChar key[31] = {};
            UnicodeCopy(key, name, 31);
            UChar hint[120] = {};
            UnicodeWordWrap(120, hint, format, key);
            UnicodeAppend(text, hint, 200);
        }
    VrWinFontSetHoverText(text, MiniPanelButtonX(slot) - 3, h - 50 - 26, 0, 1);
}

void MiniPanelOnMouseDown(ZMsgParams* params)
{
    const int x = static_cast<std::int16_t>(params->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    // With an item on the cursor, a hidden row or a point outside the area, the message is left to
    // other handlers.
    if (!GetPlayerUnit() || sHoldsItem() || MiniPanelGetPosition() == MINI_HIDDEN || !sInArea(x, y))
        return;
    const int slot = sSlotAt(x);
    if (slot >= 0)
    {
        const bool menuButton = MiniPanelButtonId(slot) == 7;
        // While the game menu is open only the last three buttons can be pressed. They are ids 5,
        // 6 and 7 in either layout: slots 5 to 7 of eight, slots 4 to 6 of seven.
        const bool lastThree = slot >= MiniPanelButtonCount() - 3;
        if (menuButton || (sPlayerAlive() && (!sOpen(PANEL_GAME_MENU) || lastThree)))
            sMini.pressed[slot] = true;
    }
    // Reached for a gap between buttons too: the click sounds and is consumed although no button
    // goes down.
    sSound(4);
    sMini.pressHappened = true;
    sConsume(params);
}

void MiniPanelOnMouseUp(ZMsgParams* params)
{
    if (!sMini.pressHappened)
        return;
    // Cleared before the tests below, so one press allows one release however this call ends.
    sMini.pressHappened = false;
    const int x = static_cast<std::int16_t>(params->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    if (!GetPlayerUnit() || sHoldsItem() || MiniPanelGetPosition() == MINI_HIDDEN)
        return;
    std::fill(std::begin(sMini.pressed), std::end(sMini.pressed), false);
    if (!sInArea(x, y))
        return;
    // The slot is looked up afresh from the release point, and the button found there acts.
    const int slot = sSlotAt(x);
    if (slot >= 0)
    {
        const int id = MiniPanelButtonId(slot);
        if (id == 7 || sPlayerAlive())
            sAct(id);
    }
    // Follows each release inside the area, after the action: held mouse buttons are let go and
    // the hovered unit is cleared before the message is consumed.
    GameReleaseMouseButtons();
    if (GameUiGetParts().clearHoverUnit)
        GameUiGetParts().clearHoverUnit();
    sConsume(params);
}

void MiniPanelSetCursorItemSource(bool (*holdsItem)()) { sMini.holdsItem = holdsItem; }

namespace
{
void sStart() { MiniPanelInit(); }
void sStop() { MiniPanelShutdown(); }
} // namespace

void MiniPanelInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, nullptr);
    parts.draw[PANEL_MINI] = MiniPanelDraw;
    // An open panel keeps its present mouse rows; the draw function is set either way.
    if (!GetPanelStateFast(PANEL_MINI))
    {
        PanelSetRowHandler(PANEL_MINI, 0, MiniPanelOnMouseDown);
        PanelSetRowHandler(PANEL_MINI, 1, MiniPanelOnMouseUp);
    }
}
