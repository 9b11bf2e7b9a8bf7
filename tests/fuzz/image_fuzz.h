// The body of the image fuzz targets: any bytes decoded as one image kind, into a
// buffer of the size the header asks for (bounded) and into one far too small.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image_file.h"

inline int FuzzImageKind(DWORD kind, const std::uint8_t* data, std::size_t size)
{
    constexpr DWORD kMaxBuffer = 1u << 22;
    if (size > 0xFFFFFFFFu)
        return 0;
    const DWORD n = static_cast<DWORD>(size);
    std::vector<BYTE> palette(ZBMP_PALETTE_BYTES);
    DWORD width = 0, height = 0, bits = 0;
    if (!ZBmpDecodeImage(kind, data, n, palette.data(), nullptr, 0, &width, &height, &bits))
        return 0;
    const std::uint64_t want = (std::uint64_t{width} * bits + 7) / 8 * height;
    std::vector<BYTE> pixels(want && want < kMaxBuffer ? want : kMaxBuffer);
    ZBmpDecodeImage(kind, data, n, palette.data(), pixels.data(), static_cast<DWORD>(pixels.size()), &width,
                    &height, &bits);
    BYTE tiny[3];
    ZBmpDecodeImage(ZBMP_KIND_DETECT, data, n, nullptr, tiny, sizeof tiny, nullptr, nullptr, nullptr);
    return 0;
}
