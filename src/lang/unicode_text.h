// 16-bit (UCS-2) text for everything the player sees: conversions, copies,
// comparisons, the line-break rule, possessives, number formats and a small
// formatter. Sizes count characters of the destination, terminator included;
// every function that writes into a buffer is given its size and keeps within it.
#pragma once

#include <cstddef>
#include <cstdint>

using UChar = std::uint16_t;

// Conversions.
UChar* UnicodeFromAscii(UChar* destination, const char* text, std::size_t size);
char* UnicodeToAscii(char* destination, const UChar* text, std::size_t size);
UChar* UnicodeFromSystem(UChar* destination, const char* utf8, std::size_t size);
UChar* UnicodeFromUtf8(UChar* destination, const char* utf8, std::size_t size);
char* UnicodeToUtf8(char* destination, const UChar* text, std::size_t sizeBytes);
int Utf8EncodeChar(char* destination, UChar value);
int Utf8Length(const char* utf8, std::size_t limitBytes);

// Copies and searches.
UChar* UnicodeCopy(UChar* destination, const UChar* source, std::size_t size);
UChar* UnicodeCopyN(UChar* destination, const UChar* source, std::size_t n);
UChar* UnicodeAppend(UChar* destination, const UChar* source, std::size_t size);
UChar* UnicodeAppendAscii(UChar* destination, const UChar* source, std::size_t n, std::size_t size);
std::size_t UnicodeLength(const UChar* text);
const UChar* UnicodeFindChar(const UChar* text, UChar c);
const UChar* UnicodeFindString(const UChar* text, const UChar* pattern);

// Comparisons: -1, 0 or 1.
int UnicodeCompare(const UChar* a, const UChar* b);
int UnicodeCompareN(const UChar* a, const UChar* b, std::size_t n);
int UnicodeCompareNoCase(const UChar* a, const UChar* b);
int UnicodeCompareNoCaseN(const UChar* a, const UChar* b, std::size_t n);
UChar UnicodeFold(UChar c);

// Character tests and words. (UnicodeIsAlpha answers whether the character is white space.)
int UnicodeIsAlpha(const UChar* c);
int UnicodeIsBreakAllowed(const UChar* text, std::size_t position);
int UnicodeEndsWithAny(const UChar* word, const char* list);
UChar* UnicodeInflect(UChar* destination, const UChar* owner, const UChar* owned, std::size_t size, int form);

// Numbers with thousands separators; a size below 3 gives an empty text.
UChar* UnicodeFormat(UChar* destination, std::int32_t value, std::size_t size);
UChar* UnicodeFormatV(UChar* destination, std::uint32_t value, std::size_t size);
UChar* UnicodeFormatN(UChar* destination, std::uint32_t low, std::uint32_t high, std::size_t size);

// %d, %u, %s (16-bit text) and %%. Formats come from the string tables, so a conversion
// it does not know ends the output there instead of stopping the program.
UChar* UnicodeWordWrap(std::size_t size, UChar* destination, const UChar* format, ...);
