// Wave streams: a RIFF/WAVE file of an archive played through a looping sound
// buffer that the CD thread keeps filled chunk by chunk. The thread calls
// ZCdUpdateStream each round and ZCdDeliverStreamChunk for each chunk it read.
#include <algorithm>
#include <cstring>

#include "base/cd_thread/cd_thread_state.h"
#include "base/memory.h"
#include "base/wave/wave_file.h"
#include "base/zelko.h"
#include "platform/clock.h"
#include "platform/win32/kernel_object.h"

namespace
{
constexpr DWORD kStreamBufferCaps = 0x80;
constexpr DWORD kStreamStartBytes = 65536;
// A buffer size past this cannot be rounded up to whole chunks in 32 bits.
constexpr DWORD kMaxStreamBuffer = 0x40000000;

// Derives the bytes heard from how far the play cursor lies behind the end of the written data in
// the ring. With bufferSize 131072, written 163840 and play 98304, w is 32768 and d is -65536, so
// 65536 bytes are still unheard and played is 98304. A d of 0 counts as a full buffer unheard.
void sUpdatePlayed(AUDIOSTREAM* st, DWORD play)
{
    const std::int64_t w = st->written % st->bufferSize;
    const std::int64_t d = w - std::int64_t(play);
    std::int64_t played = d >= 1 ? std::int64_t(st->written) - d : std::int64_t(st->written) - d - st->bufferSize;
    played = std::clamp<std::int64_t>(played, 0, st->dataSize);
    st->played = DWORD(played);
}

// Bytes from the write cursor forward to the play cursor. Equal cursors give 0, a full ring;
// adding bufferSize first keeps the unsigned subtraction from wrapping when play is the smaller.
DWORD sRoom(const AUDIOSTREAM* st, DWORD play)
{
    return (play + st->bufferSize - st->writeCursor % st->bufferSize) % st->bufferSize;
}

bool sQueueStreamChunk(AUDIOSTREAM* st, DWORD position, DWORD bufferOffset, DWORD size, DWORD dueIn)
{
    ZCdRequest* r = ZCdNewRequest(st->file, position, nullptr, nullptr, size, GetTickCount() + dueIn, -2);
    if (!r)
        return false;
    r->soundBuffer = st->buffer;
    r->bufferOffset = bufferOffset;
    r->stream = st;
    // The queued request points at the stream, so it holds a reference that keeps the stream's
    // memory after ZCdStopStream has dropped its own.
    ++st->references;
    r->freeWhenDone = true;
    ZCdAppend(r);
    return true;
}

void sFillSilence(AUDIOSTREAM* st, DWORD offset, DWORD count)
{
    void* first = nullptr;
    void* second = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (st->buffer->Lock(offset, count, &first, &n1, &second, &n2, 0) != DS_OK)
        return;
    if (first)
        std::memset(first, st->silence, n1);
    if (second)
        std::memset(second, st->silence, n2);
    st->buffer->Unlock(first, n1, second, n2);
}

AUDIOSTREAM* sFirstStream(ZFileRecord* file)
{
    for (AUDIOSTREAM* st = ZCdState().streams; st; st = st->next)
        if (st->file == file)
            return st;
    return nullptr;
}

// Under the lock.
void sStopFileStreams(ZFileRecord* file)
{
    // ZCdStopStream unlinks the stream and may free it, so the search starts afresh from the head
    // instead of following next.
    while (AUDIOSTREAM* st = sFirstStream(file))
        ZCdStopStream(st);
    file->streaming = false;
}
} // namespace

void ZCdReleaseStream(AUDIOSTREAM* stream)
{
    // The last reference frees the stream. A buffer given by the caller is not released here, and
    // the file reference taken in ZFileStreamWave is given back before the stream's memory goes.
    if (--stream->references)
        return;
    if (stream->ownsBuffer && stream->buffer)
        stream->buffer->Release();
    ZFileReleaseFile(stream->file);
    ZFREE(stream);
}

void ZCdUnlinkStream(AUDIOSTREAM* stream)
{
    ZCdThreadState& s = ZCdState();
    // The comparisons with the list's ends make a second unlink harmless: with both links cleared
    // the stream is neither head nor tail, so nothing changes.
    if (stream->prev)
        stream->prev->next = stream->next;
    else if (s.streams == stream)
        s.streams = stream->next;
    if (stream->next)
        stream->next->prev = stream->prev;
    else if (s.lastStream == stream)
        s.lastStream = stream->prev;
    stream->prev = stream->next = nullptr;
}

void ZCdStopStream(AUDIOSTREAM* stream)
{
    ZCdThreadState& s = ZCdState();
    // The request being served is dealt with apart from the queue. Clearing its soundBuffer makes
    // ZCdDeliverStreamChunk drop the data instead of writing into a buffer that may be released
    // below.
    if (s.serving && s.serving->soundBuffer == stream->buffer)
        s.serving->soundBuffer = nullptr;
    for (ZCdRequest* r = s.head; r;)
    {
        ZCdRequest* next = r->next;
        if (r->stream == stream || (r->soundBuffer && r->soundBuffer == stream->buffer))
        {
            ZCdUnlink(r);
            ZCdPostSignal(r->event);
            ZCdFreeRequest(r);
        }
        r = next;
    }
    if (stream->buffer)
        stream->buffer->Stop();
    ZCdUnlinkStream(stream);
    // Gives back the reference held since creation; unless requests still hold others, stream is
    // gone after this call.
    ZCdReleaseStream(stream);
}

void ZCdUpdateStream(AUDIOSTREAM* st)
{
    ZFileRecord* file = st->file;
    const DWORD chunk = st->chunk;
    const DWORD dataEnd = st->dataStart + st->dataSize;
    switch (st->state)
    {
    case ZSTREAM_NEW:
    {
        file->position = st->dataStart + st->startOffset;
        const DWORD n = std::min(st->bufferSize, st->dataSize - st->startOffset);
        // One chunk's playing time in milliseconds, which staggers the deadlines: 32768 bytes at
        // 176400 a second give 185, so the first reads are due after 0, 185 and 370. The product
        // needs 64 bits for large chunks.
        const DWORD step = DWORD(std::uint64_t(chunk) * 1000 / st->bytesPerSecond);
        DWORD queued = 0;
        for (DWORD k = 0; queued < n; ++k)
        {
            const DWORD size = std::min(chunk, n - queued);
            if (!sQueueStreamChunk(st, file->position, k * chunk, size, k * step))
                break;
            file->position += size;
            queued += size;
        }
        // The cursor moves by whole chunks even when the last read is short, as the delivery pads
        // that chunk with silence. 100000 queued bytes with a chunk of 32768 round up to 131072,
        // which is 0 in a ring of that size.
        st->writeCursor = DWORD((std::uint64_t(queued) + chunk - 1) / chunk * chunk % st->bufferSize);
        // Updates queue nothing in this state; ZCdDeliverStreamChunk moves the stream on once
        // enough has arrived.
        st->state = ZSTREAM_FILLING;
        return;
    }
    case ZSTREAM_PLAYING:
    {
        if (file->position >= dataEnd)
        {
            if (!st->loop)
            {
                st->state = ZSTREAM_LAST_DATA;
                break;
            }
            file->position = st->dataStart;
            st->written = st->overrun = 0;
        }
        DWORD play = 0;
        st->buffer->GetCurrentPosition(&play, nullptr);
        sUpdatePlayed(st, play);
        // The playing time of the buffer less a margin of two chunks. With a buffer of 131072,
        // chunks of 32768 and 176400 bytes a second, 65536 bytes remain, or 371 ms; a buffer of
        // two chunks gives 0.
        const DWORD due = DWORD(std::uint64_t(st->bufferSize - 2 * std::min(st->bufferSize / 2, chunk)) * 1000 /
                                st->bytesPerSecond);
        // Every chunk of room is queued at once, so a round's wait cannot starve the buffer.
        while (sRoom(st, play) >= chunk)
        {
            if (file->position >= dataEnd)
            {
                if (!st->loop)
                    break;
                file->position = st->dataStart;
                st->written = st->overrun = 0;
            }
            const DWORD size = std::min({chunk, st->bufferSize - st->writeCursor, dataEnd - file->position});
            if (!sQueueStreamChunk(st, file->position, st->writeCursor, size, due))
                break;
            file->position += size;
            st->writeCursor = (st->writeCursor + chunk) % st->bufferSize;
        }
        return;
    }
    case ZSTREAM_LAST_DATA:
        break;
    case ZSTREAM_FILLING:
    case ZSTREAM_ENDED:
    default:
        return;
    }
    // The last data is queued: silence follows it until it has been heard.
    DWORD play = 0;
    st->buffer->GetCurrentPosition(&play, nullptr);
    sUpdatePlayed(st, play);
    if (st->played >= st->dataSize)
    {
        st->buffer->Stop();
        st->state = ZSTREAM_ENDED;
        return;
    }
    if (sRoom(st, play) >= chunk)
    {
        const DWORD n = std::min(chunk, st->bufferSize - st->writeCursor);
        sFillSilence(st, st->writeCursor, n);
        // Silence counts as written so that the write position stays ahead of the play cursor; if
        // the cursor caught up, sUpdatePlayed would take the ring for full of unheard data.
        st->written += n;
        st->overrun += n;
        st->writeCursor = (st->writeCursor + n) % st->bufferSize;
    }
}

void ZCdDeliverStreamChunk(ZCdRequest* r)
{
    AUDIOSTREAM* st = r->stream;
    if (!st || !r->soundBuffer)
        return;
    if (r->done == 0 && r->size != 0)
    {
        r->soundBuffer->Stop();
        st->state = ZSTREAM_ENDED;
        return;
    }
    const DWORD chunk = st->chunk;
    void* first = nullptr;
    void* second = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (r->soundBuffer->Lock(r->bufferOffset, chunk, &first, &n1, &second, &n2, 0) == DS_OK)
    {
        // Offsets are multiples of chunk and the ring is a whole number of chunks, so one unbroken
        // span is expected; for another answer the copy is skipped.
        if (first && n1 == chunk && n2 == 0)
        {
            const DWORD n = std::min(chunk, r->done);
            std::memcpy(first, ZCdState().bounce, n);
            std::memset(static_cast<BYTE*>(first) + n, st->silence, chunk - n);
        }
        r->soundBuffer->Unlock(first, n1, second, n2);
    }
    const DWORD into = r->position - st->dataStart;
    // Includes the silence that pads the chunk: with 100000 data bytes and a chunk of 32768, the
    // chunk at 98304 gives 131072 written and 31072 overrun.
    st->written = into + chunk;
    st->overrun = st->written > st->dataSize ? st->written - st->dataSize : 0;
    // The start mark is the least of three sizes. Without dataSize a short sound, and without
    // bufferSize a stream with a small buffer, could queue all it may and still not reach the
    // mark.
    if (st->state == ZSTREAM_FILLING &&
        std::uint64_t(into) + r->size >= std::min({st->dataSize, kStreamStartBytes, st->bufferSize}))
    {
        r->soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        st->state = ZSTREAM_PLAYING;
    }
}

// --- settings and calls ---

BOOL ZFileSetDirectSound(IDirectSound* directSound)
{
    if (!directSound)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    // Kept without AddRef, so the object must stay alive while streams are created from it.
    ZCdState().directSound = directSound;
    return TRUE;
}

BOOL ZFileStreamWave(HZFILE file, DWORD bufferSize, DWORD flags, DWORD startOffset, LONG volume, LONG pan,
                     IDirectSoundBuffer* buffer)
{
    ZCdThreadState& s = ZCdState();
    if (!file || bufferSize == 0 || bufferSize > kMaxStreamBuffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    IDirectSound* device = nullptr;
    DWORD chunk = 0;
    {
        ZFileLock lock;
        device = s.directSound;
        if (!device)
        {
            SetLastError(ZFILE_ERROR_NO_SOUND_OBJECT);
            return FALSE;
        }
        sStopFileStreams(file);
        const bool looseAllowed = (flags & ZFILE_STREAM_LOOSE_FILE) || (ZFileState().searchFlags & 1);
        if (!file->archive && !looseAllowed)
        {
            SetLastError(ZFILE_ERROR_STREAM_NEEDS_ARCHIVE);
            return FALSE;
        }
        if (ZelkoGetOption(ZELKO_OPTION_STREAM_CHUNK) == 0)
        {
            const std::uint32_t fallback = ZELKO_DEFAULT_STREAM_CHUNK;
            ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &fallback, 4);
        }
        // The bounce buffer keeps the chunk size it was made with until the streams are all stopped.
        if (!s.bounce)
        {
            const DWORD want = ZelkoGetOption(ZELKO_OPTION_STREAM_CHUNK);
            s.bounce = static_cast<BYTE*>(ZALLOC(want, 0));
            if (!s.bounce)
            {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return FALSE;
            }
            s.bounceSize = want;
        }
        // Taken from the bounce buffer and not from the option, which may have changed since: a
        // chunk must fit the buffer it is copied from.
        chunk = s.bounceSize;
        if (file->archive && file->archive->readMode < ZFILE_READ_STREAMING)
            file->archive->readMode = ZFILE_READ_STREAMING;
    }

    // Whole chunks keep each one in a single piece of the ring, and two are the minimum so that
    // one can be filled while the other plays. With a chunk of 32768, 100000 becomes 131072 and
    // 10000 becomes 65536.
    bufferSize = std::max(DWORD((std::uint64_t(bufferSize) + chunk - 1) / chunk * chunk), 2 * chunk);
    ZWaveInfo wave{};
    if (!ZWaveParse(file, &wave))
    {
        SetLastError(ZFILE_ERROR_INVALID_DATA);
        return FALSE;
    }
    // ZWaveParse fails on empty data, so dataSize is not 0 here.
    startOffset %= wave.dataSize;

    bool owns = false;
    if (!buffer)
    {
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kStreamBufferCaps | (flags & ZFILE_STREAM_BUFFER_CAPS), bufferSize,
                          0, &wave.format};
        if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK || !buffer)
        {
            ZFileLog("%s: no sound buffer for %u channels of %u bits at %u Hz", file->name,
                     unsigned(wave.format.nChannels), unsigned(wave.format.wBitsPerSample),
                     unsigned(wave.format.nSamplesPerSec));
            SetLastError(ZFILE_ERROR_INVALID_DATA);
            return FALSE;
        }
        owns = true;
    }
    // 0 leaves the level alone just as ZFILE_STREAM_KEEP_LEVEL does, so a caller's buffer keeps
    // the volume it came with.
    if (volume != 0 && volume != ZFILE_STREAM_KEEP_LEVEL)
        buffer->SetVolume(volume);
    if (pan != 0 && pan != ZFILE_STREAM_KEEP_LEVEL)
        buffer->SetPan(pan);

    ZFileLock lock;
    auto* st = static_cast<AUDIOSTREAM*>(ZALLOC(sizeof(AUDIOSTREAM), ZMEM_ZERO));
    if (!st || !ZCdStartThreadLocked())
    {
        ZFREE(st);
        if (owns)
            buffer->Release();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    st->file = file;
    ++file->references;
    st->bytesPerSecond = wave.format.nAvgBytesPerSec;
    st->loop = (flags & ZFILE_STREAM_LOOP) != 0;
    st->state = ZSTREAM_NEW;
    st->dataStart = wave.dataStart;
    st->dataSize = wave.dataSize;
    st->startOffset = startOffset;
    st->played = st->written = startOffset;
    st->volume = volume;
    st->pan = pan;
    // No reference is added: a caller's buffer must outlive the stream, while one made above
    // passes to the stream through ownsBuffer.
    st->buffer = buffer;
    st->bufferSize = bufferSize;
    st->ownsBuffer = owns;
    // Eight-bit wave samples are unsigned with their middle at 128; 16-bit ones are signed, with 0
    // as silence.
    st->silence = wave.format.wBitsPerSample == 8 ? 128 : 0;
    st->chunk = chunk;
    st->references = 1;
    st->prev = s.lastStream;
    if (s.lastStream)
        s.lastStream->next = st;
    else
        s.streams = st;
    s.lastStream = st;
    // The first chunk goes to offset 0 of the ring, so play must begin there.
    buffer->SetCurrentPosition(0);
    file->streaming = true;
    ZCdWake();
    return TRUE;
}

BOOL ZFileStopFileStreams(HZFILE file)
{
    if (!file)
        return TRUE;
    ZFileLock lock;
    sStopFileStreams(file);
    return TRUE;
}

BOOL ZFileGetStreamPosition(HZFILE file, DWORD* position, DWORD* length)
{
    if (position)
        *position = 0;
    if (length)
        *length = 0;
    ZFileLock lock;
    AUDIOSTREAM* st = file ? sFirstStream(file) : nullptr;
    if (!st)
    {
        SetLastError(ZFILE_ERROR_NO_STREAM);
        return FALSE;
    }
    if (length)
        *length = st->dataSize;
    // An ended stream stays in the list until it is stopped, so its full length is still reported,
    // though with FALSE.
    if (st->state == ZSTREAM_ENDED)
    {
        if (position)
            *position = st->dataSize;
        SetLastError(ZFILE_ERROR_NO_STREAM);
        return FALSE;
    }
    // In a state below ZSTREAM_PLAYING the position stays 0 and the call still succeeds.
    if (st->state >= ZSTREAM_PLAYING)
    {
        DWORD play = 0;
        st->buffer->GetCurrentPosition(&play, nullptr);
        sUpdatePlayed(st, play);
        if (position)
            *position = st->played;
    }
    return TRUE;
}

// Reports the file's first stream in the list; written includes padding and silence, so it can
// exceed the data size. On false the outputs keep their contents.
bool ZFileCdStreamInfo(ZFileRecord* file, DWORD* state, DWORD* written)
{
    ZFileLock lock;
    AUDIOSTREAM* st = sFirstStream(file);
    if (!st)
        return false;
    *state = st->state;
    *written = st->written;
    return true;
}
