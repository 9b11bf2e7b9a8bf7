// The client's missiles as the server's add-missile message makes them: the creation record
// and a creation that gives the unit its start, target and owner. Movement, animation and
// effects come with the missiles' own code, which fills the rest of this record's use.
#pragma once

#include <cstdint>

struct CUnit;

inline constexpr std::uint32_t MISSILE_F_AT_XY = 0x1;
inline constexpr std::uint32_t MISSILE_F_TARGET_XY = 0x20;
inline constexpr std::uint32_t MISSILE_F_FROM_SERVER = 0x40000000;

struct MissileCreateParams
{
    std::uint32_t flags = 0;
    CUnit* owner = nullptr;
    CUnit* source = nullptr;
    CUnit* targetUnit = nullptr;
    std::int32_t classId = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t targetX = 0, targetY = 0;
    std::int32_t level = 0;
};

struct CMissileData
{
    std::uint32_t flags = 0;
    std::int32_t level = 0;
    std::int32_t targetX = 0, targetY = 0;
    std::int32_t ownerType = -1; // none until set
    std::uint32_t ownerId = 0;
    std::uint16_t currentFrame = 0;
    std::uint32_t animLength = 0; // frames x 256; 0 until the missile's graphics give one
    std::uint32_t animPosition = 0;
    std::uint32_t seedLow = 0, seedHigh = 0;
};

// A local unit of type 3; null when its start lies in no room or the local table is full.
CUnit* CreateClientMissile(const MissileCreateParams& params);
CMissileData* MissileGetData(CUnit* unit);
void ClientMissileUnitFree(CUnit* unit);
// An owner of a type above 5 is no owner.
void UnitsSetOwnerTypeAndId(CUnit* missile, std::uint32_t type, std::uint32_t id);
// Its animation starts at a random whole frame of its length (nothing without a length).
void MissileRandomStartPhase(CUnit* missile);
