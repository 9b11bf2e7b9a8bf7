// String tables: the load with its 16-bit conversion, and lookups by index and by key.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "tbl_writer.h"
#include "util/mem.h"

namespace
{
// Entry i has the key "key" plus i, so entry 42 is "key42". BM_FindByKey builds its keys by the
// same rule and depends on it.
std::vector<std::uint8_t> sImage(int count)
{
    std::vector<TblEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({"key" + std::to_string(i), "The text of string number " + std::to_string(i) + "."});
    std::vector<std::uint8_t> bytes;
    std::string error;
    TblBuild(entries, 0, &bytes, &error);
    return bytes;
}

// Each call loads from a fresh heap copy, so the caller's bytes stay as they are and BM_Load can
// use them again on every pass. The allocation and the copy count towards its load time.
bool sLoad(const std::vector<std::uint8_t>& bytes, StringTableFile* table)
{
    void* image = MEM_ALLOC(bytes.size(), 0);
    std::memcpy(image, bytes.data(), bytes.size());
    return StringTableLoadImage(table, image, static_cast<std::uint32_t>(bytes.size()));
}

void BM_Load(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = sImage(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        StringTableFile table{};
        benchmark::DoNotOptimize(sLoad(bytes, &table));
        StringTableFreeFile(&table);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(20000);

void BM_GetByIndex(benchmark::State& state)
{
    StringTableFile table{};
    sLoad(sImage(20000), &table);
    std::uint16_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(StringTableGetFromTable(&table, i));
        // 7919 shares no factor with 20000, so the walk visits every index once before it repeats:
        // 0, 7919, 15838, 3757. The jumps keep neighbouring reads far apart in the table.
        i = static_cast<std::uint16_t>((i + 7919) % 20000);
    }
    StringTableFreeFile(&table);
}
BENCHMARK(BM_GetByIndex);

void BM_FindByKey(benchmark::State& state)
{
    StringTableFile table{};
    sLoad(sImage(20000), &table);
    std::vector<std::string> keys;
    // Every 97th number gives 207 keys, from 0 to 19982. Argument 1 searches for keys that were
    // written, argument 0 for "missing" ones that were not.
    for (int i = 0; i < 20000; i += 97)
        keys.push_back(state.range(0) ? "key" + std::to_string(i) : "missing" + std::to_string(i));
    std::size_t k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(StringTableFindInTable(&table, keys[k].c_str(), nullptr, nullptr));
        // Wraps with a comparison, which spares the timed loop a division.
        k = k + 1 == keys.size() ? 0 : k + 1;
    }
    StringTableFreeFile(&table);
}
BENCHMARK(BM_FindByKey)->Arg(1)->Arg(0);
} // namespace
