// Samples, the master volume and the sample thread. Every touch of a sample's
// buffer or of the sample list happens under the sound lock; the thread holds
// it for a whole pass. Lock order: sound lock, then the file unit's, then the mixer's.
#include "sound/sound_sample.h"

#include <algorithm>
#include <cstring>

#include "base/cd_thread/cd_thread.h"
#include "platform/clock.h"
#include "platform/win32/kernel_object.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "sound/sound_music.h"
#include "sound/sound_state.h"
#include "sound/sound_wave.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Plays each sample through a looping DirectSound buffer used as a ring of two halves. A caller
// creates and resets a sample, then either gives it a WAV image and starts it or opens a stream,
// which starts by itself. The sample thread's pass then moves fades, refills or silences the rings
// and ends finished sounds; streams are filled by the file unit, so the pass only watches for
// their end. The state here is shared with the device and music code. Many functions take the
// sound lock while a caller already holds it, which works because critical sections can be
// re-entered by their owner.
VrSoundState sSoundState{nullptr, nullptr, 0, 0, 0, {}, false, nullptr, SOUND_MAX_LEVEL, 0, 0, false, nullptr};

// Writes into the one or two parts of a locked buffer region as into one run.
struct RegionWriter
{
    BYTE* part[2];
    DWORD length[2];
    DWORD at; // bytes written so far

    DWORD total() const { return length[0] + length[1]; }
    void put(const BYTE* source, DWORD n, bool zero)
    {
        // Stops when the region is full, even if n is not used up. With parts of 300 and 100 bytes
        // and 250 written, a put of 100 places 50 in the first part and 50 at the start of the
        // second.
        while (n > 0 && at < total())
        {
            const int k = at < length[0] ? 0 : 1;
            const DWORD offset = k == 0 ? at : at - length[0];
            const DWORD room = length[k] - offset;
            const DWORD step = std::min(n, room);
            if (zero)
                std::memset(part[k] + offset, 0, step);
            else
            {
                std::memcpy(part[k] + offset, source, step);
                source += step;
            }
            at += step;
            n -= step;
        }
    }
};

// DirectSound returns a second part when the region runs past the buffer's end. On success
// sUnlockRegion must follow; on failure w is left as it was.
bool sLockRegion(IDirectSoundBuffer* buffer, DWORD offset, DWORD length, RegionWriter* w)
{
    void* first = nullptr;
    void* second = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (buffer->Lock(offset, length, &first, &n1, &second, &n2, 0) != DS_OK)
        return false;
    *w = {{static_cast<BYTE*>(first), static_cast<BYTE*>(second)}, {first ? n1 : 0, second ? n2 : 0}, 0};
    return true;
}

void sUnlockRegion(IDirectSoundBuffer* buffer, const RegionWriter& w)
{
    buffer->Unlock(w.part[0], w.length[0], w.part[1], w.length[1]);
}

// A signed difference of two tick counts, so that a wrap of the counter changes nothing.
LONG sTicksBetween(DWORD from, DWORD to) { return static_cast<LONG>(to - from); }

// Sets the volume on the straight line between start and target. A fade from 110 to 0 over 200 ms
// gives, after 50 ms, 110 - 27 = 83. Past the end, or with a length of 0, the target is set and
// the fade is over.
void sAdvanceFade(SoundSample* s, DWORD now)
{
    SoundFade& f = s->fade;
    const LONG span = sTicksBetween(f.startTick, f.endTick);
    const LONG elapsed = sTicksBetween(f.startTick, now);
    if (span > 0 && elapsed >= 0 && elapsed <= span)
    {
        const LONG delta = LONG(f.targetVolume) - LONG(f.startVolume);
        // The product is formed in 64 bits, since a long fade would overflow 32.
        const LONG volume = LONG(std::int64_t(delta) * elapsed / span) + LONG(f.startVolume);
        VrSoundSampleSetVolume(s, DWORD(std::clamp<LONG>(volume, 0, SOUND_MAX_LEVEL)));
        return;
    }
    VrSoundSampleSetVolume(s, f.targetVolume);
    f.active = 0;
    // A fade to silence also ends the sound and closes its stream; a fade to another level lets it
    // play on.
    if (f.targetVolume == 0)
        VrSoundSampleStop(s);
}

// Follows the play cursor and keeps a ring with image data supplied. It has two stages: while data
// remains, the half just played is refilled; after that the halves are silenced in turn until the
// sound has run out.
void sServiceRing(SoundSample* s)
{
    DWORD cursor = 0;
    if (s->buffer->GetCurrentPosition(&cursor, nullptr) != DS_OK)
        return;
    cursor %= s->bufferBytes;
    const DWORD previous = s->playedBytes % s->bufferBytes;
    // Rebuilds the running total from the cursor. In a ring of 1000 bytes with 1900 played, a
    // cursor of 100 gives 1900 - 900 + 100 = 1100, and as the cursor went backwards one lap is
    // added: 2100. This counts at most one lap per pass, so passes must come more often than the
    // ring turns.
    s->playedBytes = s->playedBytes - previous + cursor;
    if (cursor < previous)
        s->playedBytes += s->bufferBytes;

    if (!s->allWritten)
    {
        // True when less than half a ring of written data lies ahead. The second test catches a
        // cursor that has overtaken the data, where the unsigned difference wraps to a huge
        // number.
        if (s->writtenBytes - s->playedBytes < s->halfBytes || s->playedBytes > s->writtenBytes)
        {
            const DWORD at = s->writtenBytes % s->bufferBytes;
            VrSoundSampleFillBuffer(s, s->writtenBytes, at, s->halfBytes);
            // Names the half handled last, 1 for the upper. The silencing below uses it to clear
            // each half once, after the cursor has left it.
            s->halfFlag = at >= s->halfBytes ? 1 : 0;
            s->silenceLimit = SOUND_SILENCE_TO_END;
        }
        return;
    }
    if (s->loop)
        return;
    // The ring keeps looping after the data: the half just played is silenced before it comes round.
    const bool lowerHalf = cursor < s->halfBytes;
    if (lowerHalf && s->halfFlag == 0)
    {
        VrSoundClearBuffer(s->buffer, s->halfBytes, s->halfBytes);
        s->halfFlag = 1;
    }
    else if (!lowerHalf && s->halfFlag == 1)
    {
        VrSoundClearBuffer(s->buffer, 0, s->halfBytes);
        s->halfFlag = 0;
    }
    // The end is found by count, because the looping buffer never stops by itself.
    if (s->playedBytes > s->dataBytes)
    {
        s->buffer->Stop();
        s->playing = 0;
    }
}

DWORD sThreadProc(void*)
{
    VrSoundState& st = sSoundState;
    // The wait is both the period timer and the stop signal, so a set event ends the thread
    // without waiting out the period.
    while (WaitForSingleObject(st.stopEvent, SOUND_THREAD_PERIOD_MS) == WAIT_TIMEOUT)
        if (!st.manualThread)
            VrSoundSampleThreadPass(GetTickCount());
    return 0;
}
} // namespace

VrSoundState& VrSoundModuleState() { return sSoundState; }

// Does nothing while the module has no lock. The outcome is remembered in held_, so the destructor
// leaves only a lock that was really entered.
VrSoundLock::VrSoundLock() : held_(sSoundState.lockExists)
{
    if (held_)
        EnterCriticalSection(&sSoundState.lock);
}

VrSoundLock::~VrSoundLock()
{
    if (held_)
        LeaveCriticalSection(&sSoundState.lock);
}

void VrSoundSampleCheckNotNull(const SoundSample* sample) { MX_CHECK(sample); }

void VrSoundSampleCheckValid(const SoundSample* sample)
{
    MX_CHECK(sample);
    MX_CHECK(sample->buffer);
}

// Gives null for a 3D request, without a device, or when memory or the buffer cannot be had, so
// callers must test the result.
SoundSample* VrSoundSampleCreate(DWORD flags, BOOL background)
{
    VrSoundState& st = sSoundState;
    // Without 3D support (VrSoundIs3DAvailable) a 3D sample cannot be made.
    if ((flags & SOUND_SAMPLE_3D) || !st.device)
        return nullptr;
    auto* s = static_cast<SoundSample*>(MEM_ALLOC(sizeof(SoundSample), 0));
    if (!s)
        return nullptr;
    std::memset(s, 0, sizeof *s);
    const WORD channels = (flags & SOUND_SAMPLE_STEREO) ? 2 : 1;
    WAVEFORMATEX format{};
    VrSoundMakeFormat(&format, channels);
    // The stereo bit itself is the shift count, so its value decides how much larger a stereo
    // buffer is.
    s->bufferBytes = SOUND_SAMPLE_MONO_BYTES << (flags & SOUND_SAMPLE_STEREO);
    s->halfBytes = s->bufferBytes / 2;
    s->flags = flags;
    s->silenceLimit = SOUND_SILENCE_TO_END;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), background ? SOUND_BUFFER_BACKGROUND : SOUND_BUFFER_CONTROLS,
                      s->bufferBytes, 0, &format};
    if (st.device->CreateSoundBuffer(&desc, &s->buffer, nullptr) != DS_OK || !s->buffer)
    {
        MEM_FREE(s);
        return nullptr;
    }
    VrSoundLock lock;
    // Listed only once its buffer exists, since the sample thread uses the buffer of a listed
    // sample untested.
    VrSoundListPush(&st.samples, s);
    return s;
}

void VrSoundSampleFree(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    {
        VrSoundLock lock;
        VrSoundSampleStop(sample);
        sample->buffer->Release();
        std::memset(sample, 0, sizeof *sample);
        // Unlinked under the same lock as the release, so that no pass can meet the sample without
        // its buffer.
        VrSoundListRemove(&sSoundState.samples, sample);
    }
    MEM_FREE(sample);
}

// Prepares a sample for new data. Loop mode and loop start are cleared too, so they have to be set
// after this call and before VrSoundSampleSetData. The ring's content and silenceLimit stay, as
// the next fill needs to know how much old sound is left.
void VrSoundSampleReset(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    MX_CHECK(!sample->stream);
    VrSoundLock lock;
    sample->data = nullptr;
    sample->dataBytes = 0;
    sample->playedBytes = 0;
    sample->writtenBytes = 0;
    sample->allWritten = 0;
    sample->loop = 0;
    sample->loopStart = 0;
    sample->buffer->SetCurrentPosition(0);
    VrSoundSampleSetPan(sample, 128);
    // Must come before the volume is set, which is scaled by it.
    sample->attenuation = 0.0f;
    VrSoundSampleSetVolume(sample, SOUND_MAX_LEVEL);
}

// The image is not copied: the sample keeps a pointer into it, so it must outlive the playing.
// Fills the whole ring but does not start it.
BOOL VrSoundSampleSetData(SoundSample* sample, const BYTE* wavImage, DWORD imageBytes)
{
    VrSoundSampleCheckValid(sample);
    MX_CHECK(wavImage && imageBytes);
    VrSoundLock lock;
    DWORD size = imageBytes;
    WAVEFORMATEX format{};
    const BYTE* data = VrSoundParseWave(wavImage, &size, &format);
    // Images come from data files: a bad one is refused here rather than trusted.
    if (!data || size == 0 || sample->loopStart >= size)
    {
        LogMessage("Sound: refused a sample image of %u bytes (%s)", unsigned(imageBytes),
                   !data       ? "not a readable WAV image"
                   : size == 0 ? "no sound data"
                               : "loop start beyond the data");
        sample->data = nullptr;
        sample->dataBytes = 0;
        return FALSE;
    }
    sample->data = data;
    sample->dataBytes = size;
    VrSoundSampleFillBuffer(sample, 0, 0, sample->bufferBytes);
    sample->halfFlag = 1;
    // Records how far the ring holds sound; beyond that it is silent already. A 300-byte sound
    // following a 600-byte one in a 1000-byte ring thus silences only bytes 300 to 600.
    sample->silenceLimit = (!sample->loop && size < sample->bufferBytes) ? size : SOUND_SILENCE_TO_END;
    return TRUE;
}

// Copies data from sourceOffset into the ring and silences what is left of the region. Only sound
// bytes are added to writtenBytes, so for a sound without loop it reaches dataBytes exactly when
// all data is in the ring.
BOOL VrSoundSampleFillBuffer(SoundSample* s, DWORD sourceOffset, DWORD bufferOffset, DWORD length)
{
    MX_CHECK(s && s->buffer && s->data && length);
    VrSoundLock lock;
    RegionWriter w{};
    if (!sLockRegion(s->buffer, bufferOffset, length, &w))
        return FALSE;
    for (;;)
    {
        if (sourceOffset >= s->dataBytes)
        {
            if (!s->loop)
                break;
            // Folds a running offset into the looped part. With 1000 bytes of data and a loop
            // start of 400, offset 1300 becomes (1300 - 400) % 600 + 400 = 700.
            sourceOffset = (sourceOffset - s->loopStart) % (s->dataBytes - s->loopStart) + s->loopStart;
        }
        const DWORD n = std::min(w.total() - w.at, s->dataBytes - sourceOffset);
        w.put(s->data + sourceOffset, n, false);
        s->writtenBytes += n;
        bufferOffset += n;
        sourceOffset += n;
        // A looping sound goes round until the region is full, so a short loop may be copied
        // several times.
        if (!s->loop || w.at >= w.total())
            break;
    }
    if (w.at < w.total())
    {
        const DWORD rest = w.total() - w.at;
        DWORD silent = rest;
        if (s->silenceLimit != SOUND_SILENCE_TO_END)
            silent = s->silenceLimit > bufferOffset ? std::min(rest, s->silenceLimit - bufferOffset) : 0;
        w.put(nullptr, silent, true);
    }
    sUnlockRegion(s->buffer, w);
    if (!s->loop && s->writtenBytes >= s->dataBytes)
        s->allWritten = 1;
    return TRUE;
}

BOOL VrSoundClearBuffer(IDirectSoundBuffer* buffer, DWORD offset, DWORD length)
{
    VrSoundLock lock;
    RegionWriter w{};
    if (!buffer || !sLockRegion(buffer, offset, length, &w))
        return FALSE;
    w.put(nullptr, w.total(), true);
    sUnlockRegion(buffer, w);
    return TRUE;
}

BOOL VrSoundSamplePlay(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    VrSoundLock lock;
    // Even a sound that plays once loops its buffer, because the ring is refilled behind the
    // cursor; sServiceRing ends it.
    if (sample->buffer->Play(0, 0, DSBPLAY_LOOPING) != DS_OK)
        return FALSE;
    sample->playing = 1;
    return TRUE;
}

// Closes a stream as well, but keeps the buffer position and the byte counters; VrSoundSampleReset
// clears those.
void VrSoundSampleStop(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    VrSoundLock lock;
    if (sample->stream)
        VrSoundSampleCloseStream(sample);
    sample->buffer->Stop();
    sample->playing = 0;
}

void VrSoundSampleSetVolume(SoundSample* sample, DWORD volume)
{
    VrSoundSampleCheckValid(sample);
    VrSoundLock lock;
    // The sample's own level is stored unscaled, so that a change of the master volume can work it
    // out again.
    sample->volume = volume;
    DWORD effective = volume * sSoundState.masterVolume / SOUND_MAX_LEVEL;
    // Environment effects are never on here, so attenuation always applies.
    effective = DWORD(float(effective) * (1.0f - sample->attenuation));
    const float db = VrSoundLevelToHundredthsDb(0.0f, float(SOUND_MAX_LEVEL), float(effective));
    sample->buffer->SetVolume(LONG(db));
}

// 128 is the centre and the two sides mirror each other: pan 200 uses level 255 - 200 = 55, the
// same as pan 55, with the sign turned. Values above 255 count as 255.
void VrSoundSampleSetPan(SoundSample* sample, DWORD pan)
{
    VrSoundSampleCheckValid(sample);
    LONG value = 0;
    if (pan < 128)
        value = LONG(VrSoundLevelToHundredthsDb(0.0f, 127.0f, float(pan)));
    else if (pan > 128)
        value = -LONG(VrSoundLevelToHundredthsDb(0.0f, 127.0f, float(255 - std::min<DWORD>(pan, 255))));
    VrSoundLock lock;
    sample->buffer->SetPan(value);
}

void VrSoundSampleSetAttenuation(SoundSample* sample, float fraction)
{
    VrSoundSampleCheckValid(sample);
    // Only stored here; it is applied the next time the volume is set.
    sample->attenuation = std::clamp(fraction, 0.0f, 1.0f);
}

void VrSoundSampleSetLoopMode(SoundSample* sample, DWORD loop)
{
    VrSoundSampleCheckValid(sample);
    sample->loop = loop;
}

void VrSoundSampleSetLoopParam(SoundSample* sample, DWORD loopStart)
{
    VrSoundSampleCheckValid(sample);
    sample->loopStart = loopStart;
}

// Only notes the fade, which the sample thread carries out. It starts from the present volume, so
// a new fade takes over from a running one without a jump.
void VrSoundSampleFade(SoundSample* sample, DWORD target, DWORD milliseconds)
{
    VrSoundSampleCheckValid(sample);
    if (!sSoundState.device)
        return;
    VrSoundLock lock;
    const DWORD now = GetTickCount();
    sample->fade = {1, sample->volume, std::min(target, SOUND_MAX_LEVEL), now, now + milliseconds};
}

DWORD VrSoundSampleIsPlaying(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    // The sample thread ends a voice under the device lock.
    VrSoundLock lock;
    return sample->playing;
}

DWORD VrSoundSampleIsBufferPlaying(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    DWORD status = 0;
    if (sample->buffer->GetStatus(&status) != DS_OK)
        return 0;
    return status & DSBSTATUS_PLAYING;
}

DWORD VrSoundSampleGetVolume(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    VrSoundLock lock; // fades move it on the sample thread
    return sample->volume;
}

BOOL VrSoundSampleIsStreamed(SoundSample* sample)
{
    VrSoundSampleCheckNotNull(sample);
    return sample->stream != nullptr;
}

// On success the sample owns the file handle until VrSoundSampleCloseStream; on failure the handle
// is closed here and the sample is unchanged.
BOOL VrSoundSampleOpenStream(SoundSample* sample, const char* fileName, DWORD startFrame, BOOL loop)
{
    VrSoundSampleCheckValid(sample);
    HZFILE file = nullptr;
    if (!fileName || !UtilFileOpen(fileName, &file) || !file)
        return FALSE;
    VrSoundLock lock;
    if (!ZFileStreamWave(file, sample->bufferBytes, loop ? ZFILE_STREAM_LOOP : 0,
                         SOUND_STREAM_FRAME_BYTES * startFrame, ZFILE_STREAM_KEEP_LEVEL, ZFILE_STREAM_KEEP_LEVEL,
                         sample->buffer))
    {
        UtilFileClose(file);
        return FALSE;
    }
    sample->stream = file;
    sample->playing = 1;
    // The stream overwrites the whole ring, so the next image shorter than the ring must silence
    // it to the end.
    sample->silenceLimit = SOUND_SILENCE_TO_END;
    return TRUE;
}

DWORD VrSoundSampleGetStreamPosition(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    DWORD position = 0;
    if (!sample->stream || !ZFileGetStreamPosition(sample->stream, &position, nullptr))
        return 0;
    return position / SOUND_STREAM_FRAME_BYTES;
}

void VrSoundSampleCloseStream(SoundSample* sample)
{
    VrSoundSampleCheckValid(sample);
    VrSoundLock lock;
    if (!sample->stream)
        return;
    // The file unit has to let go of the handle and the buffer before the file is closed.
    ZFileStopFileStreams(sample->stream);
    sample->buffer->Stop();
    UtilFileClose(sample->stream);
    sample->stream = nullptr;
    sample->playing = 0;
}

void VrSoundSetMasterVolume(DWORD value)
{
    VrSoundState& st = sSoundState;
    MX_CHECK(value <= SOUND_MAX_LEVEL);
    if (!st.device || value == st.masterVolume)
        return;
    VrSoundLock lock;
    // Stored before the loop, since each VrSoundSampleSetVolume below scales by it.
    st.masterVolume = value;
    for (VrSoundList* n = st.samples; n; n = n->next)
    {
        auto* s = static_cast<SoundSample*>(n->value);
        VrSoundSampleSetVolume(s, s->volume);
    }
}

// Without a device this is 0, which the music code treats like a muted one.
DWORD VrSoundGetMasterVolume() { return sSoundState.device ? sSoundState.masterVolume : 0; }

// Blocks the caller until the master volume is 0. The sound lock is not held during the sleeps, so
// the sample thread goes on working.
void VrSoundFadeOut(DWORD milliseconds)
{
    VrSoundState& st = sSoundState;
    MX_CHECK(milliseconds >= 1);
    if (!st.device)
        return;
    const DWORD steps = milliseconds / SOUND_FADE_STEP_MS;
    // A time shorter than one step drops the volume in a single go. From 100 over 30 steps it
    // falls by 3 a time and needs 34 rounds; with more steps than levels it falls by 1 and ends
    // early.
    DWORD step = steps ? st.masterVolume / steps : st.masterVolume;
    step = std::max<DWORD>(step, 1);
    DWORD master = st.masterVolume;
    while (master > 0)
    {
        master = master > step ? master - step : 0;
        Sleep(SOUND_FADE_STEP_MS);
        VrSoundSetMasterVolume(master);
    }
}

void VrSoundSetManualSampleThread(bool manual) { sSoundState.manualThread = manual; }

void VrSoundStartSampleThread()
{
    VrSoundState& st = sSoundState;
    MX_CHECK(!st.thread && !st.stopEvent);
    // A manual-reset event, so the stop signal stays set once given.
    st.stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    MX_CHECK(st.stopEvent);
    st.thread = CreateNamedThread(nullptr, 0, sThreadProc, nullptr, 0, nullptr, "sSampleThreadProc");
    MX_CHECK(st.thread);
}

// Waits for the running pass to finish. The caller must not hold the sound lock, which that pass
// may be waiting for.
void VrSoundStopSampleThread()
{
    VrSoundState& st = sSoundState;
    if (!st.thread)
        return;
    SetEvent(st.stopEvent);
    WaitForSingleObject(st.thread, INFINITE);
    CloseHandle(st.thread);
    CloseHandle(st.stopEvent);
    st.thread = 0;
    st.stopEvent = 0;
}

// One round of upkeep for the music and all listed samples. The caller supplies the tick count, so
// with the thread in manual mode passes can run on a clock of the caller's choosing.
void VrSoundSampleThreadPass(DWORD now)
{
    VrSoundState& st = sSoundState;
    VrSoundLock lock;
    if (!st.lockExists)
        return;
    if (VrSoundIsMusicEnabled() && st.musicVoice && !st.musicVoice->stream)
        VrSoundMusicPlayNext();
    // Nothing in this loop unlinks a node, so the walk stays valid when a sample is stopped.
    for (VrSoundList* n = st.samples; n; n = n->next)
    {
        auto* s = static_cast<SoundSample*>(n->value);
        if (s->fade.active)
            sAdvanceFade(s, now);
        if (s->stream)
        {
            DWORD position = 0;
            // No position means the stream is over. Stopping closes the file, and for the music
            // voice the next pass then starts another track.
            if (!ZFileGetStreamPosition(s->stream, &position, nullptr))
                VrSoundSampleStop(s);
            continue;
        }
        if (s->playing && s->data)
            sServiceRing(s);
    }
}
