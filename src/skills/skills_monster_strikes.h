// The monsters' melee skills that stay in place: a queued hit (or an empty one) settled and
// started again, a series of drain strikes, a strike that stacks a state, a direct hit, a
// charge's run and strike, and the sequence frame jumps these animations use.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t SKILLS_STRIKE_SEED_HIGH = 666;
inline constexpr std::uint32_t SKILLS_TARGETABLE_FLAGS = 0x2 | 0x4 | 0x8;

// Start entries 42, 46, 50-52, 54 and 55 (64 is the ranger's target check).
std::int32_t SkillsStartQueueHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartStoreTargetPoint(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartQueueEmptyHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartClearTargetable(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartSetTargetable(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartCharge(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartRollHitCount(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 83, 90, 94, 100, 103, 107 and 109.
std::int32_t SkillsDoHitAndRestart(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSetSequenceFrame(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoHoldFirstFrame(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoDirectHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoCharge(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoDrainStrikes(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStackingStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The count start 55 rolls for a pair of unit ids: the same pair, the same count, at least 1.
std::int32_t SkillsRollStrikeCount(std::uint32_t casterId, std::uint32_t targetId, std::int32_t lo,
                                   std::int32_t hi);
// The first non-zero frame event after the unit's current frame; 0 when none is left.
std::int32_t SkillsGetNextFrameEvent(Unit* unit);
// A strike of damage percent calc2 queued and resolved now; the used skill keeps 1 for a hit.
std::int32_t SkillsHitTargetNow(SGAMEDATA* game, Unit* attacker, Unit* target, std::int32_t skillId,
                                std::int32_t level);
