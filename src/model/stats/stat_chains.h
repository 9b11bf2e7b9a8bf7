// Linking stat lists into a unit's extended list and carrying every change up the tree:
// an affix list into its item, the item into its wearer. Each extended list heads an
// active chain (lists that count) and an inactive chain (lists parked with 0x2000), both
// newest first. Ending lists by frame, count-down, mode change and death, and freeing a
// tree, are here too; derived stats are recomputed by stat_ops.h.
#pragma once

#include <cstdint>

#include "model/stats/stat_list.h"

// Body locations of the second weapon set: an item there contributes nothing.
inline constexpr std::uint32_t STATS_SWAP_BODYLOC_FIRST = 11;
inline constexpr std::uint32_t STATS_SWAP_BODYLOC_LAST = 12;

void StatsAddListToUnit(Unit* unit, StatList* list, int enable);
void StatsUnlinkList(StatList* list);
void StatsUnmergeList(Unit* unit, StatList* list);
void StatsDetachUnitList(Unit* unit, Unit* other);
void StatsPropagateChange(StatList* list, std::uint32_t key, std::int32_t difference, Unit* source);

void StatsSetItemListEnabled(Unit* unit, Unit* item, int enable);
int StatsEnableItemList(Unit* unit, Unit* item);
int StatsDisableItemList(Unit* unit, Unit* item);
Unit* StatsGetOwnerUnitOfList(Unit* unit, int* enabled);
int StatsSuspendModifierList(Unit* unit, std::uint32_t state, int suspend);

StatList* StatsFindListByState(StatList* list, std::uint32_t state);
StatList* StatsGetModifierList(Unit* unit, std::uint32_t state);
StatList* StatsFindListByFlags(StatList* list, std::uint32_t flags);
StatList* StatsGetNextListByFlags(StatList* list, std::uint32_t flags);
StatList* StatsGetModifierListByFlags(Unit* unit, std::uint32_t flags);
StatList* StatsGetModifierListByStateOrFlags(Unit* unit, std::uint32_t state, std::uint32_t flags);
StatList* StatsGetModifierListByStateAndFlags(Unit* unit, std::uint32_t state, std::uint32_t flags);

void StatsCountDownLists(Unit* unit, std::int32_t frame);
void StatsUpdateStateLists(Unit* unit);
void StatsRemoveListsAtDeath(Unit* unit);

// Frees any list: a plain one with its entries; an extended one with every plain list of
// both its chains, leaving the extended lists linked under it alive and detached.
void StatsFreeListEx(StatList* list);
