// A client's report that it heard an NPC's message (0x31) is acted on only for the NPC it talks
// to, within reach, and a string the server offered it in that talk; every other report is
// dropped and counted. The talk's offers are what the quests said through the talk's 0x27.
#include <gtest/gtest.h>

#include "monsters/monster_fixture.h"
#include "monsters/monster_npc.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/server_messages.h"
#include "quests/quests.h"
#include "quests/quest_handlers.h"
#include "quests/quests_install.h"
#include "server/clients.h"
#include "server/town/npc_intro.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/unit_anim_events.h"
#include "server/items/floor_items.h"
#include "model/collision_map.h"
#include "server/items/item_create.h"
#include "server/items/item_move.h"
#include "tables/items/items.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "tables/text_list.h"
#include "tables/levels.h"
#include "levels/drlg/drlg_types.h"
#include "model/units/unit_position.h"
#include <memory>

namespace
{
// Runs the quest code inside a monster game and judges it by command results, record fields and
// the messages queued for one client. The fixture swaps quest 2's handlers for its own, so a talk
// with the caravaneer offers one known string and an accepted report ends in a counter. Later
// tests put their own callbacks into the records in the same way. Where queued messages are
// counted, the queue is usually emptied just before the action. Captureless callbacks can reach
// only static state, which outlives a test and so is reset before use.
constexpr std::uint32_t kCaravaneer = 150;
constexpr std::uint16_t kOffered = 0x1234, kOther = 0x4321;

int sHeard = 0;
std::uint32_t sHeardMessage = 0;

NpcMessageSet sSets[1] = {{{{kCaravaneer, kOffered, 1}}, 1}};

// The offer is looked up by class id, not unit id. Both caravaneers would thus be offered the same
// string, and refusing the second one has to rest on which unit the player talks to.
void sOffer(GameQuestRecord* r, QuestEventArgs* a)
{
    QuestsAddNpcMessages(r, reinterpret_cast<TextList*>(a->extra1), static_cast<std::int32_t>(a->unit->classId),
                         0);
}
// extra2 arrives with the high half already cut off: Heard sends 0xABCD1234 and the test expects
// 0x1234 here.
void sHear(GameQuestRecord*, QuestEventArgs* a)
{
    ++sHeard;
    sHeardMessage = a->extra2;
}

class QuestClaimTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would run on a half-built game.
        if (HasFatalFailure())
            return;
        QuestsInstall();
        QuestsCreateGameQuests(Game());
        // QuestsPlayerEntersGame leaves this at 1 once the first player is in; setting it by hand
        // stands in for that step. The control block exists only after QuestsCreateGameQuests.
        Game()->quests->setUp = 1;
        // A quest of act 1 offers one string at the caravaneer and hears what comes back.
        GameQuestRecord* r = QuestsGetQuestRecord(Game(), 2);
        // The record keeps a pointer into sSets, which is static and so outlives the records freed
        // in TearDown.
        r->npcMessages = sSets;
        r->events[QEVENT_NPC_TALK] = sOffer;
        r->events[QEVENT_NPC_MESSAGE] = sHear;
        sHeard = 0;
        client_ = Client(1);
        ASSERT_NE(client_, nullptr);
        player_ = MakePlayer(12, 12, client_);
        // Met already: the caravaneer's introduction would speak beside the test's quest.
        PlrIntroSetIntroduced(player_, Game(), kCaravaneer);
        // The three monsters stand at most 4 squares from the player at (12, 12) along either
        // axis, so the refusals in the first test turn on who is named, not on distance.
        npc_ = Spawn(kCaravaneer, 15, 12);
        other_ = Spawn(kCaravaneer, 14, 14);
        brute_ = Spawn(0, 16, 14);
        ASSERT_NE(npc_, nullptr);
        ASSERT_NE(other_, nullptr);
        ASSERT_NE(brute_, nullptr);
    }
    // Undoes SetUp in reverse: the records go while the game still exists, and the base class ends
    // the game last.
    void TearDown() override
    {
        QuestsFreeGameQuests(Game());
        QuestsUninstall();
        MonsterTest::TearDown();
    }
    // Builds the 9-byte report, one command byte, the unit id in bytes 1 to 4 and the message in
    // bytes 5 to 8, both little-endian, and returns the command's result.
    int Heard(std::uint32_t npcId, std::uint16_t message)
    {
        std::vector<std::uint8_t> m(9, 0);
        m[0] = CCMD_QUEST_MESSAGE;
        WriteLe32(&m[1], npcId);
        WriteLe32(&m[5], 0xABCD0000u | message); // only the low 16 bits name the message
        return Run(player_, m);
    }
    GameClient* client_ = nullptr;
    Unit *player_ = nullptr, *npc_ = nullptr, *other_ = nullptr, *brute_ = nullptr;
};
} // namespace

TEST_F(QuestClaimTest, OnlyTheOfferedStringOfTheNpcInTalkIsHeard)
{
    // Opening the talk raises QEVENT_NPC_TALK, which runs sOffer; without it there would be no
    // offer to claim.
    ASSERT_EQ(Run(player_, Target(CCMD_INTERACT, UNIT_MONSTER, npc_->unitId)), CCMD_DONE);
    bool offered = false;
    for (const auto& m : Queued(client_))
        if (m[0] == SCMD_OVERHEAD_TEXT && ReadLe32(&m[2]) == npc_->unitId)
            offered = m[6] == 1 && m[8] == 0 && ReadLe16(&m[10]) == kOffered; // kind 1 is listed as 0
    EXPECT_TRUE(offered);
    // The counter is compared with a starting value because it may already hold refusals from
    // before this point.
    const std::uint32_t refusedBefore = QuestsGetRefusedClaims();
    struct Case
    {
        const char* what;
        std::uint32_t npcId;
        std::uint16_t message;
    };
    // The first case keeps the right NPC and changes the string; the other three keep the offered
    // string and change the unit. Each refusal therefore has a single cause.
    const Case refused[] = {
        {"a string not offered", npc_->unitId, kOther},
        {"an NPC of the same class the player does not talk to", other_->unitId, kOffered},
        {"a monster that takes no talk", brute_->unitId, kOffered},
        {"no unit", 99999, kOffered},
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ(Heard(c.npcId, c.message), CCMD_REFUSED) << c.what;
        EXPECT_EQ(sHeard, 0) << c.what;
    }
    // Four refused cases must add exactly four, so a report that is dropped without being counted
    // fails here.
    EXPECT_EQ(QuestsGetRefusedClaims(), refusedBefore + std::size(refused));
    EXPECT_EQ(Heard(npc_->unitId, kOffered), CCMD_DONE);
    EXPECT_EQ(sHeard, 1);
    EXPECT_EQ(sHeardMessage, kOffered);
    // The talk's end forgets its offers.
    ASSERT_EQ(Run(player_, Target(CCMD_NPC_CANCEL, 0, npc_->unitId)), CCMD_DONE);
    // Repeats the very claim accepted a moment ago. The count must stay at 1, which shows the
    // refusal also kept the event from the quest.
    EXPECT_EQ(Heard(npc_->unitId, kOffered), CCMD_REFUSED);
    EXPECT_EQ(sHeard, 1);
}

TEST_F(QuestClaimTest, AClaimFromAfarOrWithoutATalkIsRefused)
{
    EXPECT_EQ(Heard(npc_->unitId, kOffered), CCMD_REFUSED); // never talked
    ASSERT_EQ(Run(player_, Target(CCMD_INTERACT, UNIT_MONSTER, npc_->unitId)), CCMD_DONE);
    // The player walks off while the talk stays open: out of talk distance.
    ASSERT_EQ(SUnitTeleport(Game(), player_, nullptr, 15 + CCMD_TARGET_RANGE + 10, 12, 1, 0), 1);
    // The teleport counts from the NPC's x of 15 and keeps its y of 12, so the player stands
    // CCMD_TARGET_RANGE + 10 squares away while the offer itself is still open.
    EXPECT_EQ(Heard(npc_->unitId, kOffered), CCMD_REFUSED);
    EXPECT_EQ(sHeard, 0);
}

TEST_F(QuestClaimTest, QuestLogRequestAnswersWithFlagsAndLog)
{
    QuestsGetQuestRecord(Game(), 2)->status = 3; // below its final state: its own status
    SCmdFreeBlocks(client_);
    ASSERT_EQ(Run(player_, {CCMD_REQUEST_QUEST_INFO}), CCMD_DONE);
    std::vector<std::uint8_t> log;
    int flags = 0, events = 0;
    for (const auto& m : Queued(client_))
    {
        // The comparison yields 0 or 1, so the sums count the messages of each kind.
        flags += m[0] == 0x28;
        events += m[0] == 0x50;
        if (m[0] == 0x52)
            log = m;
    }
    // 42 bytes are the command byte plus one status for each quest id from 0 to 40. Quest n sits
    // at index n + 1, so quest 2's status 3 is expected at log[3].
    ASSERT_EQ(log.size(), 42u);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(events, 0); // neither quest 1, quest 32 nor index 12 gives a value
    for (int i = 1; i < 42; ++i)
        EXPECT_EQ(log[i], i == 1 + 2 ? 3 : 0) << "entry " << i - 1;
    // Quest 1 in the log brings the game event with its progress value.
    GameQuestRecord* q1 = QuestsGetQuestRecord(Game(), 1);
    q1->status = 2;
    q1->progressValue = 7;
    // Drops the first answer; otherwise the second pass would count over both and could read the
    // old messages.
    SCmdFreeBlocks(client_);
    ASSERT_EQ(Run(player_, {CCMD_REQUEST_QUEST_INFO}), CCMD_DONE);
    std::vector<std::uint8_t> event;
    for (const auto& m : Queued(client_))
        if (m[0] == 0x50)
            event = m;
        else if (m[0] == 0x52)
            log = m;
    // In the 15-byte event, byte 1 is the quest id and bytes 3 and 4 hold the progress value, 7
    // here, low byte first.
    ASSERT_EQ(event.size(), 15u);
    EXPECT_EQ(event[1], 1);
    EXPECT_EQ(event[2], 0);
    EXPECT_EQ(ReadLe16(&event[3]), 7);
    EXPECT_EQ(ReadLe16(&event[5]), 0);
    EXPECT_EQ(ReadLe16(&event[7]), 0);
    EXPECT_EQ(log[1 + 1], 2);
}

TEST_F(QuestClaimTest, OnlyAnNpcThatTakesTalkIsSignalled)
{
    // Every record gets the same callback, and quest 2 alone answers 1. A result of 1 below can
    // then come from no other quest.
    for (GameQuestRecord* r = Game()->quests->firstRecord; r; r = r->next)
        r->npcSignalFn = [](GameQuestRecord* rec, std::int32_t, Unit*, QuestRecord*, Unit*) -> std::uint8_t
        { return rec->questId == 2 ? 1 : 0; };
    SCmdFreeBlocks(client_);
    // Quest 2 would answer for this monster too, so the 0 shows that the unit is turned away
    // before the quests' answer counts.
    EXPECT_EQ(QuestsNpcHasMessage(Game(), player_, brute_), 0);
    EXPECT_EQ(QuestsNpcHasMessage(Game(), player_, npc_), 1);
    int signals = 0;
    for (const auto& m : Queued(client_))
        if (m[0] == SCMD_NPC_SIGNAL)
            signals += m.size() == 6 && m[1] == 1 && ReadLe32(&m[2]) == npc_->unitId;
    // Two calls were made but one signal is expected: the refused monster must leave nothing in
    // the queue.
    EXPECT_EQ(signals, 1);
    // The walk stays in the player's act: a quest of another act that would answer is not asked.
    QuestsGetQuestRecord(Game(), 2)->act = 1;
    EXPECT_EQ(QuestsNpcHasMessage(Game(), player_, npc_), 0);
}

TEST_F(QuestClaimTest, AQuestItemForAFullInventoryWithoutDropIsTakenBack)
{
    const std::uint32_t code = QuestsItemCode("hdm ");
    // 200 is a cap against an endless loop; the assertion after the loop tells a full inventory
    // from a loop that ran into the cap.
    int given = 0;
    Unit* last = nullptr;
    for (; given < 200; ++given)
        if (!(last = QuestsGivePlayerItem(Game(), player_, code, 0, 2, 0)))
            break;
    ASSERT_LT(given, 200) << "the inventory never filled";
    // Counting the items by code shows that the failed last attempt left no extra item behind; the
    // cursor check rules out the other place it could have stayed.
    int held = 0;
    for (Unit* i = InventoryGetFirstItem(player_->inventory); i; i = InventoryGetNextItem(i))
        held += ItemsGetCode(i) == code;
    EXPECT_EQ(held, given);
    EXPECT_EQ(InventoryGetCursorItem(player_->inventory), nullptr);
    // With the drop the item is made and lies on the floor beside the player.
    Unit* dropped = QuestsGivePlayerItem(Game(), player_, code, 0, 2, 1);
    ASSERT_NE(dropped, nullptr);
    // The item exists, yet the full inventory must not hold it.
    EXPECT_FALSE(ItemsInventoryHasItem(player_, dropped, nullptr));
}

namespace
{
// A level id of the act index, from the levels table.
std::int32_t sLevelOfAct(int act)
{
    // Returns the lowest id from 1 to 199 whose row has this act index; ids without a row are
    // skipped. Since the search starts at 1, 0 is free to mean that none was found, and the caller
    // asserts on it.
    for (std::int32_t id = 1; id < 200; ++id)
        if (const LevelsRecord* row = DataTblsGetLevelRecord(id); row && row->nAct == act)
            return id;
    return 0;
}

std::vector<std::uint32_t> sHeardTalk;
void sTalkHeard(GameQuestRecord* r, QuestEventArgs*) { sHeardTalk.push_back(r->questId); }
} // namespace

TEST_F(QuestClaimTest, TalkEventsReachTheQuestsOfTheLevelsActAndDoneStatusesTheActsFromItsOwn)
{
    // The player's room stands in a level of act index 1 while the checks run.
    auto level = std::make_unique<DrlgLevel>();
    auto drlgRoom = std::make_unique<DrlgRoomRecord>();
    drlgRoom->level = level.get();
    DungeonRoom* room = UnitsGetRoom(player_);
    ASSERT_NE(room, nullptr);
    // All records share one listener that notes the quest id, so the list shows exactly which
    // quests a dispatch reached.
    for (GameQuestRecord* r = Game()->quests->firstRecord; r; r = r->next)
        r->events[QEVENT_NPC_TALK] = sTalkHeard;
    sHeardTalk.clear();
    struct Case
    {
        int act, doneAct;
        bool sent;
    };
    // The finished status is expected when the act stood in is not below doneAct: act 4 with
    // doneAct 2 sends it, act 0 with doneAct 1 does not.
    const Case cases[] = {{1, 2, false}, {2, 2, true}, {4, 2, true}, {0, 0, true}, {0, 1, false}};
    for (const Case& c : cases)
    {
        level->levelId = sLevelOfAct(c.act);
        ASSERT_GT(level->levelId, 0) << "no level of act index " << c.act;
        room->drlgRoom = drlgRoom.get();
        SCmdFreeBlocks(client_);
        QuestsSendStatusDone(player_, 13, c.doneAct);
        // Cleared again after the status call, so that what is checked below comes from the
        // dispatch alone.
        sHeardTalk.clear();
        QuestEventArgs a{};
        a.game = Game();
        a.eventId = QEVENT_NPC_TALK;
        a.unit = npc_;
        a.player = player_;
        QuestsDispatchToAll(&a, 1);
        // Must come before the assertions: a fatal one returns from the test, and the room would
        // then point at a level and room record that the unique_ptrs have freed.
        room->drlgRoom = nullptr;
        int done = 0;
        for (const auto& m : Queued(client_))
            done += m[0] == SCMD_QUEST_STATE && m[1] == 13 && m[3] == QSTATUS_FINISHED;
        EXPECT_EQ(done, c.sent ? 1 : 0) << "standing in act " << c.act << ", done for act " << c.doneAct;
        // With an empty list the loop below would check nothing and pass.
        ASSERT_FALSE(sHeardTalk.empty());
        for (std::uint32_t id : sHeardTalk)
            EXPECT_EQ(QuestsGetQuestRecord(Game(), static_cast<std::int32_t>(id))->act, c.act) << id;
    }
}

TEST_F(QuestClaimTest, TheEldersTravelMarksTheActOnceAndItsTownNpcsMet)
{
    Unit* elder = Spawn(155, 13, 13);
    ASSERT_NE(elder, nullptr);
    // Counts afresh over whatever is queued at the time of the call, so the queue has to be
    // emptied before the talk being measured.
    const auto movies = [&]
    {
        int n = 0;
        for (const auto& m : Queued(client_))
            n += m[0] == 0x61 && m.size() == 2 && m[1] == 2;
        return n;
    };
    SCmdFreeBlocks(client_);
    QuestsNpcTalk(Game(), player_, elder);
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), player_, 7, QFLAG_DONE));
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), player_, 7, QFLAG_TOOK_PART));
    EXPECT_EQ(movies(), 1);
    SCmdFreeBlocks(client_);
    QuestsNpcTalk(Game(), player_, elder);
    EXPECT_EQ(movies(), 0); // a second time: no movie and no flags sent
    SCmdFreeBlocks(client_);
    QuestsSendNpcInfo(Game(), player_, 0);
    std::vector<std::uint8_t> info;
    for (const auto& m : Queued(client_))
        if (m[0] == 0x91)
            info = m;
    // 26 bytes are the command, the act index and twelve 16-bit ids, so slot i starts at byte 2 +
    // 2 * i; slot 4, the elder's class 155, is at byte 10.
    ASSERT_EQ(info.size(), 26u);
    EXPECT_EQ(info[1], 0);
    // SetUp introduced the caravaneer, class 150, alone; the other five ids must come from the
    // elder's travel. The six slots left hold 0xFFFF.
    const std::uint16_t expected[12] = {148,    154,    150,    147,    155,    265,
                                        0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ReadLe16(&info[2 + 2 * i]), expected[i]) << "slot " << i;
    // No NPC of act index 1 was met: no message for that town.
    SCmdFreeBlocks(client_);
    QuestsSendNpcInfo(Game(), player_, 1);
    for (const auto& m : Queued(client_))
        EXPECT_NE(m[0], 0x91);
}

TEST_F(QuestClaimTest, AnAttachedItemDroppedAndPickedUpIsHeardByItsQuest)
{
    // Static because the two captureless callbacks write to it. Both push the event id into one
    // list, so the order of events is checked along with their number.
    static std::vector<std::uint32_t> events;
    events.clear();
    GameQuestRecord* r = QuestsGetQuestRecord(Game(), 3);
    r->events[QEVENT_ITEM_ACQUIRED] = [](GameQuestRecord*, QuestEventArgs* a) { events.push_back(a->eventId); };
    r->events[QEVENT_ITEM_DROPPED] = [](GameQuestRecord*, QuestEventArgs* a) { events.push_back(a->eventId); };
    std::int32_t index = -1;
    ASSERT_NE(DataTblsGetItemRecordByCode(QuestsItemCode("hdm "), &index), nullptr);
    // Both items are made with the same arguments. Being attached to quest 3 is the one
    // difference, so it decides which drop is heard.
    Unit* item = ItemsCreateItemFromClass(player_, index, Game(), 4, 2, 0, 1, 1, 0, 0, 0);
    Unit* loose = ItemsCreateItemFromClass(player_, index, Game(), 4, 2, 0, 1, 1, 0, 0, 0);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(loose, nullptr);
    ASSERT_EQ(QuestsAttachUnit(Game(), item, 3), 1);
    ItemsPlaceItemOnFloor(Game(), player_, loose, UnitsGetRoom(player_), 13, 12); // no quest: no event
    ItemsPlaceItemOnFloor(Game(), player_, item, UnitsGetRoom(player_), 12, 13);
    EXPECT_EQ(events, (std::vector<std::uint32_t>{QEVENT_ITEM_DROPPED}));
    int reason = 0;
    // The item is picked up by unit id. The second event shows that the attachment outlives the
    // drop.
    ItemModePickupItem(Game(), player_, item->unitId, &reason);
    EXPECT_EQ(events, (std::vector<std::uint32_t>{QEVENT_ITEM_DROPPED, QEVENT_ITEM_ACQUIRED}));
}

TEST_F(QuestClaimTest, TheFreeSpotRingsTakeTheFirstFreeSquare)
{
    DungeonRoom* room = RoomAt(20);
    struct Case
    {
        std::int32_t radius, size;
        bool blockFirst;
        std::int32_t dx, dy; // the spot found, from (20, 20); 0 0 with none
        bool found;
    };
    // Offsets are from (20, 20): radius 2 with nothing blocked ends at (19, 21), and radius 3 with
    // that spot blocked ends at (18, 22).
    const Case cases[] = {
        {2, 1, false, -1, 1, true}, // radius 2 tries (x - 1, y + 1) alone
        {2, 1, true, 0, 0, false},  // ... and nothing else when it is taken
        {3, 1, true, -2, 2, true},  // then ring 2's first square: (x - 2, y + 2)
        {1, 1, false, 0, 0, false}, // below 2: no search
    };
    for (const Case& c : cases)
    {
        // Wipes the cell an earlier case blocked, over x and y from 10 to 29, which takes in all
        // the candidate spots.
        CollisnClearMaskInRect(room, 10, 10, 20, 20, 0x1);
        // The cell (20, 20) is one diagonal step from the candidate (19, 21) but two from (18,
        // 22), so blocking it spoils the first and leaves the second free.
        if (c.blockFirst) // a cell inside the first candidate's square, outside ring 2's first
            CollisnSetMaskInRect(room, 20, 20, 1, 1, 0x1);
        // x and y carry the start in and the spot out, so they are set anew for each case; a
        // failed search must leave them at (20, 20) and the room null.
        std::int32_t x = 20, y = 20;
        DungeonRoom* out = nullptr;
        EXPECT_EQ(QuestsFindFreeSpot(room, &x, &y, c.size, 0x1, &out, c.radius), c.found ? 1 : 0) << c.radius;
        EXPECT_EQ(x, 20 + c.dx) << c.radius << " " << c.blockFirst;
        EXPECT_EQ(y, 20 + c.dy) << c.radius << " " << c.blockFirst;
        EXPECT_EQ(out, c.found ? room : nullptr);
    }
    CollisnClearMaskInRect(room, 10, 10, 20, 20, 0x1);
}

TEST_F(QuestClaimTest, AScrollReachesItsQuestOnlyFromTheInventory)
{
    static int read = 0;
    read = 0;
    QuestActHandlers handlers{};
    // The other handlers stay null from the empty braces; this one counts how often a scroll gets
    // through.
    handlers.a1q4ReadScroll = [](SGAMEDATA*, Unit*, std::uint32_t) { ++read; };
    QuestsSetActHandlers(&handlers);
    std::int32_t index = -1;
    if (!DataTblsGetItemRecordByCode(QuestsItemCode("bkd "), &index))
        GTEST_SKIP() << "the sample has no item bkd";
    Unit* floor = ItemsCreateItemFromClass(player_, index, Game(), 4, 2, 0, 1, 1, 0, 0, 0);
    ASSERT_NE(floor, nullptr);
    ItemsPlaceItemOnFloor(Game(), nullptr, floor, UnitsGetRoom(player_), 13, 12);
    // The same kind of item lies on the floor here and is carried below, so its place alone
    // decides the outcome. The next call names an id with no unit, which must be ignored as well.
    QuestsUseItem(Game(), player_, floor->unitId);
    QuestsUseItem(Game(), player_, 99999);
    EXPECT_EQ(read, 0);
    Unit* held = QuestsGivePlayerItem(Game(), player_, QuestsItemCode("bkd "), 0, 2, 0);
    ASSERT_NE(held, nullptr);
    QuestsUseItem(Game(), player_, held->unitId);
    EXPECT_EQ(read, 1);
    QuestsSetActHandlers(nullptr);
}
