// The damage record every attack carries and the hits a melee swing leaves pending on its
// attacker until the swing's hit frame. The core frees a unit's pending hits when the unit
// changes mode or goes; the combat code fills and resolves them.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// ---- the record ----

struct DamageRecord
{
    std::uint32_t flags;       // DamageInputFlags
    std::uint32_t resultFlags; // HitResultFlags; only the low 16 bits are used
    std::int32_t physical;
    std::int32_t damagePercent; // added to the weapon roll's percentages
    std::int32_t fire;
    std::int32_t burning; // per frame, for burnLength frames
    std::int32_t burnLength;
    std::int32_t lightning;
    std::int32_t magic;
    std::int32_t cold;
    std::int32_t poison; // per frame, for poisonLength frames
    std::int32_t poisonLength;
    std::int32_t coldLength;
    std::int32_t freezeLength;
    // Player and hireling attackers: percent of physical damage leeched; plain monsters:
    // the amount drained.
    std::int32_t lifeLeech;
    std::int32_t manaLeech;
    std::int32_t staminaLeech;
    std::int32_t stunLength;
    std::int32_t absorbed;      // given back to the defender as life
    std::int32_t total;         // taken from the defender's life
    std::int32_t reductionRate; // 1024ths of the flat reductions that apply; 0 or less: all
    std::int32_t hitClass;      // low 4 bits the weapon's hit class, bits 4-7 an element mark
    std::uint8_t hitClassFixed; // non-zero keeps hitClass as it is
    std::uint8_t convertType;   // the element part of the physical damage turns into
    std::uint16_t spare;
    std::int32_t convertPercent;
    std::int32_t overlay; // shown on the defender when the hit lands; 0 none
};
static_assert(sizeof(DamageRecord) == 25 * 4);

namespace DamageInputFlags
{
inline constexpr std::uint32_t NoWeaponRoll = 0x1;
inline constexpr std::uint32_t Computed = 0x2;
inline constexpr std::uint32_t NoLifeLeech = 0x4;
inline constexpr std::uint32_t NoManaLeech = 0x8;
inline constexpr std::uint32_t NoStaminaLeech = 0x10;
inline constexpr std::uint32_t FromAttacker = 0x20;
inline constexpr std::uint32_t NoPreHitEvent = 0x80;
inline constexpr std::uint32_t IgnoreResistUndead = 0x100;
inline constexpr std::uint32_t IgnoreResistDemon = 0x200;
inline constexpr std::uint32_t IgnoreResistOther = 0x400;
inline constexpr std::uint32_t Forced = 0x1000; // applies where the attacker may not attack
} // namespace DamageInputFlags

namespace HitResultFlags
{
inline constexpr std::uint32_t Hit = 0x1;
inline constexpr std::uint32_t Killed = 0x2;
inline constexpr std::uint32_t Interrupt = 0x4;
inline constexpr std::uint32_t Knockback = 0x8;
inline constexpr std::uint32_t Blocked = 0x10;
inline constexpr std::uint32_t Quiet = 0x20;
inline constexpr std::uint32_t Dodged = 0x80;
inline constexpr std::uint32_t Avoided = 0x100;
inline constexpr std::uint32_t Evaded = 0x200;
inline constexpr std::uint32_t DoubleDamage = 0x2000;
inline constexpr std::uint32_t FlashOnly = 0x4000;
inline constexpr std::uint32_t WeaponBlock = 0x8000;
} // namespace HitResultFlags

// ---- pending hits ----

struct UnitPendingHit
{
    SGAMEDATA* game;
    std::uint32_t attackerType;
    std::uint32_t attackerId;
    std::uint32_t defenderType;
    std::uint32_t defenderId;
    DamageRecord damage;
    UnitPendingHit* next;
};
using PendingHit = UnitPendingHit;

DamageRecord* SUnitDmgFindPendingHit(Unit* attacker, Unit* defender);
void SUnitDmgDropPendingHit(SGAMEDATA* game, Unit* attacker, Unit* defender);
void SUnitDmgFreePendingHits(SGAMEDATA* game, Unit* unit);
