// The data-table loader over loose files in the program folder's table folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "support/program_folder.h"
#include "support/temp_dir.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/formula.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

// Asks for the folder's current place, so it gives the private folder only once the stage has been
// moved, as SetUp does.
fs::path sProgramFolder()
{
    char folder[EMU_POSIX_PATH_SIZE];
    EXPECT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder), MAC_NO_ERR);
    return folder;
}

// The table folder, emptied of what a test leaves behind.
class DataTbls : public testing::Test
{
  protected:
    // The order matters: the program folder is moved first, the library is started next, and only
    // then is the table path worked out and created.
    void SetUp() override
    {
        // A private program folder, so that earlier tests of the process leave nothing here.
        ASSERT_TRUE(programFolder_.moveTo(stage_.path().string()));
        UtilLibraryInit(0, 0);
        folder_ = sProgramFolder() / "DATA" / "GLOBAL" / "EXCEL";
        fs::create_directories(folder_);
        // The argument reads the other way round from what one may expect: 1 is normal play, which
        // reads compiled .bin files, and 0 is compile mode, which reads .txt files and writes the
        // .bin beside them.
        DataTblsSetTextMode(1);
    }
    // The mode outlives the fixture, so it is put back here even when an assertion ended a test in
    // compile mode.
    void TearDown() override
    {
        DataTblsSetTextMode(1);
        for (const std::string& name : written_)
            remove(name);
    }
    // Through the game's own case-blind paths, as the loader finds them.
    std::string resolved(const std::string& name)
    {
        char path[EMU_POSIX_PATH_SIZE];
        // Tests create and delete files through std::filesystem, behind the path cache, so old
        // answers are dropped before each lookup.
        PathCacheFlush();
        // When the conversion fails, the plain path under folder_ is returned instead, so callers
        // still get something that fs::exists can answer for.
        if (WinPathToPosixPath((std::string(DATA_TBLS_FOLDER) + "\\" + name).c_str(), path, sizeof path) !=
            MAC_NO_ERR)
            return (folder_ / name).string();
        return path;
    }
    // Names differing only in case can lie side by side on a case-sensitive disk. Each pass
    // resolves the name again and deletes one match, until none is left; an absent file is no
    // error.
    void remove(const std::string& name)
    {
        while (fs::exists(resolved(name)))
            fs::remove(resolved(name));
        PathCacheFlush();
    }
    void put(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader can open it. Binary mode keeps the bytes exactly as given.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        written_.push_back(name);
        PathCacheFlush();
    }
    // A file that cannot be opened reads as an empty string, so a missing output shows up as a
    // wrong size in the caller's check.
    std::string get(const std::string& name)
    {
        std::ifstream in(resolved(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string unique(const char* stem) { return stem + std::to_string(getpid()); }
    // For files the loader writes itself, which put() never sees; without this TearDown would
    // leave them behind.
    void track(const std::string& name) { written_.push_back(name); }

    // Members are destroyed in reverse order, so declaring the directory first keeps it alive
    // until programFolder_, which was moved into it, is gone.
    TempDir stage_;
    ProgramFolderScope programFolder_;
    fs::path folder_;
    std::vector<std::string> written_;
};

// Lays out a compiled table: the row count in four little-endian bytes, then the raw records. A
// count of 2 becomes 02 00 00 00. The count is not compared with the records, which lets tests
// build files that contradict themselves.
std::string sBin(std::uint32_t count, const std::string& records)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(count >> (8 * i));
    return out + records;
}

std::uint32_t sU32(const std::uint8_t* at)
{
    // The top byte is widened to unsigned before its shift, because a value of 0x80 or more
    // shifted by 24 as an int would run into the sign bit.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The cell callback has no parameter for a code buffer, so the formulas of the fixture table
// gather in this shared one. A test that fills it has to free it again.
DataTblsCode sFixtureCode;

int sNoFunction(const char*) { return -1; }

// Together with sNoFunction this answers -1 to every lookup, so fixture formulas are kept to
// numbers and operators.
int sNoName(const char*, int*, int, int) { return -1; }

// The record gets only the offset of the compiled formula within sFixtureCode, not the code
// itself. An empty cell stores DATA_TBLS_NO_CODE. The copy goes through memcpy, so the field needs
// no particular alignment.
void sCompileCell(const char* text, void* record, std::uint32_t offset, std::uint32_t, std::int32_t, std::int32_t)
{
    const std::int32_t at = DataTblsCompileFormula(text, &sFixtureCode, sNoFunction, nullptr, sNoName);
    std::memcpy(static_cast<std::uint8_t*>(record) + offset, &at, sizeof at);
}

// The last field, calc, starts at byte 20 and takes four bytes, which gives 24. A new column has
// to fit this size, as the loader is told it separately from the column list.
constexpr std::uint32_t FIXTURE_RECORD_SIZE = 24;
// For the text column the third value is its length: 7 characters from byte 0 leave byte 7 for the
// terminator before value starts at 8. For the bit column it is the bit number, so flag sets 1 <<
// 3 in the word at byte 16.
const ColumnDef sFixtureColumns[] = {
    {"name", FIELD_ASCII, 7, 0, nullptr},
    {"value", FIELD_DWORD, 0, 8, nullptr},
    {"small", FIELD_WORD, 0, 12, nullptr},
    {"tiny", FIELD_BYTE, 0, 14, nullptr},
    {"flag", FIELD_BIT, 3, 16, nullptr},
    {"calc", FIELD_CALC, 0, 20, ExcelParseFunc{sCompileCell}},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};
} // namespace

TEST_F(DataTbls, CompiledTextReloadsWithEveryFieldAtItsOffset)
{
    const std::string table = unique("mxfix");
    const std::string codeName = unique("mxfixcode");
    // The values probe the field widths: -70000 does not fit in 16 bits, 65535 fills a word, -2
    // needs the sign of a byte, and beta's formula cell is empty.
    put(table + ".txt", "name\tvalue\tsmall\ttiny\tflag\tcalc\r\n"
                        "alpha\t-70000\t513\t-2\t1\t1+2*3\r\n"
                        "beta\t5\t65535\t127\t0\t\r\n");
    track(table + ".bin");
    track(codeName + ".bin");

    DataTblsSetTextMode(0);
    ASSERT_TRUE(DataTblsIsCompileMode());
    std::int32_t count = -1;
    auto* rows = static_cast<std::uint8_t*>(
        DataTblsLoadTable(nullptr, table.c_str(), sFixtureColumns, &count, FIXTURE_RECORD_SIZE));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(count, 2);
    // In compile mode this call writes the gathered code out, so it has to follow the table load
    // that compiles the formula cells into sFixtureCode. The file is as long as the code, with no
    // header.
    DataTblsLoadCodeFile(nullptr, codeName.c_str(), &sFixtureCode);
    ASSERT_NE(sFixtureCode.data, nullptr);
    EXPECT_EQ(get(codeName + ".bin").size(), sFixtureCode.size);

    const std::string bin = get(table + ".bin");
    // Four bytes of count and two records of 24 make 52.
    ASSERT_EQ(bin.size(), 4 + 2 * FIXTURE_RECORD_SIZE);
    EXPECT_EQ(sU32(reinterpret_cast<const std::uint8_t*>(bin.data())), 2u);
    EXPECT_EQ(std::memcmp(bin.data() + 4, rows, 2 * FIXTURE_RECORD_SIZE), 0);

    const std::uint8_t* a = rows;
    const std::uint8_t* b = rows + FIXTURE_RECORD_SIZE;
    EXPECT_STREQ(reinterpret_cast<const char*>(a), "alpha");
    EXPECT_EQ(static_cast<std::int32_t>(sU32(a + 8)), -70000);
    // 513 is 0x0201, so swapped bytes would read as 258 and be noticed.
    EXPECT_EQ(a[12] | a[13] << 8, 513);
    EXPECT_EQ(static_cast<std::int8_t>(a[14]), -2);
    EXPECT_EQ(sU32(a + 16), 1u << 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(b), "beta");
    EXPECT_EQ(b[12] | b[13] << 8, 65535);
    EXPECT_EQ(sU32(b + 16), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(sU32(b + 20)), DATA_TBLS_NO_CODE) << "an empty formula cell";

    // The offsets of all rows are checked before one is used to fetch code. Beta's
    // DATA_TBLS_NO_CODE has to pass as well.
    ASSERT_EQ(DataTblsCheckCodeOffsets(sFixtureColumns, rows, count, FIXTURE_RECORD_SIZE, &sFixtureCode), 1);
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetCode(&sFixtureCode, static_cast<std::int32_t>(sU32(a + 20)), &length);
    ASSERT_NE(code, nullptr);
    // 1+2*3 gives 7 only if the product binds tighter; plain left-to-right evaluation would give
    // 9.
    EXPECT_EQ(FormulaEvaluate(code, length, nullptr, nullptr, 0, nullptr), 7);

    // Normal play reads the compiled file only: the text is gone.
    remove(table + ".txt");
    DataTblsSetTextMode(1);
    std::int32_t again = 0;
    void* reread = DataTblsLoadTable(nullptr, table.c_str(), sFixtureColumns, &again, FIXTURE_RECORD_SIZE);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(again, count);
    // The first rows are kept allocated until here, as they are what the reread is compared with.
    EXPECT_EQ(std::memcmp(reread, rows, 2 * FIXTURE_RECORD_SIZE), 0);
    DataTblsFreeTable(reread);
    DataTblsFreeTable(rows);
    DataTblsLoadCodeFile(nullptr, codeName.c_str(), &sFixtureCode);
    EXPECT_EQ(DataTblsGetCode(&sFixtureCode, 0, &length), sFixtureCode.data) << "the code file reads back in play";
    DataTblsFreeCode(&sFixtureCode);
}

TEST_F(DataTbls, CompiledFilesOfTheWrongLengthAreRefused)
{
    const std::string table = unique("mxbad");
    const std::string record(FIXTURE_RECORD_SIZE, 'x');
    struct Case
    {
        const char* what;
        std::string bytes;
        DWORD error;
    };
    // With 24-byte records the truncated file has 51 bytes where 52 are due, and the padded one 29
    // instead of 28. 0x80000000 turns negative as a signed count. 0xAAAAAAAB times 24 leaves 8 in
    // 32 bits, so a wrapped product would claim just 8 bytes of rows.
    const Case cases[] = {
        {"truncated", sBin(2, record + record.substr(1)), ERROR_INVALID_DATA},
        {"padded", sBin(1, record + "z"), ERROR_INVALID_DATA},
        {"shorter than its count", std::string(3, '\0'), ERROR_INVALID_DATA},
        {"empty", "", ERROR_INVALID_DATA},
        {"count past signed range", sBin(0x80000000u, ""), ERROR_INVALID_DATA},
        {"count wrapping the size", sBin(0xAAAAAAABu, record), ERROR_INVALID_DATA},
    };
    for (const Case& c : cases)
    {
        put(table + ".bin", c.bytes);
        // 99 is a marker: a refused load has to overwrite the count with 0. The last error is
        // cleared too, so that the code left by the case before cannot satisfy the check.
        std::int32_t count = 99;
        SetLastError(0);
        EXPECT_EQ(DataTblsLoadTable(nullptr, table.c_str(), sFixtureColumns, &count, FIXTURE_RECORD_SIZE), nullptr)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_EQ(count, 0) << c.what;
    }

    // Four zero bytes are a complete file. The result is not null, which lets a caller tell an
    // empty table from a refused one.
    put(table + ".bin", sBin(0, ""));
    std::int32_t count = 99;
    void* empty = DataTblsLoadTable(nullptr, table.c_str(), sFixtureColumns, &count, FIXTURE_RECORD_SIZE);
    EXPECT_NE(empty, nullptr) << "a table of no rows is valid";
    EXPECT_EQ(count, 0);
    DataTblsFreeTable(empty);

    EXPECT_EQ(DataTblsLoadTable(nullptr, unique("mxmissing").c_str(), sFixtureColumns, nullptr, 4), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The valid .bin from above is still in the folder, yet in compile mode the load is judged by
    // the text alone.
    DataTblsSetTextMode(0);
    put(table + ".txt", "name\r\n");
    EXPECT_EQ(DataTblsLoadTable(nullptr, table.c_str(), sFixtureColumns, &count, FIXTURE_RECORD_SIZE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF) << "a text table without a data row";
    // The header names two columns and the row has one cell; the missing cell is an error, not an
    // empty value.
    put(table + ".txt", "name\tvalue\r\nonly one cell\r\n");
    EXPECT_EQ(DataTblsLoadTable(nullptr, table.c_str(), sFixtureColumns, &count, FIXTURE_RECORD_SIZE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(DataTbls, LevelDefsCompilesTheLevelsTextUnderItsOwnName)
{
    const ColumnDef columns[] = {
        {"id", FIELD_DWORD, 0, 0, nullptr},
        {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
    };
    put("levels.txt", "name\tid\r\nx\t41\r\ny\t42\r\n");
    track("leveldefs.bin");
    DataTblsSetTextMode(0);
    for (const char* name : {"leveldefs", "LevelDefs"})
    {
        // Drops the output of the previous pass, so the size check below can only be met by a file
        // this spelling wrote.
        remove("leveldefs.bin");
        std::int32_t count = 0;
        void* rows = DataTblsLoadTable(nullptr, name, columns, &count, 4);
        ASSERT_NE(rows, nullptr) << name;
        EXPECT_EQ(count, 2);
        EXPECT_EQ(sU32(static_cast<std::uint8_t*>(rows) + 4), 42u);
        // Four bytes of count and two rows of four bytes. The name column of the text has no
        // column definition and takes no room.
        EXPECT_EQ(get("leveldefs.bin").size(), 12u) << name;
        DataTblsFreeTable(rows);
    }
    EXPECT_FALSE(fs::exists(resolved("levels.bin")));
}

TEST(DataTblsCode, AppendGrowsByBlocksAndOffsetsAreBounded)
{
    DataTblsCode code = {};
    const std::uint8_t bytes[1000] = {1};
    // The result is the offset at which the bytes were placed: 0 for the first block, 1000 for the
    // second.
    EXPECT_EQ(DataTblsAppendCode(&code, bytes, 1000), 0);
    EXPECT_EQ(code.capacity, 1024u);
    EXPECT_EQ(DataTblsAppendCode(&code, bytes, 1000), 1000);
    EXPECT_EQ(code.capacity, 2048u);
    EXPECT_EQ(code.size, 2000u);
    // Only the first byte of the source is 1, so this finds the start of the second copy.
    EXPECT_EQ(code.data[1000], 1);
    EXPECT_EQ(DataTblsCompileFormula("", &code, nullptr, nullptr, nullptr), DATA_TBLS_NO_CODE);
    EXPECT_EQ(DataTblsCompileFormula(nullptr, &code, nullptr, nullptr, nullptr), DATA_TBLS_NO_CODE);
    // A malformed formula must add nothing to the buffer; the lengths checked below still count
    // from a size of 2000.
    EXPECT_EQ(DataTblsCompileFormula("1+", &code, nullptr, nullptr, nullptr), DATA_TBLS_NO_CODE);

    const ColumnDef columns[] = {
        {"calc", FIELD_CALC, 0, 4, nullptr},
        {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
    };
    // -1 passes the check although there is no code to fetch for it. 1999 is the last byte, and
    // 2000 is already outside.
    const std::pair<std::int32_t, int> offsets[] = {{-1, 1},   {0, 1},  {1999, 1},
                                                    {2000, 0}, {-2, 0}, {INT32_MIN, 0}};
    for (auto [offset, accepted] : offsets)
    {
        // Rows are 8 bytes with the offset at byte 4, so records[1] belongs to the first row and
        // records[3] to the second. The first is valid, so a check that looked no further would
        // accept everything.
        std::int32_t records[4] = {0, 0, 7, offset}; // the second row carries the offset
        EXPECT_EQ(DataTblsCheckCodeOffsets(columns, records, 2, 8, &code), accepted) << offset;
        std::int32_t length = -1;
        const bool inside = offset >= 0 && offset < 2000;
        EXPECT_EQ(DataTblsGetCode(&code, offset, &length) != nullptr, inside) << offset;
        // The length runs from the offset to the end of all code, so 1999 gives 1. A refused
        // offset sets it to 0 instead of leaving -1.
        EXPECT_EQ(length, inside ? 2000 - offset : 0);
    }
    DataTblsFreeCode(&code);
    EXPECT_EQ(code.data, nullptr);
}

// The later tables are missing here, so each load stops after the link tables; the
// whole load runs over the sample set in master_load_test.cpp.
TEST_F(DataTbls, MasterLoadReadsOnlyCompCodeInPlayAndEveryLinkTableWhenCompiling)
{
    const std::uint32_t codes[] = {ExcelMakeCode("abc"), ExcelMakeCode("def")};
    // A compcode record is nothing but its four-byte code, so the array's memory serves as the
    // file's records.
    const std::string compcode = sBin(2, std::string(reinterpret_cast<const char*>(codes), sizeof codes));
    put("compcode.bin", compcode);
    EXPECT_EQ(DataTblsLoadAll(nullptr, 0, 0), 0);
    // rfind with position 0 matches only at the very start, which makes this a prefix test.
    EXPECT_EQ(std::string(DataTblsGetLastError()).rfind("load stopped at ", 0), 0u) << DataTblsGetLastError();
    EXPECT_EQ(gpDataTables->compCodeCount, 2);
    EXPECT_EQ(DataTblsGetCompCode(1), ExcelMakeCode("def"));
    EXPECT_EQ(DataTblsGetCompCode(2), 0u) << "an index equal to the count";
    EXPECT_EQ(DataTblsGetCompCode(-1), 0u);
    EXPECT_EQ(gpDataTables->playerClassRows, nullptr);
    // Freeing also clears the shared pointers, so a lookup after it returns 0 and does not touch
    // released rows.
    DataTblsFreeAllTables();
    EXPECT_EQ(gpDataTables->compCodeRows, nullptr);
    EXPECT_EQ(DataTblsGetCompCode(0), 0u);

    // Each entry is a table and the heading of its key column, which is not "code" for monai,
    // skills and events.
    const char* const links[][2] = {
        {"compcode", "code"},  {"playerclass", "code"}, {"bodylocs", "code"}, {"storepage", "code"},
        {"elemtypes", "code"}, {"hitclass", "code"},    {"colors", "code"},   {"hiredesc", "code"},
        {"monmode", "code"},   {"plrmode", "code"},     {"monai", "AI"},      {"monplace", "code"},
        {"skillcalc", "code"}, {"misscalc", "code"},    {"skills", "skill"},  {"events", "event"},
    };
    for (const auto& link : links)
    {
        // Two rows give "ama" the index 0 and "sor" the index 1, which the lookups below expect.
        put(std::string(link[0]) + ".txt", std::string(link[1]) + "\r\nama\r\nsor\r\n");
        track(std::string(link[0]) + ".bin");
    }
    DataTblsSetTextMode(0);
    EXPECT_EQ(DataTblsLoadAll(nullptr, 0, 0), 0);
    EXPECT_EQ(std::string(DataTblsGetLastError()).find("link tables"), std::string::npos)
        << DataTblsGetLastError();
    EXPECT_EQ(ExcelIndexFind(gpDataTables->playerClassIndex, ExcelMakeCode("sor")), 1);
    EXPECT_EQ(ExcelIndexFind(gpDataTables->missCalcIndex, ExcelMakeCode("ama")), 0);
    EXPECT_EQ(gpDataTables->monAiCount, 2);
    EXPECT_NE(gpDataTables->eventsRows, nullptr);
    DataTblsFreeAllTables();
    EXPECT_EQ(gpDataTables->playerClassIndex, nullptr);

    // The load before this one got past events, so only the missing text can stop it now.
    remove("events.txt");
    EXPECT_EQ(DataTblsLoadAll(nullptr, 0, 0), 0);
    EXPECT_EQ(std::string(DataTblsGetLastError()),
              "load stopped at link tables: data table \"events\" refused: text table missing");
    DataTblsFreeAllTables();
}
