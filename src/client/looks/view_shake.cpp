/*
 * Shakes the view by random offsets whose size follows a rise, a hold and a fall. ViewStartShake
 * records the time and the shape. ViewApplyShake then draws a new offset at each call and adds it
 * to the point, while ViewGetShakeOffset gives back the last one drawn.
 */
#include "client/looks/view_shake.h"

#include "platform/clock.h"

namespace
{
struct ShakeState
{
    std::uint32_t start = 0, rise = 0, hold = 0, fall = 0;
    std::int32_t amplitude = 0, offsetX = 0, offsetY = 0;
    std::uint32_t seed = 0x1234567u;
} sShake;
} // namespace

std::uint32_t ViewRandom(std::uint32_t* seed)
{
    *seed = *seed * 0x6AC690C5u + 666u;
    return *seed & 0xFFFFu;
}

std::uint32_t ViewRandomBelow(std::uint32_t* seed, std::int32_t n)
{
    if (n < 1)
        return 0;
    const std::uint32_t v = ViewRandom(seed);
    const auto u = static_cast<std::uint32_t>(n);
    return (u & (u - 1)) == 0 ? v & (u - 1) : v % u;
}

// Amplitude 10 with rise 100, hold 200 and fall 100 gives 5 at 50 ms, 10 from 100 to 299, 5 at 350
// and 0 at 400. A rise or fall of 0 never reaches its division.
std::int32_t ViewShakeAmplitudeAt(std::uint32_t e)
{
    const std::uint32_t total = sShake.rise + sShake.hold + sShake.fall;
    if (sShake.amplitude == 0 || e > total)
        return 0;
    if (e < sShake.rise)
        return static_cast<std::int32_t>(static_cast<std::int64_t>(sShake.amplitude) * e / sShake.rise);
    if (e >= sShake.rise + sShake.hold)
        return sShake.fall ? static_cast<std::int32_t>(static_cast<std::int64_t>(sShake.amplitude) * (total - e) /
                                                       sShake.fall)
                           : 0;
    return sShake.amplitude;
}

void ViewStartShake(std::int32_t amplitude, std::uint32_t rise, std::uint32_t hold, std::uint32_t fall)
{
    if (hold == 0)
        return;
    sShake.start = GetTickCount();
    sShake.amplitude = amplitude;
    sShake.rise = rise, sShake.hold = hold, sShake.fall = fall;
}

void ViewApplyShake(std::int32_t* x, std::int32_t* y)
{
    const std::uint32_t e = GetTickCount() - sShake.start;
    if (e > sShake.rise + sShake.hold + sShake.fall)
    {
        ViewStopShake();
        return;
    }
    const std::int32_t a = ViewShakeAmplitudeAt(e);
    if (a <= 0)
    {
        sShake.offsetX = sShake.offsetY = 0;
        return;
    }
    // An amplitude of 5 draws from 0 to 9 and takes off 5, so the offset runs from -5 to 4.
    sShake.offsetX = static_cast<std::int32_t>(ViewRandomBelow(&sShake.seed, 2 * a)) - a;
    sShake.offsetY = static_cast<std::int32_t>(ViewRandomBelow(&sShake.seed, 2 * a)) - a;
    *x += sShake.offsetX;
    *y += sShake.offsetY;
}

bool ViewGetShakeOffset(std::int32_t* x, std::int32_t* y)
{
    if (sShake.amplitude == 0)
        return false;
    *x = sShake.offsetX, *y = sShake.offsetY;
    return true;
}

// Leaves the times as they are; an amplitude of 0 is what marks the shake as over.
void ViewStopShake() { sShake.amplitude = sShake.offsetX = sShake.offsetY = 0; }
