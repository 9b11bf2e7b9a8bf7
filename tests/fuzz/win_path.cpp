// Windows-style paths from outside: every read-only path call must refuse
// or resolve any text without reading or writing outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/startup.h"
#include "platform/file.h"
#include "platform/path.h"

namespace
{
char sRoot[EMU_POSIX_PATH_SIZE];
char sMarker[EMU_WIN_PATH_SIZE];

void sMakeTree()
{
    MacStartupTouch();
    std::string pattern = (std::filesystem::temp_directory_path() / "mxfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    std::strcpy(sRoot, pattern.c_str());
    std::filesystem::path root(sRoot);
    std::filesystem::create_directories(root / "Data/Global/Excel/Deep/Five");
    std::filesystem::create_directories(root / "Find");
    std::ofstream(root / "Data/Global/x.bin") << "x";
    std::ofstream(root / "Find/a.bin") << "a";
    std::ofstream(root / "Find/.hidden") << "h";
    FSSpecToWinPath(sMarker, sizeof sMarker, "", sRoot);
    // Runs before the library's own shutdown, which was registered first.
    std::atexit(
        []
        {
        std::error_code ec;
        std::filesystem::remove_all(sRoot, ec);
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool made = (sMakeTree(), true);
    (void)made;
    // The first byte chooses: below the test tree's marker, or the text as it is.
    std::string path = size && data[0] == 0 ? sMarker : "";
    if (size > 1)
        path.append(reinterpret_cast<const char*>(data + 1),
                    strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

    FSSpec spec;
    WinPathToFSSpec(&spec, path.c_str(), 0);
    char out[EMU_POSIX_PATH_SIZE];
    for (std::size_t bound : {std::size_t(1), std::size_t(16), sizeof out})
    {
        WinPathToPosixPath(path.c_str(), out, bound);
        MacMakeFSSpec(out, path.c_str(), bound);
    }
    GetFileAttributes(path.c_str());
    WIN32_FIND_DATA find;
    if (HANDLE h = FindFirstFile(path.c_str(), &find))
    {
        for (int i = 0; i < 4 && FindNextFile(h, &find); ++i)
        {
        }
        FindClose(h);
    }
    if (FILE* f = FOpenWinPath(path.c_str(), "rb"))
        std::fclose(f);
    return 0;
}
