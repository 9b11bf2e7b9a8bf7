// The indexes that tie the data tables together: sorted code indexes (four-character
// codes to row numbers) and name indexes (lower-cased names to numbers, found through a
// hash). One index object serves as one kind or the other, never both.
#pragma once

#include <cstdint>

// A name is kept as at most this many characters, lower-cased (A to Z only).
inline constexpr int EXCEL_NAME_KEY_SIZE = 32;
inline constexpr int EXCEL_NAME_MAX = EXCEL_NAME_KEY_SIZE - 1;
// The entry array of a code index grows in steps of this many entries (by half
// its size once it is large, so a long fill copies it only a few times).
inline constexpr std::int32_t EXCEL_INDEX_GROWTH = 64;
// The code of a cell: its first four characters, padded with blanks.
inline constexpr int EXCEL_CODE_LENGTH = 4;
inline constexpr char EXCEL_CODE_PAD = ' ';

struct ExcelIndexEntry
{
    std::uint32_t code;
    std::int32_t row;
};
static_assert(sizeof(ExcelIndexEntry) == 8);

struct ExcelNameEntry
{
    char key[EXCEL_NAME_KEY_SIZE];
    std::int32_t number;
};

struct ExcelIndex
{
    std::int32_t count;       // entries added (name index: numbers handed out)
    std::int32_t capacity;    // entries the array holds (code index)
    ExcelIndexEntry* entries; // see `sorted`; null in a name index
    // Name index: the distinct names in the order they came, and a hash of positions in
    // them (a power of two of slots, -1 marks a free one). Names are null in a code index.
    ExcelNameEntry* names;
    std::int32_t nameCount;
    std::int32_t nameCapacity;
    std::int32_t* nameHash;
    std::int32_t nameHashCapacity;
    // Codes are found through a hash of every entry. The array holds
    // entries[0, sorted) in code order and the recent adds after them in the order
    // they came; they are sorted in when they outgrow the sorted part (or on
    // ExcelIndexCompact), so a fill of n codes is O(n log n).
    std::int32_t sorted;
    std::int32_t hashCapacity; // a power of two, or 0
    ExcelIndexEntry* hash;     // every entry; row -1 marks a free slot
};

// Entries of the arrays that ExcelGetLinkEnd walks: a list ended by a zero first word.
struct ExcelLinkEntry
{
    std::uint32_t word;
    std::uint32_t value;
};
static_assert(sizeof(ExcelLinkEntry) == 8);

ExcelIndex* ExcelCreateIndex(const char* file, int line);
void ExcelFreeIndex(ExcelIndex* index);

// Code index. A code already present is registered under the next free higher value,
// so a lookup of the code finds the first row that carried it. Returns the new row number.
std::int32_t ExcelIndexAdd(ExcelIndex* index, std::uint32_t code);
// -1 when the code is missing or the index is null or empty.
std::int32_t ExcelIndexFind(const ExcelIndex* index, std::uint32_t code);
// Sorts the recent adds in, so that entries[0, count) is one sorted run.
void ExcelIndexCompact(ExcelIndex* index);
// The code registered for a row, with blanks turned into zero bytes and a zero byte
// after the four: false (output untouched) when no entry carries that row.
bool ExcelGetCodeText(const ExcelIndex* index, std::int32_t row, char output[EXCEL_CODE_LENGTH + 1]);

// Name index. Add hands out the next number even when the name is already there (the
// name then keeps its first number, which is returned).
std::int32_t ExcelCodeIndexAdd(ExcelIndex* index, const char* text);
std::int32_t ExcelCodeIndexGetOrAdd(ExcelIndex* index, const char* text);
// -1 when missing or the index is null.
std::int32_t ExcelCodeIndexFind(const ExcelIndex* index, const char* text);

// The distinct names held, in the order they came: the key (lower-cased, at most
// EXCEL_NAME_MAX characters) and number of the one at a position, null past the end.
std::int32_t ExcelCodeIndexNameCount(const ExcelIndex* index);
const char* ExcelCodeIndexNameAt(const ExcelIndex* index, std::int32_t position, std::int32_t* number);

// The array itself when its first word is 0, else the entry just past the first later
// entry whose first word is 0. The array must hold such an entry.
const ExcelLinkEntry* ExcelGetLinkEnd(const ExcelLinkEntry* entries);

// The code of a text: the first four characters, first in the lowest byte, blanks after.
std::uint32_t ExcelMakeCode(const char* text);
