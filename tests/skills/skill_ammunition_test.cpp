// Ammunition and throws: a quiver feeds a bow, a throwing weapon is its own stack, the do
// step of a decquant skill takes one unit, throws carry the thrower's mastery; the delay of
// a sequence skill falls only on its first strike; an avoided hit lands nothing.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_ids.h"
#include "server/combat/damage.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_usable.h"
#include "server/items/item_create.h"
#include "server/items/item_events.h"
#include "skills/skills_damage.h"
#include "skills/skills_framework.h"
#include "skills/skills_missiles.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
constexpr std::int32_t kSkill = 319;
constexpr std::int32_t kRightHand = 4, kLeftHand = 5;
// The slot in the do function table that the test row points at.
constexpr int kDo = 170;

// Stands in for a skill's own work and succeeds, so what the tests see after a do step comes from
// the code around it: the quantity taken and the delay set.
std::int32_t sDoOk(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return 1; }

// Puts casters on one plain skill row that each test adjusts, with helpers to equip items and read
// their stacks.
class SkillAmmunitionTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 2);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        // The row names its do function by number, so the table slot and wSrvdofunc must both use
        // kDo.
        tables_.doFn[kDo] = sDoOk;
        row_->wSrvdofunc = kDo;
    }
    // The item worn at the hand with a stack of the given quantity (0: left as made).
    Unit* Worn(Unit* p, const char* code, std::int32_t hand, std::int32_t quantity = 0)
    {
        // The item is created in cursor mode and placed in the body grid, then given its body
        // location, owner and worn mode by hand, so that it counts as equipped. A null result
        // means that it could not be created.
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode(code));
        Unit* item = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!item)
            return nullptr;
        EXPECT_EQ(InventoryPlaceItem(p->inventory, item, hand, 0, INVENTORY_BODY_GRID, 0), 1) << code;
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(hand));
        ItemsSetOwnerId(item, p->unitId);
        item->mode = ITEM_MODE_WORN;
        // A quantity of 0 means "leave as made", so an empty stack cannot be asked for here; a
        // test that needs one sets the stat afterwards.
        if (quantity)
            StatsSetUnitStat(item, kStatQuantity, quantity, 0);
        return item;
    }
    static std::int32_t Quantity(Unit* item) { return StatsGetUnitStat(item, kStatQuantity, 0); }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillAmmunitionTest, ADecquantDoStepTakesOneArrowFromTheQuiverOnlyWhenComplete)
{
    Unit* p = Caster(10, 10, kSkill);
    Unit* bow = Worn(p, "sbw", kRightHand);
    Unit* quiver = Worn(p, "aqv", kLeftHand, 30);
    ASSERT_TRUE(bow && quiver);
    Use(p, kSkill);
    // The cases share one quiver, so their order matters: 30 stays 30 without the flag, stays 30
    // when the step is not complete, then falls to 29 and 28.
    struct Case
    {
        bool decquant;
        int complete;
        std::int32_t after;
    } cases[] = {{false, 1, 30}, {true, 0, 30}, {true, 1, 29}, {true, 1, 28}};
    for (const Case& c : cases)
    {
        SetFlag(row_, SKILLS_FLAG_DECQUANT, c.decquant);
        EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, c.complete, 0, 0), 1);
        EXPECT_EQ(Quantity(quiver), c.after) << c.decquant << " " << c.complete;
    }
    EXPECT_NE(EventGetUnitEventFrame(Game(), quiver, ITEM_EVENT_REPLENISH), 0u) << "the quiver refills later";
}

TEST_F(SkillAmmunitionTest, AMissileThatNeedsAmmunitionFliesOnlyWhileTheQuiverHoldsSome)
{
    const std::int32_t missile = AnyMissile();
    ASSERT_GE(missile, 0);
    Unit* p = Caster(10, 10, kSkill);
    Worn(p, "sbw", kRightHand);
    Unit* quiver = Worn(p, "aqv", kLeftHand, 2);
    ASSERT_TRUE(quiver);
    Use(p, kSkill);
    // The id is kept because the second shot removes the quiver. After that the pointer must not
    // be read, and only a search by id can tell that the unit is gone.
    const std::uint32_t quiverId = quiver->unitId;
    EXPECT_NE(SkillsFireMissile(Game(), missile, p, kSkill, 1, 0, 0, 40, 12, 1), nullptr);
    EXPECT_EQ(Quantity(quiver), 1);
    EXPECT_NE(SkillsFireMissile(Game(), missile, p, kSkill, 1, 0, 0, 40, 12, 1), nullptr);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, quiverId), nullptr) << "the last arrow takes the quiver";
    // The refused shot must also leave no missile behind, so the count is compared as well as the
    // null result. The last argument decides: 1 asks for ammunition, and the same call with 0
    // flies without any.
    const std::int32_t before = MissileCount();
    EXPECT_EQ(SkillsFireMissile(Game(), missile, p, kSkill, 1, 0, 0, 40, 12, 1), nullptr) << "an empty quiver";
    EXPECT_EQ(MissileCount(), before);
    EXPECT_NE(SkillsFireMissile(Game(), missile, p, kSkill, 1, 0, 0, 40, 12, 0), nullptr) << "no ammunition asked";
}

TEST_F(SkillAmmunitionTest, OnlyABowOrCrossbowDrawsFromTheOtherHand)
{
    Unit* p = Caster(10, 10, kSkill);
    Worn(p, "hax", kRightHand);
    Unit* javelins = Worn(p, "jav", kLeftHand, 10);
    ASSERT_TRUE(javelins);
    // The result is the quantity held before one was taken: the stack of 10 below gives 10 and is
    // left with 9. A result of 0 means that nothing was taken.
    EXPECT_EQ(SkillsUseAmmunition(Game(), p), 0) << "an axe takes nothing from the other hand";
    EXPECT_EQ(Quantity(javelins), 10);
    Unit* q = Caster(12, 10, kSkill);
    Unit* thrown = Worn(q, "jav", kRightHand, 10);
    ASSERT_TRUE(thrown);
    EXPECT_EQ(SkillsUseAmmunition(Game(), q), 10) << "a throwing weapon is its own stack";
    EXPECT_EQ(Quantity(thrown), 9);
    Unit* m = Spawn(0, 40, 10);
    EXPECT_EQ(SkillsUseAmmunition(Game(), m), 0) << "monsters carry no ammunition";
}

TEST_F(SkillAmmunitionTest, AThrowTakesOneFromTheStackAndCarriesTheThrowersMastery)
{
    Unit* p = Caster(10, 10, kSkill);
    Unit* m = Spawn(0, 16, 10);
    ASSERT_TRUE(m);
    PathSetTargetUnit(UnitsGetPath(p), m);
    Unit* javelins = Worn(p, "jav", kRightHand, 10);
    ASSERT_TRUE(javelins);
    p->inventory->weaponId = javelins->unitId; // the hand in use, as wearing it sets
    const std::int32_t type = ItemsGetItemType(javelins);
    // The row is made to accept the javelin's own type, read from the item so that the test does
    // not depend on a type number.
    row_->wItypea[0] = static_cast<std::uint16_t>(type);
    row_->nRange = 2;
    // Mastery for this item type: to-hit and damage percent.
    StatsSetUnitStat(p, 345, 40, static_cast<std::uint16_t>(type));
    // The last argument is the stat's layer. Mastery is kept per item type, so it has to be stored
    // under the type of the weapon thrown.
    StatsSetUnitStat(p, 346, 25, static_cast<std::uint16_t>(type));
    Use(p, kSkill);
    // Asks first whether the lookup finds the 40 stored above. If it does not, the test reports
    // the item type instead of failing on the missile's stats, which would hide the cause.
    const bool masters = SkillsGetThrowMastery(p, javelins, nullptr, 0, nullptr) == 40;
    const std::int32_t before = MissileCount();
    ASSERT_EQ(SkillsDoThrow(Game(), p, kSkill, 1), 1);
    ASSERT_EQ(MissileCount(), before + 1);
    EXPECT_EQ(Quantity(javelins), 9);
    Unit* fired = nullptr;
    // The throw returns only success, so the missile is found by walking the unit lists of the
    // fixture's rooms. With several missiles the last one met would be taken.
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MISSILE)
                fired = u;
    ASSERT_TRUE(fired);
    if (masters)
    {
        // The mastery is copied to the missile as its own stats, 40 to hit and 25 percent damage,
        // so it can be read there without asking the thrower.
        EXPECT_EQ(StatsGetUnitStat(fired, kStatAttackRating, 0), 40);
        EXPECT_EQ(StatsGetUnitStat(fired, kStatDamagePercent, 0), 25);
    }
    else
        ADD_FAILURE() << "the javelin's type " << type << " is no throwing type";
    // The last one thrown leaves an empty stack and nothing more to throw.
    StatsSetUnitStat(javelins, kStatQuantity, 0, 0);
    EXPECT_FALSE(SkillsHasAmmunition(p));
}

TEST_F(SkillAmmunitionTest, ASequenceSkillSetsItsDelayOnTheFirstStrikeOnly)
{
    // The row's delay is a compiled formula, not a plain number, so even the constant 25 has to go
    // through the compiler.
    std::int32_t calc = SKILLS_NO_CALC;
    DataTblsSkillCalcCompile("25", &calc, 0, 4, 0, 0);
    row_->nDelay = calc;
    // The first strike lasts while the sequence position is below 256: 255 / 256 is 0 and still
    // sets the delay, 256 / 256 is 1 and does not. The last case has another animation, so its
    // position of 4096 makes no difference.
    struct Case
    {
        std::int32_t anim, seqPos;
        bool delayed;
    } cases[] = {{SKILLS_SEQUENCE_ANIM, 0, true},
                 {SKILLS_SEQUENCE_ANIM, 255, true},
                 {SKILLS_SEQUENCE_ANIM, 256, false},
                 {SKILLS_SEQUENCE_ANIM - 1, 4096, true}};
    int x = 10;
    for (const Case& c : cases)
    {
        row_->nAnim = static_cast<decltype(row_->nAnim)>(c.anim);
        // Each case gets a new caster, because a delay state left by an earlier case would look
        // like one set by this case.
        Unit* p = Caster(x, 10, kSkill);
        x += 3;
        p->seqPos = c.seqPos;
        Use(p, kSkill);
        EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 1);
        EXPECT_EQ(StatesHasState(p, SKILLS_STATE_DELAY) != 0, c.delayed) << c.anim << " " << c.seqPos;
    }
}

TEST_F(SkillAmmunitionTest, AnAvoidedHitTakesNoLifeButItsOutcomeStillRuns)
{
    Unit* p = Caster(10, 10, kSkill);
    Unit* m = Spawn(0, 12, 10);
    ASSERT_TRUE(m);
    DamageRecord record{};
    record.resultFlags = HitResultFlags::Hit;
    // Damage carries eight fraction bits: 5 << 8 is 1280, which stands for 5 points.
    record.physical = 5 << 8;
    const std::int32_t life = StatsGetUnitStat(m, 6, 0);
    StatsSetUnitStat(m, 339, 100, 0); // missiles always avoided
    SkillsApplyDamageToUnit(Game(), p, m, &record);
    EXPECT_EQ(StatsGetUnitStat(m, 6, 0), life);
    // The same record now takes life, which shows that the avoidance stat alone held the damage
    // back before.
    StatsSetUnitStat(m, 339, 0, 0);
    SkillsApplyDamageToUnit(Game(), p, m, &record);
    EXPECT_LT(StatsGetUnitStat(m, 6, 0), life);
    // Hit flags of 0 do nothing at all.
    const std::int32_t now = StatsGetUnitStat(m, 6, 0);
    // Only the flags are cleared. The physical damage is still in the record, so unchanged life
    // means that the flags decide.
    record.resultFlags = 0;
    SkillsApplyDamageToUnit(Game(), p, m, &record);
    EXPECT_EQ(StatsGetUnitStat(m, 6, 0), now);
}
} // namespace

// The plain attack's shot: ammunition without a missile of its own takes the skill's second
// missile column (the client takes its own; ClientSkillStart checks the same rows).
TEST_F(SkillAmmunitionTest, APlainShotWithoutAnArrowLevelFiresTheSkillsOwnMissile)
{
    SkillsRecord* attack = SkillRow(0);
    const std::uint16_t column = attack->wSrvmissilea;
    ASSERT_EQ(column, 27) << "the sample's plain attack names the arrow";
    // An arrow level above 0 picks the missile without looking at the column; a level of 0 falls
    // back to the column. There 27 is used as it stands, while 0xFFFF and 2000 give -1, for no
    // missile.
    struct Case
    {
        const char *weapon, *ammunition;
        std::int32_t arrowLevel;
        std::uint16_t column;
        std::int32_t fired;
    } cases[] = {
        {"sbw", "aqv", 0, column, 27}, // the ranger's bow and quiver: 0 falls back
        {"mxb", "cqv", 0, column, 27}, // a crossbow's 31 falls back the same way
        {"sbw", "aqv", 5, 0xFFFF, 27}, // an arrow level fires 27 whatever the column
        {"sbw", "aqv", 0, 0xFFFF, -1}, // no column: nothing, not missile 0
        {"sbw", "aqv", 0, 2000, -1},   // a column past the table: nothing
    };
    int x = 10;
    for (const Case& c : cases)
    {
        // Written before the caster is made and the skill used, so that both the lookup and the
        // attack below read this case's column.
        attack->wSrvmissilea = c.column;
        Unit* p = Caster(x, 10, 0);
        Worn(p, c.weapon, kRightHand);
        Unit* ammunition = Worn(p, c.ammunition, kLeftHand, 20);
        ASSERT_TRUE(ammunition) << c.weapon;
        StatsSetUnitStat(p, SKILLS_STAT_BOW_MISSILE, c.arrowLevel, 0);
        PathSetTargetUnit(UnitsGetPath(p), Spawn(0, x + 6, 10));
        Use(p, 0);
        // The level goes in and comes out through the same variable. Starting at 3, it becomes 5
        // in the case with arrow level 5 and is left at 3 in the others.
        std::int32_t level = 3;
        EXPECT_EQ(SkillsGetAttackMissile(p, 0, &level), c.fired) << c.weapon << " " << c.column;
        EXPECT_EQ(level, c.arrowLevel ? c.arrowLevel : 3) << "the fallback keeps the skill's level";
        // The attack reports success even when no missile can be chosen, so its result alone
        // proves nothing and the missiles are counted too.
        const std::int32_t before = MissileCount();
        EXPECT_EQ(SkillsDoAttack(Game(), p, 0, 1), 1);
        EXPECT_EQ(MissileCount() - before, c.fired > 0 ? 1 : 0) << c.weapon << " " << c.column;
        x += 3;
    }
    // Puts back the column that the loop overwrote; the last case left 2000 in the row.
    attack->wSrvmissilea = column;
}
