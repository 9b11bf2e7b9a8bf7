// The base library's log files: HZLOG handles, a 64 KB buffer per log,
// time-stamped and indented lines, and hex dumps. Leans on the Win32 file calls.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/win32/win32_types.h"

using HZLOG = DWORD;

inline constexpr DWORD ZLOG_OPEN_NOW = 1; // open the file at creation
inline constexpr DWORD ZLOG_NO_FILE = 2;  // the log has no file
inline constexpr DWORD ZLOG_APPEND = 4;   // append to an existing file

inline constexpr std::size_t ZLOG_NAME_SIZE = 260;
inline constexpr std::size_t ZLOG_BUFFER_SIZE = 65536;
// Buffered bytes that make a line or a dump row go out to the file.
inline constexpr DWORD ZLOG_FLUSH_THRESHOLD = 49152;
inline constexpr std::int32_t ZLOG_MAX_INDENT = 128;
inline constexpr int ZLOG_BUCKETS = 4;

// A log opened on first use, kept by its user.
struct ZLogDeferred
{
    DWORD opened;
    HZLOG log;
    DWORD keepTimeStamps;
    DWORD nameFromPreferences;
    char name[ZLOG_NAME_SIZE]; // the log's name, or the preference key holding it
    const char* valueName;     // preference value of the name
};

void ZLogInit();
bool ZLogIsInitialised();
bool ZLogCreate(const char* name, DWORD flags, HZLOG* out);
void ZLogClose(HZLOG log);
void ZLogPrintf(HZLOG log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ZLogVPrintf(HZLOG log, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void ZLogDump(HZLOG log, const void* data, DWORD size);
std::int32_t ZLogSetIndent(HZLOG log, std::int32_t value);
std::int32_t ZLogAddIndent(HZLOG log, std::int32_t delta);
void ZLogSetTimeStamps(HZLOG log, bool on);
void ZLogFlushAll();
void ZLogDestroy();
void ZLogOpenDeferred(ZLogDeferred* deferred);
void ZLogSetOptions(DWORD first, DWORD second);
// Library option 5: every line also goes to the debug output.
void ZLogSetDebugOutput(bool on);

// Internal, shared with the tests.
// The stamp of a line: "%u/%u %02u:%02u:%02u.%03u" and two blanks.
int ZLogFormatStamp(const SYSTEMTIME& time, char* buffer, std::size_t size);
// Length of a leading "\{MacPath..}\" marker (after the '}' and the character after it), else 0.
std::size_t ZLogMacPathPrefixLength(const char* path);
