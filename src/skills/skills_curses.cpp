/*
 * Builds curses from a skill's table row and puts them on units as timed states that carry stat
 * changes. The row is usually turned into a SkillsCurseRequest first, which a search hands by
 * pointer to a callback that tests each unit and applies the state. Some curses also change a
 * monster's AI or move it to alignment 1, and the end function registered with the state undoes
 * that. The state therefore has to be in place before the side or the AI changes: when it can't be
 * applied, the unit stays as it was.
 */
#include "skills/skills_curses.h"

#include <algorithm>
#include <iterator>

#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hireling.h"
#include "monsters/monster_mods.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_events.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::int32_t kResistStats[] = {36, 37, 39, 41, 43, 45};
// A unit needs all three bits set before it can be cursed; one or two aren't enough.
constexpr std::uint32_t kTargetableBits = 0x2 | 0x4 | 0x8;
constexpr std::uint32_t kModeWalkBit = 1u << 2;
constexpr std::uint32_t kTypeNoCurse = 0x20;
constexpr std::uint32_t kUpdateAnimRate = 1u << 9;
constexpr std::uint32_t kAiStateOrdered = 19;
constexpr std::uint32_t kOrderAttackMonster = 2, kOrderAttackPlayer = 1, kOrderWander = 3;

bool sIsResist(std::int32_t stat)
{
    return std::find(std::begin(kResistStats), std::end(kResistStats), stat) != std::end(kResistStats);
}
bool sValidStat(std::uint16_t stat) { return stat != kNone && stat < DataTblsGetItemStatCostCount(); }
bool sValidState(std::uint16_t state) { return state != kNone && state < DataTblsGetStatesCount(); }
bool sInTown(Unit* unit) { return DungeonIsTownRoom(UnitsGetRoom(unit)); }

std::int32_t sDivisor(SGAMEDATA* game)
{
    // 0 means that the duration is left undivided, also for a null game or a missing row, so
    // callers test for it before they divide.
    const DifficultyLevelsRecord* row = game ? DataTblsGetDifficultyLevelRecord(game->difficulty) : nullptr;
    return row ? row->nAiCurseDivisor : 0;
}

void sQueueClearOrder(SGAMEDATA* game, Unit* unit, std::int32_t duration)
{
    // Added in 64 bits and capped at 0x7FFFFFFF, so a long duration can't wrap round to an early
    // frame. A negative duration counts as 0: at frame 1000, -5 queues the event for frame 1000
    // and 250 for frame 1250.
    const std::int64_t frame = std::int64_t{game->frameCount} + std::max(duration, 0);
    EventAddUnitEvent(game, unit, MONSTER_EVENT_CLEAR_ORDER,
                      static_cast<std::uint32_t>(std::min<std::int64_t>(frame, 0x7FFFFFFF)), 0, 0);
}

// A monster linked to another leaves its group; a leader breaks its own up.
void sUpdateAiTargetLink(Unit* unit)
{
    Unit* link = unit->unitType == UNIT_MONSTER ? AiGeneralGetTargetUnit(unit) : nullptr;
    if (!link || link->unitType != UNIT_MONSTER)
        return;
    // A monster that is its own AI target unit is the leader of its group.
    if (link == unit)
        AiGeneralDisbandGroup(unit);
    else
        AiGeneralLeaveGroup(unit);
}

// Slots 2-6 into the list, each through the immune rule; a zero value is left out.
void sSetOtherSlots(Unit* unit, StatList* list, const SkillsCurseRequest& r)
{
    // The first negative stat ends the loop, so a slot after a gap is not reached. Slot 0 is left
    // to the caller, which hands it to SkillsApplyState together with the state.
    for (int k = 1; k < SKILLS_CURSE_SLOTS && r.stats[k] >= 0; ++k)
        if (const std::int32_t v = SkillsAdjustCurseResistValue(unit, r.stats[k], r.values[k]); v != 0)
            StatsSetStatInList(list, r.stats[k], v, 0);
}

void sCurseCallback(Unit* unit, void* argument)
{
    SkillsApplyCurse(unit, static_cast<const SkillsCurseRequest*>(argument));
}

// Filled on the stack of SkillsDoFunc59 and valid only while its search runs. The target is kept
// as type and id because the order given to the monsters takes an id, not a pointer.
struct ForceTargetArgument
{
    SGAMEDATA* game;
    Unit* caster;
    std::int32_t skillId, level;
    std::uint32_t targetType, targetId;
    std::int32_t duration;
};

// Sends a monster found by the search against the unit that SkillsDoFunc59 has just changed over,
// and queues the end of that order for the same duration. The changed unit has alignment 1 by then
// and fails the side 0 test, so it isn't ordered to attack itself.
void sForceTargetCallback(Unit* unit, void* argument)
{
    const auto* a = static_cast<const ForceTargetArgument*>(argument);
    if (unit->unitType != UNIT_MONSTER || !SkillsIsAttackableSide0Unit(a->game, a->caster, unit))
        return;
    MonsterAISetOrder(unit, a->targetType == UNIT_PLAYER ? kOrderAttackPlayer : kOrderAttackMonster, a->targetId);
    sQueueClearOrder(a->game, unit, a->duration);
}

void sSide1CurseCallback(Unit* unit, void* argument)
{
    const auto& r = *static_cast<const SkillsCurseRequest*>(argument);
    if (!SkillsIsState11Target(r.game, r.caster, unit))
        return;
    // A first value that comes out as 0 doesn't stop this curse, unlike in SkillsApplyCurse: the
    // state is still applied, with stat -1, and the change of side follows.
    std::int32_t stat = -1, value = 0;
    if (r.stats[0] >= 0)
        if (const std::int32_t v = SkillsAdjustCurseResistValue(unit, r.stats[0], r.values[0]); v != 0)
            stat = r.stats[0], value = v;
    StatList* list = SkillsApplyState(
        {r.caster, unit, r.skillId, r.level, r.duration, stat, value, r.state, SkillsEndSide1CurseState});
    // Without a list no end function is registered and nothing here would return the unit to
    // alignment 0, so the change of side must not go ahead.
    if (!list)
        return;
    sSetOtherSlots(unit, list, r);
    if (r.updateAnimRate)
        UnitsSetupAnimSpeed(unit);
    SUnitSetAlignment(unit, 1, 1);
    TargetsAddToHeadList(r.game, unit, 0, SKILLS_TARGET_LIST_SIDE1);
    // The order replaces the monster's own choice of target; its clearing is queued for the
    // curse's duration, so both run out together.
    MonsterAISetOrder(unit, kOrderWander, 0);
    sQueueClearOrder(r.game, unit, r.duration);
}

// Common end of both side changes. Only the removal from the target lists needs a game, so a unit
// without one still gets its alignment and state reset.
void sEndSide1(Unit* unit, std::uint32_t state)
{
    if (!unit)
        return;
    SUnitSetAlignment(unit, 0, 1);
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    if (unit->game)
        TargetsRemoveUnit(unit->game, unit);
}

// An empty first stat is accepted, since a curse may consist of its state alone, but an index past
// the stat table is not. The target state has no such exception and must exist in the state table.
bool sCurseColumnsValid(const SkillsRecord* row)
{
    return row && (row->wAurastat[0] == kNone || sValidStat(row->wAurastat[0])) &&
           sValidState(row->wAuratargetstate);
}
} // namespace

// Gives the AI special state that goes with a curse state, for example 11 for state 56. The 0 for
// other states is the same value SkillsEndAiCurse sets when a curse is over.
std::uint32_t SkillsGetCurseAiState(std::int32_t state)
{
    switch (state)
    {
    case 23:
        return 10;
    case 27:
        return 12;
    case 56:
        return 11;
    default:
        return 0;
    }
}

std::int32_t SkillsAdjustCurseResistValue(Unit* unit, std::int32_t stat, std::int32_t value)
{
    // Only a drop is weakened, and only on a non-player unit of special kind 0 whose base stat is
    // at least 100. With a base of 110, -50 becomes -10, while a base of 90 keeps -50. Integer
    // division turns -4 into 0, which callers treat as no effect.
    if (unit && sIsResist(stat) && value <= 0 && unit->unitType != UNIT_PLAYER &&
        MonstersGetSpecialKind(unit) == 0 && StatsGetUnitBaseStat(unit, stat, 0) >= 100)
        return value / 5;
    return value;
}

bool SkillsCanCurseUnit(SGAMEDATA* game, Unit* caster, Unit* unit)
{
    if (!unit)
        return false;
    if (unit->unitType == UNIT_MONSTER)
    {
        // A monster must have a class row, a looks row and the walk mode bit in it, and must not
        // carry the type flag that rules curses out. Other unit types skip this block and face
        // just the general tests below.
        const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        const MonStats2Record* looks = mon ? DataTblsGetMonStats2Record(mon->wMonStatsEx) : nullptr;
        if (!looks || !(looks->dwModeFlags & kModeWalkBit) || MonsterHasTypeFlag(unit, kTypeNoCurse))
            return false;
    }
    return (unit->flags & kTargetableBits) == kTargetableBits && !SUnitIsDead(unit) &&
           SUnitCanAttack(game, caster, unit);
}

// Returns 1 only when the state was put on. The tests on the AI, the first value and the target
// all come before SkillsApplyState, so a refused curse leaves the target untouched.
std::int32_t SkillsApplyCurse(Unit* target, const SkillsCurseRequest* request)
{
    if (!target || !request)
        return 0;
    const SkillsCurseRequest& r = *request;
    const std::uint32_t aiState = SkillsGetCurseAiState(r.state);
    // An AI curse works on monsters alone, and not on one that is already on alignment 1 or whose
    // AI can't enter the special state.
    if (r.aiCurse && (target->unitType != UNIT_MONSTER || StatsGetUnitAlignment(target) == 1 ||
                      !AiCanEnterSpecialState(target, aiState)))
        return 0;
    std::int32_t stat = -1, value = 0;
    if (r.stats[0] >= 0)
    {
        value = SkillsAdjustCurseResistValue(target, r.stats[0], r.values[0]);
        // A first stat reduced to 0 refuses the whole curse, even if later slots hold values. A
        // request with no first stat at all (-1) passes and applies the state without one.
        if (value == 0)
            return 0;
        stat = r.stats[0];
    }
    if (!SkillsCanCurseUnit(r.game, r.caster, target))
        return 0;
    // The end function is passed only for an AI curse, as it resets the AI special state when the
    // curse ends.
    StatList* list = SkillsApplyState({r.caster, target, r.skillId, r.level, r.duration, stat, value, r.state,
                                       r.aiCurse ? SkillsEndAiCurse : nullptr});
    if (!list)
        return 0;
    if (r.aiCurse)
        SkillsSetCurseAiState(r.game, r.caster, target, r.skillId);
    sSetOtherSlots(target, list, r);
    if (r.updateAnimRate)
        UnitsSetupAnimSpeed(target);
    // The events ride on the first pair: without it none are kept, whatever the others say.
    if (r.game && r.eventKinds[0] >= 0 && r.eventFuncs[0] >= 1)
    {
        // Old events of this state go first, so that casting the curse again on the same target
        // doesn't stack a second set of handlers. Kind and state together form the key, which
        // leaves the events of other states alone.
        SUnitEventRemove(r.game, target, SKILLS_EVENT_KEEP_STATE, static_cast<std::uint32_t>(r.state));
        for (int k = 0; k < SKILLS_CURSE_EVENTS; ++k)
            if (r.eventKinds[k] >= 0 && r.eventFuncs[k] >= 1)
                SkillsAddEventFunc(r.game, target, static_cast<std::uint8_t>(r.eventKinds[k]),
                                   static_cast<std::uint32_t>(r.skillId), static_cast<std::uint32_t>(r.level),
                                   r.eventFuncs[k], SKILLS_EVENT_KEEP_STATE, static_cast<std::uint32_t>(r.state));
    }
    return 1;
}

void SkillsSetCurseAiState(SGAMEDATA* game, Unit*, Unit* unit, std::int32_t skillId)
{
    // The state comes from the skill's row and not from a request, so the AI state matches the
    // curse only if the request's state was filled from the same column, as SkillsFillCurseRequest
    // does.
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !row || row->wAuratargetstate == kNone)
        return;
    AiSetSpecialState(game, unit, AiGeneralGetRecord(unit), SkillsGetCurseAiState(row->wAuratargetstate));
}

// Undoes what SkillsApplyCurse added beyond the state: the events keyed to it and the AI special
// state. SkillsEndState then finishes the state itself, and does so for a unit without a game too.
void SkillsEndAiCurse(Unit* unit, std::uint32_t state, StatList* list)
{
    if (!unit)
        return;
    if (unit->game)
    {
        SUnitEventRemove(unit->game, unit, SKILLS_EVENT_KEEP_STATE, state);
        if (unit->unitType == UNIT_MONSTER)
            AiSetSpecialState(unit->game, unit, AiGeneralGetRecord(unit), 0);
    }
    SkillsEndState(unit, state, list);
}

// Evaluates the row's calcs once, for the caster, so every unit hit by the same cast gets the same
// base values and duration. Adjustments for a single target come later, when the curse is applied.
// With firstSlot 1, slot 0 keeps its -1 and the state goes on without a first stat.
SkillsCurseRequest SkillsFillCurseRequest(SGAMEDATA* game, Unit* caster, std::int32_t skillId, std::int32_t level,
                                          int firstSlot, bool events, bool divide)
{
    SkillsCurseRequest r{};
    r.game = game;
    r.caster = caster;
    r.skillId = skillId;
    r.level = level;
    // -1 marks an empty slot here, because 0 would pass the later tests as a real stat or event
    // kind.
    std::fill(std::begin(r.stats), std::end(r.stats), -1);
    std::fill(std::begin(r.eventKinds), std::end(r.eventKinds), -1);
    std::fill(std::begin(r.eventFuncs), std::end(r.eventFuncs), -1);
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row)
        return r;
    for (int k = firstSlot; k < SKILLS_CURSE_SLOTS; ++k)
    {
        const std::uint16_t stat = row->wAurastat[k];
        // The first invalid stat ends the list; the slots after it stay at -1, which is what
        // sSetOtherSlots stops on.
        if (!sValidStat(stat))
            break;
        r.stats[k] = stat;
        r.values[k] = SkillsEvaluateCalc(caster, row->nAurastatcalc[k], skillId, level);
        const ItemStatCostRecord* cost = DataTblsGetItemStatCostRecord(stat);
        // One stat with this flag is enough to have the target's animation speed worked out again
        // after the curse.
        if (cost && (cost->dwFlags & kUpdateAnimRate))
            r.updateAnimRate = 1;
    }
    r.state = row->wAuratargetstate == kNone ? -1 : row->wAuratargetstate;
    if (events)
        for (int k = 0; k < SKILLS_CURSE_EVENTS; ++k)
        {
            r.eventKinds[k] = row->wAuraevent[k] == kNone ? -1 : row->wAuraevent[k];
            r.eventFuncs[k] = row->wAuraeventfunc[k] == kNone ? -1 : row->wAuraeventfunc[k];
        }
    r.duration = SkillsEvaluateCalc(caster, row->nAuralencalc, skillId, level);
    // Shortens the curse by difficulty: a duration of 300 with a divisor of 4 gives 75. A divisor
    // of 0 leaves it whole.
    if (divide)
        if (const std::int32_t d = sDivisor(game); d != 0)
            r.duration /= d;
    return r;
}

void SkillsApplySkill71Curse(SGAMEDATA* game, Unit* caster, Unit* target, std::int32_t level)
{
    // A skill table too short to hold this skill makes the call do nothing.
    if (DataTblsGetSkillsCount() <= SKILLS_ITEM_CURSE_SKILL)
        return;
    SkillsCurseRequest r = SkillsFillCurseRequest(game, caster, SKILLS_ITEM_CURSE_SKILL, level, 0, false, true);
    // Set by hand, because SkillsFillCurseRequest leaves it 0. It limits the curse to monsters and
    // registers the end function that resets their AI.
    r.aiCurse = 1;
    SkillsApplyCurse(target, &r);
}

std::int32_t SkillsDoCurse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !sCurseColumnsValid(row))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // These two states get the AI treatment, and with it the duration divided by difficulty; other
    // curses run their full length and may land on players.
    const bool ai = row->wAuratargetstate == 23 || row->wAuratargetstate == 56;
    SkillsCurseRequest r = SkillsFillCurseRequest(game, unit, skillId, level, 0, true, ai);
    r.aiCurse = ai ? 1 : 0;
    const std::int32_t radius = SkillsEvaluateCalc(unit, row->nAurarangecalc, skillId, level);
    return SkillsForEachUnitAtTarget(game, static_cast<std::uint32_t>(row->nAurafilter), unit, radius,
                                     sCurseCallback, &r)
               ? 1
               : 0;
}

namespace
{
// Carries the request through the search context's untyped argument; both live on the stack of
// SkillsCurseAroundMonster until the search returns.
struct CurseAround
{
    const SkillsCurseRequest* request;
};
std::int32_t sCurseIfAttackable(SkillsSearchContext* context, Unit* unit)
{
    // The search is centred on the caster, so it has to be left out by hand.
    if (unit == context->caster || !SUnitCanAttack(context->game, context->caster, unit))
        return 0;
    return SkillsApplyCurse(unit, static_cast<CurseAround*>(context->argument)->request) ? 1 : 0;
}
} // namespace

void SkillsCurseAroundMonster(SGAMEDATA* game, Unit* monster, std::int32_t skillId, std::int32_t level)
{
    constexpr std::uint32_t kPlayersAndMonsters = 3;
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !monster || !UnitsGetRoom(monster) || !sCurseColumnsValid(row))
        return;
    // The range is held to 1 to 40 whatever the calc gives: 0 becomes 1 and 60 becomes 40.
    const std::int32_t range = std::clamp(SkillsEvaluateCalc(monster, row->nAurarangecalc, skillId, level), 1, 40);
    const SkillsCurseRequest r = SkillsFillCurseRequest(game, monster, skillId, level, 0, false, false);
    CurseAround a{&r};
    SkillsForEachUnitInRadius(game, monster, UnitsGetX(monster), UnitsGetY(monster), range, kPlayersAndMonsters,
                              sCurseIfAttackable, &a, 0);
}

// True for a living unit of alignment 0 outside town that the caster can attack and whose AI can
// take orders. It tests no unit type, so callers that need a monster check that themselves.
bool SkillsIsAttackableSide0Unit(SGAMEDATA* game, Unit* caster, Unit* unit)
{
    return unit && StatsGetUnitAlignment(unit) == 0 && AiCanEnterSpecialState(unit, kAiStateOrdered) &&
           !SUnitIsDead(unit) && !sInTown(unit) && SUnitCanAttack(game, caster, unit);
}

// Stricter on type than the test above, as it takes monsters only, but it has no town test. 11 is
// the AI state that SkillsGetCurseAiState gives for state 56.
bool SkillsIsState11Target(SGAMEDATA* game, Unit* caster, Unit* unit)
{
    return unit && unit->unitType == UNIT_MONSTER && !SUnitIsDead(unit) && StatsGetUnitAlignment(unit) == 0 &&
           SUnitCanAttack(game, caster, unit) && AiCanEnterSpecialState(unit, 11);
}

// Changes the caster's action target over to alignment 1 for a time and turns the attackable
// monsters around it against it. The target is tested before the caster is flagged, so a bad
// target returns 0 with nothing changed.
std::int32_t SkillsDoFunc59(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target || !SkillsIsAttackableSide0Unit(game, unit, target) || !sCurseColumnsValid(row))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t duration = SkillsEvaluateCalc(unit, row->nAuralencalc, skillId, level);
    if (const std::int32_t d = sDivisor(game); d != 0)
        duration /= d;
    // The state that ends the side change comes first: without it the target stays as it is.
    if (!SkillsApplyState(
            {unit, target, skillId, level, duration, -1, 0, row->wAuratargetstate, SkillsEndSide1State}))
        return 0;
    // The side must change before the search below, since sForceTargetCallback relies on it to
    // pass over the target. Leaving the group comes before it too, so the target no longer has its
    // old link when the others get their orders.
    SUnitSetAlignment(target, 1, 1);
    TargetsAddToHeadList(game, target, 0, SKILLS_TARGET_LIST_SIDE1);
    sUpdateAiTargetLink(target);
    ForceTargetArgument a{game, unit, skillId, level, target->unitType, target->unitId, duration};
    SkillsForEachUnitAtTarget(game, static_cast<std::uint32_t>(row->nAurafilter), unit,
                              SkillsEvaluateCalc(unit, row->nAurarangecalc, skillId, level), sForceTargetCallback,
                              &a);
    return 1;
}

std::int32_t SkillsDoFunc61(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !sCurseColumnsValid(row))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // Starts at slot 1, so the first stat column isn't applied as a stat; the duration is divided
    // by difficulty.
    SkillsCurseRequest r = SkillsFillCurseRequest(game, unit, skillId, level, 1, false, true);
    const std::int32_t radius = SkillsEvaluateCalc(unit, row->nAurarangecalc, skillId, level);
    return SkillsForEachUnitAtTarget(game, static_cast<std::uint32_t>(row->nAurafilter), unit, radius,
                                     sSide1CurseCallback, &r)
               ? 1
               : 0;
}

// Both end functions do the same work, but each kind of side change registers its own.
void SkillsEndSide1State(Unit* unit, std::uint32_t state, StatList*) { sEndSide1(unit, state); }
void SkillsEndSide1CurseState(Unit* unit, std::uint32_t state, StatList*) { sEndSide1(unit, state); }
