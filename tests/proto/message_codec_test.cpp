// Field lists both ends read: each fixed list measures what the transport's length table
// says of its id, encodes to the bytes the builders wrote by offset, and decodes back; a
// message cut short is refused without reading past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "proto/chat_fields.h"
#include "proto/game_flow_fields.h"
#include "proto/item_fields.h"
#include "proto/message_lengths.h"
#include "proto/monster_fields.h"
#include "proto/move_fields.h"
#include "proto/pet_trade_fields.h"
#include "proto/skill_fields.h"
#include "proto/social_fields.h"
#include "proto/stat_fields.h"
#include "proto/state_fields.h"
#include "proto/system_fields.h"
#include "proto/ui_fields.h"

namespace
{
// Measures a list with its id byte, as the transport's table does, and gives an int that fits the
// rows below.
template <class M>
int Size()
{
    return static_cast<int>(ProtoFixedSize<M>());
}

// Unlike the client commands' test, this one does not walk the table for ids without a row. A new
// fixed message is checked here only once a row has been added for it by hand.
TEST(MessageCodec, EachFixedListMeasuresItsIdsLengthInTheTransportsTable)
{
    // Pairs an id with the size computed from its list, so a change to a field's width shows as a
    // mismatch with the table.
    struct Row
    {
        std::uint8_t id;
        int size;
    };
    // Several ids can share one list, as those of ProtoUnitRef do, and then their table lengths
    // have to agree. The stat lists are templates on the value's type, so their byte, word and
    // dword ids differ in the width of that one field.
    const Row rows[] = {
        {SCMD_GAME_FLAGS, Size<ProtoGameFlags>()},
        {SCMD_NPC_MENU_OPEN, Size<ProtoNpcMenuOpen>()},
        {SCMD_QUEST_FLAGS, Size<ProtoQuestFlags>()},
        {SCMD_GAME_QUEST_FLAGS, Size<ProtoGameQuestFlags>()},
        {SCMD_WAYPOINT_MENU, Size<ProtoWaypointMenu>()},
        {SCMD_USE_ITEM_UI, Size<ProtoUseItemUi>()},
        {SCMD_GAME_EVENT, Size<ProtoGameEvent>()},
        {SCMD_QUEST_STATE, Size<ProtoQuestState>()},
        {SCMD_OVERHEAD_TEXT, Size<ProtoOverheadText>()},
        {SCMD_MONSTER_ATTRIBUTES, Size<ProtoMonsterAttributes>()},
        {SCMD_PRELOAD_MONSTER, Size<ProtoPreloadMonster>()},
        {SCMD_SET_UNIT_SKILL, Size<ProtoSetUnitSkill>()},
        {SCMD_SET_SKILL_QUANTITY, Size<ProtoSetSkillQuantity>()},
        {SCMD_SET_ACTIVE_SKILL, Size<ProtoSetActiveSkill>()},
        {SCMD_SKILL_MISSILE_EFFECT, Size<ProtoSkillMissileEffect>()},
        {SCMD_UNIT_LIFE, Size<ProtoUnitLife>()},
        {SCMD_ADD_MISSILE, Size<ProtoAddMissile>()},
        {SCMD_SYS_GAME_INFO, Size<ProtoSysGameInfo>()},
        {SCMD_SYS_JOIN_ERROR, Size<ProtoSysJoinError>()},
        {SCMD_LOAD_ACT, Size<ProtoLoadAct>()},
        {SCMD_ENV_TIME, Size<ProtoEnvTime>()},
        {SCMD_ADD_ROOM, Size<ProtoRoom>()},
        {SCMD_REMOVE_ROOM, Size<ProtoRoom>()},
        {SCMD_ADD_TILE_UNIT, Size<ProtoAddTileUnit>()},
        {SCMD_REMOVE_UNIT, Size<ProtoUnitRef>()},
        {SCMD_PLAYER_ASSIGNED, Size<ProtoUnitRef>()},
        {SCMD_CLEAR_OVERHEAD_TEXT, Size<ProtoUnitRef>()},
        {SCMD_PLAYER_CORPSE, Size<ProtoUnitRef>()},
        {SCMD_ITEM_CONSUMED, Size<ProtoUnitRef>()},
        {SCMD_PLAYER_DATA_VALUE, Size<ProtoPlayerDataValue>()},
        {SCMD_SKILL_HOTKEY, Size<ProtoSkillHotkey>()},
        {SCMD_ROSTER_REMOVE_PLAYER, Size<ProtoRosterRemovePlayer>()},
        {SCMD_ROSTER_VALUE, Size<ProtoRosterValue>()},
        {SCMD_ROSTER_LINK, Size<ProtoLink>()},
        {SCMD_LINK_UNITS, Size<ProtoLink>()},
        {SCMD_MONSTER_VALUE, Size<ProtoMonsterValue>()},
        {SCMD_RELOAD_ACT_GFX, Size<ProtoReloadActGfx>()},
        {SCMD_PONG, Size<ProtoPong>()},
        {SCMD_ROSTER_PLAYER_INFO, Size<ProtoRosterPlayerInfo>()},
        {SCMD_ADD_PLAYER, Size<ProtoAddPlayer>()},
        {SCMD_ADD_OBJECT, Size<ProtoAddObject>()},
        {SCMD_OBJECT_OWNER_STATE, Size<ProtoObjectOwnerState>()},
        {SCMD_OBJECT_OWNER_NAME, Size<ProtoObjectOwnerName>()},
        {SCMD_PET_INFO, Size<ProtoPetInfo>()},
        {SCMD_ADD_PET, Size<ProtoAddPet>()},
        {SCMD_NPC_MERCHANT_VALUE, Size<ProtoNpcMerchantValue>()},
        {SCMD_TRADE_REQUEST, Size<ProtoTradeRequest>()},
        {SCMD_UNIT_STATE_SET, Size<ProtoUnitState>()},
        {SCMD_UNIT_STATE_END, Size<ProtoUnitState>()},
        {SCMD_PLAYER_EVENT, Size<ProtoPlayerEvent>()},
        {SCMD_UNIT_MODE_BYTES, Size<ProtoUnitModeBytes>()},
        {SCMD_UNIT_MODE_TO_XY, Size<ProtoUnitModeToXY>()},
        {SCMD_UNIT_MODE_TO_UNIT, Size<ProtoUnitModeToUnit>()},
        {SCMD_UNIT_MODE_TO_XY_RESYNC, Size<ProtoUnitModeToXYResync>()},
        {SCMD_UNIT_MODE_TO_UNIT_RESYNC, Size<ProtoUnitModeToUnitResync>()},
        {SCMD_UNIT_CAST_AT_XY, Size<ProtoCastAtXY>()},
        {SCMD_SKILL_CAST_AT_XY, Size<ProtoCastAtXY>()},
        {SCMD_UNIT_CAST_ON_UNIT, Size<ProtoCastOnUnit>()},
        {SCMD_SKILL_CAST_ON_UNIT, Size<ProtoCastOnUnit>()},
        {SCMD_MONSTER_PATH_TO_XY, Size<ProtoMonsterPathToXY>()},
        {SCMD_MONSTER_PATH_TO_UNIT, Size<ProtoMonsterPathToUnit>()},
        {SCMD_MONSTER_MODE_TO_XY, Size<ProtoMonsterModeToXY>()},
        {SCMD_MONSTER_MODE_TO_UNIT, Size<ProtoMonsterModeToUnit>()},
        {SCMD_MONSTER_MODE_TO_XY_RESYNC, Size<ProtoMonsterModeToXYResync>()},
        {SCMD_MONSTER_MODE_TO_UNIT_RESYNC, Size<ProtoMonsterModeToUnitResync>()},
        {SCMD_MONSTER_MODE7, Size<ProtoMonsterMode7>()},
        {SCMD_UNIT_SET_POSITION, Size<ProtoUnitSetPosition>()},
        {SCMD_PLAYER_STAT_BYTE, Size<ProtoPlayerStat<std::uint8_t>>()},
        {SCMD_PLAYER_STAT_WORD, Size<ProtoPlayerStat<std::uint16_t>>()},
        {SCMD_PLAYER_STAT_DWORD, Size<ProtoPlayerStat<std::uint32_t>>()},
        {SCMD_UNIT_STAT_BYTE, Size<ProtoUnitStat<std::uint8_t>>()},
        {SCMD_UNIT_STAT_WORD, Size<ProtoUnitStat<std::uint16_t>>()},
        {SCMD_UNIT_STAT_DWORD, Size<ProtoUnitStat<std::uint32_t>>()},
        {SCMD_UNIT_STAT_BYTE_ALT, Size<ProtoUnitStat<std::uint8_t>>()},
        {SCMD_UNIT_STAT_WORD_ALT, Size<ProtoUnitStat<std::uint16_t>>()},
        {SCMD_STAT14_ADD_BYTE, Size<ProtoStatChange<std::uint8_t>>()},
        {SCMD_STAT13_ADD_BYTE, Size<ProtoStatChange<std::uint8_t>>()},
        {SCMD_STAT13_ADD_WORD, Size<ProtoStatChange<std::uint16_t>>()},
        {SCMD_STAT13_SET_DWORD, Size<ProtoStatChange<std::uint32_t>>()},
        {SCMD_SET_PLAYER_STAT, Size<ProtoSetPlayerStat>()},
        {SCMD_SKILL_EVENT, Size<ProtoUnitWord>()},
        {SCMD_UNIT_OVERLAY, Size<ProtoUnitWord>()},
        {SCMD_UNIT_PLAY_SOUND, Size<ProtoUnitWord>()},
        {SCMD_PARTY_MEMBER_UPDATE, Size<ProtoPartyMemberUpdate>()},
        {SCMD_PARTY_MEMBER_POSITION, Size<ProtoPartyMemberPosition>()},
        {SCMD_ASSIGN_PLAYER_TO_PARTY, Size<ProtoAssignPlayerToParty>()},
        {SCMD_PLAYER_PARTY_STATE, Size<ProtoPlayerPartyState>()},
        {SCMD_PLAYER_RELATION, Size<ProtoPlayerRelation>()},
        {SCMD_NPC_HIRE_INFO, Size<ProtoNpcHireInfo>()},
        {SCMD_NPC_TRANSACTION, Size<ProtoNpcTransaction>()},
        {SCMD_TRADE_ACTION, Size<ProtoTradeAction>()},
        {SCMD_TRADE_GOLD, Size<ProtoTradeGold>()},
        {SCMD_ITEM_CURSOR_UPDATE, Size<ProtoItemCursorUpdate>()},
        {SCMD_CLEAR_CURSOR_ITEM, Size<ProtoUnitRef>()},
        {SCMD_UNIT_REFRESH_A, Size<ProtoUnitRefresh>()},
        {SCMD_UNIT_REFRESH_B, Size<ProtoUnitRefresh>()},
        {SCMD_ITEM_OWNER_UPDATE, Size<ProtoItemOwnerUpdate>()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.size, ProtoServerFixedLength(r.id)) << "id 0x" << std::hex << int(r.id);
    // The roster's add is measured by its length word; its head is what the client needs.
    EXPECT_EQ(ProtoServerFixedLength(SCMD_ROSTER_ADD_PLAYER), 0);
    // With no fixed length in the table to compare with, the size of a head is written here as a
    // number. Changing a head's fields means changing its number too.
    EXPECT_EQ(Size<ProtoRosterAddPlayerHead>(), 34);
    // Chat text varies in length, so the table gives 0 and the fixed part in front of the text is
    // measured alone.
    EXPECT_EQ(ProtoServerFixedLength(SCMD_CHAT_TEXT), 0);
    EXPECT_EQ(Size<ProtoChatHead>(), 10);
    // The heads the state streams and the character file's chunks follow.
    EXPECT_EQ(Size<ProtoUnitStateWithStatsHead>(), 8);
    EXPECT_EQ(Size<ProtoUnitStateListHead>(), 7);
    EXPECT_EQ(Size<ProtoSysCharFileChunkHead>(), 7);
    EXPECT_EQ(Size<ProtoAddMonsterHead>(), 13);
    // Both item messages carry their own total length in the head, so the table has no fixed
    // length for them.
    for (std::uint8_t id : {SCMD_ITEM_ACTION_WORLD, SCMD_ITEM_ACTION_OWNED})
        EXPECT_EQ(ProtoServerFixedLength(id), 0);
}

// Compares encoded bytes with values written out by hand. A round trip alone would not notice an
// encoder and a decoder that were wrong in the same way.
TEST(MessageCodec, FieldsGoLittleEndianInListOrderAndNamesArePaddedAndCut)
{
    // The fields take 1, 4, 2 and 4 bytes, which with the id makes the 12 bytes expected below. No
    // byte value repeats within a multi-byte field, so a wrong byte order cannot pass.
    const auto act = ProtoEncode(ProtoLoadAct{2, 0x11223344u, 0xA0B0, 0x55667788u});
    const std::vector<std::uint8_t> actBytes = {SCMD_LOAD_ACT, 2,    0x44, 0x33, 0x22, 0x11,
                                                0xB0,          0xA0, 0x88, 0x77, 0x66, 0x55};
    EXPECT_EQ(std::vector<std::uint8_t>(act.begin(), act.end()), actBytes);

    // A name field keeps at most 15 characters and zeros the rest of its 16 bytes.
    ProtoAddPlayer p{7, 3, {}, 0x0102, 0x0304};
    // The text has 16 characters. The bounded set drops the "!" so that the field's last byte
    // stays zero.
    p.name.SetBounded("Sixteen_letters!");
    const auto bytes = ProtoEncode(p);
    // One id byte, 4 for the unit, 1 for the class, 16 for the name and 2 for each coordinate make
    // 26. A wrong size stops the test here, before the fixed offsets below are used.
    ASSERT_EQ(bytes.size(), 26u);
    // The name starts at byte 6, after the id, the 4-byte unit number and the class byte.
    EXPECT_EQ(std::memcmp(bytes.data() + 6, "Sixteen_letters", 15), 0);
    // Byte 21 is the name's last, 6 + 15, and holds the terminator.
    EXPECT_EQ(bytes[21], 0);
    // The coordinates take bytes 22 to 25. 0x0102 begins with its low byte 0x02, and 0x0304 ends
    // with its high byte 0x03.
    EXPECT_EQ(bytes[22], 0x02);
    EXPECT_EQ(bytes[25], 0x03);

    // A raw field goes whole, where a name would lose its last byte.
    ProtoPlayerEvent e{6, 1, 0x99, 2, {}, {}};
    e.name.SetBounded("Sixteen_letters!");
    // Fills the raw field to its last byte with no terminator, which is the case a name field
    // would not keep.
    std::memset(e.second.bytes, 'y', sizeof e.second.bytes);
    const auto event = ProtoEncode(e);
    // The two 16-byte fields lie side by side, the name from byte 8 and the raw one from byte 24.
    // Byte 23 is the name's terminator, while byte 39 must keep its "y".
    EXPECT_EQ(event[8 + 15], 0);
    EXPECT_EQ(event[24 + 15], 'y');

    // Padding goes out as zeros.
    const auto pong = ProtoEncode(ProtoPong{});
    EXPECT_EQ(pong[0], SCMD_PONG);
    // Starts at 1 because byte 0 is the id.
    for (std::size_t i = 1; i < pong.size(); ++i)
        EXPECT_EQ(pong[i], 0) << i;
}

// Covers a normal round trip, a name that fills its field without a terminator, and messages that
// end too early.
TEST(MessageCodec, ADecodeReadsBackWhatWasEncodedAndRefusesAShortMessage)
{
    // The last field is sent as 0xFFFFFFFF so that it cannot be mistaken for the 0 a fresh object
    // holds. The short-message checks below depend on that.
    ProtoObjectOwnerName sent{0xCAFE, {}, 0x1234, 0xFFFFFFFFu};
    sent.ownerName.Set("Ayla");
    const auto bytes = ProtoEncode(sent);
    ProtoObjectOwnerName got;
    ASSERT_TRUE(ProtoDecode(bytes.data(), bytes.size(), got));
    EXPECT_EQ(got.ownerId, 0xCAFEu);
    EXPECT_EQ(got.ownerName.View(), "Ayla");
    EXPECT_EQ(got.objectId, 0x1234u);
    EXPECT_EQ(got.linkedId, 0xFFFFFFFFu);

    // A name read in may fill its whole field; the view stops at the field's end.
    std::vector<std::uint8_t> full(bytes.begin(), bytes.end());
    // The name field starts at byte 5, after the id and the 4-byte owner id. With 16 letters and
    // no zero in it, a view that searched for a terminator would run on into the object id.
    std::memset(full.data() + 5, 'x', 16);
    ASSERT_TRUE(ProtoDecode(full.data(), full.size(), got));
    EXPECT_EQ(got.ownerName.View(), std::string(16, 'x'));

    // One byte short: refused, and the fields the bytes still held are no reason to read on.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, bytes.size() - 1})
    {
        // A fresh object for each cut, since one already decoded into would still hold the earlier
        // linked id.
        ProtoObjectOwnerName shortMsg;
        EXPECT_FALSE(ProtoDecode(bytes.data(), cut, shortMsg)) << cut;
        // The linked id is the last field sent, so its 0 shows that nothing was made up for the
        // missing bytes.
        EXPECT_EQ(shortMsg.linkedId, 0u) << cut;
    }
}

// One message, three readings: the whole overhead text, its 12-byte head alone, and the unit
// with the speech area an NPC's speech list fills from byte 6.
TEST(MessageCodec, TheOverheadTextsHeadAndSpeechAreaReadTheSameBytes)
{
    ProtoOverheadText sent;
    // The kind, the flag and both bytes of the string id differ from one another, so the offsets
    // checked below cannot be confused.
    sent.unitType = 1, sent.unitId = 0x01020304, sent.kind = 1, sent.flag = 3, sent.stringId = 0xBEEF;
    const auto bytes = ProtoEncode(sent);
    // The whole message has a fixed size beyond its 12-byte head, and the encoder has to fill it
    // out even though these fields are all set within the head.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(SCMD_OVERHEAD_TEXT_SIZE));
    // The kind is at byte 6, after the id, the unit type and the 4-byte unit id.
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[8], 3);
    // The string id takes bytes 10 and 11, low byte first, and ends the 12-byte head.
    EXPECT_EQ(bytes[10], 0xEF);
    EXPECT_EQ(bytes[11], 0xBE);

    // Separate objects keep the refused decodes from touching the head whose fields are checked
    // below.
    ProtoOverheadTextHead head, cut;
    ProtoOverheadText whole;
    ASSERT_TRUE(ProtoDecode(bytes.data(), SCMD_OVERHEAD_TEXT_HEAD_SIZE, head));
    // The same 12 bytes are enough for the head's list and too few for the whole text's list. A
    // reader that has to accept the short form must decode the head.
    EXPECT_FALSE(ProtoDecode(bytes.data(), SCMD_OVERHEAD_TEXT_HEAD_SIZE, whole)) << "the short form is the head's";
    EXPECT_FALSE(ProtoDecode(bytes.data(), SCMD_OVERHEAD_TEXT_HEAD_SIZE - 1, cut));
    EXPECT_EQ(head.unitId, 0x01020304u);
    EXPECT_EQ(head.kind, 1);
    EXPECT_EQ(head.flag, 3);
    EXPECT_EQ(head.stringId, 0xBEEF);

    ProtoOverheadSpeech speech;
    // The speech area runs to the end of the message, so losing the last byte is enough to refuse
    // it.
    EXPECT_FALSE(ProtoDecode(bytes.data(), bytes.size() - 1, speech));
    ASSERT_TRUE(ProtoDecode(bytes.data(), bytes.size(), speech));
    EXPECT_EQ(speech.unitId, 0x01020304u);
    // The area begins at message byte 6, so its byte 0 is what the other lists call the kind, and
    // its byte 4 is message byte 10, the low half of the string id.
    EXPECT_EQ(speech.speech.bytes[0], 1);
    EXPECT_EQ(speech.speech.bytes[4], 0xEF);
}
} // namespace
