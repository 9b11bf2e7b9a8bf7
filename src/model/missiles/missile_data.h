// A missile's own record (the typeData of a unit of type 3): lifetime and frame counter,
// activation frame, the skill and level that made it, the unit it hit last and free values
// of the skill code. Accessors ignore anything that is not a missile with data.
#pragma once

#include <cstdint>

struct Unit;

struct MissileStream
{
    void* buffer; // the client missile code's own data follows
};

struct MissileData
{
    std::int16_t value4;
    std::uint16_t value6;
    std::int16_t activateFrame;
    std::uint16_t skill;
    std::uint16_t level;
    std::int16_t totalFrames;
    std::int16_t currentFrame;
    std::uint32_t missileFlags;
    std::uint32_t lastHitType;
    std::uint32_t lastHitId;
    std::uint32_t value40;
    std::uint32_t value44;
    MissileStream* stream;
};

void MissileAllocData(Unit* unit);
void MissileFreeData(Unit* unit);
std::uint32_t MissileGetFlags(Unit* unit);
void MissileSetFlags(Unit* unit, std::uint32_t flags);
std::int32_t MissileGetLevel(Unit* unit);
void MissileSetLevel(Unit* unit, std::int32_t level);
std::int32_t MissileGetSkill(Unit* unit);
void MissileSetSkill(Unit* unit, std::int32_t skill);
std::int32_t MissileGetTotalFrames(Unit* unit);
void MissileSetTotalFrames(Unit* unit, std::int32_t frames);
std::int32_t MissileGetCurrentFrame(Unit* unit);
void MissileSetCurrentFrame(Unit* unit, std::int32_t frame);
std::int32_t MissileGetElapsedFrames(Unit* unit);
std::int32_t MissileGetActivateFrame(Unit* unit);
void MissileSetActivateFrame(Unit* unit, std::int32_t frame);
std::int32_t MissileGetValue4(Unit* unit);
void MissileSetValue4(Unit* unit, std::int32_t value);
std::int32_t MissileGetValue6(Unit* unit);
void MissileSetValue6(Unit* unit, std::int32_t value);
std::uint32_t MissileGetValue40(Unit* unit);
void MissileSetValue40(Unit* unit, std::uint32_t value);
std::uint32_t MissileGetValue44(Unit* unit);
void MissileSetValue44(Unit* unit, std::uint32_t value);
MissileStream* MissileGetStream(Unit* unit);
void MissileSetStream(Unit* unit, MissileStream* stream);
void MissileSetLastHitUnit(Unit* missile, Unit* unit);
int MissileIsLastHitUnit(Unit* missile, Unit* unit);
std::uint32_t MissileGetClassId(Unit* unit);
std::int32_t MissileGetHitClass(Unit* unit);
std::int32_t MissileGetElemType(std::int32_t classId);
void MissileSetAnimSpeed(Unit* unit, std::int32_t speed);
void MissileFreeStream(Unit* unit);
