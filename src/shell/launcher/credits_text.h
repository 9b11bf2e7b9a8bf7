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
