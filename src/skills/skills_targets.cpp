// The filter and the radius walk. The walk collects ids before any callback runs: a kill
// may remove a pet or a summon, a corpse may be eaten, a unit replaced, and none of that
// may leave the walk on a freed unit.
#include "skills/skills_targets.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/monster_class.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "util/mem.h"

namespace
{
// Players and monsters share 0 for the dying mode but end in different dead modes, so a mode
// number means nothing until the unit's type is known.
constexpr std::uint32_t kPlayerDying = 0, kPlayerDead = 17;
constexpr std::uint32_t kMonsterDying = 0, kMonsterDead = 12;
constexpr std::int32_t kStateUntouchable = 86;
constexpr std::uint32_t kLineMask = 0x4;
constexpr std::uint32_t kUnitTypes = 5;

// Names a unit without pointing at it. The pair stays harmless after the unit is gone, because
// SUnitFindUnit has to turn it back into a pointer before use.
struct UnitRef
{
    std::uint32_t type, id;
};

// One buffer per walk depth: a callback may start a walk of its own.
struct WalkBuffers
{
    std::vector<std::vector<UnitRef>> byDepth;
    int depth = 0;
};
WalkBuffers sWalk;

// A null room or an unset hook counts as not town, so the town filters then refuse nothing.
bool sIsTown(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}

// Dying is neither alive nor dead here: a monster in mode 0 fails both ways, in mode 12 it passes
// only with wantDead, and in other modes only without it. Types other than players and monsters
// pass whatever was asked.
bool sDeadFilter(Unit* unit, bool wantDead)
{
    if (unit->unitType == UNIT_PLAYER)
    {
        if (wantDead)
            return unit->mode == kPlayerDead;
        return unit->mode != kPlayerDying && unit->mode != kPlayerDead;
    }
    if (unit->unitType == UNIT_MONSTER)
    {
        if (wantDead)
            return unit->mode == kMonsterDead;
        return unit->mode != kMonsterDying && unit->mode != kMonsterDead;
    }
    return true;
}

// Each unit type needs its own filter bit, so a filter made only of restricting bits admits no
// unit at all.
bool sTypeAdmitted(Unit* unit, std::uint32_t filter)
{
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
        return filter & SkillsFilter::Players;
    case UNIT_MONSTER:
        if (!(filter & SkillsFilter::Monsters))
            return false;
        // UndeadOnly narrows monsters alone. Players still pass under it when the Players bit is
        // set too.
        return !(filter & SkillsFilter::UndeadOnly) || MonstersIsUndead(unit);
    case UNIT_OBJECT:
        return filter & SkillsFilter::Objects;
    case UNIT_MISSILE:
    {
        if (!(filter & SkillsFilter::Missiles))
            return false;
        const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
        // A missile without a table row is refused, just like one flagged as an explosion.
        return row && !(row->wFlags & MISSILES_FLAG_EXPLOSION);
    }
    case UNIT_ITEM:
        return filter & SkillsFilter::Items;
    default:
        return false;
    }
}

// classId indexes a different table for each unit type, so the type is checked before the lookup.
// Null covers every unit that is not a monster, and callers test for it before reading flags.
const MonStatsRecord* sMonRow(Unit* unit)
{
    return unit->unitType == UNIT_MONSTER ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                          : nullptr;
}

// Tests the square around the centre against the room, whose far edges are exclusive. With r.x =
// 100, width 40 and radius 5, x passes from 95 to 144. A room touched only by a corner of the
// square passes too; the distance test on each unit settles the rest.
bool sOverlaps(const DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t radius)
{
    const DrlgRect& r = room->subtileRect;
    return x + radius >= r.x && x - radius < r.x + r.width && y + radius >= r.y && y - radius < r.y + r.height;
}

// A zero in either coordinate replaces both, so (0, 250) also becomes the caster's own position.
// SkillsFindNearestUnit relies on this when it passes 0, 0.
bool sCentre(Unit* caster, std::int32_t* x, std::int32_t* y)
{
    if (*x == 0 || *y == 0)
    {
        *x = UnitsGetX(caster);
        *y = UnitsGetY(caster);
    }
    return true;
}

// Every unit of the rooms near `room` around the centre, by id, the caster included or not.
template <typename Visit>
void sWalkRooms(SGAMEDATA* game, DungeonRoom* room, Unit* skip, std::int32_t x, std::int32_t y,
                std::int32_t radius, std::uint32_t filter, Visit visit)
{
    if (sWalk.depth >= static_cast<int>(sWalk.byDepth.size()))
        sWalk.byDepth.emplace_back();
    std::vector<UnitRef>& refs = sWalk.byDepth[sWalk.depth];
    ++sWalk.depth;
    // Widened before multiplying, since a radius of 50000 squares to 2500000000, which is too
    // large for 32 bits.
    const std::int64_t limit = std::int64_t{radius} * radius;
    // Only the near list is walked. The room passed in gets no separate pass, so its units are
    // seen when that list names it.
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
    {
        DungeonRoom* near = room->nearRooms[i];
        if (!near || ((filter & SkillsFilter::SkipTownRooms) && sIsTown(near)) || !sOverlaps(near, x, y, radius))
            continue;
        refs.clear();
        for (Unit* u = near->units; u; u = u->nextInRoom)
            refs.push_back({u->unitType, u->unitId});
        for (const UnitRef& ref : refs)
        {
            Unit* u = SUnitFindUnit(game, ref.type, ref.id);
            // A callback may have moved this unit since the ids were collected. Without the room
            // test, a unit moved before its turn could be visited here and again when its new room
            // is walked.
            if (!u || u == skip || UnitsGetRoom(u) != near)
                continue;
            // Both sides are squared, so no root is needed, and the edge is included: at radius 5
            // a unit offset by 3 and 4 gives 25 against 25 and is visited.
            if (PathDistanceSquared(x, y, UnitsGetX(u), UnitsGetY(u)) > limit)
                continue;
            visit(u);
        }
    }
    --sWalk.depth;
}
} // namespace

// A target unit wins over the target point stored in the path. With neither a target nor a path, x
// and y are left as they were, so callers set them beforehand.
bool SkillsSrvGetTargetPosition(SGAMEDATA* game, Unit* unit, std::int32_t* x, std::int32_t* y)
{
    if (!game || !unit || !x || !y)
        return false;
    if (Unit* target = SUnitGetActionTarget(game, unit))
    {
        *x = UnitsGetX(target);
        *y = UnitsGetY(target);
    }
    else
    {
        DynamicPath* path = UnitsGetPath(unit);
        if (!path)
            return false;
        *x = PathGetTargetX(path);
        *y = PathGetTargetY(path);
    }
    // Zero in either coordinate means no target. The outputs have been written by then, so they
    // may be used only when this returns true.
    return *x != 0 && *y != 0;
}

// The tests run from the unit's own type, mode and flags to those that need an actor. The caster
// may be null: tests on the unit alone still work, while Ally, CanAttack, InMelee and LineFree
// then refuse.
bool SkillsCanAffectUnit(Unit* caster, Unit* unit, std::uint32_t filter)
{
    if (!unit || unit->unitType >= kUnitTypes || !sTypeAdmitted(unit, filter))
        return false;
    if (!sDeadFilter(unit, filter & SkillsFilter::Dead))
        return false;
    if (unit->unitType == UNIT_MONSTER)
    {
        if ((filter & SkillsFilter::NoBosses) && MonstersIsBoss(nullptr, unit))
            return false;
        if ((filter & SkillsFilter::NoPrimeEvils) && MonstersIsPrimeEvil(unit))
            return false;
    }
    if ((filter & SkillsFilter::Flag4) && !(unit->flags & 0x4))
        return false;
    if ((filter & SkillsFilter::Flag8) && !(unit->flags & 0x8))
        return false;
    // A unit with no room passes this test, because sIsTown answers false for null.
    if ((filter & SkillsFilter::NotInTown) && sIsTown(UnitsGetRoom(unit)))
        return false;
    // A missile stands for its owner in the relation and reach tests; without one it fails them.
    Unit* actor = caster;
    SGAMEDATA* game = caster ? caster->game : unit->game;
    const std::uint32_t relation = SkillsFilter::Ally | SkillsFilter::CanAttack | SkillsFilter::InMelee;
    if (actor && actor->unitType == UNIT_MISSILE && (filter & (relation | SkillsFilter::LineFree)))
    {
        actor = game ? SUnitGetInteractUnit(game, caster) : nullptr;
        // With LineFree alone a missing owner is not refused here but further down, where the
        // trace finds no room to start from.
        if (!actor && (filter & relation))
            return false;
    }
    if (filter & SkillsFilter::Ally)
    {
        if (!actor || !SUnitIsAlly(game, actor, unit))
            return false;
        // Monsters flagged as NPCs are refused under Ally even when SUnitIsAlly accepts them.
        if (const MonStatsRecord* row = sMonRow(unit); row && (row->dwFlags & MONSTATS_FLAG_NPC))
            return false;
    }
    if ((filter & SkillsFilter::CanAttack) && (!actor || !SUnitCanAttack(game, actor, unit)))
        return false;
    if ((filter & SkillsFilter::InMelee) && (!actor || !UnitsIsInMeleeRange(actor, unit, 0)))
        return false;
    if ((filter & SkillsFilter::NoState86) && StatesHasState(unit, kStateUntouchable))
        return false;
    // Both ends need a room, and any non-zero trace result refuses the unit. For a missile the
    // line starts at its owner, not at the missile.
    if (filter & SkillsFilter::LineFree)
    {
        DungeonRoom* from = actor ? UnitsGetRoom(actor) : nullptr;
        if (!from || !UnitsGetRoom(unit))
            return false;
        const CollisnPoint start{UnitsGetX(actor), UnitsGetY(actor)};
        CollisnPoint end{UnitsGetX(unit), UnitsGetY(unit)};
        if (CollisnTraceLine(from, &start, &end, kLineMask) != 0)
            return false;
    }
    return true;
}

// Walks the rooms near the caster, even when x and y lie elsewhere, and leaves out the caster
// itself. The result counts the callbacks that returned non-zero, not the units visited.
std::int32_t SkillsCountCallbacksInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                                          std::int32_t radius, std::uint32_t filter, SkillsUnitCallback callback,
                                          void* argument, int aura)
{
    if (!game || !caster || !callback || radius < 1)
        return 0;
    DungeonRoom* room = UnitsGetRoom(caster);
    if (!room)
        return 0;
    sCentre(caster, &x, &y);
    // Zero stands for the default filter here, as it would otherwise admit no unit type. This
    // happens before the walk so that the room test and the unit test see the same bits.
    if (filter == 0)
        filter = SkillsFilter::Default;
    SkillsSearchContext context{game, caster, 0, argument};
    sWalkRooms(game, room, caster, x, y, radius, filter,
               [&](Unit* u)
               {
        if (!SkillsCanAffectUnit(caster, u, filter))
            return;
        // The aura switch drops only monsters whose row carries the no-aura flag; other unit types
        // are unaffected.
        if (aura)
            if (const MonStatsRecord* row = sMonRow(u); row && (row->dwFlags & MONSTATS_FLAG_NOAURA))
                return;
        if (callback(&context, u))
            ++context.count;
    });
    return context.count;
}

void SkillsForEachUnitInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y, std::int32_t radius,
                               std::uint32_t filter, SkillsUnitCallback callback, void* argument, int aura)
{
    SkillsCountCallbacksInRadius(game, caster, x, y, radius, filter, callback, argument, aura);
}

// Runs a radius callback on one unit, which is also the context's caster. No filter is applied, so
// the caller decides whether the unit qualifies. It can serve for the caster, which the radius
// walk skips.
std::int32_t SkillsCallUnitCallback(SGAMEDATA* game, Unit* unit, SkillsUnitCallback callback, void* argument)
{
    if (!callback)
        return 0;
    SkillsSearchContext context{game, unit, 0, argument};
    return callback(&context, unit);
}

// Unlike the walk around the caster, this one starts from the room that holds the target point and
// does not skip the caster, who is visited if the filter admits him. The filter is used as given,
// with no default for zero. True means the walk ran, even if it met no unit.
bool SkillsForEachUnitAtTarget(SGAMEDATA* game, std::uint32_t filter, Unit* caster, std::int32_t radius,
                               void (*callback)(Unit* unit, void* argument), void* argument)
{
    std::int32_t x = 0, y = 0;
    if (!game || !caster || !callback || !SkillsSrvGetTargetPosition(game, caster, &x, &y))
        return false;
    DungeonRoom* own = UnitsGetRoom(caster);
    if (!own)
        return false;
    DungeonRoom* room = nullptr;
    if (DungeonRectContains(&own->subtileRect, x, y))
        room = own;
    for (std::uint32_t i = 0; !room && i < own->nearCount; ++i)
        if (own->nearRooms[i] && DungeonRectContains(&own->nearRooms[i]->subtileRect, x, y))
            room = own->nearRooms[i];
    // The point lies neither in the caster's room nor in one near it, so there is no room to walk
    // from.
    if (!room)
        return false;
    sWalkRooms(game, room, nullptr, x, y, radius, filter,
               [&](Unit* u)
               {
        if (SkillsCanAffectUnit(caster, u, filter))
            callback(u, argument);
    });
    return true;
}

namespace
{
struct NearestSearch
{
    bool (*predicate)(SGAMEDATA*, Unit*);
    Unit* best;
    std::int64_t bestDistance;
};

// Distance is measured from the caster, and only a strictly smaller one replaces the best, so the
// first unit met wins a tie: with 25, 9, 9 the second is kept. A null predicate accepts every
// unit.
std::int32_t sKeepNearest(SkillsSearchContext* context, Unit* unit)
{
    auto* search = static_cast<NearestSearch*>(context->argument);
    if (search->predicate && !search->predicate(context->game, unit))
        return 0;
    const std::int64_t d = PathDistanceSquared(UnitsGetX(context->caster), UnitsGetY(context->caster),
                                               UnitsGetX(unit), UnitsGetY(unit));
    if (d < search->bestDistance)
    {
        search->best = unit;
        search->bestDistance = d;
    }
    return 1;
}

std::int32_t sCountAll(SkillsSearchContext*, Unit*) { return 1; }

struct NextByIdSearch
{
    std::uint32_t lastId;
    Unit* above;
    Unit* atOrBelow;
    std::int32_t seen;
};

// Keeps two candidates in one pass, whatever order the units come in: the lowest id above lastId,
// and the lowest id among the rest for when the search has to wrap round.
std::int32_t sKeepNextById(SkillsSearchContext* context, Unit* unit)
{
    auto* s = static_cast<NextByIdSearch*>(context->argument);
    ++s->seen;
    if (unit->unitId > s->lastId)
    {
        if (!s->above || unit->unitId < s->above->unitId)
            s->above = unit;
    }
    else if (!s->atOrBelow || unit->unitId < s->atOrBelow->unitId)
        s->atOrBelow = unit;
    return 1;
}
} // namespace

Unit* SkillsFindNearestUnit(SGAMEDATA* game, Unit* caster, std::int32_t radius,
                            bool (*predicate)(SGAMEDATA*, Unit*))
{
    // The starting distance is a squared one, so a unit must be closer than about 46340 to be
    // chosen. If none qualifies, best stays null and is returned as such.
    NearestSearch search{predicate, nullptr, 0x7FFFFFFF};
    SkillsForEachUnitInRadius(game, caster, 0, 0, radius, SkillsFilter::Nearest, sKeepNearest, &search, 0);
    return search.best;
}

// sCountAll answers 1 for each unit, so the callback count becomes the number of units that pass
// the filter, without the caster.
std::int32_t SkillsCountUnitsInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                                      std::int32_t radius, std::uint32_t filter)
{
    return SkillsCountCallbacksInRadius(game, caster, x, y, radius, filter | SkillsFilter::SearchAdd, sCountAll,
                                        nullptr, 0);
}

// Steps through the units in id order when the caller passes back the last id it got. With ids 4,
// 9 and 12, lastId 9 gives 12 and lastId 12 wraps to 4. A lone unit is returned again each time,
// and null means none was found. count receives all units seen, on both sides of lastId.
Unit* SkillsFindUnitInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y, std::int32_t radius,
                             std::uint32_t filter, std::uint32_t lastId, std::int32_t* count)
{
    NextByIdSearch s{lastId, nullptr, nullptr, 0};
    SkillsForEachUnitInRadius(game, caster, x, y, radius, filter | SkillsFilter::SearchAdd, sKeepNextById, &s, 0);
    if (count)
        *count = s.seen;
    return s.above ? s.above : s.atOrBelow;
}

namespace
{
constexpr std::int32_t kCorpseRadius = 10;
constexpr std::uint32_t kCorpseFilter = SkillsFilter::Dead | SkillsFilter::Monsters;
constexpr std::uint32_t kCorpseSelectable = 1u << 7; // monstats2 corpseSel

// Search and filter share one allocation, so the filter keeps its address beside the search that
// is given a pointer to it.
struct UnitSearchRecord
{
    UnitFindSearch search; // first: the record is handed out as the search
    UnitFindFilter filter;
};

// The room of the point: the caster's own when it holds it, else the first near room that does.
DungeonRoom* sRoomOfPoint(Unit* caster, std::int32_t x, std::int32_t y)
{
    DungeonRoom* own = caster ? UnitsGetRoom(caster) : nullptr;
    if (!own)
        return nullptr;
    if (DungeonRectContains(&own->subtileRect, x, y))
        return own;
    for (std::uint32_t i = 0; i < own->nearCount; ++i)
        if (own->nearRooms[i] && DungeonRectContains(&own->nearRooms[i]->subtileRect, x, y))
            return own->nearRooms[i];
    return nullptr;
}

// Allocates, sets up and runs a search in one go. The caller owns the record and gives it back
// through SkillsFreeUnitSearch; null means the allocation failed.
UnitSearchRecord* sStartSearch(DungeonRoom* room, Unit* caster, std::uint32_t filter, std::int32_t x,
                               std::int32_t y, std::int32_t radius,
                               int (*reject)(Unit*, UnitFindFilter*) = nullptr)
{
    auto* record = static_cast<UnitSearchRecord*>(POOL_ALLOC(0, sizeof(UnitSearchRecord), 0));
    if (!record)
        return nullptr;
    // Pool memory is not constructed, so the filter is cleared before the fields below are filled
    // in.
    record->filter = {};
    // SkillsFilter bits go to the unit search unchanged, so both flag sets must agree on their
    // values. The callback bit is added only when there is a function to call.
    record->filter.filterFlags = filter | (reject ? std::uint32_t{UNITFIND_REJECT_CALLBACK} : 0u);
    record->filter.skipUnit = caster;
    record->filter.x = x;
    record->filter.y = y;
    record->filter.radius = radius;
    record->filter.reject = reject;
    UnitFindsInitSearch(0, &record->search, room, x, y, radius, nullptr, &record->filter);
    // Set before the run, which receives nothing but the search. Only the town-room bit is passed
    // on at this level; the full set is in the filter.
    record->search.searchFlags = filter & UNITFIND_SKIP_TOWN_ROOMS;
    UnitFindsRunSearch(&record->search);
    return record;
}

// What a search found, by type and id: the callbacks that follow may remove units.
std::vector<UnitRef> sFound(UnitFindSearch* search)
{
    std::vector<UnitRef> refs;
    for (std::uint32_t i = 0; search && i < search->count; ++i)
        if (Unit* u = search->results[i])
            refs.push_back({u->unitType, u->unitId});
    return refs;
}

// The answer is inverted, as it is a reject callback: 0 keeps the unit and 1 drops it. A monster
// still dying is dropped, and so is one whose monstats or monstats2 row is missing.
int sNotACorpse(Unit* unit, UnitFindFilter*)
{
    if (unit->unitType != UNIT_MONSTER || unit->mode != kMonsterDead || StatesHasUdeadState(unit))
        return 1;
    const MonStatsRecord* row = sMonRow(unit);
    const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
    return looks && (looks->dwFlags & kCorpseSelectable) ? 0 : 1;
}
} // namespace

// Searches from the caster's room with the default filter. The caller must hand the result to
// SkillsFreeUnitSearch, since it is the front of a larger record.
UnitFindSearch* SkillsStartUnitSearch(SGAMEDATA* game, Unit* caster, std::int32_t radius, std::int32_t x,
                                      std::int32_t y)
{
    DungeonRoom* room = caster ? UnitsGetRoom(caster) : nullptr;
    if (!game || !room)
        return nullptr;
    UnitSearchRecord* record = sStartSearch(room, caster, SkillsFilter::Default, x, y, radius);
    return record ? &record->search : nullptr;
}

void SkillsFreeUnitSearch(SGAMEDATA*, UnitFindSearch* search)
{
    if (!search)
        return;
    // What the search holds is released first, while the record is still readable. The cast back
    // is valid only for searches made by sStartSearch, where the search is the record's first
    // member.
    UnitFindsFreeSearch(search);
    POOL_FREE(0, reinterpret_cast<UnitSearchRecord*>(search));
}

namespace
{
// The units around a point by type and id, the search already freed: the callbacks that
// follow may remove units, so each is looked up again before its call.
std::vector<UnitRef> sSearchAround(SGAMEDATA* game, Unit* caster, std::uint32_t filter, std::int32_t x,
                                   std::int32_t y, std::int32_t radius)
{
    DungeonRoom* room = sRoomOfPoint(caster, x, y);
    UnitSearchRecord* record = room ? sStartSearch(room, caster, filter, x, y, radius) : nullptr;
    if (!record)
        return {};
    // The ids are copied out before the free, which takes the result list away.
    std::vector<UnitRef> found = sFound(&record->search);
    SkillsFreeUnitSearch(game, &record->search);
    return found;
}
} // namespace

void SkillsForEachUnitFound(SGAMEDATA* game, std::uint32_t filter, Unit* caster, void* argument,
                            std::int32_t radius, void (*callback)(SGAMEDATA*, Unit*, Unit*, void*))
{
    std::int32_t x = 0, y = 0;
    if (!game || !caster || !callback || !SkillsSrvGetTargetPosition(game, caster, &x, &y))
        return;
    // The whole list is built before the first call. A unit removed by an earlier callback is no
    // longer found and is passed over, but one that has merely moved is still called, as position
    // is not tested again.
    for (const UnitRef& ref : sSearchAround(game, caster, filter, x, y, radius))
        if (Unit* u = SUnitFindUnit(game, ref.type, ref.id))
            callback(game, caster, u, argument);
}

// The first parameter is the radius at level 1 and the second is added for each further level:
// with 4 and 2, level 3 gives 4 + 2 * 2 = 8. An unknown skill or a level below 1 gives 0.
std::int32_t SkillsGetAreaRadius(std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row =
        skillId >= 0 && skillId < DataTblsGetSkillsCount() ? DataTblsGetSkillsRecord(skillId) : nullptr;
    if (!row || level < 1)
        return 0;
    // Computed in 64 bits so that a high level cannot overflow before the clamp, which turns a
    // negative sum into 0 and caps the radius at 32767.
    const std::int64_t r = std::int64_t{row->nParam[0]} + std::int64_t{level - 1} * row->nParam[1];
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 0, 0x7FFF));
}

void SkillsRunAreaEffect(SGAMEDATA* game, const SkillsAreaRequest* request)
{
    if (!game || !request || !request->callback || !request->caster)
        return;
    // A radius of 0 in the request asks for the skill's own radius at that level; any other value
    // overrides it.
    const std::int32_t radius =
        request->radius ? request->radius : SkillsGetAreaRadius(request->skillId, request->level);
    for (const UnitRef& ref :
         sSearchAround(game, request->caster, request->filter, request->x, request->y, radius))
        if (Unit* u = SUnitFindUnit(game, ref.type, ref.id))
            request->callback(game, request->caster, u, request->level, request->argument);
}

void SkillsRunAreaEffectArgs(SGAMEDATA* game, std::uint32_t filter, std::int32_t x, std::int32_t y, Unit* caster,
                             std::int32_t skillId, std::int32_t level, SkillsAreaFn callback)
{
    // The 0 is the radius, which makes SkillsRunAreaEffect work it out from skillId and level. The
    // callback gets a null argument.
    const SkillsAreaRequest request{filter, caster, skillId, x, y, 0, level, nullptr, callback};
    SkillsRunAreaEffect(game, &request);
}

// Searches around centre, while caster is the unit the search is told to skip. The level only has
// to be at least 1; it does not widen the fixed radius.
Unit* SkillsFindCorpseNear(Unit* caster, Unit* centre, std::int32_t, std::int32_t level)
{
    DungeonRoom* room = centre ? UnitsGetRoom(centre) : nullptr;
    if (!caster || !room || level < 1)
        return nullptr;
    UnitSearchRecord* record = sStartSearch(room, caster, kCorpseFilter, UnitsGetX(centre), UnitsGetY(centre),
                                            kCorpseRadius, sNotACorpse);
    if (!record)
        return nullptr;
    // Takes the first result, which need not be the nearest. It is read before the search is
    // freed, and the caller does not own the unit.
    Unit* found = record->search.count ? record->search.results[0] : nullptr;
    SkillsFreeUnitSearch(caster->game, &record->search);
    return found;
}
