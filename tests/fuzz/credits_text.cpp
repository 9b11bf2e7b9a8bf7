// Fuzz target: any bytes as the credits file; every line stays within its bound and the
// columns come out level, ending in "The End".
#include <cstdint>
#include <cstdlib>

#include "shell/launcher/credits_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<CreditsLine> lines = DecodeCreditsText(data, size);
    for (const CreditsLine& line : lines)
        if (line.size() > CREDITS_LINE_MAX)
            std::abort();
    const CreditsColumns c = FillCreditsColumns(lines);
    if (c.left.size() != c.right.size() || c.endMark != static_cast<int>(c.centre.size()) - 1 ||
        c.centre.back().text != u"The End" || c.left.size() + CREDITS_LEAD_LINES + 1 != c.centre.size())
        std::abort();
    return 0;
}
