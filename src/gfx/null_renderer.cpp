/*
 * Answers the whole renderer table with functions that count the call and return at once. Most
 * slots get theirs from a template that builds a function from the slot's own pointer type; a few
 * that write results through pointers or answer something other than 1 are written by hand. They
 * all add to one shared counter, which can be read at any time. No slot depends on an earlier
 * call.
 */
#include "gfx/null_renderer.h"

#include <atomic>
#include <cstring>

namespace
{
// Atomic, so calls from several threads are all counted; nothing sets it back to zero.
std::atomic<unsigned long> sCalls{0};
constexpr int kWidth = 800, kHeight = 600;
std::uint8_t sStatistics[64] = {};

// Every slot's shape, each answering success.
template <typename R, typename... A>
struct Accept;
// Only int results have a body. A slot returning another type fails to compile through the macro,
// so the statistics slot has its own function.
template <typename... A>
struct Accept<int, A...>
{
    static int Call(A...)
    {
        ++sCalls;
        return 1;
    }
};

template <typename F>
struct SlotOf;
template <typename R, typename... A>
struct SlotOf<R (*)(A...)>
{
    static constexpr R (*fn)(A...) = &Accept<R, A...>::Call;
};
#define MX_NULL_SLOT(name) SlotOf<decltype(RendererFunctionTable::name)>::fn

void* sStats()
{
    ++sCalls;
    return sStatistics;
}

int sScreenSize(int* width, int* height)
{
    ++sCalls;
    if (width)
        *width = kWidth;
    if (height)
        *height = kHeight;
    return 1;
}

// A non-null buffer must hold 800 x 600 x 3 = 1,440,000 bytes, the size sScreenSize reports at
// three bytes a pixel.
int sReadPixels(std::uint8_t* rgb)
{
    ++sCalls;
    if (rgb)
        std::memset(rgb, 0, static_cast<std::size_t>(kWidth) * kHeight * 3);
    return 1;
}

// Drops the 16.16 fraction: 0x00058000 (5.5) gives 5, and -0x8000 (-0.5) gives -1. The height has
// no effect.
int sProject(std::int32_t mapX, std::int32_t mapY, std::int32_t, int* sx, int* sy)
{
    ++sCalls;
    if (sx)
        *sx = mapX >> 16;
    if (sy)
        *sy = mapY >> 16;
    return 1;
}

// Adds nothing to the counter itself, since sProject already counts the call.
int sProjectHeight(std::int32_t mapX, std::int32_t mapY, std::int32_t height, int* sx, int* sy, int)
{
    return sProject(mapX, mapY, height, sx, sy);
}

// The usual answer of 1 would tell a caller that a cutscene is still running.
int sCutscenePlaying()
{
    ++sCalls;
    return 0;
}

// Entries are matched by position, so they must keep the slot order of RendererFunctionTable. Many
// slots share a signature, and two of those swapped would still compile.
const RendererFunctionTable kTable = {
    MX_NULL_SLOT(GFXDetect),
    MX_NULL_SLOT(GFXInit),
    MX_NULL_SLOT(GFXClose),
    MX_NULL_SLOT(GFXCreateSurface),
    MX_NULL_SLOT(GFXCloseSurface),
    MX_NULL_SLOT(GFXSetWindowMode),
    MX_NULL_SLOT(GFXBeginScene),
    MX_NULL_SLOT(GFXEndScene),
    MX_NULL_SLOT(GFXPresent),
    MX_NULL_SLOT(GFXSwapContext),
    sReadPixels,
    MX_NULL_SLOT(GFXTranslateEventPoint),
    MX_NULL_SLOT(GFXGlobalToView),
    MX_NULL_SLOT(GFXViewToGlobal),
    MX_NULL_SLOT(GFXIsNonZero),
    MX_NULL_SLOT(GFXSetOption),
    MX_NULL_SLOT(GFXPrepareCutscene),
    MX_NULL_SLOT(GFXPlayCutscene),
    sCutscenePlaying,
    MX_NULL_SLOT(GFXOpenVideo),
    MX_NULL_SLOT(GFXDrawVideo),
    MX_NULL_SLOT(GFXCloseVideo),
    sStats,
    sScreenSize,
    MX_NULL_SLOT(GFXSetScaleFactor),
    MX_NULL_SLOT(GFXSetGamma),
    MX_NULL_SLOT(GFXCanSetGamma),
    MX_NULL_SLOT(GFXSetViewCenter),
    sProject,
    sProjectHeight,
    MX_NULL_SLOT(GFXResetHeightScale),
    MX_NULL_SLOT(GFXSetPalette),
    MX_NULL_SLOT(GFXSetPaletteTable),
    MX_NULL_SLOT(GFXSetAmbientColor),
    MX_NULL_SLOT(GFXDrawTile),
    MX_NULL_SLOT(GFXDrawImagePerspective),
    MX_NULL_SLOT(GFXDrawImage),
    MX_NULL_SLOT(GFXDrawImageColored),
    MX_NULL_SLOT(GFXDrawImageRows),
    MX_NULL_SLOT(GFXDrawShadow),
    MX_NULL_SLOT(GFXDrawImageSolidColor),
    MX_NULL_SLOT(GFXDrawImageCropped),
    MX_NULL_SLOT(GFXDrawLitTile),
    MX_NULL_SLOT(GFXDrawLitTileAlpha),
    MX_NULL_SLOT(GFXDrawLitTileEx),
    MX_NULL_SLOT(GFXDrawRectOutline),
    MX_NULL_SLOT(GFXDrawRectOutlineClipped),
    MX_NULL_SLOT(GFXFillRectRecord),
    MX_NULL_SLOT(GFXDrawPoint),
    MX_NULL_SLOT(GFXFillRect),
    MX_NULL_SLOT(GFXFillRectAlpha),
    MX_NULL_SLOT(GFXDrawLine),
    MX_NULL_SLOT(GFXClearScreen),
    MX_NULL_SLOT(GFXDrawDebugText),
    MX_NULL_SLOT(GFXApplyLightMap),
    MX_NULL_SLOT(GFXReserved55),
    MX_NULL_SLOT(GFXReleaseTextures),
};
#undef MX_NULL_SLOT
} // namespace

const RendererFunctionTable* NullRendererGetFunctionTable() { return &kTable; }
unsigned long NullRendererCallCount() { return sCalls.load(); }
