// Monster events (the state-1 filter, regeneration, re-arming the AI) and combat stats (the
// difficulty and party scaling, element slots, critical hits, life in 128ths).
#include "monster_fixture.h"

#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"

namespace
{
// Drives single monsters through the event and combat code and compares the stats, modes and
// queued events they end with against worked values. The event tests call MonsterModeRunEvent or
// MonsterRearmAi directly, so each step runs at a chosen moment. The combat tests mostly edit the
// loaded row of class 0 and then act on a monster of that class. In the first test a counter
// stands in for the AI handler, which the fixture's TearDown removes again.
int gAiRuns = 0;
void sCountAi(SGAMEDATA*, Unit*, std::uint32_t, std::uint32_t) { ++gAiRuns; }

class MonsterEventsTest : public MonsterTest
{
};

TEST_F(MonsterEventsTest, State1SkipsAiAndModeEventsButStillRegenerates)
{
    gAiRuns = 0;
    ASSERT_EQ(MonstersSetEventHandler(MONSTER_EVENT_AI, sCountAi), 1);
    EXPECT_EQ(MonstersSetEventHandler(MONSTER_EVENT_FRAME, sCountAi), 0) << "the library's own slots stay";
    EXPECT_EQ(MonstersSetEventHandler(MONSTER_EVENT_TYPES, sCountAi), 0);
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    const std::int32_t full = 100 << 8;
    StatsSetUnitStat(m, kStatMaxLife, full, 0);
    StatsSetUnitStat(m, kStatLifeRegen, 256, 0);
    // Life and regeneration are in 256ths of a point: the monster starts 10 points short, and the
    // one direct event below leaves it 9 short.
    StatsSetUnitStat(m, kStatLife, full - 10 * 256, 0);
    StatesSetUnitState(m, 1, 1);
    MonsterModeRunEvent(Game(), m, MONSTER_EVENT_AI, 0, 0);
    EXPECT_EQ(gAiRuns, 0);
    MonsterModeRunEvent(Game(), m, MONSTER_EVENT_REGENERATE, 0, 0);
    EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), full - 9 * 256);
    Frames(20); // the life event goes on each frame until life is full, then stops
    EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), full);
    EXPECT_EQ(CountEvents(m, MONSTER_EVENT_REGENERATE), 0);
    // With the state gone the same call reaches the handler. A total of exactly 1 also shows that
    // no AI event got through during the twenty frames above.
    StatesSetUnitState(m, 1, 0);
    MonsterModeRunEvent(Game(), m, MONSTER_EVENT_AI, 0, 0);
    EXPECT_EQ(gAiRuns, 1);
}

TEST_F(MonsterEventsTest, APoisonedMonsterInTownKeepsItsLifeAndOutsideDies)
{
    SetRoomLevel(0, 1); // the first act's town
    SetRoomLevel(1, 2);
    struct Case
    {
        int room;
        std::int32_t life, after;
        std::uint32_t mode;
    } cases[] = {
        {0, 0, 0, MONMODE_NEUTRAL},     // no life in town: kept at 0, alive
        {0, 300, 300, MONMODE_NEUTRAL}, // town: a loss does not run
        {1, 300, 0, MONMODE_DEATH},     // outside: below 1 life the monster dies
        {1, 200, 200, MONMODE_NEUTRAL}, // already below 1 life: nothing more
    };
    for (const Case& c : cases)
    {
        Unit* m = Spawn(0, c.room * kRoomSize + 10, 10);
        ASSERT_NE(m, nullptr);
        // The loss of 300 is a little over one point (256). Outside, 300 - 300 leaves less than a
        // point, so the monster dies; 200 starts below 256 and nothing changes.
        StatsSetUnitStat(m, kStatLifeRegen, -300, 0);
        StatsSetUnitStat(m, kStatLife, c.life, 0);
        MonsterModeRunEvent(Game(), m, MONSTER_EVENT_REGENERATE, 0, 0);
        EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), c.after) << c.room << " " << c.life;
        EXPECT_EQ(m->mode, c.mode) << c.room << " " << c.life;
    }
}

TEST_F(MonsterEventsTest, RearmingTwiceInAFrameLeavesOneAiEventAndSkipsWalkers)
{
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    MonsterRearmAi(Game(), m);
    MonsterRearmAi(Game(), m);
    EXPECT_EQ(CountEvents(m, MONSTER_EVENT_AI), 1);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 2);
    // For a walker the call does more than add nothing: it also drops the event already queued, so
    // the count goes from 1 to 0.
    m->mode = MONMODE_WALK;
    MonsterRearmAi(Game(), m);
    EXPECT_EQ(CountEvents(m, MONSTER_EVENT_AI), 0) << "a walker thinks at its walk's end";
    Row(0)->nBaseId = 118; // a base class that thinks in any mode
    MonsterRearmAi(Game(), m);
    MonsterRearmAi(Game(), m);
    EXPECT_EQ(CountEvents(m, MONSTER_EVENT_AI), 1);
    // The base class is still 118, so this shows that the dead mode wins over thinking in any
    // mode.
    m->mode = MONMODE_DEAD;
    MonsterRearmAi(Game(), m);
    EXPECT_EQ(CountEvents(m, MONSTER_EVENT_AI), 0);
}

class MonsterCombatTest : public MonsterTest
{
  protected:
    // Class 0 with its own values (noRatio) in every difficulty column.
    MonStatsRecord* Shape(std::int16_t minD, std::int16_t maxD, std::int16_t rating)
    {
        MonStatsRecord* row = Row(0);
        row->dwFlags |= MONSTATS_FLAG_NORATIO;
        row->nAlign = 0;
        for (int d = 0; d < 3; ++d)
        {
            row->nA1MinD[d] = minD;
            row->nA1MaxD[d] = maxD;
            row->nA1TH[d] = rating;
        }
        return row;
    }
    std::int32_t S(Unit* m, std::int32_t stat) { return StatsGetUnitStat(m, stat, 0); }
};

TEST_F(MonsterCombatTest, DifficultyAndPartyScaling)
{
    Shape(6, 12, 30);
    struct Case
    {
        const char* name;
        std::uint32_t expansion;
        std::uint8_t difficulty;
        std::uint32_t players;
        std::int32_t minD, maxD, rating;
    } cases[] = {
        {"classic difficulty 1", 0, 1, 1, 10, 20, 20},
        {"expansion, 3 players", 1, 1, 3, 6, 13, 33},
        {"single player, difficulty 0", 1, 0, 1, 6, 12, 30},
        {"expansion, difficulty 0 has no party bonus", 1, 0, 3, 6, 12, 30},
    };
    // Three players give a bonus of (3 - 1) * 8 = 16, taken in 128ths and rounded down: 6 stays 6
    // (6.75), 12 becomes 13 and 30 becomes 33. The classic case does not end with the row's own 6,
    // 12 and 30.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game()->expansion = c.expansion;
        Game()->difficulty = c.difficulty;
        Game()->clientCount = c.players;
        Unit* m = Spawn(0);
        ASSERT_NE(m, nullptr);
        MonsterSetAttackStats(m, MONMODE_ATTACK1);
        EXPECT_EQ(S(m, kStatMinDamage), c.minD);
        EXPECT_EQ(S(m, kStatMaxDamage), c.maxD);
        EXPECT_EQ(S(m, kStatAttackRating), c.rating);
        SUnitRemoveUnit(Game(), m);
    }
    // Up to 8 players the bonus is 8 for each one past the first; the ninth adds nothing and the
    // tenth adds 8 again.
    const std::pair<std::int32_t, std::int32_t> party[] = {{1, 0}, {2, 8}, {8, 56}, {9, 56}, {10, 64}};
    for (auto [players, bonus] : party)
        EXPECT_EQ(MonsterGetPartyBonus(players), bonus) << players;
}

TEST_F(MonsterCombatTest, ElementSlotsByChanceAndPoisonScaling)
{
    MonStatsRecord* row = Shape(1, 2, 3);
    row->nElMode[0] = MONMODE_ATTACK1;
    row->nElType[0] = 5; // poison
    for (int d = 0; d < 3; ++d)
    {
        row->nElMinD[0][d] = 4;
        row->nElMaxD[0][d] = 8;
        row->nElDur[0][d] = 50;
    }
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    // The chance of 100 comes first, so the pass at 0 also shows that the earlier element stats
    // are taken off. Twenty rounds on one monster show that repeated calls do not add up.
    for (std::uint8_t pct : {100, 0})
    {
        row->nElPct[0][0] = pct;
        for (int round = 0; round < 20; ++round)
        {
            MonsterSetAttackStats(m, MONMODE_ATTACK1);
            // The slot's 4, 8 and 50 come out as 40, 80 and 100: poison damage is multiplied by
            // ten, its duration by two.
            EXPECT_EQ(S(m, 57), pct ? 40 : 0) << int{pct};
            EXPECT_EQ(S(m, 58), pct ? 80 : 0);
            EXPECT_EQ(S(m, 59), pct ? 100 : 0);
        }
    }
    // A chance of 100 rules out a failed roll, so the 0 below comes from the mode not matching.
    row->nElPct[0][0] = 100;
    MonsterSetAttackStats(m, MONMODE_ATTACK2);
    EXPECT_EQ(S(m, 57), 0) << "the slot belongs to another mode";
}

TEST_F(MonsterCombatTest, CriticalHitsDoubleTheRecordAndMarkIt)
{
    MonStatsRecord* row = Row(0);
    Unit* m = Spawn(0);
    Unit* player = Player(12, 10);
    // One record goes through all four calls, so the results build on each other: physical is 100,
    // 200, 400 and 400.
    DamageRecord record{};
    record.physical = 100;
    record.fire = 7;
    record.poison = 9;
    row->nCrit = 0;
    MonsterRollDoubleDamage(m, player, &record);
    EXPECT_EQ(record.physical, 100);
    row->nCrit = 100;
    MonsterRollDoubleDamage(m, player, &record);
    EXPECT_EQ(record.physical, 200);
    EXPECT_EQ(record.fire, 14);
    EXPECT_EQ(record.poison, 9) << "poison is not among the doubled fields";
    EXPECT_EQ(record.hitClass & 0xF0, 0x10);
    MonsterRollDoubleDamage(m, player, &record); // already marked: the overlay instead
    EXPECT_EQ(record.hitClass & 0xF0, 0x10);
    EXPECT_EQ(record.physical, 400);
    MonsterRollDoubleDamage(player, m, &record); // a player attacker rolls nothing here
    EXPECT_EQ(record.physical, 400);
}

TEST_F(MonsterCombatTest, LifeIn128ths)
{
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    // Life times 128 over the maximum, rounded down: 1 of 3 points gives 42. A maximum of 0 has no
    // ratio and counts as full, as does the null unit below.
    const std::tuple<std::int32_t, std::int32_t, std::uint32_t> cases[] = {{50 << 8, 100 << 8, 64},
                                                                           {100 << 8, 100 << 8, 128},
                                                                           {5 << 8, 0, 128},
                                                                           {0, 100 << 8, 0},
                                                                           {1 << 8, 3 << 8, 42}};
    for (auto [life, maximum, expected] : cases)
    {
        StatsSetUnitStat(m, kStatMaxLife, maximum, 0);
        StatsSetUnitStat(m, kStatLife, life, 0);
        EXPECT_EQ(MonsterGetLifeIn128ths(m), expected) << life << "/" << maximum;
    }
    EXPECT_EQ(MonsterGetLifeIn128ths(nullptr), 128u);
}
} // namespace
