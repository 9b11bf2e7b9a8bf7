// mxtool tbl as a user runs it: a source comes back from its table in the same
// format, the table's CRC and key hashes agree with Python's, and bad input is
// one line on stderr with a non-zero exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "support/python_oracle.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;

// Checks mxtool's string tables from the outside by building them from text, dumping them again
// and reading the binary file with a separate Python script. The first test compares the dump with
// a canonical text and feeds it back in as a source. The second builds 300 generated strings at
// two hash table sizes and lets Python recompute the checksum, hashes and slot positions. The last
// covers refused sources, a damaged table and wrong command lines. Files are written in binary
// mode here, so line ends and UTF-8 bytes reach the tool exactly as given.
void sWrite(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Strings are numbered from 0 and an @ line jumps to a later index: the first three take 0 to 2,
// the next two 6 and 7, and the last 10. The literal is split after \x9c because the b and e that
// follow are hex digits and would be read as part of the escape.
const char kSource[] = "# a comment\n"
                       "greeting\tHello, world\r\n"
                       "\n"
                       "\\#hash\tline\\none\\ttab \\\\ back\n"
                       "\tno key\n"
                       "@6\n"
                       "\xc3\x84pfel\t\xc3\x9c"
                       "ber \xe6\x97\xa5\n"
                       "LongerKeyThatWrapsTheHash\t\n"
                       "@10\n"
                       "last\tend\n";
// The comment and the blank line are gone and CRLF has become LF. Escapes, the empty key, the
// empty text and the @ jumps stay.
const char kCanonical[] = "greeting\tHello, world\n"
                          "\\#hash\tline\\none\\ttab \\\\ back\n"
                          "\tno key\n"
                          "@6\n"
                          "\xc3\x84pfel\t\xc3\x9c"
                          "ber \xe6\x97\xa5\n"
                          "LongerKeyThatWrapsTheHash\t\n"
                          "@10\n"
                          "last\tend\n";

TEST(TblTool, BuildThenDumpGivesTheSourceBack)
{
    TempDir dir;
    sWrite(dir.file("s.txt"), kSource);
    ToolRun build = RunMxtool(dir, "tbl build " + dir.file("s.txt") + " " + dir.file("s.tbl"));
    ASSERT_EQ(build.status, 0) << build.err;
    ToolRun dump = RunMxtool(dir, "tbl dump " + dir.file("s.tbl"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, kCanonical);

    // The dump is itself a source, and a full hash table changes nothing but the layout.
    sWrite(dir.file("again.txt"), dump.out);
    // The highest index is 10, so 11 slots are just enough for indices 0 to 10.
    ASSERT_EQ(RunMxtool(dir, "tbl build --slots 11 " + dir.file("again.txt") + " " + dir.file("full.tbl")).status,
              0);
    EXPECT_EQ(RunMxtool(dir, "tbl dump " + dir.file("full.tbl")).out, kCanonical);
}

// Python checks the CRC with binascii.crc_hqx and recomputes every key's hash from its
// signed bytes, then walks each key's probe run from its home slot within the search bound.
TEST(TblTool, CrcAndHashesAgreeWithPython)
{
    TempDir dir;
    std::string source;
    for (int i = 0; i < 300; ++i)
        source +=
            "key_" + std::to_string(i * 7919) + (i % 3 ? "\xc3\xa9" : "") + "\ttext " + std::to_string(i) + "\n";
    sWrite(dir.file("s.txt"), source);
    // The first pass leaves the table size to the tool, and the second makes it exactly as large
    // as the string count.
    for (const char* slots : {"", "--slots 300 "})
    {
        ASSERT_EQ(
            RunMxtool(dir, std::string("tbl build ") + slots + dir.file("s.txt") + " " + dir.file("s.tbl")).status,
            0);
        bool ok = false;
        // The script reads a 21-byte header, then a 2-byte slot number for each string, then
        // 17-byte slots (1+2+4+4+4+2). The checksum covers the bytes from start to the file's end.
        // Python's % never goes negative for a positive divisor, so the probe distance also works
        // across the wrap: home 298 and slot 1 of 300 give 3.
        std::string out = RunPython(
            "import binascii, struct\n"
            "d = open('" +
                dir.file("s.tbl") +
                "', 'rb').read()\n"
                "crc, S, H = struct.unpack_from('<HHI', d, 0)\n"
                "start, probes, end = struct.unpack_from('<III', d, 9)\n"
                "assert end == len(d), 'file end'\n"
                "assert binascii.crc_hqx(d[start:end], 0xFFFF) == crc, 'crc'\n"
                "def elf(k):\n"
                "    h = 0\n"
                "    for b in k:\n"
                "        h = (h * 16 + (b - 256 if b > 127 else b)) & 0xFFFFFFFF\n"
                "        g = h & 0xF0000000\n"
                "        if g: h = (h & 0x0FFFFFFF) ^ (g >> 24)\n"
                "    return h\n"
                "for i in range(S):\n"
                "    slot = struct.unpack_from('<H', d, 21 + 2 * i)[0]\n"
                "    used, index, h, ko, so, n = struct.unpack_from('<BHIIIH', d, 21 + 2 * S + 17 * slot)\n"
                "    key = d[ko:d.index(0, ko)]\n"
                "    assert used == 1 and index == i and h == elf(key), (i, key)\n"
                "    assert d[so:so + n].decode() == 'text %d' % i\n"
                "    assert (slot - h % H) % H < probes, ('beyond the bound', i)\n"
                "print('ok', S, H)\n",
            &ok);
        ASSERT_TRUE(ok);
        // The slot count is known in advance only when it was asked for, so the default pass
        // compares just the part before it.
        if (*slots)
            EXPECT_EQ(out, "ok 300 300\n");
        else
            EXPECT_EQ(out.rfind("ok 300 ", 0), 0u) << out;
    }
}

TEST(TblTool, BadInputIsRefused)
{
    TempDir dir;
    struct Case
    {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"a\tb\n# c\nno tab here\n", "line 3: no tab"}, {"a\tb\\q\n", "line 1: unknown escape"},
        {"a\tb\nc\td\n@1\n", "line 3: @ goes back"},    {"@x\n", "line 1: @ needs a string index"},
        {"@65536\n", "line 1: string index beyond"},
    };
    for (const Case& c : cases)
    {
        sWrite(dir.file("bad.txt"), c.source);
        ToolRun run = RunMxtool(dir, "tbl build " + dir.file("bad.txt") + " " + dir.file("bad.tbl"));
        EXPECT_EQ(run.status, 1) << c.source;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }

    sWrite(dir.file("s.txt"), "a\tb\n");
    ASSERT_EQ(RunMxtool(dir, "tbl build " + dir.file("s.txt") + " " + dir.file("s.tbl")).status, 0);
    std::string table = SlurpFile(dir.file("s.tbl"));
    // The checksummed range runs to the end of the file, so changing the last byte is enough.
    table.back() = 'x'; // the CRC no longer matches
    sWrite(dir.file("s.tbl"), table);
    ToolRun dump = RunMxtool(dir, "tbl dump " + dir.file("s.tbl"));
    EXPECT_EQ(dump.status, 1);
    EXPECT_NE(dump.err.find("not a sound string table"), std::string::npos) << dump.err;
    EXPECT_EQ(RunMxtool(dir, "tbl dump " + dir.file("missing.tbl")).status, 1);
    // A wrong command line exits with 2, while bad or missing data exits with 1.
    EXPECT_EQ(RunMxtool(dir, "tbl build --slots 0 a b").status, 2);
    EXPECT_EQ(RunMxtool(dir, "tbl").status, 2);
}
} // namespace
