// The server's monster messages on the client: a monster's creation from its bit stream, its
// attributes, its value, its graphics preload, and its held path and mode messages.
#pragma once

#include <cstdint>
#include <vector>

struct CUnit;

inline constexpr int ADD_MONSTER_HEADER = 13;
inline constexpr int ADD_MONSTER_MAX_MODIFIERS = 8;

struct AddMonsterStat
{
    std::uint16_t stat;
    std::int32_t param, value;
};

// Everything 0xAC says of a monster, decoded before anything is made.
struct AddMonsterRecord
{
    std::uint32_t id = 0, classId = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t life128 = 0;
    std::uint32_t flagValue = 0;
    bool hasComponents = false;
    std::uint8_t components[16] = {};
    bool special = false;
    std::uint32_t specialFlags = 0;
    std::uint16_t nameSeed = 0;
    std::uint8_t modifiers[9] = {};
    std::uint16_t specialNumber = 0;
    std::int32_t linkValue = -1;
    bool hasOwner = false;
    std::uint32_t ownerId = 0;
    std::vector<AddMonsterStat> stats;
};

enum class AddMonsterResult
{
    Ok,
    Short,   // the header or the stream ends before its last field
    NoClass, // the class lacks its monstats or monstats2 row
};
// Reads no byte past the smaller of the message's length byte and its measured length.
AddMonsterResult DecodeAddMonster(const std::uint8_t* m, int length, AddMonsterRecord* out);

void SCmdAddMonster(const std::uint8_t* m, int length);
void SCmdMonsterAttributes(const std::uint8_t* m, int length);
void SCmdMonsterValue(const std::uint8_t* m, int length);
void SCmdPreloadMonster(const std::uint8_t* m, int length);

// Held.
void HeldMonsterPathToXY(CUnit* unit, const std::uint8_t* m, int length);
void HeldMonsterPathToUnit(CUnit* unit, const std::uint8_t* m, int length);
void HeldMonsterMode7(CUnit* unit, const std::uint8_t* m, int length);
