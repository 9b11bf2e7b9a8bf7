/*
 * Keeps the game's flags and ticks in one record that setters overwrite and getters read, with no
 * locking. The end hook lives outside that record, so SessionFlagsReset leaves it installed.
 */
#include "client/act/session_flags.h"

#include "platform/clock.h"

namespace
{
struct SessionFlags
{
    bool inGame = false, quit = false, leaveRequested = false, leaving = false;
    std::uint32_t leavingTick = 0, pingTime = 0;
} sFlags;
void (*sEnd)(int reason) = nullptr;
} // namespace

void SetInGame(bool on) { sFlags.inGame = on; }
bool IsInGame() { return sFlags.inGame; }
void SetGameQuitFlag(bool on) { sFlags.quit = on; }
bool GetGameQuitFlag() { return sFlags.quit; }
void SetLeaveRequested(bool on) { sFlags.leaveRequested = on; }
bool IsLeaveRequested() { return sFlags.leaveRequested; }
void SetGameLeaving(bool on)
{
    sFlags.leaving = on;
    // Setting the flag again restarts the tick; clearing it keeps the last one.
    if (on)
        sFlags.leavingTick = GetTickCount();
}
bool IsGameLeaving() { return sFlags.leaving; }
std::uint32_t GameLeavingTick() { return sFlags.leavingTick; }
void SetGameLeavingTick(std::uint32_t tick) { sFlags.leavingTick = tick; }
std::uint32_t GetPingTime() { return sFlags.pingTime; }
void SetPingTime(std::uint32_t ms) { sFlags.pingTime = ms; }
void SessionFlagsReset() { sFlags = SessionFlags{}; }

void GameEndWithReason(int reason)
{
    // With a hook, the quit flag is left for the hook to set; without one, the reason is dropped.
    if (sEnd)
        sEnd(reason);
    else
        sFlags.quit = true;
}
void SetGameEndHook(void (*end)(int reason)) { sEnd = end; }
