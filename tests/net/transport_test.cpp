// Client and server of the transport together: in process, and over 127.0.0.1 TCP,
// with a crowd of hostile connections in the last test.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "net/huffman.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "platform/thread.h"
#include "support/server_stream.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Polls done every 5 ms and returns as soon as it is true. The time is counted in sleeps, so a
// slow done stretches the wait. The last call after the loop catches a condition met during the
// final sleep. Callers pop packets inside done, so it runs repeatedly and must keep what it took;
// it is not called again after it returned true.
template <typename F>
bool sWaitFor(F done, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 5)
    {
        if (done())
            return true;
        Sleep(5);
    }
    return done();
}

// Turns a negative result, nothing to pop, into an empty vector, so the callers' loops can use
// empty() as their end.
Bytes sPop(int (*pop)(void*, int))
{
    Bytes b(NET_RECEIVE_CHUNK);
    const int n = pop(b.data(), static_cast<int>(b.size()));
    b.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return b;
}

// A server packet: 0x24 has the fixed length 90; 0xA6 carries its own 16-bit length.
Bytes sServerMessage(std::mt19937& rng, bool big)
{
    if (!big)
    {
        Bytes m(90);
        for (auto& b : m)
            b = static_cast<std::uint8_t>(rng() % 16);
        m[0] = 0x24;
        return m;
    }
    // The random fill comes first and the id and length are written over it; the other way round
    // they would be lost. The length goes low byte first into bytes 2 and 3.
    Bytes m(NET_MAX_PACKET);
    for (auto& b : m)
        b = static_cast<std::uint8_t>(rng());
    m[0] = 0xA6;
    m[2] = NET_MAX_PACKET & 0xFF;
    m[3] = NET_MAX_PACKET >> 8;
    return m;
}

// Server and client in one process over loopback TCP. The address and port are set before the
// server is created, because it listens from then on. Port 0 lets the system pick a free port,
// which NetGetServerPort gives afterwards.
struct RemoteGame
{
    RemoteGame()
    {
        HuffmanInit();
        NetSetListenAddress(htonl(INADDR_LOOPBACK));
        NetSetServerPort(0);
        server = NetServerCreate(NET_MODE_REMOTE, 1);
        // All test connections come from the same loopback address, so the limit per address has
        // to leave room for a crowd.
        NetServerSetMaxConnectionsPerAddress(64);
        NetServerEnableHackList(0);
        NetClientInit(NET_MODE_REMOTE, "127.0.0.1");
        // A timeout is not reported here; the tests assert the connection themselves before they
        // use it.
        sWaitFor([] { return NetClientStartReceiveThread() != NET_START_PENDING; });
    }
    // Some tests shut the client or the server down in their body, so both calls here may be the
    // second one and have to tolerate that.
    ~RemoteGame()
    {
        NetClientShutdown();
        NetServerShutdown();
    }
    QSrvObject* server;
};
} // namespace

TEST(Transport, InProcessCommandsAndMessages)
{
    for (std::int32_t mode : {NET_MODE_IN_PROCESS, NET_MODE_IN_PROCESS_DELAYED})
    {
        ASSERT_NE(NetServerCreate(mode, 1), nullptr);
        NetServerEnableHackList(0);
        ASSERT_NE(NetClientInit(mode, nullptr), 0);
        EXPECT_EQ(NetClientStartReceiveThread(), NET_START_READY);
        EXPECT_EQ(NetClientIsConnected(), 1);

        const std::uint8_t command[5] = {0x01, 1, 2, 3, 4};
        EXPECT_EQ(NetSendToServer(5, 1, command), 1);
        std::uint8_t got[64] = {};
        // The pop returns the command's length, 5, but writes 9 bytes: four of client id and then
        // the command. A buffer needs room for both.
        ASSERT_EQ(NetServerPopPacketQ1(got, sizeof got), 5);
        EXPECT_EQ(std::memcmp(got, "\0\0\0\0", 4), 0); // client id 0
        EXPECT_EQ(std::memcmp(got + 4, command, 5), 0);
        const std::uint8_t bogus = 0x71;
        EXPECT_EQ(NetSendToServer(1, 1, &bogus), 0);

        const std::uint8_t message[3] = {0x02, 0x19, 0x01};              // two packets in one hand-over
        EXPECT_EQ(NetSendToClient(NET_SEND_COMPRESS, 7, message, 3), 3); // any id reaches client 0
        // This relies on the hold not having run out since NetClientInit, so slow steps must not
        // be put between the two.
        if (mode == NET_MODE_IN_PROCESS_DELAYED)
        {
            EXPECT_TRUE(sPop(NetClientPopSystemPacket).empty());
        }
        // Each is held in the delayed mode, then shown.
        auto next = [](int (*pop)(void*, int))
        {
            // The packet is stored inside the condition, since the pop has already removed it from
            // the list. After a timeout b is empty and the comparison fails.
            Bytes b;
            sWaitFor([&] { return !(b = sPop(pop)).empty(); });
            return b;
        };
        // The connect info carries 0 in its second byte in process and 1 over TCP. The hand-over
        // of three bytes comes out as one packet of 1 byte and one of 2, in order.
        EXPECT_EQ(next(NetClientPopSystemPacket), (Bytes{0xAF, 0x00}));
        EXPECT_EQ(next(NetClientPopGamePacket), (Bytes{0x02}));
        EXPECT_EQ(next(NetClientPopGamePacket), (Bytes{0x19, 0x01}));
        NetClientShutdown();
        NetServerShutdown();
        EXPECT_EQ(NetServerPopPacketQ1(got, sizeof got), -1);
    }
}

TEST(Transport, TcpExchangeOfCommandsAndFramedMessages)
{
    RemoteGame game;
    ASSERT_NE(game.server, nullptr);
    // This also consumes the connect info, which travels in the system list apart from the game
    // messages below.
    ASSERT_TRUE(sWaitFor([] { return !sPop(NetClientPopSystemPacket).empty(); }));
    EXPECT_EQ(NetClientIsConnected(), 1);
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(game.server) == 1; }));

    // The fixed seed gives the same messages in each run. Every fourth one is of full size, 10 of
    // the 40.
    std::mt19937 rng(11);
    std::vector<Bytes> sent;
    for (int i = 0; i < 40; ++i)
    {
        sent.push_back(sServerMessage(rng, i % 4 == 3));
        ASSERT_GT(NetSendToClient(NET_SEND_COMPRESS_BUT_CONNECT_INFO, 1, sent.back().data(),
                                  static_cast<int>(sent.back().size())),
                  0);
    }
    std::vector<Bytes> received;
    ASSERT_TRUE(sWaitFor(
        [&]
        {
        // Each poll empties the list and adds to received, so nothing is lost between polls. The
        // comparison afterwards shows order and content, not only the number.
        for (Bytes b; !(b = sPop(NetClientPopGamePacket)).empty();)
            received.push_back(b);
        return received.size() >= sent.size();
    }));
    EXPECT_EQ(received, sent);

    NetServerSetClientData(1, 1); // as a join does: game commands count from now on
    for (int i = 0; i < 20; ++i)
    {
        const std::uint8_t command[5] = {0x01, static_cast<std::uint8_t>(i), 0, 0, 0};
        // Over TCP a send returns the number of bytes, 5, where the in-process send of the same
        // command returned 1.
        ASSERT_EQ(NetSendToServer(5, 1, command), 5);
    }
    int commands = 0;
    ASSERT_TRUE(sWaitFor(
        [&]
        {
        std::uint8_t got[16];
        // Index 5 is the command's second byte, after the four id bytes and the command id. It
        // carries the loop's number, so comparing it with the running count proves the order.
        while (NetServerPopPacketQ1(got, sizeof got) == 5)
        {
            EXPECT_EQ(got[0], 1); // client id 1
            EXPECT_EQ(got[5], commands);
            ++commands;
        }
        return commands == 20;
    }));

    // A lost-connection notice from the client itself is dropped; the next message comes through.
    const std::uint8_t lost[1] = {CCMD_SYS_CONNECTION_LOST}, info[1] = {0x6A};
    // The second argument picks the list: 0 ends up in Q0, 1 in Q1. The notice is sent first, so
    // it would stand ahead of 0x6A in hostIds if it got through.
    ASSERT_EQ(NetSendToServer(1, 0, lost), 1);
    ASSERT_EQ(NetSendToServer(1, 0, info), 1);
    std::vector<std::uint8_t> hostIds;
    ASSERT_TRUE(sWaitFor(
        [&]
        {
        std::uint8_t got[16];
        while (NetServerPopPacketQ0(got, sizeof got) == 1)
            hostIds.push_back(got[4]);
        return !hostIds.empty();
    }));
    EXPECT_EQ(hostIds, std::vector<std::uint8_t>{0x6A});

    char ip[32];
    NetServerGetClientIpText(1, ip, sizeof ip);
    EXPECT_STREQ(ip, "127.0.0.1");
    NetClientShutdown();
    // The same byte that was dropped when the client sent it is now expected, because this time
    // the server itself reports the closed connection.
    ASSERT_TRUE(sWaitFor(
        []
        {
        std::uint8_t got[16];
        return NetServerPopPacketQ0(got, sizeof got) == 1 && got[0] == 1 && got[4] == CCMD_SYS_CONNECTION_LOST;
    }));
}

TEST(Transport, ServerBytesOnTheWire)
{
    HuffmanInit();
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(0);
    ASSERT_NE(NetServerCreate(NET_MODE_REMOTE, 1), nullptr);
    // A bare socket takes the place of the client, so that the bytes can be seen before any
    // unframing or decompression.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(NetGetServerPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    std::uint8_t got[8] = {};
    // TCP may deliver the bytes in pieces. MSG_WAITALL makes recv wait for the full count.
    ASSERT_EQ(recv(fd, got, 2, MSG_WAITALL), 2); // the connect info, plain
    EXPECT_EQ(got[0], 0xAF);
    EXPECT_EQ(got[1], 0x01);

    const std::uint8_t one = 0x02;
    std::uint8_t code[4];
    // The byte 0x02 compresses to a single byte, so the framed send below returns 2: one byte of
    // length and one of code.
    ASSERT_EQ(HuffmanCompress(code, sizeof code, &one, 1), 1u);
    EXPECT_EQ(NetSendToClient(NET_SEND_COMPRESS, 1, &one, 1), 2);
    const std::uint8_t info[2] = {0xAF, 0x01};
    EXPECT_EQ(NetSendToClient(NET_SEND_COMPRESS_BUT_CONNECT_INFO, 1, info, 2), 2);
    EXPECT_EQ(NetSendToClient(NET_SEND_PLAIN, 1, &one, 1), 1);
    EXPECT_EQ(NetSendToClient(NET_SEND_COMPRESS, 99, &one, 1), 0); // no such client
    ASSERT_EQ(recv(fd, got, 5, MSG_WAITALL), 5);
    // The first 0x02 is the frame's length, counting itself, and code[0] its content. The connect
    // info follows without a frame although its send asked for compression, and the last 0x02 is
    // the plain packet.
    const std::uint8_t expected[5] = {0x02, code[0], 0xAF, 0x01, 0x02};
    EXPECT_EQ(std::memcmp(got, expected, 5), 0);
    NetServerShutdown();
    // The closing byte comes plain, and the 0 from the next recv means that the server ended the
    // connection in order and sent nothing more.
    EXPECT_EQ(recv(fd, got, 1, MSG_WAITALL), 1);
    EXPECT_EQ(got[0], SCMD_SYS_SERVER_CLOSING);
    EXPECT_EQ(recv(fd, got, 1, 0), 0);
    close(fd);
}

// The frame's compressed packets go out through the transport's thread: on the wire they are
// the same frames in the same order as sends made at once, plain sends between them included,
// whether the thread was woken per packet or once for a held batch, and a close right after
// them still lets them out first.
TEST(Transport, PostedSendsKeepTheBytesAndOrderOfSendsMadeAtOnce)
{
    HuffmanInit();
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(0);
    ASSERT_NE(NetServerCreate(NET_MODE_REMOTE, 1), nullptr);
    std::mt19937 rng(5);
    std::vector<Bytes> messages;
    for (int i = 0; i < 12; ++i)
        messages.push_back(sServerMessage(rng, i % 5 == 4));
    const std::uint8_t plain = 0x02;
    // Sends the same sequence in each way. The plain byte after message 5 falls between compressed
    // ones, so it would show up in the wrong place if it overtook packets still waiting for the
    // thread.
    const auto sendAll = [&](std::int32_t id, bool held)
    {
        if (held)
            NetServerHoldSends(true);
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            EXPECT_GT(
                NetSendToClient(NET_SEND_COMPRESS, id, messages[i].data(), static_cast<int>(messages[i].size())),
                0);
            if (i == 5)
            {
                EXPECT_EQ(NetSendToClient(NET_SEND_PLAIN, id, &plain, 1), 1);
            }
        }
        if (held)
            NetServerHoldSends(false);
    };
    // The expected stream is put together once, from the connect info and the frames of
    // NetServerBuildFrame, and all three ways have to match it byte for byte.
    Bytes expected = {SCMD_SYS_CONNECT_INFO, 1};
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        std::uint8_t frame[NET_MAX_FRAME];
        const int n = NetServerBuildFrame(messages[i].data(), static_cast<int>(messages[i].size()), frame);
        expected.insert(expected.end(), frame, frame + n);
        if (i == 5)
            expected.push_back(plain);
    }
    const std::uint8_t last[1] = {0x05};
    {
        std::uint8_t frame[NET_MAX_FRAME];
        const int n = NetServerBuildFrame(last, 1, frame);
        expected.insert(expected.end(), frame, frame + n);
    }
    // Client ids count up over the server's life and are not used again after a close, so the
    // three connections are 1, 2 and 3.
    std::int32_t id = 0;
    for (const int way : {0, 1, 2}) // at once, posted one by one, posted in a held batch
    {
        SCOPED_TRACE(way);
        NetServerSetPostedSends(way != 0);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(NetGetServerPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        ++id;
        ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(NetServerGet()) == 1; }));
        sendAll(id, way == 2);
        // Held and never released before the close: the close itself lets the bytes out.
        NetServerHoldSends(true);
        EXPECT_GT(NetSendToClient(NET_SEND_COMPRESS, id, last, 1), 0);
        NetServerCloseClient(id);
        NetServerHoldSends(false);
        Bytes got;
        std::uint8_t buffer[4096];
        // Reads until the server's close ends the stream, so got holds everything that was sent
        // and a surplus byte would be noticed too.
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
            got.insert(got.end(), buffer, buffer + n);
        EXPECT_EQ(got, expected);
        close(fd);
        // The old client must be gone before the next round, or the wait for a count of 1 would be
        // met by it and not by the new connection.
        ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(NetServerGet()) == 0; }));
    }
    // The switch is set without naming a server, so it is put back for the tests that run after
    // this one.
    NetServerSetPostedSends(true);
    NetServerShutdown();
}

TEST(Transport, ServerShutdownSendsClosingToRemoteClients)
{
    RemoteGame game;
    // Both ends have to be ready first: the server must know the client to send it the closing
    // byte, and the client must be past its connect info.
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(game.server) == 1; }));
    ASSERT_TRUE(sWaitFor([] { return !sPop(NetClientPopSystemPacket).empty(); }));
    NetServerShutdown();
    // The closing byte arrives unframed, where frames are expected: the connection ends.
    EXPECT_TRUE(sWaitFor([] { return NetClientIsConnected() == 0; }));
}

TEST(Transport, HostileClientsDoNotDisturbAWellBehavedOne)
{
    RemoteGame game;
    ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(game.server) == 1; }));
    ASSERT_TRUE(sWaitFor([] { return !sPop(NetClientPopSystemPacket).empty(); }));
    const std::uint16_t port = NetGetServerPort();
    NetServerSetClientData(1, 1); // the good client has joined; the hostile ones never do

    std::atomic<bool> stop{false};
    // The threads use stop and port by reference, so they must be joined before this function
    // returns. Until the join below no ASSERT may be used, since its early return would destroy
    // running threads and end the program.
    std::vector<std::thread> hostile;
    for (int t = 0; t < 4; ++t)
        hostile.emplace_back(
            [&, t]
            {
            std::mt19937 rng(static_cast<unsigned>(100 + t));
            for (int round = 0; round < 25 && !stop; ++round)
            {
                const int fd = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
                {
                    close(fd);
                    continue;
                }
                Bytes junk;
                // The offset t makes the four threads send different kinds at the same moment. In
                // 25 rounds each thread goes through all five kinds five times.
                switch ((round + t) % 5)
                {
                case 0: // random bytes
                    junk.resize(1 + rng() % 3000);
                    for (auto& b : junk)
                        b = static_cast<std::uint8_t>(rng());
                    break;
                case 1: // a truncated command, then silence
                    junk = {0x02, 0x01, 0x02};
                    break;
                case 2: // a chat packet longer than any packet
                    junk.assign(700, 'a');
                    junk[0] = 0x15;
                    junk[1] = junk[2] = 0;
                    break;
                case 3: // a flood of valid commands
                    for (int i = 0; i < 2000; ++i)
                        junk.insert(junk.end(), {0x01, 0, 0, 0, 0});
                    break;
                default: // a string that never ends
                    junk.assign(1600, 'b');
                    junk[0] = 0x14;
                    break;
                }
                for (std::size_t at = 0; at < junk.size() && !stop;)
                {
                    // Pieces of 1 to 700 bytes cut the packets at random places. MSG_NOSIGNAL
                    // matters because the server may close first, and a SIGPIPE would then end the
                    // whole test program.
                    const ssize_t n = send(fd, junk.data() + at,
                                           std::min<std::size_t>(junk.size() - at, 1 + rng() % 700), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    at += static_cast<std::size_t>(n);
                }
                Sleep(rng() % 30);
                close(fd);
            }
        });

    std::mt19937 rng(5);
    int commandsSent = 0, commandsTaken = 0;
    std::vector<Bytes> sent, received;
    for (int step = 0; step < 150; ++step)
    {
        const std::uint8_t command[5] = {0x01, static_cast<std::uint8_t>(step), 0, 0, 0};
        if (NetSendToServer(5, 1, command) == 5)
            ++commandsSent;
        sent.push_back(sServerMessage(rng, step % 5 == 0));
        NetSendToClient(NET_SEND_COMPRESS, 1, sent.back().data(), static_cast<int>(sent.back().size()));
        // Sends to hostile ids race their closes; none of them may reach the good client.
        QSrvStats now{};
        // Ids are given in order of acceptance, so the accepted count is also the highest id so
        // far. Many of these clients are already gone and their sends fail, which is why the
        // result is ignored.
        QSrvGetStats(game.server, &now);
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(now.accepted); ++id)
            NetSendToClient(NET_SEND_COMPRESS, id, sent.back().data(), static_cast<int>(sent.back().size()));
        std::uint8_t got[NET_RECEIVE_CHUNK];
        // Only the low byte of the id is compared. That is enough with at most 4 * 25 hostile
        // connections and the good one, 101 in all; beyond 255 ids it would no longer be unique.
        while (NetServerPopPacketQ1(got, sizeof got) >= 0)
            commandsTaken += got[0] == 1;
        while (NetServerPopPacketQ0(got, sizeof got) >= 0)
        {
        }
        for (Bytes b; !(b = sPop(NetClientPopGamePacket)).empty();)
            received.push_back(b);
        Sleep(10);
    }
    stop = true;
    for (auto& t : hostile)
        t.join();
    ASSERT_TRUE(sWaitFor(
        [&]
        {
        std::uint8_t got[NET_RECEIVE_CHUNK];
        while (NetServerPopPacketQ1(got, sizeof got) >= 0)
            commandsTaken += got[0] == 1;
        for (Bytes b; !(b = sPop(NetClientPopGamePacket)).empty();)
            received.push_back(b);
        // The counts must be equal and not merely reached, so a surplus command or message lets
        // the wait run out and fail.
        return commandsTaken == commandsSent && received.size() == sent.size();
    }));
    EXPECT_EQ(commandsSent, 150);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(NetClientIsConnected(), 1);
    QSrvStats stats{};
    QSrvGetStats(game.server, &stats);
    // These show that the crowd really got through to the packet check; without them the test
    // could pass with no hostile traffic at all.
    EXPECT_GT(stats.packetsRefused, 0u);
    EXPECT_GT(stats.accepted, 20u);
}

namespace
{
// A void function of its own, because a failed ASSERT returns only from here and the caller still
// restores the posted setting.
void sSlowReaders()
{
    HuffmanInit();
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(0);
    QSrvObject* server = NetServerCreate(NET_MODE_REMOTE, 1);
    ASSERT_NE(server, nullptr);
    NetServerEnableHackList(0);
    QSrvLimits limits;
    limits.maxOutputBytes = 256 * 1024;
    NetServerSetLimits(limits);
    std::mt19937 rng(3);
    for (std::int32_t id : {1, 2})
    {
        // A small receive window makes the server's socket refuse more soon.
        ServerStream reader;
        reader.fd = socket(AF_INET, SOCK_STREAM, 0);
        int small = 4096;
        // The size is set before connect so that it already shapes the window agreed on with the
        // server.
        setsockopt(reader.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(NetGetServerPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(reader.fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(server) == 1; }));
        NetServerSetClientData(id, 1);
        const bool recovers = id == 1;
        std::vector<Bytes> sent;
        int backedUp = 0;
        // Client 1 stops after 500 sends that left output pending and then reads it all. Client 2
        // goes on until a send is refused; the 100000 is only there to end a failing run.
        for (int i = 0; i < 100000 && (recovers ? backedUp < 500 : true); ++i)
        {
            Bytes m = sServerMessage(rng, false);
            // Bytes 1 and 2 number the messages, repeating after 65536, so swapped or missing ones
            // show in the comparison.
            m[1] = static_cast<std::uint8_t>(i);
            m[2] = static_cast<std::uint8_t>(i >> 8);
            // A refused message is not recorded, so sent holds just those the transport accepted.
            if (NetSendToClient(NET_SEND_COMPRESS, id, m.data(), static_cast<int>(m.size())) <= 0)
                break;
            sent.push_back(m);
            const int pending = QSrvGetPendingOutput(server, id);
            ASSERT_LE(pending, limits.maxOutputBytes);
            backedUp += pending > 0;
        }
        ASSERT_GT(backedUp, 0) << "the socket never refused a send";
        std::vector<Bytes> received;
        // The result is not needed, since the checks below judge both endings: all packets plus
        // the connect info for client 1, a closed stream for client 2.
        sWaitFor(
            [&]
            {
            reader.Read(20);
            return reader.ended || reader.packets.size() == sent.size() + 1;
            },
            20000);
        ASSERT_FALSE(reader.packets.empty());
        EXPECT_EQ(reader.packets[0], (Bytes{SCMD_SYS_CONNECT_INFO, 1}));
        received.assign(reader.packets.begin() + 1, reader.packets.end());
        QSrvStats stats{};
        QSrvGetStats(server, &stats);
        if (recovers)
        {
            // Every message, in order, though the socket refused some of them at first.
            EXPECT_EQ(received.size(), sent.size());
            EXPECT_TRUE(received == sent);
            EXPECT_FALSE(reader.ended);
            EXPECT_EQ(stats.droppedOutput, 0u);
        }
        else
        {
            // Past the output limit the client is closed, never left open with a gap.
            EXPECT_LT(sent.size(), 100000u);
            EXPECT_TRUE(reader.ended);
            // The count belongs to the server and not to a client. It is exactly 1 because client
            // 1 went first and added nothing.
            EXPECT_EQ(stats.droppedOutput, 1u);
            // Must stop the test before std::equal, which reads as many elements from sent as
            // received has.
            ASSERT_LE(received.size(), sent.size());
            EXPECT_TRUE(std::equal(received.begin(), received.end(), sent.begin()));
        }
        close(reader.fd);
        ASSERT_TRUE(sWaitFor([&] { return QSrvGetClientCount(server) == 0; }));
    }
    NetServerShutdown();
}
} // namespace

TEST(Transport, ASlowReaderThatRecoversMissesNothingAndOneThatNeverReadsIsClosed)
{
    for (const bool posted : {true, false})
    {
        SCOPED_TRACE(posted ? "posted to the transport's thread" : "sent at once");
        // Set before sSlowReaders creates its server, so the whole run uses one way of sending.
        NetServerSetPostedSends(posted);
        sSlowReaders();
        NetServerSetPostedSends(true);
    }
}
