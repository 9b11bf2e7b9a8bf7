// Conversion between Mac OS Roman and Windows-1252 text through two fixed
// tables; characters without a counterpart become a plain look-alike.
#pragma once

#include <cstddef>

// Both copy until the NUL has been copied or size - 1 characters are written, and always
// write a NUL at destination[size - 1]; a size of 0 writes nothing.
void MacRomanToAnsi(const char* source, char* destination, std::size_t size);
void AnsiToMacRoman(const char* source, char* destination, std::size_t size);
unsigned char MacRomanToAnsiChar(unsigned char c);
unsigned char AnsiToMacRomanChar(unsigned char c);
