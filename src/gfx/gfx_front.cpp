// The graphics front: window, renderer selection and switching, resolution swaps, the
// cursor, frame pacing, and the forwarders to the active renderer's table. Leans on the
// window emulation of the platform layer and on the OpenGL renderer's table.
#include "gfx/gfx_front.h"

#include <cstring>

#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front_state.h"
#include "gfx/gl_renderer.h"
#include "gfx/gl/gl_sprites.h"
#include "platform/clock.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/message_queue.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/vid_driver.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"
#include "util/error_manager.h"
#include "util/log_thread.h"

// A null renderer here means that none is active. VrGfxClose puts the whole state back to zero.
GfxFrontState gGfxFront{};
namespace
{
constexpr RenderState kInitialRenderState{0, 1, 0, kDefaultGamma, 1, 1, {}, 1};
}
// Handed by pointer to the renderer's GFXInit; the constant is kept apart so that VrGfxClose can
// restore it.
RenderState gRenderState = kInitialRenderState;

namespace
{
constexpr DWORD kClassStyleOwnDC = 32;
constexpr DWORD kStyleWindowed = 0x00CB0000;
constexpr DWORD kStylePopupGL = 0x86080000;
constexpr DWORD kStylePopup = 0x80080000;
constexpr DWORD kExStyleAppWindow = 0x40000;
constexpr UINT kSwpKeepPlace = 0x16;
constexpr int kStockNullBrush = 5;
constexpr int kFatalKindGraphics = 9;
constexpr int kShadowOffsetX = 2;

// Held outside GfxFrontState, so the installed tables and the error hook survive the reset in
// VrGfxClose.
struct GfxModuleState
{
    const RendererFunctionTable* modules[kVideoModeCount];
    bool modulesFilled;
    GfxErrorBoxHook errorBox;
};
GfxModuleState sGfxModules{};

// Looks up the table for a video mode, filling in the OpenGL entry on first use. The flag makes
// that happen once, so a table installed later by VrGfxSetModuleEntry is not overwritten.
const RendererFunctionTable* sModuleEntry(int videoMode)
{
    if (!sGfxModules.modulesFilled)
    {
        sGfxModules.modules[kVideoModeOpenGL] = OpenGLGetFunctionTable();
        sGfxModules.modulesFilled = true;
    }
    // An out-of-range mode and an empty slot both answer null, so callers need a single test.
    if (videoMode < 0 || videoMode >= kVideoModeCount)
        return nullptr;
    return sGfxModules.modules[videoMode];
}

void sShowErrorBox(DWORD code)
{
    LogMessage("Graphics error box: error %u", code);
    if (sGfxModules.errorBox)
        sGfxModules.errorBox(code);
}

// The way in for calls that require an active renderer. Functions that may run without one, such
// as VrGfxTranslateEventPoint, test the pointer themselves.
const RendererFunctionTable& sRenderer()
{
    MX_CHECK(gGfxFront.renderer != nullptr);
    return *gGfxFront.renderer;
}

// Milliseconds since the first call of the session, which itself answers 0. With 10,000,000 ticks
// a second, 25,000 ticks past the base give 2.5. It also sets timeBaseTaken, which VrGfxEndScene
// uses to recognise its first frame.
double sNowMs()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    if (!gGfxFront.timeBaseTaken)
    {
        gGfxFront.timeBase = counter.QuadPart;
        gGfxFront.timeBaseTaken = true;
    }
    return static_cast<double>(counter.QuadPart - gGfxFront.timeBase) /
           (static_cast<double>(frequency.QuadPart) / 1000.0);
}

// The window size for a drawing area: grown for the frame of the style.
void sWindowSize(DWORD style, int width, int height, int* outWidth, int* outHeight)
{
    // The adjusted rectangle can start at negative coordinates, so the size is the difference of
    // its edges: -8 to 648 is 656 wide.
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, style, FALSE, kExStyleAppWindow);
    *outWidth = r.right - r.left;
    *outHeight = r.bottom - r.top;
}
} // namespace

// Answers false for a mode outside the list and then leaves both outputs unwritten.
bool VrGfxResolutionSize(int resolutionMode, int* width, int* height)
{
    static constexpr int kSizes[kResolutionModeCount][2] = {
        {640, 480},  // 0
        {800, 600},  // 1
        {800, 600},  // 2: laid out for 800 x 600 by the in-game screens
        {1344, 700}, // 3
    };
    if (resolutionMode < 0 || resolutionMode >= kResolutionModeCount)
        return false;
    *width = kSizes[resolutionMode][0];
    *height = kSizes[resolutionMode][1];
    return true;
}

void VrGfxSetErrorBoxHook(GfxErrorBoxHook hook) { sGfxModules.errorBox = hook; }

const RendererFunctionTable* VrGfxSetModuleEntry(int videoMode, const RendererFunctionTable* table)
{
    MX_CHECK(videoMode >= 0 && videoMode < kVideoModeCount);
    // Read through sModuleEntry so that the built-in entry is filled in first; otherwise a later
    // first lookup would overwrite the table installed here. The active renderer does not change
    // until a mode is next chosen.
    const RendererFunctionTable* old = sModuleEntry(videoMode);
    sGfxModules.modules[videoMode] = table;
    return old;
}

const RendererFunctionTable* VrGfxGetRenderer() { return gGfxFront.renderer; }

// Registers the window class, picks the renderer's table and starts it; VrGfxCreateWindow comes
// afterwards and relies on the class, instance and renderer stored here. Answers 0 on failure,
// otherwise GFXInit's non-zero result.
int VrGfxInit(HINSTANCE instance, WNDPROC windowProc, int videoMode, int windowed)
{
    GfxFrontState& s = gGfxFront;
    s.instance = instance;
    s.windowProc = windowProc;
    WNDCLASS wc{};
    // An own device context lets the OpenGL window keep one context for its whole life.
    wc.style = videoMode == kVideoModeOpenGL ? kClassStyleOwnDC : 0;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    // A resource number passed in place of a name, not the address of a string.
    wc.hCursor = LoadCursor(instance, reinterpret_cast<const char*>(std::uintptr_t{32512}));
    // With a null brush the system does not paint the background, which leaves the window's area
    // to the renderer.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(kStockNullBrush));
    wc.lpszClassName = kGfxWindowClassName;
    if (!RegisterClass(&wc))
    {
        sShowErrorBox(GetLastError());
        return 0;
    }
    s.videoMode = videoMode;
    s.windowed = static_cast<std::uint32_t>(windowed);
    const RendererFunctionTable* table = sModuleEntry(videoMode);
    if (!table)
    {
        LogMessage("Unsupported video mode - %d", videoMode);
        return 0;
    }
    s.renderer = table;
    // Set before detection and start-up, so both already run with the windowed choice. Any value
    // but exactly 1 counts as full screen here.
    table->GFXSetOption(8, windowed == 1);
    if (!table->GFXDetect(instance))
        return 0;
    // Modes up to 3 force perspective off; higher modes keep the value already in gRenderState.
    if (videoMode <= 3)
        gRenderState.perspectiveOn = 0;
    if (int r = table->GFXInit(&gRenderState, gRenderState.reserved))
        return r;
    // The first start failed: the device is detected again, and GFXInit gets one more try if that
    // succeeds.
    if (!table->GFXDetect(instance))
    {
        FatalError(kFatalKindGraphics, nullptr, 0,
                   "Error 1: Morvex II is unable to proceed.  Unsupported graphics mode.");
        return 0;
    }
    return table->GFXInit(&gRenderState, gRenderState.reserved);
}

// Creates the window and the renderer's surface on it. It needs a renderer from VrGfxInit and no
// window yet; a second call must follow VrGfxDestroyWindow.
int VrGfxCreateWindow(int windowed, int resolutionMode)
{
    GfxFrontState& s = gGfxFront;
    MX_CHECK(s.renderer != nullptr);
    MX_CHECK(s.window == nullptr);
    int width = 0, height = 0;
    // The mode comes from the preferences: one outside the list is refused, not trusted.
    if (!VrGfxResolutionSize(resolutionMode, &width, &height))
    {
        LogMessage("Unsupported resolution mode - %d", resolutionMode);
        return 0;
    }
    s.windowed = static_cast<std::uint32_t>(windowed);
    s.resolutionMode = resolutionMode;
    DWORD style = windowed == 1 ? kStyleWindowed : (s.videoMode == kVideoModeOpenGL ? kStylePopupGL : kStylePopup);
    int ww = 0, wh = 0;
    // The mode's size is the drawing area, so the window is made larger by whatever frame its
    // style has.
    sWindowSize(style, width, height, &ww, &wh);
    HWND window = CreateWindowEx(kExStyleAppWindow, kGfxWindowClassName, kGfxWindowClassName, style, 0, 0, ww, wh,
                                 nullptr, 0, s.instance, nullptr);
    if (!window)
    {
        sShowErrorBox(GetLastError());
        return 0;
    }
    // Stored before the calls below, so code they trigger can already reach the window through
    // VrGfxGetWindow.
    s.window = window;
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, ww, wh, kSwpKeepPlace);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetFocus(window);
    // The argument means hide: 1 hides the system cursor and 0 brings it back.
    VrGfxShowCursor(1);
    int r = s.renderer->GFXCreateSurface(window, resolutionMode);
    if (!r)
    {
        // Without a surface the window is useless, so the cursor and the window are undone and
        // s.window is null again, as a new attempt requires.
        VrGfxShowCursor(0);
        DestroyWindow(window);
        s.window = nullptr;
    }
    VrGfxApplyDisplayPrefs();
    return r;
}

int VrGfxDestroyWindow()
{
    GfxFrontState& s = gGfxFront;
    MX_CHECK(s.renderer != nullptr);
    VrGfxShowCursor(0);
    // The surface goes before the window it was created on. The comparison turns the renderer's
    // result into 0 or 1.
    int r = s.renderer->GFXCloseSurface() != 0;
    if (s.window)
    {
        BOOL destroyed = DestroyWindow(s.window);
        // Forgotten even when DestroyWindow fails, so the stale handle is not used again; the
        // failure is still reported as 0.
        s.window = nullptr;
        if (!destroyed)
            return 0;
    }
    return r;
}

// The order matters: the renderer closes while its window still exists, and the window goes before
// its class, which cannot be unregistered while a window uses it. The cursor and the class come
// before the reset because they need cursorHidden and instance.
int VrGfxClose()
{
    GfxFrontState& s = gGfxFront;
    if (s.renderer)
        s.renderer->GFXClose();
    // A switch that failed half-way leaves the window without a renderer to close it.
    if (s.window)
    {
        DestroyWindow(s.window);
        s.window = nullptr;
    }
    VrGfxShowCursor(0);
    UnregisterClass(kGfxWindowClassName, s.instance);
    // Closed is closed: a palette, a cursor state or render options of this session must not
    // reach the next renderer opened in the process.
    s = GfxFrontState{};
    gRenderState = kInitialRenderState;
    return 1;
}

// Changes renderer in two calls around the existing window. Step 1 closes the old renderer and
// starts the new one; step 2 creates the new surface on s.window and sends the preferences and
// palette again. Step 2 relies on the renderer and resolution mode held in the state, so it must
// follow a successful step 1.
int VrGfxSwitchModule(int videoMode, int windowed, int step)
{
    GfxFrontState& s = gGfxFront;
    if (step == 1)
    {
        const RendererFunctionTable& old = sRenderer();
        if (!old.GFXCloseSurface())
        {
            LogMessage("VrGfxSwitchModule: *** GFXCloseSurface failed.");
            return 0;
        }
        if (!old.GFXClose())
        {
            LogMessage("VrGfxSwitchModule: *** GFXClose failed.");
            return 0;
        }
        // Cleared before the lookup, so an unsupported mode leaves no renderer active instead of
        // the closed one.
        s.renderer = nullptr;
        const RendererFunctionTable* table = sModuleEntry(videoMode);
        if (!table)
        {
            LogMessage("Unsupported video mode - %d", videoMode);
            LogMessage("VrGfxSwitchModule: *** sLoadGfxDLLFromType failed.");
            return 0;
        }
        s.renderer = table;
        if (!table->GFXDetect(s.instance))
        {
            LogMessage("VrGfxSwitchModule: *** GFXDetect failed.");
            return 0;
        }
        s.windowed = static_cast<std::uint32_t>(windowed);
        s.videoMode = videoMode;
        table->GFXSetOption(8, windowed == 1);
        // Written both ways, unlike in VrGfxInit, because the renderer being replaced may have
        // left either value behind.
        gRenderState.perspectiveOn = videoMode > 3 ? 1 : 0;
        int r = table->GFXInit(&gRenderState, gRenderState.reserved);
        if (!r)
            LogMessage("VrGfxSwitchModule: *** GFXInit failed.");
        return r;
    }
    if (step == 2)
    {
        int r = sRenderer().GFXCreateSurface(s.window, s.resolutionMode);
        if (!r)
        {
            LogMessage("VrGfxSwitchModule: *** GFXCreateSurface failed.");
            return 0;
        }
        VrGfxApplyDisplayPrefs();
        VrGfxSetPalette(nullptr);
        // The saved table goes in through a local copy, so VrGfxSetPaletteTable never receives the
        // state's own buffer as its source.
        std::uint8_t table[kPaletteTableBytes];
        std::memcpy(table, s.savedPaletteTable, sizeof table);
        VrGfxSetPaletteTable(table);
        return r;
    }
    FatalErrorExit("VrGfxSwitchModule was given an unknown step!");
}

// Resizes the window and has the renderer swap to the new size. An unforced request for the
// current mode answers 1 without any work, and an unsupported mode answers 0 before anything is
// changed; force repeats the whole swap even at the same size.
int VrGfxSwapResolution(int resolutionMode, int force)
{
    GfxFrontState& s = gGfxFront;
    MX_CHECK(s.renderer != nullptr);
    if (resolutionMode == s.resolutionMode && !force)
        return 1;
    int width = 0, height = 0;
    if (!VrGfxResolutionSize(resolutionMode, &width, &height))
    {
        LogMessage("Unsupported resolution mode - %d", resolutionMode);
        return 0;
    }
    // 1 and 2 are the same size; only the stored mode changes.
    if (!force &&
        ((s.resolutionMode == 1 && resolutionMode == 2) || (s.resolutionMode == 2 && resolutionMode == 1)))
    {
        s.resolutionMode = resolutionMode;
        return 1;
    }
    // Stored before the window is resized, so code that runs during the resize or the context swap
    // reads the new mode.
    s.resolutionMode = resolutionMode;
    int ww = width, wh = height;
    // In full screen the window takes the bare mode size; a windowed one grows by its frame.
    if (s.windowed)
        sWindowSize(kStyleWindowed, width, height, &ww, &wh);
    SetWindowPos(s.window, HWND_NOTOPMOST, 0, 0, ww, wh, kSwpKeepPlace);
    int r = s.renderer->GFXSwapContext(s.window, resolutionMode);
    VrGfxApplyDisplayPrefs();
    return r;
}

// When the resolution did not change, the swap answers 1 at once and just the palette is set
// again.
void VrGfxRestoreAfterCutscene(int resolutionMode)
{
    MX_CHECK(gGfxFront.renderer != nullptr);
    if (!VrGfxSwapResolution(resolutionMode, 0))
    {
        LogMessage("Failed to resize window after cutscenes... this is fatal!");
        ExitProcess(static_cast<UINT>(-1));
    }
    VrGfxSetPalette(nullptr);
}

// Nothing ever asks for a suspension, so there is nothing to apply.
int VrGfxApplyWindowMode() { return 0; }
int VrGfxStubTrue() { return 1; }

int VrGfxGetVideoMode() { return gGfxFront.videoMode; }
bool VrGfxHasRenderer() { return gGfxFront.renderer != nullptr; }
int VrGfxIsWindowed() { return static_cast<int>(gGfxFront.windowed); }
int VrGfxGetResolutionMode() { return gGfxFront.resolutionMode; }
HWND VrGfxGetWindow() { return gGfxFront.window; }
int VrGfxIsHardwareMode() { return gGfxFront.videoMode > 3; }
int VrGfxUsesHardwareRenderer() { return gGfxFront.videoMode > 3; }
// The renderer test is needed because the zeroed state also has windowed 0 and would otherwise
// count as full screen.
int VrGfxIsFullScreen() { return gGfxFront.renderer != nullptr && gGfxFront.windowed == 0; }

void VrGfxGetScreenSize(int* width, int* height) { sRenderer().GFXGetScreenSize(width, height); }

// Hides the cursor for a non-zero argument and shows it for 0. The cursorHidden flag makes
// repeated calls harmless and keeps a show without an earlier hide from doing anything.
void VrGfxShowCursor(int hide)
{
    GfxFrontState& s = gGfxFront;
    if (hide)
    {
        if (s.cursorHidden)
            return;
        // ShowCursor moves a counter and the cursor is visible while it is 0 or more, so one call
        // may not be enough: from 1 the results are 0, then -1, where the loop stops.
        while (ShowCursor(FALSE) >= 0)
        {
        }
        s.cursorHidden = 1;
    }
    else if (s.cursorHidden)
    {
        // The reverse count, up to the first value that makes the cursor visible.
        while (ShowCursor(TRUE) < 0)
        {
        }
        s.cursorHidden = 0;
    }
}

int VrGfxBeginScene(int clear) { return sRenderer().GFXBeginScene(clear); }

int VrGfxEndScene()
{
    GfxFrontState& s = gGfxFront;
    // True on the first frame of a session, because nothing else calls sNowMs. It starts lastEnd
    // at the present, so that frame waits for about the full spacing.
    if (!s.timeBaseTaken)
        s.lastEnd = sNowMs();
    double now = sNowMs();
    double elapsed = now - s.lastEnd;
    // Whole-millisecond sleeps with the fraction carried, so the average spacing converges on 5 ms.
    if (elapsed <= kGfxFrameSpacingMs)
    {
        // With 2.4 ms elapsed and 0.3 carried, x is 2.9: sleep 2 and carry 0.9. If the sleep
        // really took 2.6 ms, the extra 0.6 is taken off and 0.3 goes on to the next frame.
        double x = (kGfxFrameSpacingMs - elapsed) + s.carry;
        int n = static_cast<int>(x);
        s.carry = x - n;
        // Outside 1 to 5 there is no sleep and the carry is dropped, so the large debt of one
        // overlong sleep is forgotten instead of being repaid over many frames.
        if (n >= 1 && n <= 5)
        {
            Sleep(static_cast<DWORD>(n));
            s.carry -= (sNowMs() - now) - n;
        }
        else
            s.carry = 0;
    }
    // Taken before the scene is ended and presented, so the time those calls need counts towards
    // the next frame's spacing.
    s.lastEnd = sNowMs();
    const RendererFunctionTable& r = sRenderer();
    r.GFXEndScene();
    r.GFXPresent();
    return 1;
}

int VrGfxClearScreen(int flag) { return sRenderer().GFXClearScreen(flag); }

int VrGfxSetOption(int id, std::intptr_t value) { return sRenderer().GFXSetOption(id, value); }

// Window events can arrive while no renderer is active, so this and the two conversions below
// answer 0 then instead of requiring one.
int VrGfxTranslateEventPoint(GfxEventRecord* event)
{
    return gGfxFront.renderer ? gGfxFront.renderer->GFXTranslateEventPoint(event) : 0;
}
int VrGfxGlobalToView(GfxPoint16* point)
{
    return gGfxFront.renderer ? gGfxFront.renderer->GFXGlobalToView(point) : 0;
}
int VrGfxViewToGlobal(GfxPoint16* point)
{
    return gGfxFront.renderer ? gGfxFront.renderer->GFXViewToGlobal(point) : 0;
}

int VrGfxPrepareCutscene() { return sRenderer().GFXPrepareCutscene(); }
int VrGfxPlayCutscene(const char* fileName, int kind, GfxCutscenePump pump)
{
    return sRenderer().GFXPlayCutscene(fileName, kind, pump);
}
int VrGfxIsCutscenePlaying() { return sRenderer().GFXIsCutscenePlaying(); }
int VrGfxOpenVideo(const char* fileName, VideoRecord* video, char kind)
{
    return sRenderer().GFXOpenVideo(fileName, video, kind);
}
int VrGfxDrawVideo(VideoRecord* video) { return sRenderer().GFXDrawVideo(video); }
int VrGfxCloseVideo(VideoRecord* video) { return sRenderer().GFXCloseVideo(video); }
void* VrGfxGetStatistics() { return sRenderer().GFXGetStatistics(); }
int VrGfxReadPixels(std::uint8_t* rgb) { return sRenderer().GFXReadPixels(rgb); }
int VrGfxSetAmbientColor(int red, int green, int blue) { return sRenderer().GFXSetAmbientColor(red, green, blue); }
int VrGfxDrawTile(const GfxTileArgs* args) { return sRenderer().GFXDrawTile(args); }

int VrGfxDrawImagePerspective(DrawRequest* req, std::int32_t mapX, std::int32_t mapY, std::uint32_t tint,
                              int drawMode, int viewSide, const std::uint8_t* colourMap)
{
    return sRenderer().GFXDrawImagePerspective(req, mapX, mapY, tint, drawMode, viewSide, colourMap);
}
int VrGfxDrawImage(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode, const std::uint8_t* colourMap)
{
    return sRenderer().GFXDrawImage(req, x, y, tint, drawMode, colourMap);
}
int VrGfxDrawImageColored(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode, int colourIndex)
{
    return sRenderer().GFXDrawImageColored(req, x, y, tint, drawMode, colourIndex);
}
// Draws a run of glyphs from one cel file. OpenGL takes the run in one call; another table gets
// one coloured image per glyph.
int VrGfxDrawGlyphRun(CelFile* cel, const GfxGlyph* glyphs, int count, int drawMode)
{
    // Compares the active table itself, not the video mode, so a different table installed for the
    // OpenGL mode takes the general path.
    if (gGfxFront.renderer == OpenGLGetFunctionTable())
        return OpenGLDrawGlyphRun(cel, glyphs, count, drawMode);
    for (int i = 0; i < count; ++i)
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = glyphs[i].frame;
        sRenderer().GFXDrawImageColored(&req, glyphs[i].x, glyphs[i].y, glyphs[i].tint, drawMode,
                                        glyphs[i].colourIndex);
    }
    // Says whether there was anything to draw; the results of the single draws are not collected.
    return count > 0;
}
int VrGfxDrawImageRows(DrawRequest* req, int x, int y, int skippedRows, int rowCount, int drawMode)
{
    // No rows means nothing to draw, answered without requiring a renderer.
    if (rowCount == 0)
        return 0;
    return sRenderer().GFXDrawImageRows(req, x, y, skippedRows, rowCount, drawMode);
}
int VrGfxDrawShadow(DrawRequest* req, int x, int y)
{
    // Moves the shadow 2 pixels to the right of the position the caller gives, so callers pass the
    // image's own x.
    return sRenderer().GFXDrawShadow(req, x + kShadowOffsetX, y);
}
int VrGfxDrawImageSolidColor(DrawRequest* req, int x, int y, int colourIndex)
{
    return sRenderer().GFXDrawImageSolidColor(req, x, y, colourIndex);
}
int VrGfxDrawImageCropped(DrawRequest* req, int x, int y, const GfxCropRect* crop, int drawMode)
{
    return sRenderer().GFXDrawImageCropped(req, x, y, crop, drawMode);
}
int VrGfxDrawLitTile(const GfxTileArgs* args) { return sRenderer().GFXDrawLitTile(args); }
int VrGfxDrawLitTileAlpha(const GfxTileArgs* args, int alpha)
{
    return sRenderer().GFXDrawLitTileAlpha(args, alpha);
}
int VrGfxDrawLitTileEx(const GfxTileArgs* args) { return sRenderer().GFXDrawLitTileEx(args); }

int VrGfxFillRect(int x1, int y1, int x2, int y2, int colourIndex, int drawMode)
{
    // An inverted rectangle answers 0 before the renderer is touched. Equal edges pass through: x1
    // and x2 both 10 still reach the renderer.
    if (x2 < x1 || y2 < y1)
        return 0;
    return sRenderer().GFXFillRect(x1, y1, x2, y2, colourIndex, drawMode);
}
int VrGfxFillRectAlpha(int x1, int y1, int x2, int y2, int colourIndex, int alpha)
{
    if (x2 < x1 || y2 < y1)
        return 0;
    return sRenderer().GFXFillRectAlpha(x1, y1, x2, y2, colourIndex, alpha);
}
int VrGfxDrawLine(int x1, int y1, int x2, int y2, int colourIndex, int alpha)
{
    return sRenderer().GFXDrawLine(x1, y1, x2, y2, colourIndex, alpha);
}
int VrGfxDrawDebugText(int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held so that va_end runs before the return, as each va_start requires.
    int r = sRenderer().GFXDrawDebugText(x, y, format, args);
    va_end(args);
    return r;
}
int VrGfxApplyLightMap(void* a, void* b, void* c, void* d) { return sRenderer().GFXApplyLightMap(a, b, c, d); }
