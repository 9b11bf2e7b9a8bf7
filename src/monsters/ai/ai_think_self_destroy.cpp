// Monsters that destroy themselves once their work is done: one skill then death (40), a few
// casts at intervals then death without treasure (43, 45), and one that goes off beside its
// target (46).
#include <cstdlib>

#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_events.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "server/combat/damage.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
// Counts the monster's treasure as dropped already.
constexpr std::uint32_t kTreasureDroppedFlag = 0x00020000;

struct Think : AiThinkView
{
    bool HasSkill() const { return context->monStats && context->monStats->nSkill[0] >= 0; }
    void Cast() const
    {
        AiTaticsUseSkill(game, unit, context->monStats->nSkillMode[0], context->monStats->nSkill[0], T(), 0, 0);
    }
    void DieWithoutTreasure() const
    {
        unit->flags |= kTreasureDroppedFlag;
        AiTaticsStartModeAtXY(game, unit, MONMODE_DEATH, 0, 0);
    }
};

// The class whose footprint rows 43 and 45 test at their own spot; -1 (any spot suits) when the
// table is too short for it.
std::int32_t sTestClass(std::int32_t cls) { return cls < DataTblsGetMonStatsCount() ? cls : -1; }

struct Caster
{
    std::int32_t farFrom;
    bool diesAfterMore; // > aip3 casts rather than >= aip3
    std::int32_t testClass;
    bool stampOnlyOnCast;
};

void sCastAndBurnOut(const Think& t, const Caster& k)
{
    if (t.D() >= k.farFrom)
        return t.Wait(25);
    if (k.diesAfterMore ? t.Param(2) > t.P(3) : t.Param(2) >= t.P(3))
        return t.DieWithoutTreasure();
    if (t.HasSkill() && std::abs(t.Frame() - t.Param(1)) >= t.P(1))
    {
        if (!k.stampOnlyOnCast)
            t.Param(1) = t.Frame();
        if (MonsterCheckSpawnPosition(sTestClass(k.testClass), UnitsGetRoom(t.unit), UnitsGetX(t.unit),
                                      UnitsGetY(t.unit), 0) == 1)
        {
            t.Param(1) = t.Frame();
            ++t.Param(2);
            return t.Cast();
        }
    }
    t.Wait(20 + static_cast<std::int32_t>(SeedStep(&t.unit->seed) % 10));
}
} // namespace

std::int32_t AiInit43(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    t.Param(1) = t.Frame();
    t.Param(2) = 0;
    return 0;
}

std::int32_t AiThink40(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Param(1) == 1)
    {
        // Nothing more is asked for: a dying monster must not be put back into neutral.
        SUnitDmgKillUnit(game, unit, SUnitGetActionTarget(game, unit), 1);
        return 0;
    }
    if (!t.HasSkill() || !t.Chance(t.P(2)))
        return t.Wait(t.P(1)), 0;
    t.Cast();
    AiTaticsIdle(game, unit, t.P(1));
    t.Param(1) = 1;
    return 0;
}

std::int32_t AiThink43(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sCastAndBurnOut(Think{{game, unit, context}}, Caster{21, false, 206, false});
    return 0;
}

std::int32_t AiThink45(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sCastAndBurnOut(Think{{game, unit, context}}, Caster{26, true, 228, true});
    return 0;
}

std::int32_t AiThink46(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    switch (t.Param(1))
    {
    case 0:
        if (t.D() < t.P(2) || AiWasJustHit(unit))
        {
            AiTaticsStartModeOnUnit(game, unit, MONMODE_SKILL1, t.T());
            t.Param(1) = 1;
            return 0;
        }
        return t.Wait(t.P(3)), 0;
    case 2:
        SUnitDmgKillUnit(game, unit, t.T(), 1);
        return 0;
    case 1:
        if (t.Melee())
        {
            AiTaticsStartModeOnUnit(game, unit, MONMODE_SKILL1, t.T());
            EventAddUnitEvent(game, unit, MONSTER_EVENT_FRAME, game->frameCount + 1, 0, 0);
            t.Param(1) = 2;
            return 0;
        }
        if (!t.Chance(t.P(1)) || !AiTaticsWalkToUnitEx(game, unit, t.T(), 0))
            AiTaticsWalkRandomly(game, unit, 8);
        return 0;
    default:
        return t.Wait(t.P(3)), 0;
    }
}
