// The client's copy of items beside the project's own server in process: the server moves
// items with its own item code and builders, the client's dispatch reads the messages, and the
// two copies can be compared row by row.
#pragma once

#include "../server/items/items_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "client/core/dispatch.h"
#include "client/game/cursor.h"
#include "client/game/game_session.h"
#include "client/act/game_act.h"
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
        ClientResetGameFlags(); // an earlier test's expansion game is not this one's
        GameSessionReset();     // nor its left game, whose quit flag refuses the belt's keys
        CItemsResetStats();
        player_ = CUnitCreateSimple(owner_->unitId, owner_->classId, 0, 0, "Alma");
        ASSERT_NE(player_, nullptr);
        SetPlayerUnit(player_);
    }
    void TearDown() override
    {
        CursorSetItem(nullptr);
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
        // The mouse shows the item the copy holds on its cursor.
        const CUnit* shown = CursorGetItem();
        EXPECT_EQ(shown ? shown->model : nullptr, inv ? InventoryGetCursorItem(inv) : nullptr) << step;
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

    // The cursor item dropped by the server, and the floor item as the room's update sends it.
    bool DropCursor(Unit* item)
    {
        if (ItemModeDropCursorItem(game_, owner_, item->unitId) != 1)
            return false;
        item->flags &= ~UNITFLAG_NEW; // as the frame's end leaves it
        ItemModeSendFloorItem(item, client_);
        Deliver();
        return true;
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
