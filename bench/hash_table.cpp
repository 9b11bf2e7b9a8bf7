// Hash-table costs: inserting, finding a key that is there, and missing one,
// for number keys and for case-insensitive text keys, at a few table sizes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/hash_table.h"

namespace
{
// The node for number keys carries only a payload, because the number given to New and Find is
// itself the key. The text node below also inherits TZHashKeyText for its string key. No benchmark
// reads or writes the payload.
struct Number
{
    int payload;
};
struct Text : TZHashKeyText
{
    int payload;
};
using NumberTable = TZHashTable<Number, HASHKEY_NONE>;
using TextTable = TZHashTable<Text, HASHKEY_STRI>;

// Multiplying by an odd constant modulo 2^32 maps different indexes to different keys, so index
// ranges that don't overlap never share a key. Index 0 gives 1 and index 1 gives 2654435762.
std::uint32_t sKey(std::uint32_t i) { return i * 2654435761u + 1; }

std::vector<std::string> sPaths(std::uint32_t count, const char* prefix)
{
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < count; ++i)
        paths.push_back(std::string(prefix) + "\\global\\excel\\table" + std::to_string(i) + ".bin");
    return paths;
}

template <class Table>
void sDeleteAll(Table& table)
{
    // The successor is read before the node is deleted, since a deleted node can't be asked for
    // its neighbour. An empty table has a null head and skips the loop.
    for (auto *node = table.Head(), *next = node; node; node = next)
    {
        next = table.Next(node);
        table.DeleteNode(node);
    }
}
} // namespace

static void BM_NumberInsert(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state)
    {
        // A new table per pass keeps growth from empty inside the measured time. Deleting the
        // nodes is paused out, but the table's own construction and destruction are timed.
        NumberTable table;
        for (std::uint32_t i = 0; i < count; ++i)
            table.New(sKey(i), 0, 0);
        state.PauseTiming();
        sDeleteAll(table);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NumberInsert)->Arg(64)->Arg(4096)->Arg(65536);

static void BM_NumberFind(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const bool hit = state.range(1) != 0;
    NumberTable table;
    for (std::uint32_t i = 0; i < count; ++i)
        table.New(sKey(i), 0, 0);
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        // Misses use keys that were never inserted.
        benchmark::DoNotOptimize(table.Find(hit ? sKey(i % count) : sKey(count + i % count)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    sDeleteAll(table);
}
BENCHMARK(BM_NumberFind)->ArgsProduct({{64, 4096, 65536}, {1, 0}})->ArgNames({"size", "hit"});

static void BM_TextInsert(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    // Paths are built ahead of the loop so string formatting isn't timed.
    std::vector<std::string> paths = sPaths(count, "data");
    for (auto _ : state)
    {
        TextTable table;
        for (const std::string& path : paths)
            table.NewKey(path.c_str());
        state.PauseTiming();
        sDeleteAll(table);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TextInsert)->Arg(64)->Arg(4096);

static void BM_TextFind(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const bool hit = state.range(1) != 0;
    std::vector<std::string> paths = sPaths(count, "data");
    // Hits differ from the stored paths in letter case alone, so they succeed only through the
    // case-insensitive comparison. Misses differ in their first folder.
    std::vector<std::string> lookups = sPaths(count, hit ? "DATA" : "other");
    TextTable table;
    for (const std::string& path : paths)
        table.NewKey(path.c_str());
    std::uint32_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Find(lookups[i++ % count].c_str()));
    state.SetItemsProcessed(state.iterations());
    sDeleteAll(table);
}
BENCHMARK(BM_TextFind)->ArgsProduct({{64, 4096}, {1, 0}})->ArgNames({"size", "hit"});
