// The state rules of an item: durability, repair and refill, socket counts, the runes word
// its filled sockets form, the set pieces a unit wears, and stacking.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct Unit;
struct RunesRecord;
struct SetItemsRecord;

inline constexpr std::int32_t ITEM_STAT_QUANTITY = kStatQuantity;
inline constexpr std::int32_t ITEM_STAT_DURABILITY = kStatDurability;
inline constexpr std::int32_t ITEM_STAT_MAX_DURABILITY = kStatMaxDurability;
inline constexpr std::int32_t ITEM_STAT_QUANTITY_TEST = kStatThrowable;
inline constexpr std::int32_t ITEM_STAT_INDESTRUCTIBLE = kStatIndestructible;
inline constexpr std::int32_t ITEM_STAT_SOCKETS = kStatSockets;
inline constexpr std::int32_t ITEM_STAT_CHARGED_SKILL = kStatCharged;
inline constexpr std::int32_t ITEM_STAT_MAX_STACK_BONUS = kStatMaxStack;
inline constexpr int ITEM_MAX_SOCKETS = 6;

bool ItemsHasDurability(const Unit* item);
bool ItemsHasChargedSkills(const Unit* item, int* allFull);
bool ItemsCanRefillQuantity(const Unit* item);
bool ItemsCanBeRepaired(const Unit* item);
std::int32_t ItemsGetSocketCount(const Unit* item); // fatal for a non-item
std::int32_t ItemsGetMaxSockets(Unit* item);
void ItemsSetSocketCount(Unit* item, std::int32_t count);
void ItemsSetSocketCountRaw(Unit* item, std::int32_t count);
const RunesRecord* ItemsFindRunesRow(Unit* item);
std::uint32_t ItemsCountEquippedSetItems(Unit* unit, Unit* setItem, int countItself);
const SetItemsRecord* ItemsGetSetItemRow(const Unit* item);
std::int32_t ItemsGetMaxStack(const Unit* item); // fatal for a non-item
bool ItemsHasQuantity(Unit* item);
bool ItemsCanStackTogether(const Unit* a, const Unit* b);
bool ItemsHasInnerItems(const Unit* item);
bool ItemsCanBeMadeMagic(const Unit* item);
bool ItemsCanBeNamed(const Unit* item);
bool ItemsCanAddSockets(Unit* item);
std::int32_t ItemsCountUnidentified(const Unit* unit);
