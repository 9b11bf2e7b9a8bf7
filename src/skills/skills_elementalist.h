// The elementalist's skills on the server: the held channel, wandering bursts, the ring, the
// wall, single missiles carrying a value, the state that strikes the next enemy around, the
// walking trail; self and ally states with their unit events (return fire, freezing and
// damaging attackers, the mana shield), the life-share blast, remote action, teleport and the
// summon of three.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct StatList;
struct DungeonRoom;

inline constexpr std::int32_t SKILLS_STATE_CHANNEL = 12;
inline constexpr std::int32_t SKILLS_STATE_MOVE_SKILL = 13;
// How far a channel's end moves with each further start, and how long a new one lasts.
inline constexpr std::int32_t SKILLS_CHANNEL_PUSH = 6;
inline constexpr std::int32_t SKILLS_CHANNEL_OPEN = 20;
inline constexpr std::int32_t SKILLS_RANDOM_PATH_TYPE = 10;
inline constexpr std::int32_t SKILLS_RANDOM_PATH_MAX_FRAMES = 77;

// The room that holds the point: the unit's room or one of its near rooms; null when none.
DungeonRoom* SkillsRoomAtPoint(Unit* unit, std::int32_t x, std::int32_t y);

// Start entries 11, 12, 13 and 14.
std::int32_t SkillsStartChannel(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartNeedTargetInRange(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartResetTargetFields(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartNeedTeleportSpot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 17-29, 144 and 151.
std::int32_t SkillsDoRandomPathMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSelfStateWithEvents(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoChannelMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoLifePercentBlast(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoRemoteAct(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoPassiveStatState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileWall(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoAllyState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileWithValue(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoTeleport(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileAtFreeSpot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStateOrZap(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonThree(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileFromTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Event entries 1, 2, 3 and 24 (value1 is the skill id, value2 its level).
std::int32_t SkillsEventReturnMissile(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other,
                                      std::int32_t value, std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventFreezeAttacker(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other,
                                       std::int32_t value, std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventDamageAttacker(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other,
                                       std::int32_t value, std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventManaAbsorb(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other, std::int32_t value,
                                   std::uint32_t skillId, std::uint32_t level);

// The channel's shared steps: 0 or 1.
std::int32_t SkillsChannelStep(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                               std::int32_t missileClass);
std::int32_t SkillsFireChannelMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                                      std::int32_t missileClass);
void SkillsEndChannelState(Unit* unit, std::uint32_t state, StatList* list);
// Creation callback of the wandering missiles: the argument is the missile's index in its cast.
void SkillsRandomPathCallback(Unit* missile, std::uint32_t argument);
// A walking unit under state 13 drops the held skill's trail missile on each new subtile.
void SkillsRunMoveStateSkill(SGAMEDATA* game, Unit* unit);
