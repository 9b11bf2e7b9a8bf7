// Fuzz target: any bytes as a font table (its length in the first two bytes) and the glyph
// cel file after it: refused, or loaded and a text with escapes measured, wrapped and
// looked up through both lookups.
#include <cstdint>
#include <vector>

#include "platform/byte_order.h"
#include "ui/ui_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t tableSize = ReadLe16(data);
    if (size - 2 < tableSize)
        return 0;
    VrWinFontSetCurrent(FONT_8);
    if (!VrWinFontLoadImage(FONT_8, data + 2, tableSize, data + 2 + tableSize, size - 2 - tableSize))
        return 0;
    VrWinFontSetCurrent(FONT_8);
    std::vector<UChar> text;
    for (std::size_t i = 0; i < 64 && i < size; ++i)
        text.push_back(static_cast<UChar>(data[size - 1 - i] | (i % 7 == 0 ? 0xFF00 : 0)));
    text.insert(text.begin(), {0xFF, 'c', '3', 'a', ' ', 0xFF, 'm', 'x', '\n'});
    text.push_back(0);
    VrWinFontGetTextWidth(text.data());
    VrWinFontGetMaxLineWidth(text.data());
    VrWinFontGetTextHeight(text.data());
    for (int w : {0, 7, 40})
    {
        int count = 0;
        VrWinFontFreeLines(VrWinFontWrapText(text.data(), &count, w));
    }
    VrWinFontUnloadAll();
    return 0;
}
