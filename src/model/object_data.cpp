// Object data and type queries; see object_data.h.
#include "model/object_data.h"

#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

namespace
{
constexpr std::uint32_t kModeDead = 12;
constexpr std::uint32_t kMonstats2Soft = 1u << 12;
constexpr std::uint32_t kMonstats2CorpseSel = 1u << 7;
constexpr std::uint32_t kMonstats2DeadCol = 1u << 19;
// Tested against dwModeFlags, while the kMonstats2 bits above belong to dwFlags of the same row.
constexpr std::uint32_t kModeWalkBit = 1u << 2;

// Prefers the row stored in the object's data and goes to the table by class only when there is
// none. The cast of typeData holds only for objects, so callers check the unit's type first. The
// result can still be null.
const ObjectsRecord* RowOf(const Unit* unit)
{
    if (const auto* data = static_cast<const ObjectData*>(unit->typeData); data && data->row)
        return data->row;
    return DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
}

// The accessors built on this stop the game for a null unit, another type or missing data, where
// the type queries below mostly answer with a default.
ObjectData* DataOf(Unit* unit)
{
    MX_CHECK(unit && unit->unitType == UNIT_OBJECT && unit->typeData);
    return static_cast<ObjectData*>(unit->typeData);
}

const MonStats2Record* LooksOf(const Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return nullptr;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}
} // namespace

const ObjectsRecord* UnitsGetObjectRecord(Unit* unit)
{
    MX_CHECK(unit && unit->unitType == UNIT_OBJECT);
    return RowOf(unit);
}

const ShrinesRecord* UnitsGetShrineRecord(Unit* unit) { return DataOf(unit)->shrine; }
void UnitsSetShrineRecord(Unit* unit, const ShrinesRecord* record) { DataOf(unit)->shrine = record; }
std::uint8_t UnitsGetObjectFlags(Unit* unit) { return DataOf(unit)->objectFlags; }
void UnitsSetObjectFlags(Unit* unit, std::uint8_t flags) { DataOf(unit)->objectFlags = flags; }

int UnitsIsDoor(Unit* unit)
{
    MX_CHECK(unit);
    if (unit->unitType != UNIT_OBJECT)
        return 0;
    const ObjectsRecord* row = RowOf(unit);
    return row ? row->nIsDoor : 0;
}

int UnitsIsObjectSubClass1(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_OBJECT)
        return 0;
    const ObjectsRecord* row = RowOf(unit);
    // Only the lowest bit counts, so subclasses 1 and 3 both qualify.
    return row && (row->nSubClass & 1) ? 1 : 0;
}

int UnitsIsObjectOrientation1(Unit* unit)
{
    MX_CHECK(unit && unit->unitType == UNIT_OBJECT);
    const ObjectsRecord* row = RowOf(unit);
    return row && row->nOrientation == 1;
}

std::int32_t UnitsGetObjectNameOffset(Unit* unit)
{
    MX_CHECK(unit);
    if (unit->unitType != UNIT_OBJECT)
        return 0;
    const ObjectsRecord* row = RowOf(unit);
    return row ? row->dwNameOffset : 0;
}

int UnitsObjectBlocks(Unit* unit)
{
    // A null unit or one that is no object counts as blocking. An object without a row, or in a
    // mode beyond the table, does not.
    if (!unit || unit->unitType != UNIT_OBJECT)
        return 1;
    const ObjectsRecord* row = RowOf(unit);
    return row && unit->mode < OBJECT_MODES ? row->nHasCollision[unit->mode] : 0;
}

int UnitsMonsterIsSoft(Unit* unit)
{
    const MonStats2Record* looks = LooksOf(unit);
    return looks && (looks->dwFlags & kMonstats2Soft) ? 1 : 0;
}

std::int32_t UnitsGetOverlayHeight(Unit* unit)
{
    if (!unit)
        return 0;
    // Players have no MonStats2 row and get a fixed height.
    if (unit->unitType == UNIT_PLAYER)
        return 1;
    const MonStats2Record* looks = LooksOf(unit);
    // The table stores the height plus one, so 3 gives 2. Units without looks get 0.
    return looks ? looks->nOverlayHeight - 1 : 0;
}

int UnitsIsSelectableCorpse(Unit* unit)
{
    const MonStats2Record* looks = LooksOf(unit);
    // LooksOf returned a row, so the unit is known to be a non-null monster before its mode is
    // read.
    if (!looks || unit->mode != kModeDead)
        return 0;
    // The corpse must be marked selectable, must not keep collision when dead, and must not be in
    // one of the states StatesHasUdeadState reports.
    return (looks->dwFlags & kMonstats2CorpseSel) && !(looks->dwFlags & kMonstats2DeadCol) &&
           !StatesHasUdeadState(unit);
}

int UnitsIsSwitchAiMonsterClass(std::int32_t classId)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(classId);
    const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
    // looks can only be non-null when row is, which covers both reads of row->dwFlags. Bosses are
    // excluded even when they carry the switch flag.
    return looks && (looks->dwModeFlags & kModeWalkBit) && (row->dwFlags & MONSTATS_FLAG_SWITCHAI) &&
           !(row->dwFlags & MONSTATS_FLAG_BOSS);
}

std::int32_t UnitsGetItemBeltType(Unit* unit)
{
    MX_CHECK(unit && unit->unitType == UNIT_ITEM);
    const ItemsRecord* row = DataTblsGetItemRecord(unit->classId);
    // An item class missing from the table stops the game instead of giving a belt type.
    MX_CHECK(row);
    return row->nBelt;
}
