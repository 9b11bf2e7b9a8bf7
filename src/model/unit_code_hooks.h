// What the unit type code (player data, searches, missile damage, derived values, monster
// queries) asks of the mode, skill and equipment code that sits beside it in this library.
// That code installs the table at start-up; until then (and in tests that install their
// own) every unit reads as holding no weapon, knowing no skill and having no frame events.
#pragma once

#include <cstdint>

struct Skill;
struct Unit;

struct UnitCodeHooks
{
    // Equipment and modes.
    Unit* (*weaponInUse)(Unit* unit, int alternate);
    Unit* (*handWeapon)(Unit* unit); // the inventory's hand weapon
    void (*selectStrikingWeaponStats)(Unit* unit, int alternate);
    int (*isDualWieldClass)(Unit* unit);
    void (*animFramePos)(Unit* unit, std::int32_t* pos, std::int32_t* count);
    std::int32_t (*frameEvent)(Unit* unit, std::int32_t frame);
    // Skill records.
    std::int32_t (*skillId)(Skill* skill);
    std::uint32_t (*skillOwnerId)(Skill* skill);
    // A unit's level in a skill with bonuses; 0 when it lacks the skill.
    std::int32_t (*skillLevelById)(Unit* unit, std::int32_t skill);
    // Skill formulas.
    std::int32_t (*sumLevelBrackets)(std::int32_t level, const std::int32_t brackets[5]);
    std::int32_t (*skillMinDamage)(Unit* unit, std::int32_t skill, std::int32_t level, int flag);
    std::int32_t (*skillMaxDamage)(Unit* unit, std::int32_t skill, std::int32_t level, int flag);
    std::int32_t (*skillElemMinDamage)(Unit* unit, std::int32_t skill, std::int32_t level, int flag);
    std::int32_t (*skillElemMaxDamage)(Unit* unit, std::int32_t skill, std::int32_t level, int flag);
    std::int32_t (*skillElemLength)(Unit* unit, std::int32_t skill, std::int32_t level, int flag);
    std::int32_t (*weaponMastery)(Unit* unit, Unit* item, Skill* skill, int kind);
    std::int32_t (*evaluateCalc)(Unit* unit, std::int32_t calc, std::int32_t skill, std::int32_t level);
    std::int32_t (*calcParam)(Unit* unit, std::int32_t code, std::int32_t skill, std::int32_t level);
};

// Copies the table; null fields fall back to the neutral answers above.
void UnitsSetCodeHooks(const UnitCodeHooks* hooks);
const UnitCodeHooks& UnitsGetCodeHooks();
