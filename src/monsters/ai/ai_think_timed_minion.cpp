// Monsters a leader calls up for a number of casts or frames: casters at its enemies (101),
// a missile fired once from the leader (102), a shower around the leader (103), a corpse user
// (104) and a guard that fights beside its leader until its uses run out (107).
#include <algorithm>

#include "levels/dungeon.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "model/units/unit_search.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_late_hooks.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_armed.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/monster_events.h"
#include "server/combat/damage.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "model/stats/stat_ids.h"

namespace
{
constexpr std::int32_t kShowerSkill = 292;
constexpr std::int32_t kDefaultGuardUses = 3;

void sDie(SGAMEDATA* game, Unit* unit) { AiTaticsStartModeAtXY(game, unit, MONMODE_DEATH, 0, 0); }

// The monster's own record of the skill and its level with bonuses; null without one.
Skill* sOwn(Unit* unit, std::int32_t id, std::int32_t* level)
{
    // A negative id is turned away before the table lookup, so a non-null result also proves that
    // the skill's record exists; s104 relies on this when it reads the record untested.
    Skill* s = id >= 0 && DataTblsGetSkillsRecord(id) ? SkillsGetSkillById(unit, id) : nullptr;
    *level = s ? SkillsGetSkillLevel(unit, s, 1) : 0;
    return s;
}

// AiMinionCheckUses takes the result as a number of uses, s102 as a lifetime in frames. A missing
// record gives 0.
std::int32_t sCalc4(Unit* unit, std::int32_t id, std::int32_t level)
{
    const SkillsRecord* r = DataTblsGetSkillsRecord(id);
    return r ? SkillsEvaluateCalc(unit, r->nCalc[3], id, level) : 0;
}

void s101(const AiThinkView& t)
{
    // With take 0 the call spends nothing: it fills in the count on the first think and ends the
    // minion when its uses or its leader are gone. The use is spent further down, once a cast is
    // due, so thinks that only wait cost nothing.
    if (AiMinionCheckUses(t.game, t.unit, t.context, 0))
        return;
    std::int32_t level = 0;
    Skill* skill = sOwn(t.unit, t.SkillId(1), &level);
    if (!skill)
        return sDie(t.game, t.unit);
    StatesSetUnitState(t.unit, 12, 0);
    std::int32_t d = AI_NO_DISTANCE;
    Unit* enemy = AiFindEnemyTarget(t.game, t.unit, &d, nullptr);
    if (!enemy || d >= t.P(4))
        return t.Wait(t.P(3));
    if (!t.Chance(t.P(1)))
        return t.Wait(t.P(2));
    if (AiMinionCheckUses(t.game, t.unit, t.context, 1))
        return;
    EventRemoveUnitEvents(t.game, t.unit, MONSTER_EVENT_AI, 0);
    AiTaticsUseSkill(t.game, t.unit, SkillsGetSkillMode(skill), t.SkillId(1), enemy, 0, 0);
}

void s104(const AiThinkView& t)
{
    if (AiMinionCheckUses(t.game, t.unit, t.context, 0))
        return;
    std::int32_t level = 0;
    // Without a usable skill there is nothing to spend uses on: look again later.
    if (!sOwn(t.unit, t.SkillId(1), &level) || level < 1)
        return t.Wait(t.P(2));
    std::int32_t d = AI_NO_DISTANCE;
    Unit* enemy = AiFindEnemyTarget(t.game, t.unit, &d, nullptr);
    if (!enemy)
        return t.Wait(t.P(2));
    const AiLateHooks& hooks = AiGetLateHooks();
    Unit* corpse =
        hooks.findCorpseNear ? hooks.findCorpseNear(t.game, t.unit, enemy, t.SkillId(1), level) : nullptr;
    const SkillsRecord* r = DataTblsGetSkillsRecord(t.SkillId(1));
    // The reach is measured from the corpse to the enemy, not from the minion. With level 3,
    // nParam[2] at 8 and nParam[3] at 2 it is (2 * 2 + 8) / 2 = 6.
    const std::int32_t reach = ((level - 1) * r->nParam[3] + r->nParam[2]) / 2;
    // Param(1) holds the id of the corpse used last, so the same corpse is not taken twice in a
    // row. Without a fitting corpse the second skill gets its chance below.
    if (corpse && static_cast<std::int32_t>(corpse->unitId) != t.Param(1) &&
        UnitsGetEdgeDistance(corpse, enemy) < reach)
    {
        if (AiMinionCheckUses(t.game, t.unit, t.context, 1))
            return;
        t.Param(1) = static_cast<std::int32_t>(corpse->unitId);
        AiTaticsUseSkill(t.game, t.unit, MONMODE_SKILL2, t.SkillId(1), corpse, 0, 0);
        return;
    }
    if (d < t.P(4) && t.Chance(t.P(3)))
    {
        if (AiMinionCheckUses(t.game, t.unit, t.context, 1))
            return;
        AiTaticsUseSkill(t.game, t.unit, MONMODE_SEQUENCE, t.SkillId(2), enemy, 0, 0);
        return;
    }
    t.Wait(t.P(2));
}

void s102(const AiThinkView& t)
{
    std::int32_t level = 0;
    if (!sOwn(t.unit, t.SkillId(1), &level))
        return sDie(t.game, t.unit);
    // A negative Param(1) marks the first think and is replaced by the last frame of life. With a
    // calc of 100 at frame 500 it becomes 600, and the first think after that frame ends the
    // minion.
    if (t.Param(1) < 0)
        t.Param(1) = t.Frame() + sCalc4(t.unit, t.SkillId(1), level);
    if (t.Frame() - t.Param(1) > 0)
        return sDie(t.game, t.unit);
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    const SkillsRecord* r = DataTblsGetSkillsRecord(t.SkillId(1));
    if (t.Param(3) == 0 && r && DataTblsGetMissilesRecord(r->wSrvmissilea))
    {
        Unit* source = leader ? leader : t.unit;
        const AiLateHooks& hooks = AiGetLateHooks();
        if (Unit* missile = hooks.fireMissileAt
                                ? hooks.fireMissileAt(t.game, source, t.SkillId(1), level, r->wSrvmissilea,
                                                      UnitsGetX(t.unit), UnitsGetY(t.unit))
                                : nullptr)
        {
            UnitsSetOwner(missile, t.unit);
            if (source->unitType == UNIT_PLAYER)
                StatsAddUnitStat(t.unit, kStatAttackRating, UnitsGetAttackRating(source), 0);
            std::int32_t bonus = StatsGetUnitStat(source, kStatAttackRatingPercent, 0);
            if (hooks.weaponSkillBonus)
                bonus += hooks.weaponSkillBonus(source, t.SkillId(1));
            StatsAddUnitStat(t.unit, kStatAttackRatingPercent, bonus, 0);
        }
        // Set even when no missile came out, so a failed shot is not tried again on later thinks.
        t.Param(3) = 1;
    }
    if (AiCommandNode* c = AiGeneralGetCurrentCommand(t.unit))
    {
        t.MoveParams(15, 0, 20);
        // The command holds two points, and Param(2) picks the one to walk to. It flips only when
        // the walk to the current point is refused, so the minion goes back and forth. AiInit102
        // starts it at 1, the second point.
        const bool second = t.Param(2) != 0;
        const std::int32_t* a = second ? &c->param[2] : &c->param[0];
        const std::int32_t* b = second ? &c->param[0] : &c->param[2];
        if (AiTaticsTryWalkToXY(t.game, t.unit, a[0], a[1]))
            return;
        t.Param(2) = second ? 0 : 1;
        if (AiTaticsTryWalkToXY(t.game, t.unit, b[0], b[1]))
            return;
        if (leader && AiTaticsWalkNearUnit(t.game, t.unit, leader, 5))
            return;
        return t.Wait(5);
    }
    t.Wait(3);
}

void s103(const AiThinkView& t)
{
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    std::int32_t spread = t.P(1);
    // A leader in mode 3 halves the spread and skips the timer. Otherwise the next shower waits
    // until the frame in Param(1) has passed, unless the monster was just hit.
    if (leader && leader->mode == 3)
        spread = t.P(1) / 2;
    else if (t.Param(1) - t.Frame() >= 0 && !AiWasJustHit(t.unit))
        return t.Wait(t.P(2));
    // Without a leader there is no place to shower: wait for one.
    if (!leader)
        return t.Wait(t.P(2));
    // Gives 0 to 2 * spread - 1. As the spread is taken off first, a spread of 10 lands from 10
    // below the leader's coordinate to 9 above it. A spread of 0 skips the remainder, which would
    // divide by zero.
    auto roll = [&]
    { return spread > 0 ? static_cast<std::int32_t>(SeedStep(&t.unit->seed) % (2u * spread)) : 0; };
    const std::int32_t x = UnitsGetX(leader) - spread + roll();
    const std::int32_t y = UnitsGetY(leader) - spread + roll();
    AiTaticsUseSkill(t.game, t.unit, MONMODE_SKILL2, kShowerSkill, nullptr, x, y);
    t.Param(1) = t.Frame() + t.P(2);
}

int sWalkBeside(SGAMEDATA* game, Unit* unit, Unit* leader, std::int32_t steps, std::int32_t pathType)
{
    AiTaticsSetMoveParams(unit, pathType, 0, steps);
    return AiTaticsMove(game, unit, leader, MONMODE_WALK, 0, 0, 1, 0);
}

void s107(const AiThinkView& t)
{
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    if (!leader || !t.context->monStats)
        return t.Wait(10);
    // Tested before the count is filled in below, so a count that comes out as 0 ends the guard on
    // its next think, not in this one.
    if (t.Param(1) == 0)
        return SUnitDmgKillUnit(t.game, t.unit, t.unit, 1);
    if (t.Param(1) == -1)
    {
        const std::int32_t id = t.SkillId(1);
        const SkillsRecord* r = id >= 0 ? DataTblsGetSkillsRecord(id) : nullptr;
        if (id < 0)
            t.Param(1) = kDefaultGuardUses;
        else
        {
            Skill* ls = r ? SkillsGetSkillById(leader, id) : nullptr;
            const std::int32_t l = ls ? SkillsGetSkillLevel(leader, ls, 1) : 0;
            // The level is the leader's, not the guard's: at level 4 with nParam[4] at 5 and
            // nParam[5] at 2 the guard gets 3 * 2 + 5 = 11 attacks. A level above 0 implies that r
            // is not null.
            t.Param(1) = l > 0 ? (l - 1) * r->nParam[5] + r->nParam[4] : 0;
        }
    }
    const std::int32_t d = AiGetUnitDistance(t.unit, leader);
    if (d >= 51)
    {
        // A jump that finds no spot beside the leader waits before it tries again.
        if (!AiPetFollowOwner(t.game, leader, t.unit, 3, 0, 0, 0))
            t.Wait(10);
        return;
    }
    if (d >= 29)
    {
        const MonStatsRecord* row = t.context->monStats;
        // How much faster running is than walking, in percent and capped at 100: nVelocity 4 and
        // nRun 6 give 50. A velocity of 0 takes the cap instead of dividing.
        const std::int32_t s = row->nVelocity > 0 ? std::min(100, row->nRun * 100 / row->nVelocity - 100) : 100;
        return void(AiPetFollowOwner(t.game, leader, t.unit, 0, 0, s, 0));
    }
    int moved = 0;
    Unit* target = t.T();
    if (target && t.Param(2) - t.Frame() < 0 && t.Chance(t.P(4)) && t.D() < t.P(5))
    {
        if (t.Melee())
        {
            moved = AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, target);
            // Walking up to the target costs no use, an attack does. With P(3) at 2, an attack at
            // frame 300 stores 320, and the next may come from frame 321.
            t.Param(2) = t.Frame() + 10 * t.P(3);
            --t.Param(1);
        }
        else
            moved = AiTaticsWalkToUnitEx(t.game, t.unit, target, 0);
    }
    else if (d > t.P(1) || d < t.P(2))
        moved = AiTaticsWalkToRangeOfUnit(t.game, t.unit, leader, (t.P(1) + t.P(2)) / 2);
    else
    {
        // Param(3) picks the path type. A refused walk flips it, and the flip is kept for later
        // thinks. If both types are refused, the guard heads for the middle of its distance band:
        // P(1) 10 and P(2) 4 give 7.
        moved = sWalkBeside(t.game, t.unit, leader, 4, t.Param(3) == 0 ? 6 : 5);
        if (!moved)
        {
            t.Param(3) ^= 1;
            moved = sWalkBeside(t.game, t.unit, leader, 4, t.Param(3) == 0 ? 6 : 5);
        }
        if (!moved)
            moved = AiTaticsWalkToRangeOfUnit(t.game, t.unit, leader, (t.P(1) + t.P(2)) / 2);
    }
    // A guard whose way to its leader is blocked everywhere waits before it tries again.
    if (!moved && !AiPetFollowOwner(t.game, leader, t.unit, 1, 0, 0, 0))
        t.Wait(10);
}

template <void (*F)(const AiThinkView&)>
std::int32_t sRun(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    F(AiThinkView{game, unit, context});
    // Reached from each branch of the think, early returns included, because those only leave F.
    AiKeepArmed(game, unit, 10);
    return 0;
}
} // namespace

// Returns 1 after starting the death mode, and the caller must then leave its think; 0 lets it go
// on. A minion whose leader is missing, has no room or stands in town dies whatever uses are left.
int AiMinionCheckUses(SGAMEDATA* game, Unit* unit, AiThinkContext* context, int take)
{
    const AiThinkView t{game, unit, context};
    Unit* leader = AiGeneralGetTargetUnit(unit);
    DungeonRoom* room = leader ? UnitsGetRoom(leader) : nullptr;
    if (!room || DungeonIsTownRoom(room))
        return sDie(game, unit), 1;
    std::int32_t& uses = t.Param(2);
    // A negative count means not filled in yet, the state AiInit101 leaves. With a calc of 3,
    // three calls with take bring the count to 0 and still return 0; the next call ends the
    // minion.
    if (uses < 0)
    {
        std::int32_t level = 0;
        if (!sOwn(unit, t.SkillId(1), &level))
            return sDie(game, unit), 1;
        uses = sCalc4(unit, t.SkillId(1), level);
    }
    if (uses > 0)
    {
        if (take)
            --uses;
        return 0;
    }
    sDie(game, unit);
    return 1;
}

std::int32_t AiInit101(SGAMEDATA* game, Unit*, AiThinkContext* context)
{
    context->controlRecord->param[0] = static_cast<std::int32_t>(game->frameCount);
    context->controlRecord->param[1] = -1;
    return 0;
}

std::int32_t AiInit102(SGAMEDATA*, Unit*, AiThinkContext* context)
{
    context->controlRecord->param[0] = -1;
    context->controlRecord->param[1] = 1;
    context->controlRecord->param[2] = 0;
    return 0;
}

std::int32_t AiInit107(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    context->controlRecord->param[0] = -1;
    context->controlRecord->param[1] = AiParamOf(game, unit, 3) + 1;
    context->controlRecord->param[2] = static_cast<std::int32_t>(SeedStep(&unit->seed) & 1);
    return 0;
}

std::int32_t AiThink101(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s101>(g, u, c); }
std::int32_t AiThink102(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s102>(g, u, c); }
std::int32_t AiThink103(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s103>(g, u, c); }
std::int32_t AiThink104(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s104>(g, u, c); }
std::int32_t AiThink107(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s107>(g, u, c); }
