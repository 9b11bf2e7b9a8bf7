// Server unit services: freeing a unit's items, restarting its animation, its side, queued
// sounds, the nearest-players list and the quest hook of warps.
#include "levels/environment.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "platform/byte_order.h"
#include "players/commands_fixture.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/move_messages.h"
#include "server/game/server_frame.h"
#include "server/items/drop_classes.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/item_messages.h"
#include "server/items/item_move.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/object_operate.h"
#include "server/objects/objects.h"
#include "server/social/party.h"
#include "tables/skills.h"
#include "model/paths/dynamic_path.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"
#include "server/trade/player_death.h"
#include "server/players/player_warps.h"
#include "server/unit_warps.h"

namespace
{
// Adds a single item maker to the command fixture; the players, clients, game and message queues
// that these tests use are inherited.
class UnitServicesTest : public CommandTest
{
  protected:
    // The item is made in cursor mode, but nothing here puts it in an inventory. Each test must
    // place it, set it as the cursor item, drop it or remove it itself. The source unit is the one
    // the item is created from and does not become its holder by this call.
    Unit* Helm(Unit* source)
    {
        return ItemsCreateItemFromClass(source, ItemsClassOfCode("hlm"), Game(), ITEM_MODE_CURSOR,
                                        ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
    }
};

// The three helms cover three ways an inventory can hold an item: worn in the body grid, stored in
// the page grid and held on the cursor. The cursor item is set by a call of its own, so a walk
// over the grids alone could miss it.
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
    // The ids are copied while the items still exist, because the three pointers must not be read
    // once the items are freed. Looking the ids up afterwards shows that the units have left the
    // game and were not merely unlinked from the inventory.
    const std::uint32_t ids[] = {worn->unitId, stored->unitId, cursor->unitId};
    SUnitFreeInventoryItems(Game(), p);
    EXPECT_EQ(InventoryGetFirstItem(p->inventory), nullptr);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
    for (std::uint32_t id : ids)
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr) << id;
    SUnitFreeInventoryItems(Game(), p); // an empty inventory: nothing to do
    SUnitFreeInventoryItems(Game(), nullptr);
}

// Two items get different pending marks, and one end-of-frame call on their owner has to settle
// both: the cursor-drop mark is just cleared, while the remove mark costs the item its existence.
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
    // Taken before the frame end, since the unit behind this pointer is gone by the time the
    // lookup runs.
    const std::uint32_t usedId = used->unitId;
    ASSERT_TRUE(InvModeHasChangedItems(Game(), p));
    SUnitEndFrameUpdate(Game(), p);
    EXPECT_FALSE(InvModeHasChangedItems(Game(), p));
    // The two inventory flags have different lifetimes. The changed flag lasts for one frame, the
    // unsaved flag outlives it, so code that clears one must not clear the other with it.
    EXPECT_FALSE(p->flagsEx & UNITFLAGEX_INVENTORY_CHANGED);
    EXPECT_TRUE(p->flagsEx & UNITFLAGEX_INVENTORY_UNSAVED) << "kept for the next save";
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, usedId), nullptr);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, kept->unitId), kept);
    EXPECT_TRUE(InventoryContainsItem(p->inventory, kept));
}

// The same item is sent twice by the same call, and only the frame end between the two sends
// changes the action the client is told.
TEST_F(UnitServicesTest, AFloorItemReachesAViewerAsDroppedInItsFirstFrameAndAsLyingThere)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(10, 10, own);
    Unit* helm = Helm(p);
    ASSERT_NE(helm, nullptr);
    ASSERT_NE(ItemsPlaceItemOnFloor(Game(), p, helm, UnitsGetRoom(p), 12, 10), 0u);
    ASSERT_EQ(helm->mode, ITEM_MODE_FLOOR);
    // Collects the action byte of the world-item messages that carry the helm's id at offset 4,
    // then empties the queue. Because of that last step a second call reports only what was queued
    // after the first.
    auto actions = [&]
    {
        std::vector<int> seen;
        for (const auto& m : Queued(own))
            if (m[0] == SCMD_ITEM_ACTION_WORLD && ReadLe32(m.data() + 4) == helm->unitId)
                seen.push_back(m[1]);
        SCmdFreeBlocks(own);
        return seen;
    };
    // Placing the helm may already have queued messages, so the queue is emptied to leave the
    // explicit send below as the sole source.
    SCmdFreeBlocks(own);
    helm->flags |= UNITFLAG_NEW | UNITFLAG_ON_FLOOR; // as made and dropped this frame
    SUnitMsgSendUnit(Game(), helm, own);
    EXPECT_EQ(actions(), std::vector<int>{ITEM_ACTION_DROPPED});
    // The frame end is what turns a fresh drop into an item that lies there. Without it the second
    // send would report a drop again.
    SUnitEndFrameUpdate(Game(), helm);
    SUnitMsgSendUnit(Game(), helm, own); // its room comes into view later
    EXPECT_EQ(actions(), std::vector<int>{ITEM_ACTION_ON_FLOOR});
}

// The new-unit flag cannot be the only sign of a drop: here it is cleared, and the item still has
// to show as dropped. Unlike the test before, the message comes out of the room update and not
// from a direct send.
TEST_F(UnitServicesTest, AnOlderItemDroppedAgainReachesItsViewersAsDropped)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(10, 10, own);
    // The drop is reported through ClientsUpdateRooms further down, so the client is first given
    // the player's room.
    ClientsChangeRooms(Game(), own, UnitsGetRoom(p));
    Unit* helm = Helm(p);
    ASSERT_NE(helm, nullptr);
    InventorySetCursorItem(p->inventory, helm);
    helm->flags &= ~static_cast<std::uint32_t>(UNITFLAG_NEW); // picked up in an earlier frame
    // Closes the frame in which the helm went to the cursor. With the queue emptied as well,
    // whatever is found later stems from the drop.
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

// Two delivery times are told apart: an ordinary stat waits for the room update, while carried and
// stashed gold are queued by their setters at once.
TEST_F(UnitServicesTest, APlayersChangedStatsAndGoldReachItsOwnClient)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(10, 10, own);
    ClientsChangeRooms(Game(), own, UnitsGetRoom(p));
    SUnitEndFrameUpdate(Game(), p); // the set-up's changes are not news
    SCmdFreeBlocks(own);
    // Counts the messages 0x1D to 0x1F whose second byte names the stat. It leaves the queue
    // alone, so counts add up until SCmdFreeBlocks runs, and both gold checks at the end can read
    // the same queue.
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
    // No room update follows these two calls, so the messages counted below can only come from the
    // setters.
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
    // The amounts exercise different steps. From 700 to 742 is a rise of 42, which would fit the
    // one-byte add message; from 742 to 1000 is a rise of 258, which would not; from 1000 to 990
    // is a fall.
    for (const std::int32_t gold : {700, 742, 1000, 990})
    {
        SCmdFreeBlocks(own);
        PlayerSetCarriedGold(p, gold);
        // Both routes run for each amount, first the setter and then the player state. If the
        // second also reported the step to 742, the model client would end at 784.
        PlrMsgSendPlayerState(Game(), own, p, 1);
        // Plays the client's part: the add message raises the total, and the own-stat messages
        // replace it with a value of one, two or four bytes depending on the message id.
        for (const auto& m : Queued(own))
            if (m[0] == SCMD_STAT14_ADD_BYTE)
                seen += m[1];
            else if (m[0] >= 0x1D && m[0] <= 0x1F && m[1] == 14)
                seen = m[0] == 0x1D ? m[2] : m[0] == 0x1E ? ReadLe16(&m[2]) : ReadLe32(&m[2]);
        EXPECT_EQ(seen, static_cast<std::uint32_t>(gold));
    }
}

// Leftover values are planted in the frame position and in the sequence length and position. A
// plain mode and a sequence mode must both end with zeros, so no old sequence length survives next
// to a missing frame table.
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
    // A null unit must be accepted without a crash; there is no result to check.
    SUnitResetAnimation(nullptr);
}

// The side is stored as a stat inside a list tagged with the alignment state. Changing sides must
// update that list and not add another, or several lists could contribute to the same stat.
TEST_F(UnitServicesTest, AlignmentLivesInOneListOfItsOwnState)
{
    Unit* p = MakePlayer(10, 10);
    // Even side 0 creates the list. Its address is kept so that the later changes can be shown to
    // reuse it.
    SUnitSetAlignment(p, 0, 0);
    StatList* list = StatsFindListByState(p->stats, STATE_ALIGNMENT);
    ASSERT_NE(list, nullptr);
    for (std::uint32_t side : {2u, 1u})
    {
        SUnitSetAlignment(p, side, 0);
        EXPECT_EQ(StatsGetUnitStat(p, SUNIT_ALIGNMENT_STAT, 0), static_cast<std::int32_t>(side));
        EXPECT_EQ(StatsFindListByState(p->stats, STATE_ALIGNMENT), list) << "the list is reused";
    }
    // An out-of-range side leaves the previous value standing, which is the 1 set by the last pass
    // of the loop.
    SUnitSetAlignment(p, 3, 0); // outside 0-2: ignored
    EXPECT_EQ(StatsGetUnitStat(p, SUNIT_ALIGNMENT_STAT, 0), 1);
    SUnitSetAlignment(nullptr, 1, 0);
}

// The same send call is offered an object and a player as sound source. Who hears it depends on
// the source: an object's sound goes to both clients, a player's sound only to the client that
// owns the player.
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
    // Counts the sound messages and empties the queue, so each check starts from nothing and a
    // sound is not counted twice.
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
    // The sound is offered to the other client first. That client gets nothing, and the offer does
    // not use the sound up, since the owner still receives it afterwards.
    ObjPlaceholderQueueSound(p, 22);
    SUnitMsgSendUnitSound(Game(), p, view);
    EXPECT_EQ(sounds(view), 0);
    EXPECT_EQ(sounds(own), 1);
    // A queued sound lives until the unit's frame end. The third send finds nothing left, which
    // keeps a sound from repeating in later frames.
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
    // The client's own player is left out, so four entries come from five players.
    ClientsPickNearPlayers(c, CLIENT_POSITION_ENTRIES);
    ASSERT_EQ(c->positionCount, 4u);
    Unit* order[] = {b, d, a, far};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(c->positions[i].unitId, order[i]->unitId) << i;
        EXPECT_EQ(c->positions[i].x, UnitsGetX(order[i])) << i;
    }
    // With a smaller limit the nearest entries have to survive, not the first ones found: b at 3
    // and d at 7 stay, a and far drop out.
    ClientsPickNearPlayers(c, 2);
    EXPECT_EQ(c->positionCount, 2u);
    EXPECT_EQ(c->positions[1].unitId, d->unitId);

    // The list goes out with the upkeep once the client has news waiting and its status is due.
    GameSetPlayerPosEnabled(1);
    SCmdFreeBlocks(c);
    // Puts a message in the queue, because the position list travels only when something else is
    // waiting to be sent.
    SCmdSendUnitModeBytes(c, 0, 1, 2, 3, 4);
    // Nine frames are one short of due. The count is zeroed first so that a list rebuilt too early
    // would show.
    c->framesSinceState = 9;
    c->positionCount = 0;
    GameClientUpkeep(Game(), c);
    EXPECT_EQ(c->positionCount, 0u) << "not yet due";
    c->framesSinceState = 10;
    // The first upkeep may have sent the waiting message, so a new one is queued for the second,
    // and the record of sent packets is emptied to hold that upkeep alone.
    net_.sent.clear();
    SCmdSendUnitModeBytes(c, 0, 1, 2, 3, 4);
    GameClientUpkeep(Game(), c);
    // The switch takes no game argument, so it is turned off again here to keep it from affecting
    // other tests.
    GameSetPlayerPosEnabled(0);
    bool listed = false;
    // Byte 3 holds the number of entries and the first entry's unit id starts at byte 5, so this
    // checks both the full count of 4 and that the nearest player leads.
    for (const auto& m : MessagesTo(1))
        if (m[0] == SCMD_UNIT_POSITION_LIST)
            listed = m[3] == 4 && ReadLe32(m.data() + 5) == b->unitId;
    EXPECT_TRUE(listed);
    // Detaches the client from its rooms before the test ends.
    ClientsChangeRooms(Game(), c, nullptr);
}

// The accepted levels are scattered numbers and not one range, so the refused ones include direct
// neighbours such as 72, 74 and 133.
TEST_F(UnitServicesTest, OnlyTheQuestLevelsGoToTheWarpHook)
{
    for (std::int32_t level : {73, 100, 118, 128, 132})
        EXPECT_TRUE(SUnitIsQuestWarpLevel(level)) << level;
    for (std::int32_t level : {0, 1, 8, 72, 74, 133})
        EXPECT_FALSE(SUnitIsQuestWarpLevel(level)) << level;
}

// The change has two audiences: item refresh reaches the players of both clients, while the clock
// message goes only to the client whose act matches.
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
    // Counts the clock messages that went out through the transport to one client id. These appear
    // only after that client's upkeep has run.
    auto told = [&](std::int32_t id)
    {
        int n = 0;
        for (const auto& m : MessagesTo(id))
            n += m[0] == SCMD_ENV_TIME;
        return n;
    };
    // The new period: every player's items are refreshed, the act's clients told.
    GameRunFrame(Game());
    // The frame itself only queues the clock message, so the upkeep has to run before anything can
    // be counted as sent. It runs for both clients, so the zero for the second one means
    // something.
    for (GameClient* c : {here, away})
        GameClientUpkeep(Game(), c);
    EXPECT_TRUE(p->flagsEx & UNITFLAGEX_INVENTORY_UNSAVED);
    EXPECT_TRUE(q->flagsEx & UNITFLAGEX_INVENTORY_UNSAVED);
    EXPECT_EQ(told(1), 1);
    EXPECT_EQ(told(2), 0);
    // The environment was made by this test, so the test frees it and clears the pointer, leaving
    // the act no link to freed memory.
    EnvFree(0, world_.act->env);
    world_.act->env = nullptr;
}
} // namespace

namespace
{
// The first skill of the sample tables carrying the flag, -1 when none does.
std::int32_t sSkillWith(SkillsFlag flag)
{
    // Rows may be missing, so each is tested for null before its flag is read. The lowest matching
    // index wins.
    for (std::int32_t s = 0; s < DataTblsGetSkillsCount(); ++s)
        if (const SkillsRecord* row = DataTblsGetSkillsRecord(s); row && DataTblsSkillHasFlag(row, flag))
            return s;
    return -1;
}

// Ownership is recorded as the owner's type and id, not as a pointer, together with a flag that
// says the two fields are in use. All three have to be set together.
void sOwn(Unit* monster, Unit* owner)
{
    monster->ownerType = owner->unitType;
    monster->ownerId = owner->unitId;
    monster->flagsEx |= UNITFLAGEX_HAS_OWNER;
}
} // namespace

// Players a and b share a party, c has none, the minion belongs to a and the wild monster to
// nobody. The expectations then follow from those links.
TEST_F(UnitServicesTest, AlliesArePartyMembersTheirMinionsAndOneSide)
{
    PartyInit(Game());
    Unit* a = MakePlayer(10, 10);
    Unit* b = MakePlayer(12, 10);
    Unit* c = MakePlayer(14, 10);
    Unit* minion = SUnitCreateUnit(UNIT_MONSTER, 0, 16, 10, Game(), RoomAt(16), SUNIT_CREATE_PLACE, 1, 0);
    Unit* wild = SUnitCreateUnit(UNIT_MONSTER, 0, 18, 10, Game(), RoomAt(18), SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_TRUE(a && b && c && minion && wild);
    // A monster may come without stats, and the side set below is kept in a stat list, so one is
    // allocated where it is missing.
    for (Unit* m : {minion, wild})
        if (!m->stats)
            StatsAllocUnitStatsEx(m, 0, nullptr, nullptr);
    // The wild monster and a get different sides, 0 and 2, so sharing a side cannot make them
    // allies.
    SUnitSetAlignment(wild, 0, 0);
    SUnitSetAlignment(a, 2, 0);
    sOwn(minion, a);
    const std::uint16_t party = PartyCreateParty(Game());
    ASSERT_EQ(PartyAddPlayer(Game(), party, a), 1);
    ASSERT_EQ(PartyAddPlayer(Game(), party, b), 1);
    EXPECT_EQ(SUnitIsAlly(Game(), a, a), 1);
    EXPECT_EQ(SUnitIsAlly(Game(), a, b), 1);
    EXPECT_EQ(SUnitIsAlly(Game(), a, c), 0) << "no party of its own";
    EXPECT_EQ(SUnitIsAlly(Game(), minion, a), 1) << "a minion stands for its owner";
    EXPECT_EQ(SUnitIsAlly(Game(), minion, b), 1);
    EXPECT_EQ(SUnitIsAlly(Game(), wild, a), 0);

    // The sample tables may hold no skill with the flag. The search then gives -1 and the checks
    // that depend on it are skipped.
    const std::int32_t pet = sSkillWith(SKILLS_FLAG_TARGET_PET), ally = sSkillWith(SKILLS_FLAG_TARGET_ALLY);
    // Skill 0 serves as the one without either flag: the relation between the units is right, yet
    // the missing flag alone makes the answer no.
    EXPECT_EQ(SUnitIsOwnMinionTarget(Game(), a, minion, 0), 0) << "a skill without the flag";
    EXPECT_EQ(SUnitIsPartyTarget(Game(), a, b, 0), 0);
    if (pet >= 0)
    {
        EXPECT_EQ(SUnitIsOwnMinionTarget(Game(), a, minion, pet), 1);
        EXPECT_EQ(SUnitIsOwnMinionTarget(Game(), b, minion, pet), 0) << "someone else's minion";
        EXPECT_EQ(SUnitIsOwnMinionTarget(Game(), a, wild, pet), 0);
    }
    if (ally >= 0)
    {
        EXPECT_EQ(SUnitIsPartyTarget(Game(), b, a, ally), 1);
        EXPECT_EQ(SUnitIsPartyTarget(Game(), b, minion, ally), 1) << "through its owning player";
        EXPECT_EQ(SUnitIsPartyTarget(Game(), c, a, ally), 0);
    }
    // Releases what PartyInit set up at the start of the test.
    PartyFree(Game());
}

// The stored path target is tested against each reason to reject it: the unit itself, an item no
// longer lying about, and a unit removed since. A valid target stands between them to show that
// the lookup works.
TEST_F(UnitServicesTest, TheActionTargetIsNeverTheUnitNorOneGoneOrPickedUp)
{
    Unit* p = MakePlayer(10, 10);
    Unit* other = MakePlayer(12, 10);
    Unit* helm = Helm(p);
    ASSERT_TRUE(p && other && helm);
    DynamicPath* path = UnitsGetPath(p);
    PathSetTargetUnit(path, p);
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), nullptr);
    PathSetTargetUnit(path, other);
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), other);
    helm->mode = 1; // worn by someone now
    PathSetTargetUnit(path, helm);
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), nullptr);
    // Rejecting the picked-up item also wipes it from the path, so the stale target is not met
    // again on the next call.
    EXPECT_EQ(PathGetTargetUnit(path), nullptr);
    PathSetTargetUnit(path, other);
    // The path still names this unit when it is removed. The lookup must notice that without
    // reading the freed unit.
    SUnitRemoveUnit(Game(), other);
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), nullptr) << "a removed target is found gone by its id";
    // The helm was never put into an inventory, so the test removes it by hand.
    ItemsRemoveItem(Game(), helm);
}

// One cast aims at a unit and one at a point. Both are held on the caster and turned into messages
// for a given viewer when the queue is sent, in the order they were queued.
TEST_F(UnitServicesTest, QueuedCastsReachAViewerWithTheQueuedFlag)
{
    GameClient* viewer = Client(1);
    Unit* own = MakePlayer(20, 20, viewer);
    Unit* caster = MakePlayer(24, 20);
    ASSERT_TRUE(own && caster);
    SUnitMsgQueueSkillCastOnUnit(caster, 37, 5, UNIT_PLAYER, own->unitId, 2);
    SUnitMsgQueueCastAtXY(caster, 38, 6, 30, 31, 3);
    SUnitMsgSendQueued(Game(), caster, viewer);
    std::vector<std::vector<std::uint8_t>> casts;
    // Other messages may share the queue, so only the two cast kinds are kept before their number
    // and order are checked.
    for (const auto& m : Queued(viewer))
        if (m[0] == SCMD_SKILL_CAST_ON_UNIT || m[0] == SCMD_SKILL_CAST_AT_XY)
            casts.push_back(m);
    ASSERT_EQ(casts.size(), 2u);
    EXPECT_EQ(casts[0][0], SCMD_SKILL_CAST_ON_UNIT);
    EXPECT_EQ(casts[1][0], SCMD_SKILL_CAST_AT_XY);
    EXPECT_EQ(ReadLe32(&casts[0][2]), caster->unitId);
    SUnitMsgFreeQueued(caster);
    // The pointer has to be null after the free, or a later send would walk freed entries.
    EXPECT_EQ(caster->queuedMsgs, nullptr);
}

// Codes are matched in their full width of four, so a three-letter code needs its trailing space:
// \"gld \" works and \"gld\" does not.
TEST_F(UnitServicesTest, AnItemOfACodeLandsNextToTheUnit)
{
    Unit* p = MakePlayer(20, 20);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ObjModeCreateItemNearUnit(Game(), p, "qzq ", 0), nullptr) << "no such code";
    EXPECT_EQ(ObjModeCreateItemNearUnit(Game(), p, "gld", 0), nullptr) << "codes have four characters";
    Unit* gold = ObjModeCreateItemNearUnit(Game(), p, "gld ", 0);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->mode, ITEM_MODE_ON_FLOOR);
    // The exact spot depends on the free space around the unit, so the test allows up to 4 units
    // on each axis: from 16 to 24 around 20.
    EXPECT_LE(std::abs(UnitsGetX(gold) - 20), 4);
    EXPECT_LE(std::abs(UnitsGetY(gold) - 20), 4);
    EXPECT_EQ(p->dropItemCode, 0u) << "the unit's own code is kept";
}
