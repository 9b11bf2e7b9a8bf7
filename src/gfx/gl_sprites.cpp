// Frame textures and the plain sprite draw. Each frame variant is expanded and uploaded
// once and reused until its colour map changes or the texture is evicted.
#include "gfx/gl_sprites.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "gfx/gl_state.h"
#include "platform/process.h"

namespace
{
// The source is null until OpenGLSetFrameSource installs one, and OpenGLDrawImage draws nothing
// before that. The buffer is scratch space shared by all frames, so only one texture can be built
// at a time.
struct SpriteState
{
    GfxFrameSource source;
    std::vector<std::uint8_t> frameBuffer; // empty outside init and shutdown
};
SpriteState sSprites{nullptr, {}};

// Gathers one draw's data: the source fills frame, sTextureSize the texture size, and
// OpenGLDrawImage the coordinates as fractions of the texture.
struct SpriteDrawInfo
{
    GfxIndexedFrame frame;
    int texWidth, texHeight;
    float s0, s1, t0, t1;
};

// Smallest power of two not below v: 33 gives 64, 64 stays 64, and 0 gives 1.
int sPow2(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

void sTextureSize(SpriteDrawInfo* info)
{
    // AGP textures are square with a side of at least 16. A 40 x 20 frame gets 64 x 64 here and 64
    // x 32 in the other branch.
    if (gAGPTextures)
    {
        int side = 16, m = info->frame.width > info->frame.height ? info->frame.width : info->frame.height;
        while (side < m)
            side *= 2;
        info->texWidth = info->texHeight = side;
    }
    else
    {
        info->texWidth = sPow2(info->frame.width);
        info->texHeight = sPow2(info->frame.height);
    }
}

// Modes 0 to 2 share a blend and differ in alpha, about a quarter, a half and three quarters. Mode
// 6 and unknown values take the default, the same blend at full alpha.
void sDrawModeBlend(int mode, int* blend, int* alpha)
{
    *alpha = 255;
    switch (mode)
    {
    case 0: *blend = 4; *alpha = 64; break;
    case 1: *blend = 4; *alpha = 128; break;
    case 2: *blend = 4; *alpha = 192; break;
    case 3: *blend = 2; break;
    case 4: *blend = 3; break;
    case 5: *blend = 1; break;
    case 7: *blend = 1; break;
    default: *blend = 4; break;
    }
}

// Binds the texture of a variant (1 plain, 2 remapped), making it when missing or stale.
bool sBindFrameTexture(SpriteDrawInfo* info, const std::uint8_t* colourMap, int variant)
{
    CVrTextures* tm = gOgl.textureManager;
    RenderBlockEntry& e = info->frame.renderBlock[variant];
    // The class is worked out once and kept in the entry. Both sides must fit: 32 x 33 is class 2.
    // A frame larger than kMaxFrameSide keeps 0 and is refused below.
    if (e.sizeClass == 0)
    {
        const int w = info->frame.width, h = info->frame.height;
        if (w <= 32 && h <= 32)
            e.sizeClass = 3;
        else if (w <= 128 && h <= 128)
            e.sizeClass = 2;
        else if (w <= kMaxFrameSide && h <= kMaxFrameSide)
            e.sizeClass = 1;
    }
    if (e.sizeClass == 0 || !tm)
        return false;
    // The tag is the address of the colour map, so a cached texture is matched by pointer and not
    // by the table's contents.
    const auto tag = reinterpret_cast<std::uintptr_t>(colourMap);
    // An id that names no live texture of ours is stale: the texture is made again.
    if (e.textureId != 0 && !tm->IsLive(e.textureId))
        e.textureId = 0;
    if (e.textureId != 0)
    {
        if (tm->Slot(e.textureId).ownerTag == tag)
        {
            tm->UseTexture(e.textureId);
            return true;
        }
        tm->FreeTexture(e.textureId);
        e.textureId = 0;
    }
    const int pitch = (info->texWidth + 3) & ~3;
    const int texels = pitch * info->texHeight;
    // The scratch buffer exists only between oglSpriteInit and oglSpriteShutdown.
    MX_CHECK(texels <= kFrameBufferBytes && !sSprites.frameBuffer.empty());
    std::uint8_t* buf = sSprites.frameBuffer.data();
    // Clears what the last frame left, so the padding around a smaller frame is index 0.
    std::memset(buf, 0, static_cast<std::size_t>(texels));
    // The frame's left column is column 0 and its bottom row the buffer's last row.
    const int firstRow = info->texHeight - info->frame.height;
    for (int r = 0; r < info->frame.height; ++r)
    {
        const std::uint8_t* src = info->frame.pixels + static_cast<std::size_t>(r) * info->frame.width;
        std::uint8_t* dst = buf + static_cast<std::size_t>(firstRow + r) * pitch;
        if (colourMap)
            for (int x = 0; x < info->frame.width; ++x)
                dst[x] = colourMap[src[x]];
        else
            std::memcpy(dst, src, static_cast<std::size_t>(info->frame.width));
    }
    // Index 0 skips the remap table, so padding and transparent pixels stay 0.
    if (variant == 2)
        if (const std::uint8_t* remap = OglPaletteTable(kPaletteRemapPointer))
            for (int i = 0; i < texels; ++i)
                if (buf[i])
                    buf[i] = remap[buf[i]];
    tm->AllocTexture(buf, pitch, info->texHeight, kTextureOwnerFrame, info->frame.renderBlock,
                     static_cast<std::uint32_t>(variant), tag);
    OglSetTextureFilter(1);
    // The id is read from the entry again: AllocTexture was given the block and the variant, and
    // e.textureId was 0 until then.
    tm->UseTexture(e.textureId);
    return true;
}

// The tint holds the light level in its low byte, then red, green and blue; alpha comes separately
// from the draw mode.
void sDrawQuad(const SpriteDrawInfo& info, int x, int y, std::uint32_t tint, int alpha)
{
    OglSetTextureMode(1);
    const std::uint8_t level = static_cast<std::uint8_t>(tint), r = static_cast<std::uint8_t>(tint >> 8),
                       g = static_cast<std::uint8_t>(tint >> 16), b = static_cast<std::uint8_t>(tint >> 24);
    glColor4ub(OglLight(level, r), OglLight(level, g), OglLight(level, b), static_cast<GLubyte>(alpha));
    const std::int32_t left = OglWrapAdd(x, info.frame.offsetX);
    // y plus the offset is the picture's bottom edge. With a bottom of 200 and a 64 row texture
    // the quad starts at 136, and a 40 row frame shows from 160 down.
    const std::int32_t top = OglWrapSub(OglWrapAdd(y, info.frame.offsetY), info.texHeight);
    const std::int32_t right = OglWrapAdd(left, info.texWidth), bottom = OglWrapAdd(top, info.texHeight);
    float s0 = info.s0, s1 = info.s1, t0 = info.t0, t1 = info.t1;
    // Rectangle textures are addressed in texels, so s1 = 1 on a 64 wide texture becomes 64.
    if (gRectTextures)
    {
        s0 *= info.texWidth;
        s1 *= info.texWidth;
        t0 *= info.texHeight;
        t1 *= info.texHeight;
    }
    // Texture row 0 is the image's top row; t grows downward with the image.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(s0, t0);
    glVertex2f(static_cast<float>(left), OglFlipY(top));
    glTexCoord2f(s0, t1);
    glVertex2f(static_cast<float>(left), OglFlipY(bottom));
    glTexCoord2f(s1, t1);
    glVertex2f(static_cast<float>(right), OglFlipY(bottom));
    glTexCoord2f(s1, t0);
    glVertex2f(static_cast<float>(right), OglFlipY(top));
    glEnd();
}
} // namespace

void OpenGLSetFrameSource(GfxFrameSource source) { sSprites.source = source; }

// The buffer must be empty here, so each init needs a shutdown before the next one.
void oglSpriteInit()
{
    MX_CHECK(sSprites.frameBuffer.empty());
    sSprites.frameBuffer.assign(kFrameBufferBytes, 0);
}

void oglSpriteShutdown() { sSprites.frameBuffer = {}; }

// Needs a full block of kRenderBlockEntries entries. The ids are not cleared here;
// sBindFrameTexture finds them stale through IsLive and makes the texture again.
void oglSpriteEvictFrameTextures(RenderBlockEntry* block)
{
    if (!gOgl.textureManager)
        return;
    for (int i = 0; i < kRenderBlockEntries; ++i)
        if (block[i].sizeClass > 0 && block[i].textureId > 0)
            gOgl.textureManager->FreeTexture(block[i].textureId);
}

// Returns 0 when there is no frame or it lies off the screen, and 1 otherwise, even if no texture
// could be bound and nothing was drawn.
int OpenGLDrawImage(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode, const std::uint8_t* colourMap)
{
    SpriteDrawInfo info{};
    if (!sSprites.source || !sSprites.source(req, &info.frame) || !info.frame.pixels || !info.frame.renderBlock)
        return 0;
    const GfxIndexedFrame& f = info.frame;
    const std::int32_t left = OglWrapAdd(x, f.offsetX), bottom = OglWrapAdd(y, f.offsetY);
    // Tests the frame's own size, not the padded texture's. With an offset of 0 and a 40 row frame
    // on a 480 high screen, y = 519 is still drawn and y = 520 is not.
    if (left > gOgl.screenWidth || OglWrapAdd(left, f.width) < 0 || bottom < 0 ||
        OglWrapSub(bottom, f.height) >= gOgl.screenHeight)
        return 0;
    // Must run before sBindFrameTexture, which lays out its buffer by the texture size.
    sTextureSize(&info);
    info.s0 = 0;
    info.s1 = 1;
    info.t0 = 0;
    info.t1 = 1;
    int blend = 4, alpha = 255;
    sDrawModeBlend(drawMode, &blend, &alpha);
    if (!sBindFrameTexture(&info, colourMap, drawMode == 7 ? 2 : 1))
        return 1;
    OglSetBlendMode(blend);
    sDrawQuad(info, x, y, tint, alpha);
    return 1;
}
