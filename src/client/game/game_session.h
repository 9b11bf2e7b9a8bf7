// The game session as far as the client's start, connection and messages need it: the game
// type, the exit reason, the server-ready, in-game and quit flags, the ping times, and the
// play state. The game frame here is the least one: it pumps the local server, drains both
// lists, runs the time-outs and ends on the quit flag; the world, the units and the drawing
// join it as they are built.
#pragma once

#include <cstdint>

// Game types.
inline constexpr int GAME_SINGLE = 0;
inline constexpr int GAME_SINGLE_DELAYED = 1;
inline constexpr int GAME_REALM_CREATE = 2;
inline constexpr int GAME_REALM_JOIN = 3;
inline constexpr int GAME_SECOND_SERVER = 4;
inline constexpr int GAME_HOST_OPEN = 6;
inline constexpr int GAME_JOIN_OPEN = 7;
inline constexpr int GAME_HOST_TCP = 8;
inline constexpr int GAME_JOIN_TCP = 9;

// Exit reasons the client sets itself.
inline constexpr int EXIT_REASON_NONE = -1;
inline constexpr int EXIT_REASON_CONNECT_FAILED = 6;
inline constexpr int EXIT_REASON_UNKNOWN_JOIN_ERROR = 9;
inline constexpr int EXIT_REASON_LAST = 28;

// The frames a game may go without its join being accepted, and the leave's bound.
inline constexpr std::uint32_t GAME_JOIN_TIMEOUT_MS = 30000;
inline constexpr std::uint32_t GAME_FRAME_MS = 40;
inline constexpr std::uint32_t GAME_LEAVE_TIMEOUT_MS = 10000;

int GetGameType();
void SetGameType(int type);
bool IsLocalServerGame(int type);    // 0, 1, 6, 8: the client runs the server
bool IsHostingGame(int type);        // 6, 8
bool IsCharacterOnMachine(int type); // 6 to 9: the character file lives here and is uploaded

void SetGameExitState(int reason);
int GetGameExitState(); // EXIT_REASON_NONE until set

void SetServerReady(bool ready);
bool IsServerReady();
void SetInGame(bool on);
bool IsInGame();
void SetGameQuitFlag(bool on);
bool GetGameQuitFlag();
void SetLeaveRequested(bool on);
bool IsLeaveRequested();

// Ping: the average round trip, and the pong's answer request (word 5 of the last pong).
std::uint32_t GetAveragePing();
std::uint32_t GetPingTime();
bool PongAsksForAnswer();
void GameNotePong(const std::uint8_t* message, int length);

// Forgets every flag of the last game.
void GameSessionReset();

// The play state (2): sends the create or join, runs the frames until the quit flag, queues
// the clean-up. Returns the leave state.
int ClientStatePlay();
// One game frame (the message loop's frame function); non-zero ends the game.
std::uint32_t GameFrame(std::uint32_t frame);
// The server took the player in (the join's accept); until then the join's bound runs.
void GameNoteJoinAccepted();
// Leaves as the game menu's exit does: the leave message, then the leave wait.
void GameLeave();
