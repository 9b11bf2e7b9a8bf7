/*
 * Turns character names into paths in the save folder and reads, creates, marks and deletes the
 * character files there. A name has to pass CharNameIsValid before a path is made from it, so a
 * refused name touches no file. Reading goes from path to bytes to ReadCharPreviewBytes, which
 * accepts two header layouts and packs either into the same 34-byte preview. A new character lives
 * in the shared buffer sNewHeader: BuildNewCharHeader comes first, then MarkNewCharHeader if
 * wanted, then WriteNewCharFile, which adds the checksum and writes the file.
 */
#include "shell/launcher/char_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/atomic_file.h"
#include "util/log_thread.h"
#include "platform/byte_order.h"
#include "platform/path.h"
#include "util/bit_buffer.h"
#include "util/folders.h"
#include "util/names.h"

namespace
{
constexpr std::uint32_t kMagic = 0xAA55AA55;
constexpr std::uint32_t kVersion = 96;
constexpr std::uint32_t kStatusExpansion = 32;
constexpr std::uint8_t kDefaultTokens[16] = {1, 1, 1,    1,    1,    0xFF, 0xFF, 0xFF,
                                             1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Byte offsets of the header fields in one file layout. minimum is the smallest file size accepted
// for it and lies beyond each field read through it, so one size check covers those reads.
struct Layout
{
    std::size_t minimum, status, charClass, level, appearance, colours;
};
constexpr Layout kCurrent{335, 36, 40, 43, 136, 152};
constexpr Layout kOld{130, 24, 34, 36, 38, 54};

std::string sFolderOverride;
std::uint8_t sNewHeader[CHAR_NEW_HEADER_SIZE];

bool sEndsWithVrs(const char* name, std::string* stem)
{
    const std::size_t n = std::strlen(name);
    if (n < 5 || strcasecmp(name + n - 4, ".vrs") != 0)
        return false;
    stem->assign(name, n - 4);
    return true;
}

bool sReadFile(const std::string& path, std::vector<std::uint8_t>* bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes->resize(CHAR_FILE_READ_MAX);
    const std::size_t n = std::fread(bytes->data(), 1, bytes->size(), f);
    std::fclose(f);
    // Cut to what arrived; an empty file gives true with an empty vector, and the size checks of
    // the callers reject it.
    bytes->resize(n);
    return true;
}

bool sFilePath(const char* name, std::string* path)
{
    std::string folder;
    if (!name || !CharNameIsValid(name) || !CharFilesFolder(nullptr, &folder))
        return false;
    *path = folder + name + ".vrs";
    return true;
}

std::uint32_t sChecksum(std::uint8_t* bytes, std::size_t size)
{
    // The sum covers its own field, so the field must be zero while summing; otherwise a second
    // call on the same bytes would start from different input.
    WriteLe32(bytes + 12, 0);
    const std::uint32_t sum = ChecksumRotateAdd(bytes, static_cast<int>(size));
    WriteLe32(bytes + 12, sum);
    return sum;
}

// Packs the header fields where sAddEntry in char_select.cpp picks them up: tokens at 2 to 12,
// class at 13, colours at 14 to 24, level at 25, status at 26. The class is stored plus one, so
// class 5 becomes 6, and sAddEntry takes the one off again. A changed offset has to change on both
// sides.
void sFillPreview(CharPreview* p, const std::uint8_t* tokens, int charClass, const std::uint8_t* colours,
                  int level, std::uint32_t status)
{
    std::uint8_t* b = p->bytes;
    Encode14Bit(b, 14);
    std::memcpy(b + 2, tokens, 11);
    b[13] = static_cast<std::uint8_t>(charClass + 1);
    std::memcpy(b + 14, colours, 11);
    b[25] = static_cast<std::uint8_t>(level);
    Encode14Bit(b + 26, status & 0xFFFF);
    Encode14Bit(b + 28, 0);
    b[30] = 0xFF, b[31] = 0xFF, b[32] = 0xFF, b[33] = 0x00;
}
} // namespace

void CharFilesSetFolder(const std::string& hostFolder) { sFolderOverride = hostFolder; }

bool CharFilesFolder(const char* subfolder, std::string* out)
{
    std::string folder = sFolderOverride;
    if (folder.empty())
    {
        char win[1024], host[1200];
        if (!GetSaveFolder(win, sizeof win) || WinPathToPosixPath(win, host, sizeof host) != MAC_NO_ERR)
            return false;
        folder = host;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
    }
    if (subfolder && *subfolder)
    {
        // A realm's name comes from a server: it may name one folder and nothing else.
        if (!PathComponentIsSafe(subfolder))
            return false;
        folder += subfolder;
        folder += '/';
        // An existing folder is the usual case after the first use, so EEXIST counts as success.
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    *out = folder;
    return true;
}

std::vector<std::string> ListSavedCharacters()
{
    std::vector<std::string> names;
    std::string folder;
    if (!CharFilesFolder(nullptr, &folder))
        return names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* e = ::readdir(dir))
    {
        std::string stem;
        if (!sEndsWithVrs(e->d_name, &stem) || !CharNameIsValid(stem.c_str()))
            continue;
        struct stat st;
        if (::stat((folder + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(stem);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool HasSavedCharacters() { return !ListSavedCharacters().empty(); }

bool ReadCharPreviewBytes(const std::uint8_t* bytes, std::size_t size, CharHeaderInfo* out)
{
    if (!bytes || size < 8 || ReadLe32(bytes) != kMagic)
        return false;
    const std::uint32_t version = ReadLe32(bytes + 4);
    const bool current = version > 91;
    // Versions 92 to 96 use the current layout and 71 to 91 the old one; others are refused. This
    // test has to come before the reads through the layout below.
    if (current ? (size < kCurrent.minimum || version > 96) : (size < kOld.minimum || version < 71))
        return false;
    const Layout& l = current ? kCurrent : kOld;
    // The old layout is read as 16 bits here; a 32-bit read would mix the next two bytes into the
    // status.
    const std::uint32_t status = current ? ReadLe32(bytes + l.status) : ReadLe16(bytes + l.status);
    const std::uint8_t* tokens = bytes[l.appearance] == 0 ? kDefaultTokens : bytes + l.appearance;
    CharHeaderInfo info{};
    info.version = version;
    info.status = status;
    info.charClass = bytes[l.charClass];
    info.level = bytes[l.level];
    sFillPreview(&info.preview, tokens, info.charClass, bytes + l.colours, info.level, status);
    *out = info;
    return true;
}

bool ReadCharPreview(const char* name, CharHeaderInfo* out)
{
    std::string path;
    std::vector<std::uint8_t> bytes;
    return sFilePath(name, &path) && sReadFile(path, &bytes) &&
           ReadCharPreviewBytes(bytes.data(), bytes.size(), out);
}

// Fills sNewHeader from zero, which also wipes a mark set by MarkNewCharHeader, so the mark has to
// come after. The checksum at 12 stays zero until WriteNewCharFile. preview may be null.
void BuildNewCharHeader(const char* name, int charClass, CharPreview* preview, std::uint32_t status)
{
    std::uint8_t* h = sNewHeader;
    std::memset(h, 0, sizeof sNewHeader);
    WriteLe32(h, kMagic);
    WriteLe32(h + 4, kVersion);
    WriteLe32(h + 8, CHAR_NEW_HEADER_SIZE);
    std::snprintf(reinterpret_cast<char*>(h + 20), 16, "%s", name ? name : "");
    // Bit 0 is set on each new header, and classes 5 and 6 add the expansion bit: status 4 with
    // class 5 gives 4 | 1 | 32 = 37.
    std::uint32_t word = status | 1;
    if (charClass == 5 || charClass == 6)
        word |= kStatusExpansion;
    WriteLe32(h + 36, word);
    h[40] = static_cast<std::uint8_t>(charClass);
    h[41] = 16;
    h[42] = 30;
    h[43] = 1;
    const std::uint32_t now = static_cast<std::uint32_t>(std::time(nullptr));
    WriteLe32(h + 44, now);
    WriteLe32(h + 48, now);
    std::memcpy(h + 136, kDefaultTokens, 16);
    std::memset(h + 152, 0xFF, 16);
    std::uint8_t colours[11];
    std::memset(colours, 0xFF, sizeof colours);
    if (preview)
        sFillPreview(preview, kDefaultTokens, charClass, colours, 1, word);
}

void MarkNewCharHeader(int flag)
{
    if (flag)
        WriteLe32(sNewHeader + 36, ReadLe32(sNewHeader + 36) | 2);
}

const std::uint8_t* NewCharHeader() { return sNewHeader; }

bool WriteNewCharFile(const char* name)
{
    std::string path, why;
    if (!sFilePath(name, &path))
        return false;
    std::uint8_t bytes[CHAR_NEW_HEADER_SIZE];
    std::memcpy(bytes, sNewHeader, sizeof bytes);
    sChecksum(bytes, sizeof bytes);
    // The summed bytes go back into the shared header, so NewCharHeader shows the checksum even
    // when the write below fails.
    std::memcpy(sNewHeader, bytes, sizeof bytes);
    if (!AtomicWriteFile(path, bytes, sizeof bytes, &why))
    {
        LogMessage("cannot write the new character %s: %s", name, why.c_str());
        return false;
    }
    return true;
}

bool MarkExpansionCharacter(const char* name)
{
    std::string path, why;
    std::vector<std::uint8_t> bytes;
    if (!sFilePath(name, &path) || !sReadFile(path, &bytes))
        return false;
    if (bytes.size() < 8 || ReadLe32(bytes.data()) != kMagic)
        return false;
    const std::uint32_t version = ReadLe32(bytes.data() + 4);
    if (version < 92 && bytes.size() >= kOld.minimum)
        WriteLe32(bytes.data() + 24, ReadLe32(bytes.data() + 24) | kStatusExpansion);
    else if (version >= 92 && bytes.size() >= kCurrent.minimum)
    {
        // The status lies inside the summed bytes, so the checksum has to be renewed after this
        // change. The older layout above is written back without that step.
        WriteLe32(bytes.data() + 36, ReadLe32(bytes.data() + 36) | kStatusExpansion);
        sChecksum(bytes.data(), bytes.size());
    }
    else
        return false;
    if (!AtomicWriteFile(path, bytes.data(), bytes.size(), &why))
    {
        LogMessage("cannot mark %s as an expansion character: %s", name, why.c_str());
        return false;
    }
    return true;
}

int DeleteCharacterFiles(const char* name, const char* subfolder)
{
    std::string folder;
    if (!name || !CharNameIsValid(name) || !CharFilesFolder(subfolder, &folder))
        return -1;
    const std::size_t n = std::strlen(name);
    // Paths are collected first and removed after closedir, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> doomed;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* e = ::readdir(dir))
        {
            // For the name hero, both hero.vrs and Hero.bak.1 have a stem of length 4 and match,
            // while hero2.vrs has 5 and is kept.
            const char* dot = std::strchr(e->d_name, '.');
            const std::size_t stem = dot ? static_cast<std::size_t>(dot - e->d_name) : std::strlen(e->d_name);
            if (stem == n && strncasecmp(e->d_name, name, n) == 0)
                doomed.push_back(folder + e->d_name);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const std::string& path : doomed)
    {
        struct stat st;
        // lstat looks at a link itself, so a link is removed as such even when it points to a
        // folder; real folders are skipped.
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0)
        {
            LogMessage("cannot delete %s", path.c_str());
            break;
        }
        ++removed;
    }
    return removed;
}

bool CharFileExists(const char* name)
{
    std::string path;
    struct stat st;
    return sFilePath(name, &path) && ::stat(path.c_str(), &st) == 0;
}
