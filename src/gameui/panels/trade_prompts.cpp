/*
 * Keeps a trade between the local player and another player in one state value and moves it along
 * as server messages and the player's choices arrive. Codes 0 and 1 open the trade panel and a
 * prompt box, the box's entries accept or decline, code 6 starts the bargaining, and codes 12 and
 * 13 end it. A declined prompt goes to TRADE_WAITING, not TRADE_NONE, and its time limit takes
 * effect only when TradeIsWaiting is called. TradeClose can be entered again through the panel
 * manager, so it changes the state around that call.
 */
#include "gameui/panels/trade_prompts.h"

#include <algorithm>

#include "client/core/senders.h"
#include "client/game/cursor.h"
#include "client/game/game_session.h"
#include "client/units/client_effects.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/pet_trade_fields.h"
#include "platform/clock.h"

namespace
{
constexpr std::uint16_t kDecline = 2, kAcceptRequest = 3, kAcceptTrade = 4, kWithdraw = 7, kOfferGold = 8;
// kNoLimit in waitStart means the wait has no time limit; other values are the tick at which the
// wait began.
constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu, kWaitMs = 30000;
constexpr std::int32_t kDeathMode = 17, kVoiceTrade = 23;
constexpr std::uint16_t kStrWaitingFor = 4043, kStrAsks = 4042, kStrCancel = 3400, kStrAccept = 3401;
constexpr int kSoundChoice = 2;
constexpr int kPartnerNameSize = 16;

struct State
{
    TradeState state = TRADE_NONE;
    // Set while the prompt is up. sOpenBox can close a dialog without clearing these, so compare
    // with DialogGetTop before use.
    Dialog* boxA = nullptr;
    Dialog* boxB = nullptr;
    UChar partnerName[kPartnerNameSize] = {};
    std::uint32_t partnerId = 0;
    std::uint32_t ownGold = 0, partnerGold = 0;
    std::uint32_t waitStart = kNoLimit;
    bool screenFlag = false;
    TradeScreenMode mode = TradeScreenMode::None;
    bool ownMark = false, partnerMark = false, lockMark = false;
    // Optional replacements for SendGameMessage and GameLeave; null selects those defaults.
    void (*send)(const std::uint8_t*, int) = nullptr;
    void (*leave)() = nullptr;
} s;

void sSend(std::uint16_t action, std::uint32_t value = 0)
{
    // One layout with the stash and the server's reading: a little-endian word.
    const auto m = ProtoEncode(ProtoCmdTradeAction{action, value});
    if (s.send)
        s.send(m.data(), static_cast<int>(m.size()));
    else
        SendGameMessage(m.data(), static_cast<int>(m.size()));
}

void sPlay(int sound)
{
    if (const auto play = GameUiGetParts().playSound)
        play(sound);
}

// Closes the dialog only if it is the top one, since DialogCloseTop would otherwise take down
// someone else's box. The pointer is cleared either way, so a box that is already gone is not used
// again.
void sCloseBox(Dialog** box)
{
    if (*box && DialogGetTop() == *box)
        DialogCloseTop();
    *box = nullptr;
}

void sResetScreen()
{
    s.mode = TradeScreenMode::None;
    s.ownMark = s.partnerMark = s.lockMark = false;
}

void sEscapeA() { TradeCancelRequest(); }
void sEscapeB() { TradeDeclineRequest(); }
int sCancelEntry() { return TradeCancelRequest(), 0; }
int sAcceptEntry() { return TradeAcceptRequest(), 0; }
int sDeclineEntry() { return TradeDeclineRequest(), 0; }

Dialog* sOpenBox(void (*escape)())
{
    // Only one box shows at a time: a box another part left open gives way.
    while (DialogGetOpenCount() > 0)
        DialogCloseTop();
    Dialog* d = DialogOpen(320, 100, escape, nullptr, false, false, true, 0, 0, false, false);
    if (d)
        DialogSetHighlightStyle(d, 1);
    return d;
}

// True when the panel is already open or has just opened; callers decline the trade on false.
bool sOpenTradePanel() { return GetPanelStateFast(PANEL_TRADE) || SetPanelState(PANEL_TRADE, PANEL_OPEN, 0) == 1; }

void sVoice(CUnit* unit)
{
    if (unit)
        PlayUnitVoiceEvent(unit, kVoiceTrade);
}
} // namespace

// Drops the state alone: nothing is sent and the panel and boxes stay, so a TradeClose that
// follows sends no decline.
void TradeResetState() { s.state = TRADE_NONE; }

void TradePromptsReset() { TradeClose(false); }

void TradeClose(bool reopenInventory)
{
    s.screenFlag = false;
    sCloseBox(&s.boxA);
    sCloseBox(&s.boxB);
    // During a wait only the boxes go. The panel and the state stay until the server ends the
    // trade or TradeIsWaiting runs out of time.
    if (s.state == TRADE_WAITING)
        return;
    if (GetPanelStateFast(PANEL_TRADE))
    {
        // The close below comes back here through the panel's close step.
        const TradeState state = s.state;
        // With the state at TRADE_NONE the nested call sends no decline. The saved state is put
        // back afterwards, so the decline goes out once, at the end of the outer call.
        s.state = TRADE_NONE;
        SetPanelState(PANEL_TRADE, PANEL_CLOSE, 0);
        s.state = state;
        sResetScreen();
        const CUnit* p = GetPlayerUnit();
        if (reopenInventory && p && p->mode != kDeathMode)
            SetPanelState(PANEL_INVENTORY, PANEL_TOGGLE, 0);
        if (GetPanelStateFast(PANEL_CHAT))
            SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0);
    }
    if (s.state != TRADE_NONE)
    {
        sSend(kDecline);
        s.state = TRADE_NONE;
    }
}

void TradeOnPanelOpen()
{
    s.ownGold = s.partnerGold = 0;
    s.screenFlag = true;
}

bool TradeIsPromptShown() { return s.state == TRADE_OWN_REQUEST || s.state == TRADE_THEIR_REQUEST; }

void TradeDeclineBusy()
{
    // A prompt left showing after the decline would hold the input with nothing behind it.
    sCloseBox(&s.boxA);
    sCloseBox(&s.boxB);
    sSend(kDecline);
    // The clock starts only on entering the wait, so further requests arriving during it do not
    // extend the 30 seconds.
    if (s.state != TRADE_WAITING)
    {
        s.waitStart = GetTickCount();
        s.state = TRADE_WAITING;
    }
}

void TradeAccept()
{
    s.state = TRADE_WAITING;
    sSend(kAcceptTrade, s.ownGold);
    // The wait after an acceptance has no limit, unlike the one after a decline; code 6 brings it
    // back to TRADE_TRADING.
    s.waitStart = kNoLimit;
}

void TradeWithdraw()
{
    sSend(kWithdraw);
    s.state = TRADE_TRADING;
}

void TradeOfferGold(std::uint32_t amount)
{
    // Once the partner has accepted, this call only withdraws and the amount is ignored; gold can
    // be offered on the next call.
    if (s.state == TRADE_PARTNER_ACCEPTED)
    {
        sSend(kWithdraw);
        s.state = TRADE_TRADING;
        return;
    }
    const CUnit* p = GetPlayerUnit();
    // A negative stat must become 0 before the unsigned cast, or -1 would turn into a limit of
    // 4294967295. With 500 gold held, an offer of 800 is sent as 500.
    const std::int32_t gold = p ? std::max(0, CStatsGetUnitStat(p, kStatGold)) : 0;
    s.ownGold = std::min(amount, static_cast<std::uint32_t>(gold));
    sSend(kOfferGold, s.ownGold);
}

bool TradeIsWaiting()
{
    if (s.state != TRADE_WAITING)
        return false;
    // Tick differences, so a clock past its wrap neither freezes the wait nor ends it early.
    if (s.waitStart == kNoLimit || GetTickCount() - s.waitStart <= kWaitMs)
        return true;
    sResetScreen();
    // Must come before TradeClose, which returns early in TRADE_WAITING and would leave the panel
    // open. It also means no decline is sent.
    s.state = TRADE_NONE;
    TradeClose(false);
    if (s.leave)
        s.leave();
    else
        GameLeave();
    // Still true on the call that gives up, so the caller stays held for that one; later calls
    // return false.
    return true;
}

void DrawTradePrompts()
{
    const CUnit* p = GetPlayerUnit();
    if (p && (p->mode == kDeathMode || !ClientIsInTown()))
    {
        // Trades happen in town among the living.
        sSend(kDecline);
        s.state = TRADE_NONE;
        SetPanelState(PANEL_TRADE, PANEL_CLOSE, 0);
        sResetScreen();
        return;
    }
    // A box is drawn only while its request is the current state and it is still the top dialog.
    if (s.state == TRADE_OWN_REQUEST && s.boxA && DialogGetTop() == s.boxA)
        DialogDraw(s.boxA);
    if (s.state == TRADE_THEIR_REQUEST && s.boxB && DialogGetTop() == s.boxB)
        DialogDraw(s.boxB);
}

void TradeCancelRequest()
{
    sPlay(kSoundChoice);
    sCloseBox(&s.boxA);
    // The trade is not over yet: the server's code 12 or 13 ends the wait, or the time limit does.
    s.state = TRADE_WAITING;
    s.waitStart = GetTickCount();
    sSend(kDecline);
}

void TradeAcceptRequest()
{
    sPlay(kSoundChoice);
    sCloseBox(&s.boxB);
    // The screen mode stays Waiting until code 5 or 6 from the server switches it to Trading.
    s.state = TRADE_TRADING;
    sSend(kAcceptRequest);
}

void TradeDeclineRequest()
{
    sPlay(kSoundChoice);
    sCloseBox(&s.boxB);
    s.state = TRADE_WAITING;
    sSend(kDecline);
    s.waitStart = GetTickCount();
}

void TradeOnActionMessage(const std::uint8_t* m, int length)
{
    ProtoTradeAction f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    const bool open = GetPanelStateFast(PANEL_TRADE) != 0;
    switch (f.code)
    {
    case 0:
        // A trade already in progress, or a panel that will not open, is answered with a decline
        // and a wait.
        if (s.state != TRADE_NONE)
            return TradeDeclineBusy();
        if (!sOpenTradePanel())
            return TradeDeclineBusy();
        s.lockMark = false;
        s.waitStart = kNoLimit;
        s.state = TRADE_OWN_REQUEST;
        if ((s.boxA = sOpenBox(sEscapeA)))
        {
            DialogAddEntry(s.boxA, UiString(kStrWaitingFor), 15, 0, 0, 1, nullptr, false);
            DialogAddEntry(s.boxA, UiString(kStrCancel), 15, 0, 0, 1, sCancelEntry, true);
        }
        s.mode = TradeScreenMode::Waiting;
        return;
    case 1:
    {
        if (s.state != TRADE_NONE)
            return TradeDeclineBusy();
        const GameUiParts& parts = GameUiGetParts();
        const int dialogs = parts.dialogOpenCount ? parts.dialogOpenCount() : DialogGetOpenCount();
        // These refusals send a plain decline and leave the state at TRADE_NONE, so no wait
        // starts. They must be tested before sOpenBox, which closes whatever dialogs are open.
        if (CursorGetItem() || dialogs > 0 || s.boxB || GetPanelStateFast(PANEL_CHAT))
            return sSend(kDecline);
        if (!sOpenTradePanel())
            return TradeDeclineBusy();
        s.waitStart = kNoLimit;
        if ((s.boxB = sOpenBox(sEscapeB)))
        {
            DialogAddEntry(s.boxB, UiString(kStrAsks), 15, 0, 0, 1, nullptr, false);
            DialogAddEntry(s.boxB, UiString(kStrAccept), 15, 0, 0, 1, sAcceptEntry, true);
            DialogAddEntry(s.boxB, UiString(kStrCancel), 15, 0, 0, 1, sDeclineEntry, true);
        }
        s.state = TRADE_THEIR_REQUEST;
        s.mode = TradeScreenMode::Waiting;
        return;
    }
    case 2:
        s.ownMark = s.partnerMark = false;
        // TradeClose decides by state: in a wait only the boxes close, otherwise the panel closes
        // too and a decline goes back if a trade was under way.
        return TradeClose(false);
    case 5:
        if (!open)
            return;
        s.waitStart = kNoLimit;
        s.mode = TradeScreenMode::Trading;
        // The partner's acceptance counts only while bargaining. During the player's own wait it
        // leaves state and marks alone, and in any other state it is declined.
        if (s.state == TRADE_TRADING || s.state == TRADE_PARTNER_ACCEPTED)
            s.state = TRADE_PARTNER_ACCEPTED, s.ownMark = false, s.partnerMark = true;
        else if (s.state != TRADE_WAITING)
            TradeDeclineBusy();
        return;
    case 6:
        if (!open)
            return;
        // The current offer is sent back before the state is looked at, even if the trade is then
        // declined.
        sSend(kOfferGold, s.ownGold);
        s.waitStart = kNoLimit;
        s.mode = TradeScreenMode::Trading;
        // Only a fresh start clears the partner's gold and closes the waiting box. When bargaining
        // resumes, the partner's offer is kept and both accept marks fall.
        if (s.state == TRADE_OWN_REQUEST)
        {
            s.partnerGold = 0;
            s.ownMark = s.partnerMark = false;
            s.state = TRADE_TRADING;
            sCloseBox(&s.boxA);
        }
        else if (s.state == TRADE_TRADING || s.state == TRADE_PARTNER_ACCEPTED || s.state == TRADE_WAITING)
            s.ownMark = s.partnerMark = false, s.state = TRADE_TRADING;
        else
            TradeDeclineBusy();
        return;
    case 9:
        return sVoice(GetPlayerUnit());
    case 10:
        // The id comes from the last TradeOnRequestMessage; sVoice plays nothing when the
        // partner's unit is not found.
        return sVoice(FindUnit(s.partnerId, CUNIT_PLAYER));
    case 12:
        // Cleared first so that TradeClose neither stops early in a wait nor answers with a
        // decline. Code 13 does the same and also toggles the inventory panel if the player is
        // alive.
        s.state = TRADE_NONE;
        return TradeClose(false);
    case 13:
        s.state = TRADE_NONE;
        return TradeClose(true);
    case 14:
        s.lockMark = true;
        return;
    case 15:
        s.lockMark = false;
        return;
    // The stash and the cube open in their panel modes, so their grids take the clicks.
    case 16:
        return InvOpenStash();
    case 17:
        return InvStashClosedByServer();
    case 21:
        return InvOpenCube();
    default:
        // The other subtypes, and any a host makes up, change nothing.
        return;
    }
}

void TradeOnRequestMessage(const std::uint8_t* m, int length)
{
    ProtoTradeRequest f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    // The name is cut at 15 characters and ended whether or not the host ended it.
    char name[kPartnerNameSize] = {};
    for (int i = 0; i < kPartnerNameSize - 1 && f.otherName.text[i]; ++i)
        name[i] = f.otherName.text[i];
    UnicodeFromAscii(s.partnerName, name, kPartnerNameSize);
    s.partnerId = f.otherId;
}

void TradeOnGoldMessage(std::uint32_t amount, std::uint8_t flag)
{
    // Flag 1 is the player's own offer; every other value is taken as the partner's.
    if (flag == 1)
        s.ownGold = amount;
    else
        s.partnerGold = amount;
}

TradeState TradeGetState() { return s.state; }
const UChar* TradeGetPartnerName() { return s.partnerName; }
std::uint32_t TradeGetPartnerId() { return s.partnerId; }
std::uint32_t TradeGetPartnerGold() { return s.partnerGold; }
std::uint32_t TradeGetOwnGold() { return s.ownGold; }
TradeScreenMode TradeGetScreenMode() { return s.mode; }
// Writes through all three pointers, so none may be null.
void TradeGetMarks(bool* own, bool* partner, bool* locked)
{
    *own = s.ownMark, *partner = s.partnerMark, *locked = s.lockMark;
}
Dialog* TradePromptA() { return s.boxA; }
Dialog* TradePromptB() { return s.boxB; }
void TradeSetSender(void (*send)(const std::uint8_t* m, int length)) { s.send = send; }
void TradeSetLeaveGame(void (*leave)()) { s.leave = leave; }
