// Dialog boxes and the button widget on the panel manager's window, over the sample fonts and
// art: the input delays, selection moves, clicks, the clear key and the layout's bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameui/text/chat_line.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/gameui_fixture.h"
#include "gameui/widgets/ui_widget.h"
#include "lang/string_table.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
constexpr WPARAM VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                 VK_DOWN = 40;
int sActions[3];
int sCancels;
std::vector<int> sSounds;
std::vector<UChar> sWide(const std::string& s)
{
    std::vector<UChar> w(s.size() + 1);
    UnicodeFromAscii(w.data(), s.c_str(), w.size());
    return w;
}
int sAction0() { return ++sActions[0], 0; }
int sAction1() { return ++sActions[1], 0; }
int sAction2() { return ++sActions[2], 0; }
void sCancel()
{
    ++sCancels;
    DialogCloseTop();
}
LPARAM sAt(int x, int y) { return MAKELPARAM(x, y); }
} // namespace

class DialogBox : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData());
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
        DialogInit();
        sActions[0] = sActions[1] = sActions[2] = 0;
        sCancels = 0;
        sSounds.clear();
        GameUiGetParts().playSound = [](int s) { sSounds.push_back(s); };
    }
    void TearDown() override
    {
        DialogShutdown();
        SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0);
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
    // A dialog at (100, 100) of 300 x 200 with entries of height 20: a heading and the given
    // selectable ones; drawn five times and past its 80 ms unless told otherwise.
    Dialog* Open(int selectable, bool ready = true, bool keepOnClear = false, bool chatKeyPlain = false)
    {
        Dialog* d =
            DialogOpen(100, 100, sCancel, nullptr, false, false, false, 300, 200, keepOnClear, chatKeyPlain);
        DialogAddEntry(d, sWide("Heading").data(), 20, 0, 4, 1, nullptr, false);
        int (*actions[3])() = {sAction0, sAction1, sAction2};
        for (int i = 0; i < selectable; ++i)
            DialogAddEntry(d, sWide("Entry " + std::to_string(i)).data(), 20, 0, 0, 1, actions[i], true);
        if (ready)
        {
            ClockAdvance(DIALOG_INPUT_DELAY_MS);
            for (std::uint32_t i = 0; i < DIALOG_DRAWS_BEFORE_KEYS; ++i)
                DialogDraw(d);
        }
        return d;
    }
    // The centre line of entry i (1-based after the heading).
    static LPARAM EntryPoint(int i) { return sAt(250, 100 + 20 * (i + 1) - 3); }
};

TEST_F(DialogBox, OpeningAndDelays)
{
    EXPECT_EQ(DialogOpen(0, 0, nullptr, nullptr, false, false, false, 10, 10, false, false), nullptr);
    EXPECT_EQ(DialogGetOpenCount(), 0);
    // Enter is the chat key by default: a dialog takes it only with the chat key plain.
    Dialog* d = Open(2, false, false, true);
    EXPECT_EQ(DialogGetOpenCount(), 1);
    EXPECT_EQ(DialogGetSelected(d), 1) << "the first selectable entry";
    // A click within 80 ms is swallowed and changes nothing.
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, EntryPoint(2)));
    EXPECT_EQ(DialogGetSelected(d), 1);
    ClockAdvance(DIALOG_INPUT_DELAY_MS);
    // Enter before the fifth draw does nothing.
    for (int i = 0; i < 4; ++i)
        DialogDraw(d);
    EXPECT_TRUE(Press(VK_RETURN));
    EXPECT_EQ(sActions[0], 0);
    DialogDraw(d);
    Press(VK_RETURN);
    EXPECT_EQ(sActions[0], 1);
    Press(VK_ESCAPE);
    EXPECT_EQ(sCancels, 1);
    EXPECT_EQ(DialogGetOpenCount(), 0);
    EXPECT_FALSE(Press(VK_RETURN)) << "the table left the window";
    d = Open(2);
    Press(VK_RETURN);
    EXPECT_EQ(sActions[0], 1) << "Enter as the chat key runs nothing";
}

TEST_F(DialogBox, SelectionMoves)
{
    Dialog* one = Open(1);
    for (WPARAM key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT})
        Press(key);
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint32_t>(-120) << 16));
    EXPECT_EQ(DialogGetSelected(one), 1);
    EXPECT_TRUE(sSounds.empty());
    DialogCloseTop();

    Dialog* d = Open(3);
    Press(VK_DOWN);
    EXPECT_EQ(DialogGetSelected(d), 2);
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(DialogGetSelected(d), 1) << "wrapped past the heading";
    Press(VK_UP);
    EXPECT_EQ(DialogGetSelected(d), 3);
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(60 << 16));
    EXPECT_EQ(DialogGetSelected(d), 3) << "a part notch only";
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(120 << 16));
    EXPECT_EQ(DialogGetSelected(d), 2);
    EXPECT_EQ(sSounds, (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(DialogBox, MouseOffTheEntriesThenEnter)
{
    Dialog* d = Open(2, true, false, true);
    Send(WM_MOUSEMOVE, 0, EntryPoint(2));
    EXPECT_EQ(DialogGetSelected(d), 2);
    Send(WM_MOUSEMOVE, 0, sAt(250, 290));
    EXPECT_EQ(DialogGetSelected(d), -1);
    Press(VK_RETURN);
    EXPECT_EQ(sActions[0] + sActions[1], 0);
    EXPECT_EQ(DialogGetSelected(d), 1);
    // Pressed on one entry and released on another: nothing runs.
    Send(WM_LBUTTONDOWN, 0, EntryPoint(1));
    Send(WM_LBUTTONUP, 0, EntryPoint(2));
    EXPECT_EQ(sActions[0] + sActions[1], 0);
    Send(WM_LBUTTONDOWN, 0, EntryPoint(2));
    Send(WM_LBUTTONUP, 0, EntryPoint(2));
    EXPECT_EQ(sActions[1], 1);
    // A click outside without an outside action cancels.
    Send(WM_LBUTTONDOWN, 0, sAt(600, 450));
    EXPECT_EQ(sCancels, 1);
}

TEST_F(DialogBox, ClearKeyWithTheChatLine)
{
    ChatLineInstall();
    struct Case
    {
        bool keep, plain, chatOpen;
        bool handled;
        int cancels;
    } cases[] = {
        {false, false, false, true, 1}, {false, false, true, false, 0}, {false, true, true, true, 1},
        {true, false, false, true, 0},  {true, true, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.keep) + std::to_string(c.plain) + std::to_string(c.chatOpen));
        sCancels = 0;
        ClockAdvance(1000); // past the click delay of the last cancel
        // The chat line opens while no dialog is up.
        SetPanelState(PANEL_CHAT, c.chatOpen ? PANEL_OPEN : PANEL_CLOSE, 0);
        Open(2, true, c.keep, c.plain);
        EXPECT_EQ(Press(VK_SPACE), c.handled);
        EXPECT_EQ(sCancels, c.cancels);
        if (DialogGetOpenCount())
            DialogCloseTop();
        SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0);
    }
}

TEST_F(DialogBox, AutoLayoutKeepsToTheScreen)
{
    Dialog* d = DialogOpen(0, 0, sCancel, nullptr, false, false, true, 0, 0, false, false);
    DialogAddEntry(d, sWide("Short").data(), 20, 0, 0, 1, sAction0, true);
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, 10);
    DialogCloseTop();
    d = DialogOpen(630, 470, sCancel, nullptr, false, false, true, 0, 0, false, false);
    DialogAddEntry(d, sWide("Short").data(), 20, 0, 0, 1, sAction0, true);
    EXPECT_EQ(d->x + d->width, 640);
    EXPECT_EQ(d->y + d->height, 480 - 48);
    DialogCloseTop();
    // A text wider than the screen is held to it, not fatal; the text keeps 119 characters.
    d = DialogOpen(320, 240, sCancel, nullptr, false, false, true, 0, 0, false, false);
    DialogAddEntry(d, sWide(std::string(400, 'W')).data(), 20, 0, 0, 1, sAction0, true);
    EXPECT_EQ(d->width, 640 - 80);
    EXPECT_EQ(UnicodeLength(d->entries[0].text), DIALOG_TEXT_SIZE - 1);
    for (int i = 0; i < 9; ++i)
        DialogAddEntry(d, sWide("x").data(), 60, 0, 0, 1, nullptr, false);
    EXPECT_EQ(d->height, 480 - 98);
}

class UIWidgetTest : public DialogBox
{
};

TEST_F(UIWidgetTest, ButtonClicksOnReleaseInside)
{
    static int clicks;
    clicks = 0;
    ButtonWrapper button(250, 287, 0, [] { return ++clicks, 1; });
    ButtonImplementation* b = button.Implementation();
    ASSERT_TRUE(b->Contains(251, 286)) << "the sample button art gives its size";
    ZMsgParams down{nullptr, WM_LBUTTONDOWN, 0, sAt(255, 280), 0, 0, 0};
    EXPECT_EQ(button.OnMouseDown(&down), 1);
    EXPECT_EQ(b->Frame(), 17);
    ZMsgParams outside{nullptr, WM_LBUTTONUP, 0, sAt(100, 100), 0, 0, 0};
    EXPECT_EQ(button.OnMouseUp(&outside), 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->Frame(), 16);
    EXPECT_EQ(button.OnMouseUp(&down), 0) << "not pressed";
    button.OnMouseDown(&down);
    EXPECT_EQ(button.OnMouseUp(&down), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sSounds, (std::vector<int>{4, 4}));
    // Enter clicks only when enabled, and a held Enter's repeats do nothing.
    ZMsgParams enter{nullptr, WM_CHAR, 13, 0, 0, 0, 0};
    EXPECT_EQ(button.OnChar(&enter), 0);
    button.SetEnterEnabled(true);
    EXPECT_EQ(button.OnChar(&enter), 1);
    ZMsgParams repeat{nullptr, WM_CHAR, 13, 1 << 30, 0, 0, 0};
    EXPECT_EQ(button.OnChar(&repeat), 0);
    EXPECT_EQ(clicks, 2);
    // The caption shows only under the cursor.
    static int cx, cy;
    GameUiGetParts().cursorGet = [](int* x, int* y) { *x = cx, *y = cy; };
    cx = 10, cy = 10;
    EXPECT_FALSE(b->CaptionShown());
    cx = 255, cy = 280;
    EXPECT_TRUE(b->CaptionShown());
}

TEST_F(UIWidgetTest, DialogOffersMessagesToWidgetsFirst)
{
    static int clicks;
    clicks = 0;
    Dialog* d = Open(2);
    ButtonWrapper button(250, 287, 1, [] { return ++clicks, 1; });
    DialogAttachWidget(d, &button);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, sAt(255, 280)));
    EXPECT_TRUE(Send(WM_LBUTTONUP, 0, sAt(255, 280)));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sCancels, 0);
}
