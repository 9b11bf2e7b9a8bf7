// The monsters' missile skills on a server with rooms: the 16-point ring, the fan, wandering
// missiles, the bow stats' arrows, chain and component variants, the aligned shot and the held
// inferno's pace and ends; the sample's casters and their missiles as loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "skill_fixture.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_calc.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_invariant.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_framework.h"
#include "skills/skills_monster_missiles.h"
#include "tables/seed.h"
#include "tables/monsters/monster_looks.h"

namespace
{
constexpr std::int32_t kSkill = 319;

class SkillMonsterMissilesTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        missile_ = AnyMissile();
        ASSERT_GE(missile_, 0);
        row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
    }
    // A monster of class 0 in the field with the skill in use, aiming at a unit or a point.
    Unit* Caster(int x, int y, int tx, int ty)
    {
        Unit* m = Spawn(0, x, y);
        EXPECT_NE(m, nullptr);
        if (!m->skills)
            m->skills = SkillsAllocList(m->pool);
        SkillsSetBaseLevel(m, kSkill, 1, 0);
        Use(m, kSkill);
        PathSetTarget(UnitsGetPath(m), tx, ty);
        return m;
    }
    struct Shot
    {
        std::int32_t cls, x, y, tx, ty;
    };
    std::vector<Shot> Shots(Unit* except = nullptr)
    {
        std::vector<Shot> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE && u != except)
                {
                    DynamicPath* path = UnitsGetPath(u);
                    out.push_back({static_cast<std::int32_t>(u->classId), UnitsGetX(u), UnitsGetY(u),
                                   PathGetTargetX(path), PathGetTargetY(path)});
                }
        return out;
    }
    void Clear()
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u;)
            {
                Unit* next = u->nextInRoom;
                if (u->unitType == UNIT_MISSILE || u->unitType == UNIT_MONSTER)
                    SUnitRemoveUnit(Game(), u);
                u = next;
            }
    }
    SkillsRecord* row_ = nullptr;
    std::int32_t missile_ = -1;
};

TEST_F(SkillMonsterMissilesTest, TheSmallRingFiresTheEvenPointsAndEveryNthOddOneByCalc2)
{
    struct Case
    {
        const char* calc2;
        std::set<std::int32_t> points;
    };
    const Case cases[] = {
        {"0", {0, 2, 4, 6, 8, 10, 12, 14}},
        {"1", {0, 2, 4, 6, 8, 10, 12, 14}},
        {"3", {0, 2, 4, 6, 8, 10, 12, 14, 1, 4, 7, 10, 13}},
    };
    for (const Case& c : cases)
    {
        Clear();
        row_->nCalc[1] = Compile(c.calc2);
        Unit* m = Caster(60, 20, 70, 20);
        ASSERT_EQ(SkillsDoRingMissiles(Game(), m, kSkill, 1), 1);
        std::multiset<std::pair<std::int32_t, std::int32_t>> want, got;
        std::size_t count = 0;
        for (std::int32_t k = 0; k < 16; k += 2, ++count)
        {
            std::int32_t x = 0, y = 0;
            SkillsGetSmallRingPoint(k, &x, &y);
            want.insert({60 + x, 20 + y});
        }
        std::int32_t step = 0;
        std::sscanf(c.calc2, "%d", &step);
        if (step >= 2)
            for (std::int32_t k = 1; k < 16; k += step, ++count)
            {
                std::int32_t x = 0, y = 0;
                SkillsGetSmallRingPoint(k, &x, &y);
                want.insert({60 + x, 20 + y});
            }
        for (const Shot& s : Shots())
            got.insert({s.tx, s.ty});
        EXPECT_EQ(count, c.points.size() + (step >= 3 ? 2 : 0)) << c.calc2 << ": 4 and 10 twice";
        EXPECT_EQ(got, want) << c.calc2;
    }
}

TEST_F(SkillMonsterMissilesTest, TheFanRunsAcrossTheAimingLineCentredOnTheTarget)
{
    struct Case
    {
        const char* count;
        std::vector<std::pair<int, int>> targets; // offsets from the caster
    };
    // Aim (10, 0): the step across is (0, 2).
    const Case cases[] = {
        {"1", {{10, 0}}},
        {"4", {{10, -4}, {10, -2}, {10, 0}, {10, 2}}},
        {"0", {}},
    };
    for (const Case& c : cases)
    {
        Clear();
        row_->nCalc[0] = Compile(c.count);
        Unit* m = Caster(60, 20, 70, 20);
        ASSERT_EQ(SkillsDoMissileFan(Game(), m, kSkill, 1), 1) << c.count;
        std::multiset<std::pair<int, int>> want, got;
        // The target is the start plus the offsets, and the start a third of the way out.
        for (auto [x, y] : c.targets)
            want.insert({60 + x / 3 + x, 20 + y / 3 + y});
        for (const Shot& s : Shots())
            got.insert({s.tx, s.ty});
        EXPECT_EQ(got, want) << c.count;
    }
    Unit* m = Caster(60, 20, 60, 20);
    EXPECT_EQ(SkillsDoMissileFan(Game(), m, kSkill, 1), 0) << "the target on the caster";
    std::int32_t sx = 0, sy = 0;
    SkillsGetFanStep(-3, -5, &sx, &sy);
    EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(2, -2));
    SkillsGetFanStep(-3, 0, &sx, &sy);
    EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(0, -2));
}

TEST_F(SkillMonsterMissilesTest, WanderingMissilesFireTheirCountAndNothingForZeroOrLess)
{
    for (auto [count, made] : {std::pair{"0", 0}, std::pair{"-3", 0}, std::pair{"5", 5}})
    {
        Clear();
        row_->nCalc[0] = Compile(count);
        Unit* m = Caster(60, 20, 72, 24);
        EXPECT_EQ(SkillsDoMonsterWanderingMissiles(Game(), m, kSkill, 1), 1) << count;
        EXPECT_EQ(static_cast<int>(Shots().size()), made) << count;
        EXPECT_NE(m->flags & SKILLS_MISSILE_FIRED, 0u);
    }
    Unit* m = Caster(60, 20, 0, 0);
    EXPECT_EQ(SkillsDoMonsterWanderingMissiles(Game(), m, kSkill, 1), 0) << "no target position";
}

TEST_F(SkillMonsterMissilesTest, WanderingMissilesTakePathsOfTheirOwnThatACastAtTheSamePointRepeats)
{
    using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;
    auto paths = [&]
    {
        std::vector<Points> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE)
                {
                    Points pts;
                    std::int32_t n = 0;
                    if (PathPoint* at = PathGetPoints(UnitsGetPath(u), &n))
                        for (std::int32_t i = 0; i < n; ++i)
                            pts.emplace_back(at[i].x, at[i].y);
                    out.push_back(pts);
                }
        std::sort(out.begin(), out.end());
        return out;
    };
    row_->nCalc[0] = Compile("5");
    Unit* m = Caster(60, 20, 74, 26);
    ASSERT_EQ(SkillsDoMonsterWanderingMissiles(Game(), m, kSkill, 1), 1);
    const std::vector<Points> first = paths();
    ASSERT_EQ(first.size(), 5u);
    // A missile that does not wander flies straight; those that wander each go their own way.
    std::set<Points> wandering;
    int wanderers = 0;
    for (const Points& p : first)
        if (p.size() > 1)
            ++wanderers, wandering.insert(p);
    EXPECT_GE(wanderers, 2);
    EXPECT_EQ(static_cast<int>(wandering.size()), wanderers) << "no two wandering missiles share a path";
    Clear();
    m = Caster(60, 20, 74, 26);
    ASSERT_EQ(SkillsDoMonsterWanderingMissiles(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(paths(), first) << "the same point gives the same paths";
}

TEST_F(SkillMonsterMissilesTest, TheBowStatsChooseTheArrowAndItsLevel)
{
    struct Case
    {
        std::int32_t stat157, stat158;
        std::int32_t missile; // -1: the row's
    };
    for (const Case& c :
         {Case{5, 0, SKILLS_MISSILE_BOW_STAT}, Case{0, 4, SKILLS_MISSILE_BOW_STAT_B}, Case{0, 0, -1}})
    {
        Clear();
        Unit* m = Caster(60, 20, 0, 0);
        Unit* target = Spawn(0, 68, 20);
        PathSetTargetUnit(UnitsGetPath(m), target);
        StatsSetUnitStat(m, SKILLS_STAT_BOW_MISSILE, c.stat157, 0);
        StatsSetUnitStat(m, SKILLS_STAT_BOW_MISSILE_B, c.stat158, 0);
        const bool valid = DataTblsGetMissilesRecord(c.missile < 0 ? missile_ : c.missile) != nullptr;
        EXPECT_EQ(SkillsDoFunc110(Game(), m, kSkill, 3), valid ? 1 : 0);
        if (!valid)
            continue;
        std::vector<Shot> shots = Shots();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].cls, c.missile < 0 ? missile_ : c.missile);
    }
    Unit* alone = Caster(60, 30, 70, 30);
    EXPECT_EQ(SkillsDoFunc110(Game(), alone, kSkill, 1), 0) << "no action target";
}

TEST_F(SkillMonsterMissilesTest, ChainAndComponentVariantsOutsideTheTableFireNothing)
{
    Unit* m = Caster(60, 20, 0, 0);
    Unit* target = Spawn(0, 66, 20);
    PathSetTargetUnit(UnitsGetPath(m), target);
    auto* data = static_cast<MonsterData*>(m->typeData);
    ASSERT_NE(data, nullptr);
    // Variant 0 fires the row's own missile, a variant past the table fires nothing.
    data->components[SKILLS_COMPONENT_S3] = 0;
    EXPECT_EQ(SkillsDoComponentMissile(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(Shots().size(), 1u);
    data->components[SKILLS_COMPONENT_S4] = 250;
    row_->wSrvmissilea = static_cast<std::uint16_t>(DataTblsGetMissilesCount() - 1);
    EXPECT_EQ(SkillsDoComponentMissileB(Game(), m, kSkill, 1), 0);
    EXPECT_EQ(Shots().size(), 1u);
    // The chain position added to the last row is past the table unless the class leads its chain.
    std::int32_t length = 0, position = 0;
    DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(m->classId), &length, &position);
    EXPECT_EQ(SkillsDoChainMissile(Game(), m, kSkill, 1), position == 0 ? 1 : 0);
    row_->wSrvmissilea = 0xFFFF;
    EXPECT_EQ(SkillsDoChainMissile(Game(), m, kSkill, 1), 0);
}

TEST_F(SkillMonsterMissilesTest, TheAlignedShotStartsAThirdOfTheWayTowardAPointBesideTheTarget)
{
    Unit* m = Caster(60, 20, 0, 0);
    Unit* target = Spawn(0, 70, 22);
    PathSetTargetUnit(UnitsGetPath(m), target);
    ASSERT_EQ(SkillsDoAlignedMissile(Game(), m, kSkill, 1), 1);
    std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    // |dx| 10 >= |dy| 2: the point is (70, 20 + 2); offsets (10, 2); start (60 + 3 - 1, 20 + 0 - 1).
    EXPECT_EQ(shots[0].tx, shots[0].x + 10);
    EXPECT_EQ(shots[0].ty, shots[0].y + 2);
}

TEST_F(SkillMonsterMissilesTest, TheInfernoKeepsItsPaceAndEndsByFrameByStateOrByAFailedMissile)
{
    MonStats2Record* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
    ASSERT_NE(looks, nullptr);
    looks->nInfernoLen = 9;
    looks->nInfernoAnim = 6;
    row_->nCalc[1] = Compile("12");
    struct Case
    {
        const char* pace;
        std::int32_t frames; // the next step after
    };
    for (const Case& c : {Case{"3", 3}, Case{"0", 1}, Case{"-4", 1}})
    {
        Clear();
        row_->nCalc[2] = Compile(c.pace);
        Unit* m = Caster(60, 20, 70, 20);
        ASSERT_EQ(SkillsStartInferno(Game(), m, kSkill, 1), 1);
        EXPECT_TRUE(StatesHasState(m, SKILLS_STATE_CHANNEL));
        ASSERT_EQ(SkillsDoInferno(Game(), m, kSkill, 1), 1);
        EXPECT_EQ(Shots().size(), 1u);
        EXPECT_EQ(FramesTo(m, EVENT_MODE_STEP), c.frames) << c.pace;
        EXPECT_EQ(CountEvents(m, EVENT_MODE_END), 0);
        EXPECT_EQ(m->framePos, 6 << 8);
        EXPECT_FALSE(AiIsFrozenMonster(Game(), m));
    }
    // Past its end frame it ends with the mode after InfernoLen.
    Unit* m = Caster(60, 30, 70, 30);
    ASSERT_EQ(SkillsStartInferno(Game(), m, kSkill, 1), 1);
    Game()->frameCount += 12;
    ASSERT_EQ(SkillsDoInferno(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(FramesTo(m, EVENT_MODE_END), 9);
    EXPECT_EQ(CountEvents(m, EVENT_MODE_STEP), 0);
    // Without state 12 it ends at the next step.
    ASSERT_EQ(SkillsStartInferno(Game(), m, kSkill, 1), 1);
    StatesSetUnitState(m, SKILLS_STATE_CHANNEL, 0);
    ASSERT_EQ(SkillsDoInferno(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(FramesTo(m, EVENT_MODE_END), 9);
    // A missile that cannot be made (no target position) ends it and reports 0.
    ASSERT_EQ(SkillsStartInferno(Game(), m, kSkill, 1), 1);
    PathSetTarget(UnitsGetPath(m), 0, 0);
    EventRemoveUnitEvents(Game(), m, EVENT_MODE_END, 0);
    EXPECT_EQ(SkillsDoInferno(Game(), m, kSkill, 1), 0);
    EXPECT_EQ(FramesTo(m, EVENT_MODE_END), 9);
    EXPECT_FALSE(AiIsFrozenMonster(Game(), m));
}
} // namespace

namespace
{
// The sample's ring and sparks, and the missile rows its shamans and cultists cast, as loaded:
// each cast's missiles fly and strike an enemy two subtiles away. The caster is a player, so
// that no brain of its own strikes the enemy meanwhile.
TEST_F(SkillMonsterMissilesTest, TheSampleCastersMissilesStrikeAnEnemyNearby)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"ring", 496}, {"nova", 520}, {"wanderers", 518}, {"fan", 519}, {"shot", 517},
    };
    for (const auto& [name, skill] : cases)
    {
        Clear();
        const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
        ASSERT_NE(row, nullptr) << name;
        Unit* caster = SkillTest::Caster(60, 20, skill, 5, 500 << 8);
        Use(caster, skill);
        Unit* victim = Spawn(0, 62, 20);
        ASSERT_NE(victim, nullptr) << name;
        StatsSetUnitStat(victim, 7, 5000 << 8, 0);
        StatsSetUnitStat(victim, 6, 5000 << 8, 0);
        PathSetTarget(UnitsGetPath(caster), 62, 20);
        PathSetTargetUnit(UnitsGetPath(caster), victim);
        const SkillsSkillFn fn = SkillsGetDoFunc(row->wSrvdofunc);
        ASSERT_NE(fn, nullptr) << name;
        fn(Game(), caster, skill, 5);
        Frames(40);
        EXPECT_LT(StatsGetUnitStat(victim, 6, 0), 5000 << 8) << name << ": no missile struck";
        SUnitRemoveUnit(Game(), caster);
    }
}
} // namespace

namespace
{
// The act's shaman and cultist kinds, left to their own brains beside a player, fire their
// missile rows at it.
TEST_F(SkillMonsterMissilesTest, TheActsShamansAndCultistsShootAtAPlayerNearby)
{
    constexpr std::int32_t kFire = 1072, kBolt = 1073; // the sample's monflame and monbolt
    constexpr std::uint32_t kRolls = 1;
    struct Case
    {
        std::uint32_t cls;
        std::int32_t missile;
    };
    const Case cases[] = {{7, kBolt}, {9, kBolt}, {830, kBolt}, {834, kBolt}, {835, kFire}, {836, kFire}};
    for (const Case& c : cases)
    {
        Clear();
        // The game's rolls fixed: a raiser's sidesteps circle its target and, with a rare seed,
        // can carry it out of its casting reach for the whole run.
        SeedInitLow(&Game()->seed, kRolls);
        Unit* m = Spawn(c.cls, 60, 20);
        ASSERT_NE(m, nullptr) << c.cls;
        Unit* p = Player(67, 20);
        p->flags |= UNITFLAG_SELECTABLE; // as a joined player is: a skill may name it
        StatsSetUnitStat(p, 7, 5000 << 8, 0);
        StatsSetUnitStat(p, 6, 5000 << 8, 0);
        bool fired = false;
        for (int f = 0; f < 300 && !fired; ++f)
        {
            Frames(1);
            for (const Shot& s : Shots())
                fired = fired || s.cls == c.missile;
        }
        EXPECT_TRUE(fired) << "class " << c.cls << " never fired " << c.missile;
        EXPECT_FALSE(AiIsFrozenMonster(Game(), m)) << c.cls;
        SUnitRemoveUnit(Game(), p);
    }
}
} // namespace
