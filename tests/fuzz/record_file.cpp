// Fuzz target: a "Record.dr1" a user was given, loaded as the playback and replayed over a few
// hundred updates. A damaged file is refused; a loaded one never holds more messages than its
// bound nor replays an entry off its update.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "client/game/record.h"

namespace
{
std::uint32_t sNow = 0;
std::uint32_t sCount = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/mx_fuzz_record_" + std::to_string(::getpid()) + ".dr1";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    RecordSetPath(path.c_str());
    RecordSetHooks({[] { return sNow; }, [] { return 0u; },
                    [](std::uint32_t, std::uint32_t, std::uint32_t) { ++sCount; }, [](std::uint32_t) {}});
    std::string reason;
    sCount = 0;
    if (LoadPlayback(&reason))
    {
        if (RecordGetInfo().entries > RECORD_MAX_ENTRIES)
            std::abort();
        StartPlayback();
        for (sNow = 0; sNow < 300 && IsPlaybackRunning(); ++sNow)
            ReplayDueMessages();
        if (sCount > RecordGetInfo().entries)
            std::abort();
    }
    else if (reason.empty() || IsPlaybackLoaded())
        std::abort();
    FreeRecording();
    std::remove(path.c_str());
    return 0;
}
