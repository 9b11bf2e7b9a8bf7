// The data-table loader that every table unit calls: every game table reaches the game as a compiled ".bin"
// (a 32-bit row count, then the fixed-size records) read through the archives. In
// compile mode the text table is compiled first by its column definitions and the
// compiled file written to disk, then read back exactly as in normal play.
// Formula columns compile into separate byte-code files that records point into.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"
#include "util/formula.h"
#include "util/text_table.h"

inline constexpr const char* DATA_TBLS_FOLDER = "DATA\\GLOBAL\\EXCEL";
inline constexpr std::uint32_t DATA_TBLS_COUNT_SIZE = 4;
// Code buffers grow by this much at a time.
inline constexpr std::uint32_t DATA_TBLS_CODE_GROWTH = 1024;
// A formula field holding no formula.
inline constexpr std::int32_t DATA_TBLS_NO_CODE = -1;
// What a string-key column gets for a key no string table holds.
inline constexpr std::uint16_t DATA_TBLS_STRING_MISSING = 5382;
inline constexpr std::size_t DATA_TBLS_PATH_SIZE = 260;
inline constexpr std::size_t DATA_TBLS_ERROR_SIZE = 512;

// A formula byte-code buffer: the code of every formula of a table, concatenated.
struct DataTblsCode
{
    std::uint8_t* data; // MemAlloc block or null
    std::uint32_t size;
    std::uint32_t capacity;
};

// One byte-order fix-up entry; a list ends with a zero entry.
struct DataTblsByteOrderEntry
{
    std::uint32_t width;
    std::uint32_t offset;
};

// The records (free with DataTblsFreeTable) and their count through count when given.
// Null when the file cannot be loaded, the text table cannot be compiled, or the compiled
// file's length is not 4 + count x recordSize (ERROR_FILE_NOT_FOUND, ERROR_HANDLE_EOF or
// ERROR_INVALID_DATA, with a log line); *count is then 0. A count of 0 gives a valid
// empty table: a non-null pointer just past the count.
void* DataTblsLoadTable(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::int32_t* count,
                        std::uint32_t recordSize);
void DataTblsFreeTable(void* records);
// A compiled table keeps numbers only: the names of one column of the text table, when the
// archive holds it, go into the index as compiling would number them. 0 without the text.
int DataTblsLoadTextNames(HZARCHIVE archive, const char* name, const char* column, ExcelIndex** index);
// The same names kept beside the compiled table, so that play need not parse the text: a
// compiled file of fixed DATA_TBLS_NAME_RECORD-byte records, each a name's key with a zero
// byte after it, in the order compiling numbered them. Written (compile mode) only when the
// index numbers its names 0, 1, 2 ... in that order, so that adding them again in turn
// gives the same numbers; nothing is written otherwise.
inline constexpr std::uint32_t DATA_TBLS_NAME_RECORD = EXCEL_NAME_KEY_SIZE;
void DataTblsWriteNames(const char* name, const ExcelIndex* index);
// Adds the names of the name's file to the index in order; 0 (the index untouched) when the
// file is missing or malformed.
int DataTblsLoadNames(HZARCHIVE archive, const char* name, ExcelIndex* index);
// The records of a compiled image when its length matches its count; null otherwise
// (ERROR_INVALID_DATA). Reads nothing outside the size bytes given.
const void* DataTblsCheckBin(const void* image, std::uint32_t size, std::uint32_t recordSize, std::int32_t* count);
// Writes the count then the records to the named file in the table folder; nothing
// when the file cannot be created.
void DataTblsWriteBin(const char* fileName, const void* records, std::uint32_t byteSize, std::int32_t rowCount);

// In compile mode writes a filled buffer to the name's ".bin" and frees it; then, in
// every mode, reads that file back into the buffer (null with size 0 when it is missing).
void DataTblsLoadCodeFile(HZARCHIVE archive, const char* name, DataTblsCode* code);
// Appends the byte code and returns the offset it starts at.
std::int32_t DataTblsAppendCode(DataTblsCode* code, const std::uint8_t* bytes, std::uint32_t length);
// Compiles a formula cell into the buffer: its offset, or DATA_TBLS_NO_CODE for an empty
// or absent cell or one that does not compile.
std::int32_t DataTblsCompileFormula(const char* text, DataTblsCode* code, FormulaFunctionLookup functions,
                                    FormulaArity arity, FormulaNameLookup names);
void DataTblsFreeCode(DataTblsCode* code);
// 1 when every 32-bit formula field (FIELD_CALC columns) of the records is
// DATA_TBLS_NO_CODE or an offset inside the code; 0 otherwise (ERROR_INVALID_DATA, logged).
int DataTblsCheckCodeOffsets(const ColumnDef* columns, const void* records, std::int32_t count,
                             std::uint32_t recordSize, const DataTblsCode* code);
// The code at offset and the bytes left after it; null for no formula or a bad offset.
const std::uint8_t* DataTblsGetCode(const DataTblsCode* code, std::int32_t offset, std::int32_t* length);

void DataTblsFixByteOrder(const DataTblsByteOrderEntry* entries, std::int32_t count, void* records,
                          std::uint32_t recordSize);

// The tables read since the master load began, in load order (a table read twice is listed twice).
inline constexpr std::int32_t DATA_TBLS_MAX_LOADED = 256;
struct DataTblsLoadedTable
{
    char name[32];
    std::int32_t rows;
};
const DataTblsLoadedTable* DataTblsGetLoadedTables(std::int32_t* count);
// Logs why a table was refused and keeps the text for DataTblsGetLastError.
void DataTblsNoteRefusal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A table unit's refusal: notes why as above, sets the error, and gives 0.
int DataTblsRefuse(DWORD error, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Why the last table or master load was refused; empty when nothing was.
const char* DataTblsGetLastError();
// A master load starts with no refusal kept and no table read; its own refusal replaces the table's.
void DataTblsBeginLoadRecord();
void DataTblsKeepLastError(const char* text);
// Compile mode is on when value is 0.
void DataTblsSetTextMode(int value);
int DataTblsIsCompileMode();
std::uint16_t DataTblsGetStringIndex(const char* key);
