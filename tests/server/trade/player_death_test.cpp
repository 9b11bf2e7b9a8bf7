/*
 * Checks what a player's death costs and what it leaves behind: gold, experience, items, corpse,
 * ear, messages and a released object. Some tests call the penalty or the corpse code alone;
 * others run a whole death, where starting the dying mode applies the penalty and ending it makes
 * the corpse. Clear empties the recorded messages, so that Got afterwards returns only those of
 * the step under test. The player saver and the combat hooks are set without a game, so the tests
 * that install them set them back to null.
 */
#include "trade_fixture.h"

#include "model/units/unit_states.h"
#include "server/client_join_leave.h"
#include "server/combat/combat_hooks.h"
#include "server/game_flow_messages.h"
#include "server/objects/objects.h"
#include "server/players/player_events.h"
#include "server/player_modes.h"
#include "server/town/npc_store.h"
#include "server/town/store_stock.h"
#include "tables/data_tbls.h"
#include "tables/general_tables.h"

namespace
{
TEST_F(TradeTest, GoldLostAtDeathFollowsTheKillerAndTheGameType)
{
    // The figures follow a loss of level percent, at most 20, of carried and stash gold together.
    // At level 20 with 1000 and 100000 that is 20200: the carried 1000 goes first and the other
    // 19200 leave the stash at 80800. At level 25 the rate stays at 20 percent, so 10000 loses
    // 2000. In single player 25 x 500 = 12500 is exempt, so 3000 loses nothing.
    const struct
    {
        const char* what;
        std::uint8_t gameType;
        bool byPlayer;
        std::int32_t level, gold, stash;
        // The expected state afterwards. What reaches the floor depends on the killer: after a
        // monster it is the carried gold that was not lost, after a player it is the loss itself,
        // while the rest stays carried.
        std::int64_t carried, stashAfter, floor, lost;
    } cases[] = {
        {"monster, hosted: the part not lost is dropped", 0, false, 25, 10000, 0, 0, 0, 8000, 2000},
        {"single player keeps level x 500", GAME_TYPE_SINGLE, false, 25, 3000, 0, 0, 0, 3000, 0},
        {"monster, loss beyond the carried gold comes from the stash", 0, false, 20, 1000, 100000, 0, 80800, 0,
         20200},
        {"player killer: the loss is dropped for others", 0, true, 10, 5000, 0, 4500, 0, 500, 500},
        {"player killer, loss above the carried gold", 0, true, 20, 1000, 100000, 0, 80800, 20200, 20200},
        {"nothing to lose", 0, false, 5, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game()->gameType = c.gameType;
        SetGold(P(0), c.level, c.gold, c.stash);
        SetGold(P(1), 30, 0, 0);
        // Gold dropped by earlier cases stays on the floor, so each case measures only the
        // difference.
        const std::int64_t before = FloorGold();
        PlayerApplyDeathPenalty(Game(), P(0), c.byPlayer ? P(1) : nullptr);
        EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), c.carried);
        EXPECT_EQ(Stat(P(0), PLRSTAT_STASH_GOLD), c.stashAfter);
        EXPECT_EQ(FloorGold() - before, c.floor);
        EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD_LOST), c.lost);
    }
}

TEST_F(TradeTest, ExperienceLossNeverLeavesTheCurrentLevel)
{
    // The assertions below make sure that this difficulty has a penalty at all; with a rate of 0
    // the checks would prove nothing.
    Game()->difficulty = 2;
    const DifficultyLevelsRecord* diff = DataTblsGetDifficultyLevelRecord(2);
    ASSERT_NE(diff, nullptr);
    ASSERT_GT(diff->nDeathExpPenalty, 0);
    const auto cls = static_cast<std::int32_t>(P(0)->classId);
    // The experience table is read at level - 1: entry 9 is where level 10 starts and entry 10 is
    // where it ends.
    const std::int64_t t0 = DataTblsGetLevelExperience(cls, 9), t1 = DataTblsGetLevelExperience(cls, 10);
    // The penalty is a share of the width of the level, not of the player's total experience.
    const std::int64_t penalty = (t1 - t0) * diff->nDeathExpPenalty / 100;
    ASSERT_GT(penalty, 0);
    SetGold(P(0), 10, 0, 0);

    // One point below the next level there is room for the full penalty, so it is taken and
    // recorded unchanged.
    StatsSetUnitStat(P(0), PLRSTAT_EXPERIENCE, static_cast<std::int32_t>(t1 - 1), 0);
    PlayerApplyDeathPenalty(Game(), P(0), nullptr);
    EXPECT_EQ(Stat(P(0), PLRSTAT_EXPERIENCE), t1 - 1 - penalty);
    EXPECT_EQ(C(0)->lostExperience, std::uint32_t(penalty));

    // Two points above the start of the level the full penalty does not fit, so the experience
    // stops at t0 + 1. The recorded loss is 2, which also shows that the record is replaced and
    // not added to the loss of the first death.
    StatsSetUnitStat(P(0), PLRSTAT_EXPERIENCE, static_cast<std::int32_t>(t0 + 2), 0);
    PlayerApplyDeathPenalty(Game(), P(0), nullptr);
    EXPECT_EQ(Stat(P(0), PLRSTAT_EXPERIENCE), t0 + 1);
    EXPECT_EQ(C(0)->lostExperience, 2u);

    // Cleared so that the last check can show that a death by a player leaves the record alone.
    C(0)->lostExperience = 0;
    StatsSetUnitStat(P(0), PLRSTAT_EXPERIENCE, static_cast<std::int32_t>(t1 - 1), 0);
    PlayerApplyDeathPenalty(Game(), P(0), P(1));
    EXPECT_EQ(Stat(P(0), PLRSTAT_EXPERIENCE), t1 - 1) << "a player killer takes no experience";
    EXPECT_EQ(C(0)->lostExperience, 0u);
}

// A refused drop returns 0 and leaves the carried gold alone. Dropping 0 is accepted and changes
// nothing, so after the drop of 700 exactly 14300 of 15000 remain.
TEST_F(TradeTest, DroppingGoldIsRefusedOutsideItsBounds)
{
    SetGold(P(0), 2, 15000, 0);
    EXPECT_EQ(PlayerDropGold(Game(), P(0), Id(1), 10), 0) << "another unit's id";
    EXPECT_EQ(PlayerDropGold(Game(), P(0), Id(0), -1), 0);
    EXPECT_EQ(PlayerDropGold(Game(), P(0), Id(0), 15001), 0);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 15000);
    EXPECT_EQ(PlayerDropGold(Game(), P(0), Id(0), 0), 1);
    EXPECT_EQ(PlayerDropGold(Game(), P(0), Id(0), 700), 1);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 14300);
    EXPECT_EQ(FloorGold(), 700);
    // Carried and stash gold outside their limits are stored as 0.
    PlayerSetCarriedGold(P(0), 20001);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 0);
    PlayerSetStashGold(P(0), PLAYER_STASH_GOLD_MAX + 1);
    EXPECT_EQ(Stat(P(0), PLRSTAT_STASH_GOLD), 0);
}

TEST_F(TradeTest, DyingThenDeadLeavesACorpseWithTheItemsAndTheWayBack)
{
    Unit* helm = MakeItem("hlm", P(0));
    Unit* asker = MakePlayer(14, 10);
    StatsSetUnitStat(asker, PLRSTAT_LEVEL, 10, 0);
    // Moves the time kept in trade[2] back by more than the pause, so that the request is not
    // turned away for coming too soon.
    for (Unit* p : {asker, P(2)})
        UnitsGetTypeData(p)->trade[2] -= TRADE_PAUSE_MS + 1;
    PlrTradeRequest(Game(), asker, P(2));
    ASSERT_EQ(PlrTradeGetState(P(2)), TRADE_ASKED);

    Unit* held = MakeItem("hlm", P(0));
    ASSERT_TRUE(helm && held);
    // One item is worn and one is on the cursor, because the corpse has to take over both kinds.
    Wear(P(0), helm, 1);
    InventorySetCursorItem(P(0)->inventory, held);
    const std::vector<std::uint32_t> ids{helm->unitId, held->unitId};
    SetGold(P(0), 10, 4000, 0);
    StatsSetUnitStat(P(0), PLRSTAT_EXPERIENCE, 100000, 0);
    // Starts from zero, so that nothing recorded earlier can reach the corpse.
    C(0)->lostExperience = 0;
    const std::int64_t gold = AllGold();

    // Through the mode starters, as the damage code and the death animation's end start them.
    PlrModesStartModeXY(Game(), P(0), nullptr, PLRMODE_DYING, 0, 0, 1);
    EXPECT_EQ(P(0)->mode, PLRMODE_DYING);
    EXPECT_EQ(Stat(P(0), PLRSTAT_LIFE), 0);
    // Set between the two steps on purpose: the start of dying may write this field itself, and
    // the corpse is made at the end of dying. 4000 x 3 / 4 gives the 3000 expected on the corpse,
    // after which the record is back at 0.
    C(0)->lostExperience = 4000;
    PlrModesEndMode(Game(), P(0));
    EXPECT_EQ(P(0)->mode, PLRMODE_DEAD);
    ASSERT_EQ(PlayerCountCorpses(Game(), P(0)), 1);
    // The player's inventory keeps a node with the corpse's id, not a pointer, so the corpse has
    // to be looked up as a player unit.
    Unit* corpse =
        SUnitFindUnit(Game(), UNIT_PLAYER, InventoryUnitNodeGetId(InventoryGetFirstUnitNode(P(0)->inventory)));
    ASSERT_NE(corpse, nullptr);
    EXPECT_NE(corpse, P(0));
    EXPECT_EQ(corpse->mode, PLRMODE_DEAD);
    EXPECT_TRUE(StatesHasState(corpse, CORPSE_STATE));
    EXPECT_EQ(InventoryGetOwnerId(corpse->inventory), Id(0));
    EXPECT_EQ(Stat(corpse, PLRSTAT_EXPERIENCE), 3000) << "three quarters of the recorded loss";
    EXPECT_EQ(C(0)->lostExperience, 0u);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(corpse->inventory, 1), helm);
    EXPECT_EQ(InventoryGetCursorItem(corpse->inventory), held);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(P(0)->inventory, 1), nullptr);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 0);
    // Level 10 costs 10 percent: 400 of 4000 is lost and the other 3600 is dropped, so the total
    // over players and floor falls by 400 only.
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD_LOST), 400);
    EXPECT_EQ(AllGold(), gold - 400) << "only the loss is gone; the rest lies on the floor";
    ExpectEachItemOnce(ids, {P(0), corpse});

    // Another player may not take it; the owner, revived, takes it back.
    EXPECT_EQ(PlrModesTakeCorpse(Game(), P(1), corpse), 0u);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(corpse->inventory, 1), helm);
    const std::int64_t exp = Stat(P(0), PLRSTAT_EXPERIENCE);
    P(0)->mode = PLRMODE_STAND;
    // Taken while the corpse still exists; once everything has moved, the unit is removed and only
    // the id may be used.
    const std::uint32_t corpseId = corpse->unitId;
    EXPECT_EQ(PlrModesTakeCorpse(Game(), P(0), corpse), 1u);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_PLAYER, corpseId), nullptr);
    EXPECT_EQ(PlayerCountCorpses(Game(), P(0)), 0);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(P(0)->inventory, 1), helm);
    EXPECT_EQ(InventoryGetCursorItem(P(0)->inventory), held);
    // The experience stored on the corpse goes back to its owner. Only the rise is checked, not
    // the amount.
    EXPECT_GT(Stat(P(0), PLRSTAT_EXPERIENCE), exp);
    ExpectEachItemOnce(ids, {P(0)});
}

// Taking a corpse never pushes out what the player wears. The second helm sits at the same body
// location, so the first stays in the corpse and the call returns 0.
TEST_F(TradeTest, AnOccupiedPlaceKeepsTheItemInTheCorpse)
{
    Unit* first = MakeItem("hlm", P(0));
    Wear(P(0), first, 1);
    SetGold(P(0), 10, 2500, 0);
    // Called directly, without the death penalty, so all 2500 gold goes to the floor and none of
    // it is lost.
    Unit* corpse = PlrModesCreateCorpse(Game(), P(0), UnitsGetX(P(0)), UnitsGetY(P(0)), UnitsGetRoom(P(0)));
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 0);
    EXPECT_EQ(FloorGold(), 2500) << "the carried gold is dropped at the corpse";
    Unit* second = MakeItem("hlm", P(0));
    Wear(P(0), second, 1);
    EXPECT_EQ(PlrModesTakeCorpse(Game(), P(0), corpse), 0u) << "nothing could move";
    EXPECT_EQ(InventoryGetItemAtBodyLoc(corpse->inventory, 1), first);
    ExpectEachItemOnce({first->unitId, second->unitId}, {P(0), corpse});
}

TEST_F(TradeTest, TheSeventeenthDeathLeavesItemsAndGoldOnTheFloor)
{
    // The corpse code does not need the player to be dying, so the limit can be reached by calling
    // it in a row.
    for (int i = 0; i < PLAYER_CORPSES_MAX; ++i)
        ASSERT_NE(PlrModesCreateCorpse(Game(), P(0), UnitsGetX(P(0)), UnitsGetY(P(0)), UnitsGetRoom(P(0))),
                  nullptr);
    EXPECT_EQ(PlayerCountCorpses(Game(), P(0)), PLAYER_CORPSES_MAX);
    Unit* helm = MakeItem("hlm", P(0));
    Wear(P(0), helm, 1);
    SetGold(P(0), 10, 900, 0);
    const std::int64_t floor = FloorGold();
    // Past the limit there is no corpse to hold anything. The call returns null, yet it still
    // strips the player, so the helm and the gold end up on the floor instead of staying with the
    // player.
    EXPECT_EQ(PlrModesCreateCorpse(Game(), P(0), UnitsGetX(P(0)), UnitsGetY(P(0)), UnitsGetRoom(P(0))), nullptr);
    EXPECT_EQ(helm->mode, ITEM_MODE_ON_FLOOR);
    EXPECT_EQ(FloorGold() - floor, 900);
    EXPECT_EQ(Stat(P(0), PLRSTAT_GOLD), 0);
}
} // namespace

namespace
{
// The saver is a plain function and cannot carry state of its own, so the count is kept here and
// set to 0 by the test that uses it.
int sSaves = 0;
int sCountSave(SGAMEDATA*, GameClient*, int)
{
    ++sSaves;
    return 1;
}
Unit* sLeader = nullptr;
// Answers with sLeader whatever unit is asked about, so a test decides for whom the monster fights
// by setting that variable.
Unit* sAiLeader(Unit*) { return sLeader; }

// Messages of one id to player i as (byte 1, u32 at 2, u32 at 6): the roster links.
std::vector<std::uint8_t> sFlags(const std::vector<std::vector<std::uint8_t>>& got)
{
    std::vector<std::uint8_t> out;
    for (auto& m : got)
        out.push_back(m[1]);
    return out;
}
} // namespace

TEST_F(TradeTest, ADeathByAnotherPlayerIsToldSavedAndLeavesAnEar)
{
    sSaves = 0;
    ClientsSetPlayerSaver(sCountSave);
    const std::int32_t ear = ItemsClassOfCode("ear ");
    // Counts ears on the floor only; an ear that had ended up in an inventory would not be found.
    auto ears = [&]
    {
        int n = 0;
        for (Unit* u : Items())
            if (u->mode == ITEM_MODE_ON_FLOOR && static_cast<std::int32_t>(u->classId) == ear)
                ++n;
        return n;
    };
    // Drops what the set-up sent, because exactly one event per player is expected below.
    Clear();
    PlrModesStartDeath(Game(), P(0), PLRMODE_DYING, P(1));
    EXPECT_EQ(ears(), 1);
    EXPECT_NE(C(0)->flagWord & CLIENT_CHAR_DEAD, 0);
    for (int i = 0; i < 3; ++i)
    {
        auto events = Got(i, SCMD_PLAYER_EVENT);
        ASSERT_EQ(events.size(), 1u) << "player " << i;
        // Byte 1 holds the kind of event, the killer's id starts at byte 3 and its unit type is at
        // byte 7. Two zero-ended names follow at 8 and 24, so the first has 16 bytes to itself.
        EXPECT_EQ(events[0][1], 6);
        EXPECT_EQ(U32(events[0], 3), Id(1));
        EXPECT_EQ(events[0][7], UNIT_PLAYER);
        EXPECT_STREQ(reinterpret_cast<const char*>(events[0].data() + 8), "Aldric");
        EXPECT_STREQ(reinterpret_cast<const char*>(events[0].data() + 24), "Berit");
    }
    // The save is counted only after the dying mode has ended, so the 1 covers the whole death: it
    // is neither skipped nor done twice.
    PlrModesEndMode(Game(), P(0));
    EXPECT_EQ(sSaves, 1) << "the dead player is saved";
    ASSERT_EQ(PlayerCountCorpses(Game(), P(0)), 1);
    // The flag 1 announces a new corpse link, and all three players receive it. Taking a corpse
    // sends the same message with 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sFlags(Got(i, SCMD_ROSTER_LINK)), (std::vector<std::uint8_t>{1})) << "player " << i;

    // Dying to nobody, or to oneself, leaves no ear.
    P(1)->mode = PLRMODE_STAND;
    PlrModesStartDeath(Game(), P(1), PLRMODE_DYING, nullptr);
    P(2)->mode = PLRMODE_STAND;
    PlrModesStartDeath(Game(), P(2), PLRMODE_DYING, P(2));
    EXPECT_EQ(ears(), 1);
    ClientsSetPlayerSaver(nullptr);
}

TEST_F(TradeTest, AMonsterCountsForThePlayerItsAiNames)
{
    Unit* monster = SUnitCreateUnit(UNIT_MONSTER, 0, 12, 12, Game(), rooms_[0], SUNIT_CREATE_PLACE, 0, 0);
    // Leaves before the hooks are installed, so nothing has to be put back on this path.
    if (!monster)
        GTEST_SKIP() << "no monster of class 0 in the sample tables";
    CombatHooks hooks{};
    // The other hooks stay null; only the question of whom a monster fights for gets an answer.
    hooks.aiTarget = sAiLeader;
    CombatSetHooks(&hooks);
    Game()->difficulty = 2; // a difficulty whose death costs experience
    const std::int32_t level = 10;
    const std::int64_t t0 = DataTblsGetLevelExperience(static_cast<std::int32_t>(P(0)->classId), level - 1);
    const std::int64_t t1 = DataTblsGetLevelExperience(static_cast<std::int32_t>(P(0)->classId), level);
    // The middle of the level leaves room for the loss, so it cannot be hidden by the stop at the
    // start of the level.
    const auto middle = static_cast<std::int32_t>((t0 + t1) / 2);
    const struct
    {
        Unit* leader;
        bool costsExperience;
        // At level 10 the loss is 1000 of 10000. For a monster of its own the other 9000 drops;
        // for a monster led by a player the 1000 drops and no experience is taken, even when the
        // leader is the victim itself.
        std::int64_t floor; // the gold dropped: the part not lost, or the loss for a player's side
    } cases[] = {{nullptr, true, 9000}, {P(2), false, 1000}, {P(0), false, 1000}};
    for (const auto& c : cases)
    {
        SetGold(P(0), level, 10000, 0);
        StatsSetUnitStat(P(0), PLRSTAT_EXPERIENCE, middle, 0);
        sLeader = c.leader;
        const std::int64_t floor = FloorGold();
        PlayerApplyDeathPenalty(Game(), P(0), monster);
        EXPECT_EQ(Stat(P(0), PLRSTAT_EXPERIENCE) < middle, c.costsExperience);
        EXPECT_EQ(FloorGold() - floor, c.floor);
    }
    // Cleared before the local hooks go out of scope, and so that later tests run without a
    // leader.
    CombatSetHooks(nullptr);
}

TEST_F(TradeTest, OnlyTheOwnerOrAPlayerItAllowsTakesACorpse)
{
    Unit* helm = MakeItem("hlm", P(0));
    Wear(P(0), helm, 1);
    // Gives the corpse experience to return; without it the check that the taker gains none would
    // prove nothing.
    C(0)->lostExperience = 4000;
    Unit* corpse = PlrModesCreateCorpse(Game(), P(0), UnitsGetX(P(0)), UnitsGetY(P(0)), UnitsGetRoom(P(0)));
    ASSERT_NE(corpse, nullptr);
    const std::uint32_t corpseId = corpse->unitId;
    EXPECT_EQ(PlrModesTakeCorpse(Game(), P(1), corpse), 0u);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(corpse->inventory, 1), helm);
    // The relation is the owner's: the taker allowing itself changes nothing.
    PlayerListAddRelation(Game(), P(0), P(1));
    PlayerListAddRelation(Game(), P(1), P(0));
    // Sets the flag on player 1's own entry for player 0. Only the entry in the other direction,
    // set next, opens the corpse.
    PlayerListChangeFlags(Game(), P(1), P(0), RELATION_LOOT, 1);
    EXPECT_EQ(PlrModesTakeCorpse(Game(), P(1), corpse), 0u);
    PlayerListChangeFlags(Game(), P(0), P(1), RELATION_LOOT, 1);
    ASSERT_NE(PlayerListTestRelation(P(0), P(1), RELATION_LOOT), 0u);
    // The creation of the corpse sent link messages as well; they are dropped so that only the
    // unlinking, with flag 0, remains.
    Clear();
    const std::int64_t exp = Stat(P(1), PLRSTAT_EXPERIENCE);
    EXPECT_EQ(PlrModesTakeCorpse(Game(), P(1), corpse), 1u);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(P(1)->inventory, 1), helm);
    EXPECT_EQ(Stat(P(1), PLRSTAT_EXPERIENCE), exp) << "the experience is the owner's alone";
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_PLAYER, corpseId), nullptr);
    // Although another player emptied the corpse, the node has to leave the owner's inventory, or
    // the owner would go on counting a corpse that no longer exists.
    EXPECT_EQ(PlayerCountCorpses(Game(), P(0)), 0) << "the owner's node goes";
    EXPECT_EQ(InventoryGetUnitNodeCount(P(0)->inventory), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sFlags(Got(i, SCMD_ROSTER_LINK)), (std::vector<std::uint8_t>{0})) << "player " << i;
    ExpectEachItemOnce({helm->unitId}, {P(0), P(1)});

    // A corpse whose owner left the game waits for the owner.
    Unit* cap = MakeItem("hlm", P(2));
    Wear(P(2), cap, 1);
    PlayerListAddRelation(Game(), P(2), P(0));
    // Player 0 is allowed to loot, so the refusal further down can only come from the owner being
    // gone.
    PlayerListChangeFlags(Game(), P(2), P(0), RELATION_LOOT, 1);
    Unit* left = PlrModesCreateCorpse(Game(), P(2), UnitsGetX(P(2)), UnitsGetY(P(2)), UnitsGetRoom(P(2)));
    ASSERT_NE(left, nullptr);
    const std::uint32_t leftId = left->unitId;
    ClientsRemoveClient(Game(), C(2)->clientId, 0);
    // The player and client are gone with the removal, so the fixture's pointers are cleared
    // before anything walks over them.
    players_[2] = nullptr;
    clients_[2] = nullptr;
    // Looked up again by id because the old pointer may be stale after the removal. If the corpse
    // went too, there is nothing to check.
    left = SUnitFindUnit(Game(), UNIT_PLAYER, leftId);
    if (left)
    {
        EXPECT_EQ(PlrModesTakeCorpse(Game(), P(0), left), 0u);
    }
}

TEST_F(TradeTest, APlacedCorpseLiesDeadNearItsPositionAndLinked)
{
    Unit* corpse = PlrModesCreateCorpse(Game(), P(0), UnitsGetX(P(0)), UnitsGetY(P(0)), UnitsGetRoom(P(0)));
    ASSERT_NE(corpse, nullptr);
    // The state is taken away first, so that finding it afterwards shows that placing the corpse
    // sets it.
    StatesSetUnitState(corpse, CORPSE_STATE, 0);
    Clear();
    PlayerPlaceCorpse(Game(), rooms_[0], corpse->unitId, 20, 14);
    // The place is only near the one asked for: the steps in x and y together may come to 12, so a
    // corpse at (26, 20) would still pass.
    EXPECT_LE(std::abs(UnitsGetX(corpse) - 20) + std::abs(UnitsGetY(corpse) - 14), 12);
    EXPECT_EQ(corpse->mode, PLRMODE_DEAD);
    EXPECT_TRUE(StatesHasState(corpse, CORPSE_STATE));
    EXPECT_NE(corpse->flags & UNITFLAG_SELECTABLE, 0u);
    // One link message is expected: flag 1, the owner's id from byte 2 and the corpse's id from
    // byte 6.
    auto links = Got(1, SCMD_ROSTER_LINK);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0][1], 1);
    EXPECT_EQ(U32(links[0], 2), Id(0));
    EXPECT_EQ(U32(links[0], 6), corpse->unitId);
    PlayerPlaceCorpse(Game(), rooms_[0], 0xFFFFFF, 20, 14); // no such corpse: nothing
}

TEST_F(TradeTest, DyingLetsGoOfTheObjectInUse)
{
    // A half-used object (its use shown as mode 1) goes back to rest when its user dies.
    Unit* object = ObjectsCreateObject(Game(), UnitsGetRoom(P(0)), 152, 6, 12, 0);
    ASSERT_NE(object, nullptr) << "object class 152 in the sample objects";
    ObjectsSetMode(object, 1);
    SUnitSetOperateRequest(P(0), UNIT_OBJECT, object->unitId);
    // Only the start of dying is run, so the object is let go at once and not when the corpse is
    // made.
    PlrModesStartDeath(Game(), P(0), PLRMODE_DYING, nullptr);
    EXPECT_EQ(object->mode, 0u);
    std::uint32_t type = 0, id = 0;
    EXPECT_EQ(SUnitGetOperateRequest(P(0), &type, &id), 0u);
}

TEST_F(TradeTest, ADyingOrDeadPlayersItemTradeAndNpcCommandsAreDroppedAtTheCommandEntry)
{
    // Sent as the transport hands them over, so the dispatcher's condition check runs. Player
    // 0 drops its cursor item, player 1 buys from the NPC it talks to, player 2 opens the
    // trade it was asked for; each is dropped while dying and while dead, and carried out
    // once standing.
    for (int i = 1; i <= 3; ++i)
        net_.data[i] = Game()->handle;
    auto send = [&](int player, const std::vector<std::uint8_t>& m)
    {
        // The packet is the client id in four bytes followed by the command itself, so the
        // five-byte drop command becomes nine bytes.
        std::vector<std::uint8_t> packet(4 + m.size());
        Put32(packet, 0, static_cast<std::uint32_t>(player + 1));
        std::memcpy(packet.data() + 4, m.data(), m.size());
        CCmdHandleGameCommand(packet.data(), static_cast<int>(packet.size()));
    };
    Unit* asker = MakePlayer(14, 10);
    StatsSetUnitStat(asker, PLRSTAT_LEVEL, 10, 0);
    for (Unit* p : {asker, P(2)})
        UnitsGetTypeData(p)->trade[2] -= TRADE_PAUSE_MS + 1;
    PlrTradeRequest(Game(), asker, P(2));
    ASSERT_EQ(PlrTradeGetState(P(2)), TRADE_ASKED);

    Unit* held = MakeItem("hlm", P(0));
    ASSERT_NE(held, nullptr);
    InventorySetCursorItem(P(0)->inventory, held);
    std::vector<std::uint8_t> drop(5, 0);
    drop[0] = 0x17;
    Put32(drop, 1, held->unitId);

    Unit* npc = SUnitCreateUnit(UNIT_MONSTER, 148, 9, 12, Game(), rooms_[0], SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(npc, nullptr);
    if (!npc->stats)
        StatsAllocUnitStatsEx(npc, 0, nullptr, nullptr);
    SetGold(P(1), 20, 90000, 0);
    SUnitSetOperateRequest(P(1), UNIT_MONSTER, npc->unitId);
    // Opening the store comes before the search for a ware, which reads the NPC's shared
    // inventory.
    NpcStoreOpen(Game(), P(1), npc, 1, 0);
    Unit* ware = nullptr;
    for (Unit* i = InventoryGetFirstItem(NpcStoreGetSharedInventory(Game(), npc->classId)); i && !ware;
         i = InventoryGetNextItem(i))
        if (!NpcIsPermanentItem(Game(), npc, i))
            ware = i;
    ASSERT_NE(ware, nullptr);
    // The NPC's id starts at byte 1 and the ware's at byte 5; the other fields stay 0.
    std::vector<std::uint8_t> buy(17, 0);
    buy[0] = 0x32;
    Put32(buy, 1, npc->unitId);
    Put32(buy, 5, ware->unitId);

    // Standing comes last because it changes the state. The two refused rounds must leave the helm
    // on the cursor, the gold at 90000 and the trade request open, so the same three messages can
    // still succeed in the third.
    for (std::uint32_t mode : {PLRMODE_DYING, PLRMODE_DEAD, PLRMODE_STAND})
    {
        for (Unit* p : players_)
            p->mode = mode;
        send(0, drop);
        send(1, buy);
        send(2, TradeCommand(TRADEACT_OPEN, 0));
        const bool acts = mode == PLRMODE_STAND;
        // Comparing with acts tests both directions in one line: nothing may happen while dying or
        // dead, and the command must work once the player stands.
        EXPECT_EQ(held->mode == ITEM_MODE_ON_FLOOR, acts) << "drop, mode " << mode;
        EXPECT_EQ(InventoryGetCursorItem(P(0)->inventory) == held, !acts) << "drop, mode " << mode;
        EXPECT_EQ(Stat(P(1), PLRSTAT_GOLD) < 90000, acts) << "buy, mode " << mode;
        EXPECT_EQ(InventoryGetFirstItem(P(1)->inventory) != nullptr, acts) << "buy, mode " << mode;
        EXPECT_EQ(PlrTradeGetState(P(2)), acts ? TRADE_OPEN : TRADE_ASKED) << "trade, mode " << mode;
    }
    // The stores go before the fixture's unit sweep, as at game closing.
    NpcStoreFreeTable(Game());
}
