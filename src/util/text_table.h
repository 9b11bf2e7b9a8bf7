// The text-table reader: splits a tab-separated text table in place and compiles
// its rows into fixed-size binary records by a list of column definitions, filling
// the code and name indexes (util/excel_index.h) that other tables look up.
// The records it builds are the compiled table files, so every layout is a file format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/excel_index.h"

// A header holds at most this many cells, a definition list at most this many rows.
inline constexpr int TABLE_TEXT_MAX_COLUMNS = 280;
inline constexpr int EXCEL_MAX_COLUMN_DEFS = 280;
// Function columns see at most this many characters of their cell.
inline constexpr int EXCEL_FUNC_TEXT_MAX = 255;
// Fields of type FIELD_CODE_KEY_BYTE and FIELD_CODE_KEY_WORD bound their index.
inline constexpr std::int32_t EXCEL_CODE_KEY_BYTE_LIMIT = 256;
inline constexpr std::int32_t EXCEL_CODE_KEY_WORD_LIMIT = 65536;
// A data row whose first cell is exactly this is a separator and is dropped.
inline constexpr const char* TABLE_TEXT_SEPARATOR_ROW = "Expansion";
// The name of the row that ends a definition list (its type is 0).
inline constexpr const char* EXCEL_COLUMN_DEFS_END = "end";
inline constexpr std::size_t TABLE_TEXT_ERROR_SIZE = 256;

enum ExcelFieldType : std::uint32_t
{
    FIELD_END = 0,
    FIELD_ASCII = 1,
    FIELD_DWORD = 2,
    FIELD_WORD = 3,
    FIELD_BYTE = 4,
    FIELD_BYTE_OPT = 5,
    FIELD_UBYTE = 6,
    FIELD_ASCII2 = 7,
    FIELD_UDWORD = 8,
    FIELD_RAWCODE = 9,
    FIELD_CODE_KEY = 10,
    FIELD_CODE_DWORD = 11,
    FIELD_CODE_KEY_BYTE = 12,
    FIELD_CODE_BYTE = 13,
    FIELD_CODE_KEY_WORD = 14,
    FIELD_CODE_WORD = 15,
    FIELD_NAME_KEY = 16,
    FIELD_NAME_ADD_WORD = 17,
    FIELD_NAME_ADD_DWORD = 18,
    FIELD_NAME_DWORD = 19,
    FIELD_NAME_WORD = 20,
    FIELD_NAME_BYTE = 21,
    FIELD_FUNC_WORD = 22,
    FIELD_PARSE = 23,
    FIELD_PARSE2 = 24,
    FIELD_CALC = 25,
    FIELD_BIT = 26,
};
inline constexpr std::uint32_t EXCEL_FIELD_TYPE_LAST = FIELD_BIT;

// FIELD_FUNC_WORD: the low 16 bits of the result are written.
using ExcelFuncWord = std::int32_t (*)(const char* text);
// FIELD_PARSE, FIELD_PARSE2, FIELD_CALC: the callback writes the record itself. The text
// is null for a column the header does not name; the row counts data rows from 0 and the
// column is the cell's header position (after all header cells for an absent column).
using ExcelParseFunc = void (*)(const char* text, void* record, std::uint32_t offset, std::uint32_t length,
                                std::int32_t row, std::int32_t column);

// What a definition links to: the variable holding an index for code and name columns,
// a callback for function columns. Each kind has its own member, so a definition that
// links the wrong kind shows up as a null link rather than a misread pointer.
struct ExcelLink
{
    constexpr ExcelLink() = default;
    constexpr ExcelLink(std::nullptr_t) {}
    constexpr ExcelLink(ExcelIndex** variable) : index(variable) {}
    constexpr ExcelLink(ExcelFuncWord function) : funcWord(function) {}
    constexpr ExcelLink(ExcelParseFunc function) : parse(function) {}

    ExcelIndex** index = nullptr;
    ExcelFuncWord funcWord = nullptr;
    ExcelParseFunc parse = nullptr;
};

struct ColumnDef
{
    const char* name;     // header text that selects the column, matched ignoring case
    std::uint32_t type;   // an ExcelFieldType
    std::uint32_t length; // characters of a text, bit number of a bit, value for a callback
    std::uint32_t offset; // byte offset of the field in the record
    ExcelLink link;
};

// The split table. The text from firstRow to textEnd is the data rows, each cell
// ended by a zero byte and each row by a zero byte and the LF.
struct TableText
{
    char* buffer; // allocated with MemAlloc; owned by the table
    char* firstRow;
    std::int32_t rowCount;    // separator rows not counted
    std::int32_t columnCount; // header cells
    char* textEnd;
};

// Takes the buffer (allocated with MemAlloc) in every case. Null, with the buffer freed,
// when no data row follows the header (last error ERROR_HANDLE_EOF) or when the text is
// malformed (ERROR_INVALID_DATA, with the reason in TableTextGetError): a row that does
// not end in CR LF, a row with more or fewer cells than the header, a zero byte, or a
// header of more than TABLE_TEXT_MAX_COLUMNS cells.
TableText* TableTextOpen(char* buffer, std::uint32_t size);
std::int32_t TableTextGetRowCount(const TableText* table);
// Fills one record per data row (at most rowCount) of the zeroed array and registers
// codes and names in the linked indexes. 0 when the data overflows a byte- or word-keyed
// code index (ERROR_INVALID_DATA, reason in TableTextGetError); the records and indexes
// then hold partial results for the caller to throw away.
int TableTextCompile(TableText* table, const ColumnDef* defs, void* records, std::int32_t rowCount,
                     std::uint32_t recordSize);
void TableTextClose(TableText* table);
// The reason the last open or compile refused its text; empty when none did. One for the
// process: tables are loaded on one thread.
const char* TableTextGetError();

// Run over a compiled table as read back; the records are little-endian already, so it
// changes nothing.
void ExcelWalkColumnDefs(const ColumnDef* defs, void* records, std::int32_t rowCount, std::uint32_t recordSize);
