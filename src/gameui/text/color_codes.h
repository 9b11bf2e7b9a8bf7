// Colour codes inside 16-bit text (the escape of string 3994, "\xFFc", and one character
// 48 + colour),
// the Windows-1252 upper case, and level names. Texts come from the tables and from a host:
// every call works on any length and keeps its terminator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

inline constexpr std::size_t COLOR_TEXT_MAX = 1023;
inline constexpr std::uint16_t COLOR_ESCAPE_STRING = 3994;

// The escape's first character: 0xFF in our tables and without one.
// A string of the table; null for none, or while no table is loaded.
const UChar* UiString(std::uint16_t id);
UChar ColorEscape();
// The whole escape and the colour's character into `out` (room for 5), terminated; its length.
std::size_t ColorCode(UChar* out, int colour);
// Prefixes a non-empty text in place with the escape and the colour; a text whose prefixed
// form would not fit in `capacity` characters (with its terminator) or in 1023 is left as it is.
UChar* ColorizeText(UChar* text, std::size_t capacity, int colour);
// Removes every escape with the character after it, in place; an escape at the end stays.
UChar* StripColorCodes(UChar* text);
UChar* UnicodeToUpper1252(UChar* text);
// A level's name: its record's name through the string table, string 5389 for no record.
const UChar* UiGetLevelName(std::int32_t level);
