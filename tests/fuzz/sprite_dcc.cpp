// Fuzz target: any bytes as a compressed sprite file: the header refused or read, each
// direction and the whole file decoded or refused inside their buffers, and every
// decoded frame read back and drawn.
#include <cstdint>
#include <vector>

#include "gfx/sprites/sprite_decode.h"
#include "gfx/sprites/sprite_draw_rle.h"
#include "util/mem.h"

namespace
{
void sDecode(const std::uint8_t* data, DWORD size, const CelDataHeader& header, DWORD first, DWORD count)
{
    DWORD offsets[CEL_DATA_MAX_DIRECTIONS + 1] = {};
    DWORD total = 0;
    const DWORD base = header.directionOffset[first];
    BYTE* out = CodecDecodeDcc(data + base, 0, size - base, &header, offsets, first, count, &total, "fuzz");
    if (!out)
        return;
    std::vector<BYTE> buffer(64 * 64);
    for (DWORD d = first; d < first + count; ++d)
    {
        DWORD at = offsets[d];
        for (DWORD f = 0; f < header.framesPerDirection; ++f)
        {
            CelFrame frame{};
            if (!CelReadFrame(out, total, at, &frame, &at))
                break;
            DrawRequest request{};
            request.frameOut = &frame;
            CelCmpDrawFrame(&request, 10, 50, 0, 64, buffer.data(), 64, 64, nullptr, nullptr, nullptr);
        }
    }
    POOL_FREE(0, out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool locked = (CodecLockInit(), true);
    (void)locked;
    if (size > 0x7FFFFFFF)
        return 0;
    CelDataHeader header{};
    if (!CodecParseDccHeader(data, DWORD(size), DWORD(size), &header) || header.directionCount == 0)
        return 0;
    for (DWORD d = 0; d < header.directionCount; ++d)
        sDecode(data, DWORD(size), header, d, 1);
    sDecode(data, DWORD(size), header, 0, header.directionCount);
    return 0;
}
