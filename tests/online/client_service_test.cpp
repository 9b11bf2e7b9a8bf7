// The online client against our test service, mxtool online serve: mxtool online client from
// the selector to the disconnect as the service's journal has it, and the library in this
// process against the service's hostile switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_queue.h"
#include "platform/clock.h"
#include "support/background_run.h"
#include "support/socket_waits.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
bool JournalHas(const std::string& journal, const std::string& text)
{
    return SlurpFile(journal).find(text) != std::string::npos;
}

TEST(OnlineAgainstService, StagesPingFileTimeKeepAliveAndAQuietEnd)
{
    TempDir dir;
    BackgroundRun service;
    const std::string journal = dir.file("journal.txt");
    ASSERT_TRUE(service.Start(dir, "service",
                              "'" + MxtoolPath() + "' online serve 0 --seconds 120 --journal '" + journal + "'"));
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0) << service.Stop();
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "connect\nwait stage 4\nwait sent 0x25\nwait sent 0x33\nadvance 180000\n"
                             "wait sent 0x00\ndisconnect\n";
    const ToolRun run =
        RunMxtool(dir, "online client 127.0.0.1:" + std::to_string(port) + " --script '" + script + "'");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "stage 4").size(), 1u) << run.out;
    EXPECT_TRUE(LinesStarting(run.out, "status ").empty()) << run.out;
    EXPECT_TRUE(WaitUntil([&] { return JournalHas(journal, "1 closed"); })) << SlurpFile(journal);
    EXPECT_TRUE(JournalHas(journal, "1 selector 1"));
    EXPECT_TRUE(JournalHas(journal, " version=14")) << SlurpFile(journal);
    EXPECT_TRUE(JournalHas(journal, "platform=CAMX"));
    EXPECT_TRUE(JournalHas(journal, "1 25 4 ping echoed"));
    EXPECT_TRUE(JournalHas(journal, "file-time request=0x80000004 name=vgserver-VRCL.ini"));
    EXPECT_TRUE(JournalHas(journal, "1 00 0 keep-alive"));
    service.Stop();
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Every hostile switch of the service at once, connection after connection (each ends at the
// client when a round's bad lengths arrive); MX_ONLINE_HOSTILE_SECONDS makes it a long run.
TEST(OnlineAgainstService, HostileSwitchesNeitherCrashNorHangTheClient)
{
    TempDir dir;
    BackgroundRun service;
    ASSERT_TRUE(
        service.Start(dir, "service", "'" + MxtoolPath() + "' online serve 0 --seconds 600 --hostile all"));
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0) << service.Stop();
    VgClientInterface* vg = VgClientGetInterface();
    ASSERT_TRUE(VgSetAddressOverride(("127.0.0.1:" + std::to_string(port)).c_str()));
    const char* seconds = std::getenv("MX_ONLINE_HOSTILE_SECONDS");
    const std::uint32_t runMs = seconds ? static_cast<std::uint32_t>(std::atoi(seconds)) * 1000u : 0u;
    const std::uint32_t start = GetTickCount();
    int rounds = 0;
    do
    {
        ASSERT_NE(vg->connect(), 0);
        // The connection ends when the bad lengths come, or stays up; either way it ends cleanly.
        EXPECT_TRUE(WaitUntil([] { return VgIsDisconnected() == 1; })) << rounds;
        const std::uint32_t before = GetTickCount();
        EXPECT_TRUE(WaitUntil([&] { return vg->disconnect() == 1; }, 2000)) << rounds;
        EXPECT_LT(GetTickCount() - before, 2000u);
        VgStatusRecord s{};
        vg->takeStatus(&s);
        EXPECT_LE(VgQueueCount(), VG_QUEUE_MAX_MESSAGES);
        ++rounds;
    } while (rounds < 3 || GetTickCount() - start < runMs);
    EXPECT_LT(ResidentKb(), 200 * 1024);
    service.Stop();
}
} // namespace
