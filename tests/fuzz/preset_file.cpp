// The preset map reader over any bytes: a file is read or refused, never read past its end.
#include <cstddef>
#include <cstdint>

#include "levels/presets/preset_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PresetMap map;
    const char* reason = nullptr;
    if (PresetParseMapBytes(&map, data, size, &reason))
        PresetDestroyMap(&map);
    return 0;
}
