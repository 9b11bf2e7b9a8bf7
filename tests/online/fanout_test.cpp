// The search for the fastest server: attempts staggered on the client's clock, the first to
// answer wins over one still pending, and a search where nothing answers ends at its 62nd empty
// wait. A listener whose accept queue is full stands for a server that does not answer yet.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "online/online_peer.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_log.h"
#include "online/vg_queue.h"
#include "support/socket_waits.h"

namespace
{
// A listener on ip:port whose one-place accept queue is filled, so a new connection to it
// stays pending (its SYN is dropped) for as long as the object lives.
class PendingListener
{
  public:
    PendingListener(const char* ip, std::uint16_t port)
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = inet_addr(ip);
        ok_ = bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listen_, 0) == 0;
        filler_ = socket(AF_INET, SOCK_STREAM, 0);
        ok_ = ok_ && connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~PendingListener()
    {
        close(filler_);
        close(listen_);
    }
    PendingListener(const PendingListener&) = delete;
    PendingListener& operator=(const PendingListener&) = delete;
    bool ok() const { return ok_; }

  private:
    int listen_ = -1;
    int filler_ = -1;
    bool ok_ = false;
};

std::uint32_t Stage()
{
    std::uint32_t s = 0;
    return VgGetConnectStage(&s);
}

int Attempts()
{
    char hosts[VG_MAX_ATTEMPTS][64];
    return VgSearchAttempts(hosts, VG_MAX_ATTEMPTS);
}

TEST(OnlineFanOut, TheSecondAttemptWinsWhileTheFirstIsPending)
{
    VgClientGetInterface();
    OnlinePeer peer;
    ASSERT_TRUE(peer.ok());
    PendingListener pending("127.0.0.2", peer.port());
    ASSERT_TRUE(pending.ok());
    ASSERT_TRUE(WaitUntil([] { return VgDisconnect() == 1; }));
    VgPrepareConnect();
    VgSetSearchPassMs(20);
    int result = -1;
    std::thread search([&] { result = VgConnectFastest("127.0.0.2 127.0.0.1,127.0.0.3;127.0.0.4", peer.port()); });
    // Only the first is tried until 5000 ms pass on the client's clock.
    ASSERT_TRUE(WaitUntil([] { return Attempts() == 1 && VgSearchEmptyPasses() >= 3; }));
    EXPECT_EQ(Attempts(), 1);
    VgClockAdvance(VG_STAGGER_MS);
    search.join();
    EXPECT_EQ(result, 1);
    char hosts[VG_MAX_ATTEMPTS][64];
    ASSERT_EQ(VgSearchAttempts(hosts, VG_MAX_ATTEMPTS), 2);
    EXPECT_STREQ(hosts[0], "127.0.0.2");
    EXPECT_STREQ(hosts[1], "127.0.0.1");
    EXPECT_EQ(Stage(), VG_STAGE_READY);
    sockaddr_in remote{};
    std::uint32_t size = sizeof remote;
    ASSERT_TRUE(VgGetPeerAddress(&remote, &size));
    EXPECT_EQ(remote.sin_addr.s_addr, inet_addr("127.0.0.1"));
    EXPECT_TRUE(peer.Take(0x50));
    EXPECT_TRUE(WaitUntil([] { return VgDisconnect() == 1; }, 2000));
    VgSetSearchPassMs(1000);
}

TEST(OnlineFanOut, NothingAnsweringEndsAtTheSixtySecondEmptyWait)
{
    VgClientGetInterface();
    OnlinePeer peer; // only for a free port on 127.0.0.1; the search goes to 127.0.0.2
    PendingListener pending("127.0.0.2", peer.port());
    ASSERT_TRUE(pending.ok());
    ASSERT_TRUE(WaitUntil([] { return VgDisconnect() == 1; }));
    VgPrepareConnect();
    VgSetSearchPassMs(2);
    static int sNoServers;
    sNoServers = 0;
    VgLogSetSink([](const char* line) { sNoServers += std::string(line) == "no servers found"; });
    EXPECT_EQ(VgConnectFastest("127.0.0.2", peer.port()), 0);
    VgLogSetSink(nullptr);
    EXPECT_EQ(VgSearchEmptyPasses(), VG_MAX_EMPTY_PASSES + 1);
    EXPECT_EQ(sNoServers, 1);
    EXPECT_EQ(Stage(), VG_STAGE_SEARCHING);
    EXPECT_EQ(VgIsConnected(), 0);
    VgSetSearchPassMs(1000);
}
TEST(OnlineFanOut, ADisconnectEndsASearchInProgress)
{
    VgClientInterface* vg = VgClientGetInterface();
    OnlinePeer peer; // a free port; the search goes to 127.0.0.2, where nothing answers
    PendingListener pending("127.0.0.2", peer.port());
    ASSERT_TRUE(pending.ok());
    ASSERT_TRUE(VgSetAddressOverride(("127.0.0.2:" + std::to_string(peer.port())).c_str()));
    ASSERT_NE(vg->connect(), 0);
    ASSERT_TRUE(WaitUntil([] { return Stage() == VG_STAGE_SEARCHING && Attempts() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return vg->disconnect() == 1; }, 2000));
    // A search the caller ended is not a search that found nothing.
    VgStatusRecord s{};
    EXPECT_EQ(VgPeekStatus(&s), 0u);
    EXPECT_EQ(vg->isConnected(), 0);
}
} // namespace
