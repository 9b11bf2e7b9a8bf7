/*
 * Connects the skill code to the server by filling its tables of function pointers, and empties
 * them again on request. One routine, sSetHooks, does both, led by a flag. The static functions
 * before it are adapters: they reorder arguments, drop some, supply constants or turn a result
 * into the form a table expects, and they keep no state between calls. The monster, combat and
 * missile tables are read, changed and written back, so entries not named here survive; the player
 * and command tables are replaced whole.
 */
#include "skills/skills_install.h"

#include <algorithm>

#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_mods.h"
#include "server/combat/combat_hooks.h"
#include "server/unit_warps.h"
#include "server/combat/damage.h"
#include "server/items/floor_items.h"
#include "server/items/item_events.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_modes.h"
#include "server/missiles/missile_services.h"
#include "server/objects/object_placeholders.h"
#include "server/players/client_commands.h"
#include "server/players/player_events.h"
#include "server/player_modes.h"
#include "skills/skills_ai_hooks.h"
#include "skills/skills_berserker.h"
#include "skills/skills_berserker_moves.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_events.h"
#include "skills/skills_gravecaller.h"
#include "skills/skills_input.h"
#include "skills/skills_item_events.h"
#include "skills/skills_item_use.h"
#include "skills/skills_learning.h"
#include "skills/skills_missiles.h"
#include "skills/skills_monster_missiles.h"
#include "skills/skills_monster_moves.h"
#include "skills/skills_monster_summons.h"
#include "skills/skills_portals.h"
#include "skills/skills_shadowblade.h"
#include "skills/skills_shadowblade_area.h"
#include "skills/skills_shadowblade_summons.h"
#include "skills/skills_shapeshifter.h"
#include "skills/skills_summons.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "skills/skills_warden.h"
#include "levels/dungeon.h"
#include "skills/skills_tables.h"
#include "tables/levels.h"
#include "tables/general_tables.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
// Marks an unused aura stat slot in a skill row; sAddSkillStats skips such slots.
constexpr std::uint16_t kNoStat = 0xFFFF;

// ---- modes ----
std::int32_t sMonsterStart(SGAMEDATA* game, Unit* unit, Skill*) { return SkillsCheckSkillTarget(game, unit); }
// Runs the do step of the monster's skill and then arms its periodic event, whether or not the do
// step succeeded. The caller gets the result of the do step, not of the arming.
std::int32_t sMonsterDo(SGAMEDATA* game, Unit* unit, Skill* skill)
{
    if (!skill)
        return 0;
    // Id and level are read before the do step, so the arming after it need not touch the skill
    // pointer again.
    const std::int32_t id = SkillsGetSkillId(skill);
    const std::int32_t level = SkillsGetSkillLevel(unit, skill, 1);
    const std::int32_t result = SkillsSrvDo(game, unit, id, level, 1, 0, 0);
    SkillsArmPeriodicEvent(game, unit, id, level, 0);
    return result;
}
void sSummonerDamage(Unit* unit, std::uint32_t mode, std::int32_t bonus[3])
{
    SkillsGetSummonerSkillDamage(unit, mode, bonus);
}
int sMonsterModeMissile(SGAMEDATA* game, Unit* unit, std::int32_t missile, std::int32_t level, std::int32_t x,
                        std::int32_t y, Unit*)
{
    // The hook wants a yes or no, so the missile pointer is reduced to 1 or 0. The last unit the
    // hook passes is not used.
    return SkillsFireMissile(game, missile, unit, 0, level, 0, 0, x, y, 0) ? 1 : 0;
}
int sCheckCommand(SGAMEDATA* game, Unit* player, Skill* skill, Unit* target, std::int32_t x, std::int32_t y)
{
    // The skill code answers with one of several codes; SKILLS_COMMAND_OK alone becomes 1, and any
    // other answer refuses the command.
    return SkillsCheckCommand(game, player, skill, target, x, y) == SKILLS_COMMAND_OK ? 1 : 0;
}

// ---- events ----
std::uint32_t sPlayerStateActive(SGAMEDATA* g, Unit* u, std::uint32_t a, std::uint32_t b)
{
    SkillsStateActiveEvent(g, u, a, b);
    return 1;
}
std::uint32_t sPlayerPeriodic(SGAMEDATA* g, Unit* u, std::uint32_t a, std::uint32_t b)
{
    SkillsPeriodicEvent(g, u, a, b);
    return 1;
}
std::uint32_t sPlayerItemAura(SGAMEDATA* g, Unit* u, std::uint32_t a, std::uint32_t b)
{
    SkillsItemAuraEvent(g, u, a, b);
    return 1;
}

// ---- combat ----
void sApplyStateSkill(SGAMEDATA*, Unit* defender, Unit* source, std::int32_t state, std::int32_t length)
{
    // The request names the source first and the defender second, the reverse of the hook. Skill
    // and level are both 0: the state is put on by number, with no skill behind it.
    SkillsApplyState({source, defender, 0, 0, length, -1, 0, state, nullptr});
}
void sSetSkillDamage(Unit* unit, std::int32_t skill, std::int32_t level, DamageRecord* record)
{
    // The record moves ahead of skill and level here; swapping the two numbers would still
    // compile, so their order needs care.
    SkillsSetSkillDamage(unit, record, skill, level);
}
void sRollSkillDamage(Unit* unit, DamageRecord* record, std::int32_t skill, std::int32_t level)
{
    SkillsRollDamage(unit, record, skill, level);
}
std::int32_t sWeaponTypeBonus(Unit* unit, Unit* item, std::int32_t kind)
{
    // The hook does not say which skill is meant, so the mastery is worked out for the one the
    // unit is using at this moment.
    return SkillsGetWeaponMastery(unit, item, UnitsGetUsedSkill(unit), kind);
}

// ---- missile services ----
Unit* sFireAt(SGAMEDATA* game, Unit* owner, std::int32_t classId, std::int32_t x, std::int32_t y,
              std::int32_t skill, std::int32_t level)
{
    return SkillsFireMissileAt(game, owner, skill, level, classId, x, y);
}

// Carries the caller's function and its argument together through the single pointer a search
// context has. It lives on the stack of sForUnitsAround and is valid only while that search runs.
struct AroundCall
{
    MissileAreaFn fn;
    void* argument;
};
// Unpacks the AroundCall and hands the unit to the caller's function, whose return value goes
// straight back to the search.
std::int32_t sAroundOne(SkillsSearchContext* context, Unit* unit)
{
    auto* call = static_cast<AroundCall*>(context->argument);
    return call->fn(context->game, unit, call->argument);
}
// A missile centre walks its own rooms and stands for its owner in the filter.
Unit* sWalker(Unit* caster, Unit* centre) { return centre && centre->unitType == UNIT_MISSILE ? centre : caster; }

// Runs a function on the units near a centre. The walker and the point are chosen apart: a monster
// centre at 120, 80 is searched by the caster around 120, 80, while a missile centre there is
// searched by the missile itself. A null function, or no unit to walk from, gives 0.
std::int32_t sForUnitsAround(SGAMEDATA* game, Unit* caster, Unit* centre, std::int32_t radius,
                             std::uint32_t filter, std::int32_t, MissileAreaFn fn, void* argument)
{
    if (!fn)
        return 0;
    Unit* walker = sWalker(caster, centre);
    if (!walker)
        return 0;
    AroundCall call{fn, argument};
    const std::int32_t x = centre ? UnitsGetX(centre) : 0, y = centre ? UnitsGetY(centre) : 0;
    return SkillsCountCallbacksInRadius(game, walker, x, y, radius, filter, sAroundOne, &call, 0);
}
Unit* sFindFirst(SGAMEDATA* game, Unit* owner, Unit* centre, std::int32_t radius, std::uint32_t flags, Unit* skip)
{
    Unit* walker = sWalker(owner, centre);
    if (!walker)
        return nullptr;
    const std::int32_t x = centre ? UnitsGetX(centre) : 0, y = centre ? UnitsGetY(centre) : 0;
    // Units are skipped by id, not by pointer; 0xFFFFFFFF is passed when there is nobody to skip.
    return SkillsFindUnitInRadius(game, walker, x, y, radius, flags, skip ? skip->unitId : 0xFFFFFFFFu, nullptr);
}
void sRunSkillDo(SGAMEDATA* game, Unit* owner, Unit*, std::int32_t number, std::int32_t skill, std::int32_t level)
{
    SkillsCallDoFunc(game, owner, number, skill, level);
}
std::int32_t sDoSkillOnce(SGAMEDATA* game, Unit* player, std::int32_t skill, std::int32_t level)
{
    // The same constants as in the monster do step, but no periodic event is armed here.
    return SkillsSrvDo(game, player, skill, level, 1, 0, 0);
}
// The aura stats of the skill at its level (the summon set-up's fuller fill comes with it).
void sAddSkillStats(SGAMEDATA*, Unit* owner, StatList* list, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skill);
    if (!row || !list)
        return;
    // Each used slot has its own formula, evaluated for the owner at the given skill and level. A
    // missing row or list ends the function before this loop.
    for (int i = 0; i < 6; ++i)
        if (row->wAurastat[i] != kNoStat)
            StatsSetStatInList(list, row->wAurastat[i],
                               SkillsEvaluateCalc(owner, row->nAurastatcalc[i], skill, level), 0);
}
// The state number is ignored: whichever state the list belongs to, it gets the same end callback.
void sSetStateEnd(StatList* list, std::int32_t) { StatsSetCallback(list, SkillsEndState); }
void sCreateSpread(SGAMEDATA* game, const void* params, std::int32_t count)
{
    if (!params)
        return;
    // The spread call takes a block it may write to, while the hook promises the caller a const
    // one, so a local copy is passed and the caller's block stays as it was.
    MissileCreateParams block = *static_cast<const MissileCreateParams*>(params);
    SkillsFireMissileSpread(game, count, &block);
}
int sCanReach(SGAMEDATA*, Unit* owner, Unit* target, std::int32_t, std::uint32_t filter)
{
    // A filter of 0 means the caller named none, and the default filter takes its place.
    return SkillsCanAffectUnit(owner, target, filter ? filter : SkillsFilter::Default) ? 1 : 0;
}
StatList* sApplyState(SGAMEDATA*, Unit* owner, Unit* target, std::int32_t skill, std::int32_t level,
                      std::int32_t duration, std::int32_t state)
{
    return SkillsApplyState({owner, target, skill, level, duration, -1, 0, state, nullptr});
}

// A missile's summon: at its point, for its owner (or the monster it names), fitted out by the skill.
Unit* sSummonMonster(SGAMEDATA* game, Unit* owner, std::int32_t cls, std::int32_t x, std::int32_t y,
                     std::int32_t mode, std::int32_t petType, Unit* leader, std::int32_t skill, std::int32_t level)
{
    // The owner comes first and the named leader only fills in for a missing one. With neither,
    // nothing is summoned.
    Unit* master = owner ? owner : leader;
    const SkillsRecord* row = SkillsGetRow(skill);
    // The class is checked against the monster table here, before it goes into the request.
    if (!game || !master || cls < 0 || cls >= DataTblsGetMonStatsCount())
        return nullptr;
    SkillsSummonRequest request{};
    request.flags = SKILLS_SUMMON_AT_POINT;
    request.owner = master;
    request.monsterClass = cls;
    // Mode numbers from 16 up are replaced by 1: 15 is kept, 16 becomes 1.
    request.mode = mode >= 16 ? 1 : mode;
    request.x = x;
    request.y = y;
    // A pet type past the end of the table falls back to 0. With 20 types, 19 is kept and 20
    // becomes 0.
    request.petType = petType < DataTblsGetPetTypeCount() ? petType : 0;
    // The limit comes from the skill's own formula, evaluated for the master; without a skill row
    // it is 1.
    request.petLimit = row ? SkillsEvaluateCalc(master, row->nPetmax, skill, level) : 1;
    Unit* monster = SkillsSummonMonster(game, request);
    // Without a skill row the monster is still returned, only not fitted out.
    if (monster && row)
        SkillsInitSummon(game, master, monster, skill, level, 0);
    return monster;
}

// A missile's spread near its owner's target: skill and level are the missile's.
void sFireNearTarget(SGAMEDATA* game, Unit* missile, Unit* owner, std::int32_t classId, std::int32_t count,
                     std::int32_t spread)
{
    // Skill and level are read from the missile, so it must be there as well as the owner;
    // otherwise nothing is fired.
    if (missile && owner)
        SkillsFireMissilesNearTarget(game, owner, owner, classId, count, spread, MissileGetSkill(missile),
                                     MissileGetLevel(missile));
}

// A missile's portal: from its room to the town of the room's act, under the portal rules.
void sOpenTownPortal(SGAMEDATA* game, Unit* owner, DungeonRoom* room, std::int32_t x, std::int32_t y,
                     std::int32_t objectClass)
{
    if (!game || !room || !room->drlgRoom)
        return;
    // The act that decides the town is held in this row, so a level without one opens no portal.
    const LevelsRecord* row = DataTblsGetLevelRecord(DungeonGetLevelIdOfRoom(room));
    if (!row)
        return;
    SkillsOpenPortal(game, owner, room, x, y, DungeonGetTownLevelId(row->nAct), nullptr,
                     static_cast<std::uint32_t>(objectClass), 0);
}

Unit* sPortalPartner(SGAMEDATA* game, Unit* nearObject, std::int32_t targetLevel, std::int32_t sourceLevel)
{
    return SkillsCreatePortalPartner(game, nullptr, nearObject, targetLevel, sourceLevel);
}

// Monster creation equips from monequip at the monster's level, only classes marked oninit.
void sEquipNewMonster(SGAMEDATA* game, Unit* owner, Unit* unit, std::int32_t row, std::int32_t tableLevel,
                      std::int32_t itemLevel, int initOnly)
{
    SkillsEquipMonster(game, owner, unit, row, tableLevel, itemLevel, initOnly);
}
// The summon set-up's equipment: the table read at the skill level, items of the level it names.
void sEquipSummon(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t, std::int32_t level,
                  std::int32_t itemLevel, std::int32_t flags)
{
    // The table row the hook offers is dropped and 0 is sent in its place, unlike
    // sEquipNewMonster, which passes its row on. The flags travel in the position that initOnly
    // has there.
    SkillsEquipMonster(game, owner, summon, 0, level, itemLevel, flags);
}

void sSelectSkill(Unit* unit, std::int32_t skillId) { SkillsChangeUnitSkill(unit, 0, skillId, 0xFFFFFFFF); }

// A missile that meets an ally renews the skill's state on it, its length the owner's.
void sAllyEffect(SGAMEDATA* game, Unit* owner, Unit* target, std::int32_t skill, std::int32_t level)
{
    // The target moves to the front: it is the unit that carries the state, and the owner comes
    // second.
    SkillsRenewAuraState(game, target, owner, skill, level);
}

// A missile's corpse feeding: skill 124 for the missile's owner, with or without its chance.
void sSkill124Effect(SGAMEDATA* game, Unit* missile, Unit* unit, int always)
{
    // The heal belongs to the missile's owner, so a missing missile or owner ends it here. A
    // missile level below 1 counts as 1.
    Unit* owner = missile ? MissModeGetOwner(game, missile) : nullptr;
    if (owner)
        SkillsHealFromCorpse(game, owner, unit, SKILLS_CORPSE_HEAL_SKILL, std::max(MissileGetLevel(missile), 1),
                             always);
}

// A missile's timed effect: the skill's target state and its missile, for the time left.
void sTimedEffect(SGAMEDATA* game, Unit* owner, Unit* target, std::int32_t skill, std::int32_t level,
                  std::int32_t time)
{
    SkillsApplyTimedTargetState(game, owner, target, time, skill, level);
}

// Whatever move or held place the ending mode had: the summon spot, a leap, a berserker's move.
void sEndHeldSkill(SGAMEDATA* game, Unit* unit)
{
    // Both calls are made without asking which move the unit had; each gets the unit whatever its
    // state.
    SkillsEndMonsterMove(game, unit);
    SkillsReleaseBerserkerMove(game, unit);
}

// Install and uninstall share this body so that an entry set on one line is cleared on the same
// line. A hook added here should follow that form, or it would stay behind after an uninstall.
void sSetHooks(bool on)
{
    SUnitSetModeEndHook(on ? SkillsEndBerserkerMove : nullptr);
    SUnitSetLeaveHook(on ? SkillsReleaseBerserkerMove : nullptr);
    // Starting from the current table keeps the entries this code does not set. Building a fresh
    // one would wipe them. The combat and missile tables below are treated the same way.
    MonsterSkillHooks monsters = MonstersGetSkillHooks();
    monsters.checkSkillTarget = on ? sMonsterStart : nullptr;
    monsters.doUsedSkill = on ? sMonsterDo : nullptr;
    monsters.summonerSkillDamage = on ? sSummonerDamage : nullptr;
    monsters.fireMissile = on ? sMonsterModeMissile : nullptr;
    monsters.selectSkill = on ? sSelectSkill : nullptr;
    monsters.runMoveStateSkill = on ? SkillsRunMoveStateSkill : nullptr;
    monsters.fireTrailMissile = on ? SkillsFireTrailMissile : nullptr;
    monsters.equipMonster = on ? sEquipNewMonster : nullptr;
    monsters.endHeldSkill = on ? sEndHeldSkill : nullptr;
    monsters.curseAround = on ? SkillsCurseAroundMonster : nullptr;
    monsters.randomPath = on ? SkillsRandomPathCallback : nullptr;
    MonstersSetSkillHooks(&monsters);
    // A summon's champion or unique modifier is the monster code's.
    SkillsSetAddModifierHook(on ? MonsterAddModifier : nullptr);
    // Summons and newly created monsters reach the same equipping function through different
    // adapters, because their hooks give the row and the flags different meanings.
    SkillsSetEquipMonsterHook(on ? sEquipSummon : nullptr);

    // The fields are filled by position, so the order must match the struct. Monsters go through
    // adapters for the check and do steps; players use the skill functions directly, and only the
    // command check is adapted.
    const PlrModeSkillHooks players{on ? SkillsCheckSkillTarget : nullptr, on ? SkillsDoUsedSkill : nullptr,
                                    on ? sCheckCommand : nullptr, on ? SkillsRunMoveStateSkill : nullptr};
    PlrModesSetSkillHooks(&players);

    CombatHooks combat = CombatGetHooks();
    combat.applyStateSkill = on ? sApplyStateSkill : nullptr;
    combat.setSkillDamage = on ? sSetSkillDamage : nullptr;
    combat.rollSkillDamage = on ? sRollSkillDamage : nullptr;
    combat.weaponTypeBonus = on ? sWeaponTypeBonus : nullptr;
    combat.removeStatesOnHit = on ? SkillsRemoveRemhitStates : nullptr;
    combat.applyThorns = on ? SkillsReflectDamage : nullptr;
    // The item code installs the wear itself; without it the framework puts it in.
    if (on && !combat.wearDurability)
        combat.wearDurability = ItemsWearDurability;
    CombatSetHooks(&combat);

    MissileServiceHooks missiles = MissilesGetServiceHooks();
    missiles.fireMissileAt = on ? sFireAt : nullptr;
    missiles.forUnitsAround = on ? sForUnitsAround : nullptr;
    missiles.findFirstUnit = on ? sFindFirst : nullptr;
    missiles.runSkillDo = on ? sRunSkillDo : nullptr;
    missiles.addSkillStats = on ? sAddSkillStats : nullptr;
    missiles.setStateEndCallback = on ? sSetStateEnd : nullptr;
    missiles.createSpread = on ? sCreateSpread : nullptr;
    missiles.canReachTarget = on ? sCanReach : nullptr;
    missiles.applyState = on ? sApplyState : nullptr;
    missiles.summonMonster = on ? sSummonMonster : nullptr;
    missiles.openTownPortal = on ? sOpenTownPortal : nullptr;
    missiles.fireMultiMissile = on ? sFireNearTarget : nullptr;
    missiles.allyEffect = on ? sAllyEffect : nullptr;
    missiles.skill124Effect = on ? sSkill124Effect : nullptr;
    missiles.timedEffect = on ? sTimedEffect : nullptr;
    ObjSetPortalPartnerHook(on ? sPortalPartner : nullptr);
    MissilesSetServiceHooks(&missiles);

    // Also filled by position and not read first: on uninstall each entry is null.
    const PlrMsgSkillHooks commands{on ? SkillsCmdAddSkillPoint : nullptr, on ? SkillsChangeUnitSkill : nullptr,
                                    on ? SkillsApplyPassiveStates : nullptr, on ? SkillsFinishItemUse : nullptr,
                                    on ? sDoSkillOnce : nullptr};
    PlrMsgSetSkillHooks(&commands);
    SkillsInstallItemUse(on);
    ItemModeSetStatEventHook(on ? SkillsRunItemStatEvent : nullptr);
    // Static, so the address handed over stays valid after this function returns. Uninstall passes
    // a null pointer here instead of a table of nulls.
    static const ItemSkillHooks itemSkills{SkillsApplyPassiveStates, SkillItemStartAura, SkillItemStopAura,
                                           SkillsRemoveStateStats, SkillsUpdatePetLimit};
    ItemModeSetSkillHooks(on ? &itemSkills : nullptr);

    // The three timed events are registered twice, once for monsters and once for players; a
    // change to one set usually needs the same change in the other.
    MonstersSetEventHandler(SKILLS_EVENT_STATE_ACTIVE, on ? SkillsStateActiveEvent : nullptr);
    MonstersSetEventHandler(SKILLS_EVENT_PERIODIC, on ? SkillsPeriodicEvent : nullptr);
    MonstersSetEventHandler(SKILLS_EVENT_ITEM_AURA, on ? SkillsItemAuraEvent : nullptr);
    PlrModesSetEventHandler(SKILLS_EVENT_STATE_ACTIVE, on ? sPlayerStateActive : nullptr);
    PlrModesSetEventHandler(SKILLS_EVENT_PERIODIC, on ? sPlayerPeriodic : nullptr);
    PlrModesSetEventHandler(SKILLS_EVENT_ITEM_AURA, on ? sPlayerItemAura : nullptr);
    SkillsInstallAiHooks(on);
}
} // namespace

void SkillsInstall() { sSetHooks(true); }
void SkillsUninstall() { sSetHooks(false); }
