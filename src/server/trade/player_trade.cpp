#include "server/trade/player_trade.h"

#include <algorithm>
#include <map>

#include "model/player_data.h"
#include "levels/dungeon.h"
#include "model/stat_list.h"
#include "model/unit.h"
#include "model/unit_position.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/gold.h"
#include "server/message_blocks.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server/trade/player_death.h"
#include "server/trade/cube.h"

// What a player offers while a trade is open; the gold at the start lets a failed exchange
// be told apart from one that never began.
struct TradeOffer
{
    std::uint32_t goldOffer = 0;
    std::uint32_t goldAtStart = 0;
};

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
                       kActStash = 16;

std::uint32_t& sWord(Unit* player, int slot) { return UnitsGetTypeData(player)->trade[slot]; }
std::uint32_t sNow() { return GetTickCount(); }

TradeBook* sBook(SGAMEDATA* game)
{
    if (!game->tradeBook)
        game->tradeBook = new TradeBook;
    return game->tradeBook;
}
TradeOffer* sOffer(SGAMEDATA* game, Unit* player)
{
    if (!game->tradeBook)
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
        const std::uint8_t m[2] = {SCMD_TRADE_ACTION, code};
        SCmdQueueMessage(c, m, sizeof m);
    }
}
void sSendGold(SGAMEDATA* game, Unit* player, std::uint8_t side, std::uint32_t amount)
{
    if (GameClient* c = SUnitGetPlayerClient(game, player))
    {
        std::uint8_t m[6] = {SCMD_TRADE_GOLD, side};
        WriteLe32(m + 2, amount);
        SCmdQueueMessage(c, m, sizeof m);
    }
}

bool sInTown(Unit* unit) { return DungeonIsTownRoom(UnitsGetRoom(unit)); }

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
    Unit* other = sTarget(game, player, &type);
    if (!other || type != UNIT_PLAYER || other == player)
        return nullptr;
    std::uint32_t back = 0;
    return sTarget(game, other, &back) == player ? other : nullptr;
}

// Ends the trade for both: the offers are dropped, nothing moved, both told.
void sAbort(SGAMEDATA* game, Unit* player, Unit* partner, std::uint32_t state)
{
    for (Unit* u : {player, partner})
    {
        if (!u)
            continue;
        SUnitClearOperateRequest(u);
        sDropOffer(game, u);
        sWord(u, kState) = u == player ? state : TRADE_ENDED;
        sWord(u, kLast) = sNow();
        sSendAction(game, u, kActClosed);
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

// Both offers are checked before any gold moves, so the exchange is all or nothing.
void sExchange(SGAMEDATA* game, Unit* player, Unit* partner)
{
    TradeOffer* mine = sOffer(game, player);
    TradeOffer* theirs = sOffer(game, partner);
    if (!mine || !theirs)
        return sAbort(game, player, partner, TRADE_REFUSED);
    const std::int64_t give = mine->goldOffer, take = theirs->goldOffer;
    const std::int64_t mineAfter = sGold(player) - give + take, theirsAfter = sGold(partner) - take + give;
    const bool mineFits = mineAfter <= PlayerCarriedGoldLimit(player);
    const bool theirsFits = theirsAfter <= PlayerCarriedGoldLimit(partner);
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
        mine->goldOffer = theirs->goldOffer = 0;
        for (Unit* u : {player, partner})
        {
            sSendGold(game, u, 0, 0);
            sSendGold(game, u, 1, 0);
        }
        sBackToTrading(game, player, partner);
        return;
    }
    PlayerSetCarriedGold(player, mineAfter);
    PlayerSetCarriedGold(partner, theirsAfter);
    for (Unit* u : {player, partner})
    {
        SUnitClearOperateRequest(u);
        sDropOffer(game, u);
        sWord(u, kState) = TRADE_ENDED;
        sWord(u, kLast) = sNow();
        sSendAction(game, u, kActDone);
    }
}

std::uint32_t sStash(SGAMEDATA* game, Unit* player, std::uint32_t action, std::uint32_t value)
{
    std::uint32_t type = 0;
    Unit* stash = sTarget(game, player, &type);
    if (!stash || type != UNIT_OBJECT)
        return 1;
    if (stash->classId != STASH_OBJECT_CLASS || !sInTown(player) || !sInTown(stash))
        return 0;
    const std::int64_t carried = sGold(player), kept = StatsGetUnitStat(player, PLRSTAT_STASH_GOLD, 0);
    if (action == TRADEACT_STASH_CLOSE)
        SUnitClearOperateRequest(player);
    else if (action == TRADEACT_STASH_PUT && value >= 1 && value <= carried)
    {
        std::int64_t move = value;
        if (kept + move > PLAYER_STASH_GOLD_MAX)
            move = std::max<std::int64_t>(PLAYER_STASH_GOLD_MAX - kept, 0);
        PlayerSetCarriedGold(player, carried - move);
        PlayerSetStashGold(player, kept + move);
    }
    else if (action == TRADEACT_STASH_TAKE && value >= 1 && value <= kept)
    {
        if (carried + value > PlayerCarriedGoldLimit(player))
            return 0; // too heavy: nothing moves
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

void PlrTradeRequest(SGAMEDATA* game, Unit* player, Unit* target)
{
    if (!game || !player || !target || player == target || target->unitType != UNIT_PLAYER)
        return;
    const std::uint32_t now = sNow();
    if (sWord(target, kState) != TRADE_NONE && sWord(target, kState) != TRADE_ENDED2)
        return;
    if (now - sWord(target, kLast) < TRADE_PAUSE_MS || now - sWord(player, kLast) < TRADE_PAUSE_MS)
        return;
    if (sWord(player, kState) != TRADE_NONE || !sInTown(player) || !sInTown(target))
        return;
    // A player already operating something (a stash, the cube, another trade) is busy.
    std::uint32_t type = 0, id = 0;
    if (SUnitGetOperateRequest(player, &type, &id) || SUnitGetOperateRequest(target, &type, &id))
        return;
    SUnitSetOperateRequest(player, UNIT_PLAYER, target->unitId);
    SUnitSetOperateRequest(target, UNIT_PLAYER, player->unitId);
    sSendAction(game, player, kActAsked);
    sSendAction(game, target, kActBeingAsked);
    sWord(player, kState) = TRADE_ASKING;
    sWord(target, kState) = TRADE_ASKED;
}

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
    if (!partner)
    {
        sAbort(game, player, nullptr, TRADE_REFUSED);
        return 0;
    }
    std::uint32_t& mine = sWord(player, kState);
    std::uint32_t& theirs = sWord(partner, kState);
    switch (action)
    {
    case TRADEACT_LEAVE:
        sAbort(game, player, partner, TRADE_ENDED);
        break;
    case TRADEACT_OPEN:
        if (mine != TRADE_ASKED || theirs != TRADE_ASKING)
        {
            sAbort(game, player, partner, TRADE_REFUSED);
            break;
        }
        for (Unit* u : {player, partner})
        {
            TradeOffer offer;
            offer.goldAtStart = static_cast<std::uint32_t>(sGold(u));
            sBook(game)->offers[u->unitId] = offer;
        }
        sBackToTrading(game, player, partner);
        break;
    case TRADEACT_ACCEPT:
        if (mine != TRADE_OPEN && mine != TRADE_ACCEPTED)
        {
            sSendAction(game, player, kActOffersChanged);
            break;
        }
        mine = TRADE_ACCEPTED;
        sSendAction(game, partner, kActPartnerAccepted);
        if (theirs == TRADE_ACCEPTED)
            sExchange(game, player, partner);
        break;
    case TRADEACT_UNACCEPT:
        if (mine == TRADE_ACCEPTED || theirs == TRADE_ACCEPTED)
            sBackToTrading(game, player, partner);
        break;
    case TRADEACT_GOLD:
    {
        TradeOffer* offer = sOffer(game, player);
        if (!offer || (mine != TRADE_OPEN && mine != TRADE_ACCEPTED))
            break;
        if (value > sGold(player))
        {
            sAbort(game, player, partner, TRADE_ENDED);
            break;
        }
        const std::int64_t room = std::max<std::int64_t>(PlayerCarriedGoldLimit(partner) - sGold(partner), 0);
        offer->goldOffer = static_cast<std::uint32_t>(std::min<std::int64_t>(value, room));
        sSendGold(game, partner, 0, offer->goldOffer);
        sSendGold(game, player, 1, offer->goldOffer);
        if (mine == TRADE_ACCEPTED || theirs == TRADE_ACCEPTED)
            sBackToTrading(game, player, partner);
        break;
    }
    default:
        break;
    }
    return 0;
}

void PlrTradeStep(SGAMEDATA*, Unit* player)
{
    std::uint32_t& state = sWord(player, kState);
    if (state == TRADE_ENDED || state == TRADE_REFUSED)
        state += 1;
    else if (state == TRADE_ENDED2 || state == TRADE_REFUSED2)
        state = TRADE_NONE;
}

int PlrTradeIsEngagedWithPlayer(SGAMEDATA* game, Unit* player)
{
    std::uint32_t type = 0;
    return sTarget(game, player, &type) && type == UNIT_PLAYER ? 1 : 0;
}

void PlrTradeCancel(SGAMEDATA* game, Unit* player)
{
    if (!game || !player)
        return;
    Unit* partner = sPartner(game, player);
    std::uint32_t type = 0;
    if (!partner && sTarget(game, player, &type) && type == UNIT_PLAYER)
        SUnitClearOperateRequest(player);
    if (partner)
        sAbort(game, player, partner, TRADE_ENDED);
}

void PlrTradeCloseCube(SGAMEDATA*, Unit* player)
{
    if (player)
        SUnitClearOperateRequest(player);
}

int PlrMsgTradeAction(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size)
{
    if (size != 7 || !packet || packet[0] != CCMD_TRADE_ACTION)
        return CCMD_REFUSED;
    PlrTradeAction(game, player, ReadLe16(packet + 1), ReadLe32(packet + 3));
    return CCMD_DONE;
}

void PlrTradeFreeGame(SGAMEDATA* game)
{
    if (!game)
        return;
    delete game->tradeBook;
    game->tradeBook = nullptr;
}
