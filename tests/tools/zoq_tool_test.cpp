// mxtool zoq, crc32 and sha1 run as a user runs them: packed folders come back
// byte for byte, failures are one line on stderr and a non-zero exit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;

// Runs the mxtool command line on files written into a temporary directory and judges it by exit
// status, printed text and the files it leaves. The ZoqTool fixture writes one set of inputs under
// "in" and keeps the same bytes in memory, so archives are compared with that copy and checksums
// with Python and sha1sum. Steps within a test pass state through files such as "a.zoq" and "out",
// so a later step needs the earlier one to have succeeded. The audio test builds its own sound and
// measures error instead of equality, and the formula test needs no archive.
void sWrite(const fs::path& path, const std::string& data)
{
    // An ofstream does not create folders, so without this the open would fail silently and no
    // file would appear.
    fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of the statement, so the file is complete before a tool
    // is started on it.
    std::ofstream(path, std::ios::binary) << data;
}

// Builds repeatable test bytes that hold both easy and hard data for a compressor. Blocks of 1024
// bytes alternate: bytes 0 to 1023 come from ten characters, 1024 to 2047 are raw generator
// output, 2048 starts text again. A 4096-byte sector therefore has two blocks of each kind.
std::string sData(std::size_t size, unsigned seed)
{
    // The sequence of mt19937 is fixed by the standard, so the same size and seed give the same
    // bytes on every run.
    std::mt19937 gen(seed);
    std::string s(size, 0);
    for (std::size_t i = 0; i < size; ++i)
        s[i] = (i / 1024) % 2 ? char(gen()) : "abcd efgh\n"[gen() % 10];
    return s;
}

// Single quotes keep the shell from treating the backslashes of an archive name as escapes. A
// value that itself has a single quote would end the quoting early.
std::string sQuote(const std::string& s) { return "'" + s + "'"; }
} // namespace

// Googletest builds a new fixture object for each test, so every TEST_F has its own directory and
// starts without an archive.
class ZoqTool : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The sizes around a 4096-byte sector, and a few megabytes.
        for (std::size_t size : {0, 1, 4095, 4096, 8192, 5 * 1024 * 1024 + 3})
        {
            // The size is both the file's name and its seed, so the files differ in content as
            // well as in length.
            std::string name = "data/global/f" + std::to_string(size) + ".bin";
            files.emplace_back(name, sData(size, unsigned(size)));
        }
        // Ten bytes with no folder in the name; ListAndFailures relies on that size.
        files.emplace_back("top.txt", "top level\n");
        for (auto& [name, data] : files)
            sWrite(dir.path() / "in" / name, data);
    }

    // Packs the whole "in" folder once, then extracts each file by name and compares it with the
    // bytes in memory. A failed ASSERT leaves only this helper, so the caller's loop still goes on
    // to its next options.
    void ExpectRoundTrip(const std::string& options)
    {
        SCOPED_TRACE(options);
        const std::string archive = dir.file("a.zoq");
        ToolRun r = RunMxtool(dir, "zoq create " + archive + " " + dir.file("in") + " " + options);
        ASSERT_EQ(r.status, 0) << r.err;
        for (auto& [name, data] : files)
        {
            // Names inside the archive use backslashes, so "data/global/f1.bin" on disk is asked
            // for as "data\global\f1.bin".
            std::string inside = name;
            for (char& c : inside)
                if (c == '/')
                    c = '\\';
            r = RunMxtool(dir, "zoq extract " + archive + " " + sQuote(inside) + " " + dir.file("out"));
            ASSERT_EQ(r.status, 0) << inside << ": " << r.err;
            // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary
            // data.
            EXPECT_TRUE(SlurpFile(dir.file("out")) == data) << inside;
        }
    }

    TempDir dir;
    // Path relative to "in", with forward slashes, and the exact bytes written there; this is the
    // expected side of the comparisons.
    std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(ZoqTool, RoundTripsEveryOption)
{
    // The empty string runs the tool's defaults. Every pass packs to the same path, so create also
    // has to accept a path that already holds an archive.
    for (const char* options :
         {"", "--method none", "--method zlib --sector-shift 0", "--method 0x02 --encrypt",
          "--method none --encrypt --fix-key --attributes", "--fix-key --attributes --offset 4096",
          "--method zlib --sector-shift 5 --encrypt --attributes", "--method huffman --attributes",
          "--method dcl --encrypt --attributes", "--method 0x0b --fix-key", "--method 0x08 --sector-shift 1"})
        ExpectRoundTrip(options);
}

TEST_F(ZoqTool, ListAndFailures)
{
    const std::string archive = dir.file("a.zoq");
    ASSERT_EQ(RunMxtool(dir, "zoq create " + archive + " " + dir.file("in") + " --attributes").status, 0);
    // Asked for in capitals although packed as top.txt: the lookup must ignore case, and the
    // printed line carries the spelling that was asked for.
    ToolRun r = RunMxtool(dir, "zoq list " + archive + " 'TOP.TXT' 'data\\global\\f1.bin'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("TOP.TXT\t10\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("f1.bin\t1\t"), std::string::npos) << r.out;

    struct Failure
    {
        const char* what;
        std::string args;
    };
    sWrite(dir.path() / "junk.zoq", std::string(2000, 'j'));
    // The damage goes into a copy, since the cases below still need the archive itself whole.
    std::string damaged = SlurpFile(archive);
    damaged[100] ^= 0x55; // inside the first compressed sector of the first file
    sWrite(dir.path() / "damaged.zoq", damaged);
    // The cases that read the archive come before those that try to create over it, so they do not
    // depend on what a failed create leaves behind.
    const Failure failures[] = {
        {"missing name in extract", "zoq extract " + archive + " nope " + dir.file("out")},
        {"missing name in list", "zoq list " + archive + " nope"},
        {"not an archive", "zoq list " + dir.file("junk.zoq")},
        {"no such archive", "zoq extract " + dir.file("none.zoq") + " x " + dir.file("out")},
        {"damaged file",
         "zoq extract " + dir.file("damaged.zoq") + " 'data\\global\\f4095.bin' " + dir.file("out")},
        {"bad method", "zoq create " + archive + " " + dir.file("in") + " --method lzma"},
        {"bad option", "zoq create " + archive + " " + dir.file("in") + " --frobnicate"},
        {"offset off the grid", "zoq create " + archive + " " + dir.file("in") + " --offset 100"},
        {"no folder", "zoq create " + archive + " " + dir.file("nothing")},
    };
    for (const Failure& f : failures)
    {
        r = RunMxtool(dir, f.args);
        EXPECT_NE(r.status, 0) << f.what;
        EXPECT_FALSE(r.err.empty()) << f.what;
        // One line from the tool itself; the file unit may add its own log line before it.
        EXPECT_EQ(r.err.back(), '\n') << f.what;
        EXPECT_NE(r.err.find("mxtool"), std::string::npos) << f.what << ": " << r.err;
    }
}

// The audio methods are lossy: 16-bit samples come back within the method's error, the
// CRC check stays quiet, and a last sector of part of a sample frame is stored exactly.
TEST(ZoqToolAudio, SamplesWithinTheErrorBound)
{
    TempDir dir;
    // 12621 stereo frames of four bytes and the odd byte below make 50485 bytes. In 4096-byte
    // sectors that is twelve full ones and a last one of 1333 bytes, which is not a whole number
    // of frames.
    const std::size_t frames = 3 * 4096 + 333;
    std::string pcm;
    for (std::size_t i = 0; i < frames; ++i)
        for (int channel = 0; channel < 2; ++channel)
        {
            const double t = double(i) / 22050;
            // The left channel carries 440 Hz and the right 660 Hz, so swapped channels would show
            // as error. The peak is at most 12000 + 6000 = 18000, which fits 16 bits.
            const auto v = std::int16_t(12000 * std::sin(2 * M_PI * (440 + 220 * channel) * t) +
                                        6000 * std::sin(2 * M_PI * 97 * t));
            pcm += char(v & 0xFF);
            pcm += char((v >> 8) & 0xFF);
        }
    pcm += '\x7f'; // a trailing odd byte
    sWrite(dir.path() / "in" / "sound.pcm", pcm);
    for (const char* method : {"adpcm1", "adpcm2", "0x41", "0x81", "0x42"})
    {
        SCOPED_TRACE(method);
        const std::string archive = dir.file("a.zoq");
        ToolRun r =
            RunMxtool(dir, "zoq create " + archive + " " + dir.file("in") + " --attributes --method " + method);
        ASSERT_EQ(r.status, 0) << r.err;
        r = RunMxtool(dir, "zoq extract " + archive + " sound.pcm " + dir.file("out"));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string out = SlurpFile(dir.file("out"));
        // Must hold before the loop, which indexes both strings by the positions of pcm.
        ASSERT_EQ(out.size(), pcm.size());
        int maxError = 0;
        double signal = 0, noise = 0;
        // Stops before the trailing odd byte, which has no partner and is compared by itself
        // below.
        for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        {
            // The cast to unsigned comes first because a negative char would spread its sign bits
            // over the high byte.
            const int x = std::int16_t(std::uint8_t(pcm[i]) | std::uint8_t(pcm[i + 1]) << 8);
            const int y = std::int16_t(std::uint8_t(out[i]) | std::uint8_t(out[i + 1]) << 8);
            maxError = std::max(maxError, std::abs(x - y));
            signal += double(x) * x;
            noise += double(x - y) * (x - y);
        }
        EXPECT_LT(maxError, 800);
        // 30 dB means the signal has over 1000 times the energy of the error. The floor of 1.0
        // avoids a division by zero if the samples come back exact.
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 30.0);
        EXPECT_EQ(out.back(), pcm.back());
        EXPECT_EQ(r.err, "") << "no CRC report for a lossy file";
        // The samples really went through the method: one code byte a sample.
        r = RunMxtool(dir, "zoq list " + archive + " sound.pcm");
        unsigned long size = 0, stored = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "sound.pcm\t%lu\t%lu", &size, &stored), 2) << r.out;
        // Twelve sectors at one byte a sample take 24576 bytes and the exact last sector 1333,
        // about 25900 in all. The limit is 30291, which leaves room for overhead but which plain
        // storage of 50485 would miss.
        EXPECT_LT(stored, size * 6 / 10);
    }
}

// Python's zlib is an independent CRC-32.
TEST_F(ZoqTool, Crc32MatchesPython)
{
    for (auto& [name, data] : files)
    {
        const std::string path = (dir.path() / "in" / name).string();
        ToolRun ours = RunMxtool(dir, "crc32 " + path);
        ASSERT_EQ(ours.status, 0) << ours.err;
        // Prints eight lower-case hex digits and a newline, so the tool's output has to match in
        // form as well as in value.
        std::string command =
            "python3 -c \"import sys,zlib; print('%08x' % zlib.crc32(open(sys.argv[1],'rb').read()))\" " + path +
            " >" + dir.file("python");
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ours.out, SlurpFile(dir.file("python"))) << name;
    }
    EXPECT_NE(RunMxtool(dir, "crc32 " + dir.file("none")).status, 0);
}

TEST_F(ZoqTool, Sha1MatchesSha1sum)
{
    for (auto& [name, data] : files)
    {
        const std::string path = (dir.path() / "in" / name).string();
        ToolRun ours = RunMxtool(dir, "sha1 " + path);
        ASSERT_EQ(ours.status, 0) << ours.err;
        // Keeps the 40 hex digits and drops the file name that sha1sum prints after them.
        ASSERT_EQ(std::system(("sha1sum " + path + " | cut -c1-40 >" + dir.file("theirs")).c_str()), 0);
        EXPECT_EQ(ours.out, SlurpFile(dir.file("theirs"))) << name;
    }
    EXPECT_NE(RunMxtool(dir, "sha1 " + dir.file("none")).status, 0);
}

// The test key pair lives under tests/keys and is trusted by nothing but these tests.
TEST_F(ZoqTool, SignedArchivesVerifyAndAnyFlippedByteBreaksThem)
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    // Checked before use, since building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    const std::string privateKey = std::string(source) + "/tests/keys/test_signing_key.txt";
    const std::string publicKey = std::string(source) + "/tests/keys/test_signing_key_public.txt";
    for (const char* options : {"--method zlib", "--offset 512 --encrypt"})
    {
        SCOPED_TRACE(options);
        const std::string archive = dir.file("s.zoq");
        // The second pass starts over on the same path, which the first pass left holding a
        // damaged copy.
        ASSERT_EQ(RunMxtool(dir, "zoq create " + archive + " " + dir.file("in") + " " + options).status, 0);
        EXPECT_NE(RunMxtool(dir, "zoq verify " + archive + " " + publicKey).status, 0); // not signed yet
        ToolRun r = RunMxtool(dir, "zoq sign " + archive + " " + privateKey);
        ASSERT_EQ(r.status, 0) << r.err;
        r = RunMxtool(dir, "zoq verify " + archive + " " + publicKey);
        EXPECT_EQ(r.status, 0) << r.err;
        // The game's own key does not trust the test key.
        EXPECT_NE(RunMxtool(dir, "zoq verify " + archive).status, 0);
        // Signing again replaces the block.
        ASSERT_EQ(RunMxtool(dir, "zoq sign " + archive + " " + privateKey).status, 0);
        EXPECT_EQ(RunMxtool(dir, "zoq verify " + archive + " " + publicKey).status, 0);

        // Taken after signing; each damaged copy starts from it, so exactly one bit differs from
        // an archive that verified.
        const std::string original = SlurpFile(archive);
        std::size_t offset = std::string(options).find("--offset") != std::string::npos ? 512 : 0;
        // The second byte of the archive, one near its middle, one 300 bytes before the end and
        // the last byte of the file.
        for (std::size_t at :
             {offset + 1, offset + original.size() / 2, original.size() - 300, original.size() - 1})
        {
            std::string damaged = original;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
            std::ofstream(archive, std::ios::binary) << damaged;
            EXPECT_NE(RunMxtool(dir, "zoq verify " + archive + " " + publicKey).status, 0) << at;
        }
        // Bytes before the archive are not part of what is signed.
        if (offset)
        {
            // Byte 3 lies before the archive's start at 512. Every other byte is restored here, so
            // a pass also shows that the failures above came from the flipped bits.
            std::string prefixed = original;
            prefixed[3] = static_cast<char>(prefixed[3] ^ 0x55);
            std::ofstream(archive, std::ios::binary) << prefixed;
            EXPECT_EQ(RunMxtool(dir, "zoq verify " + archive + " " + publicKey).status, 0);
        }
    }
    EXPECT_NE(RunMxtool(dir, "zoq sign " + dir.file("s.zoq") + " " + publicKey).status, 0); // no private half
}

TEST(FormulaTool, EvaluatesWithTheGamesCompiler)
{
    TempDir dir;
    ToolRun r = RunMxtool(dir, "formula eval '2+3*4'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "14\n");
    // The result 1 is what the grouping 1<(2 ? 10 : 20) gives: 2 is non-zero and picks 10, and
    // 1<10 is 1. C's own precedence would give 10, so do not "correct" the expected value.
    r = RunMxtool(dir, "formula eval '1<2 ? 10 : 20'");
    EXPECT_EQ(r.out, "1\n");
    r = RunMxtool(dir, "formula eval ')'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot compile"), std::string::npos);
}
