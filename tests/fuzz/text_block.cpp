// The text block over any 16-bit text in both modes, and the 0x27 handler over any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gameui/text/text_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<UChar> text(size / 2 + 1, 0);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[i / 2] = static_cast<UChar>(data[i] | (data[i + 1] << 8));
    for (int mode : {2, 3})
    {
        auto b = TextBuildBlock(text.data(), mode);
        for (const auto& line : b->lines)
            if (line.empty() || line.back() != 0 || line.size() > TEXT_BLOCK_LINE_MAX + 1)
                if (mode == 2)
                    __builtin_trap();
        TextDrawBlockAt(*b, 10, 10);
    }
    TextOnNpcTextMessage(data, static_cast<int>(size));
    TextFreeTimed();
    return 0;
}
