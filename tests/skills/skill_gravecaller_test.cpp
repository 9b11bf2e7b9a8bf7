// The gravecaller's curses, raising, summons and corpse skills: who may be cursed and how
// much a resistance falls, curses that turn a monster's AI or side, servants raised on
// corpses, revived monsters, summon rings and bursting corpses.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_hireling.h"
#include "server/game_tasks.h"
#include "server/pets/pets.h"
#include "server/unit_events.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_events.h"
#include "skills/skills_gravecaller.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::int32_t kSkill = 319;
constexpr std::int32_t kPlainCurse = 3; // sample curse states
constexpr std::int32_t kFleeCurse = 23;
constexpr std::uint32_t kModeWalk = 1u << 2;
constexpr std::uint32_t kCorpseSel = 1u << 7, kRevive = 1u << 8;

class SkillGravecallerTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        for (auto& s : row_->wAurastat)
            s = 0xFFFF;
        for (auto& e : row_->wAuraevent)
            e = 0xFFFF;
        for (auto& e : row_->wAuraeventfunc)
            e = 0xFFFF;
        row_->wAuratargetstate = kPlainCurse;
        row_->nAuralencalc = Compile("300");
        row_->nAurarangecalc = Compile("6");
        row_->nAurafilter = static_cast<std::int32_t>(SkillsFilter::Monsters);
        row_->nEType = 0;
        // Class 0 walks, may be cursed and turned, and leaves a corpse that can be raised.
        Row(0)->dwFlags |= MONSTATS_FLAG_SWITCHAI;
        Row(0)->nVelocity = 3;
        looks_ =
            const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx));
        looks_->dwModeFlags |= kModeWalk;
        looks_->dwFlags |= kCorpseSel | kRevive;
    }
    Unit* Foe(int x, int y)
    {
        Unit* m = Spawn(0, x, y);
        StatsSetUnitStat(m, kStatLife, 500 << 8, 0);
        StatsSetUnitStat(m, kStatMaxLife, 500 << 8, 0);
        return m;
    }
    Unit* Corpse(int x, int y)
    {
        Unit* m = Spawn(0, x, y);
        m->mode = 12;
        StatsSetUnitStat(m, kStatLife, 0, 0);
        return m;
    }
    // A caster aiming at the unit (or the point of it).
    Unit* Aim(Unit* caster, Unit* target)
    {
        PathSetTargetUnit(UnitsGetPath(caster), target);
        return caster;
    }
    SkillsCurseRequest Request(Unit* caster, std::int32_t stat, std::int32_t value)
    {
        SkillsCurseRequest r = SkillsFillCurseRequest(Game(), caster, kSkill, 1, 0, true, false);
        r.stats[0] = stat;
        r.values[0] = value;
        return r;
    }
    std::uint32_t AiState(Unit* m) { return AiGetSpecialState(AiGeneralGetRecord(m)); }
    void SetDivisor(std::int32_t d)
    {
        const_cast<DifficultyLevelsRecord*>(DataTblsGetDifficultyLevelRecord(Game()->difficulty))->nAiCurseDivisor = d;
    }
    std::int32_t Remaining(Unit* u, std::int32_t state)
    {
        const StatList* list = StatsGetModifierList(u, state);
        return list ? StatsGetExpireFrame(list) - static_cast<std::int32_t>(Now()) : -1;
    }
    SkillsRecord* row_ = nullptr;
    MonStats2Record* looks_ = nullptr;
};

TEST_F(SkillGravecallerTest, AnImmuneMonsterTakesAFifthOfALoweredResistance)
{
    struct Case
    {
        bool player;
        std::int32_t base, stat, value, expected;
    };
    for (const Case& c : {Case{false, 100, 39, -50, -10}, Case{false, 99, 39, -50, -50},
                          Case{true, 100, 39, -50, -50}, Case{false, 100, 39, 20, 20},
                          Case{false, 100, 20, -50, -50}, Case{false, 100, 45, -3, 0}})
    {
        Unit* u = c.player ? Player(30, 10) : Foe(30, 10);
        StatsSetUnitStat(u, c.stat, c.base, 0);
        EXPECT_EQ(SkillsAdjustCurseResistValue(u, c.stat, c.value), c.expected)
            << c.player << " " << c.base << " " << c.stat << " " << c.value;
        SUnitRemoveUnit(Game(), u);
    }
}

TEST_F(SkillGravecallerTest, ACurseTakesHoldOnlyWhereTheUnitMayBeCursed)
{
    Unit* p = Caster(50, 10, kSkill);
    Unit* m = Foe(52, 10);
    StatsSetUnitStat(m, 39, 100, 0);
    // A lowering that comes to nothing on the immune monster is refused outright.
    SkillsCurseRequest nothing = Request(p, 39, -3);
    EXPECT_EQ(SkillsApplyCurse(m, &nothing), 0);
    EXPECT_FALSE(StatesHasState(m, kPlainCurse));

    SkillsCurseRequest r = Request(p, 39, -50);
    looks_->dwModeFlags &= ~kModeWalk;
    EXPECT_FALSE(SkillsCanCurseUnit(Game(), p, m)) << "a class that does not walk";
    EXPECT_EQ(SkillsApplyCurse(m, &r), 0);
    looks_->dwModeFlags |= kModeWalk;
    Data(m)->typeFlags |= 0x20;
    EXPECT_FALSE(SkillsCanCurseUnit(Game(), p, m)) << "a monster marked uncursable";
    Data(m)->typeFlags &= ~0x20u;
    ASSERT_TRUE(SkillsCanCurseUnit(Game(), p, m));
    ASSERT_EQ(SkillsApplyCurse(m, &r), 1);
    const StatList* list = StatsGetModifierList(m, kPlainCurse);
    ASSERT_TRUE(list);
    EXPECT_EQ(StatsGetListStat(list, 39, 0), -10);
    // A dead one is never cursed.
    Unit* dead = Corpse(54, 10);
    EXPECT_FALSE(SkillsCanCurseUnit(Game(), p, dead));
}

TEST_F(SkillGravecallerTest, AnAiCurseIsRefusedOnSideOneAndInTheHeldStateAndLastsByTheDivisor)
{
    row_->wAuratargetstate = kFleeCurse;
    Unit* p = Caster(50, 10, kSkill);
    Unit* m = Foe(52, 10);
    SkillsCurseRequest r = Request(p, -1, 0);
    r.state = kFleeCurse;
    r.aiCurse = 1;
    r.duration = 300;
    SUnitSetAlignment(m, 1, 0);
    EXPECT_EQ(SkillsApplyCurse(m, &r), 0) << "side 1";
    SUnitSetAlignment(m, 0, 0);
    StatesSetUnitState(m, SKILLS_STATE_NO_HIT, 1);
    EXPECT_EQ(SkillsApplyCurse(m, &r), 0) << "held";
    StatesSetUnitState(m, SKILLS_STATE_NO_HIT, 0);
    SUnitRemoveUnit(Game(), m);

    struct Case
    {
        std::int32_t divisor, frames;
    };
    for (const Case& c : {Case{2, 150}, Case{0, 300}})
    {
        SetDivisor(c.divisor);
        Unit* foe = Foe(52, 10);
        Aim(p, foe);
        ASSERT_EQ(SkillsDoCurse(Game(), p, kSkill, 1), 1);
        EXPECT_TRUE(StatesHasState(foe, kFleeCurse));
        EXPECT_EQ(Remaining(foe, kFleeCurse), c.frames) << c.divisor;
        EXPECT_EQ(AiState(foe), 10u) << "it flees";
        // Its end puts the plain AI back.
        StatList* list = StatsGetModifierList(foe, kFleeCurse);
        SkillsEndAiCurse(foe, kFleeCurse, list);
        EXPECT_EQ(AiState(foe), 0u);
        SUnitRemoveUnit(Game(), foe);
    }
}

TEST_F(SkillGravecallerTest, ACurseKeepsItsEventsOnlyWhenTheFirstPairIsThere)
{
    Unit* p = Caster(50, 10, kSkill);
    tables_.event[4] = [](SGAMEDATA*, std::uint8_t, Unit*, Unit*, std::int32_t, std::uint32_t, std::uint32_t)
    { return 1; };
    struct Case
    {
        std::uint16_t kind1;
        bool kept;
    };
    for (const Case& c : {Case{0xFFFF, false}, Case{2, true}})
    {
        row_->wAuraevent[0] = c.kind1;
        row_->wAuraeventfunc[0] = 4;
        row_->wAuraevent[1] = 3;
        row_->wAuraeventfunc[1] = 4;
        Unit* m = Foe(52, 10);
        Aim(p, m);
        ASSERT_EQ(SkillsDoCurse(Game(), p, kSkill, 1), 1);
        ASSERT_TRUE(StatesHasState(m, kPlainCurse));
        const bool any = SUnitEventFind(Game(), m, SKILLS_EVENT_KEEP_STATE, kPlainCurse, kSkill) != nullptr;
        EXPECT_EQ(any, c.kept) << c.kind1;
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(SkillGravecallerTest, TheSideCurseMovesMonstersForAWhileAndNeverAppliesItsFirstStat)
{
    row_->wAurastat[0] = 39;
    row_->nAurastatcalc[0] = Compile("-50");
    row_->wAurastat[1] = 41;
    row_->nAurastatcalc[1] = Compile("-20");
    SetDivisor(0);
    Unit* p = Caster(50, 10, kSkill);
    Unit* m = Foe(52, 10);
    Aim(p, m);
    ASSERT_EQ(SkillsDoFunc61(Game(), p, kSkill, 1), 1);
    const StatList* list = StatsGetModifierList(m, kPlainCurse);
    ASSERT_TRUE(list);
    EXPECT_EQ(StatsGetListStat(list, 39, 0), 0) << "slot 1 stays out";
    EXPECT_EQ(StatsGetListStat(list, 41, 0), -20);
    EXPECT_EQ(StatsGetUnitAlignment(m), 1);
    EXPECT_EQ(m->targetList, SKILLS_TARGET_LIST_SIDE1);
    EXPECT_EQ(MonsterAIGetOrderKind(m), 3u);
    Frames(301);
    EXPECT_FALSE(StatesHasState(m, kPlainCurse));
    EXPECT_EQ(StatsGetUnitAlignment(m), 0) << "back on its side when the state ends";
    EXPECT_EQ(MonsterAIGetOrderKind(m), 0u);
}

TEST_F(SkillGravecallerTest, TheBaitTakesItsStateBeforeItChangesSideAndTheOthersAttackIt)
{
    SetDivisor(0);
    Unit* p = Caster(50, 10, kSkill);
    Unit* bait = Foe(52, 10);
    Unit* other = Foe(54, 10);
    Aim(p, bait);
    // A curse that cannot hold (full curse resistance) leaves the bait where it was.
    ASSERT_TRUE(StatesIsCurse(kPlainCurse));
    StatsSetUnitStat(bait, SKILLS_STAT_CURSE_RESIST, 100, 0);
    EXPECT_EQ(SkillsDoFunc59(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(StatsGetUnitAlignment(bait), 0);
    EXPECT_EQ(bait->targetList, TARGET_LIST_NONE);
    EXPECT_EQ(MonsterAIGetOrderKind(other), 0u);

    StatsSetUnitStat(bait, SKILLS_STAT_CURSE_RESIST, 0, 0);
    ASSERT_EQ(SkillsDoFunc59(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(StatsGetUnitAlignment(bait), 1);
    EXPECT_EQ(MonsterAIGetOrderKind(other), 2u) << "ordered to attack a monster";
    Frames(301);
    EXPECT_EQ(StatsGetUnitAlignment(bait), 0);
    EXPECT_EQ(MonsterAIGetOrderKind(other), 0u);
}

TEST_F(SkillGravecallerTest, TheItemCurseOfSkill71UsesItsOwnRowAsAnAiCurse)
{
    SkillsRecord* curse = PlainRow(SKILLS_ITEM_CURSE_SKILL);
    for (auto& s : curse->wAurastat)
        s = 0xFFFF;
    curse->wAuratargetstate = kFleeCurse;
    curse->nAuralencalc = Compile("100");
    SetDivisor(2);
    Unit* p = Caster(50, 10, -1);
    Unit* m = Foe(52, 10);
    SkillsApplySkill71Curse(Game(), p, m, 1);
    EXPECT_EQ(Remaining(m, kFleeCurse), 50);
    EXPECT_EQ(AiState(m), 10u);
}
} // namespace
