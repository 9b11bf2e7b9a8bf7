// The string tables: every text the player sees, by 16-bit string index or by
// key, from the base, patch and expansion tables of the current language, each
// converted to 16-bit text once at load. Files come through util/vrhell_file.h;
// the language and its codes are lang/language.h, the font map lang/font_map.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

// The .tbl layout, little-endian, packed: a 21-byte header, S 16-bit slot numbers
// (one per string index), H 17-byte hash slots, then NUL-terminated key and string texts.
inline constexpr std::uint32_t STRING_TABLE_HEADER_SIZE = 21;
inline constexpr std::uint32_t STRING_TABLE_SLOT_SIZE = 17;
inline constexpr std::uint32_t STRING_TABLE_HEADER_CRC = 0;         // 16 bits
inline constexpr std::uint32_t STRING_TABLE_HEADER_COUNT = 2;       // 16 bits: S
inline constexpr std::uint32_t STRING_TABLE_HEADER_SLOTS = 4;       // 32 bits: H
inline constexpr std::uint32_t STRING_TABLE_HEADER_DATA_START = 9;  // 32 bits: where the CRC begins
inline constexpr std::uint32_t STRING_TABLE_HEADER_MAX_PROBES = 13; // 32 bits
inline constexpr std::uint32_t STRING_TABLE_HEADER_FILE_END = 17;   // 32 bits
inline constexpr std::uint32_t STRING_TABLE_SLOT_USED = 0;          // 8 bits
inline constexpr std::uint32_t STRING_TABLE_SLOT_INDEX = 1;         // 16 bits
inline constexpr std::uint32_t STRING_TABLE_SLOT_HASH = 3;          // 32 bits, not read
inline constexpr std::uint32_t STRING_TABLE_SLOT_KEY = 7;           // 32 bits: offset from the file start
inline constexpr std::uint32_t STRING_TABLE_SLOT_STRING = 11;       // 32 bits: offset from the file start
inline constexpr std::uint32_t STRING_TABLE_SLOT_LENGTH = 15;       // 16 bits: string bytes
// A table may share texts between slots, but may not make us convert more than this many
// 16-bit characters per byte it holds.
inline constexpr std::uint32_t STRING_TABLE_CONVERT_FACTOR = 4;

// String index ranges: the patch table answers from 10000, the expansion table from 20000.
inline constexpr std::uint32_t STRING_TABLE_PATCH_BASE = 10000;
inline constexpr std::uint32_t STRING_TABLE_EXPANSION_BASE = 20000;
// Asked for an expansion string with no expansion loaded, the game shows this patch string.
inline constexpr std::uint32_t STRING_TABLE_NO_EXPANSION_INDEX = 11078;
// A string index beyond a table's count gives this string of the table.
inline constexpr std::uint32_t STRING_TABLE_OUT_OF_RANGE_INDEX = 500;
// Strings that set the abbreviation letters for thousands to trillions.
inline constexpr std::uint16_t STRING_TABLE_ABBREVIATION_FIRST = 5328;
inline constexpr const char* STRING_TABLE_UNTRANSLATED_MARKER = " -not translated";

inline constexpr const char* STRING_TABLE_BASE_FORMAT = "data\\local\\lng\\%s\\string.tbl";
inline constexpr const char* STRING_TABLE_PATCH_FORMAT = "data\\local\\lng\\%s\\patchstring.tbl";
inline constexpr const char* STRING_TABLE_EXPANSION_FORMAT = "data\\local\\lng\\%s\\expansionstring.tbl";

// One loaded .tbl file.
struct StringTableFile
{
    std::uint8_t* image; // the whole file, MemAlloc'd
    std::uint32_t size;
    std::uint16_t crc;
    std::uint16_t count; // S
    std::uint32_t slots; // H
    std::uint32_t dataStart;
    std::uint32_t maxProbes;
    std::uint32_t fileEnd;
    UChar** strings; // H pointers into block
    UChar* block;
};

std::uint32_t StringTableKeyHash(const char* key);
std::uint16_t StringTableCrc16(const std::uint8_t* bytes, std::size_t size);

// Checks and converts a file image (taking it over, freed on failure). 0 with the last error
// ERROR_INVALID_DATA when a field does not fit the bytes present or the CRC differs.
int StringTableLoadImage(StringTableFile* table, void* image, std::uint32_t size);
// Why this thread's last image was refused (the text of its log line); "" when it was not.
const char* StringTableLastRefusal();
int StringTableLoadFile(StringTableFile* table, const char* path);
void StringTableFreeFile(StringTableFile* table);
const UChar* StringTableGetFromTable(const StringTableFile* table, std::uint16_t index);
// The key of a string index ("" when the index is beyond the table).
const char* StringTableGetKeyFromTable(const StringTableFile* table, std::uint16_t index);
// 1 with the slot's string index and text when the key is in the table.
int StringTableFindInTable(const StringTableFile* table, const char* key, std::uint16_t* index,
                           const UChar** string);

// The tables of one language (the argument, or the current language's folder code when null).
// 1 when loaded; 0 when a table is missing or damaged, and then nothing stays loaded.
// A further call while loaded only adds a reference.
int StringTableLoad(int reserved, const char* language, int withExpansion);
// After a failed StringTableLoad: the table's name and what is wrong with it ("... is damaged: CRC
// mismatch", "... is missing or cannot be read"); empty after a load that did not fail.
const char* StringTableLastError();
void StringTableUnload();
int StringTableIsLoaded();
const UChar* StringTableGet(std::uint16_t index);
std::uint16_t StringTableLookupKey(const char* key, const UChar** string);
const UChar* StringTableFindKey(const char* key);
const UChar* StringTableUntranslated(const char* key);
// The font folder of a language code: JPN, KOR, LATIN2 (POL), CYR (RUS), else LATIN.
const char* StringTableFontFolder(const char* language);
