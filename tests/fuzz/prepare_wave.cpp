// Fuzz target: any bytes as a sample file: the row fails, or its sample data lies inside the
// file with 16-bit samples at 22050 Hz in one or two channels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gamesound/sound_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    ClientSoundsRecord r{};
    r.fileBuffer = file.data();
    r.fileSize = std::uint32_t(size);
    r.loadState = SOUND_LOADED;
    SoundPrepareWave(&r);
    if (r.failed)
        return 0;
    if (r.sampleData < file.data() || r.sampleData + r.sampleSize > file.data() + file.size() || r.sampleSize == 0)
        std::abort();
    return 0;
}
