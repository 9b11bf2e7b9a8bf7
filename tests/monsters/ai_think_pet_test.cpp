// Summoned pets after their leader: the jump to a stored player once the leader link is gone,
// the jump when 81 or more away even beside an enemy, fighting when nearer, stepping near a
// standing leader, and a next think on every path.
#include "ai_think_fixture.h"

#include "server/pets/pets.h"

namespace
{
class AiThinkPetTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        AiThinkTest::SetUp();
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
        Row(0)->wAI = 67;
    }
    Unit* Pet(Unit* leader, int x, int y)
    {
        Unit* p = Spawn(0, x, y);
        EventRemoveUnitEvents(Game(), p, MONSTER_EVENT_AI, 0);
        SUnitSetAlignment(p, 2, 0);
        if (leader)
            AiGeneralSetTarget(Game(), p, leader->unitId, UNIT_PLAYER, 0, 0);
        return p;
    }
    void Think(Unit* p, Unit* target = nullptr)
    {
        const Case c{"", 67, false, {}, {}, 0, 0, AI_NO_DISTANCE};
        AiThinkContext context = Context(p, target, c);
        AiThink67(Game(), p, &context);
    }
};

TEST_F(AiThinkPetTest, APetWithoutItsLeaderLinkJumpsToTheStoredPlayerOrWaits)
{
    Unit* leader = Player(10, 20);
    PlayerPetsAllocLists(Game(), leader);
    for (const bool caster : {false, true})
    {
        SCOPED_TRACE(caster ? "caster" : "melee");
        Unit* p = Pet(leader, 60, 20);
        AiControlRecord* r = AiGeneralGetRecord(p);
        r->param[0] = caster ? 1 : 0;
        Think(p); // stores the leader
        EXPECT_EQ(r->param[2], static_cast<std::int32_t>(leader->unitId));
        AiGeneralSetTarget(Game(), p, AI_NO_ID, 0, 0, 0);
        MonsterSetMode(Game(), p, MONMODE_NEUTRAL, nullptr);
        Think(p);
        EXPECT_LE(AiGetUnitDistance(p, leader), 4);
        // The stored player gone: it waits 10 rather than never thinking again.
        r->param[2] = 0x7777;
        EventRemoveUnitEvents(Game(), p, MONSTER_EVENT_AI, 0);
        Think(p);
        EXPECT_EQ(FramesTo(p, MONSTER_EVENT_AI), 10);
        SUnitRemoveUnit(Game(), p);
    }
    PlayerPetsFreeLists(Game(), leader);
}

TEST_F(AiThinkPetTest, AnEnemyHoldsAPetOnlyWithinEightyOfItsLeader)
{
    Unit* leader = Player(10, 20);
    PlayerPetsAllocLists(Game(), leader);
    Unit* enemy = Spawn(0, 100, 22);
    // Nearer than 81 the enemy wins: the pet fights and is not moved.
    Unit* near = Pet(leader, 80, 20);
    EXPECT_EQ(AiPetChooseFollowKind(Game(), near, enemy, leader, 0, 0, 7), 0);
    EXPECT_EQ(UnitsGetX(near), 80);
    // 81 or more away it jumps to the leader, enemy or not.
    Unit* far = Pet(leader, 95, 20);
    ASSERT_GE(AiGetUnitDistance(far, leader), 81);
    EXPECT_EQ(AiPetChooseFollowKind(Game(), far, enemy, leader, 0, 0, 7), 1);
    EXPECT_LE(AiGetUnitDistance(far, leader), 4);
    // On top of a standing leader with no enemy in reach it steps near it.
    Unit* onTop = Pet(leader, 11, 20);
    EXPECT_EQ(AiPetChooseFollowKind(Game(), onTop, nullptr, leader, 0, 0, 7), 1);
    EXPECT_EQ(onTop->mode, MONMODE_WALK);
    PlayerPetsFreeLists(Game(), leader);
}

// Every think leaves the pet moving or with a next think, whatever its distance.
TEST_F(AiThinkPetTest, EveryThinkLeavesAPetMovingOrDue)
{
    Unit* leader = Player(10, 20);
    PlayerPetsAllocLists(Game(), leader);
    for (const int x : {11, 14, 30, 45, 70, 115})
        for (const std::int32_t kind : {0, 1})
        {
            Unit* p = Pet(leader, x, 24);
            AiGeneralGetRecord(p)->param[0] = kind;
            SeedSet(&p->seed, static_cast<std::uint32_t>(x * 7 + kind), 3);
            Think(p);
            const bool moving = p->mode == MONMODE_WALK || p->mode == MONMODE_RUN;
            EXPECT_TRUE(moving || FramesTo(p, MONSTER_EVENT_AI) > 0) << x << " " << kind << " mode " << p->mode;
            SUnitRemoveUnit(Game(), p);
        }
    PlayerPetsFreeLists(Game(), leader);
}
} // namespace
