// The whole master load over the sample data set the build makes: compiling every
// table from its ".txt" (which writes the ".bin" files) against reading the compiled
// files as play does, from loose files and from the packed archive.
// Run from the build's bin folder: the sample set lies in ../sample.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/archive/archive.h"
#include "host_path.h"
#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

struct Stage
{
    fs::path root;
    fs::path build;
    bool ready = false;
};

// Where the stage lies, in a plain buffer that outlives the static stage for the exit handler.
char sRoot[256];

// A private program folder holding the sample text tables and string tables.
Stage& sStage()
{
    static Stage stage = []
    {
        Stage s;
        char program[EMU_POSIX_PATH_SIZE];
        if (EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, program, sizeof program) != MAC_NO_ERR)
            return s;
        s.build = fs::path(program).parent_path();
        const fs::path text = s.build / "sample" / "tables_txt";
        const fs::path strings = s.build / "sample" / "game_data" / "data" / "local" / "lng" / "eng";
        std::string pattern = "/tmp/mxbench-XXXXXX";
        if (!fs::is_directory(text) || !mkdtemp(pattern.data()))
            return s;
        s.root = pattern;
        const fs::path excel = s.root / "DATA" / "GLOBAL" / "EXCEL";
        const fs::path language = s.root / "DATA" / "LOCAL" / "LNG" / "ENG";
        fs::create_directories(excel);
        fs::create_directories(language);
        for (const fs::directory_entry& entry : fs::directory_iterator(text))
            fs::copy_file(entry.path(), excel / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(strings))
            fs::copy_file(entry.path(), language / entry.path().filename());
        for (const char* name : {"AnimData.vr", "expfield.vr"})
            fs::copy_file(s.build / "sample" / "game_data" / "data" / "global" / name, excel.parent_path() / name);
        s.ready = EmuSetProgramFolder(s.root.c_str()) != FALSE;
        // Play resolves paths through the folder cache its start-up turns on.
        PathCacheStart();
        UtilLibraryInit(0, 0);
        s.ready = s.ready && StringTableLoad(0, "ENG", 1);
        // One compile first, so the normal-mode runs find the compiled files.
        DataTblsSetTextMode(0);
        s.ready = s.ready && DataTblsLoadAll(nullptr, 0, 0);
        DataTblsFreeAllTables();
        // An installed data set has lain still for a while; the path layer keeps the names
        // of folders that have, and a stage made a moment ago would be listed every time.
        const auto settled = fs::file_time_type::clock::now() - std::chrono::minutes(10);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(s.root))
            if (entry.is_directory())
                fs::last_write_time(entry.path(), settled);
        fs::last_write_time(s.root, settled);
        std::snprintf(sRoot, sizeof sRoot, "%s", pattern.c_str());
        std::atexit(
            []
            {
            std::error_code ec;
            fs::remove_all(sRoot, ec);
        });
        return s;
    }();
    return stage;
}

void sLoadAll(benchmark::State& state, int textMode, HZARCHIVE archive)
{
    if (!sStage().ready)
    {
        state.SkipWithError("the sample data set is not built");
        return;
    }
    DataTblsSetTextMode(textMode);
    for (auto _ : state)
    {
        if (!DataTblsLoadAll(archive, 0, 0))
        {
            state.SkipWithError(DataTblsGetLastError());
            break;
        }
        DataTblsFreeAllTables();
    }
    DataTblsSetTextMode(1);
}

// The reference: the same compiled files read whole with plain host calls, no path layer.
double sPlainReadMs(int rounds)
{
    std::vector<std::string> files;
    const fs::path global = sStage().root / "DATA" / "GLOBAL";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(global))
    {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".bin" || ext == ".vr"))
            files.push_back(entry.path().string());
    }
    std::vector<char> buffer;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const std::string& name : files)
        {
            FILE* f = std::fopen(name.c_str(), "rb");
            if (!f)
                continue;
            std::fseek(f, 0, SEEK_END);
            buffer.resize(std::size_t(std::ftell(f)) + 1);
            std::fseek(f, 0, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
            std::fclose(f);
        }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / rounds;
}

void BM_MasterLoadCompileText(benchmark::State& state) { sLoadAll(state, 0, nullptr); }

void BM_MasterLoadReadBin(benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    sLoadAll(state, 1, nullptr);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!sStage().ready || state.iterations() == 0)
        return;
    const double loadMs = took.count() / double(state.iterations());
    const double plainMs = sPlainReadMs(20);
    state.counters["plain_read_ms"] = plainMs;
    state.counters["ratio"] = plainMs > 0 ? loadMs / plainMs : 0;
}

void BM_MasterLoadReadArchive(benchmark::State& state)
{
    if (!sStage().ready)
    {
        state.SkipWithError("the sample data set is not built");
        return;
    }
    HZARCHIVE archive = nullptr;
    const std::string path = (sStage().build / "bin" / "Morvex II Game Data").string();
    if (!ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive))
    {
        state.SkipWithError("the sample archive does not open");
        return;
    }
    // Loose compiled files would shadow the archive's.
    const fs::path excel = sStage().root / "DATA" / "GLOBAL";
    const fs::path aside = sStage().root / "aside";
    fs::rename(excel, aside);
    PathCacheFlush();
    sLoadAll(state, 1, archive);
    fs::rename(aside, excel);
    PathCacheFlush();
    ZFileCloseArchive(archive);
}

BENCHMARK(BM_MasterLoadCompileText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MasterLoadReadBin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MasterLoadReadArchive)->Unit(benchmark::kMillisecond);
} // namespace
