// The hireling's items (panel 36) on the left half of an expansion game: its name and its
// equipment on its body locations. A click on a location gives the held item to the hireling
// or takes the hireling's item there onto the cursor, through the server's one hireling-equip
// command; the server's item messages move the items.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "gameui/inventory/inv_grid.h"

struct CUnit;
struct Unit;

// The player's hireling when the client knows its unit; otherwise the panel closes and null.
CUnit* HirelingGetUnit();
// Whether the hireling of that class may wear the item: suits says whether its type fits the
// class at all (requirements aside).
bool HirelingCanEquip(Unit* item, Unit* hireling, std::uint32_t hirelingClass, bool* suits);
// The hireling's record with the stats its requirements are read from brought up to date.
Unit* HirelingRecord(CUnit* hireling);

void HirelingOnLButtonDown(ZMsgParams* params);
void HirelingOnLButtonUp(ZMsgParams* params);
void HirelingOnMouseMove(ZMsgParams* params);
bool HirelingIsOverClose(std::int32_t x, std::int32_t y);

// The tint a hireling box shows under the pointer at (x, y) while an item is held: green when
// the hireling would take it there, red when not; none without a held item or off the box.
InvTint HirelingFitTint(std::int32_t location, std::int32_t x, std::int32_t y);
// Which empty boxes show their placeholder picture: head, torso and the two hands.
struct HirelingPlaceholders
{
    bool head = false, torso = false, rightHand = false, leftHand = false;
};
HirelingPlaceholders HirelingEmptyBoxes(CUnit* hireling);

void HirelingPanelDraw();
void HirelingPanelInstall();
