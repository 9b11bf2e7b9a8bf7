// Windows-style paths over the host file system: the registered-folder table
// behind the "\{MacPath..}\" markers, resolution of relative and marker paths
// without regard to case, the path cache of folder trees, and the user's
// platform folders. Leans on kernel_object.h for the process's module path.
#include "platform/path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/heap.h"
#include "platform/win32/kernel_object.h"
#include "platform/process.h"

namespace
{
// The cache covers this many folder levels below a cached folder.
constexpr int kPathCacheDepth = 4;
// A key (prefix and name) stays below this length.
constexpr std::size_t kPathCacheKeyMax = 255;
// A cut copy of a path to convert holds at most this many characters.
constexpr std::size_t kPosixCutMax = 259;

struct PathTableState
{
    std::mutex lock; // only adders take it
    MacPathRecord entries[MAC_PATH_TABLE_SIZE]{};
    std::atomic<std::size_t> count{0};
};
PathTableState sPathTableState;

// One cached folder tree: lower-cased relative folder paths joined by '\' to host folders.
struct FolderCache
{
    std::string base;
    std::unordered_map<std::string, std::string> folders;
};

// The names of one folder, lower-cased, each to the least name in byte order that matches it,
// kept while the folder's change time and identity stay as they were when it was listed.
struct FolderNames
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    std::unordered_map<std::string, std::string> names;
};

// Nothing here needs a destructor: the list lives from start to stop only, so
// the order of static destruction against the library's shutdown cannot matter.
struct PathCacheState
{
    std::mutex lock;                                             // guards the list, its scans and the flush
    std::vector<std::unique_ptr<FolderCache>>* caches = nullptr; // null while stopped
    std::unordered_map<std::string, FolderNames>* folderNames = nullptr; // with caches
    std::uint32_t scans = 0;                                             // trees listed, under the lock
    std::uint32_t nameListings = 0;              // folders listed for a name, under the lock
    std::atomic<std::uint32_t> directLookups{0}; // paths resolved as written
};
PathCacheState sPathCacheState;

// Fixed buffers: this outlives the heap, which ends before static destructors run.
struct ProgramFolderState
{
    std::once_flag once;
    char folder[EMU_POSIX_PATH_SIZE]; // absolute host folder of the executable
    char name[MAC_SPEC_NAME_SIZE];    // the executable's file name
};
ProgramFolderState sProgramFolderState;

void sSetProgramFolder(std::string_view folder, std::string_view name)
{
    std::size_t f = std::min(folder.size(), sizeof sProgramFolderState.folder - 1);
    std::memcpy(sProgramFolderState.folder, folder.data(), f);
    sProgramFolderState.folder[f] = '\0';
    std::size_t n = std::min(name.size(), sizeof sProgramFolderState.name - 1);
    std::memcpy(sProgramFolderState.name, name.data(), n);
    sProgramFolderState.name[n] = '\0';
}

void sInitProgramFolder()
{
    std::call_once(sProgramFolderState.once,
                   []
                   {
        char exe[EMU_POSIX_PATH_SIZE];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[n > 0 ? n : 0] = '\0';
        const char* slash = std::strrchr(exe, '/');
        if (!slash)
        {
            char cwd[EMU_POSIX_PATH_SIZE];
            sSetProgramFolder(getcwd(cwd, sizeof cwd) ? cwd : "/", exe[0] ? exe : EMU_GAME_FOLDER_NAME);
            return;
        }
        std::string_view path(exe);
        std::size_t at = static_cast<std::size_t>(slash - exe);
        sSetProgramFolder(at == 0 ? std::string_view("/") : path.substr(0, at), path.substr(at + 1));
    });
}

char sLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string sLowerKey(std::string_view s)
{
    std::string key(s);
    for (char& c : key)
        c = c == '/' ? '\\' : sLowerAscii(c);
    return key;
}

bool sEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (sLowerAscii(a[i]) != sLowerAscii(b[i]))
            return false;
    return true;
}

std::string sJoin(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// Folder paths are kept without a trailing '/', except the root itself.
std::string sNormalFolder(std::string_view folder)
{
    std::string f(folder);
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return f;
}

bool sCopy(char* out, std::size_t size, std::string_view text)
{
    if (!out || text.size() + 1 > size)
        return false;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

void sFillSpec(FSSpec* out, std::string_view folder, std::string_view name)
{
    if (!sCopy(out->folder, sizeof out->folder, folder))
        out->folder[0] = '\0';
    if (!sCopy(out->name, sizeof out->name, name))
        out->name[0] = '\0';
}

bool sIsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names of a folder in byte order, so that of two names equal but for
// case the same one always wins whatever order the host lists them in.
std::vector<std::string> sListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string sLowerName(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        c = sLowerAscii(c);
    return key;
}

// Of names equal but for case the least in byte order wins, as in a sorted listing; one
// pass finds it without listing and sorting the whole folder.
bool sScanNoCase(const std::string& folder, std::string_view name, std::string* best)
{
    bool found = false;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string_view candidate(entry->d_name);
            if (candidate == "." || candidate == ".." || !sEqualNoCase(candidate, name))
                continue;
            if (!found || candidate < std::string_view(*best))
                *best = candidate;
            found = true;
        }
        closedir(dir);
    }
    return found;
}

// A folder changed this recently may change again within the same tick of its clock,
// which its change time would not show: its listing is not kept.
constexpr time_t kQuietSeconds = 2;

// The name in folder equal to name but for case. With the path cache on, a folder is
// listed once and its names kept until it changes, so a load that looks for many
// missing names in one folder lists it once rather than once a name.
bool sFindNoCase(const std::string& folder, std::string_view name, std::string* best)
{
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const auto sameFolder = [&st](const FolderNames& f)
    {
        return f.device == st.st_dev && f.inode == st.st_ino && f.changed.tv_sec == st.st_mtim.tv_sec &&
               f.changed.tv_nsec == st.st_mtim.tv_nsec;
    };
    const std::string key = sLowerName(name);
    const auto lookUp = [&key, best](const FolderNames& f)
    {
        auto match = f.names.find(key);
        if (match == f.names.end())
            return false;
        *best = match->second;
        return true;
    };
    std::unique_lock<std::mutex> hold(sPathCacheState.lock);
    auto* all = sPathCacheState.folderNames;
    if (!all)
    {
        hold.unlock();
        return sScanNoCase(folder, name, best);
    }
    if (auto it = all->find(folder); it != all->end())
    {
        if (sameFolder(it->second))
            return lookUp(it->second);
        all->erase(it);
    }
    hold.unlock();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec < kQuietSeconds)
        return sScanNoCase(folder, name, best);
    // Listed without the lock, so other threads' look-ups do not wait on the host.
    FolderNames listed;
    listed.device = st.st_dev;
    listed.inode = st.st_ino;
    listed.changed = st.st_mtim;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string_view candidate(entry->d_name);
            if (candidate == "." || candidate == "..")
                continue;
            auto [at, added] = listed.names.emplace(sLowerName(candidate), candidate);
            if (!added && candidate < std::string_view(at->second))
                at->second = candidate;
        }
        closedir(dir);
    }
    const bool found = lookUp(listed);
    hold.lock();
    ++sPathCacheState.nameListings;
    // Stopped meanwhile: nothing is kept.
    if (sPathCacheState.folderNames)
        sPathCacheState.folderNames->insert_or_assign(folder, std::move(listed));
    return found;
}

// The host's half of making a location: the item's name as it is on disk,
// matched without regard to case. An empty name is the folder itself.
int sMakeLocation(const std::string& folder, std::string_view name, FSSpec* out)
{
    if (name.size() >= MAC_SPEC_NAME_SIZE)
    {
        sFillSpec(out, folder, "");
        return MAC_FNF_ERR;
    }
    sFillSpec(out, folder, name);
    if (name.empty())
        return sIsFolder(folder) ? MAC_NO_ERR : MAC_DIR_NF_ERR;
    struct stat st;
    if (lstat(sJoin(folder, name).c_str(), &st) == 0)
        return MAC_NO_ERR;
    if (errno == ENOTDIR)
        return MAC_DIR_NF_ERR;
    std::string best;
    if (sFindNoCase(folder, name, &best))
    {
        sFillSpec(out, folder, best);
        return MAC_NO_ERR;
    }
    return sIsFolder(folder) ? MAC_FNF_ERR : MAC_DIR_NF_ERR;
}

// Folders of the tree below folder, to the cache's depth. Links count when they
// lead to a folder on the same device; the depth bound also ends link cycles.
void sScanFolder(const std::string& folder, dev_t device, const std::string& prefix, FolderCache& cache, int depth)
{
    if (depth >= kPathCacheDepth)
        return;
    for (const std::string& name : sListFolder(folder))
    {
        if (prefix.size() + name.size() >= kPathCacheKeyMax)
            continue;
        std::string path = sJoin(folder, name);
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != device)
            continue;
        std::string key = sLowerKey(prefix + name);
        if (!cache.folders.emplace(key, path).second)
            continue; // a name equal but for case came first
        sScanFolder(path, device, key + '\\', cache, depth + 1);
    }
}

int sWalk(const std::string& base, std::string_view rest, FSSpec* out);

// The location of base\\path when every folder of it exists exactly as written; -1 when one
// does not (or a component is "." or ".."), so the caller searches without regard to case.
int sResolveAsWritten(const std::string& base, const std::string& path, FSSpec* out)
{
    const std::size_t last = path.rfind('\\');
    if (last == std::string::npos || last + 1 == path.size())
        return -1;
    std::string folder = base;
    std::string_view rest(path.data(), last);
    while (!rest.empty())
    {
        const std::size_t sep = rest.find('\\');
        const std::string_view name = rest.substr(0, sep);
        if (name == "." || name == "..")
            return -1;
        if (!name.empty())
            folder = sJoin(folder, std::string(name));
        if (sep == std::string_view::npos)
            break;
        rest.remove_prefix(sep + 1);
    }
    if (!sIsFolder(folder))
        return -1;
    sPathCacheState.directLookups.fetch_add(1, std::memory_order_relaxed);
    return sMakeLocation(folder, std::string_view(path).substr(last + 1), out);
}

// The host folder cached under key for base, scanning base on first use.
bool sCacheLookup(const std::string& base, const std::string& key, std::string* folder)
{
    {
        std::lock_guard<std::mutex> hold(sPathCacheState.lock);
        if (auto* caches = sPathCacheState.caches)
        {
            FolderCache* cache = nullptr;
            for (auto& c : *caches)
                if (c->base == base)
                    cache = c.get();
            if (!cache)
            {
                auto fresh = std::make_unique<FolderCache>();
                fresh->base = base;
                struct stat st;
                if (stat(base.c_str(), &st) == 0)
                    sScanFolder(base, st.st_dev, "", *fresh, 0);
                ++sPathCacheState.scans;
                cache = fresh.get();
                caches->push_back(std::move(fresh));
            }
            auto it = cache->folders.find(sLowerKey(key));
            if (it == cache->folders.end())
                return false;
            *folder = it->second;
            return true;
        }
    }
    // Stopped meanwhile: the folder is looked up on the host.
    FSSpec spec;
    if (sWalk(base, key + '\\', &spec) != MAC_NO_ERR)
        return false;
    *folder = spec.folder;
    return true;
}

// The walk without the cache: one host look-up per component.
int sWalk(const std::string& base, std::string_view rest, FSSpec* out)
{
    std::string folder = base;
    while (true)
    {
        std::size_t sep = rest.find_first_of("\\/");
        if (sep == std::string_view::npos)
            return sMakeLocation(folder, rest, out);
        std::string_view name = rest.substr(0, sep);
        rest.remove_prefix(sep + 1);
        if (name.empty())
            continue;
        FSSpec step;
        int r = sMakeLocation(folder, name, &step);
        std::string next = sJoin(step.folder, step.name);
        if (r != MAC_NO_ERR || !sIsFolder(next))
        {
            sFillSpec(out, folder, "");
            return MAC_DIR_NF_ERR;
        }
        folder = next;
        sFillSpec(out, folder, "");
    }
}

std::string sMarker(std::size_t index)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string marker = "\\{MacPath";
    marker += kHex[(index >> 4) & 15];
    marker += kHex[index & 15];
    marker += "}\\";
    return marker;
}

// The marker of the program folder, registering it on first use.
std::string sProgramMarker()
{
    sInitProgramFolder();
    char buffer[EMU_WIN_PATH_SIZE];
    if (FSSpecToWinPath(buffer, sizeof buffer, "", sProgramFolderState.folder) != MAC_NO_ERR)
        return std::string();
    return std::string(buffer, MAC_PATH_MARKER_LENGTH);
}

std::string sFolderPath(EmuFolderKind kind)
{
    auto fromEnv = [](const char* variable, const char* fallback) -> std::string
    {
        // Relative values are ignored, as the base-directory rules say.
        const char* value = std::getenv(variable);
        if (value && value[0] == '/')
            return sNormalFolder(value);
        const char* home = std::getenv("HOME");
        if (!fallback || !home || home[0] != '/')
            return std::string();
        return sJoin(sNormalFolder(home), fallback);
    };
    switch (kind)
    {
    case EMU_FOLDER_PROGRAM:
        sInitProgramFolder();
        return sProgramFolderState.folder;
    case EMU_FOLDER_PREFERENCES:
    {
        std::string base = fromEnv("XDG_CONFIG_HOME", ".config");
        return base.empty() ? base : sJoin(base, EMU_GAME_FOLDER_NAME);
    }
    case EMU_FOLDER_APP_SUPPORT:
    {
        std::string base = fromEnv("XDG_DATA_HOME", ".local/share");
        return base.empty() ? base : sJoin(base, EMU_GAME_FOLDER_NAME);
    }
    case EMU_FOLDER_TEMPORARY:
    {
        std::string base = fromEnv("TMPDIR", nullptr);
        if (base.empty())
            base = "/tmp";
        // The temporary folder is shared by every user, so ours carries the user id.
        return sJoin(base, std::string(EMU_GAME_FOLDER_NAME) + "-" + std::to_string(getuid()));
    }
    }
    return std::string();
}

// Creates every missing folder of path with mode 0700.
bool sMakeFolders(const std::string& path)
{
    for (std::size_t i = 1; i <= path.size(); ++i)
    {
        if (i != path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return sIsFolder(path);
}
} // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool IsMacPath(const char* path)
{
    if (!path)
        return false;
    for (std::size_t i = 0; i < MAC_PATH_MARKER_LENGTH; ++i)
        if (path[i] == '\0')
            return false;
    return IsPathSeparator(path[0]) && std::strncmp(path + 1, "{MacPath", 8) == 0 && path[11] == '}' &&
           IsPathSeparator(path[12]);
}

const MacPathRecord* MacPathEntry(const char* path)
{
    if (!IsMacPath(path))
        return nullptr;
    auto digit = [](char c)
    {
        int v = c - '0';
        return v > 9 ? c - 55 : v;
    };
    int hi = digit(path[9]);
    int lo = digit(path[10]);
    if (hi < 0 || hi > 15 || lo < 0 || lo > 15)
        return nullptr;
    std::size_t index = static_cast<std::size_t>(hi * 16 + lo);
    std::size_t count = sPathTableState.count.load(std::memory_order_acquire);
    if (index == 0 || index > count)
        return nullptr;
    return &sPathTableState.entries[index - 1];
}

int FSSpecToWinPath(char* out, std::size_t size, const char* name, const char* folder)
{
    if (!out || !folder || folder[0] != '/')
        return MAC_PARAM_ERR;
    std::string want = sNormalFolder(folder);
    if (want.size() >= EMU_POSIX_PATH_SIZE)
        return MAC_PARAM_ERR;
    std::string text;
    {
        std::lock_guard<std::mutex> hold(sPathTableState.lock);
        std::size_t count = sPathTableState.count.load(std::memory_order_relaxed);
        std::size_t found = 0;
        for (std::size_t i = 0; i < count && !found; ++i)
            if (want == sPathTableState.entries[i].folder)
                found = i + 1;
        if (!found && count < MAC_PATH_TABLE_SIZE)
        {
            MacPathRecord& entry = sPathTableState.entries[count];
            entry.index = static_cast<WORD>(count + 1);
            std::memcpy(entry.folder, want.c_str(), want.size() + 1);
            sPathTableState.count.store(count + 1, std::memory_order_release);
            found = count + 1;
        }
        if (found)
        {
            text = sMarker(found);
        }
        else
        {
            // The table is full: write the folder below the deepest registered folder that holds it.
            std::size_t best = 0, bestLength = 0;
            for (std::size_t i = 0; i < count; ++i)
            {
                std::string_view f = sPathTableState.entries[i].folder;
                bool holds = want.compare(0, f.size(), f) == 0 &&
                             (f == "/" || (want.size() > f.size() && want[f.size()] == '/'));
                if (holds && f.size() >= bestLength)
                {
                    best = i + 1;
                    bestLength = f.size();
                }
            }
            if (!best)
                return MAC_PARAM_ERR;
            text = sMarker(best);
            std::string below = want.substr(bestLength == 1 ? 1 : bestLength + 1);
            for (char& c : below)
                if (c == '/')
                    c = '\\';
            text += below;
            text += '\\';
        }
    }
    if (name)
        text += name;
    return sCopy(out, size, text) ? MAC_NO_ERR : MAC_PATH_TOO_LONG;
}

int FSSpecToWinPathOfSpec(char* out, std::size_t size, const FSSpec* spec)
{
    if (!spec)
        return MAC_PARAM_ERR;
    return FSSpecToWinPath(out, size, spec->name, spec->folder);
}

DWORD GetCurrentDirectory(DWORD size, char* buffer)
{
    if (!buffer || size < 40)
        return 0;
    std::string marker;
    if (KernelObject* process = KernelObjectLookup(EmuGetProcessHandle()))
        if (process->kind == KERNEL_OBJECT_MODULE && IsMacPath(process->modulePath))
            marker.assign(process->modulePath, MAC_PATH_MARKER_LENGTH);
    if (marker.empty())
        marker = sProgramMarker();
    if (!sCopy(buffer, size, marker))
        return 0;
    return static_cast<DWORD>(marker.size());
}

int WinPathToFSSpec(FSSpec* out, const char* path, HMODULE module)
{
    if (!out)
        return MAC_PARAM_ERR;
    out->folder[0] = out->name[0] = '\0';
    const MacPathRecord* base = nullptr;
    const char* rest = path ? path : "";
    if (IsMacPath(path))
    {
        base = MacPathEntry(path);
        rest = path + MAC_PATH_MARKER_LENGTH;
    }
    else
    {
        const char* modulePath = nullptr;
        if (KernelObject* object = module ? KernelObjectLookup(module) : nullptr)
            if (object->kind == KERNEL_OBJECT_MODULE && IsMacPath(object->modulePath))
                modulePath = object->modulePath;
        if (modulePath)
        {
            base = MacPathEntry(modulePath);
            if (!path || !path[0])
                rest = modulePath + MAC_PATH_MARKER_LENGTH;
        }
        else
        {
            char marker[40];
            if (GetCurrentDirectory(sizeof marker, marker))
                base = MacPathEntry(marker);
        }
        // A leading separator without a marker still means the base folder.
        if (IsPathSeparator(rest[0]))
            ++rest;
    }
    if (!base)
        return MAC_DIR_NF_ERR;
    sFillSpec(out, base->folder, "");

    // A path longer than any host path cannot name a file; refusing it also bounds the resolution's depth.
    if (std::strlen(rest) >= EMU_POSIX_PATH_SIZE)
        return MAC_PARAM_ERR;
    // No parent references: "." and ".." never resolve, nor do over-long names.
    std::string_view view(rest);
    while (!view.empty())
    {
        std::size_t sep = view.find_first_of("\\/");
        std::string_view component = view.substr(0, sep);
        if (component.size() > MAC_NAME_MAX)
            return MAC_FNF_ERR;
        if (component == "." || component == "..")
            return MAC_DIR_NF_ERR;
        if (sep == std::string_view::npos)
            break;
        view.remove_prefix(sep + 1);
    }

    bool cached;
    {
        std::lock_guard<std::mutex> hold(sPathCacheState.lock);
        cached = sPathCacheState.caches != nullptr;
    }
    if (cached)
        return PathCacheResolve(base->folder, rest, out);
    return sWalk(base->folder, rest, out);
}

int PathCacheResolve(const char* baseFolder, const char* relativePath, FSSpec* out)
{
    if (!baseFolder || !relativePath || !out)
        return MAC_PARAM_ERR;
    std::string base = sNormalFolder(baseFolder);
    std::string path = relativePath;
    if (!path.empty() && IsPathSeparator(path[0]))
        path.erase(0, 1);
    if (path.find_first_of("\\/") == std::string::npos)
        return sMakeLocation(base, path, out);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // A path whose folders are on disk as written needs no case-blind search: one look-up,
    // where the cache would first list the whole tree below the base (below "/" for an
    // absolute path).
    if (int r = sResolveAsWritten(base, path, out); r >= 0)
        return r;

    // Deeper paths go three folders at a time, one look-up each.
    std::size_t separators = 0, third = std::string::npos;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (path[i] == '\\' && ++separators == 3)
            third = i;
    std::string folder;
    if (separators > 3)
    {
        if (!sCacheLookup(base, path.substr(0, third), &folder))
        {
            sFillSpec(out, base, "");
            return MAC_DIR_NF_ERR;
        }
        return PathCacheResolve(folder.c_str(), path.c_str() + third + 1, out);
    }
    std::size_t last = path.rfind('\\');
    std::string head = path.substr(0, last);
    std::string tail = path.substr(last + 1);
    if (!head.empty() && sCacheLookup(base, head, &folder))
        return sMakeLocation(folder, tail, out);
    if (!tail.empty() || head.empty())
    {
        sFillSpec(out, base, "");
        return MAC_DIR_NF_ERR;
    }
    // A path that ends with a separator names the folder itself.
    return PathCacheResolve(base.c_str(), head.c_str(), out);
}

PathCacheCounts PathCacheGetCounts()
{
    std::lock_guard<std::mutex> hold(sPathCacheState.lock);
    return {sPathCacheState.scans, sPathCacheState.directLookups.load(std::memory_order_relaxed),
            sPathCacheState.nameListings};
}

void PathCacheStart()
{
    std::lock_guard<std::mutex> hold(sPathCacheState.lock);
    if (!sPathCacheState.caches)
        sPathCacheState.caches = new std::vector<std::unique_ptr<FolderCache>>();
    if (!sPathCacheState.folderNames)
        sPathCacheState.folderNames = new std::unordered_map<std::string, FolderNames>();
}

void PathCacheStop()
{
    std::lock_guard<std::mutex> hold(sPathCacheState.lock);
    delete sPathCacheState.caches;
    sPathCacheState.caches = nullptr;
    delete sPathCacheState.folderNames;
    sPathCacheState.folderNames = nullptr;
}

void PathCacheFlush()
{
    std::lock_guard<std::mutex> hold(sPathCacheState.lock);
    if (sPathCacheState.caches)
        sPathCacheState.caches->clear();
    if (sPathCacheState.folderNames)
        sPathCacheState.folderNames->clear();
}

int MacFSSpecToPosixPath(const FSSpec* spec, char* out, std::size_t size)
{
    if (!spec || !out || size == 0 || spec->folder[0] != '/')
        return MAC_PARAM_ERR;
    std::string path = spec->name[0] ? sJoin(spec->folder, spec->name) : std::string(spec->folder);
    return sCopy(out, size, path) ? MAC_NO_ERR : MAC_PATH_TOO_LONG;
}

int WinPathToPosixPath(const char* path, char* out, std::size_t size)
{
    if (!path || !out || size == 0)
        return MAC_PARAM_ERR;
    // The whole path resolved matches every folder's case; a new file in an existing folder resolves too.
    FSSpec spec;
    int r = WinPathToFSSpec(&spec, path, 0);
    if (r == MAC_NO_ERR || (r == MAC_FNF_ERR && spec.name[0]))
        return MacFSSpecToPosixPath(&spec, out, size);

    // Otherwise the first folder is resolved and the rest appended as it is.
    std::string copy(path, strnlen(path, kPosixCutMax));
    std::size_t cut = copy.size() > 1 ? copy.find_first_of("\\/", 1) : std::string::npos;
    std::string rest;
    if (cut != std::string::npos)
    {
        rest = copy.substr(cut + 1);
        copy.resize(cut + 1);
    }
    r = WinPathToFSSpec(&spec, copy.c_str(), 0);
    if (r != MAC_NO_ERR)
        return r;
    r = MacFSSpecToPosixPath(&spec, out, size);
    if (r != MAC_NO_ERR)
        return r;
    if (rest.empty())
        return MAC_NO_ERR;
    // The appended text may not climb out of the folder either.
    for (std::size_t start = 0; start <= rest.size();)
    {
        std::size_t end = rest.find_first_of("\\/", start);
        std::string_view component(rest.data() + start, (end == std::string::npos ? rest.size() : end) - start);
        if (component == "." || component == "..")
            return MAC_DIR_NF_ERR;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    std::string whole = sJoin(out, rest);
    return sCopy(out, size, whole) ? MAC_NO_ERR : MAC_PATH_TOO_LONG;
}

BOOL MacMakeFSSpec(char* out, const char* path, std::size_t size)
{
    if (!out || !path)
        return FALSE;
    std::string text;
    if (IsMacPath(path))
    {
        text = path;
    }
    else
    {
        char marker[40];
        if (GetCurrentDirectory(sizeof marker, marker))
            text = marker;
        // A leading separator without a marker is taken as relative to the program folder.
        text += IsPathSeparator(path[0]) ? path + 1 : path;
    }
    FSSpec spec;
    if (IsMacPath(text.c_str()) && WinPathToFSSpec(&spec, text.c_str(), 0) == MAC_NO_ERR)
    {
        char canonical[EMU_POSIX_PATH_SIZE];
        if (FSSpecToWinPathOfSpec(canonical, sizeof canonical, &spec) == MAC_NO_ERR)
            text = canonical;
    }
    return sCopy(out, size, text) ? TRUE : FALSE;
}

FILE* FOpenWinPath(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    // A backslash makes a path Windows-style even without the marker: relative to the program folder.
    if (IsMacPath(path) || std::strchr(path, '\\'))
    {
        char posix[EMU_POSIX_PATH_SIZE];
        if (WinPathToPosixPath(path, posix, sizeof posix) != MAC_NO_ERR)
            return nullptr;
        return std::fopen(posix, mode);
    }
    return std::fopen(path, mode);
}

int EmuGetFolderPosixPath(EmuFolderKind kind, BOOL create, char* out, std::size_t size)
{
    std::string folder = sFolderPath(kind);
    if (folder.empty())
        return MAC_DIR_NF_ERR;
    if (create && !sIsFolder(folder) && !sMakeFolders(folder))
        return MAC_DIR_NF_ERR;
    if (kind == EMU_FOLDER_TEMPORARY)
    {
        // Someone else's folder (or a link planted in its place) under a shared parent is refused.
        struct stat st;
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            return MAC_DIR_NF_ERR;
    }
    else if (!sIsFolder(folder))
    {
        return MAC_DIR_NF_ERR;
    }
    return sCopy(out, size, folder) ? MAC_NO_ERR : MAC_PATH_TOO_LONG;
}

int MacFindFolder(EmuFolderKind kind, BOOL create, char* out, std::size_t size)
{
    char folder[EMU_POSIX_PATH_SIZE];
    int r = EmuGetFolderPosixPath(kind, create, folder, sizeof folder);
    if (r != MAC_NO_ERR)
        return r;
    return FSSpecToWinPath(out, size, "", folder);
}

BOOL EmuSetProgramFolder(const char* posixFolder)
{
    sInitProgramFolder();
    if (!posixFolder || posixFolder[0] != '/' || !sIsFolder(posixFolder) ||
        std::strlen(posixFolder) >= sizeof sProgramFolderState.folder)
        return FALSE;
    const std::string folder = sNormalFolder(posixFolder);
    const std::string name = sProgramFolderState.name;
    sSetProgramFolder(folder, name);
    // Relative paths resolve against the process module's folder, so it moves too.
    KernelObject* process = KernelObjectLookup(EmuGetProcessHandle());
    char modulePath[EMU_WIN_PATH_SIZE];
    if (process && process->kind == KERNEL_OBJECT_MODULE &&
        EmuProgramModulePath(modulePath, sizeof modulePath) == MAC_NO_ERR)
    {
        const std::size_t n = std::strlen(modulePath) + 1;
        char* copy = static_cast<char*>(EmuMemAllocOrExit(n, false));
        std::memcpy(copy, modulePath, n);
        EmuMemFree(process->modulePath);
        process->modulePath = copy;
    }
    PathCacheFlush();
    return TRUE;
}

int MacGetAppFolder(FSSpec* out)
{
    if (!out)
        return MAC_PARAM_ERR;
    sInitProgramFolder();
    sFillSpec(out, sProgramFolderState.folder, "");
    return MAC_NO_ERR;
}

// The process's module path: the program folder's marker and the executable's name.
int EmuProgramModulePath(char* out, std::size_t size)
{
    sInitProgramFolder();
    return FSSpecToWinPath(out, size, sProgramFolderState.name, sProgramFolderState.folder);
}
