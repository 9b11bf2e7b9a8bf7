// The property lines of stats: each description function on a stat row set up for the case,
// the damage groups and the description groups, and the limit a long list must keep.
#include "item_panels_fixture.h"

#include "gameui/items/item_text.h"
#include "model/stats/stat_list.h"
#include "tables/items/item_stats.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "tables/items/item_sets.h"
#include "tables/skills.h"

namespace
{
std::string A(const UChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return s;
}

// A stat row described by hand; restored when the case ends.
class RowScope
{
  public:
    explicit RowScope(std::int32_t stat)
        : row_(const_cast<ItemStatCostRecord*>(DataTblsGetItemStatCostRecord(stat))), saved_(*row_)
    {
    }
    ~RowScope() { *row_ = saved_; }
    ItemStatCostRecord* operator->() { return row_; }

  private:
    ItemStatCostRecord* row_;
    ItemStatCostRecord saved_;
};

std::string Lines(const std::vector<std::tuple<std::int32_t, std::int32_t, std::uint16_t>>& stats,
                  int mode = ITEM_TEXT_LINES, std::size_t size = ITEM_TEXT_PROPERTIES_SIZE, Unit* player = nullptr)
{
    StatList* list = StatsAllocList(0, 0, 0, 0, 0);
    for (const auto& [stat, value, layer] : stats)
        StatsSetStatInList(list, stat, value, layer);
    std::vector<UChar> out(size + 4, 0x7777);
    out[0] = 0;
    ItemTextListLines(nullptr, player, list, out.data(), size, false, mode);
    StatsFreeList(list);
    EXPECT_EQ(out[size], 0x7777) << "written past the output's size";
    std::string s = A(out.data());
    return s;
}
} // namespace

// Texts: 4011 "Ranger" for a value of 0 and above, 4010 "Elementalist" below 0, 4009
// "Gravecaller" as the second text.
TEST_F(ItemPanels, ItemTextDescriptionFunctions)
{
    struct Case
    {
        int function, position;
        std::int32_t value;
        const char* text;
    } cases[] = {
        {1, 1, 5, "+5 Ranger"},
        {1, 2, 5, "Ranger +5"},
        {1, 1, -5, "-5 Elementalist"},
        {1, 3, 5, ""},
        {12, 1, 1, " Ranger"},
        {12, 1, 2, "+2 Ranger"},
        {2, 1, 7, "7% Ranger"},
        {2, 2, 7, "Ranger 7%"},
        {2, 0, 7, "Ranger"},
        {3, 1, 7, "7 Ranger"},
        {3, 2, -7, "Elementalist -7"},
        {4, 1, 3, "+3% Ranger"},
        {4, 2, -3, "Elementalist -3%"},
        {5, 1, 64, "50% Ranger"},
        {6, 1, 5, "+5 Ranger Gravecaller"},
        {7, 2, 5, "Ranger 5% Gravecaller"},
        {8, 1, 5, "+5% Ranger Gravecaller"},
        {9, 1, 5, "5 Ranger Gravecaller"},
        {10, 1, 128, "100% Ranger Gravecaller"},
        {20, 1, 10, "-10% Ranger"},
        {20, 1, -10, "+10% Elementalist"},
        {21, 1, -10, "+10% Elementalist Gravecaller"},
        {25, 1, 9, "9 Ranger"},
        {26, 2, -9, "Elementalist +-9"},
        {0, 1, 5, ""},
        {29, 1, 5, ""},
    };
    for (const Case& c : cases)
    {
        RowScope row(0);
        row->nDescFunc = static_cast<std::uint8_t>(c.function);
        row->nDescVal = static_cast<std::uint8_t>(c.position);
        row->wDescStrPos = 4011;
        row->wDescStrNeg = 4010;
        row->wDescStr2 = 4009;
        row->wDGrp = 0;
        row->nOp = 0;
        row->nValShift = 0;
        const std::string expected = c.function == 0 || c.function > 28 ? "" : std::string(c.text) + "\n";
        EXPECT_EQ(Lines({{0, c.value, 0}}), expected) << "function " << c.function << " at " << c.position;
    }
    // The missing-string text as a second text shows its own replacement.
    RowScope row(0);
    row->nDescFunc = 6, row->nDescVal = 1, row->wDescStrPos = 4011, row->wDescStr2 = 5382, row->wDGrp = 0;
    row->nOp = 0, row->nValShift = 0;
    const UChar* shown = StringTableGet(11091);
    EXPECT_EQ(Lines({{0, 2, 0}}), "+2 Ranger " + A(shown) + "\n");
}

TEST_F(ItemPanels, ItemTextDamageGroups)
{
    EXPECT_EQ(Lines({{48, 10, 0}, {49, 10, 0}}), "Adds 10 fire damage");
    EXPECT_EQ(Lines({{48, 5, 0}, {49, 10, 0}}), "Adds 5-10 fire damage");
    EXPECT_EQ(Lines({{57, 256, 0}, {58, 512, 0}, {59, 75, 0}, {326, 1, 0}}),
              "Adds 75-150 poison damage over 3 seconds");
    EXPECT_EQ(Lines({{21, 3, 0}, {22, 9, 0}}), "Adds 3-9 damage");
    EXPECT_EQ(Lines({{23, 2, 0}, {24, 6, 0}}), "Adds 2-6 damage") << "secondary damage alone shows";
    EXPECT_EQ(Lines({{21, 3, 0}, {22, 9, 0}, {23, 2, 0}, {24, 6, 0}}), "Adds 3-9 damage")
        << "beside primary damage it hides";
}

TEST_F(ItemPanels, ItemTextDescriptionGroupsAndJoinedLines)
{
    // Four resistances of one group: all at 20 give one line at the lowest id.
    std::vector<std::unique_ptr<RowScope>> rows;
    const std::int32_t stats[] = {39, 41, 43, 45};
    for (std::int32_t s : stats)
    {
        rows.push_back(std::make_unique<RowScope>(s));
        RowScope& r = *rows.back();
        r->wDGrp = 77, r->nDGrpFunc = 4, r->nDGrpVal = 2, r->wDGrpStrPos = 4007, r->wDGrpStrNeg = 4007;
        r->nDescFunc = 4, r->nDescVal = 2, r->wDescStrPos = static_cast<std::uint16_t>(4008 + (s - 39) / 2);
        r->nOp = 0, r->nValShift = 0;
    }
    EXPECT_EQ(Lines({{39, 20, 0}, {41, 20, 0}, {43, 20, 0}, {45, 20, 0}}), "Berserker +20%\n");
    const std::string four = Lines({{39, 20, 0}, {41, 20, 0}, {43, 20, 0}, {45, 15, 0}});
    EXPECT_EQ(std::count(four.begin(), four.end(), '\n'), 4) << four;

    // Joined: one line, the separator before every text after the first.
    const std::string joined = Lines({{39, 20, 0}, {41, 10, 0}, {43, 5, 0}}, ITEM_TEXT_JOINED);
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 0) << joined;
    EXPECT_EQ(std::count(joined.begin(), joined.end(), ','), 2) << joined;

    // A list longer than the output keeps whole lines only.
    const std::string cut = Lines({{39, 20, 0}, {41, 10, 0}, {43, 5, 0}}, ITEM_TEXT_LINES, 24);
    EXPECT_LE(cut.size(), 23u);
    EXPECT_EQ(cut.back(), '\n') << "no half line: " << cut;
}

namespace
{
// The first skill of a class that has a shown name, and that name.
std::pair<std::int32_t, std::string> ClassSkill(std::uint8_t playerClass)
{
    for (std::int32_t s = 1; s < DataTblsGetSkillsCount(); ++s)
    {
        const SkillsRecord* row = DataTblsGetSkillsRecord(s);
        const SkillDescRecord* desc =
            row && row->wSkilldesc ? DataTblsGetSkillDescRecord(row->wSkilldesc) : nullptr;
        if (desc && row->nCharclass == playerClass && desc->wStrName && StringTableGet(desc->wStrName)[0])
            return {s, A(StringTableGet(desc->wStrName))};
    }
    return {0, ""};
}

std::int32_t sAngle = 0;
bool FixedAngle(std::int32_t* angle) { return *angle = sAngle, true; }
bool NoAngle(std::int32_t*) { return false; }
} // namespace

// The class, skill, time-of-day and charge functions, read from the sample's class rows,
// skills and strings. "Ranger" is 4011 as above; the owner is a ranger.
TEST_F(ItemPanels, ItemTextSkillClassAndTimeFunctions)
{
    const auto [own, ownName] = ClassSkill(0);
    const auto [other, otherName] = ClassSkill(1);
    ASSERT_NE(own, 0);
    ASSERT_NE(other, 0);
    const std::uint16_t charges = StringTableLookupKey("StatCharges", nullptr);
    const std::uint16_t aura = StringTableLookupKey("StatItemAura", nullptr);
    const std::uint16_t chance = StringTableLookupKey("StatChanceToCast", nullptr);
    const auto skillLevel = [](std::int32_t skill, std::int32_t level)
    { return static_cast<std::uint16_t>((skill << 6) | level); };
    const auto byTime = [](std::int32_t period, std::int32_t lo, std::int32_t hi)
    { return ((hi + 256) << 12) | ((lo + 256) << 2) | period; };
    struct Case
    {
        int function, position;
        std::uint16_t text;
        std::int32_t value;
        std::uint16_t layer;
        std::string expected; // without the line break; "" writes nothing
        int angle;            // -1: no act
    } cases[] = {
        {13, 1, 0, 2, 0, "+2 to Ranger Skill Levels", -1},
        {13, 2, 0, -1, 1, "to Elementalist Skill Levels -1", -1},
        {13, 1, 0, 2, 7, "", -1}, // no eighth class
        {14, 1, 0, 3, 0 * 8 + 1, "+3 to Fieldcraft Skills (Ranger Only)", -1},
        {14, 1, 0, 1, 2 * 8 + 0, "+1 to Hex Skills (Gravecaller Only)", -1},
        {14, 1, 0, 1, 0 * 8 + 3, "", -1}, // tabs are 0 to 2
        {15, 0, chance, 10, skillLevel(own, 7), "10% chance to cast level 7 " + ownName + " on striking", -1},
        {15, 0, chance, 10, skillLevel(0, 7), "", -1},
        {16, 0, aura, 4, static_cast<std::uint16_t>(own), "Level 4 " + ownName + " Aura When Equipped", -1},
        {16, 0, aura, 4, 0, "", -1},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+10 Ranger", -1},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+50 Ranger", 0},
        {17, 2, 4011, byTime(0, 10, 50), 0, "During Nighttime\nRanger +30", 90},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+10 Ranger", 180},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+30 Ranger", 270},
        {18, 1, 4011, byTime(1, -20, 40), 0, "During Dawn\n+40% Ranger", 90},
        {18, 1, 4011, byTime(2, -20, 40), 0, "During Daytime\n-20% Ranger", 0},
        {18, 1, 4011, byTime(3, 0, 40), 0, "During Dusk\n+20% Ranger", 180},
        {24, 0, charges, (20 << 8) | 5, skillLevel(own, 3), "Level 3 " + ownName + " (5/20 Charges)", -1},
        {24, 0, charges, (20 << 8) | 5, skillLevel(0, 3), "", -1},
        {27, 1, 0, 2, static_cast<std::uint16_t>(own), "+2 to " + ownName + " (Ranger Only)", -1},
        {27, 1, 0, -1, static_cast<std::uint16_t>(other), "-1 to " + otherName + " (Elementalist Only)", -1},
        {28, 1, 0, 5, static_cast<std::uint16_t>(own), "+3 to " + ownName, -1},
        {28, 1, 0, 5, static_cast<std::uint16_t>(other), "+5 to " + otherName, -1},
        {28, 1, 0, 2, static_cast<std::uint16_t>(own), "+2 to " + ownName, -1},
        {28, 1, 0, 5, 0, "", -1},
    };
    for (const Case& c : cases)
    {
        RowScope row(0);
        row->nDescFunc = static_cast<std::uint8_t>(c.function);
        row->nDescVal = static_cast<std::uint8_t>(c.position);
        row->wDescStrPos = row->wDescStrNeg = c.text;
        row->wDescStr2 = 0, row->wDGrp = 0, row->nOp = 0, row->nValShift = 0;
        sAngle = c.angle;
        ItemTextSetTimeSource(c.angle < 0 ? NoAngle : FixedAngle);
        EXPECT_EQ(Lines({{0, c.value, c.layer}}, ITEM_TEXT_LINES, ITEM_TEXT_PROPERTIES_SIZE, owner_),
                  c.expected.empty() ? "" : c.expected + "\n")
            << "function " << c.function << " value " << c.value << " layer " << c.layer;
    }
    ItemTextSetTimeSource(nullptr);
}

// The set bonus lines by the members worn, for both add funcs, and the unit's full-set line of
// the item's set only. The bonus lists are made here: the sample's set rows carry none.
TEST_F(ItemPanels, ItemTextSetBonusAndActiveLines)
{
    Unit* blade = Make("lsd", 30, ITEM_QUALITY_SET);
    Unit* ward = Make("buc", 30, ITEM_QUALITY_SET);
    Unit* helm = Make("cap", 30, ITEM_QUALITY_SET);
    ASSERT_TRUE(blade && ward && helm);
    auto* row = const_cast<SetItemsRecord*>(ItemsGetSetItemRow(blade));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->wMember, 0) << "the blade is the set's first member";
    const std::uint8_t addFunc = row->nAddFunc;
    auto list = [](Unit* unit, std::uint32_t state, std::int32_t stat, std::int32_t value)
    {
        StatList* l = StatsAllocList(0, 0, 0, unit->unitType, unit->unitId);
        StatsSetState(l, state);
        StatsSetStatInList(l, stat, value, 0);
        StatsAddListToUnit(unit, l, 1);
        return l;
    };
    list(blade, 165, 0, 1);
    list(blade, 166, 0, 2);
    auto bonus = [&](std::uint8_t func)
    {
        row->nAddFunc = func;
        UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
        ItemTextSetBonusLines(owner_, blade, owner_, out, ITEM_TEXT_PROPERTIES_SIZE);
        return A(out);
    };
    for (auto [item, location] : {std::pair{blade, 4}, std::pair{helm, 1}})
    {
        ASSERT_EQ(InventoryPlaceAtBodyLoc(owner_->inventory, item, location), 1);
        item->mode = ITEM_MODE_WORN;
    }
    // Blade and helm (members 0 and 2): one list by count, the helm's own (166) by member.
    EXPECT_EQ(bonus(2), "+1 to Strength\n");
    EXPECT_EQ(bonus(1), "+2 to Strength\n");
    ASSERT_EQ(InventoryPlaceAtBodyLoc(owner_->inventory, ward, 5), 1);
    ward->mode = ITEM_MODE_WORN;
    EXPECT_EQ(bonus(2), "+1 to Strength\n+2 to Strength\n");
    EXPECT_EQ(bonus(1), "+1 to Strength\n+2 to Strength\n");
    EXPECT_EQ(bonus(0), "");
    row->nAddFunc = addFunc;

    // The full-set line: the first set list of this set, not another set's.
    list(owner_, 165, 71, row->wSet + 1);
    StatsSetStatInList(StatsGetModifierList(owner_, 165), 2, 9, 0);
    StatList* own = list(owner_, 167, 71, row->wSet);
    StatsSetStatInList(own, 2, 7, 0);
    UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
    ItemTextSetActiveLines(owner_, blade, owner_, out, ITEM_TEXT_PROPERTIES_SIZE);
    EXPECT_EQ(A(out), "+7 to Dexterity\n");
}

// A kind that wears out, made without durability, says it cannot; with durability it does not.
TEST_F(ItemPanels, ItemTextIndestructibleLine)
{
    Unit* sword = Make("lsd", 30, ITEM_QUALITY_NORMAL);
    ASSERT_NE(sword, nullptr);
    StatList* list = StatsAllocList(0, 0, 0, UNIT_ITEM, sword->unitId);
    StatsSetStatInList(list, 0, 5, 0);
    auto lines = [&]
    {
        UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
        ItemTextListLines(sword, owner_, list, out, ITEM_TEXT_PROPERTIES_SIZE, false, ITEM_TEXT_LINES);
        return A(out);
    };
    ASSERT_GT(StatsGetUnitStat(sword, 73, 0), 0);
    EXPECT_EQ(lines(), "+5 to Strength\n");
    StatsSetUnitStat(sword, 73, 0, 0);
    EXPECT_EQ(lines(), "+5 to Strength\nIndestructible\n");
    StatsFreeList(list);
}

// A magic item's own properties (its state-0 list) are what its property lines show.
TEST_F(ItemPanels, ItemTextShowsAMagicItemsOwnProperties)
{
    Unit* ring = Make("rin", 30, ITEM_QUALITY_MAGIC);
    ASSERT_NE(ring, nullptr);
    StatList* own = StatsGetModifierListByStateAndFlags(ring, 0, 64);
    ASSERT_NE(own, nullptr) << "a magic ring carries its affixes' list";
    UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
    ItemTextAppendProperties(ring, owner_, out, ITEM_TEXT_PROPERTIES_SIZE, ITEM_TEXT_LINES, nullptr);
    UChar expected[ITEM_TEXT_PROPERTIES_SIZE] = {};
    ItemTextListLines(ring, owner_, own, expected, ITEM_TEXT_PROPERTIES_SIZE, true, ITEM_TEXT_LINES);
    EXPECT_NE(A(out), "");
    EXPECT_EQ(A(out), A(expected));
}
