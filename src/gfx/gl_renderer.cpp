// The OpenGL renderer core: its function table, its life (init, surfaces, resolution swaps),
// scenes and presents, pixel reads, and the palette tables that turn 8-bit indexes into
// texels on the CPU. The window and context come from gl_context.h, textures from
// texture_manager.h, drawing from gl_sprites.h and gl_primitives.h.
#include "gfx/gl_renderer.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "gfx/gl_context.h"
#include "gfx/gl/gl_layers.h"
#include "gfx/gl_movies.h"
#include "gfx/gl/gl_perspective.h"
#include "gfx/gl/gl_primitives.h"
#include "gfx/gl/gl_sprites.h"
#include "gfx/gl/gl_tiles.h"
#include "gfx/gl/gl_state.h"
#include "platform/fatal.h"
#include "platform/thread.h"
#include "util/log_thread.h"

namespace
{
// Video pictures belong to the cutscene player the composition installs; without it they draw nothing.
int sOpenVideo(const char* fileName, VideoRecord* video, char kind)
{
    // Returns 1 once the player has been called, whatever came of it, since openVideo itself
    // returns nothing; 0 means no player took the call.
    const GlMoviePlayers* players = OpenGLMoviePlayers();
    if (!players || !players->openVideo)
        return 0;
    players->openVideo(fileName, video, kind);
    return 1;
}
int sDrawVideo(VideoRecord* video)
{
    const GlMoviePlayers* players = OpenGLMoviePlayers();
    if (!players || !players->drawVideo)
        return 0;
    players->drawVideo(video);
    return 1;
}
int sCloseVideo(VideoRecord* video)
{
    const GlMoviePlayers* players = OpenGLMoviePlayers();
    if (!players || !players->closeVideo)
        return 0;
    players->closeVideo(video);
    return 1;
}

int sPrepareCutscene() { return 1; }
int sIsCutscenePlaying() { return gOgl.cutscenePlaying; }
void* sGetStatistics() { return nullptr; }
// Writes through both pointers without a null test, so the caller must pass both.
int sGetScreenSize(int* w, int* h)
{
    *w = gOgl.screenWidth;
    *h = gOgl.screenHeight;
    return 1;
}
// The factor is ignored; the 1 only tells the caller that the call was accepted.
int sSetScaleFactor(int) { return 1; }
int sSetGamma(int gamma)
{
    OpenGLMacSetGamma(gamma);
    return 1;
}
int sCanSetGamma() { return 1; }
// Each argument keeps its low 8 bits, so 256 becomes 0. The colour lasts until the next successful
// OpenGLBeginScene, which puts all three back to 255.
int sSetAmbientColor(int r, int g, int b)
{
    gOgl.ambient[0] = static_cast<std::uint8_t>(r);
    gOgl.ambient[1] = static_cast<std::uint8_t>(g);
    gOgl.ambient[2] = static_cast<std::uint8_t>(b);
    return 1;
}
int sApplyLightMap(void*, void*, void*, void*) { return 1; }
int sReserved55() { return 0; }
int sReleaseTextures() { return OpenGLReleaseTextures(); }

// The player runs inside this call, and cutscenePlaying is 1 only around it, so sIsCutscenePlaying
// answers 1 to code reached through the pump. With no player the file name is logged and the
// result is still 1; 0 means that the cutscene buffer could not be started.
int sPlayCutscene(const char* fileName, int kind, GfxCutscenePump pump)
{
    OpenGLMacGammaBlack();
    std::uint8_t* buffer = nullptr;
    int pitch = 0;
    if (!OpenGLMacStartCutscene(&buffer, &pitch))
    {
        LogMessage("OpenGLPlayCutscene: *** OpenGLMacStartCutscene failed");
        return 0;
    }
    OpenGLMacGammaNeutral();
    gOgl.cutscenePlaying = 1;
    const GlMoviePlayers* players = OpenGLMoviePlayers();
    if (players && players->cutsceneRun)
        players->cutsceneRun(fileName, kind, buffer, static_cast<std::uint32_t>(pitch), pump);
    else
        LogMessage("OpenGLPlayCutscene: no movie player for %s", fileName ? fileName : "(null)");
    gOgl.cutscenePlaying = 0;
    return 1;
}

// Deleting null does nothing, so a second call is harmless, as when the window closes after
// OpenGLReleaseTextures. The null is also what sOpenOpenGLWindow checks before it makes a new
// manager.
void sDestroyTextureManager()
{
    delete gOgl.textureManager;
    gOgl.textureManager = nullptr;
}

// GL keeps an error until it is asked for, so one caught here may come from any call since the
// last glGetError, not just the nearest.
void sCheckGL()
{
    GLenum e = glGetError();
    MX_CHECK(e == GL_NO_ERROR);
}

// Opens the window, then gives its context the state that the drawing code counts on. A new
// context starts from GL's defaults, so all of this has to run on each reopening. Mode 0 is 640 x
// 480 and any other mode 800 x 600; on false nothing after the window step has run.
bool sOpenOpenGLWindow(int mode)
{
    gOgl.screenWidth = mode ? 800 : 640;
    gOgl.screenHeight = mode ? 600 : 480;
    if (!OpenGLMacOpenWindow(mode))
        return false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, gOgl.screenWidth, 0, gOgl.screenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // While the alpha test is enabled this drops texels of alpha 0, which is how the black entries
    // that OpenGLSetPalette stores as 0 stay invisible.
    glAlphaFunc(GL_NOTEQUAL, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0, 0, 0, 1);
    // Rows are read and written without padding; GL's default alignment of 4 would skip bytes
    // after a row whose length is not a multiple of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    sCheckGL();
    oglSpriteInit();
    oglBlocksInit();
    // A manager left from an earlier window would hold texture names of a context that is gone, so
    // sCloseOpenGLWindow has to come before a reopening.
    MX_CHECK(gOgl.textureManager == nullptr);
    if (COGLAGPTextures::IsSupported())
        gOgl.textureManager = new COGLAGPTextures();
    else
        gOgl.textureManager = new COGLTextures(OpenGLMacGetTextureMemory());
    gOgl.textureModeCache = 0;
    gOgl.blendModeCache = 0;
    const GlMoviePlayers* players = OpenGLMoviePlayers();
    // Banners exist only at 800 x 600 and only with a player that can start them. The textures
    // come first so that bannerInit can already use them.
    if (mode && players && players->bannerInit)
    {
        OpenGLBannerCreateTextures();
        players->bannerInit();
    }
    return true;
}

// Takes down what sOpenOpenGLWindow built, with the window last, because deleting GL textures
// needs the context they were made in.
void sCloseOpenGLWindow()
{
    const GlMoviePlayers* players = OpenGLMoviePlayers();
    // Banner texture 0 exists only if the opening also called bannerInit, so it tells whether
    // there is anything to free. It must be tested before the textures are deleted.
    if (OpenGLBannerTexture(0) && players && players->bannerFree)
        players->bannerFree();
    OpenGLBannerDeleteTextures();
    oglLayersShutdown();
    sDestroyTextureManager();
    oglSpriteShutdown();
    oglBlocksShutdown();
    OpenGLMacCloseWindow();
}

// Entries are matched to slots by position alone. Some neighbours share a signature, such as slots
// 12 and 13, so swapping them would still compile and go wrong only at run time.
constexpr RendererFunctionTable kOpenGLRenderer = {
    OpenGLDetect,                 // 0
    OpenGLInit,                   // 1
    OpenGLClose,                  // 2
    OpenGLCreateSurface,          // 3
    OpenGLCloseSurface,           // 4
    OpenGLSetWindowMode,          // 5
    OpenGLBeginScene,             // 6
    OpenGLEndScene,               // 7
    OpenGLPresent,                // 8
    OpenGLSwapContext,            // 9
    OpenGLReadPixels,             // 10
    OpenGLTranslateEventPoint,    // 11
    OpenGLGlobalToView,           // 12
    OpenGLViewToGlobal,           // 13
    OpenGLIsNonZero,              // 14
    OpenGLSetOption,              // 15
    sPrepareCutscene,             // 16
    sPlayCutscene,                // 17
    sIsCutscenePlaying,           // 18
    sOpenVideo,                   // 19
    sDrawVideo,                   // 20
    sCloseVideo,                  // 21
    sGetStatistics,               // 22
    sGetScreenSize,               // 23
    sSetScaleFactor,              // 24
    sSetGamma,                    // 25
    sCanSetGamma,                 // 26
    OpenGLSetViewCenter,          // 27
    OpenGLProjectPoint,           // 28
    OpenGLProjectPointHeight,     // 29
    OpenGLResetHeightScale,       // 30
    OpenGLSetPalette,             // 31
    OpenGLSetPaletteTable,        // 32
    sSetAmbientColor,             // 33
    OpenGLDrawTile,               // 34
    OpenGLDrawImagePerspective,   // 35
    OpenGLDrawImage,              // 36
    OpenGLDrawImageColored,       // 37
    OpenGLDrawImageRows,          // 38
    OpenGLDrawShadow,             // 39
    OpenGLDrawImageSolidColor,    // 40
    OpenGLDrawImageCropped,       // 41
    OpenGLDrawLitTile,            // 42
    OpenGLDrawLitTileAlpha,       // 43
    OpenGLDrawLitTileEx,          // 44
    OpenGLDrawRectOutline,        // 45
    OpenGLDrawRectOutlineClipped, // 46
    OpenGLFillRectRecord,         // 47
    OpenGLDrawPoint,              // 48
    OpenGLFillRect,               // 49
    OpenGLFillRectAlpha,          // 50
    OpenGLDrawLine,               // 51
    OpenGLClearScreen,            // 52
    OpenGLDrawDebugText,          // 53
    sApplyLightMap,               // 54
    sReserved55,                  // 55
    sReleaseTextures,             // 56
};
} // namespace

const RendererFunctionTable* OpenGLGetFunctionTable() { return &kOpenGLRenderer; }

int OpenGLDetect(HINSTANCE) { return 1; }

// The process's exit list runs this for a program that ends with the renderer still open; it
// touches no GL object, since the context may be gone by then.
void OpenGLAtExit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    oglBlocksShutdown();
    oglPerspectiveShutdown();
}

int OpenGLInit(RenderState* state, void*)
{
    // atexit returns 0 on success, so a failed registration is tried again at the next init, while
    // a successful one is not repeated however often the renderer is closed and opened.
    static bool registered = false;
    if (!registered)
        registered = std::atexit(OpenGLAtExit) == 0;
    gOgl.renderState = state;
    OpenGLMacInit();
    oglPerspectiveInit();
    oglPerspectiveReset();
    oglBlocksResetGrid();
    oglVertexResetTemplates();
    return 1;
}

// Frees the block and perspective data only; the window and its textures go in OpenGLCloseSurface.
// Closing the window has already run oglBlocksShutdown by then, so that function must bear being
// called twice.
int OpenGLClose()
{
    gOgl.renderState = nullptr;
    oglBlocksShutdown();
    oglPerspectiveShutdown();
    return 1;
}

int OpenGLCreateSurface(HWND, int resolutionMode)
{
    // Modes 1 and 2 share the 800 x 600 surface.
    if (resolutionMode == 2)
        resolutionMode = 1;
    // The gamma goes black before the display changes, and both ways out apply it again, so the
    // screen does not stay dark.
    OpenGLMacGammaBlack();
    OpenGLMacCreateSurface(resolutionMode); // a failed mode switch leaves the current mode
    if (sOpenOpenGLWindow(resolutionMode))
    {
        OpenGLMacClearDisplay();
        OpenGLMacApplyGamma();
        return 1;
    }
    LogMessage("OpenGLCreateSurface: *** sOpenOpenGLWindow failed.");
    OpenGLMacApplyGamma();
    return 0;
}

int OpenGLCloseSurface()
{
    OpenGLMacGammaBlack();
    sCloseOpenGLWindow();
    OpenGLMacRestoreDisplay();
    OpenGLMacRestoreGamma();
    return 1;
}

// Closes the window, switches the display mode, then opens a window for the new mode. Every
// texture goes with the old context, so sprites are uploaded again as they are next drawn.
int OpenGLSwapContext(HWND, int resolutionMode)
{
    if (resolutionMode == 2)
        resolutionMode = 1;
    OpenGLMacGammaBlack();
    OpenGLMacEndCutscene();
    sCloseOpenGLWindow();
    // A nonzero result is an error code; 0 is success, the reverse of this function's own result.
    if (std::int16_t r = OpenGLMacSwapContext(resolutionMode, 0))
    {
        LogMessage("OpenGLSwapContext: *** OpenGLMacSwapContext failed. (%d)", r);
        OpenGLMacApplyGamma();
        return 0;
    }
    sOpenOpenGLWindow(resolutionMode);
    OpenGLMacClearDisplay();
    OpenGLMacApplyGamma();
    return 1;
}

int OpenGLSetWindowMode(HWND, int resolutionMode, int suspend)
{
    // Waits for another thread to end its scene, so the window does not close in the middle of a
    // frame. Called between OpenGLBeginScene and OpenGLEndScene on the same thread, it would never
    // return.
    while (gOgl.inScene)
        SwitchToThread();
    // The context goes with the window, and with it every texture and every piece of GL state:
    // suspending closes the whole drawing window and resuming opens it afresh.
    if (suspend)
    {
        // The flag makes repeated calls harmless: a second suspend closes nothing and a resume
        // without a suspend opens nothing.
        if (!gOgl.suspended)
            sCloseOpenGLWindow();
        gOgl.suspended = 1;
    }
    else
    {
        if (gOgl.suspended)
            sOpenOpenGLWindow(resolutionMode == 2 ? 1 : resolutionMode);
        gOgl.suspended = 0;
    }
    return gOgl.suspended;
}

// Returns 0, with nothing changed, when a scene is already open or the window is suspended; the
// caller must then not draw.
int OpenGLBeginScene(int clear)
{
    if (gOgl.inScene || gOgl.suspended)
        return 0;
    gOgl.inScene = 1;
    if (clear)
        glClear(GL_COLOR_BUFFER_BIT);
    // Zeroed caches make the scene's first draw set its texture and blend modes again, whatever
    // changed GL state since the last scene.
    gOgl.textureModeCache = 0;
    gOgl.blendModeCache = 0;
    gOgl.ambient[0] = gOgl.ambient[1] = gOgl.ambient[2] = 255;
    return 1;
}

// Lowers the flag that OpenGLSetWindowMode waits on, so each scene that was begun must be ended,
// even when its drawing is cut short.
int OpenGLEndScene()
{
    gOgl.inScene = 0;
    return 1;
}

int OpenGLPresent()
{
    // The manager is null after OpenGLReleaseTextures; the swap still takes place.
    if (gOgl.textureManager)
        gOgl.textureManager->NewFrame();
    OpenGLMacSwapBuffers();
    return 1;
}

// GL counts rows from the bottom, so reading starts at the highest y and the buffer receives the
// top row first. The caller's buffer must hold width x height x 3 bytes, 921600 at 640 x 480.
int OpenGLReadPixels(std::uint8_t* rgb)
{
    // From the viewport: in full screen on a larger display mode the picture sits centred.
    const GlContextInfo info = GlContextGetInfo();
    const std::size_t row = static_cast<std::size_t>(gOgl.screenWidth) * 3;
    for (int y = gOgl.screenHeight - 1; y >= 0; --y)
    {
        glReadPixels(info.viewport[0], info.viewport[1] + y, gOgl.screenWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        sCheckGL();
        rgb += row;
    }
    return 1;
}

// Takes 256 entries of 4 bytes, red first, and ignores the fourth byte. Red 255, green 128, blue 0
// becomes 0xFF0080FF in the 32-bit table and 0xFE00 in the 16-bit one, where the top bit is alpha
// and red follows it. Only exact black is transparent: 1, 1, 1 turns into 0x8000, an opaque black.
int OpenGLSetPalette(const std::uint8_t* palette)
{
    for (int i = 0; i < 256; ++i)
    {
        const std::uint32_t r = palette[i * 4], g = palette[i * 4 + 1], b = palette[i * 4 + 2];
        // Black is the transparent colour of every sprite and tile.
        if (r == 0 && g == 0 && b == 0)
        {
            gOgl.palette32[i] = 0;
            gOgl.palette16[i] = 0;
            continue;
        }
        gOgl.palette32[i] = 0xFF000000u | b << 16 | g << 8 | r;
        gOgl.palette16[i] = static_cast<std::uint16_t>(0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }
    return 256;
}

// The index wraps to 8 bits, so 256 reads entry 0 and -1 reads entry 255.
std::uint32_t OpenGLGetPaletteColor(int index) { return gOgl.palette32[static_cast<std::uint8_t>(index)]; }

// Copies the whole record, so the caller may free its table afterwards but must supply at least
// sizeof paletteRecord bytes.
int OpenGLSetPaletteTable(const std::uint8_t* table)
{
    std::memcpy(gOgl.paletteRecord, table, sizeof gOgl.paletteRecord);
    gOgl.paletteRecordSet = true;
    return 1;
}

// Drops the manager with all its textures; it stays null until sOpenOpenGLWindow makes another.
int OpenGLReleaseTextures()
{
    sDestroyTextureManager();
    return 1;
}
