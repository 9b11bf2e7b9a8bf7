// Missile damage and missile formulas; see missile_calc.h.
#include "model/missiles/missile_calc.h"

#include <algorithm>

#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "model/items/equipment_rules.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/units/unit_anim_rate.h"
#include "tables/items/items.h"
#include "tables/missiles.h"
#include "tables/skills.h"
#include "util/formula.h"

namespace
{
// Works out the damage a missile carries and evaluates the formulas its table row names.
// MissileCalcDamage fills a record from a skill or from the row and adds a share of the stats of
// the shooter or a second unit; MissileSetDamageStats then writes that record onto the missile as
// stats. Damage by level and formulas call each other: a row's damage may name a formula, whose
// codes lead back into the damage functions, and a counter ends such a loop. Special hit rolls and
// random formulas advance the seed of the unit they work on.
constexpr std::int32_t kNoCalc = -1;
// Source damage shares are counted in 128ths: 128 passes on the full amount, 64 half of it.
constexpr std::int32_t kPercentScale = 128;
constexpr std::int32_t kToHitFloor = -90;
constexpr std::uint8_t kNoSourceDamage = 255;
constexpr std::int32_t kStatLayerCopyLimit = 128;
constexpr std::int32_t kSpearType = 57;
constexpr std::int32_t kSpearToHitBonus = 50;
// Formulas may name damage that is itself a formula; a table that loops is cut off here.
constexpr int kCalcDepthLimit = 8;
// Counts the MissileEvalCalc calls now nested on this thread, so formulas evaluated on other
// threads do not use up the limit.
thread_local int t_calcDepth = 0;

enum Word : int
{
    W_FLAGS = 0,
    W_PHYS_MIN = 1,
    W_PHYS_MAX = 2,
    W_ADDED = 26, // 26-28: stats 121, 122, 120
    W_TO_HIT = 29,
};

// Missile stat of each record word 1-29.
constexpr std::int16_t kWordStat[MISSILE_DAMAGE_WORDS] = {
    -1,  21, 22, 48, 49, 50, 51, 52, 53,  54,  55,  56,  57,  58,  59,
    326, 60, 61, 62, 63, 64, 65, 66, 316, 317, 315, 121, 122, 120, 25,
};

// The record words an element type fills: minimum, maximum, length (-1: none).
struct ElemSlot
{
    std::int8_t min, max, length;
};
// Element types without a case, 0 and 10 among them, get no slot, and the caller then writes no
// elemental word. Type 9 has a length but no damage, and types 4 and 12 share their words.
ElemSlot SlotOf(std::int32_t elemType)
{
    switch (elemType)
    {
    case 1:
        return {3, 4, -1};
    case 2:
        return {5, 6, -1};
    case 3:
        return {7, 8, -1};
    case 4:
    case 12:
        return {9, 10, 11};
    case 5:
        return {12, 13, 14};
    case 6:
        return {16, 17, -1};
    case 7:
        return {18, 19, -1};
    case 8:
        return {20, 21, -1};
    case 9:
        return {-1, -1, 22};
    case 11:
        return {23, 24, 25};
    default:
        return {-1, -1, -1};
    }
}

// A null unit reads as 0 for every stat, so callers can add its stats without a check.
std::int32_t Stat(const Unit* unit, std::int32_t stat) { return unit ? StatsGetUnitStat(unit, stat, 0) : 0; }

const MissilesRecord* RowOf(std::int32_t classId) { return DataTblsGetMissilesRecord(classId); }

bool IsMissile(const Unit* unit) { return unit && unit->unitType == UNIT_MISSILE; }

std::int32_t Brackets(std::int32_t level, const std::int32_t values[5])
{
    return SkillsSumLevelBrackets(level, values[0], values[1], values[2], values[3], values[4]);
}

// Resolves the class and level a damage function of a missile works on; false for a
// missile argument that is not a missile.
bool Resolve(Unit* missile, std::int32_t* classId, std::int32_t* level, bool levelBelowOne)
{
    if (!missile)
        return true;
    if (!IsMissile(missile))
        return false;
    // A negative class means "take it from the missile". Without a missile, class and level are
    // used just as given.
    if (*classId < 0)
        *classId = static_cast<std::int32_t>(missile->classId);
    // The damage functions replace a level below 1 by the missile's own, while formulas do so only
    // below 0, so level 0 is a valid level for a formula.
    if (levelBelowOne ? *level < 1 : *level < 0)
        *level = MissileGetLevel(missile);
    return true;
}

// Shared body of the four damage getters. The base value plus its level brackets is raised by the
// formula's percentage and only then shifted, so the percentage is rounded at the unshifted scale.
std::int32_t Damage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level, bool elemental,
                    bool max)
{
    if (!Resolve(missile, &classId, &level, true))
        return 0;
    const MissilesRecord* row = RowOf(classId);
    if (!row)
        return 0;
    const std::int32_t* brackets =
        elemental ? (max ? row->nMaxElemLev : row->nMinElemLev) : (max ? row->nMaxLevDam : row->nMinLevDam);
    std::int32_t base =
        (elemental ? (max ? row->nElemMax : row->nElemMin) : (max ? row->nMaxDamage : row->nMinDamage)) +
        Brackets(level, brackets);
    const std::int32_t calc = elemental ? row->nElemDmgSymPerCalc : row->nDmgSymPerCalc;
    // The formula's result is added on top of base as a percentage, so 0 changes nothing. That is
    // also the answer when the nesting limit is reached, which leaves the plain value by level.
    if (calc != kNoCalc)
        if (const std::int32_t p = MissileEvalCalc(missile, source, calc, classId, level))
            base += ScalePercent(base, p);
    // A base of 10 with a shift of 8 gives 2560. Shifting as unsigned and masking the count to
    // 0-31 keeps the operation defined for negative values and for any shift in the table.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) << (row->nHitShift & 31));
}

// Adds a unit's elemental stats to what the record already holds. Only words 3-10 are shifted;
// lengths, poison, steal and burn values are added as they stand. The shooter is read with a shift
// of 8 to match the scale of missile damage, the second unit with 0.
void AddDamageStats(MissileDamage* r, const Unit* unit, int shift)
{
    auto shifted = [&](std::int32_t stat)
    { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Stat(unit, stat)) << shift); };
    r->word[3] += shifted(48);
    r->word[4] += shifted(49);
    for (int i = 0; i < 6; ++i)
        r->word[5 + i] += shifted(50 + i);
    r->word[11] += Stat(unit, kStatColdLength);
    r->word[12] += Stat(unit, kStatPoisonMin);
    r->word[13] += Stat(unit, kStatPoisonMax);
    // An override of 1 or more takes the place of the normal poison length, and the poison count
    // in word 15 is then left alone.
    if (Stat(unit, kStatPoisonLengthOverride) < 1)
    {
        r->word[14] += Stat(unit, kStatPoisonLength);
        r->word[15] += Stat(unit, kStatPoisonCount);
    }
    else
        r->word[14] += Stat(unit, kStatPoisonLengthOverride);
    r->word[16] += Stat(unit, kStatLifeSteal);
    r->word[18] += Stat(unit, kStatManaSteal);
    r->word[23] += Stat(unit, kStatBurnMin);
    r->word[24] += Stat(unit, kStatBurnMax);
    r->word[25] += Stat(unit, kStatBurnLength);
}

// Words 1 and 2 are missing from the list because the physical share is scaled before it is added
// to the record. The poison length in word 14 is not scaled either. With 64, a word of 2560
// becomes 1280.
void ScaleDamage(MissileDamage* r, std::int32_t percent)
{
    if (percent == kPercentScale)
        return;
    static constexpr int kScaled[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 23, 24, 25};
    // The product is formed in 64 bits because a shifted damage value times the share can exceed
    // 32 bits.
    for (int w : kScaled)
        r->word[w] = static_cast<std::int32_t>(std::int64_t(r->word[w]) * percent / kPercentScale);
}

void AddStats120To122(MissileDamage* r, const Unit* unit)
{
    r->word[W_ADDED] += Stat(unit, kStatDemonDamagePercent);
    r->word[W_ADDED + 1] += Stat(unit, kStatUndeadDamagePercent);
    r->word[W_ADDED + 2] += Stat(unit, kStatDefenseReduce);
}

// What a formula needs to look up its names; it lives on the stack of MissileEvalCalc for one
// evaluation.
struct CalcContext
{
    Unit* missile;
    Unit* source;
    std::int32_t classId;
    std::int32_t level;
};

std::int32_t CalcName(std::int32_t id, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    return MissileGetCalcParam(c->missile, c->source, id, c->classId, c->level);
}

std::int32_t FnMin(std::int32_t a, std::int32_t b, std::int32_t, void*) { return std::min(a, b); }
std::int32_t FnMax(std::int32_t a, std::int32_t b, std::int32_t, void*) { return std::max(a, b); }

// Random value from a to b, both included, drawn from the missile's seed, so evaluating such a
// formula changes the missile. Without a missile the answer is 0, and with a >= b it is a with no
// draw.
std::int32_t FnRand(std::int32_t a, std::int32_t b, std::int32_t, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    if (!c || !c->missile)
        return 0;
    if (a >= b)
        return a;
    const std::uint32_t r = SeedStep(&c->missile->seed);
    const std::uint32_t n = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a);
    const std::uint32_t span = n + 1;
    // When the span is a power of two a mask replaces the modulo: 3 to 6 has n = 3 and span = 4,
    // so r & 3 is added to 3. For the full 32-bit range the span wraps to 0, and the mask path
    // then avoids dividing by it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + ((span & n) == 0 ? (r & n) : r % span));
}

// Looks up a value of one of the shooter's skills at the level the shooter has in it; a skill at
// level 0 gives 0.
std::int32_t FnSkill(std::int32_t skill, std::int32_t code, std::int32_t, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    if (!c || !c->source)
        return 0;
    const std::int32_t level = SkillsGetLevelById(c->source, skill);
    return level ? SkillsGetCalcParam(c->source, code, skill, level) : 0;
}

// MissileEvalCalc passes the table's size as a literal 4, so adding a function means changing both
// places.
constexpr FormulaFunction kCalcFunctions[4] = {{FnMin, 2}, {FnMax, 2}, {FnRand, 2}, {FnSkill, 2}};

// Climbs from a towards b with shrinking gains per level. For a = 10 and b = 50, level 1 has a
// step of 110 / 7 = 15 and gives 16, level 20 has 84 and gives 43, and level 60 has 100 and
// reaches b; the minimum holds it there for higher levels.
std::int32_t Rising(std::int32_t level, std::int32_t a, std::int32_t b)
{
    const std::int64_t step = std::int64_t(110) * level / (level + 6);
    return static_cast<std::int32_t>(std::min<std::int64_t>(a + (std::int64_t(b) - a) * step / 100, b));
}

// Level 1 gives a itself and each further level adds b: a = 10 and b = 3 make 19 at level 4.
std::int32_t Linear(std::int32_t level, std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(a + std::int64_t(level - 1) * b);
}
} // namespace

std::int32_t MissileGetMinDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level)
{
    return Damage(missile, source, classId, level, false, false);
}
std::int32_t MissileGetMaxDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level)
{
    return Damage(missile, source, classId, level, false, true);
}
std::int32_t MissileGetElemMinDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level)
{
    return Damage(missile, source, classId, level, true, false);
}
std::int32_t MissileGetElemMaxDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level)
{
    return Damage(missile, source, classId, level, true, true);
}

// Works only from the class and level given; unlike the damage getters it takes neither from the
// missile. The three rates cover levels 2-8, 9-16 and 17 up. With a base of 50 and rates 10, 5 and
// 2, level 20 gives 50 + 70 + 40 + 8 = 168.
std::int32_t MissileGetElemLength(Unit*, Unit*, std::int32_t classId, std::int32_t level)
{
    const MissilesRecord* row = RowOf(classId);
    if (!row)
        return 0;
    const std::int32_t* l = row->nElemLevLen;
    if (level < 1)
        return row->nElemLen;
    if (level <= 8)
        return row->nElemLen + l[0] * (level - 1);
    if (level <= 16)
        return row->nElemLen + 7 * l[0] + l[1] * (level - 8);
    return row->nElemLen + 7 * l[0] + 8 * l[1] + l[2] * (level - 16);
}

std::int32_t MissileGetElemMastery(Unit* unit, std::int32_t elemType, std::int32_t value)
{
    return unit ? SkillsGetElemMastery(unit, elemType, value) : 0;
}

// Up to three separate chances, where the first success ends the rolls. The first always draws
// from the unit's seed, the other two only when their chance is not 0, so reordering them changes
// every later random result of that unit.
int MissileRollSpecialHit(Unit* unit, Unit* weapon)
{
    if (!unit)
        return 0;
    if (SeedRandom(&unit->seed, 100) < Stat(unit, kStatSpecialHit))
        return 1;
    if (const std::int32_t chance = StatsGetUnitStatFromList(unit, kStatDeadlyStrike, 0);
        chance && SeedRandom(&unit->seed, 100) < chance)
        return 1;
    if (weapon)
        if (const std::int32_t chance = SkillsGetWeaponMastery(unit, weapon, nullptr, 2);
            chance && SeedRandom(&unit->seed, 100) < chance)
            return 1;
    return 0;
}

// Fills the record in stages: base damage from the skill or the row, physical damage from the
// shooter or the second unit, then their elemental stats. The record is cleared before the other
// checks, so a bad missile, shooter, row or skill leaves it all zero.
void MissileCalcDamage(MissileDamage* record, Unit* source, Unit* second, Unit* missile, std::int32_t level)
{
    if (!record)
        return;
    *record = {};
    if (!source || !IsMissile(missile))
        return;
    const std::int32_t classId = static_cast<std::int32_t>(missile->classId);
    const MissilesRecord* row = RowOf(classId);
    if (!row)
        return;
    const bool missileSkill = row->wFlags & MISSILES_FLAG_MISSILE_SKILL;
    const std::int32_t rowSkill = static_cast<std::int16_t>(row->wSkill);
    std::int32_t physMin = 0, physMax = 0, elemType = 0, elemMin = 0, elemMax = 0, elemLen = 0, p = 0, q = 0;
    if (rowSkill > 0 || missileSkill)
    {
        // With the flag set, the skill stored on the missile wins over the row's if it is above 0.
        // If both are unusable the negative id yields no skill record and the function ends.
        const std::int32_t skill =
            missileSkill && MissileGetSkill(missile) > 0 ? MissileGetSkill(missile) : rowSkill;
        const SkillsRecord* s = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
        if (!s)
            return;
        physMin = SkillsGetMinDamage(source, skill, level, 0);
        physMax = SkillsGetMaxDamage(source, skill, level, 0);
        elemType = s->nEType;
        elemMin = SkillsGetElemMinDamage(source, skill, level, 1);
        elemMax = SkillsGetElemMaxDamage(source, skill, level, 1);
        elemLen = SkillsGetElemLength(source, skill, level);
        // A 255 in the row cancels the source share that the skill would give.
        p = row->nSrcDamage == kNoSourceDamage ? 0 : s->nSrcDam;
    }
    else
    {
        physMin = MissileGetMinDamage(missile, source, classId, level);
        physMax = MissileGetMaxDamage(missile, source, classId, level);
        elemType = row->nElemType;
        elemMin = MissileGetElemMinDamage(missile, source, classId, level);
        elemMax = MissileGetElemMaxDamage(missile, source, classId, level);
        elemLen = MissileGetElemLength(missile, source, classId, level);
        // Mastery is computed from the value by level and added to it, before any damage from the
        // shooter's stats joins in.
        if (row->wFlags & MISSILES_FLAG_APPLY_MASTERY)
        {
            elemMin += MissileGetElemMastery(source, elemType, elemMin);
            elemMax += MissileGetElemMastery(source, elemType, elemMax);
        }
        p = row->nSrcDamage;
        q = row->nSrcMissDmg;
    }
    std::int32_t& flags = record->word[W_FLAGS];
    // The three low bits of nHoly land on the HOLY flags: 5 becomes 0x500, which is HOLY1 and
    // HOLY4.
    flags |= static_cast<std::int32_t>((row->nHoly & 0x7u) << 8);
    std::int32_t extraMin = 0, extraMax = 0, hitBonus = 0, larger = 0;
    // The shooter's share p goes first; the second unit counts only when p is 0.
    if (p)
    {
        flags |= MISSILE_DAMAGE_SOURCE;
        Unit* weapon = nullptr;
        if (source->unitType == UNIT_PLAYER)
            weapon = UnitsGetWeaponInUse(source, 1);
        else if (source->unitType == UNIT_MONSTER && source->inventory)
            InventoryGetHandWeapon(source->inventory, &weapon, nullptr, nullptr);
        if (MissileRollSpecialHit(source, weapon))
            flags |= MISSILE_DAMAGE_SPECIAL;
        std::int32_t m = 0, mm = 0, b = 0;
        if (weapon && weapon->unitType == UNIT_ITEM)
        {
            // p is changed in place, so the halving also reaches the elemental scaling further
            // down: 128 becomes 64 for both.
            if ((row->wFlags & MISSILES_FLAG_HALF_2H_SRC) && ItemsIsTwoHanded(weapon))
                p /= 2;
            b = SkillsGetWeaponMastery(source, weapon, nullptr, 1);
            if (const ItemsRecord* item = DataTblsGetItemRecord(weapon->classId))
            {
                // Each bonus is a percentage of the attribute: 120 strength with a bonus of 75
                // adds 90 to b.
                if (item->nStrBonus)
                    b += Stat(source, kStatStrength) * item->nStrBonus / 100;
                if (item->nDexBonus)
                    b += Stat(source, kStatDexterity) * item->nDexBonus / 100;
            }
            // Picks the pair of damage stats by how the weapon is used. Being throwable is tested
            // first, so it wins over the two-hand mode.
            std::int32_t lo = 21, hi = 22;
            if (ItemsIsThrowable(weapon))
                lo = 159, hi = 160;
            else if (InventoryGetTwoHandMode(source, source->inventory) == 2)
                lo = 23, hi = 24;
            m = Stat(source, lo) << 8;
            mm = Stat(source, hi) << 8;
            // The 50 goes into word 27, which is stored as stat 122, and not into the W_TO_HIT
            // word.
            if (ItemsCheckItemType(weapon, kSpearType))
                record->word[W_ADDED + 1] += kSpearToHitBonus;
        }
        else
        {
            m = Stat(source, kStatMinDamage) << 8;
            mm = Stat(source, kStatMaxDamage) << 8;
            if (MonstersGetSpecialKind(source))
                b = Stat(source, kStatDexterity);
        }
        AddStats120To122(record, source);
        if (Stat(source, kStatIgnoreResA))
            flags |= MISSILE_DAMAGE_HOLY1;
        if (Stat(source, kStatIgnoreResB))
            flags |= MISSILE_DAMAGE_HOLY2;
        if (Stat(source, kStatIgnoreResC))
            flags |= MISSILE_DAMAGE_HOLY4;
        // The stats were shifted left by 8 above, so the share keeps its fraction: 5 damage at 64
        // is 1280 * 64 / 128 = 640, or 2.5.
        extraMin = static_cast<std::int32_t>(std::int64_t(m) * p / kPercentScale);
        extraMax = static_cast<std::int32_t>(std::int64_t(mm) * p / kPercentScale);
        hitBonus = b + Stat(source, kStatDamagePercent);
        larger = std::max(Stat(source, kStatMaxDamagePercent), Stat(source, kStatMinDamagePercent));
    }
    else if (q && second)
    {
        if (MissileRollSpecialHit(second, nullptr))
            flags |= MISSILE_DAMAGE_SPECIAL;
        // The second unit's damage is not shifted, so it has to be at the record's scale already,
        // as the stats written by MissileSetDamageStats are.
        extraMin = static_cast<std::int32_t>(std::int64_t(Stat(second, kStatMinDamage)) * q / kPercentScale);
        extraMax = static_cast<std::int32_t>(std::int64_t(Stat(second, kStatMaxDamage)) * q / kPercentScale);
        hitBonus = Stat(second, kStatDamagePercent);
        AddStats120To122(record, second);
        larger = std::max(Stat(second, kStatMaxDamagePercent), Stat(second, kStatMinDamagePercent));
    }
    // Despite its name this word sums damage percentages. Of the minimum and maximum percentages
    // only the larger counts, and the floor limits a total of -120 to -90.
    record->word[W_TO_HIT] = std::max(Stat(missile, kStatDamagePercent) + hitBonus + larger, kToHitFloor);
    record->word[W_PHYS_MIN] = extraMin + physMin;
    record->word[W_PHYS_MAX] = extraMax + physMax;
    const ElemSlot slot = SlotOf(elemType);
    if (slot.min >= 0)
        record->word[slot.min] = elemMin;
    if (slot.max >= 0)
        record->word[slot.max] = elemMax;
    if (slot.length >= 0)
        record->word[slot.length] = elemLen;
    if (p)
    {
        // The selection runs before the elemental stats are read; the physical stats above were
        // read ahead of it.
        UnitsSelectStrikingWeaponStats(source, 1);
        AddDamageStats(record, source, 8);
        // The missile's own elemental damage was put into the same words earlier, so it is scaled
        // together with the added stats.
        ScaleDamage(record, p);
    }
    else if (q && second)
    {
        AddDamageStats(record, second, 0);
        ScaleDamage(record, q);
    }
}

// Moves a finished record onto the missile. The source flag is merged into the missile's flags
// without clearing others, while the remaining flags become stats of value 1.
void MissileSetDamageStats(Unit* source, Unit* missile, const MissileDamage* record, std::int32_t level)
{
    if (!IsMissile(missile) || !record)
        return;
    const std::uint32_t flags = static_cast<std::uint32_t>(record->word[W_FLAGS]);
    MissileSetFlags(missile, MissileGetFlags(missile) | (flags & MISSILE_DAMAGE_SOURCE));
    StatsSetUnitStat(missile, kStatLevel, level, 0);
    // Starts at 1 because word 0 holds flags and has no stat.
    for (int w = 1; w < MISSILE_DAMAGE_WORDS; ++w)
        StatsSetUnitStat(missile, kWordStat[w], record->word[w], 0);
    if (flags & MISSILE_DAMAGE_HOLY1)
        StatsSetUnitStat(missile, kStatIgnoreResA, 1, 0);
    if (flags & MISSILE_DAMAGE_HOLY2)
        StatsSetUnitStat(missile, kStatIgnoreResB, 1, 0);
    if (flags & MISSILE_DAMAGE_HOLY4)
        StatsSetUnitStat(missile, kStatIgnoreResC, 1, 0);
    if (flags & MISSILE_DAMAGE_SPECIAL)
        StatsSetUnitStat(missile, kStatDeadlyStrike, 1, 0);
    // Without a shooter the record's stats are still set; only the damage percentages by monster
    // type are skipped.
    if (!source)
        return;
    StatEntry layers[kStatLayerCopyLimit];
    const std::int32_t n =
        StatsGetUnitStatLayers(source, kStatMonsterTypeDamagePercent, layers, kStatLayerCopyLimit);
    // Each entry keeps its layer, which tells the monster types apart. The minimum keeps the loop
    // inside the array whatever count is returned.
    for (std::int32_t i = 0; i < std::min(n, kStatLayerCopyLimit); ++i)
        StatsSetUnitStat(missile, kStatMonsterTypeDamagePercent, layers[i].value, StatsKeyLayer(layers[i].key));
}

// Runs one formula from the missiles table. A missing or empty formula, a unit that is no missile
// and too deep a nesting all give 0.
std::int32_t MissileEvalCalc(Unit* missile, Unit* source, std::int32_t calc, std::int32_t classId,
                             std::int32_t level)
{
    if (!Resolve(missile, &classId, &level, false))
        return 0;
    level = std::max(level, 0);
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetMissileCalcCode(calc, &length);
    if (!code || length <= 0 || t_calcDepth >= kCalcDepthLimit)
        return 0;
    CalcContext context{missile, source, classId, level};
    // The increment and decrement must stay paired around the evaluation; a return between them
    // would use up the thread's limit for good.
    ++t_calcDepth;
    const std::int32_t value = FormulaEvaluate(code, length, CalcName, kCalcFunctions, 4, &context);
    --t_calcDepth;
    return value;
}

// Turns a code from a formula into a value: 0-17 read parameter columns directly, 18-28 are
// computed from the row, and 29-42 combine two columns by level. A negative class gives 0 here and
// is not taken from the missile.
std::int32_t MissileGetCalcParam(Unit* missile, Unit* source, std::int32_t code, std::int32_t classId,
                                 std::int32_t level)
{
    if ((missile && !IsMissile(missile)) || classId < 0 || code < 0 || code > MISSILE_CALC_CODE_LAST)
        return 0;
    const MissilesRecord* row = RowOf(classId);
    if (!row)
        return 0;
    const std::int32_t L = level;
    const std::int32_t* param = row->nParam;
    const std::int32_t* clt = row->nCltParam;
    const std::int32_t* sHit = row->nSrvHitParam;
    const std::int32_t* cHit = row->nCltHitParam;
    const std::int32_t* d = row->nDmgParam;
    if (code <= 4)
        return param[code];
    if (code <= 9)
        return clt[code - 5];
    if (code <= 12)
        return sHit[code - 10];
    if (code <= 15)
        return cHit[code - 13];
    if (code <= 17)
        return d[code - 16];
    switch (code)
    {
    case 18:
        return 0;
    case 19:
        // Dropping the eight fraction bits gives whole points, 2560 becoming 10; codes 22 and 23
        // return the same values unshifted.
        return MissileGetElemMinDamage(missile, source, classId, L) >> 8;
    case 20:
        return MissileGetElemMaxDamage(missile, source, classId, L) >> 8;
    case 21:
        return MissileGetElemLength(missile, source, classId, L);
    case 22:
        return MissileGetElemMinDamage(missile, source, classId, L);
    case 23:
        return MissileGetElemMaxDamage(missile, source, classId, L);
    case 24:
        return MissileGetMinDamage(missile, source, classId, L) >> 8;
    case 25:
        return MissileGetMaxDamage(missile, source, classId, L) >> 8;
    case 26:
        return MissileGetMinDamage(missile, source, classId, L);
    case 27:
        return MissileGetMaxDamage(missile, source, classId, L);
    case 28:
        return row->nRange + row->nLevRange * L;
    default:
        break;
    }
    // 29-42: pairs of a linear and a rising value over two columns.
    const std::int32_t* pairs[7][2] = {{&param[0], &param[1]}, {&param[2], &param[3]}, {&clt[0], &clt[1]},
                                       {&clt[2], &clt[3]},     {&sHit[0], &sHit[1]},   {&cHit[0], &cHit[1]},
                                       {&d[0], &d[1]}};
    // Code 32 is 3 past the start, so it uses pair 1 (param[2] and param[3]) and, being odd, the
    // rising form. Code 41 is 12 past it and gives the linear form of pair 6.
    const int pair = (code - 29) / 2;
    const std::int32_t a = *pairs[pair][0], b = *pairs[pair][1];
    return (code - 29) % 2 == 0 ? Linear(L, a, b) : Rising(L, a, b);
}
