// The file unit's few calls into the operating system: open for reading,
// positioned reads, sizes. Windows-style names (backslashes) become host paths.
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/archive_internal.h"
#include "platform/kernel_object.h"

namespace
{
std::string sHostPath(const char* path)
{
    std::string host(path);
    for (char& c : host)
        if (c == '\\')
            c = '/';
    return host;
}

// Codes not listed here all become ERROR_INVALID_PARAMETER, so a caller cannot tell them apart.
DWORD sWin32Error(int error)
{
    switch (error)
    {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}
} // namespace

int ZFileOsOpenRead(const char* path)
{
    // On POSIX systems open() with O_RDONLY also succeeds on a folder, so folders are refused here
    // first. Whatever makes the look-up fail reads as "not found".
    if (!ZFileOsIsFile(path))
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ZFILE_NO_OS_FILE;
    }
    int fd = ::open(sHostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        SetLastError(sWin32Error(errno));
        return ZFILE_NO_OS_FILE;
    }
    return fd;
}

bool ZFileOsIsFile(const char* path)
{
    struct stat st;
    // Follows symbolic links and accepts anything that is not a folder.
    return ::stat(sHostPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ZFileOsSize(int os, std::uint64_t* size)
{
    struct stat st;
    if (::fstat(os, &st) != 0)
    {
        SetLastError(sWin32Error(errno));
        return false;
    }
    *size = std::uint64_t(st.st_size);
    return true;
}

bool ZFileOsRead(int os, std::int64_t position, void* destination, DWORD count, DWORD* got)
{
    DWORD done = 0;
    // A negative position skips the seek, so the read goes on from the descriptor's current
    // offset.
    if (position >= 0 && ::lseek(os, position, SEEK_SET) < 0)
    {
        SetLastError(sWin32Error(errno));
        *got = 0;
        return false;
    }
    // read() may return fewer bytes than asked for, or be interrupted by a signal before any
    // arrive, so it is repeated until count is reached.
    while (done < count)
    {
        ssize_t n = ::read(os, static_cast<BYTE*>(destination) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            SetLastError(sWin32Error(errno));
            *got = done;
            return false;
        }
        // The end of the file is a success with got below count; the caller has to compare the
        // two.
        if (n == 0)
            break;
        done += DWORD(n);
    }
    *got = done;
    return true;
}

std::int64_t ZFileOsSeek(int os, std::int64_t distance, int whence)
{
    // The methods 0, 1 and 2 have the same values as SEEK_SET, SEEK_CUR and SEEK_END on Linux, so
    // they pass straight through.
    off_t at = ::lseek(os, distance, whence);
    if (at < 0)
        SetLastError(sWin32Error(errno));
    return at;
}

void ZFileOsClose(int os)
{
    if (os >= 0)
        ::close(os);
}

void ZFileOsAppFolder(char* buffer, std::size_t size)
{
    char exe[PATH_MAX];
    // readlink() adds no terminator, so one byte is kept free for it.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    buffer[0] = 0;
    if (n <= 0)
        return;
    exe[n] = 0;
    char* slash = std::strrchr(exe, '/');
    if (!slash)
        return;
    slash[1] = 0;
    for (char* p = exe; *p; ++p)
        if (*p == '/')
            *p = '\\';
    // A folder that does not fit with its terminator leaves the buffer an empty string.
    if (std::strlen(exe) < size)
        std::strcpy(buffer, exe);
}
