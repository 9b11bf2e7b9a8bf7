// The cursor's state machine on the fixed clock: each draw animates at most once every 16 ms,
// idle input opens the glove, a move closes it, a button presses it.
#include <gtest/gtest.h>

#include "client/game/cursor.h"
#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "platform/clock.h"

namespace
{
class Cursor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ClockSetManual(1000);
        CUnitClearTables();
        SelectSetScreenSizeOverride(800, 600);
        player_ = CUnitCreateSimple(1, 0, 100, 100, "Me");
        SetPlayerUnit(player_);
        CursorInit(0);
    }
    void TearDown() override
    {
        CursorShutdown();
        CUnitFreeAllUnits();
        SelectSetScreenSizeOverride(0, 0);
        ClockSetReal();
    }
    // Draws every 20 ms for ms milliseconds.
    static void Run(std::uint32_t ms)
    {
        for (std::uint32_t t = 0; t < ms; t += 20)
        {
            ClockAdvance(20);
            CursorDraw();
        }
    }
    static void Expect(std::uint32_t state, std::uint32_t index, const char* what)
    {
        EXPECT_EQ(CursorGetState(), state) << what;
        EXPECT_EQ(CursorGetIndex(), index) << what;
    }
    CUnit* player_ = nullptr;
};
} // namespace

TEST_F(Cursor, TheGloveOpensWhenIdleClosesOnAMoveAndPressesWithAButton)
{
    Expect(CURSOR_NORMAL, 5, "the start");
    EXPECT_EQ(CursorGetX(), 400);
    EXPECT_EQ(CursorGetY(), 300);
    // 4,999 ms after the last input the glove still turns; past 5,000 it opens.
    CursorOnMouseMove(10, 10);
    ClockAdvance(4999);
    CursorAnimate();
    Expect(CURSOR_NORMAL, 5, "at 4,999 ms");
    ClockAdvance(1);
    CursorAnimate();
    Expect(CURSOR_NORMAL, 5, "at 5,000 ms");
    ClockAdvance(1);
    CursorAnimate();
    Expect(CURSOR_OPENING, 2, "past 5,000 ms");
    // Eight frames at a quarter frame a step: 32 steps, then it keeps turning open.
    Run(31 * 20);
    Expect(CURSOR_OPENING, 2, "still opening");
    Run(40);
    Expect(CURSOR_TURNING, 3, "open");
    // A move closes it from frame 7 backwards, a quarter frame a step, then the glove turns.
    CursorOnMouseMove(20, 20);
    Expect(CURSOR_CLOSING, 2, "the move");
    EXPECT_EQ(CursorGetFrame(), 7 << 8);
    Run(28 * 20);
    Expect(CURSOR_CLOSING, 2, "closing");
    Run(40);
    Expect(CURSOR_NORMAL, 5, "closed");
    // A press shows the pressing glove until its release.
    CursorOnButtonDown(30, 30);
    Expect(CURSOR_PRESSED, 4, "pressed");
    Run(200);
    Expect(CURSOR_PRESSED, 4, "held: the press loops");
    CursorOnButtonUp(30, 30);
    Expect(CURSOR_NORMAL, 5, "released");
    EXPECT_EQ(CursorGetX(), 30);
}

TEST_F(Cursor, BuyAndSellItemsAndTheInactiveApplication)
{
    // The store's cursor stays through a press and never animates.
    CursorSetBuySell(3, false);
    Expect(CURSOR_BUYSELL, 6, "buy");
    CursorOnButtonDown(5, 5);
    Expect(CURSOR_BUYSELL, 6, "a press keeps it");
    Run(6000);
    Expect(CURSOR_BUYSELL, 6, "no idle opening");
    EXPECT_EQ(CursorGetFrame(), 3);
    CursorSetBuySell(1, true);
    Expect(CURSOR_BUYSELL2, 6, "the second form");
    // An item on the cursor turns the glove; dropping it returns to normal.
    CUnit* item = CUnitCreate(9, 0, 100, 100, CUNIT_ITEM, 0);
    CursorSetItem(item);
    Expect(CURSOR_TURNING, 5, "holding");
    EXPECT_EQ(CursorGetItem(), item);
    CursorSetItem(nullptr);
    Expect(CURSOR_NORMAL, 5, "dropped");
    // Inactive: the point lies off the screen, one past its width.
    CursorOnActivate(false);
    EXPECT_TRUE(CursorIsOffScreen());
    EXPECT_EQ(CursorGetX(), -1);
    EXPECT_EQ(CursorGetY(), 801);
    SelectSetScreenSizeOverride(640, 480);
    EXPECT_EQ(CursorGetY(), 641);
    CursorOnActivate(true);
    EXPECT_EQ(CursorGetX(), 5);
    EXPECT_FALSE(CursorSetPos(-1, 5));
}

// The idle and step waits compare tick differences, so the cursor keeps going across the
// tick count's wrap.
TEST_F(Cursor, TheTickCountsWrapDoesNotFreezeIt)
{
    ClockSetManual(0xFFFFFFFFu - 3000);
    CursorInit(0);
    ClockAdvance(5001);
    CursorAnimate();
    Expect(CURSOR_OPENING, 2, "idle across the wrap");
    Run(33 * 20);
    Expect(CURSOR_TURNING, 3, "animating across the wrap");
}

namespace
{
struct DrawLog
{
    int cels = 0, items = 0, releases = 0;
    std::uint32_t cursor = 99;
    std::int32_t x = 0, y = 0;
} sLog;
const CursorDrawer kLogDrawer{
    [](std::uint32_t cursor, std::int32_t, std::int32_t x, std::int32_t y)
    {
    ++sLog.cels;
    sLog.cursor = cursor, sLog.x = x, sLog.y = y;
    },
    [](CUnit*, std::int32_t x, std::int32_t y)
    {
    ++sLog.items;
    sLog.x = x, sLog.y = y;
    return true;
},
    [] { ++sLog.releases; },
    };
} // namespace

// The held item is drawn in place of the glove, but not under the store's cursor; the host may
// remove it at any time, and the cursor then shows the glove again.
TEST_F(Cursor, TheHeldItemIsDrawnAtThePointUntilTheHostRemovesIt)
{
    sLog = {};
    CursorSetDrawer(&kLogDrawer);
    CursorOnMouseMove(300, 200);
    CUnit* item = CUnitCreate(9, 0, 100, 100, CUNIT_ITEM, 0);
    CursorSetItem(item);
    CursorDraw();
    EXPECT_EQ(sLog.items, 1);
    EXPECT_EQ(sLog.cels, 0);
    EXPECT_EQ(sLog.x, 300);
    EXPECT_EQ(sLog.y, 200);
    CursorSetItemBuySell(item, 2);
    CursorDraw();
    EXPECT_EQ(sLog.items, 1) << "buy and sell shows its own cursor";
    EXPECT_EQ(sLog.cursor, 6u);
    EXPECT_EQ(sLog.y, 233);
    CursorSetItem(item);
    RemoveUnit(9, CUNIT_ITEM);
    EXPECT_EQ(CursorGetItem(), nullptr);
    CursorDraw();
    EXPECT_EQ(sLog.items, 1);
    EXPECT_EQ(sLog.cursor, 5u);
    CursorShutdown();
    EXPECT_EQ(sLog.releases, 1);
    CursorSetDrawer(nullptr);
}
