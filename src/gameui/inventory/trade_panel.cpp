/*
 * Turns mouse and key messages on the trade screen into calls to the trade prompts, and draws the
 * left panel. The handlers and the draw step start with TradePanelSync, which compares the
 * prompts' mode, state and marks with those last seen and resets the buttons or the inventory mode
 * to match. The press flags belong to this code, while the accepted marks mirror the prompts.
 * Clicks on the inventory or the own offer go to the inventory's handler, with a check afterwards
 * for a changed offer.
 */
#include "gameui/inventory/trade_panel.h"

#include <cstdio>

#include "client/looks/draw_request.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/widgets/gold_dialog.h"
#include "gameui/inventory/inv_grid.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/panels/trade_prompts.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gameui/widgets/ui_widget.h"
#include "gfx/gfx_front.h"
#include "model/items/inventory.h"
#include "model/stats/stat_ids.h"
#include "platform/win32/win32_user.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
constexpr int kSoundButton = 4, kSoundAccepted = 1, kSoundWithdrawn = 3;
constexpr std::uint16_t kStrOffer = 2215;
constexpr int kTintGreen = 0x76, kTintRed = 0x0A;

// seen and lastState hold what the last sync found, so that a change is acted on once.
struct State
{
    TradeButtons b{};
    CelFile* art = nullptr;
    TradeScreenMode seen = TradeScreenMode::None;
    TradeState lastState = TRADE_NONE;
} s;

int sH() { return UiGetScreenHeight(); }
int sOx() { return UiGetOffsetX(); }
int sOy() { return UiGetOffsetY(); }

void sSound(int id)
{
    if (const auto play = GameUiGetParts().playSound)
        play(id);
}

bool sOverControlPanel(std::int32_t y)
{
    const std::int32_t top = UiGetControlPanelTop();
    return top > 0 && y >= top;
}

bool sHeld()
{
    Inventory* inv = InvPlayerInventory();
    return inv && InventoryGetCursorItem(inv);
}

bool sInOwnGrid(std::int32_t x, std::int32_t y)
{
    const InvGridLayout& g = InvGetGrid(INV_PAGE_OWN_OFFER);
    return InvGridHit(g, x, y) && x > g.left; // its left edge belongs to the margin
}

// Leaves the two accepted marks alone: they follow the prompts, not the mouse.
void sReleaseButtons()
{
    s.b.acceptArmed = s.b.acceptPressed = s.b.cancelArmed = s.b.cancelPressed = s.b.buttonPressed = false;
}

// The offer changed after an acceptance: the prompts withdraw it, so neither side's mark stands.
void sOfferChanged()
{
    if (s.b.acceptPressed || s.b.mineAccepted || s.b.otherAccepted)
        TradeWithdraw();
}

void sCel(CelFile* cel, std::uint32_t frame, int x, int y, int colour = -1)
{
    if (!cel || frame >= cel->framesPerDirection || !VrGfxHasRenderer())
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    if (colour >= 0)
        VrGfxDrawImageColored(&req, x, y, 0xFFFFFFFFu, 5, colour);
    else
        VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

void sNumberRight(std::uint32_t value, int right, int y)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    UChar u[16];
    UnicodeFromAscii(u, text, 16);
    VrWinFontDrawText(u, right - VrWinFontGetTextWidth(u), y, 0, 0);
}

// Works on a copy of at most 23 characters, because TradeFitName shortens the text in place.
void sName(const UChar* name, int y)
{
    UChar text[24] = {};
    for (int i = 0; i < 23 && name && name[i]; ++i)
        text[i] = name[i];
    TradeFitName(text, TRADE_NAME_WIDTH, VrWinFontGetTextWidth);
    VrWinFontDrawText(text, sOx() + 25, y, 0, 0);
}
} // namespace

// Clears marks and presses in both modes, so a restarted trade begins unaccepted; the art is
// loaded for the trading mode alone.
void InvStartTrade(bool trading)
{
    if (s.b.mineAccepted || s.b.otherAccepted)
        sSound(kSoundWithdrawn);
    s.b.mineAccepted = s.b.otherAccepted = false;
    sReleaseButtons();
    if (!trading)
    {
        InvSetPanelMode(INV_MODE_TRADE_ASKED);
        PanelSetViewSplit(0);
        return;
    }
    InvSetPanelMode(INV_MODE_TRADE);
    InvResetClickTime();
    PanelSetViewSplit(3);
    if (!s.art)
        s.art = UiArtPath("panel\\trade");
}

// Call it on a change only, as TradePanelSync does: repeating (true, false) would play the
// withdrawn sound. From (true, false), a move to (true, true) plays the accepted sound and a move
// to (false, false) the withdrawn one.
void InvSetTradeAccepted(bool mine, bool other)
{
    const bool before = s.b.mineAccepted || s.b.otherAccepted;
    if (before && !(mine && other))
        sSound(kSoundWithdrawn);
    else if ((mine && !s.b.mineAccepted) || (other && !s.b.otherAccepted))
        sSound(kSoundAccepted);
    s.b.mineAccepted = mine;
    s.b.otherAccepted = other;
}

void TradePanelSync()
{
    // A closed panel counts as mode None whatever the prompts report, so closing it takes the
    // clean-up path below.
    const TradeScreenMode mode = GetPanelStateFast(PANEL_TRADE) ? TradeGetScreenMode() : TradeScreenMode::None;
    const TradeState state = TradeGetState();
    if (mode != s.seen)
    {
        s.seen = mode;
        if (mode == TradeScreenMode::None)
        {
            // The inventory is reset only from a trade mode; a mode set by something else
            // meanwhile is kept.
            const std::uint32_t m = InvGetPanelMode();
            if (m == INV_MODE_TRADE || m == INV_MODE_TRADE_ASKED)
                InvPanelOpenReset();
            sReleaseButtons();
            s.b.mineAccepted = s.b.otherAccepted = false;
            TradePanelFreeArt();
        }
        else
            InvStartTrade(mode == TradeScreenMode::Trading);
    }
    else if (mode == TradeScreenMode::Trading && s.lastState == TRADE_WAITING && state == TRADE_TRADING)
        sReleaseButtons(); // the server restarted the trade: the own acceptance is gone
    s.lastState = state;
    bool own = false, partner = false, locked = false;
    TradeGetMarks(&own, &partner, &locked);
    // Runs after the mode change, which cleared the marks, so marks the prompts already hold are
    // put back here.
    if (own != s.b.mineAccepted || partner != s.b.otherAccepted)
        InvSetTradeAccepted(own, partner);
}

TradeButtons TradeGetButtons() { return s.b; }

bool TradeIsOverAccept(std::int32_t x, std::int32_t y)
{
    // The box ends at the y the button is drawn from. With height 600 and no offsets, x 224 to 254
    // and y 505 to 535 hit; the edges themselves do not.
    const int l = sOx() + 223, t = sH() - 96 + sOy();
    return x > l && x < l + 32 && y > t && y < t + 32;
}
bool TradeIsOverCancel(std::int32_t x, std::int32_t y)
{
    const int l = sOx() + 275, t = sH() - 96 + sOy();
    return x > l && x < l + 32 && y > t && y < t + 32;
}

void TradeFitName(UChar* text, int maxWidth, int (*width)(const UChar*))
{
    if (!text || !width)
        return;
    std::size_t n = 0;
    while (text[n])
        ++n;
    // Measured again after each cut; the test on n ends the loop at an empty string even if the
    // width never fits.
    while (n > 0 && width(text) > maxWidth)
        text[--n] = 0;
}

void TradeOnMouseMove(ZMsgParams* p)
{
    TradePanelSync();
    const std::int32_t x = WidgetMouseX(p), y = WidgetMouseY(p);
    InvLoadLayouts();
    // Away from the inventory and both offers the hover is dropped here, since the inventory's own
    // move handler is not called to replace it.
    if (!InvBoxHit(InvGetPanelRect(), x, y) && !InvGridHit(InvGetGrid(INV_PAGE_OTHER_OFFER), x, y) &&
        !InvGridHit(InvGetGrid(INV_PAGE_OWN_OFFER), x, y))
    {
        InvClearHover();
        VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
        return;
    }
    InvOnMouseMove(p);
}

void TradeOnLButtonDown(ZMsgParams* p)
{
    TradePanelSync();
    if (InvGetPanelMode() != INV_MODE_TRADE)
        return InvConsumeMessage(p);
    const std::int32_t x = WidgetMouseX(p), y = WidgetMouseY(p);
    InvLoadLayouts();
    if (!sOverControlPanel(y) && InvIsOverClose(x, y))
        sSound(kSoundButton);
    const bool own = sInOwnGrid(x, y);
    if ((InvBoxHit(InvGetPanelRect(), x, y) && !sOverControlPanel(y)) || own)
    {
        // While the server settles an acceptance the items stay: the click withdraws it instead.
        if (TradeIsWaiting())
        {
            TradeWithdraw();
            return InvConsumeMessage(p);
        }
        // Read before the inventory's handler runs: putting an item down empties the cursor and
        // taking one fills it, so a held item before or after marks the offer as changed. An empty
        // hand on an empty cell withdraws nothing.
        const bool wasHeld = sHeld();
        InvOnLButtonDown(p);
        if (own && (wasHeld || sHeld()))
            sOfferChanged();
        return InvConsumeMessage(p);
    }
    if (sOverControlPanel(y))
    {
        // Returns without consuming the message, while the other paths of this handler consume it.
        sReleaseButtons();
        return;
    }
    if (sHeld())
    {
        sReleaseButtons();
        sOfferChanged();
    }
    else if (TradeIsOverAccept(x, y))
    {
        s.b.acceptArmed = true;
        // The press stays set after an acceptance, so finding it here means a second click on the
        // button: that withdraws, and with the press now clear the release does not accept again.
        if (s.b.acceptPressed)
        {
            s.b.acceptPressed = false;
            TradeWithdraw();
        }
        else
        {
            s.b.acceptPressed = s.b.buttonPressed = true;
            sSound(kSoundButton);
        }
    }
    else if (TradeIsOverCancel(x, y))
    {
        s.b.cancelArmed = s.b.cancelPressed = s.b.buttonPressed = true;
        sSound(kSoundButton);
    }
    else if (InvIsOverGold(x, y))
    {
        sReleaseButtons();
        sSound(kSoundButton);
    }
    InvConsumeMessage(p);
}

void TradeOnLButtonUp(ZMsgParams* p)
{
    TradePanelSync();
    if (InvGetPanelMode() != INV_MODE_TRADE)
    {
        s.b.buttonPressed = false;
        return;
    }
    const std::int32_t x = WidgetMouseX(p), y = WidgetMouseY(p);
    InvLoadLayouts();
    // With an item held the close button is passed over, so an item on the cursor does not end the
    // trade.
    if (!sOverControlPanel(y) && !sHeld() && InvIsOverClose(x, y))
    {
        TradeCancelRequest();
        return InvConsumeMessage(p);
    }
    if (sInOwnGrid(x, y))
    {
        if (s.b.acceptPressed)
            TradeWithdraw();
        s.b.buttonPressed = s.b.cancelPressed = s.b.acceptPressed = false;
        return InvConsumeMessage(p);
    }
    if (TradeIsOverAccept(x, y))
    {
        // Both flags are needed: the press sets them and the release clears the armed one, so a
        // stray second release over the button sends no second acceptance.
        if (s.b.acceptPressed && s.b.acceptArmed)
            TradeAccept();
        s.b.buttonPressed = s.b.acceptArmed = false; // the press stays: it shows the acceptance
        return InvConsumeMessage(p);
    }
    if (TradeIsOverCancel(x, y))
    {
        if (s.b.cancelPressed && s.b.cancelArmed)
        {
            TradeCancelRequest();
            s.b.cancelPressed = false;
        }
        s.b.cancelArmed = s.b.buttonPressed = false;
        return InvConsumeMessage(p);
    }
    if (sOverControlPanel(y))
    {
        sReleaseButtons();
        return;
    }
    if (InvIsOverGold(x, y) && !IsGoldDialogOpen())
        OpenGoldDialog(GOLD_TRADE);
    // Any click away from the accept button after accepting withdraws the acceptance.
    if (s.b.acceptPressed && (!s.b.buttonPressed || s.b.acceptArmed))
        TradeWithdraw();
    // Mirrors the withdrawal test above. A press that began on cancel and slid off has
    // buttonPressed set and acceptArmed clear, so an earlier acceptance stands.
    if (!s.b.buttonPressed || s.b.acceptArmed)
        s.b.acceptPressed = false;
    if (!s.b.buttonPressed || s.b.cancelArmed)
        s.b.cancelPressed = false;
    s.b.acceptArmed = s.b.cancelArmed = s.b.buttonPressed = false;
    InvConsumeMessage(p);
}

void TradeOnCancelKey(ZMsgParams* p)
{
    TradePanelSync();
    // With the chat open the key is left unconsumed and the trade goes on.
    if (InvGetPanelMode() != INV_MODE_TRADE || GetPanelStateFast(PANEL_CHAT))
        return;
    TradeCancelRequest();
    InvConsumeMessage(p);
}


void TradePanelDraw()
{
    TradePanelSync();
    if (InvGetPanelMode() != INV_MODE_TRADE || !GetPanelStateFast(PANEL_TRADE))
        return;
    InvDrawLeftPanel(s.art);
    const int ox = sOx(), oy = sOy(), b = sH() + oy;
    CelFile* buttons = UiGetBuySellButtonCel();
    sCel(buttons, s.b.otherAccepted ? 17 : 16, ox + 275, b - 278, s.b.otherAccepted ? kTintGreen : -1);
    // Waiting outranks an acceptance: the red tint shows while the server settles, even with the
    // own mark set.
    if (TradeGetState() == TRADE_WAITING)
        sCel(buttons, 16, ox + 223, b - 64, kTintRed);
    else if (s.b.mineAccepted || s.b.acceptPressed)
        sCel(buttons, 17, ox + 223, b - 64, kTintGreen);
    else
        sCel(buttons, 16, ox + 223, b - 64);
    sCel(buttons, 10 + (s.b.cancelPressed ? 1 : 0), ox + 275, b - 64);
    if (!VrGfxHasRenderer())
        return;
    const int font = VrWinFontGetCurrent();
    VrWinFontSetCurrent(1);
    sName(TradeGetPartnerName(), 27 - oy);
    UChar own[16] = {};
    if (const CUnit* player = GetPlayerUnit())
        UnicodeFromAscii(own, player->name, 16);
    sName(own, 242 - oy);
    const UChar* offer = UiString(kStrOffer);
    for (int y : {27 - oy, 242 - oy})
        VrWinFontDrawText(offer, ox + 187 - VrWinFontGetTextWidth(offer) / 2, y, 0, 0);
    sNumberRight(TradeGetPartnerGold(), ox + 292, 27 - oy);
    sNumberRight(TradeGetOwnGold(), ox + 292, 242 - oy);
    VrWinFontSetCurrent(font);
}

void TradePanelFreeArt()
{
    if (s.art)
        VrWinArchiveFreeCel(s.art);
    // Null lets InvStartTrade load the art again and makes a second call do nothing.
    s.art = nullptr;
}

void TradePanelInstall()
{
    // Added before the early return, so the art has its free step even when the panel is already
    // open.
    GameUiAddSteps(nullptr, TradePanelFreeArt, nullptr);
    if (GetPanelStateFast(PANEL_TRADE))
        return;
    PanelSetRowHandler(PANEL_TRADE, 0, InvConsumeMessage);
    PanelSetRowHandler(PANEL_TRADE, 1, InvConsumeMessage);
    PanelSetRowHandler(PANEL_TRADE, 2, TradeOnLButtonDown);
    PanelSetRowHandler(PANEL_TRADE, 3, TradeOnLButtonUp);
    PanelSetRowHandler(PANEL_TRADE, 4, TradeOnMouseMove);
    for (int row : {5, 6, 9})
        PanelSetRowHandler(PANEL_TRADE, row, TradeOnCancelKey);
}
