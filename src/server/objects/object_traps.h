// Traps of containers, damaging objects (fires, plates, exploding barrels) and ambushes.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct ObjectOperateParams;

inline constexpr std::uint32_t OBJDAMAGE_PHYSICAL = 0;
inline constexpr std::uint32_t OBJDAMAGE_FIRE = 1;
inline constexpr std::uint32_t OBJDAMAGE_LIGHTNING = 2;
inline constexpr std::uint32_t OBJDAMAGE_COLD = 3;

// The damage value an object deals to the target (0: no hit); it goes to the damage code.
std::int32_t ObjDamageUnit(SGAMEDATA* game, Unit* object, Unit* target, std::uint32_t kind);
void ObjModeDamagePlayersNear(SGAMEDATA* game, Unit* object, std::int32_t range);
void ObjModeArmTrap(const ObjectOperateParams& p, std::uint32_t trapType);
void ObjModeSpawnAmbushMonster(const ObjectOperateParams& p, std::int32_t baseClass);
std::int32_t ObjRgnGetAmbushClass(const ObjectOperateParams& p);
void ObjEventAreaDamage(SGAMEDATA* game, Unit* object);
void ObjEventPressurePlate(SGAMEDATA* game, Unit* object);
void ObjEventTrapTrigger(SGAMEDATA* game, Unit* object);
std::uint32_t ObjOperateExplodingBarrel(const ObjectOperateParams& p);
std::uint32_t ObjOperateHurtUser(const ObjectOperateParams& p);
