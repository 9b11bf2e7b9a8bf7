// The file unit: archives opened with priorities into one search list, files
// opened by name from disk or from the archives, read, sought and loaded whole.
// Leans on base/archive/archive_format.h for the layout and base/archive/archive_sectors.cpp
// for the read path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32_types.h"

struct ZArchiveRecord;
struct ZFileRecord;
using HZARCHIVE = ZArchiveRecord*;
using HZFILE = ZFileRecord*;

// Win32's overlapped record: only the offset and the event are used.
struct ZFILEOVERLAPPED
{
    std::uintptr_t internal;
    std::uintptr_t internalHigh;
    DWORD offset;
    DWORD offsetHigh;
    HANDLE event;
};

// A queued read calls function when its last request is done, with the start of
// the caller's buffer and the bytes up to the end of what the last request read.
struct ZFILECOMPLETION;
using ZFileCompletionFn = void (*)(void* key, DWORD size, ZFILECOMPLETION* completion);
struct ZFILECOMPLETION
{
    ZFileCompletionFn function;
};

inline constexpr std::size_t ZFILE_PATH_SIZE = 260;
inline constexpr DWORD ZFILE_READ_AHEAD_SIZE = 4096;

// The base library's own error codes of this unit.
inline constexpr DWORD ZFILE_ERROR_NO_HEADER = 0x8510006Cu;
inline constexpr DWORD ZFILE_ERROR_CORRUPT = 0x85100083u;
// Win32 codes this unit sets besides 2, 6 and 87.
inline constexpr DWORD ZFILE_ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ZFILE_ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ZFILE_ERROR_FILE_INVALID = 1006;

// Open flags of ZFileOpenFileEx, ZFileExists and ZFileLoadFileEx.
inline constexpr DWORD ZFILE_OPEN_LOOSE = 0x1;      // a loose file under the base folder first
inline constexpr DWORD ZFILE_OPEN_LOOSE_LEAF = 0x2; // a loose file by the name's last component first
inline constexpr DWORD ZFILE_OPEN_OS_HANDLE = 0x4;  // hand back a raw OS handle
// Open flag of ZFileOpenArchive.
inline constexpr DWORD ZFILE_ARCHIVE_QUEUED = 0x2;

// Results of ZFileOpenFileEx and ZFileExists.
inline constexpr int ZFILE_FOUND_NONE = 0;
inline constexpr int ZFILE_FOUND_ARCHIVE = 1;
inline constexpr int ZFILE_FOUND_DISK = 2;

enum ZFileErrorMode : DWORD
{
    ZFILE_ERROR_MODE_FAIL = 0,
    ZFILE_ERROR_MODE_CALLBACK = 1,
    ZFILE_ERROR_MODE_REPORT = 2,
};
// Returns non-zero to retry the failed disk read.
using ZFileErrorCallback = BOOL (*)(const char* name, DWORD errorCode, DWORD attempt);

BOOL ZFileOpenArchive(const char* path, LONG priority, DWORD flags, HZARCHIVE* archive);
// Why this thread's last failed ZFileOpenArchive failed, for a message to a person: the file it
// tried (a host path where it resolves) and a short phrase such as "is missing", "is empty",
// "is truncated: 1000 of 5000 bytes" or "is damaged: it has no archive header".
void ZFileArchiveOpenFailure(char* path, std::size_t pathSize, char* reason, std::size_t reasonSize);
// The file an open archive was read from, as a host path where it resolves, for messages.
void ZFileArchiveHostPath(HZARCHIVE archive, char* path, std::size_t pathSize);
BOOL ZFileCloseArchive(HZARCHIVE archive);

// 0 on failure, 1 found in an archive, 2 found on disk. With flag 4 *file
// receives an OS file handle in HZFILE's place (see ZFileOsHandle).
int ZFileOpenFileEx(HZARCHIVE archive, const char* name, DWORD flags, HZFILE* file);
BOOL ZFileOpenFile(const char* name, HZFILE* file);
BOOL ZFileCloseFile(HZFILE file);
BOOL ZFileReadFile(HZFILE file, void* buffer, DWORD count, DWORD* read, ZFILEOVERLAPPED* overlapped);
BOOL ZFileReadFileEx(HZFILE file, void* buffer, DWORD count, DWORD* read, ZFILEOVERLAPPED* overlapped,
                     LONG priority, ZFILECOMPLETION* completion);
DWORD ZFileSetFilePointer(HZFILE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD ZFileGetFileSize(HZFILE file, DWORD* sizeHigh);
BOOL ZFileGetFileName(HZFILE file, char* buffer, DWORD size);
int ZFileExists(HZARCHIVE archive, const char* name, DWORD flags);

BOOL ZFileLoadFile(const char* name, void** buffer, DWORD* size, DWORD extra, ZFILEOVERLAPPED* overlapped);
BOOL ZFileLoadFileEx(HZARCHIVE archive, const char* name, void** buffer, DWORD* size, DWORD extra, DWORD flags,
                     ZFILEOVERLAPPED* overlapped);
BOOL ZFileUnloadFile(void* buffer);

BOOL ZFileSetBasePath(const char* path);
BOOL ZFileSetSearchFlags(DWORD flags);
BOOL ZFileSetErrorMode(DWORD mode, ZFileErrorCallback callback);
BOOL ZFileDestroy();

// The OS file handle that flag 4 handed back in place of an HZFILE; the caller closes it.
inline HANDLE ZFileOsHandle(HZFILE file) { return HANDLE(reinterpret_cast<std::uintptr_t>(file)); }
