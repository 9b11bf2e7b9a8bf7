// The waypoint panel: the server opens it when the player touches a waypoint, with the
// character's waypoint image; it lists one act's waypoints at a time and answers the menu
// exactly once, with the chosen level or with 0 however else it closes.
#pragma once

#include <cstdint>

#include "base/window_message.h"

inline constexpr int WAYPOINT_PANEL_ROWS = 9;
inline constexpr int WAYPOINT_ACT_TABS = 5;

struct WaypointPanelEntry
{
    std::uint32_t levelId = 0;
    bool active = false;
};

// The levels table tells the waypoint lookups each level's waypoint.
void WaypointPanelInstallLevels();
void WaypointPanelInit();
void WaypointPanelShutdown();
// SCmdWaypointMenu (0x63); a short message or an image with a bad header is ignored.
void WaypointOnMenuMessage(const std::uint8_t* m, int length);
void DrawWaypointPanel();
void WaypointOnPanelClose();
void WaypointSendCancel();
void WaypointSetActTab(std::uint32_t tab);
void WaypointBuildList();
// The first active entry under a panel point; -1 none.
int WaypointHitEntry(int x, int y);

void WaypointOnMouseDown(ZMsgParams* p);
void WaypointOnMouseUp(ZMsgParams* p);
void WaypointOnChar(ZMsgParams* p);

std::uint32_t WaypointGetActTab();
int WaypointGetEntries(const WaypointPanelEntry** entries);
int WaypointActiveCount();
bool WaypointAnswered();
std::uint32_t WaypointObjectId();
// The level the local player stands in (0 none).
std::int32_t WaypointCurrentLevel();
// Whether the layout has five tabs (the expansion's).
bool WaypointExpansionLayout();
// A row's hit centre on the screen, for a click as a player would make it.
void WaypointRowCentre(int row, int* x, int* y);
// An act tab's centre on the screen (tab 0 the first act); false when the panel draws no such
// tab: beyond the layout's tabs, or an act the player's quests have not opened.
bool WaypointTabCentre(std::uint32_t tab, int* x, int* y);

void WaypointSetSender(void (*send)(const std::uint8_t* m, int length));
