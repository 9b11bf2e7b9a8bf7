// The ranger's multi-target effects: how many shots and strikes a start counts, the line
// across the aim, the marked and through-target shots, the chain and the strike that play
// the attack again toward the next unit, and the shot passed on from the target.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "client/skills/skill_effects.h"
#include "model/units/unit.h"
#include "model/paths/dynamic_path.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_ranger.h"
#include "skill_fx_fixture.h"

namespace
{
// Runs the ranger's client effects by number through the fixture's Start and Do, then checks what
// they leave behind: the missiles in seen(), the player's animation position and the fields of the
// skill in use. In the multi-target skills targetId holds the number of shots or strikes left, not
// a unit id, while targetType and secondId name the unit next in turn. The starts write these
// three fields, and effects 20 and 21 use them up, one unit a call. The record, the skill and
// seen() keep their state within a test, so a case that follows another clears or sets again what
// it judges. The last two tests run the server's line and path functions on the same input and
// compare results.
class RangerSkillFx : public SkillFxTest
{
};

// Where the missile starts, as a pair, so one EXPECT_EQ checks both coordinates.
std::pair<int, int> At(const SeenMissile& m) { return {m.x, m.y}; }
std::pair<int, int> To(const SeenMissile& m) { return {m.targetX, m.targetY}; }
} // namespace

// nCalc[2] is the lower bound and nCalc[0] the upper: 7 units in range give 5, 1 unit gives 2, and
// even nobody gives 2. With nobody in range the unit fields become type 1 and id -1, so a count
// above 0 does not mean there is a unit to shoot.
TEST_F(RangerSkillFx, Start13CountsTheUnitsInRangeBetweenItsTwoCalcs)
{
    SkillsRecord* r = Bare();
    r->nAurarangecalc = Calc("10");
    r->nCalc[0] = Calc("5");
    r->nCalc[2] = Calc("2");
    struct Case
    {
        const char* what;
        int units;
        bool target;
        std::int32_t count, type, id;
    } cases[] = {
        {"7 units with a target", 7, true, 5, CUNIT_MONSTER, 20},
        {"1 unit with a target", 1, true, 2, CUNIT_MONSTER, 20},
        {"7 units, the lowest id taken", 7, false, 5, CUNIT_MONSTER, 20},
        {"nobody", 0, false, 2, 1, -1},
    };
    for (const Case& c : cases)
    {
        // Units left from the case before would be counted too, so each case starts from none.
        // That frees the player as well, which is why it is made, placed in its room and
        // registered again, and why Use() is called anew below.
        CUnitFreeAllUnits();
        player_ = CUnitCreateSimple(1, 0, 50, 50, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
        // Ids rise as the units come closer: 20 stands 8 away and 26 only 2 away. With no target
        // the start must still pick 20, which shows that it chooses by id and not by distance.
        for (int i = 0; i < c.units; ++i)
            Monster(20 + i, 58 - i, 50);
        Monster(40, 75, 50); // out of range
        Aim(player_, c.target ? FindUnit(20, CUNIT_MONSTER) : nullptr);
        CSkill* used = Use();
        EXPECT_EQ(Start(13, player_), 1) << c.what;
        EXPECT_EQ(used->targetId, c.count) << c.what;
        EXPECT_EQ(used->targetType, c.type) << c.what;
        EXPECT_EQ(used->secondId, c.id) << c.what;
    }
}

// Start 14 stores the smaller of nCalc[0] and the units in melee range: with three in reach, 5
// gives 3 and 2 gives 2. Start 53 stores nCalc[0] itself, so 5 stays 5 and the same unit can be
// struck more than once. Both name the lowest id in reach, 31, as the first to strike.
TEST_F(RangerSkillFx, Starts14And53StoreTheStrikesOnUnitsInMeleeRange)
{
    SkillsRecord* r = Bare();
    CSkill* used = Use();
    // A stale count, so that a start which leaves the field alone cannot pass for one that writes
    // 0.
    used->targetId = 9;
    EXPECT_EQ(Start(12, player_), 1);
    EXPECT_EQ(used->targetId, 0) << "start 12 clears the count";

    r->nCalc[0] = Calc("5");
    used->targetId = 9;
    EXPECT_EQ(Start(14, player_), 1) << "nobody in melee range";
    EXPECT_EQ(used->targetId, 0);

    Monster(31, 51, 50);
    Monster(32, 50, 52);
    Monster(33, 51, 51);
    Monster(34, 54, 50); // within the search radius, out of melee range
    struct Case
    {
        int start;
        const char* calc1;
        std::int32_t count;
    } cases[] = {{14, "5", 3}, {14, "2", 2}, {53, "5", 5}, {53, "1", 1}};
    for (const Case& c : cases)
    {
        r->nCalc[0] = Calc(c.calc1);
        EXPECT_EQ(Start(c.start, player_), 1);
        EXPECT_EQ(used->targetId, c.count) << c.start << " " << c.calc1;
        EXPECT_EQ(used->secondId, 31);
        EXPECT_EQ(used->targetType, static_cast<std::int32_t>(CUNIT_MONSTER));
    }
}

TEST_F(RangerSkillFx, Do17LinesMissilesUpAcrossTheAimWithTheMiddleOnTheTarget)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    r->nCalc[0] = Calc("3");
    r->nCalc[1] = Calc("4");
    Aim(player_, Monster(30, 60, 50));
    EXPECT_EQ(Do(17, player_), 1);
    ASSERT_EQ(seen().size(), 3u);
    // The aim runs along x, 10 to the right, so the line across it runs along y. Three missiles
    // step by -1 from 51 to 49, which puts the second on the target at 50. The order matters,
    // since missiles are compared by index.
    const std::pair<int, int> want[3] = {{60, 51}, {60, 50}, {60, 49}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(To(seen()[i]), want[i]) << i;
        EXPECT_EQ(At(seen()[i]), std::make_pair(50, 50));
        // The mask leaves bits 0x700 out of the comparison, so only the flags under test have to
        // match.
        EXPECT_EQ(seen()[i].flags & 0x8FF, MISSILE_F_ACTIVATE | MISSILE_F_TARGET_XY);
    }
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);

    // Not a bow: cltmissileb when the row has one; no row at all refuses; a count of 0 is done.
    seen().clear();
    r->wCltmissileb = 27;
    r->nCalc[0] = Calc("1");
    EXPECT_EQ(Do(17, player_), 1);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].classId, 27);
    seen().clear();
    r->wCltmissileb = kNone, r->wCltmissilea = kNone;
    EXPECT_EQ(Do(17, player_), 0);
    // Having no missile to shoot returns 0, but a count of 0 with a valid missile returns 1:
    // nothing to do counts as success.
    r->wCltmissilea = kMissile, r->nCalc[0] = Calc("0");
    EXPECT_EQ(Do(17, player_), 1);
    EXPECT_TRUE(seen().empty());

    // A host's point at the ends of the range: no step overflows, nothing flies that far.
    r->nCalc[0] = Calc("3");
    for (std::int32_t far : {INT32_MAX, INT32_MIN + 1})
    {
        AimAt(player_, far, far);
        EXPECT_EQ(Do(17, player_), 1);
        EXPECT_EQ(Do(18, player_), 1);
    }
    EXPECT_TRUE(seen().empty());
}

// v40 tells how the shot was aimed, 1 at a unit and 2 at a bare point, and only the point adds the
// time-to-target flag. v44 holds the offset from the player, x in the low 16 bits and y in the
// high 16, each in two's complement. From (50, 50) to (60, 45) is (10, -5), packed as 0xFFFB000A;
// to (40, 55) is (-10, 5), packed as 0x0005FFF6.
TEST_F(RangerSkillFx, Do18MarksWhetherItHadAUnitAndPacksItsOffset)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    CUnit* m = Monster(30, 60, 45);
    struct Case
    {
        bool unit;
        std::int32_t x, y;
        std::uint32_t flags, v40, v44;
    } cases[] = {
        {true, 60, 45, MISSILE_F_TARGET_XY, 1, 10u + (static_cast<std::uint32_t>(-5) << 16)},
        {false, 40, 55, MISSILE_F_TARGET_XY | MISSILE_F_TIME_TO_TARGET, 2, 0xFFF6u + (5u << 16)},
    };
    for (const Case& c : cases)
    {
        seen().clear();
        if (c.unit)
            Aim(player_, m);
        else
            AimAt(player_, c.x, c.y);
        EXPECT_EQ(Do(18, player_), 1);
        ASSERT_EQ(seen().size(), 1u) << c.unit;
        EXPECT_EQ(To(seen()[0]), std::make_pair(c.x, c.y));
        EXPECT_EQ(seen()[0].flags & 0xFFF, c.flags) << c.unit;
        EXPECT_EQ(seen()[0].v40(), c.v40);
        EXPECT_EQ(seen()[0].v44(), c.v44);
    }
    seen().clear();
    r->wCltmissilea = kNone;
    // Unlike effect 17, which returns 0 when the row has no missile, this one still reports
    // success.
    EXPECT_EQ(Do(18, player_), 1) << "done, with nothing to shoot";
    EXPECT_TRUE(seen().empty());
}

// The missiles start on the target and aim as far beyond it as it stands from the player: (50, 50)
// to (60, 46) is (10, -4), so the goal is (70, 42). They share both ends, so only their seeds can
// set their paths apart.
TEST_F(RangerSkillFx, Do19SendsItsMissilesOnThroughTheTargetOnPathsOfTheirOwn)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    r->nCalc[0] = Calc("3");
    EXPECT_EQ(Do(19, player_), 0) << "needs a target unit";
    Aim(player_, Monster(30, 60, 46));
    EXPECT_EQ(Do(19, player_), 1);
    ASSERT_EQ(seen().size(), 3u);
    for (const SeenMissile& s : seen())
    {
        EXPECT_EQ(At(s), std::make_pair(60, 46));
        EXPECT_EQ(To(s), std::make_pair(70, 42));
    }
    // Each path is seeded from its index: no two missiles share a seed.
    const auto seed = [](const SeenMissile& s) { return MissileGetData(s.unit)->body->seed.low; };
    EXPECT_NE(seed(seen()[0]), seed(seen()[1]));
    EXPECT_NE(seed(seen()[1]), seed(seen()[2]));
}

// Each call shoots at the unit in secondId, lowers the count and, if shots remain, stores the next
// unit and rolls the animation back by nParam[5] percent so that the attack frame comes round
// again. With 50, frame 6 goes back to 3. On the last shot the count reaches 0, and both secondId
// and the frame stay as they were.
TEST_F(RangerSkillFx, Do20ChainsOneMissileAUnitAndPlaysTheAttackAgainTowardTheNext)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    r->nAurarangecalc = Calc("20");
    r->nParam[5] = 50;
    Monster(11, 55, 50);
    Monster(12, 56, 53);
    CSkill* used = Use();
    struct Case
    {
        const char* what;
        std::int32_t count, first;
        int result;
        std::pair<int, int> to;
        std::int32_t countAfter, next, frame;
    } cases[] = {
        {"a count of 1 ends the chain", 1, 11, 1, {55, 50}, 0, 11, 6},
        {"the next unit is taken", 2, 11, 1, {55, 50}, 1, 12, 3},
        {"a struck unit gone: the next after its id", 2, 99, 1, {55, 50}, 1, 12, 3},
    };
    for (const Case& c : cases)
    {
        seen().clear();
        used->targetId = c.count;
        used->targetType = CUNIT_MONSTER, used->secondId = c.first;
        // The frame number sits above 8 fraction bits, hence the shift here and the shift back in
        // the check.
        player_->player->animPos = 6 << 8;
        EXPECT_EQ(Do(20, player_), c.result) << c.what;
        ASSERT_EQ(seen().size(), 1u) << c.what;
        EXPECT_EQ(To(seen()[0]), c.to) << c.what;
        EXPECT_EQ(used->targetId, c.countAfter) << c.what;
        EXPECT_EQ(used->secondId, c.next) << c.what;
        EXPECT_EQ(player_->player->animPos >> 8, c.frame) << c.what;
    }
    seen().clear();
    used->targetId = 0;
    EXPECT_EQ(Do(20, player_), 0) << "no shots left";
    EXPECT_TRUE(seen().empty());
}

// The melee form of the chain, with nParam[1] as the rollback: 25 percent of frame 8 is 2, so the
// attack resumes at 6. The last strike needs no next unit and succeeds, but a strike with more to
// come returns 0 when the search finds none.
TEST_F(RangerSkillFx, Do21StrikesInTurnAndFailsWithoutANextUnit)
{
    SkillsRecord* r = Bare();
    r->nParam[1] = 25;
    CUnit* a = Monster(11, 51, 50);
    Monster(12, 50, 51);
    CSkill* used = Use();
    used->targetId = 2, used->targetType = CUNIT_MONSTER, used->secondId = 11;
    player_->player->animPos = 8 << 8;
    // Reads off the sounds played so far, so that the list taken after the strike holds only its
    // own.
    Sounds();
    EXPECT_EQ(Do(21, player_), 1);
    EXPECT_EQ(used->targetId, 1);
    EXPECT_EQ(used->secondId, 12);
    EXPECT_EQ(player_->player->animPos >> 8, 6);
    const std::int32_t swing = UnitSndGetModeEntry(ClientSkillsGetHitClass(player_));
    // A hit class without a swing sound has no entry to compare with, so the check applies only
    // when there is one.
    if (swing > 0)
    {
        const auto played = Sounds();
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].id, swing);
    }

    EXPECT_EQ(Do(21, player_), 1) << "the last strike";
    EXPECT_EQ(used->targetId, 0);

    // The struck unit is still in reach but no longer one the search takes: no next unit.
    a->flags1 &= ~CUNIT_F1_ATTACKABLE;
    // Unit 12 has to drop out of the search as well, or it would be taken as the next unit and the
    // call would succeed.
    FindUnit(12, CUNIT_MONSTER)->mode = 12;
    used->targetId = 3, used->secondId = 11;
    EXPECT_EQ(Do(21, player_), 0);
    EXPECT_EQ(used->targetId, 2) << "the count was lowered all the same";
}

// The search is centred on the target, not the player: 31 stands 3 from the target and is taken
// though it is 13 from the player, while 32 is 10 from the target and is not. The target itself
// never counts as the next unit. The shot starts at the target and carries the value of nCalc[1],
// 7, in v40.
TEST_F(RangerSkillFx, Do22PassesAShotFromTheTargetToTheNextUnitAroundIt)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    r->nCalc[0] = Calc("5");
    r->nCalc[1] = Calc("7");
    EXPECT_EQ(Do(22, player_), 0) << "needs a target unit";
    CUnit* target = Monster(30, 60, 50);
    Aim(player_, target);
    EXPECT_EQ(Do(22, player_), 0) << "the target alone: nobody to pass on to";
    EXPECT_TRUE(seen().empty());
    Monster(31, 63, 50);
    Monster(32, 70, 50); // beyond the radius
    EXPECT_EQ(Do(22, player_), 1);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(At(seen()[0]), std::make_pair(60, 50));
    EXPECT_EQ(To(seen()[0]), std::make_pair(63, 50));
    EXPECT_EQ(seen()[0].v40(), 7u);
}

TEST_F(RangerSkillFx, Do16PlaysTheStrikeSoundOnlyOnTheStrikeFrame)
{
    SkillsRecord* r = Bare();
    // Two different sounds, so the check also shows that the one played comes from wDosoundB.
    r->wDosoundA = 3, r->wDosoundB = 4;
    CUnit* m = Monster(30, 60, 50);
    struct Case
    {
        CUnit* unit;
        std::uint8_t event;
        std::int32_t sound;
    } cases[] = {{m, 3, 4}, {m, 1, 0}, {player_, 0, 0}};
    for (const Case& c : cases)
    {
        // Only the monster has monster data to write the event to; the player's case runs without
        // one.
        if (c.unit == m)
            CMonsterGetData(m)->frameEvent = c.event;
        Sounds();
        EXPECT_EQ(Do(16, c.unit), 1);
        const auto played = Sounds();
        EXPECT_EQ(played.empty() ? 0 : played[0].id, c.sound) << int(c.event);
    }
}

// Every loop that makes missiles stops at the first one the live bound refuses.
TEST_F(RangerSkillFx, MissileLoopsEndAtTheFirstRefusalOfTheLiveBound)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    // Far more than the bound lets through: two missiles are made and the third is refused. A
    // refused count of exactly 1 proves that the loop stopped there instead of trying the other
    // 59,997.
    r->nCalc[0] = Calc("60000");
    Aim(player_, Monster(30, 60, 50));
    for (int n : {17, 19})
    {
        FillMissiles(2);
        // The refused count would otherwise carry over from effect 17 into the check of effect 19.
        ClientMissileResetCounts();
        EXPECT_EQ(Do(n, player_), 1) << n;
        EXPECT_EQ(seen().size(), 2u) << n;
        EXPECT_EQ(ClientMissileRefusedCount(), 1u) << n;
    }
}

// The server lines up the same shots: its line from the same unit, target and count.
TEST_F(RangerSkillFx, TheLineAcrossTheAimLiesWhereTheServersLies)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    struct Case
    {
        // The offsets cover straight, diagonal and slanted aims in both signs, a target one step
        // away, and odd and even counts. An even count has no middle missile, so rounding has to
        // agree too.
        std::int32_t dx, dy, n;
    } cases[] = {{10, 0, 3}, {1, 0, 4}, {-1, 1, 5}, {7, -13, 2}, {0, -30, 6}, {3, 4, 1}, {-20, -20, 7}};
    for (const Case& c : cases)
    {
        seen().clear();
        r->nCalc[0] = Calc(std::to_string(c.n).c_str());
        AimAt(player_, 50 + c.dx, 50 + c.dy);
        ASSERT_EQ(Do(17, player_), 1);
        std::int32_t x = 0, y = 0, sx = 0, sy = 0;
        // Gives the first point of the line and the step between points. Walking it alongside
        // seen() checks the order of the shots as well as their places.
        SkillsGetMissileLine(50, 50, 50 + c.dx, 50 + c.dy, c.n, &x, &y, &sx, &sy);
        ASSERT_EQ(seen().size(), static_cast<std::size_t>(c.n)) << c.dx << "," << c.dy;
        for (const SeenMissile& s : seen())
        {
            EXPECT_EQ(To(s), std::make_pair(x, y)) << c.dx << "," << c.dy << " n " << c.n;
            x += sx, y += sy;
        }
    }
}

// The server's path callback on a twin of each shot draws the same path: the shots through the
// target wander alike on both sides from the same seeds.
TEST_F(RangerSkillFx, TheShotsThroughTheTargetWanderAsTheServersDo)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = kMissile;
    r->nCalc[0] = Calc("3");
    Aim(player_, Monster(30, 60, 46));
    ASSERT_EQ(Do(19, player_), 1);
    // A copy, because seen() hands out the live list and the twins below are created while this
    // one is being walked.
    const std::vector<SeenMissile> shots = seen();
    ASSERT_EQ(shots.size(), 3u);
    for (std::uint32_t i = 0; i < shots.size(); ++i)
    {
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
        p.owner = player_;
        // The same ends that effect 19 works out for this target: from (60, 46) on to (70, 42).
        p.x = 60, p.y = 46, p.targetX = 70, p.targetY = 42;
        p.classId = kMissile, p.skill = kSkill, p.level = 1;
        CUnit* twin = CreateClientMissile(p);
        ASSERT_NE(twin, nullptr);
        Unit* body = MissileGetData(twin)->body;
        // On the server the missile's path holds its unit, and the walk draws from its seed.
        UnitsGetPath(body)->unit = body;
        // The index is what seeds the walk, so twin i can match only shot i.
        SkillsRandomPathCallback(body, i);
        UnitsGetPath(body)->unit = nullptr;
        Unit* shot = MissileGetData(shots[i].unit)->body;
        std::int32_t n = 0, m = 0;
        const PathPoint* a = PathGetPoints(UnitsGetPath(shot), &n);
        const PathPoint* b = PathGetPoints(UnitsGetPath(body), &m);
        ASSERT_EQ(n, m) << i;
        // Two empty paths would compare equal, so the path must have at least one point.
        ASSERT_GT(n, 0) << i;
        for (std::int32_t k = 0; k < n; ++k)
            EXPECT_EQ(std::make_pair(a[k].x, a[k].y), std::make_pair(b[k].x, b[k].y)) << i << " point " << k;
        // Equal seeds afterwards show that both walks left the generator in the same state, which
        // the points alone would not prove.
        EXPECT_EQ(shot->seed.low, body->seed.low) << i;
    }
}
