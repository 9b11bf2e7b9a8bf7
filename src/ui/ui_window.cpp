// The main window and renderer start, the front-end loop and the draw pass. The loop runs
// on GetTickCount differences, so a stall counts at most a second and a backlog deeper
// than a second is dropped rather than caught up.
#include "ui/ui_window.h"

#include <algorithm>

#include "base/window_message.h"
#include "gfx/gfx_front.h"
#include "gfx/sprites/sprite_cache.h"
#include "gfx/unit_gfx.h"
#include "model/items/item_palettes.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/process.h"
#include "platform/win32/rect.h"
#include "platform/thread.h"
#include "platform/win32/window_paint.h"
#include "ui/ui_archive.h"
#include "ui/ui_composite_list.h"
#include "ui/ui_control_state.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"
#include "util/log_thread.h"

namespace
{
// composites draws between the two control layers; pump, when set, replaces EmuPumpPlatformEvents
// in the loop.
struct WindowHooks
{
    void (*composites)();
    void (*pump)();
};
WindowHooks sHooks{};

void sDrawCel(CelFile* cel, DWORD frame, int x, int y)
{
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

void sDrawBackground(int screenHeight)
{
    if (!gUi.background)
        return;
    // The background is twelve tiles, four to a row and 256 apart. Frame 6 is row 1, column 2,
    // drawn at x 512 and y 512. The last row hangs on the screen height.
    const int rows[3] = {256, 512, screenHeight - 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            sDrawCel(gUi.background, static_cast<DWORD>(r * 4 + c), c * 256, rows[r]);
}

void sDrawCursor()
{
    if (gUi.cursor && gUi.cursorShown)
        sDrawCel(gUi.cursor, 0, std::max(gUi.mouseX, 0), std::max(gUi.mouseY, 0) - 1);
}
} // namespace

int VrWinGfxInit(int videoMode, int windowed, int, int allowCompressed)
{
    SpriteCacheLoadCompressedPref(allowCompressed);
    return VrGfxInit(EmuGetAppInstance(), VrWinWindowProc, videoMode, windowed);
}

int VrWinCreateMainWindow(int windowed, int resolutionMode)
{
    // Set before the window is made, since VrWinWindowProc answers 0 to every message until then.
    gUi.windowCreated = 1;
    gUi.windowed = windowed;
    gUi.resolutionMode = resolutionMode;
    if (!VrGfxCreateWindow(windowed, resolutionMode))
        return 0;
    SpriteCacheInit(0, UI_SPRITE_BUDGET, UI_CEL_DATA_BUDGET, 0);
    gUi.window = VrGfxGetWindow();
    gUi.background = nullptr;
    VrWinControlsReset();
    gUi.updateOnly = nullptr;
    gUi.quitHandler = nullptr;
    return 1;
}

// Needs gUi.window, so the main window must have been created or adopted first. The result is that
// of the fonts alone; a missing list cursor or colour map does not show in it.
int VrWinInit()
{
    VrWinControlsInstall();
    const int fonts = VrWinFontInit();
    VrWinFontSetCurrent(FONT_16);
    VrWinLoadListCursor();
    VrCompLoadColorMaps();
    gUi.updateOnly = nullptr;
    VrWinRegisterInputTable(gUi.window, VrWinInputTable, UI_INPUT_ROWS);
    VrWinPaletteLoadAct(0);
    VrCompInitTextColors();
    VrWinSetCompositeDrawHook(VrCompDrawAll);
    gUi.quitHandler = nullptr;
    return fonts;
}

int VrWinShutdown()
{
    gUi.dispatchDepth = 0;
    VrCompDestroyAll();
    VrWinFreePendingControls();
    VrWinFreeListCursor();
    VrWinFontUnloadAll();
    // Takes the same window and table as VrWinInit, so shutdown must run before the main window is
    // released or destroyed, which clears gUi.window.
    VrWinUnregisterInputTable(gUi.window, VrWinInputTable, UI_INPUT_ROWS);
    return 1;
}

// Takes over a window that the renderer already has. Unlike VrWinCreateMainWindow it does not
// start the sprite cache, and without a window it changes nothing.
int VrWinAdoptMainWindow(int windowed, int resolutionMode)
{
    HWND window = VrGfxGetWindow();
    if (!window)
        return 0;
    gUi.windowCreated = 1;
    gUi.windowed = windowed;
    gUi.resolutionMode = resolutionMode;
    gUi.window = window;
    gUi.background = nullptr;
    VrWinControlsReset();
    gUi.updateOnly = nullptr;
    gUi.quitHandler = nullptr;
    return 1;
}

// Lets go of the window without destroying it, after which its messages are answered with 0.
void VrWinReleaseMainWindow()
{
    gUi.windowCreated = 0;
    gUi.window = nullptr;
}

void VrWinDestroyMainWindow()
{
    // Cleared first, so messages that arrive during the destruction no longer reach the controls.
    gUi.windowCreated = 0;
    gUi.window = nullptr;
    SpriteCacheFlush(1);
    VrGfxDestroyWindow();
}

int VrWinResizeWindow(int resolutionMode)
{
    gUi.resolutionMode = resolutionMode;
    // The sprites are flushed before the resolution changes and the cache is set up again
    // afterwards.
    SpriteCacheFlush(1);
    if (!VrGfxSwapResolution(resolutionMode, 0))
    {
        LogMessage("Failed to resize window... this is fatal!");
        ExitProcess(static_cast<UINT>(-1));
    }
    VrWinPaletteSetFade(0);
    SpriteCacheInit(0, UI_SPRITE_BUDGET, UI_CEL_DATA_BUDGET, 0);
    return 1;
}

void VrWinPrepareCutscene()
{
    gUi.resolutionMode = 0;
    VrGfxPrepareCutscene();
}

void VrWinRestoreAfterCutscene(int mode)
{
    gUi.resolutionMode = mode;
    // Only mode 1 needs the sprite cache emptied and rebuilt around the restore.
    if (mode == 1)
    {
        SpriteCacheFlush(1);
        VrGfxRestoreAfterCutscene(1);
        SpriteCacheInit(0, UI_SPRITE_BUDGET, UI_CEL_DATA_BUDGET, 0);
    }
    else
        VrGfxRestoreAfterCutscene(mode);
}

HWND VrWinGetMainWindow() { return gUi.window; }

LRESULT VrWinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!gUi.windowCreated)
        return 0;
    // While set, this procedure gets every message, WM_CLOSE included, and VrWinDrawAll draws
    // nothing.
    if (gUi.updateOnly)
        return gUi.updateOnly(window, message, wParam, lParam);
    if (message == WM_CLOSE)
    {
        // Keeps VrWinRunLoop from arming itself again when it ends. The message is not passed on,
        // because DefWindowProc would destroy the window at once.
        gUi.quitRequested = 1;
        PostQuitMessage(0);
        return 0;
    }
    BOOL handled = FALSE;
    LRESULT result = 0;
    ZMsgDispatch(window, message, wParam, lParam, &handled, &result);
    if (handled)
        return result;
    return DefWindowProc(window, message, wParam, lParam);
}

void VrWinSetUpdateOnly(WNDPROC windowProc) { gUi.updateOnly = windowProc; }
int VrWinSetBackground(CelFile* cel)
{
    gUi.background = cel;
    return 1;
}
int VrWinSetCursorImage(CelFile* cel)
{
    gUi.cursor = cel;
    return 1;
}
int VrWinShowCursor(int flag)
{
    gUi.cursorShown = flag;
    return 1;
}
int VrWinSetQuitHandler(void (*handler)())
{
    gUi.quitHandler = handler;
    return 1;
}
int VrWinSetActivateHandler(void (*handler)(int))
{
    gUi.activateHandler = handler;
    return 1;
}
void VrWinStopLoop() { gUi.loopRunning = 0; }
int VrWinIsMouseButtonDown() { return gUi.mouseHeld; }

// As in PtInRect, the left and top edges belong to the rectangle and the right and bottom ones do
// not.
int VrWinIsMouseInRect(const RECT* rect) { return rect && PtInRect(rect, POINT{gUi.mouseX, gUi.mouseY}) ? 1 : 0; }

void VrWinGetMousePosition(int* x, int* y)
{
    if (x)
        *x = gUi.mouseX;
    if (y)
        *y = gUi.mouseY;
}

void VrWinSetCompositeDrawHook(void (*hook)()) { sHooks.composites = hook; }
void VrWinSetEventPump(void (*pump)()) { sHooks.pump = pump; }

// Runs until loopRunning is cleared. Frame numbers start at 0 in each call.
int VrWinRunLoop(void (*frameCallback)(int frame))
{
    DWORD last = GetTickCount();
    if (gUi.loopRunning)
    {
        int frame = 0;
        int budget = 0; // signed milliseconds until the next frame
        while (gUi.loopRunning)
        {
            if (sHooks.pump)
                sHooks.pump();
            else
                EmuPumpPlatformEvents();
            MSG msg{};
            // Messages come before frames: one is handled per pass and the loop starts over. The
            // clock is not read meanwhile, so the time they take counts towards the next frame.
            if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            {
                // Only a quit message ends the loop here: a stop asked for meanwhile holds.
                if (!GetMessage(&msg, nullptr, 0, 0))
                {
                    gUi.loopRunning = 0;
                    if (gUi.quitHandler)
                        gUi.quitHandler();
                }
                TranslateMessage(&msg);
                DispatchMessage(&msg);
                continue;
            }
            const DWORD now = GetTickCount();
            // The unsigned difference stays right when GetTickCount wraps round to 0.
            const DWORD elapsed = std::min<DWORD>(now - last, UI_STALL_CAP_MS);
            budget -= static_cast<int>(elapsed);
            last = now;
            if (budget <= 0)
            {
                // At most one frame per pass; a debt remains in the budget. If a frame were 40 ms,
                // a delay of 100 would take the budget to -100 and then to -60, -20 and 20, which
                // makes three frames.
                budget += static_cast<int>(UI_FRAME_MS);
                if (budget < UI_BACKLOG_LIMIT_MS)
                    budget = 0;
                if (frameCallback)
                    frameCallback(frame++);
                VrWinDrawAll();
            }
            VrWinApplyRequestedFocus();
            // An active window just yields its time slice. An inactive one sleeps until the next
            // frame is due, but no longer than 20 ms, so that messages are still picked up.
            if (gUi.active)
                Sleep(0);
            else
                Sleep(budget < 0 || budget > 20 ? 20 : static_cast<DWORD>(budget));
        }
    }
    // Draws once more even if the loop never ran.
    VrWinDrawAll();
    // Arms the loop for the next call after VrWinStopLoop; after a close request it stays off, and
    // a later call just draws once.
    if (!gUi.quitRequested)
        gUi.loopRunning = 1;
    return 0;
}

void VrWinDrawAll()
{
    if (VrGfxApplyWindowMode())
        return;
    // Updates run even while updateOnly is set; drawing does not.
    for (UiControl* c = gUi.controls; c; c = c->next)
        if (c->update)
            c->update(c);
    if (gUi.updateOnly)
        return;
    int width = 0, height = 0;
    VrGfxGetScreenSize(&width, &height);
    if (!VrGfxBeginScene(0))
    {
        // The pending controls are freed even though nothing can be drawn.
        VrWinFreePendingControls();
        return;
    }
    VrGfxClearScreen(0);
    sDrawBackground(height);
    // The order makes the layers: background, ordinary controls, composites, dimming, top layer,
    // cursor.
    for (UiControl* c = gUi.controls; c; c = c->next)
        if (!(c->state & UI_STATE_TOP_LAYER) && c->draw)
            c->draw(c);
    if (sHooks.composites)
        sHooks.composites();
    // Darkens everything drawn so far by about half (127 of 255), while the top layer and the
    // cursor stay bright.
    if (gUi.dimming)
        VrGfxFillRectAlpha(0, 0, width, height, 0, 127);
    for (UiControl* c = gUi.controls; c; c = c->next)
        if ((c->state & UI_STATE_TOP_LAYER) && c->draw)
            c->draw(c);
    sDrawCursor();
    VrGfxEndScene();
    // Comes after the last walk through the control list.
    VrWinFreePendingControls();
}

int VrWinLoadListCursor()
{
    // Loading it twice would lose the first: our own bug.
    if (gUi.listCursor)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    gUi.listCursor = VrWinArchiveLoadCel("DATA\\GLOBAL\\UI\\CURSOR\\Pentspin", 0);
    return gUi.listCursor != nullptr;
}

void VrWinFreeListCursor()
{
    VrWinArchiveFreeCel(gUi.listCursor);
    // Must be null again, or the next VrWinLoadListCursor would end in the fatal error.
    gUi.listCursor = nullptr;
}

CelFile* VrWinGetListCursor() { return gUi.listCursor; }

int VrCompLoadColorMaps() { return ItemPalettesLoadAll(nullptr) ? 1 : 0; }
