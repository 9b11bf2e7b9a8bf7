// Monster summons, revives and heals. They lean on the spawning core (exact spots, rings and
// formations), the deferred death of state 54 while a spot is held, and the heals' percentage
// rule formed in 64 bits.
#include "skills/skills_monster_summons.h"

#include <algorithm>
#include <vector>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_events.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_region.h"
#include "monsters/monster_spawn.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "server/unit_anim_events.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_states.h"
#include "skills/skills_summons.h"
#include "skills/skills_targets.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kSpotHeld = 0x100; // on the skill record between start 49 and do 91
constexpr std::uint32_t kNoFrameEvent = 0;
constexpr std::uint32_t kMonsterBlock = 0x3C01, kPlayerBlock = 0x1C09;
constexpr std::uint32_t kMonsterFootprint = 0x100, kOtherFootprint = 0x80;
// The widest ring SkillsDoSpawnAndDie tries before it gives up on further spawns.
constexpr std::int32_t kSpawnTriesRadius = 4;
// The two-subtile step toward each of the eight directions, by the 8-way direction our paths
// give (0 toward +x+y, turning toward +y).
constexpr std::int32_t kAheadSteps[8] = {18, 16, 14, 12, 10, 8, 22, 20};
constexpr std::uint32_t kResurrectMode = MONMODE_SEQUENCE;
// When a path's target y holds this value, SkillsDoSummonFormation reads the target x as an
// object's id.
constexpr std::uint32_t kPathTargetObject = 2;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
std::uint32_t sNow(SGAMEDATA* game) { return game->frameCount; }
bool sValidOverlay(std::uint16_t id) { return id < DataTblsGetOverlayCount(); }

// The class a summon makes with its place and mode; a class the table lacks falls back to the
// one the caster's AI keeps. -1 when neither is a class.
std::int32_t sSummonClass(Unit* unit, int fromMonstats, std::int32_t skillId, std::int32_t level,
                          std::int32_t* mode, std::int32_t* x, std::int32_t* y)
{
    *mode = MONMODE_NEUTRAL;
    *x = UnitsGetX(unit);
    *y = UnitsGetY(unit);
    // The mode and place set above serve as defaults that this call may overwrite. They also stay
    // with the fallback class below.
    const std::int32_t cls = SkillsGetSummonClass(unit, fromMonstats, skillId, level, mode, x, y);
    if (cls >= 0)
        return cls;
    // Only a monster has an AI to ask, and a kept class of 0 counts as none.
    const std::uint32_t kept = unit->unitType == UNIT_MONSTER ? AiGeneralGetStoredClass(unit) : 0;
    if (kept >= 1 && static_cast<std::int32_t>(kept) < DataTblsGetMonStatsCount())
        return static_cast<std::int32_t>(kept);
    return -1;
}

// Life = min(maximum, max(1 point, life + p percent of v)).
void sHeal(Unit* unit, std::int32_t value, std::int32_t percent, bool atLeastOnePoint)
{
    // Life has 8 fraction bits, so 256 is one point. With life 2560, maximum 5120, and 25 percent
    // of a value of 5120, the result is 2560 + 1280 = 3840.
    const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0);
    const std::int64_t maximum = StatsGetUnitStat(unit, kStatMaxLife, 0);
    std::int64_t next = life + PercentOf(value, percent);
    if (atLeastOnePoint)
        next = std::max<std::int64_t>(next, 256);
    // The maximum is applied after the one-point floor, so it wins if it is lower than a point.
    next = std::min(next, maximum);
    StatsSetUnitStat(unit, kStatLife, static_cast<std::int32_t>(std::clamp<std::int64_t>(next, 0, INT32_MAX)), 0);
}

// The spot may lie outside the unit's own room, so the room is looked up from there. Null when the
// unit is in no room or no room is found for the spot.
DungeonRoom* sNearRoomAt(Unit* unit, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    return room ? MonsterRoomAt(room, x, y) : nullptr;
}

// The mode that carried start 49 ends on the next frame, so the monster's AI comes back.
void sQueueModeEnd(SGAMEDATA* game, Unit* unit)
{
    // Any mode end already waiting is removed first, so exactly one is left, due on the next
    // frame.
    EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
    EventAddUnitEvent(game, unit, EVENT_MODE_END, sNow(game) + 1, 0, 0);
}

// Frees the spot start 49 reserved; the record keeps class, place and mode for do 91.
void sReleaseSpot(Unit* unit, Skill* skill)
{
    // The flag makes this harmless to repeat: the start, do 91 and the end of the mode may each
    // call it, and only the first call after a reservation clears anything.
    if (!skill || !(skill->flags & kSpotHeld))
        return;
    skill->flags &= ~kSpotHeld;
    // In this skill's record the type field holds x and the second id holds y, as
    // SkillsStartSummonAtSpot stored them.
    const auto x = static_cast<std::int32_t>(skill->targetUnitType);
    const auto y = static_cast<std::int32_t>(skill->secondUnitId);
    // A unit being removed has left its room already; its act still finds the spot's.
    DungeonRoom* room = UnitsGetRoom(unit) ? sNearRoomAt(unit, x, y) : DungeonFindRoomInAct(unit->act, x, y);
    // Pattern and mask must match those used to reserve the spot, or part of the reservation would
    // stay on the map.
    if (room)
        CollisnClearMaskForPattern(room, x, y, SKILLS_SPOT_RESERVE_PATTERN, SKILLS_SPOT_RESERVE_MASK);
}

// Searches the unit's whole skill list instead of its used skill, so the reservation is found even
// if another skill is in use by then.
Skill* sHeldSpotRecord(Unit* unit)
{
    for (Skill* s = unit->skills ? SkillsListGetFirst(unit->skills) : nullptr; s; s = SkillsGetNextSkill(s))
        if (s->flags & kSpotHeld)
            return s;
    return nullptr;
}
} // namespace

bool SkillsIsHeldPet(SGAMEDATA* game, const Unit* monster)
{
    if (!game || !monster || monster->unitType != UNIT_MONSTER)
        return false;
    // Pets are recorded with their players, so each player in the hash chains is asked about this
    // monster's id. The cost grows with the number of players.
    for (Unit* head : game->unitHash[UNIT_PLAYER])
        for (Unit* p = head; p; p = p->nextInHash)
            if (PlayerPetsGetPetType(p, monster->unitId) != 0)
                return true;
    return false;
}

// Does not test that the unit is dead; SkillsDoReviveTarget checks that, and that the place is
// free, before it calls. The animation mode is also left to the caller.
std::int32_t SkillsReviveUnit(SGAMEDATA* game, Unit* unit)
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    if (!game || !room)
        return 0;
    StatsSetUnitStat(unit, kStatLife, StatsGetUnitStat(unit, kStatMaxLife, 0), 0);
    unit->flags |= SKILLS_REVIVED_MARKS;
    DynamicPath* path = UnitsGetPath(unit);
    const std::int32_t x = UnitsGetX(unit), y = UnitsGetY(unit);
    std::uint32_t footprint = kOtherFootprint;
    if (unit->unitType == UNIT_MONSTER)
    {
        unit->flags |= SKILLS_SPOT_SUMMON_MARK;
        MonsterRearmAi(game, unit);
        // The death was counted as a kill for the region, so a monster brought back has to be
        // taken off that count.
        MonsterRegionUncountKill(game->monsterRegions, unit);
        // The hook is optional and is skipped when none is installed.
        if (const MonsterQuestHooks& quests = MonstersGetQuestHooks(); quests.attachUnitByLevel)
            quests.attachUnitByLevel(game, unit, 0);
        footprint = kMonsterFootprint;
    }
    if (path)
    {
        // The footprint mask and pattern are refreshed before the pattern is written to the map,
        // so the map gets the living unit's shape. A unit without a path skips this and still
        // counts as revived.
        PathSetFootprintMask(path, footprint);
        PathUpdateCollisionPattern(unit);
        CollisnSetMaskForPattern(room, x, y, PathGetCollisionPattern(path), footprint);
    }
    return 1;
}

// ---- start entry ----

std::int32_t SkillsStartSummonAtSpot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Skill* skill = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !skill)
        return 0;
    std::int32_t mode = 0, x = 0, y = 0;
    const std::int32_t cls = sSummonClass(unit, 1, skillId, level, &mode, &x, &y);
    if (cls < 0)
        return 0;
    sReleaseSpot(unit, skill); // a repeat of the mode keeps one reservation
    // The record carries the result to do 91: class in the id field, x in the type, y in the
    // second id, mode in the step value. SkillsDoSummonAtSpot reads the same layout.
    skill->targetUnitId = static_cast<std::uint32_t>(cls);
    skill->targetUnitType = static_cast<std::uint32_t>(x);
    skill->secondUnitId = static_cast<std::uint32_t>(y);
    skill->stepValue = static_cast<std::uint32_t>(mode);
    // Without a room for the spot nothing is reserved and the flag stays clear, but the start
    // still succeeds; do 91 looks for the room again.
    if (DungeonRoom* room = sNearRoomAt(unit, x, y))
    {
        CollisnSetMaskForPattern(room, x, y, SKILLS_SPOT_RESERVE_PATTERN, SKILLS_SPOT_RESERVE_MASK);
        skill->flags |= kSpotHeld;
    }
    // While the spot is held, the unit's death is deferred and its mode end is taken away, so the
    // mode lasts until do 91, which lifts the deferral and queues a new end.
    SUnitSetDeferDeathState(game, unit, 1);
    EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
    return 1;
}

void SkillsEndSummonAtSpot(SGAMEDATA*, Unit* unit)
{
    // Frees the spot when the mode ends without do 91 having done so. It does not touch the
    // deferred death or the mode end event.
    if (unit)
        sReleaseSpot(unit, sHeldSpotRecord(unit));
}

// ---- do entries ----

std::int32_t SkillsDoSpawnAndDie(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    std::int32_t mode = 0, x = 0, y = 0;
    const std::int32_t cls = sSummonClass(unit, 1, skillId, level, &mode, &x, &y);
    if (cls < 0 || !UnitsGetUsedSkill(unit))
        return 0;
    // Stops the sequence where it is; the unit dies at the end of this call.
    unit->seqRate = 0;
    const std::int32_t n = sCalc(unit, row->nCalc[0], skillId, level);
    if (n > 0)
    {
        std::int32_t made = 0;
        // The first monster gets the mode the summon class asked for. Those from the loop below
        // start in MONMODE_SKILL1 instead.
        if (Unit* m = MonsterSpawnNearUnit(game, unit, cls, mode, -1, 0))
        {
            m->flags |= SKILLS_SUMMONED_MARK;
            ++made;
        }
        std::int32_t radius = 1;
        // The radius widens only after a failure, so a ring is used until it yields no more. For n
        // = 3 there are at most 6 tries, and the fourth failure ends the loop early. If the first
        // spawn above failed, the loop can make up for it.
        for (std::int64_t tries = 0; made < n && radius <= kSpawnTriesRadius && tries < 2 * std::int64_t{n};
             ++tries)
        {
            if (Unit* m = MonsterSpawnNearUnit(game, unit, cls, MONMODE_SKILL1, radius, 0))
            {
                m->flags |= SKILLS_SUMMONED_MARK;
                ++made;
            }
            else
                ++radius;
        }
    }
    // The caster dies even when n is 0 or every spawn failed.
    SUnitDmgKillUnit(game, unit, unit, 1);
    return 1;
}

std::int32_t SkillsDoHealSelf(SGAMEDATA*, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!unit || !row)
        return 0;
    // Holds the sequence while it is still on frame 0.
    if ((unit->framePos >> 8) < 1)
        unit->seqRate = 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t p = sCalc(unit, row->nCalc[0], skillId, level);
    if (p < 1)
        return 1;
    // The percentage is of current life, not of the maximum: at 100 points, 50 percent heals 50,
    // even if the maximum is 400. There is no one-point floor here.
    sHeal(unit, StatsGetUnitStat(unit, kStatLife, 0), p, false);
    return 1;
}

std::int32_t SkillsDoSummonAhead(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!game || !unit || !sRow(skillId))
        return 0;
    std::int32_t mode = 0, x = 0, y = 0;
    // Only the class and mode are used; the x and y filled in here give way to the step toward the
    // target below.
    const std::int32_t cls = sSummonClass(unit, 1, skillId, level, &mode, &x, &y);
    Unit* target = SUnitGetActionTarget(game, unit);
    if (cls < 0 || !target)
        return 0;
    const std::int32_t d = MonstersGetDirection8(UnitsGetDirectionTo(unit, UnitsGetX(target), UnitsGetY(target)));
    std::int32_t dx = 0, dy = 0;
    // The mask keeps the index inside the eight entries.
    MonstersGetDirectionDelta(kAheadSteps[d & 7], &dx, &dy);
    const std::int32_t px = UnitsGetX(unit) + dx, py = UnitsGetY(unit) + dy;
    // Cleared before the spawn is tried, so the event is spent even if no monster appears.
    unit->frameEvent = kNoFrameEvent;
    DungeonRoom* room = sNearRoomAt(unit, px, py);
    Unit* m = room ? MonsterSpawn(game, room, px, py, cls, mode, -1, 0) : nullptr;
    if (!m)
        return 0;
    m->flags |= SKILLS_SUMMONED_MARK;
    return 1;
}

std::int32_t SkillsDoSummonAtSpot(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Skill* skill = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !skill)
        return 0;
    // Every path ends the mode on the next frame: without it the monster stays in its skill
    // mode with no event at all.
    sQueueModeEnd(game, unit);
    // The spot is freed and the deferral lifted before the first early return, so a monster that
    // is dying leaves neither behind. Freeing it here also keeps the reservation from standing in
    // the way of the spawn on the same spot.
    sReleaseSpot(unit, skill);
    SUnitSetDeferDeathState(game, unit, 0);
    if (unit->unitType == UNIT_MONSTER && MonstersIsDeadOrDying(unit))
        return 0;
    // Releasing the spot cleared only its flag, so the class, place and mode from the start are
    // still in the record.
    const auto cls = static_cast<std::int32_t>(skill->targetUnitId);
    const auto x = static_cast<std::int32_t>(skill->targetUnitType);
    const auto y = static_cast<std::int32_t>(skill->secondUnitId);
    const auto mode = static_cast<std::int32_t>(skill->stepValue);
    DungeonRoom* room = sNearRoomAt(unit, x, y);
    // A coordinate of 0 counts as no place at all.
    if (!room || x == 0 || y == 0)
        return 0;
    Unit* m = MonsterSpawn(game, room, x, y, cls, mode, 1, 0);
    if (!m)
        return 0;
    m->flags |= SKILLS_SPOT_SUMMON_MARK;
    if (const SkillsRecord* row = skill->row; row && sValidOverlay(row->wSumoverlay))
        UnitsSetOverlay(m, row->wSumoverlay, 0);
    return 1;
}

std::int32_t SkillsDoHealTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row && game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // The upper bound is clamped first and then limits the lower one. Calcs of 20 and 30 give 20
    // to 29, the upper bound excluded; calcs of 30 and 20 both become 20, and no roll is made.
    const std::int32_t hi = std::clamp(sCalc(unit, row->nCalc[1], skillId, level), 0, 100);
    const std::int32_t lo = std::clamp(sCalc(unit, row->nCalc[0], skillId, level), 0, hi);
    std::int32_t p = lo;
    if (hi > lo)
        p += static_cast<std::int32_t>(SeedStep(&unit->seed) % static_cast<std::uint32_t>(hi - lo));
    // Unlike SkillsDoHealSelf, this takes the percentage from maximum life and leaves the target
    // at least one point, the maximum permitting.
    sHeal(target, StatsGetUnitStat(target, kStatMaxLife, 0), p, true);
    return 1;
}

namespace
{
void sLieDown(SGAMEDATA* game, Unit* corpse)
{
    MonsterModeChange change{};
    // Preparing may refuse the change, and then the corpse's mode stays as it is.
    if (MonsterModePrepareChange(corpse, MONMODE_DEAD, &change))
        MonsterModeApplyChange(game, &change, 1);
}
} // namespace

std::int32_t SkillsDoReviveTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row && game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    // A corpse raising itself aims at itself, which an action target never is.
    const bool self =
        !target && unit && unit->unitType == UNIT_MONSTER && PathGetTargetUnit(UnitsGetPath(unit)) == unit;
    if (self)
        target = unit;
    if (!target)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // In its own skill mode by now, such a corpse is dead by being out of play: its death took
    // its targetable mark.
    const bool dead = self                               ? !(unit->flags & UNITFLAG_TARGETABLE)
                      : target->unitType == UNIT_MONSTER ? MonstersIsDeadOrDying(target) != 0
                                                         : SUnitIsDead(target) != 0;
    // A living target is refused, and so is a corpse whose state hides it.
    if (!dead || StatesHasHideState(target))
        return 0;
    DungeonRoom* room = UnitsGetRoom(target);
    DynamicPath* path = UnitsGetPath(target);
    const std::uint32_t block = target->unitType == UNIT_MONSTER ? kMonsterBlock : kPlayerBlock;
    // The corpse's own collision pattern is tested before anything changes, because
    // SkillsReviveUnit writes the footprint without looking. Something standing on the corpse
    // therefore blocks the revival.
    if (!room || !path ||
        CollisnTestPattern(room, UnitsGetX(target), UnitsGetY(target), PathGetCollisionPattern(path), block))
    {
        // Refused, it lies down again: its skill mode must not end in a stand.
        if (self)
            sLieDown(game, unit);
        return 0;
    }
    UnitsSetTargetUnit(unit, target);
    // Life, AI and footprint come back first; the mode change below then acts on a unit that has
    // life again.
    SkillsReviveUnit(game, target);
    if (target->unitType == UNIT_MONSTER)
    {
        // The first call supplies the mode to prepare. It is called again only once the change has
        // been accepted, just before that change is applied.
        const std::uint32_t mode = MonsterPrepareResurrect(target);
        MonsterModeChange change{};
        if (MonsterModePrepareChange(target, mode, &change))
        {
            MonsterPrepareResurrect(target);
            MonsterModeApplyChange(game, &change, mode == kResurrectMode ? 0 : 1);
        }
    }
    if (sValidOverlay(row->wSrvoverlay))
        UnitsSetOverlay(target, row->wSrvoverlay, 0);
    return 1;
}

std::int32_t SkillsDoSummonFormation(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!game || !unit || !sRow(skillId))
        return 0;
    std::int32_t mode = 0, x = 0, y = 0;
    const std::int32_t cls = sSummonClass(unit, 0, skillId, level, &mode, &x, &y);
    if (cls < 0)
        return 0;
    Unit* target = SUnitGetActionTarget(game, unit);
    // With no unit as target, the caster's path may name an object instead: a target y of 2 means
    // the target x is its id.
    if (!target)
        if (DynamicPath* path = UnitsGetPath(unit); path && PathGetTargetY(path) == kPathTargetObject)
            target = SUnitFindUnit(game, UNIT_OBJECT, static_cast<std::uint32_t>(PathGetTargetX(path)));
    DungeonRoom* room = target ? UnitsGetRoom(target) : nullptr;
    // No formation is made in town, nor around a target that is in no room.
    if (!room || DungeonIsTownRoom(room))
        return 0;
    // The formation forms around the target, so the place and mode from sSummonClass are not used.
    // Its result is not checked: 1 means only that the spawn was asked for.
    MonsterSpawnFormationAtUnit(game, room, 0, 0, target, cls, 0);
    return 1;
}

std::int32_t SkillsDoEatCorpse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row && game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    // Only a monster already in its dead mode qualifies; one still playing its death does not, nor
    // does one of a special kind.
    if (!target || target->unitType != UNIT_MONSTER || target->mode != MONMODE_DEAD ||
        MonstersGetSpecialKind(target) != 0)
        return 0;
    // A dead hireling waits as its unit, with what it wears, to be revived by its player.
    if (SkillsIsHeldPet(game, target))
        return 0;
    // Maximum life, room and id are read while the corpse still exists, because the removal below
    // ends it.
    const std::int32_t m = StatsGetUnitStat(target, kStatMaxLife, 0);
    if (DungeonRoom* room = UnitsGetRoom(target))
        DungeonAddRoomUnitRef(room, UNIT_MONSTER, target->unitId);
    SUnitRemoveUnit(game, target);
    // A corpse with no maximum life is still eaten but heals nothing.
    if (m < 1)
        return 1;
    // The share is taken from the corpse's maximum life, not the eater's: 10 percent of 5120 gives
    // 512, which is two points.
    sHeal(unit, m, sCalc(unit, row->nCalc[0], skillId, level), true);
    return 1;
}

std::int32_t SkillsDoStateOnClassAllies(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t x = 0, y = 0;
    if (!row || !game || !unit || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // The radius grows by 2 per level: level 5 with a parameter of 10 gives 20. The sum is formed
    // in 64 bits and clamped, so extreme values can neither overflow nor turn negative.
    const std::int32_t radius = std::clamp<std::int64_t>(2 * std::int64_t{level} + row->nParam[3], 0, INT32_MAX);
    UnitFindSearch* search = SkillsStartUnitSearch(game, unit, radius, x, y);
    // A search that could not be started still counts as done.
    if (!search)
        return 1;
    // The results belong to the search, so they are copied before it is freed, and the loop can
    // then skip units freely with nothing left to release.
    std::vector<Unit*> found(search->results, search->results + search->count);
    SkillsFreeUnitSearch(game, search);
    for (Unit* u : found)
    {
        const std::uint32_t c = u->classId;
        // Both class ranges include their ends. The class alone is not enough, since other unit
        // types have class ids too, so the unit type is tested as well.
        const bool listed = (c >= 141 && c <= 145) || (c >= 396 && c <= 400);
        // An ally here is a unit the caster may not attack; dead ones are passed over.
        if (u->unitType != UNIT_MONSTER || !listed || SUnitCanAttack(game, unit, u) || SUnitIsDead(u))
            continue;
        SkillsApplyParamState(unit, u, skillId, level, kStatDamagePercent, SKILLS_STATE_CLASS_ALLIES, nullptr);
    }
    return 1;
}
