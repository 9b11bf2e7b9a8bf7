/*
 * Turns the bytes of a credits file into lines and lays those lines out in three columns of equal
 * pace. DecodeCreditsText settles the encoding and cuts the text at line ends; FillCreditsColumns
 * walks the result and pads with blank cells, so that cells with the same index stand at the same
 * height.
 */
#include "shell/launcher/credits_text.h"

#include <algorithm>

std::vector<CreditsLine> DecodeCreditsText(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<CreditsLine> lines;
    if (!bytes || size < 3)
        return lines;
    std::u16string text;
    if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))
    {
        const bool swapped = bytes[0] == 0xFE;
        // A single odd byte at the end is left out.
        for (std::size_t i = 2; i + 1 < size; i += 2)
            text.push_back(swapped ? char16_t((bytes[i] << 8) | bytes[i + 1])
                                   : char16_t(bytes[i] | (bytes[i + 1] << 8)));
    }
    else
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(char16_t(bytes[i]));
    CreditsLine line;
    // Runs one step past the text so that a last line without a line end is still stored. Text
    // ending in a line end gains no extra empty line: "a\n" gives one line.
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

namespace
{
bool sIsHeading(const CreditsLine& line) { return !line.empty() && line[0] == u'*'; }
bool sStartsWithLetter(const CreditsLine& line)
{
    return !line.empty() && ((line[0] >= u'A' && line[0] <= u'Z') || (line[0] >= u'a' && line[0] <= u'z'));
}

void sPad(std::vector<CreditsCell>& column, std::size_t size)
{
    while (column.size() < size)
        column.push_back({});
}

// Brings the columns to the length of the longest and adds one blank line to each. Lengths 52, 52
// and 54 all become 55.
void sLevel(CreditsColumns& c)
{
    const std::size_t sides = std::max(c.left.size(), c.right.size());
    sPad(c.left, sides);
    sPad(c.right, sides);
    const std::size_t all = std::max(sides, c.centre.size());
    sPad(c.left, all);
    sPad(c.right, all);
    sPad(c.centre, all);
    for (auto* column : {&c.left, &c.right, &c.centre})
        column->push_back({});
}
} // namespace

CreditsColumns FillCreditsColumns(const std::vector<CreditsLine>& lines)
{
    CreditsColumns c;
    for (auto* column : {&c.left, &c.right, &c.centre})
        sPad(*column, CREDITS_LEAD_LINES);
    bool inRun = false;
    for (std::size_t i = 0; i < lines.size();)
    {
        if (sIsHeading(lines[i]))
        {
            if (inRun)
                sLevel(c);
            inRun = false;
            c.left.push_back({});
            c.right.push_back({});
            c.centre.push_back({lines[i].substr(1), 1});
            sLevel(c);
            ++i;
            continue;
        }
        const CreditsLine& first = lines[i++];
        // The second line is taken whatever it starts with, unless it is a heading. A one-line
        // entry therefore occurs only before a heading or at the end of the text.
        if (i < lines.size() && !sIsHeading(lines[i]))
        {
            c.left.push_back({first, 0});
            c.right.push_back({lines[i++], 0});
        }
        else
            c.centre.push_back({first, 0});
        // Keeps the centre in step with the sides during a run of two-line entries.
        c.centre.push_back({});
        inRun = true;
        // A blank line also fails this test; the entry itself has already been added.
        if (!sStartsWithLetter(first))
            break;
    }
    if (inRun)
        sLevel(c);
    sPad(c.centre, c.centre.size() + CREDITS_LEAD_LINES);
    c.centre.push_back({u"The End", 0});
    // For the lines "*A", "b", "c" the heading is at index 50, the pair at 52, and the columns are
    // levelled to 54; 50 more blanks put the closing text at 104.
    c.endMark = static_cast<int>(c.centre.size()) - 1;
    return c;
}
