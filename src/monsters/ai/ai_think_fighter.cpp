// Fighters with one habit each: a caster bound to the partners of its chain (126), a wanderer
// in a band (127), a plain fighter with one skill (130), one that punishes a target standing
// still (136), one that strengthens its allies (137), one tied to the unit it serves (139) and
// one that thinks on a fixed beat (141).
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/monster_class.h"
#include "model/paths/line_trace.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "monsters/ai/ai_late_hooks.h"
#include "tables/seed.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_armed.h"
#include "monsters/ai/ai_think_view.h"
#include "server/combat/damage.h"
#include "server/game_tasks.h"
#include "server/server_units.h"
#include "server/server_units_at.h"
#include "server/unit_anim_events.h"

namespace
{
// Row 126's skills by the index it keeps.
constexpr std::int32_t kChainSkills[5] = {287, 288, 303, 304, 305};
// The dead partner that is looked for has a class id 19 below that of the monster asking.
constexpr std::int32_t kChainPartnerClassOffset = 19;
constexpr int kChainSteps = 3;
constexpr std::uint32_t kFreeSpotMask = 0x805;
constexpr std::int32_t kStandingSkill = 284;
constexpr std::int32_t kStrengthenSkill = 300;
constexpr std::uint32_t kWandererList = 8;

std::int32_t sRollMod(Unit* unit, std::int32_t n)
{
    // A bound of zero or less gives 0 and leaves the seed unstepped, so the modulo can't divide by
    // zero. Otherwise the result runs from 0 to n - 1.
    return n > 0 ? static_cast<std::int32_t>(SeedStep(&unit->seed) % static_cast<std::uint32_t>(n)) : 0;
}

struct State110Search
{
    Unit* found;
};

// A candidate counts when it is not the searcher, the hook accepts it and it stands within 26.
// With the hook unset nobody qualifies, and s137 then falls through to its retreat or wait.
int sCbState110Candidate(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data)
{
    const AiLateHooks& hooks = AiGetLateHooks();
    if (!unit || unit == searcher || !hooks.canReceiveState110 || !hooks.canReceiveState110(game, unit) ||
        AiGetUnitDistance(searcher, unit) > 26)
        return 0;
    static_cast<State110Search*>(data)->found = unit;
    return 1;
}

void s126(const AiThinkView& t)
{
    // These are references into the stored parameters, so the skill index, the casts left on it
    // and the frame of the last cast carry over from one think to the next.
    std::int32_t& skill = t.Param(1);
    std::int32_t& left = t.Param(2);
    std::int32_t& last = t.Param(3);
    // The first think checks the partner without a roll, because the left operand already decides.
    // Later thinks check it on rolls 0 to 2 out of 100, so the room lookups stay rare.
    if (last == 0 || static_cast<std::int32_t>(SeedStep(&t.unit->seed) % 100) <= 2)
    {
        if (AiIsChainPartnerDead(t.game, t.unit))
        {
            AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_DEATH, t.T());
            return;
        }
        // Zero means not yet checked. Setting 1 ends the forced check without putting off the
        // first cast much, as real frame numbers are stored only after a cast.
        if (last == 0)
            last = 1;
    }
    // With the last cast at frame 1000 and P(2) at 50, casting opens at frame 1050. The chance is
    // rolled only once the time has passed and there is a target.
    if (t.Frame() - (last + t.P(2)) >= 0 && t.T() && t.Chance(t.P(1)))
    {
        // A drawn skill serves P(5) + 1 casts: with P(5) at 2 the draw sets left to 2, two more
        // casts bring it to 0, and the next one draws again.
        if (left < 1)
            skill = sRollMod(t.unit, 5), left = t.P(5);
        else
            --left;
        const std::int32_t spread = t.P(4);
        // Each axis is moved by -spread to spread - 1, so a spread of 5 gives -5 to 4. The braces
        // fix the order of the rolls: x first, then y.
        CollisnPoint p{UnitsGetX(t.T()) - spread + sRollMod(t.unit, 2 * spread),
                       UnitsGetY(t.T()) - spread + sRollMod(t.unit, 2 * spread)};
        // Failing here leaves last untouched, so the next think may try again without the full
        // delay.
        if (!CollisnFindFreeSpotSpaced(UnitsGetRoom(t.unit), &p, 2, kFreeSpotMask, 3))
            return t.Wait(15);
        const std::int32_t id = kChainSkills[skill >= 0 && skill < 5 ? skill : 0];
        AiTaticsUseSkill(t.game, t.unit, MONMODE_ATTACK1, id, nullptr, p.x, p.y);
        last = t.Frame();
        return;
    }
    t.Wait(t.P(2));
}

void s127(const AiThinkView& t)
{
    if (t.unit->targetList == TARGET_LIST_NONE)
        TargetsAddToHeadList(t.game, t.unit, 0, kWandererList);
    if (t.T())
    {
        if (t.Melee())
        {
            AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, t.T());
            // This sets the next think P(1) frames on and has to follow the mode start.
            AiTaticsIdle(t.game, t.unit, t.P(1));
            return;
        }
        if (t.D() < t.P(3) && t.Chance(t.P(2)))
        {
            t.MoveParams(0, 100, 0);
            if (AiTaticsRunToUnit(t.game, t.unit, t.T()))
                return;
        }
    }
    const std::int32_t x = UnitsGetX(t.unit), y = UnitsGetY(t.unit);
    // The first walk aims 21 to 40 subtiles down the x axis and -10 to 9 off in y. Every roll goes
    // into its own local, since calls inside one argument list would have no fixed order on the
    // seed.
    const std::int32_t r1 = sRollMod(t.unit, 20), r2 = sRollMod(t.unit, 20);
    if (AiTaticsTryWalkToXY(t.game, t.unit, x - 40 + r1, y - 10 + r2))
        return;
    // When the way ahead is closed it tries one side, 21 to 40 lower or 20 to 39 higher in y, and
    // then the other side by flipping the sign of s.
    const std::int32_t s = (SeedStep(&t.unit->seed) & 1) ? -30 : 30;
    const std::int32_t r3 = sRollMod(t.unit, 20), r4 = sRollMod(t.unit, 20);
    if (AiTaticsTryWalkToXY(t.game, t.unit, x - 10 + r3, y - 10 + s + r4))
        return;
    const std::int32_t r5 = sRollMod(t.unit, 20), r6 = sRollMod(t.unit, 20);
    if (AiTaticsTryWalkToXY(t.game, t.unit, x - 10 + r5, y - 10 - s + r6))
        return;
    t.Wait(15);
}

void s130(const AiThinkView& t)
{
    if (t.Melee())
    {
        // A failed chance in melee goes straight to the wait at the end; the skill and the walk
        // belong to the branches out of melee.
        if (t.Chance(t.P(1)))
            return void(t.OrWait(AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, t.T()), 15));
    }
    else if (t.HasSkill(1) && t.D() < t.P(3) && t.Chance(t.P(4)))
        return t.Cast(1, t.T());
    else if (t.Chance(t.P(2)))
        return void(t.OrWait(AiTaticsWalkToUnitEx(t.game, t.unit, t.T(), 0), 15));
    t.Wait(15);
}

void s136(const AiThinkView& t)
{
    Unit* target = t.T();
    if (target)
    {
        if ((target->unitType == UNIT_PLAYER || target->unitType == UNIT_MONSTER) && target->mode == 1)
        {
            // The count covers consecutive thinks that find the target in mode 1. With P(2) at 3
            // the fourth such think casts and starts over; another mode resets the count, while a
            // think without a target leaves it alone.
            if (++t.Param(1) > t.P(2))
            {
                t.Param(1) = 0;
                AiTaticsUseSkill(t.game, t.unit, MONMODE_ATTACK1, kStandingSkill, target, 0, 0);
                return;
            }
        }
        else
            t.Param(1) = 0;
        // Beyond P(3) it only teleports, and a failed teleport ends in the final wait rather than
        // a walk. Walking covers the band above P(1) up to P(3).
        if (t.D() > t.P(3))
        {
            if (SUnitTeleport(t.game, t.unit, UnitsGetRoom(target), UnitsGetX(target), UnitsGetY(target), 0, 0))
                return t.Wait(25);
        }
        else if (t.D() > t.P(1) && AiTaticsWalkToUnit(t.game, t.unit, target))
            return;
    }
    t.Wait(25);
}

void s137(const AiThinkView& t)
{
    if (t.Melee())
        return void(AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, t.T()));
    State110Search s{nullptr};
    AiSearchUnits(t.game, t.unit, &s, sCbState110Candidate, 1);
    // An ally out of reach is walked to first; the skill is cast on a later think that finds it in
    // melee range. A target in melee comes before both.
    if (s.found)
    {
        if (UnitsIsInMeleeRange(t.unit, s.found, 0))
            AiTaticsUseSkill(t.game, t.unit, MONMODE_SKILL1, kStrengthenSkill, s.found, 0, 0);
        else
            AiTaticsWalkToUnit(t.game, t.unit, s.found);
        return;
    }
    if (t.D() < t.P(1))
        AiTaticsWalkAwayFromUnit(t.game, t.unit, t.T(), t.P(2), 0);
    else
        t.Wait(25);
}

void s139(const AiThinkView& t)
{
    // It can't outlive the unit it serves: with that unit gone or dead it kills itself.
    Unit* served = SUnitGetInteractUnit(t.game, t.unit);
    if (!served || SUnitIsDead(served))
        return SUnitDmgKillUnit(t.game, t.unit, nullptr, 1);
    std::int32_t& end = t.Param(3);
    // Zero means no end is set yet. With P(3) at 10 the life is 250 to 475 frames, from 25 * (10 +
    // 0 to 9), fixed on the first think and kept afterwards.
    if (end == 0)
        end = t.Frame() + 25 * (t.P(3) + sRollMod(t.unit, t.P(3)));
    else if (t.Frame() - end > 0)
        return SUnitDmgKillUnit(t.game, t.unit, nullptr, 1);
    if (t.Melee() && t.Chance(t.P(1)))
        AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, t.T());
    else
        t.Wait(t.P(2));
}

void s141(const AiThinkView& t)
{
    if (!t.T() || !t.Melee())
    {
        if (t.Chance(t.P(2)))
            AiTaticsWalkToUnit(t.game, t.unit, t.T());
    }
    else if (t.Chance(t.P(1)))
    {
        // The last operand does the casting, so the order matters: no roll without the skill and
        // no cast without the roll. If one of the three fails, the plain strike takes its place.
        if (!(t.HasSkill(1) && t.Chance(t.P(3)) &&
              AiTaticsUseSkill(t.game, t.unit, t.SkillMode(1), t.SkillId(1), t.T(), 0, 0)))
            AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, t.T());
    }
    else
        t.Wait(t.P(3));
    // The beat: the next think comes aip4 frames on whatever started.
    AiTaticsIdle(t.game, t.unit, t.P(4));
}

// The think is a template argument, so its early returns all come back here and the arming step
// runs after every one of them.
template <void (*F)(const AiThinkView&)>
std::int32_t sRun(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    F(AiThinkView{game, unit, context});
    AiKeepArmed(game, unit, 15);
    return 0;
}
} // namespace

int AiIsChainPartnerDead(SGAMEDATA* game, Unit* monster)
{
    DungeonRoom* room = UnitsGetRoom(monster);
    if (!room)
        return 0;
    std::int32_t a = 0, b = 0;
    MonstersGetChainPositionValues(monster, &a, &b);
    // The negated position values give the direction to look in. With a at -1, a room at x 100 and
    // 40 wide is followed by points at x 60, 20 and -20, one room width apart.
    a = -a, b = -b;
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    const std::int32_t cls = static_cast<std::int32_t>(monster->classId) - kChainPartnerClassOffset;
    for (int k = 1; k <= kChainSteps; ++k)
        if (SUnitIsDeadMonsterAt(game, room, c.subtileX + k * a * c.subtileWidth,
                                 c.subtileY + k * b * c.subtileHeight, cls))
            return 1;
    return 0;
}

std::int32_t AiThink126(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s126>(g, u, c); }
std::int32_t AiThink127(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s127>(g, u, c); }
std::int32_t AiThink130(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s130>(g, u, c); }
std::int32_t AiThink136(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s136>(g, u, c); }
std::int32_t AiThink137(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s137>(g, u, c); }
std::int32_t AiThink139(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s139>(g, u, c); }
std::int32_t AiThink141(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s141>(g, u, c); }
