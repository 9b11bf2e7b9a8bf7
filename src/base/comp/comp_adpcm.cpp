// Decoder and closed-loop encoder of the audio method; both step the same
// per-channel predictor, so the encoder knows every sample the decoder makes.
#include "base/comp/comp_adpcm.h"

#include <algorithm>
#include <cstdlib>

// Turns interleaved 16-bit samples into one-byte codes and back. Each channel carries its last
// sample and an index into this table of step sizes; a sample code adds or subtracts parts of the
// current step, then moves the index, so the step follows the signal. Encoder and decoder must
// start alike and change this state alike after every code, or all later samples of that channel
// drift. Changing a table value changes what already encoded data decodes to.
const std::int32_t ZAdpcmStepTable[ZADPCM_STEP_COUNT] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index change by the low five bits of a code. Even codes lack the whole-step part and lower the
// index by 1; odd ones keep or raise it, up to 8 for 0x1F.
const std::int32_t ZAdpcmIndexTable[32] = {-1, 0, -1, 4, -1, 2, -1, 6, -1, 1, -1, 5, -1, 3, -1, 7,
                                           -1, 1, -1, 5, -1, 3, -1, 7, -1, 2, -1, 4, -1, 6, -1, 8};

namespace
{
constexpr int kMaxIndex = int(ZADPCM_STEP_COUNT) - 1;
constexpr std::uint32_t kHeaderSize = 2; // an unused byte, then the shift

// Predictor state of one channel. The sample stays within 16-bit range and the index within the
// step table, which lets the table be read unchecked.
struct AdpcmChannel
{
    std::int32_t sample;
    int index;
};

// Bit 0 adds the whole step, bit 1 half, down to bit 5 with a 32nd; step >> shift is added even
// for code 0. With step 494 and shift 6, code 0 gives 7 and code 0x3F gives 977.
std::int32_t sDelta(std::int32_t step, std::uint32_t code, std::uint32_t shift)
{
    std::int32_t delta = step >> shift;
    for (int bit = 0; bit < 6; ++bit)
        if (code & (1u << bit))
            delta += step >> bit;
    return delta;
}

// The sample a code gives and the channel's new state, exactly as decoded.
void sApplyCode(AdpcmChannel& ch, std::uint32_t code, std::uint32_t shift)
{
    // The delta uses the step from before the index moves; the encoder's choice of code relies on
    // this order.
    const std::int32_t delta = sDelta(ZAdpcmStepTable[ch.index], code, shift);
    ch.sample = (code & 0x40) ? std::max(ch.sample - delta, -32768) : std::min(ch.sample + delta, 32767);
    ch.index = std::clamp(ch.index + ZAdpcmIndexTable[code & 0x1F], 0, kMaxIndex);
}

void sPut16(std::uint8_t* p, std::int32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(std::uint32_t(v) >> 8);
}

// The cast to 16 bits restores the sign: bytes FF FF give -1, not 65535.
std::int32_t sGet16(const std::uint8_t* p) { return std::int16_t(std::uint16_t(p[0] | (p[1] << 8))); }
} // namespace

// Output grows to two bytes a code, so source and destination must not overlap. Success only means
// the source was used up; the caller has to compare *destSize with the size it expects.
bool ZCompDecompressAdpcm(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                          std::uint32_t channels)
{
    const std::uint32_t room = *destSize;
    *destSize = 0;
    if (!src || !dest || channels == 0 || channels > ZADPCM_MAX_CHANNELS || srcSize < kHeaderSize + 2 * channels)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(src);
    auto* out = static_cast<std::uint8_t*>(dest);
    // The mask keeps the shift below 32, since a wider shift of a 32-bit value is undefined.
    const std::uint32_t shift = in[1] & 31;
    std::uint32_t pos = kHeaderSize, written = 0;
    AdpcmChannel state[ZADPCM_MAX_CHANNELS];
    for (std::uint32_t c = 0; c < channels; ++c)
    {
        if (room - written < 2)
            return false;
        state[c] = AdpcmChannel{sGet16(in + pos), int(ZADPCM_START_INDEX)};
        sPut16(out + written, state[c].sample);
        pos += 2;
        written += 2;
    }
    // Starts on the last channel because the loop flips before use, so the first stereo code
    // belongs to channel 0.
    std::uint32_t channel = channels - 1;
    for (; pos < srcSize; ++pos)
    {
        // Tested before the code is looked at, so even a step code, which writes nothing, fails
        // once the room is full.
        if (room - written < 2)
        {
            *destSize = written;
            return false; // codes left over: more samples than room
        }
        const std::uint8_t code = in[pos];
        if (channels == 2)
            channel ^= 1;
        AdpcmChannel& ch = state[channel];
        if (code < 0x80)
        {
            sApplyCode(ch, code, shift);
            sPut16(out + written, ch.sample);
            written += 2;
        }
        else if (code == ZADPCM_CODE_REPEAT)
        {
            if (ch.index > 0)
                --ch.index;
            sPut16(out + written, ch.sample);
            written += 2;
        }
        else if (code == ZADPCM_CODE_STEP_UP || code == ZADPCM_CODE_STEP_DOWN)
        {
            ch.index = std::clamp(ch.index + (code == ZADPCM_CODE_STEP_UP ? 8 : -8), 0, kMaxIndex);
            // Undoes this turn's flip, so the next code goes to the same channel.
            if (channels == 2)
                channel ^= 1;
        }
    }
    *destSize = written;
    return true;
}

bool ZCompDecompressAdpcmMono(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize)
{
    return ZCompDecompressAdpcm(dest, destSize, src, srcSize, 1);
}

bool ZCompDecompressAdpcmStereo(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize)
{
    return ZCompDecompressAdpcm(dest, destSize, src, srcSize, 2);
}

// On failure *destSize stays 0, though dest may already hold part of the stream.
bool ZCompCompressAdpcm(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                        std::uint32_t channels, std::uint32_t shift)
{
    const std::uint32_t room = *destSize;
    *destSize = 0;
    if (!src || !dest || channels == 0 || channels > ZADPCM_MAX_CHANNELS || shift > 31 || srcSize == 0 ||
        srcSize % (2 * channels) != 0)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(src);
    auto* out = static_cast<std::uint8_t*>(dest);
    std::uint32_t written = 0;
    auto put = [&](std::uint8_t b)
    {
        if (written >= room)
            return false;
        out[written++] = b;
        return true;
    };
    if (!put(0) || !put(std::uint8_t(shift)))
        return false;

    AdpcmChannel state[ZADPCM_MAX_CHANNELS];
    for (std::uint32_t c = 0; c < channels; ++c)
    {
        state[c] = AdpcmChannel{sGet16(in + 2 * c), int(ZADPCM_START_INDEX)};
        if (!put(in[2 * c]) || !put(in[2 * c + 1]))
            return false;
    }
    const std::uint32_t samples = srcSize / 2;
    // The first frame is already stored raw in the header. Step codes do not advance i, so i %
    // channels matches the decoder's alternation.
    for (std::uint32_t i = channels; i < samples; ++i)
    {
        AdpcmChannel& ch = state[i % channels];
        const std::int32_t target = sGet16(in + 2 * i);
        const std::int32_t diff = target - ch.sample;
        const std::int32_t magnitude = std::abs(diff);

        // A jump the current step cannot reach: raise the step first.
        while (ch.index < kMaxIndex && magnitude > sDelta(ZAdpcmStepTable[ch.index], 0x3F, shift))
        {
            if (!put(ZADPCM_CODE_STEP_UP))
                return false;
            ch.index = std::min(ch.index + 8, kMaxIndex);
        }

        // Greedy choice from the largest part down, never passing the target unless the fixed part
        // alone does. For a difference of 1000 at index 44, the reach of 977 is too small, so one
        // step-up leads to step 1060; 16 + 530 + 265 + 132 + 33 = 976 then gives code 0x2E.
        const std::int32_t step = ZAdpcmStepTable[ch.index];
        std::int32_t reached = step >> shift;
        std::uint32_t code = diff < 0 ? 0x40 : 0;
        for (int bit = 0; bit < 6; ++bit)
            if (reached + (step >> bit) <= magnitude)
            {
                reached += step >> bit;
                code |= 1u << bit;
            }
        // Tried on a copy, so the channel is untouched if the repeat code wins.
        AdpcmChannel coded = ch;
        sApplyCode(coded, code, shift);
        // Repeating the sample is better when the smallest code overshoots.
        if (std::abs(target - ch.sample) <= std::abs(target - coded.sample))
        {
            if (!put(ZADPCM_CODE_REPEAT))
                return false;
            // Must mirror the decoder's handling of the repeat code.
            if (ch.index > 0)
                --ch.index;
        }
        else
        {
            if (!put(std::uint8_t(code)))
                return false;
            ch = coded;
        }
    }
    *destSize = written;
    return true;
}
