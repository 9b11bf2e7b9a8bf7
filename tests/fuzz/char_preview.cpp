// Fuzz target: any bytes as a save file the selection screen lists. The copy has exactly the
// bytes' size, so a read past them is caught; an accepted header's preview is checked whole.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shell/launcher/char_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > CHAR_FILE_READ_MAX)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    CharHeaderInfo info{};
    if (!ReadCharPreviewBytes(bytes.data(), bytes.size(), &info))
        return 0;
    if (info.version < 71 || info.version > 96 || info.preview.bytes[33] != 0 || info.preview.bytes[30] != 0xFF)
        std::abort();
    return 0;
}
