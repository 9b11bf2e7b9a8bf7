/*
 * Runs the stash and cube panels from opening to closing: modes, art, buttons and the messages to
 * the server. The open functions set the mode, clear the close-sent flag and load the art; a close
 * goes through the panel manager to the onClose entries, which tell the server and free the art. A
 * button press is remembered in the shared state s and acted on at the release. Clicks that are
 * not for these panels' own buttons or background go on to the inventory's handlers.
 */
#include "gameui/inventory/stash_cube.h"

#include "client/core/senders.h"
#include "client/looks/draw_request.h"
#include "client/act/game_act.h"
#include "client/units/client_items.h"
#include "client/units/client_effects.h"
#include "client/units/unit_store.h"
#include "gameui/widgets/gold_dialog.h"
#include "gameui/inventory/inv_grid.h"
#include "gameui/inventory/cube_notice.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front.h"
#include "model/items/inventory.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "ui/ui_archive.h"

namespace
{
constexpr int kSoundButton = 4;
constexpr int kGoldDeposit = 3, kGoldWithdraw = 4, kGoldDrop = 1;
constexpr std::uint32_t kObjectType = 2;

struct State
{
    // A pressed flag is set by button-down and tested by button-up, so a release acts on these
    // buttons only when the press began there too. It also picks the pressed frame in
    // StashCubeDraw.
    bool stashClosePressed = false, stashCloseArmed = false, stashGoldPressed = false;
    bool stashCloseSent = false;
    bool cubeClosePressed = false, cubeCloseArmed = false;
    bool cubeTransmutePressed = false, cubeTransmuteArmed = false;
    // cubeCloseSent limits the closing message to one per opening; cubeFromStash must outlive the
    // stash panel, because it is read when the cube closes.
    bool cubeCloseSent = false, cubeFromStash = false;
    // Zero means no stash object was found. The id stays after the stash closes, since
    // sCubeClosing needs it to ask for the stash again.
    std::uint32_t stashObject = 0;
    CelFile* bank = nullptr;
    CelFile* cube = nullptr;
    CelFile* convert = nullptr;
} s;

int sH() { return UiGetScreenHeight(); }
int sOx() { return UiGetOffsetX(); }
int sOy() { return UiGetOffsetY(); }
// The cast to int16_t keeps the sign: a low word of 0xFFFE is -2, not 65534.
std::int32_t sX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
std::int32_t sY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}
void sTradeAction(std::uint16_t action, std::uint32_t value = 0)
{
    MsgSendFields(ProtoCmdTradeAction{action, value});
}
// With open set the borders themselves do not count: from 10 to 20 it takes 11 to 19, otherwise 10
// to 20.
bool sIn(std::int32_t x, std::int32_t y, std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b, bool open)
{
    return open ? x > l && x < r && y > t && y < b : x >= l && x <= r && y >= t && y <= b;
}
void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}
void sCel(CelFile* cel, std::uint32_t frame, int x, int y) { UiDrawCelFrame(cel, frame, x, y, 5); }

// The y at which the close button is drawn. The hit test builds on the same value, so picture and
// click area move together.
std::int32_t sStashCloseY() { return sH() + sOy() - (ClientIsExpansionGame() ? 64 : 65); }

// Writes the id through context only on a match in the player's act, so the caller must set a
// start value; with several matches the last one stays.
void sFindStashObject(CUnit* unit, void* context)
{
    const CUnit* player = GetPlayerUnit();
    if (unit->classId == STASH_OBJECT_CLASS && player && unit->act == player->act)
        *static_cast<std::uint32_t*>(context) = unit->id;
}

// The grids of a left panel take the inventory's left-button logic.
bool sInPanels(std::int32_t x, std::int32_t y, std::int32_t page)
{
    return InvBoxHit(InvGetPanelRect(), x, y) || InvGridHit(InvGetGrid(page), x, y);
}

void sStashClosing()
{
    // In another mode nothing is sent or freed here. InvStashClosedByServer relies on that when it
    // closes the panel itself.
    const std::uint32_t mode = InvGetPanelMode();
    if (mode != INV_MODE_STASH && mode != 13)
        return;
    InvSetPanelMode(INV_MODE_PLAIN);
    // The close button, the key and the panel's own close all come here: the server hears once.
    if (!s.stashCloseSent)
    {
        s.stashCloseSent = true;
        sTradeAction(TRADE_ACTION_STASH_CLOSED);
    }
    sFree(s.bank);
}

void sCubeClosing()
{
    // Unlike the stash's closing this runs in whatever mode is set, and resets the mode only if it
    // is still the cube's, so a newer mode survives.
    InvFreeMysticNotice();
    if (InvGetPanelMode() == INV_MODE_CUBE)
        InvSetPanelMode(INV_MODE_PLAIN);
    if (!s.cubeCloseSent)
    {
        s.cubeCloseSent = true;
        sTradeAction(TRADE_ACTION_CUBE_CLOSED);
    }
    // Asks for the stash after the cube's closing action has been sent. The flag is cleared below,
    // so a second pass does not ask again.
    if (s.cubeFromStash && s.stashObject)
        MsgSendFields(ProtoCmdUnit{kObjectType, s.stashObject}, CCMD_INTERACT);
    s.cubeFromStash = false;
    sFree(s.cube);
    sFree(s.convert);
}
} // namespace

void InvOpenStash()
{
    // The mode and the server flags change only if the panel really stands open afterwards.
    if (!SetPanelState(PANEL_STASH, PANEL_OPEN, 0) || !GetPanelStateFast(PANEL_STASH))
        return;
    s.cubeFromStash = false;
    s.stashCloseSent = false;
    // The search writes nothing when it finds no stash, so without this an id from an earlier
    // visit would remain.
    s.stashObject = 0;
    CUnitForEachMain(CUNIT_OBJECT, sFindStashObject, &s.stashObject);
    InvSetPanelMode(INV_MODE_STASH);
    s.stashGoldPressed = s.stashClosePressed = s.stashCloseArmed = false;
    // Loads only into an empty pointer; loading again over a cel still held would lose it unfreed.
    if (!s.bank)
        s.bank = UiArtPath(ClientIsExpansionGame() ? "panel\\TradeStash" : "panel\\bank");
}

void InvStashClosedByServer()
{
    const std::uint32_t mode = InvGetPanelMode();
    if (mode != INV_MODE_STASH && mode != 13)
        return;
    // The server closed it: nothing to tell it back.
    s.stashCloseSent = true;
    // The mode must be plain before the panel closes: sStashClosing then returns at once, and the
    // art is freed below instead.
    InvSetPanelMode(INV_MODE_PLAIN);
    SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
    sFree(s.bank);
}

void InvOpenCube()
{
    if (!SetPanelState(PANEL_CUBE, PANEL_OPEN, 0) || !GetPanelStateFast(PANEL_CUBE))
        return;
    // Allows one closing message for this opening. cubeFromStash is left alone here, as it may
    // have been noted just before.
    s.cubeCloseSent = false;
    InvSetPanelMode(INV_MODE_CUBE);
    s.cubeClosePressed = s.cubeCloseArmed = s.cubeTransmutePressed = s.cubeTransmuteArmed = false;
    if (!s.cube)
        s.cube = UiArtPath("panel\\supertransmogrifier");
    if (!s.convert)
        s.convert = UiArtPath("panel\\miniconvert");
}

void InvCloseCube()
{
    // An open panel reaches sCubeClosing through its onClose entry. With the panel already shut it
    // is called directly, and cubeCloseSent stops a second message.
    if (GetPanelStateFast(PANEL_CUBE))
        SetPanelState(PANEL_CUBE, PANEL_CLOSE, 0);
    else
        sCubeClosing();
}

void InvNoteCubeFromStash()
{
    // Has to run while the stash panel is still open, or the way back is not noted.
    if (GetPanelStateFast(PANEL_STASH))
        s.cubeFromStash = true;
}
bool InvCubeOpenedFromStash() { return s.cubeFromStash; }
std::uint32_t InvStashObjectId() { return s.stashObject; }

bool StashIsOverClose(std::int32_t x, std::int32_t y)
{
    // r holds a y, the button's bottom line. In the expansion, with a zero x offset and r at 476,
    // the hits are x 273 to 311 and y 442 to 480.
    const int shift = ClientIsExpansionGame() ? 0 : 3, l = sOx() + 272 + shift, r = sStashCloseY();
    return sIn(x, y, l, l + 40, r - 35, r + 5, true);
}
bool StashIsOverWithdraw(std::int32_t x, std::int32_t y)
{
    const int b = sH() + sOy() - (ClientIsExpansionGame() ? 455 : 259);
    return sIn(x, y, sOx() + 73, sOx() + 150, b, b + 17, false);
}
bool CubeIsOverClose(std::int32_t x, std::int32_t y)
{
    // Both cube buttons have the same box around their drawing point, 35 up and 5 down: close is
    // drawn at b - 65 and tested from b - 100 to b - 60. Change the two together.
    const int b = sH() + sOy();
    return sIn(x, y, sOx() + 275, sOx() + 315, b - 100, b - 60, true);
}
bool CubeIsOverTransmute(std::int32_t x, std::int32_t y)
{
    const int b = sH() + sOy();
    return sIn(x, y, sOx() + 144, sOx() + 184, b - 223, b - 183, true);
}

void StashOnLButtonDown(ZMsgParams* p)
{
    const std::int32_t x = sX(p), y = sY(p);
    // Gives the sound alone; the press still runs through the tests below and is handled there.
    if (InvIsOverClose(x, y))
        sSound(kSoundButton);
    if (StashIsOverWithdraw(x, y))
    {
        s.stashGoldPressed = true;
        sSound(kSoundButton);
        return InvConsumeMessage(p);
    }
    if (StashIsOverClose(x, y))
    {
        s.stashCloseArmed = s.stashClosePressed = true;
        sSound(kSoundButton);
        return InvConsumeMessage(p);
    }
    // Needed before sInPanels and the panel rectangle below read the layouts.
    InvLoadLayouts();
    if (sInPanels(x, y, INV_PAGE_STASH))
        return InvOnLButtonDown(p);
    // Swallows clicks on the panel's art outside the grid, so that they do not count as clicks in
    // the margin.
    if (InvBoxHit(InvGetPagePanelRect(INV_PAGE_STASH), x, y))
        return InvConsumeMessage(p);
    InvOnLButtonDown(p); // the margin rule
}

void StashOnLButtonUp(ZMsgParams* p)
{
    const std::int32_t x = sX(p), y = sY(p);
    Inventory* inv = InvPlayerInventory();
    const bool held = inv && InventoryGetCursorItem(inv);
    // With an item on the cursor the inventory's close button does not close the stash; the
    // release goes on to the inventory's handler.
    if (InvIsOverClose(x, y) && !held)
    {
        SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
        return InvConsumeMessage(p);
    }
    if (StashIsOverClose(x, y) && s.stashClosePressed)
    {
        s.stashClosePressed = s.stashCloseArmed = false;
        SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
        return InvConsumeMessage(p);
    }
    if (!IsGoldDialogOpen())
    {
        // The inventory's gold button opens a deposit without a press noted here, while a
        // withdrawal needs stashGoldPressed.
        if (InvIsOverGold(x, y))
            OpenGoldDialog(kGoldDeposit);
        else if (StashIsOverWithdraw(x, y) && s.stashGoldPressed)
            OpenGoldDialog(kGoldWithdraw);
    }
    // Any release that gets this far ends the press, so one dragged off its button cannot fire
    // later.
    s.stashGoldPressed = s.stashClosePressed = s.stashCloseArmed = false;
    InvOnLButtonUp(p);
}

void StashOnCloseKey(ZMsgParams* p)
{
    // While chat is open the key is left unconsumed and the stash stays open.
    if (InvGetPanelMode() != INV_MODE_STASH || GetPanelStateFast(PANEL_CHAT))
        return;
    SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
    InvClearHover();
    InvConsumeMessage(p);
}

void CubeOnLButtonDown(ZMsgParams* p)
{
    const std::int32_t x = sX(p), y = sY(p);
    Inventory* inv = InvPlayerInventory();
    if (CubeIsOverClose(x, y))
    {
        s.cubeCloseArmed = s.cubeClosePressed = true;
        s.cubeTransmuteArmed = s.cubeTransmutePressed = false;
        sSound(kSoundButton);
        return InvConsumeMessage(p);
    }
    // With an item held this is no button press, and the click falls through to the panel tests.
    if (CubeIsOverTransmute(x, y) && !(inv && InventoryGetCursorItem(inv)))
    {
        s.cubeTransmuteArmed = s.cubeTransmutePressed = true;
        sSound(kSoundButton);
        return InvConsumeMessage(p);
    }
    InvLoadLayouts();
    if (sInPanels(x, y, INV_PAGE_CUBE))
        return InvOnLButtonDown(p);
    if (InvBoxHit(InvGetPagePanelRect(INV_PAGE_CUBE), x, y))
        return InvConsumeMessage(p);
    InvOnLButtonDown(p);
}

void CubeOnLButtonUp(ZMsgParams* p)
{
    const std::int32_t x = sX(p), y = sY(p);
    if (InvGetPanelMode() != INV_MODE_CUBE)
        return;
    Inventory* inv = InvPlayerInventory();
    const bool held = inv && InventoryGetCursorItem(inv);
    if (InvIsOverClose(x, y) && !held)
    {
        InvCloseCube();
        return InvConsumeMessage(p);
    }
    if (CubeIsOverClose(x, y) && s.cubeClosePressed)
    {
        s.cubeClosePressed = s.cubeCloseArmed = false;
        InvCloseCube();
        return InvConsumeMessage(p);
    }
    // No return after the transmute: the flags are still cleared and the inventory's handler still
    // sees the release.
    if (CubeIsOverTransmute(x, y) && s.cubeTransmutePressed)
        sTradeAction(TRADE_ACTION_TRANSMUTE);
    else if (InvIsOverGold(x, y) && !IsGoldDialogOpen())
        OpenGoldDialog(kGoldDrop);
    s.cubeClosePressed = s.cubeCloseArmed = s.cubeTransmutePressed = s.cubeTransmuteArmed = false;
    InvOnLButtonUp(p);
}

void CubeOnCloseKey(ZMsgParams* p)
{
    if (InvGetPanelMode() != INV_MODE_CUBE)
        return;
    // Done even when chat keeps the cube open: without the inventory panel the hover is dropped on
    // this key.
    if (!GetPanelStateFast(PANEL_INVENTORY))
        InvClearHover();
    if (!GetPanelStateFast(PANEL_CHAT))
    {
        InvCloseCube();
        InvConsumeMessage(p);
    }
}

void InvOnRButtonDownShared(ZMsgParams* p)
{
    const std::int32_t x = sX(p), y = sY(p);
    InvLoadLayouts();
    // The main grid comes first in every mode; what follows concerns the left panel and the store
    // modes.
    if (InvGridHit(InvGetGrid(INV_PAGE_MAIN), x, y))
        return InvOnRButtonDown(p);
    const std::uint32_t mode = InvGetPanelMode();
    Inventory* inv = InvPlayerInventory();
    const bool held = inv && InventoryGetCursorItem(inv);
    // Right-clicks in the stash grid act on the item, but only with an empty cursor.
    if (!held && mode == INV_MODE_STASH && InvGridHit(InvGetGrid(INV_PAGE_STASH), x, y))
        InvRightClickGridItem(x, y, INV_PAGE_STASH);
    else if (!held && mode == INV_MODE_CUBE && InvGridHit(InvGetGrid(INV_PAGE_CUBE), x, y))
        PlayUnitVoiceEvent(GetPlayerUnit(), 19); // items in the cube cannot be used
    else if (mode >= INV_MODE_BUY && mode <= INV_MODE_REPAIR)
        InvSetPanelMode(INV_MODE_STORE);
    InvConsumeMessage(p);
}

void InvDrawLeftPanel(CelFile* cel)
{
    const int ox = sOx(), y = sH() + sOy();
    // Two rows of two frames: the right column starts 256 pixels further on, the lower row 176
    // pixels below the upper.
    const int at[4][2] = {{ox, y - 224}, {ox + 256, y - 224}, {ox, y - 48}, {ox + 256, y - 48}};
    for (std::uint32_t f = 0; f < 4; ++f)
        sCel(cel, f, at[f][0], at[f][1]);
}

void StashCubeDraw()
{
    const std::uint32_t mode = InvGetPanelMode();
    // Mode and panel state must both agree, as the mode can change before its panel does.
    if (mode == INV_MODE_STASH && GetPanelStateFast(PANEL_STASH))
    {
        InvDrawLeftPanel(s.bank);
        const int shift = ClientIsExpansionGame() ? 0 : 3;
        sCel(UiGetBuySellButtonCel(), 10 + (s.stashClosePressed ? 1 : 0), sOx() + 272 + shift, sStashCloseY());
    }
    else if (mode == INV_MODE_CUBE && GetPanelStateFast(PANEL_CUBE))
    {
        InvDrawLeftPanel(s.cube);
        const int b = sH() + sOy();
        sCel(UiGetBuySellButtonCel(), 10 + (s.cubeClosePressed ? 1 : 0), sOx() + 275, b - 65);
        sCel(s.convert, s.cubeTransmutePressed ? 1 : 0, sOx() + 144, b - 188);
        CubeNoticeDraw();
    }
}

void StashCubeInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.onClose[PANEL_STASH] = sStashClosing;
    parts.onClose[PANEL_CUBE] = sCubeClosing;
    // Rows are set only while the panel is closed; the onClose entries above are set either way.
    if (!GetPanelStateFast(PANEL_STASH))
    {
        PanelSetRowHandler(PANEL_STASH, 0, InvOnRButtonDownShared);
        PanelSetRowHandler(PANEL_STASH, 1, StashOnLButtonDown);
        PanelSetRowHandler(PANEL_STASH, 2, StashOnLButtonUp);
        PanelSetRowHandler(PANEL_STASH, 3, InvOnMouseMove);
        PanelSetRowHandler(PANEL_STASH, 4, StashOnCloseKey);
        PanelSetRowHandler(PANEL_STASH, 5, StashOnCloseKey);
    }
    if (!GetPanelStateFast(PANEL_CUBE))
    {
        PanelSetRowHandler(PANEL_CUBE, 0, InvOnRButtonDownShared);
        PanelSetRowHandler(PANEL_CUBE, 1, CubeOnLButtonDown);
        PanelSetRowHandler(PANEL_CUBE, 2, CubeOnLButtonUp);
        PanelSetRowHandler(PANEL_CUBE, 3, InvOnMouseMove);
        PanelSetRowHandler(PANEL_CUBE, 4, CubeOnCloseKey);
        PanelSetRowHandler(PANEL_CUBE, 5, CubeOnCloseKey);
    }
}
