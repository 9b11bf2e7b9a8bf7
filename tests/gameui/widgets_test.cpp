// The edit box, the spinner and the gold amount dialog made of them, over the sample fonts and
// art, with the dialog's commands caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/game/cursor.h"
#include "client/units/unit_store.h"
#include "client/units/unit_data.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/widgets/edit_box.h"
#include "gameui/gameui_fixture.h"
#include "gameui/widgets/gold_dialog.h"
#include "gameui/key_commands.h"
#include "gameui/panels/town_panels.h"
#include "gameui/panels/trade_prompts.h"
#include "gameui/widgets/spinner.h"
#include "lang/string_table.h"
#include "platform/byte_order.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
// Passing the buffer's size bounds the conversion to 256 bytes, and the zero fill keeps the result
// a valid string.
std::string sNarrow(const UChar* t)
{
    char out[256] = {};
    UnicodeToAscii(out, t, sizeof out);
    return out;
}
// Bit 30 of a WM_CHAR's lParam says the key was already down, which is how an auto-repeated
// character differs from a fresh press.
ZMsgParams sChar(WPARAM c, bool repeat = false)
{
    return ZMsgParams{nullptr, WM_CHAR, c, repeat ? LPARAM(1) << 30 : 0, 0, 0, 0};
}
// OnChar's result is dropped, so characters the box refuses simply vanish, as they would for a
// user.
void sType(EditBoxImplementation& e, const std::string& s)
{
    // Unsigned, so that a byte above 127 doesn't become a huge WPARAM through sign extension.
    for (unsigned char c : s)
    {
        auto p = sChar(c);
        e.OnChar(&p);
    }
}
// Both the gold sender and the trade sender append here. It outlives each test, so it is cleared
// before a check that counts messages.
std::vector<std::vector<std::uint8_t>> sSent;
int sSteps;
} // namespace

class EditBoxWidget : public GameUiTest
{
  protected:
    void SetUp() override
    {
        // The archive is opened before the strings and fonts are loaded. A failed ASSERT in SetUp
        // skips the test body, while TearDown still runs.
        GameUiTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData());
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
    }
    void TearDown() override
    {
        // Undoes the setup in reverse, with the dialogs closed first so that none is open when the
        // fonts and strings go. This also covers a test that stopped early with the dialog up.
        CloseGoldDialog();
        DialogShutdown();
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
};

TEST_F(EditBoxWidget, NumberMode)
{
    // The cap of 4000000000 lies above any nine-digit number, so only the length limit can stop
    // the typing here.
    EditBoxImplementation e(258, 228, 100, 1, 4000000000u, 10, nullptr, 1);
    sType(e, "1234567890123");
    EXPECT_EQ(sNarrow(e.Text()), "123456789") << "maxLength 10 takes 9 digits";
    EditBoxImplementation capped(258, 228, 100, 1, 500, 10, nullptr, 1);
    // 7 and 70 are within the cap of 500; the last digit would make 700, and the text becomes the
    // cap itself.
    sType(capped, "700");
    EXPECT_EQ(sNarrow(capped.Text()), "500");
    // Text set from code isn't pulled down to the cap as typed text is; the excess shows only when
    // the number is read.
    capped.SetText("600");
    EXPECT_EQ(capped.GetInt(), 0u) << "above the cap reads as 0";
    capped.SetText("42");
    EXPECT_EQ(capped.GetInt(), 42u);
    // Enter, Escape and Space are left to the dialog; a full stop is refused like any letter.
    for (WPARAM c : {WPARAM(13), WPARAM(27), WPARAM(32)})
    {
        auto p = sChar(c);
        EXPECT_EQ(capped.OnChar(&p), 0) << c;
    }
    for (WPARAM c : {WPARAM('.'), WPARAM('a'), WPARAM(200)})
    {
        auto p = sChar(c);
        // A result of 1 means the character was taken, not that it was typed: these three give 1
        // and the text stays 42.
        EXPECT_EQ(capped.OnChar(&p), 1) << c;
    }
    EXPECT_EQ(sNarrow(capped.Text()), "42");
    // A held digit types once unless repeats are taken.
    auto held = sChar('1', true);
    capped.OnChar(&held);
    EXPECT_EQ(sNarrow(capped.Text()), "42");
    capped.SetAcceptRepeats(true);
    // The same message is now accepted, and 421 is still under the cap of 500, so the digit is
    // appended unchanged.
    capped.OnChar(&held);
    EXPECT_EQ(sNarrow(capped.Text()), "421");
}

TEST_F(EditBoxWidget, CaretEditing)
{
    EditBoxImplementation e(258, 228, 100, 1, 100000, 10, nullptr, 1);
    ZMsgParams none{};
    sType(e, "12");
    // Two characters and three moves: the third finds the caret already at 0 and must leave it
    // there, so the 3 lands in front.
    e.OnArrowLeft(&none);
    e.OnArrowLeft(&none);
    e.OnArrowLeft(&none);
    sType(e, "3");
    EXPECT_EQ(sNarrow(e.Text()), "312");
    EXPECT_EQ(e.Caret(), 1);
    // Character 8 is Backspace, which removes the character before the caret and steps the caret
    // back. The second one, at caret 0, has nothing to remove.
    auto back = sChar(8);
    e.OnChar(&back);
    EXPECT_EQ(sNarrow(e.Text()), "12");
    EXPECT_EQ(e.Caret(), 0);
    e.OnChar(&back);
    EXPECT_EQ(sNarrow(e.Text()), "12");
    // The Delete key's character removes the one at the caret.
    auto del = sChar(127);
    e.OnChar(&del);
    EXPECT_EQ(sNarrow(e.Text()), "2");
    // One character is left, so the second move must stop at 1, the end of the text.
    e.OnArrowRight(&none);
    e.OnArrowRight(&none);
    EXPECT_EQ(e.Caret(), 1);
    e.OnChar(&del);
    EXPECT_EQ(sNarrow(e.Text()), "2") << "nothing after the caret";
}

TEST_F(EditBoxWidget, TextMode)
{
    // Static because the handler captures nothing, and reset because a static keeps its count when
    // the test is repeated in one process.
    static int enters;
    enters = 0;
    EditBoxImplementation e(
        10, 10, 200, 1, 0, 20, [] { return ++enters, 0; }, 1);
    // Without number mode the full stop, the letters and the space, all kept out of the text in
    // NumberMode, become ordinary characters.
    e.SetNumberMode(false);
    sType(e, "a.b c");
    EXPECT_EQ(sNarrow(e.Text()), "a.b c");
    auto enter = sChar(13);
    // The handler returns 0 and OnChar still gives 1, so the handler's result doesn't decide
    // whether Enter counts as taken.
    EXPECT_EQ(e.OnChar(&enter), 1);
    EXPECT_EQ(enters, 1);
    char out[8];
    e.GetText(out, sizeof out);
    EXPECT_STREQ(out, "a.b c");
    // SetText cuts 100 characters to the full maxLength of 20, whereas typed digits in NumberMode
    // stopped one short of theirs.
    e.SetText(std::string(100, 'x').c_str());
    EXPECT_EQ(e.Length(), 20);
}

class SpinnerWidget : public EditBoxWidget
{
};

TEST_F(SpinnerWidget, StepsGrowWhileHeld)
{
    sSteps = 0;
    // The callback captures nothing, so it reaches the spinner through this pointer, which must be
    // set before the first press makes the callback run.
    static SpinnerImplementation* s;
    static std::vector<std::uint32_t> steps;
    steps.clear();
    SpinnerImplementation spinner(223, 219, false, [] { steps.push_back(s->GetStep()); });
    s = &spinner;
    // The first button lies just right of x and above y.
    auto down = ZMsgParams{nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(226, 215), 0, 0, 0};
    ASSERT_EQ(spinner.OnMouseDown(&down), 1) << "the sample spinner art gives its size";
    EXPECT_EQ(spinner.GetDirection(), 1);
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{1})) << "one step at once";
    // Frames of 40 ms: steps of 1 every 70 ms for the first second.
    steps.clear();
    for (int i = 0; i < 25; ++i)
    {
        ClockAdvance(40);
        spinner.Draw();
    }
    // The steps are summed, not counted, because a callback may report a step of 0. 25 frames of
    // 40 ms give a step on frames 2, 4 and so on to 24, which is 12.
    std::uint32_t ones = 0;
    for (std::uint32_t v : steps)
    {
        EXPECT_LE(v, 1u);
        ones += v;
    }
    EXPECT_EQ(ones, 12u) << "at 40 ms a frame, 70 ms pass every second frame";
    // Held for an hour the steps grow with the frames held.
    for (int i = 0; i < 90000; ++i)
        ClockAdvance(40), spinner.Draw();
    // With 70 ms passing only every second frame, one of the last two reports may be 0, so the
    // larger of them is the one to judge.
    EXPECT_GT(std::max(steps.back(), steps[steps.size() - 2]), 1000000u);
    // The release lies far from the buttons and must still end the hold, or the spinner would run
    // on.
    auto up = ZMsgParams{nullptr, WM_LBUTTONUP, 0, MAKELPARAM(0, 0), 0, 0, 0};
    EXPECT_EQ(spinner.OnMouseUp(&up), 1);
    EXPECT_EQ(spinner.GetDirection(), 0);
    // One wheel notch steps once.
    steps.clear();
    // The wheel's signed distance sits in the high word of wParam: -120 is one notch towards the
    // user and gives 0xFF880000, which steps down.
    ZMsgParams wheel{nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint32_t>(-120) << 16), 0, 0, 0,
                     0};
    EXPECT_EQ(spinner.OnMouseWheel(&wheel), 1);
    EXPECT_EQ(spinner.GetDirection(), 2);
    // The second draw proves that a notch is used up and doesn't act like a held button.
    spinner.Draw();
    spinner.Draw();
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{1}));
    // A press outside is not taken, yet the release is seen.
    auto outside = ZMsgParams{nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10), 0, 0, 0};
    EXPECT_EQ(spinner.OnMouseDown(&outside), 0);
    EXPECT_EQ(spinner.OnMouseUp(&up), 0);
}

// Gives the dialog a player who carries 1000 gold (stat 14) and has 300 in the stash (stat 15);
// the amounts expected below follow from these two.
class GoldDialog : public EditBoxWidget
{
  protected:
    void SetUp() override
    {
        EditBoxWidget::SetUp();
        GoldDialogInstall();
        sSent.clear();
        GoldDialogSetSender([](const std::uint8_t* m, int n) { sSent.emplace_back(m, m + n); });
        player_.id = 7;
        player_.type = CUNIT_PLAYER;
        CStatsSetUnitStat(&player_, 14, 1000);
        CStatsSetUnitStat(&player_, 15, 300);
        SetPlayerUnit(&player_);
    }
    void TearDown() override
    {
        CloseGoldDialog();
        GoldDialogSetSender(nullptr);
        GoldDialogSetHooks({});
        // The player unit is withdrawn before its stats are freed, so nothing can look up freed
        // stats through it. The base teardown comes last, as it unloads what the dialog draws
        // with.
        SetPlayerUnit(nullptr);
        CStatsFree(&player_);
        EditBoxWidget::TearDown();
    }
    // The count is of 40 ms frames, not of spinner steps. The press itself makes one step, and a
    // single frame is too short for a second. The dialog must be open, since the spinner is used
    // without a check.
    static void Hold(int direction, std::uint32_t steps)
    {
        SpinnerWrapper* s = GoldDialogSpinner();
        auto at = direction == 1 ? MAKELPARAM(226, 215) : MAKELPARAM(226, 225);
        ZMsgParams down{nullptr, WM_LBUTTONDOWN, 0, at, 0, 0, 0};
        s->OnMouseDown(&down);
        for (std::uint32_t i = 0; i < steps; ++i)
            ClockAdvance(40), s->Draw();
        ZMsgParams up{nullptr, WM_LBUTTONUP, 0, at, 0, 0, 0};
        s->OnMouseUp(&up);
    }
    CUnit player_;
};

TEST_F(GoldDialog, KindsAndTheirCommands)
{
    struct Case
    {
        int kind;
        const char* typed;
        // Amounts lie low byte first: 0xE8, 3 is 1000, the untouched starting amount of a deposit,
        // and 0x2C, 1 is 300, where 9999 was held to the stash gold.
        std::vector<std::uint8_t> sent; // empty: nothing
    } cases[] = {
        {GOLD_DROP, "250", {0x50, 7, 0, 0, 0, 250, 0, 0, 0}},
        {GOLD_DEPOSIT, "", {0x4F, 20, 0, 0xE8, 3, 0, 0}},
        {GOLD_WITHDRAW, "9999", {0x4F, 19, 0, 0x2C, 1, 0, 0}},
        {GOLD_DROP, "0", {}},
        {GOLD_WITHDRAW, "0", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.typed);
        sSent.clear();
        OpenGoldDialog(c.kind);
        ASSERT_TRUE(IsGoldDialogOpen());
        EXPECT_EQ(GetKeyCommandMode(), 0u) << "the key commands are off";
        // An empty string leaves the amount the dialog opened with. Otherwise the field is emptied
        // first, so that the typed digits make up the whole amount.
        if (*c.typed)
        {
            GoldDialogEditBox()->SetText("");
            for (const char* t = c.typed; *t; ++t)
            {
                auto p = sChar(static_cast<unsigned char>(*t));
                GoldDialogEditBox()->OnChar(&p);
            }
        }
        GoldDialogOk();
        EXPECT_FALSE(IsGoldDialogOpen());
        EXPECT_EQ(GetKeyCommandMode(), 1u);
        // An amount of 0 sends no message, yet the dialog has closed and given the keys back like
        // any other.
        if (c.sent.empty())
            EXPECT_TRUE(sSent.empty());
        else
        {
            ASSERT_EQ(sSent.size(), 1u);
            EXPECT_EQ(sSent[0], c.sent);
        }
    }
    // A trade offer of 0 still reaches the trade prompts.
    static std::vector<std::uint32_t> offers;
    offers.clear();
    GoldDialogHooks hooks{};
    hooks.tradeOffer = [](std::uint32_t a) { offers.push_back(a); };
    GoldDialogSetHooks(hooks);
    OpenGoldDialog(GOLD_TRADE);
    GoldDialogOk();
    EXPECT_EQ(offers, (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(sSent.empty());
}

TEST_F(GoldDialog, SpinnerKeepsWithinZeroAndTheMaximum)
{
    OpenGoldDialog(GOLD_DEPOSIT);
    ASSERT_NE(GoldDialogSpinner(), nullptr);
    EXPECT_EQ(GoldDialogAmount(), 1000u) << "a deposit starts with the carried gold";
    Hold(1, 20);
    EXPECT_EQ(GoldDialogAmount(), 1000u) << "up at the maximum";
    // One step down from 0 would wrap an unsigned amount to about four thousand million; it has to
    // stay at 0.
    GoldDialogEditBox()->SetInt(0);
    Hold(2, 1);
    EXPECT_EQ(GoldDialogAmount(), 0u) << "down below the step";
    // An hour's hold: the sum is held at the maximum, never wrapped.
    CStatsSetUnitStat(&player_, 14, 2000000000);
    CloseGoldDialog();
    OpenGoldDialog(GOLD_DROP);
    Hold(1, 90000);
    EXPECT_EQ(GoldDialogAmount(), 2000000000u);
    CloseGoldDialog();
    // A withdrawal is capped by the stash gold.
    OpenGoldDialog(GOLD_WITHDRAW);
    Hold(1, 200);
    EXPECT_EQ(GoldDialogAmount(), 300u);
}

TEST_F(GoldDialog, NotWithAnItemOnTheCursorAndClosedWithItsPanel)
{
    GoldDialogHooks hooks{};
    hooks.cursorHasItem = [] { return true; };
    GoldDialogSetHooks(hooks);
    OpenGoldDialog(GOLD_DROP);
    EXPECT_FALSE(IsGoldDialogOpen());
    GoldDialogSetHooks({});
    // Without the hook, the client's own cursor item.
    CursorSetItem(CUnitCreate(901, 0, 100, 100, CUNIT_ITEM, 0));
    OpenGoldDialog(GOLD_DROP);
    // The cursor lets go of the item before the unit is removed, so it never points at a removed
    // unit.
    CursorSetItem(nullptr);
    RemoveUnit(901, CUNIT_ITEM);
    EXPECT_FALSE(IsGoldDialogOpen());
    ASSERT_EQ(SetPanelState(PANEL_STASH, PANEL_OPEN, 0), 1u);
    OpenGoldDialog(GOLD_DEPOSIT);
    ASSERT_TRUE(IsGoldDialogOpen());
    EXPECT_EQ(GetKeyCommandMode(), 0u);
    // Closing the panel must do all that closing the dialog does: turn the key commands on again
    // and leave no dialog counted as open.
    SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
    EXPECT_FALSE(IsGoldDialogOpen());
    EXPECT_EQ(GetKeyCommandMode(), 1u);
    EXPECT_EQ(DialogGetOpenCount(), 0);
    // A kind that doesn't exist is refused before the key commands are touched.
    OpenGoldDialog(9);
    EXPECT_FALSE(IsGoldDialogOpen());
    EXPECT_EQ(GetKeyCommandMode(), 1u);
}

TEST_F(GoldDialog, TheTownPanelsGiveItTheTradeOfferAndItTakesTheKeysFromTheChatLine)
{
    TownPanelsInstall();
    TradeSetSender([](const std::uint8_t* m, int n) { sSent.emplace_back(m, m + n); });
    ASSERT_EQ(SetPanelState(PANEL_CHAT, PANEL_OPEN, 0), 1u);
    OpenGoldDialog(GOLD_DROP);
    ASSERT_TRUE(IsGoldDialogOpen());
    EXPECT_FALSE(GetPanelState(PANEL_CHAT)) << "the field, not the chat line, takes the typing";
    CloseGoldDialog();
    // A trade's amount goes to the trade prompts, which offer it held to the carried gold.
    OpenGoldDialog(GOLD_TRADE);
    GoldDialogEditBox()->SetInt(250);
    // Cleared after the dialog is filled in, so the one message counted below comes from Ok alone.
    sSent.clear();
    EXPECT_EQ(GoldDialogOk(), 1);
    ASSERT_EQ(sSent.size(), 1u);
    EXPECT_EQ(TradeGetOwnGold(), 250u);
    // The fixture's teardown resets the gold dialog's sender only, so the trade sender is taken
    // back here.
    TradeSetSender(nullptr);
}
