// Fuzz target: any bytes as a pal.pl2 image: refused, or loaded with every table slot and
// shift row readable to its end, and nearest-colour queries answered.
#include <cstdint>

#include "ui/ui_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VrWinPaletteReset();
    if (!VrWinPaletteLoadImage(data, size, "fuzz"))
        return 0;
    unsigned sum = 0;
    for (int slot = 0; slot < PALETTE_TABLE_SLOTS; ++slot)
        if (const std::uint8_t* t = VrWinPaletteGetSlot(slot))
            sum += t[0] + t[slot < 3 || (slot >= 65 && slot <= 67) ? 65535 : slot == 69 ? 767 : 255];
    for (int r = 0; r < 128; ++r)
        sum += VrWinPaletteGetShiftRow(r)[255];
    sum += static_cast<unsigned>(VrWinPaletteFindNearest(data[0], data[1], data[2]));
    VrWinPaletteReset();
    return static_cast<int>(sum & 0);
}
