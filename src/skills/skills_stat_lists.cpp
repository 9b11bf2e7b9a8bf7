/*
 * Turns a skill row's stat columns into numbers on units, and fits out a newly summoned monster
 * from the skill that made it. The two fill functions share sFill, which evaluates each column's
 * calc and writes the results into a stat list the caller owns. SkillsInitSummon works on the
 * summon itself, in order: stats, state, life bonus, given skills, events and, last, the two
 * hooks. Its calcs are evaluated on the owner, so a summon's strength follows its owner's skills.
 * SkillsSetSummonLevel is separate and is not called from SkillsInitSummon.
 */
#include "skills/skills_stat_lists.h"

#include <algorithm>

#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/unit_events.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_events.h"
#include "skills/skills_learning.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_level.h"
#include "tables/overlay.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::int32_t kMaxUniqueMod = 42;

// Both hooks start as null, and SkillsInitSummon skips the step of a hook that is not set.
SkillsEquipMonsterFn sEquipMonster = nullptr;
SkillsAddModifierFn sAddModifier = nullptr;

// Columns are 16 bits wide and unsigned, so an entry of 0xFFFF arrives here as 65535 and fails the
// upper bound instead of turning negative.
bool sValidStat(std::int32_t stat) { return stat >= 0 && stat < DataTblsGetItemStatCostCount(); }

void sFill(Unit* unit, StatList* list, const SkillsRecord* row, std::int32_t skillId, std::int32_t level,
           const std::uint16_t* stats, const std::int32_t* calcs, int count)
{
    if (!unit || !list)
        return;
    if (!row)
        row = SkillsGetRow(skillId);
    if (!row)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The column pointer passed in is compared with the row's own array to tell aura from
        // passive, so callers must pass arrays of this same row.
        const std::int32_t stat = stats == row->wAurastat ? row->wAurastat[i] : row->wPassivestat[i];
        if (!sValidStat(stat))
            continue;
        const std::int32_t value = SkillsEvaluateCalc(
            unit, calcs == row->nAurastatcalc ? row->nAurastatcalc[i] : row->nPassivecalc[i], skillId, level);
        if (value == 0)
            continue;
        StatsSetStatInList(list, stat, value, 0);
        // The two rates are kept equal: an attack rate of 20 also writes 20 to the other rate.
        if (stat == kStatAttackRate)
            StatsSetStatInList(list, kStatOtherRate, value, 0);
    }
    // Runs after the whole list is filled, since the rates just written feed the animation speed.
    UnitsSetupAnimSpeed(unit);
}

// A stat's item events, registered once per summon (keep word 2, keyed by the summon's id).
void sRegisterStatEvents(SGAMEDATA* game, Unit* summon, std::int32_t stat)
{
    const ItemStatCostRecord* cost = DataTblsGetItemStatCostRecord(stat);
    if (!cost)
        return;
    for (int k = 0; k < ITEM_STAT_EVENT_COUNT; ++k)
    {
        const std::uint16_t kind = cost->wItemEvent[k];
        if (kind == 0 || kind == 0xFFFF)
            continue;
        // The stat sits in the upper 16 bits of the event's parameter, so stat 68 becomes
        // 0x440000. The search here and the registration below must build it alike, or the search
        // would miss what was registered.
        if (SUnitEventFind(game, summon, SKILLS_EVENT_KEEP_ITEM_STAT, summon->unitId,
                           static_cast<std::uint32_t>(stat) << 16))
            continue;
        SkillsAddEventFunc(game, summon, static_cast<std::uint8_t>(kind), static_cast<std::uint32_t>(stat) << 16,
                           0, cost->wItemEventFunc[k], SKILLS_EVENT_KEEP_ITEM_STAT, summon->unitId);
    }
}
} // namespace

// The count of 6 is the number of aura stat columns, as SkillsInitSummon also walks them; the
// passive columns number 5.
void SkillsFillSkillStatList(Unit* unit, StatList* list, const SkillsRecord* row, std::int32_t skillId,
                             std::int32_t level)
{
    const SkillsRecord* r = row ? row : SkillsGetRow(skillId);
    if (r)
        sFill(unit, list, r, skillId, level, r->wAurastat, r->nAurastatcalc, 6);
}

void SkillsFillPassiveStatList(Unit* unit, StatList* list, const SkillsRecord* row, std::int32_t skillId,
                               std::int32_t level)
{
    const SkillsRecord* r = row ? row : SkillsGetRow(skillId);
    if (r)
        sFill(unit, list, r, skillId, level, r->wPassivestat, r->nPassivecalc, 5);
}

void SkillsSetEquipMonsterHook(SkillsEquipMonsterFn fn) { sEquipMonster = fn; }
void SkillsSetAddModifierHook(SkillsAddModifierFn fn) { sAddModifier = fn; }

// With no level given, a level 5 skill allows 15: an owner of level 12 gets 12, an owner of level
// 30 gets 15.
std::int32_t SkillsGetSummonEquipmentLevel(Unit* owner, std::int32_t level, std::int32_t equipmentLevel)
{
    if (equipmentLevel != 0)
        return equipmentLevel;
    return std::min(StatsGetUnitStat(owner, SKILLS_STAT_LEVEL, 0), std::max(3 * level, 1));
}

std::int32_t SkillsInitSummon(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t skillId, std::int32_t level,
                              std::int32_t equipmentLevel)
{
    if (skillId == 0)
        return 0;
    const SkillsRecord* row = SkillsGetRow(skillId);
    // A missing row or pointer returns 1 with nothing changed, so 1 alone does not prove that the
    // summon was fitted out.
    if (!row || !game || !owner || !summon)
        return 1;
    for (int i = 0; i < 5; ++i)
    {
        const std::int32_t stat = row->wPassivestat[i];
        if (!sValidStat(stat))
            continue;
        // Passive stats go straight onto the summon and not into a list, so they do not end with
        // the aura state.
        StatsAddUnitStat(summon, stat, SkillsEvaluateCalc(owner, row->nPassivecalc[i], skillId, level), 0);
        sRegisterStatEvents(game, summon, stat);
    }
    // The list is made at the first aura stat with a value, so a skill without one leaves no empty
    // list on the summon.
    StatList* aura = nullptr;
    for (int i = 0; i < 6; ++i)
    {
        const std::int32_t stat = row->wAurastat[i];
        if (!sValidStat(stat))
            continue;
        const std::int32_t value = SkillsEvaluateCalc(owner, row->nAurastatcalc[i], skillId, level);
        if (value == 0)
            continue;
        if (!aura)
        {
            aura = StatsAllocList(summon->pool, 0, 0, summon->unitType, summon->unitId);
            // Passive stats and their events are already on the summon at this return; the state,
            // life, skills and hooks are not.
            if (!aura)
                return 0;
            StatsAddListToUnit(summon, aura, 1);
        }
        StatsSetStatInList(aura, stat, value, 0);
        sRegisterStatEvents(game, summon, stat);
    }
    const std::int32_t state = row->wAurastate;
    if (state >= 1 && state < DataTblsGetStatesCount())
    {
        StatesSetUnitState(summon, state, 1);
        // Ties the list to the state, so that a lookup by state finds these stats.
        if (aura)
            StatsSetState(aura, static_cast<std::uint32_t>(state));
    }
    // Formed in 64 bits so a large bonus on a large life does not overflow.
    const std::int64_t bonus = SkillsEvaluateCalc(owner, row->nCalc[0], skillId, level);
    // Read after the passive stats were added, so a passive that raises maximum life is scaled
    // too. Life 25600 with a bonus of 50 gives 38400, and the summon starts at full life.
    const std::int64_t life = StatsGetUnitStat(summon, SKILLS_STAT_MAX_LIFE, 0);
    const auto newLife =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(life + life * bonus / 100, 0, 0x7FFFFFFF));
    StatsSetUnitStat(summon, SKILLS_STAT_MAX_LIFE, newLife, 0);
    StatsSetUnitStat(summon, SKILLS_STAT_LIFE, newLife, 0);
    for (int i = 0; i < 5; ++i)
    {
        const std::int32_t given = row->wSumskill[i];
        if (given <= 0 || given == 0xFFFF || !SkillsGetRow(given))
            continue;
        const std::int32_t givenLevel = SkillsEvaluateCalc(owner, row->nSumskcalc[i], skillId, level);
        if (givenLevel <= 0)
            continue;
        SkillsAddSkill(summon, given, givenLevel, 0);
        // An aura skill is also selected on the summon, as its own skill; merely adding it would
        // leave it unselected.
        if (DataTblsSkillHasFlag(SkillsGetRow(given), SKILLS_FLAG_AURA))
            SkillsChangeUnitSkill(summon, 0, given, SKILLS_OWN_SKILL);
    }
    if (row->wAuraevent[0] != 0xFFFF)
    {
        // Events are keyed by the state: older ones under that key go first so that none are
        // doubled, and SkillsEndState removes them by the same key. The list ends at the first
        // 0xFFFF.
        SUnitEventRemove(game, summon, SKILLS_EVENT_KEEP_STATE, row->wAurastate);
        for (int k = 0; k < 3 && row->wAuraevent[k] != 0xFFFF; ++k)
            SkillsAddEventFunc(game, summon, static_cast<std::uint8_t>(row->wAuraevent[k]),
                               static_cast<std::uint32_t>(skillId), static_cast<std::uint32_t>(level),
                               row->wAuraeventfunc[k], SKILLS_EVENT_KEEP_STATE, row->wAurastate);
    }
    if (row->wSumumod >= 1 && row->wSumumod <= kMaxUniqueMod)
    {
        if (sAddModifier)
            sAddModifier(game, summon, row->wSumumod, 1);
    }
    if (row->wSumoverlay >= 1 && row->wSumoverlay < DataTblsGetOverlayCount())
        UnitsSetOverlay(summon, row->wSumoverlay, 0);
    if (sEquipMonster)
        sEquipMonster(game, owner, summon, skillId, level,
                      SkillsGetSummonEquipmentLevel(owner, level, equipmentLevel), 0);
    return 1;
}

// Owner 40 with skill level 5 gives 30 + 5 = 35. Owner 10 with skill level 20 gives 7 + 20 = 27,
// cut to 10. An owner level of 0 gives 0, which SkillsSetSummonLevel does not write.
std::int32_t SkillsGetSummonLevel(std::int32_t ownerLevel, std::int32_t skillLevel)
{
    return std::min(std::max(ownerLevel * 3 / 4 + skillLevel, 1), ownerLevel);
}

std::int32_t SkillsSetSummonLevel(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t monsterLevel,
                                  std::int32_t skillLevel)
{
    if (!game || !summon)
        return 0;
    std::int32_t level = monsterLevel;
    if (monsterLevel >= 1)
        StatsSetUnitStat(summon, SKILLS_STAT_LEVEL, monsterLevel, 0);
    else
    {
        level = SkillsGetSummonLevel(StatsGetUnitStat(owner, SKILLS_STAT_LEVEL, 0), skillLevel);
        if (level != 0)
            StatsSetUnitStat(summon, SKILLS_STAT_LEVEL, level, 0);
    }
    // Levels past the end of the table use its last row. The level stat is already written by now,
    // even if no row is found.
    const MonLvlRecord* row = DataTblsGetMonLvlRecord(std::min(level, DataTblsGetMonLvlCount() - 1));
    if (!row)
        return 0;
    const int d = std::min<int>(game->difficulty, 2);
    // The condition groups as (gameType or ladder): either one picks the second column set.
    const int set = game->gameType != 0 || game->ladder ? 1 : 0;
    StatsAddUnitStat(summon, SKILLS_STAT_DEFENSE, row->nPercent[MONLVL_AC][set][d], 0);
    StatsAddUnitStat(summon, SKILLS_STAT_ATTACK_RATING, row->nPercent[MONLVL_TH][set][d], 0);
    return 1;
}
