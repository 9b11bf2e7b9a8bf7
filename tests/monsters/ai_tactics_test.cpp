// Distances, the tactics' waits, the random border point, keeping a distance, the move
// parameters, move flag 0x4 (the one way a tactic leaves a monster without an AI event),
// the dying monster a wait must not stand up, and the overhead text both ways.
#include "monster_fixture.h"

#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_util.h"
#include "proto/server_messages.h"
#include "server/clients.h"
#include "tables/chat_text.h"
#include "tables/monsters/monster_looks.h"

namespace
{
// Calls the distance measures and the tactics directly and checks what they return or leave
// behind: the mode, the frames to the next AI event, the move request, the queued messages. Still
// supplies a monster whose own AI event is gone, so an event found afterwards comes from the calls
// under test. FramesTo gives -1 when no such event is queued, and a living monster in that state
// is what AiCountFrozenMonsters counts.
class AiTacticsTest : public MonsterTest
{
  protected:
    Unit* Still(int x = 50, int y = 20)
    {
        Unit* m = Spawn(0, x, y);
        if (m)
            EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        return m;
    }
    MoveRequestRecord* Request(Unit* m) { return MonsterGetData(m)->moveRequest; }
};

TEST_F(AiTacticsTest, DistanceMeasures)
{
    // The longer axis plus half the shorter, signs dropped: 10 + 6 / 2 = 13.
    EXPECT_EQ(AiOctagonalDistance(10, 6), 13);
    EXPECT_EQ(AiOctagonalDistance(-6, 10), 13);
    EXPECT_EQ(AiOctagonalDistance(0, 0), 0);
    auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
    looks->nSizeX = 2;
    looks->nSizeY = 2;
    Unit* m = Still(10, 10);
    Unit* p = Player(20, 10);
    ASSERT_EQ(UnitsGetSizeX(m), 2);
    // 10 apart less the size of 2. The measure to a point below takes nothing off: 10 + 6 / 2 =
    // 13.
    EXPECT_EQ(AiGetUnitDistance(m, p), 8) << "reduced by the first unit's size";
    EXPECT_EQ(AiGetDistanceToXY(m, 20, 16), 13);
    // 2 / 2 + 1 = 2 comes off x, 10 to 8; y is already 0 and stays there.
    EXPECT_EQ(AiGetEdgeDistanceToXY(m, 20, 10), 8) << "size / 2 + 1 off each axis";
    EXPECT_EQ(AiGetSquaredDistance(m, p), 100);
    EXPECT_EQ(AiGetDistanceToPoint(nullptr, 0, 0), -1);
    // The side lines of the clear-path test.
    for (auto [d, w] : {std::pair{0, 2}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {24, 4}, {25, 3}, {30, 3}})
        EXPECT_EQ(AiClearPathWidth(d), w) << d;
}

TEST_F(AiTacticsTest, WaitsAndThinkingWithin)
{
    Unit* m = Still();
    // A wait of 0 still lands on the next frame, not the current one.
    AiTaticsIdle(Game(), m, 0);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 1);
    AiTaticsIdle(Game(), m, 3);
    // The result is the absolute frame of the event that stands. One due in 3 frames is within the
    // limit of 5 and is kept; the one due in 8 below is pulled in to 5.
    EXPECT_EQ(AiTaticsThinkWithin(Game(), m, 5), Now() + 3) << "the earlier event stays";
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 3);
    AiTaticsIdle(Game(), m, 8);
    EXPECT_EQ(AiTaticsThinkWithin(Game(), m, 5), Now() + 5);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 5);
    AiTaticsStartModeOnUnit(Game(), m, MONMODE_ATTACK1, Player(52, 20));
    ASSERT_EQ(m->mode, MONMODE_ATTACK1);
    AiTaticsStopAndIdle(Game(), m, 7);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 7);
}

TEST_F(AiTacticsTest, AWaitLeavesADyingMonsterDying)
{
    Unit* m = Still();
    SUnitDmgKillUnit(Game(), m, nullptr, 0);
    ASSERT_TRUE(m->mode == MONMODE_DEATH || m->mode == MONMODE_DEAD);
    // The kill may leave either of two modes, so the one found is kept for the comparison.
    const std::uint32_t mode = m->mode;
    AiTaticsStopAndIdle(Game(), m, 10);
    EXPECT_EQ(m->mode, mode);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), -1);
}

TEST_F(AiTacticsTest, TheRandomPointLiesOnTheSquaresBorder)
{
    Unit* m = Still();
    for (std::int32_t r : {1, 3, 4, 7})
        for (int i = 0; i < 40; ++i)
        {
            std::int32_t x = 0, y = 0;
            AiTaticsRandomBorderPoint(m, r, &x, &y);
            // x and y are offsets from the monster. With r = 3, (3, -1) lies on the border and (2,
            // 2) inside it.
            EXPECT_EQ(std::max(std::abs(x), std::abs(y)), r);
        }
    std::int32_t x = 9, y = 9;
    AiTaticsRandomBorderPoint(m, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Radius 0 aims at its own spot: no path, so no walk.
    EXPECT_EQ(AiTaticsWalkRandomly(Game(), m, 0), 0);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(AiTaticsWalkRandomly(Game(), m, 4), 1);
    EXPECT_EQ(m->mode, MONMODE_WALK);
}

TEST_F(AiTacticsTest, KeepingADistance)
{
    // Size 0 keeps the monster's own size out of the distance, so the cases can be reckoned from
    // bare coordinates.
    const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx))->nSizeX = 0;
    Unit* m = Still(50, 20);
    ASSERT_EQ(UnitsGetSizeX(m), 0);
    struct Case
    {
        int ox, oy, maxStep, wanted, x, y;
    };
    // The monster stands at (50, 20). In the fourth case it is 4 from the unit and wants 10; it
    // ends at x 45, which is 9 away. In the last it moves 2 on both axes, which the octagonal
    // measure counts as 2 + 2 / 2 = 3, the largest step allowed.
    const Case cases[] = {
        {50, 20, 100, 5, 50, 20}, // same spot: moves of 3 each, but no direction
        {60, 20, 12, 0, 60, 20},  // straight in
        {60, 20, 4, 0, 54, 20},   // at most 4
        {54, 20, 12, 10, 45, 20}, // too near: away, the step spread over both axes
        {56, 26, 3, 0, 52, 22},   // diagonal: the moves grow until they make the step
    };
    for (const Case& c : cases)
    {
        Unit* o = Player(c.ox, c.oy);
        std::int32_t x = 0, y = 0;
        AiTaticsKeepDistancePoint(m, o, c.maxStep, c.wanted, &x, &y);
        EXPECT_EQ(x, c.x) << c.ox << "," << c.oy;
        EXPECT_EQ(y, c.y) << c.ox << "," << c.oy;
        SUnitRemoveUnit(Game(), o);
    }
}

TEST_F(AiTacticsTest, MoveParametersHoldTheSpeedWithinRange)
{
    Unit* m = Still();
    // 127 is cut to 126 and 200 to 77. The lowest 16-bit value, below, becomes -126, so the speed
    // limit is the same on both sides of zero.
    AiTaticsSetMoveParams(m, 1, 127, 200);
    EXPECT_EQ(Request(m)->pathTypeOverride, 7u);
    EXPECT_EQ(Request(m)->speedOverride, 126);
    EXPECT_EQ(Request(m)->stepLimitOverride, 77);
    AiTaticsSetMoveParams(m, 0, -32768, 0);
    EXPECT_EQ(Request(m)->speedOverride, -126);
    EXPECT_EQ(Request(m)->pathTypeOverride, 7u) << "zero leaves a value alone";
    AiTaticsSetMoveParams(nullptr, 1, 1, 1);
}

TEST_F(AiTacticsTest, OnlyMoveFlagFourLeavesAMonsterWithoutAnAiEvent)
{
    Unit* m = Still();
    // A walk to its own spot has no path, so the mode does not start.
    EXPECT_EQ(AiTaticsMoveToXY(Game(), m, 50, 20), 0);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_GT(FramesTo(m, MONSTER_EVENT_AI), 0) << "the refused start fell back to neutral and queued one";
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    // This variant removes the event that the refused walk above had queued and puts nothing in
    // its place.
    EXPECT_EQ(AiTaticsTryWalkToXY(Game(), m, 50, 20), 0);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), -1);
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 1) << "the caller must decide what comes next";
    // Flag 0x2 wanders instead and reports success; 0x1 asks for sight at the next search.
    EXPECT_EQ(AiTaticsMove(Game(), m, nullptr, MONMODE_WALK, 50, 20, 1, AI_MOVE_WANDER | AI_MOVE_NEED_LINE), 1);
    EXPECT_TRUE(AiTestFlag(AiGeneralGetRecord(m), AI_FLAG_NEED_SIGHT));
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
}

TEST_F(AiTacticsTest, ARunInStateSixtyIsAWalk)
{
    Unit* m = Still();
    Unit* p = Player(60, 20);
    StatesSetUnitState(m, 60, 1);
    // Overrides are set beforehand so that the run has something to clear.
    AiTaticsSetMoveParams(m, 13, 50, 0);
    EXPECT_NE(AiTaticsRunToUnit(Game(), m, p), 0);
    EXPECT_EQ(m->mode, MONMODE_WALK);
    EXPECT_EQ(Request(m)->appliedSpeed, 0u) << "the run's overrides are cleared first";
}

TEST_F(AiTacticsTest, WalkingAwayGoesToTheFarSide)
{
    Unit* m = Still(50, 20);
    Unit* p = Player(52, 18);
    EXPECT_NE(AiTaticsWalkAwayFromUnit(Game(), m, p, 4, 0), 0);
    EXPECT_EQ(m->mode, MONMODE_WALK);
    EXPECT_EQ(AiTaticsWalkAwayFromUnit(Game(), m, nullptr, 4, 0), 0);
}

TEST_F(AiTacticsTest, OverheadTextToAPlayerOrOverTheMonster)
{
    GameClient* c = Client(1);
    ASSERT_NE(c, nullptr);
    c->state = CLIENT_IN_GAME;
    Unit* p = Player(55, 20);
    c->playerUnit = p;
    Unit* m = Still();
    AiTaticsShowOverheadText(Game(), m, p, 0, 1);
    AiTaticsShowOverheadText(Game(), m, p, 4321, 1);
    std::vector<std::vector<std::uint8_t>> texts;
    for (const auto& msg : Queued(c))
        if (msg[0] == SCMD_OVERHEAD_TEXT)
            texts.push_back(msg);
    ASSERT_EQ(texts.size(), 1u) << "string 0 shows nothing";
    const auto& t = texts[0];
    ASSERT_EQ(t.size(), static_cast<std::size_t>(SCMD_OVERHEAD_TEXT_SIZE));
    EXPECT_EQ(t[1], UNIT_MONSTER);
    // The id is little-endian. Its top byte is widened to unsigned first, because a byte of 128 or
    // more shifted by 24 would not fit an int.
    EXPECT_EQ(t[2] | t[3] << 8 | t[4] << 16 | static_cast<std::uint32_t>(t[5]) << 24, m->unitId);
    EXPECT_EQ(t[6], 1);
    EXPECT_EQ(t[8], 3);
    EXPECT_EQ(t[10] | t[11] << 8, 4321);
    // Text sent to a player leaves the monster's own text unset. Without a player, below, the text
    // is held on the monster, here as the number in decimal.
    EXPECT_EQ(m->chatText, nullptr);

    AiTaticsShowOverheadText(Game(), m, nullptr, 77, 0);
    ASSERT_NE(m->chatText, nullptr);
    char text[CHAT_TEXT_SIZE];
    EXPECT_STREQ(ChatCopyText(reinterpret_cast<ChatText*>(m->chatText), text), "77");
    EXPECT_GT(FramesTo(m, MONSTER_EVENT_TEXT), 0);
    AiTaticsShowOverheadText(Game(), m, nullptr, 78, 0);
    EXPECT_STREQ(ChatCopyText(reinterpret_cast<ChatText*>(m->chatText), text), "78") << "replaces the text";
}
} // namespace
