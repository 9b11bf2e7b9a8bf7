// The credits file as lines: UTF-16 with its mark, byte-swapped UTF-16, or 8-bit text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using CreditsLine = std::u16string;

// Fewer than 3 bytes give no lines; line ends are "\n" with an optional "\r" before it. A
// line longer than the limit is cut there.
inline constexpr std::size_t CREDITS_LINE_MAX = 1023;
std::vector<CreditsLine> DecodeCreditsText(const std::uint8_t* bytes, std::size_t size);

// The three rolling columns the credits text fills: a heading in the centre column (colour 1),
// a two-line entry split left and right, a one-line entry in the centre; the columns are
// levelled after every heading and run of entries. An entry whose first line does not start
// with an ASCII letter is the last one read.
struct CreditsCell
{
    CreditsLine text;
    int colour = 0;
};
struct CreditsColumns
{
    std::vector<CreditsCell> left, right, centre;
    int endMark = 0; // the centre column's index of "The End"
};
inline constexpr int CREDITS_LEAD_LINES = 50;
CreditsColumns FillCreditsColumns(const std::vector<CreditsLine>& lines);
