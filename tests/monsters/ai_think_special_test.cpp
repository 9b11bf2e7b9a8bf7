// The special AI states: a patrol in formation and its break-up, a waiting group, fleeing
// while state 56 lasts, chasing the unit acted on, guarding a home with scripted shots, and
// the ownerless fighters.
#include "ai_think_fixture.h"

#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/monster_hireling.h"
#include "server/unit_messages.h"

namespace
{
class AiThinkSpecialTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        AiThinkTest::SetUp();
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
    }
    Unit* Monster(int x, int y)
    {
        Unit* m = Spawn(0, x, y);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        return m;
    }
    void Enter(Unit* m, std::uint32_t state) { AiSetSpecialState(Game(), m, AiGeneralGetRecord(m), state); }
    static std::uint32_t State(Unit* m) { return AiGetSpecialState(AiGeneralGetRecord(m)); }
    // Runs the monster's current think with the target as the entry would hand it.
    void ThinkOn(Unit* m, Unit* t, std::int32_t distance, bool melee)
    {
        const Case c{"", 0, melee, {}, {}, 0, 0, distance};
        AiThinkContext context = Context(m, t, c);
        AiGeneralGetRecord(m)->think(Game(), m, &context);
    }
    // A seed of the monster whose first roll is below (or, with below false, at or above) p.
    static void FirstRoll(Unit* m, std::int32_t p, bool below)
    {
        for (std::uint32_t low = 1;; ++low)
        {
            Seed s{};
            SeedSet(&s, low, 5);
            Seed probe = s;
            if ((static_cast<std::int32_t>(SeedStep(&probe) % 100) < p) == below)
            {
                m->seed = s;
                return;
            }
        }
    }
    // A leader and two members in state 3.
    std::vector<Unit*> Patrol()
    {
        Unit* leader = Monster(50, 20);
        std::vector<Unit*> group{leader, Monster(52, 22), Monster(48, 23)};
        AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 1);
        for (std::size_t i = 1; i < group.size(); ++i)
        {
            AiGeneralSetTarget(Game(), group[i], leader->unitId, UNIT_MONSTER, 0, 0);
            AiGeneralAddMinion(Game(), leader, group[i]);
        }
        for (Unit* m : group)
            Enter(m, 3);
        return group;
    }
};

TEST_F(AiThinkSpecialTest, APatrolKeepsItsFormationUntilAMemberIsHitOrLost)
{
    std::vector<Unit*> g = Patrol();
    Unit* far = Player(100, 20);
    EXPECT_EQ(AiGeneralGetRecord(g[1])->param[0], 2);
    EXPECT_EQ(AiGeneralGetRecord(g[1])->param[1], 2);
    EXPECT_EQ(AiGeneralGetRecord(g[2])->param[0], -2);
    // The leader steps and tells the members the point; a member walks to its offset from it.
    FirstRoll(g[0], 30, false);
    ThinkOn(g[0], far, 50, false);
    ASSERT_EQ(g[0]->mode, MONMODE_WALK);
    const AiCommandNode* step = AiGeneralGetCurrentCommand(g[1]);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->kind, 2);
    ThinkOn(g[1], far, 50, false);
    EXPECT_EQ(g[1]->mode, MONMODE_WALK);
    EXPECT_EQ(AiGeneralGetCurrentCommand(g[1]), nullptr);
    // A member without a command waits 15.
    MonsterSetMode(Game(), g[1], MONMODE_NEUTRAL, nullptr);
    EventRemoveUnitEvents(Game(), g[1], MONSTER_EVENT_AI, 0);
    ThinkOn(g[1], far, 50, false);
    EXPECT_EQ(FramesTo(g[1], MONSTER_EVENT_AI), 15);

    // A hit member breaks the group up: it leaves at once, the other on its next think.
    MonsterSetLastMode(g[2], MONMODE_GET_HIT);
    ThinkOn(g[2], far, 50, false);
    EXPECT_EQ(State(g[2]), 0u);
    EXPECT_NE(AiGeneralGetTargetUnit(g[2]), g[0]);
    ThinkOn(g[1], far, 50, false);
    EXPECT_EQ(State(g[1]), 0u);
    for (Unit* m : g)
        SUnitRemoveUnit(Game(), m);

    // A member gone from the game is lost: the leader's think breaks up.
    g = Patrol();
    SUnitRemoveUnit(Game(), g[2]);
    ThinkOn(g[0], far, 50, false);
    EXPECT_EQ(State(g[0]), 0u);
    ThinkOn(g[1], far, 50, false);
    EXPECT_EQ(State(g[1]), 0u);

    // Asked for without a leader: no fatal check; the first think finds the group lost.
    Unit* alone = Monster(70, 30);
    AiGeneralSetTarget(Game(), alone, AI_NO_ID, 0, 0, 0);
    Enter(alone, 3);
    ASSERT_EQ(State(alone), 3u);
    EXPECT_EQ(AiGeneralGetRecord(alone)->param[0], 0);
    ThinkOn(alone, far, 50, false);
    EXPECT_EQ(State(alone), 0u);
    EXPECT_EQ(FramesTo(alone, MONSTER_EVENT_AI), 10);
}

TEST_F(AiThinkSpecialTest, AWaitingGroupFightsOnceATargetComesWithinNineteen)
{
    std::vector<Unit*> g = Patrol();
    for (Unit* m : g)
        Enter(m, 9);
    Unit* t = Player(70, 20);
    ThinkOn(g[1], t, 20, false);
    EXPECT_EQ(State(g[1]), 9u);
    EXPECT_EQ(FramesTo(g[1], MONSTER_EVENT_AI), 10);
    ThinkOn(g[1], t, 19, false);
    EXPECT_EQ(State(g[1]), 0u);
    ThinkOn(g[2], t, 40, false);
    EXPECT_EQ(State(g[2]), 0u) << "the break-up reached the other member";
    // The leader is no member of its own list: it leaves when it notices a reason itself.
    ThinkOn(g[0], t, 40, false);
    EXPECT_EQ(State(g[0]), 9u);
    ThinkOn(g[0], t, 12, false);
    EXPECT_EQ(State(g[0]), 0u);
}

// A monster flees while it has state 56, running when its class can, and returns to its own
// AI (thinking the next frame) once the state is gone.
TEST_F(AiThinkSpecialTest, AMonsterFleesWhileItHasStateFiftySix)
{
    Unit* t = Player(54, 20);
    for (const bool canRun : {true, false})
    {
        auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
        if (!canRun)
            looks->dwModeFlags &= ~(1u << MONMODE_RUN);
        Unit* m = Monster(50, 20);
        StatesSetUnitState(m, 56, 1);
        Enter(m, 11);
        ThinkOn(m, t, 4, false);
        EXPECT_EQ(m->mode, canRun ? MONMODE_RUN : MONMODE_WALK);
        EXPECT_EQ(AiGeneralGetRecord(m)->param[2], 1);
        // Out of its flee range it only waits.
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        ThinkOn(m, t, 31, false);
        EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 10);
        StatesSetUnitState(m, 56, 0);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        ThinkOn(m, t, 4, false);
        EXPECT_EQ(State(m), 0u);
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 1);
        SUnitRemoveUnit(Game(), m);
    }
}

// State 12 goes for the unit it acts on until that unit is gone or stands in town.
TEST_F(AiThinkSpecialTest, AChaserFollowsItsUnitUntilItIsInTownOrGone)
{
    for (const bool toTown : {false, true}) // the town level stays set
    {
        Unit* m = Monster(50, 20);
        Unit* chased = Player(90, 20);
        UnitsSetTargetUnit(m, chased);
        Enter(m, 12);
        ASSERT_EQ(SUnitGetActionTarget(Game(), m), chased);
        ASSERT_EQ(AiGeneralGetRecord(m)->think, &AiSpecialThink12);
        ThinkOn(m, chased, 40, false);
        EXPECT_EQ(m->mode, MONMODE_WALK);
        EXPECT_EQ(AiGeneralGetRecord(m)->param[0], 1);
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        if (toTown)
            SetRoomLevel(2, 1);
        else
            SUnitRemoveUnit(Game(), chased);
        ThinkOn(m, nullptr, 40, false);
        EXPECT_EQ(State(m), 0u);
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 1);
        SUnitRemoveUnit(Game(), m);
        if (toTown)
            SUnitRemoveUnit(Game(), chased);
    }
}

// The guard's script shoots its points one a think and starts over 701 frames after its last.
TEST_F(AiThinkSpecialTest, AGuardShootsItsScriptAndStartsItOverAfterSevenHundredAndOneFrames)
{
    Row(0)->nSkill[0] = 1;
    Unit* m = Monster(50, 20);
    PresetPathPoint points[2] = {{1, 55, 20}, {1, 56, 22}};
    PresetPath script{2, points};
    AiControlRecord* r = AiGeneralGetRecord(m);
    r->paramBlock = &script;
    const Case c{"", 0, false, {}, {}, 0, 0, 5};
    AiThinkContext context = Context(m, nullptr, c);
    const auto shoot = [&]
    {
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        return AiRunScriptedShots(Game(), m, &context);
    };
    EXPECT_EQ(shoot(), 1);
    EXPECT_EQ(m->mode, MONMODE_ATTACK1);
    EXPECT_EQ(shoot(), 1);
    EXPECT_EQ(r->param[0], 2);
    EXPECT_EQ(shoot(), 0);
    const std::int32_t now = static_cast<std::int32_t>(Now());
    r->param[1] = now - 700;
    EXPECT_EQ(shoot(), 0);
    EXPECT_EQ(r->param[0], 2);
    r->param[1] = now - 701;
    EXPECT_EQ(shoot(), 0);
    EXPECT_EQ(r->param[0], 0);
    EXPECT_EQ(shoot(), 1);
    // Without a skill it does not shoot.
    Row(0)->nSkill[0] = -1;
    r->param[0] = 0;
    EXPECT_EQ(shoot(), 0);
    r->paramBlock = nullptr;

    // Far from its home it runs back there.
    Row(0)->nSkill[0] = 1;
    Unit* guard = Monster(50, 20);
    Enter(guard, 13);
    AiCommandNode home{};
    home.kind = 10;
    home.param[0] = 95;
    home.param[1] = 20;
    AiGeneralPushCommand(Game(), guard, &home);
    Unit* t = Player(60, 20);
    ThinkOn(guard, t, 10, false);
    EXPECT_EQ(guard->mode, MONMODE_RUN);
}

// States 5 and 6 act only in neutral mode; with no enemy near they wander or wait.
TEST_F(AiThinkSpecialTest, OwnerlessFightersActOnlyWhenStanding)
{
    Unit* m = Monster(50, 20);
    Unit* t = Player(60, 20);
    Enter(m, 6);
    MonsterSetMode(Game(), m, MONMODE_GET_HIT, nullptr);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    ThinkOn(m, t, 10, false);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 5);
    SUnitRemoveUnit(Game(), m);

    Unit* fighter = Monster(50, 20);
    Enter(fighter, 5);
    FirstRoll(fighter, 20, false);
    ThinkOn(fighter, nullptr, AI_NO_DISTANCE, false);
    EXPECT_EQ(fighter->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(FramesTo(fighter, MONSTER_EVENT_AI), 10);
    EXPECT_EQ(AiGetMainRow(60)->thinkFunc, AiGetSpecialRow(5)->thinkFunc);
}
} // namespace
