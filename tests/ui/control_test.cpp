// The control list and the dispatch: pending frees, the slots cleared on unlink, the hit
// rule's bottom edge, the modal walk, wheel notches and bars, the key filter, the loop's
// clock, and screenshots (names, spacing, and the JPEG against the read-back).
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <filesystem>
#include <string>

#include "base/window_message.h"
#include "platform/clock.h"
#include "platform/win32/message_queue.h"
#include "ui/ui_control.h"
#include "ui/ui_screenshot.h"
#include "ui_fixture.h"

namespace
{
// The header stands first, so the block VrWinControlNew allocates at sizeof(Probe) works as a
// UiControl, and a handler can cast the message's window back to Probe to reach the counters.
// MakeProbe does not set the counters. The tests expect exact counts from the start, so they
// depend on zeroed memory.
struct Probe
{
    UiControl header;
    int downs, ups, keys;
};

int sUps(ZMsgParams* p)
{
    ++reinterpret_cast<Probe*>(p->window)->ups;
    return 0;
}
int sDowns(ZMsgParams* p)
{
    ++reinterpret_cast<Probe*>(p->window)->downs;
    return 1;
}
int sKeys(ZMsgParams* p)
{
    ++reinterpret_cast<Probe*>(p->window)->keys;
    return 1;
}
// Destroys the control whose handler is running. VrWinControlDestroy nulls the pointer it is
// given, so a local is passed and the test's own pointer stays usable for OnPending.
int sDestroySelf(ZMsgParams* p)
{
    UiControl* self = reinterpret_cast<UiControl*>(p->window);
    VrWinControlDestroy(&self);
    return 0;
}

// y is the row just below the control: a probe at y 100 with height 10 has row 99 as its last.
Probe* MakeProbe(int x, int y, int w, int h)
{
    auto* c = reinterpret_cast<Probe*>(VrWinControlNew(sizeof(Probe), UI_KIND_IMAGE, x, y, w, h));
    c->header.mouseDown = sDowns;
    c->header.mouseUp = sUps;
    c->header.keyDown = sKeys;
    return c;
}

// Packs y in the high word and x in the low one, as mouse messages carry them. The mask keeps a
// negative x from spilling into y. Going through the window procedure runs the real dispatch, not
// the handler alone.
void Send(UINT message, WPARAM wParam, int x, int y)
{
    VrWinWindowProc(VrWinGetMainWindow(), message, wParam, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
}

// Compares addresses only and does not read through c.
bool OnPending(UiControl* c)
{
    for (UiControl* p = VrWinGetFirstPending(); p; p = p->next)
        if (p == c)
            return true;
    return false;
}
} // namespace

using ControlTest = UiWindowTest;

TEST_F(ControlTest, ADestroyedControlIsFreedOnlyAfterTheDrawPass)
{
    Probe* keep = MakeProbe(0, 100, 10, 10);
    UiControl* self = VrWinControlNew(sizeof(UiControl), UI_KIND_BUTTON, 0, 100, 10, 10);
    self->mouseUp = sDestroySelf;
    self->state |= UI_STATE_BUSY; // a button runs its callback busy
    // The point (5, 95) lies in both controls. keep must count exactly one release although self
    // is destroyed during the same dispatch.
    Send(WM_LBUTTONUP, 0, 5, 95);
    EXPECT_EQ(keep->ups, 1);
    EXPECT_TRUE(OnPending(self)) << "unlinked, kept until the pass ends";
    EXPECT_EQ(VrWinGetDispatchDepth(), 0);
    // Writing through self is still allowed here, because the pending list holds its memory.
    self->state &= ~UI_STATE_BUSY;
    // The draw pass frees the pending controls, so self must not be read after this line; the
    // check below looks at the list head instead.
    VrWinDrawAll();
    EXPECT_EQ(VrWinGetFirstPending(), nullptr);
    UiControl* k = &keep->header;
    VrWinControlDestroy(&k);
    EXPECT_EQ(k, nullptr);
}

// One control fills the focus, modal root and Tab target slots, so a single destroy has to clear
// them all. A slot left set would point at freed memory once the pending list is emptied.
TEST_F(ControlTest, UnlinkClearsFocusModalRootAndEscapeButton)
{
    Probe* a = MakeProbe(0, 10, 1, 1);
    UiControl* c = &a->header;
    VrWinSetFocus(c);
    // VrWinSetFocus only files a request; this call makes it the focus that VrWinGetFocus reports.
    VrWinApplyRequestedFocus();
    VrWinSetModalRoot(c, 1);
    VrWinSetTabTarget(c);
    // stray was never linked. Unlinking it must leave the slots alone, which the focus still on c
    // shows.
    UiControl stray{};
    EXPECT_EQ(VrWinControlUnlink(&stray), 1);
    EXPECT_EQ(VrWinGetFocus(), c);
    VrWinControlDestroy(&c);
    EXPECT_EQ(VrWinGetFocus(), nullptr);
    EXPECT_EQ(VrWinGetRequestedFocus(), nullptr);
    EXPECT_EQ(VrWinGetModalRoot(), nullptr);
    EXPECT_EQ(VrWinIsDimming(), 0);
    EXPECT_EQ(VrWinGetTabTarget(), nullptr);
    // No draw pass runs in this test, so the pending list is emptied by hand.
    VrWinFreePendingControls();
}

TEST_F(ControlTest, HitRuleExcludesTheBottomRowAndTheModalWalkSkipsEarlierControls)
{
    Probe* tall = MakeProbe(0, 599, 100, 600);
    for (auto [y, hit] : {std::pair{0, true}, std::pair{598, true}, std::pair{599, false}})
        EXPECT_EQ(VrWinControlIsHit(&tall->header, 5, y), hit) << y;
    // root is created after tall and so stands later in the list, which puts tall outside a walk
    // that starts at root.
    Probe* root = MakeProbe(200, 50, 10, 10);
    VrWinSetModalRoot(&root->header, 0);
    Send(WM_LBUTTONDOWN, 0, 5, 10);
    EXPECT_EQ(tall->downs, 0) << "before the modal root";
    // x 5 is far from root, which starts at x 200, yet root counts the release: releases are
    // delivered without a hit test, so a control can end a press when the pointer has left it.
    Send(WM_LBUTTONUP, 0, 5, 10);
    EXPECT_EQ(tall->ups, 0);
    EXPECT_EQ(root->ups, 1) << "the release reaches every control from the root on";
    VrWinSetModalRoot(nullptr, 0);
    Send(WM_LBUTTONDOWN, 0, 5, 10);
    EXPECT_EQ(tall->downs, 1);
}

TEST_F(ControlTest, WheelNotchesAndOnlyTableKeysReachControls)
{
    // The delta sits in the high word and is signed there. Part notches are dropped toward zero,
    // so -119 gives 0 and not -1. The cast to unsigned comes before the shift so that no negative
    // value is shifted.
    for (auto [delta, notches] : {std::pair{119, 0}, std::pair{120, 1}, std::pair{-240, -2}, std::pair{-119, 0}})
        EXPECT_EQ(VrWinWheelNotches(static_cast<WPARAM>(static_cast<std::uint32_t>(delta) << 16)), notches)
            << delta;
    Probe* p = MakeProbe(0, 10, 10, 10);
    VrWinWindowProc(VrWinGetMainWindow(), WM_KEYDOWN, 0x41, 0);
    EXPECT_EQ(p->keys, 0) << "A is not in the input table";
    // 0x0D is Return, which the table holds.
    VrWinWindowProc(VrWinGetMainWindow(), WM_KEYDOWN, 0x0D, 0);
    EXPECT_EQ(p->keys, 1);
}

TEST_F(ControlTest, WheelPrefersABarInReach)
{
    UiKindServices kinds{};
    // Both bars are bare UiControl blocks with no scroll data of their own, so their maximum has
    // to come from this table.
    kinds.scrollBarMaximum = [](UiControl*) { return 5; };
    VrWinSetKindServices(kinds);
    UiControl* far = VrWinControlNew(sizeof(UiControl), UI_KIND_SCROLL_BAR, 300, 100, 10, 50);
    UiControl* reach = VrWinControlNew(sizeof(UiControl), UI_KIND_SCROLL_BAR, 100, 100, 10, 50);
    // The bars end at row 99 and are 50 high, so row 80 is beside both; reach is 50 pixels away
    // and far 250.
    Send(WM_MOUSEMOVE, 0, 50, 80); // left of both, within their rows
    EXPECT_EQ(VrWinChooseWheelBar(), reach) << "both in reach: the nearer one";
    Send(WM_MOUSEMOVE, 0, 200, 80); // right of reach, left of far
    EXPECT_EQ(VrWinChooseWheelBar(), far);
    // With far hidden, no bar is left to the right of the pointer, yet reach is chosen: standing
    // left of a bar is a preference, not a condition.
    VrWinControlSetVisible(far, 0);
    EXPECT_EQ(VrWinChooseWheelBar(), reach);
    // The services outlive the test, so an empty table is put back.
    VrWinSetKindServices(UiKindServices{});
}

TEST_F(ControlTest, LoopKeepsItsBudgetAndDropsADeepBacklog)
{
    // This is 256 ms short of 2^32, so passes of 10, 10 and 5000 ms carry the clock over the
    // 32-bit limit by the third pass.
    ClockSetManual(0xFFFFFF00u);
    static int frames;
    static int passes;
    // The counters are static because the callbacks capture nothing; they are reset in case the
    // test is repeated in one process.
    frames = passes = 0;
    VrWinSetEventPump(
        []
        {
        ++passes;
        ClockAdvance(passes == 3 ? 5000 : 10); // one stall of five seconds
    });
    VrWinRunLoop(
        [](int)
        {
        if (++frames == 40)
            VrWinStopLoop();
    });
    VrWinSetEventPump(nullptr);
    // 10 ms passes make a frame every fourth pass; the stall counts one second, 25 frames
    // of backlog, and no more.
    EXPECT_GE(passes, 4 * 40 - 25 * 4 - 8);
    // Forty frames at four passes each take 160 passes. The 25 backlog frames save 100 of them,
    // leaving about 60, and the bounds allow 52 to 68. Uncapped, the stall would yield 125 frames
    // and end the run much sooner.
    EXPECT_LE(passes, 4 * 40 - 25 * 4 + 8);
    ClockSetReal();
}

// A stop asked for while a message waits is not undone by taking that message.
TEST_F(ControlTest, AStopHoldsWhenAMessageIsQueued)
{
    static int passes;
    passes = 0;
    VrWinSetEventPump(
        []
        {
        if (++passes == 2)
        {
            // Posting before the stop makes sure a message is waiting when the loop next looks.
            PostMessage(VrWinGetMainWindow(), WM_KEYUP, 0x41, 0);
            VrWinStopLoop();
        }
        if (passes > 50) // the fault: the loop ran on
            VrWinStopLoop();
    });
    VrWinRunLoop(nullptr);
    VrWinSetEventPump(nullptr);
    EXPECT_EQ(passes, 2);
}

TEST_F(ControlTest, ScreenshotsSkipTakenNamesAndKeepASecondApart)
{
    ClockSetManual(5000);
    VrWinScreenshotReset();
    TempDir shots;
    VrWinSetScreenshotFolder(shots.path().string());
    // An empty file takes the first name, so the first shot has to move on to 002.
    std::FILE* f = std::fopen(shots.file("Screenshot001.jpg").c_str(), "wb");
    std::fclose(f);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(0, 0, 320, 240, 200, 5);
    VrWinFontDrawText(U("Welcome to Harrowmere").data(), 340, 300, 1, 0);
    VrGfxEndScene();
    UiFrame frame;
    // Read before the key is sent, with nothing drawn in between, so the reference and the saved
    // file show the same scene.
    ASSERT_TRUE(VrWinReadFrame(&frame));
    // 0x2C is Print Screen, sent as a release because Windows reports no key-down for it.
    VrWinWindowProc(VrWinGetMainWindow(), WM_KEYUP, 0x2C, 0);
    EXPECT_EQ(VrWinGetLastScreenshot(), shots.file("Screenshot002.jpg"));
    // At 999 ms the press is refused; one more millisecond makes 1000 and it is taken. The refused
    // press neither uses up number 003 nor restarts the second.
    ClockAdvance(999);
    VrWinWindowProc(VrWinGetMainWindow(), WM_KEYUP, 0x2C, 0);
    EXPECT_FALSE(std::filesystem::exists(shots.file("Screenshot003.jpg")));
    ClockAdvance(1);
    VrWinWindowProc(VrWinGetMainWindow(), WM_KEYUP, 0x2C, 0);
    EXPECT_TRUE(std::filesystem::exists(shots.file("Screenshot003.jpg")));

    // libjpeg-turbo decodes what the key saved; it matches the read-back within JPEG's loss.
    std::FILE* in = std::fopen(shots.file("Screenshot002.jpg").c_str(), "rb");
    ASSERT_TRUE(in);
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    // The error manager must be in place before the decompressor is created, since creation
    // reports its own failures through it.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, in);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    ASSERT_EQ(static_cast<int>(d.output_width), frame.width);
    ASSERT_EQ(static_cast<int>(d.output_height), frame.height);
    // Three bytes a pixel without row padding, the layout of frame.rgb, so both are indexed alike.
    std::vector<std::uint8_t> row(frame.width * 3);
    long worst = 0, total = 0;
    for (int y = 0; y < frame.height; ++y)
    {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
        for (int i = 0; i < frame.width * 3; ++i)
        {
            const long diff = std::labs(long(row[i]) - frame.rgb[y * frame.width * 3 + i]);
            worst = std::max(worst, diff);
            total += diff;
        }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(in);
    EXPECT_LT(total / (frame.width * frame.height * 3.0), 2.0);
    EXPECT_LT(worst, 160); // sharp glyph edges are where JPEG loses most

    // ImageMagick decodes both files on its own: the PNG exactly, the JPEG within its loss.
    std::string error;
    ASSERT_TRUE(VrWinWritePng(shots.file("shot.png"), frame, &error)) << error;
    for (const char* name : {"shot.png", "Screenshot002.jpg"})
    {
        const std::string raw = shots.file("raw.rgb");
        const std::string command = "convert '" + shots.file(name) + "' -depth 8 rgb:'" + raw + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::FILE* r = std::fopen(raw.c_str(), "rb");
        ASSERT_TRUE(r);
        // The spare byte exposes output that is too long: fread would then return one more than
        // the expected size. It is dropped before the comparison.
        std::vector<std::uint8_t> pixels(frame.rgb.size() + 1);
        ASSERT_EQ(std::fread(pixels.data(), 1, pixels.size(), r), frame.rgb.size());
        std::fclose(r);
        pixels.pop_back();
        if (std::string(name) == "shot.png")
            EXPECT_EQ(pixels, frame.rgb);
        else
        {
            long sum = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i)
                sum += std::labs(long(pixels[i]) - frame.rgb[i]);
            EXPECT_LT(sum / double(pixels.size()), 2.0);
        }
    }
    VrWinSetScreenshotFolder("");
    ClockSetReal();
}

TEST_F(ControlTest, ARetryCallbackGivesThreeSearchPasses)
{
    static int asked;
    asked = 0;
    VrWinArchiveSetRetryWait(1);
    // The callback answers 1 twice and then 0, so the search fails, is repeated twice and gives
    // up: three questions, three passes. The wait was cut to 1 ms to keep this quick.
    ArchiveRecord* r = VrHellOpenArchive(
        "Morvex II No Such Archive", 0, [](const char*) -> int { return ++asked <= 2 ? 1 : 0; }, 1000);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(asked, 3);
    VrWinArchiveSetRetryWait(ARCHIVE_RETRY_WAIT_MS);
    EXPECT_EQ(VrWinArchiveLoadCel("data\\global\\ui\\no\\such", 0), nullptr);
    CelFile* marker = VrWinGetListCursor();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->framesPerDirection, 8u);
}
