// Small steps the charged, wall and ring effects share: a skill's row and columns, its target
// unit, overlays and sounds, rooms and the animation position a held cast steers.
#pragma once

#include <cstdint>

#include "client/missiles/client_missile.h"

struct CUnit;
struct CSkill;
struct SkillsRecord;
struct DungeonRoom;

namespace charged_kit
{
const SkillsRecord* Row(std::int32_t skill);
// A 16-bit column where 0xFFFF stands for none.
inline std::int32_t Field(std::uint16_t v) { return v == 0xFFFF ? -1 : v; }
std::int32_t Calc(std::int32_t calc, std::int32_t skill, std::int32_t level);
// The unit its mode aims at (types 0-5) when it exists; null otherwise.
CUnit* TargetUnit(CUnit* unit);
bool IsFighter(const CUnit* unit); // a player or a monster
bool InTownRoom(const CUnit* unit);
// The room holding the point: the unit's room or one near it; null for none.
DungeonRoom* RoomAt(CUnit* unit, std::int32_t x, std::int32_t y);
// The overlay (above 0 and below the row count) on the unit, kind 2.
void Overlay(CUnit* unit, std::int32_t overlay);
// A sound at the unit, or without one for a null unit (ids above 0).
void Sound(std::int32_t id, CUnit* at);
// Sets the do-done flag: the animation does not run the do again.
void MarkDone(CUnit* unit);
// The animation position in whole frames and the length in 1/256 frames.
void SetSequenceFrame(CUnit* unit, std::int32_t frame);
void SetAnimLength(CUnit* unit, std::int32_t length);
std::int32_t GetAnimPos(CUnit* unit);
void SetAnimPos(CUnit* unit, std::int32_t pos);
// The skill's target point (the point in front for none); false when it has a 0 coordinate.
bool TargetPoint(CUnit* unit, std::int32_t* x, std::int32_t* y);
// Creates the missile; full says whether the live bound refused it, where a loop stops.
CUnit* Create(const MissileCreateParams& p, bool* full);
MissileCreateParams Record(CUnit* unit, std::uint32_t flags, std::int32_t classId, std::int32_t skill,
                           std::int32_t level);
} // namespace charged_kit
