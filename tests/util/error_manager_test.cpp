// Crash reports from children that fail on purpose, and FatalError's reports.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "base/registry.h"
#include "util/error_manager.h"
#include "util/log_thread.h"

namespace
{
namespace fs = std::filesystem;

// The children fork without a new program, so they write into the parent's temporary folder.
class FastDeathTests
{
  public:
    FastDeathTests() : saved_(GTEST_FLAG_GET(death_test_style)) { GTEST_FLAG_SET(death_test_style, "fast"); }
    ~FastDeathTests() { GTEST_FLAG_SET(death_test_style, saved_); }

  private:
    std::string saved_;
};

std::string sRead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every report below the data folder ("Crash.txt", "Crash (2).txt" ...).
std::vector<std::string> sReports(const fs::path& data)
{
    std::vector<std::string> out;
    fs::path root = data / "morvex2" / "Crash Reports";
    if (!fs::exists(root))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().rfind("Crash", 0) == 0 && e.path().extension() == ".txt")
            out.push_back(sRead(e.path()));
    return out;
}

void sStart(const TempDir& dir)
{
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    ErrorManagerInit("Morvex II", "v1.14", 1);
    UtilSetProductCode("Vr");
}

[[noreturn]] void sSegfault(const TempDir* dir)
{
    sStart(*dir);
    LogMessage("a line before the crash");
    LogFlush();
    // A real fault the sanitizers do not stop first: a write to a page with no access.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    std::_Exit(0);
}

[[noreturn]] void sIllegal(const TempDir* dir)
{
    sStart(*dir);
    UtilCrashNow();
    std::_Exit(0);
}

// With the preference set, no hook is installed: the signals keep their default actions.
[[noreturn]] void sDisabled(const TempDir* dir)
{
    setenv("XDG_CONFIG_HOME", dir->path().c_str(), 1);
    ZRegSaveValue("Morvex II", "DisableExceptionHandler", 0, 1);
    sStart(*dir);
    struct sigaction now = {};
    sigaction(SIGILL, nullptr, &now);
    std::_Exit(now.sa_handler == SIG_DFL ? 0 : 3);
}

[[noreturn]] void sAbort(const TempDir* dir)
{
    sStart(*dir);
    std::abort();
}

[[noreturn]] void sThrow(const TempDir* dir)
{
    sStart(*dir);
    // What the runtime does with an exception nobody catches: terminate while it is in flight.
    try
    {
        throw std::runtime_error("nobody catches this");
    }
    catch (...)
    {
        std::terminate();
    }
}

[[noreturn]] void sFatalErrors(const TempDir* dir)
{
    sStart(*dir);
    FatalError(FATAL_REGISTRY, nullptr, 0, "%s", "the registry is gone");
    FatalError(FATAL_WARNING, __FILE__, 12, nullptr);
    FatalError(FATAL_DEADLOCK, "ignored.cpp", 34, "stuck");
    FatalError(FATAL_ASSERTION, "a.cpp", 56, "first");
    FatalError(FATAL_WARNING, "b.cpp", 78, "after an assertion");
    int state = ErrorManagerGetState();
    LogShutdown(); // the log thread writes what is queued before the child ends
    std::_Exit(state == 1 ? 0 : 9);
}

void sExpectCrashReport(const std::string& r, const char* summary)
{
    EXPECT_EQ(r.rfind("<Application>Morvex II\n<Inspector.ProjectId>264\n", 0), 0u) << r.substr(0, 200);
    EXPECT_NE(r.find("<Inspector.Milestone>Vr 3.2b\n"), std::string::npos);
    EXPECT_NE(r.find("<Game.Build> "), std::string::npos);
    EXPECT_NE(r.find(std::string("<Inspector.Summary:>\n") + summary), std::string::npos) << r.substr(0, 1500);
    EXPECT_NE(r.find("<Inspector.Assertion:>\n  0 0x"), std::string::npos) << r.substr(0, 1500);
    EXPECT_NE(r.find("Threads:\nThread "), std::string::npos);
    EXPECT_NE(r.find("(crashed)"), std::string::npos);
    EXPECT_NE(r.find("<Inspector.DebugModules:>\n\nModules\n0x"), std::string::npos);
    // The program's own code segment with its build id.
    EXPECT_NE(r.find("\"test_util\""), std::string::npos);
    EXPECT_NE(r.find("> \"/"), std::string::npos);
    EXPECT_NE(r.find("Mac\n"), std::string::npos);
    EXPECT_NE(r.find(std::string(80, '=')), std::string::npos);
    EXPECT_NE(r.find("<:Inspector.HashBlock>\n"), std::string::npos);
}
} // namespace

TEST(CrashReportDeathTest, SegfaultLeavesACompleteReport)
{
    FastDeathTests fast;
    TempDir dir;
    EXPECT_EXIT(sSegfault(&dir), testing::ExitedWithCode(255), "Crash report written to ");
    auto reports = sReports(dir.path());
    ASSERT_EQ(reports.size(), 1u);
    sExpectCrashReport(reports[0], "SIGSEGV");
    EXPECT_NE(reports[0].find("(address 0x"), std::string::npos);
    for (const char* line : {"       rax : 0x", "       r15 : 0x", "       rip : 0x", "    rflags : 0x",
                             "        cs : 0x", "        gs : 0x", "     mxcsr : 0x", "     xmm15 : 0x"})
        EXPECT_NE(reports[0].find(line), std::string::npos) << line;
    // The run's log travels with the report.
    bool logCopied = false;
    for (const auto& e : fs::recursive_directory_iterator(dir.path() / "morvex2" / "Crash Reports"))
        if (e.path().filename().string().rfind("VR", 0) == 0 || e.path().filename().string().rfind("Vr", 0) == 0)
            logCopied = sRead(e.path()).find("a line before the crash") != std::string::npos;
    EXPECT_TRUE(logCopied);
}

TEST(CrashReportDeathTest, AbortAndUncaughtExceptionsAreReported)
{
    FastDeathTests fast;
    TempDir a, b;
    EXPECT_EXIT(sAbort(&a), testing::ExitedWithCode(255), "Crash report written to ");
    auto aborted = sReports(a.path());
    ASSERT_EQ(aborted.size(), 1u);
    sExpectCrashReport(aborted[0], "SIGABRT");
    EXPECT_EXIT(sThrow(&b), testing::ExitedWithCode(255), "Crash report written to ");
    auto thrown = sReports(b.path());
    ASSERT_EQ(thrown.size(), 1u);
    sExpectCrashReport(thrown[0], "Uncaught exception (St13runtime_error)");
}

TEST(CrashReportDeathTest, IllegalInstructionsAndTheSwitchOff)
{
    FastDeathTests fast;
    TempDir a, b;
    EXPECT_EXIT(sIllegal(&a), testing::ExitedWithCode(255), "Crash report written to ");
    auto reports = sReports(a.path());
    ASSERT_EQ(reports.size(), 1u);
    sExpectCrashReport(reports[0], "SIGILL");
    EXPECT_EXIT(sDisabled(&b), testing::ExitedWithCode(0), "");
}

TEST(CrashReportDeathTest, FatalErrorReportsAndReentry)
{
    FastDeathTests fast;
    TempDir dir;
    EXPECT_EXIT(sFatalErrors(&dir), testing::ExitedWithCode(0), "");
    auto reports = sReports(dir.path());
    std::string all;
    for (auto& r : reports)
        all += r;
    EXPECT_NE(all.find("[Registry Error] (the registry is gone) failed at (0)"), std::string::npos)
        << all.substr(0, 800);
    // The root cut is the error manager's own file's: this file may reach the compiler by another
    // path form (a compiler cache makes paths relative, but not for a precompiled header's users).
    const std::string file = ErrorManagerShortenPath(__FILE__);
    EXPECT_NE(file.find("tests/util/error_manager_test.cpp"), std::string::npos) << file;
    EXPECT_NE(all.find("[Warning] (<no reason given>) failed at " + file +
                       "(12)\n<:Inspector.Summary>\n<Inspector.LineNumber>12\n"),
              std::string::npos)
        << all.substr(0, 2000);
    EXPECT_NE(all.find("[Deadlock] (stuck) failed at src/util/error_manager.cpp(34)"), std::string::npos);
    EXPECT_NE(all.find("[Assertion Failure] (first)"), std::string::npos);
    // After an assertion only the log hears of later errors.
    EXPECT_EQ(all.find("after an assertion"), std::string::npos);
    EXPECT_EQ(all.find("<Inspector.LineNumber>0"), std::string::npos);
    std::string logs;
    for (const auto& e : fs::recursive_directory_iterator(dir.path() / "morvex2" / "logs"))
        logs += sRead(e.path());
    EXPECT_NE(logs.find("***** ENCOUNTERED ERROR DURING ERROR HANDLING!!!\nb.cpp,78\nafter an assertion\n*****"),
              std::string::npos);
    EXPECT_NE(logs.find("---finished error callback---"), std::string::npos);
    EXPECT_NE(logs.find("Total Physical Memory: "), std::string::npos);
}

TEST(ErrorManager, SmallPieces)
{
    EXPECT_STREQ(ErrorManagerShortenPath("x.cpp"), "x.cpp");
    char folder[260];
    ASSERT_EQ(GetModuleFolder(folder, sizeof folder), 1);
    EXPECT_NE(folder[0], '\0');
    EXPECT_EQ(ErrorManagerStubReturnZero(), 0);
}
