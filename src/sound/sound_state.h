// The sound module's state, shared by its units (device, samples, music): one
// record, guarded by its sound lock where the samples are touched.
#pragma once

#include <atomic>

#include "platform/dsound.h"
#include "platform/sync.h"
#include "sound/sound_list.h"

struct SoundSample;

struct VrSoundState
{
    IDirectSound* device;
    IDirectSoundBuffer* primary;
    DWORD available;
    BOOL expansion;
    BOOL background;
    CRITICAL_SECTION lock; // recursive; exists while lockExists
    bool lockExists;
    VrSoundList* samples; // newest first
    DWORD masterVolume;
    HANDLE thread;
    HANDLE stopEvent;
    std::atomic<bool> manualThread; // read by the thread
    SoundSample* musicVoice;
};

VrSoundState& VrSoundModuleState();

// RAII over the sound lock; does nothing while the lock does not exist.
class VrSoundLock
{
  public:
    VrSoundLock();
    ~VrSoundLock();
    VrSoundLock(const VrSoundLock&) = delete;
    VrSoundLock& operator=(const VrSoundLock&) = delete;

  private:
    bool held_;
};
