// The two steps of every skill use on the server: the start step when a unit enters the
// skill's mode and the do step at the mode's action frame, with the rules all skills share
// (town, line of sight, targets, mana and item charges, ammunition, the skill's own missile,
// the delay after use). The skill-specific work is one start and one do table entry.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct DungeonRoom;
struct Unit;
struct Skill;
struct SkillsRecord;

// Stats and states the framework reads.
inline constexpr std::int32_t SKILLS_STAT_LIFE = kStatLife;
inline constexpr std::int32_t SKILLS_STAT_MANA = kStatMana;
inline constexpr std::int32_t SKILLS_STAT_CHARGES = kStatCharged;
inline constexpr std::int32_t SKILLS_STATE_DELAY = 121;
inline constexpr std::int32_t SKILLS_STATE_LIFE_COST = 114;
inline constexpr std::uint32_t SKILLS_REFUSED_MODE = 5;
inline constexpr std::uint32_t SKILLS_RECORD_CARRIED = 0x1; // a skill that carries its unit along a path
inline constexpr std::uint32_t SKILLS_TARGET_SELECTABLE = 0x2;
inline constexpr std::int32_t SKILLS_SEQUENCE_ANIM = 18;
inline constexpr std::int32_t SKILLS_TRANSFORMED_DO = 116;
inline constexpr std::uint32_t SKILLS_MISSILE_FIRED = 0x40;

// Line-of-sight kinds 1-5: the collision mask of the line from the target point to the caster.
inline constexpr std::uint32_t SKILLS_LINE_MASKS[6] = {0, 0x4, 0x1C09, 0x180, 0x804, 0x805};

// Null for an id outside the table.
const SkillsRecord* SkillsGetRow(std::int32_t skillId);

std::int32_t SkillsCheckSkillTarget(SGAMEDATA* game, Unit* unit);
std::int32_t SkillsSrvStart(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, int free);
std::int32_t SkillsSrvDo(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, int complete,
                         int unowned, int itemEffect);
void SkillsDoUsedSkill(SGAMEDATA* game, Unit* unit);
std::int32_t SkillsCallDoFunc(SGAMEDATA* game, Unit* unit, std::int32_t doIndex, std::int32_t skillId,
                              std::int32_t level);

// The cost at a level, in 1/256 mana: (mana + lvlmana x (L - 1)) << manashift.
std::int64_t SkillsGetManaCostAt(const SkillsRecord* row, std::int32_t level);
// What a use at that level charges: at least minmana, nothing for a skill without a cost.
std::int64_t SkillsGetChargedCost(const SkillsRecord* row, std::int32_t level);
bool SkillsHasEnoughMana(Unit* unit);
bool SkillsUseMana(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
bool SkillsSpendMana(Unit* unit, std::int32_t amount);
// The charges left on the item that grants the used skill; -1 when it is not found.
std::int32_t SkillsGetItemCharges(SGAMEDATA* game, Unit* unit, Skill* skill);

void SkillsStartSkillDelay(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
void SkillsSetDelayState(SGAMEDATA* game, Unit* unit, std::int32_t frames);

// A refused player falls back to neutral (mode 5 at no point); a monster is only refused.
std::int32_t SkillsRefuse(SGAMEDATA* game, Unit* unit);
bool SkillsIsInTownRoom(Unit* unit);
bool SkillsIsTownRoom(DungeonRoom* room);
