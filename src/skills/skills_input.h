// What a client's skill command names, checked by the skill code before any mode starts:
// the skill (held at level 1 or more, or granted by an item the player holds with charges
// left), the target unit (still there, in the player's act and near rooms) and the point
// (no zero coordinate, inside a loaded room of the player's level).
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct Skill;

enum SkillsCommandCheck : int
{
    SKILLS_COMMAND_OK = 0,
    SKILLS_COMMAND_BAD_SKILL,
    SKILLS_COMMAND_NOT_HELD,
    SKILLS_COMMAND_NO_CHARGES,
    SKILLS_COMMAND_BAD_TARGET,
    SKILLS_COMMAND_BAD_POINT,
};

// With a target the point is not read.
SkillsCommandCheck SkillsCheckCommand(SGAMEDATA* game, Unit* player, Skill* skill, Unit* target, std::int32_t x,
                                      std::int32_t y);
