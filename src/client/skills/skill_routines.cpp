// The kit the start and do functions share: where a skill aims, its creators, the unit
// search and the fixed patterns (ring, spread, scatters) whose numbers match the server's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "client/act/roster.h"
#include "client/missiles/missile_kit.h"
#include "client/skills/client_skills.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "client/looks/unit_gfx_info.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/items/equipment_rules.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/items/inventory.h"
#include "model/paths/line_trace.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "tables/composit.h"
#include "tables/missiles.h"
#include "tables/skills.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

using namespace missile_kit;

namespace
{
// Indexed by direction / 8: a step of 2 along an axis or of 1 on both axes. Direction 20 gives
// sector 2, which is (-2, 0).
constexpr std::int32_t kStepX[8] = {0, -1, -2, -1, 0, 1, 2, 1};
constexpr std::int32_t kStepY[8] = {2, 1, 0, -1, -2, -1, 0, 1};
// In a ring of this class with no second class, MISSILE_F_NO_LIGHT is toggled before each
// creation, so missiles 0, 2, 4 and so on carry it and the odd ones do not.
constexpr std::int32_t kNoLightRingClass = 176;

// Squared distance, compared with squared limits so no root is needed. The 64-bit arguments keep
// ordinary products from overflowing 32 bits.
std::int64_t sDist2(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// The seed's next value below n (a mask for a power of two); 0 for n below 1.
std::int32_t sDraw(Seed* seed, std::int64_t n)
{
    // The seed steps before n is checked, so a draw uses up one value even when the result is 0.
    const std::uint32_t v = SeedStep(seed);
    if (n < 1)
        return 0;
    // Capping n keeps the result inside a signed 32-bit value. With n = 8 the draw is v & 7, with
    // n = 6 it is v % 6.
    const auto un = static_cast<std::uint32_t>(std::min<std::int64_t>(n, 0x7FFFFFFF));
    return static_cast<std::int32_t>((un & (un - 1)) == 0 ? v & (un - 1) : v % un);
}

// Mode 0 counts as dead here together with 17 for a player or 12 for other types. The 0x1000 test
// in ClientSkillsTestUnitKind accepts just the second of the two.
bool sDead(const CUnit* u)
{
    if (u->type == CUNIT_PLAYER)
        return u->mode == 0 || u->mode == 17;
    return u->mode == 0 || u->mode == 12;
}

bool sInTownRoom(const CUnit* u) { return u->room && DungeonIsTownRoom(u->room); }

// A monster's reach comes from its looks row. Other unit types, and monsters lacking either row,
// get 1.
std::int32_t sMeleeRange(const CUnit* u)
{
    if (u->type != CUNIT_MONSTER)
        return 1;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    const MonStats2Record* looks = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
    return looks ? looks->nMeleeRng : 1;
}

// Used as the creation callback of the square scatter. The mask wraps the argument into the 64
// directions, and a missile without data is left as it is.
void sSetDirectionCallback(CUnit* missile, std::uint32_t direction)
{
    if (MissileGetData(missile))
        PathSetDirection(Path(missile), static_cast<std::int32_t>(direction & 63));
}

// A search hit held by key instead of by pointer, so it can be looked up again after callbacks
// have run. The local flag chooses the store, and room is the index in the search's room list,
// used for sorting.
struct Found
{
    std::uint32_t type, id;
    bool local;
    std::size_t room;
};

// Gathers units that lie in the searcher's room or its near rooms, fall within the radius and pass
// ClientSkillsTestUnitKind. The rooms come from the searcher, not from the centre, so a distant
// centre does not bring its own rooms into the search. No searcher, no room or a radius of 0 or
// less adds nothing.
void sCollect(CUnit* searcher, std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t mask,
              int skipNoAura, std::vector<Found>* out)
{
    if (!searcher || radius <= 0 || !searcher->room)
        return;
    // A zero in either coordinate means no centre was given, and both are then replaced by the
    // searcher's position.
    if (cx == 0 || cy == 0)
        cx = searcher->x, cy = searcher->y;
    // The searcher's room takes index 0 and is skipped in the near list, so it stands once and its
    // units sort first.
    std::vector<DungeonRoom*> rooms{searcher->room};
    DungeonRoom** near = nullptr;
    std::uint32_t n = 0;
    DungeonGetNearRooms(searcher->room, &near, &n);
    for (std::uint32_t i = 0; near && i < n; ++i)
        if (near[i] && near[i] != searcher->room)
            rooms.push_back(near[i]);
    // Town rooms leave the list before the walk, even the searcher's own; units standing in them
    // then fail the room lookup.
    if (mask & 0x2000)
        std::erase_if(rooms, [](DungeonRoom* r) { return DungeonIsTownRoom(r); });
    // The visitor captures nothing and reaches its inputs through the void pointer, so they are
    // bundled here for the three walks.
    struct Ctx
    {
        CUnit* searcher;
        std::int64_t cx, cy, r2;
        std::uint32_t mask;
        int skipNoAura;
        const std::vector<DungeonRoom*>* rooms;
        std::vector<Found>* out;
    } ctx{searcher, cx, cy, std::int64_t{radius} * radius, mask, skipNoAura, &rooms, out};
    auto visit = [](CUnit* u, void* c)
    {
        auto* x = static_cast<Ctx*>(c);
        if (u == x->searcher || !u->room)
            return;
        const auto at = std::find(x->rooms->begin(), x->rooms->end(), u->room);
        // The edge of the circle is included: for radius 5, an offset of (3, 4) gives 25 and
        // stays, while (4, 4) gives 32 and is dropped.
        if (at == x->rooms->end() || sDist2(u->x, u->y, x->cx, x->cy) > x->r2)
            return;
        if (!ClientSkillsTestUnitKind(x->searcher, u, x->mask))
            return;
        if (x->skipNoAura && u->type == CUNIT_MONSTER)
            if (const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId)))
                if (m->dwFlags & MONSTATS_FLAG_NOAURA)
                    return;
        x->out->push_back(Found{u->type, u->id, (u->flags1 & CUNIT_F1_LOCAL) != 0,
                                static_cast<std::size_t>(at - x->rooms->begin())});
    };
    CUnitForEachMain(6, visit, &ctx);
    CUnitForEachLocal(CUNIT_MISSILE, visit, &ctx);
    CUnitForEachLocal(CUNIT_MONSTER, visit, &ctx);
    // The rooms in their order, and in a room its units by type and id: one order every run.
    std::sort(out->begin(), out->end(),
              [](const Found& a, const Found& b)
              {
        if (a.room != b.room)
            return a.room < b.room;
        if (a.type != b.type)
            return a.type < b.type;
        return a.id < b.id;
    });
}

// Looks in the store the hit came from. The unit may have gone since the search, so the result has
// to be checked before use.
CUnit* sFind(const Found& f) { return f.local ? FindClientUnit(f.id, f.type) : FindUnit(f.id, f.type); }
} // namespace

// Gives the spot a step ahead of the unit by its facing, from the sector tables. A unit without a
// path is treated as facing sector 0, giving (0, +2); no unit gives (0, 0).
void SkillsGetPointInFront(CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    *x = *y = 0;
    if (!unit)
        return;
    const CPlayerPath* path = CUnitGetPath(unit);
    const int sector = path ? (path->direction & 63) >> 3 : 0;
    *x = unit->x + kStepX[sector];
    *y = unit->y + kStepY[sector];
}

// Tries the target unit, then the unit's stored point, then the spot in front of it. The return
// value is 1 in every case, so callers detect failure by a zero coordinate.
std::int32_t SkillsGetTargetPosition(CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    *x = *y = 0;
    if (!unit)
        return 1;
    // Type 0 with id 0 means no target, as does a type above CUNIT_WARP.
    const CUnit* target = unit->targetType <= CUNIT_WARP && !(unit->targetType == 0 && unit->targetId == 0)
                              ? FindUnit(unit->targetId, unit->targetType)
                              : nullptr;
    if (target)
        *x = target->x, *y = target->y;
    else
        *x = unit->pointX, *y = unit->pointY;
    // One zero coordinate is enough to discard the point, whether it came from a target or from
    // the stored point.
    if (*x == 0 || *y == 0)
        SkillsGetPointInFront(unit, x, y);
    return 1;
}

// Lengthens a short step to at least 4 while keeping its direction. The second test sees the
// result of the first: (1, 0) becomes (4, 0) and stops there, (3, 0) skips the first and becomes
// (6, 0), and (0, 0) stays.
void ClientSkillsScaleStep(std::int32_t* x, std::int32_t* y)
{
    if (*x * *x + *y * *y < 4)
        *x *= 4, *y *= 4;
    if (*x * *x + *y * *y < 16)
        *x *= 2, *y *= 2;
}

// Turns (x, y) into (y, -x) and halves it until its squared length is 3 or less. For (10, 4): (4,
// -10), (2, -5), (1, -2), (0, -1). A halving needs a component of 2 or more, so a nonzero step
// does not shrink to nothing.
void ClientSkillsShrinkPerpendicular(std::int32_t* x, std::int32_t* y)
{
    std::int64_t nx = *y, ny = -std::int64_t{*x};
    if (nx * nx + ny * ny >= 4)
        while (nx * nx + ny * ny > 3)
            nx /= 2, ny /= 2;
    *x = static_cast<std::int32_t>(nx), *y = static_cast<std::int32_t>(ny);
}

// The position lookup accepts a null unit and leaves zeros, which is why the unit can be tested
// after it. A zero coordinate means there is nothing to aim at and no missile is made.
CUnit* SkillsCreateMissileAtTarget(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level)
{
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    if (!unit || tx == 0 || ty == 0)
        return nullptr;
    return CreateMissileAt(unit, classId, tx, ty, skill, level);
}

// The target must lie within 100 units: a squared distance of 10000 passes and 10001 is refused.
CUnit* ClientSkillsCreateMissileInRange(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level)
{
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    if (!unit || tx == 0 || ty == 0 || sDist2(unit->x, unit->y, tx, ty) >= 10001)
        return nullptr;
    return CreateClientMissileArgs(unit, classId, tx, ty, skill, level);
}

// Starts the missile at the unit's position plus (dx, dy). The given target counts when both its
// coordinates are nonzero; otherwise the unit's own target is used, and null comes back if that
// has a zero coordinate too.
CUnit* ClientSkillsCreateDoMissile(std::int32_t classId, CUnit* unit, std::int32_t skill, std::int32_t level,
                                   std::int32_t dx, std::int32_t dy, std::int32_t targetX, std::int32_t targetY)
{
    if (!unit)
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = unit, p.source = unit;
    // The sum is formed in 64 bits and clamped, so a large offset cannot wrap the start point
    // round.
    p.x = Clamp32(std::int64_t{unit->x} + dx), p.y = Clamp32(std::int64_t{unit->y} + dy);
    p.classId = classId, p.skill = skill, p.level = level;
    if (targetX != 0 && targetY != 0)
        p.targetX = targetX, p.targetY = targetY;
    else
        SkillsGetTargetPosition(unit, &p.targetX, &p.targetY);
    if (p.targetX == 0 || p.targetY == 0)
        return nullptr;
    return CreateClientMissile(p);
}

// Null covers a missing unit, a missing inventory and an inventory that reports no hand weapon.
// The location and in-use outputs are required by the call but not used.
Unit* ClientSkillsGetWeaponInUse(CUnit* unit)
{
    Inventory* inv = unit ? CItemsInventory(unit, false) : nullptr;
    Unit* item = nullptr;
    std::int32_t location = 0;
    int inUse = 0;
    if (!inv || !InventoryGetHandWeapon(inv, &item, &location, &inUse))
        return nullptr;
    return item;
}

bool ClientSkillsHasRangedWeaponClass(CUnit* unit)
{
    // A monster's class comes from its looks row, so an archer shoots as the server's does.
    if (!unit || (unit->type != CUNIT_PLAYER && unit->type != CUNIT_MONSTER))
        return false;
    // The trailing blank is part of each four-character code and must stay for the comparison to
    // match.
    const std::uint32_t code = GfxGetUnitWeaponClass(unit, -1);
    return code == CompositCode("bow ") || code == CompositCode("xbw ");
}

// Answers 1 for units that are not players and for a player with no weapon to check. For the rest,
// it looks for a stack in the hands and asks whether it has any quantity left.
int ClientSkillsHasAmmunition(CUnit* unit)
{
    if (!unit)
        return 0;
    if (unit->type != CUNIT_PLAYER)
        return 1;
    Inventory* inv = CItemsInventory(unit, false);
    Unit* weapon = ClientSkillsGetWeaponInUse(unit);
    // A bow held without its quiver is no usable weapon, yet it shoots nothing: the server's
    // check finds no ammunition for it either.
    if (!weapon && inv && ClientSkillsHasRangedWeaponClass(unit))
        for (std::int32_t hand : {4, 5})
            if (Unit* held = InventoryGetItemAtBodyLoc(inv, hand); held && ItemsGetShootsType(held) != 0)
            {
                weapon = held;
                break;
            }
    if (!weapon)
        return 1;
    if (!inv)
        return 0;
    // From here the check splits: a shooting weapon may draw on a stack in either hand, while
    // another weapon has to be the stack itself.
    const bool shoots = ItemsGetShootsType(weapon) != 0;
    const CSkill* used = CSkillsGetUsedSkill(unit);
    // With skill 0 in use, a shooting weapon that has its own arrow level passes without any
    // quantity check.
    if (shoots && used && used->id == 0 && StatsGetUnitStat(weapon, kStatArrowLevel, 0) > 0)
        return 1;
    // For a weapon that does not shoot, an item in the other hand is refused even if it stacks,
    // since it is not the weapon being used.
    auto usable = [&](Unit* item)
    {
        if (!item || (!shoots && item != weapon))
            return false;
        return ItemsIsStackable(item) || ItemsIsThrowable(item) || StatsGetUnitStat(item, kStatThrowable, 0) > 0;
    };
    // Location 4 is tried before 5. With a bow that does not stack in 4 and a quiver in 5, the
    // quiver is chosen; with no usable item in either, the answer is 0.
    Unit* chosen = InventoryGetItemAtBodyLoc(inv, 4);
    if (!usable(chosen))
    {
        chosen = InventoryGetItemAtBodyLoc(inv, 5);
        if (!usable(chosen))
            return 0;
    }
    return ItemsHasQuantity(chosen) ? 1 : 0;
}

// A monster is judged by its owner, and an owner id of 0 means no party. The searcher's id is used
// as it stands, without such a mapping.
int ClientSkillsIsPartyMember(CUnit* searcher, CUnit* unit)
{
    if (!searcher || !unit)
        return 0;
    std::uint32_t id = unit->id;
    if (unit->type == CUNIT_MONSTER)
        id = RosterPetsGetOwnerId(unit->id);
    else if (unit->type != CUNIT_PLAYER)
        return 0;
    return id && RosterInSameParty(searcher->id, id) ? 1 : 0;
}

// The mask holds two kinds of bits. 0x1, 0x2, 0x8, 0x10 and 0x20 admit players, monsters,
// missiles, objects and items; the others narrow the choice further. A mask without a type bit
// therefore matches nothing, and a unit must pass every narrowing bit that is set.
int ClientSkillsTestUnitKind(CUnit* searcher, CUnit* unit, std::uint32_t mask)
{
    if (!searcher || !unit)
        return 0;
    const MonStatsRecord* mon = unit->type == CUNIT_MONSTER
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                    : nullptr;
    switch (unit->type)
    {
    case CUNIT_PLAYER:
    case CUNIT_MONSTER:
    {
        if (!(mask & (unit->type == CUNIT_PLAYER ? 0x1 : 0x2)))
            return 0;
        const bool dead = sDead(unit);
        const std::int32_t deadMode = unit->type == CUNIT_PLAYER ? 17 : 12;
        // Bit 0x1000 reverses the test: it asks for the dead mode itself, where otherwise the dead
        // are refused. A unit in mode 0 fails either way.
        if ((mask & 0x1000) ? unit->mode != deadMode : dead)
            return 0;
        if (unit->type == CUNIT_MONSTER)
        {
            // A monster without a row has no flags, so it fails the undead test of 0x4 but passes
            // the two exclusions after it.
            const std::uint32_t flags = mon ? mon->dwFlags : 0;
            if ((mask & 0x4) && !(flags & (MONSTATS_FLAG_LUNDEAD | MONSTATS_FLAG_HUNDEAD)))
                return 0;
            if ((mask & 0x4000) && (flags & MONSTATS_FLAG_BOSS))
                return 0;
            if ((mask & 0x40000) && (flags & MONSTATS_FLAG_PRIMEEVIL))
                return 0;
        }
        break;
    }
    case CUNIT_MISSILE:
    {
        if (!(mask & 0x8))
            return 0;
        // Explosions are left out even when missiles are asked for. A missile without a row is
        // kept.
        const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
        if (row && (row->wFlags & MISSILES_FLAG_EXPLOSION))
            return 0;
        break;
    }
    case CUNIT_OBJECT:
        if (!(mask & 0x10))
            return 0;
        break;
    case CUNIT_ITEM:
        if (!(mask & 0x20))
            return 0;
        break;
    default:
        return 0;
    }
    // The bits from here on apply to whichever unit types got through the switch.
    if ((mask & 0x80) && !(unit->flags1 & 0x4))
        return 0;
    if ((mask & 0x400) && !(unit->flags1 & 0x8))
        return 0;
    if ((mask & 0x100) && sInTownRoom(unit))
        return 0;
    if (mask & 0x10000)
    {
        // NPCs are refused before the party lookup, so one that has an owner in the party is still
        // not matched.
        if (mon && (mon->dwFlags & MONSTATS_FLAG_NPC))
            return 0;
        if (!ClientSkillsIsPartyMember(searcher, unit))
            return 0;
    }
    if ((mask & 0x8000) && !CanUnitAttackUnit(searcher, unit))
        return 0;
    // Reach is the melee range plus one, measured between positions without regard to size. A
    // range of 1 allows a squared distance up to 4, so exactly 2 units away still passes.
    if ((mask & 0x20000) && sDist2(searcher->x, searcher->y, unit->x, unit->y) >
                                std::int64_t{sMeleeRange(searcher) + 1} * (sMeleeRange(searcher) + 1))
        return 0;
    if ((mask & 0x80000) && CUnitHasState(unit, 86))
        return 0;
    // Asks for an unblocked line between the two units. It is the last test, so the trace runs
    // just for units that passed the rest, and either one lacking a room fails it.
    if (mask & 0x200)
    {
        if (!searcher->room || !unit->room)
            return 0;
        const CollisnPoint start{searcher->x, searcher->y};
        // A local copy, because the trace takes the end point by a pointer it may write through.
        CollisnPoint end{unit->x, unit->y};
        if (CollisnTraceLine(searcher->room, &start, &end, 0x4))
            return 0;
    }
    return 1;
}

// Runs fn on each hit in the sorted order. The search record passed along counts the calls that
// returned nonzero, so a callback can see how many were accepted before it.
void ClientSkillsForEachUnitInRadius(CUnit* searcher, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                                     std::uint32_t mask, ClientSkillSearchFn fn, void* data, int skipNoAura)
{
    if (!fn)
        return;
    // Ids first, callbacks after: a callback may create missiles or remove units.
    std::vector<Found> found;
    // A nonzero mask is taken exactly as given, with no bits added, unlike in the count and
    // next-unit searches below.
    sCollect(searcher, cx, cy, radius, mask ? mask : CLIENT_SKILL_DEFAULT_MASK, skipNoAura, &found);
    ClientSkillSearch search{searcher, 0, data};
    // Each unit is looked up just before its call, so one that an earlier callback removed is
    // skipped.
    for (const Found& f : found)
        if (CUnit* u = sFind(f))
            if (fn(&search, u))
                ++search.count;
}

// The fixed bits 0xA783 admit players and monsters and require 0x80, 0x100, 0x200, 0x400, 0x2000
// and 0x8000. The caller's mask can add types or restrictions but cannot lift these.
std::int32_t ClientSkillsCountUnitsInRadius(CUnit* searcher, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                                            std::uint32_t mask)
{
    std::vector<Found> found;
    sCollect(searcher, cx, cy, radius, mask | 0xA783, 0, &found);
    return static_cast<std::int32_t>(found.size());
}

// Steps through the units in range by id and wraps round at the end. With ids 3, 7 and 12, a
// lastId of 7 gives 12, 12 gives 3 and -1 gives 3. The search is redone on each call, so units may
// come and go between calls.
CUnit* SkillsFindNextUnitInRadius(CUnit* searcher, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                                  std::uint32_t mask, std::int32_t lastId, std::int32_t* count)
{
    std::vector<Found> found;
    // A nonzero mask gets 0xA280, which holds no type bit, so the caller has to name the types; a
    // zero mask brings players and monsters with it.
    sCollect(searcher, cx, cy, radius, mask ? mask | 0xA280 : 0xA783, 0, &found);
    if (count)
        *count = static_cast<std::int32_t>(found.size());
    const Found* next = nullptr;
    const Found* lowest = nullptr;
    // Ids are unsigned and lastId is signed, so both are compared in 64 bits; ids above 0x7FFFFFFF
    // then still sort as large.
    const std::int64_t last = lastId;
    for (const Found& f : found)
    {
        if (!lowest || f.id < lowest->id)
            lowest = &f;
        if (std::int64_t{f.id} > last && (!next || f.id < next->id))
            next = &f;
    }
    // With no higher id the lowest is taken again, so a lone unit is returned on each call. Null
    // means that nothing was found.
    const Found* pick = lastId == -1 ? lowest : (next ? next : lowest);
    return pick ? sFind(*pick) : nullptr;
}

// Point k of 64 on a circle of radius 30, cut towards zero: k = 0 gives (30, 0), 8 gives (21, 21)
// and 16 gives (0, 30). Larger k wraps round by the mask.
void ClientSkillsRingOffset(std::int32_t k, std::int32_t* x, std::int32_t* y)
{
    const double angle = 2.0 * 3.14159265358979323846 * (k & 63) / 64;
    *x = static_cast<std::int32_t>(std::trunc(30.0 * std::cos(angle)));
    *y = static_cast<std::int32_t>(std::trunc(30.0 * std::sin(angle)));
}

// Sends 64 missiles outwards from the centre unit's position, owned by owner. With a second class,
// about one in six is of that class instead, chosen by the owner's seed.
void ClientSkillsCreateMissileRing(CUnit* owner, CUnit* centre, std::int32_t classId, std::int32_t secondClass,
                                   std::int32_t skill, std::int32_t level, std::int32_t velocity)
{
    if (!owner || !centre)
        return;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
    p.x = centre->x, p.y = centre->y;
    p.owner = owner;
    p.classId = classId, p.skill = skill, p.level = level;
    if (velocity)
        p.flags |= MISSILE_F_VELOCITY, p.velocity = velocity;
    // Copied after the velocity is set, so both classes share it along with the start point.
    MissileCreateParams second = p;
    second.classId = secondClass;
    for (std::int32_t i = 0; i < 64; ++i)
    {
        MissileCreateParams* use = &p;
        if (secondClass >= 0)
        {
            // The seed steps once per missile, and only if there is a second class; changing that
            // would shift the owner's later draws.
            if (SeedStep(ClientSkillsUnitSeed(owner)) % 6 == 0)
                use = &second;
        }
        else if (classId == kNoLightRingClass)
            p.flags ^= MISSILE_F_NO_LIGHT;
        ClientSkillsRingOffset(i, &use->targetX, &use->targetY);
        CreateClientMissile(*use);
    }
}

// Writes up to count offsets and returns how many. The caller's array needs room for 40. After the
// first point, each round adds up to four mirrored pairs and one single point: count 10 is the
// first point, eight from the pairs, then (20, 0).
std::int32_t ClientSkillsSpreadOffsets(std::int32_t count, std::int32_t (*out)[2])
{
    // The offsets all lie about 20 from the centre: (18, 8) has a squared length of 388 and (20,
    // 0) has 400.
    static constexpr std::int32_t kA[7] = {8, 2, 11, 4, 13, 6, 9}, kB[7] = {18, 20, 17, 20, 15, 19, 18};
    static constexpr std::int32_t kAx[7] = {20, -20, 0, 0, 14, -14, -14}, kAy[7] = {0, 0, 20, -20, 14, 14, -14};
    static constexpr std::int32_t kSx[4] = {-1, 1, 1, -1}, kSy[4] = {-1, -1, 1, 1};
    // A calc that grows with level and items gives the count: above 40 makes 40, and
    // making stops once count missiles exist (the pairs may overshoot what is left).
    count = std::clamp(count, 0, 40);
    std::int32_t made = 0;
    auto put = [&](std::int32_t x, std::int32_t y)
    {
        if (made < count)
            out[made][0] = x, out[made][1] = y, ++made;
    };
    if (count == 0)
        return 0;
    put(14, -14);
    std::int32_t r = count - 1;
    for (int k = 0; k < 7 && r != 0 && made < count; ++k)
    {
        if (r > 0)
        {
            // Rounds up to whole pairs: 3 left gives 2 pairs, and put drops the fourth point. The
            // remainder then goes below zero, but the made < count test ends the loop.
            const std::int32_t pairs = std::min((r - 1) / 2 + 1, 4);
            for (std::int32_t j = 0; j < pairs; ++j)
            {
                put(kSx[j] * kB[k], kSy[j] * kA[k]);
                put(kSx[j] * kA[k], kSy[j] * kB[k]);
            }
            r -= 2 * pairs;
        }
        put(kAx[k], kAy[k]);
        --r;
    }
    return made;
}

void ClientSkillsFireMissileSpread(std::int32_t count, const MissileCreateParams& record)
{
    // The size must match the upper clamp in ClientSkillsSpreadOffsets; raising one alone would
    // overrun this array.
    std::int32_t offsets[40][2];
    const std::int32_t n = ClientSkillsSpreadOffsets(count, offsets);
    MissileCreateParams p = record;
    p.flags |= MISSILE_F_TARGET_OFFSET;
    for (std::int32_t i = 0; i < n; ++i)
    {
        p.targetX = offsets[i][0], p.targetY = offsets[i][1];
        CreateClientMissile(p);
        // Numbers the missiles from the record's starting value for the callback. It works on the
        // copy, so the caller's record stays as it was.
        ++p.callbackArgument;
    }
}

// Starts each missile at a random point of a square around the record's position and sends it
// along a diagonal. The seed gives one value for the first corner and two for each missile, and
// this order fixes the pattern.
void ClientSkillsScatterMissilesInSquare(CUnit* unit, const MissileCreateParams& record, std::int32_t half,
                                         std::int32_t count)
{
    static constexpr std::int32_t kCornerX[4] = {-16, -16, 16, 16}, kCornerY[4] = {-16, 16, 16, -16};
    Seed* seed = ClientSkillsUnitSeed(unit);
    if (!seed)
        return;
    std::uint32_t c = SeedStep(seed) & 3;
    // The side is twice half. With half 5, draws of 0 to 9 put starts from x - 5 to x + 4; with
    // half 0 all start at the record's point and nothing is drawn.
    const std::int64_t h2 = 2 * std::int64_t{std::max(half, 0)};
    const std::int64_t baseX = std::int64_t{record.x} - half, baseY = std::int64_t{record.y} - half;
    MissileCreateParams p = record;
    // The targets below are absolute positions, so an offset flag left over from the record has to
    // be cleared.
    p.flags = (p.flags | MISSILE_F_AT_XY | MISSILE_F_TARGET_XY) & ~MISSILE_F_TARGET_OFFSET;
    p.callback = sSetDirectionCallback;
    for (std::int32_t i = 0; i < std::min(count, 2048); ++i)
    {
        const std::int32_t ox = kCornerX[c], oy = kCornerY[c];
        c = (c + 1) & 3;
        std::int64_t sx = baseX, sy = baseY;
        if (h2 >= 1)
        {
            sx += sDraw(seed, h2);
            sy += sDraw(seed, h2);
        }
        p.x = Clamp32(sx), p.y = Clamp32(sy);
        p.targetX = Clamp32(sx + ox), p.targetY = Clamp32(sy + oy);
        // The corner index has already moved on here: the shot towards (-16, -16) gets direction
        // 16, and the one towards (16, -16) gets 0.
        p.callbackArgument = 16 * c;
        CreateClientMissile(p);
    }
}

// Aims missiles from the unit at random points of a square around its target. It returns 1 on
// every path, so the result does not tell whether any were made.
std::int32_t ClientSkillsScatterMissilesAroundTarget(CUnit* unit, std::int32_t classId, std::int32_t count,
                                                     std::int32_t half, std::int32_t skill, std::int32_t level)
{
    if (!unit)
        return 1;
    std::int32_t tx = 0, ty = 0;
    if (unit->type == CUNIT_MISSILE)
    {
        // A missile's scatter aims at its owner's target.
        CUnit* owner = FindLinkedUnit(unit);
        if (!owner || !MissileGetData(unit))
            return 1;
        SkillsGetTargetPosition(owner, &tx, &ty);
    }
    else
        SkillsGetTargetPosition(unit, &tx, &ty);
    if (tx == 0 || ty == 0)
        return 1;
    // This restarts the unit's own seed, not a copy, so the same target x repeats the same draws
    // and later users of the seed continue from here.
    Seed* seed = ClientSkillsUnitSeed(unit);
    // Seeded from the target's x, so the client picks the server's points.
    SeedInitLow(seed, static_cast<std::uint32_t>(tx));
    const std::int64_t h2 = 2 * std::int64_t{std::max(half, 0)};
    for (std::int32_t i = 0; i < std::min(count, 64); ++i)
    {
        std::int64_t px = std::int64_t{tx} - half, py = std::int64_t{ty} - half;
        if (h2 > 0)
        {
            px += sDraw(seed, h2);
            py += sDraw(seed, h2);
        }
        else
            px = tx, py = ty;
        // Points less than 2 units from the shooter are passed over. They still use up their draws
        // and their turn, so fewer than count missiles may be made.
        if (sDist2(px, py, unit->x, unit->y) < 4)
            continue;
        CreateMissileFromUnit(unit, classId, 0, 0, Clamp32(px), Clamp32(py), skill, level, 0);
    }
    return 1;
}

// Sends mode event 22 with the target's type and id; without a target, type 6 and an id of all
// ones take their place.
std::int32_t ClientSkillsAttackUnitInstead(CUnit* unit, CUnit* target)
{
    if (!unit)
        return 1;
    ModeEventParams p;
    p.word[0] = 0;
    p.word[1] = 0xFFFFFFFFu;
    p.word[2] = target ? target->type : 6;
    p.word[3] = target ? target->id : 0xFFFFFFFFu;
    p.word[4] = 1;
    DispatchUnitModeEvent(22, unit, p, 1);
    return 1;
}

// Moves the animation back by a percentage of the whole frames played. The position holds frames
// above 8 fraction bits: 5120 is frame 20, and 25 percent off gives frame 15, or 3840. Any
// fraction is lost.
void ClientSkillsRewindAnimation(CUnit* unit, std::int32_t percent)
{
    if (!unit)
        return;
    // A player record's counter comes first, then a monster's own. Other units have none here and
    // are left unchanged.
    std::int32_t* pos = nullptr;
    if (unit->player)
        pos = &unit->player->animPos;
    else if (unit->type == CUNIT_MONSTER)
        pos = &unit->animPos;
    if (!pos)
        return;
    // The upper clamp keeps the shift by 8 within a signed 32-bit value, and the lower one stops a
    // percentage above 100 at frame 0.
    const std::int64_t frame = (*pos >> 8) * std::int64_t{100 - percent} / 100;
    *pos = static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, 0, 0x7FFFFF) << 8);
}

// A 0 can mean a blocked spot as well as a missing unit, room, row or target, so callers cannot
// tell these apart.
int ClientSkillsIsTargetSpotClear(CUnit* unit, std::int32_t classId)
{
    // The class comes from the skills table: a class without a row has no clear spot.
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    if (!unit || !row || !unit->room)
        return 0;
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    if (tx == 0 || ty == 0)
        return 0;
    DungeonRoom* room = CUnitFindRoomForUnit(tx, ty);
    // When no room holds the target, the test is made from the unit's own room.
    if (!room)
        room = unit->room;
    // A size of 0 would leave no area to test, so at least one cell is checked.
    const std::int32_t size = std::max<std::int32_t>(row->nSize, 1);
    return CollisnGetMaskInRect(room, tx, ty, size, size, 5) == 0 ? 1 : 0;
}

// Four more than the melee range: 5 for a unit that is not a monster, and 4 for no unit.
std::int32_t ClientSkillsGetMeleeSearchRadius(CUnit* unit) { return unit ? sMeleeRange(unit) + 4 : 4; }

void ClientSkillsAddSpeedStat(CUnit* unit, std::int32_t value)
{
    if (unit)
        CStatsAddUnitStat(unit, kStatAttackRate, value);
}

// Returns -1 for a player holding neither bow nor crossbow. Otherwise an arrow level above 0 gives
// 27 and is checked before a bolt level, which gives 41; with neither, a crossbow gives 31 and the
// rest 0. The level is that stat's value, or 0 when neither was used.
std::int32_t SkillsGetRangedMissile(CUnit* unit, std::int32_t* level)
{
    std::int32_t lv = 0;
    std::int32_t missile = 0;
    const std::uint32_t code = unit && unit->type == CUNIT_PLAYER ? GfxGetUnitWeaponClass(unit, -1) : 0;
    const bool crossbow = code == CompositCode("xbw ");
    if (unit && unit->type == CUNIT_PLAYER && !crossbow && code != CompositCode("bow "))
        missile = -1;
    else if (const std::int32_t a = CStatsGetUnitStat(unit, kStatArrowLevel); a > 0)
        missile = 27, lv = a;
    else if (const std::int32_t b = CStatsGetUnitStat(unit, kStatBoltLevel); b > 0)
        missile = 41, lv = b;
    else
        missile = crossbow ? 31 : 0;
    if (level)
        *level = lv;
    return missile;
}

std::int32_t ClientSkillsGetAttackMissile(CUnit* unit, std::int32_t skill, std::int32_t* level)
{
    // Saved first because the next call overwrites the level, with 0 for plain ammunition.
    const std::int32_t given = level ? *level : 0;
    const std::int32_t missile = SkillsGetRangedMissile(unit, level);
    // 0 and 31 are the plain results that fall through to the skill's missile. 27, 41 and the
    // refusal -1 go back as they are.
    if (missile != 0 && missile != 31)
        return missile;
    // Ammunition without a missile of its own: the skill's cltmissilea at the given level, as
    // the server takes srvmissilea; not cltmissile, which the do step creates by itself.
    if (level)
        *level = given;
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    const std::int32_t a = row && row->wCltmissilea != 0xFFFF ? row->wCltmissilea : -1;
    // Missile id 0 is refused here along with ids that have no row, and both come back as -1.
    return a > 0 && DataTblsGetMissilesRecord(a) ? a : -1;
}
