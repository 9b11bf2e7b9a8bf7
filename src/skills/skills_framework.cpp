/*
 * Implements the start and do steps of the basic attack, throws, state-applying attacks and the
 * unsummoning of pets. Start steps check ammunition or a target and may prepare something for the
 * do step, such as a queued hit or a stored target id. Do steps then fire a missile, or pass a hit
 * through the pending-hit queue and settle it with SkillsResolveAttack. In these steps 0 reports a
 * refusal or failure. The order matters, because effects that depend on the hit's outcome read its
 * pending record before it is resolved.
 */
#include "skills/skills_framework.h"

#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/skills/skill_calc.h"
#include "model/items/item_queries.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_hooks.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/players/hand_items.h"
#include "server/pets/pets.h"
#include "server/players/player_units.h"
#include "server/unit_messages.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "server/server_units.h"
#include "skills/skills_missiles.h"
#include "skills/skills_shadowblade.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "tables/composit.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/overlay.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint8_t kQueuedScale = 128;
constexpr std::uint32_t kBaseHitFirstWord = 2;
constexpr std::uint32_t kBaseHitFlags = 0x9;
constexpr std::int32_t kBaseHitKind = 1;
constexpr std::uint32_t kMeleeFirstWord = 0x2;

bool sMeleeOnly(Unit* unit) { return StatesHasFlagState(unit, STATES_FLAG_MELEEONLY) != 0; }

std::int32_t sWeaponClassNumber(Unit* unit)
{
    std::int32_t number = 0;
    const std::uint32_t code = CompositGetWeaponClass(unit, unit ? unit->inventory : nullptr, &number, -1, true);
    // A number counts only when a weapon class code was found; otherwise the class is 0, which
    // none of the tests here takes for a missile weapon.
    return code ? number : 0;
}

bool sMissileWeapon(Unit* unit)
{
    const std::int32_t n = sWeaponClassNumber(unit);
    return n == 1 || n == 7;
}

// A refused ammunition check leaves the hands as a player may use them again.
std::int32_t sOutOfAmmunition(SGAMEDATA* game, Unit* unit)
{
    PlrModesValidateSelectedSkills(game, unit);
    PlrModesDisableExhaustedItems(game, unit);
    return 0;
}

// State 0 counts as none here. The upper bound also turns away the 0xFFFF of an empty column as
// long as the table is shorter than that.
bool sValidState(std::int32_t state) { return state > 0 && state < DataTblsGetStatesCount(); }

// The unit's list of a state, or a new one added with the skill's end callback.
StatList* sStateList(SGAMEDATA* game, Unit* holder, Unit* owner, std::int32_t state, std::int32_t skillId,
                     std::int32_t level, std::int32_t duration, bool* made)
{
    *made = false;
    // A list already on the holder is returned as it stands, so the duration takes effect just for
    // a newly made one.
    if (StatList* list = StatsGetModifierList(holder, static_cast<std::uint32_t>(state)))
        return list;
    SkillsStateRequest r{owner, holder, skillId, level, duration, -1, 0, state, nullptr};
    (void)game;
    StatList* list = SkillsApplyState(r);
    *made = list != nullptr;
    return list;
}

// The hand's throwing weapon the do step throws: the active one, or the other hand's.
Unit* sThrownItem(Unit* unit, bool active)
{
    if (!unit || !unit->inventory)
        return nullptr;
    Unit* found = nullptr;
    std::int32_t location = 0;
    int inUse = 0;
    if (!InventoryGetHandWeapon(unit->inventory, &found, &location, &inUse) || !found)
        return nullptr;
    // The inventory reports one hand weapon and whether it is the one in use, so the opposite hand
    // has to be looked up separately. If the right-hand item is found but not in use, an active
    // throw takes the left-hand item and the other throw takes the right-hand one. The result may
    // be null when that hand is empty, which sThrow checks.
    const std::int32_t other = location == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND : INVENTORY_RIGHT_HAND;
    Unit* otherItem = InventoryGetItemAtBodyLoc(unit->inventory, other);
    if (active)
        return inUse ? found : otherItem;
    return inUse ? otherItem : found;
}

// An item qualifies by its type or by a positive throwable stat. Once it does, the step returns 1
// even if no missile came out; the bonuses are added only when the missile was made and the item
// can still be found.
std::int32_t sThrow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, bool active)
{
    Unit* item = sThrownItem(unit, active);
    if (!item || (!ItemsIsThrowable(item) && StatsGetUnitStat(item, SKILLS_STAT_THROWABLE, 0) <= 0))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t missile = ItemsGetMissileType(item);
    // The id is kept because the item pointer may no longer be usable after firing; the item is
    // looked up again by id.
    const std::uint32_t itemId = item->unitId;
    Unit* fired = ItemsCheckItemType(item, SKILLS_ITEM_TYPE_LOBBED)
                      ? SkillsFireLobMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 1)
                      : SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 1);
    // The throw used up a unit of the stack, which may have taken the item away.
    if (Unit* still = SUnitFindUnit(game, UNIT_ITEM, itemId); fired && still)
        SkillsAddThrowBonuses(unit, fired, still);
    return 1;
}
} // namespace

// The first bow stat wins over the second, and both win over the weapon class. A stat's value
// becomes the missile level: a value of 5 writes 5 to the level. In the remaining cases the level
// is left untouched, so the caller must set it beforehand.
std::int32_t SkillsGetAttackRateKind(Unit* unit, std::int32_t* level)
{
    if (const std::int32_t v = StatsGetUnitStat(unit, SKILLS_STAT_BOW_MISSILE, 0); v > 0)
    {
        if (level)
            *level = v;
        return SKILLS_MISSILE_BOW_STAT;
    }
    if (const std::int32_t v = StatsGetUnitStat(unit, SKILLS_STAT_BOW_MISSILE_B, 0); v > 0)
    {
        if (level)
            *level = v;
        return SKILLS_MISSILE_BOW_STAT_B;
    }
    return sWeaponClassNumber(unit) == 7 ? SKILLS_MISSILE_CLASS7 : 0;
}

std::int32_t SkillsGetAttackMissile(Unit* unit, std::int32_t skillId, std::int32_t* level)
{
    const std::int32_t kind = SkillsGetAttackRateKind(unit, level);
    // The two stat kinds double as missile ids and are returned directly. Class 7 and 0 are not
    // used as missiles and go on to the skill's own column.
    if (kind != 0 && kind != SKILLS_MISSILE_CLASS7)
        return kind;
    // Ammunition without a missile of its own: the skill's second missile column, which the
    // framework does not fire after the do as it fires srvmissile (the client takes the same).
    const SkillsRecord* row = SkillsGetRow(skillId);
    const std::int32_t missile = row && row->wSrvmissilea != 0xFFFF ? row->wSrvmissilea : -1;
    // Missile 0, an index outside the table and a missing record all end as -1, which
    // SkillsDoAttack takes to mean that there is nothing to fire.
    return missile > 0 && missile < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(missile) ? missile
                                                                                                     : -1;
}

std::int32_t SkillsStartAttack(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t level)
{
    if (!unit)
        return 0;
    // The position is kept in 256ths of a frame, so start frame 3 is stored as 768.
    unit->framePos = UnitsGetAttackStartFrame(unit) << 8;
    // The melee-only state is tested before the ammunition, so a unit under it is not refused for
    // an empty quiver.
    if (sMeleeOnly(unit))
        return SkillsAttackWithStateSkills(game, unit, level);
    if (sMissileWeapon(unit) && !SkillsHasAmmunition(unit))
        return sOutOfAmmunition(game, unit);
    return 1;
}

// Queues a fixed hit: the result flags are set here instead of being rolled, and the skill level
// plays no part. The hit stays pending for a later step, such as SkillsDoStateAttack, to find and
// resolve.
std::int32_t SkillsStartBaseDamageHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!row || !target)
        return 0;
    DamageRecord record{};
    record.flags = kBaseHitFirstWord;
    record.resultFlags = kBaseHitFlags;
    // The damage is the row's minimum shifted left, so 5 with a shift of 8 gives 1280. The mask
    // keeps the shift count within 0 to 31.
    record.physical = row->nMinDam << (row->nHitShift & 31);
    record.hitClass = kBaseHitKind;
    SUnitDmgQueuePendingHit(game, unit, target, &record, kQueuedScale);
    return 1;
}

std::int32_t SkillsStartUnsummon(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER)
        return 0;
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!target || target->unitType != UNIT_MONSTER)
        return 0;
    const CombatHooks& hooks = CombatGetHooks();
    // The target must name this player through the hook. With no hook installed ownership cannot
    // be shown, and the skill is refused.
    if (!hooks.aiTarget || hooks.aiTarget(target) != unit)
        return 0;
    const PetTypeRecord* pet = DataTblsGetPetTypeRecord(PlayerPetsGetPetType(unit, target->unitId));
    Skill* used = UnitsGetUsedSkill(unit);
    if (!pet || !(pet->nFlags & PETTYPE_FLAG_UNSUMMON) || !used)
        return 0;
    // SkillsDoUnsummon reads this id back from the used skill, so it is stored only after all the
    // checks have passed.
    SkillsSetTargetUnitId(used, target->unitId);
    return 1;
}

std::int32_t SkillsStartCheckAmmunition(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    if (SkillsHasAmmunition(unit))
        return 1;
    return unit ? sOutOfAmmunition(game, unit) : 0;
}

std::int32_t SkillsDoAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!game || !unit)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* weapon = unit->unitType == UNIT_PLAYER ? PlayerGetAttackWeapon(unit) : nullptr;
    // Lobbed items are not swung; sThrow is where they turn into missiles.
    if (weapon && ItemsCheckItemType(weapon, SKILLS_ITEM_TYPE_LOBBED))
        return 0;
    if (sMissileWeapon(unit))
    {
        // Starts as the skill's level and is replaced when a bow stat supplies both the missile
        // and its level.
        std::int32_t missileLevel = level;
        const std::int32_t missile = SkillsGetAttackMissile(unit, skillId, &missileLevel);
        if (missile >= 0)
            SkillsFireMissile(game, missile, unit, skillId, missileLevel, 0, 0, 0, 0,
                              missile != SKILLS_MISSILE_BOW_STAT);
        return 1;
    }
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!target)
        return 0;
    DamageRecord record{};
    // The hit is rolled first because the later steps work on the same record. The charge damage
    // bonus goes in before the attack damage is computed, and the charge effects follow it. There
    // is no early exit for a miss, so its record is queued as well.
    record.resultFlags =
        SUnitDmgRollHitResult(game, unit, target, StatsGetUnitStat(unit, SKILLS_STAT_ATTACK_RATING_BONUS, 0), 0);
    record.flags |= kMeleeFirstWord;
    SkillsAddChargeDamageBonus(unit, &record);
    SUnitDmgComputeAttackDamage(game, unit, target, &record, 0, kQueuedScale);
    SkillsAddChargeEffects(unit, &record);
    SUnitDmgQueuePendingHit(game, unit, target, &record, kQueuedScale);
    // Under the melee-only state the result is that of the resolution, and charges are not
    // released on this path.
    if (sMeleeOnly(unit))
        return SkillsResolveAttack(game, unit) ? 1 : 0;
    if (const DamageRecord* pending = SUnitDmgFindPendingHit(unit, target))
    {
        // The release works from the pending hit, so it comes before the hit is resolved.
        SkillsReleaseCharges(game, unit, pending);
        SkillsResolveAttack(game, unit);
    }
    return 1;
}

// Expects an earlier step to have queued a hit on the target when the row has an overlay or a
// target state. Those two are applied if that hit landed, the unit's own state goes on whether it
// landed or not, and the hit is resolved last. A row with neither needs no target here.
std::int32_t SkillsDoStateAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const bool overlay = row->wSrvoverlay != 0xFFFF && row->wSrvoverlay > 0;
    const bool targetState = sValidState(row->wAuratargetstate);
    if (overlay || targetState)
    {
        Unit* target = SUnitGetActionTarget(game, unit);
        if (!target)
            return 0;
        DamageRecord* hit = SUnitDmgFindPendingHit(unit, target);
        // With no pending hit there is no outcome to act on, so the step ends as done, without the
        // unit's own state.
        if (!hit)
            return 1;
        const bool landed = (hit->resultFlags & HitResultFlags::Hit) != 0;
        if (landed && overlay)
            UnitsSetOverlay(target, row->wSrvoverlay, 0);
        if (landed && targetState)
        {
            // A calc of 0 or less still gives a duration of 1, whereas the unit's own state below
            // is requested with 0.
            const std::int32_t length = SkillsEvaluateCalc(unit, row->nAuralencalc, skillId, level);
            bool made = false;
            StatList* list = sStateList(game, target, unit, row->wAuratargetstate, skillId, level,
                                        length > 1 ? length : 1, &made);
            if (list)
                SkillsFillSkillStatList(target, list, row, skillId, level);
        }
    }
    if (sValidState(row->wAurastate))
    {
        bool made = false;
        StatList* list = sStateList(game, unit, unit, row->wAurastate, skillId, level, 0, &made);
        if (!list)
            return 1;
        SkillsFillSkillStatList(unit, list, row, skillId, level);
    }
    return SkillsResolveAttack(game, unit) ? 1 : 0;
}

std::int32_t SkillsDoThrow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return game && unit ? sThrow(game, unit, skillId, level, true) : 0;
}

std::int32_t SkillsDoThrowOther(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return game && unit ? sThrow(game, unit, skillId, level, false) : 0;
}

// Relies on SkillsStartUnsummon having checked the pet and its owner and stored its id in the same
// used skill.
std::int32_t SkillsDoUnsummon(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !used)
        return 0;
    PlayerPetsRemovePet(game, unit, SkillsGetTargetUnitId(used), 1);
    return 1;
}
