/*
 * Keeps one diagnostic log file and a fixed table of profiling counters that can be dumped into
 * it. LoggingWrite is the ordinary way in: it needs an open file, takes the lock, and passes the
 * line to sWriteLine only when the flag is set. LoggingOpen writes its opening line through
 * sWrite, which skips the flag. File, flag and lock share one static state, and the lock lives
 * only between LoggingOpen and LoggingClose, so the file pointer is tested before the lock is
 * touched.
 */
#include "tables/common_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/clock.h"
#include "platform/path.h"
#include "platform/sync.h"

namespace
{
struct CommonLogState
{
    // Independent of the file: LoggingOpen called directly leaves it alone, so a log can be open
    // while LoggingWrite adds nothing to it.
    int enabled;
    FILE* file;
    CRITICAL_SECTION lock; // exists while the file is open
};
CommonLogState sCommonLogState;

// Leading dashes show nesting.
ProfCoreCounter sProfCounters[PROF_CORE_COUNTERS] = {
    {"Sample", 0, 0, 0},
    {"Server Loop", 0, 0, 0},
    {"Server Display", 0, 0, 0},
    {"Srv Process All Games", 0, 0, 0},
    {"-Srv Process Game", 0, 0, 0},
    {"-Srv Update Clients", 0, 0, 0},
    {"--Srv Process Units", 0, 0, 0},
    {"---Srv Player Do Mode", 0, 0, 0},
    {"---Srv Monster Do Mode", 0, 0, 0},
    {"----Srv Monster Awake", 0, 0, 0},
    {"----Srv Monster Run AI", 0, 0, 0},
    {"---Com Stats Calc All Outer", 0, 0, 0},
    {"----Com Stats Calc All Inner", 0, 0, 0},
    {"----Com Stats Calc All Test", 0, 0, 0},
    {"Srv Send All Msgs", 0, 0, 0},
    {"-Srv Send Client Packets", 0, 0, 0},
    {"Srv Process Msgs", 0, 0, 0},
    {"-Process Sys Message", 0, 0, 0},
    {"--Srv Join Game", 0, 0, 0},
    {"-Process Client Message", 0, 0, 0},
    {"--Srv Player Process Msg", 0, 0, 0},
    {"Com Find Path", 0, 0, 0},
    {"Com Path Step", 0, 0, 0},
};

// The file must be open and the lock held by the caller; neither is checked here.
void sWriteLine(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const char* file, int line,
                const char* format, va_list args)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[COMMON_LOG_LINE_MAX + 1];
    // used is the length snprintf wanted, which may exceed the buffer, so it is tested before each
    // further append. The time stamp takes 13 characters with its tab.
    int used = std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u\t", now.wHour, now.wMinute, now.wSecond,
                             now.wMilliseconds);
    // The precision keeps only the first 50 characters of the source name, and pads the line
    // number to five digits, so 42 prints as 00042.
    if (used >= 0 && used < COMMON_LOG_LINE_MAX)
        used += std::snprintf(text + used, sizeof text - used, "%01lu\t%01lu\t%01lu\t%02lu\t%.50s\t%.5lu\t",
                              static_cast<unsigned long>(a), static_cast<unsigned long>(b),
                              static_cast<unsigned long>(c), static_cast<unsigned long>(d), file ? file : "",
                              static_cast<unsigned long>(line));
    // A message too long for the remaining space is cut, and the line feed is written separately,
    // so a cut line still ends properly.
    if (used >= 0 && used < COMMON_LOG_LINE_MAX)
        std::vsnprintf(text + used, sizeof text - used, format, args);
    std::fputs(text, sCommonLogState.file);
    std::fputc('\n', sCommonLogState.file);
    std::fflush(sCommonLogState.file);
}

void sWrite(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const char* file, int line,
            const char* format, ...)
{
    va_list args;
    va_start(args, format);
    sWriteLine(a, b, c, d, file, line, format, args);
    va_end(args);
}
} // namespace

int LoggingEnable(int flag)
{
    sCommonLogState.enabled = flag;
    if (flag)
        return LoggingOpen(COMMON_LOG_FILE);
    return LoggingClose();
}

int LoggingOpen(const char* fileName)
{
    // An open log is kept and the new name ignored; changing files takes a LoggingClose first.
    if (sCommonLogState.file)
        return 1;
    FILE* file = FOpenWinPath(fileName, "wt");
    if (!file)
        return 0;
    sCommonLogState.file = file;
    InitializeCriticalSection(&sCommonLogState.lock);
    // The first line is written whether or not the flag is set.
    EnterCriticalSection(&sCommonLogState.lock);
    sWrite(1, 8, 2, 0x80000, __FILE__, __LINE__, "Log Started");
    LeaveCriticalSection(&sCommonLogState.lock);
    return 1;
}

int LoggingClose()
{
    if (!sCommonLogState.file)
        return 0;
    std::fclose(sCommonLogState.file);
    // With the pointer cleared, later writes return before reaching the deleted lock, and the next
    // LoggingOpen creates a new one.
    sCommonLogState.file = nullptr;
    DeleteCriticalSection(&sCommonLogState.lock);
    return 1;
}

void LoggingWrite(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const char* file, int line,
                  const char* format, ...)
{
    if (!sCommonLogState.file)
        return;
    EnterCriticalSection(&sCommonLogState.lock);
    if (sCommonLogState.enabled)
    {
        va_list args;
        va_start(args, format);
        sWriteLine(a, b, c, d, file, line, format, args);
        va_end(args);
    }
    else
    {
        // With the flag off the call adds no text and just pushes out what is buffered.
        std::fflush(sCommonLogState.file);
    }
    LeaveCriticalSection(&sCommonLogState.lock);
}

void ProfCoreDump()
{
    LARGE_INTEGER frequency = {};
    QueryPerformanceFrequency(&frequency);
    // Only the low 32 bits of the frequency are printed. The format ends in its own line feed and
    // sWriteLine adds another, which leaves an empty line before the counters.
    LoggingWrite(1, 2, 1, 0x80000, __FILE__, __LINE__, "PROFILING DUMP FREQUENCY %d:\n",
                 static_cast<int>(static_cast<std::uint32_t>(frequency.QuadPart)));
    for (const ProfCoreCounter& counter : sProfCounters)
        LoggingWrite(1, 2, 1, 0x80000, __FILE__, __LINE__, "FUNCTION: %30s, TIME %12d, COUNT %5d", counter.name,
                     static_cast<int>(counter.time), static_cast<int>(counter.count));
}

const ProfCoreCounter* ProfCoreGetCounters() { return sProfCounters; }
