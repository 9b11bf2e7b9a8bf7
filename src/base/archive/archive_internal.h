// Records and unit state of the file unit, shared by base/archive/archive.cpp (opening,
// the search list, the loaders) and base/archive/archive_sectors.cpp (the read path).
#pragma once

#include <cstdint>

#include "base/archive/archive.h"
#include "base/archive/archive_format.h"
#include "platform/sync.h"

// The OS file under an archive or a loose file. Kept to these few calls so the
// unit's reach into the operating system stays in one place (archive_os.cpp).
inline constexpr HANDLE ZFILE_NO_OS_FILE = 0;
HANDLE ZFileOsOpenRead(const char* path); // ZFILE_NO_OS_FILE with the last error set on failure
bool ZFileOsIsFile(const char* path);     // exists and is not a folder
bool ZFileOsSize(HANDLE os, std::uint64_t* size);
// Reads at position, or at the current OS position when position is negative.
bool ZFileOsRead(HANDLE os, std::int64_t position, void* destination, DWORD count, DWORD* got);
// Method 0 from the start, 1 from the current position, 2 from the end; -1 on failure.
std::int64_t ZFileOsSeek(HANDLE os, std::int64_t distance, DWORD method);
void ZFileOsClose(HANDLE os);

enum ZFileReadMode : DWORD
{
    ZFILE_READ_DIRECT = 0,
    ZFILE_READ_QUEUED = 1,
    ZFILE_READ_STREAMING = 2,
};

enum ZFileCrcState : DWORD
{
    ZFILE_CRC_OFF = 1,
    ZFILE_CRC_RUNNING = 2,
    ZFILE_CRC_COMPLETE = 4,
};

struct ZArchiveRecord
{
    ZArchiveRecord* prev;
    ZArchiveRecord* next;
    bool inSearchList;
    char path[ZFILE_PATH_SIZE];
    HANDLE os;
    DWORD readMode;
    LONG priority;
    // The one-sector cache.
    ZFileRecord* cacheOwner;
    DWORD cachePosition;
    DWORD cacheValid;
    DWORD sectorSize;
    BYTE* sectorBuffer;
    DWORD archiveStart;
    DWORD fileSize;
    ZOQHeader header;
    ZOQBlockEntry* blockTable;
    ZOQHashEntry* hashTable;
    DWORD references;
};

struct ZFileRecord
{
    ZFileRecord* prev;
    ZFileRecord* next;
    char name[ZFILE_PATH_SIZE];
    HANDLE os;               // loose files only
    ZArchiveRecord* archive; // archive files only
    ZOQBlockEntry* block;
    DWORD fileKey;
    DWORD position;
    DWORD sectorCount;
    DWORD* sectorOffsets; // sector count + 1 entries, sector-compressed files only
    bool sectorOffsetsLoaded;
    bool sectorOffsetsDamaged; // a bad table makes every read of the file deliver nothing
    bool streaming;
    BYTE* readAhead;
    DWORD readAheadConsumed;
    DWORD readAheadFilled;
    DWORD references;
    DWORD crcRunning;
    bool crcKnown;
    DWORD crcState;
    DWORD crcCovered;
};

struct ZFileUnitState
{
    CRITICAL_SECTION lock;
    CRITICAL_SECTION dclLock;
    ZArchiveRecord* archives; // search list, descending priority
    ZFileRecord* files;       // open files, newest first
    char basePath[ZFILE_PATH_SIZE];
    DWORD searchFlags;
    DWORD errorMode;
    ZFileErrorCallback errorCallback;
    DWORD lockDepth; // how often the holder of the lock has entered it
};

ZFileUnitState& ZFileState();

// Set by the read path when it refused damaged data; the top of the read reports it. One per thread,
// since the CD thread reads outside the unit's lock while callers read other archives under it.
inline thread_local bool tZFileReadCorrupt = false;

// The unit's lock, held for a scope.
struct ZFileLock
{
    ZFileLock()
    {
        EnterCriticalSection(&ZFileState().lock);
        ++ZFileState().lockDepth;
    }
    ~ZFileLock()
    {
        --ZFileState().lockDepth;
        LeaveCriticalSection(&ZFileState().lock);
    }
    ZFileLock(const ZFileLock&) = delete;
    ZFileLock& operator=(const ZFileLock&) = delete;
};

// A waiter for the CD thread leaves the lock however deep it holds it, and takes it back as deep.
DWORD ZFileLockReleaseAll();
void ZFileLockReacquire(DWORD depth);

// Drops a reference; the last one frees the file.
void ZFileReleaseFile(ZFileRecord* file);

// A log line of the file unit.
void ZFileLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The read path, under the unit's lock. The CD thread reads without the lock, so it passes scratch
// (one sector of the archive's size) and leaves the archive's one-sector cache alone.
DWORD ZFileReadThroughCache(ZFileRecord* file, DWORD position, BYTE* destination, DWORD count,
                            BYTE* scratch = nullptr);
// The CRC of a file read from start to end is finished once it covers the file.
void ZFileCrcFinishIfDone(ZFileRecord* file);
// False (logged, error 0x85100083) when a finished CRC differs from the archive's.
bool ZFileCrcMatches(ZFileRecord* file);
// The disk read under the unit's error mode; a short read fails with 38. got may be null.
bool ZFileDiskRead(HANDLE os, std::int64_t position, void* destination, DWORD count, const char* name,
                   DWORD* got = nullptr);
