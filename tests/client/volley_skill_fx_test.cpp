// Volleys, the orbiting swarm, the standing pair and the falling missiles, and the state
// overlay of start 45.
#include <set>
#include <string>
#include <utility>

#include "client/looks/unit_overlay.h"
#include "client/skills/volley_effects.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "skill_fx_fixture.h"

namespace
{
class VolleySkillFx : public SkillFxTest
{
};

// Pairs let one EXPECT_EQ compare both coordinates and print both when it fails.
std::pair<int, int> At(const SeenMissile& m) { return {m.x, m.y}; }
std::pair<int, int> To(const SeenMissile& m) { return {m.targetX, m.targetY}; }
std::int32_t Speed(const SeenMissile& m) { return MissileGetData(m.unit)->body->animSpeed; }
// Reads the flag from the path of the missile's body, so it tells how the path was set up and not
// which flags the creation was asked for.
bool Locked(const SeenMissile& m)
{
    return (UnitsGetPath(MissileGetData(m.unit)->body)->flags & PATHFLAG_DIRECTION_LOCKED) != 0;
}
const CMissileMotion& Motion(const SeenMissile& m) { return MissileGetData(m.unit)->motion; }
} // namespace

TEST_F(VolleySkillFx, Start45AddsTheOverlayOfTheStateTheUnitIsIn)
{
    SkillsRecord* r = Bare();
    const std::int32_t a = 2, b = 3;
    // Index 3 is the highest overlay used below, so the table must hold at least four rows for the
    // checks to mean anything.
    ASSERT_GT(DataTblsGetOverlayCount(), b);
    EXPECT_EQ(Start(45, player_), 0) << "no state";
    // The row is filled one field at a time. The state alone still gives 0, and the result turns
    // to 1 only once overlay a is set as well.
    r->wAurastate = 1;
    EXPECT_EQ(Start(45, player_), 0) << "no overlay";
    r->wCltoverlaya = a;
    EXPECT_EQ(Start(45, player_), 1);
    EXPECT_TRUE(GfxHasUnitOverlay(player_, a));
    r->wCltoverlayb = b;
    // The return value is 1 with or without b, because overlay a is enough for it. Only the
    // overlay lookup on the next line can show that b was held back.
    EXPECT_EQ(Start(45, player_), 1) << "b only while in the state";
    EXPECT_FALSE(GfxHasUnitOverlay(player_, b));
    // Bit 1 is the state number put in wAurastate above, so this is the state that b waits for.
    CUnitSetStateBit(player_, 1, true);
    EXPECT_EQ(Start(45, player_), 1);
    EXPECT_TRUE(GfxHasUnitOverlay(player_, b));
}

TEST_F(VolleySkillFx, VolleysSendCalc1MissilesByTheirKind)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    AimAt(player_, 70, 60);
    struct Case
    {
        int n;
        const char* calc1;
        std::size_t made;
        std::int32_t speed;
        // straightFirst means that missile 0 must aim exactly at the target. locked is the value
        // expected both for the path's direction lock and for the random-direction creation flag,
        // which go together in all four cases.
        bool straightFirst, locked;
    } cases[] = {
        {67, "1", 1, 512, true, false},
        {67, "4", 4, 512, true, false},
        {68, "3", 3, 256, false, true},
        {69, "3", 3, 512, false, true},
    };
    for (const Case& c : cases)
    {
        seen().clear();
        r->nCalc[0] = Calc(c.calc1);
        // Do sets this bit, so it is cleared for each case. A bit left over from the case before
        // would satisfy the check below by itself.
        player_->flags1 &= ~CUNIT_F1_DO_DONE;
        EXPECT_EQ(Do(c.n, player_), 1) << c.n;
        EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);
        // This has to be an ASSERT, because the loop below indexes seen() up to c.made.
        ASSERT_EQ(seen().size(), c.made) << c.n << " " << c.calc1;
        for (std::size_t i = 0; i < c.made; ++i)
        {
            const SeenMissile& s = seen()[i];
            EXPECT_EQ(At(s), std::make_pair(50, 50));
            EXPECT_EQ(Speed(s), c.speed) << c.n << " " << i;
            EXPECT_EQ(Locked(s), c.locked) << c.n << " " << i;
            // For {67, "4"} only missile 0 is held to the target (70, 60). Missiles 1 to 3 are
            // checked for start, speed and flags, but not for where they aim.
            const bool straight = c.straightFirst && i == 0;
            // The seeded path wanders: only the straight one keeps its aim at the target.
            if (straight)
                EXPECT_EQ(To(s), std::make_pair(70, 60));
            EXPECT_EQ((s.flags & MISSILE_F_RANDOM_DIRECTION) != 0, c.locked) << c.n << " " << i;
        }
    }
    seen().clear();
    r->nCalc[0] = Calc("0");
    EXPECT_EQ(Do(67, player_), 0) << "calc1 below 1";
    // calc1 goes back to a valid 2, which leaves the absent missile as the only reason for the
    // refusal.
    r->nCalc[0] = Calc("2"), r->wCltmissilea = kNone;
    EXPECT_EQ(Do(68, player_), 0) << "no missile";
    EXPECT_TRUE(seen().empty());
}

TEST_F(VolleySkillFx, TheSwarmCirclesOnlyOutsideTownsAndStartsAtItsOrbitPoints)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    r->nCltcalc[0] = Calc("4");
    r->nCltcalc[1] = Calc("8");
    r->wPrgsound = 5;
    MakeTown(0);
    // The result is dropped on purpose: the call discards sounds noted so far, so that the
    // emptiness check below covers the town step alone.
    Sounds();
    EXPECT_EQ(Do(90, player_), 0) << "in town";
    EXPECT_TRUE(seen().empty());
    EXPECT_TRUE(Sounds().empty()) << "nothing plays in town";

    // Taking the room's drlgRoom away ends its being a town, and the same call then succeeds.
    world_.rooms[0]->drlgRoom = nullptr;
    EXPECT_EQ(Do(90, player_), 1);
    ASSERT_EQ(seen().size(), 12u) << "3 x cltcalc1";
    const auto played = Sounds();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].id, 5);
    // Offsets from the unit at (50, 50), an eighth of a turn apart. The diagonal (5, 5) lies about
    // 7.07 away, so all eight points are roughly 7 from the centre.
    const std::pair<int, int> points[8] = {{7, 0}, {5, 5}, {0, 7}, {-5, 5}, {-7, 0}, {-5, -5}, {0, -7}, {5, -5}};
    for (const SeenMissile& s : seen())
    {
        // Stays -1 when the missile stands on none of the eight points. The ASSERT below then
        // stops the test before r8 is used as an index.
        int r8 = -1;
        for (int k = 0; k < 8; ++k)
            if (At(s) == std::make_pair(50 + points[k].first, 50 + points[k].second))
                r8 = k;
        ASSERT_GE(r8, 0) << s.x << "," << s.y;
        // A quarter turn of the orbit point: along the orbit. Point 2 (+y) moves along +x.
        EXPECT_EQ(To(s), std::make_pair(s.x + points[r8].second, s.y - points[r8].first));
        // One case in plain numbers, as a check on the signs of the formula above: the missile at
        // (50, 57) has the offset (0, 7), so it aims at (50 + 7, 57 - 0).
        if (r8 == 2)
            EXPECT_EQ(To(s), std::make_pair(57, 57));
        // The bound is the 8 given to cltcalc2 above; the height has to stay below it.
        EXPECT_LT(Motion(s).height, 8);
        // Both values are 50, the coordinate from which the orbit points are offset on either
        // axis.
        EXPECT_EQ(s.v40(), 50u);
        EXPECT_EQ(s.v44(), 50u);
    }

    // One unit, one seed: the same swarm again from the same seed.
    std::vector<std::pair<int, int>> first;
    for (const SeenMissile& s : seen())
        first.emplace_back(s.x, s.y);
    Seed* seed = ClientSkillsUnitSeed(player_);
    std::set<int> heights;
    for (int round = 0; round < 2; ++round)
    {
        // Both rounds begin from the same seed word. Round 0 records the positions and round 1
        // must repeat them in the same order, so an added or reordered draw that differs between
        // calls would show here.
        SeedInitLow(seed, 1234);
        seen().clear();
        Do(90, player_);
        if (round == 0)
            first.clear();
        for (std::size_t i = 0; i < seen().size(); ++i)
        {
            if (round == 0)
                first.emplace_back(seen()[i].x, seen()[i].y);
            else
                EXPECT_EQ(At(seen()[i]), first[i]) << i;
            heights.insert(Motion(seen()[i]).height);
        }
    }
    EXPECT_GT(heights.size(), 1u) << "heights are drawn";
}

TEST_F(VolleySkillFx, TheSwarmPicksItsMissileFromTheSeed)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile, r->wCltmissileb = 27;
    std::set<std::int32_t> classes;
    // The seed is not reset between calls, so the picks can vary. Sixteen calls have to turn up
    // both classes, and the exact set comparison also rules out any other class.
    for (int i = 0; i < 16; ++i)
        if (CUnit* m = ClientSkillsCreateOrbitMissile(player_, kSkill, 1))
            classes.insert(static_cast<std::int32_t>(m->classId));
    EXPECT_EQ(classes, (std::set<std::int32_t>{kMissile, 27}));
    r->wCltmissilec = 41;
    classes.clear();
    for (int i = 0; i < 24; ++i)
        if (CUnit* m = ClientSkillsCreateOrbitMissile(player_, kSkill, 1))
            classes.insert(static_cast<std::int32_t>(m->classId));
    EXPECT_EQ(classes, (std::set<std::int32_t>{kMissile, 27, 41}));
    // b and c are still set here, yet nothing is made: missile a is required even when the draw
    // could pick another.
    r->wCltmissilea = kNone;
    EXPECT_EQ(ClientSkillsCreateOrbitMissile(player_, kSkill, 1), nullptr);
}

TEST_F(VolleySkillFx, Do91StandsTwoMissilesOnThePointAndKeepsTheParameter)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile, r->wCltmissileb = 27;
    AimAt(player_, 60, 55);
    // 77 is an arbitrary marker, set before the step and read back below as value 40 of the second
    // missile.
    CSkillsGetList(player_)->param = 77;
    EXPECT_EQ(Do(91, player_), 1);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(At(seen()[0]), std::make_pair(60, 55));
    EXPECT_EQ(At(seen()[1]), std::make_pair(60, 55));
    EXPECT_EQ(seen()[0].classId, kMissile);
    EXPECT_EQ(seen()[1].v40(), 77u);
}

TEST_F(VolleySkillFx, Do92DropsItsMissilesOntoThePointInCltcalc1Frames)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile, r->wCltmissileb = 27;
    r->nAurarangecalc = Calc("3");
    r->nCltcalc[0] = Calc("10");
    r->nCltcalc[1] = Calc("6");
    r->nCltcalc[2] = Calc("2");
    AimAt(player_, 60, 55);
    EXPECT_EQ(Do(92, player_), 1);
    ASSERT_EQ(seen().size(), 2u);
    for (const SeenMissile& s : seen())
    {
        EXPECT_EQ(At(s), std::make_pair(60, 55));
        const CMissileMotion& mo = Motion(s);
        // The start is worked back from the landing: 10 frames at 2 a frame give the offset 20,
        // and 10 frames at 6 a frame give the height 60. With the velocities -2 and -6 both reach
        // 0 after the same 10 frames.
        EXPECT_EQ(std::make_pair(mo.offsetX, mo.offsetY), std::make_pair(20, 0));
        EXPECT_EQ(mo.height, 60);
        EXPECT_EQ(std::make_pair(mo.velX, mo.velZ), std::make_pair(-2, -6));
    }
    seen().clear();
    // One column at a time is set to 0 and then to 5, so each refusal has a single cause. The
    // range calc is still 3 during this loop and gets its own check afterwards.
    for (int column : {0, 1, 2})
    {
        r->nCltcalc[column] = Calc("0");
        EXPECT_EQ(Do(92, player_), 0) << "cltcalc" << column + 1 << " 0";
        r->nCltcalc[column] = Calc("5");
    }
    r->nAurarangecalc = Calc("0");
    EXPECT_EQ(Do(92, player_), 0);
    EXPECT_TRUE(seen().empty());
}

TEST_F(VolleySkillFx, MissileLoopsEndAtTheFirstRefusalOfTheLiveBound)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    // Far more missiles than the live bound leaves room for. Both calcs are set because 67 and 68
    // take their number from calc1 while 90 takes it from cltcalc1.
    r->nCalc[0] = Calc("60000");
    r->nCltcalc[0] = Calc("60000");
    AimAt(player_, 70, 60);
    for (int n : {67, 68, 90})
    {
        FillMissiles(3);
        // Reset after the filling, so that only refusals met by the skill itself are counted.
        ClientMissileResetCounts();
        // The step still reports 1 although it was cut short. Three missiles and one refusal show
        // that the loop stopped at the first failure instead of trying the rest.
        EXPECT_EQ(Do(n, player_), 1) << n;
        EXPECT_EQ(seen().size(), 3u) << n;
        EXPECT_EQ(ClientMissileRefusedCount(), 1u) << n;
    }
}

// The swarm's sound follows the unit: started once out of town, stopped in town, started again.
TEST_F(VolleySkillFx, TheSwarmsSoundStartsOnceOutOfTownAndStopsInTown)
{
    std::string table = "Sound\tFilename\tVolume\tLoop\tFalloff\tPriority\tBlock 1\tBlock 2\tBlock 3\r\n";
    // Ids 0 to 7 give sound 5 a row to play from. The rows are marked as looping, so the sound
    // does not run out between the do steps.
    for (int id = 0; id < 8; ++id)
        table += "s\tx.wav\t" + std::string(id ? "255" : "0") + "\t1\t1\t100\t-1\t-1\t-1\r\n";
    SoundInstancesInit();
    SoundLoadTablesFromText(table.data(), table.size(), nullptr, 0, 0);
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    r->nCltcalc[0] = Calc("1");
    r->wPrgsound = 5;
    auto playing = [&]
    {
        int n = 0;
        // An instance that has been told to stop does not count, even if it is still linked into
        // the list.
        for (SoundInstance* i = SoundInstanceListHead(); i; i = i->next)
            n += i->inUse && !i->stop && i->soundId == 5;
        return n;
    };
    Sounds();
    EXPECT_EQ(Do(90, player_), 1);
    // The second step finds the sound already playing and must not start another; the count of one
    // below covers both steps.
    EXPECT_EQ(Do(90, player_), 1);
    EXPECT_EQ(Sounds().size(), 1u) << "started once";
    EXPECT_EQ(playing(), 1);
    EXPECT_EQ(seen().size(), 6u) << "3 x 1 missiles each do step";
    MakeTown(0);
    EXPECT_EQ(Do(90, player_), 0);
    EXPECT_EQ(playing(), 0) << "stopped in town";
    world_.rooms[0]->drlgRoom = nullptr;
    EXPECT_EQ(Do(90, player_), 1);
    EXPECT_EQ(playing(), 1) << "started again out of town";
    // The test set up the instances and tables itself, so it frees both before other tests run.
    SoundInstancesFreeAll();
    SoundFreeTables();
}
