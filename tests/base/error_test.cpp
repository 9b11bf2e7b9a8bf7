// The error unit: texts by code, the alert's message and answers, the report
// file beside the program, leak reports, and the failed-allocation path.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <pwd.h>
#include <set>
#include <sstream>
#include <unistd.h>

#include "base/error.h"
#include "base/memory.h"
#include "base/registry.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/process.h"
#include "support/report_lock.h"
#include "support/temp_dir.h"

namespace
{
namespace fs = std::filesystem;

// '#' stands for a digit, '?' for any character; every other character for itself.
bool sMatchesShape(const std::string& text, const std::string& shape)
{
    // Both strings are indexed together below, so unequal lengths must be turned away first.
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A digit place is tested by class, a question mark passes anything, and the rest must be
        // equal. The cast matters because isdigit is undefined for negative char values.
        if (shape[i] == '#' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                            : shape[i] != '?' && shape[i] != text[i])
            return false;
    }
    return true;
}

const std::string kIntro = "This application has encountered a critical error:\n\n";
const std::string kBreakQuestion =
    "Do you wish to break to the debugger?\n\tYes:\tBreak to debugger\n\tNo:\tTerminate application";
// Built from the constant above it, which is initialised first because both stand in the same file
// in this order.
const std::string kBreakOrKeepQuestion = kBreakQuestion + "\n\tCancel:\tKeep running";

// Carries traffic both ways: the hooks store what they were given, while answer and nest are set
// by a test to steer the alert.
struct AlertRecord
{
    int calls = 0;
    std::string text, caption;
    UINT flags = 0;
    // The Win32 value for No, so a test that sets nothing gets the terminating answer.
    int answer = 7;
    std::vector<UINT> exits;
    std::vector<std::string> breaks;
    std::string callbackTitle, callbackMessage;
    // Starts at -1 so that a nested call that never ran differs from one that returned 0.
    int nestedResult = -1;
    bool nest = false;
};
// Global because the hooks are plain functions with no context argument. SetUp replaces it before
// each fixture test.
AlertRecord sAlert;

int sRecordAlert(const char* text, const char* caption, UINT flags)
{
    ++sAlert.calls;
    sAlert.text = text;
    sAlert.caption = caption;
    sAlert.flags = flags;
    // Calls the display again while the outer one is still waiting for its answer. The flag stays
    // set, so if the inner call reached this function it would recurse without end.
    if (sAlert.nest)
        sAlert.nestedResult = ZErrDisplay(2, "nested", 1, nullptr, true, 1);
    return sAlert.answer;
}
// Returns instead of ending the process, so code after an exit call still runs and one failure can
// record several exits.
void sRecordExit(UINT code) { sAlert.exits.push_back(code); }
void sRecordBreak(const char* text) { sAlert.breaks.push_back(text); }
void sRecordCallback(const char* title, const char* message, DWORD, DWORD, std::int32_t, DWORD)
{
    sAlert.callbackTitle = title;
    sAlert.callbackMessage = message;
}

std::string sModulePath()
{
    char path[260] = {};
    GetModuleFileName(0, path, sizeof path);
    return path;
}

std::string sProgramName()
{
    std::string module = sModulePath();
    // Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole path is
    // returned.
    return module.substr(module.rfind('\\') + 1);
}

fs::path sErrorsFolder()
{
    char host[1024];
    // The module path is in Windows form and must be converted before std::filesystem can use it.
    EXPECT_EQ(WinPathToPosixPath(sModulePath().c_str(), host, sizeof host), MAC_NO_ERR);
    return fs::path(host).parent_path() / "Errors";
}

std::set<fs::path> sReports()
{
    std::set<fs::path> files;
    std::error_code ec;
    // With an error code the iterator of a missing folder equals the end, so the set is empty and
    // nothing is thrown.
    for (const auto& entry : fs::directory_iterator(sErrorsFolder(), ec))
        files.insert(entry.path());
    return files;
}

std::string sReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns "a\nb" into "a\r\nb". The input must hold bare newlines, as an existing pair would gain a
// second carriage return.
std::string sCrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class ErrorTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        sAlert = AlertRecord{};
        // Taken before the test displays anything, because every report absent from this set
        // counts as the test's own and is deleted in TearDown.
        before_ = sReports();
        ZErrSetAlertFunction(sRecordAlert);
        ZErrSetBreakFunction(sRecordBreak);
        SetExitProcessHook(sRecordExit);
        ZErrSetState(0);
    }
    void TearDown() override
    {
        ZErrSetAlertFunction(nullptr);
        ZErrSetBreakFunction(nullptr);
        ZErrSetErrorCallback(nullptr);
        ZErrSetLeakReportsToDebugOutput(false);
        SetExitProcessHook(nullptr);
        ZErrSetState(0);
        // Reports that were there before the test are left alone.
        for (const fs::path& p : newReports())
            fs::remove(p);
        std::error_code ec;
        // The error code keeps a folder that still holds files, or is missing, from throwing here.
        fs::remove(sErrorsFolder(), ec); // only when empty
    }
    std::vector<fs::path> newReports(const std::string& holding = "") const
    {
        std::vector<fs::path> added;
        // An empty search text is found at position 0 of any file, so the default argument selects
        // all new reports.
        for (const fs::path& p : sReports())
            if (!before_.count(p) && sReadAll(p).find(holding) != std::string::npos)
                added.push_back(p);
        return added;
    }
    // Declared before the set and therefore built first and destroyed last. The lock is held from
    // before SetUp until after TearDown, so the folder comparison covers one holder at a time.
    ReportFolderLock lock_;
    std::set<fs::path> before_;
};

TEST(ErrorText, ByCodeAndFacility)
{
    // The two numbers are the high and low words in decimal: 0x8510007F splits into 0x8510 = 34064
    // and 0x7F = 127. A high word of zero is left out, as for code 2.
    struct Case
    {
        DWORD code;
        const char* text;
    } const cases[] = {
        {8, "There is not enough free memory available to continue."},
        {0x8510007F, "Application Error: 34064:127"},
        {0x88760005, "Application Error: 34934:5"},
        {2, "Error: 2"},
        {0x80070002, "Error: 32775:2"},
    };
    for (const Case& c : cases)
    {
        char text[256];
        EXPECT_TRUE(ZErrGetErrorText(c.code, text, sizeof text));
        EXPECT_STREQ(text, c.text);
    }
    // Six bytes hold five letters and the terminator. A cut text still counts as success.
    char tiny[6];
    EXPECT_TRUE(ZErrGetErrorText(8, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "There");
    // Cleared so that the error read afterwards must come from the refused call.
    SetLastError(0);
    EXPECT_FALSE(ZErrGetErrorText(8, nullptr, 10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ZErrGetErrorText(8, tiny, 0));
}

TEST(ErrorReportFormat, NameAndTimeLine)
{
    SYSTEMTIME t{};
    t.wYear = 2007;
    t.wMonth = 3;
    t.wDay = 4;
    t.wHour = 15;
    t.wMinute = 6;
    t.wSecond = 7;
    t.wMilliseconds = 250;
    char text[128];
    ZErrFormatReportName(t, text, sizeof text);
    EXPECT_STREQ(text, "2007-03-04 15.06.07 Error.txt");
    ZErrFormatReportName(t, text, sizeof text, "Error 2");
    EXPECT_STREQ(text, "2007-03-04 15.06.07 Error 2.txt");
    ZErrFormatTimeLine(t, text, sizeof text);
    EXPECT_STREQ(text, "Time:     Mar  4, 2007  3:06:07.250 PM");
    // Hours 0 and 12 are the edges of the twelve-hour clock: both print as 12, the first with AM
    // and the second with PM.
    t.wHour = 0;
    t.wMonth = 12;
    t.wDay = 31;
    ZErrFormatTimeLine(t, text, sizeof text);
    EXPECT_STREQ(text, "Time:     Dec 31, 2007 12:06:07.250 AM");
    t.wHour = 12;
    ZErrFormatTimeLine(t, text, sizeof text);
    EXPECT_STREQ(text, "Time:     Dec 31, 2007 12:06:07.250 PM");
}

TEST_F(ErrorTest, FailedAllocationShowsItsLinesAndWritesTheReport)
{
    ZMemReportFailure("src/thing.cpp", 120, 4096);
    const std::string message = kIntro + "There is not enough free memory available to continue.\n" +
                                "Program:\t" + sProgramName() + "\n" + "File:\tsrc/thing.cpp\nLine:\t120\n" +
                                "\n4096 bytes\n\n";
    EXPECT_EQ(sAlert.text, message + kBreakQuestion);
    EXPECT_EQ(sAlert.caption, sProgramName().substr(0, sProgramName().rfind('.')));
    EXPECT_EQ(sAlert.flags, 0x52114u);
    // The display ends the process, and so does the allocator when that returns.
    EXPECT_EQ(sAlert.exits, (std::vector<UINT>{1, 1}));

    // Filtered by the source name, so another new report in the folder would not upset the count.
    std::vector<fs::path> reports = newReports("File:\tsrc/thing.cpp");
    ASSERT_EQ(reports.size(), 1u);
    std::string name = reports[0].filename().string();
    // The date, a space and the time take 10 + 1 + 8 = 19 characters, so " Error " must begin at
    // 19. The second form admits names with something after that word, such as "Error 2".
    EXPECT_TRUE(sMatchesShape(name, "####-##-## ##.##.## Error.txt") || name.find(" Error ") == 19) << name;
    std::string report = sReadAll(reports[0]);

    const passwd* pw = getpwuid(getuid());
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string expectedTop = std::string(78, '=') + "\r\n" + "Exe:      " + sModulePath() + "\r\n";
    // Must stop the test on a mismatch, since substr below throws when the report is shorter than
    // the expected top.
    ASSERT_EQ(report.substr(0, expectedTop.size()), expectedTop);
    std::string rest = report.substr(expectedTop.size());
    std::size_t end = rest.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    // The moment of writing cannot be known, so only the layout is compared. The day and hour
    // allow a space or a digit in their first place.
    EXPECT_TRUE(sMatchesShape(rest.substr(0, end), "Time:     ??? ?#, #### ?#:##:##.### ?M")) << rest;
    rest = rest.substr(end + 2);
    // Compares everything left, so the report must end with the message. The question put to the
    // user is not part of it, line ends are CR LF, and the computer name is cut to 15 characters.
    EXPECT_EQ(rest, "User:     " + std::string(pw ? pw->pw_name : "<unknown>") + "\r\n" +
                        "Computer: " + std::string(host).substr(0, 15) + "\r\n" + std::string(78, '-') + "\r\n" +
                        "\r\n" + sCrLf(message));
}

TEST_F(ErrorTest, NameIsLabelledByTheLineAndTheTextByTheCode)
{
    // The special line values choose the label and suppress the line number; an ordinary number
    // gives both File and Line. The expression code changes the text part instead.
    struct Case
    {
        DWORD code;
        std::int32_t line;
        const char* nameLine; // what follows the program line
        const char* textPart;
    } const cases[] = {
        {2, ZERR_LINE_FUNCTION, "Function:\tnm\n", "\nwhy\n\n"},
        {2, ZERR_LINE_OBJECT, "Object:\tnm\n", "\nwhy\n\n"},
        {2, ZERR_LINE_HANDLE, "Handle:\tnm\n", "\nwhy\n\n"},
        {2, ZERR_LINE_FILE, "File:\tnm\n", "\nwhy\n\n"},
        {2, ZERR_LINE_EXCEPTION, "Exception:\tnm\n", "\nwhy\n\n"},
        {2, 12, "File:\tnm\nLine:\t12\n", "\nwhy\n\n"},
        {ZERR_EXPRESSION, 0, "File:\tnm\nLine:\t0\n", "Expr:\twhy\n\n"},
    };
    sAlert.answer = 2; // Cancel: keep running
    for (const Case& c : cases)
    {
        EXPECT_TRUE(ZErrDisplay(c.code, "nm", c.line, "why", true, 3));
        std::string expected = std::string("Program:\t") + sProgramName() + "\n" + c.nameLine + c.textPart;
        // Searched as one joined string, which proves that the program line, name, text and
        // question follow each other with nothing between.
        EXPECT_NE(sAlert.text.find(expected + kBreakOrKeepQuestion), std::string::npos) << sAlert.text;
        EXPECT_EQ(sAlert.flags, 0x52133u);
    }
    EXPECT_TRUE(sAlert.exits.empty());
    // No name: no name line; no text: the empty text between the empty lines.
    EXPECT_TRUE(ZErrDisplay(0x85100072, nullptr, 5, nullptr, true, 3));
    // The line number 5 is dropped together with the missing name. Of the four newlines one ends
    // the program line, one precedes the empty text and two follow it.
    EXPECT_EQ(sAlert.text, kIntro + "Application Error: 34064:114\nProgram:\t" + sProgramName() + "\n\n\n\n" +
                               kBreakOrKeepQuestion);
}

TEST_F(ErrorTest, AnswersDecideWhetherTheProgramGoesOn)
{
    // Yes breaks into the debugger and goes on; the caller decides what follows.
    sAlert.answer = 6;
    // The fifth argument is false, so keeping on is not offered, yet a break still returns true
    // and records no exit.
    EXPECT_TRUE(ZErrDisplay(2, "n", 1, "t", false, 4));
    EXPECT_EQ(sAlert.breaks, (std::vector<std::string>{"\nZErr break"}));
    EXPECT_TRUE(sAlert.exits.empty());
    // Cancel keeps running only where that was offered.
    sAlert.answer = 2;
    EXPECT_FALSE(ZErrDisplay(2, "n", 1, "t", false, 4));
    EXPECT_EQ(sAlert.exits, (std::vector<UINT>{4}));
    // Once ending, nothing more is shown or recorded.
    int calls = sAlert.calls;
    // Reachable only because the exit hook returned. It passes true for keeping on, so the refusal
    // comes from the earlier ending.
    EXPECT_FALSE(ZErrDisplay(2, "silenced-after-exit", 1, "t", true, 4));
    EXPECT_EQ(sAlert.calls, calls);
    EXPECT_TRUE(newReports("silenced-after-exit").empty());
}

TEST_F(ErrorTest, StateOneSilencesAndANestedDisplayIsDropped)
{
    ZErrSetState(1);
    EXPECT_FALSE(ZErrDisplay(2, "silenced-by-state", 1, "t", true, 4));
    EXPECT_EQ(sAlert.calls, 0);
    EXPECT_TRUE(newReports("silenced-by-state").empty());
    ZErrSetState(0);

    sAlert.nest = true;
    sAlert.answer = 2;
    // Dropping the inner display must not disturb the outer one, which still obeys its own Cancel
    // answer.
    EXPECT_TRUE(ZErrDisplay(2, "outer", 1, "t", true, 4));
    EXPECT_EQ(sAlert.nestedResult, 0);
    EXPECT_EQ(sAlert.calls, 1);
}

TEST_F(ErrorTest, CallbackReplacesTheAlert)
{
    ZErrSetErrorCallback(sRecordCallback);
    EXPECT_TRUE(ZErrDisplay(2, "name", 9, "t", true, 5));
    EXPECT_EQ(sAlert.calls, 0);
    EXPECT_EQ(sAlert.callbackTitle, "Error: 2 name:9");
    // Position 0 means the message starts with this text; the rest is not checked.
    EXPECT_EQ(sAlert.callbackMessage.find(kIntro + "Error: 2\n"), 0u);
    EXPECT_TRUE(sAlert.exits.empty());
    // The callback returns no answer, so the fifth argument alone decides: true goes on, false
    // exits with the given code.
    EXPECT_FALSE(ZErrDisplay(2, "name", 9, "t", false, 5));
    EXPECT_EQ(sAlert.exits, (std::vector<UINT>{5}));
}

TEST_F(ErrorTest, LeaksAreReportedOnlyWhenDebugMemoryIsSet)
{
    TempDir config;
    // Points the registry's storage at a temporary folder, so the user's own settings are neither
    // read nor changed. Values already loaded are dropped next.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ZRegFreeAll();
    ZErrDestroy(); // the switch is read again

    ZErrReportLeak("HZFILE");
    EXPECT_EQ(sAlert.calls, 0);

    // The first report has already read the switch as off, so it must be forgotten before the
    // saved 1 can take effect.
    ZErrDestroy();
    ZRegSaveValue("Internal", "Debug Memory", 0, 1);
    sAlert.answer = 2;
    ZErrReportLeakEx("HZFILE", "data\\x.bin");
    EXPECT_EQ(sAlert.calls, 1);
    EXPECT_NE(sAlert.text.find("Handle:\tHZFILE (data\\x.bin)\n"), std::string::npos) << sAlert.text;
    // An empty detail leaves out the brackets as well.
    ZErrReportLeakEx("HZLOG", "");
    EXPECT_NE(sAlert.text.find("Handle:\tHZLOG\n"), std::string::npos) << sAlert.text;

    ZErrSetLeakReportsToDebugOutput(true);
    ZErrReportLeak("HZTRANS");
    // Still 2, so the third leak did not reach the alert.
    EXPECT_EQ(sAlert.calls, 2);
    // Drops the loaded values and the remembered switch, so later tests do not inherit the setting
    // made here.
    ZRegFreeAll();
    ZErrDestroy();
    unsetenv("XDG_CONFIG_HOME");
}

using ErrorDeathTest = ErrorTest;

TEST_F(ErrorDeathTest, FailedAllocationEndsTheProcessWithItsReport)
{
    // Both recorders must go, because EXPECT_EXIT needs the child to end for real. In the patterns
    // the dot matches the tab after the label. A report written by a child is new to the parent's
    // set, so the parent's TearDown removes it.
    ZErrSetAlertFunction(nullptr);
    SetExitProcessHook(nullptr);
    // The child runs the test afresh and shares the fixture's report lock (support/report_lock.h).
    EXPECT_EXIT(ZMemReportFailure("ZMemAlloc()", -1, 4096), testing::ExitedWithCode(1),
                "Function:.ZMemAlloc\\(\\)");
    EXPECT_EXIT(ZMemReportFailure("nothing", -2, 16), testing::ExitedWithCode(1), "Object:.nothing");
}
} // namespace
