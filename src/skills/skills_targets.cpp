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
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kPlayerDying = 0, kPlayerDead = 17;
constexpr std::uint32_t kMonsterDying = 0, kMonsterDead = 12;
constexpr std::int32_t kStateUntouchable = 86;
constexpr std::uint32_t kLineMask = 0x4;
constexpr std::uint32_t kUnitTypes = 5;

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

bool sIsTown(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}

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

bool sTypeAdmitted(Unit* unit, std::uint32_t filter)
{
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
        return filter & SkillsFilter::Players;
    case UNIT_MONSTER:
        if (!(filter & SkillsFilter::Monsters))
            return false;
        return !(filter & SkillsFilter::UndeadOnly) || MonstersIsUndead(unit);
    case UNIT_OBJECT:
        return filter & SkillsFilter::Objects;
    case UNIT_MISSILE:
    {
        if (!(filter & SkillsFilter::Missiles))
            return false;
        const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
        return row && !(row->wFlags & MISSILES_FLAG_EXPLOSION);
    }
    case UNIT_ITEM:
        return filter & SkillsFilter::Items;
    default:
        return false;
    }
}

const MonStatsRecord* sMonRow(Unit* unit)
{
    return unit->unitType == UNIT_MONSTER ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                          : nullptr;
}

bool sOverlaps(const DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t radius)
{
    const DrlgRect& r = room->subtileRect;
    return x + radius >= r.x && x - radius < r.x + r.width && y + radius >= r.y && y - radius < r.y + r.height;
}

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
    const std::int64_t limit = std::int64_t{radius} * radius;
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
            if (!u || u == skip || UnitsGetRoom(u) != near)
                continue;
            if (PathDistanceSquared(x, y, UnitsGetX(u), UnitsGetY(u)) > limit)
                continue;
            visit(u);
        }
    }
    --sWalk.depth;
}
} // namespace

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
    return *x != 0 && *y != 0;
}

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
    if ((filter & SkillsFilter::NotInTown) && sIsTown(UnitsGetRoom(unit)))
        return false;
    // A missile stands for its owner in the relation and reach tests; without one it fails them.
    Unit* actor = caster;
    SGAMEDATA* game = caster ? caster->game : unit->game;
    const std::uint32_t relation = SkillsFilter::Ally | SkillsFilter::CanAttack | SkillsFilter::InMelee;
    if (actor && actor->unitType == UNIT_MISSILE && (filter & (relation | SkillsFilter::LineFree)))
    {
        actor = game ? SUnitGetInteractUnit(game, caster) : nullptr;
        if (!actor && (filter & relation))
            return false;
    }
    if (filter & SkillsFilter::Ally)
    {
        if (!actor || !SUnitIsAlly(game, actor, unit))
            return false;
        if (const MonStatsRecord* row = sMonRow(unit); row && (row->dwFlags & MONSTATS_FLAG_NPC))
            return false;
    }
    if ((filter & SkillsFilter::CanAttack) && (!actor || !SUnitCanAttack(game, actor, unit)))
        return false;
    if ((filter & SkillsFilter::InMelee) && (!actor || !UnitsIsInMeleeRange(actor, unit, 0)))
        return false;
    if ((filter & SkillsFilter::NoState86) && StatesHasState(unit, kStateUntouchable))
        return false;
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
    if (filter == 0)
        filter = SkillsFilter::Default;
    SkillsSearchContext context{game, caster, 0, argument};
    sWalkRooms(game, room, caster, x, y, radius, filter,
               [&](Unit* u)
               {
        if (!SkillsCanAffectUnit(caster, u, filter))
            return;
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

std::int32_t SkillsCallUnitCallback(SGAMEDATA* game, Unit* unit, SkillsUnitCallback callback, void* argument)
{
    if (!callback)
        return 0;
    SkillsSearchContext context{game, unit, 0, argument};
    return callback(&context, unit);
}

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
    NearestSearch search{predicate, nullptr, 0x7FFFFFFF};
    SkillsForEachUnitInRadius(game, caster, 0, 0, radius, SkillsFilter::Nearest, sKeepNearest, &search, 0);
    return search.best;
}

std::int32_t SkillsCountUnitsInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                                      std::int32_t radius, std::uint32_t filter)
{
    return SkillsCountCallbacksInRadius(game, caster, x, y, radius, filter | SkillsFilter::SearchAdd, sCountAll,
                                        nullptr, 0);
}

Unit* SkillsFindUnitInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y, std::int32_t radius,
                             std::uint32_t filter, std::uint32_t lastId, std::int32_t* count)
{
    NextByIdSearch s{lastId, nullptr, nullptr, 0};
    SkillsForEachUnitInRadius(game, caster, x, y, radius, filter | SkillsFilter::SearchAdd, sKeepNextById, &s, 0);
    if (count)
        *count = s.seen;
    return s.above ? s.above : s.atOrBelow;
}
