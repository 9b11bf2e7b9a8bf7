// Perspective projection. Every product and sum wraps as 32-bit arithmetic does, so a point
// far off the map projects somewhere harmless instead of overflowing.
#include "gfx/gl/gl_perspective.h"

#include <array>

#include "gfx/gl/gl_state.h"

namespace
{
// Everything the projection keeps between calls: the divisor table, the view centre in map units,
// and the height scale that the last OpenGLProjectPointHeight left for later sprite draws.
// `filled` lets the first sEntry build the table on demand.
struct PerspectiveState
{
    std::array<std::int32_t, kPerspectiveTableSize> table;
    std::int32_t centreX, centreY;
    std::int32_t heightScale;
    bool filled;
};
PerspectiveState sPersp{{}, 0, 0, kFullHeightScale, false};

// Multiplies as unsigned because signed overflow is undefined in C++, then takes the low 32 bits
// as the signed result.
std::int32_t sMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

void sFill()
{
    for (int k = 0; k < kPerspectiveTableSize; ++k)
    {
        const int z = k - 4096;
        // The divisor is held to -5999..-1, so it is never zero and every entry is negative: k =
        // 4096 gives 3072000 / -3000 = -1024, and depths from 2999 up give -3072000.
        const int d = z <= -2999 ? -5999 : (z >= 2999 ? -1 : z - 3000);
        sPersp.table[k] = 3072000 / d;
    }
    sPersp.filled = true;
}

std::int32_t sEntry(std::int32_t k)
{
    if (!sPersp.filled)
        sFill();
    // The mask works as a modulo since the size is a power of two: k = 8192 reads entry 0 and k =
    // -1 reads entry 8191.
    return sPersp.table[static_cast<std::uint32_t>(k) & (kPerspectiveTableSize - 1)];
}

// The centre-relative sum and difference of a map point in screen steps.
void sDelta(std::int32_t x, std::int32_t y, std::int32_t* s, std::int32_t* d)
{
    const std::int32_t dx = sMul(OglWrapSub(x, sPersp.centreX), 24) >> 16;
    const std::int32_t dy = sMul(OglWrapSub(y, sPersp.centreY), 24) >> 16;
    *s = OglWrapAdd(dy, dx);
    *d = OglWrapSub(dy, dx);
}
} // namespace

void oglPerspectiveInit() { sPersp.filled = false; }
void oglPerspectiveShutdown() { sPersp.filled = false; }

void oglPerspectiveReset()
{
    sFill();
    sPersp.heightScale = kFullHeightScale;
}

int oglPerspectiveIsOn()
{
    const RenderState* rs = gOgl.renderState;
    return rs && rs->perspectiveOn ? rs->perspectiveOption : 0;
}

std::int32_t oglPerspectiveHeightScale() { return sPersp.heightScale; }
std::int32_t oglPerspectiveDivisor(int k) { return sEntry(k); }

int OpenGLSetViewCenter(std::int32_t x, std::int32_t y)
{
    sPersp.centreX = x;
    sPersp.centreY = y;
    return 1;
}

int OpenGLProjectPoint(std::int32_t x, std::int32_t y, std::int32_t z, int* sx, int* sy)
{
    std::int32_t s, d;
    sDelta(x, y, &s, &d);
    // For a point 65536 past the centre in x, s = 24 and d = -24, so at z = 0 k is 4110 and f is
    // -1028; it lands 17 pixels right of the middle and 8 - 32 = -24 from half height.
    const std::int32_t k = OglWrapAdd(OglWrapAdd(sMul(s, 641464), sMul(z, 628736)) >> 20, 4096);
    const std::int32_t f = sEntry(k);
    *sx = OglWrapAdd(gOgl.screenWidth / 2, sMul(sMul(d, f), 724) >> 20);
    const std::int32_t lift = OglWrapSub(sMul(z, 1088008), sMul(s, 370688)) >> 10;
    *sy = OglWrapSub(OglWrapAdd(gOgl.screenHeight / 2, sMul(lift, f) >> 20), 32);
    return 1;
}

int OpenGLProjectPointHeight(std::int32_t x, std::int32_t y, std::int32_t, int* sx, int* sy, int tall)
{
    std::int32_t s, d;
    sDelta(x, y, &s, &d);
    const std::int32_t e = sMul(s, 641464) >> 20;
    const std::int32_t f = sEntry(OglWrapAdd(e, 4096));
    *sx = OglWrapAdd(gOgl.screenWidth / 2, sMul(sMul(d, f), 724) >> 20);
    const std::int32_t t = sMul(s, -724) >> 1;
    const std::int32_t yy = sMul(f, t) >> 20;
    *sy = OglWrapSub(OglWrapAdd(gOgl.screenHeight / 2, yy), 16);
    // The same point 128 steps deeper: how much a standing sprite shrinks there.
    const std::int32_t f2 = sEntry(OglWrapAdd(e, 4096 + 128));
    // At the centre yy is 0 and f2 is -1069, so h is 231 and the scale becomes 254, or 277 when
    // tall. It stays in force until the next call here or a reset.
    const std::int32_t h = OglWrapSub(yy, sMul(OglWrapAdd(t, 226304), f2) >> 20);
    sPersp.heightScale = sMul(h, tall ? 1228 : 1126) >> 10;
    return 1;
}

int OpenGLResetHeightScale()
{
    sPersp.heightScale = kFullHeightScale;
    return 1;
}
