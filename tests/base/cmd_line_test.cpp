// The command-line parser: value forms, run-together switches, positional
// arguments, response files, the error texts, and where a parse stops.
#include "base/cmd_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "support/temp_dir.h"

namespace
{
struct Seen
{
    std::vector<std::string> calls; // "name=value" per argument callback
    std::vector<ZCmdErrorInfo> errors;
    std::vector<std::string> messages, errorArgs, unmatched;
    BOOL unmatchedAnswer = TRUE;
};
Seen* gSeen;

BOOL sRecord(const ZCmdArgInfo* info, const char*)
{
    std::string value = (info->flags & ZCMD_KIND_MASK) == ZCMD_KIND_STRING ? std::string(info->value.text)
                                                                           : std::to_string(info->value.number);
    gSeen->calls.push_back(std::string(info->name) + "=" + value);
    return TRUE;
}
BOOL sStop(const ZCmdArgInfo* info, const char* text)
{
    sRecord(info, text);
    return FALSE;
}
BOOL sError(const ZCmdErrorInfo* info)
{
    gSeen->errors.push_back(*info);
    gSeen->messages.push_back(info->message);
    gSeen->errorArgs.push_back(info->argText);
    return FALSE;
}
BOOL sUnmatched(const char* token)
{
    gSeen->unmatched.push_back(token);
    return gSeen->unmatchedAnswer;
}

class CmdLine : public testing::Test
{
  protected:
    void SetUp() override
    {
        ZCmdDestroy();
        gSeen = &seen;
    }
    void TearDown() override { ZCmdDestroy(); }
    BOOL process(const char* line, BOOL skipFirst = FALSE)
    {
        return ZCmdProcess(line, skipFirst, nullptr, sError);
    }
    Seen seen;
};

TEST_F(CmdLine, ClientSwitchesRunTogetherAndLongestNameWins)
{
    const ZCmdArgEntry table[] = {
        {ZCMD_KIND_BOOL, 1, "?", sRecord},      {ZCMD_KIND_BOOL, 2, "h", sRecord},
        {ZCMD_KIND_BOOL, 3, "help", sRecord},   {ZCMD_KIND_STRING, 4, "set", sRecord},
        {ZCMD_KIND_STRING, 5, "mode", sRecord}, {ZCMD_KIND_BOOL, 6, "c", sRecord},
        {ZCMD_KIND_BOOL, 7, "r", sRecord},      {ZCMD_KIND_BOOL, 8, "p", sRecord},
    };
    ASSERT_TRUE(ZCmdRegisterArgList(table, 8));
    EXPECT_TRUE(process("game.exe -cr /help -mode Game", TRUE));
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"c=1", "r=1", "help=1", "mode=Game"}));
    // A lone "+" or "-" after a boolean turns it on or off and is consumed.
    seen.calls.clear();
    EXPECT_TRUE(process("-c-r+p"));
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"c=0", "r=1", "p=1"}));
}

TEST_F(CmdLine, StringValueForms)
{
    char value[8] = {};
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING, 1, "set", value, sizeof value, 0, 0, nullptr));
    for (const char* line : {"-set=abc", "-set:abc", "-setabc", "-set abc", "/SET abc", "-set=:abc"})
    {
        SCOPED_TRACE(line);
        std::memset(value, 0, sizeof value);
        EXPECT_TRUE(process(line));
        EXPECT_STREQ(value, "abc");
    }
    // The variable gets the value cut to its size.
    EXPECT_TRUE(process("-set=abcdefghij"));
    EXPECT_STREQ(value, "abcdefg");
    // A quoted value keeps its blanks.
    EXPECT_TRUE(process("-set \"a b\""));
    EXPECT_STREQ(value, "a b");
}

TEST_F(CmdLine, NumbersReadInBaseZero)
{
    DWORD n = 0;
    std::int32_t s = 0;
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_NUMBER, 1, "n", &n, 4, 0, 0, nullptr));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_NUMBER | ZCMD_NUMBER_SIGNED, 2, "s", &s, 4, 0, 0, nullptr));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_BOOL, 3, "q", nullptr, 0, 1, 1, sRecord));
    struct Case
    {
        const char* line;
        DWORD n;
        std::int32_t s;
    } cases[] = {{"-n0x10", 16, 0},
                 {"-n010 -s-7", 8, -7},
                 {"-n 99999999999", 0xFFFFFFFFu, 0},
                 {"-n12q", 12, 0},
                 {"-s=-99999999999", 0, INT32_MIN},
                 {"-n=0xffffffff", 0xFFFFFFFFu, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        n = 0;
        s = 0;
        EXPECT_TRUE(process(c.line));
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(s, c.s);
    }
    // The text after the number is a further switch: q.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"q=1"}));
}

TEST_F(CmdLine, BooleansWithMaskAndInversion)
{
    DWORD bits = 0xF0;
    DWORD quiet = 0;
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_BOOL, 1, "b", &bits, 4, 0x05, 0x0F, nullptr));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_BOOL | ZCMD_BOOL_INVERTED, 2, "nosound", &quiet, 4, 1, 1, sRecord));
    EXPECT_TRUE(process("-b -nosound"));
    EXPECT_EQ(bits, 0xF5u);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"nosound=0"})); // started on; a bare switch turns it off
    EXPECT_TRUE(process("-b- -nosound+"));
    EXPECT_EQ(bits, 0xF0u);
    EXPECT_EQ(quiet, 1u);
}

TEST_F(CmdLine, PositionalArguments)
{
    char first[16] = {}, second[16] = {};
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING | ZCMD_REQUIRED, 1, nullptr, first, sizeof first, 0, 0, nullptr));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING | ZCMD_OPTIONAL, 2, "out", second, sizeof second, 0, 0, nullptr));
    // A quoted token beginning with a minus sign is a value, not a switch.
    EXPECT_TRUE(process("\"-in\" b"));
    EXPECT_STREQ(first, "-in");
    EXPECT_STREQ(second, "b");

    // A third plain token: the unmatched callback decides, else it is an error.
    EXPECT_TRUE(ZCmdProcess("a b c", FALSE, sUnmatched, sError));
    EXPECT_EQ(seen.unmatched, (std::vector<std::string>{"c"}));
    seen.unmatchedAnswer = FALSE;
    EXPECT_FALSE(ZCmdProcess("a b d", FALSE, sUnmatched, sError));
    EXPECT_TRUE(seen.errors.empty());
    EXPECT_FALSE(process("a b e"));
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].code, ZCMD_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(seen.errorArgs[0], "e");

    // No plain token for the required one.
    seen.errors.clear();
    SetLastError(0);
    EXPECT_FALSE(process("  "));
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].code, ZCMD_ERROR_SYNTAX);
    EXPECT_EQ(seen.messages[1], "The syntax of the command is incorrect.\n");
    EXPECT_EQ(GetLastError(), ZCMD_ERROR_SYNTAX);
}

TEST_F(CmdLine, ErrorsAndStops)
{
    DWORD later = 0;
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_BOOL, 1, "stop", nullptr, 0, 1, 1, sStop));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_BOOL, 2, "later", &later, 4, 1, 1, nullptr));
    SetLastError(0);
    EXPECT_FALSE(process("-x"));
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].code, ZCMD_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(seen.messages[0], "Invalid argument: x\n");
    EXPECT_EQ(GetLastError(), ZCMD_ERROR_INVALID_ARGUMENT);
    // Without an error callback the parse still fails with the code.
    EXPECT_FALSE(ZCmdProcess("-later -y", FALSE, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ZCMD_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(later, 1u); // applied before the stop, kept

    // A callback answering zero stops silently.
    later = 0;
    seen.errors.clear();
    EXPECT_FALSE(process("-stop -later"));
    EXPECT_TRUE(seen.errors.empty());
    EXPECT_EQ(later, 0u);
    EXPECT_FALSE(ZCmdProcess(nullptr, FALSE, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CmdLine, ResponseFiles)
{
    TempDir dir;
    char name[32] = {};
    DWORD n = 0;
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING, 1, "name", name, sizeof name, 0, 0, nullptr));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_NUMBER, 2, "n", &n, 4, 0, 0, nullptr));
    // The file's text continues the line: its last switch takes the next token of the line.
    std::ofstream(dir.file("args.rsp")) << "-name\r\n\"two words\";-n\n";
    const std::string line = "@" + dir.file("args.rsp") + " 42";
    EXPECT_TRUE(process(line.c_str()));
    EXPECT_STREQ(name, "two words");
    EXPECT_EQ(n, 42u);

    const std::string missing = dir.file("missing.rsp");
    EXPECT_FALSE(process(("@" + missing).c_str()));
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].code, ERROR_OPEN_FAILED);
    EXPECT_EQ(seen.messages[0], "Unable to open response file: " + missing + "\n");

    // A file that names itself is refused once the nesting is too deep.
    const std::string self = dir.file("self.rsp");
    std::ofstream(self) << "@" << self;
    EXPECT_FALSE(process(("@" + self).c_str()));
    EXPECT_EQ(seen.errors.back().code, ERROR_OPEN_FAILED);
}

TEST_F(CmdLine, SameIdSharesTheValueWithoutCallbacks)
{
    char a[8] = {};
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING, 9, "lng", a, sizeof a, 0, 0, sRecord));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING, 9, "language", nullptr, 0, 0, 0, sRecord));
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING, 10, "lng", nullptr, 0, 0, 0, sRecord));
    EXPECT_TRUE(process("-lng=eng"));
    // The same name applies to both "lng" records, each with its callback; "language" only shares the value.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"lng=eng", "lng=eng"}));
    EXPECT_STREQ(a, "eng");
}

TEST_F(CmdLine, RegistrationRefusals)
{
    DWORD v = 0;
    ASSERT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING | ZCMD_OPTIONAL, 1, nullptr, nullptr, 0, 0, 0, nullptr));
    struct Case
    {
        DWORD flags;
        const char* name;
        void* variable;
        DWORD size;
    } refused[] = {
        {ZCMD_KIND_STRING | ZCMD_REQUIRED, nullptr, nullptr, 0}, // required after optional
        {ZCMD_KIND_NUMBER, "n", nullptr, 4},                     // size without a variable
        {ZCMD_KIND_BOOL, "sixteen-chars-xx", nullptr, 0},        // name too long
        {ZCMD_KIND_BOOL, "", nullptr, 0},                        // switch without a name
        {ZCMD_KIND_BOOL, "b", &v, 2},                            // boolean variable not 4 bytes
    };
    for (const Case& c : refused)
    {
        SetLastError(0);
        EXPECT_FALSE(ZCmdRegisterArg(c.flags, 2, c.name, c.variable, c.size, 1, 1, nullptr)) << c.name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(ZCmdRegisterArg(ZCMD_KIND_BOOL, 3, "fifteen-chars-x", nullptr, 0, 1, 1, nullptr));
    EXPECT_FALSE(ZCmdRegisterArgList(nullptr, 1));
    // Destroy forgets the optional one, so a required one may come first again.
    ZCmdDestroy();
    EXPECT_TRUE(ZCmdRegisterArg(ZCMD_KIND_STRING | ZCMD_REQUIRED, 1, nullptr, nullptr, 0, 0, 0, nullptr));
}
} // namespace
