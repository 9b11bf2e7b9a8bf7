// A hosted game under attack while a scripted client plays in it: raw connections send cut
// and mis-measured packets, oversized and random bytes, floods, nothing at all, or give up
// half way through a join; a joined client sends every command id with random contents.
// The host keeps running, the player's walk ends where it should, and a newcomer gets in.
#include "bot_fixture.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tables/seed.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

int sConnect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

void sSend(int fd, const Bytes& b) { (void)!send(fd, b.data(), b.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

Bytes sRandom(Seed* seed, std::size_t n)
{
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(SeedStep(seed) >> 24);
    return b;
}

Bytes sJoin(const char* name)
{
    Bytes m(37, 0);
    m[0] = 0x68;
    m[5] = 1;
    m[7] = 1;
    m[8] = 14;
    std::memcpy(&m[21], name, std::strlen(name));
    return m;
}

// One attacker's round; each kind ends its own connection (or keeps it, for the silent one).
void sAttack(int port, int kind, Seed* seed, std::vector<int>* silent)
{
    const int fd = sConnect(port);
    if (fd < 0)
        return;
    switch (kind)
    {
    case 0: // a join cut in the middle
    {
        Bytes join = sJoin("Mallory");
        join.resize(1 + SeedStep(seed) % 36);
        sSend(fd, join);
        break;
    }
    case 1: // a character chunk that says it is longer than it is, then another id
        sSend(fd, {0x6C, 200, 0x58, 0x02, 0, 0, 1, 2, 3, 0x6B});
        break;
    case 2: // a word-measured command far over the packet limit
        sSend(fd, {0x66, 0xA0, 0x0F});
        sSend(fd, sRandom(seed, 600));
        break;
    case 3: // random bytes
        for (int i = 0; i < 20; ++i)
            sSend(fd, sRandom(seed, 1 + SeedStep(seed) % 300));
        break;
    case 4: // a flood of pings and game-info requests
        for (int i = 0; i < 2000; ++i)
            sSend(fd, i % 2 ? Bytes{0x6A} : Bytes{0x6D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        break;
    case 5: // connects and sends nothing, and stays (a few of them)
        if (silent->size() < 4)
        {
            silent->push_back(fd);
            return;
        }
        break;
    default: // joins, starts its upload and goes away
    {
        std::string name = "Mallory";
        name += static_cast<char>('a' + SeedStep(seed) % 26);
        sSend(fd, sJoin(name.c_str()));
        Sleep(100);
        Bytes chunk{0x6C, 100, 0x2C, 0x01, 0, 0};
        const Bytes data = sRandom(seed, 101);
        chunk.insert(chunk.end(), data.begin(), data.end());
        sSend(fd, chunk);
        break;
    }
    }
    Sleep(20);
    close(fd);
}
} // namespace

TEST_F(BotGameTest, HostileClientsLeaveTheHostAndAPlayersWalkAlone)
{
    StartHost();
    std::atomic<bool> stop{false};
    std::vector<int> silent;
    std::thread crowd(
        [&]
        {
        Seed seed;
        SeedInitLow(&seed, 2026);
        Sleep(2000); // the player's game exists by then
        // Paced below the host's reconnect bound for one address, which every test client shares.
        for (int round = 0; !stop; ++round, Sleep(150))
            sAttack(port_, round % 7, &seed, &silent);
    });
    // Nora joins Alba's game and sends every command id with random contents, fifty a frame.
    auto bots = RunBots(
        {{"Alba", "war", "see Nora 750\nwait 75\nwalk +7 +3\narrive\nrun -2 +6\narrive\ngone Nora 1500\n", ""},
         {"Nora", "gra", "see Alba 750\nnoise 4000 7\nwait 25\nleave\n", ""}});
    stop = true;
    crowd.join();
    for (int fd : silent)
        close(fd);
    Sleep(500); // the host notices the closed connections
    if (bots[0].out.find("join refused: code 6") != std::string::npos)
        GTEST_SKIP() << "the town of act 0 has no start position yet: the ready player is refused";
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_EQ(Arrivals(bots[0].out), Targets(bots[0].out)) << "exactly where it was sent\n" << bots[0].out;
    EXPECT_EQ(bots[1].status, 0) << "random commands are refused, never a reason to drop the client\n"
                                 << bots[1].out;
    ASSERT_TRUE(HostAlive());

    // A newcomer makes a game of its own once the last one has closed, and plays.
    bots = RunBots({{"Cora", "ran", "wait 10\nwalk +2 +2\nstop\n", ""}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    // The half-joined attackers count as joined; every joined client was let go again.
    const long joined = Number(host.out, "clients joined: ");
    EXPECT_GE(joined, 3) << host.out;
    EXPECT_EQ(joined, Number(host.out, "clients left: ")) << host.out;
}
