// The server over real 127.0.0.1 sockets: a crowd of connections sends join and
// upload messages with random fields, cut and oversized chunks and floods; the host
// keeps stepping, and a well-behaved client joins afterwards.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "net/huffman.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/thread.h"
#include "server_fixture.h"
#include "support/socket_waits.h"
#include "server/game/game_lifecycle.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

int sConnect(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

void sSend(int fd, const Bytes& b) { (void)!send(fd, b.data(), b.size(), MSG_NOSIGNAL); }

// Reads the server's stream: the plain connect notice, then compressed frames, each
// one packet. Returns the packets that arrived within the time.
struct Reader
{
    int fd;
    Bytes stream;
    std::vector<Bytes> packets;

    void Read(int ms)
    {
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, ms) > 0)
        {
            std::uint8_t buf[4096];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            stream.insert(stream.end(), buf, buf + n);
            Split();
            ms = 50;
        }
    }

    void Split()
    {
        for (;;)
        {
            if (stream.size() >= 2 && stream[0] == 0xAF)
            {
                packets.push_back({stream.begin(), stream.begin() + 2});
                stream.erase(stream.begin(), stream.begin() + 2);
                continue;
            }
            if (stream.empty())
                return;
            std::size_t frame = stream[0], header = 1;
            if (stream[0] >= 0xF0)
            {
                if (stream.size() < 2)
                    return;
                frame = (std::size_t(stream[0] & 0x0F) << 8) | stream[1];
                header = 2;
            }
            if (frame <= header || stream.size() < frame)
                return;
            std::uint8_t out[NET_MAX_PACKET * 2];
            const std::size_t n = HuffmanDecompress(out, sizeof out, stream.data() + header, frame - header);
            packets.push_back(Bytes(out, out + n));
            stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(frame));
        }
    }
};

Bytes sRandomHostile(std::mt19937& rng)
{
    Bytes m;
    switch (rng() % 7)
    {
    case 0: // create with random fields
    {
        CreateFields f;
        f.charClass = static_cast<std::uint8_t>(rng() % 9);
        f.locale = static_cast<std::uint8_t>(rng() % 17);
        f.options = rng();
        f.gameType = static_cast<std::uint8_t>(rng());
        f.charName = std::string(1 + rng() % 16, static_cast<char>('a' + rng() % 26));
        m = CreateMessage(f);
        break;
    }
    case 1: // join with random fields
    {
        JoinFields f;
        f.number = static_cast<std::uint16_t>(rng() % 3);
        f.charClass = static_cast<std::uint8_t>(rng() % 9);
        f.version = rng() % 2 ? 14 : rng();
        f.locale = static_cast<std::uint8_t>(rng() % 16);
        f.charName = std::string(rng() % 17, static_cast<char>('A' + rng() % 60));
        m = JoinMessage(f);
        break;
    }
    case 2: // chunk with random sizes and totals
    {
        Bytes data(255);
        for (auto& b : data)
            b = static_cast<std::uint8_t>(rng());
        const std::uint32_t total = rng() % 3 ? 300 + rng() % 8000 : rng();
        m = ChunkMessage(data.data(), static_cast<std::uint8_t>(rng()), total);
        break;
    }
    case 3: // ping flood
        for (int i = 0; i < 20; ++i)
        {
            Bytes ping(13, 0);
            ping[0] = CCMD_SYS_PING;
            for (int j = 1; j < 13; ++j)
                ping[j] = static_cast<std::uint8_t>(rng());
            m.insert(m.end(), ping.begin(), ping.end());
        }
        break;
    case 4: // one-byte system messages, commands and anything else
        m = {static_cast<std::uint8_t>(0x67 + rng() % 10)};
        break;
    case 5:
        m.resize(1 + rng() % 40);
        for (auto& b : m)
            b = static_cast<std::uint8_t>(rng());
        break;
    default: // a chunk cut short
        m = ChunkMessage(Bytes(200, 7).data(), 200, 600);
        m.resize(rng() % m.size());
        break;
    }
    return m;
}
} // namespace

TEST(ServerHostile, FloodsOfBadMessagesThenAGoodJoin)
{
    HuffmanInit();
    ServerSetTransport(nullptr);
    ServerSetClock(nullptr);
    ServerResetCounters();
    GameSetServerGameType(GAME_TYPE_HOSTED_OWNER);
    GameSetServerQueues(nullptr);
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(0);
    ASSERT_NE(NetServerCreate(NET_MODE_REMOTE, 1), nullptr);
    NetServerSetMaxConnectionsPerAddress(64);
    NetServerEnableHackList(0); // every connection shares 127.0.0.1
    const std::uint16_t port = NetGetServerPort();
    GameTable table;
    GameSetGameTable(&table, &table);
    GameServerInit();

    std::atomic<bool> stop{false};
    std::thread host(
        [&]
        {
        while (!stop)
        {
            GamePumpServerMessages();
            GameRunLocalFrame();
            GameHousekeeping(0);
            Sleep(2);
        }
    });

    std::vector<std::thread> crowd;
    for (int t = 0; t < 24; ++t)
        crowd.emplace_back(
            [t, port]
            {
            std::mt19937 rng(1234u + static_cast<unsigned>(t));
            for (int round = 0; round < 4; ++round)
            {
                const int fd = sConnect(port);
                if (fd < 0)
                    continue;
                for (int i = 0; i < 60; ++i)
                    sSend(fd, sRandomHostile(rng));
                close(fd);
            }
        });
    for (std::thread& t : crowd)
        t.join();
    // The host's transport has closed every connection the crowd closed.
    EXPECT_TRUE(WaitUntil([port] { return LoopbackClosedUnnoticed(port) == 0; }));

    // A well-behaved client joins the crowd's game if one is left, or makes its own. The
    // host may still be dropping the crowd's clients, so it tries a few times.
    Bytes start;
    for (int attempt = 0; attempt < 10 && start.empty(); ++attempt)
    {
        const int fd = sConnect(port);
        ASSERT_GE(fd, 0);
        Reader reader{fd, {}, {}};
        sSend(fd, JoinMessage({1, 1, 14, 0, "Wellbehaved"}));
        reader.Read(500);
        bool started = false;
        for (const Bytes& p : reader.packets)
            started |= !p.empty() && p[0] == 0x01;
        if (!started)
        {
            CreateFields f;
            f.charName = "Wellbehaved";
            sSend(fd, CreateMessage(f));
            reader.Read(1000);
        }
        for (const Bytes& p : reader.packets)
            if (!p.empty() && p[0] == 0x01)
                start = p;
        if (!start.empty())
        {
            // Its character goes up in chunks and is read once complete; this one's checksum
            // is not right, so the image is refused as damaged.
            const Bytes image = CharImage(600, "Wellbehaved");
            for (std::size_t at = 0; at < image.size(); at += 200)
                sSend(fd, ChunkMessage(image.data() + at, 200, 600));
            sSend(fd, {CCMD_SYS_PLAYER_READY});
            reader.packets.clear();
            reader.Read(1000);
            bool refused = false;
            for (const Bytes& p : reader.packets)
                refused |= p == Bytes{0xB4, 14, 0, 0, 0};
            EXPECT_TRUE(refused);
        }
        close(fd);
        if (start.empty())
            Sleep(300);
    }
    ASSERT_EQ(start.size(), 10u);
    EXPECT_EQ(start[8], 0x00);
    EXPECT_EQ(start[9], 0x02);

    stop = true;
    host.join();
    const ServerCounters counters = ServerGetCounters();
    // The crowd reached the host, and its bad messages were refused by the server or by the
    // transport before they reached it (game commands of connections in no game, bytes that
    // make no packet). How many depends on the race between each close and the host's reads:
    // the transport cuts a connection at its twelfth command outside a game, and a crowd that
    // leaves unread replies behind resets its connections, which drops what the host had not
    // read yet.
    QSrvStats transport{};
    QSrvGetStats(NetServerGet(), &transport);
    EXPECT_GE(transport.accepted, 24u);
    EXPECT_GT(counters.messagesRefused + transport.packetsStray + transport.packetsRefused, 0u);
    EXPECT_GE(counters.clientsJoined, 1u);
    if (HSGAMEDATA h = GameNumberToHandle(1))
        GameCloseGame(h);
    GameServerShutdown();
    NetServerShutdown();
}
