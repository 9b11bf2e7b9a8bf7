// Log files: records in four locked buckets by handle, lines buffered per log
// and written when the buffer is three quarters full, on flush or on close.
#include "base/log.h"

#include <cstdio>
#include <cstring>

#include "base/error.h"
#include "base/registry.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/file.h"
#include "platform/heap.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/sync.h"

namespace
{
// Four-character codes of new log files, first character in the lowest byte.
constexpr DWORD sFourCc(const char (&c)[5])
{
    // The cast to unsigned char keeps a character above 127 from sign-extending over the higher
    // bytes. "txtt" becomes 0x74747874: 't' (0x74) lowest, 'x' (0x78) next, then the two last
    // 't's.
    return static_cast<DWORD>(static_cast<unsigned char>(c[0])) |
           static_cast<DWORD>(static_cast<unsigned char>(c[1])) << 8 |
           static_cast<DWORD>(static_cast<unsigned char>(c[2])) << 16 |
           static_cast<DWORD>(static_cast<unsigned char>(c[3])) << 24;
}
constexpr DWORD kLogCreator = sFourCc("txtt");
constexpr DWORD kLogType = sFourCc("ortt");

constexpr std::size_t kStampSize = 32;
constexpr std::size_t kMacPathTag = 8; // "\{MacPath"

// One open log. The buffer must stay the last member, because sFind clears a new record only up to
// the buffer's offset. Bytes at and past the buffered count are leftovers and are not to be read.
struct LogRecord
{
    HZLOG handle;
    LogRecord* next;
    char name[ZLOG_NAME_SIZE];
    HANDLE file;
    DWORD flags;
    DWORD buffered;
    DWORD lineEnd;
    std::int32_t indent;
    DWORD timeStamps;
    char buffer[ZLOG_BUFFER_SIZE];
};

// Lock order: a bucket lock may be held when folderLock or stampLock is taken, as a first line
// opens its file and stamps itself under its bucket lock. Code holding either of those two must
// not take a bucket lock, or two threads could wait for each other.
struct LogState
{
    bool initialised = false;
    CRITICAL_SECTION bucketLocks[ZLOG_BUCKETS] = {};
    CRITICAL_SECTION folderLock{};
    CRITICAL_SECTION stampLock{}; // the stamp cache is shared by every bucket
    LogRecord* buckets[ZLOG_BUCKETS] = {};
    // The first increment gives 1, which leaves handle 0 to mean no log.
    volatile LONG handleCounter = 0;
    DWORD stampTick = 0;
    bool stampValid = false;
    char stamp[kStampSize] = {};
    std::size_t stampLength = 0;
    bool debugOutput = false;
    DWORD options[2] = {};
};
// Constant-initialised: the log unit starts before dynamic initialisation reaches this file.
constinit LogState sLogState;

// Returns the record with its bucket lock held, or null with no lock held.
LogRecord* sFind(HZLOG handle, int* outBucket, bool create)
{
    *outBucket = -1;
    if (handle == 0 || !sLogState.initialised)
        return nullptr;
    // The mask works as a remainder only while ZLOG_BUCKETS is a power of two. Handles count up,
    // so neighbours land in different buckets: 5 goes to bucket 1, 6 to bucket 2.
    int bucket = static_cast<int>(handle & (ZLOG_BUCKETS - 1));
    EnterCriticalSection(&sLogState.bucketLocks[bucket]);
    // Walking the links rather than the records leaves link at the list's closing null when
    // nothing matches, which is where a new record is hung.
    LogRecord** link = &sLogState.buckets[bucket];
    for (; *link; link = &(*link)->next)
        if ((*link)->handle == handle)
        {
            *outBucket = bucket;
            return *link;
        }
    if (create)
    {
        auto* record =
            static_cast<LogRecord*>(VirtualAlloc(nullptr, sizeof(LogRecord), MEM_COMMIT, PAGE_READWRITE));
        if (record)
        {
            // The 64 KB buffer is left out of the clearing; a buffered count of 0 already makes
            // its contents meaningless.
            std::memset(record, 0, offsetof(LogRecord, buffer));
            record->handle = handle;
            *link = record;
            *outBucket = bucket;
            return record;
        }
    }
    // Not found, or no memory for a new record: the lock goes back here and outBucket is still -1,
    // so the caller has nothing to release.
    LeaveCriticalSection(&sLogState.bucketLocks[bucket]);
    return nullptr;
}

void sLeave(int bucket)
{
    if (bucket >= 0)
        LeaveCriticalSection(&sLogState.bucketLocks[bucket]);
}

// Turns the name into a full path, creates the folders on the way and opens the file. It needs no
// bucket lock: ZLogCreate calls it before a record exists, sEnsureOpen with the record's bucket
// locked.
bool sOpenFile(const char* name, HANDLE* out, DWORD flags)
{
    *out = 0;
    if (!name || !*name)
        return false;
    char path[ZLOG_NAME_SIZE];
    // A name with neither a drive nor a backslash goes beside the program: "game.log" with a
    // module at "C:\Game\game.exe" opens "C:\Game\game.log". A forward slash alone does not count,
    // so "logs/a.txt" lands below that folder too.
    if (name[1] != ':' && !std::strchr(name, '\\'))
    {
        char module[ZLOG_NAME_SIZE] = {};
        DWORD n = GetModuleFileName(GetModuleHandle(nullptr), module, sizeof module);
        module[n < sizeof module ? n : sizeof module - 1] = '\0';
        if (char* slash = std::strrchr(module, '\\'))
            *slash = '\0';
        // A path cut short would name another file, so truncation is refused.
        int written = std::snprintf(path, sizeof path, "%s\\%s", module, name);
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof path)
            return false;
    }
    else if (std::strlen(name) < sizeof path)
        std::memcpy(path, name, std::strlen(name) + 1);
    else
        return false;

    // Every folder of the path, first to last; failures are the file's to report.
    char folder[ZLOG_NAME_SIZE];
    std::snprintf(folder, sizeof folder, "%s", path);
    // The marker is not a folder, so the search for separators and the creation of folders both
    // begin behind it.
    std::size_t prefix = ZLogMacPathPrefixLength(folder);
    char* cut = nullptr;
    for (char* p = folder + prefix; *p; ++p)
        if (*p == '\\' || *p == '/')
            cut = p;
    if (cut)
    {
        // The last separator is kept, so that the loop below meets it and creates the innermost
        // folder as well. Only this copy is cut and has its slashes turned; the path handed to
        // CreateFile stays as it was.
        cut[1] = '\0';
        for (char* p = folder + prefix; *p; ++p)
            if (*p == '/')
                *p = '\\';
        EnterCriticalSection(&sLogState.folderLock);
        // Each separator is briefly replaced by a terminator, so "C:\Game\Logs\" is tried as "C:",
        // "C:\Game" and "C:\Game\Logs". A separator at the very start is passed over, since the
        // name before it would be empty.
        for (char* p = folder + prefix; *p; ++p)
        {
            if (*p != '\\' || p == folder + prefix)
                continue;
            *p = '\0';
            CreateDirectory(folder, nullptr);
            *p = '\\';
        }
        LeaveCriticalSection(&sLogState.folderLock);
    }

    // The type codes are process-wide, and logs of different buckets open at once: the folder lock
    // makes each save, set, create and restore one step, so no log restores another's codes.
    EnterCriticalSection(&sLogState.folderLock);
    DWORD oldCreator = 0, oldType = 0;
    GetFileTypeOverrides(&oldCreator, &oldType);
    SetFileTypeOverrides(kLogCreator, kLogType);
    // Appending keeps an existing file and moves to its end below; otherwise earlier contents are
    // discarded. The sharing flags let other handles read or write the file while the log holds
    // it.
    HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             (flags & ZLOG_APPEND) ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    SetFileTypeOverrides(oldCreator, oldType);
    LeaveCriticalSection(&sLogState.folderLock);
    if (file && (flags & ZLOG_APPEND))
        SetFilePointer(file, 0, nullptr, FILE_END);
    *out = file;
    return file != 0;
}

// Opens the file on the first line written, unless creation did so. The caller holds the bucket
// lock. A ZLOG_NO_FILE log has an empty name, which sOpenFile refuses at once, so its lines are
// dropped by the same path as those of a failed open.
bool sEnsureOpen(LogRecord* record)
{
    if (record->file)
        return true;
    if (sOpenFile(record->name, &record->file, record->flags))
        return true;
    // No second attempt: the log's lines are dropped from now on.
    record->name[0] = '\0';
    return false;
}

void sFlush(LogRecord* record)
{
    if (record->buffered == 0)
        return;
    if (record->file)
    {
        DWORD written = 0;
        WriteFile(record->file, record->buffer, record->buffered, &written, nullptr);
        FlushFileBuffers(record->file);
    }
    // The count is reset whatever the write returned, so the next line finds room.
    record->buffered = 0;
    record->lineEnd = 0;
}

// Copies what fits and drops the rest. The clamp keeps buffered at or below ZLOG_BUFFER_SIZE,
// without which the unsigned subtraction for the room would wrap.
void sAppendBytes(LogRecord* record, const char* bytes, std::size_t count)
{
    std::size_t room = ZLOG_BUFFER_SIZE - record->buffered;
    if (count > room)
        count = room;
    std::memcpy(record->buffer + record->buffered, bytes, count);
    record->buffered += static_cast<DWORD>(count);
}

void sAppendBlanks(LogRecord* record, std::size_t count)
{
    std::size_t room = ZLOG_BUFFER_SIZE - record->buffered;
    if (count > room)
        count = room;
    std::memset(record->buffer + record->buffered, ' ', count);
    record->buffered += static_cast<DWORD>(count);
}

// Lines written within one tick share a formatted stamp. When full is false, blanks of the stamp's
// width are written instead, which keeps the rows of a dump aligned under the stamped lines.
void sWriteStamp(LogRecord* record, bool full)
{
    if (!record->timeStamps)
        return;
    EnterCriticalSection(&sLogState.stampLock);
    DWORD tick = GetTickCount();
    // The tick alone cannot show that the cache is empty, since 0 is a valid tick count; hence the
    // separate flag.
    if (!sLogState.stampValid || tick != sLogState.stampTick)
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        int n = ZLogFormatStamp(now, sLogState.stamp, sizeof sLogState.stamp);
        sLogState.stampLength = n < 0 ? 0 : static_cast<std::size_t>(n);
        sLogState.stampTick = tick;
        sLogState.stampValid = true;
    }
    if (full)
        sAppendBytes(record, sLogState.stamp, sLogState.stampLength);
    else
        sAppendBlanks(record, sLogState.stampLength);
    LeaveCriticalSection(&sLogState.stampLock);
}

void sWriteIndent(LogRecord* record)
{
    // The limit applies only to what is written. The stored indent keeps its real value, so adding
    // 200 and later taking 200 away comes back to where it began. Zero or a negative indent writes
    // nothing.
    if (record->indent > 0)
        sAppendBlanks(
            record, static_cast<std::size_t>(record->indent < ZLOG_MAX_INDENT ? record->indent : ZLOG_MAX_INDENT));
}

// The line's end is recorded; a buffer three quarters full goes out.
void sEndLine(LogRecord* record, DWORD lineStart)
{
    if (sLogState.debugOutput)
    {
        // The buffered text has no terminator, so it is copied out for the debug output, at most
        // 4095 bytes of it. This must precede the flush below, which resets the count.
        char line[ZLOG_BUFFER_SIZE / 16];
        std::size_t length = record->buffered - lineStart;
        if (length >= sizeof line)
            length = sizeof line - 1;
        std::memcpy(line, record->buffer + lineStart, length);
        line[length] = '\0';
        OutputDebugStringStub(line);
    }
    record->lineEnd = record->buffered;
    // Flushing from 49152 bytes on leaves more than 16384 bytes free for the start of the next
    // line.
    if (record->buffered >= ZLOG_FLUSH_THRESHOLD)
        sFlush(record);
}
} // namespace

int ZLogFormatStamp(const SYSTEMTIME& time, char* buffer, std::size_t size)
{
    return std::snprintf(buffer, size, "%u/%u %02u:%02u:%02u.%03u  ", time.wMonth, time.wDay, time.wHour,
                         time.wMinute, time.wSecond, time.wMilliseconds);
}

std::size_t ZLogMacPathPrefixLength(const char* path)
{
    if (!path || _strnicmp(path, "\\{MacPath", kMacPathTag) != 0)
        return 0;
    const char* close = std::strchr(path + kMacPathTag, '}');
    if (!close)
        return 0;
    // For "\{MacPath}\Logs\a.txt" the brace is at index 9 and the result is 11, the start of
    // "Logs". With nothing behind the brace it is 10, so the caller lands on the terminator and
    // not past it.
    return static_cast<std::size_t>(close - path) + (close[1] ? 2 : 1);
}

void ZLogInit()
{
    if (sLogState.initialised)
        return;
    for (CRITICAL_SECTION& lock : sLogState.bucketLocks)
        InitializeCriticalSection(&lock);
    InitializeCriticalSection(&sLogState.folderLock);
    InitializeCriticalSection(&sLogState.stampLock);
    // Set last, because sFind enters a bucket lock as soon as it sees this flag.
    sLogState.initialised = true;
}

bool ZLogIsInitialised() { return sLogState.initialised; }

bool ZLogCreate(const char* name, DWORD flags, HZLOG* out)
{
    // A name cut to fit would open some other file.
    if (!out || !name || !*name || std::strlen(name) >= ZLOG_NAME_SIZE)
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!sLogState.initialised)
        return false;
    // With the name emptied and the open-now flag removed, the log gets a valid handle but no file
    // is ever tried.
    if (flags & ZLOG_NO_FILE)
    {
        name = "";
        flags &= ~ZLOG_OPEN_NOW;
    }
    HANDLE file = 0;
    // The file is opened before the record is made, so a failure leaves no half-made log behind.
    // Without ZLOG_OPEN_NOW the open waits for the first line, and a bad path goes unnoticed here.
    if ((flags & ZLOG_OPEN_NOW) && !sOpenFile(name, &file, flags))
        return false;
    HZLOG handle = static_cast<HZLOG>(InterlockedIncrement(&sLogState.handleCounter));
    int bucket;
    LogRecord* record = sFind(handle, &bucket, true);
    if (!record)
    {
        if (file)
            CloseHandle(file);
        return false;
    }
    *out = handle;
    record->file = file;
    std::snprintf(record->name, sizeof record->name, "%s", name);
    record->flags = flags;
    record->timeStamps = 1;
    record->indent = 0;
    sLeave(bucket);
    return true;
}

void ZLogClose(HZLOG log)
{
    int bucket;
    LogRecord* record = sFind(log, &bucket, false);
    if (!record)
        return;
    if (record->file)
    {
        // Only a log with an open file can hold buffered bytes, because the writers call
        // sEnsureOpen before they append.
        sFlush(record);
        CloseHandle(record->file);
        record->file = 0;
    }
    // The list is singly linked, so the link that points at the record has to be searched for
    // again. The bucket lock stays held until the record is freed, so no other thread can find it
    // meanwhile.
    for (LogRecord** link = &sLogState.buckets[bucket]; *link; link = &(*link)->next)
        if (*link == record)
        {
            *link = record->next;
            break;
        }
    VirtualFree(record, 0, MEM_RELEASE);
    sLeave(bucket);
}

void ZLogVPrintf(HZLOG log, const char* format, va_list args)
{
    int bucket;
    LogRecord* record = sFind(log, &bucket, false);
    if (!record)
        return;
    if (sEnsureOpen(record))
    {
        DWORD start = record->buffered;
        sWriteStamp(record, true);
        sWriteIndent(record);
        // The line's end always fits: a buffer three quarters full was flushed after the last line.
        std::size_t room = ZLOG_BUFFER_SIZE - record->buffered;
        if (room > 2)
        {
            // Two bytes are held back for the line's end. vsnprintf returns the length it wanted,
            // so a cut line counts as room - 3, the characters stored without the terminator. With
            // a 20-byte stamp in an empty buffer, room is 65516 and a 70000-character line keeps
            // 65513.
            int n = std::vsnprintf(record->buffer + record->buffered, room - 2, format, args);
            if (n > 0)
                record->buffered += static_cast<DWORD>(static_cast<std::size_t>(n) < room - 2 ? n : room - 3);
        }
        sAppendBytes(record, "\r\n", 2);
        sEndLine(record, start);
    }
    sLeave(bucket);
}

void ZLogPrintf(HZLOG log, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ZLogVPrintf(log, format, args);
    va_end(args);
}

void ZLogDump(HZLOG log, const void* data, DWORD size)
{
    int bucket;
    LogRecord* record = sFind(log, &bucket, false);
    if (!record)
        return;
    if (sEnsureOpen(record))
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        DWORD start = record->buffered;
        for (DWORD offset = 0; offset < size; offset += 8)
        {
            // A row needs at most 49 bytes: up to 10 for the offset, 28 for the hex columns, 9 for
            // the text and 2 for the line's end.
            char row[96];
            std::size_t n = 0;
            n += static_cast<std::size_t>(
                std::snprintf(row + n, sizeof row - n, "%04lx: ", static_cast<unsigned long>(offset)));
            for (DWORD i = 0; i < 8; ++i)
            {
                if (offset + i < size)
                    n += static_cast<std::size_t>(
                        std::snprintf(row + n, sizeof row - n, "%02x ", bytes[offset + i]));
                else
                {
                    // Past the end of the data, blanks as wide as a hex pair keep the text column
                    // in place. A 10-byte dump has two pairs and six such gaps in its second row.
                    std::memcpy(row + n, "   ", 3);
                    n += 3;
                }
                if (i == 3 || i == 7)
                {
                    std::memcpy(row + n, "  ", 2);
                    n += 2;
                }
            }
            for (DWORD i = 0; i < 8; ++i)
            {
                char c = ' ';
                if (offset + i < size)
                {
                    std::uint8_t b = bytes[offset + i];
                    c = (b >= 32 && b <= 126) ? static_cast<char>(b) : (b == 0 ? ' ' : '.');
                }
                row[n++] = c;
                if (i == 3)
                    row[n++] = ' ';
            }
            row[n++] = '\r';
            row[n++] = '\n';
            sWriteStamp(record, false);
            sWriteIndent(record);
            sAppendBytes(record, row, n);
            // No dump may overrun the buffer.
            if (record->buffered >= ZLOG_FLUSH_THRESHOLD)
            {
                sFlush(record);
                // The flush emptied the buffer, so the old start would lie beyond the count and
                // sEndLine's subtraction would wrap. The debug output therefore gets only the rows
                // after the last flush.
                start = 0;
            }
        }
        sEndLine(record, start);
    }
    sLeave(bucket);
}

std::int32_t ZLogSetIndent(HZLOG log, std::int32_t value)
{
    int bucket;
    LogRecord* record = sFind(log, &bucket, false);
    if (!record)
        return 0;
    // The old value is returned so that a caller can put it back; an unknown log gives 0.
    std::int32_t old = record->indent;
    record->indent = value;
    sLeave(bucket);
    return old;
}

std::int32_t ZLogAddIndent(HZLOG log, std::int32_t delta)
{
    int bucket;
    LogRecord* record = sFind(log, &bucket, false);
    if (!record)
        return 0;
    std::int32_t old = record->indent;
    record->indent = old + delta;
    sLeave(bucket);
    return old;
}

void ZLogSetTimeStamps(HZLOG log, bool on)
{
    int bucket;
    LogRecord* record = sFind(log, &bucket, false);
    if (!record)
        return;
    record->timeStamps = on ? 1 : 0;
    sLeave(bucket);
}

void ZLogFlushAll()
{
    if (!sLogState.initialised)
        return;
    for (int bucket = 0; bucket < ZLOG_BUCKETS; ++bucket)
    {
        EnterCriticalSection(&sLogState.bucketLocks[bucket]);
        for (LogRecord* record = sLogState.buckets[bucket]; record; record = record->next)
            if (record->file)
                sFlush(record);
        LeaveCriticalSection(&sLogState.bucketLocks[bucket]);
    }
}

void ZLogDestroy()
{
    if (!sLogState.initialised)
        return;
    ZLogFlushAll();
    for (int bucket = 0; bucket < ZLOG_BUCKETS; ++bucket)
    {
        EnterCriticalSection(&sLogState.bucketLocks[bucket]);
        while (LogRecord* record = sLogState.buckets[bucket])
        {
            // ZLogClose enters the bucket lock a second time, which a critical section allows its
            // owner. It also unlinks the head, and that is what ends this loop.
            ZLogClose(record->handle);
            ZErrReportLeak("HZLOG");
        }
        LeaveCriticalSection(&sLogState.bucketLocks[bucket]);
    }
    // Cleared before the locks are deleted, so that later calls turn back in sFind instead of
    // entering a deleted lock.
    sLogState.initialised = false;
    for (CRITICAL_SECTION& lock : sLogState.bucketLocks)
        DeleteCriticalSection(&lock);
    DeleteCriticalSection(&sLogState.folderLock);
    DeleteCriticalSection(&sLogState.stampLock);
}

void ZLogOpenDeferred(ZLogDeferred* deferred)
{
    if (!deferred || deferred->opened || !sLogState.initialised || !deferred->name[0])
        return;
    // Marked before the attempt, so a missing preference or a failed creation is not retried on
    // each use. The handle then keeps its earlier value.
    deferred->opened = 1;
    if (!deferred->nameFromPreferences)
    {
        ZLogCreate(deferred->name, 0, &deferred->log);
        return;
    }
    char name[ZLOG_NAME_SIZE];
    // Here the name is the preference key, and the log's real name is read from the value below
    // it.
    if (!deferred->valueName || !ZRegLoadString(deferred->name, deferred->valueName, 0, name, sizeof name) ||
        !name[0])
        return;
    if (ZLogCreate(name, 0, &deferred->log) && !deferred->keepTimeStamps)
        ZLogSetTimeStamps(deferred->log, false);
}

void ZLogSetOptions(DWORD first, DWORD second)
{
    sLogState.options[0] = first;
    sLogState.options[1] = second;
}

void ZLogSetDebugOutput(bool on) { sLogState.debugOutput = on; }
