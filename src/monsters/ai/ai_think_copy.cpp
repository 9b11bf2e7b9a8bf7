// Companions that fight with their player's own skills: row 105 mirrors the two skills its
// leader holds ready, held back by a cooldown and a fatigue meter that mana-hungry skills fill;
// rows 106 and 143 score every skill they have against the fight around them and try the best
// first, and row 106 takes a copy of every skill of its leader's class when it takes up the row.
#include <algorithm>

#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_armed.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_mods.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "model/stats/stat_ids.h"

namespace
{
// Both thinkers fall back on this skill, so sInitCopy and s105 give it to a unit that lacks it.
constexpr std::int32_t kAttackSkill = 0;
// A wSummon link of this value or of 0 counts as summoning nothing in AiCopySummonAllowed.
constexpr std::uint16_t kNoLink = 0xFFFF;
constexpr std::int32_t kChannelFunc = 19;
// Once a skill with kChannelFunc starts, s106 tries it again for up to this many further thoughts
// before choosing anew.
constexpr std::int32_t kChannelRepeats = 25;
constexpr std::uint32_t kLineMask = 4;
constexpr std::uint32_t kBossLikeFlags = 0x2 | 0x4 | 0x8;
// Compared with squared distances: 1024 is 32 units, and a unit at exactly 32 still counts.
constexpr std::int32_t kSearchReach = 1024;
// Also squared, but tested with a strict less-than, so ten units (100) is the last distance that
// counts as close.
constexpr std::int32_t kCloseReach = 101;

// A monstats aip column for a fixed difficulty (0 base, 1 (N), 2 (H)).
std::int32_t sAip(Unit* unit, int n, int difficulty)
{
    // n is 1-based like the column names, so aip8 is index 7. A unit without a row reads as 0.
    const MonStatsRecord* row = MonsterRowOf(unit);
    return row ? row->nAiParam[n - 1][difficulty] : 0;
}

// Gives 0 to 99 and advances the unit's seed, so adding, dropping or reordering a roll changes the
// later ones of the same unit.
std::int32_t sRoll(Unit* unit) { return static_cast<std::int32_t>(SeedStep(&unit->seed) % 100); }
std::int32_t sRollMod(Unit* unit, std::int32_t n)
{
    // The test keeps a zero column from becoming a modulo by zero; in that case the seed is not
    // stepped at all.
    return n > 0 ? static_cast<std::int32_t>(SeedStep(&unit->seed) % static_cast<std::uint32_t>(n)) : 0;
}

Skill* sOwn(Unit* unit, std::int32_t id)
{
    return unit ? SkillsGetSkillByIdAndOwner(unit, id, SKILLS_OWN) : nullptr;
}

std::int32_t sLevel(Unit* unit, Skill* s) { return s ? SkillsGetSkillLevel(unit, s, 1) : 0; }

// The value of the state's first aura stat in the unit's list for it: a progressive skill's
// charges.
std::int32_t sCharges(Unit* unit, const SkillsRecord* r, std::int32_t state)
{
    const StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    return list ? StatsGetListStatValue(list, r->wAurastat[0], 0) : 0;
}

std::int32_t sMeleeChance(const AiThinkView& t)
{
    // Param(3) is the record's param[2], the leader skill level stored at init. The higher it is,
    // the less often plain attacks are used: with P(3) at 50, level 10 gives 30 and level 1 gives
    // 48. The result stays within 5 to 100.
    const std::int32_t p3 = t.Param(3);
    std::int32_t c = t.P(3) - (p3 <= 1 ? 2 : 2 * p3);
    if (c <= 4)
        c = 5;
    return std::min(c, 100);
}

// The meter's two limits by aip8(H): the decay cap (x 64) and the use test's top (x 32).
std::int32_t sMeterLimit(Unit* unit, std::int32_t unit64)
{
    // A column of 10 gives a decay cap of 640 and a use top of 320. Values below 2 count as one
    // unit, values above 255 as 256.
    const std::int32_t h = sAip(unit, 8, 2);
    if (h >= 2 && h <= 255)
        return h * unit64;
    return h > 255 ? 256 * unit64 : unit64;
}

bool sHasPgsvState(Unit* unit)
{
    std::uint16_t count = 0;
    const std::uint16_t* states = DataTblsGetStatesList(STATES_LIST_PGSV, &count);
    for (std::uint16_t i = 0; states && i < count; ++i)
        if (StatesHasState(unit, states[i]))
            return true;
    return false;
}

std::int32_t sResist(Unit* unit, std::uint8_t etype)
{
    // The array order has to follow the element type numbers 0 to 5. Type 12 is read as cold, and
    // other types count as no resistance.
    static constexpr std::int32_t kStat[] = {kStatResistPhysical, kStatResistFire, kStatResistLightning,
                                             kStatResistMagic,    kStatResistCold, kStatResistPoison};
    if (etype == 12)
        return StatsGetUnitStat(unit, kStatResistCold, 0);
    return etype < 6 ? StatsGetUnitStat(unit, kStat[etype], 0) : 0;
}

void s105(const AiThinkView& t)
{
    // Clears the unit's pending AI event first, because this thought schedules the next one
    // itself, by a wait or by the action it starts.
    EventRemoveUnitEvents(t.game, t.unit, MONSTER_EVENT_AI, 0);
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    if (!leader)
        return t.Wait(100);
    const std::int32_t cap = sMeterLimit(t.unit, 64);
    std::int32_t& meter = t.Param(2);
    // Each thought drains the meter by P(4) + 1. A meter above the cap is emptied and not clamped
    // to it: with a cap of 640, 641 left after the drain becomes 0. This is the same slot that
    // AiCopyCanUseSkill fills.
    meter -= t.P(4) + 1;
    if (meter < 0 || meter > cap)
        meter = 0;
    Unit* target = t.T();
    // The target is given up when it is too far off or when the unit has strayed too far from its
    // leader, so the follow step below sees no fight to stay for.
    if (target && (t.D() > t.P(1) || UnitsGetEdgeDistance(t.unit, leader) > t.P(2)))
        target = nullptr;
    if (AiPetChooseFollowKind(t.game, t.unit, target, leader, t.Melee(), 0, 6))
        return;
    Skill* right = AiRightSkillOf(leader);
    Skill* left = AiLeftSkillOf(leader);
    if (!target || !right || !left)
        return t.Wait(25);
    const std::int32_t rightId = SkillsGetSkillId(right), leftId = SkillsGetSkillId(left);
    // The levels are set again on each thought that gets this far, so a change of the leader's
    // skills or their levels is picked up. The lookups below depend on this having been done
    // first.
    SkillsSetBaseLevel(t.unit, rightId, AiCopyGetMirrorLevel(leader, right, t.context), 0);
    SkillsSetBaseLevel(t.unit, leftId, AiCopyGetMirrorLevel(leader, left, t.context), 0);
    Skill* a = sOwn(t.unit, rightId);
    Skill* b = sOwn(t.unit, leftId);
    if (!a || !b)
        return t.Wait(25);
    // An even choice between the leader's two skills, which in melee may give way to a plain
    // attack.
    std::int32_t id = (SeedStep(&t.unit->seed) & 1) ? leftId : rightId;
    if (t.Melee() && sRoll(t.unit) < sMeleeChance(t))
        id = kAttackSkill;
    Skill* pick = sOwn(t.unit, id);
    if (!AiCopyCanUseSkill(t.game, t.unit, leader, pick, id, t.context))
    {
        // A refused left skill is swapped for the right one, and any other refused pick for the
        // left. The second check makes fresh rolls. If that fails too, the basic attack is taken
        // without a check, and learned at level 1 if it is missing.
        id = id != leftId ? leftId : rightId;
        pick = sOwn(t.unit, id);
        if (!AiCopyCanUseSkill(t.game, t.unit, leader, pick, id, t.context))
        {
            id = kAttackSkill;
            if (!sOwn(t.unit, id))
                SkillsSetBaseLevel(t.unit, id, 1, 0);
            pick = sOwn(t.unit, id);
        }
    }
    if (!pick)
        return t.Wait(25);
    // A skill of range kind 1 needs contact, so the unit closes in first. This path returns before
    // the cooldown below is set.
    if (SkillsGetRangeKind(t.unit, pick) == 1 && !t.Melee())
    {
        t.OrWait(AiTaticsRunToUnit(t.game, t.unit, target), 25);
        return;
    }
    AiTaticsUseSkill(t.game, t.unit, SkillsGetSkillModeOfUnit(t.unit, pick), id, target, 0, 0);
    const SkillsRecord* r = DataTblsGetSkillsRecord(id);
    // The delay counts as at least 1, and a third of it is added to a fixed 18 frames: a delay of
    // 30 holds the mirrored skills back for 28 frames. Param(1) is param[0], which
    // AiCopyCanUseSkill compares with the current frame.
    const std::int32_t d = std::max(r ? SkillsEvaluateCalc(t.unit, r->nDelay, id, sLevel(t.unit, pick)) : 1, 1);
    t.Param(1) = t.Frame() + 18 + d / 3;
}

// What one pass over the skill list shares. AiFillSkillCandidates fills it by position, so the
// order of the fields must match its initializer.
struct Scoring
{
    const AiThinkView& t;
    Unit* e;
    const AiTacticalCounts& counts;
    // hp is a percentage and dE a squared distance, so dE has to be compared with squares.
    std::int32_t hp, dE;
    bool p, blocked, near, close, guard;
    // Grows while the list is walked: progressive skills met earlier raise the score of type 4, 12
    // and 13 skills met later, so the order of the skill list matters.
    std::int32_t charges = 0;
};

// One skill's entry of the table: false when it has none.
bool sScore(Scoring& s, Skill* skill, std::int32_t id, AiSkillCandidate* out)
{
    const SkillsRecord* r = DataTblsGetSkillsRecord(id);
    if (!r)
        return false;
    Unit* self = s.t.unit;
    const std::int32_t lv = sLevel(self, skill);
    // The base worth shared by the scored types. Required level 24, skill level 10, no bonus and
    // 50 resistance give 6 + 10 - 5 = 11.
    const std::int32_t b = r->nReqlevel / 4 + lv + r->nAibonus - sResist(s.e, r->nEType) / 10;
    const std::int32_t aip1 = sAip(self, 1, 0), aip1N = sAip(self, 1, 1), aip1H = sAip(self, 1, 2);
    // Random noise below aip2, rolled anew at each call; a zero column gives none.
    auto rnd = [&] { return sRollMod(self, sAip(self, 2, 0)); };
    // The base for type 4 and 12 skills: 10 less when the enemy is beyond aip1 units, 10 more when
    // it is close.
    const std::int32_t s4 = (s.dE <= aip1 * aip1 ? b : b - 10) + aip1N + (s.close ? 10 : 0);
    const std::int32_t aura = AiSkillAuraState(id), targetAura = AiSkillTargetAuraState(id);
    const bool carries = aura > 0 && StatesHasState(self, aura);
    const bool progressive = DataTblsSkillHasFlag(r, SKILLS_FLAG_PROGRESSIVE);
    auto inRange = [&]
    {
        // The range is tested only when wSrvmissile has no record and wSrvmissilea has one. A
        // range of 21 then requires dE below 400, that is, less than 20 units.
        const MissilesRecord* a = DataTblsGetMissilesRecord(r->wSrvmissilea);
        if (DataTblsGetMissilesRecord(r->wSrvmissile) || !a)
            return true;
        return s.dE < (a->nRange - 1) * (a->nRange - 1);
    };
    *out = AiSkillCandidate{s.e, id, 0, 0, 0};
    // A type without a case gets no entry, so such a skill is never a candidate.
    switch (r->nAitype)
    {
    case 1:
        // A state already carried is not cast again. Having another state of the same group turns
        // the bonus of 10 into a penalty of 10, which makes swapping one for the other rare.
        if (carries)
            return false;
        out->target = nullptr;
        out->score = b - (s.near ? 6 : 0) + (AiHasOtherStateOfGroup(self, aura) ? -10 : 10) + rnd();
        return true;
    case 2:
        if (carries || (targetAura > 0 && StatesHasState(s.e, targetAura)))
            return false;
        out->score = b - (s.near ? 10 : 0) + rnd();
        return true;
    case 3:
    {
        // Favours a crowd of enemies: with two kin and nobody near, four enemies give b + 3 before
        // noise, while two give b - 13. More than five kin cost two points each.
        const std::int32_t kin = s.counts.kinCount, enemies = s.counts.enemyCount;
        out->score =
            b - (kin > 5 ? 2 * kin : 0) - (s.near ? 7 : 0) - (enemies < 3 ? 10 : 0) + 3 * enemies - 9 + rnd();
        return true;
    }
    case 4:
        if (progressive)
        {
            const std::int32_t c = carries ? sCharges(self, r, aura) : 0;
            // Added before the limit test, so a skill that is full at three charges drops out
            // itself but still lifts the finishers after it.
            s.charges += c;
            if (c >= 3)
                return false;
            out->score = aip1H + s4 + rnd();
            return true;
        }
        // With aip1(H) set and s.p false the skill loses 10. Otherwise it gains 3 plus 4 for each
        // charge, so three charges are worth 15.
        out->score = (aip1H > 0 && !s.p ? -10 : 4 * s.charges + 3) + s4 + rnd();
        return true;
    case 5:
    case 11:
        // These types need an unblocked line to the enemy. Type 11 differs from type 5 only by 3
        // points for each enemy counted.
        if (s.blocked || !inRange())
            return false;
        out->score = b - (s.near ? 5 : 0) - (s.dE < 26 ? 5 : 0) - (s.p ? 5 : 0) + rnd() +
                     (r->nAitype == 11 ? 3 * s.counts.enemyCount : 0);
        return true;
    case 6:
        // Never a candidate; scoring it may instead make it the left skill, as a side effect. The
        // odds are 20 in 100 while there is no left skill and 6 in 100 when one would be replaced.
        if (AiLeftSkillOf(self) ? sRoll(self) <= 5 : sRoll(self) < 20)
            SkillsSetLeftSkill(self, id, SKILLS_OWN);
        return false;
    case 7:
        // Held back until hit points are at 66 percent or less.
        if (s.hp > 66)
            return false;
        out->target = nullptr;
        out->score = b + (s.hp < 45 ? 20 : 10) + rnd();
        return true;
    case 8:
        if (s.hp > 66)
            return false;
        out->target = nullptr;
        // Scales the score where type 7 adds to it: at 40 percent hit points, a b of 12 without
        // noise becomes 48 here and 32 there.
        out->score = (b + rnd()) * (s.hp < 45 ? 4 : 2);
        return true;
    case 12:
    {
        // A monster must have a drain value of at least 25 for this difficulty. Targets that are
        // not monsters skip the test.
        if (s.e->unitType == UNIT_MONSTER)
        {
            const MonStatsRecord* row = MonsterRowOf(s.e);
            if (!row || row->nDrain[MonsterDifficultyColumn(s.t.game)] < 25)
                return false;
        }
        if (progressive)
        {
            const std::int32_t c = carries ? sCharges(self, r, aura) : 0;
            s.charges += c;
            if (c >= 3)
                return false;
        }
        // The two bonuses add up: below 50 percent hit points the skill gains 20, between 50 and
        // 74 it gains 8.
        out->score = s4 + rnd() + (s.hp < 75 ? 8 : 0) + (s.hp < 50 ? 12 : 0);
        return true;
    }
    case 13:
    {
        const std::int32_t a = aip1N + b + (aip1H > 0 && !s.p ? -5 : s.charges);
        Unit* lne = s.counts.leaderNearestEnemy;
        // guard is set only when there is a leaderNearestEnemy, so lne is not null here. The skill
        // is then aimed at that enemy instead of s.e and gains 20, which brings the unit to its
        // leader's aid.
        if (s.guard && AiGetSquaredDistance(self, lne) >= 26)
        {
            out->target = lne;
            out->score = a + 20 + rnd();
            return true;
        }
        // Otherwise the skill is no use against an enemy nearer than five units, and gains 10
        // beyond 18 units (324 squared).
        if (s.dE < 25)
            return false;
        out->score = a + (s.dE > 324 ? 10 : 0) + rnd();
        return true;
    }
    default:
        return false;
    }
}

// The searcher's side, taken once for a whole search of the counts.
struct TacticalScan
{
    // Points at the caller's counts, which must outlive the search.
    AiTacticalCounts* counts;
    SUnitAttackSide side;
    std::int32_t alignment;
};

TacticalScan sTacticalScanOf(SGAMEDATA* game, Unit* monster, AiTacticalCounts* counts)
{
    return {counts, SUnitGetAttackSide(game, monster), StatsGetUnitAlignment(monster)};
}

void sCountTactical(SGAMEDATA* game, Unit* monster, Unit* unit, const TacticalScan& scan)
{
    AiTacticalCounts* c = scan.counts;
    if (unit == monster || SUnitIsDead(unit))
        return;
    // Allies of these base classes are counted as kin and go no further. Other allies fall through
    // to the attack check below.
    if (unit->unitType == UNIT_MONSTER && UnitsIsSameSideAlignment(scan.alignment, StatsGetUnitAlignment(unit)))
    {
        const std::int32_t base = MonsterBaseClassOf(unit);
        if ((base >= 410 && base <= 413) || base == 415 || base == 416)
        {
            ++c->kinCount;
            return;
        }
    }
    if (!(unit->flags & UNITFLAG_TARGETABLE) || !SUnitCanAttackFromSide(game, scan.side, unit))
        return;
    // Done before the reach test further down, so the leader's nearest enemy may lie outside the
    // searcher's own 32 units.
    if (c->leader)
    {
        const std::int32_t d = AiGetSquaredDistance(c->leader, unit);
        if (d < kCloseReach)
            ++c->leaderCloseCount;
        if (d < c->leaderNearestDistance)
            c->leaderNearestDistance = d, c->leaderNearestEnemy = unit;
    }
    const std::int32_t d = AiGetSquaredDistance(monster, unit);
    if (d > kSearchReach)
        return;
    ++c->enemyCount;
    if (d < kCloseReach)
        ++c->closeCount;
    if (d < c->nearestDistance)
        c->nearestDistance = d, c->nearestEnemy = unit;
    // The last boss-like enemy found overwrites earlier ones; distance plays no part.
    if (AiIsBossLikeTarget(monster, unit))
        c->bossLikeEnemy = unit;
}

int sCbTacticalScan(SGAMEDATA* game, Unit* monster, Unit* unit, void* data)
{
    sCountTactical(game, monster, unit, *static_cast<const TacticalScan*>(data));
    return 0;
}

void s106(const AiThinkView& t)
{
    if (!t.unit->skills)
        return t.Wait(100);
    EventRemoveUnitEvents(t.game, t.unit, MONSTER_EVENT_AI, 0);
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    Unit* target = t.T();
    const int melee = t.Melee();
    const std::int32_t far = sAip(t.unit, 2, 2);
    // Far from the leader, following comes before anything else, and no target is passed, so the
    // current fight is not weighed.
    if (leader && AiGetSquaredDistance(leader, t.unit) > far * far &&
        AiPetChooseFollowKind(t.game, t.unit, nullptr, leader, melee, 0, 6))
        return;
    // Param(1) and Param(2) hold the remaining repeats and the skill being repeated. Row 105 uses
    // the same slots for its cooldown and meter.
    std::int32_t& repeats = t.Param(1);
    if (repeats > 0)
    {
        Unit* on = SUnitGetActionTarget(t.game, t.unit);
        if (!on)
            on = target;
        if (!on)
            repeats = 0, t.Param(2) = 0, target = nullptr;
        else
        {
            // Counted down before the attempt, so a skill that keeps failing still runs out of
            // repeats. After a failure the thought goes on as usual with this target.
            --repeats;
            target = on;
            if (AiUseSkillOnTarget(t.game, leader, t.unit, t.Param(2), melee, on, 0, 0))
                return;
        }
    }
    if (target && t.D() > sAip(t.unit, 2, 1))
        target = nullptr;
    // Time without a target goes into upkeep: choosing a left skill and raising type 1 states that
    // are missing. The first skill that starts ends the thought.
    if (!target)
        for (Skill* s = SkillsListGetFirst(t.unit->skills); s; s = SkillsGetNextSkill(s))
        {
            const std::int32_t id = SkillsGetSkillId(s);
            const SkillsRecord* r = DataTblsGetSkillsRecord(id);
            if (!r)
                continue;
            if (r->nAitype == 6 && !AiLeftSkillOf(t.unit))
            {
                if (sRoll(t.unit) < 20)
                    SkillsSetLeftSkill(t.unit, id, SKILLS_OWN);
                continue;
            }
            const std::int32_t aura = AiSkillAuraState(id);
            if (r->nAitype != 1 || aura <= 0 || StatesHasState(t.unit, aura))
                continue;
            // Only 4 rolls in 100 let a state replace another of its group, so the unit does not
            // keep switching between them.
            if (AiHasOtherStateOfGroup(t.unit, aura) && sRoll(t.unit) >= 4)
                continue;
            if (sRoll(t.unit) < 60 && AiUseSkillOnTarget(t.game, leader, t.unit, id, melee, nullptr, 0, 0))
                return;
        }
    Unit* enemy = target;
    Unit* leaderTarget = nullptr;
    if (leader)
    {
        // What the leader is fighting takes precedence over the unit's own target, if it lives and
        // can be attacked.
        Unit* on = SUnitGetActionTarget(t.game, leader);
        if (on && !SUnitIsDead(on) && SUnitCanAttack(t.game, t.unit, on))
            enemy = leaderTarget = on;
        // A second follow check for a unit within 12 units of its leader (144 squared), this time
        // with the chosen enemy weighed.
        if (AiGetSquaredDistance(leader, t.unit) <= 144 &&
            AiPetChooseFollowKind(t.game, t.unit, enemy, leader, melee, 0, 6))
            return;
    }
    if (!enemy)
        return t.Wait(25);
    if (melee && sRoll(t.unit) < sMeleeChance(t) &&
        AiUseSkillOnTarget(t.game, leader, t.unit, kAttackSkill, melee, enemy, 0, 0))
        return;
    // Setting the leader here is what makes sCountTactical gather the figures around it; with a
    // null leader they stay at their starting values.
    AiTacticalCounts counts{leader, nullptr, AI_NO_DISTANCE, 0, nullptr, AI_NO_DISTANCE, 0, 0, 0, nullptr};
    TacticalScan scan = sTacticalScanOf(t.game, t.unit, &counts);
    AiSearchUnits(t.game, t.unit, &scan, sCbTacticalScan, 1);
    if (!melee)
    {
        // Outside melee the enemy is chosen again: the leader's target, then the enemy nearest the
        // leader, then a boss-like one within 32 units, then the old one. Unless that pick is
        // itself boss-like, its own living leader within 32 units replaces it.
        Unit* other = leaderTarget ? leaderTarget : counts.leaderNearestEnemy;
        if (!other)
            other = counts.bossLikeEnemy && AiGetSquaredDistance(t.unit, counts.bossLikeEnemy) < kSearchReach
                        ? counts.bossLikeEnemy
                        : enemy;
        Unit* theirLeader = other->unitType == UNIT_MONSTER ? AiGeneralGetTargetUnit(other) : nullptr;
        if (AiIsBossLikeTarget(t.unit, other))
            enemy = other;
        else if (theirLeader && !SUnitIsDead(theirLeader) &&
                 AiGetSquaredDistance(t.unit, theirLeader) < kSearchReach)
            enemy = theirLeader;
        else
            enemy = other;
    }
    // With four close enemies the roll of 0 to 31 must be below 8, a chance of one in four; from
    // 16 on it always succeeds. The unit then runs to a leader more than six units away, or else
    // backs off from the enemy.
    if (counts.closeCount >= 4 && static_cast<std::int32_t>(SeedStep(&t.unit->seed) & 31) < 2 * counts.closeCount)
    {
        if (leader && AiGetSquaredDistance(leader, t.unit) >= 37)
        {
            t.OrWait(AiTaticsRunToUnit(t.game, t.unit, leader), 15);
            return;
        }
        if (AiTaticsRunAwayFromUnit(t.game, t.unit, enemy, 8, 1))
            return;
    }
    AiSkillCandidate table[AI_SKILL_CANDIDATES];
    const int n = AiFillSkillCandidates(t.game, t.unit, t.context, enemy, counts, table);
    // Scores rise along the table, so walking it backwards tries the best skill first.
    for (int i = n - 1; i >= 0; --i)
    {
        // Each entry is passed over one time in four, which keeps the unit from using its best
        // skill every time.
        if ((SeedStep(&t.unit->seed) & 3) == 0)
            continue;
        const AiSkillCandidate& c = table[i];
        // Measured for each entry, since a type 13 skill may aim at another unit than enemy and
        // some entries have no target.
        const int inMelee = c.target ? UnitsIsInMeleeRange(t.unit, c.target, 0) : 0;
        if (!AiUseSkillOnTarget(t.game, leader, t.unit, c.skillId, inMelee, c.target, c.x, c.y))
            continue;
        const SkillsRecord* r = DataTblsGetSkillsRecord(c.skillId);
        // Remembers a skill that has just started, so the next thoughts carry on with it before
        // any scoring.
        if (r && r->wSrvdofunc == kChannelFunc)
            repeats = kChannelRepeats, t.Param(2) = c.skillId;
        return;
    }
    // Reached when the entries were all skipped or failed. The basic attack gets one more try, so
    // that the thought ends in an action or a wait.
    if (!AiUseSkillOnTarget(t.game, leader, t.unit, kAttackSkill, UnitsIsInMeleeRange(t.unit, enemy, 0), enemy, 0,
                            0))
        t.Wait(15);
}

void sInitCopy(SGAMEDATA*, Unit* unit, AiThinkContext* context, bool classSkills)
{
    AiControlRecord* record = context->controlRecord;
    // Set before the leader is checked, so that the early return leaves a usable level of 1.
    record->param[2] = 1;
    Unit* leader = AiGeneralGetTargetUnit(unit);
    if (!leader || leader->unitType != UNIT_PLAYER)
        return;
    // aip8 names the leader's skill whose level drives the copied levels.
    if (Skill* s = SkillsGetSkillById(leader, sAip(unit, 8, 0)))
        record->param[2] = SkillsGetSkillLevel(leader, s, 1);
    if (!sOwn(unit, kAttackSkill))
        SkillsSetBaseLevel(unit, kAttackSkill, 1, 0);
    SkillsSetLeftSkill(unit, kAttackSkill, SKILLS_OWN);
    SkillsSetRightSkill(unit, kAttackSkill, SKILLS_OWN);
    if (!classSkills)
        return;
    const auto cls = static_cast<std::int32_t>(leader->classId);
    for (std::int32_t i = 0, n = SkillsGetClassSkillCount(cls); i < n; ++i)
    {
        const std::int32_t id = SkillsGetClassSkillId(cls, i);
        // Leaves out summons the copy may not have. The level is worked out from param[2], so that
        // slot must be filled before this loop.
        if (id >= 0 && AiCopySummonAllowed(leader, unit, id))
            SkillsSetBaseLevel(unit, id, AiCopyGetClassSkillLevel(leader, record->param[2], id), 0);
    }
}

template <void (*F)(const AiThinkView&)>
std::int32_t sRun(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    // F's early returns all come back here, so AiKeepArmed runs after each thought, even though F
    // has removed the pending AI event.
    F(AiThinkView{game, unit, context});
    AiKeepArmed(game, unit, 25);
    return 0;
}
} // namespace

// The enemy must not be null, and table must have room for AI_SKILL_CANDIDATES entries. The return
// value is at least 1.
int AiFillSkillCandidates(SGAMEDATA* game, Unit* monster, AiThinkContext* context, Unit* enemy,
                          const AiTacticalCounts& counts, AiSkillCandidate* table)
{
    const AiThinkView t{game, monster, context};
    const std::int32_t hp = UnitsGetHitpointPercent(monster);
    const std::int32_t dE = AiGetSquaredDistance(monster, enemy);
    Scoring sc{t,
               enemy,
               counts,
               hp,
               dE,
               sAip(monster, 1, 2) > 0 && sHasPgsvState(monster),
               UnitsIsLineToUnitBlocked(monster, enemy, kLineMask) != 0,
               counts.nearestDistance < 26,
               t.Melee() || dE < 26,
               counts.leaderNearestEnemy && (counts.closeCount > 3 || hp < 50) && counts.leaderCloseCount < 4};
    int n = 0;
    // The basic attack with score 0 is the floor: a skill must score above 0 to enter.
    table[n++] = AiSkillCandidate{enemy, kAttackSkill, 0, 0, 0};
    for (Skill* s = SkillsListGetFirst(monster->skills); s; s = SkillsGetNextSkill(s))
    {
        // A skill enters only if it beats the last entry, which keeps the table ascending without
        // a sort: scores 5, 12, 9, 15 leave 0, 5, 12, 15. sScore has to stay first in the test,
        // because it also gathers charges and may set the left skill.
        AiSkillCandidate c{};
        // A full table takes no more: later skills are passed over.
        if (sScore(sc, s, SkillsGetSkillId(s), &c) && c.score > table[n - 1].score && n < AI_SKILL_CANDIDATES)
            table[n++] = c;
    }
    return n;
}

bool AiCopySummonAllowed(Unit* leader, Unit* monster, std::int32_t skillId)
{
    const SkillsRecord* r = DataTblsGetSkillsRecord(skillId);
    if (!r || r->wSummon == 0 || r->wSummon == kNoLink)
        return true;
    // Refuses a skill that would summon the copy's own class; the test at the end also refuses one
    // whose pet type is that under which the leader holds this copy.
    if (r->wSummon == monster->classId)
        return false;
    if (r->nPettype >= DataTblsGetPetTypeCount() || !leader)
        return true;
    return PlayerPetsGetPetType(leader, monster->unitId) != r->nPettype;
}

bool AiCopySkillSuitsSituation(Unit* leader, Unit* monster, std::int32_t skillId, AiThinkContext* context)
{
    const SkillsRecord* r = DataTblsGetSkillsRecord(skillId);
    if (!r || !AiCopySummonAllowed(leader, monster, skillId))
        return false;
    Unit* target = context->target;
    const bool melee = context->targetInMelee != 0;
    const std::uint8_t type = r->nAitype;
    // Works both ways: in melee only types 4 and 13 pass, and outside melee those two are refused.
    if (melee != (type == 4 || type == 13))
        return false;
    const std::int32_t aura = AiSkillAuraState(skillId), targetAura = AiSkillTargetAuraState(skillId);
    if (type == 1 && aura > 0 && StatesHasState(monster, aura))
        return false;
    // Must come before the type 2 test below, which reads the target's states.
    if (!target && (type == 2 || type == 4 || type == 5 || type == 11 || type == 12 || type == 13))
        return false;
    if (type == 2 &&
        ((aura > 0 && StatesHasState(monster, aura)) || (targetAura > 0 && StatesHasState(target, targetAura))))
        return false;
    if (DataTblsSkillHasFlag(r, SKILLS_FLAG_PROGRESSIVE) && aura > 0 && StatesHasState(monster, aura) &&
        sCharges(monster, r, aura) >= 3)
        return false;
    return true;
}

bool AiCopyCanUseSkill(SGAMEDATA* game, Unit* monster, Unit* leader, Skill* skill, std::int32_t skillId,
                       AiThinkContext* context)
{
    AiControlRecord* record = context->controlRecord;
    if (!leader || !skill || !record)
        return false;
    // Only skills of the leader's own class are mirrored this way.
    if (SkillsGetCharClass(skillId) != static_cast<std::int32_t>(leader->classId))
        return false;
    if (!AiCopySkillSuitsSituation(leader, monster, skillId, context))
        return false;
    const std::int32_t m = SkillsGetManaCostShifted(skillId, sLevel(monster, skill));
    // Costly skills are refused more often. A cost of 25 gives a limit of 60, so rolls of 61 to 99
    // refuse; from a cost of 64 on the limit is negative and the skill is always refused.
    if (sRoll(monster) > 100 - m * 160 / 100)
        return false;
    if (record->param[0] - static_cast<std::int32_t>(game->frameCount) > 0)
        return false;
    const std::int32_t lo = std::clamp<std::int32_t>(sAip(monster, 8, 1), 1, 128);
    const std::int32_t hi = sMeterLimit(monster, 32);
    std::int32_t& meter = record->param[1];
    // A meter outside its range starts again from lo, which is at least 1.
    if (meter < lo || meter > hi)
        meter = lo;
    // A fuller meter refuses more often: at 1, x is 0 and nothing is refused, while at 200 about
    // three uses in four are.
    const std::int32_t x = sRollMod(monster, meter);
    if (sRoll(monster) < x)
        return false;
    // Charged only once all the tests have passed, so a refused skill adds nothing. A cost of 10
    // at level 20 adds 300 * 10 / 120 = 25; a higher level tires the copy less.
    meter += (320 - record->param[2]) * m / (record->param[2] + 100);
    return true;
}

std::int32_t AiCopyGetMirrorLevel(Unit* leader, Skill* skill, AiThinkContext* context)
{
    // Half the leader's level plus a third of the stored one: 21 and 10 give 10 + 3 = 13. The
    // control record must exist.
    return std::max(SkillsGetSkillLevel(leader, skill, 1) / 2 + context->controlRecord->param[2] / 3, 1);
}

std::int32_t AiCopyGetClassSkillLevel(Unit* leader, std::int32_t level, std::int32_t skillId)
{
    Skill* own = sOwn(leader, skillId);
    const std::int32_t base = own ? SkillsGetSkillLevel(leader, own, 0) : 0;
    // Skills the leader has not learned still get half the stored level. Level 15 with a base of 7
    // gives 7 + 3 = 10, and 24 is the ceiling.
    return std::clamp(level / 2 + base / 2, 1, 24);
}

bool AiIsBossLikeTarget(Unit* monster, Unit* unit)
{
    if (!unit || unit == monster || unit->unitType != UNIT_MONSTER || SUnitIsDead(unit))
        return false;
    const MonStatsRecord* row = MonsterRowOf(unit);
    // Townsfolk and monsters that cannot be killed are ruled out before any boss test.
    if (!row || (row->dwFlags & MONSTATS_FLAG_NPC) || !(row->dwFlags & MONSTATS_FLAG_KILLABLE))
        return false;
    return MonstersIsBoss(row, unit) || MonstersIsPrimeEvil(unit) || MonsterHasTypeFlag(unit, kBossLikeFlags);
}

bool AiHasOtherStateOfGroup(Unit* unit, std::int32_t state)
{
    const StatesRecord* r = state >= 0 ? DataTblsGetStatesRecord(state) : nullptr;
    // Group 0 means the state belongs to no group, so ungrouped states never count as rivals.
    if (!r || r->wGroup == 0)
        return false;
    for (std::int32_t s = 0, n = DataTblsGetStatesCount(); s < n; ++s)
        if (s != state && StatesHasState(unit, s))
            if (const StatesRecord* o = DataTblsGetStatesRecord(s); o && o->wGroup == r->wGroup)
                return true;
    return false;
}

int AiSearchCbTacticalCounts(SGAMEDATA* game, Unit* monster, Unit* unit, void* data)
{
    // Here data is the counts themselves and not a TacticalScan, so the side and alignment are
    // worked out again for each unit.
    sCountTactical(game, monster, unit, sTacticalScanOf(game, monster, static_cast<AiTacticalCounts*>(data)));
    return 0;
}

int AiUseSkillOnTarget(SGAMEDATA* game, Unit* leader, Unit* monster, std::int32_t skillId, int inMelee,
                       Unit* target, std::int32_t x, std::int32_t y)
{
    // A return of 0 means nothing was started, and s106 then goes on to its next choice.
    if (target && (target == leader || target == monster))
        return 0;
    Skill* skill = sOwn(monster, skillId);
    if (!skill)
        return 0;
    // In a town room nothing is aimed at a target, but skills without one may still be used.
    if (target && (!(target->flags & UNITFLAG_TARGETABLE) || DungeonIsTownRoom(UnitsGetRoom(monster))))
        return 0;
    // Running up to the target counts as success, so the caller ends its thought and the skill
    // itself waits for a later one.
    if (SkillsGetRangeKind(monster, skill) == 1 && !inMelee)
        return target ? AiTaticsRunToUnitEx(game, monster, target, 4) : 0;
    return AiTaticsUseSkill(game, monster, SkillsGetSkillModeOfUnit(monster, skill), skillId, target, x, y);
}

std::int32_t AiInit105(SGAMEDATA*, Unit* unit, AiThinkContext* context)
{
    // The default stands when there is no leader or the leader lacks the aip8 skill.
    // AiCopyGetMirrorLevel and sMeleeChance read this slot.
    context->controlRecord->param[2] = 1;
    if (Unit* leader = AiGeneralGetTargetUnit(unit))
        if (Skill* s = SkillsGetSkillById(leader, sAip(unit, 8, 0)))
            context->controlRecord->param[2] = SkillsGetSkillLevel(leader, s, 1);
    return 0;
}

std::int32_t AiInit106(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    // s106 reads these slots as repeats and the repeated skill, so values left from before must
    // not survive into its first thought.
    context->controlRecord->param[0] = context->controlRecord->param[1] = 0;
    sInitCopy(game, unit, context, true);
    return 0;
}

std::int32_t AiInit143(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    // Without the class skills the unit has its own skills and the basic attack to choose from.
    sInitCopy(game, unit, context, false);
    return 0;
}

std::int32_t AiThink105(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s105>(g, u, c); }
std::int32_t AiThink106(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s106>(g, u, c); }
