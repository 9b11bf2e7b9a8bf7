/*
 * Carries out area effects around a target point or around the caster, either by creating missiles
 * or by walking the units in a radius with a damage callback. Missile classes and sizes come from
 * the charge helpers. The nova, circle and spray patterns take one step of the caster's seed to
 * start a local one, so the missile count doesn't change how far the caster's seed moves;
 * SkillsFireMissilesNearTarget reseeds the caster itself instead. Nova missiles get their path
 * from a creation callback, whose argument seeds that missile. The skill functions return 0 when a
 * precondition fails and otherwise 1, even if nothing was hit or created.
 */
#include "skills/skills_shadowblade_area.h"

#include <algorithm>

#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/combat/damage.h"
#include "server/missiles/missile_create.h"
#include "server/unit_messages.h"
#include "skills/skills_charges.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_missiles.h"
#include "skills/skills_targets.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint8_t kShare = 128;
constexpr std::uint32_t kNovaFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
constexpr std::uint32_t kNearFlags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_FRAMES_TO_TARGET;
constexpr std::uint32_t kSureHit = 0x1;
// Indexed by the result of MonstersGetDirection8, so the order of the entries must match its
// numbering. A step moves two units along one axis or along both.
constexpr std::int32_t kZigzagSteps[8][2] = {{2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}, {-2, -2}, {0, -2}, {2, -2}};

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// The charge calc, or aurarangecalc when that gives 0.
std::int32_t sChargeOrRange(Unit* unit, const SkillsRecord* row, std::int32_t skillId, std::int32_t level)
{
    // A charge calc of 0 counts as unset; a negative result is kept and reaches the caller.
    const std::int32_t v = SkillsEvalChargeCalc(unit, skillId, level);
    return v != 0 ? v : sCalc(unit, row->nAurarangecalc, skillId, level);
}
std::uint32_t sLocalRoll(Seed* seed, std::int32_t n) { return static_cast<std::uint32_t>(SeedRandom(seed, n)); }

// Prepares one rolled record that callers then share among the units they reach. The flags are
// assigned, not added, so anything set earlier is lost. The row's hit class goes in last and wins
// over what the two calls left there; 0 keeps theirs.
void sFillSkillDamage(Unit* unit, const SkillsRecord* row, DamageRecord* record, std::int32_t skillId,
                      std::int32_t level)
{
    record->flags = DamageInputFlags::Computed;
    SkillsSetSkillDamage(unit, record, skillId, level);
    SkillsRollDamage(unit, record, skillId, level);
    if (row->dwHitClass != 0)
        record->hitClass = static_cast<std::int32_t>(row->dwHitClass);
}

// What sHitCallback needs from the cast, handed over through the search context's untyped
// argument. It lives on the caller's stack, so it's valid just for the duration of the walk.
struct HitArgument
{
    DamageRecord record;
    std::int32_t toHit;
    std::uint32_t resultFlags;
    std::uint32_t hitFlags;
    std::uint8_t srcDam;
};

std::int32_t sHitCallback(SkillsSearchContext* context, Unit* unit)
{
    const auto* a = static_cast<const HitArgument*>(context->argument);
    // The roll writes into the record, so each unit gets a fresh copy; otherwise one unit's hit
    // flag would carry over to the next.
    DamageRecord copy = a->record;
    SkillsRollHitWithFlags(context->game, context->caster, unit, a->resultFlags, a->toHit, &copy, 1);
    if (!(copy.resultFlags & HitResultFlags::Hit))
        return 1;
    copy.flags |= a->hitFlags;
    if (a->srcDam != 0)
        SUnitDmgComputeAttackDamage(context->game, context->caster, unit, &copy, 0, a->srcDam);
    // Queued and resolved at once, so this unit's hit is dealt with before the walk moves on.
    SUnitDmgQueuePendingHit(context->game, context->caster, unit, &copy, kShare);
    SUnitDmgResolvePendingHit(context->game, context->caster, unit);
    return 1;
}

// Sends missiles from the target point towards offsets on a ring. The size calc is the stride
// through the ring, not the count: a stride of 4 uses entries 0, 4, 8 and so on, so a larger value
// makes fewer missiles.
std::int32_t sNova(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                   void (*callback)(Unit*, std::uint32_t), bool onlyZigzag)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    // Drawn before the missile and position checks, so the caster's seed moves on even when the
    // cast then returns 0.
    const std::uint32_t s = SeedStep(&unit->seed);
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    std::int32_t x = 0, y = 0;
    if (missile <= 0 || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    // A step below 1 would never leave the circle.
    const std::int32_t k = std::max(sChargeOrRange(unit, row, skillId, level), 1);
    Seed local{};
    SeedInitLow(&local, s);
    MissileCreateParams p{};
    p.flags = kNovaFlags;
    p.owner = unit;
    p.sourceX = x;
    p.sourceY = y;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    p.callback = callback;
    const SkillsRecord* paramRow = sRow(SKILLS_NOVA_PARAM_ROW);
    // Read from one fixed row, not from the skill being cast. A parameter of 4 gives 5, and a
    // missing row gives 1.
    const std::uint32_t value = paramRow ? static_cast<std::uint32_t>(paramRow->nParam[1] + 1) : 1;
    for (std::int32_t j = 0; j < SKILLS_RING_COUNT; j += k)
    {
        SkillsGetRingOffset(j, &p.targetX, &p.targetY);
        // Each missile gets its own draw, which its path callback uses as a seed, so the paths
        // differ from one another.
        p.callbackValue = SeedStep(&local);
        Unit* made = MissilesCreateMissile(game, &p);
        if (made && (!onlyZigzag || made->classId == static_cast<std::uint32_t>(SKILLS_ZIGZAG_MISSILE)))
            MissileSetValue40(made, value);
    }
    return 1;
}

// The path's frames: at most the path's points, as a wandering missile's.
std::int32_t sCapFrames(Unit* missile)
{
    // A missile at or below the limit keeps both its total and its current frame; a longer one has
    // both set to the limit.
    if (MissileGetTotalFrames(missile) > SKILLS_RANDOM_PATH_MAX_FRAMES)
    {
        MissileSetTotalFrames(missile, SKILLS_RANDOM_PATH_MAX_FRAMES);
        MissileSetCurrentFrame(missile, SKILLS_RANDOM_PATH_MAX_FRAMES);
    }
    return MissileGetTotalFrames(missile);
}
} // namespace

// Rolls no hit itself, so the caller must set the hit flag in the record first. The context's
// argument has to point to a DamageRecord.
std::int32_t SkillsApplyDamageCopy(SkillsSearchContext* context, Unit* unit)
{
    const auto* record = static_cast<const DamageRecord*>(context->argument);
    const DamageRecord copy = *record;
    SkillsApplyDamageToUnit(context->game, context->caster, unit, &copy);
    return 1;
}

// Seed, path type and step limit are set before PathCompute, which then builds the route from
// them. A missile without a path is left untouched.
void SkillsWanderPathCallback(Unit* missile, std::uint32_t argument)
{
    DynamicPath* path = missile ? UnitsGetPath(missile) : nullptr;
    if (!path)
        return;
    const std::int32_t frames = sCapFrames(missile);
    SeedInitLow(&missile->seed, argument);
    PathSetType(path, SKILLS_RANDOM_PATH_TYPE);
    PathSetStepLimits(path, frames);
    PathCompute(path, missile, 0);
}

// Writes the path points by hand instead of calling PathCompute. The heading starts towards the
// path's target and turns by 2 to 4 sixty-fourths of a circle per point, with the side swapped at
// intervals. The same argument, position and target give the same path, as long as the order of
// the seed draws is kept.
void SkillsZigzagPathCallback(Unit* missile, std::uint32_t argument)
{
    DynamicPath* path = missile ? UnitsGetPath(missile) : nullptr;
    if (!path)
        return;
    // The loop below writes one point per frame, so the count must stay within the path's point
    // array.
    const std::int32_t frames = std::clamp(sCapFrames(missile), 0, PATH_MAX_POINTS);
    SeedInitLow(&missile->seed, argument);
    PathSetType(path, SKILLS_RANDOM_PATH_TYPE);
    PathSetStepLimits(path, frames);
    std::int32_t x = UnitsGetX(missile), y = UnitsGetY(missile);
    std::int32_t d = UnitsGetDirectionTo(missile, PathGetTargetX(path), PathGetTargetY(path));
    std::int32_t sign = (SeedStep(&missile->seed) & 1) ? 1 : -1;
    std::int32_t turn = static_cast<std::int32_t>(SeedStep(&missile->seed) % 3) + 2;
    PathSetPointCount(path, frames);
    std::int32_t n = 0;
    PathPoint* points = PathGetPoints(path, &n);
    for (std::int32_t i = 0; points && i < frames; ++i)
    {
        // The double modulo keeps the heading in 0 to 63 when turning below zero: heading 1 with a
        // turn of 3 and sign -1 gives -2, then 62.
        d = ((d + turn * sign) % 64 + 64) % 64;
        const std::int32_t* step = kZigzagSteps[MonstersGetDirection8(d) & 7];
        x += step[0];
        y += step[1];
        points[i] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
        // This also holds for the first point, so the starting sign and turn shape that point
        // alone and the side swaps right after it.
        if (i % SKILLS_ZIGZAG_TURN_EVERY == 0)
        {
            turn = static_cast<std::int32_t>(SeedStep(&missile->seed) % 3) + 2;
            sign = -sign;
        }
    }
}

// Needs an actual target unit; a bare target point isn't enough. The row's first calc is added to
// the missile's table velocity, so 20 with a calc of 4 flies at 24.
std::int32_t SkillsDoMissileRingAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    const std::int32_t missile = target ? SkillsGetChargeMissile(unit, skillId) : -1;
    if (!target || level < 1 || missile < 1)
        return 0;
    const std::int32_t velocity =
        DataTblsGetMissileVelocity(missile, level) + sCalc(unit, row->nCalc[0], skillId, level);
    SkillsFireMissileRing(game, unit, target, missile, skillId, level, velocity);
    return 1;
}

std::int32_t SkillsDoNovaAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sNova(game, unit, skillId, level, SkillsWanderPathCallback, false);
}

// The zigzag path goes to every missile of the ring, but the extra value is set just on those of
// class SKILLS_ZIGZAG_MISSILE.
std::int32_t SkillsDoZigzagNovaAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sNova(game, unit, skillId, level, SkillsZigzagPathCallback, true);
}

std::int32_t SkillsDoChargedBurst(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    // The strike's pending hit is settled before the burst. Without a target unit the burst still
    // goes off at the target point.
    if (Unit* target = SUnitGetActionTarget(game, unit))
        SUnitDmgResolvePendingHit(game, unit, target);
    std::int32_t x = 0, y = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    const std::int32_t radius = sChargeOrRange(unit, row, skillId, level);
    DamageRecord record{};
    SkillsSetSkillDamage(unit, &record, skillId, level);
    SkillsRollDamage(unit, &record, skillId, level);
    // No hit roll is made for the burst, so the flag is set by hand. Damage is rolled once and
    // shared by all units in the radius.
    record.resultFlags |= HitResultFlags::Hit;
    record.flags |= DamageInputFlags::NoWeaponRoll;
    SkillsForEachUnitInRadius(game, unit, x, y, radius, static_cast<std::uint32_t>(row->nAurafilter),
                              SkillsApplyDamageCopy, &record, 0);
    return 1;
}

// Makes r * r tries at random points in a square and keeps those inside the circle. Rejected tries
// aren't repeated, so the number of missiles varies. With r = 3 there are 9 tries: offset (2, 2)
// gives 8 and is kept, (3, 1) gives 10 and is dropped.
std::int32_t SkillsDoMissilesInCircle(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const std::uint32_t s = SeedStep(&unit->seed);
    std::int32_t x = 0, y = 0;
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y) || missile <= 0)
        return 0;
    // Held in 64 bits so that the squares below don't overflow. A radius of 0 makes no tries, and
    // a negative one fails the circle test on each try; both still return 1.
    const std::int64_t r = sChargeOrRange(unit, row, skillId, level);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT;
    p.owner = unit;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    Seed local{};
    SeedInitLow(&local, s);
    for (std::int64_t i = 0; i < r * r; ++i)
    {
        std::int64_t dx = r, dy = r;
        if (2 * r > 0)
        {
            dx = r - sLocalRoll(&local, static_cast<std::int32_t>(2 * r));
            dy = r - sLocalRoll(&local, static_cast<std::int32_t>(2 * r));
        }
        if (dx * dx + dy * dy > r * r)
            continue;
        p.sourceX = static_cast<std::int32_t>(x + dx);
        p.sourceY = static_cast<std::int32_t>(y + dy);
        // Points for which no room is found are skipped, and their try is used up.
        if (SkillsRoomAtPoint(unit, p.sourceX, p.sourceY))
            MissilesCreateMissile(game, &p);
    }
    return 1;
}

std::int32_t SkillsDoChargeMissileAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    std::int32_t x = 0, y = 0;
    if (!game || !unit || !SkillsSrvGetTargetPosition(game, unit, &x, &y) || level < 1)
        return 0;
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    if (missile < 1)
        return 0;
    SkillsFireMissileAt(game, unit, skillId, level, missile, x, y);
    return 1;
}

std::int32_t SkillsDoMissileSpray(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!game || !unit || !sRow(skillId))
        return 0;
    Seed local{};
    SeedInitLow(&local, SeedStep(&unit->seed));
    std::int32_t x = 0, y = 0;
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    // This is the number of missiles, with no fall back to aurarangecalc: 0 fails the skill, while
    // a negative count creates nothing and returns 1.
    const std::int32_t n = SkillsEvalChargeCalc(unit, skillId, level);
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y) || missile <= 0 || n == 0)
        return 0;
    MissileCreateParams p{};
    p.flags = kNovaFlags;
    p.owner = unit;
    p.sourceX = x;
    p.sourceY = y;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    constexpr std::int32_t half = SKILLS_SPRAY_SPAN / 2;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t rx = SeedRandom(&local, SKILLS_SPRAY_SPAN);
        const std::int32_t ry = SeedRandom(&local, SKILLS_SPRAY_SPAN);
        // Rolling the exact middle on both axes would aim the missile at its own source, so x is
        // moved to half. With a span of 10, rolls (5, 5) give (5, 0) instead of (0, 0).
        p.targetX = rx == half && ry == half ? half : rx - half;
        p.targetY = ry - half;
        if (Unit* made = MissilesCreateMissile(game, &p))
        {
            MissileSetValue40(made, SeedGetLow(&local));
            // Packs the offset into one value, y in the high 16 bits and x in the low. The mask
            // stops a negative x from filling the high half: x = -3, y = 2 gives 0x0002FFFD.
            MissileSetValue44(made, static_cast<std::uint32_t>(p.targetY) << 16 |
                                        (static_cast<std::uint32_t>(p.targetX) & 0xFFFF));
        }
    }
    return 1;
}

// The caster supplies position and seed, while the owner is passed separately and may be another
// unit. Reseeding replaces the caster's random state, so its later draws follow from the target's
// x too.
std::int32_t SkillsFireMissilesNearTarget(SGAMEDATA* game, Unit* caster, Unit* owner, std::int32_t missileClass,
                                          std::int32_t count, std::int32_t spread, std::int32_t skillId,
                                          std::int32_t level)
{
    std::int32_t x = 0, y = 0;
    if (!game || !caster || !SkillsSrvGetTargetPosition(game, caster, &x, &y))
        return 0;
    // The clients repeat the spread from the target's x.
    SeedInitLow(&caster->seed, static_cast<std::uint32_t>(x));
    MissileCreateParams p{};
    p.flags = kNearFlags;
    p.owner = owner;
    p.source = caster;
    p.classId = missileClass;
    p.skill = skillId;
    p.level = level;
    // One missile goes straight at the target without a random draw; a count of 0 or below ends
    // here as well.
    if (count < 2 || spread < 2)
    {
        p.targetX = x;
        p.targetY = y;
        MissilesCreateMissile(game, &p);
        return 1;
    }
    const std::int64_t cx = UnitsGetX(caster), cy = UnitsGetY(caster);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int32_t dx = SeedRandom(&caster->seed, 2 * spread) - spread;
        const std::int32_t dy = SeedRandom(&caster->seed, 2 * spread) - spread;
        p.targetX = x + dx;
        p.targetY = y + dy;
        const std::int64_t ex = p.targetX - cx, ey = p.targetY - cy;
        // Targets less than two units from the caster are dropped: an offset of (1, 1) gives 2 and
        // is skipped, (2, 0) gives 4 and is fired. The draws are spent either way, so later
        // missiles keep their place in the sequence.
        if (ex * ex + ey * ey >= 4)
            MissilesCreateMissile(game, &p);
    }
    return 1;
}

std::int32_t SkillsDoMissilesNearTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const std::int32_t missile = std::max(SkillsGetChargeMissile(unit, skillId), 0);
    // A charge calc of 0 or below still fires one missile.
    const std::int32_t count = std::max(SkillsEvalChargeCalc(unit, skillId, level), 1);
    const std::int32_t spread = sCalc(unit, row->nAurarangecalc, skillId, level);
    return SkillsFireMissilesNearTarget(game, unit, unit, missile, count, spread, skillId, level);
}

// Centred on the caster, not on the target. Damage is rolled once for the whole walk, but
// sHitCallback rolls the hit separately for each unit.
std::int32_t SkillsDoHitAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const std::int32_t radius = sChargeOrRange(unit, row, skillId, level);
    HitArgument a{};
    sFillSkillDamage(unit, row, &a.record, skillId, level);
    // With the sure-hit bit set no chance is worked out; the same flags go along to the hit roll,
    // which receives the bit.
    a.toHit = (row->wResultFlags & kSureHit) ? 0 : SkillsGetToHit(unit, skillId, level);
    a.resultFlags = row->wResultFlags;
    a.hitFlags = row->dwHitFlags;
    a.srcDam = row->nSrcDam;
    SkillsForEachUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), radius,
                              static_cast<std::uint32_t>(row->nAurafilter), sHitCallback, &a, 0);
    return 1;
}

// Unlike SkillsDoHitAround, this makes no hit roll and ignores the row's result flags, hit flags
// and source damage.
std::int32_t SkillsDoDamageAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const std::int32_t radius = sChargeOrRange(unit, row, skillId, level);
    DamageRecord record{};
    sFillSkillDamage(unit, row, &record, skillId, level);
    // A record without a hit flag would leave every unit untouched.
    record.resultFlags |= HitResultFlags::Hit;
    SkillsForEachUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), radius,
                              static_cast<std::uint32_t>(row->nAurafilter), SkillsApplyDamageCopy, &record, 0);
    return 1;
}

// Requires a valid aura state in the row and the skill in the unit's own list, though the state
// isn't applied here. In town it returns 1 without hitting, so the caller sees success and not a
// failed cast.
std::int32_t SkillsDoHitAroundOutsideTown(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || row->wAurastate == 0xFFFF || row->wAurastate >= DataTblsGetStatesCount() ||
        !SkillsGetSkillById(unit, skillId))
        return 0;
    if (SkillsIsInTownRoom(unit))
        return 1;
    SkillsDoHitAround(game, unit, skillId, level);
    return 1;
}
