// The elementalist's missile skills on a server with rooms: the held channel and its pace,
// wandering bursts, the ring, the wall, missiles with a value, the state that strikes the
// next enemy, the walking trail.
#include <gtest/gtest.h>

#include <vector>

#include "skill_fixture.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_calc.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_invariant.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "skills/skills_charges.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_missiles.h"
#include "skills/skills_states.h"
#include "tables/monsters/monster_looks.h"

namespace
{
// These tests call the elementalist's skill functions directly on a small server with rooms, then
// read the outcome back from the world: missiles lying in the rooms, states and stat lists on the
// caster, queued mode events. The fixture points a plain skill row at a valid missile, and a test
// adds the calcs, states and params its skill reads. Aiming gives the caster its used skill and
// path target, the two inputs most of the functions work from. Missiles then copies what was
// fired, and ClearMissiles empties the rooms before the next count. The row belongs to the loaded
// skills table, so a write to it takes effect at the next call.
constexpr std::int32_t kSkill = 319;

// A copy by value of one missile's state. It stays readable after ClearMissiles has removed the
// unit, which the comparison of two bursts relies on.
struct Fired
{
    std::int32_t cls;
    std::int32_t x, y;   // where it stands
    std::int32_t tx, ty; // its path target
    std::uint32_t value;
    // The whole path, compared point by point to tell one wandering way from another. It stays
    // empty when the path has no points.
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
};

// Room 0 is town and the other two are field. Tests use x = 20 or 30 for a point in town and x
// from 50 up for the field, so moving a coordinate can change which rule a test meets.
class SkillElementalistTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        missile_ = AnyMissile();
        // This must come before the cast below: -1 narrowed to sixteen bits is 0xFFFF, the value
        // that stands for no missile, and the tests would then run with nothing to fire.
        ASSERT_GE(missile_, 0);
        row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
        // PlainRow clears wSrvmissile but not these two, so they are emptied here. A test that
        // needs a second or third missile sets it itself.
        row_->wSrvmissileb = row_->wSrvmissilec = 0xFFFF;
    }
    // A player in the field aiming at a point.
    Unit* Aiming(int x, int y, int tx, int ty, std::int32_t mana = 100 << 8)
    {
        // Mana is kept in 256ths of a point, so the default 100 << 8 is 100 points. Caster has to
        // run before Use, because Use looks the skill up in the list that Caster fills.
        Unit* p = Caster(x, y, kSkill, 1, mana);
        Use(p, kSkill);
        PathSetTarget(UnitsGetPath(p), tx, ty);
        return p;
    }
    // Collects in room order and then in the order of each room's unit list. Tests therefore
    // search the result for a match and do not count on a position, unless there is a single
    // missile.
    std::vector<Fired> Missiles()
    {
        std::vector<Fired> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE)
                {
                    DynamicPath* path = UnitsGetPath(u);
                    Fired f{static_cast<std::int32_t>(u->classId),
                            UnitsGetX(u),
                            UnitsGetY(u),
                            PathGetTargetX(path),
                            PathGetTargetY(path),
                            MissileGetValue40(u),
                            {}};
                    std::int32_t n = 0;
                    // A path without points may give null, so the count is read only when there is
                    // an array.
                    if (PathPoint* pts = PathGetPoints(path, &n))
                        for (std::int32_t i = 0; i < n; ++i)
                            f.points.emplace_back(pts[i].x, pts[i].y);
                    out.push_back(std::move(f));
                }
        return out;
    }
    void ClearMissiles()
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u;)
            {
                // The next unit is read before the removal, since the link of a removed unit can
                // no longer be followed.
                Unit* next = u->nextInRoom;
                if (u->unitType == UNIT_MISSILE)
                    SUnitRemoveUnit(Game(), u);
                u = next;
            }
    }
    SkillsRecord* row_ = nullptr;
    std::int32_t missile_ = -1;
};

TEST_F(SkillElementalistTest, TheChannelChecksStartManaOnlyBeforeItOpensAndPacesItsMissiles)
{
    // The row gives startmana in whole points while the stat is in 256ths: 10 here is compared
    // with 10 << 8 = 2560.
    row_->nStartmana = 10;
    row_->nCalc[0] = Compile("12");
    // One 256th short of ten points, 2559, the largest amount that must still be refused. The next
    // start has exactly 2560 and passes.
    Unit* p = Aiming(50, 10, 60, 10, (10 << 8) - 1);
    EXPECT_EQ(SkillsStartChannel(Game(), p, kSkill, 1), 0) << "less mana than startmana";
    StatsSetUnitStat(p, SKILLS_STAT_MANA, 10 << 8, 0);
    ASSERT_EQ(SkillsStartChannel(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(p, SKILLS_STATE_CHANNEL));
    StatList* list = StatsGetModifierList(p, SKILLS_STATE_CHANNEL);
    ASSERT_NE(list, nullptr);
    // The channel's life is the expire frame of this stat list. Nothing else in the test ends it,
    // so the later checks follow the same list.
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now()) + SKILLS_CHANNEL_OPEN);
    EXPECT_EQ(MissileCount(), 0);
    // The first action frame after the channel opens fires nothing; later ones fire.
    EXPECT_EQ(SkillsDoChannelMissile(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(MissileCount(), 0);
    EXPECT_EQ(SkillsDoChannelMissile(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(MissileCount(), 1);
    // Open, the channel no longer asks for startmana, fires on each start and pushes its end.
    StatsSetUnitStat(p, SKILLS_STAT_MANA, 0, 0);
    // Time moves on, so that the pushed expiry below is counted from a later frame than the
    // opening one.
    Frames(3);
    Use(p, kSkill); // the repeated command names the skill and the point again
    PathSetTarget(UnitsGetPath(p), 60, 10);
    ASSERT_EQ(SkillsStartChannel(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(MissileCount(), 2);
    // The list pointer was taken when the channel opened. Reading the new expiry through it shows
    // that a repeated start moves the end of the same list and does not put a second one in its
    // place.
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now()) + SKILLS_CHANNEL_PUSH);
    // Its end clears the state and marks the sequence done.
    p->flags &= ~SKILLS_MISSILE_FIRED;
    // The fired flag was cleared by hand just above, so finding it set afterwards shows that the
    // expiry set it and not one of the earlier shots. One frame more than the push carries the
    // clock past the expire frame.
    Frames(SKILLS_CHANNEL_PUSH + 1);
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_CHANNEL));
    EXPECT_NE(p->flags & SKILLS_MISSILE_FIRED, 0u);
    EXPECT_EQ(StatsGetModifierList(p, SKILLS_STATE_CHANNEL), nullptr);
    // A missile outside the table refuses before anything changes.
    row_->wSrvmissilea = static_cast<std::uint16_t>(DataTblsGetMissilesCount());
    // Valid missile ids run from 0 to the count less one, so the count itself is the first id
    // outside the table. Both the start and the do step must return 0, and the state check shows
    // that no channel was opened on the way.
    EXPECT_EQ(SkillsStartChannel(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsDoChannelMissile(Game(), p, kSkill, 1), 0);
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_CHANNEL));
}

TEST_F(SkillElementalistTest, AMonstersChannelRunsToItsEndFrameAndThenEndsWithItsMode)
{
    // The second calc is the monster's channel length in frames: opened at frame F, the channel
    // goes on through F + 9 and ends with the step run at F + 10.
    row_->nCalc[1] = Compile("10");
    Unit* m = Spawn(0, 50, 10);
    ASSERT_NE(m, nullptr);
    // SkillsSetBaseLevel needs a list to put the skill in, and a spawned monster need not have
    // one.
    if (!m->skills)
        m->skills = SkillsAllocList(m->pool);
    SkillsSetBaseLevel(m, kSkill, 1, 0);
    Use(m, kSkill);
    PathSetTarget(UnitsGetPath(m), 60, 10);
    MonStats2Record* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
    ASSERT_NE(looks, nullptr);
    // This length comes back at the end of the test as the distance in frames to the mode's end
    // event.
    looks->nInfernoLen = 7;
    const std::uint32_t opened = Now();
    ASSERT_EQ(SkillsStartChannel(Game(), m, kSkill, 1), 1);
    int fired = 0;
    // The clock is moved by hand and queued events do not run, so the loop itself plays the part
    // of the mode frames. It makes ten steps, at frames 0 to 9 after the opening. The first is
    // silent, which leaves up to nine missiles, and the check after the loop asks for at least
    // eight.
    while (Now() < opened + 10)
    {
        EventRemoveUnitEvents(Game(), m, EVENT_MODE_STEP, 0); // as if the queued frame had run
        ASSERT_EQ(SkillsDoChannelMissile(Game(), m, kSkill, 1), 1);
        // The step holds the monster at one point of its animation, frame 11 in 256ths, however
        // long the channel lasts.
        EXPECT_EQ(m->framePos, 11 << 8);
        EXPECT_FALSE(AiIsFrozenMonster(Game(), m));
        if (Now() < opened + 10)
        {
            // Still going: the next mode frame is queued two frames on and the end is not.
            EXPECT_TRUE(StatesHasState(m, SKILLS_STATE_CHANNEL)) << Now() - opened;
            EXPECT_EQ(FramesTo(m, EVENT_MODE_STEP), 2);
            EXPECT_EQ(CountEvents(m, EVENT_MODE_END), 0);
        }
        fired = MissileCount();
        ++Game()->frameCount;
    }
    EXPECT_GE(fired, 8) << "one missile per step after the first";
    // The clock now stands at the end frame, so this same call takes the other branch: it drops
    // the state and its list and queues the mode's end. The step event of the loop's last turn is
    // still waiting here, so the zero count below also shows that the ending call removes it.
    ASSERT_EQ(SkillsDoChannelMissile(Game(), m, kSkill, 1), 1);
    EXPECT_FALSE(StatesHasState(m, SKILLS_STATE_CHANNEL));
    EXPECT_EQ(StatsGetModifierList(m, SKILLS_STATE_CHANNEL), nullptr);
    EXPECT_EQ(CountEvents(m, EVENT_MODE_STEP), 0);
    EXPECT_EQ(FramesTo(m, EVENT_MODE_END), 7);
    EXPECT_FALSE(AiIsFrozenMonster(Game(), m));
}

TEST_F(SkillElementalistTest, WanderingBurstsFireTheirCountWithPathsOfTheirOwnThatRepeat)
{
    struct Case
    {
        const char* count;
        int missiles;
    };
    // A count of zero or less fires nothing but is still a finished cast: it returns 1 and sets
    // the fired flag. The case of three has to stay last, because its missiles are left in the
    // rooms for the comparison after the loop, and its calc is still in the row for the second
    // cast.
    for (const Case& c : {Case{"0", 0}, Case{"-2", 0}, Case{"3", 3}})
    {
        ClearMissiles();
        row_->nCalc[0] = Compile(c.count);
        Unit* p = Aiming(50, 10, 62, 14);
        EXPECT_EQ(SkillsDoRandomPathMissiles(Game(), p, kSkill, 1), 1) << c.count;
        EXPECT_NE(p->flags & SKILLS_MISSILE_FIRED, 0u);
        EXPECT_EQ(MissileCount(), c.missiles) << c.count;
        // The caster goes but its missiles stay. The second burst is then cast by a new player
        // standing on the same point.
        SUnitRemoveUnit(Game(), p);
    }
    // Each missile of a cast wanders its own way; a second cast at the same point repeats them.
    std::vector<Fired> first = Missiles();
    ASSERT_EQ(first.size(), 3u);
    ClearMissiles();
    Unit* p = Aiming(50, 10, 62, 14);
    SkillsDoRandomPathMissiles(Game(), p, kSkill, 1);
    std::vector<Fired> again = Missiles();
    ASSERT_EQ(again.size(), 3u);
    auto samePoints = [](const Fired& a, const Fired& b) { return a.points == b.points; };
    int distinct = 0;
    // A path of the first burst may match any path of the second, since the order in the rooms'
    // lists is not part of the rule. The inner loop compares the pairs 0-1, 0-2 and 1-2, so three
    // differences mean that all the paths are distinct.
    for (std::size_t i = 0; i < 3; ++i)
    {
        bool matched = false;
        for (std::size_t j = 0; j < 3; ++j)
            matched = matched || samePoints(first[i], again[j]);
        EXPECT_TRUE(matched) << i;
        for (std::size_t j = i + 1; j < 3; ++j)
            distinct += !samePoints(first[i], first[j]);
    }
    EXPECT_EQ(distinct, 3) << "no two missiles of a cast share a path";
    // A target point with a zero coordinate fires nothing.
    ClearMissiles();
    PathSetTarget(UnitsGetPath(p), 0, 14);
    EXPECT_EQ(SkillsDoRandomPathMissiles(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(MissileCount(), 0);
}

TEST_F(SkillElementalistTest, TheRingMakesSixtyFourMissilesFromTheCaster)
{
    // The aim at (70, 20) must not matter: the checks below expect targets around the caster at
    // (60, 20).
    Unit* p = Aiming(60, 20, 70, 20);
    ASSERT_EQ(SkillsDoMissileRing(Game(), p, kSkill, 1), 1);
    const std::vector<Fired> ring = Missiles();
    EXPECT_EQ(ring.size(), 64u);
    // The ones whose circle point lies inside the world aim at it.
    for (std::int32_t k = 0; k < 64; ++k)
    {
        std::int32_t ox = 0, oy = 0;
        SkillsGetRingOffset(k, &ox, &oy);
        // A circle point at y = 0 or less is outside the world and its missile's target is not
        // checked, though the missile is still part of the 64. With the caster at y = 20, an
        // offset of -20 is skipped and one of -19 is checked at y = 1.
        if (20 + oy <= 0)
            continue;
        bool found = false;
        for (const Fired& f : ring)
            found = found || (f.tx == 60 + ox && f.ty == 20 + oy);
        EXPECT_TRUE(found) << k;
    }
}

TEST_F(SkillElementalistTest, TheWallRunsCrosswiseAtTheTargetAndIsRefusedInTown)
{
    // The same row serves both missile fields, so the class cannot tell the three missiles apart.
    // The checks go by path target instead.
    const std::int32_t standing = missile_;
    row_->wSrvmissileb = static_cast<std::uint16_t>(standing);
    Unit* p = Aiming(70, 10, 60, 14);
    ASSERT_EQ(SkillsDoMissileWall(Game(), p, kSkill, 1), 1);
    std::vector<Fired> wall = Missiles();
    ASSERT_EQ(wall.size(), 3u);
    // dx = 10, dy = -4: the two run to (60 + 4, 14 + 10) and (60 - 4, 14 - 10).
    int crosswise = 0;
    // The crosswise direction is the caster-to-target line turned by a right angle: (10, -4)
    // becomes (4, 10), added for one runner and subtracted for the other. The third missile
    // matches neither end, so the sum is 2.
    for (const Fired& f : wall)
        crosswise += (f.tx == 64 && f.ty == 24) + (f.tx == 56 && f.ty == 4);
    EXPECT_EQ(crosswise, 2);
    for (const Fired& f : wall)
        EXPECT_TRUE(f.x == 60 && f.y == 14) << f.x << "," << f.y;
    ClearMissiles();
    // Aimed into the town room, nothing.
    PathSetTarget(UnitsGetPath(p), 30, 14);
    // The caster itself stands in the field at x = 70, so it is the room of the target point that
    // decides about town.
    EXPECT_EQ(SkillsDoMissileWall(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(MissileCount(), 0);
    // A zero coordinate refuses the wall with 0, where the wandering burst returns 1 for such a
    // point and merely fires nothing.
    PathSetTarget(UnitsGetPath(p), 60, 0);
    EXPECT_EQ(SkillsDoMissileWall(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillElementalistTest, MissilesWithAValueStartAtTheCasterOrAtTheTarget)
{
    // The first calc is evaluated at the cast and travels with the missile as its value.
    row_->nCalc[0] = Compile("37");
    Unit* p = Aiming(50, 10, 60, 12);
    ASSERT_EQ(SkillsDoMissileWithValue(Game(), p, kSkill, 1), 1);
    ASSERT_EQ(Missiles().size(), 1u);
    EXPECT_EQ(Missiles()[0].value, 37u);
    ClearMissiles();
    // The monster stands away from both the caster and the earlier aim, so the start point tells
    // which was used. The distance is counted as |dx| + |dy| with 2 allowed: a start at the caster
    // would give 8 + 6 = 14, one at (60, 12) would give 2 + 4 = 6.
    Unit* m = Spawn(0, 58, 16);
    PathSetTargetUnit(UnitsGetPath(p), m);
    ASSERT_EQ(SkillsDoMissileFromTarget(Game(), p, kSkill, 1), 1);
    ASSERT_EQ(Missiles().size(), 1u);
    EXPECT_EQ(Missiles()[0].value, 37u);
    EXPECT_LE(std::abs(Missiles()[0].x - 58) + std::abs(Missiles()[0].y - 16), 2);
    row_->wSrvmissilea = 0xFFFF;
    EXPECT_EQ(SkillsDoMissileWithValue(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillElementalistTest, TheStateComesFirstThenEachStepStrikesTheNextEnemyByIdAndNoneGivesMinusOne)
{
    const std::int32_t state = 30;
    row_->wAurastate = state;
    row_->nAuralencalc = Compile("100");
    // Params are counted from 0 here, so index 6 is Param7, the search distance. The two monsters
    // spawned later stand 3 subtiles away along x from the caster and fall within it.
    row_->nParam[6] = 8;
    Unit* p = Aiming(60, 10, 62, 10);
    Skill* record = SkillsGetSkillById(p, kSkill);
    // The skill record's target fields are the memory between steps. The reset puts -1 in the id
    // and 1 in the type; the type then marks that the state is still to be given, and the step
    // that gives it sets the type to 0. Later steps see 0 and strike.
    ASSERT_EQ(SkillsStartResetTargetFields(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(record), 0xFFFFFFFFu);
    EXPECT_EQ(SkillsGetTargetUnitType(record), 1u);
    ASSERT_EQ(SkillsDoStateOrZap(Game(), p, kSkill, 1), 1);
    ASSERT_TRUE(StatesHasState(p, state));
    StatList* list = StatsGetModifierList(p, state);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsGetListStat(list, 350, 0), kSkill);
    EXPECT_EQ(SkillsGetTargetUnitType(record), 0u);
    // No enemy within Param7: -1, so that the next search starts from the lowest id.
    ASSERT_EQ(SkillsDoStateOrZap(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(record), 0xFFFFFFFFu);
    Unit* a = Spawn(0, 63, 10);
    Unit* b = Spawn(0, 57, 12);
    ASSERT_TRUE(a && b);
    // The ids are sorted because the test does not rely on which spawn got the lower one.
    const std::uint32_t low = std::min(a->unitId, b->unitId), high = std::max(a->unitId, b->unitId);
    // The search takes the next id above the stored one. From -1 it finds the lower, then the
    // higher, and past the higher it wraps to the lower within the same call, without a step that
    // strikes nobody.
    for (std::uint32_t want : {low, high, low})
    {
        ASSERT_EQ(SkillsDoStateOrZap(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(SkillsGetTargetUnitId(record), want);
    }
    EXPECT_EQ(MissileCount(), 0) << "the strike's missile hits at once and leaves";
}

TEST_F(SkillElementalistTest, TheTrailDropsOnlyOnNewSubtilesAndNeverInTown)
{
    const std::int32_t skill = kSkill;
    for (bool town : {false, true})
    {
        ClearMissiles();
        // The player gets no skill of its own (-1). What runs comes from the state's stat list
        // alone.
        Unit* p = Caster(town ? 20 : 60, 10, -1);
        StatList* list = StatsAllocList(p->pool, 0, 0, p->unitType, p->unitId);
        StatsSetState(list, SKILLS_STATE_MOVE_SKILL);
        // Stat 350 names the skill to run, the same stat that the state of the striking skill
        // stores its id in.
        StatsSetStatInList(list, 350, skill, 0);
        StatsSetStatInList(list, 351, 2, 0);
        StatsAddListToUnit(p, list, 1);
        StatesSetUnitState(p, SKILLS_STATE_MOVE_SKILL, 1);
        DynamicPath* path = UnitsGetPath(p);
        // The path flag stands for a step onto a new subtile. It is cleared and set by hand, so
        // the player need not walk: without it nothing drops in either place, and with it one
        // missile drops in the field and none in town.
        path->flags &= ~PATHFLAG_ENTERED_SUBTILE;
        SkillsRunMoveStateSkill(Game(), p);
        EXPECT_EQ(MissileCount(), 0) << town;
        path->flags |= PATHFLAG_ENTERED_SUBTILE;
        SkillsRunMoveStateSkill(Game(), p);
        EXPECT_EQ(MissileCount(), town ? 0 : 1) << town;
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillElementalistTest, ChargesPickTheMissileAndTheCalcOfAProgressiveSkill)
{
    SetFlag(row_, SKILLS_FLAG_PROGRESSIVE, true);
    row_->wSrvmissileb = 2;
    row_->wSrvmissilec = 3;
    row_->wAurastate = 30;
    // The row's aura state names the list that holds the charges and its first aura stat names the
    // counter in it, so the charge count is stat 68 of the list for state 30.
    row_->wAurastat[0] = 68;
    row_->nPrgcalc[0] = Compile("10");
    row_->nPrgcalc[1] = Compile("20");
    row_->nPrgcalc[2] = Compile("30");
    Unit* p = Caster(60, 10, kSkill);
    EXPECT_EQ(SkillsGetChargeMissile(p, kSkill), missile_) << "no charge state: one charge";
    StatList* list = StatsAllocList(p->pool, 0, 0, p->unitType, p->unitId);
    StatsSetState(list, 30);
    // The list carries the state's number but the state bit is not set on the unit. The list is
    // enough for the charges to be found.
    StatsAddListToUnit(p, list, 1);
    struct Case
    {
        std::int32_t charges;
        std::int32_t missile, calc;
    };
    // The count picks the entry, held to 1 through 3: 0 charges use the first missile and calc, 2
    // the second, and 9 the third, as 3 does.
    for (const Case& c : {Case{0, missile_, 10}, Case{2, 2, 20}, Case{3, 3, 30}, Case{9, 3, 30}})
    {
        StatsSetStatInList(list, 68, c.charges, 0);
        EXPECT_EQ(SkillsGetChargeMissile(p, kSkill), c.missile) << c.charges;
        EXPECT_EQ(SkillsEvalChargeCalc(p, kSkill, 1), c.calc) << c.charges;
    }
    SetFlag(row_, SKILLS_FLAG_PROGRESSIVE, false);
    // With the flag off the two charges fields are ignored: nine charges are still on the player,
    // yet the first missile is chosen.
    EXPECT_EQ(SkillsGetChargeMissile(p, kSkill), missile_);
    // The row count is the first id outside the table and gives -1, not a missile.
    EXPECT_EQ(SkillsGetChargeMissile(p, DataTblsGetSkillsCount()), -1);
}
} // namespace
