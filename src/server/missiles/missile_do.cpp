// The do functions: what a missile class does each frame between creation and end (trails,
// clouds, homing, circling, healing its owner, summoning). Almost all end with the common
// frame step and return its result; 2 removes the missile.
#include <algorithm>
#include <cstdlib>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/missiles/missile_common.h"
#include "server/missiles/missile_damage.h"
#include "server/missiles/missile_modes.h"
#include "server/missiles/missile_patterns.h"
#include "server/missiles/missile_services.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/overlay.h"
#include "tables/seed.h"

namespace
{
// Bits that sDo8, sDo10 and sDo17 hand to MissModeSpawnAround.
constexpr std::uint32_t kMaskClouds = 0x5;
// The same bits plus 0x40, which sDoMarkWhenStill and sDoAnimLoop write into the collision map
// where their missiles are.
constexpr std::uint32_t kMaskCloudsFloor = 0x45;
// sDo19 looks this row up by number and evaluates it at level 1, whatever skill the missile itself
// carries.
constexpr std::int32_t kSkillHealFromCorpse = 124;

// Tells whether the path has its entered-a-subtile flag set. The droppers use it to act per
// subtile crossed and not per frame, so their output does not depend on speed. A missile without a
// path counts as not entered.
bool sEntered(Unit* missile)
{
    DynamicPath* path = UnitsGetPath(missile);
    return path && (path->flags & PATHFLAG_ENTERED_SUBTILE);
}

// False for a null room or an unset hook, so sHome keeps its missile in both cases.
bool sInTown(DungeonRoom* room) { return room && RoomGetHooks().isTownRoom && RoomGetHooks().isTownRoom(room); }

// A roll of (low word mod (2r + 1)) - r; -r without a step when 2r + 1 < 1.
std::int32_t sSpread(Seed* seed, std::int32_t r)
{
    // Computed in 64 bits because 2r + 1 overflows 32 bits for a large r. For r = 3, n is 7, the
    // remainder runs 0 to 6 and the result -3 to 3.
    const std::int64_t n = 2 * std::int64_t{r} + 1;
    // Reached for a negative r. An r of 0 gives n = 1, which still steps the seed and returns 0.
    if (n < 1)
        return -r;
    return static_cast<std::int32_t>(SeedStep(seed) %
                                     static_cast<std::uint32_t>(std::min<std::int64_t>(n, 0xFFFFFFFF))) -
           r;
}

// Shared creator for sub-missiles aimed by offset. The callers pass MISSILE_CREATE_TARGET_OFFSET,
// so dx and dy count from the source and are not map coordinates. Callers that want the loop count
// honoured add MISSILE_CREATE_LOOPS; the others pass 0.
Unit* sCreateOffset(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::uint32_t flags, std::int32_t dx,
                    std::int32_t dy, std::int32_t loops)
{
    MissileCreateParams p = MissModeMakeParams(game, missile, classId, flags);
    p.targetX = dx;
    p.targetY = dy;
    p.loopCount = loops;
    if (flags & MISSILE_CREATE_AT_POINT)
    {
        p.sourceX = UnitsGetX(missile);
        p.sourceY = UnitsGetY(missile);
    }
    return MissilesCreateMissile(game, &p);
}

int sDoStep(SGAMEDATA* game, Unit* m) { return MissModeStep(game, m); } // 1

int sDoTrail(SGAMEDATA* game, Unit* m) // 2
{
    const MissilesRecord* row = MissModeGetRow(m);
    // A negative sub-missile means no trail, and the missile flies on all the same.
    if (MissModeSub(row, 0) >= 0)
        MissModeCreateTrail(game, m, MissModeSub(row, 0), 0,
                            MissileEvalCalc(m, MissModeGetOwner(game, m), row->nSrvCalc, -1, -1));
    return MissModeStep(game, m);
}

int sDoMarkWhenStill(SGAMEDATA* game, Unit* m) // 3
{
    DynamicPath* path = UnitsGetPath(m);
    // A moving missile marks nothing; the bit is written only at zero velocity, and again on every
    // frame it stands there. sDo34 ends through this function too.
    if (path && PathGetVelocity(path) == 0 && UnitsGetRoom(m))
        CollisnSetMaskAt(UnitsGetRoom(m), UnitsGetX(m), UnitsGetY(m), 0x40);
    return MissModeStep(game, m);
}

// Steers the animation by two separate counters: f is the animation frame (framePos holds 256
// units per frame), counter is the missile's own frame count. The rewrite of framePos comes before
// the common step, which then works on the new position.
int sDoAnimLoop(SGAMEDATA* game, Unit* m) // 5
{
    const MissilesRecord* row = MissModeGetRow(m);
    const std::int32_t f = m->framePos / 256;
    if (DynamicPath* path = UnitsGetPath(m); path && UnitsGetRoom(m))
        CollisnSetMaskForSize(UnitsGetRoom(m), UnitsGetX(m), UnitsGetY(m), path->size, 0x40);
    const std::int32_t counter = MissileGetCurrentFrame(m);
    // At the frame before nSubStart the animation jumps to a random frame of the loop. With start
    // 10 and stop 15, f is 9, r is 0 to 4, and framePos becomes 9 to 13 times 256. An empty range
    // gives r = 0 and leaves the seed unstepped. This test comes first, so it wins over the
    // counter cases below.
    if (f == row->nSubStart - 1)
    {
        const std::int32_t n = row->nSubStop - row->nSubStart;
        const std::int32_t r =
            n <= 0 ? 0 : static_cast<std::int32_t>(SeedStep(&m->seed) % static_cast<std::uint32_t>(n));
        m->framePos = (f + r) * 256;
    }
    else if (counter == row->nSubStart)
        m->framePos = (counter - 3) * 256;
    else if (counter < row->nSubStart)
        m->framePos = std::max(f - 2, 0) * 256;
    return MissModeStep(game, m);
}

// Drops a sub-missile on each subtile entered and needs a living link to an owner. The two numbers
// differ for a missile without a path: 6 removes it, while 12 lets it go on to the common step,
// where sEntered has already answered false and nothing is dropped.
int sDoDropOnSubtile(SGAMEDATA* game, Unit* m, bool needOwnerFirst) // 6, 12
{
    const MissilesRecord* row = MissModeGetRow(m);
    if (!MissModeGetOwner(game, m) || MissModeSub(row, 0) < 0 || (!needOwnerFirst && !UnitsGetPath(m)))
        return MISSILE_REMOVE;
    if (sEntered(m))
        MissModeCreateAtMissile(game, m, MissModeSub(row, 0), MISSILE_CREATE_TARGET_POINT);
    return MissModeStep(game, m);
}
int sDo6(SGAMEDATA* game, Unit* m) { return sDoDropOnSubtile(game, m, false); }
int sDo12(SGAMEDATA* game, Unit* m) { return sDoDropOnSubtile(game, m, true); }

// Homing on the missile's path target while the owner may still attack it.
int sHome(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    Unit* owner = MissModeGetOwner(game, m);
    // The owner is needed for the attack test below, so losing it ends the missile. Entering a
    // town room ends it as well.
    if (!owner || SUnitIsDead(owner) || sInTown(UnitsGetRoom(m)))
        return MISSILE_REMOVE;
    DynamicPath* path = UnitsGetPath(m);
    // With bit 0x1 of the first value set, the target pointer is compared with a fresh lookup by
    // the path's stored type and id. If they differ the target is cleared before it is read below,
    // so a unit that has gone is not chased. sHit10 sets this bit when it picks a target.
    if (path && (MissileGetValue40(m) & 0x1))
        if (Unit* t = PathGetTargetUnit(path);
            t && SUnitFindUnit(game, path->targetUnitType, path->targetUnitId) != t)
            PathSetTargetUnit(path, nullptr);
    Unit* t = path ? PathGetTargetUnit(path) : nullptr;
    // A parameter below 1 falls back to a new course every 5 frames.
    const std::int32_t p = row->nParam[0] < 1 ? 5 : row->nParam[0];
    if (t && !SUnitIsDead(t) && SUnitCanAttack(game, owner, t) && MissModeEvery(MissileGetCurrentFrame(m), p))
    {
        const std::int32_t d = UnitsGetEdgeDistance(m, t);
        // The course is recomputed only at a distance of 4 to 24. Closer or farther, the missile
        // keeps the path it has.
        if (d >= 4 && d <= 24)
            PathCompute(path, m, 0);
    }
    return MissModeStep(game, m);
}

int sDo8(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    // q grows with level, raising the first number and lowering the second. With nParam {4, 10, 5}
    // at level 20, q is 4, giving 4 + 4 = 8 and 10 - 4 = 6. At level 5, q is 1, but the floor of 2
    // gives 6, and the second number is 9. The max on the divisor prevents a division by zero.
    const std::int32_t q = MissileGetLevel(m) / std::max(row->nParam[2], 1);
    MissModeSpawnAround(game, m, row->nParam[0] + std::max(q, 2), std::max(row->nParam[1] - q, 3),
                        MissModeSub(row, 0), kMaskClouds);
    return MissModeStep(game, m);
}

int sDo9(SGAMEDATA* game, Unit* m)
{
    // Unlike sDoDropOnSubtile, this asks for no owner and creates with no flags.
    if (sEntered(m))
        MissModeCreateAtMissile(game, m, MissModeSub(MissModeGetRow(m), 0), 0);
    return MissModeStep(game, m);
}

// Takes both spawn numbers from the first two calcs of the missile's skill, where sDo8 and sDo17
// use the row. Without a skill row there is nothing to evaluate and the missile ends.
int sSkillCloud(SGAMEDATA* game, Unit* m, std::uint32_t mask) // 10, 25
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!skill)
        return MISSILE_REMOVE;
    Unit* owner = MissModeGetOwner(game, m);
    MissModeSpawnAround(game, m, MissModeSkillCalc(m, owner, skill->nCalc[0]),
                        MissModeSkillCalc(m, owner, skill->nCalc[1]), MissModeSub(MissModeGetRow(m), 0), mask);
    return MissModeStep(game, m);
}
int sDo10(SGAMEDATA* game, Unit* m) { return sSkillCloud(game, m, kMaskClouds); }
int sDo25(SGAMEDATA* game, Unit* m) { return sSkillCloud(game, m, kMaskCloudsFloor); }

int sDo11(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    DynamicPath* path = UnitsGetPath(m);
    Unit* t = path ? PathGetTargetUnit(path) : nullptr;
    // A missile without a target of its own borrows whatever its owner's path is aimed at. The
    // borrowed unit is not stored, so it is looked up again next frame and follows the owner's
    // choice.
    if (!t)
        if (Unit* owner = MissModeGetOwner(game, m))
            t = PathGetTargetUnit(UnitsGetPath(owner));
    const std::int32_t p = row->nParam[0] < 1 ? 5 : row->nParam[0];
    if (t && path && MissModeEvery(MissileGetCurrentFrame(m), p) && UnitsGetEdgeDistance(m, t) <= row->nParam[1])
    {
        // The new course is a short step towards the target, not the target itself. With s = 3, x
        // = 100 and tx = 120 the aim is x = 103; equal coordinates leave that axis alone. This
        // allows eight directions, and a step can pass a target that is nearer than s.
        const std::int32_t s = std::max(row->nParam[2], 1);
        const std::int32_t x = UnitsGetX(m), y = UnitsGetY(m), tx = UnitsGetX(t), ty = UnitsGetY(t);
        PathSetTarget(path, x + (tx > x ? s : tx < x ? -s : 0), y + (ty > y ? s : ty < y ? -s : 0));
        PathCompute(path, m, 0);
    }
    return MissModeStep(game, m);
}

int sDo13(SGAMEDATA* game, Unit* m)
{
    Unit* owner = MissModeGetOwner(game, m);
    // The second value counts the summons left. The frame that spends the last one still finishes
    // its step, and the missile goes on the next frame.
    if (!owner || MissileGetValue44(m) == 0)
        return MISSILE_REMOVE;
    if (sEntered(m))
    {
        const SkillsRecord* skill = MissModeSkillRow(m);
        if (!skill)
            return MISSILE_REMOVE;
        // With no monster linked, the missile stays but skips the common step, and the count is
        // not spent.
        const std::int32_t c = MissModeLink(skill->wSummon);
        if (c < 0)
            return MISSILE_KEEP;
        Unit* leader = SUnitFindUnit(game, UNIT_MONSTER, MissileGetValue40(m));
        if (leader)
            if (const auto& hooks = MissilesGetServiceHooks(); hooks.summonMonster)
                hooks.summonMonster(game, owner, c, UnitsGetX(m), UnitsGetY(m), skill->nSummode, skill->nPettype,
                                    leader, MissileGetSkill(m), MissileGetLevel(m));
        // The count drops on each subtile entered, even when the leader was not found, so it
        // limits attempts and not monsters made.
        MissileSetValue44(m, MissileGetValue44(m) - 1);
    }
    return MissModeStep(game, m);
}

int sDo14(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    if (MissModeEvery(MissileGetElapsedFrames(m), std::max(row->nParam[0], 1)))
    {
        // Skill and level are checked on due frames only, so a missile lacking them flies until
        // its first interval comes up.
        if (MissileGetSkill(m) <= 0 || MissileGetLevel(m) <= 0)
            return MISSILE_REMOVE;
        if (const auto& hooks = MissilesGetServiceHooks(); hooks.runSkillDo)
            hooks.runSkillDo(game, MissModeGetOwner(game, m), m, row->nParam[1], MissileGetSkill(m),
                             MissileGetLevel(m));
    }
    return MissModeStep(game, m);
}

int sDo15(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    if (MissModeSub(row, 0) < 0 || !MissModeGetOwner(game, m))
        return MISSILE_REMOVE;
    if (MissModeEvery(MissileGetElapsedFrames(m), std::max(row->nParam[0], 1)))
    {
        // The first value is the position in the circle table. C++ remainders keep the sign, so
        // abs brings a negative one back into the table: with 64 entries, -70 gives -6 and then 6.
        const std::int32_t i = std::abs(static_cast<std::int32_t>(MissileGetValue40(m)) % MISSILE_CIRCLE64_COUNT);
        const MissileOffset o = MissileCircle64(i);
        sCreateOffset(game, m, MissModeSub(row, 0), MISSILE_CREATE_TARGET_OFFSET, o.x, o.y, 0);
        // Moves the position on by nParam[1] for the next shot and wraps it: 62 + 5 = 67 becomes
        // 3. The sum is 64-bit so that a large parameter cannot overflow it.
        MissileSetValue40(m,
                          static_cast<std::uint32_t>((std::int64_t{row->nParam[1]} + i) % MISSILE_CIRCLE64_COUNT));
    }
    return MissModeStep(game, m);
}

int sDo16(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    const std::int32_t elapsed = MissileGetElapsedFrames(m);
    DynamicPath* path = UnitsGetPath(m);
    if (path && elapsed < row->nParam[0] && MissModeEvery(elapsed, std::max(row->nParam[1], 1)))
    {
        // The two values hold the current step. Each pass turns it by 45 degrees and shortens it
        // to about 0.7 of its length, so the missile spirals inward: (8, 0) becomes (4, 4), then
        // (0, 4), then (-2, 2). The turned step is stored back as the start of the next pass. The
        // 64-bit operands keep the sum and difference from overflowing.
        const std::int64_t u = static_cast<std::int32_t>(MissileGetValue40(m)),
                           w = static_cast<std::int32_t>(MissileGetValue44(m));
        const auto sx = static_cast<std::int32_t>((u - w) / 2), sy = static_cast<std::int32_t>((u + w) / 2);
        PathSetTarget(path, UnitsGetX(m) + sx, UnitsGetY(m) + sy);
        PathCompute(path, m, 0);
        MissileSetValue40(m, static_cast<std::uint32_t>(sx));
        MissileSetValue44(m, static_cast<std::uint32_t>(sy));
    }
    return MissModeStep(game, m);
}

int sDo17(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    const std::int32_t c = MissileGetCurrentFrame(m);
    // Spawning is left out at both ends of the missile's life. With nRange 100 and nParam[0] 10 it
    // runs on frames 11 to 89. Row 0 counts as no sub-missile here.
    if (MissModeSub(row, 0) > 0 && row->nParam[0] < c && c < row->nRange - row->nParam[0])
        MissModeSpawnAround(game, m, row->nParam[2], row->nParam[1], MissModeSub(row, 0), kMaskClouds);
    // Tried on every early frame while the first value is still 0. sHit32 tests the same value
    // when the missile ends.
    if (row->nParam[3] >= 0 && MissileGetValue40(m) == 0 && c <= std::int64_t{row->nParam[4]} + row->nParam[0])
        MissModeOpenTownPortal(game, m, row->nParam[3]);
    return MissModeStep(game, m);
}

// The first value names an object by id. The missile breaks that object near its end, and the
// second value, once set, lets gold drop from then on.
int sDo18(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    const auto& hooks = MissilesGetServiceHooks();
    const std::int32_t c = MissileGetCurrentFrame(m);
    Unit* o = SUnitFindUnit(game, UNIT_OBJECT, MissileGetValue40(m));
    if (c == 1 && o && hooks.objectSound)
        hooks.objectSound(game, o, 92);
    if (c == row->nRange - row->nParam[0])
    {
        if (o && hooks.objectBreak)
            hooks.objectBreak(game, o, m);
        // Set even if the object is gone or the hook is missing, so the gold does not depend on
        // the object.
        MissileSetValue44(m, 1);
    }
    // Four times the parameter, so 3 means every 12th frame. The floor of 1 avoids a remainder by
    // zero.
    const std::int64_t period = std::max<std::int64_t>(4 * std::int64_t{row->nParam[1]}, 1);
    if (MissileGetValue44(m) != 0 && c % period == 0)
    {
        // Both rolls come before the hook test, so the seed advances equally with or without a
        // gold hook. Separate statements fix the order, x first.
        const std::int32_t dx = sSpread(&m->seed, row->nParam[2]);
        const std::int32_t dy = sSpread(&m->seed, row->nParam[2]);
        if (hooks.dropGold)
            hooks.dropGold(game, m, UnitsGetX(m) + dx, UnitsGetY(m) + dy);
    }
    return MissModeStep(game, m);
}

int sDo19(SGAMEDATA* game, Unit* m)
{
    const std::int32_t c = MissileGetCurrentFrame(m);
    const auto& hooks = MissilesGetServiceHooks();
    // Works on frames 1 to 24. The first uses the Always callback on the units around, the later
    // ones the Chance callback. The missile is passed along as the callback's data.
    if (hooks.forUnitsAround && c >= 1 && c <= 24)
        if (const SkillsRecord* heal = DataTblsGetSkillsRecord(kSkillHealFromCorpse))
        {
            Unit* owner = MissModeGetOwner(game, m);
            const std::int32_t r = SkillsEvaluateCalc(owner, heal->nAurarangecalc, kSkillHealFromCorpse, 1);
            hooks.forUnitsAround(game, owner, m, r, 0x3002, kSkillHealFromCorpse,
                                 c == 1 ? MissModeSkill124Always : MissModeSkill124Chance, m);
        }
    return MissModeStep(game, m);
}

int sDo20(SGAMEDATA* game, Unit* m) { return MissModeFollowOwner(game, m); }

int sDo21(SGAMEDATA* game, Unit* m)
{
    const std::int32_t sub = MissModeSub(MissModeGetRow(m), 0);
    // The shot leaves from the present position, before MissModeFollowOwner runs.
    if (sEntered(m) && sub != 0)
        MissModeFireAt(game, m, sub);
    return MissModeFollowOwner(game, m);
}

int sDo22(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    DynamicPath* path = UnitsGetPath(m);
    if (MissModeSub(row, 0) == 0 || !path)
        return MISSILE_REMOVE;
    // Stores the flight direction turned by a right angle during the first frames, and keeps it as
    // the missile closes on its target. At (10, 10) aiming at (20, 14) the direction is (10, 4)
    // and the stored pair is (-4, 10).
    if (MissileGetElapsedFrames(m) < 2)
    {
        MissileSetValue40(m, static_cast<std::uint32_t>(UnitsGetY(m) - PathGetTargetY(path)));
        MissileSetValue44(m, static_cast<std::uint32_t>(PathGetTargetX(path) - UnitsGetX(m)));
    }
    if (sEntered(m))
    {
        const auto a = static_cast<std::int32_t>(MissileGetValue40(m)),
                   b = static_cast<std::int32_t>(MissileGetValue44(m));
        const std::uint32_t flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_LOOPS;
        sCreateOffset(game, m, MissModeSub(row, 0), flags, a, b, row->nParam[0]);
        // The negated pair sends the second missile to the opposite side.
        sCreateOffset(game, m, MissModeSub(row, 0), flags, -a, -b, row->nParam[0]);
    }
    return MissModeStep(game, m);
}

int sDo23(SGAMEDATA* game, Unit* m) // and 24
{
    const MissilesRecord* row = MissModeGetRow(m);
    if (MissModeSub(row, 0) == 0)
        return MISSILE_REMOVE;
    if (sEntered(m))
    {
        MissileCreateParams p = MissModeMakeParams(game, m, MissModeSub(row, 0), MISSILE_CREATE_AT_POINT);
        // Source and target are the same point, so the sub-missile is given no direction to travel
        // in.
        p.sourceX = p.targetX = UnitsGetX(m);
        p.sourceY = p.targetY = UnitsGetY(m);
        // The loop flag is set together with the count; without a positive parameter neither is
        // requested.
        if (row->nParam[0] > 0)
        {
            p.flags |= MISSILE_CREATE_LOOPS;
            p.loopCount = row->nParam[0];
        }
        MissilesCreateMissile(game, &p);
    }
    return MissModeStep(game, m);
}

int sDo26(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    if (MissModeSub(row, 0) == 0)
        return MISSILE_REMOVE;
    if (MissModeEvery(MissileGetElapsedFrames(m), std::max(row->nParam[0], 1)))
        MissModeFireAt(game, m, MissModeSub(row, 0));
    return MissModeStep(game, m);
}

int sDo27(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!skill)
        return MISSILE_REMOVE;
    Unit* owner = MissModeGetOwner(game, m);
    // The row's interval comes first, then the skill's fourth calc. The floor of 1 keeps the
    // interval valid for MissModeEvery.
    const std::int32_t p =
        row->nParam[0] >= 1 ? row->nParam[0] : std::max(MissModeSkillCalc(m, owner, skill->nCalc[3]), 1);
    if (MissModeEvery(MissileGetElapsedFrames(m), p))
    {
        const std::int32_t r =
            row->nParam[1] >= 1 ? row->nParam[1] : std::max(MissModeSkillCalc(m, owner, skill->nAurarangecalc), 1);
        DamageRecord record;
        // There is no single target, so the record is filled with null. It is built anew on each
        // due frame, and the row's flags must be added before MissModeAreaDamage hands copies to
        // the units.
        MissModeFillDamage(game, m, nullptr, &record);
        record.flags |= row->dwHitFlags;
        record.resultFlags |= static_cast<std::uint16_t>(row->nResultFlags);
        MissModeAreaDamage(game, m, r, &record);
    }
    return MissModeStep(game, m);
}

int sDo28(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (MissModeSub(row, 0) < 0 || !skill)
        return MISSILE_REMOVE;
    Unit* owner = MissModeGetOwner(game, m);
    const std::int32_t r =
        row->nParam[1] >= 1 ? row->nParam[1] : std::max(MissModeSkillCalc(m, owner, skill->nAurarangecalc), 1);
    const std::int32_t p =
        row->nParam[0] >= 1 ? row->nParam[0] : std::max(MissModeSkillCalc(m, owner, skill->nCalc[3]), 1);
    const std::int32_t elapsed = MissileGetElapsedFrames(m);
    // Both ends of the window are excluded: nParam[2] = 10 and nParam[3] = 50 allow elapsed frames
    // 11 to 49.
    if (owner && row->nParam[2] < elapsed && elapsed < row->nParam[3] && MissModeEvery(elapsed, p))
    {
        // The roll starts from the number kept in the first value, and the seed's low word is
        // saved back after both axes. Each drop point thus continues the previous one, whatever
        // else has used the missile's seed in between.
        SeedInitLow(&m->seed, MissileGetValue40(m));
        const std::int32_t dx = sSpread(&m->seed, r);
        const std::int32_t dy = sSpread(&m->seed, r);
        MissileSetValue40(m, SeedGetLow(&m->seed));
        MissileCreateParams q = MissModeMakeParams(game, m, MissModeSub(row, 0),
                                                   MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_FRAMES_TO_TARGET);
        q.targetX = UnitsGetX(m) + dx;
        q.targetY = UnitsGetY(m) + dy;
        MissilesCreateMissile(game, &q);
    }
    return MissModeStep(game, m);
}

// Heals the owner's life (stats 6/7) or mana (8/9) once, at elapsed frame Param1.
int sRestore(SGAMEDATA* game, Unit* m, std::int32_t stat, std::int32_t maxStat)
{
    const MissilesRecord* row = MissModeGetRow(m);
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!skill)
        return MISSILE_REMOVE;
    Unit* owner = MissModeGetOwner(game, m);
    // Equality with the elapsed frame is what makes this happen once.
    if (owner && !SUnitIsDead(owner) && MissileGetElapsedFrames(m) == row->nParam[0])
    {
        // These stats are stored in 256ths of a point. The sum is done in whole points, so a
        // fraction of the current value is dropped when it is written back. With a maximum of 200,
        // 100 now and a calc of 30, the result is 160; a calc of 60 would reach 220 and is cut to
        // 200.
        const std::int32_t now = StatsGetUnitStat(owner, stat, 0) / 256;
        const std::int32_t most = StatsGetUnitStat(owner, maxStat, 0) / 256;
        if (now < most)
        {
            const std::int64_t gained =
                std::int64_t{now} + PercentOf(most, MissModeSkillCalc(m, owner, skill->nCalc[0]));
            StatsSetUnitStat(owner, stat, static_cast<std::int32_t>(std::min<std::int64_t>(most, gained) * 256),
                             0);
            // Shown only if there was something to restore. Both 0 and 0xFFFF mean no overlay, and
            // the count check keeps the number inside the overlay table.
            if (row->wProgOverlay > 0 && row->wProgOverlay != 0xFFFF &&
                static_cast<std::int32_t>(row->wProgOverlay) < DataTblsGetOverlayCount())
                UnitsSetOverlay(owner, row->wProgOverlay, 0);
        }
    }
    return MissModeStep(game, m);
}
int sDo29(SGAMEDATA* game, Unit* m) { return sRestore(game, m, 6, 7); }
int sDo33(SGAMEDATA* game, Unit* m) { return sRestore(game, m, 8, 9); }

int sDo30(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    Unit* u = SUnitFindUnit(game, MissileGetValue40(m), MissileGetValue44(m));
    Unit* owner = MissModeGetOwner(game, m);
    // The two values are the type and id of the unit this missile works for. When that unit or the
    // owner is lost, or the frames run out, the hit function runs with no target before the
    // missile is removed.
    if (!u || !owner || SUnitIsDead(owner) || MissileGetCurrentFrame(m) < 0)
    {
        MissModeMissileHit(game, m, nullptr, 1);
        return MISSILE_REMOVE;
    }
    MissModeMoveToOwner(game, m);
    if (MissModeEvery(MissileGetElapsedFrames(m), std::max(row->nParam[0], 1)) &&
        (u->unitType == UNIT_PLAYER || u->unitType == UNIT_MONSTER))
    {
        MissileCreateParams p = MissModeMakeParams(game, m, MissModeSub(row, 0), MISSILE_CREATE_TARGET_OFFSET);
        // The found unit, not the missile's owner, becomes owner of the new missile, and its seed
        // supplies the scatter.
        p.owner = u;
        p.targetX = sSpread(&u->seed, row->nParam[1]);
        p.targetY = sSpread(&u->seed, row->nParam[1]);
        Unit* made = MissilesCreateMissile(game, &p);
        const SkillsRecord* skill = MissModeSkillRow(m);
        const std::int32_t state = skill ? MissModeLink(skill->wAuratargetstate) : -1;
        // Passes on the frame at which the owner's state expires. sHit53 reads a first value of
        // this form to get the time left.
        if (made && state > 0)
            if (StatList* list = StatsGetModifierList(owner, static_cast<std::uint32_t>(state)))
                MissileSetValue40(made, static_cast<std::uint32_t>(StatsGetExpireFrame(list)));
    }
    // The step's result is dropped, so the missile is removed only by the check at the top.
    MissModeStep(game, m);
    return MISSILE_KEEP;
}

int sDo31(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    if (MissModeSub(row, 0) < 0)
        return MISSILE_REMOVE;
    // Losing the owner still runs the hit function, so the missile gets its ending effect.
    if (!MissModeGetOwner(game, m))
    {
        MissModeMissileHit(game, m, nullptr, 0);
        return MISSILE_REMOVE;
    }
    if (sEntered(m))
    {
        // The values are read as an offset, the form in which sRing64 and sHit52 leave them, and
        // one sub-missile goes out each way along it.
        const auto a = static_cast<std::int32_t>(MissileGetValue40(m)),
                   b = static_cast<std::int32_t>(MissileGetValue44(m));
        sCreateOffset(game, m, MissModeSub(row, 0), MISSILE_CREATE_TARGET_OFFSET, a, b, 0);
        sCreateOffset(game, m, MissModeSub(row, 0), MISSILE_CREATE_TARGET_OFFSET, -a, -b, 0);
    }
    return MissModeStep(game, m);
}

int sDo32(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    if (MissModeSub(row, 0) < 0)
        return MISSILE_REMOVE;
    // The drop comes before the homing checks, so it also happens on a frame on which sHome
    // removes the missile.
    if (sEntered(m))
        MissModeCreateAtMissile(game, m, MissModeSub(row, 0), 0);
    return sHome(game, m);
}

int sDo34(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    std::int32_t n = 0;
    // Counts the usable entries from the front and stops at the first gap. If entry 1 is missing,
    // entry 2 is not reached even if it is filled in.
    while (n < 3 && MissModeSub(row, n) >= 0 && row->nParam[n + 1] > 0)
        ++n;
    if (n == 0)
        return MISSILE_REMOVE;
    const std::int32_t elapsed = MissileGetElapsedFrames(m);
    if (elapsed >= row->nParam[0])
    {
        // The seed is restarted from the x position before the pick, on every frame past the
        // delay. The pick k then selects both the sub-missile and its interval.
        SeedInitLow(&m->seed, static_cast<std::uint32_t>(UnitsGetX(m)));
        const auto k = static_cast<std::int32_t>(SeedStep(&m->seed) % static_cast<std::uint32_t>(n));
        if (MissModeEvery(elapsed, row->nParam[k + 1]))
        {
            MissileCreateParams p = MissModeMakeParams(game, m, MissModeSub(row, k), 0);
            // The new missile's hit function runs at once, so it acts without flying. It is taken
            // out of the game here when that asks for removal; otherwise it stays.
            if (Unit* burst = MissilesCreateMissile(game, &p))
                if (MissModeMissileHit(game, burst, nullptr, 1) == MISSILE_REMOVE)
                    SUnitRemoveUnit(game, burst);
        }
    }
    return sDoMarkWhenStill(game, m);
}

int sDo35(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    DynamicPath* path = UnitsGetPath(m);
    if (path && MissModeEvery(MissileGetElapsedFrames(m), std::max(row->nParam[0], 1)))
    {
        SeedInitLow(&m->seed, MissileGetValue40(m));
        const bool s = (SeedStep(&m->seed) & 1) != 0;
        const std::uint32_t v = MissileGetValue44(m);
        // The second value packs the current step, x in the low 16 bits and y in the high 16, both
        // signed.
        const std::int32_t x = static_cast<std::int16_t>(v & 0xFFFF), y = static_cast<std::int16_t>(v >> 16);
        // Turns the step by about 14 degrees to one side or the other. From (8, 0) the results are
        // (32, 8) or (32, -8), which after division by 4 give (8, 2) or (8, -2).
        const std::int32_t X = s ? 4 * x - y : 4 * x + y;
        const std::int32_t Y = s ? 4 * y + x : 4 * y - x;
        // A value from -3 to 3 would divide to 0. It becomes 1 instead, so the missile keeps some
        // movement on both axes.
        const std::int32_t nx = (X >= -3 && X <= 3) ? 1 : X / 4;
        const std::int32_t ny = (Y >= -3 && Y <= 3) ? 1 : Y / 4;
        PathSetTarget(path, UnitsGetX(m) + nx, UnitsGetY(m) + ny);
        PathCompute(path, m, 0);
        MissileSetValue40(m, SeedGetLow(&m->seed));
        // The low half is masked because the sign bits of a negative x would otherwise overwrite
        // y.
        MissileSetValue44(m, (static_cast<std::uint32_t>(ny) << 16) | (static_cast<std::uint32_t>(nx) & 0xFFFF));
    }
    return MissModeStep(game, m);
}

int sDo36(SGAMEDATA* game, Unit* m)
{
    // Keeps trying while the first value is 0, up to frame 100. sHit57 makes the same test at the
    // missile's end.
    if (MissileGetValue40(m) == 0 && MissileGetCurrentFrame(m) < 101)
        MissModeOpenQuestPortal(game, m);
    return MissModeStep(game, m);
}

int sDo37(SGAMEDATA* game, Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    const std::int32_t elapsed = MissileGetElapsedFrames(m);
    // Three independent timed shots. Entries sharing a frame number all fire on that frame.
    for (int i = 0; i < 3; ++i)
        if (MissModeSub(row, i) > 0 && elapsed == row->nParam[i])
            MissModeFireAt(game, m, MissModeSub(row, i));
    return MissModeStep(game, m);
}

// The index is the do number from the missile row, so entries must keep their places. 23 and 24
// share one function; a null slot means there is no do function for that number.
constexpr MissileDoFn kDoTable[MISSILE_DO_SLOTS] = {
    /* 0 */ nullptr, /* 1 */ sDoStep,     /* 2 */ sDoTrail, /* 3 */ sDoMarkWhenStill,
    /* 4 */ nullptr, /* 5 */ sDoAnimLoop, /* 6 */ sDo6,     /* 7 */ sHome,
    /* 8 */ sDo8,    /* 9 */ sDo9,        /* 10 */ sDo10,   /* 11 */ sDo11,
    /* 12 */ sDo12,  /* 13 */ sDo13,      /* 14 */ sDo14,   /* 15 */ sDo15,
    /* 16 */ sDo16,  /* 17 */ sDo17,      /* 18 */ sDo18,   /* 19 */ sDo19,
    /* 20 */ sDo20,  /* 21 */ sDo21,      /* 22 */ sDo22,   /* 23 */ sDo23,
    /* 24 */ sDo23,  /* 25 */ sDo25,      /* 26 */ sDo26,   /* 27 */ sDo27,
    /* 28 */ sDo28,  /* 29 */ sDo29,      /* 30 */ sDo30,   /* 31 */ sDo31,
    /* 32 */ sDo32,  /* 33 */ sDo33,      /* 34 */ sDo34,   /* 35 */ sDo35,
    /* 36 */ sDo36,  /* 37 */ sDo37,
};
} // namespace

// Numbers out of range and empty slots both give null, so callers must test the result.
MissileDoFn MissModeGetDoFunction(std::int32_t number)
{
    return number > 0 && number < MISSILE_DO_SLOTS ? kDoTable[number] : nullptr;
}
