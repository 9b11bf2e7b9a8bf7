/*
 * Fills in a monster's damage for one attack mode, queues its hits, doubles damage on a critical
 * roll and scales its life to 128ths. MonsterSetAttackStats rewrites one stat list on the unit
 * from the level-based monster tables, so it has to run again whenever the mode changes. Element
 * chances, random elements and critical rolls step the unit's own seed, so adding, dropping or
 * reordering a roll changes the later ones.
 */
#include "monsters/monster_combat.h"

#include <algorithm>
#include <iterator>

#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "monsters/monster_data.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/unit_messages.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monsters.h"

namespace
{
// Bonus in 128ths, indexed by player count: 2 players give 8, which is 6.25 percent.
constexpr std::int32_t kPartyBonus[9] = {0, 0, 8, 16, 24, 32, 40, 48, 56};
constexpr std::uint32_t kEffectMarks = 0xF0, kCritMark = 0x10;
constexpr std::int32_t kCritOverlay = 54;

// Maps one element type to the stats it writes; each value is multiplied by its scale entry before
// it is stored.
struct ElementStats
{
    std::int32_t min, max, length; // stat ids, -1 for none
    std::int32_t scale[3];
};
// By El*Type; type 10 picks one of 1-5, the others set nothing.
constexpr ElementStats kElementStats[12] = {
    {-1, -1, -1, {1, 1, 1}}, {48, 49, -1, {1, 1, 1}},   {50, 51, -1, {1, 1, 1}}, {52, 53, -1, {1, 1, 1}},
    {54, 55, 56, {1, 1, 1}}, {57, 58, 59, {10, 10, 2}}, {60, 61, -1, {1, 1, 1}}, {62, 63, -1, {1, 1, 1}},
    {64, 65, -1, {1, 1, 1}}, {-1, -1, 66, {1, 1, 1}},   {-1, -1, -1, {1, 1, 1}}, {316, 317, 315, {1, 1, 1}},
};

// Multiplies before dividing, so small bonuses survive integer division: 100 with party 8 gives
// 100 + 800 / 128 = 106.
std::int32_t sAddParty(std::int32_t value, std::int32_t party) { return value + value * party / 128; }
} // namespace

std::int32_t MonsterGetPartyBonus(std::int32_t players)
{
    if (players < 0)
        return 0;
    // Above the table the bonus grows by 8 per player, so 10 players give 64.
    return players <= 8 ? kPartyBonus[players] : players * 8 - 16;
}

std::int32_t MonsterSkillBonus(const SGAMEDATA* game)
{
    // Difficulty is capped at 2, and a null game reads the record of difficulty 0.
    const DifficultyLevelsRecord* d =
        DataTblsGetDifficultyLevelRecord(game ? std::min<std::int32_t>(game->difficulty, 2) : 0);
    return d ? d->nMonsterSkillBonus : 0;
}

void MonsterSetAttackStats(Unit* unit, std::uint32_t mode)
{
    MonsterServerData* data = MonsterGetData(unit);
    const MonStatsRecord* row = data ? data->monStats : nullptr;
    if (!row)
        return;
    // Stays zero when no hook is set, so the additions to minimum, maximum and rating below change
    // nothing.
    std::int32_t bonus[3] = {0, 0, 0};
    if (const MonsterSkillHooks& hooks = MonstersGetSkillHooks(); hooks.summonerSkillDamage)
        hooks.summonerSkillDamage(unit, mode, bonus);
    StatList* list = StatsGetModifierListByFlags(unit, MONSTER_ATTACK_LIST_FLAGS);
    if (!list)
        return;
    // Elements are written further down only if their mode matches and their roll succeeds, so
    // without this clearing those of the previous attack would linger.
    StatsClearList(list);
    SGAMEDATA* game = unit->game;
    const std::int32_t d = MonsterDifficultyColumn(game);
    std::int32_t party = 0;
    if (row->nAlign == 0 && game && game->difficulty != 0)
    {
        const std::int32_t players = std::max(StatsGetUnitStat(unit, kStatPartyCount, 0), 1);
        if (players >= 2)
            party = MonsterGetPartyBonus(players);
    }
    const bool expansion = game && game->expansion;
    const std::int32_t level = StatsGetUnitStat(unit, kStatLevel, 0);
    const auto cls = static_cast<std::int32_t>(unit->classId);
    std::uint32_t flag = MONSTER_STATS_A1;
    int slot = MONSTER_STAT_A1_MIN;
    // Other modes keep the first attack's values. The maximum is read from slot + 1, so each
    // minimum must be directly followed by its maximum.
    if (mode == MONMODE_CAST || mode == MONMODE_SKILL1)
    {
        flag = MONSTER_STATS_S1;
        slot = MONSTER_STAT_S1_MIN;
    }
    else if (mode == MONMODE_ATTACK2)
    {
        flag = MONSTER_STATS_A2;
        slot = MONSTER_STAT_A2_MIN;
    }
    const int ladder = game && game->ladder ? 1 : 0;
    std::int32_t v[MONSTER_STATS_VALUES] = {};
    DataTblsComputeMonsterStats(cls, ladder, d, level, flag, v);
    std::int32_t minD = v[slot] + bonus[0], maxD = v[slot + 1] + bonus[1],
                 rating = v[MONSTER_STAT_TO_HIT] + bonus[2];
    // Outside the expansion, above difficulty 0, a minimum of 30 becomes 50 and a rating of 30
    // becomes 20. The party bonus applies to expansion games alone.
    if (!expansion && game && game->difficulty != 0 && row->nAlign != 1)
    {
        minD = minD * 10 / 6;
        maxD = maxD * 10 / 6;
        rating = rating * 10 / 15;
    }
    else if (expansion && party > 0)
    {
        minD = sAddParty(minD, party);
        maxD = sAddParty(maxD, party);
        rating = sAddParty(rating, party);
    }
    StatsSetStatInList(list, kStatMinDamage, minD, 0);
    StatsSetStatInList(list, kStatMaxDamage, maxD, 0);
    StatsSetStatInList(list, kStatAttackRating, rating, 0);
    static constexpr std::uint32_t kElementFlags[MONSTATS_ELEMENTS] = {MONSTER_STATS_EL1, MONSTER_STATS_EL2,
                                                                       MONSTER_STATS_EL3};
    for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
    {
        if (row->nElMode[e] == 0 || row->nElMode[e] != mode)
            continue;
        const std::int32_t pct = row->nElPct[e][d];
        // A chance of 100 or more passes without stepping the seed, and 0 skips without stepping
        // it. With 30, rolls 0-29 pass.
        if (pct == 0 || (pct < 100 && pct <= static_cast<std::int32_t>(SeedStep(&unit->seed) % 100)))
            continue;
        std::int32_t ev[MONSTER_STATS_VALUES] = {};
        DataTblsComputeMonsterStats(cls, ladder, d, level, kElementFlags[e], ev);
        std::int32_t values[3] = {ev[MONSTER_STAT_EL_MIN], ev[MONSTER_STAT_EL_MAX], ev[MONSTER_STAT_EL_DUR]};
        if (expansion && party > 0)
            for (std::int32_t& x : values)
                x = sAddParty(x, party);
        std::int32_t type = row->nElType[e];
        if (type == 10)
        {
            type = static_cast<std::int32_t>(SeedStep(&unit->seed) % 5) + 1;
            // Set after the party bonus, so this default length is not raised by it. It is dropped
            // if the picked type has no length stat.
            if (values[2] == 0)
                values[2] = 25;
        }
        if (type <= 0 || type >= static_cast<std::int32_t>(std::size(kElementStats)))
            continue;
        const ElementStats& s = kElementStats[type];
        const std::int32_t ids[3] = {s.min, s.max, s.length};
        // For type 5, a minimum of 4 is stored as 40 in stat 57 and a length of 25 as 50 in stat
        // 59.
        for (int k = 0; k < 3; ++k)
            if (ids[k] >= 0)
                StatsSetStatInList(list, ids[k], values[k] * s.scale[k], 0);
    }
}

void MonsterQueueMeleeHit(Unit* unit, SGAMEDATA* game)
{
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!target)
        return;
    DamageRecord record{};
    // The hit is queued whatever the roll returns; the outcome travels in the record's flags.
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, 0, 0);
    SUnitDmgQueuePendingHit(game, unit, target, &record, 128);
}

void MonsterRollDoubleDamage(Unit* attacker, Unit* unit, DamageRecord* damage)
{
    const MonStatsRecord* row = MonsterRowOf(attacker);
    if (!row || !row->nCrit || !damage)
        return;
    // With nCrit 5, rolls 0-4 out of 0-99 double the damage.
    if (SeedStep(&attacker->seed) % 100 >= row->nCrit)
        return;
    // Doubles in 64 bits, so a large value cannot overflow before DmgClamp limits it.
    for (std::int32_t DamageRecord::*f :
         {&DamageRecord::physical, &DamageRecord::damagePercent, &DamageRecord::fire, &DamageRecord::lightning,
          &DamageRecord::magic, &DamageRecord::cold})
        damage->*f = DmgClamp(std::int64_t{damage->*f} * 2);
    if (!unit)
        return;
    // An effect mark already in these bits is kept and the overlay is set directly; otherwise the
    // critical mark goes into the record.
    if (damage->hitClass & kEffectMarks)
        UnitsSetOverlay(unit, kCritOverlay, 0);
    else
        damage->hitClass |= kCritMark;
}

std::uint32_t MonsterGetLifeIn128ths(Unit* unit)
{
    if (!unit)
        return 128;
    // Life carries 8 fractional bits; the shift leaves whole points, so under one point counts as
    // 0.
    const std::int32_t life = StatsGetUnitStat(unit, kStatLife, 0) >> 8;
    const std::int32_t maximum = StatsGetUnitStat(unit, kStatMaxLife, 0) >> 8;
    if (maximum < 1 || life >= maximum)
        return 128;
    // 50 of 200 life gives 32. The 64-bit product keeps large life totals from overflowing.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(life) * 128 / maximum) & 255;
}
