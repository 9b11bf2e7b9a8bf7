// The monsters' summons, revives and heals: a spawner that splits and dies, a summon one step
// ahead or at a reserved spot, a formation around the target, heals of self, kin and by eating
// a corpse, a raised dead unit, and a state on allies of listed classes.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t SKILLS_SUMMONED_MARK = 0x04000000u;
inline constexpr std::uint32_t SKILLS_SPOT_SUMMON_MARK = 0x04020000u;
inline constexpr std::uint32_t SKILLS_REVIVED_MARKS = 0x0Eu;
inline constexpr std::uint32_t SKILLS_SPOT_RESERVE_MASK = 0x100u;
inline constexpr std::int32_t SKILLS_SPOT_RESERVE_PATTERN = 1;
inline constexpr std::int32_t SKILLS_STATE_CLASS_ALLIES = 68;

// Start entry 49.
std::int32_t SkillsStartSummonAtSpot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// Do entries 84, 86, 87, 91, 96, 97, 104, 108 and 111.
std::int32_t SkillsDoSpawnAndDie(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoHealSelf(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonAhead(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonAtSpot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoHealTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoReviveTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonFormation(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoEatCorpse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStateOnClassAllies(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// A mode that carried start 49 ended before do 91 (a hit, a stun, a death): the reserved
// spot is freed. A no-op for a unit that reserved nothing.
void SkillsEndSummonAtSpot(SGAMEDATA* game, Unit* unit);

// The unit stands again with full life; 0 for a unit in no room.
std::int32_t SkillsReviveUnit(SGAMEDATA* game, Unit* unit);
// Whether a player's pet list holds the monster (a dead hireling waiting to be revived).
bool SkillsIsHeldPet(SGAMEDATA* game, const Unit* monster);
