// The warden's strikes: the striker's share of its pending hit formed in 64 bits, the shield
// strike, the charge, the element cycle, the conversion with its end, and reflection.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/paths/path_move.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_hooks.h"
#include "server/items/item_create.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "skills/skills_damage.h"
#include "skills/skills_shadowblade_summons.h"
#include "skills/skills_warden.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
// Calls the strike functions directly and reads what they did from life, the pending hit, unit
// states and the used skill's fields. The fixture resets one shared skill row before each test, so
// a test sets only the formulas it needs, and Duel supplies a striker and a target side by side.
// Starting a weapon strike queues a hit record for that pair and the matching do function resolves
// it, so a test that wants to see the record has to look between the two calls.
constexpr std::int32_t kSkill = 319;
constexpr std::int32_t kConvertState = 30;

class SkillWardenTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        // The base fixture goes first, because the rooms and the skill row changed below are
        // reached through it.
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        row_ = PlainRow(kSkill);
        // A formula that a test leaves alone evaluates to 0, so a share, a chance or an element's
        // percent appears only where a test sets one.
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        row_->nEType = 0;
        row_->nMinDam = row_->nMaxDam = 0;
        // With no damage of the skill's own, a hit is built from the striker's stats. At 128 the
        // weapon's damage counts in full: the element test expects a whole tenth of 100 points.
        row_->nSrcDam = 128;
        row_->wResultFlags = 0;
        row_->dwHitFlags = 0;
    }
    // A striker hitting nearly always, its target beside it with plenty of life.
    std::pair<Unit*, Unit*> Duel(int x = 50)
    {
        // The position also enters the seed below, so duels at different places roll different
        // sequences, yet each run of the tests repeats them exactly.
        Unit* p = Caster(x, 10, kSkill, 1);
        p->seed.low = 0x1234567u + static_cast<std::uint32_t>(x); // a seed of zeros rolls 0 for ever
        p->seed.high = 0x89ABu;
        StatsSetUnitStat(p, kStatAttackRating, 50000, 0);
        // Equal bounds keep the damage within one point, from 20 * 256 up to just under 21 * 256,
        // so tests can reason about its size without fixing the seed's rolls.
        StatsSetUnitStat(p, kStatMinDamage, 20, 0);
        StatsSetUnitStat(p, kStatMaxDamage, 20, 0);
        Use(p, kSkill);
        Unit* m = Spawn(0, x + 1, 10);
        SetLife(m, 5000);
        StatsSetUnitStat(m, kStatDefense, 0, 0);
        // The strike functions take their target from the striker's path, not from an argument;
        // clearing it later makes them return 0.
        PathSetTargetUnit(UnitsGetPath(p), m);
        Levels(p, 99, m, 1); // no level to gain from a kill
        return {p, m};
    }
    // The levels steer the hit chance: 95 percent from far above, 5 from far below.
    static void Levels(Unit* a, std::int32_t la, Unit* d, std::int32_t ld)
    {
        StatsSetUnitStat(a, kStatLevel, la, 0);
        StatsSetUnitStat(d, kStatLevel, ld, 0);
    }
    static void SetLife(Unit* u, std::int64_t points)
    {
        // Life is kept in 1/256ths of a point. The product is formed in 64 bits and must fit 32
        // after the cast, which allows up to 8388607 points. Maximum and current life are both
        // set, so the unit starts at full life.
        StatsSetUnitStat(u, kStatMaxLife, static_cast<std::int32_t>(points * 256), 0);
        StatsSetUnitStat(u, kStatLife, static_cast<std::int32_t>(points * 256), 0);
    }
    // Returns the raw 1/256ths, so a comparison with points needs a factor of 256.
    static std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    Unit* Shield(Unit* p, std::uint8_t lo, std::uint8_t hi)
    {
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode("buc"));
        // The damage range is written into the table's record for this item class, not into the
        // item, so a later call with other bounds changes the class again.
        auto* row = const_cast<ItemsRecord*>(DataTblsGetItemRecord(static_cast<std::uint32_t>(cls)));
        row->nMinDam = lo;
        row->nMaxDam = hi;
        Unit* item = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!item)
            return nullptr;
        EXPECT_EQ(InventoryPlaceItem(p->inventory, item, INVENTORY_LEFT_HAND, 0, INVENTORY_BODY_GRID, 0), 1);
        // Placing the item in the body grid does not finish the job here: its location, owner and
        // worn mode are set by hand as well, so that it counts as equipped.
        ItemsSetBodyLoc(item, INVENTORY_LEFT_HAND);
        ItemsSetOwnerId(item, p->unitId);
        item->mode = ITEM_MODE_WORN;
        return item;
    }
    // Borrowed from the skill table and fetched again by each SetUp; edits through it are seen by
    // the next skill call.
    SkillsRecord* row_ = nullptr;
};

TEST(SkillWardenShare, TheStrikersShareIsFormedIn64BitsAndDividesLargeOperandsFirst)
{
    struct Case
    {
        // The base is in 1/256ths of a point, and so is the share.
        std::int32_t base, percent, share;
    };
    // A small pair is multiplied before dividing by 100: 256000 x 50 / 100 = 128000. A base of
    // 1048676 is divided first, giving 10486 x 100 = 1048600, so its last two digits are lost. For
    // 0x7FFFFFFF at 200 percent, 21474836 x 200 = 4294967200 does not fit 32 bits and the share
    // stops at 0x7FFFFFFF.
    for (const Case& c : {
             Case{1000 * 256, 50, 128000},
             Case{1000 * 256, 100, 256000},
             Case{1000 * 256, 250, 640000},
             Case{0, 100, 0},
             // B x calc2 = 2^36 at the largest pair that is multiplied first.
             Case{1048576, 65536, 687194767},
             // Past 2^20 the base loses its last two decimal places first.
             Case{1048577 + 99, 100, 1048600},
             Case{3000000, 70000, 2100000000},
             // Past 2^16 the percent is divided first.
             Case{500, 70000, 350000},
             Case{0x7FFFFFFF, 200, 0x7FFFFFFF},
         })
        EXPECT_EQ(SkillsSelfDamageShare(c.base, c.percent), c.share) << c.base << " x " << c.percent;
}

// The share is taken from the smaller of the hit's physical damage and the target's life. A target
// with 2 points gives a base of 512, and 30 percent of that costs the striker 153.
TEST_F(SkillWardenTest, TheStrikerPaysItsShareOfThePendingHitBeforeTheHitLands)
{
    struct Case
    {
        // Kept as text because it serves twice: compiled into the row's formula, and read as a
        // number for the expected share.
        const char* percent;
        std::int64_t targetLife; // points
        bool miss;
    };
    int x = 10;
    for (const Case& c :
         {Case{"50", 5000, false}, Case{"100", 3, false}, Case{"30", 2, false}, Case{"50", 5000, true}})
    {
        row_->nCalc[1] = Compile(c.percent);
        auto [p, m] = Duel(x += 6);
        // Far more life than any share here, so the striker survives and its loss can be measured
        // in full.
        SetLife(p, 100000);
        SetLife(m, c.targetLife);
        if (c.miss)
            Levels(p, 1, m, 99);
        DamageRecord* pending = nullptr;
        // The hit chance stays between 5 and 95 percent, so neither outcome is certain in one try.
        // The strike is repeated until the wanted one is queued, and the assertion after the loop
        // catches fifty tries without it.
        for (int i = 0; i < 50; ++i)
        {
            // The earlier try's record has to go first, or the lookup below could find it instead
            // of the new one.
            SUnitDmgDropPendingHit(Game(), p, m);
            ASSERT_EQ(SkillsStartWeaponStrike(Game(), p, kSkill, 1), 1);
            pending = SUnitDmgFindPendingHit(p, m);
            ASSERT_TRUE(pending) << "queued hit or miss";
            if (((pending->resultFlags & HitResultFlags::Hit) != 0) != c.miss)
                break;
        }
        ASSERT_EQ((pending->resultFlags & HitResultFlags::Hit) == 0, c.miss);
        // Base and both lives are read before the do function runs, since that call changes the
        // lives and removes the record.
        const std::int32_t base = std::min(pending->physical, Life(m));
        EXPECT_EQ(c.miss, base == 0) << "a miss carries no damage";
        const std::int32_t before = Life(p), target = Life(m);
        ASSERT_EQ(SkillsDoSelfDamageShare(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(before - Life(p), SkillsSelfDamageShare(base, std::atoi(c.percent))) << c.percent;
        if (c.targetLife < 100)
        {
            EXPECT_EQ(base, c.targetLife * 256) << "limited by the target's life";
        }
        EXPECT_FALSE(SUnitDmgFindPendingHit(p, m)) << "resolved";
        EXPECT_EQ(Life(m) < target, !c.miss) << "the hit lands after the share";
    }
    auto [p, m] = Duel(70);
    const std::int32_t before = Life(p);
    EXPECT_EQ(SkillsDoSelfDamageShare(Game(), p, kSkill, 1), 1) << "no pending hit: nothing to pay";
    EXPECT_EQ(Life(p), before);
    // Lacking a pending hit still counts as done, with 1 returned and no life paid; lacking a
    // target is a refusal, and both functions return 0.
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsDoSelfDamageShare(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsStartWeaponStrike(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillWardenTest, AShareThatKillsTheStrikerStillResolvesItsHit)
{
    row_->nCalc[1] = Compile("100");
    auto [p, m] = Duel();
    // 5 points are 1280 units, and the target has life to spare, so the base is the hit's whole
    // physical damage. At 100 percent the share must then exceed what the striker has.
    SetLife(p, 5);
    ASSERT_EQ(SkillsStartWeaponStrike(Game(), p, kSkill, 1), 1);
    ASSERT_TRUE(SUnitDmgFindPendingHit(p, m));
    ASSERT_GT(SUnitDmgFindPendingHit(p, m)->physical, 5 * 256);
    EXPECT_EQ(SkillsDoSelfDamageShare(Game(), p, kSkill, 1), 1);
    EXPECT_LE(Life(p), 0);
    EXPECT_FALSE(SUnitDmgFindPendingHit(p, m)) << "no hit is left waiting on a dead striker";
}

TEST_F(SkillWardenTest, TheShieldStrikeOfAPlayerNeverMissesAndAMonsterRollsLikeAnyAttack)
{
    row_->nCalc[1] = Compile("6");
    auto [p, m] = Duel();
    EXPECT_EQ(SkillsStartFunc36(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsDoShieldStrike(Game(), p, kSkill, 1), 0) << "no shield";
    ASSERT_TRUE(Shield(p, 10, 10));
    EXPECT_EQ(SkillsStartFunc36(Game(), p, kSkill, 1), 1);
    // This leaves an ordinary roll a 5 percent chance. Twenty strikes in a row that all wound the
    // target therefore show that no such roll is made for a player.
    Levels(p, 1, m, 99);
    for (int i = 0; i < 20; ++i)
    {
        const std::int32_t before = Life(m);
        // No start call precedes this one: the do function makes its own hit and resolves it
        // before returning.
        ASSERT_EQ(SkillsDoShieldStrike(Game(), p, kSkill, 1), 1);
        EXPECT_LT(Life(m), before) << "strike " << i;
        EXPECT_FALSE(SUnitDmgFindPendingHit(p, m)) << "resolved at once";
    }
    // A monster's strike uses its own attack and can miss.
    Unit* q = Caster(80, 10, -1);
    SetLife(q, 100000);
    StatsSetUnitStat(q, kStatDefense, 0, 0);
    Unit* n = Spawn(0, 81, 10);
    SkillsSetBaseLevel(n, kSkill, 1, 0);
    Use(n, kSkill);
    PathSetTargetUnit(UnitsGetPath(n), q);
    // The return value is 1 whether the monster hits or misses, so life is not checked, only that
    // no record is left over.
    EXPECT_EQ(SkillsDoShieldStrike(Game(), n, kSkill, 1), 1);
    EXPECT_FALSE(SUnitDmgFindPendingHit(n, q));
    // The player stands at 50 and the monster at 81, far beyond an attack's reach.
    PathSetTargetUnit(UnitsGetPath(n), p);
    EXPECT_EQ(SkillsDoShieldStrike(Game(), n, kSkill, 1), 0) << "out of melee range";
}

TEST_F(SkillWardenTest, TheElementCycleHitsFireColdAndLightningInTurnAndAMissKeepsThePhase)
{
    row_->nCalc[0] = Compile("10");
    row_->nCalc[1] = Compile("10");
    row_->nCalc[2] = Compile("10");
    auto [p, m] = Duel();
    // The cycle keeps its phase, 0 to 2, in the used skill's target id field, so it is cleared
    // here to start at the first element.
    Skill* used = UnitsGetUsedSkill(p);
    SkillsSetTargetUnitId(used, 0);
    const std::int32_t kinds[3] = {32, 48, 64};
    std::uint32_t phase = 0;
    int hits = 0, misses = 0;
    Levels(p, 1, m, 3); // at most half of the strikes hit
    // Four hits are needed to see the phase wrap, as they go 0, 1, 2, 0. The cap of 200 ends the
    // loop if the rolls never supply enough of both kinds.
    for (int i = 0; i < 200 && (hits < 4 || misses < 2); ++i)
    {
        SUnitDmgDropPendingHit(Game(), p, m);
        ASSERT_EQ(SkillsStartElementCycleStrike(Game(), p, kSkill, 1), 1);
        const DamageRecord* r = SUnitDmgFindPendingHit(p, m);
        ASSERT_TRUE(r) << "queued in every case";
        if (r->resultFlags & HitResultFlags::Hit)
        {
            EXPECT_EQ(r->hitClass, kinds[phase]) << "hit " << hits;
            // All three elements are present in each hit; the phase picks only the hit class.
            EXPECT_GT(r->fire, 0);
            EXPECT_GT(r->cold, 0);
            EXPECT_GT(r->lightning, 0);
            phase = (phase + 1) % 3;
            ++hits;
        }
        else
            ++misses;
        // Checked after hits and misses alike: a hit has moved the local phase on, a miss has not.
        EXPECT_EQ(SkillsGetTargetUnitId(used), phase);
    }
    EXPECT_GE(hits, 4);
    EXPECT_GE(misses, 1);
    // Stat 329 raises the fire share by its percent.
    Levels(p, 99, m, 1);
    StatsSetUnitStat(p, kStatMinDamage, 100, 0);
    StatsSetUnitStat(p, kStatMaxDamage, 100, 0);
    StatsSetUnitStat(p, 329, 100, 0);
    for (int i = 0; i < 20; ++i)
    {
        SUnitDmgDropPendingHit(Game(), p, m);
        SkillsStartElementCycleStrike(Game(), p, kSkill, 1);
        const DamageRecord* r = SUnitDmgFindPendingHit(p, m);
        if (r && (r->resultFlags & HitResultFlags::Hit))
        {
            // Equal bounds roll one point of 1/256ths above the minimum.
            EXPECT_GE(r->cold, 100 * 256 / 10);
            EXPECT_LE(r->cold, (101 * 256 - 1) / 10);
            // The bonus of 100 percent doubles the fire. One unit of slack covers rounding: 25605
            // gives a cold of 2560, twice which is 5120, while 25605 x 20 / 100 is 5121.
            EXPECT_NEAR(r->fire, 2 * r->cold, 1);
            break;
        }
    }
}

TEST_F(SkillWardenTest, AChargeNextToItsTargetStrikesAtOnceAndAFarOneRunsAndStrikesOnArrival)
{
    row_->nParam[0] = 100;
    auto [p, m] = Duel();
    EXPECT_EQ(SkillsGetChargeStrikeFrame(p), SKILLS_CHARGE_FRAME_DEFAULT) << "no sequence rows";
    EXPECT_EQ(SkillsStartChargeStrike(Game(), p, kSkill, 1), 1);
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_CHARGING)) << "a plain attack, no run";

    Unit* far = Spawn(0, 60, 10);
    SetLife(far, 5000);
    // The new target is ten subtiles away, so this start has to run instead of attacking at once.
    PathSetTargetUnit(UnitsGetPath(p), far);
    Use(p, kSkill);
    Skill* used = UnitsGetUsedSkill(p);
    ASSERT_EQ(SkillsStartChargeStrike(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(p, SKILLS_STATE_CHARGING));
    EXPECT_EQ(SkillsGetFlags(used), 0x1001u);
    EXPECT_EQ(SkillsGetStepValue(used), 7u);
    // Still running and out of reach: it keeps running.
    EXPECT_EQ(SkillsDoChargeStrike(Game(), p, kSkill, 1), 1);
    // Bit 0x1 marks the run; it stays set for as long as the target is out of reach.
    EXPECT_TRUE(SkillsGetFlags(used) & 0x1);
    // Arrived: the run ends, and the next action frame strikes.
    ASSERT_EQ(PathSetPosition(UnitsGetPath(p), p, RoomAt(59), 59, 10), 1);
    // Arrival takes a call of its own, which only clears the flags. Life is therefore read after
    // it and before the call that strikes.
    EXPECT_EQ(SkillsDoChargeStrike(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(used), 0u);
    const std::int32_t before = Life(far);
    EXPECT_EQ(SkillsDoChargeStrike(Game(), p, kSkill, 1), 1);
    EXPECT_LT(Life(far), before) << "struck on arrival";
    EXPECT_FALSE(SUnitDmgFindPendingHit(p, far));
}

TEST_F(SkillWardenTest, AChargeWhoseTargetVanishedFindsTheNextUnitOnlyWithItsSecondChance)
{
    auto [p, m] = Duel();
    Unit* far = Spawn(0, 70, 10);
    PathSetTargetUnit(UnitsGetPath(p), far);
    Skill* used = UnitsGetUsedSkill(p);
    ASSERT_EQ(SkillsStartChargeStrike(Game(), p, kSkill, 1), 1);
    SUnitRemoveUnit(Game(), far);
    // Bit 0x1 says the charge is running and 0x2 grants the second chance, which lets it look for
    // another unit once its target is gone.
    SkillsSetFlags(used, 0x1 | 0x2);
    EXPECT_EQ(SkillsDoChargeStrike(Game(), p, kSkill, 1), 1) << "the unit beside it";
    // The field read through this getter holds the found unit's id.
    EXPECT_EQ(SkillsGetTargetUnitType(used), m->unitId);
    SUnitRemoveUnit(Game(), m);
    // Both bits are set again so that this call starts from the same state as the one before, with
    // only the neighbour missing.
    SkillsSetFlags(used, 0x1 | 0x2);
    EXPECT_EQ(SkillsDoChargeStrike(Game(), p, kSkill, 1), 0) << "nobody near: it gives up";
    EXPECT_EQ(SkillsGetFlags(used), 0u);
}

TEST_F(SkillWardenTest, AConvertedMonsterTakesTheCastersLevelAndGetsItsOwnBackInProportion)
{
    row_->nCalc[0] = Compile("100");
    row_->wAuratargetstate = kConvertState;
    row_->nAuralencalc = Compile("250");
    struct Case
    {
        std::int64_t max, life, loweredMax, loweredLife;
    };
    int x = 10;
    for (const Case& c : {Case{4000, 3000, 2000, 1500},
                          // Whole points past 2^16: their products need 64 bits.
                          Case{8000000, 6000000, 4000000, 3000000}})
    {
        auto [p, m] = Duel(x += 8);
        // The caster's level 15 is half the monster's 30, so a maximum of 4000 becomes 2000, and
        // life keeps its three quarters: 3000 x 2000 / 4000 = 1500.
        StatsSetUnitStat(p, kStatLevel, 15, 0);
        StatsSetUnitStat(m, kStatLevel, 30, 0);
        StatsSetUnitStat(m, kStatMaxLife, static_cast<std::int32_t>(c.max * 256), 0);
        StatsSetUnitStat(m, kStatLife, static_cast<std::int32_t>(c.life * 256), 0);
        // Built by hand so that no attack roll is involved. It carries one point of damage, enough
        // for the life check below to notice if the hit landed despite the conversion.
        DamageRecord hit{};
        hit.resultFlags = HitResultFlags::Hit;
        hit.flags = DamageInputFlags::Computed;
        hit.physical = 256;
        SUnitDmgQueuePendingHit(Game(), p, m, &hit, 128);
        ASSERT_EQ(SkillsDoConvertOnHit(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(StatsGetUnitAlignment(m), 2);
        EXPECT_TRUE(StatesHasState(m, kConvertState));
        EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), 15);
        EXPECT_EQ(StatsGetUnitStat(m, kStatMaxLife, 0) / 256, c.loweredMax);
        EXPECT_EQ(Life(m) / 256, c.loweredLife) << "no damage dealt";
        StatList* list = StatsGetModifierList(m, kConvertState);
        ASSERT_TRUE(list);
        EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 250));
        // Called directly with the state's own stat list, in place of waiting out the 250 frames.
        SkillsEndConversion(m, kConvertState, list);
        EXPECT_EQ(StatsGetUnitAlignment(m), 0);
        EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), 30);
        EXPECT_EQ(StatsGetUnitStat(m, kStatMaxLife, 0) / 256, c.max);
        EXPECT_EQ(Life(m) / 256, c.life);
    }
}

TEST_F(SkillWardenTest, AConversionThatFailsOrFindsNoHitLetsTheHitLand)
{
    row_->wAuratargetstate = kConvertState;
    row_->nAuralencalc = Compile("250");
    auto [p, m] = Duel();
    // With chance 0 a hit is queued and the roll fails, so its damage lands. With chance 100 none
    // is queued, so there is nothing to convert and life stays as it was. Both return 1.
    for (const char* chance : {"0", "100"})
    {
        row_->nCalc[0] = Compile(chance);
        SUnitDmgDropPendingHit(Game(), p, m);
        if (chance[0] == '0')
        {
            DamageRecord hit{};
            hit.resultFlags = HitResultFlags::Hit;
            hit.flags = DamageInputFlags::Computed;
            hit.physical = 100 * 256;
            SUnitDmgQueuePendingHit(Game(), p, m, &hit, 128);
        }
        const std::int32_t before = Life(m);
        EXPECT_EQ(SkillsDoConvertOnHit(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(StatsGetUnitAlignment(m), 0) << chance;
        EXPECT_FALSE(StatesHasState(m, kConvertState));
        EXPECT_EQ(Life(m) < before, chance[0] == '0') << "the failed roll's hit lands";
    }
}

TEST_F(SkillWardenTest, ReflectionReturnsItsPercentToAMonsterAndAnEighthOfItToAPlayer)
{
    struct Case
    {
        bool playerAttacker;
        std::int32_t reflect;
        // What should come back after the reduction for a player, rounded to the nearest: 40 / 8 =
        // 5, 3 / 8 = 0.375 gives 0, and 100 / 8 = 12.5 gives 13. Negative reflection returns
        // nothing.
        std::int32_t percent;
        std::int32_t physical = 1000 * 256;
    };
    SUnitSetCanAttackHook([](SGAMEDATA*, Unit*, Unit*) { return 1; }); // players at war
    int x = 4;
    // In the last case 100000000 x 40 = 4000000000 passes the signed 32-bit limit, though the
    // result, 40000000, fits.
    for (const Case& c : {Case{false, 40, 40}, Case{true, 40, 5}, Case{true, 3, 0}, Case{false, 0, 0},
                          Case{false, -20, 0}, Case{true, 100, 13},
                          // A blow whose product with the percent passes 32 bits.
                          Case{false, 40, 40, 100000000}})
    {
        Unit* defender = Caster(x += 8, 10, -1);
        StatsSetUnitStat(defender, SKILLS_STAT_REFLECT, c.reflect, 0);
        Unit* attacker = c.playerAttacker ? Caster(x + 1, 10, -1) : Spawn(0, x + 1, 10);
        SUnitSetAlignment(attacker, c.playerAttacker ? 2 : 0, 0);
        SetLife(attacker, 8000000);
        // Without resistance the attacker takes the returned share undiminished by it.
        StatsSetUnitStat(attacker, kStatResistPhysical, 0, 0);
        DamageRecord hit{};
        hit.resultFlags = HitResultFlags::Hit;
        hit.physical = c.physical;
        const std::int32_t before = Life(attacker);
        SkillsReflectDamage(Game(), attacker, defender, &hit);
        // The oracle: the reduced share dealt by the damage code itself to a twin.
        Unit* twin = c.playerAttacker ? Caster(x + 3, 10, -1) : Spawn(0, x + 3, 10);
        SUnitSetAlignment(twin, c.playerAttacker ? 2 : 0, 0);
        SetLife(twin, 8000000);
        std::int32_t expected = 0;
        if (c.percent > 0)
        {
            DamageRecord share{};
            share.resultFlags = 0x4021;
            share.physical = static_cast<std::int32_t>(std::int64_t{c.physical} * c.percent / 100);
            SUnitDmgApplyDamage(Game(), defender, twin, 1, &share);
            expected = 8000000 * 256 - Life(twin);
            // Guards the comparison itself: if the twin lost nothing, an attacker that lost
            // nothing would match it.
            EXPECT_GT(expected, 0);
        }
        EXPECT_EQ(before - Life(attacker), expected) << c.playerAttacker << " " << c.reflect;
    }
    // The hook is global, so it is cleared before other tests run.
    SUnitSetCanAttackHook(nullptr);
}

TEST_F(SkillWardenTest, AMonsterStrikingAPlayerWearingReflectionIsHurtByItsOwnBlow)
{
    ASSERT_EQ(CombatGetHooks().applyThorns, &SkillsReflectDamage) << "installed with the skills";
    Unit* p = Caster(50, 10, -1);
    SetLife(p, 100000);
    StatsSetUnitStat(p, SKILLS_STAT_REFLECT, 40, 0);
    Unit* m = Spawn(0, 51, 10);
    SetLife(m, 100000);
    m->mode = 4;
    DamageRecord hit{};
    hit.resultFlags = HitResultFlags::Hit;
    hit.flags = DamageInputFlags::Computed;
    hit.physical = 1000 * 256;
    // Here the blow goes through the queue and its resolution, so the reflection must be reached
    // through the installed hook and not by a direct call.
    SUnitDmgQueuePendingHit(Game(), m, p, &hit, 128);
    const std::int32_t before = Life(m);
    SUnitDmgResolvePendingHit(Game(), m, p);
    EXPECT_LT(Life(p), 100000 * 256);
    EXPECT_LT(Life(m), before) << "its own blow came back";
}
} // namespace
