// The game's type and its 40 ms clock with the update count: state the units, the drawing and
// the handlers read, kept below the session that starts games and runs their frames.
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

inline constexpr std::uint32_t GAME_FRAME_MS = 40;

int GetGameType();
void SetGameType(int type);
bool IsLocalServerGame(int type);    // 0, 1, 6, 8: the client runs the server
bool IsHostingGame(int type);        // 6, 8
bool IsCharacterOnMachine(int type); // 6 to 9: the character file lives here and is uploaded

// Moves the grace deadline to at least now + ms: the frame clock does not catch up on it.
void ExtendNoDataTimeout(std::uint32_t ms);

// The 40 ms game clock: a tick is due once 40 ms have passed since the reference; within the
// grace deadline the reference does not fall behind by more than a tick. Draws are skipped,
// never updates, when the machine is late.
struct GameFrameClock
{
    std::uint32_t reference = 0, grace = 0, statsTick = 0;
    std::uint32_t skip = 0;
    std::uint32_t fps = 25, sps = 0, drawn = 0, skipped = 0;
    std::uint32_t updates = 0;
    std::uint32_t drawnTotal = 0; // every frame drawn, never reset: for measures across windows
};
// Step of one frame at now: whether a tick is due, with the elapsed time it counts.
bool GameClockTick(GameFrameClock& clock, std::uint32_t now, std::uint32_t* elapsed);
// Skips a remote game allows at this frame rate and lateness.
std::uint32_t GameClockAllowedSkips(std::uint32_t fps, std::uint32_t elapsed);
// After the update of a remote game; then whether this frame is drawn.
void GameClockAfterRemote(GameFrameClock& clock, bool due, std::uint32_t elapsed);
void GameClockAfterSingle(GameFrameClock& clock, std::uint32_t elapsed);
bool GameClockDraws(GameFrameClock& clock, bool due);
// The clock of the game being played; the session runs and resets it.
GameFrameClock& GameSessionClock();
const GameFrameClock& GameGetFrameClock();
std::uint32_t GetGameFrameCount();
// The frames drawn in the last whole second, as the message loop counts them (0 within the
// first); the light map chooses its quality by it.
std::uint32_t GetMeasuredFramesPerSecond();
void GameSetMeasuredFramesPerSecond(std::uint32_t fps);
