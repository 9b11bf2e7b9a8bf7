// The whole client command table through the normal command entry: two players placed in a
// game of hand-made rooms with collision maps, each holding a few items, more on the floor.
// The input is a script of {player, id, shape} records: any command id (walk, run, skills,
// interact, waypoint, items, ids no client sends), at its table length or a wrong one, its
// words most often the ids of units that are there; other records move the clock or run
// frames so that modes, walks and events go on. Nothing may crash, leak or reach a fatal
// check, and every message the clients get must be one the transport can measure.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "hosted_world.h"
#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_units.h"
#include "server/players/client_commands.h"
#include "server/timed_events.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
using server_fuzz::Reader;

constexpr int kPlayers = 2;
const char* const kCodes[] = {"hlm", "buc", "rin", "hp1", "mp1", "isc", "tbk", "gld", "box", "key"};

void sCheck(SGAMEDATA* game)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        server_fuzz::CheckQueuedMessages(c);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    server_fuzz::HostedWorld hosted(3, server_fuzz::FreeBarePlayer);
    SGAMEDATA* game = hosted.game;
    if (!game)
        return 0;
    hosted.LendTownLevel();
    ServerTestRooms& world = hosted.rooms;
    for (auto& r : world.rooms)
        CollisnAllocRoomMap(0, r.get());
    ItemsInstallUnitHooks();

    const char* names[kPlayers] = {"Aldric", "Berit"};
    Unit* players[kPlayers] = {};
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < kPlayers; ++i)
        if ((players[i] = server_fuzz::JoinStandingPlayer(game, static_cast<std::uint8_t>(i + 1), names[i],
                                                          world.rooms[0].get(), 10 + 4 * i, 10, 12, 5000)))
            ids.push_back(players[i]->unitId);
    if (players[0] && players[1])
    {
        // A few items each: in the grid, or on the floor beside the players.
        for (int n = 0; n < 6; ++n)
        {
            Unit* owner = players[n & 1];
            const std::int32_t cls =
                DataTblsGetItemIndexFromCode(ExcelMakeCode(kCodes[(n * 3 + size) % std::size(kCodes)]));
            Unit* item = ItemsCreateItemFromClass(owner, cls, game, ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
            if (!item)
                continue;
            ids.push_back(item->unitId);
            if (n < 4 && InventoryPlaceInFreeSpot(owner->inventory, item,
                                                  UnitsGetInventoryRecordIndex(owner, 0, 1), 0) == 1)
            {
                item->mode = ITEM_MODE_STORED;
                ItemsSetInvPage(item, 0);
            }
            else
                ItemsPlaceItemOnFloor(game, owner, item, world.rooms[0].get(), 12 + n, 14);
        }

        Reader in{data, size};
        while (in.left)
        {
            const std::uint32_t op = in.Take(1);
            Unit* player = players[op & 1];
            if ((op & 0x0E) == 0x0E)
            {
                // Time passes: a few frames of events, or a jump of the clock.
                const std::uint32_t frames = 1 + ((op >> 4) & 7);
                for (std::uint32_t f = 0; f < frames; ++f)
                {
                    ++game->frameCount;
                    EventsRunFrame(game);
                }
                server_fuzz::gNow += 40u * frames;
                sCheck(game);
                continue;
            }
            // Any id, the known commands as often as the rest.
            const std::uint32_t pick = in.Take(1);
            const std::uint8_t id =
                (op & 0x10) ? static_cast<std::uint8_t>(pick % CCMD_COUNT) : static_cast<std::uint8_t>(pick);
            std::vector<std::uint8_t> cmd{id};
            int length = PlrMsgCommandLength(id);
            if (length < 1 || (op & 0x20))
                length = 1 + static_cast<int>(in.Take(1) % 40);
            while (static_cast<int>(cmd.size()) < length)
            {
                // A word: most often a unit that is there (a unit type before it where one
                // fits), else raw bytes.
                const std::uint32_t choice = in.Take(1);
                std::uint32_t w = choice < 96 && !ids.empty() ? ids[choice % ids.size()]
                                  : choice < 128              ? choice & 7
                                                              : in.Take(4);
                const bool half = (choice & 0x40) != 0 && choice >= 128;
                for (int b = 0; b < (half ? 2 : 4) && static_cast<int>(cmd.size()) < length; ++b)
                    cmd.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
            }
            if (op & 0x40) // now and then one byte short
                cmd.pop_back();
            if (!cmd.empty())
                PlrMsgRunCommand(game, player, cmd.data(), static_cast<int>(cmd.size()));
            sCheck(game);
        }
    }
    // Units leave while their rooms still have maps; the world then lets go of the rest.
    server_fuzz::ReleaseGameWorld(game);
    for (auto& r : world.rooms)
        CollisnFreeRoomMap(0, r.get());
    SUnitSetTypeHooks(UNIT_ITEM, nullptr);
    return 0;
}
