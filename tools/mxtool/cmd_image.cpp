// mxtool image FILE OUT.ppm: decodes a PCX, BMP or TGA file with the base
// library's image reader and writes it as a binary PPM, palette applied.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/image_file.h"
#include "command.h"
#include "platform/win32/kernel_object.h"

namespace
{
// The reader takes 32-bit sizes.
constexpr std::size_t kMaxFileSize = 0x7FFFFFFF;

// Returns 1, so a caller reports the failure and leaves in one statement; wrong usage returns 2
// instead.
int sFail(const char* what, const char* path)
{
    std::fprintf(stderr, "mxtool image: %s: %s\n", path, what);
    return 1;
}

// The reader runs twice: first without buffers to learn the dimensions, then into buffers sized
// from them. The output is opened only once every pixel is converted, so a failed decode leaves an
// existing OUT.ppm untouched.
int sImage(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: mxtool image FILE OUT.ppm\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return sFail("cannot open", argv[1]);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<BYTE> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty() || data.size() > kMaxFileSize)
        return sFail(data.empty() ? "empty file" : "file too large", argv[1]);
    const DWORD size = static_cast<DWORD>(data.size());

    DWORD width = 0, height = 0, bits = 0;
    if (!ZBmpDecodeImage(ZBMP_KIND_DETECT, data.data(), size, nullptr, nullptr, 0, &width, &height, &bits))
        return sFail("not a readable PCX, BMP or TGA image", argv[1]);
    // The size test keeps data[1] in range. The answer is needed below because PCX orders its
    // 32-bit channels differently.
    const bool pcx = size >= 2 && (data[0] | (data[1] << 8)) == ZBMP_PCX_MAGIC;
    // BMP rows below 8 bits per pixel stay packed.
    const std::size_t rowBytes = (std::size_t{width} * bits + 7) / 8;
    // Rows are rounded up to whole bytes with no further padding: 10 pixels take 2 bytes at 1 bit
    // and 30 at 24 bits.
    const std::size_t total = rowBytes * height;
    // A zero width or height ends here too, and the upper limit lets total fit the DWORD passed to
    // the second decode.
    if (total == 0 || total > kMaxFileSize)
        return sFail("image size out of range", argv[1]);
    // Two PCX planes have no colour meaning of their own.
    if (pcx && bits == 16)
        return sFail("unsupported bits per pixel", argv[1]);
    std::vector<BYTE> pixels(total);
    std::vector<BYTE> palette(ZBMP_PALETTE_BYTES);
    if (!ZBmpDecodeImage(ZBMP_KIND_DETECT, data.data(), size, palette.data(), pixels.data(),
                         static_cast<DWORD>(total), &width, &height, &bits))
        return sFail("not a readable PCX, BMP or TGA image", argv[1]);

    std::vector<BYTE> rgb;
    rgb.reserve(std::size_t{width} * height * 3);
    // Palette entries lie four bytes apart and the fourth byte is skipped: index 5 reads bytes 20,
    // 21 and 22.
    auto indexed = [&](unsigned index) {
        rgb.insert(rgb.end(), {palette[index * 4], palette[index * 4 + 1], palette[index * 4 + 2]});
    };
    for (DWORD y = 0; y < height; ++y)
    {
        const BYTE* row = pixels.data() + rowBytes * y;
        for (DWORD x = 0; x < width; ++x)
        {
            switch (bits)
            {
            case 1:
            case 4:
            {
                // The leftmost pixel sits in the high bits. At 4 bits, x = 3 gives byte 1 and
                // shift 8 - 4 * 2 = 0, the low half.
                const unsigned perByte = 8 / bits, shift = 8 - bits * (x % perByte + 1);
                indexed((row[x / perByte] >> shift) & ((1u << bits) - 1));
                break;
            }
            case 8:
                indexed(row[x]);
                break;
            case 16:
            {
                const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
                // Copying the top bits into the low ones spreads 0..31 over 0..255: 31 becomes 248
                // | 7 = 255, and 16 becomes 132.
                auto five = [](unsigned c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
                rgb.insert(rgb.end(), {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31)});
                break;
            }
            case 24:
                rgb.insert(rgb.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
                break;
            case 32:
            {
                const BYTE* p = row + x * 4;
                // Four PCX planes come out alpha, blue, green, red; BMP and TGA keep blue, green, red, alpha.
                if (pcx)
                    rgb.insert(rgb.end(), {p[3], p[2], p[1]});
                else
                    rgb.insert(rgb.end(), {p[2], p[1], p[0]});
                break;
            }
            default:
                return sFail("unsupported bits per pixel", argv[1]);
            }
        }
    }

    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return sFail("cannot create", argv[2]);
    std::fprintf(out, "P6\n%u %u\n255\n", width, height);
    const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    // fclose comes first in the test so the file is closed even after a short write; buffered data
    // may also fail only at this point.
    if (std::fclose(out) != 0 || !ok)
        return sFail("write failed", argv[2]);
    return 0;
}
} // namespace

MX_COMMAND(image, "image", "image FILE OUT.ppm   decode a PCX, BMP or TGA image to a binary PPM", sImage);
