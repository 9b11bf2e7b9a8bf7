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
// The six moments a modifier may act at.
enum MonsterModSlot : int
{
    MONSTER_MOD_SLOT_MODE_START = 0,
    MONSTER_MOD_SLOT_MODE_APPLIED = 1,
    MONSTER_MOD_SLOT_EVENT = 2,
    MONSTER_MOD_SLOT_DAMAGE = 3,
    MONSTER_MOD_SLOT_HIT_OUTCOME = 4,
    MONSTER_MOD_SLOT_MISSILE = 5,
};
// Runs the slot's callback of each of the monster's modifiers; missile for slot 5.
void MonsterModsRunEvent(SGAMEDATA* game, Unit* monster, Unit* missile, int slot);
void MonsterModsOnModeStart(SGAMEDATA* game, Unit* monster);
void MonsterModsOnModeApplied(SGAMEDATA* game, Unit* monster);
// The monster's timed event of type 7.
void MonsterModsOnModEvent(SGAMEDATA* game, Unit* monster, std::uint32_t, std::uint32_t);
void MonsterModsOnDamage(SGAMEDATA* game, Unit* monster);
void MonsterModsOnHitOutcome(SGAMEDATA* game, Unit* defender, Unit* attacker);
void MonsterModsOnMissileCreated(SGAMEDATA* game, Unit* owner, Unit* missile);
// The combat hook's form of MonsterHasTypeFlag.
int MonsterHasTypeFlagHook(Unit* monster, std::int32_t flag);
// The monumod constant of a row, 0 without the row.
std::int32_t MonsterModConstant(std::int32_t row);
