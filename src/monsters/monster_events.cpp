/*
 * Runs a monster's timed events through one table indexed by event type. MonsterModeRunEvent
 * filters by state and calls the slot's handler. Frame and end events pass on to the row of the
 * current mode, and regeneration queues itself again each frame until it has nothing to do. Other
 * code can fill the slots that sOwnType does not claim.
 */
#include "monsters/monster_events.h"

#include "monsters/monster_hireling.h"

#include <cstdlib>

#include "levels/dungeon.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_hireling.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "tables/chat_text.h"

namespace
{
constexpr std::int32_t kStateFrozenOut = 1; // events other than life and skills wait
constexpr std::int32_t kStateNoRegen = 52;
constexpr std::int32_t kStateKillerA = 2, kStateKillerB = 62;
constexpr std::uint8_t kUnitEventKilled = 10, kUnitEventKill = 9;
constexpr std::uint32_t kTextChangedFlag = 0x100; // second flag byte 0x1

MonsterEventFn sHandlers[MONSTER_EVENT_TYPES] = {
    MonsterModeRunFrameEvent,
    MonsterModeRunEndEvent,
    nullptr,
    MonsterEventRegenerate,
    nullptr,
    nullptr,
    MonsterEventExpireText,
    nullptr,
    nullptr,
    nullptr,
    MonsterEventClearOrder,
    nullptr,
    MonsterEventCountDownStats,
    nullptr,
    nullptr,
};

bool sOwnType(std::uint32_t type)
{
    return type == MONSTER_EVENT_FRAME || type == MONSTER_EVENT_END || type == MONSTER_EVENT_REGENERATE ||
           type == MONSTER_EVENT_TEXT || type == MONSTER_EVENT_CLEAR_ORDER || type == MONSTER_EVENT_COUNT_DOWN;
}

// Dead units are not held back by the state, so this list matters only for living ones.
bool sRunsWhileFrozen(std::uint32_t type)
{
    return type == 3 || type == 4 || type == 5 || type == 8 || type == 12;
}

// Credits a death by life loss to the owner of the list behind state 2, or failing that state 62.
// Null means nobody is credited.
Unit* sKiller(SGAMEDATA* game, Unit* unit)
{
    StatList* list = StatsGetModifierList(unit, kStateKillerA);
    if (!list)
        list = StatsGetModifierList(unit, kStateKillerB);
    if (!list)
        return nullptr;
    return SUnitFindUnit(game, StatsGetOwnerType(list), StatsGetOwnerId(list));
}
} // namespace

int MonstersSetEventHandler(std::uint32_t type, MonsterEventFn handler)
{
    if (type >= MONSTER_EVENT_TYPES || sOwnType(type))
        return 0;
    sHandlers[type] = handler;
    return 1;
}

MonsterEventFn MonstersGetEventHandler(std::uint32_t type)
{
    return type < MONSTER_EVENT_TYPES ? sHandlers[type] : nullptr;
}

void MonsterModeRunEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t arg1, std::uint32_t arg2)
{
    if (type >= MONSTER_EVENT_TYPES || !unit)
        return;
    if (StatesHasState(unit, kStateFrozenOut) && !SUnitIsDead(unit) && !sRunsWhileFrozen(type))
        return;
    if (MonsterEventFn handler = sHandlers[type])
        handler(game, unit, arg1, arg2);
}

void MonsterModeRunFrameEvent(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    const MonsterModeRow* row = MonsterGetModeRow(unit, unit->mode);
    // A mode without a row or handler drops to neutral, so the monster is not left stuck in it.
    if (row && row->frame)
        row->frame(game, unit);
    else
        MonsterModeFallBackToNeutral(game, unit, unit->mode);
}

void MonsterModeRunEndEvent(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    const MonsterModeRow* row = MonsterGetModeRow(unit, unit->mode);
    if (row && row->end)
        row->end(game, unit);
    else
        MonsterModeFallBackToNeutral(game, unit, unit->mode);
}

void MonsterEventRegenerate(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    std::int32_t rate = StatsGetUnitStat(unit, kStatLifeRegen, 0);
    // With a life state on, the monster's own base rate is taken out: a total of -140 over a base
    // of 60 leaves -200.
    if (StatesHasLifeState(unit) && unit->stats)
        rate -= StatsGetListBaseStat(unit->stats, kStatLifeRegen, 0);
    // State 52 blocks gain but not loss.
    if (StatesHasState(unit, kStateNoRegen) && rate >= 0)
        return;
    // Queued before the work so that the early return for a halted loss keeps the event alive. A
    // zero rate or reaching full life removes it again.
    EventAddUnitEvent(game, unit, MONSTER_EVENT_REGENERATE, game->frameCount + 1, 0, 0);
    if (rate == 0)
    {
        EventRemoveUnitEvents(game, unit, MONSTER_EVENT_REGENERATE, 0);
        return;
    }
    const std::int32_t life = StatsGetUnitStat(unit, kStatLife, 0);
    DungeonRoom* room = UnitsGetRoom(unit);
    // Loss pauses below one life point (256), outside any room and in town.
    if (rate < 0 && (life < 256 || !room || DungeonIsTownRoom(room)))
        return;
    const std::int32_t maximum = StatsGetUnitStat(unit, kStatMaxLife, 0);
    std::int64_t next = std::int64_t{life} + rate;
    if (next > maximum)
    {
        next = maximum;
        EventRemoveUnitEvents(game, unit, MONSTER_EVENT_REGENERATE, 0);
    }
    StatsSetUnitStat(unit, kStatLife, static_cast<std::int32_t>(next < 0 ? 0 : next), 0);
    const std::uint32_t now128 = MonsterGetLifeIn128ths(unit);
    const std::uint32_t sent = static_cast<std::uint32_t>(StatsGetUnitStat(unit, kStatLastLifeFraction, 0)) & 0xFF;
    // Compared with the value last sent, so slow changes add up: after 128, 124 stays silent and
    // 123 is sent.
    if (std::abs(static_cast<std::int32_t>(now128) - static_cast<std::int32_t>(sent)) >= 5)
    {
        SUnitMsgQueueUnitLife(unit, static_cast<std::uint8_t>(now128));
        StatsSetUnitStat(unit, kStatLastLifeFraction, static_cast<std::int32_t>(now128), 0);
    }
    if (next >= 256 || unit->mode == MONMODE_DEATH || unit->mode == MONMODE_DEAD)
        return;
    Unit* killer = sKiller(game, unit);
    unit->hitClass = 0;
    // With this state the death is only marked here, and neither the kill nor its events run.
    if (StatesHasState(unit, MONSTER_STATE_DEFER_DEATH))
    {
        StatesSetUnitState(unit, SUNIT_STATE_DEFERRED_DEATH, 1);
        return;
    }
    SUnitDmgKillUnit(game, unit, killer, 1);
    SUnitEventRun(game, kUnitEventKilled, unit, killer, 0);
    if (killer)
        SUnitEventRun(game, kUnitEventKill, killer, unit, 0);
}

void MonsterEventExpireText(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    auto* text = reinterpret_cast<ChatText*>(unit->chatText);
    if (!text)
        return;
    // The signed difference still works when the frame counter wraps. An end of 105 at frame 100
    // leaves 5 and queues again, while at frame 105 the text is freed.
    if (static_cast<std::int32_t>(text->endTime - game->frameCount) > 0)
    {
        EventAddUnitEvent(game, unit, MONSTER_EVENT_TEXT, text->endTime, 0, 0);
        return;
    }
    ChatFreeText(0, text);
    unit->chatText = nullptr;
    UnitsMarkUpdated(unit);
    unit->flags |= kTextChangedFlag;
}

void MonsterEventClearOrder(SGAMEDATA*, Unit* unit, std::uint32_t, std::uint32_t) { MonsterAIClearOrder(unit); }

void MonsterEventCountDownStats(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    StatsCountDownLists(unit, static_cast<std::int32_t>(game->frameCount));
}

void MonsterRearmAi(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit)
        return;
    EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
    if (unit->mode == MONMODE_DEATH || unit->mode == MONMODE_DEAD)
        return;
    if (unit->mode == MONMODE_NEUTRAL)
        MonsterQueueAi(game, unit, 2);
    const std::int32_t base = MonsterBaseClassOf(unit);
    // These base classes get an AI event in any living mode. The second removal keeps a neutral
    // one from having two.
    if (base == 110 || base == 118 || base == 136 || base == 247)
    {
        EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
        MonsterQueueAi(game, unit, 2);
    }
}

// Regeneration goes too, and since that event renews itself only by running, life change stops
// until it is queued anew.
void MonsterRemoveAiEvents(SGAMEDATA* game, Unit* unit)
{
    EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
    EventRemoveUnitEvents(game, unit, MONSTER_EVENT_REGENERATE, 0);
}
