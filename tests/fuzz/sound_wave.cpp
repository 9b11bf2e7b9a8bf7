// Fuzz target: any bytes read as a WAV image by the sound module's reader and,
// when accepted, played by a sample through the hand-driven mixer. The data
// found must lie inside the input; nothing may crash or read past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/process.h"
#include "platform/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/sound_sample.h"
#include "sound/sound_wave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SoundSample* sample = []
    {
        SoundMixerSetManual(true);
        VrSoundSetManualSampleThread(true);
        VrSoundInit(FALSE, FALSE);
        return VrSoundSampleCreate(0, FALSE);
    }();
    if (size > 1 << 20)
        return 0;
    // An exact copy, so that a read past the end is seen.
    std::vector<BYTE> image(data, data + size);
    DWORD dataSize = DWORD(size);
    WAVEFORMATEX format{};
    const BYTE* pcm = VrSoundParseWave(image.empty() ? nullptr : image.data(), &dataSize, &format);
    if (!pcm)
        return 0;
    if (pcm < image.data() || pcm + dataSize > image.data() + image.size())
        std::abort();
    if (!sample || image.empty())
        return 0;
    VrSoundSampleReset(sample);
    VrSoundSampleSetLoopMode(sample, size & 1);
    VrSoundSampleSetLoopParam(sample, dataSize / 3);
    if (VrSoundSampleSetData(sample, image.data(), DWORD(image.size())))
    {
        VrSoundSamplePlay(sample);
        std::int16_t out[2 * 256];
        for (int i = 0; i < 4; ++i)
        {
            SoundMixerRender(out, 256);
            VrSoundSampleThreadPass(0);
        }
        VrSoundSampleStop(sample);
    }
    return 0;
}
