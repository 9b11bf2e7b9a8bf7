// The wire vocabulary: the named sizes are the transport's own measure of each id, and the
// field codecs never read past the bytes present.
#include <gtest/gtest.h>

#include "proto/client_commands.h"
#include "proto/fields.h"
#include "proto/message_fields.h"
#include "proto/message_lengths.h"
#include "proto/server_messages.h"

namespace
{
// Code that uses a named size and the transport that splits the stream must agree on where a
// message ends, so the constants are held against the table.
TEST(ProtoLengths, TheNamedSizesAreTheTransportsMeasureOfTheirIds)
{
    struct Row
    {
        std::uint8_t id;
        int size;
        // Picks which length function to ask, since the id byte alone does not tell which side
        // sent the message.
        bool server;
    };
    const Row rows[] = {
        {SCMD_WAYPOINT_MENU, static_cast<int>(SCMD_WAYPOINT_MENU_SIZE), true},
        {SCMD_ADD_MISSILE, static_cast<int>(SCMD_ADD_MISSILE_SIZE), true},
        {SCMD_TRADE_REQUEST, SCMD_TRADE_REQUEST_SIZE, true},
        {SCMD_NPC_TRANSACTION, SCMD_NPC_TRANSACTION_SIZE, true},
        {SCMD_PLAYER_PARTY_STATE, SCMD_PLAYER_PARTY_STATE_SIZE, true},
        {SCMD_PLAYER_RELATION, SCMD_PLAYER_RELATION_SIZE, true},
        {SCMD_PARTY_MEMBER_UPDATE, SCMD_PARTY_MEMBER_UPDATE_SIZE, true},
        {SCMD_ASSIGN_PLAYER_TO_PARTY, SCMD_ASSIGN_PLAYER_TO_PARTY_SIZE, true},
        {SCMD_PARTY_MEMBER_POSITION, SCMD_PARTY_MEMBER_POSITION_SIZE, true},
        {SCMD_PLAYER_EVENT, SCMD_PLAYER_EVENT_SIZE, true},
        {CCMD_SYS_CREATE_GAME, CCMD_SYS_CREATE_GAME_SIZE, false},
        {CCMD_SYS_JOIN_GAME, CCMD_SYS_JOIN_GAME_SIZE, false},
        {CCMD_SYS_PING, CCMD_SYS_PING_SIZE, false},
        {CCMD_WALK_TO_XY, 5, false},
        {CCMD_INTERACT, 9, false},
        {CCMD_PUT_IN_GRID, 17, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.server ? ProtoServerFixedLength(r.id) : ProtoClientFixedLength(r.id), r.size)
            << "id 0x" << std::hex << int(r.id);
    // Variable ids have no fixed size; their rule measures them from their bytes.
    EXPECT_EQ(ProtoServerFixedLength(SCMD_CHAT_TEXT), 0);
    // A 0 here means that the length has to be worked out from the message's bytes.
    EXPECT_EQ(ProtoClientFixedLength(CCMD_CHAT_MESSAGE), 0);
    EXPECT_EQ(ProtoClientFixedLength(CCMD_SYS_SAVE_CHUNK), 0);
    // The byte after the id counts 2 payload bytes, 0xAA and 0xBB. One closing byte follows them,
    // hence the header plus 3.
    const std::uint8_t chunk[] = {CCMD_SYS_SAVE_CHUNK, 2, 0, 0, 0, 0, 0xAA, 0xBB, 0};
    EXPECT_EQ(ProtoClientMessageLength(chunk, sizeof chunk), CCMD_SYS_SAVE_CHUNK_HEADER + 3);
    EXPECT_EQ(ProtoClientMessageLength(chunk, 3), 0) << "too few bytes to measure";
}

// Writes messages field by field and reads them back in the same order, then runs readers past
// their end.
TEST(ProtoFields, AWrittenMessageReadsBackAndAShortOneFailsWithoutReadingPast)
{
    // The writer puts the id first. With two single bytes, "hi" and its terminator, an empty
    // string's terminator and a last byte, the message is 8 bytes long.
    ProtoWriter w(CCMD_CHAT_MESSAGE);
    w.U8(CHAT_TYPE_NORMAL).U8(0).String("hi").String("").U8(0);
    EXPECT_EQ(ProtoClientMessageLength(w.bytes.data(), w.bytes.size()), static_cast<int>(w.bytes.size()));

    ProtoWriter m(SCMD_UNIT_SET_POSITION);
    // 1 + 1 + 4 + 2 + 2 + 1 = 11 bytes, id included, which has to be the table's length.
    m.U8(0).U32(0x01020304).Point16(2928, 3903).U8(1);
    ASSERT_EQ(static_cast<int>(m.bytes.size()), ProtoServerFixedLength(SCMD_UNIT_SET_POSITION));
    // The 1 starts the reader after the id byte.
    ProtoReader r(m.bytes.data(), m.bytes.size(), 1);
    EXPECT_EQ(r.U8(), 0u);
    EXPECT_EQ(r.U32(), 0x01020304u);
    EXPECT_EQ(r.U16(), 2928u);
    EXPECT_EQ(r.U16(), 3903u);
    EXPECT_EQ(r.U8(), 1u);
    // Reading exactly to the end is no failure. The next read is one too many: it gives 0 and
    // clears Ok, so Ok has to be asked to tell that 0 from a real one.
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.U8(), 0u) << "past the end reads as zero";
    EXPECT_FALSE(r.Ok());

    ProtoWriter n(SCMD_ADD_PLAYER);
    // The fixed string is padded to 16 bytes, so the second string starts right after the padding
    // and not after "Alba".
    n.FixedString("Alba", 16).String("x");
    ProtoReader s(n.bytes.data(), n.bytes.size(), 1);
    EXPECT_EQ(s.FixedString(16), "Alba");
    EXPECT_EQ(s.String(), "x");
    EXPECT_TRUE(s.Ok());
    const std::uint8_t open[] = {'a', 'b'}; // no terminator
    ProtoReader t(open, sizeof open);
    // A string without its terminator gives nothing, not the "ab" found so far.
    EXPECT_EQ(t.String(), "");
    EXPECT_FALSE(t.Ok());
    ProtoReader u(open, sizeof open);
    // Skipping 3 of 2 bytes fails the reader, and the read after it gives 0.
    u.Skip(3);
    EXPECT_FALSE(u.Ok());
    EXPECT_EQ(u.U16(), 0u);
}
} // namespace
