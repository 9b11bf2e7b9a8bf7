// The crash reporter's files and its reporter launch: report names that never replace each other,
// the attachment limit, the reporter's argument string and how it is split into words.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/crash_reporter.h"
#include "support/temp_dir.h"

namespace
{
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing report shows up as a failed
// text comparison.
std::string sRead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points the report root at a folder inside dir for the length of one test and puts the earlier
// root back on destruction. It keeps its own copy of the earlier path. Declare it after the
// TempDir: locals are destroyed in reverse order, so the root is restored while dir still exists.
struct RootIn
{
    explicit RootIn(const TempDir& dir)
    {
        saved = wobbet::GetCrashReportRoot();
        wobbet::SetCrashReportRoot((dir.path() / "reports").c_str());
    }
    ~RootIn() { wobbet::SetCrashReportRoot(saved.c_str()); }
    std::string saved;
};
} // namespace

TEST(CrashReporter, ReportsInOneSecondAreAllKept)
{
    TempDir dir;
    RootIn root(dir);
    // Three in a row, most often within one second: one folder, three files.
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
    {
        wobbet::Report report;
        ASSERT_TRUE(report.Open("Crash.txt"));
        report.Printf("report %d\n", i);
        paths.push_back(report.Path());
        report.Close();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sRead(paths[i]), "report " + std::to_string(i) + "\n") << paths[i];
    // The folder depends on the time, so a run that crosses into a new second may use two folders.
    // The numbered names are expected only when the first and last report share one; the contents
    // are checked either way.
    if (fs::path(paths[0]).parent_path() == fs::path(paths[2]).parent_path())
    {
        EXPECT_EQ(fs::path(paths[1]).filename(), "Crash (2).txt");
        EXPECT_EQ(fs::path(paths[2]).filename(), "Crash (3).txt");
    }
}

TEST(CrashReporter, TheSeventeenthAttachmentIsRefused)
{
    TempDir dir;
    RootIn root(dir);
    wobbet::Report report;
    ASSERT_TRUE(report.Open("Crash.txt"));
    std::ofstream(dir.file("log.txt")) << "the log";
    // A copy whose name is taken gets a name of its own.
    EXPECT_TRUE(report.AddAttachment(dir.file("log.txt").c_str(), 1));
    EXPECT_TRUE(report.AddAttachment(dir.file("log.txt").c_str(), 1));
    EXPECT_EQ(fs::path(report.Attachment(1)).filename(), "log (2).txt");
    EXPECT_EQ(sRead(report.Attachment(1)), "the log");
    // A failed copy must not use up a slot. Two attachments are held at this point, and the loop
    // below still has to fit all the others up to the limit.
    EXPECT_FALSE(report.AddAttachment(dir.file("missing.txt").c_str(), 1));
    for (int i = 2; i < wobbet::REPORT_MAX_ATTACHMENTS; ++i)
        EXPECT_TRUE(report.AddAttachment("/somewhere/else.txt", 0)) << i;
    EXPECT_FALSE(report.AddAttachment("/one/too/many.txt", 0));
    EXPECT_EQ(report.AttachmentCount(), wobbet::REPORT_MAX_ATTACHMENTS);
}

TEST(CrashReporter, ArgumentStringAndItsWords)
{
    wobbet::LaunchRecord record{};
    record.product = "Morvex II";
    record.locale = "enUS";
    record.source = "Game";
    record.iconPath = "/opt/morvex2/icon.png";
    // The two bits come out as the two switches -auto and -simple.
    record.flags = 1 | 4;
    record.attachments[0] = "/tmp/a log.txt";
    record.attachmentCount = 1;
    char arguments[wobbet::REPORT_ARGUMENTS_SIZE];
    ASSERT_GT(wobbet::BuildReporterArguments("/tmp/r/Crash.txt", &record, arguments, sizeof arguments), 0u);
    const std::string pid = std::to_string(getpid());
    // The string begins with a space. Product, icon, attachment and report path are put in quotes,
    // while source and locale are written bare, so a quote character in either of those affects
    // how the rest is split.
    EXPECT_EQ(std::string(arguments), " -auto -simple -from Game -locale enUS -product \"Morvex II\" -iconpath "
                                      "\"/opt/morvex2/icon.png\" -pid " +
                                          pid + " -attachment \"/tmp/a log.txt\" \"/tmp/r/Crash.txt\"");
    char small[40];
    // A buffer that is too small gives 0 and an empty string, not a shortened command.
    EXPECT_EQ(wobbet::BuildReporterArguments("/tmp/r/Crash.txt", &record, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");

    struct Case
    {
        const char* text;
        std::vector<std::string> words;
    };
    // Quotes group text and are dropped, but a quote of the other kind inside them stays. A
    // backslash makes the next character literal, and at the very end of the text it stands for
    // itself. An empty pair of quotes is a word of its own, and a quoted part joins the text
    // touching it: x"y z"w is the one word "xy zw".
    const Case cases[] = {
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"two words\" 'single \"inner\"'", {"two words", "single \"inner\""}},
        {"back\\ slash \\\"q\\\" end\\", {"back slash", "\"q\"", "end\\"}},
        {"\"\" x\"y z\"w", {"", "xy zw"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        char storage[256];
        char* words[16];
        const int n = wobbet::SplitArguments(c.text, storage, sizeof storage, words, 16);
        ASSERT_EQ(n, static_cast<int>(c.words.size())) << c.text;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(words[i], c.words[static_cast<std::size_t>(i)]) << c.text;
    }
    char tiny[4];
    char* words[2];
    // "abcdef" needs seven bytes with its terminator and has four. "a b c" has three words for two
    // slots.
    EXPECT_EQ(wobbet::SplitArguments("abcdef", tiny, sizeof tiny, words, 2), -1);
    EXPECT_EQ(wobbet::SplitArguments("a b c", tiny, sizeof tiny, words, 2), -1);
}

TEST(CrashReporter, TheReporterProgramReceivesExactlyTheWords)
{
    TempDir dir;
    const std::string program = dir.file(wobbet::REPORTER_PROGRAM_NAME);
    const std::string out = dir.file("words.txt");
    // The words go to a .part file that is renamed when complete, so the wait below, which looks
    // for the final name, cannot read a half-written list. The brackets make empty words and
    // spaces at either end visible.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << out
                           << ".part'\nmv '" << out << ".part' '" << out << "'\n";
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    wobbet::LaunchRecord record{};
    record.product = "Morvex II";
    record.locale = "enUS";
    record.source = "it's";
    record.attachments[0] = "/tmp/with \"quotes\"";
    record.attachmentCount = 1;
    // Without the program in the folder nothing starts.
    wobbet::SetReportFolder(dir.file("nowhere").c_str());
    // Standard error is captured because that is where the report's path is announced when no
    // reporter can be started.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(wobbet::LaunchErrorReporter("/tmp/r/Crash.txt", &record));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Crash report written to /tmp/r/Crash.txt"),
              std::string::npos);
    wobbet::SetReportFolder(dir.path().c_str());
    ASSERT_TRUE(wobbet::LaunchErrorReporter("/tmp/r/Crash.txt", &record));
    // The launch does not wait for the program to finish, so the test polls for its output, for
    // about five seconds at most (500 times 10 ms).
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    wobbet::SetReportFolder("");
    char arguments[wobbet::REPORT_ARGUMENTS_SIZE];
    ASSERT_GT(wobbet::BuildReporterArguments("/tmp/r/Crash.txt", &record, arguments, sizeof arguments), 0u);
    char storage[wobbet::REPORT_ARGUMENTS_SIZE];
    char* words[64];
    // The expected words come from the same two functions checked above, so this comparison is
    // about the launch alone: the program must receive the words SplitArguments gives.
    const int n = wobbet::SplitArguments(arguments, storage, sizeof storage, words, 64);
    std::string expected;
    for (int i = 0; i < n; ++i)
        expected += std::string("[") + words[i] + "]\n";
    EXPECT_EQ(sRead(out), expected);
    // The apostrophe opened a quote that the rest of the string closes nowhere: one word runs on.
    EXPECT_NE(expected.find("[-from]\n[its -locale enUS"), std::string::npos) << expected;
}

TEST(CrashReporter, TracerFromTheStatusText)
{
    EXPECT_TRUE(wobbet::TracerInStatus("Name:\tx\nTracerPid:\t4242\nUid:\t1\n"));
    EXPECT_FALSE(wobbet::TracerInStatus("Name:\tx\nTracerPid:\t0\nUid:\t1\n"));
    EXPECT_FALSE(wobbet::TracerInStatus("Name:\tx\n"));
    EXPECT_FALSE(wobbet::TracerInStatus(nullptr));
    // Looks at the running process itself, so this line fails when the tests are run under a
    // debugger.
    EXPECT_FALSE(wobbet::IsDebuggerAttached());
}
