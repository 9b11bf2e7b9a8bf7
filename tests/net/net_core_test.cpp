// Packet lengths of both directions, the client-packet check and the lists.
#include <gtest/gtest.h>

#include <vector>

#include "net/net_client.h"
#include "net/net_core.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// One row of a table. The server test compares length only where result is not 0, while the client
// test reads result as a NET_CHECK value and compares length in every row, so a refused client row
// needs its true measured length too.
struct LengthCase
{
    const char* name;
    Bytes data;
    int result;
    int length;
};

// Brings head to exactly total bytes. The padding 0x41 is not zero, so a padded text has no
// terminator until a row adds one, which is what "chat unterminated" rests on.
Bytes sWithTail(Bytes head, std::size_t total)
{
    head.resize(total, 0x41);
    return head;
}

// Takes the left side by value and returns the joined copy, so a row can put terminators after the
// padding of sWithTail.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(NetCore, ServerPacketLengths)
{
    Bytes code(130, 0x11);
    code[0] = 0xAF;
    code[1] = 0x81;
    // Lengths in the packets are little-endian. In the AE rows FD 01 is 509 and gives 509 + 3
    // header bytes = 512, while FE 01 is 510 and counts as no payload at all, leaving 3. The empty
    // chat is its 10 fixed bytes and two terminators, 12 in all.
    const std::vector<LengthCase> cases = {
        {"fixed", {0x01}, 1, 8},
        {"no id", {23}, 0, 0},
        {"no id 43", {43}, 0, 0},
        {"no id 173", {173}, 0, 0},
        {"no id 177", {177}, 0, 0},
        {"above table", {181}, 0, 0},
        {"connect info mode 0", {0xAF, 0x00}, 1, 2},
        {"connect info 0x81", code, 1, 130},
        {"connect info short", {0xAF}, 0, 0},
        {"reserved AE 510", {0xAE, 0xFE, 0x01}, 1, 3},
        {"reserved AE 509", {0xAE, 0xFD, 0x01}, 1, 512},
        {"skill list 10", sWithTail({0x94, 10}, 9), 1, 36},
        {"skill list short", sWithTail({0x94, 10}, 8), 0, 0},
        {"chat empty", sWithTail({0x26}, 10) + Bytes{0, 0}, 1, 12},
        {"chat unterminated", sWithTail({0x26}, 12), 0, 0},
        {"position list", sWithTail({0x16, 0x20, 0x00}, 13), 1, 32},
        {"position list zero", sWithTail({0x16, 0x00, 0x00}, 13), 0, 0},
        {"char chunk", sWithTail({0xB3, 5}, 8), 1, 12},
    };
    for (const auto& c : cases)
    {
        int length = 0;
        EXPECT_EQ(NetServerPacketLength(c.data.data(), c.data.size(), &length), c.result) << c.name;
        if (c.result)
        {
            EXPECT_EQ(length, c.length) << c.name;
        }
    }
    int length = 0;
    // The pointer still leads to a valid packet, so the 0 has to come from the size alone.
    EXPECT_EQ(NetServerPacketLength(code.data(), 0, &length), 0);
}

TEST(NetCore, EveryComputedLengthWaitsForItsWholeHeader)
{
    // Each packet whose length is read from its own bytes, cut one byte before the last byte its
    // rule reads: a length taken from beyond the bytes present would misalign the stream.
    struct Header
    {
        std::uint8_t id;
        std::size_t bytes; // what the rule reads before it knows the length
    };
    const Header server[] = {{0x16, 13}, {0x3E, 2}, {0x5B, 34}, {0x94, 9}, {0x9C, 3}, {0x9D, 3}, {0xA6, 4},
                             {0xA8, 7},  {0xAA, 7}, {0xAC, 13}, {0xAE, 3}, {0xAF, 2}, {0xB3, 8}};
    for (const Header& h : server)
    {
        // The filler is 1 and not 0 because a length field of zero is refused for some packets:
        // 0x16 reads 0x0101 = 257 here, but with zeros it would fail like "position list zero".
        Bytes whole(h.bytes, 0x01);
        whole[0] = h.id;
        int length = 0;
        EXPECT_EQ(NetServerPacketLength(whole.data(), whole.size(), &length), 1) << int(h.id);
        EXPECT_GT(length, 0) << int(h.id);
        // The cut is a copy, so the dropped byte is absent from the vector and not merely hidden
        // by a smaller size.
        const Bytes cut(whole.begin(), whole.end() - 1);
        EXPECT_EQ(NetServerPacketLength(cut.data(), cut.size(), &length), 0) << "cut " << int(h.id);
    }
    Bytes chat = sWithTail({0x26}, 10) + Bytes{0, 0};
    int length = 0;
    // The whole chat has 12 bytes. Nine end inside the 10 fixed ones; eleven include the first
    // text's terminator at index 10 but not the second's at index 11.
    EXPECT_EQ(NetServerPacketLength(chat.data(), 9, &length), 0) << "chat cut in its fixed part";
    EXPECT_EQ(NetServerPacketLength(chat.data(), 11, &length), 0) << "chat cut in its second text";

    const Header client[] = {{0x66, 3}, {0x6C, 6}};
    for (const Header& h : client)
    {
        Bytes whole(h.bytes, 0x01);
        whole[0] = h.id;
        int measured = 0;
        EXPECT_GT(NetClientPacketLength(whole.data(), whole.size(), &measured), 0) << int(h.id);
        EXPECT_EQ(NetClientPacketLength(whole.data(), whole.size() - 1, &measured), 0) << "cut " << int(h.id);
    }
    // Three leading bytes, "a" and "b" with their terminators, and a last count byte of 0 make 3 +
    // 2 + 2 + 1 = 8. Every shorter piece, from 1 to 7 bytes, must give 0.
    const Bytes message = {0x15, 0, 0, 'a', 0, 'b', 0, 0};
    int measured = 0;
    EXPECT_EQ(NetClientPacketLength(message.data(), message.size(), &measured), 8);
    for (std::size_t cut = 1; cut < message.size(); ++cut)
        EXPECT_EQ(NetClientPacketLength(message.data(), cut, &measured), 0) << "chat cut at " << cut;
}

TEST(NetCore, ClientPacketLengthsAndCheck)
{
    // The chat's last byte is a signed count added to the length. With two empty texts the base is
    // 6: 0xFF is -1 and gives 5, 0x80 is -128 and would give -122, so it is invalid. In "chat
    // strings" 3 + 3 + 2 + 1 plus a count of 2 gives 11. A length can be measured before all its
    // bytes are there: "noop 66 long" holds 3 bytes and measures 509 + 3 = 512.
    const std::vector<LengthCase> cases = {
        // result here is the check's answer, length the measured length (0: not measurable)
        {"game command", sWithTail({0x01}, 5), NET_CHECK_QUEUE, 5},
        {"incomplete", {0x01, 2}, NET_CHECK_MORE, 5},
        {"host message", {0x70}, NET_CHECK_QUEUE_WEIGHTED, 1},
        {"no length id 0", {0x00}, NET_CHECK_INVALID, 0},
        {"invalid id", {0x71}, NET_CHECK_INVALID, 0},
        {"id 255", Bytes(16, 0xFF), NET_CHECK_INVALID, 16},
        {"chat empty", {0x15, 0, 0, 0, 0, 0}, NET_CHECK_QUEUE, 6},
        {"chat signed count", {0x15, 0, 0, 0, 0, 0xFF}, NET_CHECK_QUEUE, 5},
        {"chat negative", {0x15, 0, 0, 0, 0, 0x80}, NET_CHECK_INVALID, 0},
        {"chat no count", {0x15, 0, 0, 0, 0}, NET_CHECK_MORE, 0},
        {"chat strings", {0x14, 0, 0, 'a', 'b', 0, 'c', 0, 2, 9, 9}, NET_CHECK_QUEUE, 11},
        {"noop 66 cap", {0x66, 0xFE, 0x01}, NET_CHECK_QUEUE, 3},
        {"noop 66 long", {0x66, 0xFD, 0x01}, NET_CHECK_MORE, 512},
        {"save chunk", sWithTail({0x6C, 3}, 10), NET_CHECK_QUEUE_WEIGHTED, 10},
        {"empty", {}, NET_CHECK_MORE, 0},
    };
    for (const auto& c : cases)
    {
        // The outputs start at -7, a value no row expects, so one that the check leaves unwritten
        // cannot pass as a correct 0.
        int length = -7, skip = -7, queue = -7, weight = -7;
        // Client 1 is in a game (its value is not 0).
        const int check =
            NetServerValidatePacket(c.data.data(), c.data.size(), &length, &skip, &queue, &weight, 1, 7, 0);
        EXPECT_EQ(check, c.result) << c.name;
        int measured = 0;
        EXPECT_EQ(NetClientPacketLength(c.data.data(), c.data.size(), &measured), c.length) << c.name;
        if (check == NET_CHECK_QUEUE || check == NET_CHECK_QUEUE_WEIGHTED)
        {
            EXPECT_EQ(length, c.length) << c.name;
            EXPECT_EQ(skip, 0);
            EXPECT_EQ(weight, NET_SPAM_WEIGHT);
            EXPECT_EQ(queue, check == NET_CHECK_QUEUE ? 1 : 0) << c.name;
        }
    }
    // A game command of a remote connection in no game is stray; the local client's is not,
    // and a host message is queued whatever the connection's state.
    const Bytes walk = sWithTail({0x01}, 5), one = {0x0B}, join = {0x70};
    // A sender and its packet. A value of 0 means that the connection is in no game, and id 0 is
    // the local client.
    struct Who
    {
        const Bytes* packet;
        std::int32_t id;
        std::uint32_t value;
        int result;
    };
    for (const Who& w : {Who{&walk, 3, 0, NET_CHECK_STRAY}, Who{&one, 3, 0, NET_CHECK_STRAY},
                         Who{&one, 0, 0, NET_CHECK_QUEUE}, Who{&join, 3, 0, NET_CHECK_QUEUE_WEIGHTED}})
    {
        int length = 0, skip = 0, queue = 0, weight = 0;
        EXPECT_EQ(NetServerValidatePacket(w.packet->data(), w.packet->size(), &length, &skip, &queue, &weight,
                                          w.id, w.value, 0),
                  w.result)
            << int((*w.packet)[0]) << " from " << w.id;
        EXPECT_EQ(weight, NET_SPAM_WEIGHT);
        // Length and weight are filled in for a stray packet as well, not only for a queued one.
        EXPECT_EQ(length, static_cast<int>(w.packet->size()));
    }
    // A length above the packet limit is refused however many bytes are there.
    Bytes tooLong = sWithTail({0x15, 0, 0}, 403) + Bytes{0} + Bytes(200, 'b') + Bytes{0, 0};
    // The packet has 403 + 1 + 200 + 1 + 1 = 606 bytes, all present, so waiting for more is no
    // possible answer. The connection's value is 0, yet the result is invalid and not stray.
    int length = 0, skip = 0, queue = 0, weight = 0;
    EXPECT_EQ(NetServerValidatePacket(tooLong.data(), tooLong.size(), &length, &skip, &queue, &weight, 1, 0, 0),
              NET_CHECK_INVALID);
}

TEST(NetCore, PopCutsToTheBufferAndHoldsInDelayedMode)
{
    ASSERT_NE(NetClientInit(NET_MODE_IN_PROCESS, nullptr), 0);
    std::uint8_t buffer[NET_MAX_PACKET];
    ASSERT_EQ(NetClientPopSystemPacket(buffer, sizeof buffer), 2); // the local connect info
    EXPECT_EQ(buffer[0], 0xAF);
    EXPECT_EQ(buffer[1], 0x00);

    // The test appends to the game list directly, so it must hold the packet lock itself, and it
    // lets go before it pops.
    EnterCriticalSection(NetGetPacketLock());
    Bytes big(NET_MAX_PACKET, 0x33);
    big[0] = 0x01;
    NetAppendPacket(NetGetGameList(), big.data(), NET_MAX_PACKET, 0);
    LeaveCriticalSection(NetGetPacketLock());
    std::uint8_t small[512] = {};
    // The return value is the packet's size. The pop takes the packet off the list as a whole: the
    // second call finds nothing and gives -1, never a remainder.
    EXPECT_EQ(NetClientPopGamePacket(small, sizeof small), NET_MAX_PACKET);
    EXPECT_EQ(small[511], 0x33);
    EXPECT_EQ(NetClientPopGamePacket(small, sizeof small), -1);
    NetClientShutdown();

    // The delayed mode shows a packet only after the hold; the tick is ignored otherwise.
    const DWORD queued = GetTickCount();
    // The tick was read before the init that queues the connect info, so the time measured at the
    // end can only be longer than the real hold and the check cannot fail by rounding the start.
    ASSERT_NE(NetClientInit(NET_MODE_IN_PROCESS_DELAYED, nullptr), 0);
    EXPECT_EQ(NetClientPopSystemPacket(buffer, sizeof buffer), -1);
    int popped = -1;
    // The unsigned difference stays right when the tick count wraps. The 5000 ms only bound a
    // failing run.
    for (DWORD start = GetTickCount(); popped < 0 && GetTickCount() - start < 5000; Sleep(1))
        popped = NetClientPopSystemPacket(buffer, sizeof buffer);
    EXPECT_EQ(popped, 2);
    EXPECT_GE(GetTickCount() - queued, NET_HOLD_MS) << "shown before its hold";
    NetClientShutdown();
    EXPECT_EQ(NetClientPopSystemPacket(buffer, sizeof buffer), -1);
}
