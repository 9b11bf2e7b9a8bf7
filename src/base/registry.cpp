// The registry emulation: one value table in memory, filled from preference
// files on first use and written back whole. Files are replaced by renaming a
// finished temporary file over them, so a crash while writing keeps the old one.
#include "base/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "base/memory.h"
#include "platform/path.h"

namespace
{
// The memory calls in this file receive this name as their source argument, and the kLine
// constants as the line argument of the allocations.
constexpr const char* kRegSource = "ZelkoMac/Zelko Mac/SOURCE/ZRegMac";
constexpr std::int32_t kLineReadData = 206;
constexpr std::int32_t kLineBinary = 578;
constexpr std::int32_t kLineString = 608;

// The name is stored inside every value path and written to the files with it. sOpenGroup finds
// the root again by that name, so names must stay distinct even when case is ignored, and changing
// one cuts off values already on disk.
struct RegistryRoot
{
    const char* name;  // first part of every value path
    bool shared;       // under the shared folder, else under the user's folder
    const char* below; // folder below the base folder
    mode_t mode;       // never world-writable
};

// Indexed by sRootIndex.
constexpr RegistryRoot kRoots[] = {
    /* 0 */ {"Vossgard", true, "/Vossgard", 0755},
    /* 1 */ {"Local Machine", true, "/Harnwick", 0755},
    /* 2 */ {"Current User", false, "", 0755},
};

// Entries are never removed one by one: deleting a value only sets its kind back to empty. The
// entry owns its data block, and sClear is the one place that releases it.
struct RegistryEntry
{
    std::string path; // the value path, as first spelt
    DWORD kind = REG_KIND_EMPTY;
    DWORD number = 0;
    std::uint8_t* data = nullptr; // kinds 2 and 3; a string's block holds its NUL
    DWORD size = 0;               // kind 3 only
};

// The vector owns the entries and the index only points at them, so both must be filled together,
// as sCreate does. Creation order is also the order in which values are written to their file.
struct RegistryTables
{
    std::vector<RegistryEntry*> values;                    // in the order they were created
    std::unordered_map<std::string, RegistryEntry*> index; // by folded value path
    std::unordered_set<std::string> filesRead;             // folded file paths
};

struct RegState
{
    RegistryTables* tables = nullptr;
    bool foldersKnown = false;
    // Plain arrays: the record must outlive every static destructor, since the
    // library's shutdown runs at exit.
    char userFolder[ZREG_PATH_SIZE] = {};   // empty when unknown
    char sharedFolder[ZREG_PATH_SIZE] = {}; // empty when unknown
};
// Constant-initialised: the start-up object uses it before dynamic initialisation reaches this file.
constinit RegState sRegState;

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the locale and
// keeps its length. That is why sEqualFolded can compare sizes first.
std::string sFold(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool sEqualFolded(std::string_view a, std::string_view b) { return a.size() == b.size() && sFold(a) == sFold(b); }

// Makes the tables on first use. ZRegWriteAll and sFreeTables test the pointer directly instead,
// so that shutting down an unused registry does not create them.
RegistryTables& sTables()
{
    if (!sRegState.tables)
        sRegState.tables = new RegistryTables;
    return *sRegState.tables;
}

// The service flag wins when both flags are set; with neither, the value belongs to the current
// user.
int sRootIndex(DWORD flags)
{
    if (flags & ZREG_ROOT_SERVICE)
        return 0;
    if (flags & ZREG_ROOT_LOCAL_MACHINE)
        return 1;
    return 2;
}

bool sMakeFolders(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    // Makes each parent before its child. For "/a/b" the loop stops at i = 2 and i = 4, making
    // "/a" and then "/a/b"; starting at 1 skips the leading slash.
    for (std::size_t i = 1; i <= path.size(); ++i)
    {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported when a plain file has the name, so the final path is checked to be a
    // folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The configuration base: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
void sLookUpFolders()
{
    if (sRegState.foldersKnown)
        return;
    // Set before the search, so a failed search is not repeated either. The folder then stays
    // unknown until ZRegFreeAll resets the flag.
    sRegState.foldersKnown = true;
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
        {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (home && home[0] == '/')
            base = std::string(home) + "/.config";
    }
    if (base.empty())
        return;
    std::string user = base + "/" + EMU_GAME_FOLDER_NAME;
    // A path that does not fit with its NUL is dropped rather than cut, which leaves the user
    // folder empty, meaning unknown.
    if (user.size() < ZREG_PATH_SIZE)
        std::memcpy(sRegState.userFolder, user.c_str(), user.size() + 1);
}

// The folder a root's files live in; empty when unknown.
std::string sRootFolder(int root)
{
    // With a user folder U, root 2 gives U itself and root 1 gives U/Shared/Harnwick. Only
    // U/Shared is made here; the folder below it is made by sOpenGroup when there is something to
    // write.
    sLookUpFolders();
    std::string user = sRegState.userFolder;
    if (!kRoots[root].shared)
        return user.empty() ? std::string() : user + kRoots[root].below;
    // The shared folder is made on its first use and kept.
    if (!sRegState.sharedFolder[0] && !user.empty())
    {
        std::string shared = user + "/Shared";
        if (shared.size() < ZREG_PATH_SIZE && sMakeFolders(shared, 0755))
            std::memcpy(sRegState.sharedFolder, shared.c_str(), shared.size() + 1);
    }
    std::string shared = sRegState.sharedFolder;
    return shared.empty() ? std::string() : shared + kRoots[root].below;
}

// A top-level key becomes part of a file name, so it may not leave the folder.
bool sValidTopKey(std::string_view top)
{
    if (top.empty() || top == "." || top == "..")
        return false;
    return top.find('/') == std::string_view::npos && top.find('\0') == std::string_view::npos;
}

std::string sFileName(std::string_view top)
{
    return std::string(ZREG_FILE_PREFIX) + "." + std::string(top) + ".prefs";
}

// The folder may hold the file under another spelling of its key; values are
// addressed without regard to case, so that file is the one meant.
std::string sResolveFile(const std::string& folder, const std::string& name)
{
    std::string exact = folder + "/" + name;
    struct stat st;
    // The exact spelling wins without a scan of the folder. If nothing matches at all, the exact
    // path is returned, so a new file gets the spelling asked for.
    if (lstat(exact.c_str(), &st) == 0)
        return exact;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return exact;
    std::string best;
    while (const dirent* entry = readdir(dir))
    {
        std::string_view candidate(entry->d_name);
        // Several files may differ only in case. Taking the smallest name in byte order makes the
        // choice independent of the order in which readdir lists them.
        if (sEqualFolded(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(dir);
    return best.empty() ? exact : folder + "/" + best;
}

struct RegPaths
{
    std::string valuePath;
    std::string filePath; // empty when the folder is unknown
};

// Turns a key and value name into the memory path and the file path. The key "Foo\Bar" with value
// "Baz" and no root flag gives "Current User\Foo\Bar\Baz", and only "Foo" goes into the file name,
// so all keys below Foo share one file. Returns false for null or empty names, a value path that
// is too long, or a first key part unfit for a file name.
bool sBuildPaths(const char* key, const char* valueName, DWORD flags, RegPaths& out)
{
    if (!key || !*key || !valueName || !*valueName)
        return false;
    int root = sRootIndex(flags);
    std::string_view keyView(key);
    std::string_view top = keyView.substr(0, keyView.find('\\'));
    out.valuePath = std::string(kRoots[root].name) + "\\" + key + "\\" + valueName;
    if (out.valuePath.size() >= ZREG_PATH_SIZE || !sValidTopKey(top))
        return false;
    // An unknown folder or an overlong file path is not a failure. The file path stays empty and
    // the value lives in memory only, since sOpenGroup applies the same length test and opens
    // nothing.
    out.filePath.clear();
    std::string folder = sRootFolder(root);
    if (!folder.empty())
    {
        std::string name = sFileName(top);
        if (folder.size() + 1 + name.size() < ZREG_PATH_SIZE)
            out.filePath = folder + "/" + name;
    }
    return true;
}

RegistryEntry* sLookUp(const std::string& valuePath)
{
    auto& index = sTables().index;
    auto it = index.find(sFold(valuePath));
    return it == index.end() ? nullptr : it->second;
}

// The caller must have looked the path up first: a second entry for the same path would enter the
// vector but not the index, because emplace keeps the existing one.
RegistryEntry* sCreate(const std::string& valuePath)
{
    auto* entry = new RegistryEntry;
    entry->path = valuePath;
    RegistryTables& tables = sTables();
    tables.values.push_back(entry);
    tables.index.emplace(sFold(valuePath), entry);
    return entry;
}

// Keeps the entry and its path. The emptied entry still brings its file into ZRegWriteAll, which
// is how a deleted value disappears from disk.
void sClear(RegistryEntry* entry)
{
    if (entry->data)
        ZMemFree(entry->data, kRegSource, 0, 0);
    entry->kind = REG_KIND_EMPTY;
    entry->number = 0;
    entry->data = nullptr;
    entry->size = 0;
}

// Memory is asked first, and the file is read only on a miss. ZRegReadFile does nothing for a file
// it has already tried, so repeated misses do not reread the disk.
RegistryEntry* sFindValue(const RegPaths& paths)
{
    if (RegistryEntry* entry = sLookUp(paths.valuePath))
        return entry;
    if (paths.filePath.empty())
        return nullptr;
    ZRegReadFile(paths.filePath.c_str());
    return sLookUp(paths.valuePath);
}

// Goes through sFindValue even when the caller means to overwrite, because that loads the rest of
// the file. Files are written back whole, so a value created without this step would replace all
// its neighbours on disk. An existing entry comes back emptied, and its old value is gone before
// the new one is stored.
RegistryEntry* sGetOrCreateValue(const RegPaths& paths)
{
    if (RegistryEntry* entry = sFindValue(paths))
    {
        sClear(entry);
        return entry;
    }
    return sCreate(paths.valuePath);
}

// Reads up to the end of the line (consumed) or of the file. False at the end of the file with nothing read.
bool sReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    // A last line without a newline still counts, while an empty line in mid-file returns true
    // with an empty string.
    return c != EOF || !line.empty();
}

// Returns null both for no bytes without a terminator and for a failed allocation. With a
// terminator there is at least one byte to allocate, so an empty string gets a block of its own.
std::uint8_t* sCopyBlock(const std::string& bytes, bool terminate, std::int32_t line)
{
    std::size_t size = bytes.size() + (terminate ? 1 : 0);
    if (size == 0)
        return nullptr;
    auto* block = static_cast<std::uint8_t*>(ZMemAlloc(static_cast<std::uint32_t>(size), kRegSource, line, 0));
    if (!block)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    if (terminate)
        block[bytes.size()] = 0;
    return block;
}

// "%ld" of a 32-bit value: either sign is read back into the same 32 bits.
bool sParseNumber(const std::string& line, DWORD& number)
{
    if (line.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(line.c_str(), &end, 10);
    // The whole line must be a number. The range covers both signed and unsigned spellings: "-1"
    // and "4294967295" both end up as 0xFFFFFFFF.
    if (errno != 0 || end == line.c_str() || *end != '\0' || value < INT32_MIN || value > UINT32_MAX)
        return false;
    number = static_cast<DWORD>(value);
    return true;
}

// One group stands for one preference file during ZRegWriteAll. A null stream means the file could
// not be opened for writing, and its values are then passed over.
struct WriteGroup
{
    std::FILE* stream = nullptr;
    std::string path;     // the preference file
    std::string tempPath; // where it is written first
    bool written = false;
};

void sWriteNumber(WriteGroup& group, const RegistryEntry& entry)
{
    // The value is written as signed, so 4294967295 appears as -1; sParseNumber turns it back into
    // the same bits.
    std::fprintf(group.stream, "%c%s\n%ld\n", '#', entry.path.c_str(),
                 static_cast<long>(static_cast<std::int32_t>(entry.number)));
}

void sWriteBytes(WriteGroup& group, char kind, const RegistryEntry& entry, const std::uint8_t* data,
                 std::size_t size)
{
    std::fprintf(group.stream, "%c%s\n", kind, entry.path.c_str());
    std::string escaped;
    // Escaping turns newline bytes into hex digits, so the data stays on the single line that
    // sReadLine expects.
    ZRegWriteEscaped(escaped, data, size);
    escaped.push_back('\n');
    std::fwrite(escaped.data(), 1, escaped.size(), group.stream);
}

// Works from a group key such as "Current User\Foo": the part before the backslash selects the
// root and the rest names the file. Each early return leaves the stream null, which both
// ZRegWriteAll and sCloseGroup take as a file to skip.
void sOpenGroup(WriteGroup& group, std::string_view groupKey)
{
    std::size_t slash = groupKey.find('\\');
    std::string_view rootName = groupKey.substr(0, slash);
    std::string_view top = groupKey.substr(slash + 1);
    int root = -1;
    for (int i = 0; i < static_cast<int>(std::size(kRoots)); ++i)
        if (sEqualFolded(rootName, kRoots[i].name))
            root = i;
    if (root < 0 || !sValidTopKey(top))
        return;
    std::string folder = sRootFolder(root);
    std::string name = sFileName(top);
    if (folder.empty() || folder.size() + 1 + name.size() >= ZREG_PATH_SIZE)
        return;
    // mkdir applies the process umask, so chmod is needed to give the folder exactly the root's
    // mode, including when it already existed.
    if (!sMakeFolders(folder, kRoots[root].mode) || chmod(folder.c_str(), kRoots[root].mode) != 0)
        return;
    group.path = sResolveFile(folder, name);
    // The temporary file sits beside its target because rename cannot cross file systems. mkstemp
    // overwrites the X characters in place, so tempPath afterwards holds the real name.
    group.tempPath = group.path + ".XXXXXX";
    int fd = mkstemp(group.tempPath.data());
    if (fd < 0)
        return;
    group.stream = fdopen(fd, "w");
    if (!group.stream)
    {
        // Without a stream nothing else owns the descriptor, and sCloseGroup will skip this group,
        // so both the descriptor and the temporary file are disposed of here.
        close(fd);
        unlink(group.tempPath.c_str());
    }
}

// The old file is replaced only by a complete, synced new one.
void sCloseGroup(WriteGroup& group)
{
    if (!group.stream)
        return;
    bool ok = std::fflush(group.stream) == 0 && !std::ferror(group.stream) && fsync(fileno(group.stream)) == 0;
    // fclose comes first in the expression so that the stream is closed even when an earlier step
    // has failed.
    ok = std::fclose(group.stream) == 0 && ok;
    group.stream = nullptr;
    if (!group.written)
    {
        // Every value of the file is empty: the file goes.
        unlink(group.tempPath.c_str());
        // Entries stay in the table after deletion, so a file whose last value was deleted still
        // has a group and reaches this point.
        unlink(group.path.c_str());
        return;
    }
    if (!ok || std::rename(group.tempPath.c_str(), group.path.c_str()) != 0)
    {
        unlink(group.tempPath.c_str());
        return;
    }
    // The rename itself lasts only once the folder is on disk.
    std::string folder = group.path.substr(0, group.path.rfind('/'));
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0)
    {
        fsync(dir);
        close(dir);
    }
}
} // namespace

// Writes printable bytes as they are, a percent sign as "%%", and other bytes as hex digits
// between two percent signs. The bytes 41 01 42 become "A%01%B". With 02 added at the end, the 42
// stands alone between two unprintable bytes and stays in the run, giving "A%014202%". Inside a
// run a percent sign is written as 25, so it cannot be mistaken for the closing mark.
void ZRegWriteEscaped(std::string& out, const std::uint8_t* data, std::size_t size)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto plain = [](std::uint8_t b) { return b >= 0x20 && b <= 0x7F && b != '%'; };
    auto hex = [&](std::uint8_t b)
    {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    };
    bool inRun = false;
    for (std::size_t i = 0; i < size; ++i)
    {
        std::uint8_t b = data[i];
        if (!inRun)
        {
            if (plain(b))
                out.push_back(static_cast<char>(b));
            else if (b == '%')
                out += "%%";
            else
            {
                out.push_back('%');
                hex(b);
                inRun = true;
            }
        }
        else if (!plain(b))
            hex(b);
        else if (i + 1 == size || plain(data[i + 1]))
        {
            // Two plain bytes in a row are worth closing the run for; a lone one is not.
            out.push_back('%');
            out.push_back(static_cast<char>(b));
            inRun = false;
        }
        else
            hex(b);
    }
    if (inRun)
        out.push_back('%');
}

// Reverses ZRegWriteEscaped. A percent sign switches hex mode on or off, and one that closes a run
// without digits stands for a literal percent sign. In "A%01%B" the first mark opens the run, 0
// and 1 build one byte, the second mark closes it, and B is copied.
std::string ZRegReadEscapedText(std::string_view line)
{
    std::string bytes;
    bool hexMode = false;
    bool digitSeen = false;
    bool highNext = true;
    for (char c : line)
    {
        if (c == '%')
        {
            if (hexMode && !digitSeen)
                bytes.push_back('%');
            hexMode = !hexMode;
            digitSeen = false;
            highNext = true;
            continue;
        }
        if (!hexMode)
        {
            bytes.push_back(c);
            continue;
        }
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        digitSeen = true;
        // The first digit of a pair appends a byte with its high half set and the second fills in
        // the low half, so bytes.back() exists whenever it is used. A character that is no hex
        // digit counts as 0.
        if (highNext)
            bytes.push_back(static_cast<char>(digit << 4));
        else
            bytes.back() = static_cast<char>(static_cast<std::uint8_t>(bytes.back()) | digit);
        highNext = !highNext;
    }
    return bytes;
}

void ZRegReadFile(const char* path)
{
    RegistryTables& tables = sTables();
    // The path is recorded before the file is opened, so a missing file is not tried again until
    // the tables are freed.
    if (!tables.filesRead.insert(sFold(path)).second)
        return;
    // Resolved only here: a value already in memory costs no look at the disk.
    std::string_view whole(path);
    std::size_t slash = whole.rfind('/');
    std::string resolved = slash == std::string_view::npos ? std::string(whole)
                                                           : sResolveFile(std::string(whole.substr(0, slash)),
                                                                          std::string(whole.substr(slash + 1)));
    std::FILE* file = std::fopen(resolved.c_str(), "r");
    if (!file)
        return;
    std::string head, line;
    while (sReadLine(file, head))
    {
        // A blank line holds no record; a sound file has none outside a value.
        if (head.empty())
            continue;
        char kind = head[0];
        // Cut to the longest path sBuildPaths accepts, since a longer one could never be asked
        // for.
        std::string valuePath = head.substr(1, ZREG_PATH_SIZE - 1);
        if (sLookUp(valuePath))
            continue; // the value in memory stands
        RegistryEntry* entry = sCreate(valuePath);
        switch (kind)
        {
        case '@':
            sReadLine(file, line);
            {
                std::string bytes = ZRegReadEscapedText(line);
                if (bytes.size() > UINT32_MAX)
                    break;
                entry->data = sCopyBlock(bytes, false, kLineReadData);
                // An empty binary value is valid: it has no block and size 0, yet its kind still
                // marks it as present.
                entry->size = entry->data ? static_cast<DWORD>(bytes.size()) : 0;
                entry->kind = REG_KIND_BINARY;
            }
            break;
        case '$':
            sReadLine(file, line);
            entry->data = sCopyBlock(ZRegReadEscapedText(line), true, kLineReadData);
            if (entry->data)
                entry->kind = REG_KIND_STRING;
            break;
        case '#':
            sReadLine(file, line);
            if (sParseNumber(line, entry->number))
                entry->kind = REG_KIND_NUMBER;
            break;
        default:
            break;
        }
    }
    std::fclose(file);
}

std::string ZRegGetFilePath(const char* key, DWORD flags)
{
    RegPaths paths;
    // The value name "x" only satisfies the check in sBuildPaths; the file depends on the root and
    // the first part of the key.
    if (!sBuildPaths(key, "x", flags, paths) || paths.filePath.empty())
        return {};
    std::size_t slash = paths.filePath.rfind('/');
    return sResolveFile(paths.filePath.substr(0, slash), paths.filePath.substr(slash + 1));
}

BOOL ZRegLoadValue(const char* key, const char* valueName, DWORD flags, DWORD* number)
{
    RegPaths paths;
    if (!number || !sBuildPaths(key, valueName, flags, paths))
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A missing value and one of another kind both return FALSE without an error code being set
    // here; only bad arguments set one. The string and data loaders do the same.
    RegistryEntry* entry = sFindValue(paths);
    if (!entry || entry->kind != REG_KIND_NUMBER)
        return FALSE;
    *number = entry->number;
    return TRUE;
}

BOOL ZRegLoadString(const char* key, const char* valueName, DWORD flags, char* buffer, DWORD size)
{
    RegPaths paths;
    if (!buffer || size == 0 || !sBuildPaths(key, valueName, flags, paths))
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegistryEntry* entry = sFindValue(paths);
    if (!entry || entry->kind != REG_KIND_STRING)
        return FALSE;
    const char* text = reinterpret_cast<const char*>(entry->data);
    // Text that is too long is cut, and the result still counts as success. With size 4, "Hello"
    // arrives as "Hel" and its NUL.
    std::size_t length = strnlen(text, size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return TRUE;
}

BOOL ZRegLoadData(const char* key, const char* valueName, DWORD flags, void* buffer, DWORD size, DWORD* outSize)
{
    RegPaths paths;
    if (!sBuildPaths(key, valueName, flags, paths))
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegistryEntry* entry = sFindValue(paths);
    if (!entry || entry->kind != REG_KIND_BINARY)
        return FALSE;
    // Without a buffer, or with size 0, the full stored size is reported, so a caller can ask for
    // it first. With 10 bytes stored and a 4-byte buffer, 4 bytes are copied and 4 is reported.
    DWORD count = entry->size;
    if (buffer && size)
    {
        count = size < entry->size ? size : entry->size;
        if (count)
            std::memcpy(buffer, entry->data, count);
    }
    if (outSize)
        *outSize = count;
    return TRUE;
}

BOOL ZRegSaveValue(const char* key, const char* valueName, DWORD flags, DWORD number)
{
    RegPaths paths;
    if (!sBuildPaths(key, valueName, flags, paths))
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegistryEntry* entry = sGetOrCreateValue(paths);
    entry->kind = REG_KIND_NUMBER;
    entry->number = number;
    return TRUE;
}

BOOL ZRegSaveString(const char* key, const char* valueName, DWORD flags, const char* text)
{
    RegPaths paths;
    if (!text || !sBuildPaths(key, valueName, flags, paths))
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegistryEntry* entry = sGetOrCreateValue(paths);
    std::size_t length = std::strlen(text) + 1;
    entry->data =
        static_cast<std::uint8_t*>(ZMemAlloc(static_cast<std::uint32_t>(length), kRegSource, kLineString, 0));
    if (!entry->data)
        return FALSE;
    std::memcpy(entry->data, text, length);
    // The kind is set only once the block is filled, so an entry marked as a string always has
    // data. ZRegLoadString and ZRegWriteAll rely on this when they read the text without a null
    // test.
    entry->kind = REG_KIND_STRING;
    return TRUE;
}

BOOL ZRegSaveData(const char* key, const char* valueName, DWORD flags, const void* data, std::int32_t size)
{
    RegPaths paths;
    if (!sBuildPaths(key, valueName, flags, paths) || (size > 0 && !data))
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegistryEntry* entry = sGetOrCreateValue(paths);
    // A size of zero or less stores an empty binary value, for which data may be null.
    if (size > 0)
    {
        entry->data =
            static_cast<std::uint8_t*>(ZMemAlloc(static_cast<std::uint32_t>(size), kRegSource, kLineBinary, 0));
        if (!entry->data)
            return FALSE;
        std::memcpy(entry->data, data, static_cast<std::size_t>(size));
        entry->size = static_cast<DWORD>(size);
    }
    entry->kind = REG_KIND_BINARY;
    return TRUE;
}

// Loads the file through sFindValue if needed, since a value still only on disk would otherwise
// survive the delete. Returns TRUE even for bad arguments or a value that does not exist.
BOOL ZRegDeleteValue(const char* key, const char* valueName, DWORD flags)
{
    RegPaths paths;
    if (sBuildPaths(key, valueName, flags, paths))
        if (RegistryEntry* entry = sFindValue(paths))
            sClear(entry);
    return TRUE;
}

// Sorts the values by file in one pass and then closes all files. Only files with at least one
// entry in memory are touched, so a preference file that was not read stays as it is.
void ZRegWriteAll()
{
    if (!sRegState.tables)
        return;
    std::vector<WriteGroup> groups;
    std::unordered_map<std::string, std::size_t> byKey;
    for (const RegistryEntry* entry : sRegState.tables->values)
    {
        const std::string& path = entry->path;
        std::size_t first = path.find('\\');
        // The group key ends at the second backslash: "Current User\Foo\Bar\Baz" belongs to
        // "Current User\Foo". Paths with fewer than two backslashes name no file and are skipped.
        std::size_t second = first == std::string::npos ? first : path.find('\\', first + 1);
        if (second == std::string::npos)
            continue;
        std::string groupKey = path.substr(0, second);
        // The map holds positions rather than pointers because adding a group may move the
        // vector's elements. The key is folded, so spellings that differ only in case share one
        // file.
        auto [it, added] = byKey.emplace(sFold(groupKey), groups.size());
        if (added)
        {
            groups.emplace_back();
            sOpenGroup(groups.back(), groupKey);
        }
        WriteGroup& group = groups[it->second];
        if (!group.stream || entry->kind == REG_KIND_EMPTY)
            continue;
        group.written = true;
        switch (entry->kind)
        {
        case REG_KIND_NUMBER:
            sWriteNumber(group, *entry);
            break;
        case REG_KIND_STRING:
            sWriteBytes(group, '$', *entry, entry->data, std::strlen(reinterpret_cast<const char*>(entry->data)));
            break;
        case REG_KIND_BINARY:
            sWriteBytes(group, '@', *entry, entry->data, entry->size);
            break;
        default:
            break;
        }
    }
    for (WriteGroup& group : groups)
        sCloseGroup(group);
}

static void sFreeTables()
{
    if (!sRegState.tables)
        return;
    for (RegistryEntry* entry : sRegState.tables->values)
    {
        sClear(entry);
        delete entry;
    }
    delete sRegState.tables;
    sRegState.tables = nullptr;
}

// Drops unsaved changes, so ZRegWriteAll has to run first if they are to be kept, as ZRegDestroy
// does. The registry can be used again afterwards and rereads its files on demand.
void ZRegFreeAll()
{
    sFreeTables();
    // Looked up again on next use, so a later start of the unit sees the environment of its time.
    sRegState.foldersKnown = false;
    sRegState.userFolder[0] = '\0';
    sRegState.sharedFolder[0] = '\0';
}

void ZRegDestroy()
{
    ZRegWriteAll();
    ZRegFreeAll();
}
