// The 16 voices the sound instances play on, each a sample of the sound layer:
// voices 0-3 stereo, 4-15 of the mixer's kind; volume, pan and reverb per frame.
#pragma once

#include <cstdint>

struct SoundSample;
struct SoundInstance;

inline constexpr int SOUND_VOICE_COUNT = 16;
inline constexpr int SOUND_STEREO_VOICES = 4;

enum SoundVoiceKind : std::uint32_t
{
    VOICE_PLAIN = 0,
    VOICE_STEREO = 1,
    VOICE_3D = 2,
    VOICE_3D_REVERB = 6,
};

struct SoundVoice
{
    SoundSample* sample;
    std::uint32_t kind;
    SoundInstance* owner;
    float lastX, lastY, lastZ;
    std::int32_t lastVolume;
    float lastOcclusion;
};

// The record handed to the sound layer's environment call.
struct SoundEnvironParams
{
    std::int32_t environment;
    float size, diffusion;
    std::int32_t room, roomHf;
    float decayTime, decayHfRatio;
    std::int32_t reflections;
    float reflectionsDelay;
    std::int32_t reverb;
    float reverbDelay, roomRolloff, airAbsorption;
};

bool SoundStartSystem(int background);
int SoundStartVoices(std::uint32_t mixer);
void SoundStopVoices();
void SoundStopSystem();
bool IsSoundStarted();
bool IsSoundMixer3D();
bool IsSoundMixerEnvironment();
bool IsClientSound3DAvailable();
bool IsClientSound3DMode();
int ToggleSound3D();
int ToggleSoundEnvironment();

SoundVoice* SoundStartVoice(SoundInstance* instance);
void SoundUpdateVoice(SoundVoice* voice);
void SoundReleaseVoice(SoundVoice* voice);
void StopAllVoices();
void ReapFinishedVoices();
SoundVoice* FindOldestVoiceOfSound(std::int32_t id);
std::uint32_t GetVoiceStreamPosition(const SoundVoice* voice);
bool IsVoiceBufferPlaying(const SoundVoice* voice);
void SoundApplyEnvironment(std::int32_t row);
std::int32_t SoundGetCurrentEnvironment();
// A voice plays the row's file now (it may not be unloaded).
bool SoundIsRecordOnVoice(std::int32_t id);
SoundVoice* SoundGetVoice(int index);
// The volume last handed to the sample (after distance and pan), for tests and the play tool.
std::uint32_t SoundVoiceSampleVolume(const SoundVoice* voice);
// The volume before distance: options, pause, solo and bias (step 5 of the update).
std::int32_t SoundVoiceBaseVolume(const SoundInstance* instance);
