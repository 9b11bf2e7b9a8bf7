// The berserker's strikes, shouts and corpse skills: strikes that strengthen the striker, a
// strike that moves on through the units in reach, a state that stacks with each hit, a ring
// shout that renews a state, potions, treasure and missiles out of corpses, and a throw of
// the weapon's own missile.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_STATE_CORPSE_USED = 118;
inline constexpr std::int32_t SKILLS_STATE_CORPSE_GONE = 104;
inline constexpr std::int32_t SKILLS_STAT_STACK_COUNT = 169;
inline constexpr std::int32_t SKILLS_SHORT_BUFF_FRAMES = 10;

// Start entries 32-34 and 39.
std::int32_t SkillsHitAndBuffSelf(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartNeedSoftCorpse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartNeedCorpse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartStrikeAndTimedBuff(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 9, 68-70, 72, 74 and 75.
std::int32_t SkillsDoStackStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// A monster that may be lured: free to enter the lure's AI state, alive, led by no player.
bool SkillsIsLurable(SGAMEDATA* game, Unit* unit);
// Do 71: a curse on a lurable monster, which then goes for the shouter.
std::int32_t SkillsDoCurseAndLure(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoShoutRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoCorpsePotion(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStrikeNextInReach(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoCorpseTreasure(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoWeaponMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoCorpseMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The skill's aurastate on the unit for auralencalc frames of the owner, renewed when held.
std::int32_t SkillsRenewAuraState(SGAMEDATA* game, Unit* unit, Unit* owner, std::int32_t skillId,
                                  std::int32_t level);
// After a strike that hit: the stacking state renewed and its count one higher, up to the level.
std::int32_t SkillsStackHitState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// One skill strike on the target, resolved at once; the used skill remembers whether it hit.
std::int32_t SkillsHitGivenUnit(SGAMEDATA* game, Unit* attacker, Unit* target, std::int32_t skillId,
                                std::int32_t level);
// The potion do 69 finds in act `act` at a difficulty, by column 0-2; null past the table.
const char* SkillsGetCorpsePotion(std::int32_t difficulty, std::int32_t act, std::int32_t column);
