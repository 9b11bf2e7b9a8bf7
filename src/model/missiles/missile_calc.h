// What a missile does when it hits, worked out once at its creation: the damage record from
// its class, the skill that launched it and its shooter, the missile stats that carry it,
// the damage of a class by level, and the missiles table's calc expressions.
#pragma once

#include <cstdint>

struct Unit;

inline constexpr int MISSILE_DAMAGE_WORDS = 30;

// Words by index; 0 holds the flags below, 29 the to-hit value.
struct MissileDamage
{
    std::int32_t word[MISSILE_DAMAGE_WORDS];
};

enum MissileDamageFlag : std::uint32_t
{
    MISSILE_DAMAGE_SOURCE = 0x001,  // physical source damage applies
    MISSILE_DAMAGE_SPECIAL = 0x002, // special hit rolled
    MISSILE_DAMAGE_HOLY1 = 0x100,
    MISSILE_DAMAGE_HOLY2 = 0x200,
    MISSILE_DAMAGE_HOLY4 = 0x400,
};

inline constexpr int MISSILE_CALC_CODE_LAST = 42;

void MissileCalcDamage(MissileDamage* record, Unit* source, Unit* second, Unit* missile, std::int32_t level);
void MissileSetDamageStats(Unit* source, Unit* missile, const MissileDamage* record, std::int32_t level);

std::int32_t MissileGetMinDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level);
std::int32_t MissileGetMaxDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level);
std::int32_t MissileGetElemMinDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level);
std::int32_t MissileGetElemMaxDamage(Unit* missile, Unit* source, std::int32_t classId, std::int32_t level);
std::int32_t MissileGetElemLength(Unit* ignored, Unit* ignored2, std::int32_t classId, std::int32_t level);
std::int32_t MissileGetElemMastery(Unit* unit, std::int32_t elemType, std::int32_t value);
int MissileRollSpecialHit(Unit* unit, Unit* weapon);

std::int32_t MissileEvalCalc(Unit* missile, Unit* source, std::int32_t calc, std::int32_t classId,
                             std::int32_t level);
std::int32_t MissileGetCalcParam(Unit* missile, Unit* source, std::int32_t code, std::int32_t classId,
                                 std::int32_t level);
