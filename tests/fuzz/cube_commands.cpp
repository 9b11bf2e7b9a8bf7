// Cube commands from two hostile clients of one game, each holding a cube and a handful of
// items: the input is a script of {player, op, length, bytes} records; ops put an item
// into a cube, transmute, close, open another unit as the cube, take an item to the cursor
// or send any item command. Nothing may crash or leak, every item stays in exactly one
// place, and an item only vanishes when it lay in the cube that was transmuted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "server/act_rooms.h"
#include "server/items/drop_classes.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/players/client_commands.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/trade/cube.h"
#include "server/trade/player_trade.h"
#include "hosted_world.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

namespace
{
// Sets up one hosted game with two players, hands out the items through sGive and replays the
// script one record at a time. After each record sOnePlace walks every item in the game and
// rebuilds two sets: all live ids, and those on the cube page. They are compared with the sets
// from before the record, and a loss that the record does not explain traps. The sets are then
// swapped, so each record is judged only against the state just before it.
constexpr int kPlayers = 2;
// Codes are four characters, padded with spaces. Position matters: entries 1 to 3 start on the
// cube page, the others on page 0.
const char* const kCodes[] = {"box ", "gcr ", "gcr ", "gcr ", "r01 ", "r01 ",
                              "hax ", "gld ", "amu ", "rin ", "gfr ", "key "};

// An open trade is cancelled first, while the player it involves still exists.
void sFree(SGAMEDATA* game, Unit* u)
{
    PlrTradeCancel(u->game, u);
    server_fuzz::FreeBarePlayer(game, u);
}

// Creates the item in cursor mode and marks it stored, with its page and owner, only after it has
// found a spot.
void sGive(SGAMEDATA* game, Unit* player, const char* code, std::uint8_t page)
{
    Unit* item =
        ItemsCreateItemFromClass(player, ItemsClassOfCode(code), game, ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
    if (!item)
        return;
    const std::int32_t layout = UnitsGetInventoryRecordIndex(player, page, 1);
    if (InventoryPlaceInFreeSpot(player->inventory, item, layout, page) != 1)
    {
        // With no free spot the item is removed from the game; left behind without a holder, it
        // would fail the check in sOnePlace.
        ItemsRemoveItem(game, item);
        return;
    }
    item->mode = ITEM_MODE_STORED;
    ItemsSetInvPage(item, page);
    ItemsSetOwnerId(item, player->unitId);
}

// Every live item in one place: a player's chain or cursor, an item's sockets.
bool sOnePlace(SGAMEDATA* game, Unit* const* players, std::set<std::uint32_t>* ids, std::set<std::uint32_t>* cube)
{
    // The caller swaps and reuses these sets, so they still hold ids of an earlier record. After a
    // false return they are only partly filled.
    ids->clear();
    cube->clear();
    for (Unit* head : game->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
        {
            // A failed insert means the same id turned up twice in the hash.
            if (!ids->insert(u->unitId).second)
                return false;
            const ItemData* d = ItemsData(u);
            if (!d || !d->holder)
            {
                // An item without a holder must lie on the floor and have a room.
                if (u->mode != ITEM_MODE_FLOOR || !UnitsGetRoom(u))
                    return false;
                continue;
            }
            // A holder owned by another item counts as a socket. If the holder is a player's
            // inventory, the loop replaces that answer: the item must be in the chain or on the
            // cursor. Any other holder leaves held false.
            bool held = d->holder->owner && d->holder->owner->unitType == UNIT_ITEM;
            for (int i = 0; i < kPlayers; ++i)
                if (players[i] && d->holder == players[i]->inventory)
                    held = InventoryContainsItem(players[i]->inventory, u) ||
                           InventoryGetCursorItem(players[i]->inventory) == u;
            if (!held)
                return false;
            if (ItemsGetInvPage(u) == CUBE_PAGE)
                cube->insert(u->unitId);
        }
    // The inventories must also pass their own check, which the walk over single items does not
    // cover.
    for (int i = 0; i < kPlayers; ++i)
        if (players[i] && !InventoryCheck(players[i]->inventory))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    server_fuzz::HostedWorld hosted(1, sFree);
    SGAMEDATA* game = hosted.game;
    if (!game)
        return 0;
    game->expansion = 1;
    ServerTestRooms& world = hosted.rooms;

    // A slot stays null when its client or unit could not be made; later uses test for that.
    Unit* players[kPlayers] = {};
    for (int i = 0; i < kPlayers; ++i)
    {
        // The hosted world already has client 1, so only the second one is added here. The units
        // stand at x 5 and 15.
        GameClient* c = i == 0 ? ClientsFindInGame(game, 1) : ClientsNewClient(game, 2, 1, "Berit", "", 0, 0);
        Unit* u = c ? SUnitCreateUnit(UNIT_PLAYER, 1, 5 + 10 * i, 10, game, world.rooms[0].get(),
                                      SUNIT_CREATE_PLACE, PLRMODE_STAND, 0)
                    : nullptr;
        if (!u)
            continue;
        StatsSetUnitStat(u, 12, 10, 0);
        c->playerUnit = u;
        c->state = CLIENT_IN_GAME;
        players[i] = u;
        for (std::size_t k = 0; k < sizeof kCodes / sizeof kCodes[0]; ++k)
            sGive(game, u, kCodes[k], k >= 1 && k <= 3 ? CUBE_PAGE : 0);
    }

    std::set<std::uint32_t> ids, cube, idsAfter, cubeAfter;
    // Checks the set-up itself and records the ids that the first script record is compared with.
    if (!sOnePlace(game, players, &ids, &cube))
        __builtin_trap();
    std::size_t at = 0;
    while (at + 3 <= size)
    {
        const int who = data[at] % kPlayers;
        const std::uint8_t op = data[at + 1];
        std::size_t length = data[at + 2];
        at += 3;
        // A length beyond the input is cut to what is left: 200 with 10 bytes remaining becomes
        // 10. The copy below and the final advance rely on this.
        if (length > size - at)
            length = size - at;
        server_fuzz::Reader in{data + at, length};
        Unit* player = players[who];
        bool transmute = false;
        if (player)
            switch (op & 7)
            {
            case 0:
            {
                std::uint8_t packet[9] = {CCMD_ITEM_CMD_2A};
                WriteLe32(packet + 1, in.Take(4));
                WriteLe32(packet + 5, in.Take(4));
                PlrMsgRunCommand(game, player, packet, 9);
                break;
            }
            case 1:
            {
                std::uint8_t packet[7] = {CCMD_TRADE_ACTION};
                // Bit 3 of op picks the action: 0x01 transmutes, 0x09 closes.
                WriteLe16(packet + 1, (op & 8) ? TRADEACT_CUBE_CLOSE : TRADEACT_CUBE_TRANSMUTE);
                WriteLe32(packet + 3, in.Take(4));
                transmute = true;
                PlrMsgRunCommand(game, player, packet, 7);
                break;
            }
            case 2:
                // Bits 4 to 6 of op give the request's second argument: 0x52 lands in this case
                // and passes 5.
                SUnitSetOperateRequest(player, (op >> 4) & 7, in.Take(4));
                break;
            case 3:
            {
                int reason = 0;
                ItemModeTakeToCursor(game, player, in.Take(4), &reason, 1, 0, nullptr, 0);
                break;
            }
            default:
            {
                // An item command with the script's bytes (not the stack merge, which may end a unit).
                static constexpr std::uint8_t kIds[] = {0x17, 0x18, 0x19, 0x1A, 0x1C, 0x1D,
                                                        0x1F, 0x22, 0x23, 0x24, 0x25, 0x2A};
                // Length came from a single byte, so the id and at most 255 bytes of body fit. Op
                // 0x1C, for example, takes this branch and sends kIds[3], 0x1A.
                std::uint8_t packet[1 + 255] = {kIds[(op >> 3) % sizeof kIds]};
                std::memcpy(packet + 1, data + at, length);
                PlrMsgRunCommand(game, player, packet, static_cast<int>(length + 1));
                break;
            }
            }
        // Skips the whole body however much of it the command used, and also when the player is
        // missing, so the next header is found.
        at += length;
        if (!sOnePlace(game, players, &idsAfter, &cubeAfter))
            __builtin_trap();
        // New ids are accepted. A missing id passes only if the record's op & 7 was 1 and the item
        // was on a cube page beforehand; one lost from page 0 traps.
        for (std::uint32_t id : ids)
            if (!idsAfter.count(id) && !(transmute && cube.count(id)))
                __builtin_trap();
        ids.swap(idsAfter);
        cube.swap(cubeAfter);
        // Both clients are checked, not just the sender, since a command may queue messages for
        // the other player too.
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
            server_fuzz::CheckQueuedMessages(c);
    }

    return 0;
}
