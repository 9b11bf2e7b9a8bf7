// Creating items on the server: from a creation block, from a serialised item image, as a
// copy of another item, or from plain arguments. Creation makes the item unit, gives it its
// base stats, rolls and applies its quality, then rolls ethereal and sockets and adds the
// automatic affix. Nothing outside (a class, a level, a block from a caller, an image) can
// reach a fatal check here: a creation that cannot be made is refused with a log line.
#pragma once

#include <cstdint>
#include "model/items/inventory.h"

struct SGAMEDATA;
struct Unit;
struct Seed;
struct DungeonRoom;
struct ItemStreamSummary;

inline constexpr int ITEM_CREATE_NAME_SIZE = 16;
inline constexpr int ITEM_CREATE_FORCED_AFFIXES = 3;

// Creation flags of the block.
enum ItemCreateFlag : std::uint32_t
{
    ITEMCREATE_FROM_SPECIAL_MONSTER = 0x01, // admits set rows of the set kept for it
    ITEMCREATE_NO_ETHEREAL = 0x02,
    ITEMCREATE_ETHEREAL = 0x04,
    ITEMCREATE_NO_SOCKETS = 0x08,
    ITEMCREATE_SOCKETS = 0x10,
    ITEMCREATE_SKILL_BONUS = 0x20, // class-skill rolls rise with the item level
    ITEMCREATE_SUPERIOR_ON_FAIL = 0x40,
};

// The creation block. Callers clear it (= {}) before they fill it; it lives in memory only.
struct ItemCreateParams
{
    Unit* source; // a player for ears and personalised items, a monster or object for drops
    Seed* seed;   // the creator's seed record (room or source unit)
    SGAMEDATA* game;
    std::int32_t itemLevel; // below 1 becomes 1 (written back)
    std::uint32_t reserved0;
    std::int32_t itemClass; // row of the items index (weapons, armour, misc)
    std::uint32_t mode;
    std::uint32_t x;
    std::uint32_t y;
    DungeonRoom* room;
    std::uint16_t createFlag; // passed to the unit creation
    std::uint16_t itemVersion;
    std::uint32_t copy;    // non-zero: an existing item is made again from the values below
    std::uint32_t quality; // 0 rolls
    std::int32_t quantity; // copy: stat 70, or the gold amount
    std::int32_t durability;
    std::int32_t maxDurability;
    std::int32_t qualityIndex; // copy: the set or unique row; else a wanted row + 1
    std::uint32_t itemFlags;
    std::uint32_t unitSeed;
    std::uint32_t itemSeed;
    std::uint32_t nameLevel;
    std::int32_t quantityOverride; // 1 or more replaces the rolled quantity or gold amount
    char name[ITEM_CREATE_NAME_SIZE];
    std::int32_t forcedPrefix[ITEM_CREATE_FORCED_AFFIXES]; // 1 or more forces that row
    std::int32_t forcedSuffix[ITEM_CREATE_FORCED_AFFIXES];
    std::uint32_t creationFlags; // ItemCreateFlag
};

// The creator: the item unit, or null when it cannot be made (logged).
Unit* ItemsCreateItem(SGAMEDATA* game, ItemCreateParams* params, int seedsGiven);
// Base stats and, when asked and a block is given, the quality: 1, or 0 when the quality
// step failed.
int ItemsInitItemStats(SGAMEDATA* game, Unit* item, ItemCreateParams* params, int applyQuality);
// 1, or 0 for a non-item, a missing base record or a quality outside 1-9.
int ItemsApplyQuality(SGAMEDATA* game, Unit* item, ItemCreateParams* params);
// Quality 1-7 from the item ratio rows; 0 when no row fits the item (logged).
std::uint32_t ItemsRollQuality(Unit* item, ItemCreateParams* params);
void ItemsRollSockets(SGAMEDATA* game, Unit* item, ItemCreateParams* params);
void ItemsResetAffixes(Unit* item);
int ItemsNormalQuality(SGAMEDATA* game, Unit* item, ItemCreateParams* params);
int ItemsMakeMagic(Unit* item, ItemCreateParams* params);
// 1, or 0 when no affix could be found (logged).
int ItemsForceMagicAffixes(Unit* item, ItemCreateParams* params);
int ItemsFallbackNormal(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* notedSeed);
int ItemsFallbackMagic(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* notedSeed);
int ItemsFallbackSuperior(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* notedSeed);

// The item part of creating a unit of the item type (the server's type hook).
void ItemsInitNewItemUnit(Unit* item, SGAMEDATA* game, std::uint32_t unitId);

// One item stream record: the item, or null when the record is refused. The record's head
// goes to *header and the bytes read to *bytesUsed when they are given.
Unit* ItemsCreateItemFromBuffer(SGAMEDATA* game, DungeonRoom* room, const std::uint8_t* image,
                                std::uint32_t imageSize, int saveForm, ItemStreamSummary* header,
                                std::uint32_t* bytesUsed, std::uint32_t streamVersion);
// An identified item from plain arguments; an item level of 0 or less takes the source's.
Unit* ItemsCreateItemFromClass(Unit* source, std::int32_t itemClass, SGAMEDATA* game, std::uint32_t mode,
                               std::uint32_t quality, int noSockets, int noEthereal, std::int32_t itemLevel,
                               int seedsGiven, std::uint32_t unitSeed, std::uint32_t itemSeed);
// The copy, or null; with socketed items their copies go into its sockets.
Unit* ItemsDuplicateItem(SGAMEDATA* game, Unit* item, int withSocketed);
// A copy block of an existing item (its copy field stays 0): 1, or 0 when the item cannot
// be described (logged).
int ItemsFillBlockFromItem(Unit* item, ItemCreateParams* params, SGAMEDATA* game);
// The level of the items a unit makes; at least 1.
std::int32_t ItemsGetUnitLevel(SGAMEDATA* game, Unit* unit, std::int32_t levelId);
// Whether a unique item's row is already found in the game.
int ItemsCheckUniqueFound(SGAMEDATA* game, Unit* item);
