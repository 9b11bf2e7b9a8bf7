// Skill missiles and ammunition: the skill code's ways of filling the missile creation block
// (from the caster, landing on a point, at a point, a ring, a spread), the small geometry
// that aims missiles along lines, and the ammunition rules of bows, crossbows and throws.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Unit;
struct MissileCreateParams;

inline constexpr std::int32_t SKILLS_RING_COUNT = 64;
inline constexpr std::int32_t SKILLS_SPREAD_MAX = 40;
inline constexpr std::int32_t SKILLS_FIRE_AT_RANGE = 101;
inline constexpr std::int32_t SKILLS_STAT_QUANTITY = kStatQuantity;

Unit* SkillsFireMissile(SGAMEDATA* game, std::int32_t missileClass, Unit* caster, std::int32_t skillId,
                        std::int32_t level, std::int32_t dx, std::int32_t dy, std::int32_t targetX,
                        std::int32_t targetY, int useAmmunition);
Unit* SkillsFireLobMissile(SGAMEDATA* game, std::int32_t missileClass, Unit* caster, std::int32_t skillId,
                           std::int32_t level, std::int32_t dx, std::int32_t dy, std::int32_t targetX,
                           std::int32_t targetY, int useAmmunition);
Unit* SkillsFireMissileAt(SGAMEDATA* game, Unit* caster, std::int32_t skillId, std::int32_t level,
                          std::int32_t missileClass, std::int32_t x, std::int32_t y);
Unit* SkillsFireMissileRing(SGAMEDATA* game, Unit* owner, Unit* source, std::int32_t missileClass,
                            std::int32_t skillId, std::int32_t level, std::int32_t velocity);
// The k-th ring offset: radius 30 at 2 pi k / 64, each axis truncated toward zero.
void SkillsGetRingOffset(std::int32_t k, std::int32_t* x, std::int32_t* y);
// Counts above 40 make 40; creation stops once `count` missiles exist.
Unit* SkillsFireMissileSpread(SGAMEDATA* game, std::int32_t count, MissileCreateParams* block);
// The target offsets a spread of `count` uses, in creation order (at most 40).
std::int32_t SkillsGetSpreadOffsets(std::int32_t count, std::int32_t (*out)[2]);
bool SkillsIsMissileSpotFree(SGAMEDATA* game, Unit* caster, std::int32_t missileClass);
void SkillsScaleUpOffset(std::int32_t* x, std::int32_t* y);
void SkillsGetPerpendicularStep(std::int32_t* x, std::int32_t* y);

bool SkillsHasAmmunition(Unit* unit);
std::int32_t SkillsUseAmmunition(SGAMEDATA* game, Unit* unit);
std::int32_t SkillsUseItemQuantity(SGAMEDATA* game, Unit* player, Unit* item);
