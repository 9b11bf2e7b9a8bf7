// The store side of a monster and its data. The rows are checked before anything is made, so
// a class from the server that the tables lack creates nothing.
#include "client/units/monster.h"

#include <cstring>

#include "client/looks/light_map.h"
#include "client/looks/pal_shift.h"
#include "client/act/world_events.h"
#include "client/act/roster.h"
#include "client/units/unit_store.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kPetKind = 7;

CMonsterGfxRequests sRequests;

// Id 0 is ruled out first, so a roster answer of 0 can never match it.
bool sIsOwnPet(std::uint32_t id)
{
    const CUnit* player = GetPlayerUnit();
    return player && id != 0 && RosterPetsFindPet(player->id, kPetKind, true) == id;
}
} // namespace

// Each check guards the next: the range before the row, the row before its second index. Callers
// rely on true to use both rows without null checks.
bool CMonsterClassIsValid(std::uint32_t classId)
{
    if (classId >= static_cast<std::uint32_t>(DataTblsGetMonStatsCount()))
        return false;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    return row && row->wMonStatsEx < DataTblsGetMonStats2Count() &&
           DataTblsGetMonStats2Record(row->wMonStatsEx) != nullptr;
}

// Either refreshes the local player's pet or makes a new unit, fills its data, sets it up and
// announces it, in that order.
CUnit* CUnitCreateMonster(const CMonsterCreateRecord& record, const std::uint8_t* components,
                          const std::uint8_t* modifiers, std::uint16_t specialNumber, std::uint16_t nameSeed,
                          bool local)
{
    // A pet already in the store only gets its graphics request and the new mode; the record's
    // class, position and blocks are not applied. One not in the store is created like any other
    // monster.
    if (!local && sIsOwnPet(record.id))
        if (CUnit* pet = FindUnit(record.id, CUNIT_MONSTER))
        {
            GfxRequestMonsterModeReload(pet);
            CUnitSetMode(pet, record.mode);
            return pet;
        }
    if (!CMonsterClassIsValid(record.classId))
        return nullptr;
    CUnit* unit = CUnitCreateMonsterUnit(record.id, record.classId, record.x, record.y, record.mode, local);
    if (!unit)
        return nullptr;
    CMonsterData* data = CMonsterGetData(unit);
    if (components)
    {
        std::memcpy(data->components, components, sizeof data->components);
        data->hasComponents = true;
    }
    if (modifiers)
        std::memcpy(data->modifiers, modifiers, sizeof data->modifiers);
    // Filled in before CMonsterInit, so the set-up finds the server's values and not the defaults.
    data->specialFlags = record.specialFlags;
    data->specialNumber = specialNumber;
    data->nameSeed = nameSeed;
    data->linkValue = record.linkValue;
    CMonsterInit(unit);
    WorldEventMonsterCreated(unit);
    return unit;
}

CMonsterData* CMonsterGetData(CUnit* unit)
{
    if (!unit || unit->type != CUNIT_MONSTER)
        return nullptr;
    // Made on first request, so a monster never gets null here; only a null unit or another type
    // does.
    if (!unit->monster)
        unit->monster = new CMonsterData;
    return unit->monster;
}

void CMonsterFree(CUnit* unit)
{
    if (!unit)
        return;
    // The footprint and the rise mark are described by the monster data, so both leave the
    // collision map before it is deleted. The light goes too, since the data holds the pointer to
    // it.
    CMonsterRemoveFootprint(unit);
    CMonsterClearRiseMark(unit);
    if (unit->monster && unit->monster->light)
        RemoveLight(unit->monster->light);
    delete unit->monster;
    unit->monster = nullptr;
}

void CMonsterSetNameSeed(CUnit* unit, std::uint16_t seed)
{
    if (CMonsterData* d = CMonsterGetData(unit))
        d->nameSeed = seed;
}

std::uint8_t* CMonsterGetModifierIds(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    return d ? d->modifiers : nullptr;
}

bool CMonsterTestFlag(CUnit* unit, std::uint16_t bits)
{
    CMonsterData* d = CMonsterGetData(unit);
    return d && (d->flags & bits);
}

void CMonsterSetFlag(CUnit* unit, std::uint16_t bits, bool on)
{
    if (CMonsterData* d = CMonsterGetData(unit))
        d->flags = static_cast<std::uint16_t>(on ? d->flags | bits : d->flags & ~bits);
}

void CMonsterSetValue(CUnit* unit, const std::uint8_t* m)
{
    if (CMonsterData* d = CMonsterGetData(unit))
    {
        // Low byte first: 0x34 and 0x12 give 0x1234, or 4660. The field is wider than 16 bits, so
        // -1 stays distinct from 0 to 65534.
        const std::uint16_t v = static_cast<std::uint16_t>(m[5] | (m[6] << 8));
        d->serverValue = v == 0xFFFF ? -1 : v;
    }
}

const CMonsterGfxRequests& CMonsterGetGfxRequests() { return sRequests; }
void CMonsterResetGfxRequests() { sRequests = CMonsterGfxRequests{}; }

void GfxRequestMonsterPreload(std::uint32_t classId)
{
    // Only counts and remembers the class; nothing is loaded here.
    ++sRequests.preloads;
    sRequests.lastPreloadClass = static_cast<std::int32_t>(classId);
}

void GfxRequestMonsterModeReload(CUnit*) { ++sRequests.modeReloads; }
void PalShiftRequestMonster(std::uint32_t classId)
{
    // Unlike the two requests above, this one also passes the class on to be loaded.
    ++sRequests.paletteLoads;
    PalShiftLoadMonster(classId);
}
