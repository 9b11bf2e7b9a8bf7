// The data loaders' file helpers.
#include "util/vrhell_file.h"

#include <cstring>

#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
int sOpen(HZARCHIVE archive, const char* path, HZFILE* file)
{
    // With no archive named, the search flags of the file unit decide between disk and archives.
    if (!archive)
        return ZFileOpenFile(path, file);
    // ZFileOpenFileEx reports where the file was found, so the comparison turns that into the
    // nonzero-for-success answer both callers test.
    return ZFileOpenFileEx(archive, path, 0, file) != ZFILE_FOUND_NONE;
}
} // namespace

void* VrHellLoadFile(HZARCHIVE archive, const char* path, std::uint32_t* size)
{
    // Cleared first, so every failure return leaves the size at 0.
    if (size)
        *size = 0;
    HZFILE file = nullptr;
    if (!path || !sOpen(archive, path, &file))
    {
        LogMessage("Error opening file: %s", path ? path : "(null)");
        return nullptr;
    }
    const DWORD fileSize = ZFileGetFileSize(file, nullptr);
    // 0xFFFFFFFF is the failed size query. An empty file still gets a one-byte buffer, so null
    // keeps meaning failure and an empty file returns a buffer with size 0.
    void* data = fileSize != 0xFFFFFFFFu ? MEM_ALLOC(fileSize ? fileSize : 1, 0) : nullptr;
    DWORD read = 0;
    // A failed read is given a count that cannot match: for a 10-byte file, 11. The test after the
    // close then catches failed and short reads alike.
    if (data && !ZFileReadFile(file, data, fileSize, &read, nullptr))
        read = fileSize + 1;
    ZFileCloseFile(file);
    if (!data || read != fileSize)
    {
        if (data)
            MEM_FREE(data);
        LogMessage("Error reading file: %s", path);
        return nullptr;
    }
    if (size)
        *size = fileSize;
    return data;
}

int VrHellOpenFile(HZARCHIVE archive, const char* path, HZFILE* file, int quiet)
{
    if (file)
        *file = nullptr;
    if (path && file && sOpen(archive, path, file))
        return 1;
    // Quiet hides only a missing file; other open errors are still logged.
    if (!quiet || GetLastError() != ERROR_FILE_NOT_FOUND)
        LogMessage("Error opening file: %s", path ? path : "(null)");
    return 0;
}

void VrHellCloseFile(HZARCHIVE, HZFILE file)
{
    MX_CHECK(file != nullptr);
    ZFileCloseFile(file);
}

std::size_t VrHellStringLength(const char* text) { return std::strlen(text); }
