// Log files: handles, stamped and indented lines, dumps, folders made on the
// way, and logs left open at shutdown.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "base/error.h"
#include "base/log.h"
#include "base/registry.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "support/report_lock.h"
#include "support/temp_dir.h"

namespace
{
// Binary mode keeps each "\r\n" as written, so tests can compare line ends exactly. A file that is
// missing or empty gives "", so a caller that must tell the two apart has to check for the file
// itself.
std::string sReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder for one test below one temporary folder registered once, since
// the table of registered folders is small.
class LogDir
{
  public:
    LogDir()
    {
        // Both statics outlive the instances: the root is registered by the first LogDir and
        // reused by later ones, while serial gives the folders t1, t2 and so on, so tests in one
        // process never share files.
        static TempDir root;
        static int serial = 0;
        sub_ = "t" + std::to_string(++serial);
        host_ = root.path() / sub_;
        std::filesystem::create_directories(host_);
        char marker[EMU_WIN_PATH_SIZE];
        EXPECT_EQ(FSSpecToWinPath(marker, sizeof marker, "", root.path().c_str()), MAC_NO_ERR);
        marker_ = marker;
    }
    // Only this test's subfolder goes; the shared root has to stay for later tests. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    ~LogDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(host_, ec);
    }
    std::string file(const std::string& name) const { return (host_ / name).string(); }
    std::filesystem::path path() const { return host_; }
    // No separator is put between marker_ and sub_, so this relies on FSSpecToWinPath ending the
    // folder's path with a backslash.
    std::string win(const std::string& name) const { return marker_ + sub_ + "\\" + name; }

  private:
    std::string sub_, marker_;
    std::filesystem::path host_;
};

std::string sWinPath(const LogDir& dir, const std::string& name) { return dir.win(name); }

TEST(LogStamp, FormatsMonthDayAndTimeWithTwoBlanks)
{
    SYSTEMTIME time{};
    time.wYear = 2007;
    time.wMonth = 3;
    time.wDay = 12;
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 3;
    time.wMilliseconds = 7;
    char stamp[32];
    // Month and day are not padded while the time fields are, so the length depends on the date:
    // "3/12" takes 4, the blank 1, "09:05:03.007" 12 and the two closing blanks 2, which makes 19.
    // The result leaves out the terminating null.
    EXPECT_EQ(ZLogFormatStamp(time, stamp, sizeof stamp), 19);
    EXPECT_STREQ(stamp, "3/12 09:05:03.007  ");
}

TEST(LogStamp, MacPathPrefixLength)
{
    // The count takes in the backslash after the brace: 2 for "\{", 7 for "MacPath", 2 digits,
    // then "}" and "\" give 13. The next cases show that letter case is ignored and a letter digit
    // such as 0A is accepted, while a prefix that is cut short counts as none.
    EXPECT_EQ(ZLogMacPathPrefixLength("\\{MacPath01}\\logs\\a.log"), 13u);
    EXPECT_EQ(ZLogMacPathPrefixLength("\\{macpath0A}\\x"), 13u);
    EXPECT_EQ(ZLogMacPathPrefixLength("logs\\a.log"), 0u);
    EXPECT_EQ(ZLogMacPathPrefixLength("\\{MacPath"), 0u);
}

TEST(Log, LinesWithoutStampsAreIndentedAndEndInCrLf)
{
    LogDir dir;
    HZLOG log = 0;
    ASSERT_TRUE(ZLogCreate(sWinPath(dir, "plain.log").c_str(), 0, &log));
    ZLogSetTimeStamps(log, false);
    ZLogPrintf(log, "first %d", 1);
    // Both indent calls return the indent that was in force before them. Here 0 becomes 10, then
    // adding -4 reports 10 and leaves 6, hence the six blanks before "six".
    EXPECT_EQ(ZLogSetIndent(log, 10), 0);
    EXPECT_EQ(ZLogAddIndent(log, -4), 10);
    ZLogPrintf(log, "six");
    // Indents are clamped rather than refused: 200 is held at 128, and -3 below becomes 0.
    ZLogSetIndent(log, 200);
    ZLogPrintf(log, "capped");
    ZLogSetIndent(log, -3);
    ZLogPrintf(log, "none");
    ZLogClose(log);
    EXPECT_EQ(sReadAll(dir.file("plain.log")),
              "first 1\r\n      six\r\n" + std::string(128, ' ') + "capped\r\nnone\r\n");
    // A closed handle is no log.
    EXPECT_EQ(ZLogSetIndent(log, 5), 0);
    ZLogPrintf(log, "dropped");
    ZLogClose(0);
}

TEST(Log, StampedLinesAndDumpRowsLineUp)
{
    LogDir dir;
    HZLOG log = 0;
    ASSERT_TRUE(ZLogCreate(sWinPath(dir, "stamped.log").c_str(), ZLOG_OPEN_NOW, &log));
    ZLogPrintf(log, "hello");
    // The length is passed because the data holds a zero byte that would end a string. Ten bytes
    // make one full row of eight and a second row of two.
    ZLogDump(log, "ABCDEFGH\x01\x00", 10);
    ZLogClose(log);
    std::string text = sReadAll(dir.file("stamped.log"));
    // The stamp is "m/d hh:mm:ss.mmm" and two blanks; the rows are indented by its length.
    std::size_t hello = text.find("hello\r\n");
    ASSERT_NE(hello, std::string::npos) << text;
    std::string stamp = text.substr(0, hello);
    unsigned month = 0, day = 0, hour = 99, minute = 99, second = 99, ms = 9999;
    char tail[4] = {};
    ASSERT_EQ(
        std::sscanf(stamp.c_str(), "%u/%u %2u:%2u:%2u.%3u%3c", &month, &day, &hour, &minute, &second, &ms, tail),
        7)
        << stamp;
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 61);
    EXPECT_EQ(stamp.substr(stamp.size() - 2), "  ");
    // The 16 is the part that does not vary with the date: the slash, the blank after the day, 12
    // characters of time and 2 closing blanks. For 3/12 the sum is 1 + 2 + 16 = 19.
    EXPECT_EQ(stamp.size(), std::to_string(month).size() + std::to_string(day).size() + 16);
    std::string blanks(stamp.size(), ' ');
    // Skipping 7 characters passes "hello" and its CR LF. A short row is padded in both the hex
    // and the text column, so the text starts at the same place in each row. Byte 01 shows as a
    // dot, byte 00 as a blank.
    EXPECT_EQ(text.substr(hello + 7), blanks + "0000: 41 42 43 44   45 46 47 48   ABCD EFGH\r\n" + blanks +
                                          "0008: 01 00                       .        \r\n");
}

TEST(Log, DumpRowsWithoutStamps)
{
    LogDir dir;
    HZLOG log = 0;
    ASSERT_TRUE(ZLogCreate(sWinPath(dir, "dump.log").c_str(), 0, &log));
    ZLogSetTimeStamps(log, false);
    ZLogSetIndent(log, 2);
    // The values sit on the edges of what is printable: 0x20 and 0x7e are shown as themselves,
    // 0x7f and 0xff become dots, and 0x00 becomes a blank. The ninth byte forces a second row,
    // whose offset is 0008.
    const unsigned char bytes[] = {0x00, 0x7f, 0x20, 0x7e, 0xff, 'a', 'b', 'c', 'd'};
    ZLogDump(log, bytes, sizeof bytes);
    // A dump of no bytes adds no row, not even an offset; the expected text below has just the two
    // rows of the call before.
    ZLogDump(log, bytes, 0);
    ZLogClose(log);
    EXPECT_EQ(sReadAll(dir.file("dump.log")), "  0000: 00 7f 20 7e   ff 61 62 63    . ~ .abc\r\n"
                                              "  0008: 64                          d        \r\n");
}

TEST(Log, LongOutputIsWrittenWholeAcrossFlushes)
{
    LogDir dir;
    HZLOG log = 0;
    ASSERT_TRUE(ZLogCreate(sWinPath(dir, "long.log").c_str(), 0, &log));
    ZLogSetTimeStamps(log, false);
    std::string expected;
    const std::string chunk(1000, 'x');
    // Each line is 1000 characters plus CR LF, so the loop produces 120,240 bytes. That is more
    // than the 70,000 used below as longer than the buffer, so the text can't reach the file in a
    // single flush.
    for (int i = 0; i < 120; ++i)
    {
        ZLogPrintf(log, "%s", chunk.c_str());
        expected += chunk + "\r\n";
    }
    // A line longer than the buffer is cut, never overrun.
    ZLogPrintf(log, "%s", std::string(70000, 'y').c_str());
    std::vector<unsigned char> big(20000, 0x41);
    ZLogDump(log, big.data(), static_cast<DWORD>(big.size()));
    ZLogClose(log);
    std::string text = sReadAll(dir.file("long.log"));
    ASSERT_GT(text.size(), expected.size());
    // Only the part before the overlong line is compared exactly; how much of that line survives
    // is left open.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    std::size_t rows = 0;
    // The wide gap between the fourth and fifth byte occurs once in a row, so this pattern matches
    // once per row and can't match in the text column, which holds letters. 20,000 bytes at 8 a
    // row give 2500.
    for (std::size_t at = text.find("41 41 41 41   41"); at != std::string::npos;
         at = text.find("41 41 41 41   41", at + 1))
        ++rows;
    EXPECT_EQ(rows, 2500u);
}

TEST(Log, AppendKeepsTheOldTextAndNewFoldersAreMade)
{
    LogDir dir;
    // The name mixes both separators and points into folders that do not exist yet. The first run
    // has to make them, the second finds them in place and must add to the file.
    std::string name = sWinPath(dir, "a/b\\c.log");
    for (int run = 0; run < 2; ++run)
    {
        HZLOG log = 0;
        ASSERT_TRUE(ZLogCreate(name.c_str(), ZLOG_APPEND, &log));
        ZLogSetTimeStamps(log, false);
        ZLogPrintf(log, "run %d", run);
        ZLogClose(log);
    }
    EXPECT_EQ(sReadAll(dir.file("a/b/c.log")), "run 0\r\nrun 1\r\n");
}

TEST(Log, HandlesCountUpAndBadArgumentsAreRefused)
{
    LogDir dir;
    HZLOG a = 0, b = 0;
    ASSERT_TRUE(ZLogCreate("unused", ZLOG_NO_FILE, &a));
    ASSERT_TRUE(ZLogCreate("unused", ZLOG_NO_FILE, &b));
    // This holds only while nothing else creates a log between the two calls.
    EXPECT_EQ(b, a + 1);
    ZLogPrintf(a, "a log without a file drops its lines");
    ZLogClose(a);
    ZLogClose(b);

    // Clearing the error first makes sure the code checked below was set by the refused call and
    // is not left from earlier work.
    SetLastError(0);
    EXPECT_FALSE(ZLogCreate("", 0, &a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ZLogCreate("x", 0, nullptr));
    EXPECT_FALSE(ZLogCreate(std::string(300, 'n').c_str(), 0, &a));
    // A file that cannot be made: refused at once when opened now, dropped lines when opened later.
    std::string blocked = sWinPath(dir, "file\\x.log");
    // The stream is a temporary, so the file is closed and on disk before the next statement. With
    // a plain file named "file", the folder that the log path needs can't be made.
    std::ofstream(dir.file("file")) << "a file where a folder should be";
    EXPECT_FALSE(ZLogCreate(blocked.c_str(), ZLOG_OPEN_NOW, &a));
    ASSERT_TRUE(ZLogCreate(blocked.c_str(), 0, &a));
    ZLogPrintf(a, "lost");
    // The second line covers a log whose opening has already failed once; it must be dropped just
    // as quietly.
    ZLogPrintf(a, "lost again");
    ZLogClose(a);
}

TEST(Log, DeferredLogOpensOnceUnderItsNameOrThePreferredOne)
{
    LogDir dir;
    ZLogDeferred deferred{};
    std::snprintf(deferred.name, sizeof deferred.name, "%s", sWinPath(dir, "deferred.log").c_str());
    ZLogOpenDeferred(&deferred);
    EXPECT_EQ(deferred.opened, 1u);
    HZLOG first = deferred.log;
    ASSERT_NE(first, 0u);
    // The second call must see opened and leave the handle alone; a new log here would lose track
    // of the first one.
    ZLogOpenDeferred(&deferred);
    EXPECT_EQ(deferred.log, first);
    ZLogPrintf(first, "x");
    ZLogClose(first);
    EXPECT_TRUE(std::filesystem::exists(dir.file("deferred.log")));

    // A preference that names no log leaves it unopened for good.
    ZLogDeferred fromPrefs{};
    std::snprintf(fromPrefs.name, sizeof fromPrefs.name, "%s", "No Such Key For Tests");
    fromPrefs.nameFromPreferences = 1;
    fromPrefs.valueName = "Log";
    ZLogOpenDeferred(&fromPrefs);
    EXPECT_EQ(fromPrefs.opened, 1u);
    EXPECT_EQ(fromPrefs.log, 0u);

    // A name found in the preferences opens that log, without stamps unless they are kept.
    TempDir config;
    // The variable is changed before ZRegFreeAll, so the preferences loaded and saved from here on
    // belong to the temporary folder and not to the user. The end of the test frees them again
    // before the variable is removed.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ZRegFreeAll();
    ZRegSaveString("Log Names", "Session", 0, sWinPath(dir, "named.log").c_str());
    ZLogDeferred named{};
    std::snprintf(named.name, sizeof named.name, "%s", "Log Names");
    named.nameFromPreferences = 1;
    named.valueName = "Session";
    // With nameFromPreferences set, name holds the preference key and valueName the value below
    // it; the path of the log is the string stored there.
    ZLogOpenDeferred(&named);
    ASSERT_NE(named.log, 0u);
    ZLogPrintf(named.log, "no stamp");
    ZLogClose(named.log);
    EXPECT_EQ(sReadAll(dir.file("named.log")), "no stamp\r\n");
    ZRegFreeAll();
    unsetenv("XDG_CONFIG_HOME");
}
} // namespace

namespace
{
// A global, because the alert function is a plain function pointer and has no argument through
// which a test could pass its own storage.
std::string sLeakAlert;
int sCaptureAlert(const char* text, const char*, UINT)
{
    sLeakAlert = text;
    return 2; // keep running
}

TEST(LogShutdown, OpenLogsAreFlushedClosedAndReportedAsLeaks)
{
    // Declared first and so destroyed last, after this test has compared and cleared the report
    // folder.
    ReportFolderLock lock;
    LogDir dir;
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ZRegFreeAll();
    ZErrDestroy();
    ZRegSaveValue("Internal", "Debug Memory", 0, 1);
    ZErrSetAlertFunction(sCaptureAlert);
    char module[EMU_WIN_PATH_SIZE] = {};
    GetModuleFileName(0, module, sizeof module);
    char host[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(WinPathToPosixPath(module, host, sizeof host), MAC_NO_ERR);
    const std::filesystem::path reports = std::filesystem::path(host).parent_path() / "Errors";
    std::set<std::filesystem::path> before;
    std::error_code ec;
    // This snapshot lets the clean-up tell new reports from old ones. With the error_code overload
    // a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(reports, ec))
        before.insert(entry.path());

    HZLOG log = 0;
    ASSERT_TRUE(ZLogCreate(sWinPath(dir, "left.log").c_str(), 0, &log));
    ZLogSetTimeStamps(log, false);
    ZLogPrintf(log, "still buffered");
    // The line is still in memory here, which is what makes the check after ZLogDestroy prove a
    // flush.
    EXPECT_EQ(sReadAll(dir.file("left.log")), "");
    ZLogDestroy();
    EXPECT_FALSE(ZLogIsInitialised());
    EXPECT_EQ(sReadAll(dir.file("left.log")), "still buffered\r\n");
    EXPECT_NE(sLeakAlert.find("Handle:\tHZLOG\n"), std::string::npos) << sLeakAlert;
    // Printing to a handle after shutdown must do no harm; the handle no longer names a log.
    ZLogPrintf(log, "after the end");

    // The leak report also wrote a report file; it is this test's to remove.
    for (const auto& entry : std::filesystem::directory_iterator(reports, ec))
        if (!before.count(entry.path()) && sReadAll(entry.path().string()).find("HZLOG") != std::string::npos)
            std::filesystem::remove(entry.path());
    // Removing a folder this way works only when it is empty, so reports from elsewhere keep it in
    // place and the failure just lands in ec.
    std::filesystem::remove(reports, ec);

    // The shutdown above ended logging for the whole process, so it is started again for the tests
    // that follow.
    ZLogInit();
    ZErrSetAlertFunction(nullptr);
    ZRegFreeAll();
    ZErrDestroy();
    unsetenv("XDG_CONFIG_HOME");
}
} // namespace

namespace
{
struct WriterJob
{
    HZLOG log;
    int lines;
};

DWORD sWriteLines(void* parameter)
{
    auto* job = static_cast<WriterJob*>(parameter);
    for (int i = 0; i < job->lines; ++i)
        ZLogPrintf(job->log, "line %d of log %u", i, job->log);
    return 0;
}

TEST(LogThreads, LogsOfDifferentBucketsWrittenAtOnceKeepWholeLines)
{
    LogDir dir;
    constexpr int kWriters = 4;
    constexpr int kLines = 3000;
    WriterJob jobs[kWriters];
    HANDLE threads[kWriters];
    for (int w = 0; w < kWriters; ++w)
    {
        // All logs exist before the first thread starts, so the threads only read their job and
        // the handles follow one another.
        ASSERT_TRUE(ZLogCreate(dir.win("w" + std::to_string(w) + ".log").c_str(), 0, &jobs[w].log));
        jobs[w].lines = kLines;
    }
    for (int w = 0; w < kWriters; ++w)
    {
        threads[w] = CreateNamedThread(nullptr, 0, sWriteLines, &jobs[w], 0, nullptr, "LogWriterTest");
        ASSERT_NE(threads[w], 0u);
    }
    // The jobs live on this stack frame, so each thread must have ended before the function
    // returns, and before its log is closed below.
    for (HANDLE thread : threads)
    {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    for (int w = 0; w < kWriters; ++w)
    {
        // Closing writes out what is still buffered; reading earlier could miss the last lines.
        ZLogClose(jobs[w].log);
        std::istringstream in(sReadAll(dir.file("w" + std::to_string(w) + ".log")));
        std::string line;
        int count = 0;
        while (std::getline(in, line))
        {
            // Every line carries a whole stamp of its own and its own text.
            std::string want = "line " + std::to_string(count) + " of log " + std::to_string(jobs[w].log) + "\r";
            ASSERT_GE(line.size(), want.size());
            EXPECT_EQ(line.substr(line.size() - want.size()), want);
            std::string stamp = line.substr(0, line.size() - want.size());
            unsigned m, d, hh, mm, ss, ms;
            EXPECT_EQ(std::sscanf(stamp.c_str(), "%u/%u %u:%u:%u.%u", &m, &d, &hh, &mm, &ss, &ms), 6) << stamp;
            EXPECT_EQ(stamp.substr(stamp.size() - 2), "  ");
            ++count;
        }
        EXPECT_EQ(count, kLines);
    }
}
} // namespace
