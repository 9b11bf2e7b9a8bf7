// The Win32 file and folder calls over POSIX descriptors. Paths resolve
// through platform/path.h; file and search handles are kernel objects.
#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"

namespace
{
constexpr DWORD ERROR_NO_MORE_FILES = 18;
// The time from 1601, where FILETIME starts, to 1970, where Unix time starts, in units of 100 ns.
constexpr std::uint64_t kUnixEpochUnits = 116444736000000000ull;
// GetTempFileName gives up after this many taken names.
constexpr int kTempNameAttempts = 65536;
// Includes the ending zero. FindFirstFile leaves out longer names, so the copies into the rows of
// this size always fit.
constexpr std::size_t kFindNameSize = 260;

struct FileState
{
    DWORD creatorOverride = 0;
    DWORD typeOverride = 0;
};
FileState sFileState;

// What a folder search owns: the folder and the matching names, in byte order.
struct FolderSearch
{
    // The next name to hand out. It only grows, from 0 up to count, where the search is over.
    int index;
    int count;
    char folder[EMU_POSIX_PATH_SIZE];
    char (*names)[kFindNameSize];
};

// Folds the host's many errors into the few Win32 codes used here. Anything not listed becomes
// ERROR_OPEN_FAILED, whatever the operation was, so callers with a better answer for some error
// test for it before coming here.
DWORD sMapErrno(int error)
{
    switch (error)
    {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_BAD_PATHNAME;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC:
    case EDQUOT:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return ERROR_NOT_READY;
    case ENXIO:
    case ENODEV:
        return ERROR_INVALID_DRIVE;
    default:
        return ERROR_OPEN_FAILED;
    }
}

// Turns seconds and nanoseconds since 1970 into 100 ns units since 1601: 1 s and 500 ns become
// 10000000 + 5 plus the epoch constant. Times before 1601 have no FILETIME form and are held at 0.
FILETIME sToFileTime(const struct timespec& ts)
{
    std::int64_t units = static_cast<std::int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 +
                         static_cast<std::int64_t>(kUnixEpochUnits);
    if (units < 0)
        units = 0;
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units));
    t.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units) >> 32);
    return t;
}

// The creation time where the host keeps one, else the modification time.
FILETIME sCreationTime(int dirfd, const char* path, const struct stat& st)
{
    struct statx sx;
    // An empty path means the item is dirfd itself, which is how GetFileTime asks about an open
    // file. The search and the walk pass AT_FDCWD and a full path instead.
    int flags = path[0] ? 0 : AT_EMPTY_PATH;
    // The call can succeed on a file system that keeps no birth time, so the mask must be tested
    // as well before the field is used.
    if (statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return sToFileTime(timespec{static_cast<time_t>(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec});
    return sToFileTime(st.st_mtim);
}

// The common gate for the calls that take a file handle: unknown handles, search handles and
// objects without a descriptor all give null, which the callers report as ERROR_INVALID_HANDLE.
KernelObject* sFileObject(HANDLE file)
{
    KernelObject* object = KernelObjectLookup(file);
    if (!object || object->kind != KERNEL_OBJECT_FILE || object->fileDescriptor < 0)
        return nullptr;
    return object;
}

// Resolves a path to a host path. Result 0 when the item exists, MAC_FNF_ERR
// when only the item is missing (its folder exists), else the failure.
int sResolve(const char* path, std::string* posix, FSSpec* spec, struct stat* st)
{
    FSSpec local;
    FSSpec* s = spec ? spec : &local;
    int r = WinPathToFSSpec(s, path, 0);
    if (r != MAC_NO_ERR && r != MAC_FNF_ERR)
        return r;
    // Missing, and without even a name: there is no item that could be created, so this counts as
    // a missing folder. Callers rely on MAC_FNF_ERR meaning that *posix is a usable path for a new
    // item.
    if (r == MAC_FNF_ERR && !s->name[0])
        return MAC_DIR_NF_ERR;
    char buffer[EMU_POSIX_PATH_SIZE];
    if (MacFSSpecToPosixPath(s, buffer, sizeof buffer) != MAC_NO_ERR)
        return MAC_PARAM_ERR;
    *posix = buffer;
    struct stat local_st;
    // The host has the last word on whether the item exists. *posix is already set at this point,
    // so MoveFile, CreateDirectory and GetTempFileName can create the item there after
    // MAC_FNF_ERR.
    if (stat(buffer, st ? st : &local_st) != 0)
        return errno == ENOENT ? MAC_FNF_ERR : MAC_DIR_NF_ERR;
    return MAC_NO_ERR;
}

// Names of the folder search filter; case is ignored everywhere.
bool sMatch(const char* pattern, const char* name)
{
    std::size_t p = std::strlen(pattern), n = std::strlen(name);
    // "*.*" takes every name, also those without a dot.
    if (p == 0 || std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0)
        return true;
    if (pattern[0] == '*')
    {
        // After a leading star only an extension is supported. Forms such as "*abc" or "*.*x"
        // match nothing.
        if (pattern[1] != '.' || pattern[2] == '*')
            return false;
        // For "*.txt" the suffix is the 4 characters ".txt", compared with the last 4 of the name.
        // The length test comes first, as a shorter name would put the pointer before its start.
        std::size_t suffix = p - 1;
        return n >= suffix && strcasecmp(name + n - suffix, pattern + 1) == 0;
    }
    // A trailing star makes a prefix: "save*" compares the first 4 characters. A star in the
    // middle of a pattern has no special meaning and is compared as a plain character.
    if (pattern[p - 1] == '*')
        return n >= p - 1 && strncasecmp(name, pattern, p - 1) == 0;
    return strcasecmp(name, pattern) == 0;
}

// Writes everything; on a host failure *written tells how much got out first.
bool sWriteAll(int fd, const BYTE* data, std::size_t count, std::size_t* written)
{
    *written = 0;
    while (*written < count)
    {
        ssize_t n = write(fd, data + *written, count - *written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure too; going on would loop without
        // progress.
        if (n <= 0)
            return false;
        *written += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to count bytes; false on a host failure. The end of the file is success.
bool sReadAll(int fd, BYTE* data, std::size_t count, std::size_t* got)
{
    *got = 0;
    // A short read is not the end: the loop goes on until the count is reached or read returns 0.
    // A result below count therefore means the end of the file.
    while (*got < count)
    {
        ssize_t n = read(fd, data + *got, count - *got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Works in three stages: the arguments become open flags, the path becomes a host path, and the
// opened descriptor is wrapped in a kernel object. Each failure sets the last error and returns 0,
// closing the descriptor if it was already open.
HANDLE CreateFile(const char* path, DWORD access, DWORD shareMode, const void* securityAttributes,
                  DWORD creationDisposition, DWORD flags, HANDLE templateFile)
{
    (void)shareMode; // the host takes no share locks: every open is shared read-write
    if (templateFile || securityAttributes || (flags & FILE_FLAG_OVERLAPPED))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & FILE_FLAG_RESOURCE_FORK)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    int mode;
    // Access must be exactly one of the three combinations. Additional bits, or none, are refused
    // instead of being ignored.
    if (access == (GENERIC_READ | GENERIC_WRITE))
        mode = O_RDWR;
    else if (access == GENERIC_READ)
        mode = O_RDONLY;
    else if (access == GENERIC_WRITE)
        mode = O_WRONLY;
    else
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (creationDisposition)
    {
    case CREATE_NEW:
        // O_EXCL lets the host test and create in one step, so CREATE_NEW cannot take over a file
        // that another process makes at the same moment.
        mode |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        mode |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        mode |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        mode |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // TRUNCATE_EXISTING and CREATE_ALWAYS both arrive here with O_TRUNC set, so a read-only
    // request with either is refused before the path is touched.
    if ((mode & O_TRUNC) && (mode & O_ACCMODE) == O_RDONLY)
    {
        // Cutting a file needs write access.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    // A missing file still resolves to a location for a new one.
    FSSpec spec;
    int r = WinPathToFSSpec(&spec, path, 0);
    if (r != MAC_NO_ERR && r != MAC_FNF_ERR)
    {
        SetLastError(r == MAC_DIR_NF_ERR || r == MAC_PARAM_ERR ? ERROR_BAD_PATHNAME : ERROR_OPEN_FAILED);
        return 0;
    }
    if (!spec.name[0])
    {
        SetLastError(ERROR_FILE_NOT_FOUND); // a folder is not a file
        return 0;
    }
    char posix[EMU_POSIX_PATH_SIZE];
    if (MacFSSpecToPosixPath(&spec, posix, sizeof posix) != MAC_NO_ERR)
    {
        SetLastError(ERROR_BAD_PATHNAME);
        return 0;
    }
    // Non-blocking only for the open itself, so that a pipe in the file's place cannot hang us.
    int fd = open(posix, mode | O_CLOEXEC | O_NONBLOCK, EMU_FILE_MODE);
    if (fd < 0)
    {
        // The host reports a folder opened for writing as EISDIR. It gets the same code as a path
        // without a name and as an item that is not a regular file, so folders look alike
        // whichever test finds them.
        SetLastError(errno == EISDIR ? ERROR_FILE_NOT_FOUND : sMapErrno(errno));
        return 0;
    }
    struct stat st;
    // Tested on the descriptor rather than on the path, so the answer is about the very item that
    // was opened. Folders, pipes and devices are turned away here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // From here on reads and writes use the ordinary blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    HANDLE handle = KernelObjectCreate(KERNEL_OBJECT_FILE);
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
    {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The descriptor now belongs to the object, and the failure paths above no longer apply. The
    // path is copied because posix lives on this call's stack.
    object->fileDescriptor = fd;
    std::size_t n = std::strlen(posix) + 1;
    object->filePath = static_cast<char*>(EmuMemAllocOrExit(n, false));
    std::memcpy(object->filePath, posix, n);
    object->flushOnClose = (access & GENERIC_WRITE) ? 1 : 0;
    object->resourceFork = 0;
    return handle;
}

// Unlike WriteFile, this needs countRead, as it is the only sign of a short read. At the end of
// the file the call succeeds with a count of 0.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* countRead, OVERLAPPED* overlapped)
{
    if (countRead)
        *countRead = 0;
    if (overlapped)
    {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    KernelObject* object = sFileObject(file);
    if (!object || !countRead || (!buffer && count))
    {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    int fd = object->fileDescriptor;
    // Remembered because a failed attempt may have moved the position. Each retry goes back here,
    // so it reads the same bytes into the same place in the buffer.
    off_t start = lseek(fd, 0, SEEK_CUR);
    if (start < 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Retries are bounded both by number and by time, so neither quick failures nor slow ones can
    // hold the caller for long between attempts.
    DWORD began = GetTickCount();
    for (int attempt = 0; attempt < FILE_READ_ATTEMPTS && GetTickCount() - began < FILE_READ_TIME_LIMIT_MS;
         ++attempt)
    {
        // Kept apart from *countRead, so the bytes of a failed attempt are never reported.
        std::size_t got;
        if (sReadAll(fd, static_cast<BYTE*>(buffer), count, &got))
        {
            *countRead = static_cast<DWORD>(got);
            return TRUE;
        }
        if (lseek(fd, start, SEEK_SET) < 0)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // A read that keeps failing gives nothing, not a failure.
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* countWritten, OVERLAPPED* overlapped)
{
    if (countWritten)
        *countWritten = 0;
    if (overlapped)
    {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    KernelObject* object = sFileObject(file);
    if (!object || (!buffer && count))
    {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const BYTE* data = static_cast<const BYTE*>(buffer);
    DWORD done = 0;
    while (done < count)
    {
        // The data goes out in pieces of at most FILE_WRITE_PIECE bytes, and done counts only
        // whole pieces. On a failure the part written from the current piece is added to it. A
        // count of 0 skips the loop and succeeds.
        DWORD piece = std::min<DWORD>(count - done, FILE_WRITE_PIECE);
        std::size_t written;
        if (!sWriteAll(object->fileDescriptor, data + done, piece, &written))
        {
            // What reached the file counts, the failing piece's first part included.
            if (countWritten)
                *countWritten = done + static_cast<DWORD>(written);
            SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        done += piece;
    }
    if (countWritten)
        *countWritten = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    // Distances are 32-bit signed values: a high part other than 0 is refused on the way in. On
    // the way out the same variable receives the upper half of the new position.
    if (distanceHigh && *distanceHigh != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    KernelObject* object = sFileObject(file);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int fd = object->fileDescriptor;
    struct stat st;
    off_t current = lseek(fd, 0, SEEK_CUR);
    if (current < 0 || fstat(fd, &st) != 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // With a file of 100 bytes, FILE_END and -30 give 70, while FILE_BEGIN and 250 give 250 and
    // grow the file to that size. An unknown method counts from 0.
    std::int64_t base = method == FILE_CURRENT ? current : method == FILE_END ? st.st_size : 0;
    std::int64_t target = base + distance;
    // Tested before anything changes, so a refused move leaves both the position and the file as
    // they were.
    if (target < 0)
    {
        SetLastError(ERROR_INVALID_DATA);
        return INVALID_SET_FILE_POINTER;
    }
    // Moving past the end grows the file to there; an unknown method only moves.
    bool known = method == FILE_BEGIN || method == FILE_CURRENT || method == FILE_END;
    // Growing comes before the move. On a handle opened only for reading the host refuses to grow
    // the file, so the call fails and the position stays.
    if (known && target > st.st_size && ftruncate(fd, target) != 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(fd, target, SEEK_SET) < 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(target >> 32);
    return static_cast<DWORD>(target);
}

// A size of 5 GiB (0x140000000) gives 1 in sizeHigh and 0x40000000 as the result. An empty file
// and a failure both return 0; only the failure sets the last error.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh)
{
    KernelObject* object = sFileObject(file);
    struct stat st;
    if (!object || fstat(object->fileDescriptor, &st) != 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE file)
{
    KernelObject* object = sFileObject(file);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return fsync(object->fileDescriptor) == 0 ? TRUE : FALSE;
}

// Makes the current position the file's length, so SetFilePointer normally comes first. Data past
// the position is cut off; a position past the end extends the file.
BOOL SetEndOfFile(HANDLE file)
{
    KernelObject* object = sFileObject(file);
    // A bad handle is given the position -1, so that it and a failed seek share one error path.
    off_t position = object ? lseek(object->fileDescriptor, 0, SEEK_CUR) : -1;
    if (position < 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (ftruncate(object->fileDescriptor, position) != 0)
    {
        SetLastError(sMapErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Hands out the descriptor itself, not a duplicate. The kernel object goes on using it, so it must
// not be closed through this number.
BOOL GetMacFileRefNum(HANDLE file, int* reference)
{
    KernelObject* object = sFileObject(file);
    if (reference)
        *reference = object ? object->fileDescriptor : 0;
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(const char* path)
{
    std::string posix;
    struct stat st;
    if (sResolve(path, &posix, nullptr, &st) != MAC_NO_ERR)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Both kinds of refusal leave the folder untouched; RemoveDirectory is the call for folders.
    if (S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_INVALID_HANDLE); // the host refuses to delete a folder as a file
        return FALSE;
    }
    // A read-only (locked) file is deleted all the same, as the folder allows.
    if (unlink(posix.c_str()) != 0)
    {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFile(const char* existingPath, const char* newPath)
{
    std::string from, to;
    struct stat st;
    if (sResolve(existingPath, &from, nullptr, &st) != MAC_NO_ERR)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The target must be missing while its folder exists, which is just what MAC_FNF_ERR says. An
    // existing target and a bad folder get separate error codes.
    int r = sResolve(newPath, &to, nullptr, nullptr);
    if (r == MAC_NO_ERR)
    {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (r != MAC_FNF_ERR)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Refuses to replace an item that appeared since the check.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    {
        SetLastError(sMapErrno(errno));
        return FALSE;
    }
    // The cached trees still know the folder under its old name, so they are dropped. st was
    // filled before the rename and still describes the moved item. A moved file needs no flush.
    if (S_ISDIR(st.st_mode))
        PathCacheFlush();
    return TRUE;
}

BOOL CreateDirectory(const char* path, const void* securityAttributes)
{
    (void)securityAttributes;
    if (!path || !path[0] || (IsMacPath(path) && !path[MAC_PATH_MARKER_LENGTH]))
        return TRUE; // nothing named: nothing to make
    std::string text = path;
    // With a trailing separator the path would stand for a location without a name, and there
    // would be nothing to create. The length test keeps a lone separator.
    while (text.size() > 1 && IsPathSeparator(text.back()))
        text.pop_back();
    std::string posix;
    struct stat st;
    int r = sResolve(text.c_str(), &posix, nullptr, &st);
    BOOL result;
    if (r == MAC_NO_ERR)
    {
        // An existing folder is a success, but the last error still says ERROR_ALREADY_EXISTS, so
        // a caller can tell it from a new one. An existing file of that name is a failure.
        SetLastError(ERROR_ALREADY_EXISTS);
        result = S_ISDIR(st.st_mode) ? TRUE : FALSE;
    }
    else if (r != MAC_FNF_ERR)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        result = FALSE;
    }
    else if (mkdir(posix.c_str(), EMU_FOLDER_MODE) != 0)
    {
        SetLastError(sMapErrno(errno));
        result = FALSE;
    }
    else
    {
        result = TRUE;
    }
    // The cached trees do not know the new folder.
    PathCacheFlush();
    return result;
}

BOOL RemoveDirectory(const char* path)
{
    std::string text = path ? path : "";
    // Stops at the marker's length, so the closing backslash of a bare folder marker is not
    // stripped with the others.
    while (text.size() > MAC_PATH_MARKER_LENGTH && IsPathSeparator(text.back()))
        text.pop_back();
    std::string posix;
    struct stat st;
    FSSpec spec;
    // A path that is only a location, such as a bare marker, has no name in its spec and is
    // refused, so the standard folders themselves cannot be removed this way.
    if (sResolve(text.c_str(), &posix, &spec, &st) != MAC_NO_ERR || !spec.name[0])
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (rmdir(posix.c_str()) != 0)
    {
        // POSIX lets a host report a folder with contents by either of these two errors.
        SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : sMapErrno(errno));
        return FALSE;
    }
    PathCacheFlush();
    return TRUE;
}

DWORD GetFileAttributes(const char* path)
{
    std::string posix;
    struct stat st;
    FSSpec spec;
    int r = sResolve(path, &posix, &spec, &st);
    // A missing item and a missing folder are given the same code here; other failures to resolve
    // the path become ERROR_FILE_INVALID.
    if (r == MAC_FNF_ERR || r == MAC_DIR_NF_ERR)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (r != MAC_NO_ERR)
    {
        SetLastError(ERROR_FILE_INVALID);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY; // the host's form of a locked file
    // A folder named through a trailing separator is the location itself, without a name to test.
    if (spec.name[0] == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL stands for "no other attribute" and is never combined with one: a
    // plain file gives it, while a folder named ".x" gives directory and hidden.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    KernelObject* object = sFileObject(file);
    struct stat st;
    if (!object || fstat(object->fileDescriptor, &st) != 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Last access reports the modification time, as the catalog keeps no access time.
    if (creation)
        *creation = sCreationTime(object->fileDescriptor, "", st);
    if (lastAccess)
        *lastAccess = sToFileTime(st.st_mtim);
    if (lastWrite)
        *lastWrite = sToFileTime(st.st_mtim);
    return TRUE;
}

// Only notes the times in the object, and null pointers leave the earlier note in place. Until the
// handle closes, GetFileTime still reads the host's times and does not show the new ones.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    KernelObject* object = sFileObject(file);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Applied when the handle closes (see CloseHandle).
    if (creation)
        object->fileTimes[0] = *creation;
    if (lastAccess)
        object->fileTimes[1] = *lastAccess;
    if (lastWrite)
        object->fileTimes[2] = *lastWrite;
    return TRUE;
}

// Takes a sorted snapshot of the matching names, attaches it to a search object and returns the
// first entry. Files made later do not appear. The caller must end a successful search with
// FindClose, which frees the snapshot.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data)
{
    if (!pattern || !data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The folder part keeps its separator, so it resolves as the folder itself.
    std::string text = pattern;
    // "data\*.txt" is cut into the folder "data\" and the pattern "*.txt". Text without a
    // separator is all pattern, with an empty folder part.
    std::size_t cut = text.find_last_of("\\/");
    // A cut never falls inside the folder marker: it is moved to the marker's closing backslash at
    // index 12, so the whole marker stays in the folder part.
    if (IsMacPath(pattern) && cut < MAC_PATH_MARKER_LENGTH - 1)
        cut = MAC_PATH_MARKER_LENGTH - 1;
    std::string folderPart = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    std::string namePattern = cut == std::string::npos ? text : text.substr(cut + 1);

    FSSpec spec;
    char folder[EMU_POSIX_PATH_SIZE];
    struct stat st;
    if (WinPathToFSSpec(&spec, folderPart.c_str(), 0) != MAC_NO_ERR ||
        MacFSSpecToPosixPath(&spec, folder, sizeof folder) != MAC_NO_ERR || stat(folder, &st) != 0 ||
        !S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }

    std::vector<std::string> names;
    // A folder that cannot be opened is treated as empty: "*" still gives the parent entry, and
    // other patterns end in ERROR_FILE_NOT_FOUND.
    if (DIR* dir = opendir(folder))
    {
        while (dirent* entry = readdir(dir))
        {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (std::strlen(entry->d_name) < kFindNameSize && sMatch(namePattern.c_str(), entry->d_name))
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    // Byte order stands in for the platform's index order, and the capacity keeps the first items.
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<std::size_t>(FOLDER_SEARCH_CAPACITY))
        names.resize(FOLDER_SEARCH_CAPACITY);

    auto* search = static_cast<FolderSearch*>(EmuMemAllocOrExit(sizeof(FolderSearch), true));
    std::memcpy(search->folder, folder, std::strlen(folder) + 1);
    search->count = static_cast<int>(names.size());
    search->index = 0;
    // One allocation holds all the names as rows of kFindNameSize bytes, so FindClose has a single
    // pointer to free. It is null when nothing matched.
    search->names =
        names.empty()
            ? nullptr
            : static_cast<char(*)[kFindNameSize]>(EmuMemAllocOrExit(names.size() * kFindNameSize, false));
    for (std::size_t i = 0; i < names.size(); ++i)
        std::memcpy(search->names[i], names[i].c_str(), names[i].size() + 1);

    HANDLE handle = KernelObjectCreate(KERNEL_OBJECT_FIND);
    KernelObject* object = KernelObjectLookup(handle);
    // No object owns the snapshot yet, so it is freed here by hand. After searchState is set,
    // FindClose does that.
    if (!object)
    {
        EmuMemFree(search->names);
        EmuMemFree(search);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    object->searchState = search;

    // This entry does not use up a name: the index is still 0, and the next FindNextFile returns
    // the first real item. It also makes the search succeed in an empty folder.
    if (namePattern == "*" || namePattern == "*.*")
    {
        // The listing starts with a made-up parent entry.
        std::memset(data, 0, sizeof *data);
        std::memcpy(data->cFileName, "..", 3);
        data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        return handle;
    }
    // The first real entry comes through the same code as the later ones. The error is set after
    // FindClose, so the caller sees ERROR_FILE_NOT_FOUND and not the ERROR_NO_MORE_FILES left by
    // the failed step.
    if (!FindNextFile(handle, data))
    {
        FindClose(handle);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return handle;
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* data)
{
    KernelObject* object = KernelObjectLookup(handle);
    if (!object || object->kind != KERNEL_OBJECT_FIND || !object->searchState || !data)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* search = static_cast<FolderSearch*>(object->searchState);
    while (search->index < search->count)
    {
        // The index moves on before the item is looked at, so a name that has vanished is passed
        // over once and not tried again.
        const char* name = search->names[search->index++];
        // Only the root folder "/" has nothing at index 1. It gets no second separator: "/" and
        // "a" give "/a", while "/home" and "a" give "/home/a".
        std::string path = std::string(search->folder) + (search->folder[1] ? "/" : "") + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue; // gone since the search began
        // Clears what the last entry left, as the attributes below are added bit by bit and a
        // folder's size fields are not written at all.
        std::memset(data, 0, sizeof *data);
        std::memcpy(data->cFileName, name, std::strlen(name) + 1);
        if (S_ISDIR(st.st_mode))
            data->dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
        if (name[0] == '.')
            data->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
        data->ftCreationTime = sCreationTime(AT_FDCWD, path.c_str(), st);
        data->ftLastAccessTime = sToFileTime(st.st_mtim);
        data->ftLastWriteTime = sToFileTime(st.st_mtim);
        if (!S_ISDIR(st.st_mode))
        {
            std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
            data->nFileSizeLow = static_cast<DWORD>(size);
            data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        }
        return TRUE;
    }
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE handle)
{
    KernelObject* object = KernelObjectLookup(handle);
    if (!object || object->kind != KERNEL_OBJECT_FIND)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (auto* search = static_cast<FolderSearch*>(object->searchState))
    {
        EmuMemFree(search->names);
        EmuMemFree(search);
    }
    // FindNextFile refuses an object without a search state, so the freed snapshot cannot be
    // reached through it any more.
    object->searchState = nullptr;
    KernelObjectRelease(handle);
    return TRUE;
}

// The result is the length without the ending zero, and 0 means failure. A buffer under 40 bytes
// is refused without being touched; after a failed look-up it holds an empty string.
DWORD GetTempPath(DWORD size, char* buffer)
{
    if (!buffer || size < 40)
        return 0;
    if (MacFindFolder(EMU_FOLDER_TEMPORARY, TRUE, buffer, size) != MAC_NO_ERR)
    {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<DWORD>(std::strlen(buffer));
}

// With a number given, this only builds a name; with 0 it finds a free name and creates an empty
// file to hold it. In the second case out must have room for EMU_WIN_PATH_SIZE characters.
UINT GetTempFileName(const char* folder, const char* prefix, UINT unique, char* out)
{
    if (!folder || !out)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string base = folder;
    if (base.empty() || !IsPathSeparator(base.back()))
        base += '\\';
    base += prefix ? prefix : "";
    char text[EMU_WIN_PATH_SIZE];
    // Eight hexadecimal digits follow the prefix: folder "T", prefix "ab" and number 0x1F give
    // "T\ab0000001F". Whether such a file exists is not looked up.
    if (unique != 0)
    {
        // The name alone: no file is made.
        int n = std::snprintf(text, sizeof text, "%s%08X", base.c_str(), unique);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof text)
        {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(out, text, static_cast<std::size_t>(n) + 1);
        return static_cast<UINT>(n);
    }
    // Ticks of 1/60 s, as the numbers began on the platform.
    DWORD number = static_cast<DWORD>(std::uint64_t(GetTickCount()) * 60 / 1000);
    // 10000 ms are 600 ticks, or 258 in hexadecimal, so the first try ends in "258.TMP". Each
    // taken name adds TEMP_FILE_NAME_STEP to the number.
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt, number += TEMP_FILE_NAME_STEP)
    {
        int n = std::snprintf(text, sizeof text, "%s%X.TMP", base.c_str(), number);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof text)
            break;
        std::string posix;
        FSSpec spec;
        int r = sResolve(text, &posix, &spec, nullptr);
        if (r == MAC_NO_ERR)
            continue;
        // Only a taken name is worth another number. A bad folder would fail for each of them, so
        // the loop ends at once.
        if (r != MAC_FNF_ERR)
            break;
        // O_EXCL: a name taken by another process since the look-up is skipped, not shared.
        int fd = open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, EMU_FILE_MODE);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            break;
        }
        // The empty file stays behind and keeps the name reserved until the caller opens it.
        close(fd);
        // The result is built back from the resolved spec, so its spelling may differ from the
        // folder text passed in.
        if (FSSpecToWinPathOfSpec(out, EMU_WIN_PATH_SIZE, &spec) != MAC_NO_ERR)
            break;
        return static_cast<UINT>(std::strlen(out));
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

namespace
{
// The volume of a path whose item need not exist yet.
bool sVolumeOf(const char* path, struct statvfs* vfs)
{
    std::string posix;
    FSSpec spec;
    int r = sResolve(path ? path : "", &posix, &spec, nullptr);
    // statvfs needs something that exists, so for a missing item the question goes to its folder,
    // which is on the volume where the item would be made.
    if (r == MAC_FNF_ERR)
        posix = spec.folder;
    else if (r != MAC_NO_ERR)
        return false;
    return statvfs(posix.c_str(), vfs) == 0;
}
} // namespace

BOOL GetDiskFreeSpaceEx(const char* path, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                        ULARGE_INTEGER* totalFree)
{
    struct statvfs vfs;
    if (!sVolumeOf(path, &vfs))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The block counts of statvfs are in units of f_frsize; f_bsize serves only when a file system
    // leaves that at 0. freeToCaller uses the blocks open to ordinary users, and totalFree also
    // counts those reserved for the system.
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (freeToCaller)
        freeToCaller->QuadPart = std::uint64_t(vfs.f_bavail) * unit;
    if (total)
        total->QuadPart = std::uint64_t(vfs.f_blocks) * unit;
    if (totalFree)
        totalFree->QuadPart = std::uint64_t(vfs.f_bfree) * unit;
    return TRUE;
}

BOOL GetDiskFreeSpace(const char* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                      DWORD* totalClusters)
{
    struct statvfs vfs;
    if (!sVolumeOf(path, &vfs))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Counts that do not fit in 32 bits are held at the largest value.
    constexpr std::uint64_t kSector = 512;
    // A cluster is one unit of the file system: 4096 bytes are reported as 8 sectors of 512. A
    // unit below 512 becomes a single sector of its own size, so the product of the two still
    // gives the unit.
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    auto clamp = [](std::uint64_t v) { return static_cast<DWORD>(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); };
    if (sectorsPerCluster)
        *sectorsPerCluster = clamp(unit >= kSector ? unit / kSector : 1);
    if (bytesPerSector)
        *bytesPerSector = clamp(unit >= kSector ? kSector : unit);
    if (freeClusters)
        *freeClusters = clamp(vfs.f_bavail);
    if (totalClusters)
        *totalClusters = clamp(vfs.f_blocks);
    return TRUE;
}

// Measures the volume that holds the temporary folder. The product is made in 64 bits and then
// held at 0xFFFFFFFF, so 4 GiB or more never wraps to a small number. A failure gives 0, the same
// as a full volume.
DWORD GetAppVolumeFreeBytes()
{
    char folder[EMU_POSIX_PATH_SIZE];
    struct statvfs vfs;
    if (EmuGetFolderPosixPath(EMU_FOLDER_TEMPORARY, TRUE, folder, sizeof folder) != MAC_NO_ERR ||
        statvfs(folder, &vfs) != 0)
        return 0;
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    return static_cast<DWORD>(std::min<std::uint64_t>(std::uint64_t(vfs.f_bavail) * unit, 0xFFFFFFFFu));
}

namespace
{
// Returns false once a callback asked to stop.
bool sWalk(const std::string& folder, int depth, int depthLimit, MacWalkFolderFn callback, void* userData)
{
    // All names are read and the folder is closed before the first callback. A deep walk thus
    // keeps no folders open, and what a callback adds to or removes from the folder does not
    // disturb the reading.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        // The folder and name pointers are borrowed from this call's strings, so a callback that
        // wants to keep them must copy the text.
        EmuCatalogInfo info{};
        info.folder = folder.c_str();
        info.name = name.c_str();
        info.isFolder = S_ISDIR(st.st_mode) ? TRUE : FALSE;
        info.locked = !info.isFolder && !(st.st_mode & S_IWUSR);
        info.creation = sCreationTime(AT_FDCWD, path.c_str(), st);
        info.modification = sToFileTime(st.st_mtim);
        info.dataLength = info.isFolder ? 0 : static_cast<ULONGLONG>(st.st_size);
        BOOL stop = FALSE;
        // A folder is reported before its contents. With a depth limit of 1 only the items of the
        // starting folder are reported; 2 adds the items of its direct subfolders.
        callback(&info, &stop, userData);
        if (stop)
            return false;
        // Links into a folder above are bounded by the depth limit.
        if (info.isFolder && depth + 1 < depthLimit && !sWalk(path, depth + 1, depthLimit, callback, userData))
            return false;
    }
    return true;
}
} // namespace

// The walk's own result is dropped: a callback that stops it early still gives MAC_NO_ERR. An
// error means only that the arguments or the starting folder were not usable.
int MacWalkFolderSpec(const FSSpec* spec, int depthLimit, MacWalkFolderFn callback, void* userData)
{
    char folder[EMU_POSIX_PATH_SIZE];
    struct stat st;
    if (!spec || !callback || MacFSSpecToPosixPath(spec, folder, sizeof folder) != MAC_NO_ERR ||
        stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return MAC_DIR_NF_ERR;
    sWalk(folder, 0, depthLimit, callback, userData);
    return MAC_NO_ERR;
}

int MacWalkFolder(const char* path, int depthLimit, MacWalkFolderFn callback, void* userData)
{
    FSSpec spec;
    int r = WinPathToFSSpec(&spec, path, 0);
    if (r != MAC_NO_ERR)
        return MAC_DIR_NF_ERR;
    return MacWalkFolderSpec(&spec, depthLimit, callback, userData);
}

void SetFileTypeOverrides(DWORD creator, DWORD type)
{
    sFileState.creatorOverride = creator;
    sFileState.typeOverride = type;
}

void GetFileTypeOverrides(DWORD* creator, DWORD* type)
{
    if (creator)
        *creator = sFileState.creatorOverride;
    if (type)
        *type = sFileState.typeOverride;
}

// Only the last extension counts, in either case: "a.zoq.txt" is text. The creator is written for
// text files alone, so callers should set it to a default first. A result of 0 means that the name
// tells nothing.
DWORD FileTypeFromName(const char* name, DWORD* creator)
{
    constexpr DWORD kText = 0x54455854;       // 'TEXT'
    constexpr DWORD kTextEditor = 0x74747874; // 'ttxt'
    constexpr DWORD kArchive = 0x5A4F5141;    // 'ZOQA'
    constexpr DWORD kTemporary = 0x54454D50;  // 'TEMP'
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot)
        return 0;
    if (strcasecmp(dot, ".txt") == 0 || strcasecmp(dot, ".log") == 0)
    {
        if (creator)
            *creator = kTextEditor;
        return kText;
    }
    if (strcasecmp(dot, ".zoq") == 0)
        return kArchive;
    if (strcasecmp(dot, ".tmp") == 0)
        return kTemporary;
    return 0;
}
