// The Win32 module calls over the process handle: GetModuleHandle and GetModuleFileName.
#pragma once

#include "platform/win32_types.h"

inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_HANDLE_STATE = 1609;

// A null name gives the process handle. The result is not to be closed.
HMODULE GetModuleHandle(const char* name);
// The module's Windows-style path, or the process's when the module has no record.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
