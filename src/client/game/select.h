// The split between the world on screen and the subtiles under it: the view offsets kept
// from the player's screen position, a click's screen point as a subtile, the hovered unit
// and the target a skill click resolves to.
#pragma once

#include <cstdint>

struct CUnit;
struct CSkill;

// Recomputed before each world draw (and before a click is read) from the player's position.
void SelectUpdateViewOffset();
std::int32_t SelectGetViewOffsetX();
std::int32_t SelectGetViewOffsetY();
std::int32_t SelectGetViewOffsetXRaw();
std::int32_t SelectGetViewOffsetYRaw();
void SelectSetPanelShift(std::int32_t shift);
void SelectSetPerspective(bool on);
// The screen size the view is laid out on (the renderer's; 800 x 600 without one).
void SelectGetScreenSize(int* width, int* height);
void SelectSetScreenSizeOverride(int width, int height); // 0 x 0: the renderer's

void SelectScreenToSubtile(std::int32_t* x, std::int32_t* y);

CUnit* SelectGetHoverUnit();
void SelectSetHoverUnit(CUnit* unit);
void SelectClearHoverUnit();
void SelectUnlockHover();
// A unit's foot point on screen: its subtile projected, less the view offsets.
void SelectUnitScreenPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y);
// The unit under a screen point: the nearest whose box holds it, of the units one may point
// at (no local units, none of the player's own; players and monsters inactive but for
// corpses). Null for none.
CUnit* SelectFindUnitAt(std::int32_t x, std::int32_t y);
// The frame's hover from the cursor; a point at or below `bottom` (the control panel's top)
// points at nothing.
void SelectUpdateHoverAt(std::int32_t x, std::int32_t y, std::int32_t bottom);

CUnit* SelectResolveSkillTarget(CSkill* skill, CUnit* target, std::int32_t* x, std::int32_t* y,
                                std::uint32_t flags, int searchInFront);
