// The client module: its one run operation, the client state machine with its pending-state
// queue, the client's own command-line options, the memory budget, the resolution switch and
// the cinematics table.
#pragma once

#include <cstdint>

#include "client/act/screen_state.h" // the screen and the cache budget
#include "client/core/online_interface.h"
#include "shell/launch_settings.h"

enum ClientState : std::int32_t
{
    CLIENT_STATE_EXIT = 1,
    CLIENT_STATE_PLAY = 2,
    CLIENT_STATE_START = 3,
    CLIENT_STATE_CLEANUP = 4,
    CLIENT_STATE_CONNECT = 5,
    CLIENT_STATE_LEAVE = 6,
};
inline constexpr int CLIENT_STATE_SLOTS = 7;
inline constexpr int PENDING_STATE_SLOTS = 4;
const char* ClientStateName(int state); // "start", "connect", ... for the drivers' lines

// Next module states.
inline constexpr std::uint32_t MODULE_END = 0;
inline constexpr std::uint32_t MODULE_MULTIPLAYER = 3;
inline constexpr std::uint32_t MODULE_LAUNCHER = 4;

// The shell's module interface by its one operation; the composition root puts it in the
// shell's module table.
struct ClientModuleInterface
{
    std::uint32_t (*run)(LaunchSettings* settings);
};
ClientModuleInterface* ClientModuleCreate(void* moduleHandle);
void ClientModuleDestroy();
std::uint32_t ClientModuleRun(LaunchSettings* settings);
std::uint32_t ClientMain(void* moduleHandle, LaunchSettings* settings);
// The last result of ClientMain, and the status the process ends with: 1 when a launch
// setting was refused, else 0.
std::uint32_t ClientGetModuleResult();
int ClientGetProcessStatus();

void PushPendingState(int state);
int PopPendingState();
void ClientResetPendingStates();
// The state the loop is in (3 at program start).
int ClientGetCurrentState();
// The module result for a game type once the client leaves to the front end, or 0 when
// the program is to end.
std::uint32_t ClientModuleResultFor(int gameType, bool quitToDesktop);

void SetQuitToDesktop(int flag);
int GetQuitToDesktop();

// The record the client reads for the whole run (ClientMain keeps the one it was given).
void ClientSetLaunchSettings(LaunchSettings* settings);
LaunchSettings* GetLaunchSettings();
VgClientInterface* GetFrontEndCallbacks();
const char* GetStartGameName();
const char* GetStartRecordString581();
const char* GetStartServerAddress();
bool IsStartStatusBit2();
void SetStartStatusBit3();

// The client's options from the "Default Command Line" preference.
inline constexpr const char* CLIENT_PREF_SECTION = "Morvex II";
inline constexpr const char* CLIENT_PREF_COMMAND_LINE = "Default Command Line";
inline constexpr const char* CLIENT_PREF_PROGRESS = "Aux Vossgard";
// Registers the option table and runs the preference through it; false when it had none.
bool ClientRunDefaultCommandLine();
void ClientRegisterOptions();
struct ClientOptionEffects
{
    int modeAccepted = -1; // -1: no "mode" given
    bool touchedMemory = false, recordArmed = false, playbackLoaded = false;
    int helpShown = 0; // times the help ran (at most once per run)
};
const ClientOptionEffects& ClientGetOptionEffects();
void ClientResetOptionEffects();

// The memory budget: what the caches get on a machine with this much physical memory.
inline constexpr std::uint64_t CLIENT_MIN_MEMORY = 0x167D000; // 23,580,672 bytes
ClientMemoryBudget ClientComputeMemoryBudget(std::uint64_t physicalBytes, bool withTileCache);
// Reads the machine's memory and applies the budget; false (after the log line) when the
// machine has too little.
bool SetClientMemoryBudget(bool withTileCache);
// This machine's budget with the tile cache: what the caches get when none was applied.
ClientMemoryBudget ClientMachineCacheBudget();
std::uint64_t ClientPhysicalMemory();

// Screen geometry.
int SetScreenResolution(int mode);

// Cinematics.
inline constexpr int MOVIE_COUNT = 8;
// The file name of a movie for play mode 0; false for a number outside the table.
bool ClientMovieFileName(std::uint32_t number, char* out, int size);
// The progress level a movie records, and the level an "Aux Vossgard" code reads back as.
int ClientMovieLevel(std::uint32_t number);
int ClientProgressLevel(std::uint32_t code);
std::uint32_t ClientProgressCode(int level);
void RecordMovieSeen(std::uint32_t number);
// Plays a movie the server or the game asks for; an unknown number plays nothing, and the
// movie-done command is sent in every case.
void PlayMovie(std::uint32_t number);
// Files the cutscene player was given since the program began, and the last one's path.
std::uint32_t ClientMoviesPlayed();
const char* ClientLastMoviePath();
bool IsMoviePlaying();
void SetLeaveAfterMovie();
void SetChainExpansionIntro();
void ResetMovieState();
