// Whether a unit may use an item: strength, dexterity, level and class, with what the
// item's own stats, its ethereal state and its socketed items change.
#pragma once

#include <cstdint>

struct Unit;
struct MagicAffixRecord;

// The larger of the running value and the affix row's level requirement for the unit.
std::int32_t ItemsAffixLevelRequirement(const MagicAffixRecord* row, const Unit* unit, std::int32_t running);
int ItemsCheckRequirements(Unit* item, Unit* unit, int subtractSockets, int* strengthOk, int* dexterityOk,
                           int* levelOk);
std::int32_t ItemsCalcLevelRequirement(Unit* item, Unit* unit);
std::int32_t ItemsGetLevelRequirement(Unit* item, Unit* unit);
bool ItemsIsEquipmentUsable(const Unit* unit);
bool ItemsIsUsableType13(Unit* item, Unit* unit);
// The stat summed over the items in the item's sockets while the item is in mode 1.
std::int32_t ItemsSumSocketedStat(const Unit* item, std::int32_t stat, std::int32_t* sum);
