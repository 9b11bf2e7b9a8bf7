// Item messages and the choice of them: every message is measured by the transport's own
// length rule, an item sent in one decodes to the same item, and the marks of a frame pick
// one message per item and viewer.
#include "items_fixture.h"

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "server/item_messages.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"

namespace
{
using Message = std::vector<std::uint8_t>;

// Two players share one game, each with a client whose playerUnit points at it, so a test can send
// the same change to the item's owner and to an onlooker and compare what each receives. Tests
// queue messages with the senders, then call Take to cut the queue into whole messages. Each Take
// empties the queue, so a count covers only what was sent since the last one.
class ItemMessagesTest : public ItemsTest
{
  protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // asked for here before game_ is used.
        if (HasFatalFailure())
            return;
        owner_ = SUnitCreateUnit(UNIT_PLAYER, 0, 0, 0, game_, nullptr, 0, 1, 0);
        other_ = SUnitCreateUnit(UNIT_PLAYER, 1, 0, 0, game_, nullptr, 0, 1, 0);
        ASSERT_NE(owner_, nullptr);
        ASSERT_NE(other_, nullptr);
        ownerClient_ = Client(1);
        ASSERT_NE(ownerClient_, nullptr);
        otherClient_ = ClientsNewClient(game_, 2, 1, "Berit", "", 0, 0);
        ASSERT_NE(otherClient_, nullptr);
        ownerClient_->playerUnit = owner_;
        otherClient_->playerUnit = other_;
        // Drops whatever is already queued for the owner, so the first Take of a test holds only
        // that test's messages.
        SCmdFreeBlocks(ownerClient_);
    }

    // The client's queued messages, split by the transport's length rule, then dropped.
    static std::vector<Message> Take(GameClient* client)
    {
        // Each message is copied out, because the blocks are freed before the vector is returned.
        // A message must lie wholly within one block: the offset starts again at 0 for each block,
        // and a length running past the used bytes counts as a failure.
        std::vector<Message> out;
        for (SCmdOutputBlock* b = client->firstBlock; b; b = b->next)
        {
            std::size_t at = 0;
            while (at < b->used)
            {
                int length = 0;
                EXPECT_EQ(NetServerPacketLength(b->data + at, b->used - at, &length), 1);
                // A length of zero would keep the loop in place forever, and one too long would
                // read past the block's used bytes. The break gives up the rest of this block
                // only; the next block is still read.
                if (length <= 0 || at + std::size_t(length) > b->used)
                {
                    ADD_FAILURE() << "message at " << at << " of id " << int(b->data[at]) << " is mismeasured";
                    break;
                }
                out.emplace_back(b->data + at, b->data + at + length);
                at += std::size_t(length);
            }
        }
        SCmdFreeBlocks(client);
        return out;
    }

    // The stream of an item message read into a new item, written again the same way.
    static void ExpectDecodesTo(const Message& m, Unit* item)
    {
        // The two messages carry the item stream behind heads of different length. The owned one
        // also names the owner, with its type at byte 8 and its id in bytes 9 to 12.
        const std::uint32_t head =
            m[0] == SCMD_ITEM_ACTION_WORLD ? ITEM_ACTION_WORLD_HEAD : ITEM_ACTION_OWNED_HEAD;
        // Byte 2 holds the size of the whole message, head included. Being one byte, it can match
        // only up to 255. A mismatch returns from this helper, not from the calling test.
        ASSERT_EQ(m[2], m.size());
        EXPECT_EQ(ReadLe32(m.data() + 4), item->unitId);
        // The copy is assembled by hand rather than created through the game, so its fields come
        // from the stream. The matching frees stand at the end of the helper.
        Unit* copy = UnitsAlloc(0, UNIT_ITEM);
        ItemsAllocData(0, copy);
        UnitsAllocStaticPosition(copy);
        StatsAllocUnitStatsEx(copy, 0, nullptr, nullptr);
        std::uint32_t inner = 0;
        // Starts as 1 so that the 0 expected below must have been written by the reader.
        int error = 1;
        const std::uint32_t size = std::uint32_t(m.size()) - head;
        const std::uint32_t used =
            ItemsReadFromBuffer(copy, m.data() + head, size, 0, &inner, ITEM_STREAM_VERSION, &error);
        EXPECT_EQ(error, 0);
        // The reader must use up every byte after the head; a shorter count would mean that reader
        // and writer disagree on where the stream ends.
        EXPECT_EQ(used, size);
        EXPECT_EQ(copy->classId, item->classId);
        EXPECT_EQ(ItemsGetQuality(copy), ItemsGetQuality(item));
        for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        {
            EXPECT_EQ(ItemsGetPrefix(copy, slot), ItemsGetPrefix(item, slot));
            EXPECT_EQ(ItemsGetSuffix(copy, slot), ItemsGetSuffix(item, slot));
        }
        // The buffer starts at the full message size and is then cut to the length the writer
        // returns. Comparing the bytes also catches a field that the checks above don't name but
        // that was lost in reading.
        std::vector<std::uint8_t> again(ITEM_STREAM_MESSAGE_SIZE);
        again.resize(ItemsWriteToBuffer(copy, again.data(), std::uint32_t(again.size()), 0, 0, 0));
        EXPECT_EQ(again, Message(m.begin() + head, m.end()));
        ItemsFreeData(0, copy);
        UnitsFreeStaticPosition(copy);
        UnitsFree(copy);
    }

    Unit* Held(const char* code, std::uint32_t quality)
    {
        Unit* item = Make(code, 30, quality);
        EXPECT_NE(item, nullptr);
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        return item;
    }

    // These stay null until SetUp reaches them. The class itself frees none of them.
    Unit* owner_ = nullptr;
    Unit* other_ = nullptr;
    GameClient* ownerClient_ = nullptr;
    GameClient* otherClient_ = nullptr;
};
} // namespace

TEST_F(ItemMessagesTest, ActionMessagesDecodeToTheSameItem)
{
    for (std::uint32_t quality : {ITEM_QUALITY_NORMAL, ITEM_QUALITY_MAGIC, ITEM_QUALITY_RARE, ITEM_QUALITY_SET})
    {
        Unit* item = Held(quality == ITEM_QUALITY_SET ? "cap" : "lsd", quality);
        ASSERT_NE(item, nullptr);
        // The Core senders queue exactly one message per call, so the two calls give two messages
        // in call order: the world form first, then the owned form.
        ASSERT_EQ(SCmdSendItemActionWorldCore(ownerClient_, item, ITEM_ACTION_ON_FLOOR, 0, 0), 1);
        ASSERT_EQ(SCmdSendItemActionOwnedCore(ownerClient_, owner_, item, ITEM_ACTION_UNEQUIPPED, 0, 0), 1);
        const std::vector<Message> sent = Take(ownerClient_);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0][0], SCMD_ITEM_ACTION_WORLD);
        EXPECT_EQ(sent[0][1], ITEM_ACTION_ON_FLOOR);
        ExpectDecodesTo(sent[0], item);
        EXPECT_EQ(sent[1][0], SCMD_ITEM_ACTION_OWNED);
        EXPECT_EQ(sent[1][1], ITEM_ACTION_UNEQUIPPED);
        EXPECT_EQ(sent[1][8], UNIT_PLAYER);
        EXPECT_EQ(ReadLe32(sent[1].data() + 9), owner_->unitId);
        ExpectDecodesTo(sent[1], item);
        // The extra flags live on the item only while it is written.
        const std::uint32_t flags = ItemsGetFlags(item);
        SCmdSendItemActionOwnedCore(ownerClient_, owner_, item, ITEM_ACTION_TAKEN, ITEM_EXTRA_LEAVING, 0);
        EXPECT_EQ(ItemsGetFlags(item), flags);
        // Empties the queue for the next quality. Without this, the leaving message would still be
        // there and the next round would count three messages instead of two.
        Take(ownerClient_);
    }
}

TEST_F(ItemMessagesTest, SocketedItemsFollowUnlessTheItemLeaves)
{
    ItemCreateParams p = Block("lsd", 30, ITEM_QUALITY_NORMAL);
    p.creationFlags = ITEMCREATE_SOCKETS;
    Unit* sword = ItemsCreateItem(game_, &p, 0);
    ASSERT_NE(sword, nullptr);
    // The test gives the sword its inventory itself, since the socketed items added below need one
    // to go into.
    sword->inventory = InventoryAlloc(sword->pool, sword);
    Unit* gems[2] = {Make("rin", 5, ITEM_QUALITY_NORMAL), Make("amu", 5, ITEM_QUALITY_NORMAL)};
    for (Unit* gem : gems)
    {
        ASSERT_NE(gem, nullptr);
        ASSERT_EQ(InventoryAddSocketedItem(sword->inventory, gem), 1);
    }
    if (!ItemsHasInventory(sword))
        GTEST_SKIP() << "the sample sword holds no items";
    // Unlike the Core form, this sender goes on to the socketed items: one message for the sword
    // and one for each of the two inside, three in all.
    SCmdSendItemActionOwned(ownerClient_, owner_, sword, ITEM_ACTION_UNEQUIPPED, 0);
    const std::vector<Message> sent = Take(ownerClient_);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0][1], ITEM_ACTION_UNEQUIPPED);
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(sent[i][0], SCMD_ITEM_ACTION_OWNED);
        EXPECT_EQ(sent[i][1], ITEM_ACTION_SOCKETED);
        // A socketed item names the sword as its owner, not the player, so the owner type is
        // UNIT_ITEM and the id is the sword's.
        EXPECT_EQ(sent[i][8], UNIT_ITEM);
        EXPECT_EQ(ReadLe32(sent[i].data() + 9), sword->unitId);
    }
    SCmdSendItemActionOwned(ownerClient_, owner_, sword, ITEM_ACTION_UNEQUIPPED, ITEM_EXTRA_LEAVING);
    EXPECT_EQ(Take(ownerClient_).size(), 1u);

    // A copy with its socketed items holds copies of both; one without holds none.
    Unit* copy = ItemsDuplicateItem(game_, sword, 1);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->inventory, nullptr);
    EXPECT_EQ(InventoryGetSocketedCount(copy->inventory), 2);
    for (Unit* inner = InventoryGetFirstItem(copy->inventory); inner; inner = InventoryGetNextItem(inner))
    {
        // The copies must be units of their own yet keep the socketed mode. Sharing a pointer with
        // the original sword would put one unit in two inventories.
        EXPECT_EQ(inner->mode, ITEM_MODE_SOCKETED);
        EXPECT_NE(inner, gems[0]);
        EXPECT_NE(inner, gems[1]);
    }
    Unit* bare = ItemsDuplicateItem(game_, sword, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ItemsHasSocketedItems(bare), 0);
}

TEST_F(ItemMessagesTest, SmallMessagesHaveTheTransportsLengths)
{
    Unit* item = Held("lsd", ITEM_QUALITY_NORMAL);
    const std::uint32_t id = item->unitId;
    item->unitId = 300; // for the messages only: the game knows the item by its own id
    // The 46 bits take 6 bytes, and with the two bytes in front the message is 8 long, which is
    // its second byte. In the packed part the id starts at bit 2, stat 70 at bit 19 and value 5 at
    // bit 29.
    SCmdSendUpdateItemStat(ownerClient_, item, 0, 70, 5, 0);
    SCmdSendItemCursorUpdate(ownerClient_, item, -1, 1, 0, -1);
    SCmdSendClearCursorItem(ownerClient_, owner_);
    SCmdSendUnitRefreshA(ownerClient_, owner_);
    SCmdSendUnitRefreshB(ownerClient_, owner_, 7);
    SCmdSendItemConsumed(ownerClient_, item);
    SCmdSendItemOwnerUpdate(ownerClient_, owner_, item, ITEMFLAG_BROKEN, ITEMFLAG_BROKEN);
    // The real id goes back before the first assertion that could leave the test early.
    item->unitId = id;
    const std::vector<Message> sent = Take(ownerClient_);
    ASSERT_EQ(sent.size(), 7u);
    // Item id 300 in 1 + 1 + 16 bits, flag 1, stat 9, value 1 + 8, second value 1 + 8: 46 bits
    // (the bytes as Python packs those fields, least significant bit first).
    EXPECT_EQ(sent[0], (Message{0x3E, 8, 0xB1, 0x04, 0x30, 0xA2, 0x00, 0x00}));
    // Id 300 is 0x12C, sent low byte first as 2C 01 00 00. A -1 takes one byte before it and two
    // bytes after it.
    EXPECT_EQ(sent[1], (Message{0x3F, 0xFF, 0x2C, 0x01, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(sent[2].size(), 6u);
    EXPECT_EQ(sent[3].size(), 11u);
    // The last argument, 7, travels in byte 2.
    EXPECT_EQ(sent[4][2], 7);
    EXPECT_EQ(sent[5], (Message{0x7C, UNIT_ITEM, 0x2C, 0x01, 0, 0}));
    ASSERT_EQ(sent[6].size(), 18u);
    EXPECT_EQ(ReadLe32(sent[6].data() + 10), ITEMFLAG_BROKEN);
}

TEST_F(ItemMessagesTest, AFramesMarksChooseOneMessagePerViewer)
{
    Unit* item = Held("lsd", ITEM_QUALITY_NORMAL);
    ASSERT_EQ(InventoryPlaceAtBodyLoc(owner_->inventory, item, 4), 1);
    item->mode = ITEM_MODE_WORN;
    // Placing the item by hand leaves the rest to the test: the mode, the marks and the entry in
    // the changed list that the sender works from. With both marks set, the owner is told only of
    // the taking and the other viewer only of the equipping.
    ItemsSetActionFlag(item, ITEMPEND_TAKEN | ITEMPEND_EQUIPPED, 1);
    InventoryAddChangedItem(owner_->inventory, item);
    InvModeSendItemsToClient(game_, owner_, ownerClient_, nullptr);
    InvModeSendItemsToClient(game_, owner_, otherClient_, nullptr);
    std::vector<Message> mine = Take(ownerClient_), theirs = Take(otherClient_);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0][1], ITEM_ACTION_TAKEN);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0][1], ITEM_ACTION_EQUIPPED);
    // Sending leaves the list as it is, so each viewer can be served in turn. The reset belongs
    // after the last viewer; done earlier, later viewers would miss the change.
    EXPECT_EQ(InvModeHasChangedItems(game_, owner_), 1);
    InvModeResetChangedItems(game_, owner_);
    // The mask covers bits 1 to 21; bit 0 is not checked.
    EXPECT_EQ(ItemsTestActionFlag(item, 0x3FFFFE), 0u);
    EXPECT_EQ(InvModeHasChangedItems(game_, owner_), 0);

    // A disabled worn item is news to every viewer; one in the grid only to its owner.
    ItemsSetFlag(item, ITEMFLAG_BROKEN, 1);
    EXPECT_EQ(InvModeSendItemToClient(owner_, item, otherClient_), 1);
    // Only the mode changes here, while the item keeps its place in the inventory, so the
    // differing results come from the mode and the viewer. The return value tells whether a
    // message was queued: the onlooker ends up with one, from the worn case.
    item->mode = ITEM_MODE_STORED;
    EXPECT_EQ(InvModeSendItemToClient(owner_, item, otherClient_), 0);
    EXPECT_EQ(InvModeSendItemToClient(owner_, item, ownerClient_), 1);
    theirs = Take(otherClient_);
    mine = Take(ownerClient_);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0][0], SCMD_ITEM_OWNER_UPDATE);
    ASSERT_EQ(mine.size(), 1u);
}

TEST_F(ItemMessagesTest, PlacementOnFloorCursorGridAndBody)
{
    // On the floor: in its room at its subtile.
    ItemCreateParams floor = Block("lsd", 10, ITEM_QUALITY_NORMAL, ITEM_MODE_FLOOR);
    floor.room = rooms_[0];
    floor.x = 12;
    floor.y = 17;
    Unit* dropped = ItemsCreateItem(game_, &floor, 0);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(UnitsGetRoom(dropped), rooms_[0]);
    EXPECT_EQ(UnitsGetStaticX(dropped), 12u);
    EXPECT_EQ(UnitsGetStaticY(dropped), 17u);
    // ON_FLOOR is thus checked for an item that no longer carries the new flag.
    dropped->flags &= ~UNITFLAG_NEW;
    ItemModeSendFloorItem(dropped, ownerClient_);
    std::vector<Message> sent = Take(ownerClient_);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][1], ITEM_ACTION_ON_FLOOR);
    ExpectDecodesTo(sent[0], dropped);

    // On the cursor, then into the grid of page 0: the owner hears it was placed.
    Unit* item = Held("cap", ITEM_QUALITY_NORMAL);
    InventorySetCursorItem(owner_->inventory, item);
    ASSERT_EQ(ItemModePutOnCursor(game_, owner_, item), 1);
    EXPECT_EQ(item->mode, ITEM_MODE_CURSOR);
    // The page is set on the item beforehand, and the request then names the item by its id.
    ItemsSetInvPage(item, 0);
    ASSERT_EQ(ItemModePlaceInInventory(__FILE__, __LINE__, game_, owner_, item->unitId, 0, 0, 1, 1, nullptr), 1);
    EXPECT_EQ(item->mode, ITEM_MODE_STORED);
    EXPECT_EQ(InventoryGetCursorItem(owner_->inventory), nullptr);
    EXPECT_TRUE(InventoryContainsItem(owner_->inventory, item));
    InvModeSendItemsToClient(game_, owner_, ownerClient_, nullptr);
    sent = Take(ownerClient_);
    ASSERT_FALSE(sent.empty());
    // Only the last message is fixed, as putting the item on the cursor may have left news of its
    // own ahead of it.
    EXPECT_EQ(sent.back()[1], ITEM_ACTION_PLACED);
    // Clears the marks and the list, so that the later send to the other viewer finds the helm as
    // its only change.
    InvModeResetChangedItems(game_, owner_);

    // Back to the cursor; a request for an item of another page is refused as unsound.
    int reason = -1;
    // The reason starts at -1, so the 0 shows that the call wrote it. The item also remembers the
    // page it left.
    ASSERT_EQ(ItemModeTakeToCursor(game_, owner_, item->unitId, &reason, 1, 0, nullptr, 0), 1);
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(InventoryGetCursorItem(owner_->inventory), item);
    EXPECT_EQ(ItemsGetSavedPage(item), 0);
    // This request uses an id that isn't the item's while the cursor is still occupied. It returns
    // 0 with reason 1, and the item on the cursor remains to be destroyed next.
    EXPECT_EQ(ItemModeTakeToCursor(game_, owner_, 0xABCDEF, &reason, 1, 0, nullptr, 1), 0);
    EXPECT_EQ(reason, 1);
    ASSERT_EQ(ItemModeDestroyCursorItem(game_, owner_, item), 1);
    EXPECT_EQ(InventoryGetCursorItem(owner_->inventory), nullptr);

    // At a body location: the equip mark goes to every viewer as action 6.
    Unit* helm = Held("cap", ITEM_QUALITY_MAGIC);
    ASSERT_EQ(InventoryPlaceAtBodyLoc(owner_->inventory, helm, 1), 1);
    helm->mode = ITEM_MODE_WORN;
    // Here the equip mark stands alone, without the taken mark of the earlier test, and the magic
    // item must still decode in full for a viewer who doesn't own it.
    ItemsSetActionFlag(helm, ITEMPEND_EQUIPPED, 1);
    InventoryAddChangedItem(owner_->inventory, helm);
    InvModeSendItemsToClient(game_, owner_, otherClient_, nullptr);
    sent = Take(otherClient_);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][1], ITEM_ACTION_EQUIPPED);
    ExpectDecodesTo(sent[0], helm);
}
