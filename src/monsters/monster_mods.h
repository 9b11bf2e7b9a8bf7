// Champion and unique modifiers: the nine modifier slots of a monster, giving a modifier
// (its set-up), the allowance test of the rolls, and the type flags and names they set.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct MonUModRecord;

inline constexpr std::uint16_t MONSTER_NAME_NONE = 5382;

// counted: the monster is first counted as a unique of its region.
void MonsterAddModifier(SGAMEDATA* game, Unit* monster, std::int32_t modifierId, int counted);
// The modifier's set-up for a leader (1) or a member of its group (0).
void MonsterRunModifierSetup(SGAMEDATA* game, Unit* monster, std::int32_t modifierId, int leader);
int MonsterModAllowed(Unit* monster, const MonUModRecord* row, int expansion);
// The first free slot of the nine, 9 when all are used.
int MonsterFirstFreeModSlot(Unit* monster);

std::uint8_t* MonsterGetModifierIds(Unit* unit);
int MonsterHasModifiers(Unit* unit);
int MonsterHasTypeFlag(Unit* unit, std::uint32_t mask);
void MonsterSetTypeFlag(Unit* unit, std::uint32_t mask, int on);
std::uint16_t MonsterGetNameStringId(Unit* unit);
std::int32_t MonsterGetNamedIndex(Unit* unit);
std::int32_t MonsterGetSuperUniqueIndex(Unit* unit);
// Maximum life and life grow by percent of the maximum (64-bit product, capped).
void MonsterAddLifePercent(Unit* monster, std::int32_t percent);
// The monumod constant of a row, 0 without the row.
std::int32_t MonsterModConstant(std::int32_t row);
