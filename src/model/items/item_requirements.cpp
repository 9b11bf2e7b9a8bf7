// Item requirements.
#include "model/items/item_requirements.h"

#include <algorithm>
#include <initializer_list>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/general_tables.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/skills.h"

namespace
{
// Decides whether a unit may use an item by adjusting the base record's strength and dexterity
// needs and comparing them, with a computed level, to the unit's stats. The level is a running
// maximum over affixes or the set or unique row, the base record, socketed items and granted
// skills, with a stat of the item added at the end. Identification, book charges and class are
// tested after the three stats. The unit matters to the level too, so the same item can ask
// different levels of two units.
constexpr int kDepthLimit = 8;

// Each call takes the running level and returns the larger one, so the result is the highest
// requirement among the affixes and not their sum. An empty slot has no row and leaves the level
// as it is.
std::int32_t sAffixes(const Unit* item, const Unit* unit, int slots, bool withAuto)
{
    std::int32_t level = 0;
    for (int s = 0; s < slots; ++s)
    {
        level = ItemsAffixLevelRequirement(DataTblsGetMagicAffixRecord(ItemsGetPrefix(item, s)), unit, level);
        level = ItemsAffixLevelRequirement(DataTblsGetMagicAffixRecord(ItemsGetSuffix(item, s)), unit, level);
    }
    if (withAuto)
        level = ItemsAffixLevelRequirement(DataTblsGetMagicAffixRecord(ItemsGetAutoAffix(item)), unit, level);
    return level;
}

std::int32_t sLevel(Unit* item, Unit* unit, int depth)
{
    std::int32_t level = 0;
    switch (ItemsGetQuality(item))
    {
    case ITEM_QUALITY_MAGIC:
        level = sAffixes(item, unit, 1, true);
        break;
    case ITEM_QUALITY_SET:
        if (const SetItemsRecord* row = ItemsGetSetItemRow(item))
            level = std::max<std::int32_t>(row->wLvlReq, 0);
        break;
    case ITEM_QUALITY_RARE:
        level = sAffixes(item, unit, 3, true);
        break;
    case ITEM_QUALITY_UNIQUE:
        if (const UniqueItemsRecord* row =
                DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item))))
        {
            level = std::max<std::int32_t>(row->wLvlReq, 0);
            // This drops only the unique row's level; the base record, sockets and skills below
            // can still raise it. With a null unit the row's level stands.
            if (unit && !(unit->flagsEx & UNITFLAGEX_EXPANSION) && ItemsGetVersion(item) == 0)
                level = 0;
        }
        break;
    case ITEM_QUALITY_CRAFTED:
    {
        // Crafted items add 10, plus 3 for each filled prefix or suffix. A highest affix level of
        // 40 with two prefixes and three suffixes gives 40 + 10 + 15 = 65. The cap comes before
        // the later steps, which may still exceed it.
        level = sAffixes(item, unit, 3, false) + 10;
        for (int s = 0; s < ITEM_AFFIX_SLOTS; ++s)
            level += (ItemsGetPrefix(item, s) ? 3 : 0) + (ItemsGetSuffix(item, s) ? 3 : 0);
        // Capped below the top level of class 0 when the experience table gives one.
        if (const std::int32_t top = static_cast<std::int32_t>(DataTblsGetMaxLevel(0)); top > 0)
            level = std::min(level, top - 1);
        break;
    }
    default:
        break;
    }
    if (const ItemsRecord* record = ItemsGetBaseRecord(item))
        level = std::max<std::int32_t>(level, record->nLevelReq);
    // A socketed item counts with its own full requirement, found by the same method. Levels 15
    // and 27 inside an item of level 20 give 27. The depth limit ends the recursion: an item at
    // depth 8 is still rated, but its contents are not.
    if (item->inventory && depth < kDepthLimit)
        for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
            level = std::max(level, sLevel(inner, unit, depth + 1));
    // The layer part of each stat key is a skill id. At most 64 entries are read.
    StatEntry entries[64];
    std::int32_t n = StatsGetUnitStatLayers(item, kStatClassOnlySkill, entries, 64);
    for (std::int32_t i = 0; i < n; ++i)
        if (const SkillsRecord* skill = DataTblsGetSkillsRecord(StatsKeyLayer(entries[i].key)))
            level = std::max<std::int32_t>(level, skill->nReqlevel);
    n = StatsGetUnitStatLayers(item, kStatOwnedSkill, entries, 64);
    for (std::int32_t i = 0; i < n; ++i)
        if (const SkillsRecord* skill = DataTblsGetSkillsRecord(StatsKeyLayer(entries[i].key)))
        {
            // For this stat the skill's level rises by 6 unless the unit is a player of the
            // skill's class. A skill of level 24 asks 24 of its own class and 30 of others, or
            // when no unit is given.
            const bool own = unit && unit->unitType == UNIT_PLAYER && skill->nCharclass == unit->classId;
            level = std::max<std::int32_t>(level, skill->nReqlevel + (own ? 0 : 6));
        }
    // Added after the maximum is known, so it shifts the whole result. A negative sum is raised to
    // 0.
    level += StatsGetUnitStat(item, kStatLevelRequirement, 0);
    return std::max(level, 0);
}

// Returns the change to the requirement, not the new requirement. At -15 percent, 55 gives -825 /
// 100 = -8, as division drops the fraction. Above 65536 the percentage is divided first, which
// loses its last two digits.
std::int32_t sAdjust(std::int32_t percent, std::int32_t requirement)
{
    if (percent == 0)
        return 0;
    if (percent <= 65536)
        return static_cast<std::int32_t>(static_cast<std::int64_t>(percent) * requirement / 100);
    return percent / 100 * requirement;
}

// A stat of 0 or less fails even when the requirement is 0. With subtract set and the item's stats
// on an owner, the sockets' share is removed so that they can't help meet the item's own
// requirement: 60 strength with 10 from sockets counts as 50 and fails 55.
bool sMeets(Unit* item, Unit* unit, std::int32_t stat, std::int32_t requirement, bool subtract)
{
    std::int32_t have = StatsGetUnitStat(unit, stat, 0);
    if (have <= 0)
        return false;
    int enabled = 0;
    if (subtract && StatsGetOwnerUnitOfList(item, &enabled))
    {
        std::int32_t socketed = 0;
        ItemsSumSocketedStat(item, stat, &socketed);
        have -= socketed;
    }
    return have > 0 && have >= requirement;
}
} // namespace

std::int32_t ItemsAffixLevelRequirement(const MagicAffixRecord* row, const Unit* unit, std::int32_t running)
{
    if (!row)
        return running;
    std::int32_t level = row->nLevelReq;
    // The class level replaces the general one for a matching class, whether higher or lower. A
    // class of 255 turns this off.
    if (row->nClass != 255 && unit && unit->classId == row->nClass)
        level = row->nClassLevelReq;
    return std::max(level, running);
}

int ItemsCheckRequirements(Unit* item, Unit* unit, int subtractSockets, int* strengthOk, int* dexterityOk,
                           int* levelOk)
{
    // Cleared first so that the early return below still leaves defined results.
    for (int* out : {strengthOk, dexterityOk, levelOk})
        if (out)
            *out = 0;
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record || !unit)
        return 0;
    const std::int32_t p = StatsGetUnitStatFromList(item, kStatRequirementPercent, 0);
    std::int32_t adjS = sAdjust(p, record->nReqStr), adjD = sAdjust(p, record->nReqDex);
    // The flat 10 comes after the percentage: a need of 100 at -20 percent becomes 100 - 20 - 10 =
    // 70.
    if (ItemsIsEthereal(item))
    {
        adjS -= 10;
        adjD -= 10;
    }
    const bool strength = sMeets(item, unit, kStatStrength, record->nReqStr + adjS, subtractSockets != 0);
    const bool dexterity = sMeets(item, unit, kStatDexterity, record->nReqDex + adjD, subtractSockets != 0);
    const bool level = ItemsCalcLevelRequirement(item, unit) <= StatsGetUnitStat(unit, kStatLevel, 0);
    if (strengthOk)
        *strengthOk = strength;
    if (dexterityOk)
        *dexterityOk = dexterity;
    if (levelOk)
        *levelOk = level;
    // The three outputs are already written, so a caller can see them all true and still get 0
    // from this or a later test.
    if (!strength || !dexterity || !level || !ItemsTestFlag(item, ITEMFLAG_IDENTIFIED))
        return 0;
    if (ItemsCheckItemType(item, ITEM_TYPE_BOOK) && StatsGetUnitStat(item, ITEM_STAT_QUANTITY, 0) < 1)
        return 0;
    const std::int32_t itemClass = ItemsGetTypeClass(item);
    if (itemClass == 7)
        return 1;
    // Monsters 560 and 561 may use class items of class 4 only; other monsters can use none.
    if (unit->unitType == UNIT_MONSTER && (unit->classId == 560 || unit->classId == 561))
        return itemClass == 4;
    return unit->unitType == UNIT_PLAYER && static_cast<std::uint32_t>(itemClass) == unit->classId;
}

std::int32_t ItemsCalcLevelRequirement(Unit* item, Unit* unit)
{
    return ItemsData(item) ? sLevel(item, unit, 0) : 0;
}
std::int32_t ItemsGetLevelRequirement(Unit* item, Unit* unit) { return ItemsCalcLevelRequirement(item, unit); }

// Null is unusable, but a unit that is not an item passes, so the flags are tested on items alone.
bool ItemsIsEquipmentUsable(const Unit* unit)
{
    if (!unit)
        return false;
    if (unit->unitType != UNIT_ITEM)
        return true;
    return !ItemsTestFlag(unit, ITEMFLAG_BROKEN | ITEMFLAG_REQS_UNMET);
}

bool ItemsIsUsableType13(Unit* item, Unit* unit)
{
    return ItemsIsEquipmentUsable(item) && ItemsCheckItemType(item, ITEM_TYPE_CHARM) &&
           ItemsGetInvPage(item) == 0 && ItemsCheckRequirements(item, unit, 0, nullptr, nullptr, nullptr);
}

// The sum is both returned and stored, and is 0 when the item is null, in another mode or has no
// inventory.
std::int32_t ItemsSumSocketedStat(const Unit* item, std::int32_t stat, std::int32_t* sum)
{
    std::int32_t total = 0;
    if (item && item->mode == 1 && item->inventory)
        for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
            total += StatsGetUnitStat(inner, stat, 0);
    if (sum)
        *sum = total;
    return total;
}
