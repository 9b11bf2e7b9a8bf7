// Spots of the client's collision map that a unit's own move holds before it stands there
// (a leap's landing, a rush's end, a spawn point), and the unit's collision masks while a
// move changes them. A unit holds at most one spot per mask; the spots go when it lands,
// and also when the unit goes, dies or is placed elsewhere by the server, so the map never
// keeps a block where nobody stands.
#pragma once

#include <cstdint>
#include <string>

struct CUnit;

struct CUnitReservation
{
    std::uint32_t unitType, unitId;
    std::int32_t x, y, pattern;
    std::uint32_t mask;
};
// At most this many spots; a reservation past it is refused (false).
inline constexpr std::int32_t CUNIT_RESERVATIONS_MAX = 1024;

// Sets the pattern's mask at x, y in the room holding it; an older spot of the unit under the
// same mask is given back first. False without a room there or past the bound.
bool CUnitReserveSpot(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t pattern, std::uint32_t mask);
// Gives back the unit's spot at x, y under the mask; false when it holds none there.
bool CUnitReleaseSpot(const CUnit* unit, std::int32_t x, std::int32_t y, std::uint32_t mask);
// Every spot the unit holds (it goes, dies or is placed by the server).
void CUnitReleaseSpots(const CUnit* unit);
std::int32_t CUnitReservationCount();
const CUnitReservation* CUnitReservationAt(std::int32_t index);
// "reserve X Y MASK TYPE:ID" of a reservation, as the tools print it.
std::string CUnitReservationLine(const CUnitReservation& r);
// The act's rooms are gone: the spots are forgotten without touching a map.
void CUnitForgetReservations();

// A unit's footprint and block masks: players 0x80 and 0x1C09, monsters 0x100 and 0x3C01,
// unless a move set others.
std::uint32_t CUnitGetFootprintMask(const CUnit* unit);
std::uint32_t CUnitGetBlockMask(const CUnit* unit);
std::uint32_t CUnitNormalFootprintMask(const CUnit* unit);
std::uint32_t CUnitNormalBlockMask(const CUnit* unit);
void CUnitSetFootprintMask(const CUnit* unit, std::uint32_t mask);
void CUnitSetBlockMask(const CUnit* unit, std::uint32_t mask);
// The masks of a unit that goes.
void CUnitForgetMasks(const CUnit* unit);
// The unit's footprint pattern: a monster's by its class rows, the centre for others.
std::int32_t CUnitGetFootprintPattern(const CUnit* unit);
