// The automap's preferences, its mode (full map or mini map), the arrow-key offsets, where the
// mini map sits, and the automap's start and stop.
#pragma once

#include <cstdint>

inline constexpr const char* AUTOMAP_PREF_FADE = "AutoMapFade";
inline constexpr const char* AUTOMAP_PREF_CENTERS = "AutoMap Centers";
inline constexpr const char* AUTOMAP_PREF_LEFT = "AutoMap Left";
inline constexpr const char* AUTOMAP_PREF_PARTY = "AutoMap Party";
inline constexpr const char* AUTOMAP_PREF_PARTY_NAMES = "AutoMap Party Names";
inline constexpr int AUTOMAP_SCROLL_STEP = 16;
inline constexpr int AUTOMAP_HIRELING_DROP = 96;

std::uint32_t AutomapGetFade();
void AutomapSetFade(std::uint32_t v);
std::uint32_t AutomapGetCenters();
void AutomapSetCenters(std::uint32_t v);
std::uint32_t AutomapGetLeft(); // the effective side
void AutomapSetLeft(std::uint32_t v);
std::uint32_t AutomapGetParty();
void AutomapSetParty(std::uint32_t v);
std::uint32_t AutomapGetPartyNames();
void AutomapSetPartyNames(std::uint32_t v);
std::uint32_t AutomapGetMode();
void AutomapSetMode(std::uint32_t mode);
bool AutomapIsMini();

// Open panels move the mini map to the other side for a while: 2 a panel on the left, 1 on
// the right, anything else gives the preference back.
void AutomapApplyPanelSplit(int split);

struct AutomapRect
{
    int left, right, top, bottom;
};
void AutomapComputeRect();
void AutomapUpdateLayout(int force);
void AutomapGetOffsets(int* dx, int* dy);
void AutomapGetCorner(int* x, int* y);
AutomapRect AutomapGetClipRect();
// The arrow rows of the open automap: 0 up, 1 down, 2 right, 3 left, 4 End (nothing).
void AutomapScroll(int row);
// The key commands 9 (fade), 10 (party), 11 (party names) and 45 (side).
void AutomapKeyCommand(int command);

// Reads the preferences, fills the overlap groups and loads the art; the stop saves the
// current layer and frees everything.
void AutomapInit();
void AutomapShutdown();
// Tests: settings as at program start (nothing read).
void AutomapResetSettings();
