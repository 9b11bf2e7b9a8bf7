/*
 * Loads game tables into memory and records how that went. With compile mode on, a table load
 * compiles the text first; both modes then read the file, check its length, run the column
 * definitions over the records and list the table. Names and formula code travel in files of their
 * own, in the same folder. The mode, the last refusal and the list of tables share one static
 * struct with no lock around it. Set the mode before loading, and append a table's formulas before
 * DataTblsLoadCodeFile, which replaces the buffer with what it reads back.
 */
#include "tables/data_tbls.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lang/string_table.h"
#include "platform/crt.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
struct DataTblsState
{
    // Zero at start, so text is not compiled until DataTblsSetTextMode(0) is called.
    int compileMode;
    // Holds one refusal at a time; a longer text is cut to fit, and each new one overwrites the
    // last.
    char lastError[DATA_TBLS_ERROR_SIZE];
    DataTblsLoadedTable tables[DATA_TBLS_MAX_LOADED];
    // Entries in use at the front of tables; DataTblsLoadTable stops raising it at
    // DATA_TBLS_MAX_LOADED.
    std::int32_t tableCount;
};
DataTblsState sDataTblsState;

void sBuildPath(char* path, const char* name, const char* extension)
{
    std::snprintf(path, DATA_TBLS_PATH_SIZE, "%s\\%s%s", DATA_TBLS_FOLDER, name, extension);
}

// Builds the value byte by byte, so it works at any alignment: the bytes 01 02 00 00 give 1 + 2 *
// 256 = 513.
std::uint32_t sReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The inverse of sReadU32, lowest byte first; the two must keep the same order or written counts
// read back wrong.
void sWriteU32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Gives the loaders a null they can return directly, and zeroes the caller's count so that it
// never goes with missing records. count may be null.
void* sRefuse(std::int32_t* count, DWORD error, const char* name, const char* reason)
{
    DataTblsRefuse(error, "data table \"%s\" refused: %s", name, reason);
    if (count)
        *count = 0;
    return nullptr;
}

// Compiles the text table and writes its compiled file; 0 when the text is refused.
int sCompileText(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::uint32_t recordSize)
{
    // "leveldefs" is a second column set over the text of "levels".
    const char* textName = _stricmp(name, "leveldefs") == 0 ? "levels" : name;
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, textName, ".txt");
    std::uint32_t size = 0;
    auto* text = static_cast<char*>(VrHellLoadFile(archive, path, &size));
    // The comma drops the null pointer from sRefuse and returns the int 0. No count is passed,
    // because DataTblsLoadTable zeroes the caller's count itself.
    if (!text)
        return sRefuse(nullptr, ERROR_FILE_NOT_FOUND, name, "text table missing"), 0;
    TableText* table = TableTextOpen(text, size);
    if (!table)
    {
        // Read at once, before the logging inside sRefuse can change it. ERROR_HANDLE_EOF marks a
        // text without data rows; other errors take their reason from the text parser.
        const DWORD error = GetLastError();
        return sRefuse(nullptr, error, name, error == ERROR_HANDLE_EOF ? "no data row" : TableTextGetError()), 0;
    }
    const std::int32_t rows = TableTextGetRowCount(table);
    const std::uint64_t bytes = static_cast<std::uint64_t>(rows) * recordSize;
    // The product is taken in 64 bits, so it cannot wrap before this test. The limit leaves room
    // for the row count in front, keeping the whole file length within 32 bits.
    if (bytes > 0xFFFFFFFFu - DATA_TBLS_COUNT_SIZE)
    {
        TableTextClose(table);
        return sRefuse(nullptr, ERROR_INVALID_DATA, name, "table too large"), 0;
    }
    // A table with no rows still gets a one-byte block, so the compile and the free below have a
    // real pointer.
    void* records = MEM_ALLOC(bytes ? bytes : 1, 0);
    // Bytes that no column fills, such as padding, go into the file as zero instead of leftover
    // memory.
    std::memset(records, 0, static_cast<std::size_t>(bytes));
    const int compiled = TableTextCompile(table, columns, records, rows, recordSize);
    TableTextClose(table);
    if (!compiled)
    {
        MEM_FREE(records);
        return sRefuse(nullptr, ERROR_INVALID_DATA, name, TableTextGetError()), 0;
    }
    char fileName[DATA_TBLS_PATH_SIZE];
    // Named after the table and not its text, so "leveldefs" gets a file of its own although it
    // compiles from "levels". DataTblsWriteBin adds the folder.
    std::snprintf(fileName, sizeof fileName, "%s.bin", name);
    DataTblsWriteBin(fileName, records, static_cast<std::uint32_t>(bytes), rows);
    MEM_FREE(records);
    return 1;
}
} // namespace

// The length must match exactly, with nothing left over: 3 rows of 328 bytes need 4 + 984 = 988
// bytes. The product is taken in 64 bits so that a huge count cannot wrap round to a matching
// length. The result points into the image, so it lives only as long as the image does.
const void* DataTblsCheckBin(const void* image, std::uint32_t size, std::uint32_t recordSize, std::int32_t* count)
{
    *count = 0;
    if (!image || size < DATA_TBLS_COUNT_SIZE)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    const std::uint32_t rows = sReadU32(bytes);
    // Counts are signed; a file naming more rows than that is refused with the rest.
    if (rows > 0x7FFFFFFFu ||
        static_cast<std::uint64_t>(rows) * recordSize != static_cast<std::uint64_t>(size) - DATA_TBLS_COUNT_SIZE)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    *count = static_cast<std::int32_t>(rows);
    return bytes + DATA_TBLS_COUNT_SIZE;
}

// The returned pointer lies DATA_TBLS_COUNT_SIZE bytes inside the loaded block, so it must go back
// through DataTblsFreeTable and not straight to MEM_FREE. count may be null.
void* DataTblsLoadTable(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::int32_t* count,
                        std::uint32_t recordSize)
{
    MX_CHECK(name != nullptr && columns != nullptr);
    // Compiling only leaves a file behind; the records handed out come from the read below in
    // either mode. A refused text stops here, so an older compiled file is not used in its place.
    if (sDataTblsState.compileMode && !sCompileText(archive, name, columns, recordSize))
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, name, ".bin");
    std::uint32_t size = 0;
    void* block = VrHellLoadFile(archive, path, &size);
    if (!block)
        return sRefuse(count, ERROR_FILE_NOT_FOUND, name, "compiled file missing");
    std::int32_t rows = 0;
    const void* records = DataTblsCheckBin(block, size, recordSize, &rows);
    if (!records)
    {
        // Freed before sRefuse, which sets the error code last, so the free cannot disturb it.
        MEM_FREE(block);
        return sRefuse(count, ERROR_INVALID_DATA, name, "length does not match its row count");
    }
    // The const_cast is sound because the records lie in the block loaded above, which this
    // function holds as writable memory.
    ExcelWalkColumnDefs(columns, const_cast<void*>(records), rows, recordSize);
    // A full list does not stop a load: later tables are still returned, just not listed. Names
    // over 31 characters are cut.
    if (sDataTblsState.tableCount < DATA_TBLS_MAX_LOADED)
    {
        DataTblsLoadedTable& loaded = sDataTblsState.tables[sDataTblsState.tableCount++];
        std::snprintf(loaded.name, sizeof loaded.name, "%s", name);
        loaded.rows = rows;
    }
    if (count)
        *count = rows;
    return const_cast<void*>(records);
}

// Compiles a single column just for its side effect on *index; the records are scratch. A missing
// text returns 0 without a refusal being logged, so callers can treat the text as optional.
int DataTblsLoadTextNames(HZARCHIVE archive, const char* name, const char* column, ExcelIndex** index)
{
    MX_CHECK(name != nullptr && column != nullptr && index != nullptr && *index != nullptr);
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, name, ".txt");
    std::uint32_t size = 0;
    auto* text = static_cast<char*>(VrHellLoadFile(archive, path, &size));
    if (!text)
        return 0;
    TableText* table = TableTextOpen(text, size);
    if (!table)
        return 0;
    const std::int32_t rows = TableTextGetRowCount(table);
    const ColumnDef columns[] = {
        {column, FIELD_NAME_ADD_WORD, 0, 0, index},
        {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
    };
    // One word for each row, the size of the single FIELD_NAME_ADD_WORD field at offset 0.
    constexpr std::uint32_t kRecord = 2;
    const std::uint32_t bytes = rows > 0 ? static_cast<std::uint32_t>(rows) * kRecord : 1;
    void* records = MEM_ALLOC(bytes, 0);
    std::memset(records, 0, bytes);
    const int compiled = TableTextCompile(table, columns, records, rows, kRecord);
    TableTextClose(table);
    MEM_FREE(records);
    return compiled ? 1 : 0;
}

// Collects all keys before opening the file, so an index that does not qualify leaves an existing
// file alone. Names numbered 0, 2, 1 stop at the second one, because loading hands out numbers by
// position alone. An empty index writes a file with a count of 0.
void DataTblsWriteNames(const char* name, const ExcelIndex* index)
{
    MX_CHECK(name != nullptr && index != nullptr);
    const std::int32_t count = ExcelCodeIndexNameCount(index);
    if (count != index->count)
        return;
    std::vector<char> records(static_cast<std::size_t>(count) * DATA_TBLS_NAME_RECORD, '\0');
    for (std::int32_t i = 0; i < count; ++i)
    {
        std::int32_t number = -1;
        const char* key = ExcelCodeIndexNameAt(index, i, &number);
        if (number != i)
            return;
        // Key and record have the same size, so this fills the whole record.
        std::memcpy(&records[static_cast<std::size_t>(i) * DATA_TBLS_NAME_RECORD], key, EXCEL_NAME_KEY_SIZE);
    }
    char file[DATA_TBLS_PATH_SIZE];
    std::snprintf(file, sizeof file, "%s.bin", name);
    DataTblsWriteBin(file, records.data(), static_cast<std::uint32_t>(records.size()), count);
}

// Runs in two passes: all records are checked first, and names are added only if they all pass.
// Adding during the check could leave the index half filled by a malformed file.
int DataTblsLoadNames(HZARCHIVE archive, const char* name, ExcelIndex* index)
{
    MX_CHECK(name != nullptr && index != nullptr);
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, name, ".bin");
    std::uint32_t size = 0;
    void* block = VrHellLoadFile(archive, path, &size);
    if (!block)
        return 0;
    std::int32_t rows = 0;
    const auto* keys = static_cast<const char*>(DataTblsCheckBin(block, size, DATA_TBLS_NAME_RECORD, &rows));
    bool whole = keys != nullptr;
    // The last byte of each record must be zero, so that a key read as a string ends inside its
    // own record.
    for (std::int32_t i = 0; whole && i < rows; ++i)
        whole = keys[std::size_t(i) * DATA_TBLS_NAME_RECORD + DATA_TBLS_NAME_RECORD - 1] == '\0';
    for (std::int32_t i = 0; whole && i < rows; ++i)
        ExcelCodeIndexGetOrAdd(index, keys + std::size_t(i) * DATA_TBLS_NAME_RECORD);
    // keys points into this block, so it can be freed only after the last name is added.
    MEM_FREE(block);
    return whole ? 1 : 0;
}

void DataTblsFreeTable(void* records)
{
    // Steps back over the row count to the start of the block that was allocated. Null is
    // accepted, so a table that failed to load can be passed too.
    if (records)
        MEM_FREE(static_cast<std::uint8_t*>(records) - DATA_TBLS_COUNT_SIZE);
}

void DataTblsWriteBin(const char* fileName, const void* records, std::uint32_t byteSize, std::int32_t rowCount)
{
    char path[DATA_TBLS_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s\\%s", DATA_TBLS_FOLDER, fileName);
    FILE* file = FOpenWinPath(path, "wb");
    if (!file)
        return;
    std::uint8_t head[DATA_TBLS_COUNT_SIZE];
    // The count is written as given and not checked against byteSize; DataTblsCheckBin refuses the
    // file later if the two disagree.
    sWriteU32(head, static_cast<std::uint32_t>(rowCount));
    std::fwrite(head, 1, sizeof head, file);
    if (byteSize)
        std::fwrite(records, 1, byteSize, file);
    std::fclose(file);
}

void DataTblsLoadCodeFile(HZARCHIVE archive, const char* name, DataTblsCode* code)
{
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, name, ".bin");
    // A buffer that never received a formula has no data, so nothing is written and the read below
    // takes whatever file is there.
    if (sDataTblsState.compileMode && code->data)
    {
        if (FILE* file = FOpenWinPath(path, "wb"))
        {
            if (code->size)
                std::fwrite(code->data, 1, code->size, file);
            std::fclose(file);
        }
    }
    // The old buffer goes in both modes, so pointers from an earlier DataTblsGetCode are no longer
    // valid.
    DataTblsFreeCode(code);
    std::uint32_t size = 0;
    code->data = static_cast<std::uint8_t*>(VrHellLoadFile(archive, path, &size));
    code->size = code->data ? size : 0;
    // No spare room is recorded, so a later append has to reallocate first.
    code->capacity = code->size;
}

// Returns the old size as the offset: 20 bytes added to a buffer holding 100 return 100 and leave
// a size of 120. An append may move the buffer, so keep offsets, not pointers.
std::int32_t DataTblsAppendCode(DataTblsCode* code, const std::uint8_t* bytes, std::uint32_t length)
{
    std::uint64_t capacity = code->capacity;
    // Capacity stays strictly above the used size: 1000 bytes plus 24 in a buffer of 1024 already
    // grow it to 2048.
    while (std::uint64_t{code->size} + length >= capacity)
        capacity += DATA_TBLS_CODE_GROWTH;
    // Offsets are stored in signed 32-bit fields, and a buffer that cannot grow keeps its code.
    if (capacity > INT32_MAX)
        return DATA_TBLS_NO_CODE;
    if (capacity != code->capacity)
    {
        void* grown = MemRealloc(0, code->data, static_cast<std::uint32_t>(capacity), __FILE__, __LINE__, 0);
        if (!grown)
            return DATA_TBLS_NO_CODE;
        // Stored only after the null test, so a failed growth leaves data, size and capacity as
        // they were.
        code->data = static_cast<std::uint8_t*>(grown);
        code->capacity = static_cast<std::uint32_t>(capacity);
    }
    std::memcpy(code->data + code->size, bytes, length);
    const std::uint32_t at = code->size;
    code->size += length;
    return static_cast<std::int32_t>(at);
}

std::int32_t DataTblsCompileFormula(const char* text, DataTblsCode* code, FormulaFunctionLookup functions,
                                    FormulaArity arity, FormulaNameLookup names)
{
    if (!text || !*text)
        return DATA_TBLS_NO_CODE;
    std::uint8_t scratch[FORMULA_TABLE_BUFFER];
    const int length = FormulaCompile(text, scratch, sizeof scratch, functions, arity, names);
    // A formula that fails is neither logged nor given an error code here; the caller sees the
    // same value as for an empty cell.
    if (length <= 0)
        return DATA_TBLS_NO_CODE;
    return DataTblsAppendCode(code, scratch, static_cast<std::uint32_t>(length));
}

void DataTblsFreeCode(DataTblsCode* code)
{
    if (code->data)
        MEM_FREE(code->data);
    *code = {};
}

// Run it after the code file is read, since the offsets are compared with the size of the buffer
// as it is now. It stops at the first bad field.
int DataTblsCheckCodeOffsets(const ColumnDef* columns, const void* records, std::int32_t count,
                             std::uint32_t recordSize, const DataTblsCode* code)
{
    const auto* bytes = static_cast<const std::uint8_t*>(records);
    for (const ColumnDef* def = columns; def->type != FIELD_END; ++def)
    {
        if (def->type != FIELD_CALC)
            continue;
        MX_CHECK(def->offset + 4 <= recordSize);
        for (std::int32_t row = 0; row < count; ++row)
        {
            const auto offset = static_cast<std::int32_t>(
                sReadU32(bytes + static_cast<std::size_t>(row) * recordSize + def->offset));
            if (offset == DATA_TBLS_NO_CODE)
                continue;
            // The sign is tested first, as a negative offset would turn into a large unsigned one.
            // With 120 bytes of code, 119 passes and 120 is refused.
            if (offset < 0 || static_cast<std::uint32_t>(offset) >= code->size)
            {
                LogMessage("data table column \"%s\" row %d: formula offset %d outside %u bytes of code",
                           def->name, row, offset, code->size);
                SetLastError(ERROR_INVALID_DATA);
                return 0;
            }
        }
    }
    return 1;
}

// The length runs to the end of the whole buffer, not of this formula: offset 100 in 120 bytes
// gives 20, later formulas included. DATA_TBLS_NO_CODE is negative and so gives null.
const std::uint8_t* DataTblsGetCode(const DataTblsCode* code, std::int32_t offset, std::int32_t* length)
{
    *length = 0;
    if (!code->data || offset < 0 || static_cast<std::uint32_t>(offset) >= code->size)
        return nullptr;
    *length = static_cast<std::int32_t>(code->size - static_cast<std::uint32_t>(offset));
    return code->data + offset;
}

void DataTblsFixByteOrder(const DataTblsByteOrderEntry*, std::int32_t, void*, std::uint32_t)
{
    // The compiled files are little-endian, as is this machine.
}

void DataTblsBeginLoadRecord()
{
    sDataTblsState.lastError[0] = '\0';
    // Only the count is reset; old entries stay in the array until new loads overwrite them.
    sDataTblsState.tableCount = 0;
}

void DataTblsKeepLastError(const char* text)
{
    std::snprintf(sDataTblsState.lastError, sizeof sDataTblsState.lastError, "%s", text);
}

// Leaves the thread's error code for the caller to set, unlike DataTblsRefuse.
void DataTblsNoteRefusal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(sDataTblsState.lastError, sizeof sDataTblsState.lastError, format, args);
    va_end(args);
    // Passed through "%s" so that a percent sign in the finished text is not taken as a format.
    LogMessage("%s", sDataTblsState.lastError);
}

int DataTblsRefuse(DWORD error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(sDataTblsState.lastError, sizeof sDataTblsState.lastError, format, args);
    va_end(args);
    LogMessage("%s", sDataTblsState.lastError);
    // Set after logging, since writing the log could change the error code.
    SetLastError(error);
    return 0;
}

const DataTblsLoadedTable* DataTblsGetLoadedTables(std::int32_t* count)
{
    *count = sDataTblsState.tableCount;
    // This is the live array, not a copy: later loads append to it, but the count given here does
    // not follow.
    return sDataTblsState.tables;
}

const char* DataTblsGetLastError() { return sDataTblsState.lastError; }

void DataTblsSetTextMode(int value) { sDataTblsState.compileMode = value == 0; }

int DataTblsIsCompileMode() { return sDataTblsState.compileMode; }

std::uint16_t DataTblsGetStringIndex(const char* key)
{
    const UChar* text = nullptr;
    const std::uint16_t index = StringTableIsLoaded() ? StringTableLookupKey(key, &text) : 0;
    // Index 0 counts as not found, which also covers a call made before the string table is
    // loaded.
    return index ? index : DATA_TBLS_STRING_MISSING;
}
