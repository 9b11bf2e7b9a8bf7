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

// The screen split of the side panels: 0 none, 1 the world in the left half, 2 in the right
// half, 3 panels over everything; other values are kept and change nothing.
void SelectSetPanelMode(int mode);
int SelectGetPanelMode();
// Whether a screen x shows the world under the current split.
bool SelectScreenPointIsWorld(std::int32_t x);
// A dialog's rectangle (left, top, right, bottom) that the hover ignores; null forgets it.
void SelectSetScreenRect(const std::int32_t* rect);
std::int32_t SelectGetLastMonsterClass();
std::int32_t SelectGetLastActiveMonsterClass();
void SelectResetLastMonsterClass();
// The "/nopickup" switch: items are never hovered.
void SelectSetNoPickup(bool on);
bool SelectGetNoPickup();
void SelectReset();

// The hovered unit, looked up again on each call (null once it has gone or may no longer be
// pointed at). A unit set from outside locks the hover until unlocked or cleared.
CUnit* SelectGetHoverUnit();
void SelectSetHoverUnit(CUnit* unit);
void SelectClearHoverUnit();
void SelectUnlockHover();
bool SelectIsHoverLocked();
// A unit's foot point in world screen pixels, and on the screen (less the view offsets).
void SelectUnitWorldPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y);
void SelectUnitScreenPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y);
// The unit under a screen point by the hover's priorities: of the units of the player's near
// rooms that may be pointed at there, monsters and players before items and objects, a
// closed door only when it stands between, the nearer to the player of equals. Null for none.
CUnit* SelectFindUnitAt(std::int32_t x, std::int32_t y);
// The frame's hover from the cursor; a point at or below `bottom` (the control panel's top,
// at most the screen height less 48), inside the dialog rectangle or on a panel points at
// nothing. A hovered unit still under the point stays.
void SelectUpdateHoverAt(std::int32_t x, std::int32_t y, std::int32_t bottom);
bool SelectIsMonster(const CUnit* unit);
// An item whose items row has bit 0x2 of its first bit field (skill 90's search).
bool SelectIsMarkedItem(const CUnit* unit);

CUnit* SelectResolveSkillTarget(CSkill* skill, CUnit* target, std::int32_t* x, std::int32_t* y,
                                std::uint32_t flags, int searchInFront);
