// The shadowblade's charges: strikes that build them, the readers and bonuses that use them,
// the finishing release through the functions the charge's skill names, kicks, the combo and
// the strikes that release, and the states that a hit ends.
#include <gtest/gtest.h>

#include <vector>

#include "skill_fixture.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_requirements.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_hooks.h"
#include "server/items/equip.h"
#include "server/items/item_create.h"
#include "server/unit_anim_events.h"
#include "skills/skills_charges.h"
#include "skills/skills_shadowblade.h"
#include "skills/skills_states.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
// Treats charges as stat lists: a strike or GiveCharges puts a list tagged with a state on the
// player, the list holds skill, level and charge count, and a release reads it and calls the
// functions that the skill's row names. The tests put recorders into those entries, and the
// recorders write to the shared sCalls. Rows are edited in place between calls, mostly around the
// player and monster that Duel sets side by side. Some strikes resolve their hit at once, while
// others leave a pending damage record that the test resolves before it goes on.
constexpr std::int32_t kSkill = 319;
constexpr std::int32_t kOther = 320;
constexpr std::int32_t kChargeState = 174; // a pgsv state of the sample
constexpr std::int32_t kSecondState = 175;
constexpr std::uint16_t kChargeStat = 68;
// Entries of the do-function table that SetUp overwrites. The index is the charge number less one,
// so 170 answers the first charge and 172 the third.
constexpr std::int32_t kRelease[3] = {170, 171, 172};
constexpr std::int32_t kSelfRelease = 173;

// What the release functions saw: the do entry and the charge stat of its state then.
struct Call
{
    std::int32_t entry;
    // Is -1 when the state had no list at the moment of the call; sReleaseAgain writes a fixed 0.
    std::int32_t charges;
};
std::vector<Call> sCalls;
// Reads the count from this state's own list and not from the unit's summed stats, so a second
// charge state that uses the same stat is not mixed in.
std::int32_t sCharges(Unit* unit, std::int32_t state)
{
    const StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    return list ? StatsGetListStat(list, kChargeStat, 0) : -1;
}
// The arguments of a do function do not tell which entry was called, so the template index gives
// each entry a function of its own. The count is read during the call, which shows what the
// release has left in the list at that step.
template <int N>
std::int32_t sRecord(SGAMEDATA*, Unit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    sCalls.push_back({kRelease[N], sCharges(unit, row->wAurastate)});
    return 1;
}
// A release function that itself releases and ends the other charge state.
std::int32_t sReleaseAgain(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    sCalls.push_back({kSelfRelease, 0});
    DamageRecord hit{};
    hit.resultFlags = HitResultFlags::Hit;
    SkillsReleaseCharges(game, unit, &hit);
    if (StatList* list = StatsGetModifierList(unit, kSecondState))
    {
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    return 1;
}

class SkillShadowbladeTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        // sCalls outlives a test, so calls recorded by an earlier one have to go first.
        sCalls.clear();
        tables_.doFn[kRelease[0]] = sRecord<0>;
        tables_.doFn[kRelease[1]] = sRecord<1>;
        tables_.doFn[kRelease[2]] = sRecord<2>;
        tables_.doFn[kSelfRelease] = sReleaseAgain;
        row_ = ChargeRow(kSkill, kChargeState);
    }
    // A progressive skill charging state `state` with the release functions 170-172.
    SkillsRecord* ChargeRow(std::int32_t id, std::int32_t state)
    {
        SkillsRecord* row = PlainRow(id);
        SetFlag(row, SKILLS_FLAG_PROGRESSIVE, true);
        row->wAurastate = static_cast<std::uint16_t>(state);
        row->wAurastat[0] = kChargeStat;
        // Marks the second stat slot as empty. The build-up test fills it again to see a second
        // stat grow with the charges.
        row->wAurastat[1] = 0xFFFF;
        // Charges last 100 frames; the build-up test adds the same 100 to the current frame to
        // recognise a renewed list.
        row->nAuralencalc = Compile("100");
        for (int i = 0; i < 3; ++i)
            row->wSrvprgfunc[i] = static_cast<std::uint16_t>(kRelease[i]);
        row->nPrgdam = 0;
        return row;
    }
    // A player with a monster beside it as its action target, hitting nearly always.
    std::pair<Unit*, Unit*> Duel(int x = 50, int y = 10)
    {
        Unit* p = Caster(x, y, kSkill);
        // Raises the chance to hit without making it certain, which is why tests that need a
        // landed strike repeat it until they see one.
        StatsSetUnitStat(p, 19, 5000, 0);
        Unit* m = Spawn(0, x + 1, y);
        PathSetTargetUnit(UnitsGetPath(p), m);
        return {p, m};
    }
    // Charges of the skill on the unit, as the charge-building strike leaves them.
    StatList* GiveCharges(Unit* u, std::int32_t skill, std::int32_t state, std::int32_t charges,
                          std::int32_t level = 1, bool withSkill = true)
    {
        StatList* list = StatsAllocList(u->pool, 0x2, 0, u->unitType, u->unitId);
        // The list's state is what StatsGetModifierList finds it by. The unit's own state, set at
        // the end, is a separate mark, and the tests check the two apart.
        StatsSetState(list, static_cast<std::uint32_t>(state));
        if (withSkill)
            StatsSetStatInList(list, kStatStateSkill, skill, 0);
        // The stats are written while the list is still loose, so the unit gets it complete.
        StatsSetStatInList(list, kStatStateSkillLevel, level, 0);
        StatsSetStatInList(list, kChargeStat, charges, 0);
        StatsAddListToUnit(u, list, 1);
        StatesSetUnitState(u, state, 1);
        return list;
    }
    // The Hit flag is what makes the record count as landed. The same zeroed record without the
    // flag serves as a miss in the tests.
    static DamageRecord Landed(std::int32_t physical = 0)
    {
        DamageRecord r{};
        r.resultFlags = HitResultFlags::Hit;
        r.physical = physical;
        return r;
    }
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    // Places the item straight into the body grid without the equip code, so the body location,
    // owner and mode are set by hand here. Returns null when the item cannot be created.
    Unit* Worn(Unit* p, const char* code, std::int32_t hand)
    {
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode(code));
        Unit* item = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!item)
            return nullptr;
        EXPECT_EQ(InventoryPlaceItem(p->inventory, item, hand, 0, INVENTORY_BODY_GRID, 0), 1) << code;
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(hand));
        ItemsSetOwnerId(item, p->unitId);
        item->mode = ITEM_MODE_WORN;
        return item;
    }
    // Row of kSkill. The functions under test look the row up by id, so an edit made here counts
    // from their next call.
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillShadowbladeTest, HitsBuildUpToThreeChargesAndAFourthOnlyRenewsTheirTime)
{
    row_->wAurastat[1] = 0; // strength rises with each charge
    // Each charge is worth 5, so the stat reads 5, 10 and 15, and the fourth and fifth hits leave
    // it at 15.
    row_->nAurastatcalc[1] = Compile("5");
    auto [p, m] = Duel();
    ASSERT_NE(m, nullptr);
    std::int32_t landed = 0;
    for (int i = 0; i < 40 && landed < 5; ++i)
    {
        // Moving the clock lets the expiry tell a hit from a miss. After a hit at frame 3 the list
        // ends at 103; a miss at frame 6 leaves 103, while a hit makes it 106. Without the step
        // both would show the same frame.
        Game()->frameCount += 3;
        ASSERT_EQ(SkillsDoChargeBuildingStrike(Game(), p, kSkill, 1), 1);
        const StatList* list = StatsGetModifierList(p, kChargeState);
        if (!list || StatsGetExpireFrame(list) != static_cast<std::int32_t>(Now() + 100))
            continue; // a miss renews nothing
        ++landed;
        EXPECT_EQ(StatsGetListStat(list, kChargeStat, 0), std::min(landed, 3)) << landed;
        EXPECT_EQ(StatsGetListStat(list, 0, 0), 5 * std::min(landed, 3)) << "no stat past three";
        EXPECT_EQ(StatsGetListStat(list, kStatStateSkill, 0), kSkill);
        EXPECT_TRUE(StatesHasState(p, kChargeState));
        EXPECT_EQ(SkillsGetCharges(p, kSkill), std::min(landed, 3));
        EXPECT_FALSE(SUnitDmgFindPendingHit(p, m)) << "the strike resolves its hit at once";
    }
    EXPECT_EQ(landed, 5);
    // Out of reach every strike misses: the charges stay as they were and their time too.
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    // Stands 20 away from the player, so reach decides the outcome and the high chance to hit does
    // not matter.
    Unit* far = Spawn(0, 70, 10);
    PathSetTargetUnit(UnitsGetPath(p), far);
    const std::int32_t expiry = StatsGetExpireFrame(StatsGetModifierList(p, kChargeState));
    Game()->frameCount += 3;
    SkillsDoChargeBuildingStrike(Game(), p, kSkill, 1);
    EXPECT_EQ(StatsGetExpireFrame(StatsGetModifierList(p, kChargeState)), expiry);
    // A row without a valid charge state is refused.
    row_->wAurastate = 0xFFFF;
    EXPECT_EQ(SkillsDoChargeBuildingStrike(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillShadowbladeTest, AReleaseCallsTheNamedFunctionsByChargeAndClearsEveryChargeState)
{
    struct Case
    {
        // With the flag set, each function up to the charge count is called in turn; without it,
        // only the function of the count itself.
        bool stack;
        std::int32_t charges;
        // Pairs of the entry called and the charge stat it saw. The stat follows the step and not
        // the total: three stacked charges are seen as 1, 2 and 3, and seven give the same three
        // calls.
        std::vector<std::pair<std::int32_t, std::int32_t>> calls;
    };
    const Case cases[] = {
        {true, 3, {{170, 1}, {171, 2}, {172, 3}}},
        {true, 2, {{170, 1}, {171, 2}}},
        {true, 7, {{170, 1}, {171, 2}, {172, 3}}}, // above three counts as three
        {false, 3, {{172, 3}}},
        {false, 1, {{170, 1}}},
    };
    for (const Case& c : cases)
    {
        SetFlag(row_, SKILLS_FLAG_PRGSTACK, c.stack);
        auto [p, m] = Duel();
        GiveCharges(p, kSkill, kChargeState, c.charges);
        sCalls.clear();
        const DamageRecord hit = Landed();
        SkillsReleaseCharges(Game(), p, &hit);
        std::vector<std::pair<std::int32_t, std::int32_t>> seen;
        for (const Call& call : sCalls)
            seen.emplace_back(call.entry, call.charges);
        EXPECT_EQ(seen, c.calls) << c.stack << " " << c.charges;
        EXPECT_FALSE(StatesHasState(p, kChargeState));
        EXPECT_FALSE(StatsGetModifierList(p, kChargeState));
        EXPECT_TRUE(p->flags & SKILLS_MISSILE_FIRED);
        // Both units leave before the next case, so each case starts with a new pair on the same
        // spots and no charges from the last one.
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillShadowbladeTest, AReleaseNeedsALandedHitInMeleeAndSkipsChargesThatDoNotCount)
{
    auto [p, m] = Duel();
    GiveCharges(p, kSkill, kChargeState, 2);
    // Has no Hit flag, so this release and the one with a null record must both leave the list in
    // place.
    DamageRecord missed{};
    SkillsReleaseCharges(Game(), p, &missed);
    SkillsReleaseCharges(Game(), p, nullptr);
    EXPECT_TRUE(StatsGetModifierList(p, kChargeState)) << "a miss keeps the charges";
    // Ten away from the player and thus out of melee. The target is brought back to 51 below, so
    // that distance no longer explains why nothing is called.
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 60, 10, 1, 0), 1);
    const DamageRecord hit = Landed();
    SkillsReleaseCharges(Game(), p, &hit);
    EXPECT_TRUE(StatsGetModifierList(p, kChargeState)) << "out of melee the charges stay";
    EXPECT_TRUE(sCalls.empty());
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 51, 10, 1, 0), 1);
    // A list that names no skill, one at level 0 and one without charges go without effect.
    StatList* first = StatsGetModifierList(p, kChargeState);
    StatsUnlinkList(first);
    StatsFreeList(first);
    // Without the skill stat the release has no row to take functions from, although the list
    // holds two charges.
    GiveCharges(p, kSkill, kChargeState, 2, 1, false);
    GiveCharges(p, kSkill, kSecondState, 0);
    SkillsReleaseCharges(Game(), p, &hit);
    EXPECT_TRUE(sCalls.empty());
    // Lists that have no effect are still taken off along with their states, so a spent or broken
    // charge does not stay on the player.
    EXPECT_FALSE(StatsGetModifierList(p, kChargeState));
    EXPECT_FALSE(StatsGetModifierList(p, kSecondState));
    EXPECT_FALSE(StatesHasState(p, kSecondState));
}

TEST_F(SkillShadowbladeTest, AReleaseFunctionThatReleasesOrEndsAnotherChargeFreesNothingTwice)
{
    SetFlag(row_, SKILLS_FLAG_PRGSTACK, true);
    // The first step of the outer release is the function that releases again and frees the second
    // state's list while the outer release is still under way.
    row_->wSrvprgfunc[0] = kSelfRelease;
    ChargeRow(kOther, kSecondState);
    auto [p, m] = Duel();
    // Two lists stand on the player at once. The outer release must not rely on a pointer to the
    // second one after calling out, since the first function frees that list.
    GiveCharges(p, kSkill, kChargeState, 3);
    GiveCharges(p, kOther, kSecondState, 3);
    const DamageRecord hit = Landed();
    SkillsReleaseCharges(Game(), p, &hit);
    // The nested release did nothing, and the ended state's functions never ran.
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    for (const Call& c : sCalls)
        seen.emplace_back(c.entry, c.charges);
    // The outer release carries on with its steps 2 and 3 after the nested call. A 170 in this
    // list could come only from the second skill, since the first skill's row now names 173 in
    // that slot.
    const std::vector<std::pair<std::int32_t, std::int32_t>> want{{kSelfRelease, 0}, {171, 2}, {172, 3}};
    EXPECT_EQ(seen, want);
    EXPECT_FALSE(StatesHasState(p, kChargeState));
    EXPECT_FALSE(StatesHasState(p, kSecondState));
}

TEST_F(SkillShadowbladeTest, ChargeKindsAddPercentLifeAndManaElementsAndAConversionCapped)
{
    auto [p, m] = Duel();
    // Kind 1 adds this percentage for each charge, so three charges give 45.
    row_->nCalc[0] = Compile("15");
    row_->nParam[0] = 4;
    row_->nParam[1] = 2;
    struct Case
    {
        std::int32_t prgdam, charges, level;
        std::int32_t percent, life, mana;
    };
    // For kind 2 one charge gives life alone, 4 at level 1. Two charges give life and mana; at
    // level 3 each is 8, which fits 4 plus 2 for each level past the first. Three charges at level
    // 1 give 8 of each, twice the 4. Kinds 0 and 9 leave the record as it was.
    const Case cases[] = {
        {1, 1, 1, 15, 0, 0}, {1, 3, 1, 45, 0, 0}, {2, 1, 1, 0, 4, 0}, {2, 2, 3, 0, 8, 8},
        {2, 3, 1, 0, 8, 8},  {0, 3, 1, 0, 0, 0},  {9, 3, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        row_->nPrgdam = static_cast<std::uint8_t>(c.prgdam);
        StatList* list = GiveCharges(p, kSkill, kChargeState, c.charges, c.level);
        DamageRecord r = Landed(1000);
        // Both functions run on one record, so the figures below are what a hit gathers from the
        // two together.
        SkillsAddChargeDamageBonus(p, &r);
        SkillsAddChargeEffects(p, &r);
        EXPECT_EQ(r.damagePercent, c.percent) << c.prgdam << " " << c.charges;
        EXPECT_EQ(r.lifeLeech, c.life) << c.prgdam << " " << c.charges;
        EXPECT_EQ(r.manaLeech, c.mana) << c.prgdam << " " << c.charges;
        DamageRecord missed{};
        SkillsAddChargeDamageBonus(p, &missed);
        SkillsAddChargeEffects(p, &missed);
        EXPECT_EQ(missed.damagePercent + missed.lifeLeech + missed.manaLeech, 0) << "a miss takes nothing";
        // Taken off before the next case, because GiveCharges adds a list and does not replace the
        // one already there.
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    // Cold charges roll the skill's cold and freeze for a share of its length, by charges.
    row_->nEType = 4;
    // Equal ends leave the elemental roll no spread.
    row_->nEMin = row_->nEMax = 8;
    row_->nELen = 60;
    row_->nParam[1] = 3;
    row_->nParam[4] = 4;
    struct Cold
    {
        std::int32_t prgdam, charges, freeze;
    };
    // Kind 3 freezes from two charges on for the length divided by the second parameter, 60 / 3 =
    // 20. Kind 4 freezes only at three, for the length divided by the fifth parameter, 60 / 4 =
    // 15. Cold damage is there at each of these counts.
    for (const Cold& c : {Cold{3, 1, 0}, Cold{3, 2, 20}, Cold{3, 3, 20}, Cold{4, 2, 0}, Cold{4, 3, 15}})
    {
        row_->nPrgdam = static_cast<std::uint8_t>(c.prgdam);
        // Kind 4 also converts physical damage by this calc. At 0 the cold seen here comes from
        // the roll alone.
        row_->nCalc[0] = Compile("0");
        StatList* list = GiveCharges(p, kSkill, kChargeState, c.charges);
        DamageRecord r = Landed(1000);
        SkillsAddChargeEffects(p, &r);
        EXPECT_GT(r.cold, 0) << c.prgdam << " " << c.charges;
        EXPECT_EQ(r.freezeLength, c.freeze) << c.prgdam << " " << c.charges;
        // The flag has to go with the length: set when there is a freeze, clear when the length is
        // 0.
        EXPECT_EQ((r.resultFlags & 0x4000) != 0, c.freeze > 0) << c.prgdam << " " << c.charges;
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    // No elemental roll from here on, so the fire in the record is exactly what the conversion
    // moved.
    row_->nEMin = row_->nEMax = 0;
    // The conversion turns a share of the physical damage into the element, never more.
    row_->nPrgdam = 4;
    row_->nEType = 1; // fire
    // At 40 percent, 1000 physical becomes 600 physical and 400 fire. At 150 the share is capped
    // at the whole 1000, so the physical part ends at 0 and not below. The largest 32-bit value at
    // 100 percent shows that the product is not cut short.
    for (auto [calc, physical, left] : {std::tuple{"40", 1000, 600}, std::tuple{"150", 1000, 0},
                                        std::tuple{"0", 1000, 1000}, std::tuple{"100", 0x7FFFFFFF, 0}})
    {
        row_->nCalc[0] = Compile(calc);
        StatList* list = GiveCharges(p, kSkill, kChargeState, 1);
        DamageRecord r = Landed(physical);
        SkillsAddChargeEffects(p, &r);
        EXPECT_EQ(r.physical, left) << calc;
        // Added in 64 bits so that a wrong split near the 32-bit limit cannot overflow the check
        // itself.
        EXPECT_EQ(std::int64_t{r.fire} + r.physical, physical) << calc;
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
}

TEST_F(SkillShadowbladeTest, TheComboCountsItsKicksAndOnlyTheLastMayFinish)
{
    auto [p, m] = Duel();
    Skill* used = Use(p, kSkill);
    row_->nCalc[0] = Compile("1");
    // A caster that was never given a target, so the start has nothing to kick.
    Unit* q = Caster(10, 10, kSkill);
    EXPECT_EQ(SkillsStartComboStrike(Game(), q, kSkill, 1), 0) << "no target";
    row_->wAurastate = 0xFFFF;
    DamageRecord* first = nullptr;
    // A kick may miss, so the start is repeated until its pending record carries the Hit flag.
    // Each pass resolves the former record first, so the one found afterwards belongs to the new
    // kick.
    for (int i = 0; i < 20 && !(first && (first->resultFlags & HitResultFlags::Hit)); ++i)
    {
        SUnitDmgResolvePendingHit(Game(), p, m);
        ASSERT_EQ(SkillsStartComboStrike(Game(), p, kSkill, 1), 1);
        first = SUnitDmgFindPendingHit(p, m);
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(first->resultFlags & 0xC, 0xCu) << "a combo of one: the first kick is the last";
    EXPECT_EQ(first->hitClass, 1);
    // The number of kicks left is kept in the used skill's target unit id. The start strikes the
    // first kick itself, so a combo of one stores 0 and a combo of three stores 2.
    EXPECT_EQ(SkillsGetTargetUnitId(used), 0u);
    SUnitDmgResolvePendingHit(Game(), p, m);
    // Three kicks: the counter runs down, the sequence goes on until the last.
    row_->nCalc[0] = Compile("3");
    ASSERT_EQ(SkillsStartComboStrike(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 2u);
    for (std::uint32_t left : {1u, 0u})
    {
        // Set by hand before each kick: the strike has to clear it while kicks remain, so that the
        // sequence goes on, and leave it set on the last.
        p->flags |= SKILLS_MISSILE_FIRED;
        ASSERT_EQ(SkillsDoComboStrike(Game(), p, kSkill, 1), 1);
        EXPECT_EQ(SkillsGetTargetUnitId(used), left);
        EXPECT_EQ((p->flags & SKILLS_MISSILE_FIRED) != 0, left == 0) << left;
        EXPECT_FALSE(SUnitDmgFindPendingHit(p, m));
    }
    EXPECT_EQ(SkillsDoComboStrike(Game(), p, kSkill, 1), 0) << "past the last kick";
}

TEST_F(SkillShadowbladeTest, TwoClawsAlternateTheSequenceFlagAndOtherHandsKeepItSet)
{
    auto [p, m] = Duel();
    Worn(p, "ktr", INVENTORY_RIGHT_HAND);
    for (int frame : {3, 4})
    {
        // The whole frame sits above the low eight bits, so frame 3 is stored as 3 << 8.
        p->framePos = frame << 8;
        // Cleared first, so a flag found set afterwards is the strike's own doing.
        p->flags &= ~SKILLS_MISSILE_FIRED;
        EXPECT_EQ(SkillsDoClawStrike(Game(), p, kSkill, 1), 1);
        EXPECT_TRUE(p->flags & SKILLS_MISSILE_FIRED) << "one claw: " << frame;
    }
    Worn(p, "ktr", INVENTORY_LEFT_HAND);
    for (int frame : {3, 4, 5, 6})
    {
        // Half a frame is added to show that the parity comes from the whole frame: 3.5 still
        // counts as frame 3, which is odd and leaves the flag set.
        p->framePos = (frame << 8) | 0x80;
        SkillsDoClawStrike(Game(), p, kSkill, 1);
        EXPECT_EQ((p->flags & SKILLS_MISSILE_FIRED) != 0, frame % 2 == 1) << frame;
    }
    // The charge-up strike follows the same parity and releases what it strikes with.
    GiveCharges(p, kSkill, kChargeState, 3);
    for (int frame : {5, 6})
    {
        p->framePos = frame << 8;
        EXPECT_EQ(SkillsDoChargeUpStrike(Game(), p, kSkill, 1), 1);
        EXPECT_EQ((p->flags & SKILLS_MISSILE_FIRED) != 0, frame % 2 == 1) << frame;
    }
}

TEST_F(SkillShadowbladeTest, TheFireBurstFollowsThePendingDamageEvenAfterAMiss)
{
    auto [p, m] = Duel();
    // Stands next to the target and well inside the radius of 4, but is not the target itself, so
    // a loss of life here comes from the burst.
    Unit* beside = Spawn(0, 51, 11);
    ASSERT_TRUE(beside);
    row_->nCalc[0] = Compile("50");
    row_->nAurarangecalc = Compile("4");
    EXPECT_EQ(SkillsDoReleaseFireBurst(Game(), p, kSkill, 1), 0) << "no pending hit";
    GiveCharges(p, kSkill, kChargeState, 2);
    DamageRecord missed{};
    // Damage carries eight fraction bits, so this is 40 points, and the calc of 50 makes the burst
    // worth 20. The record has no Hit flag, yet the burst reads its damage.
    missed.physical = 40 << 8;
    SUnitDmgQueuePendingHit(Game(), p, m, &missed, 128);
    const std::int32_t before = Life(beside);
    EXPECT_EQ(SkillsDoReleaseFireBurst(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatsGetModifierList(p, kChargeState)) << "the miss released nothing";
    EXPECT_LT(Life(beside), before) << "half the pending damage burns around the target";
    EXPECT_FALSE(SUnitDmgFindPendingHit(p, m));
}

TEST_F(SkillShadowbladeTest, TheStrikeOrTeleportStrikesOnOddFramesAndTeleportsOnlyWithinReach)
{
    auto [p, m] = Duel();
    // Frame 5 is odd, so this call strikes and resolves the hit at once, leaving nothing pending.
    p->framePos = 5 << 8;
    EXPECT_EQ(SkillsDoStrikeOrTeleport(Game(), p, kSkill, 1), 1);
    EXPECT_FALSE(SUnitDmgFindPendingHit(p, m));
    // Even frames: the teleport's rule, to the target in the field, never into town.
    p->framePos = 6 << 8;
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 11, 10, 1, 0), 1);
    p->flags |= SKILLS_MISSILE_FIRED;
    SkillsDoStrikeOrTeleport(Game(), p, kSkill, 1);
    EXPECT_EQ(UnitsGetX(p), 50) << "the target stands in town";
    EXPECT_FALSE(p->flags & SKILLS_MISSILE_FIRED);
    // Six away in the field. The player, who stood still at 50 while the target was in town, must
    // now land beyond 52.
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 56, 10, 1, 0), 1);
    EXPECT_EQ(SkillsDoStrikeOrTeleport(Game(), p, kSkill, 1), 1);
    EXPECT_GT(UnitsGetX(p), 52);
    // Still frame 6, so the teleport branch is the one that refuses when there is no target.
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsDoStrikeOrTeleport(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillShadowbladeTest, StartsOfTheFinishersWantATargetInTheFieldAndInReach)
{
    auto [p, m] = Duel();
    // All three starts accept this pair, which stands side by side in the field, so each refusal
    // below comes from the one thing changed.
    EXPECT_EQ(SkillsStartNeedFieldTarget(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsStartNeedMeleeTarget(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsStartNeedActionTarget(Game(), p, kSkill, 1), 1);
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 60, 10, 1, 0), 1);
    EXPECT_EQ(SkillsStartNeedMeleeTarget(Game(), p, kSkill, 1), 0);
    // Beside the next caster, so being in town and not distance is what makes the field start
    // refuse.
    Unit* inTown = Spawn(0, 11, 10);
    Unit* q = Caster(10, 10, kSkill);
    PathSetTargetUnit(UnitsGetPath(q), inTown);
    EXPECT_EQ(SkillsStartNeedFieldTarget(Game(), q, kSkill, 1), 0) << "town";
    PathSetTargetUnit(UnitsGetPath(q), nullptr);
    EXPECT_EQ(SkillsStartNeedActionTarget(Game(), q, kSkill, 1), 0);
    EXPECT_EQ(SkillsDoFinishingBlow(Game(), q, kSkill, 1), 0);
}

TEST_F(SkillShadowbladeTest, TheSpeededKickLeavesOneSpeedListAtATime)
{
    auto [p, m] = Duel();
    row_->nParam[3] = 30;
    const std::int32_t base = StatsGetUnitStat(p, kStatAttackRate, 0);
    // Repeated to catch lists that pile up: a second one left on the player would give base + 60
    // instead of base + 30.
    for (int i = 0; i < 4; ++i)
    {
        SkillsStartSpeededKick(Game(), p, kSkill, 1);
        EXPECT_EQ(StatsGetUnitStat(p, kStatAttackRate, 0), base + 30) << i;
        // Resolved here so that the next kick does not start with this one still pending.
        SUnitDmgResolvePendingHit(Game(), p, m);
        StatsUpdateStateLists(p); // what the next mode does
        EXPECT_EQ(StatsGetUnitStat(p, kStatAttackRate, 0), base) << i;
    }
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsStartSpeededKick(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillShadowbladeTest, AKickLeavesTheHandWeaponsOutAndSwitchesThemBackOn)
{
    auto [p, m] = Duel();
    // Equal minimum and maximum take the spread out of the skill's own damage.
    row_->nMinDam = row_->nMaxDam = 2;
    // Put back before the second fill, so both kicks draw the same rolls and a difference could
    // come only from the claw.
    const Seed seed = p->seed;
    DamageRecord bare{};
    bare.resultFlags = HitResultFlags::Hit;
    SkillsFillKickDamage(Game(), &bare, p, m, kSkill, 1);
    // A claw worn through the item code: its stats are the player's while it is on.
    const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode("ktr"));
    Unit* claw = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
    ASSERT_TRUE(claw);
    InventorySetCursorItem(p->inventory, claw);
    int reason = 0;
    ASSERT_EQ(ItemModeEquipItem(Game(), p, claw->unitId, INVENTORY_RIGHT_HAND, 1, &reason), 1);
    ItemsSetFlag(claw, ITEMFLAG_REQS_UNMET, 0); // the fixture's player meets no requirements
    // Attached only when the list has no owner yet, since linking a list that is already on the
    // player would enter it twice.
    if (!StatsGetOwnerUnitOfList(claw, nullptr))
        StatsAddListToUnit(p, claw->stats, 1);
    int enabled = 0;
    ASSERT_TRUE(StatsGetOwnerUnitOfList(claw, &enabled));
    // The claw must count before the kick, or the equal damage below would prove nothing.
    ASSERT_EQ(enabled, 1);
    p->seed = seed;
    DamageRecord kicked{};
    kicked.resultFlags = HitResultFlags::Hit;
    SkillsFillKickDamage(Game(), &kicked, p, m, kSkill, 1);
    EXPECT_EQ(kicked.physical, bare.physical) << "the claw's damage stays out of the kick";
    EXPECT_EQ(kicked.flags & 0x3, 0x3u);
    StatsGetOwnerUnitOfList(claw, &enabled);
    EXPECT_EQ(enabled, 1) << "switched on again after the kick";
}

TEST_F(SkillShadowbladeTest, AHitThroughTheCombatHookEndsTheStatesThatRemhitMarks)
{
    // Neighbouring bits of one flag word, so the kept state shows that just the marked bit is
    // acted on.
    constexpr std::int32_t kEvasion = 30, kKept = 31;
    auto* remhit = const_cast<std::uint32_t*>(DataTblsGetStatesFlagSet(STATES_FLAG_REMHIT));
    ASSERT_TRUE(remhit);
    // One bit for each state in 32-bit words: state 30 is bit 30 of word 0. This writes to the
    // shared table, so the test clears the bit again at its end.
    remhit[kEvasion / 32] |= 1u << (kEvasion % 32);
    auto [p, m] = Duel();
    for (std::int32_t s : {kEvasion, kKept})
        SkillsApplyState({m, m, kSkill, 1, 0, 0, 5, s, nullptr});
    ASSERT_TRUE(StatesHasState(m, kEvasion));
    // Goes through the hook and not through the skill function, so the test also covers that the
    // hook is installed.
    ASSERT_TRUE(CombatGetHooks().removeStatesOnHit);
    CombatGetHooks().removeStatesOnHit(m);
    EXPECT_FALSE(StatesHasState(m, kEvasion));
    EXPECT_FALSE(StatsGetModifierList(m, kEvasion));
    EXPECT_TRUE(StatesHasState(m, kKept));
    EXPECT_TRUE(StatsGetModifierList(m, kKept));
    remhit[kEvasion / 32] &= ~(1u << (kEvasion % 32));
}
} // namespace
