// Offscreen layers of the OpenGL renderer: a framebuffer object over a texture of the layer's
// size that the usual draws go into, shown later as one textured quad. The layer keeps its
// own alpha (premultiplied), so a layer drawn over a picture gives what the same draws made
// straight onto that picture give.
#pragma once

#include <cstdint>

// 0 when the context has no framebuffer objects or the texture manager does not suit.
std::uint32_t OpenGLLayerCreate(int width, int height);
void OpenGLLayerFree(std::uint32_t layer);
bool OpenGLLayerIsCurrent(std::uint32_t layer);
bool OpenGLLayerBegin(std::uint32_t layer);
void OpenGLLayerEnd();
int OpenGLLayerDraw(std::uint32_t layer, int x, int y);
// The context goes: every layer is forgotten (its GL names go with the context).
void oglLayersShutdown();
