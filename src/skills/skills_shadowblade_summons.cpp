/*
 * Runs skills whose effect lasts: a timed state, a pet or a monster that has changed sides. An
 * entry looks up its skill row and checks its inputs, then most lasting effects hang on a stat
 * list whose expiry frame and end callback undo them later. Conversion shows the full path:
 * SkillsDoConvertInRadius rolls one damage record, a radius walk calls sConvertCallback for the
 * units found, and SkillsEndConvertState puts side, level and maximum life back. The repeating
 * missile's two functions share the skill's target unit id slot, which holds a frame here. Life
 * and mana are kept in 256ths of a point, so work in whole points divides and multiplies by 256.
 */
#include "skills/skills_shadowblade_summons.h"

#include <algorithm>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/monster_class.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_equip.h"
#include "monsters/monster_events.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_modes.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/missiles/missile_create.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "skills/skills_charges.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_summons.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Marks an empty stat column in a skill row; sValidStat rejects it.
constexpr std::uint16_t kNone = 0xFFFF;
// Frames the channel state lasts when opened, against the kRepeatPush frames set by a repeat call.
// A push sets the end anew and can bring it nearer: opened at frame 100 it ends at 121, pushed at
// 105 it ends at 112.
constexpr std::int32_t kRepeatOpen = 21;
constexpr std::int32_t kRepeatPush = 7;
constexpr std::uint32_t kTimedList = 0x2;
constexpr std::uint32_t kConvertListFlags = 0x802;
// Lists that stay until the code that made them frees them (a list of flag 0x4 would end
// with the unit's next mode).
constexpr std::uint32_t kKeptList = 0;
// Stat ids used as storage in the level cap list: the level before the cap, and below it the
// maximum life before the cap in whole points, not the current life. sCapLevel writes both and
// SkillsEndConvertState reads them.
constexpr std::int32_t kStatLevelBefore = 176;
constexpr std::int32_t kStatLifeBefore = 177;
constexpr std::int32_t kShadowThink = 20;
constexpr std::int32_t kModifierTimedLife = 21;
constexpr std::int32_t kMaxSummonMod = 42;
constexpr std::uint32_t kSummonedFlag = 0x8;
// Choices looked at in one equipment row; a choice has its own location, item and mod column.
constexpr int kMaxLocations = 3;
constexpr std::int32_t kMaxBodyLoc = 10;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// Saturates when narrowing a 64-bit product, so a huge life stays at the limit instead of wrapping
// to a negative value.
std::int32_t sClamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// State 0 counts as none, as do ids past the end of the states table.
bool sValidState(std::int32_t state) { return state > 0 && state < DataTblsGetStatesCount(); }
bool sValidStat(std::uint16_t stat) { return stat != kNone && stat < DataTblsGetItemStatCostCount(); }
std::uint32_t sNow(SGAMEDATA* game) { return game->frameCount; }
std::int32_t sLevelOf(Unit* unit) { return StatsGetUnitStat(unit, kStatLevel, 0); }

// False for a null room or when no town hook is installed, so callers test the room themselves
// first.
bool sTownRoom(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}

void sSetSkillStats(StatList* list, std::int32_t skillId, std::int32_t level)
{
    StatsSetStatInList(list, kStatStateSkill, skillId, 0);
    StatsSetStatInList(list, kStatStateSkillLevel, level, 0);
}

// Lists another list's end may not free while the stat code walks the chain: they end at the
// next count-down instead.


void sJoinCasterList(SGAMEDATA* game, Unit* unit, Unit* caster)
{
    // The unit joins when the caster is on one of the player lists and the unit is on none; a unit
    // already listed keeps its place.
    if (caster->targetList < TARGET_PLAYER_LISTS && unit->targetList == TARGET_LIST_NONE)
        TargetsAddToList(game, unit, 0, caster->targetList);
}

// Replaces rather than just removes: pending AI events go first, then one is queued for the given
// frame, so an older event cannot run ahead of it.
void sRemoveAiEvents(SGAMEDATA* game, Unit* monster, std::uint32_t frame)
{
    EventRemoveUnitEvents(game, monster, MONSTER_EVENT_AI, 0);
    SUnitQueueAiEvent(game, monster, frame, 0, 0);
}

// ---- the state with a target aura ----

struct TargetStateArgument
{
    // Worked out once on the caster before the walk, so the units reached share the same duration
    // and values. An unused stat slot holds -1.
    std::int32_t skillId, level, duration, state;
    std::int32_t stats[6];
    std::int32_t values[6];
};

// Gives one living unit the target state: slot 0 goes through SkillsApplyState and slots 1 to 5
// are added to the list it returns. The result is 1 for a unit that got the state.
std::int32_t sTargetStateCallback(SkillsSearchContext* context, Unit* unit)
{
    const auto* a = static_cast<const TargetStateArgument*>(context->argument);
    if (SUnitIsDead(unit))
        return 0;
    const std::int32_t first = a->stats[0] > 0 ? a->stats[0] : -1;
    StatList* list = SkillsApplyState({context->caster, unit, a->skillId, a->level, a->duration, first,
                                       a->values[0], a->state, SkillsEndAiCurse});
    if (!list)
        return 0;
    for (int k = 1; k < 6; ++k)
        if (a->stats[k] >= 0)
            StatsSetStatInList(list, a->stats[k], a->values[k], 0);
    // The AI change is an extra for monsters whose AI accepts it; a unit that does not still keeps
    // the state and its stats.
    if (unit->unitType == UNIT_MONSTER && AiCanEnterSpecialState(unit, SKILLS_AI_STATE_AURA_TARGET))
        AiSetSpecialState(context->game, unit, AiGeneralGetRecord(unit), SKILLS_AI_STATE_AURA_TARGET);
    return 1;
}

// ---- conversion ----

struct ConvertArgument
{
    DamageRecord record;
    std::int32_t chance, base, extra;
};

// The hit for units that are not converted. Both combat calls get a pointer to a local copy, so
// whatever they write does not reach the next unit of the walk.
void sConvertDamage(SGAMEDATA* game, Unit* caster, Unit* unit, const DamageRecord& record)
{
    DamageRecord copy = record;
    SUnitDmgApplyDamage(game, caster, unit, 1, &copy);
    SUnitDmgResolveHitOutcome(game, caster, unit, &copy);
}

// A monster above the caster's level drops to it, its life by the same ratio; formed in 64
// bits so that large lives keep their ratio.
void sCapLevel(Unit* unit, Unit* caster)
{
    // Level 0 is refused because it is the divisor below. A cap already present is left alone,
    // since a second one would record lowered values as the ones to return to.
    const std::int64_t lu = sLevelOf(unit), lc = sLevelOf(caster);
    if (lu == 0 || lc >= lu || StatsGetModifierList(unit, SKILLS_STATE_LEVEL_CAP))
        return;
    StatList* cap = StatsAllocList(unit->pool, kKeptList, 0, unit->unitType, unit->unitId);
    if (!cap)
        return;
    // Whole points, so fractions are dropped. A level 40 monster with 1000 of 2000 life under a
    // level 30 caster gets 1000 * 30 / 40 = 750 of 2000 * 30 / 40 = 1500, stored as 192000 and
    // 384000.
    const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0) / 256;
    const std::int64_t max = StatsGetUnitStat(unit, kStatMaxLife, 0) / 256;
    StatsSetState(cap, SKILLS_STATE_LEVEL_CAP);
    StatsSetStatInList(cap, kStatLevelBefore, static_cast<std::int32_t>(lu), 0);
    StatsSetStatInList(cap, kStatLifeBefore, static_cast<std::int32_t>(max), 0);
    StatsAddListToUnit(unit, cap, 1);
    const std::int64_t newLife = life * lc / lu * 256;
    // The lower bound matters for tiny lives: a maximum of 1 point at 30 / 40 divides to 0, and
    // then maximum and life both become 1, a 256th of a point, instead of 0.
    const std::int64_t newMax = std::max<std::int64_t>(max * lc / lu * 256, 1);
    StatsSetUnitStat(unit, kStatLevel, static_cast<std::int32_t>(lc), 0);
    // The maximum goes in before the life, because setting it can move the life; the value written
    // last is the one that stands.
    StatsSetUnitStat(unit, kStatMaxLife, sClamp32(newMax), 0);
    StatsSetUnitStat(unit, kStatLife, sClamp32(std::min(std::max<std::int64_t>(newLife, 1), newMax)), 0);
}

// Alignment 0 is the side SkillsEndConvertState returns a unit to and 2 is the side a conversion
// sets, so a monster already turned fails here and takes the damage branch.
bool sConvertible(Unit* unit)
{
    return unit->unitType == UNIT_MONSTER && MonstersGetSpecialKind(unit) == 0 &&
           StatsGetUnitAlignment(unit) == 0 && AiCanEnterSpecialState(unit, SKILLS_AI_STATE_CONVERTED);
}

std::int32_t sConvertCallback(SkillsSearchContext* context, Unit* unit)
{
    const auto* a = static_cast<const ConvertArgument*>(context->argument);
    SGAMEDATA* game = context->game;
    Unit* caster = context->caster;
    // The unit test comes first, so the caster's seed does not advance for units that cannot be
    // converted; swapping the two would change later rolls. A roll equal to the chance converts.
    if (!sConvertible(unit) || SeedRandom(&caster->seed, 100) > a->chance)
    {
        sConvertDamage(game, caster, unit, a->record);
        return 1;
    }
    // Extra frames are rolled when the parameter is at least 1. At frame 1000 with a base of 250
    // and a roll of 40 the end is 1290; the 64-bit sum and the clamp keep it a positive frame.
    const std::int64_t extra = a->extra >= 1 ? SeedRandom(&caster->seed, a->extra) : 0;
    const auto end = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{sNow(game)} + a->base + extra, 1, INT32_MAX));
    // A list still on the unit is reused and just gets the new end, so one unit does not collect
    // several conversion lists.
    StatList* list = StatsGetModifierList(unit, SKILLS_STATE_CONVERTED);
    if (!list && unit->stats)
    {
        list = StatsAllocList(unit->pool, kConvertListFlags, end, caster->unitType, caster->unitId);
        if (list)
        {
            StatsSetState(list, SKILLS_STATE_CONVERTED);
            StatsAddListToUnit(unit, list, 1);
            StatsSetCallback(list, SkillsEndConvertState);
            StatesSetUnitState(unit, SKILLS_STATE_CONVERTED, 1);
        }
    }
    // Without a list nothing would end the conversion, so the unit is hit instead and keeps its
    // side.
    if (!list)
    {
        sConvertDamage(game, caster, unit, a->record);
        return 1;
    }
    // The list's own end and the queued expiry must name the same frame, so both are set here for
    // a new list and a reused one alike.
    StatsSetExpireFrame(list, end);
    SkillsQueueStateExpiry(game, unit, static_cast<std::uint32_t>(end));
    // A leader takes its group with it no further: the group breaks up.
    if (AiGeneralGetTargetUnit(unit) == unit)
        AiGeneralDisbandGroup(unit);
    else
        AiGeneralLeaveGroup(unit);
    SUnitSetAlignment(unit, 2, 1);
    sJoinCasterList(game, unit, caster);
    SkillsDropAuraLists(unit);
    // The caster may still be aiming at the monster that has just joined its side.
    UnitsSetTargetUnit(caster, nullptr);
    sCapLevel(unit, caster);
    return 1;
}
} // namespace

// ---- the repeating missile ----

std::int32_t SkillsFireTimedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Skill* own = unit ? SkillsGetSkillById(unit, skillId) : nullptr;
    const std::int32_t missile = own ? SkillsGetChargeMissile(unit, skillId) : -1;
    // The pace in frames, less 1. A charge value of 1 or less makes the call return 0 before it
    // touches the unit's flags.
    const std::int32_t n = own ? SkillsEvalChargeCalc(unit, skillId, level) - 1 : 0;
    if (!game || !own || missile < 0 || n <= 0)
        return 0;
    unit->flags &= ~SKILLS_MISSILE_FIRED;
    std::int32_t x = 0, y = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    std::int32_t result = 0;
    // The slot holds the frame of the last shot plus n. With a charge value of 5, n is 4: a shot
    // at frame 100 stores 104, the strict test refuses 104 and 105 fires, five frames after the
    // first.
    if (SkillsGetTargetUnitId(own) < sNow(game))
    {
        MissileCreateParams p{};
        p.flags = MISSILE_CREATE_TARGET_POINT;
        p.owner = unit;
        p.source = unit;
        p.classId = missile;
        p.skill = skillId;
        p.level = level;
        p.targetX = x;
        p.targetY = y;
        MissilesCreateMissile(game, &p);
        SkillsSetTargetUnitId(own, sNow(game) + static_cast<std::uint32_t>(n));
        result = 1;
    }
    // Done whether or not this call shot, as long as the channel state lasts; a result of 0 here
    // means the pace held the shot back.
    if (StatesHasState(unit, SKILLS_STATE_CHANNEL))
        SUnitRescheduleModeEvents(game, unit, 1);
    return result;
}

// End callback of the channel list. It sets again the flag that SkillsFireTimedMissile clears on
// its way to a shot.
void SkillsEndRepeatState(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit)
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    unit->flags |= SKILLS_MISSILE_FIRED;
}

// Opens the channel state on the first call and feeds it on later ones. Opening fires nothing and
// takes no mana; mana is used on a later call, once SkillsFireTimedMissile has reported a shot.
std::int32_t SkillsStartTimedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* own = unit && row ? SkillsGetSkillById(unit, skillId) : nullptr;
    if (!game || !own || SkillsGetChargeMissile(unit, skillId) < 0)
        return 0;
    if (StatList* list = StatsGetModifierList(unit, SKILLS_STATE_CHANNEL))
    {
        const std::uint32_t expiry = sNow(game) + kRepeatPush;
        StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
        SkillsQueueStateExpiry(game, unit, expiry);
        if (SkillsGetTargetUnitId(own) <= sNow(game))
        {
            const std::int32_t r = SkillsFireTimedMissile(game, unit, skillId, level);
            if (r == 0)
                return 0;
            SkillsUseMana(game, unit, skillId, level);
            return r;
        }
        SUnitRescheduleModeEvents(game, unit, 1);
        return 1;
    }
    // A threshold for opening, not a payment. A start cost of 3 asks for 3 * 256 = 768 in the mana
    // stat.
    if (row->nStartmana > 0 && StatsGetUnitStat(unit, kStatMana, 0) < std::int32_t{row->nStartmana} * 256)
        return 0;
    if (!unit->stats)
        return 0;
    const std::uint32_t expiry = sNow(game) + kRepeatOpen;
    StatList* list =
        StatsAllocList(unit->pool, kTimedList, static_cast<std::int32_t>(expiry), unit->unitType, unit->unitId);
    if (!list)
        return 0;
    SkillsQueueStateExpiry(game, unit, expiry);
    StatsSetState(list, SKILLS_STATE_CHANNEL);
    StatsAddListToUnit(unit, list, 1);
    StatsSetCallback(list, SkillsEndRepeatState);
    StatesSetUnitState(unit, SKILLS_STATE_CHANNEL, 1);
    // Resets the pace, so a frame left in the slot by an earlier use does not hold back the first
    // shot.
    SkillsSetTargetUnitId(own, 0);
    return 1;
}

// ---- self states ----

std::int32_t SkillsStartSelfState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !row || !unit || !SkillsGetSkillById(unit, skillId) || SkillsGetChargeMissile(unit, skillId) <= 0)
        return 0;
    const std::int32_t duration = sCalc(unit, row->nAuralencalc, skillId, level);
    if (duration <= 0 || !sValidState(row->wAurastate))
        return 0;
    // Stats from an earlier cast go first, so a new cast replaces them instead of adding to them.
    SkillsRemoveStateStats(unit, row->wAurastate, 0);
    // Applied with no first stat and no end callback; the stats are filled in from the row just
    // below.
    StatList* list = SkillsApplyState({unit, unit, skillId, level, duration, -1, 0, row->wAurastate, nullptr});
    if (!list)
        return 0;
    SkillsFillSkillStatList(unit, list, row, skillId, level);
    sSetSkillStats(list, skillId, level);
    StatesSetChanged(unit, row->wAurastate, 1);
    return 1;
}

// Puts one state on the caster and another on the units around it. It is refused while the caster
// still has its state, so a cast cannot refresh it early.
std::int32_t SkillsDoStateWithTargetAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValidState(row->wAurastate) || StatesHasState(unit, row->wAurastate))
        return 0;
    const std::int32_t duration = sCalc(unit, row->nAuralencalc, skillId, level);
    const std::int32_t first = sValidStat(row->wPassivestat[0]) ? row->wPassivestat[0] : -1;
    StatList* list =
        SkillsApplyState({unit, unit, skillId, level, duration, first,
                          sCalc(unit, row->nPassivecalc[0], skillId, level), row->wAurastate, SkillsEndState});
    if (!list)
        return 0;
    // Slot 0 went in with SkillsApplyState. A calc that gives 0 leaves no entry in the list.
    for (int k = 1; k < 5; ++k)
    {
        const std::int32_t value = sCalc(unit, row->nPassivecalc[k], skillId, level);
        if (sValidStat(row->wPassivestat[k]) && value != 0)
            StatsSetStatInList(list, row->wPassivestat[k], value, 0);
    }
    sSetSkillStats(list, skillId, level);
    StatesSetChanged(unit, row->wAurastate, 1);
    // A row without a target state stops here with 0, although the caster's own state is already
    // in place.
    if (!sValidState(row->wAuratargetstate))
        return 0;
    TargetStateArgument a{skillId, level, duration, row->wAuratargetstate, {}, {}};
    for (int k = 0; k < 6; ++k)
    {
        a.stats[k] = sValidStat(row->wAurastat[k]) ? row->wAurastat[k] : -1;
        a.values[k] = a.stats[k] >= 0 ? sCalc(unit, row->nAurastatcalc[k], skillId, level) : 0;
    }
    SkillsForEachUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit),
                              sCalc(unit, row->nAurarangecalc, skillId, level),
                              static_cast<std::uint32_t>(row->nAurafilter), sTargetStateCallback, &a, 1);
    return 1;
}

// ---- summons ----

Unit* SkillsFindSummonOwner(Unit* caster)
{
    // Units already passed, to catch loops. The length test runs before the store, so the index
    // stays inside the array. A caster that is no monster is returned at once, and a null caster
    // gives null.
    Unit* seen[SKILLS_OWNER_CHAIN_MAX] = {};
    Unit* unit = caster;
    for (std::int32_t steps = 0; unit && unit->unitType == UNIT_MONSTER; ++steps)
    {
        // A group leader is linked to itself: a chain that comes back never ends.
        if (steps == SKILLS_OWNER_CHAIN_MAX || std::find(seen, seen + steps, unit) != seen + steps)
            return nullptr;
        seen[steps] = unit;
        unit = AiGeneralGetTargetUnit(unit);
    }
    return unit;
}

Unit* SkillsSummonAtPosition(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                             const SkillsRecord* row, std::int32_t skillId, std::int32_t level)
{
    if (!game || !caster || !row)
        return nullptr;
    std::int32_t mode = 0, px = 0, py = 0;
    const std::int32_t cls = SkillsGetSummonClass(caster, 0, skillId, level, &mode, &px, &py);
    if (cls < 0 || cls >= DataTblsGetMonStatsCount())
        return nullptr;
    // A pet type outside the table falls back to 0 rather than stopping the summon.
    const std::int32_t petType = row->nPettype < DataTblsGetPetTypeCount() ? row->nPettype : 0;
    if (x == 0 || y == 0)
    {
        x = UnitsGetX(caster);
        y = UnitsGetY(caster);
    }
    Unit* owner = SkillsFindSummonOwner(caster);
    if (!owner)
        return nullptr;
    // Reached with a 0 when the caster's own position has one; the owner's target point is then
    // the last choice.
    if ((x == 0 || y == 0) && !SkillsSrvGetTargetPosition(game, owner, &x, &y))
        return nullptr;
    DungeonRoom* room = SkillsRoomAtPoint(owner, x, y);
    // Town rooms are closed to the summon unless the row carries the in-town flag, and a point
    // without a room is refused too.
    if (!room || (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) && sTownRoom(room)))
        return nullptr;
    SkillsSummonRequest request{};
    request.flags = SKILLS_SUMMON_AT_POINT;
    request.owner = owner;
    request.monsterClass = cls;
    request.mode = mode;
    request.x = x;
    request.y = y;
    request.petType = petType;
    // Evaluated on the owner, so when a monster casts, the limit follows the values of the unit at
    // the top of its chain.
    request.petLimit = sCalc(owner, row->nPetmax, skillId, level);
    Unit* monster = SkillsSummonMonster(game, request);
    if (!monster)
        return nullptr;
    SkillsSetSummonLevel(game, owner, monster, 0, level);
    SkillsInitSummon(game, owner, monster, skillId, level, 0);
    SUnitSetAlignment(monster, 2, 1);
    MonsterModeChange change{};
    // The mode is applied last, to a monster that already has its level, skill set-up and side. If
    // the change cannot be prepared, the monster is still returned.
    if (MonsterModePrepareChange(monster, static_cast<std::uint32_t>(mode), &change))
        MonsterModeApplyChange(game, &change, 0);
    return monster;
}

std::int32_t SkillsDoSummonAtCaster(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t mode = 0, px = 0, py = 0;
    // An early check that the skill has a class to summon; SkillsSummonAtPosition looks the class
    // up again for its own use.
    if (!game || !unit || !row || SkillsGetSummonClass(unit, 0, skillId, level, &mode, &px, &py) < 0)
        return 0;
    // Set before the target test, so a call that fails from here on leaves the flag set as well.
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t tx = 0, ty = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
        return 0;
    // The two zeros select the caster's position.
    Unit* monster = SkillsSummonAtPosition(game, unit, 0, 0, row, skillId, level);
    if (!monster)
        return 0;
    StatsSetUnitStat(monster, kStatLevel, sLevelOf(unit), 0);
    const std::int32_t x = UnitsGetX(unit), y = UnitsGetY(unit);
    SUnitTeleport(game, monster, UnitsGetRoom(unit), x, y, 0, 0);
    AiCommandNode command{};
    command.kind = 0;
    // The first pair of parameters is the start point and the second pair the skill's target. The
    // AI event queued below for the next frame comes after the push, so the command is in place
    // when it runs.
    command.param[0] = x;
    command.param[1] = y;
    command.param[2] = tx;
    command.param[3] = ty;
    AiGeneralPushCommand(game, monster, &command);
    sRemoveAiEvents(game, monster, sNow(game) + 1);
    monster->flags &= ~kSummonedFlag;
    return 1;
}

std::int32_t SkillsDoPlaceSummonAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t x = 0, y = 0;
    // A 0 coordinate has to stop here: SkillsSummonAtPosition would read it as the caster's
    // position and summon there instead of at the target.
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y) || x == 0 || y == 0)
        return 0;
    return SkillsSummonAtPosition(game, unit, x, y, row, skillId, level) ? 1 : 0;
}

std::int32_t SkillsDoSummonShadow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t mode = 0, px = 0, py = 0;
    // A missing row gives class -1, so the test below returns before the row is read.
    const std::int32_t cls = row ? SkillsGetSummonClass(unit, 0, skillId, level, &mode, &px, &py) : -1;
    std::int32_t x = 0, y = 0;
    if (cls < 0 || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    // The summon code places the shadow at the target point: never in town without InTown.
    DungeonRoom* room = SkillsRoomAtPoint(unit, x, y);
    if (!room || (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) && sTownRoom(room)))
        return 0;
    SkillsSummonRequest request{};
    request.owner = unit;
    request.monsterClass = cls;
    request.mode = mode;
    request.petType = row->nPettype < DataTblsGetPetTypeCount() ? row->nPettype : 0;
    request.petLimit = sCalc(unit, row->nPetmax, skillId, level);
    Unit* monster = SkillsSummonMonster(game, request);
    if (!monster)
        return 0;
    StatsSetUnitStat(monster, kStatLevel, sLevelOf(unit), 0);
    // The life bonus, the extra stat list and the summon modifier all start at level 2; a level 1
    // shadow goes without them.
    if (level >= 2)
    {
        // Percent for the levels above the first. Level 5 with a parameter of 10 gives 40, so a
        // maximum of 25600 (100 points) becomes 25600 + 25600 * 40 / 100 = 35840 (140 points).
        // Life gets the same value, so the shadow starts full.
        const std::int64_t bonus = std::int64_t{level - 1} * row->nParam[0];
        const std::int64_t max = StatsGetUnitStat(monster, kStatMaxLife, 0);
        const std::int32_t life = sClamp32(max + max * bonus / 100);
        StatsSetUnitStat(monster, kStatMaxLife, life, 0);
        StatsSetUnitStat(monster, kStatLife, life, 0);
        if (StatList* list = StatsAllocList(monster->pool, kKeptList, 0, monster->unitType, monster->unitId))
        {
            // These calcs run on the shadow, not the caster, after its level and life have been
            // set.
            for (int k = 0; k < 6; ++k)
                if (sValidStat(row->wAurastat[k]))
                    StatsSetStatInList(list, row->wAurastat[k],
                                       sCalc(monster, row->nAurastatcalc[k], skillId, level), 0);
            for (int k = 0; k < 5; ++k)
                if (sValidStat(row->wPassivestat[k]))
                    StatsSetStatInList(list, row->wPassivestat[k],
                                       sCalc(monster, row->nPassivecalc[k], skillId, level), 0);
            StatsAddListToUnit(monster, list, 1);
        }
        if (row->wSumumod >= 1 && row->wSumumod <= kMaxSummonMod)
            MonsterAddModifier(game, monster, row->wSumumod, 1);
    }
    const std::int32_t maxLevel = static_cast<std::int32_t>(DataTblsGetMaxLevel(0));
    // Base plus a step per level: level 6 with a base of 10 and a step of 2 asks for 5 * 2 + 10 =
    // 20. The inner max on the next line matters because std::clamp needs a high bound no lower
    // than its low one.
    const std::int64_t wanted = level > 0 ? std::int64_t{level - 1} * row->nParam[5] + row->nParam[4] : 0;
    const auto itemLevel = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 1, std::max(maxLevel, 1)));
    // The skill level picks the equipment rows, while itemLevel is the level handed on for the
    // items.
    SkillsEquipMonster(game, unit, monster, 0, level, itemLevel, 0);
    sRemoveAiEvents(game, monster, sNow(game) + kShadowThink);
    if (sValidState(row->wAurastate))
        StatesSetUnitState(monster, row->wAurastate, 1);
    UnitsSetOwner(monster, unit);
    const std::int32_t lifetime = sCalc(unit, row->nAuralencalc, skillId, level);
    // A timed life takes both parts, the event at its last frame and the modifier. A lifetime of 0
    // or less adds neither, so no end is set here.
    if (lifetime > 0)
    {
        EventAddUnitEvent(game, monster, MONSTER_EVENT_MODIFIER, sNow(game) + static_cast<std::uint32_t>(lifetime),
                          0, 0);
        MonsterAddModifier(game, monster, kModifierTimedLife, 0);
    }
    sJoinCasterList(game, monster, unit);
    return 1;
}

// Walks the block of table rows that starts at the class's first row and stops at the first row of
// another class. A row fills at most one body location.
void SkillsEquipMonster(SGAMEDATA* game, Unit* owner, Unit* monster, std::int32_t, std::int32_t tableLevel,
                        std::int32_t itemLevel, int initOnly)
{
    if (!game || !monster || monster->unitType != UNIT_MONSTER || !monster->inventory)
        return;
    const auto cls = static_cast<std::int32_t>(monster->classId);
    const MonStatsRecord* stats = DataTblsGetMonStatsRecord(cls);
    if (!stats || stats->wFirstEquip == MONSTERS_NO_ROW)
        return;
    const std::int32_t count = DataTblsGetMonEquipCount();
    std::int32_t i = stats->wFirstEquip;
    const MonEquipRecord* first = DataTblsGetMonEquipRecord(i);
    // With initOnly the first row's mark decides for the whole class; later rows are not asked.
    if (!first || (initOnly && first->nOnInit == 0))
        return;
    // Finds the first row the table level allows. The next loop does not test levels again, so it
    // relies on a class's rows running from high to low: with rows at 20, 10 and 1 and a table
    // level of 12, those at 10 and 1 are used.
    for (; i < count; ++i)
    {
        const MonEquipRecord* r = DataTblsGetMonEquipRecord(i);
        if (!r || r->nMonster != cls)
            return;
        if (r->wLevel <= tableLevel)
            break;
    }
    for (; i < count; ++i)
    {
        const MonEquipRecord* r = DataTblsGetMonEquipRecord(i);
        if (!r || r->nMonster != cls)
            return;
        // Counts the leading choices with a location from 1 to 10. Counting stops at the first one
        // out of range, so a choice after a gap is not considered.
        int n = 0;
        while (n < kMaxLocations && r->nLoc[n] >= 1 && r->nLoc[n] <= kMaxBodyLoc)
            ++n;
        if (n == 0)
            continue;
        // Rolled on the monster's own seed before the location is checked, so a taken location
        // still uses up a roll. Since filled locations are skipped, the earlier row wins.
        const std::int32_t k = SeedRandom(&monster->seed, n);
        const std::int32_t loc = r->nLoc[k];
        if (InventoryGetItemAtBodyLoc(monster->inventory, loc))
            continue;
        std::uint32_t code = r->dwItem[k];
        if (code == MONEQUIP_BLANK_ITEM && owner)
        {
            Unit* worn = owner->inventory ? InventoryGetItemAtBodyLoc(owner->inventory, loc) : nullptr;
            if (!worn)
                continue;
            // Just the item's code is borrowed; level and mod come from this call and the table
            // row, and the owner keeps the worn item.
            code = ItemsGetCode(worn);
        }
        MonsterEquipItemByCode(game, monster, code, static_cast<std::uint32_t>(loc), itemLevel,
                               r->nMod[k] < 8 ? r->nMod[k] : 0);
    }
}

// ---- conversion ----

std::int32_t SkillsDoConvertInRadius(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t x = 0, y = 0;
    if (!game || !unit || !row || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    std::int32_t radius = SkillsEvalChargeCalc(unit, skillId, level);
    // The aura range takes over when the charge calc gives 0.
    if (radius == 0)
        radius = sCalc(unit, row->nAurarangecalc, skillId, level);
    ConvertArgument a{};
    // Damage is rolled once for the whole walk, while the conversion roll and the extra frames are
    // drawn unit by unit in sConvertCallback.
    SkillsSetSkillDamage(unit, &a.record, skillId, level);
    SkillsRollDamage(unit, &a.record, skillId, level);
    a.record.resultFlags |= row->wResultFlags;
    a.record.flags |= row->dwHitFlags;
    a.chance = SkillsGetDiminishingParam56(level, skillId);
    a.base = row->nParam[2];
    a.extra = row->nParam[3];
    SkillsForEachUnitInRadius(game, unit, x, y, radius, static_cast<std::uint32_t>(row->nAurafilter),
                              sConvertCallback, &a, 0);
    return 1;
}

void SkillsEndConvertState(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit)
        return;
    SGAMEDATA* game = unit->game;
    SUnitSetAlignment(unit, 0, 1);
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    // Undoes sJoinCasterList, which may have put the unit on the caster's target list.
    if (game)
        TargetsRemoveUnit(game, unit);
    // Found when sCapLevel lowered this monster; one at or below the caster's level has no cap and
    // keeps its level and life as they are.
    if (StatList* cap = StatsGetModifierList(unit, SKILLS_STATE_LEVEL_CAP))
    {
        const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0) / 256;
        const std::int64_t lowered = StatsGetUnitStat(unit, kStatMaxLife, 0) / 256;
        // In whole points, unlike the stat it came from, so it is multiplied by 256 on the way
        // back: 2000 becomes 512000.
        const std::int64_t before = StatsGetListStat(cap, kStatLifeBefore, 0);
        std::int64_t restored = lowered != 0 ? life * before / lowered : 0;
        restored = std::min(std::max<std::int64_t>(restored, 1), lowered);
        // The maximum first: a new maximum moves the life with it.
        StatsSetUnitStat(unit, kStatLevel, StatsGetListStat(cap, kStatLevelBefore, 0), 0);
        StatsSetUnitStat(unit, kStatMaxLife, sClamp32(before * 256), 0);
        StatsSetUnitStat(unit, kStatLife, sClamp32(restored * 256), 0);
        // Clearing the state takes the list out of reach of StatsGetModifierList, so a later
        // conversion can record a new cap. The list is retired rather than freed on the spot
        // because this callback runs while another list is ending.
        StatsSetState(cap, 0);
        SkillsRetireList(game, unit, cap);
    }
    SkillsRetireAuraLists(unit->game, unit);
}
