// Lists, scroll bars and the account list: steps, wrap-around focus, double clicks and
// hotkeys, the thumb's geometry, page steps and the right-click the bar swallows.
#include <string>

#include "base/archive/archive.h"
#include "lang/string_table.h"
#include "platform/clock.h"
#include "ui/ui_controls.h"
#include "support/temp_dir.h"
#include "tbl_writer.h"
#include "ui_fixture.h"
#include "host_path.h"
#include "zoq_writer.h"

namespace
{
// Counts handler calls. It is static and outlives a test, so SetUp sets it back to zero.
int sFired;
int sCount(ZMsgParams*) { return ++sFired; }

// String ids that exist in the sample tables (any text will do).
std::uint16_t SomeIds(std::uint16_t* ids, int n)
{
    // Collects up to n ids whose text is present, not empty and under 40 characters. It may find
    // fewer; entries past the returned count are left as they were.
    int found = 0;
    for (std::uint16_t id = 1; id < 5000 && found < n; ++id)
        if (const UChar* t = StringTableGet(id); t && t[0] && UnicodeLength(t) < 40)
            ids[found++] = id;
    return static_cast<std::uint16_t>(found);
}
} // namespace

class ListTest : public UiWindowTest
{
  protected:
    void SetUp() override
    {
        UiWindowTest::SetUp();
        sFired = 0;
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    }
    // Undoes SetUp in reverse: the window fixture goes first, while the strings its controls were
    // built from are still loaded.
    void TearDown() override
    {
        UiWindowTest::TearDown();
        StringTableUnload();
    }
};

TEST_F(ListTest, StepsFocusWrapsAndASecondClickActivates)
{
    std::uint16_t ids[10];
    const int found = SomeIds(ids, 10);
    ASSERT_GT(found, 0) << "the sample string tables";
    // Ten rows are filled and the eleventh stays zero. No count is passed to the list, so that
    // zero row marks the end.
    UiListRow rows[11] = {};
    // The modulo repeats ids when the tables gave fewer than ten.
    for (int i = 0; i < 10; ++i)
        rows[i] = {ids[i % found], 0, 0, sCount};
    rows[3].hotkey = 'q';
    rows[4].keyCode = 0x48; // H
    const std::int32_t font = 1;
    UiList* l = VrWinListCreate(100, 300, 200, 200, rows, &font);
    // An entry is 24 pixels high. A list 200 high holds eight whole ones (192 pixels), so the last
    // visible index is 7.
    EXPECT_EQ(l->step + 2 * l->quarter, 24u);
    EXPECT_EQ(l->lastVisible, 7);
    EXPECT_EQ(l->count, 10u);

    UiKey(0x26); // Up from the first
    EXPECT_EQ(l->focusedIndex, 9);
    // With eight entries in view, showing entry 9 takes a scroll of 2: entries 2 to 9.
    EXPECT_EQ(l->scroll, 2) << "the last entry scrolled into view";
    UiKey(0x28);
    EXPECT_EQ(l->focusedIndex, 0);
    EXPECT_EQ(l->scroll, 0);

    ClockSetManual(50000);
    VrWinDrawAll();                         // lays out the entries' hit rectangles
    // A control's y is its bottom edge, so the list's top is 300 - 200 = 100. The second entry
    // covers 124 to 148, and the click lands at 136.
    const int y1 = 300 - 200 + 24 + 24 / 2; // inside the second entry
    UiClick(200, y1);
    EXPECT_EQ(l->focused, l->first->next);
    EXPECT_EQ(sFired, 0) << "one click only focuses";
    // The second click comes 299 ms after the first and activates the entry; the third, a full
    // second later, counts as a new first click.
    ClockAdvance(299);
    UiClick(200, y1);
    EXPECT_EQ(sFired, 1);
    ClockAdvance(1000);
    UiClick(200, y1);
    EXPECT_EQ(sFired, 1) << "too late for a double click";
    ClockSetReal();

    UiChar('q');
    EXPECT_EQ(sFired, 2) << "the hotkey character";
    UiKey(0x48);
    EXPECT_EQ(sFired, 3) << "the key code";
}

TEST_F(ListTest, ScrollBarThumbPageStepsArrowsAndClicks)
{
    UiScrollBar* bar = VrWinScrollBarCreate(300, 400, 10, 100, nullptr, nullptr);
    VrWinScrollBarSetMax(bar, 10);
    const int top = 400 - 100;
    // Thumb at position * 70 / 10 + 10 from the top: 7 pixels a step.
    struct Click
    {
        int position; // before
        int ly;       // from the top
        int after;
    };
    // At position 3 the thumb starts at 3 * 70 / 10 + 10 = 31, and the clicks at 5 and 95 hit the
    // arrows. At position 5 it starts at 45: a click at 20 lies above it and steps back, one at 50
    // hits it. Positions 0 and 10 show that the arrows stop at the ends.
    for (const Click c : {Click{0, 5, 0}, Click{3, 5, 2}, Click{3, 95, 4}, Click{10, 95, 10}, Click{0, 60, 1},
                          Click{5, 20, 4}, Click{5, 50, 5} /* on the thumb: a drag starts */})
    {
        VrWinScrollBarSetPos(bar, c.position);
        UiMouse(WM_LBUTTONDOWN, 305, top + c.ly);
        EXPECT_EQ(VrWinScrollBarGetPos(bar), c.after) << c.position << " at " << c.ly;
        // The release ends the press or drag, so the next case starts fresh.
        UiMouse(WM_LBUTTONUP, 305, top + c.ly);
    }
    VrWinScrollBarSetPos(bar, 1);
    static int behind;
    behind = 0;
    // Covers exactly the same rectangle as the bar, so a right-click the bar let through would be
    // counted here.
    UiControl* under = VrWinControlNew(sizeof(UiControl), UI_KIND_IMAGE, 300, 400, 10, 100);
    under->mouseDown = [](ZMsgParams*) { return ++behind; };
    UiMouse(WM_RBUTTONDOWN, 305, top + 95);
    EXPECT_EQ(VrWinScrollBarGetPos(bar), 1) << "a right-click moves nothing";
    EXPECT_EQ(behind, 0) << "and is swallowed";
    UiMouse(WM_RBUTTONUP, 305, top + 95);
}

TEST_F(ListTest, TheWheelStepsTheBarOnceAMessageAndMovesItsTextBox)
{
    UiTextBox* box =
        VrWinTextBoxCreate(50, 400, 200, 100, 2, 2, nullptr, nullptr, TEXT_SCROLL_BAR, nullptr, nullptr);
    for (int i = 0; i < 20; ++i)
        VrWinTextBoxAddAsciiLine(box, ("line " + std::to_string(i)).c_str());
    ASSERT_NE(box->bar, nullptr);
    const int top = VrWinTextBoxGetTopLine(box);
    EXPECT_EQ(top, box->bar->maximum) << "the view followed to the bottom";
    // Puts the pointer over the box first, because the wheel message below carries no position of
    // its own.
    UiMouse(WM_MOUSEMOVE, 100, 350);
    // The wheel distance sits in the high word and one notch is 120, so 360 stands for three
    // notches.
    VrWinWindowProc(VrWinGetMainWindow(), WM_MOUSEWHEEL, static_cast<WPARAM>(std::uint32_t(360) << 16), 0);
    EXPECT_EQ(VrWinTextBoxGetTopLine(box), top - 1) << "three notches, one step";
    UiMouse(WM_LBUTTONUP, 100, 350);
}

TEST_F(ListTest, AccountGridRowsOfSixAndAnEmptyCellClearsTheSelection)
{
    UiAccountList* a = VrWinAccountListCreate(0, 200, 720, 100, 0, nullptr);
    for (int i = 0; i < 8; ++i)
        VrWinAccountListAdd(a, ("acct" + std::to_string(i)).c_str());
    const int top = 200 - 100;
    // Six columns across 720 pixels are 120 wide each. x = 10 is column 0, giving index 6 + 0 = 6;
    // x = 250 is column 2, giving index 8, one past the last item.
    UiMouse(WM_LBUTTONDOWN, 10, top + 18); // row 1, column 0: the seventh item
    ASSERT_NE(a->selected, nullptr);
    EXPECT_STREQ(a->selected->name, "acct6");
    UiMouse(WM_LBUTTONDOWN, 250, top + 18); // row 1, column 2: no ninth item
    EXPECT_EQ(a->selected, nullptr);
    UiMouse(WM_LBUTTONUP, 0, 0);
}

TEST_F(ListTest, AnEntryTextOf256CharactersOrMoreKeepsTheFirst255)
{
    // A patch string table of one 300-character text, in an archive above the sample set.
    TempDir dir;
    // The one 'z' at the end tells the two ways of shortening apart: keeping the end would put it
    // at index 254.
    std::vector<TblEntry> entries{{"Long", std::string(299, 'a') + "z"}};
    std::vector<std::uint8_t> table;
    std::string error;
    ASSERT_TRUE(TblBuild(entries, 0, &table, &error)) << error;
    const std::vector<ZoqWriterFile> files{{"data\\local\\lng\\eng\\patchstring.tbl", table}};
    const std::string path = dir.file("long.zoq");
    ASSERT_TRUE(ZoqWriteArchive(path.c_str(), files, ZoqWriterOptions{}, &error)) << error;
    HZARCHIVE archive = nullptr;
    ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100000, 0, &archive));
    // The tables were loaded in SetUp, before this archive was open, so they must be loaded again
    // to pick up its patch table.
    StringTableUnload();
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    ASSERT_EQ(UnicodeLength(StringTableGet(STRING_TABLE_PATCH_BASE)), 300u);

    UiListRow rows[2] = {{STRING_TABLE_PATCH_BASE, 0, 0, sCount}, {}};
    const std::int32_t font = 1;
    UiList* l = VrWinListCreate(100, 300, 200, 200, rows, &font);
    ASSERT_EQ(l->count, 1u);
    EXPECT_EQ(UnicodeLength(l->first->text), 255u);
    EXPECT_EQ(l->first->text[254], 'a') << "the first 255 characters, not the end";
    VrWinDrawAll();

    // Drops the long text, closes the archive and loads the sample tables again, so that TearDown
    // finds them loaded as usual.
    StringTableUnload();
    ZFileCloseArchive(archive);
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
}
