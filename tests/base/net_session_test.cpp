// The network session core: checksums, headers, packets for the local player,
// the dump log's format, and a shutdown that finds nothing to do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/event.h"
#include "base/log.h"
#include "base/net_session.h"
#include "base/registry.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace
{
// Twelve bytes, with 16-bit fields low byte first: checksum 0 until it is stored, length 12,
// sequence 5, ack 3, then type, subtype 0, player 2 and flags. Tests that add or drop bytes must
// adjust the length and checksum themselves if they want them to match.
std::vector<std::uint8_t> sHeaderOnly() { return {0, 0, 12, 0, 5, 0, 3, 0, TYPE_MESSAGE, 0, 2, MF_ACK}; }

// Lines begin with a stamp "m/d hh:mm:ss.mmm" and two blanks; dump rows with as many blanks.
std::string sWithoutStamps(const std::string& text)
{
    constexpr std::size_t kStampWidth = 20;
    std::string out;
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t end = text.find('\n', at);
        // The line feed stays with its line, and a last line without one runs to the end of the
        // text, so each pass moves forward and the loop ends.
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        // The first double blank closes the stamp. In "3/12 09:05:03.007    Seq" it is at 17, so
        // 19 characters go and the line's own indent of two stays. The slash has to come before
        // the gap, which leaves ordinary text with a double blank untouched.
        const std::size_t gap = line.find("  ");
        if (!line.empty() && line[0] != ' ' && gap != std::string::npos && line.find('/') < gap)
            line.erase(0, gap + 2);
        else if (line.compare(0, kStampWidth, std::string(kStampWidth, ' ')) == 0)
            line.erase(0, kStampWidth);
        out += line;
        at = end;
    }
    return out;
}

// The dump log in a scratch folder, named through its preference.
class NetDumpTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The old value is copied, since the pointer from getenv may not survive the setenv below.
        // hadOld_ keeps a variable that was set but empty apart from one that was not set.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        ZRegFreeAll();
        char marker[EMU_WIN_PATH_SIZE];
        ASSERT_EQ(FSSpecToWinPath(marker, sizeof marker, "", logs_.path().c_str()), MAC_NO_ERR);
        ASSERT_TRUE(ZRegSaveString(ZNET_DUMP_PREF_KEY, ZNET_DUMP_PREF_VALUE, 0,
                                   (std::string(marker) + "dump.log").c_str()));
        // Any dump log opened earlier is dropped after the preference has been stored, so the next
        // dump looks the name up again and finds the scratch file.
        ZNetResetDumpLog();
        ZNetSetPacketDump(TRUE);
    }
    void TearDown() override
    {
        // The log is let go before the preferences are freed and before the temporary folders,
        // which are members, disappear with the fixture.
        ZNetResetDumpLog();
        ZRegFreeAll();
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // The log's lines without their time stamps.
    std::string Lines()
    {
        // Resetting closes the dump log, so buffered lines are in the file before it is read. A
        // later dump in the same test would have to open it again.
        ZNetResetDumpLog();
        std::ifstream in(logs_.file("dump.log"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return sWithoutStamps(s.str());
    }

    // The fixture is built anew for each test, so each one starts with an empty log folder and its
    // own preferences.
    TempDir config_, logs_;
    std::string old_;
    bool hadOld_ = false;
};

const std::string kDashes(60, '-');
} // namespace

TEST(NetSession, ChecksumKnownValueAndCoverage)
{
    // From the last byte to the first: s1 = 2 then 3, s2 = 2 then 5.
    const std::uint8_t two[] = {1, 2};
    // The result agrees with a pair of check bytes made from the sums s1 = 3 and s2 = 5: 255 - (3
    // + 5) = 247, or 0xF7, in the high byte, and 255 - (3 + 247) = 5 in the low byte.
    EXPECT_EQ(ZNetChecksum(two, 2), 0xF705);
    EXPECT_EQ(ZNetChecksum(nullptr, 0), 0xFFFF ^ 0x0000);

    std::vector<std::uint8_t> packet = sHeaderOnly();
    ZNetStoreChecksum(packet.data(), packet.size());
    const std::uint16_t stored = static_cast<std::uint16_t>(packet[0] | packet[1] << 8);
    // The checksum covers what follows its own two bytes, so a 12-byte packet is summed from
    // offset 2 over 10 bytes.
    EXPECT_EQ(stored, ZNetChecksum(packet.data() + 2, 10));
    for (std::size_t i = 0; i < ZNET_HEADER_SIZE; ++i)
    {
        std::vector<std::uint8_t> changed = packet;
        // One bit is flipped in each header byte in turn. Bytes 0 and 1 are overwritten by the
        // store and can't affect the sum; a change in any of the other ten must alter it.
        changed[i] ^= 0x10;
        ZNetStoreChecksum(changed.data(), changed.size());
        const std::uint16_t sum = static_cast<std::uint16_t>(changed[0] | changed[1] << 8);
        if (i < 2)
        {
            EXPECT_EQ(sum, stored) << i;
        }
        else
        {
            EXPECT_NE(sum, stored) << i;
        }
    }
}

TEST(NetSession, HeaderFieldsAndNames)
{
    const ZNetPacketHeader h{0xBEEF, 20, 0x1234, 0xFFFE, TYPE_TURN, 9, 7, PF_LEAVING};
    std::uint8_t bytes[ZNET_HEADER_SIZE];
    ZNetWriteHeader(h, bytes);
    // The 16-bit fields go out low byte first, so 0xBEEF becomes EF BE. The bytes are spelled out
    // because other players read this layout; a round trip alone would not notice a swapped order.
    const std::uint8_t expected[] = {0xEF, 0xBE, 20, 0, 0x34, 0x12, 0xFE, 0xFF, 2, 9, 7, 8};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    ZNetPacketHeader back{};
    // The header says 20 bytes but only 12 are passed, and reading still succeeds: the length
    // field is not checked against the buffer. Fewer than 12 bytes are refused, as the last call
    // with 11 shows.
    ASSERT_TRUE(ZNetReadHeader(bytes, sizeof bytes, &back));
    EXPECT_EQ(back.checksum, h.checksum);
    EXPECT_EQ(back.sequence, h.sequence);
    EXPECT_EQ(back.ack, h.ack);
    EXPECT_EQ(back.flags, h.flags);
    EXPECT_FALSE(ZNetReadHeader(bytes, 11, &back));

    EXPECT_STREQ(ZNetTypeName(0), "TYPE_SYSTEM");
    EXPECT_STREQ(ZNetTypeName(3), "TYPE_DATAGRAM");
    // A type outside the table takes the last name instead of an unknown marker, unlike the
    // subtypes below, where 14 is the last one with a name.
    EXPECT_STREQ(ZNetTypeName(200), "TYPE_DATAGRAM");
    EXPECT_STREQ(ZNetSystemSubtypeName(8), "SYS_PLAYERJOIN_ACCEPTSTART");
    EXPECT_STREQ(ZNetSystemSubtypeName(14), "SYS_NEWGAMEMODE");
    EXPECT_STREQ(ZNetSystemSubtypeName(15), "**UNKNOWN**");
}

TEST(NetSession, PacketsForTheLocalPlayerAreQueuedWithTheirHeader)
{
    ZNetSetPacketDump(FALSE);
    // TRUE asks for the player to be made if there is none; the lookup with FALSE after
    // ZNetFreePlayers shows that it then returns null.
    ZNetPlayer* local = ZNetFindLocalPlayer(TRUE);
    ASSERT_NE(local, nullptr);
    const std::uint8_t payload[] = {'h', 'i', '!'};
    ASSERT_TRUE(ZNetBuildPacket(local, TYPE_MESSAGE, 0, payload, sizeof payload));
    ASSERT_TRUE(ZNetBuildPacket(local, TYPE_MESSAGE, 0, payload, 1));
    ASSERT_TRUE(ZNetBuildPacket(local, TYPE_SYSTEM, SYS_INITIALCONTACT, nullptr, 0));

    ZNetQueuedPacket* first = local->incoming[TYPE_MESSAGE].Head();
    ASSERT_NE(first, nullptr);
    ZNetQueuedPacket* second = local->incoming[TYPE_MESSAGE].Next(first);
    ASSERT_NE(second, nullptr);
    ZNetPacketHeader h{};
    ASSERT_TRUE(ZNetReadHeader(first->packet, first->length, &h));
    EXPECT_EQ(first->length, 15u);
    EXPECT_EQ(h.length, 15);
    EXPECT_EQ(h.sequence, 1);
    EXPECT_EQ(h.playerId, ZNET_NO_PLAYER);
    // The payload of 3 makes 12 + 3 = 15 bytes, and the checksum skips its own two, leaving 13.
    EXPECT_EQ(h.checksum, ZNetChecksum(first->packet + 2, 13));
    EXPECT_EQ(std::memcmp(first->packet + 12, payload, 3), 0);
    ASSERT_TRUE(ZNetReadHeader(second->packet, second->length, &h));
    EXPECT_EQ(h.sequence, 2);
    ZNetQueuedPacket* contact = local->incoming[TYPE_SYSTEM].Head();
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(ZNetReadHeader(contact->packet, contact->length, &h));
    // The contact packet was built after two messages yet carries 0, so it does not continue their
    // numbering.
    EXPECT_EQ(h.sequence, 0);

    SetLastError(0);
    EXPECT_FALSE(ZNetBuildPacket(local, 4, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // With the 12-byte header this would come to 65,547 bytes, more than the 16-bit length field
    // can hold.
    EXPECT_FALSE(ZNetBuildPacket(local, TYPE_MESSAGE, 0, payload, 0xFFFF));
    EXPECT_FALSE(ZNetBuildPacket(nullptr, TYPE_MESSAGE, 0, payload, 1));

    ZNetFreePlayers();
    EXPECT_EQ(ZNetFindLocalPlayer(FALSE), nullptr);
    ZNetSetPacketDump(TRUE);
}

TEST(NetSession, ShutdownWithoutProviderFindsNothingToDo)
{
    // Only the unit's own event classes are emptied.
    static int calls = 0;
    // The counter is static so that the handlers need no capture and convert to plain function
    // pointers. Setting it here as well keeps a repeated run in the same process from starting
    // with the old count.
    calls = 0;
    const DWORD net = ZEvtFourCC("ZNET");
    ASSERT_TRUE(ZEvtRegisterHandler(net, 1, 5, 0, [](void*) { ++calls; }));
    ASSERT_TRUE(ZEvtRegisterHandler(net, 3, 5, 0, [](void*) { ++calls; }));

    SetLastError(0);
    EXPECT_FALSE(ZNetLeaveGame(1));
    EXPECT_EQ(GetLastError(), 1204u);
    const DWORD sent = ZNetGetBytesSent();
    EXPECT_EQ(ZNetDestroy(), 1);
    // A second shutdown must succeed as well, and the count of bytes sent survives both.
    EXPECT_EQ(ZNetDestroy(), 1);
    EXPECT_EQ(ZNetGetLocalPlayerId(), ZNET_NO_PLAYER);
    EXPECT_EQ(ZNetGetBytesSent(), sent);
    ZEvtDispatch(net, 1, 5, nullptr);
    EXPECT_EQ(calls, 0);
    ZEvtDispatch(net, 3, 5, nullptr);
    EXPECT_EQ(calls, 1);
    // The handler of class 3 outlives ZNetDestroy, as the dispatch just showed, so the test has to
    // remove it itself.
    ZEvtUnregisterAll(net, 3);
}

TEST_F(NetDumpTest, SentPacketDump)
{
    std::vector<std::uint8_t> packet = sHeaderOnly();
    packet.push_back(0xAB);
    packet[2] = 13;
    packet[11] = MF_ACK | MF_FORWARDED;
    // Stored last, since the added byte, the length and the flags are all part of the sum.
    ZNetStoreChecksum(packet.data(), packet.size());
    char checksum[32];
    // The log prints the checksum as a number, high byte first, while the packet holds the low
    // byte first; hence packet[1] before packet[0].
    std::snprintf(checksum, sizeof checksum, "Checksum: 0x%02X%02X", packet[1], packet[0]);
    ASSERT_TRUE(ZNetSendPacket(nullptr, packet.data(), static_cast<std::uint32_t>(packet.size())));
    ZNetDumpPacket("Recv", TRUE, packet.data(), static_cast<std::uint32_t>(packet.size()));
    const std::string text = Lines();
    // Flags 0x05 has two bits set but gives three names: the dump lists message and player flag
    // names side by side, and PF_JOINING shares a bit with one of the others.
    const std::string sent = kDashes +
                             "\r\n"
                             "ConnSendPacket: (13 bytes)\r\n"
                             "  " +
                             checksum +
                             "\r\n"
                             "  Seq/Ack : 5, 3\r\n"
                             "  Type/Sub: TYPE_MESSAGE=1 SYS_UNUSED=0\r\n"
                             "  PlayerID: 2\r\n"
                             "  Flags:    0x05 = MF_ACK MF_FORWARDED PF_JOINING\r\n"
                             "  0000: ";
    EXPECT_EQ(text.substr(0, sent.size()), sent) << text;
    // Passing TRUE shifts the whole received dump 16 columns to the right, which keeps it apart
    // from sent packets.
    EXPECT_NE(text.find("\r\n                Recv: (13 bytes)\r\n                  Checksum: 0x"),
              std::string::npos)
        << text;
}

TEST_F(NetDumpTest, ShortPacketIsNeverSent)
{
    std::vector<std::uint8_t> packet = sHeaderOnly();
    packet.pop_back();
    SetLastError(0);
    // Eleven bytes are one short of a header. The packet is refused but still logged under a
    // banner, as raw bytes only, because there is no full header to decode.
    EXPECT_FALSE(ZNetSendPacket(nullptr, packet.data(), 11));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const std::string text = Lines();
    const std::string expected = std::string(60, '*') +
                                 "\r\n"
                                 "******   !!!! ConnSendPacket: Bad packet send !!!!    ******\r\n" +
                                 kDashes +
                                 "\r\n"
                                 "ConnSendPacket: (11 bytes)\r\n"
                                 "  0000: 00 00 0c 00   05 00 03 00  ";
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    EXPECT_EQ(text.find("Checksum"), std::string::npos);
}

TEST_F(NetDumpTest, DumpSwitchOffWritesNothing)
{
    ZNetSetPacketDump(FALSE);
    std::vector<std::uint8_t> packet = sHeaderOnly();
    EXPECT_TRUE(ZNetSendPacket(nullptr, packet.data(), 12));
    EXPECT_EQ(Lines(), "");
    // The switch belongs to the process and TearDown leaves it alone, so the test turns it back
    // on.
    ZNetSetPacketDump(TRUE);
}
