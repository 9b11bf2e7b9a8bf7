// The text-table reader: every field type compiled from a small table, absent columns,
// header matching, separator rows, loose integers, and malformed text refused.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/memory.h"
#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "support/python_oracle.h"
#include "util/formula.h"
#include "util/mem.h"
#include "util/text_table.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Hands the text to the reader in a buffer of its own, as the loader does.
TableText* sOpen(const std::string& text)
{
    // The reader is given the size without the extra byte, which is left unset here, so it must go
    // by the count and not look for a terminator. The buffer passes to the reader; nothing here
    // frees it, whether or not the text is accepted.
    char* buffer = static_cast<char*>(MEM_ALLOC(text.size() + 1, 0));
    std::memcpy(buffer, text.data(), text.size());
    return TableTextOpen(buffer, static_cast<std::uint32_t>(text.size()));
}

// Each row ends in CR LF, the last one included, which the reader insists on. Cells are not
// escaped, so a tab or CR LF inside one would change the table's shape.
std::string sRows(const std::vector<std::vector<std::string>>& rows)
{
    std::string text;
    for (const auto& row : rows)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? "\t" : "") + row[i];
        text += "\r\n";
    }
    return text;
}

// Puts the value together byte by byte, lowest first, so the expected numbers do not depend on the
// alignment of the field.
std::uint32_t sU32(const Bytes& b, std::size_t at)
{
    return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t sU16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
// Takes the full width of the field first, so that a missing terminator is reported instead of the
// read running on into the next field. The return then cuts the text at its first zero.
std::string sText(const Bytes& b, std::size_t at, std::size_t width)
{
    std::string s(reinterpret_cast<const char*>(b.data() + at), width);
    EXPECT_NE(s.find('\0'), std::string::npos) << "field at " << at << " is not terminated";
    return s.c_str();
}

std::string sHex(const std::uint8_t* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i)
    {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

struct ParseCall
{
    std::string text; // "<null>" for an absent column
    std::int32_t row, column;
    std::uint32_t offset, length;
};
// Gathers one entry for each call of sParse across a whole compile; SetUp empties it so that a
// test sees its own calls alone.
std::vector<ParseCall> sParseCalls;

void sParse(const char* text, void* record, std::uint32_t offset, std::uint32_t length, std::int32_t row,
            std::int32_t column)
{
    sParseCalls.push_back({text ? text : "<null>", row, column, offset, length});
    // The stored number encodes what the callback was given: 255 characters in row 2 give 255 +
    // 2000 = 2255. An absent column stores 0xABCD0000 plus its column number, so the two kinds
    // cannot be confused in these tests.
    std::uint32_t v = text
                          ? static_cast<std::uint32_t>(std::strlen(text)) + 1000u * static_cast<std::uint32_t>(row)
                          : 0xABCD0000u + static_cast<std::uint32_t>(column);
    std::memcpy(static_cast<std::uint8_t*>(record) + offset, &v, 4);
}

std::int32_t sFuncWord(const char* text)
{
    // The 0x10000 is there to be lost when the result is stored as a word: "abc" gives 0x10000 +
    // 300 + 97, and 397 remains.
    return 0x10000 + static_cast<std::int32_t>(std::strlen(text)) * 100 + static_cast<unsigned char>(text[0]);
}

// A formula column as the table loaders write one: compile into a shared code buffer and
// store the offset, or -1 when nothing compiled.
Bytes sCode;
int sNoFunctions(const char*) { return -1; }
// The one name the test formulas know is "lvl", with id 1; -1 reports any other as unknown.
int sNames(const char* name, int*, int, int) { return std::strcmp(name, "lvl") == 0 ? 1 : -1; }
void sCalc(const char* text, void* record, std::uint32_t offset, std::uint32_t, std::int32_t, std::int32_t)
{
    // Stays -1 for an absent column, an empty cell and a formula that does not compile, so all
    // three look the same in the record.
    std::int32_t at = -1;
    std::uint8_t scratch[FORMULA_TABLE_BUFFER];
    if (text && *text)
    {
        int n = FormulaCompile(text, scratch, sizeof scratch, sNoFunctions, nullptr, sNames);
        if (n > 0)
        {
            // The offset is taken before the code is appended, so it points at its first byte. An
            // offset stays valid when the vector moves its storage, which a pointer would not.
            at = static_cast<std::int32_t>(sCode.size());
            sCode.insert(sCode.end(), scratch, scratch + n);
        }
    }
    std::memcpy(static_cast<std::uint8_t*>(record) + offset, &at, 4);
}
// With 21 for id 1 the formula "lvl*2" must evaluate to 42.
std::int32_t sLevel(std::int32_t id, void*) { return id == 1 ? 21 : 0; }

struct Indexes
{
    Indexes()
    {
        for (ExcelIndex** i : {&code, &keyByte, &keyWord, &nameKey, &names, &names2})
            *i = ExcelCreateIndex(__FILE__, __LINE__);
    }
    ~Indexes()
    {
        // Frees whatever the members point to at the end, so a test may free an index and put a
        // new one in its place.
        for (ExcelIndex* i : {code, keyByte, keyWord, nameKey, names, names2})
            ExcelFreeIndex(i);
    }
    ExcelIndex* code = nullptr;
    ExcelIndex* keyByte = nullptr;
    ExcelIndex* keyWord = nullptr;
    ExcelIndex* nameKey = nullptr;
    ExcelIndex* names = nullptr;
    ExcelIndex* names2 = nullptr;
};
// The column definitions hold the addresses of the members behind this pointer, so sAllTypes can
// be called only between SetUp and TearDown, while it is set.
Indexes* sIdx;

constexpr std::uint32_t kRecordSize = 88;

// One column of every type; the offsets give the record layout checked below.
std::vector<ColumnDef> sAllTypes()
{
    // The third value is a length for texts and a bit number for bits. Several columns share an
    // index: parent, pb and pw look up the rows keyed by code, and nd, nw and nb look up the names
    // that naw adds, while nad numbers its names in an index of its own.
    return {
        {"name", FIELD_ASCII, 7, 0, nullptr},
        {"dw", FIELD_DWORD, 0, 8, nullptr},
        {"w", FIELD_WORD, 0, 12, nullptr},
        {"b", FIELD_BYTE, 0, 14, nullptr},
        {"opt", FIELD_BYTE_OPT, 0, 15, nullptr},
        {"ub", FIELD_UBYTE, 0, 16, nullptr},
        {"a2", FIELD_ASCII2, 3, 17, nullptr},
        {"udw", FIELD_UDWORD, 0, 24, nullptr},
        {"raw", FIELD_RAWCODE, 0, 28, nullptr},
        {"code", FIELD_CODE_KEY, 0, 32, &sIdx->code},
        {"parent", FIELD_CODE_DWORD, 0, 36, &sIdx->code},
        {"kb", FIELD_CODE_KEY_BYTE, 0, 40, &sIdx->keyByte},
        {"pb", FIELD_CODE_BYTE, 0, 41, &sIdx->code},
        {"kw", FIELD_CODE_KEY_WORD, 0, 42, &sIdx->keyWord},
        {"pw", FIELD_CODE_WORD, 0, 44, &sIdx->code},
        {"nk", FIELD_NAME_KEY, 6, 46, &sIdx->nameKey},
        {"naw", FIELD_NAME_ADD_WORD, 0, 52, &sIdx->names},
        {"nad", FIELD_NAME_ADD_DWORD, 0, 56, &sIdx->names2},
        {"nd", FIELD_NAME_DWORD, 0, 60, &sIdx->names},
        {"nw", FIELD_NAME_WORD, 0, 64, &sIdx->names},
        {"nb", FIELD_NAME_BYTE, 0, 66, &sIdx->names},
        {"fw", FIELD_FUNC_WORD, 0, 68, sFuncWord},
        {"parse", FIELD_PARSE, 9, 72, sParse},
        {"parse2", FIELD_PARSE2, 0, 76, sParse},
        {"calc", FIELD_CALC, 0, 80, sCalc},
        {"bit3", FIELD_BIT, 3, 84, nullptr},
        {"bit10", FIELD_BIT, 10, 84, nullptr},
        {"end", FIELD_END, 0, 0, nullptr},
    };
}

// Owns the indexes, the open table and the records of one test. The indexes are published through
// sIdx before the test body runs, and the table is closed before they go.
class TextTableTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        sIdx = &indexes;
        sParseCalls.clear();
        sCode.clear();
    }
    void TearDown() override
    {
        TableTextClose(table);
        sIdx = nullptr;
    }
    // Opens text and compiles it into `records` (pre-filled with `fill`).
    int Compile(const std::string& text, const std::vector<ColumnDef>& defs, std::uint32_t size,
                std::uint8_t fill = 0)
    {
        // Closes the table of an earlier call, so a test can compile several texts in turn; on the
        // first call the pointer is still null.
        TableTextClose(table);
        table = sOpen(text);
        // A refused text gives -1, which keeps it apart from the 0 of a failed compile and the 1
        // of a successful one.
        if (!table)
            return -1;
        rows = TableTextGetRowCount(table);
        records.assign(static_cast<std::size_t>(rows) * size, fill);
        return TableTextCompile(table, defs.data(), records.data(), rows, size);
    }
    Bytes Record(std::int32_t row, std::uint32_t size) const
    {
        auto at = records.begin() + static_cast<std::ptrdiff_t>(row * size);
        return Bytes(at, at + size);
    }

    Indexes indexes;
    TableText* table = nullptr;
    std::int32_t rows = 0;
    Bytes records;
};
} // namespace

TEST_F(TextTableTest, EveryFieldTypeCompilesToItsBytes)
{
    // Longer than the 255 characters that a parse callback is handed, to show the cut.
    const std::string longParse(300, 'x');
    // The unknown column comes first, so each header position is one higher than the place in the
    // definition list: parse is definition 22 and header cell 23. The short "Expansion" row is
    // dropped, which leaves three data rows, and its missing cells are no error.
    std::string text = sRows({
        {"junk", "Name",   "dw", "w",     "b",      "opt",  "ub",   "a2",   "udw", "raw",
         "code", "parent", "kb", "pb",    "kw",     "pw",   "nk",   "naw",  "nad", "nd",
         "nw",   "nb",     "fw", "parse", "parse2", "calc", "bit3", "bit10"},
        {"zz",   "axe",  "-12", "70000", "300", "",      "255",         "toolong", "4294967295", "ab",
         "axe",  "swd",  "k1",  "axe",   "w1",  "zzz",   "Hello World", "Fire",    "x",          "ICE",
         "nope", "fire", "abc", "p0",    "q",   "lvl*2", "1",           "0"},
        {"Expansion", "ignored"},
        {"zz", "",    "12a", "",    "-1", "7",    "0",   "", "0", "", "swd", "axe", "k2", "swd",
         "w2", "axe", "",    "Ice", "y",  "fire", "Ice", "", "",  "", "",    "",    "0",  "5"},
        {"zz",   "1234567", "-",     "65535",   "-",  "-1",   "12",     "abc",  "-1", "abcdef",
         "axe",  "axe",     "k3",    "bxe",     "w3", "swd",  "abcdef", "fire", "x",  "nope",
         "FIRE", "ice",     "hello", longParse, "",   "1 + ", "1",      "1"},
    });
    // Byte 15 shows that an empty optional byte is left alone, byte 84 that a zero clears its bit.
    records.clear();
    TableText* t = sOpen(text);
    ASSERT_NE(t, nullptr);
    // Handed to the fixture at once, so that TearDown closes the table even when an assertion ends
    // the test early.
    table = t;
    ASSERT_EQ(TableTextGetRowCount(t), 3);
    records.assign(3 * kRecordSize, 0);
    for (int r = 0; r < 3; ++r)
    {
        records[r * kRecordSize + 15] = 0x5A;
        records[r * kRecordSize + 84] = 0xFF;
    }
    auto defs = sAllTypes();
    ASSERT_EQ(TableTextCompile(t, defs.data(), records.data(), 3, kRecordSize), 1);

    Bytes r0 = Record(0, kRecordSize), r1 = Record(1, kRecordSize), r2 = Record(2, kRecordSize);
    // Texts: cut at their length, always terminated.
    EXPECT_EQ(sText(r0, 0, 8), "axe");
    EXPECT_EQ(sText(r1, 0, 8), "");
    EXPECT_EQ(sText(r2, 0, 8), "1234567");
    EXPECT_EQ(sText(r0, 17, 4), "too");
    EXPECT_EQ(sText(r2, 17, 4), "abc");
    // Integers of each width.
    EXPECT_EQ(sU32(r0, 8), static_cast<std::uint32_t>(-12));
    // Each character counts as its code less '0', digit or not: "12a" is 12 * 10 + 49 = 169.
    EXPECT_EQ(sU32(r1, 8), 169u);
    EXPECT_EQ(sU32(r2, 8), 0u);
    // Values too big for the field keep their low bits: 70000 leaves 4464 in a word, and 300
    // leaves 44 in a byte.
    EXPECT_EQ(sU16(r0, 12), 70000 & 0xFFFF);
    EXPECT_EQ(sU16(r1, 12), 0);
    EXPECT_EQ(sU16(r2, 12), 0xFFFF);
    EXPECT_EQ(r0[14], 300 & 0xFF);
    EXPECT_EQ(r1[14], 0xFF);
    EXPECT_EQ(r2[14], 0);
    EXPECT_EQ(r0[15], 0x5A);
    EXPECT_EQ(r1[15], 7);
    EXPECT_EQ(r2[15], 0xFF);
    EXPECT_EQ(r0[16], 255);
    EXPECT_EQ(r2[16], 12);
    // 4294967295 and, in the last row, -1 come out as the same 32 bits.
    EXPECT_EQ(sU32(r0, 24), 0xFFFFFFFFu);
    EXPECT_EQ(sU32(r2, 24), 0xFFFFFFFFu);
    // Codes: first character lowest, blanks after, four characters at most.
    EXPECT_EQ(sU32(r0, 28), ExcelMakeCode("ab  "));
    // 'a' is 0x61 in the lowest byte, 'b' is 0x62 above it, and two blanks of 0x20 fill the top.
    EXPECT_EQ(sU32(r0, 28), 0x20206261u);
    // An empty cell is a code of four blanks, which is not the 0 that an absent column writes.
    EXPECT_EQ(sU32(r1, 28), 0x20202020u);
    EXPECT_EQ(sU32(r2, 28), 0x64636261u);
    // Key columns hold the cell's own code; lookups see the whole index, later rows included.
    EXPECT_EQ(sU32(r0, 32), 0x20657861u);
    EXPECT_EQ(sU32(r2, 32), 0x20657861u);
    // Lookups store the number of the row that holds the code. Row 0 names "swd", which is defined
    // in row 1, so the keys of all rows must be indexed before any lookup is answered.
    EXPECT_EQ(sU32(r0, 36), 1u);
    EXPECT_EQ(sU32(r1, 36), 0u);
    EXPECT_EQ(sU32(r2, 36), 0u); // the duplicate axe: its lookup finds the first row
    EXPECT_EQ(r0[40], 'k');
    EXPECT_EQ(r0[41], 0);
    EXPECT_EQ(r1[41], 1);
    EXPECT_EQ(r2[41], 2); // the duplicate sits under the next code, "bxe"
    // A word key keeps the first two characters of the cell, 'w' and '1', as the byte key above
    // keeps the first one.
    EXPECT_EQ(sU16(r0, 42), 'w' | ('1' << 8));
    // No row has the code "zzz", and a failed lookup fills the field with ones at its own width.
    EXPECT_EQ(sU16(r0, 44), 0xFFFF);
    EXPECT_EQ(sU16(r1, 44), 0);
    EXPECT_EQ(sU16(r2, 44), 1);
    // Names: the key keeps length-1 characters; add columns number names as they first appear.
    EXPECT_EQ(sText(r0, 46, 6), "Hello");
    EXPECT_EQ(sText(r1, 46, 6), "");
    EXPECT_EQ(sText(r2, 46, 6), "abcde");
    // The empty name of row 1 takes an entry like the others, and the search below finds "Hello"
    // although the case differs.
    EXPECT_EQ(indexes.nameKey->count, 3);
    EXPECT_EQ(ExcelCodeIndexFind(indexes.nameKey, "HELLO"), 0);
    // "Fire" gets 0 and "Ice" gets 1; "fire" in the last row matches the first name whatever its
    // case and so gets 0 again.
    EXPECT_EQ(sU16(r0, 52), 0);
    EXPECT_EQ(sU16(r1, 52), 1);
    EXPECT_EQ(sU16(r2, 52), 0);
    EXPECT_EQ(sU32(r0, 56), 0u);
    EXPECT_EQ(sU32(r1, 56), 1u);
    EXPECT_EQ(sU32(r2, 56), 0u);
    // "ICE" finds entry 1 and "fire" entry 0, while "nope" was not added by any row and gives -1.
    // The word and byte columns below follow the same rule, with 0xFFFF and 0xFF for a miss.
    EXPECT_EQ(sU32(r0, 60), 1u);
    EXPECT_EQ(sU32(r1, 60), 0u);
    EXPECT_EQ(sU32(r2, 60), 0xFFFFFFFFu);
    EXPECT_EQ(sU16(r0, 64), 0xFFFF);
    EXPECT_EQ(sU16(r1, 64), 1);
    EXPECT_EQ(sU16(r2, 64), 0);
    EXPECT_EQ(r0[66], 0);
    EXPECT_EQ(r1[66], 0xFF);
    EXPECT_EQ(r2[66], 1);
    // Function word: the low 16 bits of the callback's result.
    EXPECT_EQ(sU16(r0, 68), 300 + 'a');
    // An empty cell still goes to the callback, whose result 0x10000 has nothing in its low 16
    // bits.
    EXPECT_EQ(sU16(r1, 68), 0);
    EXPECT_EQ(sU16(r2, 68), 500 + 'h');
    // Parse callbacks: header positions, data-row numbers, text cut at 255 characters.
    ASSERT_EQ(sParseCalls.size(), 6u);
    // Two columns in three rows make six calls, row by row, so entry 1 is the second column of row
    // 0 and entry 4 the first column of row 2.
    EXPECT_EQ(sParseCalls[0].text, "p0");
    EXPECT_EQ(sParseCalls[0].column, 23);
    EXPECT_EQ(sParseCalls[0].length, 9u);
    EXPECT_EQ(sParseCalls[1].column, 24);
    EXPECT_EQ(sParseCalls[4].row, 2);
    EXPECT_EQ(sParseCalls[4].text, std::string(255, 'x'));
    EXPECT_EQ(sU32(r0, 72), 2u);
    EXPECT_EQ(sU32(r2, 72), 255u + 2000u);
    EXPECT_EQ(sU32(r1, 76), 1000u);
    // Formula column: the offset of compiled code that runs, or -1.
    std::int32_t at = static_cast<std::int32_t>(sU32(r0, 80));
    ASSERT_GE(at, 0);
    EXPECT_EQ(FormulaEvaluate(sCode.data() + at, static_cast<std::int32_t>(sCode.size()) - at, sLevel, nullptr, 0,
                              nullptr),
              42);
    EXPECT_EQ(sU32(r1, 80), 0xFFFFFFFFu);
    // "1 + " lacks its right-hand side and does not compile, so it stores -1 just as the empty
    // cell of row 1 does.
    EXPECT_EQ(sU32(r2, 80), 0xFFFFFFFFu);
    // Bits: bit 3 of byte 84, bit 10 in byte 85; the rest of each byte untouched.
    EXPECT_EQ(r0[84], 0xFF);
    // A cell of 0 clears bit 3: 0xFF without 0x08 is 0xF7. Bit 10 is bit 2 of the second byte,
    // 0x04, and the cell "5" sets it because any nonzero number counts as set.
    EXPECT_EQ(r1[84], 0xF7);
    EXPECT_EQ(r0[85], 0);
    EXPECT_EQ(r1[85], 0x04);
    EXPECT_EQ(r2[85], 0x04);
}

TEST_F(TextTableTest, AbsentColumnsWriteTheirDefaults)
{
    // Filled with 0xEE so that a field the reader leaves alone shows.
    ASSERT_EQ(Compile(sRows({{"other", "second"}, {"1", "2"}, {"3", "4"}}), sAllTypes(), kRecordSize, 0xEE), 1);
    for (std::int32_t r = 0; r < 2; ++r)
    {
        Bytes b = Record(r, kRecordSize);
        EXPECT_EQ(b[0], 0);
        EXPECT_EQ(b[1], 0xEE) << "only the terminator of an absent text is written";
        EXPECT_EQ(sU32(b, 8), 0u);
        EXPECT_EQ(sU16(b, 12), 0);
        EXPECT_EQ(b[14], 0);
        // An absent optional column writes 0, whereas an empty cell in a column that is present
        // leaves the byte alone.
        EXPECT_EQ(b[15], 0);
        EXPECT_EQ(b[16], 0);
        EXPECT_EQ(b[17], 0);
        EXPECT_EQ(sU32(b, 24), 0u);
        EXPECT_EQ(sU32(b, 28), 0u);
        EXPECT_EQ(sU32(b, 32), 0u);
        // Lookup columns default to all ones, the same as a failed lookup, while the key column
        // above writes 0.
        EXPECT_EQ(sU32(b, 36), 0xFFFFFFFFu);
        EXPECT_EQ(b[40], 0);
        EXPECT_EQ(b[41], 0xFF);
        EXPECT_EQ(sU16(b, 42), 0);
        EXPECT_EQ(sU16(b, 44), 0xFFFF);
        EXPECT_EQ(b[46], 0);
        // Columns that add names default to 0, which is also the number of the first name, so the
        // record alone does not tell the two apart.
        EXPECT_EQ(sU16(b, 52), 0);
        EXPECT_EQ(sU32(b, 56), 0u);
        EXPECT_EQ(sU32(b, 60), 0xFFFFFFFFu);
        EXPECT_EQ(sU16(b, 64), 0xFFFF);
        EXPECT_EQ(b[66], 0xFF);
        EXPECT_EQ(sU16(b, 68), 0);
        // Absent callback columns are called with no text, numbered after the header's two cells.
        EXPECT_EQ(sU32(b, 72), 0xABCD0000u + 2 + 22);
        // The numbering is the header's cell count plus the place in the definition list: parse2
        // is definition 23, so it gets 2 + 23 = 25.
        EXPECT_EQ(sU32(b, 76), 0xABCD0000u + 2 + 23);
        EXPECT_EQ(sU32(b, 80), 0xFFFFFFFFu);
        // An absent bit column touches nothing, so a caller must have cleared the record
        // beforehand to get a defined bit.
        EXPECT_EQ(b[84], 0xEE);
        EXPECT_EQ(b[85], 0xEE);
    }
    ASSERT_EQ(sParseCalls.size(), 4u);
    EXPECT_EQ(sParseCalls[0].text, "<null>");
    EXPECT_EQ(sParseCalls[3].row, 1);
    // No key column was present, so no index was touched.
    EXPECT_EQ(indexes.code->count, 0);
    EXPECT_EQ(indexes.names->count, 0);
}

TEST_F(TextTableTest, HeaderMatchingIgnoresCaseAndTakesEachDefinitionOnce)
{
    std::vector<ColumnDef> defs = {
        {"value", FIELD_DWORD, 0, 0, nullptr},
        {"twin", FIELD_BYTE, 0, 4, nullptr},
        {"twin", FIELD_BYTE, 0, 5, nullptr},
        {"end", FIELD_END, 0, 0, nullptr},
    };
    // A second "Value" has no definition left and is skipped like an unknown cell.
    ASSERT_EQ(Compile(sRows({{"VALUE", "Value", "twin", "TWIN", "unknown"}, {"5", "6", "7", "8", "9"}}), defs, 8),
              1);
    Bytes b = Record(0, 8);
    EXPECT_EQ(sU32(b, 0), 5u);
    // Equal names are handed out in list order: the first "twin" cell goes to the definition at
    // offset 4 and the second to the one at offset 5.
    EXPECT_EQ(b[4], 7);
    EXPECT_EQ(b[5], 8);

    // The text is left intact by a compile, so a second list can read it again.
    std::vector<ColumnDef> second = {{"value", FIELD_WORD, 0, 6, nullptr}, {"end", FIELD_END, 0, 0, nullptr}};
    ASSERT_EQ(TableTextCompile(table, second.data(), records.data(), rows, 8), 1);
    EXPECT_EQ(sU16(Record(0, 8), 6), 5);
}

TEST_F(TextTableTest, SeparatorRowsAreDroppedOnlyWhenExact)
{
    std::vector<ColumnDef> defs = {{"n", FIELD_ASCII, 15, 0, nullptr}, {"end", FIELD_END, 0, 0, nullptr}};
    // A separator row need not have the header's cells.
    std::string text = sRows({{"n", "m"},
                              {"a", "1"},
                              {"Expansion"},
                              {"Expansion", "x", "y"},
                              {"b", "2"},
                              {"expansion", "3"},
                              {"Expansion"},
                              {"c", "4"}});
    ASSERT_EQ(Compile(text, defs, 16), 1);
    // The three rows whose first cell is exactly "Expansion" are gone; the lower-case one is
    // ordinary data and stays.
    ASSERT_EQ(rows, 4);
    const char* expect[] = {"a", "b", "expansion", "c"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(sText(Record(r, 16), 0, 16), expect[r]);

    // Nothing but separators after the header: no table.
    EXPECT_EQ(sOpen(sRows({{"n"}, {"Expansion"}})), nullptr);
    // A table with no data rows left counts as ended too early, not as malformed.
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
}

TEST_F(TextTableTest, IntegersAreReadWithoutADigitCheck)
{
    // Each cell is read as value * 10 + (character - '0'), with one leading minus honoured and the
    // result wrapped to 32 bits. "--1" negates -3 * 10 + 1 = -29 to 29, " 7" is -16 * 10 + 7 =
    // -153, and "+5" is -5 * 10 + 5 = -45.
    struct
    {
        const char* cell;
        std::int32_t value;
    } cases[] = {
        {"-12", -12},
        {"12a", 169},
        {"", 0},
        {"-", 0},
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},
        {"4294967296", 0},
        {"-2147483648", INT32_MIN},
        {"--1", 29},
        {" 7", -153},
        {"+5", -45},
        {"007", 7},
    };
    std::vector<std::vector<std::string>> text = {{"v"}};
    for (const auto& c : cases)
        text.push_back({c.cell});
    std::vector<ColumnDef> defs = {{"v", FIELD_DWORD, 0, 0, nullptr}, {"end", FIELD_END, 0, 0, nullptr}};
    ASSERT_EQ(Compile(sRows(text), defs, 4), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(static_cast<std::int32_t>(sU32(records, i * 4)), cases[i].value) << '"' << cases[i].cell << '"';
}

TEST_F(TextTableTest, MalformedTextIsRefused)
{
    // Builds a row of exactly TABLE_TEXT_MAX_COLUMNS cells named by their numbers; the refused
    // case below adds one cell more.
    std::string wide;
    for (int i = 0; i < TABLE_TEXT_MAX_COLUMNS; ++i)
        wide += (i ? "\t" : "") + std::to_string(i);
    struct
    {
        std::string text;
        DWORD error;
        const char* reason; // a piece of TableTextGetError, or null when it stays empty
    } cases[] = {
        {"a\tb\r\n1\r\n", ERROR_INVALID_DATA, "line 2 has 1 cells, the header 2"},
        {"a\tb\r\n1\t2\r\n1\t2\t3\r\n", ERROR_INVALID_DATA, "line 3 has 3 cells"},
        {"a\tb\r\n1\t2\r\n\r\n", ERROR_INVALID_DATA, "line 3 has 1 cells"},
        {"a\rb\r\n1\r\n", ERROR_INVALID_DATA, "line 1 has a CR without LF"},
        {"a\r", ERROR_INVALID_DATA, "line 1 has a CR without LF"},
        {"a\r\n1\r2\r\n", ERROR_INVALID_DATA, "line 2 has a CR without LF"},
        {"a\r\n1\r", ERROR_INVALID_DATA, "line 2 has a CR without LF"},
        {"a\r\n1\r\n2", ERROR_INVALID_DATA, "line 3 does not end with CR LF"},
        {"a\r\n1\n2\r\n3", ERROR_INVALID_DATA, "line 3 does not end"},
        {std::string("a\r\n1\0\r\n", 7), ERROR_INVALID_DATA, "line 2 holds a zero byte"},
        {std::string("a\0b\r\n1\r\n", 8), ERROR_INVALID_DATA, "line 1 holds a zero byte"},
        {wide + "\t280\r\n", ERROR_INVALID_DATA, "more than 280 columns"},
        {"a\tb\r\n", ERROR_HANDLE_EOF, nullptr},
        {"a\tb", ERROR_HANDLE_EOF, nullptr},
        {"a\n1\n", ERROR_HANDLE_EOF, nullptr},
        {"", ERROR_HANDLE_EOF, nullptr},
    };
    for (const auto& c : cases)
    {
        // Cleared first, so that a code left by the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(sOpen(c.text), nullptr) << c.text;
        EXPECT_EQ(GetLastError(), c.error) << c.text;
        // Without a reason the message must be empty, which also shows that the text from an
        // earlier refusal has been cleared.
        if (c.reason)
            EXPECT_NE(std::string(TableTextGetError()).find(c.reason), std::string::npos)
                << c.text << " gave: " << TableTextGetError();
        else
            EXPECT_STREQ(TableTextGetError(), "");
    }

    // At the limit, and with an LF inside a cell, the text is fine.
    TableText* t = sOpen(wide + "\r\n" + wide + "\r\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columnCount, TABLE_TEXT_MAX_COLUMNS);
    TableTextClose(t);
    std::vector<ColumnDef> defs = {{"a", FIELD_ASCII, 7, 0, nullptr}, {"end", FIELD_END, 0, 0, nullptr}};
    // The LF stays in the cell as an ordinary character and ends up in the record.
    ASSERT_EQ(Compile("a\r\nx\ny\r\n", defs, 8), 1);
    EXPECT_EQ(sText(records, 0, 8), "x\ny");
}

TEST_F(TextTableTest, ByteAndWordKeyedIndexesRefuseTooManyCodes)
{
    struct
    {
        std::uint32_t type;
        std::int32_t limit;
    } cases[] = {{FIELD_CODE_KEY_BYTE, EXCEL_CODE_KEY_BYTE_LIMIT},
                 {FIELD_CODE_KEY_WORD, EXCEL_CODE_KEY_WORD_LIMIT}};
    for (const auto& c : cases)
    {
        // Exactly at the limit the compile succeeds, and with one code more it fails.
        for (std::int32_t n : {c.limit, c.limit + 1})
        {
            // Both field types use this one slot. A fresh index for each round keeps the codes of
            // the last round from counting towards the limit, and the fixture frees the final one.
            ExcelFreeIndex(indexes.keyByte);
            indexes.keyByte = ExcelCreateIndex(__FILE__, __LINE__);
            // Codes rising as numbers (last character most significant), so each add appends.
            std::string text = "k\r\n";
            for (std::int32_t i = 0; i < n; ++i)
            {
                for (int k = 0; k < 4; ++k)
                    text += static_cast<char>('0' + ((i >> (6 * k)) & 63));
                text += "\r\n";
            }
            std::vector<ColumnDef> defs = {{"k", c.type, 0, 0, &indexes.keyByte},
                                           {"end", FIELD_END, 0, 0, nullptr}};
            // A record of two bytes has room for either kind of key.
            int result = Compile(text, defs, 2);
            EXPECT_EQ(result, n == c.limit ? 1 : 0) << c.type << " with " << n;
            if (result == 0)
            {
                EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
                EXPECT_NE(std::string(TableTextGetError()).find("more than"), std::string::npos);
            }
        }
    }
}

TEST_F(TextTableTest, CompileWritesNoMoreRowsThanItIsGiven)
{
    std::vector<ColumnDef> defs = {{"v", FIELD_DWORD, 0, 0, nullptr}, {"end", FIELD_END, 0, 0, nullptr}};
    table = sOpen(sRows({{"v"}, {"1"}, {"2"}, {"3"}}));
    ASSERT_NE(table, nullptr);
    // An exact-size block: a write past it is caught by the address sanitizer.
    auto* two = static_cast<std::uint8_t*>(MEM_ALLOC(8, ZMEM_ZERO));
    // Three rows were read but room for two is given, so the third is left out and the call still
    // succeeds.
    EXPECT_EQ(TableTextCompile(table, defs.data(), two, 2, 4), 1);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[4], 2);
    MEM_FREE(two);
}

TEST(TextTableDefinitions, BrokenDefinitionListsAreOurBugs)
{
    // The definition points at this null index, so the key column has somewhere to look but
    // nothing to fill.
    ExcelIndex* none = nullptr;
    std::vector<ColumnDef> many(EXCEL_MAX_COLUMN_DEFS + 1, ColumnDef{"x", FIELD_BYTE, 0, 0, nullptr});
    many.push_back({"end", FIELD_END, 0, 0, nullptr});
    // The length of the first optional byte gives the number of such definitions in a row: 3 is
    // claimed and 2 follow in the first case. Against a record of 4 bytes, a DWORD at offset 2
    // ends at 6, a text of 4 needs a fifth byte for its terminator, and bit 32 lies in byte 4.
    struct
    {
        const char* what;
        std::vector<ColumnDef> defs;
        std::uint32_t recordSize;
    } cases[] = {
        {"a byte-opt run cut short",
         {{"a", FIELD_BYTE_OPT, 3, 0, nullptr},
          {"b", FIELD_BYTE_OPT, 0, 1, nullptr},
          {"c", FIELD_BYTE, 0, 2, nullptr},
          {"end", FIELD_END, 0, 0, nullptr}},
         4},
        {"a run at the end of the list",
         {{"a", FIELD_BYTE_OPT, 2, 0, nullptr}, {"end", FIELD_END, 0, 0, nullptr}},
         4},
        {"a field past the record", {{"a", FIELD_DWORD, 0, 2, nullptr}, {"end", FIELD_END, 0, 0, nullptr}}, 4},
        {"a text past the record", {{"a", FIELD_ASCII, 4, 0, nullptr}, {"end", FIELD_END, 0, 0, nullptr}}, 4},
        {"a bit past the record", {{"a", FIELD_BIT, 32, 0, nullptr}, {"end", FIELD_END, 0, 0, nullptr}}, 4},
        {"a key column without an index",
         {{"a", FIELD_CODE_KEY, 0, 0, &none}, {"end", FIELD_END, 0, 0, nullptr}},
         4},
        {"too many definitions", many, 4},
    };
    for (const auto& c : cases)
    {
        // Runs in a child process, because a broken definition list ends the program instead of
        // returning an error. The child must exit with code 1 and print the message.
        EXPECT_EXIT(
            {
                TableText* t = sOpen("a\tb\tc\r\n1\t2\t3\r\n");
                TableTextCompile(t, c.defs.data(), MEM_ALLOC(4, ZMEM_ZERO), 1, c.recordSize);
            },
            testing::ExitedWithCode(1), "Unrecoverable internal error")
            << c.what;
    }
    std::vector<ColumnDef> fine = {{"a", FIELD_BYTE_OPT, 2, 0, nullptr},
                                   {"b", FIELD_BYTE_OPT, 0, 1, nullptr},
                                   {"c", FIELD_BIT, 31, 0, nullptr},
                                   {"end", FIELD_END, 0, 0, nullptr}};
    TableText* t = sOpen("a\tb\tc\r\n1\t\t1\r\n");
    // The 9 shows that the empty cell under "b" leaves its byte alone. Bit 31 is the top bit of
    // the last byte, 0x80, so it just fits.
    std::uint8_t record[4] = {0, 9, 0, 0};
    EXPECT_EQ(TableTextCompile(t, fine.data(), record, 1, 4), 1);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 9);
    EXPECT_EQ(record[3], 0x80);
    TableTextClose(t);
}

// Python splits the same random text its own way and packs the records with struct; any
// disagreement in splitting, separator removal, header matching or integer wrap shows.
TEST_F(TextTableTest, RandomTablesAgreeWithPython)
{
    // The fixed seed repeats the same tables on each run, so a failure can be reproduced.
    std::uint32_t x = 2024;
    auto next = [&x](std::uint32_t n)
    {
        x = x * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so the lowest eight are
        // thrown away before the remainder is taken.
        return (x >> 8) % n;
    };
    auto word = [&](std::uint32_t maxLength)
    {
        // The nine characters include no tab, CR or quote, so a word cannot break the table apart.
        // Blanks, minus signs and a backslash followed by 'n' are there to catch trimming or
        // unescaping.
        std::string w;
        for (std::uint32_t i = next(maxLength + 1); i > 0; --i)
            w += static_cast<char>(" aBz-9_\\n"[next(9)]);
        return w;
    };
    auto number = [&]()
    {
        // Up to eleven digits exceed 32 bits and so test the wrapping. An empty cell and a lone
        // minus also turn up, and both read as 0.
        std::string n = next(3) == 0 ? "-" : "";
        for (std::uint32_t i = next(12); i > 0; --i)
            n += static_cast<char>('0' + next(10));
        return n;
    };
    std::vector<ColumnDef> defs = {
        {"name", FIELD_ASCII, 15, 0, nullptr},   {"num", FIELD_DWORD, 0, 16, nullptr},
        {"small", FIELD_WORD, 0, 20, nullptr},   {"tiny", FIELD_BYTE, 0, 22, nullptr},
        {"code", FIELD_RAWCODE, 0, 24, nullptr}, {"end", FIELD_END, 0, 0, nullptr},
    };
    for (int round = 0; round < 4; ++round)
    {
        std::vector<std::string> header = {"NAME", "Num", "small", "tiny", "Code", "other"};
        // Shuffles the columns, so the match has to go by name and not by position.
        for (std::size_t i = header.size() - 1; i > 0; --i)
            std::swap(header[i], header[next(static_cast<std::uint32_t>(i + 1))]);
        header.resize(3 + next(4)); // some definitions stay absent
        std::vector<std::vector<std::string>> table = {header};
        for (int r = 0; r < 60; ++r)
        {
            // About one row in ten gets a separator in front of it, with a single cell however
            // many columns the header has.
            if (next(10) == 0)
                table.push_back({"Expansion"});
            std::vector<std::string> row;
            // Numeric columns get digits alone, since Python's int refuses the loose forms that
            // the reader accepts. Words of up to 20 characters run past the 15 that the name field
            // keeps.
            for (const std::string& column : header)
                row.push_back(column == "Num" || column == "small" || column == "tiny" ? number() : word(20));
            table.push_back(row);
        }
        const std::string text = sRows(table);
        ASSERT_GE(Compile(text, defs, 32), 1) << TableTextGetError();

        // Sent as hex, so the backslashes and control characters of the table need no quoting
        // inside the script.
        const std::string hex = sHex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        // Python's integers do not wrap, so num masks them to the field's width. Names are cut to
        // 15 bytes and filled with zeros to 16; a code is filled with blanks, or left as four zero
        // bytes when its column is absent.
        std::string script = "import struct\n"
                             "text = bytes.fromhex('" +
                             hex +
                             "')\n"
                             "lines = text.split(b'\\r\\n')[:-1]\n"
                             "head = [h.lower() for h in lines[0].split(b'\\t')]\n"
                             "def num(s, bits):\n"
                             "    v = -int(s[1:] or b'0') if s[:1] == b'-' else int(s or b'0')\n"
                             "    return v & ((1 << bits) - 1)\n"
                             "out = b''\n"
                             "for line in lines[1:]:\n"
                             "    cells = line.split(b'\\t')\n"
                             "    if cells[0] == b'Expansion': continue\n"
                             "    c = dict(zip(head, cells))\n"
                             "    rec = bytearray(32)\n"
                             "    rec[0:16] = c.get(b'name', b'')[:15].ljust(16, b'\\0')\n"
                             "    struct.pack_into('<IHB', rec, 16, num(c.get(b'num', b''), 32), "
                             "num(c.get(b'small', b''), 16), num(c.get(b'tiny', b''), 8))\n"
                             "    rec[24:28] = c[b'code'][:4].ljust(4, b' ') if b'code' in c else bytes(4)\n"
                             "    out += rec\n"
                             "print(out.hex())\n";
        bool ok = false;
        std::string expected = RunPython(script, &ok);
        ASSERT_TRUE(ok);
        // Python's print ends its line with a newline, so one is added here before the two are
        // compared.
        EXPECT_EQ(sHex(records.data(), records.size()) + "\n", expected) << "round " << round;
    }
}
