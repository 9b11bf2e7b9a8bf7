// Frame textures and the seven sprite draws. Each frame variant is expanded and uploaded
// once and reused until its colour map changes or the texture is evicted; off-screen draws
// are refused before any texture work.
#include "gfx/gl/gl_sprites.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "gfx/gl/gl_perspective.h"
#include "gfx/gl/gl_state.h"
#include "gfx/sprites/sprite_cache.h"
#include "gfx/sprites/sprite_draw_rle.h"
#include "platform/fatal.h"
#include "platform/process.h"

namespace
{
// Where a frame's texture sits in a glyph sheet; no block for a frame the sheet lacks.
struct GlyphCell
{
    RenderBlockEntry* block = nullptr;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// One texture holding the glyphs of one cel, so that a text run can be drawn in a batch instead of
// with a bind per glyph. Cells are indexed by frame number. A sheet stays usable while its frames,
// its GL texture and the palettes it was built under are unchanged; sSheetFor tests this at each
// run.
struct GlyphSheet
{
    const CelFile* cel = nullptr;
    std::uint32_t handle = 0; // 0: none made, or the cel's frames do not fit one sheet
    // Remembered so that a cel that does not fit is not packed again at every run.
    bool tooLarge = false;
    bool stale = false; // one of its frames went
    std::int32_t width = 0, height = 0;
    std::vector<GlyphCell> cells;
    std::uint32_t palette32[256];
    std::uint16_t palette16[256];
};

// State shared by the draws here. The two buffers are scratch space for expanding one frame at a
// time, so their contents do not outlive an upload.
struct SpriteState
{
    GfxFrameSource source;
    std::vector<std::uint8_t> frameBuffer;   // empty outside init and shutdown
    std::vector<std::uint8_t> outlineBuffer; // likewise
    std::vector<GlyphSheet> sheets;
    // Maps to the cel and not to the GlyphSheet, because growing or erasing from `sheets` moves
    // its elements.
    std::unordered_map<const RenderBlockEntry*, const CelFile*> sheetBlocks; // a cell's frame, its sheet
};
SpriteState sSprites{OglSpriteCacheFrameSource, {}, {}, {}, {}};

constexpr std::int32_t kSheetWidth = 512;
constexpr std::int32_t kSheetMaxHeight = 2048;
constexpr std::size_t kSheetsKept = 16;

// What one draw works on: the frame, the size of the texture it sits in, and the part of that
// texture to show, as fractions from 0 to 1. The row and crop draws narrow the size and the part
// after the texture is bound.
struct SpriteDrawInfo
{
    GfxIndexedFrame frame;
    int texWidth, texHeight;
    float s0, s1, t0, t1;
};

struct Rgb
{
    std::uint8_t r, g, b;
};

// Smallest power of two not below v, and 1 for 0: 33 gives 64.
int sPow2(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

// Fetches the frame and starts with the whole texture selected. False when the source has no
// frame, when there is no render block to keep texture ids in, or when neither pixels nor a
// request can supply the image. Frames with a side of 0 pass.
bool sFrameInfo(DrawRequest* req, SpriteDrawInfo* info)
{
    *info = SpriteDrawInfo{};
    info->s1 = info->t1 = 1;
    GfxFrameSource source = sSprites.source ? sSprites.source : OglSpriteCacheFrameSource;
    if (!source(req, &info->frame) || !info->frame.renderBlock || (!info->frame.pixels && !info->frame.request))
        return false;
    return info->frame.width >= 0 && info->frame.height >= 0;
}

void sTextureSize(SpriteDrawInfo* info)
{
    const int w = info->frame.width, h = info->frame.height;
    if (gAGPTextures)
    {
        // One square side from 16 up here, separate powers of two in the other branch: a 40 by 20
        // frame takes 64 by 64 here and 64 by 32 there.
        int side = 16;
        while (side < (w > h ? w : h))
            side *= 2;
        info->texWidth = info->texHeight = side;
    }
    else
    {
        info->texWidth = sPow2(w);
        info->texHeight = sPow2(h);
    }
}

// Turns a draw mode into the blend mode for OglSetBlendMode and the vertex alpha. Modes 0 to 2 are
// about 25, 50 and 75 percent; values without a case use blend mode 4 at full alpha.
void sDrawModeBlend(int mode, int* blend, int* alpha)
{
    *alpha = 255;
    switch (mode)
    {
    case 0:
        *blend = 4;
        *alpha = 64;
        break;
    case 1:
        *blend = 4;
        *alpha = 128;
        break;
    case 2:
        *blend = 4;
        *alpha = 192;
        break;
    case 3:
        *blend = 2;
        break;
    case 4:
        *blend = 3;
        break;
    case 5:
        *blend = 1;
        break;
    // Blends as mode 5 does; the difference lies in OpenGLDrawImage, which picks the remapped
    // texture for it.
    case 7:
        *blend = 1;
        break;
    default:
        *blend = 4;
        break;
    }
}

// The low byte is the light level and the next three are red, green and blue: 0x40302010 lights
// red 0x20, green 0x30 and blue 0x40 at level 0x10.
Rgb sTintColour(std::uint32_t tint)
{
    const std::uint8_t level = static_cast<std::uint8_t>(tint);
    return {OglLight(level, static_cast<std::uint8_t>(tint >> 8)),
            OglLight(level, static_cast<std::uint8_t>(tint >> 16)),
            OglLight(level, static_cast<std::uint8_t>(tint >> 24))};
}

// Triple `index` of the palette record's colour table; the palette entry while there is none.
Rgb sIndexColour(int index)
{
    const std::uint8_t i = static_cast<std::uint8_t>(index);
    if (const std::uint8_t* t = OglPaletteTable(kPaletteColoursPointer))
        return {t[i * 3], t[i * 3 + 1], t[i * 3 + 2]};
    const std::uint32_t c = gOgl.palette32[i];
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16)};
}

// Writes the frame into `buf` (rows x pitch) with its left column at `col0` and its bottom row
// at row `bottomRow`, through the colour map when there is one.
void sExpand(const GfxIndexedFrame& f, std::uint8_t* buf, int rows, int pitch, int col0, int bottomRow,
             const std::uint8_t* colourMap)
{
    if (f.request)
    {
        // The frame's offsets are taken off the position so that the image itself starts at col0
        // and ends on bottomRow.
        CelCmpDrawFrame(f.request, col0 - f.offsetX, bottomRow - f.offsetY, 0, 0, buf, rows, pitch, colourMap,
                        nullptr, nullptr);
        return;
    }
    // The frame stands on bottomRow: 20 rows with bottomRow 31 start at row 12. Rows outside the
    // buffer are skipped, but columns are not clipped, so col0 + width must stay within the pitch.
    const int top = bottomRow + 1 - f.height;
    for (int r = 0; r < f.height; ++r)
    {
        if (top + r < 0 || top + r >= rows)
            continue;
        const std::uint8_t* src = f.pixels + static_cast<std::size_t>(r) * f.width;
        std::uint8_t* dst = buf + static_cast<std::size_t>(top + r) * pitch + col0;
        if (colourMap)
            for (int x = 0; x < f.width; ++x)
                dst[x] = colourMap[src[x]];
        else
            std::memcpy(dst, src, static_cast<std::size_t>(f.width));
    }
}

// Binds the texture of a variant, making it when missing or stale. False for a frame too large.
bool sBindFrameTexture(SpriteDrawInfo* info, const std::uint8_t* colourMap, int outlineColour, int variant)
{
    CVrTextures* tm = gOgl.textureManager;
    // kSpriteAnyPlain has no entry of its own: it reads and fills the plain one.
    RenderBlockEntry& e = info->frame.renderBlock[variant == kSpriteAnyPlain ? kSpritePlain : variant];
    // The class is settled once per entry by the longer side: up to 32 is 3, up to 128 is 2, up to
    // kMaxFrameSide is 1. A larger frame keeps 0 and is refused.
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
    if (variant == kSpriteOutline)
        colourMap = nullptr;
    // The map's address stands for its colours and its contents are not compared, so different
    // colours need a map at a different address.
    const auto tag = reinterpret_cast<std::uintptr_t>(colourMap);
    // An id that names no live texture of ours is stale: the texture is made again.
    if (e.textureId != 0 && !tm->IsLive(e.textureId))
        e.textureId = 0;
    if (e.textureId != 0)
    {
        // The shadow asks for kSpriteAnyPlain and needs only the shape, so a plain texture made
        // under another colour map serves it too.
        if (tm->Slot(e.textureId).ownerTag == tag || variant == kSpriteAnyPlain)
        {
            tm->UseTexture(e.textureId);
            return true;
        }
        // An entry holds one texture, so a change of colour map gives up the old one. Drawing a
        // frame in turn with two maps uploads it each time.
        tm->FreeTexture(e.textureId);
        e.textureId = 0;
    }
    // Rows are padded to a multiple of four bytes: a width of 2 gives a pitch of 4.
    const int pitch = (info->texWidth + 3) & ~3;
    const int texels = pitch * info->texHeight;
    // The scratch buffers are filled in by oglSpriteInit and emptied by oglSpriteShutdown, so no
    // frame can be uploaded outside that span.
    MX_CHECK(texels <= kFrameBufferBytes && !sSprites.frameBuffer.empty());
    std::uint8_t* buf = sSprites.frameBuffer.data();
    // Pixels of the previous frame would otherwise show around this one. The outline and remap
    // loops below take index 0 as empty.
    std::memset(buf, 0, static_cast<std::size_t>(texels));
    const std::uint8_t* image = buf;
    if (variant == kSpriteOutline)
    {
        // One pixel of room on every side, then every neighbour of a shape pixel in one colour.
        sExpand(info->frame, buf, info->texHeight, pitch, 1, info->texHeight - 2, nullptr);
        std::uint8_t* out = sSprites.outlineBuffer.data();
        std::memset(out, 0, static_cast<std::size_t>(texels));
        const auto c = static_cast<std::uint8_t>(outlineColour);
        // The first and last rows are left out so that p - pitch and p + pitch stay inside the
        // buffer. Pixels within the shape are coloured by their neighbours as well; a lone pixel
        // leaves a cross with an empty middle.
        for (int p = pitch; p < pitch * (info->texHeight - 1); ++p)
            if (buf[p])
                out[p - pitch] = out[p - 1] = out[p + 1] = out[p + pitch] = c;
        image = out;
    }
    else
    {
        sExpand(info->frame, buf, info->texHeight, pitch, 0, info->texHeight - 1, colourMap);
        // The remap comes after the colour map and skips index 0, so the empty area stays empty.
        if (variant == kSpriteRemapped)
            if (const std::uint8_t* remap = OglPaletteTable(kPaletteRemapPointer))
                for (int i = 0; i < texels; ++i)
                    if (buf[i])
                        buf[i] = remap[buf[i]];
    }
    // The block and the variant number tell the manager which entry the texture belongs to; the
    // new id is then read back through e.textureId.
    tm->AllocTexture(image, pitch, info->texHeight, kTextureOwnerFrame, info->frame.renderBlock,
                     static_cast<std::uint32_t>(variant == kSpriteAnyPlain ? kSpritePlain : variant), tag);
    OglSetTextureFilter(1);
    return tm->UseTexture(e.textureId);
}

void sTexCoord(float s, float t, int w, int h)
{
    // Rectangle textures are addressed in texels, so the middle of a 64-wide texture is 32.
    // Otherwise the manager's mapping for the bound texture converts the fraction, which is why
    // the bind has to come before the first vertex.
    if (gRectTextures)
        glTexCoord2f(s * static_cast<float>(w), t * static_cast<float>(h));
    else if (const CVrTextures* tm = gOgl.textureManager)
        glTexCoord2f(tm->BoundMapping().S(s), tm->BoundMapping().T(t));
    else
        glTexCoord2f(s, t);
}

// The product is taken in 64 bits so that it cannot overflow, and the division truncates toward
// zero: at scale 254, 64 gives 63 and -64 gives -63.
std::int32_t sScaled(std::int32_t v, std::int32_t hs)
{
    return static_cast<std::int32_t>(std::int64_t{v} * hs / 256);
}

// The frame's quad with its bottom-left corner at (x + offsetX, y + offsetY). An override
// width names the texture's own size where texWidth and texHeight were cut down.
void sDrawQuad(const SpriteDrawInfo& info, int x, int y, Rgb colour, int alpha, int overrideW = 0,
               int overrideH = 0)
{
    OglSetTextureMode(1);
    glColor4ub(colour.r, colour.g, colour.b, static_cast<GLubyte>(alpha));
    // The quad is sized by the texture, not the frame: the image fills the bottom left, so spare
    // texels lie above and to the right. With offsetY 0, y = 100 and a 64-row texture, it spans
    // rows 36 to 100.
    std::int32_t qx = info.frame.offsetX, qTop = OglWrapSub(info.frame.offsetY, info.texHeight);
    std::int32_t qw = info.texWidth, qh = info.texHeight;
    const std::int32_t hs = oglPerspectiveHeightScale();
    if (oglPerspectiveIsOn() && hs != kFullHeightScale)
    {
        // Offsets shrink with the size, which keeps (x, y) as the fixed point of the scaling.
        qh = sScaled(qh, hs);
        qw = sScaled(qw, hs);
        qTop = sScaled(qTop, hs);
        qx = sScaled(qx, hs);
    }
    const std::int32_t left = OglWrapAdd(x, qx), top = OglWrapAdd(y, qTop);
    const std::int32_t right = OglWrapAdd(left, qw), bottom = OglWrapAdd(top, qh);
    // These sizes matter only for rectangle textures, whose coordinates are texels of the full
    // texture.
    const int tw = overrideW ? overrideW : info.texWidth, th = overrideW ? overrideH : info.texHeight;
    // Texture row 0 is the image's top row; t grows downward with the image.
    glBegin(GL_TRIANGLE_FAN);
    sTexCoord(info.s0, info.t0, tw, th);
    glVertex2f(static_cast<float>(left), OglFlipY(top));
    sTexCoord(info.s0, info.t1, tw, th);
    glVertex2f(static_cast<float>(left), OglFlipY(bottom));
    sTexCoord(info.s1, info.t1, tw, th);
    glVertex2f(static_cast<float>(right), OglFlipY(bottom));
    sTexCoord(info.s1, info.t0, tw, th);
    glVertex2f(static_cast<float>(right), OglFlipY(top));
    glEnd();
}

// Tests the frame's own rectangle, without the spare texels. On a 480-row screen a 20-row frame
// with its bottom at 500 starts at row 480 and is refused.
bool sOffScreen(const GfxIndexedFrame& f, int x, int y)
{
    const std::int32_t left = OglWrapAdd(x, f.offsetX), bottom = OglWrapAdd(y, f.offsetY);
    return left > gOgl.screenWidth || OglWrapAdd(left, f.width) < 0 || bottom < 0 ||
           OglWrapSub(bottom, f.height) >= gOgl.screenHeight;
}


// A frame that goes takes its sheet with it: a cel made later at the same address must not
// find the old glyphs.
void sEvictHook(CelRenderBlock* block)
{
    auto* entry = reinterpret_cast<RenderBlockEntry*>(block);
    if (auto it = sSprites.sheetBlocks.find(entry); it != sSprites.sheetBlocks.end())
    {
        // Made again at the sheet's next use: a run may be drawing from it now.
        const CelFile* cel = it->second;
        sSprites.sheetBlocks.erase(it);
        for (GlyphSheet& sheet : sSprites.sheets)
            if (sheet.cel == cel)
                sheet.stale = true;
    }
    oglSpriteEvictFrameTextures(entry);
}

// Null in the two other texture modes, without a manager, or when the manager is of another class;
// glyph runs then draw one glyph at a time.
COGLTextures* sSheetManager()
{
    if (gAGPTextures || gRectTextures)
        return nullptr;
    return dynamic_cast<COGLTextures*>(gOgl.textureManager);
}

// Deletes the texture and forgets the cells, but keeps the cel and the palette copies. It may be
// called on an empty sheet, and without a manager the handle is just forgotten.
void sDropSheet(GlyphSheet& sheet)
{
    if (COGLTextures* tm = sSheetManager(); tm && sheet.handle)
        tm->DeleteSheet(sheet.handle);
    sheet.handle = 0;
    for (const GlyphCell& c : sheet.cells)
        sSprites.sheetBlocks.erase(c.block);
    sheet.cells.clear();
}

// Every frame of the cel's first direction, each in a cell the size of its own texture, rows
// of cells packed left to right.
void sBuildSheet(GlyphSheet& sheet, COGLTextures* tm)
{
    sDropSheet(sheet);
    // Cleared before the loop and not after it: should fetching a frame evict one already placed,
    // sEvictHook sets `stale` again and the next run rebuilds.
    sheet.tooLarge = sheet.stale = false;
    std::memcpy(sheet.palette32, gOgl.palette32, sizeof sheet.palette32);
    std::memcpy(sheet.palette16, gOgl.palette16, sizeof sheet.palette16);
    const CelFile* cel = sheet.cel;
    sheet.cells.assign(cel->framesPerDirection, GlyphCell{});
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kSheetWidth) * kSheetMaxHeight, 0);
    std::int32_t x = 0, y = 0, rowHeight = 0;
    for (std::uint32_t i = 0; i < cel->framesPerDirection; ++i)
    {
        DrawRequest req{};
        req.celFile = const_cast<CelFile*>(cel);
        req.frame = i;
        SpriteDrawInfo info;
        // The cell of a skipped frame keeps a null block, so the run draws that glyph by the
        // single path.
        if (!sFrameInfo(&req, &info) || info.frame.width > kMaxFrameSide || info.frame.height > kMaxFrameSide)
            continue;
        sTextureSize(&info);
        // Starts a new row below the tallest cell of the current one: after two cells of 256 a
        // third no longer fits in 512.
        if (x + info.texWidth > kSheetWidth)
            x = 0, y += rowHeight, rowHeight = 0;
        if (y + info.texHeight > kSheetMaxHeight)
        {
            // Also removes the sheetBlocks entries made so far. With handle 0, runs of this cel
            // draw glyph by glyph.
            sDropSheet(sheet);
            sheet.tooLarge = true;
            return;
        }
        // The buffer passed starts at the cell's top row, so the bottom row is counted within the
        // cell. No colour map is applied, as glyph colours come from the vertices.
        sExpand(info.frame, image.data() + static_cast<std::size_t>(y) * kSheetWidth, info.texHeight, kSheetWidth,
                x, info.texHeight - 1, nullptr);
        sheet.cells[i] = {info.frame.renderBlock, x, y, info.texWidth, info.texHeight};
        sSprites.sheetBlocks[info.frame.renderBlock] = cel;
        x += info.texWidth;
        rowHeight = std::max(rowHeight, info.texHeight);
    }
    sheet.width = kSheetWidth;
    // Rounded up to a power of two: 70 used rows make 128.
    sheet.height = std::max(4, sPow2(y + rowHeight));
    sheet.handle = tm->CreateSheet(image.data(), sheet.width, sheet.height);
}

GlyphSheet* sSheetFor(CelFile* cel, COGLTextures* tm)
{
    for (GlyphSheet& sheet : sSprites.sheets)
        if (sheet.cel == cel)
        {
            // A sheet that was too large has no GL name to lose, so that test is skipped for it; a
            // stale mark or a palette change still makes it try again.
            if (sheet.stale || (!sheet.tooLarge && !tm->SheetName(sheet.handle)) ||
                std::memcmp(sheet.palette32, gOgl.palette32, sizeof sheet.palette32) != 0 ||
                std::memcmp(sheet.palette16, gOgl.palette16, sizeof sheet.palette16) != 0)
                sBuildSheet(sheet, tm);
            return &sheet;
        }
    // The sheet added longest ago goes, however recently it was used, since lookups do not reorder
    // the list.
    if (sSprites.sheets.size() >= kSheetsKept)
    {
        sDropSheet(sSprites.sheets.front());
        sSprites.sheets.erase(sSprites.sheets.begin());
    }
    sSprites.sheets.push_back(GlyphSheet{});
    sSprites.sheets.back().cel = cel;
    sBuildSheet(sSprites.sheets.back(), tm);
    return &sSprites.sheets.back();
}

// A glyph waiting to be drawn: edges in screen rows counted downward, texture coordinates as
// fractions of the sheet.
struct SheetQuad
{
    Rgb colour;
    std::int32_t left, top, right, bottom;
    float s0, t0, s1, t1;
};

// Draws the queued glyphs between one glBegin and one glEnd. Each glyph brings its own colour,
// while blend and alpha are common to the batch. An empty queue returns before touching GL state.
void sDrawSheetQuads(const GlyphSheet& sheet, COGLTextures* tm, const std::vector<SheetQuad>& quads, int blend,
                     int alpha)
{
    if (quads.empty())
        return;
    glBindTexture(GL_TEXTURE_2D, tm->SheetName(sheet.handle));
    OglSetBlendMode(blend);
    OglSetTextureMode(1);
    // Two triangles a glyph in the order of the single quad's fan.
    glBegin(GL_TRIANGLES);
    for (const SheetQuad& q : quads)
    {
        glColor4ub(q.colour.r, q.colour.g, q.colour.b, static_cast<GLubyte>(alpha));
        const float l = static_cast<float>(q.left), r = static_cast<float>(q.right);
        const float t = OglFlipY(q.top), b = OglFlipY(q.bottom);
        glTexCoord2f(q.s0, q.t0);
        glVertex2f(l, t);
        glTexCoord2f(q.s0, q.t1);
        glVertex2f(l, b);
        glTexCoord2f(q.s1, q.t1);
        glVertex2f(r, b);
        glTexCoord2f(q.s0, q.t0);
        glVertex2f(l, t);
        glTexCoord2f(q.s1, q.t1);
        glVertex2f(r, b);
        glTexCoord2f(q.s1, q.t0);
        glVertex2f(r, t);
    }
    glEnd();
}
} // namespace

void OpenGLSetFrameSource(GfxFrameSource source) { sSprites.source = source ? source : OglSpriteCacheFrameSource; }

// Describes the cached frame without pixels and sets `request`, so that sExpand decodes it later.
// The request therefore has to live until the draw is done.
bool OglSpriteCacheFrameSource(DrawRequest* req, GfxIndexedFrame* out)
{
    if (!req || !SpriteCacheGetFrame(req, 0, 1))
        return false;
    MX_CHECK(req->frameOut != nullptr);
    const CelFrame* f = req->frameOut;
    // Frames were checked when read; a side past the 32-bit range is simply too large to draw.
    const DWORD w = CelCmpGetFrameWidth(f), h = CelCmpGetFrameHeight(f);
    *out = GfxIndexedFrame{};
    // The cap leaves room for the doubling in sTextureSize, which runs before the size check:
    // 0x7FFFFFF rounds up to 2^27, well within an int.
    out->width = w > 0x7FFFFFF ? 0x7FFFFFF : static_cast<std::int32_t>(w);
    out->height = h > 0x7FFFFFF ? 0x7FFFFFF : static_cast<std::int32_t>(h);
    out->offsetX = CelCmpGetFrameOffsetX(f);
    out->offsetY = CelCmpGetFrameOffsetY(f);
    out->renderBlock = reinterpret_cast<RenderBlockEntry*>(CelCmpGetFrameRenderBlock(f));
    out->request = req;
    return out->renderBlock != nullptr;
}

// The check refuses a second call without a shutdown between. The hook belongs in place before the
// first draw, or the textures and sheets of evicted frames would linger.
void oglSpriteInit()
{
    MX_CHECK(sSprites.frameBuffer.empty());
    sSprites.frameBuffer.assign(kFrameBufferBytes, 0);
    sSprites.outlineBuffer.assign(kFrameBufferBytes, 0);
    CelCmpSetEvictionHook(sEvictHook);
}

void oglSpriteShutdown()
{
    // Needs gOgl.textureManager still in place, or the handles are forgotten without their
    // textures being deleted.
    for (GlyphSheet& sheet : sSprites.sheets)
        sDropSheet(sheet);
    sSprites.sheets.clear();
    sSprites.sheetBlocks.clear();
    sSprites.frameBuffer = {};
    sSprites.outlineBuffer = {};
    // A hook that someone else has set since is left alone.
    if (CelCmpGetEvictionHook() == sEvictHook)
        CelCmpSetEvictionHook(nullptr);
}

void oglSpriteEvictFrameTextures(RenderBlockEntry* block)
{
    if (!gOgl.textureManager || !block)
        return;
    // Covers each variant's entry. An id that stays in an entry is caught by the IsLive test in
    // sBindFrameTexture.
    for (int i = 0; i < kRenderBlockEntries; ++i)
        if (block[i].sizeClass > 0 && block[i].textureId > 0)
            gOgl.textureManager->FreeTexture(block[i].textureId);
}

// Returns 0 when there is no frame or it is off screen, and 1 otherwise, even when the frame is
// too large for a texture and nothing is drawn.
int OpenGLDrawImage(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode,
                    const std::uint8_t* colourMap)
{
    SpriteDrawInfo info;
    if (!sFrameInfo(req, &info) || sOffScreen(info.frame, x, y))
        return 0;
    sTextureSize(&info);
    int blend = 4, alpha = 255;
    sDrawModeBlend(drawMode, &blend, &alpha);
    if (!sBindFrameTexture(&info, colourMap, 0, drawMode == 7 ? kSpriteRemapped : kSpritePlain))
        return 1;
    OglSetBlendMode(blend);
    sDrawQuad(info, x, y, sTintColour(tint), alpha);
    return 1;
}

// The colour is put on the vertices, so one plain texture serves different colours. A colourIndex
// of 0 selects the tint instead.
int OpenGLDrawImageColored(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode, int colourIndex)
{
    SpriteDrawInfo info;
    if (!sFrameInfo(req, &info) || sOffScreen(info.frame, x, y))
        return 0;
    sTextureSize(&info);
    int blend = 4, alpha = 255;
    sDrawModeBlend(drawMode, &blend, &alpha);
    if (!sBindFrameTexture(&info, nullptr, 0, kSpritePlain))
        return 1;
    OglSetBlendMode(blend);
    sDrawQuad(info, x, y, colourIndex ? sIndexColour(colourIndex) : sTintColour(tint), alpha);
    return 1;
}

// Draws the glyphs in order, queuing those found on the sheet into batches. Glyphs the sheet
// cannot supply, and whole runs without a sheet, go through OpenGLDrawImageColored. Glyphs without
// a frame or off screen are skipped. The result is 0 only for a null argument or a count below 1.
int OpenGLDrawGlyphRun(CelFile* cel, const GfxGlyph* glyphs, int count, int drawMode)
{
    if (!cel || !glyphs || count <= 0)
        return 0;
    COGLTextures* tm = sSheetManager();
    // Sheet quads are built at full size, so a scaled run takes the single draws, which apply the
    // height scale.
    const bool scaled = oglPerspectiveIsOn() && oglPerspectiveHeightScale() != kFullHeightScale;
    GlyphSheet* sheet = tm && !scaled ? sSheetFor(cel, tm) : nullptr;
    auto one = [&](const GfxGlyph& g)
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = g.frame;
        OpenGLDrawImageColored(&req, g.x, g.y, g.tint, drawMode, g.colourIndex);
    };
    if (!sheet || !sheet->handle)
    {
        for (int i = 0; i < count; ++i)
            one(glyphs[i]);
        return 1;
    }
    int blend = 4, alpha = 255;
    sDrawModeBlend(drawMode, &blend, &alpha);
    // Static to keep its storage between runs, so one run must not start inside another.
    static std::vector<SheetQuad> quads;
    quads.clear();
    // Limits the run to one rebuild; if the cache kept evicting the cel's frames, glyph after
    // glyph could otherwise rebuild the sheet.
    bool rebuilt = false;
    const float fw = static_cast<float>(sheet->width), fh = static_cast<float>(sheet->height);
    for (int i = 0; i < count; ++i)
    {
        const GfxGlyph& g = glyphs[i];
        DrawRequest req{};
        req.celFile = cel;
        req.frame = g.frame;
        SpriteDrawInfo info;
        if (!sFrameInfo(&req, &info) || sOffScreen(info.frame, g.x, g.y))
            continue;
        sTextureSize(&info);
        auto fits = [&]
        {
            if (g.frame >= sheet->cells.size())
                return false;
            const GlyphCell& c = sheet->cells[g.frame];
            return c.block == info.frame.renderBlock && c.width == info.texWidth && c.height == info.texHeight;
        };
        // A frame made again since the sheet was (a cache eviction): the sheet is made again once.
        if (!fits() && !rebuilt && g.frame < sheet->cells.size())
        {
            // The queued quads refer to the old texture, so they are drawn before the rebuild
            // deletes it.
            sDrawSheetQuads(*sheet, tm, quads, blend, alpha);
            quads.clear();
            rebuilt = true;
            sBuildSheet(*sheet, tm);
            if (!sheet->handle)
            {
                for (int j = i; j < count; ++j)
                    one(glyphs[j]);
                return 1;
            }
        }
        if (!fits())
        {
            // Flushed first so that overlapping glyphs keep the order of the run.
            sDrawSheetQuads(*sheet, tm, quads, blend, alpha);
            quads.clear();
            one(g);
            continue;
        }
        const GlyphCell& c = sheet->cells[g.frame];
        SheetQuad q;
        q.colour = g.colourIndex ? sIndexColour(g.colourIndex) : sTintColour(g.tint);
        // Only the frame's own pixels: the rest of its texture is transparent, and the alpha
        // test drops it whatever the blend.
        const std::int32_t fwide = info.frame.width, fhigh = info.frame.height;
        q.left = OglWrapAdd(g.x, info.frame.offsetX);
        q.bottom = OglWrapAdd(g.y, info.frame.offsetY);
        q.right = OglWrapAdd(q.left, fwide);
        q.top = OglWrapSub(q.bottom, fhigh);
        q.s0 = static_cast<float>(c.x) / fw;
        q.s1 = static_cast<float>(c.x + fwide) / fw;
        // The glyph stands on the floor of its cell: a 20-row frame in a 32-row cell at y = 0 uses
        // rows 12 to 32.
        q.t0 = static_cast<float>(c.y + c.height - fhigh) / fh;
        q.t1 = static_cast<float>(c.y + c.height) / fh;
        quads.push_back(q);
    }
    sDrawSheetQuads(*sheet, tm, quads, blend, alpha);
    return 1;
}

// Draws rowCount rows of the frame, starting skippedRows above its bottom, at the place they have
// in the full image. Unlike OpenGLDrawImage it makes no off-screen test.
int OpenGLDrawImageRows(DrawRequest* req, int x, int y, int skippedRows, int rowCount, int drawMode)
{
    SpriteDrawInfo info;
    if (!sFrameInfo(req, &info))
        return 0;
    sTextureSize(&info);
    int blend = 4, alpha = 255;
    sDrawModeBlend(drawMode, &blend, &alpha);
    if (!sBindFrameTexture(&info, nullptr, 0, kSpritePlain))
        return 1;
    OglSetBlendMode(blend);
    // Rows count upward from the frame's bottom.
    const int h = info.texHeight;
    const float fh = static_cast<float>(h);
    if (skippedRows != 0)
    {
        // With 64 texture rows, 10 skipped and 20 drawn, t runs from 34/64 to 54/64 and the quad's
        // bottom moves up by 10.
        info.t0 = static_cast<float>(h - skippedRows - rowCount) / fh;
        info.t1 = static_cast<float>(h - skippedRows) / fh;
    }
    else
        info.t0 = static_cast<float>(h - rowCount) / fh;
    // Changed only after the bind, which sizes the upload by it; the full size goes along as the
    // override.
    info.texHeight = rowCount;
    sDrawQuad(info, x, OglWrapSub(y, skippedRows), {255, 255, 255}, alpha, info.texWidth, h);
    return 1;
}

int OpenGLDrawShadow(DrawRequest* req, int x, int y)
{
    SpriteDrawInfo info;
    if (!sFrameInfo(req, &info))
        return 0;
    sTextureSize(&info);
    if (!sBindFrameTexture(&info, nullptr, 0, kSpriteAnyPlain))
        return 1;
    OglSetTextureMode(1);
    int alpha = 255;
    if (gOgl.renderState && gOgl.renderState->blendedShadows)
    {
        OglSetBlendMode(4);
        alpha = 192;
    }
    else
        OglSetBlendMode(1);
    // Squashed to half height and sheared: the top edge sits its own height to the left.
    std::int32_t half = info.texHeight >> 1, oy = info.frame.offsetY >> 1;
    // offsetY is halved with the image and also added to x, so the offset follows the slant. With
    // offsets 0, 64 texture rows and the point (100, 200), the bottom left is (100, 200) and the
    // top left (68, 168).
    std::int32_t topOffset = oy - half, xOffset = OglWrapAdd(oy, info.frame.offsetX), width = info.texWidth;
    const std::int32_t hs = oglPerspectiveHeightScale();
    if (oglPerspectiveIsOn() && hs != kFullHeightScale)
    {
        // `half` is both the height and the sideways shift, so scaling it once keeps the slant.
        half = sScaled(half, hs);
        width = sScaled(width, hs);
        topOffset = sScaled(topOffset, hs);
        xOffset = sScaled(xOffset, hs);
    }
    const std::int32_t base = OglWrapAdd(x, xOffset), top = OglWrapAdd(y, topOffset),
                       bottom = OglWrapAdd(top, half);
    const int tw = info.texWidth, th = info.texHeight;
    glColor4ub(0, 0, 0, static_cast<GLubyte>(alpha));
    glBegin(GL_TRIANGLE_FAN);
    sTexCoord(info.s0, info.t0, tw, th);
    glVertex2f(static_cast<float>(OglWrapSub(base, half)), OglFlipY(top));
    sTexCoord(info.s0, info.t1, tw, th);
    glVertex2f(static_cast<float>(base), OglFlipY(bottom));
    sTexCoord(info.s1, info.t1, tw, th);
    glVertex2f(static_cast<float>(OglWrapAdd(base, width)), OglFlipY(bottom));
    sTexCoord(info.s1, info.t0, tw, th);
    glVertex2f(static_cast<float>(OglWrapSub(OglWrapAdd(base, width), half)), OglFlipY(top));
    glEnd();
    return 1;
}

// Draws the frame's outline texture at about a quarter alpha. colourIndex is written into the
// texels, while the vertex colour comes from index 0.
int OpenGLDrawImageSolidColor(DrawRequest* req, int x, int y, int colourIndex)
{
    OglSetBlendMode(4);
    SpriteDrawInfo info;
    if (!sFrameInfo(req, &info))
        return 0;
    // The one-pixel border has to be counted before the texture is sized: a 31-pixel side becomes
    // 33 and takes 64 texels.
    info.frame.width += 2;
    info.frame.height += 2;
    sTextureSize(&info);
    if (!sBindFrameTexture(&info, nullptr, colourIndex, kSpriteOutline))
        return 1;
    // The shape sits one texel in from the left and the bottom, so the quad moves one pixel left
    // and one down to bring it back to its place.
    sDrawQuad(info, OglWrapSub(x, 1), OglWrapAdd(y, 1), sIndexColour(0), 64);
    return 1;
}

// Works out which part of the frame lies within both the rectangle and the screen, then narrows
// the texture coordinates and the quad to it. The part keeps its place and is not stretched.
int OpenGLDrawImageCropped(DrawRequest* req, int x, int y, const GfxCropRect* crop, int drawMode)
{
    int blend = 4, alpha = 255;
    sDrawModeBlend(drawMode, &blend, &alpha);
    SpriteDrawInfo info;
    if (!crop || !sFrameInfo(req, &info))
        return 0;
    sTextureSize(&info);
    if (!sBindFrameTexture(&info, nullptr, 0, kSpritePlain))
        return 1;
    // In 64 bits: the rectangle and the point may sit anywhere in the 32-bit range.
    using I = std::int64_t;
    const I L = crop->left > 0 ? crop->left : 0,
            R = crop->right < gOgl.screenWidth ? crop->right : gOgl.screenWidth;
    // The first kept row is two below the rectangle's top.
    const I T = I{crop->top} + 2 > 0 ? I{crop->top} + 2 : 0;
    const I B = crop->bottom < gOgl.screenHeight ? crop->bottom : gOgl.screenHeight;
    if (L > R || T > B)
        return 1;
    const I width = info.frame.width, height = info.frame.height;
    const I fx0 = I{x} + info.frame.offsetX, fx1 = fx0 + width, fy1 = I{y} + info.frame.offsetY,
            fy0 = fy1 - height;
    if (fx0 >= R || fx1 < L || fy1 < T || fy0 > B)
        return 1;
    const I cropLeft = L - fx0 > 0 ? L - fx0 : 0;
    // A frame from 5 to 45 cropped to 10..30 loses 5 columns on the left and 15 on the right,
    // leaving 20.
    I visibleWidth = width - cropLeft;
    if (fx1 >= R)
        visibleWidth -= fx1 - R;
    // Row B itself is kept: with fy1 = 110 and B = 100, nine rows go and row 100 is the last
    // shown.
    const I cropBottom = fy1 > B ? fy1 - 1 - B : 0;
    // Row T is the first kept: the frame's bottom row sits just above fy1 here.
    const I visibleHeight = fy0 < T ? fy1 - T : height;
    // visibleHeight still counts the rows below B. With fy1 = 110, T = 80 and B = 100 it is 30,
    // and less 9 it leaves the 21 rows 80 to 100.
    const I rows = visibleHeight - cropBottom;
    // Rows cut to nothing are the caller's rectangle, not our fault: nothing is drawn.
    if (rows <= 0 || visibleWidth <= 0)
        return 1;
    const int w = info.texWidth, h = info.texHeight;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    I qy = y, qx = x;
    if (cropBottom != 0)
    {
        // In a 64-row texture those 21 rows run from t = 34/64 to 55/64.
        info.t1 = static_cast<float>(h - cropBottom) / fh;
        info.t0 = static_cast<float>(h - visibleHeight) / fh;
        qy = y - cropBottom;
    }
    else
        info.t0 = static_cast<float>(h - rows) / fh;
    if (cropLeft != 0)
    {
        info.s0 = static_cast<float>(cropLeft) / fw;
        info.s1 = static_cast<float>(visibleWidth + cropLeft) / fw;
        qx = x + cropLeft;
    }
    else
        info.s1 = static_cast<float>(visibleWidth) / fw;
    info.texHeight = static_cast<int>(rows);
    info.texWidth = static_cast<int>(visibleWidth);
    OglSetBlendMode(blend);
    sDrawQuad(info, static_cast<int>(qx), static_cast<int>(qy), {255, 255, 255}, alpha, w, h);
    return 1;
}

// Lays the frame flat on the map: its corners are turned from pixels into map units, projected one
// by one and joined as a quad. The height scale plays no part, as the projection does the
// shrinking.
int OpenGLDrawImagePerspective(DrawRequest* req, std::int32_t mapX, std::int32_t mapY, std::uint32_t tint,
                               int drawMode, int viewSide, const std::uint8_t* colourMap)
{
    SpriteDrawInfo info;
    if (!sFrameInfo(req, &info))
        return 0;
    sTextureSize(&info);
    // One pixel right is (+2048, -2048) in map units, one pixel up (-4096, -4096).
    auto mul = [](std::int32_t a, std::int32_t b)
    { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)); };
    const std::int32_t ox = info.frame.offsetX, oy = info.frame.offsetY;
    const std::int32_t ax = OglWrapAdd(OglWrapAdd(mapX, mul(ox, 2048)), mul(oy, 4096));
    const std::int32_t ay = OglWrapAdd(OglWrapSub(mapY, mul(ox, 2048)), mul(oy, 4096));
    const std::int32_t up = mul(info.texHeight, -4096);
    // Top left, bottom left, bottom right, top right, matching the s and t arrays below. A 32 by
    // 32 texture without offsets has its bottom right at (+65536, -65536) and its top left at
    // (-131072, -131072) from the map point.
    const std::int32_t px[4] = {OglWrapAdd(ax, up), ax, OglWrapAdd(ax, mul(info.texWidth, 2048)),
                                OglWrapAdd(OglWrapAdd(ax, mul(info.texWidth, 2048)), up)};
    const std::int32_t py[4] = {OglWrapAdd(ay, up), ay, OglWrapSub(ay, mul(info.texWidth, 2048)),
                                OglWrapAdd(OglWrapSub(ay, mul(info.texWidth, 2048)), up)};
    float sx[4], sy[4];
    bool visible = false;
    for (int i = 0; i < 4; ++i)
    {
        int x = 0, y = 0;
        OpenGLProjectPoint(px[i], py[i], 0, &x, &y);
        // viewSide 1 moves the picture 160 pixels left and 2 moves it as far right, before
        // visibility is judged.
        sx[i] = static_cast<float>(x) + (viewSide == 2 ? 160.0f : viewSide == 1 ? -160.0f : 0.0f);
        sy[i] = static_cast<float>(static_cast<std::int64_t>(gOgl.screenHeight) - y);
        // One corner inside is enough. sy counts upward, so with the bound at height - 47 a corner
        // within 47 rows of the top does not count.
        if (sx[i] >= 0 && sx[i] < static_cast<float>(gOgl.screenWidth) && sy[i] >= 0 &&
            sy[i] < static_cast<float>(gOgl.screenHeight - 47))
            visible = true;
    }
    if (!visible)
        return 1;
    // Comes after the visibility test, so a quad that is not shown costs no upload.
    if (!sBindFrameTexture(&info, colourMap, 0, kSpritePlain))
        return 1;
    int blend = 4, alpha = 255;
    sDrawModeBlend(drawMode, &blend, &alpha);
    OglSetBlendMode(blend);
    OglSetTextureMode(1);
    const Rgb c = sTintColour(tint);
    glColor4ub(c.r, c.g, c.b, static_cast<GLubyte>(alpha));
    const float s[4] = {info.s0, info.s0, info.s1, info.s1}, t[4] = {info.t0, info.t1, info.t1, info.t0};
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < 4; ++i)
    {
        sTexCoord(s[i], t[i], info.texWidth, info.texHeight);
        glVertex2f(sx[i], sy[i]);
    }
    glEnd();
    return 1;
}
