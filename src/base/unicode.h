// Unicode converters of the string unit: UTF-16 (native order) to UTF-8 and
// back, and Windows-1252 to UTF-16. Counts of 16-bit text are in units.
#pragma once

#include <array>
#include <cstdint>

// The mark written for a unit or value that has no encoding.
inline constexpr std::uint16_t ZSTR_REPLACEMENT = 0xFFFD;
// What the five bytes undefined in Windows-1252 turn into.
inline constexpr std::uint16_t ZSTR_ANSI_UNDEFINED = 0xFFFF;

// Writes UTF-8 for the units until a zero unit or sourceCount units (ZSTR_NO_LIMIT:
// no bound). Returns 0 when the terminator was written, -1 when the source range
// ended (or was empty) first, or the bytes the next character needed when it did
// not fit (1 for the terminator). Surrogate pairs become one four-byte character;
// a lone surrogate becomes U+FFFD.
int ZStrUtf16ToUtf8(char* dest, std::uint32_t destSize, const std::uint16_t* source, std::uint32_t sourceCount,
                    std::uint32_t* bytesWritten, std::uint32_t* unitsRead);

// Decodes well-formed UTF-8 into UTF-16. Returns 0 when the terminator was written,
// 1 when the destination filled, -1 for text that is not valid (nothing written) or a
// source range that ended (or was empty) first, and -2 to -4 for a character cut by the
// end of the range (-1 minus its trailing bytes).
int ZStrUtf8ToUtf16(std::uint16_t* dest, std::uint32_t destCount, const char* source, std::uint32_t sourceCount,
                    std::uint32_t* unitsWritten, std::uint32_t* bytesRead);

// Maps count bytes (or the text with its terminator when shorter) through Windows-1252.
std::uint32_t ZStrAnsiToUtf16(std::uint16_t* dest, const char* source, std::uint32_t count);

// Well-formed UTF-8 whose single bytes are tab, line feed, carriage return or printable.
bool ZStrIsValidUtf8(const char* text);
std::uint32_t ZStrConvertByTable(const std::uint16_t* table, std::uint16_t* dest, const char* source,
                                 std::uint32_t count);

// The Windows-1252 to UTF-16 table.
extern const std::array<std::uint16_t, 256> ZStrAnsiTable;
