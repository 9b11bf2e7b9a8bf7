// Set item bonuses: an item's own bonus lists, switched on as more pieces of its set are
// worn, and the one list of the whole set's bonuses on the wearer.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct Unit;

inline constexpr std::uint32_t ITEM_SET_OWN_STATE_FIRST = 165; // own lists 165-169
inline constexpr int ITEM_SET_OWN_LISTS = 5;
inline constexpr std::uint32_t ITEM_SET_WEARER_STATE_FIRST = 165; // wearer lists 165-170
inline constexpr int ITEM_SET_WEARER_LISTS = 6;
inline constexpr std::int32_t ITEM_SET_TAG_STAT = kStatSpecialKind;

enum ItemSetMode : int
{
    ITEM_SET_EQUIPPED = 0,
    ITEM_SET_REMOVED = 1,
};

int ItemsUpdateSetBonuses(Unit* unit, Unit* item, int mode, int force);
int ItemsSetItemBonusStates(Unit* item, std::uint32_t mask);
int ItemsApplySetBonusList(Unit* unit, Unit* item, int mode);
std::int32_t ItemsGetSetIndex(const Unit* item);
