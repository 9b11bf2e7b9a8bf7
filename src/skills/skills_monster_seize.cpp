// The holder monsters seize a unit of the classes they can carry and drop it where they
// teleport; the link runs both ways through the units' owner fields, so either side finds
// the other. Also the rise of a monster that stands again, and the corpse search of the AI.
#include "skills/skills_monster_seize.h"

#include <algorithm>

#include "model/object_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_move.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_events.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "server/unit_anim_events.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_gravecaller.h"
#include "skills/skills_monster_moves.h"
#include "skills/skills_monster_summons.h"
#include "skills/skills_targets.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint32_t kTargetableFlags = 0x2 | 0x4 | 0x8;
constexpr std::uint32_t kRiseFootprint = 0x100;
constexpr std::uint32_t kCorpseFilter = UNITFIND_DEAD | UNITFIND_MONSTERS;

// Null is accepted and gives -1, which lets sIsHolder and sCanBeHeld be called on a missing unit.
std::int32_t sBaseOf(const Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return -1;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    return row ? row->nBaseId : -1;
}
bool sIsHolder(const Unit* unit) { return sBaseOf(unit) == SKILLS_HOLDER_BASE; }
bool sCanBeHeld(const Unit* unit)
{
    const std::int32_t b = sBaseOf(unit);
    return b == SKILLS_HELD_BASE_A || b == SKILLS_HELD_BASE_B;
}
// A unit without an AI record is left alone.
void sSetAiState(SGAMEDATA* game, Unit* unit, std::uint32_t state)
{
    if (AiControlRecord* record = AiGeneralGetRecord(unit))
        AiSetSpecialState(game, unit, record, state);
}

// The search drops a unit when this returns non-zero, hence the inverted answer.
int sNotASelectableCorpse(Unit* unit, UnitFindFilter*) { return UnitsIsSelectableCorpse(unit) ? 0 : 1; }
} // namespace

void SkillsGrabUnit(SGAMEDATA* game, Unit* holder, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Both sides are checked by base id before anything changes, so a refused grab leaves no
    // half-made link.
    if (!game || !sIsHolder(holder) || !sCanBeHeld(unit) || holder == unit)
        return;
    StatesSetUnitState(holder, SKILLS_STATE_HOLDING, 1);
    UnitsSetOwner(holder, unit);
    UnitsSetOwner(unit, holder);
    // An event left from an earlier grab with this skill is removed first, so only one stays
    // queued. The new one carries the level along with the skill id.
    EventRemoveUnitEvents(game, holder, MONSTER_EVENT_SKILL_STATE, static_cast<std::uint32_t>(skillId));
    EventAddUnitEventNoFrame(game, holder, MONSTER_EVENT_SKILL_STATE, static_cast<std::uint32_t>(skillId),
                             static_cast<std::uint32_t>(level));
    // The holder can't be targeted while it carries someone; the release gives these bits back if
    // the holder survives it.
    holder->flags &= ~kTargetableFlags;
    sSetAiState(game, holder, SKILLS_AI_STATE_HOLDING);
}

void SkillsReleaseGrabbedUnit(SGAMEDATA* game, Unit* holder, Unit* unit, std::int32_t skillId)
{
    if (!game || !sIsHolder(holder))
        return;
    // The held one may be gone already; the holder's side of the link goes all the same.
    if (unit && !sCanBeHeld(unit))
        return;
    // State and link are undone before the hitpoint test, so the held unit is free whether the
    // holder goes on or dies below.
    StatesSetUnitState(holder, SKILLS_STATE_HOLDING, 0);
    UnitsSetOwner(holder, nullptr);
    if (unit)
        UnitsSetOwner(unit, nullptr);
    // Above the threshold the holder returns to normal: targetable, without the queued skill event
    // and with AI state 0. At or below it, letting go kills the holder, with no unit named as the
    // killer.
    if (UnitsGetHitpointPercent(holder) > SKILLS_HOLDER_LET_GO_PERCENT)
    {
        holder->flags |= kTargetableFlags;
        EventRemoveUnitEvents(game, holder, MONSTER_EVENT_SKILL_STATE, static_cast<std::uint32_t>(skillId));
        sSetAiState(game, holder, 0);
        return;
    }
    SUnitDmgKillUnit(game, holder, nullptr, 1);
}

std::int32_t SkillsDoSeizeOrDrop(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // The existing link decides what a cast does: a unit that has one drops its partner, a unit
    // without one tries to seize its target.
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !row || !DataTblsGetStatesRecord(row->wAurastate))
        return 0;
    if (Unit* held = SUnitGetInteractUnit(game, unit))
    {
        std::int32_t x = 0, y = 0;
        // The drop doesn't depend on the move: with no target position, or after a failed
        // teleport, the held unit is still released.
        if (SkillsSrvGetTargetPosition(game, unit, &x, &y))
            SUnitTeleport(game, unit, nullptr, x, y, 0, 0);
        SkillsReleaseGrabbedUnit(game, unit, held, skillId);
        return 1;
    }
    Unit* target = SUnitGetActionTarget(game, unit);
    // Without a victim the holder moves to its path's target point.
    if (!target)
        return SkillsDoTeleportToPathTarget(game, unit, skillId, level);
    // A target that is already linked is refused, since a second grab would overwrite its owner
    // field and leave the first holder pointing at a unit that no longer points back.
    if (SUnitGetInteractUnit(game, target) || SUnitIsDead(target) || !sIsHolder(unit) || !sCanBeHeld(target))
        return 0;
    // The link is made only once the holder has reached the target, so a failed teleport leaves
    // both units as they were.
    if (!SUnitTeleport(game, unit, UnitsGetRoom(target), UnitsGetX(target), UnitsGetY(target), 1, 0))
        return 0;
    SkillsGrabUnit(game, unit, target, skillId, level);
    return 1;
}

std::int32_t SkillsDoFollowLinkedUnit(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    if (!game || !unit)
        return 0;
    // Works from either side of the link, as each unit finds the other through its owner field.
    // Having no partner or no path is no failure; the call still returns 1.
    if (Unit* other = SUnitGetInteractUnit(game, unit); other && UnitsGetPath(unit) && UnitsGetPath(other))
        PathMoveToUnitPosition(unit, other);
    return 1;
}

std::int32_t SkillsStartRiseAgain(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    if (!game || !unit || unit->unitType != UNIT_MONSTER)
        return 0;
    SkillsReviveUnit(game, unit);
    // Cleared after the revive, so the bits are off on return whatever the revive did to them.
    unit->flags &= ~kTargetableFlags;
    if (DynamicPath* path = UnitsGetPath(unit))
        PathSetFootprintMask(path, kRiseFootprint);
    return 1;
}

Unit* SkillsFindCorpseInRadius(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t radius)
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    if (!game || !room || radius < 0)
        return nullptr;
    UnitFindFilter filter{};
    // The flags narrow the search to dead monsters, and the callback then rejects those that
    // aren't selectable corpses.
    filter.filterFlags = kCorpseFilter | UNITFIND_REJECT_CALLBACK;
    filter.skipUnit = unit;
    filter.x = UnitsGetX(unit);
    filter.y = UnitsGetY(unit);
    filter.radius = radius;
    filter.reject = sNotASelectableCorpse;
    UnitFindSearch search{};
    UnitFindsInitSearch(0, &search, room, filter.x, filter.y, radius, nullptr, &filter);
    UnitFindsRunSearch(&search);
    Unit* found = nullptr;
    // Takes the first corpse in search order that the unit can attack, which need not be the
    // nearest.
    for (std::uint32_t i = 0; i < search.count && !found; ++i)
        if (Unit* corpse = search.results[i]; corpse && SUnitCanAttack(game, unit, corpse))
            found = corpse;
    // Frees the search's own storage on both outcomes; the unit found isn't part of it and stays
    // valid for the caller.
    UnitFindsFreeSearch(&search);
    return found;
}

namespace
{
constexpr std::uint32_t kDeadMonstersOutOfTown = 0x3002;
constexpr std::int32_t kCorpseBurstSkill = 285;

std::int32_t sBurstCorpse(SGAMEDATA* game, Unit* caster, Unit* corpse, std::int32_t level, void*)
{
    // The blast takes no corpse argument, so each corpse is handed over as the caster's target
    // just before the call.
    UnitsSetTargetUnit(caster, corpse);
    SkillsCorpseBlast(game, caster, kCorpseBurstSkill, level);
    return 1;
}
} // namespace

std::int32_t SkillsDoBurstCorpsesAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!game || !unit || !row)
        return 0;
    // Below level 1 the area takes its radius from the burst's own row.
    std::int64_t radius = 0;
    if (level >= 1)
        radius = std::clamp<std::int64_t>(std::int64_t{row->nParam[4]} + std::int64_t{level - 1} * row->nParam[5],
                                          0, 0x7FFF);
    // The cast skill supplies only the radius; the area and each blast run under skill 285 at the
    // same level.
    const SkillsAreaRequest request{kDeadMonstersOutOfTown,
                                    unit,
                                    kCorpseBurstSkill,
                                    UnitsGetX(unit),
                                    UnitsGetY(unit),
                                    static_cast<std::int32_t>(radius),
                                    level,
                                    nullptr,
                                    sBurstCorpse};
    SkillsRunAreaEffect(game, &request);
    return 1;
}
