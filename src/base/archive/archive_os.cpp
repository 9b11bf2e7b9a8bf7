// The file unit's few calls into the operating system, through the Win32 file
// calls of the platform layer: Windows-style paths, opened for shared reading.
#include <cstring>

#include "base/archive/archive_internal.h"
#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"

HANDLE ZFileOsOpenRead(const char* path)
{
    // The open resolves the path once and refuses missing files and folders itself, so no
    // look-up goes before it. Every way of not finding the file reads as "not found".
    HANDLE os =
        CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, 0);
    if (os == ZFILE_NO_OS_FILE)
    {
        const DWORD error = GetLastError();
        if (error == ERROR_BAD_PATHNAME || error == ERROR_PATH_NOT_FOUND)
            SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return os;
}

bool ZFileOsIsFile(const char* path)
{
    DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ZFileOsSize(HANDLE os, std::uint64_t* size)
{
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    DWORD low = GetFileSize(os, &high);
    if (low == 0 && GetLastError() != ERROR_SUCCESS)
        return false;
    *size = std::uint64_t(high) << 32 | low;
    return true;
}

bool ZFileOsRead(HANDLE os, std::int64_t position, void* destination, DWORD count, DWORD* got)
{
    *got = 0;
    // Archive positions are 32-bit, so the low part always carries them.
    if (position >= 0 && ZFileOsSeek(os, position, FILE_BEGIN) < 0)
        return false;
    return ReadFile(os, destination, count, got, nullptr);
}

std::int64_t ZFileOsSeek(HANDLE os, std::int64_t distance, DWORD method)
{
    if (distance < INT32_MIN || distance > INT32_MAX)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DWORD at = SetFilePointer(os, LONG(distance), nullptr, method);
    return at == INVALID_SET_FILE_POINTER ? -1 : std::int64_t(at);
}

void ZFileOsClose(HANDLE os)
{
    if (os != ZFILE_NO_OS_FILE)
        CloseHandle(os);
}
