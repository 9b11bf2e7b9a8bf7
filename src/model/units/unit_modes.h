// A unit's mode (walking, attacking, dying, an object's state, an item on the floor) and
// the animation it plays: the set-up on a mode change, the per-frame advance with the
// frame events that server and client must see on the same frame, and the animation
// sequences that skills play in place of one mode.
#pragma once

#include <cstdint>

struct Unit;

inline constexpr std::uint32_t UNITS_FRAME_EVENT_LIMIT = 144;

int UnitsSetAnimMode(Unit* unit, std::uint32_t mode);
std::uint32_t UnitsGetShownMode(const Unit* unit);
std::int32_t UnitsIsInMovingMode(const Unit* unit);
int UnitsIsInMovingModeBool(const Unit* unit);

int UnitsInitAnimation(Unit* unit);
void UnitsAddRunVelocityStat(Unit* unit, std::int32_t playerClass);
// Server: one game frame with frame events.
void UnitsAdvanceAnimation(Unit* unit);
// Client steps, without events.
void UnitsStepAnimFrame(Unit* unit);
void UnitsStepAnimFrameInRange(Unit* unit, std::int32_t firstFrame, std::int32_t endFrame);
int UnitsIsAnimationDone(const Unit* unit);
void UnitsGetAnimFrame(const Unit* unit, std::int32_t* frame, std::int32_t* count);
void UnitsGetAnimFramePos(const Unit* unit, std::int32_t* pos, std::int32_t* count);
std::uint8_t UnitsGetFrameEvent(const Unit* unit, std::int32_t frame);

void UnitsStartSequence(Unit* unit);
int UnitsUpdateSequenceFrame(Unit* unit, std::int32_t fromPos);
std::int32_t UnitsSetSequenceFrame(Unit* unit, std::int32_t frame);
// Gives the animation sequence lookups of the data tables their view of units.
void UnitsInstallAnimSeqHooks();
