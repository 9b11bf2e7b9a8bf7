// mxtool tbl build SOURCE OUT.tbl and mxtool tbl dump FILE.tbl: string tables from
// our plain source format (described in tools/tbl/tbl_writer.h) and back, the dump
// reading through the game's own loader.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "tool_files.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "tbl_writer.h"
#include "util/mem.h"

namespace
{
constexpr const char* kUsage =
    "usage: mxtool tbl build [--slots N] SOURCE OUT.tbl | mxtool tbl dump FILE.tbl\n"
    "Source: UTF-8, one string a line in index order: KEY<TAB>TEXT. '@N' alone makes the next index N\n"
    "(skipped indexes are empty); '#' starts a comment line; empty lines are skipped. In KEY and TEXT\n"
    "\\n \\r \\t \\\\ are line feed, carriage return, tab and backslash; a KEY may start with \\# or \\@.\n";


// Returns 2 so that a wrong command line can be told from a failed build or dump, which return 1.
// Callers hand this value straight back.
int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int sBuild(int argc, char** argv)
{
    std::uint32_t slots = 0;
    int at = 2;
    if (argc == 6 && std::strcmp(argv[2], "--slots") == 0)
    {
        char* end = nullptr;
        unsigned long n = std::strtoul(argv[3], &end, 10);
        // An empty argument or trailing characters, as in "12x", are refused. Zero is refused too,
        // because slots == 0 is what TblBuild gets when the option is absent.
        if (!*argv[3] || *end || n == 0 || n > TBL_MAX_SLOTS)
            return sUsage();
        slots = static_cast<std::uint32_t>(n);
        at = 4;
    }
    else if (argc != 4)
        return sUsage();
    std::string source;
    if (!MxReadFile(argv[at], &source))
    {
        std::fprintf(stderr, "mxtool tbl: cannot read %s\n", argv[at]);
        return 1;
    }
    std::vector<TblEntry> entries;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // TblBuild runs only after a successful parse, so `error` holds the message of the step that
    // failed. The output is opened after both succeed, so a bad source leaves an existing OUT.tbl
    // as it was.
    if (!TblParseSource(source, &entries, &error) || !TblBuild(entries, slots, &bytes, &error))
    {
        std::fprintf(stderr, "mxtool tbl: %s: %s\n", argv[at], error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[at + 1], "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fwrite may only fill the stream's buffer, so a full disk can first show up at fclose. Its
    // result counts as part of the write.
    if (out && std::fclose(out) != 0)
        ok = false;
    if (!ok)
    {
        std::fprintf(stderr, "mxtool tbl: cannot write %s\n", argv[at + 1]);
        return 1;
    }
    return 0;
}

int sDump(int argc, char** argv)
{
    if (argc != 3)
        return sUsage();
    std::string data;
    // The loader takes a 32-bit size, so a larger file is refused here before the cast below could
    // cut its length.
    if (!MxReadFile(argv[2], &data) || data.size() > 0xFFFFFFFFu)
    {
        std::fprintf(stderr, "mxtool tbl: cannot read %s\n", argv[2]);
        return 1;
    }
    // An empty file still gets a one-byte block, while the loader is told the true size of 0.
    void* image = MEM_ALLOC(data.empty() ? 1 : data.size(), 0);
    if (!image)
        return 1;
    std::memcpy(image, data.data(), data.size());
    StringTableFile table{};
    if (!StringTableLoadImage(&table, image, static_cast<std::uint32_t>(data.size())))
    {
        std::fprintf(stderr, "mxtool tbl: %s is not a sound string table\n", argv[2]);
        return 1;
    }
    std::vector<TblEntry> entries(table.count);
    for (std::uint32_t i = 0; i < table.count; ++i)
    {
        const UChar* text = StringTableGetFromTable(&table, static_cast<std::uint16_t>(i));
        // Room for three UTF-8 bytes per character plus the terminator: a text of 4 characters
        // gets 13 bytes.
        std::vector<char> utf8(UnicodeLength(text) * 3 + 1);
        UnicodeToUtf8(utf8.data(), text, utf8.size());
        entries[i] = TblEntry{StringTableGetKeyFromTable(&table, static_cast<std::uint16_t>(i)), utf8.data()};
    }
    // The table is freed only after the loop, since the text pointers are fetched from it on each
    // pass.
    StringTableFreeFile(&table);
    const std::string source = TblFormatSource(entries);
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
}

int sTbl(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0)
        return sBuild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "dump") == 0)
        return sDump(argc, argv);
    return sUsage();
}
} // namespace

MX_COMMAND(tbl, "tbl", "tbl build [--slots N] SOURCE OUT.tbl | tbl dump FILE.tbl (string tables)", sTbl);
