// Streams a mutated RIFF/WAVE file from a loose temporary file into a sound
// buffer of the hand-driven mixer. Nothing may crash, hang or read past a buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "base/archive/archive.h"
#include "base/cd_thread/cd_thread.h"
#include "platform/dsound.h"
#include "platform/sound_channel.h"
#include "host_path.h"

namespace
{
// Saves the input under a name holding the process id, so parallel runs do not share a file, and
// opens it again through the archive layer. If a stream starts, its position is read and one block
// is mixed by hand. The streams, the file, the thread and the temporary file are then let go in
// that order.
std::string sTempPath()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/mx-fuzz-wave-" + std::to_string(getpid()) + ".wav";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once and kept for later inputs; manual mixing is set before the device exists.
    static IDirectSound* device = []
    {
        SoundMixerSetManual(true);
        IDirectSound* d = nullptr;
        DirectSoundCreate(nullptr, &d, nullptr);
        return d;
    }();
    if (!device)
        return 0;
    const std::string path = sTempPath();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    if (size)
        std::fwrite(data, 1, size, out);
    // Closing flushes the buffered bytes, so the open below sees the whole input.
    std::fclose(out);

    ZFileSetDirectSound(device);
    HZFILE file = nullptr;
    if (ZFileOpenFileEx(nullptr, ZoqWinPath(path).c_str(), ZFILE_OPEN_LOOSE, &file) == ZFILE_FOUND_DISK)
    {
        if (ZFileStreamWave(file, 32768, ZFILE_STREAM_LOOSE_FILE, 1000, 0, 0, nullptr))
        {
            DWORD position = 0, length = 0;
            ZFileGetStreamPosition(file, &position, &length);
            std::int16_t samples[2 * 512];
            SoundMixerRender(samples, 512);
        }
        ZFileStopFileStreams(file);
        ZFileCloseFile(file);
    }
    ZFileStopCdThread();
    std::remove(path.c_str());
    return 0;
}
