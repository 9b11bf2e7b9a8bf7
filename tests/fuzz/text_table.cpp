// Text tables from data files: split any text and compile it by a fixed list with a
// column of every field type. Neither may crash, hang or touch bytes outside the
// buffer, a record or an index; refused text simply yields no table.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/memory.h"
#include "util/formula.h"
#include "util/mem.h"
#include "util/text_table.h"

namespace
{
// The indexes shared between columns of kDefs. The column list stores the addresses of these
// members, not their values, so the object must be static while the pointers are replaced on each
// run.
struct FuzzIndexes
{
    ExcelIndex* code;
    ExcelIndex* keyByte;
    ExcelIndex* keyWord;
    ExcelIndex* nameKey;
    ExcelIndex* names;
};
FuzzIndexes sIdx;

// Depends only on the length of the text: "abc" gives 93.
std::int32_t sFuncWord(const char* text) { return static_cast<std::int32_t>(std::strlen(text)) * 31; }

void sParse(const char* text, void* record, std::uint32_t offset, std::uint32_t, std::int32_t row,
            std::int32_t column)
{
    // Text may be null here; the value then comes from the position, so row 5 and column 3 give 6.
    // Four bytes are written either way, which the column offsets must leave room for.
    std::uint32_t v =
        text ? static_cast<std::uint32_t>(std::strlen(text)) : static_cast<std::uint32_t>(row ^ column);
    std::memcpy(static_cast<std::uint8_t*>(record) + offset, &v, 4);
}

int sFunctions(const char* name) { return name[0] == 'f' ? 0 : -1; }
// The first letter decides the answer, so the input text can reach the constant, non-constant and
// -1 results.
int sNames(const char* name, int* isConstant, int, int)
{
    *isConstant = name[0] == 'c';
    return name[0] == 'u' ? -1 : 1;
}
void sCalc(const char* text, void* record, std::uint32_t offset, std::uint32_t, std::int32_t, std::int32_t)
{
    // The compiled code is thrown away; only the result of the compile is stored in the record, or
    // 0 for null text.
    std::uint8_t code[FORMULA_TABLE_BUFFER];
    std::int32_t n = text ? FormulaCompile(text, code, sizeof code, sFunctions, nullptr, sNames) : 0;
    std::memcpy(static_cast<std::uint8_t*>(record) + offset, &n, 4);
}

constexpr std::uint32_t kRecordSize = 96;
// Offsets and widths must stay within kRecordSize. Bit 95 counted from offset 84 lands in byte 84
// + 11 = 95, the last of the record, so a write beyond it would leave the row.
const ColumnDef kDefs[] = {
    {"name", FIELD_ASCII, 7, 0, nullptr},
    {"dw", FIELD_DWORD, 0, 8, nullptr},
    {"w", FIELD_WORD, 0, 12, nullptr},
    {"b", FIELD_BYTE, 0, 14, nullptr},
    {"opt", FIELD_BYTE_OPT, 2, 15, nullptr},
    {"opt2", FIELD_BYTE_OPT, 0, 16, nullptr},
    {"ub", FIELD_UBYTE, 0, 17, nullptr},
    {"a2", FIELD_ASCII2, 3, 18, nullptr},
    {"udw", FIELD_UDWORD, 0, 24, nullptr},
    {"raw", FIELD_RAWCODE, 0, 28, nullptr},
    {"code", FIELD_CODE_KEY, 0, 32, &sIdx.code},
    {"parent", FIELD_CODE_DWORD, 0, 36, &sIdx.code},
    {"kb", FIELD_CODE_KEY_BYTE, 0, 40, &sIdx.keyByte},
    {"pb", FIELD_CODE_BYTE, 0, 41, &sIdx.code},
    {"kw", FIELD_CODE_KEY_WORD, 0, 42, &sIdx.keyWord},
    {"pw", FIELD_CODE_WORD, 0, 44, &sIdx.keyWord},
    {"nk", FIELD_NAME_KEY, 6, 46, &sIdx.nameKey},
    {"naw", FIELD_NAME_ADD_WORD, 0, 52, &sIdx.names},
    {"nad", FIELD_NAME_ADD_DWORD, 0, 56, &sIdx.names},
    {"nd", FIELD_NAME_DWORD, 0, 60, &sIdx.names},
    {"nw", FIELD_NAME_WORD, 0, 64, &sIdx.nameKey},
    {"nb", FIELD_NAME_BYTE, 0, 66, &sIdx.names},
    {"fw", FIELD_FUNC_WORD, 0, 68, sFuncWord},
    {"parse", FIELD_PARSE, 0, 72, sParse},
    {"parse2", FIELD_PARSE2, 0, 76, sParse},
    {"calc", FIELD_CALC, 0, 80, sCalc},
    {"bit", FIELD_BIT, 3, 84, nullptr},
    {"bit2", FIELD_BIT, 95, 84, nullptr},
    {"end", FIELD_END, 0, 0, nullptr},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    // At least one byte is requested, so empty input still has a real buffer. It is handed to
    // TableTextOpen and not freed here.
    auto* buffer = static_cast<char*>(MEM_ALLOC(size ? size : 1, 0));
    if (size)
        std::memcpy(buffer, data, size);
    TableText* table = TableTextOpen(buffer, static_cast<std::uint32_t>(size));
    if (!table)
        return 0;
    // Made afresh for each input and before the compile, which reaches them through kDefs;
    // creating them after the open means refused text leaves none to free.
    for (ExcelIndex** i : {&sIdx.code, &sIdx.keyByte, &sIdx.keyWord, &sIdx.nameKey, &sIdx.names})
        *i = ExcelCreateIndex(__FILE__, __LINE__);
    std::int32_t rows = TableTextGetRowCount(table);
    // Records in one exact block, so a write past the last one is seen.
    auto* records = static_cast<std::uint8_t*>(MEM_ALLOC(static_cast<std::size_t>(rows) * kRecordSize, ZMEM_ZERO));
    if (TableTextCompile(table, kDefs, records, rows, kRecordSize))
    {
        // One extra place for the terminator.
        char text[EXCEL_CODE_LENGTH + 1];
        // Capped at eight rows to keep large tables quick.
        for (std::int32_t r = 0; r < rows && r < 8; ++r)
            ExcelGetCodeText(sIdx.code, r, text);
    }
    MEM_FREE(records);
    // Freed only after the code lookups above have finished with them.
    for (ExcelIndex* i : {sIdx.code, sIdx.keyByte, sIdx.keyWord, sIdx.nameKey, sIdx.names})
        ExcelFreeIndex(i);
    TableTextClose(table);
    return 0;
}
