// The OpenGL renderer's state record and the state switches every drawing unit shares:
// the texture mode, the blend mode and the texture filter, each cached for the scene.
#include "gfx/gl/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

// Zero-initialised, so both mode caches start at 0, which matches no real mode, and the first
// switch reaches GL.
OglRendererState gOgl{};
int gAGPTextures = 0;
int gRectTextures = 0;
void (*gOglLayerAlphaBlend)() = nullptr;

namespace
{
struct OglPaletteState
{
    GfxPaletteHandleResolver resolver;
};
OglPaletteState sOglPalette{nullptr};

struct LightTable
{
    std::uint8_t t[256][256];
    LightTable()
    {
        // The division truncates: 128 * 128 / 255 gives 64, while a factor of 255 leaves the other
        // one unchanged.
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                t[a][b] = static_cast<std::uint8_t>(a * b / 255);
    }
};
const LightTable sLightTable;
} // namespace

void OpenGLSetPaletteHandleResolver(GfxPaletteHandleResolver resolver) { sOglPalette.resolver = resolver; }

const std::uint8_t* OglPaletteTable(int which)
{
    if (!gOgl.paletteRecordSet || !sOglPalette.resolver || which < 0 || which >= 72)
        return nullptr;
    std::uint32_t handle = 0;
    // Each handle is four bytes of a plain byte array, so it is copied out and not read through a
    // cast pointer; entry 70 starts at byte 280.
    std::memcpy(&handle, gOgl.paletteRecord + which * 4, 4);
    return handle ? sOglPalette.resolver(handle) : nullptr;
}

void OglSetTextureMode(int mode)
{
    if (mode == gOgl.textureModeCache)
        return;
    if (mode == 1)
    {
        if (gRectTextures)
            glEnable(GL_TEXTURE_RECTANGLE);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_ALPHA_TEST);
    }
    else if (mode == 2)
    {
        if (gRectTextures)
            glDisable(GL_TEXTURE_RECTANGLE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
    }
    gOgl.textureModeCache = mode;
}

void OglSetBlendMode(int mode)
{
    // A cache of 0 stands for an unknown GL state, so the switch runs then.
    if (gOgl.blendModeCache != 0 && gOgl.blendModeCache == mode)
        return;
    switch (mode)
    {
    case 1:
        glDisable(GL_BLEND);
        break;
    case 2:
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
        break;
    case 3:
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glEnable(GL_BLEND);
        break;
    case 4:
        // The hook stands in for glBlendFunc only; blending is enabled either way. While 4 is
        // cached the early return skips this, so a newly set hook takes effect only after the
        // cache changes.
        if (gOglLayerAlphaBlend)
            gOglLayerAlphaBlend();
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        break;
    default:
        break;
    }
    gOgl.blendModeCache = mode;
}

void OglSetTextureFilter(int mode)
{
    GLint filter = mode == 1 ? GL_NEAREST : (mode == 2 ? GL_LINEAR : 0);
    // An unknown mode leaves the filter as it is. GL keeps filters per texture object, so the
    // texture has to be bound first.
    if (!filter)
        return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

std::uint8_t OglLight(std::uint8_t a, std::uint8_t b) { return sLightTable.t[a][b]; }
