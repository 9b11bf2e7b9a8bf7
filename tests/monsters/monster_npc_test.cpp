// NPC talk: the visitor list an NPC keeps, the commands that start and end a talk, and the
// NPCs and players those commands refuse.
#include <gtest/gtest.h>

#include <map>

#include "monster_fixture.h"
#include "model/monster_class.h"
#include "monsters/monster_hireling.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/monster_npc.h"
#include "tables/hirelings.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/server_messages.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "server/unit_messages.h"
#include "server/pets/pets.h"
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/hireling_offers.h"
#include "server/combat/combat_hooks.h"
#include "server/game_tasks.h"
#include "server/items/store_records.h"
#include "server/town/hire.h"
#include "server/town/store_stock.h"
#include "server/social/party.h"
#include "model/stats/stat_list.h"
#include "server/timed_events.h"

namespace
{
// The NPC class that plays the talk partner in most of these tests; a second unit of it is spawned
// far off to try the range check.
constexpr std::uint32_t kCaravaneer = 150;

// Player and NPC stand three apart, at (12, 12) and (15, 12), well within talking reach. A talk
// lives in two places that the tests check against each other: the NPC's visitor list and the
// player's operate request.
class MonsterNpcTest : public MonsterTest
{
  protected:
    // The client must exist before MakePlayer, which takes it. The queue is emptied last, so that
    // what a test finds there comes from its own steps and not from placing the units.
    void SetUp() override
    {
        MonsterTest::SetUp();
        client_ = Client(1);
        ASSERT_NE(client_, nullptr);
        player_ = MakePlayer(12, 12, client_);
        npc_ = Spawn(kCaravaneer, 15, 12);
        ASSERT_NE(npc_, nullptr);
        SCmdFreeBlocks(client_);
    }
    // The interact command carries the target's unit type in its first field; the other talk
    // commands get 0 there. A null npc sends id 999, which stands for a unit the game does not
    // have.
    int Talk(std::uint8_t id, Unit* npc)
    {
        return id == CCMD_INTERACT ? Run(player_, Target(id, UNIT_MONSTER, npc ? npc->unitId : 999))
                                   : Run(player_, Target(id, 0, npc ? npc->unitId : 999));
    }
    NpcVisitorList* List() { return MonsterAIGetVisitorList(npc_); }
    // An offer of the first hireling row at level 9, to a player whose target list is made.
    const HirelingRecord* HireRow(HirelingOffer* offer)
    {
        // Level 9 has no row of its own: the lookup gives the row that starts at level 8. With no
        // row the offer stays untouched and null comes back, so callers assert on the result
        // before they use the offer.
        const HirelingRecord* row = DataTblsGetHirelingRecord(0, 0, 9);
        TargetsCreateList(Game(), player_, 0);
        if (row)
            offer->id = row->dwId, offer->level = 9;
        return row;
    }
    // Starting a talk queues a message with the same first two bytes, so this cannot tell a start
    // from an end by itself. Callers must drop the queue after the talk has started, or it would
    // be true already.
    static bool ToldTalkEnds(GameClient* client, std::uint32_t npcId)
    {
        for (const auto& m : Queued(client))
            if (m[0] == SCMD_NPC_MENU_OPEN && m[1] == 1 && ReadLe32(&m[2]) == npcId)
                return true;
        return false;
    }

    GameClient* client_ = nullptr;
    Unit* player_ = nullptr;
    Unit* npc_ = nullptr;
};

// The client starts its side of the talk on the player's quest flags, after the game's.
TEST_F(MonsterNpcTest, ATalkSendsTheGamesAndThenThePlayersQuestFlags)
{
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    // Collects just the four kinds of message that matter, in queue order. The comparison at the
    // end then checks their order and that none was sent twice, while other messages may lie
    // between them.
    std::vector<std::uint8_t> ids;
    for (const auto& m : Queued(client_))
        if (m[0] == SCMD_NPC_MENU_OPEN || m[0] == SCMD_GAME_QUEST_FLAGS || m[0] == SCMD_QUEST_FLAGS ||
            m[0] == SCMD_OVERHEAD_TEXT)
        {
            ids.push_back(m[0]);
            if (m[0] == SCMD_OVERHEAD_TEXT)
            {
                // The size is fixed whatever the quests say: 6 bytes of header, 2 for the count
                // and 8 text slots of 4 bytes, 6 + 2 + 32 = 40.
                ASSERT_EQ(m.size(), 40u);
                EXPECT_EQ(m[1], 1) << "an NPC's dialogue";
                EXPECT_EQ(ReadLe32(&m[2]), npc_->unitId);
                EXPECT_EQ(m[6], 0) << "with no speech, prompt or topic";
            }
            if (m[0] == SCMD_QUEST_FLAGS)
            {
                ASSERT_EQ(m.size(), 103u);
                EXPECT_EQ(m[1], 1) << "from an NPC's talk";
                EXPECT_EQ(ReadLe32(&m[2]), npc_->unitId);
            }
            if (m[0] == SCMD_GAME_QUEST_FLAGS)
            {
                EXPECT_EQ(m.size(), 97u);
            }
        }
    EXPECT_EQ(ids, (std::vector<std::uint8_t>{SCMD_NPC_MENU_OPEN, SCMD_OVERHEAD_TEXT, SCMD_GAME_QUEST_FLAGS,
                                              SCMD_QUEST_FLAGS}));
}

// Walks one visit through its stages: talking, past talking after the init command, trading, and
// gone. MonsterAINpcHasVisitor answers 0 while the player only talks and 1 from the init command
// on.
TEST_F(MonsterNpcTest, ATalkStartsOnceAndEndsWithTheVisit)
{
    EXPECT_EQ(MonsterAINpcHasVisitor(npc_, player_), 0) << "no list yet";
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 1);
    EXPECT_EQ(SUnitGetOperateTarget(Game(), player_), npc_);
    bool opened = false;
    for (const auto& m : Queued(client_))
        opened |= m[0] == SCMD_NPC_MENU_OPEN && m[1] == 1;
    EXPECT_TRUE(opened);
    EXPECT_EQ(MonsterAINpcHasVisitor(npc_, player_), 0) << "talking only";

    // Asking again, by command or directly, gives no second node.
    EXPECT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    // The request is cleared so that the refusal below has to come from the node already in the
    // visitor list, not from a request that still names the NPC. It is put back afterwards so the
    // visit can go on as before.
    SUnitClearOperateRequest(player_);
    EXPECT_EQ(MonsterAIStartNpcTalk(Game(), player_, npc_, List(), 0), 0);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 1);
    SUnitSetOperateRequest(player_, UNIT_MONSTER, npc_->unitId);

    ASSERT_EQ(Talk(CCMD_NPC_INIT, npc_), CCMD_DONE);
    EXPECT_EQ(MonsterAINpcHasVisitor(npc_, player_), 1);
    EXPECT_EQ(MonsterAIIsVisitorTrading(npc_, player_), 0);
    MonsterAISetVisitorTrading(npc_, player_);
    EXPECT_EQ(MonsterAIIsVisitorTrading(npc_, player_), 1);

    ASSERT_EQ(Talk(CCMD_NPC_CANCEL, npc_), CCMD_DONE);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
    EXPECT_EQ(SUnitGetOperateTarget(Game(), player_), nullptr);
    // Once the NPC has a list, a player who is not in it also gets 1. An answer of 1 therefore
    // does not prove that the player is visiting; the visitor count does.
    EXPECT_EQ(MonsterAINpcHasVisitor(npc_, player_), 1) << "not in the list";
}

// A refused talk need not show in the command's status: for a busy player it is still CCMD_DONE.
// The visitor count is what tells that nothing started.
TEST_F(MonsterNpcTest, ABusyPlayerOrAGoneNpcGetsNoTalk)
{
    UnitsGetTypeData(player_)->busy = 1;
    EXPECT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
    UnitsGetTypeData(player_)->busy = 0;

    npc_->mode = MONMODE_DEAD;
    EXPECT_EQ(MonsterAIStartNpcTalk(Game(), player_, npc_, List(), 0), 0);
    // The mode goes back to neutral because the next step needs a talk that really starts.
    npc_->mode = MONMODE_NEUTRAL;

    // A player removed in a talk leaves the list.
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    ASSERT_EQ(MonsterAICountNpcVisitors(List()), 1);
    // The client lets go of its player first, so that it does not point at a unit that is gone. No
    // cancel command is sent: removing the unit must by itself take the node out of the list.
    client_->playerUnit = nullptr;
    SUnitRemoveUnit(Game(), player_);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
}

// The visitor's own store stock goes when the last visitor past talking leaves; a visitor who
// only talked leaves it (the talk never opened the store).
TEST_F(MonsterNpcTest, OnlyTheEndOfTheLastVisitorPastTalkingReleasesItsStoreStock)
{
    // Looks through the store's own records for a stock under the player's id. A store without an
    // entry counts as holding nothing.
    const auto held = [&]
    {
        const NpcStoreEntry* entry = NpcStoreGetEntry(Game(), npc_);
        for (const NpcVisitorStock* v = entry ? entry->visitorStocks : nullptr; v; v = v->next)
            if (v->playerId == player_->unitId)
                return true;
        return false;
    };
    if (!Game()->npcStores)
        NpcStoreCreateTable(Game());
    // The two rounds differ only in how far the visit gets. Talking alone ends with the stock
    // still held; a visit taken through the init command and marked as trading ends with it
    // released, hence the check against !trading.
    for (const bool trading : {false, true})
    {
        SCOPED_TRACE(trading ? "trading" : "talking");
        // The stock is made before the talk begins, so what is checked is purely what ending the
        // talk does to it.
        NpcStoreMakeGambleStock(Game(), npc_, player_, NpcStoreGetEntry(Game(), npc_));
        ASSERT_NE(NpcStoreGetVisitorStock(Game(), player_, npc_), nullptr);
        ASSERT_TRUE(held());
        ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
        if (trading)
        {
            ASSERT_EQ(Talk(CCMD_NPC_INIT, npc_), CCMD_DONE);
            MonsterAISetVisitorTrading(npc_, player_);
        }
        ASSERT_EQ(Talk(CCMD_NPC_CANCEL, npc_), CCMD_DONE);
        EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
        EXPECT_EQ(held(), !trading);
        // After the talking round the stock is still there, and must go before the next round
        // makes its own.
        NpcStoreReleaseVisitor(Game(), npc_, player_);
    }
}

// The callback is a plain function pointer and cannot carry state of its own, so the count is kept
// here. Set it to 0 before each call that is to be counted.
int sEndedVisits = 0;
void sCountEndedVisit(SGAMEDATA*, Unit*) { ++sEndedVisits; }

// Ending every talk at once: each visitor is told and called back, and with the own-requests
// flag a player whose request has moved on to something else keeps it.
TEST_F(MonsterNpcTest, EndingAllTalksTellsEveryVisitorAndKeepsRequestsNamingSomethingElse)
{
    Unit* second = MakePlayer(14, 13); // a visitor whose client is gone is still let go
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    // The second visitor has no client to send a command for it, so its talk is started by a
    // direct call.
    ASSERT_EQ(MonsterAIStartNpcTalk(Game(), second, npc_, List(), 0), 1);
    ASSERT_EQ(Talk(CCMD_NPC_INIT, npc_), CCMD_DONE);
    MonsterAISetVisitorTrading(npc_, player_);
    SUnitClearOperateRequest(second);
    SUnitSetOperateRequest(second, UNIT_OBJECT, 77);
    // Drops the message that opened the talk, which ToldTalkEnds would otherwise take for the end.
    SCmdFreeBlocks(client_);

    sEndedVisits = 0;
    // The last argument is the own-requests flag. With 1, the request of player_, which names this
    // NPC, is cleared, while the second visitor's, now on object 77, stays. Both are still called
    // back and leave the list.
    MonsterAIEndNpcInteractions(Game(), npc_, sCountEndedVisit, 1);
    EXPECT_EQ(sEndedVisits, 2);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
    EXPECT_TRUE(ToldTalkEnds(client_, npc_->unitId));
    std::uint32_t type = 0, id = 0;
    EXPECT_EQ(SUnitGetOperateRequest(player_, &type, &id), 0u);
    ASSERT_NE(SUnitGetOperateRequest(second, &type, &id), 0u) << "its request names an object";
    EXPECT_EQ(id, 77u);

    // Without the flag every visitor's request goes; an empty list calls nobody.
    ASSERT_EQ(MonsterAIStartNpcTalk(Game(), player_, npc_, List(), 0), 1);
    // The request is moved to object 78 while the player is still in the list, the same position
    // the second visitor was in above; with the flag at 0 it is lost. A null callback is allowed.
    SUnitClearOperateRequest(player_);
    SUnitSetOperateRequest(player_, UNIT_OBJECT, 78);
    MonsterAIEndNpcInteractions(Game(), npc_, nullptr, 0);
    EXPECT_EQ(SUnitGetOperateRequest(player_, &type, &id), 0u);
    sEndedVisits = 0;
    MonsterAIEndNpcInteractions(Game(), npc_, sCountEndedVisit, 1);
    EXPECT_EQ(sEndedVisits, 0);
    MonsterAIEndNpcInteractions(Game(), player_, sCountEndedVisit, 1);
    EXPECT_EQ(sEndedVisits, 0) << "a player keeps no visitors";
}

// An NPC removed in the middle of a talk leaves no player operating a unit that is gone.
TEST_F(MonsterNpcTest, AnNpcRemovedInATalkEndsIt)
{
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    SCmdFreeBlocks(client_);
    // The id is copied while the unit still exists; after the removal npc_ can no longer be read,
    // and List() must not be called either.
    const std::uint32_t id = npc_->unitId;
    SUnitRemoveUnit(Game(), npc_);
    npc_ = nullptr;
    EXPECT_TRUE(ToldTalkEnds(client_, id));
    std::uint32_t type = 0, request = 0;
    EXPECT_EQ(SUnitGetOperateRequest(player_, &type, &request), 0u);
    // With a null npc the command names id 999, so it finds no unit and is turned down.
    EXPECT_EQ(Talk(CCMD_NPC_INIT, nullptr), CCMD_NOT_FOUND);
}

int sTalkEnds = 0;
// Fills two of the eight slots and returns how many it used. Both ids have two different bytes, so
// a swapped byte order would show in the packed message.
int sTwoTexts(SGAMEDATA*, Unit*, Unit*, std::uint8_t kinds[8], std::uint16_t ids[8])
{
    kinds[0] = 1, ids[0] = 0x1234, kinds[1] = 3, ids[1] = 0x0BCD;
    return 2;
}
void sCountTalkEnd(SGAMEDATA*, Unit*, Unit*) { ++sTalkEnds; }
// The hook is not told which NPC is meant, so it cannot choose. Picking out the caged one is left
// to the code that asks.
int sHolds(SGAMEDATA*) { return 1; }

// The quests speak through the talk's text list and hear when it ends; the caged NPC they
// hold takes no talk. Without quests the list goes out empty.
TEST_F(MonsterNpcTest, TheQuestsTextsGoOutPackedAndTheyHearTheTalkEnd)
{
    // Returns the first text message in the queue. With none it returns an empty vector, so the
    // size check fails before any byte is read.
    auto texts = [&]() -> std::vector<std::uint8_t>
    {
        for (const auto& m : Queued(client_))
            if (m[0] == SCMD_OVERHEAD_TEXT)
                return m;
        return {};
    };
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    std::vector<std::uint8_t> empty = texts();
    ASSERT_EQ(empty.size(), 40u);
    EXPECT_EQ(empty[1], UNIT_MONSTER);
    EXPECT_EQ(ReadLe32(&empty[2]), npc_->unitId);
    EXPECT_EQ(std::vector<std::uint8_t>(empty.begin() + 6, empty.end()), std::vector<std::uint8_t>(34, 0));
    ASSERT_EQ(Talk(CCMD_NPC_CANCEL, npc_), CCMD_DONE);
    // The first talk's empty list has to go, because texts() would find it again ahead of the next
    // one.
    SCmdFreeBlocks(client_);

    // Hooks that are not set here stay null. They are uninstalled at the end of the test, before
    // this local object goes out of scope.
    MonsterQuestHooks hooks{};
    hooks.npcTalkStart = sTwoTexts;
    hooks.npcTalkEnd = sCountTalkEnd;
    hooks.holdsCagedNpc = sHolds;
    MonstersSetQuestHooks(&hooks);
    sTalkEnds = 0;
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    const std::vector<std::uint8_t> m = texts();
    ASSERT_EQ(m.size(), 40u);
    const std::vector<std::uint8_t> packed(m.begin() + 6, m.begin() + 16);
    // The count 2 comes first, then four bytes for each text: kind 1 with id 0x1234 as 34 12, and
    // kind 3 with id 0x0BCD as CD 0B, low byte first.
    EXPECT_EQ(packed, (std::vector<std::uint8_t>{2, 0, 1, 0, 0x34, 0x12, 3, 0, 0xCD, 0x0B}));
    ASSERT_EQ(Talk(CCMD_NPC_CANCEL, npc_), CCMD_DONE);
    EXPECT_EQ(sTalkEnds, 1);

    Unit* caged = Spawn(146, 14, 12);
    ASSERT_NE(caged, nullptr);
    EXPECT_EQ(MonsterAIStartNpcTalk(Game(), player_, caged, MonsterAIGetVisitorList(caged), 0), 0);
    // The hook answers 1 here too, yet this NPC takes the talk, so the hold depends on the NPC as
    // well as on the hook.
    EXPECT_EQ(MonsterAIStartNpcTalk(Game(), player_, npc_, List(), 0), 1) << "only the caged one is held";
    MonstersSetQuestHooks(nullptr);
}

// Three things are told apart by status: a unit that is missing, no NPC or too far away gives
// CCMD_NOT_FOUND, a short message gives CCMD_REFUSED, and an NPC in another act gives
// CCMD_OUT_OF_RANGE.
TEST_F(MonsterNpcTest, TalkCommandsNameAnNpcInTheActAndReach)
{
    Unit* brute = Spawn(0, 16, 14);
    Unit* far = Spawn(kCaravaneer, 12 + CCMD_TARGET_RANGE + 5, 12);
    ASSERT_NE(brute, nullptr);
    ASSERT_NE(far, nullptr);
    struct Case
    {
        std::uint8_t id;
        Unit* npc;
        int status;
    };
    // The last two rows use the same distant NPC: going on with a talk needs reach, but leaving
    // one does not, so a player who has walked off can still cancel.
    const Case cases[] = {
        {CCMD_INTERACT, brute, CCMD_NOT_FOUND},     {CCMD_NPC_INIT, brute, CCMD_NOT_FOUND},
        {CCMD_NPC_CANCEL, brute, CCMD_NOT_FOUND},   {CCMD_NPC_INIT, nullptr, CCMD_NOT_FOUND},
        {CCMD_NPC_CANCEL, nullptr, CCMD_NOT_FOUND}, {CCMD_NPC_INIT, far, CCMD_NOT_FOUND},
        {CCMD_NPC_CANCEL, far, CCMD_DONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int{c.id} << " " << (c.npc ? c.npc->classId : 999));
        EXPECT_EQ(Talk(c.id, c.npc), c.status);
    }
    EXPECT_EQ(Run(player_, {CCMD_NPC_INIT, 0, 0}), CCMD_REFUSED) << "short";

    // Another act: out of range.
    DungeonAct* own = npc_->act;
    // A stand-alone act that is merely different from the player's. The NPC's own act must be put
    // back before the test ends, as this one is a local that dies with it.
    DungeonAct other{};
    npc_->act = &other;
    EXPECT_EQ(Talk(CCMD_NPC_INIT, npc_), CCMD_OUT_OF_RANGE);
    npc_->act = own;
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
}
// Orders go to the player's own hireling alone, on a unit or a point near the player; each
// replaces the one before.
TEST_F(MonsterNpcTest, HirelingOrdersNameTheOwnHirelingAndANearTarget)
{
    // Both orders share one 13-byte layout: the command, the hireling's id at 1 and two values at
    // 5 and 9. For a move these are x and y; for acting on a unit they are its id and then its
    // type.
    const auto order = [&](std::uint8_t id, std::uint32_t hireling, std::uint32_t a, std::uint32_t b)
    {
        std::vector<std::uint8_t> m(13, 0);
        m[0] = id;
        Put32(m, 1, hireling);
        Put32(m, 5, a);
        Put32(m, 9, b);
        return Run(player_, m);
    };
    Unit* hireling = Spawn(0, 14, 14);
    Unit* stranger = Spawn(0, 16, 16);
    ASSERT_NE(hireling, nullptr);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(order(CCMD_HIRELING_MOVE_TO, hireling->unitId, 13, 13), CCMD_NOT_FOUND) << "no hireling yet";
    PlayerPetsAllocLists(Game(), player_);
    const std::uint32_t data[PET_DATA_VALUES] = {1, 2, 3};
    ASSERT_NE(PlayerPetsAddHireling(Game(), player_, hireling, PET_TYPE_HIRELING, data), 0);

    struct Case
    {
        std::uint8_t id;
        std::uint32_t hireling, a, b;
        int status;
        std::int32_t kind; // the hireling's current command after it; 0 unchanged
    };
    // The first two orders are taken; the rest are turned down for a unit that is not the player's
    // hireling, an unknown id, an unknown unit type, and a point one step out of reach. In the
    // last row, 0x10000 + 12 would become the player's own column if it were cut to 16 bits.
    const Case cases[] = {
        {CCMD_HIRELING_MOVE_TO, hireling->unitId, 20, 18, CCMD_DONE, 13},
        {CCMD_HIRELING_ACT_ON_UNIT, hireling->unitId, stranger->unitId, UNIT_MONSTER, CCMD_DONE, 12},
        {CCMD_HIRELING_ACT_ON_UNIT, stranger->unitId, hireling->unitId, UNIT_MONSTER, CCMD_NOT_FOUND, 0},
        {CCMD_HIRELING_ACT_ON_UNIT, hireling->unitId, 999, UNIT_MONSTER, CCMD_NOT_FOUND, 0},
        {CCMD_HIRELING_ACT_ON_UNIT, hireling->unitId, stranger->unitId, 9, CCMD_NOT_FOUND, 0},
        {CCMD_HIRELING_MOVE_TO, hireling->unitId, 12 + CCMD_TARGET_RANGE + 1, 12, CCMD_NOT_FOUND, 0},
        {CCMD_HIRELING_MOVE_TO, hireling->unitId, 0x10000 + 12, 12, CCMD_NOT_FOUND, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int{c.id} << " " << c.a << " " << c.b);
        // The node is compared by address: a refused order must leave the very same command
        // current, not an equal one made anew.
        AiCommandNode* before = AiGeneralGetCurrentCommand(hireling);
        EXPECT_EQ(order(c.id, c.hireling, c.a, c.b), c.status);
        AiCommandNode* now = AiGeneralGetCurrentCommand(hireling);
        if (c.kind == 0)
        {
            EXPECT_EQ(now, before);
            continue;
        }
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->kind, c.kind);
        EXPECT_EQ(static_cast<std::uint32_t>(now->param[0]), c.a);
        EXPECT_EQ(static_cast<std::uint32_t>(now->param[1]), c.b);
        // A single command left in the list either points to itself or to nothing; a second node
        // would show that orders pile up.
        EXPECT_EQ(now->next == now || now->next == nullptr, true) << "the order before was dropped";
    }
    EXPECT_NE(hireling->flags & UNITFLAG_SOUND_QUEUED, 0u);
    PlayerPetsFreeLists(Game(), player_); // the fixture's players are made without the pet code
}
} // namespace

namespace
{
// A hireling one level below its row's first level takes the row's values with d = -1.
TEST_F(MonsterNpcTest, AHirelingBelowItsRowsLevelTakesTheRowLessOneLevelsGrowth)
{
    Game()->expansion = 1;
    const HirelingRecord* row = DataTblsGetHirelingRecord(1, 0, 1);
    ASSERT_NE(row, nullptr);
    Unit* h = Spawn(0, 14, 14);
    ASSERT_NE(h, nullptr);
    PlayerPetsAllocLists(Game(), player_);
    // The third value is the row's id. MonsterAIInitHireling is handed the player and a level but
    // no hireling, so h has to be listed as the player's pet before the call.
    const std::uint32_t data[PET_DATA_VALUES] = {1, 2, static_cast<std::uint32_t>(row->dwId)};
    ASSERT_NE(PlayerPetsAddHireling(Game(), player_, h, PET_TYPE_HIRELING, data), 0);
    const std::int32_t level = row->dwLevel - 1;
    ASSERT_EQ(MonsterAIInitHireling(Game(), player_, nullptr, level), 1);
    struct Case
    {
        std::int32_t stat;
        std::int64_t expected;
    };
    // Both arguments are widened to 64 bits so that std::max sees one type, whatever the width of
    // the row's fields.
    const auto atLeast = [](std::int64_t v, std::int64_t floor) { return std::max(v, floor); };
    // With d = -1 one level's growth is taken off. Attributes and damage grow in eighths and
    // resistances in quarters, so growth of 12 in strength takes off 12 / 8 = 1. Life is kept in
    // 256ths, which makes its floor of 10240 equal to 40 << 8, or 40 points.
    const Case cases[] = {
        {12, level},
        {0, atLeast(row->dwStr - row->dwStrPerLvl / 8, 10)},
        {2, atLeast(row->dwDex - row->dwDexPerLvl / 8, 10)},
        {7, atLeast(std::int64_t{row->dwHp - row->dwHpPerLvl} << 8, 10240)},
        {6, atLeast(std::int64_t{row->dwHp - row->dwHpPerLvl} << 8, 10240)},
        {31, atLeast(row->dwDefense - row->dwDefPerLvl, 0)},
        {23, atLeast(row->dwDmgMin - row->dwDmgPerLvl / 8, 0)},
        {24, atLeast(row->dwDmgMax - row->dwDmgPerLvl / 8, 1)},
        {19, atLeast(row->dwAr - row->dwArPerLvl, 0)},
        {39, atLeast(row->dwResist - row->dwResistPerLvl / 4, 0)},
        {45, atLeast(row->dwResist - row->dwResistPerLvl / 4, 0)},
        {13,
         MonstersCubicLevelValue(static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(row->dwExpPerLvl))},
        {30, MonstersCubicLevelValue(static_cast<std::uint32_t>(level + 1),
                                     static_cast<std::uint32_t>(row->dwExpPerLvl))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatsGetUnitBaseStat(h, c.stat, 0), c.expected) << "stat " << c.stat;
    // Derived from the life just set, by whole division: at the floor of 10240 it would be 10240 /
    // 2000 = 5.
    EXPECT_EQ(StatsGetUnitBaseStat(h, 74, 0), StatsGetUnitBaseStat(h, 7, 0) / 2000);

    // Orders only on classes that take them, and of the four kinds.
    Unit* npc = npc_;
    // This is the table's own row, changed in place, so its flags are saved here and written back
    // at the end; otherwise other users of the class would see the change.
    MonStatsRecord* cls = Row(static_cast<std::int32_t>(npc->classId));
    const std::uint32_t flags = cls->dwFlags;
    cls->dwFlags &= ~MONSTATS_FLAG_SWITCHAI;
    EXPECT_EQ(MonsterAISetOrder(npc, 1, 5), 0);
    cls->dwFlags |= MONSTATS_FLAG_SWITCHAI;
    // The class takes orders by now, so this refusal is down to the kind alone.
    EXPECT_EQ(MonsterAISetOrder(npc, 5, 5), 0);
    EXPECT_EQ(MonsterAISetOrder(npc, 2, 7), 1);
    EXPECT_EQ(MonsterAIGetOrderKind(npc), 2u);
    EXPECT_EQ(MonsterAIGetOrderTarget(npc), 7u);
    MonsterAIClearOrder(npc);
    EXPECT_EQ(MonsterAIGetOrderKind(npc), 0u);
    // The monster's clear-order event does the same.
    ASSERT_EQ(MonsterAISetOrder(npc, 3, 9), 1);
    // The event is due one frame ahead, and two frames are run to get past it. Kind and target
    // must both be back at 0.
    EventAddUnitEvent(Game(), npc, MONSTER_EVENT_CLEAR_ORDER, Now() + 1, 0, 0);
    Frames(2);
    EXPECT_EQ(MonsterAIGetOrderKind(npc), 0u);
    EXPECT_EQ(MonsterAIGetOrderTarget(npc), 0u);
    cls->dwFlags = flags;
    PlayerPetsFreeLists(Game(), player_);
}
} // namespace

namespace
{
// The hire path binds through the monster code: side, leader and row stats, experience that
// levels the hireling from its row, and a second hire that replaces the first unit.
TEST_F(MonsterNpcTest, AHiredMonsterFollowsItsPlayerLevelsFromItsRowAndASecondHireReplacesIt)
{
    HirelingOffer offer{};
    const HirelingRecord* row = HireRow(&offer);
    ASSERT_NE(row, nullptr);
    // The expected values at levels 9 and 10 are worked out from this row, which holds until the
    // next one starts at 13. If the table changed, these checks would fail here instead of in the
    // sums below.
    ASSERT_EQ(row->dwLevel, 8);
    const HirelingRecord* next = DataTblsGetHirelingRecord(0, 0, 13);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->dwLevel, 13);
    StatsSetUnitStat(player_, 12, 30, 0);
    const auto cubic = [&](std::int32_t level)
    {
        return static_cast<std::int32_t>(MonstersCubicLevelValue(static_cast<std::uint32_t>(level),
                                                                 static_cast<std::uint32_t>(row->dwExpPerLvl)));
    };
    // Five above the level 9 threshold, so that the check on stat 13 can tell experience kept from
    // the offer from experience reset to the start of the level.
    offer.experience = cubic(9) + 5;
    offer.life = 1; // the rolled values give way to the row's
    offer.strength = 1;
    Unit* first = Spawn(static_cast<std::uint32_t>(row->dwClass), 14, 14);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(NpcHireBindHireling(Game(), player_, first, &offer, 11, 22, 0), 1);

    // Every bit of the mask has to be set, hence the comparison with the whole mask and not with
    // 0.
    constexpr std::uint32_t kBound = UNITFLAG_HIRED | UNITFLAG_PET | 0x00020000 | 0x04000000;
    EXPECT_EQ(first->flags & kBound, kBound);
    EXPECT_EQ(StatsGetUnitAlignment(first), 2);
    EXPECT_EQ(AiGeneralGetTargetUnit(first), player_);
    EXPECT_EQ(first->targetList, player_->targetList);
    EXPECT_EQ(PlayerPetsFindPet(Game(), player_, PET_TYPE_HIRELING, 0), first);
    struct Case
    {
        std::int32_t stat;
        std::int64_t expected;
    };
    // Level 9 is one above the row's 8, so one level's growth is added, with the same divisors and
    // floors as for a hireling below its row.
    const Case atNine[] = {
        {12, 9},
        {13, cubic(9) + 5},
        {0, std::max<std::int64_t>(row->dwStr + row->dwStrPerLvl / 8, 10)},
        {7, std::max<std::int64_t>(std::int64_t{row->dwHp + row->dwHpPerLvl} << 8, 10240)},
        {31, std::max<std::int64_t>(row->dwDefense + row->dwDefPerLvl, 0)},
    };
    for (const Case& c : atNine)
        EXPECT_EQ(StatsGetUnitBaseStat(first, c.stat, 0), c.expected) << "stat " << c.stat;

    // Experience reaches level 10 through the combat code's hooks: the row's factor, then
    // the row's values for the new level.
    ASSERT_NE(CombatGetHooks().hirelingExpFactor, nullptr);
    EXPECT_EQ(CombatGetHooks().hirelingExpFactor(Game(), first), row->dwExpPerLvl);
    // The amount is half the gap between levels 9 and 10, plus one. Even with the 5 already over,
    // that falls short of level 10 for any gap above 12, so the result relies on the combat code
    // crediting more than the bare amount.
    SUnitDmgGiveHirelingExperience(Game(), player_, first, 9, (cubic(10) - cubic(9)) / 2 + 1);
    EXPECT_EQ(StatsGetUnitBaseStat(first, 12, 0), 10);
    // Two levels of growth are multiplied before the division: growth of 12 gives 24 / 8 = 3,
    // where rounding each level separately would give 2.
    EXPECT_EQ(StatsGetUnitBaseStat(first, 0, 0),
              std::max<std::int64_t>(row->dwStr + row->dwStrPerLvl * 2 / 8, 10));
    EXPECT_EQ(StatsGetUnitBaseStat(first, 30, 0), cubic(11));

    // A second hire: the first unit leaves, a room reference to it stays, one hireling is listed.
    const std::uint32_t firstId = first->unitId;
    // Room and id are read while the first unit still exists, because the second hire removes it.
    DungeonRoom* room = UnitsGetRoom(first);
    Unit* second = Spawn(static_cast<std::uint32_t>(row->dwClass), 16, 14);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(NpcHireBindHireling(Game(), player_, second, &offer, 12, 23, 0), 1);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, firstId), nullptr);
    // A room reference holds a type and an id, not a pointer, so it can outlast the unit it names.
    bool referenced = false;
    for (RoomUnitRef* r = DungeonGetRoomUnitRefs(room); r; r = r->next)
        referenced |= r->unitType == UNIT_MONSTER && r->unitId == firstId;
    EXPECT_TRUE(referenced);
    EXPECT_EQ(PlayerPetsFindPet(Game(), player_, PET_TYPE_HIRELING, 0), second);
    EXPECT_EQ(PlayerPetsGetList(player_, PET_TYPE_HIRELING)->count, 1);

    // A hireling that is no pet of a player has no factor.
    Unit* stray = Spawn(static_cast<std::uint32_t>(row->dwClass), 18, 14);
    EXPECT_EQ(CombatGetHooks().hirelingExpFactor(Game(), stray), -1);
    PlayerPetsFreeLists(Game(), player_);
}
// A hire tells the owner's client the hireling's main stats: its level, attributes, life,
// defence, experience, damage (the base plus the row's bonus) and resistances.
TEST_F(MonsterNpcTest, AHireQueuesTheHirelingsMainStatsForTheOwner)
{
    HirelingOffer offer{};
    const HirelingRecord* row = HireRow(&offer);
    ASSERT_NE(row, nullptr);
    Unit* h = Spawn(static_cast<std::uint32_t>(row->dwClass), 14, 14);
    ASSERT_NE(h, nullptr);
    // Drops whatever spawning queued on the unit, so the records read below come from the hire.
    SUnitMsgFreeQueued(h);
    ASSERT_EQ(NpcHireBindHireling(Game(), player_, h, &offer, 11, 22, 0), 1);
    // Keyed by stat, with the stat's id in the record's skill field. A stat queued twice keeps its
    // last value, and comparing whole maps also catches a stat that should not have been sent.
    std::map<std::uint32_t, std::uint32_t> sent;
    for (const SUnitMsgRecord* r = h->queuedMsgs; r; r = r->next)
        if (r->kind == SCMD_UNIT_STAT_BYTE)
            sent[r->skill] = r->value1;
    // Two readings of a stat: its base value and its current total. The table below says which of
    // them is sent; the two damage entries are sums of two base values, 21 with 23 and 22 with 24.
    const auto base = [&](std::int32_t s) { return static_cast<std::uint32_t>(StatsGetUnitBaseStat(h, s, 0)); };
    const auto now = [&](std::int32_t s) { return static_cast<std::uint32_t>(StatsGetUnitStat(h, s, 0)); };
    const std::map<std::uint32_t, std::uint32_t> expected = {{12, now(12)},
                                                             {0, now(0)},
                                                             {2, now(2)},
                                                             {7, base(7)},
                                                             {6, now(6)},
                                                             {31, base(31)},
                                                             {13, now(13)},
                                                             {30, now(30)},
                                                             {21, base(21) + base(23)},
                                                             {22, base(22) + base(24)},
                                                             {39, base(39)},
                                                             {41, base(41)},
                                                             {43, base(43)},
                                                             {45, base(45)}};
    EXPECT_EQ(sent, expected);
    // The expected map is read from the hireling itself, so this fixed number, the offer's level,
    // guards against both sides being wrong alike.
    EXPECT_EQ(sent[12], 9u);
    PlayerPetsFreeLists(Game(), player_);
}

// The owner's client hears of its hireling's life through the hireling's own record, with the
// throttle the party members share; a monster of nobody's is never reported. The hired monster
// has a think queued, though the hire code placed it with none.
TEST_F(MonsterNpcTest, AHiredMonsterThinksAndItsOwnerHearsOfItsLifeThrottledByItsOwnRecord)
{
    HirelingOffer offer{};
    const HirelingRecord* row = HireRow(&offer);
    ASSERT_NE(row, nullptr);
    // Placed as the hire code places it: in neutral, nothing queued.
    Unit* hired = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(row->dwClass), 14, 14, Game(),
                                  UnitsGetRoom(player_), SUNIT_CREATE_PLACE, MONMODE_NEUTRAL, 0);
    // Same class as the hired one but bound to nobody, so a difference between the two comes from
    // the hire and not from the class.
    Unit* stray = Spawn(static_cast<std::uint32_t>(row->dwClass), 16, 14);
    ASSERT_NE(hired, nullptr);
    ASSERT_NE(stray, nullptr);
    ASSERT_EQ(NpcHireBindHireling(Game(), player_, hired, &offer, 11, 22, 0), 1);
    EXPECT_EQ(AiIsFrozenMonster(Game(), hired), 0) << "a hired monster thinks";
    const std::int32_t max = StatsGetUnitStat(hired, 7, 0);
    ASSERT_GT(max, 0);
    // Empties the queue, asks for one update and returns the percentage that was sent, or -1 if
    // nothing was. Bytes 2 and 3 hold the percentage and 4 to 7 the unit's id, low byte first.
    const auto percentSent = [&](Unit* u) -> int
    {
        SCmdFreeBlocks(client_);
        SCmdSendPartyMemberUpdate(client_, u);
        int percent = -1;
        for (const auto& m : Queued(client_))
            if (m[0] == SCMD_PARTY_MEMBER_UPDATE)
            {
                EXPECT_EQ(m[1], 0) << "a monster";
                EXPECT_EQ(m[4] | m[5] << 8 | m[6] << 16 | m[7] << 24, static_cast<int>(u->unitId));
                percent = m[2] | m[3] << 8;
            }
        return percent;
    };
    struct Step
    {
        int percent;
        int sent; // -1: nothing
    };
    // Small moves wait for the seventh; a large one goes at once; an unchanged one never.
    const Step steps[] = {{100, 100}, {100, -1}, {96, -1}, {97, -1}, {96, -1}, {97, -1},
                          {96, -1},   {97, -1},  {96, 96}, {96, -1}, {60, 60}};
    // The steps share the hireling's record, so their order matters. After 100 is sent, the
    // repeated 100 does not count; 96 and 97 then take turns six times unsent and the seventh
    // change goes out. The drop from 96 to 60 is large enough to go at once.
    for (const Step& s : steps)
    {
        // Rounds up so that turning life back into a percentage by whole division gives the same
        // number. With a maximum of 10250, 97 percent is 9942.5: 9943 reads back as 97, but 9942
        // as 96. The product is taken in 64 bits so a large maximum cannot overflow.
        StatsSetUnitStat(hired, 6, static_cast<std::int32_t>((std::int64_t{max} * s.percent + 99) / 100), 0);
        EXPECT_EQ(percentSent(hired), s.sent) << "at " << s.percent;
    }
    // Both would be a first report, which for the hired monster went out at once, so the silence
    // is due to their having no owner and not to the throttle.
    EXPECT_EQ(percentSent(stray), -1);
    EXPECT_EQ(percentSent(npc_), -1);
    PlayerPetsFreeLists(Game(), player_);
}
} // namespace
