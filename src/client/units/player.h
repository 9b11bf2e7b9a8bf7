// Player units on the client, the current player's and everybody else's: set-up and tear-down,
// the reactions to stat changes (light, granted and charged skills), the per-frame step of
// their modes and movement, their mode events, and placing another player after a correction.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "client/units/unit_modes.h"

struct CUnit;
struct DungeonRoom;

// The classes the client knows; a player of any other class is not made.
inline constexpr std::uint32_t CPLAYER_CLASS_MAX = 6;

struct CPendingAction
{
    std::uint32_t pending = 0, command = 0, targetType = 0, targetId = 0;
};

// A straight-line mover in 16.16 subtiles towards a point or a unit.
struct CPlayerPath
{
    std::uint32_t px = 0, py = 0;
    std::int32_t targetX = 0, targetY = 0;
    bool active = false;
    bool toUnit = false;
    std::uint32_t targetUnitType = 0, targetUnitId = 0;
    std::int32_t velocity = 0; // 16.16 a frame
    std::int32_t type = 0, savedType = 0;
    std::int32_t stepLimit = 0; // 0 none
    std::uint8_t direction = 0, newDirection = 0;
    bool crossed = false; // a step entered another subtile since the skills' trails last looked
    // The turning points the server's path for the same request takes; empty: straight to the target.
    std::vector<std::pair<std::int32_t, std::int32_t>> route;
    std::size_t nextPoint = 0;
};

struct LightSource;

struct CPlayerData
{
    CPendingAction action;
    CPlayerPath path;
    std::int32_t animPos = 0, animLength = 8 * 256, animSpeed = 256;
    std::uint8_t frameEvent = 0; // passed by the last step of the animation, 0 none
    std::int32_t hitClass = 0;
    bool hasLight = true, otherLight = false;
    std::int32_t lightRadius = 13;
    std::uint8_t lightRed = 255, lightGreen = 255, lightBlue = 255;
    std::int32_t critterSlot = -1;
    std::uint32_t lastFootstep = 0, lastVoice = 0; // game frames of its last footstep and voice
    LightSource* light = nullptr;
};

struct PlayerModeStep
{
    std::uint32_t anim, end, third;
};
const PlayerModeStep& PlayerModeStepRow(std::int32_t mode);

void PlayerInit(CUnit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y);
void PlayerFree(CUnit* unit);
void PlayerStatChanged(CUnit* unit, CUnit* changer, std::uint32_t key, std::int32_t oldValue,
                       std::int32_t newValue);
void PlayerSetLightRadius(CUnit* unit, std::int32_t value);
void PlayerSetLightColor(CUnit* unit, std::uint32_t value);
void PlayerUpdate(CUnit* unit);
int PlayerHandleModeEvent(int event, CUnit* unit, const ModeEventParams& p, int fromServer);
void PlayerStand(CUnit* unit, std::int32_t mode, int flag);
void PlayerDeathCleanup(CUnit* unit);
void PlayerCheckSkill(CUnit* unit, ModeEventParams& p);
// Whether the unit may use the skill (in and out: a fallback may replace it); the refusal code.
bool PlayerCanUseSkill(CUnit* unit, std::int32_t* skill, int* code);
void PlayerPlaceOther(CUnit* unit, std::int32_t x, std::int32_t y);
void PlayerHandleLinkUnits(const std::uint8_t* m, int length);

// Whether the current player's room is a town room.
bool ClientIsInTown();

// A player's or a monster's path; null for other units.
CPlayerPath* CUnitGetPath(CUnit* unit);
// Movement shared with the actions: a path towards a point or unit; false when none.
bool CUnitPathToPoint(CUnit* unit, std::int32_t x, std::int32_t y);
bool CUnitPathToUnit(CUnit* unit, std::uint32_t type, std::uint32_t id);
// One frame's step; true when the movement ended.
bool CUnitMoveStep(CUnit* unit);
// The player's walk and run velocities in 16.16 subtiles a frame.
std::int32_t PlayerWalkVelocity(const CUnit* unit);
std::int32_t PlayerRunVelocity(const CUnit* unit);

// Modes by name: the player mode tokens ("NU", "WL", ...); "??" outside the table.
const char* PlayerModeToken(std::int32_t mode);
