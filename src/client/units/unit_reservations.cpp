/*
 * Keeps the list of subtile spots that units have reserved and mirrors it as mask bits in the
 * rooms' collision maps. Reserving stamps a pattern of bits, and releasing clears it and stamps
 * again the remaining spots that share bits with it. The list and the map must change together, so
 * single records are removed through sTake. A second table holds footprint and block masks for
 * units that differ from their type's normal ones. Both tables are shared by all units and have no
 * lock.
 */
#include "client/units/unit_reservations.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/room_hooks.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
struct Masks
{
    std::uint32_t footprint, block;
};

// Built on the first call, so it can be used from other static initialisers whatever their order.
std::vector<CUnitReservation>& sSpots()
{
    static std::vector<CUnitReservation> spots;
    return spots;
}
// Keyed by the unit's address, so an entry has to be forgotten before the unit is freed; a new
// unit at that address would inherit its masks.
std::unordered_map<const CUnit*, Masks>& sMasks()
{
    static std::unordered_map<const CUnit*, Masks> masks;
    return masks;
}

// Compares type and id together, since the record holds no pointer and an id alone does not tell a
// unit's type.
bool sMine(const CUnitReservation& r, const CUnit* unit)
{
    return r.unitType == unit->type && r.unitId == unit->id;
}

// The room holding the spot: near the unit's own, else any of the act's near the player.
DungeonRoom* sRoomAt(DungeonRoom* hint, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = hint ? RoomFindForSubtile(hint, x, y) : nullptr;
    return room ? room : CUnitFindRoomForUnit(x, y);
}

void sStamp(const CUnitReservation& r, DungeonRoom* hint, bool set)
{
    DungeonRoom* room = sRoomAt(hint, r.x, r.y);
    // No room at the spot means there is no map to change; the record itself is not affected.
    if (!room)
        return;
    (set ? CollisnSetMaskForPattern : CollisnClearMaskForPattern)(room, r.x, r.y, r.pattern, r.mask);
}

// Spots of two units may share subtiles: what is cleared is stamped again for those left.
void sTake(std::size_t index, DungeonRoom* hint)
{
    std::vector<CUnitReservation>& spots = sSpots();
    // A copy, because the erase ends the life of the element. Erasing first also keeps the record
    // out of the loop that stamps the others again.
    const CUnitReservation gone = spots[index];
    spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(index));
    sStamp(gone, hint, false);
    // If two spots with mask 0x80 overlap, clearing one also wipes the shared subtiles of the
    // other, so that one is stamped again. Spots without a common bit lost nothing and are
    // skipped.
    for (const CUnitReservation& r : spots)
        if (r.mask & gone.mask)
            sStamp(r, hint, true);
}
} // namespace

bool CUnitReserveSpot(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t pattern, std::uint32_t mask)
{
    // Tested before the old spot is given up, so a point without a room leaves the earlier
    // reservation in place.
    if (!unit || !sRoomAt(unit->room, x, y))
        return false;
    std::vector<CUnitReservation>& spots = sSpots();
    // A unit holds at most one spot per mask, so reserving again moves it and the search can stop
    // at the first match. Spots under other masks stay.
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (sMine(spots[i], unit) && spots[i].mask == mask)
        {
            sTake(i, unit->room);
            break;
        }
    // Comes after the old spot is taken out, so a unit can still move its spot when the list is
    // full; only an additional one is refused.
    if (static_cast<std::int32_t>(spots.size()) >= CUNIT_RESERVATIONS_MAX)
        return false;
    spots.push_back(CUnitReservation{unit->type, unit->id, x, y, pattern, mask});
    sStamp(spots.back(), unit->room, true);
    return true;
}

bool CUnitReleaseSpot(const CUnit* unit, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    if (!unit)
        return false;
    std::vector<CUnitReservation>& spots = sSpots();
    // Position and mask must match exactly; the pattern is not compared, and the stored one is
    // used for clearing.
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (sMine(spots[i], unit) && spots[i].x == x && spots[i].y == y && spots[i].mask == mask)
        {
            sTake(i, unit->room);
            return true;
        }
    return false;
}

void CUnitReleaseSpots(const CUnit* unit)
{
    if (!unit)
        return;
    std::vector<CUnitReservation>& spots = sSpots();
    // Runs backwards because sTake erases at i: the records that shift down have already been
    // looked at.
    for (std::size_t i = spots.size(); i-- > 0;)
        if (sMine(spots[i], unit))
            sTake(i, unit->room);
}

std::int32_t CUnitReservationCount() { return static_cast<std::int32_t>(sSpots().size()); }
const CUnitReservation* CUnitReservationAt(std::int32_t index)
{
    // The pointer goes into the vector and holds only until the next reserve, release or forget.
    return index >= 0 && index < CUnitReservationCount() ? &sSpots()[static_cast<std::size_t>(index)] : nullptr;
}
void CUnitForgetReservations()
{
    // Only the records go; bits already stamped in a collision map stay there, unlike with
    // CUnitReleaseSpots.
    sSpots().clear();
    sMasks().clear();
}

std::uint32_t CUnitNormalFootprintMask(const CUnit* unit)
{
    // A null unit gets the mask of the types other than monsters.
    return unit && unit->type == CUNIT_MONSTER ? 0x100u : 0x80u;
}
std::uint32_t CUnitNormalBlockMask(const CUnit* unit)
{
    return unit && unit->type == CUNIT_MONSTER ? 0x3C01u : 0x1C09u;
}
std::uint32_t CUnitGetFootprintMask(const CUnit* unit)
{
    const auto at = sMasks().find(unit);
    // The setters ignore null, so a null unit is never found and falls back to the normal mask.
    return at != sMasks().end() ? at->second.footprint : CUnitNormalFootprintMask(unit);
}
std::uint32_t CUnitGetBlockMask(const CUnit* unit)
{
    const auto at = sMasks().find(unit);
    return at != sMasks().end() ? at->second.block : CUnitNormalBlockMask(unit);
}
void CUnitSetFootprintMask(const CUnit* unit, std::uint32_t mask)
{
    // A first write fills both masks with the normal ones before replacing this one, so the block
    // mask stays normal. If an entry exists, try_emplace leaves it alone and a block mask set
    // earlier survives.
    if (unit)
        sMasks()
            .try_emplace(unit, Masks{CUnitNormalFootprintMask(unit), CUnitNormalBlockMask(unit)})
            .first->second.footprint = mask;
}
void CUnitSetBlockMask(const CUnit* unit, std::uint32_t mask)
{
    if (unit)
        sMasks()
            .try_emplace(unit, Masks{CUnitNormalFootprintMask(unit), CUnitNormalBlockMask(unit)})
            .first->second.block = mask;
}
// The getters then return the type's normal masks again.
void CUnitForgetMasks(const CUnit* unit) { sMasks().erase(unit); }

std::int32_t CUnitGetFootprintPattern(const CUnit* unit)
{
    if (!unit || unit->type != CUNIT_MONSTER)
        return 1;
    // A monster with its own data has the pattern ready. Without it, the pattern is worked out
    // from the class's table row, with a size of 1 when the row or its looks are absent.
    if (unit->monster)
        return unit->monster->collisionPattern;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
    return PathGetPatternForRow(row, looks ? looks->nSizeX : 1, false);
}

std::string CUnitReservationLine(const CUnitReservation& r)
{
    char line[96];
    // snprintf cuts a line that is too long at 95 characters and still ends it with a zero.
    std::snprintf(line, sizeof line, "reserve %d %d 0x%X %s:%u", r.x, r.y, r.mask, CUnitTypeName(r.unitType),
                  r.unitId);
    return line;
}
