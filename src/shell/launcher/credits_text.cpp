#include "shell/launcher/credits_text.h"

std::vector<CreditsLine> DecodeCreditsText(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<CreditsLine> lines;
    if (!bytes || size < 3)
        return lines;
    std::u16string text;
    if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))
    {
        const bool swapped = bytes[0] == 0xFE;
        for (std::size_t i = 2; i + 1 < size; i += 2)
            text.push_back(swapped ? char16_t((bytes[i] << 8) | bytes[i + 1])
                                   : char16_t(bytes[i] | (bytes[i + 1] << 8)));
    }
    else
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(char16_t(bytes[i]));
    CreditsLine line;
    for (std::size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && text[i] != u'\n')
        {
            if (line.size() < CREDITS_LINE_MAX)
                line.push_back(text[i]);
            continue;
        }
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        if (i < text.size() || !line.empty())
            lines.push_back(line);
        line.clear();
    }
    return lines;
}
