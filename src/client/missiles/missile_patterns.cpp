// The creation routines the do and hit functions and the scripts share (falls, scatters,
// bursts, circles, stars, showers, debris, drifts and side drops) and the kit's common steps.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/missiles/client_missile.h"
#include "client/missiles/missile_kit.h"
#include "client/units/missile.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "util/log_thread.h"

using namespace missile_kit;

namespace
{
// CreateFallingDebrisAt adds a draw below 3 to this number, so classes 635, 636 and 637 must all
// be debris rows.
constexpr std::int32_t kDebrisClass = 635;
constexpr std::int32_t kDriftClass = 607;
// CreateDriftMissile takes one of these for draws 0 to 3 out of 30 and kDriftClass for the other
// 26.
constexpr std::int32_t kDriftClasses[4] = {608, 609, 610, 611};
// Unit steps to the four sides. The pair is used twice: the child starts at (X, Y) from its parent
// and aims along (Y, -X), a quarter turn from that. For index 0 it starts at (1, 0) and aims at
// (0, -1).
constexpr std::int32_t kDriftX[4] = {1, 0, -1, 0}, kDriftY[4] = {0, 1, 0, -1};
// Eight points in order round a square, so that a step of 2 still gives an even star: (0, 2), (2,
// 0), (0, -2), (-2, 0). Reordering them would break the smaller stars.
constexpr std::int32_t kStar8X[8] = {0, 2, 2, 2, 0, -2, -2, -2};
constexpr std::int32_t kStar8Y[8] = {2, 2, 0, -2, -2, -2, 0, 2};
constexpr std::int32_t kShowerClass = 456;
constexpr std::int32_t kScatter18X[18] = {2, -2, 0, 0, -3, 0, 3, -1, 1, -1, 2, -4, -3, -1, 0, 1, 3, 4};
constexpr std::int32_t kScatter18Y[18] = {-2, -2, 2, 5, 3, 3, 3, 2, 1, -1, -1, -2, -2, -3, -4, -3, -3, -2};
// The side drop's fall is worked out for exactly this many frames: 400 units of height at 16 a
// frame.
constexpr std::int32_t kSideDropRange = 25;
// Bounds the count of a shower, and with it the spread, which is twice the count to each side.
constexpr std::int32_t kDiskRadiusMax = 200;
// At 32 the square that is scanned holds 65 * 65 = 4225 points, each with a possible room search
// and line trace.
constexpr std::int32_t kRandomDiskRadiusMax = 32;

// Players and monsters own what they create. Any other unit, such as a missile, passes on the unit
// it is linked to, so the result can be null and callers must test it.
CUnit* sOwnerRule(CUnit* unit)
{
    if (!unit)
        return nullptr;
    if (unit->type == CUNIT_PLAYER || unit->type == CUNIT_MONSTER)
        return unit;
    return FindLinkedUnit(unit);
}

// The owner's skill target: its target unit's place, else its aim.
void sSkillTarget(CUnit* owner, std::int32_t* x, std::int32_t* y)
{
    // Type 0 with id 0 means that no target is set. Either one alone being 0 is still looked up. A
    // target that can't be found falls back to the aim point as well.
    const CUnit* t = owner->targetType <= CUNIT_WARP && !(owner->targetType == 0 && owner->targetId == 0)
                         ? FindUnit(owner->targetId, owner->targetType)
                         : nullptr;
    *x = t ? t->x : owner->pointX;
    *y = t ? t->y : owner->pointY;
}

// Tests a footprint of size 3 rather than a single subtile. A point that no room covers counts as
// not free, so nothing is created there.
bool sFootprintFree(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    DungeonRoom* r = room ? RoomFindForSubtile(room, x, y) : nullptr;
    return r && CollisnGetMaskForSize(r, x, y, 3, 1) == 0;
}

// The reverse sense of sFootprintFree, for a single subtile and a mask the caller picks. A point
// without a room counts as blocked.
bool sBlocked(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    DungeonRoom* r = room ? RoomFindForSubtile(room, x, y) : nullptr;
    return !r || (CollisnGetMaskAt(r, x, y, mask) & mask) != 0;
}

// Whole units a frame for the motion record.
void sFall(CUnit* c, std::int32_t height, std::int32_t velZ, std::int32_t life)
{
    // velZ is added to the height, so a falling child needs a negative one. A negative life leaves
    // the frames that creation gave the child.
    CMissileMotion& mo = MissileGetData(c)->motion;
    mo.free = true, mo.active = true;
    mo.height = height, mo.velZ = velZ, mo.accZ = 0;
    if (life >= 0)
        SetLife(c, life);
}
} // namespace

// ---------------------------------------------------------------- the kit

namespace missile_kit
{
// Fills the position whatever the flags say, so a caller that asks for MISSILE_F_AT_XY may keep it
// or overwrite it. The owner is looked up on each call and may be null.
MissileCreateParams FromMissile(CUnit* m, std::uint32_t flags, std::int32_t classId)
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

// For n = 3 the draw is 0 to 6 and the result -3 to 3. For n = -2 the span is -3, so the result is
// 2 and the seed does not move. The sums are 64 bits wide because 2n + 1 can overflow 32.
std::int32_t Spread(CUnit* m, std::int32_t n)
{
    const std::int64_t span = 2 * std::int64_t{n} + 1;
    if (span < 1)
        return Clamp32(-std::int64_t{n});
    return Clamp32(SeedRandom(SeedOf(m), Bound(span)) - std::int64_t{n});
}

// A period below 1 counts as 1, which avoids a division by zero and makes the test true on every
// frame. Age 0 passes for any period.
bool Every(CUnit* m, std::int32_t k) { return ClientMissileGetAge(m) % std::max(k, 1) == 0; }

// Sets a new target for the path and computes it at once. The coordinates are first held within 0
// to 65535, so a target drawn past the edge of the map can't wrap to the far side.
void Steer(CUnit* m, std::int64_t x, std::int64_t y)
{
    DynamicPath* path = Path(m);
    PathSetTarget(path, static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, 0xFFFF)),
                  static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, 0xFFFF)));
    // Read back from the path rather than copied from x and y, so the missile's own record agrees
    // with what the path really took.
    MissileGetData(m)->targetX = PathGetTargetX(path);
    MissileGetData(m)->targetY = PathGetTargetY(path);
    PathCompute(path, Body(m), 0);
}

// Once this returns true the missile has been removed, so the caller must return without touching
// m again.
bool RemoveWithout(CUnit* m, std::int32_t classId)
{
    if (classId >= 0)
        return false;
    ClientMissileRemove(m);
    return true;
}

// A negative column stands for a row without a calc and gives 0 without evaluating anything.
std::int32_t SkillCalc(CUnit* m, std::int32_t calc)
{
    return calc < 0 ? 0 : SkillsEvaluateCalc(nullptr, calc, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
}

std::int32_t MissileCalc(CUnit* m, std::int32_t calc)
{
    return calc < 0 ? 0
                    : MissileEvalCalc(Body(m), nullptr, calc, static_cast<std::int32_t>(m->classId),
                                      ClientMissileGetLevel(m));
}

namespace
{
// Both coordinates are cut toward zero, not rounded: k = 8 gives 30 * 0.707 = 21.2, stored as 21,
// and k = 40 gives -21. The table is thus symmetrical about the centre.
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
    // Built on the first call and shared by all later ones.
    static const Circle64 c;
    return c;
}
} // namespace

// The mask wraps any index into the table, negative ones too: 64 reads point 0 and -1 reads point
// 63.
std::int32_t Circle64X(std::int32_t k) { return sCircle().x[k & 63]; }
std::int32_t Circle64Y(std::int32_t k) { return sCircle().y[k & 63]; }

void SetLife(CUnit* m, std::int32_t frames)
{
    MissileSetTotalFrames(Body(m), frames);
    MissileSetCurrentFrame(Body(m), frames);
}

void SetAnimSpeed(CUnit* m, std::int32_t speed) { MissileSetAnimSpeed(Body(m), speed); }

void ComputePath(CUnit* m)
{
    // The client's paths hold no unit (they stay out of the rooms' lists); the walk reads
    // its seed through it, so it holds the body for the computation only.
    DynamicPath* path = Path(m);
    path->unit = Body(m);
    PathCompute(path, Body(m), 0);
    path->unit = nullptr;
}
} // namespace missile_kit

// ---------------------------------------------------------------- creation routines

CUnit* CreateMissileFromUnit(CUnit* unit, std::int32_t classId, std::int32_t dx, std::int32_t dy,
                             std::int32_t targetX, std::int32_t targetY, std::int32_t skill, std::int32_t level,
                             std::int32_t height)
{
    // The owner and the source can differ: when a missile is passed in, its linked unit becomes
    // the owner while the missile itself stays the source.
    CUnit* owner = sOwnerRule(unit);
    if (!owner)
        return nullptr;
    // One zero coordinate is enough to count as no target, and then both are replaced by the
    // owner's skill target. If that has a zero as well, nothing is created.
    if (targetX == 0 || targetY == 0)
    {
        sSkillTarget(owner, &targetX, &targetY);
        if (targetX == 0 || targetY == 0)
            return nullptr;
    }
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY | MISSILE_F_ARC | MISSILE_F_TIME_TO_TARGET;
    p.owner = owner;
    p.source = unit;
    p.classId = classId;
    p.x = Clamp32(std::int64_t{unit->x} + dx), p.y = Clamp32(std::int64_t{unit->y} + dy);
    p.targetX = targetX, p.targetY = targetY;
    // A height of 0 asks for the default arc of 30.
    p.arcHeight = height ? height : 30;
    p.skill = skill, p.level = level;
    return CreateClientMissile(p);
}

void CreateRandomMissilesInDisk(CUnit* u, const std::int32_t* classes, std::int32_t count, std::int32_t radius,
                                std::int32_t base, std::int32_t chance)
{
    // The room is needed for the searches and traces below, and the missile data for the owner,
    // skill and level.
    if (!u || !u->room || !MissileGetData(u))
        return;
    // Its points must lie in the missile's room or a near one: a wider disk only traces lines.
    radius = std::clamp(radius, 0, kRandomDiskRadiusMax);
    // classes[0] is read even when count is below 1, so the array must hold at least one class.
    // The lifetime field counts only when a base was given.
    MissileCreateParams p = FromMissile(u, MISSILE_F_AT_XY | (base ? MISSILE_F_LIFETIME : 0u), classes[0]);
    p.source = nullptr;
    for (std::int32_t o = -radius; o <= radius; ++o)
        for (std::int32_t i = -radius; i <= radius && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
        {
            if (o * o + i * i > radius * radius)
                continue;
            // The trace runs outward from the point to twice its distance from u. For an offset of
            // (3, 4) it goes from (3, 4) to (6, 8), so a point is refused when the stretch beyond
            // it is obstructed.
            const CollisnPoint start{u->x + o, u->y + i};
            CollisnPoint end{u->x + 2 * o, u->y + 2 * i};
            // The room test first: it draws nothing and spares the trace.
            DungeonRoom* r = RoomFindForSubtile(u->room, start.x, start.y);
            if (!r || DungeonIsTownRoom(r) || CollisnTraceLine(u->room, &start, &end, 4))
                continue;
            // The lifetime varies by 12 either way: a base of 30 gives 18 to 42.
            if (base)
                p.lifetime = Clamp32(std::int64_t(SeedStep(SeedOf(u)) % 25) + base - 12);
            // The class is drawn before the chance is tested, so a point that fails the chance
            // uses up the same draws as one that passes. Swapping the two would change the pattern
            // for a given seed.
            p.classId = classes[count < 1 ? 0 : Draw(u, count)];
            // A chance of 30 lets draws 0 to 29 through. A negative chance is raised to 0 first,
            // as the unsigned comparison would otherwise let every draw pass.
            if (SeedStep(SeedOf(u)) % 100 >= static_cast<std::uint32_t>(std::max(chance, 0)))
                continue;
            p.x = start.x, p.y = start.y;
            CreateClientMissile(p);
        }
}

// Makes one child near m each time its age reaches a multiple of the period, provided m still has
// an owner and a room.
CUnit* CreateMissileNearSelf(CUnit* m, std::int32_t span, std::int32_t period, std::int32_t classId)
{
    if (period < 1 || ClientMissileGetAge(m) % period != 0 || !FindLinkedUnit(m) || !m->room)
        return nullptr;
    // Reseeds from the age and the x position, so the same missile at the same age and place gets
    // the same offsets whatever was drawn before. Every later draw from m's seed follows on from
    // this.
    SeedInitLow(SeedOf(m), static_cast<std::uint32_t>(ClientMissileGetAge(m) + m->x));
    // For a span of 5, d is 8 and the offset runs from 4 down to -3 on each axis. For a span of 1,
    // d is 0, so the child sits on m's own point and nothing is drawn.
    const std::int64_t d = 2 * std::int64_t{span} - 2;
    std::int64_t x = m->x + std::int64_t{span} - 1, y = m->y + std::int64_t{span} - 1;
    if (d > 0)
    {
        x -= Draw(m, d);
        y -= Draw(m, d);
    }
    if (sBlocked(m->room, Clamp32(x), Clamp32(y), 4))
        return nullptr;
    MissileCreateParams p =
        FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET | MISSILE_F_RANDOM_DIRECTION, classId);
    p.x = Clamp32(x), p.y = Clamp32(y);
    return CreateClientMissile(p);
}

// Both values are raised until the fall is valid: the speed to at least 1, the height to at least
// the speed. The division can't fail and the fall lasts at least one frame. A height of 100 at
// speed 8 gives 12 frames.
void StartMissileFall(CUnit* c)
{
    const MissilesRecord* row = ClientMissileRow(c);
    const std::int32_t p2 = std::max(row->nCltParam[1], 1), h = std::max(p2, row->nCltParam[0]);
    sFall(c, h, -p2, h / p2);
}

// Unlike StartMissileFall this takes the row's values as they are, and a speed of 0 or less leaves
// the child's motion and life alone.
void StartMissileFallExact(CUnit* c)
{
    const MissilesRecord* row = ClientMissileRow(c);
    if (row->nCltParam[1] > 0)
        sFall(c, row->nCltParam[0], -row->nCltParam[1], row->nCltParam[0] / row->nCltParam[1]);
}

// The offset that the child flies along is also stored in its two values, so its own do function
// can read it later.
CUnit* CreateScatterMissile(CUnit* owner, CUnit* m, std::int32_t classId, std::int32_t span)
{
    MissileCreateParams p = FromMissile(m, MISSILE_F_TARGET_OFFSET, classId);
    p.owner = owner;
    std::int32_t dx = Spread(m, span), dy = Spread(m, span);
    // A zero offset would give the child no direction, so x is drawn again from 1 to span - 1.
    // With a span of 4 that is 1 to 3, with a span of 1 it is 1.
    if (dx == 0 && dy == 0)
        dx = Draw(m, std::int64_t{span} - 1) + 1;
    p.targetX = dx, p.targetY = dy;
    CUnit* c = CreateClientMissile(p);
    if (c)
        SetValue40(c, dx), SetValue44(c, dy);
    return c;
}

// Throws up to eight pieces from m: seven for n = 1, eight for any larger n, none for n below 1.
// The spread grows with n while the count stays capped.
void CreateDebrisMissiles(CUnit* owner, CUnit* m, std::int32_t classId, std::int32_t n)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    const std::int64_t n7 = 7 * std::int64_t{n};
    if (!row || n7 <= 0)
        return;
    MissileCreateParams p = FromMissile(m, 0, classId);
    p.owner = owner;
    for (std::int64_t i = 0; i < std::min<std::int64_t>(n7, 8); ++i)
        if (CUnit* c = CreateClientMissile(p))
        {
            CMissileMotion& mo = MissileGetData(c)->motion;
            mo.free = true, mo.active = true;
            // For n = 1 the offsets run from -3 to 3. For n = 2 n7 is 14, which gives -7 to 6.
            mo.offsetX = Clamp32(Draw(m, n7) - n7 / 2);
            mo.offsetY = Clamp32(Draw(m, n7) - n7 / 2);
            mo.height = row->nCltParam[0];
            // Each piece gets its own starting speed, from 0 to one below the row's value, so the
            // pieces separate as they move.
            mo.velZ = Draw(m, row->nCltParam[1]);
            mo.accZ = row->nCltParam[2];
        }
}

// The order of the steps matters. Debris comes on every call, then the sound is tested, and only
// then do odd frames leave.
CUnit* CreateBurstMissile(CUnit* owner, CUnit* m, std::int32_t classId, std::int32_t frame, std::int32_t n)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    if (!row)
        return nullptr;
    if (const std::int32_t sub = Sub(row->wCltSubMissile[0]); sub > 0)
        CreateDebrisMissiles(owner, m, sub, n);
    // Frame 315 is odd, so this must stay above the test for odd frames or the sound would never
    // play.
    if (const std::int32_t sound = Sub(row->wProgSound); sound >= 1 && frame == 315 && owner)
        PlayGameSound(sound, owner, 0, 0, 0);
    if (frame & 1)
        return nullptr;
    std::int32_t ox = 0, oy = 0;
    if (n > 2)
    {
        // The offset widens with n: -1 to 0 for 3 to 5, -1 to 1 for 6 to 8, and -2 to 1 above
        // that. With n of 2 or less there is no offset and a child only on every 16th frame.
        const std::int32_t s = n < 6 ? 2 : n <= 8 ? 3 : 4;
        ox = Draw(m, s) - s / 2;
        oy = Draw(m, s) - s / 2;
    }
    else if (frame % 16 != 0)
        return nullptr;
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY, classId);
    p.owner = owner;
    p.x += ox, p.y += oy;
    return CreateClientMissile(p);
}

// Drops one child at a random free point within r of m, and returns null when none of four tries
// succeeds.
CUnit* CreateMissileInCircle(CUnit* owner, CUnit* m, std::int32_t classId, std::int32_t r)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    if (!m->room || !row)
        return nullptr;
    // The row's sub-missile serves here as the top of a range of classes. With classId 100 and a
    // top of 103 the draw picks 100 to 103. A top that is not above classId leaves the class as it
    // is.
    if (const std::int32_t top = Sub(row->wCltSubMissile[0]); top > classId)
        classId += Draw(m, std::int64_t{top} - classId + 1);
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY, classId);
    p.owner = owner;
    for (int t = 0; t < 4; ++t)
    {
        // The points are drawn from a square, and those in its corners are thrown away by the
        // circle test. Each such point uses up one of the four tries.
        const std::int32_t dx = Spread(m, r), dy = Spread(m, r);
        if (std::int64_t{dx} * dx + std::int64_t{dy} * dy > std::int64_t{r} * r)
            continue;
        p.x = m->x + dx, p.y = m->y + dy;
        DungeonRoom* room = RoomFindForSubtile(m->room, p.x, p.y);
        if (!room || CollisnTestPattern(room, p.x, p.y, 0, 1))
            continue;
        if (CUnit* c = CreateClientMissile(p))
        {
            const MissilesRecord* cr = ClientMissileRow(c);
            // The small radius doubles height and speed together, so the fall takes the same time
            // from twice as high: 100 at 10 a frame and 200 at 20 both take 10 frames. The -1
            // keeps the child's own life.
            const std::int32_t k = r == 6 ? 2 : 1;
            sFall(c, Clamp32(std::int64_t{cr->nCltParam[0]} * k), Clamp32(-std::int64_t{cr->nCltParam[1]} * k),
                  -1);
            return c;
        }
    }
    return nullptr;
}

// Frames 201 to 224 are the dense phase, with two tries in the small circle on every frame.
// Outside it only every fourth frame makes one, in the wide circle.
void CreateCircleMissilesByFrame(CUnit* owner, CUnit* m, std::int32_t classId, std::int32_t frame)
{
    if (frame >= 201 && frame <= 224)
    {
        CreateMissileInCircle(owner, m, classId, 6);
        CreateMissileInCircle(owner, m, classId, 6);
    }
    else if (frame % 4 == 0)
        CreateMissileInCircle(owner, m, classId, 20);
}

CUnit* CreateMissileAlong(CUnit* m, std::int32_t classId)
{
    CUnit* c = CreateMissileAt(m, classId, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m));
    // The child was created with a target of (0, 0), so its direction is copied from m afterwards.
    if (c)
        PathSetDirectionNow(Path(c), ClientMissileGetDirection(m));
    return c;
}

void CreateMissileStar(CUnit* owner, CUnit* source, std::int32_t classId, std::int32_t skill, std::int32_t level,
                       std::int32_t step)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    if (!row || !source)
        return;
    MissileCreateParams p;
    p.flags =
        MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET | MISSILE_F_VELOCITY | MISSILE_F_LOOPS | MISSILE_F_FINE_VELOCITY;
    p.owner = owner, p.source = source, p.classId = classId;
    p.x = source->x, p.y = source->y;
    p.velocity = Clamp32(std::int64_t{row->nParam[0]} * 128);
    p.loops = level - 1;
    p.skill = skill, p.level = level;
    // A step of 1 gives eight children and a step of 2 gives four. A step below 1 counts as 1, or
    // the loop would not end, and the 64-bit counter can't overflow on a huge step.
    for (std::int64_t k = 0; k < 8; k += std::max(step, 1))
    {
        p.targetX = kStar8X[k], p.targetY = kStar8Y[k];
        CreateClientMissile(p);
    }
}

void CreateMissileShower(CUnit* m, std::int32_t n, std::int32_t velocity, std::int32_t classA, std::int32_t classB)
{
    CUnit* owner = FindLinkedUnit(m);
    if (!owner)
        return;
    if (classA >= 0)
    {
        MissileCreateParams p = FromMissile(
            m, MISSILE_F_VELOCITY | MISSILE_F_TARGET_XY | MISSILE_F_ARC | MISSILE_F_TIME_TO_TARGET, kShowerClass);
        p.velocity = velocity;
        const std::int64_t nn = std::clamp(n, 0, kDiskRadiusMax);
        for (std::int64_t i = 0; i < nn && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
        {
            // For n = 10 the target lies up to 20 subtiles from m on either axis.
            p.targetX = Clamp32(m->x - 2 * nn + Draw(m, 4 * nn + 1));
            p.targetY = Clamp32(m->y - 2 * nn + Draw(m, 4 * nn + 1));
            // Targets less than 4 away on both axes are dropped but still count as a pass, so
            // fewer than n children may come out. With n = 1 the spread is only 2 and none do.
            if (std::max(std::abs(p.targetX - m->x), std::abs(p.targetY - m->y)) >= 4)
                CreateClientMissile(p);
        }
    }
    if (classB >= 0)
        for (int i = 0; i < 18; ++i)
            CreateClientMissileArgs(owner, classB, m->x + kScatter18X[i], m->y + kScatter18Y[i],
                                    ClientMissileGetSkill(m), ClientMissileGetLevel(m));
}

CUnit* CreateMissileAtSkillTarget(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level)
{
    CUnit* owner = sOwnerRule(unit);
    std::int32_t tx = 0, ty = 0;
    if (owner)
        sSkillTarget(owner, &tx, &ty);
    // Only a target with both coordinates zero is refused here, whereas CreateMissileFromUnit
    // refuses it when either is zero.
    if (!owner || (tx == 0 && ty == 0))
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_TIME_TO_TARGET | MISSILE_F_TARGET_XY;
    p.owner = owner, p.source = unit, p.classId = classId;
    p.targetX = tx, p.targetY = ty;
    p.skill = skill, p.level = level;
    return CreateClientMissile(p);
}

// The footprint is tested before anything is drawn, so a refused spot leaves m's seed unmoved. If
// m has no room, nothing is created.
CUnit* CreateFallingDebrisAt(CUnit* m, std::int32_t x, std::int32_t y)
{
    if (!sFootprintFree(m->room, x, y))
        return nullptr;
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION, 0);
    p.source = nullptr;
    p.classId = kDebrisClass + Draw(m, 3);
    p.x = x, p.y = y;
    CUnit* c = CreateClientMissile(p);
    if (c)
    {
        // 250 units at 10 a frame take 25 frames, so the piece reaches the ground just as its life
        // ends.
        sFall(c, 250, -10, 25);
        SetAnimSpeed(c, 128);
    }
    return c;
}

CUnit* CreateDriftMissile(CUnit* owner, CUnit* m)
{
    // All three seed steps are taken up front in a fixed order: the first gives the height, the
    // second the side, the third the class. Moving one would change every drift that follows from
    // the same seed.
    const std::uint32_t first = SeedStep(SeedOf(m)), second = SeedStep(SeedOf(m));
    const std::uint32_t t = SeedStep(SeedOf(m)) % 30;
    const std::uint32_t i = second & 3;
    MissileCreateParams p =
        FromMissile(m, MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET, t < 4 ? kDriftClasses[t] : kDriftClass);
    p.owner = owner, p.source = nullptr;
    p.x = m->x + kDriftX[i], p.y = m->y + kDriftY[i];
    p.targetX = kDriftY[i], p.targetY = -kDriftX[i];
    CUnit* c = CreateClientMissile(p);
    if (c)
    {
        MissileGetData(c)->motion.height = static_cast<std::int32_t>(first % 125);
        // The child remembers where m stood, not its own starting point, which is one subtile to
        // the side.
        SetValue40(c, m->x), SetValue44(c, m->y);
    }
    return c;
}

CUnit* CreateSideDropMissile(CUnit* owner, CUnit* m, std::int32_t classId)
{
    // The chain position of the owner's monster class gives the fall's slant.
    std::int32_t position = 0;
    if (!owner || owner->type != CUNIT_MONSTER)
        return nullptr;
    DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(owner->classId), nullptr, &position);
    // The slant as a step in x and y for each chain position. Positions 1 and 2 share one. Any
    // other position gives (0, 0), which makes nothing.
    static constexpr std::int32_t kValues[4][2] = {{0, 1}, {1, 0}, {1, 0}, {-1, 0}};
    const bool known = position >= 0 && position < 4;
    const std::int32_t a = known ? kValues[position][0] : 0, b = known ? kValues[position][1] : 0;
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    // The table check refuses these rows; in play a bad one only makes nothing.
    if ((a == 0 && b == 0) || !row || row->nRange != kSideDropRange)
    {
        LogMessage("client missiles: side drop %d has no chain values or a Range other than 25", classId);
        return nullptr;
    }
    MissileCreateParams p = FromMissile(m, MISSILE_F_AT_XY, classId);
    p.owner = owner, p.source = nullptr;
    p.x = m->x + Draw(m, 20) - 10;
    p.y = m->y + Draw(m, 20) - 10;
    CUnit* c = CreateClientMissile(p);
    if (c)
    {
        // The child starts 25 steps back along its slant and moves one step a frame, so it comes
        // in over its landing point as its 25 frames run out.
        std::int32_t ox = -25 * a, oy = -25 * b, vx = a, vy = b;
        DungeonSubtileToScreen(&ox, &oy);
        DungeonSubtileToScreen(&vx, &vy);
        CMissileMotion& mo = MissileGetData(c)->motion;
        mo.free = true, mo.active = true;
        mo.offsetX = ox, mo.offsetY = oy, mo.height = 400;
        mo.velX = vx, mo.velY = vy, mo.velZ = -16;
        // The first frame's movement is applied here already. The height becomes 384, which leaves
        // 24 steps of 16.
        mo.offsetX += vx, mo.offsetY += vy, mo.height -= 16;
    }
    return c;
}

// Gives the missile a path that repeats for the same target and argument. The seed, the path type
// and the limits must all be set before the path is computed, since the walk uses them.
void ClientSkillsSeededPathCallback(CUnit* c, std::uint32_t argument)
{
    SeedInitLow(SeedOf(c), static_cast<std::uint32_t>(MissileGetData(c)->targetX) + argument);
    const std::int32_t frames = std::min(ClientMissileGetLifetime(c), 77);
    // Life and path length are the same number, at most 77, so the missile ends where its path
    // does.
    SetLife(c, frames);
    DynamicPath* path = Path(c);
    PathSetType(path, 10);
    // The walk's length is the base limit, as the server's callback sets it.
    PathSetStepLimits(path, frames);
    ComputePath(c);
}

// Here the lifetime only bounds the length of the path, at most 255 steps. The missile's own life
// is not changed, and the seed comes from the target's x alone.
void ClientMissileWanderInit(CUnit* c, std::uint32_t)
{
    const std::int32_t frames = std::min(ClientMissileGetLifetime(c), 255);
    SeedInitLow(SeedOf(c), static_cast<std::uint32_t>(MissileGetData(c)->targetX));
    DynamicPath* path = Path(c);
    PathSetType(path, 10);
    PathSetStepLimit(path, frames);
    PathCompute(path, Body(c), 0);
}
