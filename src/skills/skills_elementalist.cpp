/*
 * Carries out a set of skills: held channels, missile patterns, timed states, answers to incoming
 * hits, area and remote strikes, teleporting and summoning. Start functions decide whether a use
 * may begin, do functions act at the action frame, and event functions answer something that
 * happened to the unit. Their numbers come from the skill's row, either directly or by evaluating
 * a calc column for the level, and a missing row or an invalid missile or state ends the call with
 * 0. What must survive from one call to the next is kept in the unit's skill record (target id,
 * target type, step value) or in the stat list of a state. The channel functions and the reset and
 * state-or-strike pair therefore depend on what the previous call left there.
 */
#include "skills/skills_elementalist.h"

#include <algorithm>
#include <iterator>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/items/item_move.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_modes.h"
#include "server/objects/object_operate.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "server/pets/pets.h"
#include "skills/skills_charges.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_events.h"
#include "skills/skills_learning.h"
#include "skills/skills_missiles.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_summons.h"
#include "skills/skills_tables.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/levels.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Marks an empty 16-bit table column. It has to be tested or turned into -1 by sMissile before the
// value is used as an id.
constexpr std::uint16_t kNone = 0xFFFF;
// A channel missile starts from its source unit and carries its own lifetime, while kPointFlags
// starts a missile at the sourceX and sourceY of the block.
constexpr std::uint32_t kChannelFlags = MISSILE_CREATE_LIFETIME | MISSILE_CREATE_TARGET_POINT;
constexpr std::uint32_t kPointFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
// Eleven frames in 1/256 steps, 2816, written back to framePos after each channel call of a
// monster so that its animation does not run on.
constexpr std::int32_t kMonsterChannelFrame = 11 << 8;
constexpr std::uint32_t kKeepGoingArgument = 4;
constexpr std::uint32_t kZapFilter = SkillsFilter::Players | SkillsFilter::Monsters;
constexpr std::uint32_t kTeleportLineMask = 0x804;
constexpr std::uint16_t kSoundCannot = 19;
constexpr std::int32_t kObjectType = 2;
constexpr std::int32_t kRemoteItemTypes[] = {22, 4, 38, 56, 9, 41};
constexpr std::int32_t kAttackerHitKind = 13;
constexpr std::uint32_t kReturnHitFlags = 0x4021;
constexpr std::uint32_t kBlastHitFlags = 0x4001;
constexpr std::uint32_t kFreezeHitFlag = 0x20;
constexpr std::uint32_t kSureHit = 0x9;
// Offsets from the target point, one row per summon. With the target at (100, 50) the three stand
// at (99, 49), (100, 50) and (101, 49).
constexpr std::int32_t kSummonOffsets[3][2] = {{-1, -1}, {0, 0}, {1, -1}};
// The element value for which sLifePercentOne takes the element reported by its trial pass instead
// of the one in the row.
constexpr std::int32_t kElementRandom = 10;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }

// Rejects the -1 that sMissile gives for an empty column, ids past the table's end, and ids inside
// it that have no record, so callers need no null test of their own.
bool sValidMissile(std::int32_t missile)
{
    return missile >= 0 && missile < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(missile);
}
std::int32_t sMissile(std::uint16_t column) { return column == kNone ? -1 : column; }
bool sValidState(std::int32_t state) { return state >= 0 && state < DataTblsGetStatesCount(); }
// An empty stat column is acceptable because the fill loops skip it; a filled one must lie inside
// the item stat table.
bool sValidStatOrNone(std::uint16_t stat) { return stat == kNone || stat < DataTblsGetItemStatCostCount(); }

std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}

bool sTownRoom(DungeonRoom* room)
{
    // The room test is a hook that may not be installed. A null room and a missing hook both count
    // as not in town, so callers that need a real room must test for it themselves.
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}

std::uint32_t sNow(SGAMEDATA* game) { return game->frameCount; }

void sFireBlock(SGAMEDATA* game, MissileCreateParams* block) { MissilesCreateMissile(game, block); }

bool sInNearRooms(Unit* caster, Unit* target)
{
    DungeonRoom* here = UnitsGetRoom(caster);
    DungeonRoom* there = UnitsGetRoom(target);
    if (!here || !there)
        return false;
    // The same room is accepted before the hook is asked. Without a hook the count is 0, and units
    // in different rooms are then not near.
    if (here == there)
        return true;
    DungeonRoom* const* near = nullptr;
    const RoomHooks& hooks = RoomGetHooks();
    const std::int32_t n = hooks.getNearRooms ? hooks.getNearRooms(here, &near) : 0;
    for (std::int32_t i = 0; i < n; ++i)
        if (near[i] == there)
            return true;
    return false;
}

// The aura events of a state: the old ones of that state go first.
void sRegisterAuraEvents(SGAMEDATA* game, Unit* caster, const SkillsRecord* row, std::int32_t skillId,
                         std::int32_t level)
{
    // With an empty first column the function leaves before the removal, so a row without aura
    // events does not disturb events already registered under its state.
    if (row->wAuraevent[0] == kNone)
        return;
    // Removal comes first because a renewed state would otherwise gather a second set of events
    // and react twice to one hit.
    SUnitEventRemove(game, caster, SKILLS_EVENT_KEEP_STATE, row->wAurastate);
    // The loop ends at the first empty column, so events must be filled from the front: with
    // columns {a, empty, b} just a is registered.
    for (int k = 0; k < 3 && row->wAuraevent[k] != kNone; ++k)
        SkillsAddEventFunc(game, caster, static_cast<std::uint8_t>(row->wAuraevent[k]),
                           static_cast<std::uint32_t>(skillId), static_cast<std::uint32_t>(level),
                           row->wAuraeventfunc[k], SKILLS_EVENT_KEEP_STATE, row->wAurastate);
}

// Writes the skill and level into the state's own list, so that code holding nothing but the list
// can find them again, as SkillsRunMoveStateSkill does with its own state.
void sPutSkillStats(StatList* list, std::int32_t skillId, std::int32_t level)
{
    StatsSetStatInList(list, kStatStateSkill, skillId, 0);
    StatsSetStatInList(list, kStatStateSkillLevel, level, 0);
}

void sDropList(StatList* list)
{
    // The callback is cleared before the list is taken off, so its end function does not run.
    // Whoever calls this must clear the state itself, as sEndMonsterChannel does right after. The
    // list must not be used after this call.
    StatsSetCallback(list, nullptr);
    StatsUnlinkList(list);
    StatsFreeList(list);
}

// A monster's channel ends with its mode: the state and its list go, the mode ends after the
// class's own inferno length.
void sEndMonsterChannel(SGAMEDATA* game, Unit* unit)
{
    if (StatList* list = StatsGetModifierList(unit, SKILLS_STATE_CHANNEL))
        sDropList(list);
    StatesSetUnitState(unit, SKILLS_STATE_CHANNEL, 0);
    // A pending step event would call the skill again after the channel has ended, so it goes
    // before the end event is queued.
    EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
    // One frame is the fallback when the class has no row or no looks row, so the mode still gets
    // an end event: at frame 1000 it would be due at 1001.
    std::int32_t length = 1;
    if (const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId)))
        if (const MonStats2Record* looks = DataTblsGetMonStats2Record(row->wMonStatsEx))
            length = looks->nInfernoLen;
    EventAddUnitEvent(game, unit, EVENT_MODE_END, sNow(game) + static_cast<std::uint32_t>(length), 0, 0);
}

std::int32_t sFireWithValue(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, bool fromTarget)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValidMissile(sMissile(row->wSrvmissilea)))
        return 0;
    // Raised before the missile is created, so it stays set even when the creation fails and the
    // function returns 0.
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t value = sCalc(unit, row->nCalc[0], skillId, level);
    // The offsets stay 0, 0 when the caller did not ask for the target or the unit has none; the
    // missile is fired in either case.
    std::int32_t dx = 0, dy = 0;
    if (fromTarget)
        if (Unit* target = SUnitGetActionTarget(game, unit))
        {
            dx = UnitsGetX(target) - UnitsGetX(unit);
            dy = UnitsGetY(target) - UnitsGetY(unit);
        }
    Unit* missile = SkillsFireMissile(game, row->wSrvmissilea, unit, skillId, level, dx, dy, 0, 0, 0);
    if (!missile)
        return 0;
    // The value belongs to the missile object and can be stored only once it exists. It was worked
    // out from the caster at the moment of firing.
    MissileSetValue40(missile, static_cast<std::uint32_t>(value));
    return 1;
}

// Values worked out once per cast and handed to sLifePercentOne through the search context. The
// minimum is in 1/256 life, percent and floorPercent are whole percents, and a floorPercent of 0
// means that no floor applies.
struct BlastArgument
{
    std::int32_t minimum;
    std::int32_t percent;
    std::int32_t floorPercent;
    std::int32_t length;
    std::int32_t element;
};

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would
// turn a large amount negative.
std::int32_t sClamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// The search starts from the unit's own room, so a unit without a room gives null, as does a point
// for which no room is found. Callers choose what null means: teleport and summon refuse it, the
// missile wall accepts it.
DungeonRoom* SkillsRoomAtPoint(Unit* unit, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    return room ? RoomFindForSubtile(room, x, y) : nullptr;
}

// ---- the channel ----

std::int32_t SkillsStartChannel(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    // Start mana is asked for only when the channel opens, so a running one is not cut off here.
    // The column holds whole mana and the stat 1/256 mana: a start mana of 5 needs at least 1280.
    if (!StatesHasState(unit, SKILLS_STATE_CHANNEL) && row->nStartmana > 0 &&
        StatsGetUnitStat(unit, kStatMana, 0) < std::int32_t{row->nStartmana} * 256)
        return 0;
    const std::int32_t missile = sMissile(row->wSrvmissilea);
    if (!sValidMissile(missile))
        return 0;
    return SkillsChannelStep(game, unit, skillId, level, missile);
}

// The presence of the channel state's list tells the two cases apart. Without it the call opens
// the channel and fires nothing; with it the call moves the expiry forward and fires. The caller
// must pass a missile class it has checked, since opening does not test it.
std::int32_t SkillsChannelStep(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                               std::int32_t missileClass)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !unit || !row || !unit->stats)
        return 0;
    if (StatList* list = StatsGetModifierList(unit, SKILLS_STATE_CHANNEL))
    {
        SUnitRescheduleModeEvents(game, unit, 1);
        const std::uint32_t expiry = sNow(game) + SKILLS_CHANNEL_PUSH;
        // The expiry is held twice, on the list and in the queued event, and both must move
        // together. A channel that is no longer stepped runs out by itself at the last frame set
        // here.
        StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
        SkillsQueueStateExpiry(game, unit, expiry);
        SkillsFireChannelMissile(game, unit, skillId, level, missileClass);
        return 1;
    }
    const std::uint32_t expiry = sNow(game) + SKILLS_CHANNEL_OPEN;
    StatList* list = StatsAllocList(unit->pool, SKILLS_LIST_TIMED, static_cast<std::int32_t>(expiry),
                                    unit->unitType, unit->unitId);
    // Nothing has been queued or set on the unit yet, so a failed allocation needs no undoing.
    if (!list)
        return 0;
    SkillsQueueStateExpiry(game, unit, expiry);
    StatsSetState(list, SKILLS_STATE_CHANNEL);
    StatsAddListToUnit(unit, list, 1);
    // When the list expires, this callback clears the state bit set on the next line. Without it
    // the unit would go on counting as channelling after its list was gone.
    StatsSetCallback(list, SkillsEndChannelState);
    StatesSetUnitState(unit, SKILLS_STATE_CHANNEL, 1);
    if (used)
    {
        // During a channel the target id serves as a flag: 0 means that the fire step has not run
        // yet. SkillsFireChannelMissile reads it and sets it to 1.
        SkillsSetTargetUnitId(used, 0);
        // A monster's end frame is kept apart from the pace mark, so that the mark cannot end it.
        if (unit->unitType == UNIT_MONSTER)
        {
            // At least one frame, so the end always lies after the present: at frame 500 a calc of
            // 40 gives 540, and a calc of 0 gives 501.
            const std::int32_t span = std::max(sCalc(unit, row->nCalc[1], skillId, level), 1);
            SkillsSetStepValue(used, sNow(game) + static_cast<std::uint32_t>(span));
        }
    }
    return 1;
}

std::int32_t SkillsFireChannelMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                                      std::int32_t missileClass)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t x = 0, y = 0;
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used || !sValidMissile(missileClass) || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    // The first call after opening finds 0 here and fires no missile. It only sets the mark below,
    // and later calls fire.
    if (SkillsGetTargetUnitId(used) != 0)
    {
        MissileCreateParams p{};
        p.flags = kChannelFlags;
        p.owner = unit;
        p.source = unit;
        p.classId = missileClass;
        p.skill = skillId;
        p.level = level;
        p.targetX = x;
        p.targetY = y;
        // A calc of 0 or less still gives the missile one frame to live.
        p.lifetime = std::max(sCalc(unit, row->nCalc[0], skillId, level), 1);
        sFireBlock(game, &p);
    }
    SkillsSetTargetUnitId(used, 1);
    // Other units have their mode events rescheduled and go on for as long as the skill is
    // stepped. A monster has no such input, so the code below runs it against the stored end
    // frame.
    if (unit->unitType != UNIT_MONSTER)
    {
        SUnitRescheduleModeEvents(game, unit, 1);
        return 1;
    }
    unit->framePos = kMonsterChannelFrame;
    // The end frame itself is outside the channel. With an end at 540, a call at 538 queues a step
    // for 540, and a call at 540 falls through to the end. Losing the channel state ends it early.
    if (sNow(game) < SkillsGetStepValue(used) && StatesHasState(unit, SKILLS_STATE_CHANNEL))
    {
        // The mode's own end event is taken away first, as it could otherwise stop the monster
        // before the step two frames on.
        EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
        EventAddUnitEvent(game, unit, EVENT_MODE_STEP, sNow(game) + 2, kKeepGoingArgument, 0);
        return 1;
    }
    sEndMonsterChannel(game, unit);
    return 1;
}

// Runs as the callback of the list made in SkillsChannelStep. A monster's regular end bypasses it,
// because sDropList clears the callback and the state is cleared there directly.
void SkillsEndChannelState(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit)
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    unit->flags |= SKILLS_MISSILE_FIRED;
}

std::int32_t SkillsDoChannelMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    // An empty column becomes -1 and fails here, so the raw column value passed on below is a real
    // missile id. The game and the unit are tested by the called function.
    if (!row || !sValidMissile(sMissile(row->wSrvmissilea)))
        return 0;
    return SkillsFireChannelMissile(game, unit, skillId, level, row->wSrvmissilea);
}

// ---- targets and the state-or-strike cycle ----

std::int32_t SkillsStartNeedTargetInRange(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    // Both sides are compared as squares in 64 bits, which avoids a root and overflow. A distance
    // equal to the range passes: with range 10, a target 6 and 8 away gives 100 and is accepted, 6
    // and 9 gives 117 and is refused.
    const std::int64_t r = sCalc(unit, row->nAurarangecalc, skillId, level);
    const std::int64_t d =
        PathDistanceSquared(UnitsGetX(unit), UnitsGetY(unit), UnitsGetX(target), UnitsGetY(target));
    if (d > r * r)
        return 0;
    // Targets whose type number lies above the monster type, such as objects and items, need only
    // be in range; the attack and town rules are for players and monsters.
    if (target->unitType > UNIT_MONSTER)
        return 1;
    return SUnitCanAttack(game, unit, target) && !sTownRoom(UnitsGetRoom(target)) && !sTownRoom(UnitsGetRoom(unit))
               ? 1
               : 0;
}

std::int32_t SkillsStartResetTargetFields(SGAMEDATA*, Unit* unit, std::int32_t skillId, std::int32_t)
{
    Skill* record = unit && sRow(skillId) ? SkillsGetSkillById(unit, skillId) : nullptr;
    if (!record)
        return 0;
    // Prepares the record for SkillsDoStateOrZap: all bits set stands for no unit struck yet, and
    // the type field of 1 makes the next do step apply the state before it strikes. Without a
    // learned skill record the start is refused.
    SkillsSetTargetUnitId(record, 0xFFFFFFFFu);
    SkillsSetTargetUnitType(record, 1);
    return 1;
}

std::int32_t SkillsDoStateOrZap(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValidMissile(sMissile(row->wSrvmissilea)) || !sValidState(row->wAurastate) ||
        row->wAurastate == kNone)
        return 0;
    Skill* record = SkillsGetSkillById(unit, skillId);
    if (!record)
        return 0;
    // The type field is a switch, not a unit type here. A nonzero value or a missing state leads
    // to applying the state; since the field is set to 0 at the end, the next call strikes if the
    // state is still there, and applies it again if it has run out.
    if (!StatesHasState(unit, row->wAurastate) || SkillsGetTargetUnitType(record) != 0)
    {
        const std::int32_t length = sCalc(unit, row->nAuralencalc, skillId, level);
        if (StatList* list =
                SkillsApplyState({unit, unit, skillId, level, length, -1, 0, row->wAurastate, nullptr}))
            sPutSkillStats(list, skillId, level);
    }
    else
    {
        Unit* found = SkillsFindUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), row->nParam[6],
                                             kZapFilter, SkillsGetTargetUnitId(record), nullptr);
        if (found)
        {
            // The id is copied before the hit is resolved, so storing it afterwards does not have
            // to read the struck unit.
            const std::uint32_t foundId = found->unitId;
            // In town no missile is made, but the found id is still remembered and the call still
            // counts as a success.
            if (!sTownRoom(UnitsGetRoom(unit)) && !sTownRoom(UnitsGetRoom(found)))
                if (Unit* missile = SkillsFireMissileAt(game, unit, skillId, level, row->wSrvmissilea,
                                                        UnitsGetX(found), UnitsGetY(found)))
                {
                    // The missile exists just to carry the hit: it is made at the target, strikes
                    // at once and is removed in the same call. The removal must come after the
                    // hit, and the message below tells clients what to show.
                    MissModeMissileHit(game, missile, found, 1);
                    SUnitRemoveUnit(game, missile);
                    SUnitMsgQueueSkillMissileEffect(unit, found, static_cast<std::uint16_t>(skillId),
                                                    static_cast<std::uint16_t>(level), 0, 0, 0);
                }
            SkillsSetTargetUnitId(record, foundId);
        }
        else
            SkillsSetTargetUnitId(record, 0xFFFFFFFFu);
    }
    SkillsSetTargetUnitType(record, 0);
    return 1;
}

// ---- missiles ----

void SkillsRandomPathCallback(Unit* missile, std::uint32_t argument)
{
    DynamicPath* path = missile ? UnitsGetPath(missile) : nullptr;
    if (!path)
        return;
    // The total and the current frame are both capped, so the lifetime left cannot exceed the
    // limit and the step limit set below stays in range.
    if (MissileGetTotalFrames(missile) > SKILLS_RANDOM_PATH_MAX_FRAMES)
    {
        MissileSetTotalFrames(missile, SKILLS_RANDOM_PATH_MAX_FRAMES);
        MissileSetCurrentFrame(missile, SKILLS_RANDOM_PATH_MAX_FRAMES);
    }
    // The seed depends on the target and the missile's index alone, which makes the path
    // repeatable and still different within a volley: target x 5000 gives seeds 5000, 5001 and
    // 5002 for the first three. Seed, path type and step limit must be in place before PathCompute
    // uses them.
    SeedInitLow(&missile->seed, static_cast<std::uint32_t>(PathGetTargetX(path)) + argument);
    PathSetType(path, SKILLS_RANDOM_PATH_TYPE);
    PathSetStepLimits(path, MissileGetTotalFrames(missile));
    PathCompute(path, missile, 0);
}

std::int32_t SkillsDoRandomPathMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    if (!sValidMissile(missile))
        return 0;
    // A count of 0 or less fires nothing, yet the function still reports success.
    const std::int32_t n = sCalc(unit, row->nCalc[0], skillId, level);
    // One block serves the whole volley; just the target and the callback value change per
    // missile. The callback gives each new missile its own path.
    MissileCreateParams p{};
    p.flags = kPointFlags;
    p.owner = unit;
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    p.callback = SkillsRandomPathCallback;
    for (std::int32_t i = 0; i < n; ++i)
    {
        std::int32_t x = 0, y = 0;
        // A zero coordinate means that there is no usable point. That missile is skipped and the
        // loop goes on with the next.
        if (!SkillsSrvGetTargetPosition(game, unit, &x, &y) || x == 0 || y == 0)
            continue;
        p.targetX = x;
        p.targetY = y;
        p.callbackValue = static_cast<std::uint32_t>(i);
        sFireBlock(game, &p);
    }
    return 1;
}

std::int32_t SkillsDoMissileRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    if (!sValidMissile(missile))
        return 0;
    // The calc is added to the missile's own velocity at this level and the sum is used for the
    // whole ring: 12 from the table and 4 from the calc give 16.
    const std::int32_t velocity =
        DataTblsGetMissileVelocity(missile, level) + sCalc(unit, row->nCalc[0], skillId, level);
    SkillsFireMissileRing(game, unit, unit, missile, skillId, level, velocity);
    return 1;
}

std::int32_t SkillsDoMissileWall(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const std::int32_t missile = row ? sMissile(row->wSrvmissilea) : -1;
    // The free-spot test comes before anything is created, so a blocked cast leaves no half-built
    // wall.
    if (!game || !unit || !sValidMissile(missile) || !SkillsIsMissileSpotFree(game, unit, missile))
        return 0;
    std::int32_t tx = 0, ty = 0;
    // A target unit's present position wins over the path's target point, so the wall lands where
    // the unit stands now. With neither, both coordinates stay 0 and the cast is refused below.
    if (Unit* target = SUnitGetActionTarget(game, unit))
    {
        tx = UnitsGetX(target);
        ty = UnitsGetY(target);
    }
    else if (DynamicPath* path = UnitsGetPath(unit))
    {
        tx = PathGetTargetX(path);
        ty = PathGetTargetY(path);
    }
    if (tx == 0 || ty == 0)
        return 0;
    // A point in no room counts as not in town.
    if (sTownRoom(SkillsRoomAtPoint(unit, tx, ty)))
        return 0;
    // Turning the line from target to caster by a quarter gives the two directions of the wall.
    // Caster (10, 20) and target (14, 20) give dx -4 and dy 0: both missiles start at (14, 20),
    // one heading for (14, 16) and the other for (14, 24).
    const std::int32_t dx = UnitsGetX(unit) - tx, dy = UnitsGetY(unit) - ty;
    MissileCreateParams p{};
    p.flags = kPointFlags;
    p.owner = unit;
    p.sourceX = tx;
    p.sourceY = ty;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    p.targetX = tx - dy;
    p.targetY = ty + dx;
    sFireBlock(game, &p);
    p.targetX = tx + dy;
    p.targetY = ty - dx;
    sFireBlock(game, &p);
    // The second missile column is optional. If filled, one more missile is placed at the centre
    // of the wall without a target point.
    if (const std::int32_t standing = sMissile(row->wSrvmissileb); sValidMissile(standing))
    {
        MissileCreateParams s{};
        s.flags = MISSILE_CREATE_AT_POINT;
        s.owner = unit;
        s.sourceX = tx;
        s.sourceY = ty;
        s.classId = standing;
        s.skill = skillId;
        s.level = level;
        sFireBlock(game, &s);
    }
    return 1;
}

std::int32_t SkillsDoMissileWithValue(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sFireWithValue(game, unit, skillId, level, false);
}

std::int32_t SkillsDoMissileFromTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sFireWithValue(game, unit, skillId, level, true);
}

std::int32_t SkillsDoMissileAtFreeSpot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const std::int32_t missile = row ? sMissile(row->wSrvmissilea) : -1;
    if (!game || !unit || !sValidMissile(missile))
        return 0;
    // Raised before the free-spot test, so a use refused for lack of room has the flag set as
    // well.
    unit->flags |= SKILLS_MISSILE_FIRED;
    if (!SkillsIsMissileSpotFree(game, unit, missile))
        return 0;
    std::int32_t x = 0, y = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    return SkillsFireMissileAt(game, unit, skillId, level, missile, x, y) ? 1 : 0;
}

void SkillsRunMoveStateSkill(SGAMEDATA* game, Unit* unit)
{
    DynamicPath* path = unit ? UnitsGetPath(unit) : nullptr;
    // The list is looked up only if the path carries this flag. Otherwise it stays null and the
    // function leaves without doing anything.
    StatList* list = path && PathHasFlag8(path) ? StatsGetModifierList(unit, SKILLS_STATE_MOVE_SKILL) : nullptr;
    if (!game || !list)
        return;
    // The state's list is the sole source of the skill and its level, so whatever sets this state
    // must have stored both. A skill id of 0 or less counts as none.
    const std::int32_t skillId = StatsGetListStat(list, kStatStateSkill, 0);
    const SkillsRecord* row = skillId > 0 ? sRow(skillId) : nullptr;
    if (!row || !sValidMissile(sMissile(row->wSrvmissilea)) || SkillsIsInTownRoom(unit))
        return;
    std::int32_t level = StatsGetListStat(list, kStatStateSkillLevel, 0);
    if (level < 0)
        level = 1;
    MissileCreateParams p{};
    p.flags = kPointFlags;
    p.owner = unit;
    // The missile appears where the unit stands at this moment, so repeated calls during a move
    // leave missiles along its way.
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.classId = row->wSrvmissilea;
    p.skill = skillId;
    p.level = level;
    sFireBlock(game, &p);
}

// ---- states ----

std::int32_t SkillsDoSelfStateWithEvents(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || row->wAurastate == kNone || !sValidState(row->wAurastate))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // The group's states go with their lists here, not through their end callbacks: their
    // unit events are taken first.
    if (const StatesRecord* state = DataTblsGetStatesRecord(row->wAurastate); state && state->wGroup != 0)
        for (std::int32_t s = 0; s < DataTblsGetStatesCount(); ++s)
            if (const StatesRecord* other = DataTblsGetStatesRecord(s);
                other && other->wGroup == state->wGroup && StatesHasState(unit, s))
                SUnitEventRemove(game, unit, SKILLS_EVENT_KEEP_STATE, static_cast<std::uint32_t>(s));
    // Earlier stats of the state are cleared before the new list is attached, so casting again
    // replaces the bonus and does not add to it.
    SkillsRemoveStateStats(unit, row->wAurastate, 1);
    const std::int32_t length = sCalc(unit, row->nAuralencalc, skillId, level);
    StatList* list =
        SkillsApplyState({unit, unit, skillId, level, length, -1, 0, row->wAurastate, SkillsEndState});
    if (!list)
        return 0;
    // The skill's and the passive columns go into the same list, so both bonuses end together with
    // the state. The change mark comes last, once the list is complete.
    SkillsFillSkillStatList(unit, list, row, skillId, level);
    SkillsFillPassiveStatList(unit, list, row, skillId, level);
    sPutSkillStats(list, skillId, level);
    sRegisterAuraEvents(game, unit, row, skillId, level);
    StatesSetChanged(unit, row->wAurastate, 1);
    return 1;
}

std::int32_t SkillsDoPassiveStatState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Unlike SkillsDoSelfStateWithEvents, this takes just the passive columns, sets no end
    // callback and does not clear the other states of the group.
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValidStatOrNone(row->wAurastat[0]) || row->wAurastate == kNone ||
        !sValidState(row->wAurastate))
        return 0;
    const std::int32_t length = sCalc(unit, row->nAuralencalc, skillId, level);
    StatList* list = SkillsApplyState({unit, unit, skillId, level, length, -1, 0, row->wAurastate, nullptr});
    if (!list)
        return 0;
    SkillsFillPassiveStatList(unit, list, row, skillId, level);
    sPutSkillStats(list, skillId, level);
    sRegisterAuraEvents(game, unit, row, skillId, level);
    return 1;
}

std::int32_t SkillsDoAllyState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValidStatOrNone(row->wAurastat[0]) || row->wAurastate == kNone ||
        !sValidState(row->wAurastate))
        return 0;
    Unit* target = SUnitGetActionTarget(game, unit);
    // A missing target or one that is not an ally turns the cast onto the caster, so a poor choice
    // of target does not waste the use.
    if (!target || !SUnitIsAlly(game, unit, target))
        target = unit;
    // Length and stat values are worked out from the caster, even when the state goes to an ally,
    // so the caster's level and bonuses count.
    const std::int32_t length = sCalc(unit, row->nAuralencalc, skillId, level);
    StatList* list = SkillsApplyState({unit, target, skillId, level, length, -1, 0, row->wAurastate, nullptr});
    if (!list)
        return 0;
    // All six columns are visited and a gap is skipped, unlike the aura event columns, where the
    // first gap ends the list. A value of 0 is not written.
    for (int k = 0; k < 6; ++k)
    {
        if (row->wAurastat[k] == kNone || row->wAurastat[k] >= DataTblsGetItemStatCostCount())
            continue;
        if (const std::int32_t v = sCalc(unit, row->nAurastatcalc[k], skillId, level); v != 0)
            StatsSetStatInList(list, row->wAurastat[k], v, 0);
    }
    StatesSetChanged(target, row->wAurastate, 1);
    return 1;
}

// ---- events ----

std::int32_t SkillsEventReturnMissile(SGAMEDATA* game, std::uint8_t, Unit* unit, Unit* other, std::int32_t,
                                      std::uint32_t skillId, std::uint32_t level)
{
    // The run record is marked before any test, so it shows that the event was called, not that it
    // had an effect.
    SkillsGetRunRecord().event[1] = true;
    const SkillsRecord* row = sRow(static_cast<std::int32_t>(skillId));
    if (!game || !unit || !other || !row || other->unitType != UNIT_MISSILE)
        return 0;
    // The other unit here is the missile. Its owner is the one who must be attackable and at whom
    // the answer is aimed.
    Unit* owner = SUnitGetInteractUnit(game, other);
    if (!owner || !SUnitCanAttack(game, unit, owner))
        return 0;
    const MissilesRecord* incoming = DataTblsGetMissilesRecord(static_cast<std::int32_t>(other->classId));
    if (!sValidMissile(sMissile(row->wSrvmissilea)) || !incoming ||
        !(incoming->wFlags & MISSILES_FLAG_RETURN_FIRE))
        return 0;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_POINT;
    p.owner = unit;
    p.source = unit;
    p.classId = row->wSrvmissilea;
    p.skill = static_cast<std::int32_t>(skillId);
    // A level below 1 is raised to 1, so the answering missile is never made at level 0.
    p.level = std::max(static_cast<std::int32_t>(level), 1);
    // The owner's position is read once, when the missile is created; the block names a point, not
    // a unit to follow.
    p.targetX = UnitsGetX(owner);
    p.targetY = UnitsGetY(owner);
    sFireBlock(game, &p);
    return 1;
}

namespace
{
bool sFighter(Unit* u) { return u && (u->unitType == UNIT_PLAYER || u->unitType == UNIT_MONSTER); }
void sAttackerOverlay(Unit* attacker, const SkillsRecord* row)
{
    const std::uint16_t overlay = row->wCltoverlaya;
    if (overlay != kNone && overlay < DataTblsGetOverlayCount())
        UnitsSetOverlay(attacker, overlay, 0);
}
} // namespace

std::int32_t SkillsEventFreezeAttacker(SGAMEDATA* game, std::uint8_t, Unit* unit, Unit* other, std::int32_t,
                                       std::uint32_t skillId, std::uint32_t level)
{
    SkillsGetRunRecord().event[2] = true;
    const auto id = static_cast<std::int32_t>(skillId);
    const SkillsRecord* row = sRow(id);
    if (!game || !unit || !row || !sFighter(other))
        return 0;
    // A hit with less than 1 in its physical part does not freeze the attacker. If there is no
    // record of a current hit, this test is skipped and the freeze goes ahead.
    if (const DamageRecord* hit = SUnitDmgGetEventRecord(game); hit && hit->physical < 1)
        return 0;
    // An empty record with only the freeze flag and length set: the attacker is held but takes no
    // damage from it.
    DamageRecord record{};
    record.resultFlags = kFreezeHitFlag;
    record.freezeLength = sCalc(unit, row->nCalc[0], id, std::max(static_cast<std::int32_t>(level), 1));
    SUnitDmgApplyDamage(game, unit, other, 1, &record);
    sAttackerOverlay(other, row);
    return 1;
}

std::int32_t SkillsEventDamageAttacker(SGAMEDATA* game, std::uint8_t, Unit* unit, Unit* other, std::int32_t,
                                       std::uint32_t skillId, std::uint32_t level)
{
    SkillsGetRunRecord().event[3] = true;
    const auto id = static_cast<std::int32_t>(skillId);
    const SkillsRecord* row = sRow(id);
    if (!game || !unit || !row || !sFighter(other))
        return 0;
    DamageRecord record{};
    SkillsRollDamage(unit, &record, id, std::max(static_cast<std::int32_t>(level), 1));
    record.hitClass |= kAttackerHitKind;
    record.hitClassFixed = 1;
    // Assigned, not added, so result flags left by the damage roll are replaced. The damage is
    // applied before the outcome is resolved from the same record.
    record.resultFlags = kReturnHitFlags;
    SUnitDmgApplyDamage(game, unit, other, 1, &record);
    SUnitDmgResolveHitOutcome(game, unit, other, &record);
    sAttackerOverlay(other, row);
    return 1;
}

std::int32_t SkillsEventManaAbsorb(SGAMEDATA* game, std::uint8_t, Unit* unit, Unit* other, std::int32_t,
                                   std::uint32_t skillId, std::uint32_t level)
{
    SkillsGetRunRecord().event[24] = true;
    const auto id = static_cast<std::int32_t>(skillId);
    const SkillsRecord* row = sRow(id);
    // This is the record of the hit being worked on, not a copy. Lowering its parts below is what
    // reduces the damage.
    DamageRecord* record = game ? SUnitDmgGetEventRecord(game) : nullptr;
    if (!unit || !record || !row || row->wAurastate == kNone)
        return 0;
    StatList* shield = StatsGetModifierList(unit, row->wAurastate);
    if (!shield)
        return 0;
    const std::int32_t lv = static_cast<std::int32_t>(level);
    const std::int64_t percent = sCalc(unit, row->nCalc[0], id, lv);
    if (percent < 1)
        return 0;
    std::int64_t mana = StatsGetUnitStat(unit, kStatMana, 0);
    // At least 1, because the cost is a divisor in the loop. It counts sixteenths of mana per unit
    // of damage, so 16 is an even trade and 8 takes half as much mana.
    const std::int64_t cost = std::max(sCalc(unit, row->nCalc[1], id, lv), 1);
    // Leech parts are left alone when the other unit is not a monster or is one with a special
    // kind. With no other unit they are absorbed like the rest.
    const bool spareDrains = other && (other->unitType != UNIT_MONSTER || MonstersGetSpecialKind(other) != 0);
    // The order matters: the loop treats index 5 and above as the leech parts, and earlier entries
    // get the mana first.
    std::int32_t* parts[] = {&record->physical, &record->fire,      &record->lightning, &record->cold,
                             &record->magic,    &record->lifeLeech, &record->manaLeech, &record->staminaLeech};
    std::int64_t total = 0;
    // Mana is carried from part to part. With a part of 2560, 50 percent, cost 8 and mana 512, the
    // share would be 1280, but the mana covers 512 x 16 / 8 = 1024. The part falls to 1536, the
    // mana to 0, and later parts pass in full.
    for (int i = 0; i < 8; ++i)
    {
        if (i >= 5 && spareDrains)
            continue;
        const std::int64_t v = *parts[i];
        if (v < 1)
            continue;
        // In 64 bits: a large hit times the percent passes 32 bits.
        const std::int64_t a = std::min(v * percent / 100, mana * 16 / cost);
        *parts[i] = static_cast<std::int32_t>(v - a);
        mana = std::max<std::int64_t>(mana - a * cost / 16, 0);
        total += a;
    }
    StatsSetUnitStat(unit, kStatMana, static_cast<std::int32_t>(mana), 0);
    if (other && total >= 1 && row->wPrgoverlay != kNone && row->wPrgoverlay <= DataTblsGetOverlayCount())
    {
        // The overlay column is the first of a run with one entry per direction, and the direction
        // to the other unit picks the entry.
        const std::int32_t dir = UnitsGetDirectionTo(unit, UnitsGetX(other), UnitsGetY(other));
        UnitsSetOverlay(unit, row->wPrgoverlay + MonstersGetDirection8(dir), 0);
    }
    // The shield lasts while mana is left. A unit whose mana was already 0 absorbs nothing and
    // loses the shield here as well.
    if (mana > 0)
        return 1;
    // The list is looked up again after the mana stat was written, so the pointer from the start
    // is not relied on. If the list has gone by then, just the state bit is cleared.
    if (StatList* still = StatsGetModifierList(unit, row->wAurastate))
    {
        StatsUnlinkList(still);
        StatsFreeList(still);
    }
    else
        StatesSetUnitState(unit, row->wAurastate, 0);
    return 1;
}

// ---- area and remote effects ----

namespace
{
std::int32_t sLifePercentOne(SkillsSearchContext* context, Unit* unit)
{
    const auto* a = static_cast<const BlastArgument*>(context->argument);
    const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0);
    // Life is in 1/256 points, so a unit with less than one whole point is left out.
    if (life < 256)
        return 0;
    const std::int64_t points = life / 256;
    if (a->floorPercent != 0)
    {
        // The floor is a share of maximum life in whole points. With 200 points and 33 percent it
        // is 66, and a unit at 66 or below is not hurt. The floor only decides who is hit; it does
        // not limit the amount.
        const std::int64_t floor = StatsGetUnitStat(unit, kStatMaxLife, 0) / 256 * a->floorPercent / 100;
        if (points <= floor)
            return 0;
    }
    const std::int64_t share = points * a->percent / 100;
    // At 80 points and 25 percent the share is 20, so the amount is 5120. At 100 percent nothing
    // would remain, so 79 points, 20224, are taken and one is left. The minimum on the next line
    // is applied afterwards and can go beyond that.
    std::int64_t amount = points - share < 1 ? (points - 1) * 256 : share * 256;
    amount = std::max<std::int64_t>(amount, a->minimum);
    // A trial pass into a throwaway record, made to learn which resistance applies and which
    // element was used. Its damage is discarded.
    DamageRecord scratch{};
    std::int32_t resistStat = -1, element = a->element;
    SkillsAddElementalDamage(unit, &scratch, a->element, sClamp32(amount), a->length, &resistStat, &element);
    // A negative resistance lowers the amount in advance: at -50, 6000 becomes 4000, and half as
    // much again brings it back to 6000. A resistance of 0 or more leaves it unchanged here.
    if (resistStat >= 0)
        if (const std::int64_t r = StatsGetUnitStat(unit, resistStat, 0); r < 0)
            amount = amount * 100 / (100 - r);
    DamageRecord record{};
    // For the random element the result of the trial pass is kept; drawing again could pick an
    // element other than the one whose resistance was just taken into account.
    const std::int32_t type = a->element == kElementRandom ? element : a->element;
    SkillsAddElementalDamage(unit, &record, type, sClamp32(amount), a->length, nullptr, nullptr);
    record.hitClass |= kAttackerHitKind;
    record.hitClassFixed = 1;
    record.resultFlags = kBlastHitFlags;
    SUnitDmgApplyDamage(context->game, context->caster, unit, 1, &record);
    SUnitDmgResolveHitOutcome(context->game, context->caster, unit, &record);
    return 1;
}
} // namespace

std::int32_t SkillsDoLifePercentBlast(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const DifficultyLevelsRecord* difficulty = game ? DataTblsGetDifficultyLevelRecord(game->difficulty) : nullptr;
    if (!unit || !row || !difficulty)
        return 0;
    BlastArgument a{};
    a.minimum = sCalc(unit, row->nCalc[1], skillId, level);
    a.percent = sCalc(unit, row->nCalc[0], skillId, level);
    // The floor from the difficulty row applies to expansion games only. Elsewhere 0 switches the
    // test off.
    a.floorPercent = game->expansion ? difficulty->nStaticFieldMin : 0;
    a.length = SkillsGetElemLength(unit, skillId, level);
    a.element = row->nEType;
    const std::int32_t radius = sCalc(unit, row->nAurarangecalc, skillId, level);
    // The argument lives on this stack frame and is read during the search, once per unit found.
    // Finding no unit still counts as a successful cast.
    SkillsForEachUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), radius,
                              static_cast<std::uint32_t>(row->nAurafilter), sLifePercentOne, &a, 0);
    return 1;
}

std::int32_t SkillsDoRemoteAct(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || unit->unitType != UNIT_PLAYER || PlayerIsBusy(unit))
        return 0;
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!target)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // The command named the target some frames ago: it must still lie within the near rooms.
    if (!sInNearRooms(unit, target))
        return 0;
    if (target->unitType == UNIT_ITEM)
    {
        // The item may have been picked up since it was chosen, so it must still lie on the floor.
        if (target->mode != ITEM_MODE_FLOOR)
            return 0;
        const bool liftable = std::any_of(std::begin(kRemoteItemTypes), std::end(kRemoteItemTypes),
                                          [&](std::int32_t type) { return ItemsCheckItemType(target, type); });
        if (!liftable)
        {
            // An item of another type stays where it is. The player hears a refusal sound, but the
            // use counts as done because 1 is returned.
            SUnitQueueSound(unit, kSoundCannot, unit);
            return 1;
        }
        int reason = 0;
        ItemModePickupItem(game, unit, target->unitId, &reason);
        return 1;
    }
    if (target->unitType == UNIT_OBJECT)
    {
        int out = 0;
        ObjModeRunOperateFunc(game, unit, kObjectType, target->unitId, &out);
        return 1;
    }
    // Any remaining unit type is accepted without effect; the code below deals damage and is for
    // players and monsters.
    if (target->unitType != UNIT_PLAYER && target->unitType != UNIT_MONSTER)
        return 1;
    if (!SUnitCanAttack(game, unit, target) || sTownRoom(UnitsGetRoom(target)) || sTownRoom(UnitsGetRoom(unit)))
        return 0;
    // Drawn before the damage is rolled and compared later with the row's parameter: with 25,
    // rolls below 25 add the sure-hit flags.
    const std::int32_t roll = SeedRandom(&unit->seed, 100);
    DamageRecord record{};
    SkillsSetSkillDamage(unit, &record, skillId, level);
    SkillsRollDamage(unit, &record, skillId, level);
    // The row's flags are added to those already set by the damage calls, while a nonzero hit
    // class replaces the earlier one.
    record.resultFlags |= row->wResultFlags;
    record.flags |= row->dwHitFlags;
    if (row->dwHitClass != 0)
        record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
    if (roll < row->nParam[1])
        record.resultFlags |= kSureHit;
    SUnitDmgApplyDamage(game, unit, target, 1, &record);
    SUnitDmgResolveHitOutcome(game, unit, target, &record);
    return 1;
}

// ---- movement and summons ----

std::int32_t SkillsStartNeedTeleportSpot(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // Checks just the point and its room. The level's own teleport rule is left to
    // SkillsDoTeleport, so a start that passes here can still fail at the action frame.
    std::int32_t x = 0, y = 0;
    if (!game || !unit || !UnitsGetRoom(unit) || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    DungeonRoom* room = SkillsRoomAtPoint(unit, x, y);
    return room && !sTownRoom(room) ? 1 : 0;
}

std::int32_t SkillsDoTeleport(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    std::int32_t x = 0, y = 0;
    DungeonRoom* here = unit ? UnitsGetRoom(unit) : nullptr;
    if (!game || !here || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    const LevelsRecord* level = DataTblsGetLevelRecord(RoomGetLevelId(here));
    // A level with 0 forbids teleporting, 2 demands a clear line to the point, and other values
    // allow it without a line test.
    if (!level || level->nTeleport == 0)
        return 0;
    // The point is read again at the action frame: the start's rule holds here too, so no row
    // and no client point moves a unit into town or beyond the near rooms.
    DungeonRoom* there = SkillsRoomAtPoint(unit, x, y);
    if (!there || sTownRoom(there))
        return 0;
    if (level->nTeleport == 2 && UnitsIsLineToPointBlocked(unit, x, y, kTeleportLineMask))
        return 0;
    return PlayerPetsTeleport(game, unit, nullptr, x, y, 0, 0);
}

std::int32_t SkillsDoSummonThree(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    std::int32_t mode = 0, px = 0, py = 0;
    const std::int32_t cls = SkillsGetSummonClass(unit, 0, skillId, level, &mode, &px, &py);
    // The pet type is checked before any monster is made, because it goes into the request as an
    // index into the pet type table.
    if (cls < 0 || std::int32_t{row->nPettype} >= DataTblsGetPetTypeCount())
        return 0;
    std::int32_t tx = 0, ty = 0;
    if (!UnitsGetRoom(unit) || !SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
        return 0;
    DungeonRoom* room = SkillsRoomAtPoint(unit, tx, ty);
    if (!room || sTownRoom(room))
        return 0;
    // A special monster that has a leader summons on the leader's behalf. The leader then owns the
    // pets, and the pet limit is worked out for it.
    Unit* owner = unit;
    if (unit->unitType == UNIT_MONSTER && MonstersGetSpecialKind(unit) != 0)
        if (Unit* leader = AiGeneralGetTargetUnit(unit))
            owner = leader;
    // The base is the first parameter, and each level after the first adds the second. With 100
    // and 25, level 3 gives 150 frames; level 0 or below gives 0, so the end is the present frame.
    const std::int64_t span = level > 0 ? std::int64_t{level - 1} * row->nParam[1] + row->nParam[0] : 0;
    const std::int32_t end = sClamp32(std::int64_t{sNow(game)} + span);
    SkillsSummonRequest request{};
    request.flags = SKILLS_SUMMON_AT_POINT;
    request.owner = owner;
    request.mode = mode;
    request.petType = row->nPettype;
    request.petLimit = sCalc(owner, row->nPetmax, skillId, level);
    std::int32_t made = 0;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        // The class's two followers must be rows of the table too: past its end they are skipped.
        if (cls + i >= DataTblsGetMonStatsCount() || !DataTblsGetMonStatsRecord(cls + i))
            continue;
        // Class and offset both follow the loop index, so a skipped or failed summon leaves its
        // place empty and does not shift the others.
        request.monsterClass = cls + i;
        request.x = tx + kSummonOffsets[i][0];
        request.y = ty + kSummonOffsets[i][1];
        Unit* monster = SkillsSummonMonster(game, request);
        if (!monster)
            continue;
        ++made;
        // The summon is given the same skill at the same level before it is initialised with them.
        SkillsAddSkill(monster, skillId, level, 1);
        SkillsInitSummon(game, owner, monster, skillId, level, 0);
        // The end frame is handed to the summon's AI record, so all three share the end worked out
        // before the loop. A monster without such a record gets none.
        if (AiControlRecord* ai = AiGeneralGetRecord(monster))
            AiGeneralSetCommandParams(ai, end, -666, -666);
        // Summons of a monster take over its alignment, so that they stand on its side. For a
        // player owner nothing is changed here.
        if (owner->unitType == UNIT_MONSTER)
            SUnitSetAlignment(monster, static_cast<std::uint32_t>(StatsGetUnitAlignment(owner)), 1);
    }
    // One summon out of three is enough for success; 0 is returned only when none could be made.
    return made > 0 ? 1 : 0;
}
