// The message loop's results and sleeps, the window-message rows, the playback's filter in
// the window procedure, and the overlay's frame-rate count on the fixed clock.
#include "client_fixture.h"

#include <map>
#include <string>

#include "client/core/message_loop.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/win32_user.h"

namespace
{
// sFirstCounter starts at a value other than the expected 0, so the later check passes only if the
// callback ran and stored its argument.
std::uint32_t sCalls = 0, sFirstCounter = 99;

TEST(MessageLoop, EndsWithTheFramesFirstResult)
{
    sCalls = 0;
    EXPECT_EQ(RunMessageLoop(
                  [](std::uint32_t counter) -> std::uint32_t
                  {
        sFirstCounter = counter;
        return ++sCalls, 3u;
                  }),
              3u);
    EXPECT_EQ(sCalls, 1u);
    EXPECT_EQ(sFirstCounter, 0u);

    // The quit is posted before the loop starts because with a null frame nothing else here would
    // end it. The loop's result is 1, not the exit code 0 posted.
    PostQuitMessage(0);
    EXPECT_EQ(RunMessageLoop(nullptr), 1u) << "the quit message ends a loop without a frame";
}

TEST(MessageLoop, SleepsOnlyWhileInactiveAndNotHosting)
{
    // Returning 0 keeps the loop running. Counters 0 and 1 give 0 and counter 2 gives 7, so a run
    // has three frames with two gaps between them, which is where the expected 2 sleeps come from.
    auto threeFrames = [](std::uint32_t counter) -> std::uint32_t { return counter == 2 ? 7u : 0u; };
    const std::pair<int, std::uint32_t> cases[] = {
        {GAME_JOIN_TCP, 2}, {GAME_SINGLE, 2}, {GAME_HOST_TCP, 0}, {GAME_HOST_OPEN, 0}};
    SetWindowActive(false);
    for (const auto& [type, sleeps] : cases)
    {
        SetGameType(type);
        // The sleep count runs on across loops, so each case compares a difference.
        const std::uint32_t before = ClientLoopSleeps();
        EXPECT_EQ(RunMessageLoop(threeFrames), 7u);
        EXPECT_EQ(ClientLoopSleeps() - before, sleeps) << type;
    }
    SetWindowActive(true);
    const std::uint32_t before = ClientLoopSleeps();
    RunMessageLoop(threeFrames);
    EXPECT_EQ(ClientLoopSleeps(), before);
    SetGameType(GAME_SINGLE);
}

int sHandled = 0;
void sHandler(ZMsgParams* p)
{
    ++sHandled;
    // The result set here is what the window procedure must hand back for the close message below.
    p->handled = 1;
    p->result = 42;
}

TEST(MessageRows, TablesRegisterAndUnregisterRowByRow)
{
    const HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x5150}); // only a key to the handler lists
    // A row's first value picks how its second is matched: the kind-0 row answers the message
    // itself, while the kind-3 row answers a key-down whose wParam is 65.
    const MessageTableRow rows[] = {
        {0, WM_LBUTTONDOWN, sHandler}, {1, 77, sHandler}, {3, 65, sHandler}, {4, 0x400, sHandler}};
    RegisterMessageTable(window, rows, 4);
    BOOL handled = FALSE;
    LRESULT result = 0;
    sHandled = 0;
    ZMsgDispatch(window, WM_LBUTTONDOWN, 0, 0, &handled, &result);
    ZMsgDispatch(window, WM_KEYDOWN, 65, 0, &handled, &result);
    ZMsgDispatch(window, 0x400, 0, 0, &handled, &result);
    EXPECT_EQ(sHandled, 2) << "the kind-4 row is skipped";

    // A playback ignores live input but lets a close through.
    ClientSetWindowRecorder({nullptr, [] { return true; }});
    sHandled = 0;
    ClientWindowProc(window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(sHandled, 0);
    const MessageTableRow close[] = {{0, WM_CLOSE, sHandler}};
    RegisterMessageTable(window, close, 1);
    EXPECT_EQ(ClientWindowProc(window, WM_CLOSE, 0, 0), 42);
    ClientSetWindowRecorder({});
    UnregisterMessageTable(window, close, 1);

    UnregisterMessageTable(window, rows, 4);
    sHandled = 0;
    ZMsgDispatch(window, WM_LBUTTONDOWN, 0, 0, &handled, &result);
    ZMsgDispatch(window, WM_KEYDOWN, 65, 0, &handled, &result);
    EXPECT_EQ(sHandled, 0);

    // EXPECT_DEATH runs its statement in a child process, so the fatal error for a null window, or
    // for WM_COMMAND in a kind-0 row, leaves this process running.
    EXPECT_DEATH(RegisterMessageRow(0, 0, WM_LBUTTONDOWN, sHandler), "Unrecoverable internal error");
    EXPECT_DEATH(RegisterMessageRow(window, 0, WM_COMMAND, sHandler), "Unrecoverable internal error");
}

std::string sLastText;

TEST(DebugOverlay, FrameRateChangesOncePerSecond)
{
    ClockSetManual(5000);
    sLastText.clear();
    ClientSetDebugTextDrawer(
        [](int x, int y, const char* text)
        {
        if (x == 10 && y == 2)
            sLastText = text;
    });
    ClientResetDebugOverlay();
    // Frames are counted even while the overlay is hidden. The first 25 draws leave the rate at 0
    // and the 26th publishes 25, so the rate is a finished count, not a running one.
    for (int frame = 0; frame < 25; ++frame)
    {
        ClockAdvance(GAME_FRAME_MS);
        DrawDebugOverlay();
        ASSERT_EQ(GetMeasuredFramesPerSecond(), 0u) << "within the first second";
    }
    ClockAdvance(GAME_FRAME_MS);
    DrawDebugOverlay();
    EXPECT_EQ(GetMeasuredFramesPerSecond(), 25u);
    EXPECT_TRUE(sLastText.empty()) << "nothing is drawn while hidden";
    ToggleDebugOverlay();
    // The clock has not moved since the last draw, so the text must show the same 25.
    DrawDebugOverlay();
    EXPECT_EQ(sLastText, "25 FPS  0 Skip");
    // The overlay, drawer and clock outlive the test, so each is put back here.
    ToggleDebugOverlay();
    ClientSetDebugTextDrawer(nullptr);
    ClockSetReal();
}
// The basic page names the caches at their rows; the detail page replaces it.
TEST(DebugOverlay, TheBasicPageListsTheCaches)
{
    // Static storage lets the drawer lambda use the map without a capture, but it also outlives a
    // run, hence the clear.
    static std::map<int, std::string> rows;
    rows.clear();
    ClientSetDebugTextDrawer([](int, int y, const char* text) { rows[y] = text; });
    ClientResetDebugOverlay();
    ToggleDebugOverlay();
    DrawDebugOverlay();
    EXPECT_EQ(rows[120], "GFX Memory->0");
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // number after it open.
    EXPECT_EQ(rows[132].rfind("COF Memory->", 0), 0u) << rows[132];
    EXPECT_EQ(rows[144].rfind("Sprite Cache Memory->", 0), 0u) << rows[144];
    EXPECT_EQ(rows[156], "Async Files->0");
    EXPECT_EQ(rows[168].rfind("CelData Cache Memory->", 0), 0u) << rows[168];
    // count is used because indexing with [] would insert the missing row.
    EXPECT_EQ(rows.count(48), 0u) << "an unused tile cache has no line";
    // Without this clear, row 120 from the basic page would still be there after the switch.
    rows.clear();
    ToggleDebugOverlayDetail();
    DrawDebugOverlay();
    EXPECT_EQ(rows.count(120), 0u);
    EXPECT_EQ(rows.count(2), 1u);
    ToggleDebugOverlay();
    ClientSetDebugTextDrawer(nullptr);
}
} // namespace
