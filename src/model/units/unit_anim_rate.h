// Animation speed: the mode table's flags, the speed bonus stats with their diminishing
// returns, the per-mode rules that turn an animation's base rate into a unit's advance per
// game frame (8.8, 256 = one frame per 40 ms), the attack start frame, and the choice of
// the weapon a unit strikes with. Weapon timing reads these too.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct Unit;

// Flags of a mode in the mode table.
enum UnitModeFlag : std::uint32_t
{
    UNITMODE_SKILL = 0x01, // the skill in use decides
    UNITMODE_MOVING = 0x02,
    UNITMODE_SKILL_ATTACK = 0x04,
    UNITMODE_ATTACK = 0x08,
    UNITMODE_DEATH = 0x10,
};

inline constexpr std::int32_t UNITS_PLAYER_MODES = 20;
inline constexpr std::int32_t UNITS_MONSTER_MODES = 16;
inline constexpr std::int32_t UNITS_ANIM_SPEED_MAX = 32767;
inline constexpr std::int32_t UNITS_ITEM_TYPE_WEAPON = 45;
inline constexpr std::int32_t UNITS_STAT_RUN_BONUS = kStatVelocityPercent;
inline constexpr std::int32_t UNITS_STAT_ATTACK_RATE = kStatAttackRate;
inline constexpr std::int32_t UNITS_STAT_OTHER_RATE = kStatOtherRate;

// Effective (drawn) form of a unit: a disguise state may time it as another type, class
// and mode. The unit's own fields are left alone.
struct UnitForm
{
    std::uint32_t type;
    std::uint32_t classId;
    std::uint32_t mode;
};
UnitForm UnitsGetEffectiveForm(const Unit* unit);

// Flags of a mode for a type and class; 0 for modes outside the table and other types.
std::uint32_t UnitsGetModeFlags(std::uint32_t type, std::uint32_t classId, std::uint32_t mode);
// Rows of the speed bonus table: each names its bonus stat and its diminishing constant k.
enum UnitsSpeedBonus : std::int32_t
{
    UNITS_BONUS_ATTACK = 0,
    UNITS_BONUS_HIT_RECOVERY = 1,
    UNITS_BONUS_CAST = 2,
    UNITS_BONUS_BLOCK = 3,
    UNITS_BONUS_MOVE = 4,
};
// The row's bonus stat; -1 for a row outside the table.
std::int32_t UnitsSpeedBonusStat(std::int32_t row);
// k * s / (k + s) for a value s of the row's bonus stat (0 when s is 0 or the row is unknown).
std::int32_t UnitsDiminishSpeedBonus(std::int32_t row, std::int64_t s);
// The same of the unit's own value of the stat.
std::int32_t UnitsGetDiminishedStat(const Unit* unit, std::int32_t row);
// factor percent of an animation rate, held at UNITS_ANIM_SPEED_MAX; 0 for a factor of 0 or less.
std::int32_t UnitsScaleAnimRate(std::int64_t factor, std::uint32_t rate);
int UnitsIsDualWieldClass(const Unit* unit);
std::int32_t UnitsGetAttackStartFrame(Unit* unit);
std::int32_t UnitsGetModeAnimRate(std::uint32_t type, std::uint32_t classId, std::uint32_t mode);
void UnitsGetWalkRunVelocity(void* ignored, std::int32_t playerClass, std::int32_t* walk, std::int32_t* run);
void UnitsSetAnimData(Unit* unit, std::uint32_t type, std::uint32_t classId, std::uint32_t mode);
void UnitsSetupAnimSpeed(Unit* unit);
void UnitsSetAnimSpeed(Unit* unit, std::int32_t speed);

// ---- weapons ----

Unit* UnitsGetWeaponInUse(Unit* unit, int alternate);
Unit* UnitsGetMonsterHandWeapon(Unit* unit);
void UnitsSelectStrikingWeaponStats(Unit* unit, int alternate);

std::int32_t UnitsGetWeaponAttackFrames(Unit* unit, Unit* weapon);
