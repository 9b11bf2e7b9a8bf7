// Skilled fighters: hand-to-hand monsters that also charge or leap at range, use special
// strikes in melee or keep an aura on themselves, from their monstats skill columns.
#include <initializer_list>
#include <utility>

#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_modes.h"
#include "tables/data_tbls.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
// Runs fighters that mix plain melee attacks with the skills in their monstats columns. Most rows
// split on Melee(): in reach they roll between skills, strikes and waits, and out of reach they
// close in, charge or cast. CastFirst tries skill columns in order of preference, and its false
// result sends the caller on to a fallback. Rows 16 and 142 share the charge helpers, which must
// be used as a pair: the state a charge sets is cleared at the start of a later think. Other rows
// use Param(1) to remember how the monster came into reach or how long it must rest.
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;
constexpr int kComponentS3 = 10;
// Marks an empty state link in a skill record; sAuraStateOf turns it into -1.
constexpr std::uint16_t kNoLink = 0xFFFF;

struct Think : AiThinkView
{
    void WalkUp() const { AiTaticsWalkToUnitEx(game, unit, T(), kWalkFlags); }
    bool Usable(int n, Unit* u, std::int32_t x, std::int32_t y) const
    {
        return MonsterCheckSkillUsable(game, unit, SkillId(n), u, x, y) != 0;
    }
    // Casts the first set column among those given whose roll passes; false when none did.
    bool CastFirst(std::initializer_list<std::pair<int, std::int32_t>> columns) const
    {
        // HasSkill stands first, so an unset column costs no roll. Each column is reached only
        // when those before it failed: three set columns at 50 each are cast 50, 25 and 12.5 times
        // in 100.
        for (const auto& [n, chance] : columns)
            if (HasSkill(n) && Chance(chance))
                return Cast(n, T()), true;
        return false;
    }
    // Falls back to a range of 1 when the monster has no monstats2 record.
    std::uint8_t MeleeRange() const { return context->monStats2 ? context->monStats2->nMeleeRng : 1; }
};

// Rows 16 and 142 mark the time their skill runs: aip6 0 no state, 2 state 91, else 90.
std::int32_t sSkillState(std::int32_t aip6) { return aip6 == 0 ? -1 : aip6 == 2 ? 91 : 90; }

// Out-of-reach half of rows 16 and 142. The charge needs the skill, a target nearer than P(2), a
// passed roll and a usable skill, tested in that order so that the costlier check comes last.
// Otherwise it is an even choice between walking up and waiting.
void sChargeOrApproach(const Think& t)
{
    Unit* target = t.T();
    if (t.HasSkill(1) && t.D() < t.P(2) && t.Chance(t.P(1)) &&
        t.Usable(1, target, UnitsGetX(target), UnitsGetY(target)))
    {
        t.Cast(1, target);
        if (const std::int32_t s = sSkillState(t.P(6)); s >= 0)
            StatesSetUnitState(t.unit, s, 1);
        // Tells sClearSkillState that there may be a state to take off.
        t.Param(1) = 1;
        return;
    }
    if (t.Chance(50))
        t.WalkUp();
    else
        t.Wait(t.P(5));
}

// Has to run before anything else in a think, or the state of a finished charge would stay on.
// Param(1) is not reset, so after the first charge every think clears the state. The P(6) test
// keeps the -1 of sSkillState from being used as a state number.
void sClearSkillState(const Think& t)
{
    if (t.Param(1) && t.P(6) != 0)
        StatesSetUnitState(t.unit, sSkillState(t.P(6)), 0);
}

// The state a skill keeps on its user, or on its target, when the skill is valid; -1 without.
std::int32_t sAuraStateOf(std::int32_t skill, bool onTarget)
{
    // Rejects an unset or out-of-range skill before the table lookup, so callers may pass a
    // column's id without checking it.
    if (skill < 0 || skill >= DataTblsGetSkillsCount())
        return -1;
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    const std::uint16_t s = row ? (onTarget ? row->wAuratargetstate : row->wAurastate) : kNoLink;
    return s == kNoLink ? -1 : static_cast<std::int16_t>(s);
}
} // namespace

std::int32_t AiSkillAuraState(std::int32_t skill) { return sAuraStateOf(skill, false); }
std::int32_t AiSkillTargetAuraState(std::int32_t skill) { return sAuraStateOf(skill, true); }

// In reach, P(3) decides whether it attacks at all and P(4) which of the two attacks it is.
std::int32_t AiThink16(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    sClearSkillState(t);
    if (t.Melee())
    {
        if (t.Chance(t.P(3)))
            t.Chance(t.P(4)) ? t.Strike(t.T()) : t.StartA2(t.T());
        else
            t.Wait(t.P(5));
        return 0;
    }
    sChargeOrApproach(t);
    return 0;
}

// Differs from row 16 by a strike from a distance, allowed inside P(7) and spaced by a cooldown in
// Param(2).
std::int32_t AiThink142(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    sClearSkillState(t);
    if (t.Melee())
    {
        t.Chance(t.P(3)) ? t.StartA2(t.T()) : t.Wait(t.P(5));
        return 0;
    }
    if (t.D() < t.P(7) && t.Chance(t.P(4)))
    {
        // The ranged strike's cooldown holds through the frame it names.
        if (t.Param(2) >= t.Frame())
            return t.Wait(t.P(5)), 0;
        t.Strike(t.T());
        // At frame 100 with P(8) = 25 this stores 125, so the strike is held through 125 and can
        // return at 126.
        t.Param(2) = t.Frame() + t.P(8);
        return 0;
    }
    sChargeOrApproach(t);
    return 0;
}

// The skill is tried below distance 5, before the melee test, so it can replace a melee attack
// too. From 11 on the monster walks to near the target; between those it walks up, sidesteps or
// waits, and P(4) is rolled only after P(3) has failed.
std::int32_t AiThink17(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.HasSkill(1) && t.D() < 5 && t.Chance(t.P(1)) && t.Usable(1, t.T(), 0, 0))
        return t.Cast(1, t.T()), 0;
    if (t.Melee())
    {
        t.Chance(t.P(2)) ? t.StartA2(t.T()) : t.Wait(10);
        return 0;
    }
    if (t.D() >= 11)
    {
        t.MoveParams(0, 75, 0);
        t.OrWait(AiTaticsWalkNearUnit(game, unit, t.T(), 5), 10);
    }
    else if (t.Chance(t.P(3)))
        t.WalkUp();
    else if (t.Chance(t.P(4)))
        t.OrWait(AiTaticsSidestepToUnit(game, unit, t.T(), 4, 0), 10);
    else
        t.Wait(10);
    return 0;
}

std::int32_t AiThink34(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Melee())
    {
        if (!t.CastFirst({{1, t.P(1)}}))
            t.Strike(t.T());
        return 0;
    }
    if (t.Chance(t.P(2)))
        return t.Wait(5), 0;
    if (t.Chance(t.P(3)))
    {
        if (t.CastFirst({{1, t.P(4)}}))
            return 0;
        // Skill 2 needs no roll of its own: it takes over whenever skill 1 is unset or fails its
        // P(4) roll.
        if (t.HasSkill(2))
            return t.Cast(2, t.T()), 0;
    }
    t.MoveParams(1, 0, 0);
    t.WalkUp();
    return 0;
}

// Param(1) records a run begun from beyond P(5). The first think in reach after such a run attacks
// without the P(2) roll, then clears the mark, so later attacks have to pass it.
std::int32_t AiThink36(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const std::uint8_t range = t.MeleeRange();
    const auto runIn = [&]
    {
        t.MoveParams(13, 100, 0);
        t.OrWait(AiTaticsRunToUnitWithin(game, unit, t.T(), range), 10);
    };
    if (t.D() > t.P(5))
    {
        // The stop distance is set on the path before the run is asked for, so that the run ends
        // at melee range.
        if (DynamicPath* path = UnitsGetPath(unit))
            PathSetStopDistance(path, range);
        runIn();
        t.Param(1) = 1;
        return 0;
    }
    if (t.Melee())
    {
        if (t.Param(1) == 0 && t.Roll() >= t.P(2))
            return t.Wait(t.P(3)), 0;
        t.Param(1) = 0;
        if (!t.CastFirst({{1, t.P(6)}, {2, t.P(7)}, {3, t.P(8)}}))
            t.Strike(t.T());
        return 0;
    }
    if (!t.Chance(t.P(1)))
        return t.Wait(t.P(3)), 0;
    if (DynamicPath* path = UnitsGetPath(unit))
        PathSetStopDistance(path, range);
    if (t.Roll() >= t.P(4))
        t.OrWait(AiTaticsWalkToUnitWithin(game, unit, t.T(), 3), 10);
    else
        runIn();
    return 0;
}

// Param(1) is 0 while out of reach and 1 once it has attacked. The first think in reach therefore
// attacks for certain, and the following ones only when the P(1) roll passes.
std::int32_t AiThink39(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Melee())
    {
        if (t.Param(1) && t.Roll() >= t.P(1))
            return t.Wait(t.P(2)), 0;
        t.Param(1) = 1;
        if (!t.CastFirst({{1, t.P(5)}, {2, t.P(6)}}))
            t.Strike(t.T());
        return 0;
    }
    t.Param(1) = 0;
    t.Chance(t.P(3)) ? t.WalkUp() : t.Wait(t.P(4));
    return 0;
}

std::int32_t AiThink44(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Repeats at each think until the unit has a right skill. Adding comes before selecting, as a
    // skill must be owned before it can be chosen.
    if (t.HasSkill(4) && !UnitsGetRightSkill(unit))
    {
        // The skill code grants and selects; without it the monster goes on without the skill.
        const MonsterSkillHooks& hooks = MonstersGetSkillHooks();
        if (hooks.addSkill)
            hooks.addSkill(unit, t.SkillId(4), t.P(1));
        if (hooks.selectSkill)
            hooks.selectSkill(unit, t.SkillId(4));
    }
    if (!t.Melee())
    {
        if (!t.CastFirst({{1, t.P(5)}}))
        {
            t.MoveParams(13, 0, 0);
            t.WalkUp();
        }
        return 0;
    }
    // Skill 3 is preferred to skill 2 here; the list order counts, not the column number.
    if (t.CastFirst({{3, t.P(2)}, {2, t.P(3)}}))
        return 0;
    t.Roll() >= t.P(4) ? t.Strike(t.T()) : t.StartA2(t.T());
    return 0;
}

std::int32_t AiThink73(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // No HasSkill test is needed, as AiSkillAuraState gives -1 for an invalid skill. The check for
    // the state itself stops the monster from recasting an aura it already has.
    if (const std::int32_t aura = AiSkillAuraState(t.SkillId(2));
        aura >= 0 && !StatesHasState(unit, aura) && AiGetLifePercent(unit) < t.P(1) && t.Chance(t.P(2)))
        return t.Cast(2, nullptr), 0;
    if (t.Melee())
    {
        t.Chance(t.P(3)) ? t.Strike(t.T()) : t.Wait(t.P(4));
        return 0;
    }
    // A reference into the monster's stored parameters, so the rest lasts between thinks. It
    // counts thinks, not frames, and those spent in melee or on the aura do not count.
    std::int32_t& rest = t.Param(1);
    // A target nearer than P(5) restarts a finished rest, which keeps skill 1 for longer distances
    // as long as P(6) is above 0.
    if (t.D() < t.P(5) && rest < 1)
        rest = t.P(6);
    const MonsterServerData* data = MonsterGetData(unit);
    const bool castsFirst = !data || data->base.components[kComponentS3] < 4;
    if (t.HasSkill(1) && rest == 0 && castsFirst)
    {
        t.Cast(1, t.T());
        // With P(6) = 3 the next three counting thinks bring it to 2, 1 and 0, and the fourth may
        // cast again.
        rest = t.P(6);
        return 0;
    }
    if (rest > 0)
        --rest;
    if (t.Chance(t.P(7)))
    {
        const std::int32_t s = t.Roll();
        // The roll's lowest bit makes the last value 6 or 7, so walks vary a little.
        t.MoveParams(2, 0, 6 + (s & 1));
        t.WalkUp();
    }
    else if (t.D() < t.P(8))
        t.OrWait(AiTaticsSidestepToUnit(game, unit, t.T(), 3, 0), 15);
    else
        t.Wait(15);
    return 0;
}
