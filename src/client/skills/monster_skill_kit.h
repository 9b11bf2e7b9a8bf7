// What the monsters' start and do functions share: the skill's client columns read safely,
// the scratch words of the skill in use, the unit's animation as the skill code steers it,
// the missile tweaks after creation, and the routines other groups name (the ranged shot,
// the repeat point, the scatter path, the trail, the missile at a unit, the spawn point a
// summoner holds in the collision map until its minion comes).
#pragma once

#include <cstdint>

#include "client/skills/client_skills.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/skills/wall_ring_effects.h"

struct SkillsRecord;
struct CPlayerPath;
struct DungeonRoom;

// ---- shared with other groups ----
// One missile toward (x, y): flags 37 (no light on three of four draws), the class's Vel plus
// offsets[draw mod 5]; its life "calc1" (or level + Param2 - 1) clamped to 1-255.
CUnit* ClientSkillsCreateRangedMissile(CUnit* unit, std::int32_t classId, const std::int32_t* offsets,
                                       std::int32_t x, std::int32_t y, std::int32_t skill, std::int32_t level);
void ClientSkillsRollbackAnimation(const SkillsRecord* row, CUnit* unit);
void ClientSkillsScatterPathCallback(CUnit* missile, std::uint32_t index);
CUnit* ClientSkillsCreateMissileAtUnit(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level,
                                       bool inactive);

// ---- the summoner's spawn point (start 36 until do 50) ----
// Held per unit: a unit holds at most one; a new one gives the old one back first.
void ClientSkillsHoldSpawnPoint(CUnit* unit, std::int32_t x, std::int32_t y);
// Gives back the unit's point (the room's map loses the block); false when it held none.
bool ClientSkillsReleaseSpawnPoint(CUnit* unit);
std::int32_t ClientSkillsSpawnPointCount();
// Forgets every point without touching a map (the rooms went with the game).
void ClientSkillsForgetSpawnPoints();

namespace monster_fx
{
inline constexpr std::uint32_t kFlagsAll = 0xE; // the unit flags 2, 4 and 8
inline constexpr std::int32_t kHeldCastState = 12;

const SkillsRecord* Row(std::int32_t skill);
// A missile column or class: -1 for none or a class without a row.
std::int32_t Missile(std::uint16_t column);
bool Valid(std::int32_t classId);
std::int32_t Calc(CUnit* unit, std::int32_t calc, std::int32_t skill, std::int32_t level);
CUnit* TargetUnit(CUnit* unit);
// The target position; false when there is none (either coordinate 0).
bool TargetPoint(CUnit* unit, std::int32_t* x, std::int32_t* y);
CSkill* Used(CUnit* unit);
// The unit's room or a near room that holds the point; null when none does.
DungeonRoom* RoomHolding(CUnit* unit, std::int32_t x, std::int32_t y);
// The record's flags word keeps the start's own mark of a locally added record.
void SetRecordFlags(CSkill* used, std::uint32_t flags);
void MarkDoDone(CUnit* unit);

// The animation: whole frames in 8.8; null for units without one.
std::int32_t* AnimPos(CUnit* unit);
std::int32_t* AnimLength(CUnit* unit);
std::int32_t CurrentFrame(CUnit* unit);
bool InSequence(const CUnit* unit);
// The client plays a sequence by the animation position: its frame is the whole frame.
void SetSequenceFrame(CUnit* unit, std::int32_t frame);
// A player's or monster's mover (a monster's data made on first use), or null.
CPlayerPath* PathOf(CUnit* unit);
void Face(CUnit* unit, std::int32_t x, std::int32_t y);
void FaceDirection(CUnit* unit, std::int32_t direction);
std::int32_t Direction(CUnit* unit);

// After creation: its life (total and current), activation, delay mark, animation speed.
void SetLife(CUnit* missile, std::int32_t frames);
std::int32_t Life(CUnit* missile);
void SetActivateFrame(CUnit* missile, std::int32_t frame);
void MarkDelayed(CUnit* missile);
void SetAnimSpeed(CUnit* missile, std::int32_t speed);
void SetStepLimit(CUnit* missile, std::int32_t limit);
// Height and vertical speed in whole units, stepped once when asked.
void Lift(CUnit* missile, std::int32_t height, std::int32_t verticalSpeed);
void StepMotionOnce(CUnit* missile);
// A creation loop stops at the live bound: a refusal there refuses every later one.
bool AtBound(const CUnit* made);
// A start that keeps the target unit's point in the record in use (start 34 and start 50).
int StartKeepTargetPoint(CUnit* unit, std::int32_t skill, std::int32_t level);
} // namespace monster_fx
