// Opens a mutated archive from a temporary file and reads every file it may
// hold, whole, in pieces and after seeks. Nothing may crash or read past a buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "base/archive/archive.h"
#include "host_path.h"

namespace
{
// The names the seed archives use (tests/fuzz/corpus/archive/).
constexpr const char* kNames[] = {"a", "b.txt", "dir\\c.bin", "dir\\sub\\d", "(attributes)"};

std::string sTempPath()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/mx-fuzz-archive-" + std::to_string(getpid()) + ".zoq";
}

void sReadAll(HZARCHIVE archive, const char* name)
{
    HZFILE file = nullptr;
    if (!ZFileOpenFileEx(archive, name, 0, &file))
        return;
    // Bounded, whatever size the damaged block claims.
    unsigned char buffer[3000];
    DWORD size = ZFileGetFileSize(file, nullptr);
    DWORD got = 0;
    for (DWORD done = 0, i = 0; done < size && i < 64; ++i)
    {
        DWORD want = (i % 3 == 0) ? 7 : (i % 3 == 1) ? 3000 : 512;
        if (!ZFileReadFile(file, buffer, want, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    ZFileSetFilePointer(file, LONG(size / 2), nullptr, 0);
    ZFileReadFile(file, buffer, sizeof buffer, &got, nullptr);
    ZFileSetFilePointer(file, -1, nullptr, 2);
    ZFileReadFile(file, buffer, 10, &got, nullptr);
    ZFileCloseFile(file);
    // Whole loads only for sizes a seed could have.
    if (size <= (1u << 20))
    {
        void* data = nullptr;
        if (ZFileLoadFileEx(archive, name, &data, nullptr, 1, 0, nullptr))
            ZFileUnloadFile(data);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = sTempPath();
    static const std::string winPath = ZoqWinPath(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    ZFileSetErrorMode(ZFILE_ERROR_MODE_FAIL, nullptr);
    HZARCHIVE archive = nullptr;
    if (ZFileOpenArchive(winPath.c_str(), 0, 0, &archive))
    {
        for (const char* name : kNames)
            sReadAll(archive, name);
        ZFileCloseArchive(archive);
    }
    std::remove(path.c_str());
    return 0;
}
