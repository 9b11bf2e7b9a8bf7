// The belt's clicks and keys with items: the client's requests travel over a real loopback
// socket, the project's own server runs them with its command table, and its answers come
// back through the client's dispatch; the two copies of the items must then agree.
#include "client_items_fixture.h"
#include "raw_peer.h"

#include "client/core/senders.h"
#include "client/act/ui_entries.h"
#include "client/units/client_effects.h"
#include "client/units/unit_data.h"
#include "gameui/control/belt_items.h"
#include "gameui/control_panel.h"
#include "gameui/control_panel_input.h"
#include "gameui/ui_frame.h"
#include "platform/clock.h"
#include "proto/client_commands.h"
#include "proto/message_lengths.h"
#include "server/items/equip.h"
#include "server/players/client_commands.h"
#include "tables/items/items.h"
#include "tables/layout_tables.h"

namespace
{
class BeltItems : public ClientItems
{
  protected:
    void SetUp() override
    {
        ClientItems::SetUp();
        if (HasFatalFailure())
            return;
        ClockSetManual(500000);
        PlrMsgInstallCommands();
        ClientSendersReset();
        ClientResetEffectCounts();
        ASSERT_TRUE(peer_.ConnectClient());
        ClientUiEntries e{};
        e.setBeltColumnFlag = SetBeltSlotFilled;
        e.resetBeltHover = BeltResetHover;
        ClientSetUiEntries(e);
        for (int c = 0; c < 4; ++c)
            SetBeltSlotFilled(c, 0);
        BeltItemsInstall();
        BeltItemsResetNotes();
    }
    void TearDown() override
    {
        ClientSetUiEntries(ClientUiEntries{});
        ClockSetReal();
        ClientItems::TearDown();
    }

    // What the client sent since the last call, as whole messages.
    std::vector<Bytes> Sent() { return SplitClientMessages(peer_.Drain(150)); }
    // Each sent message through the server's own command table, then its answers delivered.
    void Serve(const std::vector<Bytes>& sent)
    {
        for (const Bytes& m : sent)
            PlrMsgRunCommand(game_, owner_, m.data(), static_cast<int>(m.size()));
        Deliver();
    }
    // Past the send gate's window for a repeat of the same message.
    static void Later() { ClockAdvance(300); }

    Unit* InBelt(const char* code, int slot)
    {
        int reason = 0;
        Unit* item = OnCursor(code);
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(ItemModePlaceInBelt(game_, owner_, item->unitId, slot, 0, &reason), 1);
        Deliver();
        return item;
    }

    RawPeer peer_;
};
} // namespace

// A potion put from the cursor into an empty box, then swapped with the one there; a second
// click before the server answers sends nothing.
TEST_F(BeltItems, APotionIsPutThenSwappedAndASecondClickWaitsForTheServer)
{
    Unit* first = OnCursor("hp1");
    ASSERT_NE(first, nullptr);
    Deliver();
    BeltClickBox(0);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes put(9, 0);
    put[0] = CCMD_PUT_IN_BELT;
    WriteLe32(put.data() + 1, first->unitId); // box 0
    EXPECT_EQ(sent[0], put);
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_PUT_IN_BELT));
    Later();
    BeltClickBox(0); // still blocked: the answer has not come
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(BeltItemsGetNotes().dropSounds, 2u) << "the drop sound plays on each click";
    Serve(sent);
    ExpectSameCopy("the potion put into box 0");
    EXPECT_EQ(first->mode, ITEM_MODE_BELT);
    EXPECT_EQ(BeltSlotFilled(0), 1);
    EXPECT_FALSE(CUnitHasState(FindUnit(first->unitId, CUNIT_ITEM), 54)) << "the answer clears the block";

    Unit* second = OnCursor("hp1");
    ASSERT_NE(second, nullptr);
    Deliver();
    Later();
    BeltClickBox(0);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CCMD_SWAP_BELT_ITEM);
    EXPECT_EQ(ReadLe32(sent[0].data() + 1), second->unitId);
    EXPECT_EQ(ReadLe32(sent[0].data() + 5), first->unitId);
    Serve(sent);
    ExpectSameCopy("the potions swapped");
    EXPECT_EQ(InventoryGetCursorItem(owner_->inventory), first);
    EXPECT_EQ(second->mode, ITEM_MODE_BELT);

    // With nothing on the cursor a click takes the box's item.
    ASSERT_TRUE(DropCursor(first));
    Later();
    BeltClickBox(0);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes take(5, 0);
    take[0] = CCMD_TAKE_FROM_BELT;
    WriteLe32(take.data() + 1, second->unitId);
    EXPECT_EQ(sent[0], take);
    Serve(sent);
    ExpectSameCopy("the potion taken off the belt");
    EXPECT_EQ(BeltSlotFilled(0), 0);
}

// The number keys use the four lowest boxes: the potion goes to the server and is drunk; an
// empty box's key does nothing; a quest item is read instead; an unusable one says so.
TEST_F(BeltItems, TheNumberKeysUseTheLowestBoxes)
{
    Unit* potion = InBelt("hp1", 1);
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(BeltSlotFilled(1), 1);
    BeltUseSlot(0); // empty
    EXPECT_TRUE(Sent().empty());
    BeltUseSlot(1);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CCMD_USE_BELT_ITEM);
    EXPECT_EQ(ReadLe32(sent[0].data() + 1), potion->unitId);
    EXPECT_EQ(ReadLe32(sent[0].data() + 5), 0u) << "not on a hireling";
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_USE_BELT_ITEM));
    Later();
    BeltUseSlot(1);
    EXPECT_TRUE(Sent().empty()) << "blocked until the server answers";
    const std::uint32_t potionId = potion->unitId;
    Serve(sent);
    ExpectSameCopy("the potion drunk");
    EXPECT_EQ(FindUnit(potionId, CUNIT_ITEM), nullptr);

    // A scroll the tables call a quest item is read, never sent.
    Unit* scroll = InBelt("isc", 2);
    ASSERT_NE(scroll, nullptr);
    auto* row = const_cast<ItemsRecord*>(ItemsGetBaseRecord(scroll));
    const std::int8_t quest = row->nQuest;
    row->nQuest = 1;
    BeltUseItem(2, false);
    row->nQuest = quest;
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(BeltItemsGetNotes().readItem, scroll->unitId);

    // An item its row does not let be used makes the hero say so.
    const std::int8_t useable = row->nUseable;
    row->nUseable = 0;
    BeltUseItem(2, false);
    row->nUseable = useable;
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ClientGetEffectCounts().lastVoice, 20);
}

// A worn belt sets the belt's rows: a plated belt shows its own four rows, not the default's.
TEST_F(BeltItems, AWornBeltSetsTheBeltsRows)
{
    SetBeltType(2); // the default belt, whatever an earlier test's wore
    Unit* belt = OnCursor("hbl");
    ASSERT_NE(belt, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, belt->unitId, 8, 1, nullptr), 1);
    Deliver();
    EXPECT_EQ(GetBeltType(), 3);
}

// Every belt's four lowest boxes lie where the control panel takes the belt's clicks: at either
// screen size the middle of each box is over the panel and hits that box.
TEST_F(BeltItems, TheLowestBoxesOfEveryBeltLieOnTheControlPanelsBeltRow)
{
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{800, 600}})
    {
        UiSetScreenSize(w, h);
        for (std::int32_t type = 0; type < 7; ++type)
        {
            SetBeltType(type);
            BeltsRecord r{};
            ASSERT_TRUE(DataTblsGetBeltRecord(type, w == 800 ? 1 : 0, &r)) << type;
            for (int i = 0; i < 4; ++i)
            {
                const int x = (r.boxes[i].nLeft + r.boxes[i].nRight) / 2,
                          y = (r.boxes[i].nTop + r.boxes[i].nBottom) / 2;
                EXPECT_TRUE(IsPointOverControlPanel(x, y)) << w << " belt " << type << " box " << i;
                EXPECT_EQ(BeltHitTest(x, y), i) << w << " belt " << type;
            }
        }
    }
    SetBeltType(2);
    UiSetScreenSize(640, 480);
}
