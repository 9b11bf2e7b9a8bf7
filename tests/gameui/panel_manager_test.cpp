// The panel manager: the conflict matrix cell by cell against its table, the open and close
// rules, the view split, the close-all, the free band, the click delay and the key rows.
#include "gameui_fixture.h"

#include <sstream>
#include <string>

#include "client/act/game_act.h"
#include "client/game/select.h"
#include "util/folders.h"

namespace
{
// One row per open panel, the requested panels 0 to 37 in order.
const char* const kMatrixTable[PANEL_COUNT] = {
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
    "0 2 0 1 1 0 0 0 1 1 0 3 3 0 1 0 1 0 1 0 0 0 0 1 1 1 1 1 1 1 1 0 1 0 1 0 0 0",
    "0 0 2 1 0 0 0 0 1 1 0 1 1 0 1 1 1 0 1 0 1 0 1 1 1 1 1 1 1 1 1 0 1 0 0 0 1 1",
    "0 1 1 2 1 1 0 1 1 0 0 1 1 0 1 1 1 0 1 0 1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1",
    "0 1 0 1 2 0 0 0 1 1 0 1 1 0 1 0 0 0 1 0 0 0 0 1 1 1 1 1 1 1 1 0 1 1 1 0 0 1",
    "0 1 2 2 2 2 0 0 1 1 0 1 1 0 1 1 0 0 1 0 1 2 0 1 0 1 1 1 1 1 1 2 1 0 0 0 0 0",
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 0 0 0 0",
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 0 0 0",
    "0 2 2 2 2 0 0 0 3 2 0 2 0 2 3 2 2 0 3 0 3 3 3 3 2 3 3 3 3 3 3 0 2 2 2 0 2 2",
    "0 2 2 2 2 2 0 0 1 2 2 2 2 2 1 2 2 0 1 0 1 0 2 1 2 1 1 1 1 1 1 1 1 2 1 0 2 1",
    "0 0 0 0 0 0 0 0 0 0 3 1 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 1 1 1 1 0 1 0 0 0 0 0",
    "0 2 2 2 2 2 2 2 3 2 2 2 3 2 3 3 3 0 1 0 2 3 3 1 2 1 1 1 1 1 1 1 1 2 2 0 2 1",
    "0 0 2 2 2 0 0 0 0 2 0 0 3 0 0 2 0 0 3 0 2 0 2 3 2 3 3 3 3 3 3 0 2 2 2 0 2 1",
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0",
    "0 2 2 2 2 2 0 0 4 2 0 0 0 0 0 2 0 0 0 0 2 2 2 3 2 3 3 3 3 3 3 2 2 2 2 0 2 0",
    "0 0 1 1 0 1 0 0 4 1 0 1 1 0 1 3 1 2 0 0 1 0 1 1 1 1 1 1 1 1 1 0 1 1 0 0 1 1",
    "0 0 1 1 0 1 0 0 1 0 0 0 1 0 1 1 3 0 1 0 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 0 1 1",
    "0 0 0 0 0 0 0 0 0 0 0 1 0 0 1 1 0 3 0 0 0 0 0 0 1 0 0 1 1 1 1 0 1 0 0 0 0 0",
    "0 3 3 3 3 3 0 0 4 3 3 3 3 0 3 2 0 0 3 0 2 2 2 3 2 1 1 1 1 1 1 3 2 2 2 0 3 1",
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
    "0 1 1 1 1 1 0 0 1 1 0 1 3 0 3 1 1 0 1 0 3 1 1 1 1 1 1 1 1 1 1 0 1 1 1 0 1 1",
    "0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0",
    "0 0 1 1 0 0 0 0 1 1 0 1 3 0 3 1 1 0 1 0 1 0 0 1 1 1 1 1 1 1 1 0 1 1 0 0 1 1",
    "0 2 2 2 2 0 0 0 2 2 2 2 3 0 3 2 2 0 2 0 2 0 2 3 2 3 3 3 3 3 3 0 3 2 2 0 2 2",
    "0 1 1 1 1 0 0 0 1 1 0 1 1 0 1 1 1 0 1 0 1 0 1 1 2 1 1 1 1 1 1 1 1 1 1 0 1 1",
    "0 2 2 2 2 0 0 0 3 2 2 2 3 0 3 2 1 0 1 0 2 0 2 3 2 3 3 3 3 3 3 0 3 2 2 0 2 1",
    "0 2 2 2 2 0 0 0 3 1 2 2 3 0 3 2 1 0 1 0 2 0 2 3 2 3 3 3 3 3 3 0 1 2 2 0 2 1",
    "0 2 2 2 2 2 0 0 3 1 2 2 3 0 3 2 2 0 1 0 2 0 2 3 2 3 3 3 3 3 3 1 1 2 2 0 2 1",
    "0 2 2 2 2 2 0 0 3 1 2 2 3 0 3 2 2 0 1 0 2 0 2 3 2 3 3 3 3 3 3 0 1 2 2 0 2 1",
    "0 2 2 2 2 2 0 0 3 1 2 2 3 0 3 2 2 0 1 0 2 0 2 3 2 3 3 3 3 3 3 0 1 2 2 0 2 1",
    "0 2 2 2 2 2 0 0 3 1 2 2 3 0 3 2 2 0 1 0 2 0 2 3 2 3 3 3 3 3 3 1 1 2 2 0 2 1",
    "0 0 0 1 1 1 0 0 1 1 0 2 1 0 0 0 0 0 1 0 0 0 0 0 0 0 0 3 0 0 3 3 1 0 0 0 0 0",
    "0 2 2 2 2 2 0 0 3 1 2 2 3 0 3 2 2 0 1 0 2 0 2 3 2 3 3 3 3 3 3 1 1 0 0 0 2 1",
    "2 2 2 2 2 2 2 2 1 2 2 2 1 2 1 2 2 2 2 2 1 0 2 1 2 1 1 1 1 1 1 1 1 1 1 0 2 1",
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 1 0 0 1 0 1 1 1 1 1 1 0 1 1 2 0 0 0",
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
    "0 0 1 1 0 0 0 0 1 1 0 1 1 0 1 1 1 0 1 0 1 0 1 1 1 1 1 1 1 1 1 0 1 0 0 0 2 1",
    "0 0 1 1 1 0 0 0 1 1 0 1 1 0 1 1 1 0 1 0 1 0 1 1 1 1 1 1 1 1 1 0 1 0 0 0 1 2",
};

using PanelManager = GameUiTest;

// PanelConflict takes the open panel first and the requested one second, and the order matters
// because the table is not symmetric: row 8, column 14 holds 3, while row 14, column 8 holds 4.
// Adding a panel means one more row and one more number at the end of each row.
TEST_F(PanelManager, EveryCellOfTheConflictMatrixIsTheTables)
{
    for (std::uint32_t row = 0; row < PANEL_COUNT; ++row)
    {
        std::istringstream in(kMatrixTable[row]);
        for (std::uint32_t column = 0; column < PANEL_COUNT; ++column)
        {
            // A row with too few numbers exhausts the stream, the extraction then leaves -1 in
            // place, and the message below names the row and column that came up short.
            int expected = -1;
            in >> expected;
            EXPECT_EQ(PanelConflict(row, column), expected) << "row " << row << " column " << column;
        }
    }
}

// Split values as the steps below pin them: 0 leaves the whole screen to the world, 1 covers the
// right half, 2 covers the left half, 3 covers both.
TEST_F(PanelManager, TheSkillTreeTakesTheInventorysPlaceAndTheCharacterPanelSharesTheScreen)
{
    // The client's view and hover follow every split: the world stays in the uncovered half.
    const auto expectSplit = [](std::uint32_t split, bool leftIsWorld, bool rightIsWorld)
    {
        // The panel manager and the selection code each report the split, so both are read after a
        // change to show that they agree.
        EXPECT_EQ(PanelGetViewSplit(), split);
        EXPECT_EQ(SelectGetPanelMode(), static_cast<int>(split));
        int w = 0, h = 0;
        SelectGetScreenSize(&w, &h);
        // Ten pixels in from either edge lies well inside its half, and taking the right probe
        // from the reported width keeps the check independent of the screen size.
        EXPECT_EQ(SelectScreenPointIsWorld(10), leftIsWorld) << split;
        EXPECT_EQ(SelectScreenPointIsWorld(w - 10), rightIsWorld) << split;
    };
    ASSERT_EQ(SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0), 1u);
    expectSplit(1, true, false);
    ASSERT_EQ(SetPanelState(PANEL_SKILL_TREE, PANEL_OPEN, 0), 1u);
    // Nothing here closes the inventory explicitly; opening the skill tree does it. Both use the
    // right half, so the split stays 1 across the swap.
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 0u);
    EXPECT_EQ(GetPanelState(PANEL_SKILL_TREE), 1u);
    EXPECT_EQ(PanelGetViewSplit(), 1u);
    ASSERT_EQ(SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0), 1u);
    // The vectors compare in order, so this also pins the listing: the character panel comes first
    // although it was opened second.
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_CHARACTER, PANEL_SKILL_TREE}));
    expectSplit(3, false, false);
    // Closing the skill tree does not bring the inventory back. If it did, the right half would
    // still be covered and the split would stay 3 instead of dropping to 2.
    ASSERT_EQ(SetPanelState(PANEL_SKILL_TREE, PANEL_CLOSE, 0), 1u);
    expectSplit(2, false, true);
    ASSERT_EQ(CloseAllPanels(1, 0), 1u);
    expectSplit(0, true, true);
}

TEST_F(PanelManager, OpeningTwiceIsRefusedAndAToggleCloses)
{
    EXPECT_EQ(SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0), 1u);
    // PANEL_OPEN on an open panel returns 0 and leaves it open, whereas PANEL_TOGGLE on the same
    // panel returns 1 and closes it.
    EXPECT_EQ(SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0), 0u);
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 1u);
    EXPECT_EQ(SetPanelState(PANEL_INVENTORY, PANEL_TOGGLE, 0), 1u);
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 0u);
    EXPECT_EQ(PanelGetViewSplit(), 0u);
}

TEST_F(PanelManager, TheGameMenuWaitsOutTheClickDelayUnlessItIsHeld)
{
    CUnit player{};
    SetPlayerUnit(&player);
    // Opening and closing happen at the same clock reading, so the delay of 100 is measured from
    // here: at 99 the game menu and the chat line are both refused, at 100 the menu opens.
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 0);
    ClockAdvance(99);
    EXPECT_EQ(SetPanelState(PANEL_GAME_MENU, PANEL_OPEN, 0), 0u);
    EXPECT_EQ(SetPanelState(PANEL_CHAT, PANEL_OPEN, 0), 0u);
    ClockAdvance(1);
    EXPECT_EQ(SetPanelState(PANEL_GAME_MENU, PANEL_OPEN, 0), 1u);
    SetPanelState(PANEL_GAME_MENU, PANEL_CLOSE, 0);

    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    // The hold surrounds just the inventory's close. After the release the clock has not moved,
    // yet the menu opens at once, where the same close without a hold kept it shut until 100.
    HoldClickDelay();
    SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 0);
    ReleaseClickDelay();
    EXPECT_EQ(SetPanelState(PANEL_GAME_MENU, PANEL_OPEN, 0), 1u);
}

TEST_F(PanelManager, OnlyFivePanelsOpenWhileAnNpcSpeaks)
{
    // Stands in for an NPC's text being on screen; the manager asks through this hook.
    GameUiGetParts().textScrollOpen = [] { return true; };
    // The sweep covers ids 1 to 34, so panel 0 and panels 35 to 37 are not tried here.
    for (std::uint32_t id = 1; id < 35; ++id)
    {
        const bool allowed = id == PANEL_STAT_BUTTON || id == PANEL_SKILL_BUTTON || id == PANEL_AUTOMAP ||
                             id == PANEL_QUEST_NOTICE || id == PANEL_HIRELING_ICON;
        EXPECT_EQ(SetPanelState(id, PANEL_OPEN, 0), allowed ? 1u : 0u) << "panel " << id;
        // An allowed panel must not stay open, or it could affect the next id's result through the
        // conflict rules. The return value is ignored because a refused panel has nothing to
        // close.
        SetPanelState(id, PANEL_CLOSE, 0);
    }
}

TEST_F(PanelManager, ADeadPlayerKeepsItsPanelsButNotItsChatLine)
{
    CUnit player{};
    // Type and mode together make the unit inactive, which the ASSERT_TRUE confirms before the
    // panel rules are tried; without that the later results would say nothing about a dead player.
    player.type = CUNIT_PLAYER;
    player.mode = 17;
    SetPlayerUnit(&player);
    ASSERT_TRUE(IsUnitInactive(&player));
    // A return of 1 does not prove that a panel opened: for the dead player the inventory toggle
    // reports 1 and the panel stays shut, while the chat toggle reports 1 and does open.
    EXPECT_EQ(SetPanelState(PANEL_INVENTORY, PANEL_TOGGLE, 0), 1u);
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 0u);
    EXPECT_EQ(SetPanelState(PANEL_CHAT, PANEL_TOGGLE, 0), 1u);
    EXPECT_EQ(GetPanelState(PANEL_CHAT), 1u);
    SetPanelState(PANEL_CHAT, PANEL_TOGGLE, 0);
    // The game menu's request is the revive: refused, the unit marked.
    ClockAdvance(1000);
    // The clock was moved 1000 forward, far past the click delay of 100, so this refusal comes
    // from the dead player and not from the delay.
    EXPECT_EQ(SetPanelState(PANEL_GAME_MENU, PANEL_OPEN, 0), 0u);
    EXPECT_EQ(GetPanelState(PANEL_GAME_MENU), 0u);
    EXPECT_EQ(player.flags1 & 4u, 4u);
}

TEST_F(PanelManager, TheExpansionPanelsDoNotExistInAClassicGame)
{
    SetExpansion(false);
    for (std::uint32_t id : {PANEL_HIRELING_POPUP, PANEL_HIRELING_INV, PANEL_TEXT_SCROLL})
    {
        // Opening and closing are both refused with 0, so a caller cannot tell a missing panel
        // from one that is already in the requested state.
        EXPECT_EQ(SetPanelState(id, PANEL_OPEN, 0), 0u) << id;
        EXPECT_EQ(SetPanelState(id, PANEL_CLOSE, 0), 0u) << id;
        EXPECT_EQ(GetPanelState(id), 0u);
    }
}

TEST_F(PanelManager, CloseAllLeavesTheLastingPanelsAndTheAutomapOnRequest)
{
    // The help hint first: it would close the skill button.
    const std::uint32_t order[] = {PANEL_HELP_HINT, PANEL_CONTROL,      PANEL_STAT_BUTTON,   PANEL_SKILL_BUTTON,
                                   PANEL_AUTOMAP,   PANEL_QUEST_NOTICE, PANEL_HIRELING_ICON, PANEL_MINI};
    // The same eight panels as in the opening order, but in the order OpenPanels lists them: the
    // help hint was opened first and is listed last.
    const std::uint32_t lasting[] = {PANEL_CONTROL,      PANEL_STAT_BUTTON,   PANEL_SKILL_BUTTON, PANEL_AUTOMAP,
                                     PANEL_QUEST_NOTICE, PANEL_HIRELING_ICON, PANEL_MINI,         PANEL_HELP_HINT};
    for (std::uint32_t id : order)
        ASSERT_EQ(SetPanelState(id, PANEL_OPEN, 0), 1u) << id;
    ASSERT_EQ(SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0), 1u);
    ASSERT_EQ(SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0), 1u);
    // Ten panels are open at this point. The call closes the inventory and the character panel,
    // returns 1 because something closed, and leaves the eight lasting ones.
    EXPECT_EQ(CloseAllPanels(0, 0), 1u);
    EXPECT_EQ(OpenPanels(), std::vector<std::uint32_t>(std::begin(lasting), std::end(lasting)));
    // With just lasting panels left, a second call finds nothing to close and returns 0. Passing 1
    // as the first argument takes in the automap as well, so the call after it has work again and
    // returns 1.
    EXPECT_EQ(CloseAllPanels(0, 0), 0u);
    EXPECT_EQ(CloseAllPanels(1, 0), 1u);
    EXPECT_EQ(GetPanelState(PANEL_AUTOMAP), 0u);
}

TEST_F(PanelManager, TheFreeBandFollowsTheSidePanels)
{
    // On the 640-wide screen the inventory takes the right half and the band shrinks from 0..640
    // to 0..320. With the character panel on the left as well no band is left, and the function
    // returns 0.
    ScreenBand band{};
    EXPECT_EQ(UiGetFreeScreenArea(&band), 1u);
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 640);
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    EXPECT_EQ(UiGetFreeScreenArea(&band), 1u);
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 320);
    SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0);
    EXPECT_EQ(UiGetFreeScreenArea(&band), 0u);
    // Both side panels go first, so the missing band and the split of 3 below come from the stash
    // request and not from panels left open.
    CloseAllPanels(0, 0);
    SetPanelState(PANEL_STASH, PANEL_OPEN, 0);
    EXPECT_EQ(UiGetFreeScreenArea(&band), 0u);
    EXPECT_EQ(PanelGetViewSplit(), 3u);
}

TEST_F(PanelManager, ASidePanelMovesTheCursorOnlyWhenAsked)
{
    // Static storage lets the captureless lambdas below reach the position. It also outlives one
    // run of the test, hence the explicit assignments that follow.
    static int cx, cy;
    cx = 400;
    cy = 200;
    GameUiGetParts().cursorGet = [](int* x, int* y) { *x = cx, *y = cy; };
    GameUiGetParts().cursorSet = [](int x, int y) { cx = x, cy = y; };
    // The third argument decides whether the cursor moves. With 0 it stays at 400; with 1 opening
    // the inventory shifts it left by 160 to 240, and closing with 1 shifts it back to 400.
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    EXPECT_EQ(cx, 400);
    SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 0);
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 1);
    EXPECT_EQ(cx, 240);
    SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 1);
    EXPECT_EQ(cx, 400);
    // The character panel moves it right, and back.
    SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 1);
    // The same shift of 160 in the other direction: 400 + 160 = 560. The vertical position is left
    // alone throughout, as the last check shows.
    EXPECT_EQ(cx, 560);
    SetPanelState(PANEL_CHARACTER, PANEL_CLOSE, 1);
    EXPECT_EQ(cx, 400);
    EXPECT_EQ(cy, 200);
}

// The stash's close key comes from the clear-screen command's bindings each time it opens.
TEST_F(PanelManager, TheClearScreenKeyRowsFollowTheBindings)
{
    struct Case
    {
        // The keys bound to the command's two slots, followed by the messages expected in the
        // stash table: expected1 belongs to row 4 and expected0 to row 5.
        std::uint16_t slot1, slot0;
        std::uint32_t expected1, expected0;
    };
    const Case cases[] = {
        {32, KEY_NONE, 32, 27},   // the defaults: Space, and Escape for the empty slot
        {'K', KEY_NONE, 'K', 27}, // a rebound key
        {230, 'L', 27, 'L'},      // a code of 224 or more falls back to Escape
    };
    for (const Case& c : cases)
    {
        // Each case starts from fresh defaults, so a key set by the case before cannot leak into
        // this one.
        KeyTable t = KeyTableBuiltInDefaults();
        for (KeyBinding& b : t.rows)
            if (b.command == 38)
                b.key = b.slot == 1 ? c.slot1 : c.slot0;
        // The bindings must be in place before the stash opens, because opening is what copies
        // them into the rows.
        CmdTblSetCurrent(t);
        ASSERT_EQ(SetPanelState(PANEL_STASH, PANEL_OPEN, 0), 1u);
        int count = 0;
        const PanelTableRow* rows = PanelGetTable(PANEL_STASH, &count);
        EXPECT_EQ(rows[4].message, c.expected1);
        EXPECT_EQ(rows[5].message, c.expected0);
        // The stash has to close before the next case: an open request on an open panel returns 0,
        // and the rows would keep the old keys.
        SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
    }
}

// The opened panel's table goes on the window, newest first; closing takes it off.
TEST_F(PanelManager, AnOpenPanelsTableSeesItsMessagesFirst)
{
    static std::vector<int> seen;
    seen.clear();
    // This handler records the click but leaves it unhandled, so Send reports false even though
    // the handler ran.
    PanelSetRowHandler(PANEL_INVENTORY, 0, [](ZMsgParams*) { seen.push_back(1); });
    PanelSetRowHandler(PANEL_CHARACTER, 0,
                       [](ZMsgParams* p)
                       {
        seen.push_back(2);
        // Marking the message handled makes Send return true, and breaking the chain keeps the
        // older inventory table from seeing the same click.
        p->handled = 1;
        ZMsgBreakHandlerChain(p);
    });
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0));
    SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0));
    SetPanelState(PANEL_CHARACTER, PANEL_CLOSE, 0);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0));
    SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 0);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0));
    // Four clicks leave three entries: 1 with the inventory alone, 2 with the character panel on
    // top, 1 again once that is closed, and nothing after both are closed.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1}));
}

TEST_F(PanelManager, ATradeHeldByItsPromptsIsNotClosed)
{
    static bool held;
    held = true;
    // The lambda reads the flag at each call, so clearing it later is enough to let the same close
    // request through.
    GameUiGetParts().tradeHeldByPrompts = [] { return held; };
    ASSERT_EQ(SetPanelState(PANEL_TRADE, PANEL_OPEN, 0), 1u);
    // The key command mode is 0 while the trade is open and returns to 1 when it really closes;
    // the refused attempts in between leave the panel's state at 1.
    EXPECT_EQ(GetKeyCommandMode(), 0u);
    EXPECT_EQ(SetPanelState(PANEL_TRADE, PANEL_CLOSE, 0), 0u);
    EXPECT_EQ(CloseAllPanels(1, 0), 0u);
    EXPECT_EQ(GetPanelState(PANEL_TRADE), 1u);
    held = false;
    EXPECT_EQ(SetPanelState(PANEL_TRADE, PANEL_CLOSE, 0), 1u);
    EXPECT_EQ(GetPanelState(PANEL_TRADE), 0u);
    EXPECT_EQ(GetKeyCommandMode(), 1u);
}

TEST_F(PanelManager, NamesAndNumbersBothNameAPanel)
{
    EXPECT_EQ(PanelFromName("inventory"), 1);
    EXPECT_EQ(PanelFromName("37"), 37);
    EXPECT_EQ(PanelFromName("textscroll"), 37);
    // Refused with -1: 38 is one past the last panel, "inv" shows that a prefix of a name is not
    // enough, and "1x" that a number must take up the whole string.
    for (const char* bad : {"38", "-1", "", "inv", "1x"})
        EXPECT_EQ(PanelFromName(bad), -1) << bad;
}
} // namespace
