// The OpenGL renderer's one state record, read by the context layer and the drawing code.
// Main thread only (the thread that owns the GL context).
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"

class CVrTextures;

struct OglRendererState
{
    RenderState* renderState; // the front's record, kept from GFXInit to GFXClose
    std::int32_t screenWidth, screenHeight;
    std::int32_t inScene;
    std::int32_t suspended;
    std::int32_t textureModeCache; // 0: none yet this scene
    std::int32_t blendModeCache;
    std::uint8_t cutscenePlaying;
    std::uint8_t ambient[3];
    std::uint32_t palette32[256]; // alpha << 24 | blue << 16 | green << 8 | red; 0 for black
    std::uint16_t palette16[256]; // 1-5-5-5; 0 for black
    std::uint8_t paletteRecord[288];
    bool paletteRecordSet;
    CVrTextures* textureManager;
};

extern OglRendererState gOgl;
// 1 while a texture manager of fixed size classes is in use, and while textures use
// the rectangle target (texture coordinates in texels).
extern int gAGPTextures;
extern int gRectTextures;

inline constexpr int kPaletteColoursPointer = 69; // 256 RGB triples of one-colour drawing
inline constexpr int kPaletteRemapPointer = 70;   // 256-byte index remap of the highlight variant

// The palette table holds 72 32-bit handles (its layout is fixed at 288 bytes); the palette
// loader that builds it resolves a handle to its table.
using GfxPaletteHandleResolver = const std::uint8_t* (*)(std::uint32_t handle);
void OpenGLSetPaletteHandleResolver(GfxPaletteHandleResolver resolver);
// Table number `which` of the current palette table, null when there is none.
const std::uint8_t* OglPaletteTable(int which);

// Texture modes: 1 textured (alpha test on), 2 untextured.
void OglSetTextureMode(int mode);
// Blend modes: 1 off, 2 additive, 3 multiply, 4 alpha.
void OglSetBlendMode(int mode);
// Set while an offscreen layer is drawn into: alpha blending then also keeps the layer's
// coverage (gfx/gl_layers.h).
extern void (*gOglLayerAlphaBlend)();
// Filters of the bound 2-D texture: 1 nearest, 2 linear.
void OglSetTextureFilter(int mode);
// The light table T[a][b] = a * b / 255 through which tints combine.
std::uint8_t OglLight(std::uint8_t a, std::uint8_t b);
// Screen coordinates add as the 32-bit values the drawing code was written for: wrapping, and
// defined here, since a point from outside may sit anywhere in the 32-bit range.
inline std::int32_t OglWrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t OglWrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// A y of the callers (downward) in the projection (upward).
inline float OglFlipY(std::int32_t y)
{
    return static_cast<float>(static_cast<std::int64_t>(gOgl.screenHeight) - y);
}
