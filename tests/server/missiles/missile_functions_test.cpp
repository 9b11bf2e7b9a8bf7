// Do functions on their frames, hit functions' effects and the damage record a missile
// rebuilds from its stats.
#include "missile_fixture.h"

#include <set>
#include <utility>

#include "model/paths/dynamic_path.h"
#include "server/combat/damage.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
using Points = std::set<std::pair<int, int>>;

// Every test here gets a player at (10, 20) as the shooter. Many sample rows create msub missiles,
// so the tests judge a function by how many msub there are and where they are.
class MissileFnTest : public MissileTest
{
  protected:
    void SetUp() override
    {
        MissileTest::SetUp();
        player_ = MakePlayer(10, 20);
    }
    Points SubStarts()
    {
        // Holds where the live msub missiles are now, not a stored start. Being a set, it folds
        // several on one subtile into a single point.
        Points out;
        for (Unit* u : MissilesOf("msub"))
            out.insert({UnitsGetX(u), UnitsGetY(u)});
        return out;
    }
    // A missile standing at (x, y) of the row, ready for an end hit.
    Unit* At(const char* name, int x, int y)
    {
        // Writes 0 into the shared row, so later missiles of this name stand still too. Speed 0
        // also frees the request from the target rules, which is why no target is given.
        Row(name)->nVel = 0;
        MissileCreateParams p{};
        p.flags = MISSILE_CREATE_AT_POINT;
        p.owner = p.source = player_;
        p.classId = Class(name);
        p.sourceX = x;
        p.sourceY = y;
        p.level = 1;
        return MissilesCreateMissile(Game(), &p);
    }
    Unit* player_ = nullptr;
};

TEST_F(MissileFnTest, TrailOnlyWhereTheMissileArrived)
{
    Unit* m = Fire(player_, "mdo2", 40, 20); // 1.5 subtiles a frame
    std::vector<int> xs;
    for (int i = 0; i < 4; ++i)
    {
        Frames(1);
        xs.push_back(UnitsGetX(m));
    }
    // Each frame lays one trail missile where the previous frame's step ended.
    Points expected;
    // The last position is left out because only a fifth frame would lay a missile there. The
    // start at (10, 20) is not expected either: the first frame has no earlier step to mark.
    for (int i = 0; i < 3; ++i)
        expected.insert({xs[i], 20});
    EXPECT_EQ(SubStarts(), expected);
    EXPECT_FALSE(SubStarts().count({11, 20}) && SubStarts().count({12, 20}) && SubStarts().count({13, 20}))
        << "a missile faster than a subtile a frame leaves gaps";
}

TEST_F(MissileFnTest, DropOnEachNewSubtile)
{
    for (const char* name : {"mdo6", "mdo9", "mdo12", "mdo23"})
    {
        Unit* m = Fire(player_, name, 40, 20);
        Frames(3);
        EXPECT_FALSE(SubStarts().empty()) << name;
        for (Unit* s : MissilesOf("msub"))
        {
            EXPECT_EQ(UnitsGetY(s), 20) << name;
            // Strictly behind the missile: nothing may be dropped on the subtile it is on at the
            // moment.
            EXPECT_LT(UnitsGetX(s), UnitsGetX(m)) << name;
            // MissilesOf returns its own vector, so removing units does not disturb the loop.
            // Clearing them keeps the next name from counting the drops of this one.
            SUnitRemoveUnit(Game(), s);
        }
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(MissileFnTest, StandingMarkAndCircleEmitter)
{
    Unit* still = At("mdo3", 30, 20);
    Frames(1);
    // The function marks the missile's own subtile in the collision map, and one frame is enough
    // for it.
    EXPECT_TRUE(CollisnGetMaskAt(RoomAt(30), 30, 20, 0x40));
    (void)still;

    Unit* emitter = At("mdo15", 50, 20); // every 2 frames, index advancing by 16
    MissileSetValue40(emitter, 0);
    // Four frames hold two shots, at elapsed 0 and 2. They use circle entries 0 and 16, and the
    // index kept in value 40 is left at 32 for the next shot.
    Frames(4);
    Points aims;
    for (Unit* s : MissilesOf("msub"))
        aims.insert({PathGetTargetX(UnitsGetPath(s)) - 50, PathGetTargetY(UnitsGetPath(s)) - 20});
    EXPECT_EQ(aims, (Points{{MissileCircle64(0).x, MissileCircle64(0).y},
                            {MissileCircle64(16).x, MissileCircle64(16).y}}));
    EXPECT_EQ(MissileGetValue40(emitter), 32u);
}

TEST_F(MissileFnTest, FollowOwnerNeverAges)
{
    Unit* m = At("mdo20", 30, 20);
    Frames(5);
    // The counter does not move in five frames, and the missile sits on the player at (10, 20),
    // not at (30, 20) where it was made. Age never removes it, so whoever makes one has to.
    EXPECT_EQ(MissileGetCurrentFrame(m), 9);
    EXPECT_EQ(UnitsGetX(m), 10);
    EXPECT_EQ(UnitsGetY(m), 20);
}

TEST_F(MissileFnTest, SideBySidePairs)
{
    Unit* m = Fire(player_, "mdo22", 40, 20);
    Frames(2);
    // Perpendicular to the flight east: offsets (0, +-d), d the distance left to the target.
    const auto d = static_cast<std::int32_t>(MissileGetValue44(m));
    EXPECT_EQ(static_cast<std::int32_t>(MissileGetValue40(m)), 0);
    EXPECT_GT(d, 20);
    std::set<int> dys;
    // Values 40 and 44 hold the sideways offset as x and y. One msub aims at +d and its partner at
    // -d; the 16-bit signed cast keeps the second one negative.
    for (Unit* s : MissilesOf("msub"))
        dys.insert(static_cast<std::int16_t>(PathGetTargetY(UnitsGetPath(s)) - UnitsGetY(s)));
    EXPECT_EQ(dys, (std::set<int>{d, -d}));
}

TEST_F(MissileFnTest, RandomBurstWithOnePairAlwaysPicksIt)
{
    // The class to pick becomes mhit51, which itself bursts into three msub. Finding three msub
    // and no mhit51 shows that it was picked, made and ended within one frame.
    Row("mdo34")->wSubMissile[0] = static_cast<std::uint16_t>(Class("mhit51"));
    At("mdo34", 30, 20);
    Frames(1);
    EXPECT_EQ(MissilesOf("msub").size(), 3u) << "the burst missile ended at once into its three parts";
    EXPECT_TRUE(MissilesOf("mhit51").empty());
}

TEST_F(MissileFnTest, WanderStepsAreNeverZero)
{
    Unit* m = At("mdo35", 50, 20);
    // Has to follow At, which has just written 0 into the same field.
    Row("mdo35")->nVel = 8;
    // Each value packs two signed 16-bit steps. The four cover both halves zero, only the low half
    // zero, the pair (1, -1) and the pair (3, 2); after a frame neither half may be 0.
    for (std::uint32_t v : {0u, 0x00010000u, 0xFFFF0001u, 0x00020003u})
    {
        MissileSetValue44(m, v);
        MissileSetCurrentFrame(m, MissileGetTotalFrames(m)); // elapsed 0
        Frames(1);
        const std::uint32_t w = MissileGetValue44(m);
        EXPECT_NE(static_cast<std::int16_t>(w & 0xFFFF), 0) << v;
        EXPECT_NE(static_cast<std::int16_t>(w >> 16), 0) << v;
    }
}

TEST_F(MissileFnTest, TimedFireAt)
{
    Unit* m = At("mdo37", 30, 20); // msub at elapsed 2, 4 and 6
    std::vector<std::size_t> counts;
    // Elapsed 2, 4 and 6 fall on frames 3, 5 and 7. The msub made on frame 3 runs on frames 4 to 7
    // and is gone when the third one appears, so the last count stays at 2.
    for (int i = 0; i < 7; ++i)
    {
        Frames(1);
        counts.push_back(MissilesOf("msub").size());
    }
    // A new missile first runs the frame after it was made, then lives 4 frames.
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 1, 1, 2, 2, 2}));
    (void)m;
}

// Global because the hook is a lambda without captures. It adds up the function numbers it is
// given, so with number 1 the sum equals the number of runs.
std::int32_t gSkillDoRuns = 0;

TEST_F(MissileFnTest, SkillDoEveryParam1Frames)
{
    MissileServiceHooks hooks{};
    hooks.runSkillDo = [](SGAMEDATA*, Unit*, Unit*, std::int32_t number, std::int32_t, std::int32_t)
    { gSkillDoRuns += number; };
    MissilesSetServiceHooks(&hooks);
    gSkillDoRuns = 0;
    Unit* m = At("mdo14", 30, 20);
    // The skill must be set before the first frame runs, since this function removes a missile
    // that has none.
    MissileSetSkill(m, 1);
    Frames(6);
    EXPECT_EQ(gSkillDoRuns, 3) << "elapsed 0, 2 and 4, function number 1";
    Unit* noSkill = At("mdo14", 32, 20);
    const std::uint32_t id = noSkill->unitId;
    Frames(1);
    EXPECT_FALSE(Alive(noSkill, id)) << "skill 0 removes it";
}

TEST_F(MissileFnTest, AreaHitsNearUnitsOnly)
{
    Unit* near = Target(31, 20, 1000);
    Unit* far = Target(40, 20, 1000);
    const std::int32_t a = Get(near, 6), b = Get(far, 6);
    for (const char* name : {"mhit1", "mhit24", "mhit44"})
    {
        Unit* m = At(name, 30, 20);
        // No unit and a last argument of 1 stand for the end of the missile's life. The call only
        // returns the verdict, so the test removes the missile itself.
        EXPECT_EQ(MissModeMissileHit(Game(), m, nullptr, 1), MISSILE_REMOVE) << name;
        SUnitRemoveUnit(Game(), m);
    }
    EXPECT_LT(Get(near, 6), a);
    EXPECT_EQ(Get(far, 6), b);
}

TEST_F(MissileFnTest, ExplodeOnlyAtTheEnd)
{
    Unit* monster = Target(31, 20, 1000);
    const std::int32_t life = Get(monster, 6);
    Row("mhit3")->wFlags |= MISSILES_FLAG_EXPLOSION;
    // Without this the row could end the missile on contact, and the KEEP expected below would not
    // show that the function ignores a unit it meets.
    Row("mhit3")->nCollideKill = 0;
    Unit* m = At("mhit3", 30, 20);
    EXPECT_EQ(MissModeMissileHit(Game(), m, monster, 0), MISSILE_KEEP) << "meets the unit: nothing";
    EXPECT_EQ(Get(monster, 6), life);
    EXPECT_EQ(MissModeMissileHit(Game(), m, nullptr, 1), MISSILE_REMOVE);
    EXPECT_LT(Get(monster, 6), life) << "the end deals the area damage";
}

TEST_F(MissileFnTest, BurstsIntoSubMissiles)
{
    // The count follows from ring size and step: mhit2 makes 16 / 4 + 16 / 2 = 12, mhit5 makes 64
    // / 8 = 8 and mhit25 makes 8 / 2 = 4.
    struct Case
    {
        const char* row;
        std::size_t count;
    } cases[] = {
        {"mhit2", 12},  // ring of 16: first ring every 4, second every 2
        {"mhit5", 8},   // ring of 64 every 8
        {"mhit25", 4},  // ring of 8 every 2
        {"mhit51", 3},  // three classes
        {"mhit52", 4},  // wide ring every 2
        {"mhit59", 12}, // ring of 16: first every 2, second every 4
        {"mhit15", 1},  {"mhit26", 1}, {"mhit48", 1}, {"mhit58", 1}, {"mhit27", 0},
    };
    for (const Case& c : cases)
    {
        Unit* m = At(c.row, 50, 20);
        MissModeMissileHit(Game(), m, nullptr, 1);
        EXPECT_EQ(MissilesOf("msub").size(), c.count) << c.row;
        // Removes the burst missile as well as its parts, because the next row's count has to
        // start from zero.
        for (Unit* u : Missiles())
            SUnitRemoveUnit(Game(), u);
    }
    Unit* m = At("mhit5", 50, 20);
    MissModeMissileHit(Game(), m, nullptr, 1);
    // Each part carries its own x offset on the ring in value 40, so its target is the burst point
    // at x 50 plus that offset.
    for (Unit* s : MissilesOf("msub"))
        EXPECT_EQ(PathGetTargetX(UnitsGetPath(s)) - 50, static_cast<std::int32_t>(MissileGetValue40(s)));
}

TEST_F(MissileFnTest, BurstAtTheEndOfLifeOnly)
{
    Unit* monster = Target(31, 20, 1000);
    Unit* m = At("mhit29", 30, 20);
    EXPECT_EQ(MissModeMissileHit(Game(), m, monster, 0), MISSILE_KEEP) << "2: damage, no end";
    EXPECT_TRUE(MissilesOf("msub").empty());
    // A counter of 0 marks the life as over. Until then the same function only damages what it
    // meets and makes no parts.
    MissileSetCurrentFrame(m, 0);
    EXPECT_EQ(MissModeMissileHit(Game(), m, nullptr, 1), MISSILE_REMOVE) << "3: the end";
    EXPECT_EQ(MissilesOf("msub").size(), 4u) << "64 directions every 16";
}

Unit* gChainNext = nullptr;

TEST_F(MissileFnTest, ChainIsBoundedByItsFirstValue)
{
    Unit* a = Target(31, 20, 1000);
    gChainNext = Target(36, 22, 1000);
    MissileServiceHooks hooks{};
    hooks.findFirstUnit = [](SGAMEDATA*, Unit*, Unit*, std::int32_t, std::uint32_t, Unit* skip) -> Unit*
    { return gChainNext == skip ? nullptr : gChainNext; };
    MissilesSetServiceHooks(&hooks);
    Unit* m = At("mhit12", 30, 20);
    // Value 40 is how far the chain may still go. Starting from 3, the hit makes one link that
    // carries 2 and aims at the unit the hook found, never at the one it was told to skip.
    MissileSetValue40(m, 3);
    MissModeMissileHit(Game(), m, a, 0);
    std::vector<Unit*> links = MissilesOf("mhit12");
    ASSERT_EQ(links.size(), 2u);
    Unit* link = links[0] == m ? links[1] : links[0];
    EXPECT_EQ(MissileGetValue40(link), 2u);
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(link)), gChainNext);
    SUnitRemoveUnit(Game(), link);
    // A chain goes on only from 2 upward. The last value is -1 when read as signed, so an unsigned
    // comparison would take it for a huge count and keep linking.
    for (std::uint32_t first : {1u, 0u, 0xFFFFFFFFu})
    {
        MissileSetValue40(m, first);
        // A new monster each time, so the hit is not turned away as a repeat on the last unit. The
        // mask gives 1, 0 and 7, which puts them on y 21, 20 and 27.
        MissModeMissileHit(Game(), m, Target(33, 20 + static_cast<int>(first & 7), 1000), 0);
        EXPECT_EQ(MissilesOf("mhit12").size(), 1u) << "no link below 2: " << first;
    }
}

TEST_F(MissileFnTest, ManaDrain)
{
    Unit* victim = MakePlayer(31, 20);
    struct Case
    {
        std::int32_t mana, expected;
    } cases[] = {{1000, 700}, {1, 0}, {3, 2}, {0, 0}};
    // 1000 loses 300, while 3 and 1 each lose 1. That fits 30 percent with at least 1 taken, and
    // mana of 0 stays at 0 and does not go negative.
    for (const Case& c : cases)
    {
        Set(victim, 8, c.mana);
        Unit* m = At("mhit55", 30, 20);
        MissileHitFn fn = MissModeGetHitFunction(55);
        // Calling the function from the table skips the checks that MissModeMissileHit makes
        // first, such as the one for the last unit hit.
        fn(Game(), m, victim);
        EXPECT_EQ(Get(victim, 8), c.expected) << c.mana;
        SUnitRemoveUnit(Game(), m);
    }
    EXPECT_EQ(MissModeGetHitFunction(55)(Game(), At("mhit55", 30, 20), Target(33, 20)), 2) << "players only";
}

TEST_F(MissileFnTest, LifeStealAndElapsedGate)
{
    // Life is in 8.8 fixed point. The maximum of 500 leaves room above the current 100, so the
    // stolen amount is not cut off.
    Set(player_, 7, 500 << 8);
    Set(player_, 6, 100 << 8);
    Unit* monster = Target(31, 20);
    Row("mhit31")->nElemType = 0;
    Unit* m = At("mhit31", 30, 20);
    // Equal minimum and maximum leave nothing to roll, so the gain is exactly 64, a quarter of a
    // life point.
    Set(m, 21, 64);
    Set(m, 22, 64);
    EXPECT_EQ(MissModeGetHitFunction(31)(Game(), m, monster), 3);
    EXPECT_EQ(Get(player_, 6), (100 << 8) + 64);
    Unit* g = At("mhit50", 30, 20); // 2 while elapsed < total - 5
    EXPECT_EQ(MissModeGetHitFunction(50)(Game(), g, monster), 2);
    // With 3 frames left the elapsed time is total - 3, past the limit of total - 5, so the same
    // missile and monster now give 0.
    MissileSetCurrentFrame(g, 3);
    EXPECT_EQ(MissModeGetHitFunction(50)(Game(), g, monster), 0);
    EXPECT_EQ(MissModeGetHitFunction(50)(Game(), g, nullptr), 0);
    EXPECT_EQ(MissModeGetHitFunction(37)(Game(), g, monster), 2);
    EXPECT_EQ(MissModeGetHitFunction(8)(Game(), g, monster), 2);
}

TEST_F(MissileFnTest, TargetStateIsMadeThenRefreshed)
{
    const std::int32_t state = 50;
    ASSERT_LT(state, DataTblsGetStatesCount());
    auto* skill = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1));
    ASSERT_NE(skill, nullptr);
    skill->wAuratargetstate = state;
    Unit* monster = Target(31, 20);
    Unit* m = At("mhit16", 30, 20);
    MissileSetSkill(m, 1);
    EXPECT_EQ(MissModeGetHitFunction(16)(Game(), m, monster), 0);
    StatList* list = StatsGetModifierList(monster, state);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(StatsTestStateBit(monster, state));
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Game()->frameCount + 5));
    // Moves the clock without running events, so the list is still there to be found. The refresh
    // then counts 5 frames from the new time, which is 8 after the first hit.
    Game()->frameCount += 3;
    Unit* again = At("mhit19", 30, 20);
    MissileSetSkill(again, 1);
    EXPECT_EQ(MissModeGetHitFunction(19)(Game(), again, monster), 3);
    // A second hit, even through another hit function, must extend the existing list and not stack
    // another one on the monster.
    EXPECT_EQ(StatsGetModifierList(monster, state), list) << "the same list";
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Game()->frameCount + 5));
    EXPECT_EQ(MissModeGetHitFunction(19)(Game(), again, nullptr), 1) << "19 needs a target";
}

TEST_F(MissileFnTest, RollStatRange)
{
    Unit* m = At("msub", 30, 20);
    struct Case
    {
        std::int32_t lo, hi, pct;
        std::int32_t min, max;
    } cases[] = {
        {0, 50, 0, 0, 0},     // a missing minimum: nothing
        {50, 0, 0, 0, 0},     // a missing maximum: nothing
        {10, 10, 0, 10, 10},  // no span: the minimum
        {30, 10, 0, 10, 29},  // swapped; the maximum is never reached
        {10, 18, 0, 10, 17},  // power-of-two span
        {10, 20, 50, 15, 29}, // percentages raise both ends
    };
    for (const Case& c : cases)
    {
        Set(m, 48, c.lo);
        Set(m, 49, c.hi);
        Set(m, 329, c.pct);
        // The roll is random, so 64 tries check its bounds. The upper end is exclusive: 30 and 10
        // are swapped and give 10 to 29, and 50 percent turns 10 and 20 into 15 and 30, so 29 is
        // the highest result.
        for (int i = 0; i < 64; ++i)
        {
            const std::int32_t v = MissModeRollStatRange(m, 48, 49, 329);
            EXPECT_GE(v, c.min) << c.lo << " " << c.hi;
            EXPECT_LE(v, c.max) << c.lo << " " << c.hi;
        }
    }
}

TEST_F(MissileFnTest, DamageRecordFromStats)
{
    Unit* monster = Target(31, 20);
    Unit* m = At("msub", 30, 20);
    // Equal minimum and maximum fix the base damage at 100, so every physical amount below can be
    // worked out exactly.
    Set(m, 21, 100);
    Set(m, 22, 100);
    Set(m, 25, -200);
    DamageRecord r;
    MissModeFillDamage(Game(), m, monster, &r);
    EXPECT_EQ(r.physical, 10) << "a bonus below -90 counts as -90";
    Set(m, 25, 50);
    Set(m, 141, 1);
    Set(m, 103, 1);
    MissModeFillDamage(Game(), m, monster, &r);
    // The bonus of 50 makes 150, and the double damage from stat 141 makes 300. The same record is
    // filled again, so the earlier 10 must not add to it.
    EXPECT_EQ(r.physical, 300);
    EXPECT_TRUE(r.resultFlags & HitResultFlags::DoubleDamage);
    EXPECT_TRUE(r.flags & DamageInputFlags::IgnoreResistUndead);
    MissModeFillDamage(Game(), m, nullptr, &r);
    EXPECT_EQ(r.physical, 200) << "no bonus without a target";

    // Poison counts 25 times in the element amount; clearing the parts keeps the element's
    // own length, and an amount goes to the element's part.
    MissilesRecord* row = Row("msub");
    row->nElemType = 5;
    Set(m, 141, 0);
    Set(m, 25, 0);
    Set(m, 57, 4);
    Set(m, 58, 4);
    Set(m, 59, 50);
    DamageRecord e{};
    // The amount is 4 x 25 = 100; the length of 50 is passed on as it is.
    EXPECT_EQ(MissModeFillElemDamage(Game(), m, nullptr, &e), 100);
    EXPECT_EQ(e.poisonLength, 50);
    MissModeFillDamage(Game(), m, nullptr, &r);
    MissModeClearDamageParts(m, &r);
    EXPECT_EQ(r.physical, 0);
    EXPECT_EQ(r.poisonLength, 50) << "the element keeps its length";
    // The amount is added as given: 7 stays 7, without the factor of 25 that applies when the
    // damage is read from the stats.
    MissModeAddElemDamage(m, &r, 7);
    EXPECT_EQ(r.poison, 7);
    row->nElemType = 12;
    MissModeAddElemDamage(m, &r, 9);
    EXPECT_EQ(r.cold, 9) << "freezing sets the cold part";
}
} // namespace

namespace
{
// Every do and hit row of the sample set lives out its life next to a monster without any
// service of the subsystems above installed: nothing crashes, and every missile but those
// that follow their owner ends, leaving the game's count at the ones still following.
TEST_F(MissileFnTest, EveryRowLivesAndEnds)
{
    // Six subtiles down the line of fire, with enough life to stay in place as a target while row
    // after row is fired.
    Target(16, 20, 100000);
    std::vector<std::string> names;
    for (int n = 1; n <= 37; ++n)
        if (n != 4)
            names.push_back("mdo" + std::to_string(n));
    for (int n = 1; n <= 59; ++n)
        if (MissModeGetHitFunction(n))
            names.push_back("mhit" + std::to_string(n));
    for (const std::string& name : names)
    {
        // Skill 1 is set because some functions, do 14 among them, remove a missile without a
        // skill at once, and their real work would not run.
        MissileSetSkill(Fire(player_, name.c_str(), 40, 20), 1);
        Frames(80);
        std::size_t left = 0;
        for (Unit* u : Missiles())
        {
            const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(u->classId));
            // Do 20 and 21 follow their owner and do not age, so they are removed by hand.
            // Anything else still alive after 80 frames counts as a failure.
            if (row->wSrvDoFunc == 20 || row->wSrvDoFunc == 21)
                SUnitRemoveUnit(Game(), u);
            else
                ++left;
        }
        EXPECT_EQ(left, 0u) << name;
        // The game's counter has to agree with the units actually found, so a missile that ended
        // without lowering it shows up here under its row's name.
        EXPECT_EQ(Game()->missileCount, left) << name;
    }
}
} // namespace
