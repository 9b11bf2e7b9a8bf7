// The readable scrolls' panel: the bare scroll while the stone order is awaited, the symbols
// lighting 12 steps apart with one sound each, a second reading all at once, positions the
// server names past the five skipped, a bent event ignored, and the clicks that close it.
#include "item_panels_fixture.h"

#include "gameui/items/item_text_panel.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"

namespace
{
// The sound hook installed in SetUp is a lambda without captures, so it can reach nothing but
// static storage; the ids it is given collect here. The vector outlives a single case, which is
// why SetUp empties it.
std::vector<int> sSounds;

class ItemTextPanel : public ItemPanels
{
  protected:
    void SetUp() override
    {
        ItemPanels::SetUp();
        sSounds.clear();
        GameUiGetParts().playSound = [](int id) { sSounds.push_back(id); };
        TextItemTextReset();
    }
    void TearDown() override
    {
        // The hook comes out before the panels are reset, so closing them adds nothing to sSounds.
        GameUiGetParts().playSound = nullptr;
        PanelResetAll();
        ItemPanels::TearDown();
    }
    // Asks the panel for one frame and returns the draws it reports, 16 at most. This is more than
    // a query: the symbol clock starts with the first frame taken after the answer.
    static std::vector<ItemTextDraw> Frame()
    {
        ItemTextDraw d[16];
        const int n = TextItemTextFrame(d, 16);
        return {d, d + n};
    }
    static Bytes Event(std::uint8_t code, std::vector<std::uint16_t> order, std::size_t length = 15)
    {
        Bytes m(length, 0);
        m[0] = 0x50;
        m[1] = code;
        // A position takes two bytes, low byte first, from byte 3 on; byte 2 stays 0. The bound
        // drops a position whose high byte falls outside: at length 12 the fifth would need bytes
        // 11 and 12, so it is left out.
        for (std::size_t i = 0; i < order.size() && 4 + 2 * i < length; ++i)
            m[3 + 2 * i] = order[i] & 0xFF, m[4 + 2 * i] = order[i] >> 8;
        return m;
    }
};
} // namespace

TEST_F(ItemTextPanel, TheStoneOrderLightsTheSymbolsInTurn)
{
    Unit* scroll = Make("bkd", 1, ITEM_QUALITY_NORMAL);
    ASSERT_NE(scroll, nullptr);
    TextShowItemText(scroll, ItemsGetBaseRecord(scroll));
    EXPECT_NE(GetPanelStateFast(PANEL_ITEM_TEXT), 0u);
    EXPECT_TRUE(TextStoneOrderAwaited());
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x3E, std::uint8_t(scroll->unitId), std::uint8_t(scroll->unitId >> 8),
                              std::uint8_t(scroll->unitId >> 16), std::uint8_t(scroll->unitId >> 24)}));
    EXPECT_EQ(Frame().size(), 4u) << "the bare scroll before the answer";

    // A bent event changes nothing: another code, or a message cut before the fifth stone.
    TextOnStoneOrderEvent(Event(3, {0, 1, 2, 3, 4}).data(), 15);
    TextOnStoneOrderEvent(Event(4, {0, 1, 2, 3, 4}, 12).data(), 12);
    EXPECT_TRUE(TextStoneOrderAwaited());

    // Positions 5 and 7 name no stone: those two symbols are skipped, the rest light.
    TextOnStoneOrderEvent(Event(4, {2, 0, 7, 4, 5}).data(), 15);
    EXPECT_FALSE(TextStoneOrderAwaited());
    EXPECT_EQ(Frame().size(), 4u) << "the clock starts at the first frame with symbols";
    std::vector<int> firstLit(5, -1);
    // Five symbols 12 steps apart fall on steps 1, 13, 25, 37 and 49. Running on to 70 would
    // expose a sound that repeats after the last symbol.
    for (int step = 1; step <= 70; ++step)
    {
        ClockAdvance(51);
        const auto f = Frame();
        for (const ItemTextDraw& d : f)
            if (d.cel == 1 && firstLit[d.frame] < 0)
            {
                firstLit[d.frame] = step;
                EXPECT_EQ(d.mode, 0) << "a symbol starts dim";
            }
        if (step == 1)
        {
            ASSERT_EQ(f.size(), 6u);
            EXPECT_EQ(f[4].x, 148) << "symbol 0 at stone position 2";
            EXPECT_EQ(f[4].y, 310);
            EXPECT_EQ(f[5].cel, 2);
            EXPECT_EQ(f[5].frame, 1u);
            EXPECT_EQ(f[5].mode, 3);
        }
    }
    // Symbols 2 and 4 were given positions 7 and 5, so they stay at -1, yet their turns at steps
    // 25 and 49 still pass: symbol 3 lights at 37, not at 25.
    EXPECT_EQ(firstLit, (std::vector<int>{1, 13, -1, 37, -1}));
    EXPECT_EQ(sSounds, std::vector<int>(5, int(ITEM_TEXT_STONE_SOUND))) << "one sound per symbol, shown or not";

    // Read again: once the answer is back every symbol shows at once, in mode 5.
    TextShowItemText(scroll, ItemsGetBaseRecord(scroll)); // closes
    // The same call toggles the panel: the one before closed it, and this one opens it again and
    // waits for a new answer.
    TextShowItemText(scroll, ItemsGetBaseRecord(scroll));
    TextOnStoneOrderEvent(Event(4, {0, 1, 2, 3, 4}).data(), 15);
    ClockAdvance(51);
    int lit = 0;
    for (const ItemTextDraw& d : Frame())
        if (d.cel == 1)
        {
            ++lit;
            EXPECT_EQ(d.mode, 5);
        }
    EXPECT_EQ(lit, 5);
}

TEST_F(ItemTextPanel, ScrollsByCodeAndTheClicksThatClose)
{
    Unit* binding = Make("tr1", 1, ITEM_QUALITY_NORMAL);
    Unit* grove = Make("bks", 1, ITEM_QUALITY_NORMAL);
    Unit* potion = Make("hp1", 1, ITEM_QUALITY_NORMAL);
    ASSERT_TRUE(binding && grove && potion);
    struct Case
    {
        Unit* item;
        std::size_t draws;
    } cases[] = {{binding, 4}, {grove, 4}, {potion, 0}};
    // The reset at the end of a pass lets the next item start with no panel open.
    for (const Case& c : cases)
    {
        TextShowItemText(c.item, ItemsGetBaseRecord(c.item));
        EXPECT_FALSE(TextStoneOrderAwaited());
        EXPECT_EQ(Frame().size(), c.draws);
        PanelResetAll();
    }
    EXPECT_TRUE(Sent().empty()) << "only the deciphered scroll asks the server";

    TextShowItemText(binding, ItemsGetBaseRecord(binding));
    ASSERT_NE(GetPanelStateFast(PANEL_ITEM_TEXT), 0u);
    struct Click
    {
        std::int32_t x, y;
        bool closes;
    } clicks[] = {{400, 200, false}, {100, 480 - 48, false}, {100, 200, true}};
    // The click that closes must stay last in the table, since after it there is no open panel
    // left for another click to act on.
    for (const Click& c : clicks)
    {
        ZMsgParams p = Params(WM_LBUTTONDOWN, c.x, c.y);
        TextOnItemTextClick(&p);
        EXPECT_EQ(GetPanelStateFast(PANEL_ITEM_TEXT) == 0, c.closes) << c.x << "," << c.y;
        EXPECT_EQ(p.handled != 0, c.closes);
    }
}
