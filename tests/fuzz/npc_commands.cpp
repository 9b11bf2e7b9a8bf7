// Store, talk, hireling and order commands from two hostile clients at five town NPCs: the
// input is a script of {player, op, length, bytes} records; ops open a store, talk to an NPC,
// send one command whose item, NPC and hireling ids may be patched to real ones, or (op bit 7) hire, dress,
// kill and revive a hireling. Nothing may crash or leak, and no item may ever be held by
// two of the stores, the players and the hirelings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "platform/byte_order.h"
#include "server/act_rooms.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/players/client_commands.h"
#include "server/pets/pets.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/town/hire.h"
#include "server/town/store_stock.h"
#include "monsters/monsters_install.h"
#include "hosted_world.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

namespace
{
constexpr int kPlayers = 2;
constexpr std::uint32_t kNpcClasses[] = {148, 154, 150, 265, 147};
// Stores and hiring, then talk (0x13, 0x2F, 0x30), the menu (0x38) and hireling orders (0x46, 0x47).
constexpr std::uint8_t kCommands[] = {0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x13, 0x2F, 0x30, 0x38, 0x46, 0x47};
constexpr std::size_t kCommandCount = sizeof kCommands;


void sCollect(Inventory* inv, std::set<std::uint32_t>* ids)
{
    for (Unit* i = inv ? InventoryGetFirstItem(inv) : nullptr; i; i = InventoryGetNextItem(i))
        if (!ids->insert(i->unitId).second)
            __builtin_trap();
    if (Unit* c = inv ? InventoryGetCursorItem(inv) : nullptr)
        if (!ids->insert(c->unitId).second)
            __builtin_trap();
}

// The id of some item of the inventory chosen by the byte, or 0.
std::uint32_t sPick(Inventory* inv, std::uint8_t which)
{
    int n = 0;
    for (Unit* i = inv ? InventoryGetFirstItem(inv) : nullptr; i; i = InventoryGetNextItem(i))
        ++n;
    if (n == 0)
        return 0;
    int k = which % n;
    for (Unit* i = InventoryGetFirstItem(inv); i; i = InventoryGetNextItem(i))
        if (k-- == 0)
            return i->unitId;
    return 0;
}
// Hireling steps by the op's bits 2-3: hire the first name on offer, the equip command (the
// first byte odd: an item of the grid goes to the cursor first), the revive command, or the
// hireling's or the owner's death or the hireling's dismissal.
void sHirelingStep(SGAMEDATA* game, Unit* player, Unit* npc, std::uint8_t op, const std::uint8_t* bytes,
                   std::size_t length)
{
    switch ((op >> 2) & 3)
    {
    case 0:
        if (NpcStoreEntry* entry = NpcStoreGetEntry(game, npc))
        {
            NpcHireMakeOffers(game, npc->classId, entry);
            for (int i = 0; entry->hireOffers && i < NPC_STORE_HIRE_OFFERS; ++i)
                if (entry->hireOffers[i].offered && !entry->hireOffers[i].hired)
                {
                    NpcHireRequest(game, player, npc->unitId, entry->hireOffers[i].nameId);
                    break;
                }
        }
        break;
    case 1:
    {
        std::uint8_t packet[3] = {0x61};
        std::memcpy(packet + 1, bytes, length < 2 ? length : 2);
        if (length >= 1 && (bytes[0] & 1) && !InventoryGetCursorItem(player->inventory))
            if (std::uint32_t id = sPick(player->inventory, bytes[0] >> 1))
                ItemModeTakeToCursor(game, player, id, nullptr, 1, 0, player->inventory, 0);
        PlrMsgRunCommand(game, player, packet, length >= 3 ? 3 : static_cast<int>(length + 1));
        break;
    }
    case 2:
    {
        std::uint8_t packet[5] = {0x62};
        WriteLe32(packet + 1, npc->unitId);
        PlrMsgRunCommand(game, player, packet, sizeof packet);
        break;
    }
    default:
    {
        Unit* hireling = PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0);
        const int which = length ? bytes[0] % 3 : 0;
        if (which == 0 && hireling)
        {
            hireling->mode = 12;
            PlayerPetsOnPetDeath(game, player, hireling);
        }
        else if (which == 1)
            PlayerPetsOnOwnerDeath(game, player);
        else if (hireling)
            PlayerPetsRemovePet(game, player, hireling->unitId, 1);
        break;
    }
    }
}
} // namespace

namespace
{
// The monster code binds hirelings and runs the talk; it goes only after the world's units.
struct MonstersOn
{
    MonstersOn() { MonstersInstall(); }
    ~MonstersOn() { MonstersUninstall(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MonstersOn monsters;
    server_fuzz::HostedWorld hosted(1, server_fuzz::FreeBarePlayer);
    SGAMEDATA* game = hosted.game;
    if (!game)
        return 0;
    ServerTestRooms& world = hosted.rooms;
    NpcStoreCreateTable(game);
    PlayerPetsInstall();
    game->expansion = 1;

    Unit* npcs[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        npcs[i] = SUnitCreateUnit(UNIT_MONSTER, kNpcClasses[i], 10 + 4 * i, 20, game, world.rooms[0].get(),
                                  SUNIT_CREATE_PLACE, 1, 0);
        if (npcs[i] && !npcs[i]->stats)
            StatsAllocUnitStatsEx(npcs[i], 0, nullptr, nullptr);
    }
    Unit* players[kPlayers] = {};
    for (int i = 0; i < kPlayers; ++i)
    {
        Unit* u = SUnitCreateUnit(UNIT_PLAYER, 1, 12 + 6 * i, 24, game, world.rooms[0].get(), SUNIT_CREATE_PLACE,
                                  PLRMODE_STAND, 0);
        if (!u)
            continue;
        StatsSetUnitStat(u, 12, 5 + 20 * i, 0);
        StatsSetUnitStat(u, 14, 40000, 0);
        StatsSetUnitStat(u, 15, 100000, 0);
        // Something to dress a hireling with.
        for (const char* code : {"cap", "qui", "sbw"})
            if (Unit* item = ItemsCreateItemFromClass(u, ItemsClassOfCode(code), game, ITEM_MODE_CURSOR,
                                                      ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0))
            {
                ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
                ItemsSetInvPage(item, 0);
                InventorySetCursorItem(u->inventory, item);
                ItemModePutOnCursor(game, u, item);
                if (!ItemModePlaceInInventory(__FILE__, __LINE__, game, u, item->unitId, 0, 0, 1, 0, nullptr))
                    ItemModeDestroyCursorItem(game, u, item);
            }
        players[i] = u;
    }

    std::size_t at = 0;
    while (at + 3 <= size)
    {
        Unit* player = players[data[at] % kPlayers];
        const std::uint8_t op = data[at + 1];
        std::size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        Unit* npc = npcs[(op >> 4) % 5];
        if (player && npc)
        {
            switch ((op & 0x80) && (op & 3) == 3 ? 4 : op & 3)
            {
            case 4:
                sHirelingStep(game, player, npc, op, data + at, length);
                break;
            case 0:
                player->operatePending = 0;
                SUnitSetOperateRequest(player, UNIT_MONSTER, npc->unitId);
                break;
            case 1:
                NpcStoreOpen(game, player, npc, length & 1, (length >> 1) & 1);
                break;
            default:
            {
                // The command id, then the input's bytes; ids patched to real units.
                std::uint8_t packet[1 + 255] = {kCommands[(op / 2 + length) % kCommandCount]};
                std::memcpy(packet + 1, data + at, length);
                const bool sell = packet[0] == 0x33 || packet[0] == 0x35 || packet[0] == 0x37;
                const bool talk = packet[0] == 0x13 || packet[0] == 0x2F || packet[0] == 0x30 || packet[0] == 0x38;
                const bool order = packet[0] == 0x46 || packet[0] == 0x47;
                if (talk && (op & 4) && length >= 8)
                {
                    if (packet[0] == 0x13)
                        WriteLe32(packet + 1, UNIT_MONSTER);
                    WriteLe32(packet + 5, npc->unitId);
                    PlrMsgRunCommand(game, player, packet, static_cast<int>(length + 1));
                    break;
                }
                if (order && length >= 4)
                {
                    // The player's hireling when it has one, and a unit or a point near it.
                    if (Unit* own = (op & 4) ? PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0) : nullptr)
                        WriteLe32(packet + 1, own->unitId);
                    if ((op & 8) && length >= 12 && packet[0] == 0x46)
                        WriteLe32(packet + 5, npc->unitId), WriteLe32(packet + 9, UNIT_MONSTER);
                    PlrMsgRunCommand(game, player, packet, static_cast<int>(length + 1));
                    break;
                }
                if ((op & 4) && length >= 4)
                    WriteLe32(packet + 1, npc->unitId);
                if ((op & 8) && length >= 8 && packet[0] != 0x37)
                {
                    Inventory* from = sell ? player->inventory : NpcStoreGetSharedInventory(game, npc->classId);
                    WriteLe32(packet + 5, sPick(from, packet[5]));
                }
                PlrMsgRunCommand(game, player, packet, static_cast<int>(length + 1));
                break;
            }
            }
        }
        at += length;
        std::set<std::uint32_t> ids;
        for (Unit* p : players)
            if (p)
                sCollect(p->inventory, &ids);
        for (Unit* n : npcs)
            if (n)
                sCollect(NpcStoreGetSharedInventory(game, n->classId), &ids);
        for (Unit* head : game->unitHash[UNIT_MONSTER])
            for (Unit* m = head; m; m = m->nextInHash)
                sCollect(m->inventory, &ids);
    }
    for (Unit* p : players)
        if (p)
            PlayerPetsFreeLists(game, p);

    NpcStoreFreeTable(game);
    return 0;
}
