// Hosted games and the launch settings: the 52 apply callbacks that copy the shell's settings
// into the client, the renderer choice they make, the server addresses, and the open-server
// thread that runs the game server beside the client while it hosts (game types 6 and 8).
#pragma once

#include <cstdint>

#include "client/core/online_interface.h"
#include "shell/launch_settings.h"
#include "platform/win32/win32_types.h"

inline constexpr int LAUNCH_APPLY_SLOTS = 52;
inline constexpr int SERVER_ADDRESS_SIZE = 260;
inline constexpr DWORD SERVER_THREAD_STACK = 0x20000;
// The stop waits for the thread to end; a wait past this is logged.
inline constexpr DWORD SERVER_THREAD_STOP_WAIT_MS = 10000;
// The players at which a hosted game counts as full for the online service.
inline constexpr std::uint32_t HOSTED_GAME_FULL = 4;

// Renderer choices.
inline constexpr std::uint32_t RENDERER_WINDOWED = 1;
inline constexpr std::uint32_t RENDERER_DEFAULT = 3;

// What the settings leave in the client. Reset by ApplyLaunchSettings.
struct ClientLaunchState
{
    std::uint32_t rendererChoice = RENDERER_DEFAULT;
    std::uint32_t rendererSecond = 0;
    std::uint32_t gamma = 0;
    bool vsync = false, fixedAspectOff = false;
    char serverAddress[3][SERVER_ADDRESS_SIZE] = {};
    char gameName[17] = {};
    std::uint32_t gameType = 0;
    std::uint16_t joinId = 0;
    std::uint32_t value553 = 0;
    std::uint8_t charClass = 0;
    char realm[33] = {};
    std::uint8_t charTemplate = 0;
    std::uint32_t gameOptions = 0; // bit 0: set by slot 38
    std::uint32_t joinAct = 0;     // the act players join the local server in, 0 to 4
    bool logging = false, noSave = false, compressedOff = false, textTables = false;
    std::uint32_t fixedSeed = 0;
    VgClientInterface* online = nullptr;
    LaunchSettings* settings = nullptr; // kept for the whole run
    bool failed = false;                // a setting was refused; the run ends with status 1
};

// Returns 1, or 0 when a setting from the command line was refused (with a log line).
int ApplyLaunchSettings(LaunchSettings* settings);
const ClientLaunchState& ClientGetLaunchState();
// The player name buffer the settings fill (15 characters and a terminator).
char* ClientPlayerName();

std::uint32_t GetRendererChoice();
bool IsAcceleratedRenderer();
void SetRendererChoice(std::uint32_t choice, std::uint32_t second);
VgClientInterface* GetOnlineInterface();
// The shell's display switch: after its first step the renderer choice follows the display
// (windowed is choice 1), after its last the settings' aspect, gamma and vsync are applied again.
void ClientDisplaySwitched(int module, int windowed, bool done, LaunchSettings* settings);

// A server address "HOST" or "HOST:PORT" (port 1 to 65535); without a port the transport's.
// False when the text is empty, too long or its port is not a number in range (a host may
// ask for port 0: one the kernel picks).
bool ClientParseServerAddress(const char* text, char* host, int hostSize, std::uint16_t* port,
                              bool allowZero = false);

// The open-server thread. Start clears both flags, makes the lock and starts the thread;
// Go lets it run frames; Stop sets the stop flag and waits for it (at most 10 s).
bool ServerThreadStart();
void ServerThreadGo();
void ServerThreadStop();
DWORD OpenServerThread(void* unused);
// Server frames the thread has run since it started (tests).
std::uint32_t ServerThreadFramesRun();
// The listing calls one change of the player count makes, from previous to now.
void ServerThreadNoteCount(std::uint32_t* previous, std::uint32_t count);
