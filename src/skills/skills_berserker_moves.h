// The berserker's moves: a spin that carries the unit along a path hitting what it passes, a
// leap to a point and a leap onto an enemy with a strike. While a move runs the unit holds
// state 54 (it cannot die), state 18, and its landing subtile is reserved.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Skill;
struct Unit;

// Record flag words of a move.
inline constexpr std::uint32_t SKILLS_MOVE_ON_PATH = 0x1;
inline constexpr std::uint32_t SKILLS_MOVE_LEAP_READY = 0x80;
inline constexpr std::uint32_t SKILLS_MOVE_IN_FLIGHT = 0x100;
inline constexpr std::uint32_t SKILLS_MOVE_FLYING = 0x1101;
inline constexpr std::uint32_t SKILLS_MOVE_LANDED = 0x200;
inline constexpr std::uint32_t SKILLS_MOVE_LEAP_ATTACK_READY = 0x1080;
inline constexpr std::uint32_t SKILLS_MOVE_NO_VICTIM = 0x1000;
inline constexpr std::uint32_t SKILLS_MOVE_HIT_TOGGLE = 0x2000;
inline constexpr std::int32_t SKILLS_STATE_MOVING = 18;

// Start entries 38, 40 and 41.
std::int32_t SkillsStartSpinMove(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartLeapToPoint(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartLeapAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 76-78.
std::int32_t SkillsDoSpinMove(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoLeapFlight(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoLeapAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

std::int32_t SkillsEndSpinMove(SGAMEDATA* game, Unit* unit, Skill* record, std::int32_t skillId, std::int32_t lx,
                               std::int32_t ly);
std::int32_t SkillsLeapTakeOff(Unit* unit, Skill* record);
// 1 after the landing, 0 while in flight.
std::int32_t SkillsLeapLanding(SGAMEDATA* game, Unit* unit, Skill* record);
Unit* SkillsGetLeapVictim(SGAMEDATA* game, Unit* unit, Skill* record);

// Ends a move however its mode ended (a hit, a stun, a new command, a removal): the landing
// spot released, states 54 and 18 cleared (a death deferred meanwhile settles), the masks put
// back, the record's flags 0. Nothing when the unit is not in a move.
void SkillsEndBerserkerMove(SGAMEDATA* game, Unit* unit);
// The same without clearing state 54, for a caller that clears it itself (or frees the unit).
void SkillsReleaseBerserkerMove(SGAMEDATA* game, Unit* unit);
// True while a skill record of the unit holds one of these moves.
bool SkillsIsInBerserkerMove(Unit* unit);
