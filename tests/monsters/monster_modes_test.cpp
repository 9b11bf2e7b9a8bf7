// Monster modes: the table and its class overrides, the path of a change and its retry,
// the AI event neutral keeps, LastMode, the chained ends of class 403, the extra missiles
// of base class 63, death, and a change that meets a deferred death.
#include "monster_fixture.h"

#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "server/combat/combat_hooks.h"
#include "server/server_units.h"
#include "server/unit_messages.h"

namespace
{
class MonsterModesTest : public MonsterTest
{
  protected:
    std::int32_t Apply(Unit* m, std::uint32_t mode, Unit* target = nullptr, std::uint32_t x = 0,
                       std::uint32_t y = 0)
    {
        MonsterModeChange change{};
        EXPECT_EQ(MonsterModePrepareChange(m, mode, &change), 1);
        change.targetUnit = target;
        change.x = x;
        change.y = y;
        return MonsterModeApplyChange(Game(), &change, 1);
    }
    // Runs frames until the monster's mode is the one given or the frames run out.
    bool RunUntilMode(Unit* m, std::uint32_t mode, int frames)
    {
        for (int i = 0; i < frames && m->mode != mode; ++i)
            Frames(1);
        return m->mode == mode;
    }
};

TEST_F(MonsterModesTest, ModeRowsWithTheClassOverrides)
{
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    struct Case
    {
        std::uint32_t cls;
        std::uint32_t mode;
        int row;
    } cases[] = {
        {0, MONMODE_DEATH, 4},     {0, MONMODE_RUN, 19},      {243, MONMODE_SKILL4, 0},  {333, MONMODE_SKILL3, 1},
        {705, MONMODE_SKILL1, 12}, {403, MONMODE_ATTACK2, 2}, {403, MONMODE_SKILL2, 3},  {403, MONMODE_CAST, 11},
        {417, MONMODE_SKILL4, 20}, {543, MONMODE_SKILL3, 11}, {709, MONMODE_SKILL3, 11}, {709, MONMODE_SKILL4, 15},
    };
    MonStatsRecord* row = Row(0);
    row->nSplGetModeChart = 1;
    for (const Case& c : cases)
    {
        m->classId = c.cls; // the overrides go by class id; the row stays the one read
        EXPECT_EQ(MonsterGetModeRowIndex(m, c.mode), c.row) << c.cls << " mode " << c.mode;
    }
    row->nSplGetModeChart = 0;
    m->classId = 403;
    EXPECT_EQ(MonsterGetModeRowIndex(m, MONMODE_ATTACK1), 8) << "without SplGetModeChart no override";
    EXPECT_EQ(MonsterGetModeRowIndex(m, 16), -1);
    m->classId = 0;
    EXPECT_EQ(MonsterGetModeRow(nullptr, 1), nullptr);
    MonsterModeChange change{};
    EXPECT_EQ(MonsterModePrepareChange(m, 16, &change), 0) << "a mode past the table is refused";
}

TEST_F(MonsterModesTest, AWalkToAnUnreachablePointRetriesThenStandsWithItsAiEvent)
{
    struct Case
    {
        std::uint8_t aidel;
        bool slowed;
        std::int32_t frames;
    } cases[] = {{8, false, 8}, {0, false, 15}, {8, true, 45}};
    for (const Case& c : cases)
    {
        Row(0)->nAiDel[0] = Row(0)->nAiDel[1] = Row(0)->nAiDel[2] = c.aidel;
        Unit* m = Spawn(0);
        ASSERT_NE(m, nullptr);
        MonsterRemoveAiEvents(Game(), m);
        if (c.slowed)
            StatesSetUnitState(m, MONSTER_STATE_SLOWED_AI, 1);
        EXPECT_EQ(Apply(m, MONMODE_WALK, nullptr, 5000, 5000), 0);
        EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
        EXPECT_EQ(PathGetType(UnitsGetPath(m)), MONSTER_PATH_RETRY_TYPE);
        EXPECT_EQ(Data(m)->moveRequest->targetMark, -1);
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), c.frames) << int{c.aidel} << " " << c.slowed;
        // A second refused walk keeps the event already queued.
        Frames(1);
        Apply(m, MONMODE_WALK, nullptr, 5000, 5000);
        EXPECT_EQ(CountEvents(m, MONSTER_EVENT_AI), 1);
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(MonsterModesTest, AWalkWithAPathGoesAndEndsByThinking)
{
    MonstersSetEventHandler(MONSTER_EVENT_AI, nullptr); // no brain stops the walk midway
    Unit* m = Spawn(0, 10, 10);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Apply(m, MONMODE_WALK, nullptr, 16, 10), 1);
    EXPECT_EQ(m->mode, MONMODE_WALK);
    EXPECT_GT(PathGetPointCount(UnitsGetPath(m)), 0);
    ASSERT_TRUE(RunUntilMode(m, MONMODE_NEUTRAL, 400));
    EXPECT_GT(UnitsGetX(m), 12);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI) <= 1, true) << "the walk's end thinks at once";
}

TEST_F(MonsterModesTest, LastModeKeepsTheHitThatStartedNoGetHit)
{
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MonsterGetLastMode(m), MONSTER_LAST_MODE_UNSET);
    const CombatHooks& h = CombatGetHooks();
    ASSERT_NE(h.setHitReaction, nullptr);
    h.setHitReaction(m, MONSTER_HIT_WITHOUT_GET_HIT);
    EXPECT_EQ(MonsterGetLastMode(m), 19u);
    Apply(m, MONMODE_ATTACK1, Player(12, 10));
    EXPECT_EQ(MonsterGetLastMode(m), 19u) << "leaving neutral keeps it";
    Apply(m, MONMODE_NEUTRAL);
    EXPECT_EQ(MonsterGetLastMode(m), 3u) << "the next change from a non-neutral mode records get hit";
    Apply(m, MONMODE_BLOCK);
    Apply(m, MONMODE_NEUTRAL);
    EXPECT_EQ(MonsterGetLastMode(m), 6u);
}

TEST_F(MonsterModesTest, Class403EndsIntoSkill1AndThinksAtOnce)
{
    Row(0)->nSplGetModeChart = 1;
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    Unit* player = Player(11, 10);
    Apply(m, MONMODE_ATTACK1, player);
    ASSERT_EQ(m->mode, MONMODE_ATTACK1);
    // The overrides go by class id (the row stays the one read); the ends are called as the
    // wheel calls them, since the class's animations are not in the sample.
    m->classId = 403;
    for (int round = 0; round < 2; ++round)
    {
        MonsterRemoveAiEvents(Game(), m);
        MonsterModeRunEndEvent(Game(), m, 0, 0);
        EXPECT_EQ(m->mode, MONMODE_SKILL1) << round;
        EXPECT_LE(FramesTo(m, MONSTER_EVENT_AI), 1) << round; // now: it runs next frame
        EXPECT_EQ(SUnitGetActionTarget(Game(), m), player) << round;
    }
    m->classId = 0;
}

struct Shot
{
    std::int32_t missile, level, x, y;
};
std::vector<Shot>* gShots = nullptr;
int sFire(SGAMEDATA*, Unit*, std::int32_t missile, std::int32_t level, std::int32_t x, std::int32_t y, Unit*)
{
    gShots->push_back({missile, level, x, y});
    return 1;
}

TEST_F(MonsterModesTest, BaseClass63FiresItsExtraCopiesTowardSeededPoints)
{
    std::vector<Shot> shots;
    gShots = &shots;
    MonsterSkillHooks hooks{};
    hooks.fireMissile = sFire;
    MonstersSetSkillHooks(&hooks);
    MonStatsRecord* row = Row(0);
    row->wMissile[0] = 7; // A1
    for (std::int16_t copies : {3, 0})
    {
        shots.clear();
        row->nBaseId = 63;
        row->nAiParam[2][0] = row->nAiParam[2][1] = row->nAiParam[2][2] = copies;
        Unit* m = Spawn(0, 10, 10);
        ASSERT_NE(m, nullptr);
        m->mode = MONMODE_ATTACK1;
        PathSetTarget(UnitsGetPath(m), 20, 30);
        EXPECT_EQ(MonsterFireModeMissiles(Game(), m, 0), 1);
        ASSERT_EQ(shots.size(), static_cast<std::size_t>(1 + copies));
        EXPECT_EQ(shots[0].missile, 7);
        Seed seed{};
        SeedSet(&seed, 0x2F6B1D39, m->unitId);
        std::int32_t ox = 5, oy = 5;
        for (int i = 1; i <= copies; ++i)
        {
            if (SeedStep(&seed) & 1)
                ox = -ox;
            if (SeedStep(&seed) & 1)
                oy = -oy;
            EXPECT_EQ(shots[i].level, 1);
            EXPECT_EQ(shots[i].x, 20 + ox) << i;
            EXPECT_EQ(shots[i].y, 30 + oy) << i;
        }
        SUnitRemoveUnit(Game(), m);
    }
    gShots = nullptr;
}

TEST_F(MonsterModesTest, AMonsterWithoutSkillCodeOrMissileStrikesItsTargetAtTheActionFrame)
{
    MonStatsRecord* row = Row(0);
    row->dwFlags |= MONSTATS_FLAG_NORATIO;
    for (int d = 0; d < 3; ++d)
    {
        row->nA1TH[d] = 30000; // hits but for the rule's least miss chance
        row->nA1MinD[d] = row->nA1MaxD[d] = 7;
    }
    Unit* m = Spawn(0, 10, 10);
    Unit* player = Player(11, 10);
    ASSERT_NE(m, nullptr);
    StatsSetUnitStat(player, 7, 10000 << 8, 0);
    StatsSetUnitStat(player, 6, 10000 << 8, 0);
    bool struck = false;
    for (int attack = 0; attack < 8 && !struck; ++attack)
    {
        Apply(m, MONMODE_ATTACK1, player);
        ASSERT_EQ(m->mode, MONMODE_ATTACK1);
        EXPECT_EQ(StatsGetUnitStat(m, kStatMaxDamage, 0), 7) << "the mode's attack stats are set";
        ASSERT_TRUE(RunUntilMode(m, MONMODE_NEUTRAL, 300));
        struck = StatsGetUnitStat(player, 6, 0) < (10000 << 8);
    }
    EXPECT_TRUE(struck) << "the melee hit of the action frame landed";
}

TEST_F(MonsterModesTest, DeathRecordsTheRingDropsTheAiAndEndsDead)
{
    Unit* player = Player(12, 10);
    Unit* a = Spawn(0, 10, 10);
    Unit* b = Spawn(0, 14, 10);
    ASSERT_TRUE(a && b);
    const std::uint32_t ids[] = {a->unitId, b->unitId};
    SUnitDmgKillUnit(Game(), a, player, 0);
    SUnitDmgKillUnit(Game(), b, player, 0);
    for (Unit* m : {a, b})
    {
        EXPECT_EQ(m->mode, MONMODE_DEATH);
        EXPECT_EQ(CountEvents(m, MONSTER_EVENT_AI), 0);
        EXPECT_FALSE(m->flags & UNITFLAG_TARGETABLE);
    }
    const std::uint32_t* ring = rooms_[0]->deathRing;
    EXPECT_EQ(ring[0], 2u);
    EXPECT_EQ(ring[1], ids[0]);
    EXPECT_EQ(ring[2], ids[1]);
    EXPECT_TRUE(RunUntilMode(a, MONMODE_DEAD, 300));
    SUnitDmgKillUnit(Game(), a, player, 0); // a dead monster is not killed again
    EXPECT_EQ(a->mode, MONMODE_DEAD);
}

TEST_F(MonsterModesTest, ClassDeathlessDiesWithoutDroppingAndTheServerGoesOn)
{
    // A row of the class must exist for the unit; the sample keeps it never spawned.
    ASSERT_GT(DataTblsGetMonStatsCount(), static_cast<std::int32_t>(MONSTER_CLASS_DEATHLESS));
    MonStatsRecord* row = Row(static_cast<std::int32_t>(MONSTER_CLASS_DEATHLESS));
    row->dwFlags |= MONSTATS_FLAG_ENABLED | MONSTATS_FLAG_KILLABLE;
    Unit* m = Spawn(MONSTER_CLASS_DEATHLESS);
    ASSERT_NE(m, nullptr);
    const auto items = [&]
    {
        int n = 0;
        for (Unit* head : Game()->unitHash[UNIT_ITEM])
            for (Unit* u = head; u; u = u->nextInHash)
                ++n;
        return n;
    };
    const int before = items();
    SUnitDmgKillUnit(Game(), m, Player(12, 10), 0);
    EXPECT_EQ(m->mode, MONMODE_DEATH);
    EXPECT_EQ(items(), before);
    MonsterModeChange none{};
    MonsterDropDeathTreasure(Game(), &none); // a change without a unit drops nothing
    MonsterDropDeathTreasure(Game(), nullptr);
}

TEST_F(MonsterModesTest, AModeWithoutAnAnimationEndsNextFrame)
{
    // The sample's shambler draws S1 but has no block animation; the end of a block must not
    // wait out the length of the animation data's default record.
    for (const std::uint32_t mode : {MONMODE_SKILL1, MONMODE_BLOCK})
    {
        Unit* m = Spawn(0);
        ASSERT_NE(m, nullptr);
        Unit* player = Player(11, 10);
        ASSERT_EQ(Apply(m, mode, player), 1) << mode;
        ASSERT_EQ(m->mode, mode);
        MonsterRemoveAiEvents(Game(), m); // the spawn's thought would cut the mode short
        const std::int32_t end = FramesTo(m, 1);
        if (mode == MONMODE_BLOCK)
            EXPECT_EQ(end, 1) << "no animation: the mode ends at once";
        else
            EXPECT_GT(end, 3) << "an animated mode plays its frames";
        EXPECT_TRUE(RunUntilMode(m, MONMODE_NEUTRAL, end + 1)) << mode;
        EXPECT_GE(FramesTo(m, MONSTER_EVENT_AI), 0) << "neutral keeps its next thought";
    }
}

TEST_F(MonsterModesTest, AChangeDuringAMovementSkillReleasesTheDeferredDeath)
{
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    // Alive in state 54: the change goes on.
    StatesSetUnitState(m, MONSTER_STATE_DEFER_DEATH, 1);
    EXPECT_EQ(Apply(m, MONMODE_BLOCK), 1);
    EXPECT_FALSE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH));
    EXPECT_EQ(m->mode, MONMODE_BLOCK);
    // Killed meanwhile: the release carries the death out and the monster is left alone.
    StatesSetUnitState(m, MONSTER_STATE_DEFER_DEATH, 1);
    StatesSetUnitState(m, SUNIT_STATE_DEFERRED_DEATH, 1);
    EXPECT_EQ(Apply(m, MONMODE_ATTACK1), 1);
    EXPECT_NE(m->mode, MONMODE_ATTACK1);
}
} // namespace
