// The gravecaller's and shapeshifter's skill events and the healing they share: blows dealt
// back to a cursed striker, absorbing pools, drains that feed a monster and its target, the
// slow on whoever strikes, and the drinker's pet taking its share of a potion.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "server/pets/pets.h"
#include "skills/skills_gravecaller_events.h"
#include "skills/skills_states.h"
#include "tables/monsters/monsters.h"

namespace
{
// Each test puts a curse, a pool or a stat on a monster, hands an event function a damage record,
// and checks life, the record and the stat lists afterwards. The record does not travel as an
// argument: Run stores it in the game for the length of one call, where the event function picks
// it up. The skill row's calcs and params set the percentages, and its aura fields name the state
// and stats by which the functions find a curse or pool on the holder. Several events also feed
// the holder's AI target, so those tests set that target first.
constexpr std::int32_t kSkill = 319;
constexpr std::int32_t kCurse = 3; // a sample curse state
constexpr std::int32_t kPool = 12; // a plain sample state
// In order: the points left in the pool, its maximum, and the share shown, in percent of the
// maximum.
constexpr std::int32_t kPoolStat = 329, kPoolMax = 330, kShown = 84;
// One point of life or damage in the stats' own unit. Tests that leave it out work in raw units,
// where the rounding is easier to follow.
constexpr std::int32_t kPoint = 256;

using EventFn = std::int32_t (*)(SGAMEDATA*, std::uint8_t, Unit*, Unit*, std::int32_t, std::uint32_t,
                                 std::uint32_t);

class SkillGravecallerEventsTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(1, 2);
        row_ = PlainRow(kSkill);
        // PlainRow does not touch the calcs, so they are zeroed here. A test then turns on just
        // the percentages it names.
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        row_->wAuratargetstate = kCurse;
        row_->wAurastate = kPool;
        row_->wAurastat[0] = kPoolStat;
        row_->wAurastat[1] = kPoolMax;
    }
    void TearDown() override
    {
        // The record belongs to a test body that has already returned, so the game must not keep a
        // pointer to it.
        Game()->eventDamage = nullptr;
        // Pet lists are not part of the player unit's own clean-up in these tests. They are freed
        // while the game and the players still exist, before the base fixture takes both down.
        for (Unit* p : owners_)
            PlayerPetsFreeLists(Game(), p);
        SkillTest::TearDown();
    }
    // Life and maximum are given in whole points. A foe with less life than its maximum leaves
    // room for a gain to show.
    Unit* Foe(int x, std::int32_t life = 500, std::int32_t max = 500)
    {
        Unit* m = Spawn(0, x, 10);
        StatsSetUnitStat(m, kStatMaxLife, max * kPoint, 0);
        StatsSetUnitStat(m, kStatLife, life * kPoint, 0);
        return m;
    }
    std::int32_t Run(EventFn fn, Unit* holder, Unit* other, DamageRecord* record, std::int32_t level = 1)
    {
        // Set just before the call and cleared just after it, because the record is a local of the
        // calling test. A null record is allowed for events that read no damage.
        Game()->eventDamage = record;
        const std::int32_t r = fn(Game(), 0, holder, other, 0, kSkill, static_cast<std::uint32_t>(level));
        Game()->eventDamage = nullptr;
        return r;
    }
    // The curse that carries the events, cast by the caster on the holder.
    void Curse(Unit* caster, Unit* holder)
    {
        // The caster is the source and the holder carries the list. The -1 means that no stat goes
        // in with the curse; the events look for its state.
        ASSERT_TRUE(SkillsApplyState({caster, holder, kSkill, 1, 1000, -1, 0, kCurse, nullptr}));
    }
    StatList* Pool(Unit* holder, std::int32_t pool, std::int32_t max, std::int32_t shown)
    {
        // The holder is its own source here. The points left go in with the state, and the maximum
        // and the shown share are added to the same list afterwards.
        StatList* list = SkillsApplyState({holder, holder, kSkill, 1, 1000, kPoolStat, pool, kPool, nullptr});
        StatsSetStatInList(list, kPoolMax, max, 0);
        StatsSetStatInList(list, kShown, shown, 0);
        return list;
    }
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    SkillsRecord* row_ = nullptr;
    std::vector<Unit*> owners_;
};

TEST_F(SkillGravecallerEventsTest, HealingStopsAtTheMaximumAndNeedsAPositiveAmount)
{
    struct Case
    {
        std::int32_t life, amount, added;
    };
    // The return value is what was really added: 100 + 500 against a maximum of 500 gives 400, and
    // a full unit, a zero or a negative amount gives 0. These lives are raw units and replace the
    // ones Foe set.
    for (const Case& c :
         {Case{100, 50, 50}, Case{100, 500, 400}, Case{100, 0, 0}, Case{100, -5, 0}, Case{500, 9, 0}})
    {
        Unit* m = Foe(30);
        StatsSetUnitStat(m, kStatMaxLife, 500, 0);
        StatsSetUnitStat(m, kStatLife, c.life, 0);
        EXPECT_EQ(SkillsHealUnit(m, c.amount), c.added) << c.life << " " << c.amount;
        EXPECT_EQ(Life(m), c.life + c.added);
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(SkillGravecallerEventsTest, TheBlowDealtBackNeedsPhysicalDamageAndIsFormedIn64Bits)
{
    // The calc is a percentage of the physical damage, so 1000 deals back ten times the blow.
    row_->nCalc[0] = Compile("1000");
    Unit* p = Caster(50, 10, kSkill);
    Unit* holder = Foe(52, 1 << 22, 1 << 22);
    Unit* struck = Player(53, 10);
    Curse(p, holder);
    DamageRecord elemental{};
    // There is damage in the record but none of it physical, so the event reports 0 and the
    // holder's life stays whole.
    elemental.fire = elemental.cold = 100 * kPoint;
    EXPECT_EQ(Run(SkillsEventFunc4, holder, struck, &elemental), 0);
    EXPECT_EQ(Life(holder), (1 << 22) * kPoint);
    // 2^22 x 1000 does not fit 32 bits.
    DamageRecord hit{};
    hit.physical = 1 << 22;
    ASSERT_EQ(Run(SkillsEventFunc4, holder, struck, &hit), 1);
    // 4,194,304 x 1000 / 100 = 41,943,040, which is well below the holder's life of 2^30, so the
    // full amount can be read off as the loss. A product cut to 32 bits would give another number.
    EXPECT_EQ(std::int64_t{(1 << 22) * kPoint} - Life(holder), std::int64_t{1 << 22} * 10);
    // Without the curse's state on the holder nothing is dealt back.
    Unit* clean = Foe(55);
    EXPECT_EQ(Run(SkillsEventFunc4, clean, struck, &hit), 0);
}

TEST_F(SkillGravecallerEventsTest, TheDrainPetFeedsTheCursedMonsterAndItsTarget)
{
    row_->nCalc[0] = Compile("100");
    // The drain value is read from the class row, and the drainer takes on this class below after
    // being spawned as another one.
    Row(SKILLS_DRAIN_PET_CLASS)->nDrain[0] = 100;
    Unit* p = Caster(50, 10, kSkill);
    Unit* holder = Foe(52, 100, 1000);
    Unit* target = Foe(56, 10, 11);
    Unit* drainer = Foe(53);
    drainer->classId = SKILLS_DRAIN_PET_CLASS;
    SUnitSetAlignment(drainer, 0, 0);
    SUnitSetAlignment(holder, 1, 0);
    // The healing for the target goes to whatever the holder's AI is set on, so this has to be in
    // place before the event runs.
    AiGeneralSetTarget(Game(), holder, target->unitId, target->unitType, 0, 0);
    Curse(p, holder);
    DamageRecord hit{};
    hit.physical = 40 * kPoint;
    ASSERT_EQ(Run(SkillsEventFunc4, holder, drainer, &hit), 1);
    // 40 points back; a fifth, 8 points: the target half of it (capped at its one missing
    // point), the holder the rest.
    EXPECT_EQ(Life(target), 11 * kPoint);
    // The target could take just 1 of its half of 4, and what it cannot use goes to the holder: 8
    // - 1 = 7, not 4.
    EXPECT_EQ(Life(holder), (100 - 40 + 7) * kPoint);
}

TEST_F(SkillGravecallerEventsTest, TheStruckUnitHealsAShareOfTheBlowUpToItsMaximum)
{
    row_->nCalc[0] = Compile("50");
    Unit* p = Caster(50, 10, kSkill);
    Unit* holder = Foe(52);
    Curse(p, holder);
    struct Case
    {
        std::int32_t life, physical, after;
    };
    // Half of the blow is healed: 40 points give 20, the same 20 on 490 stops at the maximum of
    // 500, and a blow without physical damage heals nothing.
    for (const Case& c : {Case{100, 40, 120}, Case{490, 40, 500}, Case{100, 0, 100}})
    {
        Unit* other = Foe(54, c.life);
        DamageRecord hit{};
        hit.physical = c.physical * kPoint;
        Run(SkillsEventFunc5, holder, other, &hit);
        EXPECT_EQ(Life(other), c.after * kPoint) << c.life << " " << c.physical;
        SUnitRemoveUnit(Game(), other);
    }
}

TEST_F(SkillGravecallerEventsTest, AnElementalPoolTakesFireColdAndLightningInTurnAndEndsWhenEmpty)
{
    Unit* m = Foe(52);
    // A pool of 100 is used up in a fixed order: fire takes 30 and leaves 70, cold takes 50 and
    // leaves 20, and lightning gets the last 20, so 20 of its 40 pass through. Another order would
    // leave a different element over.
    Pool(m, 100, 200, 50);
    DamageRecord hit{};
    hit.fire = 30;
    hit.cold = 50;
    hit.lightning = 40;
    hit.physical = 70;
    ASSERT_EQ(Run(SkillsEventFunc25, m, nullptr, &hit), 1);
    EXPECT_EQ(hit.fire, 0);
    EXPECT_EQ(hit.cold, 0);
    EXPECT_EQ(hit.lightning, 20);
    EXPECT_EQ(hit.physical, 70) << "the elemental pool leaves physical damage";
    // An emptied pool takes its state and its list with it. The next event therefore finds no pool
    // and returns 0.
    EXPECT_FALSE(StatesHasState(m, kPool));
    EXPECT_FALSE(StatsGetModifierList(m, kPool));
    EXPECT_EQ(Run(SkillsEventFunc25, m, nullptr, &hit), 0) << "no pool left";
}

TEST_F(SkillGravecallerEventsTest, APhysicalPoolShowsItsShareAgainOnlyAfterFivePoints)
{
    struct Case
    {
        std::int32_t physical, pool, shown;
    };
    // From 180 of 200 shown at 90: to 168 (84) it shows again, to 172 (86) it does not.
    for (const Case& c : {Case{12, 168, 84}, Case{8, 172, 90}, Case{300, -1, -1}})
    {
        Unit* m = Foe(52);
        StatList* list = Pool(m, 180, 200, 90);
        DamageRecord hit{};
        hit.physical = c.physical;
        ASSERT_EQ(Run(SkillsEventFunc22, m, nullptr, &hit), 1);
        // A pool of -1 marks the case that uses it up: 300 - 180 = 120 passes through. The list
        // pointer is not read on this side, since the list ends with the pool.
        if (c.pool < 0)
        {
            EXPECT_EQ(hit.physical, 120);
            EXPECT_FALSE(StatesHasState(m, kPool));
        }
        else
        {
            EXPECT_EQ(hit.physical, 0);
            EXPECT_EQ(StatsGetListStat(list, kPoolStat, 0), c.pool);
            EXPECT_EQ(StatsGetListStat(list, kShown, 0), c.shown) << c.physical;
        }
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(SkillGravecallerEventsTest, TheLifeDrainTakesTheDrainShareOfAMonsterAndAllOfAPlayersLife)
{
    // The first two params give half of the counted damage as the drain, and the third is the
    // target's percentage of that half.
    row_->nParam[0] = row_->nParam[1] = 50;
    row_->nParam[2] = 40;
    struct Case
    {
        bool player;
        std::int32_t drain, otherLife, result, holderGain, targetGain;
    };
    // A player's blow counts whole but no more than its life: 50 points, half of it 25: the
    // target 40 percent (10), the holder 15.
    for (const Case& c :
         {Case{true, 0, 50, 1, 15, 10}, Case{false, 0, 500, 0, 0, 0}, Case{false, 20, 500, 1, 6, 4}})
    {
        Unit* holder = Foe(52, 100);
        Unit* target = Foe(56, 100);
        AiGeneralSetTarget(Game(), holder, target->unitId, target->unitType, 0, 0);
        Unit* other = c.player ? Player(54, 10) : Foe(54, c.otherLife);
        if (c.player)
        {
            SUnitSetAlignment(other, 0, 0);
            StatsSetUnitStat(other, kStatLife, c.otherLife * kPoint, 0);
        }
        // All monsters here come from row 0, so the value is written anew for each case. It
        // matters for the striker; a player's blow does not use it.
        Row(0)->nDrain[0] = static_cast<std::uint8_t>(c.drain);
        DamageRecord hit{};
        hit.physical = 100 * kPoint;
        EXPECT_EQ(Run(SkillsEventFunc23, holder, other, &hit), c.result) << c.player << " " << c.drain;
        EXPECT_EQ(Life(holder), (100 + c.holderGain) * kPoint) << c.player << " " << c.drain;
        EXPECT_EQ(Life(target), (100 + c.targetGain) * kPoint) << c.player << " " << c.drain;
        for (Unit* u : {holder, target, other})
            SUnitRemoveUnit(Game(), u);
    }
}

TEST_F(SkillGravecallerEventsTest, TheTargetsShareOfTheLifeDamageNeverTakesItBelowOnePoint)
{
    // The fifth param is the target's percentage of the total life damage.
    row_->nParam[4] = 50;
    // The holder's class has to carry the skill, so it is written into the first skill slot of row
    // 0.
    Row(0)->nSkill[0] = kSkill;
    struct Case
    {
        std::int32_t targetLife, total, result, lifeAfter, totalAfter;
    };
    // Half of 10 points is 5. A target with 2 points gives up just 1 and stays at one point, yet
    // the holder's total still falls by the full 5. A target already under one point, or a total
    // of 0, changes nothing and returns 0.
    for (const Case& c :
         {Case{10 * kPoint, 10 * kPoint, 1, 5 * kPoint, 5 * kPoint},
          Case{2 * kPoint, 10 * kPoint, 1, kPoint, 5 * kPoint},
          Case{kPoint - 1, 10 * kPoint, 0, kPoint - 1, 10 * kPoint}, Case{10 * kPoint, 0, 0, 10 * kPoint, 0}})
    {
        Unit* holder = Foe(52);
        Unit* target = Foe(56);
        StatsSetUnitStat(target, kStatLife, c.targetLife, 0);
        AiGeneralSetTarget(Game(), holder, target->unitId, target->unitType, 0, 0);
        DamageRecord hit{};
        hit.total = c.total;
        EXPECT_EQ(Run(SkillsEventFunc26, holder, nullptr, &hit), c.result) << c.targetLife;
        EXPECT_EQ(Life(target), c.lifeAfter) << c.targetLife;
        EXPECT_EQ(hit.total, c.totalAfter) << c.targetLife;
        SUnitRemoveUnit(Game(), holder);
        SUnitRemoveUnit(Game(), target);
    }
}

TEST_F(SkillGravecallerEventsTest, TheStrikersSlowIsCappedByTheKindOfStriker)
{
    struct Case
    {
        int kind; // 0 player, 1 plain monster, 2 champion
        std::int32_t stat, slow;
    };
    // The slow follows the holder's stat up to a cap: 50 for a player or a champion, 90 for a
    // plain monster. So 75 becomes 50, 75 and 50, and 95 becomes 90. A stat of 0 puts no list on
    // the striker.
    for (const Case& c : {Case{0, 75, 50}, Case{1, 75, 75}, Case{2, 75, 50}, Case{1, 95, 90}, Case{1, 0, 0}})
    {
        Unit* holder = Foe(52);
        StatsSetUnitStat(holder, 150, c.stat, 0);
        Unit* other = c.kind == 0 ? Player(54, 10) : Foe(54);
        // This type flag is what makes the foe a champion for the cap.
        if (c.kind == 2)
            Data(other)->typeFlags |= 0x4;
        EXPECT_EQ(Run(SkillsEventFunc27, holder, other, nullptr), c.slow ? 1 : 0);
        // The slow is a list for state 24 on the striker, with the same negative value in stats 67
        // and 69. A missing list is read as no slow at all.
        const StatList* list = StatsGetModifierList(other, 24);
        EXPECT_EQ(list ? StatsGetListStat(list, 67, 0) : 0, -c.slow) << c.kind << " " << c.stat;
        EXPECT_EQ(list ? StatsGetListStat(list, 69, 0) : 0, -c.slow);
        if (list)
            EXPECT_EQ(StatsGetExpireFrame(list) - static_cast<std::int32_t>(Now()), 750);
        SUnitRemoveUnit(Game(), holder);
        SUnitRemoveUnit(Game(), other);
    }
}

TEST_F(SkillGravecallerEventsTest, TheDrainPetTakesItsShareOfTheDrinkersHealing)
{
    // The sixth param is the pet's percentage of the healing.
    row_->nParam[5] = 50;
    Row(SKILLS_DRAIN_PET_CLASS)->nSkill[0] = kSkill;
    struct Case
    {
        std::int32_t petLife, amount, left, petAfter;
    };
    // The pet takes half, but no more than it lacks, and the drinker keeps the rest: at 250 of 300
    // it takes 50 of its 100, which leaves 150 of 200. A full pet takes nothing. An amount of 0 is
    // a case of its own: it fills the pet to its maximum and returns 0.
    for (const Case& c :
         {Case{100, 200, 100, 200}, Case{300, 200, 200, 300}, Case{250, 200, 150, 300}, Case{100, 0, 0, 300}})
    {
        Unit* p = Caster(50, 10, -1);
        // The lists must exist before a pet can be added. The owner is remembered so that TearDown
        // can free them.
        PlayerPetsAllocLists(Game(), p);
        owners_.push_back(p);
        EXPECT_EQ(SkillsShareHealingWithPet(Game(), p, c.amount * kPoint), c.amount * kPoint) << "no pet";
        Unit* pet = Foe(52, c.petLife, 300);
        // The pet is found by its class and type, so the class is changed before it is added to
        // the owner's list.
        pet->classId = SKILLS_DRAIN_PET_CLASS;
        ASSERT_TRUE(PlayerPetsAddSummonedPet(Game(), p, pet, SKILLS_DRAIN_PET_TYPE, 5));
        EXPECT_EQ(SkillsShareHealingWithPet(Game(), p, c.amount * kPoint), c.left * kPoint)
            << c.petLife << " " << c.amount;
        EXPECT_EQ(Life(pet), c.petAfter * kPoint);
    }
}
} // namespace
