// The unit record's lifecycle (allocation from the unit's pool, release), identifiers and
// seeds, and the small accessors every other unit of the game calls: owner, attacker,
// overlay, skills and change marks. Stats go through stat_list.h, states unit_states.h.
#include "model/units/unit.h"
#include "model/stats/stat_ids.h"

#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/overlay.h"
#include "util/mem.h"

namespace
{
} // namespace

Unit* UnitsAlloc(std::uint32_t pool, std::uint32_t unitType)
{
    auto* unit = static_cast<Unit*>(POOL_ALLOC(pool, sizeof(Unit), 0));
    *unit = {};
    unit->unitType = unitType;
    unit->pool = pool;
    // Only monsters get type data here; for the other types the zeroing leaves typeData null.
    if (unitType == UNIT_MONSTER)
    {
        auto* data = static_cast<MonsterData*>(POOL_ALLOC(pool, sizeof(MonsterData), 0));
        *data = {};
        unit->typeData = data;
    }
    return unit;
}

void UnitsFree(Unit* unit)
{
    if (!unit)
        return;
    // Both list calls take the unit itself, so they run while its type, id and pool still stand.
    StatsFreeUnitStats(unit);
    SkillsFreeList(unit);
    if (unit->unitType == UNIT_MONSTER && unit->typeData)
    {
        POOL_FREE(unit->pool, unit->typeData);
        unit->typeData = nullptr;
    }
    // The pool number is left in place because the release below still reads it.
    unit->unitType = UNIT_NO_TYPE;
    unit->unitId = UNIT_NO_ID;
    POOL_FREE(unit->pool, unit);
}

PlayerData* UnitsGetTypeData(Unit* unit)
{
    MX_CHECK(unit && unit->unitType == UNIT_PLAYER);
    return static_cast<PlayerData*>(unit->typeData);
}

std::uint32_t UnitsTakeNewId(UnitIdCounters* counters, std::uint32_t unitType)
{
    MX_CHECK(counters && unitType < UNIT_TYPE_COUNT);
    // A zeroed counter gives 1 first. From 0xFFFFFFFD the next id is 0xFFFFFFFE, and the one after
    // that is 1, so ids can repeat after a full round.
    std::uint32_t& counter = counters->next[unitType];
    // 0xFFFFFFFF names no unit, so the counter starts over rather than giving it out.
    counter = counter + 1 == UNIT_NO_ID ? 1 : counter + 1;
    return counter;
}

std::uint32_t UnitsTakeClientId(std::uint32_t* counter)
{
    MX_CHECK(counter);
    *counter = *counter + 1 == UNIT_NO_ID ? 0 : *counter + 1;
    return *counter;
}

void UnitsInitSeed(Unit* unit, Seed* source)
{
    MX_CHECK(unit && source);
    SeedInit(&unit->seed);
    // Drawing from the source also advances it, so the order in which units are made decides which
    // seed each gets. initSeed keeps the drawn value beside the running seed.
    unit->initSeed = SeedStep(source);
    SeedInitLow(&unit->seed, unit->initSeed);
}

Skill* UnitsGetFirstSkill(Unit* unit)
{
    MX_CHECK(unit);
    // A unit without a skill list reads as having no skill, here and in the three getters below.
    return unit->skills ? unit->skills->first : nullptr;
}
Skill* UnitsGetLeftSkill(Unit* unit)
{
    MX_CHECK(unit);
    return unit->skills ? unit->skills->left : nullptr;
}
Skill* UnitsGetRightSkill(Unit* unit)
{
    MX_CHECK(unit);
    return unit->skills ? unit->skills->right : nullptr;
}
Skill* UnitsGetUsedSkill(Unit* unit)
{
    MX_CHECK(unit);
    return unit->skills ? unit->skills->used : nullptr;
}
void UnitsSetUsedSkill(Unit* unit, Skill* skill)
{
    MX_CHECK(unit);
    if (unit->skills)
        unit->skills->used = skill;
}

// Records the owner twice: in the unit's own fields and, when the unit has stats, as two stats in
// a list tagged with the owner state. Both copies must change together.
void UnitsSetOwnerTypeAndId(Unit* unit, std::uint32_t type, std::uint32_t id)
{
    if (!unit)
        return;
    unit->ownerType = type;
    unit->ownerId = id;
    if (unit->stats)
    {
        StatesSetUnitState(unit, static_cast<std::int32_t>(STATE_OWNER), 1);
        // An earlier owner's list is found by its state and overwritten, so a change of owner does
        // not pile up lists.
        StatList* list = StatsGetModifierList(unit, STATE_OWNER);
        if (!list)
        {
            list = StatsAllocList(unit->pool, 0, 0, unit->unitType, unit->unitId);
            StatsSetState(list, STATE_OWNER);
            StatsAddListToUnit(unit, list, 1);
        }
        StatsSetStatInList(list, kStatOwnerType, static_cast<std::int32_t>(type), 0);
        StatsSetStatInList(list, kStatOwnerId, static_cast<std::int32_t>(id), 0);
    }
    unit->flagsEx |= UNITFLAGEX_HAS_OWNER;
}

void UnitsSetOwner(Unit* unit, Unit* owner)
{
    if (!unit)
        return;
    if (owner)
    {
        UnitsSetOwnerTypeAndId(unit, owner->unitType, owner->unitId);
        return;
    }
    // Type 0 is also UNIT_PLAYER, so zeroed fields alone do not mean no owner; the flag cleared at
    // the end does.
    unit->ownerType = 0;
    unit->ownerId = 0;
    if (unit->stats)
    {
        StatesSetUnitState(unit, static_cast<std::int32_t>(STATE_OWNER), 0);
        StatsFreeListEx(StatsGetModifierList(unit, STATE_OWNER));
    }
    unit->flagsEx &= ~UNITFLAGEX_HAS_OWNER;
}

void UnitsSetLastAttacker(Unit* unit, Unit* attacker)
{
    MX_CHECK(unit);
    // With no attacker both fields read 0, which could pass for a player with id 0;
    // UNITFLAGEX_HAS_ATTACKER tells the cases apart.
    unit->lastAttackerType = attacker ? attacker->unitType : 0;
    unit->lastAttackerId = attacker ? attacker->unitId : 0;
    if (attacker)
        unit->flagsEx |= UNITFLAGEX_HAS_ATTACKER;
    else
        unit->flagsEx &= ~UNITFLAGEX_HAS_ATTACKER;
}

void UnitsSetOverlay(Unit* unit, std::int32_t overlayId, std::int32_t)
{
    if (!unit || overlayId < 0 || overlayId >= DataTblsGetOverlayCount())
        return;
    // The list found by its flag is used again, so a new overlay takes the place of the last one.
    StatList* list = StatsGetModifierListByFlags(unit, STATLIST_OVERLAY);
    if (!list)
    {
        // Without an extended list there is nothing to hang the overlay on.
        if (!StatsIsExtended(unit->stats))
            return;
        list = StatsAllocList(unit->pool, STATLIST_OVERLAY, 0, unit->unitType, unit->unitId);
        StatsAddListToUnit(unit, list, 1);
    }
    StatsMarkChanged(unit);
    StatsSetStatInList(list, kStatOverlay, overlayId & 0xFFFF, 0);
    UnitsMarkUpdated(unit);
}

void UnitsSetInventoryChanged(Unit* unit, int changed)
{
    if (!unit)
        return;
    if (!changed)
    {
        // Clearing leaves UNITFLAGEX_INVENTORY_UNSAVED set and does not mark the unit updated:
        // handling a change is not the same as saving it.
        unit->flagsEx &= ~UNITFLAGEX_INVENTORY_CHANGED;
        return;
    }
    UnitsMarkUpdated(unit);
    unit->flagsEx |= UNITFLAGEX_INVENTORY_CHANGED;
    if (unit->unitType == UNIT_PLAYER)
        unit->flagsEx |= UNITFLAGEX_INVENTORY_UNSAVED;
}

UnitLight* UnitsTakeLight(Unit* unit)
{
    MX_CHECK(unit);
    // The caller takes the light over; the unit forgets it, so a second call returns null.
    UnitLight* light = unit->light;
    unit->light = nullptr;
    return light;
}

void UnitsSetObjectIdList(Unit* unit, UnitObjectNode* list)
{
    MX_CHECK(unit);
    unit->objectList = list;
}

UnitObjectNode* UnitsGetObjectIdList(Unit* unit)
{
    MX_CHECK(unit);
    return unit->objectList;
}

std::int32_t UnitsGetStat15Limit() { return UNIT_STAT15_LIMIT; }
