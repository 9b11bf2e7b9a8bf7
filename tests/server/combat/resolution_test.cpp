// To-hit, block and avoidance rolls, and pending melee hits landing at their frame.
#include "combat_fixture.h"

#include "model/units/unit_derived.h"
#include "model/units/unit_search.h"

namespace
{
class Resolution : public CombatTest
{
};

TEST_F(Resolution, ToHitChanceStaysBetweenFiveAndNinetyFive)
{
    Unit* a = MakeMonster(10, 10, kImp);
    Unit* d = MakePlayer(11, 10);
    Set(a, 12, 5);
    Set(d, 12, 5);
    struct Case
    {
        std::int32_t rating, defense;
        std::uint32_t chance;
    } cases[] = {
        {0, 0, 95},     // 200 before the level factor
        {1, 100000, 5}, // never below 5
        {100, 100, 50}, // 2 x (100 x 100 / 200) x 5 / 10
        {300, 100, 75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rating);
        Set(a, 19, c.rating);
        Set(d, 31, c.defense);
        for (int i = 0; i < 40; ++i)
        {
            Seed mirror = a->seed;
            const int hit = SUnitDmgRollToHit(a, d, 0, 0);
            EXPECT_EQ(hit, SeedStep(&mirror) % 100 < c.chance ? 1 : 0);
        }
    }
}

TEST_F(Resolution, AvoidanceRolls)
{
    Unit* a = MakeMonster(10, 10, kImp);
    Unit* d = MakePlayer(11, 10);
    Set(d, 338, 100);
    Set(d, 339, 100);
    EXPECT_EQ(SUnitDmgRollBlock(Game(), a, d, 0, 1), AVOID_DODGE);
    EXPECT_EQ(SUnitDmgRollBlock(Game(), a, d, 1, 1), AVOID_AVOID);
    d->mode = PLRMODE_RUN; // moving: only the evade roll
    EXPECT_EQ(SUnitDmgRollBlock(Game(), a, d, 0, 1), 0);
    Set(d, 340, 100);
    EXPECT_EQ(SUnitDmgRollBlock(Game(), a, d, 0, 1), AVOID_EVADE);
}

TEST_F(Resolution, HitResultOfAMeleeSwing)
{
    Unit* a = MakeMonster(10, 10, kImp);
    Unit* d = MakePlayer(11, 10);
    Set(a, 19, 0);
    Set(d, 31, 100000);    // 5 in 100
    d->mode = PLRMODE_RUN; // a running player is hit without the roll
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(SUnitDmgRollHitResult(Game(), a, d, 0, 0), HitResultFlags::Hit | HitResultFlags::Interrupt);
    d->mode = PLRMODE_STAND;
    StatesSetUnitState(d, 54, 1); // no interrupt while held
    Set(d, 31, 0);
    Set(a, 12, 1);
    Set(d, 12, 0); // the level factor makes every roll below 95 a hit
    int hits = 0;
    for (int i = 0; i < 100; ++i)
    {
        const std::uint32_t f = SUnitDmgRollHitResult(Game(), a, d, 0, 0);
        EXPECT_EQ(f & HitResultFlags::Interrupt, 0u);
        hits += f == HitResultFlags::Hit;
    }
    EXPECT_GT(hits, 80);
    // A dodged swing is no hit.
    StatesSetUnitState(d, 54, 0);
    Set(d, 338, 100);
    for (int i = 0; i < 20; ++i)
    {
        const std::uint32_t f = SUnitDmgRollHitResult(Game(), a, d, 0, 0);
        EXPECT_TRUE(f == 0 || f == HitResultFlags::Dodged) << f;
    }
    // Out of reach nothing is rolled.
    Unit* far = MakePlayer(60, 10);
    EXPECT_EQ(SUnitDmgRollHitResult(Game(), a, far, 0, 0), 0u);
}

class PendingHits : public CombatTest
{
  protected:
    DamageRecord Swing(std::int32_t physical)
    {
        DamageRecord r{};
        r.flags = DamageInputFlags::Computed;
        r.resultFlags = HitResultFlags::Hit | HitResultFlags::Interrupt;
        r.physical = physical;
        return r;
    }
};

TEST_F(PendingHits, LandAtTheirFrameAndAreGoneAfterwards)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(11, 10, kShambler, 100);
    DamageRecord r = Swing(30 << 8);
    SUnitDmgQueuePendingHit(Game(), a, m, &r, 0);
    ASSERT_NE(SUnitDmgFindPendingHit(a, m), nullptr);
    EXPECT_EQ(SUnitDmgFindPendingHit(a, m)->total, 30 << 8); // the modifiers ran when queued
    EXPECT_EQ(Get(m, 6), 100 << 8);                          // nothing before the hit frame
    SUnitDmgResolvePendingHit(Game(), a, m);
    EXPECT_EQ(Get(m, 6), 70 << 8);
    EXPECT_EQ(SUnitDmgFindPendingHit(a, m), nullptr);
    EXPECT_EQ(m->hitClass & 0x0F, static_cast<std::uint32_t>(UnitsGetHitClass(a))); // the swing's own
    // A missing pending hit does nothing.
    SUnitDmgResolvePendingHit(Game(), a, m);
    EXPECT_EQ(Get(m, 6), 70 << 8);
}

TEST_F(PendingHits, AKillingHitIsMarkedWhenQueuedAndKillsWhenItLands)
{
    Unit* a = MakePlayer(10, 10);
    Set(a, 12, 1);
    Unit* m = MakeMonster(11, 10, kShambler, 20);
    Set(m, 13, 50);
    Set(m, 12, 1);
    DamageRecord r = Swing(25 << 8);
    SUnitDmgQueuePendingHit(Game(), a, m, &r, 0);
    EXPECT_NE(SUnitDmgFindPendingHit(a, m)->resultFlags & HitResultFlags::Killed, 0u);
    SUnitDmgResolvePendingHit(Game(), a, m);
    EXPECT_EQ(Get(m, 6), 0);
    EXPECT_EQ(m->mode, 0u);
    EXPECT_EQ(Get(a, 13), 50);
}

TEST_F(PendingHits, ADefenderOutOfReachTakesNothingAndTheHitIsDropped)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(11, 10);
    Unit* other = MakeMonster(9, 10);
    DamageRecord r = Swing(10 << 8);
    SUnitDmgQueuePendingHit(Game(), a, m, &r, 0);
    SUnitDmgQueuePendingHit(Game(), a, other, &r, 0);
    PathSetPreciseX(UnitsGetPath(m), 35u << 16); // walked away before the hit frame
    SUnitDmgResolvePendingHit(Game(), a, m);
    EXPECT_EQ(Get(m, 6), 100 << 8);
    EXPECT_EQ(SUnitDmgFindPendingHit(a, m), nullptr);
    EXPECT_NE(SUnitDmgFindPendingHit(a, other), nullptr); // the other pair's hit stays
}

TEST_F(PendingHits, AttackerInDeathModeKeepsItsHitAndARemovedAttackerFreesThem)
{
    Unit* a = MakeMonster(10, 10, kImp);
    Unit* p = MakePlayer(11, 10);
    DamageRecord r = Swing(10 << 8);
    SUnitDmgQueuePendingHit(Game(), a, p, &r, 0);
    a->mode = 0;
    SUnitDmgResolvePendingHit(Game(), a, p);
    EXPECT_EQ(Get(p, 6), 100 << 8);
    EXPECT_NE(SUnitDmgFindPendingHit(a, p), nullptr);
    SUnitRemoveUnit(Game(), a); // frees its pending hits (the leak check would say otherwise)
}

TEST_F(PendingHits, AreaHitNeedsALinkedUnit)
{
    Unit* source = MakeMonster(10, 10, kImp);
    Unit* p = MakePlayer(11, 10);
    DamageRecord r{};
    r.resultFlags = HitResultFlags::Hit;
    r.physical = 10 << 8;
    EXPECT_EQ(SUnitDmgHitUnitsAround(Game(), source, 11, 10, 3, &r, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(Get(p, 6), 100 << 8);

    // Linked to a player: the monsters in reach are hit, the player itself is skipped.
    Unit* owner = MakePlayer(30, 10);
    Unit* near = MakeMonster(12, 10);
    Unit* far = MakeMonster(25, 10);
    UnitsSetOwner(source, owner);
    EXPECT_EQ(
        SUnitDmgHitUnitsAround(Game(), source, 11, 10, 3, &r, 0, 0, nullptr, UNITFIND_MONSTERS | UNITFIND_PLAYERS),
        1);
    EXPECT_EQ(Get(near, 6), 90 << 8);
    EXPECT_EQ(Get(far, 6), 100 << 8);
    EXPECT_EQ(Get(p, 6), 100 << 8); // players may not attack each other here
    // A filter may refuse a unit.
    EXPECT_EQ(
        SUnitDmgHitUnitsAround(
            Game(), source, 11, 10, 3, &r, 0, 0, [](SGAMEDATA*, Unit*, Unit*) { return 0; }, UNITFIND_MONSTERS),
        0);
    EXPECT_EQ(Get(near, 6), 90 << 8);
}
} // namespace
