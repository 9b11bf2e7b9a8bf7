// Banner pictures: a 468 x 60 PCX picture with 8 bits per pixel, shown by the
// UI library's video control, kept as two 256 x 64 textures. This unit builds
// the texels; the renderer's host uploads them and draws the two quads.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr DWORD BANNER_WIDTH = 468;
inline constexpr DWORD BANNER_HEIGHT = 60;
inline constexpr DWORD BANNER_STAGING_PITCH = 512;
inline constexpr DWORD BANNER_STAGING_ROWS = 64;
inline constexpr DWORD BANNER_TEXTURE_WIDTH = 256;
inline constexpr DWORD BANNER_TEXTURE_HEIGHT = 64;
inline constexpr DWORD BANNER_TEXEL_BYTES = BANNER_TEXTURE_WIDTH * BANNER_TEXTURE_HEIGHT * 4;

struct VideoRecord
{
    DWORD stream; // a playing video stream; this renderer never sets one
    char kind;    // 'p' picture, 's' video stream, 0 closed
    LONG x;       // left edge on the screen
    LONG y;       // bottom edge on the screen
};

// One textured quad in screen coordinates, y growing downward.
struct BannerQuad
{
    int texture;
    float x0, x1, y0, y1;
    float s0, s1, t0, t1;
};

struct BannerHost
{
    // Loads 256 x 64 RGBA texels (red first) into texture 0 or 1.
    void (*upload)(int texture, const BYTE* texels, bool linear);
    // Draws textured, without blending, in white.
    void (*draw)(const BannerQuad* quads, int count);
};

void BannerSetHost(const BannerHost* host);
BOOL OglSmackInit();
void OglSmackFree();
void GFXOpenVideo(const char* fileName, VideoRecord* record, char kind);
void GFXDrawVideo(const VideoRecord* record);
void GFXCloseVideo(VideoRecord* record);
// The texels of texture 0 or 1 as they were last built; null while the banner state does not exist.
const BYTE* BannerTexels(int texture);
// The two quads of a picture record at its place.
void BannerQuads(const VideoRecord& record, BannerQuad quads[2]);
