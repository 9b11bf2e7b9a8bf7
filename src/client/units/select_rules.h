// Which unit the current player may point at and act on: the attack rule (who may act
// against whom, in town and outside), pets and allies by the player's skills, whether the
// player may start an action now, and which units lie flat on the ground.
#pragma once

#include <cstdint>

struct CUnit;

bool CanUnitAttackUnit(const CUnit* attacker, const CUnit* target);
bool CUnitSelectsPet(CUnit* attacker, const CUnit* unit);
bool CUnitSelectsAlly(CUnit* attacker, const CUnit* unit);
// Without the hit test: the screen split, local units, the attack or selection rules and
// the selection bit; the point tests join with the unit drawing.
bool CUnitIsSelectable(CUnit* unit, std::int32_t x, std::int32_t y, int hitTest);
bool CUnitCanAct(CUnit* unit);
bool CUnitLiesOnGround(const CUnit* unit);

// The screen split of the side panels: 0 none, 1 right open, 2 left open, 3 both.
void SelectSetPanelMode(int mode);
int SelectGetPanelMode();

// A frame's hit box (left, top, right, bottom) from its offsets and size at a screen point,
// widened to 32 x 32 around its centre when smaller.
struct FrameBox
{
    std::int32_t left, top, right, bottom;
};
FrameBox CUnitFrameBoxAt(std::int32_t x, std::int32_t y, std::int32_t offsetX, std::int32_t offsetY,
                         std::int32_t width, std::int32_t height);
