// Item commands with hostile bytes: two players in a game of hand-made rooms hold items in
// their grids, bodies, belts and cursors and more lie on the floor, identified or not, with
// sockets and charges; the input picks commands (moving and using items), ids (held,
// another's, absent) and values. Nothing may crash or reach a fatal check, and after every
// command each item is in exactly one place and no quantity or socket count leaves its range.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "server/act_rooms.h"
#include "server/game/host_messages.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_units.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server_fuzz.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
using server_fuzz::Reader;


// Walks the game's item hash and aborts as soon as a rule is broken. It runs once after setup and
// again after each command, so a failure points at the step just taken.
void sPlaces(SGAMEDATA* game, Unit* const* players)
{
    for (int i = 0; i < 2; ++i)
        if (!InventoryCheck(players[i]->inventory))
            std::abort();
    for (Unit* head : game->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
        {
            // A unit without item data has no holder to look at, so it is passed over.
            const ItemData* d = ItemsData(u);
            if (!d)
                continue;
            // The two terms must add up to exactly 1: a sum of 0 is an item lost by everyone, and
            // 2 is one that lies in a room while an inventory still holds it.
            const int places = (u->mode == ITEM_MODE_FLOOR && UnitsGetRoom(u) ? 1 : 0) + (d->holder ? 1 : 0);
            // Starting quantities may lie above the maximum stack; none may go below 0.
            if (places != 1 || StatsGetUnitStat(u, 70, 0) < 0)
                std::abort();
            // Only items flagged as socketed are compared, and fewer fillings than sockets is
            // fine.
            if (u->inventory && ItemsTestFlag(u, ITEMFLAG_SOCKETED) &&
                InventoryGetSocketedCount(u->inventory) > ItemsGetSocketCount(u))
                std::abort();
        }
}

// The input picks from these by index. A code that yields no item is skipped by the setup loop.
const char* const kCodes[] = {"hlm", "cap", "hax", "buc", "rin", "amu", "key", "aqv", "box", "gld", "hp1",
                              "mp1", "rvs", "isc", "tsc", "ibk", "tbk", "gcv", "r01", "r04", "xyz", "jew"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size > 4096)
        return 0;
    server_fuzz::Session session;
    SGAMEDATA* game = session.HostGame("A");
    if (!game)
        return 0;
    game->expansion = 1;
    // Static, so the table outlives the registration below and is still there when the units are
    // removed at the end.
    static const SUnitTypeHooks playerHooks{server_fuzz::InitBarePlayer, nullptr, server_fuzz::FreeBarePlayer,
                                            nullptr, nullptr};
    SUnitSetTypeHooks(UNIT_PLAYER, &playerHooks);
    ItemsInstallUnitHooks();
    ServerTestRooms world;
    world.Make(3, 40);
    // The rooms need their collision maps before the players and floor items are put into them.
    for (auto& r : world.rooms)
        CollisnAllocRoomMap(0, r.get());
    // The game only borrows this act, which belongs to world.
    game->acts[0] = world.act.get();

    Reader in{data, size};
    Unit* players[2] = {
        SUnitCreateUnit(UNIT_PLAYER, 1, 20, 20, game, world.rooms[0].get(), SUNIT_CREATE_PLACE, 1, 0),
        SUnitCreateUnit(UNIT_PLAYER, 1, 23, 20, game, world.rooms[0].get(), SUNIT_CREATE_PLACE, 1, 0)};
    std::vector<std::uint32_t> ids;
    // If either player could not be made, the run goes straight to the teardown, which is needed
    // all the same.
    if (players[0] && players[1])
    {
        for (Unit* p : players)
            StatsSetUnitStat(p, 12, 10, 0);
        // The item states: each item the input names goes to a grid, the body, the cursor or
        // the floor.
        for (std::uint32_t n = in.Take(1) % 24; n; --n)
        {
            // Bit 0 picks the owner and the rest the code: 7 gives players[1] and entry 3, "buc".
            const std::uint32_t pick = in.Take(1);
            Unit* owner = players[pick & 1];
            const std::int32_t cls =
                DataTblsGetItemIndexFromCode(ExcelMakeCode(kCodes[(pick >> 1) % std::size(kCodes)]));
            Unit* item = ItemsCreateItemFromClass(owner, cls, game, ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
            if (!item)
                continue;
            // Ids are never taken off this list, so a command may also name an item that an
            // earlier one removed.
            ids.push_back(item->unitId);
            const std::uint32_t where = in.Take(1);
            // Bit 0x80 leaves the item unidentified, 0x40 gives it 1 to 3 sockets and 0x20 sets
            // stat 204. For example, 0x45 is an identified item with 1 socket, as 69 % 3 is 0.
            const std::uint32_t state = in.Take(1);
            ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, (state & 0x80) ? 0 : 1);
            if (state & 0x40)
                ItemsSetSocketCountRaw(item, 1 + static_cast<std::int32_t>(state % 3));
            if (state & 0x20)
                StatsSetUnitStat(item, 204, static_cast<std::int32_t>(in.Take(2)),
                                 static_cast<std::uint16_t>(in.Take(2)));
            // Stays false when the chosen place refuses the item, which then goes to the floor.
            bool placed = false;
            switch (where % 5)
            {
            case 0:
                placed = InventoryPlaceInFreeSpot(owner->inventory, item,
                                                  UnitsGetInventoryRecordIndex(owner, 0, 1), 0) == 1;
                item->mode = ITEM_MODE_STORED;
                ItemsSetInvPage(item, 0);
                break;
            case 1:
                // The slot runs from 1 to 12 and must match the body location set below: where =
                // 21 gives case 1 and slot 1 + 5 = 6.
                placed = InventoryPlaceItem(owner->inventory, item, 1 + (where >> 2) % 12, 0, INVENTORY_BODY_GRID,
                                            0) == 1;
                ItemsSetBodyLoc(item, 1 + (where >> 2) % 12);
                item->mode = ITEM_MODE_WORN;
                break;
            case 3:
            {
                // Slots run from 0 to 7, and the static x position repeats the slot: where = 43
                // gives case 3 and slot 5.
                const std::int32_t slot = static_cast<std::int32_t>(where >> 3) % 8;
                placed = InventoryPlaceBeltItem(owner->inventory, item, slot) == 1;
                UnitsSetStaticX(item, static_cast<std::uint32_t>(slot));
                item->mode = ITEM_MODE_BELT;
                ItemsSetInvPage(item, ITEM_NO_PAGE);
                break;
            }
            case 2:
                // The cursor holds one item, so a second one for the same player falls to the
                // floor.
                if (!InventoryGetCursorItem(owner->inventory))
                {
                    InventorySetCursorItem(owner->inventory, item);
                    placed = true;
                }
                break;
            default:
                break;
            }
            // Catches refused items as well as those meant for the floor. The x position runs from
            // 20 to 24 by the case, so 24 marks the items sent here on purpose.
            if (!placed)
                ItemsPlaceItemOnFloor(game, owner, item, world.rooms[0].get(), 20 + int(where % 5), 22);
            if (ItemsIsStackable(item))
                StatsSetUnitStat(item, 70, static_cast<std::int32_t>(in.Take(2) % 600), 0);
        }
        // Checks the starting state first, so that a bad setup is not blamed on the first command.
        sPlaces(game, players);
        const std::uint8_t kinds[] = {0x13, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F, 0x21, 0x22,
                                      0x23, 0x24, 0x25, 0x60, 0x63, 0x20, 0x26, 0x27, 0x28, 0x29, 0x1E};
        while (in.left)
        {
            // One byte picks the kind, the player (bit 4) and the extra byte (bit 7): 0x95 is 149,
            // so entry 17, kind 0x26, sent by players[1] one byte too long.
            const std::uint32_t op = in.Take(1);
            std::vector<std::uint8_t> cmd{kinds[op % std::size(kinds)]};
            const int length = PlrMsgCommandLength(cmd[0]);
            // Byte 0 is the kind, and the rest is filled in words, the last one cut to fit: a
            // length of 7 takes one full word and two bytes of the next.
            for (int i = 1; i < length; i += 4)
            {
                // A word: most often a known id, else raw bytes.
                const std::uint32_t choice = in.Take(1);
                std::uint32_t w = choice < 160 && !ids.empty() ? ids[choice % ids.size()] : in.Take(4);
                // Keeps this kind aimed at items, whatever word was drawn.
                if (cmd[0] == 0x13 && i == 1)
                    w = UNIT_ITEM;
                for (int b = 0; b < 4 && i + b < length; ++b)
                    cmd.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
            }
            if (op & 0x80) // now and then a packet of the wrong size
                cmd.push_back(0);
            PlrMsgCommandTable[cmd[0]].handler(game, players[(op >> 4) & 1], cmd.data(), int(cmd.size()));
            sPlaces(game, players);
        }
    }
    // Units go first, while their rooms, collision maps and type hooks still exist.
    SUnitRemoveAllUnits(game);
    LevelFreeRoomUnitRefs(game);
    // world is destroyed before session, so the game must let go of the act here.
    game->acts[0] = nullptr;
    GameUnlockGame(game);
    for (auto& r : world.rooms)
        CollisnFreeRoomMap(0, r.get());
    // Cleared only now, because removing the players needs their free hook.
    SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
    SUnitSetTypeHooks(UNIT_ITEM, nullptr);
    return 0;
}
