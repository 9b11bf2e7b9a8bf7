// Raisers and healers: a monster that raises the dead of its group or of its kind and alarms
// its group (13), an undead healer that mends wounded undead allies and raises their corpses
// (22), and a group leader that sends its group at the target and raises its dead (65).
#include <algorithm>

#include "model/monster_class.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_modes.h"
#include "server/server_units.h"
#include "tables/data_tbls.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kChampion = 0x4;
constexpr std::uint32_t kUnique = 0x8;
constexpr std::int32_t kStateSkillHeld = 12;
constexpr std::int32_t kCommandAttack = 1;
constexpr std::int32_t kCommandGoTo = 14;
constexpr std::uint32_t kQuestHealerClass = 229;
constexpr std::int32_t kNoDistance = 0x7FFFFFFF;

bool sOtherMonster(Unit* searcher, Unit* c) { return c && c != searcher && c->unitType == UNIT_MONSTER; }

// A single class is asked for by passing it twice, as AiSearchCbRaiseGroup does with 141. A
// monster without a base row does not match.
bool sBaseIs(Unit* c, std::int32_t a, std::int32_t b)
{
    const std::int32_t base = MonsterBaseClassOf(c);
    return MonsterBaseRowOf(c) && (base == a || base == b);
}

void sOrderGroup(SGAMEDATA* game, Unit* unit, std::int32_t kind, std::int32_t p1, std::int32_t p2)
{
    AiCommandNode c{};
    c.kind = kind;
    c.param[0] = p1;
    c.param[1] = p2;
    AiGeneralPushCommandToGroup(game, unit, &c);
}

// A sequence that does not start leaves no next think.
void sRaise(const AiThinkView& t, std::int32_t skill, Unit* corpse)
{
    t.OrWait(AiTaticsStartSequence(t.game, t.unit, skill, corpse, 0, 0), 10);
}
} // namespace

// Each match overwrites the one before, so unit and distance end as those of the last corpse
// accepted, while count is the number accepted. maximum is a squared distance: P(4) at 8 gives a
// limit of 64.
int AiSearchCbRaisableCorpse(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiNearestSearch*>(data);
    if (!sOtherMonster(searcher, candidate) || !sBaseIs(candidate, 19, 58) ||
        StatsGetUnitAlignment(candidate) != 0 || !(candidate->flags & UNITFLAG_SELECTABLE) ||
        StatesHasUdeadState(candidate) || candidate->mode != MONMODE_DEAD || StatesHasHideState(candidate))
        return 0;
    const std::int32_t d = AiGetSquaredDistance(searcher, candidate);
    if (d > s->maximum || MonsterHasTypeFlag(candidate, kChampion | kUnique))
        return 0;
    s->unit = candidate;
    ++s->count;
    s->distance = d;
    return 0;
}

// The order of the branches is the priority: a melee strike, then raising, then skill 2 at T() or
// at an enemy it finds itself, and last a wait or a sidestep.
std::int32_t AiThink13(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    if (t.Melee() && t.Chance(t.P(3)))
        return t.Strike(t.T()), 0;
    // A unique of its region raises any dead of its kind near it; the others their group's.
    AiNearestSearch dead{nullptr, 0, 0, t.P(4) * t.P(4)};
    if (MonsterHasTypeFlag(unit, kUnique) && !MonsterHasTypeFlag(unit, kChampion))
        AiSearchUnits(game, unit, &dead, AiSearchCbRaisableCorpse, 1);
    else
        AiSearchUnits(game, unit, &dead, nullptr, 9);
    // The order goes out whether or not a corpse was found, and it does not end the think. Raising
    // draws its own chance below, though from the same P(1), so one can happen without the other.
    if (t.Chance(t.P(1)))
        sOrderGroup(game, unit, kCommandAttack, 0, 0);
    if (dead.unit && dead.count > 0 && t.Chance(t.P(1)) &&
        MonsterCheckSkillUsable(game, unit, t.SkillId(1), dead.unit, 0, 0))
        return sRaise(t, t.SkillId(1), dead.unit), 0;
    if (t.D() < t.P(5) && t.Chance(t.P(2)))
        return t.Cast(2, t.T()), 0;
    // Starts at the largest value, so the distance test below passes only with a distance that the
    // search filled in.
    std::int32_t e = kNoDistance;
    Unit* enemy = AiFindEnemyTarget(game, unit, &e, nullptr);
    if (enemy && e < t.P(5) && t.Chance(t.P(2)))
        return t.Cast(2, enemy), 0;
    if (t.Roll() >= t.P(3))
        t.Wait(10);
    else
        t.OrWait(AiTaticsSidestepToUnit(game, unit, t.T(), 3, 0), 10);
    return 0;
}

// Sorts the allies in range into a corpse to raise and a wounded one to mend. Each slot holds the
// last match rather than the nearest, and count is the number of matches of both sorts.
int AiSearchCbUndeadAllyToMend(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiMendSearch*>(data);
    if (!sOtherMonster(searcher, candidate) || !UnitsIsSameSide(searcher, candidate) ||
        StatsGetUnitAlignment(candidate) == 2 || !(candidate->flags & UNITFLAG_SELECTABLE) ||
        StatesHasUdeadState(candidate))
        return 0;
    const MonStatsRecord* row = MonsterRowOf(candidate);
    // By default only monsters with the LUNDEAD flag count; wholeUndead switches the test to
    // MonstersIsUndead. A missing row fails the default test.
    const bool undead =
        s->wholeUndead ? MonstersIsUndead(candidate) != 0 : row && (row->dwFlags & MONSTATS_FLAG_LUNDEAD);
    if (!undead || (!s->acceptUnique && MonsterHasTypeFlag(candidate, kUnique)))
        return 0;
    if (AiGetSquaredDistance(searcher, candidate) > s->limit)
        return 0;
    // Counted before the ally's health is looked at, so AiThink22 can tell having no allies nearby
    // from having allies that need nothing.
    ++s->inRange;
    if (candidate->mode == MONMODE_DEAD && !StatesHasHideState(candidate))
    {
        ++s->count;
        s->corpse = candidate;
    }
    else if (StatsGetUnitStat(candidate, kStatLife, 0) != StatsGetUnitStat(candidate, kStatMaxLife, 0) &&
             candidate->mode != MONMODE_DEATH)
    {
        ++s->count;
        s->wounded = candidate;
    }
    return 0;
}

std::int32_t AiThink22(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    if (t.Melee() && t.Chance(t.P(1)))
        return t.Strike(t.T()), 0;
    if (t.D() < 5 && t.Chance(t.P(1)))
        return t.StartA2(t.T()), 0;
    AiMendSearch mend{nullptr, nullptr, 0, 0, t.P(5) * t.P(5), 0, 0};
    if (unit->classId == kQuestHealerClass &&
        kQuestHealerClass < static_cast<std::uint32_t>(DataTblsGetMonStatsCount()))
    {
        QuestsNoteBossQuest8(game, unit);
        // The limit is squared: with P(5) at 10 the radius grows from 10 to 20 and the limit from
        // 100 to 400. Uniques are accepted only when the difficulty column is 0.
        mend.limit = (t.P(5) + 10) * (t.P(5) + 10);
        mend.wholeUndead = 1;
        mend.acceptUnique = MonsterDifficultyColumn(game) == 0 ? 1 : 0;
    }
    AiSearchUnits(game, unit, &mend, AiSearchCbUndeadAllyToMend, 1);
    // Mending goes before raising, and raising before skill 3 at an enemy. A chance that fails
    // moves on to the next choice.
    if (t.HasSkill(2) && mend.wounded && t.Chance(t.P(3)))
    {
        UnitsSetTargetUnit(unit, mend.wounded);
        return t.Cast(2, mend.wounded), 0;
    }
    if (mend.corpse && t.Chance(t.P(2)) && MonsterCheckSkillUsable(game, unit, t.SkillId(1), mend.corpse, 0, 0))
    {
        UnitsSetTargetUnit(unit, mend.corpse);
        return sRaise(t, t.SkillId(1), mend.corpse), 0;
    }
    if (t.HasSkill(3) && t.Chance(t.P(4)))
    {
        std::int32_t e = kNoDistance;
        if (Unit* enemy = AiFindEnemyTarget(game, unit, &e, nullptr))
            return t.Cast(3, enemy), 0;
    }
    // With no ally in range the healer walks towards T(); with allies around it that need nothing
    // it waits or sidesteps.
    if (mend.inRange == 0)
    {
        t.MoveParams(0, 50, 0);
        return t.OrWait(AiTaticsWalkToUnitWithin(game, unit, t.T(), 3), 10), 0;
    }
    if (t.Roll() > 49)
        t.Wait(6);
    else
        t.OrWait(AiTaticsSidestepToUnit(game, unit, t.T(), 3, 0), 6);
    return 0;
}

// scope sets who belongs to the group: 0 takes only monsters whose general target is the searcher,
// 1 takes only base class 141 where other values also take 396, and from 3 on champions and
// uniques are let in.
int AiSearchCbRaiseGroup(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiRaiseGroupSearch*>(data);
    if (!sOtherMonster(searcher, candidate) || !(candidate->flags & UNITFLAG_SELECTABLE) ||
        StatesHasUdeadState(candidate))
        return 0;
    if (s->scope == 0 && AiGeneralGetTargetUnit(candidate) != searcher)
        return 0;
    if (!sBaseIs(candidate, 141, s->scope != 1 ? 396 : 141) || StatsGetUnitAlignment(candidate) != 0)
        return 0;
    if (s->scope < 3 && MonsterHasTypeFlag(candidate, kChampion | kUnique))
        return 0;
    const std::int32_t d = AiGetSquaredDistance(searcher, candidate);
    if (d > s->limit)
        return 0;
    // Living and dead are tracked apart, the nearest of each. The strict comparison keeps the
    // first of two at equal distance.
    if (candidate->mode != MONMODE_DEAD)
    {
        ++s->livingCount;
        if (d < s->livingDistance)
            s->living = candidate, s->livingDistance = d;
    }
    else if (d < s->deadDistance)
        s->dead = candidate, s->deadDistance = d;
    return 0;
}

std::int32_t AiThink65(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    Unit* target = t.T();
    const Skill* own = t.HasSkill(1) ? SkillsGetSkillByIdAndOwner(unit, t.SkillId(1), AI_NO_ID) : nullptr;
    // Without the skill the level is 0. A held skill whose level comes out as 0 still gets a reach
    // of 1 through the max below.
    const std::int32_t level = own ? SkillsGetSkillLevel(unit, own, 1) : 0;
    // Skill1's reach is its level; state 12 holds it back until the next think.
    if (t.HasSkill(1) && t.D() < std::max(level, 1) && !StatesHasState(unit, kStateSkillHeld))
    {
        // The group gets its order before the leader acts. Without a target the order carries id
        // -1 and type 6.
        sOrderGroup(game, unit, kCommandAttack, target ? static_cast<std::int32_t>(target->unitId) : -1,
                    target ? static_cast<std::int32_t>(target->unitType) : 6);
        t.Cast(1, target);
        return 0;
    }
    if (StatesHasState(unit, kStateSkillHeld))
        StatesSetUnitState(unit, kStateSkillHeld, 0);
    AiRaiseGroupSearch group{nullptr, kNoDistance, t.P(5) * t.P(5), nullptr, kNoDistance, 0, t.P(2)};
    AiSearchUnits(game, unit, &group, AiSearchCbRaiseGroup, 1);
    if (group.dead && t.Chance(t.P(1)) && MonsterCheckSkillUsable(game, unit, t.SkillId(3), group.dead, 0, 0))
    {
        // The group is sent to the corpse whether the leader raises it now or has to walk up to it
        // first.
        sOrderGroup(game, unit, kCommandGoTo, static_cast<std::int32_t>(group.dead->unitId), UNIT_MONSTER);
        // deadDistance comes from the callback as a squared distance, so a corpse 5 away compares
        // as 25.
        if (group.deadDistance <= t.P(3))
            sRaise(t, t.SkillId(3), group.dead);
        else
            t.OrWait(AiTaticsWalkNearUnit(game, unit, group.dead, 10), 10);
        return 0;
    }
    if (t.Chance(t.P(4)))
        t.OrWait(AiTaticsSidestepToUnit(game, unit, target, 4, 0), 10);
    else
        t.Wait(10);
    return 0;
}
