// The game menu's entries and the settings they keep: the page table, what each entry does,
// which preference it stores and how slider steps convert to the stored numbers.
#pragma once

#include <cstdint>

inline constexpr const char* MENU_PREFS_KEY = "Morvex II";
inline constexpr const char* MENU_MAC_PREFS_KEY = "Morvex II Mac";

// The expansion's entries show when it is installed; tests force either edition (-1: ask).
bool GameMenuExpansion();
void GameMenuForceExpansion(int installed);

// The automap settings the automap page edits; a later automap replaces these with its own.
struct GameMenuAutomapSettings
{
    std::uint32_t (*getMode)();
    void (*setMode)(std::uint32_t);
    std::uint32_t (*getFade)();
    void (*setFade)(std::uint32_t);
    std::uint32_t (*getCenters)();
    void (*setCenters)(std::uint32_t);
    std::uint32_t (*getParty)();
    void (*setParty)(std::uint32_t);
    std::uint32_t (*getPartyNames)();
    void (*setPartyNames)(std::uint32_t);
};
// Null entries fall back to values kept here.
void GameMenuSetAutomapSettings(const GameMenuAutomapSettings& settings);

// Flags the entries set that other code reads: the high-quality lighting of the light map,
// the NPCs' spoken lines and the NPC text window.
bool GameMenuHighQualityLighting();
bool GameMenuNpcSpeechOn();
bool GameMenuNpcTextOn();
// The shell's mouse-sensitivity hook (does nothing unless one is set).
void GameMenuSetMouseSensitivityHook(void (*hook)(std::uint32_t value));
// The client view's resize after a perspective change.
void GameMenuSetViewResizeHook(void (*hook)());
// Sends the window's close (the leave entries); tests replace it.
void GameMenuSetCloseWindowHook(void (*hook)(void* window));
