/*
 * Starts a player unit's modes on request and steps the running mode. PlrModesStartModeXY and
 * StartModeID pass a request through PlrModesCanChangeMode and, unless forced, PlrModesMayAct, set
 * the used skill, then call the mode's row in PlrModeStartTable. PlrModeEventTable holds the step
 * function under the same mode number: paths move the unit, skills run the hook on action frames.
 * An order waiting in PlayerData (modePending and its arguments) is carried out when the path
 * ends. The hooks are shared by all games in the process and may be unset, so they are tested
 * before a call.
 */
#include "server/player_modes.h"

#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/paths/path_move.h"
#include "model/paths/path_types.h"
#include "model/players/player_data.h"
#include "model/room_hooks.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"
#include "server/unit_warps.h"
#include "tables/data_tbls.h"
#include "tables/general_tables.h"
#include "tables/common_log.h"
#include "tables/items/items.h"
#include "tables/skills.h"

namespace
{
int (*sInteract)(Unit*, std::uint32_t, std::uint32_t, int, SGAMEDATA*) = nullptr;
PlrModeSkillHooks sSkillHooks{};
constexpr std::uint32_t kActionFrameEvents = 2;                    // frame events 1 and 2 act; 3 and 4 do not
constexpr std::uint32_t kSkillOnPath = 0x1, kSkillPathEnded = 0x2; // the used skill's flag word

std::uint32_t sFrame(SGAMEDATA* game) { return game ? game->frameCount : 0; }

bool sWithinChainFrames(SGAMEDATA* game, Unit* unit)
{
    // 0 when no end event is queued. The window opens when the end is due: an end still to
    // come wraps the difference, so a new request never cuts a swing short.
    const std::uint32_t due = EventGetUnitEventFrame(game, unit, EVENT_MODE_END);
    // At frame 100 an end due at frame 98 gives 2, while one due at 103 wraps to 4294967293 and
    // fails. With no end event the difference is the frame count itself, which fails once the game
    // has run longer than the window.
    return sFrame(game) - due <= static_cast<std::uint32_t>(PLRMODE_CHAIN_FRAMES);
}

void sSetMode(SGAMEDATA* game, Unit* unit, std::uint32_t mode)
{
    // The old mode's events go first; left queued, its end event could fire in the middle of the
    // new mode.
    SUnitRemoveModeEvents(game, unit);
    SUnitSetMode(game, unit, mode);
}

std::uint32_t sStartMoveXY(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t x, std::int32_t y)
{
    MX_CHECK(game);
    if (DynamicPath* path = UnitsGetPath(unit))
    {
        // A move to a point lets go of the unit that an earlier move was following.
        PathSetTargetUnit(path, nullptr);
        PathSetTarget(path, x, y);
    }
    return PlrModesStartPath(game, unit, mode);
}

std::uint32_t sStartMoveToUnit(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target)
{
    MX_CHECK(game);
    // A second knock-back is refused while one runs, so the first path is not computed anew.
    if (mode == PLRMODE_KNOCKBACK && unit->mode == PLRMODE_KNOCKBACK)
        return 0;
    if (DynamicPath* path = UnitsGetPath(unit))
        PathSetTargetUnit(path, target);
    return PlrModesStartPath(game, unit, mode);
}

std::uint32_t sNeutralXY(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t, std::int32_t)
{
    // The coordinates are ignored, and the requested mode counts only for a unit without a room; a
    // request to stand made in town gives the town stand.
    return PlrModesSetNeutral(game, unit, mode);
}

// Get-hit and block play their animation in place.
std::uint32_t sStartInPlace(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t, std::int32_t)
{
    MX_CHECK(unit);
    sSetMode(game, unit, mode);
    // These modes carry no skill. A used skill left here would make PlrModesMayAct hold back the
    // unit's next requests.
    UnitsSetUsedSkill(unit, nullptr);
    SUnitQueueAnimEvents(game, unit);
    return 1;
}

std::uint32_t sStartSkillCommon(SGAMEDATA* game, Unit* unit, std::uint32_t mode)
{
    sSetMode(game, unit, mode);
    SUnitQueueAnimEvents(game, unit);
    // The flag belongs to one use of a skill, so each start clears it before the startSkill hook
    // runs.
    unit->flags &= ~static_cast<std::uint32_t>(UNITFLAG_SKILL_ACTED);
    // When the hook refuses, the result is 0, but the mode is already set and its animation events
    // are queued. Without a hook or a used skill the start counts as done.
    if (sSkillHooks.startSkill && UnitsGetUsedSkill(unit))
        return sSkillHooks.startSkill(game, unit) != 0 ? 1 : 0;
    return 1;
}

std::uint32_t sStartSkillXY(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t x, std::int32_t y)
{
    if (DynamicPath* path = UnitsGetPath(unit))
        PathSetTarget(path, x, y);
    // The target unit of an earlier use is cleared, so that a skill aimed at a point does not find
    // it.
    UnitsSetTargetUnit(unit, nullptr);
    return sStartSkillCommon(game, unit, mode);
}

std::uint32_t sStartSkillOnUnit(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target)
{
    MX_CHECK(target);
    UnitsSetTargetUnit(unit, target);
    return sStartSkillCommon(game, unit, mode);
}
} // namespace

// clang-format off
// Dying and dead are the death code's rows, filled when the server starts (PlrModesSetStartRow).
PlrModeStartRow PlrModeStartTable[PLRMODE_COUNT] = {
    {nullptr, nullptr},                 {sNeutralXY, nullptr},
    {sStartMoveXY, sStartMoveToUnit},   {sStartMoveXY, sStartMoveToUnit},
    {sStartInPlace, nullptr},           {sNeutralXY, nullptr},
    {sStartMoveXY, sStartMoveToUnit},   {sStartSkillXY, sStartSkillOnUnit},
    {sStartSkillXY, sStartSkillOnUnit}, {sStartInPlace, nullptr},
    {sStartSkillXY, sStartSkillOnUnit}, {sStartSkillXY, sStartSkillOnUnit},
    {sStartSkillXY, sStartSkillOnUnit}, {sStartSkillXY, sStartSkillOnUnit},
    {sStartSkillXY, sStartSkillOnUnit}, {sStartSkillXY, sStartSkillOnUnit},
    {sStartSkillXY, sStartSkillOnUnit}, {nullptr, nullptr},
    {sStartSkillXY, sStartSkillOnUnit}, {sStartMoveXY, sStartMoveToUnit},
};
// Indexed by mode like PlrModeStartTable, and the two must agree: modes 2, 3, 6 and 19 start with
// a path and step along it, and the modes started by the skill functions take the skill step.
const PlrModeStepFn PlrModeEventTable[PLRMODE_COUNT] = {
    PlrModesKeepMode,  PlrModesKeepMode,  PlrModesPathStep,  PlrModesPathStep,  PlrModesKeepMode,
    PlrModesKeepMode,  PlrModesPathStep,  PlrModesSkillStep, PlrModesSkillStep, PlrModesKeepMode,
    PlrModesSkillStep, PlrModesSkillStep, PlrModesSkillStep, PlrModesSkillStep, PlrModesSkillStep,
    PlrModesSkillStep, PlrModesSkillStep, PlrModesKeepMode,  PlrModesSkillStep, PlrModesPathStep,
};
// clang-format on

void PlrModesSetStartRow(std::uint32_t mode, PlrModeStartRow row)
{
    if (mode < PLRMODE_COUNT)
        PlrModeStartTable[mode] = row;
}

// The hooks are copied, so the caller's table need not outlive the call; null empties them all.
void PlrModesSetSkillHooks(const PlrModeSkillHooks* hooks) { sSkillHooks = hooks ? *hooks : PlrModeSkillHooks{}; }
const PlrModeSkillHooks& PlrModesGetSkillHooks() { return sSkillHooks; }

void PlrModesSetInteractHook(int (*interact)(Unit*, std::uint32_t, std::uint32_t, int, SGAMEDATA*))
{
    sInteract = interact;
}

bool PlrModesIsTown(Unit* unit)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    const RoomHooks& hooks = RoomGetHooks();
    // Without a room or an installed hook the answer is false, so such a unit is treated as
    // outside town.
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}

// Decides from the unit's current mode alone. Forced requests pass through here too, but
// PlrModesSetNeutral and PlrModesStartPath set modes without asking.
int PlrModesCanChangeMode(SGAMEDATA* game, Unit* unit, std::uint32_t requested)
{
    // An item held on the cursor blocks every mode except dying and dead, standing included.
    if (unit->inventory && InventoryGetCursorItem(unit->inventory))
        return requested == PLRMODE_DYING || requested == PLRMODE_DEAD ? 1 : 0;
    if (requested == PLRMODE_DYING || requested == PLRMODE_STAND || requested == PLRMODE_TOWN_STAND ||
        requested == PLRMODE_DEAD)
        return 1;
    switch (unit->mode)
    {
    // These modes can be left just for the four modes accepted above.
    case 0:
    case 4:
    case 9:
    case 17:
        return 0;
    case 7:
    case 8:
    case 10:
    case 11:
        // Get-hit and block may cut in at any frame; another request has to wait until the end
        // event is due.
        return requested == PLRMODE_GET_HIT || requested == PLRMODE_BLOCK || sWithinChainFrames(game, unit) ? 1
                                                                                                            : 0;
    case 12:
    case 18: // a sequence that takes input arrives with the skill columns
        // Here even get-hit and block wait for the window.
        return sWithinChainFrames(game, unit) ? 1 : 0;
    case 13:
        // Whether these two modes can be left depends on the class: class 0 is held in mode 13 and
        // class 5 in mode 15.
        return unit->classId != 0 ? 1 : 0;
    case 15:
        return unit->classId != 5 ? 1 : 0;
    default:
        return 1;
    }
}

// Tells whether the unit is free to act, judged by its state and the skill in use. It can change
// the unit: one that stands with a used skill is put into standing again.
int PlrModesMayAct(SGAMEDATA* game, Unit* unit, std::uint32_t requested, int check, Skill* skill)
{
    if (!unit || StatesHasState(unit, PLRSTATE_NO_ACT) || unit->mode == PLRMODE_DYING ||
        unit->mode == PLRMODE_DEAD)
        return 0;
    // With check 0 the skill in use is not looked at, but the no-act state and the dying and dead
    // modes above still refuse.
    if (requested == PLRMODE_DYING || !check)
        return 1;
    Skill* used = UnitsGetUsedSkill(unit);
    // A skill id outside the skills table counts as no skill, so it cannot hold the unit back.
    if (!used || SkillsGetSkillId(used) < 0 || SkillsGetSkillId(used) >= DataTblsGetSkillsCount())
        return 1;
    (void)skill;
    // A used skill that may not be interrupted: standing restarts, chained skills may follow.
    if (unit->mode == PLRMODE_STAND)
    {
        // Standing again clears the used skill through PlrModesSetNeutral. The last argument must
        // stay 1: an unforced start would come back here with the skill still set and recurse
        // without end.
        PlrModesStartModeXY(game, unit, nullptr, PLRMODE_STAND, 0, 0, 1);
        return 1;
    }
    // Get-hit is not listed, so even where PlrModesCanChangeMode lets it cut into a skill it must
    // be forced while that skill is in use.
    switch (requested)
    {
    case 7:
    case 8:
    case 10:
    case 11:
    case 13:
    case 18:
        return sWithinChainFrames(game, unit) ? 1 : 0;
    default:
        return 0;
    }
}

std::uint32_t PlrModesStartModeXY(SGAMEDATA* game, Unit* unit, Skill* skill, std::uint32_t mode, std::int32_t x,
                                  std::int32_t y, int forced)
{
    // The row needs a toXY function; the dying and dead rows have none until PlrModesSetStartRow
    // fills them.
    MX_CHECK(game && unit && mode < PLRMODE_COUNT && PlrModeStartTable[mode].toXY);
    if (!PlrModesCanChangeMode(game, unit, mode))
        return 0;
    if (!forced && !PlrModesMayAct(game, unit, mode, 1, skill))
        return 0;
    // Set after both checks, so a refused request leaves the old skill in place, and before the
    // row runs, because the skill rows hand the used skill to the startSkill hook. A null skill
    // keeps the current one.
    if (skill)
        UnitsSetUsedSkill(unit, skill);
    return PlrModeStartTable[mode].toXY(game, unit, mode, x, y);
}

std::uint32_t StartModeID(SGAMEDATA* game, Unit* unit, Skill* skill, std::uint32_t mode, std::uint32_t targetType,
                          std::uint32_t targetId, int forced)
{
    // Standing, get-hit and block have no toUnit function and cannot be started on a unit.
    MX_CHECK(game && unit && mode < PLRMODE_COUNT && PlrModeStartTable[mode].toUnit);
    Unit* target = targetType < UNIT_TYPE_COUNT ? SUnitFindUnit(game, targetType, targetId) : nullptr;
    if (!target)
    {
        LoggingWrite(0, 0, 0, 0, "VrGame/PLAYER/PlrModes", __LINE__, "StartModeID: Bad Target");
        return 0;
    }
    if (!PlrModesCanChangeMode(game, unit, mode))
        return 0;
    if (!forced && !PlrModesMayAct(game, unit, mode, 1, skill))
        return 0;
    if (unit->unitType == UNIT_PLAYER)
    {
        PlayerData* data = UnitsGetTypeData(unit);
        // A new order on a unit replaces the one waiting for the end of the path. A request
        // refused above leaves the waiting order alone.
        data->modePending = 0;
        data->pendingArg1 = 0;
    }
    if (skill)
        UnitsSetUsedSkill(unit, skill);
    return PlrModeStartTable[mode].toUnit(game, unit, mode, target);
}

std::uint32_t PlrModesSetNeutral(SGAMEDATA* game, Unit* unit, std::uint32_t fallback)
{
    std::uint32_t mode = fallback;
    if (UnitsGetRoom(unit))
        mode = PlrModesIsTown(unit) ? PLRMODE_TOWN_STAND : PLRMODE_STAND;
    // No end event is queued, so standing lasts until another mode is started.
    sSetMode(game, unit, mode);
    UnitsSetUsedSkill(unit, nullptr);
    return 1;
}

std::uint32_t PlrModesStartPath(SGAMEDATA* game, Unit* unit, std::uint32_t mode)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return PlrModesSetNeutral(game, unit, PLRMODE_STAND);
    // The knock-back branch below sets its own path type, which must not carry over into the next
    // walk or run.
    PathRestoreType(path);
    const bool town = PlrModesIsTown(unit);
    // The room decides between the two walks, whichever was asked for. A run stays a run in town
    // too, unless stamina is 0.
    if (mode == PLRMODE_WALK || mode == PLRMODE_TOWN_WALK)
        mode = town ? PLRMODE_TOWN_WALK : PLRMODE_WALK;
    else if (mode == PLRMODE_RUN && StatsGetUnitStat(unit, PLRSTAT_STAMINA, 0) == 0)
        mode = town ? PLRMODE_TOWN_WALK : PLRMODE_WALK;
    else if (mode == PLRMODE_KNOCKBACK)
    {
        // Type and step limit have to be in place before PathCompute, which works out the path
        // from them.
        PathSetType(path, PLRMODE_RUN_PATH_TYPE);
        PathSetStepLimit(path, PLRMODE_KNOCKBACK_STEPS);
    }
    const std::int32_t points = PathCompute(path, unit, 0);
    // With no used skill, an order waiting for arrival gets past PlrModesMayAct without being
    // forced.
    UnitsSetUsedSkill(unit, nullptr);
    // Where no path is found the unit stands, and the result is still 1, so a caller cannot tell
    // this from a started move.
    if (points <= 0 || PathGetPointCount(path) <= 0)
        return PlrModesSetNeutral(game, unit, PLRMODE_STAND);
    sSetMode(game, unit, mode);
    SUnitQueueFramelessModeEvent(game, unit);
    return 1;
}

std::uint32_t PlrModesKeepMode(SGAMEDATA*, Unit*, std::uint32_t, std::uint32_t) { return 1; }

namespace
{
// Running outside town costs stamina; without it the player walks on.
void sDrainStamina(SGAMEDATA* game, Unit* unit)
{
    if (unit->mode != PLRMODE_RUN || PlrModesIsTown(unit))
        return;
    const CharStatsRecord* cls = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    if (!cls || !unit->inventory)
    {
        PlrModesStartPath(game, unit, PLRMODE_WALK);
        return;
    }
    // For example nRunDrain 20 gives 40, armor with nSpeed 10 doubles it to 80, and a cut of 25
    // percent leaves 60. A negative cut raises the drain.
    std::int64_t drain = 2 * std::int64_t{cls->nRunDrain};
    if (Unit* armor = InventoryGetItemAtBodyLoc(unit->inventory, 3))
        if (const ItemsRecord* row = DataTblsGetItemRecord(armor->classId))
            drain *= row->nSpeed / 10 + 1;
    if (const std::int32_t cut = StatsGetUnitStat(unit, kStatRunDrainPercent, 0))
        drain -= drain * cut / 100;
    // A cut of 100 percent or more still costs 1 a step.
    if (drain < 1)
        drain = 1;
    std::int64_t stamina = StatsGetUnitStat(unit, PLRSTAT_STAMINA, 0) - drain;
    if (stamina <= 0)
    {
        // Stamina stops at 0 instead of going negative. The path is then computed again as a walk,
        // and PlrModesPathStep moves the unit along it in the same step.
        StatsSetUnitStat(unit, PLRSTAT_STAMINA, 0, 0);
        PlrModesStartPath(game, unit, PLRMODE_WALK);
        return;
    }
    StatsSetUnitStat(unit, PLRSTAT_STAMINA, static_cast<std::int32_t>(stamina), 0);
}
} // namespace

namespace
{
// Keeps a ring of past positions in which historyIndex is the next slot to write. Both the time
// and the distance since the last entry must be large enough.
void sRecordHistory(PlayerData* data, std::int32_t x, std::int32_t y)
{
    const std::uint32_t now = GetTickCount();
    // Unsigned subtraction keeps the interval right when the tick count wraps to 0.
    if (now - data->historyTick <= PLRMODE_HISTORY_MS)
        return;
    // The newest entry lies one slot back; from slot 0 that is the last slot of the ring.
    const std::uint32_t last = data->historyIndex == 0 ? PLRMODE_HISTORY - 1 : data->historyIndex - 1;
    const std::int64_t dx = x - static_cast<std::int64_t>(data->historyX[last]);
    const std::int64_t dy = y - static_cast<std::int64_t>(data->historyY[last]);
    // Squared distances are compared, in 64 bits so the squares do not overflow. A step that is
    // too short leaves historyTick alone, so the next step is tested again at once.
    if (dx * dx + dy * dy < PLRMODE_HISTORY_SPACING)
        return;
    data->historyX[data->historyIndex] = static_cast<std::uint32_t>(x);
    data->historyY[data->historyIndex] = static_cast<std::uint32_t>(y);
    data->historyTick = now;
    data->historyIndex = (data->historyIndex + 1) % PLRMODE_HISTORY;
}
} // namespace

// Returns 1 while the unit stays busy and 2 when the move is over.
std::uint32_t PlrModesPathStep(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return 2;
    // The target may be gone (gold picked up on arrival frees it): ask by the type and id the path
    // kept, never through the pointer.
    if (Unit* target = PathGetTargetUnit(path))
    {
        std::uint32_t type = 0, id = 0;
        PathGetTargetUnitTypeAndId(path, &type, &id);
        if (SUnitFindUnit(game, type, id) != target)
            PathSetTargetUnit(path, nullptr);
    }
    // Drained before the move, since running dry swaps the path and the mode.
    sDrainStamina(game, unit);
    DungeonRoom* before = UnitsGetRoom(unit);
    const int going = PathMoveUnit(unit, 0);
    if (UnitsGetRoom(unit) != before)
        SUnitUpdateRoom(game, unit, before);
    if (sSkillHooks.moveStep && unit->unitType == UNIT_PLAYER)
        sSkillHooks.moveStep(game, unit);
    if (unit->unitType == UNIT_PLAYER)
        sRecordHistory(UnitsGetTypeData(unit), UnitsGetX(unit), UnitsGetY(unit));
    if (going)
        return 1;
    if (unit->unitType == UNIT_PLAYER)
    {
        PlayerData* data = UnitsGetTypeData(unit);
        if (data->modePending)
        {
            // The sign picks the order: 0 or more is a skill id, a negative value an interaction.
            // A stored 4294967294 reads as -2 and passes 1 to the interact hook; other negative
            // values pass 0.
            const auto value = static_cast<std::int32_t>(data->pendingArg1);
            const std::uint32_t type = data->pendingArg2, id = data->pendingArg3;
            // Cleared before the order is carried out, so that it runs once and an order placed
            // meanwhile is kept.
            data->modePending = 0;
            if (value >= 0)
            {
                if (Skill* skill = SkillsGetSkillById(unit, value))
                {
                    StartModeID(game, unit, skill, SkillsGetSkillModeOfUnit(unit, skill), type, id, 0);
                    return 1;
                }
                // The unit no longer has the skill it was sent to use, so it just stands.
                PlrModesSetNeutral(game, unit, PLRMODE_STAND);
                return 2;
            }
            // The unit is standing before the hook runs, so a mode started by the interaction is
            // not overwritten here.
            PlrModesSetNeutral(game, unit, PLRMODE_STAND);
            if (sInteract)
                sInteract(unit, type, id, value == -2 ? 1 : 0, game);
            return 2;
        }
    }
    // A knock-back's end starts hit recovery; standing here would hide it from the mode end.
    if (unit->mode != PLRMODE_KNOCKBACK)
        PlrModesSetNeutral(game, unit, PLRMODE_STAND);
    return 2;
}

std::uint32_t PlrModesSkillStep(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2)
{
    if (!UnitsGetUsedSkill(unit))
        return 2;
    // Stored before any doSkill call, so the hook finds the frame it is called for.
    UnitsSetSequenceFrame(unit, static_cast<std::int32_t>(value2));
    Skill* used = UnitsGetUsedSkill(unit);
    if (used->flags & kSkillOnPath)
    {
        // A skill that carries the unit (a spin, a leap's flight) steps along its path each frame.
        DynamicPath* path = UnitsGetPath(unit);
        DungeonRoom* before = UnitsGetRoom(unit);
        SUnitCheckPathTarget(game, unit);
        // A unit without a path counts as arrived at once.
        const int going = path ? PathMoveUnit(unit, 0) : 0;
        if (UnitsGetRoom(unit) != before)
            SUnitUpdateRoom(game, unit, before);
        if (!going)
        {
            // Set before the call, so that doSkill can tell the end of the path from an action
            // frame. While the path goes on, control falls through and action frames still count.
            used->flags |= kSkillPathEnded;
            if (sSkillHooks.doSkill && !SUnitIsDead(unit))
                sSkillHooks.doSkill(game, unit);
            return SUnitIsDead(unit) ? 2 : 1;
        }
    }
    if (value1 >= 1 && value1 <= kActionFrameEvents && sSkillHooks.doSkill && !SUnitIsDead(unit))
        sSkillHooks.doSkill(game, unit);
    // The do step may have refused the skill (its town rule) and ended the mode.
    if (!UnitsGetUsedSkill(unit))
        return 1;
    // The hook may have killed the unit, so death is asked again after it.
    return SUnitIsDead(unit) ? 2 : 1;
}
