// Affix eligibility, the classic property table, skill-on-event and charged-skill
// properties, set bonuses on the item and on the wearer, and item calcs.
#include <gtest/gtest.h>

#include <set>

#include "item_rules_tables.h"
#include "model/items/item_affix_rules.h"
#include "model/items/item_calc.h"
#include "model/items/item_classic.h"
#include "model/items/item_props.h"
#include "model/items/item_sets.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "tables/items/item_lists.h"

namespace
{
// The arguments follow the order of the slot's fields, with param in second place, before min and
// max.
ItemPropertySlot Triple(std::int32_t code, std::int32_t param, std::int32_t min, std::int32_t max)
{
    return ItemPropertySlot{code, param, min, max};
}

// Builds a row that differs from an empty one only in its included types, excluded types and first
// property. The lists must not be longer than the row's type arrays, and a mod of -1 leaves the
// row without a property.
MagicAffixRecord Affix(std::initializer_list<std::uint16_t> itypes, std::initializer_list<std::uint16_t> etypes,
                       std::int32_t mod = -1)
{
    MagicAffixRecord row{};
    // Unused type slots hold 0xFFFF. The zero left by row{} would read as type 0 instead of as an
    // empty slot.
    std::fill(std::begin(row.wIType), std::end(row.wIType), 0xFFFF);
    std::fill(std::begin(row.wEType), std::end(row.wEType), 0xFFFF);
    int i = 0;
    for (std::uint16_t t : itypes)
        row.wIType[i++] = t;
    i = 0;
    for (std::uint16_t t : etypes)
        row.wEType[i++] = t;
    row.mods[0] = Triple(mod, 0, 1, 1);
    return row;
}
} // namespace

class ItemRulesTest : public ItemRules
{
  protected:
    // plain() sets the expansion version, so version 0 has to be written after it. That version is
    // what sends the item through the classic table.
    Unit* classic(const char* code)
    {
        Unit* it = plain(code);
        ItemsSetVersion(it, 0);
        return it;
    }
    // Reads only the item's own property list, so base stats do not mix in. Skill stats need the
    // layer that packs skill and level; with the default of 0 they would not be found.
    std::int32_t own(Unit* it, std::int32_t stat, std::uint16_t layer = 0)
    {
        return StatsGetListStatValue(ownList(it), stat, layer);
    }
};

TEST_F(ItemRulesTest, MagicAffixRowsByTypeExclusionSocketsAndVersion)
{
    // Accepts type 45 and its equivalents, but excludes 47. The exclusion is checked against the
    // javelin, which matches both lists.
    const MagicAffixRecord weapons = Affix({45}, {47});
    const MagicAffixRecord sockets = Affix({45, 50}, {}, 12); // property 12 gives sockets
    const MagicAffixRecord none = Affix({}, {});
    struct Case
    {
        const char* code;
        const MagicAffixRecord* row;
        bool accepted;
        const char* why;
    } cases[] = {
        {"axe", &weapons, true, "a weapon"},
        {"jav", &weapons, false, "an excluded equivalent wins over the included weapon"},
        {"cap", &weapons, false, "armour is not included"},
        {"axe", &sockets, true, "hasinv and sockets at its level"},
        {"plt", &sockets, false, "no hasinv: no socket affix"},
        {"shl", &sockets, true, "a shield with hasinv"},
        {"axe", &none, false, "a row without item types"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemModsCanTakeAffixRow(plain(c.code), c.row), c.accepted) << c.code << ": " << c.why;

    const MagicAffixRecord throwing = Affix({45}, {});
    Unit* knives = plain("tkn");
    // The knives are refused at both versions, so they cannot show the version rule alone. The
    // javelin does: it is accepted at the expansion version and refused at version 1.
    ItemsSetVersion(knives, 99);
    EXPECT_FALSE(ItemModsCanTakeAffixRow(knives, &throwing)) << "older items refuse stacks and throwing weapons";
    ItemsSetVersion(knives, 100);
    EXPECT_FALSE(ItemModsCanTakeAffixRow(knives, &throwing)) << "knives are no weapon type here";
    Unit* javelin = plain("jav");
    EXPECT_TRUE(ItemModsCanTakeAffixRow(javelin, &throwing));
    ItemsSetVersion(javelin, 1);
    EXPECT_FALSE(ItemModsCanTakeAffixRow(javelin, &throwing));
    // The table's own rows: Auto3 takes weapons but javelins, Auto5 names no type.
    EXPECT_TRUE(ItemModsCanTakeAffixRow(plain("axe"), DataTblsGetMagicAffixRecord(kBeforeAuto + 3)));
    EXPECT_FALSE(ItemModsCanTakeAffixRow(plain("jav"), DataTblsGetMagicAffixRecord(kBeforeAuto + 3)));
    EXPECT_FALSE(ItemModsCanTakeAffixRow(plain("axe"), DataTblsGetMagicAffixRecord(kBeforeAuto + 5)));
    EXPECT_FALSE(ItemModsCanTakeAffixRow(plain("plt"), DataTblsGetMagicAffixRecord(kBeforeAuto + 4)));
}

TEST_F(ItemRulesTest, RareNamesAndSuperiorKinds)
{
    RareAffixRecord rare{};
    std::fill(std::begin(rare.wIType), std::end(rare.wIType), 0xFFFF);
    std::fill(std::begin(rare.wEType), std::end(rare.wEType), 0xFFFF);
    rare.wIType[0] = 50;
    rare.wEType[0] = 2;
    // The row's version is the lowest item version that may take the name, so an item of version 0
    // is refused until the row drops to 0 too.
    rare.wVersion = 100;
    Unit* armour = plain("plt");
    EXPECT_TRUE(ItemModsCanTakeAffix(armour, &rare));
    EXPECT_FALSE(ItemModsCanTakeAffix(plain("shl"), &rare)) << "shields excluded";
    ItemsSetVersion(armour, 0);
    EXPECT_FALSE(ItemModsCanTakeAffix(armour, &rare)) << "an old item refuses a newer name";
    rare.wVersion = 0;
    EXPECT_TRUE(ItemModsCanTakeAffix(armour, &rare));

    QualityItemsRecord kind{};
    kind.nWeapon = 1;
    EXPECT_TRUE(ItemModsAffixMatchesType(plain("axe"), &kind));
    EXPECT_FALSE(ItemModsAffixMatchesType(plain("plt"), &kind));
    // Clears the weapon column so that the armour column is tested alone. Later nArmor stays set
    // while nShield is added, which shows that only the latter lets the shield in.
    kind = {};
    kind.nArmor = 1;
    EXPECT_TRUE(ItemModsAffixMatchesType(plain("plt"), &kind));
    EXPECT_FALSE(ItemModsAffixMatchesType(plain("shl"), &kind)) << "shields go by their own column";
    kind.nShield = 1;
    EXPECT_TRUE(ItemModsAffixMatchesType(plain("shl"), &kind));
}

TEST_F(ItemRulesTest, ClassicRollsNeverReachTheUpperBound)
{
    std::set<std::int32_t> seen;
    for (std::uint32_t s = 1; s <= 64; ++s)
    {
        // A classic roll leaves the maximum out, so bounds 1 and 3 give only 1 or 2 over the 64
        // seeds.
        Unit* it = classic("cap");
        SeedInitLow(ItemsGetSeed(it), s);
        seen.insert(ItemModsRollClassicRange(it, 1, 3));
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{1, 2}));
    Unit* current = plain("cap");
    seen.clear();
    // One item is enough here because its seed is reset before each roll. The bounds are passed in
    // reverse, 3 then 1, and the roll must still cover 1 to 3.
    for (std::uint32_t s = 1; s <= 64; ++s)
    {
        SeedInitLow(ItemsGetSeed(current), s);
        seen.insert(ItemModsRollClassicRange(current, 3, 1));
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{1, 2, 3})) << "current items draw both bounds";

    Unit* it = classic("cap");
    // A copy, since the roll works on the item's own seed and a pointer would compare it with
    // itself.
    const Seed before = *ItemsGetSeed(it);
    EXPECT_EQ(ItemModsRollClassicRange(it, 5, 5), 5);
    EXPECT_EQ(ItemsGetSeed(it)->low, before.low) << "equal bounds do not step the seed";
}

TEST_F(ItemRulesTest, ClassicFunctionsByCode)
{
    // Table rows as the format fixes them.
    struct Row
    {
        int code;
        ItemClassicFunction function;
        int stat;
    } rows[] = {{0, ICF_A, 31},
                {5, ICF_B, 16},
                {26, ICF_A, 59},
                {27, ICF_MIN_DMG, 21},
                {55, ICF_C, 93},
                {57, ICF_C, 93},
                {71, ICF_CLASS_SKILLS, 87},
                {122, ICF_CLASS_SKILLS, 180},
                {133, ICF_SOCKETS, 194},
                {140, ICF_PAIR, 21},
                {177, ICF_FIXED, 250},
                {195, ICF_BY_TIME, 268},
                {230, ICF_BY_TIME, 303},
                {242, ICF_NO_DUR, -1},
                {243, ICF_CHARGED, 204},
                {178, ICF_NONE, -1}};
    // A code within the table always yields a row here, even 178, whose function is ICF_NONE and
    // whose stat is -1. Code 244 lies outside the table and yields null.
    for (const Row& r : rows)
    {
        const ItemClassicRow* row = ItemModsGetClassicRow(r.code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->function, r.function) << r.code;
        EXPECT_EQ(row->stat, r.stat) << r.code;
    }
    EXPECT_EQ(ItemModsGetClassicRow(244), nullptr);

    // Takes the route that picks the property table by item version. The items passed in are
    // classic ones, so the codes below are classic codes and not the property rows used for
    // current items.
    auto apply = [](Unit* it, const ItemPropertySlot& triple)
    { ItemModsApplyProperty(0, nullptr, it, nullptr, 0, 0, &triple, 0, STATLIST_ITEM_PROPERTIES, nullptr); };
    Unit* thrown = classic("jav");
    Unit* axe = classic("axe");
    for (Unit* it : {thrown, axe})
        apply(it, Triple(27, 0, 3, 3));
    EXPECT_EQ(own(thrown, 21), 3);
    EXPECT_EQ(own(thrown, 159), 3) << "a throwing weapon's thrown damage grows too";
    EXPECT_EQ(own(axe, 21), 3);
    EXPECT_EQ(own(axe, 159), 0);
    EXPECT_EQ(own(axe, 23), 0) << "no two-handed damage on a one-handed weapon";

    bool differ = false;
    // Four separate rolls can agree by chance, so up to eight seeds are tried and the loop stops
    // at the first difference. One shared roll for all four stats would never differ.
    for (std::uint32_t s = 1; s <= 8 && !differ; ++s)
    {
        Unit* it = classic("cap");
        SeedInitLow(ItemsGetSeed(it), s);
        apply(it, Triple(41, 0, 1, 100));
        for (std::int32_t stat : {39, 41, 43, 45})
        {
            EXPECT_GE(own(it, stat), 1);
            // Strictly below 100, because classic rolls leave out the upper bound.
            EXPECT_LT(own(it, stat), 100);
        }
        differ = own(it, 39) != own(it, 41) || own(it, 41) != own(it, 43);
    }
    EXPECT_TRUE(differ) << "every resistance rolls on its own";

    // This axe is kept for all the steps that follow, and classic stores add to what is there.
    // Reordering the steps or repeating a code changes the later expected values.
    Unit* it = classic("axe");
    apply(it, Triple(195, 4, 1, 2)); // a period of 4 is refused, not fatal
    EXPECT_EQ(own(it, 268), 0);
    apply(it, Triple(195, 1, -10, 10));
    // The period takes the lowest two bits, the minimum starts at bit 2 and the maximum at bit 12.
    // Adding 256 keeps negative bounds positive: -10 becomes 246 and 10 becomes 266, so the value
    // is 1089536 + 984 + 1 = 1090521. A period of 4 would not fit its two bits.
    EXPECT_EQ(own(it, 268), ((10 + 256) << 12) + (-10 + 256) * 4 + 1);
    // The value comes from param, as min and max are both 0. Param 3 further down brings the
    // stored 7 to 10.
    apply(it, Triple(141, 7, 0, 0));
    EXPECT_EQ(own(it, 214), 7) << "a fixed value, without the stat's own shift";
    apply(it, Triple(11, 0, 2, 2));
    EXPECT_EQ(own(it, 9), 2 << 8) << "8.8 stats take a fixed shift";
    apply(it, Triple(141, 3, 0, 0));
    EXPECT_EQ(own(it, 214), 10) << "classic stores add";
    // Both durability stats are given a value first, so that the zeros below come from code 242
    // and not from stats that were never set.
    StatsSetUnitStat(it, 73, 30, 0);
    StatsSetUnitStat(it, 72, 30, 0);
    apply(it, Triple(242, 0, 0, 0));
    EXPECT_EQ(StatsGetUnitStat(it, 73, 0), 0);
    EXPECT_EQ(StatsGetUnitStat(it, 72, 0), 0);
    // Codes beyond either end of the table must simply be ignored; returning normally is the whole
    // check.
    apply(it, Triple(300, 0, 5, 5));
    apply(it, Triple(-1, 0, 5, 5));
}

TEST_F(ItemRulesTest, SkillOnEventAndChargedSkillLevels)
{
    // Skill 1 has reqlevel 6 and maxlvl 20, skill 2 reqlevel 12 and maxlvl 4.
    Unit* it = plain("axe");
    ItemsSetItemLevel(it, 30);
    // The triple's min is the chance and its max the skill level. A chance of 0 or -1 is stored as
    // 5. A level of 0 is worked out from the item level, 24 / 4 + 1 = 7, and a negative one is
    // scaled by its size: 93 / 3 = 31, and 24 / 31 rounds down to 0, which is raised to 1.
    struct Case
    {
        std::int32_t chance, level; // min and max of the triple
        std::int32_t storedChance, storedLevel;
    } cases[] = {
        {0, 0, 5, 7},   // automatic: (30 - 6) / 4 + 1
        {12, 4, 12, 4}, // given
        {-1, -3, 5, 1}, // scaled: (30 - 6) / (93 / 3) is 0, at least 1
    };
    for (const Case& c : cases)
    {
        // A fresh axe for each case, so that chances stored by earlier cases cannot be read by
        // mistake.
        Unit* target = plain("axe");
        ItemsSetItemLevel(target, 30);
        const ItemPropertySlot triple = Triple(13, 1, c.chance, c.level);
        ItemModsCallPropertyFunc(0, nullptr, target, &triple, 0, STATLIST_ITEM_PROPERTIES, nullptr);
        // The layer packs skill and level as skill * 64 + level, for example 64 + 7 = 71, and the
        // value is the chance. A wrongly computed level would land on another layer and read as 0
        // here.
        EXPECT_EQ(own(target, 195, static_cast<std::uint16_t>(1 * 64 + c.storedLevel)), c.storedChance)
            << c.chance << "/" << c.level;
    }

    const int bits = DataTblsGetStatParamBits();
    // Level 0 is automatic: (30 - 12) / 4 + 1 = 5, cut to the skill's maximum of 4. The negative
    // charge count scales with that level, so the level has to be settled first.
    const ItemPropertySlot charged = Triple(14, 2, -8, 0); // automatic level 5, capped at 4
    ItemModsCallPropertyFunc(0, nullptr, it, &charged, 0, STATLIST_ITEM_PROPERTIES, nullptr);
    // The layer holds the skill above the parameter bits and the level below them. The value holds
    // the maximum charges times 256 plus the current charges, which are rolled and so are only
    // checked against a range.
    const std::int32_t value = own(it, 204, static_cast<std::uint16_t>((2 << bits) + 4));
    EXPECT_EQ(value / 256, 12) << "charges 4 * 8 / 8 + 8";
    EXPECT_GE(value & 0xFF, 2);
    EXPECT_LE(value & 0xFF, 12);
    std::int32_t current = -1;
    // Finds the charged skill by skill and level and hands back the current charges, the low byte
    // of the stored value.
    EXPECT_EQ(ItemModsFindSkillStat(it, 2, 4, &current, nullptr), 1);
    EXPECT_EQ(current, value & 0xFF);
    // The skill table loaded by the fixture has rows 0 to 2, so skill 99 must leave nothing on the
    // item.
    const ItemPropertySlot badSkill = Triple(14, 99, 5, 1);
    ItemModsCallPropertyFunc(0, nullptr, it, &badSkill, 0, STATLIST_ITEM_PROPERTIES, nullptr);
    EXPECT_EQ(ItemModsFindSkillStat(it, 99, 1, nullptr, nullptr), 0) << "a skill outside the table";

    // The classic charged function stores the same way.
    Unit* old = classic("axe");
    ItemsSetItemLevel(old, 30);
    // Here min is the charge count, 3, and max the level, 2. They are not a range, so min being
    // the larger is fine and the two are not swapped.
    const ItemPropertySlot classicCharged = Triple(243, 2, 3, 2);
    ItemModsApplyProperty(0, nullptr, old, nullptr, 0, 0, &classicCharged, 0, STATLIST_ITEM_PROPERTIES, nullptr);
    EXPECT_EQ(own(old, 204, static_cast<std::uint16_t>((2 << bits) + 2)) / 256, 3);
}

// Keeps one player and six set pieces ready but not worn. Tests wear them with put(), then look at
// the lists on the pieces and on the wearer.
class SetBonuses : public ItemRulesTest
{
  protected:
    void SetUp() override
    {
        // The base class loads the item tables, so it must run before any unit or item is created.
        ItemRulesTest::SetUp();
        wearer = holder(UNIT_PLAYER, 9);
        const char* codes[6] = {"plt", "shl", "axe", "bow", "rin", "rin"};
        for (int i = 0; i < 6; ++i)
        {
            pieces[i] = plain(codes[i]);
            ItemsSetQuality(pieces[i], ITEM_QUALITY_SET);
            ItemsSetQualityIndex(pieces[i], static_cast<std::uint32_t>(2 + i)); // Piece3 to Piece6
            // No affix row is passed for a set item, so the quality and the set row index must
            // already be on the piece.
            ItemModsApplyProperties(ITEMMODS_SET, nullptr, pieces[i], nullptr, 0, 0);
        }
    }
    // Wears the piece before updating, because the bonuses depend on what is worn. Only this piece
    // is refreshed; pieces put on earlier keep their old list states until they are updated
    // themselves.
    void put(int piece)
    {
        static constexpr std::int32_t kLocations[6] = {3, 5, 4, 2, 6, 7};
        wear(wearer, pieces[piece], kLocations[piece]);
        ItemsUpdateSetBonuses(wearer, pieces[piece], ITEM_SET_EQUIPPED, 0);
    }
    // Off covers two cases: the piece has no list with that state, or it has one that is marked
    // inactive.
    bool on(Unit* it, int list)
    {
        StatList* l = StatsGetModifierList(it, ITEM_SET_OWN_STATE_FIRST + static_cast<std::uint32_t>(list));
        return l && !(l->flags & STATLIST_INACTIVE);
    }
    // Counts how many of the wearer's set-bonus states have a list, one state for each set that
    // can be active.
    std::int32_t setLists()
    {
        std::int32_t n = 0;
        for (int i = 0; i < ITEM_SET_WEARER_LISTS; ++i)
            n += StatsGetModifierList(wearer, ITEM_SET_WEARER_STATE_FIRST + static_cast<std::uint32_t>(i)) !=
                 nullptr;
        return n;
    }
    Unit* wearer = nullptr;
    Unit* pieces[6] = {};
};

TEST_F(SetBonuses, TheWearersListGrowsWithThePiecesWorn)
{
    // Set B: 2a +1, 2b +2, 3a +4, 4a +8, 5a +16, the full set +100 on stat 0. k pieces of
    // six apply 2 (k - 1) partial triples, five pieces as many as four of five would.
    EXPECT_EQ(ItemsGetSetIndex(pieces[0]), 0);
    EXPECT_EQ(ItemsGetSetIndex(pieces[5]), 5);
    // Running sums: 1 + 2 = 3 for two pieces, then 4, 8 and 16 more for 7, 15 and 31, and the full
    // set adds 100 for 131. One piece alone gives nothing.
    const std::int32_t expected[6] = {0, 3, 7, 15, 31, 131};
    for (int i = 0; i < 6; ++i)
    {
        put(i);
        // Refreshing each worn piece again must not add the bonus twice. The wearer's list is
        // rebuilt each time, so the sum and the single list stay the same.
        for (int j = 0; j <= i; ++j)
            ItemsUpdateSetBonuses(wearer, pieces[j], ITEM_SET_EQUIPPED, 0);
        EXPECT_EQ(StatsGetUnitStat(wearer, 0, 0), expected[i]) << i + 1 << " pieces";
        EXPECT_EQ(setLists(), 1) << "one list for the set, rebuilt";
    }
    // The piece still lies in its body slot; the ITEM_SET_REMOVED argument alone takes the whole
    // list off the wearer.
    ItemsUpdateSetBonuses(wearer, pieces[0], ITEM_SET_REMOVED, 0);
    EXPECT_EQ(setLists(), 0);
    EXPECT_EQ(StatsGetUnitStat(wearer, 0, 0), 0);
}

TEST_F(SetBonuses, OwnListsSwitchByCountOrByMember)
{
    put(0);
    EXPECT_FALSE(on(pieces[0], 0)) << "alone, every list is off";
    put(1);
    put(2);
    // Piece 0 was last updated while worn alone, so without this call its lists would still be off
    // despite three pieces being worn.
    ItemsUpdateSetBonuses(wearer, pieces[0], ITEM_SET_EQUIPPED, 0);
    EXPECT_TRUE(on(pieces[0], 0));
    EXPECT_TRUE(on(pieces[0], 1));
    EXPECT_FALSE(on(pieces[0], 2)) << "three pieces: lists 0 and 1";
    EXPECT_FALSE(on(pieces[0], 4));

    // Piece4 (member 1) switches list i for member i, or i + 1 past itself.
    ItemsSetItemBonusStates(pieces[1], (1u << 0) | (1u << 1) | (1u << 3));
    // The mask names members 0, 1 and 3. Member 0 switches list 0, the piece's own bit 1 is passed
    // over, and member 3 lies past it and switches list 3 - 1 = 2. Lists 1 and 3 stay off.
    EXPECT_TRUE(on(pieces[1], 0));
    EXPECT_FALSE(on(pieces[1], 1));
    EXPECT_TRUE(on(pieces[1], 2));
    EXPECT_FALSE(on(pieces[1], 3));
    EXPECT_EQ(ItemsSetItemBonusStates(pieces[2], 0xF), 0) << "add func 0 switches nothing";
}

TEST_F(SetBonuses, ASeventhSetGetsNoList)
{
    // Occupies every set state on the wearer with lists of other sets, told apart by the tags from
    // 40 up, so that the next set finds no free state.
    for (int i = 0; i < ITEM_SET_WEARER_LISTS; ++i)
    {
        StatList* other = StatsAllocList(0, 0, 0, UNIT_ITEM, 500 + i);
        StatsAddListToUnit(wearer, other, 1);
        StatsSetState(other, ITEM_SET_WEARER_STATE_FIRST + static_cast<std::uint32_t>(i));
        StatsSetStatInList(other, ITEM_SET_TAG_STAT, 40 + i, 0);
    }
    // wear() is used instead of put(), which would already run the bonus update before the calls
    // under test.
    wear(wearer, pieces[0], 3);
    EXPECT_EQ(ItemsApplySetBonusList(wearer, pieces[0], ITEM_SET_EQUIPPED), 0);
    // Removal gives 0 as well, since none of the lists on the wearer belongs to this set.
    EXPECT_EQ(ItemsApplySetBonusList(wearer, pieces[0], ITEM_SET_REMOVED), 0);
    EXPECT_EQ(ItemsUpdateSetBonuses(nullptr, pieces[0], 0, 0), 0);
}

TEST_F(ItemRulesTest, CalcExpressionsOfTheItemTable)
{
    Unit* who = unit(UNIT_PLAYER, 3);
    StatsSetUnitStat(who, 0, 12, 0);
    const ItemsRecord* staff = DataTblsGetItemRecord(static_cast<std::uint32_t>(index("stf")));
    // Stops the test here, because the record is dereferenced on the next lines.
    ASSERT_NE(staff, nullptr);
    // The staff's first calc adds stat 0 of the unit, here 12, a constant 30 and a random part of
    // 4. Without a unit only the 30 is left.
    EXPECT_EQ(ItemsEvaluateCalc(who, 0, staff->nCalc[0]), 12 + 30 + 4);
    EXPECT_EQ(ItemsEvaluateCalc(nullptr, 0, staff->nCalc[0]), 30 + 0) << "no unit: stat and rand give 0";
    // Offsets far past the end of the compiled calcs and negative ones both evaluate to 0.
    EXPECT_EQ(ItemsEvaluateCalc(who, 0, 1 << 30), 0);
    EXPECT_EQ(ItemsEvaluateCalc(who, 0, -1), 0);
}
