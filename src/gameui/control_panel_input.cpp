/*
 * Turns mouse messages on the control panel, and the belt keys, into game actions. The button-down
 * handler records a press in the shared sInput, and the button-up handler acts on it, so a click
 * needs both halves. Mouse movement pops the belt open and shut, which changes both the area
 * IsPointOverControlPanel accepts and the branch a release takes. Skill, belt and sound actions go
 * out through optional callbacks from GameUiGetParts, each tested before it is called.
 */
#include "gameui/control_panel_input.h"

#include "base/registry.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gameui/control_panel.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/keyboard.h"
#include "tables/layout_tables.h"

namespace
{
struct InputState
{
    bool pressed = false, miniPressed = false, runPressed = false;
    bool popped = false, poppedByHover = false;
    bool hover = false;
    // Keeps the last box even after hover turns false. Only BeltResetHover and CtrlPanelResetInput
    // put it back to -1, so a reader has to check BeltHoverFlag as well.
    int hoveredBox = -1;
    bool showLife = false, showMana = false;
    bool textFlagsRead = false;
};
InputState sInput;

// The 16-bit cast keeps the sign: a low word of 0xFFFF becomes -1, not 65535.
int sX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
int sY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }

void sHandled(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

// All four edges count as inside, so 117 to 165 spans 49 columns.
bool sIn(int x, int y, int left, int right, int top, int bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// A missing player unit does not count as inactive here; only a player in mode 17 does, the mode
// PlayerLabelText words as a corpse.
bool sInactive()
{
    if (GetGameQuitFlag() || IsPlayerGone())
        return true;
    const CUnit* p = GetPlayerUnit();
    return p && p->type == CUNIT_PLAYER && p->mode == 17;
}

// The belts table has the rows of 640x480 (0), then those of 800x600 (1).
int sScreenMode() { return UiGetScreenWidth() >= 800 ? 1 : 0; }

bool sBeltRecord(BeltsRecord* out) { return DataTblsGetBeltRecord(GetBeltType(), sScreenMode(), out); }

bool sLeftSkill(int x, int y) { return sIn(x, y, 117, 165, UiGetScreenHeight() - 48, UiGetScreenHeight()); }
bool sRightSkill(int x, int y)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return sIn(x, y, w - 165, w - 117, h - 48, h);
}
bool sMini(int x, int y)
{
    // At 800x600 this is x 392 to 405 and y 561 to 587.
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return sIn(x, y, w / 2 - 8, w / 2 + 5, h - 39, h - 13);
}
bool sRun(int x, int y)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return sIn(x, y, w / 2 - 145, w / 2 - 128, h - 28, h - 8);
}
bool sBeltRow(int x, int y)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return sIn(x, y, w / 2 + 23, w / 2 + 145, h - 39, h - 10);
}

void sReadTextFlags()
{
    // The registry is read once. After that sInput holds the truth, and the button-down handler
    // writes each toggle back.
    if (sInput.textFlagsRead)
        return;
    sInput.textFlagsRead = true;
    DWORD v = 0;
    // A value that cannot be read counts as off, as does a stored zero.
    sInput.showLife = ZRegLoadValue("Morvex II", "Show HP Text", 0, &v) && v;
    v = 0;
    sInput.showMana = ZRegLoadValue("Morvex II", "Show MP Text", 0, &v) && v;
}

// Side 1 is the left skill button and side 0 the right one. The panel is toggled before the side
// is reported.
void sSkillChoice(int side, bool toggle)
{
    if (toggle)
        SetPanelState(PANEL_SKILL_CHOICE, PANEL_TOGGLE, 0);
    if (GameUiGetParts().skillChoiceSide)
        GameUiGetParts().skillChoiceSide(side);
}

bool sItemCursor() { return CursorGetState() == CURSOR_BUYSELL || CursorGetState() == CURSOR_ITEM_ACTION; }

void sBeltClick(int x, int y)
{
    // The click is dropped under this cursor, yet the release handler still marks the message
    // handled.
    if (CursorGetState() == CURSOR_BUYSELL)
        return;
    const int box = BeltHitTest(x, y);
    if (box >= 0 && GameUiGetParts().beltClick)
        GameUiGetParts().beltClick(box);
}

// Off the boxes, or under one of the two item cursors, the previous hover values stay as they
// were.
void sBeltHover(int x, int y)
{
    const int box = BeltHitTest(x, y);
    if (box < 0 || sItemCursor())
        return;
    sInput.hoveredBox = box;
    sInput.hover = true;
}
} // namespace

bool IsPointOverControlPanel(int x, int y)
{
    BeltsRecord r{};
    // An open belt is one rectangle, from the top left of the first box in the last group of four
    // to the bottom right of box 3. With 16 boxes those are boxes 12 and 3. The range check keeps
    // the index from going negative or past the table; when it fails, the closed strip below is
    // tested instead.
    if (sInput.popped && sBeltRecord(&r) && r.nNumBoxes >= 4 && r.nNumBoxes <= BELT_BOXES)
    {
        const BeltBox& top = r.boxes[r.nNumBoxes - 4];
        const BeltBox& low = r.boxes[3];
        return sIn(x, y, top.nLeft, low.nRight, top.nTop, low.nBottom);
    }
    return y > UiGetScreenHeight() - 48 && sBeltRow(x, y);
}

// Tests the boxes of the whole belt record, popped open or not, so the callers check
// IsPointOverControlPanel or the belt row first.
int BeltHitTest(int x, int y)
{
    BeltsRecord r{};
    if (!sBeltRecord(&r))
        return -1;
    const int count = r.nNumBoxes <= BELT_BOXES ? r.nNumBoxes : BELT_BOXES;
    for (int i = 0; i < count; ++i)
    {
        const BeltBox& b = r.boxes[i];
        if (sIn(x, y, b.nLeft, b.nRight, b.nTop, b.nBottom))
            return i;
    }
    return -1;
}

void CtrlPanelOnLButtonDown(ZMsgParams* p)
{
    if (sInactive())
        return;
    // Must come before the globe toggles: they invert the stored flag, and a first read after them
    // would overwrite the new choice.
    sReadTextFlags();
    const int x = sX(p), y = sY(p);
    if (IsPointOverControlPanel(x, y))
    {
        sInput.pressed = true;
        return sHandled(p);
    }
    if (y <= UiGetScreenHeight() - 48)
        return;
    if (sLeftSkill(x, y) || sRightSkill(x, y))
    {
        sInput.pressed = true;
        return sHandled(p);
    }
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    if (sIn(x, y, 30, 110, h - 75, h - 15))
    {
        sInput.showLife = !sInput.showLife;
        ZRegSaveValue("Morvex II", "Show HP Text", 0, sInput.showLife ? 1 : 0);
    }
    else if (sIn(x, y, w - 111, w - 31, h - 75, h - 15))
    {
        sInput.showMana = !sInput.showMana;
        ZRegSaveValue("Morvex II", "Show MP Text", 0, sInput.showMana ? 1 : 0);
    }
    else if (sMini(x, y) || sRun(x, y))
    {
        // Without this the release would be taken for one that began elsewhere, and neither button
        // would act.
        sInput.pressed = true;
        (sMini(x, y) ? sInput.miniPressed : sInput.runPressed) = true;
        if (GameUiGetParts().playSound)
            GameUiGetParts().playSound(4);
    }
    // Reached for the globes and bare stretches of the bottom strip too, so those presses are also
    // consumed.
    sHandled(p);
}

void CtrlPanelOnLButtonUp(ZMsgParams* p)
{
    if (sInactive())
        return;
    const int x = sX(p), y = sY(p);
    const int h = UiGetScreenHeight();
    // Copied before the flags are cleared, because the clearing has to happen wherever the button
    // comes up. A press dragged off the panel must not linger into the next release.
    const bool pressed = sInput.pressed;
    sInput.pressed = sInput.miniPressed = sInput.runPressed = false;
    if (!pressed)
    {
        // A release with no recorded press can still close an open skill choice, but the message
        // stays unhandled.
        if ((sLeftSkill(x, y) || sRightSkill(x, y)) && GetPanelStateFast(PANEL_SKILL_CHOICE))
            SetPanelState(PANEL_SKILL_CHOICE, PANEL_CLOSE, 0);
        return;
    }
    // With the belt open, only a release over the belt is marked handled. The buttons below act
    // and leave the message unmarked.
    if (sInput.popped)
    {
        if (IsPointOverControlPanel(x, y))
        {
            CItemsCancelItemCursor();
            sBeltClick(x, y);
            return sHandled(p);
        }
        if (sMini(x, y))
            SetPanelState(PANEL_MINI, PANEL_TOGGLE, 0);
        else if (sLeftSkill(x, y))
            sSkillChoice(1, true);
        else if (sRightSkill(x, y))
            sSkillChoice(0, true);
        else if (sRun(x, y))
            KeyCmdSetAlwaysRun(!KeyCmdAlwaysRun());
        return;
    }
    if (y <= h - 48)
        return;
    const bool belt = sBeltRow(x, y), left = !belt && sLeftSkill(x, y),
               right = !belt && !left && sRightSkill(x, y);
    // The run and mini-panel buttons leave the item cursor alone.
    if (belt || left || right)
        CItemsCancelItemCursor();
    if (belt)
        sBeltClick(x, y);
    else if (left)
        sSkillChoice(1, true);
    else if (right)
        sSkillChoice(0, true);
    else if (sRun(x, y))
        KeyCmdSetAlwaysRun(!KeyCmdAlwaysRun());
    else if (sMini(x, y))
        SetPanelState(PANEL_MINI, PANEL_TOGGLE, 0);
    sHandled(p);
}

void CtrlPanelOnMouseMove(ZMsgParams* p)
{
    if (sInactive() || !IsInGame())
        return;
    const int x = sX(p), y = sY(p);
    if (!sInput.popped)
    {
        // Touching the closed belt row opens the belt, except under the game menu.
        if (sBeltRow(x, y) && !GetPanelStateFast(PANEL_GAME_MENU))
        {
            sInput.popped = sInput.poppedByHover = true;
            BeltSetPopped(true);
            sBeltHover(x, y);
            p->handled = 1;
            return;
        }
    }
    else if (IsPointOverControlPanel(x, y))
    {
        sBeltHover(x, y);
        if (GetPanelStateFast(PANEL_BELT))
            p->handled = 1;
        return;
    }
    else
    {
        // While PANEL_BELT is open the belt stays popped after the mouse leaves; only the hover
        // marks are dropped.
        if (!GetPanelStateFast(PANEL_BELT))
        {
            sInput.popped = false;
            BeltSetPopped(false);
        }
        sInput.poppedByHover = false;
    }
    sInput.hover = false;
}

void CtrlPanelOnRButtonDown(ZMsgParams* p)
{
    if (sInactive())
        return;
    const int x = sX(p), y = sY(p);
    if (!IsPointOverControlPanel(x, y))
    {
        sInput.hover = false;
        return;
    }
    CItemsCancelItemCursor();
    const int box = BeltHitTest(x, y);
    // Bit 4 of a Win32 mouse message's wParam is the Shift key; it counts only in an expansion
    // game.
    if (box >= 0 && GameUiGetParts().beltUseItem)
        GameUiGetParts().beltUseItem(box, (p->wParam & 4) != 0 && ClientIsExpansionGame());
    sHandled(p);
}

void CtrlPanelInstallInput()
{
    PanelSetRowHandler(PANEL_CONTROL, 0, CtrlPanelOnLButtonDown);
    PanelSetRowHandler(PANEL_CONTROL, 1, CtrlPanelOnLButtonUp);
    PanelSetRowHandler(PANEL_CONTROL, 2, CtrlPanelOnMouseMove);
    PanelSetRowHandler(PANEL_CONTROL, 3, CtrlPanelOnRButtonDown);
}

void BeltResetHover()
{
    sInput.hoveredBox = -1;
    sInput.hover = false;
}

int BeltHoveredBox() { return sInput.hoveredBox; }
bool BeltHoverFlag() { return sInput.hover; }

void BeltUseSlot(int slot)
{
    // The slot is passed on as a box index, so the keys reach boxes 0 to 3 only, and an empty slot
    // does nothing.
    if (GetGameQuitFlag() || IsPlayerGone() || slot < 0 || slot > 3 || !BeltSlotFilled(slot))
        return;
    // A hireling is only there to drink in an expansion game.
    const bool shift = (GetKeyState(16) & 0x8000) != 0 && ClientIsExpansionGame();
    if (GameUiGetParts().beltUseItem)
        GameUiGetParts().beltUseItem(slot, shift);
}

bool CtrlPanelShowsLifeText()
{
    sReadTextFlags();
    return sInput.showLife;
}
bool CtrlPanelShowsManaText()
{
    sReadTextFlags();
    return sInput.showMana;
}

void CtrlPanelResetInput()
{
    // The text choices and their read mark survive the reset together, so the globes keep their
    // setting without another registry read.
    const bool life = sInput.showLife, mana = sInput.showMana, read = sInput.textFlagsRead;
    sInput = InputState{};
    sInput.showLife = life;
    sInput.showMana = mana;
    sInput.textFlagsRead = read;
}
