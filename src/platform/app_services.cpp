// Browser launching with posix_spawn, and file images written field by field.
#include "platform/app_services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/vid_driver.h"

extern char** environ;

namespace
{
// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kUnixToMacSeconds = 2082844800;

struct AppServicesState
{
    std::string opener = "xdg-open";
};
AppServicesState& sState()
{
    static AppServicesState* state = new AppServicesState();
    return *state;
}

int sOpenURLPrelaunch(void*)
{
    ZVidDriverCallModeHook(1); // the display yields to another application
    return 0;
}

std::uint32_t sBig32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool sWriteAll(int fd, const std::uint8_t* data, std::size_t n)
{
    while (n > 0)
    {
        ssize_t w = write(fd, data, n);
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}
} // namespace

void EmuSetUrlOpener(const char* program) { sState().opener = program && *program ? program : "xdg-open"; }

int MacLaunchURL(const char* text, int length, MacPrelaunchHook hook, void* argument)
{
    if (!text || length < 1)
        return MAC_LAUNCH_BAD_ADDRESS;
    std::string address(text, strnlen(text, static_cast<std::size_t>(length)));
    // An address is printable text without blanks; anything else is no address.
    for (unsigned char c : address)
        if (c <= ' ' || c >= 0x7F)
            return MAC_LAUNCH_BAD_ADDRESS;
    std::size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0)
        return MAC_LAUNCH_NO_HANDLER;
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only web addresses: another scheme could hand the address to any program the desktop knows.
    if (scheme != "http" && scheme != "https")
        return MAC_LAUNCH_NO_HANDLER;
    if (address.compare(colon, 3, "://") != 0 || address.size() <= colon + 3)
        return MAC_LAUNCH_BAD_ADDRESS;
    if (hook && hook(argument) != 0)
        return MAC_LAUNCH_DECLINED;
    std::string program = sState().opener;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return MAC_LAUNCH_NO_SERVICE;
    int status = 0;
    // The opener hands the address to the browser and ends; its status tells whether that worked.
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status))
        return MAC_LAUNCH_FAILED;
    return WEXITSTATUS(status) == 0 ? MAC_LAUNCH_OK : MAC_LAUNCH_FAILED;
}

int MacOpenURL(const char* text)
{
    return MacLaunchURL(text, text ? static_cast<int>(std::strlen(text)) : 0, sOpenURLPrelaunch, nullptr);
}

int MacWriteFileImage(const FSSpec* location, const std::uint8_t* data, std::size_t size, int fork,
                      int trailerFlag)
{
    if (!location || (!data && size))
        return MAC_PARAM_ERR;
    char posix[EMU_POSIX_PATH_SIZE];
    if (MacFSSpecToPosixPath(location, posix, sizeof posix) != MAC_NO_ERR)
        return MAC_PARAM_ERR;
    std::size_t length = size;
    std::uint32_t flags = 0;
    const std::uint8_t* trailer = nullptr;
    if (trailerFlag == 1 && fork == 0 && size >= FILE_TRAILER_SIZE &&
        sBig32(data + size - FILE_TRAILER_SIZE) == FILE_TRAILER_MARK)
    {
        trailer = data + size - FILE_TRAILER_SIZE;
        flags = sBig32(trailer + 8);
        if (flags & TRAILER_NOT_CONTENT)
            length = size - FILE_TRAILER_SIZE;
    }
    // Only the data fork exists here; types, creators and Finder flags have no counterpart.
    if (fork != 0)
        return MAC_PARAM_ERR;
    chmod(posix, 0644); // "unlock" an existing file
    int fd = open(posix, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return MAC_IO_ERR;
    bool ok = sWriteAll(fd, data, length) && ftruncate(fd, static_cast<off_t>(length)) == 0;
    if (ok && trailer && (flags & TRAILER_DATES))
    {
        // The modification date from the trailer's date and time words.
        std::uint32_t date = sBig32(trailer + 20), time = sBig32(trailer + 24);
        SYSTEMTIME st = {};
        st.wYear = static_cast<WORD>(1900 + ((date >> 16) & 0xFF));
        st.wMonth = static_cast<WORD>((date >> 8) & 0xFF);
        st.wDay = static_cast<WORD>(date & 0xFF);
        st.wHour = static_cast<WORD>((time >> 16) & 0xFF);
        st.wMinute = static_cast<WORD>((time >> 8) & 0xFF);
        st.wSecond = static_cast<WORD>(time & 0xFF);
        FILETIME ft;
        if (SystemTimeToFileTime(&st, &ft))
        {
            std::uint64_t units = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
            struct timespec times[2];
            times[0].tv_sec = 0;
            times[0].tv_nsec = UTIME_OMIT;
            times[1].tv_sec = static_cast<time_t>(units / 10000000ull) - 11644473600ll;
            times[1].tv_nsec = 0;
            futimens(fd, times);
        }
    }
    if (close(fd) != 0)
        ok = false;
    return ok ? MAC_NO_ERR : -1;
}

int MacWriteFileCreatingFolders(const unsigned char* path, const std::uint8_t* data, std::size_t size, int fork,
                                int base, int trailerFlag)
{
    if (!path || path[0] == 0)
        return MAC_PARAM_ERR;
    std::string text(reinterpret_cast<const char*>(path + 1), path[0]);
    char root[EMU_POSIX_PATH_SIZE];
    if (EmuGetFolderPosixPath(base ? EMU_FOLDER_TEMPORARY : EMU_FOLDER_PROGRAM, TRUE, root, sizeof root) !=
        MAC_NO_ERR)
        return MAC_DIR_NF_ERR;
    std::string folder = root;
    std::size_t start = 0;
    for (;;)
    {
        std::size_t colon = text.find(':', start);
        std::string name = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos)
            return MAC_PARAM_ERR;
        if (colon == std::string::npos)
        {
            FSSpec spec = {};
            if (folder.size() >= sizeof spec.folder || name.size() >= sizeof spec.name)
                return MAC_PARAM_ERR;
            std::memcpy(spec.folder, folder.c_str(), folder.size() + 1);
            std::memcpy(spec.name, name.c_str(), name.size() + 1);
            return MacWriteFileImage(&spec, data, size, fork, trailerFlag);
        }
        folder += "/" + name;
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return MAC_DIR_NF_ERR;
        struct stat st;
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return MAC_DIR_NF_ERR;
        start = colon + 1;
    }
}

int MacGetAppProcessInfo(char* name, std::size_t nameSize, FSSpec* bundle, std::uint32_t* signature,
                         std::uint32_t identity[2])
{
    if (identity)
    {
        identity[0] = static_cast<std::uint32_t>(getpid());
        identity[1] = 0;
    }
    if (signature)
        *signature = 0x3F3F3F3F; // '????': a program here has no signature
    FSSpec app;
    if (MacGetAppFolder(&app) != MAC_NO_ERR)
        return MAC_IO_ERR;
    if (bundle)
        *bundle = app;
    if (name && nameSize)
    {
        char posix[EMU_POSIX_PATH_SIZE];
        ssize_t got = readlink("/proc/self/exe", posix, sizeof posix - 1);
        posix[got > 0 ? got : 0] = '\0';
        const char* base = std::strrchr(posix, '/');
        base = base ? base + 1 : posix;
        // The program's name as a length-limited name: at most 31 characters.
        std::size_t n = std::strlen(base);
        std::size_t room = (nameSize < 32 ? nameSize : 32) - 1;
        n = n < room ? n : room;
        std::memcpy(name, base, n);
        name[n] = '\0';
    }
    return MAC_NO_ERR;
}

char* MacCToPStr(char* buffer)
{
    std::size_t n = std::strlen(buffer);
    if (n > 255)
        n = 255;
    std::memmove(buffer + 1, buffer, n);
    buffer[0] = static_cast<char>(n);
    return buffer;
}

char* MacPToCStr(char* buffer)
{
    std::size_t n = static_cast<unsigned char>(buffer[0]);
    std::memmove(buffer, buffer + 1, n);
    buffer[n] = '\0';
    return buffer;
}

int MacResolveAlias(FSSpec* location, bool* isFolder, bool* wasAlias)
{
    if (!location)
        return MAC_PARAM_ERR;
    char posix[EMU_POSIX_PATH_SIZE];
    if (MacFSSpecToPosixPath(location, posix, sizeof posix) != MAC_NO_ERR)
        return MAC_PARAM_ERR;
    struct stat link;
    if (lstat(posix, &link) != 0)
        return MAC_FNF_ERR;
    if (wasAlias)
        *wasAlias = S_ISLNK(link.st_mode);
    char resolved[PATH_MAX];
    if (!realpath(posix, resolved))
        return MAC_FNF_ERR;
    struct stat st;
    if (stat(resolved, &st) != 0)
        return MAC_FNF_ERR;
    if (isFolder)
        *isFolder = S_ISDIR(st.st_mode);
    const char* slash = std::strrchr(resolved, '/');
    std::string folder(resolved, slash && slash != resolved ? static_cast<std::size_t>(slash - resolved) : 1);
    if (folder.size() >= sizeof location->folder ||
        std::strlen(slash ? slash + 1 : resolved) >= sizeof location->name)
        return MAC_PARAM_ERR;
    const char* leaf = slash ? slash + 1 : resolved;
    std::memcpy(location->folder, folder.c_str(), folder.size() + 1);
    std::memcpy(location->name, leaf, std::strlen(leaf) + 1);
    return MAC_NO_ERR;
}

int MacGetItemFolder(const FSSpec* location, std::string* folder, bool* isFolder)
{
    if (!location)
        return MAC_PARAM_ERR;
    char posix[EMU_POSIX_PATH_SIZE];
    if (MacFSSpecToPosixPath(location, posix, sizeof posix) != MAC_NO_ERR)
        return MAC_PARAM_ERR;
    struct stat st;
    if (stat(posix, &st) != 0)
        return MAC_FNF_ERR;
    bool dir = S_ISDIR(st.st_mode);
    if (isFolder)
        *isFolder = dir;
    if (folder)
        *folder = dir ? std::string(posix) : std::string(location->folder);
    return MAC_NO_ERR;
}

int MacGetVolumeInfo(const char* path, MacVolumeInfo* info)
{
    if (!path || !*path || !info)
        return MAC_PARAM_ERR;
    struct statvfs vfs;
    if (statvfs(path, &vfs) != 0)
        return MAC_NSV_ERR;
    const std::uint64_t id = vfs.f_fsid;
    info->volume = static_cast<std::uint32_t>(id ^ (id >> 32));
    info->blockSize = static_cast<std::uint32_t>(vfs.f_frsize);
    info->totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    info->freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return MAC_NO_ERR;
}

int MacGetVolumeRefNum(const char* path, std::uint32_t* volume)
{
    if (!volume)
        return MAC_PARAM_ERR;
    MacVolumeInfo info;
    const int result = MacGetVolumeInfo(path, &info);
    if (result == MAC_NO_ERR)
        *volume = info.volume;
    return result;
}

int MacGetCatalogInfo(const FSSpec* location, MacCatalogInfo* info)
{
    if (!location || !info)
        return MAC_PARAM_ERR;
    char posix[EMU_POSIX_PATH_SIZE];
    if (!location->name[0])
        std::snprintf(posix, sizeof posix, "%s", location->folder);
    else if (MacFSSpecToPosixPath(location, posix, sizeof posix) != MAC_NO_ERR)
        return MAC_PARAM_ERR;
    struct stat st;
    if (stat(posix, &st) != 0)
        return MAC_FNF_ERR;
    // The parent of a folder is its ".." entry; that of a file is the folder of its location.
    std::string parent = location->name[0] ? std::string(location->folder) : std::string(posix) + "/..";
    struct stat up;
    if (parent.empty() || stat(parent.c_str(), &up) != 0)
        up.st_ino = 0;
    info->isFolder = S_ISDIR(st.st_mode);
    info->nodeId = st.st_ino;
    info->parentId = up.st_ino;
    info->size = info->isFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
    const std::int64_t seconds = static_cast<std::int64_t>(st.st_mtime) + kUnixToMacSeconds;
    info->modified = seconds >= 0 && seconds <= 0xFFFFFFFFll ? static_cast<std::uint32_t>(seconds) : 0;
    return MAC_NO_ERR;
}

void MacSaveTextState(MacTextState*) {}
void MacRestoreTextState(const MacTextState*) {}
void MacInitCursor() { ZVidDriverCurrent()->ops->restore(); }
