// Applying damage: life loss, leech, and the timed states a hit leaves, ended on time by
// the game's timed events.
#include "combat_fixture.h"

namespace
{
// These tests hand ready-made damage records straight to SUnitDmgApplyDamage and read the outcome
// from the stats, states and stat lists of the units. Life and mana are kept in 1/256 points,
// hence the points << 8. A timed effect is a state plus a stat list looked up by that state's
// number, and Frames lets game time pass until both are gone.
class ApplyDamage : public CombatTest
{
  protected:
    // No roll or defence step runs here, so physical and total are set together. A total of 0
    // still counts as a hit, which isolates poison and burning.
    DamageRecord Hit(std::int32_t total)
    {
        DamageRecord r{};
        r.resultFlags = HitResultFlags::Hit;
        r.physical = total;
        r.total = total;
        return r;
    }
};

TEST_F(ApplyDamage, LifeDropsAndTheKilledFlagFollowsIt)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(12, 10, kShambler, 100);
    DamageRecord r = Hit(30 << 8);
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    EXPECT_EQ(Get(m, 6), 70 << 8);
    EXPECT_EQ(r.resultFlags & HitResultFlags::Killed, 0u);
    EXPECT_EQ(m->lastAttackerId, a->unitId);
    // A queued killed flag is cleared when the defender lives; life under a point is 0.
    r = Hit((70 << 8) - 100);
    r.resultFlags |= HitResultFlags::Killed;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    // Life is 17920 and the hit 17820, which leaves 100. That is less than the 256 of a whole
    // point, so life becomes 0 and the defender counts as killed.
    EXPECT_EQ(Get(m, 6), 0);
    EXPECT_NE(r.resultFlags & HitResultFlags::Killed, 0u);
}

TEST_F(ApplyDamage, RefusedDefendersAreLeftAlone)
{
    Unit* a = MakePlayer(10, 10);
    Unit* friendPlayer = MakePlayer(12, 10);
    DamageRecord r = Hit(10 << 8);
    // Set beforehand so that the check below shows the refusal clearing both flags.
    r.resultFlags |= HitResultFlags::Killed;
    SUnitDmgApplyDamage(Game(), a, friendPlayer, 0, &r); // players may not attack each other here
    EXPECT_EQ(Get(friendPlayer, 6), 100 << 8);
    EXPECT_EQ(r.resultFlags & (HitResultFlags::Hit | HitResultFlags::Killed), 0u);

    Unit* npc = MakeMonster(14, 10, kCaptive); // not killable
    r = Hit(10 << 8);
    SUnitDmgApplyDamage(Game(), a, npc, 0, &r);
    EXPECT_EQ(Get(npc, 6), 100 << 8);

    // Forced damage without an attacker reaches a monster.
    Unit* m = MakeMonster(16, 10);
    r = Hit(10 << 8);
    r.flags = DamageInputFlags::Forced;
    SUnitDmgApplyDamage(Game(), nullptr, m, 0, &r);
    EXPECT_EQ(Get(m, 6), 90 << 8);
}

TEST_F(ApplyDamage, LeechTakesAtMostTheDefendersLifeAndNeedsDrain)
{
    Unit* a = MakePlayer(10, 10);
    Set(a, 6, 10 << 8);
    Set(a, 9, 50 << 8);
    Unit* m = MakeMonster(12, 10, kShambler, 20);
    // Drain 0: no leech at all.
    DamageRecord r = Hit(100 << 8);
    r.lifeLeech = 50;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    EXPECT_EQ(Get(a, 6), 10 << 8);

    Row(kShambler)->nDrain[0] = 100;
    Unit* m2 = MakeMonster(14, 10, kShambler, 20);
    r = Hit(100 << 8);
    r.lifeLeech = 50; // of at most the 20 points the monster has
    r.manaLeech = 25;
    SUnitDmgApplyDamage(Game(), a, m2, 0, &r);
    // life: 20 points x 64 x 50% / 64 (normal divisor 1)
    EXPECT_EQ(Get(a, 6), (10 << 8) + (20 << 8) / 2);
    // The hit is 100 points, but only the monster's 20 count: 5120 x 25% is 1280, or 5 points of
    // mana instead of 25.
    EXPECT_EQ(Get(a, 8), (20 << 8) / 4);
}

TEST_F(ApplyDamage, AbsorbedDamageHealsTheDefender)
{
    Unit* a = MakeMonster(12, 10, kImp);
    Unit* p = MakePlayer(10, 10);
    Set(p, 6, 50 << 8);
    DamageRecord r = Hit(10 << 8);
    r.absorbed = 5 << 8;
    SUnitDmgApplyDamage(Game(), a, p, 0, &r);
    // The absorbed part is healed on top of the full loss: 50 - 10 + 5 = 45. The total must
    // therefore already exclude it, as SUnitDmgApplyDefenseModifiers leaves it.
    EXPECT_EQ(Get(p, 6), 45 << 8);
}

TEST_F(ApplyDamage, StunLastsAtMostTwoHundredFiftyFrames)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(12, 10);
    DamageRecord r = Hit(256);
    r.stunLength = 400;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    ASSERT_TRUE(StatesHasState(m, 21));
    // The 400 is cut to 250, so 249 frames plus one more pin the exact end.
    Frames(249);
    EXPECT_TRUE(StatesHasState(m, 21));
    Frames(1);
    EXPECT_FALSE(StatesHasState(m, 21));
    EXPECT_EQ(StatsGetModifierList(m, 21), nullptr);
}

TEST_F(ApplyDamage, ChillAndFreezeFollowTheColdEffect)
{
    Unit* a = MakePlayer(10, 10);
    // ColdEffect 0 (the sample's): never chilled, never frozen.
    Unit* immune = MakeMonster(12, 10);
    DamageRecord r = Hit(256);
    r.coldLength = 40;
    r.freezeLength = 40;
    SUnitDmgApplyDamage(Game(), a, immune, 0, &r);
    EXPECT_FALSE(StatesHasState(immune, 11));
    EXPECT_FALSE(StatesHasState(immune, 1));

    // The column is unsigned: -30 is stored as 226 and must be read back as signed to give the -30
    // in stat 67.
    Row(kShambler)->nColdEffect[0] = static_cast<std::uint8_t>(-30);
    Unit* m = MakeMonster(14, 10);
    r = Hit(256);
    r.coldLength = 40;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    ASSERT_TRUE(StatesHasState(m, 11));
    EXPECT_EQ(StatsGetListStat(StatsGetModifierList(m, 11), 67, 0), -30);
    r = Hit(256);
    r.freezeLength = 20; // normal difficulty divides by 1
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    ASSERT_TRUE(StatesHasState(m, 1));
    Frames(20);
    EXPECT_FALSE(StatesHasState(m, 1));
    EXPECT_EQ(m->mode, 1u);
    // The freeze came while the 40-frame chill was running. It ends first, after 20 frames, and
    // the chill keeps its own end 20 frames later.
    EXPECT_TRUE(StatesHasState(m, 11));
    Frames(20);
    EXPECT_FALSE(StatesHasState(m, 11));
    EXPECT_FALSE(StatesHasState(m, 107));

    // A player is chilled instead of frozen.
    Unit* monster = MakeMonster(20, 10, kImp);
    Unit* p = MakePlayer(22, 10);
    r = Hit(256);
    r.freezeLength = 30;
    SUnitDmgApplyDamage(Game(), monster, p, 0, &r);
    EXPECT_FALSE(StatesHasState(p, 1));
    EXPECT_TRUE(StatesHasState(p, 11));
}

TEST_F(ApplyDamage, StrongerPoisonRestartsAndWeakerLeavesItAlone)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(12, 10);
    DamageRecord r = Hit(0);
    r.poison = 40;
    r.poisonLength = 30;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    StatList* list = StatsGetModifierList(m, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsGetListStat(list, 74, 0), -40);
    Frames(10);
    r = Hit(0);
    r.poison = 20; // weaker: no change
    r.poisonLength = 100;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    // Neither the rate nor the longer length of 100 is taken over: the first poison still ends
    // after 10 + 20 = 30 frames.
    EXPECT_EQ(StatsGetListStat(list, 74, 0), -40);
    Frames(20);
    EXPECT_FALSE(StatesHasState(m, 2));

    r = Hit(0);
    r.poison = 40;
    r.poisonLength = 30;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    Frames(10);
    r.poison = 40; // equal: restarts the length
    r.poisonLength = 30;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    // This is 35 frames after the first hit, past its own 30; the state holds because the second
    // hit moved the end to 40.
    Frames(25);
    EXPECT_TRUE(StatesHasState(m, 2));
    Frames(5);
    EXPECT_FALSE(StatesHasState(m, 2));
}

TEST_F(ApplyDamage, BurningUsesItsOwnState)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(12, 10);
    DamageRecord r = Hit(0);
    r.burning = 12;
    r.burnLength = 8;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    ASSERT_TRUE(StatesHasState(m, 115));
    // Poison also writes its negated rate to stat 74; the separate state keeps the two lists
    // apart.
    EXPECT_EQ(StatsGetListStat(StatsGetModifierList(m, 115), 74, 0), -12);
    Frames(8);
    EXPECT_FALSE(StatesHasState(m, 115));
}
} // namespace

namespace
{
TEST_F(ApplyDamage, AHugeLengthStillEnds)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(12, 10);
    Game()->frameCount = 1000;
    DamageRecord r{};
    r.resultFlags = HitResultFlags::Hit;
    r.poison = 5;
    // 1000 + 0x7FFFFFFF does not fit a signed 32-bit frame number. A wrapped sum would be
    // negative, so the expiry must stay above the current frame.
    r.poisonLength = 0x7FFFFFFF;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    StatList* list = StatsGetModifierList(m, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(StatsGetExpireFrame(list), 1000);
}
} // namespace

namespace
{
TEST_F(ApplyDamage, AFreezeWithoutADivisorIsRefused)
{
    // A cold effect other than 0 rules out immunity, so the zero divisor is what stops the freeze.
    Row(kShambler)->nColdEffect[0] = static_cast<std::uint8_t>(-30);
    const_cast<DifficultyLevelsRecord*>(DataTblsGetDifficultyLevelRecord(0))->nMonsterFreezeDivisor = 0;
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(12, 10);
    DamageRecord r{};
    r.resultFlags = HitResultFlags::Hit;
    r.freezeLength = 20;
    SUnitDmgApplyDamage(Game(), a, m, 0, &r);
    EXPECT_FALSE(StatesHasState(m, 1));
}
} // namespace
