// Offscreen layers over framebuffer objects. Colour is kept premultiplied by coverage: while
// a layer is drawn into, alpha blending adds to its alpha as well, and the layer is shown with
// (one, one minus alpha), so opaque texels land exactly and blended ones within rounding.
#include "gfx/gl/gl_layers.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstring>
#include <vector>

#include "gfx/gl/gl_perspective.h"
#include "gfx/gl/gl_state.h"

namespace
{
struct GlLayer
{
    std::uint32_t id;
    int width, height;
    GLuint fbo, texture;
    bool drawn;
    bool blended; // some draw blended into it: its alpha holds more than 0 and 1
    std::uint32_t palette32[256];
    std::uint16_t palette16[256];
    int perspectiveOn;
    std::int32_t heightScale;
};

struct SavedTarget
{
    GLint viewport[4];
    GLint framebuffer;
    GLfloat clear[4];
    std::int32_t screenWidth, screenHeight;
};

struct LayerState
{
    bool loaded = false;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blendFuncSeparate = nullptr;
    std::vector<GlLayer> layers;
    std::uint32_t lastId = 0;
    GlLayer* active = nullptr;
    SavedTarget saved{};
};
LayerState sLayers;

// A layer is never larger than this on a side: the screen and a margin fit many times over.
constexpr int kLayerMaxSide = 4096;

template <typename F>
void sLoad(F* fn, const char* name)
{
    *fn = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

bool sReady()
{
    if (!sLayers.loaded)
    {
        sLayers.loaded = true;
        sLoad(&sLayers.genFramebuffers, "glGenFramebuffers");
        sLoad(&sLayers.deleteFramebuffers, "glDeleteFramebuffers");
        sLoad(&sLayers.bindFramebuffer, "glBindFramebuffer");
        sLoad(&sLayers.framebufferTexture2D, "glFramebufferTexture2D");
        sLoad(&sLayers.checkFramebufferStatus, "glCheckFramebufferStatus");
        sLoad(&sLayers.blendFuncSeparate, "glBlendFuncSeparate");
    }
    return sLayers.genFramebuffers && sLayers.deleteFramebuffers && sLayers.bindFramebuffer &&
           sLayers.framebufferTexture2D && sLayers.checkFramebufferStatus && sLayers.blendFuncSeparate;
}

GlLayer* sFind(std::uint32_t id)
{
    for (GlLayer& l : sLayers.layers)
        if (id != 0 && l.id == id)
            return &l;
    return nullptr;
}

void sDelete(GlLayer& l)
{
    if (l.fbo)
        sLayers.deleteFramebuffers(1, &l.fbo);
    if (l.texture)
        glDeleteTextures(1, &l.texture);
    l.fbo = l.texture = 0;
}

// Eight bits a channel: half floats would spare blended layers their rounding, at twice the
// time on the software rasteriser.
bool sAttach(GlLayer& l, GLint format, GLenum type)
{
    glBindTexture(GL_TEXTURE_2D, l.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, l.width, l.height, 0, GL_RGBA, type, nullptr);
    sLayers.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.texture, 0);
    return sLayers.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void sLayerAlphaBlend()
{
    if (sLayers.active)
        sLayers.active->blended = true;
    sLayers.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
} // namespace

std::uint32_t OpenGLLayerCreate(int width, int height)
{
    // The sheets' rule: rectangle textures would outrank ours while both are on.
    if (width <= 0 || height <= 0 || width > kLayerMaxSide || height > kLayerMaxSide || gAGPTextures ||
        gRectTextures || !gOgl.textureManager || sLayers.active || !sReady())
        return 0;
    GlLayer l{};
    l.id = ++sLayers.lastId;
    l.width = width;
    l.height = height;
    glGenTextures(1, &l.texture);
    sLayers.genFramebuffers(1, &l.fbo);
    if (!l.texture || !l.fbo)
    {
        sDelete(l);
        return 0;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    sLayers.bindFramebuffer(GL_FRAMEBUFFER, l.fbo);
    glBindTexture(GL_TEXTURE_2D, l.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const bool complete = sAttach(l, GL_RGBA8, GL_UNSIGNED_BYTE);
    sLayers.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The texture manager's idea of the bound texture is only a hint it rebinds past.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete)
    {
        sDelete(l);
        return 0;
    }
    sLayers.layers.push_back(l);
    return l.id;
}

void OpenGLLayerFree(std::uint32_t id)
{
    for (std::size_t i = 0; i < sLayers.layers.size(); ++i)
        if (sLayers.layers[i].id == id && &sLayers.layers[i] != sLayers.active)
        {
            sDelete(sLayers.layers[i]);
            sLayers.layers.erase(sLayers.layers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

bool OpenGLLayerIsCurrent(std::uint32_t id)
{
    const GlLayer* l = sFind(id);
    return l && l->drawn && l != sLayers.active &&
           std::memcmp(l->palette32, gOgl.palette32, sizeof l->palette32) == 0 &&
           std::memcmp(l->palette16, gOgl.palette16, sizeof l->palette16) == 0 &&
           l->perspectiveOn == oglPerspectiveIsOn() && l->heightScale == oglPerspectiveHeightScale();
}

bool OpenGLLayerBegin(std::uint32_t id)
{
    GlLayer* l = sFind(id);
    if (!l || sLayers.active)
        return false;
    SavedTarget& s = sLayers.saved;
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
    s.screenWidth = gOgl.screenWidth;
    s.screenHeight = gOgl.screenHeight;
    sLayers.bindFramebuffer(GL_FRAMEBUFFER, l->fbo);
    glViewport(0, 0, l->width, l->height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, l->width, 0, l->height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // The drawing code culls and flips by the screen's size: the layer is its screen now.
    gOgl.screenWidth = l->width;
    gOgl.screenHeight = l->height;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(s.clear[0], s.clear[1], s.clear[2], s.clear[3]);
    gOglLayerAlphaBlend = sLayerAlphaBlend;
    gOgl.blendModeCache = 0;
    l->drawn = l->blended = false;
    sLayers.active = l;
    return true;
}

void OpenGLLayerEnd()
{
    GlLayer* l = sLayers.active;
    if (!l)
        return;
    const SavedTarget& s = sLayers.saved;
    sLayers.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.framebuffer));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    gOgl.screenWidth = s.screenWidth;
    gOgl.screenHeight = s.screenHeight;
    gOglLayerAlphaBlend = nullptr;
    gOgl.blendModeCache = 0;
    std::memcpy(l->palette32, gOgl.palette32, sizeof l->palette32);
    std::memcpy(l->palette16, gOgl.palette16, sizeof l->palette16);
    l->perspectiveOn = oglPerspectiveIsOn();
    l->heightScale = oglPerspectiveHeightScale();
    l->drawn = true;
    sLayers.active = nullptr;
}

int OpenGLLayerDraw(std::uint32_t id, int x, int y)
{
    if (!OpenGLLayerIsCurrent(id))
        return 0;
    const GlLayer* l = sFind(id);
    OglSetTextureMode(1);
    glBindTexture(GL_TEXTURE_2D, l->texture);
    // A layer of opaque draws alone holds alpha 0 or 1: the alpha test does the blend's work.
    // Otherwise none of the four blend modes; the cache is left to set the next one afresh.
    if (l->blended)
    {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        gOgl.blendModeCache = 0;
    }
    else
        OglSetBlendMode(1);
    glColor4ub(255, 255, 255, 255);
    const float left = static_cast<float>(x), right = static_cast<float>(OglWrapAdd(x, l->width));
    const float top = OglFlipY(y), bottom = OglFlipY(OglWrapAdd(y, l->height));
    // The layer's row 0 is its bottom: it was drawn in the same flipped projection.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, 1);
    glVertex2f(left, top);
    glTexCoord2f(0, 0);
    glVertex2f(left, bottom);
    glTexCoord2f(1, 0);
    glVertex2f(right, bottom);
    glTexCoord2f(1, 1);
    glVertex2f(right, top);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    return 1;
}

void oglLayersShutdown()
{
    if (sLayers.active)
        OpenGLLayerEnd();
    for (GlLayer& l : sLayers.layers)
        sDelete(l);
    sLayers.layers.clear();
    // Another context may give other entry points.
    sLayers.loaded = false;
}
