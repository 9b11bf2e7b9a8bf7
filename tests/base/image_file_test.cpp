// Image decoding: exact output bytes for the layouts that are easy to get
// wrong (plane order and padding, bottom-up rows, colour-map offsets), the
// refusals, and that a small buffer is never written past.
#include "base/image_file.h"
#include "platform/path.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include <fstream>

#include <vector>

#include "platform/win32/kernel_object.h"

namespace
{
using Bytes = std::vector<BYTE>;

void sPut16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
void sPut32(Bytes& b, std::size_t at, unsigned v)
{
    sPut16(b, at, v & 0xFFFF);
    sPut16(b, at + 2, v >> 16);
}

struct Decoded
{
    BOOL ok;
    DWORD error, width, height, bits;
    Bytes pixels, palette;
};

// Decodes into a buffer of bufferSize bytes followed by guard bytes that must stay untouched.
Decoded sDecode(const Bytes& file, DWORD bufferSize, DWORD kind = ZBMP_KIND_DETECT)
{
    constexpr DWORD kGuard = 16;
    Decoded d{};
    Bytes buffer(bufferSize + kGuard, 0xEE);
    d.palette.assign(ZBMP_PALETTE_BYTES, 0xEE);
    SetLastError(0);
    d.ok = ZBmpDecodeImage(kind, file.data(), static_cast<DWORD>(file.size()), d.palette.data(), buffer.data(),
                           bufferSize, &d.width, &d.height, &d.bits);
    d.error = GetLastError();
    for (DWORD i = bufferSize; i < bufferSize + kGuard; ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "written past the buffer at " << i;
    buffer.resize(bufferSize);
    d.pixels = buffer;
    return d;
}

Bytes sPcxHeader(unsigned width, unsigned height, unsigned planes, unsigned bytesPerLine)
{
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    sPut16(b, 8, width - 1);
    sPut16(b, 10, height - 1);
    b[65] = static_cast<BYTE>(planes);
    sPut16(b, 66, bytesPerLine);
    return b;
}

TEST(ImageFile, PcxPlanesComeOutBlueGreenRedWithoutPadding)
{
    Bytes f = sPcxHeader(3, 2, 3, 4);
    // Row 0: R 10 20 30 pad; a run of 3 x 5 covers R's pad, G0 and G1; G2 7, pad; B 1 2 3 pad.
    // Row 1: a run of 6 x 200 covers all of R and G0, G1.
    f.insert(f.end(), {10, 20, 30, 0xC3, 5, 7, 0, 1, 2, 3, 0, 0xC6, 200, 99, 0, 4, 5, 6, 0});
    Decoded d = sDecode(f, 18);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(d.height, 2u);
    EXPECT_EQ(d.bits, 24u);
    EXPECT_EQ(d.pixels, (Bytes{1, 5, 10, 2, 5, 20, 3, 7, 30, 4, 200, 200, 5, 200, 200, 6, 99, 200}));

    // A buffer of one and a half pixels takes only what fits.
    Decoded part = sDecode(f, 5);
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.pixels, (Bytes{1, 5, 10, 2, 5}));
}

TEST(ImageFile, Pcx8BitTakesItsPaletteFromTheEnd)
{
    Bytes f = sPcxHeader(2, 2, 1, 2);
    f.insert(f.end(), {0xC3, 9, 0xC1}); // a run of three 9s, then a run header whose value byte is missing
    f.push_back(0x0C);
    for (int i = 0; i < 768; ++i)
        f.push_back(static_cast<BYTE>(i));
    Decoded d = sDecode(f, 4);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bits, 8u);
    // The last run has no value byte before the palette: decoding stops there.
    EXPECT_EQ(d.pixels, (Bytes{9, 9, 9, 0xEE}));
    EXPECT_EQ((Bytes(d.palette.begin(), d.palette.begin() + 8)), (Bytes{0, 1, 2, 0, 3, 4, 5, 0}));
    // Too short for the palette it must have.
    Bytes shortFile(f.begin(), f.begin() + 128 + 768);
    EXPECT_FALSE(sDecode(shortFile, 4).ok);
}

Bytes sBmp(int width, int height, unsigned bits, unsigned paletteEntries, const Bytes& rows)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    sPut32(b, 10, 54 + paletteEntries * 4);
    sPut32(b, 14, 40);
    sPut32(b, 18, static_cast<unsigned>(width));
    sPut32(b, 22, static_cast<unsigned>(height));
    sPut16(b, 26, 1);
    sPut16(b, 28, bits);
    for (unsigned i = 0; i < paletteEntries; ++i)
        b.insert(b.end(),
                 {static_cast<BYTE>(i), 0x10, static_cast<BYTE>(0x80 + i), 0xFF}); // blue, green, red, unused
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

TEST(ImageFile, Bmp8BitRowsArePaddedAndBottomUp)
{
    Bytes f = sBmp(3, 2, 8, 2, {1, 0, 1, 0xAA, 0, 1, 0, 0xAA});
    Decoded d = sDecode(f, 6);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{0, 1, 0, 1, 0, 1}));
    // Red, green, blue, 0; the entries the file lacks are black.
    EXPECT_EQ((Bytes(d.palette.begin(), d.palette.begin() + 12)),
              (Bytes{0x80, 0x10, 0, 0, 0x81, 0x10, 1, 0, 0, 0, 0, 0}));

    Decoded part = sDecode(f, 4);
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.pixels, (Bytes{0, 1, 0, 1}));
}

TEST(ImageFile, BmpRefusals)
{
    const Bytes rows{1, 0, 1, 0, 0, 1, 0, 0};
    Bytes shortData = sBmp(3, 2, 8, 2, rows);
    shortData.pop_back();
    Bytes rle = sBmp(3, 2, 8, 2, rows);
    rle[30] = 1;
    Bytes topDown = sBmp(3, -2, 8, 2, rows);
    Bytes oddDepth = sBmp(3, 2, 7, 2, rows);
    Bytes hugeWidth = sBmp(0x7FFFFFFF, 2, 32, 0, rows);
    for (const Bytes* f : {&shortData, &rle, &topDown, &oddDepth, &hugeWidth})
    {
        Decoded d = sDecode(*f, 8);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.error, ERROR_INVALID_DATA);
        EXPECT_EQ(d.width, 0u);
    }
}

Bytes sTgaHeader(BYTE type, BYTE mapType, unsigned first, unsigned length, BYTE entryBits, unsigned width,
                 unsigned height, BYTE depth, BYTE descriptor)
{
    Bytes b(18, 0);
    b[1] = mapType;
    b[2] = type;
    sPut16(b, 3, first);
    sPut16(b, 5, length);
    b[7] = entryBits;
    sPut16(b, 12, width);
    sPut16(b, 14, height);
    b[16] = depth;
    b[17] = descriptor;
    return b;
}

TEST(ImageFile, TgaBottomUpRowsAndColourMaps)
{
    Bytes f = sTgaHeader(2, 0, 0, 0, 0, 1, 2, 24, 0);
    f.insert(f.end(), {1, 2, 3, 4, 5, 6});
    Decoded d = sDecode(f, 6);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{4, 5, 6, 1, 2, 3}));

    // A colour map of two 32-bit entries from index 3, after a 2-byte id field.
    Bytes m = sTgaHeader(1, 1, 3, 2, 32, 2, 1, 8, 0x20);
    m[0] = 2;
    m.insert(m.end(), {0xAB, 0xCD, 10, 20, 30, 40, 11, 21, 31, 41, 3, 4});
    d = sDecode(m, 2);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{3, 4}));
    EXPECT_EQ((Bytes(d.palette.begin() + 8, d.palette.begin() + 24)),
              (Bytes{0, 0, 0, 0, 30, 20, 10, 40, 31, 21, 11, 41, 0, 0, 0, 0}));
    // Without a palette request the pixels still start after the colour map.
    Bytes px(2);
    ASSERT_TRUE(ZBmpDecodeImage(ZBMP_KIND_TGA, m.data(), static_cast<DWORD>(m.size()), nullptr, px.data(), 2,
                                nullptr, nullptr, nullptr));
    EXPECT_EQ(px, (Bytes{3, 4}));
}

TEST(ImageFile, TgaCodedPacketsAreCutAndChecked)
{
    // A run of 3 over a 2-pixel image is cut to 2.
    Bytes f = sTgaHeader(10, 0, 0, 0, 0, 2, 1, 24, 0x20);
    f.insert(f.end(), {0x82, 7, 8, 9});
    Decoded d = sDecode(f, 6);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (Bytes{7, 8, 9, 7, 8, 9}));
    // A raw packet of two pixels with only one present.
    Bytes cut = sTgaHeader(10, 0, 0, 0, 0, 2, 1, 24, 0x20);
    cut.insert(cut.end(), {0x01, 1, 2, 3, 4});
    EXPECT_FALSE(sDecode(cut, 6).ok);
}

TEST(ImageFile, TgaHeadersThatAreNotAccepted)
{
    const Bytes refused[] = {
        sTgaHeader(3, 0, 0, 0, 0, 1, 1, 24, 0),           // grey image type
        sTgaHeader(2, 0, 0, 0, 0, 1, 1, 16, 0),           // 16-bit pixels
        sTgaHeader(2, 0, 0, 0, 0, 1, 1, 32, 0),           // 32 bits without 8 alpha bits
        sTgaHeader(2, 0, 0, 0, 0, 1, 1, 24, 0x40),        // interleaved
        sTgaHeader(1, 1, 200, 57, 24, 1, 1, 8, 0),        // colour map past 256 entries
        sTgaHeader(1, 1, 0, 2, 16, 1, 1, 8, 0),           // 16-bit colour map
        sTgaHeader(2, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 24, 0), // far more pixels than bytes
    };
    for (const Bytes& f : refused)
        EXPECT_FALSE(sDecode(f, 8).ok);
}

TEST(ImageFile, ArgumentsAndKinds)
{
    const Bytes one{0x0A};
    BYTE px[4];
    DWORD w = 7;
    SetLastError(0);
    EXPECT_FALSE(ZBmpDecodeImage(0, one.data(), 1, nullptr, px, 4, &w, nullptr, nullptr));
    EXPECT_EQ(w, 0u);
    struct Case
    {
        DWORD kind;
        const BYTE* data;
        DWORD size, bufferSize;
    } invalid[] = {{0, nullptr, 4, 4}, {0, one.data(), 0, 4}, {0, one.data(), 1, 0}, {4, one.data(), 1, 4}};
    for (const Case& c : invalid)
    {
        SetLastError(0);
        EXPECT_FALSE(
            ZBmpDecodeImage(c.kind, c.data, c.size, nullptr, px, c.bufferSize, nullptr, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Sizes alone, with no pixel buffer.
    Bytes f = sTgaHeader(2, 0, 0, 0, 0, 1, 2, 24, 0);
    f.insert(f.end(), 6, 0);
    DWORD h = 0, bits = 0;
    EXPECT_TRUE(ZBmpDecodeImage(3, f.data(), static_cast<DWORD>(f.size()), nullptr, nullptr, 0, &w, &h, &bits));
    EXPECT_EQ(w * 100 + h * 10, 120u);
    EXPECT_EQ(bits, 24u);

    // From a file through the file unit: a loose file beside the program.
    EXPECT_FALSE(ZBmpLoadImage("", nullptr, px, 4, &w, &h, &bits));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ZBmpLoadImage("no_such_logo.pcx", nullptr, px, 4, &w, &h, &bits));
    char folder[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder), MAC_NO_ERR);
    std::string name = "image_load_" + std::to_string(getpid()) + ".tga";
    std::string path = std::string(folder) + "/" + name;
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    PathCacheFlush();
    BYTE loaded[6] = {};
    EXPECT_TRUE(ZBmpLoadImage(name.c_str(), nullptr, loaded, sizeof loaded, &w, &h, &bits));
    EXPECT_EQ(w * 100 + h * 10 + bits, 120u + 24u);
    std::remove(path.c_str());
}
} // namespace
