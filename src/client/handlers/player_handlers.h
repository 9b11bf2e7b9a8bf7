// The handlers that keep the client's numbers in step with the server: the local player's
// packed status, stat changes of the player and of other units, skill levels, quantities and
// the chosen skills, the skill effects shown, and the timed states with their stat lists.
#pragma once

#include <cstdint>

struct CUnit;

void SCmdPlayerStatusPacked(const std::uint8_t* m, int length);
void SCmdPlayerStatusPacked2(const std::uint8_t* m, int length);
void SCmdPlayerStaminaPacked(const std::uint8_t* m, int length);
void SCmdShortPlayerStat(const std::uint8_t* m, int length); // 0x19 to 0x1F
void SCmdSetPlayerStat(const std::uint8_t* m, int length);
void SCmdUnitStat(const std::uint8_t* m, int length); // 0x9E to 0xA2
void SCmdSetUnitSkill(const std::uint8_t* m, int length);
void SCmdSetSkillQuantity(const std::uint8_t* m, int length);
void SCmdSetActiveSkill(const std::uint8_t* m, int length);
void SCmdBaseSkillList(const std::uint8_t* m, int length);
void SCmdSkillHotkey(const std::uint8_t* m, int length);
void SCmdWeaponSwitch(const std::uint8_t* m, int length);
void SCmdSkillEffect(const std::uint8_t* m, int length);
void SCmdSkillCastOnUnit(const std::uint8_t* m, int length);
void SCmdSkillCastAtXY(const std::uint8_t* m, int length);
void SCmdSkillMissileEffect(const std::uint8_t* m, int length);
void SCmdSkillEvent(const std::uint8_t* m, int length);
void SCmdUnitPlaySound(const std::uint8_t* m, int length);
void SCmdUnitStateSet(const std::uint8_t* m, int length);
void SCmdUnitStateEnd(const std::uint8_t* m, int length);
void SCmdUnitStateWithStats(const std::uint8_t* m, int length);
void SCmdUnitStateList(const std::uint8_t* m, int length);
void SCmdLinkUnits(const std::uint8_t* m, int length);

// The reactions to a changed stat (level, strength, dexterity, life).
void NotifyStatChanged(CUnit* unit, std::int32_t stat, std::int32_t value);
// A local refresh request for a unit, handed to the item code as if the server sent it.
void RequestUnitRefresh(CUnit* unit);
// Refresh requests raised since the game began (tests; the item code takes them later).
std::uint32_t ClientUnitRefreshCount();
void ClientResetUnitRefreshCount();
