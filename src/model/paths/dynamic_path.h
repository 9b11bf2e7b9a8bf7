// The position record of every unit that moves by itself (players, monsters, missiles):
// precise 16.16 position, room, target, the points of its current path, speed, facing and
// the footprint it keeps stamped in the room collision maps.
#pragma once

#include <cstdint>

// Defines the record that carries one self-moving unit, the number scales it uses and the calls
// that work on it. Position, heading, speed, points and footprint share one DynamicPath, so a
// change to one can leave another out of date. PathAlloc ties a record to a unit and a room,
// PathFree ends it, and the calls between work on the same fields. Units, rooms and monster rows
// appear just as pointers, so forward declarations are enough here.
struct DungeonRoom;
struct Unit;
struct MonStatsRecord;

// Bounds the points array inside the record: valid indices run from 0 to 76, and a longer path has
// nowhere to go.
inline constexpr int PATH_MAX_POINTS = 77;
inline constexpr int PATH_MAX_ENTERED = 10;
inline constexpr int PATH_TYPE_COUNT = 17;

// The values are single bits to combine in DynamicPath::flags, except PATHFLAG_TYPE_BITS, which is
// a mask over many of them.
enum PathFlag : std::uint32_t
{
    PATHFLAG_LEAVES_ROOM = 0x1,
    PATHFLAG_ROOM_CHANGED = 0x2,
    PATHFLAG_GHOST = 0x4,
    PATHFLAG_ENTERED_SUBTILE = 0x8,
    PATHFLAG_CLIENT = 0x10,
    PATHFLAG_ACTIVE = 0x20,
    PATHFLAG_DIRECTION_LOCKED = 0x40,
    PATHFLAG_BACKWARDS = 0x200,
    PATHFLAG_LIFT_TARGET = 0x800,
    PATHFLAG_FREE_TARGET = 0x1000,
    PATHFLAG_RESTORE_TYPE = 0x2000,
    PATHFLAG_TYPE_SAVED = 0x4000,
    PATHFLAG_RESTORE_VELOCITY = 0x8000,
    PATHFLAG_VELOCITY_SAVED = 0x10000,
    PATHFLAG_RECORD_ENTERED = 0x20000,
    PATHFLAG_MISSILE = 0x40000,
    // Covers bits 8 to 18, so BACKWARDS up to MISSILE are inside and the seven low flags are
    // outside. Clearing it from 0x40224 drops MISSILE and BACKWARDS and keeps 0x24, GHOST with
    // ACTIVE. A new flag that must survive such a clear needs a bit outside this range.
    PATHFLAG_TYPE_BITS = 0x7FF00,
};

struct PathPoint
{
    // Whole subtiles only: 16 bits match the upper half of a 16.16 coordinate, so 0x00648000
    // becomes 100 and its half subtile is lost.
    std::uint16_t x, y;
};

// No member has a default value, so a new record must be filled before anything reads it.
struct DynamicPath
{
    // The upper 16 bits are the subtile, the lower 16 the place within it. Both are unsigned, so a
    // difference must be read as signed, or a move from 100 to 99 looks like a huge step forward.
    std::uint32_t x, y; // 16.16
    // Derived from x and y by PathRefreshScreen, so it goes stale when those are written directly.
    std::int32_t screenX, screenY;
    std::uint16_t targetX, targetY;
    std::uint16_t lastTargetX, lastTargetY;
    std::uint16_t goalX, goalY;
    DungeonRoom* room;
    DungeonRoom* prevRoom;
    std::int32_t pointIndex;
    std::int32_t pointCount;
    Unit* unit;
    std::uint32_t flags;
    std::int32_t recomputeCounter;
    std::int32_t type;
    std::int32_t savedType;
    std::int32_t size;
    std::int32_t pattern;
    // A stamp can be lifted only with the shape, mask and place it was put down with. Changing any
    // of them while the footprint is down would leave old bits in the room maps.
    std::uint32_t footprintMask;
    std::uint32_t blockMask;
    std::uint16_t collisionCache;
    Unit* targetUnit;
    std::uint32_t targetUnitType, targetUnitId;
    std::uint8_t direction;
    std::uint8_t newDirection;
    // The sign gives the way round. With 64 directions to a circle, going from 60 to 4 is +8
    // across the wrap, not -56.
    std::int8_t turnStep;
    std::uint8_t targetOffset;
    // A unit vector in fixed point: a diagonal has about 2896 on each axis.
    std::int32_t vectorX, vectorY; // 4096 = 1.0
    std::int32_t stepX, stepY;     // 16.16
    // 256 is 1.0, so 0x180 is 1.5. A vector part of 4096 times a velocity of 256 gives 2^20, which
    // needs a shift right by 4 to become 65536, or 1.0 in 16.16.
    std::int32_t velocity;         // 8.8
    std::int32_t savedVelocity;
    std::int32_t maxVelocity;
    std::int32_t acceleration;
    std::int32_t accelCounter;
    std::uint8_t stepLimit;
    std::uint8_t baseStepLimit;
    std::uint8_t searchCostLimit;
    // A distance of 1 is held as 0 and 256 as 255, so code that reads the field directly must add
    // the 1 back.
    std::uint8_t stopDistance; // distance - 1
    std::uint32_t stepBudget;
    std::int32_t rotation;
    PathPoint points[PATH_MAX_POINTS];
    std::int32_t enteredCount;
    PathPoint entered[PATH_MAX_ENTERED];
};

// Sets the fraction to one half, so 100 gives 0x00648000. Subtiles above 65535 lose their upper
// bits in the shift.
inline constexpr std::uint32_t PathCentre(std::uint32_t subtile) { return (subtile << 16) | 0x8000u; }

// Creation and type.
DynamicPath* PathAlloc(std::uint32_t pool, DungeonRoom* room, std::int32_t x, std::int32_t y, Unit* unit,
                       int clientFlag);
// The pool is passed again because the record keeps no copy of it.
void PathFree(std::uint32_t pool, DynamicPath* path);
void PathSetType(DynamicPath* path, std::int32_t type);
void PathRestoreType(DynamicPath* path);
std::int32_t PathGetType(const DynamicPath* path);
std::uint32_t PathGetTypeFlags(std::int32_t type);

// Footprint.
std::int32_t PathGetPatternForSize(Unit* unit, std::int32_t size);
// The same for a unit of a monster class (row; null for other units) that may carry the
// passable flag of its own. Patterns 1 and 2 mark the walker bit a player's path tests
// (the centre, the cross); the passable ones 3 and 4 do not.
std::int32_t PathGetPatternForRow(const MonStatsRecord* row, std::int32_t size, bool passable);
void PathAddUnitCollision(Unit* unit);
int PathRemoveUnitCollision(Unit* unit, int force);
void PathUpdateCollisionPattern(Unit* unit);
void PathSetCollisionPattern(DynamicPath* path, std::int32_t pattern);
std::int32_t PathGetCollisionPattern(const DynamicPath* path);
void PathSetFootprintMask(DynamicPath* path, std::uint32_t mask);
std::uint32_t PathGetFootprintMask(const DynamicPath* path);
void PathSetDeathFootprint(Unit* unit, int flag);
void PathRestoreMonsterFootprint(Unit* unit, int flag);
std::uint16_t PathGetCollisionAtPosition(DynamicPath* path);
std::uint32_t PathGetBlockMask(const DynamicPath* path);
void PathSetBlockMask(DynamicPath* path, std::uint32_t mask);
void PathRemoveUnitCollisionIfAny(Unit* unit, int force);
void PathAddUnitCollisionIfAny(Unit* unit);

// Direction and turning.
std::int32_t PathGetVectorAndDirection(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                                       std::int32_t* vx, std::int32_t* vy);
std::int32_t PathGetDirectionTo(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Takes the unsigned type of the 16.16 fields, while PathGetDirectionTo takes signed values. The
// compiler converts silently between them, so the caller must keep the scales apart.
std::int32_t PathGetDirectionPrecise(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2);
void PathTurnTowards(DynamicPath* path, std::int32_t direction);
// The step a frame of a turn through that many directions (64 a circle), signed.
std::int32_t PathTurnStepFor(std::int32_t difference);
void PathStepTurn(DynamicPath* path);
void PathSetDirection(DynamicPath* path, std::int32_t direction);
void PathSetDirectionNow(DynamicPath* path, std::int32_t direction);
void PathFaceTowards(DynamicPath* path, std::int32_t x, std::int32_t y, int now);
void PathSetCanTurn(DynamicPath* path, int allowed);

// Accessors.
std::int32_t PathGetX(const DynamicPath* path);
std::int32_t PathGetY(const DynamicPath* path);
std::uint32_t PathGetPreciseX(const DynamicPath* path);
std::uint32_t PathGetPreciseY(const DynamicPath* path);
void PathSetPreciseX(DynamicPath* path, std::uint32_t x);
void PathSetPreciseY(DynamicPath* path, std::uint32_t y);
std::int32_t PathGetScreenX(const DynamicPath* path);
std::int32_t PathGetScreenY(const DynamicPath* path);
std::int32_t PathGetTargetX(const DynamicPath* path);
std::int32_t PathGetTargetY(const DynamicPath* path);
void PathSetTarget(DynamicPath* path, std::int32_t x, std::int32_t y);
std::int32_t PathGetGoalX(const DynamicPath* path);
std::int32_t PathGetGoalY(const DynamicPath* path);
std::int32_t PathGetEndPointX(const DynamicPath* path);
std::int32_t PathGetEndPointY(const DynamicPath* path);
void PathClearLastTarget(DynamicPath* path);
DungeonRoom* PathGetRoom(const DynamicPath* path);
void PathSetRoom(DynamicPath* path, DungeonRoom* room);
DungeonRoom* PathGetPrevRoom(const DynamicPath* path);
void PathClearPrevRoom(DynamicPath* path);
int PathIsRoomChanged(const DynamicPath* path);
void PathSetRoomChanged(DynamicPath* path, int on);
void PathSetTargetUnit(DynamicPath* path, Unit* target);
Unit* PathGetTargetUnit(const DynamicPath* path);
void PathGetTargetUnitTypeAndId(const DynamicPath* path, std::uint32_t* type, std::uint32_t* id);
std::int32_t PathGetPointCount(const DynamicPath* path);
std::int32_t PathSetPointCount(DynamicPath* path, std::int32_t count);
PathPoint* PathGetPoints(DynamicPath* path, std::int32_t* count);
void PathResetPoints(DynamicPath* path);
int PathIsActive(const DynamicPath* path);
void PathSetActive(DynamicPath* path, int on);
int PathHasFlag8(const DynamicPath* path);
std::int32_t PathGetDirection(const DynamicPath* path);
std::int32_t PathGetNewDirection(const DynamicPath* path);
void PathSetVelocity(DynamicPath* path, std::int32_t velocity);
std::int32_t PathGetVelocity(const DynamicPath* path);
void PathSetMaxVelocity(DynamicPath* path, std::int32_t velocity);
void PathSetAcceleration(DynamicPath* path, std::int32_t acceleration);
void PathSetStepLimit(DynamicPath* path, std::int32_t limit);
std::int32_t PathGetStepLimit(const DynamicPath* path);
void PathSetStepLimits(DynamicPath* path, std::int32_t limit);
std::int32_t PathGetBaseStepLimit(const DynamicPath* path);
void PathSetStopDistance(DynamicPath* path, std::int32_t distance);
std::int32_t PathGetStopDistance(const DynamicPath* path);
void PathSetStepBudget(DynamicPath* path, std::uint32_t budget);
std::uint32_t PathGetStepBudget(const DynamicPath* path);
void PathAddStepBudget(DynamicPath* path, std::int32_t delta);
PathPoint* PathGetEnteredSubtiles(DynamicPath* path, std::int32_t* count);
// Compare the result with a squared range, such as 25 for 5 subtiles. The signed 32-bit result can
// hold distances up to 46340.
std::int32_t PathDistanceSquared(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// The drawing position of a 16.16 point: the subtile-to-screen transform at 1/32 subtile.
void PathRefreshScreen(DynamicPath* path);
// The unit's path, or null for a unit that does not move on one.
DynamicPath* UnitsGetPath(Unit* unit);
