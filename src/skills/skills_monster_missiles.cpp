/*
 * Carries out skills that fire the missile named in their skill row, largely for monsters. The Do
 * functions share one pattern: check row, missile and often a target, work out a start and a
 * direction, then fire through the helpers of skills_missiles or a block of their own. A return of
 * 0 means the action could not be carried out; 1 often means only that the shot was tried. The
 * held inferno spans several calls: SkillsStartInferno stores a deadline, SkillsDoInferno fires
 * and schedules its next step until that frame, and SkillsEndInferno schedules the end of the
 * mode.
 */
#include "skills/skills_monster_missiles.h"

#include <algorithm>
#include <cstdlib>

#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/missiles/missile_create.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_framework.h"
#include "skills/skills_missiles.h"
#include "skills/skills_targets.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
// Marks an empty missile field in a skill row; sMissileA turns it into -1, which sValid rejects.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint32_t kOffsetFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
constexpr std::uint32_t kRingFlags =
    kOffsetFlags | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_LOOPS | MISSILE_CREATE_FINE_VELOCITY;
constexpr std::uint32_t kPointFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
constexpr std::uint32_t kInfernoFlags = kPointFlags | MISSILE_CREATE_VELOCITY;
// Walks once round the edge of a 5 by 5 square. Even entries are the four axes and four diagonals,
// odd ones lie between them, and opposite points are 8 entries apart, as (0, 2) and (0, -2).
constexpr std::int32_t kSmallRing[16][2] = {{0, 2},  {1, 2},  {2, 2},  {2, 1},   {2, 0},   {2, -1},
                                            {2, -2}, {1, -2}, {0, -2}, {-1, -2}, {-2, -2}, {-2, -1},
                                            {-2, 0}, {-2, 1}, {-2, 2}, {-1, 2}};
constexpr std::int32_t kFrameDirection[8] = {29, 28, 27, 26, 25, 24, 31, 30};
constexpr std::int32_t kNoStep = 99;
// One row for each of the eight directions and one column for each of nine animation steps,
// holding direction numbers for MonstersGetDirectionDelta. The middle column is kNoStep in all
// rows.
constexpr std::int32_t kFrameStep[8][9] = {{27, 14, 15, 3, 99, 7, 21, 22, 31}, {26, 12, 13, 2, 99, 6, 19, 20, 30},
                                           {25, 10, 11, 1, 99, 5, 17, 18, 29}, {24, 8, 9, 0, 99, 4, 15, 16, 28},
                                           {31, 22, 23, 7, 99, 3, 13, 14, 27}, {30, 20, 7, 6, 99, 2, 1, 12, 26},
                                           {29, 18, 19, 5, 99, 1, 9, 10, 25},  {28, 16, 17, 4, 99, 0, 23, 8, 24}};
constexpr std::int32_t kTrailDirection[8] = {10, 8, 22, 20, 18, 16, 14, 12};
constexpr std::int32_t kInfernoSequenceAnim = 14;
constexpr std::int32_t kWanderPercent = 20;
constexpr std::uint32_t kWanderSeedHigh = 666;
constexpr std::int32_t kAlignReach = 4;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
// The range test comes first, so the record lookup sees only numbers within the table. It also
// covers the -1 of a row without a missile, so callers need no separate test.
bool sValid(std::int32_t missile)
{
    return missile >= 0 && missile < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(missile);
}
std::int32_t sMissileA(const SkillsRecord* row)
{
    return row && row->wSrvmissilea != kNone ? row->wSrvmissilea : -1;
}
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// Null for units other than monsters as well as for monsters without a record; callers then use
// fixed values.
const MonStats2Record* sLooks(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return nullptr;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}
// The variant number of one body component, 0 for units other than monsters, so that adding it
// leaves the missile class unchanged.
std::int32_t sComponent(Unit* unit, std::int32_t component)
{
    if (!unit || unit->unitType != UNIT_MONSTER || !unit->typeData)
        return 0;
    return static_cast<const MonsterData*>(unit->typeData)->components[component];
}
// The zero target makes the missile code look up the unit's own skill target, and the last zero
// means no ammunition is used.
Unit* sFire(SGAMEDATA* game, Unit* unit, const SkillsRecord* row, std::int32_t missile, std::int32_t skillId,
            std::int32_t level)
{
    return DataTblsSkillHasFlag(row, SKILLS_FLAG_LOB)
               ? SkillsFireLobMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0)
               : SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
}
std::int32_t sSign(std::int32_t v) { return (v > 0) - (v < 0); }

// Picks the missile by the monster's component: a base class of 100 and a component value of 2
// fire class 102. Rows must therefore name the first of a run of consecutive missile classes.
std::int32_t sComponentMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                               std::int32_t component)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !SUnitGetActionTarget(game, unit) || !sValid(sMissileA(row)))
        return 0;
    const std::int32_t missile = sMissileA(row) + sComponent(unit, component);
    // Checked again after the addition, since a large component value can lead past the table or
    // to an empty record.
    if (!sValid(missile))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    sFire(game, unit, row, missile, skillId, level);
    return 1;
}
} // namespace

void SkillsGetSmallRingPoint(std::int32_t k, std::int32_t* x, std::int32_t* y)
{
    // Wraps in both directions: 17 becomes 1, and -1 becomes 15, because the added 16 undoes the
    // negative remainder of C++.
    k = ((k % 16) + 16) % 16;
    *x = kSmallRing[k][0];
    *y = kSmallRing[k][1];
}

// A step across the line of fire, made from signs alone: a target at (10, -3) gives (2, 2) and one
// at (10, 0) gives (0, 2). Only (0, 0) gives no step.
void SkillsGetFanStep(std::int32_t dx, std::int32_t dy, std::int32_t* sx, std::int32_t* sy)
{
    *sx = -2 * sSign(dy);
    *sy = 2 * sSign(dx);
}

// Fires the row's missile moved on by the monster's position in its class chain, so each member of
// a chain has a missile class of its own. Position 0, which other units also get, is the row's
// missile itself.
std::int32_t SkillsDoChainMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    // Set before the missile is looked up, so the mark stays even when the row has none and the
    // result is 0.
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t length = 0, position = 0;
    if (unit->unitType == UNIT_MONSTER)
        DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(unit->classId), &length, &position);
    if (sMissileA(row) < 0)
        return 0;
    const std::int32_t missile = sMissileA(row) + position;
    if (!sValid(missile))
        return 0;
    SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
    return 1;
}

// Fires toward a point next to the unit that shifts with the animation frame, so repeated calls
// sweep the shots around. The skill's target only decides which of the eight directions the sweep
// uses.
std::int32_t SkillsDoFrameMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used || !sValid(sMissileA(row)))
        return 0;
    // The used skill's two target fields are read here as a map point; if either is 0, the general
    // target lookup replaces both.
    auto x = static_cast<std::int32_t>(SkillsGetTargetUnitId(used));
    auto y = static_cast<std::int32_t>(SkillsGetTargetUnitType(used));
    if ((x == 0 || y == 0) && !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    const std::int32_t d = MonstersGetDirection8(UnitsGetDirectionTo(unit, x, y)) & 7;
    std::int32_t px = UnitsGetX(unit), py = UnitsGetY(unit), sx = 0, sy = 0;
    if (MonstersGetDirectionDelta(kFrameDirection[d], &sx, &sy))
        px += sx, py += sy;
    // The frame position has 8 fraction bits. Frame 4 and earlier give step 0, frame 8 gives step
    // 4, which adds nothing, and frame 12 and later give step 8.
    const std::int32_t k = std::clamp((unit->framePos >> 8) - 4, 0, 8);
    if (kFrameStep[d][k] != kNoStep && MonstersGetDirectionDelta(kFrameStep[d][k], &sx, &sy))
        px += sx, py += sy;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_POINT;
    p.owner = unit;
    p.source = unit;
    p.classId = sMissileA(row);
    p.targetX = px;
    p.targetY = py;
    p.skill = skillId;
    p.level = level;
    MissilesCreateMissile(game, &p);
    return 1;
}

// A blow and a shot in one action. The hit is settled even when the row has no missile and the
// result is 0.
std::int32_t SkillsDoHitThenMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    // Resolving must come before dropping, or the pending hit would be gone without taking effect.
    SUnitDmgResolvePendingHit(game, unit, target);
    SUnitDmgDropPendingHit(game, unit, target);
    // The mode's own missile of a row without one is the monster mode code's (its attack frame).
    const std::int32_t missile = sMissileA(row);
    if (!sValid(missile))
        return 0;
    // The last argument asks for ammunition, which affects players only; a monster fires freely.
    SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 1);
    return 1;
}

// Shoots almost straight along the axis on which the target is farther away, bending by at most 4
// cells on the other. A unit at (100, 100) and a target at (120, 110) give the aim point (120,
// 104).
std::int32_t SkillsDoAlignedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row && sValid(sMissileA(row)) ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit), tx = UnitsGetX(target), ty = UnitsGetY(target);
    auto toward = [](std::int32_t from, std::int32_t to)
    { return from + std::clamp(to - from, -kAlignReach, kAlignReach); };
    std::int32_t px = tx, py = uy;
    if (std::abs(tx - ux) < std::abs(ty - uy))
    {
        px = toward(ux, tx);
        py = ty;
    }
    else
        py = toward(uy, ty);
    // The target is an offset because of kOffsetFlags. With (20, 4) the missile starts at (105,
    // 100): a third of the way, less one on each axis.
    const std::int32_t dx = px - ux, dy = py - uy;
    MissileCreateParams p{};
    p.flags = kOffsetFlags;
    p.owner = unit;
    p.sourceX = ux + dx / 3 - 1;
    p.sourceY = uy + dy / 3 - 1;
    p.targetX = dx;
    p.targetY = dy;
    p.classId = sMissileA(row);
    p.skill = skillId;
    p.level = level;
    MissilesCreateMissile(game, &p);
    return 1;
}

// ---- the held inferno ----

std::int32_t SkillsStartInferno(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used)
        return 0;
    const std::int32_t span = std::max(sCalc(unit, row->nCalc[1], skillId, level), 1);
    // The target unit id field serves as the deadline for as long as the inferno is held. At frame
    // 1000 a calc of 25 stores 1025, and a calc of 0 or less still gives one frame.
    SkillsSetTargetUnitId(used, game->frameCount + static_cast<std::uint32_t>(span));
    if (!StatesHasState(unit, SKILLS_STATE_CHANNEL))
        StatesSetUnitState(unit, SKILLS_STATE_CHANNEL, 1);
    return 1;
}

// Sets the animation back to its inferno frame, so that the pose can be held while further steps
// fire. Positions are frame numbers shifted left by 8.
void SkillsRewindInfernoAnim(const SkillsRecord* row, Unit* unit)
{
    if (!unit)
        return;
    if (const MonStats2Record* looks = sLooks(unit))
    {
        if (!row || row->nMonanim != kInfernoSequenceAnim)
            unit->framePos = std::int32_t{looks->nInfernoAnim} << 8;
        else
        {
            // A sequence animation is placed through seqPos and frameCount instead: an
            // nInfernoAnim of 10 sets position 9 and length 11.
            unit->seqPos = (std::int32_t{looks->nInfernoAnim} - 1) << 8;
            unit->frameCount = (std::int32_t{looks->nInfernoAnim} + 1) << 8;
        }
        return;
    }
    // Units without monster looks use fixed values, position 8 and length 5.
    unit->seqPos = 8 << 8;
    unit->frameCount = 5 << 8;
}

// Swaps the pending step for the end of the mode. The step event has to go first, or the inferno
// could fire again before the mode ends.
void SkillsEndInferno(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit)
        return;
    const MonStats2Record* looks = sLooks(unit);
    const std::int32_t length = looks ? looks->nInfernoLen : SKILLS_INFERNO_DEFAULT_LEN;
    EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
    EventAddUnitEvent(game, unit, EVENT_MODE_END, game->frameCount + static_cast<std::uint32_t>(length), 0, 0);
}

// Makes the missile's reach, lifetime and animation agree on one number of frames. It comes from
// the first calc, or from the level and the missile's second parameter when that calc is below 1.
void SkillsSetInfernoMissileRange(Unit* caster, Unit* missile, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const MissilesRecord* mrow =
        missile ? DataTblsGetMissilesRecord(static_cast<std::int32_t>(missile->classId)) : nullptr;
    if (!row || !mrow)
        return;
    std::int32_t n = sCalc(caster, row->nCalc[0], skillId, level);
    if (n < 1)
        n = level + mrow->nParam[1] - 1;
    // The lower bound of 1 also protects the division below; the upper bound keeps the number
    // within one byte.
    const std::int32_t m = std::min(std::max(n, 1), 255);
    if (DynamicPath* path = UnitsGetPath(missile))
        PathSetStepLimits(path, m);
    // Spreads the whole animation over the flight: a length of 16 over 32 frames gives 4096 / 32 =
    // 128, half an animation frame per game frame.
    MissileSetAnimSpeed(missile, (std::int32_t{mrow->nAnimLen} << 8) / m);
    MissileSetTotalFrames(missile, m);
    MissileSetCurrentFrame(missile, m);
}

// One step of the channel: fire, set range and pose, then either schedule the next step or end.
// Losing the target or failing to create the missile ends the channel at once with 0.
std::int32_t SkillsDoInferno(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used || !sValid(sMissileA(row)))
        return 0;
    const MissilesRecord* mrow = DataTblsGetMissilesRecord(sMissileA(row));
    MissileCreateParams p{};
    p.flags = kInfernoFlags;
    p.owner = unit;
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.classId = sMissileA(row);
    p.skill = skillId;
    p.level = level;
    // The level share is divided last, so small values are not lost early: speed 20 with 4 per
    // level at level 6 gives 20 + 24 / 8 = 23.
    p.velocity = mrow->nVel + mrow->nVelLev * level / 8;
    if (!SkillsSrvGetTargetPosition(game, unit, &p.targetX, &p.targetY))
    {
        SkillsEndInferno(game, unit);
        return 0;
    }
    Unit* missile = MissilesCreateMissile(game, &p);
    if (!missile)
    {
        SkillsEndInferno(game, unit);
        return 0;
    }
    SkillsSetInfernoMissileRange(unit, missile, skillId, level);
    SkillsRewindInfernoAnim(row, unit);
    // The missile has already gone out, so the call that finds the deadline passed still fires.
    // With a deadline of 1025 and a pace of 4 from frame 1000, frame 1024 goes on and frame 1028
    // fires and ends.
    if (SkillsGetTargetUnitId(used) > game->frameCount && StatesHasState(unit, SKILLS_STATE_CHANNEL))
    {
        // Both events are cleared so that exactly one, the next step, drives the mode; a leftover
        // end event would cut the channel short.
        EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
        EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
        // At least one frame ahead, so a step is never scheduled for the current frame.
        const std::int32_t pace = std::max(sCalc(unit, row->nCalc[2], skillId, level), 1);
        EventAddUnitEvent(game, unit, EVENT_MODE_STEP, game->frameCount + static_cast<std::uint32_t>(pace), 0, 0);
        return 1;
    }
    SkillsEndInferno(game, unit);
    return 1;
}

// ---- rings, fans and novas ----

std::int32_t SkillsDoRingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValid(sMissileA(row)))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const MissilesRecord* mrow = DataTblsGetMissilesRecord(sMissileA(row));
    MissileCreateParams p{};
    p.flags = kRingFlags;
    p.owner = unit;
    p.source = unit;
    p.classId = sMissileA(row);
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.level = level;
    p.loopCount = sCalc(unit, row->nCalc[0], skillId, level);
    // The shift fits the fine velocity flag in kRingFlags: a parameter of 10 becomes 640.
    p.velocity = mrow->nParam[0] << 6;
    for (std::int32_t k = 0; k < 16; k += 2)
    {
        SkillsGetSmallRingPoint(k, &p.targetX, &p.targetY);
        MissilesCreateMissile(game, &p);
    }
    p.velocity = mrow->nParam[1] << 6;
    const std::int32_t n = std::max(sCalc(unit, row->nCalc[1], skillId, level), 1);
    // The second calc is the spacing of the second set: 2 fires from all eight odd points, 4 from
    // points 1, 5, 9 and 13, and 1 or less leaves the set out.
    if (n >= 2)
        for (std::int32_t k = 1; k < 16; k += n)
        {
            SkillsGetSmallRingPoint(k, &p.targetX, &p.targetY);
            MissilesCreateMissile(game, &p);
        }
    return 1;
}

std::int32_t SkillsDoMissileAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    DynamicPath* path = unit ? UnitsGetPath(unit) : nullptr;
    if (!game || !path || !row || !sValid(sMissileA(row)))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    MissileCreateParams p{};
    p.flags = kOffsetFlags;
    p.owner = unit;
    p.source = unit;
    p.classId = sMissileA(row);
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.skill = skillId;
    p.level = level;
    p.loopCount = sCalc(unit, row->nCalc[0], skillId, level);
    // With a target unit the shooter turns to face it first; otherwise the point its path leads to
    // is used. Either way the result is relative to the source: from (50, 50) to (60, 45) is (10,
    // -5).
    if (Unit* target = SUnitGetActionTarget(game, unit))
    {
        PathFaceTowards(path, UnitsGetX(target), UnitsGetY(target), 0);
        p.targetX = UnitsGetX(target) - p.sourceX;
        p.targetY = UnitsGetY(target) - p.sourceY;
    }
    else
    {
        p.targetX = PathGetTargetX(path) - p.sourceX;
        p.targetY = PathGetTargetY(path) - p.sourceY;
    }
    MissilesCreateMissile(game, &p);
    return 1;
}

// Runs as the creation callback of SkillsDoMonsterWanderingMissiles, once for each missile, with
// its index in the volley. It needs a missile that already has a path and a target.
void SkillsWanderingMissileInit(Unit* missile, std::uint32_t index)
{
    DynamicPath* path = missile ? UnitsGetPath(missile) : nullptr;
    if (!path)
        return;
    std::int32_t t = MissileGetTotalFrames(missile);
    // Caps the lifetime before the path is limited to the same number of steps below.
    if (t > SKILLS_RANDOM_PATH_MAX_FRAMES)
    {
        t = SKILLS_RANDOM_PATH_MAX_FRAMES;
        MissileSetTotalFrames(missile, t);
        MissileSetCurrentFrame(missile, t);
    }
    // Seeding from the target and the index gives missiles of one volley different paths, while
    // the same target and index repeat the same path.
    SeedSet(&missile->seed, static_cast<std::uint32_t>(PathGetTargetX(path)) + index, kWanderSeedHigh);
    // About one missile in five keeps the path it was created with.
    if (SeedStep(&missile->seed) % 100 < kWanderPercent)
        return;
    PathSetType(path, SKILLS_RANDOM_PATH_TYPE);
    PathSetStepLimits(path, t);
    // The path is computed last, once type and step limit are in place, since those shape the
    // result.
    PathCompute(path, missile, 0);
}

std::int32_t SkillsDoMonsterWanderingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId,
                                              std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValid(sMissileA(row)))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t count = sCalc(unit, row->nCalc[0], skillId, level);
    MissileCreateParams p{};
    p.flags = kPointFlags;
    p.owner = unit;
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.classId = sMissileA(row);
    p.skill = skillId;
    p.level = level;
    p.callback = SkillsWanderingMissileInit;
    if (!SkillsSrvGetTargetPosition(game, unit, &p.targetX, &p.targetY))
        return 0;
    // All missiles share one start and one target; only the callback value differs, and that is
    // what sets them apart. A count of 0 or less fires none and still returns 1.
    for (std::int32_t i = 0; i < count; ++i)
    {
        p.callbackValue = static_cast<std::uint32_t>(i);
        MissilesCreateMissile(game, &p);
    }
    return 1;
}

// Lays the aim points on a line across the direction of fire and starts each missile a third of
// the way to its own point, so the shots fan out from the unit.
std::int32_t SkillsDoMissileFan(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValid(sMissileA(row)))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t tx = 0, ty = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
        tx = ty = 0;
    const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit);
    const std::int32_t dx = tx - ux, dy = ty - uy;
    // A target on the unit's own cell has no direction: the step would be (0, 0) and all the
    // missiles would lie on one another.
    if (dx == 0 && dy == 0)
        return 0;
    std::int32_t sx = 0, sy = 0;
    SkillsGetFanStep(dx, dy, &sx, &sy);
    const std::int32_t count = sCalc(unit, row->nCalc[0], skillId, level);
    if (count <= 0)
        return 1;
    // Starts half the count to one side. With an offset of (12, 0) and a step of (0, 2), five
    // missiles run from (12, -4) to (12, 4), and four from (12, -4) to (12, 2), one more on the
    // starting side.
    std::int32_t ox = dx - (count / 2) * sx, oy = dy - (count / 2) * sy;
    for (std::int32_t i = 0; i < count; ++i, ox += sx, oy += sy)
    {
        MissileCreateParams p{};
        p.flags = kOffsetFlags;
        p.owner = unit;
        p.classId = sMissileA(row);
        p.skill = skillId;
        p.level = level;
        p.targetX = ox;
        p.targetY = oy;
        p.sourceX = ux + ox / 3;
        p.sourceY = uy + oy / 3;
        MissilesCreateMissile(game, &p);
    }
    return 1;
}

// Requires an action target, though the ring is laid round the unit itself and takes no aim from
// it. The speed is looked up for the skill level and passed on to each missile.
std::int32_t SkillsDoMissileNova(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValid(sMissileA(row)) || !SUnitGetActionTarget(game, unit))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    SkillsFireMissileRing(game, unit, unit, sMissileA(row), skillId, level,
                          DataTblsGetMissileVelocity(sMissileA(row), level));
    return 1;
}

// Lets the unit's attack rate kind choose the missile. Unlike the volleys above, the result tells
// whether a missile was really made.
std::int32_t SkillsDoFunc110(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !SUnitGetActionTarget(game, unit))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t shotLevel = level;
    // Receives a pointer to the level and may change it, so the shots below must use shotLevel and
    // not level.
    const std::int32_t kind = SkillsGetAttackRateKind(unit, &shotLevel);
    // These two kinds stand for the row's own missile, which may be lobbed; other values are
    // themselves missile classes and fly straight.
    if (kind == 0 || kind == SKILLS_MISSILE_CLASS7)
    {
        if (!sValid(sMissileA(row)))
            return 0;
        return sFire(game, unit, row, sMissileA(row), skillId, shotLevel) ? 1 : 0;
    }
    if (!sValid(kind))
        return 0;
    return SkillsFireMissile(game, kind, unit, skillId, shotLevel, 0, 0, 0, 0, 0) ? 1 : 0;
}

std::int32_t SkillsDoComponentMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sComponentMissile(game, unit, skillId, level, SKILLS_COMPONENT_S3);
}

std::int32_t SkillsDoComponentMissileB(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sComponentMissile(game, unit, skillId, level, SKILLS_COMPONENT_S4);
}

// Leaves a missile one direction step away from the unit, heading one step further the same way.
// With a step of (-1, 1), a unit at (50, 50) gives the start (49, 51) and the target (48, 52).
void SkillsFireTrailMissile(SGAMEDATA* game, Unit* unit)
{
    DynamicPath* path = unit ? UnitsGetPath(unit) : nullptr;
    if (!game || !path || !PathHasFlag8(path) || !sValid(SKILLS_TRAIL_MISSILE))
        return;
    const std::int32_t d = MonstersGetDirection8(PathGetNewDirection(path)) & 7;
    std::int32_t sx = 0, sy = 0;
    MonstersGetDirectionDelta(kTrailDirection[d], &sx, &sy);
    MissileCreateParams p{};
    p.flags = kPointFlags;
    p.owner = unit;
    p.classId = SKILLS_TRAIL_MISSILE;
    p.sourceX = UnitsGetX(unit) + sx;
    p.sourceY = UnitsGetY(unit) + sy;
    p.targetX = p.sourceX + sx;
    p.targetY = p.sourceY + sy;
    p.velocity = 3;
    p.skill = SKILLS_TRAIL_SKILL;
    // The level comes from the unit's own trail skill, not from the skill it is using at the
    // moment.
    p.level = SkillsGetLevelById(unit, SKILLS_TRAIL_SKILL);
    MissilesCreateMissile(game, &p);
}
