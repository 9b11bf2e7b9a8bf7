// Missiles that exist only on the client: the creation record and its creation routines,
// the per-frame update with the common step and the end, the do and hit tables chosen by the
// row's client columns, the target filters of the collide types, the missile-lights switch.
// Every routine steps the seed it names in a fixed order, so one creation gives the same
// children on every machine.
#pragma once

#include <cstdint>

struct CUnit;
struct MissilesRecord;

inline constexpr std::uint32_t MISSILE_F_AT_XY = 0x1;
inline constexpr std::uint32_t MISSILE_F_TARGET_OFFSET = 0x2;
inline constexpr std::uint32_t MISSILE_F_VELOCITY = 0x4;
inline constexpr std::uint32_t MISSILE_F_LOOPS = 0x8;
inline constexpr std::uint32_t MISSILE_F_FINE_VELOCITY = 0x10;
inline constexpr std::uint32_t MISSILE_F_TARGET_XY = 0x20;
inline constexpr std::uint32_t MISSILE_F_ARC = 0x100;
inline constexpr std::uint32_t MISSILE_F_START_OFFSET = 0x200;
inline constexpr std::uint32_t MISSILE_F_TIME_TO_TARGET = 0x400;
inline constexpr std::uint32_t MISSILE_F_ACTIVATE = 0x800;
inline constexpr std::uint32_t MISSILE_F_RANDOM_DIRECTION = 0x2000;
inline constexpr std::uint32_t MISSILE_F_NO_LIGHT = 0x4000;
inline constexpr std::uint32_t MISSILE_F_LIFETIME = 0x8000;
inline constexpr std::uint32_t MISSILE_F_FROM_SERVER = 0x40000000;

// A host may announce thousands a frame; live client missiles stop here.
inline constexpr std::uint32_t CLIENT_MISSILE_MAX = 2048;
inline constexpr std::int32_t CLIENT_MISSILE_MAX_TARGET_DISTANCE = 99;
inline constexpr std::uint32_t CUNIT_F2_MISSILE_HIDDEN = 0x40000;
inline constexpr std::int32_t CLIENT_MISSILE_DO_SLOTS = 90;
inline constexpr std::int32_t CLIENT_MISSILE_HIT_SLOTS = 80;

struct MissileCreateParams
{
    std::uint32_t flags = 0;
    CUnit* owner = nullptr;
    CUnit* source = nullptr;
    CUnit* targetUnit = nullptr;
    std::int32_t classId = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t targetX = 0, targetY = 0;
    std::int32_t arcHeight = 0;
    std::int32_t velocity = 0;
    std::int32_t skill = 0;
    std::int32_t level = 0;
    std::int32_t loops = 0;
    std::int32_t startOffset = 0;
    std::int32_t activateOffset = 0;
    std::int32_t lifetime = 0;
    std::uint8_t forceLight = 0;
    void (*callback)(CUnit* missile, std::uint32_t argument) = nullptr;
    std::uint32_t callbackArgument = 0;
};

// Null for a class without a row, no start, a start in no room, a moving missile aimed more
// than 99 subtiles away, a full store or the live bound.
CUnit* CreateClientMissile(const MissileCreateParams& params);
// Told of every missile made, after its creation callback (tools list them); null for none.
void ClientMissileSetCreatedSink(void (*sink)(CUnit* missile));
CUnit* CreateClientMissileArgs(CUnit* owner, std::int32_t classId, std::int32_t x, std::int32_t y,
                               std::int32_t skill, std::int32_t level);
CUnit* CreateMissileAt(CUnit* unit, std::int32_t classId, std::int32_t targetX, std::int32_t targetY,
                       std::int32_t skill, std::int32_t level);
void CreateMissileRing(CUnit* missile, std::int32_t classId, std::int32_t secondStride, std::int32_t stride,
                       std::int32_t loops);
void CreateMissilesInDisk(CUnit* unit, std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t classId,
                          std::int32_t skill, std::int32_t level, std::int32_t chance, std::int32_t step);
void CreateMissilesInDiskAtSelf(CUnit* missile, std::int32_t radius, std::int32_t classId, std::int32_t skill,
                                std::int32_t level, std::int32_t chance, std::int32_t step);
// Routines of the do-functions (skill and level from the missile, owner its linked unit).
CUnit* CreateStillSubMissile(CUnit* missile, std::int32_t classId, std::int32_t lifetime, std::int32_t loopSwitch);
void CreateMissilesAround(CUnit* missile, std::int32_t chance, std::int32_t count, std::int32_t radius,
                          std::int32_t classId);

CUnit* CreateMissileFromUnit(CUnit* unit, std::int32_t classId, std::int32_t dx, std::int32_t dy,
                             std::int32_t targetX, std::int32_t targetY, std::int32_t skill, std::int32_t level,
                             std::int32_t height);
void CreateRandomMissilesInDisk(CUnit* unit, const std::int32_t* classes, std::int32_t count, std::int32_t radius,
                                std::int32_t lifetimeBase, std::int32_t chance);
CUnit* CreateMissileNearSelf(CUnit* missile, std::int32_t span, std::int32_t period, std::int32_t classId);
void StartMissileFall(CUnit* missile);
void StartMissileFallExact(CUnit* missile);
CUnit* CreateScatterMissile(CUnit* owner, CUnit* missile, std::int32_t classId, std::int32_t span);
void CreateDebrisMissiles(CUnit* owner, CUnit* missile, std::int32_t classId, std::int32_t n);
CUnit* CreateBurstMissile(CUnit* owner, CUnit* missile, std::int32_t classId, std::int32_t frame, std::int32_t n);
CUnit* CreateMissileInCircle(CUnit* owner, CUnit* missile, std::int32_t classId, std::int32_t radius);
void CreateCircleMissilesByFrame(CUnit* owner, CUnit* missile, std::int32_t classId, std::int32_t frame);
CUnit* CreateMissileAlong(CUnit* missile, std::int32_t classId);
void CreateMissileStar(CUnit* owner, CUnit* source, std::int32_t classId, std::int32_t skill, std::int32_t level,
                       std::int32_t step);
void CreateMissileShower(CUnit* missile, std::int32_t n, std::int32_t velocity, std::int32_t classA,
                         std::int32_t classB);
CUnit* CreateMissileAtSkillTarget(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level);
CUnit* CreateFallingDebrisAt(CUnit* missile, std::int32_t x, std::int32_t y);
CUnit* CreateDriftMissile(CUnit* owner, CUnit* missile);
// Null (one log line) when the owner has no chain values or the class's Range is not 25.
CUnit* CreateSideDropMissile(CUnit* owner, CUnit* missile, std::int32_t classId);
// The skills' spread (counts above 40 make 40, making stops at the count) and scatter (a
// missile's aims at its owner's skill target); defined with the skill kit.
void ClientSkillsFireMissileSpread(std::int32_t count, const MissileCreateParams& record);
std::int32_t ClientSkillsScatterMissilesAroundTarget(CUnit* unit, std::int32_t classId, std::int32_t count,
                                                     std::int32_t half, std::int32_t skill, std::int32_t level);
// Creation callbacks: a seeded wandering path.
void ClientSkillsSeededPathCallback(CUnit* missile, std::uint32_t argument);
void ClientMissileWanderInit(CUnit* missile, std::uint32_t argument);

// The unit's playing instance of a sound of that sound's group, 0 when none.
std::uint32_t ClientMissileFindPlayingInGroup(CUnit* unit, std::int32_t sound);

void ClientMissileUpdate(CUnit* missile);
void ClientMissileStep(CUnit* missile);
// The explosion missile, or null.
CUnit* ClientMissileEnd(CUnit* missile, CUnit* hit, bool forced);
void ClientMissileRemove(CUnit* missile);
// Once a frame before the units' update: the next-hit protections count down.
void ClientMissilesBeginFrame();

// A missile's or monster's owner from its type and id, or null; types above 5 find nothing.
CUnit* FindLinkedUnit(CUnit* missile);
const MissilesRecord* ClientMissileRow(const CUnit* missile);
std::int32_t ClientMissileGetCurrentFrame(CUnit* missile);
void ClientMissileSetCurrentFrame(CUnit* missile, std::int32_t frame);
std::int32_t ClientMissileGetLifetime(CUnit* missile);
std::int32_t ClientMissileGetActivateFrame(CUnit* missile);
std::int32_t ClientMissileGetAge(CUnit* missile);
std::int32_t ClientMissileGetLevel(CUnit* missile);
std::int32_t ClientMissileGetSkill(CUnit* missile);
std::int32_t ClientMissileGetVelocity(CUnit* missile); // the path's, 8.8
std::int32_t ClientMissileGetDirection(CUnit* missile);
std::uint32_t ClientMissileGetValue40(CUnit* missile);
void ClientMissileSetValue40(CUnit* missile, std::uint32_t value);
std::uint32_t ClientMissileGetValue44(CUnit* missile);
void ClientMissileSetValue44(CUnit* missile, std::uint32_t value);
// The path's precise position (16.16).
std::uint32_t ClientMissileGetPreciseX(CUnit* missile);
std::uint32_t ClientMissileGetPreciseY(CUnit* missile);
std::uint32_t ClientMissileCount();
// Creations refused at the live bound since the last reset.
std::uint32_t ClientMissileRefusedCount();
void ClientMissileResetCounts();

// The missile-lights switch: on at start; only the highest light quality keeps it on.
void SetLightQualityOption(bool on);
bool GetLightQualityOption();

// The two tables and the collide types' filters.
using ClientMissileDoFn = void (*)(CUnit* missile);
using ClientMissileHitFn = int (*)(CUnit* missile, CUnit* hit);
struct MissileFilterContext
{
    CUnit* missile;
    CUnit* owner;
    const MissilesRecord* row;
};
using MissileFilterFn = bool (*)(CUnit* unit, const MissileFilterContext& context);
// Null for a number outside 1..90 or an empty slot.
ClientMissileDoFn ClientMissileDoFunction(std::int32_t number);
// Null for a number outside 1..80 or an empty slot.
ClientMissileHitFn ClientMissileHitFunction(std::int32_t number);
MissileFilterFn ClientMissileCollideFilter(std::int32_t collideType);
std::uint32_t ClientMissileCollideMask(std::int32_t collideType);
bool ClientMissileCanHitUnit(CUnit* missile, CUnit* owner, CUnit* unit, const MissilesRecord* row);
