// The UI's frame: what start and stop open and close, the draw pass's order over recording
// steps, the cinematic that hides everything, the area title's timing and the death lines.
#include "gameui_fixture.h"

#include <string>

namespace
{
// Shared log of the recording steps. Tests compare the whole vector, so a missing step, an extra
// one or a changed order fails alike.
std::vector<std::string> sSteps;

// The panel number is a template argument because a draw step takes no parameters; each
// instantiation is its own function that knows which panel to log.
template <int N>
void sRecord()
{
    sSteps.push_back("panel " + std::to_string(N));
}

class UiFrame : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        // The log is at file scope and outlives a test, so entries left by an earlier one must go
        // before the new steps are installed.
        sSteps.clear();
        GameUiParts& p = GameUiGetParts();
        // Only the steps set here write to the log; a panel without a recorder can be drawn
        // without leaving an entry.
        p.draw[PANEL_GAME_MENU] = sRecord<PANEL_GAME_MENU>;
        p.draw[PANEL_CHARACTER] = sRecord<PANEL_CHARACTER>;
        p.draw[PANEL_SKILL_TREE] = sRecord<PANEL_SKILL_TREE>;
        p.draw[PANEL_AUTOMAP] = sRecord<PANEL_AUTOMAP>;
        p.draw[PANEL_MINI] = sRecord<PANEL_MINI>;
        p.draw[PANEL_CHAT] = sRecord<PANEL_CHAT>;
        p.draw[PANEL_HELP_HINT] = sRecord<PANEL_HELP_HINT>;
        p.draw[PANEL_STAT_BUTTON] = sRecord<PANEL_STAT_BUTTON>;
        p.drawHoverLabel = [] { sSteps.push_back("hover label"); };
        p.drawItemWarnings = [] { sSteps.push_back("warnings"); };
        p.drawInventory = [] { sSteps.push_back("inventory"); };
        p.drawTextDisplay = [](std::uint32_t) { sSteps.push_back("text"); };
        p.drawLabelLines = [] { sSteps.push_back("label lines"); };
    }
};

TEST_F(UiFrame, TheDrawPassFollowsTheOpenPanelsInItsOrder)
{
    SetPanelState(PANEL_AUTOMAP, PANEL_OPEN, 0);
    SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
    UiDraw(0);
    EXPECT_EQ(sSteps, (std::vector<std::string>{"hover label", "warnings", "panel 10", "panel 6", "panel 21",
                                                "text", "label lines"}));
    sSteps.clear();
    // The test never closes the automap itself, so its missing entry in the second pass comes from
    // the two panels opened here.
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0);
    UiDraw(0);
    // Both halves covered: no automap, no item warnings, the inventory before the character panel.
    EXPECT_EQ(sSteps, (std::vector<std::string>{"hover label", "inventory", "panel 2", "panel 6", "panel 21",
                                                "text", "label lines"}));
}

TEST_F(UiFrame, NothingIsDrawnWhileACinematicRuns)
{
    SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
    // Asserted so that a cinematic that failed to open is reported as such, not as a drawing error
    // below.
    ASSERT_EQ(SetPanelState(PANEL_CINEMATIC, PANEL_OPEN, 0), 1u);
    UiDraw(0);
    // The hover label and text steps ran in both passes of the draw order test, so an empty log
    // means the whole pass is skipped, not just the panels.
    EXPECT_TRUE(sSteps.empty());
}

TEST_F(UiFrame, StartOpensTheLastingPanelsAndStopTakesEverythingOff)
{
    UiStart();
    EXPECT_TRUE(UiIsStarted());
    EXPECT_EQ(GetPanelState(PANEL_CONTROL), 1u);
    EXPECT_EQ(GetPanelState(PANEL_HELP_HINT), 1u);
    EXPECT_EQ(GetKeyCommandMode(), 1u);
    EXPECT_TRUE(Press('I'));
    UiStop();
    EXPECT_FALSE(UiIsStarted());
    EXPECT_TRUE(OpenPanels().empty());
    EXPECT_FALSE(Press('A'));
    UiStop(); // twice is harmless
}

// The files' steps run starts first to last and stops last to first; an install that runs
// again adds nothing (a chain of saved previous steps would have called itself for ever).
TEST_F(UiFrame, StepsAddedTwiceRunOnceStartsInOrderAndStopsInReverse)
{
    auto first = [] { sSteps.push_back("start 1"); };
    auto firstStop = [] { sSteps.push_back("stop 1"); };
    auto second = [] { sSteps.push_back("start 2"); };
    auto secondStop = [] { sSteps.push_back("stop 2"); };
    auto reset = [] { sSteps.push_back("reset 2"); };
    // Both rounds hand over the same functions, which is what lets the second round be recognised
    // as a repeat.
    for (int round = 0; round < 2; ++round)
    {
        // The reset step is optional: with null here, the reset run logs only "reset 2".
        GameUiAddSteps(first, firstStop, nullptr);
        GameUiAddSteps(second, secondStop, reset);
    }
    // The count is per added set, not per function: four calls with two distinct sets leave 2.
    EXPECT_EQ(GameUiGetParts().stepCount, 2);
    UiStart();
    UiStop();
    GameUiRunResets();
    EXPECT_EQ(sSteps, (std::vector<std::string>{"start 1", "start 2", "stop 2", "stop 1", "reset 2"}));
}

TEST_F(UiFrame, TheAreaTitleShowsFromTheSecondLevelForTwoSeconds)
{
    CUnit player{};
    player.type = CUNIT_PLAYER;
    // Only a non-null pointer is needed. It points at the unit itself, so reading room fields
    // through it would give the unit's bytes.
    player.room = reinterpret_cast<DungeonRoom*>(&player); // any room
    player.levelId = 1;
    SetPlayerUnit(&player);
    UiDraw(0);
    EXPECT_EQ(UiAreaTitleLevel(), 1);
    // The first level seen is remembered but gets no title, hence duration 0; the change from 1 to
    // 2 then sets 2000.
    EXPECT_EQ(UiAreaTitleDuration(), 0u);
    player.levelId = 2;
    UiDraw(0);
    EXPECT_EQ(UiAreaTitleLevel(), 2);
    EXPECT_EQ(UiAreaTitleDuration(), 2000u);
    ClockAdvance(2000);
    UiDraw(0);
    // Running out of time does not clear the remembered level, and neither does a player without a
    // room below.
    EXPECT_EQ(UiAreaTitleLevel(), 2);
    player.room = nullptr;
    UiDraw(0);
    EXPECT_EQ(UiAreaTitleLevel(), 2);
}

TEST_F(UiFrame, TheDeathLinesFollowTheStatusAndTheDifficulty)
{
    struct Case
    {
        std::uint32_t status, difficulty;
        std::int32_t count;
        std::uint16_t first, second;
    };
    // Status 4 gives 5096 alone. Otherwise a count of 3 gives 5094 as first line and difficulty 1
    // gives 5095 as second, each independently: {0, 1, 0} leaves the first at 0 and still sets the
    // second.
    const Case cases[] = {
        {4, 0, 0, 5096, 0}, {4, 2, 3, 5096, 0}, // hardcore: its own line, never the penalty
        {0, 0, 3, 5094, 0}, {0, 1, 3, 5094, 5095}, {0, 1, 0, 0, 5095}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starting at 1, which no case expects, proves that the function writes 0 for an absent
        // line instead of leaving the output untouched.
        std::uint16_t first = 1, second = 1;
        UiDeathScreenLines(c.status, c.difficulty, c.count, &first, &second);
        EXPECT_EQ(first, c.first) << c.status << " " << c.difficulty << " " << c.count;
        EXPECT_EQ(second, c.second) << c.status << " " << c.difficulty << " " << c.count;
    }
}

TEST_F(UiFrame, TheControlPanelTopAndTheThrottle)
{
    EXPECT_EQ(UiGetControlPanelTop(), 431);
    UiSetScreenSize(800, 600);
    // At height 600 the top lies 49 above the bottom edge.
    EXPECT_EQ(UiGetControlPanelTop(), 551);
    EXPECT_EQ(UiThrottle51(), 1u);
    ClockAdvance(50);
    // A refused call must not restart the interval: the next one passes 1 ms later because 51 ms
    // have gone by since the last accepted call.
    EXPECT_EQ(UiThrottle51(), 0u);
    ClockAdvance(1);
    EXPECT_EQ(UiThrottle51(), 1u);
}
} // namespace

#include "gfx/sprites/cel_file.h"
#include "ui/ui_archive.h"

namespace
{
// The sample game data holds every cel the control panel, the frame and the town's panels load,
// at the frame counts the drawing indexes.
TEST(UiArt, TheSampleArtHasTheFramesTheDrawingUses)
{
    ASSERT_TRUE(VrWinArchiveOpenGameData());
    const struct
    {
        const char* name;
        std::uint32_t frames;
    } cels[] = {{"Panel\\CtrlPnl7", 5},
                {"Panel\\800CtrlPnl7", 6},
                {"Panel\\800BorderFrame", 10},
                {"Panel\\Hlthmana", 3},
                {"Panel\\overlap", 2},
                {"Panel\\menubutton", 4},
                {"Panel\\runbutton", 4},
                {"Panel\\InvChar", 8},
                {"Panel\\Invwarn", 15},
                {"Panel\\DuroIcon", 33},
                {"CURSOR\\focus16", 7},
                {"menu\\boxpieces", 22},
                {"panel\\buysellbtn", 20},
                {"Panel\\ctrlpnl_popbelt", 1},
                // The town's panels: the store, the party screen, the item use panel, the waypoints.
                {"panel\\buysell", 4},
                {"panel\\buyselltabs", 8},
                {"menu\\goldbtn", 2},
                {"Menu\\party", 4},
                {"Menu\\partybuttons", 2},
                {"Menu\\partyboxes", 16},
                {"Menu\\partybar", 2},
                {"menu\\upgrade", 1},
                {"menu\\mysticback", 1},
                {"menu\\waygatebackground", 4},
                {"menu\\waygatetabs", 8},
                {"menu\\expwaygatetabs", 10},
                {"menu\\waygateicons", 5}};
    for (const auto& c : cels)
    {
        CelFile* cel = UiArtPath(c.name);
        // Ends the test on a missing cel, since the next line reads through the pointer.
        ASSERT_NE(cel, nullptr) << c.name;
        // A wrong count does not stop the loop, so the cel is still freed and the remaining names
        // are checked.
        EXPECT_EQ(cel->framesPerDirection, c.frames) << c.name;
        VrWinArchiveFreeCel(cel);
    }
    VrWinArchiveCloseGameData();
}
} // namespace
