// PCX, BMP and TGA decoding from memory. Every header field is read by
// offset after the header's size was checked, and every size product is
// taken in 64 bits, so no header can send a read or a write out of bounds.
#include "base/image_file.h"

#include <cstring>

#include "base/archive/archive.h"

#include "platform/win32/kernel_object.h"

namespace
{
constexpr DWORD kPcxHeaderSize = 128;
constexpr DWORD kPcxPaletteTail = 769; // a marker byte and 256 x red, green, blue
// The palette is counted back from the end of the data, so its place doesn't depend on how long
// the coded pixels are.
constexpr DWORD kPcxMaxPlanes = 4;
constexpr DWORD kBmpFileHeaderSize = 14;
constexpr DWORD kBmpInfoHeaderSize = 40;
constexpr DWORD kTgaHeaderSize = 18;
constexpr DWORD kTgaMaxColourMapEnd = 256;
// These masks apply to the descriptor, byte 17 of the header, whose low four bits give the alpha
// depth. With both direction bits clear the rows are stored bottom-up, left to right.
constexpr BYTE kTgaRightToLeft = 0x10;
constexpr BYTE kTgaTopToBottom = 0x20;
constexpr BYTE kTgaInterleaveMask = 0xC0;

// Builds the value from single bytes, low byte first, so data needs no alignment. The caller must
// have checked that the bytes exist. The bytes 42 4D give 0x4D42.
WORD sU16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD sU32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD{p[3]} << 24); }

struct ImageInfo
{
    DWORD width;
    DWORD height;
    DWORD bitsPerPixel;
};

// What the caller wants filled, handed unchanged to whichever decoder runs. A null palette skips
// the palette. bufferSize counts only with pixels, and a buffer smaller than the image receives
// the first bytes of the output instead of causing a failure.
struct Output
{
    BYTE* palette;
    BYTE* pixels; // null when only the sizes are asked
    DWORD bufferSize;
};

// Returns FALSE so that a decoder can set the error and leave in one statement.
BOOL sRefuse()
{
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
}

std::uint64_t sMin(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }

// Checks the header, copies the palette of a one-plane image, reports the sizes, then expands the
// runs while tracking row, plane and column. Coded data that ends early still gives TRUE, and the
// pixels not reached keep what the buffer held.
BOOL sDecodePcx(const BYTE* data, DWORD size, const Output& out, ImageInfo& info)
{
    if (size < kPcxHeaderSize)
        return sRefuse();
    const DWORD bitsPerPlane = data[3];
    const DWORD xmin = sU16(data + 4), ymin = sU16(data + 6), xmax = sU16(data + 8), ymax = sU16(data + 10);
    const DWORD planes = data[65];
    const DWORD bytesPerLine = sU16(data + 66);
    // Only byte-sized planes are read: each stored byte is one pixel's channel.
    if (xmax < xmin || ymax < ymin || bitsPerPlane != 8 || planes == 0 || planes > kPcxMaxPlanes)
        return sRefuse();
    // The bounds are inclusive, hence the 1: xmin 0 and xmax 319 give a width of 320.
    const DWORD width = xmax + 1 - xmin, height = ymax + 1 - ymin;
    // With shorter lines the column would wrap before reaching the width and leave the end of each
    // row unwritten. As width is at least 1, this also rules out a line length of 0, which the
    // wrap test below could never match.
    if (bytesPerLine < width)
        return sRefuse();
    const DWORD bitsPerPixel = planes * bitsPerPlane;
    DWORD codedEnd = size;
    if (bitsPerPixel == 8)
    {
        if (size < kPcxHeaderSize + kPcxPaletteTail)
            return sRefuse();
        // Stops the run decoder before the palette, so that palette bytes are not taken for
        // pixels.
        codedEnd = size - kPcxPaletteTail;
        if (out.palette)
        {
            const BYTE* p = data + size - (kPcxPaletteTail - 1);
            for (DWORD i = 0; i < ZBMP_PALETTE_ENTRIES; ++i)
            {
                out.palette[i * 4 + 0] = p[i * 3 + 0];
                out.palette[i * 4 + 1] = p[i * 3 + 1];
                out.palette[i * 4 + 2] = p[i * 3 + 2];
                out.palette[i * 4 + 3] = 0;
            }
        }
    }
    info = {width, height, bitsPerPixel};
    if (!out.pixels)
        return TRUE;

    const std::uint64_t rowBytes = std::uint64_t{width} * planes;
    // The smaller of the image and the buffer, in bytes. Both the loop and the single writes stop
    // here.
    const std::uint64_t limit = sMin(rowBytes * height, out.bufferSize);
    DWORD pos = kPcxHeaderSize;
    DWORD row = 0, plane = 0, column = 0;
    // Runs may cross planes and rows; the bytes past the width of each plane's line are padding.
    while (row < height && rowBytes * row < limit && pos < codedEnd)
    {
        BYTE value = data[pos++];
        DWORD count = 1;
        // The two top bits mark a run and the low six give its length: 0xC5 0x07 writes 7 five
        // times. A literal of 0xC0 or more therefore has to be stored as a run of 1, and a length
        // of 0 uses up its value byte and writes nothing.
        if (value >= 0xC0)
        {
            if (pos >= codedEnd)
                break;
            count = value & 0x3F;
            value = data[pos++];
        }
        // The row is tested again here because a run may be longer than what is left of the image.
        for (; count && row < height; --count)
        {
            if (column < width)
            {
                // The first stored plane is the last byte of the pixel: three planes give blue, green, red.
                const std::uint64_t at = rowBytes * row + std::uint64_t{column} * planes + (planes - 1 - plane);
                // Tested for each byte because planes interleave: with three planes, column 2 of
                // row 0 lands at 8, 7 and 6 for planes 0, 1 and 2, so a short buffer can take some
                // channels of a pixel and not others.
                if (at < limit)
                    out.pixels[at] = value;
            }
            if (++column == bytesPerLine)
            {
                column = 0;
                if (++plane == planes)
                {
                    plane = 0;
                    ++row;
                }
            }
        }
    }
    return TRUE;
}

// Checks the header and that all rows are present, converts the colour table, then copies the rows
// in reverse order. Pixels are not unpacked: 1-bit and 4-bit rows come out still packed, several
// pixels to a byte.
BOOL sDecodeBmp(const BYTE* data, DWORD size, const Output& out, ImageInfo& info)
{
    if (size < kBmpFileHeaderSize + kBmpInfoHeaderSize)
        return sRefuse();
    const DWORD pixelOffset = sU32(data + 10);
    const DWORD infoSize = sU32(data + 14);
    const std::int32_t width = static_cast<std::int32_t>(sU32(data + 18));
    const std::int32_t height = static_cast<std::int32_t>(sU32(data + 22));
    const DWORD bitsPerPixel = sU16(data + 28);
    const DWORD compression = sU32(data + 30);
    // Compressed data and top-down (negative height) images are not read.
    if (infoSize < kBmpInfoHeaderSize || width <= 0 || height <= 0 || compression != 0)
        return sRefuse();
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return sRefuse();
    // Rows are stored padded to 4 bytes but written without the padding. Five pixels of 4 bits
    // make 20 bits, so rowLength is 3 and stride is 4.
    const std::uint64_t rowLength = (std::uint64_t{bitsPerPixel} * static_cast<DWORD>(width) + 7) / 8;
    const std::uint64_t stride = (rowLength + 3) & ~std::uint64_t{3};
    // The offset is compared first so that the subtraction can't wrap. The product fits 64 bits
    // even at the largest positive width and height with 32 bits per pixel.
    if (pixelOffset > size || size - pixelOffset < stride * static_cast<DWORD>(height))
        return sRefuse();

    if (out.palette && bitsPerPixel <= 8)
    {
        // The colour table lies between the information header and the pixels;
        // a short table leaves the rest of the palette black.
        const std::uint64_t tableStart = std::uint64_t{kBmpFileHeaderSize} + infoSize;
        // Entries take 4 bytes each. An offset of 1078 with a 40-byte information header leaves
        // 1024 bytes after byte 54, which is 256 entries. Since pixelOffset is within size, so is
        // every entry counted here.
        const std::uint64_t present = pixelOffset > tableStart ? (pixelOffset - tableStart) / 4 : 0;
        const DWORD entries = static_cast<DWORD>(sMin(present, ZBMP_PALETTE_ENTRIES));
        std::memset(out.palette, 0, ZBMP_PALETTE_BYTES);
        for (DWORD i = 0; i < entries; ++i)
        {
            const BYTE* e = data + tableStart + i * 4;
            // The table stores blue, green, red, and the palette wants red first. The fourth byte
            // stays 0 from the memset.
            out.palette[i * 4 + 0] = e[2];
            out.palette[i * 4 + 1] = e[1];
            out.palette[i * 4 + 2] = e[0];
        }
    }
    info = {static_cast<DWORD>(width), static_cast<DWORD>(height), bitsPerPixel};
    if (!out.pixels)
        return TRUE;

    // Stored bottom-up: the last stored row is the first output row.
    std::uint64_t written = 0;
    for (DWORD r = 0; r < static_cast<DWORD>(height) && written < out.bufferSize; ++r)
    {
        // With three rows and a stride of 4, output row 0 is read from 8 bytes past pixelOffset
        // and row 2 from pixelOffset itself.
        const BYTE* from = data + pixelOffset + stride * (static_cast<DWORD>(height) - 1 - r);
        const std::uint64_t n = sMin(rowLength, out.bufferSize - written);
        std::memcpy(out.pixels + written, from, n);
        written += n;
    }
    return TRUE;
}

// Maps stored order to output order for one TGA image. It holds a reference to the Output, which
// must outlive it. The caller keeps k below width x height, so width is not 0 when place divides
// by it.
struct TgaPlacer
{
    const Output& out;
    DWORD width, height, bytesPerPixel;
    bool topDown, rightToLeft;
    std::uint64_t limit;

    // Stored pixel k goes to its place in the top-down, left-to-right output.
    void place(std::uint64_t k, const BYTE* pixel) const
    {
        std::uint64_t row = k / width, column = k % width;
        // For a 4 x 3 bottom-up image with 3 bytes per pixel, stored pixel 1 is row 0, column 1.
        // It moves to row 2 and is written at (2 * 4 + 1) * 3 = 27.
        if (!topDown)
            row = height - 1 - row;
        if (rightToLeft)
            column = width - 1 - column;
        const std::uint64_t at = (row * width + column) * bytesPerPixel;
        for (DWORD j = 0; j < bytesPerPixel && at + j < limit; ++j)
            out.pixels[at + j] = pixel[j];
    }
};

// Checks the header, fills the palette, reports the sizes, then places raw or run-length coded
// pixels. A packet cut short is refused after the palette and earlier pixels were written, so on
// failure the buffers may be partly filled.
BOOL sDecodeTga(const BYTE* data, DWORD size, const Output& out, ImageInfo& info)
{
    if (size < kTgaHeaderSize)
        return sRefuse();
    const DWORD idLength = data[0], mapType = data[1], imageType = data[2];
    const DWORD mapFirst = sU16(data + 3), mapLength = sU16(data + 5), mapEntryBits = data[7];
    const DWORD width = sU16(data + 12), height = sU16(data + 14);
    const DWORD depth = data[16];
    const BYTE descriptor = data[17];
    const DWORD alphaBits = descriptor & 0x0F;

    const bool typeOk = imageType == 1 || imageType == 2 || imageType == 9 || imageType == 10;
    const bool trueColour = mapType == 0 && ((depth == 32 && alphaBits == 8) || (depth == 24 && alphaBits == 0));
    // Bounding first plus length by 256 is what keeps the palette writes below inside its 256
    // entries.
    const bool mapped = mapType == 1 && depth == 8 && mapFirst + mapLength <= kTgaMaxColourMapEnd &&
                        (mapEntryBits == 24 || mapEntryBits == 32);
    if (!typeOk || !(trueColour || mapped) || (descriptor & kTgaInterleaveMask))
        return sRefuse();

    const DWORD entryBytes = (mapEntryBits + 7) / 8;
    const std::uint64_t mapBytes = mapType ? std::uint64_t{mapLength} * entryBytes : 0;
    const DWORD bytesPerPixel = (depth + 7) / 8;
    const bool coded = imageType >= 9;
    const std::uint64_t total = std::uint64_t{width} * height;
    // A coded image's length isn't known before decoding, so only one byte is demanded here and
    // each packet is checked as it is read.
    const std::uint64_t pixelBytes = coded ? 1 : total * bytesPerPixel;
    const std::uint64_t pixelStart = kTgaHeaderSize + idLength + mapBytes;
    if (pixelStart + pixelBytes > size)
        return sRefuse();

    if (out.palette && mapType)
    {
        std::memset(out.palette, 0, ZBMP_PALETTE_BYTES);
        const BYTE* map = data + kTgaHeaderSize + idLength;
        for (DWORD k = 0; k < mapLength; ++k)
        {
            const BYTE* e = map + k * entryBytes;
            // Map entries start at index mapFirst, and palette entries outside the map stay zero
            // from the memset.
            BYTE* p = out.palette + (mapFirst + k) * 4;
            p[0] = e[2];
            p[1] = e[1];
            p[2] = e[0];
            p[3] = entryBytes == 4 ? e[3] : 0;
        }
    }
    info = {width, height, depth};
    if (!out.pixels)
        return TRUE;

    const TgaPlacer placer{out,
                           width,
                           height,
                           bytesPerPixel,
                           (descriptor & kTgaTopToBottom) != 0,
                           (descriptor & kTgaRightToLeft) != 0,
                           sMin(total * bytesPerPixel, out.bufferSize)};
    // Stored in output order: the output is a prefix of the stored pixels.
    const bool inOrder = placer.topDown && !placer.rightToLeft;
    const BYTE* pixels = data + pixelStart;
    // The cast loses nothing, because the check above put pixelStart below size.
    DWORD pos = static_cast<DWORD>(pixelStart);

    if (!coded)
    {
        // The limit is at most the image's byte count, which was checked against size, so the copy
        // stays within both buffers.
        if (inOrder)
            std::memcpy(out.pixels, pixels, placer.limit);
        else
            for (std::uint64_t k = 0; k < total; ++k)
                placer.place(k, pixels + k * bytesPerPixel);
        return TRUE;
    }

    std::uint64_t k = 0;
    // Only in-order output may stop once the buffer is full. In a bottom-up image the last stored
    // row is the first output row, so every packet has to be read.
    while (k < total && pos < size && !(inOrder && k * bytesPerPixel >= placer.limit))
    {
        const BYTE header = data[pos++];
        // The low seven bits hold the count less one, so 0x83 repeats one pixel 4 times and 0x03
        // is followed by 4 separate pixels. The count is cut to the pixels still missing, which
        // keeps place within the image. Packets may cross rows.
        const std::uint64_t count = sMin((header & 0x7Fu) + 1, total - k);
        if (header & 0x80)
        {
            if (size - pos < bytesPerPixel)
                return sRefuse();
            for (std::uint64_t i = 0; i < count; ++i)
                placer.place(k + i, data + pos);
            pos += bytesPerPixel;
        }
        else
        {
            if (size - pos < count * bytesPerPixel)
                return sRefuse();
            for (std::uint64_t i = 0; i < count; ++i)
                placer.place(k + i, data + pos + i * bytesPerPixel);
            pos += static_cast<DWORD>(count * bytesPerPixel);
        }
        k += count;
    }
    return TRUE;
}

void sClearOuts(DWORD* width, DWORD* height, DWORD* bitsPerPixel)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (bitsPerPixel)
        *bitsPerPixel = 0;
}
} // namespace

// Zeroes the outs, picks a decoder by kind or by the first two bytes, and copies the sizes out
// only on success, so after a failure they read 0. With pixels null it gives just the sizes and
// the palette, which lets a caller size its buffer before a second call.
BOOL ZBmpDecodeImage(DWORD kind, const BYTE* data, DWORD dataSize, BYTE* palette, BYTE* pixels, DWORD bufferSize,
                     DWORD* width, DWORD* height, DWORD* bitsPerPixel)
{
    sClearOuts(width, height, bitsPerPixel);
    if (!data || dataSize == 0 || (pixels && bufferSize == 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A kind named by the caller goes straight to its decoder, without a look at the first word.
    if (kind == ZBMP_KIND_DETECT)
    {
        if (dataSize < 2)
            return sRefuse();
        const WORD magic = sU16(data);
        kind = magic == ZBMP_PCX_MAGIC ? ZBMP_KIND_PCX : magic == ZBMP_BMP_MAGIC ? ZBMP_KIND_BMP : ZBMP_KIND_TGA;
    }
    const Output out{palette, pixels, bufferSize};
    ImageInfo info{};
    BOOL ok;
    switch (kind)
    {
    case ZBMP_KIND_BMP:
        ok = sDecodeBmp(data, dataSize, out, info);
        break;
    case ZBMP_KIND_PCX:
        ok = sDecodePcx(data, dataSize, out, info);
        break;
    case ZBMP_KIND_TGA:
        ok = sDecodeTga(data, dataSize, out, info);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ok)
        return FALSE;
    if (width)
        *width = info.width;
    if (height)
        *height = info.height;
    if (bitsPerPixel)
        *bitsPerPixel = info.bitsPerPixel;
    return TRUE;
}

// Loads the file, lets ZBmpDecodeImage detect the format, and unloads the file whether or not
// decoding worked. When loading fails, the error is the one ZFileLoadFile left.
BOOL ZBmpLoadImage(const char* fileName, BYTE* palette, BYTE* pixels, DWORD bufferSize, DWORD* width,
                   DWORD* height, DWORD* bitsPerPixel)
{
    sClearOuts(width, height, bitsPerPixel);
    if (!fileName || !*fileName || (pixels && bufferSize == 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The whole file through the file unit (disk or archives), then the decoder over memory,
    // which never reads past what was loaded.
    void* data = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFile(fileName, &data, &size, 0, nullptr))
        return FALSE;
    BOOL ok = ZBmpDecodeImage(ZBMP_KIND_DETECT, static_cast<const BYTE*>(data), size, palette, pixels, bufferSize,
                              width, height, bitsPerPixel);
    // Saved across the unload, so that the caller sees the decoder's error even if freeing the
    // file changes the last error.
    DWORD error = GetLastError();
    ZFileUnloadFile(data);
    SetLastError(error);
    return ok;
}
