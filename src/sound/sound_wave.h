// The sound module's small pure pieces: the RIFF/WAVE reader over an image in
// memory, the module's one PCM format, and the curves that turn 0-255 levels
// and listener offsets into buffer volumes and pans.
#pragma once

#include <cstdint>

#include "platform/dsound.h"

inline constexpr DWORD SOUND_RATE = 22050;
inline constexpr DWORD SOUND_WAVE_MIN_BYTES = 32;
inline constexpr DWORD SOUND_WAVE_FORMAT_BYTES = 16; // the part of "fmt " copied
inline constexpr float SOUND_LEVEL_EPSILON = 0.0001f;
inline constexpr float SOUND_MAX_DISTANCE = 100.0f;
inline constexpr float SOUND_FULL_LEVEL_DISTANCE = 2.0f;
inline constexpr float SOUND_PAN_SPAN = 1.25f; // offsets beyond this are fully left or right

// The PCM data of a RIFF/WAVE image, or null. *size comes in as the image's size and
// goes out as the data's; *format gets the first 16 bytes of "fmt " with cbSize 0.
// Every chunk size is checked against the bytes present.
const BYTE* VrSoundParseWave(const BYTE* image, DWORD* size, WAVEFORMATEX* format);
// The data of the first chunk named id among the chunks at data (remaining bytes), or null.
const BYTE* VrSoundFindChunk(const BYTE* data, DWORD* remaining, const char id[4], DWORD* chunkSize);
// 22050 Hz 16-bit PCM with one or two channels.
void VrSoundMakeFormat(WAVEFORMATEX* format, WORD channels);

// Hundredths of a decibel (-10000 silent .. 0 full) for level between low and high.
float VrSoundLevelToHundredthsDb(float low, float high, float level);
// Volume (0-255) and pan (0-255, 128 centre) of a sound at (x, y, z) from the listener.
void VrSoundPosToVolumePan(float x, float y, float z, int* volume, int* pan);
