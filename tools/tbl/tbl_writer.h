// Our string-table writer and its source format, for mxtool, the tests and the
// sample data. The game only reads .tbl files (lang/string_table.h, whose
// layout constants, CRC and key hash this writer uses).
//
// Source format, UTF-8, one string a line in string-index order:
//   KEY<TAB>TEXT      the next string index gets this key and text
//   @N                the next string index is N; skipped indexes get an empty key and text
//   # ...             a comment; empty lines are skipped too
// In KEY and TEXT, \n \r \t and \\ stand for a line feed, carriage return, tab and backslash;
// a KEY starting with \# or \@ starts with # or @. A carriage return ending a line is dropped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TblEntry
{
    std::string key;
    std::string text;
};

// Up to 65535 strings; each text below 65536 bytes.
inline constexpr std::size_t TBL_MAX_STRINGS = 65535;
inline constexpr std::size_t TBL_MAX_TEXT_BYTES = 65535;
// The index array holds 16-bit slot numbers, so no slot beyond 65535 can be reached.
inline constexpr std::uint32_t TBL_MAX_SLOTS = 65536;

// Parses a source into entries (index = position). False with "line N: reason" in error.
bool TblParseSource(std::string_view source, std::vector<TblEntry>* out, std::string* error);
// The source text of entries; runs of empty entries are written as @N.
std::string TblFormatSource(std::span<const TblEntry> entries);
// The .tbl bytes. slots 0 picks a hash table of 1.5 to 4 times the count with short probe runs;
// otherwise at least the count.
bool TblBuild(std::span<const TblEntry> entries, std::uint32_t slots, std::vector<std::uint8_t>* out,
              std::string* error);
