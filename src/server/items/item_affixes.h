// What an item's quality gives it once the creator has chosen that quality: magic prefixes
// and suffixes, rare names and affixes, set and unique rows, superior and low-quality rows,
// class skills and book rows. Every routine works on the item alone: it reads the base
// record and version, draws from the item's own seed, stores row ids in the item data and
// applies the rows' properties. Nothing is sent to clients here.
#pragma once

#include <cstdint>

struct Unit;
struct ItemCreateParams;

// Magic affix ids (1-based in the combined suffix, prefix, automagic array), or 0.
int ItemAffixPickMagic(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix, int forcedIndex);
int ItemAffixPickMagicInGroup(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix,
                              int forcedIndex, int group);
int ItemAffixPickMagicWeighted(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix,
                               int forcedIndex, int group);
int ItemAffixPickMagicV0(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix, int forcedIndex);
// A rare name id (1-based in the suffix then prefix array), or 0.
int ItemAffixPickRareName(Unit* item, int prefix);

// 1 when the quality was given; 0 makes the creator fall back.
int ItemAffixMakeRare(Unit* item, ItemCreateParams* params);
int ItemAffixMakeQuality8(Unit* item, ItemCreateParams* params);
int ItemAffixMakeSetItem(Unit* item, ItemCreateParams* params);
int ItemAffixMakeSuperior(Unit* item, ItemCreateParams* params);
int ItemAffixMakeLowQuality(Unit* item, ItemCreateParams* params);
int ItemAffixMakeLowQualityV0(Unit* item, ItemCreateParams* params);
int ItemAffixMakeLowQualityV1(Unit* item, ItemCreateParams* params);
void ItemAffixAddStaffMods(Unit* item, ItemCreateParams* params);
// The books row of the item's code as a scroll (else a tome); the row count when no row has
// it or the item has no base record; -1 without a books table.
int ItemAffixGetBookIndex(Unit* item, int scroll);

// Items below this version are of the oldest form.
inline constexpr std::uint16_t ITEM_VERSION_EXPANSION = 100;
