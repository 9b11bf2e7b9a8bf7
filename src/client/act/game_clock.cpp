// The game's type and clock; the session (client/game/game_session) sets the type, runs the
// clock each frame and resets it with each game.
#include "client/act/game_clock.h"

#include <algorithm>

#include "platform/clock.h"

namespace
{
// Decides when a game frame is due and whether it is drawn. GameClockTick measures the time since
// the reference tick; GameClockAfterRemote or GameClockAfterSingle then uses it to carry lateness
// over and adjust skip; GameClockDraws comes last and draws when skip is 0. The order matters,
// since each step uses what the one before left in the clock.
constexpr std::uint32_t kStatsWindowMs = 3001;

int sGameType = 0;
GameFrameClock sClock;
} // namespace

int GetGameType() { return sGameType; }
void SetGameType(int type) { sGameType = type; }
bool IsLocalServerGame(int type) { return type == 0 || type == 1 || type == 6 || type == 8; }
bool IsHostingGame(int type) { return type == 6 || type == 8; }
bool IsCharacterOnMachine(int type) { return type >= 6 && type <= 9; }

// Only moves the deadline later: with grace at 5000, an until of 4000 differs by -1000 and is
// ignored. A grace of 0 means none is set.
void ExtendNoDataTimeout(std::uint32_t ms)
{
    const std::uint32_t until = GetTickCount() + ms;
    // Tick differences, so the deadline survives the counter's wrap.
    if (static_cast<std::int32_t>(until - sClock.grace) > 0 || sClock.grace == 0)
        sClock.grace = until;
}

bool GameClockTick(GameFrameClock& c, std::uint32_t now, std::uint32_t* elapsedOut)
{
    if (c.reference == 0)
        c.reference = now - GAME_FRAME_MS;
    if (now - c.statsTick >= kStatsWindowMs)
    {
        c.fps = c.drawn / 3;
        c.sps = c.skipped / 3;
        c.statsTick = now;
        c.drawn = c.skipped = 0;
    }
    std::uint32_t elapsed = now - c.reference;
    const bool due = elapsed >= GAME_FRAME_MS;
    if (due)
    {
        c.reference = now;
        if (c.grace && static_cast<std::int32_t>(c.grace - now) > 0)
        {
            // During the grace period less than one frame of lateness is kept: after ten frames'
            // time the reference lands GAME_FRAME_MS - 1 back, so the next frame is due in 1 ms
            // and the rest is dropped.
            c.reference = now - std::min<std::uint32_t>(elapsed - GAME_FRAME_MS, GAME_FRAME_MS - 1);
            c.skip = 0;
            c.fps = 25;
            c.sps = 0;
            c.drawn = c.skipped = 0;
            c.statsTick = now;
            elapsed = GAME_FRAME_MS;
        }
    }
    *elapsedOut = elapsed;
    return due;
}

std::uint32_t GameClockAllowedSkips(std::uint32_t fps, std::uint32_t elapsed)
{
    if (fps > 28)
        return 0;
    const std::uint32_t ratio = elapsed / GAME_FRAME_MS;
    return (fps < 7 ? 1 : 0) + (ratio >= 2 ? 1 : 0) + (ratio >= 10 ? 1 : 0) + (ratio >= 20 ? 1 : 0) +
           (ratio >= 30 ? 1 : 0);
}

void GameClockAfterRemote(GameFrameClock& c, bool due, std::uint32_t elapsed)
{
    if (due)
    {
        c.reference += GAME_FRAME_MS - elapsed;
        // GameClockDraws raises skip on each call. At 20 fps and ten frames elapsed the allowance
        // is 2, so one frame is drawn, two are skipped and the next is drawn.
        if (c.skip > GameClockAllowedSkips(c.fps, elapsed))
            c.skip = 0;
    }
    else if (c.fps >= 23)
        c.skip = 0;
}

void GameClockAfterSingle(GameFrameClock& c, std::uint32_t elapsed)
{
    if (elapsed <= GAME_FRAME_MS)
        c.skip = 0;
    else if (elapsed < 2 * GAME_FRAME_MS)
    {
        c.skip = 0;
        c.reference += GAME_FRAME_MS - elapsed;
    }
    else
    {
        // While the game stays this late, every second frame is drawn: a drawn frame leaves skip
        // at 1, which skips the next and leaves 2, which resets to 0.
        c.skip = c.skip < 2 ? 1 : 0;
        c.reference += 1 - GAME_FRAME_MS;
    }
}

bool GameClockDraws(GameFrameClock& c, bool due)
{
    bool drawn = false;
    if (c.skip)
    {
        if (due)
            ++c.skipped;
    }
    else
    {
        ++c.drawn;
        ++c.drawnTotal;
        drawn = true;
    }
    ++c.skip;
    return drawn;
}

const GameFrameClock& GameGetFrameClock() { return sClock; }
std::uint32_t GetGameFrameCount() { return sClock.updates; }
namespace
{
std::uint32_t sMeasuredFps = 0;
} // namespace
std::uint32_t GetMeasuredFramesPerSecond() { return sMeasuredFps; }
void GameSetMeasuredFramesPerSecond(std::uint32_t fps) { sMeasuredFps = fps; }
GameFrameClock& GameSessionClock() { return sClock; }
