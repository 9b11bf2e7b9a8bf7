// The inventory panel (panel 1) on the right half of the screen: its picture, the items of its
// grid and of the body locations with their tints, the held item's landing, the gold line and
// the close button; and its mouse handlers, which turn clicks into the item requests of the
// placement code.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "gameui/inventory/inv_grid.h"

struct Unit;

// What the panels draw of one item: its page ("inv", "stash", "cube", "trade-mine",
// "trade-other", "store", "hireling" or "body"), cell or body location, and screen box.
struct InvShownRow
{
    const char* page = "";
    std::int32_t column = 0, row = 0; // the body location in column for "body"
    Unit* item = nullptr;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    InvTint tint = INV_TINT_NONE;
};
// Everything the open inventory panels draw this frame, grids first, then the body; the count,
// at most capacity written.
int InvListShown(InvShownRow* out, int capacity);
// An item's box on a body location: centred in the box by the grid's cell size.
bool InvBodyItemBox(std::int32_t location, Unit* item, std::int32_t* x, std::int32_t* y, std::int32_t* w,
                    std::int32_t* h);

// A two-handed weapon drawn again in the other hand's box while that hand is empty; false when
// nothing is echoed. The echo is drawing only: the shown list keeps one row
// per item held.
bool InvTwoHandEcho(InvShownRow* out);

void InvPanelOpenReset();
void InvDrawPanels();

void InvOnLButtonDown(ZMsgParams* params);
void InvOnLButtonUp(ZMsgParams* params);
void InvOnRButtonDown(ZMsgParams* params);
void InvOnMouseMove(ZMsgParams* params);
// Marks a message handled and ends its handler chain.
void InvConsumeMessage(ZMsgParams* params);

bool InvIsOverClose(std::int32_t x, std::int32_t y);
bool InvIsOverGold(std::int32_t x, std::int32_t y);
bool InvClosePressedFlag();
// 0 while a dialog box is up: no hover and no pop-up then.
void InvSetHoverEnabled(bool on);
bool InvHoverEnabled();
// The weapon set the drawing marks, toggled when the server confirms a switch.
void InvToggleWeaponSet();
std::int32_t InvActiveWeaponSet();

void InvPanelInstall();
