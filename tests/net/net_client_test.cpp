// The client's stream: plain packets until the connect info, then Huffman frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "net/huffman.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "platform/clock.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The client side in process with its own connect info drained, and a stream of our own.
class ClientStream : public testing::Test
{
  protected:
    // Every test starts from the same state: the default code in force, an initialised client with
    // empty queues, and a stream of all zeros, meaning plain mode with nothing pending.
    void SetUp() override
    {
        HuffmanInit();
        ASSERT_NE(NetClientInit(NET_MODE_IN_PROCESS, nullptr), 0);
        std::uint8_t b[8];
        // Init itself queues a two-byte system packet. If it stayed there, the first test's own
        // system pop would return this one instead.
        ASSERT_EQ(NetClientPopSystemPacket(b, sizeof b), 2);
        std::memset(&stream, 0, sizeof stream);
    }
    void TearDown() override
    {
        // The Huffman code is shared by the whole process and some tests replace it through a
        // connect info, so the default is put back for whoever runs next.
        NetClientShutdown();
        HuffmanInit();
    }
    // Holds the packet lock around NetClientFeed. The result is -1 when the stream is refused; for
    // complete packets it is their plain size, so a frame counts with its decompressed length.
    int Feed(const Bytes& bytes)
    {
        EnterCriticalSection(NetGetPacketLock());
        const int r = NetClientFeed(&stream, bytes.data(), static_cast<int>(bytes.size()));
        LeaveCriticalSection(NetGetPacketLock());
        return r;
    }
    // Compresses with whichever code is current at the time of the call, so a test that installs a
    // table must build its frames afterwards.
    static Bytes Frame(const Bytes& message)
    {
        std::uint8_t frame[NET_MAX_FRAME];
        const int n = NetServerBuildFrame(message.data(), static_cast<int>(message.size()), frame);
        return Bytes(frame, frame + n);
    }
    // Pops one game packet. A negative result becomes an empty vector, so empty means that nothing
    // was waiting.
    static Bytes Game()
    {
        Bytes b;
        b.resize(NET_MAX_PACKET);
        const int n = NetClientPopGamePacket(b.data(), NET_MAX_PACKET);
        b.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return b;
    }
    NetClientStream stream;
};

} // namespace

TEST_F(ClientStream, ConnectInfoSwitchesToFramesAtTheNextReceive)
{
    EXPECT_EQ(Feed({0xAF, 0x01, 0x02}), 3); // 0x02 in the same receive is still plain
    EXPECT_EQ(stream.framed, 1);
    std::uint8_t b[8];
    EXPECT_EQ(NetClientPopSystemPacket(b, sizeof b), 2);
    EXPECT_EQ(Game(), Bytes{0x02});

    const Bytes message = {0x01, 1, 2, 3, 4, 5, 6, 7};
    Bytes frame = Frame(message);
    // The header counts itself: the value is the size of the whole frame, not of the compressed
    // part.
    ASSERT_EQ(frame[0], frame.size());
    // Nothing is decompressed before the whole frame is there.
    EXPECT_EQ(Feed(Bytes(frame.begin(), frame.begin() + 2)), 2);
    EXPECT_TRUE(Game().empty());
    // The first part returned 2, the raw bytes taken in; the part that completes the frame returns
    // 8, the length of the decompressed message.
    EXPECT_EQ(Feed(Bytes(frame.begin() + 2, frame.end())), 8);
    EXPECT_EQ(Game(), message);
}

TEST_F(ClientStream, FrameHeaderLengths)
{
    ASSERT_EQ(Feed({0xAF, 0x01}), 2);
    // One header byte plus one code byte gives 2. The code byte is copied from the frame itself,
    // so only the header and the total size are checked here.
    EXPECT_EQ(Frame({0x02}), (Bytes{0x02, Frame({0x02})[1]}));
    // Frames of 239 and 241 bytes: runs of one-byte packets whose code is 238 or 239 bytes.
    for (const auto& [code, header] : {std::pair{238, Bytes{0xEF}}, std::pair{239, Bytes{0xF0, 0xF1}}})
    {
        // The header form changes between these two sizes. 238 code bytes plus one header byte
        // make 239, or 0xEF, the largest one-byte header. 239 code bytes need two header bytes,
        // making 241, or 0x0F1: the high four bits go into 0xF0 and the rest is 0xF1. A total of
        // 240 therefore never occurs.
        Bytes found;
        std::mt19937 rng(static_cast<unsigned>(code));
        // The compressed size cannot be chosen directly, so random messages are tried until one
        // hits it exactly. Seeding with the wanted size makes the search repeatable.
        for (int attempt = 0; attempt < 20000 && found.empty(); ++attempt)
        {
            Bytes m(1 + rng() % NET_MAX_PACKET);
            for (auto& b : m)
                b = static_cast<std::uint8_t>(std::array{0x02, 0x04, 0x05, 0x06, 0x4F}[rng() % 5]);
            std::uint8_t packed[NET_MAX_COMPRESSED];
            if (HuffmanCompress(packed, sizeof packed, m.data(), m.size()) == static_cast<std::size_t>(code))
                found = m;
        }
        ASSERT_FALSE(found.empty()) << code;
        const Bytes f = Frame(found);
        EXPECT_EQ(Bytes(f.begin(), f.begin() + static_cast<long>(header.size())), header);
        EXPECT_EQ(f.size(), static_cast<std::size_t>(code) + header.size());
        EXPECT_EQ(Feed(f), static_cast<int>(found.size()));
        std::size_t got = 0;
        // Each byte of the message is a packet of its own, so the number of pops must equal the
        // message length.
        while (!Game().empty())
            ++got;
        EXPECT_EQ(got, found.size());
    }
}

TEST_F(ClientStream, PongCarriesTheReceiveTick)
{
    Bytes pong(33, 0);
    pong[0] = SCMD_PONG;
    // Read before the feed so that the stamped tick cannot be earlier. The unsigned subtraction
    // below stays right when the counter wraps: from 0xFFFFFFFE to 3 is 5.
    const DWORD before = GetTickCount();
    ASSERT_EQ(Feed(pong), 33);
    const Bytes got = Game();
    ASSERT_EQ(got.size(), 33u);
    DWORD tick = 0;
    // The tick lies at offset 13, which is not aligned for a DWORD, hence the copy.
    std::memcpy(&tick, got.data() + 13, 4);
    EXPECT_LE(static_cast<DWORD>(tick - before), 1000u);
}

TEST_F(ClientStream, ServerCodeTableReplacesTheCode)
{
    // Two bytes of packet head and 128 of table. Each table byte holds two lengths of four bits,
    // stored less one, so 0x77 is 8 and 8, and 128 bytes cover all 256 symbols.
    Bytes info(130, 0x77); // every code length 8: a complete code
    info[0] = 0xAF;
    info[1] = 0x81;
    ASSERT_EQ(Feed(info), 130);
    EXPECT_EQ(stream.framed, 1);
    for (int i = 0; i < HUFFMAN_SYMBOLS; ++i)
        EXPECT_EQ(HuffmanGetLengths()[i], 8);
    const Bytes message = {0x01, 9, 9, 9, 9, 9, 9, 9};
    const Bytes frame = Frame(message);
    // Eight symbols of 8 bits give 8 bytes, plus one header byte.
    EXPECT_EQ(frame.size(), 9u);
    EXPECT_EQ(Feed(frame), 8);
    EXPECT_EQ(Game(), message);
}

TEST_F(ClientStream, UnusableCodeTableKeepsTheCurrentCode)
{
    Bytes info(130, 0x77);
    info[0] = 0xAF;
    info[1] = 0x81;
    // The low four bits are 15, and 15 + 1 = 16 is longer than HuffmanBuildTree accepts. The
    // packet is still consumed whole; only its table is dropped.
    info[2] = 0x7F; // a length of 16
    ASSERT_EQ(Feed(info), 130);
    EXPECT_EQ(std::memcmp(HuffmanGetLengths(), HuffmanGetDefaultLengths(), HUFFMAN_SYMBOLS), 0);
}

TEST_F(ClientStream, MalformedStreamsEndTheConnection)
{
    struct Case
    {
        const char* name;
        bool framed;
        Bytes bytes;
    };
    Bytes unterminated(NET_MAX_PACKET, 'x');
    unterminated[0] = 0x26;
    // In a two-byte header the low four bits of the first byte are the high part of the size: 0xF4
    // 0x0B is 0x40B, or 1035, one above the limit. 240 and 12 are refused because a two-byte
    // header starts at 241. The last case is framed correctly and fails only once its contents are
    // decoded.
    const std::vector<Case> cases = {
        {"id without length", false, {23}},          {"id above the table", false, {0xC0}},
        {"computed length 0", false, {0x3E, 0x00}},  {"516 bytes unmeasured", false, unterminated},
        {"frame length 0", true, {0x00, 0x00}},      {"frame length 1", true, {0x01, 0x55}},
        {"two-byte header 240", true, {0xF0, 0xF0}}, {"two-byte header 12", true, {0xF0, 0x0C}},
        {"frame above 1034", true, {0xF4, 0x0B}},    {"frame decoding to an unknown id", true, Frame({23})},
    };
    for (const auto& c : cases)
    {
        // A fresh stream and a restarted client for each case keep one refusal from causing the
        // next.
        std::memset(&stream, 0, sizeof stream);
        stream.framed = c.framed;
        EXPECT_EQ(Feed(c.bytes), -1) << c.name;
        NetClientShutdown();
        ASSERT_NE(NetClientInit(NET_MODE_IN_PROCESS, nullptr), 0);
    }
    // A frame whose code decodes to more than the receive buffer holds gives nothing.
    std::memset(&stream, 0, sizeof stream);
    stream.framed = 1;
    const std::uint8_t* lengths = HuffmanGetLengths();
    // The symbol with the shortest code packs the most output into a frame, which lets one frame
    // of legal size expand past the receive buffer.
    const auto shortest =
        static_cast<std::uint8_t>(std::min_element(lengths, lengths + HUFFMAN_SYMBOLS) - lengths);
    Bytes zeros(NET_RECEIVE_BUFFER + 1, shortest);
    std::uint8_t packed[NET_MAX_FRAME];
    const std::size_t n = HuffmanCompress(packed, sizeof packed, zeros.data(), zeros.size());
    ASSERT_GT(n, 0u);
    ASSERT_LT(n + 2, static_cast<std::size_t>(NET_MAX_FRAME));
    Bytes frame;
    // Same rule as in FrameHeaderLengths: one header byte while the total stays within 239,
    // otherwise two.
    const int f = static_cast<int>(n) + (n + 1 <= 239 ? 1 : 2);
    if (f <= 239)
        frame.push_back(static_cast<std::uint8_t>(f));
    else
        frame = {static_cast<std::uint8_t>(0xF0 | (f >> 8)), static_cast<std::uint8_t>(f & 0xFF)};
    frame.insert(frame.end(), packed, packed + n);
    // The result is 0 and not -1: HuffmanDecompress gives 0 when its output does not fit, and
    // unlike the cases above this does not end the connection.
    EXPECT_EQ(Feed(frame), 0);
}

TEST_F(ClientStream, OneReceiveIsBounded)
{
    // More than one receive's chunk, even of whole one-byte packets, is refused unread.
    EXPECT_EQ(Feed(Bytes(NET_RECEIVE_CHUNK + 1, 0x02)), -1);
    // Refusal covers the whole receive: not even the packets that would have fitted are queued.
    // The next line shows that the limit itself is still accepted.
    EXPECT_TRUE(Game().empty());
    EXPECT_EQ(Feed(Bytes(NET_RECEIVE_CHUNK, 0x02)), NET_RECEIVE_CHUNK);
    // A receive that would not fit beside the frames already pending is refused, not copied.
    std::memset(&stream, 0, sizeof stream);
    stream.framed = 1;
    // Leaves room for 4 bytes, so the 8 fed next cannot fit; pending must come out unchanged.
    stream.pending = NET_FRAME_BUFFER - 4;
    EXPECT_EQ(Feed(Bytes(8, 0x05)), -1);
    EXPECT_EQ(stream.pending, NET_FRAME_BUFFER - 4);
}

// A plain TEST, because the fixture would already have initialised the client before the first
// send.
TEST(NetClient, SendBeforeInitAndAfterShutdownFails)
{
    const std::uint8_t command[5] = {0x01, 0, 0, 0, 0};
    NetSetMode(NET_MODE_REMOTE);
    EXPECT_EQ(NetSendToServer(5, 1, command), 0);
    EXPECT_EQ(NetClientIsConnected(), 0);
    ASSERT_NE(NetClientInit(NET_MODE_IN_PROCESS, nullptr), 0);
    EXPECT_EQ(NetClientStartReceiveThread(), NET_START_READY);
    NetClientShutdown();
    // The client was initialised for in-process mode in between, so remote mode is selected again
    // to repeat the first check after a shutdown.
    NetSetMode(NET_MODE_REMOTE);
    EXPECT_EQ(NetSendToServer(5, 1, command), 0);
}
