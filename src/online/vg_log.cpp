/*
 * Writes formatted lines to one log file, opened on first use, and to an optional sink. The file
 * state and the sink live in one static object, and its critical section guards them in each
 * public function. Closing through VgLogControl clears the opened mark, so the next line or
 * indentation change opens the file again.
 */
#include "online/vg_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "platform/sync.h"
#include "util/log_thread.h"

namespace
{
constexpr const char* kLogName = "Vossgard Log";
constexpr std::size_t kLineSize = 512;

struct VgLogState
{
    // Made before main, so that every thread finds it ready.
    VgLogState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    bool opened = false;
    HZLOG log = 0;
    char path[ZLOG_NAME_SIZE] = {};
    void (*sink)(const char*) = nullptr;
};
VgLogState sLog;

// The caller holds the lock. The mark is set before the attempt, so a failed open is not tried
// again until VgLogControl(1) clears it.
bool sOpen()
{
    if (sLog.opened)
        return sLog.log != 0;
    sLog.opened = true;
    char folder[ZLOG_NAME_SIZE];
    if (!LogGetFolder(folder, sizeof folder))
        return false;
    const int n = std::snprintf(sLog.path, sizeof sLog.path, "%s%s", folder, kLogName);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof sLog.path || !ZLogCreate(sLog.path, ZLOG_APPEND, &sLog.log))
    {
        sLog.path[0] = '\0';
        sLog.log = 0;
        return false;
    }
    return true;
}
} // namespace

void VgLogPrintf(const char* format, ...)
{
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    // A longer line is cut to 511 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    line[kLineSize - 1] = '\0';
    EnterCriticalSection(&sLog.lock);
    if (sOpen())
        ZLogPrintf(sLog.log, "%s", line);
    // Called inside the lock, so lines reach the sink in the order the file gets them.
    if (sLog.sink)
        sLog.sink(line);
    LeaveCriticalSection(&sLog.lock);
}

int VgLogControl(int command, int value)
{
    int result = 0;
    EnterCriticalSection(&sLog.lock);
    if (command == 2)
    {
        if (sOpen())
            ZLogAddIndent(sLog.log, value);
    }
    else if (command == 1)
    {
        if (sLog.log)
            ZLogClose(sLog.log);
        sLog.log = 0;
        sLog.opened = false;
        result = 1;
    }
    LeaveCriticalSection(&sLog.lock);
    return result;
}

void VgLogPath(char* buffer, std::size_t size)
{
    EnterCriticalSection(&sLog.lock);
    std::snprintf(buffer, size, "%s", sLog.path);
    LeaveCriticalSection(&sLog.lock);
}

void VgLogSetSink(void (*sink)(const char* line))
{
    EnterCriticalSection(&sLog.lock);
    sLog.sink = sink;
    LeaveCriticalSection(&sLog.lock);
}
