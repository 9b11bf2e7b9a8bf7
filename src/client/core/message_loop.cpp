// One loop for every client screen. A hosting client never sleeps in it, so the server
// thread keeps its pace while the window is in the background.
#include "client/core/message_loop.h"

#include <algorithm>
#include <cstdio>

#include "client/act/game_clock.h"
#include "client/core/client_env.h"
#include "client/looks/cof_cache.h"
#include "client/game/game_session.h"
#include "gfx/sprites/sprite_cache.h"
#include "gfx/unit_gfx.h"
#include "levels/tiles/tile_cache.h"
#include "gfx/gfx_front.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/win32/message_queue.h"
#include "platform/thread.h"
#include "platform/win32/win32_user.h"
#include "platform/keyboard.h"
#include "platform/win32/window_paint.h"

namespace
{
// Runs each client screen on one loop that empties the window-message queue before it calls the
// screen's frame function, and ends on that function's first non-zero result or on the quit
// message. Dispatched messages arrive in ClientWindowProc, which offers them to the recorder and
// then to the handlers registered by row or by table. The debug overlay works beside the loop:
// DrawDebugOverlay counts frames on every call and draws its rows only while shown. Loop and
// overlay keep their state in two file-wide records that no lock guards.
constexpr DWORD kInactiveSleepMs = 10;
constexpr DWORD kSecondMs = 1000;

struct MessageLoopState
{
    bool windowActive = true;
    std::uint32_t sleeps = 0;
    // Both pointers start null and each is tested before its call, so a recorder may supply only
    // one of them.
    ClientWindowRecorder recorder{};
} sLoop;

struct DebugOverlayState
{
    bool shown = false;
    bool detail = false;
    DWORD secondStart = 0;
    std::uint32_t framesThisSecond = 0;
    DebugTextFn drawer = nullptr;
} sOverlay;

const char* sRendererName(int mode)
{
    switch (mode)
    {
    case 1:
    case 2:
        return "Software";
    case 3:
        return "DirectDraw";
    case 4:
        return "Glide";
    case 5:
        return "OpenGL";
    case 6:
        return "Direct3D";
    case 7:
        return "RAVE";
    default:
        return "Unknown";
    }
}

// A set drawer wins over the renderer, and with neither the text is dropped. The text is passed
// through "%s" because finished rows hold percent signs, as in the tile cache row, which must not
// be read as formats.
void sText(int x, int y, const char* text)
{
    if (sOverlay.drawer)
        sOverlay.drawer(x, y, text);
    else if (VrGfxHasRenderer())
        VrGfxDrawDebugText(x, y, "%s", text);
}

// Registering and unregistering share this one switch, so a row is always removed from the same
// table it was added to. Both checks run before the switch, so even a row of a skipped kind needs
// a window.
void sRow(HWND window, std::uint32_t kind, std::uint32_t message, ZMsgHandler handler, bool add)
{
    MX_CHECK(window != 0);
    // Commands are registered one by one under kind 1, with the command in message, so a kind 0
    // row must not claim WM_COMMAND as a whole.
    MX_CHECK(!(kind == 0 && message == WM_COMMAND));
    switch (kind)
    {
    case 0:
        add ? ZMsgRegisterMessage(window, message, handler) : ZMsgUnregisterMessage(window, message, handler);
        break;
    case 1:
        add ? ZMsgRegisterCommand(window, message, handler) : ZMsgUnregisterCommand(window, message, handler);
        break;
    case 2:
        add ? ZMsgRegisterKeyUp(window, message, handler) : ZMsgUnregisterKeyUp(window, message, handler);
        break;
    case 3:
        add ? ZMsgRegisterKeyDown(window, message, handler) : ZMsgUnregisterKeyDown(window, message, handler);
        break;
    default:
        break;
    }
}
} // namespace

// The first frame call gets 0 and the counter grows only after a call that returned 0. A quit also
// returns 1, so a caller cannot tell it from a frame function that returned 1.
std::uint32_t RunMessageLoop(FrameFn frame)
{
    std::uint32_t counter = 0;
    for (;;)
    {
        if (ClientGetServices().pumpPlatformEvents)
            ClientGetServices().pumpPlatformEvents();
        MSG msg{};
        // The peek leaves the message queued, so GetMessage finds one without blocking and can
        // report the quit message by returning 0.
        if (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE))
        {
            if (!GetMessage(&msg, 0, 0, 0))
                return 1;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            // Going round again handles all waiting messages before the next frame, so a frame
            // sees input that is up to date.
            continue;
        }
        if (frame)
        {
            if (const std::uint32_t result = frame(counter))
                return result;
            ++counter;
        }
        if (!sLoop.windowActive && !IsHostingGame(GetGameType()))
        {
            ++sLoop.sleeps;
            Sleep(kInactiveSleepMs);
        }
    }
}

// The recorder is offered each message first, even one that a playback then keeps from the
// handlers. DefWindowProc answers whatever no handler marked as handled, and the handler's result
// counts only when it did.
LRESULT ClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (sLoop.recorder.offer)
        sLoop.recorder.offer(window, message, wParam, lParam);
    // A playback feeds the recorded input; live input other than a close is not dispatched.
    if (sLoop.recorder.playing && sLoop.recorder.playing() && message != WM_CLOSE)
        return DefWindowProc(window, message, wParam, lParam);
    BOOL handled = FALSE;
    LRESULT result = 0;
    ZMsgDispatch(window, message, wParam, lParam, &handled, &result);
    return handled ? result : DefWindowProc(window, message, wParam, lParam);
}

void RegisterMessageRow(HWND window, std::uint32_t kind, std::uint32_t message, ZMsgHandler handler)
{
    sRow(window, kind, message, handler, true);
}

void UnregisterMessageRow(HWND window, std::uint32_t kind, std::uint32_t message, ZMsgHandler handler)
{
    sRow(window, kind, message, handler, false);
}

void RegisterMessageTable(HWND window, const MessageTableRow* rows, int count)
{
    for (int i = 0; i < count; ++i)
        RegisterMessageRow(window, rows[i].kind, rows[i].message, rows[i].handler);
}

void UnregisterMessageTable(HWND window, const MessageTableRow* rows, int count)
{
    for (int i = 0; i < count; ++i)
        UnregisterMessageRow(window, rows[i].kind, rows[i].message, rows[i].handler);
}

void SetWindowActive(bool active) { sLoop.windowActive = active; }
bool IsWindowActive() { return sLoop.windowActive; }
std::uint32_t ClientLoopSleeps() { return sLoop.sleeps; }
void ClientSetWindowRecorder(const ClientWindowRecorder& recorder) { sLoop.recorder = recorder; }

void ClientSetDebugTextDrawer(DebugTextFn drawer) { sOverlay.drawer = drawer; }

void DrawDebugOverlay()
{
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. With a start of 5000, a call
    // at 6000 still counts a frame, and one at 6001 publishes the count and starts the next
    // second.
    if (now - sOverlay.secondStart > kSecondMs)
    {
        sOverlay.secondStart = now;
        GameSetMeasuredFramesPerSecond(sOverlay.framesThisSecond);
        sOverlay.framesThisSecond = 0;
    }
    else
        ++sOverlay.framesThisSecond;
    if (!sOverlay.shown)
        return;
    char line[128];
    std::snprintf(line, sizeof line, "%d FPS  %d Skip", static_cast<int>(GetMeasuredFramesPerSecond()),
                  static_cast<int>(GameGetFrameClock().sps));
    sText(10, 2, line);
    std::snprintf(line, sizeof line, "Ping: %d", static_cast<int>(GetPingTime()));
    sText(160, 2, line);
    std::snprintf(line, sizeof line, "Video: %s", sRendererName(VrGfxGetVideoMode()));
    sText(500, 2, line);
    if (sOverlay.detail)
        return; // the detail page is the renderer's statistics, which no renderer keeps yet
    DWORD tileSize = 0, tileMisses = 0, tileAccesses = 0;
    int tilePercent = 0;
    TileCacheGetStats(&tileSize, &tileMisses, &tileAccesses, &tilePercent);
    // Without accesses there is no hit rate to divide out, so the row is left out.
    if (tileAccesses > 0)
    {
        // The min keeps the unsigned subtraction from wrapping if misses exceed accesses. With 200
        // accesses and 10 misses this gives 95.00.
        const double hits = 100.0 * static_cast<double>(tileAccesses - std::min(tileMisses, tileAccesses)) /
                            static_cast<double>(tileAccesses);
        std::snprintf(line, sizeof line, "Tile Cache: (%.2fK) %3.2f%%, Misses: %d, %d percent utilized\n",
                      static_cast<double>(tileSize) / 1024.0, hits, static_cast<int>(tileMisses), tilePercent);
        sText(10, 48, line);
    }
    // The unit graphics pool and the component files' share of the budget wait for the unit
    // graphics cache: their figures read 0.
    std::snprintf(line, sizeof line, "GFX Memory->%i", 0);
    sText(10, 120, line);
    std::snprintf(line, sizeof line, "COF Memory->%i of %i", static_cast<int>(GfxGetCofMemory()), 0);
    sText(10, 132, line);
    std::snprintf(line, sizeof line, "Sprite Cache Memory->%i of %i", static_cast<int>(SpriteCacheGetMemoryUsed()),
                  static_cast<int>(SpriteCacheGetMemorySize()));
    sText(10, 144, line);
    sText(10, 156, "Async Files->0");
    std::snprintf(line, sizeof line, "CelData Cache Memory->%i of %i",
                  static_cast<int>(CelDataCacheGetMemoryUsed()), static_cast<int>(CelDataCacheGetMemorySize()));
    sText(10, 168, line);
}

// Clearing detail first means a showing started here opens on the plain page.
void ToggleDebugOverlay()
{
    sOverlay.detail = false;
    sOverlay.shown = !sOverlay.shown;
    // Each showing counts from its own start.
    if (sOverlay.shown)
        TileCacheResetStats();
}

// From the plain page this only switches to detail and keeps the tile statistics; when hidden it
// shows the overlay, and from the detail page it hides it. The flag is set last because
// ToggleDebugOverlay clears it.
void ToggleDebugOverlayDetail()
{
    if (!(sOverlay.shown && !sOverlay.detail))
        ToggleDebugOverlay();
    sOverlay.detail = true;
}

// The drawer survives the reset because it is put back after the record is replaced. The second
// starts at the current tick; a start of 0 would look like a long-finished second to the next
// draw.
void ClientResetDebugOverlay()
{
    const DebugTextFn drawer = sOverlay.drawer;
    sOverlay = DebugOverlayState{};
    GameSetMeasuredFramesPerSecond(0);
    sOverlay.drawer = drawer;
    sOverlay.secondStart = GetTickCount();
}
