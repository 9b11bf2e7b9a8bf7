/*
 * Plays trades between players, and the use of the stash, through the server's own trade calls,
 * then checks where items, gold and trade states end up. A typical test gives out items, opens a
 * trade between players 0 and 1, offers or withdraws, acts, and compares pages, stats and the
 * messages queued for each client. Time is a counter moved by hand, and deferred work runs when a
 * test calls Settle or Frames, so a state checked before that call can differ from the one after
 * it. Clear drops earlier messages and so sets the span that a message check covers.
 */
#include "trade_fixture.h"

#include "levels/dungeon.h"
#include "model/stats/stat_list.h"
#include "net/net_core.h"
#include "server/objects/object_operate.h"
#include "server/chat_messages.h"

#include <algorithm>

namespace
{
// Server time in milliseconds as the trade code reads it. It stands still until a test adds to it,
// so a lock or pause can be checked at its exact end without waiting.
std::uint32_t sClock = 0;
std::uint32_t sTicks() { return sClock; }

class TradeItemsTest : public PlayerTradeTest
{
  protected:
    void SetUp() override
    {
        // The counter outlives each test and some leave it advanced, so it is reset here. The
        // source is installed before the base set-up so that any tick read there already comes
        // from it.
        sClock = 1000000;
        PlrTradeSetTickSource(sTicks);
        PlayerTradeTest::SetUp();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the base tear-down still runs on the hand-moved
        // clock, and only then is the source withdrawn, so later tests do not read it.
        PlayerTradeTest::TearDown();
        PlrTradeSetTickSource(nullptr);
    }
    bool Has(const std::vector<int>& codes, int code) { return std::count(codes.begin(), codes.end(), code) != 0; }
    // Fills player i's main page with helms; the number placed.
    int Fill(int i)
    {
        // The page size is not assumed: helms go in until one is refused, and 64 tries bound the
        // loop. A gap too small for a helm but large enough for a ring would spoil the test that
        // relies on a full page, so take care when changing the item code.
        int placed = 0;
        for (int n = 0; n < 64; ++n)
        {
            Unit* item = MakeItem("hlm", P(i));
            // The destination page is written on the item before it is placed. The same placing
            // call with the same numbers lands on page 0, the offer page or the stash depending on
            // this value.
            ItemsSetInvPage(item, 0);
            if (PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(i), item->unitId, 0, 0, 1, 1, nullptr) != 1)
            {
                // The refused helm was already created, so it is removed again rather than left in
                // the game with no page holding it.
                ItemsRemoveItem(Game(), item);
                break;
            }
            ++placed;
        }
        InvModeResetChangedItems(Game(), P(i));
        return placed;
    }
};

TEST_F(TradeItemsTest, OfferedItemsAndGoldChangeHandsWhenBothAccept)
{
    Unit* helm = Give(0, "hlm");
    Unit* kept = Give(0, "rin");
    Unit* ring = Give(1, "rin");
    Open();
    // Counted after the opening but before the offers, so the view copies that the offers create
    // are not included and must be gone when the number is compared again.
    const std::size_t live = Items().size();
    ASSERT_TRUE(Offer(0, helm));
    ASSERT_TRUE(Offer(1, ring));
    EXPECT_TRUE(Holds(P(0), helm, TRADE_PAGE_OFFER));
    // The partner sees a copy at the same cell of its view page; the item itself stays put.
    ASSERT_EQ(Page(P(1), TRADE_PAGE_VIEW).size(), 1u);
    Unit* shown = Page(P(1), TRADE_PAGE_VIEW)[0];
    EXPECT_NE(shown, helm);
    EXPECT_EQ(ItemsGetCode(shown), ItemsGetCode(helm));
    EXPECT_EQ(UnitsGetStaticX(shown), UnitsGetStaticX(helm));
    EXPECT_EQ(UnitsGetStaticY(shown), UnitsGetStaticY(helm));
    ExpectViewsMatchOffers();
    ASSERT_EQ(Act(0, TRADEACT_GOLD, 1000), CCMD_DONE);
    // Drops the messages of the offers and the gold, so the 13s looked for below can only come
    // from the acceptances.
    Clear();
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_TRUE(Holds(P(0), helm, TRADE_PAGE_OFFER)) << "nothing moves on one acceptance";
    ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_TRUE(Holds(P(1), helm, 0));
    EXPECT_TRUE(Holds(P(0), ring, 0));
    EXPECT_TRUE(Holds(P(0), kept, 0));
    EXPECT_EQ(ItemsGetOwnerId(helm), Id(1));
    EXPECT_EQ(Items().size(), live) << "the copies are gone, nothing was duplicated";
    EXPECT_TRUE(Page(P(0), TRADE_PAGE_VIEW).empty());
    EXPECT_TRUE(Page(P(1), TRADE_PAGE_VIEW).empty());
    // Player 0 starts with 30000 and player 1 with 5000; the 1000 offered moves across, which
    // gives 29000 and 6000.
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 29000);
    EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), 6000);
    EXPECT_TRUE(Has(Actions(0), 13));
    EXPECT_TRUE(Has(Actions(1), 13));
    ExpectEachItemOnce({helm->unitId, kept->unitId, ring->unitId}, {P(0), P(1), P(2)});
    // Each message queued since Clear must have exactly the length that the packet reader derives
    // from its bytes. Otherwise a client would lose its place in the stream.
    for (int i = 0; i < 2; ++i)
        for (auto& m : Queued(C(i)))
        {
            int length = 0;
            ASSERT_EQ(NetServerPacketLength(m.data(), m.size(), &length), 1) << int(m[0]);
            EXPECT_EQ(std::size_t(length), m.size()) << int(m[0]);
        }
    // The items and gold have already moved by now; the return of both states to TRADE_NONE is
    // left to the steps that Settle runs.
    Settle();
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE);
    EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_NONE);
}

TEST_F(TradeItemsTest, EndingATradeAtAnyStepPutsEveryItemBack)
{
    // After the offers, after one acceptance, after an item was taken back; ended by
    // either side's leave or by the partner's death.
    for (int step = 0; step < 3; ++step)
        for (int how = 0; how < 3; ++how)
        {
            SCOPED_TRACE(testing::Message() << "step " << step << " how " << how);
            Unit* helm = Give(0, "hlm");
            Unit* ring = Give(0, "rin");
            Unit* amulet = Give(1, "amu");
            // Taken before the trade opens, so the comparison at the end covers a whole trade from
            // opening to ending.
            const std::size_t live = Items().size();
            Open();
            ASSERT_TRUE(Offer(0, helm));
            ASSERT_TRUE(Offer(0, ring));
            ASSERT_TRUE(Offer(1, amulet));
            // Gold that is offered but never exchanged must not be missing later: player 0 is
            // expected to have 30000 again, not 29300.
            ASSERT_EQ(Act(0, TRADEACT_GOLD, 700), CCMD_DONE);
            if (step == 1)
            {
                // Only player 1 accepts, so the trade ends with one acceptance standing and
                // nothing may have changed hands.
                ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
            }
            if (step == 2)
            {
                // The ring is back on page 0 before the trade ends, so the ending has to return
                // the helm and leave the ring where it is.
                ASSERT_TRUE(Withdraw(0, ring));
            }
            if (how == 0)
                Act(0, TRADEACT_LEAVE);
            else if (how == 1)
                Act(1, TRADEACT_LEAVE);
            else
                PlrTradeCancel(Game(), P(1));
            for (Unit* item : {helm, ring})
                EXPECT_TRUE(Holds(P(0), item, 0));
            EXPECT_TRUE(Holds(P(1), amulet, 0));
            EXPECT_EQ(Items().size(), live);
            ExpectViewsMatchOffers();
            EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000);
            EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), 5000);
            Settle();
            // Each item is destroyed through the player who holds it, the amulet through player 1.
            // The next of the nine rounds then starts without leftovers.
            for (Unit* item : {helm, ring, amulet})
                ItemModeDestroyInventoryItem(Game(), item == amulet ? P(1) : P(0), item, 0);
        }
}

TEST_F(TradeItemsTest, APartnerLeavingTheGameLeavesThePlayerItsOwnItems)
{
    Unit* helm = Give(0, "hlm");
    Unit* amulet = Give(1, "amu");
    Open();
    ASSERT_TRUE(Offer(0, helm));
    ASSERT_TRUE(Offer(1, amulet));
    ClientsRemoveClient(Game(), C(1)->clientId, 0);
    // The fixture's slots are emptied right after the removal, so nothing later reaches the
    // departed player or client through them.
    players_[1] = nullptr;
    clients_[1] = nullptr;
    EXPECT_TRUE(Holds(P(0), helm, 0));
    EXPECT_TRUE(Page(P(0), TRADE_PAGE_VIEW).empty()) << "the copy of the leaver's offer";
    ExpectViewsMatchOffers();
}

TEST_F(TradeItemsTest, OffersThatDoNotFitFailTheExchangeForBothAndTheTradeGoesOn)
{
    for (int full = 0; full < 2; ++full)
    {
        SCOPED_TRACE(testing::Message() << "player " << full << " is full");
        SetGold(P(0), 10, 30000, 0);
        SetGold(P(1), 10, 5000, 0);
        // The ring comes from whoever has room, but the gold below always comes from player 0.
        // With full 0, the full player pays gold and is offered a ring; with full 1, the full
        // player is offered both.
        const int giver = 1 - full;
        Unit* ring = Give(giver, "rin");
        ASSERT_GT(Fill(full), 0);
        Open();
        const std::size_t live = Items().size();
        ASSERT_TRUE(Offer(giver, ring));
        ASSERT_EQ(Act(0, TRADEACT_GOLD, 2000), CCMD_DONE);
        ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
        Clear();
        ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
        EXPECT_TRUE(Has(Actions(full), 9)) << "you cannot take it";
        EXPECT_TRUE(Has(Actions(giver), 10)) << "your partner cannot take it";
        EXPECT_TRUE(Holds(P(giver), ring, 0)) << "back with its owner";
        EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000);
        EXPECT_EQ(PlrTradeGetGoldOffer(Game(), P(0)), 0u);
        EXPECT_EQ(Items().size(), live) << "the shown copy went";
        // Failure is a passing state: the items are already back, and the trade returns to
        // TRADE_OPEN only once Settle has run its steps.
        EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_FAILED);
        Settle();
        EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
        EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_OPEN);
        // The trade goes on: an empty exchange completes.
        ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
        ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
        EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_ENDED);
        EXPECT_TRUE(Holds(P(giver), ring, 0));
        Settle();
        // Empties both main pages, helms and ring alike, so the second pass can swap the roles and
        // fill the other player from nothing.
        for (Unit* p : {P(0), P(1)})
            for (Unit* item : Page(p, 0))
                ItemModeDestroyInventoryItem(Game(), p, item, 0);
    }
}

TEST_F(TradeItemsTest, TakingAnItemBackLocksAcceptingForTenSeconds)
{
    Unit* helm = Give(0, "hlm");
    Open();
    ASSERT_TRUE(Offer(0, helm));
    // Counted after the offer, so it includes the partner's copy; taking the helm back must lower
    // it by exactly one.
    const std::size_t live = Items().size();
    ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
    Clear();
    ASSERT_TRUE(Withdraw(0, helm));
    EXPECT_EQ(Items().size(), live - 1) << "the partner's copy leaves the game";
    EXPECT_TRUE(Page(P(1), TRADE_PAGE_VIEW).empty());
    EXPECT_TRUE(Has(Actions(0), 14));
    EXPECT_TRUE(Has(Actions(1), 14));
    // The clock has not moved since the withdrawal, so the whole lock time is still left.
    EXPECT_EQ(PlrTradeGetLockLeft(Game(), P(1)), TRADE_LOCK_MS);
    EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_LOCKED) << "the acceptance went with the change";
    Clear();
    // The command itself counts as done even though the lock refuses the acceptance. The refusal
    // shows only in the single action 6 and in the unchanged state.
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(Actions(0), (std::vector<int>{6}));
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_LOCKED);
    // Moves the clock to the exact end of the lock. The state changes when Settle next steps the
    // trade, not when the time passes.
    sClock += TRADE_LOCK_MS;
    Settle();
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
    EXPECT_TRUE(Has(Actions(0), 15));
    EXPECT_TRUE(Has(Actions(1), 15));
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_ACCEPTED);
}

TEST_F(TradeItemsTest, MovesAndAcceptancesTheTradeRefuses)
{
    Unit* ring = Give(0, "rin");
    Unit* potion = MakeItem("hp1", P(0));
    ASSERT_EQ(InventoryAutoPlaceInBelt(P(0)->inventory, potion), 1);
    EXPECT_EQ(PlrTradeMayChangeEquipment(Game(), P(0)), 1) << "not trading";
    Open();
    EXPECT_EQ(PlrTradeMayChangeEquipment(Game(), P(0)), 0) << "the belt holds an item";
    EXPECT_EQ(PlrTradeMayChangeEquipment(Game(), P(1)), 1);

    // Accepting with an item on the cursor.
    int reason = 0;
    ASSERT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), ring), 1);
    // Leaves the ring on the cursor on purpose; until it is placed again, accepting is answered
    // with action 6 and the trade stays open.
    ASSERT_EQ(PlrTradeTakeToCursor(Game(), P(0), ring->unitId, &reason, 1, 0, nullptr, 0), 1);
    Settle();
    Clear();
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(Actions(0), (std::vector<int>{6}));
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
    ItemsSetInvPage(ring, 0);
    ASSERT_EQ(PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(0), ring->unitId, 0, 0, 1, 1, nullptr), 1);
    Settle();

    // After accepting, a move is refused and takes the acceptance back.
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    // The question has a side effect: the first call answers no and turns the accepted state into
    // TRADE_MOVED, so the second call for the same ring answers yes.
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), ring), 0);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_MOVED);
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), ring), 1) << "moving again, no longer accepted";
    Settle();

    // Monster gear never changes hands.
    ItemsSetFlag(ring, ITEMFLAG_MONSTER_GEAR, 1);
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), ring), 0);
    ItemsSetFlag(ring, ITEMFLAG_MONSTER_GEAR, 0);
    Settle();

    // A move while the exchange settles.
    P(1)->flagsEx |= TRADE_FLAG_SETTLING;
    // The flag is set on player 1 while player 0 asks, so the partner's settling alone is enough
    // to refuse a move.
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), ring), 0);
    P(1)->flagsEx &= ~TRADE_FLAG_SETTLING;

    // Outside a trade, only the settling states hold items.
    ASSERT_EQ(Act(0, TRADEACT_LEAVE), CCMD_DONE);
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(2), ring), 1);
    // Writes the state directly, since player 2 never traded. It is put back afterwards so that
    // the fixture does not tear down a player in a false state.
    UnitsGetTypeData(P(2))->trade[0] = TRADE_FAILED;
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(2), ring), 0);
    UnitsGetTypeData(P(2))->trade[0] = TRADE_NONE;
}

TEST_F(TradeItemsTest, TheCubeWithItemsInsideCannotBeOffered)
{
    Unit* cube = Give(0, "box");
    ASSERT_TRUE(ItemsIsQuestItem(cube));
    Unit* ring = MakeItem("rin", P(0));
    ItemsSetInvPage(ring, TRADE_PAGE_CUBE);
    ASSERT_EQ(PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(0), ring->unitId, 0, 0, 1, 1, nullptr), 1);
    Settle();
    Open();
    Clear();
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), cube), 0);
    // The refusal must be announced exactly once; the Clear above keeps earlier events out of the
    // count.
    auto events = Got(0, SCMD_PLAYER_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], PLAYER_EVENT_TRADE_CUBE_FULL);
    Settle();
    // Nor a quest item the partner already holds one of.
    Give(1, "box");
    Settle();
    // The cube is emptied before asking again, so its contents can no longer be the reason and the
    // refusal must come from the partner's own cube.
    ItemModeDestroyInventoryItem(Game(), P(0), ring, 0);
    EXPECT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), cube), 0);
}

TEST_F(TradeItemsTest, SavingDuringATradeKeepsTheItemsOfItsOpening)
{
    Unit* helm = Give(0, "hlm");
    Give(0, "rin");
    Unit* amulet = Give(1, "amu");
    struct CharImage before, during;
    // Taken before the trade opens, as the yardstick: the image taken during the trade must show
    // the offered helm on its old page, with the same bytes and in the same order.
    PlayerTakeImage(Game(), C(0), P(0), &before);
    Open();
    ASSERT_TRUE(Offer(0, helm));
    ASSERT_TRUE(Offer(1, amulet));
    PlayerTakeImage(Game(), C(0), P(0), &during);
    ASSERT_EQ(during.items.size(), before.items.size()) << "the partner's shown offer is not saved";
    for (std::size_t i = 0; i < before.items.size(); ++i)
    {
        EXPECT_EQ(during.items[i].bytes, before.items[i].bytes);
        EXPECT_EQ(during.items[i].page, before.items[i].page);
    }
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
    // Taken straight after the second acceptance, without settling, so a save at that moment must
    // already hold the exchanged items.
    PlayerTakeImage(Game(), C(0), P(0), &during);
    EXPECT_EQ(during.items.size(), before.items.size()) << "a helm out, an amulet in";
    const std::uint32_t amu = ItemsGetCode(amulet);
    EXPECT_EQ(
        std::count_if(during.items.begin(), during.items.end(), [&](const CharItem& c) { return c.code == amu; }),
        1);
}

TEST_F(TradeItemsTest, TheStashOpensInTownAndKeepsItsItems)
{
    Unit* stash =
        SUnitCreateUnit(UNIT_OBJECT, STASH_OBJECT_CLASS, 20, 20, Game(), rooms_[0], SUNIT_CREATE_PLACE, 0, 0);
    Unit* far =
        SUnitCreateUnit(UNIT_OBJECT, STASH_OBJECT_CLASS, 60, 20, Game(), rooms_[1], SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_TRUE(stash && far);
    ASSERT_EQ(UnitsGetRoom(far), rooms_[1]);
    std::uint32_t type = 0, id = 0;
    EXPECT_EQ(PlrTradeOperateStash({Game(), far, P(0), nullptr, STASH_OBJECT_CLASS}), 0u);
    // Operating returns 0 whether or not the stash opens, so the operate request left on the
    // player is what tells the two apart.
    EXPECT_EQ(SUnitGetOperateRequest(P(0), &type, &id), 0u) << "not outside town";
    EXPECT_EQ(PlrTradeOperateStash({Game(), stash, P(0), nullptr, STASH_OBJECT_CLASS}), 0u);
    ASSERT_NE(SUnitGetOperateRequest(P(0), &type, &id), 0u);
    EXPECT_EQ(type, UNIT_OBJECT);
    EXPECT_EQ(id, stash->unitId);
    // An exact match, so the refused attempt at the far stash must not have sent a trade action of
    // its own.
    EXPECT_EQ(Actions(0), (std::vector<int>{16}));

    // A player at its stash is busy: a request gets the busy notice with its name.
    Rewind();
    PlrTradeRequest(Game(), P(1), P(0));
    EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_NONE);
    auto events = Got(1, SCMD_PLAYER_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], PLAYER_EVENT_TRADE_BUSY);
    EXPECT_STREQ(reinterpret_cast<const char*>(events[0].data() + 8), "Aldric");

    Unit* ring = MakeItem("rin", P(0));
    ItemsSetInvPage(ring, 4);
    ASSERT_EQ(PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(0), ring->unitId, 0, 0, 1, 1, nullptr), 1);
    SetGold(P(0), 10, 1000, 0);
    // Puts 600 of the 1000 carried into the stash; the amount must still be there after closing.
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_STASH_PUT, 600), 0u);
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_STASH_CLOSE, 0), 0u);
    EXPECT_EQ(SUnitGetOperateRequest(P(0), &type, &id), 0u);
    EXPECT_TRUE(Holds(P(0), ring, 4));
    EXPECT_EQ(Stat(P(0), PLRSTAT_STASH_GOLD), 600);
    // Too heavy to take back: the refusal sound.
    SetGold(P(0), 1, 10000, 600);
    // Closing ended the operate request, so the stash is opened again before the take is tried.
    ASSERT_EQ(PlrTradeOperateStash({Game(), stash, P(0), nullptr, STASH_OBJECT_CLASS}), 0u);
    Clear();
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_STASH_TAKE, 600), 0u);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 10000);
    // The refused take also returns 0; unchanged gold and a single queued message are what show
    // it.
    EXPECT_EQ(Queued(C(0)).size(), 1u);
}

TEST_F(TradeItemsTest, RandomAndHostileSequencesKeepEveryItemOnceAndTheGold)
{
    // Items are followed by id, nine in all, whichever player holds them as the runs go on.
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 3; ++i)
        for (const char* code : {"hlm", "rin", "amu"})
            ids.push_back(Give(i, code)->unitId);
    // Known and unknown action codes are mixed with amounts up to the largest 32-bit value. The
    // draws below use the bounds 8 and 6, which must follow the lengths of these two tables.
    const std::uint32_t actions[] = {2, 3, 4, 7, 8, 18, 23, 0xFFFF};
    const std::uint32_t values[] = {0, 1, 500, 4999, 30000, 0xFFFFFFFF};
    for (std::uint32_t run = 1; run <= 40; ++run)
    {
        // The seed is the run number, so the draws repeat from one execution to the next. Items,
        // gold and clock carry over between runs, however, so run 7 meets the same state only
        // after runs 1 to 6.
        Seed seed{};
        SeedInitLow(&seed, run);
        const std::int64_t total = AllGold();
        // No trade is open at this point, since each run ends by cancelling for every player, so
        // the count holds no view copies.
        const std::size_t live = Items().size();
        for (int n = 0; n < 80; ++n)
        {
            const int who = SeedRandom(&seed, 3);
            switch (SeedRandom(&seed, 8))
            {
            case 0:
                Rewind();
                // Both players are drawn from the same three, so a player sometimes asks itself
                // for a trade.
                PlrTradeRequest(Game(), P(who), P(SeedRandom(&seed, 3)));
                break;
            case 1:
                Settle();
                break;
            case 2:
            case 3:
            {
                auto own = Page(P(who), 0);
                if (!own.empty())
                    Offer(who, own[SeedRandom(&seed, static_cast<int>(own.size()))]);
                break;
            }
            case 4:
            {
                auto offered = Page(P(who), TRADE_PAGE_OFFER);
                if (!offered.empty())
                    Withdraw(who, offered[SeedRandom(&seed, static_cast<int>(offered.size()))]);
                break;
            }
            case 5:
                // Adds 0 to 11 seconds, so locks and pauses sometimes run out and sometimes do
                // not.
                sClock += 1000 * SeedRandom(&seed, 12);
                break;
            case 6:
                // One draw in four, within one case of eight, so trades usually live long enough
                // to reach later states.
                if (SeedRandom(&seed, 4) == 0)
                    PlrTradeCancel(Game(), P(who));
                break;
            default:
                Act(who, static_cast<std::uint16_t>(actions[SeedRandom(&seed, 8)]), values[SeedRandom(&seed, 6)]);
                break;
            }
            SCOPED_TRACE(testing::Message() << "run " << run << " step " << n);
            ASSERT_EQ(AllGold(), total);
            ExpectEachItemOnce(ids, {P(0), P(1), P(2)});
            ExpectViewsMatchOffers();
            // Stops at the first broken step. State carries forward, so later steps would only
            // repeat the same failure under misleading run and step numbers.
            ASSERT_FALSE(HasFatalFailure());
            if (HasFailure())
                return;
        }
        for (Unit* p : players_)
            PlrTradeCancel(Game(), p);
        Settle();
        EXPECT_EQ(Items().size(), live) << "run " << run << ": a copy stayed behind";
        for (Unit* p : players_)
            EXPECT_TRUE(Page(p, TRADE_PAGE_OFFER).empty() && Page(p, TRADE_PAGE_VIEW).empty());
        Clear();
    }
}
TEST_F(TradeItemsTest, RefusedRequestsAreNoticedOnceASecond)
{
    Open();
    ASSERT_EQ(Act(0, TRADEACT_LEAVE), CCMD_DONE);
    Settle();
    // Little enough that the pause between trades is still running, even after the further second
    // added below.
    sClock += 3000;
    Clear();
    // Its partner traded three seconds ago: notice 9 with its name, at most once a second.
    PlrTradeRequest(Game(), P(2), P(1));
    PlrTradeRequest(Game(), P(2), P(1));
    auto events = Got(2, SCMD_PLAYER_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], PLAYER_EVENT_TRADE_TOO_SOON);
    EXPECT_STREQ(reinterpret_cast<const char*>(events[0].data() + 8), "Berit");
    sClock += 1000;
    PlrTradeRequest(Game(), P(2), P(1));
    // Two in total, because the first notice was not cleared: the repeat within the same second
    // added none and this later request added one.
    EXPECT_EQ(Got(2, SCMD_PLAYER_EVENT).size(), 2u);
    // The asker itself traded too recently: the notice names no one.
    PlrTradeRequest(Game(), P(1), P(2));
    events = Got(1, SCMD_PLAYER_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], PLAYER_EVENT_TRADE_TOO_SOON);
    // The name starts at byte 8 of the event, so a zero there is an empty name.
    EXPECT_EQ(events[0][8], 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PlrTradeGetState(P(i)), TRADE_NONE);
    // An asked player holding an item on its cursor is busy.
    sClock += TRADE_PAUSE_MS;
    // The pause has just run out, which leaves the item on the cursor as the only reason for the
    // busy notice.
    InventorySetCursorItem(P(1)->inventory, MakeItem("rin", P(1)));
    Clear();
    PlrTradeRequest(Game(), P(2), P(1));
    events = Got(2, SCMD_PLAYER_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], PLAYER_EVENT_TRADE_BUSY);
    EXPECT_EQ(PlrTradeGetState(P(2)), TRADE_NONE);
}
TEST_F(TradeItemsTest, TheTradeSettlesThroughThePlayersEvents)
{
    Unit* ring = Give(0, "rin");
    Open();
    // An offer and its taking back, each ended by the frame's sending, then only frames.
    for (std::uint8_t page : {TRADE_PAGE_OFFER, std::uint8_t{0}})
    {
        ASSERT_EQ(PlrTradeItemMoveAllowed(Game(), P(0), ring), 1);
        int reason = 0;
        ASSERT_EQ(PlrTradeTakeToCursor(Game(), P(0), ring->unitId, &reason, 1, 0, nullptr, 0), 1);
        ItemsSetInvPage(ring, page);
        ASSERT_EQ(PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(0), ring->unitId, 0, 0, 1, 1, nullptr),
                  1);
        // Stands in for the end of a frame's sending by clearing the changed items of every
        // player. Settle is never called in this test, so the steps must come from the events that
        // Frames runs.
        for (Unit* p : players_)
            InvModeResetChangedItems(Game(), p);
        Frames(3);
    }
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_LOCKED);
    EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_LOCKED);
    sClock += TRADE_LOCK_MS;
    // Passing the lock time alone unlocks nothing; these frames must bring round the event that
    // notices it for both players.
    Frames(160);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
    EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_OPEN);
    EXPECT_EQ(P(0)->flagsEx & (TRADE_FLAG_MOVED | TRADE_FLAG_SETTLING), 0u);
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_ENDED);
    // Acceptance by both ends the trade at once but leaves the settling flag up; the three frames
    // that follow must clear it and bring both states to TRADE_NONE.
    EXPECT_NE(P(0)->flagsEx & TRADE_FLAG_SETTLING, 0u);
    Frames(3);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(PlrTradeGetState(P(i)), TRADE_NONE);
        EXPECT_EQ(P(i)->flagsEx & TRADE_FLAG_SETTLING, 0u);
    }
    EXPECT_TRUE(Holds(P(0), ring, 0));
}
} // namespace
