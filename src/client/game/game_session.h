// The game session as far as the client's start, connection and messages need it: the game
// type, the exit reason, the server-ready flag (the game's other flags are state:
// client/act/session_flags.h), the ping times, and the play state. The game frame here is the
// least one: it pumps the local server, drains both lists, runs the time-outs and ends on the
// quit flag; the world, the units and the drawing join it as they are built.
#pragma once

#include <cstdint>

#include "client/act/game_clock.h"
#include "client/act/session_flags.h"

// Exit reasons the client sets itself.
inline constexpr int EXIT_REASON_NONE = -1;
inline constexpr int EXIT_REASON_CONNECT_FAILED = 6;
inline constexpr int EXIT_REASON_UNKNOWN_JOIN_ERROR = 9;
inline constexpr int EXIT_REASON_LAST = 28;

// The frames a game may go without its join being accepted, and the leave's bound.
inline constexpr std::uint32_t GAME_JOIN_TIMEOUT_MS = 30000;
inline constexpr std::uint32_t GAME_LEAVE_TIMEOUT_MS = 10000;

// The first reason of a game stands (a later one is ignored); a reason above 28 is stored
// as 9. Setting one sets the quit flag and starts the exit timer: after the game the reason's
// text stays on screen for EXIT_SCREEN_MS.
void SetGameExitState(int reason);
int GetGameExitState(); // EXIT_REASON_NONE until set
inline constexpr std::uint32_t EXIT_SCREEN_MS = 2500;
struct GameTimer
{
    std::uint32_t start = 0, duration = 0;
};
// Milliseconds left (compared by tick difference); a timer that has run out is cleared.
std::uint32_t GetTimerRemaining(GameTimer& timer);
GameTimer& GameExitTimer();
// The exit screen's frame: the reason's text while the timer runs; 1 once it has run out.
std::uint32_t DrawExitScreen(std::uint32_t frame);
std::uint32_t GetExitScreenFrames();
const char* GetExitScreenText(); // as last drawn
// The string id of a reason's text (the expansion's own texts for 20 and 21 when the
// character has the expansion status bit).
int ExitReasonStringId(int reason, bool expansionCharacter);

void SetServerReady(bool ready);
bool IsServerReady();
// Frames a single-player game stood still for its menu or help panel.
std::uint32_t GetPausedFrameCount();
// Ping: the average round trip, and the pong's answer request (word 5 of the last pong).
std::uint32_t GetAveragePing();
bool PongAsksForAnswer();
void GameNotePong(const std::uint8_t* message, int length);

// Forgets every flag of the last game.
void GameSessionReset();

// The start and end of one game's client world: the unit store, the act, the flags.
void GameSessionInit();
void GameSessionShutdown();
// The client world's step of one tick: every unit's update with its held messages.
void GameUpdate();

// One drawn frame: the world, then the overlay, in a scene of their own.
void GameDraw();

// The play state (2): sends the create or join, runs the frames until the quit flag, queues
// the clean-up. Returns the leave state.
int ClientStatePlay();
// One game frame (the message loop's frame function); non-zero ends the game.
std::uint32_t GameFrame(std::uint32_t frame);
// The server took the player in (the join's accept); until then the join's bound runs.
void GameNoteJoinAccepted();
// The end of a game's sounds: a short fade, every sound stopped, the tables freed.
void GameEndSounds();
// Leaves as the game menu's exit does: the leave message, then the leave wait.
void GameLeave();
// A game left through the window's close ends the program with it (quit-to-desktop stays set);
// every other ordinary end returns to the front end.
void GameNoteWindowClose();
bool GameClosedByWindow();
