// The client missile do and hit tables and the collide types' target filters.
#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <utility>

#include "client/missiles/client_missile.h"
#include "client/missiles/missile_kit.h"
#include "client/units/client_effects.h"
#include "client/units/missile.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "client/looks/view_shake.h"
#include "client/act/roster.h"
#include "client/act/view_state.h"
#include "gamesound/sound_instances.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/room_hooks.h"
#include "model/units/unit_anim_rate.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include <vector>

using namespace missile_kit;

namespace
{
// ClientMissileCanHitUnit tests for this state: a unit that carries it is refused when the
// missile's row has nNextHit set, while rows without nNextHit ignore it.
constexpr std::int32_t kStateNextHit = 86;
// FilterPlayers lets a monster with this alignment through directly, without the checks in
// ClientMissileCanHitUnit.
constexpr std::int32_t kAlignmentHostileToAll = 2;

// ---------------------------------------------------------------- do-functions

void DoEndless(CUnit* m)
{
    // The refill comes before the step, so the step starts from a count of at least 100. A count
    // of 99 jumps to 500, while a count of 100 is left alone.
    if (ClientMissileGetCurrentFrame(m) < 100)
        ClientMissileSetCurrentFrame(m, 500);
    ClientMissileStep(m);
}

// The animation sets the length of life here. Once it is done the missile is flagged inactive, its
// light is cleared and ClientMissileStep is no longer called, so nothing in this handler moves it
// on from that point. Later calls repeat the same two writes without further effect.
void DoAnimOnce(CUnit* m)
{
    if (UnitsIsAnimationDone(Body(m)))
    {
        m->flags1 |= CUNIT_F1_INACTIVE;
        MissileGetData(m)->light = {};
        return;
    }
    ClientMissileStep(m);
}

// While the owner can be found the animation is rewound before each step. When the link breaks,
// the rewinding stops and the step carries on from the current framePos.
void DoHoldFrame(CUnit* m)
{
    if (FindLinkedUnit(m))
        Body(m)->framePos = 0;
    ClientMissileStep(m);
}

// Spawns on each call, with no period or new-subtile test, and hands the class on as Sub returns
// it. DoSpawnAroundChecked is the entry that tests the class first.
void DoSpawnAround(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    CreateMissilesAround(m, row->nCltParam[0], row->nCltParam[1], row->nCltParam[2], Sub(row->wCltSubMissile[0]));
    ClientMissileStep(m);
}

// A negative class removes the missile before DoSpawnAround can use it. The return after the
// removal matters, as it does in the other handlers: m must not be stepped once it has been
// removed.
void DoSpawnAroundChecked(CUnit* m)
{
    if (Sub(ClientMissileRow(m)->wCltSubMissile[0]) < 0)
    {
        ClientMissileRemove(m);
        return;
    }
    DoSpawnAround(m);
}

// Drops one trail missile when a new subtile is reached, then steps. The class is checked inside
// the subtile test, so a row without a usable first class lets the missile live until it first
// enters a new subtile.
void DoPickTrail(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (NewSubtile(m))
    {
        const std::int32_t s1 = Sub(row->wCltSubMissile[0]), s2 = Sub(row->wCltSubMissile[1]),
                           s3 = Sub(row->wCltSubMissile[2]);
        const MissilesRecord* subRow = s1 >= 0 ? DataTblsGetMissilesRecord(s1) : nullptr;
        if (!subRow)
        {
            ClientMissileRemove(m);
            return;
        }
        // The first class is the default, and the third counts only if the second is present. With
        // three classes a draw of 7 gives 7 % 3 = 1 and picks s3; with two classes 7 is odd and
        // picks s1. With s1 alone no number is drawn, so the seed does not move.
        std::int32_t cls = s1;
        if (s2 >= 0)
        {
            const std::uint32_t r = SeedStep(SeedOf(m));
            if (s3 >= 0)
                cls = r % 3 == 0 ? s2 : r % 3 == 1 ? s3 : s1;
            else
                cls = (r & 1) == 0 ? s2 : s1;
        }
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, cls);
        p.targetX = m->x, p.targetY = m->y;
        // The lifetime comes from the row of s1 even when s2 or s3 was picked. A zero range leaves
        // the lifetime flag off, so the child keeps its default.
        if (subRow->nRange)
            p.flags |= MISSILE_F_LIFETIME, p.lifetime = subRow->nRange;
        const std::int32_t p1 = row->nCltParam[0];
        // Zero in the first parameter makes every child dark without touching the seed. From 1 up
        // a draw decides, and the light stays only if the draw is zero, so a value of 1 keeps it.
        // A negative value keeps the light and draws nothing.
        if (p1 == 0 || (p1 >= 1 && SeedRandom(SeedOf(m), p1) != 0))
            p.flags |= MISSILE_F_NO_LIGHT;
        if (CUnit* child = CreateClientMissile(p))
        {
            // The child is created from whole subtile coordinates. Copying the precise path
            // position puts it on the parent's exact spot, so the trail does not jump to the
            // subtile grid.
            DynamicPath* cp = Path(child);
            PathSetPreciseX(cp, PathGetPreciseX(Path(m)));
            PathSetPreciseY(cp, PathGetPreciseY(Path(m)));
        }
    }
    ClientMissileStep(m);
}

// Like DoPickTrail with a single class, but it needs a living link to the owner and checks that
// and the class on each call, not just on a new subtile.
void DoDimTrail(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
    {
        ClientMissileRemove(m);
        return;
    }
    if (NewSubtile(m))
    {
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, s1);
        p.targetX = m->x, p.targetY = m->y;
        // Two bits of the draw decide the light: only 00 keeps it, so three values in four give a
        // dark child.
        if ((SeedStep(SeedOf(m)) & 3) != 0)
            p.flags |= MISSILE_F_NO_LIGHT;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// Fires single missiles round a circle of 64 points. Value 40 holds the index of the next point
// and is carried from shot to shot, so the creator chooses the starting angle by setting it.
void DoSpiral(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (s1 < 0)
    {
        ClientMissileRemove(m);
        return;
    }
    // The lower bound of 1 keeps the remainder from dividing by zero; a parameter of zero or less
    // then fires each frame.
    if (ClientMissileGetAge(m) % std::max(row->nCltParam[0], 1) < 1)
    {
        // The signed remainder may be negative and abs folds it back, so the index stays within 0
        // to 63 for the circle lookup: a stored -70 leaves -6, which becomes 6.
        const std::int32_t i = std::abs(static_cast<std::int32_t>(ClientMissileGetValue40(m)) % 64);
        MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, s1);
        p.targetX = Circle64X(static_cast<std::int32_t>(i)), p.targetY = Circle64Y(static_cast<std::int32_t>(i));
        CreateClientMissile(p);
        // The sum is taken in 64 bits so a large parameter cannot overflow. From index 62 with a
        // turn of 5, 67 % 64 stores 3 for the next shot.
        ClientMissileSetValue40(m, static_cast<std::uint32_t>((std::int64_t{row->nCltParam[1]} + i) % 64));
    }
    ClientMissileStep(m);
}

// Pins the missile to its owner. It moves the animation itself and does not call
// ClientMissileStep, so DoChannel, which builds on it, makes that call on its own.
void DoFollowOwner(CUnit* m)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!owner)
    {
        ClientMissileRemove(m);
        return;
    }
    // Only players and monsters are tested for being inactive. An owner of another type holds the
    // missile for as long as it can be found.
    if ((owner->type == CUNIT_PLAYER || owner->type == CUNIT_MONSTER) && IsUnitInactive(owner))
    {
        ClientMissileEnd(m, nullptr, false);
        return;
    }
    DynamicPath* path = Path(m);
    // The path and the unit each hold a position, and both must be written, or the next path step
    // would start from the old place. The room is replaced in both as well, but only if the owner
    // has one.
    PathSetPreciseX(path, PathCentre(static_cast<std::uint32_t>(owner->x)));
    PathSetPreciseY(path, PathCentre(static_cast<std::uint32_t>(owner->y)));
    m->x = owner->x, m->y = owner->y;
    if (owner->room)
        m->room = owner->room, PathSetRoom(path, owner->room);
    UnitsStepAnimFrame(Body(m));
}

// Value 40 and value 44 hold a sideways offset set at creation. On a new subtile two children
// leave in opposite directions: an offset of (3, -2) gives targets at (3, -2) and (-3, 2) from the
// missile.
void DoSidePair(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
    {
        ClientMissileRemove(m);
        return;
    }
    if (NewSubtile(m))
    {
        const auto a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                   b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
        MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, s1);
        p.targetX = a, p.targetY = b;
        CreateClientMissile(p);
        p.targetX = -a, p.targetY = -b;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// The lower bound is stored as a positive depth and negated here. With 10 in value 40 and 50 in
// value 44 the missile lives at heights -10 to 50, both included, and is removed outside them
// without going through ClientMissileEnd.
void DoHeightBand(CUnit* m)
{
    const std::int32_t z = MissileGetData(m)->motion.height;
    const auto low = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
               high = static_cast<std::int32_t>(ClientMissileGetValue44(m));
    if (z >= -low && z <= high)
        ClientMissileStep(m);
    else
        ClientMissileRemove(m);
}

void DoLoopTrail(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (s1 == 0)
    {
        ClientMissileRemove(m);
        return;
    }
    if (NewSubtile(m))
    {
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_LOOPS, s1);
        p.loops = row->nCltParam[0];
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// Value 40 and value 44 hold the current heading. When Every passes during the first nCltParam[0]
// frames the heading is turned, the missile is steered along it and the result is stored for the
// next turn.
void DoSpiralPath(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (ClientMissileGetAge(m) < row->nCltParam[0] && Every(m, row->nCltParam[1]))
    {
        const std::int64_t a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                           b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
        // This turns the heading by 45 degrees and shortens it by the square root of two: (8, 0)
        // becomes (4, 4), then (0, 4), then (-2, 2). Both results use the old a and b, and the
        // 64-bit sums cannot overflow.
        const std::int64_t dx = (a - b) / 2, dy = (a + b) / 2;
        Steer(m, m->x + dx, m->y + dy);
        ClientMissileSetValue40(m, static_cast<std::uint32_t>(dx));
        ClientMissileSetValue44(m, static_cast<std::uint32_t>(dy));
    }
    ClientMissileStep(m);
}

// Each child gets a random start near the missile and a random target near that start. The second
// parameter spreads the start, the first spreads the target.
void DoScatterArea(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (RemoveWithout(m, s1))
        return;
    if (Every(m, row->nCltParam[2]))
    {
        // The target spread is drawn before the start spread. All four draws step the same seed,
        // so changing their order changes where the children appear.
        const std::int32_t tx = Spread(m, row->nCltParam[0]), ty = Spread(m, row->nCltParam[0]);
        const std::int32_t sx = Spread(m, row->nCltParam[1]), sy = Spread(m, row->nCltParam[1]);
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, s1);
        p.x = Clamp32(std::int64_t{m->x} + sx), p.y = Clamp32(std::int64_t{m->y} + sy);
        // The target is measured from the child's start, not from the missile: with m->x at 100,
        // sx of 3 and tx of -5 the child starts at 103 and aims at 98.
        p.targetX = Clamp32(std::int64_t{p.x} + tx), p.targetY = Clamp32(std::int64_t{p.y} + ty);
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// The four children go on the subtiles next to the owner, not next to the missile. The age is
// tested for equality, so this happens in one frame; if the owner is gone by then the missile
// simply flies on.
void DoCross(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (RemoveWithout(m, s1))
        return;
    CUnit* owner = FindLinkedUnit(m);
    if (owner && ClientMissileGetAge(m) == row->nCltParam[0])
    {
        static constexpr std::int32_t kX[4] = {-1, 0, 1, 0}, kY[4] = {0, -1, 0, 1};
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION, s1);
        for (int i = 0; i < 4; ++i)
        {
            p.x = owner->x + kX[i], p.y = owner->y + kY[i];
            CreateClientMissile(p);
        }
    }
    ClientMissileStep(m);
}

// Value 44 works as a switch. It is set in the one frame whose age equals the first parameter and
// then stays set, so the periodic shots go on afterwards. A missile whose creator already put a
// nonzero value there starts shooting at once.
void DoScatterLate(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (RemoveWithout(m, s1))
        return;
    if (ClientMissileGetAge(m) == row->nCltParam[0])
        ClientMissileSetValue44(m, 1);
    if (ClientMissileGetValue44(m) && Every(m, row->nCltParam[1]))
    {
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, s1);
        p.targetX = Clamp32(std::int64_t{m->x} + Spread(m, row->nCltParam[2]));
        p.targetY = Clamp32(std::int64_t{m->y} + Spread(m, row->nCltParam[2]));
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

void DoPeriodicAlong(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
    if (RemoveWithout(m, s1))
        return;
    if (Every(m, row->nCltParam[0]))
        CreateMissileAlong(m, s1);
    ClientMissileStep(m);
}

// Two separate events at fixed ages: a burst of the first class round the missile, and the hiding
// of the owner together with one missile of the second class. Either is skipped if its class is
// absent, and both may fall in the same frame.
void DoBurstAndVanish(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltSubMissile[0]), s2 = Sub(row->wCltSubMissile[1]);
    const std::int32_t age = ClientMissileGetAge(m);
    if (s1 >= 0 && age == row->nCltParam[0])
    {
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION, s1);
        CreateClientMissile(p);
        // The first child stands at the centre and is not part of nCltParam[2]; the scattered ones
        // follow. The test of the missile count stops the loop when the client's table is full
        // instead of trying to create more.
        for (std::int32_t i = 0; i < Cap(row->nCltParam[2]) && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
        {
            p.x = Clamp32(std::int64_t{m->x} + Spread(m, row->nCltParam[3]));
            p.y = Clamp32(std::int64_t{m->y} + Spread(m, row->nCltParam[3]));
            CreateClientMissile(p);
        }
    }
    if (s2 >= 0 && age == row->nCltParam[1])
        if (CUnit* owner = FindLinkedUnit(m))
        {
            // The same flag is set by HitMarkOwner. Neither place clears it again, so ending the
            // missile from here does not show the owner.
            owner->flags2 |= CUNIT_F2_MISSILE_HIDDEN;
            CreateClientMissile(FromMissile(m, MISSILE_F_RANDOM_DIRECTION, s2));
        }
    ClientMissileStep(m);
}

// Picks one of up to three classes, each with its own period, and creates a child that is ended in
// the same frame. The start delay is the first parameter, and the periods follow it.
void DoPickExplode(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    std::int32_t cls[3], period[3], k = 0;
    for (int i = 0; i < 3; ++i)
    {
        cls[i] = Sub(row->wCltSubMissile[i]);
        period[i] = row->nCltParam[i + 1];
    }
    // Counts the leading pairs that have a class and a period of at least 1. A gap ends the count:
    // classes 5, -1, 7 leave k at 1 and the third is not used. The period test also keeps the
    // remainder below from dividing by zero.
    while (k < 3 && cls[k] >= 0 && period[k] >= 1)
        ++k;
    if (k == 0)
    {
        ClientMissileEnd(m, nullptr, false);
        return;
    }
    if (ClientMissileGetAge(m) >= row->nCltParam[0])
    {
        // Reseeding from the x position makes the pick depend on where the missile stands. While x
        // does not change, the same class and period are chosen each frame, so the period test
        // runs against a steady value.
        SeedInitLow(SeedOf(m), static_cast<std::uint32_t>(m->x));
        const std::int32_t i = SeedRandom(SeedOf(m), k);
        if (ClientMissileGetAge(m) % period[i] == 0)
            if (CUnit* c = CreateClientMissile(FromMissile(m, 0, cls[i])))
                ClientMissileEnd(c, nullptr, true);
    }
    ClientMissileStep(m);
}

// Value 40 and value 44 hold the centre of the turn. The aim point is the missile plus its radius
// turned by 90 degrees, which carries it round the centre: with centre (100, 100) and the missile
// at (110, 100) it steers to (110, 90).
void sPerpendicular(CUnit* m)
{
    const std::int64_t a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                       b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
    Steer(m, m->x + (m->y - b), m->y + (a - m->x));
}

// Turns on even ages only, so each heading is kept for two frames. DoPerpendicularEvery turns in
// each frame and follows the circle more closely.
void DoPerpendicular(CUnit* m)
{
    if (ClientMissileGetAge(m) % 2 == 0)
        sPerpendicular(m);
    ClientMissileStep(m);
}

void DoPerpendicularEvery(CUnit* m)
{
    sPerpendicular(m);
    ClientMissileStep(m);
}

// Class i is created in the frame whose age equals parameter i. The three are independent, so
// equal parameters release several children in one frame, and a class of zero or less skips just
// its own slot.
void DoTimedSubs(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    for (int i = 0; i < 3; ++i)
    {
        const std::int32_t cls = Sub(row->wCltSubMissile[i]);
        if (cls > 0 && ClientMissileGetAge(m) == row->nCltParam[i])
            CreateClientMissileArgs(FindLinkedUnit(m), cls, m->x, m->y, ClientMissileGetSkill(m),
                                    ClientMissileGetLevel(m));
    }
    ClientMissileStep(m);
}

// Wandering and trail both need the owner; without it the missile flies straight on and still ages
// through ClientMissileStep. Value 40 and value 44 hold the heading.
void DoWander(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (FindLinkedUnit(m))
    {
        const std::int32_t s1 = Sub(row->wCltSubMissile[0]);
        if (NewSubtile(m) && s1 > 0)
            CreateClientMissile(FromMissile(m, 0, s1));
        if (Every(m, row->nCltParam[0]))
        {
            std::int64_t a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                         b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
            // Two bits decide the turn: 2 turns to one side, 0 to the other, and 1 or 3 keep the
            // heading. From (8, 0), 2 gives (6, -6) and 0 gives (6, 6). The pair is built from the
            // old a and b before tie writes them back; two plain assignments would feed the new a
            // into b.
            const std::uint32_t r = SeedStep(SeedOf(m)) & 3;
            if (r == 2)
                std::tie(a, b) = std::pair{3 * (a + b) / 4, 3 * (b - a) / 4};
            else if (r == 0)
                std::tie(a, b) = std::pair{3 * (a - b) / 4, 3 * (a + b) / 4};
            Steer(m, m->x + a, m->y + b);
            ClientMissileSetValue40(m, static_cast<std::uint32_t>(a));
            ClientMissileSetValue44(m, static_cast<std::uint32_t>(b));
        }
    }
    ClientMissileStep(m);
}

// ---------------------------------------------------------------- more do-functions

const MissilesRecord* sRow(CUnit* m) { return ClientMissileRow(m); }
// Indexes count from zero, so sP(m, 0) is the first parameter of the row.
std::int32_t sP(CUnit* m, int i) { return sRow(m)->nCltParam[i]; }
// Callers take a negative result as "no such missile"; several also refuse zero.
std::int32_t sS(CUnit* m, int i) { return Sub(sRow(m)->wCltSubMissile[i]); }
// May be null when the missile's skill has no record, so the callers test it before they evaluate
// its calcs.
const SkillsRecord* sSkillRow(CUnit* m) { return DataTblsGetSkillsRecord(ClientMissileGetSkill(m)); }

// The unit the missile's path aims at, dropped once it is gone.
CUnit* sTargetUnit(CUnit* m)
{
    CMissileData* d = MissileGetData(m);
    if (d->targetUnitType < 0)
        return nullptr;
    // Main units are searched before client ones. If both searches fail the type is set to -1, so
    // later calls return at the first test and the missile does not pick the id up again should it
    // be reused.
    CUnit* t = FindUnit(d->targetUnitId, static_cast<std::uint32_t>(d->targetUnitType));
    if (!t)
        t = FindClientUnit(d->targetUnitId, static_cast<std::uint32_t>(d->targetUnitType));
    if (!t)
        d->targetUnitType = -1;
    return t;
}

// The fallback for the homing handlers when the missile has no target of its own. An id of zero
// counts as no target.
CUnit* sOwnersTarget(CUnit* owner)
{
    if (!owner || !owner->targetId)
        return nullptr;
    return FindUnit(owner->targetId, owner->targetType);
}

// The larger of the two axis distances, so a fixed limit describes a square: offsets of 3 and -7
// give 7.
std::int32_t sEdgeDistance(const CUnit* a, const CUnit* b)
{
    return std::max(std::abs(a->x - b->x), std::abs(a->y - b->y));
}

std::int32_t sSign(std::int32_t v) { return (v > 0) - (v < 0); }

// Lives while it can be seen. A finished animation stops the missile and flags it inactive, but
// the screen test still runs, so it ends once its spot scrolls out of view.
void DoScreenBound(CUnit* m)
{
    if (UnitsIsAnimationDone(Body(m)))
    {
        m->flags1 |= CUNIT_F1_INACTIVE;
        PathSetVelocity(Path(m), 0);
    }
    std::int32_t sx = m->x, sy = m->y;
    // The conversion overwrites sx and sy with map pixels. The view offset must come off
    // afterwards to make them screen pixels that can be compared with the window size.
    DungeonSubtileToScreen(&sx, &sy);
    sx -= SelectGetViewOffsetX(), sy -= SelectGetViewOffsetY();
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    const int worldH = h >= 600 ? 560 : 440; // the world above the control panel
    // Only the bottom edge has a margin: at a height of 600 sy may reach 560 + 64 = 624, at lower
    // resolutions 504.
    if (sx >= 0 && sx <= w && sy >= 0 && sy <= worldH + 64)
    {
        // Refilling the count in each visible frame keeps the lifetime from running out, so
        // leaving the screen is what ends the missile.
        ClientMissileSetCurrentFrame(m, 128);
        ClientMissileStep(m);
    }
    else
        ClientMissileEnd(m, nullptr, false);
}

// The row's nCltCalc is evaluated anew for each child, with the values the missile has at that
// moment.
void DoCalcTrail(CUnit* m)
{
    if (NewSubtile(m) && sS(m, 0) >= 0)
        CreateStillSubMissile(m, sS(m, 0), 0, MissileCalc(m, sRow(m)->nCltCalc));
    ClientMissileStep(m);
}

// Adjusts the animation from two counters: f is the animation frame, since framePos counts in
// 256ths, and c is the missile's frame count. The changes are made before the step, which then
// moves on from the new position.
void DoSubLoopJitter(CUnit* m)
{
    const MissilesRecord* row = sRow(m);
    Unit* b = Body(m);
    const std::int32_t f = b->framePos / 256, c = ClientMissileGetCurrentFrame(m);
    const std::int32_t start = row->nSubStart, stop = row->nSubStop;
    // On the frame just before the sub-loop the animation jumps a random way into it, so missiles
    // created together do not animate in step. With a start of 5 and a stop of 12, f is 4 and a
    // draw from seven values is added.
    if (f == start - 1)
        b->framePos = (f + Draw(m, stop - start)) * 256;
    else if (c == start)
        b->framePos = std::max(c - 3, 0) * 256;
    else if (c < start)
        b->framePos = std::max(f - 2, 0) * 256;
    ClientMissileStep(m);
}

// Turns towards its target while bit 0 of value 40 is set. HitSeekNext sets that bit when it finds
// a unit and fills in the target that sTargetUnit reads.
void DoSeek(CUnit* m)
{
    if (m->room && DungeonIsTownRoom(m->room))
    {
        ClientMissileRemove(m);
        return;
    }
    if (ClientMissileGetValue40(m) & 1)
        if (CUnit* t = sTargetUnit(m); t && !IsUnitInactive(t))
        {
            CUnit* owner = FindLinkedUnit(m);
            // A target the owner may not attack is no longer followed, but the missile flies on
            // with its last heading. Without an owner this test is skipped and the target is
            // followed.
            if (owner && !CanUnitAttackUnit(owner, t))
            {
                ClientMissileStep(m);
                return;
            }
            const std::int32_t k = sP(m, 0) < 1 ? 5 : sP(m, 0);
            const std::int32_t d = sEdgeDistance(m, t);
            // Steering happens at distances of 4 to 24 and on one frame in k, where a parameter
            // below 1 means 5. Closer than 4 the heading is left alone, so the missile can fly
            // past a target that moves aside.
            if (ClientMissileGetAge(m) % k == 0 && d >= 4 && d <= 24)
                Steer(m, t->x, t->y);
        }
    ClientMissileStep(m);
}

void DoLiftedTrail(CUnit* m)
{
    if (RemoveWithout(m, sS(m, 0)))
        return;
    // No trail is laid during the first nInitSteps frames, and after that one child is made per
    // new subtile.
    if (ClientMissileGetAge(m) >= sRow(m)->nInitSteps && NewSubtile(m))
    {
        MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY, sS(m, 0));
        // The callback gets a number, not a pointer, so the parent travels as its unit id and is
        // looked up again. If it is not found the child keeps its own height.
        p.callback = [](CUnit* c, std::uint32_t parentId)
        {
            if (CUnit* parent = FindClientUnit(parentId, CUNIT_MISSILE))
                MissileGetData(c)->motion.height = MissileGetData(parent)->motion.height;
        };
        p.callbackArgument = m->id;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// Drops one or two missiles that come in at a slant and land on this one, while its light grows
// and a sound is timed to the landing.
void DoDropPair(CUnit* m)
{
    const SkillsRecord* skill = sSkillRow(m);
    if (sS(m, 0) < 0 || !skill)
    {
        ClientMissileRemove(m);
        return;
    }
    // Holding c within 1 to 60 keeps the period within 1 to 60 too. With c at 20 the radius grows
    // by one each third frame until it reaches 20; with c at 40, 60 / 40 gives 1 and it grows each
    // frame.
    const std::int32_t c = std::clamp(SkillCalc(m, skill->nCalc[0]), 1, 60), period = 60 / c;
    const std::int32_t p1 = std::max(sP(m, 0), 1), p2 = std::max(sP(m, 1), 1), p3 = std::max(sP(m, 2), 1);
    const std::int32_t age = ClientMissileGetAge(m);
    CMissileLight& light = MissileGetData(m)->light;
    if (light.on && light.radius < c && (age + 1) % period == 0)
        ++light.radius;
    if (age == 0)
        for (std::int32_t cls : {sS(m, 0), sS(m, 1) > 0 ? sS(m, 1) : -1})
        {
            if (cls < 0)
                continue;
            if (CUnit* child = CreateClientMissile(FromMissile(m, MISSILE_F_AT_XY, cls)))
            {
                CMissileMotion& mo = MissileGetData(child)->motion;
                mo.free = true;
                // The start is the way travelled in p1 frames, taken backwards, so the offset and
                // the height both reach zero together. With p1 = 20, p2 = 8 and p3 = 4 the child
                // starts at -80 and 160 and moves by 4 and -8 a frame.
                mo.offsetX = Clamp32(-std::int64_t{p3} * p1), mo.offsetY = 0;
                mo.height = Clamp32(std::int64_t{p2} * p1);
                mo.velX = p3, mo.velY = 0, mo.velZ = -p2;
            }
        }
    // The sound starts two frames before the landing. With p1 at 1 the test asks for age -1 and no
    // sound is played.
    if (age == p1 - 2)
    {
        CMissileData* d = MissileGetData(m);
        // The handle is cleared after the stop, so the same sound is not stopped a second time
        // when the missile goes.
        if (d->travelSound)
            UnitStopSound(d->travelSound, m, 1), d->travelSound = 0;
        if (const std::int32_t sound = Sub(sRow(m)->wProgSound); sound > 0)
            PlayGameSound(sound, m, 0, 0, 0);
    }
    ClientMissileStep(m);
}

// The first two classes are the ends of a run of neighbouring rows, both included: 40 and 43 give
// one of four classes. If the second is not above the first, the first is used and the seed is not
// stepped.
std::int32_t sRainClass(CUnit* m)
{
    const std::int32_t s1 = sS(m, 0), s2 = sS(m, 1);
    return s1 < s2 ? s1 + Draw(m, std::int64_t{s2} - s1 + 1) : s1;
}

void DoRainByLevel(CUnit* m)
{
    if (RemoveWithout(m, sS(m, 0)))
        return;
    const std::int32_t cls = sRainClass(m);
    // The divisor is held at 1 or more. At level 20 with a third parameter of 5, q is 4: the first
    // value is 4 plus the first parameter, the second is the second parameter less 4. So the one
    // grows and the other shrinks with the level, down to a floor of 3.
    const std::int32_t q = ClientMissileGetLevel(m) / std::max(sP(m, 2), 1);
    if (CUnit* c = CreateMissileNearSelf(m, Clamp32(std::int64_t{std::max(q, 2)} + sP(m, 0)),
                                         std::max(Clamp32(std::int64_t{sP(m, 1)} - q), 3), cls))
        StartMissileFall(c);
    ClientMissileStep(m);
}

// Splits the time into three phases, with the outer two a third each in whole seconds and the
// middle one taking the rest: 10 seconds give 3000, 4000 and 3000, while 2 seconds give 0, 2000
// and 0. The sum is kept whatever the remainder.
void sShakeSeconds(std::int32_t amplitude, std::int32_t seconds)
{
    const auto t = static_cast<std::uint32_t>(seconds / 3) * 1000u;
    ViewStartShake(amplitude, t, static_cast<std::uint32_t>(seconds - 2 * (seconds / 3)) * 1000u, t);
}

void DoShake(CUnit* m)
{
    // Both the strength and the time must be at least 1, or the missile goes without a shake. The
    // shake is started once, at age 0; the missile then just lives out its time.
    if (sP(m, 0) < 1 || sP(m, 1) < 1)
    {
        ClientMissileRemove(m);
        return;
    }
    if (ClientMissileGetAge(m) == 0)
        sShakeSeconds(std::min(sP(m, 0), 64), std::min(sP(m, 1), 3600)); // a view can shake no wider
    ClientMissileStep(m);
}

void DoRainBySkill(CUnit* m)
{
    const SkillsRecord* skill = sSkillRow(m);
    if (sS(m, 0) < 0 || !skill)
    {
        ClientMissileRemove(m);
        return;
    }
    // The class is drawn before the calcs are tested, so the seed moves even in a call that goes
    // on to remove the missile.
    const std::int32_t cls = sRainClass(m);
    const std::int32_t c1 = SkillCalc(m, skill->nCalc[0]), c2 = SkillCalc(m, skill->nCalc[1]);
    if (c2 == 0 || c1 < 1)
    {
        ClientMissileRemove(m);
        return;
    }
    if (CUnit* c = CreateMissileNearSelf(m, c1, c2, cls))
        StartMissileFall(c);
    ClientMissileStep(m);
}

// Steers in one of eight directions, not straight at the target, because each axis contributes
// only its sign. From (100, 100) towards (107, 100) with a step of 3 the aim point is (103, 100).
void sHomeOn(CUnit* m, const CUnit* t, std::int32_t step)
{
    const std::int64_t s = std::max(step, 1);
    Steer(m, m->x + s * sSign(t->x - m->x), m->y + s * sSign(t->y - m->y));
}

// The missile's own target comes first and the owner's current target is the fallback. Without an
// owner the missile is removed even if it has a target of its own.
void DoHomeStep(CUnit* m)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!owner)
    {
        ClientMissileRemove(m);
        return;
    }
    CUnit* t = sTargetUnit(m);
    if (!t)
        t = sOwnersTarget(owner);
    if (t)
    {
        const std::int32_t k = sP(m, 2) <= 0 ? 5 : sP(m, 2);
        // The third parameter is the interval, 5 if not set, the fourth the greatest distance,
        // itself included, and the fifth the step for sHomeOn.
        if (ClientMissileGetAge(m) % k == 0 && sEdgeDistance(m, t) <= sP(m, 3))
            sHomeOn(m, t, sP(m, 4));
    }
    ClientMissileStep(m);
}

// The sign of value 40 chooses the mode. Above zero the missile homes and leaves copies behind; at
// zero or below it only counts down by one a call until it reaches minus the second parameter and
// is removed.
void DoHomeCharges(CUnit* m)
{
    CUnit* owner = FindLinkedUnit(m);
    const std::int32_t v = Value40(m);
    // With a second parameter of 20, a missile that starts at 0 goes down to -20 and is removed on
    // its 21st call. The product of the sign is taken in 64 bits so the smallest value cannot
    // overflow.
    if (!owner || std::int64_t{v} <= -std::int64_t{sP(m, 1)})
    {
        ClientMissileRemove(m);
        return;
    }
    if (v < 1)
        SetValue40(m, std::int64_t{v} - 1);
    if (ClientMissileGetVelocity(m) != 0)
    {
        const std::int32_t c = ClientMissileGetCurrentFrame(m);
        CUnit* t = sTargetUnit(m);
        if (!t)
            t = sOwnersTarget(owner);
        const std::int32_t k = sP(m, 2) < 1 ? 5 : sP(m, 2);
        if (t && c % k == 0 && v > 0 && sEdgeDistance(m, t) < sP(m, 3))
            sHomeOn(m, t, sP(m, 4));
        if (sS(m, 0) > 0 && c % std::max(sP(m, 0), 1) == 0 && v >= 1)
        {
            // The child stands still and gets 0 in value 40, which puts it into the countdown. A
            // positive value would let it leave children of its own, and the number would grow
            // without end.
            MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_VELOCITY, sS(m, 0));
            p.velocity = 0;
            if (CUnit* child = CreateClientMissile(p))
                SetValue40(child, 0);
        }
    }
    ClientMissileStep(m);
}

// Two 16-bit values in the unit's body set up the pulse: one may replace the row's class, the
// other is the size and must not be zero. They are read as signed, so a word with its top bit set
// counts as negative.
void DoDiskPulse(CUnit* m)
{
    Unit* b = Body(m);
    const std::int32_t word = static_cast<std::int16_t>(MissileGetValue4(b));
    const std::int32_t cls = word != 0 ? word : sS(m, 0);
    const std::int32_t n = static_cast<std::int16_t>(MissileGetValue6(b));
    if (cls < 0 || n == 0)
    {
        ClientMissileRemove(m);
        return;
    }
    const std::int32_t age = ClientMissileGetAge(m);
    // Bursts come at ages 0, 3, 6 and so on below the first parameter. A size of 10 passes 5 and 2
    // as the last two arguments, and a size of 4 passes 4 and 1.
    if (age < sP(m, 0) && age % 3 == 0)
        CreateMissilesInDiskAtSelf(m, n, cls, ClientMissileGetSkill(m), ClientMissileGetLevel(m),
                                   n > 4 ? n / 2 : n, n >= 5 ? 2 : 1);
    ClientMissileStep(m);
}

void DoAlignedTrail(CUnit* m)
{
    if (sS(m, 0) >= 0 && ClientMissileGetAge(m) >= sRow(m)->nInitSteps && NewSubtile(m))
        if (CUnit* c = CreateClientMissile(FromMissile(m, MISSILE_F_AT_XY, sS(m, 0))))
        {
            // Direction, precise position and height are copied after creation, since the child
            // starts on the subtile with defaults of its own. Without them it would sit beside the
            // parent's line or on the ground.
            PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
            PathSetPreciseX(Path(c), PathGetPreciseX(Path(m)));
            PathSetPreciseY(Path(c), PathGetPreciseY(Path(m)));
            MissileGetData(c)->motion.height = MissileGetData(m)->motion.height;
        }
    ClientMissileStep(m);
}

// Value 40 counts down to the next shot, and the gap depends on the missile's age. The owner is
// the source and the start point of the shots; while it is missing the count stands still.
void DoTimedScatter(CUnit* m)
{
    const std::int32_t s1 = sS(m, 0);
    if (RemoveWithout(m, s1))
        return;
    CUnit* owner = FindLinkedUnit(m);
    if (owner)
    {
        if (Value40(m) == 0)
        {
            MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, s1);
            p.source = owner, p.x = owner->x, p.y = owner->y;
            const std::int32_t p1 = sP(m, 0);
            std::int32_t dx = Spread(m, p1), dy = Spread(m, p1);
            // A target equal to the start would give the shot no direction, so a double zero is
            // replaced by an x of at least 1.
            if (dx == 0 && dy == 0)
                dx = Draw(m, p1) + 1;
            p.targetX = dx, p.targetY = dy;
            if (CUnit* c = CreateClientMissile(p))
                SetValue40(c, dx), SetValue44(c, dy);
            const std::int32_t age = ClientMissileGetAge(m);
            // The gap is 25 frames before age 125, 10 before 175, 3 before 300 and 15 from then
            // on. One less is stored because the shot's own frame counts: 24 is worked off in 24
            // calls and the 25th shoots again.
            const std::int32_t w = age < 125 ? 25 : age < 175 ? 10 : age < 300 ? 3 : 15;
            SetValue40(m, w - 1);
        }
        else
            SetValue40(m, std::int64_t{Value40(m)} - 1);
    }
    ClientMissileStep(m);
}

// Does for DoZigzagTrail what the lambda does in DoLiftedTrail: the parent is found by its id, and
// the height is left alone if it is gone.
void sSubFromParentHeight(CUnit* c, std::uint32_t parentId)
{
    if (CUnit* parent = FindClientUnit(parentId, CUNIT_MISSILE))
        MissileGetData(c)->motion.height = MissileGetData(parent)->motion.height;
}

void DoZigzagTrail(CUnit* m)
{
    if (FindLinkedUnit(m))
    {
        if (NewSubtile(m) && sS(m, 0) >= 0)
        {
            MissileCreateParams p = FromMissile(m, 0, sS(m, 0));
            p.callback = sSubFromParentHeight, p.callbackArgument = m->id;
            CreateClientMissile(p);
        }
        if (Every(m, sP(m, 0)))
        {
            const std::int64_t a = Value40(m), b = Value44(m);
            // One bit turns the heading to one side or the other, so there is no straight case as
            // in DoWander. From (8, 0) an odd draw gives (6, 6) and an even one (6, -6).
            const bool odd = SeedStep(SeedOf(m)) & 1;
            const std::int64_t X = odd ? a - b : a + b, Y = odd ? a + b : b - a;
            const std::int64_t dx = 3 * X / 4, dy = 3 * Y / 4;
            // When the turned heading is no more than 1 on both axes, the three-quarter scaling
            // cuts it to zero. Steering to the missile's own spot is then skipped, and the stored
            // heading stays zero.
            if (!(std::abs(X) <= 1 && std::abs(Y) <= 1))
                Steer(m, m->x + dx, m->y + dy);
            SetValue40(m, dx), SetValue44(m, dy);
        }
    }
    ClientMissileStep(m);
}

// Works in two windows of the frame count: in one it drops missiles near itself, in the other it
// treats a set of objects in its room, making a missile on each and linking them in pairs.
void DoObjectLinks(CUnit* m)
{
    const std::int32_t c = ClientMissileGetCurrentFrame(m), p1 = sP(m, 0), s1 = sS(m, 0), s2 = sS(m, 1);
    if (p1 < c && c < std::int64_t{sRow(m)->nRange} - p1 && s1 > 0)
        if (CUnit* child = CreateMissileNearSelf(m, sP(m, 2), sP(m, 1), s1))
            StartMissileFallExact(child);
    if (p1 < c && std::int64_t{c} < std::int64_t{p1} + 125)
    {
        // CUnitForEachMain takes a plain function and an untyped pointer, so the missile and the
        // list travel in this struct. The objects are gathered first and used afterwards, so
        // nothing is created while the units are being walked.
        struct Ctx
        {
            CUnit* m;
            std::vector<CUnit*> objects;
        } ctx{m, {}};
        CUnitForEachMain(
            CUNIT_OBJECT,
            [](CUnit* u, void* x)
            {
            auto* k = static_cast<Ctx*>(x);
            if (u->room == k->m->room && u->classId >= 17 && u->classId <= 21)
                k->objects.push_back(u);
            },
            &ctx);
        // Sorting by id fixes the order. The loop below passes the link from object to object and
        // steps their seeds, so another order would give other links.
        std::sort(ctx.objects.begin(), ctx.objects.end(), [](CUnit* a, CUnit* b) { return a->id < b->id; });
        CUnit* owner = FindLinkedUnit(m);
        for (CUnit* u : ctx.objects)
        {
            if (s1 > 0)
                if (CUnit* child = CreateClientMissileArgs(owner, s1, u->x, u->y, ClientMissileGetSkill(m),
                                                           ClientMissileGetLevel(m)))
                    StartMissileFallExact(child);
            if (s2 >= 1 && c % 8 == 0)
            {
                // Value 40 holds the id of the object at the far end of the link. If it is zero or
                // the object cannot be found, the current object takes the place and no link is
                // drawn for it.
                const auto t = ClientMissileGetValue40(m);
                CUnit* other = t ? FindUnit(t, CUNIT_OBJECT) : nullptr;
                if (!other)
                    ClientMissileSetValue40(m, u->id);
                else
                {
                    MissileCreateParams p =
                        FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY | MISSILE_F_TIME_TO_TARGET, s2);
                    p.source = nullptr, p.x = u->x, p.y = u->y, p.targetX = other->x, p.targetY = other->y;
                    CreateClientMissile(p);
                    // Objects keep no seed here: their start word steps in its place.
                    Seed seed{other->initSeed, SEED_START_HIGH};
                    other->initSeed = SeedStep(&seed);
                    // Each link steps the far object's seed, and when its two low bits are zero
                    // the current object becomes the far end. Later objects in the same pass
                    // already link to the new one.
                    if ((other->initSeed & 3) == 0)
                        ClientMissileSetValue40(m, u->id);
                }
            }
        }
    }
    ClientMissileStep(m);
}

// Runs two independent timers, value 40 for the first class and value 44 for the second. Both fire
// on the first call if they start at zero.
void DoScatterPair(CUnit* m)
{
    if (CUnit* owner = FindLinkedUnit(m))
    {
        const std::int32_t s1 = sS(m, 0), s2 = sS(m, 1), p3 = sP(m, 2);
        if (s1 > 0)
        {
            if (Value40(m) < 1)
            {
                CreateScatterMissile(owner, m, s1, p3);
                // The timer is refilled and then reduced in the same call: with 10 it is left at
                // 9, reaches zero nine calls later and fires on the tenth. The second timer works
                // the same way.
                SetValue40(m, sP(m, 0));
            }
            SetValue40(m, std::int64_t{Value40(m)} - 1);
        }
        if (s2 > 0)
        {
            if (Value44(m) < 1)
            {
                MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET | MISSILE_F_ARC, s2);
                // The child's level is a random 1 to 5 in place of the missile's own, and the draw
                // below replaces a zero offset so that the arc has somewhere to go.
                p.level = 1 + Draw(m, 5);
                std::int32_t dx = Spread(m, p3), dy = Spread(m, p3);
                if (dx == 0 && dy == 0)
                    dx = Draw(m, std::int64_t{p3} - 1) + 1;
                p.targetX = dx, p.targetY = dy;
                if (CUnit* c = CreateClientMissile(p))
                    SetValue40(c, Draw(m, 5));
                SetValue44(m, sP(m, 1));
            }
            SetValue44(m, std::int64_t{Value44(m)} - 1);
        }
    }
    ClientMissileStep(m);
}

// Four effects share the missile's age as their clock: a burst whose size follows the stages, a
// scatter at a fixed interval, one shake at age 90, and a circle from age 116 to 314.
void DoStagedBurst(CUnit* m)
{
    if (CUnit* owner = FindLinkedUnit(m))
    {
        const std::int32_t a = ClientMissileGetAge(m), range = sRow(m)->nRange;
        if (sS(m, 0) >= 1 && a >= 11)
        {
            // The size is 1 up to age 29, climbs from 3 at age 30 to 17 at 84, and holds at 12. In
            // the last 50 frames of the range it falls from 12 to 0: at range - 1, 49 / 4 takes
            // off 12.
            std::int32_t n = 1;
            if (a < 30)
                n = 1;
            else if (a <= 84)
                n = (a - 15) / 4;
            else if (a < range - 50)
                n = 12;
            else if (a < range)
                n = 12 - (a - (range - 50)) / 4;
            CreateBurstMissile(owner, m, sS(m, 0), a, n);
        }
        if (sS(m, 1) > 0 && a % std::max(sP(m, 0), 1) == 0)
            CreateScatterMissile(owner, m, sS(m, 1), 20);
        if (sP(m, 1) >= 1 && a == 90)
        {
            // The same split into three phases as in sShakeSeconds, here with a fixed strength of
            // 8. The cap of an hour keeps the product far from overflow.
            const std::int32_t secs = std::min(sP(m, 1), 3600);
            const auto t = static_cast<std::uint32_t>(secs / 3) * 1000u;
            ViewStartShake(8, t, static_cast<std::uint32_t>(secs - 2 * (secs / 3)) * 1000u, t);
        }
        if (sS(m, 2) > 0 && a >= 116 && a < 315)
            CreateCircleMissilesByFrame(owner, m, sS(m, 2), a);
    }
    ClientMissileStep(m);
}

void DoSpeedChange(CUnit* m)
{
    // Equality tests make each change happen once. Halving drops the odd unit, so a speed of 257
    // becomes 128 and then returns as 256.
    const std::int32_t age = ClientMissileGetAge(m);
    Unit* b = Body(m);
    // The climb's acceleration is an eighth of a unit a frame: the motion counts whole units.
    if (age == 8)
        UnitsSetAnimSpeed(b, b->animSpeed >> 1);
    else if (age == 35)
        UnitsSetAnimSpeed(b, b->animSpeed * 2);
    ClientMissileStep(m);
}

// The used field is a position in the unit's skill list, not a skill id, so it is checked against
// the size before use. -1 means that no skill is in use.
std::int32_t sUsedSkill(const CUnit* u)
{
    if (!u || !u->skills || u->skills->used < 0 ||
        u->skills->used >= static_cast<std::int32_t>(u->skills->skills.size()))
        return -1;
    return u->skills->skills[static_cast<std::size_t>(u->skills->used)].id;
}

// Writes the path, the unit and both rooms together so they agree. The owner must not be null, and
// one without a room leaves the missile in its present room.
void sMoveOnto(CUnit* m, const CUnit* owner)
{
    DynamicPath* path = Path(m);
    PathSetPreciseX(path, PathCentre(static_cast<std::uint32_t>(owner->x)));
    PathSetPreciseY(path, PathCentre(static_cast<std::uint32_t>(owner->y)));
    m->x = owner->x, m->y = owner->y;
    if (owner->room)
        m->room = owner->room, PathSetRoom(path, owner->room);
}

// Lives exactly as long as the owner keeps using the skill that made the missile; switching to
// another removes it on the next call.
void DoFollowSkill(CUnit* m)
{
    CUnit* owner = FindLinkedUnit(m);
    if (sS(m, 0) < 0 || !owner || sUsedSkill(owner) != ClientMissileGetSkill(m))
    {
        RemoveClientUnit(m->id, CUNIT_MISSILE);
        return;
    }
    // The trail child is made before the move, so it stays at the place the missile is about to
    // leave.
    if (NewSubtile(m))
        CreateMissileAt(m, sS(m, 0), 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    sMoveOnto(m, owner);
    ClientMissileStep(m);
}

void DoSideTrail(CUnit* m)
{
    if (!Path(m) || sS(m, 0) < 0)
    {
        RemoveClientUnit(m->id, CUNIT_MISSILE);
        return;
    }
    DynamicPath* path = Path(m);
    // The first two frames store the way to the path's target turned by 90 degrees, and later
    // frames keep it: from (100, 100) towards (110, 100) it is (0, 10), so the two children go to
    // (0, 10) and (0, -10).
    if (ClientMissileGetAge(m) < 2)
    {
        SetValue40(m, std::int64_t{m->y} - PathGetTargetY(path));
        SetValue44(m, std::int64_t{PathGetTargetX(path)} - m->x);
    }
    if (NewSubtile(m))
    {
        MissileCreateParams p =
            FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET | MISSILE_F_LOOPS, sS(m, 0));
        p.loops = sP(m, 0);
        p.targetX = Value40(m), p.targetY = Value44(m);
        CreateClientMissile(p);
        p.targetX = -p.targetX, p.targetY = -p.targetY;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// Value 40 remembers the bounces left at the previous call, and a change plays the sound. It
// starts at zero, which keeps the first call silent. DoPickTrail comes last because it steps the
// missile or removes it.
void DoBounceTrail(CUnit* m)
{
    if (const std::int32_t sound = Sub(sRow(m)->wProgSound); sound > 0)
    {
        const std::int32_t left = MissileGetData(m)->motion.bounces;
        if (Value40(m) != 0 && Value40(m) != left)
            PlayGameSound(sound, m, 0, 0, 0);
        SetValue40(m, left);
    }
    DoPickTrail(m);
}

void DoFieldBySkill(CUnit* m)
{
    const SkillsRecord* skill = sSkillRow(m);
    if (!FindLinkedUnit(m) || !m->room || sS(m, 0) < 0 || !skill)
    {
        ClientMissileRemove(m);
        return;
    }
    const std::int32_t c1 = SkillCalc(m, skill->nCalc[0]), c2 = SkillCalc(m, skill->nCalc[1]);
    if (Every(m, c2))
    {
        // Position and age together seed the draw, so the spot depends on these two and not on
        // earlier draws.
        SeedInitLow(SeedOf(m), static_cast<std::uint32_t>(m->x + ClientMissileGetAge(m)));
        // The spots lie in a square round the missile. With c1 at 5 the corner is 4 subtiles back
        // and each axis draws from 8 values, so offsets run from -4 to 3. At c1 = 1 nothing is
        // drawn and the missile's own subtile is used.
        const std::int64_t d = 2 * std::int64_t{c1} - 2;
        std::int64_t x = m->x + 1 - std::int64_t{c1}, y = m->y + 1 - std::int64_t{c1};
        if (d > 0)
            x += Draw(m, d), y += Draw(m, d);
        // The spot may lie in another room or in none. Without a room there is no collision map to
        // ask, so the room is tested first, and a spot with any of the 0x45 bits set is skipped.
        DungeonRoom* r = RoomFindForSubtile(m->room, Clamp32(x), Clamp32(y));
        if (r && !(CollisnGetMaskAt(r, Clamp32(x), Clamp32(y), 0x45) & 0x45))
        {
            MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION, sS(m, 0));
            p.x = Clamp32(x), p.y = Clamp32(y);
            if (CUnit* c = CreateClientMissile(p))
                c->flags1 |= CUNIT_F1_INACTIVE;
            if (sS(m, 1) >= 0)
            {
                // The same parameters are reused, so the second class stands on the spot just
                // drawn for the first.
                p.classId = sS(m, 1);
                CreateClientMissile(p);
            }
        }
    }
    ClientMissileStep(m);
}

void DoLobRain(CUnit* m)
{
    const SkillsRecord* skill = sSkillRow(m);
    if (sS(m, 0) < 0 || !skill)
    {
        ClientMissileRemove(m);
        return;
    }
    // A row parameter of 1 or more wins; otherwise the skill's calc supplies the value, held to at
    // least 1 so that the remainder below has a valid divisor.
    const std::int32_t r = sP(m, 1) >= 1 ? sP(m, 1) : std::max(SkillCalc(m, skill->nAurarangecalc), 1);
    const std::int32_t k = sP(m, 0) >= 1 ? sP(m, 0) : std::max(SkillCalc(m, skill->nCalc[3]), 1);
    const std::int32_t age = ClientMissileGetAge(m);
    if (sP(m, 2) < age && age < sP(m, 3) && age % k == 0)
    {
        // The low seed word is kept in value 40 between shots, so the sequence of targets goes on
        // from shot to shot and other draws on the missile's seed do not disturb it.
        SeedInitLow(SeedOf(m), ClientMissileGetValue40(m));
        // Each axis draws from 2r + 1 values, so both edges are included: r = 3 gives seven
        // offsets from -3 to 3.
        const std::int64_t tx = m->x - std::int64_t{r} + Draw(m, 2 * std::int64_t{r} + 1);
        const std::int64_t ty = m->y - std::int64_t{r} + Draw(m, 2 * std::int64_t{r} + 1);
        ClientMissileSetValue40(m, SeedGetLow(SeedOf(m)));
        CreateMissileFromUnit(m, sS(m, 0), 0, 0, Clamp32(tx), Clamp32(ty), ClientMissileGetSkill(m),
                              ClientMissileGetLevel(m), sP(m, 4) ? sP(m, 4) : 30);
    }
    ClientMissileStep(m);
}

// DoSeek runs last because it does the step and may remove the missile in town. A step here as
// well would age the missile twice in a frame.
void DoSeekTrail(CUnit* m)
{
    if (RemoveWithout(m, sS(m, 0)))
        return;
    if (NewSubtile(m))
        CreateClientMissile(FromMissile(m, 0, sS(m, 0)));
    DoSeek(m);
}

void DoChannel(CUnit* m)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!owner)
    {
        ClientMissileRemove(m);
        return;
    }
    // DoFollowOwner may remove or end the missile, so the id is saved first. Afterwards the unit
    // is looked up again and compared, and m's flags are read only if it is still the same one;
    // the order of the two tests matters.
    const std::uint32_t id = m->id;
    DoFollowOwner(m);
    if (FindClientUnit(id, CUNIT_MISSILE) != m || (m->flags1 & CUNIT_F1_INACTIVE))
        return;
    // A point of (0, 0) means that the owner aims nowhere; the missile then stays with it and
    // shoots nothing.
    if (owner->pointX == 0 && owner->pointY == 0)
        return;
    MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_XY, sS(m, 0));
    p.source = owner, p.x = owner->x, p.y = owner->y;
    p.targetX = owner->pointX, p.targetY = owner->pointY;
    if (CUnit* c = CreateClientMissile(p))
    {
        // The path type is changed after creation, so the path has to be computed again for it to
        // take effect.
        PathSetType(Path(c), 14);
        PathCompute(Path(c), Body(c), 0);
    }
    SetValue44(m, 0);
    ClientMissileStep(m);
}

// Bends the heading a little to one side or the other when Every passes. Value 40 carries the seed
// from turn to turn, and value 44 packs the heading with y in the upper 16 bits and x in the
// lower.
void DoWiggle(CUnit* m)
{
    if (Every(m, sRow(m)->nParam[0]))
    {
        SeedInitLow(SeedOf(m), ClientMissileGetValue40(m));
        const std::uint32_t v = ClientMissileGetValue44(m);
        const std::int64_t a = static_cast<std::int16_t>(v >> 16), b = static_cast<std::int16_t>(v & 0xFFFF);
        const bool odd = SeedStep(SeedOf(m)) & 1;
        // Mixes a quarter of the other axis into each one, a turn of about 14 degrees: with b = 8
        // and a = 0 an odd draw gives X = 32 and Y = 8, so the new heading is (8, 2).
        const std::int64_t X = odd ? 4 * b - a : 4 * b + a, Y = odd ? 4 * a + b : 4 * a - b;
        // Results of 3 or less in size would be cut to zero by the division. They become 1, so the
        // missile keeps a direction on both axes.
        const std::int64_t sx = std::abs(X) <= 3 ? 1 : X / 4, sy = std::abs(Y) <= 3 ? 1 : Y / 4;
        Steer(m, m->x + sx, m->y + sy);
        ClientMissileSetValue40(m, SeedGetLow(SeedOf(m)));
        // The mask on x is needed: a negative x has its upper bits set and would overwrite the y
        // half.
        ClientMissileSetValue44(m, (static_cast<std::uint32_t>(sy) << 16) |
                                       (static_cast<std::uint32_t>(sx) & 0xFFFF));
    }
    ClientMissileStep(m);
}

// Slots without a handler stay null, and ClientMissileDoFunction passes that on. The table is
// zeroed before constructors run, so sInstall's entries are not lost.
ClientMissileDoFn sDo[CLIENT_MISSILE_DO_SLOTS] = {};

// ---------------------------------------------------------------- hit functions

int HitRing(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissileRing(m, s1, row->nCltHitParam[0], row->nCltHitParam[1], row->nCltHitParam[2]);
    return 1;
}

// The variant of HitRing with two of the arguments fixed; the row sets just the first, held to at
// least 1.
int HitRingHalf(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissileRing(m, s1, std::max(row->nCltHitParam[0], 1), 2, 0);
    return 1;
}

int HitExplodeRandom(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]), s2 = Sub(row->wCltHitSubMissile[1]),
                       s3 = Sub(row->wCltHitSubMissile[2]);
    const std::int32_t skill = ClientMissileGetSkill(m), level = ClientMissileGetLevel(m);
    if (s1 >= 0)
        CreateMissileAt(m, s1, 0, 0, skill, level);
    if (s2 >= 0)
    {
        // The second and third classes are the ends of a run: 50 and 52 give one of three. If the
        // third is not above the second, the second is used without a draw.
        const std::int32_t cls = s2 < s3 ? s2 + SeedRandom(SeedOf(m), s3 - s2 + 1) : s2;
        if (CUnit* e = CreateMissileAt(m, cls, 0, 0, skill, level))
            e->flags1 |= CUNIT_F1_INACTIVE;
    }
    return 1;
}

// Sends children out round the 64-point circle in steps of the first parameter: 8 gives eight
// children, and zero or less is taken as 1 and gives 64.
int HitCircle(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, s1);
    const std::int64_t s = std::max(row->nCltHitParam[0], 1);
    for (std::int64_t k = 0; k < 64; k += s)
    {
        p.targetX = Circle64X(static_cast<std::int32_t>(k)), p.targetY = Circle64Y(static_cast<std::int32_t>(k));
        if (CUnit* c = CreateClientMissile(p))
        {
            // The child keeps its own heading in value 40 and value 44, where the turning handlers
            // such as DoSpiralPath and DoWander expect it.
            ClientMissileSetValue40(c, static_cast<std::uint32_t>(p.targetX));
            ClientMissileSetValue44(c, static_cast<std::uint32_t>(p.targetY));
        }
    }
    return 1;
}

int HitOverlay(CUnit* m, CUnit* u)
{
    const std::int32_t overlay = Sub(ClientMissileRow(m)->wProgOverlay);
    if (u && overlay >= 1)
        CUnitAddTimedOverlay(u, overlay, 0);
    return 1;
}

int HitRandomClass(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]), s2 = Sub(row->wCltHitSubMissile[1]);
    if (s1 >= 0)
    {
        const std::int32_t cls = s1 < s2 ? s1 + SeedRandom(SeedOf(m), s2 - s1 + 1) : s1;
        CreateMissileAt(m, cls, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    }
    return 1;
}

// The reverse of handlers such as HitAlong: it creates its missile only when a unit was struck,
// and then returns 0.
int HitUnitSpawn(CUnit* m, CUnit* u)
{
    if (!u)
        return 1;
    if (const std::int32_t s1 = Sub(ClientMissileRow(m)->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissileAt(m, s1, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    return 0;
}

int HitMarkOwner(CUnit* m, CUnit*)
{
    if (CUnit* owner = FindLinkedUnit(m))
        owner->flags2 |= CUNIT_F2_MISSILE_HIDDEN;
    return 1;
}

// A call with a unit returns 0 and creates nothing. At the end of flight one child takes over the
// direction, may not turn, and inherits value 40.
int HitStraight(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    if (const std::int32_t s1 = Sub(ClientMissileRow(m)->wCltHitSubMissile[0]); s1 >= 0)
        if (CUnit* c = CreateMissileAt(m, s1, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m)))
        {
            PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
            PathSetCanTurn(Path(c), 0);
            ClientMissileSetValue40(c, ClientMissileGetValue40(m));
        }
    return 1;
}

int HitAlong(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    if (const std::int32_t s1 = Sub(ClientMissileRow(m)->wCltHitSubMissile[0]); s1 >= 0)
        if (CUnit* c = CreateMissileAt(m, s1, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m)))
            PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
    return 1;
}

// The three classes are tested one by one, so an empty slot does not stop the ones after it.
int HitTriple(CUnit* m, CUnit*)
{
    if (!FindLinkedUnit(m))
        return 1;
    const MissilesRecord* row = ClientMissileRow(m);
    for (int i = 0; i < 3; ++i)
        if (const std::int32_t cls = Sub(row->wCltHitSubMissile[i]); cls >= 0)
            CreateClientMissile(FromMissile(m, 0, cls));
    return 1;
}

int HitDirected(CUnit* m, CUnit*)
{
    const std::int32_t s1 = Sub(ClientMissileRow(m)->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    if (CUnit* c = CreateClientMissile(FromMissile(m, 0, s1)))
        PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
    return 1;
}

int HitDiskAtEnd(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    const MissilesRecord* row = ClientMissileRow(m);
    if (const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissilesInDiskAtSelf(m, row->nCltHitParam[0], s1, ClientMissileGetSkill(m), ClientMissileGetLevel(m),
                                   row->nCltHitParam[1], 1);
    return 1;
}

int HitEightWay(CUnit* m, CUnit*)
{
    static constexpr std::int32_t kX[8] = {16, 16, 0, -16, -16, -16, 0, 16};
    static constexpr std::int32_t kY[8] = {0, 16, 16, 16, 0, -16, -16, -16};
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, s1);
    // The step is held to at least 1, or the loop would not end. A step of 2 leaves the four
    // straight directions: (16, 0), (0, 16), (-16, 0) and (0, -16).
    for (std::int64_t k = 0; k < 8; k += std::max(row->nCltHitParam[0], 1))
    {
        p.targetX = kX[k], p.targetY = kY[k];
        if (CUnit* c = CreateClientMissile(p))
        {
            ClientMissileSetValue40(c, static_cast<std::uint32_t>(kX[k]));
            ClientMissileSetValue44(c, static_cast<std::uint32_t>(kY[k]));
        }
    }
    return 1;
}

// The eight neighbouring subtiles in order round the circle, so adding 1 to an index turns by 45
// degrees and masking with 7 wraps it.
constexpr std::int32_t kDir8X[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::int32_t kDir8Y[8] = {1, 1, 0, -1, -1, -1, 0, 1};

int HitSplit(CUnit* m, CUnit*)
{
    static constexpr std::int32_t kCount[3] = {4, 4, 3};
    // Three patterns of directions. The last has three entries, and kCount keeps the loop off the
    // zero that fills its fourth place.
    static constexpr std::int32_t kEntries[3][4] = {{0, 1, 4, 5}, {0, 2, 4, 6}, {0, 3, 5, 0}};
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]), s2 = Sub(row->wCltHitSubMissile[1]);
    const std::int32_t skill = ClientMissileGetSkill(m), level = ClientMissileGetLevel(m);
    if (s1 >= 0)
        CreateMissileAt(m, s1, 0, 0, skill, level);
    if (s2 >= 0)
    {
        const std::uint32_t pick = SeedStep(SeedOf(m)) % 3;
        const std::uint32_t turn = SeedStep(SeedOf(m)) & 0xFF;
        for (std::int32_t e = 0; e < kCount[pick]; ++e)
            if (CUnit* c = CreateMissileAt(m, s2, 0, 0, skill, level))
            {
                // One random turn is added to the whole pattern, so its shape is kept while it
                // points another way: the third pattern with a turn of 6 gives 6, then 9 & 7 = 1,
                // then 11 & 7 = 3.
                const std::uint32_t d = (static_cast<std::uint32_t>(kEntries[pick][e]) + turn) & 7;
                PathFaceTowards(Path(c), m->x + kDir8X[d], m->y + kDir8Y[d], 1);
            }
    }
    return 1;
}

int HitForward(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]);
    CUnit* owner = FindLinkedUnit(m);
    if (s1 < 0 || !owner)
        return 1;
    // Without the skills' calcs on the client the shortest life stands in for calc1.
    const std::int32_t life = std::max(row->nCltHitParam[0], 5);
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_LIFETIME, s1);
    p.source = nullptr;
    p.lifetime = life;
    if (CUnit* c = CreateClientMissile(p))
        PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
    return 1;
}

// Half the calls create nothing. The others create the class one or two above the missile's own,
// so those rows must follow it in the table: 100 makes 101 or 102.
int HitChance(CUnit* m, CUnit*)
{
    if (SeedStep(SeedOf(m)) & 1)
        return 1;
    const std::int32_t cls =
        static_cast<std::int32_t>(m->classId) + 1 + static_cast<std::int32_t>(SeedStep(SeedOf(m)) & 1);
    if (CUnit* c = CreateMissileAt(m, cls, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m)))
    {
        PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
        PathSetCanTurn(Path(c), 0);
    }
    return 1;
}

int HitRandomPoint(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    // Seeding from x makes the target depend on where the missile struck. The range is capped
    // because the draw takes a 32-bit count, and the sums are done in 64 bits and clamped.
    SeedInitLow(SeedOf(m), static_cast<std::uint32_t>(m->x));
    const std::int64_t r = std::max(row->nCltHitParam[0], 1);
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(2 * r + 1, 0x7FFFFFFF));
    MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_XY, s1);
    const std::int64_t tx = m->x - r + SeedRandom(SeedOf(m), n);
    const std::int64_t ty = m->y - r + SeedRandom(SeedOf(m), n);
    p.targetX = static_cast<std::int32_t>(std::clamp<std::int64_t>(tx, INT32_MIN, INT32_MAX));
    p.targetY = static_cast<std::int32_t>(std::clamp<std::int64_t>(ty, INT32_MIN, INT32_MAX));
    CreateClientMissile(p);
    return 1;
}

int HitLifted(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]), s2 = Sub(row->wCltHitSubMissile[1]);
    if (s1 >= 0)
        CreateClientMissile(FromMissile(m, 0, s1));
    if (s2 >= 0)
        if (CUnit* c = CreateClientMissile(FromMissile(m, 0, s2)))
            MissileGetData(c)->motion.height = row->nCltHitParam[0];
    return 1;
}

// Value 40 says how many pieces fly off, so the creator must have set it. Each gets a random level
// of 1 to 5 and an offset within the radius, which is at least 3.
int HitDebris(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = Sub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    const std::int64_t r = std::max(row->nCltHitParam[0], 3);
    const auto count = static_cast<std::int32_t>(ClientMissileGetValue40(m));
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(2 * r + 1, 0x7FFFFFFF));
    MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET | MISSILE_F_ARC, s1);
    for (std::int32_t i = 0; i < Cap(count) && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
    {
        p.level = 1 + SeedRandom(SeedOf(m), 5);
        std::int64_t dx = SeedRandom(SeedOf(m), n) - r, dy = SeedRandom(SeedOf(m), n) - r;
        // A piece aimed at its own start would have no direction, so a zero offset gets an x of at
        // least 1.
        if (dx == 0 && dy == 0)
            dx = 1 + SeedRandom(SeedOf(m), static_cast<std::int32_t>(std::min<std::int64_t>(r, 0x7FFFFFFF)));
        p.targetX = static_cast<std::int32_t>(dx), p.targetY = static_cast<std::int32_t>(dy);
        CreateClientMissile(p);
    }
    return 1;
}

// ---------------------------------------------------------------- more hit functions

std::int32_t sHS(CUnit* m, int i) { return Sub(sRow(m)->wCltHitSubMissile[i]); }
std::int32_t sHP(CUnit* m, int i) { return sRow(m)->nCltHitParam[i]; }

// Players and monsters within a square radius that the owner may act against, by id. The
// client keeps no kinds of its own: the search's kind mask reads as "units one may hit".
std::vector<CUnit*> sUnitsInRadius(CUnit* owner, std::int32_t x, std::int32_t y, std::int32_t radius)
{
    struct Ctx
    {
        CUnit* owner;
        std::int32_t x, y, r;
        std::vector<CUnit*> out;
    } ctx{owner, x, y, radius, {}};
    auto visit = [](CUnit* u, void* c)
    {
        auto* k = static_cast<Ctx*>(c);
        // The owner itself, inactive units and units without the attackable flag are dropped
        // before the distance is looked at. Without an owner the attack test is left out and the
        // rest still holds.
        if (u == k->owner || IsUnitInactive(u) || !(u->flags1 & CUNIT_F1_ATTACKABLE))
            return;
        if (std::abs(u->x - k->x) > k->r || std::abs(u->y - k->y) > k->r)
            return;
        if (k->owner && !CanUnitAttackUnit(k->owner, u))
            return;
        k->out.push_back(u);
    };
    CUnitForEachMain(CUNIT_PLAYER, visit, &ctx);
    CUnitForEachMain(CUNIT_MONSTER, visit, &ctx);
    // The id decides the order, and the type breaks a tie between a player and a monster with the
    // same id, so the result does not depend on how the units are walked.
    std::sort(ctx.out.begin(), ctx.out.end(),
              [](CUnit* a, CUnit* b) { return a->id != b->id ? a->id < b->id : a->type < b->type; });
    return ctx.out;
}

// The unit with the smallest id above the last one, else the smallest; last -1 gives the smallest.
CUnit* sNextUnitInRadius(CUnit* owner, std::int32_t x, std::int32_t y, std::int32_t radius, std::int64_t lastId)
{
    // Calling it with the previous id goes round the units in turn: with ids 3, 7 and 9 in range,
    // 7 leads to 9 and 9 back to 3. A unit alone in range gets itself back, which HitChain has to
    // check. The 64-bit id leaves room for -1.
    const auto units = sUnitsInRadius(owner, x, y, radius);
    for (CUnit* u : units)
        if (lastId >= 0 && std::int64_t{u->id} > lastId)
            return u;
    return units.empty() ? nullptr : units.front();
}

// The row's first class only decides whether anything is created; the children are of class 265.
int HitDisk265(CUnit* m, CUnit*)
{
    if (sHS(m, 0) >= 0)
        CreateMissilesInDiskAtSelf(m, sHP(m, 0), 265, ClientMissileGetSkill(m), ClientMissileGetLevel(m),
                                   sHP(m, 1), 1);
    return 1;
}

// One matching flag is enough when several are passed. Anything that is not a monster, or has no
// record, gives false.
bool sIsMonsterOf(const CUnit* u, std::uint32_t flags)
{
    const MonStatsRecord* row =
        u->type == CUNIT_MONSTER ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId)) : nullptr;
    return row && (row->dwFlags & flags);
}

int HitHolyBurst(CUnit* m, CUnit* u)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!u || sHS(m, 0) < 0 || !owner)
        return 1;
    // Friends come first: they get the overlay and the hit counts, without the kind test below.
    if (CUnitSelectsPet(owner, u) || CUnitSelectsAlly(owner, u))
    {
        if (const std::int32_t overlay = Sub(sRow(m)->wProgOverlay); overlay >= 1)
            CUnitAddTimedOverlay(u, overlay, 0);
        return 1;
    }
    // The second hit parameter selects who is struck. Zero takes players and the undead, 2 takes
    // demons only, and other values take the undead but no players. A unit that is not accepted
    // gives 0 and no child.
    bool accepted = false;
    if (u->type == CUNIT_PLAYER)
        accepted = sHP(m, 1) == 0;
    else if (u->type == CUNIT_MONSTER)
        accepted = sHP(m, 1) == 2 ? sIsMonsterOf(u, MONSTATS_FLAG_DEMON)
                                  : sIsMonsterOf(u, MONSTATS_FLAG_LUNDEAD | MONSTATS_FLAG_HUNDEAD);
    if (!accepted)
        return 0;
    CreateClientMissile(FromMissile(m, 0, 204));
    return 1;
}

int HitRandomDisk(CUnit* m, CUnit*)
{
    std::int32_t classes[3], n = 0;
    // Collects the leading classes and stops at the first gap, so a class after an empty slot is
    // not used.
    while (n < 3 && sHS(m, n) >= 0)
        classes[n] = sHS(m, n), ++n;
    if (n == 0)
        return 1;
    const SkillsRecord* skill = sSkillRow(m);
    std::int32_t radius = sHP(m, 0);
    if (radius < 1)
        radius = std::max(skill ? SkillCalc(m, skill->nCalc[0]) : 0, 1);
    const MissilesRecord* row = sRow(m);
    // If the calc gives nothing, the value is the range plus the level growth: a range of 50 with
    // 5 per level gives 65 at level 4.
    std::int32_t base = MissileCalc(m, row->nSrvHitCalc);
    if (base < 1)
        base = Clamp32(row->nRange + std::int64_t{ClientMissileGetLevel(m) - 1} * row->nLevRange);
    CreateRandomMissilesInDisk(m, classes, n, radius, base, sHP(m, 1));
    return 1;
}

int HitSeekNext(CUnit* m, CUnit* u)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!owner || IsUnitInactive(owner))
        return 1;
    if (m->room && DungeonIsTownRoom(m->room))
        return 1;
    // Bits of value 40 describe the flight: 1 means it has a target, 2 that it flies without one,
    // and 4 that the search has been made. A missile starting with 2 looks for a unit once, when
    // its count runs out, and then holds 5 or 6.
    const std::uint32_t v = ClientMissileGetValue40(m);
    if (!u && (v & 4))
        return 1;
    // With a target, only that unit ends the flight; others give 0. A call without a unit ends it
    // as well.
    if (v & 1)
        return !u || sTargetUnit(m) == u ? 1 : 0;
    if (!(v & 2))
        return 1;
    if (ClientMissileGetCurrentFrame(m) != 0)
        return (v & 4) ? 1 : 0;
    if (v & 4)
        return 0;
    const MissilesRecord* row = sRow(m);
    CUnit* next = sNextUnitInRadius(owner, m->x, m->y, row->nParam[1], -1);
    const std::int32_t life =
        std::max(Clamp32(row->nRange + std::int64_t{ClientMissileGetLevel(m) - 1} * row->nLevRange), 1);
    // The count has just run out, so the missile needs a new life for its second leg, held to at
    // least 1.
    SetLife(m, life);
    CMissileData* d = MissileGetData(m);
    std::int32_t dist = 0;
    if (next)
    {
        // The unit, the path and the target point are all written. sTargetUnit finds the unit from
        // the first two fields, and the 1 in the stored 5 is the bit that lets DoSeek follow it.
        d->targetUnitType = static_cast<std::int32_t>(next->type), d->targetUnitId = next->id;
        PathSetTarget(Path(m), next->x, next->y);
        d->targetX = next->x, d->targetY = next->y;
        ClientMissileSetValue40(m, 5);
        dist = sEdgeDistance(m, next);
    }
    else
    {
        // Without a unit the missile flies on by a packed offset, x in the lower 16 bits and y in
        // the upper, both signed. The path target is held at zero or above.
        const std::uint32_t off = ClientMissileGetValue44(m);
        const std::int32_t tx = m->x + static_cast<std::int16_t>(off & 0xFFFF);
        const std::int32_t ty = m->y + static_cast<std::int16_t>(off >> 16);
        PathSetTarget(Path(m), std::max(tx, 0), std::max(ty, 0));
        d->targetX = tx, d->targetY = ty;
        ClientMissileSetValue40(m, 6);
        dist = std::max(std::abs(tx - m->x), std::abs(ty - m->y));
    }
    // The path is computed only for distances below 25, which matches the 24 at which DoSeek stops
    // steering.
    if (dist < 25)
        PathCompute(Path(m), Body(m), 0);
    return 0;
}

// Passes the missile on from unit to unit. Value 40 holds the hits left: with 3 the child gets 2
// and the next one 1, which still puts its overlay on a unit but creates no more.
int HitChain(CUnit* m, CUnit* u)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!u || !owner)
        return 1;
    if (const std::int32_t overlay = Sub(sRow(m)->wProgOverlay); overlay > 0)
        CUnitAddTimedOverlay(u, overlay, 0);
    const std::int32_t jumps = Value40(m);
    if (jumps < 2)
        return 1;
    const SkillsRecord* skill = sSkillRow(m);
    std::int32_t radius = sHP(m, 0);
    if (radius < 1)
        radius = std::max(skill ? SkillCalc(m, skill->nAurarangecalc) : 0, 1);
    CUnit* next = sNextUnitInRadius(owner, m->x, m->y, radius, u->id);
    // The search can come back to the unit just struck when no other is in range, and the chain
    // ends there.
    if (!next || next == u)
        return 1;
    MissileCreateParams p =
        FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, static_cast<std::int32_t>(m->classId));
    p.source = nullptr;
    p.targetUnit = next, p.targetX = next->x, p.targetY = next->y;
    if (CUnit* c = CreateClientMissile(p))
    {
        SetValue40(c, jumps - 1);
        // The child starts on the unit just struck. Recording it as the last hit makes
        // ClientMissileCanHitUnit refuse it, so the child gets away to the next one.
        MissileGetData(c)->lastHitType = static_cast<std::int32_t>(u->type);
        MissileGetData(c)->lastHitId = u->id;
    }
    return 1;
}

int HitMultiBurst(CUnit* m, CUnit*)
{
    static constexpr std::int32_t kCrossX[5] = {0, 4, 0, -4, 0}, kCrossY[5] = {0, 0, 4, 0, -4};
    static constexpr std::int32_t kScX[18] = {2, -2, 0, 0, -3, 0, 3, -1, 1, -1, 2, -4, -3, -1, 0, 1, 3, 4};
    static constexpr std::int32_t kScY[18] = {-2, -2, 2, 5, 3, 3, 3, 2, 1, -1, -1, -2, -2, -3, -4, -3, -3, -2};
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_NO_LIGHT, 0);
    p.source = nullptr;
    // The index i belongs to the caller and is not reset here, so two calls in a row go on through
    // the offsets, and the remainder wraps round at the end of the table.
    auto many = [&p, m](std::int32_t cls, std::int32_t count, const std::int32_t* xs, const std::int32_t* ys,
                        int n, std::int32_t* i)
    {
        p.classId = cls;
        for (std::int32_t k = 0; k < Cap(count) && ClientMissileCount() < CLIENT_MISSILE_MAX; ++k, ++*i)
        {
            p.x = m->x + xs[*i % n], p.y = m->y + ys[*i % n];
            CreateClientMissile(p);
        }
    };
    std::int32_t i = 0;
    if (sHS(m, 0) >= 0)
        many(sHS(m, 0), sHP(m, 0), kCrossX, kCrossY, 5, &i);
    if (sHS(m, 1) >= 0)
    {
        const SkillsRecord* skill = sSkillRow(m);
        const std::int32_t level = ClientMissileGetLevel(m);
        p.flags = MISSILE_F_AT_XY | MISSILE_F_NO_LIGHT | MISSILE_F_LIFETIME;
        // The lifetime grows by the level: parameter 2 plus parameter 3 for each level above the
        // first. It stays in p, and the two scatters below use it too.
        p.lifetime =
            skill && level >= 1 ? Clamp32(skill->nParam[2] + std::int64_t{level - 1} * skill->nParam[3]) : 0;
        p.classId = sHS(m, 1), p.x = m->x, p.y = m->y;
        if (CUnit* c = CreateClientMissile(p))
            MissileGetData(c)->light.radius = 12;
    }
    p.flags = MISSILE_F_AT_XY | MISSILE_F_NO_LIGHT | MISSILE_F_LIFETIME;
    // The index restarts once for both scatters. If the third class makes 6 missiles, the fourth
    // begins at entry 6, (3, 3), so the two fill different spots.
    i = 0;
    if (sHS(m, 2) >= 0)
        many(sHS(m, 2), sHP(m, 1), kScX, kScY, 18, &i);
    if (sHS(m, 3) >= 0)
        many(sHS(m, 3), sHP(m, 2), kScX, kScY, 18, &i);
    return 1;
}

struct AreaSpawn
{
    CUnit* m;
    std::int32_t cls, limit, made;
};

// Aims one missile at each unit in range until the limit is reached. The units come sorted by id,
// so the lower ids are served first, and only missiles really created count.
void sAreaSpawn(CUnit* m, CUnit* owner, std::int32_t cls, std::int32_t radius, std::int32_t limit)
{
    std::int32_t made = 0;
    for (CUnit* u : sUnitsInRadius(owner, m->x, m->y, radius))
    {
        if (made >= limit)
            break;
        MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_XY, cls);
        p.targetX = u->x, p.targetY = u->y;
        if (CreateClientMissile(p))
            ++made;
    }
}

// The row's radius wins if it is at least 1; otherwise the skill's calc is used, and without a
// skill the result is 1.
std::int32_t sAreaRadius(CUnit* m)
{
    if (sHP(m, 0) >= 1)
        return sHP(m, 0);
    const SkillsRecord* skill = sSkillRow(m);
    return std::max(skill ? SkillCalc(m, skill->nAurarangecalc) : 0, 1);
}

int HitArea(CUnit* m, CUnit*)
{
    CUnit* owner = FindLinkedUnit(m);
    if (sHS(m, 0) < 0 || !owner)
        return 1;
    const SkillsRecord* skill = sSkillRow(m);
    const std::int32_t limit = sHP(m, 1) >= 1 ? sHP(m, 1) : std::max(skill ? SkillCalc(m, skill->nCalc[0]) : 0, 1);
    sAreaSpawn(m, owner, sHS(m, 0), sAreaRadius(m), limit);
    return 1;
}

// The class comes from wHitSubMissile, not from the client's own hit list. Value 40 and value 44
// name a unit by type and id that must still exist, while the search itself is centred on the
// missile.
int HitAreaAtTarget(CUnit* m, CUnit*)
{
    CUnit* owner = FindLinkedUnit(m);
    const std::int32_t cls = Sub(sRow(m)->wHitSubMissile[0]);
    if (cls < 0 || !owner)
        return 1;
    const std::uint32_t type = ClientMissileGetValue40(m), id = ClientMissileGetValue44(m);
    // The type is checked against the number of unit types before it goes into the lookups. A unit
    // that is gone gives 0.
    if (type >= CUNIT_TYPES || (!FindUnit(id, type) && !FindClientUnit(id, type)))
        return 0;
    const SkillsRecord* skill = sSkillRow(m);
    const std::int32_t limit = sHP(m, 1) >= 1 ? sHP(m, 1) : std::max(skill ? SkillCalc(m, skill->nCalc[3]) : 0, 1);
    sAreaSpawn(m, owner, cls, sAreaRadius(m), limit);
    return 1;
}

int HitStar(CUnit* m, CUnit* u)
{
    CUnit* owner = FindLinkedUnit(m);
    if (sHS(m, 0) < 0 || !owner)
        return 1;
    CreateMissileStar(owner, u ? u : m, sHS(m, 0), ClientMissileGetSkill(m), ClientMissileGetLevel(m),
                      std::max(sHP(m, 0), 1));
    return 1;
}

// At the end of flight some classes leave a fixed follower: 272 leaves 344, while 273, 274 and 417
// leave 345. HitStarBurst is one source of class 417.
int HitClassSwap(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    std::int32_t cls = -1;
    switch (m->classId)
    {
    case 272:
        cls = 344;
        break;
    case 273:
    case 274:
    case 417:
        cls = 345;
        break;
    default:
        return 1;
    }
    if (CUnit* c = CreateClientMissileArgs(FindLinkedUnit(m), cls, m->x, m->y, ClientMissileGetSkill(m),
                                           ClientMissileGetLevel(m)))
    {
        PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
        SetAnimSpeed(c, 128);
    }
    return 1;
}

int HitOverlayBurst(CUnit* m, CUnit* u)
{
    const std::int32_t skill = ClientMissileGetSkill(m), level = ClientMissileGetLevel(m);
    if (sHS(m, 0) >= 0)
        CreateMissileAt(m, sHS(m, 0), 0, 0, skill, level);
    if (sHS(m, 1) >= 0)
        CreateMissilesInDiskAtSelf(m, sHP(m, 0), sHS(m, 1), skill, level, sHP(m, 1), 1);
    // The struck unit gets a fixed overlay, while the row's overlay goes on the owner; in
    // HitOverlay the row's overlay goes on the struck unit.
    if (u)
    {
        CUnitAddTimedOverlay(u, 151, 0);
        if (CUnit* owner = FindLinkedUnit(m))
            if (const std::int32_t overlay = Sub(sRow(m)->wProgOverlay); overlay >= 1)
                CUnitAddTimedOverlay(owner, overlay, 0);
    }
    return 1;
}

int HitGroundScatter(CUnit* m, CUnit* u)
{
    static constexpr std::int32_t kClasses[3] = {69, 104, 105};
    if (u)
        return 0;
    DungeonRoom* r = m->room ? RoomFindForSubtile(m->room, m->x, m->y) : nullptr;
    // Scatters only where the map shows no collision at all for a body of size 3. Without a room
    // there is no map to ask, and nothing is created.
    if (r && CollisnGetMaskForSize(r, m->x, m->y, 3, 1) == 0)
        CreateRandomMissilesInDisk(m, kClasses, 3, sRow(m)->nParam[0], 25, 75);
    return 1;
}

int HitSplash349(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    // The seed comes from value 44 and the count from value 40, so equal values give the same
    // splash. The count is capped at 256, and one of zero or less creates nothing.
    SeedInitLow(SeedOf(m), ClientMissileGetValue44(m));
    const std::int32_t count = std::min(Value40(m), 256);
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, 349);
    p.source = nullptr;
    for (std::int32_t i = 0; i < count && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
    {
        // Draws again until the target differs from the start, since a missile aimed at its own
        // spot has no direction. Offsets run from -10 to 9 on each axis.
        do
        {
            p.targetX = m->x - 10 + Draw(m, 20);
            p.targetY = m->y - 10 + Draw(m, 20);
        } while (p.targetX == m->x && p.targetY == m->y);
        if (CUnit* c = CreateClientMissile(p))
            ClientSkillsSeededPathCallback(c, static_cast<std::uint32_t>(p.targetX));
    }
    return 1;
}

int HitBeam352(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    // Value 40 holds the id of a second missile. The child is aimed at it, lives as long as its
    // remaining count and carries the id on.
    CUnit* partner = FindClientUnit(ClientMissileGetValue40(m), CUNIT_MISSILE);
    if (!partner || !MissileGetData(partner))
        return 1;
    MissileCreateParams p = FromMissile(
        m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY | MISSILE_F_RANDOM_DIRECTION | MISSILE_F_LIFETIME, 352);
    p.source = nullptr;
    p.lifetime = ClientMissileGetCurrentFrame(partner);
    p.targetX = partner->x, p.targetY = partner->y;
    if (CUnit* c = CreateClientMissile(p))
        ClientMissileSetValue40(c, partner->id);
    return 1;
}

// A struck unit counts only if it is a monster on the roster as a pet of the player who owns the
// missile; others give 0. Without a unit or an owner the result is 1.
int HitOwnPetOnly(CUnit* m, CUnit* u)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!u || !owner)
        return 1;
    return owner->type == CUNIT_PLAYER && u->type == CUNIT_MONSTER && RosterPetsGetOwnerId(u->id) == owner->id ? 1
                                                                                                               : 0;
}

int HitScatter365(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    ClientSkillsScatterMissilesAroundTarget(m, 365, 3, 6, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    CreateMissileAt(m, 366, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    return 1;
}

int HitSpawn375(CUnit* m, CUnit*)
{
    if (!FindLinkedUnit(m))
        return 1;
    if (CUnit* c = CreateClientMissile(FromMissile(m, 0, 375)))
        ClientMissileSetValue40(c, ClientMissileGetValue40(m));
    return 1;
}

// The child of class 376 stands still and takes its lifetime from the range of row 373, so both
// records must exist. It inherits value 40 and gets a random delay in value 44, at least 10.
int HitSpawn376(CUnit* m, CUnit*)
{
    const MissilesRecord* base = DataTblsGetMissilesRecord(373);
    if (!FindLinkedUnit(m) || !base || !DataTblsGetMissilesRecord(376))
        return 1;
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_VELOCITY | MISSILE_F_LIFETIME, 376);
    p.source = nullptr, p.velocity = 0, p.lifetime = base->nRange;
    if (CUnit* c = CreateClientMissile(p))
    {
        ClientMissileSetValue40(c, ClientMissileGetValue40(m));
        SetValue44(c, 10 + Draw(m, 35));
    }
    return 1;
}

// The count grows with the level: 2 with 1 per level gives 6 at level 5. If the sum is below 1 the
// skill's calc is used, and the result is at least 1.
std::int32_t sFanCount(CUnit* m)
{
    const std::int64_t n = sHP(m, 0) + std::int64_t{ClientMissileGetLevel(m) - 1} * sHP(m, 1);
    if (n >= 1)
        return Clamp32(n);
    const SkillsRecord* skill = sSkillRow(m);
    return std::max(skill ? SkillCalc(m, skill->nCalc[3]) : 0, 1);
}

int HitFan(CUnit* m, CUnit*)
{
    const std::int32_t cls = Sub(sRow(m)->wHitSubMissile[0]);
    if (cls < 0 || !FindLinkedUnit(m))
        return 1;
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET, cls);
    p.source = nullptr;
    p.callback = ClientMissileWanderInit;
    ClientSkillsFireMissileSpread(std::clamp(sFanCount(m), 1, 40), p);
    return 1;
}

int HitScatter(CUnit* m, CUnit*)
{
    if (sHS(m, 0) < 0 || !FindLinkedUnit(m))
        return 1;
    const std::int32_t count = sFanCount(m);
    ClientSkillsScatterMissilesAroundTarget(m, sHS(m, 0), count, count / 4, ClientMissileGetSkill(m),
                                            ClientMissileGetLevel(m));
    if (sHS(m, 1) >= 0)
        CreateMissileAt(m, sHS(m, 1), m->x, m->y, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    return 1;
}

int HitStarBurst(CUnit* m, CUnit*)
{
    static constexpr std::int32_t kX[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const std::int32_t skill = ClientMissileGetSkill(m), level = ClientMissileGetLevel(m);
    CreateMissileAt(m, 88, 0, 0, skill, level);
    for (int k = 0; k < 8; ++k)
    {
        const std::int32_t tx = m->x + kX[k], ty = m->y + kY[k];
        if (CUnit* c = CreateMissileAt(m, 89, 0, 0, skill, level))
            PathFaceTowards(Path(c), tx, ty, 1);
        if (CUnit* c = CreateMissileAt(m, 417, tx, ty, skill, level))
        {
            // Up to half of the life is taken off at random, so the eight pieces do not vanish
            // together: a life of 20 loses 0 to 9. Lives below 2 are left alone, as there is
            // nothing to draw from.
            std::int32_t life = ClientMissileGetLifetime(c);
            if (life >= 2)
                life -= Draw(m, life / 2);
            SetLife(c, life);
            const std::int32_t v = ClientMissileGetVelocity(c);
            PathSetVelocity(Path(c), v < 1 ? 0 : Draw(m, v));
            CMissileMotion& mo = MissileGetData(c)->motion;
            // The arc starts at a height of 30 and lasts for the shortened life, so it must be set
            // after the life has been drawn.
            mo.arcStart = mo.height = 30, mo.arcFrames = life, mo.arcAge = 0;
        }
    }
    return 1;
}

int HitShower(CUnit* m, CUnit*)
{
    CreateMissileShower(m, sHP(m, 0), sHP(m, 1), sHS(m, 0), sHS(m, 1));
    return 1;
}

int HitFanCount(CUnit* m, CUnit*)
{
    if (sHS(m, 0) < 0 || sHP(m, 0) < 1)
        return 1;
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET, sHS(m, 0));
    p.source = nullptr;
    if (sHP(m, 1))
        p.callback = ClientSkillsSeededPathCallback;
    ClientSkillsFireMissileSpread(std::min(sHP(m, 0), 40), p);
    return 1;
}

int HitLargeMonster(CUnit* m, CUnit* u)
{
    // A struck unit stops the missile only if it is a monster whose second record has bit 11 set;
    // others give 0 and it creates nothing. At the end of flight, without a unit, the effects are
    // created regardless.
    if (u)
    {
        const MonStatsRecord* mon =
            u->type == CUNIT_MONSTER ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId)) : nullptr;
        const MonStats2Record* looks = mon ? DataTblsGetMonStats2Record(mon->wMonStatsEx) : nullptr;
        if (!looks || !(looks->dwFlags & (1u << 11)))
            return 0;
    }
    if (sHS(m, 0) >= 0)
        CreateClientMissileArgs(FindLinkedUnit(m), sHS(m, 0), m->x, m->y, ClientMissileGetSkill(m),
                                ClientMissileGetLevel(m));
    CreateMissileShower(m, sHP(m, 0), sHP(m, 1), sHS(m, 1), sHS(m, 2));
    return 1;
}

int HitBounce(CUnit* m, CUnit*)
{
    if (sHS(m, 0) < 0)
        return 1;
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, sHS(m, 0));
    p.source = nullptr;
    // The child is aimed at the parent's path target, so it goes on in the same direction.
    p.targetX = PathGetTargetX(Path(m)), p.targetY = PathGetTargetY(Path(m));
    if (CUnit* c = CreateClientMissile(p))
    {
        CMissileMotion& mo = MissileGetData(c)->motion;
        mo.free = true, mo.active = true;
        // Bounces are held at zero or more and the damping to a percentage. The bounce count is
        // what DoBounceTrail watches to time its sound.
        mo.bounces = std::max(sHP(m, 0), 0), mo.damping = std::clamp(sHP(m, 1), 0, 100);
        mo.arcStart = mo.height = 0, mo.arcFrames = std::max(sHP(m, 2), 0), mo.arcAge = 0;
        mo.keep = true; // no longer timed
    }
    return 1;
}

// Ends the shake that DoShake started, but only when the missile's flight ends without a unit.
int HitStopShake(CUnit*, CUnit* u)
{
    if (u)
        return 0;
    ViewStopShake();
    return 1;
}

ClientMissileHitFn sHit[CLIENT_MISSILE_HIT_SLOTS] = {};

// The constructor of sInstall fills both tables during static initialisation. An entry at index i
// is reached by the row's number i + 1, so number 7 runs sDo[6], which is DoSeek.
struct Install
{
    Install()
    {
        sDo[0] = ClientMissileStep;
        sDo[3] = DoSpawnAround;
        sDo[5] = DoPickTrail;
        sDo[10] = DoAnimOnce;
        sDo[15] = DoDimTrail;
        sDo[18] = DoSpiral;
        sDo[22] = DoEndless;
        sDo[38] = DoHoldFrame;
        sDo[42] = DoFollowOwner;
        sDo[44] = DoSpawnAroundChecked;
        sDo[51] = DoSidePair;
        sDo[58] = DoHeightBand;
        sDo[67] = DoLoopTrail;
        sDo[19] = DoSpiralPath;
        sDo[24] = DoScatterArea;
        sDo[26] = DoWander;
        sDo[27] = DoCross;
        sDo[29] = DoScatterLate;
        sDo[48] = DoPeriodicAlong;
        sDo[50] = DoBurstAndVanish;
        sDo[55] = DoPickExplode;
        sDo[59] = DoPerpendicular;
        sDo[62] = DoPerpendicularEvery;
        sDo[66] = DoTimedSubs;
        sHit[1] = HitRing;
        sHit[2] = HitExplodeRandom;
        sHit[3] = HitCircle;
        sHit[9] = HitOverlay;
        sHit[18] = HitRandomClass;
        sHit[23] = HitUnitSpawn;
        sHit[29] = HitCircle;
        sHit[33] = HitMarkOwner;
        sHit[43] = HitStraight;
        sHit[53] = HitAlong;
        sHit[54] = HitTriple;
        sHit[55] = HitDirected;
        sHit[56] = HitDiskAtEnd;
        sHit[62] = HitRingHalf;
        sHit[63] = HitEightWay;
        sHit[13] = HitSplit;
        sHit[28] = HitForward;
        sHit[32] = HitDebris;
        sHit[38] = HitChance;
        sHit[59] = HitLifted;
        sHit[61] = HitRandomPoint;
        sDo[1] = DoScreenBound;
        sDo[2] = DoCalcTrail;
        sDo[4] = DoSubLoopJitter;
        sDo[6] = DoSeek;
        sDo[7] = DoLiftedTrail;
        sDo[8] = DoDropPair;
        sDo[9] = DoRainByLevel;
        sDo[11] = DoShake;
        sDo[12] = DoRainBySkill;
        sDo[13] = DoHomeStep;
        sDo[14] = DoHomeCharges;
        sDo[16] = DoDiskPulse;
        sDo[17] = DoAlignedTrail;
        sDo[20] = DoTimedScatter;
        sDo[21] = DoZigzagTrail;
        sDo[23] = DoObjectLinks;
        sDo[25] = DoScatterPair;
        sDo[28] = DoStagedBurst;
        sDo[40] = DoSpeedChange;
        sDo[43] = DoFollowSkill;
        sDo[45] = DoSideTrail;
        sDo[46] = DoBounceTrail;
        sDo[47] = DoFieldBySkill;
        sDo[49] = DoLobRain;
        sDo[52] = DoSeekTrail;
        sDo[56] = DoChannel;
        sDo[57] = DoWiggle;
        // Gets the table itself and runs after the last sDo assignment, so the entries it writes
        // are not overwritten here.
        InstallScripts(sDo);
        sHit[0] = HitDisk265;
        sHit[8] = HitHolyBurst;
        sHit[11] = HitRandomDisk;
        sHit[12] = HitSeekNext;
        sHit[15] = HitChain;
        sHit[17] = HitMultiBurst;
        sHit[24] = HitArea;
        sHit[25] = HitAreaAtTarget;
        sHit[27] = HitStar;
        sHit[30] = HitClassSwap;
        sHit[31] = HitOverlayBurst;
        sHit[35] = HitGroundScatter;
        sHit[36] = HitSplash349;
        sHit[37] = HitBeam352;
        sHit[39] = HitOwnPetOnly;
        sHit[40] = HitScatter365;
        sHit[41] = HitSpawn375;
        sHit[42] = HitSpawn376;
        sHit[45] = HitFan;
        sHit[46] = HitScatter;
        sHit[47] = HitStarBurst;
        sHit[49] = HitShower;
        sHit[50] = HitFanCount;
        sHit[51] = HitLargeMonster;
        sHit[52] = HitBounce;
        sHit[60] = HitStopShake;
    }
} sInstall;

// ---------------------------------------------------------------- target filters

bool FilterPlayers(CUnit* u, const MissileFilterContext& c)
{
    // Players go through the full hit test. Monsters pass on their alignment alone, so the flags,
    // the owner and the last hit are not looked at for them.
    if (u->type == CUNIT_PLAYER)
        return ClientMissileCanHitUnit(c.missile, c.owner, u, c.row);
    return u->type == CUNIT_MONSTER && CStatsGetUnitStat(u, kStatAlignment) == kAlignmentHostileToAll;
}

bool FilterMonsters(CUnit* u, const MissileFilterContext& c)
{
    return u->type == CUNIT_MONSTER && ClientMissileCanHitUnit(c.missile, c.owner, u, c.row);
}

bool FilterUnits(CUnit* u, const MissileFilterContext& c)
{
    return (u->type == CUNIT_PLAYER || u->type == CUNIT_MONSTER) &&
           ClientMissileCanHitUnit(c.missile, c.owner, u, c.row);
}

bool FilterDestroyable(CUnit* u, const MissileFilterContext&)
{
    // The row looked up here belongs to the unit in the way, not to the flying missile: it asks
    // whether that other missile can be destroyed.
    const MissilesRecord* row = u->type == CUNIT_MISSILE ? ClientMissileRow(u) : nullptr;
    return row && (row->wFlags & MISSILES_FLAG_CAN_DESTROY);
}

// A null filter means that the type accepts no units; its mask may still be set, as in type 6.
struct CollideRow
{
    MissileFilterFn filter;
    std::uint32_t mask;
};
// Indexed by the collide type from zero. The mask for both kinds is the two single ones joined:
// 0x84 | 0x104 = 0x184. Type 8 uses the filter of type 3 and adds bit 0x1.
constexpr CollideRow kCollide[9] = {
    {nullptr, 0},        {FilterPlayers, 0x84},   {FilterMonsters, 0x104}, {FilterUnits, 0x184},
    {nullptr, 0},        {FilterMonsters, 0x104}, {nullptr, 0x4},          {FilterDestroyable, 0x40},
    {FilterUnits, 0x185}};
} // namespace

// Numbers start at 1, so zero means no function. The result is also null for a slot without a
// handler, and callers must test it.
ClientMissileDoFn ClientMissileDoFunction(std::int32_t n)
{
    return n >= 1 && n <= CLIENT_MISSILE_DO_SLOTS ? sDo[n - 1] : nullptr;
}

ClientMissileHitFn ClientMissileHitFunction(std::int32_t n)
{
    return n >= 1 && n <= CLIENT_MISSILE_HIT_SLOTS ? sHit[n - 1] : nullptr;
}

MissileFilterFn ClientMissileCollideFilter(std::int32_t type)
{
    // Unlike the function numbers, the type counts from zero. The bound is the size of kCollide,
    // so a new row there needs both this test and the one in ClientMissileCollideMask changed.
    return type >= 0 && type < 9 ? kCollide[type].filter : nullptr;
}

std::uint32_t ClientMissileCollideMask(std::int32_t type)
{
    return type >= 0 && type < 9 ? kCollide[type].mask : 0;
}

bool ClientMissileCanHitUnit(CUnit* m, CUnit* owner, CUnit* u, const MissilesRecord* row)
{
    // Both bits must be set, so the comparison is with the whole mask; testing for nonzero would
    // let a unit with just one of them through.
    constexpr std::uint32_t kBoth = CUNIT_F1_ATTACKABLE | 0x8;
    if (!u || (u->flags1 & kBoth) != kBoth)
        return false;
    if (row && row->nNextHit && CUnitHasState(u, kStateNextHit))
        return false;
    // Refuses the unit recorded as the last hit. Type and id are both compared, because the same
    // id may belong to units of different types.
    if (CMissileData* d = MissileGetData(m))
        if (d->lastHitType == static_cast<std::int32_t>(u->type) && d->lastHitId == u->id)
            return false;
    // Without an owner a unit that passed the tests above may be hit. With one, the owner must be
    // able to attack it, unless the row lets the missile collide with friends.
    return !owner || CanUnitAttackUnit(owner, u) || (row && row->nCollideFriend);
}
