// Refilling half of a sample's ring from a looping WAV image, against a plain
// memcpy of the same bytes: the ring fill should cost little beyond the copy.
// The ratio is measured in one benchmark, the reference timed beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/sound_sample.h"

namespace
{
// The literal bytes make 40 of the 44 header bytes: PCM, mono, 22050 Hz, 44100 bytes a second, 2
// bytes a block, 16 bits. The data length appended after them completes the header, so samples
// start at offset 44.
std::vector<BYTE> sWave(std::size_t bytes)
{
    std::vector<BYTE> v = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                           't',  ' ',  16,  0,   0, 0, 1,  0, 1,   0,   0x22, 0x56, 0,   0,
                           0x44, 0xAC, 0,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
    // Little-endian, low byte first: 300001 is 0x493E1 and goes out as E1 93 04 00.
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE(bytes >> (8 * i)));
    for (std::size_t i = 0; i < bytes; ++i)
        v.push_back(BYTE(i * 31));
    return v;
}

void sFillHalf(benchmark::State& state)
{
    SoundMixerSetManual(true);
    VrSoundSetManualSampleThread(true);
    VrSoundInit(FALSE, FALSE);
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    if (!s)
    {
        state.SkipWithError("no sound device");
        return;
    }
    // The length is odd, so the data does not end on a whole 2-byte sample.
    const std::vector<BYTE> image = sWave(300001);
    VrSoundSampleReset(s);
    VrSoundSampleSetLoopMode(s, 1);
    VrSoundSampleSetLoopParam(s, 100000);
    VrSoundSampleSetData(s, image.data(), DWORD(image.size()));
    std::vector<BYTE> target(s->halfBytes);
    double fillSeconds = 0, copySeconds = 0;
    DWORD at = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        VrSoundSampleFillBuffer(s, s->writtenBytes, at, s->halfBytes);
        auto t1 = std::chrono::steady_clock::now();
        // The reference reads from the start of the data for the first half and from byte 100000
        // for the second. The image must hold 44 + 100000 + halfBytes bytes, so halfBytes may be
        // at most 200001.
        std::memcpy(target.data(), image.data() + 44 + (at ? 100000 : 0), target.size());
        benchmark::DoNotOptimize(target.data());
        auto t2 = std::chrono::steady_clock::now();
        fillSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        // Flips between 0 and halfBytes, so successive passes refill alternate halves of the ring.
        at ^= s->halfBytes;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * s->halfBytes);
    // Both sums cover the same passes, so the pass count cancels out; a copy time of zero reports
    // 0 instead of dividing by it.
    state.counters["fill_over_memcpy"] = copySeconds > 0 ? fillSeconds / copySeconds : 0;
    VrSoundSampleFree(s);
    VrSoundShutdown();
}
BENCHMARK(sFillHalf);
} // namespace
