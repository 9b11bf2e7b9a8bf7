// Random item classes for object drops: gold, armour, weapon or misc by level, then one
// base record of that part of the items table that may appear at the level. Draws come
// from the caller's seed; nothing here creates an item.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Seed;
struct ItemsRecord;

// Random drops are defined for levels below this; a higher level is refused.
inline constexpr std::int32_t ITEM_DROP_LEVEL_LIMIT = 66;
// At most this many base records are candidates of one draw.
inline constexpr std::int32_t ITEM_DROP_CANDIDATES_MAX = 1023;
inline constexpr std::int32_t ITEM_DROP_ANY_TYPE = -1;

// 1 when the record may drop at the level: spawnable, not a quest item, its level reached,
// the rarity draw passed (unless noRarity) and of the item type when one is given.
int ItemsClassAllowedAtLevel(Seed* seed, const ItemsRecord* record, std::int32_t level, std::int32_t itemType,
                             int noRarity);

// An item index of the part, or -1 when none fits.
std::int32_t ItemsPickArmorClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                 int noRarity);
std::int32_t ItemsPickWeaponClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                  int noRarity);
std::int32_t ItemsPickMiscClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                int noRarity, int allowQuestBody);

// Gold, armour, weapon or misc by one draw; -1 for a level of 66 or more, no gold record
// or no fitting record (logged where it is not a plain miss).
std::int32_t ItemsPickRandomClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                  int noRarity, int allowQuestBody);

// The item index of a four-character code ("gld ", "hp1 "), -1 when the tables lack it.
std::int32_t ItemsClassOfCode(const char* code);
