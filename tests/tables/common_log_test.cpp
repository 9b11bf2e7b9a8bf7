// The common log file "vrlog.txt" in the program folder and the profiling dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "tables/common_log.h"

namespace
{
// A plain name opens in the working folder.
std::string sLogPath() { return COMMON_LOG_FILE; }

// "hh:mm:ss.mmm" followed by a tab.
bool sIsTimeStamp(const std::string& line)
{
    // Twelve characters and the tab make 13, which is why the tests below cut lines at position 13
    // to skip the stamp.
    const std::string shape = "00:00:00.000\t";
    if (line.size() < shape.size())
        return false;
    // The cast is needed because isdigit is undefined for negative values, which a plain char may
    // hold.
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
            return false;
    return true;
}

std::vector<std::string> sLogLines()
{
    std::ifstream in(sLogPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Everything after the first `fields` tabs: the time stamp, four numbers, source file and line come first.
std::string sAfterHeader(const std::string& line, int fields)
{
    // With 5 fields skipped the rest starts at the source file, with 6 at the line number and with
    // 7 at the message.
    std::size_t at = 0;
    for (int i = 0; i < fields && at != std::string::npos; ++i)
        at = line.find('\t', at) + 1;
    return line.substr(at);
}
} // namespace

TEST(CommonLog, LinesCarryTimeNumbersSourceAndMessage)
{
    // A file left by an earlier run would spoil both the check that none is created and the line
    // count.
    std::filesystem::remove(sLogPath());
    LoggingEnable(0);
    LoggingWrite(1, 2, 3, 4, "f.cpp", 1, "never");
    EXPECT_FALSE(std::filesystem::exists(sLogPath())) << "a closed log creates no file";

    ASSERT_EQ(LoggingEnable(1), 1);
    // Opening again succeeds but adds no second start line, as the line count below shows.
    EXPECT_EQ(LoggingOpen(COMMON_LOG_FILE), 1) << "opening an open log";
    LoggingWrite(3, 4, 5, 6, "short.cpp", 7, "value %d", 42);
    // Longer than the 50 characters kept of a source name; the 600-character message then overruns
    // the line limit as well.
    const std::string longPath(60, 'p');
    LoggingWrite(0, 0, 0, 0, longPath.c_str(), 123456, "%s", std::string(600, 'm').c_str());
    ProfCoreDump();
    // The log is closed before it is read back, so the file is complete.
    ASSERT_EQ(LoggingEnable(0), 1);
    EXPECT_EQ(LoggingClose(), 0) << "closing a closed log";

    const std::vector<std::string> lines = sLogLines();
    // Three lines are the start line and the two writes, two come from the dump's heading with its
    // blank line, and the rest are one per counter.
    ASSERT_EQ(lines.size(), 3u + 2 + PROF_CORE_COUNTERS);
    EXPECT_TRUE(sIsTimeStamp(lines[0])) << lines[0];
    EXPECT_EQ(lines[0].substr(13, 13), "1\t8\t2\t524288\t");
    const std::string firstTail = sAfterHeader(lines[0], 7);
    EXPECT_EQ(firstTail, "Log Started");
    const std::string number = sAfterHeader(lines[0], 6).substr(0, 6);
    // The first character that is no digit stands at index 5, so there are exactly five digits.
    // The number itself is not compared, as it moves with the logger's source.
    EXPECT_EQ(number.find_first_not_of("0123456789"), 5u) << "five-digit line number: " << lines[0];
    EXPECT_EQ(sAfterHeader(lines[1], 5), "short.cpp\t00007\tvalue 42");
    EXPECT_EQ(lines[1].substr(13, 9), "3\t4\t5\t06\t") << "the fourth number has two digits";
    EXPECT_EQ(sAfterHeader(lines[2], 5).substr(0, 51), std::string(50, 'p') + "\t") << "source cut to 50";
    EXPECT_EQ(sAfterHeader(lines[2], 7).substr(0, 3), "mmm");
    EXPECT_EQ(lines[2].size(), static_cast<std::size_t>(COMMON_LOG_LINE_MAX)) << "long lines are cut";

    // The frequency depends on the machine, so only the text before it and the closing colon are
    // compared.
    EXPECT_EQ(sAfterHeader(lines[3], 7).rfind("PROFILING DUMP FREQUENCY ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[3].back(), ':');
    EXPECT_EQ(lines[3].substr(13, 13), "1\t2\t1\t524288\t");
    EXPECT_EQ(lines[4], "") << "the frequency format ends in its own line break";
    const ProfCoreCounter* counters = ProfCoreGetCounters();
    for (int i = 0; i < PROF_CORE_COUNTERS; ++i)
    {
        char expected[200];
        std::snprintf(expected, sizeof expected, "FUNCTION: %30s, TIME %12d, COUNT %5d", counters[i].name, 0, 0);
        EXPECT_EQ(sAfterHeader(lines[5 + i], 7), expected);
    }
    // The first and last names pin down both ends of the counter table.
    EXPECT_STREQ(counters[0].name, "Sample");
    EXPECT_STREQ(counters[PROF_CORE_COUNTERS - 1].name, "Com Path Step");
    std::filesystem::remove(sLogPath());
}

TEST(CommonLog, OpenedDirectlyWritesOnlyItsFirstLine)
{
    // Its own file: the tests of this suite may run side by side.
    const std::string name = "vrlog_direct_" + std::to_string(getpid()) + ".txt";
    // Opening writes the start line by itself, but without LoggingEnable(1) the write that follows
    // is dropped.
    ASSERT_EQ(LoggingOpen(name.c_str()), 1);
    LoggingWrite(1, 1, 1, 1, "x.cpp", 1, "not enabled");
    LoggingClose();
    std::ifstream in(name);
    std::string first, second;
    std::getline(in, first);
    EXPECT_NE(first.find("Log Started"), std::string::npos);
    // A second line could only come from the dropped write; it is printed if there is one.
    EXPECT_FALSE(std::getline(in, second)) << second;
    std::filesystem::remove(name);
}
