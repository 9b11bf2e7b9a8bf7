// A path resolved through the path cache against a plain stat of the same
// file, and against the walk that looks every folder up on the host.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "base/startup.h"
#include "platform/path.h"

namespace
{
namespace fs = std::filesystem;

struct Tree
{
    fs::path root;
    std::string winPath;
    std::string posixPath;
    Tree()
    {
        MacStartupTouch();
        std::string pattern = (fs::temp_directory_path() / "mxbench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        fs::path folder = root / "Data" / "Global" / "Excel" / "Deep" / "Five";
        fs::create_directories(folder);
        // Neighbours, so that the case-insensitive scan has something to skip.
        for (int i = 0; i < 40; ++i)
            std::ofstream(folder / ("Item" + std::to_string(i) + ".bin"));
        std::ofstream(folder / "Armor.bin") << "x";
        char marker[EMU_WIN_PATH_SIZE];
        FSSpecToWinPath(marker, sizeof marker, "", root.c_str());
        winPath = std::string(marker) + "DATA\\global\\excel\\DEEP\\five\\Armor.bin";
        posixPath = (folder / "Armor.bin").string();
    }
    ~Tree()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Tree& sTree()
{
    static Tree tree;
    return tree;
}

void BM_ResolveThroughCache(benchmark::State& state)
{
    Tree& tree = sTree();
    char out[EMU_POSIX_PATH_SIZE];
    for (auto _ : state)
    {
        int r = WinPathToPosixPath(tree.winPath.c_str(), out, sizeof out);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ResolveThroughCache);

void BM_ResolveWithoutCache(benchmark::State& state)
{
    Tree& tree = sTree();
    PathCacheStop();
    char out[EMU_POSIX_PATH_SIZE];
    for (auto _ : state)
    {
        int r = WinPathToPosixPath(tree.winPath.c_str(), out, sizeof out);
        benchmark::DoNotOptimize(r);
    }
    PathCacheStart();
}
BENCHMARK(BM_ResolveWithoutCache);

void BM_PlainStat(benchmark::State& state)
{
    Tree& tree = sTree();
    struct stat st;
    for (auto _ : state)
    {
        int r = stat(tree.posixPath.c_str(), &st);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PlainStat);
} // namespace
