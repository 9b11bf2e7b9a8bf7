// The fatal exit and ExitProcess: what is shown, where, and that the process ends.
#include <gtest/gtest.h>

#include <string>

#include <cstdio>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/process.h"

namespace
{
void sHookThatReports() { std::fprintf(stderr, "hook ran\n"); }

// Kept at file level because the hook is handed nothing but the exit code. The ExitProcess test
// clears the count before it installs the hook.
int sExitHookCalls = 0;
UINT sExitHookCode = 0;
void sExitHook(UINT code)
{
    ++sExitHookCalls;
    sExitHookCode = code;
}

[[gnu::noinline]] void sFailingCheck(int line)
{
    FatalErrorExit("Unrecoverable internal error %08x line %d", 0x1234u, line);
}
} // namespace

TEST(FatalErrorDeathTest, ShowsTheTextUnderItsCaptionAndEnds)
{
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run.
    // Both the exit code and a match in the child's stderr are needed to pass.
    EXPECT_EXIT(sFailingCheck(56), testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE),
                "Fatal Error: Unrecoverable internal error 00001234 line 56");
}

TEST(FatalErrorDeathTest, AFailedCheckNamesItsFileAndLine)
{
    // __LINE__ + 1 must name the line that holds MX_CHECK, so nothing may be inserted between this
    // line and the next. The value is positive, which makes line < 0 a condition that fails.
    const int line = __LINE__ + 1;
    EXPECT_EXIT(MX_CHECK(line < 0), testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE),
                "Unrecoverable internal error [0-9a-f]{8} line " + std::to_string(line) + " in process_test.cpp");
}

TEST(FatalErrorDeathTest, HookRunsAndTheProcessStillEnds)
{
    // Two things show that the call does not return: "came back" would follow the hook's output
    // and break the $ anchor, and _exit(0) would give the wrong code. The pattern also fixes the
    // order, the text first and then the hook.
    EXPECT_EXIT(
        {
            SetFatalErrorHook(sHookThatReports);
            sFailingCheck(7);
            std::fprintf(stderr, "came back\n");
            _exit(0);
        },
        testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "line 7\nhook ran\n$");
}

// Routing and silence are set inside the child of each EXPECT_EXIT, so the first case leaves
// nothing behind for the second.
TEST(FatalErrorDeathTest, DebuggerAndSilentRouting)
{
    // Two on, one off: still on the debugger console, without the alert's caption.
    EXPECT_EXIT(
        {
            SetFatalErrorToDebugger(TRUE);
            SetFatalErrorToDebugger(TRUE);
            SetFatalErrorToDebugger(FALSE);
            FatalErrorExit("to the console");
        },
        testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "^to the console\n$");
    // Silent while routed to the debugger: nothing is written, and the process still ends.
    EXPECT_EXIT(
        {
            SetFatalErrorToDebugger(TRUE);
            SetFatalErrorSilent(TRUE);
            FatalErrorExit("never seen");
        },
        testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "^$");
}

TEST(FatalErrorDeathTest, LongTextsAreCutNotOverflowed)
{
    // Of the 1000 characters 255 are kept. The newline in the pattern must follow directly, so a
    // 256th x would fail the match.
    std::string longText(1000, 'x');
    EXPECT_EXIT(FatalErrorExit("%s", longText.c_str()), testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE),
                "Fatal Error: " + std::string(255, 'x') + "\n$");
}

TEST(FatalErrorDeathTest, CheckMacroReportsItsLine)
{
    // Has to stay directly above the check, since the expected number is this line plus one.
    const int line = __LINE__ + 1;
    EXPECT_EXIT(MX_CHECK(1 + 1 == 3), testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE),
                "Unrecoverable internal error [0-9a-f]{8} line " + std::to_string(line));
}

// The alert receives the text first and the caption second. The ^ and $ anchors show that it
// replaces the usual "Fatal Error: " line instead of adding to it.
TEST(FatalErrorDeathTest, AlertTakesTheTextUntilTheEmulationStops)
{
    // The emulation's start-up installs the system alert and its shutdown removes it again.
    EXPECT_EXIT(
        {
            SetFatalErrorAlert([](const char* text, const char* caption)
                               { std::fprintf(stderr, "alert <%s> <%s>\n", caption, text); });
            FatalErrorExit("shown");
        },
        testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "^alert <Fatal Error> <shown>\n$");
    // With the alert gone after shutdown, the text is back on stderr behind its caption.
    EXPECT_EXIT(
        {
            Win32EmuStartup();
            Win32EmuShutdown();
            FatalErrorExit("after shutdown");
        },
        testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "Fatal Error: after shutdown\n$");
}

TEST(ExitProcess, ReturnsThroughTheHookOrEndsWithTheCode)
{
    // With no hook set, the call ends the process and so has to run in a child. Once a hook is
    // installed, ExitProcess returns after calling it, which is why the call with 9 can run in the
    // test process itself.
    EXPECT_EXIT(ExitProcess(3), testing::ExitedWithCode(3), "");
    sExitHookCalls = 0;
    SetExitProcessHook(sExitHook);
    ExitProcess(9);
    EXPECT_EQ(sExitHookCalls, 1);
    EXPECT_EQ(sExitHookCode, 9u);
    // The hook outlasts the test body unless it is removed, and a later ExitProcess would then
    // return to its caller.
    SetExitProcessHook(nullptr);
}
