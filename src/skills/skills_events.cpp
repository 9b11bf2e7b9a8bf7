/*
 * Keeps periodic skill effects running as chains of one-shot timed events. An arm function queues
 * the next event, a handler runs the skill through SkillsSrvDo when it falls due, and the handler
 * then arms the following one. The conditions are read again at each firing, so a chain ends by
 * itself once its skill, state or item stat no longer holds. Before queuing, the arm functions
 * remove the pending event with the same kind and id, except for an item id of 0, so re-arming
 * does not pile up duplicates.
 */
#include "skills/skills_events.h"

#include <algorithm>

#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_tables.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint16_t kNoLink = 0xFFFF;

bool sHas(const SkillsRecord* row, SkillsFlag flag) { return row && DataTblsSkillHasFlag(row, flag); }
// Either flag is enough to arm a periodic event, while SkillItemStartAura and SkillItemStopAura
// insist on the aura flag itself.
bool sAuraLike(const SkillsRecord* row) { return sHas(row, SKILLS_FLAG_AURA) || sHas(row, SKILLS_FLAG_PERIODIC); }

// Returns -1 for a missing row, an empty link or a state without a record. State 0 passes, so
// callers must test for a negative result and not for zero.
std::int32_t sAuraState(const SkillsRecord* row)
{
    if (!row || row->wAurastate == kNoLink || !DataTblsGetStatesRecord(row->wAurastate))
        return -1;
    return row->wAurastate;
}

void sQueue(SGAMEDATA* game, Unit* unit, std::uint32_t kind, std::uint32_t due, std::uint32_t id,
            std::uint32_t argument)
{
    EventAddUnitEvent(game, unit, kind, due, id, argument);
}
} // namespace

std::uint32_t SkillsGetNextPeriodicFrame(SGAMEDATA* game, Unit* unit, const SkillsRecord* row,
                                         std::int32_t skillId, std::int32_t level)
{
    const std::int32_t calc = row ? SkillsEvaluateCalc(unit, row->nPerdelay, skillId, level) : 0;
    // The lower bound also keeps the modulo below away from a zero period when the row is null or
    // the calc yields 0.
    const std::uint32_t period = static_cast<std::uint32_t>(std::max(SKILLS_MIN_PERIOD, calc));
    const std::uint32_t now = game ? game->frameCount : 0;
    // With a period of 5, frame 10 gives 15 - 14 % 5 = 11, and frame 11 gives 16 - 15 % 5 = 16.
    // The result is later than the current frame, so a handler that re-arms itself cannot fall due
    // again at once, and skills of equal period share their frames whenever they were armed.
    return now + period - ((now + period - 1) % period);
}

bool SkillsArmPeriodicEvent(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, int rightHand)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !sAuraLike(row))
        return false;
    const std::uint32_t due = SkillsGetNextPeriodicFrame(game, unit, row, skillId, level);
    if (rightHand)
    {
        // All right-hand skills share one id, so arming a new one replaces the old. No skill or
        // level is stored, because SkillsPeriodicEvent reads both from the right-hand skill when
        // the event fires.
        EventRemoveUnitEvents(game, unit, SKILLS_EVENT_PERIODIC, SKILLS_RIGHT_HAND_ID);
        sQueue(game, unit, SKILLS_EVENT_PERIODIC, due, SKILLS_RIGHT_HAND_ID, 0);
        return true;
    }
    EventRemoveUnitEvents(game, unit, SKILLS_EVENT_PERIODIC, static_cast<std::uint32_t>(skillId));
    sQueue(game, unit, SKILLS_EVENT_PERIODIC, due, static_cast<std::uint32_t>(skillId),
           static_cast<std::uint32_t>(level));
    return true;
}

// The event carries the item id and the skill but not the level, which serves here just to work
// out the period; SkillsItemAuraEvent looks the level up again. In the right-hand case the item id
// is dropped and the event is the same one SkillsArmPeriodicEvent queues.
bool SkillsArmItemAuraEvent(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skillId,
                            std::int32_t level, int rightHand)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !sAuraLike(row))
        return false;
    const std::uint32_t due = SkillsGetNextPeriodicFrame(game, unit, row, skillId, level);
    if (rightHand)
    {
        EventRemoveUnitEvents(game, unit, SKILLS_EVENT_PERIODIC, SKILLS_RIGHT_HAND_ID);
        sQueue(game, unit, SKILLS_EVENT_PERIODIC, due, SKILLS_RIGHT_HAND_ID, 0);
        return true;
    }
    // An item id of 0 would match every kind-9 event in the removal.
    if (itemId != 0)
        EventRemoveUnitEvents(game, unit, SKILLS_EVENT_ITEM_AURA, itemId);
    sQueue(game, unit, SKILLS_EVENT_ITEM_AURA, due, itemId, static_cast<std::uint32_t>(skillId));
    return true;
}

// Needs a real item id, since that id is the key by which the chain is later replaced or stopped.
void SkillItemStartAura(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skillId,
                        std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !sHas(row, SKILLS_FLAG_AURA) || sAuraState(row) < 0 || itemId == 0)
        return;
    EventRemoveUnitEvents(game, unit, SKILLS_EVENT_ITEM_AURA, itemId);
    sQueue(game, unit, SKILLS_EVENT_ITEM_AURA, SkillsGetNextPeriodicFrame(game, unit, row, skillId, level), itemId,
           static_cast<std::uint32_t>(skillId));
    // Without this flag the first effect waits for the queued periodic frame.
    if (sHas(row, SKILLS_FLAG_IMMEDIATE))
        SkillsSrvDo(game, unit, skillId, level, 1, 1, 0);
}

void SkillItemStopAura(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skillId)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    const std::int32_t state = sAuraState(row);
    if (!game || !unit || !sHas(row, SKILLS_FLAG_AURA) || state < 0)
        return;
    StatesSetUnitState(unit, state, 0);
    if (StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state)))
    {
        // The callback is cleared before the list is unlinked and freed, so that neither step can
        // run it for a state that has already been switched off above.
        StatsSetCallback(list, nullptr);
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    if (itemId != 0)
        EventRemoveUnitEvents(game, unit, SKILLS_EVENT_ITEM_AURA, itemId);
}

void SkillsPeriodicEvent(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t)
{
    if (!game || !unit)
        return;
    // The right-hand chain follows whatever skill is selected now, at its present level. It stops
    // when that slot is empty, the skill is no aura or the unit is dead.
    if (id == SKILLS_RIGHT_HAND_ID)
    {
        Skill* right = UnitsGetRightSkill(unit);
        const std::int32_t skillId = right ? SkillsGetSkillId(right) : -1;
        const SkillsRecord* row = SkillsGetRow(skillId);
        if (right && sHas(row, SKILLS_FLAG_AURA) && !SUnitIsDead(unit))
        {
            const std::int32_t level = SkillsGetSkillLevel(unit, right, 1);
            SkillsSrvDo(game, unit, skillId, level, 1, 0, 0);
            SkillsArmPeriodicEvent(game, unit, skillId, level, 1);
        }
        else
            EventRemoveUnitEvents(game, unit, SKILLS_EVENT_PERIODIC, SKILLS_RIGHT_HAND_ID);
        return;
    }
    const auto skillId = static_cast<std::int32_t>(id);
    if (skillId <= 0)
        return;
    const SkillsRecord* row = SkillsGetRow(skillId);
    const std::int32_t state = sAuraState(row);
    StatList* list = state >= 0 && StatesHasState(unit, state)
                         ? StatsGetModifierList(unit, static_cast<std::uint32_t>(state))
                         : nullptr;
    // A state-borne skill goes on while the state is set, its list still names this skill and the
    // unit still has the skill. The list check matters because another skill may have put the same
    // state on the unit.
    if (list && StatsGetListStat(list, kStatStateSkill, 0) == skillId && SkillsGetSkillById(unit, skillId))
    {
        // The level comes from the state's list, not from the unit's current skill level or the
        // event's argument.
        const std::int32_t level = StatsGetListStat(list, kStatStateSkillLevel, 0);
        SkillsSrvDo(game, unit, skillId, level, 1, 0, 0);
        SkillsArmPeriodicEvent(game, unit, skillId, level, 0);
        return;
    }
    EventRemoveUnitEvents(game, unit, SKILLS_EVENT_PERIODIC, id);
}

void SkillsItemAuraEvent(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::uint32_t skillId)
{
    if (!game || !unit)
        return;
    const auto id = static_cast<std::int32_t>(skillId);
    const SkillsRecord* row = SkillsGetRow(id);
    if (row && sAuraState(row) >= 0 && !SUnitIsDead(unit))
    {
        // The stat's layer is the skill id. A value below 1 means that nothing grants the aura any
        // more, so the chain ends in the removal below.
        const std::int32_t level = StatsGetUnitStat(unit, SKILLS_STAT_ITEM_AURA, static_cast<std::uint16_t>(id));
        if (level >= 1)
        {
            SkillsSrvDo(game, unit, id, level, 1, 1, 0);
            SkillsArmItemAuraEvent(game, unit, itemId, id, level, 0);
            return;
        }
    }
    if (itemId != 0)
        EventRemoveUnitEvents(game, unit, SKILLS_EVENT_ITEM_AURA, itemId);
}

// Runs once and does not re-arm. The argument is handed to the do function as the skill level.
void SkillsStateActiveEvent(SGAMEDATA* game, Unit* unit, std::uint32_t skillId, std::uint32_t argument)
{
    const auto id = static_cast<std::int32_t>(skillId);
    if (!game || !unit || id <= 0)
        return;
    const std::int32_t state = sAuraState(SkillsGetRow(id));
    const StatesRecord* row = state >= 0 ? DataTblsGetStatesRecord(state) : nullptr;
    // The function number comes from table data, so it is checked against the do table's size
    // before the call.
    if (row && row->wSrvActiveFunc < SKILLS_DO_TABLE_SIZE)
        SkillsCallDoFunc(game, unit, row->wSrvActiveFunc, id, static_cast<std::int32_t>(argument));
}

UnitEvent* SkillsAddEventFunc(SGAMEDATA* game, Unit* unit, std::uint8_t kind, std::uint32_t value1,
                              std::uint32_t value2, std::int32_t index, std::uint32_t keep, std::uint32_t key)
{
    SkillsEventFn fn = SkillsGetEventFunc(index);
    if (!game || !unit || !fn)
        return nullptr;
    return SUnitEventAdd(game, unit, kind, value1, value2, fn, keep, key);
}
