// The log thread writing real dated files under a temporary data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "support/temp_dir.h"
#include "util/log_thread.h"

namespace
{
namespace fs = std::filesystem;

class LogThreadTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        hadOld = old != nullptr;
        if (old)
            oldValue = old;
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        LogSetFilePrefix("VR");
        folder = dir.path() / "morvex2" / "logs";
    }
    void TearDown() override
    {
        LogShutdown();
        LogSetFilePrefix("VR");
        if (hadOld)
            setenv("XDG_DATA_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    std::string today(const std::string& tag) const
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        char name[64];
        std::snprintf(name, sizeof name, "VR%s%02d%02d%02d.txt", tag.c_str(), now.wYear % 100, now.wMonth,
                      now.wDay);
        return (folder / name).string();
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir dir;
    fs::path folder;
    bool hadOld = false;
    std::string oldValue;
};
} // namespace

TEST_F(LogThreadTest, LinesFromManyThreadsReachTheirFilesWithBanners)
{
    LogMessage("before the start");
    LogInit();
    std::vector<std::thread> producers;
    for (int t = 0; t < 6; ++t)
        producers.emplace_back(
            [t]
            {
            for (int i = 0; i < 200; ++i)
            {
                if (t % 2)
                    LogTagged("net", "thread %d line %d", t, i);
                else
                    LogMessage("thread %d line %d", t, i);
            }
        });
    for (auto& p : producers)
        p.join();
    LogTaggedRaw("raw", "no time %d", 7);
    LogShutdown(); // drains the queue before it returns
    LogMessage("after the end");

    std::string general = read(today(""));
    std::string net = read(today("net"));
    ASSERT_FALSE(general.empty());
    EXPECT_EQ(general.find("before the start"), std::string::npos);
    EXPECT_EQ(general.find("after the end"), std::string::npos);
    EXPECT_EQ(general.rfind(std::string(63, '-') + "\n", 0), 0u);
    EXPECT_NE(general.find(" Realm startup at "), std::string::npos);
    std::set<std::string> seen;
    std::istringstream lines(general + net);
    for (std::string line; std::getline(lines, line);)
        if (line.find("thread ") != std::string::npos)
        {
            // "hh:mm:ss.mmm  thread t line i"
            EXPECT_EQ(line[2], ':');
            EXPECT_EQ(line.substr(12, 2), "  ");
            seen.insert(line.substr(14));
        }
    EXPECT_EQ(seen.size(), 1200u);
    EXPECT_EQ(read(today("raw")).find("no time 7"), read(today("raw")).size() - 9);
}

TEST_F(LogThreadTest, LongLinesAreCutAndTwentyOneTagsShareTheSlots)
{
    LogInit();
    std::string huge(5000, 'x');
    LogMessage("%s", huge.c_str());
    for (int i = 0; i < 21; ++i)
        LogTagged(("t" + std::to_string(i)).c_str(), "tag line %d", i);
    LogShutdown();
    std::string general = read(today(""));
    // 4,095 characters and no newline of its own after them.
    EXPECT_NE(general.find(std::string(4095 - 14, 'x')), std::string::npos);
    EXPECT_EQ(general.find(std::string(4096, 'x')), std::string::npos);
    for (int i = 0; i < 21; ++i)
        EXPECT_NE(read(today("t" + std::to_string(i))).find("tag line " + std::to_string(i)), std::string::npos)
            << i;
}

TEST_F(LogThreadTest, OldDatedFilesAreDeleted)
{
    fs::create_directories(folder);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char todayName[32];
    std::snprintf(todayName, sizeof todayName, "VRnet%02d%02d%02d.txt", now.wYear % 100, now.wMonth, now.wDay);
    const char* old[] = {"VR991231.txt", "vrNet000101.txt", "VR200101.txt"};
    const char* kept[] = {"vrx.txt", "other991231.txt"};
    for (const char* n : old)
        std::ofstream(folder / n) << "old";
    for (const char* n : kept)
        std::ofstream(folder / n) << "keep";
    std::ofstream(folder / todayName) << "today";
    LogDeleteOldFiles();
    for (const char* n : old)
        EXPECT_FALSE(fs::exists(folder / n)) << n;
    for (const char* n : kept)
        EXPECT_TRUE(fs::exists(folder / n)) << n;
    EXPECT_TRUE(fs::exists(folder / todayName));
}

TEST_F(LogThreadTest, OverlongTagIsOurBug)
{
    EXPECT_EXIT(
        {
            LogInit();
            LogTagged("a-tag-far-too-long", "x");
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "Unrecoverable internal error");
}

TEST_F(LogThreadTest, AStartFindsTheLogFolderAgain)
{
    // The prefix was set while the data folder was another one (the fixture's); a start
    // afterwards writes below the data folder of the moment, under the code set before.
    TempDir moved;
    setenv("XDG_DATA_HOME", moved.path().c_str(), 1);
    LogInit();
    LogMessage("after the move");
    LogShutdown();
    folder = moved.path() / "morvex2" / "logs";
    EXPECT_NE(read(today("")).find("after the move"), std::string::npos);
}
