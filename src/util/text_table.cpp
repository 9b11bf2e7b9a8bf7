// Splitting a text table in place and compiling its rows by column definitions.
// The text comes from data files, so its shape is checked once when it is split:
// after that every row is known to hold exactly the header's cells, and the compile
// walks the cells without ever leaving the buffer.
#include "util/text_table.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/memory.h"
#include "base/strings.h"
#include "platform/crt.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "util/bit_buffer.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
inline constexpr int kHeaderBuckets = 256;

struct TableTextState
{
    // Empty means nothing was refused; sClearError resets it at the start of each open and
    // compile. Longer reasons are cut to fit by vsnprintf.
    char error[TABLE_TEXT_ERROR_SIZE];
};
TableTextState sTableTextState;

void sClearError() { sTableTextState.error[0] = '\0'; }

void sRefuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Records the reason, logs it, and sets the last error last, so that whatever the logging does to
// the last error is overwritten before the caller reads it.
void sRefuse(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(sTableTextState.error, sizeof sTableTextState.error, format, args);
    va_end(args);
    LogMessage("Text table refused: %s", sTableTextState.error);
    SetLastError(ERROR_INVALID_DATA);
}

// The text goes first because its only pointer is in the table. Returning null lets TableTextOpen
// free everything and fail in one statement.
TableText* sDiscard(TableText* table)
{
    MEM_FREE(table->buffer);
    MEM_FREE(table);
    return nullptr;
}

// Both the type and the name must match. A row of type 0 with another name does not end the list;
// sCheckDefs then stops on its type.
bool sIsEnd(const ColumnDef& def)
{
    return def.type == FIELD_END && def.name && std::strcmp(def.name, EXCEL_COLUMN_DEFS_END) == 0;
}

// These types add codes or names to an index. TableTextCompile writes them for all rows before any
// other type, so a lookup in the first row can find a code that a later row of the same table
// defines.
bool sIsPass1(std::uint32_t type)
{
    return type == FIELD_CODE_KEY || type == FIELD_CODE_KEY_BYTE || type == FIELD_CODE_KEY_WORD ||
           type == FIELD_NAME_KEY || type == FIELD_NAME_ADD_WORD || type == FIELD_NAME_ADD_DWORD;
}

// Relies on the enum's numbering: 10 to 21 are exactly the code and name types. A new type
// numbered inside that range is taken to link an index.
bool sLinksIndex(std::uint32_t type) { return type >= FIELD_CODE_KEY && type <= FIELD_NAME_BYTE; }

// Bytes a field takes at its offset; 0 for the callback types, which write what they like.
std::uint64_t sFieldWidth(const ColumnDef& def)
{
    switch (def.type)
    {
    case FIELD_ASCII:
    case FIELD_ASCII2:
        // A text's length leaves out the closing zero, so length 31 takes 32 bytes. FIELD_NAME_KEY
        // below counts the zero in its length. The sum is 64-bit so that a huge length cannot wrap
        // to a small width.
        return std::uint64_t{def.length} + 1;
    case FIELD_NAME_KEY:
        return def.length;
    case FIELD_DWORD:
    case FIELD_UDWORD:
    case FIELD_RAWCODE:
    case FIELD_CODE_KEY:
    case FIELD_CODE_DWORD:
    case FIELD_NAME_ADD_DWORD:
    case FIELD_NAME_DWORD:
        return 4;
    case FIELD_WORD:
    case FIELD_CODE_KEY_WORD:
    case FIELD_CODE_WORD:
    case FIELD_NAME_ADD_WORD:
    case FIELD_NAME_WORD:
    case FIELD_FUNC_WORD:
        return 2;
    case FIELD_BYTE:
    case FIELD_BYTE_OPT:
    case FIELD_UBYTE:
    case FIELD_CODE_KEY_BYTE:
    case FIELD_CODE_BYTE:
    case FIELD_NAME_BYTE:
        return 1;
    case FIELD_BIT:
        // Counts the bytes up to the one that holds the bit: bit 17 gives 17 / 8 + 1 = 3.
        return def.length / 8 + 1;
    default:
        return 0;
    }
}

// The definitions are ours: a list that breaks these rules is a bug, not bad data.
int sCheckDefs(const ColumnDef* defs, std::uint32_t recordSize)
{
    int count = 0;
    std::uint32_t optRunLeft = 0;
    for (; !sIsEnd(defs[count]); ++count)
    {
        // Reached only when the row is not the end row, so 280 definitions followed by the end row
        // pass and a 281st definition stops here.
        MX_CHECK(count < EXCEL_MAX_COLUMN_DEFS);
        const ColumnDef& def = defs[count];
        MX_CHECK(def.name != nullptr);
        MX_CHECK(def.type >= FIELD_ASCII && def.type <= EXCEL_FIELD_TYPE_LAST);
        // sPass1Cell copies length - 1 characters; with length 0 the unsigned subtraction would
        // wrap to about four billion.
        MX_CHECK(def.type != FIELD_NAME_KEY || def.length >= 1);
        // Keeps every fixed-width write inside the record. For callback types the width is 0, so
        // only the offset itself is bounded and the callback must keep to the record.
        MX_CHECK(std::uint64_t{def.offset} + sFieldWidth(def) <= recordSize);
        MX_CHECK(!sLinksIndex(def.type) || def.link.index != nullptr);
        // A multi-byte optional run is n consecutive FIELD_BYTE_OPT rows.
        if (optRunLeft > 0)
        {
            MX_CHECK(def.type == FIELD_BYTE_OPT);
            --optRunLeft;
        }
        else if (def.type == FIELD_BYTE_OPT && def.length >= 2)
        {
            // The first row's length gives the size of the run: length 4 demands three more
            // FIELD_BYTE_OPT rows directly after it. The lengths of those rows are not read as new
            // runs.
            optRunLeft = def.length - 1;
        }
    }
    // Fails when the end row cuts a run short.
    MX_CHECK(optRunLeft == 0);
    return count;
}

// XORs the four bytes of the hash into one, so the result always fits the 256 buckets: 0x12345678
// gives 0x12 ^ 0x34 ^ 0x56 ^ 0x78 = 0x08.
unsigned sBucket(std::uint32_t h) { return ((h >> 24) ^ ((h ^ (h >> 8) ^ (h >> 16)) & 0xFF)) & 0xFF; }

// Writes the low bytes of v that a field of the given width holds.
void sPutWidth(std::uint8_t* at, std::uint32_t v, int bytes)
{
    // Writing byte by byte fixes the order as little-endian and allows any offset, aligned or not.
    // Higher bytes are dropped: 0x1234 in a one-byte field leaves 0x34.
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void sPut8(std::uint8_t* at, std::uint32_t v) { sPutWidth(at, v, 1); }
void sPut16(std::uint8_t* at, std::uint32_t v) { sPutWidth(at, v, 2); }
void sPut32(std::uint8_t* at, std::uint32_t v) { sPutWidth(at, v, 4); }

// Loose on purpose: no digit check and 32-bit wrap-around, so "12a" is 169 and any cell compiles.
std::uint32_t sDecimal(const char* text)
{
    bool negative = *text == '-';
    if (negative)
        ++text;
    std::uint32_t value = 0;
    for (; *text; ++text)
        value = value * 10 + (static_cast<std::uint32_t>(static_cast<unsigned char>(*text)) - 48u);
    // Negation is done unsigned, so "-5" gives 0xFFFFFFFB, which a word field cuts to 0xFFFB. An
    // empty cell gives 0.
    return negative ? 0u - value : value;
}

// Writes up to maxChars + 1 bytes, so out needs room for the zero as well. Bytes after the zero
// are not cleared; in a record they keep what the caller's zeroed array held.
void sCopyText(char* out, const char* text, std::uint32_t maxChars)
{
    std::uint32_t n = 0;
    while (n < maxChars && text[n])
    {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

struct HeaderNode
{
    HeaderNode* next;
    std::uint32_t hash; // 0 once a header cell took the definition
    const ColumnDef* def;
};

// Result of matching the header against the definitions, built once per compile and used for each
// row. Its pointers lead into the caller's definition list, which must outlive it.
struct ColumnMap
{
    const ColumnDef* byHeader[TABLE_TEXT_MAX_COLUMNS]; // null: no definition, skipped
    // Absent definitions are the only other map entries, so the map never holds more
    // than the definitions: a header full of unknown cells costs nothing.
    const ColumnDef* absent[EXCEL_MAX_COLUMN_DEFS];
    int absentCount;
    // Set when some matched column adds to an index; otherwise the first walk over the rows is
    // skipped.
    bool needsPass1;
};

// Each definition is given to at most one header cell. If the header repeats a name, the second
// cell takes the next definition of that name, or stays null and is skipped when there is none.
void sBuildMap(const TableText* table, const ColumnDef* defs, int defCount, ColumnMap* map)
{
    HeaderNode nodes[EXCEL_MAX_COLUMN_DEFS];
    HeaderNode* buckets[kHeaderBuckets] = {};
    // Points at the link to fill next: the bucket head while the chain is empty, then the last
    // node's next. That is what keeps the chains in definition order.
    HeaderNode** tails[kHeaderBuckets];
    for (int b = 0; b < kHeaderBuckets; ++b)
        tails[b] = &buckets[b];
    // Chained in definition order, so of two definitions with one name the first is taken first.
    for (int i = 0; i < defCount; ++i)
    {
        std::uint32_t h = ZStrHash(defs[i].name, 0, 0);
        nodes[i] = {nullptr, h, &defs[i]};
        unsigned b = sBucket(h);
        *tails[b] = &nodes[i];
        tails[b] = &nodes[i].next;
    }
    *map = {};
    const char* cell = table->buffer;
    for (int c = 0; c < table->columnCount; ++c)
    {
        std::uint32_t h = ZStrHash(cell, 0, 0);
        for (HeaderNode* n = buckets[sBucket(h)]; n; n = n->next)
        {
            if (n->hash == h && _stricmp(n->def->name, cell) == 0)
            {
                // Marks the definition as taken, for later cells with the same name and for the
                // absent list below.
                n->hash = 0;
                map->byHeader[c] = n->def;
                map->needsPass1 = map->needsPass1 || sIsPass1(n->def->type);
                break;
            }
        }
        // TableTextOpen ended each header cell with a zero byte, so the next cell starts right
        // after it.
        cell += std::strlen(cell) + 1;
    }
    for (int i = 0; i < defCount; ++i)
        if (nodes[i].hash != 0)
            map->absent[map->absentCount++] = &defs[i];
}

// Points cells at the row's cells and returns the start of the next row.
const char* sSplitRow(const TableText* table, const char* row, const char* cells[TABLE_TEXT_MAX_COLUMNS])
{
    const char* p = row;
    for (int c = 0; c < table->columnCount; ++c)
    {
        MX_CHECK(p < table->textEnd);
        const void* zero = std::memchr(p, 0, static_cast<std::size_t>(table->textEnd - p));
        MX_CHECK(zero != nullptr);
        cells[c] = p;
        p = static_cast<const char*>(zero) + 1;
    }
    // After the last cell only the LF may follow; anything else means the row does not have the
    // header's number of cells.
    MX_CHECK(p < table->textEnd && *p == '\n');
    return p + 1;
}

// Writes a column that feeds an index and registers its value. It returns false only when a byte
// or word key passes its limit, which ends the compile.
bool sPass1Cell(const ColumnDef& def, const char* cell, std::uint8_t* record, std::int32_t row)
{
    std::uint8_t* field = record + def.offset;
    switch (def.type)
    {
    case FIELD_CODE_KEY:
    case FIELD_CODE_KEY_BYTE:
    case FIELD_CODE_KEY_WORD:
    {
        std::uint32_t code = ExcelMakeCode(cell);
        std::int32_t at = ExcelIndexAdd(*def.link.index, code);
        if (def.type == FIELD_CODE_KEY)
        {
            sPut32(field, code);
            return true;
        }
        std::int32_t limit =
            def.type == FIELD_CODE_KEY_BYTE ? EXCEL_CODE_KEY_BYTE_LIMIT : EXCEL_CODE_KEY_WORD_LIMIT;
        // Positions up to limit - 1 pass: with a byte key 255 is accepted and 256 refused. The
        // code is already in the index by then, which is why a failed compile leaves partial
        // results.
        if (at >= limit)
        {
            sRefuse("row %d: column \"%s\" holds more than %d codes", row + 1, def.name, limit);
            return false;
        }
        sPutWidth(field, code, def.type == FIELD_CODE_KEY_BYTE ? 1 : 2);
        return true;
    }
    case FIELD_NAME_ADD_WORD:
    case FIELD_NAME_ADD_DWORD:
    {
        // Names are cut to EXCEL_NAME_MAX here and in the lookups of sPresentCell alike; cutting
        // them differently would make long names miss.
        char name[EXCEL_NAME_KEY_SIZE];
        sCopyText(name, cell, EXCEL_NAME_MAX);
        auto number = static_cast<std::uint32_t>(ExcelCodeIndexGetOrAdd(*def.link.index, name));
        sPutWidth(field, number, def.type == FIELD_NAME_ADD_WORD ? 2 : 4);
        return true;
    }
    case FIELD_NAME_KEY:
        // The record's field is written first and the index is given that field, so the registered
        // key is the text as cut to the field, not the whole cell.
        sCopyText(reinterpret_cast<char*>(field), cell, def.length - 1);
        ExcelCodeIndexAdd(*def.link.index, reinterpret_cast<const char*>(field));
        return true;
    default:
        return true;
    }
}

void sPresentCell(const ColumnDef& def, const char* cell, std::uint8_t* record, std::int32_t row,
                  std::int32_t column)
{
    std::uint8_t* field = record + def.offset;
    switch (def.type)
    {
    case FIELD_ASCII:
    case FIELD_ASCII2:
        sCopyText(reinterpret_cast<char*>(field), cell, def.length);
        break;
    case FIELD_DWORD:
    case FIELD_UDWORD:
        sPut32(field, sDecimal(cell));
        break;
    case FIELD_WORD:
        sPut16(field, sDecimal(cell));
        break;
    case FIELD_BYTE:
    case FIELD_UBYTE:
        sPut8(field, sDecimal(cell));
        break;
    case FIELD_BYTE_OPT:
        // An empty cell leaves the byte untouched, where FIELD_BYTE would write 0. An absent
        // column, by contrast, does write 0.
        if (*cell)
            sPut8(field, sDecimal(cell));
        break;
    case FIELD_RAWCODE:
        sPut32(field, ExcelMakeCode(cell));
        break;
    case FIELD_CODE_DWORD:
    case FIELD_CODE_BYTE:
    case FIELD_CODE_WORD:
    {
        auto row32 = static_cast<std::uint32_t>(ExcelIndexFind(*def.link.index, ExcelMakeCode(cell)));
        // The signed result is cut to the field's width, so -1 would become 0xFF in a byte and
        // 0xFFFF in a word, the same values sAbsentColumn writes.
        sPutWidth(field, row32, def.type == FIELD_CODE_DWORD ? 4 : def.type == FIELD_CODE_WORD ? 2 : 1);
        break;
    }
    case FIELD_NAME_DWORD:
    case FIELD_NAME_WORD:
    case FIELD_NAME_BYTE:
    {
        char name[EXCEL_NAME_KEY_SIZE];
        sCopyText(name, cell, EXCEL_NAME_MAX);
        auto number = static_cast<std::uint32_t>(ExcelCodeIndexFind(*def.link.index, name));
        sPutWidth(field, number, def.type == FIELD_NAME_DWORD ? 4 : def.type == FIELD_NAME_WORD ? 2 : 1);
        break;
    }
    case FIELD_FUNC_WORD:
        if (def.link.funcWord)
        {
            char text[EXCEL_FUNC_TEXT_MAX + 1];
            sCopyText(text, cell, EXCEL_FUNC_TEXT_MAX);
            sPut16(field, static_cast<std::uint32_t>(def.link.funcWord(text)));
        }
        break;
    case FIELD_PARSE:
    case FIELD_PARSE2:
    case FIELD_CALC:
        if (def.link.parse)
        {
            // The copy holds the function to 255 characters and lives on the stack, so a callback
            // must not keep the pointer after it returns.
            char text[EXCEL_FUNC_TEXT_MAX + 1];
            sCopyText(text, cell, EXCEL_FUNC_TEXT_MAX);
            def.link.parse(text, record, def.offset, def.length, row, column);
        }
        break;
    case FIELD_BIT:
        // Any nonzero number sets the bit; an empty cell counts as 0 and clears it.
        if (sDecimal(cell) != 0)
            BitSet(field, def.length);
        else
            BitClear(field, def.length);
        break;
    default: // the pass-1 types were written already
        break;
    }
}

// Gives a field its value when the header lacks the column. Plain values and keys become 0 and no
// index is touched; lookups get all ones instead, so that they differ from a reference to position
// 0.
void sAbsentColumn(const ColumnDef& def, std::uint8_t* record, std::int32_t row, std::int32_t column)
{
    std::uint8_t* field = record + def.offset;
    switch (def.type)
    {
    case FIELD_ASCII:
    case FIELD_ASCII2:
    case FIELD_NAME_KEY:
        field[0] = 0;
        break;
    case FIELD_DWORD:
    case FIELD_UDWORD:
    case FIELD_RAWCODE:
    case FIELD_CODE_KEY:
    case FIELD_NAME_ADD_DWORD:
        sPut32(field, 0);
        break;
    case FIELD_WORD:
    case FIELD_CODE_KEY_WORD:
    case FIELD_NAME_ADD_WORD:
    case FIELD_FUNC_WORD:
        sPut16(field, 0);
        break;
    case FIELD_BYTE:
    case FIELD_BYTE_OPT:
    case FIELD_UBYTE:
    case FIELD_CODE_KEY_BYTE:
        sPut8(field, 0);
        break;
    case FIELD_CODE_DWORD:
    case FIELD_NAME_DWORD:
        sPut32(field, 0xFFFFFFFFu);
        break;
    case FIELD_CODE_WORD:
    case FIELD_NAME_WORD:
        sPut16(field, 0xFFFF);
        break;
    case FIELD_CODE_BYTE:
    case FIELD_NAME_BYTE:
        sPut8(field, 0xFF);
        break;
    case FIELD_PARSE:
    case FIELD_PARSE2:
    case FIELD_CALC:
        // The null text tells the callback that there is no cell, and it can still compute the
        // field from the rest of the record.
        if (def.link.parse)
            def.link.parse(nullptr, record, def.offset, def.length, row, column);
        break;
    default: // FIELD_BIT: an absent bit is left as it is
        break;
    }
}
} // namespace

// Works in one pass over the buffer: tabs and CRs become zero bytes, kept rows move down over
// dropped ones, and the first malformed line ends it.
TableText* TableTextOpen(char* buffer, std::uint32_t size)
{
    sClearError();
    if (!buffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* table = static_cast<TableText*>(MEM_ALLOC(sizeof(TableText), ZMEM_ZERO));
    if (!table)
    {
        // The buffer belongs to this function even when no table could be made, so it is freed
        // directly. Later failures go through sDiscard.
        MEM_FREE(buffer);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    table->buffer = buffer;
    char* const end = buffer + size;

    char* p = buffer;
    std::int64_t columns = 1;
    // Only a CR ends a line. A bare LF is not special and stays in its cell.
    for (; p < end && *p != '\r'; ++p)
    {
        if (*p == '\t')
        {
            *p = '\0';
            // Counting starts at 1 because n tabs separate n + 1 cells: 279 tabs make the allowed
            // 280 columns and the next tab is refused.
            if (++columns > TABLE_TEXT_MAX_COLUMNS)
            {
                sRefuse("the header has more than %d columns", TABLE_TEXT_MAX_COLUMNS);
                return sDiscard(table);
            }
        }
        else if (*p == '\0')
        {
            // Zero bytes mark the cell ends from here on, so one in the text would split a cell in
            // two.
            sRefuse("line 1 holds a zero byte");
            return sDiscard(table);
        }
    }
    // No CR at all, which includes an empty buffer, counts as a missing table rather than a
    // malformed one: the error text stays empty.
    if (p == end)
    {
        SetLastError(ERROR_HANDLE_EOF);
        return sDiscard(table);
    }
    *p++ = '\0';
    if (p == end || *p != '\n')
    {
        sRefuse("line 1 has a CR without LF");
        return sDiscard(table);
    }
    ++p;
    table->columnCount = static_cast<std::int32_t>(columns);
    table->firstRow = p;

    // Separator rows are squeezed out as the scan goes, so the kept rows end up
    // contiguous after the header in their original order.
    char* kept = p;
    // Kept in 64 bits so that the comparison with INT32_MAX can be true before the count is
    // narrowed.
    std::int64_t rows = 0;
    std::int64_t line = 1;
    while (p < end)
    {
        ++line;
        char* row = p;
        std::int64_t cells = 1;
        for (; p < end && *p != '\r'; ++p)
        {
            if (*p == '\t')
            {
                *p = '\0';
                ++cells;
            }
            else if (*p == '\0')
            {
                sRefuse("line %lld holds a zero byte", static_cast<long long>(line));
                return sDiscard(table);
            }
        }
        // The last line needs its CR LF too; text left over at the end of the buffer is refused,
        // not taken as a row.
        if (p == end)
        {
            sRefuse("line %lld does not end with CR LF", static_cast<long long>(line));
            return sDiscard(table);
        }
        *p++ = '\0';
        if (p == end || *p != '\n')
        {
            sRefuse("line %lld has a CR without LF", static_cast<long long>(line));
            return sDiscard(table);
        }
        ++p;
        // The tabs are already zero bytes, so this compares the first cell alone, with case. It
        // comes before the cell count check, so a separator row may have any number of cells.
        if (std::strcmp(row, TABLE_TEXT_SEPARATOR_ROW) == 0)
            continue;
        if (cells != columns)
        {
            sRefuse("line %lld has %lld cells, the header %lld", static_cast<long long>(line),
                    static_cast<long long>(cells), static_cast<long long>(columns));
            return sDiscard(table);
        }
        // Includes the final zero byte and the LF, which sSplitRow expects to find.
        auto length = static_cast<std::size_t>(p - row);
        // The ranges can overlap, hence memmove. After one separator row of a single cell (9
        // characters, zero, LF) the following rows move back by 11 bytes.
        if (kept != row)
            std::memmove(kept, row, length);
        kept += length;
        if (++rows > INT32_MAX)
        {
            sRefuse("more than %d rows", INT32_MAX);
            return sDiscard(table);
        }
    }
    table->textEnd = kept;
    table->rowCount = static_cast<std::int32_t>(rows);
    if (rows == 0)
    {
        // Only separator rows, or nothing, after the header: there is no table to compile.
        SetLastError(ERROR_HANDLE_EOF);
        return sDiscard(table);
    }
    return table;
}

std::int32_t TableTextGetRowCount(const TableText* table) { return table ? table->rowCount : 0; }

// Goes over the rows up to twice: first the columns that fill indexes, then all the rest, so
// lookups into this same table see every code and name of the rows compiled.
int TableTextCompile(TableText* table, const ColumnDef* defs, void* records, std::int32_t rowCount,
                     std::uint32_t recordSize)
{
    MX_CHECK(table != nullptr && defs != nullptr && records != nullptr);
    MX_CHECK(rowCount > 0 && recordSize > 0);
    sClearError();
    int defCount = sCheckDefs(defs, recordSize);
    // Indexes are looked up through their variables now, not when the list was written.
    for (int i = 0; i < defCount; ++i)
        MX_CHECK(!sIsPass1(defs[i].type) || *defs[i].link.index != nullptr);

    ColumnMap map;
    sBuildMap(table, defs, defCount, &map);
    // The smaller count wins: with room for 10 records and 4 data rows, 4 are filled and the other
    // 6 are left alone.
    std::int32_t rows = rowCount < table->rowCount ? rowCount : table->rowCount;
    auto* base = static_cast<std::uint8_t*>(records);
    const char* cells[TABLE_TEXT_MAX_COLUMNS];

    if (map.needsPass1)
    {
        const char* p = table->firstRow;
        for (std::int32_t r = 0; r < rows; ++r)
        {
            const char* next = sSplitRow(table, p, cells);
            // Widened before the multiplication, since row times record size can exceed 32 bits in
            // a large table.
            std::uint8_t* record = base + static_cast<std::size_t>(r) * recordSize;
            for (int c = 0; c < table->columnCount; ++c)
            {
                const ColumnDef* def = map.byHeader[c];
                // sRefuse has already set the reason and the last error.
                if (def && sIsPass1(def->type) && !sPass1Cell(*def, cells[c], record, r))
                    return 0;
            }
            p = next;
        }
    }

    const char* p = table->firstRow;
    for (std::int32_t r = 0; r < rows; ++r)
    {
        const char* next = sSplitRow(table, p, cells);
        std::uint8_t* record = base + static_cast<std::size_t>(r) * recordSize;
        for (int c = 0; c < table->columnCount; ++c)
        {
            const ColumnDef* def = map.byHeader[c];
            if (def && !sIsPass1(def->type))
                sPresentCell(*def, cells[c], record, r, c);
        }
        // Absent columns come after the row's header cells, so their callbacks can read fields
        // already written. They are numbered on from the header: with 12 header cells the first
        // one is column 12.
        for (int k = 0; k < map.absentCount; ++k)
            sAbsentColumn(*map.absent[k], record, r, table->columnCount + k);
        p = next;
    }
    return 1;
}

void TableTextClose(TableText* table)
{
    if (!table)
        return;
    sDiscard(table);
}

// Points at the static buffer itself, so the text changes with the next open or compile; copy it
// to keep it.
const char* TableTextGetError() { return sTableTextState.error; }

// Checks only that the list reaches its end row within 280 definitions; the records are not
// touched.
void ExcelWalkColumnDefs(const ColumnDef* defs, void*, std::int32_t, std::uint32_t)
{
    MX_CHECK(defs != nullptr);
    for (int count = 0; !sIsEnd(defs[count]); ++count)
        MX_CHECK(count < EXCEL_MAX_COLUMN_DEFS);
}
