// The gravecaller's raising, summons and corpse skills: servants raised on corpses, dead
// monsters revived as pets, a servant made on an item from the floor, summons in rings and
// with missiles beside them, corpses that burst into damage or missiles, the start entries
// that check their targets, and the corpse that heals whoever feeds on it.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_STATE_REVIVED = 96;
inline constexpr std::int32_t SKILLS_STATE_SKELETON_LOOK = 97;
inline constexpr std::int32_t SKILLS_STATE_CORPSE_EATEN = 99;
inline constexpr std::int32_t SKILLS_THRALL_CLASS = 363;
inline constexpr std::int32_t SKILLS_THRALL_ARCHER_CLASS = 364;
inline constexpr std::int32_t SKILLS_CORPSE_HEAL_SKILL = 124;

// Start entries 15-21.
std::int32_t SkillsStartFunc15(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc16(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc17(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc18(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc19(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc20(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc21(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 31, 32, 55-58, 60, 62 and 63.
std::int32_t SkillsDoRaiseFromCorpse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoResolveHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoCorpseBlast(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonOfSkill(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonWithItem(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoReviveMonster(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc60(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoCorpseMissileRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The corpse blast for other callers (a monster skill runs it too): the unit's action target
// bursts.
std::int32_t SkillsCorpseBlast(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

bool SkillsIsRevivableCorpse(Unit* unit);
// A corpse that a player's pet list still holds (a dead hireling waiting to be revived).
bool SkillsIsHeldPetCorpse(SGAMEDATA* game, Unit* corpse);
// A warden pays an eighth of its maximum life for every raising; other classes nothing.
void SkillsTakeRaiseLifeCost(SGAMEDATA* game, Unit* caster);
void SkillsSetUpRaisedSummon(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t skillId, std::int32_t level);
void SkillsGiveSummonResists(Unit* owner, Unit* summon);
void SkillsSetSkeletonLook(Unit* owner, Unit* summon, std::int32_t skillId, std::int32_t level);
void SkillsSetSummonComponents(Unit* owner, Unit* summon, std::int32_t level, int extra, int random);

// 1 when the corpse fed the healer (life and mana by the skill's calc2 and calc3); unless sure,
// only on a calc1 percent chance.
std::int32_t SkillsHealFromCorpse(SGAMEDATA* game, Unit* healer, Unit* corpse, std::int32_t skillId,
                                  std::int32_t level, int sure);
