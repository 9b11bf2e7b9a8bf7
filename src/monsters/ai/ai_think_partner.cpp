// Monsters that work in pairs: riders (113, 115) claim a free partner of base class 492 (122),
// which walks to its claimant and joins it with its skill; a joined rider runs special state
// 16. The partner and the joined rider read their attack parameters from the classes 492-495.
#include <algorithm>

#include "model/skills/skill_list.h"
#include "model/monster_class.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
constexpr std::int32_t kPartnerBase = 492;
constexpr std::int32_t kJoinedState = 143;
// Stands in a partner's first parameter for no claim. Any other value there is the claimant's unit
// id.
constexpr std::int32_t kFree = -1;

// A parameter row of the pair; null when the table does not have it.
const MonStatsRecord* sRow(std::int32_t cls)
{
    return cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
}

struct Think : AiThinkView
{
    // aipN of a parameter row for the game's difficulty; 0 without the row.
    std::int32_t Of(std::int32_t cls, int n) const
    {
        // n counts from 1, so aip3 is read from index 2. A missing row gives 0, which in the tests
        // below works as no range or no chance.
        const MonStatsRecord* r = sRow(cls);
        return r ? r->nAiParam[n - 1][game->difficulty % MONSTATS_DIFFICULTIES] : 0;
    }
    // The first parameter row's skill in the slot (0-7), near itself; a wait when none starts.
    void SkillNearSelf(int slot) const
    {
        const MonStatsRecord* r = sRow(kPartnerBase);
        const std::int32_t skill = r ? r->nSkill[slot] : -1;
        // The skill test comes first and guards r: a missing row leaves skill at -1, so r is not
        // read for the mode.
        if (skill < 0 || !AiTaticsUseSkillNearSelf(game, unit, Of(kPartnerBase, 2), skill, r->nSkillMode[slot]))
            Wait(20);
    }
    void OwnSkillNearSelf() const
    {
        // The skill is the unit's own, but its second argument still comes from aip2 of row 492.
        if (!AiTaticsUseSkillNearSelf(game, unit, Of(kPartnerBase, 2), SkillId(1), SkillMode(1)))
            Wait(20);
    }
    // Claims the nearest free partner within the squared limit.
    void SeekPartner(std::int32_t limit) const
    {
        AiPartnerSearch s{limit, nullptr};
        AiSearchUnits(game, unit, &s, AiSearchCbFreePartner, 1);
        // A claim is only noted on the partner. The rider goes on as before until the partner has
        // come to it.
        if (s.found)
            AiClaimPartner(game, s.found, unit);
    }
};

bool sLivingInteractUnit(SGAMEDATA* game, Unit* unit)
{
    Unit* i = SUnitGetInteractUnit(game, unit);
    // A dead partner counts as none.
    return i && !SUnitIsDead(i);
}
} // namespace

// Accepts a living partner of the searcher's side whose claim is free, for a searcher that has no
// interaction yet. The limit is squared and is not narrowed by a find, so candidates are not
// compared with each other.
int AiSearchCbFreePartner(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiPartnerSearch*>(data);
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER ||
        MonstersIsDeadOrDying(candidate) || !MonsterBaseRowOf(candidate) ||
        MonsterBaseClassOf(candidate) != kPartnerBase || !UnitsIsSameSide(searcher, candidate) ||
        StatsGetUnitAlignment(candidate) != 0 || SUnitGetInteractUnit(game, searcher) ||
        AiGeneralGetParam(candidate, 1) != kFree || AiGetSquaredDistance(searcher, candidate) > s->limit)
        return 0;
    s->found = candidate;
    return 1;
}

// A null claimant releases the partner. Otherwise the partner records the claimant's id, unless
// another rider that still exists is strictly closer.
void AiClaimPartner(SGAMEDATA* game, Unit* partner, Unit* claimant)
{
    if (!claimant)
        return AiGeneralSetParam(partner, 1, kFree);
    const std::int32_t held = AiGeneralGetParam(partner, 1);
    Unit* current = held == kFree ? nullptr : SUnitFindUnit(game, UNIT_MONSTER, static_cast<std::uint32_t>(held));
    // With the holder at squared distance 25, a claimant at 36 is turned away and one at 16 takes
    // over. At equal distance the newcomer wins, and a holder that can no longer be found does not
    // count.
    if (current && current != claimant &&
        AiGetSquaredDistance(current, partner) < AiGetSquaredDistance(claimant, partner))
        return;
    AiGeneralSetParam(partner, 1, static_cast<std::int32_t>(claimant->unitId));
}

std::int32_t AiThink113(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (!sLivingInteractUnit(game, unit))
        t.SeekPartner(400);
    t.Wait(t.P(1));
    return 0;
}

std::int32_t AiThink115(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (MonstersIsDeadOrDying(unit))
        return 0;
    // Seeking does not end the think, so the rider fights or moves in the same turn. aip1 is a
    // plain radius: 10 gives a limit of 100.
    if (!SUnitGetInteractUnit(game, unit) && StatsGetUnitAlignment(unit) == 0)
        t.SeekPartner(t.P(1) * t.P(1));
    if (t.Melee())
    {
        if (t.HasSkill(1) && t.Chance(t.P(3)))
            t.CastAt(1, 0, 0);
        if (t.Chance(t.P(2)))
            t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, t.T()), t.P(4));
        else
            t.Wait(t.P(4));
        return 0;
    }
    // The skill row supplies the casting range for a target out of melee. Without a row the range
    // is 0 and no cast follows.
    const SkillsRecord* skill = t.HasSkill(1) ? DataTblsGetSkillsRecord(t.SkillId(1)) : nullptr;
    if (t.HasSkill(1) && t.D() < (skill ? skill->nParam[4] : 0) && t.Chance(t.P(5)))
        t.CastAt(1, 0, 0);
    if (AiHasClearPathTo(unit, t.T()) && t.Chance(t.P(6)))
        t.MoveParams(0, std::clamp(t.P(7), 0, 126), 0);
    t.OrWait(AiTaticsWalkToKeepDistance(game, unit, t.T(), 12, 0), 10);
    return 0;
}

std::int32_t AiInit122(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    // Must be set before the first think and before a rider searches: the parameter's 0 would read
    // as a claim by unit 0, and the partner would not be found free.
    Think{{game, unit, context}}.Param(1) = kFree;
    return 0;
}

std::int32_t AiThink122(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& claim = t.Param(1);
    if (claim != kFree && StatsGetUnitAlignment(unit) == 0)
    {
        Unit* rider = SUnitFindUnit(game, UNIT_MONSTER, static_cast<std::uint32_t>(claim));
        // The claim holds only while the rider exists, lives, has no other interaction and keeps
        // alignment 0. Otherwise it is released, and another rider can claim the partner.
        if (rider && !SUnitIsDead(rider) && !SUnitGetInteractUnit(game, rider) &&
            StatsGetUnitAlignment(rider) == 0)
        {
            // aip1 of row 493 is a plain distance. At 4 the partner walks while the squared
            // distance is above 16 and casts from 16 down. A partner without Skill1 keeps its
            // claim and goes on to the ordinary choices.
            const std::int32_t reach = t.Of(493, 1);
            if (AiGetSquaredDistance(unit, rider) > reach * reach)
                return t.OrWait(AiTaticsWalkToUnitEx(game, unit, rider, 0), 10), 0;
            if (t.HasSkill(1))
                return t.Cast(1, rider), 0;
        }
        else
            claim = kFree;
    }
    if (t.Melee())
    {
        if (t.HasSkill(1) && AiGetLifePercent(unit) < t.Of(kPartnerBase, 1))
            return t.OwnSkillNearSelf(), 0;
        // A retreat that cannot start does not end the think, and the choices below are still
        // open.
        if (t.Chance(t.Of(494, 2)) && AiTaticsWalkAwayFromUnit(game, unit, t.T(), 5, 1))
            return 0;
    }
    if (t.HasSkill(1) && t.Chance(t.Of(kPartnerBase, 3)))
        return t.OwnSkillNearSelf(), 0;
    if (t.D() < t.Of(494, 1) && t.Chance(t.Of(494, 2)))
        return t.OrWait(AiTaticsWalkAwayFromUnit(game, unit, t.T(), 5, 0), 10), 0;
    // The enemy's distance picks the row: below aip3 of 494 the chance is aip4 of 494, and
    // otherwise below aip3 of 495 it is aip4 of 495. With limits of 10 and 20, an enemy at 7 uses
    // the first, one at 15 the second, and one at 20 gets no cast.
    if (t.HasSkill(4))
    {
        std::int32_t d = t.D();
        if (Unit* e = AiFindEnemyTarget(game, unit, &d, nullptr))
        {
            // A cast is the think's action: the walks below would replace it.
            if (d < t.Of(494, 3) ? t.Chance(t.Of(494, 4)) : d < t.Of(495, 3) && t.Chance(t.Of(495, 4)))
                return t.Cast(4, e), 0;
        }
    }
    if (t.Chance(33))
        return t.OrWait(AiTaticsWalkToUnitWithin(game, unit, t.T(), 4), 10), 0;
    if (t.Roll() >= 20)
        return t.Wait(10), 0;
    t.OrWait(AiTaticsWalkRandomly(game, unit, 8), 10);
    return 0;
}

// Chooses the slot from which the joined rider will cast and keeps it in Param(2) for
// AiSpecialThink16. Slot 0 means that neither candidate is usable.
std::int32_t AiSpecialInit16(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // The random bit decides only the order. It is flipped before use, so 1 tries slot 2 first and
    // 0 tries slot 4, and the two passes cover both.
    std::uint32_t i = SeedStep(&unit->seed) & 1;
    for (int k = 0; k < 2; ++k)
    {
        i = (i + 1) % 2;
        const int slot = i == 0 ? 2 : 4;
        // Slots count from 0 while SkillId counts from 1, so slot 2 is asked for as skill 3. The
        // unit must also really own the skill.
        const std::int32_t skill = t.SkillId(slot + 1);
        if (skill >= 0 && SkillsGetSkillByIdAndOwner(unit, skill, AI_NO_ID))
        {
            t.Param(2) = slot;
            t.Param(3) = 0;
            return 0;
        }
    }
    t.Param(2) = t.Param(3) = 0;
    return 0;
}

std::int32_t AiSpecialThink16(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    Unit* partner = SUnitGetInteractUnit(game, unit);
    // Being joined takes both the state and a partner. When either is gone, the special state is
    // dropped and the short wait soon brings the next think.
    if (!StatesHasState(unit, kJoinedState) || !partner)
    {
        AiSetSpecialState(game, unit, context->controlRecord, 0);
        return t.Wait(1), 0;
    }
    const std::int32_t slot = t.Param(2);
    // The pair gives up its joint attack when the target is beyond 24, the partner is dead or has
    // changed alignment, or no slot was found. It then uses the skill in slot 0 of row 492.
    if (t.D() > 24 || SUnitIsDead(partner) || StatsGetUnitAlignment(partner) != 0 || slot == 0)
    {
        t.SkillNearSelf(0);
        t.Param(1) = kFree;
        return 0;
    }
    if (t.D() < t.Of(493, 2) && t.Chance(t.Of(493, 3)))
    {
        const MonStatsRecord* r = sRow(kPartnerBase);
        // The slot comes from a stored parameter, so it is checked against the array before use.
        // The skill and its mode are both read from row 492, not from the rider's own class.
        const std::int32_t skill = r && slot >= 0 && slot < MONSTATS_SKILLS ? r->nSkill[slot] : -1;
        if (skill < 0)
            return t.Wait(20), 0;
        AiTaticsUseSkill(game, unit, r->nSkillMode[slot], skill, t.T(), 0, 0);
        return 0;
    }
    if (t.Roll() < 50)
        return t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_SKILL1, t.T()), 20), 0;
    t.Wait(20);
    return 0;
}
