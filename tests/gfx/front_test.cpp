// The graphics front over a recording renderer: which slots it calls, with which
// arguments, and what it keeps across a switch.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/registry.h"
#include "gfx/gfx_fixture.h"
#include "platform/vid_driver.h"

namespace
{
// Replaces the renderer with plain functions that write their calls and arguments into one global
// recorder, so the front's own behaviour can be checked without drawing. The fixture empties the
// recorder, installs its table for the OpenGL mode and null for the other modes, and puts the
// former entries back at the end. Tests drive the front through its public calls and then read
// what the recorder holds. Those that look at one step of a running session call Open first, which
// drops what opening recorded.
struct Recorder
{
    // Holds detect, init, close and the surface calls in order. Options, gamma, palettes and
    // drawing go to fields of their own, so they never disturb an expected sequence.
    std::vector<std::string> calls;
    // Handed out in turn: {0, 7} refuses the first init and accepts the second, and a third would
    // get the 0 again.
    int initResults[2] = {1, 1};
    int initCalls = 0;
    int detectCalls = 0;
    std::vector<std::pair<int, std::intptr_t>> options;
    std::vector<std::uint8_t> lastPalette;
    std::vector<std::uint8_t> lastPaletteTable;
    std::vector<int> gammas;
    // Keeps the last drawing call alone, with as many values as that slot stores. Cleared
    // beforehand and still empty afterwards, it shows that the front stopped the call itself.
    std::vector<int> args;
};
// Global because the table holds plain function pointers, which cannot carry an object along.
Recorder rec;

int fDetect(HINSTANCE)
{
    ++rec.detectCalls;
    rec.calls.push_back("detect");
    return 1;
}
int fInit(RenderState*, void*)
{
    rec.calls.push_back("init");
    return rec.initResults[rec.initCalls++ % 2];
}
int fOk() { return 1; }
int fClose()
{
    rec.calls.push_back("close");
    return 1;
}
int fCreateSurface(HWND, int mode)
{
    rec.calls.push_back("create " + std::to_string(mode));
    return 1;
}
int fCloseSurface()
{
    rec.calls.push_back("closeSurface");
    return 1;
}
int fSwapContext(HWND, int mode)
{
    rec.calls.push_back("swap " + std::to_string(mode));
    return 1;
}
int fSetOption(int id, std::intptr_t value)
{
    rec.options.push_back({id, value});
    return 1;
}
int fSetGamma(int g)
{
    rec.gammas.push_back(g);
    return 1;
}
// Copies a full palette from the pointer, so the front must pass a real buffer even when its own
// caller gave it null.
int fSetPalette(const std::uint8_t* p)
{
    rec.lastPalette.assign(p, p + kPaletteBytes);
    return 256;
}
int fSetPaletteTable(const std::uint8_t* t)
{
    rec.lastPaletteTable.assign(t, t + kPaletteTableBytes);
    return 1;
}
// Fills both the draw mode slot and the alpha slot; the corners are kept, the colour and last
// argument dropped.
int fFill(int x1, int y1, int x2, int y2, int, int)
{
    rec.args = {x1, y1, x2, y2};
    return 1;
}
int fShadow(DrawRequest*, int x, int y)
{
    rec.args = {x, y};
    return 1;
}
int fRows(DrawRequest*, int, int, int, int count, int)
{
    rec.args = {count};
    return 1;
}
// The two output pointers are not written, so a caller's variables keep their values.
int fProjectHeight(std::int32_t, std::int32_t, std::int32_t height, int*, int*, int)
{
    rec.args = {height};
    return 1;
}
int fViewCenter(std::int32_t, std::int32_t) { return 1; }

RendererFunctionTable MakeRecorder()
{
    // The braces make the slots not assigned below null; a test that leads the front to a further
    // slot needs it added here.
    RendererFunctionTable t{};
    t.GFXDetect = fDetect;
    t.GFXInit = fInit;
    t.GFXClose = fClose;
    t.GFXCreateSurface = fCreateSurface;
    t.GFXCloseSurface = fCloseSurface;
    t.GFXSwapContext = fSwapContext;
    t.GFXSetOption = fSetOption;
    t.GFXSetGamma = fSetGamma;
    t.GFXSetPalette = fSetPalette;
    t.GFXSetPaletteTable = fSetPaletteTable;
    t.GFXFillRect = fFill;
    t.GFXFillRectAlpha = fFill;
    t.GFXDrawShadow = fShadow;
    t.GFXDrawImageRows = fRows;
    t.GFXProjectPointHeight = fProjectHeight;
    t.GFXSetViewCenter = fViewCenter;
    t.GFXEndScene = fOk;
    t.GFXPresent = fOk;
    return t;
}
const RendererFunctionTable kRecorder = MakeRecorder();

class FrontTest : public GfxPrefsTest
{
  protected:
    void SetUp() override
    {
        GfxPrefsTest::SetUp();
        rec = Recorder{};
        // The call returns the entry it replaces, which TearDown needs to restore the table.
        for (int mode = 0; mode < kVideoModeCount; ++mode)
            saved_[mode] = VrGfxSetModuleEntry(mode, mode == kVideoModeOpenGL ? &kRecorder : nullptr);
    }
    void TearDown() override
    {
        // Tests end in different states, some with the session already closed, so the window is
        // destroyed only where both a renderer and a window remain.
        if (VrGfxGetRenderer() && VrGfxGetWindow())
            VrGfxDestroyWindow();
        VrGfxClose();
        // Later tests of the program open the real renderer.
        for (int mode = 0; mode < kVideoModeCount; ++mode)
            VrGfxSetModuleEntry(mode, saved_[mode]);
        GfxPrefsTest::TearDown();
    }
    // A failed ASSERT leaves this helper but not the test that called it. The palettes, drawing
    // arguments and call counters are not cleared here.
    void Open(int resolutionMode = 1)
    {
        ASSERT_TRUE(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1));
        ASSERT_TRUE(VrGfxCreateWindow(1, resolutionMode));
        rec.calls.clear();
        rec.options.clear();
        rec.gammas.clear();
    }
    const RendererFunctionTable* saved_[kVideoModeCount] = {};
};
} // namespace

TEST_F(FrontTest, OnlyTheOpenGLModeHasARenderer)
{
    for (int mode : {0, 1, 2, 3, 4, 6, 7, 8, -1})
    {
        EXPECT_EQ(VrGfxInit(EmuGetAppInstance(), DefWindowProc, mode, 1), 0) << mode;
        EXPECT_EQ(VrGfxGetRenderer(), nullptr) << mode;
        VrGfxClose();
    }
    // Not even detect was called: the refusal comes before any renderer slot is reached.
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(FrontTest, InitTellsWindowedAndRetriesARefusedInitOnce)
{
    rec.initResults[0] = 0;
    rec.initResults[1] = 7;
    // The front hands back the renderer's own answer, 7, and not a plain 1.
    EXPECT_EQ(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1), 7);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"detect", "init", "detect", "init"}));
    ASSERT_FALSE(rec.options.empty());
    // Option 8 carries the windowed flag, the last argument of VrGfxInit, and is the first option
    // sent.
    EXPECT_EQ(rec.options[0], (std::pair<int, std::intptr_t>{8, 1}));
}

TEST_F(FrontTest, WindowCreationHidesTheCursorAndAppliesDefaultGammaAndContrast)
{
    // Opened by hand, because Open would clear the very options and gammas checked here.
    ASSERT_TRUE(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1));
    ASSERT_TRUE(VrGfxCreateWindow(1, 0));
    EXPECT_NE(VrGfxGetWindow(), nullptr);
    EXPECT_LT(ZVidDriverCurrent()->ops->getCursorCount(), 0);
    EXPECT_EQ(rec.options.back(), (std::pair<int, std::intptr_t>{11, kDefaultContrast}));
    // A vector of one entry: creating the window sends the gamma once.
    EXPECT_EQ(rec.gammas, std::vector<int>{kDefaultGamma});
    ASSERT_TRUE(VrGfxDestroyWindow());
    EXPECT_GE(ZVidDriverCurrent()->ops->getCursorCount(), 0);
    EXPECT_EQ(VrGfxGetWindow(), nullptr);
}

TEST_F(FrontTest, StoredPreferencesGiveGammaAndContrast)
{
    ZRegSaveValue(kGfxPrefsKey, "Gamma", 0, 200);
    ZRegSaveValue(kGfxPrefsKey, "Contrast", 0, 80);
    Open();
    // Open has emptied the lists, so the contrast 80 and the single gamma 200 come from this call.
    VrGfxApplyDisplayPrefs();
    EXPECT_EQ(rec.options.back(), (std::pair<int, std::intptr_t>{11, 80}));
    EXPECT_EQ(rec.gammas, std::vector<int>{200});
    // Gamma 0 re-applies the stored value.
    VrGfxSetGamma(0);
    EXPECT_EQ(rec.gammas.back(), 200);
}

TEST_F(FrontTest, AResolutionModeOutsideTheListIsRefused)
{
    ASSERT_TRUE(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1));
    EXPECT_EQ(VrGfxCreateWindow(1, 4), 0);
    EXPECT_EQ(VrGfxCreateWindow(1, -1), 0);
    EXPECT_EQ(VrGfxGetWindow(), nullptr);
    // A refused mode leaves the session usable: the next creation succeeds, and the refused swap
    // below leaves mode 1 stored.
    ASSERT_TRUE(VrGfxCreateWindow(1, 1));
    EXPECT_EQ(VrGfxSwapResolution(9, 0), 0);
    EXPECT_EQ(VrGfxGetResolutionMode(), 1);
}

TEST_F(FrontTest, ResolutionSwapsBetweenTheTwo800ModesOnlyStoreTheMode)
{
    Open(1);
    EXPECT_EQ(VrGfxSwapResolution(2, 0), 1);
    EXPECT_EQ(VrGfxSwapResolution(1, 0), 1);
    EXPECT_EQ(VrGfxSwapResolution(1, 0), 1);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(VrGfxGetResolutionMode(), 1);
    EXPECT_EQ(VrGfxSwapResolution(0, 0), 1);
    // The mode is 0 already, yet the second argument of 1 has the swap made again, hence two "swap
    // 0" entries and two gammas.
    EXPECT_EQ(VrGfxSwapResolution(0, 1), 1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"swap 0", "swap 0"}));
    EXPECT_EQ(rec.gammas.size(), 2u);
}

TEST_F(FrontTest, SwitchReappliesPaletteTableAndGammaOnTheNewSurface)
{
    Open(1);
    std::vector<std::uint8_t> palette(kPaletteBytes), table(kPaletteTableBytes);
    // Both patterns wrap at 256 (index 37 gives 259, kept as 3), and neighbouring bytes differ, so
    // a shifted or partial copy shows.
    for (int i = 0; i < kPaletteBytes; ++i)
        palette[i] = static_cast<std::uint8_t>(i * 7);
    for (int i = 0; i < kPaletteTableBytes; ++i)
        table[i] = static_cast<std::uint8_t>(i + 3);
    VrGfxSetPalette(palette.data());
    VrGfxSetPaletteTable(table.data());
    // Cleared so that what is compared below can only come from the switch.
    rec.lastPalette.clear();
    rec.lastPaletteTable.clear();
    // Stored after the session opened: the 120 expected below has to be read from the preferences
    // during the switch.
    ZRegSaveValue(kGfxPrefsKey, "Gamma", 0, 120);
    ASSERT_TRUE(VrGfxSwitchModule(kVideoModeOpenGL, 1, 1));
    ASSERT_TRUE(VrGfxSwitchModule(kVideoModeOpenGL, 1, 2));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"closeSurface", "close", "detect", "init", "create 1"}));
    EXPECT_EQ(rec.lastPalette, palette);
    EXPECT_EQ(rec.lastPaletteTable, table);
    EXPECT_EQ(rec.gammas.back(), 120);
    EXPECT_NE(VrGfxGetWindow(), nullptr); // the window survives a switch
}

TEST_F(FrontTest, SwitchToAModeWithoutRendererLeavesNoTable)
{
    Open(1);
    EXPECT_EQ(VrGfxSwitchModule(3, 1, 1), 0);
    // With no renderer left, TearDown skips the window and goes straight to VrGfxClose.
    EXPECT_EQ(VrGfxGetRenderer(), nullptr);
}

TEST_F(FrontTest, PaletteBeforeAnySetIsAllZero)
{
    Open();
    // Null asks for the palette the front keeps to be sent again.
    VrGfxSetPalette(nullptr);
    EXPECT_EQ(rec.lastPalette, std::vector<std::uint8_t>(kPaletteBytes, 0));
}

TEST_F(FrontTest, ClosingForgetsTheSessionsPaletteAndOptions)
{
    Open();
    VrGfxSetPalette(MakePalette({{1, 2, 3}, {4, 5, 6}}).data());
    VrGfxSetLightQuality(1);
    VrGfxDestroyWindow();
    VrGfxClose();
    // The second session must start from zeros although the first one set both a palette and a
    // light quality.
    Open();
    VrGfxSetPalette(nullptr);
    EXPECT_EQ(rec.lastPalette, std::vector<std::uint8_t>(kPaletteBytes, 0));
    EXPECT_EQ(VrGfxGetLightQuality(), 0);
}

TEST_F(FrontTest, ForwardersCheckTheirArguments)
{
    Open();
    rec.args.clear();
    // The right edge 9 lies left of 10; in the next call the bottom 19 lies above 20. Equal edges
    // pass.
    EXPECT_EQ(VrGfxFillRect(10, 10, 9, 20, 1, 5), 0);
    EXPECT_EQ(VrGfxFillRectAlpha(10, 20, 30, 19, 1, 5), 0);
    EXPECT_TRUE(rec.args.empty());
    EXPECT_EQ(VrGfxFillRect(10, 10, 10, 10, 1, 5), 1); // an empty rectangle is the renderer's to skip
    EXPECT_EQ(rec.args, (std::vector<int>{10, 10, 10, 10}));
    VrGfxDrawShadow(nullptr, 100, 50);
    // The front moves a shadow 2 to the right: 100 arrives as 102.
    EXPECT_EQ(rec.args, (std::vector<int>{102, 50}));
    rec.args.clear();
    EXPECT_EQ(VrGfxDrawImageRows(nullptr, 0, 0, 3, 0, 5), 0);
    EXPECT_TRUE(rec.args.empty());
}

TEST_F(FrontTest, NoRendererQueriesAnswerZero)
{
    // The recorder is installed but VrGfxInit was not called, so there is no renderer to ask.
    GfxPoint16 p{5, 6};
    EXPECT_EQ(VrGfxGlobalToView(&p), 0);
    EXPECT_EQ(VrGfxViewToGlobal(&p), 0);
    EXPECT_EQ(VrGfxTranslateEventPoint(nullptr), 0);
    EXPECT_EQ(VrGfxIsFullScreen(), 0);
}

TEST_F(FrontTest, PerspectiveNeedsAHardwareMode)
{
    // With the recorder in mode 3 the init succeeds, so the zeros below come from the kind of mode
    // and not from a missing renderer.
    VrGfxSetModuleEntry(3, &kRecorder);
    ASSERT_TRUE(VrGfxInit(EmuGetAppInstance(), DefWindowProc, 3, 1));
    VrGfxSetPerspectiveOption(1);
    VrGfxSetPerspectiveOn(1);
    EXPECT_EQ(VrGfxIsPerspectiveOn(), 0);
    EXPECT_EQ(VrGfxIsPerspectiveView(), 0);
    EXPECT_EQ(VrGfxIsHardwareMode(), 0);
}

TEST_F(FrontTest, PerspectiveRangeAndProjectedHeight)
{
    Open();
    VrGfxSetPerspectiveOption(1);
    VrGfxSetPerspectiveOn(1);
    EXPECT_EQ(VrGfxIsPerspectiveView(), 1);
    VrGfxSetViewCenter(1000, -2000);
    // The bound is inclusive on both axes: a distance of 3276800 is inside, 3276801 outside.
    EXPECT_EQ(VrGfxIsInPerspectiveRange(1000 + 3276800, -2000 - 3276800), 1);
    EXPECT_EQ(VrGfxIsInPerspectiveRange(1000 - 3276801, -2000), 0);
    EXPECT_EQ(VrGfxIsInPerspectiveRange(1000, -2000 + 3276801), 0);
    // Far-apart points must not overflow the distance.
    VrGfxSetViewCenter(INT32_MIN, INT32_MAX);
    // The distance is 4294967295, which wraps to -1 in 32 bits and would then count as near.
    EXPECT_EQ(VrGfxIsInPerspectiveRange(INT32_MAX, INT32_MIN), 0);
    int sx = 0, sy = 0;
    // The centre still lies at the extremes, far from (0, 0), and the height 96 reaches the
    // renderer as 0.
    VrGfxProjectPointHeight(0, 0, 96, &sx, &sy, 0);
    EXPECT_EQ(rec.args, std::vector<int>{0});
}

TEST_F(FrontTest, CursorHidingIsCountedOnce)
{
    VrGfxShowCursor(1);
    VrGfxShowCursor(1);
    // Two hides lower the count once, to -1, and two shows raise it once, back to 0.
    EXPECT_EQ(ZVidDriverCurrent()->ops->getCursorCount(), -1);
    VrGfxShowCursor(0);
    VrGfxShowCursor(0);
    EXPECT_EQ(ZVidDriverCurrent()->ops->getCursorCount(), 0);
}

TEST_F(FrontTest, ProgrammingErrorsEndTheProgram)
{
    Open();
    // The statement runs in a child process, so this process still has its session open and closes
    // it below. The predicate accepts any exit status; the message is what counts.
    EXPECT_EXIT(
        VrGfxSwitchModule(kVideoModeOpenGL, 1, 3), [](int) { return true; }, "unknown step");
    VrGfxDestroyWindow();
    VrGfxClose();
    int w = 0, h = 0;
    EXPECT_EXIT(
        VrGfxGetScreenSize(&w, &h), [](int) { return true; }, "Unrecoverable internal error");
}

TEST_F(FrontTest, ARendererRefusedTwiceIsReportedAndNotOpened)
{
    rec.initResults[0] = rec.initResults[1] = 0;
    EXPECT_EQ(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1), 0);
    // Exactly one retry, with a detect before each init.
    EXPECT_EQ(rec.initCalls, 2);
    EXPECT_EQ(rec.detectCalls, 2);
}
