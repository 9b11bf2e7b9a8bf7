// The mini panel (panel 21): a bar of picture buttons above the control panel that opens the
// main panels with the mouse. It moves aside when a side panel covers half of the screen and
// hides when both halves are covered.
#pragma once

#include <cstdint>

#include "base/window_message.h"

enum MiniPanelPosition
{
    MINI_CENTRE = 0,
    MINI_LEFT = 1,
    MINI_RIGHT = 2,
    MINI_HIDDEN = 3,
};

void MiniPanelInit();
void MiniPanelShutdown();
void MiniPanelDraw();
void MiniPanelOnMouseDown(ZMsgParams* params);
void MiniPanelOnMouseUp(ZMsgParams* params);
bool MiniPanelHitTestCentre(int x, int y);
// The mini panel beside the waypoint panel (both open): its place right of the centre.
bool MiniPanelHitTestRight(int x, int y);

// The layout of this frame: 8 buttons, or 7 in a game of type 0 (no party button).
int MiniPanelButtonCount();
int MiniPanelButtonId(int slot);
MiniPanelPosition MiniPanelGetPosition();
int MiniPanelButtonX(int slot); // the slot's left edge at the current position
bool MiniPanelPressed(int slot);

// Whether the cursor holds an item (empty: the client's cursor item).
void MiniPanelSetCursorItemSource(bool (*holdsItem)());

void MiniPanelInstall();
