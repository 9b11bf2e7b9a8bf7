// Chains: items linked disabled and enabled, the second weapon set, parked lists, loops
// refused, lists ending by count-down, mode and death, callbacks, and freeing a tree.
#include <gtest/gtest.h>

#include <vector>

#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "model_tables.h"
#include "model_units.h"

namespace
{
// 21 is damage-related, 40 not, 45 calls back on change.
const ModelRows kStats = {{21, {{"damagerelated", "1"}}}, {45, {{"fcallback", "1"}}}};
// 13 stays on a player's death, 14 on a monster's.
const ModelRows kStates = {{13, {{"plrstaydeath", "1"}}}, {14, {{"monstaydeath", "1"}}}};

// Gives each test a player and an item that are not yet linked. The item holds 10 of the damage
// stat 21 and 3 of the plain stat 40, so a total on the player shows which part of the item gets
// through.
class StatChains : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        loadTables(kStats, kStates);
        player_ = units_.make(UNIT_PLAYER, 1);
        item_ = units_.make(UNIT_ITEM, 2);
        StatsSetUnitStat(item_, 21, 10, 0);
        StatsSetUnitStat(item_, 40, 3, 0);
    }
    // Builds a loose list with one stat. It counts for nothing until it is linked to a unit. The
    // owner type matters at death, where lists from items are kept.
    StatList* list(std::uint32_t state, std::uint32_t flags, std::int32_t stat, std::int32_t value,
                   std::uint32_t ownerType = UNIT_PLAYER)
    {
        StatList* l = StatsAllocList(0, flags, 0, ownerType, 1);
        StatsSetState(l, state);
        StatsSetStatInList(l, stat, value, 0);
        return l;
    }
    ModelUnits units_;
    Unit* player_ = nullptr;
    Unit* item_ = nullptr;
};
} // namespace

TEST_F(StatChains, DisabledItemWithholdsDamageUntilEnabled)
{
    // Linked but disabled: stat 21 is held back because the table marks it as damage-related,
    // while stat 40 passes.
    StatsSetItemListEnabled(player_, item_, 0);
    EXPECT_EQ(Total(player_, 21), 0);
    EXPECT_EQ(Total(player_, 40), 3);
    // Starts at -1 so that the 0 below must have been written by the call.
    int enabled = -1;
    EXPECT_EQ(StatsGetOwnerUnitOfList(item_, &enabled), player_);
    EXPECT_EQ(enabled, 0);
    // A change behind a disabled list stops there for damage, not for the rest.
    StatsAddUnitStat(item_, 21, 5, 0);
    StatsAddUnitStat(item_, 40, 1, 0);
    EXPECT_EQ(Total(player_, 21), 0);
    EXPECT_EQ(Total(player_, 40), 4);
    // Returns 1 when the link was switched and 0 when it was already enabled.
    EXPECT_EQ(StatsEnableItemList(player_, item_), 1);
    EXPECT_EQ(StatsEnableItemList(player_, item_), 0);
    // 10 + 5: the change made while the item was disabled was kept in its own list and arrives
    // now.
    EXPECT_EQ(Total(player_, 21), 15);
    EXPECT_EQ(StatsDisableItemList(player_, item_), 1);
    EXPECT_EQ(Total(player_, 21), 0);
    StatsSetItemListEnabled(player_, item_, 1);
    StatsUnlinkList(item_->stats);
    // Unlinking removes the entries themselves; none stay behind with a value of 0.
    EXPECT_EQ(player_->stats->accumulated.count, 0);
    EXPECT_EQ(StatsGetOwnerUnitOfList(item_, nullptr), nullptr);
}

TEST_F(StatChains, SecondWeaponSetContributesNothing)
{
    for (std::uint32_t loc : {11u, 12u})
    {
        // Linked as usual first, so the call after the move has to take the item out, not merely
        // refuse to put it in.
        StatsSetItemListEnabled(player_, item_, 1);
        EXPECT_EQ(Total(player_, 40), 3);
        ItemsSetBodyLoc(item_, loc);
        StatsSetItemListEnabled(player_, item_, 1);
        EXPECT_EQ(Total(player_, 40), 0) << loc;
        EXPECT_EQ(item_->stats->parentList, nullptr);
        // Back to an ordinary place, or the next round's first link would add nothing.
        ItemsSetBodyLoc(item_, 4);
    }
}

TEST_F(StatChains, ParkedListsLeaveEveryLevelAndComeBack)
{
    StatsSetItemListEnabled(player_, item_, 1);
    StatsAddListToUnit(item_, list(166, STATLIST_ITEM_PROPERTIES, 40, 7), 1);
    EXPECT_EQ(Total(item_, 40), 10);
    // The list hangs on the item, and its 7 climbs through the item to the player: 3 + 7 on both.
    EXPECT_EQ(Total(player_, 40), 10);
    EXPECT_EQ(StatsSuspendModifierList(item_, 166, 1), 1);
    // The list is already parked, so nothing moves and the result is 0.
    EXPECT_EQ(StatsSuspendModifierList(item_, 166, 1), 0);
    EXPECT_EQ(Total(player_, 40), 3);
    EXPECT_EQ(item_->stats->activeChain, nullptr);
    ASSERT_NE(item_->stats->inactiveChain, nullptr);
    // A write to a parked list moves nothing.
    StatsAddStatToList(item_->stats->inactiveChain, 40, 100, 0);
    EXPECT_EQ(Total(player_, 40), 3);
    EXPECT_EQ(StatsSuspendModifierList(item_, 166, 0), 1);
    // 3 + 7 + 100: the write to the parked list was kept in it and counts once the list is back.
    EXPECT_EQ(Total(player_, 40), 110);
    EXPECT_EQ(StatsSuspendModifierList(item_, 999, 0), 0);
}

TEST_F(StatChains, LinkingUnderItselfOrADescendantChangesNothing)
{
    StatsSetItemListEnabled(player_, item_, 1);
    // The item already hangs under the player, so this would close a loop. Totals are passed up
    // from list to parent, and in a loop that climb would have no top.
    StatsAddListToUnit(item_, player_->stats, 1);
    StatsAddListToUnit(player_, player_->stats, 1);
    EXPECT_EQ(player_->stats->parentList, nullptr);
    EXPECT_EQ(item_->stats->activeChain, nullptr);
    EXPECT_EQ(player_->stats->activeChain, item_->stats);
    EXPECT_EQ(Total(player_, 40), 3);
    EXPECT_EQ(Total(item_, 40), 3);
}

TEST_F(StatChains, ChainsRunNewestFirstAndUnlinkFromAnyPlace)
{
    StatList* a = list(20, 0, 40, 1);
    StatList* b = list(21, 0, 40, 2);
    StatList* c = list(22, 0, 40, 4);
    // The values 1, 2 and 4 let a total name the lists that count. Each link goes to the head, so
    // the chain reads c, b, a.
    for (StatList* l : {a, b, c})
        StatsAddListToUnit(player_, l, 1);
    EXPECT_EQ(player_->stats->activeChain, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(StatsGetModifierList(player_, 20), a);
    // b sits in the middle, so both neighbours must be joined to each other; the two checks below
    // follow the link in each direction.
    StatsUnlinkList(b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    EXPECT_EQ(Total(player_, 40), 5);
    StatsAddListToUnit(player_, b, 1);
    StatsAddListToUnit(player_, b, 1);
    // 1 + 2 + 4. Had the second link counted b again, the total would be 9.
    EXPECT_EQ(Total(player_, 40), 7) << "relinking moves it, never twice";
}

TEST_F(StatChains, ClientCountDownEndsListsInTurn)
{
    StatList* three = list(20, 0, 40, 1);
    StatList* one = list(21, 0, 40, 2);
    StatsSetExpireFrame(three, 3);
    StatsSetExpireFrame(one, 1);
    StatsAddListToUnit(player_, three, 1);
    StatsAddListToUnit(player_, one, 1);
    // With frame 0 the expire value is a number of calls left, and each call takes one off: 3
    // becomes 2, while 1 runs out and its list ends.
    StatsCountDownLists(player_, 0);
    EXPECT_EQ(StatsGetModifierList(player_, 21), nullptr);
    EXPECT_EQ(StatsGetExpireFrame(three), 2);
    EXPECT_EQ(Total(player_, 40), 1);
    StatsCountDownLists(player_, 0);
    // Two more calls take the other list from 2 to 1 and then to its end.
    StatsCountDownLists(player_, 0);
    EXPECT_EQ(StatsGetModifierList(player_, 20), nullptr);
    EXPECT_EQ(Total(player_, 40), 0);
}

TEST_F(StatChains, ServerFrameEndsListsAtTheirFrame)
{
    StatList* early = list(20, 0, 40, 1);
    StatList* late = list(21, 0, 40, 2);
    StatsSetExpireFrame(early, 100);
    StatsSetExpireFrame(late, 101);
    StatsAddListToUnit(player_, early, 1);
    StatsAddListToUnit(player_, late, 1);
    StatsAddListToUnit(player_, list(22, 0, 40, 4), 1); // never expires
    // With a real frame number the expire value is a point in time: 100 ends now, 101 stays. The
    // lists left give 2 + 4 = 6.
    StatsCountDownLists(player_, 100);
    EXPECT_EQ(StatsGetModifierList(player_, 20), nullptr);
    EXPECT_EQ(Total(player_, 40), 6);
}

TEST_F(StatChains, ModeChangeEndsModeListsAndTheirStates)
{
    StatsAddListToUnit(player_, list(30, STATLIST_ENDS_WITH_MODE, 40, 5), 1);
    StatesSetUnitState(player_, 30, 1);
    // Linking such a list also marks the unit's own list, which tells that something under it can
    // end.
    EXPECT_TRUE(player_->stats->flags & STATLIST_EXPIRES);
    StatsAddListToUnit(player_, list(31, 0, 40, 1), 1);
    StatsUpdateStateLists(player_);
    EXPECT_EQ(StatsGetModifierList(player_, 30), nullptr);
    EXPECT_FALSE(StatesHasState(player_, 30));
    // The list that stays does not end with the mode, so the mark has to go together with the last
    // one that did.
    EXPECT_FALSE(player_->stats->flags & STATLIST_EXPIRES);
    EXPECT_EQ(Total(player_, 40), 1);
}

TEST_F(StatChains, DeathKeepsStayingStatesOverlaysAndItems)
{
    // All the amounts differ, so the total at the end names the survivors. Only the 200 and the
    // 3200 are lost.
    StatsSetItemListEnabled(player_, item_, 1);
    StatsAddListToUnit(player_, list(13, 0, 40, 100), 1); // stays for players
    StatsAddListToUnit(player_, list(14, 0, 40, 200), 1); // stays for monsters only
    StatsAddListToUnit(player_, list(0, STATLIST_OVERLAY, 40, 400), 1);
    StatsAddListToUnit(player_, list(15, STATLIST_KEEP_AT_DEATH, 40, 800), 1);
    StatsAddListToUnit(player_, list(16, 0, 40, 1600, UNIT_ITEM), 1); // an item's list
    StatsAddListToUnit(player_, list(17, 0, 40, 3200), 1);
    StatsRemoveListsAtDeath(player_);
    EXPECT_EQ(Total(player_, 40), 3 + 100 + 400 + 800 + 1600);
    // The item itself stays linked, so its 3 is still in the sum.
    EXPECT_EQ(item_->stats->parentList, player_->stats);
}

TEST_F(StatChains, CallbacksSeeRemovalsAndChanges)
{
    struct Seen
    {
        std::vector<std::int32_t> values;
        std::vector<Unit*> sources;
        std::vector<std::uint32_t> removedStates;
    };
    // The callbacks are plain function pointers, so their lambdas cannot capture, and the removal
    // callback is given no argument of its own. A static pointer lets both reach the record.
    static Seen* sSeen;
    Seen seen;
    sSeen = &seen;
    const StatChangeCallback onChange =
        [](void* argument, Unit*, Unit* source, std::uint32_t key, std::int32_t oldValue, std::int32_t newValue)
    {
        EXPECT_EQ(argument, sSeen);
        EXPECT_EQ(key, StatsMakeKey(45, 0));
        sSeen->values.push_back(newValue - oldValue);
        sSeen->sources.push_back(source);
    };
    Unit* monster = units_.make(UNIT_MONSTER, 5, 0, onChange, &seen);
    // Set before the item is linked, so the monster hears of it only at the link, as a change of 4
    // with the item as its source.
    StatsSetUnitStat(item_, 45, 4, 0);
    StatsSetItemListEnabled(monster, item_, 1);
    StatList* state = list(20, 0, 45, 2);
    StatsSetCallback(state,
                     [](Unit* parent, std::uint32_t s, StatList*)
                     {
        EXPECT_EQ(parent->unitId, 5u);
        sSeen->removedStates.push_back(s);
    });
    StatsAddListToUnit(monster, state, 1);
    // Takes the value from 2 to 5, so the callback sees a change of 3, with the player passed here
    // as the source.
    StatsSetStatInListForUnit(state, 45, 5, 0, player_);
    StatsSetUnitStat(monster, 40, 1, 0); // no callback flag
    // Freeing a linked list first takes its 5 away, which is reported as -5 without a source, and
    // also runs the list's removal callback with its state, 20.
    StatsFreeList(state);
    EXPECT_EQ(seen.values, (std::vector<std::int32_t>{4, 2, 3, -5}));
    EXPECT_EQ(seen.sources, (std::vector<Unit*>{item_, nullptr, player_, nullptr}));
    EXPECT_EQ(seen.removedStates, (std::vector<std::uint32_t>{20}));
}

TEST_F(StatChains, FreeingAUnitListFreesBothChainsAndDetachesItems)
{
    Unit* socket = units_.make(UNIT_ITEM, 3);
    StatsSetUnitStat(socket, 40, 50, 0);
    // A second level: the socket hangs under the item, which makes the item's own total 3 + 50 =
    // 53.
    StatsAddListToUnit(item_, socket->stats, 1);
    StatsSetItemListEnabled(player_, item_, 1);
    StatsAddListToUnit(player_, list(20, 0, 40, 1), 1);
    StatList* parked = list(21, 0, 40, 2);
    StatsAddListToUnit(player_, parked, 1);
    // Parked so that the player has a list on each of its two chains when it is freed.
    EXPECT_EQ(StatsSuspendModifierList(player_, 21, 1), 1);
    // Frees the lists that belong to the player itself. A list that is another unit's own is just
    // unlinked, since that unit still points to it.
    StatsFreeUnitStats(player_);
    EXPECT_EQ(player_->stats, nullptr);
    EXPECT_EQ(item_->stats->parentList, nullptr);
    EXPECT_EQ(item_->stats->parentUnit, nullptr);
    EXPECT_EQ(item_->stats->next, nullptr);
    EXPECT_EQ(Total(item_, 40), 53);
    // The item tree lives on: freeing it leaves the socket's list alive and detached.
    StatsFreeUnitStats(item_);
    EXPECT_EQ(socket->stats->parentList, nullptr);
    EXPECT_EQ(Total(socket, 40), 50);
}

TEST_F(StatChains, FindersByFlagsAndState)
{
    StatList* a = list(20, STATLIST_ITEM_PROPERTIES, 40, 1);
    StatList* b = list(21, STATLIST_OVERLAY | STATLIST_ITEM_PROPERTIES, 40, 1);
    StatsAddListToUnit(player_, a, 1);
    StatsAddListToUnit(player_, b, 1);
    // Both lists carry the flag; b was linked last, so it is met first. The next call goes on
    // after b and reaches a.
    EXPECT_EQ(StatsGetModifierListByFlags(player_, STATLIST_ITEM_PROPERTIES), b);
    EXPECT_EQ(StatsGetNextListByFlags(b, STATLIST_ITEM_PROPERTIES), a);
    EXPECT_EQ(StatsGetModifierListByStateAndFlags(player_, 20, STATLIST_ITEM_PROPERTIES), a);
    // State and flags must both fit: the list of state 20 exists but is no overlay. With flags of
    // 0, as in the next check, the state alone decides.
    EXPECT_EQ(StatsGetModifierListByStateAndFlags(player_, 20, STATLIST_OVERLAY), nullptr);
    EXPECT_EQ(StatsGetModifierListByStateAndFlags(player_, 21, 0), b);
    // State 0 is found like any other (an item's own properties live there).
    StatList* own = list(0, STATLIST_ITEM_PROPERTIES, 40, 1);
    StatsAddListToUnit(player_, own, 1);
    EXPECT_EQ(StatsGetModifierListByStateAndFlags(player_, 0, STATLIST_ITEM_PROPERTIES), own);
    // The list of state 0 is at the head of the chain and still passed over: here 0 means that no
    // state is asked for, so the flag picks b.
    EXPECT_EQ(StatsGetModifierListByStateOrFlags(player_, 0, STATLIST_OVERLAY), b);
    // This finder does not return the list of state 0 either, although one is linked.
    EXPECT_EQ(StatsGetModifierList(player_, 0), nullptr);
    StatsSuspendModifierList(player_, 20, 1);
    // A search by state covers the parked lists too.
    EXPECT_EQ(StatsGetModifierList(player_, 20), a);
    // With STATLIST_INACTIVE among the flags the parked chain is searched. b also has the property
    // flag but is active, so it is not the one returned.
    EXPECT_EQ(StatsGetModifierListByFlags(player_, STATLIST_INACTIVE | STATLIST_ITEM_PROPERTIES), a);
}
