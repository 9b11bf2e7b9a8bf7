// mxtool zoq: packs a folder into an archive, lists an archive's files and
// extracts one. Writing goes through tools/zoq; reading through the game's own
// file unit, so the tool sees an archive exactly as the game does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/archive/archive_internal.h"
#include "command.h"
#include "platform/win32/kernel_object.h"
#include "host_path.h"
#include "zoq_sign.h"
#include "zoq_writer.h"

namespace
{
namespace fs = std::filesystem;

// Registered with the command as its one-line help, and printed by the subcommands here when their
// argument count is wrong. It is passed to sFail as an argument for "%s", never as the format
// itself.
constexpr const char* kUsage =
    "zoq create ARCHIVE DIR [--sector-shift N] [--method M] [--encrypt] [--fix-key] [--attributes] [--offset BYTES]"
    " | zoq list ARCHIVE [NAMES] | zoq extract ARCHIVE NAME OUT | zoq sign ARCHIVE KEYFILE"
    " | zoq verify ARCHIVE [PUBKEY]";

// Returns 1, the failing exit status, so a caller can print its message and leave with a single
// return statement. A format may use none, one or both of the strings; printf ignores arguments
// the format does not name.
int sFail(const char* format, const char* a = "", const char* b = "")
{
    std::fprintf(stderr, "mxtool zoq: ");
    std::fprintf(stderr, format, a, b);
    std::fprintf(stderr, "\n");
    return 1;
}

// Whole decimal or 0x-hexadecimal numbers only.
bool sParseNumber(const char* text, int base, DWORD* value)
{
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old value would make a good
    // number look bad.
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, base);
    // The minus sign needs its own test because strtoull accepts it and wraps:
    // "-18446744073709551615" would come back as 1 and pass the range check. *end rejects trailing
    // text such as "12k", and with base 10 also "0x10", since parsing stops at the x. On false,
    // *value is left as it was.
    if (!*text || *end || errno || v > 0xFFFFFFFFu || text[0] == '-')
        return false;
    *value = DWORD(v);
    return true;
}

// Tries the fixed names first, then reads the text as a hexadecimal mask, with or without 0x.
// Masks can combine methods the names offer singly: "41" gives 0x41, the adpcm1 bit 0x40 plus the
// huffman bit 0x01. Options change only on success.
bool sParseMethod(const char* text, ZoqWriterOptions* options)
{
    struct Named
    {
        const char* name;
        DWORD blockMethod;
        BYTE mask;
    };
    static constexpr Named kMethods[] = {
        {"none", 0, 0},
        {"zlib", ZOQ_BLOCK_METHOD_MULTI, 0x02},
        {"huffman", ZOQ_BLOCK_METHOD_MULTI, 0x01},
        {"dcl", ZOQ_BLOCK_METHOD_DCL, 0},
        {"adpcm1", ZOQ_BLOCK_METHOD_MULTI, 0x40},
        {"adpcm2", ZOQ_BLOCK_METHOD_MULTI, 0x80},
    };
    for (const Named& m : kMethods)
        if (std::strcmp(text, m.name) == 0)
        {
            options->blockMethod = m.blockMethod;
            options->methodMask = m.mask;
            return true;
        }
    // Base 16 applies even without a prefix, so "10" means 0x10 and not ten. The mask is stored in
    // one byte, hence the limit of 0xFF.
    DWORD mask = 0;
    if (!sParseNumber(text, 16, &mask) || mask > 0xFF)
        return false;
    options->blockMethod = ZOQ_BLOCK_METHOD_MULTI;
    options->methodMask = BYTE(mask);
    return true;
}

// Converts a file's modification time to a FILETIME in whole seconds; fractions are dropped. A
// time that cannot be read becomes zero instead of stopping the pack. For example, 1970-01-01
// 00:00 gives t = 116444736000000000, which splits into low 0xD53E8000 and high 0x019DB1DE.
FILETIME sFileTime(const fs::path& path)
{
    std::error_code ec;
    auto when = fs::last_write_time(path, ec);
    if (ec)
        return FILETIME{0, 0};
    auto since =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(when).time_since_epoch())
            .count();
    // 100 ns units from 1601 to 1970.
    std::uint64_t t = std::uint64_t(since + 11644473600LL) * 10000000ull;
    return FILETIME{DWORD(t), DWORD(t >> 32)};
}

// Works in three passes: parse the options, collect and sort the paths, then describe each file
// for ZoqWriteArchive. Nothing is written until the whole folder has been scanned, so a bad option
// or an unreadable folder leaves the archive path untouched.
int sCreate(int argc, char** argv)
{
    if (argc < 4)
        return sFail("usage: %s", kUsage);
    const char* archivePath = argv[2];
    const fs::path folder = argv[3];
    ZoqWriterOptions options;
    for (int i = 4; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        DWORD value = 0;
        // An option with a value takes two arguments, and the extra ++i skips the value. If the
        // value is missing or does not parse, the condition is false and control falls through to
        // the last else, which reports the option's name.
        if (arg == "--sector-shift" && hasValue && sParseNumber(argv[i + 1], 10, &value))
            options.sectorShift = value, ++i;
        else if (arg == "--method" && hasValue && sParseMethod(argv[i + 1], &options))
            ++i;
        else if (arg == "--offset" && hasValue && sParseNumber(argv[i + 1], 10, &value))
            options.offset = value, ++i;
        else if (arg == "--encrypt")
            options.encrypt = true;
        else if (arg == "--fix-key")
            options.fixKey = options.encrypt = true;
        else if (arg == "--attributes")
            options.attributes = true;
        else
            return sFail("bad option %s", arg.c_str());
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return sFail("%s is not a folder", folder.c_str());
    std::vector<fs::path> paths;
    // The error_code overloads report through ec instead of throwing. A failed increment also ends
    // the iteration, so ec must be checked after the loop to tell a complete scan from one that
    // broke off.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file())
            paths.push_back(it->path());
    if (ec)
        return sFail("cannot read %s", folder.c_str());
    // Directory iteration has no defined order. Sorting gives the writer the same file order for
    // the same folder contents on any file system.
    std::sort(paths.begin(), paths.end());
    std::vector<ZoqWriterFile> files;
    for (const fs::path& path : paths)
    {
        ZoqWriterFile file;
        // Names are relative to the packed folder and use backslashes: packing "data" stores
        // data/ui/a.txt as ui\a.txt. The same form has to be given to list and extract.
        file.name = fs::relative(path, folder).generic_string();
        std::replace(file.name.begin(), file.name.end(), '/', '\\');
        // Read when the writer reaches it, so the folder is never held whole.
        file.sourcePath = path.string();
        file.fileTime = sFileTime(path);
        files.push_back(std::move(file));
    }
    std::string error;
    if (!ZoqWriteArchive(archivePath, files, options, &error))
        return sFail("%s", error.c_str());
    return 0;
}

// Prints the reason itself when it returns null, so callers just return 1. On success the caller
// owns the handle and must pass it to ZFileCloseArchive.
HZARCHIVE sOpen(const char* path)
{
    HZARCHIVE archive = nullptr;
    const std::string winPath = ZoqWinPath(path);
    if (winPath.empty())
    {
        std::fprintf(stderr, "mxtool zoq: %s: path too long\n", path);
        return nullptr;
    }
    if (!ZFileOpenArchive(winPath.c_str(), 0, 0, &archive))
    {
        char reason[128];
        ZFileArchiveOpenFailure(nullptr, 0, reason, sizeof reason);
        std::fprintf(stderr, "mxtool zoq: archive %s %s (error 0x%08x)\n", path, reason, GetLastError());
        return nullptr;
    }
    return archive;
}

// Without names it prints the archive's sizes and its block table; with names it looks up each one
// and prints name, size, stored size and flags, separated by tabs.
int sList(int argc, char** argv)
{
    if (argc < 3)
        return sFail("usage: %s", kUsage);
    HZARCHIVE archive = sOpen(argv[2]);
    if (!archive)
        return 1;
    int status = 0;
    if (argc == 3)
    {
        // Names are not stored, so without names the block table is what there is to show.
        std::printf("sector size %u, %u hash entries, %u blocks\n", archive->sectorSize,
                    archive->header.hashTableEntries, archive->header.blockTableEntries);
        for (DWORD i = 0; i < archive->header.blockTableEntries; ++i)
        {
            const ZOQBlockEntry& b = archive->blockTable[i];
            std::printf("#%u offset %u stored %u size %u flags %08x crc %08x\n", i, b.offset, b.storedSize,
                        b.fileSize, b.flags, b.crc32);
        }
    }
    for (int i = 3; i < argc; ++i)
    {
        HZFILE file = nullptr;
        if (!ZFileOpenFileEx(archive, argv[i], 0, &file))
        {
            std::fprintf(stderr, "mxtool zoq: %s: not in the archive (error %u)\n", argv[i], GetLastError());
            // A missing name does not stop the listing. The remaining names are still looked up,
            // and the exit status records that at least one failed.
            status = 1;
            continue;
        }
        std::printf("%s\t%u\t%u\t%08x\n", argv[i], file->block->fileSize, file->block->storedSize,
                    file->block->flags);
        ZFileCloseFile(file);
    }
    ZFileCloseArchive(archive);
    return status;
}

// Loads the whole file into memory before the output is opened, so a name that is missing or
// unreadable does not create or truncate OUT.
int sExtract(int argc, char** argv)
{
    if (argc != 5)
        return sFail("usage: %s", kUsage);
    HZARCHIVE archive = sOpen(argv[2]);
    if (!archive)
        return 1;
    void* data = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFileEx(archive, argv[3], &data, &size, 0, 0, nullptr))
    {
        // Taken before the archive is closed, because a later call may replace the last error.
        DWORD error = GetLastError();
        ZFileCloseArchive(archive);
        std::fprintf(stderr, "mxtool zoq: %s: %s (error 0x%08x)\n", argv[3],
                     error == ERROR_FILE_NOT_FOUND ? "not in the archive" : "cannot be read", error);
        return 1;
    }
    // The loaded buffer is used after this point; it has its own release call, ZFileUnloadFile,
    // below.
    ZFileCloseArchive(archive);
    FILE* out = std::fopen(argv[4], "wb");
    bool ok = out && std::fwrite(data, 1, size, out) == size;
    // fclose stands before ok in the chain so that the file is closed even after a short write.
    // Its result counts because buffered data may not reach the disk until then. An empty file
    // succeeds: fwrite returns 0, which equals size.
    ok = out && std::fclose(out) == 0 && ok;
    ZFileUnloadFile(data);
    if (!ok)
        return sFail("cannot write %s", argv[4]);
    return 0;
}

// Hands argc and argv on unshifted, so in each handler argv[0] is "zoq", argv[1] the subcommand
// and argv[2] the archive. That is why the handlers' argument counts start at 3 or more.
int sZoq(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "create") == 0)
        return sCreate(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0)
        return sList(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "extract") == 0)
        return sExtract(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "sign") == 0)
        return ZoqSign(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "verify") == 0)
        return ZoqVerify(argc, argv);
    return sFail("usage: %s", kUsage);
}
} // namespace

// Defines a static registrar whose constructor registers the command during static initialization;
// nothing has to call into this unit by name.
MX_COMMAND(zoq, "zoq", kUsage, sZoq);
