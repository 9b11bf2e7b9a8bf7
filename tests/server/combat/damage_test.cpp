// Attack damage and the defender's modifiers: the roll, the weapon part with its double
// damage, conversion, and a table of attacks whose result the test computes on its own.
#include "combat_fixture.h"

#include <algorithm>
#include <climits>

namespace
{
TEST(PercentOf, FormsAndCaps)
{
    struct Case
    {
        std::int32_t v, p, expected;
    } cases[] = {
        {1000, 50, 500},
        {-1000, 33, -330},
        {0x100000, 0x10000, static_cast<std::int32_t>(std::int64_t(0x100000) * 0x10000 / 100)},
        {0x100001, 7, (0x100001 / 100) * 7},   // large values are divided first
        {300, 0x10001, (0x10001 / 100) * 300}, // large percentages are divided first
        {INT_MAX, INT_MAX, INT_MAX},           // capped instead of wrapping
        {INT_MIN, 0x10000, INT_MIN},
        {-7, 50, -3}, // truncation toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentOf(c.v, c.p), c.expected) << c.v << " " << c.p;
}

// One element row of the defender modifiers, from the rules as written.
struct ElementRow
{
    std::int32_t DamageRecord::*field;
    std::int32_t resist, maxResist, pierce, absorbPct, absorbFlat, reduction;
};
const ElementRow kRows[] = {
    {&DamageRecord::physical, 36, -1, -1, -1, -1, 34},     {&DamageRecord::fire, 39, 40, 333, 142, 143, 35},
    {&DamageRecord::lightning, 41, 42, 334, 144, 145, 35}, {&DamageRecord::cold, 43, 44, 335, 148, 149, 35},
    {&DamageRecord::magic, 37, 38, -1, 146, 147, 35},      {&DamageRecord::poison, 45, 46, 336, -1, -1, -1},
};

// Expected values are worked out by hand from the rules: the resistance after pierce and
// penalty, capped for non-monsters at 75 plus the maximum (50 for physical) and never above
// 95, then the flat reduction, the percentage, and the absorbs.
struct Attack
{
    const char* name;
    int row;
    bool playerDefender;
    std::uint8_t difficulty;
    std::int32_t amount, resist, maxResist, pierce, absorbPct, absorbFlat, reduction;
    std::uint32_t flags;
    std::int32_t part, absorbed;
};

class DefenseTable : public CombatTest
{
};

TEST_F(DefenseTable, EachElementAgainstResistanceAbsorbAndReduction)
{
    const Attack attacks[] = {
        // name, row, player defender, difficulty, amount, resist, max, pierce, abs%, abs flat, reduction, flags,
        // part and absorbed after
        {"plain physical", 0, false, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 10000, 0},
        {"physical resist on a monster is not capped", 0, false, 0, 10000, 80, 0, 0, 0, 0, 0, 0, 2000, 0},
        {"physical resist of a player caps at 50", 0, true, 0, 10000, 80, 0, 0, 0, 0, 0, 0, 5000, 0},
        {"physical flat reduction", 0, true, 0, 10000, 10, 0, 0, 0, 0, 5, 0, 7848, 0}, // 8720 * 90%
        {"reduction below zero keeps its value", 0, true, 0, 1000, 0, 0, 0, 0, 0, 10, 0, -1560, 0},
        {"fire immune monster cannot be pierced", 1, false, 0, 5000, 100, 0, 60, 0, 0, 0, 0, 0, 0},
        {"fire pierced on a monster", 1, false, 0, 5000, 50, 0, 30, 0, 0, 0, 0, 4000, 0},
        {"player in classic hell keeps 50", 1, true, 2, 5000, 100, 0, 0, 0, 0, 0, 0, 2500, 0},
        {"player max resist raises the cap", 1, true, 0, 5000, 100, 10, 0, 0, 0, 0, 0, 750, 0},
        {"fire absorbed in percent, at most 40", 1, true, 0, 10000, 0, 0, 0, 60, 0, 0, 0, 6000, 4000},
        {"fire absorbed flat", 1, true, 0, 10000, 20, 0, 0, 0, 3, 0, 0, 7232, 768},
        {"lightning negative resistance adds", 2, false, 0, 3000, -150, 0, 0, 0, 0, 0, 0, 6000, 0},
        {"lightning with magic reduction", 2, true, 1, 3000, 40, 0, 0, 0, 0, 2, 0, 1990, 0}, // 2488 * 80%
        {"cold with absorb and pierce", 3, true, 0, 8000, 60, 5, 20, 10, 1, 0, 0, 4064, 736},
        {"magic ignores the difficulty penalty", 4, true, 2, 4000, 30, 0, 0, 0, 0, 0, 0, 2800, 0},
        {"poison resisted", 5, true, 1, 700, 45, 0, 10, 0, 0, 0, 0, 595, 0},
        {"ignore resistance skips reductions and absorbs", 1, true, 0, 5000, 50, 0, 0, 30, 2, 3, 0x400, 5000, 0},
        {"undead monster ignored by 0x100", 0, false, 0, 5000, 60, 0, 0, 0, 0, 4, 0x100, 5000, 0},
        // 75 + 30 would let 100 resistance through; 95 is the ceiling.
        {"fire 100 with max 30 stops at 95", 1, true, 0, 5000, 100, 30, 0, 0, 0, 0, 0, 250, 0},
        {"lightning 100 with max 30 stops at 95", 2, true, 0, 5000, 100, 30, 0, 0, 0, 0, 0, 250, 0},
        {"cold 100 with max 30 stops at 95", 3, true, 0, 8000, 100, 30, 0, 0, 0, 0, 0, 400, 0},
        {"magic 100 with max 30 stops at 95", 4, true, 0, 4000, 100, 30, 0, 0, 0, 0, 0, 200, 0},
        {"poison 100 with max 30 stops at 95", 5, true, 0, 700, 100, 30, 0, 0, 0, 0, 0, 35, 0},
        {"the cap comes after the penalty", 1, true, 1, 5000, 150, 30, 0, 0, 0, 0, 0, 250, 0}, // 130 -> 95
        {"the cap comes after the pierce", 1, true, 0, 5000, 100, 30, 10, 0, 0, 0, 0, 500, 0}, // 90
        {"a monster's 100 with max 30 is immune", 2, false, 0, 5000, 100, 30, 0, 0, 0, 0, 0, 0, 0},
    };
    Unit* monster = MakeMonster(12, 10, kImp);
    Unit* player = MakePlayer(14, 10);
    for (const Attack& a : attacks)
    {
        SCOPED_TRACE(a.name);
        // A plain monster attacker on players (no multiplier); a player on monsters.
        Unit* attacker = a.playerDefender ? monster : player;
        const ElementRow& r = kRows[a.row];
        Game()->difficulty = a.difficulty;
        Game()->expansion = 0;
        Unit* d = a.playerDefender ? MakePlayer(10, 10) : MakeMonster(10, 10, kShambler);
        Set(d, r.resist, a.resist);
        if (r.maxResist >= 0)
            Set(d, r.maxResist, a.maxResist);
        if (r.pierce >= 0)
            Set(attacker, r.pierce, a.pierce);
        if (r.absorbPct >= 0)
        {
            Set(d, r.absorbPct, a.absorbPct);
            Set(d, r.absorbFlat, a.absorbFlat);
        }
        if (r.reduction >= 0)
            Set(d, r.reduction, a.reduction);
        DamageRecord rec{};
        rec.flags = a.flags;
        rec.*r.field = a.amount;
        SUnitDmgApplyDefenseModifiers(Game(), attacker, d, &rec);
        EXPECT_EQ(rec.*r.field, a.part);
        EXPECT_EQ(rec.absorbed, a.absorbed);
        EXPECT_EQ(rec.total, a.part);
        if (r.pierce >= 0)
            Set(attacker, r.pierce, 0);
    }
}

TEST_F(DefenseTable, PlayerAttacksOnPlayersDealSeventeenPercent)
{
    Unit* a = MakePlayer(10, 10);
    Unit* d = MakePlayer(12, 10);
    DamageRecord rec{};
    rec.physical = 10000;
    rec.fire = 2000;
    rec.coldLength = 100; // not a multiplied part
    SUnitDmgApplyDefenseModifiers(Game(), a, d, &rec);
    EXPECT_EQ(rec.physical, 1700);
    EXPECT_EQ(rec.fire, 340);
    EXPECT_EQ(rec.coldLength, 100);
    EXPECT_EQ(rec.total, 2040);
}

TEST_F(DefenseTable, ColdLengthsAndStatesOfTheDefender)
{
    Unit* a = MakeMonster(12, 10, kImp);
    Unit* d = MakePlayer(10, 10);
    DamageRecord rec{};
    rec.coldLength = 101;
    rec.freezeLength = 50;
    Set(d, 118, 1); // half freeze
    SUnitDmgApplyDefenseModifiers(Game(), a, d, &rec);
    EXPECT_EQ(rec.coldLength, 50);
    EXPECT_EQ(rec.freezeLength, 25);
    Set(d, 153, 1); // cannot be frozen
    rec.coldLength = 101;
    SUnitDmgApplyDefenseModifiers(Game(), a, d, &rec);
    EXPECT_EQ(rec.coldLength, 0);
    EXPECT_EQ(rec.freezeLength, 0);
}

class AttackDamage : public CombatTest
{
};

TEST_F(AttackDamage, RollRangeEdges)
{
    Unit* u = MakePlayer(10, 10);
    Seed before = u->seed;
    EXPECT_EQ(SUnitDmgRollRange(u, 5, 0, 0, 0, 77), 77);
    EXPECT_EQ(SUnitDmgRollRange(u, 5, -3, 0, 0, -9), 0);
    EXPECT_EQ(SUnitDmgRollRange(u, 500, 500, 0, 0, 1), 501); // an empty range needs no draw
    EXPECT_EQ(u->seed.low, before.low);
    // A range of one value still draws.
    Seed mirror = u->seed;
    EXPECT_EQ(SUnitDmgRollRange(u, 500, 501, 0, 0, 0), 500);
    SeedStep(&mirror);
    EXPECT_EQ(u->seed.low, mirror.low);
    // Percentages widen both ends; the maximum is never reached.
    for (int i = 0; i < 200; ++i)
    {
        const std::int32_t v = SUnitDmgRollRange(u, 100, 200, 50, 100, 0);
        EXPECT_GE(v, 150);
        EXPECT_LT(v, 400);
    }
}

TEST_F(AttackDamage, WeaponRollFollowsTheSeedAndDoublesOnACriticalHit)
{
    Unit* a = MakePlayer(10, 10);
    Unit* d = MakeMonster(12, 10);
    Set(a, 21, 10);
    Set(a, 22, 10); // a max not above the min becomes min + 1 point
    for (std::int32_t crit : {0, 100})
    {
        SCOPED_TRACE(crit);
        Set(a, 141, crit);
        Seed mirror = a->seed;
        DamageRecord rec{};
        SUnitDmgComputeAttackDamage(Game(), a, d, &rec, 0, 0);
        std::int32_t expected = 2560 + static_cast<std::int32_t>(SeedStep(&mirror) & 255);
        // No weapon: only the two stat chances are tried, each a fresh draw.
        SeedStep(&mirror); // stat 337 at 0 fails
        if (SeedStep(&mirror) % 100 < static_cast<std::uint32_t>(crit))
            expected *= 2;
        EXPECT_EQ(rec.physical, expected);
        EXPECT_EQ((rec.resultFlags & HitResultFlags::DoubleDamage) != 0, crit == 100);
        EXPECT_NE(rec.flags & DamageInputFlags::FromAttacker, 0u);
        EXPECT_EQ(a->seed.low, mirror.low);
    }
}

TEST_F(AttackDamage, DamagePercentBelowMinusNinetyIsMinusNinety)
{
    Unit* a = MakePlayer(10, 10);
    Set(a, 25, -500);
    Seed mirror = a->seed;
    const std::int32_t v = SUnitDmgGetWeaponDamage(a, 0, nullptr, 10000, 20000, 0, 0, 128);
    // min 10000 - 9000, max 20000 - 18000: a range of 1000.
    EXPECT_EQ(v, 1000 + static_cast<std::int32_t>(SeedStep(&mirror) % 1000));
}

TEST_F(AttackDamage, ConversionMovesPhysicalIntoTheElement)
{
    Unit* a = MakePlayer(10, 10);
    Unit* d = MakeMonster(12, 10);
    struct Case
    {
        std::uint8_t type;
        std::int32_t DamageRecord::*field;
        std::int32_t expected;
        std::int32_t DamageRecord::*length;
    } cases[] = {
        {1, &DamageRecord::fire, 2000, nullptr},
        {4, &DamageRecord::cold, 2000, &DamageRecord::coldLength},
        {5, &DamageRecord::poison, 250, &DamageRecord::poisonLength},
        {12, &DamageRecord::cold, 2000, &DamageRecord::freezeLength},
        {7, nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int{c.type});
        DamageRecord rec{};
        rec.flags = DamageInputFlags::NoWeaponRoll;
        rec.physical = 8000;
        rec.convertType = c.type;
        rec.convertPercent = 25;
        SUnitDmgComputeAttackDamage(Game(), a, d, &rec, 0, 0);
        EXPECT_EQ(rec.physical, 6000);
        if (c.field)
        {
            EXPECT_EQ(rec.*c.field, c.expected);
        }
        if (c.length)
        {
            EXPECT_EQ(rec.*c.length, 50);
        }
    }
    // Type 10 draws its element from the attacker's seed.
    Seed mirror = a->seed;
    DamageRecord rec{};
    rec.flags = DamageInputFlags::NoWeaponRoll;
    rec.physical = 800;
    rec.convertType = 10;
    rec.convertPercent = 100;
    SUnitDmgComputeAttackDamage(Game(), a, d, &rec, 0, 0);
    const std::uint32_t type = SeedStep(&mirror) % 5 + 1;
    const std::int32_t got[5] = {rec.fire, rec.lightning, rec.magic, rec.cold, rec.poison};
    EXPECT_EQ(got[type - 1], type == 5 ? 100 : 800);
}

TEST_F(AttackDamage, ElementalStatsRollIntoTheRecordScaled)
{
    Unit* a = MakePlayer(10, 10);
    Unit* d = MakeMonster(12, 10);
    Set(a, 48, 5);
    Set(a, 49, 5); // fire 5-5: an empty range
    Set(a, 54, 2);
    Set(a, 55, 2);
    Set(a, 56, 40); // cold length
    Set(a, 66, 30); // stun
    DamageRecord rec{};
    rec.flags = DamageInputFlags::NoWeaponRoll;
    rec.fire = 256; // enters as the flat part
    SUnitDmgComputeAttackDamage(Game(), a, d, &rec, 0, 64);
    EXPECT_EQ(rec.fire, (5 * 256 + 256) / 2);
    EXPECT_EQ(rec.cold, 256);
    EXPECT_EQ(rec.coldLength, 20);
    EXPECT_EQ(rec.stunLength, 15);
}
} // namespace
