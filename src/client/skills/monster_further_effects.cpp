// Further monster skill functions: missiles that arc or fall from a height, lines of delayed
// missiles, screen shakes, showers timed by a held cast, missiles on every corpse around, a
// follower that keeps to its linked unit and a monster's trail. Rows 285 and 294 and the
// missiles 468, 546 and 587 are fixed: data without them makes the function do nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/looks/particle_motion.h"
#include "client/looks/view_shake.h"
#include "client/missiles/missile_kit.h"
#include "client/skills/monster_skill_kit.h"
#include "client/skills/skill_effects.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

using namespace monster_fx;

namespace
{
// Start functions prepare a monster's cast, do functions carry it out by creating missiles,
// shaking the view or moving the unit, and the function at the end writes both sets into the
// caller's slot tables. Missile ids, heights, counts and times come from skill rows, so the same
// function can serve different skills. State passes from start to do through the unit's used-skill
// record, whose target fields are reused: sStart51 stores a point of the kind sDo78 and sDo79
// read, and sStart52 stores the end frame sDo77 reads. Nothing may overwrite those fields in
// between. The trail function keeps its own state the same way, in the record of its fixed skill
// row.
constexpr std::int32_t kRadiusRow = 285, kTrailRow = 294;
constexpr std::int32_t kStandEnd = 468, kSideShot = 546, kCorpseBurst = 587;
constexpr std::uint32_t kCorpseMask = 0x3002;
// Read in pairs, these are the eight neighbouring directions: four straight ones, then four
// diagonals, each odd index pointing opposite to the even one before it.
constexpr std::int32_t kSpreadX[8] = {0, 0, 1, -1, 1, -1, -1, 1}, kSpreadY[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr std::int32_t kVelocityOffsets[5] = {-2, -1, 0, 1, 2};
// Each row is an x and y direction in subtiles, picked by the monster's position in its chain.
// sStart47 relies on no row being 0, 0, because it uses that pair to mean no known position.
constexpr std::int32_t kChainValues[4][2] = {{0, 1}, {1, 0}, {1, 0}, {-1, 0}};
constexpr std::uint32_t kCorpseSelBit = 1u << 7, kSoftBit = 1u << 12;
// One frame at 25 frames a second.
constexpr std::int32_t kMsPerFrame = 40;

// Folds every unusable charged missile into -1, so callers need only test for a negative value.
std::int32_t sCharged(CUnit* unit, std::int32_t skill)
{
    const std::int32_t c = ClientSkillsGetChargedMissile(unit, skill);
    return Valid(c) ? c : -1;
}

// Straight-line distance, cut to a whole number: from 0, 0 to 2, 2 it is 2, not 2.83. The 64-bit
// arguments keep the subtraction from overflowing.
std::int64_t sDistance(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by)
{
    const double dx = static_cast<double>(bx - ax), dy = static_cast<double>(by - ay);
    return static_cast<std::int64_t>(std::sqrt(dx * dx + dy * dy));
}

// Reads back a point that a start function left in the used skill's target fields, x in targetId
// and y in targetType. A 0 in either one counts as no point, and x and y are then left untouched.
bool sStoredPoint(CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    const CSkill* used = Used(unit);
    if (!used || used->targetId == 0 || used->targetType == 0)
        return false;
    *x = used->targetId, *y = used->targetType;
    return true;
}

// Both look bits must be set as well as the mode. The checks run in this order because classId is
// used as a monster row only once the type is known.
bool sSoftCorpse(const CUnit* unit)
{
    if (unit->type != CUNIT_MONSTER || unit->mode != 12)
        return false;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    const MonStats2Record* looks = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
    return looks && (looks->dwFlags & kCorpseSelBit) && (looks->dwFlags & kSoftBit);
}

std::int32_t sUnitHeight(const CUnit* unit) { return ParticleMotionGetZ(unit); }

// ---------------------------------------------------------------- start functions

int sStart46(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    if (!row || sCharged(unit, skill) < 0 || !Valid(kSideShot))
        return 0;
    // The signed test also drops ids from 0x8000 up, so such a row plays nothing.
    if (row->wPrgsound != 0xFFFF && static_cast<std::int16_t>(row->wPrgsound) > 0)
        UnitSndPlay(row->wPrgsound, nullptr, 0);
    ClientSkillsCreateMissileInRange(unit, kSideShot, skill, level);
    return 1;
}

// Makes a missile that slides in and comes down to its own position. It starts h steps back along
// the chain direction and h * v high, then moves one step forward and v down per frame. With a
// range of 10, v of 3 and position 0, it starts 10 subtiles back at height 30 and reaches offset 0
// and height 0 together after 10 steps.
int sStart47(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t c = row ? sCharged(unit, skill) : -1;
    if (c < 0)
        return 0;
    std::int32_t position = -1;
    if (unit->type == CUNIT_MONSTER)
        DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(unit->classId), nullptr, &position);
    // The position stays -1 for units that aren't monsters, and anything outside the four table
    // rows ends the function before a missile is made.
    const bool known = position >= 0 && position < 4;
    const std::int32_t a = known ? kChainValues[position][0] : 0, b = known ? kChainValues[position][1] : 0;
    if (a == 0 && b == 0)
        return 0;
    CUnit* m = ClientSkillsCreateMissileInRange(unit, c, skill, level);
    if (!m)
        return 0;
    // At least 1, so that a missile with no range still gets a start offset.
    const std::int32_t h = std::max<std::int32_t>(DataTblsGetMissilesRecord(c)->nRange, 1);
    const std::int32_t v = Calc(unit, row->nCltcalc[0], skill, level);
    std::int32_t ox = -h * a, oy = -h * b, vx = a, vy = b;
    // Offset and velocity go through the same conversion to screen units; converting just one
    // would stop the path from ending at offset 0.
    DungeonSubtileToScreen(&ox, &oy);
    DungeonSubtileToScreen(&vx, &vy);
    CMissileMotion& mo = MissileGetData(m)->motion;
    Lift(m, missile_kit::Clamp32(std::int64_t{h} * v), missile_kit::Clamp32(-std::int64_t{v}));
    mo.offsetX = ox, mo.offsetY = oy;
    mo.velX = vx, mo.velY = vy;
    // Runs after height, offset and velocity are all set, so that the first step already uses
    // them.
    StepMotionOnce(m);
    return 1;
}

int sStart48(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    if (!row)
        return 0;
    if (const std::int32_t a = Missile(row->wCltmissilea); a >= 0)
        CreateClientMissileArgs(unit, a, unit->x, unit->y, skill, level);
    return 1;
}

// Puts one missile on the unit and a ring of seeded-path missiles at the target position. A
// missing second missile still counts as success.
int sStart49(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    if (!row)
        return 0;
    MarkDoDone(unit);
    if (const std::int32_t a = Missile(row->wCltmissilea); a >= 0)
        ClientSkillsCreateMissileAtUnit(unit, a, skill, level, false);
    const std::int32_t b = Missile(row->wCltmissileb);
    if (b < 0)
        return 1;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
    p.owner = unit;
    SkillsGetTargetPosition(unit, &p.x, &p.y);
    p.classId = b, p.skill = skill, p.level = level;
    p.callback = ClientSkillsSeededPathCallback;
    const std::int32_t n = missile_kit::Cap(Calc(unit, row->nCltcalc[0], skill, level));
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The index is the only thing that tells the path callback two missiles of the same
        // direction apart: missiles 1 and 9 both head for 0, -1.
        p.callbackArgument = static_cast<std::uint32_t>(i);
        p.targetX = kSpreadX[i % 8], p.targetY = kSpreadY[i % 8];
        // Once the missile bound is reached, further attempts are pointless.
        if (AtBound(CreateClientMissile(p)))
            break;
    }
    return 1;
}

// Keeps the corpse's place and class instead of the unit itself, so a later do function can work
// from the point without looking the corpse up again. The target has to be fetched first, because
// its fields are overwritten here.
int sStart51(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* used = Used(unit);
    CUnit* target = TargetUnit(unit);
    if (!Row(skill) || !used || !target || !sSoftCorpse(target))
        return 0;
    used->targetId = target->x, used->targetType = target->y;
    used->secondId = static_cast<std::int32_t>(target->classId);
    return 1;
}

// Stores the last frame of the held cast in targetId and sets the state that sDo77 clears. The
// span is at least 1 frame: at frame 1000 a calculated 50 gives 1050, and 0 or less gives 1001.
int sStart52(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    CSkill* used = Used(unit);
    if (!row || !used)
        return 0;
    const std::int64_t until =
        std::int64_t{ClientSkillsFrame()} + std::max(Calc(unit, row->nCalc[1], skill, level), 1);
    // The sum is formed in 64 bits and capped, since a wrapped negative value would read as
    // already over in sDo77.
    used->targetId = static_cast<std::int32_t>(std::min<std::int64_t>(until, INT32_MAX));
    if (!CUnitHasState(unit, kHeldCastState))
        CUnitSetStateBit(unit, kHeldCastState, true);
    return 1;
}

// ---------------------------------------------------------------- do functions

int sDo70(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t c = Row(skill) ? sCharged(unit, skill) : -1;
    std::int32_t tx = 0, ty = 0;
    if (c < 0 || !TargetPoint(unit, &tx, &ty))
        return 0;
    MarkDoDone(unit);
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_OFFSET;
    p.owner = unit, p.source = unit;
    p.classId = c, p.skill = skill, p.level = level;
    p.targetX = tx - unit->x, p.targetY = ty - unit->y;
    CUnit* m = CreateClientMissile(p);
    if (!m)
        return 0;
    // Stores the direction to the target turned by a quarter. With the unit at 10, 10 and the
    // target at 13, 14, the offset is 3, 4 and the values are -4 and 3. sDo81 stores the same
    // pair.
    missile_kit::SetValue40(m, -std::int64_t{p.targetY});
    missile_kit::SetValue44(m, p.targetX);
    return 1;
}

// Throws one missile from the unit's height towards the target point, with its flight time, fall
// and animation all derived from f frames. Failing to create the missile still returns 1; only a
// missing first missile or target point returns 0.
int sDo71(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    const std::int32_t b = Missile(row->wCltmissileb);
    std::int32_t tx = 0, ty = 0;
    if (!TargetPoint(unit, &tx, &ty))
        return 0;
    if (CUnit* target = TargetUnit(unit))
    {
        if (CPlayerPath* path = PathOf(unit))
            path->targetX = target->x, path->targetY = target->y;
    }
    Face(unit, tx, ty);
    const MissilesRecord* arow = DataTblsGetMissilesRecord(a);
    Seed* seed = ClientSkillsUnitSeed(unit);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_VELOCITY | MISSILE_F_TARGET_XY;
    p.owner = unit;
    p.x = unit->x, p.y = unit->y;
    p.targetX = tx, p.targetY = ty;
    p.skill = skill, p.level = level;
    const std::int64_t h = std::int64_t{sUnitHeight(unit)} + Calc(unit, row->nCltcalc[0], skill, level);
    const std::int64_t f = std::int64_t{Calc(unit, row->nCltcalc[1], skill, level)} + arow->nParam[1];
    p.classId = a;
    // The seed is stepped here only when a second missile exists, so the number of steps per call
    // depends on the row. The low bit then picks either missile with equal chance.
    if (b > 0 && (SeedStep(seed) & 0xFFFF & 1))
        p.classId = b;
    // Varies the speed by -2 to 2 around the first missile's value, which is used even when the
    // second one was picked.
    p.velocity = arow->nVel + kVelocityOffsets[(SeedStep(seed) & 0xFFFF) % 5];
    CUnit* m = CreateClientMissile(p);
    if (!m)
        return 1;
    const auto frames = missile_kit::Clamp32(f);
    SetStepLimit(m, frames);
    // Stretches the animation over the flight: a length of 16 over 32 frames gives 16 * 256 / 32 =
    // 128. An f of 0 skips the division.
    const std::int64_t anim = std::int64_t{arow->nAnimLen} * 256;
    monster_fx::SetAnimSpeed(m, missile_kit::Clamp32(f != 0 ? anim / f : anim));
    monster_fx::SetLife(m, frames);
    Lift(m, missile_kit::Clamp32(h), 0);
    StepMotionOnce(m);
    // Set after the first step, which therefore runs with no vertical speed. A height of 100 over
    // 20 frames gives -10.
    MissileGetData(m)->motion.velZ = missile_kit::Clamp32(f != 0 ? -2 * h / f : -2 * h);
    return 1;
}

// Drops the charged missile onto the target point from the unit's height plus a calculated one.
// The fall speed spreads that height over the missile's life: 120 over 24 frames is -5 a frame.
// With a life of 0 it falls by half the height instead.
int sDo72(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t c = row ? sCharged(unit, skill) : -1;
    std::int32_t tx = 0, ty = 0;
    if (c < 0 || !TargetPoint(unit, &tx, &ty))
        return 0;
    MarkDoDone(unit);
    if (CUnit* m = CreateMissileAt(unit, c, tx, ty, skill, level))
    {
        const std::int64_t h = std::int64_t{sUnitHeight(unit)} + Calc(unit, row->nCltcalc[1], skill, level);
        const std::int32_t life = Life(m);
        Lift(m, missile_kit::Clamp32(h), missile_kit::Clamp32(-(life != 0 ? h / life : h / 2)));
    }
    return 1;
}

// The missile is made at level 1 whatever level the caller passes. A row without the missile
// succeeds, while a failed creation returns 0.
int sDo73(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    if (!row)
        return 0;
    const std::int32_t b = Missile(row->wCltmissileb);
    if (b < 0)
        return 1;
    return CreateClientMissileArgs(unit, b, unit->x, unit->y, skill, 1) ? 1 : 0;
}

// Follows the same rules as sDo73 for level and return value, but creates the missile in range.
int sDo74(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    if (!row)
        return 0;
    const std::int32_t b = Missile(row->wCltmissileb);
    if (b < 0)
        return 1;
    CUnit* m = ClientSkillsCreateMissileInRange(unit, b, skill, 1);
    if (!m)
        return 0;
    // With a target unit the missile would start at the target's layer offset; the unit
    // drawing tells no such offset yet, so it starts at the target's feet.
    return 1;
}

int sDo75(CUnit*, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    if (!row)
        return 0;
    // Turns frames into milliseconds, 25 frames being 1000. Negative counts become 0 and long ones
    // stop at 600000, ten minutes, so the cast to unsigned can't wrap.
    auto ms = [](std::int32_t frames) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{frames} * kMsPerFrame, 0, 600000));
    };
    ViewStartShake(row->nParam[0], ms(row->nParam[1]), ms(row->nParam[2]), ms(row->nParam[3]));
    return 1;
}

// Adds the shift to the life and takes it from the activation frame: a life of 20 with a shift of
// 5 gives 25 and 15. The sums are 64-bit and clamped, because the shift grows with the length of
// the line.
void sDelay(CUnit* m, std::int32_t life, std::int64_t shift)
{
    SetLife(m, missile_kit::Clamp32(life + shift));
    SetActivateFrame(m, missile_kit::Clamp32(life - shift));
    MarkDelayed(m);
}

// Lays a line of second missiles from the unit towards the target, p subtiles apart, each delayed
// q more than the last, then a first missile delayed by the number made times q.
int sDo76(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t b = row ? Missile(row->wCltmissileb) : -1;
    if (b < 0)
        return 0;
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    const MissilesRecord* brow = DataTblsGetMissilesRecord(b);
    // At least 1, because the direction is divided by it and the target may be the unit's own
    // position.
    const std::int64_t d = std::max<std::int64_t>(sDistance(unit->x, unit->y, tx, ty), 1);
    const std::int64_t p = std::max(brow->nParam[0], 1), q = std::max(brow->nParam[1], 1);
    // Direction in hundredths, to keep precision in whole numbers. From 100, 100 to 130, 140 the
    // distance is 50 and the step 60, 80; with p at 10 the first missile lands at 106, 108.
    const std::int64_t stepX = (std::int64_t{tx} - unit->x) * 100 / d,
                       stepY = (std::int64_t{ty} - unit->y) * 100 / d;
    std::int64_t made = 0;
    // Stops short of the target: at distance 50 and p 10 the last k is 4. The missile maximum
    // bounds the loop for far targets.
    for (std::int64_t k = 1; k * p < d && k <= CLIENT_MISSILE_MAX; ++k)
    {
        const std::int64_t x = unit->x + stepX * p * k / 100, y = unit->y + stepY * p * k / 100;
        CUnit* m =
            CreateClientMissileArgs(unit, b, missile_kit::Clamp32(x), missile_kit::Clamp32(y), skill, level);
        if (AtBound(m))
            break;
        // A single failure leaves a gap; k still advances, so the remaining missiles keep their
        // places and delays.
        if (!m)
            continue;
        ++made;
        PathSetDirectionNow(missile_kit::Path(m), Direction(unit));
        sDelay(m, Life(m), (k - 1) * q);
    }
    const std::int32_t a = Missile(row->wCltmissilea);
    if (a < 0)
        return 1;
    CUnit* m = ClientSkillsCreateMissileInRange(unit, a, skill, level);
    if (!m)
        return 0;
    if (const std::int32_t speed = Calc(unit, row->nCalc[0], skill, level); speed > 0)
        monster_fx::SetAnimSpeed(m, speed);
    sDelay(m, Life(m), made * q);
    return 1;
}

// Fires the timed missile on each call until the frame stored by sStart52 has passed. If that
// frame is 1050, the call at 1050 still fires and the one at 1051 clears the state and returns 0.
int sDo77(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const CSkill* used = Used(unit);
    if (!row || !used)
        return 0;
    if (ClientSkillsFrame() > static_cast<std::uint32_t>(std::max(used->targetId, 0)))
    {
        CUnitSetStateBit(unit, kHeldCastState, false);
        return 0;
    }
    if (CUnit* m = ClientSkillsFireTimedMissile(unit, skill, level))
    {
        // Lifted, it comes down over its life and stops on the ground.
        const std::int32_t h = Calc(unit, row->nCltcalc[0], skill, level);
        Lift(m, h, -(h / std::max(Life(m), 1)));
        CMissileMotion& mo = MissileGetData(m)->motion;
        mo.stopOn = true, mo.stopAbove = false, mo.stopHeight = 0;
    }
    // Cleared on every call within the held time, whether or not a missile was fired.
    unit->flags1 &= ~CUNIT_F1_DO_DONE;
    return 1;
}

// Places both missiles at the stored point. A failed first missile returns 0 before the second is
// tried, but a row without a first missile goes straight on to the second.
int sDo78(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    std::int32_t x = 0, y = 0;
    if (!row || !sStoredPoint(unit, &x, &y))
        return 0;
    if (const std::int32_t a = Missile(row->wCltmissilea); a >= 0)
    {
        CUnit* m = CreateClientMissileArgs(unit, a, x, y, skill, level);
        if (!m)
            return 0;
        if (row->wPrgsound != 0xFFFF && static_cast<std::int16_t>(row->wPrgsound) > 0)
            UnitSndPlay(row->wPrgsound, m, 0);
    }
    if (const std::int32_t b = Missile(row->wCltmissileb); b >= 0)
        if (!CreateClientMissileArgs(unit, b, x, y, skill, level))
            return 0;
    return 1;
}

int sDo79(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    std::int32_t x = 0, y = 0;
    if (!row || !sStoredPoint(unit, &x, &y))
        return 0;
    // The unit's path is aimed at the stored point before the missile is created.
    if (CPlayerPath* path = PathOf(unit))
        path->targetX = x, path->targetY = y;
    if (const std::int32_t a = Missile(row->wCltmissilea); a >= 0)
        CreateMissileAt(unit, a, x, y, skill, level);
    return 1;
}

// Fires n missiles at points along a line through the target, with the step between points shaped
// by the two helpers from the unit's direction to it.
int sDo80(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t c = row ? sCharged(unit, skill) : -1;
    if (c < 0)
        return 0;
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    std::int32_t sx = tx - unit->x, sy = ty - unit->y;
    ClientSkillsScaleStep(&sx, &sy);
    ClientSkillsShrinkPerpendicular(&sx, &sy);
    const std::int32_t n = missile_kit::Cap(Calc(unit, row->nCalc[0], skill, level));
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    p.owner = unit, p.source = unit;
    p.classId = c, p.skill = skill, p.level = level;
    // Starts half the line back so the points surround the target. With a step of 2, 0 and n of 4
    // the x offsets are -4, -2, 0 and 2, so an even count reaches one step further on the starting
    // side.
    const std::int64_t px = tx - std::int64_t{sx} * n / 2, py = ty - std::int64_t{sy} * n / 2;
    for (std::int32_t i = 0; i < n; ++i)
    {
        p.targetX = missile_kit::Clamp32(px + std::int64_t{i} * sx);
        p.targetY = missile_kit::Clamp32(py + std::int64_t{i} * sy);
        CUnit* m = CreateClientMissile(p);
        if (AtBound(m))
            break;
        if (m)
            ClientSkillsSetMissileAnimSpeed(m, Life(m));
    }
    if (CUnitHasState(unit, kHeldCastState))
    {
        SetSequenceFrame(unit, 8);
        if (std::int32_t* length = AnimLength(unit))
            *length = 6 * 256;
    }
    return 1;
}

int sDo81(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t c = Row(skill) ? sCharged(unit, skill) : -1;
    std::int32_t tx = 0, ty = 0;
    if (c < 0 || !TargetPoint(unit, &tx, &ty))
        return 0;
    CUnit* m = SkillsCreateMissileAtTarget(unit, c, skill, level);
    if (!m)
        return 0;
    missile_kit::SetValue40(m, std::int64_t{unit->y} - ty);
    missile_kit::SetValue44(m, std::int64_t{tx} - unit->x);
    return 1;
}

// Carries the cast through the unit search. It lives on the stack of sDo82 and is filled before
// the search begins.
struct CorpseBurst
{
    std::int32_t skill, level;
    bool full;
};

int sBurstOnCorpse(ClientSkillSearch* search, CUnit* corpse)
{
    // After the bound is hit the search may still call this for more corpses; the flag makes those
    // calls return at once.
    auto* burst = static_cast<CorpseBurst*>(search->data);
    if (burst->full)
        return 0;
    CUnit* m =
        CreateClientMissileArgs(search->searcher, kCorpseBurst, corpse->x, corpse->y, burst->skill, burst->level);
    if (!m)
    {
        burst->full = AtBound(m);
        return 0;
    }
    const std::int32_t shift =
        static_cast<std::int32_t>((SeedStep(ClientSkillsUnitSeed(search->searcher)) & 0xFFFF) % 20);
    // Shifts the life by -10 to 9 frames so the bursts don't all end together: a life of 30
    // becomes 20 to 39.
    SetLife(m, Life(m) + shift - 10);
    return 1;
}

int sDo82(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* radiusRow = Row(kRadiusRow);
    if (!Row(skill) || !radiusRow || !Valid(kCorpseBurst))
        return 0;
    // The radius grows by level from the fixed row, not from the cast skill's. With parameters 5
    // and 2, level 3 gives 9; a level below 1 gives 0.
    const std::int64_t radius =
        level < 1 ? 0 : radiusRow->nParam[4] + (std::int64_t{level} - 1) * radiusRow->nParam[5];
    CorpseBurst burst{skill, level, false};
    ClientSkillsForEachUnitInRadius(unit, unit->x, unit->y,
                                    static_cast<std::int32_t>(std::clamp<std::int64_t>(radius, 0, 0x7FFF)),
                                    kCorpseMask, sBurstOnCorpse, &burst, 0);
    return 1;
}

// Moves the unit onto its linked unit on every call, and does nothing without one.
int sDo88(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* linked = FindLinkedUnit(unit);
    if (!linked)
        return 0;
    CPlayerPath* path = PathOf(unit);
    const CPlayerPath* theirs = PathOf(linked);
    CUnitPlaceUnit(unit, linked->x, linked->y, 0);
    // The path's own position is copied only when the placement really ended on the linked unit's
    // spot; otherwise path and unit would disagree about where it stands.
    if (path && theirs && unit->x == linked->x && unit->y == linked->y)
        path->px = theirs->px, path->py = theirs->py;
    return 1;
}

// Leaves a trail missile once the monster has moved far enough or enough calls have gone by. The
// trail skill's record holds the state: targetId counts calls, targetType and secondId hold the
// place of the last missile.
int sDo89(CUnit* unit, std::int32_t, std::int32_t)
{
    const SkillsRecord* row = Row(kTrailRow);
    if (!unit || unit->type != CUNIT_MONSTER || !row)
        return 0;
    CSkill* rec = CSkillsGetSkill(unit, kTrailRow);
    // A monster without the trail skill is given it at level 1, because the counter needs a record
    // that lasts between calls.
    if (!rec)
        rec = CSkillsSetBaseLevel(unit, kTrailRow, 1, 0);
    if (!rec)
        return 0;
    const std::int64_t counter = std::int64_t{rec->targetId} + 1;
    rec->targetId = missile_kit::Clamp32(counter);
    const std::int32_t level = ClientSkillsGetSkillLevel(unit, rec);
    const std::int64_t c = Calc(unit, row->nCltcalc[1], kTrailRow, level);
    // One value serves as both limits: with c at 5, moving 5 subtiles or making 5 calls triggers.
    const bool triggered = sDistance(unit->x, unit->y, rec->targetType, rec->secondId) >= c || counter >= c;
    std::int32_t missile = -1;
    if (unit->mode == 2)
    {
        const std::int32_t base = row->wCltmissilec == 0xFFFF ? -1 : row->wCltmissilec;
        // Picks the row's missile or the one with the next id. The seed is stepped on every call
        // in this mode, even when nothing is triggered, so moving the draw would change later
        // random results.
        missile = base + static_cast<std::int32_t>(SeedStep(ClientSkillsUnitSeed(unit)) & 1);
        if (base < 0)
            missile = -1;
    }
    else if (unit->mode == 1)
    {
        if (!Valid(kStandEnd))
            return 1;
        if (triggered)
        {
            struct Near
            {
                CUnit* monster;
                CUnit* found;
            } near{unit, nullptr};
            // Ends one standing missile within a subtile of the monster, before a new one is
            // placed there. The first match is kept and later ones are passed over.
            CUnitForEachLocal(
                CUNIT_MISSILE,
                [](CUnit* m, void* c)
                {
                auto* n = static_cast<Near*>(c);
                if (!n->found && m->classId == static_cast<std::uint32_t>(kStandEnd) &&
                    std::abs(m->x - n->monster->x) <= 1 && std::abs(m->y - n->monster->y) <= 1)
                    n->found = m;
                },
                &near);
            if (near.found)
                ClientMissileEnd(near.found, nullptr, true);
        }
        missile = row->wCltmissiled == 0xFFFF ? -1 : row->wCltmissiled;
    }
    else
        return 1;
    if (triggered && missile > 0 && Valid(missile))
    {
        // Count and place are reset together, and only when a missile is due. Until then the
        // counter keeps rising, with the clamp stopping it from wrapping.
        rec->targetId = 0;
        rec->targetType = unit->x, rec->secondId = unit->y;
        ClientSkillsCreateMissileAtUnit(unit, missile, kTrailRow, level, true);
    }
    return 1;
}

// Makes the target, not the caster, the owner and source of the missile. Only monsters bleed, but
// any target unit gets the missile, and a failed creation still returns 1.
int sDo93(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t b = row ? Missile(row->wCltmissileb) : -1;
    CUnit* target = TargetUnit(unit);
    if (b < 0 || !target)
        return 0;
    if (target->type == CUNIT_MONSTER)
        CMonsterBleed(target, 3, false);
    MissileCreateParams p;
    p.owner = target, p.source = target;
    p.classId = b, p.skill = skill, p.level = level;
    CreateClientMissile(p);
    return 1;
}
} // namespace

void ClientSkillsFillMonsterEffectsFurther(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    const ClientSkillFn starts[] = {sStart46, sStart47, sStart48, sStart49, StartKeepTargetPoint,
                                    sStart51, sStart52};
    // Array order decides the slot, so index 4 is slot 50. The loop counts must match the array
    // lengths, and an entry inserted in the middle would shift every later function.
    for (int i = 0; i < 7; ++i)
        start[46 + i] = starts[i];
    const ClientSkillFn does[] = {sDo70, sDo71, sDo72, sDo73, sDo74, sDo75, sDo76,
                                  sDo77, sDo78, sDo79, sDo80, sDo81, sDo82};
    for (int i = 0; i < 13; ++i)
        dos[70 + i] = does[i];
    // These slots don't follow on from 82, so they are set one by one; the ones between are left
    // as the caller had them. The do table must reach index 93.
    dos[88] = sDo88;
    dos[89] = sDo89;
    dos[93] = sDo93;
}
