// What one connection may cost a hosted game, over real 127.0.0.1 sockets: a server in the
// process runs its frames every 40 ms and sends a tick to a player after each, while other
// connections flood it with one-byte commands, or connect and never join.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/thread.h"
#include "server_fixture.h"
#include "support/server_stream.h"
#include "server/game/game_lifecycle.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t CCMD_ONE_BYTE = 0x0B;
// A message of a fixed length (14) that the server itself never sends: the host's tick.
constexpr std::uint8_t kTickId = 0x13;

int sConnect(std::uint16_t port, std::uint32_t from = INADDR_LOOPBACK)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(from);
    if (from != INADDR_LOOPBACK && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(fd);
        return -1;
    }
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

template <typename F>
bool sWaitFor(F done, int ms)
{
    for (int waited = 0; waited < ms; waited += 5)
    {
        if (done())
            return true;
        Sleep(5);
    }
    return done();
}

// Sends `total` bytes of one command as fast as the socket takes them; stops early when the
// server ends the connection. Returns the bytes sent.
std::size_t sFlood(int fd, std::size_t total)
{
    const Bytes chunk(64 * 1024, CCMD_ONE_BYTE);
    std::size_t sent = 0;
    while (sent < total)
    {
        const ssize_t n = send(fd, chunk.data(), std::min(chunk.size(), total - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

// True when the server has ended the connection within the time.
bool sEndedByServer(int fd, int ms)
{
    ServerStream s;
    s.fd = fd;
    return sWaitFor(
        [&]
        {
        s.Read(10);
        return s.ended;
        },
        ms);
}

QSrvStats sStats()
{
    QSrvStats stats{};
    QSrvGetStats(NetServerGet(), &stats);
    return stats;
}

// The hosted server with its frame loop on a thread of its own.
struct HostedGame
{
    GameTable table;
    std::uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<std::int32_t> tickClient{0};
    std::thread host;

    HostedGame(const QSrvLimits& limits, std::int32_t perAddress)
    {
        HuffmanInit();
        ServerSetTransport(nullptr);
        ServerSetClock(nullptr);
        ServerResetCounters();
        GameSetServerGameType(GAME_TYPE_HOSTED_OWNER);
        GameSetServerQueues(nullptr);
        NetSetListenAddress(htonl(INADDR_LOOPBACK));
        NetSetServerPort(0);
        EXPECT_NE(NetServerCreate(NET_MODE_REMOTE, 1), nullptr);
        NetServerSetMaxConnectionsPerAddress(perAddress);
        NetServerEnableHackList(0); // as the game runs it: limits hold without the hack list
        NetServerSetLimits(limits);
        port = NetGetServerPort();
        GameSetGameTable(&table, &table);
        GameServerInit();
        host = std::thread(
            [this]
            {
            std::uint32_t frame = 0;
            auto next = Clock::now();
            while (!stop)
            {
                GamePumpServerMessages();
                GameRunLocalFrame();
                GameHousekeeping(0);
                if (const std::int32_t id = tickClient)
                {
                    std::uint8_t tick[14] = {kTickId, 'T', 'I', 'C', 'K'};
                    std::memcpy(tick + 5, &frame, 4);
                    NetSendToClient(NET_SEND_COMPRESS, id, tick, sizeof tick);
                }
                ++frame;
                next += std::chrono::milliseconds(40);
                std::this_thread::sleep_until(next);
            }
        });
    }

    ~HostedGame()
    {
        stop = true;
        host.join();
        if (HSGAMEDATA h = GameNumberToHandle(1))
            GameCloseGame(h);
        GameServerShutdown();
        NetServerShutdown();
    }
};

// A player that created the game and reads everything the host sends it, noting when each
// tick arrives.
struct Player
{
    ServerStream stream;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<Clock::time_point> ticks;
    std::thread reader;

    Player(HostedGame& game, const char* name)
    {
        stream.fd = sConnect(game.port);
        EXPECT_GE(stream.fd, 0);
        CreateFields f;
        f.charName = name;
        const Bytes create = CreateMessage(f);
        EXPECT_EQ(send(stream.fd, create.data(), create.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(create.size()));
        reader = std::thread(
            [this]
            {
            std::size_t seen = 0;
            while (!stop && !stream.ended)
            {
                stream.Read(20);
                std::lock_guard<std::mutex> hold(lock);
                for (; seen < stream.packets.size(); ++seen)
                    if (stream.packets[seen].size() == 14 && stream.packets[seen][0] == kTickId)
                        ticks.push_back(Clock::now());
            }
        });
    }

    ~Player()
    {
        stop = true;
        reader.join();
        close(stream.fd);
    }

    bool Started()
    {
        std::lock_guard<std::mutex> hold(lock);
        for (std::size_t i = 0; i < stream.packets.size(); ++i)
            if (stream.packets[i].size() == 10 && stream.packets[i][0] == 0x01)
                return true;
        return false;
    }

    std::size_t Ticks()
    {
        std::lock_guard<std::mutex> hold(lock);
        return ticks.size();
    }

    // The longest wait between two ticks from the first tick at or after `from`.
    double LongestGapMs(Clock::time_point from)
    {
        std::lock_guard<std::mutex> hold(lock);
        double longest = 0;
        Clock::time_point last = from;
        for (Clock::time_point t : ticks)
            if (t >= from)
            {
                longest = std::max(longest, std::chrono::duration<double, std::milli>(t - last).count());
                last = t;
            }
        return std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    }
};

// Connecting in a tight loop outruns the listen backlog, and a refused handshake is only
// tried again a second later: every few connects wait until the server has taken them.
void sKeepUp(std::size_t connected)
{
    if (connected % 8 == 0)
        sWaitFor([&] { return sStats().accepted >= connected; }, 5000);
}

// Raises the soft descriptor limit towards `want`; returns what the process may open.
rlim_t sRaiseDescriptorLimit(rlim_t want)
{
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < want)
    {
        r.rlim_cur = std::min(want, r.rlim_max);
        setrlimit(RLIMIT_NOFILE, &r);
        getrlimit(RLIMIT_NOFILE, &r);
    }
    return r.rlim_cur;
}
} // namespace

TEST(TransportLimits, FloodsOfOneByteCommandsDropTheFloodersWhileAPlayerIsServed)
{
    const QSrvLimits limits; // the defaults
    HostedGame game(limits, 64);
    Player player(game, "Goodone");
    ASSERT_TRUE(sWaitFor([] { return NetServerGetClientData(1) != 0; }, 5000));
    ASSERT_TRUE(sWaitFor([&] { return player.Started(); }, 5000));
    game.tickClient = 1;
    ASSERT_TRUE(sWaitFor([&] { return player.Ticks() >= 5; }, 5000));
    const Clock::time_point floodStart = Clock::now();

    // One connection that never joined sends 2 MB of one-byte commands.
    const int lone = sConnect(game.port);
    ASSERT_GE(lone, 0);
    sFlood(lone, 2 << 20);
    EXPECT_TRUE(sEndedByServer(lone, 5000)) << "a flooder that never joined stays connected";
    close(lone);

    // Eight connections send 1 MB each: seven joined the game first, the eighth was refused
    // (the game was full) and so is in no game.
    std::vector<int> crowd;
    for (int i = 0; i < 8; ++i)
    {
        const int fd = sConnect(game.port);
        ASSERT_GE(fd, 0);
        JoinFields f;
        f.charName = std::string("Flood") + static_cast<char>('a' + i);
        const Bytes join = JoinMessage(f);
        ASSERT_EQ(send(fd, join.data(), join.size(), MSG_NOSIGNAL), static_cast<ssize_t>(join.size()));
        crowd.push_back(fd);
    }
    // Connection ids follow the accepts: the player is 1, the lone flooder 2, the crowd 3 to 10.
    ASSERT_TRUE(sWaitFor(
        []
        {
        for (std::int32_t id = 3; id <= 9; ++id)
            if (NetServerGetClientData(id) == 0)
                return false;
        return true;
        },
        5000));
    std::vector<std::thread> floods;
    for (int fd : crowd)
        floods.emplace_back([fd] { sFlood(fd, 1 << 20); });
    for (std::thread& t : floods)
        t.join();
    for (int fd : crowd)
    {
        EXPECT_TRUE(sEndedByServer(fd, 5000)) << "a flooder stays connected";
        close(fd);
    }
    Sleep(400);

    // The player was served all along: its connection stands and the ticks kept coming.
    EXPECT_FALSE(player.stream.ended);
    EXPECT_NE(NetServerGetClientData(1), 0u);
    EXPECT_LT(player.LongestGapMs(floodStart), 2000.0) << "the frames stalled under the flood";
    const QSrvStats stats = sStats();
    EXPECT_GE(stats.droppedInput, 7u) << "the joined flooders pass their queue limit";
    EXPECT_GT(stats.packetsStray, 0u) << "the flooders in no game are charged as spam";
    // The waiting input never held more than the connections' limits allow together.
    EXPECT_LE(stats.peakQueuedBytes, 10u * static_cast<std::uint32_t>(limits.maxBufferedBytes));
    EXPECT_EQ(QSrvGetClientCount(NetServerGet()), 1);
}

TEST(TransportLimits, IdleAndSlowConnectionsAreClosedInTimeAndAPlayerGetsInWhile500AreHeld)
{
    constexpr int kSlow = 20;
    int idle = 500;
    // Each held connection costs this process two descriptors, its end and the server's.
    const rlim_t room = sRaiseDescriptorLimit(2 * (idle + kSlow) + 200);
    if (room < static_cast<rlim_t>(2 * (idle + kSlow) + 200))
    {
        idle = static_cast<int>((room - 200) / 2) - kSlow;
        ASSERT_GT(idle, 50) << "the descriptor limit leaves too little room";
        std::printf("note: descriptor limit %lu: %d idle connections instead of 500\n",
                    static_cast<unsigned long>(room), idle);
    }
    QSrvLimits limits;
    limits.joinTimeoutMs = 6000;
    HostedGame game(limits, 8); // eight per address, as the hosted game allows

    // Idle ones from 100 addresses, five each; slow ones start a join and send a byte now and then.
    std::vector<int> held;
    for (int i = 0; i < idle; ++i)
    {
        const int fd = sConnect(game.port, (127u << 24) | (10u + static_cast<std::uint32_t>(i / 5)));
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
        sKeepUp(held.size());
    }
    std::vector<int> slow;
    const Bytes join = JoinMessage({1, 1, 14, 0, "Slowpoke"});
    for (int i = 0; i < kSlow; ++i)
    {
        const int fd = sConnect(game.port, (127u << 24) | (200u + static_cast<std::uint32_t>(i / 5)));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, join.data(), 10, MSG_NOSIGNAL), 10);
        slow.push_back(fd);
        sKeepUp(held.size() + slow.size());
    }
    const Clock::time_point connected = Clock::now();
    std::atomic<bool> stop{false};
    std::thread trickle(
        [&]
        {
        for (std::size_t at = 10; at < join.size() - 1 && !stop; ++at)
        {
            for (int fd : slow)
                (void)!send(fd, &join[at], 1, MSG_NOSIGNAL);
            Sleep(300);
        }
    });
    struct Joiner
    {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner()
        {
            stop = true;
            thread.join();
        }
    } joiner{stop, trickle};
    const int all = idle + kSlow;
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(NetServerGet()) == all; }, 5000))
        << QSrvGetClientCount(NetServerGet());

    // A player gets in and is served while they are all held.
    Player player(game, "Newcomer");
    ASSERT_TRUE(sWaitFor([&] { return player.Started(); }, 5000));
    EXPECT_GE(QSrvGetClientCount(NetServerGet()), all) << "the held connections went before the player came";
    const std::int32_t playerId = static_cast<std::int32_t>(sStats().accepted);
    EXPECT_NE(NetServerGetClientData(playerId), 0u);
    game.tickClient = playerId;

    // Every one of them is closed once the join time-out has passed, and none before.
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(NetServerGet()) == 1; },
                         static_cast<int>(limits.joinTimeoutMs) + 10000));
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - connected).count();
    EXPECT_GE(took, limits.joinTimeoutMs - 1000.0); // the first were accepted up to a second before
    EXPECT_EQ(sStats().droppedJoinTimeOut, static_cast<std::uint32_t>(all));
    for (int fd : held)
        EXPECT_TRUE(sEndedByServer(fd, 2000));
    for (int fd : slow)
        EXPECT_TRUE(sEndedByServer(fd, 2000));
    for (int fd : held)
        close(fd);
    for (int fd : slow)
        close(fd);
    EXPECT_TRUE(sWaitFor([&] { return player.Ticks() >= 5; }, 5000));
    EXPECT_FALSE(player.stream.ended);
}
