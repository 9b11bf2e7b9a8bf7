// Trade commands from three hostile clients of one game: the input is a script of
// {player, op, length, bytes} records; ops send a trade command, ask another player to
// trade, step the players' trade states, let time pass, move an item into or out of the
// offer page or let a player leave. Nothing may crash or leak, the gold the players carry
// never changes in sum, each of the players' own items stays held exactly once, no copy
// shown to a partner outlives its offer, no player trades with itself, and every message
// the clients get must be one the transport can measure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "levels/drlg/drlg_types.h"
#include "model/items/inventory.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "model/items/item_data.h"
#include "server/act_rooms.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/players/client_commands.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/social/relations.h"
#include "server/timed_events.h"
#include "server/trade/player_death.h"
#include "server/trade/player_trade.h"
#include "hosted_world.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

namespace
{
constexpr int kPlayers = 3;

void sFree(SGAMEDATA* game, Unit* u)
{
    PlrTradeCancel(u->game, u);
    PartyPlayerLeaves(u->game, u);
    server_fuzz::FreeBarePlayer(game, u);
}

std::int64_t sGold(Unit* const* players)
{
    std::int64_t sum = 0;
    for (int i = 0; i < kPlayers; ++i)
        if (players[i])
            sum += StatsGetUnitStat(players[i], PLRSTAT_GOLD, 0);
    return sum;
}

std::vector<Unit*> sPage(Unit* u, std::uint8_t page)
{
    std::vector<Unit*> out;
    for (Unit* item = InventoryGetFirstItem(u->inventory); item; item = InventoryGetNextItem(item))
        if (InventoryGetItemNodeKind(item) == INVNODE_PAGE && ItemsGetInvPage(item) == page)
            out.push_back(item);
    return out;
}

// Each owned item in exactly one player's inventory or cursor; a view page only while its
// holder trades.
void sCheckItems(SGAMEDATA* game, Unit* const* players, const std::vector<std::uint32_t>& ids)
{
    for (std::uint32_t id : ids)
    {
        Unit* item = SUnitFindUnit(game, UNIT_ITEM, id);
        if (!item)
            continue; // left the game with its leaving owner
        int held = item->mode == ITEM_MODE_ON_FLOOR ? 1 : 0;
        for (int i = 0; i < kPlayers; ++i)
            if (players[i] && (InventoryContainsItem(players[i]->inventory, item) ||
                               InventoryGetCursorItem(players[i]->inventory) == item))
                ++held;
        if (held != 1)
            __builtin_trap();
    }
    for (int i = 0; i < kPlayers; ++i)
        if (players[i] && !PlrTradeIsEngagedWithPlayer(game, players[i]) &&
            !sPage(players[i], TRADE_PAGE_VIEW).empty())
            __builtin_trap();
}

// The client's two steps of moving an item: onto the cursor, then into the other page.
void sMoveItem(SGAMEDATA* game, Unit* u, std::uint8_t from, std::uint8_t to, std::uint8_t pick)
{
    const std::vector<Unit*> items = sPage(u, from);
    if (items.empty() || !PlrTradeItemMoveAllowed(game, u, nullptr))
        return;
    Unit* item = items[pick % items.size()];
    int reason = 0;
    if (PlrTradeTakeToCursor(game, u, item->unitId, &reason, 1, 0, nullptr, 0) != 1)
        return;
    ItemsSetInvPage(item, to);
    if (PlrTradePlaceInInventory(__FILE__, __LINE__, game, u, item->unitId, 0, 0, 1, 1, nullptr) != 1)
    {
        ItemsSetInvPage(item, from);
        PlrTradePlaceInInventory(__FILE__, __LINE__, game, u, item->unitId, 0, 0, 1, 1, nullptr);
    }
}

void sCheck(SGAMEDATA* game)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
    {
        if (Unit* u = c->playerUnit)
        {
            std::uint32_t type = 0, id = 0;
            if (SUnitGetOperateRequest(u, &type, &id) && type == UNIT_PLAYER && id == u->unitId)
                __builtin_trap();
        }
        server_fuzz::CheckQueuedMessages(c);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    server_fuzz::HostedWorld hosted(2, sFree);
    SGAMEDATA* game = hosted.game;
    if (!game)
        return 0;
    hosted.LendTownLevel();
    ServerTestRooms& world = hosted.rooms;

    const char* names[kPlayers] = {"Aldric", "Berit", "Cato"};
    Unit* players[kPlayers] = {};
    for (int i = 0; i < kPlayers; ++i)
        players[i] = server_fuzz::JoinStandingPlayer(game, static_cast<std::uint8_t>(i + 1), names[i],
                                                     world.rooms[0].get(), 5 + 10 * i, 10, 9 + i, 40000 * (i + 1));
    std::vector<std::uint32_t> ids;
    for (Unit* u : players)
        for (const char* code : {"hlm", "rin", "amu"})
        {
            const std::int32_t cls = u ? ItemsClassOfCode(code) : -1;
            Unit* item = cls >= 0 ? ItemsCreateItemFromClass(u, cls, game, ITEM_MODE_CURSOR, ITEM_QUALITY_NORMAL,
                                                             1, 1, 1, 0, 0, 0)
                                  : nullptr;
            if (!item)
                continue;
            ItemsSetInvPage(item, 0);
            if (PlrTradePlaceInInventory(__FILE__, __LINE__, game, u, item->unitId, 0, 0, 1, 1, nullptr) == 1)
                ids.push_back(item->unitId);
            InvModeResetChangedItems(game, u);
        }

    std::int64_t gold = sGold(players);
    std::size_t at = 0;
    while (at + 3 <= size)
    {
        const int who = data[at] % kPlayers;
        const std::uint8_t op = data[at + 1];
        std::size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        Unit* player = players[who];
        Unit* other = players[((op >> 5) & 3) % kPlayers];
        switch (op & 7)
        {
        case 1:
            if (player && other)
                PlrTradeRequest(game, player, other);
            break;
        case 2:
            if (player && other)
                PlrMsgInteractWithUnit(player, UNIT_PLAYER, other->unitId, 0, game);
            break;
        case 3:
            for (Unit* p : players)
                if (p)
                {
                    InvModeResetChangedItems(game, p);
                    PlrTradeStep(game, p);
                }
            break;
        case 5:
            if (player)
            {
                const std::uint8_t pick = length ? data[at] : 0;
                if (op & 8)
                    sMoveItem(game, player, TRADE_PAGE_OFFER, 0, pick);
                else
                    sMoveItem(game, player, 0, TRADE_PAGE_OFFER, pick);
            }
            break;
        case 4:
            // The five-second rule runs on the real clock; the script moves the marks back.
            for (Unit* p : players)
                if (p)
                    UnitsGetTypeData(p)->trade[2] -= 1000u * length;
            break;
        case 6:
            if (player && length == 0)
            {
                std::erase_if(ids,
                              [&](std::uint32_t id)
                              {
                    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id);
                    return item && (InventoryContainsItem(player->inventory, item) ||
                                    InventoryGetCursorItem(player->inventory) == item);
                });
                gold -= StatsGetUnitStat(player, PLRSTAT_GOLD, 0);
                ClientsRemoveClient(game, who + 1, 0);
                players[who] = nullptr;
            }
            break;
        default:
            if (player)
            {
                std::uint8_t packet[1 + 255] = {CCMD_TRADE_ACTION};
                std::memcpy(packet + 1, data + at, length);
                PlrMsgRunCommand(game, player, packet, static_cast<int>(length + 1));
            }
            break;
        }
        at += length;
        if (sGold(players) != gold)
            __builtin_trap();
        sCheck(game);
        sCheckItems(game, players, ids);
    }

    return 0;
}
