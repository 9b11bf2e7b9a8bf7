// Derived unit values; see unit_derived.h.
#include "model/units/unit_derived.h"

#include <algorithm>

#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/monster_class.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "model/skills/skill_calc.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
// Works out values on demand from a unit's stats, its class or monster row and what it holds, and
// writes none of them back to the unit. Stats are read through Stat, joined with table terms and
// scaled in integer arithmetic that drops fractions. A held shield gates a player's block chance
// and the skill part of the defence bonus, while the weapon UnitsGetWeaponInUse picks gives the
// hit and weapon class. For monsters, block chance asks UnitsMonsterHasShield, which goes by the
// component they are drawn with.
constexpr std::int32_t kShieldItemType = 2;
constexpr std::uint32_t kShieldSkillState = 101;
constexpr std::int32_t kShieldComponent = 7;
constexpr std::int32_t kSecondWeaponComponent = 6;
constexpr std::uint32_t kTorchCode = 0x20686374u; // "tch "

std::int32_t Stat(const Unit* unit, std::int32_t stat) { return StatsGetUnitStat(unit, stat, 0); }

const CharStatsRecord* ClassRow(const Unit* player)
{
    return DataTblsGetCharStatsRecord(static_cast<std::int32_t>(player->classId));
}

bool HoldsShield(Unit* unit) { return unit->inventory && InventoryGetHandItemType51(unit->inventory, nullptr); }

// The item found is written out even when the result is false, so the result must be tested before
// the item is used.
bool UsableAt(Inventory* inventory, std::int32_t location, Unit** item)
{
    *item = InventoryGetItemAtBodyLoc(inventory, location);
    return *item && ItemsIsEquipmentUsable(*item);
}
} // namespace

std::int32_t UnitsGetHitpointPercent(Unit* unit)
{
    // Life is held in 1/256 points, and both sides are cut to whole points first: 2560 of 5120
    // becomes 10 of 20, so 50. A maximum below one point returns 0, which also keeps the division
    // from a zero divisor.
    const std::int32_t max = StatsGetUnitStat7(unit) >> 8;
    if (max < 1)
        return 0;
    return static_cast<std::int32_t>(std::int64_t(Stat(unit, kStatLife) >> 8) * 100 / max);
}

std::int32_t UnitsGetAttackRating(Unit* player)
{
    MX_CHECK(player && player->unitType == UNIT_PLAYER);
    const CharStatsRecord* row = ClassRow(player);
    // The dexterity part breaks even at 7: 25 dexterity adds 90, and 5 takes 10 away.
    return Stat(player, kStatAttackRating) + 5 * Stat(player, kStatDexterity) - 35 + (row ? row->nToHitFactor : 0);
}

std::int32_t UnitsGetBlockChance(Unit* unit, int withDexterity)
{
    if (!unit)
        return 0;
    if (unit->unitType == UNIT_PLAYER)
    {
        if (!HoldsShield(unit))
            return 0;
        const CharStatsRecord* row = ClassRow(unit);
        std::int32_t b = Stat(unit, kStatBlock) + (row ? row->nBlockFactor : 0);
        if (withDexterity)
        {
            const std::int32_t level = Stat(unit, kStatLevel);
            // The divisor is twice the level and never below 2, so level 0 cannot divide by zero.
            // At level 20 with 55 dexterity, a block of 50 becomes 40 * 50 / 40 = 50; at level 40
            // it is halved to 25.
            const std::int32_t d = level < 2 ? 2 : 2 * level;
            b = static_cast<std::int32_t>(std::int64_t(Stat(unit, kStatDexterity) - 15) * b / d);
        }
        return std::min(b, UNIT_BLOCK_CHANCE_LIMIT);
    }
    if (unit->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        // The row flag lets a monster block without a shield. Dexterity plays no part here,
        // whatever withDexterity says.
        if ((row && (row->dwFlags & MONSTATS_FLAG_NOSHLDBLOCK)) || UnitsMonsterHasShield(unit))
            return std::min(Stat(unit, kStatBlock), UNIT_BLOCK_CHANCE_LIMIT);
    }
    return 0;
}

int UnitsMonsterHasShield(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return 0;
    // These classes have a fixed answer that overrides the component they are drawn with.
    switch (unit->classId)
    {
    case 243:
    case 310:
    case 333:
        return 1;
    case 359:
        return 0;
    default:
        break;
    }
    const auto* data = static_cast<const MonsterData*>(unit->typeData);
    if (!data)
        return 0;
    const std::uint32_t token =
        MonstersGetComponentToken(unit, kShieldComponent, data->components[kShieldComponent]);
    // A torch can stand in the shield component, and it does not count as a shield.
    if (!token || token == kTorchCode)
        return 0;
    const ItemsRecord* item = DataTblsGetItemRecordByCode(token, nullptr);
    return item && item->wType == kShieldItemType;
}

std::int32_t UnitsGetStat31WithBonuses(Unit* unit)
{
    std::int32_t p = StatsGetUnitStatFromList(unit, kStatDefensePercentB, 0) +
                     StatsGetUnitStatFromList(unit, kStatDefensePercent, 0);
    // The state's stat list names the skill and level that set it. The skill's first calc adds to
    // the percentage only while a shield is in hand, so dropping the shield loses the bonus even
    // if the state stays.
    if (StatesHasState(unit, static_cast<std::int32_t>(kShieldSkillState)))
        if (const StatList* list = StatsGetModifierList(unit, kShieldSkillState))
        {
            const std::int32_t s = StatsGetListStatValue(list, kStatStateSkill, 0);
            const std::int32_t v = StatsGetListStatValue(list, kStatStateSkillLevel, 0);
            const SkillsRecord* skill = s > 0 ? DataTblsGetSkillsRecord(s) : nullptr;
            if (v > 0 && skill && HoldsShield(unit))
                p += SkillsEvaluateCalc(unit, skill->nCalc[0], s, v);
        }
    const std::int32_t base = Stat(unit, kStatDefense) + Stat(unit, kStatDexterity) / 4;
    // The share is taken off a negative base so that a positive percentage still raises the value:
    // 50 percent turns 200 into 300, and -100 into -50.
    const std::int32_t t = static_cast<std::int32_t>(std::int64_t(p) * base / 100);
    std::int32_t value = base > 0 ? base + t : base - t;
    // Applied to the value already raised, so this percentage compounds with the ones above
    // instead of adding to them.
    if (const std::int32_t e = Stat(unit, kStatDefensePercentC))
        value += ScalePercent(value, e);
    return value;
}

std::int32_t UnitsGetHitClass(Unit* unit)
{
    if (!unit)
        return 0;
    if (unit->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        return looks ? looks->nHitClass : 0;
    }
    if (unit->unitType == UNIT_PLAYER)
    {
        Unit* weapon = UnitsGetWeaponInUse(unit, 0);
        return weapon ? ItemsGetHitClass(weapon) : 1;
    }
    return 0;
}

std::int32_t UnitsGetWeaponClassOfHand(Unit* unit)
{
    Unit* weapon = unit ? UnitsGetWeaponInUse(unit, 1) : nullptr;
    return weapon ? ItemsGetWeaponClass(weapon) : 0;
}

std::uint32_t UnitsGetRegenValue(Unit* unit)
{
    auto missing = [unit](std::int32_t now, std::int32_t max)
    {
        const std::uint32_t m = static_cast<std::uint32_t>(max), n = static_cast<std::uint32_t>(Stat(unit, now));
        // The comparison guards the unsigned subtraction: a current value above the maximum counts
        // as nothing missing. With 2560 and 5120 missing, lost is 10 + 20 = 30, and a level 10
        // unit gets 10 * 30 / 4 = 75.
        return m > n ? (m - n) >> 8 : 0u;
    };
    const std::uint32_t lost = missing(6, StatsGetUnitStat7(unit)) + missing(8, StatsGetUnitStat9(unit));
    return lost ? static_cast<std::uint32_t>(Stat(unit, kStatLevel)) * lost / 4 : 0;
}

std::int32_t UnitsGetStat12Times10000(Unit* unit) { return Stat(unit, kStatLevel) * 10000; }

std::int32_t UnitsGetComponentForItem(Unit* unit, Unit* item)
{
    const std::uint32_t location = ItemsGetBodyLoc(item);
    if (unit && unit->inventory && (location == INVENTORY_RIGHT_HAND || location == INVENTORY_LEFT_HAND))
    {
        Unit *right = nullptr, *left = nullptr;
        // UsableAt has to run first, because it fills the pointers the two-handed tests read. Only
        // the weapon that is not the active one moves to the second component; the active one,
        // like any item failing these tests, keeps its own.
        if (UsableAt(unit->inventory, INVENTORY_RIGHT_HAND, &right) &&
            UsableAt(unit->inventory, INVENTORY_LEFT_HAND, &left) && !ItemsIsTwoHanded(right) &&
            !ItemsIsTwoHanded(left) && UnitsIsDualWieldClass(unit) &&
            item != InventoryGetActiveWeapon(unit->inventory))
            return kSecondWeaponComponent;
    }
    return ItemsGetComponent(item);
}
