// The banner picture's staging buffer and texels. The file is a modder's: a
// picture of any other size or depth is refused and the record closed.
#include "sound/banner.h"

#include <cstring>
#include <vector>

#include "base/archive/archive.h"
#include "base/image_file.h"

namespace
{
// One set of buffers serves all records, so opening a second picture replaces the texels that an
// earlier open record draws from.
struct BannerState
{
    bool exists;
    std::vector<BYTE> staging; // 64 rows of 512 palette indexes
    std::vector<BYTE> texels[2];
    const BannerHost* host;
};
BannerState sBannerState;

// Without a host the texels are still built and BannerTexels can read them; they are just not
// uploaded.
void sUpload(bool linear)
{
    BannerState& b = sBannerState;
    if (b.host && b.host->upload)
        for (int t = 0; t < 2; ++t)
            b.host->upload(t, b.texels[t].data(), linear);
}
} // namespace

void BannerSetHost(const BannerHost* host) { sBannerState.host = host; }

BOOL OglSmackInit()
{
    BannerState& b = sBannerState;
    b.staging.assign(BANNER_STAGING_PITCH * BANNER_STAGING_ROWS, 0);
    // Zeroed texels have an alpha of 0; GFXOpenVideo makes them opaque before the first upload.
    for (auto& t : b.texels)
        t.assign(BANNER_TEXEL_BYTES, 0);
    b.exists = true;
    return TRUE;
}

// Pointers obtained from BannerTexels end here. The host stays set, so a later OglSmackInit can go
// on with it.
void OglSmackFree()
{
    BannerState& b = sBannerState;
    b.staging.clear();
    b.staging.shrink_to_fit();
    for (auto& t : b.texels)
    {
        t.clear();
        t.shrink_to_fit();
    }
    b.exists = false;
}

const BYTE* BannerTexels(int texture)
{
    return sBannerState.exists && (texture == 0 || texture == 1) ? sBannerState.texels[texture].data() : nullptr;
}

void GFXOpenVideo(const char* fileName, VideoRecord* record, char kind)
{
    BannerState& b = sBannerState;
    if (!record)
        return;
    if (!b.exists)
    {
        GFXCloseVideo(record);
        return;
    }
    // Everything is reset to opaque black and uploaded before the file is touched, so a refused
    // picture leaves black textures instead of the previous banner.
    std::memset(b.staging.data(), 0, b.staging.size());
    for (auto& t : b.texels)
        for (std::size_t i = 0; i < t.size(); i += 4)
        {
            t[i] = t[i + 1] = t[i + 2] = 0;
            t[i + 3] = 255;
        }
    sUpload(false);
    // Set before loading; each failure below goes through GFXCloseVideo, which puts it back to 0
    // so that nothing is drawn.
    record->kind = kind;
    if (kind == 's')
    {
        // This renderer plays no video streams.
        GFXCloseVideo(record);
        return;
    }
    if (kind != 'p')
        return;

    void* data = nullptr;
    DWORD size = 0;
    if (!fileName || !ZFileLoadFileEx(nullptr, fileName, &data, &size, 0, 0, nullptr) || !data)
    {
        GFXCloseVideo(record);
        return;
    }
    BYTE palette[ZBMP_PALETTE_BYTES] = {};
    DWORD width = 0, height = 0, bits = 0;
    // The decoder may write 468 x 60 = 28080 bytes and packs the rows without gaps. They are
    // spread afterwards from the bottom up, because the new place of row 1, bytes 512 to 979,
    // covers the start of row 2 at 936.
    const BOOL decoded = ZBmpDecodeImage(ZBMP_KIND_PCX, static_cast<const BYTE*>(data), size, palette,
                                         b.staging.data(), BANNER_WIDTH * BANNER_HEIGHT, &width, &height, &bits);
    // Unloaded before the result is judged, so the refusals below have no file data to release.
    ZFileUnloadFile(data);
    if (!decoded || width != BANNER_WIDTH || height != BANNER_HEIGHT || bits != 8)
    {
        GFXCloseVideo(record);
        return;
    }
    // Rows move from a pitch of 468 to 512, the last first; the columns past 468 are cleared.
    for (DWORD row = BANNER_HEIGHT - 1; row >= 1; --row)
        std::memmove(&b.staging[row * BANNER_STAGING_PITCH], &b.staging[row * BANNER_WIDTH], BANNER_WIDTH);
    // After the move, bytes 468 to 511 of row 0 still hold the start of packed row 1, which would
    // show as stray pixels at the right.
    for (DWORD row = 0; row < BANNER_STAGING_ROWS; ++row)
        std::memset(&b.staging[row * BANNER_STAGING_PITCH + BANNER_WIDTH], 0, BANNER_STAGING_PITCH - BANNER_WIDTH);
    for (int t = 0; t < 2; ++t)
        for (DWORD row = 0; row < BANNER_TEXTURE_HEIGHT; ++row)
            for (DWORD col = 0; col < BANNER_TEXTURE_WIDTH; ++col)
            {
                // Texture 1 starts at column 256, so its columns 0 to 211 hold the picture and 212
                // to 255 the cleared border.
                const BYTE index = b.staging[row * BANNER_STAGING_PITCH + t * BANNER_TEXTURE_WIDTH + col];
                BYTE* texel = &b.texels[t][(row * BANNER_TEXTURE_WIDTH + col) * 4];
                // Index 0 is black whatever the palette says, which also keeps the cleared border
                // black.
                if (index == 0)
                    texel[0] = texel[1] = texel[2] = 0;
                else
                {
                    texel[0] = palette[index * 4 + 0];
                    texel[1] = palette[index * 4 + 1];
                    texel[2] = palette[index * 4 + 2];
                }
                texel[3] = 255;
            }
    sUpload(true);
}

void BannerQuads(const VideoRecord& r, BannerQuad quads[2])
{
    // 60 / 64 = 0.9375 of the height and 212 / 256 = 0.828125 of the second texture's width are
    // picture; the coordinates stop there to leave out the border.
    constexpr float kRows = float(BANNER_HEIGHT) / float(BANNER_TEXTURE_HEIGHT);
    constexpr float kColumns = float(BANNER_WIDTH - BANNER_TEXTURE_WIDTH) / float(BANNER_TEXTURE_WIDTH);
    const float x = float(r.x), y = float(r.y);
    // The record's y is the bottom edge, so with y at 600 both quads span 536 to 600, and the 60
    // picture rows are stretched over 64.
    quads[0] = {0, x, x + 256.0f, y - 64.0f, y, 0.0f, 1.0f, 0.0f, kRows};
    quads[1] = {1, x + 256.0f, x + float(BANNER_WIDTH), y - 64.0f, y, 0.0f, kColumns, 0.0f, kRows};
}

void GFXDrawVideo(const VideoRecord* record)
{
    const BannerState& b = sBannerState;
    if (!record || record->kind != 'p' || !b.exists || !b.host || !b.host->draw)
        return;
    BannerQuad quads[2];
    BannerQuads(*record, quads);
    b.host->draw(quads, 2);
}

void GFXCloseVideo(VideoRecord* record)
{
    if (!record)
        return;
    if (record->kind == 's' && record->stream)
        record->stream = 0;
    record->kind = 0;
}
