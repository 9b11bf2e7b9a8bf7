/*
 * Runs one period of an aura. A do function reads the skill row, packs the state, stats and values
 * into a SkillsAuraContext and has SkillsApplyAuraToUnit put them on the caster or on units found
 * in a radius; the damage and corpse auras use search callbacks of their own. The callbacks count
 * what took effect, and sPay spends mana by that count, so payment comes after the search. States
 * are given a duration just past the next period, so an aura that is no longer renewed runs out
 * and its end callback tidies up.
 */
#include "skills/skills_warden_auras.h"

#include <algorithm>
#include <iterator>

#include "model/skills/skill_calc.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "skills/skills_berserker.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_events.h"
#include "skills/skills_gravecaller.h"
#include "skills/skills_learning.h"
#include "skills/skills_targets.h"
#include "tables/items/item_stats.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::int32_t kStatAuraSkill = 350;
constexpr std::int32_t kStatAuraLevel = 351;
constexpr std::int32_t kPassiveSlots = 5;
constexpr std::int32_t kDamageAuraClass = 13;
constexpr std::uint32_t kAuraQuiet = 32;
constexpr std::uint32_t kChanceBelow = 20;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// State 0 passes this test, which is why SkillsDoStatAura also asks for at least 1.
bool sStateRow(std::uint16_t state) { return state != kNone && state < DataTblsGetStatesCount(); }
bool sValidStat(std::int32_t stat) { return stat >= 1 && stat < DataTblsGetItemStatCostCount(); }
// Turns the table's 0xFFFF into -1, which sValidStat rejects. It serves state columns as well as
// stat columns.
std::int32_t sStatOrNone(std::uint16_t stat) { return stat == kNone ? -1 : stat; }

// The lists given in one period run out one frame after the next period renewed them.
std::int32_t sDuration(SGAMEDATA* game, Unit* unit, const SkillsRecord* row, std::int32_t skillId,
                       std::int32_t level)
{
    const std::uint32_t next = SkillsGetNextPeriodicFrame(game, unit, row, skillId, level);
    // At frame 1000 with the next period at 1050 this gives 51, so the list still stands when
    // frame 1050 renews it and the effect has no gap.
    return static_cast<std::int32_t>(next + 1 - game->frameCount);
}

// The mana picture at the start of a period, taken once so that the slots and the later payment go
// by the same answer. With a cost of 5 and 5 mana, affords is true and exceeds is false.
struct Payment
{
    std::int32_t cost;
    bool player;
    bool affords; // mana at least the cost
    bool exceeds; // mana above the cost
};
Payment sPayment(Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Payment p{};
    p.cost = SkillsGetManaCost(skillId, level);
    p.player = unit->unitType == UNIT_PLAYER;
    const std::int32_t mana = StatsGetUnitStat(unit, kStatMana, 0);
    p.affords = mana >= p.cost;
    p.exceeds = mana > p.cost;
    return p;
}
// Settles the period after the targets are known. Units other than players, and skills without a
// cost, leave both mana and the paid state alone; a player whose aura reached nothing pays nothing
// and loses the paid state.
void sPay(Unit* unit, const Payment& p, std::int32_t count)
{
    if (!p.player || p.cost < 1)
        return;
    if (count >= 1)
    {
        StatesSetUnitState(unit, SKILLS_STATE_AURA_PAID, 1);
        SkillsSpendMana(unit, p.cost);
    }
    else
        StatesSetUnitState(unit, SKILLS_STATE_AURA_PAID, 0);
}

SkillsAuraContext sContext(std::int32_t state, std::int32_t skillId, std::int32_t level, std::int32_t duration)
{
    SkillsAuraContext c{};
    c.state = state;
    c.skill = skillId;
    c.level = level;
    c.duration = duration;
    // Zeroing alone would leave the slots naming stat 0, so they are set to -1, which every reader
    // here takes as empty.
    for (int i = 0; i < SKILLS_AURA_SLOTS; ++i)
        c.stats[i] = -1;
    return c;
}

// Copies the row's aura stats up to the first empty one; slots behind a gap stay at -1. With
// values false the stats are named but hold 0, and SkillsApplyAuraToUnit passes over a value of 0,
// so an unpaid aura gives its state without its stats.
void sFillAuraSlots(SkillsAuraContext* c, Unit* caster, const SkillsRecord* row, bool values)
{
    for (int i = 0; i < SKILLS_AURA_SLOTS; ++i)
    {
        const std::int32_t stat = sStatOrNone(row->wAurastat[i]);
        if (stat < 0)
            break;
        c->stats[i] = stat;
        c->values[i] = values ? sCalc(caster, row->nAurastatcalc[i], c->skill, c->level) : 0;
    }
}

// Unlike sFillAuraSlots this goes on past an empty slot. The row has five passive stats and the
// context six slots, so the last one keeps its -1.
void sFillPassiveSlots(SkillsAuraContext* c, Unit* caster, const SkillsRecord* row, bool values)
{
    for (int i = 0; i < kPassiveSlots; ++i)
    {
        c->stats[i] = sStatOrNone(row->wPassivestat[i]);
        c->values[i] = values && c->stats[i] >= 0 ? sCalc(caster, row->nPassivecalc[i], c->skill, c->level) : 0;
    }
}

// A state list's remaining time scaled by percent; the count-down queued at its new end.
void sShorten(SGAMEDATA* game, Unit* unit, StatList* list, std::int32_t percent)
{
    const std::int64_t now = game->frameCount;
    const std::int64_t left = std::int64_t{StatsGetExpireFrame(list)} - now;
    // With now at 1000, an end at 1200 and 50 percent, the new end is 1100. The product is taken
    // in 64 bits and the clamp keeps the result a valid signed frame.
    const auto end =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(now + left * percent / 100, 0, INT32_MAX));
    StatsSetExpireFrame(list, static_cast<std::int32_t>(end));
    // Changing the list's frame is not enough by itself: the expiry has to be queued for the new
    // end too.
    SkillsQueueStateExpiry(game, unit, end);
}

// Scales the time left on state 2 and on the curses the unit has. The result says whether such a
// state was found, not whether one was shortened. As the aura comes round each period, the time
// still left is scaled again: 200 frames at 50 percent become 100, and the next period halves what
// remains of those.
bool sShortenStates(SGAMEDATA* game, Unit* unit, std::int32_t percent)
{
    bool any = false;
    if (StatesHasState(unit, SKILLS_STATE_SHORTENED))
        if (StatList* list = StatsGetModifierList(unit, SKILLS_STATE_SHORTENED))
        {
            sShorten(game, unit, list, percent);
            any = true;
        }
    std::uint16_t count = 0;
    const std::uint16_t* curses = DataTblsGetStatesList(STATES_LIST_CURSE, &count);
    for (std::uint16_t i = 0; curses && i < count; ++i)
    {
        const std::int32_t state = curses[i];
        StatList* list =
            StatesHasState(unit, state) ? StatsGetModifierList(unit, static_cast<std::uint32_t>(state)) : nullptr;
        if (!list)
            continue;
        any = true;
        // A curse that is not curable keeps its full time but has already counted, so it can still
        // make the caster pay.
        if (StatesIsCurable(state))
            sShorten(game, unit, list, percent);
    }
    return any;
}

// One slot on the unit: true when it counts.
bool sApplySlot(SGAMEDATA* game, Unit* unit, SkillsAuraContext* c, StatList* list, std::int32_t stat,
                std::int32_t value)
{
    // This stat is an order to act on other states, so its value is a percentage and nothing is
    // stored in the aura's list.
    if (stat == SKILLS_STAT_SHORTEN_STATES)
        return sShortenStates(game, unit, value);
    std::int32_t v = SkillsAdjustCurseResistValue(unit, stat, value);
    if (v == 0)
        return false;
    const ItemStatCostRecord* cost = DataTblsGetItemStatCostRecord(stat);
    // Direct stats are added to the unit itself rather than to the list, so the gain stays when
    // the state ends, and each period adds again.
    if (cost && (cost->dwFlags & ITEM_STAT_FLAG_DIRECT))
    {
        const std::int64_t old = StatsGetUnitStat(unit, stat, 0);
        std::int64_t now = old + v;
        // With 95 points, a maximum of 100 and a value of 10 the unit ends at 100. A unit already
        // at 100 is unchanged and does not count, so a full target costs no mana.
        if (cost->wMaxStat != kNone && sValidStat(cost->wMaxStat))
            now = std::min<std::int64_t>(now, StatsGetUnitStat(unit, cost->wMaxStat, 0));
        if (now == old)
            return false;
        StatsSetUnitStat(unit, stat, DmgClamp(now), 0);
        return true;
    }
    // The unit's cold effect is the floor for a slow: a value of -60 against a cold effect of -50
    // is stored as -50.
    if (stat == kStatVelocityPercent || stat == kStatAttackRate)
        v = std::max(v, SUnitDmgGetColdEffect(game, unit));
    // The old value must be read before the write below, and a renewal with the same value does
    // not mark the state as changed.
    if (StatsGetListStat(list, stat, 0) != v)
        StatesSetChanged(unit, c->state, 1);
    StatsSetStatInList(list, stat, v, 0);
    // The second rate stat follows the attack rate, so both carry the same floored value.
    if (stat == kStatAttackRate)
        StatsSetStatInList(list, kStatOtherRate, v, 0);
    return true;
}

// One unit in reach of a damage aura: first the state slots, then the hit, then, with chance set,
// the roll for the chance state. In that mode a monster whose cold effect is 0 or more is passed
// over entirely.
std::int32_t sDamageAuraCallback(SkillsSearchContext* context, Unit* unit, bool chance)
{
    auto* area = static_cast<SkillsAuraContext*>(context->argument);
    SGAMEDATA* game = context->game;
    Unit* caster = context->caster;
    if (chance && unit->unitType == UNIT_MONSTER && SUnitDmgGetColdEffect(game, unit) >= 0)
        return 0;
    // Copied before the hit, because reading them from the unit afterwards would touch memory that
    // may be gone.
    const std::uint32_t type = unit->unitType, id = unit->unitId;
    if (area->extra)
    {
        // The area context uses extra as a yes or no flag, whereas SkillsApplyAuraToUnit reads
        // extra as a passive state to remove. A fresh context has extra at 0, so the flag is never
        // mistaken for state 1; only its count flows back.
        SkillsAuraContext fresh = sContext(area->state, area->skill, area->level, area->duration);
        std::copy(std::begin(area->stats), std::end(area->stats), fresh.stats);
        std::copy(std::begin(area->values), std::end(area->values), fresh.values);
        SkillsSearchContext inner{game, caster, 0, &fresh};
        SkillsApplyAuraToUnit(&inner, unit);
        area->count += fresh.count;
    }
    if (area->record)
    {
        // Each unit gets its own copy of the one roll, so changes made while resolving a hit do
        // not reach the next unit.
        DamageRecord copy = *area->record;
        SUnitDmgApplyDamage(game, caster, unit, 1, &copy);
        SUnitDmgResolveHitOutcome(game, caster, unit, &copy);
    }
    // The hit may have taken the unit away.
    if (chance && SUnitFindUnit(game, type, id) == unit)
        StatesSetUnitState(unit, SKILLS_STATE_AURA_CHANCE,
                           (SeedStep(&unit->seed) & 0xFFFF) % 100 < kChanceBelow ? 1 : 0);
    return 1;
}
std::int32_t sDamageAuraCallback66(SkillsSearchContext* context, Unit* unit)
{
    return sDamageAuraCallback(context, unit, false);
}
std::int32_t sDamageAuraCallback81(SkillsSearchContext* context, Unit* unit)
{
    return sDamageAuraCallback(context, unit, true);
}

// The corpse search needs no slots, only the skill, its level and the number of corpses that fed
// the caster, which sPay later reads.
struct CorpseArgument
{
    std::int32_t skill, level, count;
};
std::int32_t sCorpseAuraCallback(SkillsSearchContext* context, Unit* unit)
{
    auto* a = static_cast<CorpseArgument*>(context->argument);
    if (SkillsHealFromCorpse(context->game, context->caster, unit, a->skill, a->level, 0) != 1)
        return 0;
    ++a->count;
    return 1;
}

// The caster's own part of the damage and corpse auras: the passive slots in the aura state.
void sCasterPart(SGAMEDATA* game, Unit* caster, const SkillsRecord* row, std::int32_t skillId, std::int32_t level,
                 std::int32_t duration, const Payment& pay, SkillsStateEndFn end)
{
    SkillsAuraContext own = sContext(row->wAurastate, skillId, level, duration);
    // Units other than players get the values whatever their mana. A player short of mana still
    // gets the state, but with empty values.
    sFillPassiveSlots(&own, caster, row, !pay.player || pay.affords);
    own.endCallback = end;
    SkillsCallUnitCallback(game, caster, SkillsApplyAuraToUnit, &own);
}

std::int32_t sDamageAura(SGAMEDATA* game, Unit* caster, std::int32_t skillId, std::int32_t level, bool chance)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !caster || !row || !sStateRow(row->wAurastate))
        return 0;
    const std::int32_t duration = sDuration(game, caster, row, skillId, level);
    const Payment pay = sPayment(caster, skillId, level);
    // The caster's part comes before the town test, so in town the aura state is kept up while no
    // target is searched and no mana spent.
    sCasterPart(game, caster, row, skillId, level, duration, pay, chance ? SkillsEndAuraState107 : nullptr);
    if (SkillsIsInTownRoom(caster))
        return 1;
    SkillsAuraContext area = sContext(sStatOrNone(row->wAuratargetstate), skillId, level, duration);
    if (sStateRow(row->wAuratargetstate))
    {
        sFillAuraSlots(&area, caster, row, pay.affords);
        // The flag rises only if some slot has a value, which spares the callback a state without
        // effect. When mana is short all values are 0, so targets get no state.
        for (int i = 0; i < SKILLS_AURA_SLOTS; ++i)
            area.extra |= area.stats[i] >= 0 && area.values[i] != 0;
    }
    DamageRecord record{};
    // If the roll yields nothing, area.record stays null and the callback skips the hit. The
    // record lives on this stack frame, which outlasts the search.
    if (SkillsRollDamage(caster, &record, skillId, level) != 0)
    {
        record.hitClass |= kDamageAuraClass;
        // A hit class in the row replaces the one from the roll, including the aura class just
        // added; the flags below are merged instead.
        if (row->dwHitClass != 0)
            record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
        record.resultFlags |= row->wResultFlags | kAuraQuiet;
        record.flags |= row->dwHitFlags;
        area.record = &record;
    }
    SkillsForEachUnitInRadius(game, caster, UnitsGetX(caster), UnitsGetY(caster),
                              sCalc(caster, row->nAurarangecalc, skillId, level),
                              static_cast<std::uint32_t>(row->nAurafilter),
                              chance ? sDamageAuraCallback81 : sDamageAuraCallback66, &area, 0);
    sPay(caster, pay, area.count);
    return 1;
}
} // namespace

std::int32_t SkillsApplyAuraToUnit(SkillsSearchContext* context, Unit* unit)
{
    auto* c = context ? static_cast<SkillsAuraContext*>(context->argument) : nullptr;
    SGAMEDATA* game = context ? context->game : nullptr;
    Unit* caster = context ? context->caster : nullptr;
    if (!c || !game || !unit)
        return 0;
    // An end callback named by the context wins. Otherwise the caster gets SkillsEndOwnAuraState
    // and other units get none, so only the caster's passives are put back.
    SkillsStateEndFn end = c->endCallback ? c->endCallback : unit == caster ? SkillsEndOwnAuraState : nullptr;
    StatList* list = SkillsApplyState({caster, unit, c->skill, c->level, c->duration, -1, 0, c->state, end});
    if (!list)
        return 0;
    c->list = list;
    // Counts slots that had an effect, not units: one target with two working slots adds 2, and
    // sPay asks just for 1 or more.
    for (int i = 0; i < SKILLS_AURA_SLOTS; ++i)
        if (sValidStat(c->stats[i]) && c->values[i] != 0 &&
            sApplySlot(game, unit, c, list, c->stats[i], c->values[i]))
            ++c->count;
    // The slots may have changed the movement or attack rate, so the animation speed is worked out
    // again after them.
    UnitsSetupAnimSpeed(unit);
    StatsSetStatInList(list, kStatAuraSkill, c->skill, 0);
    StatsSetStatInList(list, kStatAuraLevel, c->level, 0);
    // While the aura runs, the skill's passive state gives up its stat list. The comparison with
    // the aura's own state keeps this from freeing the list that was just filled. Unlinking comes
    // before freeing so that the unit's chain does not keep a dead list.
    if (c->extra >= 1 && c->extra != c->state)
        if (StatList* passive = StatsGetModifierList(unit, static_cast<std::uint32_t>(c->extra)))
        {
            StatsUnlinkList(passive);
            StatsFreeList(passive);
            StatesSetChanged(unit, c->extra, 1);
        }
    return 1;
}

std::int32_t SkillsDoStatAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const Payment pay = sPayment(unit, skillId, level);
    const std::int32_t passive = row->wPassivestate == kNone ? -1 : row->wPassivestate;
    SkillsAuraContext c = sContext(0, skillId, level, sDuration(game, unit, row, skillId, level));
    // 0 stands for no passive state to remove, as SkillsApplyAuraToUnit acts from 1 upward.
    c.extra = passive > 0 ? passive : 0;
    if (!pay.player || pay.affords)
        sFillAuraSlots(&c, unit, row, true);
    if (sStateRow(row->wAurastate) && row->wAurastate >= 1)
    {
        c.state = row->wAurastate;
        c.list = nullptr;
        SkillsCallUnitCallback(game, unit, SkillsApplyAuraToUnit, &c);
        // These stats go straight into the caster's list, so they neither count nor pass through
        // sApplySlot. They need mana above the cost: a player with 10 mana and a cost of 10 gets
        // the aura slots but not these.
        if (c.list && pay.exceeds && passive < 1)
            for (int i = 0; i < kPassiveSlots; ++i)
            {
                const std::int32_t stat = sStatOrNone(row->wPassivestat[i]);
                const std::int32_t value =
                    sValidStat(stat) ? sCalc(unit, row->nPassivecalc[i], skillId, level) : 0;
                if (value != 0)
                    StatsSetStatInList(c.list, stat, value, 0);
            }
    }
    if (sStateRow(row->wAuratargetstate) && row->wAuratargetstate >= 1)
    {
        // The same context goes on to the targets with only its state changed, so the count covers
        // the caster and the targets together and the cost is paid once.
        c.state = row->wAuratargetstate;
        SkillsForEachUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit),
                                  sCalc(unit, row->nAurarangecalc, skillId, level),
                                  static_cast<std::uint32_t>(row->nAurafilter), SkillsApplyAuraToUnit, &c, 1);
    }
    sPay(unit, pay, c.count);
    return 1;
}

std::int32_t SkillsDoDamageAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sDamageAura(game, unit, skillId, level, false);
}

std::int32_t SkillsDoFunc81(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sDamageAura(game, unit, skillId, level, true);
}

std::int32_t SkillsDoCorpseAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sStateRow(row->wAurastate))
        return 0;
    const std::int32_t duration = sDuration(game, unit, row, skillId, level);
    const Payment pay = sPayment(unit, skillId, level);
    sCasterPart(game, unit, row, skillId, level, duration, pay, nullptr);
    if (SkillsIsInTownRoom(unit))
        return 1;
    CorpseArgument a{skillId, level, 0};
    SkillsForEachUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit),
                              sCalc(unit, row->nAurarangecalc, skillId, level),
                              static_cast<std::uint32_t>(row->nAurafilter), sCorpseAuraCallback, &a, 1);
    // A period in which no corpse fed the caster is free.
    sPay(unit, pay, a.count);
    return 1;
}

// Ends the caster's aura: its state and the paid mark go first, then the passives that the running
// aura had displaced are applied again. The clamp is last, so it works with the stats as they
// stand after that.
void SkillsEndOwnAuraState(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit)
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    StatesSetUnitState(unit, SKILLS_STATE_AURA_PAID, 0);
    // A unit on its way out is left alone.
    if (unit->game && SUnitFindUnit(unit->game, unit->unitType, unit->unitId) == unit)
        SkillsApplyPassiveStates(unit);
    SkillsClampVitals(unit);
}

void SkillsEndAuraState107(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit)
        return;
    const bool dead = SUnitIsDead(unit);
    // A corpse keeps a state that is marked to stay on death.
    if (dead && StatesStaysOnDeath(unit, static_cast<std::int32_t>(state)))
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    // The chance state is taken off only from a living unit.
    if (!dead)
        StatesSetUnitState(unit, SKILLS_STATE_AURA_CHANCE, 0);
    UnitsSetupAnimSpeed(unit);
}
