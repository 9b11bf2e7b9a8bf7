/*
 * Checks how messages for one client are gathered into output blocks, sent, and laid out byte by
 * byte. Queued messages fill blocks of 512 bytes; SCmdSendQueuedBlocks hands the blocks to the
 * test's net, and a client that keeps failing or falls too far behind is first marked and then
 * removed by GameHousekeeping. The set-up empties the queue, so that a test can read its messages
 * from the start of the first block. The layout tests compare raw bytes, and two of them also
 * measure the messages with NetServerPacketLength, the transport's own table.
 */
#include "net/net_core.h"
#include "server/game_flow_messages.h"
#include "server_fixture.h"
#include "util/bit_buffer.h"

namespace
{
class MessageBlocksTest : public ServerTest
{
  protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        CreateGame(1);
        client_ = Client(1);
        SCmdFreeBlocks(client_); // start from an empty queue
    }
    // Queues this many bytes as messages of at most one block each, since a message cannot be
    // larger than a block: Fill(5 * OUTPUT_BLOCK_DATA) gives five full blocks and Fill(507) one
    // message.
    void Fill(std::uint32_t bytes)
    {
        std::vector<std::uint8_t> m(bytes, 0x33);
        while (bytes > 0)
        {
            const std::uint32_t n = std::min<std::uint32_t>(bytes, OUTPUT_BLOCK_DATA);
            SCmdQueueMessage(client_, m.data(), n);
            bytes -= n;
        }
    }
    GameClient* client_ = nullptr;
};

TEST_F(MessageBlocksTest, MessagesNeverSpanBlocks)
{
    const std::uint8_t six[6] = {0x0A};
    // 507 + 6 = 513 is one byte too many for a block, so the message opens a second one and five
    // bytes stay unused. The 506 further down gives 512 and just fits.
    Fill(507);
    SCmdQueueMessage(client_, six, 6);
    EXPECT_EQ(client_->queuedBlocks, 2u);
    EXPECT_EQ(client_->firstBlock->used, 507u);
    EXPECT_EQ(client_->lastBlock->used, 6u);
    SCmdFreeBlocks(client_);
    Fill(506);
    SCmdQueueMessage(client_, six, 6);
    EXPECT_EQ(client_->queuedBlocks, 1u);
    EXPECT_EQ(client_->firstBlock->used, 512u);
}

TEST_F(MessageBlocksTest, PositionListFitsTheHeadBlock)
{
    client_->positions[0] = {0, 0x01020304, 10, 20};
    client_->positionCount = 1;
    Fill(490);
    SCmdSendPositionList(client_);
    ASSERT_EQ(client_->firstBlock->used, 512u);
    const std::uint8_t* p = client_->firstBlock->data + 490;
    // Byte 1 is the length 22 and byte 3 the count 1. The entry takes nine bytes: type 0, the id
    // with its low byte first, then 10 and 20 as two bytes each. Nine zero bytes follow, as many
    // as one entry takes.
    const std::vector<std::uint8_t> expected = {0x16, 22, 0, 1, 0, 4, 3, 2, 1, 10, 0,
                                                20,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0};
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 22), expected);
    SCmdFreeBlocks(client_);
    // 491 + 22 = 513 does not fit, and the list is left out of the head block, not split.
    Fill(491);
    SCmdSendPositionList(client_);
    EXPECT_EQ(client_->firstBlock->used, 491u);
}

TEST_F(MessageBlocksTest, ThreeFailedSendsInARowDrop)
{
    Fill(10);
    // The next two sends fail and the third works. A failed send keeps its block, so the same ten
    // bytes still go out, and the success sets the count back to 0.
    net_.failSends = 2;
    SCmdSendQueuedBlocks(Game(), client_);
    SCmdSendQueuedBlocks(Game(), client_);
    EXPECT_EQ(client_->sendFailures, 2u);
    SCmdSendQueuedBlocks(Game(), client_);
    EXPECT_EQ(client_->sendFailures, 0u);
    EXPECT_EQ(client_->firstBlock, nullptr);
    ASSERT_EQ(net_.sent.size(), 1u);
    EXPECT_EQ(net_.sent[0].bytes.size(), 10u);
    Fill(10);
    // This time the third send fails too. That only marks the client; it is still there until
    // housekeeping removes it.
    net_.failSends = 3;
    for (int i = 0; i < 3; ++i)
        SCmdSendQueuedBlocks(Game(), client_);
    EXPECT_TRUE(client_->dropPending);
    GameHousekeeping(0);
    EXPECT_EQ(Client(1), nullptr);
}

TEST_F(MessageBlocksTest, HostedGamesSendThreeBlocksPerUpkeep)
{
    Game()->gameType = GAME_TYPE_HOSTED;
    Fill(5 * OUTPUT_BLOCK_DATA);
    // Five blocks go out as three and then two. The other game type below sends all five in one
    // call, which brings the total to ten.
    SCmdSendQueuedBlocks(Game(), client_);
    EXPECT_EQ(net_.sent.size(), 3u);
    EXPECT_EQ(client_->queuedBlocks, 2u);
    SCmdSendQueuedBlocks(Game(), client_);
    EXPECT_EQ(net_.sent.size(), 5u);
    EXPECT_EQ(client_->freeBlocks != nullptr, true); // sent blocks are kept for reuse
    Game()->gameType = GAME_TYPE_OTHER;
    Fill(5 * OUTPUT_BLOCK_DATA);
    SCmdSendQueuedBlocks(Game(), client_);
    EXPECT_EQ(net_.sent.size(), 10u);
}

TEST_F(MessageBlocksTest, AClientThatDoesNotReadIsDroppedNotBuffered)
{
    ServerLimits limits;
    limits.maxQueuedBlocks = 4;
    ServerSetLimits(limits);
    Fill(10 * OUTPUT_BLOCK_DATA);
    // Ten blocks were offered and four kept. The client is still there to be read, because filling
    // the queue only marks it and housekeeping does the removal.
    EXPECT_EQ(client_->queuedBlocks, 4u);
    EXPECT_TRUE(client_->dropPending);
    GameHousekeeping(0);
    EXPECT_EQ(Client(1), nullptr);
}

TEST_F(MessageBlocksTest, FlowMessageLayouts)
{
    SCmdSendRemoveUnit(client_, 3, 9); // missiles end on the client by themselves
    EXPECT_EQ(client_->firstBlock, nullptr);
    SCmdSendRemoveUnit(client_, 1, 0x0A0B0C0D);
    client_->saveWord = 0x1234;
    client_->saveDword = 0;
    std::strcpy(client_->saveText, "Tag");
    SCmdSendRosterAddPlayer(client_, {7, 2, "Aldric", 30, 65535, 0, 0}, client_);
    SCmdSendLoadAct(Game(), client_, 2, 0x0102);
    // All three messages share the first block, so each starts where the one before ends: 0, 6 and
    // 6 + 39 = 45.
    const std::uint8_t* d = client_->firstBlock->data;
    EXPECT_EQ(std::vector<std::uint8_t>(d, d + 6), (std::vector<std::uint8_t>{0x0A, 1, 0x0D, 0x0C, 0x0B, 0x0A}));
    const std::uint8_t* r = d + 6;
    EXPECT_EQ(r[0], SCMD_ROSTER_ADD_PLAYER);
    // The text starts at byte 35, so three letters and the closing zero make 39.
    EXPECT_EQ(r[1] | r[2] << 8, 36 + 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 8)), "Aldric");
    EXPECT_EQ(r[24], 30);
    EXPECT_EQ(r[26] | r[27] << 8, 65535);
    EXPECT_EQ(r[32] | r[33] << 8, 0x1234);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 35)), "Tag");
    const std::uint8_t* a = r + 39;
    EXPECT_EQ(a[0], SCMD_LOAD_ACT);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[6] | a[7] << 8, 0x0102);
    std::uint32_t seed = 0;
    std::memcpy(&seed, a + 2, 4);
    EXPECT_EQ(seed, Game()->initSeed);
    EXPECT_EQ(client_->firstBlock->used, 6u + 39u + 12u);
}
} // namespace

namespace
{
// Every builder's message must be framed by the transport's own length table.
TEST_F(MessageBlocksTest, BuildersAgreeWithTheTransportsLengthTable)
{
    const RosterPlayer player{7, 2, "Aldric", 30, 65535, 0, 1};
    const std::vector<void (*)(GameClient*, SGAMEDATA*, const RosterPlayer&)> builders = {
        [](GameClient* c, SGAMEDATA* g, const RosterPlayer&) { SCmdSendGameFlags(g, c); },
        [](GameClient* c, SGAMEDATA* g, const RosterPlayer&) { SCmdSendLoadAct(g, c, 1, 2); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendEnvTime(c, 1, 2, 1); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendAddRoom(c, 1, 2, 3); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendRemoveRoom(c, 1, 2, 3); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendAddTileUnit(c, 5, 9, 1, 2, 3); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendRemoveUnit(c, 1, 9); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendUnitRef(c, SCMD_PLAYER_ASSIGNED, 0, 9); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendUnitRef(c, SCMD_CLEAR_OVERHEAD_TEXT, 1, 9); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendUnitRef(c, SCMD_PLAYER_CORPSE, 0, 9); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendPlayerDataValue(c, 5); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendRosterRemovePlayer(c, 5); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendRosterValue(c, 5, 6); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendRosterLink(c, 1, 5, 6); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendLinkUnits(c, 1, 5, 6); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendMonsterValue(c, 5, 6); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendReloadActGfx(c); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendPong(c); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer& p) { SCmdSendRosterPlayerInfo(c, p); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer& p) { SCmdSendAddPlayer(c, p, 1, 2); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer& p) { SCmdSendRosterAddPlayer(c, p, c); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendAddObject(c, 5, 6, 7, 8, 1, 0); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendObjectOwnerState(c, 1, 2, 5); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&) { SCmdSendObjectOwnerName(c, 5, "Aldric", 6, 7); },
        [](GameClient* c, SGAMEDATA*, const RosterPlayer&)
        {
        for (std::uint8_t id : {0x00, 0x02, 0x04, 0x05, 0x06, 0x4F})
            SCmdQueueByteMessage(c, id);
        },
    };
    client_->saveDword = 0x00414243; // a three-letter text
    std::strcpy(client_->saveText, "Guild");
    for (std::size_t i = 0; i < builders.size(); ++i)
    {
        SCmdFreeBlocks(client_);
        builders[i](client_, Game(), player);
        ASSERT_NE(client_->firstBlock, nullptr) << i;
        const std::uint8_t* d = client_->firstBlock->data;
        const std::uint32_t used = client_->firstBlock->used;
        // Steps from message to message by the table's lengths. Their sum must land on the used
        // size: a length that is too long passes it, one that is too short makes the next step
        // read from the middle of a message.
        for (std::uint32_t at = 0; at < used;)
        {
            int length = 0;
            ASSERT_EQ(NetServerPacketLength(d + at, used - at, &length), 1) << i << " at " << at;
            ASSERT_GT(length, 0);
            at += static_cast<std::uint32_t>(length);
            EXPECT_LE(at, used) << "builder " << i << " message 0x" << std::hex << int(d[0]);
        }
    }
}
} // namespace

namespace
{
TEST_F(MessageBlocksTest, AddMonsterHeaderAndBitStream)
{
    MonsterAppearance plain{};
    plain.unitType = 0; // not a monster: nothing
    SCmdSendAddMonster(client_, plain);
    EXPECT_EQ(client_->firstBlock, nullptr);

    plain.unitType = 1;
    plain.monsterId = 0x11223344;
    plain.monsterClass = 0x0105;
    plain.x = 300;
    plain.y = 400;
    plain.life = 50 << 8;
    plain.maxLife = 200 << 8;
    SCmdSendAddMonster(client_, plain);
    ASSERT_NE(client_->firstBlock, nullptr);
    // The life byte is 50 / 200 of 128 = 32, the next one the whole length of 14. The positions
    // are low byte first: 300 = 44 + 256 and 400 = 144 + 256.
    const std::vector<std::uint8_t> expected = {0xAC, 0x44, 0x33, 0x22, 0x11, 0x05, 0x01,
                                                44,   1,    144,  1,    32,   14,   0};
    EXPECT_EQ(std::vector<std::uint8_t>(client_->firstBlock->data,
                                        client_->firstBlock->data + client_->firstBlock->used),
              expected);

    SCmdFreeBlocks(client_);
    // Of the three only the middle one is written: nine bits for the number 172, four for its 3
    // and ten for the value 100, as read back below.
    const MonsterStatSent stats[] = {
        {31, 0, 5, false, 8, 0}, // not sent to others
        {172, 3, 100, true, 10, 4},
        {40, 0, 9, true, 0, 0}, // no send bits
    };
    MonsterAppearance m = plain;
    m.maxLife = 0; // no maximum: full
    m.mode = 5;    // becomes 1
    m.components[2] = 3;
    m.variantCounts[2] = 5; // 3 bits
    m.variantCounts[3] = 2; // 1 bit
    m.special = true;
    m.typeFlags = 2 | 8;
    m.namedIndex = 0x1234;
    m.modifiers[0] = 7;
    m.modifiers[1] = 9;
    m.nameStringId = 0x4321;
    m.playerOwned = true;
    m.ownerId = 0xF0000005;
    m.hasStateList = true;
    m.stats = stats;
    m.statCount = 3;
    SCmdSendAddMonster(client_, m);
    std::uint8_t* d = client_->firstBlock->data;
    EXPECT_EQ(d[11], 128);
    EXPECT_EQ(d[12], client_->firstBlock->used);
    BitBuffer b;
    // The bits begin after thirteen header bytes; byte 12 is the length of the whole message, so
    // the header is taken off.
    BitBufferInit(&b, d + 13, d[12] - 13u);
    EXPECT_EQ(BitBufferReadBits(&b, 4), 1u);
    EXPECT_EQ(BitBufferReadBits(&b, 1), 1u);
    // Five variants need three bits. A component with no variants set still takes one bit, so the
    // sixteen read back as fifteen single bits and one group of three.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(BitBufferReadBits(&b, i == 2 ? 3 : 1), i == 2 ? 3u : 0u) << i;
    EXPECT_EQ(BitBufferReadBits(&b, 1), 1u);       // special
    const std::uint32_t flags[] = {0, 1, 1, 0, 0}; // 4, 8, 2, 16, 64
    for (std::uint32_t f : flags)
        EXPECT_EQ(BitBufferReadBits(&b, 1), f);
    EXPECT_EQ(BitBufferReadBits(&b, 16), 0x1234u);
    EXPECT_EQ(BitBufferReadBits(&b, 8), 7u);
    EXPECT_EQ(BitBufferReadBits(&b, 8), 9u);
    // A zero ends the list of modifiers after 7 and 9.
    EXPECT_EQ(BitBufferReadBits(&b, 8), 0u);
    EXPECT_EQ(BitBufferReadBits(&b, 16), 0x4321u);
    EXPECT_EQ(BitBufferReadBits(&b, 1), 0u); // no pet owner
    EXPECT_EQ(BitBufferReadBits(&b, 1), 1u);
    EXPECT_EQ(BitBufferReadBits(&b, 31), 0x00000005u);
    EXPECT_EQ(BitBufferReadBits(&b, 1), 1u);
    EXPECT_EQ(BitBufferReadBits(&b, 9), 172u);
    EXPECT_EQ(BitBufferReadBits(&b, 4), 3u);
    EXPECT_EQ(BitBufferReadBits(&b, 10), 100u);
    // Nine bits all set end the stat list, in place of a stat number.
    EXPECT_EQ(BitBufferReadBits(&b, 9), 511u);
    EXPECT_FALSE(b.overflow);
    int length = 0;
    ASSERT_EQ(NetServerPacketLength(d, client_->firstBlock->used, &length), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(length), client_->firstBlock->used);
}
} // namespace
