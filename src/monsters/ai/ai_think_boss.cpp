// Casters of five or six skills: a boss that picks its skills by its target's stats under two
// cooldowns (53), a boss that follows its skill with a pause and a run of strikes (55, and 144
// with an aura and a skill for blocked lines), and a support caster that keeps among its kin
// (74). Rows 53 and 55 tell the quests once that they were met.
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/server_units.h"
#include "tables/data_tbls.h"
#include "tables/monsters/monsters.h"
#include "model/stats/stat_ids.h"

namespace
{
// Each think tests its conditions in a fixed order and stops at the first action it picks, except
// for row 53's opening step away. What must last between thinks is kept in the monster's Param
// slots. Slot 1 is the met mark in rows 53 and 55 and a cooldown frame in row 74. Slots 2 and 3
// are cooldown frames in row 53, but a pause and a strike count in rows 55 and 144. Those two rows
// run their own first steps and then share sSkillPauseStrikes, while row 74 gathers its kin
// through AiSearchCbKin310 before it decides.
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;
constexpr std::uint32_t kLineMask = 6;
constexpr int kComponentS3 = 10;
constexpr std::int32_t kKinBase = 310;
// Compared with squared distances, so 2500 reaches 50 away.
constexpr std::int32_t kKinLimit = 2500;

struct Think : AiThinkView
{
    // The boss rows aim every cast at the target's point as well as at the unit.
    void CastOn(int n, Unit* u) const
    {
        // The point stays the target's even when u is another unit, as with the enemy that row 53
        // finds.
        AiTaticsUseSkill(game, unit, SkillMode(n), SkillId(n), u, UnitsGetX(T()), UnitsGetY(T()));
    }
    void WalkUp() const { AiTaticsWalkToUnitEx(game, unit, T(), kWalkFlags); }
    std::int32_t AiDel() const
    {
        return context->monStats ? context->monStats->nAiDel[MonsterDifficultyColumn(game)] : 0;
    }
};

// Rows 55 and 144 after their first-think and aura steps; W = AiParam2, K = AiParam3.
void sSkillPauseStrikes(const Think& t)
{
    // References into the monster's slots, so each change below carries over to its next thinks.
    std::int32_t& pause = t.Param(2);
    std::int32_t& strikes = t.Param(3);
    if (pause != 0)
    {
        // The wait is queued before the slot is cleared, so a pause is served once and the
        // following think goes on to the strikes.
        t.Wait(pause);
        pause = 0;
        return;
    }
    const auto useSkill1 = [&]
    {
        t.CastOn(1, t.T());
        // With P(5) = 20 and P(6) = 3, the next think waits 20 frames, and the three after it in
        // melee strike without a roll.
        pause = t.P(5);
        strikes = t.P(6);
    };
    if (t.Melee())
    {
        if (strikes >= 1)
            return --strikes, t.Strike(t.T());
        if (t.Chance(t.P(1)))
            return t.Strike(t.T());
        // The count is below 1 here, so this only lifts a negative one from the data to 0.
        strikes = 0;
        if (t.HasSkill(1) && t.Chance(t.P(4)))
            return useSkill1();
        return t.Wait(t.AiDel());
    }
    if (t.HasSkill(1) && t.D() <= 9)
    {
        // Strikes still owed hold back a new cast: the monster closes in until melee uses them up.
        if (strikes > 0)
            return t.WalkUp();
        if (t.Chance(t.P(3)))
            return useSkill1();
    }
    else if (strikes > 0)
        return t.WalkUp();
    // Reached with no strikes owed, either beyond 9, without skill 1, or after the cast roll
    // failed.
    if (t.Chance(t.P(2)))
        t.WalkUp();
    else if (t.D() < 11)
        t.Wait(t.AiDel());
    else
        t.OrWait(AiTaticsWalkToKeepDistance(t.game, t.unit, t.T(), 6, 9), 10);
}
} // namespace

void QuestsNoteBossQuest8(SGAMEDATA* game, Unit* monster)
{
    if (const MonsterQuestHooks& q = MonstersGetQuestHooks(); q.noteBossQuest8)
        q.noteBossQuest8(game, monster);
}

void QuestsNoteBossQuest12(SGAMEDATA* game)
{
    if (const MonsterQuestHooks& q = MonstersGetQuestHooks(); q.noteBossQuest12)
        q.noteBossQuest12(game);
}

void QuestsNoteBossQuest22(SGAMEDATA* game)
{
    if (const MonsterQuestHooks& q = MonstersGetQuestHooks(); q.noteBossQuest22)
        q.noteBossQuest22(game);
}

std::int32_t AiThink53(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    Unit* target = t.T();
    if (t.Param(1) == 0)
    {
        QuestsNoteBossQuest12(game);
        t.Param(1) = 1;
    }
    // The step away does not end the think: the cast or walk below follows it.
    if (t.D() < 5 && t.Chance(t.P(6)))
        AiTaticsWalkAwayFromUnit(game, unit, target, 6, 0);
    const std::int32_t fire = StatsGetUnitStat(target, kStatResistFire, 0);
    const std::int32_t cold = StatsGetUnitStat(target, kStatResistCold, 0);
    // With P(1) = 80, a roll of 80 or more gives up every skill for this think and wanders.
    if (t.Roll() >= t.P(1))
        return t.OrWait(AiTaticsWalkRandomly(game, unit, 4), 10), 0;
    if (t.HasSkill(5) && t.Chance(t.P(2)))
        return t.CastOn(5, target), 0;
    // The enemy search takes no roll: it runs only when a cast at the enemy is possible.
    Unit* enemy = nullptr;
    bool searched = false;
    const auto findEnemy = [&]
    {
        std::int32_t e = AI_NO_DISTANCE;
        // The flag, not the pointer, records the search, so a search that found nothing is not
        // repeated when skill 3 asks after skill 1.
        if (!searched)
            enemy = AiFindEnemyTarget(game, unit, &e, nullptr), searched = true;
        return enemy;
    };
    // The roll can turn the comparison round. With fire 50, cold 20 and P(3) = 80, a roll of 30
    // gives true and skill 2 goes first; a roll of 90 gives false and it goes last. Equal
    // resistances count as fire being higher.
    const bool prefer = (fire >= cold) != (t.Roll() > t.P(3));
    const auto skill2 = [&]
    {
        if (!t.HasSkill(2) || t.Frame() <= t.Param(2) || t.D() >= t.P(7))
            return false;
        // Set whether or not the cast starts. At frame 1000 with P(4) = 50 the slot holds 1050,
        // and the skill is next allowed at frame 1051.
        t.Param(2) = t.Frame() + t.P(4);
        t.CastOn(2, target);
        return true;
    };
    if (prefer)
    {
        if (skill2())
            return 0;
        if (t.HasSkill(1) && t.D() < t.P(8) && findEnemy())
            return t.CastOn(1, enemy), 0;
    }
    // Skill 4 has its own slot, so it and skill 2 do not delay each other.
    if (t.HasSkill(4) && t.Frame() > t.Param(3))
    {
        t.Param(3) = t.Frame() + t.P(5);
        t.CastOn(4, target);
        return 0;
    }
    if (t.HasSkill(3) && t.D() < t.P(8) && findEnemy())
        return t.CastOn(3, enemy), 0;
    if (!prefer && skill2())
        return 0;
    // The last resort takes no roll, unlike the earlier try at skill 5.
    if (t.HasSkill(5))
        t.CastOn(5, target);
    else
        t.OrWait(AiTaticsWalkRandomly(game, unit, 4), 10);
    return 0;
}

std::int32_t AiThink55(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Param(1) == 0)
    {
        // Marked so that later thinks skip the quest call; slots 2 and 3 are left to the shared
        // step.
        t.Param(1) = 1;
        QuestsNoteBossQuest22(game);
    }
    sSkillPauseStrikes(t);
    return 0;
}

std::int32_t AiThink144(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // An aura state of -1 skips this step; otherwise the aura is renewed as soon as the state is
    // gone, ahead of any pause or strikes owed.
    if (const std::int32_t aura = AiSkillAuraState(t.SkillId(2)); aura >= 0 && !StatesHasState(unit, aura))
        return t.Cast(2, nullptr), 0;
    // This returns before the shared step, so a pause or strikes owed are kept until the line is
    // free.
    if (UnitsIsLineToUnitBlocked(unit, t.T(), kLineMask))
        return t.CastAt(3, UnitsGetX(t.T()), UnitsGetY(t.T())), 0;
    sSkillPauseStrikes(t);
    return 0;
}

int AiSearchCbKin310(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiKinSearch*>(data);
    // Every path returns 0, since the nearest ally is known only once all candidates were seen.
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER || SUnitIsDead(candidate) ||
        candidate->mode == MONMODE_DEATH || !(candidate->flags & UNITFLAG_SELECTABLE))
        return 0;
    if (!MonsterBaseRowOf(candidate) || MonsterBaseClassOf(candidate) != kKinBase)
        return 0;
    const std::int32_t d = AiGetSquaredDistance(searcher, candidate);
    if (d > s->limit || !UnitsIsSameSide(searcher, candidate) || StatsGetUnitAlignment(candidate) != 0)
        return 0;
    // The strict test keeps the first found of two equally near allies.
    if (d < s->nearestDistance)
        s->nearest = candidate, s->nearestDistance = d;
    return 0;
}

std::int32_t AiThink74(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    Unit* target = t.T();
    std::int32_t& cooldown = t.Param(1);
    AiKinSearch kin{nullptr, kKinLimit, AI_NO_DISTANCE};
    AiSearchUnits(game, unit, &kin, AiSearchCbKin310, 1);
    if (t.D() < t.P(1))
    {
        // Skill 4 does not wait for the cooldown but starts it, which holds back skill 6 below.
        if (const std::int32_t state = AiSkillTargetAuraState(t.SkillId(4));
            t.SkillId(4) > 0 && state > 0 && !StatesHasState(target, state))
        {
            t.Cast(4, target);
            cooldown = t.Frame() + t.P(3);
            return 0;
        }
        // Kin are a refuge only when farther from the target than the monster is. At distance 4,
        // kin at squared distance 25 qualify, as 25 > 16. A walk that does not start falls through
        // to the retreat.
        if (kin.nearest && AiGetSquaredDistance(kin.nearest, target) > t.D() * t.D() &&
            AiTaticsWalkToUnitEx(game, unit, kin.nearest, AI_MOVE_DROP_AI))
            return 0;
        t.MoveParams(2, 50, 0);
        if (AiTaticsWalkAwayFromUnit(game, unit, target, 10, 1))
            return 0;
        // Cornered: skill 3 is used only when neither walk started.
        if (t.HasSkill(3))
            return t.Cast(3, target), 0;
    }
    std::int32_t e = AI_NO_DISTANCE;
    Unit* enemy = AiFindEnemyTarget(game, unit, &e, nullptr);
    if (enemy && e < t.P(2))
    {
        // The enemy's nearness only opens this branch; the cast itself goes to the target.
        if (t.SkillId(6) > 0 && t.Frame() > cooldown && t.Chance(t.P(4)))
        {
            t.Cast(6, target);
            cooldown = t.Frame() + t.P(3);
            return 0;
        }
        if (t.Chance(t.P(5)))
        {
            if (t.HasSkill(3) && t.Chance(t.P(6)))
                return t.Cast(3, enemy), 0;
            const MonsterServerData* data = MonsterGetData(unit);
            // A monster without server data may still cast skill 1, as the component test then
            // cannot block it.
            if (t.HasSkill(1) && !(data && data->base.components[kComponentS3] > 3))
                return t.Cast(1, enemy), 0;
        }
    }
    if (t.D() > t.P(8) && t.Chance(t.P(7)))
        return t.OrWait(AiTaticsWalkNearUnit(game, unit, target, 6), 10), 0;
    // Rolls of 70 and more rest for 10 frames; the others sidestep.
    if (t.Roll() > 69)
        t.Wait(10);
    else
        t.OrWait(AiTaticsSidestepToUnit(game, unit, target, 3, 0), 10);
    return 0;
}
