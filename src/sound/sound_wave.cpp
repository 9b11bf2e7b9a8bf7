// The WAV reader and the level curves. The reader trusts nothing in the image:
// a chunk that claims more bytes than remain ends the search.
#include "sound/sound_wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/wave/wave_file.h"
#include "platform/byte_order.h"

const BYTE* VrSoundFindChunk(const BYTE* data, DWORD* remaining, const char id[4], DWORD* chunkSize)
{
    while (*remaining >= 8)
    {
        const DWORD size = ReadLe32(data + 4);
        const bool match = std::memcmp(data, id, 4) == 0;
        *remaining -= 8;
        data += 8;
        if (match)
        {
            *chunkSize = size;
            return data;
        }
        if (size > *remaining)
            return nullptr;
        // Chunks are padded to an even size; a missing last pad byte is tolerated.
        const DWORD skip = std::min<DWORD>(size + (size & 1), *remaining);
        *remaining -= skip;
        data += skip;
    }
    return nullptr;
}

const BYTE* VrSoundParseWave(const BYTE* image, DWORD* size, WAVEFORMATEX* format)
{
    if (!image || !size || *size < SOUND_WAVE_MIN_BYTES)
        return nullptr;
    if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return nullptr;
    DWORD remaining = *size - 12;
    DWORD fmtSize = 0;
    const BYTE* fmt = VrSoundFindChunk(image + 12, &remaining, "fmt ", &fmtSize);
    if (!fmt || fmtSize < SOUND_WAVE_FORMAT_BYTES || fmtSize > remaining)
        return nullptr;
    remaining -= fmtSize;
    WAVEFORMATEX f = ZWaveReadFormat(fmt);
    const BYTE* next = fmt + fmtSize;
    if ((fmtSize & 1) && remaining > 0)
    {
        ++next;
        --remaining;
    }
    DWORD dataSize = 0;
    const BYTE* data = VrSoundFindChunk(next, &remaining, "data", &dataSize);
    if (!data || dataSize > remaining)
        return nullptr;
    if (format)
        *format = f;
    *size = dataSize;
    return data;
}

void VrSoundMakeFormat(WAVEFORMATEX* format, WORD channels)
{
    format->wFormatTag = 1;
    format->nChannels = channels;
    format->nSamplesPerSec = SOUND_RATE;
    format->nAvgBytesPerSec = SOUND_RATE * 2 * channels;
    format->nBlockAlign = WORD(2 * channels);
    format->wBitsPerSample = 16;
    format->cbSize = 0;
}

float VrSoundLevelToHundredthsDb(float low, float high, float level)
{
    if (level <= low + SOUND_LEVEL_EPSILON)
        return float(DSBVOLUME_MIN);
    if (level >= high - SOUND_LEVEL_EPSILON)
        return 0.0f;
    return -2000.0f * std::log10((low + high) / level);
}

void VrSoundPosToVolumePan(float x, float y, float z, int* volume, int* pan)
{
    const float d = std::min(std::sqrt(x * x + y * y + z * z), SOUND_MAX_DISTANCE);
    // 6 dB less for every doubling of the distance beyond full level.
    const float a = d < SOUND_FULL_LEVEL_DISTANCE ? 0.0f : 6.0f * std::log2(d / SOUND_FULL_LEVEL_DISTANCE);
    const float v = 255.0f / std::pow(10.0f, a / 20.0f);
    const float p = x * 127.0f / SOUND_PAN_SPAN + 128.0f;
    // Clamped as floats first, so a far offset cannot overflow the conversion.
    if (volume)
        *volume = std::isnan(v) ? 0 : int(std::clamp(v, 0.0f, 255.0f));
    if (pan)
        *pan = std::isnan(p) ? 128 : int(std::clamp(p, 0.0f, 255.0f));
}
