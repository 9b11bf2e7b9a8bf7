// Text-table costs: splitting and compiling a wide table (about the width of the
// largest data tables), and filling a code index from keys in random order.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "util/mem.h"
#include "util/text_table.h"

namespace
{
constexpr int kColumns = 250;

// The header line is column0 to column249 and cells hold r * 7 + c, so row 2, column 3 reads 17.
// Lines end in CR LF, and cells are parted by single tabs with none at the line's end.
std::string sWideTable(int rows)
{
    std::string text;
    for (int c = 0; c < kColumns; ++c)
        text += (c ? "\tcolumn" : "column") + std::to_string(c);
    text += "\r\n";
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
            text += (c ? "\t" : "") + std::to_string(r * 7 + c);
        text += "\r\n";
    }
    return text;
}

void sOpenAndCompile(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string text = sWideTable(rows);
    std::vector<std::string> names;
    std::vector<ColumnDef> defs;
    // Definition c asks for column 249 - c in upper case, so neither the order nor the case agrees
    // with the header's. The list must be full before the next loop takes c_str(): growing the
    // vector moves short strings together with their characters.
    for (int c = 0; c < kColumns; ++c)
        names.push_back("COLUMN" + std::to_string(kColumns - 1 - c));
    for (int c = 0; c < kColumns; ++c)
        defs.push_back({names[static_cast<std::size_t>(c)].c_str(), FIELD_DWORD, 0,
                        static_cast<std::uint32_t>(4 * c), nullptr});
    defs.push_back({"end", FIELD_END, 0, 0, nullptr});
    // One 4-byte field per column: 100 rows take 100 * 4 * 250 = 100,000 bytes.
    std::vector<std::uint8_t> records(static_cast<std::size_t>(rows) * 4 * kColumns);
    for (auto _ : state)
    {
        // Each pass needs a buffer of its own, as the table opened on it is closed at the end of
        // the pass. The allocation and the copy are therefore part of the measured time.
        auto* buffer = static_cast<char*>(MEM_ALLOC(text.size(), 0));
        std::memcpy(buffer, text.data(), text.size());
        TableText* table = TableTextOpen(buffer, static_cast<std::uint32_t>(text.size()));
        TableTextCompile(table, defs.data(), records.data(), rows, 4 * kColumns);
        TableTextClose(table);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(sOpenAndCompile)->Arg(100)->Arg(1000);

void sCodeIndexFill(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state)
    {
        ExcelIndex* index = ExcelCreateIndex(__FILE__, __LINE__);
        // The product wraps modulo 2^32, which scatters the keys: i = 1 gives 2654435761 and i = 2
        // gives 1013904226. The multiplier is odd, so no two values of i share a key.
        for (std::uint32_t i = 0; i < count; ++i)
            ExcelIndexAdd(index, i * 2654435761u);
        benchmark::DoNotOptimize(ExcelIndexFind(index, 2654435761u));
        ExcelFreeIndex(index);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(sCodeIndexFill)->Arg(1000)->Arg(10000);
} // namespace
