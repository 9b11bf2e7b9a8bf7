// The queued server over real loopback connections, with a small message check of
// one-byte packets: 'G' a game packet, 'S' a weighted system packet, 'C' a stray one,
// 'X' invalid, 'B' starts a 100-byte game packet, and anything else waits for more bytes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <string>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "util/transport/qserver.h"

namespace
{
// Atomic because the server's workers run the callbacks while the test thread polls the counts.
std::atomic<int> sConnects{0};
std::atomic<int> sCloses{0};
std::atomic<std::uint32_t> sCheckedValue{0}; // the client's value the last check was handed

// Length 1, skip 0 and weight 100 are filled in before the switch, so a case sets just what
// differs. 'G' goes to queue 1 and 'S' to queue 0, which lets a test pop the two kinds separately.
int sCheck(const std::uint8_t* data, std::size_t available, int* length, int* skip, int* queue, int* weight,
           std::int32_t, std::uint32_t value, std::uint32_t)
{
    sCheckedValue = value;
    if (available == 0)
        return QSRV_CHECK_MORE;
    *length = 1;
    *skip = 0;
    *weight = 100;
    switch (data[0])
    {
    case 'G':
        *queue = 1;
        return QSRV_CHECK_QUEUE;
    case 'S':
        *queue = 0;
        return QSRV_CHECK_QUEUE_WEIGHTED;
    case 'C':
        return QSRV_CHECK_STRAY;
    case 'B':
        *queue = 1;
        *length = 100;
        // The length is set to 100 even while bytes are missing. With 99 bytes at hand the answer
        // is to wait, and with 100 the packet is queued whole.
        return available >= 100 ? QSRV_CHECK_QUEUE : QSRV_CHECK_MORE;
    case 'X':
        return QSRV_CHECK_INVALID;
    default:
        return QSRV_CHECK_MORE;
    }
}

// The first lambda counts connects and the second closes. The comma operator makes each return 1
// whatever the count has reached.
const QSrvCallbacks kCallbacks{
    sCheck,
    [](QSrvObject*, std::int32_t, const char*, int) { return ++sConnects, 1; },
    [](QSrvObject*, std::int32_t, const char*, int) { return ++sCloses, 1; },
    nullptr,
};

// In network byte order, as both the socket address and the server's address calls take it.
const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

struct Server
{
    QSrvObject* server = QSrvCreate(0, 3, kLoopback, 0, 1, &kCallbacks);
    std::vector<int> peers;
    // The counters are shared by all servers, so building one resets them for any other still
    // alive. Tests that hold several servers at once therefore look at the per-server statistics
    // and client counts. No connect is lost here, since none is made before Connect.
    Server() { sConnects = sCloses = 0; }
    ~Server()
    {
        QSrvDestroy(server, nullptr, 0);
        for (int fd : peers)
            close(fd);
    }
    // Returning means the kernel has finished the handshake, not that the server has taken the
    // client in; callers that need that wait on sConnects or the client count. EXPECT is used
    // because ASSERT cannot appear in a function returning a value.
    int Connect()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(QSrvGetPort(server));
        to.sin_addr.s_addr = kLoopback;
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        peers.push_back(fd);
        return fd;
    }
    // A popped packet starts with the four-byte client id and its payload follows, but the
    // returned count covers the payload alone: a 'G' fills 5 bytes and returns 1. An empty queue
    // gives -1. The 128 bytes hold the largest test packet, 4 + 100.
    int Pop(int queue, std::int32_t* id = nullptr)
    {
        std::uint8_t buffer[128];
        const int n = QSrvPopPacket(server, queue, buffer, sizeof buffer);
        if (n > 0 && id)
            std::memcpy(id, buffer, 4);
        return n;
    }
};

QSrvStats sStats(QSrvObject* server)
{
    QSrvStats stats{};
    QSrvGetStats(server, &stats);
    return stats;
}

// The condition can run many times, so one that pops packets has to add up its results across
// calls. The time limit adds up the sleeps and not the clock, and a last check follows the final
// sleep.
template <typename F>
bool sWaitFor(F done, int ms = 3000)
{
    for (int waited = 0; waited < ms; waited += 5)
    {
        if (done())
            return true;
        Sleep(5);
    }
    return done();
}

void sSend(int fd, const std::string& bytes)
{
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// True when the server has closed the connection: the peer reads end of stream.
bool sClosedByServer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 3000) != 1)
        return false;
    char b[2048];
    // Bytes the server sent before closing are read and thrown away until the end shows. A reset
    // counts as closed too, since closing with unread input can send one; running out of data on
    // an open connection gives false.
    while (true)
    {
        const ssize_t n = recv(fd, b, sizeof b, MSG_DONTWAIT);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == ECONNRESET;
    }
}
} // namespace

TEST(QServer, QueuesPacketsByClientAndReportsCloses)
{
    Server s;
    ASSERT_TRUE(QSrvIsListening(s.server));
    // Every test client comes from the same loopback address, and under the default limit a second
    // one would be refused.
    QSrvSetMaxConnectionsPerAddress(s.server, 8);
    const int a = s.Connect();
    const int b = s.Connect();
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 2; }));
    sSend(a, "GS");
    sSend(b, "G");
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(sWaitFor(
        [&]
        {
        std::int32_t id = 0;
        if (s.Pop(1, &id) == 1)
            ids.push_back(id);
        return ids.size() == 2;
    }));
    EXPECT_NE(ids[0], ids[1]);
    std::int32_t id = 0;
    EXPECT_EQ(s.Pop(0, &id), 1);
    EXPECT_EQ(s.Pop(0), -1);
    EXPECT_EQ(s.Pop(3), -1);
    close(a);
    // The first descriptor is taken off the list because it is already closed; otherwise the
    // destructor would close the same number again, which might by then belong to another socket.
    s.peers.erase(s.peers.begin());
    ASSERT_TRUE(sWaitFor([&] { return sCloses == 1; }));
    EXPECT_EQ(QSrvGetClientCount(s.server), 1);
}

// The game's value for a client reaches the checks its worker runs on the client's input, while
// another thread changes it (the game stores its handle there on a join): each check sees a
// value that was set, in order, and the last one once the changes end.
TEST(QServer, AClientsValueReachesItsChecksWhileItChanges)
{
    Server s;
    QSrvSetMaxConnectionsPerAddress(s.server, 8);
    const int a = s.Connect();
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 1; }));
    // This first packet is sent to learn the client's id from the popped bytes; the setter thread
    // needs it.
    sSend(a, "G");
    std::int32_t id = 0;
    ASSERT_TRUE(sWaitFor([&] { return s.Pop(1, &id) == 1; }));
    constexpr std::uint32_t kLast = 2000;
    std::thread setter(
        [&]
        {
        for (std::uint32_t v = 1; v <= kLast; ++v)
            QSrvSetClientData(s.server, id, v);
    });
    std::uint32_t seen = 0;
    bool ordered = true;
    for (int i = 0; i < 200; ++i)
    {
        // One packet is in flight at a time, so popping it proves that its check has run and
        // stored a value. The setter writes rising numbers, so a value lower than the one before
        // would mean that an older one came back.
        sSend(a, "G");
        ASSERT_TRUE(sWaitFor([&] { return s.Pop(1) == 1; }));
        ordered = ordered && sCheckedValue >= seen && sCheckedValue <= kLast;
        seen = sCheckedValue;
    }
    setter.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(QSrvGetClientData(s.server, id), kLast);
    // The setter has been joined, so the check of this packet must be handed exactly 2000.
    sSend(a, "G");
    ASSERT_TRUE(sWaitFor([&] { return s.Pop(1) == 1; }));
    EXPECT_EQ(sCheckedValue.load(), kLast);
}

TEST(QServer, SpamBanFiresOnlyWithChecksOn)
{
    for (int checks : {1, 0})
    {
        Server s;
        QSrvEnableHackList(s.server, checks);
        const int fd = s.Connect();
        sSend(fd, std::string(12, 'S'));
        int queued = 0;
        // The result is not looked at: the exact counts below decide, and they say more when they
        // fail. Eleven packets of weight 100 are queued and the twelfth triggers the ban; with
        // checks off all twelve come through.
        sWaitFor(
            [&]
            {
            while (s.Pop(0) == 1)
                ++queued;
            return queued >= (checks ? 11 : 12);
        });
        if (checks)
        {
            EXPECT_TRUE(sClosedByServer(fd));
            EXPECT_EQ(queued, 11);
            EXPECT_EQ(QSHackListSize(s.server), 1);
        }
        else
        {
            EXPECT_EQ(queued, 12);
            EXPECT_EQ(QSrvGetClientCount(s.server), 1);
        }
    }
}

TEST(QServer, InvalidPacketsAndStuckInputCloseTheClient)
{
    Server s;
    QSrvEnableHackList(s.server, 0);
    const int invalid = s.Connect();
    // The 'G' ahead of the 'X' is queued before the client is closed. This gives the single queued
    // and the single refused packet counted at the end, as the stuck client adds to neither.
    sSend(invalid, "GX");
    EXPECT_TRUE(sClosedByServer(invalid));
    EXPECT_EQ(QSHackListSize(s.server), 0); // checks off: closed, not hack-listed

    const int stuck = s.Connect();
    // However the bytes arrive, the buffer fills with no whole packet and the next byte cannot fit.
    sSend(stuck, std::string(QSRV_INPUT_SIZE, 'm'));
    sSend(stuck, "m");
    EXPECT_TRUE(sClosedByServer(stuck));
    QSrvStats stats{};
    QSrvGetStats(s.server, &stats);
    EXPECT_EQ(stats.packetsRefused, 1u);
    EXPECT_EQ(stats.packetsQueued, 1u);
}

TEST(QServer, ConnectionLimitAndHackListRefuseNewSockets)
{
    Server s;
    QSrvEnableHackList(s.server, 0);
    QSrvSetMaxConnectionsPerAddress(s.server, 8);
    for (int i = 0; i < 9; ++i)
        s.Connect();
    ASSERT_TRUE(sWaitFor(
        [&]
        {
        QSrvStats stats{};
        QSrvGetStats(s.server, &stats);
        return stats.accepted == 8 && stats.refusedConnects == 1;
    }));
    EXPECT_TRUE(sClosedByServer(s.peers.back()));

    // With checks on, a connection over the limit also bans the client already open there.
    Server u;
    const int first = u.Connect();
    // The first client has to be counted before the second connects, or there would be nobody open
    // to ban.
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(u.server) == 1; }));
    const int second = u.Connect();
    EXPECT_TRUE(sClosedByServer(second));
    EXPECT_TRUE(sClosedByServer(first));
    EXPECT_EQ(QSHackListSize(u.server), 1);

    Server t;
    // One report leaves the address able to connect; the second one bans it.
    QSHackListAddr(t.server, kLoopback);
    const int once = t.Connect(); // remembered only
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(t.server) == 1; }));
    QSHackListAddr(t.server, kLoopback);
    const int banned = t.Connect();
    EXPECT_TRUE(sClosedByServer(banned));
    // Refusing a banned address leaves the client that is already open alone, unlike the
    // connection over the limit above.
    EXPECT_EQ(QSrvGetClientCount(t.server), 1);
    (void)once;
}

TEST(QServer, SixtyFiveClientsAreAllServed)
{
    Server s;
    QSrvSetMaxConnectionsPerAddress(s.server, -1);
    for (int i = 0; i < 65; ++i)
        s.Connect();
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 65; }));
    for (int fd : s.peers)
        sSend(fd, "G");
    int popped = 0;
    EXPECT_TRUE(sWaitFor(
        [&]
        {
        while (s.Pop(1) == 1)
            ++popped;
        return popped == 65;
    }));
}

TEST(QServer, DestroyClosesOpenClients)
{
    auto* s = new Server;
    const int fd = s->Connect();
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 1; }));
    const std::uint8_t last = 0xB0;
    // The given bytes are sent to each open client before its connection ends, so the peer reads
    // 0xB0 and then end of stream. The close callback runs for these clients as well.
    QSrvDestroy(s->server, &last, 1);
    // The destructor destroys whatever server is stored here, so the pointer is cleared to keep it
    // from destroying the same one twice.
    s->server = nullptr;
    std::uint8_t got[4] = {};
    EXPECT_EQ(recv(fd, got, sizeof got, 0), 1);
    EXPECT_EQ(got[0], 0xB0);
    EXPECT_EQ(recv(fd, got, sizeof got, 0), 0);
    EXPECT_EQ(sCloses, 1);
    delete s;
}

TEST(QServer, HackListAgesByTheSecond)
{
    QSrvObject* server = QSrvCreate(1, 3, 0, 0, 1, &kCallbacks);
    const std::uint32_t a = 0x01020304;
    QSAgeHackListAt(server, 1000);
    QSHackListAddr(server, a);
    QSHackListAddr(server, a);
    EXPECT_TRUE(QSIsHackListed(server, a));
    QSAgeHackListAt(server, 120'000);
    EXPECT_TRUE(QSIsHackListed(server, a)); // one second left; the refusal restarts it at 120
    // Asking is not a plain read: an answer of true starts the 120 seconds again. The question at
    // 180 s does so once more, so the two steps to 240 and 300 s run without one in between, and
    // 60 + 60 seconds use the ban up.
    QSAgeHackListAt(server, 180'000);
    EXPECT_TRUE(QSIsHackListed(server, a));
    QSAgeHackListAt(server, 240'000);
    QSAgeHackListAt(server, 300'000);
    EXPECT_FALSE(QSIsHackListed(server, a)); // ban over, remembered for what is left
    EXPECT_EQ(QSHackListSize(server), 1);
    QSAgeHackListAt(server, 480'000);
    EXPECT_EQ(QSHackListSize(server), 0);
    QSrvDestroy(server, nullptr, 0);
}

TEST(QServer, ReconnectRecordRefusesTheTwentiethConnectWithLimitEight)
{
    QSrvObject* server = QSrvCreate(1, 3, 0, 0, 1, &kCallbacks);
    QSrvSetMaxConnectionsPerAddress(server, 8);
    const std::uint32_t a = 0x01020304;
    // Times are handed in, so nothing waits: connects 1 to 19 fall at 5001 to 5019 ms and pass,
    // and the one at 5020 is refused. Records are kept by address, so another address passes at
    // 5021.
    for (int i = 1; i < 20; ++i)
        EXPECT_TRUE(QSCheckReconnectSpamAt(server, a, 5000 + static_cast<DWORD>(i))) << i;
    EXPECT_FALSE(QSCheckReconnectSpamAt(server, a, 5020));
    EXPECT_TRUE(QSCheckReconnectSpamAt(server, 0x05060708, 5021));
    EXPECT_TRUE(QSCheckReconnectSpamAt(server, a, 5021 + 15'001)); // old records are dropped
    QSrvDestroy(server, nullptr, 0);
}

TEST(QServer, InProcessEnqueueAndPop)
{
    QSrvObject* server = QSrvCreate(1, 3, 0, 0, 1, &kCallbacks);
    const std::uint8_t g = 'G', x = 'X';
    EXPECT_EQ(QSrvEnqueuePacket(server, &g, 1, 0), 1);
    EXPECT_EQ(QSrvEnqueuePacket(server, &x, 1, 0), 0);
    std::uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // The result is still the payload's length of 1, although the three bytes of room took nothing
    // but part of the id. The 0xEE fill shows that the fourth byte was not written.
    EXPECT_EQ(QSrvPopPacket(server, 1, buffer, 3), 1); // cut to 3 bytes of the id
    EXPECT_EQ(buffer[3], 0xEE);
    EXPECT_EQ(QSrvPopPacket(nullptr, 1, buffer, 8), -1);
    QSrvDestroy(server, nullptr, 0);
}

TEST(QServer, InputPastItsLimitsClosesTheClient)
{
    struct Case
    {
        const char* name;
        std::int32_t packets, bytes; // the limits
        std::string packet;
        int fit; // packets that fit within them
    };
    const Case cases[] = {
        {"queued packets", 100, 1 << 20, "G", 100},
        // 100-byte packets take 256-byte nodes: two fit in 600 bytes, a third does not.
        {"queued bytes", 1000, 600, "B" + std::string(99, 'b'), 2},
    };
    for (const Case& c : cases)
    {
        Server s;
        QSrvEnableHackList(s.server, 0); // limits hold with checks off
        QSrvLimits limits;
        limits.maxQueuedPackets = c.packets;
        limits.maxBufferedBytes = c.bytes;
        QSrvSetLimits(s.server, limits);
        const int fd = s.Connect();
        std::string fit;
        for (int i = 0; i < c.fit; ++i)
            fit += c.packet;
        sSend(fd, fit);
        ASSERT_TRUE(sWaitFor([&] { return sStats(s.server).packetsQueued == static_cast<std::uint32_t>(c.fit); }))
            << c.name;
        // The pause gives the server time to close the client if it were going to. Reaching a
        // limit exactly must not do that; the next packet must.
        Sleep(50);
        EXPECT_EQ(QSrvGetClientCount(s.server), 1) << c.name;
        sSend(fd, c.packet);
        EXPECT_TRUE(sClosedByServer(fd)) << c.name;
        EXPECT_EQ(sStats(s.server).droppedInput, 1u) << c.name;
        // What was queued before the drop is still the owner's, and its nodes are settled.
        int popped = 0;
        // Compared with 0 and not with 1, because the larger packets return 100.
        while (s.Pop(1) > 0)
            ++popped;
        EXPECT_EQ(popped, c.fit) << c.name;
        EXPECT_EQ(sStats(s.server).queuedBytes, 0u) << c.name;
    }
}

TEST(QServer, NodesFitTheirPacketsAndOnlyASmallReserveIsKept)
{
    QSrvObject* server = QSrvCreate(1, 3, 0, 0, 1, &kCallbacks);
    const std::uint8_t g = 'G';
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(QSrvEnqueuePacket(server, &g, 1, 0), 1);
    QSrvStats stats = sStats(server);
    // A one-byte packet costs a small node, far from the largest packet's.
    EXPECT_LE(stats.queuedBytes, 1000u * 64);
    // Nothing has been popped yet, so the highest amount so far is the present one.
    EXPECT_EQ(stats.peakQueuedBytes, stats.queuedBytes);
    std::uint8_t buffer[8];
    while (QSrvPopPacket(server, 1, buffer, sizeof buffer) == 1)
    {
    }
    stats = sStats(server);
    EXPECT_EQ(stats.queuedBytes, 0u);
    EXPECT_GT(stats.reserveBytes, 0u);
    // All 1000 nodes have been released by now, but no more than QSRV_NODE_RESERVE of them,
    // counted at 64 bytes each, may stay allocated for reuse.
    EXPECT_LE(stats.reserveBytes, static_cast<std::uint32_t>(QSRV_NODE_RESERVE) * 64);
    QSrvDestroy(server, nullptr, 0);
}

TEST(QServer, StrayPacketsCostSpamEvenWithChecksOff)
{
    for (int checks : {0, 1})
    {
        Server s;
        QSrvEnableHackList(s.server, checks);
        const int fd = s.Connect();
        // The first one lowers the counter back to 0 at once; the twelfth passes the limit.
        sSend(fd, std::string(11, 'C'));
        ASSERT_TRUE(sWaitFor([&] { return sStats(s.server).packetsStray == 11; })) << checks;
        EXPECT_EQ(QSrvGetClientCount(s.server), 1);
        sSend(fd, "C");
        EXPECT_TRUE(sClosedByServer(fd)) << checks;
        EXPECT_EQ(s.Pop(1), -1); // nothing of it was queued
        // The loop flag doubles as the expected list size: 0 entries with checks off and 1 with
        // checks on.
        EXPECT_TRUE(sWaitFor([&] { return QSHackListSize(s.server) == checks; }))
            << checks; // listed after the close
    }
}

TEST(QServer, ConnectionsThatNeverJoinAreClosedAfterTheJoinTimeOut)
{
    Server s;
    QSrvEnableHackList(s.server, 0);
    QSrvSetMaxConnectionsPerAddress(s.server, 8);
    QSrvLimits limits;
    limits.joinTimeoutMs = 400;
    QSrvSetLimits(s.server, limits);
    // Taken before the first connect, so the time measured cannot come out shorter than the
    // server's own. Unsigned subtraction stays right if the tick count wraps.
    const DWORD start = GetTickCount();
    const int idle = s.Connect();
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 1; }));
    const int joined = s.Connect();
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 2; }));
    const int slow = s.Connect();
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 3; }));
    // Ids follow the order of connection, which the waits above keep fixed, so 2 is the second
    // client. A nonzero value marks it as joined and exempts it from the time limit.
    QSrvSetClientData(s.server, 2, 7);
    // The slow one keeps sending a packet that never completes: being busy is not joining.
    std::atomic<bool> stop{false};
    std::thread trickle(
        [&]
        {
        // The loop ends when the server closes the connection and the send fails, or when the test
        // sets the flag. Without MSG_NOSIGNAL that failing send could kill the process.
        while (!stop && send(slow, "m", 1, MSG_NOSIGNAL) == 1)
            Sleep(50);
    });
    EXPECT_TRUE(sClosedByServer(idle));
    EXPECT_GE(GetTickCount() - start, limits.joinTimeoutMs);
    EXPECT_TRUE(sClosedByServer(slow));
    stop = true;
    trickle.join();
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(s.server) == 1; }));
    EXPECT_EQ(sStats(s.server).droppedJoinTimeOut, 2u);
    sSend(joined, "G");
    EXPECT_TRUE(sWaitFor([&] { return s.Pop(1) == 1; }));
}

TEST(QServer, AtTheCapANewcomerTakesThePlaceOfTheOldestConnectionThatHasNotJoined)
{
    Server s;
    QSrvEnableHackList(s.server, 0);
    QSrvSetMaxConnectionsPerAddress(s.server, -1);
    QSrvLimits limits;
    limits.maxConnections = 3;
    QSrvSetLimits(s.server, limits);
    EXPECT_EQ(QSrvGetConnectionCap(s.server), 3);
    std::vector<int> fds;
    for (int i = 1; i <= 3; ++i)
    {
        fds.push_back(s.Connect());
        // Waiting for each connect in turn makes the ids 1, 2 and 3 also the order of age, on
        // which the choice of whom to drop depends.
        ASSERT_TRUE(sWaitFor([&] { return sConnects == i; }));
    }
    QSrvSetClientData(s.server, 2, 1);
    fds.push_back(s.Connect()); // client 4 takes the place of client 1
    EXPECT_TRUE(sClosedByServer(fds[0]));
    fds.push_back(s.Connect()); // client 5 takes the place of client 3
    EXPECT_TRUE(sClosedByServer(fds[2]));
    ASSERT_TRUE(sWaitFor([&] { return sConnects == 5 && QSrvGetClientCount(s.server) == 3; }));
    // Clients 2, 4 and 5 now hold the three places and have all joined, so the sixth connection
    // finds nobody to replace.
    QSrvSetClientData(s.server, 4, 1);
    QSrvSetClientData(s.server, 5, 1);
    fds.push_back(s.Connect()); // every place is a joined one's: refused
    EXPECT_TRUE(sClosedByServer(fds[5]));
    EXPECT_TRUE(sWaitFor([&] { return sStats(s.server).refusedConnects == 1; })); // counted after the close
    EXPECT_EQ(sStats(s.server).droppedForRoom, 2u);
    EXPECT_EQ(QSrvGetClientCount(s.server), 3);

    // Without a setting the cap leaves the process descriptors of its own.
    limits.maxConnections = 0;
    QSrvSetLimits(s.server, limits);
    rlimit r{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &r), 0);
    if (r.rlim_cur != RLIM_INFINITY)
    {
        // The cap is the soft descriptor limit less the reserve, and at least 16. A soft limit
        // equal to the reserve would leave 0 and so give 16. Signed 64-bit arithmetic keeps a
        // limit below the reserve negative instead of letting it wrap to a huge number.
        EXPECT_EQ(QSrvGetConnectionCap(s.server),
                  std::max<std::int64_t>(16, static_cast<std::int64_t>(r.rlim_cur) - QSRV_DESCRIPTOR_RESERVE));
    }
}
