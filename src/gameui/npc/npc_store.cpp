/*
 * Runs buying, selling, repairing and the hire question at a town NPC, from the store's buttons to
 * the server's answer. StoreOpenHook lays out the buttons, StoreClickButton sets the mode, and
 * StoreBeginTransaction turns a clicked item into a pending transaction priced by the item tables.
 * StoreSendTransaction sends it, at once or after the confirm box, and opens the wait box.
 * StoreOnTransactionResult and NpcStoreUpdate then bring the store back, show a refusal, or leave
 * the game when no answer comes. All of it shares the one State record, and the NPC stage must
 * move in step with the store's mode.
 */
#include "gameui/npc/npc_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_talk.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "lang/unicode_text.h"
#include "model/items/item_data.h"
#include "model/items/item_prices.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_list.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "proto/client_commands.h"
#include "proto/pet_trade_fields.h"
#include "tables/items/items.h"

namespace
{
// NPC class ids. StoreKindOfClass tests the merchants, the repair merchants and then the
// identifiers, and a class in none of the three lists has no store kind.
constexpr std::uint32_t kMerchants[] = {147, 148, 177, 199, 202, 252, 254, 255, 405, 512, 513, 514};
constexpr std::uint32_t kRepairMerchants[] = {154, 178, 253, 257, 511};
constexpr std::uint32_t kIdentifiers[] = {244, 245, 246, 265, 520};
constexpr std::uint32_t kTab1Classes[] = {154, 511};
constexpr std::uint32_t kTab3Classes[] = {148, 177, 178, 202, 252, 253, 255, 257, 405, 513};
// Back-off numbers: after a recent failure the wait is 15000 ms plus 500 ms for each failure
// counted, the added part capped at 5000. Three failures give 16500 ms, and ten or more give 20000
// ms.
constexpr std::uint32_t kTabLockMs = 500, kInstantGapMs = 500, kRepairAllGapMs = 2000, kGiveUpMs = 60000,
                        kRetryMs = 100, kFailureWindowMs = 1000, kBackOffMs = 15000, kBackOffStepMs = 500,
                        kBackOffStepMax = 5000;
constexpr std::uint16_t kStrWait = 3353, kStrConfirm = 3344, kStrCancel = 3345, kStrQuestion = 3346,
                        kStrBuy = 3348, kStrSell = 3347, kStrRepair = 3351, kStrIdentify = 3350,
                        kStrRefusalOk = 3403, kStrRepairAll = 10095;
constexpr std::uint32_t kBuyGambleFlag = 2, kBuyMultiFlag = 1u << 31, kRepairAllWord = 0x80000000u;
constexpr std::int32_t kDurabilityStat = 72, kMaxDurabilityStat = 73, kQuantityStat = 70;
constexpr std::uint32_t kFlagIdentified = 0x10;
constexpr int kSoundClick = 1, kSoundRepair = 15, kSoundSold = 221;
// Left edges before UiGetOffsetX is added. StoreButtonAt and StoreButtonCentre both read them, so
// hit test and centre move together.
constexpr int kButtonLefts[STORE_BUTTONS] = {116, 169, 221, 273};

template <std::size_t N>
bool sIn(const std::uint32_t (&list)[N], std::uint32_t v)
{
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

// The one record behind every function here. It keeps unit ids and not pointers, since an item can
// go away between the click and the server's answer.
struct State
{
    StoreButton buttons[STORE_BUTTONS];
    int buttonCount = 0, selected = -1, tab = 0;
    // Art frame of the last action chosen. sRestoreButton finds the button to press again by it.
    std::uint16_t lastActionFrame = 0;
    std::uint32_t tabLockUntil = 0;
    bool tabLocked = false, gambling = false;
    StoreMode mode = STORE_MODE_CLOSED;
    // Set when StoreBeginTransaction accepts an item or a repair of everything, and cleared by a
    // result, a failure or a cancel. StoreSendTransaction sends nothing without it.
    bool pending = false;
    std::uint32_t itemId = 0xFFFFFFFFu;
    std::int32_t itemClass = -1;
    StoreTransactionKind kind = STORE_TX_NONE;
    std::int32_t price = 0;
    bool soldCursorItem = false, repairAll = false;
    StoreTimes times;
    // Waiting for the item message of a success: code 0 its arrival, code 1 its going.
    bool waitingForItem = false;
    std::uint8_t waitCode = 0;
    std::uint32_t waitItem = 0;
    std::uint8_t lastResult[15] = {};
    Dialog* confirm = nullptr;
    Dialog* wait = nullptr;
    Dialog* result = nullptr;
    // Called in place of GameLeave when the wait runs out; null means GameLeave.
    void (*leave)() = nullptr;
} s;

void sPlay(int sound)
{
    if (const auto play = GameUiGetParts().playSound)
        play(sound);
}

// The inventory's click rules read the store's mode: a click on the player's item sells or
// repairs in modes 3 to 7 and lifts it in 1 and 2. A close hands back only a store mode.
void sSetMode(StoreMode mode)
{
    s.mode = mode;
    if (mode >= STORE_MODE_IDLE && mode <= STORE_MODE_REFUSAL)
        InvSetPanelMode(mode);
    else if (mode == STORE_MODE_CLOSED && InvGetPanelMode() >= INV_MODE_STORE &&
             InvGetPanelMode() <= INV_MODE_REFUSED)
        InvSetPanelMode(INV_MODE_PLAIN);
}

std::uint32_t sNow() { return GetTickCount(); }
// Tick differences, so a clock that wraps neither freezes a wait nor ends one early.
bool sPassed(std::uint32_t at) { return static_cast<std::int32_t>(sNow() - at) >= 0; }

Unit* sRecord(CUnit* item) { return item ? CItemRecord(item) : nullptr; }
Unit* sPlayerRecord() { return GetPlayerUnit() ? GetPlayerUnit()->model : nullptr; }
bool sIsGold(Unit* rec) { return rec && ItemsCheckItemType(rec, 4); }

// Price of an item for one transaction type, with the player's quest flags, the difficulty and the
// NPC's class taken into account. No record, or a price of ITEMS_PRICE_NONE, gives 0.
std::int32_t sPrice(CUnit* item, std::int32_t tx)
{
    Unit* rec = sRecord(item);
    if (!rec)
        return 0;
    const std::int32_t price =
        ItemsGetPrice(sPlayerRecord(), rec, static_cast<std::int32_t>(GetGameDifficulty()), NpcGetQuestFlags(),
                      static_cast<std::int32_t>(NpcGetActiveClass()), tx);
    return price == ITEMS_PRICE_NONE ? 0 : price;
}

bool sHeldByPlayer(std::uint32_t itemId)
{
    CUnit* p = GetPlayerUnit();
    if (!p)
        return false;
    CItemView views[256];
    // The count is cut to the array's size so the loop cannot read past views. An item beyond the
    // first 256 would count as not held.
    const int n = std::min(CItemsListHolder(p, views, 256), 256);
    for (int i = 0; i < n; ++i)
        if (views[i].id == itemId)
            return true;
    return false;
}

// Opens a box with its first line only. Callers test the handle afterwards before they add a
// button, because the open can fail.
void sOpenBox(Dialog** handle, std::uint16_t firstLine, bool choices, void (*cancel)())
{
    int x = 0, y = 0;
    NpcDialogPosition(&x, &y);
    Dialog* d = NpcOpenDialog(handle, x, y, cancel, nullptr);
    if (!d)
        return;
    DialogAddEntry(d, UiString(firstLine), 15, 0, 0, 1, nullptr, false);
    (void)choices;
}

// Does nothing on purpose: cancelling the wait box must not cancel a command already sent. The
// wait ends by a result, the retry time or the give-up time.
void sWaitCancel() {}
void sConfirmCancelCb() { StoreConfirmCancel(); }
int sConfirmAcceptEntry() { return StoreConfirmAccept(), 0; }
int sConfirmCancelEntry() { return StoreConfirmCancel(), 0; }
void sResultCancelCb() { StoreResultClose(); }
int sResultEntry() { return StoreResultClose(), 0; }

void sOpenWait()
{
    sOpenBox(&s.wait, kStrWait, false, sWaitCancel);
    if (s.wait)
        DialogSetHighlightStyle(s.wait, 0);
    // The give-up time is armed even when the box did not open. A retry time left from an earlier
    // transaction is dropped, or it would close this wait too early.
    s.times.giveUpAt = sNow() + kGiveUpMs, s.times.giveUpSet = true;
    s.times.retryAt = 0, s.times.retrySet = false;
}

// Counts towards the back-off in NpcStoreUpdate. The count goes back to zero only with the fresh
// State in NpcStoreInit.
void sFailure()
{
    s.times.lastFailure = sNow();
    ++s.times.failures;
}

void sStoreItemGone()
{
    sSetMode(STORE_MODE_IDLE);
    CursorSetItem(CursorGetItem());
}

// Presses the last chosen action again and takes up its mode, so the player can go on buying or
// selling without another click. Repair-all is left out because it acts once and is not a lasting
// mode.
void sRestoreButton()
{
    if (s.mode < STORE_MODE_IDLE || s.mode > STORE_MODE_REPAIR)
        return;
    StoreResetToIdle();
    if (s.selected < 0 || s.selected >= s.buttonCount || s.buttons[s.selected].stringId == kStrRepairAll)
        return;
    for (int i = 0; i < s.buttonCount; ++i)
        s.buttons[i].pressed = s.buttons[i].artFrame == s.lastActionFrame;
    sSetMode(s.buttons[s.selected].mode);
}

// Must run before sRestoreButton: the reset clears the pressed marks this loop reads. With no
// button pressed the earlier selection stays.
void sRememberButton()
{
    for (int i = 0; i < s.buttonCount; ++i)
        if (s.buttons[i].pressed)
            s.selected = i;
    StoreResetToIdle();
}

void sClearTransaction()
{
    s.pending = false;
    s.itemId = 0xFFFFFFFFu, s.itemClass = -1;
}

// The common way back after a finished transaction. sRememberButton also puts the mode back to
// idle, which lies in the range sRestoreButton accepts; a closed store stays closed.
void sBackToStore()
{
    NpcCloseDialog(&s.wait);
    s.waitingForItem = false;
    sClearTransaction();
    NpcSetStage(NPC_STAGE_STORE);
    sRememberButton();
    sRestoreButton();
}
} // namespace

StoreKind StoreKindOfClass(std::uint32_t cls)
{
    if (sIn(kMerchants, cls))
        return StoreKind::Merchant;
    if (sIn(kRepairMerchants, cls))
        return StoreKind::RepairMerchant;
    if (sIn(kIdentifiers, cls))
        return StoreKind::Identifier;
    return StoreKind::None;
}

// Returns the tab a class opens on and whether it is held there: class 154 gives tab 1 locked, 148
// gives tab 3 locked, and 147 gives tab 0 unlocked.
int StoreGetInitialTab(std::uint32_t cls, bool* locked)
{
    *locked = false;
    if (sIn(kTab1Classes, cls))
        return *locked = true, 1;
    if (sIn(kTab3Classes, cls))
        return *locked = true, 3;
    return 0;
}

void NpcStoreOpen(bool gamble)
{
    CUnit* npc = NpcGetActiveUnit();
    // Without a unit or an inventory there is nothing to show: a gamble cancels the whole
    // interaction, a trade ends the menu.
    if (!npc || !CItemsInventory(npc, true))
        return gamble ? NpcCancelInteraction(NpcGetActiveId()) : NpcMenuEnd();
    NpcCloseDialogs();
    NpcSetStage(NPC_STAGE_STORE);
    // StoreOpenHook chooses its buttons by this mark, so it has to be set before the panel opens.
    s.gambling = gamble;
    if (!SetPanelState(PANEL_STORE, PANEL_OPEN, 0))
        return NpcMenuEnd();
    // Sent only once the panel is open, with 2 for gambling and 1 for trade, so a panel that fails
    // to open asks the server for nothing.
    NpcSend(ProtoCmdNpcMenuAction{gamble ? 2u : 1u, npc->id, 0});
}

void StoreOpenHook()
{
    s.selected = -1;
    s.tab = 0;
    sSetMode(STORE_MODE_IDLE);
    s.buttonCount = 0;
    for (StoreButton& b : s.buttons)
        b = StoreButton{};
    s.tabLocked = false;
    CUnit* npc = NpcGetActiveUnit();
    if (!npc)
        return;
    const StoreKind kind = StoreKindOfClass(npc->classId);
    // A repair merchant in gambling mode falls through to the plain merchant's buttons, so repairs
    // are not offered there.
    if (kind == StoreKind::RepairMerchant && !s.gambling)
    {
        s.buttons[0] = {true, false, 3335, STORE_MODE_BUY, 2, 3};
        s.buttons[1] = {true, false, 3336, STORE_MODE_SELL, 4, 4};
        s.buttons[2] = {true, false, 3338, STORE_MODE_REPAIR, 6, 1};
        s.buttons[3] = {true, false, kStrRepairAll, STORE_MODE_IDLE, 18, 8};
        s.buttonCount = STORE_BUTTONS;
    }
    else if ((kind == StoreKind::Merchant && npc->classId != 514) || s.gambling)
    {
        s.buttons[0] = {true, false, 3335, STORE_MODE_BUY, 2, 3};
        s.buttons[1] = {true, false, 3336, STORE_MODE_SELL, 4, 4};
        s.buttons[2] = {false, false, 0, STORE_MODE_IDLE, 0, 1};
        s.buttons[3] = {true, false, 4144, STORE_MODE_LEAVE, 10, 1};
        s.buttonCount = STORE_BUTTONS;
    }
    bool locked = false;
    s.tab = StoreGetInitialTab(npc->classId, &locked);
    s.tabLocked = locked;
    // The lock holds for 500 ms from here; StoreTabLocked stops reporting it after that even if
    // StoreUnlockTab is not called.
    s.tabLockUntil = sNow() + kTabLockMs;
}

void NpcStoreCloseReset()
{
    sSetMode(STORE_MODE_CLOSED);
    for (StoreButton& b : s.buttons)
        b.pressed = false;
}

// For services begun outside the store. StoreResultClose reads the kind later: a hire ends the
// talk, another kind goes back to the menu.
void NpcStoreSetKind(std::int32_t kind) { s.kind = static_cast<StoreTransactionKind>(kind); }
bool NpcStoreIsGambling() { return s.gambling; }
void NpcStoreSetGambling(bool gambling) { s.gambling = gambling; }

// Starts from a fresh State but carries the leave callback over, so a handler set earlier by
// StoreSetLeaveGame still holds.
void NpcStoreInit()
{
    void (*keep)() = s.leave;
    s = State{};
    s.leave = keep;
}

void NpcStoreCloseDialogs()
{
    NpcCloseDialog(&s.confirm);
    NpcCloseDialog(&s.result);
    NpcCloseDialog(&s.wait);
}

bool NpcStoreAnyDialogOpen() { return s.confirm || s.wait || s.result; }

// Drops the handle without closing d, for a dialog that is already being closed elsewhere. A
// handle left behind would be closed again later and would keep NpcStoreAnyDialogOpen true.
void NpcStoreForgetDialog(Dialog* d)
{
    for (Dialog** h : {&s.confirm, &s.wait, &s.result})
        if (*h == d)
            *h = nullptr;
}

// Uses the store's wait box and its 60-second limit for a menu service. The stage makes
// StoreOnTransactionResult take its service branch, with no item to wait for.
void NpcStoreWaitForService()
{
    NpcSetStage(NPC_STAGE_SERVICE_SENT);
    s.waitingForItem = false;
    sOpenWait();
}

// Decides what a click on an item means from who owns it, the NPC's kind and the mode. Returns 0
// when the click is refused, and 1 once a transaction is taken up, whether it is sent at once or
// first asked about.
int StoreBeginTransaction(CUnit* item, bool own, int, int, bool, bool instant, bool repairAll)
{
    CUnit* npc = NpcGetActiveUnit();
    if (!npc || !NpcIsInteracting())
        return 0;
    const StoreKind kind = StoreKindOfClass(npc->classId);
    if (repairAll)
    {
        if (kind != StoreKind::RepairMerchant)
            return 0;
        s.kind = STORE_TX_REPAIR;
        s.pending = true;
        s.repairAll = true;
        s.itemId = 0;
        // For information only: the repair command carries no price. StoreSendTransaction may
        // still drop the request when the last repair of everything was under two seconds ago.
        s.price = sPlayerRecord() ? ItemsGetTotalRepairCost(nullptr, sPlayerRecord(), npc->classId,
                                                            static_cast<std::int32_t>(GetGameDifficulty()),
                                                            NpcGetQuestFlags(), nullptr)
                                  : 0;
        StoreSendTransaction(false, false);
        return 1;
    }
    Unit* rec = sRecord(item);
    if (!rec || sIsGold(rec))
        return 0;
    // A second instant click within 500 ms of the last command is refused, so quick clicking does
    // not send a burst. A lastSent of 0 means nothing has been sent yet.
    if (instant && s.times.lastSent && sNow() - s.times.lastSent < kInstantGapMs)
        return 0;
    // Must be cleared before a single item is sent: with the mark left on, StoreSendTransaction
    // would skip the item lookup and the buy and sell cases would read a null item.
    s.repairAll = false;
    if (!own)
    {
        // With an item on the cursor nothing can be bought.
        if (CursorGetItem())
            return 0;
        s.kind = STORE_TX_BUY;
        s.price = sPrice(item, s.gambling ? ITEMS_PRICE_GAMBLE : ITEMS_PRICE_BUY);
    }
    else if (kind == StoreKind::Identifier)
    {
        if (ItemsGetFlags(rec) & kFlagIdentified)
            return 0;
        s.kind = STORE_TX_IDENTIFY;
        s.price = 0;
    }
    else if (kind == StoreKind::RepairMerchant && s.mode == STORE_MODE_REPAIR)
    {
        if (!StoreItemNeedsRepair(item))
            return 0;
        s.kind = STORE_TX_REPAIR;
        s.price = sPrice(item, ITEMS_PRICE_REPAIR);
    }
    else if (kind == StoreKind::Merchant || kind == StoreKind::RepairMerchant)
    {
        if (!ItemsIsSellable(rec))
            return 0;
        s.kind = STORE_TX_SELL;
        s.price = sPrice(item, ITEMS_PRICE_SELL);
    }
    else
        return 0;
    s.pending = true;
    s.itemId = item->id;
    s.itemClass = static_cast<std::int32_t>(item->classId);
    if ((s.kind == STORE_TX_BUY || s.kind == STORE_TX_SELL) && instant)
    {
        StoreSendTransaction(false, false);
        return 1;
    }
    sPlay(kSoundClick);
    NpcSetStage(NPC_STAGE_CONFIRM);
    sSetMode(STORE_MODE_CONFIRM);
    int x = 0, y = 0;
    NpcDialogPosition(&x, &y);
    Dialog* d = NpcOpenDialog(&s.confirm, x, y, sConfirmCancelCb, nullptr);
    if (!d)
        return 1;
    const std::uint16_t first = s.kind == STORE_TX_BUY      ? kStrBuy
                                : s.kind == STORE_TX_SELL   ? kStrSell
                                : s.kind == STORE_TX_REPAIR ? kStrRepair
                                                            : kStrIdentify;
    DialogAddEntry(d, UiString(first), 21, 0, 4, 1, nullptr, false);
    char price[16];
    std::snprintf(price, sizeof price, "%d", s.price);
    UChar line[DIALOG_TEXT_SIZE] = {};
    UnicodeCopy(line, UiString(kStrQuestion), DIALOG_TEXT_SIZE);
    // The price digits go straight after the question text, in whatever room the line has left.
    const std::size_t used = UnicodeLength(line);
    UnicodeFromAscii(line + used, price, DIALOG_TEXT_SIZE - used);
    DialogAddEntry(d, line, 15, 0, 0, 1, nullptr, false);
    DialogAddEntry(d, UiString(kStrConfirm), 15, 0, 0, 1, sConfirmAcceptEntry, true);
    DialogAddEntry(d, UiString(kStrCancel), 15, 0, 0, 1, sConfirmCancelEntry, true);
    return 1;
}

// Sends the pending transaction and opens the wait box. The kind picks the command; pending stays
// set so that the result can close the matter.
void StoreSendTransaction(bool confirmed, bool shift)
{
    CUnit* npc = NpcGetActiveUnit();
    if (!s.pending || !npc)
    {
        if (s.mode == STORE_MODE_CONFIRM)
            StoreResetToIdle();
        return;
    }
    if (s.kind < STORE_TX_BUY || s.kind > STORE_TX_REPAIR)
    {
        NpcSetStage(NPC_STAGE_STORE);
        StoreResetToIdle();
        return;
    }
    CUnit* item = nullptr;
    if (!s.repairAll)
    {
        // Looked up again by id, because the item may have gone while the question was open. If
        // so, nothing is sent, the failure is counted and the store goes back to idle.
        item = FindUnit(s.itemId, CUNIT_ITEM);
        if (!item)
        {
            NpcSetStage(NPC_STAGE_STORE);
            sStoreItemGone();
            sFailure();
            s.pending = false;
            return;
        }
        s.soldCursorItem = s.kind == STORE_TX_SELL && CursorGetItem() == item;
    }
    else if (s.times.repairAllSent && sNow() - s.times.lastRepairAll < kRepairAllGapMs)
    {
        s.pending = false;
        if (s.mode == STORE_MODE_CONFIRM || s.mode == STORE_MODE_REPAIR || s.mode == STORE_MODE_IDLE)
            StoreResetToIdle();
        return;
    }
    // After a confirm the mode moves on only if it is still the confirm mode; an instant send sets
    // it outright.
    if (confirmed)
        StoreMarkSent();
    else
        sSetMode(STORE_MODE_SENT);
    NpcSetStage(NPC_STAGE_SENT);
    s.times.lastSent = sNow();
    const std::uint32_t price = static_cast<std::uint32_t>(s.price);
    switch (s.kind)
    {
    case STORE_TX_BUY:
    {
        // A gamble packs the item's mode into the upper half and the gamble flag into the lower:
        // mode 1 gives 0x10002. A plain buy starts from 0, and shift adds the top bit only for
        // items whose base record has nMultiBuy.
        std::uint32_t flags = s.gambling ? (static_cast<std::uint32_t>(item->mode) << 16) + kBuyGambleFlag : 0;
        const ItemsRecord* base = ItemsGetBaseRecord(sRecord(item));
        if (shift && base && base->nMultiBuy)
            flags |= kBuyMultiFlag;
        NpcSend(ProtoCmdNpcBuy{npc->id, item->id, flags, price});
        break;
    }
    case STORE_TX_SELL:
        NpcSend(ProtoCmdNpcSell{npc->id, item->id, static_cast<std::uint32_t>(item->mode), price});
        break;
    default:
        sPlay(kSoundRepair);
        if (s.repairAll)
        {
            s.times.lastRepairAll = sNow(), s.times.repairAllSent = true;
            NpcSend(ProtoCmdNpcRepair{npc->id, 0, 0, kRepairAllWord});
        }
        else
            NpcSend(ProtoCmdNpcRepair{npc->id, item->id, static_cast<std::uint32_t>(item->mode),
                                      static_cast<std::uint32_t>(CStatsGetUnitStat(item, kDurabilityStat))});
        break;
    }
    sOpenWait();
}

// Shares the confirm box and its callbacks with the store but sets neither pending nor the store's
// mode. The kind alone sends an accept to NpcHire and a cancel back to the hire list.
void NpcStoreConfirmHire(const UChar* question)
{
    s.kind = STORE_TX_HIRE;
    NpcSetStage(NPC_STAGE_CONFIRM);
    int x = 0, y = 0;
    NpcDialogPosition(&x, &y);
    Dialog* d = NpcOpenDialog(&s.confirm, x, y, sConfirmCancelCb, nullptr);
    if (!d)
        return;
    DialogAddEntry(d, question, 21, 0, 4, 1, nullptr, false);
    DialogAddEntry(d, UiString(kStrConfirm), 15, 0, 0, 1, sConfirmAcceptEntry, true);
    DialogAddEntry(d, UiString(kStrCancel), 15, 0, 0, 1, sConfirmCancelEntry, true);
}

void StoreConfirmAccept()
{
    // A click that arrives after the stage has moved on does nothing, so one question cannot send
    // twice.
    if (NpcGetStage() != NPC_STAGE_CONFIRM)
        return;
    if (s.kind == STORE_TX_HIRE)
    {
        NpcCloseDialog(&s.confirm);
        return NpcHire();
    }
    NpcCloseDialog(&s.confirm);
    StoreSendTransaction(true, false);
}

void StoreConfirmCancel()
{
    NpcCloseDialog(&s.confirm);
    if (s.kind == STORE_TX_HIRE && NpcGetStage() == NPC_STAGE_CONFIRM)
    {
        NpcSetStage(NPC_STAGE_MENU);
        return NpcShowHireList();
    }
    if (s.mode == STORE_MODE_CONFIRM)
        StoreResetToIdle();
    s.pending = false;
    NpcSetStage(NPC_STAGE_STORE);
}

// String id of the refusal message for a result code. Codes without their own text, such as 9 or
// 13, share 3361.
std::uint16_t StoreRefusalText(std::uint8_t code)
{
    switch (code)
    {
    case 7:
    case 8:
        return 3358;
    case 10:
        return 3356;
    case 11:
        return 3360;
    case 12:
        return 3362;
    case 15:
        return 3363;
    case 16:
        return 3357;
    default:
        return 3361;
    }
}

// The NPC stage, not the message, tells what the result belongs to: a menu service, a store
// transaction or nothing that is being waited for.
void StoreOnTransactionResult(const std::uint8_t* m, int length)
{
    ProtoNpcTransaction f;
    if (!m || !ProtoDecode(m, static_cast<std::size_t>(std::max(length, 0)), f))
        return;
    std::memcpy(s.lastResult, m, sizeof s.lastResult);
    const std::uint8_t code = f.result;
    const std::uint32_t item = f.unitId;
    switch (NpcGetStage())
    {
    case NPC_STAGE_SERVICE_SENT:
        NpcCloseDialog(&s.wait);
        // These codes rebuild the menu without a message. For an identifier every identifier class
        // is cut to its first entry at most, so the service is not offered again until the records
        // are reset.
        if (code == 3 || code == 5 || code == 6)
        {
            if (StoreKindOfClass(NpcGetActiveClass()) == StoreKind::Identifier)
                for (std::uint32_t cls : kIdentifiers)
                    NpcMenuGetRecord(cls)->count = std::min(NpcMenuGetRecord(cls)->count, 1);
            NpcMenuBuild();
            return;
        }
        NpcSetStage(NPC_STAGE_SERVICE_RESULT);
        sOpenBox(&s.result, StoreRefusalText(code), true, sResultCancelCb);
        if (s.result)
            DialogAddEntry(s.result, UiString(kStrRefusalOk), 15, 0, 0, 1, sResultEntry, true);
        return;
    case NPC_STAGE_SENT:
        if (code < 7)
        {
            if (code == 1)
                sPlay(kSoundSold);
            // The item message of a purchase or sale follows its result.
            if (code == 0 || code == 1)
            {
                // The wait box stays open: NpcStoreUpdate watches the player's items and finishes
                // once the bought item is there or the sold one is gone.
                s.waitingForItem = true, s.waitCode = code, s.waitItem = item;
                return;
            }
            sBackToStore();
            return;
        }
        NpcCloseDialog(&s.wait);
        NpcSetStage(NPC_STAGE_REFUSAL);
        StoreShowRefusal();
        sClearTransaction();
        sOpenBox(&s.result, StoreRefusalText(code), true, sResultCancelCb);
        if (s.result)
            DialogAddEntry(s.result, UiString(kStrRefusalOk), 15, 0, 0, 1, sResultEntry, true);
        return;
    default:
        // No transaction is waiting at this stage, so a late sale only plays its sound and changes
        // no state.
        if (code == 1)
            sPlay(kSoundSold);
        return;
    }
}

// The stage tells where the refusal came from: after a service the talk ends for a hire or returns
// to its menu, after a store transaction the store goes on.
void StoreResultClose()
{
    NpcCloseDialog(&s.result);
    sPlay(kSoundClick);
    if (NpcGetStage() == NPC_STAGE_SERVICE_RESULT)
    {
        if (s.kind == STORE_TX_HIRE)
            return NpcMenuEnd();
        return NpcMenuBuild();
    }
    NpcSetStage(NPC_STAGE_STORE);
    StoreEndRefusal();
}

// Meant to be called again and again, since the item check, the retry and the give-up all advance
// only here.
void NpcStoreUpdate()
{
    if (s.confirm && CursorGetItem())
    {
        // Picking an item up makes the question stale.
        NpcCloseDialog(&s.confirm);
        NpcSetStage(NPC_STAGE_STORE);
        sStoreItemGone();
        sFailure();
        s.pending = false;
    }
    if (s.waitingForItem)
    {
        const bool arrived = s.waitCode == 0 ? sHeldByPlayer(s.waitItem) : !sHeldByPlayer(s.waitItem);
        if (arrived)
        {
            // A failure within the last second makes the next step slow: with two failures the
            // delay is 16000 ms instead of 100 ms.
            const bool recentFailure = s.times.failures && sNow() - s.times.lastFailure <= kFailureWindowMs;
            const std::uint32_t delay =
                recentFailure ? kBackOffMs + std::min(kBackOffStepMax, kBackOffStepMs * s.times.failures)
                              : kRetryMs;
            s.times.retryAt = sNow() + delay, s.times.retrySet = true;
            s.waitingForItem = false;
            sClearTransaction();
            // A single-player game goes back to the store at once. Other games keep the wait box
            // up until retryAt has passed.
            if (GetGameType() == GAME_SINGLE)
                sBackToStore();
        }
    }
    if (!s.wait)
        return;
    if (GetGameType() != GAME_SINGLE && s.times.retrySet && sPassed(s.times.retryAt))
    {
        s.times.retrySet = false;
        sBackToStore();
        return;
    }
    // Sixty seconds after the wait began. The mark is cleared first, so leaving is asked for only
    // once.
    if (s.times.giveUpSet && sPassed(s.times.giveUpAt))
    {
        // A host that never answers ends the game, never the program.
        s.times.giveUpSet = false;
        NpcCloseDialog(&s.wait);
        if (s.leave)
            s.leave();
        else
            GameLeave();
    }
}

// Writes the price line for an item under the cursor and returns false when there is none to show.
// An own item needs a running talk and the NPC's kind.
bool StoreGetPriceText(CUnit* item, bool own, std::int32_t* price, char* text, int capacity)
{
    Unit* rec = sRecord(item);
    if (!rec || sIsGold(rec) || !price || !text || capacity <= 0)
        return false;
    std::uint16_t id = 0;
    if (!own)
        id = 3329, *price = sPrice(item, s.gambling ? ITEMS_PRICE_GAMBLE : ITEMS_PRICE_BUY);
    else
    {
        if (!NpcIsInteracting())
            return false;
        const StoreKind kind = StoreKindOfClass(NpcGetActiveClass());
        if (kind == StoreKind::Identifier)
        {
            // An identified item has nothing to pay for: the text is empty, the result still true,
            // and price is left as it was.
            if (ItemsGetFlags(rec) & kFlagIdentified)
                return text[0] = 0, true;
            id = 3332;
            *price = NpcGetQuestFlags() && QuestRecordTestFlag(NpcGetQuestFlags(), 4, 0) ? 0 : 100;
        }
        else if (kind == StoreKind::RepairMerchant && s.mode == STORE_MODE_REPAIR)
        {
            // An unidentified item in repair mode gets string 4022 without a number, and price is
            // not written.
            if (!(ItemsGetFlags(rec) & kFlagIdentified))
            {
                char name[96] = {};
                UnicodeToUtf8(name, UiString(4022), sizeof name);
                if (static_cast<int>(std::strlen(name)) + 10 > capacity)
                    return false;
                std::snprintf(text, static_cast<std::size_t>(capacity), "%s", name);
                return true;
            }
            if (!StoreItemNeedsRepair(item))
                return false;
            id = 3330, *price = sPrice(item, ITEMS_PRICE_REPAIR);
        }
        else if (kind == StoreKind::Merchant || kind == StoreKind::RepairMerchant)
        {
            if (!ItemsIsSellable(rec))
                return false;
            id = 3331, *price = sPrice(item, ITEMS_PRICE_SELL);
        }
        else
            return false;
    }
    char label[96] = {};
    UnicodeToUtf8(label, UiString(id), sizeof label);
    // Ten bytes are kept for the number and the end mark, so a label of 12 bytes needs a capacity
    // of 22. A smaller buffer gets no text at all.
    if (static_cast<int>(std::strlen(label)) + 10 > capacity)
        return false;
    std::snprintf(text, static_cast<std::size_t>(capacity), "%s%d", label, *price);
    return true;
}

// Three separate reasons count: durability below its maximum, as 20 of 30, a stack that is not
// full, or charged skills not at full charge. An item with no maximum durability passes on to the
// other two tests.
bool StoreItemNeedsRepair(CUnit* item)
{
    Unit* rec = sRecord(item);
    if (!rec || sIsGold(rec) || !ItemsCanBeRepaired(rec))
        return false;
    const std::int32_t max = StatsGetUnitStat(rec, kMaxDurabilityStat, 0);
    if (max > 0 && StatsGetUnitStat(rec, kDurabilityStat, 0) < max)
        return true;
    if (ItemsIsStackable(rec) && ItemsGetMaxStack(rec) > 0 &&
        StatsGetUnitStat(rec, kQuantityStat, 0) < ItemsGetMaxStack(rec))
        return true;
    int full = 1;
    return ItemsHasChargedSkills(rec, &full) && !full;
}

const StoreButton* StoreGetButtons(int* count)
{
    *count = s.buttonCount;
    return s.buttons;
}
int StoreGetTab() { return s.tab; }
void StoreSetTab(int tab) { s.tab = tab; }
bool StoreTabLocked() { return s.tabLocked && !sPassed(s.tabLockUntil); }
void StoreUnlockTab() { s.tabLocked = false; }
StoreMode StoreGetMode() { return s.mode; }
void StoreSetMode(StoreMode mode) { sSetMode(mode); }

// Clears the pressed marks in any mode, but a closed store is not brought back to idle.
void StoreResetToIdle()
{
    for (StoreButton& b : s.buttons)
        b.pressed = false;
    if (s.mode != STORE_MODE_CLOSED)
        sSetMode(STORE_MODE_IDLE);
    // Out of the buy and sell cursor: it shows the held item again.
    CursorSetItem(CursorGetItem());
}

void StoreMarkSent()
{
    if (s.mode == STORE_MODE_CONFIRM)
        sSetMode(STORE_MODE_SENT);
}

void StoreShowRefusal() { sSetMode(STORE_MODE_REFUSAL); }

void StoreEndRefusal()
{
    if (s.mode == STORE_MODE_REFUSAL)
        sSetMode(STORE_MODE_IDLE);
}

const StoreTimes& StoreGetTimes() { return s.times; }
// The kind outlives its transaction, so it is reported only while one is pending.
StoreTransactionKind StoreGetPendingKind() { return s.pending ? s.kind : STORE_TX_NONE; }
bool StoreIsPending() { return s.pending; }
Dialog* StoreConfirmDialog() { return s.confirm; }
Dialog* StoreWaitDialog() { return s.wait; }
Dialog* StoreResultDialog() { return s.result; }
void StoreSetLeaveGame(void (*leave)()) { s.leave = leave; }

int StoreButtonAt(int x, int y)
{
    // The edges themselves do not count: on a screen 600 high with no offset a click hits for y
    // from 492 to 534, and for the first button x from 116 to 160.
    const int h = UiGetScreenHeight(), top = h - 109 + UiGetOffsetY(), bottom = h - 65 + UiGetOffsetY();
    if (y <= top || y >= bottom)
        return -1;
    for (int i = 0; i < s.buttonCount; ++i)
    {
        const int left = UiGetOffsetX() + kButtonLefts[i];
        if (x >= left && x < left + 45)
            return i;
    }
    return -1;
}

// Gives a point inside the area StoreButtonAt accepts: button 0 on a screen 600 high with no
// offset gives 138, 513. False leaves x and y unwritten.
bool StoreButtonCentre(int index, int* x, int* y)
{
    if (index < 0 || index >= s.buttonCount || !x || !y)
        return false;
    *x = UiGetOffsetX() + kButtonLefts[index] + 22;
    *y = UiGetScreenHeight() - 87 + UiGetOffsetY();
    return true;
}

bool StoreClickButton(int index)
{
    // Buttons answer only in the modes from idle to repair, so a click cannot start a new action
    // over an open question, a sent command or a refusal.
    if (index < 0 || index >= s.buttonCount || s.mode < STORE_MODE_IDLE || s.mode > STORE_MODE_REPAIR)
        return false;
    StoreButton& b = s.buttons[index];
    if (!b.enabled)
    {
        StoreResetToIdle();
        return false;
    }
    sPlay(kSoundClick);
    if (b.pressed)
    {
        // The chosen action clicked again is let go.
        StoreResetToIdle();
        s.selected = -1;
        return true;
    }
    for (StoreButton& other : s.buttons)
        other.pressed = false;
    b.pressed = true;
    if (b.mode == STORE_MODE_LEAVE)
    {
        b.pressed = false;
        SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
        NpcMenuEnd();
        return true;
    }
    sSetMode(b.mode);
    // Repair-all, known by its art frame, starts at once and is let go again. It does not touch
    // selected, so an action chosen before it, such as buy, comes back when the repair is done.
    if (b.artFrame == 18)
    {
        StoreBeginTransaction(nullptr, true, 0, 0, false, false, true);
        b.pressed = false;
        return true;
    }
    s.selected = index;
    s.lastActionFrame = b.artFrame;
    // An item already held keeps its own cursor.
    if (!CursorGetItem())
        CursorSetBuySell(static_cast<std::int32_t>(b.cursorFrame), false);
    return true;
}
