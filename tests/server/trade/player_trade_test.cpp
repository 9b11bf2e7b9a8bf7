/*
 * Drives gold trades and stash moves through the game's trade functions and checks the carried
 * gold, the trade states and the action codes queued to the clients. A trade starts with a request
 * from player 0, is opened by player 1's command, and moves gold only after both accept; leaving,
 * cancelling or a failed exchange must leave both amounts alone. Ended and failed trades pass
 * through a short-lived state that Settle steps onward. Requests are refused for a while after a
 * trade, so tests call Rewind, directly or through Open, before asking again.
 */
#include "trade_fixture.h"

#include "levels/dungeon.h"
#include "model/units/unit_position.h"
#include "net/net_core.h"
#include "server/items/gold.h"

#include <algorithm>

namespace
{
TEST_F(PlayerTradeTest, TheMessagesHaveTheTransportLengths)
{
    // Seven bytes are one for the command code, two for the action and four for the value, low
    // byte first, as TradeCommand builds them.
    EXPECT_EQ(PlrMsgCommandLength(CCMD_TRADE_ACTION), 7);
    EXPECT_EQ(Run(P(0), {CCMD_TRADE_ACTION, 4, 0, 0, 0, 0}), CCMD_REFUSED) << "one byte short";
    Open();
    // The length worked out from the message's own bytes must match the size that was queued for
    // it.
    for (auto& m : Queued(C(0)))
    {
        int length = 0;
        ASSERT_EQ(NetServerPacketLength(m.data(), m.size(), &length), 1);
        EXPECT_EQ(std::size_t(length), m.size());
    }
    // The first code tells the two sides apart, 0 for the asker and 1 for the asked; then both get
    // 6. The exact comparison also rules out extra or repeated codes.
    EXPECT_EQ(Actions(0), (std::vector<int>{0, 6}));
    EXPECT_EQ(Actions(1), (std::vector<int>{1, 6}));
}

TEST_F(PlayerTradeTest, GoldChangesHandsOnlyWhenBothAccept)
{
    Open();
    // Counts carried and stashed gold of the three players plus gold on the floor, so gold created
    // or dropped along the way would show.
    const std::int64_t total = AllGold();
    ASSERT_EQ(Act(0, TRADEACT_GOLD, 2000), CCMD_DONE);
    ASSERT_EQ(Act(1, TRADEACT_GOLD, 700), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetGoldOffer(Game(), P(0)), 2000u);
    auto gold = Got(1, SCMD_TRADE_GOLD);
    ASSERT_FALSE(gold.empty());
    EXPECT_EQ(gold.front()[1], 0) << "the partner's offer";
    // The amount is a 32-bit value at offset 2, after the message code and the byte that says
    // whose offer it is.
    EXPECT_EQ(U32(gold.front(), 2), 2000u);
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_ACCEPTED);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000) << "nothing moves on one acceptance";
    // A changed offer clears the acceptance.
    ASSERT_EQ(Act(1, TRADEACT_GOLD, 800), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
    // Player 0 ends with 28800 and player 1 with 6200, which add up to the 35000 they started
    // with. The later offer of 800 counts, not the earlier 700.
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000 - 2000 + 800);
    EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), 5000 + 2000 - 800);
    EXPECT_EQ(AllGold(), total);
    // The ended state stays until the trade events are stepped, yet the player already counts as
    // not engaged.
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
            // The previous pass has just ended a trade, so without this the request would fall
            // within the pause and be ignored.
            Rewind();
            PlrTradeRequest(Game(), P(0), P(1));
            // The steps add up: step 3 opens, offers and accepts, while step 0 cancels a request
            // that nobody has answered.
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
            // Runs out the events of the ended trade so that the next pass starts with neither
            // player in one.
            Settle();
        }
}

TEST_F(PlayerTradeTest, AnOfferIsLimitedToWhatThePartnerCanCarry)
{
    SetGold(P(1), 10, 95000, 0);
    Open();
    ASSERT_EQ(Act(0, TRADEACT_GOLD, 20000), CCMD_DONE);
    // At level 10 a player can carry 100000, so a partner with 95000 has room for 5000. The offer
    // of 20000 is cut to that, not refused.
    EXPECT_EQ(PlrTradeGetGoldOffer(Game(), P(0)), 5000u);
    // More than the player carries ends the trade.
    ASSERT_EQ(Act(0, TRADEACT_GOLD, 30001), CCMD_DONE);
    // The command still reports success for an offer of 30001 against 30000 carried, so the end of
    // the trade has to be read from the engagement.
    EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(0)), 0);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000);
}

TEST_F(PlayerTradeTest, AnExchangeThatCannotCompleteMovesNothingForEither)
{
    // In the first case player 1 would hold 99000 - 500 + 20000 = 118500, above the 100000 limit
    // at level 10. In the second, player 0 has 1000 left to cover an offer of 20000. The lists
    // name codes each player must receive; empty lists check no code.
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
        // Writes the stats directly, past the trade code, so the offers stand unchanged until the
        // second acceptance has to deal with them.
        StatsSetUnitStat(P(0), PLRSTAT_GOLD, c.player0After, 0);
        StatsSetUnitStat(P(1), PLRSTAT_GOLD, c.player1After, 0);
        ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
        // Drops what was queued so far, so that the codes read below come from the final
        // acceptance.
        Clear();
        ASSERT_EQ(Act(1, TRADEACT_ACCEPT), CCMD_DONE);
        EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), c.player0After);
        EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD), c.player1After);
        EXPECT_EQ(PlrTradeGetGoldOffer(Game(), P(0)), 0u) << "the offers are cleared";
        EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_FAILED);
        // Read before Settle, whose trade steps could queue further codes.
        const std::vector<int> got0 = Actions(0), got1 = Actions(1);
        Settle();
        EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN) << "the trade goes on";
        EXPECT_EQ(PlrTradeGetState(P(1)), TRADE_OPEN);
        for (int code : c.to0)
            EXPECT_NE(std::count(got0.begin(), got0.end(), code), 0) << code;
        for (int code : c.to1)
            EXPECT_NE(std::count(got1.begin(), got1.end(), code), 0) << code;
        // Open expects to start from a fresh request, so the trade that is still going must be
        // closed before the next case.
        ASSERT_EQ(Act(0, TRADEACT_LEAVE), CCMD_DONE);
        Settle();
    }
}

TEST_F(PlayerTradeTest, RequestsThatMustNotOpenATrade)
{
    Rewind();
    PlrTradeRequest(Game(), P(0), P(0));
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE) << "not with itself";
    // The same request arriving as a client command: it is reported as done, so only the state
    // shows that it was ignored.
    EXPECT_EQ(Run(P(0), Target(0x13, UNIT_PLAYER, Id(0))), CCMD_DONE);
    EXPECT_EQ(PlrTradeGetState(P(0)), TRADE_NONE);
    // Outside town.
    Unit* outside = MakePlayer(50, 10);
    // Rules out the pause as the reason for the refusal, leaving the place as the cause.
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
TEST_F(PlayerTradeTest, RandomAndHostileSequencesNeitherMakeNorLoseAnything)
{
    Unit* helm = MakeItem("hlm", P(0));
    Unit* cap = MakeItem("hlm", P(1));
    Wear(P(0), helm, 1);
    Wear(P(1), cap, 1);
    // Keeps ids instead of pointers, so the final check looks each item up again and notices one
    // that no longer exists.
    const std::vector<std::uint32_t> ids{helm->unitId, cap->unitId};
    const std::uint32_t actions[] = {2, 3, 4, 5, 6, 7, 8, 18, 19, 20, 23, 24, 0xFFFF};
    const std::uint32_t values[] = {0, 1, 500, 29999, 30000, 95000, 0x7FFFFFFF, 0xFFFFFFFF};
    for (std::uint32_t run = 1; run <= 40; ++run)
    {
        Seed seed{};
        // The run number is the seed, so the run and step in a failure message identify the
        // sequence that led to it.
        SeedInitLow(&seed, run);
        const std::int64_t total = AllGold();
        for (int n = 0; n < 60; ++n)
        {
            const int who = SeedRandom(&seed, 2);
            switch (SeedRandom(&seed, 5))
            {
            case 0:
                Rewind();
                // The asker is player 0 or 1 but the asked may be any of the three, so requests to
                // oneself and to the uninvolved player 2 occur too.
                PlrTradeRequest(Game(), P(who), P(SeedRandom(&seed, 3)));
                break;
            case 1:
                for (Unit* p : players_)
                    PlrTradeStep(Game(), p);
                break;
            default:
                // Three of five draws land here. The bounds 13 and 8 are the sizes of the two
                // tables and must change with them.
                Act(who, static_cast<std::uint16_t>(actions[SeedRandom(&seed, 13)]), values[SeedRandom(&seed, 8)]);
                break;
            }
            // Checked after every step, not just at the end of a run, because a half-finished
            // trade must keep the total as well.
            ASSERT_EQ(AllGold(), total) << "run " << run << " step " << n;
            for (int i = 0; i < 3; ++i)
                ASSERT_LE(Stat(P(i), PLRSTAT_GOLD), PlayerCarriedGoldLimit(P(i)));
        }
        ExpectEachItemOnce(ids, {P(0), P(1), P(2)});
        PlrTradeCancel(Game(), P(0));
        PlrTradeCancel(Game(), P(1));
        Settle();
        Clear();
    }
}
TEST_F(PlayerTradeTest, TheStashKeepsGoldWithinBothLimits)
{
    Unit* stash =
        SUnitCreateUnit(UNIT_OBJECT, STASH_OBJECT_CLASS, 20, 20, Game(), rooms_[0], SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(stash, nullptr);
    // A stash action without a stash being operated returns 0 like a successful one; the queued
    // code 12 is what tells them apart.
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_STASH_PUT, 10), 0u);
    EXPECT_EQ(Actions(0), (std::vector<int>{12})) << "no stash open";
    SUnitSetOperateRequest(P(0), UNIT_OBJECT, stash->unitId);
    // Putting is cut to the room left: 2499500 kept plus 1000 would pass 2500000, so 500 moves and
    // 500 stays carried. Taking is not cut: at 96000 carried only 4000 more fits, so a request for
    // 5000 moves nothing. Asking for more than is there, such as 1001 of 1000, also moves nothing.
    const struct
    {
        const char* what;
        std::uint32_t action, value;
        std::int32_t carried, kept; // before
        std::int64_t carriedAfter, keptAfter;
    } cases[] = {
        {"put all", TRADEACT_STASH_PUT, 1000, 1000, 0, 0, 1000},
        {"put up to the stash's limit", TRADEACT_STASH_PUT, 1000, 1000, 2499500, 500, 2500000},
        {"put into a full stash", TRADEACT_STASH_PUT, 1000, 1000, 2500000, 1000, 2500000},
        {"put more than carried", TRADEACT_STASH_PUT, 1001, 1000, 0, 1000, 0},
        {"put nothing", TRADEACT_STASH_PUT, 0, 1000, 0, 1000, 0},
        {"take", TRADEACT_STASH_TAKE, 400, 1000, 500, 1400, 100},
        {"take beyond the carrying limit", TRADEACT_STASH_TAKE, 5000, 96000, 9000, 96000, 9000},
        {"take more than kept", TRADEACT_STASH_TAKE, 501, 0, 500, 0, 500},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetGold(P(0), 10, c.carried, c.kept);
        // Refused moves return 0 as well, so the two gold amounts carry the check.
        EXPECT_EQ(PlrTradeAction(Game(), P(0), c.action, c.value), 0u);
        EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), c.carriedAfter);
        EXPECT_EQ(Stat(P(0), PLRSTAT_STASH_GOLD), c.keptAfter);
    }
    // Outside town the stash does nothing.
    Unit* far =
        SUnitCreateUnit(UNIT_OBJECT, STASH_OBJECT_CLASS, 60, 20, Game(), rooms_[1], SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(far, nullptr);
    // Confirms that the second stash really stands in the room outside town; otherwise the refusal
    // below would prove nothing.
    ASSERT_EQ(UnitsGetRoom(far), rooms_[1]);
    ASSERT_FALSE(DungeonIsTownRoom(UnitsGetRoom(far)));
    SUnitClearOperateRequest(P(0));
    SUnitSetOperateRequest(P(0), UNIT_OBJECT, far->unitId);
    // With 1000 carried and an empty stash the put would succeed in town, as in the first case
    // above.
    SetGold(P(0), 10, 1000, 0);
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_STASH_PUT, 1000), 0u);
    EXPECT_EQ(Stat(P(0), PLRSTAT_STASH_GOLD), 0);
    // A player action with an object as the target.
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_ACCEPT, 0), 3u);
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_CUBE_CLOSE, 0), 3u);
    EXPECT_EQ(PlrTradeAction(Game(), nullptr, TRADEACT_ACCEPT, 0), 1u);
    SUnitClearOperateRequest(P(0));
    SUnitSetOperateRequest(P(0), UNIT_OBJECT, stash->unitId);
    EXPECT_EQ(PlrTradeAction(Game(), P(0), TRADEACT_STASH_CLOSE, 0), 0u);
    EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(0)), 0);
    std::uint32_t type = 0, id = 0;
    // Closing the stash also clears the operate request, so there is no target left to read.
    EXPECT_EQ(SUnitGetOperateRequest(P(0), &type, &id), 0u);
}
TEST_F(PlayerTradeTest, APartnerLeavingTheGameEndsTheTrade)
{
    Open();
    ASSERT_EQ(Act(1, TRADEACT_GOLD, 3000), CCMD_DONE);
    ASSERT_EQ(Act(0, TRADEACT_ACCEPT), CCMD_DONE);
    Clear();
    ClientsRemoveClient(Game(), C(1)->clientId, 0);
    // The removed player and client must not be reached through the fixture any more; helpers such
    // as Settle and Rewind skip null entries.
    players_[1] = nullptr;
    clients_[1] = nullptr;
    EXPECT_EQ(PlrTradeIsEngagedWithPlayer(Game(), P(0)), 0);
    // Player 0 had already accepted an offer of 3000, but without the second acceptance none of it
    // is paid.
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 30000);
    EXPECT_EQ(Actions(0), (std::vector<int>{12}));
}
} // namespace
