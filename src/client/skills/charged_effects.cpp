// The effects of skills that build up charges, scatter missiles over an area, ring a target
// with them or hold the unit in a sequence while state 12 lasts.
#include "client/skills/charged_effects.h"

#include <algorithm>

#include "client/missiles/missile_kit.h"
#include "client/skills/charged_kit.h"
#include "client/skills/client_skills.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_effects.h"
#include "client/skills/skill_held_state.h"
#include "client/units/player.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/monster_class.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

using namespace charged_kit;

namespace
{
// Supplies start and do functions for numbered skill slots: a start decides whether the skill may
// begin and sets up its count or held list, and a do makes the missiles, overlays or repeated
// strikes. They answer 1 to accept and 0 to refuse, and ClientSkillsFillChargedEffects puts them
// into the two slot tables. What a start leaves for a later do travels in the skill's count and in
// state 12 on the unit. Circle, ring and spray patterns draw from a local seed built from a
// coordinate or the skill parameter, so equal input repeats the same draws. The ring functions
// also pass a path callback that shapes each missile's flight.
constexpr std::int32_t kHeldState = 12;
constexpr std::int32_t kSequenceListValue = 20;
constexpr std::int32_t kPathFrames = 77;
constexpr std::int32_t kPathType = 10;
constexpr std::int32_t kRingPoints = 64;
constexpr std::int32_t kZigZagTurnEvery = 15;
constexpr std::int32_t kSprayHalf = 20;
// Read as pairs with kZigZagY, one per eighth of a turn: index 0 steps (2, 0), index 3 steps (-2,
// 2). Both tables must keep the same order.
constexpr std::int32_t kZigZagX[8] = {2, 2, 0, -2, -2, -2, 0, 2};
constexpr std::int32_t kZigZagY[8] = {0, 2, 2, 2, 0, -2, -2, -2};

// A value below n from the seed (a mask for a power of two).
std::int32_t sBelow(Seed* seed, std::int64_t n)
{
    // The seed advances once whatever n is, so later draws don't shift. An n of 0 or less counts
    // as 1 and gives 0; 64 takes the mask 63, while 40 takes the remainder.
    const std::uint32_t v = SeedStep(seed);
    const auto un = static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 1, 0x7FFFFFFF));
    return static_cast<std::int32_t>((un & (un - 1)) == 0 ? v & (un - 1) : v % un);
}


bool sCanStrike(CUnit* unit)
{
    CUnit* target = TargetUnit(unit);
    return unit && target && !InTownRoom(unit) && !InTownRoom(target) && IsFighter(target) &&
           CanUnitAttackUnit(unit, target);
}


// The charged calc, or aurarangecalc when that is below 1.
std::int32_t sChargeOrRange(CUnit* unit, const SkillsRecord* row, std::int32_t skill, std::int32_t level)
{
    // The fallback is returned unchecked and may itself be below 1, so callers deal with that: the
    // ring raises it to 1, the circle scatter makes nothing.
    const std::int32_t n = ClientSkillsGetChargedCalc(unit, skill, level);
    return n < 1 ? Calc(row->nAurarangecalc, skill, level) : n;
}

void sHoldSequence(CUnit* unit, const SkillsRecord* row)
{
    SetSequenceFrame(unit, row->nSeqinput - 1);
    SetAnimLength(unit, 8 * 256);
}

int Start5(CUnit* unit, std::int32_t skill, std::int32_t) { return Row(skill) && sCanStrike(unit) ? 1 : 0; }

int Start6(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    CSkill* used = row ? CSkillsGetUsedSkill(unit) : nullptr;
    if (!used)
        return 0;
    // Do4 counts this down, so it is the number of strikes. Without a target the start still
    // succeeds, with a count of 0.
    used->count = TargetUnit(unit) ? Calc(row->nCalc[0], skill, level) : 0;
    return 1;
}

int Start7(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t state = row ? Field(row->wAurastate) : -1;
    // Refuses while the unit already has the state, so a running effect isn't started a second
    // time; a state outside the table is refused too.
    return state >= 0 && state < DataTblsGetStatesCount() && !CUnitHasState(unit, state) ? 1 : 0;
}

int Start8(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    if (!row || !unit)
        return 0;
    // The overlay and sound play just on entry; a repeated start while state 12 lasts stays quiet.
    if (!CUnitHasState(unit, kHeldState))
    {
        Overlay(unit, Field(row->wPrgoverlay));
        Sound(Field(row->wPrgsound), nullptr);
    }
    // An existing list is renewed and the sequence held in place. Otherwise the skill's count is
    // cleared and a new list added, so a fresh hold begins without a wait left over from the last
    // one.
    if (ClientSkillsHasStateList(unit, kHeldState))
    {
        sHoldSequence(unit, row);
        ClientSkillsRenewHeldList(unit, kHeldState, 7);
        return 1;
    }
    CSkill* record = CSkillsGetSkill(unit, skill);
    if (!record)
        return 0;
    record->count = 0;
    return ClientSkillsAddHeldList(unit, kHeldState, kSequenceListValue) ? 1 : 0;
}

int Start9(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    if (!row)
        return 0;
    ClientSkillsAddSpeedStat(unit, row->nParam[3]);
    return 1;
}

// Looser than Start5: the target must be a fighter, but neither the town rooms nor
// CanUnitAttackUnit are asked.
int Start10(CUnit* unit, std::int32_t skill, std::int32_t)
{
    return Row(skill) && IsFighter(TargetUnit(unit)) ? 1 : 0;
}

int Do3(CUnit* unit, std::int32_t skill, std::int32_t)
{
    // The start's test is made again here, because the target or either unit's room may have
    // changed since.
    if (!Row(skill) || !sCanStrike(unit))
        return 0;
    MarkDone(unit);
    return 1;
}

int Do4(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* used = Row(skill) ? CSkillsGetUsedSkill(unit) : nullptr;
    if (!used || !TargetUnit(unit))
        return 0;
    // With a count of 3 the first call leaves 2 and rewinds, the second leaves 1 and rewinds, and
    // the third ends here: three strikes. Counts of 0 and 1 both give one. The subtraction is done
    // in 64 bits so the lowest count can't overflow.
    if (std::int64_t{used->count} - 1 < 1)
        return 1;
    --used->count;
    // The strike repeats from its first frame.
    ClientSkillsRewindAnimation(unit, 100);
    return 1;
}

int Do5(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (!row || missile < 0 || !unit)
        return 0;
    // Marked before the charge is read, so a charge below 1 makes no missiles but still counts as
    // done.
    MarkDone(unit);
    const std::int32_t n = ClientSkillsGetChargedCalc(unit, skill, level);
    if (n < 1)
        return 0;
    return ClientSkillsScatterMissilesAroundTarget(unit, missile, n, Calc(row->nAurarangecalc, skill, level),
                                                   skill, level);
}

int Do6(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    CSkill* used = row && missile >= 0 ? CSkillsGetUsedSkill(unit) : nullptr;
    const std::int32_t n = used ? ClientSkillsGetChargedCalc(unit, skill, level) : 0;
    if (!used || n < 1)
        return 0;
    // The animation may call the do again: one missile leaves every n + 1 action frames.
    unit->flags1 &= ~CUNIT_F1_DO_DONE;
    // The count is the wait left. With n = 2 a call at 0 fires and sets 2, the next two calls
    // lower it to 1 and 0, and the one after fires again.
    if (used->count < 1)
    {
        MissileCreateParams p = Record(unit, MISSILE_F_TARGET_XY, missile, skill, level);
        p.source = unit;
        if (TargetPoint(unit, &p.targetX, &p.targetY))
            if (CUnit* m = CreateClientMissile(p))
            {
                CMissileMotion& mo = MissileGetData(m)->motion;
                mo.offsetX = mo.offsetY = 0, mo.height = 15;
            }
        // Reloaded even when there was no target point or no missile was made, so a failed shot
        // waits the full round before the next try.
        used->count = n;
    }
    else
        --used->count;
    // While state 12 lasts the sequence is put back to its held frame after each successful call,
    // as Start8 does on a renewal.
    if (CUnitHasState(unit, kHeldState))
        sHoldSequence(unit, row);
    return 1;
}

int Do7(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (missile < 0 || !TargetUnit(unit))
        return 0;
    ClientSkillsCreateMissileInRange(unit, missile, skill, level);
    MarkDone(unit);
    return 1;
}

int Do8(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    std::int32_t x = 0, y = 0;
    // Both missiles must be in the row: the first is created at the target point, the second is
    // only handed to it as a value.
    const std::int32_t a = row ? Field(row->wCltmissilea) : -1, b = row ? Field(row->wCltmissileb) : -1;
    if (a < 0 || b < 0 || !TargetPoint(unit, &x, &y))
        return 0;
    MissileCreateParams p = Record(unit, MISSILE_F_AT_XY, a, skill, level);
    p.x = x, p.y = y;
    if (CUnit* m = CreateClientMissile(p))
    {
        // The missile's own functions read what it makes and how far.
        MissileSetValue4(missile_kit::Body(m), b);
        MissileSetValue6(missile_kit::Body(m), Calc(row->nAurarangecalc, skill, level));
    }
    return 1;
}

int Do9(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (!row || missile < 0 || !unit)
        return 0;
    // The range serves as the circle's radius. The centre is the unit's own point unless it has a
    // target, and the centre's x also seeds the scatter.
    const std::int32_t r = sChargeOrRange(unit, row, skill, level);
    std::int32_t cx = unit->pointX, cy = unit->pointY;
    if (CUnit* target = TargetUnit(unit))
        cx = target->x, cy = target->y;
    ClientSkillsScatterMissilesInCircle(unit, static_cast<std::uint32_t>(cx), missile, cx, cy, r, skill, level);
    return 1;
}

int Do10(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    CUnit* target = TargetUnit(unit);
    if (missile < 0 || !target)
        return 0;
    ClientSkillsCreateMissileRing(unit, target, missile, -1, skill, level,
                                  DataTblsGetMissileVelocity(missile, level));
    return 1;
}

// Shared by Do11 and Do83, which differ only in the path callback. Missiles start on the target
// and aim outwards at offsets around the ring.
int sRingWithPaths(CUnit* unit, std::int32_t skill, std::int32_t level, void (*path)(CUnit*, std::uint32_t))
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    CUnit* target = TargetUnit(unit);
    if (!row || missile < 0 || !target)
        return 0;
    // A step below 1 would never leave the circle: it counts as 1, so at most 64 missiles.
    const std::int32_t step = std::max(sChargeOrRange(unit, row, skill, level), 1);
    Seed local{};
    SeedInitLow(&local, static_cast<std::uint32_t>(ClientSkillsGetParam(unit)));
    MissileCreateParams p = Record(unit, MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET, missile, skill, level);
    p.x = target->x, p.y = target->y;
    p.callback = path;
    // The step is the gap between ring points, so a larger value means fewer missiles: 16 gives
    // points 0, 16, 32 and 48, and 64 or more gives a single one.
    for (std::int32_t i = 0; i < kRingPoints; i += step)
    {
        ClientSkillsRingOffset(i, &p.targetX, &p.targetY);
        // Drawn before the creation, so a missile that fails doesn't change the arguments of those
        // after it. The callback seeds the missile with this value.
        p.callbackArgument = SeedStep(&local);
        bool full = false;
        if (CUnit* m = Create(p, &full))
            ClientMissileSetValue40(m, static_cast<std::uint32_t>(row->nParam[1] + 1));
        if (full)
            break;
    }
    return 1;
}

int Do11(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    return sRingWithPaths(unit, skill, level, ClientSkillsSeededPath);
}
int Do83(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    return sRingWithPaths(unit, skill, level, ClientSkillsZigZagPath);
}

int sChargedOverlay(CUnit* unit, std::int32_t skill, bool onTarget)
{
    const SkillsRecord* row = Row(skill);
    CUnit* target = TargetUnit(unit);
    if (!row || !target)
        return 0;
    // Without progressive the index is 0: the columns themselves.
    const std::int32_t k = ClientSkillsGetChargeIndex(unit, skill);
    // The sign is tested before the charge index is added; otherwise an empty field of -1 with
    // index 1 would turn into overlay 0. The sound below follows the same rule.
    if (const std::int32_t overlay = Field(row->wPrgoverlay); overlay >= 0)
        Overlay(onTarget ? target : unit, overlay + k);
    if (const std::int32_t sound = Field(row->wPrgsound); sound >= 0)
        Sound(sound + k, unit);
    return 1;
}

int Do12(CUnit* unit, std::int32_t skill, std::int32_t) { return sChargedOverlay(unit, skill, true); }
int Do13(CUnit* unit, std::int32_t skill, std::int32_t) { return sChargedOverlay(unit, skill, false); }

// Makes the same missile call as Do7, but a target point is enough and MarkDone isn't called. The
// coordinates serve only as that test.
int Do14(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    std::int32_t x = 0, y = 0;
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (missile < 0 || !TargetPoint(unit, &x, &y))
        return 0;
    ClientSkillsCreateMissileInRange(unit, missile, skill, level);
    return 1;
}

int Do15(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    std::int32_t x = 0, y = 0;
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (missile < 0 || !TargetPoint(unit, &x, &y))
        return 0;
    // The charge is capped at the missile limit, which bounds the loop below however high the
    // level drives it.
    const std::int32_t n =
        std::min<std::int32_t>(ClientSkillsGetChargedCalc(unit, skill, level), CLIENT_MISSILE_MAX);
    if (n < 1)
        return 0;
    Seed local{};
    SeedInitLow(&local, static_cast<std::uint32_t>(x));
    MissileCreateParams p = Record(unit, MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET, missile, skill, level);
    p.x = x, p.y = y;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // Each axis gets a draw of 0 to 39 less 20, so -20 to 19. An x offset of 20 comes only
        // from the replacement for (0, 0).
        std::int32_t ox = sBelow(&local, 2 * kSprayHalf) - kSprayHalf;
        const std::int32_t oy = sBelow(&local, 2 * kSprayHalf) - kSprayHalf;
        // Never onto the point itself.
        if (ox == 0 && oy == 0)
            ox = kSprayHalf;
        p.targetX = ox, p.targetY = oy;
        bool full = false;
        if (CUnit* m = Create(p, &full))
        {
            ClientMissileSetValue40(m, SeedGetLow(&local));
            // Packs both offsets into one value, y in the high half and x in the low. For x = -1
            // and y = 3 the mask keeps 0xFFFF of x, giving 0x0003FFFF; without it the sign bits of
            // x would overwrite y.
            ClientMissileSetValue44(m, static_cast<std::uint32_t>(oy) << 16 |
                                           (static_cast<std::uint32_t>(ox) & 0xFFFF));
        }
        if (full)
            break;
    }
    return 1;
}

void sCapPath(CUnit* m, std::uint32_t argument)
{
    // Long lifetimes are cut to 77 frames and shorter ones kept. This must precede the step
    // limits, which are taken from the lifetime.
    if (missile_kit::Body(m) && ClientMissileGetLifetime(m) > kPathFrames)
        missile_kit::SetLife(m, kPathFrames);
    SeedInitLow(missile_kit::SeedOf(m), argument);
    PathSetType(missile_kit::Path(m), kPathType);
    PathSetStepLimits(missile_kit::Path(m), ClientMissileGetLifetime(m));
}
} // namespace

void ClientSkillsScatterMissilesInCircle(CUnit* unit, std::uint32_t seedValue, std::int32_t classId,
                                         std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t skill,
                                         std::int32_t level)
{
    if (!unit || radius < 1)
        return;
    Seed local{};
    SeedInitLow(&local, seedValue);
    MissileCreateParams p = Record(unit, MISSILE_F_AT_XY, classId, skill, level);
    // Widened to 64 bits so that squaring a large radius can't overflow.
    const std::int64_t r = radius;
    // A radius a host's level makes huge keeps its spread but makes no more tries.
    const std::int64_t tries = std::min(r * r, CLIENT_SKILL_CIRCLE_TRIES_MAX);
    // A radius of 5 makes 25 tries, not 25 missiles: points outside the circle or without a room
    // are skipped and not replaced.
    for (std::int64_t i = 0; i < tries; ++i)
    {
        // Each offset runs from -r + 1 to r. With r = 5, (5, 5) gives 50 against 25 and is
        // dropped, while (3, 4) gives exactly 25 and stays.
        const std::int64_t dx = r - sBelow(&local, 2 * r), dy = r - sBelow(&local, 2 * r);
        if (dx * dx + dy * dy > r * r)
            continue;
        p.x = missile_kit::Clamp32(cx + dx), p.y = missile_kit::Clamp32(cy + dy);
        if (!RoomAt(unit, p.x, p.y))
            continue;
        bool full = false;
        Create(p, &full);
        if (full)
            break;
    }
}

void ClientSkillsSeededPath(CUnit* missile, std::uint32_t argument)
{
    if (!missile || !MissileGetData(missile))
        return;
    sCapPath(missile, argument);
    // Computed last, once the seed, path type and step limits are set.
    missile_kit::ComputePath(missile);
}

void ClientSkillsZigZagPath(CUnit* missile, std::uint32_t argument)
{
    if (!missile || !MissileGetData(missile))
        return;
    sCapPath(missile, argument);
    DynamicPath* path = missile_kit::Path(missile);
    Seed* seed = missile_kit::SeedOf(missile);
    // One point per frame of life, held within the path's point capacity.
    const std::int32_t life = std::clamp(ClientMissileGetLifetime(missile), 0, PATH_MAX_POINTS);
    std::int32_t d = PathGetDirectionTo(missile->x, missile->y, PathGetTargetX(path), PathGetTargetY(path));
    std::int32_t side = (SeedStep(seed) & 1) ? 1 : -1;
    std::int32_t turn = static_cast<std::int32_t>(SeedStep(seed) % 3) + 2;
    // The count is set before the points are fetched, and the loop still stops at the smaller of
    // the two counts.
    PathSetPointCount(path, life);
    std::int32_t count = 0;
    PathPoint* points = PathGetPoints(path, &count);
    std::int32_t x = missile->x, y = missile->y;
    for (std::int32_t i = 0; points && i < std::min(life, count); ++i)
    {
        // Directions run from 0 to 63. The second remainder handles a left turn past zero: 1 with
        // a turn of 3 gives -2, which becomes 62.
        d = ((d + turn * side) % 64 + 64) % 64;
        const std::int32_t e = MonstersGetDirection8(d) & 7;
        x += kZigZagX[e], y += kZigZagY[e];
        points[i] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
        // Also true at i = 0, so the first side steers a single point. The next one holds for
        // points 1 to 15, then the side flips again with a new turn of 2 to 4.
        if (i % kZigZagTurnEvery == 0)
        {
            turn = static_cast<std::int32_t>(SeedStep(seed) % 3) + 2;
            side = -side;
        }
    }
}

// Writes just these slots and leaves the others in both tables as they were. The index must match
// the number in the function's name.
void ClientSkillsFillChargedEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    start[5] = Start5, start[6] = Start6, start[7] = Start7, start[8] = Start8, start[9] = Start9;
    start[10] = Start10;
    dos[3] = Do3, dos[4] = Do4, dos[5] = Do5, dos[6] = Do6, dos[7] = Do7, dos[8] = Do8, dos[9] = Do9;
    dos[10] = Do10, dos[11] = Do11, dos[12] = Do12, dos[13] = Do13, dos[14] = Do14, dos[15] = Do15;
    dos[83] = Do83;
}
