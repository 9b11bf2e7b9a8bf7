// The flags of the game being played that the server's messages set and the world reads:
// in game, leaving (with its start), the quit flag, a requested leave and the last round
// trip. The session above runs its time-outs on them; the end of a game with a reason goes
// to the session through the hook it installs.
#pragma once

#include <cstdint>

void SetInGame(bool on);
bool IsInGame();
void SetGameQuitFlag(bool on);
bool GetGameQuitFlag();
void SetLeaveRequested(bool on);
bool IsLeaveRequested();
// Set by the server's unload, cleared by its load complete; a leaving game that does not
// load again within 300,000 ms ends with reason 7.
void SetGameLeaving(bool on);
bool IsGameLeaving();
// The tick the game last began to leave (or the session began).
std::uint32_t GameLeavingTick();
void SetGameLeavingTick(std::uint32_t tick);
// The last ping's round trip in ms.
std::uint32_t GetPingTime();
void SetPingTime(std::uint32_t ms);
// Forgets them all, as for a new game.
void SessionFlagsReset();

// The game ends with a reason: the session keeps the first and shows it. Without a hook
// only the quit flag is set.
void GameEndWithReason(int reason);
void SetGameEndHook(void (*end)(int reason));
