// Monster modes: a mode change is prepared, then applied (path, move request, attack stats,
// the mode's start function and its events); the frame and end functions run from the
// monster's timed events. Also death: leadership, treasure and the death effects.
#pragma once

#include <cstdint>

#include "model/units/monster_modes.h"

struct SGAMEDATA;
struct Unit;

// LastMode value the hit resolution stores for a hit that did not start get hit.
inline constexpr std::uint32_t MONSTER_HIT_WITHOUT_GET_HIT = 19;
inline constexpr std::uint8_t MONSTER_PATH_COMPUTE = 101;
inline constexpr std::uint8_t MONSTER_PATH_NONE = 100;
inline constexpr std::int32_t MONSTER_PATH_RETRY_TYPE = 15;
inline constexpr std::uint8_t MONSTER_STEP_LIMIT_MAX = 77;
inline constexpr std::uint32_t MONSTER_AI_DELAY_DEFAULT = 15;
inline constexpr std::uint32_t MONSTER_AI_DELAY_SLOWED = 45;
inline constexpr std::int32_t MONSTER_STATE_SLOWED_AI = 21;
inline constexpr std::int32_t MONSTER_STATE_DEFER_DEATH = 54;

struct MonsterModeChange
{
    std::uint32_t mode;
    Unit* unit;
    Unit* targetUnit;
    std::uint32_t x, y;
    std::uint8_t direction;
    std::uint8_t pathKind;
    std::uint32_t speed;
    std::uint8_t stepLimit;
};

struct MoveRequestRecord
{
    std::uint16_t moveCounter;
    Unit* lastTargetUnit;
    std::uint32_t lastTargetX, lastTargetY;
    std::uint32_t appliedSpeed;
    std::int32_t targetMark;
    std::uint32_t pathTypeOverride;
    std::int32_t speedOverride;
    std::uint8_t stepLimitOverride;
};

using MonsterModeStartFn = std::int32_t (*)(SGAMEDATA* game, MonsterModeChange* change);
using MonsterModeFrameFn = std::int32_t (*)(SGAMEDATA* game, Unit* unit);
using MonsterModeEndFn = void (*)(SGAMEDATA* game, Unit* unit);

struct MonsterModeRow
{
    MonsterModeStartFn start;
    MonsterModeFrameFn frame;
    MonsterModeEndFn end;
    std::uint32_t queueEvents;
};

// A mode of 16 or more is refused with 0 (a caller's bug, logged).
int MonsterModePrepareChange(Unit* unit, std::uint32_t mode, MonsterModeChange* change);
std::int32_t MonsterModeApplyChange(SGAMEDATA* game, MonsterModeChange* change, int plain);
int MonsterModeIsMoving(Unit* unit, std::uint32_t mode);
const MonsterModeRow* MonsterGetModeRow(Unit* unit, std::uint32_t mode);
// The table row number the mode of the unit uses (-1 for none), for the tests.
int MonsterGetModeRowIndex(Unit* unit, std::uint32_t mode);
void MonsterModeFallBackToNeutral(SGAMEDATA* game, Unit* unit, std::uint32_t mode);

MoveRequestRecord* MonsterAllocMoveRequest(SGAMEDATA* game);
void MonsterFreeMoveRequest(SGAMEDATA* game, MoveRequestRecord* request);
void MonsterSetMoveParams(MoveRequestRecord* request, std::uint32_t pathType, std::int32_t speed,
                          std::uint32_t stepLimit);
void MonsterClearMoveParams(Unit* unit);

// Prepare and apply in one call (the damage code's and the pets' way in).
void MonsterSetMode(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target);

void MonsterDropTreasure(SGAMEDATA* game, Unit* unit, int flag, const MonsterModeChange* change);
void MonsterDropDeathTreasure(SGAMEDATA* game, const MonsterModeChange* change);
void MonsterDropTreasureFor(Unit* unit, Unit* killer, int flag);
int MonsterFireModeMissiles(SGAMEDATA* game, Unit* unit, int moving);
void MonsterOnDeath(SGAMEDATA* game, Unit* unit, std::uint8_t direction);

// The unit ids of the last four deaths in a room, newest first after the index word.
const std::uint32_t* MonsterGetRoomDeathRing(SGAMEDATA* game, const void* room);
