// Platform input: SDL events turned into the emulation's raw input. Mouse
// events become mouse messages with screen points, key events become raw key
// messages with the hardware key codes of the keyboard the game was written
// for, and application focus and quit requests become WM_ACTIVATEAPP and Alt+F4.
#pragma once

#include <SDL.h>

#include "platform/win32/win32_types.h"

// Hands one SDL event to the message state; true when it was turned into input.
BOOL EmuInjectPlatformEvent(const SDL_Event* event);
// Takes every waiting SDL event and injects it; with a pump hook installed, runs the hook instead.
void EmuPumpPlatformEvents();
// The shell's event pump stands in for the plain one, so every screen loop of the libraries below
// the shell pumps through it. Null puts the plain pump back.
using EmuPumpHookFn = void (*)();
void EmuSetPumpHook(EmuPumpHookFn hook);
// The hardware key code of an SDL scancode, 0xFF for none.
BYTE EmuScancodeToMacKey(SDL_Scancode scancode);
// Forgets button, lock and key state (for a new window, and for tests).
void EmuPlatformInputReset();
