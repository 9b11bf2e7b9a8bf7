// Tile blocks and lit tiles. Block positions and rows come from tile files, so every one is
// checked against the image it is decoded into and the bytes it is read from.
#include "gfx/gl/gl_tiles.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "gfx/gl/gl_perspective.h"
#include "gfx/gl/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/fatal.h"

namespace
{
// Tile and block records hold 16-bit signed texture ids.
constexpr std::int32_t kMaxTileTextureId = 32767;

struct TexCoord
{
    float s, t;
};

// The two images are scratch buffers, overwritten by each decode just before its upload. They are
// empty before oglBlocksInit and after oglBlocksShutdown, and the bind functions do nothing while
// they are.
struct TileState
{
    GfxTileLoader loader;
    std::vector<std::uint8_t> wallImage;  // 32 x 32
    std::vector<std::uint8_t> floorImage; // up to 256 x 128
    bool gridBuilt;
    TexCoord grid[kFloorGrid][kFloorGrid];
    bool templatesInTexels;
    TexCoord quad[4];
    TexCoord wallGrid[15];
    bool pointsScaled;
};
TileState sTiles{nullptr, {}, {}, false, {}, false, {}, {}, false};

struct DirPoint
{
    std::int32_t dx, dy, dz;
};
// Six points per direction along the wall's line: block column c spans points c and c + 1. dx and
// dy are small whole steps until sScalePoints multiplies them in place; dz is used as it stands.
// Direction 0 has all its points at the origin.
DirPoint sPoints[kTileDirections][kWallLights] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{0, 5, -40}, {0, 3, -56}, {0, 1, -72}, {0, -1, -88}, {0, -3, -104}, {0, -5, -120}},
    {{-5, 0, -120}, {-3, 0, -104}, {-1, 0, -88}, {1, 0, -72}, {3, 0, -56}, {5, 0, -40}},
    {{0, 5, -40}, {0, 3, -56}, {0, 1, -72}, {1, 0, -72}, {3, 0, -56}, {5, 0, -40}},
    {{-5, 0, -120}, {-3, 0, -104}, {-1, 0, -88}, {0, -1, -88}, {0, -3, -104}, {0, -5, -120}},
    {{0, 5, -40}, {0, 3, -56}, {0, 1, -72}, {1, 0, -72}, {3, 0, -56}, {5, 0, -40}},
    {{5, 10, 40}, {5, 8, 24}, {5, 6, 8}, {5, 4, -8}, {5, 2, -24}, {5, 0, -40}},
    {{0, 5, -40}, {2, 5, -24}, {4, 5, -8}, {6, 5, 8}, {8, 5, 24}, {10, 5, 40}},
    {{0, 5, -40}, {2, 5, -24}, {4, 5, -8}, {5, 4, -8}, {5, 2, -24}, {5, 0, -40}},
    {{5, 10, 40}, {5, 8, 24}, {5, 6, 8}, {6, 5, 8}, {8, 5, 24}, {10, 5, 40}},
};

// Indexes into the 15 grid points, five rows of three: A zigzags down the left and middle columns,
// B down the middle and right, so the two strips share the middle edge.
constexpr int kStripA[10] = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13};
constexpr int kStripB[10] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 14};

struct Rgb
{
    std::uint8_t r, g, b;
};
// A packed light holds the level in its low byte, then red, green and blue; the level scales each.
// Level 128 with red 255 gives 128.
Rgb sLit(std::uint32_t packed)
{
    const std::uint8_t level = static_cast<std::uint8_t>(packed);
    return {OglLight(level, static_cast<std::uint8_t>(packed >> 8)),
            OglLight(level, static_cast<std::uint8_t>(packed >> 16)),
            OglLight(level, static_cast<std::uint8_t>(packed >> 24))};
}

// Multiplies as unsigned so that a far-off coordinate wraps, where a signed overflow would be
// undefined.
std::int32_t sMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

void sTemplates()
{
    // Rectangle textures are addressed in texels, so a 32-wide block runs to 32; otherwise it runs
    // to 1. Wall grid point 7 (row 2, column 1) is then (16, 16) or (0.5, 0.5).
    const float k = gRectTextures ? 32.0f : 1.0f;
    sTiles.quad[0] = {0, 0};
    sTiles.quad[1] = {0, k};
    sTiles.quad[2] = {k, k};
    sTiles.quad[3] = {k, 0};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            sTiles.wallGrid[r * 3 + c] = {static_cast<float>(c) * 0.5f * k, static_cast<float>(r) * 0.25f * k};
    sTiles.templatesInTexels = gRectTextures != 0;
}

void sScalePoints()
{
    // The scaling is done in place, so a second pass would multiply by 65536 again.
    if (sTiles.pointsScaled)
        return;
    for (auto& dir : sPoints)
        for (DirPoint& p : dir)
        {
            p.dx *= 65536;
            p.dy *= 65536;
        }
    sTiles.pointsScaled = true;
}

void sBuildGrid()
{
    const bool texels = gAGPTextures && gRectTextures;
    const float W = texels ? 160.0f : 256.0f, H = texels ? 80.0f : 128.0f;
    // The diamond's 16 x 8 lattice pulled one texel inside along the edges and two at the
    // corners, so linear filtering never reads outside the diamond.
    for (int r = 0; r < kFloorGrid; ++r)
        for (int c = 0; c < kFloorGrid; ++c)
        {
            // d shifts s and e shifts t, both in texels. The first and last columns move inward
            // along both axes; the first and last rows then adjust that.
            int d = c == 0 ? 1 : (c == 5 ? -1 : 0), e;
            if (r == 0)
            {
                // e has to be taken from d before d changes. For the top corner (0, 0) d goes from
                // 1 to 0 and e becomes 2, giving texel (80, 2); for (0, 5) the result is (158,
                // 40).
                e = d + 1;
                d = d - 1;
            }
            else if (r == 5)
            {
                e = d - 1;
                d = d + 1;
            }
            else
                e = d;
            // A step in c goes 16 texels right and 8 down, a step in r 16 left and 8 down. The
            // last corner (5, 5) lands on (80, 78).
            float s = static_cast<float>(80 + d + 16 * (c - r)) / W, t = static_cast<float>(8 * (r + c) + e) / H;
            if (texels)
            {
                // Undoes the division, since the rectangle target takes texels.
                s *= W;
                t *= H;
            }
            sTiles.grid[r][c] = {s, t};
        }
    sTiles.gridBuilt = true;
}

// With a loader set, its answer alone decides; without one the tile must already hold its blocks.
// Callers read blocks and blockCount only after this succeeds.
bool sLoad(GfxTile* tile)
{
    if (!tile)
        return false;
    if (sTiles.loader)
        return sTiles.loader(tile);
    return tile->blockCount > 0 && tile->blocks;
}

// Run-length rows of (skip, count) pairs then count bytes; (0, 0) ends a row. The whole
// block stays within a 32-wide block of `rows` rows and its data.
bool sDecodeRle(const GfxTileBlock& b, std::uint8_t* image, int pitch, int rows, bool write)
{
    std::uint32_t at = 0;
    for (int r = 0; r < rows; ++r)
    {
        int column = 0;
        for (;;)
        {
            // The pair itself must fit in the data before either byte is read.
            if (at + 2 > b.dataLength)
                return false;
            const int skip = b.data[at], count = b.data[at + 1];
            at += 2;
            if (skip == 0 && count == 0)
                break;
            // Skipped pixels are not written and keep what the image held, which the callers have
            // cleared to 0. The pair (4, 8) fills columns 4 to 11 and leaves column at 12.
            column += skip;
            // Tested before the copy, so column never passes 32 on a row that goes on: a skip of
            // 30 with a count of 3 is refused.
            if (column + count > kTileBlockSide || at + static_cast<std::uint32_t>(count) > b.dataLength)
                return false;
            if (write)
                std::memcpy(image + static_cast<std::size_t>(r) * pitch + column, b.data + at,
                            static_cast<std::size_t>(count));
            at += static_cast<std::uint32_t>(count);
            column += count;
        }
    }
    return true;
}

// The rows are stored without padding, 256 bytes in all. Returns false as soon as the data runs
// short; with write off it only checks the length.
bool sDecodeDiamond(const GfxTileBlock& b, std::uint8_t* image, int pitch, bool write)
{
    std::uint32_t at = 0;
    for (int r = 0; r < kTileDiamondRows; ++r)
    {
        // Row widths grow by 4 up to 32 at row 7, then shrink again: row 0 has 4 pixels from
        // column 14, row 7 has 32 from column 0, row 8 has 28 from column 2.
        const int n = r <= 7 ? 4 * (r + 1) : 4 * (15 - r), start = r <= 7 ? 14 - 2 * r : 2 * (r - 7);
        if (at + static_cast<std::uint32_t>(n) > b.dataLength)
            return false;
        if (write)
            std::memcpy(image + static_cast<std::size_t>(r) * pitch + start, b.data + at,
                        static_cast<std::size_t>(n));
        at += static_cast<std::uint32_t>(n);
    }
    return true;
}

// Coordinates go through the mapping of the texture the manager has bound, so the bind must come
// before the first vertex. The colour is whatever glColor last set.
void sVertex(float x, float y, TexCoord tc)
{
    if (const CVrTextures* tm = gOgl.textureManager)
        glTexCoord2f(tm->BoundMapping().S(tc.s), tm->BoundMapping().T(tc.t));
    else
        glTexCoord2f(tc.s, tc.t);
    glVertex2f(x, y);
}

struct Limits
{
    std::int32_t left, right, bottom;
};
// Left and right bound a block's left edge, bottom its lower edge. The -32 keeps blocks that are
// partly past the left side, and 288 does the same for a view starting at 320. On an 800-wide
// screen, side 1 stops at 480.
Limits sFlatLimits(int viewSide)
{
    const std::int32_t w = gOgl.screenWidth;
    if (viewSide == 2)
        return {288, w, gOgl.screenHeight - 15};
    if (viewSide == 1)
        return {-32, w - 320, gOgl.screenHeight - 15};
    return {-32, w, gOgl.screenHeight - 15};
}

// One flat block: the left corners in one colour, the right ones in another.
bool sFlatBlock(GfxTileBlock& b, std::int32_t x, std::int32_t y, const Limits& lim, Rgb left, Rgb right, int alpha)
{
    // Positions wrap, and the culling below runs before the bind, so a block out of view costs no
    // decode or upload.
    const std::int32_t bx = OglWrapAdd(x, b.x);
    if (bx < lim.left || bx >= lim.right)
        return false;
    const std::int32_t top = OglWrapAdd(y, b.y), bottom = OglWrapAdd(top, kTileBlockSide);
    if (bottom < 0 || bottom >= lim.bottom)
        return false;
    oglBlocksBindWallBlock(&b);
    // The bind reports nothing itself; an id still 0 means there is no texture, and the block does
    // not count as drawn.
    if (!b.textureId)
        return false;
    const float l = static_cast<float>(bx), r = static_cast<float>(bx) + kTileBlockSide;
    const GLubyte a = static_cast<GLubyte>(alpha);
    // Corners run top left, bottom left, bottom right, top right, matching sTiles.quad. GL blends
    // the two colours across the width.
    glBegin(GL_TRIANGLE_FAN);
    glColor4ub(left.r, left.g, left.b, a);
    sVertex(l, OglFlipY(top), sTiles.quad[0]);
    sVertex(l, OglFlipY(bottom), sTiles.quad[1]);
    glColor4ub(right.r, right.g, right.b, a);
    sVertex(r, OglFlipY(bottom), sTiles.quad[2]);
    sVertex(r, OglFlipY(top), sTiles.quad[3]);
    glEnd();
    return true;
}

struct Projected
{
    float x, y; // y upward
};
struct PerspLimits
{
    float shift, left, right, bottom, top;
};
// Side views move points by 160 pixels, and these limits apply after the move. With a width of
// 800, side 1 accepts shifted x from 160 up to 640, which is 320 to 800 as projected. Since y runs
// upward, 47 leaves out the lowest rows of the screen.
PerspLimits sPerspLimits(int viewSide)
{
    const float w = static_cast<float>(gOgl.screenWidth), h = static_cast<float>(gOgl.screenHeight);
    const float shift = viewSide == 1 ? -160.0f : (viewSide == 2 ? 160.0f : 0.0f);
    if (viewSide == 1 || viewSide == 2)
        return {shift, 160.0f, w - 160.0f, 47.0f, h};
    return {shift, 0.0f, w, 47.0f, h};
}
Projected sProject(std::int32_t mx, std::int32_t my, std::int32_t z, float shift)
{
    int sx = 0, sy = 0;
    OpenGLProjectPoint(mx, my, z, &sx, &sy);
    // The projection gives y downward; the 64-bit subtraction keeps an extreme value from
    // overflowing before the flip.
    return {static_cast<float>(sx) + shift, static_cast<float>(static_cast<std::int64_t>(gOgl.screenHeight) - sy)};
}
bool sInside(const Projected& p, const PerspLimits& lim)
{
    return p.x >= lim.left && p.x < lim.right && p.y >= lim.bottom && p.y < lim.top;
}

void sDrawWallGrid(const Projected* pts, const Rgb* colours, int alpha)
{
    const GLubyte a = static_cast<GLubyte>(alpha);
    for (const int* strip : {kStripA, kStripB})
    {
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < 10; ++i)
        {
            const int v = strip[i];
            // v % 3 is the point's grid column, so light changes across the block and not down it.
            const Rgb& c = colours[v % 3];
            glColor4ub(c.r, c.g, c.b, a);
            sVertex(pts[v].x, pts[v].y, sTiles.wallGrid[v]);
        }
        glEnd();
    }
}

void sPrepareLitDraw()
{
    // The reset leaves the templates in 0 to 1 units, so the first lit draw with rectangle
    // textures rebuilds them in texels. The opposite change is not noticed here and needs
    // oglVertexResetTemplates.
    if (gRectTextures && !sTiles.templatesInTexels)
        sTemplates();
    OglSetTextureMode(1);
}

// Draws each block with the lights at its two sides, as a flat quad or, in perspective, as a
// projected grid. Returns 1 when at least one block was drawn, and 0 without lights or when the
// tile does not load.
int sDrawLitBlocks(const GfxTileArgs* args, int alpha)
{
    if (!args || !args->lights || !sLoad(args->tile))
        return 0;
    GfxTile* tile = args->tile;
    sPrepareLitDraw();
    // Full opacity needs no blending.
    OglSetBlendMode(alpha == 255 ? 1 : 4);
    const std::uint32_t* lights = args->lights;
    int drawn = 0;
    if (!oglPerspectiveIsOn())
    {
        const Limits lim = sFlatLimits(args->viewSide);
        for (std::int32_t i = 0; i < tile->blockCount; ++i)
        {
            GfxTileBlock& b = tile->blocks[i];
            // Blocks are 32 wide, so an x of 70 is column 2 and takes lights 2 and 3. A negative x
            // gives a negative column and is skipped.
            const int column = b.x >> 5;
            if (column < 0 || column + 1 >= kWallLights) // a block outside the tile has no light
                continue;
            drawn += sFlatBlock(b, args->x, args->y, lim, sLit(lights[column]), sLit(lights[column + 1]), alpha);
        }
        return drawn ? 1 : 0;
    }
    // A direction or block column outside the table is the file's, not ours: nothing is drawn.
    if (tile->direction < 0 || tile->direction >= kTileDirections)
        return 0;
    // Must come before sPoints is read below.
    sScalePoints();
    const PerspLimits lim = sPerspLimits(args->viewSide);
    // One unit of args->x is 8192 map units, so a scaled point step of 65536 equals eight of them.
    const std::int32_t X = sMul(args->x, 8192), Y = sMul(args->y, 8192);
    for (std::int32_t i = 0; i < tile->blockCount; ++i)
    {
        GfxTileBlock& b = tile->blocks[i];
        const int column = b.x >> 5;
        // Column + 1 is read too, and each direction has six points, so 4 is the last usable
        // column.
        if (column < 0 || column > 4)
            continue;
        const DirPoint& A = sPoints[tile->direction][column];
        const DirPoint& B = sPoints[tile->direction][column + 1];
        const std::int32_t ax = OglWrapAdd(X, A.dx), ay = OglWrapAdd(Y, A.dy);
        const std::int32_t bx = OglWrapAdd(X, B.dx), by = OglWrapAdd(Y, B.dy);
        // The z of the block's first image row at each side; later rows go down from it. With dz
        // -40 and b.y -96 it is 56, and the block's lower edge is at 24.
        const std::int32_t zA = A.dz - b.y, zB = B.dz - b.y;
        const Projected corners[4] = {sProject(ax, ay, zA, lim.shift), sProject(ax, ay, zA - 32, lim.shift),
                                      sProject(bx, by, zB - 32, lim.shift), sProject(bx, by, zB, lim.shift)};
        // One corner inside the view is enough to keep the block; the test precedes the bind to
        // avoid loading textures for hidden ones.
        bool visible = false;
        for (const Projected& p : corners)
            visible = visible || sInside(p, lim);
        if (!visible)
            continue;
        oglBlocksBindWallBlock(&b);
        if (!b.textureId)
            continue;
        const std::int32_t mx = OglWrapAdd(ax, bx) >> 1, my = OglWrapAdd(ay, by) >> 1;
        const std::int32_t zm = (zA + zB) >> 1;
        // Five rows, 8 apart in z, by three columns. Each point is projected on its own, so the
        // texture follows the perspective inside the block better than one quad would.
        Projected pts[15];
        for (int r = 0; r < 5; ++r)
        {
            pts[r * 3] = sProject(ax, ay, zA - 8 * r, lim.shift);
            pts[r * 3 + 1] = sProject(mx, my, zm - 8 * r, lim.shift);
            pts[r * 3 + 2] = sProject(bx, by, zB - 8 * r, lim.shift);
        }
        // The middle column gets the average of the packed side lights, level and colours alike,
        // before sLit combines them.
        const Rgb colours[3] = {sLit(lights[column]), sLit(OglAverageLight(lights[column], lights[column + 1])),
                                sLit(lights[column + 1])};
        sDrawWallGrid(pts, colours, alpha);
        ++drawn;
    }
    return drawn ? 1 : 0;
}
} // namespace

void OpenGLSetTileLoader(GfxTileLoader loader) { sTiles.loader = loader; }

std::uint32_t OglAverageLight(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    // Each byte is averaged apart from the others, rounding down: 100 and 51 give 75. The sum is
    // at most 510 and is halved before it moves back, so nothing carries into the next byte.
    for (int k = 0; k < 32; k += 8)
        out |= ((((a >> k) & 0xFF) + ((b >> k) & 0xFF)) >> 1) << k;
    return out;
}

void oglBlocksInit()
{
    sTiles.wallImage.assign(kTileBlockSide * kTileBlockSide, 0);
    sTiles.floorImage.assign(kFloorImageBytes, 0);
    oglBlocksResetGrid();
    oglVertexResetTemplates();
}

void oglBlocksShutdown()
{
    sTiles.wallImage = {};
    sTiles.floorImage = {};
}

// The grid depends on gAGPTextures and gRectTextures as they were when it was built. After either
// changes this has to run, and the next OpenGLDrawTile rebuilds it.
void oglBlocksResetGrid() { sTiles.gridBuilt = false; }

void oglVertexResetTemplates()
{
    // sTemplates reads the global, so it is cleared for the call and then put back. The templates
    // thus start in 0 to 1 units whatever the target.
    const int rect = gRectTextures;
    gRectTextures = 0;
    sTemplates();
    gRectTextures = rect;
}

// Id 0 means no texture and is skipped. The tile and its blocks must still exist here, as the ids
// are read from them.
void oglBlocksFreeTileTextures(GfxTile* tile)
{
    CVrTextures* tm = gOgl.textureManager;
    if (!tm || !tile)
        return;
    if (tile->floorTextureId)
        tm->FreeTexture(tile->floorTextureId);
    for (std::int32_t i = 0; tile->blocks && i < tile->blockCount; ++i)
        if (tile->blocks[i].textureId)
            tm->FreeTexture(tile->blocks[i].textureId);
}

bool oglBlocksDecodeFloor(const GfxTile& tile, std::uint8_t* image, int pitch)
{
    // Clears 128 rows whatever the pitch, so the image must hold pitch * 128 bytes even when only
    // 80 rows are used.
    std::memset(image, 0, static_cast<std::size_t>(pitch) * 128);
    const int width = pitch, rows = pitch == 160 ? 80 : 128;
    // Turns false when a floor block is refused; the other blocks are still decoded, so the image
    // is usable either way.
    bool whole = true;
    for (std::int32_t i = 0; tile.blocks && i < tile.blockCount; ++i)
    {
        const GfxTileBlock& b = tile.blocks[i];
        if (!(b.flags & kTileBlockFloor))
            continue;
        // A block whose 32 x 15 box leaves the image is refused, not drawn past it.
        if (b.x < 0 || b.y < 0 || b.x + kTileBlockSide > width || b.y + kTileDiamondRows > rows || !b.data)
        {
            whole = false;
            continue;
        }
        std::uint8_t* at = image + static_cast<std::size_t>(b.y) * pitch + b.x;
        const bool rle = (b.flags & kTileBlockRle) != 0;
        // Checked first, written second, so a bad block leaves no half of itself behind.
        const bool ok =
            rle ? sDecodeRle(b, at, pitch, kTileDiamondRows, false) : sDecodeDiamond(b, at, pitch, false);
        if (!ok)
        {
            whole = false;
            continue;
        }
        rle ? sDecodeRle(b, at, pitch, kTileDiamondRows, true) : sDecodeDiamond(b, at, pitch, true);
    }
    return whole;
}

// The image must hold 32 x 32 bytes. On failure it is left all 0, as the first decode pass writes
// nothing.
bool oglBlocksDecodeWall(const GfxTileBlock& block, std::uint8_t* image)
{
    std::memset(image, 0, kTileBlockSide * kTileBlockSide);
    if (!block.data || !sDecodeRle(block, image, kTileBlockSide, kTileBlockSide, false))
        return false;
    sDecodeRle(block, image, kTileBlockSide, kTileBlockSide, true);
    return true;
}

bool oglBlocksBindFloorTile(GfxTile* tile)
{
    CVrTextures* tm = gOgl.textureManager;
    if (!sLoad(tile) || !tm || sTiles.floorImage.empty())
        return false;
    // The manager may have dropped the texture since the last draw; a stale id is cleared so that
    // the tile is decoded again.
    if (tile->floorTextureId && !tm->IsLive(tile->floorTextureId))
        tile->floorTextureId = 0;
    if (tile->floorTextureId == 0)
    {
        const int pitch = gAGPTextures ? 160 : 256;
        // The result is not needed: a tile with refused blocks is uploaded with the rest of its
        // image.
        oglBlocksDecodeFloor(*tile, sTiles.floorImage.data(), pitch);
        const std::int32_t id = gAGPTextures
                                    ? tm->AllocTexture(sTiles.floorImage.data(), 160, 80, kTextureOwnerFloorTile,
                                                       &tile->floorTextureId, 0, 0)
                                    : tm->AllocTexture(sTiles.floorImage.data(), 256, 128, kTextureOwnerFloorTile,
                                                       &tile->floorTextureId, 0, 0);
        // Checked before the cast below, which would otherwise cut a larger id down to a different
        // one.
        MX_CHECK(id > 0 && id <= kMaxTileTextureId);
        tile->floorTextureId = static_cast<std::uint16_t>(id);
        // The filter applies to the bound texture, so the new one is bound first. It is set once,
        // at creation.
        tm->UseTexture(tile->floorTextureId);
        OglSetTextureFilter(2);
    }
    return tm->UseTexture(tile->floorTextureId);
}

void oglBlocksBindWallBlock(GfxTileBlock* block)
{
    CVrTextures* tm = gOgl.textureManager;
    if (!tm || sTiles.wallImage.empty())
        return;
    if (block->textureId && !tm->IsLive(block->textureId))
        block->textureId = 0;
    if (block->textureId == 0)
    {
        // A block that fails to decode is uploaded as an all-0 image, so it gets an id and is not
        // decoded again on every draw.
        oglBlocksDecodeWall(*block, sTiles.wallImage.data());
        const std::int32_t id = tm->AllocTexture(sTiles.wallImage.data(), kTileBlockSide, kTileBlockSide,
                                                 kTextureOwnerWallBlock, &block->textureId, 0, 0);
        MX_CHECK(id > 0 && id <= kMaxTileTextureId);
        block->textureId = static_cast<std::uint16_t>(id);
        tm->UseTexture(block->textureId);
        // Wall blocks use nearest filtering, unlike the linear floor, whose grid is pulled inside
        // its diamond.
        OglSetTextureFilter(1);
    }
    tm->UseTexture(block->textureId);
}

int OpenGLDrawTile(const GfxTileArgs* args)
{
    if (!args || !args->vertices)
        return 0;
    if (!sTiles.gridBuilt)
        sBuildGrid();
    // Also sets the mapping that sVertex reads, so it has to succeed before any vertex is sent.
    if (!oglBlocksBindFloorTile(args->tile))
        return 0;
    OglSetTextureMode(1);
    OglSetBlendMode(args->alpha == 255 ? 1 : 4);
    const GLubyte a = static_cast<GLubyte>(args->alpha);
    auto vertex = [&](int r, int c)
    {
        const GfxFloorVertex& v = args->vertices[r * kFloorGrid + c];
        glColor4ub(OglLight(v.level, v.red), OglLight(v.level, v.green), OglLight(v.level, v.blue), a);
        sVertex(static_cast<float>(v.x), OglFlipY(v.y), sTiles.grid[r][c]);
    };
    // Any non-zero quality draws the tile as one fan over its four corners, so the light of the
    // inner vertices is ignored.
    if (gOgl.renderState && gOgl.renderState->lightQuality != 0)
    {
        glBegin(GL_TRIANGLE_FAN);
        vertex(0, 0);
        vertex(0, 5);
        vertex(5, 5);
        vertex(5, 0);
        glEnd();
        return 1;
    }
    // One strip per pair of neighbouring rows, alternating between them; both strips at a shared
    // row use the same vertices, so no gap opens.
    for (int k = 0; k < kFloorGrid - 1; ++k)
    {
        glBegin(GL_TRIANGLE_STRIP);
        for (int c = 0; c < kFloorGrid; ++c)
        {
            vertex(k, c);
            vertex(k + 1, c);
        }
        glEnd();
    }
    return 1;
}

int OpenGLDrawLitTile(const GfxTileArgs* args) { return sDrawLitBlocks(args, 255); }
int OpenGLDrawLitTileAlpha(const GfxTileArgs* args, int alpha) { return sDrawLitBlocks(args, alpha); }

// Draws the whole tile in one colour, the ambient light scaled by the low byte of args->level;
// neither the light array nor the tile's direction is used. Flat mode places blocks as the lit
// draw does, while perspective mode lays them on the ground at z 0.
int OpenGLDrawLitTileEx(const GfxTileArgs* args)
{
    if (!args || !sLoad(args->tile))
        return 0;
    GfxTile* tile = args->tile;
    sPrepareLitDraw();
    int alpha = 255;
    if (gOgl.renderState && gOgl.renderState->blendedShadows)
    {
        OglSetBlendMode(4);
        alpha = 192;
    }
    else
        OglSetBlendMode(1);
    const std::uint8_t level = static_cast<std::uint8_t>(args->level);
    const Rgb c{OglLight(level, gOgl.ambient[0]), OglLight(level, gOgl.ambient[1]),
                OglLight(level, gOgl.ambient[2])};
    int drawn = 0;
    if (!oglPerspectiveIsOn())
    {
        const Limits lim = sFlatLimits(args->viewSide);
        for (std::int32_t i = 0; i < tile->blockCount; ++i)
            drawn += sFlatBlock(tile->blocks[i], args->x, args->y, lim, c, c, alpha);
        return drawn ? 1 : 0;
    }
    const PerspLimits lim = sPerspLimits(args->viewSide);
    const std::int32_t X = sMul(args->x, 8192), Y = sMul(args->y, 8192);
    const Rgb colours[3] = {c, c, c};
    for (std::int32_t i = 0; i < tile->blockCount; ++i)
    {
        GfxTileBlock& b = tile->blocks[i];
        // The block lies on the ground: its grid steps half a tile cell a column and a row.
        const std::int32_t col = (b.x >> 5) * 2, row = (b.y + 96) >> 5;
        // For b.x 64 and b.y -32, col is 4 and row 2, so u is 12 * 32768 and v is 4 * 32768. The
        // block's first point is then X + 163840, Y + 229376.
        const std::int32_t u = sMul(col + 4 * row, 32768), v = sMul(4 * row - col, 32768);
        const std::int32_t x0 = OglWrapAdd(OglWrapSub(X, 229376), u), y0 = OglWrapAdd(OglWrapAdd(Y, 98304), v);
        Projected pts[15];
        for (int r = 0; r < 5; ++r)
            for (int cc = 0; cc < 3; ++cc)
                pts[r * 3 + cc] = sProject(OglWrapAdd(x0, sMul(cc + r, 32768)),
                                           OglWrapAdd(y0, sMul(r - cc, 32768)), 0, lim.shift);
        // Points 0, 2, 12 and 14 are the grid's corners; the block is skipped when none of them is
        // in view.
        if (!sInside(pts[0], lim) && !sInside(pts[2], lim) && !sInside(pts[12], lim) && !sInside(pts[14], lim))
            continue;
        oglBlocksBindWallBlock(&b);
        if (!b.textureId)
            continue;
        sDrawWallGrid(pts, colours, alpha);
        ++drawn;
    }
    return drawn ? 1 : 0;
}
