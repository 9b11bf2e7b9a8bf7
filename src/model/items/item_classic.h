// The property rules of items made before the expansion (version 0): a fixed table from
// property code to a classic function and stat, so that an old item rebuilt from its
// creation seed takes the same values it was first made with.
#pragma once

#include <cstdint>

struct Unit;
struct ItemPropertySlot;

inline constexpr int ITEM_CLASSIC_PROPERTY_COUNT = 244;

enum ItemClassicFunction : std::uint8_t
{
    ICF_NONE,
    ICF_A,
    ICF_B,
    ICF_C,
    ICF_MIN_DMG,
    ICF_MAX_DMG,
    ICF_ENH_DMG,
    ICF_ALL_RES,
    ICF_ALL_MAX_RES,
    ICF_CLASS_SKILLS,
    ICF_STAT126,
    ICF_STAT127,
    ICF_ONE_SKILL,
    ICF_SOCKETS,
    ICF_PAIR,
    ICF_TRIPLE,
    ICF_FIXED,
    ICF_BY_TIME,
    ICF_NO_DUR,
    ICF_CHARGED,
};

struct ItemClassicRow
{
    ItemClassicFunction function;
    std::int16_t stat; // -1 for functions that take none
};

// The row of a property code; null outside 0-243.
const ItemClassicRow* ItemModsGetClassicRow(std::int32_t code);
// a when a equals b; else the smaller bound plus a draw from the item's seed, below
// |a - b| for an item of version 0 (the larger bound is never drawn) and below
// |a - b| + 1 for any other.
std::int32_t ItemModsRollClassicRange(Unit* item, std::int32_t a, std::int32_t b);
void ItemModsApplyClassicRange(int mode, Unit* owner, Unit* item, const ItemPropertySlot* triple,
                               std::int32_t stat, int remove, int baseAlways, std::uint32_t state,
                               std::uint32_t flags);
void ItemModsAddClassicStat(int mode, Unit* owner, Unit* item, std::int32_t value, std::int32_t stat, int remove,
                            int baseAlways, std::uint32_t state, std::uint32_t flags);
// Applies one triple through the classic table; codes at or above the properties count
// are ignored.
void ItemModsApplyClassicProperty(int mode, Unit* owner, Unit* item, const ItemPropertySlot* triple, int remove,
                                  std::uint32_t state, std::uint32_t flags, Unit* extra);
