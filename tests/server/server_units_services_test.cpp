// Server unit services: freeing a unit's items, restarting its animation, its side, queued
// sounds, the nearest-players list and the quest hook of warps.
#include "levels/environment.h"
#include "model/inventory.h"
#include "model/item_data.h"
#include "model/stat_chains.h"
#include "model/unit_states.h"
#include "platform/byte_order.h"
#include "players/commands_fixture.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/move_messages.h"
#include "server/server_frame.h"
#include "server/items/drop_classes.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_messages.h"
#include "server/items/item_move.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/objects.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"
#include "server/trade/player_death.h"
#include "server/unit_warps.h"

namespace
{
class UnitServicesTest : public CommandTest
{
  protected:
    Unit* Helm(Unit* source)
    {
        return ItemsCreateItemFromClass(source, ItemsClassOfCode("hlm"), Game(), ITEM_MODE_CURSOR,
                                        ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
    }
};

TEST_F(UnitServicesTest, FreeingInventoryItemsRemovesEveryItemAndTheCursorItem)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    Unit* worn = Helm(p);
    Unit* stored = Helm(p);
    Unit* cursor = Helm(p);
    ASSERT_TRUE(worn && stored && cursor);
    ASSERT_EQ(InventoryPlaceItem(p->inventory, worn, 1, 0, INVENTORY_BODY_GRID, 0), 1);
    ASSERT_EQ(InventoryPlaceItem(p->inventory, stored, 0, 0, INVENTORY_PAGE_GRID, 0), 1);
    InventorySetCursorItem(p->inventory, cursor);
    const std::uint32_t ids[] = {worn->unitId, stored->unitId, cursor->unitId};
    SUnitFreeInventoryItems(Game(), p);
    EXPECT_EQ(InventoryGetFirstItem(p->inventory), nullptr);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
    for (std::uint32_t id : ids)
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr) << id;
    SUnitFreeInventoryItems(Game(), p); // an empty inventory: nothing to do
    SUnitFreeInventoryItems(Game(), nullptr);
}

TEST_F(UnitServicesTest, TheFrameEndClearsItemMarksAndRemovesItemsMarkedToGo)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    Unit* kept = Helm(p);
    Unit* used = Helm(p);
    ASSERT_TRUE(kept && used);
    ASSERT_EQ(InventoryPlaceItem(p->inventory, kept, 0, 0, INVENTORY_PAGE_GRID, 0), 1);
    ASSERT_EQ(InventoryPlaceItem(p->inventory, used, 2, 0, INVENTORY_PAGE_GRID, 0), 1);
    ItemOpsMark(p, kept, ITEMPEND_CURSOR_DROP);
    ItemOpsMark(p, used, ITEMPEND_REMOVE);
    const std::uint32_t usedId = used->unitId;
    ASSERT_TRUE(InvModeHasChangedItems(Game(), p));
    SUnitEndFrameUpdate(Game(), p);
    EXPECT_FALSE(InvModeHasChangedItems(Game(), p));
    EXPECT_FALSE(p->flagsEx & UNITFLAGEX_INVENTORY_CHANGED);
    EXPECT_TRUE(p->flagsEx & UNITFLAGEX_INVENTORY_UNSAVED) << "kept for the next save";
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, usedId), nullptr);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, kept->unitId), kept);
    EXPECT_TRUE(InventoryContainsItem(p->inventory, kept));
}

TEST_F(UnitServicesTest, AFloorItemReachesAViewerAsDroppedInItsFirstFrameAndAsLyingThere)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(10, 10, own);
    Unit* helm = Helm(p);
    ASSERT_NE(helm, nullptr);
    ASSERT_NE(ItemsPlaceItemOnFloor(Game(), p, helm, UnitsGetRoom(p), 12, 10), 0u);
    ASSERT_EQ(helm->mode, ITEM_MODE_FLOOR);
    auto actions = [&]
    {
        std::vector<int> seen;
        for (const auto& m : Queued(own))
            if (m[0] == SCMD_ITEM_ACTION_WORLD && ReadLe32(m.data() + 4) == helm->unitId)
                seen.push_back(m[1]);
        SCmdFreeBlocks(own);
        return seen;
    };
    SCmdFreeBlocks(own);
    helm->flags |= UNITFLAG_NEW | UNITFLAG_ON_FLOOR; // as made and dropped this frame
    SUnitMsgSendUnit(Game(), helm, own);
    EXPECT_EQ(actions(), std::vector<int>{ITEM_ACTION_DROPPED});
    SUnitEndFrameUpdate(Game(), helm);
    SUnitMsgSendUnit(Game(), helm, own); // its room comes into view later
    EXPECT_EQ(actions(), std::vector<int>{ITEM_ACTION_ON_FLOOR});
}

TEST_F(UnitServicesTest, AnOlderItemDroppedAgainReachesItsViewersAsDropped)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(10, 10, own);
    ClientsChangeRooms(Game(), own, UnitsGetRoom(p));
    Unit* helm = Helm(p);
    ASSERT_NE(helm, nullptr);
    InventorySetCursorItem(p->inventory, helm);
    helm->flags &= ~static_cast<std::uint32_t>(UNITFLAG_NEW); // picked up in an earlier frame
    SUnitEndFrameUpdate(Game(), p);
    SCmdFreeBlocks(own);
    ASSERT_EQ(ItemModeDropCursorItem(Game(), p, helm->unitId), 1);
    ClientsUpdateRooms(Game(), own);
    std::vector<int> seen;
    for (const auto& m : Queued(own))
        if (m[0] == SCMD_ITEM_ACTION_WORLD && ReadLe32(m.data() + 4) == helm->unitId)
            seen.push_back(m[1]);
    EXPECT_EQ(seen, std::vector<int>{ITEM_ACTION_DROPPED});
}

TEST_F(UnitServicesTest, APlayersChangedStatsAndGoldReachItsOwnClient)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(10, 10, own);
    ClientsChangeRooms(Game(), own, UnitsGetRoom(p));
    SUnitEndFrameUpdate(Game(), p); // the set-up's changes are not news
    SCmdFreeBlocks(own);
    auto told = [&](int stat)
    {
        int n = 0;
        for (const auto& m : Queued(own))
            n += m[0] >= 0x1D && m[0] <= 0x1F && m[1] == stat;
        return n;
    };
    StatsSetUnitStat(p, 0, 33, 0); // strength: sent with the frame's rooms
    EXPECT_EQ(told(0), 0);
    ClientsUpdateRooms(Game(), own);
    EXPECT_EQ(told(0), 1);
    SCmdFreeBlocks(own);
    PlayerSetCarriedGold(p, 750); // money: sent where it changes
    PlayerSetStashGold(p, 20);
    EXPECT_EQ(told(14), 1);
    EXPECT_EQ(told(15), 1);
}

// The client adds 0x19's amount to the gold it holds and takes the own-stat messages as the
// new value: told of a change both ways, it would count the change twice.
TEST_F(UnitServicesTest, GoldSetWhereItChangesIsNotAddedAgainByThePlayerState)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(10, 10, own);
    StatsSetUnitStat(p, 7, 100 << 8, 0); // a life to report
    StatsSetUnitStat(p, 12, 1, 0);       // the level that may carry it
    std::uint32_t seen = 0;              // the client's gold
    for (const std::int32_t gold : {700, 742, 1000, 990})
    {
        SCmdFreeBlocks(own);
        PlayerSetCarriedGold(p, gold);
        PlrMsgSendPlayerState(Game(), own, p, 1);
        for (const auto& m : Queued(own))
            if (m[0] == SCMD_STAT14_ADD_BYTE)
                seen += m[1];
            else if (m[0] >= 0x1D && m[0] <= 0x1F && m[1] == 14)
                seen = m[0] == 0x1D ? m[2] : m[0] == 0x1E ? ReadLe16(&m[2]) : ReadLe32(&m[2]);
        EXPECT_EQ(seen, static_cast<std::uint32_t>(gold));
    }
}

TEST_F(UnitServicesTest, ResettingAnAnimationStartsItAgainAndDropsAStaleSequence)
{
    Unit* p = MakePlayer(10, 10);
    for (std::uint32_t mode : {PLRMODE_STAND, PLRMODE_SEQUENCE})
    {
        p->mode = mode;
        p->framePos = 7 << 8;
        p->seqFrames = nullptr; // a sequence mode with no sequence of its skill
        p->seqLength = 4;
        p->seqPos = 3;
        SUnitResetAnimation(p);
        EXPECT_EQ(p->framePos, 0) << mode;
        EXPECT_EQ(p->seqLength, 0) << mode;
        EXPECT_EQ(p->seqPos, 0) << mode;
    }
    SUnitResetAnimation(nullptr);
}

TEST_F(UnitServicesTest, AlignmentLivesInOneListOfItsOwnState)
{
    Unit* p = MakePlayer(10, 10);
    SUnitSetAlignment(p, 0, 0);
    StatList* list = StatsFindListByState(p->stats, STATE_ALIGNMENT);
    ASSERT_NE(list, nullptr);
    for (std::uint32_t side : {2u, 1u})
    {
        SUnitSetAlignment(p, side, 0);
        EXPECT_EQ(StatsGetUnitStat(p, SUNIT_ALIGNMENT_STAT, 0), static_cast<std::int32_t>(side));
        EXPECT_EQ(StatsFindListByState(p->stats, STATE_ALIGNMENT), list) << "the list is reused";
    }
    SUnitSetAlignment(p, 3, 0); // outside 0-2: ignored
    EXPECT_EQ(StatsGetUnitStat(p, SUNIT_ALIGNMENT_STAT, 0), 1);
    SUnitSetAlignment(nullptr, 1, 0);
}

TEST_F(UnitServicesTest, AnObjectsSoundReachesEveryViewerAPlayersOnlyItself)
{
    Host(2, JoinMessage({1, 1, 14, 0, "Viewer"}));
    GameClient* own = Client(1);
    GameClient* view = Client(2);
    ASSERT_NE(view, nullptr);
    Unit* p = MakePlayer(10, 10, own);
    Unit* object = ObjectsCreateObject(Game(), RoomAt(14), 1, 14, 10, 0);
    ASSERT_NE(object, nullptr);
    SCmdFreeBlocks(own);
    auto sounds = [](GameClient* c)
    {
        int n = 0;
        for (const auto& m : Queued(c))
            n += m[0] == SCMD_UNIT_PLAY_SOUND;
        SCmdFreeBlocks(c);
        return n;
    };
    ObjPlaceholderQueueSound(object, 13);
    EXPECT_TRUE(object->flags & UNITFLAG_SOUND_QUEUED);
    SUnitMsgSendUnitSound(Game(), object, view);
    SUnitMsgSendUnitSound(Game(), object, own);
    EXPECT_EQ(sounds(view), 1);
    EXPECT_EQ(sounds(own), 1);
    ObjPlaceholderQueueSound(p, 22);
    SUnitMsgSendUnitSound(Game(), p, view);
    EXPECT_EQ(sounds(view), 0);
    EXPECT_EQ(sounds(own), 1);
    SUnitEndFrameUpdate(Game(), p);
    SUnitMsgSendUnitSound(Game(), p, own);
    EXPECT_EQ(sounds(own), 0);
}

TEST_F(UnitServicesTest, ThePositionListHoldsTheNearestOtherPlayersFirst)
{
    GameClient* c = Client(1);
    Unit* own = MakePlayer(40, 10, c);
    ClientsChangeRooms(Game(), c, UnitsGetRoom(own));
    // City-block distances 12, 3, 30 and 7 (the last in the room before).
    Unit* a = MakePlayer(48, 14);
    Unit* b = MakePlayer(42, 11);
    Unit* far = MakePlayer(70, 10);
    Unit* d = MakePlayer(35, 12);
    ClientsPickNearPlayers(c, CLIENT_POSITION_ENTRIES);
    ASSERT_EQ(c->positionCount, 4u);
    Unit* order[] = {b, d, a, far};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(c->positions[i].unitId, order[i]->unitId) << i;
        EXPECT_EQ(c->positions[i].x, UnitsGetX(order[i])) << i;
    }
    ClientsPickNearPlayers(c, 2);
    EXPECT_EQ(c->positionCount, 2u);
    EXPECT_EQ(c->positions[1].unitId, d->unitId);

    // The list goes out with the upkeep once the client has news waiting and its status is due.
    GameSetPlayerPosEnabled(1);
    SCmdFreeBlocks(c);
    SCmdSendUnitModeBytes(c, 0, 1, 2, 3, 4);
    c->framesSinceState = 9;
    c->positionCount = 0;
    GameClientUpkeep(Game(), c);
    EXPECT_EQ(c->positionCount, 0u) << "not yet due";
    c->framesSinceState = 10;
    net_.sent.clear();
    SCmdSendUnitModeBytes(c, 0, 1, 2, 3, 4);
    GameClientUpkeep(Game(), c);
    GameSetPlayerPosEnabled(0);
    bool listed = false;
    for (const auto& m : MessagesTo(1))
        if (m[0] == SCMD_UNIT_POSITION_LIST)
            listed = m[3] == 4 && ReadLe32(m.data() + 5) == b->unitId;
    EXPECT_TRUE(listed);
    ClientsChangeRooms(Game(), c, nullptr);
}

TEST_F(UnitServicesTest, OnlyTheQuestLevelsGoToTheWarpHook)
{
    for (std::int32_t level : {73, 100, 118, 128, 132})
        EXPECT_TRUE(SUnitIsQuestWarpLevel(level)) << level;
    for (std::int32_t level : {0, 1, 8, 72, 74, 133})
        EXPECT_FALSE(SUnitIsQuestWarpLevel(level)) << level;
}

TEST_F(UnitServicesTest, ATimeOfDayChangeRefreshesItemsThenTellsTheActsClients)
{
    Host(2, JoinMessage({1, 1, 14, 0, "Elsewhere"}));
    GameClient* here = Client(1);
    GameClient* away = Client(2);
    ASSERT_NE(away, nullptr);
    Unit* p = MakePlayer(10, 10, here);
    Unit* q = MakePlayer(50, 10, away);
    away->act = 1; // its player counts as elsewhere for the act's clock
    world_.act->env = EnvAlloc(0);
    // One tick before the afternoon begins.
    world_.act->env->time = static_cast<std::int32_t>(ENV_NORMAL_DAY[3].start * world_.act->env->ticksPerUnit) - 1;
    // The frame's end clears the per-frame mark; the unsaved mark shows the refresh.
    for (Unit* u : {p, q})
        u->flagsEx &= ~static_cast<std::uint32_t>(UNITFLAGEX_INVENTORY_CHANGED | UNITFLAGEX_INVENTORY_UNSAVED);
    net_.sent.clear();
    auto told = [&](std::int32_t id)
    {
        int n = 0;
        for (const auto& m : MessagesTo(id))
            n += m[0] == SCMD_ENV_TIME;
        return n;
    };
    // The new period: every player's items are refreshed, the act's clients told.
    GameRunFrame(Game());
    for (GameClient* c : {here, away})
        GameClientUpkeep(Game(), c);
    EXPECT_TRUE(p->flagsEx & UNITFLAGEX_INVENTORY_UNSAVED);
    EXPECT_TRUE(q->flagsEx & UNITFLAGEX_INVENTORY_UNSAVED);
    EXPECT_EQ(told(1), 1);
    EXPECT_EQ(told(2), 0);
    EnvFree(0, world_.act->env);
    world_.act->env = nullptr;
}
} // namespace
