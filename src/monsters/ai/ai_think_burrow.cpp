// Monsters that leave the fight and come back: a burrower that travels under ground in hops
// toward its target and surfaces beside weak units (23), one that withdraws into its skill
// modes and regenerates faster there (29), and one that goes under with one skill and comes up
// with another (52).
#include <algorithm>

#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_modes.h"
#include "server/unit_anim_events.h"
#include "tables/seed.h"

namespace
{
// AiSubmerge clears these three flags together and AiEmerge sets them together, so a burrowed
// monster is neither selectable nor targetable.
constexpr std::uint32_t kInPlayFlags = UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;
// The pattern doubles as the record of whether the unit is up: AiEmerge reads it back and does
// nothing more when it already equals kPatternUp.
constexpr std::int32_t kPatternUnder = 5, kPatternUp = 1;
constexpr std::uint32_t kBlockUp = 0x3C01;

struct Think : AiThinkView
{
    void Again(std::int32_t n) const { AiTaticsIdle(game, unit, n); }
    void StartNoUnit(std::uint32_t mode, std::int32_t wait) const
    {
        OrWait(AiTaticsStartModeAtXY(game, unit, mode, 0, 0), wait);
    }
    void Sidestep(std::int32_t steps) const { OrWait(AiTaticsSidestepToUnit(game, unit, T(), steps, 0), 10); }
    void Walk() const { OrWait(AiTaticsWalkToUnitEx(game, unit, T(), 0), 10); }
};

// Moves v one step away from the other value: with from = 7, 10 becomes 11 and 4 becomes 3. Equal
// values stay put, so a caller that needs progress must handle that case itself.
std::int32_t sStep(std::int32_t v, std::int32_t from) { return v > from ? v + 1 : v < from ? v - 1 : v; }
} // namespace

// Can be called again while already under, as the hop code does for each hop. It needs no room or
// path: without them only the flags and the idle time change.
void AiSubmerge(SGAMEDATA* game, Unit* monster)
{
    monster->flags &= ~kInPlayFlags;
    if (DungeonRoom* room = UnitsGetRoom(monster))
    {
        // The marks are cleared at the unit's present position, so this has to run before the
        // monster travels on; otherwise the old spot would keep them.
        CollisnClearMaskAt(room, UnitsGetX(monster), UnitsGetY(monster), 0x1000);
        CollisnClearMaskAt(room, UnitsGetX(monster), UnitsGetY(monster), 0x100);
    }
    if (DynamicPath* path = UnitsGetPath(monster))
    {
        PathSetCollisionPattern(path, kPatternUnder);
        // With no blocking bits the path ignores obstacles while under; AiEmerge puts kBlockUp
        // back.
        PathSetBlockMask(path, 0);
    }
    AiTaticsIdle(game, monster, 12);
}

// Returns 1 only when the unit really changed from under to up. It returns 0 without a path or
// room, when the pattern is already up, or when the teleport fails. The in-play flags are set
// before those tests, so they are on after a 0 as well.
int AiEmerge(SGAMEDATA* game, Unit* monster)
{
    monster->flags |= kInPlayFlags;
    DynamicPath* path = UnitsGetPath(monster);
    if (!path || PathGetCollisionPattern(path) == kPatternUp)
        return 0;
    DungeonRoom* room = UnitsGetRoom(monster);
    // The teleport goes to the unit's own coordinates. The pattern and block mask change only
    // after it succeeds, so a failed attempt still reads as under and can be repeated.
    if (!room || !SUnitTeleport(game, monster, room, UnitsGetX(monster), UnitsGetY(monster), 0, 0))
        return 0;
    // Room and position are read again here, because the values from before the teleport need not
    // hold after it.
    CollisnSetMaskForPattern(UnitsGetRoom(monster), UnitsGetX(monster), UnitsGetY(monster), kPatternUp, 0x100);
    PathSetCollisionPattern(path, kPatternUp);
    PathSetBlockMask(path, kBlockUp);
    AiTaticsIdle(game, monster, 12);
    return 1;
}

// Leaves its answer in the search record and returns 0 for every candidate. The limit shrinks to
// each accepted distance, so found ends as the nearest weak unit; at equal distance the later one
// replaces the earlier. Side is not tested, so other monsters count too.
int AiSearchCbWeakUnit(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiWeakUnitSearch*>(data);
    if (!candidate || candidate == searcher ||
        (candidate->unitType != UNIT_PLAYER && candidate->unitType != UNIT_MONSTER))
        return 0;
    // Most candidates of the near rooms are out of reach: one axis tells before the rest.
    const std::int32_t dx = UnitsGetX(searcher) - UnitsGetX(candidate);
    // Distances are squared: with a limit of 121, a dx of 12 gives 144 and the candidate is
    // dropped before its y is read.
    if (dx * dx > s->limit)
        return 0;
    const std::int32_t dy = UnitsGetY(searcher) - UnitsGetY(candidate);
    const std::int32_t d = dx * dx + dy * dy;
    if (d > s->limit || (candidate->unitType == UNIT_MONSTER && MonstersIsDeadOrDying(candidate)))
        return 0;
    const std::int64_t life = StatsGetUnitStat(candidate, kStatLife, 0);
    // Dividing first rounds down: a maximum of 25600 gives 256, and at 30 percent the bound is
    // 7680. The 64-bit type keeps the product from overflowing.
    const std::int64_t most = StatsGetUnitStat(candidate, kStatMaxLife, 0) / 100;
    if (life > most * s->percent)
        return 0;
    s->found = candidate;
    s->limit = d;
    return 0;
}

// hops carries the state between thinks: 0 is up and free to dive, -1 is just surfaced, 1 means
// surface now, and 2 or more is the count while travelling below. hx and hy hold the current
// destination, with 0 meaning none.
std::int32_t AiThink23(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& hops = t.Param(1);
    std::int32_t& hx = t.Param(2);
    std::int32_t& hy = t.Param(3);
    Unit* target = t.T();
    // 144 is 12 squared, matching the squared distance.
    const bool far = AiGetSquaredDistance(unit, target) > 144;
    if (UnitsGetRoom(target) != UnitsGetRoom(unit) && far)
    {
        // A monster on the surface follows on foot into another room; this return keeps it from
        // diving until the target is near or in the same room.
        if (hops < 1)
            return t.OrWait(AiTaticsWalkToKeepDistance(game, unit, target, 9, 0), 10), 0;
        if (AiEmerge(game, unit))
        {
            // The surfacing skill is placed around the monster itself, since the target is far off
            // in another room.
            AiTaticsKeepDistance(game, unit, unit, MONMODE_SKILL2, 2, 3);
            t.Again(12);
            hops = -1;
            return 0;
        }
    }
    if (hops == 0 && !AiGeneralGetTargetUnit(unit) && far && t.Chance(60))
    {
        AiSubmerge(game, unit);
        // The mask adds 0 to 7, so a dive starts with 24 to 31 hops.
        hops = 24 + static_cast<std::int32_t>(SeedStep(&unit->seed) & 7);
        AiTaticsKeepDistance(game, unit, target, MONMODE_SKILL1, 8, 8);
        t.Again(12);
        return 0;
    }
    // The search radius is 11, given as its square, and P(3) is the life percentage that counts as
    // weak.
    AiWeakUnitSearch weak{nullptr, 121, t.P(3)};
    AiSearchUnits(game, unit, &weak, AiSearchCbWeakUnit, 1);
    bool surface = hops == 1;
    if (hops >= 2)
    {
        // A weak unit nearby ends the trip at once. Without one, the monster comes up early only
        // within 6 of its target and on a 15 chance; otherwise it hops on.
        if (!weak.found && !(t.D() < 6 && t.Chance(15)))
        {
            // Hop: under again, toward a point around the target.
            AiSubmerge(game, unit);
            const std::int32_t x0 = UnitsGetX(unit), y0 = UnitsGetY(unit);
            // A stored point still 2 or more away is kept and approached again; a new one is drawn
            // only after arrival or when none is set.
            if (hx != 0 && hy != 0 && AiGetDistanceToPoint(unit, hx, hy) >= 2)
            {
                CollisnPoint p{hx, hy};
                // The stored point is moved to a free spot, looked for in the target's room first
                // and then in the monster's own. If both fail, the old point stands.
                if (CollisnFindFreeSpot(UnitsGetRoom(target), &p, UnitsGetSizeX(unit), 0xFFFF, 0) ||
                    CollisnFindFreeSpot(UnitsGetRoom(unit), &p, UnitsGetSizeX(unit), 0xFFFF, 0))
                    hx = p.x, hy = p.y;
                --hops;
                t.MoveParams(7, 0, 0);
                t.OrWait(AiTaticsStartModeNearXY(game, unit, hx, hy, MONMODE_SKILL1), 12);
                t.Again(12);
                return 0;
            }
            // The scatter around the target narrows as hops run out: 24 hops give offsets from -32
            // to 31, 2 hops give -10 to 9. Since hops is at least 2 here, s is positive and valid
            // as a divisor.
            const std::int32_t s = 2 * hops + 16, o = -8 - hops;
            std::int32_t x = UnitsGetX(target) + o + static_cast<std::int32_t>(SeedStep(&unit->seed) % s);
            std::int32_t y = UnitsGetY(target) + o + static_cast<std::int32_t>(SeedStep(&unit->seed) % s);
            // The minimum hop length follows the scatter but stops at 36, reached from 10 hops up;
            // with 2 hops it is 20.
            const std::int32_t m = std::clamp(s, 12, 36);
            // A point too close to the monster is pushed outward a step at a time, which keeps
            // hops from becoming tiny. The guard bounds the loop at 64 steps.
            for (int guard = 0; guard < 64 && AiGetDistanceToPoint(unit, x, y) < m; ++guard)
            {
                x = sStep(x, x0), y = sStep(y, y0);
                // sStep cannot leave the monster's own position, so a point exactly there gets a
                // diagonal nudge first.
                if (x == x0 && y == y0)
                    x = x0 + 1, y = y0 + 1;
            }
            hx = x, hy = y;
            t.MoveParams(1, 0, 0);
            t.OrWait(AiTaticsStartModeNearXY(game, unit, hx, hy, MONMODE_SKILL1), 12);
            t.Again(12);
            --hops;
            return 0;
        }
        surface = true;
    }
    if (surface)
    {
        hops = 1;
        if (AiEmerge(game, unit))
        {
            AiTaticsKeepDistance(game, unit, target, MONMODE_SKILL2, 2, 3);
            t.Again(12);
            hops = -1;
            return 0;
        }
        // Surfacing failed: 8 sends the next think below again, with up to seven more hops before
        // the count reaches 1. This think still goes on to the fight.
        hops = 8;
        t.Again(12);
    }
    // On the surface (a failed surfacing fights on as if up).
    const std::int32_t p = surface ? 1 : hops;
    if (t.Melee())
    {
        if (t.Chance(t.P(1)))
            t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, target), t.P(2));
        else
            t.Again(t.P(2));
        return 0;
    }
    // Right after surfacing, at -1, this idle roll is skipped, so the first think out of melee
    // range moves.
    if (p != -1 && t.Roll() >= t.P(5))
        return t.Again(t.P(2)), 0;
    if (t.Roll() >= t.P(4))
        t.OrWait(AiTaticsWalkToKeepDistance(game, unit, target, 9, 0), 12);
    else
        t.OrWait(AiTaticsSidestepToUnit(game, unit, target, 6, 0), 12);
    // Back to 0, which allows the next dive; after a failed surfacing the 8 must survive.
    if (!surface)
        hops = 0;
    t.Again(12);
    return 0;
}

// Phases 0 and 4 withdraw, 1 stays in the skill modes, 3 fights and 2 is the pause after fleeing a
// hit. Low life leads from 2 or 3 to 4. The regeneration bonus is added on withdrawing and removed
// on leaving phase 1.
std::int32_t AiThink29(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(1);
    std::int32_t& count = t.Param(2);
    std::int32_t& boost = t.Param(3);
    const std::int32_t life = AiGetLifePercent(unit);
    // True only if life is below P(1) and the walk away started. When the walk fails the phase
    // stays and the monster fights on.
    const auto backOff = [&](std::int32_t n)
    { return life < t.P(1) && AiTaticsWalkAwayFromUnit(game, unit, t.T(), n, 0); };
    switch (phase)
    {
    case 0:
    case 4:
    {
        t.StartNoUnit(MONMODE_SKILL3, 8);
        t.Again(8);
        phase = 1, count = 0;
        const std::int32_t s = StatsGetUnitStat(unit, kStatLifeRegen, 0);
        // With P(5) = 4 and a regeneration of 16 the bonus is 8, giving 24. The amount is stored
        // because it could not be worked out again from the raised stat.
        boost = s == 0 ? 0 : t.P(5) * s / 8;
        if (s != 0)
            StatsSetUnitStat(unit, kStatLifeRegen, s + boost, 0);
        return 0;
    }
    case 1:
        // It stays for at least two rounds of the skill mode, then leaves when something is close
        // or has hit it. A target 7 to 13 away draws it out only at 51 percent life or more.
        if (count >= 2 && (t.Melee() || t.D() < 7 || AiWasJustHit(unit) || (t.D() <= 13 && life >= 51)))
        {
            // Subtracting from the current value keeps other changes made to the stat meanwhile.
            // Zeroing boost afterwards prevents a second subtraction.
            if (boost != 0)
                StatsSetUnitStat(unit, kStatLifeRegen, StatsGetUnitStat(unit, kStatLifeRegen, 0) - boost, 0);
            boost = 0;
            t.StartNoUnit(MONMODE_SKILL2, 6);
            t.Again(6);
            phase = 3;
            return 0;
        }
        t.StartNoUnit(MONMODE_SKILL4, count == 0 ? 10 : 15);
        t.Again(count == 0 ? 10 : 15);
        ++count;
        return 0;
    case 2:
        if (backOff(15))
            return phase = 4, 0;
        if (t.Chance(33))
            return t.Walk(), phase = 3, 0;
        if (t.Roll() > 14)
            return t.Wait(10), 0;
        t.OrWait(AiTaticsWalkRandomly(game, unit, 6), 10);
        return 0;
    case 3:
        if (backOff(15))
            return phase = 4, 0;
        if (!t.Melee())
            return t.Walk(), 0;
        // count is still 2 or more from phase 1, so the first blow after coming back is ATTACK2;
        // clearing it makes that a single opening strike.
        if (count > 0)
        {
            count = 0;
            return t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, t.T()), 10), 0;
        }
        if (AiWasJustHit(unit) && t.Chance(t.P(2)) && AiTaticsWalkAwayFromUnit(game, unit, t.T(), 12, 0))
            return phase = 2, 0;
        if (t.Roll() >= t.P(3))
            return t.Wait(10), 0;
        t.OrWait(
            AiTaticsStartModeOnUnit(game, unit, t.Roll() >= t.P(4) ? MONMODE_ATTACK1 : MONMODE_ATTACK2, t.T()),
            10);
        return 0;
    // Catches a phase outside 0 to 4 and steers it back: to the fight when the target is within
    // 15, otherwise to withdrawal.
    default:
        if (t.D() < 15)
            return t.Walk(), phase = 3, 0;
        phase = 4;
        t.Wait(15);
        return 0;
    }
}

// In phase 4 the monster withdraws instead of taking the special state, and during SKILL4 it only
// asks for another think. In other cases the state from the control record is applied.
std::int32_t AiSwitch29(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(1);
    if (unit->mode == MONMODE_SKILL4)
        return phase = 1, t.Again(1), 0;
    if (phase != 4)
    {
        AiSetSpecialState(game, unit, context->controlRecord, context->controlRecord->specialState);
        t.Wait(1);
        return 0;
    }
    // This way into phase 1 adds no regeneration; boost is 0 since the last exit, so leaving
    // subtracts nothing.
    phase = 1;
    t.StartNoUnit(MONMODE_SKILL3, 1);
    return 0;
}

// phase is 1 while under and 2 while up; other values are the start, settled by the middle block.
// under counts thinks spent below.
std::int32_t AiThink52(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(3);
    std::int32_t& under = t.Param(2);
    // Call it only after AiEmerge returned 1, so the skill is cast by a unit that is already back
    // on the surface.
    const auto rise = [&]
    {
        t.Cast(2, unit);
        phase = 2;
    };
    if (phase == 1)
    {
        if (t.HasSkill(2) && t.D() < t.P(8) && AiEmerge(game, unit))
            return rise(), 0;
        // After 65 thinks below, a target within 20 is enough, so it does not wait forever for one
        // to come within P(8).
        if (t.HasSkill(2) && t.D() < 20 && under >= 65 && AiEmerge(game, unit))
            return rise(), 0;
        // A failed AiEmerge above has already set the in-play flags; submerging again takes them
        // off.
        AiSubmerge(game, unit);
        t.Again(24);
        phase = 1, ++under;
        return 0;
    }
    if (phase != 2)
    {
        if (t.HasSkill(1) && t.T() && t.D() >= 13)
        {
            t.Cast(1, t.T());
            t.Again(8);
            phase = 1;
            AiSubmerge(game, unit);
            return 0;
        }
        if (t.HasSkill(2) && AiEmerge(game, unit))
            return rise(), 0;
        // AiEmerge also returns 0 for a monster that was never under. That one enters the fighting
        // phase here, once its tile is free of the 0xC01 bits.
        if (DungeonRoom* room = UnitsGetRoom(unit);
            room && CollisnGetMaskAt(room, UnitsGetX(unit), UnitsGetY(unit), 0xC01) == 0)
            phase = 2;
        t.Wait(12);
        return 0;
    }
    if (!t.T())
        return t.Again(32), 0;
    const std::int32_t r1 = t.Roll();
    // The seed is saved between the two rolls. Branches decided by r1 alone put it back before
    // acting, so the unused second roll does not shift the random numbers that follow.
    Seed after = unit->seed;
    const std::int32_t r2 = t.Roll();
    if (t.Melee())
    {
        if (r1 < t.P(2))
            return unit->seed = after, t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, t.T()), 10),
                   0;
        if (r2 < t.P(1))
            return t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, t.T()), 10), 0;
        if (t.Roll() >= t.P(3))
            return t.Again(t.P(7)), 0;
        return t.Sidestep(3), 0;
    }
    // Beyond P(6) only r1 matters: at P(4) or more it closes in to 4, below that it sidesteps.
    if (t.D() >= t.P(6))
    {
        unit->seed = after;
        if (r1 >= t.P(4))
            t.OrWait(AiTaticsWalkToUnitWithin(game, unit, t.T(), 4), 10);
        else
            t.Sidestep(3);
        return 0;
    }
    if (r1 < t.P(5))
        return unit->seed = after, t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, t.T()), 10), 0;
    if (r2 >= t.P(4))
        return t.Again(t.P(7)), 0;
    t.Sidestep(4);
    return 0;
}

std::int32_t AiSwitch52(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(3);
    const std::uint32_t wanted = context->controlRecord->specialState;
    // With skill 1 and a target, a surfaced monster dives instead of taking the state, except for
    // states 10 and 11. In phases 0 and 1 the state is applied directly.
    if (wanted != 10 && wanted != 11 && t.HasSkill(1) && phase >= 2 && t.T())
    {
        t.Cast(1, t.T());
        phase = 1;
        AiSubmerge(game, unit);
        return 0;
    }
    AiSetSpecialState(game, unit, context->controlRecord, wanted);
    t.Again(1);
    return 0;
}
