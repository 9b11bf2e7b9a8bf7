// Small text helpers for names and codes: a case-insensitive 16-bit hash,
// word capitalisation and bounded in-place lower-casing.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint16_t StringHashNoCase(const char* text);
// Names longer than this are left as they are (they can come from a peer).
inline constexpr std::size_t CAPITALIZE_NAME_MAX = 1024;
void CapitalizeName(char* text);
void StringToLowerN(char* text, std::size_t n);
