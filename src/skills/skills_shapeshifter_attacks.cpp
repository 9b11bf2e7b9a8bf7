// The shapeshifter's plain strikes and missile spreads.
#include <algorithm>

#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "server/combat/damage.h"
#include "server/damage_record.h"
#include "server/game_table.h"
#include "server/missiles/missile_create.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "skills/skills_charges.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_missiles.h"
#include "skills/skills_shapeshifter.h"
#include "skills/skills_targets.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint8_t kWholeShare = 128;
// Distance at which SkillsGetDistanceMissileLife changes from one formula to the other.
constexpr std::int32_t kNearMissileDistance = 10;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
bool sValidMissile(std::int32_t missile) { return missile >= 0 && missile < DataTblsGetMissilesCount(); }
// Rows that name a missile need one above 0 that the table holds.
bool sMissileA(const SkillsRecord* row)
{
    return row && row->wSrvmissilea > 0 && sValidMissile(row->wSrvmissilea);
}
std::uint8_t sShare(const SkillsRecord* row) { return row->nSrcDam ? row->nSrcDam : kWholeShare; }
// The functions below set this before they know whether a missile can be made, so a return of 0
// does not prove that the flag is clear.
void sFired(Unit* unit) { unit->flags |= SKILLS_MISSILE_FIRED; }

// The weapon hit both strikes share: a hit roll, then the record filled for a queued hit.
bool sRollStrike(SGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, std::int32_t skillId,
                 std::int32_t level, DamageRecord* record)
{
    // On a miss the callers here return without queuing anything, so no pending hit is left for a
    // later step.
    if (!(SkillsRollSkillHit(game, unit, target, row, skillId, level, record, 0) & HitResultFlags::Hit))
        return false;
    // The callers fill in the damage themselves after this and before they queue the record, so it
    // is marked as computed from the start.
    record->flags |= DamageInputFlags::Computed | row->dwHitFlags;
    if (row->dwHitClass != 0)
        record->hitClass = static_cast<std::int32_t>(row->dwHitClass);
    return true;
}
// Physical damage raised by calc1 percent, leech by calc2 and calc3.
void sAddStrikeBonuses(Unit* unit, const SkillsRecord* row, std::int32_t skillId, std::int32_t level,
                       DamageRecord* record)
{
    // Must follow the damage calculation, since the percentage is taken from the physical damage
    // already in the record: 2560 with calc1 at 50 becomes 3840. The sum is formed in 64 bits and
    // then clamped.
    record->physical = DmgClamp(std::int64_t{record->physical} +
                                PercentOf(record->physical, sCalc(unit, row->nCalc[0], skillId, level)));
    // Leech is added as it stands, not as a percentage of what the record holds: 3 in the record
    // and 5 from calc2 make 8.
    record->lifeLeech = DmgClamp(std::int64_t{record->lifeLeech} + sCalc(unit, row->nCalc[1], skillId, level));
    record->manaLeech = DmgClamp(std::int64_t{record->manaLeech} + sCalc(unit, row->nCalc[2], skillId, level));
}
void sTurnRightAngle(Unit* missile, std::int32_t dx, std::int32_t dy)
{
    // Stores the offset turned by a right angle: (3, 4) becomes (-4, 3). Negative parts are kept
    // as wrapped unsigned values, so whoever reads them must cast back to signed.
    MissileSetValue40(missile, static_cast<std::uint32_t>(-dy));
    MissileSetValue44(missile, static_cast<std::uint32_t>(dx));
}
} // namespace

// Lets life grow with distance, more slowly close by, where half the life is added as a base. For
// a life of 24, distance 6 gives 6 + 12 = 18, distance 9 gives 21, distance 10 gives 20, distance
// 12 gives 24 and distance 24 gives 48.
std::int32_t SkillsGetDistanceMissileLife(std::int32_t distance, std::int32_t life)
{
    // A distance of 0 or less counts as 1. Both factors are 64 bits wide, so the product cannot
    // overflow before the final clamp.
    const std::int64_t d = std::max(distance, 1);
    const std::int64_t l = life;
    const std::int64_t out = d >= kNearMissileDistance ? d * l / 12 : d * l / 24 + l / 2;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(out, 0, 0x7FFFFFFF));
}

// Returns 1 on every path, even when nothing was fired, so callers cannot learn from it whether a
// missile exists.
std::int32_t SkillsFireWanderingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t count, std::int32_t missile,
                                         std::int32_t skillId, std::int32_t level, int firstAimed)
{
    if (!game || !unit || !sValidMissile(missile))
        return 1;
    if (firstAimed)
    {
        // The aimed missile is part of the count: 5 missiles make one straight and four wandering,
        // and a count of 1 ends here.
        SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
        if (--count < 1)
            return 1;
    }
    std::int32_t x = 0, y = 0;
    // A target coordinate of 0 is taken as no position. An aimed missile has already left by then
    // and is not undone.
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y) || x == 0 || y == 0)
        return 1;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
    p.owner = unit;
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.targetX = x;
    p.targetY = y;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    p.callback = SkillsRandomPathCallback;
    // The game's missile cap ends a burst of any count.
    for (std::int32_t i = 0; i < std::min(count, SKILLS_SPREAD_MAX); ++i)
    {
        // The index is the only thing that differs between the missiles of a burst, and it gives
        // the path callback a separate number for each.
        p.callbackValue = static_cast<std::uint32_t>(i);
        MissilesCreateMissile(game, &p);
    }
    return 1;
}

namespace
{
// Common body of the two skills below, which differ only in whether the first missile is aimed.
// With no valid missile or a count below 1 it returns 0 before the fired flag is set.
std::int32_t sWandering(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, int aimed)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    const std::int32_t n = sCalc(unit, row->nCalc[0], skillId, level);
    if (!sValidMissile(missile) || n < 1)
        return 0;
    sFired(unit);
    return SkillsFireWanderingMissiles(game, unit, n, missile, skillId, level, aimed);
}
} // namespace

std::int32_t SkillsDoWanderingMissilesAimed(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sWandering(game, unit, skillId, level, 1);
}
std::int32_t SkillsDoWanderingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sWandering(game, unit, skillId, level, 0);
}

// Works out the full hit in the start step and leaves it pending. Nothing here resolves it, so a
// do step has to, as SkillsDoFunc127 does with the pending hit it finds.
std::int32_t SkillsStartFunc58(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row ? SkillsGetStrikeTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    DamageRecord record{};
    if (!sRollStrike(game, unit, target, row, skillId, level, &record))
        return 1;
    record.damagePercent = sCalc(unit, row->nCalc[0], skillId, level);
    // The row's share is applied here, which is why the queue call below passes the whole share:
    // passing the row's again would scale the damage twice.
    SUnitDmgComputeAttackDamage(game, unit, target, &record, 0, sShare(row));
    SkillsRollDamage(unit, &record, skillId, level);
    SUnitDmgQueuePendingHit(game, unit, target, &record, kWholeShare);
    return 1;
}

// Rolls, computes, queues and resolves in one call, so it needs no start step before it. A miss
// still returns 1 and keeps the fired flag.
std::int32_t SkillsDoFunc122(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row ? SkillsGetStrikeTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    sFired(unit);
    DamageRecord record{};
    if (!sRollStrike(game, unit, target, row, skillId, level, &record))
        return 1;
    // Of the three strikes that share sRollStrike, only this one adds the row's result flags.
    record.resultFlags |= row->wResultFlags;
    SUnitDmgComputeAttackDamage(game, unit, target, &record, 0, sShare(row));
    SkillsRollDamage(unit, &record, skillId, level);
    // Comes after both damage steps, so the percentage covers all the physical damage they put in
    // the record.
    sAddStrikeBonuses(unit, row, skillId, level, &record);
    SUnitDmgQueuePendingHit(game, unit, target, &record, kWholeShare);
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
}

// Takes its damage from the weapon together with the skill, adds the strike bonuses and leaves the
// hit pending without resolving it.
std::int32_t SkillsStartFunc60(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row ? SkillsGetStrikeTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    DamageRecord record{};
    if (!sRollStrike(game, unit, target, row, skillId, level, &record))
        return 1;
    SUnitDmgAddSkillWeaponDamage(game, unit, nullptr, skillId, level, &record);
    sAddStrikeBonuses(unit, row, skillId, level, &record);
    SUnitDmgQueuePendingHit(game, unit, target, &record, kWholeShare);
    return 1;
}

// Finishes a hit that a start step queued, and lets a monster heal from it first. Without a
// pending hit, as after a miss in the start steps here, it returns 0 and leaves the fired flag
// alone.
std::int32_t SkillsDoFunc127(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row ? SkillsGetStrikeTarget(game, unit) : nullptr;
    DamageRecord* pending = target ? SUnitDmgFindPendingHit(unit, target) : nullptr;
    if (!pending)
        return 0;
    sFired(unit);
    // Stays null for a player, whose hit is then resolved with no healing.
    Unit* healed = nullptr;
    if (unit->unitType == UNIT_MONSTER)
    {
        // The unit the AI names is healed; the monster itself is healed only when none is named.
        // If the named unit is dead, nobody is healed.
        healed = AiGeneralGetTargetUnit(unit);
        if (!healed)
            healed = unit;
    }
    if ((pending->resultFlags & HitResultFlags::Hit) && healed && !SUnitIsDead(healed))
    {
        // Read before the hit is resolved, while the target still has its life. Damage beyond that
        // life heals nothing: 5120 physical against 2560 life counts as 2560, and calc1 at 50
        // gives 1280, or 5 points.
        const std::int32_t taken = std::min(pending->physical, StatsGetUnitStat(target, kStatLife, 0));
        // Formed in 64 bits: life counts in 1/256 points and calc1 is a free percentage.
        const std::int32_t share = PercentOf(std::max(taken, 0), sCalc(unit, row->nCalc[0], skillId, level));
        const std::int32_t max = StatsGetUnitStat(healed, kStatMaxLife, 0);
        const std::int64_t life = std::int64_t{StatsGetUnitStat(healed, kStatLife, 0)} + share;
        // The upper limit is raised to at least 1 because a clamp whose upper bound lies below its
        // lower one is undefined.
        StatsSetUnitStat(healed, kStatLife,
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(life, 1, std::max(max, 1))), 0);
    }
    // Comes last, since the healing above reads the pending record and the target's life as they
    // were before the blow.
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
}

std::int32_t SkillsDoFunc123(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const std::int32_t missile = row && unit ? SkillsGetChargeMissile(unit, skillId) : -1;
    std::int32_t x = 0, y = 0;
    if (!game || missile < 1 || !sValidMissile(missile) || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    sFired(unit);
    // The flag is already set here, so a blocked spot returns 0 but still counts as fired.
    if (!SkillsIsMissileSpotFree(game, unit, missile))
        return 0;
    const std::uint32_t low = SeedStep(&unit->seed);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT;
    p.owner = unit;
    // The missile appears at the target point itself and does not travel there from the unit.
    p.sourceX = x;
    p.sourceY = y;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    Unit* m = MissilesCreateMissile(game, &p);
    if (!m)
        return 0;
    // Missile and message share one random number: the missile keeps the low 8 bits, the message
    // carries the whole value. From 0x1234 the missile gets 0x34.
    MissileSetValue40(m, low & 0xFF);
    SUnitMsgQueueSkillMissileEffect(unit, nullptr, static_cast<std::uint16_t>(skillId),
                                    static_cast<std::uint16_t>(level), x, y, static_cast<std::int32_t>(low));
    return 1;
}

// Fires one missile along the aim and stores the direction across it. For a unit at (100, 100)
// aiming at (103, 104) the target goes in as the offset (3, 4), and the missile keeps (-4, 3).
std::int32_t SkillsDoFunc125(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const std::int32_t missile = row && unit ? SkillsGetChargeMissile(unit, skillId) : -1;
    std::int32_t x = 0, y = 0;
    if (!game || !sValidMissile(missile) || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    sFired(unit);
    const std::int32_t dx = x - UnitsGetX(unit), dy = y - UnitsGetY(unit);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_OFFSET;
    p.owner = unit;
    p.source = unit;
    p.targetX = dx;
    p.targetY = dy;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    Unit* m = MissilesCreateMissile(game, &p);
    if (!m)
        return 0;
    sTurnRightAngle(m, dx, dy);
    return 1;
}

// Does the same as SkillsDoFunc125, but takes the missile from the row and passes the target as a
// point, so the offset is formed only for the turn afterwards.
std::int32_t SkillsDoFunc139(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t x = 0, y = 0;
    if (!game || !unit || !sMissileA(row) || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    sFired(unit);
    Unit* m = SkillsFireMissile(game, row->wSrvmissilea, unit, skillId, level, 0, 0, x, y, 0);
    if (!m)
        return 0;
    sTurnRightAngle(m, x - UnitsGetX(unit), y - UnitsGetY(unit));
    return 1;
}

std::int32_t SkillsDoFunc130(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Read with kDy as pairs: up and down the y axis first, then both ways along x.
    static constexpr std::int32_t kDx[4] = {0, 0, 1, -1};
    static constexpr std::int32_t kDy[4] = {1, -1, 0, 0};
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !sMissileA(row))
        return 0;
    sFired(unit);
    const std::int32_t n = std::min(std::max(sCalc(unit, row->nCalc[0], skillId, level), 0), SKILLS_SPREAD_MAX);
    std::int32_t x = 0, y = 0;
    // A count of 0 or a missing target still returns 1, with the fired flag set.
    if (n == 0 || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 1;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    p.owner = unit;
    // All the missiles start at the target point, and the small offsets set in the loop only give
    // them a direction away from it.
    p.sourceX = x;
    p.sourceY = y;
    p.classId = row->wSrvmissilea;
    p.skill = skillId;
    p.level = level;
    p.callback = SkillsRandomPathCallback;
    for (std::int32_t i = 0; i < n; ++i)
    {
        p.callbackValue = static_cast<std::uint32_t>(i);
        // Directions repeat after four: with 6 missiles the fifth goes the way of the first and
        // the sixth that of the second.
        p.targetX = kDx[i % 4];
        p.targetY = kDy[i % 4];
        MissilesCreateMissile(game, &p);
    }
    return 1;
}

// Picks the missile by the monster's class: the number from the class chain is added to the row's
// missile, so 300 with 2 fires 302. The missile rows for a chain must therefore follow one another
// in the table.
std::int32_t SkillsDoFunc132(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !sMissileA(row))
        return 0;
    sFired(unit);
    std::int32_t length = 0, position = 0;
    // Units other than monsters use the row's own missile, and a negative result counts as 0
    // below.
    const std::int32_t p =
        unit->unitType == UNIT_MONSTER
            ? DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(unit->classId), &length, &position)
            : 0;
    // The derived row must be a missile too, as every missile a skill fires.
    const std::int32_t missile = row->wSrvmissilea + std::max(p, 0);
    // Checked again because the sum can pass the end of the table even when the row's own missile
    // is valid.
    if (!sValidMissile(missile))
        return 0;
    SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
    return 1;
}

// Damages what is around the unit in a single burst. The row must name a valid missile for this to
// happen, although none is created here.
std::int32_t SkillsDoFunc134(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !sMissileA(row))
        return 0;
    sFired(unit);
    DamageRecord record{};
    // The damage comes from the skill alone, so the record is marked to leave the weapon out.
    record.flags = DamageInputFlags::NoWeaponRoll | row->dwHitFlags;
    record.resultFlags = row->wResultFlags;
    if (row->dwHitClass != 0)
        record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
    SkillsSetSkillDamage(unit, &record, skillId, level);
    SkillsRollDamage(unit, &record, skillId, level);
    // Passes 0 as the filter, where the periodic step in SkillsDoFunc145 passes the row's own.
    SkillsDamageUnitsInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit),
                              sCalc(unit, row->nAurarangecalc, skillId, level), &record, 0);
    return 1;
}

std::int32_t SkillsDoFunc136(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t x = 0, y = 0;
    if (!game || !unit || !sMissileA(row) || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    sFired(unit);
    Unit* m = SkillsFireMissileAt(game, unit, skillId, level, row->wSrvmissilea, x, y);
    if (!m)
        return 0;
    // A result of 0 or less leaves the missile at the speed it was created with.
    const std::int32_t speed = sCalc(unit, row->nCalc[0], skillId, level);
    if (speed > 0)
        UnitsSetAnimSpeed(m, speed);
    // The missile's own frame total is the base, so it must be read before it is replaced. With a
    // base of 24, a target 24 away gives 48.
    const std::int32_t life =
        SkillsGetDistanceMissileLife(UnitsGetDistanceToPoint(unit, x, y), MissileGetTotalFrames(m));
    MissileSetTotalFrames(m, life);
    MissileSetCurrentFrame(m, life);
    return 1;
}

// Sends missiles from the unit to points on a line across the aim, so they fan out on the way. A
// missing target returns 1 without firing or setting the flag.
std::int32_t SkillsDoFunc138(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !sMissileA(row))
        return 0;
    std::int32_t x = 0, y = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 1;
    std::int32_t sx = x - UnitsGetX(unit), sy = y - UnitsGetY(unit);
    SkillsScaleUpOffset(&sx, &sy);
    // From here sx and sy no longer hold the aim but the step from one target point to the next,
    // at right angles to it.
    SkillsGetPerpendicularStep(&sx, &sy);
    const std::int32_t n = std::min(std::max(sCalc(unit, row->nCalc[0], skillId, level), 0), SKILLS_SPREAD_MAX);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_POINT;
    p.owner = unit;
    p.source = unit;
    p.classId = row->wSrvmissilea;
    p.skill = skillId;
    p.level = level;
    // Moves back half the line so that it is centred on the target as nearly as whole numbers
    // allow. With a step of 2, four missiles aim at -4, -2, 0 and 2 from x; with a step of 1, five
    // aim at -2 to 2.
    const std::int32_t fx = x - sx * n / 2, fy = y - sy * n / 2;
    for (std::int32_t i = 0; i < n; ++i)
    {
        p.targetX = fx + sx * i;
        p.targetY = fy + sy * i;
        MissilesCreateMissile(game, &p);
    }
    // Only a unit in the channel state has its sequence position rewritten. It happens after the
    // missiles are made, and also when the count was 0.
    if (StatesHasState(unit, SKILLS_STATE_CHANNEL))
    {
        UnitsSetSequenceFrame(unit, 8);
        unit->frameCount = 6 << 8;
    }
    return 1;
}
