// The gravecaller's curses, raising, summons and corpse skills: who may be cursed and how
// much a resistance falls, curses that turn a monster's AI or side, servants raised on
// corpses, revived monsters, summon rings and bursting corpses.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_hireling.h"
#include "monsters/monster_region.h"
#include "monsters/monster_data.h"
#include "server/single_summon.h"
#include "tables/monsters/monster_level.h"
#include "server/game_tasks.h"
#include "server/missiles/missile_services.h"
#include "server/pets/pets.h"
#include "server/unit_events.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_events.h"
#include "skills/skills_gravecaller.h"
#include "skills/skills_missiles.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
// The row the fixture fills in for each test. Code under test finds it by this number, so changing
// row_ changes what that skill does.
constexpr std::int32_t kSkill = 319;
constexpr std::int32_t kPlainCurse = 3; // sample curse states
constexpr std::int32_t kFleeCurse = 23;
// Bit 2 of a class's mode flags; clearing it is enough to make the class impossible to curse.
constexpr std::uint32_t kModeWalk = 1u << 2;
constexpr std::int32_t kThrallPet = 2;
constexpr std::uint32_t kCorpseSel = 1u << 7, kRevive = 1u << 8;

// Shared setting for the tests: SetUp prepares one skill row and class 0 so that a curse, a
// raising or a revival succeeds by default. A test then changes the one field it is about, through
// row_, looks_ or Row(0), and aims a caster with Aim before calling the skill function.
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
        // All four formulas start at 0, so a test that depends on a chance, a count or a
        // percentage has to set its own.
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        // 0xFFFF marks an empty slot in the stat, event and event function columns, so the default
        // curse carries a state and nothing else.
        for (auto& s : row_->wAurastat)
            s = 0xFFFF;
        for (auto& e : row_->wAuraevent)
            e = 0xFFFF;
        for (auto& e : row_->wAuraeventfunc)
            e = 0xFFFF;
        row_->wAuratargetstate = kPlainCurse;
        // Length is in frames: with an AI divisor of 0 a curse shows 300 frames left, and tests
        // run 301 frames to get past its end.
        row_->nAuralencalc = Compile("300");
        row_->nAurarangecalc = Compile("6");
        row_->nAurafilter = static_cast<std::int32_t>(SkillsFilter::Monsters);
        row_->nEType = 0;
        // Class 0 walks, may be cursed and turned, and leaves a corpse that can be raised.
        Row(0)->dwFlags |= MONSTATS_FLAG_SWITCHAI;
        Row(0)->nVelocity = 3;
        // The table hands out const records. The cast lets the test edit the record in place, so
        // lookups by the code under test see the change.
        looks_ =
            const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx));
        looks_->dwModeFlags |= kModeWalk;
        looks_->dwFlags |= kCorpseSel | kRevive;
        row_->wSummon = 0;
        row_->nSummode = 1;
        row_->nPettype = kThrallPet;
        row_->nPetmax = Compile("20");
        MonsterRegionCreateAll(Game());
    }
    // Undoes SetUp and Owner in reverse: pet lists, single summons and monster regions are
    // released while the game still exists, and the base fixture goes last.
    void TearDown() override
    {
        for (Unit* p : owners_)
            PlayerPetsFreeLists(Game(), p);
        SUnitForgetSingleSummons(Game());
        MonsterRegionFreeAll(Game());
        SkillTest::TearDown();
    }
    // A caster who can hold pets. The level argument is the skill's level; the character level is
    // set to 10 separately. Each owner is remembered because TearDown must free its pet lists.
    Unit* Owner(int x, std::int32_t level = 1)
    {
        Unit* p = Caster(x, 10, kSkill, level);
        StatsSetUnitStat(p, kStatLevel, 10, 0);
        PlayerPetsAllocLists(Game(), p);
        owners_.push_back(p);
        return p;
    }
    // Counts standing monsters of a class, in one room or, with -1, in all of them. Mode 12 is
    // left out, so a corpse waiting to be raised does not count and one new servant shows as
    // exactly one more.
    std::int32_t CountClass(std::uint32_t cls, int room = -1)
    {
        std::int32_t n = 0;
        for (int i = 0; i < static_cast<int>(rooms_.size()); ++i)
            for (Unit* u = rooms_[i]->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_MONSTER && u->classId == cls && u->mode != 12 && (room < 0 || room == i);
        return n;
    }
    std::vector<Unit*> owners_;
    Unit* Foe(int x, int y)
    {
        Unit* m = Spawn(0, x, y);
        // Life is kept in 256ths of a point, so 500 << 8 is 500 points, stored as 128000.
        StatsSetUnitStat(m, kStatLife, 500 << 8, 0);
        StatsSetUnitStat(m, kStatMaxLife, 500 << 8, 0);
        return m;
    }
    // Mode 12 and zero life together make the corpse; its maximum life stays as Spawn left it.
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
    // Fills a request from the skill row, then overwrites only the first stat slot. Tests use it
    // to call SkillsApplyCurse directly, without the targeting that SkillsDoCurse performs.
    SkillsCurseRequest Request(Unit* caster, std::int32_t stat, std::int32_t value)
    {
        SkillsCurseRequest r = SkillsFillCurseRequest(Game(), caster, kSkill, 1, 0, true, false);
        r.stats[0] = stat;
        r.values[0] = value;
        return r;
    }
    // 0 is the plain AI; the flee curse shows as 10.
    std::uint32_t AiState(Unit* m) { return AiGetSpecialState(AiGeneralGetRecord(m)); }
    // Sets the divisor for the current difficulty only. A divisor of 2 turns 300 frames into 150,
    // while 0 leaves the length undivided.
    void SetDivisor(std::int32_t d)
    {
        const_cast<DifficultyLevelsRecord*>(DataTblsGetDifficultyLevelRecord(Game()->difficulty))
            ->nAiCurseDivisor = d;
    }
    // Frames until the state's stat list expires. A missing list gives -1, so it cannot be
    // mistaken for a list that expires on this very frame, which gives 0.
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
    // At base 100 a monster takes -50 / 5 = -10, but at 99 the full -50. Players, raised values
    // and stat 20 are not reduced either. The last case shows integer division: -3 / 5 is 0.
    for (const Case& c :
         {Case{false, 100, 39, -50, -10}, Case{false, 99, 39, -50, -50}, Case{true, 100, 39, -50, -50},
          Case{false, 100, 39, 20, 20}, Case{false, 100, 20, -50, -50}, Case{false, 100, 45, -3, 0}})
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

    // This request still lowers by -50 / 5 = -10, so the refusals that follow come from the flags
    // and not from an empty effect.
    SkillsCurseRequest r = Request(p, 39, -50);
    looks_->dwModeFlags &= ~kModeWalk;
    EXPECT_FALSE(SkillsCanCurseUnit(Game(), p, m)) << "a class that does not walk";
    EXPECT_EQ(SkillsApplyCurse(m, &r), 0);
    // Each bar is lifted before the next is tried, so every refusal has a single cause. The ASSERT
    // below then confirms that the same monster can be cursed again.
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
    // Checked against a corpse of the same class, whose flags allow cursing again by now, so its
    // being dead is what decides.
    EXPECT_FALSE(SkillsCanCurseUnit(Game(), p, dead));
}

TEST_F(SkillGravecallerTest, AnAiCurseIsRefusedOnSideOneAndInTheHeldStateAndLastsByTheDivisor)
{
    row_->wAuratargetstate = kFleeCurse;
    Unit* p = Caster(50, 10, kSkill);
    Unit* m = Foe(52, 10);
    SkillsCurseRequest r = Request(p, -1, 0);
    // Built by hand as an AI curse, because the side and held checks are made inside
    // SkillsApplyCurse and are tested there directly.
    r.state = kFleeCurse;
    r.aiCurse = 1;
    r.duration = 300;
    SUnitSetAlignment(m, 1, 0);
    EXPECT_EQ(SkillsApplyCurse(m, &r), 0) << "side 1";
    SUnitSetAlignment(m, 0, 0);
    StatesSetUnitState(m, SKILLS_STATE_NO_HIT, 1);
    EXPECT_EQ(SkillsApplyCurse(m, &r), 0) << "held";
    StatesSetUnitState(m, SKILLS_STATE_NO_HIT, 0);
    // Cleared away so that the foes below stand alone on this spot when the curse is cast over its
    // area.
    SUnitRemoveUnit(Game(), m);

    struct Case
    {
        std::int32_t divisor, frames;
    };
    // 300 / 2 = 150 frames; the 0 case shows that a zero divisor is skipped and does not divide.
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
        // The end handler is called by hand with the live list, so the return to the plain AI is
        // tested without running out the frames.
        SkillsEndAiCurse(foe, kFleeCurse, list);
        EXPECT_EQ(AiState(foe), 0u);
        SUnitRemoveUnit(Game(), foe);
    }
}

TEST_F(SkillGravecallerTest, ACurseKeepsItsEventsOnlyWhenTheFirstPairIsThere)
{
    Unit* p = Caster(50, 10, kSkill);
    // Puts a do-nothing handler in slot 4 of the event function table, so that function number 4
    // in the row leads to something real.
    tables_.event[4] = [](SGAMEDATA*, std::uint8_t, Unit*, Unit*, std::int32_t, std::uint32_t, std::uint32_t)
    { return 1; };
    struct Case
    {
        std::uint16_t kind1;
        bool kept;
    };
    for (const Case& c : {Case{0xFFFF, false}, Case{2, true}})
    {
        // Only the first event kind differs between the cases. The second pair is valid in both,
        // so finding no event at all in the 0xFFFF case shows that an empty first pair drops the
        // second as well.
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
    // Both slots hold a real stat, so the missing -50 on stat 39 can only come from this skill
    // passing over its first slot, while the -20 in the second goes through.
    row_->wAurastat[0] = 39;
    row_->nAurastatcalc[0] = Compile("-50");
    row_->wAurastat[1] = 41;
    row_->nAurastatcalc[1] = Compile("-20");
    // With no division the curse lasts its full 300 frames, which the 301 frames run below rely
    // on.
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
    // One frame beyond the length. The side and the order have to be undone by the state's expiry,
    // as nothing else is called here.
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
    // Two steps from the bait, within the range of 6, so it is among those that get the attack
    // order.
    Unit* other = Foe(54, 10);
    Aim(p, bait);
    // A curse that cannot hold (full curse resistance) leaves the bait where it was.
    ASSERT_TRUE(StatesIsCurse(kPlainCurse));
    // At 100 the curse is refused, and the checks below find side, target list and orders
    // untouched. If the side changed before the state took hold, the bait would be left turned
    // with no state to end it.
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
    // A second row with its own state and length. Had the fixture's row been used, the result
    // would be the plain curse and 300 / 2 = 150 frames, not the flee curse and 100 / 2 = 50.
    SkillsRecord* curse = PlainRow(SKILLS_ITEM_CURSE_SKILL);
    for (auto& s : curse->wAurastat)
        s = 0xFFFF;
    curse->wAuratargetstate = kFleeCurse;
    curse->nAuralencalc = Compile("100");
    SetDivisor(2);
    Unit* p = Caster(50, 10, -1);
    Unit* m = Foe(52, 10);
    // No AI flag is passed in, so the divided length and the flee state show that the function
    // itself treats the curse as an AI curse.
    SkillsApplySkill71Curse(Game(), p, m, 1);
    EXPECT_EQ(Remaining(m, kFleeCurse), 50);
    EXPECT_EQ(AiState(m), 10u);
}

TEST_F(SkillGravecallerTest, ARaisingTakesTheCorpseAndAWardenPaysAnEighthOfItsLife)
{
    struct Case
    {
        std::uint32_t playerClass;
        std::int32_t lifeLeft;
    };
    // Class 3 pays 800 / 8 = 100 points and keeps 700; class 2 pays nothing.
    for (const Case& c : {Case{3, 700 << 8}, Case{2, 800 << 8}})
    {
        Unit* p = Owner(50);
        p->classId = c.playerClass;
        StatsSetUnitStat(p, kStatMaxLife, 800 << 8, 0);
        StatsSetUnitStat(p, kStatLife, 800 << 8, 0);
        Unit* corpse = Corpse(53, 10);
        // The id is saved first because the raising removes the corpse, after which the pointer
        // must not be read.
        const std::uint32_t id = corpse->unitId;
        Aim(p, corpse);
        // Servants from an earlier case are still standing, so the check compares with this count
        // and not with a fixed number.
        const std::int32_t before = CountClass(0);
        ASSERT_EQ(SkillsDoRaiseFromCorpse(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), nullptr) << "the corpse is used up";
        EXPECT_EQ(CountClass(0), before + 1);
        EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), c.lifeLeft) << c.playerClass;
    }
}

TEST_F(SkillGravecallerTest, ARaisingRefusesABadPetTypeAndAHirelingWaitingToBeRevived)
{
    Unit* p = Owner(50);
    Unit* corpse = Corpse(53, 10);
    Aim(p, corpse);
    // A pet type of 0xFF is refused before the corpse is touched, so the same corpse can serve the
    // second half of the test.
    row_->nPettype = 0xFF;
    EXPECT_EQ(SkillsDoRaiseFromCorpse(Game(), p, kSkill, 1), 0);
    EXPECT_TRUE(SUnitFindUnit(Game(), UNIT_MONSTER, corpse->unitId)) << "the corpse stays";
    row_->nPettype = kThrallPet;
    // A dead hireling is its owner's, to be paid back to life with what it wears.
    Unit* other = Owner(20);
    const std::uint32_t data[PET_DATA_VALUES] = {1, 2, 3};
    ASSERT_TRUE(PlayerPetsAddHireling(Game(), other, corpse, PET_TYPE_HIRELING, data));
    // The pet type is valid again here, so what stops both the raising and the revival is that the
    // corpse is listed as another player's hireling.
    EXPECT_EQ(SkillsDoRaiseFromCorpse(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsDoReviveMonster(Game(), p, kSkill, 1), 0);
    EXPECT_TRUE(SUnitFindUnit(Game(), UNIT_MONSTER, corpse->unitId));
    EXPECT_EQ(PlayerPetsGetPetType(other, corpse->unitId), PET_TYPE_HIRELING);
}

TEST_F(SkillGravecallerTest, ARevivedMonsterIsTheCastersPetAtItsLevelWithLifeByTheSameRatio)
{
    // Equal minimum and maximum life take the chance out of the roll, so the expected life can be
    // computed exactly below.
    for (int d = 0; d < 3; ++d)
        Row(0)->nMaxHP[d] = Row(0)->nMinHP[d];
    Unit* p = Owner(50, 1);
    StatsSetUnitStat(p, kStatLevel, 20, 0);
    Unit* corpse = Corpse(53, 10);
    StatsSetUnitStat(corpse, kStatLevel, 40, 0);
    Aim(p, corpse);
    ASSERT_TRUE(SkillsStartFunc21(Game(), p, kSkill, 1));
    ASSERT_EQ(SkillsDoReviveMonster(Game(), p, kSkill, 1), 1);
    std::int32_t v[MONSTER_STATS_VALUES] = {};
    ASSERT_TRUE(DataTblsComputeMonsterStats(0, 0, 0, 40, MONSTER_STATS_HP, v));
    const std::int64_t rolled = std::int64_t{v[MONSTER_STAT_MIN_HP]} * 256;
    // The life rolled for level 40 is scaled by 20 / 40: a roll of 100 points, 25600 in 256ths,
    // would become 12800, or 50 points. Multiplying before dividing keeps the fraction, and 64
    // bits leave room for the product.
    EXPECT_EQ(StatsGetUnitStat(corpse, kStatMaxLife, 0), rolled * 20 / 40);
    EXPECT_EQ(StatsGetUnitStat(corpse, kStatLife, 0), rolled * 20 / 40);
    EXPECT_EQ(StatsGetUnitStat(corpse, kStatLevel, 0), 20);
    // The corpse itself stands up again, so its pointer stays valid here, unlike after a raising.
    EXPECT_EQ(corpse->mode, static_cast<std::uint32_t>(MONMODE_NEUTRAL));
    EXPECT_EQ(StatsGetUnitAlignment(corpse), 2);
    EXPECT_TRUE(StatesHasState(corpse, SKILLS_STATE_REVIVED));
    EXPECT_EQ(PlayerPetsGetPetType(p, corpse->unitId), kThrallPet);
}

TEST_F(SkillGravecallerTest, ARevivalWithoutAFreeSpotChangesNothingAndCostsNothing)
{
    Unit* p = Owner(50);
    // The class that pays life for a raising; with any other, the unchanged life at the end would
    // prove nothing.
    p->classId = 3;
    StatsSetUnitStat(p, kStatMaxLife, 800 << 8, 0);
    StatsSetUnitStat(p, kStatLife, 800 << 8, 0);
    Unit* corpse = Corpse(53, 10);
    Aim(p, corpse);
    // Blocks every point of all three rooms, so the search for a free spot must fail.
    for (int x = 0; x < 3 * kRoomSize; ++x)
        for (int y = 0; y < kRoomSize; ++y)
            CollisnSetMaskAt(RoomAt(x), x, y, 0x1);
    EXPECT_EQ(SkillsDoReviveMonster(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(corpse->mode, 12u);
    EXPECT_EQ(StatsGetUnitAlignment(corpse), 0);
    EXPECT_FALSE(StatesHasState(corpse, SKILLS_STATE_REVIVED));
    EXPECT_EQ(PlayerPetsGetPetType(p, corpse->unitId), 0);
    EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), 800 << 8) << "no life paid";
}

TEST_F(SkillGravecallerTest, TheCorpseBlastReachesHalfItsRangeAndItsPhysicalPartOnlyTheInnerHalf)
{
    row_->nAurarangecalc = Compile("5");
    row_->nCalc[0] = row_->nCalc[1] = Compile("100");
    struct Case
    {
        std::uint8_t element;
        const char* share;
        bool innerHurt, outerHurt;
    };
    Unit* p = Owner(50);
    // The foes stand 2, 3 and 4 steps from the corpse at x 60. With element 0 only the nearest is
    // hurt, whatever the share; with element 1 the blast also hurts the one at 3. The one at 4 is
    // beyond reach in every case.
    for (const Case& c : {Case{0, "0", true, false}, Case{1, "150", true, true}, Case{0, "150", true, false},
                          Case{1, "50", true, true}})
    {
        row_->nEType = c.element;
        row_->nCalc[2] = Compile(c.share);
        Unit* corpse = Corpse(60, 10);
        Unit* inner = Foe(62, 10);
        Unit* outer = Foe(63, 10);
        Unit* away = Foe(64, 10);
        // Zero resistance, so an unhurt foe means the blast did not reach it.
        for (Unit* m : {inner, outer, away})
            StatsSetUnitStat(m, 39, 0, 0);
        Aim(p, corpse);
        ASSERT_EQ(SkillsDoCorpseBlast(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(StatsGetUnitStat(inner, kStatLife, 0) < (500 << 8), c.innerHurt) << int(c.element) << c.share;
        EXPECT_EQ(StatsGetUnitStat(outer, kStatLife, 0) < (500 << 8), c.outerHurt) << int(c.element) << c.share;
        EXPECT_EQ(StatsGetUnitStat(away, kStatLife, 0), 500 << 8) << "outside the radius";
        // The burst corpse stays in the room as a unit but is marked as spent, so a second blast
        // at the same target returns 0. That is also why the loop has to remove it.
        EXPECT_EQ(SkillsCorpseBlast(Game(), p, kSkill, 1), 0) << "a corpse bursts once";
        for (Unit* u : {corpse, inner, outer, away})
            SUnitRemoveUnit(Game(), u);
    }
}

TEST_F(SkillGravecallerTest, TheCorpseBlastsShareOfALargeLifeIsFormedIn64Bits)
{
    // A corpse life near 2^23 times 1000 percent does not fit 32 bits.
    for (int d = 0; d < 3; ++d)
        Row(0)->nMinHP[d] = Row(0)->nMaxHP[d] = 30000;
    row_->nAurarangecalc = Compile("5");
    // Equal low and high percentages give a fixed share, and 1000 percent is ten times the
    // corpse's life.
    row_->nCalc[0] = row_->nCalc[1] = Compile("1000");
    Unit* p = Owner(50);
    Unit* corpse = Corpse(60, 10);
    Unit* inner = Foe(61, 10);
    // Far more life than the blast takes, so the foe survives and the whole damage can be read
    // from what it lost.
    StatsSetUnitStat(inner, kStatMaxLife, 1 << 30, 0);
    StatsSetUnitStat(inner, kStatLife, 1 << 30, 0);
    std::int32_t v[MONSTER_STATS_VALUES] = {};
    ASSERT_TRUE(
        DataTblsComputeMonsterStats(0, 0, 0, StatsGetUnitStat(corpse, kStatLevel, 0), MONSTER_STATS_HP, v));
    // The sum times 128 is the average in 256ths. With 30000 for both ends that is 60000 * 128 =
    // 7680000, and times 1000 it is 7680000000, well past the 32-bit limit. The ASSERT stops the
    // test if changed stats no longer reach that limit.
    const std::int64_t life = std::int64_t{v[MONSTER_STAT_MIN_HP] + v[MONSTER_STAT_MAX_HP]} * 128;
    ASSERT_GT(life * 1000, std::int64_t{INT32_MAX});
    Aim(p, corpse);
    ASSERT_EQ(SkillsDoCorpseBlast(Game(), p, kSkill, 1), 1);
    EXPECT_EQ((1 << 30) - StatsGetUnitStat(inner, kStatLife, 0), life * 10);
}

TEST_F(SkillGravecallerTest, TheSummonWithMissilesFiresThemFromFourAndTheRingSkipsTown)
{
    row_->wSrvmissilea = static_cast<std::uint16_t>(AnyMissile());
    struct Case
    {
        const char* n;
        std::int32_t missiles;
    };
    // A count of 3 summons without firing and a count of 4 fires two missiles; the servant appears
    // in both cases.
    for (const Case& c : {Case{"3", 0}, Case{"4", 2}})
    {
        row_->nCalc[1] = Compile(c.n);
        Unit* p = Owner(50);
        Unit* mark = Foe(58, 10);
        Aim(p, mark);
        const std::int32_t before = CountClass(0), shots = MissileCount();
        ASSERT_EQ(SkillsDoFunc60(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(CountClass(0), before + 1);
        EXPECT_EQ(MissileCount() - shots, c.missiles) << c.n;
    }
    // Ring points at x 37 and 38 lie in the town room.
    Unit* p = Owner(50);
    // Placed near the border between rooms 0 and 1, so that part of the ring falls on the town
    // side.
    Unit* mark = Foe(41, 20);
    Aim(p, mark);
    const std::int32_t before = CountClass(0);
    ASSERT_EQ(SkillsDoSummonRing(Game(), p, kSkill, 1), 1);
    // Room 0 alone is counted first, then all rooms: the eight servants made all stand outside
    // town.
    EXPECT_EQ(CountClass(0, 0), 0);
    EXPECT_EQ(CountClass(0) - before, 8);
}

TEST_F(SkillGravecallerTest, AServantTakesOnlyALooseItemFromTheFloorAndWearsIt)
{
    constexpr std::uint32_t kAxe = 'h' | 'a' << 8 | 'x' << 16 | ' ' << 24; // bitfield1 2 in the sample
    Unit* p = Owner(50);
    Unit* other = Owner(54);
    // Created for the other player, so the item the servant picks up did not come from its own
    // master.
    Unit* axe = SkillsCreateItemByCode(Game(), other, kAxe, 2);
    ASSERT_TRUE(axe);
    ASSERT_EQ(axe->mode, 3u) << "on the floor";
    Aim(p, axe);
    ASSERT_EQ(SkillsStartFunc20(Game(), p, kSkill, 1), 1);
    const std::int32_t before = CountClass(0);
    ASSERT_EQ(SkillsDoSummonWithItem(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(CountClass(0), before + 1);
    // The axe is moved and not copied: the same unit leaves its room and changes to the worn mode.
    EXPECT_EQ(UnitsGetRoom(axe), nullptr) << "taken off the floor";
    EXPECT_EQ(axe->mode, 4u) << "worn";
    // A player's own item is never one.
    Unit* held = SkillsCreateItemByCode(Game(), other, kAxe, 2);
    ASSERT_TRUE(held);
    // Only the mode differs from the axe accepted above. Both the start and the do function must
    // refuse it, since each checks the target for itself.
    held->mode = 1;
    Aim(p, held);
    EXPECT_EQ(SkillsStartFunc20(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsDoSummonWithItem(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillGravecallerTest, TheSkeletonLookFollowsTheOwnersLevelAndTheShieldNeedsLevelThree)
{
    row_->nParam[0] = 100;
    Unit* p = Owner(50);
    // The look is read from a stat list on the owner that carries the skeleton look state; stat
    // 351 in it picks the row of the looks table, here 4.
    StatList* looks = StatsAllocList(p->pool, 0, 0, p->unitType, p->unitId);
    StatsSetState(looks, SKILLS_STATE_SKELETON_LOOK);
    StatsSetStatInList(looks, 351, 4, 0);
    StatsAddListToUnit(p, looks, 1);
    struct Case
    {
        std::uint32_t cls;
        std::int32_t level;
        std::uint8_t shield, rightHand;
    };
    for (const Case& c : {Case{SKILLS_THRALL_CLASS, 2, 0, 2}, Case{SKILLS_THRALL_CLASS, 3, 1, 2},
                          Case{SKILLS_THRALL_ARCHER_CLASS, 3, 0, 9}})
    {
        Unit* s = Spawn(c.cls, 55, 10);
        ASSERT_TRUE(s) << c.cls;
        std::uint8_t* parts = MonsterGetData(s)->base.components;
        // 9 is a marker for parts that were not written: the archer's right hand must still be 9
        // afterwards. The shield slot starts at 0 instead, so a 1 there can only have been set by
        // the call.
        std::fill(parts, parts + MONSTER_COMPONENT_COUNT, 9);
        parts[7] = 0;
        SkillsSetSkeletonLook(p, s, kSkill, c.level);
        EXPECT_EQ(parts[0], 1) << "the head of row 4";
        EXPECT_EQ(parts[7], c.shield) << c.cls << " " << c.level;
        EXPECT_EQ(parts[5], c.rightHand) << c.cls << " " << c.level;
        if (c.cls == SKILLS_THRALL_ARCHER_CLASS)
            EXPECT_LT(parts[11], 4);
        SUnitRemoveUnit(Game(), s);
    }
}

TEST_F(SkillGravecallerTest, FeedingOnACorpseHealsUpToTheMaximumAndSpendsTheCorpse)
{
    row_->nCalc[0] = Compile("0");
    row_->nCalc[1] = Compile("10");
    row_->nCalc[2] = Compile("5");
    Unit* p = Owner(50);
    StatsSetUnitStat(p, kStatMaxLife, 100 << 8, 0);
    StatsSetUnitStat(p, kStatLife, 95 << 8, 0);
    StatsSetUnitStat(p, SKILLS_STAT_MANA, 10 << 8, 0);
    Unit* corpse = Corpse(53, 10);
    // With a last argument of 0 the chance formula decides, and 0 never succeeds. The corpse is
    // not spent by the failure, so the next call, which passes 1 to skip the chance, can still
    // feed on it.
    EXPECT_EQ(SkillsHealFromCorpse(Game(), p, corpse, kSkill, 1, 0), 0) << "no chance at calc1 0";
    EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), 95 << 8);
    ASSERT_EQ(SkillsHealFromCorpse(Game(), p, corpse, kSkill, 1, 1), 1);
    // Ten points would bring 95 to 105, so life stops at its maximum of 100; mana has the room and
    // goes from 10 to 15.
    EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), 100 << 8);
    EXPECT_EQ(Mana(p), 15 << 8);
    EXPECT_TRUE(StatesHasState(corpse, SKILLS_STATE_CORPSE_EATEN));
    EXPECT_EQ(SkillsHealFromCorpse(Game(), p, corpse, kSkill, 1, 1), 0) << "a corpse serves once";
    // The missiles' hook runs skill 124 for the missile's owner.
    EXPECT_TRUE(MissilesGetServiceHooks().skill124Effect);
}
} // namespace
