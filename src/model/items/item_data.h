// The part of an item that its base record does not fix: quality and quality row, seeds,
// owner, level and version, affix ids, flag words, where it lies, a name, and the links by
// which an inventory holds it (those last seven are written by inventory.cpp only). The
// item's stats live in its stat lists, not here.
#pragma once

#include <cstdint>

#include "tables/seed.h"

struct Unit;
struct Inventory;

enum ItemQuality : std::uint32_t
{
    ITEM_QUALITY_LOW = 1,
    ITEM_QUALITY_NORMAL = 2,
    ITEM_QUALITY_SUPERIOR = 3,
    ITEM_QUALITY_MAGIC = 4,
    ITEM_QUALITY_SET = 5,
    ITEM_QUALITY_RARE = 6,
    ITEM_QUALITY_UNIQUE = 7,
    ITEM_QUALITY_CRAFTED = 8,  // rare-named, with a level-requirement rule of its own
    ITEM_QUALITY_TEMPERED = 9, // rare-named
};

enum ItemFlag : std::uint32_t
{
    ITEMFLAG_CHANGED = 0x00000001,
    ITEMFLAG_BOUGHT = 0x00000002,
    ITEMFLAG_IN_USE = 0x00000004,
    ITEMFLAG_STACKED_SWAP = 0x00000008,
    ITEMFLAG_IDENTIFIED = 0x00000010,
    ITEMFLAG_ON_CURSOR = 0x00000020,
    ITEMFLAG_SWAP_A = 0x00000040,
    ITEMFLAG_SWAP_B = 0x00000080,
    ITEMFLAG_BROKEN = 0x00000100,
    ITEMFLAG_REPAIRED = 0x00000200,
    ITEMFLAG_MOVED_IN_GRID = 0x00000400,
    ITEMFLAG_SOCKETED = 0x00000800,
    ITEMFLAG_MONSTER_GEAR = 0x00001000,
    ITEMFLAG_NEW = 0x00002000,
    ITEMFLAG_REQS_UNMET = 0x00004000,
    ITEMFLAG_EAR_MARK = 0x00008000,
    ITEMFLAG_EAR = 0x00010000,
    ITEMFLAG_START_ITEM = 0x00020000,
    ITEMFLAG_CREATED = 0x00080000,
    ITEMFLAG_COMPACT = 0x00200000,
    ITEMFLAG_ETHEREAL = 0x00400000,
    ITEMFLAG_STREAMED = 0x00800000,
    ITEMFLAG_PERSONALIZED = 0x01000000,
    ITEMFLAG_SHORT_FORM = 0x02000000,
    ITEMFLAG_RUNES_WORD = 0x04000000,
    ITEMFLAG_DUPLICATED = 0x08000000,
};

inline constexpr int ITEM_NAME_SIZE = 18; // 17 characters and the terminator
inline constexpr int ITEM_AFFIX_SLOTS = 3;
inline constexpr std::uint8_t ITEM_NO_PAGE = 255;

struct ItemData
{
    std::uint32_t quality;
    Seed seed;
    std::uint32_t ownerId;
    std::uint32_t initSeed;
    std::uint32_t actionFlags;
    std::uint32_t itemFlags;
    std::uint32_t saveWords[2];
    std::uint32_t expireFrame;
    std::uint32_t qualityIndex;
    std::uint32_t itemLevel;
    std::uint16_t version;
    std::uint16_t rarePrefix;
    std::uint16_t rareSuffix;
    std::uint16_t autoAffix;
    std::uint16_t prefixes[ITEM_AFFIX_SLOTS];
    std::uint16_t suffixes[ITEM_AFFIX_SLOTS];
    std::uint8_t bodyLoc;
    std::uint8_t invPage;
    std::uint8_t invPage2;
    std::uint8_t savedPage;
    std::uint8_t nameLevel;
    std::uint8_t gfxVariant;
    char name[ITEM_NAME_SIZE];
    // Owned by the inventory.
    Inventory* holder;
    Unit* prevItem;
    Unit* nextItem;
    std::uint8_t gridNo; // grid index + 1; 0 = in no grid
    std::uint8_t nodeKind;
    Unit* prevInGrid;
    Unit* nextInGrid;
};

// The item data of an item unit; null for null, a unit that is no item, or one without data.
ItemData* ItemsData(Unit* item);
const ItemData* ItemsData(const Unit* item);

// A zeroed record from the pool with owner id -1, hung on the item; fatal when the pool
// fails. Nothing for a unit that is no item.
void ItemsAllocData(std::uint32_t pool, Unit* unit);
// Unlinks the item from its holder, then frees the record. Nothing for non-items.
void ItemsFreeData(std::uint32_t pool, Unit* unit);

std::uint32_t ItemsGetQuality(const Unit* item); // 2 without data
void ItemsSetQuality(Unit* item, std::uint32_t quality);
bool ItemsIsMagicOrBetter(const Unit* item);
Seed* ItemsGetSeed(Unit* item);
void ItemsInitSeed(Unit* item);
std::uint32_t ItemsGetInitSeed(const Unit* item);
void ItemsSetInitSeed(Unit* item, std::uint32_t seed); // fatal without data
std::uint32_t ItemsGetOwnerId(const Unit* item);       // fatal without data
void ItemsSetOwnerId(Unit* item, std::uint32_t id);    // fatal without data
void ItemsGetSaveWords(const Unit* item, std::uint32_t* first, std::uint32_t* second);
std::uint32_t ItemsTestFlag(const Unit* item, std::uint32_t mask);
void ItemsSetFlag(Unit* item, std::uint32_t mask, int on);
std::uint32_t ItemsGetFlags(const Unit* item);
std::uint32_t ItemsTestActionFlag(const Unit* item, std::uint32_t mask);
void ItemsSetActionFlag(Unit* item, std::uint32_t mask, int on);
std::uint32_t ItemsIsEthereal(const Unit* item);
std::uint32_t ItemsGetQualityIndex(const Unit* item);       // fatal without data
void ItemsSetQualityIndex(Unit* item, std::uint32_t index); // fatal without data
// Below 1 reads (and is stored back) as 1.
std::uint32_t ItemsGetItemLevel(Unit* item);
void ItemsSetItemLevel(Unit* item, std::int32_t level);
std::uint16_t ItemsGetVersion(const Unit* item);         // fatal without data
void ItemsSetVersion(Unit* item, std::uint16_t version); // fatal without data
std::uint16_t ItemsGetRarePrefix(const Unit* item);
void ItemsSetRarePrefix(Unit* item, std::uint16_t id);
std::uint16_t ItemsGetRareSuffix(const Unit* item);
void ItemsSetRareSuffix(Unit* item, std::uint16_t id);
std::uint16_t ItemsGetAutoAffix(const Unit* item);
void ItemsSetAutoAffix(Unit* item, std::uint16_t id);
// Slots 0-2; another slot reads 0 and is not written.
std::uint16_t ItemsGetPrefix(const Unit* item, int slot);
void ItemsSetPrefix(Unit* item, std::uint16_t id, int slot);
std::uint16_t ItemsGetSuffix(const Unit* item, int slot);
void ItemsSetSuffix(Unit* item, std::uint16_t id, int slot);
std::uint32_t ItemsGetBodyLoc(const Unit* item);
void ItemsSetBodyLoc(Unit* item, std::uint32_t bodyLoc);
std::uint8_t ItemsGetInvPage(const Unit* item); // 255 without data
void ItemsSetInvPage(Unit* item, std::uint8_t page);
void ItemsSetInvPage2(Unit* item, std::uint8_t page);
std::uint8_t ItemsGetSavedPage(const Unit* item); // 255 without data
void ItemsSetSavedPage(Unit* item, std::uint8_t page);
std::uint8_t ItemsGetNameLevel(const Unit* item); // 1 without data
void ItemsSetNameLevel(Unit* item, std::uint8_t level);
std::uint8_t ItemsGetInvGfxIndex(const Unit* item);
void ItemsSetInvGfxIndex(Unit* item, std::uint8_t variant);
char* ItemsGetName(Unit* item);
// Copies at most 17 characters and always terminates.
void ItemsSetName(Unit* item, const char* name);

std::uint32_t ItemsFlagsTest(std::uint32_t value, std::uint32_t mask);
void ItemsFlagsSet(std::uint32_t* word, std::uint32_t mask, int on);
int ItemsStubReturnZero();
