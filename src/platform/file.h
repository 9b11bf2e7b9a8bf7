// The Win32 file and folder calls over POSIX: files, folder searches,
// attributes, times, temporary files and disk space. Paths are the
// Windows-style paths of platform/path.h; results and last errors are Win32's.
#pragma once

#include "platform/win32/win32_types.h"

// Last errors of the file calls.
inline constexpr DWORD ERROR_INVALID_DRIVE = 15;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILE_INVALID = 1006;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD FILE_SHARE_WRITE = 2;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
// Asks for the resource fork; the host has none, so it is refused.
inline constexpr DWORD FILE_FLAG_RESOURCE_FORK = 0x00800000u;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 2;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 16;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 128;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// Writes go out in pieces of this size.
inline constexpr DWORD FILE_WRITE_PIECE = 262144;
// A read is tried this often within this time before it gives up with 0 bytes.
inline constexpr int FILE_READ_ATTEMPTS = 10;
inline constexpr DWORD FILE_READ_TIME_LIMIT_MS = 5000;
// A folder search keeps at most this many items.
inline constexpr int FOLDER_SEARCH_CAPACITY = 1000;
// Step between the numbers GetTempFileName tries.
inline constexpr DWORD TEMP_FILE_NAME_STEP = 104729;
// Modes of what the calls create; nothing is world-writable.
inline constexpr unsigned EMU_FILE_MODE = 0644;
inline constexpr unsigned EMU_FOLDER_MODE = 0755;

// The overlapped record is never supported; calls given one fail.
struct OVERLAPPED;

struct WIN32_FIND_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[260];
    char cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATA) == 320);

union ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
static_assert(sizeof(ULARGE_INTEGER) == 8);

// 0 on failure, never the all-ones value.
HANDLE CreateFile(const char* path, DWORD access, DWORD shareMode, const void* securityAttributes,
                  DWORD creationDisposition, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* countRead, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* countWritten, OVERLAPPED* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL FlushFileBuffers(HANDLE file);
// Cuts or extends the file to the current position.
BOOL SetEndOfFile(HANDLE file);
// The host descriptor of a file handle.
BOOL GetMacFileRefNum(HANDLE file, int* reference);

BOOL DeleteFile(const char* path);
BOOL MoveFile(const char* existingPath, const char* newPath);
BOOL CreateDirectory(const char* path, const void* securityAttributes);
BOOL RemoveDirectory(const char* path);
DWORD GetFileAttributes(const char* path);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

// 0 when the path has no marker, the folder does not resolve or nothing matches.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE search);

DWORD GetTempPath(DWORD size, char* buffer);
// out must hold EMU_WIN_PATH_SIZE characters.
UINT GetTempFileName(const char* folder, const char* prefix, UINT unique, char* out);

// Sizes in 64 bits.
BOOL GetDiskFreeSpaceEx(const char* path, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                        ULARGE_INTEGER* totalFree);
BOOL GetDiskFreeSpace(const char* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                      DWORD* totalClusters);
// Free bytes of the temporary-files volume, held at 0xFFFFFFFF when larger; 0 on failure.
DWORD GetAppVolumeFreeBytes();

// One item of a folder walk.
struct EmuCatalogInfo
{
    const char* folder; // host folder holding the item
    const char* name;
    BOOL isFolder;
    BOOL locked; // no write permission for the owner
    FILETIME creation;
    FILETIME modification;
    ULONGLONG dataLength;
};
// Set *stop to end the walk.
using MacWalkFolderFn = void (*)(const EmuCatalogInfo* info, BOOL* stop, void* userData);

// Calls back for each item of the folder named by path in byte order of names;
// a subfolder is entered while its depth (the folder's items are depth 0) stays
// below depthLimit. Result 0, or MAC_DIR_NF_ERR when the path is not a folder.
int MacWalkFolder(const char* path, int depthLimit, MacWalkFolderFn callback, void* userData);
int MacWalkFolderSpec(const struct FSSpec* spec, int depthLimit, MacWalkFolderFn callback, void* userData);

// Four-character codes new files would get. The host keeps no file types or
// creators, so they are recorded and reported but change nothing on disk.
void SetFileTypeOverrides(DWORD creator, DWORD type);
void GetFileTypeOverrides(DWORD* creator, DWORD* type);
DWORD FileTypeFromName(const char* name, DWORD* creator);
