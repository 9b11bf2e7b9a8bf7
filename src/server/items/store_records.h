// The records of a game's town stores that the item code and the act change read: the
// store table, its entries with their stock, visitors and gamble stocks, the refresh marks
// of a town's stores and what a visitor may see of them. Making stock is the town's.
#pragma once

#include <cstdint>

#include "tables/seed.h"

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

NpcStoreEntry* NpcStoreFindEntry(SGAMEDATA* game, std::uint32_t classId, std::int32_t* index);
NpcStoreEntry* NpcStoreGetEntry(SGAMEDATA* game, Unit* npc);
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
// Throws away everything an entry holds of a game: visitors, gamble stocks, stock, leftovers.
void NpcStoreFreeEntryStocks(SGAMEDATA* game, NpcStoreEntry* entry);
