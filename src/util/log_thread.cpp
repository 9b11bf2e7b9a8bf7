// The log thread and its dated files. Producers take only the queue lock, and
// only to allocate and link; all disk work happens on "LogThread" under the file lock.
#include "util/log_thread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/memory.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "util/folders.h"
#include "util/transport/net_log.h"

namespace
{
constexpr int kRuleLength = 63;
// An idle thread still looks at its open files this often, to close idle ones.
constexpr DWORD LOG_IDLE_WAIT_MS = 50;
constexpr DWORD LOG_FLUSH_WAIT_MS = 1000;

struct LogRecord
{
    LogRecord* next;
    std::uint32_t size;
    std::uint32_t kind; // 1: a text line
    std::uint32_t withTime;
    SYSTEMTIME time;
    // the tag and the text follow, each with its terminator
    char* tag() { return reinterpret_cast<char*>(this + 1); }
};

struct LogSlot
{
    char name[LOG_TAG_SIZE];
    FILE* stream;
    DWORD openTick;
    DWORD writeTick;
    bool startupBannerPending;
    char path[LOG_PATH_SIZE];
};

struct LogState
{
    std::atomic<int> initialised;
    std::atomic<int> stopping;
    HANDLE thread;
    DWORD threadId;
    // The thread waits on `wake` (a line queued, a flush, the stop) instead of
    // polling; `drained` is set once every queued line is written, for LogFlush.
    HANDLE wake;
    HANDLE drained;
    LogRecord* head;
    LogRecord* tail;
    std::uint32_t count;
    std::uint32_t bytes;
    SYSTEMTIME start;
    char prefix[LOG_PATH_SIZE]; // the log folder and the product code
    char code[LOG_PATH_SIZE];   // the product code alone, for the next start
    LogSlot slots[LOG_FILE_SLOTS];
    DWORD lastCleanup;
    bool cleanedOnce;
    CRITICAL_SECTION queueLock;
    CRITICAL_SECTION fileLock;
    bool locksReady;
};
constinit LogState sLogState{};

void sEnsureLocks()
{
    if (sLogState.locksReady)
        return;
    InitializeCriticalSection(&sLogState.queueLock);
    InitializeCriticalSection(&sLogState.fileLock);
    std::snprintf(sLogState.prefix, sizeof sLogState.prefix, "Vr");
    std::snprintf(sLogState.code, sizeof sLogState.code, "Vr");
    sLogState.locksReady = true;
}

// The locks exist from static initialisation on, before any thread.
struct LogLocksInit
{
    LogLocksInit() { sEnsureLocks(); }
};
const LogLocksInit sLogLocksInit;

void sEnqueue(const char* tag, bool withTime, bool newline, const char* format, va_list args)
{
    if (sLogState.stopping || !sLogState.initialised)
        return;
    char text[LOG_LINE_SIZE];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    text[LOG_LINE_SIZE - 1] = '\0';
    std::size_t n = std::strlen(text);
    if (newline && n + 1 < LOG_LINE_SIZE)
    {
        text[n++] = '\n';
        text[n] = '\0';
    }
    const char* t = tag ? tag : "";
    std::size_t tagLength = std::strlen(t);
    // Checked here rather than on the log thread, so the failing caller is the one reported.
    MX_CHECK(tagLength < LOG_TAG_SIZE);
    std::size_t size = sizeof(LogRecord) + tagLength + 1 + n + 1;
    EnterCriticalSection(&sLogState.queueLock);
    auto* r = static_cast<LogRecord*>(ZMemAlloc(static_cast<std::uint32_t>(size), "", -2, ZMEM_ZERO));
    LeaveCriticalSection(&sLogState.queueLock);
    if (!r)
        return;
    r->size = static_cast<std::uint32_t>(size);
    r->kind = 1;
    r->withTime = withTime ? 1 : 0;
    GetLocalTime(&r->time);
    std::memcpy(r->tag(), t, tagLength + 1);
    std::memcpy(r->tag() + tagLength + 1, text, n + 1);
    EnterCriticalSection(&sLogState.queueLock);
    if (sLogState.tail)
        sLogState.tail->next = r;
    else
        sLogState.head = r;
    sLogState.tail = r;
    ++sLogState.count;
    sLogState.bytes += r->size;
    ResetEvent(sLogState.drained);
    LeaveCriticalSection(&sLogState.queueLock);
    SetEvent(sLogState.wake);
}

LogRecord* sPop()
{
    EnterCriticalSection(&sLogState.queueLock);
    LogRecord* r = sLogState.head;
    if (r)
    {
        sLogState.head = r->next;
        if (!sLogState.head)
            sLogState.tail = nullptr;
        --sLogState.count;
        sLogState.bytes -= r->size;
    }
    LeaveCriticalSection(&sLogState.queueLock);
    return r;
}

// Called by the thread once a record is written (or none was waiting): only then is
// everything queued so far on disk, which is what LogFlush waits for.
void sMarkDrainedIfEmpty()
{
    EnterCriticalSection(&sLogState.queueLock);
    if (!sLogState.head)
        SetEvent(sLogState.drained);
    LeaveCriticalSection(&sLogState.queueLock);
}

void sWriteRule(FILE* f)
{
    char rule[kRuleLength + 2];
    std::memset(rule, '-', kRuleLength);
    rule[kRuleLength] = '\n';
    rule[kRuleLength + 1] = '\0';
    std::fputs(rule, f);
}

void sBanner(FILE* f, bool startup)
{
    char computer[64] = {};
    DWORD size = sizeof computer;
    if (!GetComputerName(computer, &size))
        computer[0] = '\0';
    sWriteRule(f);
    if (startup)
    {
        const SYSTEMTIME& s = sLogState.start;
        std::fprintf(f, "%s Realm startup at %04d-%02d-%02d %02d:%02d:%02d.%03u\n", computer, s.wYear, s.wMonth,
                     s.wDay, s.wHour, s.wMinute, s.wSecond, static_cast<unsigned>(s.wMilliseconds));
    }
    else
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        std::fprintf(f, "%s %04d-%02d-%02d\n", computer, now.wYear, now.wMonth, now.wDay);
    }
    sWriteRule(f);
}

// Opens the slot's file of today in append mode; true when the file is new.
bool LogOpenDatedFile(LogSlot& slot)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    int n = std::snprintf(slot.path, sizeof slot.path, "%s%s%02d%02d%02d.txt", sLogState.prefix, slot.name,
                          now.wYear % 100, now.wMonth, now.wDay);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof slot.path)
    {
        slot.stream = nullptr; // a name that does not fit would be another file
        return false;
    }
    FILE* probe = FOpenWinPath(slot.path, "rb");
    bool isNew = probe == nullptr;
    if (probe)
        std::fclose(probe);
    slot.stream = FOpenWinPath(slot.path, "ab");
    return isNew;
}

FILE* sFileForTag(const char* tag, DWORD now)
{
    // The general log (empty tag) is slot 0; tagged logs share slots 1 to 19.
    bool general = tag[0] == '\0';
    int found = -1, firstEmpty = -1, oldestOpen = 1, oldestClosed = -1;
    for (int i = general ? 0 : 1; i < LOG_FILE_SLOTS; ++i)
    {
        LogSlot& s = sLogState.slots[i];
        if (std::strcmp(s.name, tag) == 0)
        {
            found = i;
            break;
        }
        if (!s.name[0])
        {
            if (firstEmpty < 0)
                firstEmpty = i;
        }
        else if (s.stream)
        {
            if (!sLogState.slots[oldestOpen].stream ||
                static_cast<LONG>(s.writeTick - sLogState.slots[oldestOpen].writeTick) < 0)
                oldestOpen = i;
        }
        else if (oldestClosed < 0 || static_cast<LONG>(s.writeTick - sLogState.slots[oldestClosed].writeTick) < 0)
        {
            oldestClosed = i;
        }
    }
    int pick = found >= 0 ? found : firstEmpty >= 0 ? firstEmpty : oldestClosed >= 0 ? oldestClosed : oldestOpen;
    LogSlot& slot = sLogState.slots[pick];
    if (found >= 0 && slot.stream)
        return slot.stream;
    if (slot.stream)
    {
        std::fclose(slot.stream);
        slot.stream = nullptr;
    }
    std::memcpy(slot.name, tag, std::strlen(tag) + 1);
    bool isNew = LogOpenDatedFile(slot);
    slot.openTick = slot.writeTick = now;
    if (!slot.stream)
        return nullptr;
    if (slot.startupBannerPending)
    {
        sBanner(slot.stream, true);
        slot.startupBannerPending = false;
    }
    else if (isNew)
    {
        sBanner(slot.stream, false);
    }
    return slot.stream;
}

void sWrite(LogRecord* r)
{
    DWORD now = GetTickCount();
    FILE* f = sFileForTag(r->tag(), now);
    if (!f)
        return;
    if (r->withTime)
        std::fprintf(f, "%02d:%02d:%02d.%03d  ", r->time.wHour, r->time.wMinute, r->time.wSecond,
                     r->time.wMilliseconds);
    const char* text = r->tag() + std::strlen(r->tag()) + 1;
    std::fputs(text, f);
    for (LogSlot& s : sLogState.slots)
        if (s.stream == f)
            s.writeTick = now;
}

void LogCloseIdleFiles()
{
    DWORD now = GetTickCount();
    for (LogSlot& s : sLogState.slots)
        if (s.stream && (now - s.openTick > LOG_OPEN_CLOSE_MS || now - s.writeTick >= LOG_IDLE_CLOSE_MS))
        {
            std::fclose(s.stream);
            s.stream = nullptr;
        }
}

// A file name ends with yymmdd.txt; the date decides whether it is about six days old.
bool LogIsOldName(const char* name, const FILETIME& now)
{
    std::size_t n = std::strlen(name);
    if (n <= 10)
        return false;
    int yy, mm, dd;
    if (std::sscanf(name + n - 10, "%2d%2d%2d", &yy, &mm, &dd) != 3)
        return false;
    SYSTEMTIME date = {};
    date.wYear = static_cast<WORD>(yy > 90 ? 1900 + yy : 2000 + yy);
    date.wMonth = static_cast<WORD>(mm);
    date.wDay = static_cast<WORD>(dd);
    FILETIME when;
    if (!SystemTimeToFileTime(&date, &when))
        return false;
    return now.dwHighDateTime >= when.dwHighDateTime &&
           now.dwHighDateTime - when.dwHighDateTime >= LOG_OLD_FILE_HIGH_WORDS;
}

void LogDailyCleanup()
{
    DWORD now = GetTickCount();
    if (sLogState.cleanedOnce && now - sLogState.lastCleanup < LOG_CLEANUP_PERIOD_MS)
        return;
    sLogState.cleanedOnce = true;
    sLogState.lastCleanup = now;
    // This runs on the log thread, which is what empties the queue, so it closes the files
    // without waiting for the queue as LogFlush would.
    for (LogSlot& s : sLogState.slots)
        if (s.stream)
        {
            std::fclose(s.stream);
            s.stream = nullptr;
        }
    LogDeleteOldFiles();
}

DWORD sLogThread(void*)
{
    DWORD stopStart = 0;
    bool stopSeen = false;
    for (;;)
    {
        LogRecord* r = sPop();
        if (sLogState.stopping)
        {
            if (!stopSeen)
            {
                stopSeen = true;
                stopStart = GetTickCount();
            }
            if (!r || GetTickCount() - stopStart >= LOG_DRAIN_MS)
            {
                ZMemFree(r, "", -2, 0);
                break;
            }
        }
        if (!r)
        {
            sMarkDrainedIfEmpty();
            WaitForSingleObject(sLogState.wake, LOG_IDLE_WAIT_MS);
            EnterCriticalSection(&sLogState.fileLock);
            LogCloseIdleFiles();
            LogDailyCleanup();
            LeaveCriticalSection(&sLogState.fileLock);
            continue;
        }
        EnterCriticalSection(&sLogState.fileLock);
        if (r->kind == 1)
            sWrite(r);
        LeaveCriticalSection(&sLogState.fileLock);
        ZMemFree(r, "", -2, 0);
        sMarkDrainedIfEmpty();
        if (!sLogState.stopping)
        {
            Sleep(0);
            EnterCriticalSection(&sLogState.fileLock);
            LogCloseIdleFiles();
            LogDailyCleanup();
            LeaveCriticalSection(&sLogState.fileLock);
        }
    }
    // Whatever was written goes to disk before the thread ends.
    EnterCriticalSection(&sLogState.fileLock);
    for (LogSlot& s : sLogState.slots)
        if (s.stream)
        {
            std::fclose(s.stream);
            s.stream = nullptr;
        }
    LeaveCriticalSection(&sLogState.fileLock);
    return 1;
}
} // namespace

void LogInit()
{
    sEnsureLocks();
    if (sLogState.initialised)
        return;
    sLogState.stopping = 0;
    // The folder is looked up at every start: one found for an earlier run may be gone (the
    // data folder moved). Until a product code is set the files go there under the default code.
    char code[LOG_PATH_SIZE];
    std::memcpy(code, sLogState.code, sizeof code);
    LogSetFilePrefix(code);
    GetLocalTime(&sLogState.start);
    for (LogSlot& s : sLogState.slots)
    {
        s.startupBannerPending = true;
        s.path[0] = '\0';
    }
    if (!sLogState.wake)
        sLogState.wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!sLogState.drained)
        sLogState.drained = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    sLogState.thread = CreateNamedThread(nullptr, 0, sLogThread, nullptr, 0, &sLogState.threadId, "LogThread");
    if (sLogState.thread)
    {
        sLogState.initialised = 1;
        // The transport's lines go to the general log from now on.
        NetLogSetSink([](const char* line) { LogMessage("%s", line); });
    }
}

void LogShutdown()
{
    if (!sLogState.initialised)
        return;
    NetLogSetSink(nullptr);
    sLogState.stopping = 1;
    SetEvent(sLogState.wake);
    if (sLogState.thread)
    {
        WaitForSingleObject(sLogState.thread, 2 * LOG_DRAIN_MS);
        CloseHandle(sLogState.thread);
    }
    EnterCriticalSection(&sLogState.queueLock);
    while (LogRecord* r = sLogState.head)
    {
        sLogState.head = r->next;
        ZMemFree(r, "", -2, 0);
    }
    sLogState.tail = nullptr;
    sLogState.count = sLogState.bytes = 0;
    sLogState.thread = 0;
    sLogState.threadId = 0;
    sLogState.initialised = 0;
    sLogState.stopping = 0;
    LeaveCriticalSection(&sLogState.queueLock);
}

void LogMessage(const char* format, ...)
{
    MX_CHECK(format != nullptr);
    va_list args;
    va_start(args, format);
    sEnqueue(nullptr, true, true, format, args);
    va_end(args);
}

void LogTagged(const char* tag, const char* format, ...)
{
    MX_CHECK(format != nullptr);
    va_list args;
    va_start(args, format);
    sEnqueue(tag, true, true, format, args);
    va_end(args);
}

void LogTaggedRaw(const char* tag, const char* format, ...)
{
    MX_CHECK(format != nullptr);
    va_list args;
    va_start(args, format);
    sEnqueue(tag, false, false, format, args);
    va_end(args);
}

void LogFlush()
{
    MX_CHECK(sLogState.initialised);
    // The thread sets `drained` when it has written the last queued line.
    SetEvent(sLogState.wake);
    WaitForSingleObject(sLogState.drained, LOG_FLUSH_WAIT_MS);
    for (LogSlot& s : sLogState.slots)
    {
        EnterCriticalSection(&sLogState.fileLock);
        if (s.stream)
        {
            std::fclose(s.stream);
            s.stream = nullptr;
        }
        LeaveCriticalSection(&sLogState.fileLock);
    }
}

void LogFlushAll() { LogFlush(); }

int LogGetFolder(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 0;
    char marker[EMU_WIN_PATH_SIZE];
    if (MacFindFolder(EMU_FOLDER_APP_SUPPORT, TRUE, marker, sizeof marker) != MAC_NO_ERR)
        return 0;
    int n = std::snprintf(buffer, size, "%s%slogs\\", marker, marker[std::strlen(marker) - 1] == '\\' ? "" : "\\");
    if (n < 0 || static_cast<std::size_t>(n) >= size)
        return 0;
    return PathCreateDirectories(buffer);
}

void LogSetFilePrefix(const char* code)
{
    char folder[LOG_PATH_SIZE];
    if (!LogGetFolder(folder, sizeof folder))
        folder[0] = '\0';
    EnterCriticalSection(&sLogState.fileLock);
    std::snprintf(sLogState.code, sizeof sLogState.code, "%s", code ? code : "");
    std::snprintf(sLogState.prefix, sizeof sLogState.prefix, "%s%s", folder, sLogState.code);
    LeaveCriticalSection(&sLogState.fileLock);
}

void LogGetFilePaths(char (*paths)[LOG_PATH_SIZE], int count)
{
    EnterCriticalSection(&sLogState.fileLock);
    for (int i = 0; i < count && i < LOG_FILE_SLOTS; ++i)
        std::memcpy(paths[i], sLogState.slots[i].path, LOG_PATH_SIZE);
    LeaveCriticalSection(&sLogState.fileLock);
}

void LogDeleteOldFiles()
{
    char folder[LOG_PATH_SIZE];
    if (!LogGetFolder(folder, sizeof folder))
        return;
    SYSTEMTIME local;
    GetLocalTime(&local);
    local.wMilliseconds = 0;
    FILETIME now;
    if (!SystemTimeToFileTime(&local, &now))
        return;
    // The folder search takes a star only at one end, so the names are filtered here:
    // our dated logs start with "vr" in any case and end with ".txt".
    char pattern[LOG_PATH_SIZE + 8];
    std::snprintf(pattern, sizeof pattern, "%s*.txt", folder);
    WIN32_FIND_DATA data;
    HANDLE search = FindFirstFile(pattern, &data);
    if (!search)
        return;
    do
    {
        if ((data.cFileName[0] == 'v' || data.cFileName[0] == 'V') &&
            (data.cFileName[1] == 'r' || data.cFileName[1] == 'R') && LogIsOldName(data.cFileName, now))
        {
            char path[LOG_PATH_SIZE * 2];
            std::snprintf(path, sizeof path, "%s%s", folder, data.cFileName);
            DeleteFile(path);
        }
    } while (FindNextFile(search, &data));
    FindClose(search);
}
