// Fuzz target: the colour-variant files with random contents and lengths. The first byte picks
// which files exist, the rest is cut among them; every transform index of every class is then
// asked for and each map must be whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/looks/pal_shift.h"

namespace
{
const std::uint8_t* gData = nullptr;
std::size_t gSize = 0, gPos = 0;
std::uint8_t gMask = 0;
int gFile = 0;

bool sServe(const char*, std::vector<std::uint8_t>* bytes)
{
    const int file = gFile++;
    if (!(gMask >> (file % 8) & 1) || gPos >= gSize)
        return false;
    // The length of this file: the next two bytes, at most what is left.
    std::size_t n = gData[gPos++];
    if (gPos < gSize)
        n = n << 8 | gData[gPos++];
    n = n % 8193;
    if (n > gSize - gPos)
        n = gSize - gPos;
    bytes->assign(gData + gPos, gData + gPos + n);
    gPos += n;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    gData = data, gSize = size, gPos = 1, gMask = data[0], gFile = 0;
    PalShiftSetFileSource(sServe);
    PalShiftSetColourSetting(data[0] & 1);
    PalShiftLoadTables();
    for (std::uint32_t c = 0; c < 400; ++c)
        PalShiftLoadMonster(c);
    volatile std::uint32_t sum = 0;
    for (std::uint32_t c = 0; c < 400; c += 37)
        for (std::int32_t t = -2; t < 300; ++t)
            if (const std::uint8_t* map = PalShiftTransformFor(c, t))
                for (int i = 0; i < 256; ++i)
                    sum = sum + map[i];
    if (const std::uint8_t* g = GetGreenBloodMap())
        sum = sum + g[255];
    PalShiftFreeTables();
    PalShiftSetFileSource(nullptr);
    return 0;
}
