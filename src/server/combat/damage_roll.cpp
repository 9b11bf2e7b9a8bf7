// The damage roll, an attacker's damage and the defender's modifiers; see damage.h.
#include <algorithm>

#include "model/items/item_queries.h"
#include "model/monster_class.h"
#include "model/skills/skill_calc.h"
#include "model/items/inventory_weapons.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_internal.h"
#include "server/game_table.h"
#include "server/player_queries.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "model/stats/stat_chains.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

using namespace combat;

// Builds an attacker's damage and then weakens it by the defender's protection.
// SUnitDmgComputeAttackDamage fills the record from weapon, stats, events and conversion;
// SUnitDmgApplyDefenseModifiers walks this table to apply multiplier, reduction, resistance and
// absorption, and sums the total. Physical and elemental amounts are in 256ths of a point, lengths
// are in frames, and leech is a percentage for players and hirelings but an amount for plain
// monsters. Rolls step the unit's own seed, so adding or moving one shifts later results. Hooks
// let other code take part, and an unset hook is skipped.
const DamageElementRow DamageElementTable[DAMAGE_ELEMENT_ROWS] = {
    {"Dam", &DamageRecord::physical, 36, -1, -1, -1, -1, 1, false, true},
    {"Fire", &DamageRecord::fire, 39, 40, 333, 142, 143, 2, false, true},
    {"Ligt", &DamageRecord::lightning, 41, 42, 334, 144, 145, 2, false, true},
    {"Cold", &DamageRecord::cold, 43, 44, 335, 148, 149, 2, false, true},
    {"Magc", &DamageRecord::magic, 37, 38, -1, 146, 147, 2, false, true},
    {"CLen", &DamageRecord::coldLength, 43, 44, 335, -1, -1, 0, false, false},
    {"FLen", &DamageRecord::freezeLength, 43, 44, 335, -1, -1, 0, false, false},
    {"PLen", &DamageRecord::poisonLength, 110, -1, 336, -1, -1, 0, false, false},
    {"Pois", &DamageRecord::poison, 45, 46, 336, -1, -1, 0, false, true},
    {"Life", &DamageRecord::lifeLeech, -1, -1, -1, -1, -1, 0, true, true},
    {"Mana", &DamageRecord::manaLeech, -1, -1, -1, -1, -1, 0, true, true},
    {"Stam", &DamageRecord::staminaLeech, -1, -1, -1, -1, -1, 0, true, true},
};

namespace combat
{
const MonStatsRecord* MonRow(const Unit* u)
{
    // Null for a unit that isn't a monster, so callers use the result as a test for a monster with
    // table data.
    return IsMonster(u) ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId)) : nullptr;
}

const MonStats2Record* MonLooks(const Unit* u)
{
    const MonStatsRecord* row = MonRow(u);
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

const DifficultyLevelsRecord* Difficulty(SGAMEDATA* game)
{
    // Null without a game or with an empty table. Callers then leave out the adjustment or refuse
    // the effect.
    return game && DataTblsGetDifficultyLevelsCount() > 0 ? DataTblsGetDifficultyLevelRecord(game->difficulty)
                                                          : nullptr;
}

bool MonHasModeFlag(const Unit* u, int mode)
{
    const MonStats2Record* looks = MonLooks(u);
    // The mode is used as a bit number in a 32-bit mask, so it must lie between 0 and 31.
    return looks && (looks->dwModeFlags & (1u << mode));
}

int HasTypeFlag(Unit* u, std::int32_t flag)
{
    const CombatHooks& h = CombatGetHooks();
    return IsMonster(u) && h.monsterHasTypeFlag ? h.monsterHasTypeFlag(u, flag) : 0;
}

Unit* AiTarget(Unit* u)
{
    const CombatHooks& h = CombatGetHooks();
    return IsMonster(u) && h.aiTarget ? h.aiTarget(u) : nullptr;
}
} // namespace combat

namespace
{
CombatHooks sHooks{};

std::int32_t sWeaponTypeBonus(Unit* unit, Unit* item, std::int32_t kind)
{
    return sHooks.weaponTypeBonus ? sHooks.weaponTypeBonus(unit, item, kind) : 0;
}

bool sIsUndead(Unit* u) { return IsMonster(u) && MonstersIsUndead(u); }

// A chance roll of the unit's seed: (low mod 100) < chance.
bool sChance(Unit* unit, std::int32_t chance) { return SeedRandom(&unit->seed, 100) < chance; }

// Returns a percentage, with 0 meaning that damage stays as it is. A player hit by another
// player's side takes 17 percent, so 1000 becomes 170.
std::int32_t sMultiplier(SGAMEDATA* game, Unit* attacker, Unit* defender)
{
    if (!attacker || !defender || attacker == defender)
        return 0;
    // Settles the matter for player defenders; an ordinary monster's hit on a player is not
    // scaled.
    if (IsPlayer(defender))
        return IsPlayer(attacker) || SUnitDmgIsHireling(attacker) || SUnitDmgIsPlayerOwned(attacker) ? 17 : 0;
    if (SUnitDmgIsHireling(attacker) && SUnitDmgIsHireling(defender))
        return 25;
    if (SUnitDmgIsHireling(attacker) && MonstersIsBoss(nullptr, defender))
    {
        const DifficultyLevelsRecord* d = Difficulty(game);
        // 100 percent is reported as 0, which spares the caller a pass that would change nothing.
        return d && d->nHireableBossDamagePercent != 100 ? d->nHireableBossDamagePercent : 0;
    }
    // These monsters do double damage to hirelings and fourfold damage to other units owned by
    // players.
    if (IsMonster(attacker) && MonstersIsPrimeEvil(attacker) && SUnitDmgIsPlayerOwned(defender))
        return SUnitDmgIsHireling(defender) ? 200 : 400;
    return 0;
}

bool sIgnoresResistance(Unit* defender, std::uint32_t flags)
{
    if (!IsMonster(defender))
        return flags & DamageInputFlags::IgnoreResistOther;
    // A monster that is both demon and undead is covered by either flag. The flag for others
    // applies only to units that are neither.
    const bool demon = MonstersIsDemon(defender), undead = MonstersIsUndead(defender);
    if (demon)
        return (flags & DamageInputFlags::IgnoreResistDemon) ||
               (undead && (flags & DamageInputFlags::IgnoreResistUndead));
    if (undead)
        return flags & DamageInputFlags::IgnoreResistUndead;
    return flags & DamageInputFlags::IgnoreResistOther;
}
} // namespace

// The hooks are copied, so the caller's structure needn't outlive the call. Passing null clears
// all of them.
void CombatSetHooks(const CombatHooks* hooks) { sHooks = hooks ? *hooks : CombatHooks{}; }
const CombatHooks& CombatGetHooks() { return sHooks; }

// For monsters this is the exact opposite of SUnitDmgIsHireling; for other units both are false.
int SUnitDmgIsPlainMonster(Unit* unit) { return IsMonster(unit) && MonstersGetSpecialKind(unit) == 0; }
int SUnitDmgIsHireling(Unit* unit) { return IsMonster(unit) && MonstersGetSpecialKind(unit) != 0; }
int SUnitDmgIsPlayerOwned(Unit* unit) { return unit && (unit->flags & UNITFLAG_PET) ? 1 : 0; }

std::int32_t SUnitDmgRunUnitEvents(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other,
                                   DamageRecord* record)
{
    if (!game || !unit)
        return 0;
    // The record is published in the game while handlers run, and the previous one is put back
    // afterwards. An event raised from inside another would otherwise leave the outer handlers
    // with the wrong record.
    DamageRecord* saved = game->eventDamage;
    game->eventDamage = record;
    const std::int32_t result = SUnitEventRun(game, kind, unit, other, record ? record->total : 0);
    game->eventDamage = saved;
    return result;
}

// Gives event handlers the record that SUnitDmgRunUnitEvents published. It may be null, since an
// event can run without one.
DamageRecord* SUnitDmgGetEventRecord(SGAMEDATA* game) { return game ? game->eventDamage : nullptr; }

std::int32_t SUnitDmgRollRange(Unit* unit, std::int32_t min, std::int32_t max, std::int32_t percentMin,
                               std::int32_t percentMax, std::int32_t flat)
{
    // No maximum means no range to roll, so only the flat part counts and the seed isn't stepped.
    if (max <= 0)
        return std::max(flat, 0);
    const std::int32_t minF = DmgClamp(std::int64_t(min) + PercentOf(min, percentMin));
    const std::int32_t maxF = DmgClamp(std::int64_t(max) + PercentOf(max, percentMax));
    const std::int64_t range = std::int64_t(maxF) - minF;
    std::int64_t result = std::int64_t(flat) + minF;
    // An empty or reversed range, or a missing unit, gives the minimum plus the flat part without
    // using the seed.
    if (range > 0 && unit)
    {
        const std::uint32_t low = SeedStep(&unit->seed);
        const std::uint64_t r = static_cast<std::uint64_t>(range);
        // The upper end is never reached: a range from 256 to 512 gives 256 to 511. For a power of
        // two the mask yields the same remainder as the division, without dividing.
        result += static_cast<std::int64_t>((r & (r - 1)) == 0 ? low & (r - 1) : low % r);
    }
    return std::max(DmgClamp(result), 0);
}

// Takes whole points from the stats and rolls in 256ths. The current amount is passed as the flat
// part and is already in the result, so assigning the result keeps it.
std::int32_t SUnitDmgRollStatRange(Unit* unit, std::int32_t minStat, std::int32_t maxStat,
                                   std::int32_t percentStat, std::int32_t current)
{
    const std::int32_t max = St(unit, maxStat);
    if (max < 1)
        return std::max(current, 0);
    const std::int32_t p = percentStat == -1 ? 0 : St(unit, percentStat);
    return SUnitDmgRollRange(unit, DmgClamp(std::int64_t(St(unit, minStat)) * 256),
                             DmgClamp(std::int64_t(max) * 256), p, p, current);
}

std::int32_t SUnitDmgGetWeaponDamage(Unit* unit, int useStats, Unit* item, std::int32_t min, std::int32_t max,
                                     std::int32_t percentBonus, std::int32_t flat, std::uint8_t scale)
{
    if (!unit)
        return 0;
    if (useStats)
    {
        // Only players have a weapon looked up; other units go on without an item unless the
        // caller gives one.
        if (!item && IsPlayer(unit))
            item = PlayerGetAttackWeapon(unit);
        std::int32_t lo, hi;
        if (!item)
        {
            // Bare hands do at least 1 to 2 points, even if the stats are lower.
            lo = std::max(St(unit, kMinDmg), 1);
            hi = std::max(St(unit, kMaxDmg), 2);
        }
        else if (InventoryGetTwoHandMode(unit, unit->inventory) == 2)
        {
            lo = St(unit, kMinDmg2);
            hi = St(unit, kMaxDmg2);
        }
        else
        {
            lo = St(unit, kMinDmg);
            hi = St(unit, kMaxDmg);
        }
        // Replaces the minimum and maximum passed in, which count only when useStats is 0.
        min = DmgClamp(std::int64_t(lo) * 256);
        max = DmgClamp(std::int64_t(hi) * 256);
    }
    const std::int64_t b = std::int64_t(StatsGetUnitStatFromList(unit, kStatFlatDamage, 0)) * 256;
    std::int32_t lo = DmgClamp(min + b);
    // Keeps the low end at one point or more and the high end above it, so there is something to
    // roll. With both at 0 the range becomes 256 to 512.
    if (lo <= 0)
        lo = 256;
    std::int32_t hi = DmgClamp(max + b);
    if (hi <= lo)
        hi = DmgClamp(std::int64_t(lo) + 256);
    std::int64_t pct = std::int64_t(St(unit, kDmgPct)) + percentBonus;
    if (item)
    {
        // The bonus says how much of the attribute counts as percent damage: strength 80 with a
        // bonus of 75 adds 60 percent.
        if (const std::int32_t s = ItemsGetStrBonus(item))
            pct += std::int64_t(St(unit, kStr)) * s / 100;
        if (const std::int32_t d = ItemsGetDexBonus(item))
            pct += std::int64_t(St(unit, kDex)) * d / 100;
        pct += sWeaponTypeBonus(unit, item, 1);
    }
    else if (useStats)
        pct += St(unit, kStr);
    // Penalties can't take more than 90 percent here, but the separate minimum and maximum
    // percentages are added after this floor. Without an item, strength counts in full, and only
    // when useStats is set.
    const std::int32_t p = std::max(DmgClamp(pct), -90);
    std::int32_t v = SUnitDmgRollRange(unit, lo, hi, DmgClamp(std::int64_t(p) + St(unit, kMinDmgPct)),
                                       DmgClamp(std::int64_t(p) + St(unit, kMaxDmgPct)), flat);
    // 128 stands for full damage. The flat part is already in the value and is scaled with it.
    if (scale != 128)
        v = DmgScaleWide(v, scale);
    return v;
}

void SUnitDmgComputeAttackDamage(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record,
                                 std::int32_t selectWeapon, std::uint8_t scaleByte)
{
    if (!attacker || !defender || !record)
        return;
    // A scale byte of 0 means full damage, not none.
    const std::int32_t scale = scaleByte ? scaleByte : 128;
    // Must run before the weapon and stats are read, and is paired with restoreWeapon at the end.
    // A return added between the two would leave the selected weapon in place.
    if (sHooks.selectAttackWeapon)
        sHooks.selectAttackWeapon(attacker, selectWeapon);
    record->flags |= DamageInputFlags::FromAttacker;
    Unit* weapon = IsPlayer(attacker) ? PlayerGetAttackWeapon(attacker) : nullptr;

    if ((IsPlayer(attacker) || StatsGetUnitAlignment(attacker) == 2) && IsMonster(defender))
    {
        // Starts from base defence, so repeated hits don't add up: base 100 with a stat of -30
        // gives 70 each time. The result can't go below 0.
        if (const std::int32_t s120 = St(attacker, 120))
            StatsSetUnitStat(defender, kDefense,
                             std::max(DmgClamp(std::int64_t(BaseSt(defender, kDefense)) + s120), 0), 0);
        if (MonstersIsDemon(defender) && St(attacker, 121) > 0)
            record->damagePercent = DmgClamp(std::int64_t(record->damagePercent) + St(attacker, 121));
        if (MonstersIsUndead(defender))
        {
            // The weapon's 50 is joined with the stat before the test, so a negative stat can eat
            // into it: -20 and 50 add 30 percent.
            const std::int64_t u =
                std::int64_t(St(attacker, 122)) + (weapon && ItemsCheckItemType(weapon, 57) ? 50 : 0);
            if (u > 0)
                record->damagePercent = DmgClamp(record->damagePercent + u);
        }
        const MonStatsRecord* row = MonRow(defender);
        if (row && row->nMonType > 0)
        {
            // Each layer holds a bonus against one monster type, and the matching ones add up. The
            // buffer takes 128 layers at most.
            StatEntry layers[128];
            const std::int32_t n = StatsGetUnitStatLayers(attacker, kStatMonsterTypeDamagePercent, layers, 128);
            const std::int32_t types = DataTblsGetMonTypeCount();
            for (std::int32_t i = 0; i < n; ++i)
            {
                // Both type numbers are checked against the table's size before the matrix is
                // read, so a stale or wrong type is passed over.
                const std::int32_t type = StatsKeyLayer(layers[i].key);
                if (layers[i].value && type < types && row->nMonType < types &&
                    DataTblsMonTypeMatrixTest(row->nMonType, type))
                    record->damagePercent = DmgClamp(std::int64_t(record->damagePercent) + layers[i].value);
            }
        }
    }

    if (!(record->flags & DamageInputFlags::NoWeaponRoll))
    {
        // The physical amount already in the record goes in as the flat part and comes back inside
        // the result, so it isn't lost by the assignment.
        record->physical = SUnitDmgGetWeaponDamage(attacker, 1, nullptr, 0, 0, record->damagePercent,
                                                   record->physical, static_cast<std::uint8_t>(scale));
        const std::int32_t chances[3] = {selectWeapon == 0 && weapon ? sWeaponTypeBonus(attacker, weapon, 2) : 0,
                                         St(attacker, 337), St(attacker, 141)};
        // The chances are tried in order and the first success ends the loop, so damage is doubled
        // at most once here. The weapon's own chance is passed over without a roll when no weapon
        // applies.
        for (int i = 0; i < 3; ++i)
        {
            if (i == 0 && !(selectWeapon == 0 && weapon))
                continue;
            if (sChance(attacker, chances[i]))
            {
                record->physical = DmgClamp(std::int64_t(record->physical) * 2);
                record->resultFlags |= HitResultFlags::DoubleDamage;
                break;
            }
        }
    }

    struct Part
    {
        std::int32_t DamageRecord::*field;
        std::int32_t minStat, maxStat, pctStat;
    };
    static constexpr Part kParts[] = {{&DamageRecord::fire, 48, 49, 329},
                                      {&DamageRecord::lightning, 50, 51, 330},
                                      {&DamageRecord::cold, 54, 55, 331},
                                      {&DamageRecord::magic, 52, 53, 357}};
    // Assigned rather than added, since the roll already contains the current amount. That amount
    // is scaled along with the rolled part.
    for (const Part& p : kParts)
        record->*p.field =
            DmgScale(SUnitDmgRollStatRange(attacker, p.minStat, p.maxStat, p.pctStat, record->*p.field), scale);

    if (SUnitDmgIsPlainMonster(attacker))
    {
        // One stat id is enough, because the maximum is the id after the minimum.
        struct Drain
        {
            std::int32_t DamageRecord::*field;
            std::int32_t minStat;
            std::uint32_t skip;
        };
        static constexpr Drain kDrains[] = {{&DamageRecord::lifeLeech, 60, DamageInputFlags::NoLifeLeech},
                                            {&DamageRecord::manaLeech, 62, DamageInputFlags::NoManaLeech},
                                            {&DamageRecord::staminaLeech, 64, DamageInputFlags::NoStaminaLeech}};
        for (const Drain& d : kDrains)
            if (!(record->flags & d.skip))
            {
                const std::int32_t roll =
                    SUnitDmgRollStatRange(attacker, d.minStat, d.minStat + 1, -1, record->*d.field);
                record->*d.field = DmgClamp(std::int64_t(record->*d.field) + DmgScale(roll, scale));
            }
    }
    else if (IsPlayer(attacker) || SUnitDmgIsHireling(attacker))
    {
        // Here the leech fields hold percentages taken straight from the stats, so they are
        // neither rolled nor scaled.
        if (!(record->flags & DamageInputFlags::NoLifeLeech))
            record->lifeLeech = DmgClamp(std::int64_t(record->lifeLeech) + St(attacker, 60));
        if (!(record->flags & DamageInputFlags::NoManaLeech))
            record->manaLeech = DmgClamp(std::int64_t(record->manaLeech) + St(attacker, 62));
        // These flags are read later by sIgnoresResistance, when the defender's modifiers are
        // applied.
        if (St(attacker, 103))
            record->flags |= DamageInputFlags::IgnoreResistUndead;
        if (St(attacker, 104))
            record->flags |= DamageInputFlags::IgnoreResistDemon;
        if (St(attacker, 106))
            record->flags |= DamageInputFlags::IgnoreResistOther;
    }

    {
        // Unlike the elements above, these stats are used without the factor of 256. The
        // percentage counts only if there is a poison range to raise.
        const std::int32_t p = St(attacker, 58) > 0 ? St(attacker, 332) : 0;
        const std::int32_t roll =
            SUnitDmgRollRange(attacker, St(attacker, 57), St(attacker, 58), p, p, record->poison);
        const std::int64_t product = std::int64_t(roll) * scale;
        record->poison = DmgClamp(product / 128);
        if (product != 0)
        {
            // Stat 101 replaces the usual length from stat 59. Otherwise a count of 2 or more
            // divides the whole length, including what the record held before: 150 with a count of
            // 3 gives 50.
            if (St(attacker, 101) > 0)
                record->poisonLength = DmgClamp(std::int64_t(record->poisonLength) + St(attacker, 101));
            else
            {
                record->poisonLength = DmgClamp(std::int64_t(record->poisonLength) + St(attacker, 59));
                if (const std::int32_t count = St(attacker, 326); count >= 2)
                    record->poisonLength /= count;
            }
        }
    }
    // Cold length from stats needs cold damage to go with it.
    if (record->cold > 0)
        record->coldLength = DmgClamp(std::int64_t(record->coldLength) + DmgScale(St(attacker, 56), scale));
    // A stun length already in the record is kept, and the attacker's stat only fills a gap.
    if (record->stunLength == 0)
        record->stunLength = DmgScale(St(attacker, 66), scale);
    record->burning = DmgClamp(std::int64_t(record->burning) +
                               SUnitDmgRollRange(attacker, DmgClamp(std::int64_t(St(attacker, 316)) * 256),
                                                 DmgClamp(std::int64_t(St(attacker, 317)) * 256), 0, 0,
                                                 DmgClamp(std::int64_t(record->burning) * scale)) /
                                   128);
    // Stats can lengthen a burn but not start one; the record must already have a length.
    if (record->burnLength != 0)
        record->burnLength = DmgClamp(std::int64_t(record->burnLength) + DmgScale(St(attacker, 315), scale));

    // Runs before conversion, so what handlers do to the physical part is reflected in the amount
    // converted.
    if ((IsPlayer(attacker) || SUnitDmgIsHireling(attacker)) && !(record->resultFlags & HitResultFlags::Quiet))
        SUnitDmgRunUnitEvents(game, 3, defender, attacker, record);

    if (record->convertType)
    {
        // Moves a share of physical damage to another kind: 1000 with 30 percent leaves 700 and
        // moves 300. A percentage above 100 can't push physical below 0.
        const std::int32_t c = PercentOf(record->physical, record->convertPercent);
        record->physical = std::max(DmgClamp(std::int64_t(record->physical) - c), 0);
        std::int32_t type = record->convertType;
        // Type 10 picks one of types 1 to 5 at random with the attacker's seed.
        if (type == 10)
            type = static_cast<std::int32_t>(SeedStep(&attacker->seed) % 5) + 1;
        auto add = [&](std::int32_t DamageRecord::*f, std::int32_t v)
        { record->*f = DmgClamp(std::int64_t(record->*f) + v); };
        switch (type)
        {
        case 1:
            add(&DamageRecord::fire, c);
            break;
        case 2:
            add(&DamageRecord::lightning, c);
            break;
        case 3:
            add(&DamageRecord::magic, c);
            break;
        case 4:
            add(&DamageRecord::cold, c);
            // A state needs a length to take hold, so converted cold lasts at least 50 frames; a
            // longer time already set is kept. The other cases with a length do the same.
            record->coldLength = std::max(record->coldLength, 50);
            break;
        case 5:
            // Poison is lost again on each frame, so an eighth of the moved amount is added: 300
            // becomes 37.
            add(&DamageRecord::poison, c / 8);
            record->poisonLength = std::max(record->poisonLength, 50);
            break;
        case 11:
            add(&DamageRecord::fire, c);
            record->burnLength = std::max(record->burnLength, 50);
            break;
        case 12:
            add(&DamageRecord::cold, c);
            record->freezeLength = std::max(record->freezeLength, 50);
            break;
        default:
            break;
        }
    }
    if (sHooks.monsterRollDoubleDamage)
        sHooks.monsterRollDoubleDamage(attacker, defender, record);
    // Gives back what selectAttackWeapon changed, after the last step that may depend on the
    // chosen weapon.
    if (sHooks.restoreWeapon)
        sHooks.restoreWeapon(attacker, selectWeapon);
}

void SUnitDmgApplyDefenseModifiers(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record)
{
    if (!defender || !record)
        return;
    // Indexed by a row's reductionKind: 0 for none, 1 for physical, 2 for magic. Slot 0 stays 0,
    // so rows without a reduction need no test of their own.
    std::int32_t reductions[3] = {0, DmgClamp(std::int64_t(St(defender, kReduction)) * 256),
                                  DmgClamp(std::int64_t(St(defender, kMagicReduction)) * 256)};
    for (int k = 1; k <= 2; ++k)
        if (reductions[k] > 0 && record->reductionRate > 0)
            reductions[k] = DmgClamp(std::int64_t(reductions[k]) * record->reductionRate / 1024);

    // Comes before the flat reductions, which therefore weigh more against damage that was scaled
    // down. The rows for lengths aren't multiplied.
    if (const std::int32_t m = sMultiplier(game, attacker, defender))
        for (const DamageElementRow& row : DamageElementTable)
            if (row.multiplied && record->*row.field > 0)
                record->*row.field = PercentOf(record->*row.field, m);

    // Handlers see the damage after the multiplier but before resistance and absorption.
    SUnitDmgRunUnitEvents(game, 11, defender, attacker, record);

    if (record->coldLength > 0 || record->freezeLength > 0)
    {
        // Immunity clears both lengths and takes precedence over halving, which rounds down: 25
        // becomes 12.
        if (St(defender, kCannotFreeze))
            record->coldLength = record->freezeLength = 0;
        else if (St(defender, kHalfFreeze))
        {
            record->coldLength /= 2;
            record->freezeLength /= 2;
        }
    }
    // Without a length SUnitDmgApplyDamage doesn't start the poison state. Burning is handled the
    // same way below.
    if (record->poisonLength > 0 && StatesHasState(defender, 133))
        record->poisonLength = 0;
    if (record->burnLength > 0 && StatesHasState(defender, 131))
        record->burnLength = 0;

    const bool ignore = sIgnoresResistance(defender, record->flags);
    const bool plainAttacker = SUnitDmgIsPlainMonster(attacker);
    const bool plainDefender = SUnitDmgIsPlainMonster(defender);
    const bool expansion = game && game->expansion;
    const std::int32_t difficulty = game ? game->difficulty : 0;
    const DifficultyLevelsRecord* diff = Difficulty(game);

    for (const DamageElementRow& row : DamageElementTable)
    {
        // Ends the loop instead of skipping a row, so the monster-only rows must stay last in the
        // table. Players' and hirelings' leech percentages are thus left untouched.
        if (row.monsterOnly && !plainAttacker)
            break;
        std::int32_t part = record->*row.field;
        // Clears negative parts, which would otherwise lower the total.
        if (part <= 0)
        {
            record->*row.field = 0;
            continue;
        }
        std::int64_t res = row.resistStat >= 0 ? St(defender, row.resistStat) : 0;
        // A plain monster at 100 or more is immune and can't be pierced. At 95, a pierce of 30
        // still brings it down to 65.
        const bool unpierceable = row.pierceStat >= 0 && res >= 100 && plainDefender;
        if (!unpierceable)
        {
            if (row.pierceStat >= 0)
                res -= St(attacker, row.pierceStat);
            // Players and hirelings lose resistance on higher difficulties, except for stats 36
            // and 37. The expansion adds its table value, so a penalty there must be negative;
            // otherwise 60 on difficulty 2 becomes 10.
            if (!plainDefender && row.resistStat != 36 && row.resistStat != 37)
            {
                if (expansion)
                    res += diff ? diff->nResistPenalty : 0;
                else
                    res -= difficulty == 1 ? 20 : difficulty == 2 ? 50 : 0;
            }
        }
        // Negative resistance raises damage, and the floor of -100 limits that to double.
        if (res <= 0)
            res = std::max<std::int64_t>(res, -100);
        else
        {
            if (!plainDefender)
            {
                // The cap is 75 plus the defender's bonus, or 50 for stat 36, and at most 95: a
                // bonus of 30 would give 105 and is cut to 95. Plain monsters have no such cap,
                // which lets them be immune.
                std::int64_t cap = row.maxResistStat >= 0 ? 75 + std::int64_t(St(defender, row.maxResistStat))
                                   : row.resistStat == 36 ? 50
                                                          : 75;
                cap = std::min<std::int64_t>(cap, 95);
                res = std::min(std::max<std::int64_t>(res, -100), cap);
            }
            // An attacker in state 47 cancels the physical resistance of undead. A negative value
            // doesn't reach this point and is kept.
            if (row.resistStat == 36 && attacker && StatesHasState(attacker, 47) && sIsUndead(defender))
                res = 0;
        }
        // Ignoring resistance drops positive values, keeps negative ones and also skips the flat
        // reduction. Otherwise the reduction comes before the percentage: 1000 less 200 at 50
        // percent resistance gives 400.
        if (ignore)
            res = std::min<std::int64_t>(res, 0);
        else
            part = DmgClamp(std::int64_t(part) - reductions[row.reductionKind]);
        if (part > 0 && res != 0)
        {
            // Above 100 the percentage would turn negative and the damage with it.
            res = std::min<std::int64_t>(res, 100);
            part = PercentOf(part, static_cast<std::int32_t>(100 - res));
        }
        if (!ignore && row.absorbPercentStat >= 0 && part > 0)
        {
            // Percentage absorption is limited to 40 and taken before the flat part. What it moves
            // to absorbed is later given to the defender as healing.
            const std::int32_t a = std::min(St(defender, row.absorbPercentStat), 40);
            if (a > 0)
            {
                const std::int32_t moved = PercentOf(part, a);
                part -= moved;
                record->absorbed = DmgClamp(std::int64_t(record->absorbed) + moved);
            }
            // Takes no more than is left: from 1000, 20 percent moves 200, then 2 points move 512,
            // leaving 288 damage and 712 absorbed.
            const std::int64_t f = std::int64_t(St(defender, row.absorbFlatStat)) * 256;
            if (f > 0 && part > 0)
            {
                const std::int32_t moved = static_cast<std::int32_t>(std::min<std::int64_t>(f, part));
                part -= moved;
                record->absorbed = DmgClamp(std::int64_t(record->absorbed) + moved);
            }
        }
        record->*row.field = part;
    }
    // Burning, mana and stamina are left out, as SUnitDmgApplyDamage handles them separately. Life
    // leech joins the total only for plain monsters, where it is an amount and not a percentage.
    std::int64_t total = std::int64_t(record->fire) + record->physical + record->lightning + record->magic +
                         record->cold + record->poison;
    if (plainAttacker)
        total += record->lifeLeech;
    record->total = DmgClamp(total);
}

void SUnitDmgRollSkillDamage(Unit* unit, std::int32_t skill, std::int32_t level, DamageRecord* record)
{
    if (!unit || !record)
        return;
    // The skill's damage is set before it is rolled, so the second hook can build on the first.
    if (sHooks.setSkillDamage)
        sHooks.setSkillDamage(unit, skill, level, record);
    if (sHooks.rollSkillDamage)
        sHooks.rollSkillDamage(unit, record, skill, level);
}

void SUnitDmgAddSkillWeaponDamage(SGAMEDATA*, Unit* unit, Unit*, std::int32_t skill, std::int32_t level,
                                  DamageRecord* record)
{
    if (!unit || !record || skill < 0 || skill >= DataTblsGetSkillsCount())
        return;
    // The range comes from the skill rather than the unit's damage stats, and with no item there
    // is no strength bonus. The unit's percentage stats still apply. The record's earlier physical
    // amount is replaced.
    record->physical = SUnitDmgGetWeaponDamage(unit, 0, nullptr, SkillsGetMinDamage(unit, skill, level, 0),
                                               SkillsGetMaxDamage(unit, skill, level, 0), 0, 0, 128);
    if (sHooks.rollSkillDamage)
        sHooks.rollSkillDamage(unit, record, skill, level);
}

std::int32_t SUnitDmgGetColdEffect(SGAMEDATA* game, Unit* unit)
{
    const MonStatsRecord* row = MonRow(unit);
    // Units without a monster row, players among them, are slowed by a fixed 50 percent.
    if (!row)
        return -50;
    const std::int32_t d = game ? std::min<std::int32_t>(game->difficulty, MONSTATS_DIFFICULTIES - 1) : 0;
    // The table byte is read as signed, so 206 means -50. SUnitDmgApplyChill treats 0 as immunity,
    // and a freeze needs a negative value.
    return static_cast<std::int8_t>(row->nColdEffect[d]);
}
