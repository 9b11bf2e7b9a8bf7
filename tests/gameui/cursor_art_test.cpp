// The cursor's glove drawn from the sample's cels on the real renderer: its point is the
// picture's top-left pixel, a point past the right edge draws in the last column, and the
// opening glove shows other frames than the turning one.
#include <gtest/gtest.h>

#include "client/game/cursor.h"
#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "gameui/cursor_art.h"
#include "gfx/gfx_fixture.h"
#include "platform/clock.h"
#include "ui/ui_archive.h"
#include "ui/ui_screenshot.h"
#include "ui/ui_window.h"
#include "util/error_manager.h"
#include "util/library.h"

namespace
{
class CursorArt : public GfxPrefsTest
{
  protected:
    void SetUp() override
    {
        GfxPrefsTest::SetUp();
        UtilLibraryInit(0, 0);
        if (!ErrorManagerGetSystemInfo())
            ErrorManagerInit("Morvex II", "test", 0);
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_TRUE(VrWinGfxInit(kVideoModeOpenGL, 1, 0, 0));
        ASSERT_TRUE(VrWinCreateMainWindow(1, 0));
        ASSERT_TRUE(VrWinInit()); // the act palette the cels are drawn in
        ClockSetManual(1000);
        CUnitClearTables();
        // The glove animates only while there is a player unit.
        SetPlayerUnit(CUnitCreateMonsterUnit(1, 5, 100, 100, 1, false));
        CursorArtInstall();
        CursorInit(0);
    }
    void TearDown() override
    {
        CursorShutdown();
        CursorSetDrawer(nullptr);
        SetPlayerUnit(nullptr);
        CUnitFreeAllUnits();
        ClockSetReal();
        VrWinShutdown();
        VrWinDestroyMainWindow();
        VrGfxClose();
        VrWinArchiveCloseGameData();
        GfxPrefsTest::TearDown();
    }
    // The lit pixels of the frame in a box, after one cursor draw.
    struct Shot
    {
        UiFrame f;
        bool lit(int x, int y) const
        {
            if (x < 0 || y < 0 || x >= f.width || y >= f.height)
                return false;
            const std::uint8_t* p = &f.rgb[(std::size_t(y) * f.width + x) * 3];
            return p[0] + p[1] + p[2] > 30;
        }
        int count(int x0, int y0, int x1, int y1) const
        {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    n += lit(x, y);
            return n;
        }
    };
    static Shot Draw()
    {
        Shot s;
        EXPECT_TRUE(VrGfxBeginScene(1));
        CursorDraw();
        VrGfxEndScene();
        EXPECT_TRUE(VrWinReadFrame(&s.f));
        return s;
    }
};
} // namespace

TEST_F(CursorArt, TheGloveHangsBelowAndRightOfItsPointAndStaysOnScreen)
{
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    CursorOnMouseMove(200, 150);
    Shot s = Draw();
    EXPECT_TRUE(CursorArtHasCel(5));
    EXPECT_TRUE(s.lit(200, 150) || s.lit(201, 150)) << "the tip";
    EXPECT_EQ(s.count(0, 0, w, 150), 0) << "nothing above the point";
    EXPECT_EQ(s.count(0, 0, 200, h), 0) << "nothing left of it";
    const int glove = s.count(200, 150, 224, 178);
    EXPECT_GT(glove, 150);
    EXPECT_EQ(s.count(0, 0, w, h), glove) << "all of it within its 24 x 28 cel";

    // Past the right edge the point is held in the last column.
    CursorOnMouseMove(w + 100, 150);
    s = Draw();
    EXPECT_GT(s.count(w - 1, 150, w, 178), 0);

    // Idle for five seconds the glove opens: another cel, other pixels.
    CursorOnMouseMove(200, 150);
    const Shot turning = Draw();
    ClockAdvance(5001);
    CursorAnimate();
    ASSERT_EQ(CursorGetIndex(), 2u);
    for (int i = 0; i < 28; ++i)
    {
        ClockAdvance(20);
        CursorAnimate();
    }
    const Shot open = Draw();

    EXPECT_TRUE(CursorArtHasCel(2));
    EXPECT_NE(open.count(200, 150, 224, 178), turning.count(200, 150, 224, 178));

    // The shutdown frees what was loaded; the next game loads again.
    CursorShutdown();
    EXPECT_FALSE(CursorArtHasCel(5));
    EXPECT_FALSE(CursorArtHasCel(2));
}
