// Client sockets and the length-framed realm socket against a real loopback listener.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/thread.h"
#include "util/transport/net_atomic.h"
#include "util/transport/qs_socket.h"
#include "util/transport/safesock.h"

namespace
{
// A listening socket on 127.0.0.1 with a port of the kernel's choice.
struct LoopbackListener
{
    int fd = -1;
    std::uint16_t port = 0;
    LoopbackListener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 from the zero initialiser, which asks the kernel for a free one.
        // getsockname then overwrites the address with the bound one, so the port can be read back
        // in network order.
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        // The kernel completes handshakes for a listening socket by itself, so a blocking connect
        // on this same thread can return before Accept is called.
        listen(fd, 4);
        socklen_t length = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
    }
    ~LoopbackListener() { close(fd); }
    int Accept() { return accept(fd, nullptr, nullptr); }
};

// ASSERT_EQ needs a void function, and its failure leaves this helper but not the calling test.
// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the process.
void sSend(int fd, std::vector<std::uint8_t> bytes)
{
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Waits up to about two seconds for the queue to yield a message.
int sReceive(QSSocket* object, std::uint8_t* buffer, int size)
{
    for (int i = 0; i < 200; ++i)
    {
        // A result of 0 means that no message was handed out on this call, so the loop tries
        // again; any other result, a negative one included, goes straight back to the caller.
        if (int n = QSSocketReceive(object, buffer, size))
            return n;
        Sleep(10);
    }
    return 0;
}

// The socket loses its valid flag in the background, some time after the peer acts, so tests poll
// for up to about two seconds. The flag is loaded once more at the end to cover the last sleep.
bool sWaitInvalid(QSSocket* object)
{
    for (int i = 0; i < 200 && NetLoad(QSSocketGetSocket(object)->valid); ++i)
        Sleep(10);
    return !NetLoad(QSSocketGetSocket(object)->valid);
}

struct Connected
{
    // Declared first, so that it is already listening when the constructor body reads its port,
    // and is closed last, after both ends of the connection.
    LoopbackListener listener;
    QSSocket* object = nullptr;
    int peer = -1;
    Connected()
    {
        object = QSSocketCreate("127.0.0.1", listener.port, "test");
        QSSocketConnect(object);
        peer = listener.Accept();
    }
    ~Connected()
    {
        QSSocketDestroy(object);
        close(peer);
    }
};
} // namespace

TEST(Safesock, ReceiveErrorsAreKept)
{
    // What the peer sends arrives; its orderly close and its reset each leave the I/O error.
    struct Case
    {
        const char* what;
        bool reset;
        int result;
        int error;
    };
    for (const Case& c : {Case{"closed", false, 0, 0}, Case{"reset", true, -1, ECONNRESET}})
    {
        LoopbackListener listener;
        SafesockSocket* s = SafesockConnectBlocking("127.0.0.1", listener.port, nullptr, nullptr, "test");
        ASSERT_NE(s, nullptr) << c.what;
        const int peer = listener.Accept();
        sSend(peer, {'h', 'i'});
        char buffer[8];
        std::int32_t state = -1, error = -1;
        // Both bytes must be read before the peer closes, because a reset can discard data that is
        // still waiting and the test would then miss them.
        ASSERT_EQ(SafesockRecv(s, buffer, sizeof buffer), 2) << c.what;
        SafesockGetCounters(s, &state, &error);
        EXPECT_EQ(state, SAFESOCK_OK) << c.what;
        if (c.reset)
        {
            // Lingering switched on with a time of zero makes close send a reset instead of an
            // orderly end, so the next receive gives -1 with ECONNRESET and not 0.
            const linger now{1, 0};
            setsockopt(peer, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        close(peer);
        EXPECT_EQ(SafesockRecv(s, buffer, sizeof buffer), c.result) << c.what;
        SafesockGetCounters(s, &state, &error);
        EXPECT_EQ(state, SAFESOCK_ERR_IO) << c.what;
        // An orderly close is reported by a receive of 0, which sets no system error, so the error
        // code is compared for the reset alone.
        if (c.reset)
        {
            EXPECT_EQ(error, c.error) << c.what;
        }
        SafesockClose(s);
    }
    LoopbackListener gone;
    const std::uint16_t port = gone.port;
    close(gone.fd);
    // The descriptor was closed by hand. With -1 here the destructor cannot close the same number
    // again after the system has given it to another socket.
    gone.fd = -1;
    EXPECT_EQ(SafesockConnectBlocking("127.0.0.1", port, nullptr, nullptr, "test"), nullptr) << "nothing listens";
}

TEST(QSSocket, SendPutsTheLengthPrefixOnTheWire)
{
    Connected c;
    ASSERT_NE(QSSocketGetSocket(c.object), nullptr);
    const std::uint8_t payload[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(QSSocketSend(c.object, payload, 5), 5);
    std::uint8_t wire[16] = {};
    ASSERT_EQ(recv(c.peer, wire, 7, MSG_WAITALL), 7);
    // The prefix is two bytes, low byte first, and counts itself: 2 + 5 = 7. The value returned by
    // the send counts the payload alone, 5.
    const std::uint8_t expected[7] = {0x07, 0x00, 1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(wire, expected, 7), 0);
}

TEST(QSSocket, ReceivesWholeMessagesInOrderAndDropsOversizedOnes)
{
    Connected c;
    // Lengths 4, 3 and 5 include their prefixes, so the payloads are "ab", "c" and three bytes of
    // which just 'd' has arrived.
    sSend(c.peer, {0x04, 0x00, 'a', 'b', 0x03, 0x00, 'c', 0x05, 0x00, 'd'}); // two whole, one split
    std::uint8_t buffer[64];
    ASSERT_EQ(sReceive(c.object, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::memcmp(buffer, "ab", 2), 0);
    ASSERT_EQ(sReceive(c.object, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'c');
    // Still incomplete; had its first byte come out as a message, the next one would not be "def".
    EXPECT_EQ(QSSocketReceive(c.object, buffer, sizeof buffer), 0);
    sSend(c.peer, {'e', 'f'});
    ASSERT_EQ(sReceive(c.object, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::memcmp(buffer, "def", 3), 0);

    sSend(c.peer, {0x05, 0x00, 'x', 'y', 'z', 0x03, 0x00, 'w'});
    // Too big for the buffer: the first message out is lost, and none comes before it.
    int first = 0;
    // A dropped message and an empty queue both return 0, so the overflow flag tells them apart.
    // The payload "xyz" needs 3 bytes and the buffer offers 2; the whole message is taken off,
    // which leaves "w" properly framed for the next receive.
    for (int i = 0; i < 2000 && !first && !c.object->queue.overflow; ++i)
    {
        first = QSSocketReceive(c.object, buffer, 2);
        Sleep(1);
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(c.object->queue.overflow, 1);
    ASSERT_EQ(sReceive(c.object, buffer, 2), 1);
    EXPECT_EQ(buffer[0], 'w');
}

TEST(QSSocket, FilterConsumesWhatItClaims)
{
    Connected c;
    QSSocketSetUserData(
        c.object,
        [](const std::uint8_t* p, int, void* user)
        {
        // Returning 0 lets the message go on to the queue, and returning 1 consumes it. So 'f'
        // raises the counter and vanishes, while 'k' is the first message the receiver sees.
        if (p[0] != 'f')
            return 0;
        ++*static_cast<int*>(user);
        return 1;
        },
        new int(0));
    sSend(c.peer, {0x03, 0x00, 'f', 0x03, 0x00, 'k'});
    std::uint8_t buffer[8];
    ASSERT_EQ(sReceive(c.object, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'k');
    EXPECT_EQ(*static_cast<int*>(c.object->filterUser), 1);
    delete static_cast<int*>(c.object->filterUser);
}

TEST(QSSocket, HostileLengthsEndTheConnection)
{
    // Lengths 1 and 0 are smaller than the prefix they must include, and the bytes 0x64, 0x20 read
    // as 0x2064 = 8292. No body follows any of them: the prefix by itself ends the connection.
    for (std::vector<std::uint8_t> bad : {std::vector<std::uint8_t>{0x01, 0x00}, {0x00, 0x00}, {0x64, 0x20}})
    {
        Connected c;
        sSend(c.peer, bad);
        EXPECT_TRUE(sWaitInvalid(c.object));
        std::uint8_t buffer[8];
        EXPECT_EQ(QSSocketReceive(c.object, buffer, sizeof buffer), 0);
        EXPECT_EQ(QSSocketSend(c.object, "x", 1), QS_SEND_NO_CONNECTION);
    }
}

TEST(QSSocket, LargestMessageIsDelivered)
{
    Connected c;
    // The largest accepted total is one below QS_MESSAGE_LIMIT. Taking off the two prefix bytes
    // leaves QS_MAX_PAYLOAD, the count the receiver must report.
    std::vector<std::uint8_t> message(QS_MESSAGE_LIMIT - 1, 0x5A);
    message[0] = (QS_MESSAGE_LIMIT - 1) & 0xFF;
    message[1] = (QS_MESSAGE_LIMIT - 1) >> 8;
    sSend(c.peer, message);
    std::vector<std::uint8_t> buffer(QS_MESSAGE_LIMIT);
    EXPECT_EQ(sReceive(c.object, buffer.data(), static_cast<int>(buffer.size())), QS_MAX_PAYLOAD);
    EXPECT_EQ(QSSocketGetSocket(c.object)->valid, 1);
}

TEST(QSSocket, PeerCloseEndsTheConnection)
{
    Connected c;
    close(c.peer);
    c.peer = -1;
    EXPECT_TRUE(sWaitInvalid(c.object));
}

TEST(Safesock, ConnectSendAndClose)
{
    LoopbackListener listener;
    SafesockSocket* s = SafesockConnectBlocking("127.0.0.1", listener.port, nullptr, nullptr, "test");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->valid, 1);
    const int peer = listener.Accept();
    EXPECT_EQ(SafesockSend(s, "hello", 5), 5);
    char got[8] = {};
    EXPECT_EQ(recv(peer, got, 5, MSG_WAITALL), 5);
    EXPECT_STREQ(got, "hello");
    // With the closing flag set by hand, sending and receiving both give 0 although the peer is
    // still connected.
    s->closing = 1;
    EXPECT_EQ(SafesockSend(s, "x", 1), 0);
    EXPECT_EQ(SafesockRecv(s, got, 1), 0);
    SafesockClose(s);
    close(peer);

    // Nothing listens on a port we just closed.
    std::uint16_t port;
    {
        LoopbackListener gone;
        port = gone.port;
    }
    EXPECT_EQ(SafesockConnectBlocking("127.0.0.1", port, nullptr, nullptr, "test"), nullptr);
}

TEST(Safesock, AddressText)
{
    const char* dotted = "127.0.0.1";
    // EXPECT_EQ compares the pointers: a dotted address comes back as the very same string,
    // without a copy. The host name below is compared by its text instead.
    EXPECT_EQ(SafesockResolveHost(dotted), dotted);
    EXPECT_STREQ(SafesockResolveHost("localhost"), "127.0.0.1");
    EXPECT_STREQ(SafesockIpToText(htonl(0x7F000001)), "127.0.0.1");
}
