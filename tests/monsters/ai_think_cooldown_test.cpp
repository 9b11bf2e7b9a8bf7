// The cooldown casters against their rolls, phases and cooldowns, and row 15's switch that
// keeps the count of its third skill across a change of state.
#include "ai_think_fixture.h"

#include <tuple>

#include "model/paths/dynamic_path.h"
#include "model/units/unit_position.h"

namespace
{
// Drives the think functions of rows 15, 28 and 49 in two ways. Tables of cases go through
// RunCase, which finds a seed for the named rolls and checks the mode or wait that follows. The
// other tests build a context by hand and write the record's param slots directly, since phases
// and cooldowns live there between thinks. Those tests must clear the pending AI event and return
// the monster to neutral themselves before a repeated think, or an earlier cast would pass for a
// new one.
class AiThinkCooldownTest : public AiThinkTest
{
  protected:
    // RunCase calls this right after placing the player. Tests that spawn their own player must
    // call it too, because the fixture's default does nothing.
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
};

constexpr std::int16_t kSkill = 1;
// A cooldown end about a billion frames ahead, which no frame here reaches, yet still positive in
// a signed 32-bit slot. Its counterpart in the tests is -100, which lies before frame 0 and so is
// over.
constexpr std::int32_t kLater = 1 << 30;

TEST_F(AiThinkCooldownTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK;
    // Columns a case doesn't name are 0, and a roll passes only strictly below its column, so
    // those rolls cannot pass. In "15 sidestep into phase 2" the first roll misses column 2, the
    // second is 20 or more, and the third falls below column 1.
    const Case cases[] = {
        // Row 15 at full life: no roll for its Skill2.
        {"15 phase 3 without Skill1 only waits", 15, false, {}, {}, kWait, 20, 8, false, 3},
        {"15 melee strikes", 15, true, {{4, 0, true}}, {}, A1, 0},
        {"15 near enemy second attack", 15, false, {{2, 0, true}}, {}, A2, 0, 8},
        {"15 sidesteps", 15, false, {{2, 0, false}, {-20, 1, true}}, {}, WL, 0, 8},
        {"15 sidestep into phase 2",
         15,
         false,
         {{2, 0, false}, {-20, 1, false}, {1, 2, true}},
         {{3, 5}},
         WL,
         0,
         8},
        {"15 otherwise thinks within 12",
         15,
         false,
         {{2, 0, false}, {-20, 1, false}, {1, 2, false}},
         {{3, 5}},
         kWait,
         12,
         8},
        {"49 melee strikes", 49, true, {{1, 0, true}}, {}, A1, 0},
        {"49 sidesteps", 49, false, {{4, 0, false}, {-30, 1, true}}, {}, WL, 0, 8},
        {"49 waits 20", 49, false, {{4, 0, false}, {-30, 1, false}}, {}, kWait, 20, 8},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Skill2's cooldown of row 49 is 20 frames; row 15's phase 3 waits until its shared cooldown
// is over; the switch of row 15 carries its count of Skill3 casts into the new state.
TEST_F(AiThinkCooldownTest, CooldownsHoldAndTheSwitchKeepsTheThirdSkillsCount)
{
    // Column 5 is not set in this test, and the check after the cast relies on it being 0: the new
    // cooldown ends at the current frame.
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    Row(0)->wAI = 15;
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(60, 20);
    PrepareTarget(t);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    // Context reads only melee and distance from this case. The 8 follows the fixture's rule of
    // offset less 2: the player stands 10 away.
    const Case c{"", 15, false, {}, {}, 0, 0, 8};
    AiThinkContext context = Context(m, t, c);
    AiControlRecord* r = AiGeneralGetRecord(m);
    // Slot 0 holds the phase and slot 1 the frame at which the shared cooldown ends.
    r->param[0] = 3;
    r->param[1] = kLater;
    AiThink15(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL) << "the cooldown holds";
    EXPECT_EQ(r->param[0], 3);
    r->param[1] = -100;
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    AiThink15(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_SKILL1) << "over: Skill1";
    EXPECT_EQ(r->param[0], 1);
    EXPECT_EQ(r->param[1], static_cast<std::int32_t>(Now()) + 0) << "aip5 ahead";
    MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);

    ASSERT_EQ(AiGetMainRow(15)->switchFunc, &AiSwitch15);
    r->param[2] = 2;
    // Installing the switch as the current think makes the change back to AiThink15 visible. Slot
    // 0 still holds 1 from the cast, so the 0 expected below shows a reset, while the 2 in slot 2
    // has to survive.
    r->think = &AiSwitch15;
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    AiSwitch15(Game(), m, &context);
    EXPECT_EQ(r->think, &AiThink15) << "switched";
    EXPECT_EQ(r->param[0], 0);
    EXPECT_EQ(r->param[2], 2) << "kept across the switch";
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);

    // Row 49 casts Skill2 on a free line only once its 20 frames are over.
    Row(0)->wAI = 49;
    // Without Skill1 the healer has only Skill2 to cast.
    Row(0)->nSkill[0] = -1;
    Row(0)->nSkill[1] = kSkill;
    Row(0)->nSkillMode[1] = MONMODE_SKILL2;
    // Rolls run from 0 to 99, so a column of 100 passes with any seed and the cooldown alone
    // decides the outcome.
    SetAip(3, 100);
    SetAip(4, 100);
    Unit* healer = Spawn(0, 50, 25);
    EventRemoveUnitEvents(Game(), healer, MONSTER_EVENT_AI, 0);
    AiThinkContext c49 = Context(healer, t, Case{"", 49, false, {}, {}, 0, 0, 8});
    AiControlRecord* h = AiGeneralGetRecord(healer);
    // The blocked pass has to come first: the cast in the second pass writes the new end into slot
    // 2, and the check after the loop reads it.
    for (const std::int32_t until : {kLater, -100})
    {
        h->param[2] = until;
        MonsterSetMode(Game(), healer, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), healer, MONSTER_EVENT_AI, 0);
        AiThink49(Game(), healer, &c49);
        EXPECT_EQ(healer->mode == MONMODE_SKILL2, until < 0) << until;
    }
    EXPECT_EQ(h->param[2], static_cast<std::int32_t>(Now()) + 20);
}
} // namespace

namespace
{
// p1 to p3 land in the record's param[0] to param[2] and replace whatever the case held. A life of
// -1 leaves the monster at full life, so a case can set slots alone.
Case With(Case c, std::int32_t life, std::int32_t p1 = 0, std::int32_t p2 = 0, std::int32_t p3 = 0)
{
    c.life = life, c.param1 = p1, c.param2 = p2, c.param3 = p3;
    return c;
}

// Row 28 by its mask (aip5): with mask 0 it never casts; Skill2 and Skill3 share a cooldown of
// 11 thinks; below 33 life it flees, at 75 it comes back; a hit raises R below 30 only.
TEST_F(AiThinkCooldownTest, Row28CastsByItsMaskAndFleesWhenBadlyHurt)
{
    const std::int32_t A1 = MONMODE_ATTACK1, WL = MONMODE_WALK, S1 = MONMODE_SKILL1, S2 = MONMODE_SKILL2;
    // Column 3 acts as a reach: at distance 8, a 5 makes the target far and a 20 makes it near. A
    // life of 50 lies between the two limits of 33 and 75, so there the state in param1 decides,
    // and 2 means fleeing.
    Case cases[] = {
        {"28 hit in melee strikes without the mask", 28, true, {{-31, 0, true}}, {}, A1, 0, 2, true},
        {"28 hit in melee casts by the mask",
         28,
         true,
         {{-31, 0, true}, {-50, 1, true}},
         {{5, 1}},
         S1,
         0,
         2,
         true},
        With({"28 badly hurt flees", 28, true, {}, {}, WL, 0}, 20),
        {"28 strikes by aip1", 28, true, {{1, 0, true}}, {}, A1, 0},
        {"28 waits 10 in melee", 28, true, {{1, 0, false}, {-33, 1, false}}, {}, kWait, 10},
        {"28 fresh and far waits 15", 28, false, {}, {{3, 5}}, kWait, 15, 8},
        With({"28 engaged and far walks up", 28, false, {}, {{3, 5}}, WL, 0, 8}, -1, 1),
        {"28 near walks away", 28, false, {{2, 0, false}, {-50, 1, true}}, {{3, 20}}, WL, 0, 8},
        {"28 casts Skill2 by the mask", 28, false, {{2, 0, true}, {4, 1, true}}, {{3, 20}, {5, 2}}, S2, 0, 8},
        With({"28 cooling down walks up", 28, false, {{2, 0, true}}, {{3, 20}, {5, 2}}, WL, 0, 8}, -1, 0, 0, 5),
        With({"28 fleeing and healed comes back", 28, false, {}, {}, WL, 0, 8}, 80, 2),
        With({"28 fleeing and far waits 15", 28, false, {}, {}, kWait, 15, 20}, 50, 2),
    };
    // These indexes count positions in the table: 1 is the cast by mask 1 and 8 the cast of Skill2
    // by mask 2. Inserting a case before them means moving them as well.
    cases[1].skill1 = kSkill;
    cases[8].skill2 = kSkill;
    for (const Case& c : cases)
        RunCase(c);

    // R: the largest distance below 30 it was hit from.
    Row(0)->wAI = 28;
    SetAip(3, 0);
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(90, 20);
    PrepareTarget(t);
    AiControlRecord* r = AiGeneralGetRecord(m);
    // All four passes share one record, so their order matters: 12 is stored, 30 is not below 30,
    // 8 is smaller than the 12 held, and 29 replaces it.
    for (const auto& [d, want] : {std::pair{12, 12}, std::pair{30, 12}, std::pair{8, 12}, std::pair{29, 29}})
    {
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        MonsterSetLastMode(m, MONMODE_GET_HIT);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        // The player stays 40 away throughout; the distance of the hit reaches the think only
        // through d in the context.
        AiThinkContext context = Context(m, t, Case{"", 28, false, {}, {}, 0, 0, d});
        AiThink28(Game(), m, &context);
        EXPECT_EQ(r->param[1], want) << d;
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    }
}
} // namespace

namespace
{
// Row 49 heals the kin (base 235 or 238) of lowest life at 60 percent or less within aip6.
TEST_F(AiThinkCooldownTest, Row49HealsItsLeastLivingKin)
{
    Row(0)->wAI = 49;
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    SetAip(6, 20);
    Unit* healer = Spawn(0, 50, 20);
    Unit* t = Player(70, 20);
    PrepareTarget(t);
    // Each kin needs a class of its own, because the base id is written to the class row and would
    // change for earlier kin of the same class. With a maximum of 100, the life given is also the
    // percentage.
    const auto kin = [&](std::uint32_t cls, std::int16_t base, int x, int life)
    {
        Row(static_cast<std::int32_t>(cls))->nBaseId = base;
        Unit* k = Spawn(cls, x, 20);
        StatsSetUnitStat(k, 7, 100 << 8, 0);
        StatsSetUnitStat(k, 6, life << 8, 0);
        return k;
    };
    kin(1, 235, 53, 50);
    Unit* lowest = kin(3, 238, 56, 30);
    kin(5, 235, 47, 70); // above 60
    kin(7, 40, 45, 10);  // another base
    kin(9, 238, 75, 5);  // beyond aip6
    // The lowest life starts at the largest int, so the first kin that qualifies is taken. The
    // limit is a squared distance: aip6 of 20 gives 400, while the kin at 75 is 25 away, which
    // makes 625.
    AiWoundedKinSearch s{nullptr, 0, 0x7FFFFFFF, 400};
    AiSearchUnits(Game(), healer, &s, AiSearchCbWoundedKin, 1);
    EXPECT_EQ(s.found, lowest);
    // The kin at 50 and at 30 percent count; the other three each fail one condition.
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.lowest, 30);

    // Looks for a seed whose first roll is under 25, so that the think below heals. About one seed
    // in four fits.
    for (std::uint32_t low = 1;; ++low)
    {
        SeedSet(&healer->seed, low, 666);
        // The roll is tried on a copy, which leaves the healer's own seed unspent for the think.
        Seed probe = healer->seed;
        if (SeedStep(&probe) % 100 < 25)
            break;
    }
    EventRemoveUnitEvents(Game(), healer, MONSTER_EVENT_AI, 0);
    AiThinkContext context = Context(healer, t, Case{"", 49, false, {}, {}, 0, 0, 20});
    AiThink49(Game(), healer, &context);
    EXPECT_EQ(healer->mode, MONMODE_SKILL1);
    // The context's target is the player, yet the cast must aim at the kin.
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(healer)), lowest);
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
}
} // namespace

namespace
{
// Row 49 hurt casts Skill3 at the point beyond its target: 4 offsets beyond in melee, one
// otherwise; then its cooldown of 4 x aip5 frames holds.
TEST_F(AiThinkCooldownTest, Row49CastsSkill3BeyondItsTarget)
{
    Row(0)->wAI = 49;
    Row(0)->nSkill[2] = kSkill;
    Row(0)->nSkillMode[2] = MONMODE_SKILL1;
    SetAip(5, 10);
    // With the monster at 50, an offset of 2 in melee gives 52 + 4 x 2 = 60, and an offset of 6
    // gives 56 + 6 = 62.
    for (const auto& [dx, melee, x] : {std::tuple{2, true, 60}, std::tuple{6, false, 62}})
    {
        Unit* m = Spawn(0, 50, 20);
        Unit* t = Player(50 + dx, 20);
        PrepareTarget(t);
        SetLifePercent(m, 20);
        MonsterSetLastMode(m, MONMODE_GET_HIT);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        AiControlRecord* r = AiGeneralGetRecord(m);
        // Slot 0 holds the end of Skill3's cooldown here; -1 is before any frame, so the cast is
        // due.
        r->param[0] = -1;
        AiThinkContext context = Context(m, t, Case{"", 49, melee, {}, {}, 0, 0, dx - 2});
        AiThink49(Game(), m, &context);
        EXPECT_EQ(m->mode, MONMODE_SKILL1) << dx;
        EXPECT_EQ(PathGetTargetX(UnitsGetPath(m)), x) << dx;
        EXPECT_EQ(PathGetTargetY(UnitsGetPath(m)), 20) << dx;
        EXPECT_EQ(r->param[0], static_cast<std::int32_t>(Now()) + 40) << "4 x aip5 ahead";
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
        // The next pass spawns its monster on the same spot, so both units have to go first.
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), t);
    }
}
} // namespace
