// The header record the sprite cache keeps for each graphic file, plain or
// compressed: where each direction's bytes lie in the file. Read once per file.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr DWORD CEL_DATA_MAX_DIRECTIONS = 32;
inline constexpr DWORD CEL_DATA_NAME_SIZE = 32;
// What one header counts against the cel-data cache's budget.
inline constexpr DWORD CEL_DATA_HEADER_BYTES = 192;

inline constexpr DWORD CEL_DATA_STATUS_FAILED = 0x1; // missing or unreadable: not tried again
inline constexpr DWORD CEL_DATA_STATUS_COMPRESSED = 0x2;

struct CelDataHeader
{
    DWORD status;
    DWORD version;
    DWORD flags; // the plain file's flags word; the compressed file's tag
    DWORD encoding;
    DWORD reserved;
    DWORD directionCount;
    DWORD framesPerDirection;
    // Entry d: file offset of direction d's first byte; entry directionCount: the file size.
    DWORD directionOffset[CEL_DATA_MAX_DIRECTIONS + 1];
    char name[CEL_DATA_NAME_SIZE];
};
