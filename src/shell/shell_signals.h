// SIGINT and SIGTERM are how a terminal, the session and a service manager end a program: a
// thread of their own takes them (blocked everywhere else) and asks the shell to quit the way the
// window's close does, so a game in progress saves and leaves. A main thread that does not take
// the request in time is ended by the signal as before.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t SHELL_SIGNAL_GRACE_MS = 5000;

// Blocks the two signals in the calling thread and in every thread it starts later, then starts
// the "Async Signal Handler" thread. Call it on the main thread before other threads start.
void ShellStartSignalThread();
void ShellStopSignalThread();
// True once when a signal asked to quit since the last call (the pump runs the quit command).
bool ShellTakeQuitSignal();
