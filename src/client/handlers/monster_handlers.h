// The server's monster messages on the client: a monster's creation from its bit stream, its
// attributes, its value, its graphics preload, and its held path and mode messages.
#pragma once

#include <cstdint>

#include "proto/monster_stream.h"

struct CUnit;

inline constexpr int ADD_MONSTER_HEADER = PROTO_ADD_MONSTER_HEAD;
inline constexpr int ADD_MONSTER_MAX_MODIFIERS = PROTO_ADD_MONSTER_MAX_MODIFIERS;

using AddMonsterStat = ProtoAddMonsterStat;
// Everything 0xAC says of a monster, decoded before anything is made.
using AddMonsterRecord = ProtoAddMonster;
using AddMonsterResult = ProtoAddMonsterResult;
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
