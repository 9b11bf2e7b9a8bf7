#include "trade_fixture.h"

#include "net/net_core.h"
#include "server/items/gold.h"

#include <algorithm>

namespace
{
class PlayerTradeTest : public TradeTest
{
  protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        if (HasFatalFailure())
            return;
        SetGold(P(0), 10, 30000, 0);
        SetGold(P(1), 10, 5000, 0);
        Clear();
    }
    int Act(int i, std::uint16_t action, std::uint32_t value = 0)
    {
        return Run(P(i), TradeCommand(action, value));
    }
    // The five-second rule counts from the last trade step; the tests move it back.
    void Rewind()
    {
        for (Unit* p : players_)
            UnitsGetTypeData(p)->trade[2] -= TRADE_PAUSE_MS + 1;
    }
    // Player 0 asks player 1 and player 1 opens the trade screen.
    void Open()
    {
        Rewind();
        PlrTradeRequest(Game(), P(0), P(1));
        ASSERT_EQ(PlrTradeGetState(P(0)), TRADE_ASKING);
        ASSERT_EQ(PlrTradeGetState(P(1)), TRADE_ASKED);
        ASSERT_EQ(Act(1, TRADEACT_OPEN), CCMD_DONE);
        ASSERT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
        ASSERT_EQ(PlrTradeGetState(P(1)), TRADE_OPEN);
    }
    void Settle()
    {
        for (int n = 0; n < 3; ++n)
            for (Unit* p : players_)
                PlrTradeStep(Game(), p);
    }
};

TEST_F(PlayerTradeTest, TheMessagesHaveTheTransportLengths)
{
    EXPECT_EQ(PlrMsgCommandLength(CCMD_TRADE_ACTION), 7);
    EXPECT_EQ(Run(P(0), {CCMD_TRADE_ACTION, 4, 0, 0, 0, 0}), CCMD_REFUSED) << "one byte short";
    Open();
    for (auto& m : Queued(C(0)))
    {
        int length = 0;
        ASSERT_EQ(NetServerPacketLength(m.data(), m.size(), &length), 1);
        EXPECT_EQ(std::size_t(length), m.size());
    }
    EXPECT_EQ(Actions(0), (std::vector<int>{0, 6}));
    EXPECT_EQ(Actions(1), (std::vector<int>{1, 6}));
}

TEST_F(PlayerTradeTest, GoldChangesHandsOnlyWhenBothAccept)
{
    Open();
    const std::int64_t total = AllGold();
    ASSERT_EQ(Act(0, TRADEACT_GOLD, 2000), CCMD_DONE);
    ASSERT_EQ(Act(1, TRADEACT_GOLD, 700), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetGoldOffer(Game(), P(0)), 2000u);
    auto gold = Got(1, SCMD_TRADE_GOLD);
    ASSERT_FALSE(gold.empty());
    EXPECT_EQ(gold.front()[1], 0) << "the partner's offer";
    EXPECT_EQ(U32(gold.front(), 2), 2000u);
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_ACCEPTED);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000) << "nothing moves on one acceptance";
    // A changed offer clears the acceptance.
    ASSERT_EQ(Act(1, TRADEACT_GOLD, 800), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000 - 2000 + 800);
    EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), 5000 + 2000 - 800);
    EXPECT_EQ(AllGold(), total);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_ENDED);
    EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(0)), 0);
    Settle();
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE);
    EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_NONE);
}

TEST_F(PlayerTradeTest, CancellingAtEveryStepLeavesBothAsTheyWere)
{
    // After the request, after the opening, after an offer, after one acceptance; by either
    // side, by leaving the game and by death.
    for (int step = 0; step < 4; ++step)
        for (int how = 0; how < 3; ++how)
        {
            SCOPED_TRACE(testing::Message() << "step " << step << " how " << how);
            SetGold(P(0), 10, 30000, 0);
            SetGold(P(1), 10, 5000, 0);
            Rewind();
            PlrTradeRequest(Game(), P(0), P(1));
            if (step >= 1)
            {
                ASSERT_EQ(Act(1, TRADEACT_OPEN), CCMD_DONE);
            }
            if (step >= 2)
            {
                ASSERT_EQ(Act(0, TRADEACT_GOLD, 1000), CCMD_DONE);
            }
            if (step >= 3)
            {
                ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
            }
            if (how == 0)
                ASSERT_EQ(Act(0, TRADEACT_LEAVE), CCMD_DONE);
            else if (how == 1)
                ASSERT_EQ(Act(1, TRADEACT_LEAVE), CCMD_DONE);
            else
                PlrTradeCancel(Game(), P(1));
            EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000);
            EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), 5000);
            EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(0)), 0);
            EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(1)), 0);
            // Accepting after the end does nothing.
            Act(1, TRADEACT_ACCEPT);
            EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), 5000);
            Settle();
        }
}

TEST_F(PlayerTradeTest, AnOfferIsLimitedToWhatThePartnerCanCarry)
{
    SetGold(P(1), 10, 95000, 0);
    Open();
    ASSERT_EQ(Act(0, TRADEACT_GOLD, 20000), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetGoldOffer(Game(), P(0)), 5000u);
    // More than the player carries ends the trade.
    ASSERT_EQ(Act(0, TRADEACT_GOLD, 30001), CCMD_DONE);
    EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(0)), 0);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000);
}

TEST_F(PlayerTradeTest, AnExchangeThatCannotCompleteMovesNothingForEither)
{
    const struct
    {
        const char* what;
        std::int32_t player0After, player1After; // carried gold changed between offer and acceptance
        std::vector<int> to0, to1;
    } cases[] = {
        {"the partner filled up", 30000, 99000, {10}, {9}},
        {"the offered gold was spent", 1000, 5000, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetGold(P(0), 10, 30000, 0);
        SetGold(P(1), 10, 5000, 0);
        Open();
        ASSERT_EQ(Act(0, TRADEACT_GOLD, 20000), CCMD_DONE);
        ASSERT_EQ(Act(1, TRADEACT_GOLD, 500), CCMD_DONE);
        StatsSetUnitStat(P(0), PLRSTAT_GOLD, c.player0After, 0);
        StatsSetUnitStat(P(1), PLRSTAT_GOLD, c.player1After, 0);
        ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
        Clear();
        ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
        EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), c.player0After);
        EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), c.player1After);
        EXPECT_EQ(PlrTradeGetGoldOffer(Game(), P(0)), 0u) << "the offers are cleared";
        EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN) << "the trade goes on";
        EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_OPEN);
        const std::vector<int> got0 = Actions(0), got1 = Actions(1);
        for (int code : c.to0)
            EXPECT_NE(std::count(got0.begin(), got0.end(), code), 0) << code;
        for (int code : c.to1)
            EXPECT_NE(std::count(got1.begin(), got1.end(), code), 0) << code;
        ASSERT_EQ(Act(0, TRADEACT_LEAVE), CCMD_DONE);
        Settle();
    }
}

TEST_F(PlayerTradeTest, RequestsThatMustNotOpenATrade)
{
    Rewind();
    PlrTradeRequest(Game(), P(0), P(0));
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE) << "not with itself";
    EXPECT_EQ(Run(P(0), Target(0x13, UNIT_PLAYER, Id(0))), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE);
    // Outside town.
    Unit* outside = MakePlayer(50, 10);
    Rewind();
    PlrTradeRequest(Game(), P(0), outside);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE);
    // Within five seconds of a trade.
    Open();
    ASSERT_EQ(Act(0, TRADEACT_LEAVE), CCMD_DONE);
    Settle();
    PlrTradeRequest(Game(), P(0), P(1));
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE);
    // The asker cannot open the screen for the asked one.
    Rewind();
    PlrTradeRequest(Game(), P(0), P(1));
    ASSERT_EQ(Act(0, TRADEACT_OPEN), CCMD_DONE);
    EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(1)), 0);
    // A trade command with nothing open is answered with a close.
    Clear();
    ASSERT_EQ(Act(2, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(Actions(2), (std::vector<int>{12}));
}
} // namespace
