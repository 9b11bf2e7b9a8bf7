// Game folders and file wrappers over the Win32 layer.
#include "util/folders.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/path.h"

namespace
{
// Builds backslash-ended folder paths in caller buffers, creates missing folders level by level
// and tests for the expansion data. The user folder functions go through sUserFolder, which
// completes a path in a local buffer, creates its folders and copies it out last. The int
// functions give 1 or 0, so their steps chain with && and stop at the first failure. The expansion
// answer is kept in one static record until ForgetExpansionLookup clears it. The Util functions
// pass straight through to the archive or Win32 calls.
struct ExpansionState
{
    bool lookedUp;
    bool installed;
};
ExpansionState sExpansionState;

// Appends text, cut to the buffer; false when it did not fit whole.
bool sAppend(char* buffer, std::size_t size, const char* text)
{
    // The buffer must already hold a terminated string. With size 8 and "abc" in it, 5 bytes are
    // left: "defg" needs 4 and fits, while "defgh" needs 5, loses its last letter and gives false.
    std::size_t n = std::strlen(buffer);
    int written = std::snprintf(buffer + n, size - n, "%s", text);
    return written >= 0 && static_cast<std::size_t>(written) < size - n;
}

bool sIsFolder(const char* path)
{
    DWORD a = GetFileAttributes(path);
    // The invalid value has every bit set, so the directory bit alone would also look set for a
    // missing path.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int sUserFolder(char* buffer, std::size_t size, const char* subfolder)
{
    if (!buffer || size == 0)
        return 0;
    char marker[EMU_WIN_PATH_SIZE];
    if (MacFindFolder(EMU_FOLDER_APP_SUPPORT, TRUE, marker, sizeof marker) != MAC_NO_ERR)
        return 0;
    char path[EMU_WIN_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", marker);
    // The closing backslash must come before PathCreateDirectories, which makes a folder only when
    // it meets the backslash after its name.
    if (!PathAddBackslash(path, sizeof path) || !sAppend(path, sizeof path, subfolder) ||
        !PathAddBackslash(path, sizeof path) || !PathCreateDirectories(path))
        return 0;
    // A caller buffer that is too small gets a cut path and the result 0, though the folders exist
    // by then.
    int n = std::snprintf(buffer, size, "%s", path);
    return n >= 0 && static_cast<std::size_t>(n) < size ? 1 : 0;
}
} // namespace

int PathAddBackslash(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 0;
    std::size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\\')
        return 1;
    // The backslash and the terminator both need room: with size 4, "ab" just fits and "abc" is
    // refused unchanged.
    if (n + 1 >= size)
        return 0;
    buffer[n] = '\\';
    buffer[n + 1] = '\0';
    return 1;
}

int GetProgramFolder(char* buffer, std::size_t size)
{
    return GetProgramFolderRaw(buffer, size) && PathAddBackslash(buffer, size) ? 1 : 0;
}

int GetSaveFolder(char* buffer, std::size_t size) { return sUserFolder(buffer, size, "Save"); }
int GetAppSupportFolder(char* buffer, std::size_t size) { return sUserFolder(buffer, size, "Harnwick"); }

int PathCreateDirectories(const char* path)
{
    if (!path || !*path)
        return 0;
    // A marker names a folder that exists; its own backslashes are not folders to make
    // ("\{MacPath02}" without its closing backslash would read as a relative name).
    const char* first = IsMacPath(path) ? path + MAC_PATH_MARKER_LENGTH : path + 1;
    // Each backslash ends one folder name, parents first: "Save\a\b" makes "Save" and "Save\a" but
    // not "b". Starting past the first character keeps a leading backslash from giving an empty
    // name.
    for (const char* p = first; *p; ++p)
    {
        if (*p != '\\')
            continue;
        std::size_t n = static_cast<std::size_t>(p - path);
        // A prefix of exactly PATH_CREATE_MAX characters still leaves the last byte for the
        // terminator. Folders made before a failure stay.
        if (n > PATH_CREATE_MAX)
            return 0;
        char folder[PATH_CREATE_MAX + 1];
        std::memcpy(folder, path, n);
        folder[n] = '\0';
        if (CreateDirectory(folder, nullptr))
            continue;
        // The error is read before sIsFolder makes another Win32 call that could replace it. The
        // folder test is needed because a plain file of that name also reports that it already
        // exists.
        DWORD e = GetLastError();
        if ((e == ERROR_ACCESS_DENIED || e == ERROR_ALREADY_EXISTS) && sIsFolder(folder))
            continue;
        return 0;
    }
    return 1;
}

void ForgetExpansionLookup()
{
    sExpansionState.lookedUp = false;
    sExpansionState.installed = false;
}

bool IsExpansionInstalled()
{
    if (!sExpansionState.lookedUp)
    {
        // Set before the tests, so a negative answer is remembered too.
        sExpansionState.lookedUp = true;
        char path[EMU_WIN_PATH_SIZE];
        // The program folder is tried first; if that fails for whatever reason, the bare name is
        // tried relative to the current directory.
        if (GetProgramFolder(path, sizeof path) && sAppend(path, sizeof path, EXPANSION_DATA_NAME) &&
            GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
            sExpansionState.installed = true;
        else if (GetFileAttributes(EXPANSION_DATA_NAME) != INVALID_FILE_ATTRIBUTES)
            sExpansionState.installed = true;
    }
    return sExpansionState.installed;
}

BOOL UtilFileOpen(const char* name, HZFILE* file) { return ZFileOpenFile(name, file); }
BOOL UtilFileClose(HZFILE file) { return ZFileCloseFile(file); }

BOOL UtilFileRead(HZFILE file, void* buffer, DWORD count, DWORD* countRead, ZFILEOVERLAPPED* overlapped,
                  ZFILECOMPLETION* completion, LONG priority)
{
    // The archive unit takes the priority before the completion record.
    return ZFileReadFileEx(file, buffer, count, countRead, overlapped, priority, completion);
}

DWORD UtilFileGetSize(HZFILE file, DWORD* sizeHigh) { return ZFileGetFileSize(file, sizeHigh); }

DWORD UtilFileSeek(HZFILE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    return ZFileSetFilePointer(file, distance, distanceHigh, method);
}

HANDLE UtilCreateFile(const char* path, DWORD access, DWORD share, const void* security, DWORD creation,
                      DWORD flags, HANDLE templateFile)
{
    return CreateFile(path, access, share, security, creation, flags, templateFile);
}

BOOL UtilDeleteFile(const char* path) { return DeleteFile(path); }
BOOL UtilCloseHandle(HANDLE handle) { return CloseHandle(handle); }

BOOL UtilReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* countRead, void* overlapped)
{
    // The untyped pointer must be null or point to an OVERLAPPED, since the cast checks nothing.
    return ReadFile(handle, buffer, count, countRead, static_cast<OVERLAPPED*>(overlapped));
}

BOOL UtilWriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* countWritten, void* overlapped)
{
    return WriteFile(handle, buffer, count, countWritten, static_cast<OVERLAPPED*>(overlapped));
}

DWORD UtilSetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method)
{
    return SetFilePointer(handle, distance, distanceHigh, method);
}
