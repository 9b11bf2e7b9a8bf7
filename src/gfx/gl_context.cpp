// The display and GL context layer over SDL2. SDL gives the display's modes and bounds, the
// window (its own, beside the emulated main window), full-screen mode switches, the GL
// context and the gamma ramp; the front's main window gets the close request.
#include "gfx/gl_context.h"

#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/gfx_front.h"
#include "gfx/gl_movies.h"
#include "gfx/gl/gl_state.h"
#include "platform/win32/message_queue.h"
#include "platform/thread.h"
#include "platform/vid_driver.h"
#include "util/gamma.h"
#include "util/log_thread.h"

namespace
{
struct GlContextState
{
    int fullScreen;
    std::uint32_t display;
    bool modeSaved; // the display mode before our switch is kept to restore
    SDL_DisplayMode savedMode;
    bool modePending; // the full-screen window opens in this mode
    SDL_DisplayMode pendingMode;
    SDL_Window* window;
    SDL_GLContext context;
    GfxPoint16 viewOrigin;
    DisplayModeDesc modeRecords[3];
    std::int32_t colourDepth;
    std::int32_t rendererId;
    std::int32_t gamma;
    std::int32_t contrast;
    std::int32_t resolutionMode;
    std::uint8_t rendererAccepted;
    std::uint8_t cutsceneActive;
    std::uint8_t* cutsceneBuffer;
    std::int32_t cutsceneSurfaceType;
    int viewport[4];
    bool watching;
    bool glLoaded;
    GlPauseHook pause;
    GlReapplyHook reapply;
    int pictureLeft, pictureTop; // window points
    int drawableHeight;
};
GlContextState sGl{0,  0, false, {},      false, {}, nullptr, nullptr, {0, 0},  {},      16, -1, 155, 1,
                   -1, 0, 0,     nullptr, 0,     {}, false,   false,   nullptr, nullptr, 0,  0,  0};

constexpr std::uint32_t kWindowCloseMessage = 16;
constexpr int kEventKindLast = 8;

void sScreenSize(int mode, int* w, int* h)
{
    *w = mode ? 800 : 640;
    *h = mode ? 600 : 480;
}

// Modes above 2 draw at 800 x 600 and use its descriptor.
const DisplayModeDesc& sRecord(int resolutionMode)
{
    return sGl.modeRecords[resolutionMode >= 0 && resolutionMode <= 2 ? resolutionMode : 1];
}

// Event points and origins are 16-bit; the sum wraps as the 16-bit fields always did.
std::int16_t sWrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

void sDefaultPause()
{
    for (int i = 0; i < kPauseForDisplayMs / 10; ++i)
        Sleep(10);
}

void sApplyRamp(const std::uint8_t* ramp)
{
    if (!sGl.window || !sGl.fullScreen)
        return;
    Uint16 table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<Uint16>(ramp ? ramp[i] * 257 : i * 257);
    SDL_SetWindowGammaRamp(sGl.window, table, table, table);
}

void sArrowCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetCursor(SDL_GetDefaultCursor());
}
void sShowCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(SDL_ENABLE);
}
void sHideCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(SDL_DISABLE);
}

void sPlaceViewport(int drawableWidth, int drawableHeight);

// The size SDL gives the drawable now.
void sPlaceViewportAsSdlSays()
{
    int dw = 0, dh = 0;
    if (sGl.window)
        SDL_GL_GetDrawableSize(sGl.window, &dw, &dh);
    sPlaceViewport(dw, dh);
}

// Window events of our own window: moves keep the view origin, a zoom re-applies the display
// mode, a close goes to the front's main window as its close message.
int sWindowEventWatch(void*, SDL_Event* event)
{
    if (event->type != SDL_WINDOWEVENT || !sGl.window || event->window.windowID != SDL_GetWindowID(sGl.window))
        return 0;
    switch (event->window.event)
    {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        sPlaceViewportAsSdlSays();
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (sGl.reapply)
            sGl.reapply();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (HWND main = VrGfxGetWindow())
            SendMessage(main, kWindowCloseMessage, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

// The display mode for a resolution mode's descriptor, at the given depth.
bool sChooseMode(int resolutionMode, int depth, SDL_DisplayMode* out, const char* failFormat)
{
    const DisplayModeDesc& d = sRecord(resolutionMode);
    std::uint32_t width = (d.sizeWord >> 1) & 0x7FFF, height = d.sizeWord >> 16;
    bool stretched = d.sizeWord & 1;
    DisplayModeInfo chosen{};
    if (!MacChooseDisplayMode(static_cast<int>(sGl.display), width, height, static_cast<std::uint32_t>(depth),
                              d.refresh >> 16, stretched, true, &chosen))
    {
        LogMessage(failFormat, width, height, depth, d.refresh / 65536.0, stretched ? " (stretched)" : "");
        return false;
    }
    // Find the SDL mode the choice stands for.
    int n = SDL_GetNumDisplayModes(static_cast<int>(sGl.display));
    for (int i = 0; i < n; ++i)
    {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(static_cast<int>(sGl.display), i, &m) == 0 &&
            static_cast<std::uint32_t>(m.w) == chosen.width && static_cast<std::uint32_t>(m.h) == chosen.height &&
            m.refresh_rate == static_cast<int>(chosen.refreshRate))
        {
            *out = m;
            return true;
        }
    }
    LogMessage(failFormat, width, height, depth, d.refresh / 65536.0, stretched ? " (stretched)" : "");
    return false;
}

bool sSameMode(const SDL_DisplayMode& a, const SDL_DisplayMode& b)
{
    return a.w == b.w && a.h == b.h && a.refresh_rate == b.refresh_rate && a.format == b.format;
}

bool sOpenFail(const char* message)
{
    LogMessage("%s", message);
    OpenGLMacCloseWindow();
    return false;
}
} // namespace

void GlContextSetShellHooks(GlPauseHook pause, GlReapplyHook reapply)
{
    sGl.pause = pause;
    sGl.reapply = reapply;
}

void MacPauseForDisplay()
{
    if (sGl.pause)
        sGl.pause();
    else
        sDefaultPause();
}

bool GlContextVideoUp()
{
    // Our window's close goes to the main window as its close message; SDL's quit on the last
    // window would ask a second time.
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        LogMessage("The video system does not start: %s", SDL_GetError());
        return false;
    }
    return true;
}

namespace
{
// Loaded with the first GL window, not with the video: a run without one (the null renderer)
// never maps the GL driver. Held for the process then: the library stays loaded between
// windows instead of being reloaded (and its driver re-initialised) at every resolution swap.
void sLoadGlLibrary()
{
    if (sGl.glLoaded)
        return;
    sGl.glLoaded = true;
    if (SDL_GL_LoadLibrary(nullptr) != 0)
        LogMessage("The GL library does not load: %s", SDL_GetError());
}
} // namespace

std::uint32_t GlContextMainDisplay() { return 0; }
SDL_Window* GlContextWindow() { return sGl.window; }

int OpenGLSetOption(int id, std::intptr_t value)
{
    switch (id)
    {
    case 0:
        sGl.display = static_cast<std::uint32_t>(value);
        return 1;
    case 1:
        *reinterpret_cast<std::uint32_t*>(value) = sGl.display;
        return 1;
    case 2:
        std::memcpy(&sGl.modeRecords[0], reinterpret_cast<const void*>(value), sizeof(DisplayModeDesc));
        return 1;
    case 3:
        std::memcpy(&sGl.modeRecords[1], reinterpret_cast<const void*>(value), sizeof(DisplayModeDesc));
        sGl.modeRecords[2] = sGl.modeRecords[1];
        return 1;
    case 4:
        sGl.rendererId = static_cast<std::int32_t>(value);
        return 1;
    case 5:
        sGl.colourDepth = value ? 32 : 16;
        return 1;
    case 8:
        sGl.fullScreen = value == 0 ? 1 : 0;
        return 1;
    case 10:
        *reinterpret_cast<std::int32_t*>(value) = gOgl.inScene;
        return 1;
    case 11:
        sGl.contrast = static_cast<std::int32_t>(value);
        return 0;
    default:
        return 0;
    }
}

int OpenGLMacDetect() { return 1; }

int OpenGLMacInit()
{
    ZVidDriverCurrent()->ops->setCursorCallbacks(sArrowCursor, sShowCursor, sHideCursor);
    DisplaySetGammaApplier(sApplyRamp);
    return 1;
}

bool OpenGLMacCreateSurface(int resolutionMode)
{
    if (!sGl.fullScreen)
        return true;
    if (!GlContextVideoUp())
        return false;
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(static_cast<int>(sGl.display), &current) != 0)
    {
        LogMessage("OpenGLMacCreateSurface: *** CGDisplayCopyDisplayMode failed.");
        return false;
    }
    SDL_DisplayMode chosen;
    if (!sChooseMode(resolutionMode, sGl.colourDepth, &chosen,
                     "OpenGLMacCreateSurface: *** Couldn't find mode for %dx%dx%d %fHz%s."))
        return false;
    if (sSameMode(chosen, current))
    {
        sGl.modeSaved = false;
        sGl.modePending = false;
        return true;
    }
    sGl.savedMode = current;
    sGl.modeSaved = true;
    // SDL switches the display when the full-screen window opens in this mode.
    sGl.pendingMode = chosen;
    sGl.modePending = true;
    LogMessage("OpenGLMacCreateSurface: *** CGDisplaySwitchToMode (%dx%d)", chosen.w, chosen.h);
    return true;
}

int OpenGLMacRestoreDisplay()
{
    if (sGl.fullScreen && sGl.modeSaved)
    {
        LogMessage("OpenGLMacCreateSurface: *** CGDisplaySwitchToMode (%dx%d)", sGl.savedMode.w, sGl.savedMode.h);
        sGl.modeSaved = false;
        sGl.modePending = false;
    }
    return 1;
}

std::int16_t OpenGLMacSwapContext(int resolutionMode, int depth)
{
    if (depth == 0)
        depth = sGl.colourDepth;
    if (!sGl.fullScreen)
        return 0;
    SDL_DisplayMode chosen;
    if (!sChooseMode(resolutionMode, depth, &chosen,
                     "OpenGLMacSwapContext: *** Couldn't find resolution %dx%dx%d %fHz%s."))
        return kSwapContextNoMode;
    SDL_DisplayMode current{};
    SDL_GetCurrentDisplayMode(static_cast<int>(sGl.display), &current);
    if (!sSameMode(chosen, current))
    {
        sGl.pendingMode = chosen;
        sGl.modePending = true;
        LogMessage("OpenGLMacCreateSurface: *** CGDisplaySwitchToMode (%dx%d)", chosen.w, chosen.h);
    }
    return 0;
}

void GlContextCentredViewport(int drawableWidth, int drawableHeight, int screenWidth, int screenHeight, int* x,
                              int* y)
{
    *x = std::max(0, (drawableWidth - screenWidth) / 2);
    *y = std::max(0, (drawableHeight - screenHeight) / 2);
}

namespace
{
// The viewport centred in the drawable the window has now; a full-screen window that did not
// get the picture's size covers the display and the picture sits centred in it.
void sPlaceViewport(int dw, int dh)
{
    if (!sGl.window)
        return;
    int vx = 0, vy = 0;
    GlContextCentredViewport(dw, dh, sGl.viewport[2], sGl.viewport[3], &vx, &vy);
    sGl.viewport[0] = vx;
    sGl.viewport[1] = vy;
    sGl.drawableHeight = dh;
    sGl.pictureLeft = vx;
    sGl.pictureTop = std::max(0, dh - vy - sGl.viewport[3]);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sGl.window, &wx, &wy);
    sGl.viewOrigin = {sWrap16(wy + sGl.pictureTop), sWrap16(wx + sGl.pictureLeft)};
    if (SDL_GL_GetCurrentContext() == sGl.context && sGl.context)
        glViewport(sGl.viewport[0], sGl.viewport[1], sGl.viewport[2], sGl.viewport[3]);
}
} // namespace

void GlContextPictureOffset(int* left, int* top)
{
    *left = sGl.window ? sGl.pictureLeft : 0;
    *top = sGl.window ? sGl.pictureTop : 0;
}

bool OpenGLMacOpenWindow(int resolutionMode)
{
    if (!GlContextVideoUp())
        return false;
    sLoadGlLibrary();
    int sw = 0, sh = 0;
    sScreenSize(resolutionMode, &sw, &sh);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    int channel = sGl.colourDepth == 32 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (sGl.fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    int pos = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(sGl.display));
    sGl.window = SDL_CreateWindow(kGfxWindowClassName, pos, pos, sw, sh, flags);
    if (!sGl.window)
    {
        LogMessage("OpenGLMacOpenWindow: *** CGLChoosePixelFormat failed. (%s)", SDL_GetError());
        return false;
    }
    if (sGl.fullScreen && sGl.modePending && SDL_SetWindowDisplayMode(sGl.window, &sGl.pendingMode) != 0)
        LogMessage("OpenGLMacOpenWindow: *** aglSetFullscreen-0 failed. (%s)", SDL_GetError());
    if (sGl.fullScreen)
    {
        // A display without the picture's mode leaves the window its own size: it covers the
        // display instead, and the picture is centred in it.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(sGl.window, &dw, &dh);
        SDL_DisplayMode current{};
        SDL_GetCurrentDisplayMode(static_cast<int>(sGl.display), &current);
        if ((dw != current.w || dh != current.h) &&
            SDL_SetWindowFullscreen(sGl.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            LogMessage("OpenGLMacOpenWindow: the window does not cover the display (%s)", SDL_GetError());
    }
    if (!sGl.watching)
    {
        SDL_AddEventWatch(sWindowEventWatch, nullptr);
        sGl.watching = true;
    }
    sGl.context = SDL_GL_CreateContext(sGl.window);
    if (!sGl.context)
        return sOpenFail("OpenGLMacOpenWindow: *** aglCreateContext failed.");
    MacPauseForDisplay();
    if (SDL_GL_MakeCurrent(sGl.window, sGl.context) != 0)
        return sOpenFail("OpenGLMacOpenWindow: *** aglSetCurrentContext failed.");
    sGl.viewport[2] = sw;
    sGl.viewport[3] = sh;
    // The viewport a new context starts with is the drawable as it really is: a window a
    // display cannot resize (no mode, no window manager) keeps its size whatever SDL reports.
    GLint initial[4] = {0, 0, sw, sh};
    glGetIntegerv(GL_VIEWPORT, initial);
    sPlaceViewport(initial[2], initial[3]);
    LogMessage("The picture of %dx%d in a drawable of %dx%d at %d,%d", sw, sh, initial[2], initial[3],
               sGl.pictureLeft, sGl.pictureTop);
    glViewport(sGl.viewport[0], sGl.viewport[1], sw, sh);
    // SDL hands us one context for the display; whichever renderer answers is the one we use.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    if (!renderer)
        return sOpenFail("OpenGLMacOpenWindow: *** OpenGLMacSetRenderer failed.");
    sGl.rendererAccepted = 1;
    LogMessage("OpenGL renderer %s, version %s, %dx%d %s", renderer, glGetString(GL_VERSION), sw, sh,
               sGl.fullScreen ? "full screen" : "windowed");
    ZVidDriverCurrent()->ops->syncCursor();
    sGl.resolutionMode = resolutionMode;
    return true;
}

void OpenGLMacCloseWindow()
{
    if (sGl.context)
    {
        SDL_GL_MakeCurrent(sGl.window, nullptr);
        SDL_GL_DeleteContext(sGl.context);
        sGl.context = nullptr;
    }
    if (sGl.window)
    {
        SDL_DestroyWindow(sGl.window);
        sGl.window = nullptr;
    }
    // Without a window there is no view: mouse points pass unchanged until the next one opens.
    sGl.viewOrigin = {0, 0};
    std::memset(sGl.viewport, 0, sizeof sGl.viewport);
    MacPauseForDisplay();
}

void OpenGLMacSwapBuffers()
{
    if (!sGl.window)
        return;
    SDL_GL_SwapWindow(sGl.window);
    // A swap that shows nothing (an offscreen surface, a software rasteriser's) never waits for
    // the frame: queued frames, each holding its copies of the textures drawn, then pile up
    // faster than they are rasterised (hundreds of MB a minute on Mesa). One frame at a time.
    glFinish();
}

std::int32_t OpenGLMacGetTextureMemory()
{
    std::int32_t bytes = sGl.colourDepth == 32 ? 4 : 2;
    std::int32_t pixels = sGl.resolutionMode == 1 ? 960000 : 614400;
    return sGl.rendererAccepted * kTextureMemoryAccepted - bytes * pixels;
}

void OpenGLMacSetGamma(int value)
{
    sGl.gamma = value < kGammaMin ? kGammaMin : (value > kGammaMax ? kGammaMax : value);
    if (sGl.fullScreen)
        DisplaySetGamma(sGl.display, sGl.gamma, sGl.contrast);
}

void OpenGLMacApplyGamma() { OpenGLMacSetGamma(sGl.gamma); }

void OpenGLMacGammaBlack()
{
    if (sGl.fullScreen)
        DisplaySetGamma(sGl.display, 0, 100);
}

void OpenGLMacGammaNeutral()
{
    if (sGl.fullScreen)
        DisplaySetGamma(sGl.display, 100, 100);
}

void OpenGLMacRestoreGamma()
{
    if (sGl.fullScreen)
        DisplayRestoreGamma(sGl.display);
}

void OpenGLMacClearDisplay()
{
    if (!sGl.fullScreen || !sGl.context)
        return;
    // The whole display, not only the viewport: a larger mode shows black around the picture.
    glViewport(0, 0, 0x7FFF, 0x7FFF);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OpenGLMacSwapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(sGl.viewport[0], sGl.viewport[1], sGl.viewport[2], sGl.viewport[3]);
}

int OpenGLTranslateEventPoint(GfxEventRecord* event)
{
    if (!event || !sGl.fullScreen || gOgl.suspended || event->what > kEventKindLast)
        return 0;
    std::int32_t h = event->where.h, v = event->where.v;
    std::int32_t left = sGl.viewOrigin.h, top = sGl.viewOrigin.v;
    std::int32_t right = left + gOgl.screenWidth - 1, bottom = top + gOgl.screenHeight - 1;
    std::int32_t ch = h < left ? left : (h > right ? right : h);
    std::int32_t cv = v < top ? top : (v > bottom ? bottom : v);
    if (ch != h || cv != v)
    {
        MacWarpCursor(static_cast<std::int32_t>((static_cast<std::uint32_t>(ch) << 16) |
                                                (static_cast<std::uint32_t>(cv) & 0xFFFF)));
        event->where = {sWrap16(cv), sWrap16(ch)};
    }
    return 0;
}

int OpenGLGlobalToView(GfxPoint16* point)
{
    if (gOgl.suspended)
        return 0;
    point->v = sWrap16(point->v - sGl.viewOrigin.v);
    point->h = sWrap16(point->h - sGl.viewOrigin.h);
    return 1;
}

int OpenGLViewToGlobal(GfxPoint16* point)
{
    if (gOgl.suspended)
        return 0;
    point->v = sWrap16(point->v + sGl.viewOrigin.v);
    point->h = sWrap16(point->h + sGl.viewOrigin.h);
    return 1;
}

int OpenGLIsNonZero(std::intptr_t value) { return value != 0; }

bool OpenGLMacStartCutscene(std::uint8_t** frameBuffer, int* pitch)
{
    sGl.cutsceneActive = 1;
    if (!sGl.cutsceneBuffer)
        sGl.cutsceneBuffer = static_cast<std::uint8_t*>(std::calloc(kCutsceneBufferBytes, 1));
    // The decoder always writes RGBA, whatever the display's encoding.
    sGl.cutsceneSurfaceType = 0;
    const GlMoviePlayers* players = OpenGLMoviePlayers();
    if (players && players->cutsceneSetup)
    {
        if (gOgl.screenWidth == 800)
            players->cutsceneSetup(800, 600, 640, 480);
        else
            players->cutsceneSetup(640, 480, 640, 480);
    }
    *frameBuffer = sGl.cutsceneBuffer;
    *pitch = kCutscenePitch;
    return sGl.cutsceneBuffer != nullptr;
}

int OpenGLMacEndCutscene()
{
    if (sGl.cutsceneActive)
    {
        const GlMoviePlayers* players = OpenGLMoviePlayers();
        if (players && players->cutsceneRestore)
            players->cutsceneRestore();
        std::free(sGl.cutsceneBuffer);
        sGl.cutsceneBuffer = nullptr;
        sGl.cutsceneActive = 0;
    }
    return 1;
}

GlContextInfo GlContextGetInfo()
{
    GlContextInfo info{};
    info.fullScreen = sGl.fullScreen;
    info.display = sGl.display;
    info.colourDepth = sGl.colourDepth;
    info.rendererId = sGl.rendererId;
    info.gamma = sGl.gamma;
    info.contrast = sGl.contrast;
    info.resolutionMode = sGl.resolutionMode;
    info.rendererAccepted = sGl.rendererAccepted;
    info.viewOrigin = sGl.viewOrigin;
    std::memcpy(info.modeRecords, sGl.modeRecords, sizeof info.modeRecords);
    std::memcpy(info.viewport, sGl.viewport, sizeof info.viewport);
    return info;
}
