// The panel manager: one open or closed state per panel, changed only here. An open request
// is weighed against every open panel through the conflict matrix; an opened panel's input
// table goes onto the main window (newest first), a closed one's comes off; side panels
// move the world view to the free half.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "gameui/panel_ids.h"

enum PanelMode : std::uint32_t
{
    PANEL_OPEN = 0,
    PANEL_CLOSE = 1,
    PANEL_TOGGLE = 2,
};

// Conflict values: 0 both open, 1 the open one is closed, 2 and 3 refused, 4 the NPC
// interaction ends first. Row: the open panel; column: the one asked for.
std::int32_t PanelConflict(std::uint32_t open, std::uint32_t requested);

// 1 when done (also when the state stays as it was), 0 when refused.
std::uint32_t SetPanelState(std::uint32_t id, std::uint32_t mode, std::uint32_t warpCursor);
std::uint32_t GetPanelState(std::uint32_t id); // a bad id is fatal
std::uint32_t GetPanelStateFast(std::uint32_t id);
std::uint32_t CloseAllPanels(std::uint32_t includeAutomap, std::uint32_t warpCursor);
// Every state 0 and every table off the window, without the close steps (UI start).
void PanelResetAll();

// The view split: 0 none, 1 right half covered, 2 left half, 3 both.
std::uint32_t PanelGetViewSplit();
void PanelSetViewSplit(std::uint32_t split);

// The band of the screen no side panel covers; 0 when none is free.
struct ScreenBand
{
    std::int32_t left, right;
};
std::uint32_t UiGetFreeScreenArea(ScreenBand* area);

void StartClickDelay();
void HoldClickDelay();
void ReleaseClickDelay();

// Registers or removes the automap's key table while the automap is open.
void AutomapRegisterKeys(std::uint32_t registerKeys);

// A panel's input table: the rows in order and, for the key configuration, the second
// table's start. The owner of a panel sets the handler of its rows; a row left alone passes
// every message on.
struct PanelTableRow
{
    std::uint32_t kind; // 0 window message, 1 command, 2 key up, 3 key down
    std::uint32_t message;
    ZMsgHandler handler;
};
const PanelTableRow* PanelGetTable(std::uint32_t id, int* count);
void PanelSetRowHandler(std::uint32_t id, int row, ZMsgHandler handler);
// The automap's key rows (Up, Down, Right, Left, End).
void PanelSetAutomapKeyHandler(int row, ZMsgHandler handler);
// Rewrites a panel's K rows from the key bindings (nothing for a panel without them).
void PanelBindKeys(std::uint32_t id);

// The window the tables go on; null means the UI library's main window.
void PanelSetWindow(HWND window);
HWND PanelGetWindow();

// Told of every change of a panel's state (the play tool's notes).
void PanelSetChangeSink(void (*sink)(std::uint32_t id, std::uint32_t open));
