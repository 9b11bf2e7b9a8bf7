// ExitProcess and its hook, and the Win32 emulation's own start and stop.
#pragma once

#include "platform/win32/win32_types.h"

using ExitProcessHookFn = void (*)(UINT exitCode);

void SetExitProcessHook(ExitProcessHookFn hook);
// Without a hook ends the process with exitCode; with one, calls it and returns.
void ExitProcess(UINT exitCode);

void Win32EmuStartup();
void Win32EmuShutdown();
HANDLE EmuGetAppInstance();
HANDLE EmuGetProcessHandle();

using UnusedCallbackFn = void (*)();
void SetUnusedCallback(UnusedCallbackFn callback);
