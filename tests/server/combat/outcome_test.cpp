// Hit reactions, death and the experience of a kill, shared with hirelings and parties.
#include "combat_fixture.h"

#include "model/monster_class.h"
#include "server/social/party.h"

namespace
{
// Hand-made records go through SUnitDmgResolveHitOutcome, which sets the hit class and moves the
// defender into block, hit recovery or death. The later tests follow a kill to the experience paid
// to the killer, its party or a hireling. Stat 12 is the level and stat 13 the experience: the
// reward on a monster, the running total on a player.
class Outcome : public CombatTest
{
  protected:
    DamageRecord Hit(std::uint32_t flags, std::int32_t total = 256)
    {
        DamageRecord r{};
        r.resultFlags = HitResultFlags::Hit | flags;
        r.physical = r.total = total;
        return r;
    }
    // A victim worth E experience at level V.
    Unit* Victim(int x, std::int32_t E, std::int32_t V)
    {
        Unit* m = MakeMonster(x, 10);
        Set(m, 13, E);
        Set(m, 12, V);
        return m;
    }
    // The experience total is set to the start of the given level so that the two agree. Level 1
    // reads entry 0, hence level - 1.
    Unit* Player(int x, std::int32_t level)
    {
        Unit* p = MakePlayer(x, 10);
        Set(p, 12, level);
        Set(p, 13, static_cast<std::int32_t>(DataTblsGetLevelExperience(1, level - 1)));
        return p;
    }
};

TEST_F(Outcome, ElementMarkRotatesWithTheGamesCounter)
{
    Unit* a = MakePlayer(10, 10);
    Unit* m = MakeMonster(12, 10);
    const std::int32_t expected[] = {0x3D, 0x2D, 0x3D, 0x3D};
    for (std::int32_t want : expected)
    {
        DamageRecord r = Hit(0);
        r.cold = 256;
        r.fire = 512;
        // The counter lives in the game and moves on by one per call, so the order of the hits
        // decides the mark: only the second of these four gives 0x2D.
        SUnitDmgResolveHitOutcome(Game(), a, m, &r);
        EXPECT_EQ(r.hitClass, want);
        EXPECT_EQ(m->hitClass, static_cast<std::uint32_t>(want));
    }
    EXPECT_EQ(Game()->hitMarkCounter, 4);
    // A fixed hit class is kept.
    DamageRecord r = Hit(0);
    r.hitClass = 2;
    r.hitClassFixed = 1;
    r.cold = 256;
    SUnitDmgResolveHitOutcome(Game(), a, m, &r);
    EXPECT_EQ(r.hitClass, 2);
}

TEST_F(Outcome, BlockIsNotRestartedTooSoon)
{
    Unit* a = MakeMonster(12, 10, kImp);
    Unit* p = MakePlayer(10, 10);
    Game()->frameCount = 100;
    DamageRecord r{};
    r.resultFlags = HitResultFlags::Blocked;
    SUnitDmgResolveHitOutcome(Game(), a, p, &r);
    EXPECT_EQ(p->mode, static_cast<std::uint32_t>(PLRMODE_BLOCK));
    EXPECT_EQ(Get(p, 95), 100);
    p->mode = PLRMODE_STAND;
    Game()->frameCount = 115; // 15 frames: not more than stat 102 / 8 + 15
    SUnitDmgResolveHitOutcome(Game(), a, p, &r);
    EXPECT_EQ(p->mode, static_cast<std::uint32_t>(PLRMODE_STAND));
    // 116 - 100 = 16 is more than 0 / 8 + 15, so a block may start again.
    Game()->frameCount = 116;
    SUnitDmgResolveHitOutcome(Game(), a, p, &r);
    EXPECT_EQ(p->mode, static_cast<std::uint32_t>(PLRMODE_BLOCK));
}

TEST_F(Outcome, KilledPlayerDiesOnceAndHoldStateDefersDeath)
{
    Unit* a = MakeMonster(12, 10, kImp);
    Unit* p = MakePlayer(10, 10);
    DamageRecord r = Hit(HitResultFlags::Killed);
    SUnitDmgResolveHitOutcome(Game(), a, p, &r);
    EXPECT_EQ(p->mode, static_cast<std::uint32_t>(PLRMODE_DYING));

    Unit* held = MakePlayer(14, 10);
    // The same record killed the player above; with state 54 the mode stays at stand and state 92
    // is set instead.
    StatesSetUnitState(held, 54, 1);
    SUnitDmgResolveHitOutcome(Game(), a, held, &r);
    EXPECT_EQ(held->mode, static_cast<std::uint32_t>(PLRMODE_STAND));
    EXPECT_TRUE(StatesHasState(held, 92));
}

TEST_F(Outcome, HitRecoveryRules)
{
    Unit* p = MakePlayer(10, 10); // 100 points of life
    DamageRecord r = Hit(HitResultFlags::Interrupt, 100 << 8);
    r.poison = r.total; // pure poison
    EXPECT_EQ(SUnitDmgSkipsHitRecovery(p, &r, 1), 1);
    r.poison = 0;
    r.total = 255; // under a point
    EXPECT_EQ(SUnitDmgSkipsHitRecovery(p, &r, 1), 1);
    // Life is 25600 and 25600 / 16 = 1600, so 1599 is just below the limit.
    r.total = (100 << 8) / 16 - 1; // below life / 16 for hit class 1
    EXPECT_EQ(SUnitDmgSkipsHitRecovery(p, &r, 1), 1);
    r.total = (100 << 8) / 2; // a big hit always recovers
    EXPECT_EQ(SUnitDmgSkipsHitRecovery(p, &r, 1), 0);
    StatesSetUnitState(p, 1, 1);
    EXPECT_EQ(SUnitDmgSkipsHitRecovery(p, &r, 1), 1); // frozen
    // Being frozen overrides even the half-life hit, so the state must go before the same record
    // can bring the player into hit recovery below.
    StatesSetUnitState(p, 1, 0);

    Unit* a = MakeMonster(12, 10, kImp);
    SUnitDmgResolveHitOutcome(Game(), a, p, &r);
    EXPECT_EQ(p->mode, static_cast<std::uint32_t>(PLRMODE_GET_HIT));
}

TEST_F(Outcome, KilledMonsterDiesAndItsKillerGetsTheExperience)
{
    Unit* p = Player(10, 1);
    Unit* m = Victim(12, 100, 2);
    DamageRecord r = Hit(HitResultFlags::Killed);
    // The victim still has all its life: the killed flag in the record decides, not the life stat.
    SUnitDmgResolveHitOutcome(Game(), p, m, &r);
    EXPECT_EQ(m->mode, 0u);
    EXPECT_EQ(Get(p, 13), 100);
    EXPECT_EQ(Get(p, 29), 100);
    // A dead monster is not killed again.
    SUnitDmgKillUnit(Game(), m, p, 1);
    EXPECT_EQ(Get(p, 13), 100);
    // A victim marked as giving no experience dies without it.
    Unit* m2 = Victim(14, 100, 2);
    m2->flags |= 1u << 26;
    SUnitDmgKillUnit(Game(), m2, p, 1);
    EXPECT_EQ(m2->mode, 0u);
    EXPECT_EQ(Get(p, 13), 100);
    // A player's own experience total is no reward for killing it.
    Unit* rich = Player(16, 30);
    SUnitDmgShareKillExperience(Game(), p, rich);
    EXPECT_EQ(Get(p, 13), 100);
}

TEST_F(Outcome, ExperienceScaling)
{
    Unit* p = Player(10, 1);
    struct Case
    {
        // U is the receiver's level, passed in because p itself stays at level 1, V the victim's
        // and E the base reward. Integer division drops the rest: 100 * 13 / 256 = 5. A reward of
        // 0 is raised to 1, but a receiver at the maximum level gets 0.
        std::int32_t U, V, E, expected;
    } cases[] = {
        {1, 2, 100, 100},             // close levels
        {20, 2, 100, 100 * 13 / 256}, // receiver ten or more above
        {12, 5, 1000, 1000 * 159 / 256},
        {1, 11, 1000, 1000 * 5 / 256},  // victim ten or more above
        {30, 60, 1000, 1000 * 30 / 60}, // from level 25 the ratio of the levels
        {1, 1, 0x7FFFFFF, 0x7FFFFF},    // capped before scaling
        {1, 1, 0, 1},
        {99, 1, 100, 0}, // at the maximum level
    };
    for (const Case& c : cases)
        EXPECT_EQ(SUnitDmgScaleExperience(Game(), p, c.U, c.V, c.E), c.expected) << c.U << " " << c.V;
    // Set after the table because stat 85 adds its percentage to the result: 100 + 50% = 150.
    Set(p, 85, 50);
    EXPECT_EQ(SUnitDmgScaleExperience(Game(), p, 1, 2, 100), 150);
}

TEST_F(Outcome, PartyMembersInRangeShareByLevel)
{
    Unit* a = Player(10, 1);
    Unit* b = Player(14, 3);
    Unit* far = Player(115, 5); // beyond 80 subtiles
    const std::uint16_t party = PartyCreateParty(Game());
    ASSERT_NE(party, PARTY_NONE);
    for (Unit* u : {a, b, far})
        ASSERT_EQ(PartyAddPlayer(Game(), party, u), 1);
    const std::int32_t before[3] = {Get(a, 13), Get(b, 13), Get(far, 13)};
    Unit* m = Victim(12, 100, 2);
    SUnitDmgKillUnit(Game(), m, a, 1);
    // T = 100 + 100 * 89 / 256 = 134 over a level sum of 4.
    const float f = 134.0f / 4.0f;
    // 100 * 89 / 256 is 34, so T is 134 and f is 33.5. Shares are cut to whole numbers last: 33
    // for level 1, 100 for level 3. The far member's level 5 is not in the sum.
    EXPECT_EQ(Get(a, 13) - before[0], static_cast<std::int32_t>(1 * f));
    EXPECT_EQ(Get(b, 13) - before[1], static_cast<std::int32_t>(3 * f));
    EXPECT_EQ(Get(far, 13), before[2]);
}

// The hooks capture nothing and find their units through these two statics, so both must be set
// before a kill is resolved.
struct PetHooks
{
    static inline Unit* pet = nullptr;
    static inline Unit* owner = nullptr;
    static CombatHooks Make()
    {
        CombatHooks h{};
        h.aiTarget = [](Unit* u) { return u == pet ? owner : nullptr; };
        h.findPet = [](SGAMEDATA*, Unit* p, std::int32_t type) { return p == owner && type == 7 ? pet : nullptr; };
        h.isPetOf = [](SGAMEDATA*, Unit* p, Unit* m) { return p == owner && m == pet ? 1 : 0; };
        h.hirelingExpFactor = [](SGAMEDATA*, Unit*) { return 100; };
        return h;
    }
};

TEST_F(Outcome, HirelingGetsFullShareOfItsOwnKillAndLessOfItsOwners)
{
    Unit* p = Player(10, 10);
    Unit* h = MakeMonster(11, 10);
    Set(h, 12, 5);
    PetHooks::pet = h;
    PetHooks::owner = p;
    const CombatHooks hooks = PetHooks::Make();
    CombatSetHooks(&hooks);
    const std::int32_t perLevel =
        static_cast<std::int32_t>(MonstersCubicLevelValue(6, 100) - MonstersCubicLevelValue(5, 100)) >> 6;
    // One kill counts for at most 1/64 of the step from level 5 to 6, and for no more than the
    // victim's 100.
    const std::int32_t full = std::min(perLevel, 100);

    SUnitDmgKillUnit(Game(), Victim(12, 100, 3), p, 1);
    // The division comes before the doubling: with full at 100, 8600 / 256 = 33 and the gain is
    // 66, not 67.
    EXPECT_EQ(Get(h, 13), 2 * (full * 86 / 256));
    const std::int32_t afterOwnersKill = Get(h, 13);
    SUnitDmgKillUnit(Game(), Victim(14, 100, 3), h, 1);
    EXPECT_EQ(Get(h, 13), afterOwnersKill + 2 * full);
    // The statics outlive the test, so they are cleared rather than left pointing at its units.
    PetHooks::pet = PetHooks::owner = nullptr;
}
} // namespace
