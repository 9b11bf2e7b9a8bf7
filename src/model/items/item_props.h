// Item properties to stats: property triples (code, param, min, max) of affixes, superior
// kinds, gems and runes, unique and set items, sets and runes words become stat entries on
// the item or on its wearer. Random values step the item's own seed, so the order in which
// records and slots are applied is part of what rebuilds an item.
#pragma once

#include <cstdint>

struct Unit;
struct StatList;
struct ItemPropertySlot;

enum ItemModsMode : int
{
    ITEMMODS_AFFIX = 0,
    ITEMMODS_SUPERIOR = 1,
    ITEMMODS_GEM = 2,
    ITEMMODS_UNIQUE = 3,
    ITEMMODS_SET = 4,
    ITEMMODS_GEM_IN_ITEM = 5,
    ITEMMODS_RUNES = 6,
};

inline constexpr std::uint32_t ITEMMODS_RUNES_STATE = 171;
inline constexpr std::uint32_t ITEMMODS_SET_STATE_BASE = 164; // + 1 to 5

void ItemModsApplyProperties(int mode, Unit* outer, Unit* item, const void* record, int gemApplyType, int remove);
void ItemModsApplyProperty(int mode, Unit* owner, Unit* item, const void* record, int index, int remove,
                           const ItemPropertySlot* triple, std::uint32_t state, std::uint32_t flags, Unit* extra);
void ItemModsCallPropertyFunc(int mode, Unit* owner, Unit* item, const ItemPropertySlot* triple,
                              std::uint32_t state, std::uint32_t flags, Unit* extra);
std::int32_t ItemModsApplyStat(Unit* owner, Unit* item, int set, std::int32_t stat, std::uint16_t layer,
                               std::int32_t value, std::uint32_t state, std::uint32_t flags);
StatList* ItemModsGetTargetList(Unit* owner, Unit* item, std::uint32_t state, std::uint32_t flags);
void ItemModsSetBaseStats(Unit* item, std::int32_t stat);
// The charged-skill store of the current rules, shared with the classic table.
std::int32_t ItemModsStoreChargedSkill(Unit* owner, Unit* item, const ItemPropertySlot* triple, int set,
                                       std::int32_t stat, std::uint32_t state, std::uint32_t flags);
std::int32_t ItemModsRollRange(Unit* unit, std::int32_t a, std::int32_t b);
void ItemModsApplyEtherealBonus(Unit* item);
int ItemModsApplyRunesBonus(Unit* item, Unit* rollUnit);
void ItemModsApplySetBonuses(Unit* wearer, Unit* item, std::uint32_t state);
void ItemModsRollSpecialKind(Unit* item);
int ItemModsFindSkillStat(Unit* item, std::int32_t skill, std::int32_t level, std::int32_t* charges,
                          StatList** list);
int ItemModsSetSkillStat(Unit* item, std::int32_t skill, std::int32_t level, std::int32_t charges);
// ItemModsEvalByTime, which unpacks a by-time value, is in model/stats/stat_ops.h.
void ItemModsUnpackSkillLevel(std::uint32_t value, std::int32_t* skill, std::int32_t* level);
void ItemModsUnpackSkillLevelBytes(std::uint32_t value, std::int32_t* skill, std::int32_t* level, std::int32_t* a,
                                   std::int32_t* b);
void ItemModsUnpackSkillLevelChance(std::uint32_t value, std::int32_t* skill, std::int32_t* level,
                                    std::int32_t* chance);
void ItemModsUnpackClassTab(std::uint32_t value, std::int32_t* playerClass, std::int32_t* tab,
                            std::int32_t* amount);
