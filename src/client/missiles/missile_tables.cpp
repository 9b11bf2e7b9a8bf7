// The client missile do and hit tables and the collide types' target filters.
#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <utility>

#include "client/missiles/client_missile.h"
#include "client/units/client_effects.h"
#include "client/units/missile.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "tables/missiles.h"
#include "tables/seed.h"

namespace
{
constexpr std::int32_t kStateNextHit = 86;
constexpr std::int32_t kStatAlignment = 172;
constexpr std::int32_t kAlignmentHostileToAll = 2;

std::int32_t sSub(std::uint16_t v) { return static_cast<std::int16_t>(v); }

Unit* sBody(CUnit* m) { return MissileGetData(m)->body; }
DynamicPath* sPath(CUnit* m) { return UnitsGetPath(sBody(m)); }
Seed* sSeed(CUnit* m) { return &sBody(m)->seed; }
bool sNewSubtile(CUnit* m) { return PathHasFlag8(sPath(m)) != 0; }

// 64 points of a circle of radius 30, truncated toward zero.
struct Circle64
{
    std::int32_t x[64], y[64];
    Circle64()
    {
        for (int k = 0; k < 64; ++k)
        {
            const double a = 2.0 * 3.14159265358979323846 * k / 64.0;
            x[k] = static_cast<std::int32_t>(std::trunc(30.0 * std::cos(a)));
            y[k] = static_cast<std::int32_t>(std::trunc(30.0 * std::sin(a)));
        }
    }
};
const Circle64& sCircle()
{
    static const Circle64 c;
    return c;
}

MissileCreateParams sFromM(CUnit* m, std::uint32_t flags, std::int32_t classId)
{
    MissileCreateParams p;
    p.flags = flags;
    p.owner = FindLinkedUnit(m);
    p.source = m;
    p.classId = classId;
    p.x = m->x, p.y = m->y;
    p.skill = ClientMissileGetSkill(m), p.level = ClientMissileGetLevel(m);
    return p;
}

// ---------------------------------------------------------------- do-functions

void DoEndless(CUnit* m)
{
    if (ClientMissileGetCurrentFrame(m) < 100)
        ClientMissileSetCurrentFrame(m, 500);
    ClientMissileStep(m);
}

void DoAnimOnce(CUnit* m)
{
    if (UnitsIsAnimationDone(sBody(m)))
    {
        m->flags1 |= CUNIT_F1_INACTIVE;
        MissileGetData(m)->light = {};
        return;
    }
    ClientMissileStep(m);
}

void DoHoldFrame(CUnit* m)
{
    if (FindLinkedUnit(m))
        sBody(m)->framePos = 0;
    ClientMissileStep(m);
}

void DoSpawnAround(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    CreateMissilesAround(m, row->nCltParam[0], row->nCltParam[1], row->nCltParam[2], sSub(row->wCltSubMissile[0]));
    ClientMissileStep(m);
}

void DoSpawnAroundChecked(CUnit* m)
{
    if (sSub(ClientMissileRow(m)->wCltSubMissile[0]) < 0)
    {
        ClientMissileRemove(m);
        return;
    }
    DoSpawnAround(m);
}

void DoPickTrail(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (sNewSubtile(m))
    {
        const std::int32_t s1 = sSub(row->wCltSubMissile[0]), s2 = sSub(row->wCltSubMissile[1]),
                           s3 = sSub(row->wCltSubMissile[2]);
        const MissilesRecord* subRow = s1 >= 0 ? DataTblsGetMissilesRecord(s1) : nullptr;
        if (!subRow)
        {
            ClientMissileRemove(m);
            return;
        }
        std::int32_t cls = s1;
        if (s2 >= 0)
        {
            const std::uint32_t r = SeedStep(sSeed(m));
            if (s3 >= 0)
                cls = r % 3 == 0 ? s2 : r % 3 == 1 ? s3 : s1;
            else
                cls = (r & 1) == 0 ? s2 : s1;
        }
        MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, cls);
        p.targetX = m->x, p.targetY = m->y;
        if (subRow->nRange)
            p.flags |= MISSILE_F_LIFETIME, p.lifetime = subRow->nRange;
        const std::int32_t p1 = row->nCltParam[0];
        if (p1 == 0 || (p1 >= 1 && SeedRandom(sSeed(m), p1) != 0))
            p.flags |= MISSILE_F_NO_LIGHT;
        if (CUnit* child = CreateClientMissile(p))
        {
            DynamicPath* cp = sPath(child);
            PathSetPreciseX(cp, PathGetPreciseX(sPath(m)));
            PathSetPreciseY(cp, PathGetPreciseY(sPath(m)));
        }
    }
    ClientMissileStep(m);
}

void DoDimTrail(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
    {
        ClientMissileRemove(m);
        return;
    }
    if (sNewSubtile(m))
    {
        MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, s1);
        p.targetX = m->x, p.targetY = m->y;
        if ((SeedStep(sSeed(m)) & 3) != 0)
            p.flags |= MISSILE_F_NO_LIGHT;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

void DoSpiral(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (s1 < 0)
    {
        ClientMissileRemove(m);
        return;
    }
    if (ClientMissileGetAge(m) % std::max(row->nCltParam[0], 1) < 1)
    {
        const std::int32_t i = std::abs(static_cast<std::int32_t>(ClientMissileGetValue40(m)) % 64);
        MissileCreateParams p = sFromM(m, MISSILE_F_TARGET_OFFSET, s1);
        p.targetX = sCircle().x[i], p.targetY = sCircle().y[i];
        CreateClientMissile(p);
        ClientMissileSetValue40(m, static_cast<std::uint32_t>((std::int64_t{row->nCltParam[1]} + i) % 64));
    }
    ClientMissileStep(m);
}

void DoFollowOwner(CUnit* m)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!owner)
    {
        ClientMissileRemove(m);
        return;
    }
    if ((owner->type == CUNIT_PLAYER || owner->type == CUNIT_MONSTER) && IsUnitInactive(owner))
    {
        ClientMissileEnd(m, nullptr, false);
        return;
    }
    DynamicPath* path = sPath(m);
    PathSetPreciseX(path, PathCentre(static_cast<std::uint32_t>(owner->x)));
    PathSetPreciseY(path, PathCentre(static_cast<std::uint32_t>(owner->y)));
    m->x = owner->x, m->y = owner->y;
    if (owner->room)
        m->room = owner->room, PathSetRoom(path, owner->room);
    UnitsStepAnimFrame(sBody(m));
}

void DoSidePair(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
    {
        ClientMissileRemove(m);
        return;
    }
    if (sNewSubtile(m))
    {
        const auto a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                   b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
        MissileCreateParams p = sFromM(m, MISSILE_F_TARGET_OFFSET, s1);
        p.targetX = a, p.targetY = b;
        CreateClientMissile(p);
        p.targetX = -a, p.targetY = -b;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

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
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (s1 == 0)
    {
        ClientMissileRemove(m);
        return;
    }
    if (sNewSubtile(m))
    {
        MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_LOOPS, s1);
        p.loops = row->nCltParam[0];
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

// A new target point and a path to it, as the steering functions do.
void sSteer(CUnit* m, std::int64_t x, std::int64_t y)
{
    DynamicPath* path = sPath(m);
    PathSetTarget(path, static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, 0xFFFF)),
                  static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, 0xFFFF)));
    MissileGetData(m)->targetX = PathGetTargetX(path);
    MissileGetData(m)->targetY = PathGetTargetY(path);
    PathCompute(path, sBody(m), 0);
}

// (draw below 2n + 1) - n, or -n without a draw when 2n + 1 < 1.
std::int32_t sSpread(CUnit* m, std::int32_t n)
{
    const std::int64_t span = 2 * std::int64_t{n} + 1;
    if (span < 1)
        return -n;
    return static_cast<std::int32_t>(
        SeedRandom(sSeed(m), static_cast<std::int32_t>(std::min<std::int64_t>(span, 0x7FFFFFFF))) -
        std::int64_t{n});
}

bool sEvery(CUnit* m, std::int32_t k) { return ClientMissileGetAge(m) % std::max(k, 1) == 0; }

CUnit* sAlong(CUnit* m, std::int32_t cls)
{
    CUnit* c = CreateMissileAt(m, cls, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    if (c)
        PathSetDirectionNow(sPath(c), ClientMissileGetDirection(m));
    return c;
}

bool sRemoveWithout(CUnit* m, std::int32_t cls)
{
    if (cls >= 0)
        return false;
    ClientMissileRemove(m);
    return true;
}

void DoSpiralPath(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (ClientMissileGetAge(m) < row->nCltParam[0] && sEvery(m, row->nCltParam[1]))
    {
        const std::int64_t a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                           b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
        const std::int64_t dx = (a - b) / 2, dy = (a + b) / 2;
        sSteer(m, m->x + dx, m->y + dy);
        ClientMissileSetValue40(m, static_cast<std::uint32_t>(dx));
        ClientMissileSetValue44(m, static_cast<std::uint32_t>(dy));
    }
    ClientMissileStep(m);
}

void DoScatterArea(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (sRemoveWithout(m, s1))
        return;
    if (sEvery(m, row->nCltParam[2]))
    {
        const std::int32_t tx = sSpread(m, row->nCltParam[0]), ty = sSpread(m, row->nCltParam[0]);
        const std::int32_t sx = sSpread(m, row->nCltParam[1]), sy = sSpread(m, row->nCltParam[1]);
        MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, s1);
        p.x = m->x + sx, p.y = m->y + sy;
        p.targetX = p.x + tx, p.targetY = p.y + ty;
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

void DoCross(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (sRemoveWithout(m, s1))
        return;
    CUnit* owner = FindLinkedUnit(m);
    if (owner && ClientMissileGetAge(m) == row->nCltParam[0])
    {
        static constexpr std::int32_t kX[4] = {-1, 0, 1, 0}, kY[4] = {0, -1, 0, 1};
        MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION, s1);
        for (int i = 0; i < 4; ++i)
        {
            p.x = owner->x + kX[i], p.y = owner->y + kY[i];
            CreateClientMissile(p);
        }
    }
    ClientMissileStep(m);
}

void DoScatterLate(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (sRemoveWithout(m, s1))
        return;
    if (ClientMissileGetAge(m) == row->nCltParam[0])
        ClientMissileSetValue44(m, 1);
    if (ClientMissileGetValue44(m) && sEvery(m, row->nCltParam[1]))
    {
        MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_XY, s1);
        p.targetX = m->x + sSpread(m, row->nCltParam[2]);
        p.targetY = m->y + sSpread(m, row->nCltParam[2]);
        CreateClientMissile(p);
    }
    ClientMissileStep(m);
}

void DoPeriodicAlong(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
    if (sRemoveWithout(m, s1))
        return;
    if (sEvery(m, row->nCltParam[0]))
        sAlong(m, s1);
    ClientMissileStep(m);
}

void DoBurstAndVanish(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltSubMissile[0]), s2 = sSub(row->wCltSubMissile[1]);
    const std::int32_t age = ClientMissileGetAge(m);
    if (s1 >= 0 && age == row->nCltParam[0])
    {
        MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION, s1);
        CreateClientMissile(p);
        for (std::int32_t i = 0; i < row->nCltParam[2] && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
        {
            p.x = m->x + sSpread(m, row->nCltParam[3]);
            p.y = m->y + sSpread(m, row->nCltParam[3]);
            CreateClientMissile(p);
        }
    }
    if (s2 >= 0 && age == row->nCltParam[1])
        if (CUnit* owner = FindLinkedUnit(m))
        {
            owner->flags2 |= CUNIT_F2_MISSILE_HIDDEN;
            CreateClientMissile(sFromM(m, MISSILE_F_RANDOM_DIRECTION, s2));
        }
    ClientMissileStep(m);
}

void DoPickExplode(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    std::int32_t cls[3], period[3], k = 0;
    for (int i = 0; i < 3; ++i)
    {
        cls[i] = sSub(row->wCltSubMissile[i]);
        period[i] = row->nCltParam[i + 1];
    }
    while (k < 3 && cls[k] >= 0 && period[k] >= 1)
        ++k;
    if (k == 0)
    {
        ClientMissileEnd(m, nullptr, false);
        return;
    }
    if (ClientMissileGetAge(m) >= row->nCltParam[0])
    {
        SeedInitLow(sSeed(m), static_cast<std::uint32_t>(m->x));
        const std::int32_t i = SeedRandom(sSeed(m), k);
        if (ClientMissileGetAge(m) % period[i] == 0)
            if (CUnit* c = CreateClientMissile(sFromM(m, 0, cls[i])))
                ClientMissileEnd(c, nullptr, true);
    }
    ClientMissileStep(m);
}

void sPerpendicular(CUnit* m)
{
    const std::int64_t a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                       b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
    sSteer(m, m->x + (m->y - b), m->y + (a - m->x));
}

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

void DoTimedSubs(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    for (int i = 0; i < 3; ++i)
    {
        const std::int32_t cls = sSub(row->wCltSubMissile[i]);
        if (cls > 0 && ClientMissileGetAge(m) == row->nCltParam[i])
            CreateClientMissileArgs(FindLinkedUnit(m), cls, m->x, m->y, ClientMissileGetSkill(m),
                                    ClientMissileGetLevel(m));
    }
    ClientMissileStep(m);
}

void DoWander(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (FindLinkedUnit(m))
    {
        const std::int32_t s1 = sSub(row->wCltSubMissile[0]);
        if (sNewSubtile(m) && s1 > 0)
            CreateClientMissile(sFromM(m, 0, s1));
        if (sEvery(m, row->nCltParam[0]))
        {
            std::int64_t a = static_cast<std::int32_t>(ClientMissileGetValue40(m)),
                         b = static_cast<std::int32_t>(ClientMissileGetValue44(m));
            const std::uint32_t r = SeedStep(sSeed(m)) & 3;
            if (r == 2)
                std::tie(a, b) = std::pair{3 * (a + b) / 4, 3 * (b - a) / 4};
            else if (r == 0)
                std::tie(a, b) = std::pair{3 * (a - b) / 4, 3 * (a + b) / 4};
            sSteer(m, m->x + a, m->y + b);
            ClientMissileSetValue40(m, static_cast<std::uint32_t>(a));
            ClientMissileSetValue44(m, static_cast<std::uint32_t>(b));
        }
    }
    ClientMissileStep(m);
}

ClientMissileDoFn sDo[CLIENT_MISSILE_DO_SLOTS] = {};

// ---------------------------------------------------------------- hit functions

int HitRing(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissileRing(m, s1, row->nCltHitParam[0], row->nCltHitParam[1], row->nCltHitParam[2]);
    return 1;
}

int HitRingHalf(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissileRing(m, s1, std::max(row->nCltHitParam[0], 1), 2, 0);
    return 1;
}

int HitExplodeRandom(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]), s2 = sSub(row->wCltHitSubMissile[1]),
                       s3 = sSub(row->wCltHitSubMissile[2]);
    const std::int32_t skill = ClientMissileGetSkill(m), level = ClientMissileGetLevel(m);
    if (s1 >= 0)
        CreateMissileAt(m, s1, 0, 0, skill, level);
    if (s2 >= 0)
    {
        const std::int32_t cls = s2 < s3 ? s2 + SeedRandom(sSeed(m), s3 - s2 + 1) : s2;
        if (CUnit* e = CreateMissileAt(m, cls, 0, 0, skill, level))
            e->flags1 |= CUNIT_F1_INACTIVE;
    }
    return 1;
}

int HitCircle(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    MissileCreateParams p = sFromM(m, MISSILE_F_TARGET_OFFSET, s1);
    const std::int64_t s = std::max(row->nCltHitParam[0], 1);
    for (std::int64_t k = 0; k < 64; k += s)
    {
        p.targetX = sCircle().x[k], p.targetY = sCircle().y[k];
        if (CUnit* c = CreateClientMissile(p))
        {
            ClientMissileSetValue40(c, static_cast<std::uint32_t>(p.targetX));
            ClientMissileSetValue44(c, static_cast<std::uint32_t>(p.targetY));
        }
    }
    return 1;
}

int HitOverlay(CUnit* m, CUnit* u)
{
    const std::int32_t overlay = sSub(ClientMissileRow(m)->wProgOverlay);
    if (u && overlay >= 1)
        CUnitAddTimedOverlay(u, overlay, 0);
    return 1;
}

int HitRandomClass(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]), s2 = sSub(row->wCltHitSubMissile[1]);
    if (s1 >= 0)
    {
        const std::int32_t cls = s1 < s2 ? s1 + SeedRandom(sSeed(m), s2 - s1 + 1) : s1;
        CreateMissileAt(m, cls, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    }
    return 1;
}

int HitUnitSpawn(CUnit* m, CUnit* u)
{
    if (!u)
        return 1;
    if (const std::int32_t s1 = sSub(ClientMissileRow(m)->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissileAt(m, s1, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    return 0;
}

int HitMarkOwner(CUnit* m, CUnit*)
{
    if (CUnit* owner = FindLinkedUnit(m))
        owner->flags2 |= CUNIT_F2_MISSILE_HIDDEN;
    return 1;
}

int HitStraight(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    if (const std::int32_t s1 = sSub(ClientMissileRow(m)->wCltHitSubMissile[0]); s1 >= 0)
        if (CUnit* c = CreateMissileAt(m, s1, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m)))
        {
            PathSetDirectionNow(sPath(c), ClientMissileGetDirection(m));
            PathSetCanTurn(sPath(c), 0);
            ClientMissileSetValue40(c, ClientMissileGetValue40(m));
        }
    return 1;
}

int HitAlong(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    if (const std::int32_t s1 = sSub(ClientMissileRow(m)->wCltHitSubMissile[0]); s1 >= 0)
        if (CUnit* c = CreateMissileAt(m, s1, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m)))
            PathSetDirectionNow(sPath(c), ClientMissileGetDirection(m));
    return 1;
}

int HitTriple(CUnit* m, CUnit*)
{
    if (!FindLinkedUnit(m))
        return 1;
    const MissilesRecord* row = ClientMissileRow(m);
    for (int i = 0; i < 3; ++i)
        if (const std::int32_t cls = sSub(row->wCltHitSubMissile[i]); cls >= 0)
            CreateClientMissile(sFromM(m, 0, cls));
    return 1;
}

int HitDirected(CUnit* m, CUnit*)
{
    const std::int32_t s1 = sSub(ClientMissileRow(m)->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    if (CUnit* c = CreateClientMissile(sFromM(m, 0, s1)))
        PathSetDirectionNow(sPath(c), ClientMissileGetDirection(m));
    return 1;
}

int HitDiskAtEnd(CUnit* m, CUnit* u)
{
    if (u)
        return 0;
    const MissilesRecord* row = ClientMissileRow(m);
    if (const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]); s1 >= 0)
        CreateMissilesInDiskAtSelf(m, row->nCltHitParam[0], s1, ClientMissileGetSkill(m), ClientMissileGetLevel(m),
                                   row->nCltHitParam[1], 1);
    return 1;
}

int HitEightWay(CUnit* m, CUnit*)
{
    static constexpr std::int32_t kX[8] = {16, 16, 0, -16, -16, -16, 0, 16};
    static constexpr std::int32_t kY[8] = {0, 16, 16, 16, 0, -16, -16, -16};
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    MissileCreateParams p = sFromM(m, MISSILE_F_TARGET_OFFSET, s1);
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

constexpr std::int32_t kDir8X[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::int32_t kDir8Y[8] = {1, 1, 0, -1, -1, -1, 0, 1};

int HitSplit(CUnit* m, CUnit*)
{
    static constexpr std::int32_t kCount[3] = {4, 4, 3};
    static constexpr std::int32_t kEntries[3][4] = {{0, 1, 4, 5}, {0, 2, 4, 6}, {0, 3, 5, 0}};
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]), s2 = sSub(row->wCltHitSubMissile[1]);
    const std::int32_t skill = ClientMissileGetSkill(m), level = ClientMissileGetLevel(m);
    if (s1 >= 0)
        CreateMissileAt(m, s1, 0, 0, skill, level);
    if (s2 >= 0)
    {
        const std::uint32_t pick = SeedStep(sSeed(m)) % 3;
        const std::uint32_t turn = SeedStep(sSeed(m)) & 0xFF;
        for (std::int32_t e = 0; e < kCount[pick]; ++e)
            if (CUnit* c = CreateMissileAt(m, s2, 0, 0, skill, level))
            {
                const std::uint32_t d = (static_cast<std::uint32_t>(kEntries[pick][e]) + turn) & 7;
                PathFaceTowards(sPath(c), m->x + kDir8X[d], m->y + kDir8Y[d], 1);
            }
    }
    return 1;
}

int HitForward(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]);
    CUnit* owner = FindLinkedUnit(m);
    if (s1 < 0 || !owner)
        return 1;
    // Without the skills' calcs on the client the shortest life stands in for calc1.
    const std::int32_t life = std::max(row->nCltHitParam[0], 5);
    MissileCreateParams p = sFromM(m, MISSILE_F_AT_XY | MISSILE_F_LIFETIME, s1);
    p.source = nullptr;
    p.lifetime = life;
    if (CUnit* c = CreateClientMissile(p))
        PathSetDirectionNow(sPath(c), ClientMissileGetDirection(m));
    return 1;
}

int HitChance(CUnit* m, CUnit*)
{
    if (SeedStep(sSeed(m)) & 1)
        return 1;
    const std::int32_t cls =
        static_cast<std::int32_t>(m->classId) + 1 + static_cast<std::int32_t>(SeedStep(sSeed(m)) & 1);
    if (CUnit* c = CreateMissileAt(m, cls, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m)))
    {
        PathSetDirectionNow(sPath(c), ClientMissileGetDirection(m));
        PathSetCanTurn(sPath(c), 0);
    }
    return 1;
}

int HitRandomPoint(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    SeedInitLow(sSeed(m), static_cast<std::uint32_t>(m->x));
    const std::int64_t r = std::max(row->nCltHitParam[0], 1);
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(2 * r + 1, 0x7FFFFFFF));
    MissileCreateParams p = sFromM(m, MISSILE_F_TARGET_XY, s1);
    const std::int64_t tx = m->x - r + SeedRandom(sSeed(m), n);
    const std::int64_t ty = m->y - r + SeedRandom(sSeed(m), n);
    p.targetX = static_cast<std::int32_t>(std::clamp<std::int64_t>(tx, INT32_MIN, INT32_MAX));
    p.targetY = static_cast<std::int32_t>(std::clamp<std::int64_t>(ty, INT32_MIN, INT32_MAX));
    CreateClientMissile(p);
    return 1;
}

int HitLifted(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]), s2 = sSub(row->wCltHitSubMissile[1]);
    if (s1 >= 0)
        CreateClientMissile(sFromM(m, 0, s1));
    if (s2 >= 0)
        if (CUnit* c = CreateClientMissile(sFromM(m, 0, s2)))
            MissileGetData(c)->motion.height = row->nCltHitParam[0];
    return 1;
}

int HitDebris(CUnit* m, CUnit*)
{
    const MissilesRecord* row = ClientMissileRow(m);
    const std::int32_t s1 = sSub(row->wCltHitSubMissile[0]);
    if (s1 < 0 || !FindLinkedUnit(m))
        return 1;
    const std::int64_t r = std::max(row->nCltHitParam[0], 3);
    const auto count = static_cast<std::int32_t>(ClientMissileGetValue40(m));
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(2 * r + 1, 0x7FFFFFFF));
    MissileCreateParams p = sFromM(m, MISSILE_F_TARGET_OFFSET | MISSILE_F_ARC, s1);
    for (std::int32_t i = 0; i < count && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
    {
        p.level = 1 + SeedRandom(sSeed(m), 5);
        std::int64_t dx = SeedRandom(sSeed(m), n) - r, dy = SeedRandom(sSeed(m), n) - r;
        if (dx == 0 && dy == 0)
            dx = 1 + SeedRandom(sSeed(m), static_cast<std::int32_t>(std::min<std::int64_t>(r, 0x7FFFFFFF)));
        p.targetX = static_cast<std::int32_t>(dx), p.targetY = static_cast<std::int32_t>(dy);
        CreateClientMissile(p);
    }
    return 1;
}

ClientMissileHitFn sHit[CLIENT_MISSILE_HIT_SLOTS] = {};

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
    }
} sInstall;

// ---------------------------------------------------------------- target filters

bool FilterPlayers(CUnit* u, const MissileFilterContext& c)
{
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
    const MissilesRecord* row = u->type == CUNIT_MISSILE ? ClientMissileRow(u) : nullptr;
    return row && (row->wFlags & MISSILES_FLAG_CAN_DESTROY);
}

struct CollideRow
{
    MissileFilterFn filter;
    std::uint32_t mask;
};
constexpr CollideRow kCollide[9] = {
    {nullptr, 0},        {FilterPlayers, 0x84},   {FilterMonsters, 0x104}, {FilterUnits, 0x184},
    {nullptr, 0},        {FilterMonsters, 0x104}, {nullptr, 0x4},          {FilterDestroyable, 0x40},
    {FilterUnits, 0x185}};
} // namespace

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
    return type >= 0 && type < 9 ? kCollide[type].filter : nullptr;
}

std::uint32_t ClientMissileCollideMask(std::int32_t type)
{
    return type >= 0 && type < 9 ? kCollide[type].mask : 0;
}

bool ClientMissileCanHitUnit(CUnit* m, CUnit* owner, CUnit* u, const MissilesRecord* row)
{
    constexpr std::uint32_t kBoth = CUNIT_F1_ATTACKABLE | 0x8;
    if (!u || (u->flags1 & kBoth) != kBoth)
        return false;
    if (row && row->nNextHit && CUnitHasState(u, kStateNextHit))
        return false;
    if (CMissileData* d = MissileGetData(m))
        if (d->lastHitType == static_cast<std::int32_t>(u->type) && d->lastHitId == u->id)
            return false;
    return !owner || CanUnitAttackUnit(owner, u) || (row && row->nCollideFriend);
}
