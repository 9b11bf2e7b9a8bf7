// The text box: wrapping at the last space or mid-word, continuation lines, the view that
// follows only a bar at its maximum, selection clicks, keys, columns and the credits roll.
#include <string>

#include "ui/ui_controls.h"
#include "ui_fixture.h"

namespace
{
std::string Cell(UiTextBox* b, int line) { return UiAscii(VrWinTextBoxGetCellText(b, line, 0)); }
} // namespace

using TextBoxTest = UiWindowTest;

TEST_F(TextBoxTest, LongLinesBreakAtTheLastSpaceElseMidWord)
{
    UiTextBox* b = VrWinTextBoxCreate(0, 400, 124, 300, 2, 2, nullptr, nullptr, 0, nullptr, nullptr);
    // The box is 124 wide with a margin of 2 on both sides.
    const int avail = 120;
    VrWinTextBoxAddAsciiLine(b, "the quick brown fox jumps over the lazy dog");
    ASSERT_GT(VrWinTextBoxGetLineCount(b), 1);
    std::string joined;
    for (int i = 0; i < VrWinTextBoxGetLineCount(b); ++i)
    {
        const std::string line = Cell(b, i);
        std::vector<UChar> u(line.begin(), line.end());
        u.push_back(0);
        EXPECT_LT(VrWinFontGetTextWidth(u.data()), avail) << line;
        EXPECT_NE(line.front(), ' ') << "the space starts the rest and is skipped";
        // Puts one space back for each break. The sentence comes out whole only if each break fell
        // on a space and dropped just that one.
        joined += (i ? " " : "") + line;
    }
    EXPECT_EQ(joined, "the quick brown fox jumps over the lazy dog") << "broken only at spaces";

    VrWinTextBoxClear(b);
    VrWinTextBoxAddAsciiLine(b, std::string(80, 'm').c_str());
    ASSERT_GT(VrWinTextBoxGetLineCount(b), 1);
    std::size_t total = 0;
    for (int i = 0; i < VrWinTextBoxGetLineCount(b); ++i)
        total += Cell(b, i).size();
    EXPECT_EQ(total, 80u) << "a word without spaces breaks mid-word, nothing lost";

    // A box narrower than a glyph: one character a line, however long the text.
    UiTextBox* narrow = VrWinTextBoxCreate(0, 400, 8, 300, 2, 2, nullptr, nullptr, 0, nullptr, nullptr);
    VrWinTextBoxAddAsciiLine(narrow, std::string(1000, 'W').c_str());
    EXPECT_EQ(VrWinTextBoxGetLineCount(narrow), 1000);

    VrWinTextBoxClear(b);
    const std::vector<UChar> text = U("one two three four five six seven eight nine ten");
    // The 4 is the indent of continuation lines, in spaces; the first line does not get it.
    VrWinTextBoxAddLine(b, text.data(), 4, 0, 1);
    ASSERT_GT(VrWinTextBoxGetLineCount(b), 1);
    EXPECT_NE(Cell(b, 0).substr(0, 4), "    ");
    for (int i = 1; i < VrWinTextBoxGetLineCount(b); ++i)
        EXPECT_EQ(Cell(b, i).substr(0, 4), "    ") << "continuation lines are indented";
}

TEST_F(TextBoxTest, TheViewFollowsOnlyABarAtItsMaximum)
{
    UiTextBox* b =
        VrWinTextBoxCreate(50, 400, 200, 100, 2, 2, nullptr, nullptr, TEXT_SCROLL_BAR, nullptr, nullptr);
    const int visible = VrWinTextBoxGetVisibleLines(b);
    for (int i = 0; i < visible + 5; ++i)
        VrWinTextBoxAddAsciiLine(b, "x");
    EXPECT_EQ(VrWinTextBoxGetTopLine(b), 5);
    EXPECT_EQ(b->bar->maximum, 5);
    VrWinScrollBarSetPos(b->bar, 1);
    VrWinTextBoxSetTopLine(b, 1);
    VrWinTextBoxAddAsciiLine(b, "y");
    EXPECT_EQ(VrWinTextBoxGetTopLine(b), 1) << "a bar dragged up keeps the view";
    EXPECT_EQ(b->bar->maximum, 6);
    // Here the bar is not set separately. That the view follows the next line shows that setting
    // the top line moved the bar to its maximum as well.
    VrWinTextBoxSetTopLine(b, 6);
    VrWinTextBoxAddAsciiLine(b, "z");
    EXPECT_EQ(VrWinTextBoxGetTopLine(b), 7) << "at the bottom it follows";
    EXPECT_EQ(b->bar->position, 7);
}

TEST_F(TextBoxTest, ClicksSelectALineOrNoneBelowTheLast)
{
    // The same clicks run with and without TEXT_CLICK_BELOW_LAST. Below the three lines, the plain
    // box drops its selection (-1) and the other picks the last line, index 2.
    for (auto [flags, below] : {std::pair<std::uint32_t, int>{TEXT_SELECTABLE, -1},
                                std::pair<std::uint32_t, int>{TEXT_SELECTABLE | TEXT_CLICK_BELOW_LAST, 2}})
    {
        UiTextBox* b = VrWinTextBoxCreate(0, 300, 200, 200, 0, 0, nullptr, nullptr, flags, nullptr, nullptr);
        for (const char* t : {"a", "b", "c"})
            VrWinTextBoxAddAsciiLine(b, t);
        const int lh = VrWinTextBoxGetLineHeight(b);
        UiMouse(WM_LBUTTONDOWN, 10, 100 + lh + 1);
        EXPECT_EQ(VrWinTextBoxGetSelection(b), 1);
        EXPECT_EQ(UiAscii(VrWinTextBoxGetSelectedText(b)), "b");
        UiMouse(WM_LBUTTONDOWN, 10, 100 + 5 * lh);
        EXPECT_EQ(VrWinTextBoxGetSelection(b), below);
        UiMouse(WM_LBUTTONUP, 0, 0);
        // The box is removed before the next round, which puts its own in the same place.
        // VrWinControlDestroy takes the address of a pointer, hence the local variable.
        UiControl* c = &b->header;
        VrWinControlDestroy(&c);
    }
}

TEST_F(TextBoxTest, KeysMoveTheSelectionAndKeepItShown)
{
    UiTextBox* b = VrWinTextBoxCreate(0, 300, 200, 100, 0, 0, nullptr, nullptr, TEXT_SELECTABLE, nullptr, nullptr);
    for (int i = 0; i < 12; ++i)
        VrWinTextBoxAddAsciiLine(b, std::to_string(i).c_str());
    // Adding lines lets the view follow to the bottom, so it is brought back to the top before the
    // keys are tried.
    VrWinTextBoxSetTopLine(b, 0);
    VrWinTextBoxSetSelection(b, 0);
    const int v = VrWinTextBoxGetVisibleLines(b);
    for (int i = 0; i < v; ++i)
        UiKey(0x28);
    EXPECT_EQ(VrWinTextBoxGetSelection(b), v);
    EXPECT_EQ(VrWinTextBoxGetTopLine(b), 1);
    UiKey(0x23); // End
    // The last full view of twelve lines starts at 12 - v.
    EXPECT_EQ(VrWinTextBoxGetTopLine(b), 12 - v);
    UiKey(0x24); // Home
    EXPECT_EQ(VrWinTextBoxGetTopLine(b), 0);
}

TEST_F(TextBoxTest, CreditsRollTwoPixelsADrawAndDropTheTopLine)
{
    UiTextBox* b = VrWinTextBoxCreate(0, 300, 200, 200, 0, 0, nullptr, nullptr, TEXT_CREDITS, nullptr, nullptr);
    for (const char* t : {"first", "second", "third"})
        VrWinTextBoxAddAsciiLine(b, t);
    const int lh = VrWinTextBoxGetLineHeight(b);
    int draws = 0;
    // The limit on draws ends the loop should the roll ever stand still.
    while (b->shownLine == b->firstLine && draws < 1000)
    {
        VrWinDrawAll();
        ++draws;
        if (b->shownLine == b->firstLine)
        {
            EXPECT_EQ(b->offset, -2 * draws);
        }
    }
    // The line is dropped by the draw that would move it further than its height. With a height of
    // 16, eight draws reach -16 and the ninth drops it; with 15, seven reach -14 and the eighth
    // drops it.
    EXPECT_EQ(draws, lh / 2 + 1);
    // The next line starts from offset 0; the pixels moved past the old line's height are not
    // carried over.
    EXPECT_EQ(b->offset, 0);
    EXPECT_EQ(Cell(b, 1), UiAscii(b->shownLine->cells[0]));
    EXPECT_EQ(VrWinTextBoxGetTopLine(b), 1);
}

TEST_F(TextBoxTest, TwoColumnsTurnWrappingOff)
{
    UiTextBox* b = VrWinTextBoxCreate(0, 300, 60, 200, 0, 0, nullptr, nullptr, 0, nullptr, nullptr);
    VrWinTextBoxSetColumnCount(b, 2);
    EXPECT_TRUE(b->flags & TEXT_NO_WRAP);
    // A box 60 pixels wide would break this text if wrapping were still on, so a line count of 1
    // proves the flag takes effect.
    VrWinTextBoxAddAsciiLine(b, "a line much wider than sixty pixels");
    EXPECT_EQ(VrWinTextBoxGetLineCount(b), 1);
    const std::vector<UChar> second = U("col");
    VrWinTextBoxSetCell(b, second.data(), 0, 1);
    EXPECT_EQ(UiAscii(VrWinTextBoxGetCellText(b, 0, 1)), "col");
}
