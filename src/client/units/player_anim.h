// A player's animation on the client, timed as the server times the same mode: the frame
// count, rate and frame events of the animation data of the class, the shown mode and the
// weapon class (a sequence skill's rows in mode 18), the rate scaled by the unit's speed stats.
// Without a record (no table loaded, or a name the data lacks) the mode plays 8 frames with its
// action on frame 1, so that a skill still acts.
#pragma once

#include <cstdint>

struct CUnit;

inline constexpr std::int32_t CPLAYER_STAND_IN_FRAMES = 8;

// Sets up the animation of the unit's mode: its start frame, length, speed and no event.
void PlayerStartAnimation(CUnit* unit);
// The advance per frame (8.8) of a player's mode whose animation runs at rate.
std::int32_t PlayerAnimSpeed(CUnit* unit, std::int32_t mode, std::uint32_t rate);
// The frame event (1 to 4) the animation passes from frame first to frame last, the last one
// passed when several; 0 for none.
std::uint8_t PlayerAnimEvent(CUnit* unit, std::int32_t first, std::int32_t last);
