// Reads arbitrary bytes as a preference file: nothing may crash or leak.
#include <cstdint>
#include <cstdio>

#include "base/registry.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    const std::string path = dir.file("input.prefs");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    ZRegReadFile(path.c_str());
    ZRegFreeAll();
    return 0;
}
