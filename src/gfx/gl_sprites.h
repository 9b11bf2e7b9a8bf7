// Cel frames drawn as textured quads: a frame's 8-bit image becomes a texture through the
// texture manager, its id cached in the frame's render block, drawn with a tint and a draw
// mode. The sprite cache hands frames in through a frame source.
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"
#include "gfx/texture_manager.h"

inline constexpr int kRenderBlockEntries = 5;
inline constexpr int kMaxFrameSide = 256;
inline constexpr int kFrameBufferBytes = 65536;

// A frame as the renderer draws it: 8-bit palette indexes, rows top first, and the frame's
// render block (five entries, zeroed by its owner) where texture ids are cached.
struct GfxIndexedFrame
{
    std::int32_t width, height;
    std::int32_t offsetX, offsetY; // the frame's bottom-left corner relative to the draw point
    const std::uint8_t* pixels;
    RenderBlockEntry* renderBlock;
};
using GfxFrameSource = bool (*)(DrawRequest* request, GfxIndexedFrame* frame);
void OpenGLSetFrameSource(GfxFrameSource source);

void oglSpriteInit();
void oglSpriteShutdown();
// The cel code calls this before it frees a frame, so its textures go with it.
void oglSpriteEvictFrameTextures(RenderBlockEntry* renderBlock);

int OpenGLDrawImage(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode, const std::uint8_t* colourMap);
