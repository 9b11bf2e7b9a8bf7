/*
 * Keeps the state of a game's NPC stores: entries found by NPC class, each owning its stock,
 * visitor records, visitor stocks and leftover nodes. Departures from a town end in NpcStoreMark,
 * which discards the stock when nobody remains and otherwise sets a timed refresh mark. Visitor
 * records are made on first lookup, while visitor stocks are only looked up, filtered and freed
 * here. Items are removed from the game before the inventory that held them is freed.
 */
#include "server/items/store_records.h"

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/clock.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/server_units.h"

namespace
{
// The position in this array is the act number compared with an entry's act, so the order matters:
// level 75 gives act 2.
constexpr std::int32_t kTownLevels[5] = {1, 40, 75, 103, 109};

NpcStoreTable* sTable(SGAMEDATA* game) { return game ? game->npcStores : nullptr; }

// Takes every item out of an inventory and removes it from the game.
void sEmptyInventory(SGAMEDATA* game, Inventory* inventory)
{
    if (!inventory)
        return;
    // The cursor item is detached first, so that the inventory keeps no pointer to a removed unit.
    if (Unit* cursor = InventoryGetCursorItem(inventory))
    {
        InventorySetCursorItem(inventory, nullptr);
        ItemsRemoveItem(game, cursor);
    }
    while (Unit* item = InventoryGetFirstItem(inventory))
    {
        InventoryRemoveItem(inventory, item);
        ItemsRemoveItem(game, item);
    }
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
void sFreeInventory(SGAMEDATA* game, Inventory*& inventory)
{
    sEmptyInventory(game, inventory);
    if (inventory)
        InventoryFree(inventory);
    inventory = nullptr;
}

void sFreeLeftovers(SGAMEDATA* game, NpcStoreEntry* entry)
{
    while (NpcLeftover* node = entry->leftovers)
    {
        entry->leftovers = node->next;
        // Items not marked owned are left alone; just their list node is deleted.
        if (node->owned && node->item)
            ItemsRemoveItem(game, node->item);
        delete node;
    }
}

void sFreeVisitorStocks(SGAMEDATA* game, NpcStoreEntry* entry)
{
    while (NpcVisitorStock* node = entry->visitorStocks)
    {
        entry->visitorStocks = node->next;
        sFreeInventory(game, node->inventory);
        delete node;
    }
}

NpcVisitorStock* sFindVisitorStock(NpcStoreEntry* entry, std::uint32_t playerId)
{
    for (NpcVisitorStock* s = entry ? entry->visitorStocks : nullptr; s; s = s->next)
        if (s->playerId == playerId)
            return s;
    return nullptr;
}

std::int32_t sActOfTown(std::int32_t level)
{
    for (int a = 0; a < 5; ++a)
        if (kTownLevels[a] == level)
            return a;
    return -1;
}

// Answers -1 for a unit without a room, which matches no town.
std::int32_t sLevelOf(Unit* unit)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    return room ? RoomGetLevelId(room) : -1;
}

// Walks every hash chain of player units. A null except leaves nobody out, which
// NpcStoreOnPlayerLeave relies on.
std::int32_t sCountPlayersIn(SGAMEDATA* game, std::int32_t level, Unit* except)
{
    std::int32_t n = 0;
    for (Unit* head : game->unitHash[UNIT_PLAYER])
        for (Unit* u = head; u; u = u->nextInHash)
            if (u != except && sLevelOf(u) == level)
                ++n;
    return n;
}
} // namespace

NpcStoreEntry* NpcStoreFindEntry(SGAMEDATA* game, std::uint32_t classId, std::int32_t* index)
{
    NpcStoreTable* table = sTable(game);
    if (index)
        *index = -1;
    // Class 0 is refused, so an entry whose classId is 0 is never returned. The search covers the
    // whole array, not just table->count entries.
    if (!table || classId == 0)
        return nullptr;
    for (std::int32_t i = 0; i < NPC_STORE_ENTRIES; ++i)
        if (table->entries[i].classId == classId)
        {
            if (index)
                *index = i;
            return &table->entries[i];
        }
    return nullptr;
}

NpcStoreEntry* NpcStoreGetEntry(SGAMEDATA* game, Unit* npc)
{
    return npc ? NpcStoreFindEntry(game, npc->classId, nullptr) : nullptr;
}

NpcVisitor* NpcStoreGetVisitor(SGAMEDATA*, NpcStoreEntry* entry, Unit* player)
{
    if (!entry)
        return nullptr;
    // Calls without a player share one record under NPC_STORE_NO_PLAYER.
    const std::uint32_t id = player ? player->unitId : NPC_STORE_NO_PLAYER;
    for (NpcVisitor* v = entry->visitors; v; v = v->next)
        if (v->playerId == id)
            return v;
    // A missing record is made and put at the head of the list, not gambling and with no item
    // bought. Even a mere visibility check can therefore add a visitor.
    entry->visitors = new NpcVisitor{id, 0, NPC_STORE_NO_PLAYER, entry->visitors};
    return entry->visitors;
}

Inventory* NpcStoreGetVisitorStock(SGAMEDATA* game, Unit* player, Unit* npc)
{
    NpcVisitorStock* s =
        sFindVisitorStock(NpcStoreGetEntry(game, npc), player ? player->unitId : NPC_STORE_NO_PLAYER);
    return s ? s->inventory : nullptr;
}

void NpcStoreReleaseVisitor(SGAMEDATA* game, Unit* npc, Unit* player)
{
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!entry || !player)
        return;
    // The link pointer lets the head and later nodes be unlinked alike. After a removal it stays
    // put, since it already points at the next node.
    for (NpcVisitorStock** link = &entry->visitorStocks; *link;)
    {
        NpcVisitorStock* s = *link;
        if (s->playerId != player->unitId)
        {
            link = &s->next;
            continue;
        }
        *link = s->next;
        sFreeInventory(game, s->inventory);
        delete s;
    }
}

// Frees the visitor's stock as well as its record, so the gambling mark is lost too;
// NpcStoreReleaseVisitor alone keeps the record.
void NpcStoreDropVisitor(SGAMEDATA* game, Unit* player, Unit* npc)
{
    NpcStoreReleaseVisitor(game, npc, player);
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!entry || !player)
        return;
    for (NpcVisitor** link = &entry->visitors; *link;)
    {
        NpcVisitor* v = *link;
        if (v->playerId == player->unitId)
        {
            *link = v->next;
            delete v;
        }
        else
            link = &v->next;
    }
}

// Leaves a fresh empty inventory in place of the old one, while NpcStoreFreeEntryStocks leaves
// null. Visitors and their stocks are untouched.
void NpcStoreResetStock(SGAMEDATA* game, NpcStoreEntry* entry, Unit*)
{
    if (!entry)
        return;
    sFreeInventory(game, entry->stock);
    sFreeLeftovers(game, entry);
    entry->stock = InventoryAlloc(0, nullptr);
}

void NpcStoreMark(SGAMEDATA* game, std::int32_t act, int nobodyLeft)
{
    NpcStoreTable* table = sTable(game);
    if (!table)
        return;
    const std::uint32_t now = GetTickCount();
    for (std::int32_t i = 0; i < table->count; ++i)
    {
        NpcStoreEntry& e = table->entries[i];
        // Stores that were not opened or hold no made stock have nothing to refresh or throw away.
        if (!e.vendor || e.act != act || !e.opened || !e.stockMade)
            continue;
        if (nobodyLeft)
        {
            Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, e.npcUnitId);
            // Nobody talks to an NPC until the monster AI counts its visitors.
            if (npc && npc->classId == e.classId)
                NpcStoreResetStock(game, &e, npc);
            else
                NpcStoreResetStock(game, &e, nullptr);
            // With stockMade cleared, later marks skip this entry until stock is made again.
            e.stockMade = 0;
            e.lastRefresh = 0;
        }
        else if (now - e.lastRefresh > NPC_STORE_REFRESH_MS)
        {
            e.refreshDue = 1;
            e.lastRefresh = now;
        }
    }
}

void NpcStoreOnLevelChange(SGAMEDATA* game, Unit* player, std::int32_t levelLeft, std::int32_t)
{
    const std::int32_t act = sActOfTown(levelLeft);
    // The player is left out of the count, so the result is the same whether or not its room has
    // changed yet.
    if (act >= 0)
        NpcStoreMark(game, act, sCountPlayersIn(game, levelLeft, player) == 0);
    // The town quest hooks run here once the quest subsystem exists.
}

void NpcStoreOnPlayerLeave(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || game->gameType == 3)
        return;
    const std::int32_t level = sLevelOf(player);
    const std::int32_t act = sActOfTown(level);
    if (act < 0 || level == 109)
        return;
    // Nobody is excluded here, so a count of 1 is the leaving player itself, still in its room.
    // The call must come before the player is taken out of the hash or its room.
    NpcStoreMark(game, act, sCountPlayersIn(game, level, nullptr) == 1);
}

int NpcStoreIsItemVisible(SGAMEDATA* game, Unit* player, Unit* npc, Unit* item, int flag)
{
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!entry)
        return 1;
    NpcVisitor* v = NpcStoreGetVisitor(game, entry, player);
    // Outside gambling, visibility depends on the identified flag alone. When gambling, a non-zero
    // flag shows the item at once; otherwise it must lie in this visitor's own stock.
    if (!v || !v->gambling)
        return (ItemsGetFlags(item) & NPC_ITEMFLAG_IDENTIFIED) != 0;
    if (flag)
        return 1;
    Inventory* stock = NpcStoreGetVisitorStock(game, player, npc);
    return stock && InventoryContainsItem(stock, item) ? 1 : 0;
}

void NpcStoreFreeEntryStocks(SGAMEDATA* game, NpcStoreEntry* entry)
{
    while (NpcVisitor* v = entry->visitors)
    {
        entry->visitors = v->next;
        delete v;
    }
    sFreeVisitorStocks(game, entry);
    sFreeInventory(game, entry->stock);
    sFreeLeftovers(game, entry);
}
