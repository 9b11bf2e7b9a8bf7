// Cel frames drawn as textured quads: a frame's 8-bit image becomes a texture through the
// texture manager, its id cached in the frame's render block, drawn with a tint and a draw
// mode. Frames come in through a frame source; the default one is the sprite cache.
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"
#include "gfx/texture_manager.h"

struct CelFile;

inline constexpr int kRenderBlockEntries = 5;
inline constexpr int kMaxFrameSide = 256;
inline constexpr int kFrameBufferBytes = 65536;

// Texture variants, the entry of the render block each is cached in.
inline constexpr int kSpritePlain = 1;
inline constexpr int kSpriteRemapped = 2;
inline constexpr int kSpriteOutline = 3;
inline constexpr int kSpriteAnyPlain = 4; // the plain entry, whatever its colour map

// A frame as the renderer draws it and the frame's render block (five entries, zeroed by its
// owner) where texture ids are cached. Its image is either `pixels` (8-bit indexes, rows top
// first) or, when `request` is set, the run-length frame the request names (its frameOut).
struct GfxIndexedFrame
{
    std::int32_t width, height;
    std::int32_t offsetX, offsetY; // the frame's bottom-left corner relative to the draw point
    const std::uint8_t* pixels;
    RenderBlockEntry* renderBlock;
    const DrawRequest* request;
};
using GfxFrameSource = bool (*)(DrawRequest* request, GfxIndexedFrame* frame);
// Null restores the sprite cache.
void OpenGLSetFrameSource(GfxFrameSource source);
// The sprite cache as a frame source: the request's frame, loaded (and its group decoded) now.
bool OglSpriteCacheFrameSource(DrawRequest* request, GfxIndexedFrame* frame);

void oglSpriteInit();
void oglSpriteShutdown();
// The cel code calls this before it frees a frame, so its textures go with it.
void oglSpriteEvictFrameTextures(RenderBlockEntry* renderBlock);

int OpenGLDrawImagePerspective(DrawRequest* req, std::int32_t mapX, std::int32_t mapY, std::uint32_t tint,
                               int drawMode, int viewSide, const std::uint8_t* colourMap);
int OpenGLDrawImage(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode,
                    const std::uint8_t* colourMap);
int OpenGLDrawImageColored(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode, int colourIndex);
// Glyphs of one cel in one draw: the cel's frames sit in one sheet texture made on first use
// (and again when the palette or a frame changes), each drawn with the quad and texels of its
// own frame texture, so the pixels are those of one OpenGLDrawImageColored per glyph. Frames
// the sheet cannot hold, and renderers the sheet does not suit, are drawn one by one.
int OpenGLDrawGlyphRun(CelFile* cel, const GfxGlyph* glyphs, int count, int drawMode);
int OpenGLDrawImageRows(DrawRequest* req, int x, int y, int skippedRows, int rowCount, int drawMode);
int OpenGLDrawShadow(DrawRequest* req, int x, int y);
int OpenGLDrawImageSolidColor(DrawRequest* req, int x, int y, int colourIndex);
int OpenGLDrawImageCropped(DrawRequest* req, int x, int y, const GfxCropRect* crop, int drawMode);
