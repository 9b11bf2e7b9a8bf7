// A client missile's own record (the missile data of a unit of type 3). The missile's
// frame words, seed, animation and path live on a model unit it carries, so the client moves
// and ages its missiles with the same code and arithmetic as the server. Creation, the step
// and the end are client/missiles/client_missile.h's.
#pragma once

#include <cstdint>

struct CUnit;
struct Unit;
struct DynamicPath;
struct LightSource;

// The missile's light (the light map draws what it says; fading ends it at once).
struct CMissileLight
{
    bool on = false;
    std::int32_t radius = 0;
    std::uint8_t red = 0, green = 0, blue = 0;
};

// The missile's height above the ground and its arc.
struct CMissileMotion
{
    bool active = true;
    bool keep = false; // stays active once finished
    std::int32_t offsetX = 0, offsetY = 0;
    std::int32_t height = 0;   // whole units
    std::int32_t arcStart = 0; // height the arc falls from
    std::int32_t arcFrames = 0, arcAge = 0;
    // Free flight: whole units a frame; a stop height ends the climb or the fall there.
    bool free = false;
    std::int32_t velX = 0, velY = 0, velZ = 0, accZ = 0;
    bool stopOn = false, stopAbove = false;
    std::int32_t stopHeight = 0;
    std::int32_t bounces = 0, damping = 0; // bounces left; percent of speed kept
};

struct CMissileData
{
    Unit* body = nullptr; // frame words, seed, animation and path
    std::uint32_t flags = 0;
    std::int32_t targetX = 0, targetY = 0;
    std::int32_t ownerType = -1; // none until set
    std::uint32_t ownerId = 0;
    std::int32_t targetUnitType = -1; // the unit the path aims at, none until set
    std::uint32_t targetUnitId = 0;
    std::int32_t lastHitType = -1;
    std::uint32_t lastHitId = 0;
    bool still = false;
    CMissileLight light;
    LightSource* shown = nullptr; // the light map's source of `light`, null while it is off
    CMissileMotion motion;
    std::uint32_t travelSound = 0; // the playing instance
};

CMissileData* MissileGetData(CUnit* unit);
void ClientMissileUnitFree(CUnit* unit);
// An owner of a type above 5 is no owner.
void UnitsSetOwnerTypeAndId(CUnit* missile, std::uint32_t type, std::uint32_t id);
// Its animation starts at a random whole frame of its length (nothing without a length).
void MissileRandomStartPhase(CUnit* missile);
