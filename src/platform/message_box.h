// Modal alerts. Until the window layer exists the alert is a line on the
// error output, which is also what a headless run needs.
#pragma once

#include "platform/win32_types.h"

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr int IDOK = 1;

int MessageBox(HANDLE window, const char* text, const char* caption, UINT type);

// The debugger console: the process's error output.
void EmuDebuggerWrite(const char* text);
