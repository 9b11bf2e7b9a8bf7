// Buttons, images and timers through the window's input path; the pressed look read back
// from the renderer (Mesa) after a real draw.
#include <vector>

#include "platform/clock.h"
#include "ui/ui_controls.h"
#include "ui/ui_screenshot.h"
#include "ui_fixture.h"

namespace
{
// Feeds mouse, key and wheel messages to the window code and checks the callbacks counted in
// sFired, the controls' own state or the colours of a drawn frame. Many steps need VrWinDrawAll
// after a message, because hover, key flashes, timers and animation move on in the draw. Tests
// about time set a manual clock, advance it between draws and put the real clock back at the end,
// since it is shared.
int sFired;
int sCount(ZMsgParams*) { return ++sFired; }

// Which of red and blue a screen pixel (x, y from the top) is.
char Hue(const UiFrame& f, int x, int y)
{
    // Three bytes a pixel, with rows following each other without padding.
    const std::uint8_t* p = &f.rgb[(std::size_t(y) * f.width + x) * 3];
    // One channel must lead by more than 40; anything closer gives '?', which fails a check for
    // either colour.
    return p[0] > p[2] + 40 ? 'r' : p[2] > p[0] + 40 ? 'b' : '?';
}
} // namespace

class ButtonTest : public UiWindowTest
{
  protected:
    void SetUp() override
    {
        UiWindowTest::SetUp();
        // A static outlives the test that changed it.
        sFired = 0;
    }
};

TEST_F(ButtonTest, PressSlideAndReleaseFiresOnlyWhenReleasedOnTheButton)
{
    // The y given is the bottom edge: this button covers columns 100 to 179 and rows 170 to 199.
    // The press at (120, 190) is inside and x = 300 is outside.
    UiButton* b = VrWinButtonCreate(100, 200, 80, 30, nullptr, sCount, 0, 0, BUTTON_SILENT, 0, nullptr);
    struct Step
    {
        int backX; // where the mouse is when released
        int fired;
    };
    // Both steps press inside and slide off; the first is released out there and fires nothing,
    // the second returns to 120 and fires once.
    for (const Step s : {Step{300, 0}, Step{120, 1}})
    {
        sFired = 0;
        UiMouse(WM_LBUTTONDOWN, 120, 190);
        UiMouse(WM_MOUSEMOVE, 300, 190);
        VrWinDrawAll(); // the draw decides whether the held button is under the mouse
        UiMouse(WM_MOUSEMOVE, s.backX, 190);
        VrWinDrawAll();
        UiMouse(WM_LBUTTONUP, s.backX, 190);
        EXPECT_EQ(sFired, s.fired) << s.backX;
        EXPECT_FALSE(VrWinButtonIsPressed(b));
    }
}

TEST_F(ButtonTest, FireOnPressToggleAndWheelFlags)
{
    UiButton* onPress =
        VrWinButtonCreate(0, 50, 50, 20, nullptr, sCount, 0, 0, BUTTON_FIRE_ON_PRESS | BUTTON_SILENT, 0, nullptr);
    UiMouse(WM_LBUTTONDOWN, 10, 40);
    EXPECT_EQ(sFired, 1);
    UiMouse(WM_LBUTTONUP, 10, 40);
    EXPECT_EQ(sFired, 1) << "nothing on release";
    VrWinControlSetVisible(&onPress->header, 0);

    sFired = 0;
    UiButton* toggle =
        VrWinButtonCreate(0, 150, 50, 20, nullptr, sCount, 0, 0, BUTTON_TOGGLE | BUTTON_SILENT, 0, nullptr);
    // Each click flips the pressed state and also fires, so two clicks leave it released with a
    // count of 2.
    UiClick(10, 140);
    EXPECT_TRUE(VrWinButtonIsPressed(toggle));
    UiClick(10, 140);
    EXPECT_FALSE(VrWinButtonIsPressed(toggle));
    EXPECT_EQ(sFired, 2);

    sFired = 0;
    VrWinButtonCreate(0, 250, 50, 20, nullptr, sCount, 0, 0, BUTTON_WHEEL_UP | BUTTON_SILENT, 0, nullptr);
    // The wheel's turn is in the high word, 120 for one notch. The unsigned cast lets -120 be
    // shifted too, giving 0xFF880000.
    VrWinWindowProc(VrWinGetMainWindow(), WM_MOUSEWHEEL, static_cast<WPARAM>(std::uint32_t(120) << 16), 0);
    EXPECT_EQ(sFired, 1);
    VrWinWindowProc(VrWinGetMainWindow(), WM_MOUSEWHEEL, static_cast<WPARAM>(std::uint32_t(-120) << 16), 0);
    EXPECT_EQ(sFired, 1) << "a turn down needs its own flag";
}

TEST_F(ButtonTest, AKeyActivationFiresOnceAndItsFlashEndsReleased)
{
    UiButton* b = VrWinButtonCreate(100, 200, 80, 30, nullptr, sCount, 0x0D, 0, BUTTON_SILENT, 0, nullptr);
    VrWinSetTabTarget(&b->header);
    UiKey(0x1B); // Escape activates the Escape button
    EXPECT_EQ(sFired, 1);
    // Two draws are enough for the flash to run out; the release below then has no held button to
    // act on.
    VrWinDrawAll();
    VrWinDrawAll();
    EXPECT_EQ(b->flash, 0u);
    EXPECT_EQ(b->shownPressed, 0u);
    UiMouse(WM_LBUTTONUP, 500, 500);
    EXPECT_EQ(sFired, 1) << "a release elsewhere after the flash fires nothing";
    UiKey(0x0D); // its hotkey
    EXPECT_EQ(sFired, 2);
}

TEST_F(ButtonTest, TheHeldButtonDrawsItsPressedFrameAndTilesBy256)
{
    const int red = VrWinPaletteFindNearest(255, 0, 0), blue = VrWinPaletteFindNearest(0, 0, 255);
    // Two plain frames, red then blue, so the colour on the screen tells which frame was drawn.
    PlainCel cel({std::uint8_t(red), std::uint8_t(blue)}, 256, 35);
    UiButton* b = VrWinButtonCreate(100, 200, 256, 35, cel.cel, sCount, 0, 0, BUTTON_SILENT, 0, nullptr);
    EXPECT_EQ(b->pressedOffset, 1u);
    UiFrame f;
    UiMouse(WM_MOUSEMOVE, 150, 190);
    VrWinDrawAll();
    ASSERT_TRUE(VrWinReadFrame(&f));
    EXPECT_EQ(Hue(f, 150, 180), 'r');
    UiMouse(WM_LBUTTONDOWN, 150, 190);
    VrWinDrawAll();
    ASSERT_TRUE(VrWinReadFrame(&f));
    EXPECT_EQ(Hue(f, 150, 180), 'b') << "base frame + 1 while held under the mouse";
    EXPECT_EQ(Hue(f, 110, 199), 'b') << "the last row's bottom is the control's bottom - 1";
    UiMouse(WM_LBUTTONUP, 150, 190);

    // Offsets: tiles a picture (rows x columns of 256), doubled for own disabled frames.
    struct Case
    {
        int w, h;
        std::uint32_t flags, pressed, disabled;
    };
    // 272 wide needs two columns, so its pressed picture starts at frame 2. 600 by 300 needs three
    // columns and two rows, so pressed starts at 6 and disabled at 12.
    for (const Case c :
         {Case{256, 35, 0, 1, 0}, Case{272, 35, 0, 2, 0}, Case{600, 300, BUTTON_DISABLED_FRAMES, 6, 12}})
    {
        UiButton* t = VrWinButtonCreate(0, 400, c.w, c.h, nullptr, nullptr, 0, 0, c.flags, 0, nullptr);
        EXPECT_EQ(t->pressedOffset, c.pressed) << c.w;
        EXPECT_EQ(t->disabledOffset, c.disabled) << c.w;
    }
}

TEST_F(ButtonTest, ImageClickAreasComeBeforeItsOwnCallback)
{
    // Static so that the lambda needs no capture and can be passed as a plain function pointer.
    static int area;
    area = 0;
    // The entry with the null callback ends the list. Offsets count from the image's top-left,
    // with y again the area's bottom edge.
    const UiClickArea areas[] = {{10, 20, 30, 20, [](ZMsgParams*) { return ++area; }}, {0, 0, 0, 0, nullptr}};
    VrWinImageCreate(100, 300, 200, 100, nullptr, sCount, areas, nullptr);
    UiMouse(WM_LBUTTONDOWN, 115, 210); // (15, 10) from the top-left
    EXPECT_EQ(area, 1);
    EXPECT_EQ(sFired, 0);
    // (150, 80) within the image, outside the area, so the image's own callback runs.
    UiMouse(WM_LBUTTONDOWN, 250, 280);
    EXPECT_EQ(sFired, 1);
}

TEST_F(ButtonTest, TimersCountWholeSecondsOrEachTheirOwnInterval)
{
    // In whole seconds this is second 10. At 13999 the difference is 3 and nothing fires; at 14000
    // it is 4 and the timer fires, then again at the next draw.
    ClockSetManual(10900);
    UiTimer* once = VrWinTimerCreate(3, sCount);
    for (auto [at, fired] : {std::pair{13999u, 0}, std::pair{14000u, 1}, std::pair{14040u, 2}})
    {
        ClockSetManual(at);
        VrWinDrawAll();
        EXPECT_EQ(sFired, fired) << at;
    }
    // Still due at every draw, so it is switched off before the next part.
    VrWinControlSetEnabled(&once->header, 0);

    static int a, b;
    a = b = 0;
    ClockSetManual(20000);
    UiTimer* ta = VrWinTimerCreate(500, [](ZMsgParams*) { return ++a; });
    UiTimer* tb = VrWinTimerCreate(300, [](ZMsgParams*) { return ++b; });
    VrWinTimerSetRepeating(ta);
    VrWinTimerSetRepeating(tb);
    // 151 draws at 0, 20, ... 3000 ms after the start, so the draw at exactly 3000 is included.
    for (int i = 0; i <= 3000 / 20; ++i)
    {
        VrWinDrawAll();
        ClockAdvance(20);
    }
    EXPECT_EQ(a, 7) << "0, 500, ... 3000";
    EXPECT_EQ(b, 11) << "the second timer keeps its own due time";
    ClockSetReal();
}

TEST_F(ButtonTest, AnimatedImagesLoopSkippingTheLastFrameAndRunTheirPressCycle)
{
    ClockSetManual(500000);
    PlainCel cel({10, 20, 30, 40}, 40, 40);
    UiAnimImage* plain = VrWinAnimImageCreate(300, 300, 40, 40, cel.cel, 1, nullptr, nullptr, 0, nullptr);
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i)
    {
        // Recorded before the clock moves, so the first entry is the starting frame.
        frames.push_back(plain->frame);
        ClockAdvance(40);
        VrWinDrawAll();
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0, 1, 2, 0})) << "a loop skips the last frame";
    VrWinControlSetVisible(&plain->header, 0);
    UiControl* p = &plain->header;
    VrWinControlDestroy(&p);

    static int changes;
    changes = 0;
    CelFile* word = cel.cel;
    // All five states share one cel; only the changes of state are under test.
    const UiAnimState states[5] = {{&word, nullptr, 5, 1},
                                   {&word, nullptr, 5, 1},
                                   {&word, nullptr, 5, 1},
                                   {&word, nullptr, 5, 1},
                                   {&word, nullptr, 5, 1}};
    UiAnimImage* a = VrWinAnimImageCreate(100, 200, 40, 40, nullptr, 0, sCount, states, 0,
                                          [](ZMsgParams*) { return ++changes; });
    UiMouse(WM_MOUSEMOVE, 120, 180);
    VrWinDrawAll();
    EXPECT_EQ(VrWinAnimImageGetState(a), ANIM_OVER);
    EXPECT_EQ(changes, 1);
    UiMouse(WM_LBUTTONDOWN, 120, 180);
    EXPECT_EQ(sFired, 1);
    EXPECT_EQ(VrWinAnimImageGetState(a), ANIM_PRESSING);
    EXPECT_EQ(VrWinAnimImageAdvanceState(a), 0) << "not while the press plays";
    // The limit makes a press that never finishes fail the check below instead of hanging the
    // test.
    for (int i = 0; i < 10 && VrWinAnimImageGetState(a) == ANIM_PRESSING; ++i)
    {
        ClockAdvance(40);
        VrWinDrawAll();
    }
    EXPECT_EQ(VrWinAnimImageGetState(a), ANIM_PRESSED);
    EXPECT_EQ(VrWinAnimImageAdvanceState(a), 1);
    EXPECT_EQ(VrWinAnimImageGetState(a), ANIM_RELEASING);
    for (int i = 0; i < 10 && VrWinAnimImageGetState(a) == ANIM_RELEASING; ++i)
    {
        ClockAdvance(40);
        VrWinDrawAll();
    }
    // Back to "over", not idle, because the mouse has not left the image.
    EXPECT_EQ(VrWinAnimImageGetState(a), ANIM_OVER);
    UiMouse(WM_LBUTTONUP, 120, 180);
    UiMouse(WM_MOUSEMOVE, 500, 400);
    VrWinDrawAll();
    EXPECT_EQ(VrWinAnimImageGetState(a), ANIM_IDLE);
    ClockSetReal();
}
