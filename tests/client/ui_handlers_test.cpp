// The messages the client hands on: each read within its own length from the server's own
// builders' bytes, and the fields a host may bend (names without terminators, rows outside
// the table, ids of every width) kept in bounds.
#include "client_items_fixture.h"

#include "client/handlers/ui_handlers.h"
#include "model/stats/stat_list.h"
#include "server/chat_messages.h"
#include "tables/items/item_affixes.h"

namespace
{
Message Queued(GameClient* client)
{
    Message all;
    for (SCmdOutputBlock* b = client->firstBlock; b; b = b->next)
        all.insert(all.end(), b->data, b->data + b->used);
    SCmdFreeBlocks(client);
    return all;
}
} // namespace

// The id and value widths of the item stat message: 8 bits, "1 0" 16 bits, "1 1" 32 bits.
TEST_F(ClientItems, TheItemStatMessageReadsEveryWidthAndRefusesACutOne)
{
    Unit* item = Make("hp1", 5, ITEM_QUALITY_NORMAL);
    ASSERT_NE(item, nullptr);
    const std::uint32_t id = item->unitId;
    struct Case
    {
        std::uint32_t id, value, parameter;
    };
    for (const Case& c : {Case{7, 3, 0}, Case{300, 70000, 9}, Case{0x12345678u, 0xFFFFFFF0u, 0x1234}})
    {
        item->unitId = c.id; // for the message only
        SCmdSendUpdateItemStat(client_, item, 1, 70, c.value, c.parameter);
        const Message m = Queued(client_);
        UpdateItemStatFields f;
        ASSERT_TRUE(ReadUpdateItemStat(m.data(), static_cast<int>(m.size()), &f));
        EXPECT_EQ(f.itemId, c.id);
        EXPECT_EQ(f.flag, 1u);
        EXPECT_EQ(f.stat, 70u);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.parameter, c.parameter);
        EXPECT_FALSE(ReadUpdateItemStat(m.data(), static_cast<int>(m.size()) - 1, &f)) << "cut by a byte";
    }
    item->unitId = id;

    // On a known item the flag sets the stat.
    Message shown = Built(item, ITEM_ACTION_IN_VIEW, false);
    DispatchServerMessages(shown.data(), static_cast<int>(shown.size()));
    SCmdSendUpdateItemStat(client_, item, 1, 70, 4, 0);
    const Message m = Queued(client_);
    DispatchServerMessages(m.data(), static_cast<int>(m.size()));
    EXPECT_EQ(StatsGetUnitStat(CItemRecord(FindUnit(id, CUNIT_ITEM)), 70, 0), 4);
}

// A chat line from the server's builder reaches the display whole; a name that fills its 16
// bytes is cut to 15 characters and the text still starts after the name's terminator.
TEST_F(ClientItems, AChatLineKeepsItsTextAfterAFullName)
{
    ClientResetUiMessageLog();
    ChatMessageRecord record{};
    record.head[0] = 0x26;
    record.head[1] = 1;
    record.unitId = 9;
    std::strcpy(record.name, "Alma");
    std::strcpy(record.text, "well met");
    SCmdSendChatText(client_, &record);
    Message m = Queued(client_);
    DispatchServerMessages(m.data(), static_cast<int>(m.size()));
    EXPECT_STREQ(ClientGetUiMessageLog().lastChat.name, "Alma");
    EXPECT_STREQ(ClientGetUiMessageLog().lastChat.text, "well met");
    EXPECT_EQ(ClientGetUiMessageLog().lastChat.value, 9u);

    Message full(10, 0);
    full[0] = 0x26;
    const std::string name = "Bartholomewsmith", text = "hello";
    ASSERT_EQ(name.size(), 16u);
    full.insert(full.end(), name.begin(), name.end());
    full.push_back(0);
    full.insert(full.end(), text.begin(), text.end());
    full.push_back(0);
    DispatchServerMessages(full.data(), static_cast<int>(full.size()));
    EXPECT_EQ(ClientGetReceiveStats().dropped, 0u);
    EXPECT_EQ(std::string(ClientGetUiMessageLog().lastChat.name), name.substr(0, 15));
    EXPECT_STREQ(ClientGetUiMessageLog().lastChat.text, "hello");
    // Cut before any terminator: nothing is read past the end.
    SCmdChatText(full.data(), 14);
    EXPECT_STREQ(ClientGetUiMessageLog().lastChat.name, "Bart");
    EXPECT_STREQ(ClientGetUiMessageLog().lastChat.text, "");
}

// The portal owner's name: -1 at 25 names one object; a name without a terminator stops at
// its field. Without a local player the portal messages are ignored.
TEST_F(ClientItems, PortalOwnerNamesAndLevels)
{
    ClientResetUiMessageLog();
    CUnit* a = CUnitCreate(40, 59, 0, 0, CUNIT_OBJECT, 0);
    CUnit* b = CUnitCreate(41, 60, 0, 0, CUNIT_OBJECT, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Message m(29, 0);
    m[0] = 0x82;
    for (int i = 0; i < 16; ++i)
        m[5 + i] = 'a' + i; // no terminator
    WriteLe32(m.data() + 21, 40);
    WriteLe32(m.data() + 25, 0xFFFFFFFFu);
    DispatchServerMessages(m.data(), static_cast<int>(m.size()));
    EXPECT_STREQ(a->name, "abcdefghijklmno");
    EXPECT_STREQ(b->name, "");
    WriteLe32(m.data() + 25, 41);
    DispatchServerMessages(m.data(), static_cast<int>(m.size()));
    EXPECT_STREQ(b->name, "abcdefghijklmno");

    const Message levels = {0x5F, 0x0F, 0, 0, 0};
    DispatchServerMessages(levels.data(), static_cast<int>(levels.size()));
    EXPECT_EQ(ClientPlayerPortalLevels(), 15u);
    SetPlayerUnit(nullptr);
    const Message more = {0x5F, 0xFF, 0, 0, 0}, state = {0x60, 1, 2, 3, 4, 5, 6};
    DispatchServerMessages(more.data(), static_cast<int>(more.size()));
    DispatchServerMessages(state.data(), static_cast<int>(state.size()));
    EXPECT_EQ(ClientPlayerPortalLevels(), 15u);
    EXPECT_EQ(ClientGetUiMessageLog().count[0x60], 0u);
    SetPlayerUnit(player_);
}

// A rune row replaces a loaded row only: an index past the rows, or a row cut by the message,
// leaves the table as it was.
TEST_F(ClientItems, ARuneRowReplacesOnlyALoadedRowWhollyInTheMessage)
{
    ClientResetUiMessageLog();
    const RunesTable* table = DataTblsGetRunesTable();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->count, 0);
    const std::int32_t rows = table->count;
    auto message = [](std::uint16_t index, std::size_t rowBytes)
    {
        Message m(6 + rowBytes, 0);
        m[0] = 0xA6;
        WriteLe16(m.data() + 2, static_cast<std::uint16_t>(m.size()));
        WriteLe16(m.data() + 4, index);
        for (std::size_t i = 6; i < m.size(); ++i)
            m[i] = 'r';
        return m;
    };
    for (const Message& m : {message(static_cast<std::uint16_t>(rows), RUNES_RECORD_SIZE), message(0, 100)})
    {
        DispatchServerMessages(m.data(), static_cast<int>(m.size()));
        EXPECT_EQ(DataTblsGetRunesTable()->count, rows);
    }
    EXPECT_EQ(ClientGetUiMessageLog().refused, 2u);
    const Message good = message(0, RUNES_RECORD_SIZE);
    DispatchServerMessages(good.data(), static_cast<int>(good.size()));
    EXPECT_EQ(DataTblsGetRunesTable()->count, rows);
    EXPECT_EQ(DataTblsGetRunesTable()->rows[0].szRuneName[0], 'r');
    EXPECT_EQ(DataTblsGetRunesTable()->rows[0].szRuneName[63], 0) << "the name ends in its field";
}
