// The view as state: the view offsets kept from the player's screen position, the screen
// size the view is laid out on, the screen split of the side panels and the hovered unit.
// Drawing, missiles and the units' rules read it; the selection above it sets the split and
// the hover (client/game/select.h).
#pragma once

#include <cstdint>

struct CUnit;

// Recomputed before each world draw (and before a click is read) from the player's position.
void SelectUpdateViewOffset();
std::int32_t SelectGetViewOffsetX();
std::int32_t SelectGetViewOffsetY();
std::int32_t SelectGetViewOffsetXRaw();
std::int32_t SelectGetViewOffsetYRaw();
void SelectSetPanelShift(std::int32_t shift);
std::int32_t SelectGetPanelShift();
void SelectSetPerspective(bool on);
// The screen size the view is laid out on (the renderer's; 800 x 600 without one).
void SelectGetScreenSize(int* width, int* height);
void SelectSetScreenSizeOverride(int width, int height); // 0 x 0: the renderer's

void SelectScreenToSubtile(std::int32_t* x, std::int32_t* y);
// A screen point in world screen pixels.
void SelectScreenToWorldPoint(std::int32_t x, std::int32_t y, std::int32_t* wx, std::int32_t* wy);

// The screen split of the side panels (SelectSetPanelMode lays the view out for it).
int SelectGetPanelMode();
void SelectKeepPanelMode(int mode);
// Whether a screen x shows the world under the current split.
bool SelectScreenPointIsWorld(std::int32_t x);

// The hovered unit, looked up again on each call (null once it has gone or may no longer be
// pointed at). A unit set from outside locks the hover until unlocked or cleared.
CUnit* SelectGetHoverUnit();
void SelectClearHoverUnit();
void SelectUnlockHover();
bool SelectIsHoverLocked();
// The hover as kept, without the checks: the unit of its type and id, or null.
CUnit* SelectLookUpHover();
bool SelectHoverIsUnit(const CUnit* unit);
// The hovered unit died: the input above lets go of a button held on it, through the hook
// the game installs; without one the hover is only cleared.
void SelectHoveredUnitDied();
void SelectSetHoveredDeathHook(void (*died)());
// Keeps a unit (null: none) as the hover, and the lock.
void SelectKeepHover(const CUnit* unit);
void SelectKeepHoverLock(bool on);

// A unit's foot point in world screen pixels, and on the screen (less the view offsets).
void SelectUnitWorldPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y);
void SelectUnitScreenPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y);

// Forgets everything but the screen size override.
void SelectResetView();
