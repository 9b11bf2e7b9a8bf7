// Data-table load costs for one generated table: compiling it from its ".txt" (which
// also writes the ".bin") against reading the compiled ".bin" as play does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "tables/data_tbls.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

// The columns must fit in this size: value takes bytes 8 to 11, small 12 and 13, tiny 14, and flag
// lies at offset 16.
constexpr std::uint32_t kRecordSize = 20;
// The name column allows 7 characters ahead of value at offset 8. The row with FIELD_END closes
// the list and has to stay last.
const ColumnDef sColumns[] = {
    {"name", FIELD_ASCII, 7, 0, nullptr},  {"value", FIELD_DWORD, 0, 8, nullptr},
    {"small", FIELD_WORD, 0, 12, nullptr}, {"tiny", FIELD_BYTE, 0, 14, nullptr},
    {"flag", FIELD_BIT, 3, 16, nullptr},   {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// Writes the text table into the table folder; the caller removes it and its ".bin".
fs::path sWriteTable(const std::string& name, int rows)
{
    char program[EMU_POSIX_PATH_SIZE];
    // An empty path tells sLoad that nothing was written, and it skips the benchmark.
    if (EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, program, sizeof program) != MAC_NO_ERR)
        return {};
    const fs::path folder = fs::path(program) / "DATA" / "GLOBAL" / "EXCEL";
    fs::create_directories(folder);
    std::ofstream out(folder / (name + ".txt"), std::ios::binary);
    out << "name\tvalue\tsmall\ttiny\tflag\r\n";
    // The remainders keep fields within their columns: "row9999" is exactly 7 characters, small
    // stays below 65536 and tiny below 100. Row 1 reads row1, -49963, 1, 1, 1.
    for (int r = 0; r < rows; ++r)
        out << "row" << r % 10000 << '\t' << r * 37 - 50000 << '\t' << r % 65536 << '\t' << r % 100 << '\t'
            << (r & 1) << "\r\n";
    PathCacheFlush();
    return folder;
}

// Both benchmarks share this setup and cleanup, and differ only in the mode set before the timed
// loop: 0 compiles the text on each pass, 1 reads the ".bin".
void sLoad(benchmark::State& state, int textMode)
{
    UtilLibraryInit(0, 0);
    const int rows = static_cast<int>(state.range(0));
    // The process id keeps two runs at the same time from overwriting or removing each other's
    // table.
    const std::string name = "mxbench" + std::to_string(getpid());
    const fs::path folder = sWriteTable(name, rows);
    if (folder.empty())
    {
        state.SkipWithError("no program folder");
        return;
    }
    DataTblsSetTextMode(0); // the first load writes the ".bin" the play mode reads
    std::int32_t count = 0;
    // This load is untimed and its records are freed at once; only the file it leaves behind
    // matters.
    DataTblsFreeTable(DataTblsLoadTable(nullptr, name.c_str(), sColumns, &count, kRecordSize));
    DataTblsSetTextMode(textMode);
    for (auto _ : state)
    {
        void* records = DataTblsLoadTable(nullptr, name.c_str(), sColumns, &count, kRecordSize);
        if (!records || count != rows)
        {
            // Leaving by break instead of return still reaches the code below that resets the mode
            // and removes the files.
            state.SkipWithError("table not loaded");
            break;
        }
        benchmark::DoNotOptimize(records);
        DataTblsFreeTable(records);
    }
    // The mode ends at 1 whichever benchmark ran.
    DataTblsSetTextMode(1);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
    fs::remove(folder / (name + ".txt"));
    fs::remove(folder / (name + ".bin"));
    // The files are gone now, so paths remembered for them must be dropped as well.
    PathCacheFlush();
}

void sCompileFromText(benchmark::State& state) { sLoad(state, 0); }
BENCHMARK(sCompileFromText)->Arg(1000)->Arg(10000);

void sReadFromBin(benchmark::State& state) { sLoad(state, 1); }
BENCHMARK(sReadFromBin)->Arg(1000)->Arg(10000);
} // namespace
