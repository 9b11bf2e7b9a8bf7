/*
 * Estimates distances without a square root, tests points against rectangles, and loads sprite
 * files whose memory belongs to the returned cel until DrawFreeCel gives it back.
 */
#include "client/looks/draw_utils.h"

#include <algorithm>
#include <cstdio>

#include "base/archive/archive.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/unit_gfx.h"
#include "util/log_thread.h"

std::uint32_t OctagonalDistance(std::int32_t dx, std::int32_t dy)
{
    // Magnitudes in 64 bits: |INT32_MIN| fits, and so does the weighted sum.
    const std::uint64_t a =
        dx < 0 ? 0ull - static_cast<std::uint64_t>(static_cast<std::int64_t>(dx)) : static_cast<std::uint64_t>(dx);
    const std::uint64_t b =
        dy < 0 ? 0ull - static_cast<std::uint64_t>(static_cast<std::int64_t>(dy)) : static_cast<std::uint64_t>(dy);
    // For (80, 60) this is (78640 + 24420) >> 10 = 100, the true length; for (8, 0) it is 7, as
    // the weight 983 is a little under 1024.
    return static_cast<std::uint32_t>((std::max(a, b) * 983 + std::min(a, b) * 407) >> 10);
}

bool RectContainsPoint(const DrawRect& r, std::int32_t x, std::int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

CelFile* DrawLoadCel(const char* path)
{
    char name[260];
    std::snprintf(name, sizeof name, "%s%s", path, SpriteCacheGetCelExtension(FALSE));
    void* buffer = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFile(name, &buffer, &size, 0, nullptr))
        return nullptr;
    auto* cel = new CelFile{};
    cel->image = static_cast<BYTE*>(buffer);
    cel->size = size;
    if (!CelCmpInitCelFile(cel, nullptr, __FILE__, __LINE__, -1))
    {
        LogMessage("Not a cel file: %s", name);
        ZFileUnloadFile(buffer);
        delete cel;
        return nullptr;
    }
    return cel;
}

void DrawFreeCel(CelFile*& cel)
{
    if (!cel)
        return;
    // The struct goes last, because cel->image is still needed to unload the file's buffer.
    CelCmpFreeCelFile(cel);
    ZFileUnloadFile(cel->image);
    delete cel;
    cel = nullptr;
}
