// DirectSound over the platform's sound channels: one device, a primary
// buffer that carries only the output format, and secondary buffers of PCM
// data that are locked, filled, unlocked and played once or looping. The
// records carry no method table; the methods are plain member functions.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

using HRESULT = LONG;
inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
inline constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 1;
inline constexpr DWORD DSBCAPS_STATIC = 2;
inline constexpr DWORD DSBPLAY_LOOPING = 1;
inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 1;
inline constexpr DWORD DSBSTATUS_PLAYING = 1;
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_RIGHT = 10000;

inline constexpr int DSOUND_MAIN_CHANNELS = 12;
inline constexpr int DSOUND_EXTRA_CHANNELS = 4;
inline constexpr std::uint32_t DSOUND_CHUNK_FRAMES = 8192;
inline constexpr std::uint16_t DSOUND_TAG_STARTED = 0x4D48;
inline constexpr std::uint16_t DSOUND_TAG_CHUNK_DONE = 0x5348;

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct DSBUFFERDESC
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    const WAVEFORMATEX* lpwfxFormat;
};

struct DSCAPS
{
    DWORD dwSize;
    DWORD dwFlags;
};

struct DSBCAPS
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};

struct SoundChannel;
struct IDirectSoundBuffer;

// The data block behind a buffer; shared so that duplicates could point at one block.
struct SoundSharedData
{
    DWORD size;
    std::uint8_t* block;
    LONG references;
};

struct SoundChannelSlot
{
    SoundChannel* channel;
    IDirectSoundBuffer* owner; // null when idle
    BYTE flag;                 // never set
};

struct IDirectSound
{
    LONG references;
    SoundChannelSlot mainSlots[DSOUND_MAIN_CHANNELS];
    SoundChannelSlot extraSlots[DSOUND_EXTRA_CHANNELS];

    HRESULT Release();
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void* outer);
    HRESULT GetCaps(DSCAPS* caps);
    HRESULT SetCooperativeLevel(HANDLE window, DWORD level);
};
using SoundDevice = IDirectSound;

// What the channel is given for one block.
struct SoundHeader
{
    std::uint16_t channels;
    std::uint16_t bitsPerSample;
    std::uint32_t rate; // 16.16
    std::uint8_t baseNote;
    std::uint32_t frames;
};

struct IDirectSoundBuffer
{
    LONG references;
    IDirectSound* device;
    SoundChannelSlot* slot; // the slot of the current channel, null when not playing
    SoundSharedData* data;
    WAVEFORMATEX format;
    LONG volume;
    LONG pan;
    std::uint32_t left, right;
    std::uint32_t sentLeft, sentRight;
    float volumeScale;
    DWORD flags;
    DWORD playPosition;
    DWORD writePosition;
    DWORD chunkLength; // bytes
    BYTE looping;
    volatile BYTE stopping;
    volatile BYTE started;
    const std::uint8_t* chunkData;
    std::uint32_t chunkFrames;
    std::uint32_t rate; // 16.16
    SoundHeader header;

    HRESULT Release();
    HRESULT Stop();
    HRESULT QueryInterface(const void* id, void** object);
    HRESULT GetCaps(DSBCAPS* caps);
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    HRESULT GetStatus(DWORD* status);
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstLength, void** second, DWORD* secondLength,
                 DWORD flags);
    HRESULT Unlock(void* first, DWORD firstLength, void* second, DWORD secondLength);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT SetPan(LONG pan);
    HRESULT SetVolume(LONG volume);
    HRESULT Restore();
};
using SoundBuffer = IDirectSoundBuffer;

struct IKsPropertySet
{
    HRESULT QuerySupport(const void* set, DWORD id, DWORD* support);
    HRESULT Set(const void* set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength);
    HRESULT Release();
};

// Fails (DSERR_GENERIC) when no audio device can be opened.
HRESULT DirectSoundCreate(const void* guid, IDirectSound** device, void* outer);
// Negative: mute now; 0: unmute; positive: unmute now and mute that many milliseconds later.
void MuteSoundAfter(LONG milliseconds);
// The two levels (0 to 256) for a volume and pan in hundredths of a decibel.
void DirectSoundLevels(LONG volume, LONG pan, float scale, std::uint32_t* left, std::uint32_t* right);

SoundSharedData* AllocateMemFile2(DWORD size, bool zero);
void* LockMemFile2(SoundSharedData* data);
void* MemFileData(SoundSharedData* data);
void UnlockMemFile2(SoundSharedData* data);
void FreeMemFile2(SoundSharedData* data);
