// The base library's bounded 8-bit string calls: copy, append, format, search,
// split and hash. A size always counts the whole buffer, terminator included,
// and no call writes past it. Null pointers set the last error 87.
#pragma once

#include <cstdarg>
#include <cstdint>

// Given to ZStrAppend as the size, and to the converters as a source count: no bound.
inline constexpr std::uint32_t ZSTR_NO_LIMIT = 0x7FFFFFFF;

// ZStrHash flag: hash the characters exactly (no case folding, no slash turning).
inline constexpr std::uint32_t ZSTR_HASH_EXACT = 0x1;

// ZStrHashPath folds and hashes at most this many characters.
inline constexpr std::uint32_t ZSTR_HASH_PATH_MAX = 1023;

std::uint32_t ZStrCopy(char* dest, const char* source, std::uint32_t size);
std::uint32_t ZStrAppend(char* dest, const char* source, std::uint32_t size);
std::uint32_t ZStrLen(const char* text);
char* ZStrDup(const char* text);
char* ZStrChr(const char* text, char c);
char* ZStrChrR(const char* text, char c);
int ZStrCmpN(const char* a, const char* b, std::uint32_t count);
int ZStrCmpNI(const char* a, const char* b, std::uint32_t count);
std::uint32_t ZStrPrintf(char* dest, std::uint32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
std::uint32_t ZStrVPrintf(char* dest, std::uint32_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Takes the next token of *text into buffer (at most size - 1 characters kept,
// the rest of the token skipped) and advances *text past it. A double quote among
// the separators turns quoting on; *quoted becomes 1 when the token was quoted.
void ZStrTokenize(const char** text, char* buffer, std::uint32_t size, const char* separators, int* quoted);

std::uint32_t ZStrHash(const char* text, std::uint32_t flags, std::uint32_t seed);
// The hash of the case-insensitive text-key tables (base/hash_table.h).
std::uint32_t ZStrHashPath(const char* text);

// Compares as ZStrHashPath folds: a to z without regard to case, "/" equal to "\".
int ZStrCmpPath(const char* a, const char* b);

char* ZStrUpper(char* text);
char* ZStrLower(char* text);
