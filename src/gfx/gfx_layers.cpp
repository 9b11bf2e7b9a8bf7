// The front's offscreen layers: the OpenGL renderer's when it is the one open.
#include "gfx/gfx_layers.h"

#include "gfx/gfx_front.h"
#include "gfx/gl/gl_layers.h"
#include "gfx/gl_renderer.h"

namespace
{
// Tested afresh on each call by comparing table addresses, so layer calls turn into no-ops, 0 or
// false as soon as another renderer, or none, is open.
bool sOpenGL() { return VrGfxGetRenderer() && VrGfxGetRenderer() == OpenGLGetFunctionTable(); }
} // namespace

std::uint32_t VrGfxLayerCreate(int width, int height) { return sOpenGL() ? OpenGLLayerCreate(width, height) : 0; }

void VrGfxLayerFree(std::uint32_t layer)
{
    if (sOpenGL())
        OpenGLLayerFree(layer);
}

bool VrGfxLayerIsCurrent(std::uint32_t layer) { return sOpenGL() && OpenGLLayerIsCurrent(layer); }

bool VrGfxLayerBegin(std::uint32_t layer) { return sOpenGL() && OpenGLLayerBegin(layer); }

// Call it only after a begin that returned true: after a refused nested begin it would end the
// outer layer.
void VrGfxLayerEnd()
{
    if (sOpenGL())
        OpenGLLayerEnd();
}

int VrGfxLayerDraw(std::uint32_t layer, int x, int y) { return sOpenGL() ? OpenGLLayerDraw(layer, x, y) : 0; }
