// The sound module's start-up and shutdown over the DirectSound emulation, the
// eight front-end channels with their preloaded short sounds, and device state.
#pragma once

#include "platform/dsound.h"

inline constexpr int SOUND_CHANNELS = 8;
inline constexpr int SOUND_STEREO_CHANNELS = 4; // channels 0-3; 4-7 are mono
inline constexpr std::size_t SOUND_SHORT_NAME_SIZE = 80;
inline constexpr DWORD SOUND_CHANNEL_FADE_MS = 200;
inline constexpr DWORD SOUND_COOPERATIVE_PRIORITY = 2;

struct ShortSound
{
    char name[SOUND_SHORT_NAME_SIZE];
    BYTE* image; // owned
    DWORD imageBytes;
    DWORD stereo;
    ShortSound* next;
};

void VrSoundInit(BOOL expansion, BOOL background);
void VrSoundShutdown();
DWORD VrSoundIsAvailable();
DWORD VrSoundIs3DAvailable();
DWORD VrSoundIs3DMode();
void VrSoundSetEnvironmentParams(const void* parameters);
// The symbolic name of a DirectSound result, null for an unknown code.
const char* VrSoundErrorName(HRESULT code);

void VrSoundCreateChannels();
void VrSoundFreeChannels();
DWORD VrSoundIsInitialized();
void VrSoundFastLoad(const char* fileName);
void VrSoundFastPlay(const char* fileName);
DWORD VrSoundIsAnyChannelPlaying();
void VrSoundStopChannels();

// Hooks the layers above install: the main window for the device, and the device
// maker (DirectSoundCreate unless replaced, which tests do to make it fail).
using VrSoundWindowFn = HANDLE (*)();
using VrSoundDeviceCreateFn = HRESULT (*)(const void* guid, IDirectSound** device, void* outer);
void VrSoundSetWindowHook(VrSoundWindowFn window);
void VrSoundSetDeviceCreateHook(VrSoundDeviceCreateFn create);
// For tests: channel k (0-7), null without channels.
struct SoundSample;
SoundSample* VrSoundGetChannel(int k);
