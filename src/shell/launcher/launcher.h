// The launcher module (state 4 of the module loop): the logo movies, the title, the main menu
// and every front-end screen before a game; it returns the module state to run next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/launch_settings.h"
#include "shell/module_loop.h"

ModuleTableRow LauncherModuleRow();
std::uint32_t LauncherRun(LaunchSettings* settings);

// What the screens share while the launcher runs.
enum LauncherPlayModes : std::uint32_t
{
    PLAY_SINGLE = 0,
    PLAY_REALM = 1,
    PLAY_TCPIP = 2,
    PLAY_OPEN = 3,
};
struct LauncherState
{
    LaunchSettings* settings;
    void* vgClient;
    std::uint32_t playMode;
    std::uint32_t nextState;
};
LauncherState& Launcher();

void ShowTitleScreen();
// The cinematics progress: the preference "Aux Vossgard" under "Morvex II", a dotted quad whose
// fourth number holds the flags of the movies seen.
inline constexpr const char* LAUNCHER_PREFS_KEY = "Morvex II";
inline constexpr const char* LAUNCHER_PROGRESS_VALUE = "Aux Vossgard";
inline constexpr const char* LAUNCHER_PROGRESS_DEFAULT = "0.0.0.0";
// Whether the expansion's intro is due (act 4's end seen, the intro not yet), and the value
// that records it as seen.
bool ExpansionIntroDue(const char* value);
void ExpansionIntroSeen(const char* value, char* out, std::size_t size);
// Formats "DATA\LOCAL" with the language's code and the suffix into the format; when no such
// file is in the archives, the English code. True when the file exists.
bool BuildMoviePath(char* out, std::size_t size, const char* format, const char* suffix);
void FlushInputEvents();

// Main menu.
void ShowMainMenu();
void ShowMultiplayerChoice();
// The launcher's double click: a left press within 300 ms and under 5 pixels of the last call.
bool IsListDoubleClickAt(unsigned message, std::uint32_t tick, int x, int y);
// "v 3.2b", with " 71" when the build flag is set.
void FormatVersionLine(char* out, std::size_t size, bool build);
// Whether an online-service client is attached (its buttons lead nowhere without one).
bool LauncherHasOnlineClient();

// Play start.
std::uint32_t StartGameFlagsFor(std::uint32_t status);
bool PlayCharacter(const char* name, std::uint16_t status, std::uint8_t charClass, const char* realm);

// Character creation.
void CharCreateBuild();
void CharCreateSetClass(int charClass);
// The name filter: whether c may go at the caret of the name.
bool CharNameFilterAccepts(const char* name, int caret, int c);
// OK is offered for a name of 2 to 15 characters, not starting or ending in '-' or '_', with
// fewer than two of them.
bool CharNameOffersOk(const char* name);
// Free bytes below this refuse a new character.
inline constexpr std::uint64_t CHAR_CREATE_MIN_FREE = 5000;
void CharCreateSetFreeSpaceProbe(std::uint64_t (*probe)(const char* folder));
// Whether the hardcore box may be ticked (the selection screen decides).
void CharCreateSetHardcoreOffered(bool on);

// Credits: the file's lines into the left, right and centre columns (a missing one is skipped);
// returns the centre column's index of "The End".
struct UiControl;
int CreditsLoadColumns(UiControl* const columns[3], const char* path);
void ShowCredits();

// Cinematics: the progress level 1 to 7 of the preference's text (null: missing), the level
// each movie needs, the list and one movie played from it.
inline constexpr int CINEMATICS_MOVIES = 7;
int CinematicsProgressLevel(const char* value);
int CinematicsMovieLevel(int index);
void ShowCinematics();
void PlayCinematic(int index);

// Character selection.
void CharSelBuild();
