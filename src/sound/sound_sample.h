// A SoundSample is one voice of the sound module: a device buffer ring fed
// with 16-bit 22050 Hz PCM, either from a WAV image in memory (half a buffer at
// a time) or from an audio stream of the base library's streaming thread. The
// sample thread "sSampleThreadProc" advances fades, refills and ends voices.
#pragma once

#include <cstdint>

#include "base/archive/archive.h"
#include "platform/dsound.h"

inline constexpr DWORD SOUND_SAMPLE_STEREO = 0x1;
inline constexpr DWORD SOUND_SAMPLE_3D = 0x2;
inline constexpr DWORD SOUND_SAMPLE_ENVIRONMENT = 0x4;
inline constexpr DWORD SOUND_SAMPLE_MONO_BYTES = 131072;
inline constexpr DWORD SOUND_BUFFER_CONTROLS = 0xE0; // volume, pan and frequency
inline constexpr DWORD SOUND_BUFFER_BACKGROUND = 0x40;
inline constexpr DWORD SOUND_SILENCE_TO_END = 0xFFFFFFFFu;
inline constexpr DWORD SOUND_THREAD_PERIOD_MS = 50;
inline constexpr DWORD SOUND_FADE_STEP_MS = 20;
inline constexpr DWORD SOUND_MAX_LEVEL = 255;
inline constexpr DWORD SOUND_STREAM_FRAME_BYTES = 4;

struct SoundFade
{
    DWORD active;
    DWORD startVolume;
    DWORD targetVolume;
    DWORD startTick;
    DWORD endTick;
};

struct SoundSample
{
    IDirectSoundBuffer* buffer;
    DWORD bufferBytes;
    DWORD halfBytes;
    const BYTE* data; // inside a WAV image the caller keeps
    DWORD dataBytes;
    DWORD playing;
    DWORD playedBytes;
    DWORD writtenBytes;
    DWORD halfFlag; // 1: the last fill or silencing prepared the upper half
    DWORD allWritten;
    DWORD silenceLimit;
    DWORD flags;
    DWORD volume;
    float attenuation;
    DWORD loop;
    DWORD loopStart;
    HZFILE stream;
    SoundFade fade;
};

SoundSample* VrSoundSampleCreate(DWORD flags, BOOL background);
void VrSoundSampleFree(SoundSample* sample);
void VrSoundSampleReset(SoundSample* sample);
// 1 when the image's PCM data is in the ring. An image the WAV reader refuses, empty
// data or a loop start beyond the data is refused with 0 and the sample keeps no data.
BOOL VrSoundSampleSetData(SoundSample* sample, const BYTE* wavImage, DWORD imageBytes);
BOOL VrSoundSamplePlay(SoundSample* sample);
void VrSoundSampleStop(SoundSample* sample);
void VrSoundSampleSetVolume(SoundSample* sample, DWORD volume);
void VrSoundSampleSetPan(SoundSample* sample, DWORD pan);
void VrSoundSampleSetAttenuation(SoundSample* sample, float fraction);
void VrSoundSampleSetLoopMode(SoundSample* sample, DWORD loop);
void VrSoundSampleSetLoopParam(SoundSample* sample, DWORD loopStart);
void VrSoundSampleFade(SoundSample* sample, DWORD target, DWORD milliseconds);
DWORD VrSoundSampleIsPlaying(SoundSample* sample);
DWORD VrSoundSampleIsBufferPlaying(SoundSample* sample);
DWORD VrSoundSampleGetVolume(SoundSample* sample);
BOOL VrSoundSampleIsStreamed(SoundSample* sample);
BOOL VrSoundSampleOpenStream(SoundSample* sample, const char* fileName, DWORD startFrame, BOOL loop);
DWORD VrSoundSampleGetStreamPosition(SoundSample* sample);
void VrSoundSampleCloseStream(SoundSample* sample);
void VrSoundSampleCheckValid(const SoundSample* sample);
void VrSoundSampleCheckNotNull(const SoundSample* sample);
// Copies data from sourceOffset into the ring at bufferOffset; 0 when the region cannot be locked.
BOOL VrSoundSampleFillBuffer(SoundSample* sample, DWORD sourceOffset, DWORD bufferOffset, DWORD length);
BOOL VrSoundClearBuffer(IDirectSoundBuffer* buffer, DWORD offset, DWORD length);

void VrSoundSetMasterVolume(DWORD value);
DWORD VrSoundGetMasterVolume();
// Blocks its caller while the master volume steps down to 0.
void VrSoundFadeOut(DWORD milliseconds);

void VrSoundStartSampleThread();
void VrSoundStopSampleThread();
// One pass of the sample thread at tick now; the thread calls it every 50 ms.
void VrSoundSampleThreadPass(DWORD now);
// Tests step the passes by hand: the thread then only waits for its stop event.
void VrSoundSetManualSampleThread(bool manual);
