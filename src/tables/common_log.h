// The common library's own diagnostic log, "vrlog.txt": one time-stamped line per
// call, flushed at once, separate from the utility library's log thread. The
// profiling dump writes the table of named timing counters into it.
#pragma once

#include <cstdint>

inline constexpr const char* COMMON_LOG_FILE = "vrlog.txt";
// A line before its LF holds at most this many characters.
inline constexpr int COMMON_LOG_LINE_MAX = 499;
inline constexpr int COMMON_LOG_SOURCE_MAX = 50;
inline constexpr int PROF_CORE_NAME_SIZE = 100;
inline constexpr int PROF_CORE_COUNTERS = 23;

struct ProfCoreCounter
{
    char name[PROF_CORE_NAME_SIZE];
    std::uint32_t time;
    std::uint32_t unused;
    std::uint32_t count;
};

// Stores the flag; non-zero opens the log, 0 closes it. The result of the open or close.
int LoggingEnable(int flag);
// 1 when a log is open or could be opened; writes its first line.
int LoggingOpen(const char* fileName);
int LoggingClose();
// One line, only while the log is open and enabled.
void LoggingWrite(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const char* file, int line,
                  const char* format, ...) __attribute__((format(printf, 7, 8)));
void ProfCoreDump();
const ProfCoreCounter* ProfCoreGetCounters();
