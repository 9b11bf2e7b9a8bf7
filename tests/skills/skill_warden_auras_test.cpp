// The warden's auras: a direct stat held to its maximum stat, the speed floor by cold effect,
// the shortening of states and curses, damage auras with and without a roll, the cold-effect
// filter of do 81, the corpse aura, and a player who cannot pay.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "skills/skills_events.h"
#include "skills/skills_learning.h"
#include "skills/skills_targets.h"
#include "skills/skills_warden_auras.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::int32_t kSkill = 319;
// The caster's own state and the state given to units around it differ, so a stat list found by
// state shows which part of the aura wrote it.
constexpr std::int32_t kOwnState = 30;
constexpr std::int32_t kAreaState = 31;
// Bit 0x80 of the looks row's dwFlags, which the corpse test sets for monster class 0.
constexpr std::uint32_t kCorpseSel = 1u << 7;

// Turns one skill row into an aura that does nothing: no states, no stats, no damage. Each test
// then fills in the columns it is about and calls the do function directly, so a result can be
// traced to those columns. Only the ember test at the end uses a sample row and lets the frames
// drive the aura.
class SkillWardenAuraTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        row_ = PlainRow(kSkill);
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        // 0xFFFF marks an empty stat slot or an absent state. Zero would not do, as it is a valid
        // index.
        for (int i = 0; i < 6; ++i)
            row_->wAurastat[i] = 0xFFFF;
        for (int i = 0; i < 5; ++i)
            row_->wPassivestat[i] = 0xFFFF;
        row_->wPassivestate = 0xFFFF;
        row_->wAurastate = 0xFFFF;
        row_->wAuratargetstate = 0xFFFF;
        // A range of 6 separates the units near a caster at x = 50 from one at x = 70, and keeps
        // casters placed 10 apart out of each other's reach.
        row_->nAurarangecalc = Compile("6");
        row_->nAurafilter = SkillsFilter::Players | SkillsFilter::Monsters;
        // The tests that run several periods move the frame counter on by this same 25.
        row_->nPerdelay = Compile("25");
        row_->nEType = 1;
        // With a roll of 0 the damage auras burn nobody until a test sets both ends of the range.
        row_->nEMin = row_->nEMax = 0;
        for (int i = 0; i < 5; ++i)
            row_->nEMinLev[i] = row_->nEMaxLev[i] = 0;
        row_->dwHitClass = 0;
        row_->nMana = 1; // a cost of one 256th of a point
        looks_ =
            const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx));
        // The row is edited in place in the loaded tables, so its flags are kept for TearDown to
        // put back.
        savedLooks_ = looks_->dwFlags;
    }
    void TearDown() override
    {
        looks_->dwFlags = savedLooks_;
        SkillTest::TearDown();
    }
    // Sets the stat and its formula together. The index must be below 6, the number of slots
    // cleared in SetUp.
    void Slot(int i, std::int32_t stat, const char* value)
    {
        row_->wAurastat[i] = static_cast<std::uint16_t>(stat);
        row_->nAurastatcalc[i] = Compile(value);
    }
    // Spawns a class 0 monster with enough life to outlast the burns. The cold effect goes into
    // the row of the class, not into the unit, so the latest call decides it for every class 0
    // monster already spawned. It is stored as a signed byte: -50 becomes 206.
    Unit* Target(int x, std::int32_t coldEffect = -50)
    {
        Unit* m = Spawn(0, x, 10);
        Row(0)->nColdEffect[Game()->difficulty] = static_cast<std::uint8_t>(static_cast<std::int8_t>(coldEffect));
        StatsSetUnitStat(m, kStatMaxLife, 1000 << 8, 0);
        StatsSetUnitStat(m, kStatLife, 1000 << 8, 0);
        return m;
    }
    static std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    // Returns -9999 when the unit has no list for the state, which keeps that apart from 0, the
    // answer for a list that is there without the stat. The tests without mana rely on this
    // difference.
    static std::int32_t ListStat(Unit* u, std::int32_t state, std::int32_t stat)
    {
        const StatList* list = StatsGetModifierList(u, static_cast<std::uint32_t>(state));
        return list ? StatsGetListStat(list, stat, 0) : -9999;
    }
    // The expiry is an absolute frame, so a duration of 100 is stored as Now() + 100. The unit
    // gets both the list and the state itself. The pointer is returned so that a test can read the
    // expiry again after the aura has run.
    StatList* TimedList(Unit* u, std::int32_t state, std::int32_t frames)
    {
        StatList* list = StatsAllocList(u->pool, 0x2 | 0x20, static_cast<std::int32_t>(Now() + frames), 0, 0);
        StatsSetState(list, static_cast<std::uint32_t>(state));
        StatsAddListToUnit(u, list, 1);
        StatesSetUnitState(u, state, 1);
        return list;
    }
    SkillsRecord* row_ = nullptr;
    MonStats2Record* looks_ = nullptr;
    std::uint32_t savedLooks_ = 0;
};

TEST_F(SkillWardenAuraTest, ADirectStatRisesToItsMaximumStatAndAtThatMaximumNothingCounts)
{
    const ItemStatCostRecord* mana = DataTblsGetItemStatCostRecord(kStatMana);
    ASSERT_TRUE(mana && (mana->dwFlags & ITEM_STAT_FLAG_DIRECT)) << "the sample's aura stat";
    ASSERT_EQ(mana->wMaxStat, kStatMaxMana);
    row_->wAurastate = kOwnState;
    // Values are in 256ths: 10 * 256 = 2560.
    Slot(0, kStatMana, "2560"); // ten points a period
    struct Case
    {
        std::int32_t mana, after; // points
        bool paid;
    };
    int x = 10;
    // From 100 the ten points fit and give 110. From 195 they would give 205 and are held to 200.
    // At 200 nothing is gained, so the period is not paid for.
    for (const Case& c : {Case{100, 110, true}, Case{195, 200, true}, Case{200, 200, false}})
    {
        Unit* p = Caster(x += 10, 10, kSkill, 1, c.mana << 8);
        // Set beforehand, so that the case at full mana shows the aura clearing it and not merely
        // leaving it unset.
        StatesSetUnitState(p, SKILLS_STATE_AURA_PAID, 1);
        ASSERT_EQ(SkillsDoStatAura(Game(), p, kSkill, 1), 1);
        // The cost comes off after the rise has been capped: from 195 points the caster ends at
        // 200 points less the cost. Paying first would let the rise fill the gap again.
        const std::int32_t cost = c.paid ? SkillsGetManaCost(kSkill, 1) : 0;
        EXPECT_EQ(Mana(p), (c.after << 8) - cost) << c.mana;
        EXPECT_EQ(StatesHasState(p, SKILLS_STATE_AURA_PAID), c.paid) << c.mana;
        EXPECT_TRUE(StatesHasState(p, kOwnState)) << "the aura runs on";
        const StatList* list = StatsGetModifierList(p, kOwnState);
        ASSERT_TRUE(list);
        // The list carries its origin: stat 350 holds the skill and stat 351 the level.
        EXPECT_EQ(StatsGetListStat(list, 350, 0), kSkill);
        EXPECT_EQ(StatsGetListStat(list, 351, 0), 1);
        // It runs out one frame after the next period renews it.
        EXPECT_EQ(static_cast<std::uint32_t>(StatsGetExpireFrame(list)),
                  SkillsGetNextPeriodicFrame(Game(), p, row_, kSkill, 1) + 1);
    }
}

TEST_F(SkillWardenAuraTest, SpeedLoweringsStopAtTheMonstersColdEffectAndAtMinusFiftyForOthers)
{
    row_->wAuratargetstate = kAreaState;
    // Both values lie below both floors' limits. The monster of cold effect -30 gets -30 for each,
    // while the other player keeps -50 and has -70 raised to -50.
    Slot(0, kStatAttackRate, "-50");
    Slot(1, kStatVelocityPercent, "-70");
    Unit* p = Caster(50, 10, kSkill);
    Unit* slowable = Target(52, -30);
    Unit* other = Caster(53, 10, -1);
    ASSERT_EQ(SkillsDoStatAura(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(ListStat(slowable, kAreaState, kStatAttackRate), -30);
    EXPECT_EQ(ListStat(slowable, kAreaState, kStatOtherRate), -30) << "written with stat 68";
    EXPECT_EQ(ListStat(slowable, kAreaState, kStatVelocityPercent), -30);
    EXPECT_EQ(ListStat(other, kAreaState, kStatAttackRate), -50);
    EXPECT_EQ(ListStat(other, kAreaState, kStatVelocityPercent), -50);
}

TEST_F(SkillWardenAuraTest, Stat110ShortensState2AndCurableCursesAndCountsAnIncurableOneUnshortened)
{
    std::uint16_t n = 0;
    const std::uint16_t* curses = DataTblsGetStatesList(STATES_LIST_CURSE, &n);
    ASSERT_GE(n, 2);
    // The first curse made curable for the case, the second left as it is.
    const std::int32_t curable = curses[0], incurable = curses[1];
    auto* set = const_cast<std::uint32_t*>(DataTblsGetStatesFlagSet(STATES_FLAG_CURABLE));
    // The set holds 32 states to a word, so state 40 would be bit 8 of word 1.
    set[curable / 32] |= 1u << (curable % 32);
    set[incurable / 32] &= ~(1u << (incurable % 32));
    ASSERT_TRUE(StatesIsCurable(curable));
    row_->wAuratargetstate = kAreaState;
    // The value is a percentage of the time left: 50 turns 100 frames into 50.
    Slot(0, SKILLS_STAT_SHORTEN_STATES, "50");
    Unit* p = Caster(50, 10, kSkill);
    Unit* a = Target(52);
    StatList* poisoned = TimedList(a, SKILLS_STATE_SHORTENED, 100);
    StatList* cursed = TimedList(a, curable, 100);
    Unit* b = Target(54);
    // This monster carries only the incurable curse, so its list must keep the full 100 frames.
    StatList* bound = TimedList(b, incurable, 100);
    ASSERT_EQ(SkillsDoStatAura(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(StatsGetExpireFrame(poisoned), static_cast<std::int32_t>(Now() + 50));
    EXPECT_EQ(StatsGetExpireFrame(cursed), static_cast<std::int32_t>(Now() + 50));
    EXPECT_EQ(StatsGetExpireFrame(bound), static_cast<std::int32_t>(Now() + 100)) << "not curable";
    EXPECT_TRUE(StatesHasState(p, SKILLS_STATE_AURA_PAID)) << "both units counted";
    // Nobody to shorten: nothing counted, nothing paid.
    Unit* q = Caster(100, 10, kSkill);
    // The nearest monster is 46 away from this caster, far beyond the range of 6. Its mana is read
    // before the call because a period that counts nobody must cost nothing.
    const std::int32_t mana = Mana(q);
    ASSERT_EQ(SkillsDoStatAura(Game(), q, kSkill, 1), 1);
    EXPECT_EQ(Mana(q), mana);
    EXPECT_FALSE(StatesHasState(q, SKILLS_STATE_AURA_PAID));
}

TEST_F(SkillWardenAuraTest, ADamageAuraBurnsTheUnitsAroundEveryPeriodAndWithoutARollOnlyGivesItsStats)
{
    row_->wAurastate = kOwnState;
    row_->wAuratargetstate = kAreaState;
    row_->nAurafilter = SkillsFilter::Monsters;
    Slot(0, kStatDefensePercent, "-20");
    Unit* p = Caster(50, 10, kSkill);
    Unit* m = Target(53);
    Unit* far = Target(70);
    ASSERT_EQ(SkillsDoDamageAura(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(Life(m), 1000 << 8) << "a roll of 0 hits nobody";
    EXPECT_EQ(ListStat(m, kAreaState, kStatDefensePercent), -20) << "but gives its stats";
    EXPECT_TRUE(StatesHasState(p, kOwnState));
    // Five points, in 256ths. The check below asks for more than four points a period, so after
    // the third the life must be under 988 of 1000.
    row_->nEMin = row_->nEMax = 5 << 8;
    for (int period = 1; period <= 3; ++period)
    {
        // The counter is moved by hand and the do function called directly, so each pass is
        // exactly one period.
        Game()->frameCount += 25;
        ASSERT_EQ(SkillsDoDamageAura(Game(), p, kSkill, 1), 1);
        EXPECT_LT(Life(m), (1000 - 4 * period) << 8) << "burnt in period " << period;
    }
    EXPECT_EQ(Life(far), 1000 << 8) << "out of range";
    EXPECT_FALSE(StatesHasState(far, kAreaState));
    // In town only the caster's part runs.
    SetRoomLevel(2, 1);
    // x = 100 lies in room 2, which has just become town; the first caster's room is unaffected.
    Unit* q = Caster(100, 10, kSkill);
    Unit* n = Target(102);
    ASSERT_EQ(SkillsDoDamageAura(Game(), q, kSkill, 1), 1);
    EXPECT_EQ(Life(n), 1000 << 8);
    EXPECT_TRUE(StatesHasState(q, kOwnState));
    // Without a state of its own the aura has nothing to run under, and the do function reports 0.
    row_->wAurastate = 0xFFFF;
    EXPECT_EQ(SkillsDoDamageAura(Game(), q, kSkill, 1), 0) << "no aura state";
}

TEST_F(SkillWardenAuraTest, Do81LeavesMonstersOfColdEffectZeroOrMoreUntouched)
{
    row_->wAurastate = kOwnState;
    row_->nAurafilter = SkillsFilter::Monsters;
    row_->nEMin = row_->nEMax = 5 << 8;
    Unit* p = Caster(50, 10, kSkill);
    Unit* chilled = Target(52, -20);
    // This has to run before the next Target call, which rewrites the cold effect of the shared
    // row and would take this monster out of the aura's reach as well.
    ASSERT_EQ(SkillsDoFunc81(Game(), p, kSkill, 1), 1);
    EXPECT_LT(Life(chilled), 1000 << 8);
    Unit* hardy = Target(53, 0);
    Target(54, 10); // all class-0 monsters share the row: both have cold effect 10 now
    // Taken after the burn above, so only the second call can change it.
    const std::int32_t before = Life(hardy);
    ASSERT_EQ(SkillsDoFunc81(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(Life(hardy), before);
    EXPECT_FALSE(StatesHasState(hardy, SKILLS_STATE_AURA_CHANCE));
}

TEST_F(SkillWardenAuraTest, TheCorpseAuraFeedsOnceOnEachOfThreeCorpses)
{
    row_->wAurastate = kOwnState;
    row_->nAurafilter = SkillsFilter::Monsters | SkillsFilter::Dead;
    // The three formulas are the chance in per cent, the life and the mana gained from each
    // corpse.
    row_->nCalc[0] = Compile("100");
    row_->nCalc[1] = Compile("5");
    row_->nCalc[2] = Compile("2");
    looks_->dwFlags = savedLooks_ | kCorpseSel;
    Unit* p = Caster(50, 10, kSkill, 1, 50 << 8);
    StatsSetUnitStat(p, kStatLife, 50 << 8, 0);
    Unit* corpses[3];
    for (int i = 0; i < 3; ++i)
    {
        // The farthest corpse, at (54, 12), is about 4.5 away and within the range of 6.
        corpses[i] = Spawn(0, 52 + i, 12);
        corpses[i]->mode = 12;
    }
    ASSERT_EQ(SkillsDoCorpseAura(Game(), p, kSkill, 1), 1);
    // Three corpses at 5 points each lift life from 50 to 65. Mana goes from 50 to 56 at 2 points
    // each, and the cost is taken from that.
    EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), 65 << 8);
    EXPECT_EQ(Mana(p), (56 << 8) - SkillsGetManaCost(kSkill, 1));
    for (Unit* c : corpses)
        EXPECT_TRUE(StatesHasState(c, SKILLS_STATE_CORPSE_FED));
    EXPECT_TRUE(StatesHasState(p, SKILLS_STATE_AURA_PAID));
    // A full period later the same three corpses are still lying there, but their fed state rules
    // them out. Nothing is gained, so the paid state goes too.
    Game()->frameCount += 25;
    ASSERT_EQ(SkillsDoCorpseAura(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), 65 << 8) << "a corpse serves once";
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_AURA_PAID));
    // Life and mana stop at their maxima; a failed chance feeds on nothing.
    Unit* fresh = Spawn(0, 55, 11);
    fresh->mode = 12;
    // One point below each maximum: 99 + 5 is held to 100, and 199 + 2 is held to 200 before the
    // cost.
    StatsSetUnitStat(p, kStatLife, 99 << 8, 0);
    StatsSetUnitStat(p, kStatMana, 199 << 8, 0);
    Game()->frameCount += 25;
    ASSERT_EQ(SkillsDoCorpseAura(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), 100 << 8);
    EXPECT_EQ(Mana(p), (200 << 8) - SkillsGetManaCost(kSkill, 1));
    EXPECT_TRUE(StatesHasState(fresh, SKILLS_STATE_CORPSE_FED));
    Unit* other = Spawn(0, 54, 9);
    other->mode = 12;
    // Life is already full here, so the missing fed state on the new corpse is what shows that the
    // chance failed.
    row_->nCalc[0] = Compile("0");
    Game()->frameCount += 25;
    ASSERT_EQ(SkillsDoCorpseAura(Game(), p, kSkill, 1), 1);
    EXPECT_FALSE(StatesHasState(other, SKILLS_STATE_CORPSE_FED));
}

TEST_F(SkillWardenAuraTest, APlayerWithoutManaKeepsItsAuraWithoutStatsAndItsDamageStillBurns)
{
    row_->wAurastate = kOwnState;
    row_->wAuratargetstate = kAreaState;
    row_->nAurafilter = SkillsFilter::Monsters;
    row_->nMana = 50;
    // A cost of 50 shifted by 8 is 50 points, five times what the caster holds.
    row_->nManashift = 8;
    Slot(0, kStatDefensePercent, "-20");
    // The passive slot goes to the caster's own list and the aura slot to the monsters' lists.
    // Both use the same stat, so the value and the state together tell them apart: 15 on the
    // caster, -20 on the monster.
    row_->wPassivestat[0] = kStatDefensePercent;
    row_->nPassivecalc[0] = Compile("15");
    Unit* p = Caster(50, 10, kSkill, 1, 10 << 8);
    StatesSetUnitState(p, SKILLS_STATE_AURA_PAID, 1);
    Unit* m = Target(52);
    ASSERT_EQ(SkillsDoStatAura(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(p, kOwnState));
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_AURA_PAID));
    EXPECT_EQ(Mana(p), 10 << 8);
    // 0 and not -9999: the monster does get the list of the area state, only without the stat.
    EXPECT_EQ(ListStat(m, kAreaState, kStatDefensePercent), 0) << "the slot stays out";
    row_->nEMin = row_->nEMax = 5 << 8;
    // The stat aura above has cleared the paid state, so it is set again to show that the damage
    // aura clears it as well.
    StatesSetUnitState(p, SKILLS_STATE_AURA_PAID, 1);
    ASSERT_EQ(SkillsDoDamageAura(Game(), p, kSkill, 1), 1);
    EXPECT_LT(Life(m), 1000 << 8) << "the element burns without mana";
    EXPECT_EQ(ListStat(p, kOwnState, kStatDefensePercent), 0);
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_AURA_PAID));
    EXPECT_EQ(Mana(p), 10 << 8);
    // With the mana the same aura gives its stats and is paid for.
    StatsSetUnitStat(p, kStatMana, 100 << 8, 0);
    // The caster now holds 100 points against a cost of 50, so this period can be paid.
    Game()->frameCount += 25;
    ASSERT_EQ(SkillsDoDamageAura(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(ListStat(p, kOwnState, kStatDefensePercent), 15);
    EXPECT_EQ(ListStat(m, kAreaState, kStatDefensePercent), -20);
    EXPECT_TRUE(StatesHasState(p, SKILLS_STATE_AURA_PAID));
    EXPECT_EQ(Mana(p), (100 << 8) - SkillsGetManaCost(kSkill, 1));
}
} // namespace

namespace
{
// The sample's ember aura on the right hand burns the monsters around every period.
TEST_F(SkillWardenAuraTest, TheSamplesEmberAuraOnTheRightHandBurnsEveryPeriod)
{
    std::int32_t ember = -1;
    // Takes the first row with do function 66 and character class 3, so the test does not depend
    // on a fixed skill id.
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount() && ember < 0; ++id)
        if (const SkillsRecord* row = DataTblsGetSkillsRecord(id);
            row && row->wSrvdofunc == 66 && row->nCharclass == 3)
            ember = id;
    ASSERT_GT(ember, 0);
    Unit* p = Caster(50, 10, ember, 1);
    Unit* m = Target(53);
    // Read before the skill is put on the hand, so that a cost taken at that moment would be
    // counted too.
    const std::int32_t mana = Mana(p);
    SkillsChangeUnitSkill(p, 0, ember, 0xFFFFFFFFu);
    std::int32_t burns = 0, last = Life(m);
    for (int frame = 0; frame < 100; ++frame)
    {
        // Stepping one frame at a time lets each burn be seen on its own; a larger step could
        // merge two into one drop.
        Frames(1);
        // Life is compared with the frame before, and only a loss of more than 256, one point,
        // counts as a burn.
        if (Life(m) < last - 256)
            ++burns;
        last = Life(m);
    }
    EXPECT_EQ(burns, 4) << "by a point or more once in each of four periods of 25 frames";
    EXPECT_EQ(Mana(p), mana - 4 * SkillsGetManaCost(ember, 1)) << "its cost once a period";
    EXPECT_EQ(StatsGetUnitAlignment(p), 2) << "the count-downs of the aura's lists leave the caster's side";
}
} // namespace
