// The list box widget and the message log that shows the history in one, over the sample
// fonts and the slider art.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameui/widgets/dialog_box.h"
#include "gameui/gameui_fixture.h"
#include "gameui/widgets/list_box.h"
#include "gameui/text/message_lines.h"
#include "gameui/text/message_log.h"
#include "lang/string_table.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
std::vector<UChar> sWide(const std::string& s)
{
    std::vector<UChar> w(s.size() + 1);
    UnicodeFromAscii(w.data(), s.c_str(), w.size());
    return w;
}
std::string sNarrow(const UChar* t)
{
    char out[2048] = {};
    if (t)
        UnicodeToAscii(out, t, sizeof out);
    return out;
}
int sChosen;
void sChoose() { ++sChosen; }
// A list at (100, 50) of 300 x 200: rows of one line are 14 + 6 pixels, nine of them fit.
struct ListCase
{
    ListBoxImplementation list{100, 50, 300, 200, 6, 0, 1, sChoose, false};
    void Fill(int n, int lines = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            std::vector<std::vector<UChar>> keep;
            const UChar* row[LIST_ROW_LINES] = {};
            for (int j = 0; j < lines; ++j)
            {
                keep.push_back(sWide("row " + std::to_string(i) + " line " + std::to_string(j)));
                row[j] = keep.back().data();
            }
            list.AddRow(row, static_cast<std::uint32_t>(100 + i), 2, false, LIST_OWN_FONT);
        }
    }
};
ZMsgParams sAt(UINT message, int x, int y, WPARAM w = 0)
{
    return ZMsgParams{nullptr, message, w, MAKELPARAM(x, y), 0, 0, 0};
}
} // namespace

class ListBoxWidget : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData());
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
        sChosen = 0;
    }
    void TearDown() override
    {
        DialogShutdown();
        TextFreeAllMessages();
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
};

TEST_F(ListBoxWidget, RowsAndTheirBounds)
{
    ListCase c;
    EXPECT_EQ(c.list.GetSelection(), -1);
    c.Fill(129);
    EXPECT_EQ(c.list.GetRowCount(), LIST_ROWS_MAX) << "the 129th row is ignored";
    EXPECT_EQ(c.list.GetSelection(), 0);
    EXPECT_EQ(c.list.GetRowData(127), 227u);
    // A long line is drawn cut at its end and kept whole.
    ListCase wide;
    const auto text = sWide(std::string(200, 'M'));
    const UChar* row[LIST_ROW_LINES] = {text.data()};
    wide.list.AddRow(row, 0, 0, true, LIST_OWN_FONT);
    const auto shown = wide.list.ShownLine(0, 0);
    EXPECT_LT(UnicodeLength(shown.data()), 200u);
    VrWinFontSetCurrent(1);
    EXPECT_LE(VrWinFontGetTextWidth(shown.data()), 300 - 50);
    EXPECT_EQ(UnicodeLength(wide.list.Line(0, 0)), 200u);
}

TEST_F(ListBoxWidget, ClearAndAShorterRefillStayWithinTheRows)
{
    ListCase c;
    c.Fill(40);
    ZMsgParams none{};
    for (int i = 0; i < 35; ++i)
        c.list.OnArrowDown(&none);
    EXPECT_EQ(c.list.GetSelection(), 35);
    EXPECT_GT(c.list.FirstRow(), 20);
    c.list.Clear();
    c.Fill(5);
    EXPECT_EQ(c.list.GetSelection(), 4);
    EXPECT_LE(c.list.FirstRow(), 4);
    c.list.Draw();
    c.list.Draw();
    ZMsgParams enter{nullptr, WM_CHAR, 13, 0, 0, 0, 0};
    EXPECT_EQ(c.list.OnChar(&enter), 1);
    EXPECT_EQ(sChosen, 1);
    EXPECT_EQ(c.list.GetRowData(c.list.GetSelection()), 104u) << "the chosen row is one that is present";
    c.list.Clear();
    EXPECT_EQ(c.list.GetSelection(), -1);
    EXPECT_EQ(c.list.OnChar(&enter), 1);
    EXPECT_EQ(sChosen, 1) << "nothing to choose";
}

TEST_F(ListBoxWidget, ScrollingTextWithoutOnChoose)
{
    ListBoxImplementation list(100, 50, 300, 200, 6, 0, 1, nullptr, false);
    for (int i = 0; i < 30; ++i)
    {
        const auto t = sWide("line " + std::to_string(i));
        const UChar* row[LIST_ROW_LINES] = {t.data()};
        list.AddRow(row, 0, 0, true, LIST_OWN_FONT);
    }
    ZMsgParams none{};
    const int visible = list.VisibleRows();
    EXPECT_EQ(visible, 8);
    list.OnArrowDown(&none);
    EXPECT_EQ(list.GetSelection(), visible);
    EXPECT_EQ(list.FirstRow(), 1) << "the text scrolls by a row";
    list.OnArrowUp(&none);
    EXPECT_EQ(list.FirstRow(), 0);
    ZMsgParams enter{nullptr, WM_CHAR, 13, 0, 0, 0, 0};
    EXPECT_EQ(list.OnChar(&enter), 0) << "no selection to choose";
}

TEST_F(ListBoxWidget, EnterAndClicksChooseOnlyTheirRow)
{
    ListCase c;
    c.Fill(3);
    ZMsgParams enter{nullptr, WM_CHAR, 13, 0, 0, 0, 0};
    c.list.OnChar(&enter);
    c.list.Draw();
    c.list.OnChar(&enter);
    EXPECT_EQ(sChosen, 0) << "before the second draw";
    c.list.Draw();
    c.list.OnChar(&enter);
    EXPECT_EQ(sChosen, 1);
    // Row i spans y 62 + 20 i to 76 + 20 i.
    auto down = sAt(WM_LBUTTONDOWN, 200, 70), up = sAt(WM_LBUTTONUP, 200, 90);
    EXPECT_EQ(c.list.OnMouseDown(&down), 1);
    EXPECT_EQ(c.list.OnMouseUp(&up), 0);
    EXPECT_EQ(sChosen, 1) << "pressed on one row, released on another";
    auto upSame = sAt(WM_LBUTTONUP, 200, 70);
    c.list.OnMouseDown(&down);
    EXPECT_EQ(c.list.OnMouseUp(&upSame), 1);
    EXPECT_EQ(sChosen, 2);
    EXPECT_EQ(c.list.GetSelection(), 0);
    auto outside = sAt(WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(c.list.OnMouseDown(&outside), 0);
}

TEST_F(ListBoxWidget, ThumbAndPaging)
{
    ListCase few;
    few.Fill(3);
    int start = 0, end = 0;
    few.list.Thumb(&start, &end);
    EXPECT_EQ(start, -1) << "no thumb with rows that all fit";
    // A click on the track does nothing then.
    auto press = sAt(WM_LBUTTONDOWN, 100 + 300 - 10, 150), release = sAt(WM_LBUTTONUP, 100 + 300 - 10, 150);
    few.list.OnMouseDown(&press);
    few.list.OnMouseUp(&release);
    EXPECT_EQ(few.list.GetSelection(), 0);

    ListCase many;
    many.Fill(40);
    many.list.Thumb(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_GT(end, 0);
    // Below the thumb: a page down.
    many.list.OnMouseDown(&press);
    many.list.OnMouseUp(&release);
    EXPECT_EQ(many.list.GetSelection(), many.list.VisibleRows());
    EXPECT_EQ(many.list.FirstRow(), many.list.VisibleRows());
    // One wheel notch back up.
    ZMsgParams wheel{nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(120 << 16), 0, 0, 0, 0};
    EXPECT_EQ(many.list.OnMouseWheel(&wheel), 1);
    EXPECT_EQ(many.list.GetSelection(), many.list.FirstRow());
}

class MessageLog : public ListBoxWidget
{
  protected:
    void SetUp() override
    {
        ListBoxWidget::SetUp();
        MessageLogInstall();
    }
    void TearDown() override
    {
        TextCloseLog();
        TextSetHistoryObserver(nullptr);
        ListBoxWidget::TearDown();
    }
};

TEST_F(MessageLog, ListsTheHistoryNewestFirst)
{
    for (const char* s : {"first", "second"})
        TextAddMessage(sWide(s).data(), 1);
    ASSERT_EQ(SetPanelState(PANEL_MESSAGE_LOG, PANEL_OPEN, 0), 1u);
    ASSERT_EQ(DialogGetOpenCount(), 1);
    ListBoxWrapper* list = TextGetLogList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(sNarrow(list->Implementation()->Line(0, 0)), "second");
    EXPECT_EQ(DialogGetSelected(DialogGetTop()), -1);
    EXPECT_EQ(sNarrow(DialogGetTop()->entries[0].text), "Message Log");
    // A message while the log is open refills it.
    TextAddMessage(sWide("third").data(), 1);
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(sNarrow(list->Implementation()->Line(0, 0)), "third");
    // Escape (after the dialog's delays) closes the panel and its dialog.
    ClockAdvance(DIALOG_INPUT_DELAY_MS);
    for (int i = 0; i < 5; ++i)
        DialogDraw(DialogGetTop());
    Press(27);
    EXPECT_EQ(GetPanelState(PANEL_MESSAGE_LOG), 0u);
    EXPECT_EQ(DialogGetOpenCount(), 0);
    EXPECT_EQ(TextGetLogList(), nullptr);
}
