// Reading every file of a 64 MiB archive of zlib-compressed 4 KiB sectors
// through the file unit, against inflating the same sectors with zlib alone.
// The gap between the two is what the file unit costs on top of the decoder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "base/archive/archive.h"
#include "host_path.h"
#include "zoq_writer.h"

namespace
{
// A file must be a whole number of sectors: 1048576 / 4096 = 256. Fixture takes a full kSectorSize
// span at each step, so a size with a remainder would make the last span run past the data.
constexpr std::size_t kFileSize = 1 << 20;
constexpr std::size_t kFiles = 64;
constexpr std::size_t kSectorSize = 4096;

// Fills a file from the index alone, so every run compresses the same bytes. Words from a short
// list keep the data compressible.
std::vector<BYTE> sFileData(std::size_t index)
{
    static const char kWords[][8] = {"sword ", "shield ", "potion ", "gold ",
                                     "ring ",  "amulet ", "act ",    "level "};
    std::vector<BYTE> data;
    data.reserve(kFileSize);
    std::uint32_t x = std::uint32_t(index) * 2654435761u + 1;
    while (data.size() < kFileSize)
    {
        x = x * 1664525u + 1013904223u;
        // The top three bits of a 32-bit value give 0 to 7, one for each of the eight words.
        const char* w = kWords[x >> 29];
        for (const char* p = w; *p && data.size() < kFileSize; ++p)
            data.push_back(BYTE(*p));
        // About one word in five is followed by a generated byte, which breaks up the repetition.
        // The size is tested again because the word may have just filled the file.
        if ((x >> 20) % 5 == 0 && data.size() < kFileSize)
            data.push_back(BYTE(x >> 8));
    }
    return data;
}

struct Fixture
{
    std::string path;
    HZARCHIVE archive = nullptr;
    std::vector<std::string> names;
    // In file order, then by offset: 64 files of 256 sectors make 16384 entries.
    std::vector<std::vector<BYTE>> sectors; // as stored, mask byte first
    std::size_t totalBytes = 0;

    Fixture()
    {
        std::vector<ZoqWriterFile> files;
        for (std::size_t i = 0; i < kFiles; ++i)
        {
            ZoqWriterFile f;
            f.name = "data\\bench\\file" + std::to_string(i) + ".bin";
            f.data = sFileData(i);
            for (std::size_t at = 0; at < f.data.size(); at += kSectorSize)
            {
                std::vector<BYTE> stored;
                ZoqCompressSector(0x02, std::span<const BYTE>(f.data.data() + at, kSectorSize), &stored);
                sectors.push_back(std::move(stored));
            }
            names.push_back(f.name);
            totalBytes += f.data.size();
            files.push_back(std::move(f));
        }
        // An empty TMPDIR counts as unset. The process id in the name keeps concurrent runs off
        // each other's archive.
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/mx-bench-archive-" + std::to_string(getpid()) + ".zoq";
        ZoqWriterOptions options; // zlib by method mask, 4096-byte sectors
        std::string error;
        // The archive is opened only once it has been written. Either failure ends the program, so
        // no benchmark runs on a half-built fixture.
        if (!ZoqWriteArchive(path.c_str(), files, options, &error) ||
            !ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive))
        {
            std::fprintf(stderr, "bench archive: %s\n", error.c_str());
            std::abort();
        }
    }
    ~Fixture()
    {
        ZFileCloseArchive(archive);
        std::remove(path.c_str());
    }
};

// Built by the first benchmark that asks, before its timed loop, then shared, so both measure the
// same data.
Fixture& sFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ArchiveReadEveryFile(benchmark::State& state)
{
    Fixture& f = sFixture();
    std::vector<BYTE> buffer(kFileSize);
    for (auto _ : state)
    {
        for (const std::string& name : f.names)
        {
            HZFILE file = nullptr;
            DWORD got = 0;
            if (!ZFileOpenFileEx(f.archive, name.c_str(), 0, &file) ||
                !ZFileReadFile(file, buffer.data(), DWORD(buffer.size()), &got, nullptr) || got != kFileSize)
                state.SkipWithError("archive read failed");
            ZFileCloseFile(file);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Counts unpacked bytes, 64 MiB a pass, as the zlib benchmark does, so the two rates compare
    // directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.totalBytes));
}
BENCHMARK(BM_ArchiveReadEveryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibInflateSameSectors(benchmark::State& state)
{
    Fixture& f = sFixture();
    std::vector<BYTE> buffer(kFileSize);
    for (auto _ : state)
    {
        std::size_t at = 0;
        for (const std::vector<BYTE>& sector : f.sectors)
        {
            uLongf size = kSectorSize;
            // uncompress takes the room in size and overwrites it with the length produced, hence
            // the reset for each sector. The + 1 steps over the mask byte, which is not part of
            // the zlib stream.
            if (uncompress(buffer.data() + at, &size, sector.data() + 1, uLong(sector.size() - 1)) != Z_OK)
                state.SkipWithError("inflate failed");
            // Wraps after 256 sectors: 255 * 4096 + 4096 is kFileSize, so the offset returns to 0
            // and the next file reuses the buffer.
            at = (at + kSectorSize) % kFileSize;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.totalBytes));
}
BENCHMARK(BM_ZlibInflateSameSectors)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
