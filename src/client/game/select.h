// The selection over the view's state (client/act/view_state.h): the screen split as the
// panels set it, a click's screen point as a subtile, the hover as the frame and the panels
// set it and the target a skill click resolves to.
#pragma once

#include <cstdint>

#include "client/act/view_state.h"

struct CUnit;
struct CSkill;

// The screen split of the side panels: 0 none, 1 the world in the left half, 2 in the right
// half, 3 panels over everything; other values are kept and change nothing.
void SelectSetPanelMode(int mode);
// A dialog's rectangle (left, top, right, bottom) that the hover ignores; null forgets it.
void SelectSetScreenRect(const std::int32_t* rect);
std::int32_t SelectGetLastMonsterClass();
std::int32_t SelectGetLastActiveMonsterClass();
void SelectResetLastMonsterClass();
// The "/nopickup" switch: items are never hovered.
void SelectSetNoPickup(bool on);
bool SelectGetNoPickup();
void SelectReset();

// A unit set as the hover from outside locks it until unlocked or cleared.
void SelectSetHoverUnit(CUnit* unit);
// A hovered unit died: a button held on it lets go (it would go on attacking whatever the
// cursor finds next) and the hover is cleared.
void SelectLetGoOfDeadHover();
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
