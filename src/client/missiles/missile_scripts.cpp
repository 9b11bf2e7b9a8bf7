// Scripted missiles: set pieces whose classes, frames and offsets are fixed here rather than
// read from the row. Several cooperate through the per-missile values: a parent stores its id
// in its children, and the children read the parent's first value as its stage.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "client/looks/light_map.h"
#include "client/looks/unit_overlay.h"
#include "client/looks/view_shake.h"
#include "client/missiles/client_missile.h"
#include "client/missiles/missile_kit.h"
#include "client/units/missile.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/units/unit_modes.h"
#include "tables/missiles.h"

using namespace missile_kit;

namespace
{
// One phase of a script, valid while the missile's frame counter is above limit. The field a is
// used as a divisor, so it must not be 0 even in the closing row. What b means is up to each
// script: a stage, a count, a second period or a switch.
struct Stage
{
    std::int32_t limit, a, b;
};

// The first row whose limit is below c, else the closing (last) row.
template <std::size_t N>
const Stage& sStage(const Stage (&rows)[N], std::int32_t c)
{
    // The limit itself belongs to the next row. With DoStagedSpawn's rows, 301 picks the row of
    // 300 and 300 picks the row of 250. The last row is never tested, so its limit has no effect.
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (rows[i].limit < c)
            return rows[i];
    return rows[N - 1];
}

std::int32_t sFrames(CUnit* m) { return ClientMissileGetCurrentFrame(m); }
std::int32_t sSkill(CUnit* m) { return ClientMissileGetSkill(m); }
std::int32_t sLevel(CUnit* m) { return ClientMissileGetLevel(m); }
// For children that need nothing but a class and a place. Owner, skill and level are taken from m.
CUnit* sArgs(CUnit* m, std::int32_t cls, std::int32_t x, std::int32_t y)
{
    return CreateClientMissileArgs(FindLinkedUnit(m), cls, x, y, sSkill(m), sLevel(m));
}
// For children placed by coordinates. They start at m's position unless the caller overwrites it,
// and they have an owner but no source.
MissileCreateParams sAt(CUnit* m, std::uint32_t flags, std::int32_t cls)
{
    MissileCreateParams p = FromMissile(m, flags | MISSILE_F_AT_XY, cls);
    p.source = nullptr;
    return p;
}
// Turns the free motion on before handing it out, so a caller only sets the heights and speeds it
// needs.
CMissileMotion& sMotion(CUnit* c)
{
    CMissileMotion& mo = MissileGetData(c)->motion;
    mo.free = true, mo.active = true;
    return mo;
}
// m's first value holds the id of its parent. The parent is looked up again on each call instead
// of being kept as a pointer, so once it is gone this returns null and the child just goes on
// stepping.
CUnit* sPartner(CUnit* m)
{
    CUnit* p = FindClientUnit(ClientMissileGetValue40(m), CUNIT_MISSILE);
    return p && MissileGetData(p) && Path(m) ? p : nullptr;
}
// The larger of the two axis distances, not the straight line: offsets of 3 and -5 give 5.
std::int32_t sEdge(const CUnit* a, const CUnit* b)
{
    return std::max(std::abs(a->x - b->x), std::abs(a->y - b->y));
}
void sTo(CUnit* m, std::int32_t x, std::int32_t y, std::int32_t velocity)
{
    PathSetVelocity(Path(m), velocity);
    Steer(m, x, y);
}

// The frame counter runs down, so the tables and tests here read from high numbers to low: the
// seven placed children come first, at 325 to 175, and the streams and the shake follow.
void DoOrbitals(CUnit* m)
{
    static constexpr std::int32_t kFrames[7] = {325, 300, 275, 250, 225, 200, 175};
    // Each row is an x offset, a y offset and a direction, matched by index to kFrames.
    static constexpr std::int32_t kRows[7][3] = {{3, -2, 4}, {1, -3, 58}, {3, 1, 13}, {-2, -3, 49},
                                                 {1, 3, 22}, {-3, 0, 40}, {-2, 2, 31}};
    const std::int32_t c = sFrames(m), x = m->x, y = m->y;
    if (c == 150)
        ViewStartShake(25, 0, 4000, 0);
    for (int i = 0; i < 7; ++i)
        if (c == kFrames[i])
            if (CUnit* o = sArgs(m, 340, x + kRows[i][0], y + kRows[i][1]))
            {
                PathSetDirectionNow(Path(o), kRows[i][2]);
                // The child's life is what m has left, so all seven end together with m: the one
                // made at 325 lives 325 frames, the one made at 175 lives 175.
                SetLife(o, c);
            }
    if (c < 165 && c % 2 == 0)
    {
        MissileCreateParams p = sAt(m, MISSILE_F_TARGET_XY, 339);
        p.targetX = x - 13, p.targetY = y + 3;
        if (CUnit* k = CreateClientMissile(p))
        {
            CMissileMotion& mo = sMotion(k);
            mo.height = 70, mo.velZ = -1;
            PathSetDirectionNow(Path(k), 21);
            PathSetCanTurn(Path(k), 0);
        }
    }
    if (c < 150)
    {
        // These start at the very point that the 339 children head for, 13 left and 3 down from m,
        // and the two must be moved together.
        MissileCreateParams p = sAt(m, MISSILE_F_TARGET_XY, 150);
        p.x = x - 13, p.y = y + 3;
        // The target is drawn close to the start, from 1 to 5 away in x and from -5 to 4 in y.
        p.targetX = x - 12 + Draw(m, 5), p.targetY = y - 2 + Draw(m, 10);
        if (CUnit* k = CreateClientMissile(p))
            SetAnimSpeed(k, 64);
    }
    ClientMissileStep(m);
}

void DoStagedSpawn(CUnit* m)
{
    static constexpr Stage kRows[6] = {{300, 25, 1}, {250, 10, 3}, {100, 8, 4},
                                       {75, 6, 4},   {30, 4, 3},   {0, 100, 0}};
    const std::int32_t c = sFrames(m);
    const Stage& s = sStage(kRows, c);
    // At 280 the row of 250 applies, and 280 divides by 10, so a child is made with stage 3 and
    // the count 280. From 30 down the period is 100, which leaves only a counter of 0.
    if (c % s.a == 0)
        if (CUnit* k = sArgs(m, 348, m->x, m->y))
            SetValue40(k, s.b), SetValue44(k, c);
    ClientMissileStep(m);
}

// Keeps the middle of the ring empty. Draws 4, 5 and 6 would land within 2 of the centre and
// become 10 instead. The rest give -10 to -4 or 4 to 8.
std::int32_t sRingOffset(CUnit* m)
{
    const std::int32_t r = Draw(m, 10);
    return std::abs(r - 5) < 2 ? 10 : 2 * r - 10;
}

void DoStagedRing(CUnit* m)
{
    static constexpr Stage kRows[5] = {{350, 10, 1}, {300, 5, 1}, {200, 4, 1}, {175, 3, 1}, {0, 100, 0}};
    const std::int32_t c = sFrames(m);
    const Stage& s = sStage(kRows, c);
    // The closing row is told by its address, not by its values, so from 175 down no more children
    // are made.
    if (&s != &kRows[4] && c % s.a == 0)
        for (std::int32_t i = 0; i < s.b; ++i)
        {
            MissileCreateParams p = sAt(m, 0, 351);
            p.x = m->x + sRingOffset(m);
            p.y = m->y + sRingOffset(m);
            // The child keeps m's id so that it can find m through sPartner and follow its stage.
            if (CUnit* k = CreateClientMissile(p))
                SetValue40(k, m->id);
        }
    // m's first value is the stage its children read: 2 from a counter of 74 down to 25, then 3.
    // The second value holds the id of an object, which gets its overlay on the last counts only.
    if (c < 25)
    {
        SetValue40(m, 3);
        if (c < 2)
            if (CUnit* object = FindUnit(ClientMissileGetValue44(m), CUNIT_OBJECT))
            {
                GfxAddUnitOverlay(object, 182, 3, 0, 0, 0, 0, 0);
                // The light map keeps no unit's light for us to ask about: light each object once.
                static std::vector<std::uint32_t> lit;
                if (std::find(lit.begin(), lit.end(), object->id) == lit.end())
                {
                    lit.push_back(object->id);
                    CreateLight(object, 2, 60, 255, 255, 255, 255);
                }
            }
    }
    else if (c < 75)
        SetValue40(m, 2);
    ClientMissileStep(m);
}

// A child's routine. Its second value is the stage it has already taken up, and the parent's first
// value is the stage wanted. When the two differ, the new motion is set up once, and between
// changes the child circles or homes in.
void DoPartnerDance(CUnit* m)
{
    CUnit* p = sPartner(m);
    if (!p)
    {
        ClientMissileStep(m);
        return;
    }
    const std::int32_t s = Value44(m), t = Value40(p), d = sEdge(m, p);
    const std::uint32_t r = SeedStep(SeedOf(m)) % 5;
    // Two times in five the reach is 1, otherwise it is 0 to 4. A child 3 away starts only when k
    // is 4, which is 3 in 25 on any frame, so the children don't all begin at once.
    const std::int32_t k = r < 2 ? 1 : static_cast<std::int32_t>(SeedStep(SeedOf(m)) % 5);
    CMissileMotion& mo = MissileGetData(m)->motion;
    if (s != t && t >= 2)
    {
        // Stored before the branches so that the stage counts as taken and the setup below isn't
        // repeated on the next frame.
        SetValue44(m, t);
        if (t == 4)
            mo.free = true, mo.velZ = 20, mo.stopOn = true, mo.stopHeight = 400, mo.stopAbove = true;
        else if (t == 3)
            mo.free = true, mo.velZ = -6, mo.stopOn = true, mo.stopHeight = Draw(m, 40), mo.stopAbove = false;
        else if (t == 2)
        {
            PathSetVelocity(Path(m), 0);
            mo.free = true, mo.velZ = 6, mo.stopOn = true, mo.stopHeight = 170 + Draw(m, 40), mo.stopAbove = true;
            PathSetVelocity(Path(m), 768);
            Steer(m, p->x, p->y);
        }
        // Stage 2 has steered to the parent and so has a new path already. The other two keep
        // their target and only compute the path again.
        if (t == 4 || t == 3)
            PathCompute(Path(m), Body(m), 0);
    }
    else if (d < k && s == 0)
    {
        SetValue44(m, 1);
        mo.free = true, mo.velZ = 1;
    }
    else if (s == 3)
        sTo(m, p->x, p->y, 512);
    else if (s == 1 && !(m->x == p->x && m->y == p->y))
        sTo(m, m->x + (p->y - m->y), m->y + (m->x - p->x), 2560);
    ClientMissileStep(m);
}

void DoArcSpray(CUnit* m)
{
    if (sFrames(m) % 4 == 0)
    {
        MissileCreateParams p = sAt(
            m, MISSILE_F_TARGET_XY | MISSILE_F_ARC | MISSILE_F_TIME_TO_TARGET | MISSILE_F_RANDOM_DIRECTION, 354);
        // The spray leans to one side: x goes from 0 to 11 below m's, while y spreads evenly by 6
        // either way.
        p.targetX = m->x - Draw(m, 12);
        p.targetY = m->y - 6 + Draw(m, 13);
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

void DoStagedRain(CUnit* m)
{
    // Here a and b are two separate periods, one for each class, so both must be nonzero. At a
    // counter of 360 the first row has 3 and 5, and both children are made.
    static constexpr Stage kRows[5] = {{350, 3, 5}, {300, 2, 3}, {200, 3, 2}, {175, 5, 1}, {0, 100, 5}};
    const std::int32_t c = sFrames(m);
    if (c == 325)
        ViewStartShake(20, 0, 6000, 0);
    const Stage& s = sStage(kRows, c);
    MissileCreateParams p = sAt(m, MISSILE_F_RANDOM_DIRECTION, 42);
    if (c % s.a == 0)
    {
        p.x = m->x - 20 + Draw(m, 40), p.y = m->y - 20 + Draw(m, 40);
        CreateClientMissile(p);
    }
    if (c % s.b == 0)
    {
        // The same record is used again with another class and a newly drawn place.
        p.classId = 364;
        p.x = m->x - 20 + Draw(m, 40), p.y = m->y - 20 + Draw(m, 40);
        if (CUnit* k = CreateClientMissile(p))
        {
            CMissileMotion& mo = sMotion(k);
            // 150 units at 10 a frame take the 15 frames of life set below, so the child ends at
            // ground level.
            mo.height = 150, mo.velZ = -10;
            SetLife(k, 15);
            SetAnimSpeed(k, 128);
        }
    }
    ClientMissileStep(m);
}

void DoSoundShake(CUnit* m)
{
    const std::int32_t c = sFrames(m);
    if (c == 50)
        PlayGameSound(4638, nullptr, 0, 0, 0);
    if (c == 150)
        ViewStartShake(25, 0, 4000, 0);
    ClientMissileStep(m);
}

void DoObjectBlast(CUnit* m)
{
    static constexpr std::int32_t kRows[14][3] = {{-4, 6, 7}, {2, 4, 4},   {4, -4, 6}, {-3, -2, 4}, {-2, 1, 2},
                                                  {3, 7, 6},  {5, 0, 2},   {-3, 3, 4}, {-5, -4, 7}, {5, -3, 5},
                                                  {-6, 4, 8}, {-1, -5, 5}, {0, 5, 2},  {6, -3, 6}};
    // The age test makes this a single event. If the object is gone at age 10, the blast and its
    // shake don't happen at all.
    if (FindUnit(ClientMissileGetValue40(m), CUNIT_OBJECT) && ClientMissileGetAge(m) == 10)
    {
        const MissilesRecord* row = DataTblsGetMissilesRecord(374);
        if (FindLinkedUnit(m) && row)
            for (const auto& r : kRows)
            {
                MissileCreateParams p =
                    FromMissile(m, MISSILE_F_TARGET_OFFSET | MISSILE_F_ARC | MISSILE_F_LIFETIME, 374);
                p.targetX = r[0], p.targetY = r[1];
                // The third column is in sixths of the row's range, so 6 is the full range and 8 a
                // third more. Multiplying first keeps the fraction: a range of 30 with 7 gives 35,
                // while 7 / 6 alone would be 1.
                p.lifetime = row->nRange * r[2] / 6;
                if (CUnit* k = CreateClientMissile(p))
                {
                    // The child gets the object's id and a wait of 10 to 44 frames, the same two
                    // values that DoObjectPulse works with.
                    ClientMissileSetValue40(k, ClientMissileGetValue40(m));
                    SetValue44(k, 10 + Draw(m, 35));
                }
            }
        ViewStartShake(4, 80, 80, 400);
    }
    ClientMissileStep(m);
}

// The second value counts down to the next pulse. On 0 a child is made and a new wait drawn, and
// the same frame already takes 1 off it, so a wait of 10 puts the pulses exactly 10 frames apart.
void DoObjectPulse(CUnit* m)
{
    if (FindLinkedUnit(m))
    {
        if (Value44(m) == 0)
        {
            if (CUnit* object = FindUnit(ClientMissileGetValue40(m), CUNIT_OBJECT))
                if (CUnit* k = CreateClientMissile(FromMissile(m, 0, 377)))
                {
                    CMissileMotion& mo = sMotion(k);
                    mo.offsetX = mo.offsetY = mo.height = 0;
                    mo.velZ = 2, mo.accZ = 0;
                    // The child stores where m stands relative to the object, not the object's id.
                    SetValue40(k, std::int64_t{m->x} - object->x);
                    SetValue44(k, std::int64_t{m->y} - object->y);
                }
            // Drawn even when the object is gone or the creation failed, or the counter would pass
            // below 0 and never pulse again.
            SetValue44(m, 10 + Draw(m, 35));
        }
        SetValue44(m, std::int64_t{Value44(m)} - 1);
    }
    ClientMissileStep(m);
}

void DoSpray380(CUnit* m)
{
    MissileCreateParams p = sAt(m, MISSILE_F_TARGET_XY, 380);
    p.targetX = m->x - 10 + Draw(m, 20), p.targetY = m->y - 10 + Draw(m, 20);
    CreateClientMissile(p);
    const MissilesRecord* r379 = DataTblsGetMissilesRecord(379);
    CUnit* owner = FindLinkedUnit(m);
    const std::int32_t c = sFrames(m);
    // Row 379 sets a window in the middle of the life. With a range of 100 and parameters 10 and
    // 40 the counter must be from 61 to 89. The owner is needed as well, since these children aim
    // at it.
    if (r379 && owner && r379->nRange - r379->nParam[1] < c && c < r379->nRange - r379->nParam[0])
    {
        MissileCreateParams q = FromMissile(m, MISSILE_F_TARGET_XY, 382);
        q.targetX = owner->x - 5 + Draw(m, 10), q.targetY = owner->y - 5 + Draw(m, 10);
        if (CUnit* k = CreateClientMissile(q))
        {
            CMissileMotion& mo = sMotion(k);
            mo.accZ = -3 - Draw(m, 3);
            mo.arcStart = mo.height = 0, mo.arcFrames = 15, mo.arcAge = 0;
            mo.keep = true;
        }
    }
    ClientMissileStep(m);
}

// Two parts run side by side: a fountain of 597 children up to age 109, and pairs of 615 and 616
// on free ground up to age 199.
void DoGroundBurst(CUnit* m)
{
    const std::int32_t a = ClientMissileGetAge(m), x = m->x, y = m->y;
    if (a < 110)
    {
        if (a == 0)
            sArgs(m, 532, x, y);
        // The fountain thins out with age: eight a frame up to age 49, five up to 79, then one up
        // to 109.
        const std::int32_t n = a < 50 ? 8 : a < 80 ? 5 : 1;
        for (std::int32_t i = 0; i < n; ++i)
            if (CUnit* k = sArgs(m, 597, x + 2, y + 2))
            {
                CMissileMotion& mo = sMotion(k);
                mo.offsetX = 50 - Draw(m, 100), mo.offsetY = 50 - Draw(m, 100), mo.height = 0;
                // Speeds run from 2 to 9, so the children of one frame draw apart in height.
                mo.velZ = 2 + static_cast<std::int32_t>(SeedStep(SeedOf(m)) & 7);
            }
        if (a == 5)
        {
            ViewStartShake(3, 600, 4000, 3000);
            // This branch leaves early, so it must step the missile itself. The second part loses
            // nothing, as 5 is not a multiple of 7.
            ClientMissileStep(m);
            return;
        }
    }
    if (a < 200 && a % 7 == 0 && FindLinkedUnit(m) && m->room)
        for (int t = 0; t < 4; ++t)
        {
            const std::int32_t dx = 17 - static_cast<std::int32_t>(SeedStep(SeedOf(m)) % 34);
            const std::int32_t dy = 17 - static_cast<std::int32_t>(SeedStep(SeedOf(m)) % 34);
            // Points within one subtile of the centre are refused and use up a try. The offsets
            // run from -16 to 17.
            if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
                continue;
            DungeonRoom* r = RoomFindForSubtile(m->room, x + dx, y + dy);
            if (!r || (CollisnGetMaskAt(r, x + dx, y + dy, 4) & 4))
                continue;
            MissileCreateParams p = sAt(m, 0, 615);
            p.x = x + dx, p.y = y + dy;
            CreateClientMissile(p);
            p.classId = 616;
            CreateClientMissile(p);
            // One pair for each burst: the loop ends at the first usable point, whether or not the
            // creations succeeded.
            break;
        }
    ClientMissileStep(m);
}

void DoTriples(CUnit* m)
{
    if (Every(m, 3))
    {
        // The target offset is drawn before the start and added to it below, so shifting the start
        // by a subtile doesn't bend the direction.
        const std::int32_t tx = Draw(m, 20) - 10, ty = Draw(m, 20) - 10;
        MissileCreateParams p = sAt(m, MISSILE_F_TARGET_XY, 542);
        p.x = m->x - 1 + static_cast<std::int32_t>(SeedStep(SeedOf(m)) & 1);
        p.y = m->y - 1 + static_cast<std::int32_t>(SeedStep(SeedOf(m)) & 1);
        p.targetX = p.x + tx, p.targetY = p.y + ty;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// The first value is the wait before the next drop. It starts from the wait less 1 because the
// frame that reads 0 creates: 20 is stored as 19 and the next drop comes 20 frames later.
void DoTimedCreator(CUnit* m)
{
    if (CUnit* owner = FindLinkedUnit(m))
    {
        if (Value40(m) == 0)
        {
            CreateSideDropMissile(owner, m, (SeedStep(SeedOf(m)) & 1) ? 416 : 422);
            const std::int32_t age = ClientMissileGetAge(m);
            // The drops come faster with age, every 20 frames at first and every 5 from age 225,
            // then slow to 25 from age 375.
            const std::int32_t w = age < 150 ? 20 : age < 200 ? 15 : age < 225 ? 10 : age < 375 ? 5 : 25;
            SetValue40(m, w - 1);
        }
        else
            SetValue40(m, std::int64_t{Value40(m)} - 1);
    }
    ClientMissileStep(m);
}

void DoSlowScript(CUnit* m)
{
    if (CUnit* owner = FindLinkedUnit(m))
    {
        CreateDriftMissile(owner, m);
        CreateDriftMissile(owner, m);
        const std::int32_t age = ClientMissileGetAge(m);
        // The first age that passes is 80, and after that every 20 frames.
        if (age >= 61 && age % 20 == 0)
        {
            MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, 285);
            std::int32_t dx = 20 - Draw(m, 40), dy = 20 - Draw(m, 40);
            // Without an offset the child would have no direction, so x is drawn again from 1 to
            // 19.
            if (dx == 0 && dy == 0)
                dx = 1 + Draw(m, 19);
            p.targetX = dx, p.targetY = dy;
            if (CUnit* k = CreateClientMissile(p))
            {
                SetValue40(k, dx), SetValue44(k, dy);
                MissileGetData(k)->motion.height = -10;
            }
        }
        if (age == 25)
        {
            sArgs(m, 618, m->x + 2, m->y + 2);
            sArgs(m, 617, m->x + 2, m->y + 2);
        }
    }
    ClientMissileStep(m);
}

void DoStagedColumns(CUnit* m)
{
    static constexpr Stage kRows[5] = {{420, 64, 0}, {435, 20, 1}, {470, 8, 1}, {270, 5, 1}, {0, 64, 0}};
    if (FindLinkedUnit(m))
    {
        const std::int32_t c = sFrames(m);
        const Stage& s = sStage(kRows, c);
        if (c % s.a == 0 && s.b)
        {
            // The value is not used, but the step moves m's seed. Removing it would change the
            // targets drawn below and all later draws.
            SeedStep(SeedOf(m));
            MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, 626);
            p.targetX = Draw(m, 40) - 20, p.targetY = Draw(m, 40) - 20;
            // With this id DoPartnerOrbit finds m again, and it reads the stage that is set just
            // below.
            if (CUnit* k = CreateClientMissile(p))
                SetValue40(k, m->id);
        }
        // The stage for the children: 1 while the counter is above 209, then 2, which sends them
        // away from their circling.
        SetValue40(m, c > 209 ? 1 : 2);
        // The counter runs down, so these happen from the bottom up: 631 first at 450, and 634
        // last at 325.
        if (c == 325)
            sArgs(m, 634, m->x, m->y);
        else if (c == 375)
            sArgs(m, 633, m->x, m->y);
        else if (c == 425)
            sArgs(m, 632, m->x, m->y);
        else if (c == 450)
            sArgs(m, 631, m->x + 1, m->y + 1);
        if (Value44(m) != 0)
        {
            // The callback has no captures and gets its state through the pointer, so the missile
            // and the best match so far travel in this record.
            struct Find
            {
                CUnit* m;
                CUnit* found;
            } f{m, nullptr};
            CUnitForEachMain(
                CUNIT_MONSTER,
                [](CUnit* u, void* x)
                {
                auto* k = static_cast<Find*>(x);
                // Of the matching monsters in or near m's room the one with the lowest id wins, so
                // the choice doesn't depend on the order of the walk.
                if (u->classId == 521 && u->room && k->m->room &&
                    (u->room == k->m->room || RoomFindForSubtile(k->m->room, u->x, u->y)) &&
                    (!k->found || u->id < k->found->id))
                    k->found = u;
                },
                &f);
            if (f.found)
                CreateFallingDebrisAt(m, f.found->x - 5 + Draw(m, 10), f.found->y - 5 + Draw(m, 10));
        }
    }
    ClientMissileStep(m);
}

// A child's routine, with the stages kept as in DoPartnerDance. Stage 0 waits, stage 1 circles the
// parent, and from stage 2 on it no longer steers.
void DoPartnerOrbit(CUnit* m)
{
    CUnit* p = sPartner(m);
    if (!p)
    {
        ClientMissileStep(m);
        return;
    }
    const std::int32_t s = Value44(m), t = Value40(p);
    if (s != t && t >= 2)
    {
        // The change is taken up with a chance of 1 in 25 a frame, so the children leave one by
        // one. Until then a child goes on with its old stage below.
        if (SeedStep(SeedOf(m)) % 25 == 0)
        {
            SetValue44(m, t);
            // The destination is a fixed point on the map, whatever place m is in.
            if (t == 2)
                sTo(m, 15135, 5900, 3840);
            ClientMissileStep(m);
            return;
        }
    }
    if (s == 0)
    {
        if (SeedStep(SeedOf(m)) % 10 == 0)
        {
            SetValue44(m, 1);
            CMissileMotion& mo = MissileGetData(m)->motion;
            mo.free = true;
            PathSetVelocity(Path(m), 3840);
            // About half of the children climb slowly while they circle, the others stay level.
            if (SeedStep(SeedOf(m)) & 1)
                mo.velZ = 1;
        }
    }
    else if (s == 1)
    {
        std::int32_t dx = m->x - p->x, dy = m->y - p->y;
        // Bit 1 of the id picks the sense of rotation, so it stays the same for the missile's
        // whole life: id 4 turns one way, id 6 the other.
        if (m->id & 2)
            dx = -dx, dy = -dy;
        if (dx != 0 || dy != 0)
            Steer(m, m->x - dy, m->y + dx);
    }
    ClientMissileStep(m);
}

void DoLevelShake(CUnit* m)
{
    CUnit* owner = FindLinkedUnit(m);
    const std::int32_t level = owner && owner->room ? DungeonGetLevelIdOfRoom(owner->room) : 0;
    // A missing owner or an owner without a room gives level 0 and ends here too, so the code
    // below can use both without a test.
    if (level != 131 && level != 132)
    {
        ClientMissileRemove(m);
        return;
    }
    DynamicPath* path = Path(m);
    // The missile sits on its owner on every frame. The precise path position, the unit's
    // coordinates and the room of both must change together, or they would disagree about where
    // the missile is.
    PathSetPreciseX(path, PathCentre(static_cast<std::uint32_t>(owner->x)));
    PathSetPreciseY(path, PathCentre(static_cast<std::uint32_t>(owner->y)));
    m->x = owner->x, m->y = owner->y;
    m->room = owner->room, PathSetRoom(path, owner->room);
    // Unlike the other scripts this one never calls ClientMissileStep, so it has to advance the
    // animation itself.
    UnitsStepAnimFrame(Body(m));
    // The first value is 0 until the first shake, which therefore comes at once and draws nothing.
    // After that the chance is 1 in 64 a frame.
    if (Value40(m) == 0 || (SeedStep(SeedOf(m)) & 63) == 0)
    {
        ViewStartShake(6, 2000, 3000, 2000);
        SetValue40(m, 1);
    }
    if (SeedStep(SeedOf(m)) % 10 == 0)
        CreateFallingDebrisAt(m, m->x - 30 + Draw(m, 60), m->y - 30 + Draw(m, 60));
}
} // namespace

namespace missile_kit
{
// Writes only the slots named here and leaves the rest as they were. The table must have at least
// 66 entries, as the highest index is 65.
void InstallScripts(ClientMissileDoFn* slots)
{
    slots[30] = DoOrbitals;
    slots[31] = DoStagedSpawn;
    slots[32] = DoStagedRing;
    slots[33] = DoPartnerDance;
    slots[34] = DoArcSpray;
    slots[35] = DoStagedRain;
    slots[36] = DoSoundShake;
    slots[37] = DoObjectBlast;
    slots[39] = DoObjectPulse;
    slots[41] = DoSpray380;
    slots[53] = DoGroundBurst;
    slots[54] = DoTriples;
    slots[60] = DoTimedCreator;
    slots[61] = DoSlowScript;
    slots[63] = DoStagedColumns;
    slots[64] = DoPartnerOrbit;
    slots[65] = DoLevelShake;
}
} // namespace missile_kit
