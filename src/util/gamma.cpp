// Gamma ramps and the sine table.
#include "util/gamma.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
// Computes gamma ramps, keeps the one in force and serves sine and cosine from a table filled
// during static construction. DisplaySetGamma builds into a local array first, so rejected values
// leave the stored ramp alone, then hands the stored copy to the applier if one is installed.
// DisplayRestoreGamma drops the ramp and passes null.
struct SineTable
{
    std::array<float, 512> entries;
    SineTable()
    {
        // pi rounded to single precision, the sine in double, the entry rounded back to single.
        const double p = static_cast<float>(M_PI);
        for (int i = 0; i < 512; ++i)
            entries[i] = static_cast<float>(std::sin(p * i / 256.0));
    }
};
const SineTable sSineTable;

struct DisplayGammaState
{
    DisplayGammaApplier applier;
    bool saved; // a ramp of ours is in force and the original can be restored
    std::uint8_t ramp[DISPLAY_GAMMA_ENTRIES];
};
DisplayGammaState sDisplayGammaState;
} // namespace

bool GammaBuildTable(std::int32_t g, double c, void* output, int entrySize, std::int32_t n, std::int32_t max)
{
    // Writing the contrast test as a negated range also rejects NaN, which fails both comparisons.
    if ((entrySize != 1 && entrySize != 2 && entrySize != 4) || g < 0 || !(c >= 0 && c <= 100) || !output)
        return false;
    double m = static_cast<double>(n) - 1;
    for (std::int32_t i = 0; i <= m; ++i)
    {
        // With g 50 the exponent is 2, so entry 128 of 256 with c 0 and max 255 gives 64. For g 0
        // the infinite exponent sends the entries below the last to 0.
        double p = m > 0 ? std::pow(i / m, g > 0 ? 100.0 / g : HUGE_VAL) : 1.0;
        if (g == 0 && i == static_cast<std::int32_t>(m))
            p = 1.0;
        double lin = m > 0 ? g / 100.0 * i * max / m : 0;
        if (lin > max)
            lin = max;
        // The capped straight line gets weight c and the power curve 100 - c, so the sum is
        // divided by 100.
        lin *= c;
        auto value = static_cast<std::int64_t>((p * max * (100 - c) + lin) / 100);
        auto* out = static_cast<std::uint8_t*>(output) + std::size_t(i) * entrySize;
        if (entrySize == 1)
            *out = static_cast<std::uint8_t>(value);
        else if (entrySize == 2)
        {
            auto v = static_cast<std::uint16_t>(value);
            std::memcpy(out, &v, 2);
        }
        else
        {
            auto v = static_cast<std::uint32_t>(value);
            std::memcpy(out, &v, 4);
        }
    }
    return true;
}

// Masking the unsigned value wraps any angle into the table: -1 reads entry 511.
float TableSin(std::int32_t angle) { return sSineTable.entries[static_cast<std::uint32_t>(angle) & 511]; }
// Cosine is sine a quarter turn ahead, 128 of 512 steps.
float TableCos(std::int32_t angle) { return sSineTable.entries[static_cast<std::uint32_t>(angle + 128) & 511]; }

// Stores the pointer only; a ramp already in force is not sent until the next DisplaySetGamma.
void DisplaySetGammaApplier(DisplayGammaApplier applier) { sDisplayGammaState.applier = applier; }

void DisplaySetGamma(std::uint32_t, std::int32_t gamma, double linearShare)
{
    std::uint8_t ramp[DISPLAY_GAMMA_ENTRIES];
    if (!GammaBuildTable(gamma, linearShare, ramp, 1, DISPLAY_GAMMA_ENTRIES, 255))
        return;
    std::memcpy(sDisplayGammaState.ramp, ramp, sizeof ramp);
    sDisplayGammaState.saved = true;
    if (sDisplayGammaState.applier)
        sDisplayGammaState.applier(sDisplayGammaState.ramp);
}

void DisplayRestoreGamma(std::uint32_t)
{
    if (!sDisplayGammaState.saved)
        return;
    sDisplayGammaState.saved = false;
    if (sDisplayGammaState.applier)
        sDisplayGammaState.applier(nullptr);
}

const std::uint8_t* DisplayGetGammaRamp() { return sDisplayGammaState.saved ? sDisplayGammaState.ramp : nullptr; }
