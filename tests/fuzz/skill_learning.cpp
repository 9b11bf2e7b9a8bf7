// Skill points, hand selections and item uses of a client the server cannot trust: a player
// with free skill points and items in its grid and belt (potions, scrolls, tomes, a panel
// item), in a game of hand-made rooms. The input picks commands 0x3B, 0x3C, 0x20, 0x26, 0x27
// and 0x4C with any skill, owner, item id (held, another's, absent, -1) and point. Nothing may
// crash or reach a fatal check; after each command every item is in one place, the free points
// never go below zero, and a refused command made or lost no item.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "monsters/monsters_install.h"
#include "server/act_rooms.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_units.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server_fuzz.h"
#include "skills/skills_install.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/items/items.h"
#include "tables/skills.h"
#include "util/excel_index.h"

namespace
{
using server_fuzz::Reader;

const char* const kCodes[] = {"hp1", "mp1", "rvs", "vps", "isc", "tsc", "ibk", "tbk", "box", "key", "cap"};
constexpr std::int32_t kSkills[] = {0, 5, 319, 320, 321, 322, 323, 344, 345, 369, 394, 419, 444, 469, 4000};

// Counts the item units in the game's hash, wherever they are and whoever holds them, so the
// totals before and after a command can be compared.
std::size_t sItems(SGAMEDATA* game)
{
    std::size_t n = 0;
    for (Unit* head : game->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
            ++n;
    return n;
}

void sCheck(SGAMEDATA* game, Unit* player)
{
    // Stat 5 holds the free skill points; the base value is read, without what other stat lists
    // add.
    if (!InventoryCheck(player->inventory) || StatsGetUnitBaseStat(player, 5, 0) < 0)
        std::abort();
    for (Unit* head : game->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
        {
            const ItemData* d = ItemsData(u);
            // An item must be either on the floor in a room or with a holder, so the sum has to be
            // exactly 1. A sum of 0 is an item lost from both, and 2 is one that is held and still
            // lying there.
            if (d && (u->mode == ITEM_MODE_FLOOR && UnitsGetRoom(u) ? 1 : 0) + (d->holder ? 1 : 0) != 1)
                std::abort();
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size > 4096)
        return 0;
    // Declared before the rooms, so it is destroyed after them. The game it closes must therefore
    // have let go of the borrowed act by then.
    server_fuzz::Session session;
    SGAMEDATA* game = session.HostGame("A");
    if (!game)
        return 0;
    game->expansion = 1;
    // Static because the server is given its address. The hooks must be set before the first
    // player is created, as they supply the inventory that the items below go into.
    static const SUnitTypeHooks playerHooks{server_fuzz::InitBarePlayer, nullptr, server_fuzz::FreeBarePlayer,
                                            nullptr, nullptr};
    SUnitSetTypeHooks(UNIT_PLAYER, &playerHooks);
    ItemsInstallUnitHooks();
    MonstersInstall();
    SkillsInstall();
    ServerTestRooms world;
    world.Make(3, 40);
    for (auto& r : world.rooms)
        CollisnAllocRoomMap(0, r.get());
    game->acts[0] = world.act.get();

    Reader in{data, size};
    Unit* player = SUnitCreateUnit(UNIT_PLAYER, 0, 20, 20, game, world.rooms[0].get(), SUNIT_CREATE_PLACE, 1, 0);
    // The second player owns some of the items, so commands can name an item that the first player
    // does not hold.
    Unit* other = SUnitCreateUnit(UNIT_PLAYER, 1, 24, 20, game, world.rooms[0].get(), SUNIT_CREATE_PLACE, 1, 0);
    std::vector<std::uint32_t> ids;
    if (player && other)
    {
        player->skills = player->skills ? player->skills : SkillsAllocList(player->pool);
        StatsSetUnitStat(player, 12, 30, 0);
        // Starts with 0 to 39 points, so spending can also meet an empty pool.
        StatsSetUnitStat(player, 5, static_cast<std::int32_t>(in.Take(1) % 40), 0);
        for (std::uint32_t n = in.Take(1) % 16; n; --n)
        {
            // One byte settles the whole item: bit 0x80 the owner, bit 0x40 belt or grid, bits 2
            // to 4 the belt slot, and the value modulo 11 the code. For example 0xC5 (197) gives
            // the other player, the belt, slot 49 % 8 = 1 and code 197 % 11 = 10, "cap".
            const std::uint32_t pick = in.Take(1);
            Unit* owner = (pick & 0x80) ? other : player;
            const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode(kCodes[pick % std::size(kCodes)]));
            Unit* item = ItemsCreateItemFromClass(owner, cls, game, ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
            if (!item)
                continue;
            // Recorded before placement, and kept after a command uses the item up, so later
            // commands can name ids that are gone.
            ids.push_back(item->unitId);
            bool placed = false;
            if (pick & 0x40)
            {
                const std::int32_t slot = static_cast<std::int32_t>(pick >> 2) % 8;
                placed = InventoryPlaceBeltItem(owner->inventory, item, slot) == 1;
                UnitsSetStaticX(item, static_cast<std::uint32_t>(slot));
                item->mode = ITEM_MODE_BELT;
                ItemsSetInvPage(item, ITEM_NO_PAGE);
            }
            else
            {
                placed = InventoryPlaceInFreeSpot(owner->inventory, item,
                                                  UnitsGetInventoryRecordIndex(owner, 0, 1), 0) == 1;
                item->mode = ITEM_MODE_STORED;
                ItemsSetInvPage(item, 0);
            }
            // An item that found no place would have neither holder nor room and fail the check
            // below, so it goes to the floor.
            if (!placed)
                ItemsPlaceItemOnFloor(game, owner, item, world.rooms[0].get(), 20, 24);
        }
        // Checks the setup itself, so that a later abort points to a command.
        sCheck(game, player);
        const std::uint8_t kinds[] = {0x3B, 0x3C, 0x20, 0x26, 0x27, 0x4C};
        while (in.left)
        {
            const std::uint32_t op = in.Take(1);
            std::vector<std::uint8_t> cmd{kinds[op % std::size(kinds)]};
            const int length = PlrMsgCommandLength(cmd[0]);
            // Picks one argument: below 120 a known item id, below 180 a listed skill, below 200
            // -1, otherwise four raw bytes. A choice of 130 gives kSkills[130 % 15], which is 394.
            // With no items, the low choices fall through to the skills.
            const auto word = [&]() -> std::uint32_t
            {
                const std::uint32_t choice = in.Take(1);
                if (choice < 120 && !ids.empty())
                    return ids[choice % ids.size()];
                if (choice < 180)
                    return static_cast<std::uint32_t>(kSkills[choice % std::size(kSkills)]);
                return choice < 200 ? 0xFFFFFFFFu : in.Take(4);
            };
            // The length includes the command byte, so arguments start at 1. They are written low
            // byte first, and the last word is cut if the command ends within it.
            for (int i = 1; i < length; i += 4)
            {
                const std::uint32_t w = word();
                for (int b = 0; b < 4 && i + b < length; ++b)
                    cmd.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
            }
            // One byte too many, to try a command whose size does not match its id.
            if (op & 0x80)
                cmd.push_back(0);
            const std::size_t before = sItems(game);
            const int status = PlrMsgRunCommand(game, player, cmd.data(), static_cast<int>(cmd.size()));
            // Only a refused command must leave the count alone; one that is done may use an item
            // up.
            if (status != CCMD_DONE && sItems(game) != before)
                std::abort();
            sCheck(game, player);
        }
    }
    // Units are removed while their type hooks are still set, since FreeBarePlayer releases the
    // inventory and player data. The game is unlocked before the session closes it, and the hooks
    // are cleared last so that none carries over into the next input.
    SUnitRemoveAllUnits(game);
    LevelFreeRoomUnitRefs(game);
    game->acts[0] = nullptr;
    GameUnlockGame(game);
    for (auto& r : world.rooms)
        CollisnFreeRoomMap(0, r.get());
    SkillsUninstall();
    MonstersUninstall();
    SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
    SUnitSetTypeHooks(UNIT_ITEM, nullptr);
    return 0;
}
