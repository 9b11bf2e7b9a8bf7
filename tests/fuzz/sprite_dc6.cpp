// Fuzz target: any bytes as a plain sprite file: refused, or prepared and every frame
// drawn at the edges of a small buffer, clipped and unclipped; and read as the sprite
// cache reads a unit graphic: its header, then each direction's frames from its range.
#include <cstdint>
#include <vector>

#include "gfx/sprites/cel_file.h"
#include "gfx/sprites/sprite_draw_rle.h"
#include "gfx/unit_gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    CelDataHeader header{};
    if (CelDataParsePlainHeader(data, DWORD(size), DWORD(size), &header))
        for (DWORD d = 0; d < header.directionCount; ++d)
        {
            const DWORD begin = header.directionOffset[d], end = header.directionOffset[d + 1];
            DWORD at = 0;
            for (DWORD f = 0; f < header.framesPerDirection; ++f)
            {
                CelFrame frame{};
                if (!CelReadFrame(data + begin, end - begin, at, &frame, &at))
                    break;
            }
        }
    std::vector<BYTE> image(data, data + size);
    CelFile cel{};
    cel.image = image.data();
    cel.size = DWORD(image.size());
    if (!CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, -1))
        return 0;
    constexpr LONG kPitch = 48, kRows = 40;
    std::vector<BYTE> buffer(kPitch * kRows);
    DrawRequest request{};
    request.celFile = &cel;
    for (DWORD d = 0; d < 64 && cel.framesPerDirection; d += 7)
    {
        request.direction = d;
        request.frame = d % cel.framesPerDirection;
        request.frameOut = CelCmpGetFrame(&request);
        for (LONG at : {-30, 0, 20, 45})
        {
            CelCmpDrawFrame(&request, at, at + 10, 0, 0, buffer.data(), kRows, kPitch, nullptr, nullptr, nullptr);
            CelCmpDrawFrame(&request, at, at, 5, 40, buffer.data(), kRows, kPitch, nullptr, nullptr, nullptr);
        }
    }
    CelCmpFreeCelFile(&cel);
    return 0;
}
