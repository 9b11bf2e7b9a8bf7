// The skill code's rows of the item-use table (cures, the panel item, permanent stats, timed
// states), the timed lists potions fill, a skill's scroll or tome used by its skill (do 113),
// and the end of an item use the client started (0x4C).
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Unit;
struct StatList;

inline constexpr std::uint32_t SKILLS_ITEM_TARGETING = 0x40; // in the player's second flag word
inline constexpr std::uint16_t SKILLS_SOUND_TRANSFORMED = 4;
inline constexpr std::int32_t SKILLS_STAT_STAMINA = kStatStamina;
inline constexpr std::int32_t SKILLS_STAT_STAMINA_MAX = kStatMaxStamina;
inline constexpr std::int32_t SKILLS_STAT_STAMINA_FILL = kStatStaminaRegen;
inline constexpr std::int32_t SKILLS_STAT_ITEM_AMOUNT = kStatSpecialKind;

// Rows 10 and 11: the item casts skill 47 at level 1, at the unit's target (else its path
// target point) or at the use's point.
inline constexpr std::int32_t SKILLS_ITEM_CAST_SKILL = 47;
int SkillItemCastOnTarget(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                          std::int32_t skill);
int SkillItemCastAtPoint(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                         std::int32_t skill);
int SkillItemCureStates(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                        std::int32_t skillId);
int SkillItemOpenPanel(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                       std::int32_t skillId);
int SkillItemAddStatPermanently(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x,
                                std::int32_t y, std::int32_t skillId);
int SkillItemApplyTimedState(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                             std::int32_t skillId);
// The unit's list of a state, or a new timed one (the unit the owner, SkillsEndState at its
// end), expiring at that frame with its end event queued.
StatList* SkillsGetTimedStateList(SGAMEDATA* game, Unit* unit, std::int32_t state, std::uint32_t expiry);

// Do 113: the first tome of the skill with charges, or scroll of it, used from the belt or a
// page; 0 when the unit holds none.
std::int32_t SkillItemUseSpellItem(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
void SkillsFinishItemUse(SGAMEDATA* game, Unit* player, Unit* item);

void SkillsInstallItemUse(bool on);
