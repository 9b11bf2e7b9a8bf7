/*
 * Lets the monster brains call skill code through a table of function pointers. Small adapters fit
 * the skill functions to the table's signatures and answer missing units or clients with nothing
 * or zero; SkillsInstallAiHooks puts them in or takes them out.
 */
#include "skills/skills_ai_hooks.h"

#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/units/unit.h"
#include "monsters/ai/ai_late_hooks.h"
#include "server/game_flow_messages.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "skills/skills_missiles.h"
#include "skills/skills_monster_seize.h"
#include "skills/skills_shapeshifter.h"
#include "skills/skills_targets.h"

namespace
{
constexpr std::uint8_t kNpcSignal = 0x8A;
// The mastery that adds to the attack rating percent, as a hit does.
constexpr std::int32_t kAttackRatingMastery = 0;

Unit* sCorpseNear(SGAMEDATA*, Unit* unit, Unit* target, std::int32_t skill, std::int32_t level)
{
    return SkillsFindCorpseNear(unit, target, skill, level);
}
Unit* sCorpseInRadius(SGAMEDATA* game, Unit* centre, std::int32_t radius)
{
    return SkillsFindCorpseInRadius(game, centre, 0, radius);
}
int sCanReceiveState110(SGAMEDATA* game, Unit* unit)
{
    return unit && SkillsCanReceiveState110(game, unit) ? 1 : 0;
}
std::int32_t sWeaponBonus(Unit* source, std::int32_t skill)
{
    // Only players have a weapon mastery here; other sources, and a player without an attack
    // weapon, add 0.
    if (!source || source->unitType != UNIT_PLAYER)
        return 0;
    Unit* weapon = PlayerGetAttackWeapon(source);
    return weapon ? SkillsGetWeaponMastery(source, weapon, SkillsGetSkillById(source, skill), kAttackRatingMastery)
                  : 0;
}
void sNpcSignal(SGAMEDATA* game, Unit* player, std::uint32_t unitType, std::uint32_t unitId)
{
    // A player without a client is passed over, as there is nobody to send to.
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendUnitRef(client, kNpcSignal, static_cast<std::uint8_t>(unitType), unitId);
}
} // namespace

void SkillsInstallAiHooks(bool on)
{
    // The table is written back whole, so the current one is copied first; starting from an empty
    // one would wipe the entries set elsewhere.
    AiLateHooks hooks = AiGetLateHooks();
    hooks.findCorpseNear = on ? sCorpseNear : nullptr;
    hooks.findCorpseInRadius = on ? sCorpseInRadius : nullptr;
    hooks.fireMissileAt = on ? SkillsFireMissileAt : nullptr;
    hooks.canReceiveState110 = on ? sCanReceiveState110 : nullptr;
    hooks.weaponSkillBonus = on ? sWeaponBonus : nullptr;
    hooks.npcSignal = on ? sNpcSignal : nullptr;
    AiSetLateHooks(&hooks);
}
