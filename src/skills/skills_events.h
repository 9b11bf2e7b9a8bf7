// Skill events: the timed events of kinds 5 (a state's active function), 8 (the right-hand
// aura and state-borne periodic skills) and 9 (item-granted auras) with their handlers, and
// unit events registered through the skill event table.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Unit;
struct UnitEvent;
struct SkillsRecord;

inline constexpr std::uint32_t SKILLS_EVENT_STATE_ACTIVE = 5;
inline constexpr std::uint32_t SKILLS_EVENT_PERIODIC = 8;
inline constexpr std::uint32_t SKILLS_EVENT_ITEM_AURA = 9;
inline constexpr std::uint32_t SKILLS_RIGHT_HAND_ID = 0xFFFFFFFFu;
inline constexpr std::int32_t SKILLS_MIN_PERIOD = 5;
inline constexpr std::int32_t SKILLS_STAT_ITEM_AURA = kStatItemAura;
inline constexpr std::uint32_t SKILLS_EVENT_KEEP_STATE = 1;

// The first frame after the current one that is 1 modulo the period (at least 5).
std::uint32_t SkillsGetNextPeriodicFrame(SGAMEDATA* game, Unit* unit, const SkillsRecord* row,
                                         std::int32_t skillId, std::int32_t level);
bool SkillsArmPeriodicEvent(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, int rightHand);
bool SkillsArmItemAuraEvent(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skillId,
                            std::int32_t level, int rightHand);
void SkillItemStartAura(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skillId,
                        std::int32_t level);
void SkillItemStopAura(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skillId);

void SkillsPeriodicEvent(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t argument);
void SkillsItemAuraEvent(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::uint32_t skillId);
void SkillsStateActiveEvent(SGAMEDATA* game, Unit* unit, std::uint32_t skillId, std::uint32_t argument);

// Null for an index outside the table or an empty entry.
UnitEvent* SkillsAddEventFunc(SGAMEDATA* game, Unit* unit, std::uint8_t kind, std::uint32_t value1,
                              std::uint32_t value2, std::int32_t index, std::uint32_t keep, std::uint32_t key);
