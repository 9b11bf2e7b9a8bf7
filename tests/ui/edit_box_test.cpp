// The edit box through the window's own input path: length limits and the bounded buffer,
// the clipboard, CR LF pairs, password stars, the Tab ring and double clicks.
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "ui/ui_controls.h"
#include "ui_fixture.h"

namespace
{
// The text sink and change handler are plain functions with no context argument, so what they
// record lives at file level. A test resets it before use.
std::vector<std::string> sDrawn;
int sChanges;
void sSink(const char* utf8) { sDrawn.emplace_back(utf8); }
void sCountChange(int) { ++sChanges; }

std::string Text(UiEditBox* b) { return UiAscii(VrWinEditBoxGetText(b)); }

// A failed assertion leaves only this helper; the calling test is marked as failed but runs on.
void Clip(const std::string& text) { ASSERT_TRUE(SetClipboardText(text.c_str(), static_cast<int>(text.size()))); }
} // namespace

class EditBoxTest : public UiWindowTest
{
  protected:
    // Each new box takes the focus at once, so after several calls the typing helpers reach the
    // latest one.
    UiEditBox* Box(std::uint32_t flags = 0, int width = 4000, int height = 20)
    {
        UiEditBox* b = VrWinEditBoxCreate(10, 100, width, height, 2, 2, nullptr, nullptr, nullptr, flags, nullptr);
        UiFocus(&b->header);
        return b;
    }
    // Runs even when an assertion ends a test early, so the sink never stays installed for a later
    // test.
    void TearDown() override
    {
        VrWinFontSetTextSink(nullptr);
        UiWindowTest::TearDown();
    }
};

TEST_F(EditBoxTest, TypingStopsAtTheMaximumAndNeverPassesTheBuffer)
{
    struct Case
    {
        int maximum; // 0: as created
        int typed;
        int kept;
    };
    // The maximum counts the terminator: 11 keeps 10 characters and 1 keeps none. 1000 is cut to
    // 256 and so keeps 255, as does a box left as created.
    for (const Case c : {Case{0, 300, 255}, Case{11, 20, 10}, Case{1000, 300, 255}, Case{1, 5, 0}})
    {
        UiEditBox* b = Box();
        if (c.maximum)
            VrWinEditBoxSetMaxLength(b, c.maximum);
        int taken = 0;
        // Calls the handler directly because the test needs its return value, 1 for each character
        // taken.
        for (int i = 0; i < c.typed; ++i)
            taken += VrWinEditBoxOnChar(b, 'a');
        EXPECT_EQ(Text(b).size(), std::size_t(c.kept)) << c.maximum;
        EXPECT_EQ(taken, c.kept) << "characters past the maximum are refused, not taken";
        // The slot after the last allowed character must still hold the terminator in a full box.
        EXPECT_EQ(b->text[EDIT_MAX_CHARS], 0);
        EXPECT_EQ(b->caret, c.kept);
        // VrWinControlDestroy nulls the pointer it is given, so it gets a local one. The next case
        // then starts with a fresh box.
        UiControl* h = &b->header;
        VrWinControlDestroy(&h);
    }
}

TEST_F(EditBoxTest, SetTextAndLabelsCopyAtMost255Characters)
{
    // 599 letters and a terminator, well beyond the 255 that either copy may keep.
    std::vector<UChar> longText(600, 'x');
    longText.back() = 0;
    UiEditBox* b = Box();
    VrWinEditBoxSetText(b, longText.data());
    EXPECT_EQ(Text(b).size(), 255u);
    EXPECT_EQ(b->caret, 255);
    UiButton* button = VrWinButtonCreate(0, 50, 100, 20, nullptr, nullptr, 0, 0, 0, 0, nullptr);
    VrWinButtonSetLabel(button, 0, longText.data(), 0);
    EXPECT_EQ(UnicodeLength(button->label), 255u);
}

TEST_F(EditBoxTest, PasteIsAllOrNothingWithinTheMaximum)
{
    UiEditBox* b = Box();
    VrWinEditBoxSetMaxLength(b, 11);
    VrWinEditBoxSetAsciiText(b, "hello");
    Clip("world");
    // 0x302 is WM_PASTE; the cut, copy and clear messages used further down are 0x300, 0x301 and
    // 0x303.
    UiCommand(0x302);
    EXPECT_EQ(Text(b), "helloworld") << "10 characters fit a maximum of 11";
    Clip("!");
    UiCommand(0x302);
    EXPECT_EQ(Text(b), "helloworld") << "the 11th does not";

    VrWinEditBoxSetAsciiText(b, "abcdef");
    // The selection runs from anchor up to but not including selEnd, so 1 and 3 pick "bc". Four
    // characters replace them from index 1, which leaves the caret at 1 + 4 = 5.
    b->anchor = 1;
    b->selEnd = 3;
    Clip("XYZW");
    UiCommand(0x302);
    EXPECT_EQ(Text(b), "aXYZWdef") << "the paste replaces the selection";
    EXPECT_EQ(b->caret, 5);

    // Selects "aX". The selection is deleted before the length is checked: 6 characters remain, 10
    // more would make 16, and a maximum of 11 allows only 10.
    b->anchor = 0;
    b->selEnd = 2;
    Clip("0123456789");
    UiCommand(0x302);
    EXPECT_EQ(Text(b), "YZWdef") << "refused, yet the selection is gone";

    // The setter cuts an outsized maximum to 256, which is 255 characters and the terminator.
    VrWinEditBoxSetMaxLength(b, 100000);
    EXPECT_EQ(b->maxLength, 256);
    VrWinEditBoxSetAsciiText(b, "");
    Clip(std::string(300, 'q'));
    UiCommand(0x302);
    EXPECT_EQ(Text(b), "") << "more than 255 characters never goes in";
    Clip(std::string(255, 'q'));
    UiCommand(0x302);
    EXPECT_EQ(Text(b).size(), 255u);
    Clip(std::string(600, 'q'));
    VrWinEditBoxSetAsciiText(b, "");
    UiCommand(0x302);
    EXPECT_EQ(Text(b), "") << "a clipboard of more than 511 bytes reads as empty";

    VrWinEditBoxSetAsciiText(b, "");
    Clip("a\r\nb");
    UiCommand(0x302);
    EXPECT_EQ(Text(b), "ab") << "a single-line box drops line ends";
}

TEST_F(EditBoxTest, CutCopyClearAndSelectAll)
{
    UiEditBox* b = Box();
    VrWinEditBoxSetAsciiText(b, "name");
    // 0x3A6 selects the whole text, as the copy that follows shows by putting all of "name" on the
    // clipboard.
    UiCommand(0x3A6);
    EXPECT_TRUE(VrWinEditBoxHasSelection(b));
    UiCommand(0x301);
    char out[64] = {};
    ASSERT_GT(GetClipboardText(out, sizeof(out)), 0);
    EXPECT_STREQ(out, "name");
    // Replaces the copied text first; otherwise a clear that wrongly copied "name" would look the
    // same as one that left the clipboard alone.
    Clip("kept");
    UiCommand(0x303);
    EXPECT_EQ(Text(b), "");
    ASSERT_GT(GetClipboardText(out, sizeof(out)), 0);
    EXPECT_STREQ(out, "kept") << "clear leaves the clipboard alone";
    VrWinEditBoxSetAsciiText(b, "abc");
    UiCommand(0x3A6);
    UiCommand(0x300);
    EXPECT_EQ(Text(b), "");
    ASSERT_GT(GetClipboardText(out, sizeof(out)), 0);
    EXPECT_STREQ(out, "abc");
}

TEST_F(EditBoxTest, CarriageReturnsComeAndGoInPairs)
{
    UiEditBox* b = Box(EDIT_MULTI_LINE, 400, 400);
    // The typed CR is stored as CR LF, so the text is six characters long and the caret ends at 6.
    UiType("ab\rcd");
    EXPECT_EQ(Text(b), "ab\r\ncd");
    // Two steps left from 6 reach 4, just after the pair; the third must jump to 2, since a caret
    // at 3 would split it.
    UiKey(0x25);
    UiKey(0x25);
    EXPECT_EQ(b->caret, 4);
    UiKey(0x25);
    EXPECT_EQ(b->caret, 2) << "Left steps over the pair";
    UiKey(0x27);
    EXPECT_EQ(b->caret, 4) << "Right steps over the pair";
    UiKey(0x08);
    EXPECT_EQ(Text(b), "abcd") << "Backspace after the pair removes both";
    b->caret = 2;
    // Puts the pair back at 2, which moves the caret behind it; the caret is then set before the
    // pair again for Delete.
    UiChar('\r');
    b->caret = 2;
    UiKey(0x2E);
    EXPECT_EQ(Text(b), "abcd") << "Delete before the pair removes both";

    // At 254 characters a pair no longer fits: nothing goes in, never a lone CR.
    UiEditBox* full = Box(EDIT_MULTI_LINE, 4000, 4000);
    // 254 letters and a terminator leave room for one character, while a pair needs two.
    std::vector<UChar> t(255, 'w');
    t[254] = 0;
    VrWinEditBoxSetText(full, t.data());
    ASSERT_EQ(Text(full).size(), 254u);
    UiChar('\r');
    EXPECT_EQ(Text(full).size(), 254u);
    EXPECT_EQ(full->text[254], 0);

    UiEditBox* single = Box();
    UiType("x\ry");
    EXPECT_EQ(Text(single), "xy") << "a single-line box refuses CR";
}

TEST_F(EditBoxTest, APasswordShowsStarsAndADisabledBoxIsNeitherDrawnNorTyped)
{
    UiEditBox* b = Box(EDIT_PASSWORD, 300);
    VrWinEditBoxSetAsciiText(b, "secret");
    sDrawn.clear();
    VrWinFontSetTextSink(sSink);
    VrWinDrawAll();
    bool stars = false;
    // The draw pass may send several strings to the sink, so the plain text is searched for in
    // each, while one string of six stars is enough.
    for (const std::string& s : sDrawn)
    {
        EXPECT_EQ(s.find("secret"), std::string::npos);
        stars = stars || s == "******";
    }
    EXPECT_TRUE(stars);

    VrWinControlSetEnabled(&b->header, 0);
    sDrawn.clear();
    VrWinDrawAll();
    EXPECT_TRUE(sDrawn.empty());
    UiType("z");
    EXPECT_EQ(Text(b), "secret");
}

TEST_F(EditBoxTest, AFocusedBoxTakesEveryTableKeyButF1SoHotkeysWait)
{
    static int fired;
    fired = 0;
    UiButton* ok = VrWinButtonCreate(
        0, 300, 100, 30, nullptr, [](ZMsgParams*) { return ++fired; }, 0x0D, 0, BUTTON_SILENT, 0, nullptr);
    UiEditBox* b = Box();
    // The button's hotkey is Return as well, so fired shows whether the box or the button got the
    // key.
    UiKey(0x0D);
    EXPECT_EQ(fired, 0) << "Return went to the box";
    EXPECT_EQ(VrWinEditBoxOnKeyDown(b, 0x70), 0) << "F1 is not taken";
    VrWinControlSetEnabled(&b->header, 0);
    UiKey(0x0D);
    EXPECT_EQ(fired, 1) << "a disabled box lets the hotkey through";
    EXPECT_FALSE(VrWinButtonIsPressed(ok));
}

TEST_F(EditBoxTest, TabWalksTheRingSkippingADisabledBoxAndSelectsTheNext)
{
    UiEditBox* a = Box();
    UiEditBox* b = Box();
    UiEditBox* c = Box();
    // The links form the ring a, b, c and back to a. With b disabled, Tab from a has to pass over
    // it and land on c.
    VrWinEditBoxLinkTab(a, b);
    VrWinEditBoxLinkTab(b, c);
    VrWinEditBoxLinkTab(c, a);
    VrWinEditBoxSetAsciiText(c, "third");
    VrWinControlSetEnabled(&b->header, 0);
    UiFocus(&a->header);
    UiKey(0x09);
    // Tab only requests the focus; without this call VrWinGetFocus would still report the old box.
    VrWinApplyRequestedFocus();
    EXPECT_EQ(VrWinGetFocus(), &c->header);
    // Arriving by Tab selects the whole text, here 0 to 5 for "third".
    EXPECT_EQ(c->anchor, 0);
    EXPECT_EQ(c->selEnd, 5);
    UiKey(0x09);
    VrWinApplyRequestedFocus();
    EXPECT_EQ(VrWinGetFocus(), &a->header);

    UiEditBox* alone = Box();
    UiKey(0x09);
    VrWinApplyRequestedFocus();
    EXPECT_EQ(VrWinGetFocus(), &alone->header) << "no link: the focus stays";
}

// Keys typed right after a box asks for the focus, before the loop's next pass hands it over.
TEST_F(EditBoxTest, KeysQueuedBehindAFocusRequestGoToTheRequestedBox)
{
    UiEditBox* first = Box();
    UiEditBox* asked = VrWinEditBoxCreate(10, 200, 4000, 20, 2, 2, nullptr, nullptr, nullptr, 0, nullptr);
    VrWinSetFocus(&asked->header);
    UiType("10.1");
    // Left puts the caret between the point and the last 1, so "x" gives "10.x1" only if keys and
    // characters go to the same box in the order sent.
    UiKey(0x25);
    UiType("x");
    EXPECT_EQ(Text(asked), "10.x1");
    EXPECT_EQ(Text(first), "");
    // The test never applies the request itself, so the input must have handed the focus over.
    EXPECT_EQ(VrWinGetFocus(), &asked->header);
}

TEST_F(EditBoxTest, TwoPressesWithin299MillisecondsSelectAll)
{
    // The manual clock makes the gap exact; real time could not separate 299 from 300 ms reliably.
    ClockSetManual(100000);
    for (auto [gap, selects] : {std::pair{299u, true}, std::pair{300u, false}})
    {
        UiEditBox* b = Box(0, 300);
        VrWinEditBoxSetAsciiText(b, "hero");
        UiClick(30, 90);
        EXPECT_FALSE(VrWinEditBoxHasSelection(b));
        ClockAdvance(gap);
        UiClick(30, 90);
        EXPECT_EQ(VrWinEditBoxHasSelection(b) != 0, selects) << gap;
        // A full second keeps the first press of the next case from pairing with the last press of
        // this one.
        ClockAdvance(1000);
        UiControl* h = &b->header;
        VrWinControlDestroy(&h);
    }
    ClockSetReal();
}

TEST_F(EditBoxTest, TheViewScrollsToKeepTheCaretInTheBox)
{
    UiEditBox* b = Box(0, 80);
    VrWinEditBoxSetChangeHandler(b, sCountChange);
    sChanges = 0;
    UiType("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(sChanges, 26);
    EXPECT_GT(b->firstShown, 0);
    EXPECT_EQ(b->lastShown, 25);
    // Widths are measured in the current font, so the box's own is selected first and font 1 is
    // put back afterwards.
    VrWinFontSetCurrent(b->font);
    // lastShown is inclusive, hence the + 1. The limit is the box width of 80 less the offset of 2
    // on both sides.
    EXPECT_LT(VrWinFontGetWidthN(b->text + b->firstShown, std::size_t(b->lastShown - b->firstShown + 1)), 80 - 4);
    VrWinFontSetCurrent(1);
    UiKey(0x24);
    EXPECT_EQ(b->caret, 0);
    EXPECT_EQ(b->firstShown, 0);
}
