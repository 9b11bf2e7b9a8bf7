// The player as the skill figures read it: the client's copy of the player's stats and skills
// (levels, item-granted skills, the chosen hands) laid onto the record that holds its inventory.
#pragma once

struct Unit;
struct CUnit;

// Null without a player; the record is the player's own and lives as long as it.
Unit* SkillFigUnitOf(CUnit* player);
Unit* SkillFigPlayerUnit();
