// The host functions of the cutscene player that need only SDL: the events that
// skip a movie and the global mouse position. The renderer puts them into its
// host beside its own drawing, window and cursor functions.
#pragma once

#include "platform/win32/win32_types.h"

// Mask bits: 2 mouse-down, 4 mouse-up, 8 key-down, 16 key-up, 32 auto-key (a repeated key-down).
inline constexpr DWORD CUTSCENE_EVENT_MOUSE_DOWN = 2;
inline constexpr DWORD CUTSCENE_EVENT_MOUSE_UP = 4;
inline constexpr DWORD CUTSCENE_EVENT_KEY_DOWN = 8;
inline constexpr DWORD CUTSCENE_EVENT_KEY_UP = 16;
inline constexpr DWORD CUTSCENE_EVENT_AUTO_KEY = 32;

BOOL CutsceneSdlEventWaiting(DWORD mask);
// Drops the waiting events of the mask; every waiting event for a mask of 0xFFFF.
void CutsceneSdlDiscardEvents(DWORD mask);
void CutsceneSdlMousePosition(int* x, int* y);
