// DirectSound buffers over sound channels. Long and looping buffers are fed
// in chunks of at most 8,192 frames from the channel's callback; the callback
// and every call that changes what it reads run under the mixer's lock.
#include "platform/dsound.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/win32/message_box.h"
#include "platform/sound_channel.h"

namespace
{
// A pending or active mute, shared by all buffers. A delay above zero means a mute is waiting,
// counted from startTick; muted means it is in force. MuteSoundAfter sets the state under the
// mixer's lock, and sMuteDue turns a waiting mute into an active one.
struct MuteState
{
    DWORD startTick;
    LONG delay;
    bool muted;
};
MuteState sMuteState;

// RAII over the mixer's lock.
struct MixerGuard
{
    MixerGuard() { SoundMixerLock(); }
    ~MixerGuard() { SoundMixerUnlock(); }
    MixerGuard(const MixerGuard&) = delete;
    MixerGuard& operator=(const MixerGuard&) = delete;
};

// Not an owning pointer. The methods compare themselves with it to refuse data operations on the
// primary buffer, so both Release methods clear it before freeing that buffer; a stale address
// could otherwise match a later allocation.
IDirectSoundBuffer* sPrimaryBuffer = nullptr;

// Bytes of one frame over all channels: 16-bit stereo gives 2 * 2 = 4. A format that works out to
// 0, such as the unset one of a primary buffer, gives 1, so callers can divide by the result.
std::uint32_t sFrameBytes(const IDirectSoundBuffer* b)
{
    std::uint32_t bytes = std::uint32_t(b->format.nChannels) * (b->format.wBitsPerSample / 8u);
    return bytes ? bytes : 1;
}

// Packs right into the high half and left into the low half: left 256 and right 80 become
// 0x00500100. The sent values are remembered so that the callback can tell when a new command is
// needed. Without a channel nothing is sent, and Play works the levels out afresh.
void sSendLevels(IDirectSoundBuffer* b, std::uint32_t left, std::uint32_t right)
{
    if (!b->slot)
        return;
    SoundCommand c{};
    c.kind = SOUND_COMMAND_LEVELS;
    c.levels = (right << 16) | (left & 0xFFFF);
    SoundChannelQueue(b->slot->channel, c);
    b->sentLeft = left;
    b->sentRight = right;
}

void sApplyBufferLevels(IDirectSoundBuffer* b)
{
    DirectSoundLevels(b->volume, b->pan, b->volumeScale, &b->left, &b->right);
    sSendLevels(b, b->left, b->right);
}

// The chunk from the play position: the rest of the buffer, at most 8,192 frames.
void sNextChunk(IDirectSoundBuffer* b)
{
    DWORD size = b->data->size;
    // Wraps a loop that has reached its end, and equally a position past the end given through
    // SetCurrentPosition, so the subtraction below cannot go under zero.
    if (b->playPosition >= size)
        b->playPosition = 0;
    std::uint32_t frameBytes = sFrameBytes(b);
    DWORD rest = size - b->playPosition;
    // For 16-bit stereo the limit is 8192 * 4 = 32768 bytes. A looping buffer of 100000 bytes thus
    // plays as three chunks of 32768 and one of 1696 bytes (424 frames), then wraps.
    DWORD limit = DSOUND_CHUNK_FRAMES * frameBytes;
    b->chunkLength = rest < limit ? rest : limit;
    b->chunkData = b->data->block + b->playPosition;
    b->chunkFrames = b->chunkLength / frameBytes;
}

// Queues one chunk with its markers. The order matters: the started marker goes ahead of the
// samples, and the done marker follows them, so its callback comes when the chunk is over and can
// queue the next one.
void sQueueChunk(IDirectSoundBuffer* b, bool withStart)
{
    SoundChannel* ch = b->slot->channel;
    SoundCommand c{};
    if (withStart)
    {
        c.kind = SOUND_COMMAND_CALLBACK;
        c.tag = DSOUND_TAG_STARTED;
        c.parameter = b;
        SoundChannelQueue(ch, c);
    }
    SoundCommand play{};
    play.kind = SOUND_COMMAND_PLAY;
    play.samples = b->chunkData;
    play.frames = b->chunkFrames;
    play.channels = b->header.channels;
    play.bitsPerSample = b->header.bitsPerSample;
    play.rate = b->header.rate;
    SoundChannelQueue(ch, play);
    SoundCommand done{};
    done.kind = SOUND_COMMAND_CALLBACK;
    done.tag = DSOUND_TAG_CHUNK_DONE;
    done.parameter = b;
    SoundChannelQueue(ch, done);
}

// Gives up the slot but leaves its channel open, so that sAcquire can hand the same channel to
// another buffer without opening one.
void sReleaseSlot(IDirectSoundBuffer* b)
{
    if (b->slot)
        b->slot->owner = nullptr;
    b->slot = nullptr;
}

bool sMuteDue()
{
    if (sMuteState.muted)
        return true;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. Once due, the mute is latched and the delay cleared, so it holds until the next
    // MuteSoundAfter.
    if (sMuteState.delay > 0 && GetTickCount() - sMuteState.startTick >= static_cast<DWORD>(sMuteState.delay))
    {
        sMuteState.muted = true;
        sMuteState.delay = 0;
    }
    return sMuteState.muted;
}

// Drives playback from the markers queued by sQueueChunk. The started marker only sets a flag; the
// done marker either ends a one-shot buffer or queues the next chunk of a loop, which keeps itself
// going this way.
void SoundChannelCallback(SoundChannel*, const SoundCommand* command)
{
    auto* b = static_cast<IDirectSoundBuffer*>(command->parameter);
    if (command->tag == DSOUND_TAG_STARTED)
    {
        b->started = 1;
        return;
    }
    if (command->tag != DSOUND_TAG_CHUNK_DONE || !b->slot || b->stopping)
        return;
    b->playPosition += b->chunkLength;
    // A one-shot buffer was queued whole, so its first done marker ends it. The slot becomes free
    // for others, while playPosition stays at the buffer's end until the next Play, Stop or
    // SetCurrentPosition.
    if (!b->looping)
    {
        sReleaseSlot(b);
        UnlockMemFile2(b->data);
        return;
    }
    sNextChunk(b);
    // While muted, a loop goes on at level 1 of 256 instead of stopping, so its position keeps
    // moving and it is heard again from there after an unmute.
    std::uint32_t left = 1, right = 1;
    if (!sMuteDue())
    {
        left = b->left;
        right = b->right;
    }
    // Compares with what the channel last got, so a level command goes out only on a change. This
    // is also how a mute or unmute reaches a loop: at its next chunk, not at once.
    if (left != b->sentLeft || right != b->sentRight)
        sSendLevels(b, left, right);
    sQueueChunk(b, false);
}

SoundChannelSlot* sAcquire(IDirectSound* device, IDirectSoundBuffer* owner)
{
    // Two passes over one slot array: first an idle slot whose channel is already open, then an
    // empty slot for which a channel is opened. Existing channels are thus reused before new ones
    // are made.
    auto take = [&](SoundChannelSlot* slots, int n, bool skipFlagged) -> SoundChannelSlot*
    {
        for (int i = 0; i < n; ++i)
            if (!(skipFlagged && slots[i].flag) && slots[i].channel && !slots[i].owner)
            {
                slots[i].owner = owner;
                return &slots[i];
            }
        for (int i = 0; i < n; ++i)
            if (!(skipFlagged && slots[i].flag) && !slots[i].channel)
            {
                slots[i].channel = SoundChannelOpen(SoundChannelCallback);
                // A failed open ends the search of this array only; after a failure in the main
                // slots, sAcquire still tries the extra ones.
                if (!slots[i].channel)
                    return nullptr;
                slots[i].owner = owner;
                return &slots[i];
            }
        return nullptr;
    };
    if (SoundChannelSlot* s = take(device->mainSlots, DSOUND_MAIN_CHANNELS, false))
        return s;
    return take(device->extraSlots, DSOUND_EXTRA_CHANNELS, true);
}
} // namespace

void DirectSoundLevels(LONG volume, LONG pan, float scale, std::uint32_t* left, std::uint32_t* right)
{
    // 2000 units are a factor of ten: volume 0 gives 256, and -2000 gives floor(25.6) = 25. Pan
    // only lowers the far side: at volume 0 and pan 1000, left is floor(80.95) = 80 and right
    // stays 256. The scale is applied after the rounding, and the product is cut to an integer
    // again.
    double l = std::floor(256.0 * std::pow(10.0, (volume - (pan > 0 ? pan : 0)) / 2000.0));
    double r = std::floor(256.0 * std::pow(10.0, (volume + (pan < 0 ? pan : 0)) / 2000.0));
    *left = static_cast<std::uint32_t>(l * scale);
    *right = static_cast<std::uint32_t>(r * scale);
}

// Makes the record and its block as two allocations, with one reference for the caller. If the
// block fails the record is freed, so a null result leaves nothing behind.
SoundSharedData* AllocateMemFile2(DWORD size, bool zero)
{
    auto* data = static_cast<SoundSharedData*>(EmuMemAlloc(sizeof(SoundSharedData), EMU_MEM_ZERO));
    if (!data)
        return nullptr;
    data->block = static_cast<std::uint8_t*>(EmuMemAlloc(size, zero ? EMU_MEM_ZERO : 0));
    if (!data->block)
    {
        EmuMemFree(data);
        return nullptr;
    }
    data->size = size;
    data->references = 1;
    return data;
}

void* LockMemFile2(SoundSharedData* data) { return data ? data->block : nullptr; }
void* MemFileData(SoundSharedData* data) { return data ? data->block : nullptr; }
void UnlockMemFile2(SoundSharedData*) {}

// Frees without looking at the reference count. Callers drop their reference first and come here
// only when it reaches zero.
void FreeMemFile2(SoundSharedData* data)
{
    if (!data)
        return;
    EmuMemFree(data->block);
    EmuMemFree(data);
}

// For example, -1 mutes now, 0 unmutes and cancels a waiting mute, and 500 unmutes and leaves a
// 500 ms delay for sMuteDue. The three fields change under one lock so the callback cannot see
// half of a new setting.
void MuteSoundAfter(LONG milliseconds)
{
    MixerGuard guard;
    sMuteState.startTick = GetTickCount();
    sMuteState.delay = milliseconds > 0 ? milliseconds : 0;
    sMuteState.muted = milliseconds < 0;
}

HRESULT DirectSoundCreate(const void* guid, IDirectSound** device, void* outer)
{
    if (guid || outer || !device)
        return DSERR_INVALIDPARAM;
    *device = nullptr;
    if (!SoundMixerStart())
        return DSERR_GENERIC;
    auto* d = static_cast<IDirectSound*>(EmuMemAlloc(sizeof(IDirectSound), EMU_MEM_ZERO));
    if (!d)
        return DSERR_OUTOFMEMORY;
    d->references = 1;
    *device = d;
    return DS_OK;
}

HRESULT IDirectSound::Release()
{
    if (--references > 0)
        return DS_OK;
    {
        // The lock covers the whole teardown, as the callback reads the same buffers and slots
        // that are freed here.
        MixerGuard guard;
        for (SoundChannelSlot* slots : {mainSlots, extraSlots})
        {
            int n = slots == mainSlots ? DSOUND_MAIN_CHANNELS : DSOUND_EXTRA_CHANNELS;
            for (int i = 0; i < n; ++i)
            {
                // A buffer the sound module forgot to release still holds its channel: free its record.
                if (slots[i].owner)
                {
                    IDirectSoundBuffer* b = slots[i].owner;
                    if (b->data && --b->data->references == 0)
                        FreeMemFile2(b->data);
                    if (sPrimaryBuffer == b)
                        sPrimaryBuffer = nullptr;
                    EmuMemFree(b);
                }
                if (slots[i].channel)
                    SoundChannelDispose(slots[i].channel);
                slots[i] = {};
            }
        }
    }
    EmuMemFree(this);
    return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out, void*)
{
    if (!description || !out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    auto* b = static_cast<IDirectSoundBuffer*>(EmuMemAlloc(sizeof(IDirectSoundBuffer), EMU_MEM_ZERO));
    if (!b)
        return DSERR_OUTOFMEMORY;
    b->references = 1;
    b->device = this;
    b->volumeScale = 1.0f;
    b->flags = description->dwFlags;
    // The primary buffer gets neither a data block nor a format check. Its null data is what makes
    // Lock, Unlock and Play refuse it, even after another primary buffer has replaced it in
    // sPrimaryBuffer.
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER)
    {
        sPrimaryBuffer = b;
        *out = b;
        return DS_OK;
    }
    if (!description->lpwfxFormat)
    {
        EmuMemFree(b);
        return DSERR_INVALIDPARAM;
    }
    b->format = *description->lpwfxFormat;
    // A format the mixer cannot play is refused here: its chunks would be skipped and a looping
    // buffer would queue the next one at once, for ever.
    const WAVEFORMATEX& f = b->format;
    // The rate is passed as 16.16 fixed point, so it must fit in 16 bits: 44100 << 16 fits in 32
    // bits, but 65536 << 16 would wrap to 0. The limit is tested first, before the shifted value
    // is used.
    if (f.nSamplesPerSec > 0xFFFF || !SoundFormatPlayable(f.nChannels, f.wBitsPerSample, f.nSamplesPerSec << 16))
    {
        OutputDebugString("CreateSoundBuffer: format refused (%u channels, %u bits, %u Hz)\n",
                          unsigned(f.nChannels), unsigned(f.wBitsPerSample), unsigned(f.nSamplesPerSec));
        EmuMemFree(b);
        return DSERR_INVALIDPARAM;
    }
    // The block has 256 spare bytes past the buffer, as callers may read a little beyond.
    b->data = AllocateMemFile2(description->dwBufferBytes + 256, true);
    if (!b->data)
    {
        EmuMemFree(b);
        return DSERR_OUTOFMEMORY;
    }
    // The recorded size goes back to what the caller asked for, so locks, chunks and GetCaps never
    // count the spare bytes.
    b->data->size = description->dwBufferBytes;
    if (!(description->dwFlags & DSBCAPS_STATIC))
        LockMemFile2(b->data);
    *out = b;
    return DS_OK;
}

HRESULT IDirectSound::GetCaps(DSCAPS* caps)
{
    if (caps)
        caps->dwFlags = 0x20;
    return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(HANDLE, DWORD) { return DS_OK; }

HRESULT IDirectSoundBuffer::Release()
{
    if (--references > 0)
        return DS_OK;
    // Playback ends while the data is still there. The channel's queued commands hold this
    // buffer's address and its samples, so neither may be freed before Stop has flushed them.
    Stop();
    if (data)
    {
        if (!(flags & DSBCAPS_STATIC))
            UnlockMemFile2(data);
        if (--data->references == 0)
            FreeMemFile2(data);
    }
    if (sPrimaryBuffer == this)
        sPrimaryBuffer = nullptr;
    EmuMemFree(this);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop()
{
    // Stopping is set before the flush so that a late callback does nothing.
    stopping = 1;
    {
        MixerGuard guard;
        if (slot)
        {
            // The channel is flushed before the slot is released; once the slot has no owner,
            // another buffer may take the channel.
            SoundChannelFlushAndQuiet(slot->channel);
            sReleaseSlot(this);
            UnlockMemFile2(data);
        }
        playPosition = 0;
        writePosition = 0;
    }
    stopping = 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::QueryInterface(const void*, void**) { return DSERR_NOINTERFACE; }

HRESULT IDirectSoundBuffer::GetCaps(DSBCAPS* caps)
{
    if (!caps || caps->dwSize < 20)
        return DSERR_GENERIC;
    caps->dwFlags = 0xE8;
    caps->dwBufferBytes = this == sPrimaryBuffer || !data ? 0 : data->size;
    caps->dwUnlockTransferRate = 40960;
    caps->dwPlayCpuOverhead = 1;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write)
{
    MixerGuard guard;
    // A started buffer still in its first chunk has position 0, which is reported as 1, so a
    // caller that polls can tell it from one that has not begun. Otherwise the position moves in
    // whole chunks.
    if (play)
        *play = started && playPosition == 0 ? 1 : playPosition;
    if (write)
        *write = writePosition;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status)
{
    MixerGuard guard;
    if (status)
        *status = slot && SoundChannelBusy(slot->channel) ? DSBSTATUS_PLAYING : 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstLength, void** second,
                                 DWORD* secondLength, DWORD lockFlags)
{
    if (this == sPrimaryBuffer || !data)
        return DSERR_GENERIC;
    if (lockFlags & DSBLOCK_FROMWRITECURSOR)
        return DS_OK;
    DWORD size = data->size;
    // An offset past the end locks nothing rather than memory beyond the block.
    if (offset > size)
        offset = size;
    if (bytes > size)
        bytes = size;
    // A range that runs over the end wraps to the start. With a size of 1000, offset 800 and 500
    // bytes, the first part is 200 bytes at 800 and the second is 300 bytes at the start of the
    // block. Without a wrap the second pointer is null and its length 0.
    DWORD firstBytes = size - offset < bytes ? size - offset : bytes;
    if (first)
        *first = data->block + offset;
    if (firstLength)
        *firstLength = firstBytes;
    if (second)
        *second = bytes > firstBytes ? data->block : nullptr;
    if (secondLength)
        *secondLength = bytes - firstBytes;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(void*, DWORD, void*, DWORD)
{
    if (this == sPrimaryBuffer || !data)
        return DSERR_GENERIC;
    UnlockMemFile2(data);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD playFlags)
{
    if (this == sPrimaryBuffer || !data)
        return DSERR_GENERIC;
    // Every chunk of a looping buffer smaller than one frame would be empty, and the next queued at once.
    if ((playFlags & DSBPLAY_LOOPING) && data->size < sFrameBytes(this))
    {
        OutputDebugString("IDirectSoundBuffer::Play: a looping buffer of %u bytes holds no frame\n",
                          unsigned(data->size));
        return DSERR_INVALIDCALL;
    }
    MixerGuard guard;
    if (slot)
    {
        // Already playing: start again from the current position on the same channel.
        SoundChannelFlushAndQuiet(slot->channel);
    }
    else
    {
        slot = sAcquire(device, this);
        if (!slot)
            return DSERR_BUFFERLOST;
    }
    stopping = 0;
    LockMemFile2(data);

    rate = static_cast<std::uint32_t>(std::uint64_t(format.nSamplesPerSec) << 16);
    header.channels = format.nChannels;
    header.bitsPerSample = format.wBitsPerSample;
    header.rate = rate;
    header.baseNote = 60;
    header.frames = data->size / sFrameBytes(this);

    // A loop starts from the current playPosition and goes out in chunks. A one-shot buffer starts
    // from 0 and goes out as a single chunk, whatever its length.
    if (playFlags & DSBPLAY_LOOPING)
    {
        looping = 1;
        sNextChunk(this);
    }
    else
    {
        looping = 0;
        playPosition = 0;
        chunkLength = data->size;
        chunkData = data->block;
        chunkFrames = header.frames;
    }
    // The levels are queued ahead of the chunk, so the first samples already play at the right
    // loudness instead of that left by the channel's former user.
    DirectSoundLevels(volume, pan, volumeScale, &left, &right);
    if (sMuteState.muted)
        sSendLevels(this, 1, 1);
    else
        sSendLevels(this, left, right);
    // Cleared before the new started marker is queued, so a flag left from an earlier run does not
    // count for this one.
    started = 0;
    sQueueChunk(this, true);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position)
{
    MixerGuard guard;
    playPosition = position;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX* newFormat)
{
    if (!newFormat)
        return DSERR_INVALIDPARAM;
    // A secondary buffer keeps the format that CreateSoundBuffer checked; a change here would get
    // past that check and alter the frame size used for chunks.
    if (this != sPrimaryBuffer)
        return DSERR_INVALIDCALL;
    format = *newFormat;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG newPan)
{
    if (newPan < DSBPAN_LEFT || newPan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    if (newPan == pan)
        return DSERR_GENERIC;
    MixerGuard guard;
    pan = newPan;
    sApplyBufferLevels(this);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG newVolume)
{
    if (newVolume < DSBVOLUME_MIN || newVolume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    if (newVolume == volume)
        return DSERR_GENERIC;
    MixerGuard guard;
    volume = newVolume;
    // While muted, the new levels are only stored. A loop's callback finds that they differ from
    // the sent ones after the unmute and sends them then.
    if (sMuteState.muted)
    {
        DirectSoundLevels(volume, pan, volumeScale, &left, &right);
        return DS_OK;
    }
    sApplyBufferLevels(this);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() { return DSERR_GENERIC; }

HRESULT IKsPropertySet::QuerySupport(const void*, DWORD, DWORD* support)
{
    if (support)
        *support = 0;
    return DSERR_UNSUPPORTED;
}

HRESULT IKsPropertySet::Set(const void*, DWORD, void*, DWORD, void*, DWORD) { return DS_OK; }

// There is no reference count here: the first Release frees the object.
HRESULT IKsPropertySet::Release()
{
    EmuMemFree(this);
    return DS_OK;
}
