// The ground items' name labels: labels on one spot pushed 3 pixels apart, the left half only
// with the inventory open, no 33rd label, the item under the cursor hovered, and a host's long
// name cut inside the record without splitting a colour code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/game/select.h"
#include "gameui/gameui_fixture.h"
#include "gameui/items/ground_labels.h"

namespace
{
// Six pixels a character; a colour code (its lead and two more) takes none, as in the fonts.
void sMeasure(const UChar* text, int* w, int* h)
{
    int n = 0;
    for (std::size_t i = 0; text[i]; ++i)
        if (text[i] == 0xFF)
            i += text[i + 1] && text[i + 2] ? 2 : 0;
        else
            ++n;
    *w = n * 6;
    *h = 12;
}

class ItemLabels : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        UiSetScreenSize(800, 600);
        GroundLabelsSetMeasure(sMeasure);
        // Only a player hovers, and only items lying on the ground.
        SetPlayerUnit(CUnitCreateSimple(900, 0, 10, 10, "Me"));
    }
    void TearDown() override
    {
        GroundLabelsSetMeasure(nullptr);
        SelectClearHoverUnit();
        CUnitFreeAllUnits();
        GameUiTest::TearDown();
    }
    GroundLabelCandidate Item(std::uint32_t id, std::int32_t x, std::int32_t y, const UChar* name)
    {
        GroundLabelCandidate c;
        c.item = CUnitCreate(id, 0, 10, 10, CUNIT_ITEM, 0);
        if (c.item)
            c.item->mode = 3;
        c.x = x, c.y = y;
        c.label.quality = 2;
        c.label.name = name;
        return c;
    }
    static std::vector<GroundLabel> Labels()
    {
        int n = 0;
        const GroundLabel* l = GroundLabelsGet(&n);
        return {l, l + n};
    }
};

const UChar kRing[] = {'R', 'i', 'n', 'g', 0};
} // namespace

TEST_F(ItemLabels, LabelsOnOneSpotAndTheViewSplit)
{
    const GroundLabelCandidate two[] = {Item(1, 300, 200, kRing), Item(2, 300, 200, kRing)};
    ASSERT_NE(two[0].item, nullptr);
    ASSERT_EQ(GroundLabelsLayout(two, 2, 0, -1, -1, 7), 2);
    const auto l = Labels();
    EXPECT_EQ(l[0].bottom, 200);
    EXPECT_EQ(l[0].top, 200 + 4 - 12);
    EXPECT_EQ(l[0].right - l[0].left, 4 * 6 + 8);
    EXPECT_EQ(l[1].bottom, l[0].top - 3) << "the second sits just above the first";
    EXPECT_EQ(l[1].bottom - l[1].top, l[0].bottom - l[0].top);

    // With the inventory open only the left half, up to 32 pixels short of its middle.
    const GroundLabelCandidate split[] = {Item(3, 100, 200, kRing), Item(4, 400 - 20, 200, kRing),
                                          Item(5, 600, 200, kRing)};
    ASSERT_EQ(GroundLabelsLayout(split, 3, 1, -1, -1, 7), 1);
    EXPECT_EQ(Labels()[0].item, split[0].item);
    ASSERT_EQ(GroundLabelsLayout(split, 3, 2, -1, -1, 7), 1);
    EXPECT_EQ(Labels()[0].item, split[2].item);
    // Off the screen's rows: above -8 or below the bottom 16 pixels.
    const GroundLabelCandidate rows[] = {Item(6, 300, -9, kRing), Item(7, 300, 600 - 15, kRing)};
    EXPECT_EQ(GroundLabelsLayout(rows, 2, 0, -1, -1, 7), 0);
}

TEST_F(ItemLabels, NoThirtyThirdLabelAndTheHoveredItem)
{
    std::vector<GroundLabelCandidate> many;
    for (std::uint32_t i = 0; i < 40; ++i)
        many.push_back(Item(10 + i, 60 + static_cast<std::int32_t>(i % 8) * 90,
                            60 + static_cast<std::int32_t>(i / 8) * 60, kRing));
    EXPECT_EQ(GroundLabelsLayout(many.data(), 40, 0, -1, -1, 7), GROUND_LABELS_MAX);

    // The cursor on the second label hovers its item in the highlight; off every label, nothing.
    const GroundLabelCandidate two[] = {Item(60, 200, 300, kRing), Item(61, 500, 300, kRing)};
    ASSERT_EQ(GroundLabelsLayout(two, 2, 0, 500, 302, 7), 2);
    EXPECT_EQ(SelectGetHoverUnit(), two[1].item);
    EXPECT_EQ(Labels()[1].boxMode, 5);
    EXPECT_EQ(Labels()[1].boxColour, 7);
    EXPECT_EQ(Labels()[0].boxMode, 1);
    GroundLabelsLayout(two, 2, 0, 10, 10, 7);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr);
}

TEST_F(ItemLabels, BoxesStayOnTheScreen)
{
    struct Case
    {
        std::int32_t left, top, right, bottom, wantLeft, wantTop, wantRight, wantBottom;
    } cases[] = {
        {-10, 100, 30, 112, 0, 100, 40, 112},     // pushed right of the left edge
        {100, 2, 140, 14, 100, 6, 140, 18},       // below the top 6 rows
        {790, 100, 830, 112, 759, 100, 799, 112}, // inside the right edge
        {100, 550, 140, 562, 100, 540, 140, 552}, // above the control panel
    };
    for (const Case& c : cases)
    {
        std::int32_t l = c.left, t = c.top, r = c.right, b = c.bottom;
        GroundLabelsLayout(nullptr, 0, 0, -1, -1, 7); // nothing placed yet
        EXPECT_TRUE(ShowItemsNudgeLabel(&l, &t, &r, &b, 0, 800, 0));
        EXPECT_EQ(std::vector<std::int32_t>({l, t, r, b}),
                  std::vector<std::int32_t>({c.wantLeft, c.wantTop, c.wantRight, c.wantBottom}));
    }
}

TEST_F(ItemLabels, ALongNameIsCutWithoutSplittingAColourCode)
{
    // The label's own colour code takes 3 characters; the name's code falls on the cut.
    for (std::size_t lead : {122u, 123u, 124u, 125u})
    {
        std::vector<UChar> name(lead, 'a');
        name.insert(name.end(), {0xFF, 'c', '1'});
        name.insert(name.end(), 150, 'b');
        name.push_back(0);
        const GroundLabelCandidate one[] = {Item(70, 300, 300, name.data())};
        ASSERT_EQ(GroundLabelsLayout(one, 1, 0, -1, -1, 7), 1);
        const GroundLabel l = Labels()[0];
        const std::size_t n = UnicodeLength(l.text);
        EXPECT_LE(n, 127u);
        ASSERT_GE(n, 2u);
        EXPECT_NE(l.text[n - 1], 0xFF) << lead;
        EXPECT_NE(l.text[n - 2], 0xFF) << lead;
    }
}
