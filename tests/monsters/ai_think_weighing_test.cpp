// The brains that weigh their moves: the splitting boss and its copy, and the tactical fighter
// with its home point: scores, weighted picks, forced actions, splits and the home kept across
// states, and the target lists whose head is not a player.
#include "ai_think_memory.h"

#include <tuple>
#include <vector>

#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/game_tasks.h"

namespace
{
class AiThinkWeighingTest : public AiThinkMemoryTest
{
  protected:
    static AiCommandNode* Home(Unit* m) { return AiGeneralFindCommand(m, 10, 0); }
    Unit* Listed(int x, int y = 20)
    {
        Unit* p = Target(x, y);
        TargetsCreateList(Game(), p, 0);
        return p;
    }
};

TEST_F(AiThinkWeighingTest, ScoresAndWeightedPicks)
{
    const std::pair<std::int32_t, std::int32_t> totals[] = {{-22, -1}, {-21, 1}, {0, 1},   {21, 1},
                                                            {22, 1},   {44, 2},  {-44, -2}};
    for (auto [total, score] : totals)
        EXPECT_EQ(AiScoreFromTotal(total), score) << total;
    Unit* boss = Brain(135);
    const std::int32_t zero[16] = {};
    EXPECT_EQ(AiVathekPickWeighted(zero, boss), 1) << "all weights 0: action 1";
    std::int32_t only5[16] = {};
    only5[5] = 7;
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(AiVathekPickWeighted(only5, boss), 5);
    std::int32_t negative[16] = {};
    negative[3] = -5;
    EXPECT_EQ(AiVathekPickWeighted(negative, boss), 1) << "a total below 1 rolls 0";
    P(boss, 1) = 12;
    EXPECT_EQ(AiVathekChooseAction(Game(), boss, AiGeneralGetRecord(boss), nullptr, 0, 0, nullptr), 12)
        << "a forced action skips the scoring";
}

// A player in state 11 scores 400 more before the division by 22.
TEST_F(AiThinkWeighingTest, ThreatOfAMarkedTarget)
{
    Unit* boss = Brain(135);
    Unit* p = Target(80);
    const std::int32_t plain = AiVathekGetThreat(boss, p);
    StatesSetUnitState(p, 11, 1);
    EXPECT_NEAR(AiVathekGetThreat(boss, p) - plain, 400 / 22, 1) << plain;
}

// The boss splits once: a copy with a third of its life; no second split while the copy
// lives; the copy dies with its leader.
TEST_F(AiThinkWeighingTest, SplitsOnceAndTheCopyDiesWithItsLeader)
{
    if (!Row(570) || Row(570)->wAI != 140)
        GTEST_SKIP() << "no copy class of row 140";
    Unit* boss = Brain(135);
    StatsSetUnitStat(boss, 7, 300 << 8, 0);
    StatsSetUnitStat(boss, 6, 150 << 8, 0);
    // The game's seed comes from the clock; about one roll in a hundred puts the copy on the
    // boss's own spot, where nothing is placed: the first seed rolls that spot, the second a free one.
    boss->seed = Seed{66 * 2654435761u, 666};
    AiVathekDoAction(Game(), boss, AiGeneralGetRecord(boss), nullptr, 15, nullptr);
    EXPECT_EQ(P(boss, 2), 0) << "no copy on the boss's own spot";
    EXPECT_EQ(SUnitGetInteractUnit(Game(), boss), nullptr);
    boss->seed = Seed{2654435761u, 666};
    AiVathekDoAction(Game(), boss, AiGeneralGetRecord(boss), nullptr, 15, nullptr);
    ASSERT_EQ(P(boss, 2), 1) << "one split made";
    Unit* copy = SUnitGetInteractUnit(Game(), boss);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->classId, 570u);
    EXPECT_EQ(StatsGetUnitStat(copy, 7, 0), (300 << 8) / 3);
    EXPECT_EQ(StatsGetUnitStat(copy, 6, 0), (150 << 8) / 3);
    EXPECT_EQ(AiGeneralGetTargetUnit(copy), boss);
    EXPECT_EQ(FramesTo(boss, MONSTER_EVENT_AI), 5);
    AiVathekDoAction(Game(), boss, AiGeneralGetRecord(boss), nullptr, 15, nullptr);
    EXPECT_EQ(P(boss, 2), 1) << "no split while the copy lives";

    Unit* t = Target(70);
    Think(copy, t, 20);
    EXPECT_FALSE(SUnitIsDead(copy)) << "its leader lives";
    MonsterSetMode(Game(), boss, MONMODE_DEAD, nullptr);
    Think(copy, t, 20);
    EXPECT_TRUE(SUnitIsDead(copy)) << "its leader died";
}

// The boss thinks with its home and a target from the lists; a list headed by a monster is
// passed over, not a fatal check.
TEST_F(AiThinkWeighingTest, TargetListsAndTheHome)
{
    Unit* boss = Brain(135);
    Unit* stray = Brain(2, 70, 30, 1);
    Game()->targetLists[0] = new TargetNode{stray, 0, nullptr, nullptr};
    stray->targetList = 0;
    Unit* p = Listed(56);
    std::int32_t threat = -1, count = -1;
    EXPECT_EQ(AiVathekChooseTarget(Game(), boss, &threat, &count), p);
    EXPECT_EQ(count, 1) << "the monster's list was not weighed";
    std::int32_t score = -1;
    EXPECT_EQ(AiChooseTacticalTarget(Game(), boss, &score, &count, nullptr, AiFilterSameActNear), p);
    EXPECT_EQ(count, 1);
    Think(boss, nullptr, 0);
    ASSERT_NE(Home(boss), nullptr);
    EXPECT_EQ(Home(boss)->param[0], 50);
    EXPECT_EQ(Home(boss)->param[1], 20);
    EXPECT_GT(FramesTo(boss, MONSTER_EVENT_AI) + CountEvents(boss, MONSTER_EVENT_END), 0);
}

// The choice skips the line trace of a candidate that could not win with a free line; it must
// pick what scoring every candidate in full picks.
TEST_F(AiThinkWeighingTest, TargetChoiceMatchesAFullScoring)
{
    Unit* m = Brain(51);
    std::vector<Unit*> players;
    for (const auto& [x, y, life] : {std::tuple{58, 20, 100}, {90, 24, 10}, {20, 30, 100}, {110, 10, 15}})
    {
        Unit* p = Listed(x, y);
        StatsSetUnitStat(p, 7, 100 << 8, 0);
        StatsSetUnitStat(p, 6, life << 8, 0);
        players.push_back(p);
    }
    for (int y = 5; y < 35; ++y)
        CollisnSetMaskAt(RoomAt(70), 70, y, 0x4);
    for (int round = 0; round < 2; ++round)
    {
        Unit* full = nullptr;
        std::int32_t fullScore = 0, fullThreat = 0;
        Unit* fullBoss = nullptr;
        for (int list = 0; list < 8; ++list)
            if (TargetNode* head = Game()->targetLists[list])
            {
                if (const std::int32_t s = AiScoreTarget(m, head->unit, nullptr); s > fullScore)
                    full = head->unit, fullScore = s;
                if (const std::int32_t s = AiVathekGetThreat(m, head->unit); s > fullThreat)
                    fullBoss = head->unit, fullThreat = s;
            }
        std::int32_t score = 0, count = 0;
        EXPECT_EQ(AiChooseTacticalTarget(Game(), m, &score, &count, nullptr, AiFilterSameActNear), full);
        EXPECT_EQ(score, fullScore);
        EXPECT_EQ(AiVathekChooseTarget(Game(), m, &score, &count), fullBoss);
        EXPECT_EQ(score, fullThreat);
        StatesSetUnitState(players[3], 11, 1);
    }
}

// Row 51 takes its home at its first think and keeps it across a special state.
TEST_F(AiThinkWeighingTest, Row51KeepsItsHomeAcrossStates)
{
    Unit* m = Brain(51);
    Unit* p = Listed(53);
    Think(m, p, 3);
    ASSERT_NE(Home(m), nullptr);
    EXPECT_EQ(Home(m)->param[0], 50);
    AiSetSpecialState(Game(), m, AiGeneralGetRecord(m), 0);
    AiGeneralGetRecord(m)->specialState = 0;
    AiThinkContext context{AiGeneralGetRecord(m), p, 3, 0, Row(0), nullptr};
    AiSwitch51(Game(), m, &context);
    ASSERT_NE(Home(m), nullptr);
    EXPECT_EQ(Home(m)->param[0], 50);
    EXPECT_EQ(Home(m)->param[1], 20);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 1);
}

// Tactic 5 repeats through AiParam1 until the monster carries state 12, even when its skill
// does not start; without a target the monster mostly waits, and walks off a blocked spot.
TEST_F(AiThinkWeighingTest, Row51TacticFiveAndNoTarget)
{
    Unit* m = Brain(51);
    Unit* p = Listed(53);
    Row(0)->nSkill[0] = 1;
    P(m, 1) = 5;
    Think(m, p, 3);
    EXPECT_EQ(P(m, 1), 5) << "tactic 5 stores itself";
    StatesSetUnitState(m, 12, 1);
    Think(m, p, 3);
    EXPECT_EQ(P(m, 1), 0);
    EXPECT_FALSE(StatesHasState(m, 12));
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 2);

    int waits = 0;
    for (int k = 0; k < 20; ++k)
        waits += AiChooseTactic(Game(), AiGeneralGetRecord(m), m, nullptr, 0, 0, nullptr) == 11;
    EXPECT_GE(waits, 19) << "one in a thousand starts mode 11";
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            CollisnSetMaskAt(RoomAt(50 + dx), 50 + dx, 20 + dy, 0x40);
    EXPECT_EQ(AiChooseTactic(Game(), AiGeneralGetRecord(m), m, nullptr, 0, 0, nullptr), 16);
}
} // namespace
