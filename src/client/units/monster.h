// The client's monsters as far as the store and the server's monster messages need them: the
// creation record of 0xAC and local monsters, the monster data a unit carries (variants, name
// seed, flags, modifiers, link and server values) and its accessors. The monsters' own set-up,
// modes and thinking join this data with their issue.
#pragma once

#include <cstdint>

struct CUnit;

inline constexpr int CMONSTER_COMPONENTS = 16;
inline constexpr int CMONSTER_MODIFIERS = 9;

// Monster flags.
inline constexpr std::uint16_t CMONSTER_F_SUPER_UNIQUE = 0x2;
inline constexpr std::uint16_t CMONSTER_F_CHAMPION_NAMED = 0x4;
inline constexpr std::uint16_t CMONSTER_F_MODIFIERS = 0x8;

struct CMonsterCreateRecord
{
    std::uint32_t id = 0, classId = 0;
    std::int32_t x = 0, y = 0;
    std::uint32_t specialFlags = 0;
    std::int32_t linkValue = -1; // -1 when the server sent none
    std::int32_t mode = 1;
};

struct CMonsterData
{
    std::uint8_t components[CMONSTER_COMPONENTS] = {};
    bool hasComponents = false;
    std::uint16_t nameSeed = 0;
    std::uint16_t flags = 0;
    std::uint8_t modifiers[CMONSTER_MODIFIERS] = {};
    std::uint32_t specialFlags = 0;
    std::uint16_t specialNumber = 0;
    std::int32_t linkValue = -1;
    std::int32_t serverValue = -1; // 65535 from the server is -1
    std::int32_t ownerType = -1;   // none until the server names one
    std::uint32_t ownerId = 0;
    std::uint32_t modifierSetups = 0;
};

// True when the class has its monstats row and that row names a monstats2 row.
bool CMonsterClassIsValid(std::uint32_t classId);
// Null for a class without both rows, a position in no room, or a full table. The blocks may be
// null; a monster of the local player's own pet (kind 7) already in the store is kept and
// given the record's mode.
CUnit* CUnitCreateMonster(const CMonsterCreateRecord& record, const std::uint8_t* components,
                          const std::uint8_t* modifiers, std::uint16_t specialNumber, std::uint16_t nameSeed,
                          bool local);

// Accessors: null, 0 or nothing for a unit that is not a monster or has no data.
CMonsterData* CMonsterGetData(CUnit* unit);
void CMonsterFree(CUnit* unit);
void CMonsterSetNameSeed(CUnit* unit, std::uint16_t seed);
std::uint8_t* CMonsterGetModifierIds(CUnit* unit);
bool CMonsterTestFlag(CUnit* unit, std::uint16_t bits);
void CMonsterSetFlag(CUnit* unit, std::uint16_t bits, bool on);
// The 7-byte value message: the 16-bit value at 5.
void CMonsterSetValue(CUnit* unit, const std::uint8_t* m);
// The champion and unique modifiers' own set-up waits for their handlers; counted meanwhile.
void CMonsterRunModifierSetup(CUnit* unit);

// Graphics requests the handlers make before the unit graphics cache can serve them.
struct CMonsterGfxRequests
{
    std::uint32_t preloads = 0, modeReloads = 0, paletteLoads = 0;
    std::int32_t lastPreloadClass = -1;
};
const CMonsterGfxRequests& CMonsterGetGfxRequests();
void CMonsterResetGfxRequests();
void GfxRequestMonsterPreload(std::uint32_t classId);
void GfxRequestMonsterModeReload(CUnit* unit);
void PalShiftRequestMonster(std::uint32_t classId);
