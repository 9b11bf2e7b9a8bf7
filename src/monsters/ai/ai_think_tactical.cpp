// The fighter that reads the battle as a player would (row 51): it scores every unit around by
// its resistances, damage, skills and state, picks one of seventeen tactics by weight, and
// guards the home point it took at its first think. Row 147 shares its switch and does nothing.
#include <cstdint>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_list.h"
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
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_formation.h"
#include "server/game_tasks.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "model/stats/stat_ids.h"

namespace
{
// A command of this kind is no order: it stores the home point, x in param[0] and y in param[1].
constexpr std::int32_t kHomeCommand = 10;
constexpr std::int32_t kStateRepeat = 12;
constexpr std::int32_t kStateMarked = 11;
constexpr std::int32_t kPortalSkillTest = 199;
constexpr std::int32_t kPortalLevel = 108;
constexpr std::int32_t kHomeReach = 85;
constexpr std::int32_t kFarFromHome = 105;
constexpr std::uint32_t kWanderMask = 0x40;
constexpr int kTactics = 17;

bool sDead(Unit* u) { return !u || u->mode == 0 || u->mode == 17; }

std::int32_t sSkillScore(Unit* unit, Skill* s)
{
    const SkillsRecord* r = s ? SkillsGetSkillsRow(s) : nullptr;
    return r ? SkillsGetSkillLevel(unit, s, 1) * r->nAttackrank : 0;
}

std::int32_t sStat(Unit* u, std::int32_t stat) { return StatsGetUnitStat(u, stat, 0); }

Unit* sPortal(SGAMEDATA* game, Unit* player)
{
    if (!player || player->unitType != UNIT_PLAYER)
        return nullptr;
    return SUnitFindUnit(game, UNIT_OBJECT, PlayerGetPortalObjectId(player));
}

void sUseOrIdle(const AiThinkView& t, int column, Unit* target)
{
    if (!t.HasSkill(column))
        return t.Wait(2);
    t.OrWait(AiTaticsUseSkill(t.game, t.unit, t.SkillMode(column), t.SkillId(column), target, 0, 0), 2);
}

std::int32_t sSign(std::int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

void sGoHome(const AiThinkView& t, const AiCommandNode* home)
{
    const std::int32_t hx = home->param[0], hy = home->param[1];
    t.MoveParams(0, 50, 100);
    if (AiTaticsTryWalkToXY(t.game, t.unit, hx, hy))
        return;
    // Pending AI events are removed after each failed try, so that the next walk or the wait does
    // not stand beside an older one.
    EventRemoveUnitEvents(t.game, t.unit, MONSTER_EVENT_AI, 0);
    const std::int32_t d = AiGetDistanceToPoint(t.unit, hx, hy) / 2;
    // Starts at home and steps half the distance back towards the monster on each axis that
    // differs: home at 100,100 and the monster at 140,100, 40 away, give 120,100.
    const std::int32_t x = hx + sSign(UnitsGetX(t.unit) - hx) * d, y = hy + sSign(UnitsGetY(t.unit) - hy) * d;
    t.MoveParams(0, 50, 100);
    if (AiTaticsTryWalkToXY(t.game, t.unit, x, y))
        return;
    EventRemoveUnitEvents(t.game, t.unit, MONSTER_EVENT_AI, 0);
    t.Wait(2);
}

void sBlockPortal(const AiThinkView& t, Unit* target)
{
    if (!target || target->unitType != UNIT_PLAYER)
        return t.Wait(3);
    Unit* portal = sPortal(t.game, target);
    if (!portal || !t.HasSkill(7))
        return t.Wait(2);
    t.OrWait(AiTaticsUseSkill(t.game, t.unit, t.SkillMode(7), t.SkillId(7), nullptr,
                              static_cast<std::int32_t>(portal->unitId), 2),
             2);
}

void sDoTactic(const AiThinkView& t, std::int32_t tactic, Unit* target, const AiCommandNode* home)
{
    static constexpr std::int32_t kIdle[3] = {12, 8, 4};
    switch (tactic)
    {
    case 1:
        t.MoveParams(0, 20, 0);
        if (target)
            AiTaticsMoveToXY(t.game, t.unit, UnitsGetX(target), UnitsGetY(target));
        return;
    case 2:
        return void(AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, target));
    case 3:
        return void(AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK2, target));
    case 4:
        return void(AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_SKILL4, target));
    case 5:
        if (!t.HasSkill(1))
            return t.Wait(2);
        if (StatesHasState(t.unit, kStateRepeat))
        {
            StatesSetUnitState(t.unit, kStateRepeat, 0);
            return t.Wait(2);
        }
        AiTaticsUseSkill(t.game, t.unit, t.SkillMode(1), t.SkillId(1), target, 0, 0);
        // This tactic repeats itself: the 5 left here makes the next think choose it again without
        // a draw. State 12 ends the run, since the branch above clears the state and returns
        // before the 5 is set.
        t.Param(1) = 5;
        return;
    // Tactic numbers are not skill columns: 6 uses column 3, 7 uses 2, 8 uses 4, 9 uses 7, 10 uses
    // 5 and 13 uses 6.
    case 6:
        return sUseOrIdle(t, 3, target);
    case 7:
        return sUseOrIdle(t, 2, target);
    case 8:
        return sUseOrIdle(t, 4, target);
    case 9:
        return sUseOrIdle(t, 7, target);
    case 10:
        return sUseOrIdle(t, 5, target);
    case 12:
        return void(AiTaticsSidestepToUnit(t.game, t.unit, target, 4, 0));
    case 13:
        return sUseOrIdle(t, 6, target);
    case 14:
        return home ? sGoHome(t, home) : t.Wait(2);
    case 15:
        return sBlockPortal(t, target);
    case 16:
        t.MoveParams(0, 20, 0);
        return void(AiTaticsWalkRandomly(t.game, t.unit, 5));
    default:
        // Tactics 0 and 11 end here. The idle shrinks with difficulty, 12, 8, then 4 frames, and a
        // difficulty above 2 uses the last entry.
        return t.Wait(kIdle[t.game->difficulty < 3 ? t.game->difficulty : 2]);
    }
}

} // namespace

// Probes with the monster's own path: the unit is set as its target, a path computed and its
// points counted, zero meaning no way there. The old target and type are put back afterwards. A
// null unit counts as unreachable, while a monster without a path object counts as able to reach.
bool AiIsUnreachable(Unit* monster, Unit* unit)
{
    DynamicPath* path = UnitsGetPath(monster);
    if (!unit)
        return true;
    if (!path)
        return false;
    Unit* savedUnit = PathGetTargetUnit(path);
    const std::int32_t tx = PathGetTargetX(path), ty = PathGetTargetY(path), type = PathGetType(path);
    PathSetTargetUnit(path, unit);
    PathSetType(path, 2);
    PathCompute(path, monster, 0);
    const std::int32_t points = PathGetPointCount(path);
    PathSetTargetUnit(path, savedUnit);
    PathSetTarget(path, tx, ty);
    PathSetType(path, type);
    return points == 0;
}

namespace
{
bool sGuardSkillOf(Unit* unit, Skill* s)
{
    if (!s)
        return false;
    const std::int32_t id = SkillsGetSkillId(s), level = SkillsGetSkillLevel(unit, s, 1);
    // Two of the skills count at any level; 51 needs level 4 or more and 27 needs level 8 or more.
    return id == 56 || id == 59 || (id == 51 && level > 3) || (id == 27 && level > 7);
}
} // namespace

bool AiFilterSameActNear(Unit* monster, Unit* candidate)
{
    return candidate->actNo == monster->actNo &&
           AiGetDistanceToXY(candidate, UnitsGetX(monster), UnitsGetY(monster)) < 1020;
}

bool AiFilterSameLevel(Unit* monster, Unit* candidate)
{
    DungeonRoom* a = UnitsGetRoom(monster);
    DungeonRoom* b = UnitsGetRoom(candidate);
    return a && b && DungeonGetLevelIdOfRoom(a) == DungeonGetLevelIdOfRoom(b);
}

// Totals from -21 to 21 give 1, where plain division would give 0: an unremarkable unit must still
// beat the starting best score of 0. A total of 100 gives 4 and -44 gives -2.
std::int32_t AiScoreFromTotal(std::int32_t total) { return total >= -21 && total <= 21 ? 1 : total / 22; }

namespace
{
// The score of a candidate, or, when even a free line could not lift it above floor, a score no
// higher than floor without tracing the line (the trace is the costly part of a think).
std::int32_t sScoreAbove(Unit* monster, Unit* candidate, const AiCommandNode* home, std::int32_t floor)
{
    if (candidate->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = MonsterRowOf(candidate);
        // A score of 0 never wins, as the chooser takes only higher ones, so this rules out
        // monsters of low threat though they may still add to the count.
        if (!row || row->nThreat < 2)
            return 0;
    }
    const bool m = UnitsIsInMeleeRange(monster, candidate, 0) != 0;
    std::int32_t h = 0;
    // Worth 500 points when the monster has strayed beyond 85 from home and the candidate stands
    // within it, which draws the monster back.
    if (home && AiGetEdgeDistanceToXY(monster, home->param[0], home->param[1]) > kHomeReach &&
        AiGetEdgeDistanceToXY(candidate, home->param[0], home->param[1]) < kHomeReach)
        h = 100;
    const std::int32_t r = 4 * sStat(candidate, kStatResistPhysical) + sStat(candidate, kStatResistFire) +
                           sStat(candidate, kStatResistLightning) + 8 * sStat(candidate, kStatResistMagic) +
                           (m ? sStat(candidate, kStatResistCold) : 0);
    const std::int32_t d = (sStat(candidate, kStatPoisonMax) >> 8) + sStat(candidate, kStatMaxDamage) +
                           sStat(candidate, kStatFireMax) + sStat(candidate, kStatLightningMax) +
                           sStat(candidate, kStatMagicMax) + sStat(candidate, kStatColdMax);
    const std::int32_t k =
        sSkillScore(candidate, AiLeftSkillOf(candidate)) + sSkillScore(candidate, AiRightSkillOf(candidate));
    // Each part is divided before the sum is doubled, so remainders are lost: k 30 and d 41 give
    // (7 + 20) * 2 = 54.
    const std::int32_t rest = (StatesHasState(candidate, kStateMarked) ? 400 : 0) + r / 15 +
                              (UnitsGetHitpointPercent(candidate) < 20 ? 300 : 0) + (k / 4 + d / 2) * 2 + h * 5;
    if (m)
        return AiScoreFromTotal(rest + 100 * 5);
    // The shortcut holds because the score never falls as the total grows. With rest 200 and floor
    // 30, a free line would give 575 / 22 = 26, so 9 is returned and the caller, which wants more
    // than 30, passes it over.
    if (AiScoreFromTotal(rest + 75 * 5) <= floor)
        return AiScoreFromTotal(rest);
    return AiScoreFromTotal(rest + (AiHasLineToUnit(monster, candidate) ? 75 * 5 : 0));
}
} // namespace

std::int32_t AiScoreTarget(Unit* monster, Unit* candidate, const AiCommandNode* home)
{
    // No score is as low as this floor, so the shortcut cannot apply and the result is exact.
    return sScoreAbove(monster, candidate, home, INT32_MIN);
}

// Ties go to the unit met first, and when nothing scores above 0 the result is null with score 0.
// The count takes in each unit passed to weigh, even one that scores 0.
Unit* AiChooseTacticalTarget(SGAMEDATA* game, Unit* monster, std::int32_t* score, std::int32_t* count,
                             const AiCommandNode* home, AiTargetFilter filter)
{
    Unit* best = nullptr;
    std::int32_t bestScore = 0, n = 0;
    auto weigh = [&](Unit* u, std::int32_t s)
    {
        ++n;
        if (s > bestScore)
            best = u, bestScore = s;
    };
    for (int list = 0; list < TARGET_PLAYER_LISTS; ++list)
    {
        TargetNode* head = game->targetLists[list];
        // A list is headed by its player; any other head is not a list to weigh.
        if (!head || !head->unit || head->unit->unitType != UNIT_PLAYER || !filter(monster, head->unit))
            continue;
        // A dead player scores 0 but is counted, and the units behind it in the list are still
        // weighed. The filter is asked of the player alone, on behalf of the whole list.
        weigh(head->unit, sDead(head->unit) ? 0 : sScoreAbove(monster, head->unit, home, bestScore));
        for (TargetNode* node = head->next; node; node = node->next)
            if (node->unit)
                weigh(node->unit, sScoreAbove(monster, node->unit, home, bestScore));
    }
    for (TargetNode* node = game->targetLists[8]; node; node = node->next)
        if (node->unit && node->unit->actNo == monster->actNo)
            weigh(node->unit, sScoreAbove(monster, node->unit, home, bestScore));
    // List 9 is ranked apart and left out of the count, since its best unit is only a fallback.
    Unit* far = nullptr;
    std::int32_t farScore = 0;
    for (TargetNode* node = game->targetLists[9]; node; node = node->next)
        if (node->unit && node->unit->actNo == monster->actNo)
            if (const std::int32_t s = sScoreAbove(monster, node->unit, home, farScore); s > farScore)
                far = node->unit, farScore = s;
    // The fallback must be closer than 5, and the best unit neither in melee nor reachable; a null
    // best unit counts as unreachable. The path probe stands last so that it runs only when the
    // other tests pass.
    if (far && AiGetDistanceToXY(far, UnitsGetX(monster), UnitsGetY(monster)) < 5 &&
        (!best || !UnitsIsInMeleeRange(monster, best, 0)) && AiIsUnreachable(monster, best))
        best = far, bestScore = farScore;
    *score = bestScore;
    *count = n;
    return best;
}

std::int32_t AiChooseTactic(SGAMEDATA* game, AiControlRecord* record, Unit* monster, Unit* target,
                            std::int32_t score, std::int32_t count, const AiCommandNode* home)
{
    // A tactic left by the last think overrides the rest, with no weighing and no random draw.
    if (record->param[0] != 0)
        return record->param[0];
    if (!target)
    {
        // With no target it wanders when the ground under it matches the mask; otherwise it idles,
        // with tactic 4 once in a thousand.
        if (CollisnTestPattern(UnitsGetRoom(monster), UnitsGetX(monster), UnitsGetY(monster), 2, kWanderMask))
            return 16;
        return SeedStep(&monster->seed) % 1000 == 0 ? 4 : 11;
    }
    Unit* portal = sPortal(game, target);
    const bool p = portal && UnitsGetRoom(portal) &&
                   DungeonGetLevelIdOfRoom(UnitsGetRoom(portal)) == kPortalLevel && home &&
                   UnitsGetDistanceToPoint(portal, home->param[0], home->param[1]) < kHomeReach;
    const bool g = sGuardSkillOf(target, AiLeftSkillOf(target)) || sGuardSkillOf(target, AiRightSkillOf(target));
    const bool f85 = home && AiGetEdgeDistanceToXY(target, home->param[0], home->param[1]) > kHomeReach;
    // f105 implies f85, so its changes below come on top of those made for f85.
    const bool f105 = home && AiGetEdgeDistanceToXY(target, home->param[0], home->param[1]) > kFarFromHome;
    const bool melee = UnitsIsInMeleeRange(monster, target, 0) != 0;
    const bool line = AiHasLineToUnit(monster, target) != 0;
    const std::int32_t f = sStat(target, kStatResistFire), l = sStat(target, kStatResistLightning);
    std::int32_t w[kTactics] = {};
    if (melee)
    {
        w[2] = 40, w[3] = 70, w[5] = 40, w[6] = 24, w[7] = 40, w[8] = 15;
        if (UnitsGetHitpointPercent(target) < 20)
            w[2] += 10;
        if (StatesHasState(target, kStateMarked))
            w[7] = w[8] = 0;
        if (l < f)
            w[6] -= 10;
        else if (f < l)
            w[6] += 10;
        // Comes after the resistance adjustment, which could otherwise turn a cleared w[6] into
        // -10.
        if (!line)
            w[5] = w[6] = 0;
        if (p)
            w[15] = 10;
    }
    else if (line)
    {
        w[5] = 25, w[6] = 25, w[8] = 15, w[9] = 20, w[10] = 10, w[12] = 20;
        if (AiGetUnitDistance(monster, target) > 25)
            w[10] += 10, w[8] -= 5, w[5] = 0;
        // The cuts still end at 0 or above: w[8] reaches 15 - 5 - 10 = 0 at worst and w[6] 25 - 10
        // - 10 = 5. A negative weight would upset the running sum in the draw.
        if (l < f)
            w[6] -= 10, w[8] -= 10;
        else if (f < l)
            w[6] += 10, w[8] += 10;
        if (count < 2)
            w[6] -= 10;
        else if (count > 3)
            w[6] += 5;
        // A signed comparison: a negative score is a weak target, not a strong one.
        if (score >= 61)
            w[9] += 10;
        MonsterScaling scaling{};
        MonsterGetSpawnScaling(game, &scaling, UnitsGetRoom(monster), monster);
        // Cancels the bonus above as well: with fewer than two units about on a low difficulty,
        // tactic 9 is out unless the distance from home restores it below.
        if (count < 2 && scaling.difficulty < 2)
            w[9] = 0;
        if (g && !f85)
            w[10] = 30, w[6] += 10, w[13] = 15;
        if (f85)
        {
            w[1] = 0, w[12] = 10, w[10] = 0, w[13] = 15;
            if (w[9] == 0)
                w[9] = 10;
        }
        // Beyond 105 from home, going back weighs 60, more than any other single tactic in this
        // branch.
        if (f105)
            w[9] = 20, w[14] = 60;
        if (p)
            w[15] = 15;
    }
    else
    {
        w[4] = 5, w[6] = 25, w[8] = 25, w[9] = 40, w[12] = 25;
        if (count < 2)
            w[6] = 0, w[1] = 25, w[8] -= 5, w[9] = 0;
        if (g && !f85)
            w[13] = 15;
        if (f85)
        {
            w[1] = 0, w[12] = 15, w[13] = 25;
            // A cleared 9 returns as 20, cut to 15 with fewer than two units about; a weight still
            // at 40 is kept.
            if (w[9] == 0)
                w[9] = 20;
            if (count < 2)
                w[9] -= 5;
        }
        if (f105)
            w[14] = 60;
        if (p)
            w[15] = 20;
    }
    // Must follow the branches, which can raise w[9] again after clearing it.
    if (!MonsterCheckSkillUsable(game, monster, kPortalSkillTest, target, 0, 0))
        w[9] = 0;
    if (w[15] && portal && !MonsterCheckSkillUsable(game, monster, kPortalSkillTest, portal, 0, 0))
        w[15] = 0;
    std::int32_t total = 0;
    for (std::int32_t v : w)
        total += v;
    std::int32_t r = 0;
    if (total > 0)
    {
        const auto u = static_cast<std::uint32_t>(total);
        // For a power of two the mask gives the same remainder as the division: a total of 128
        // keeps the low seven bits. With a total of 0 nothing is drawn and the loop falls through
        // to 11.
        r = static_cast<std::int32_t>((u & (u - 1)) == 0 ? SeedStep(&monster->seed) & (u - 1)
                                                         : SeedStep(&monster->seed) % u);
    }
    std::int32_t sum = 0;
    // Picks the first tactic whose running sum passes r. In melee with 40, 70, 40, 24, 40 and 15
    // for tactics 2, 3, 5, 6, 7 and 8, total 229, an r of 115 is not passed by 40 or 110 but by
    // 150, so tactic 5 is chosen.
    for (int i = 0; i < kTactics; ++i)
        if ((sum += w[i]) > r)
            return i;
    return 11;
}

std::int32_t AiThink51(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    AiCommandNode* home = AiGeneralFindCommand(unit, kHomeCommand, 0);
    if (!home)
    {
        AiCommandNode c{};
        c.kind = kHomeCommand;
        c.param[0] = UnitsGetX(unit), c.param[1] = UnitsGetY(unit);
        AiGeneralPushCommand(game, unit, &c);
        // Looked up again because c is only a local. Home may still be null here, and the
        // functions below allow for that.
        home = AiGeneralFindCommand(unit, kHomeCommand, 0);
    }
    std::int32_t score = 0, count = 0;
    Unit* target = AiChooseTacticalTarget(game, unit, &score, &count, home, AiFilterSameActNear);
    const std::int32_t tactic = AiChooseTactic(game, context->controlRecord, unit, target, score, count, home);
    // Skill 8 goes ahead of the tactic while its aura state is missing. If it starts, the tactic
    // already drawn is dropped; if not, the tactic runs as usual. Tactic 5 is exempt, so its
    // repeats are not interrupted.
    if (tactic != 5 && t.HasSkill(8))
        if (const std::int32_t aura = AiSkillAuraState(t.SkillId(8)); aura >= 0 && !StatesHasState(unit, aura))
            if (AiTaticsUseSkill(game, unit, t.SkillMode(8), t.SkillId(8), target, 0, 0))
            {
                t.Param(1) = 0;
                return 0;
            }
    // Must come before the tactic, which may leave a 5 here for the next think.
    t.Param(1) = 0;
    sDoTactic(t, tactic, target, home);
    AiKeepArmed(game, unit, 4);
    return 0;
}

std::int32_t AiThink147(SGAMEDATA*, Unit* unit, AiThinkContext*)
{
    // It does nothing by design: it waits for a special state to call it.
    AiSetDormant(unit, 1);
    return 0;
}

std::int32_t AiSwitch51(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    // Home is copied as numbers, since the change of state may drop the commands and the pointer
    // with them.
    std::int32_t hx = 0, hy = 0;
    if (const AiCommandNode* home = AiGeneralFindCommand(unit, kHomeCommand, 0))
        hx = home->param[0], hy = home->param[1];
    if (StatesHasState(unit, kStateRepeat))
        StatesSetUnitState(unit, kStateRepeat, 0);
    AiSetSpecialState(game, unit, context->controlRecord, context->controlRecord->specialState);
    // Put back only if the change lost it, so home is not stored twice; zeros mean there was none
    // to keep.
    if (!AiGeneralFindCommand(unit, kHomeCommand, 0) && hx != 0 && hy != 0)
    {
        AiCommandNode c{};
        c.kind = kHomeCommand;
        c.param[0] = hx, c.param[1] = hy;
        AiGeneralPushCommand(game, unit, &c);
    }
    AiTaticsStopAndIdle(game, unit, 1);
    return 0;
}
