/*
 * Runs trades between two players and serves the stash and cube actions that arrive in the same
 * command. Each player has a state word, and while a trade is open a record in the game's
 * TradeBook. A request makes the states asking and asked, opening creates both records, and two
 * acceptances lead to the exchange. Offered items lie in their owner's offer page while the
 * partner sees copies, so ending a trade means destroying copies and taking back originals. After
 * a change, failure or end, PlrTradeStep carries the state back over later frames.
 */
#include "server/trade/player_trade.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "model/units/unit_static_position.h"
#include "levels/dungeon.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "proto/command_fields.h"
#include "proto/pet_trade_fields.h"
#include "platform/clock.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/items/gold.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/objects/object_operate.h"
#include "server/char_image.h"
#include "server/pet_trade_messages.h"
#include "server/chat_messages.h"
#include "server/stat_messages.h"
#include "server/char_file_send.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "util/log_thread.h"
#include "server/command_results.h"
#include "server/message_blocks.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/trade/player_death.h"
#include "server/trade/cube.h"

// One item of the player's offer and the copy of it shown in the partner's view page.
struct TradeNode
{
    std::uint32_t itemId = 0;
    std::uint32_t copyId = 0;
};

// A trading player's record, from the opening of the trade screen to its end.
struct TradeOffer
{
    std::vector<CharItem> image;  // the items as the save writes them, taken at the opening
    std::vector<TradeNode> nodes; // newest first
    std::uint32_t goldOffer = 0;
    std::uint32_t goldAtStart = 0;
    std::uint32_t lockEnd = 0; // accepting is locked until then; 0 when not locked
};

// Belongs to one game: sBook makes it when the first record is stored, and PlrTradeFreeGame
// deletes it.
struct TradeBook
{
    std::map<std::uint32_t, TradeOffer> offers; // by player unit id
};

namespace
{
// The player's trade word slots: state, last refusal notice, last trade step.
constexpr int kState = 0, kNotice = 1, kLast = 2;
constexpr std::uint8_t kActAsked = 0, kActBeingAsked = 1, kActPartnerAccepted = 5, kActOffersChanged = 6,
                       kActPartnerCannotTake = 10, kActYouCannotTake = 9, kActClosed = 12, kActDone = 13,
                       kActLocked = 14, kActUnlocked = 15, kActStash = 16;
constexpr std::uint32_t kBusyNoticeMs = 1001, kSoonNoticeMs = 1000;
constexpr std::uint32_t kSoundRefused = 19;
constexpr std::uint32_t kCubeCode = 'b' | 'o' << 8 | 'x' << 16 | ' ' << 24;
// The flags a settled trade clears together. While TRADE_FLAG_SETTLING is set on either side,
// PlrTradeItemMoveAllowed refuses item moves.
constexpr std::uint32_t kTradeFlags = TRADE_FLAG_MOVED | TRADE_FLAG_SETTLING;

// Returns a reference into the player's own data, so a state held by reference changes under the
// holder when sAbort or sBackToTrading writes it. The unit must be a player that has its type
// data.
std::uint32_t& sWord(Unit* player, int slot) { return UnitsGetTypeData(player)->trade[slot]; }
std::uint32_t (*sTicks)() = nullptr;
std::uint32_t sNow() { return sTicks ? sTicks() : GetTickCount(); }

TradeBook* sBook(SGAMEDATA* game)
{
    if (!game->tradeBook)
        game->tradeBook = new TradeBook;
    return game->tradeBook;
}
// Accepts null and returns null when there is no record. The pointer stays good while other
// players' records come and go, as map entries do not move, but it dies with sDropOffer and so
// with sAbort.
TradeOffer* sOffer(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || !game->tradeBook)
        return nullptr;
    auto it = game->tradeBook->offers.find(player->unitId);
    return it == game->tradeBook->offers.end() ? nullptr : &it->second;
}
void sDropOffer(SGAMEDATA* game, Unit* player)
{
    if (game->tradeBook)
        game->tradeBook->offers.erase(player->unitId);
}

std::int64_t sGold(Unit* u) { return StatsGetUnitStat(u, PLRSTAT_GOLD, 0); }


void sSendAction(SGAMEDATA* game, Unit* player, std::uint8_t code)
{
    if (GameClient* c = SUnitGetPlayerClient(game, player))
    {
        SCmdQueueFields(c, ProtoTradeAction{code});
    }
}
// Side 1 is the receiver's own offer and side 0 the partner's, as the two sends of TRADEACT_GOLD
// show. The amount goes only to the client; the offer record is set by the callers.
void sSendGold(SGAMEDATA* game, Unit* player, std::uint8_t side, std::uint32_t amount)
{
    if (GameClient* c = SUnitGetPlayerClient(game, player))
    {
        SCmdQueueFields(c, ProtoTradeGold{side, amount});
    }
}
void sSendRequest(SGAMEDATA* game, Unit* player, Unit* other)
{
    SCmdSendTradeRequest(SUnitGetPlayerClient(game, player), PlayerKnownName(game, other), other->unitId);
}
// Both offers read 0 again on both screens.
void sClearGold(SGAMEDATA* game, Unit* a, Unit* b)
{
    for (Unit* u : {a, b})
    {
        if (TradeOffer* offer = sOffer(game, u))
            offer->goldOffer = 0;
        sSendGold(game, u, 0, 0);
        sSendGold(game, u, 1, 0);
    }
}

void sQueueStep(SGAMEDATA* game, Unit* player, std::uint32_t frames)
{
    EventAddUnitEvent(game, player, PLREVENT_TRADE, game->frameCount + frames, 0, 0);
}

bool sInTown(Unit* unit) { return DungeonIsTownRoom(UnitsGetRoom(unit)); }
// Trading is closed by the quest code in some games; that code is not part of this build yet.
bool sQuestGateClosed(SGAMEDATA*) { return false; }
bool sMoving(SGAMEDATA* game, Unit* player) { return InvModeHasChangedItems(game, player) != 0; }

Unit* sTarget(SGAMEDATA* game, Unit* player, std::uint32_t* type)
{
    std::uint32_t id = 0;
    if (!SUnitGetOperateRequest(player, type, &id))
        return nullptr;
    return SUnitFindUnit(game, *type, id);
}
// The partner only while each names the other.
Unit* sPartner(SGAMEDATA* game, Unit* player)
{
    std::uint32_t type = 0;
    // A one-sided request yields null. That occurs when the other player has already cleared its
    // request or turned to something else, and callers then have to end this side alone.
    Unit* other = sTarget(game, player, &type);
    if (!other || type != UNIT_PLAYER || other == player)
        return nullptr;
    std::uint32_t back = 0;
    return sTarget(game, other, &back) == player ? other : nullptr;
}

// The items of one of the player's grid pages.
std::vector<Unit*> sPageItems(Unit* player, std::uint8_t page)
{
    // The items are collected before they are returned, so callers can remove or destroy each one
    // without breaking a walk through the inventory's list.
    std::vector<Unit*> out;
    if (!player->inventory)
        return out;
    for (Unit* item = InventoryGetFirstItem(player->inventory); item; item = InventoryGetNextItem(item))
        if (InventoryGetItemNodeKind(item) == INVNODE_PAGE && ItemsGetInvPage(item) == page)
            out.push_back(item);
    return out;
}

void sMarkPlaced(Unit* player, Unit* item)
{
    // Flags the item as placed without the player's hand and puts it on the changed list. Pending
    // changes are what sMoving looks for, so accepting, opening and leaving an open trade may have
    // to wait for them.
    ItemsSetActionFlag(item, ITEMPEND_AUTO_PLACED, 1);
    InventoryAddChangedItem(player->inventory, item);
    UnitsSetInventoryChanged(player, 1);
}

std::int32_t sLayout(SGAMEDATA* game, Unit* player, std::uint8_t page)
{
    return UnitsGetInventoryRecordIndex(player, page, game->expansion != 0);
}

// An item out of every inventory goes into the player's main page, else onto its empty
// cursor, else onto the floor beside it: it is never lost.
void sTakeBack(SGAMEDATA* game, Unit* player, Unit* item)
{
    // The three places are tried in order, and the item's page follows its place: 0 in the main
    // page, ITEM_NO_PAGE on the cursor or floor. The item must already be out of its old
    // inventory.
    const std::int32_t layout = sLayout(game, player, 0);
    if (layout >= 0 && InventoryPlaceInFreeSpot(player->inventory, item, layout, 0) == 1)
    {
        item->mode = ITEM_MODE_STORED;
        ItemsSetInvPage(item, 0);
        sMarkPlaced(player, item);
        return;
    }
    if (!InventoryGetCursorItem(player->inventory))
    {
        InventorySetCursorItem(player->inventory, item);
        ItemsSetInvPage(item, ITEM_NO_PAGE);
        ItemModePutOnCursor(game, player, item);
        return;
    }
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    if (!PlayerPutItemOnFloor(game, player, item))
        LogMessage("Trade: item %u found no place and no floor", item->unitId);
}

// The copies the player sees of its partner's offer go away.
void sDropCopies(SGAMEDATA* game, Unit* player)
{
    for (Unit* copy : sPageItems(player, TRADE_PAGE_VIEW))
        ItemModeDestroyInventoryItem(game, player, copy, 1);
}

// Every item of the player's offer goes back to its own items and every copy it was shown
// goes away; the gold never moved, so it needs no restoring.
void sRestore(SGAMEDATA* game, Unit* player)
{
    if (!player || !player->inventory)
        return;
    // Works from the pages and not from the nodes, so it also runs for a player without a record.
    // Copies go first, then each original leaves the offer page before sTakeBack looks for a
    // place.
    sDropCopies(game, player);
    for (Unit* item : sPageItems(player, TRADE_PAGE_OFFER))
    {
        InventoryRemoveItem(player->inventory, item);
        sTakeBack(game, player, item);
    }
    if (TradeOffer* offer = sOffer(game, player))
        offer->nodes.clear();
}

void sRestartSteps(SGAMEDATA* game, Unit* player)
{
    // Removing pending steps first keeps a single chain of events per player. A leftover event
    // would advance the new state too early.
    EventRemoveUnitEvents(game, player, PLREVENT_TRADE, 0);
    sQueueStep(game, player, 1);
}

// Ends the trade for both: every item back with its owner, the records dropped, both told.
void sAbort(SGAMEDATA* game, Unit* player, Unit* partner, std::uint32_t state)
{
    for (Unit* u : {player, partner})
    {
        // The partner may be null when only one side is left. Each record is dropped after its
        // items are back, and kLast is stamped so that PlrTradeRequest enforces the pause before a
        // new trade. Only the acting player gets the given state; the partner gets TRADE_ENDED.
        if (!u)
            continue;
        UnitsSetInventoryChanged(u, 1);
        u->flagsEx |= TRADE_FLAG_SETTLING;
        SUnitClearOperateRequest(u);
        sRestore(game, u);
        sDropOffer(game, u);
        sWord(u, kState) = u == player ? state : TRADE_ENDED;
        sWord(u, kLast) = sNow();
        sSendAction(game, u, kActClosed);
        sRestartSteps(game, u);
    }
}

// A failed exchange: the offers are cleared and every item is back with its owner; the
// trade goes on from there.
void sFail(SGAMEDATA* game, Unit* player, Unit* partner)
{
    // Unlike sAbort, this keeps the records and both operate requests. The step events take each
    // side from TRADE_FAILED to TRADE_OPEN and clear the settling flag on the way.
    sClearGold(game, player, partner);
    for (Unit* u : {player, partner})
    {
        UnitsSetInventoryChanged(u, 1);
        u->flagsEx |= TRADE_FLAG_SETTLING;
        sRestore(game, u);
        sSendAction(game, u, kActOffersChanged);
        sWord(u, kState) = TRADE_FAILED;
        sRestartSteps(game, u);
    }
}

void sBackToTrading(SGAMEDATA* game, Unit* a, Unit* b)
{
    for (Unit* u : {a, b})
    {
        sWord(u, kState) = TRADE_OPEN;
        sSendAction(game, u, kActOffersChanged);
    }
}

bool sCreateRecord(SGAMEDATA* game, Unit* player)
{
    // A second record would replace the image taken at the opening, so an existing one is left
    // alone and the call reports false.
    if (sOffer(game, player))
        return false;
    TradeOffer offer;
    CharTakeInventoryItems(player, &offer.image);
    offer.goldAtStart = static_cast<std::uint32_t>(sGold(player));
    sBook(game)->offers[player->unitId] = std::move(offer);
    return true;
}

// A quest item the receiver already holds one of cannot be taken again.
bool sCanTakeOffer(SGAMEDATA* game, Unit* giver, Unit* receiver)
{
    for (Unit* item : sPageItems(giver, TRADE_PAGE_OFFER))
        if (ItemsIsQuestItem(item) && ItemsFindUnitItemByCode(game, receiver, ItemsGetCode(item)))
            return false;
    return true;
}

// One finished move, with the offer cell the item came from, so that sUndoMoves can put it back in
// the same place.
struct MovedItem
{
    Unit* item;
    Unit* giver;
    Unit* receiver;
    std::int32_t x, y;
};

// Moves every offered item of the giver into the receiver's main page. An item that finds
// no place goes back to its offer cell (still free: nothing else enters an offer page here)
// and the move reports false; the caller then undoes the moves made before.
bool sMoveOffer(SGAMEDATA* game, Unit* giver, Unit* receiver, std::vector<MovedItem>* moved)
{
    const std::int32_t into = sLayout(game, receiver, 0), back = sLayout(game, giver, TRADE_PAGE_OFFER);
    for (Unit* item : sPageItems(giver, TRADE_PAGE_OFFER))
    {
        // The cell is noted before the item is removed, because placing it in the receiver's page
        // gives it a new position.
        const MovedItem m{item, giver, receiver, static_cast<std::int32_t>(UnitsGetStaticX(item)),
                          static_cast<std::int32_t>(UnitsGetStaticY(item))};
        InventoryRemoveItem(giver->inventory, item);
        if (into < 0 || InventoryPlaceInFreeSpot(receiver->inventory, item, into, 0) != 1)
        {
            InventoryPlaceItemAt(giver->inventory, item, m.x, m.y, back, 0, TRADE_PAGE_OFFER);
            return false;
        }
        ItemsSetInvPage(item, 0);
        moved->push_back(m);
    }
    return true;
}

void sUndoMoves(SGAMEDATA* game, const std::vector<MovedItem>& moved)
{
    // Goes backwards through the moves, each item leaving the receiver before it returns to its
    // old cell. If the cell refuses it, sTakeBack finds it another place with the giver.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
    {
        InventoryRemoveItem(it->receiver->inventory, it->item);
        const std::int32_t back = sLayout(game, it->giver, TRADE_PAGE_OFFER);
        if (back >= 0 &&
            InventoryPlaceItemAt(it->giver->inventory, it->item, it->x, it->y, back, 0, TRADE_PAGE_OFFER) == 1)
            ItemsSetInvPage(it->item, TRADE_PAGE_OFFER);
        else
            sTakeBack(game, it->giver, it->item);
    }
}

// Both characters are saved the moment the items changed hands, and their files go out at
// once ahead of everything else queued: a host that stops right after the exchange has sent
// both new characters, or neither, but for the time two files take to send.
TradeSaveWindows sWindows{};

void sSaveBoth(SGAMEDATA* game, Unit* player, Unit* partner)
{
    // The clock starts before the first save, so the measured window covers both saves and both
    // sends.
    const auto start = std::chrono::steady_clock::now();
    GameClient* clients[2] = {SUnitGetPlayerClient(game, player), SUnitGetPlayerClient(game, partner)};
    for (GameClient* c : clients)
        if (c)
            ClientsSavePlayer(game, c, 0);
    // Character files are sent to the clients only in the two hosted game types; in others the
    // work ends with the saves.
    if (game->gameType != GAME_TYPE_HOSTED_OWNER && game->gameType != GAME_TYPE_HOSTED)
        return;
    int sent = 0;
    for (GameClient* c : clients)
        sent += c && GameSendCharFileNow(c) ? 1 : 0;
    // Only an exchange that sent both files enters the counters, so the average and the longest
    // time are not lowered by half-finished sends.
    if (sent < 2)
        return;
    const auto micros = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    ++sWindows.exchanges;
    sWindows.totalMicros += micros;
    sWindows.longestMicros = std::max(sWindows.longestMicros, micros);
}

// Both offers are checked before anything moves, and the items' moves are undone should
// one not finish, so the exchange is all or nothing.
void sExchange(SGAMEDATA* game, Unit* player, Unit* partner)
{
    TradeOffer* mine = sOffer(game, player);
    TradeOffer* theirs = sOffer(game, partner);
    if (!mine || !theirs)
        return sAbort(game, player, partner, TRADE_REFUSED);
    const std::int64_t give = mine->goldOffer, take = theirs->goldOffer;
    // Both balances are worked out in 64 bits before anything changes. A player with 1000 who
    // gives 300 and a partner with 200 who gives 50 end with 750 and 450.
    const std::int64_t mineAfter = sGold(player) - give + take, theirsAfter = sGold(partner) - take + give;
    const bool mineFits = mineAfter <= PlayerCarriedGoldLimit(player);
    const bool theirsFits = theirsAfter <= PlayerCarriedGoldLimit(partner);
    // The gold is checked again because it can have changed since the offer. If both sides would
    // exceed their limit, only the partner's is reported, which gives the two players one matching
    // pair of messages.
    if (sGold(player) < give || sGold(partner) < take || !mineFits || !theirsFits)
    {
        if (!theirsFits)
        {
            sSendAction(game, player, kActPartnerCannotTake);
            sSendAction(game, partner, kActYouCannotTake);
        }
        else if (!mineFits)
        {
            sSendAction(game, player, kActYouCannotTake);
            sSendAction(game, partner, kActPartnerCannotTake);
        }
        return sFail(game, player, partner);
    }
    std::int32_t failedSide = 0;
    if (!InventoryCanTradeItems(player->pool, player, partner, &failedSide))
    {
        // Side 1 is the partner's offer, which the player has no room for.
        sSendAction(game, player, failedSide == 1 ? kActYouCannotTake : kActPartnerCannotTake);
        sSendAction(game, partner, failedSide == 1 ? kActPartnerCannotTake : kActYouCannotTake);
        return sFail(game, player, partner);
    }
    if (!sCanTakeOffer(game, player, partner) || !sCanTakeOffer(game, partner, player))
        return sFail(game, player, partner);

    // The order matters: all moves of both offers must succeed before owners, messages or gold are
    // touched. The list holds moves from both directions, so one call undoes them whichever offer
    // failed.
    std::vector<MovedItem> moved;
    if (!sMoveOffer(game, player, partner, &moved) || !sMoveOffer(game, partner, player, &moved))
    {
        sUndoMoves(game, moved);
        sSendAction(game, player, kActPartnerCannotTake);
        sSendAction(game, partner, kActYouCannotTake);
        return sFail(game, player, partner);
    }
    // Nothing from here on can turn the exchange back. The giver's client is told to drop each
    // item, and the receiver's side gets it as a newly placed one.
    for (const MovedItem& m : moved)
    {
        ItemsSetOwnerId(m.item, m.receiver->unitId);
        SUnitMsgSendRemoveUnit(m.item, SUnitGetPlayerClient(game, m.giver));
        sMarkPlaced(m.receiver, m.item);
    }
    // The limits were tested above, and they have to be: PlayerSetCarriedGold would store 0 for a
    // balance over the limit.
    PlayerSetCarriedGold(player, mineAfter);
    PlayerSetCarriedGold(partner, theirsAfter);
    for (Unit* u : {player, partner})
    {
        // The originals have already left the offer pages, so only the copies remain to be
        // destroyed. Both sides then wind down through TRADE_ENDED, and their records are gone
        // before the characters are saved.
        u->flagsEx |= TRADE_FLAG_SETTLING;
        sDropCopies(game, u);
        SUnitClearOperateRequest(u);
        sDropOffer(game, u);
        sWord(u, kState) = TRADE_ENDED;
        sWord(u, kLast) = sNow();
        sSendAction(game, u, kActDone);
        sRestartSteps(game, u);
    }
    sSaveBoth(game, player, partner);
}

std::uint32_t sStash(SGAMEDATA* game, Unit* player, std::uint32_t action, std::uint32_t value)
{
    std::uint32_t type = 0;
    Unit* stash = sTarget(game, player, &type);
    if (!stash || type != UNIT_OBJECT)
        return 1;
    // The town test covers the player as well as the stash and is repeated for each action, since
    // the player can have walked away after opening it.
    if (stash->classId != STASH_OBJECT_CLASS || !sInTown(player) || !sInTown(stash))
        return 0;
    const std::int64_t carried = sGold(player), kept = StatsGetUnitStat(player, PLRSTAT_STASH_GOLD, 0);
    if (action == TRADEACT_STASH_CLOSE)
        SUnitClearOperateRequest(player);
    else if (action == TRADEACT_STASH_PUT && value >= 1 && value <= carried)
    {
        // A deposit is cut to the room left: with 2499000 kept and 5000 offered out of 8000
        // carried, 1000 moves and 7000 stays carried.
        std::int64_t move = value;
        if (kept + move > PLAYER_STASH_GOLD_MAX)
            move = std::max<std::int64_t>(PLAYER_STASH_GOLD_MAX - kept, 0);
        PlayerSetCarriedGold(player, carried - move);
        PlayerSetStashGold(player, kept + move);
    }
    else if (action == TRADEACT_STASH_TAKE && value >= 1 && value <= kept)
    {
        // A withdrawal is not cut down like a deposit. If the whole amount does not fit, the
        // refusal sound plays and both balances stay as they are.
        if (carried + value > PlayerCarriedGoldLimit(player))
        {
            SCmdSendUnitPlaySound(SUnitGetPlayerClient(game, player), UNIT_PLAYER, player->unitId, kSoundRefused);
            return 0; // too heavy: nothing moves
        }
        PlayerSetStashGold(player, kept - value);
        PlayerSetCarriedGold(player, carried + value);
    }
    return 0;
}
} // namespace

std::uint32_t PlrTradeGetState(Unit* player) { return sWord(player, kState); }

std::uint32_t PlrTradeGetGoldOffer(SGAMEDATA* game, Unit* player)
{
    const TradeOffer* offer = sOffer(game, player);
    return offer ? offer->goldOffer : 0;
}

std::uint32_t PlrTradeGetLockLeft(SGAMEDATA* game, Unit* player)
{
    const TradeOffer* offer = sOffer(game, player);
    if (!offer || !offer->lockEnd)
        return 0;
    // The signed difference gives the right answer even when the tick counter wraps between now
    // and the end of the lock; an expired lock gives a negative number and so 0.
    const auto left = static_cast<std::int32_t>(offer->lockEnd - sNow());
    return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

void PlrTradeSendEvent(SGAMEDATA* game, Unit* player, std::uint8_t event, const char* name)
{
    GameClient* client = SUnitGetPlayerClient(game, player);
    if (!client)
        return;
    PlayerEventRecord record{};
    record.event = event;
    for (int i = 0; name && i < 15 && name[i]; ++i)
        record.name[i] = name[i];
    SCmdSendPlayerEvent(client, record);
}

void PlrTradeRequest(SGAMEDATA* game, Unit* player, Unit* target)
{
    if (!game || !player || !target || player == target || target->unitType != UNIT_PLAYER)
        return;
    if (PlayerIsBusy(player) || sQuestGateClosed(game))
        return;
    // The unsigned differences below stay correct across a wrap of the tick counter. The notice
    // word holds the time of the last refusal message, so repeated requests do not send one each
    // time.
    const std::uint32_t now = sNow();
    std::uint32_t& notice = sWord(player, kNotice);
    if (PlayerIsBusy(target))
    {
        if (now - notice >= kBusyNoticeMs)
        {
            notice = now;
            PlrTradeSendEvent(game, player, PLAYER_EVENT_TRADE_BUSY, PlayerKnownName(game, target));
        }
        return;
    }
    // The target's pause is tested before the player's own, and the notice then carries the
    // target's name. The later notice about the player's own pause has no name.
    if (now - sWord(target, kLast) < TRADE_PAUSE_MS)
    {
        if (now - notice >= kSoonNoticeMs)
        {
            notice = now;
            PlrTradeSendEvent(game, player, PLAYER_EVENT_TRADE_TOO_SOON, PlayerKnownName(game, target));
        }
        return;
    }
    // Both must be fully at rest. A side that is still winding down from an earlier trade is not
    // yet TRADE_NONE, and the request is dropped without a message.
    if (sWord(player, kState) != TRADE_NONE || sWord(target, kState) != TRADE_NONE)
        return;
    if (now - sWord(player, kLast) < TRADE_PAUSE_MS)
    {
        if (now - notice >= kSoonNoticeMs)
        {
            notice = now;
            PlrTradeSendEvent(game, player, PLAYER_EVENT_TRADE_TOO_SOON, nullptr);
        }
        return;
    }
    if (!sInTown(player) || !sInTown(target))
        return;
    // The requests are set on both units because sPartner recognises a partner only when each
    // names the other.
    SUnitSetOperateRequest(player, UNIT_PLAYER, target->unitId);
    SUnitSetOperateRequest(target, UNIT_PLAYER, player->unitId);
    sSendAction(game, player, kActAsked);
    sSendAction(game, target, kActBeingAsked);
    sWord(player, kState) = TRADE_ASKING;
    sWord(target, kState) = TRADE_ASKED;
}

namespace
{
void sOpen(SGAMEDATA* game, Unit* player, Unit* partner)
{
    std::uint32_t& mine = sWord(player, kState);
    std::uint32_t& theirs = sWord(partner, kState);
    // An opening that meets unsettled inventory changes moves a TRADE_MOVED state to its late
    // variant, which PlrTradeStep ends later. From other states the trade is ended at once.
    if (sMoving(game, player) || sMoving(game, partner))
    {
        if (mine == TRADE_MOVED2)
            mine = TRADE_LATE2;
        else if (mine == TRADE_MOVED)
            mine = TRADE_LATE;
        else
            sAbort(game, player, partner, TRADE_REFUSED);
        return;
    }
    if (sQuestGateClosed(game))
        return sAbort(game, player, partner, TRADE_ENDED);
    // Only the player who was asked can open the trade, the other must still be asking, and
    // neither may have a record left from before.
    if (mine != TRADE_ASKED || theirs != TRADE_ASKING || sOffer(game, player) || sOffer(game, partner))
        return sAbort(game, player, partner, TRADE_REFUSED);
    sBackToTrading(game, player, partner);
    sCreateRecord(game, player);
    sCreateRecord(game, partner);
    sSendRequest(game, player, partner);
    sSendRequest(game, partner, player);
}

void sAccept(SGAMEDATA* game, Unit* player, Unit* partner)
{
    if (sMoving(game, player) || sMoving(game, partner))
        return sSendAction(game, player, kActOffersChanged);
    if (sQuestGateClosed(game))
        return sAbort(game, player, partner, TRADE_ENDED);
    // Accepting needs TRADE_OPEN, which also enforces the lock: a locked player is in TRADE_LOCKED
    // until PlrTradeStep releases it. An item on the cursor blocks it too, as it is in neither
    // page.
    if (sWord(player, kState) != TRADE_OPEN || InventoryGetCursorItem(player->inventory))
        return sSendAction(game, player, kActOffersChanged);
    sSendAction(game, partner, kActPartnerAccepted);
    sWord(player, kState) = TRADE_ACCEPTED;
    // The exchange runs with the second acceptance. If it fails, sFail has already replaced the
    // accepted state, so both have to accept again.
    if (sWord(partner, kState) == TRADE_ACCEPTED)
        sExchange(game, player, partner);
    sWord(player, kLast) = sWord(partner, kLast) = sNow();
}
} // namespace

// Handles one trade, stash or cube command from a client. Without an operate request the client is
// just told that the trade is closed. Stash and cube actions are settled first, because their
// target is an object or an item; what remains needs a partner.
std::uint32_t PlrTradeAction(SGAMEDATA* game, Unit* player, std::uint32_t action, std::uint32_t value)
{
    if (!game || !player)
        return 1;
    std::uint32_t type = 0, id = 0;
    if (!SUnitGetOperateRequest(player, &type, &id))
    {
        sSendAction(game, player, kActClosed);
        return 0;
    }
    switch (action)
    {
    case TRADEACT_STASH_CLOSE:
    case TRADEACT_STASH_TAKE:
    case TRADEACT_STASH_PUT:
        return sStash(game, player, action, value);
    case TRADEACT_CUBE_CLOSE:
    case TRADEACT_CUBE_TRANSMUTE:
        if (type != UNIT_ITEM)
            return 3;
        if (action == TRADEACT_CUBE_CLOSE)
            PlrTradeCloseCube(game, player);
        else
            PlrTradeTransmute(game, player);
        return 0;
    default:
        break;
    }
    if (type != UNIT_PLAYER)
    {
        sSendAction(game, player, kActDone);
        return 3;
    }
    Unit* partner = sPartner(game, player);
    // The partner is gone or no longer names this player, so only this side is ended. With
    // inventory changes still pending nothing is done yet.
    if (!partner)
    {
        if (!sMoving(game, player))
            sAbort(game, player, nullptr, TRADE_REFUSED);
        return 0;
    }
    std::uint32_t& mine = sWord(player, kState);
    std::uint32_t& theirs = sWord(partner, kState);
    // While the request is unanswered no records or offered items exist, since sOpen creates the
    // records, so leaving does not have to wait for pending changes.
    const bool unanswered =
        (mine == TRADE_ASKING || mine == TRADE_ASKED) && (theirs == TRADE_ASKING || theirs == TRADE_ASKED);
    switch (action)
    {
    case TRADEACT_LEAVE:
        if (unanswered || (!sMoving(game, player) && !sMoving(game, partner)))
            sAbort(game, player, partner, TRADE_ENDED);
        sWord(player, kLast) = sWord(partner, kLast) = sNow();
        break;
    case TRADEACT_OPEN:
        sOpen(game, player, partner);
        break;
    case TRADEACT_ACCEPT:
        sAccept(game, player, partner);
        break;
    case TRADEACT_UNACCEPT:
        for (Unit* u : {player, partner})
            if (sWord(u, kState) == TRADE_ACCEPTED)
                sWord(u, kState) = TRADE_OPEN;
        sSendAction(game, player, kActOffersChanged);
        sSendAction(game, partner, kActOffersChanged);
        break;
    case TRADEACT_GOLD:
    {
        TradeOffer* offer = sOffer(game, player);
        if (!offer)
            break;
        // An offer above the gold carried is not cut down: it ends the trade, unless items are
        // still moving, in which case the command is ignored.
        if (value > sGold(player))
        {
            if (!sMoving(game, player) && !sMoving(game, partner))
                sAbort(game, player, partner, TRADE_ENDED);
            break;
        }
        // The offer is cut to what the partner can still carry: with a limit of 10000 and 9500
        // held, an offer of 800 becomes 500. Gold the partner gives in return is not counted here;
        // sExchange checks the final balances.
        const std::int64_t room = std::max<std::int64_t>(PlayerCarriedGoldLimit(partner) - sGold(partner), 0);
        offer->goldOffer = static_cast<std::uint32_t>(std::min<std::int64_t>(value, room));
        sSendGold(game, partner, 0, offer->goldOffer);
        sSendGold(game, player, 1, offer->goldOffer);
        // A changed offer is a new offer: neither acceptance stands for it.
        if (mine == TRADE_ACCEPTED || theirs == TRADE_ACCEPTED)
            sBackToTrading(game, player, partner);
        break;
    }
    default:
        break;
    }
    return 0;
}

// Advances a player's state when its trade event fires. States that need more time queue the next
// event themselves; reaching TRADE_OPEN or TRADE_NONE queues none, so the chain ends there.
void PlrTradeStep(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return;
    std::uint32_t& state = sWord(player, kState);
    TradeOffer* offer = sOffer(game, player);
    switch (state)
    {
    case TRADE_FAILED:
    case TRADE_MOVED:
    case TRADE_ENDED:
    case TRADE_LATE:
        // Adding 1 relies on the order of the state values: each of these four must be directly
        // followed by the state that continues it, so TRADE_MOVED by TRADE_MOVED2.
        state += 1;
        sQueueStep(game, player, 1);
        break;
    case TRADE_FAILED2:
        player->flagsEx &= ~kTradeFlags;
        state = TRADE_OPEN;
        break;
    case TRADE_MOVED2:
        player->flagsEx &= ~TRADE_FLAG_MOVED;
        // A lockEnd of 0 means no item was taken out of an offer, so trading resumes at once.
        // Otherwise the player is held in TRADE_LOCKED, first looked at after 125 frames and then
        // every 25.
        if (!offer || !offer->lockEnd)
            state = TRADE_OPEN;
        else
        {
            state = TRADE_LOCKED;
            sQueueStep(game, player, 125);
        }
        break;
    case TRADE_ENDED2:
    case TRADE_REFUSED2:
        player->flagsEx &= ~kTradeFlags;
        state = TRADE_NONE;
        break;
    case TRADE_LOCKED:
        // The time decides and the frames only set how often it is looked at, so a lock can last a
        // little past its end. A missing record also releases the player.
        if (!offer || static_cast<std::int32_t>(offer->lockEnd - sNow()) <= 0)
        {
            player->flagsEx &= ~kTradeFlags;
            if (offer)
                offer->lockEnd = 0;
            sSendAction(game, player, kActUnlocked);
            state = TRADE_OPEN;
        }
        else
            sQueueStep(game, player, 25);
        break;
    case TRADE_REFUSED:
        state = TRADE_REFUSED2;
        sQueueStep(game, player, 4);
        break;
    case TRADE_LATE2:
        player->flagsEx &= ~TRADE_FLAG_MOVED;
        state = TRADE_LATE3;
        sQueueStep(game, player, 5);
        break;
    case TRADE_LATE3:
    {
        std::uint32_t type = 0;
        // Uses the one-sided target so that the other player's pending changes can be waited for,
        // with a new look every 5 frames. The abort itself takes sPartner, so the other side is
        // ended only if it still names this player.
        Unit* partner = sTarget(game, player, &type);
        if (partner && type == UNIT_PLAYER && !sMoving(game, player) && !sMoving(game, partner))
        {
            sAbort(game, player, sPartner(game, player), TRADE_REFUSED);
            sWord(partner, kLast) = sNow();
        }
        else if (!partner || type != UNIT_PLAYER)
            sAbort(game, player, nullptr, TRADE_REFUSED);
        else
            sQueueStep(game, player, 5);
        break;
    }
    default:
        break;
    }
}

int PlrTradeIsEngagedWithPlayer(SGAMEDATA* game, Unit* player) { return SUnitIsEngagedWithPlayer(game, player); }

void PlrTradeCancel(SGAMEDATA* game, Unit* player)
{
    if (!game || !player)
        return;
    Unit* partner = sPartner(game, player);
    std::uint32_t type = 0;
    // A request towards a player who does not name this one back is simply cleared. sAbort clears
    // the requests itself when there is a partner.
    if (!partner && sTarget(game, player, &type) && type == UNIT_PLAYER)
        SUnitClearOperateRequest(player);
    if (partner)
        sAbort(game, player, partner, TRADE_ENDED);
    else if (sOffer(game, player))
    {
        // The partner is gone already: only this side's items go back.
        sRestore(game, player);
        sDropOffer(game, player);
    }
}

void PlrTradeCloseCube(SGAMEDATA*, Unit* player)
{
    if (player)
        SUnitClearOperateRequest(player);
}

int PlrMsgTradeAction(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size)
{
    ProtoCmdTradeAction m;
    // Only a malformed or wrong packet is refused. The result of PlrTradeAction is not passed on,
    // so a command that had no effect still counts as done.
    if (!CCmdRead(packet, size, m) || packet[0] != CCMD_TRADE_ACTION)
        return CCMD_REFUSED;
    PlrTradeAction(game, player, m.action, m.value);
    return CCMD_DONE;
}

void PlrTradeFreeGame(SGAMEDATA* game)
{
    if (!game)
        return;
    // Frees the records only; no items are returned here. Setting the pointer to null lets sBook
    // start afresh.
    delete game->tradeBook;
    game->tradeBook = nullptr;
}

void PlrTradeOnItemPlaced(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !item)
        return;
    Unit* partner = sPartner(game, player);
    TradeOffer* offer = sOffer(game, player);
    // Needs a mutual partner and an open record. The test of the page keeps an item that lies
    // elsewhere from being moved about.
    if (!partner || !offer || !partner->inventory)
    {
        // No trade to show it in: the item goes back among the player's own items.
        sSendAction(game, player, kActClosed);
        if (InventoryContainsItem(player->inventory, item) && ItemsGetInvPage(item) == TRADE_PAGE_OFFER)
        {
            InventoryRemoveItem(player->inventory, item);
            sTakeBack(game, player, item);
        }
        return;
    }
    Unit* copy = ItemsDuplicateItem(game, item, 1);
    if (copy)
    {
        // The copy belongs to the partner's view alone: the owner's client must never hear
        // of it, or it would keep a second item of its own after the trade.
        InventoryRemoveChangedItem(player->inventory, copy->unitId);
        copy->mode = ITEM_MODE_CURSOR;
        ItemsSetInvPage(copy, TRADE_PAGE_VIEW);
    }
    // The copy goes into the same cell of the view page as the original has in the offer page. If
    // that fails, the unplaced copy is removed and the trade ends, because the partner would not
    // see the full offer.
    if (!copy || ItemModePlaceInInventory(__FILE__, __LINE__, game, partner, copy->unitId,
                                          static_cast<std::int32_t>(UnitsGetStaticX(item)),
                                          static_cast<std::int32_t>(UnitsGetStaticY(item)), 0, 1, nullptr) != 1)
    {
        if (copy)
            ItemsRemoveItem(game, copy);
        return sAbort(game, player, partner, TRADE_ENDED);
    }
    offer->nodes.insert(offer->nodes.begin(), TradeNode{item->unitId, copy->unitId});
    // An added item changes what was accepted, so both acceptances and both gold offers are
    // cleared.
    if (sWord(player, kState) == TRADE_ACCEPTED || sWord(partner, kState) == TRADE_ACCEPTED)
    {
        sClearGold(game, player, partner);
        sBackToTrading(game, player, partner);
    }
}

int PlrTradePlaceInInventory(const char* sourceName, int line, SGAMEDATA* game, Unit* unit, std::uint32_t itemId,
                             std::int32_t x, std::int32_t y, int findFreeSpot, int mark, Inventory* inventory)
{
    if (ItemModePlaceInInventory(sourceName, line, game, unit, itemId, x, y, findFreeSpot, mark, inventory) != 1)
        return 0;
    // The item is looked up only after the placement succeeded, and its page then tells whether it
    // has entered an offer.
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (unit->unitType == UNIT_PLAYER && item && ItemsGetInvPage(item) == TRADE_PAGE_OFFER)
        PlrTradeOnItemPlaced(game, unit, item);
    return 1;
}

int PlrTradeTakeToCursor(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, int* outReason, int mark, int leaving,
                         Inventory* inventory, int evenWithCursorItem)
{
    if (ItemModeTakeToCursor(game, unit, itemId, outReason, mark, leaving, inventory, evenWithCursorItem) != 1)
        return 0;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    // The item is on the cursor by now, so the page it came from is read from its saved page. Only
    // a player's take with mark equal to 1 is reported as leaving the offer.
    if (mark == 1 && unit->unitType == UNIT_PLAYER && item && ItemsGetSavedPage(item) == TRADE_PAGE_OFFER)
        PlrTradeOnItemRemoved(game, unit, item);
    return 1;
}

void PlrTradeOnItemRemoved(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !item)
        return;
    Unit* partner = sPartner(game, player);
    TradeOffer* offer = sOffer(game, player);
    // The partner may be null here, which sOffer accepts; the test that follows catches it.
    TradeOffer* other = sOffer(game, partner);
    if (!partner || !offer || !other)
        return sSendAction(game, player, kActClosed);
    auto node = std::find_if(offer->nodes.begin(), offer->nodes.end(),
                             [&](const TradeNode& n) { return n.itemId == item->unitId; });
    if (node != offer->nodes.end())
    {
        // The partner's copy leaves the game with the node, so nothing is left behind.
        Unit* copy = SUnitFindUnit(game, UNIT_ITEM, node->copyId);
        if (copy && InventoryContainsItem(partner->inventory, copy))
            ItemModeDestroyInventoryItem(game, partner, copy, 1);
        offer->nodes.erase(node);
    }
    // Taking an item out locks accepting for both players, so neither can accept at once an offer
    // that has just become smaller. The wait is enforced when TRADE_MOVED2 finds this value.
    offer->lockEnd = other->lockEnd = sNow() + TRADE_LOCK_MS;
    sSendAction(game, player, kActLocked);
    sSendAction(game, partner, kActLocked);
    if (sWord(player, kState) == TRADE_ACCEPTED || sWord(partner, kState) == TRADE_ACCEPTED)
    {
        sClearGold(game, player, partner);
        sBackToTrading(game, player, partner);
    }
}

int PlrTradeItemMoveAllowed(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return 0;
    std::uint32_t& state = sWord(player, kState);
    std::uint32_t type = 0, id = 0;
    // With no target, or none that is still another player in the game, items may move unless a
    // trade is still winding down. This relies on the states from TRADE_FAILED upwards being the
    // unsettled ones.
    if (!SUnitGetOperateRequest(player, &type, &id))
        return state < TRADE_FAILED ? 1 : 0;
    if (type != UNIT_PLAYER)
        return 1;
    Unit* partner = SUnitFindUnit(game, type, id);
    if (!partner || partner == player)
        return state < TRADE_FAILED ? 1 : 0;
    if (!sOffer(game, partner) || !sOffer(game, player) || sQuestGateClosed(game) ||
        ((player->flagsEx | partner->flagsEx) & TRADE_FLAG_SETTLING))
        return 0;
    // Has to be worked out before the loop below, because state refers to the very word which that
    // loop overwrites.
    int allowed = state != TRADE_ACCEPTED ? 1 : 0;
    if (item && ItemsIsQuestItem(item))
    {
        // A cube with something in its page cannot be offered. Another quest item is refused if
        // the partner already has one with the same code, the same rule that sCanTakeOffer applies
        // again at the exchange.
        if (ItemsGetCode(item) == kCubeCode && !sPageItems(player, TRADE_PAGE_CUBE).empty())
        {
            PlrTradeSendEvent(game, player, PLAYER_EVENT_TRADE_CUBE_FULL, nullptr);
            allowed = 0;
        }
        else if (ItemsFindUnitItemByCode(game, partner, ItemsGetCode(item)))
            allowed = 0;
    }
    else if (item && ItemsTestFlag(item, ITEMFLAG_MONSTER_GEAR))
        allowed = 0;
    // This happens even when the move is refused: both sides go to TRADE_MOVED, so a standing
    // acceptance is withdrawn by the attempt itself, and the step events bring them back to
    // trading.
    player->flagsEx |= TRADE_FLAG_MOVED;
    for (Unit* u : {player, partner})
    {
        sWord(u, kState) = TRADE_MOVED;
        sRestartSteps(game, u);
        sSendAction(game, u, kActOffersChanged);
    }
    return allowed;
}

int PlrTradeMayChangeEquipment(SGAMEDATA* game, Unit* player)
{
    // Outside a trade with a player equipment may always change. During one, a single item in a
    // belt node is enough to forbid it.
    if (!PlrTradeIsEngagedWithPlayer(game, player) || !player->inventory)
        return 1;
    for (Unit* item = InventoryGetFirstItem(player->inventory); item; item = InventoryGetNextItem(item))
        if (InventoryGetItemNodeKind(item) == INVNODE_BELT)
            return 0;
    return 1;
}

bool PlrTradeGetRollbackItems(Unit* player, std::vector<CharItem>* out)
{
    // Hands out the items as they were when the trade opened, whatever has been offered since.
    // False means there is no open record, and out is then left untouched.
    const TradeOffer* offer = player ? sOffer(player->game, player) : nullptr;
    if (!offer || !out)
        return false;
    *out = offer->image;
    return true;
}

std::uint32_t PlrTradeOperateStash(const ObjectOperateParams& p)
{
    Unit* player = p.operator_;
    if (!p.object || p.object->classId != STASH_OBJECT_CLASS || !player || player->unitType != UNIT_PLAYER ||
        !sInTown(player) || !sInTown(p.object))
        return 0;
    // The request is what sStash later checks to find the stash. The client is told to show it
    // only after the class, player and town tests have passed.
    SUnitSetOperateRequest(player, UNIT_OBJECT, p.object->unitId);
    sSendAction(p.game, player, kActStash);
    return 0;
}

void PlrTradeInstallStash() { ObjModeSetOperateRow(OBJECT_OPERATE_STASH, PlrTradeOperateStash); }

void PlrTradeSetTickSource(std::uint32_t (*ticks)()) { sTicks = ticks; }

TradeSaveWindows PlrTradeGetSaveWindows() { return sWindows; }
