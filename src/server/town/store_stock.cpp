// Store tables, vendor lists and stock generation; see store_stock.h.
#include "server/town/store_stock.h"

#include <cstring>
#include <strings.h>

#include "model/stats/stat_ids.h"
#include "server/town/hire.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/room_hooks.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/items/floor_items.h"
#include "server/items/item_placement.h"
#include "server/server_units.h"
#include "server/town/npc_store.h"
#include "tables/general_tables.h"
#include "tables/items/item_lists.h"
#include "tables/monsters/monsters.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
// Ties an NPC class to its lists in sLists: built is the list made ready when the store table is
// created, copied is the one the NPC's entry really receives. They agree except for class 514,
// which builds 16 and copies 15. A gamble class also gets stock made per visiting player.
struct VendorClass
{
    std::uint32_t classId;
    std::int8_t built;
    std::int8_t copied;
    bool gamble;
};
constexpr VendorClass kVendors[] = {
    {147, 1, 1, true},    {148, 0, 0, false},   {154, 2, 2, false},   {177, 5, 5, false},   {178, 3, 3, false},
    {199, 9, 9, true},    {202, 4, 4, false},   {252, 10, 10, false}, {253, 6, 6, false},   {254, 7, 7, true},
    {255, 8, 8, false},   {257, 12, 12, false}, {405, 13, 13, true},  {511, 15, 15, false}, {512, 16, 16, true},
    {513, 14, 14, false}, {514, 16, 15, true},
};

// act counts from 0, so it can index kActLevelCaps directly. vendor is 1 for classes that keep an
// item stock, and each of those also has a row in kVendors.
struct TownNpc
{
    std::uint16_t classId;
    std::uint8_t act;
    std::uint8_t vendor;
};
constexpr TownNpc kTownNpcs[] = {
    {148, 0, 1}, {146, 0, 0}, {154, 0, 1}, {150, 0, 0}, {147, 0, 1}, {155, 0, 0}, {266, 0, 0}, {175, 1, 0},
    {176, 1, 0}, {177, 1, 1}, {178, 1, 1}, {202, 1, 1}, {200, 1, 0}, {210, 1, 0}, {201, 1, 0}, {198, 1, 0},
    {199, 1, 1}, {377, 1, 0}, {378, 1, 0}, {265, 0, 0}, {244, 1, 0}, {245, 2, 0}, {251, 2, 0}, {252, 2, 1},
    {253, 2, 1}, {254, 2, 1}, {255, 2, 1}, {264, 2, 0}, {246, 3, 0}, {406, 3, 0}, {367, 3, 0}, {408, 3, 0},
    {257, 3, 1}, {405, 3, 1}, {297, 2, 0}, {331, 1, 0}, {513, 4, 1}, {512, 4, 1}, {511, 4, 1}, {514, 4, 1},
    {515, 4, 0}, {521, 4, 0}, {520, 4, 0},
};
static_assert(sizeof(kTownNpcs) / sizeof(kTownNpcs[0]) == 43);

// Highest item level a shop stocks in each act at difficulty 0. A level 20 player would get 25,
// but act 0 holds that to 12 and act 1 to 20.
constexpr std::int32_t kActLevelCaps[5] = {12, 20, 28, 36, 45};
// Classes that only offer hirelings: their stock is never remade on opening.
constexpr std::uint32_t kHireOnly[] = {150, 198, 515};
// Classes that get hire offers when first opened. Class 252 is here but not in kHireOnly, so it
// shows offers and an item stock together.
constexpr std::uint32_t kOfferClasses[] = {150, 198, 252, 515};

// Lists per vendor column of the items table, filled on demand and shared by all games in the
// process. built tells a list that was made and came out empty from one not made yet.
struct VendorLists
{
    NpcVendorList lists[ITEMS_VENDOR_COUNT];
    bool built[ITEMS_VENDOR_COUNT];
};
VendorLists sLists;

const VendorClass* sVendorClass(std::uint32_t classId)
{
    for (const VendorClass& v : kVendors)
        if (v.classId == classId)
            return &v;
    return nullptr;
}

bool sOneOf(std::uint32_t classId, const std::uint32_t* list, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (list[i] == classId)
            return true;
    return false;
}

// Collects the rows a vendor column sells. Permanent items keep only their code, because they are
// stocked once each, while the others keep their count ranges.
void sBuildList(std::int32_t v)
{
    if (v < 0 || v >= ITEMS_VENDOR_COUNT || sLists.built[v])
        return;
    // Set before the table is looked at, so an empty result also counts as built and is not tried
    // again until NpcStoreFreeVendorLists clears the flag.
    sLists.built[v] = true;
    const ItemsTable* table = DataTblsGetItemsTable();
    NpcVendorList& list = sLists.lists[v];
    if (!table || table->count <= 0)
        return;
    std::int32_t counted = 0, permanent = 0;
    // Both passes must use this same test: the first sizes the arrays and the second fills them
    // without a bounds check.
    auto wanted = [v](const ItemsRecord& r)
    { return r.nSpawnable && (r.nVendorMax[v] != 0 || r.nVendorMagicMax[v] != 0); };
    for (std::int32_t i = 0; i < table->count; ++i)
        if (wanted(table->rows[i]))
            ++(table->rows[i].nPermStoreItem ? permanent : counted);
    list.entries = counted ? new NpcStockEntry[counted] : nullptr;
    list.permanent = permanent ? new std::uint32_t[permanent] : nullptr;
    for (std::int32_t i = 0; i < table->count; ++i)
    {
        const ItemsRecord& r = table->rows[i];
        if (!wanted(r))
            continue;
        if (r.nPermStoreItem)
            list.permanent[list.permanentCount++] = r.dwCode;
        else
            list.entries[list.entryCount++] = {static_cast<std::uint8_t>(r.nVendorMin[v]),
                                               static_cast<std::uint8_t>(r.nVendorMax[v]),
                                               static_cast<std::uint8_t>(r.nVendorMagicMin[v]),
                                               static_cast<std::uint8_t>(r.nVendorMagicMax[v]),
                                               r.dwCode,
                                               static_cast<std::uint8_t>(r.nVendorMagicLvl[v])};
    }
}

// Deep copy, so a game's entry can free its list without touching sLists, and a table reload does
// not pull the arrays from under a running game. The target is overwritten without being freed and
// must own nothing beforehand.
void sCopyList(NpcVendorList* to, const NpcVendorList& from)
{
    *to = {};
    if (from.entryCount)
    {
        to->entries = new NpcStockEntry[from.entryCount];
        std::memcpy(to->entries, from.entries, sizeof(NpcStockEntry) * from.entryCount);
        to->entryCount = from.entryCount;
    }
    if (from.permanentCount)
    {
        to->permanent = new std::uint32_t[from.permanentCount];
        std::memcpy(to->permanent, from.permanent, sizeof(std::uint32_t) * from.permanentCount);
        to->permanentCount = from.permanentCount;
    }
}

NpcStoreTable* sTable(SGAMEDATA* game) { return game ? game->npcStores : nullptr; }

// Leaves the list empty with null pointers, so freeing it a second time does nothing.
void sFreeList(NpcVendorList* list)
{
    delete[] list->entries;
    delete[] list->permanent;
    *list = {};
}

std::uint32_t sCode(const char* text) { return ExcelMakeCode(text); }
// Item codes are four characters padded with spaces, so zero, four spaces and "xxx " all count as
// naming no item.
bool sBlank(std::uint32_t code) { return code == 0 || code == sCode("    ") || code == sCode("xxx "); }

// Places a store item on its page of the NPC's stock; a page-1 item falls back to page 2.
int sPlace(Inventory* stock, Unit* npc, Unit* item, std::int32_t page)
{
    // The grid layout comes from the NPC, not from the player looking at the stock.
    const std::int32_t layout = UnitsGetInventoryRecordIndex(npc, 0, 0);
    if (InventoryPlaceInFreeSpot(stock, item, layout, page))
    {
        // The page is recorded only after a spot was found, and it must be the page really used,
        // which for a page-1 item may be 2.
        ItemsSetInvPage(item, static_cast<std::uint8_t>(page));
        return 1;
    }
    if (page == 1 && InventoryPlaceInFreeSpot(stock, item, layout, 2))
    {
        ItemsSetInvPage(item, 2);
        return 1;
    }
    return 0;
}

// Queues an item for the client: it goes on the stock's changed list, which NpcStoreSendItems
// later sends and empties. An item with filled sockets also gets the changed flag.
void sMarkSent(Inventory* stock, Unit* item)
{
    item->flagsEx |= ITEM_UNITFLAGEX_STORE;
    if (ItemsHasSocketedItems(item))
        ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    InventoryAddChangedItem(stock, item);
}

// Creates the item in cursor mode and in no inventory, so the caller must place it or remove it.
// The game's store table must exist, since both seeds are drawn from it.
Unit* sCreateFromClass(SGAMEDATA* game, Unit* npc, std::uint32_t code, std::uint32_t quality, std::int32_t level)
{
    const std::int32_t itemClass = DataTblsGetItemIndexFromCode(code);
    if (itemClass < 0 || !DataTblsGetItemRecord(static_cast<std::uint32_t>(itemClass)))
        return nullptr;
    NpcStoreTable* table = sTable(game);
    // The two draws are separate statements because C++ does not fix the order in which call
    // arguments are evaluated; drawn inside the call, the seeds could swap between builds.
    const std::uint32_t unitSeed = SeedStep(&table->seed);
    const std::uint32_t itemSeed = SeedStep(&table->seed);
    return ItemsCreateItemFromClass(npc, itemClass, game, ITEM_MODE_CURSOR, quality, 0, 0, level, 1, unitSeed,
                                    itemSeed);
}

// The quality index picks a row of the low quality table only for a low quality item, so the
// quality is tested first. The name comparison ignores case.
bool sIsCracked(Unit* item)
{
    if (ItemsGetQuality(item) != ITEM_QUALITY_LOW)
        return false;
    const LowQualityItemsRecord* row =
        DataTblsGetLowQualityItemRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item)));
    return row && strcasecmp(row->szName, "Cracked") == 0;
}

// Without a player, stock is made as for level 1.
std::int32_t sPlayerLevel(Unit* player) { return player ? StatsGetUnitStat(player, kStatLevel, 0) : 1; }
} // namespace

bool NpcStoreItemIsCracked(Unit* item) { return item && sIsCracked(item); }

// Returns -1 for a class that is no vendor, which NpcStoreGetVendorList answers with null.
std::int32_t NpcStoreBuiltVendorIndex(std::uint32_t classId)
{
    const VendorClass* v = sVendorClass(classId);
    return v ? v->built : -1;
}

std::int32_t NpcStoreCopiedVendorIndex(std::uint32_t classId)
{
    const VendorClass* v = sVendorClass(classId);
    return v ? v->copied : -1;
}

// An unlisted class yields act 0 and vendor 0, so act 0 alone does not show that the class is a
// town NPC.
void NpcStoreGetTownInfo(std::uint32_t classId, std::uint8_t* act, std::uint8_t* vendor)
{
    *act = 0;
    *vendor = 0;
    for (const TownNpc& t : kTownNpcs)
        if (t.classId == classId)
        {
            *act = t.act;
            *vendor = t.vendor;
            return;
        }
}

std::int32_t NpcStoreActLevelCap(std::int32_t act) { return act >= 0 && act < 5 ? kActLevelCaps[act] : 45; }

void NpcStoreBuildVendorLists()
{
    // Lists are built lazily; a rebuild after a table reload starts from nothing.
    NpcStoreFreeVendorLists();
}

void NpcStoreFreeVendorLists()
{
    for (int v = 0; v < ITEMS_VENDOR_COUNT; ++v)
    {
        sFreeList(&sLists.lists[v]);
        sLists.built[v] = false;
    }
}

// Builds the list on first use. The pointer leads into the shared lists, whose contents are
// emptied by NpcStoreFreeVendorLists, so anything that must outlast a reload needs its own copy.
const NpcVendorList* NpcStoreGetVendorList(std::int32_t vendorIndex)
{
    if (vendorIndex < 0 || vendorIndex >= ITEMS_VENDOR_COUNT)
        return nullptr;
    sBuildList(vendorIndex);
    return &sLists.lists[vendorIndex];
}

// Gives every interacting monster class an entry with a stock inventory, vendor or not. Does
// nothing when the game already has a table.
void NpcStoreCreateTable(SGAMEDATA* game)
{
    if (!game || game->npcStores)
        return;
    auto* table = new NpcStoreTable{};
    // Steps a copy of the game's seed, so creating the stores does not shift the random sequence
    // the rest of the game draws from.
    Seed step = game->seed;
    SeedStep(&step);
    SeedSet(&table->seed, step.low, 666);
    const std::int32_t classes = DataTblsGetMonStatsCount();
    for (std::int32_t c = 0; c < classes; ++c)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
        if (!row || !(row->dwFlags & MONSTATS_FLAG_INTERACT))
            continue;
        // A modder's table may name more talking classes than the stores hold.
        if (table->count >= NPC_STORE_ENTRIES)
        {
            LogMessage("Stores: more than %d interacting NPC classes; class %d gets no store", NPC_STORE_ENTRIES,
                       c);
            break;
        }
        NpcStoreEntry& e = table->entries[table->count++];
        e.classId = static_cast<std::uint32_t>(c);
        e.stock = InventoryAlloc(0, nullptr);
        NpcStoreGetTownInfo(e.classId, &e.act, &e.vendor);
        if (e.vendor)
            if (const VendorClass* v = sVendorClass(e.classId))
            {
                sBuildList(v->built);
                // Fetching the list also builds it if needed, which matters for class 514, whose
                // copied list is not the one built just above.
                sCopyList(&e.itemList, *NpcStoreGetVendorList(v->copied));
                e.hasVisitorStock = v->gamble ? 1 : 0;
            }
    }
    game->npcStores = table;
}

void NpcStoreFreeTable(SGAMEDATA* game)
{
    NpcStoreTable* table = sTable(game);
    if (!table)
        return;
    for (std::int32_t i = 0; i < table->count; ++i)
    {
        NpcStoreEntry& e = table->entries[i];
        // Stocks are released while the table is still attached to the game; the pointer is
        // cleared only after the table is deleted.
        NpcStoreFreeEntryStocks(game, &e);
        sFreeList(&e.itemList);
        delete[] e.hireOffers;
    }
    delete table;
    game->npcStores = nullptr;
}

Inventory* NpcStoreGetSharedInventory(SGAMEDATA* game, std::uint32_t classId)
{
    NpcStoreEntry* e = NpcStoreFindEntry(game, classId, nullptr);
    return e ? e->stock : nullptr;
}

Seed* NpcStoreGetSeed(SGAMEDATA* game)
{
    NpcStoreTable* table = sTable(game);
    return table ? &table->seed : nullptr;
}

// Rolls 0 to 99. Below level 5, rolls 91 to 99 give low quality (9%); from 5 to 9, rolls 86 to 99
// give superior (14%); from 10 up, 75 to 99 do (25%). The rest is normal.
std::uint32_t NpcStoreRollQuality(Seed* seed, std::int32_t level)
{
    const std::uint32_t r = SeedStep(seed) % 100;
    if (level < 5)
        return r < 91 ? ITEM_QUALITY_NORMAL : ITEM_QUALITY_LOW;
    if (level < 10)
        return r > 85 ? ITEM_QUALITY_SUPERIOR : ITEM_QUALITY_NORMAL;
    return r > 74 ? ITEM_QUALITY_SUPERIOR : ITEM_QUALITY_NORMAL;
}

// Makes one item and puts it in the NPC's shared stock, perhaps as a better version of the asked
// code. Null means nothing was added to the stock, though an item that found no room is kept as a
// leftover. With sendFlag the item is also queued for the client.
Unit* NpcStoreCreateItem(Unit* npc, std::uint32_t code, SGAMEDATA* game, int sendFlag, std::uint32_t quality,
                         std::int32_t itemLevel, std::int32_t playerLevel)
{
    MX_CHECK(game != nullptr && npc != nullptr);
    NpcStoreTable* table = sTable(game);
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!table || !entry)
        return nullptr;
    const ItemsRecord* row = DataTblsGetItemRecordByCode(code, nullptr);
    if (!row)
        return nullptr;
    std::uint32_t wanted = code;
    // Upgrades need a higher difficulty and a player of level 26 or more. Otherwise no number is
    // drawn here, and the seed stays where it was.
    if (game->difficulty >= 1 && playerLevel >= 26)
    {
        const std::int32_t r = static_cast<std::int32_t>(SeedStep(&table->seed) % 100000);
        if (game->difficulty == 1)
        {
            // At item level 40 the limit is 40 * 64 + 4000 = 6560, a 6.56% chance of the uber
            // code. The nightmare upgrade applies only when the uber code was not taken.
            if (r < itemLevel * 64 + 4000 && !sBlank(row->dwUberCode))
                wanted = row->dwUberCode;
            else if (!sBlank(row->dwNightmareUpgrade))
                wanted = row->dwNightmareUpgrade;
        }
        else
        {
            // One roll serves both tests, so the ranges nest. At item level 60 in an expansion
            // game, rolls below 1960 give the ultra code and 1960 to 12679 the uber code. When the
            // row has no ultra code, the low rolls fall through to uber.
            if (game->expansion && r < itemLevel * 16 + 1000 && !sBlank(row->dwUltraCode))
                wanted = row->dwUltraCode;
            else if (r < itemLevel * 128 + 5000 && !sBlank(row->dwUberCode))
                wanted = row->dwUberCode;
            // Not an else branch: a row with a hell upgrade takes it whatever the roll chose.
            if (!sBlank(row->dwHellUpgrade))
                wanted = row->dwHellUpgrade;
        }
    }
    Unit* item = nullptr;
    // The first attempt uses the asked quality; if it yields nothing usable, the second falls back
    // to normal quality.
    for (int attempt = 0; attempt < 2 && !item; ++attempt)
    {
        const std::uint32_t q = attempt == 0 ? quality : ITEM_QUALITY_NORMAL;
        item = sCreateFromClass(game, npc, wanted, q, itemLevel);
        // Cracked items are never stocked. Each is removed and rolled again with fresh seeds, at
        // most five times, so one attempt creates up to six items before giving up.
        for (int again = 0; item && sIsCracked(item); ++again)
        {
            ItemsRemoveItem(game, item);
            item = again < 5 ? sCreateFromClass(game, npc, wanted, q, itemLevel) : nullptr;
        }
        // Creation may hand back an item of another code; that one is removed and counts as a
        // failed attempt.
        if (item && ItemsGetCode(item) != wanted)
        {
            ItemsRemoveItem(game, item);
            item = nullptr;
        }
    }
    if (!item)
        return nullptr;
    const std::int32_t page = ItemsGetStorePage(item);
    // A page outside 0 to 254 means the item has no place in a store. It is checked before the
    // page is narrowed to a byte in sPlace.
    if (page < 0 || page >= 255)
    {
        ItemsRemoveItem(game, item);
        return nullptr;
    }
    // The null player means no client is told of the repair; the item reaches clients through the
    // changed list instead.
    NpcRepairItem(game, item, nullptr);
    item->mode = ITEM_MODE_STORED;
    if (!sPlace(entry->stock, npc, item, page))
    {
        // The item is not destroyed when the pages are full: it passes to the entry's leftovers.
        // The caller still gets null and counts a failure.
        NpcStoreKeepLeftover(npc, game, item, 1);
        return nullptr;
    }
    ItemsSetOwnerId(item, npc->unitId);
    ItemsSetFlag(item, NPC_ITEMFLAG_IDENTIFIED, 1);
    if (sendFlag)
        sMarkSent(entry->stock, item);
    return item;
}

// Takes over the item. It goes to the front of the entry's leftover list, or is removed from the
// game when the NPC has no entry, so the caller must not use it afterwards.
void NpcStoreKeepLeftover(Unit* npc, SGAMEDATA* game, Unit* item, std::int32_t count)
{
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!item)
        return;
    if (!entry)
    {
        ItemsRemoveItem(game, item);
        return;
    }
    entry->leftovers = new NpcLeftover{item, 0, count, 1, entry->leftovers};
}

// Stocks the shared inventory in two parts, first the random items and then one of each permanent
// item. It only adds, so a restock must call NpcStoreResetStock first. One failure count runs
// through both parts and stops the work once the pages are full.
void NpcStoreFillStock(SGAMEDATA* game, Unit* player, Unit* npc, NpcStoreEntry* entry)
{
    MX_CHECK(entry != nullptr);
    NpcStoreTable* table = sTable(game);
    Seed* seed = &table->seed;
    entry->lastRefresh = GetTickCount();
    const std::int32_t pLevel = sPlayerLevel(player);
    // The cap is both the highest base item level allowed and the level the items are created at.
    // The act limit holds only at difficulty 0, so a level 60 player on a higher difficulty gets
    // 65.
    std::int32_t cap = pLevel + 5;
    if (game->difficulty == 0 && cap > NpcStoreActLevelCap(entry->act))
        cap = NpcStoreActLevelCap(entry->act);
    std::int32_t failures = 0;
    const NpcVendorList& list = entry->itemList;
    for (std::int32_t i = 0; i < list.entryCount; ++i)
    {
        const NpcStockEntry& s = list.entries[i];
        const ItemsRecord* row = DataTblsGetItemRecordByCode(s.code, nullptr);
        if (!row || row->nLevel > cap)
            continue;
        if (row->wVersion >= 100 && !game->expansion)
            continue;
        std::int32_t count = 0;
        // From cap 25 on the count stays 0, so these entries give only magic items. At difficulty
        // 0 the act limits let that happen only from act 2 up, counted from 0, since acts 0 and 1
        // stop at 12 and 20.
        if (cap <= 24)
            count = s.min + SeedRandom(seed, s.max + 1 - s.min);
        for (std::int32_t n = 0; n < count; ++n)
        {
            const std::uint32_t quality = NpcStoreRollQuality(seed, cap);
            if (!NpcStoreCreateItem(npc, s.code, game, 1, quality, cap, pLevel))
                ++failures;
            // Leaves the whole function, so the permanent items are skipped too.
            if (failures > NPC_STORE_FAILURE_LIMIT)
                return;
        }
        if ((row->nBitField1 & 1) && s.magicLevel <= cap)
        {
            // From cap 25 the span of the magic roll is widened by at least 2 instead of 1,
            // allowing more magic items just where the plain ones stop.
            const std::int32_t extra = cap >= 25 ? 2 + SeedRandom(seed, 2) : 1;
            const std::int32_t magic = s.magicMin + SeedRandom(seed, s.magicMax + extra - s.magicMin);
            for (std::int32_t n = 0; n < magic; ++n)
                if (!NpcStoreCreateItem(npc, s.code, game, 1, ITEM_QUALITY_MAGIC, cap, pLevel))
                    ++failures;
        }
    }
    for (std::int32_t i = 0; i < list.permanentCount; ++i)
    {
        // Once this part is reached, the first permanent item is tried whatever the failure count;
        // later ones stop when the limit is passed.
        if (i > 0 && failures >= NPC_STORE_FAILURE_LIMIT + 1)
            break;
        Unit* item = NpcStoreCreateItem(npc, list.permanent[i], game, 1, ITEM_QUALITY_NORMAL, cap, pLevel);
        if (!item)
        {
            ++failures;
            continue;
        }
        const std::uint32_t code = ItemsGetCode(item);
        if (code == sCode("aqv ") || code == sCode("cqv "))
            StatsSetUnitStat(item, kStatQuantity, ItemsGetMaxStack(item), 0);
    }
}

// Builds one player's own gamble stock of up to 14 unidentified items. The caller checks that the
// player has none yet, because each call adds another node.
void NpcStoreMakeGambleStock(SGAMEDATA* game, Unit* npc, Unit* player, NpcStoreEntry* entry)
{
    const GambleTable* gamble = DataTblsGetGambleTable();
    const DifficultyLevelsRecord* diff = DataTblsGetDifficultyLevelRecord(game->difficulty);
    if (!entry || !player || !gamble || gamble->count <= 0 || !diff)
        return;
    Seed* seed = &sTable(game)->seed;
    // The node is linked in before any item exists, so the entry already owns the inventory if the
    // loop returns early with only part of the stock made.
    auto* node = new NpcVisitorStock{InventoryAlloc(0, nullptr), player->unitId, entry->visitorStocks};
    entry->visitorStocks = node;
    const std::int32_t base = sPlayerLevel(player) - 5;
    const std::int32_t total = diff->nGambleRare + diff->nGambleSet + diff->nGambleUnique;
    const std::int32_t layout = UnitsGetInventoryRecordIndex(npc, 0, 0);
    for (int n = 0; n < 14; ++n)
    {
        // The draw adds 0 to 9 to the player's level minus 5, so level 30 gives 25 to 34. The
        // result is then held to 5 to 99; a level 1 player always gets 5.
        std::int32_t level = base + static_cast<std::int32_t>(SeedStep(seed) % 10);
        level = level < 5 ? 5 : level > 99 ? 99 : level;
        // The bound is how many rows from the start of the gamble list may be picked at this
        // level. Levels past the end of the bounds use the last one.
        const std::int32_t allowed = gamble->bounds[level < GAMBLE_LEVEL_BOUNDS ? level : GAMBLE_LEVEL_BOUNDS - 1];
        std::uint32_t code = 0;
        // A classic game redraws expansion rows; the redraws are bounded so a table of
        // nothing else cannot hold the frame.
        for (int tries = 0; tries < 64; ++tries)
        {
            const std::int32_t pick = allowed > 0 ? static_cast<std::int32_t>(SeedStep(seed) % allowed) : 0;
            const ItemsRecord* r = DataTblsGetItemRecord(gamble->items[pick]);
            if (!r)
                break;
            if (!game->expansion && r->wVersion > 99)
                continue;
            code = r->dwCode;
            break;
        }
        // The first two slots are always these codes. They replace the pick after it was drawn, so
        // the seed moves on as for any other slot.
        if (n == 0)
            code = sCode("rin ");
        else if (n == 1)
            code = sCode("amu ");
        const ItemsRecord* row = DataTblsGetItemRecordByCode(code, nullptr);
        if (!row)
            continue;
        // Upgrades to the better versions exist only in expansion games. The base row stays the
        // reference for both tests, and a row naming itself as its own upgrade is passed over.
        if (game->expansion)
        {
            const ItemsRecord* uber =
                sBlank(row->dwUberCode) ? nullptr : DataTblsGetItemRecordByCode(row->dwUberCode, nullptr);
            const ItemsRecord* ultra =
                sBlank(row->dwUltraCode) ? nullptr : DataTblsGetItemRecordByCode(row->dwUltraCode, nullptr);
            bool taken = false;
            if (uber && uber != row)
            {
                // The chance grows with the levels above the better item's own level. With level
                // 40, item level 30 and a factor of 90, p is 900, so 901 of 10000 rolls succeed.
                // At equal levels 1 in 10000 remains, and a negative p draws nothing.
                const std::int32_t p = (level - uber->nLevel) * diff->nGambleUber;
                if (p >= 0 && static_cast<std::int32_t>(SeedStep(seed) % 10000) < p + 1)
                {
                    code = row->dwUberCode;
                    taken = true;
                }
            }
            // The ultra code is rolled only if the uber roll did not succeed, so a slot is
            // upgraded at most once.
            if (!taken && ultra && ultra != row)
            {
                const std::int32_t q = (level - ultra->nLevel) * diff->nGambleUltra;
                if (q >= 0 && static_cast<std::int32_t>(SeedStep(seed) % 10000) < q + 1)
                    code = row->dwUltraCode;
            }
        }
        std::uint32_t quality = ITEM_QUALITY_MAGIC;
        if (total > 0)
        {
            const std::int32_t r = static_cast<std::int32_t>(SeedStep(seed) % 100000);
            // The rarest range comes first. If unique were 50, set 100 and rare 1000, rolls 0 to
            // 49 would give unique, 50 to 149 set, 150 to 1149 rare and the rest magic.
            if (r < total)
                quality = r < diff->nGambleUnique                      ? ITEM_QUALITY_UNIQUE
                          : r < diff->nGambleUnique + diff->nGambleSet ? ITEM_QUALITY_SET
                                                                       : ITEM_QUALITY_RARE;
        }
        Unit* item = sCreateFromClass(game, npc, code, quality, level);
        if (!item)
            continue;
        NpcRepairItem(game, item, nullptr);
        // Shared stock is sold identified, but a gambled item must hide what it is, so the flag is
        // cleared here.
        ItemsSetFlag(item, NPC_ITEMFLAG_IDENTIFIED, 0);
        item->mode = ITEM_MODE_STORED;
        // Unlike shared stock, an item without room is removed rather than kept as a leftover, and
        // the items made so far stay as the whole stock.
        if (!InventoryPlaceInFreeSpot(node->inventory, item, layout, 0))
        {
            ItemsRemoveItem(game, item);
            return;
        }
        ItemsSetInvPage(item, 0);
        ItemsSetOwnerId(item, npc->unitId);
    }
}

namespace
{
// Holds a single hook: setting another replaces it, and null turns the notice off.
NpcStoreOpenedHook sOpenedHook = nullptr;
} // namespace

void NpcStoreSetOpenedHook(NpcStoreOpenedHook hook) { sOpenedHook = hook; }

void NpcStoreNotifyOpened(Unit* npc, Unit* player)
{
    if (sOpenedHook && npc && player)
        sOpenedHook(npc, player);
}

// Prepares what the player will see and marks it for sending; NpcStoreSendItems does the sending.
// Stock is made on first opening rather than with the table, because its levels depend on the
// player who opens it.
void NpcStoreOpen(SGAMEDATA* game, Unit* player, Unit* npc, int refreshAllowed, int gambling)
{
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!entry || !player)
        return;
    entry->opened = 1;
    entry->npcUnitId = npc->unitId;
    NpcVisitor* visitor = NpcStoreGetVisitor(game, entry, player);
    if (gambling)
    {
        if (entry->hasVisitorStock)
        {
            visitor->gambling = 1;
            // A player's gamble stock is kept while it exists, so opening again does not roll new
            // items.
            if (!NpcStoreGetVisitorStock(game, player, npc))
                NpcStoreMakeGambleStock(game, npc, player, entry);
        }
    }
    else if (entry->vendor)
    {
        visitor->gambling = 0;
        if (!entry->stockMade)
        {
            NpcStoreFillStock(game, player, npc, entry);
            entry->stockMade = 1;
        }
    }
    if (!entry->offersMade && sOneOf(entry->classId, kOfferClasses, 4))
    {
        NpcHireMakeOffers(game, entry->classId, entry);
        entry->offersMade = 1;
    }
    // Returns before the refresh, so for these classes a due refresh stays unhandled, and no items
    // are marked.
    if (sOneOf(entry->classId, kHireOnly, 3))
        return;
    // Gambling leaves refreshDue set, so the next ordinary opening that allows a refresh still
    // remakes the stock.
    if (refreshAllowed && !gambling && entry->refreshDue)
    {
        entry->refreshDue = 0;
        NpcStoreResetStock(game, entry, npc);
        NpcStoreFillStock(game, player, npc, entry);
        entry->stockMade = 1;
    }
    Inventory* shown = gambling ? NpcStoreGetVisitorStock(game, player, npc) : entry->stock;
    if (!shown)
        return;
    // Every item shown is marked on each opening, not just new ones, since this player's client
    // may not have seen the stock yet.
    for (Unit* item = InventoryGetFirstItem(shown); item; item = InventoryGetNextItem(item))
        sMarkSent(shown, item);
}

// Sends the shared stock and the player's own gamble stock, if there is one, then resets their
// change marks.
void NpcStoreSendItems(SGAMEDATA* game, Unit* npc, Unit* player, GameClient* client)
{
    NpcStoreEntry* entry = game && npc && player && client ? NpcStoreGetEntry(game, npc) : nullptr;
    if (!entry)
        return;
    for (Inventory* stock : {entry->stock, NpcStoreGetVisitorStock(game, player, npc)})
    {
        if (!stock)
            continue;
        InvModeSendItemsToClient(game, npc, client, stock);
        // The changed list holds unit ids, so each item is looked up again. Flags are cleared
        // after sending, which still needs them, and before the list is freed, since the ids are
        // lost with it.
        for (ChangedItemNode* node = InventoryGetFirstChangedNode(stock); node;
             node = InventoryChangedNodeNext(node))
            InvModeClearItemFlags(SUnitFindUnit(game, UNIT_ITEM, InventoryChangedNodeGetId(node)));
        InventoryFreeChangedList(stock);
    }
}

// Compares by code, so an item of the same kind counts as permanent even if it did not come from
// this NPC's stock.
int NpcIsPermanentItem(SGAMEDATA* game, Unit* npc, Unit* item)
{
    if (!item)
        return 0;
    const std::uint32_t code = ItemsGetCode(item);
    if (NpcStoreEntry* entry = NpcStoreGetEntry(game, npc))
        for (std::int32_t i = 0; i < entry->itemList.permanentCount; ++i)
            if (entry->itemList.permanent[i] == code)
                return 1;
    // From difficulty 1 these four codes count as permanent at every NPC, because upgrades in
    // NpcStoreCreateItem can give a permanent item a code that its list does not hold.
    if (game && game->difficulty >= 1)
        for (const char* c : {"hp4 ", "mp4 ", "hp5 ", "mp5 "})
            if (code == sCode(c))
                return 1;
    return 0;
}
