// Whether a unit may start a skill now (level, hands and ammunition, mana or charges,
// restricting states, cool-down), the item-type rules of a skill's hands, what it takes
// to put a point into a skill, weapon and throwing masteries, a skill's range kind and
// the missile a ranged weapon fires.
#pragma once

#include <cstdint>

struct Unit;
struct Skill;
struct SkillsRecord;
struct Inventory;

enum SkillUsable : std::int32_t
{
    SKILL_USABLE = 0,
    SKILL_NO_MANA = 1,
    SKILL_BAD_HANDS = 2,
    SKILL_NOT_IN_GAME = 3,
    SKILL_RESTRICTED = 4,
    SKILL_IS_PASSIVE = 5,
    SKILL_IS_AURA = 6,
    SKILL_NO_LEVEL = 7,
    SKILL_COOLING_DOWN = 8,
};

std::int32_t SkillsCheckUsable(Unit* unit, Skill* skill);
bool SkillsCheckItemTypes(Unit* item, Unit* other, const SkillsRecord* row, int set);
// Whether the hands of the inventory hold the item types the row names (true when it names
// none); the client asks it of its own copy of the player's inventory.
bool SkillsHandsHoldItemTypes(Inventory* inventory, const SkillsRecord* row);
Unit* SkillsGetOtherHandItem(Inventory* inventory, std::int32_t bodyLocation);

std::int32_t SkillsGetReqLevel(std::int32_t skillId);
std::int32_t SkillsGetNextReqLevel(Unit* unit, std::int32_t skillId);
bool SkillsUnitHasSkillRow(Unit* unit, const SkillsRecord* row);
bool SkillsCanLearn(Unit* unit, std::int32_t skillId);
bool SkillsCheckStatRequirements(Unit* unit, std::int32_t skillId);

std::int32_t SkillsGetThrowMastery(Unit* unit, Unit* item, Skill* skill, std::int32_t kind, int* applied);
std::int32_t SkillsGetWeaponMastery(Unit* unit, Unit* item, Skill* skill, std::int32_t kind);
std::int32_t SkillsGetRangeKind(Unit* unit, Skill* skill);
std::int32_t SkillsGetRangedMissile(Unit* unit, std::int32_t* value);
int SkillsIsEnhanceable(std::int32_t skillId);
