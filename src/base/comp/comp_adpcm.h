// The lossy audio method of sector compression: 16-bit little-endian samples,
// one or two interleaved channels, one code byte a sample after a header of
// two bytes and the first sample of each channel.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t ZADPCM_STEP_COUNT = 89;
inline constexpr std::uint32_t ZADPCM_START_INDEX = 44;
inline constexpr std::uint32_t ZADPCM_MAX_CHANNELS = 2;
// The shift our encoder writes: the step's smallest part, added to every code, is step >> 6.
inline constexpr std::uint32_t ZADPCM_DEFAULT_SHIFT = 6;

// Control codes beside the sample codes (0x00-0x7F).
inline constexpr std::uint8_t ZADPCM_CODE_REPEAT = 0x80;    // repeat the sample, step index - 1
inline constexpr std::uint8_t ZADPCM_CODE_STEP_UP = 0x81;   // step index + 8, same channel next
inline constexpr std::uint8_t ZADPCM_CODE_STEP_DOWN = 0x82; // step index - 8, same channel next

extern const std::int32_t ZAdpcmStepTable[ZADPCM_STEP_COUNT];
extern const std::int32_t ZAdpcmIndexTable[32];

// True when the whole source decoded into the room given; false for a short
// header, a bad channel count or a stream that would overflow the destination.
// *destSize becomes the bytes written.
bool ZCompDecompressAdpcm(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                          std::uint32_t channels);
bool ZCompDecompressAdpcmMono(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);
bool ZCompDecompressAdpcmStereo(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);

// Lossy: the source must be whole sample frames (a positive multiple of 2 ×
// channels bytes). Each sample is coded against what the decoder will have, so
// errors do not accumulate; a jump beyond the current step raises the step first.
bool ZCompCompressAdpcm(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                        std::uint32_t channels, std::uint32_t shift);
