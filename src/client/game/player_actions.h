// The current player's mouse on the game world as actions: a click becomes a walk or run,
// a skill at a point or on a unit, or an interaction; actions that need the player closer
// are queued on the player and run when it arrives.
#pragma once

#include <cstdint>

struct CUnit;
struct CSkill;

enum ActionFlag : std::uint32_t
{
    ACTION_LEFT = 0x1,
    ACTION_RIGHT = 0x2,
    ACTION_PRESS = 0x4,
    ACTION_REPEAT = 0x8,
    ACTION_RELEASE = 0x10,
    ACTION_STAND_STILL = 0x20,
    ACTION_RUN = 0x40,
    ACTION_ACT = 0x80,
};

// Input flags of a click.
inline constexpr std::uint32_t CLICK_INPUT_STAND_STILL = 0x4;
inline constexpr std::uint32_t CLICK_INPUT_RUN = 0x8;

struct ActionRecord
{
    std::uint32_t flags = 0;
    CUnit* player = nullptr;
    CUnit* target = nullptr;
    std::int32_t x = 0, y = 0;
    std::uint32_t pointCommand = 0, unitCommand = 0;
    CSkill* skill = nullptr;
};

// Kinds: 0 left press, 1 left repeat, 2 left release, 3 right press, 4 right repeat, 5 right release.
int PlayerHandleWorldClick(int kind, std::int32_t screenX, std::int32_t screenY, std::uint32_t inputFlags);
void PlayerClearClickLatch();
bool PlayerFilterClick(ActionRecord& record);
void PlayerAct(ActionRecord& record);
bool PlayerAdjustMoveTarget(CUnit* player, ActionRecord& record);
int PlayerMoveTo(std::uint32_t command, CUnit* player, std::int32_t x, std::int32_t y);
void PlayerRequestSkill(ActionRecord& record, bool onUnit);
void PlayerAttackUnit(ActionRecord& record, std::uint32_t type, std::uint32_t id);
void PlayerInteractUnit(ActionRecord& record, std::uint32_t type, std::uint32_t id);
bool PlayerIsInteractionQueued(std::uint32_t type, std::uint32_t id);
void PlayerRunPendingAction(CUnit* player);
bool PlayerNeedsApproach(CUnit* player, CUnit* target, std::uint32_t command);
void PlayerApproachAndQueue(CUnit* player, std::uint32_t command, std::uint32_t type, std::uint32_t id);

// The frame tick the actions read (the game frame count), and the warp throttle's tick.
void PlayerActionsSetFrameTick(std::uint32_t tick);
void SetTargetCommandTick(std::uint32_t tick);
std::uint32_t GetTargetCommandTick();
// A new game: the latch, held press, last move frame and target tick start afresh.
void PlayerActionsReset();
// Set when an interaction asks the frame not to repeat the held button; the frame clears it.
bool PlayerActionsSuppressRepeat();
void PlayerActionsClearSuppressRepeat();
