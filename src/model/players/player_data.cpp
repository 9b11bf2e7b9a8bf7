// Player data; see player_data.h.
#include "model/players/player_data.h"

#include "base/strings.h"
#include "model/units/unit.h"
#include "model/skills/skill_list.h"
#include "platform/fatal.h"
#include "tables/levels.h"
#include "tables/quest_record.h"
#include "tables/waypoint.h"
#include "util/mem.h"

namespace
{
// Creates, frees and reads the record that hangs from a player unit's typeData. The name and
// portal-level accessors go through Checked, which insists on a player with data, while the
// saved-skill functions go through SkillData, which turns calls for other units into no-ops.
// Saving copies the id and owner of a hand's current skill into a primary or alternate pair, and
// the getters hand those copies back. For a player, UnitsAllocPlayerData has to run before the
// accessors.
constexpr std::int32_t kFirstTown = 1;

PlayerData* Checked(Unit* unit)
{
    MX_CHECK(unit && unit->unitType == UNIT_PLAYER && unit->typeData);
    return static_cast<PlayerData*>(unit->typeData);
}

// Saved skills: other units read 0 / no owner and ignore writes; a player must have data.
PlayerData* SkillData(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return nullptr;
    MX_CHECK(unit->typeData);
    return static_cast<PlayerData*>(unit->typeData);
}

// Keeps the id and owner instead of the Skill pointer, so the saved pair does not depend on the
// skill record staying alive. No skill is stored as id 0 with PLAYER_NO_SKILL_OWNER.
void SaveSkill(Skill* skill, std::int32_t* id, std::uint32_t* owner)
{
    *id = skill ? SkillsGetSkillId(skill) : 0;
    *owner = skill ? SkillsGetOwnerIdChecked(skill) : PLAYER_NO_SKILL_OWNER;
}

// The member pointers choose which saved pair is read, so one body serves the four getters. Either
// out pointer may be null when the caller wants just the other value.
void Read(const PlayerData* d, std::int32_t PlayerData::*id, std::uint32_t PlayerData::*owner, std::int32_t* outId,
          std::uint32_t* outOwner)
{
    if (outId)
        *outId = d ? d->*id : 0;
    if (outOwner)
        *outOwner = d ? d->*owner : PLAYER_NO_SKILL_OWNER;
}
} // namespace

std::uint32_t UnitsGetPortalLevelBit(std::int32_t levelId) { return DataTblsGetPortalLevelBit(levelId); }

void UnitsAllocPlayerData(Unit* unit)
{
    MX_CHECK(unit && !unit->typeData);
    auto* d = static_cast<PlayerData*>(POOL_ALLOC(unit->pool, sizeof(PlayerData), 0));
    *d = {};
    for (int i = 0; i < PLAYER_DIFFICULTIES; ++i)
    {
        d->quests[i] = QuestRecordAlloc(unit->pool);
        d->waypoints[i] = WaypointAlloc(unit->pool);
    }
    d->portalLevels = UnitsGetPortalLevelBit(kFirstTown);
    // Attached last, once the quest and waypoint records are in place; the check at the top
    // refuses a unit that already has data.
    unit->typeData = d;
}

// The pool must be the one the record was allocated from, which is the unit's own pool in
// UnitsAllocPlayerData. Beyond the quest and waypoint records, pointers held in the record are not
// followed here.
void UnitsFreePlayerData(std::uint32_t pool, Unit* unit)
{
    MX_CHECK(unit && unit->typeData);
    auto* d = static_cast<PlayerData*>(unit->typeData);
    // These pointers live inside the record, so they have to be released before it is.
    for (int i = 0; i < PLAYER_DIFFICULTIES; ++i)
    {
        QuestRecordFree(pool, d->quests[i]);
        WaypointFree(pool, d->waypoints[i]);
    }
    POOL_FREE(pool, d);
    unit->typeData = nullptr;
}

void UnitsSetPlayerName(Unit* unit, const char* name)
{
    // A null name is stored as an empty string.
    ZStrCopy(Checked(unit)->name, name ? name : "", PLAYER_NAME_SIZE);
}

const char* UnitsGetPlayerName(Unit* unit) { return Checked(unit)->name; }

void UnitsSetPlayerPortalLevels(Unit* unit, std::uint32_t mask) { Checked(unit)->portalLevels = mask; }
std::uint32_t UnitsGetPlayerPortalLevels(Unit* unit) { return Checked(unit)->portalLevels; }

void UnitsSetPlayerPendingMode(Unit* unit, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (!unit || unit->unitType != UNIT_PLAYER || !unit->typeData)
        return;
    auto* d = static_cast<PlayerData*>(unit->typeData);
    // There is a single request slot, so a second call replaces the arguments of the first.
    d->modePending = 1;
    d->pendingArg1 = a;
    d->pendingArg2 = b;
    d->pendingArg3 = c;
}

void UnitsSaveRightSkill(Unit* unit)
{
    if (PlayerData* d = SkillData(unit))
        SaveSkill(UnitsGetRightSkill(unit), &d->rightSkill, &d->rightSkillOwner);
}
void UnitsSaveLeftSkill(Unit* unit)
{
    if (PlayerData* d = SkillData(unit))
        SaveSkill(UnitsGetLeftSkill(unit), &d->leftSkill, &d->leftSkillOwner);
}
void UnitsSaveRightSkillAlt(Unit* unit)
{
    if (PlayerData* d = SkillData(unit))
        SaveSkill(UnitsGetRightSkill(unit), &d->altRightSkill, &d->altRightSkillOwner);
}
void UnitsSaveLeftSkillAlt(Unit* unit)
{
    if (PlayerData* d = SkillData(unit))
        SaveSkill(UnitsGetLeftSkill(unit), &d->altLeftSkill, &d->altLeftSkillOwner);
}

void UnitsGetSavedRightSkill(Unit* unit, std::int32_t* id, std::uint32_t* owner)
{
    Read(SkillData(unit), &PlayerData::rightSkill, &PlayerData::rightSkillOwner, id, owner);
}
void UnitsGetSavedLeftSkill(Unit* unit, std::int32_t* id, std::uint32_t* owner)
{
    Read(SkillData(unit), &PlayerData::leftSkill, &PlayerData::leftSkillOwner, id, owner);
}
void UnitsGetSavedRightSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner)
{
    Read(SkillData(unit), &PlayerData::altRightSkill, &PlayerData::altRightSkillOwner, id, owner);
}
void UnitsGetSavedLeftSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner)
{
    Read(SkillData(unit), &PlayerData::altLeftSkill, &PlayerData::altLeftSkillOwner, id, owner);
}

void UnitsSetSavedRightSkillAlt(Unit* unit, std::int32_t id, std::uint32_t owner)
{
    if (PlayerData* d = SkillData(unit))
        d->altRightSkill = id, d->altRightSkillOwner = owner;
}
void UnitsSetSavedLeftSkillAlt(Unit* unit, std::int32_t id, std::uint32_t owner)
{
    if (PlayerData* d = SkillData(unit))
        d->altLeftSkill = id, d->altLeftSkillOwner = owner;
}

// Hands out the alternate pair and then resets the primary pair; the alternate pair itself stays
// stored.
void UnitsTakeSavedRightSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner)
{
    PlayerData* d = SkillData(unit);
    // Runs before the null test so that a non-player still gets 0 and no owner in its out values.
    UnitsGetSavedRightSkillAlt(unit, id, owner);
    if (!d)
        return;
    d->rightSkill = 0;
    d->rightSkillOwner = PLAYER_NO_SKILL_OWNER;
    d->skillItemId = PLAYER_SKILL_ITEM_SWAPPED;
    d->skillItemState = 0;
}
void UnitsTakeSavedLeftSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner)
{
    PlayerData* d = SkillData(unit);
    UnitsGetSavedLeftSkillAlt(unit, id, owner);
    if (!d)
        return;
    d->leftSkill = 0;
    d->leftSkillOwner = PLAYER_NO_SKILL_OWNER;
    // Both hands share these item fields, so taking either side overwrites them.
    d->skillItemId = PLAYER_SKILL_ITEM_SWAPPED;
    d->skillItemState = 0;
}

void UnitsSetSkillItemId(Unit* unit, Unit* item)
{
    // Checked ahead of the unit, so a wrong item type fails even when the unit would be ignored.
    MX_CHECK(!item || item->unitType == UNIT_ITEM);
    if (PlayerData* d = SkillData(unit))
        d->skillItemId = item ? item->unitId : 0;
}

std::uint32_t UnitsGetSkillItemId(Unit* unit)
{
    // Stricter than the setter: a null unit or one without data fails the check, and a non-player
    // with data reads 0.
    MX_CHECK(unit && unit->typeData);
    return unit->unitType == UNIT_PLAYER ? static_cast<PlayerData*>(unit->typeData)->skillItemId : 0;
}
