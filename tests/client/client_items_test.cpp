// The client's copy of items against the project's own server in process: the server moves
// items with its own item code, its builders write the messages, the client's dispatch reads
// them, and the client's copy must then equal the server's inventory. Messages a host bends
// are refused without a change to the copy.
#include "../server/items/items_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "client/core/dispatch.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/units/unit_static_position.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "server/clients.h"
#include "server/item_messages.h"
#include "server/items/belt.h"
#include "server/items/equip.h"
#include "server/items/item_move.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/server_units.h"

namespace
{
using Message = std::vector<std::uint8_t>;
using Row = std::tuple<std::uint32_t, std::string, std::uint32_t, std::uint32_t, std::int32_t, std::int32_t,
                       std::uint32_t>; // id code mode page x y body

class ClientItems : public ItemsTest
{
  protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        if (HasFatalFailure())
            return;
        owner_ = SUnitCreateUnit(UNIT_PLAYER, 0, 10, 10, game_, rooms_[0], SUNIT_CREATE_PLACE, 1, 0);
        ASSERT_NE(owner_, nullptr);
        client_ = Client(1);
        ASSERT_NE(client_, nullptr);
        client_->playerUnit = owner_;
        SCmdFreeBlocks(client_);
        DispatchResetForGame();
        CItemsResetStats();
        player_ = CUnitCreateSimple(owner_->unitId, owner_->classId, 0, 0, "Alma");
        ASSERT_NE(player_, nullptr);
        SetPlayerUnit(player_);
    }
    void TearDown() override
    {
        CUnitFreeAllUnits();
        if (client_)
            SCmdFreeBlocks(client_);
        ItemsTest::TearDown();
    }

    // What the server queued for the client (and what its marks still owe it), delivered.
    void Deliver()
    {
        InvModeSendItemsToClient(game_, owner_, client_, nullptr);
        InvModeResetChangedItems(game_, owner_);
        Message all;
        for (SCmdOutputBlock* b = client_->firstBlock; b; b = b->next)
            all.insert(all.end(), b->data, b->data + b->used);
        SCmdFreeBlocks(client_);
        DispatchServerMessages(all.data(), static_cast<int>(all.size()));
        EXPECT_EQ(ClientGetReceiveStats().dropped, 0u);
    }

    static std::string Code(Unit* item)
    {
        std::string code(4, ' ');
        const std::uint32_t c = ItemsGetCode(item);
        for (int i = 0; i < 4; ++i)
            code[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
        code.erase(code.find_last_not_of(' ') + 1);
        return code;
    }
    // Where an item is: body location only when worn, cells only in a grid.
    static Row Where(std::uint32_t id, std::string code, std::uint32_t mode, std::uint32_t page, std::int32_t x,
                     std::int32_t y, std::uint32_t body)
    {
        if (mode != ITEM_MODE_STORED)
            page = 255;
        if (mode != ITEM_MODE_STORED && mode != ITEM_MODE_BELT)
            x = y = 0;
        if (mode == ITEM_MODE_BELT)
            y = 0;
        if (mode != ITEM_MODE_WORN)
            body = 0;
        return {id, code, mode, page, x, y, body};
    }
    std::vector<Row> ServerRows()
    {
        std::vector<Row> rows;
        auto add = [&](Unit* i)
        {
            rows.push_back(Where(i->unitId, Code(i), i->mode, ItemsGetInvPage(i),
                                 static_cast<std::int32_t>(UnitsGetStaticX(i)),
                                 static_cast<std::int32_t>(UnitsGetStaticY(i)), ItemsGetBodyLoc(i)));
        };
        for (Unit* i = InventoryGetFirstItem(owner_->inventory); i; i = InventoryGetNextItem(i))
            add(i);
        if (Unit* c = InventoryGetCursorItem(owner_->inventory))
            add(c);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<Row> ClientRows()
    {
        CItemView views[64];
        const int n = std::min(CItemsListHolder(player_, views, 64), 64);
        std::vector<Row> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(Where(views[i].id, views[i].code, views[i].mode, views[i].page, views[i].x, views[i].y,
                                 views[i].bodyLoc));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static std::string Show(const std::vector<Row>& rows)
    {
        std::string out;
        for (const Row& r : rows)
            out += std::to_string(std::get<0>(r)) + " " + std::get<1>(r) + " m" + std::to_string(std::get<2>(r)) +
                   " p" + std::to_string(std::get<3>(r)) + " " + std::to_string(std::get<4>(r)) + "," +
                   std::to_string(std::get<5>(r)) + " b" + std::to_string(std::get<6>(r)) + "\n";
        return out;
    }
    void ExpectSameCopy(const char* step)
    {
        EXPECT_EQ(Show(ClientRows()), Show(ServerRows()))
            << step << "; last refusal: " << CItemsGetStats().lastRefusal;
        Inventory* inv = CItemsInventory(player_, false);
        if (inv)
        {
            EXPECT_TRUE(InventoryCheck(inv)) << step;
        }
    }

    // An item the server gives the player on its cursor.
    Unit* OnCursor(const char* code)
    {
        Unit* item = Make(code, 10, ITEM_QUALITY_NORMAL);
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        InventorySetCursorItem(owner_->inventory, item);
        EXPECT_EQ(ItemModePutOnCursor(game_, owner_, item), 1);
        return item;
    }

    // The cursor item into page 0 at a cell, as the server's grid placement does it.
    int PlaceInGrid(Unit* item, std::int32_t x, std::int32_t y)
    {
        ItemsSetInvPage(item, 0);
        return ItemModePlaceInInventory(__FILE__, __LINE__, game_, owner_, item->unitId, x, y, 0, 1, nullptr);
    }

    // A server message as its builder writes it.
    Message Built(Unit* item, std::uint8_t action, bool owned, Unit* holder = nullptr)
    {
        if (owned)
            SCmdSendItemActionOwnedCore(client_, holder ? holder : owner_, item, action, 0, 0);
        else
            SCmdSendItemActionWorldCore(client_, item, action, 0, 0);
        Message all;
        for (SCmdOutputBlock* b = client_->firstBlock; b; b = b->next)
            all.insert(all.end(), b->data, b->data + b->used);
        SCmdFreeBlocks(client_);
        return all;
    }

    Unit* owner_ = nullptr;
    GameClient* client_ = nullptr;
    CUnit* player_ = nullptr;
};
} // namespace

// The server's own moves, each followed by its messages: the copy follows every one.
TEST_F(ClientItems, TheCopyFollowsTheServersMovesOfCursorGridBodyAndBelt)
{
    int reason = 0;
    Unit* cap = OnCursor("cap");
    ASSERT_NE(cap, nullptr);
    Deliver();
    ExpectSameCopy("a cap given on the cursor");

    ASSERT_EQ(ItemModeEquipItem(game_, owner_, cap->unitId, 1, 1, &reason), 1);
    Deliver();
    ExpectSameCopy("the cap put on the head");

    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 2, 0), 1);
    Deliver();
    ExpectSameCopy("a sword into the grid");

    ASSERT_EQ(ItemModeTakeToCursor(game_, owner_, sword->unitId, &reason, 1, 0, nullptr, 0), 1);
    Deliver();
    ExpectSameCopy("the sword back to the cursor");
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, sword->unitId, 4, 1, &reason), 1);
    Deliver();
    ExpectSameCopy("the sword into the right hand");

    ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, 1, 0, &reason), 1);
    Deliver();
    ExpectSameCopy("the cap off the head");
    ASSERT_EQ(PlaceInGrid(cap, 0, 2), 1);
    Deliver();
    ExpectSameCopy("the cap into the grid");

    Unit* potion = OnCursor("hp1");
    ASSERT_NE(potion, nullptr);
    Deliver();
    ASSERT_EQ(ItemModePlaceInBelt(game_, owner_, potion->unitId, 2, 0, &reason), 1);
    Deliver();
    ExpectSameCopy("a potion into belt slot 2");
    ASSERT_EQ(ItemModeTakeItemFromBelt(game_, owner_, potion->unitId, &reason), 1);
    Deliver();
    ExpectSameCopy("the potion off the belt");

    // Dropped: the copy lets go, and the item lies falling where it was dropped.
    ASSERT_EQ(ItemModeDropCursorItem(game_, owner_, potion->unitId), 1);
    potion->flags &= ~UNITFLAG_NEW;         // as the frame's end leaves it
    ItemModeSendFloorItem(potion, client_); // what the room's update tells its viewers
    Deliver();
    ExpectSameCopy("the potion dropped");
    CUnit* lying = FindUnit(potion->unitId, CUNIT_ITEM);
    ASSERT_NE(lying, nullptr);
    EXPECT_EQ(lying->mode, 5);
    EXPECT_EQ(lying->x, static_cast<std::int32_t>(UnitsGetStaticX(potion)));
    EXPECT_EQ(lying->y, static_cast<std::int32_t>(UnitsGetStaticY(potion)));
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
}

// A join sends worn items as 6, stored ones as 4 and belted ones as 14.
TEST_F(ClientItems, TheJoinsItemsArriveWhereTheServerHasThem)
{
    int reason = 0;
    Unit* cap = OnCursor("cap");
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, cap->unitId, 1, 1, &reason), 1);
    Unit* sword = OnCursor("lsd");
    ASSERT_EQ(PlaceInGrid(sword, 4, 1), 1);
    Unit* potion = OnCursor("hp1");
    ASSERT_EQ(ItemModePlaceInBelt(game_, owner_, potion->unitId, 1, 0, &reason), 1);
    InvModeResetChangedItems(game_, owner_);
    SCmdFreeBlocks(client_);

    PlayerSendItemsToClient(owner_, client_);
    Message all;
    for (SCmdOutputBlock* b = client_->firstBlock; b; b = b->next)
        all.insert(all.end(), b->data, b->data + b->used);
    SCmdFreeBlocks(client_);
    DispatchServerMessages(all.data(), static_cast<int>(all.size()));
    ExpectSameCopy("the join");
    EXPECT_EQ(ClientRows().size(), 3u);
}

// Messages a host bends change nothing of the copy and are answered with one refusal each.
TEST_F(ClientItems, BentMessagesAreRefusedAndLeaveTheCopyAsItWas)
{
    Unit* ring = OnCursor("rin");
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(PlaceInGrid(ring, 0, 0), 1);
    Deliver();
    const std::string before = Show(ClientRows());
    ASSERT_FALSE(before.empty());

    const Message placed = Built(ring, ITEM_ACTION_PLACED, false);
    ASSERT_FALSE(placed.empty());
    const Message owned = Built(ring, ITEM_ACTION_UNEQUIPPED, true);
    struct Case
    {
        const char* what;
        Message bytes;
        int length; // -1: the whole message
        bool refused;
    };
    auto withAction = [](Message m, std::uint8_t action)
    {
        m[1] = action;
        return m;
    };
    Message cut = placed;
    cut.resize(ITEM_ACTION_WORLD_HEAD + 3);
    cut[2] = static_cast<std::uint8_t>(cut.size());
    Message garbage = placed;
    for (std::size_t i = ITEM_ACTION_WORLD_HEAD; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::vector<Case> cases = {
        {"an owned action in the world message", withAction(placed, ITEM_ACTION_EQUIPPED), -1, false},
        {"a world action in the owned message", withAction(owned, ITEM_ACTION_PLACED), -1, false},
        {"an action above 23", withAction(placed, 200), -1, false},
        {"a stream cut after three bytes", cut, -1, true},
        {"a head shorter than the world head", placed, 5, true},
        {"a length beyond any item message", placed, 300, true},
        {"random stream bytes", garbage, -1, true},
    };
    for (const Case& c : cases)
    {
        const CItemsStats was = CItemsGetStats();
        Message bytes = c.bytes;
        const int length = c.length < 0 ? static_cast<int>(bytes.size()) : c.length;
        bytes.resize(std::max<std::size_t>(bytes.size(), static_cast<std::size_t>(length)), 0);
        if (bytes[0] == 0x9C)
            ItemMsgActionWorld(bytes.data(), length);
        else
            ItemMsgActionOwned(bytes.data(), length);
        EXPECT_EQ(Show(ClientRows()), before) << c.what;
        EXPECT_EQ(CItemsGetStats().refused - was.refused, c.refused ? 1u : 0u) << c.what;
        EXPECT_EQ(CItemsGetStats().ignored - was.ignored, c.refused ? 0u : 1u) << c.what;
    }
    // A length byte beyond the message makes the dispatch drop the rest, never read past it.
    Message longer = placed;
    longer[2] = static_cast<std::uint8_t>(longer.size() + 20);
    DispatchServerMessages(longer.data(), static_cast<int>(longer.size()));
    EXPECT_EQ(Show(ClientRows()), before);
}

// An item put into its own sockets, or into an item it holds, is refused: the socket walks
// would never end.
TEST_F(ClientItems, AnItemNeverGoesIntoItsOwnSockets)
{
    Unit* shield = Make("lsd", 10, ITEM_QUALITY_NORMAL);
    Unit* gem = Make("rin", 5, ITEM_QUALITY_NORMAL);
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(gem, nullptr);
    DispatchServerMessages(nullptr, 0);
    Message first = Built(shield, ITEM_ACTION_IN_VIEW, false);
    ItemMsgActionWorld(first.data(), static_cast<int>(first.size()));
    Message second = Built(gem, ITEM_ACTION_IN_VIEW, false);
    ItemMsgActionWorld(second.data(), static_cast<int>(second.size()));
    ASSERT_NE(CItemRecord(FindUnit(shield->unitId, CUNIT_ITEM)), nullptr) << CItemsGetStats().lastRefusal;
    ASSERT_NE(CItemRecord(FindUnit(gem->unitId, CUNIT_ITEM)), nullptr);

    // The gem into the sword: accepted.
    Message in = Built(gem, ITEM_ACTION_SOCKETED, true, shield);
    ASSERT_EQ(in[8], UNIT_ITEM);
    ItemMsgActionOwned(in.data(), static_cast<int>(in.size()));
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
    EXPECT_EQ(FindUnit(gem->unitId, CUNIT_ITEM)->mode, ITEM_MODE_SOCKETED);

    // The sword into the gem it holds, and the sword into itself: both refused.
    const CItemsStats was = CItemsGetStats();
    Message loop = Built(shield, ITEM_ACTION_SOCKETED, true, gem);
    ItemMsgActionOwned(loop.data(), static_cast<int>(loop.size()));
    Message self = Built(shield, ITEM_ACTION_SOCKETED, true, shield);
    ItemMsgActionOwned(self.data(), static_cast<int>(self.size()));
    EXPECT_EQ(CItemsGetStats().refused - was.refused, 2u);
    EXPECT_NE(FindUnit(shield->unitId, CUNIT_ITEM)->mode, ITEM_MODE_SOCKETED);
}
