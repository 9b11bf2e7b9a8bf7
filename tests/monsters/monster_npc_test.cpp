// NPC talk: the visitor list an NPC keeps, the commands that start and end a talk, and the
// NPCs and players those commands refuse.
#include <gtest/gtest.h>

#include "monster_fixture.h"
#include "monsters/monster_npc.h"
#include "proto/client_commands.h"
#include "proto/server_messages.h"
#include "server/clients.h"
#include "server/message_blocks.h"

namespace
{
constexpr std::uint32_t kCaravaneer = 150;

class MonsterNpcTest : public MonsterTest
{
  protected:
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
    int Talk(std::uint8_t id, Unit* npc)
    {
        return id == CCMD_INTERACT ? Run(player_, Target(id, UNIT_MONSTER, npc ? npc->unitId : 999))
                                   : Run(player_, Target(id, 0, npc ? npc->unitId : 999));
    }
    NpcVisitorList* List() { return MonsterAIGetVisitorList(npc_); }

    GameClient* client_ = nullptr;
    Unit* player_ = nullptr;
    Unit* npc_ = nullptr;
};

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
    EXPECT_EQ(MonsterAINpcHasVisitor(npc_, player_), 1) << "not in the list";
}

TEST_F(MonsterNpcTest, ABusyPlayerOrAGoneNpcGetsNoTalk)
{
    UnitsGetTypeData(player_)->busy = 1;
    EXPECT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
    UnitsGetTypeData(player_)->busy = 0;

    npc_->mode = MONMODE_DEAD;
    EXPECT_EQ(MonsterAIStartNpcTalk(Game(), player_, npc_, List(), 0), 0);
    npc_->mode = MONMODE_NEUTRAL;

    // A player removed in a talk leaves the list.
    ASSERT_EQ(Talk(CCMD_INTERACT, npc_), CCMD_DONE);
    ASSERT_EQ(MonsterAICountNpcVisitors(List()), 1);
    client_->playerUnit = nullptr;
    SUnitRemoveUnit(Game(), player_);
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
}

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
    DungeonAct other{};
    npc_->act = &other;
    EXPECT_EQ(Talk(CCMD_NPC_INIT, npc_), CCMD_OUT_OF_RANGE);
    npc_->act = own;
    EXPECT_EQ(MonsterAICountNpcVisitors(List()), 0);
}
} // namespace
