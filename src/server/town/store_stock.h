// The stores of a game's town NPCs: one entry per interacting NPC class, holding the shared
// stock (made when a player first opens the store, shared by everyone, thrown away once
// the town empties or after four minutes), per-visitor gamble stock and hire offers. The
// per-vendor item lists come from the item tables once per process. Every draw uses the
// store seed, which starts from the game's seed: a game's stock is reproducible.
#pragma once

#include <cstdint>

#include "tables/items/items.h"
#include "tables/seed.h"

struct GameClient;
struct SGAMEDATA;
struct Unit;
struct Inventory;
struct NpcHireOffer;

inline constexpr int NPC_STORE_ENTRIES = 64;
inline constexpr int NPC_STORE_HIRE_OFFERS = 69;
inline constexpr std::uint32_t NPC_STORE_REFRESH_MS = 240000;
inline constexpr int NPC_STORE_FAILURE_LIMIT = 32;
inline constexpr std::uint32_t NPC_STORE_NO_PLAYER = 0xFFFFFFFFu;
// The item flag of an identified item and of a socketed item to be resent.
inline constexpr std::uint32_t NPC_ITEMFLAG_IDENTIFIED = 0x10;

struct NpcStockEntry
{
    std::uint8_t min, max, magicMin, magicMax;
    std::uint32_t code;
    std::uint8_t magicLevel;
};

// One vendor index's wares: the counted rows and the permanent codes, in row order.
struct NpcVendorList
{
    NpcStockEntry* entries;
    std::int32_t entryCount;
    std::uint32_t* permanent;
    std::int32_t permanentCount;
};

struct NpcVisitorStock
{
    Inventory* inventory;
    std::uint32_t playerId;
    NpcVisitorStock* next;
};

struct NpcLeftover
{
    Unit* item;
    std::uint32_t kind;
    std::int32_t count;
    std::uint32_t owned;
    NpcLeftover* next;
};

struct NpcVisitor
{
    std::uint32_t playerId;
    std::uint8_t gambling;
    std::uint32_t lastBoughtItemId; // the one item this NPC identifies free of charge
    NpcVisitor* next;
};

struct NpcStoreEntry
{
    std::uint32_t classId;
    Inventory* stock;
    NpcVisitorStock* visitorStocks;
    std::uint32_t hasVisitorStock;
    NpcHireOffer* hireOffers; // NPC_STORE_HIRE_OFFERS, or null
    NpcLeftover* leftovers;
    NpcVisitor* visitors;
    std::uint32_t opened;
    std::uint8_t stockMade;
    std::uint8_t offersMade;
    std::uint8_t act;
    std::uint8_t vendor;
    std::uint8_t refreshDue;
    std::uint32_t lastRefresh;
    NpcVendorList itemList; // a copy owned by the entry
    std::uint32_t npcUnitId;
};

struct NpcStoreTable
{
    std::int32_t count;
    NpcStoreEntry entries[NPC_STORE_ENTRIES];
    Seed seed;
};

// The vendor index the class's list is built for and the one copied to its store; -1 for
// a class that sells nothing.
std::int32_t NpcStoreBuiltVendorIndex(std::uint32_t classId);
std::int32_t NpcStoreCopiedVendorIndex(std::uint32_t classId);
// Act 0-4 and the vendor flag of the fixed town NPC table (act 0, no vendor when unlisted).
void NpcStoreGetTownInfo(std::uint32_t classId, std::uint8_t* act, std::uint8_t* vendor);
// The normal-difficulty level cap of the act's store items.
std::int32_t NpcStoreActLevelCap(std::int32_t act);

void NpcStoreBuildVendorLists();
void NpcStoreFreeVendorLists();
// The process-wide list of a vendor index (built on first use); null outside 0-16.
const NpcVendorList* NpcStoreGetVendorList(std::int32_t vendorIndex);

void NpcStoreCreateTable(SGAMEDATA* game);
void NpcStoreFreeTable(SGAMEDATA* game);

NpcStoreEntry* NpcStoreFindEntry(SGAMEDATA* game, std::uint32_t classId, std::int32_t* index);
NpcStoreEntry* NpcStoreGetEntry(SGAMEDATA* game, Unit* npc);
Inventory* NpcStoreGetSharedInventory(SGAMEDATA* game, std::uint32_t classId);
Seed* NpcStoreGetSeed(SGAMEDATA* game);

void NpcStoreOpen(SGAMEDATA* game, Unit* player, Unit* npc, int refreshAllowed, int gambling);
void NpcStoreFillStock(SGAMEDATA* game, Unit* player, Unit* npc, NpcStoreEntry* entry);
void NpcStoreMakeGambleStock(SGAMEDATA* game, Unit* npc, Unit* player, NpcStoreEntry* entry);
Unit* NpcStoreCreateItem(Unit* npc, std::uint32_t code, SGAMEDATA* game, int sendFlag, std::uint32_t quality,
                         std::int32_t itemLevel, std::int32_t playerLevel);
void NpcStoreKeepLeftover(Unit* npc, SGAMEDATA* game, Unit* item, std::int32_t count);
// The quality of a store item of the level from one draw of the store seed.
std::uint32_t NpcStoreRollQuality(Seed* seed, std::int32_t level);

NpcVisitor* NpcStoreGetVisitor(SGAMEDATA* game, NpcStoreEntry* entry, Unit* player);
Inventory* NpcStoreGetVisitorStock(SGAMEDATA* game, Unit* player, Unit* npc);
void NpcStoreReleaseVisitor(SGAMEDATA* game, Unit* npc, Unit* player);
void NpcStoreDropVisitor(SGAMEDATA* game, Unit* player, Unit* npc);
void NpcStoreResetStock(SGAMEDATA* game, NpcStoreEntry* entry, Unit* npc);
// Marks the act's opened stores for a refresh; nobodyLeft throws the stock away now.
void NpcStoreMark(SGAMEDATA* game, std::int32_t act, int nobodyLeft);
void NpcStoreOnLevelChange(SGAMEDATA* game, Unit* player, std::int32_t levelLeft, std::int32_t levelEntered);
void NpcStoreOnPlayerLeave(SGAMEDATA* game, Unit* player);
int NpcStoreIsItemVisible(SGAMEDATA* game, Unit* player, Unit* npc, Unit* item, int flag);
// The NPC's shared stock, then the player's gamble stock, as the store shows them to the
// player's client; the marks of what was sent are cleared.
void NpcStoreSendItems(SGAMEDATA* game, Unit* npc, Unit* player, GameClient* client);
// The permanent codes of the NPC's store, and in nightmare and hell the largest potions.
int NpcIsPermanentItem(SGAMEDATA* game, Unit* npc, Unit* item);
// A low-quality item named "Cracked": never resold, never stocked.
bool NpcStoreItemIsCracked(Unit* item);
// Hire offers of an NPC that offers hirelings; see hire.h.
void NpcHireMakeOffers(SGAMEDATA* game, std::uint32_t classId, NpcStoreEntry* entry);
