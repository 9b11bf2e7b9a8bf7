// The stores of a game's town NPCs: one entry per interacting NPC class, holding the shared
// stock (made when a player first opens the store, shared by everyone, thrown away once
// the town empties or after four minutes), per-visitor gamble stock and hire offers. The
// per-vendor item lists come from the item tables once per process. Every draw uses the
// store seed, which starts from the game's seed: a game's stock is reproducible.
#pragma once

#include <cstdint>

#include "tables/items/items.h"
#include "server/items/store_records.h"
#include "tables/seed.h"

struct GameClient;
struct SGAMEDATA;
struct Unit;
struct Inventory;
struct NpcHireOffer;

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

Inventory* NpcStoreGetSharedInventory(SGAMEDATA* game, std::uint32_t classId);
Seed* NpcStoreGetSeed(SGAMEDATA* game);

void NpcStoreOpen(SGAMEDATA* game, Unit* player, Unit* npc, int refreshAllowed, int gambling);
// Told when a visitor's store or gamble menu opened, so the NPC's own updates carry its later
// stock changes to that visitor; installed by the monster code, which keeps the visitors.
using NpcStoreOpenedHook = void (*)(Unit* npc, Unit* player);
void NpcStoreSetOpenedHook(NpcStoreOpenedHook hook);
void NpcStoreNotifyOpened(Unit* npc, Unit* player);
void NpcStoreFillStock(SGAMEDATA* game, Unit* player, Unit* npc, NpcStoreEntry* entry);
void NpcStoreMakeGambleStock(SGAMEDATA* game, Unit* npc, Unit* player, NpcStoreEntry* entry);
Unit* NpcStoreCreateItem(Unit* npc, std::uint32_t code, SGAMEDATA* game, int sendFlag, std::uint32_t quality,
                         std::int32_t itemLevel, std::int32_t playerLevel);
void NpcStoreKeepLeftover(Unit* npc, SGAMEDATA* game, Unit* item, std::int32_t count);
// The quality of a store item of the level from one draw of the store seed.
std::uint32_t NpcStoreRollQuality(Seed* seed, std::int32_t level);

// The NPC's shared stock, then the player's gamble stock, as the store shows them to the
// player's client; the marks of what was sent are cleared.
void NpcStoreSendItems(SGAMEDATA* game, Unit* npc, Unit* player, GameClient* client);
// The permanent codes of the NPC's store, and in nightmare and hell the largest potions.
int NpcIsPermanentItem(SGAMEDATA* game, Unit* npc, Unit* item);
// A low-quality item named "Cracked": never resold, never stocked.
bool NpcStoreItemIsCracked(Unit* item);
// Hire offers of an NPC that offers hirelings; see hire.h.
void NpcHireMakeOffers(SGAMEDATA* game, std::uint32_t classId, NpcStoreEntry* entry);
