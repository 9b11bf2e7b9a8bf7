// Motion records: a 3-D offset with velocity, acceleration, a stop point, bounces and a timed
// arc, hung on a unit so that client units can fly, fall, bounce and follow their linked unit.
// Raw units are whole units << 11; a whole unit is 1/32 of a subtile. The drawing code reads
// the screen offsets the update keeps. Every call on a unit without a record does nothing and
// answers 0 (true for ParticleMotionIsActive).
#pragma once

#include <cstdint>

struct CUnit;

inline constexpr std::uint32_t MOTION_FINISHED = 0x1, MOTION_TIMED = 0x2, MOTION_BOUNCING = 0x4,
                               MOTION_KEEP_ACTIVE = 0x8, MOTION_FOLLOW = 0x10, MOTION_STOP_ABOVE = 0x20;

struct ParticleMotion
{
    std::uint32_t flags;
    std::int32_t offset[3];       // raw
    std::int32_t velocity[3];     // raw per frame
    std::int32_t acceleration[3]; // raw per frame
    std::int32_t stop[3];         // whole units
    std::int32_t screenX, screenY, screenHeight;
    std::int32_t bounces, damping;
    std::int32_t frames;
};

void ParticleMotionCreate(CUnit* unit);
void ParticleMotionFree(CUnit* unit);
ParticleMotion* GfxGetMotionRecord(const CUnit* unit);
std::int32_t ParticleMotionGetOffsetX(const CUnit* unit);
std::int32_t ParticleMotionGetOffsetY(const CUnit* unit);
std::int32_t ParticleMotionGetScreenY(const CUnit* unit);
std::int32_t ParticleMotionGetX(const CUnit* unit);
std::int32_t ParticleMotionGetY(const CUnit* unit);
std::int32_t ParticleMotionGetZ(const CUnit* unit);
std::int32_t ParticleMotionGetRawZ(const CUnit* unit);
void ParticleMotionSetOffset(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z);
void ParticleMotionSetVelocity(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z, bool whole);
void ParticleMotionSetAcceleration(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z, bool whole);
void ParticleMotionSetStop(CUnit* unit, std::int32_t x, std::int32_t y, std::int32_t z, bool whole);
void ParticleMotionStartBounce(CUnit* unit, std::int32_t bounces, std::int32_t damping);
std::int32_t ParticleMotionGetBounceCount(const CUnit* unit);
void ParticleMotionClearTimed(CUnit* unit);
void ParticleMotionStartArc(CUnit* unit, std::int32_t height, std::int32_t frames);
void ParticleMotionSetFollowLinked(CUnit* unit, bool on);
void ParticleMotionFinish(CUnit* unit);
void ParticleMotionSetFlag8(CUnit* unit);
bool ParticleMotionIsActive(const CUnit* unit);
void ParticleMotionSetStopAbove(CUnit* unit, bool on);
void ParticleMotionUpdate(CUnit* unit);
int ParticleMotionCount(); // live records (tests)
