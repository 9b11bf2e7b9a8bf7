// Which unit the current player may point at and act on: the attack rule (who may act
// against whom, in town and outside), pets and allies by the player's skills, whether the
// player may start an action now, and which units lie flat on the ground.
#pragma once

#include <cstdint>

struct CUnit;
struct ObjectsRecord;

bool CanUnitAttackUnit(const CUnit* attacker, const CUnit* target);
bool CUnitSelectsPet(CUnit* attacker, const CUnit* unit);
bool CUnitSelectsAlly(CUnit* attacker, const CUnit* unit);
// The screen split, local units, the attack or selection rules, line of sight and the
// selection bit; with the hit test also whether the world screen point (x, y) hits the unit.
bool CUnitIsSelectable(CUnit* unit, std::int32_t x, std::int32_t y, int hitTest);
// Whether the unit is the hovered one (an object of subclass bit 7 never counts).
bool CUnitIsHovered(const CUnit* unit);
// The target test of the skill's row (corpse tests by its number); false for none.
bool CUnitRunSelectProc(CUnit* attacker, const CUnit* unit, std::int32_t skill);
// The object row's box at the object's world screen point, edges included.
bool CUnitHitTestObjectBox(const CUnit* object, const ObjectsRecord* row, std::int32_t x, std::int32_t y);
bool CUnitCanAct(CUnit* unit);
bool CUnitLiesOnGround(const CUnit* unit);

// A frame's hit box (left, top, right, bottom) from its offsets and size at a screen point,
// widened to 32 x 32 around its centre when smaller.
struct FrameBox
{
    std::int32_t left, top, right, bottom;
};
FrameBox CUnitFrameBoxAt(std::int32_t x, std::int32_t y, std::int32_t offsetX, std::int32_t offsetY,
                         std::int32_t width, std::int32_t height);
