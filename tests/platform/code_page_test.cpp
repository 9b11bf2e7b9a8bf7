// Code pages against Python's mac_roman and cp1252 codecs, for all 256 bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/code_page.h"

namespace
{
// One line per byte: the byte's counterpart in the other page, or -1 when it has none.
constexpr const char* kOracle = R"PY(
import sys
src, dst = sys.argv[1], sys.argv[2]
for b in range(256):
    try:
        print(bytes([b]).decode(src).encode(dst)[0])
    except (UnicodeDecodeError, UnicodeEncodeError):
        print(-1)
)PY";

// Returns what the command writes to standard output. A command that cannot run gives an empty
// string, since the shell's complaint goes to standard error; sCheck relies on that to skip.
std::string sRun(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// Compares convert with Python's answer for each byte value. The process id in the script's name
// keeps simultaneous runs apart.
void sCheck(const char* from, const char* to, unsigned char (*convert)(unsigned char))
{
    std::string script = "/tmp/mx_code_page_oracle_" + std::to_string(getpid()) + ".py";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kOracle, f);
    std::fclose(f);
    std::string out = sRun("python3 " + script + " " + from + " " + to);
    std::remove(script.c_str());
    if (out.empty())
        GTEST_SKIP() << "python3 is not available";
    const char* p = out.c_str();
    int replaced = 0;
    for (int b = 0; b < 256; ++b)
    {
        int expect = std::atoi(p);
        // Steps to the next answer; the walk needs all 256 lines, each ended by a newline.
        p = std::strchr(p, '\n') + 1;
        if (expect < 0)
        {
            // No counterpart: a plain ASCII look-alike.
            EXPECT_LT(convert(static_cast<unsigned char>(b)), 0x80) << from << " " << b;
            ++replaced;
        }
        else
            EXPECT_EQ(convert(static_cast<unsigned char>(b)), expect) << from << " " << b;
    }
    // The pages share ASCII and 103 of the upper 128 characters, so 25 bytes are left over in
    // either direction. For cp1252 that includes the bytes it leaves undefined.
    EXPECT_EQ(replaced, 25);
}
} // namespace

TEST(CodePage, AgreesWithPythonBothWays)
{
    sCheck("mac_roman", "cp1252", MacRomanToAnsiChar);
    sCheck("cp1252", "mac_roman", AnsiToMacRomanChar);
}

TEST(CodePage, CopiesAreBoundedAndTerminated)
{
    char out[5];
    // Five bytes hold four characters and the terminator.
    MacRomanToAnsi("abcdefghij", out, sizeof out);
    EXPECT_STREQ(out, "abcd");
    char mac[4];
    AnsiToMacRoman("\xE9\x80", mac, sizeof mac);
    EXPECT_EQ(static_cast<unsigned char>(mac[0]), 0x8E);
    EXPECT_EQ(static_cast<unsigned char>(mac[1]), 0xDB);
    EXPECT_EQ(mac[2], 0);
    char untouched[2] = {'x', 'y'};
    // With size 0 not even a terminator is written.
    AnsiToMacRoman("abc", untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}
