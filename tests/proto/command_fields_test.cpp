// The client commands' field lists: each measures what the transport's length table says of
// every id it serves, no fixed command with fields is left without one, and the senders'
// builders write the bytes the lists read back.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/byte_order.h"
#include "proto/client_messages.h"
#include "proto/command_fields.h"
#include "proto/message_lengths.h"

namespace
{
// Gives a field list's size as an int, the id byte included, so the rows below can hold it and
// compare it directly with a length from the transport's table.
template <class M>
int Size()
{
    return static_cast<int>(ProtoFixedSize<M>());
}

// Checks both directions. The rows compare the size of a list with the table's length for its id,
// and the loop at the end walks the ids to find one that has fields but no row. A new fixed
// command therefore needs a row here, or a place in the unread set if its bytes are not read.
TEST(CommandFields, EveryFixedCommandWithFieldsHasAListOfItsLength)
{
    // The size is computed from the field list and not typed in as a number, so adding, dropping
    // or widening a field changes it and breaks the match with the table.
    struct Row
    {
        std::uint8_t id;
        int size;
    };
    // Lists that serve several ids are measured once here and shared by their rows.
    const int point = Size<ProtoCmdPoint>(), unit = Size<ProtoCmdUnit>(), id = Size<ProtoCmdId>(),
              two = Size<ProtoCmdTwoIds>(), word = Size<ProtoCmdWord>(), talk = Size<ProtoCmdNpcTalk>();
    const Row rows[] = {
        {CCMD_WALK_TO_XY, point},
        {CCMD_RUN_TO_XY, point},
        {CCMD_LEFT_SKILL_AT_XY, point},
        {CCMD_LEFT_SKILL_AT_XY_HOLD, point},
        {CCMD_RIGHT_SKILL_AT_XY, point},
        {CCMD_RIGHT_SKILL_AT_XY_HOLD, point},
        {CCMD_RESYNC_POSITION, point},
        {CCMD_WALK_TO_UNIT, unit},
        {CCMD_RUN_TO_UNIT, unit},
        {CCMD_LEFT_SKILL_ON_UNIT, unit},
        {CCMD_LEFT_SKILL_ON_UNIT_B, unit},
        {CCMD_LEFT_SKILL_ON_UNIT_HOLD, unit},
        {CCMD_LEFT_SKILL_ON_UNIT_B_HOLD, unit},
        {CCMD_RIGHT_SKILL_ON_UNIT, unit},
        {CCMD_RIGHT_SKILL_ON_UNIT_B, unit},
        {CCMD_RIGHT_SKILL_ON_UNIT_HOLD, unit},
        {CCMD_RIGHT_SKILL_ON_UNIT_B_HOLD, unit},
        {CCMD_INTERACT, unit},
        {CCMD_REQUEST_UNIT_UPDATE, unit},
        {CCMD_INTERACT_EX, Size<ProtoCmdInteractEx>()},
        {CCMD_DROP_CURSOR_ITEM, id},
        {CCMD_PICK_FROM_GRID, id},
        {CCMD_ITEM_CMD_22, id},
        {CCMD_TAKE_FROM_BELT, id},
        {CCMD_NPC_IDENTIFY_ALL, id},
        {CCMD_IDENTIFY_ITEM, id},
        {CCMD_TARGET_OBJECT, id},
        {CCMD_UNIT_ACTION_3E, id},
        {CCMD_ITEM_CMD_4C, id},
        {CCMD_NPC_REVIVE_HIRELING, id},
        {CCMD_MOVE_ITEM_TO_BELT, id},
        {CCMD_STACK_ITEM, two},
        {CCMD_PUT_IN_BELT, two},
        {CCMD_SWAP_BELT_ITEM, two},
        {CCMD_APPLY_ITEM_TO_ITEM, two},
        {CCMD_INSERT_SOCKET, two},
        {CCMD_ITEM_CMD_29, two},
        {CCMD_ITEM_CMD_2A, two},
        {CCMD_NPC_HIRE, two},
        {CCMD_PUT_IN_GRID, Size<ProtoCmdPutInGrid>()},
        {CCMD_SWAP_GRID_ITEM, Size<ProtoCmdSwapGridItem>()},
        {CCMD_EQUIP_ITEM, Size<ProtoCmdEquip>()},
        {CCMD_EQUIP_ITEM_B, Size<ProtoCmdEquip>()},
        {CCMD_SWAP_EQUIPPED_ITEM, Size<ProtoCmdEquip>()},
        {CCMD_SWAP_EQUIPPED_ITEM_B, Size<ProtoCmdEquip>()},
        {CCMD_UNEQUIP_ITEM, word},
        {CCMD_ADD_SKILL_POINT, word},
        {CCMD_PLAYER_SOUND, word},
        {CCMD_NPC_MENU_CHOICE, word},
        {CCMD_QUEST_LOG_VIEWED, word},
        {CCMD_HIRELING_EQUIP, word},
        {CCMD_USE_ITEM, Size<ProtoCmdUseItem>()},
        {CCMD_USE_BELT_ITEM, Size<ProtoCmdUseBeltItem>()},
        {CCMD_NPC_MENU_ACTION, Size<ProtoCmdNpcMenuAction>()},
        {CCMD_HIRELING_ACT_ON_UNIT, Size<ProtoCmdHirelingOrder>()},
        {CCMD_HIRELING_MOVE_TO, Size<ProtoCmdHirelingOrder>()},
        {CCMD_NPC_BUY, Size<ProtoCmdNpcBuy>()},
        {CCMD_NPC_SELL, Size<ProtoCmdNpcSell>()},
        {CCMD_NPC_REPAIR, Size<ProtoCmdNpcRepair>()},
        {CCMD_NPC_INIT, talk},
        {CCMD_NPC_CANCEL, talk},
        {CCMD_ADD_STAT_POINT, Size<ProtoCmdStatPoint>()},
        {CCMD_SELECT_SKILL, Size<ProtoCmdSelectSkill>()},
        {CCMD_USE_ITEM_ACTION, Size<ProtoCmdUseItemOnObject>()},
        {CCMD_UNIT_MOVE_REQUEST, Size<ProtoCmdUnitMove>()},
        {CCMD_WAYPOINT_TRAVEL, Size<ProtoCmdWaypointTravel>()},
        {CCMD_MOVE_GOLD, Size<ProtoCmdMoveGold>()},
        {CCMD_SET_SKILL_HOTKEY, Size<ProtoCmdSetSkillHotkey>()},
        {CCMD_TRADE_ACTION, Size<ProtoCmdTradeAction>()},
        {CCMD_PARTY_RELATION, Size<ProtoCmdPartyRelation>()},
        {CCMD_PARTY_ACTION, Size<ProtoCmdPartyAction>()},
        {CCMD_SYS_CREATE_GAME, Size<ProtoCmdCreateGame>()},
        {CCMD_SYS_JOIN_GAME, Size<ProtoCmdJoinGame>()},
        {CCMD_SYS_PING, Size<ProtoCmdPing>()},
    };
    // Collects the ids that have a row, for the reverse check below.
    std::set<int> listed;
    for (const Row& r : rows)
    {
        // The cast to int matters for the message: a std::uint8_t would be streamed as a character
        // and not as a hex number.
        EXPECT_EQ(r.size, ProtoClientFixedLength(r.id)) << "id 0x" << std::hex << int(r.id);
        listed.insert(r.id);
    }
    // The rest are taken whole or refused by their id: none of their bytes is read.
    const std::set<int> unread = {CCMD_QUEST_MESSAGE, CCMD_REFUSED_39, CCMD_REFUSED_45, CCMD_REFUSED_52,
                                  CCMD_NO_OP_2E};
    // This loop's id hides the size of the same name above. The walk stops before
    // CCMD_SYS_CREATE_GAME, so that id and those above it are checked by their rows alone.
    for (int id = 1; id < CCMD_SYS_CREATE_GAME; ++id)
    {
        // A length of 1 is a bare id with no fields, and 0 marks an id without a fixed length,
        // such as CCMD_CHAT_MESSAGE. Neither needs a list here.
        if (ProtoClientFixedLength(static_cast<std::uint8_t>(id)) > 1)
        {
            EXPECT_TRUE(listed.count(id) || unread.count(id)) << "no field list for 0x" << std::hex << id;
        }
    }
}

// Builders and field lists describe the same bytes separately. Decoding a builder's output through
// the list shows a field that was moved or resized in one of them and not in the other.
TEST(CommandFields, TheBuildersWriteWhatTheListsReadBack)
{
    ProtoCreateGame create;
    // Sixteen characters, one more than the field keeps, so the last one has to be dropped.
    create.gameName = "Sixteen_letters!";
    create.playerName = "Alba";
    // The values differ from one another, so two swapped fields would show. The two bytes of
    // 0x0102 differ, which shows their order, and 0x100004 does not fit in 16 bits.
    create.charClass = 4, create.difficulty = 2, create.arena = 0x0102, create.flags = 0x100004,
    create.language = 9;
    const auto c = ProtoBuildCreateGame(create);
    ProtoCmdCreateGame cf;
    ASSERT_TRUE(ProtoDecode(c.data(), c.size(), cf));
    EXPECT_EQ(cf.gameName.View(), "Sixteen_letters") << "cut to 15 and ended";
    EXPECT_EQ(cf.playerName.View(), "Alba");
    EXPECT_EQ(cf.charClass, 4);
    EXPECT_EQ(cf.difficulty, 2);
    EXPECT_EQ(cf.arena, 0x0102);
    EXPECT_EQ(cf.flags, 0x100004u);
    EXPECT_EQ(cf.language, 9);

    ProtoJoinGame join;
    // The expansion choice is not read back as a field of its own. It shows in the check value,
    // which is the classic one here. The version and the fixed check are not set by the caller
    // either.
    join.joinId = 1, join.charClass = 3, join.expansion = false, join.playerName = "Berit";
    const auto j = ProtoBuildJoinGame(join);
    ProtoCmdJoinGame jf;
    ASSERT_TRUE(ProtoDecode(j.data(), j.size(), jf));
    EXPECT_EQ(jf.joinId, 1);
    EXPECT_EQ(jf.version, CLIENT_VERSION);
    EXPECT_EQ(jf.check, CLIENT_JOIN_CHECK_CLASSIC);
    EXPECT_EQ(jf.fixedCheck, CLIENT_JOIN_CHECK_FIXED);
    EXPECT_EQ(jf.playerName.View(), "Berit");

    // Ten bytes out of a file of 300: the head has to tell this message's share from the whole.
    const auto chunk = ProtoBuildCharChunk(std::vector<std::uint8_t>(10, 7), 300);
    ProtoCmdSaveChunkHead head;
    // The message is longer than the head's list. A decode needs at least the bytes of its list
    // and accepts more after them.
    ASSERT_TRUE(ProtoDecode(chunk.data(), chunk.size(), head));
    EXPECT_EQ(head.chunk, 10);
    EXPECT_EQ(head.total, 300u);
    EXPECT_EQ(static_cast<int>(chunk.size()), ProtoClientMessageLength(chunk.data(), chunk.size()));

    const auto skill = ProtoBuildSelectSkill(54, true, 0xFFFFFFFFu);
    ProtoCmdSelectSkill sf;
    ASSERT_TRUE(ProtoDecode(skill.data(), skill.size(), sf));
    // The word holds more than the skill number: 54 is 0x36, and with these arguments the top bit
    // is set too, which gives 0x80000036.
    EXPECT_EQ(sf.word, 0x80000036u);
}

TEST(CommandFields, ByteFieldsAndAmountsSitWhereTheServerReadsThem)
{
    // An equip's location is one byte; the three after it go out as zeros and are not read.
    const auto equip = ProtoEncodeAs(CCMD_EQUIP_ITEM, ProtoCmdEquip{0x01020304u, 5, {}});
    // Byte 0 is the id, bytes 1 to 4 are 0x01020304 with its low byte first, byte 5 is the
    // location and bytes 6 to 8 are the padding.
    EXPECT_EQ(std::vector<std::uint8_t>(equip.begin(), equip.end()),
              (std::vector<std::uint8_t>{CCMD_EQUIP_ITEM, 4, 3, 2, 1, 5, 0, 0, 0}));
    std::vector<std::uint8_t> noisy(equip.begin(), equip.end());
    // If the location were read as a 32-bit word, these bytes would turn 5 into 0xFFFFFF05.
    noisy[6] = noisy[7] = noisy[8] = 0xFF;
    ProtoCmdEquip e;
    ASSERT_TRUE(ProtoDecode(noisy.data(), noisy.size(), e));
    EXPECT_EQ(e.location, 5);

    // A gold amount is one little-endian word, as the stash, the trade prompts and the
    // server all hold it.
    const auto gold = ProtoEncode(ProtoCmdTradeAction{8, 250});
    // The amount starts at byte 3, after the id byte and two bytes for the action.
    EXPECT_EQ(ReadLe32(gold.data() + 3), 250u);

    // A command cut short reads nothing past its end.
    ProtoCmdNpcBuy buy;
    // All four fields are sent nonzero, so a spare of 0 after the refusal means that it was never
    // filled in.
    const auto whole = ProtoEncode(ProtoCmdNpcBuy{1, 2, 3, 4});
    EXPECT_FALSE(ProtoDecode(whole.data(), whole.size() - 1, buy));
    EXPECT_EQ(buy.spare, 0u);
}
} // namespace
