// Downloads against our test service (mxtool online serve --files): list files written into the
// download folder, cut transfers resumed from the bytes held, the 4 s window of the resume, the
// service's gateway list merged, and the refusals of names, sizes and answers nobody asked for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "online/vg_connection.h"
#include "online/vg_download.h"
#include "support/background_run.h"
#include "support/socket_waits.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;

// Repeatable test data from a linear congruential generator; the unsigned arithmetic wraps at 32
// bits by definition. Bits 16 to 23 are used because the lowest bits repeat after short cycles.
// Bytes(1, 1) steps the seed to 0x41C67EA6 and yields the byte C6.
std::string Bytes(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

// utimensat takes the access time first and the modification time second; both get the same value.
void SetMtime(const std::string& path, const struct timespec& time)
{
    const struct timespec times[2] = {time, time};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class OnlineDownload : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        {
            // An unset variable and an empty one are both kept as "", and TearDown unsets both.
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? v : "");
            // The tools started later inherit these variables, so their data and settings land
            // under the temporary home and not in the user's own folders.
            setenv(name, (home_.path() / name).c_str(), 1);
        }
        files_ = dir_.file("files");
        fs::create_directories(files_);
        // Where the client is expected to write, worked out here from the variable just set.
        downloads_ = (home_.path() / "XDG_DATA_HOME" / "morvex2" / "Downloads").string();
    }
    void TearDown() override
    {
        // The services are stopped while the folders they serve and log into still exist; the
        // TempDir members go only after TearDown.
        for (const BackgroundRun& service : services_)
            service.Stop();
        for (const auto& [name, value] : saved_)
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
    }
    // Starts one more service and makes it the current one: journal_ and port_ describe the latest
    // Serve, and Client and Journal follow them.
    void Serve(const std::string& options)
    {
        // Counted before the new entry is added, while the run's name is counted after it: the
        // first Serve uses journal0.txt and service1.
        journal_ = dir_.file("journal" + std::to_string(services_.size()) + ".txt");
        BackgroundRun& service = services_.emplace_back();
        ASSERT_TRUE(service.Start(dir_, "service" + std::to_string(services_.size()),
                                  "'" + MxtoolPath() + "' online serve 0 --seconds 120 --files '" + files_ +
                                      "' --journal '" + journal_ + "' " + options));
        // The port is known only once the service reports that it is listening, so this also keeps
        // a client from starting too early.
        port_ = service.AwaitListening();
        ASSERT_GT(port_, 0) << service.Stop();
    }
    // Each verb must bring its own line break, or the closing disconnect would be joined to the
    // last one.
    ToolRun Client(const std::string& verbs)
    {
        const std::string script = dir_.file("script.txt");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the tool reads it.
        std::ofstream(script) << "connect\nwait stage 4\n" << verbs << "disconnect\n";
        return RunMxtool(dir_, "online client 127.0.0.1:" + std::to_string(port_) + " --script '" + script + "'");
    }
    std::string Journal() const { return SlurpFile(journal_); }
    bool Journaled(const std::string& text) const { return Journal().find(text) != std::string::npos; }
    // The size doubles as the seed: files of different sizes get different contents, and the
    // returned copy is what a download is compared with.
    std::string Put(const std::string& name, std::size_t size)
    {
        const std::string data = Bytes(size, static_cast<unsigned>(size));
        std::ofstream(files_ + "/" + name, std::ios::binary) << data;
        return data;
    }

    TempDir home_, dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
    // A list also keeps the reference held in Serve valid, as its elements never move.
    std::list<BackgroundRun> services_; // one per Serve, each with a journal of its own
    std::string files_, downloads_, journal_;
    int port_ = 0;
};

TEST_F(OnlineDownload, ACutFileIsResumedAndAWholeOneIsNotSentAgain)
{
    const std::string data = Put("tos.txt", 100000);
    // The service cuts the first transfer halfway. The first verb therefore makes two requests,
    // 50000 bytes from offset 0 and 50000 from offset 50000; the second verb asks from offset
    // 100000 and gets nothing.
    Serve("--hostile dl-cut");
    const ToolRun run = Client("download tos.txt\ndownload tos.txt\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Being cut and having nothing left to fetch both end in the same state as a plain success.
    EXPECT_EQ(LinesStarting(run.out, "download "),
              (std::vector<std::string>{"download tos.txt state 101", "download tos.txt state 101"}));
    EXPECT_EQ(LinesStarting(run.out, "file ")[0], "file " + downloads_ + "/tos.txt 100000");
    EXPECT_EQ(SlurpFile(downloads_ + "/tos.txt"), data);
    EXPECT_TRUE(Journaled("download name=tos.txt offset=0 sent=50000 size=100000")) << Journal();
    EXPECT_TRUE(Journaled("download name=tos.txt offset=50000 sent=50000 size=100000")) << Journal();
    EXPECT_TRUE(Journaled("download name=tos.txt offset=100000 sent=0 size=100000")) << Journal();
    // The file carries the service's time, so that the next run can resume it.
    struct stat mine = {}, theirs = {};
    ASSERT_EQ(stat((downloads_ + "/tos.txt").c_str(), &mine), 0);
    ASSERT_EQ(stat((files_ + "/tos.txt").c_str(), &theirs), 0);
    // Only whole seconds are compared.
    EXPECT_EQ(mine.st_mtim.tv_sec, theirs.st_mtim.tv_sec);
}

TEST_F(OnlineDownload, APartFileIsResumedOnlyWithinFourSecondsOfTheServiceTime)
{
    const std::string data = Put("part.bin", 40000);
    struct stat theirs = {};
    ASSERT_EQ(stat((files_ + "/part.bin").c_str(), &theirs), 0);
    Serve("");
    fs::create_directories(downloads_);
    // The offsets lie on both sides of the 4 s limit. With 3 s either way the 10000 bytes held are
    // kept and 30000 are sent; with 5 s all 40000 are sent again.
    const struct
    {
        int seconds;
        const char* asked;
    } cases[] = {{3, "offset=10000 sent=30000"}, {-3, "offset=10000 sent=30000"}, {5, "offset=0 sent=40000"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const std::string part = downloads_ + "/part.bin";
        // The part is a true beginning of the file, so a resume can produce the whole. Truncating
        // also removes the complete file that the previous case left here.
        std::ofstream(part, std::ios::binary | std::ios::trunc) << data.substr(0, 10000);
        struct timespec t = theirs.st_mtim;
        t.tv_sec += c.seconds;
        // Has to follow the write, which sets the modification time itself.
        SetMtime(part, t);
        // The three cases share one service and one journal. Searching from this point keeps the
        // second case from being satisfied by the first one's identical line.
        const std::size_t before = Journal().size();
        const ToolRun run = Client("download part.bin\n");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(SlurpFile(part), data);
        EXPECT_NE(Journal().find(std::string("name=part.bin ") + c.asked, before), std::string::npos) << Journal();
    }
}

TEST_F(OnlineDownload, TheServiceGatewayListIsMergedAfterConnecting)
{
    const std::string gateways = "[Server List Version]\nVER=90001\n[Server Gateways]\n1=127.0.9.1\n2=127.0.9.2\n"
                                 "[127.0.9.1]\nZONE=1\nENU=First\n[127.0.9.2]\nZONE=2\nENU=Second\n";
    std::ofstream(files_ + "/vgserver-VRCL.ini") << gateways;
    Serve("");
    // The answer to 0x33 only starts the transfer, so the script waits for the downloads as well
    // before it lists the gateways.
    const ToolRun run = Client("wait answer 0x33\nwait downloads\ngateways\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_FALSE(LinesStarting(run.out, "log service gateway list merged").empty()) << run.out;
    EXPECT_EQ(LinesStarting(run.out, "gateways "), std::vector<std::string>{"gateways 2"}) << run.out;
    const std::vector<std::string> listed = LinesStarting(run.out, "gateway ");
    ASSERT_EQ(listed.size(), 2u);
    // rfind at position 0 tests for a prefix; the rest of the line is left open.
    EXPECT_EQ(listed[0].rfind("gateway 1 127.0.9.1 1 First", 0), 0u) << listed[0];
    // Kept in the cache: the next connection takes it from there, without a transfer.
    const ToolRun again = Client("wait answer 0x33\nwait downloads\ncache list\n");
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_FALSE(LinesStarting(again.out, "log vgserver-VRCL.ini taken from the cache").empty()) << again.out;
    EXPECT_EQ(LinesStarting(again.out, "cached "),
              std::vector<std::string>{"cached vgserver-VRCL.ini " + std::to_string(gateways.size())});
    std::size_t transfers = 0;
    // Counts the journal's lines for this file over both runs; ++at steps past the last match so
    // that it is not found again.
    for (std::size_t at = 0; (at = Journal().find("download name=vgserver-VRCL.ini", at)) != std::string::npos;
         ++at)
        ++transfers;
    EXPECT_EQ(transfers, 1u) << Journal();
}

TEST_F(OnlineDownload, HostileAnswersAreRefused)
{
    Put("tos.txt", 5000);
    std::ofstream(files_ + "/vgserver-VRCL.ini") << "[Server List Version]\nVER=1\n";
    Put("unasked.txt", 10);
    // 4294967280 is 2^32 - 16. Read as a signed 32-bit number it would be -16 and slip under a
    // cap, so the size has to be compared unsigned. The last case has no hostile option because
    // there the client itself refuses the name it is given.
    const struct
    {
        const char* hostile;
        const char* verbs;
        const char* logged;
    } cases[] = {
        {"dl-name", "download tos.txt\n", "log download tos.txt refused: the service sent another name"},
        {"dl-size", "download tos.txt\n", "log download tos.txt refused: 4294967280 bytes is above the cap"},
        {"dl-size", "wait answer 0x33\nwait downloads\n",
         "log download vgserver-VRCL.ini refused: 4294967280 bytes is above 16 MiB"},
        {"unasked", "wait answer 0x33\nwait downloads\n", "log download of unasked.txt dropped: not asked for"},
        {"", "download ../tos.txt 2000\n", "log download refused: not a plain file name"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.hostile) + " " + c.verbs);
        // The misbehaviour is chosen when the service starts, so each case needs a service of its
        // own.
        Serve(c.hostile[0] ? std::string("--hostile ") + c.hostile : "");
        const ToolRun run = Client(c.verbs);
        // A refused download is logged but does not make the client's run fail.
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_FALSE(LinesStarting(run.out, c.logged).empty()) << run.out;
        EXPECT_FALSE(fs::exists(downloads_ + "/tos.txt"));
        EXPECT_FALSE(fs::exists(downloads_ + "/../tos.txt"));
        EXPECT_FALSE(fs::exists(downloads_ + "/unasked.txt"));
        EXPECT_FALSE(Journaled("download name=unasked.txt")) << Journal();
    }
}

TEST(OnlineDownloadNames, OnlyPlainNamesAreTaken)
{
    // The longest name allowed; with one character more it is refused below.
    const std::string longest(VG_DOWNLOAD_NAME_MAX, 'a');
    for (const char* name : {"tos.txt", "vgserver-VRCL.ini", "a b.c", "x.y.z", longest.c_str()})
        EXPECT_TRUE(VgDownloadPlainName(name)) << name;
    const std::string tooLong(VG_DOWNLOAD_NAME_MAX + 1, 'a');
    // Separators of both kinds, a drive prefix, control characters and two dots in a row are
    // refused. "a..b" fails although it leaves no folder, while the single dots of "x.y.z" pass.
    for (const char* name :
         {"", "..", ".", "../x", "a/b", "a\\b", "/etc/x", "C:x", "a..b", "tab\there", "\x7f", tooLong.c_str()})
        EXPECT_FALSE(VgDownloadPlainName(name)) << name;
    EXPECT_FALSE(VgDownloadPlainName(nullptr));
}
} // namespace

namespace
{
// The library in this process, without a message connection: the list's files come one after
// the other from the gateway's address, and the state ends at 101 after the third.
TEST_F(OnlineDownload, AListOfThreeFilesEndsAtOneHundredAndOne)
{
    const std::string a = Put("one.bin", 30000), b = Put("two.bin", 1), c = Put("three.bin", 70000);
    Serve("");
    const std::string folder = dir_.file("mine");
    fs::create_directories(folder);
    VgDownloadSetFolder(folder.c_str());
    ASSERT_TRUE(VgSetAddressOverride(("127.0.0.1:" + std::to_string(port_)).c_str()));
    // Each name ends with a NUL and an empty name ends the list. The literal's own NUL supplies
    // that last one, and sizeof counts it: 8 + 8 + 10 + 1 = 27 bytes.
    const char list[] = "one.bin\0two.bin\0three.bin\0";
    ASSERT_NE(VgStartUpdateDownload(list, sizeof list), 0);
    std::vector<std::uint32_t> seen;
    EXPECT_TRUE(WaitUntil(
        [&]
        {
        const std::uint32_t s = VgGetDownloadProgress();
        // Only changes are recorded, not every poll.
        if (seen.empty() || seen.back() != s)
            seen.push_back(s);
        // Both conditions are needed: the files are compared and the folder setting is reset only
        // when no download is running any more.
        return s == VG_DOWNLOAD_FINISHED && !VgDownloadsRunning();
    }));
    VgDownloadSetFolder(nullptr);
    // These settings belong to the whole process, so they are put back for the tests that follow.
    VgSetAddressOverride("");
    for (std::uint32_t s : seen)
        EXPECT_LE(s, VG_DOWNLOAD_FINISHED);
    EXPECT_EQ(SlurpFile(folder + "/one.bin"), a);
    EXPECT_EQ(SlurpFile(folder + "/two.bin"), b);
    EXPECT_EQ(SlurpFile(folder + "/three.bin"), c);
    const std::string journal = Journal();
    const std::size_t first = journal.find("name=one.bin"), second = journal.find("name=two.bin"),
                      third = journal.find("name=three.bin");
    // npos is the largest value, so a missing first or second name also fails one of the two
    // comparisons below; only the third needs a check of its own.
    ASSERT_NE(third, std::string::npos) << journal;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}
} // namespace
