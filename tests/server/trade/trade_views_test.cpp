// What each trading client is told of items, played through the frame's real sending: a
// client's picture of the items it holds (built only from the item, removal and corpse
// messages it was sent) must equal what the server holds for its player after every step.
#include "trade_fixture.h"

#include "server/act_rooms.h"
#include "server/game_flow_messages.h"
#include "server/item_messages.h"

#include <set>

namespace
{
class TradeViewsTest : public PlayerTradeTest
{
  protected:
    void SetUp() override
    {
        PlayerTradeTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 3; ++i)
            C(i)->currentRoom = UnitsGetRoom(P(i));
    }
    void TearDown() override
    {
        for (GameClient* c : clients_)
            if (c)
                c->currentRoom = nullptr;
        PlayerTradeTest::TearDown();
    }

    // The ids of every item the server keeps with player i: all its pages, its body, its
    // belt and its cursor.
    std::set<std::uint32_t> ServerItems(int i)
    {
        std::set<std::uint32_t> out;
        for (Unit* item = InventoryGetFirstItem(P(i)->inventory); item; item = InventoryGetNextItem(item))
            out.insert(item->unitId);
        if (Unit* cursor = InventoryGetCursorItem(P(i)->inventory))
            out.insert(cursor->unitId);
        return out;
    }
    // Starts each client's picture from the server's, as a client that just joined holds it.
    void Know()
    {
        for (int i = 0; i < 2; ++i)
            view_[i] = ServerItems(i);
    }
    // One frame: every player's changes go to every client, the rooms' news follow, the
    // frame ends; then each client reads what it was sent.
    void SendFrame()
    {
        for (int i = 0; i < 3; ++i)
        {
            if (!C(i))
                continue;
            for (Unit* p : players_)
                if (p)
                    PlrModesSendUnitRefresh(Game(), p, C(i), 0);
            ClientsUpdateRooms(Game(), C(i));
        }
        LevelEndFrameUpdates(Game());
        LevelFreeRoomUnitRefs(Game());
        for (int i = 0; i < 3; ++i)
            if (C(i))
            {
                if (i < 2)
                    Read(i);
                SCmdFreeBlocks(C(i));
            }
    }
    void Read(int i)
    {
        std::set<std::uint32_t>& held = view_[i];
        for (const auto& m : Queued(C(i)))
        {
            if (m[0] == SCMD_ITEM_ACTION_WORLD)
            {
                // Dropped, on the floor or lying in view: not in the player's hands.
                if (m[1] >= ITEM_ACTION_DROP_SELF && m[1] <= ITEM_ACTION_ON_FLOOR)
                    held.erase(U32(m, 4));
                else if (m[1] != ITEM_ACTION_IN_VIEW)
                    held.insert(U32(m, 4));
            }
            else if (m[0] == SCMD_ITEM_ACTION_OWNED)
            {
                if (m[8] == UNIT_PLAYER && U32(m, 9) == Id(i))
                    held.insert(U32(m, 4));
                else if (m[8] != UNIT_ITEM)
                    held.erase(U32(m, 4));
            }
            else if (m[0] == SCMD_REMOVE_UNIT && m[1] == UNIT_ITEM)
                held.erase(U32(m, 2));
        }
    }
    // Frames with the trade's events between them, until the trade has settled.
    void Tick()
    {
        for (int n = 0; n < 4; ++n)
        {
            SendFrame();
            for (Unit* p : players_)
                if (p)
                    PlrTradeStep(Game(), p);
        }
        SendFrame();
    }
    void ExpectViewsTrue(const char* when)
    {
        for (int i = 0; i < 2; ++i)
        {
            if (C(i))
            {
                EXPECT_EQ(view_[i], ServerItems(i)) << "client " << i << " " << when;
            }
        }
    }
    // Player i moves an item into a page through its cursor, a frame for each step.
    void Move(int i, Unit* item, std::uint8_t page)
    {
        ASSERT_TRUE(PlrTradeItemMoveAllowed(Game(), P(i), item));
        int reason = 0;
        ASSERT_EQ(PlrTradeTakeToCursor(Game(), P(i), item->unitId, &reason, 1, 0, nullptr, 0), 1);
        Tick();
        ItemsSetInvPage(item, page);
        ASSERT_EQ(PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(i), item->unitId, 0, 0, 1, 1, nullptr),
                  1);
        Tick();
    }

    std::set<std::uint32_t> view_[2];
};

TEST_F(TradeViewsTest, EachClientHoldsWhatTheServerHoldsThroughEveryEndOfATrade)
{
    enum End
    {
        kTakeBack,
        kLeave,
        kPartnerLeaves,
        kComplete,
        kFail,
        kPartnerQuits,
    };
    const std::pair<End, const char*> ends[] = {
        {kTakeBack, "take back"}, {kLeave, "leave"}, {kPartnerLeaves, "partner leaves the trade"},
        {kComplete, "complete"},  {kFail, "fail"},   {kPartnerQuits, "partner leaves the game"},
    };
    for (const auto& [end, name] : ends)
    {
        SCOPED_TRACE(name);
        Unit* helm = Give(0, "hlm");
        Unit* amulet = Give(1, "amu");
        Open();
        Know();
        Move(0, helm, TRADE_PAGE_OFFER);
        ExpectViewsTrue("after the offer");
        Move(1, amulet, TRADE_PAGE_OFFER);
        ExpectViewsTrue("after both offers");
        switch (end)
        {
        case kTakeBack:
            Move(0, helm, 0);
            break;
        case kLeave:
            Act(0, TRADEACT_LEAVE);
            break;
        case kPartnerLeaves:
            Act(1, TRADEACT_LEAVE);
            break;
        case kComplete:
        case kFail:
            ASSERT_EQ(Act(0, TRADEACT_GOLD, 1000), CCMD_DONE);
            if (end == kFail)
                StatsSetUnitStat(P(1), PLRSTAT_GOLD, 100000, 0); // the offer no longer fits
            Act(0, TRADEACT_ACCEPT);
            Act(1, TRADEACT_ACCEPT);
            break;
        case kPartnerQuits:
            C(1)->currentRoom = nullptr; // the hand-made rooms hold no level links to leave
            ClientsRemoveClient(Game(), C(1)->clientId, 0);
            players_[1] = nullptr;
            clients_[1] = nullptr;
            break;
        }
        Tick();
        ExpectViewsTrue("after the end");
        if (end == kComplete)
        {
            EXPECT_TRUE(Holds(P(1), helm, 0));
            EXPECT_TRUE(Holds(P(0), amulet, 0));
        }
        if (end == kFail || end == kTakeBack)
        {
            // Both items are back with their owners and the trade goes on until one leaves.
            EXPECT_TRUE(Holds(P(0), helm, 0));
            EXPECT_TRUE(Holds(P(1), amulet, end == kFail ? 0 : TRADE_PAGE_OFFER));
            Act(1, TRADEACT_LEAVE);
            Tick();
            ExpectViewsTrue("after leaving the trade");
        }
        if (end == kPartnerQuits)
        {
            EXPECT_TRUE(Holds(P(0), helm, 0));
            return;
        }
        // Nothing of this round is left for the next one.
        for (int i = 0; i < 2; ++i)
            for (Unit* item : Page(P(i), 0))
                ItemModeDestroyInventoryItem(Game(), P(i), item, 0);
        StatsSetUnitStat(P(1), PLRSTAT_GOLD, 5000, 0);
        Tick();
        Clear();
    }
}
} // namespace
