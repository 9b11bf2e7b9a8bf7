// Start-up, shutdown and the front-end channels. Without a device every
// operation that needs one does nothing, so the game runs silent.
#include "sound/sound_device.h"

#include <cstring>

#include "platform/fatal.h"
#include "platform/process.h"
#include "sound/sound_music.h"
#include "sound/sound_options.h"
#include "sound/sound_sample.h"
#include "sound/sound_state.h"
#include "sound/sound_wave.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
// Opens and closes the DirectSound device and plays preloaded short sounds on the front-end
// channels. VrSoundInit runs sOpenDevice, which fills the shared VrSoundState step by step; a
// failing step falls back to VrSoundShutdown, which copes with a half-built state. The channels
// are a second layer with their own state and lock: VrSoundCreateChannels needs an open device,
// VrSoundFastLoad then stores WAV images by name, and VrSoundFastPlay hands one to an idle
// channel. From there the sample thread keeps the sound going and ends it.
struct ErrorNameRow
{
    HRESULT code;
    const char* name;
};
// The published names of the interface's result codes.
constexpr ErrorNameRow kErrorNames[] = {
    {0, "DS_OK"},
    {HRESULT(0x80004001u), "DSERR_UNSUPPORTED"},
    {HRESULT(0x80004002u), "DSERR_NOINTERFACE"},
    {HRESULT(0x80004005u), "DSERR_GENERIC"},
    {HRESULT(0x80040110u), "DSERR_NOAGGREGATION"},
    {HRESULT(0x8007000Eu), "DSERR_OUTOFMEMORY"},
    {HRESULT(0x80070057u), "DSERR_INVALIDPARAM"},
    {HRESULT(0x8878000Au), "DSERR_ALLOCATED"},
    {HRESULT(0x8878001Eu), "DSERR_CONTROLUNAVAIL"},
    {HRESULT(0x88780032u), "DSERR_INVALIDCALL"},
    {HRESULT(0x88780046u), "DSERR_PRIOLEVELNEEDED"},
    {HRESULT(0x88780064u), "DSERR_BADFORMAT"},
    {HRESULT(0x88780078u), "DSERR_NODRIVER"},
    {HRESULT(0x88780082u), "DSERR_ALREADYINITIALIZED"},
    {HRESULT(0x88780096u), "DSERR_BUFFERLOST"},
    {HRESULT(0x887800A0u), "DSERR_OTHERAPPHASPRIO"},
    {HRESULT(0x887800AAu), "DSERR_UNINITIALIZED"},
};

// The two hooks outlive VrSoundFreeChannels and VrSoundShutdown; the other fields are in use only
// between creating and freeing the channels.
struct ChannelState
{
    SoundSample* channels[SOUND_CHANNELS];
    bool exist;
    CRITICAL_SECTION lock;
    ShortSound* sounds; // newest first
    VrSoundWindowFn window;
    VrSoundDeviceCreateFn create;
};
ChannelState sChannelState{};

// Never returns null, because the result goes straight to a %s.
const char* sName(HRESULT code)
{
    const char* n = VrSoundErrorName(code);
    return n ? n : "unknown";
}

// Undoes whatever part of the start-up was done.
void sCloseDevice() { VrSoundShutdown(); }

bool sOpenDevice()
{
    VrSoundState& st = VrSoundModuleState();
    // A second start needs a shutdown in between. The failure paths below run one, so VrSoundInit
    // can be called again after a failed start.
    MX_CHECK(!st.lockExists);
    InitializeCriticalSection(&st.lock);
    st.lockExists = true;

    VrSoundDeviceCreateFn create = sChannelState.create ? sChannelState.create : DirectSoundCreate;
    HRESULT r = create(nullptr, &st.device, nullptr);
    if (r != DS_OK || !st.device)
    {
        // Whatever a failed call left here must not reach the Release in VrSoundShutdown.
        st.device = nullptr;
        LogMessage("DirectSound error: %s returned on DirectSoundCreate", sName(r));
        sCloseDevice();
        return false;
    }
    // DirectSound lets the primary buffer's format be set only from the priority level upwards, so
    // this comes before SetFormat.
    r = st.device->SetCooperativeLevel(sChannelState.window ? sChannelState.window() : HANDLE{},
                                       SOUND_COOPERATIVE_PRIORITY);
    if (r != DS_OK)
    {
        LogMessage("DirectSound error: %s returned on SetCooperativeLevel", sName(r));
        sCloseDevice();
        return false;
    }
    // A primary buffer is described without size or format; the format is set further down.
    DSBUFFERDESC primary{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    r = st.device->CreateSoundBuffer(&primary, &st.primary, nullptr);
    if (r != DS_OK || !st.primary)
    {
        st.primary = nullptr;
        LogMessage("........DirectSound progress: %s returned on failed CreateSoundBuffer", sName(r));
        sCloseDevice();
        return false;
    }
    DSCAPS caps{};
    caps.dwSize = sizeof caps;
    r = st.device->GetCaps(&caps);
    if (r != DS_OK)
    {
        LogMessage("........DirectSound progress: %s returned on failed GetCaps", sName(r));
        sCloseDevice();
        return false;
    }
    WAVEFORMATEX format{};
    VrSoundMakeFormat(&format, 2);
    r = st.primary->SetFormat(&format);
    if (r != DS_OK)
    {
        LogMessage("........DirectSound progress: %s returned on failed SetFormat", sName(r));
        st.primary->Release();
        // Cleared so that VrSoundShutdown does not release it a second time.
        st.primary = nullptr;
        sCloseDevice();
        return false;
    }
    DSBCAPS bufferCaps{};
    bufferCaps.dwSize = sizeof bufferCaps;
    st.primary->GetCaps(&bufferCaps);
    // The emulation's primary buffer carries only the output format; these do nothing there.
    if (bufferCaps.dwBufferBytes)
        VrSoundClearBuffer(st.primary, 0, bufferCaps.dwBufferBytes);
    st.primary->Play(0, 0, DSBPLAY_LOOPING);

    // Assigned directly, because an earlier shutdown leaves 0 here, and at 0 the music code starts
    // no track.
    st.masterVolume = SOUND_MAX_LEVEL;
    VrSoundStartSampleThread();
    VrSoundMusicInit(st.background);
    VrSoundReadOptions();
    VrSoundSetMasterVolume(SOUND_MAX_LEVEL);
    st.available = 1;
    return true;
}

ShortSound* sFindShort(const char* name)
{
    for (ShortSound* s = sChannelState.sounds; s; s = s->next)
        if (std::strcmp(s->name, name) == 0)
            return s;
    return nullptr;
}
} // namespace

const char* VrSoundErrorName(HRESULT code)
{
    for (const ErrorNameRow& row : kErrorNames)
        if (row.code == code)
            return row.name;
    return nullptr;
}

// Both hooks are read only while the device is being opened, so they have to be set before
// VrSoundInit.
void VrSoundSetWindowHook(VrSoundWindowFn window) { sChannelState.window = window; }
void VrSoundSetDeviceCreateHook(VrSoundDeviceCreateFn create) { sChannelState.create = create; }

// On an open device this only stores the flags; the music voice keeps the background setting it
// was made with. A failed start is logged, not returned, so callers ask VrSoundIsAvailable.
void VrSoundInit(BOOL expansion, BOOL background)
{
    VrSoundState& st = VrSoundModuleState();
    st.expansion = expansion;
    st.background = background;
    if (st.available)
        return;
    if (!sOpenDevice())
        LogMessage("\tCouldn't initialize DirectSound");
}

// The order matters: channels and music voice go while device and lock still exist, and the thread
// has ended before the list is cleared, the device released and the lock deleted.
void VrSoundShutdown()
{
    VrSoundState& st = VrSoundModuleState();
    st.available = 0;
    if (sChannelState.exist)
        VrSoundFreeChannels();
    if (st.device)
        VrSoundSetMasterVolume(0);
    VrSoundMusicShutdown();
    VrSoundStopSampleThread();
    // Samples still held by their owners lose their buffers with the device; a module opened
    // again must not service them.
    VrSoundListClear(&st.samples);
    if (st.primary)
        st.primary->Release();
    st.primary = nullptr;
    if (st.device)
        st.device->Release();
    st.device = nullptr;
    if (st.lockExists)
    {
        // Cleared first, so that a VrSoundLock made from now on skips the lock instead of entering
        // a deleted one.
        st.lockExists = false;
        DeleteCriticalSection(&st.lock);
    }
    VrSoundMusicForgetTable();
}

// Tests the device pointer and not the available flag, so it already gives 1 during the later
// start-up steps.
DWORD VrSoundIsAvailable() { return VrSoundModuleState().device ? 1 : 0; }
DWORD VrSoundIs3DAvailable() { return 0; }
DWORD VrSoundIs3DMode() { return 0; }
void VrSoundSetEnvironmentParams(const void*) {}

void VrSoundCreateChannels()
{
    ChannelState& c = sChannelState;
    if (!VrSoundModuleState().device || c.exist)
        return;
    InitializeCriticalSection(&c.lock);
    // Brings the level back if VrSoundFadeOut took it down to 0.
    VrSoundSetMasterVolume(SOUND_MAX_LEVEL);
    // A sample that cannot be made leaves a null slot, which the loops over the channels skip.
    for (int k = 0; k < SOUND_CHANNELS; ++k)
        c.channels[k] = VrSoundSampleCreate(k < SOUND_STEREO_CHANNELS ? SOUND_SAMPLE_STEREO : 0, FALSE);
    c.exist = true;
}

void VrSoundFreeChannels()
{
    ChannelState& c = sChannelState;
    if (!c.exist)
        return;
    for (SoundSample*& s : c.channels)
    {
        if (s)
        {
            VrSoundSampleStop(s);
            VrSoundSampleFree(s);
        }
        s = nullptr;
    }
    // The images go after the channels, because a playing sample reads straight from its image.
    while (c.sounds)
    {
        ShortSound* s = c.sounds;
        c.sounds = s->next;
        MEM_FREE(s->image);
        MEM_FREE(s);
    }
    c.exist = false;
    DeleteCriticalSection(&c.lock);
}

DWORD VrSoundIsInitialized() { return sChannelState.exist ? 1 : 0; }

void VrSoundFastLoad(const char* fileName)
{
    ChannelState& c = sChannelState;
    // A name that does not fit the record could never be played by its name.
    if (!c.exist || !fileName || std::strlen(fileName) >= SOUND_SHORT_NAME_SIZE)
        return;
    std::uint32_t size = 0;
    auto* image = static_cast<BYTE*>(VrHellLoadFile(nullptr, fileName, &size));
    if (!image)
        return;
    // Goes in as the file size and comes back as the size of the sound data.
    DWORD dataSize = size;
    WAVEFORMATEX format{};
    // Sound data is copied to the buffers unconverted, so a file at another rate is turned away.
    if (!VrSoundParseWave(image, &dataSize, &format) || format.nSamplesPerSec != SOUND_RATE || dataSize == 0)
    {
        MEM_FREE(image);
        return;
    }
    auto* s = static_cast<ShortSound*>(MEM_ALLOC(sizeof(ShortSound), 0));
    if (!s)
    {
        MEM_FREE(image);
        return;
    }
    std::memset(s, 0, sizeof *s);
    // At most 79 characters get this far, which with the terminator fill the 80 bytes.
    std::memcpy(s->name, fileName, std::strlen(fileName) + 1);
    s->image = image;
    // The size of the whole file, headers included, since VrSoundSampleSetData parses the image
    // again for each play.
    s->imageBytes = size;
    s->stereo = format.nChannels == 2 ? 1 : 0;
    // A name loaded twice gives two records, and sFindShort then returns the newer one.
    s->next = c.sounds;
    c.sounds = s;
}

// Takes the first idle channel of the sound's kind, 0-3 for stereo and 4-7 for mono. While four
// stereo sounds run, a fifth is dropped. A name that was not loaded does nothing.
void VrSoundFastPlay(const char* fileName)
{
    ChannelState& c = sChannelState;
    if (!c.exist || !fileName)
        return;
    // Taken before the sound lock, which the sample calls below enter.
    EnterCriticalSection(&c.lock);
    if (ShortSound* sound = sFindShort(fileName))
        for (int k = 0; k < SOUND_CHANNELS; ++k)
        {
            SoundSample* ch = c.channels[k];
            if (!ch || ((ch->flags & SOUND_SAMPLE_STEREO) ? 1u : 0u) != sound->stereo ||
                VrSoundSampleIsPlaying(ch))
                continue;
            // Clears the last sound's byte counters and loop settings, which the fill in
            // VrSoundSampleSetData builds on.
            VrSoundSampleReset(ch);
            if (VrSoundSampleSetData(ch, sound->image, sound->imageBytes))
            {
                VrSoundSampleSetVolume(ch, SOUND_MAX_LEVEL);
                VrSoundSamplePlay(ch);
            }
            break;
        }
    LeaveCriticalSection(&c.lock);
}

DWORD VrSoundIsAnyChannelPlaying()
{
    ChannelState& c = sChannelState;
    if (!c.exist)
        return 0;
    for (SoundSample* s : c.channels)
        if (s && VrSoundSampleIsPlaying(s))
            return 1;
    return 0;
}

// Returns at once: the sample thread lowers the volume over 200 ms and then stops each sample, so
// channels can still count as playing meanwhile.
void VrSoundStopChannels()
{
    ChannelState& c = sChannelState;
    if (!c.exist)
        return;
    for (SoundSample* s : c.channels)
        if (s && VrSoundSampleIsPlaying(s))
            VrSoundSampleFade(s, 0, SOUND_CHANNEL_FADE_MS);
}

SoundSample* VrSoundGetChannel(int k)
{
    return sChannelState.exist && k >= 0 && k < SOUND_CHANNELS ? sChannelState.channels[k] : nullptr;
}
