// The property lines of stats: each description function on a stat row set up for the case,
// the damage groups and the description groups, and the limit a long list must keep.
#include "item_panels_fixture.h"

#include "gameui/items/item_text.h"
#include "model/stats/stat_list.h"
#include "tables/items/item_stats.h"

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
                  int mode = ITEM_TEXT_LINES, std::size_t size = ITEM_TEXT_PROPERTIES_SIZE)
{
    StatList* list = StatsAllocList(0, 0, 0, 0, 0);
    for (const auto& [stat, value, layer] : stats)
        StatsSetStatInList(list, stat, value, layer);
    std::vector<UChar> out(size + 4, 0x7777);
    out[0] = 0;
    ItemTextListLines(nullptr, nullptr, list, out.data(), size, false, mode);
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
