// Conversion between Mac OS Roman and Windows-1252 text through two fixed
// tables; characters without a counterpart become a plain look-alike.
#pragma once

#include <cstddef>
#include <string>

// Both copy until the NUL has been copied or size - 1 characters are written, and always
// write a NUL at destination[size - 1]; a size of 0 writes nothing.
void MacRomanToAnsi(const char* source, char* destination, std::size_t size);
void AnsiToMacRoman(const char* source, char* destination, std::size_t size);
unsigned char MacRomanToAnsiChar(unsigned char c);
unsigned char AnsiToMacRomanChar(unsigned char c);

// Appends the UTF-8 form of a character of the Basic Multilingual Plane.
void EmuAppendUtf8(std::string& out, unsigned character);
// Mac OS Roman text to UTF-8 and back, for the system's services (clipboard, names) that
// speak UTF-8; characters Mac OS Roman lacks become '?'.
std::string EmuMacRomanToUtf8(const std::string& macRoman);
std::string EmuMacRomanFromUtf8(const char* utf8, std::size_t maxCharacters = static_cast<std::size_t>(-1));
