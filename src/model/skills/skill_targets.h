// What the skill code needs around a skill's use: corpses that corpse skills may target,
// free lines and the landing spot past a target, how a unit in a disguise state is drawn
// and timed and how such states end, and the damage a kick adds.
#pragma once

#include <cstdint>

struct Unit;
struct DungeonRoom;

// ---- corpses (false for anything but a monster) ----

bool SkillsIsCorpseSelectable(const Unit* unit, int allowDeathMode);
bool SkillsIsCorpse(const Unit* unit);
bool SkillsIsSoftCorpse(const Unit* unit);
bool SkillsIsMovingCorpse(const Unit* unit, int allowDeathMode);

// ---- lines and spots ----

bool SkillsTraceLinePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, DungeonRoom* room,
                           std::uint32_t mask);
bool SkillsTraceLineToUnit(std::int32_t x, std::int32_t y, Unit* unit, std::uint32_t mask);
bool SkillsFindTargetSpot(Unit* unit, Unit* target, std::int32_t* x, std::int32_t* y);

// ---- disguise forms ----

// 1 when a disguise state changes how the unit is drawn (kind 0 player, 1 monster); the
// outputs are then set, else left alone.
int SkillsGetStateGfxOverride(const Unit* unit, std::int32_t* kind, std::int32_t* classId, std::int32_t* mode);
std::int32_t SkillsMapModeForMonster(std::int32_t playerMode, std::int32_t monsterClass);
bool SkillsRemoveDisguiseStates(Unit* unit);
std::int32_t SkillsGetDisguiseAnimFactor(Unit* unit);

// ---- kick ----

void SkillsGetKickDamageRange(Unit* unit, std::int32_t* minimum, std::int32_t* maximum, std::int32_t* percent);
