// The CD thread: one worker that serves queued reads and keeps audio streams
// filled. The file-unit lock guards the queue, the streams and the settings;
// the thread reads files outside it and signals events after leaving it.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/cd_thread_internal.h"
#include "base/crc32.h"
#include "base/wave_file.h"
#include "base/error.h"
#include "base/memory.h"
#include "base/zelko.h"
#include "platform/clock.h"
#include "platform/kernel_object.h"
#include "platform/thread.h"

// Reads are cut into chunk requests on one queue; the worker picks one under the lock, reads it
// outside, then delivers it and wakes whoever waits. Audio streams feed the same queue: each
// round, the worker looks at every stream and queues the chunks its sound buffer has room for. A
// stream goes from NEW to FILLING once its first chunks are queued, to PLAYING when enough has
// arrived, to LAST_DATA when a non-looping stream has nothing left to queue, and to ENDED when the
// data has been heard or a read fails. References held by requests keep files and streams alive
// while the lock is released.
enum ZStreamState : DWORD
{
    ZSTREAM_NEW = 0,
    ZSTREAM_FILLING = 1,
    ZSTREAM_PLAYING = 2,
    ZSTREAM_LAST_DATA = 3,
    ZSTREAM_ENDED = 4,
};

// One playing file. The stream list holds one reference and each queued or served chunk another,
// so a stream taken off the list survives until the worker has finished with its chunk.
struct AUDIOSTREAM
{
    AUDIOSTREAM* prev;
    AUDIOSTREAM* next;
    ZFileRecord* file; // reference held; its position is the stream's read position
    // Offset in the sound buffer where the next chunk goes. It moves when a chunk is queued, not
    // when its bytes arrive.
    DWORD writeCursor;
    DWORD bytesPerSecond;
    bool loop;
    DWORD state;
    DWORD overrun;
    DWORD dataStart;
    DWORD dataSize;
    DWORD startOffset;
    // Bytes of wave data already heard, derived from the play cursor by sUpdatePlayed and kept
    // within 0 and dataSize.
    DWORD played;
    // End, counted from the start of the wave data, of what has been delivered to the buffer.
    // Padding and silence count too, so it can pass dataSize.
    DWORD written;
    LONG volume;
    LONG pan;
    IDirectSoundBuffer* buffer;
    DWORD bufferSize;
    // True only when ZFileStreamWave created the buffer; a caller's buffer is stopped but not
    // released.
    bool ownsBuffer;
    BYTE silence;
    DWORD chunk;
    DWORD references;
};

namespace
{
constexpr DWORD kIdleWaitMs = 250;
constexpr DWORD kStreamLooksPerChunk = 4;
constexpr DWORD kStopWaitMs = 1000;
constexpr DWORD kDrainStepMs = 10;
constexpr DWORD kStreamBufferCaps = 0x80;
// Playback starts once this much data is in the buffer, or less when the data or the buffer is
// shorter.
constexpr DWORD kStreamStartBytes = 65536;
// A buffer size past this cannot be rounded up to whole chunks in 32 bits.
constexpr DWORD kMaxStreamBuffer = 0x40000000;

// An event to be set by the worker at the start of its next round, on behalf of a request taken
// out of the queue.
struct ZCdSignal
{
    ZCdSignal* next;
    HANDLE event;
};

// Everything the worker shares with callers. All of it is guarded by the file-unit lock except
// stop, which is atomic because the worker polls it outside the lock.
struct ZCdThreadState
{
    DWORD blockSize = ZFILE_CD_DEFAULT_BLOCK_SIZE;
    DWORD readRate = 0;
    bool seekOrdering = true;
    // The worker reads stream chunks into this one buffer outside the lock, so it may be freed
    // only when no request is being served.
    BYTE* bounce = nullptr;
    DWORD bounceSize = 0;
    IDirectSound* directSound = nullptr;
    HANDLE wake = 0;
    HANDLE thread = 0;
    ZCdRequest* head = nullptr;
    ZCdRequest* tail = nullptr;
    // The request the worker has taken off the queue and is still working on. Code that cancels or
    // drains must look here as well as at the queue.
    ZCdRequest* serving = nullptr;
    // Consumed with exchange(false), so one stop request ends the worker once and does not linger.
    std::atomic<bool> stop{false};
    // Set while ZFileStopCdThread drains: streams then queue no new chunks and background reads
    // are not paced.
    bool shuttingDown = false;
    ZCdSignal* signals = nullptr;
    AUDIOSTREAM* streams = nullptr;
    AUDIOSTREAM* lastStream = nullptr;
    DWORD lastSeekKey = 0;
    const ZArchiveRecord* lastArchive = nullptr;
};

constinit ZCdThreadState sCdState{};

// Milliseconds until the deadline, negative once it has passed. The signed difference stays right
// when the tick count wraps: deadline 0x00000010 and now 0xFFFFFFF0 give 32.
LONG sDue(DWORD deadline, DWORD now) { return static_cast<LONG>(deadline - now); }

void sAppend(ZCdRequest* r)
{
    ZCdThreadState& s = sCdState;
    r->prev = s.tail;
    r->next = nullptr;
    if (s.tail)
        s.tail->next = r;
    else
        s.head = r;
    s.tail = r;
}

// Call under the lock. The head and tail tests make unlinking a request that is not in the queue
// harmless, since its links are null and neither end points to it.
void sUnlink(ZCdRequest* r)
{
    ZCdThreadState& s = sCdState;
    if (r->prev)
        r->prev->next = r->next;
    else if (s.head == r)
        s.head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else if (s.tail == r)
        s.tail = r->prev;
    r->prev = r->next = nullptr;
}

void sReleaseStream(AUDIOSTREAM* stream);

// Drops what the request holds: a stream reference, if any, and a file reference. It must be off
// the queue first, and its event is not signalled here, so callers read or post the event before
// calling.
void sFreeRequest(ZCdRequest* r)
{
    if (r->stream)
        sReleaseStream(r->stream);
    if (r->file)
        ZFileReleaseFile(r->file);
    ZFREE(r);
}

// The event is left for the worker rather than set at once. The worker sets it between requests,
// so a chunk of the same read that is being served can no longer write to the waiter's buffer or
// tally when the waiter wakes. Call under the lock, then wake the worker.
void sPostSignal(HANDLE event)
{
    if (!event)
        return;
    auto* signal = static_cast<ZCdSignal*>(ZALLOC(sizeof(ZCdSignal), ZMEM_ZERO));
    if (!signal)
    {
        // Better early than never: no waiter may hang on a cancelled read.
        SetEvent(event);
        return;
    }
    signal->event = event;
    signal->next = sCdState.signals;
    sCdState.signals = signal;
}

DWORD sThreadProc(void*);

// Under the lock.
bool sStartThread()
{
    ZCdThreadState& s = sCdState;
    if (s.thread)
        return true;
    // The wake event must exist before the thread that waits on it. It resets itself after
    // releasing one wait, and it is kept if creating the thread fails, for the next try.
    if (!s.wake)
        s.wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!s.wake)
        return false;
    // Cleared before the thread is created, because the thread tests it first and would leave at
    // once on an old request to stop.
    s.stop = false;
    s.thread = CreateNamedThread(nullptr, 0, sThreadProc, nullptr, 0, nullptr, "CdThreadProc");
    return s.thread != 0;
}

void sWake()
{
    if (sCdState.wake)
        SetEvent(sCdState.wake);
}

// A sort key for seek order, not an exact disk offset. Within an archived file it grows by half
// the position: a block at 1000000 and position 65536 give 1032768, so later chunks still sort
// after earlier ones.
DWORD sSeekKey(const ZFileRecord* file, DWORD position)
{
    if (file->archive && file->block)
        return file->block->offset + position / 2;
    return position;
}

// Builds a request without queuing it and takes a file reference, which sFreeRequest gives back.
// On a failed allocation it returns null and holds nothing.
ZCdRequest* sNewRequest(ZFileRecord* file, DWORD position, BYTE* destination, const void* key, DWORD size,
                        DWORD deadline, LONG priority)
{
    auto* r = static_cast<ZCdRequest*>(ZALLOC(sizeof(ZCdRequest), ZMEM_ZERO));
    if (!r)
        return nullptr;
    ++file->references;
    r->file = file;
    r->position = position;
    r->seekKey = sSeekKey(file, position);
    r->destination = destination;
    r->key = key;
    r->size = size;
    r->deadline = deadline;
    r->priority = priority;
    return r;
}

// --- streams ---

void sReleaseStream(AUDIOSTREAM* stream)
{
    if (--stream->references)
        return;
    // Only the last reference gets here, so no queued or served chunk can still need the buffer.
    if (stream->ownsBuffer && stream->buffer)
        stream->buffer->Release();
    ZFileReleaseFile(stream->file);
    ZFREE(stream);
}

void sUnlinkStream(AUDIOSTREAM* stream)
{
    ZCdThreadState& s = sCdState;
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

// Removes the stream from every request and from the list, and drops the list's reference. Under the lock.
void sStopStream(AUDIOSTREAM* stream)
{
    ZCdThreadState& s = sCdState;
    // The chunk being served cannot be pulled back. With its sound buffer cleared,
    // sDeliverStreamChunk drops the bytes when the read returns, and the chunk's own reference
    // keeps the stream valid until then.
    if (s.serving && s.serving->soundBuffer == stream->buffer)
        s.serving->soundBuffer = nullptr;
    for (ZCdRequest* r = s.head; r;)
    {
        ZCdRequest* next = r->next;
        if (r->stream == stream || (r->soundBuffer && r->soundBuffer == stream->buffer))
        {
            sUnlink(r);
            sPostSignal(r->event);
            sFreeRequest(r);
        }
        r = next;
    }
    if (stream->buffer)
        stream->buffer->Stop();
    sUnlinkStream(stream);
    sReleaseStream(stream);
}

// Works out how much has been heard from how far the play cursor is behind the end of the
// delivered data. With a 65536-byte buffer and written 81920 that end is at 16384: a cursor at
// 10000 is 6384 behind, so 75536 is heard; a cursor at 40000 is still on the previous pass, so
// 40000 is heard. A cursor exactly at the end counts as a whole buffer behind.
void sUpdatePlayed(AUDIOSTREAM* st, DWORD play)
{
    const std::int64_t w = st->written % st->bufferSize;
    const std::int64_t d = w - std::int64_t(play);
    std::int64_t played = d >= 1 ? std::int64_t(st->written) - d : std::int64_t(st->written) - d - st->bufferSize;
    played = std::clamp<std::int64_t>(played, 0, st->dataSize);
    st->played = DWORD(played);
}

// Bytes from the write cursor forward to the play cursor, round the ring. With a 65536-byte
// buffer, play 10000 and write 16384 give 59152. Equal cursors give 0, so the buffer then counts
// as full.
DWORD sRoom(const AUDIOSTREAM* st, DWORD play)
{
    return (play + st->bufferSize - st->writeCursor % st->bufferSize) % st->bufferSize;
}

bool sQueueStreamChunk(AUDIOSTREAM* st, DWORD position, DWORD bufferOffset, DWORD size, DWORD dueIn)
{
    // The negative priority keeps a chunk out of the class for raised reads: it is background work
    // until its deadline is near, and then goes before everything else.
    ZCdRequest* r = sNewRequest(st->file, position, nullptr, nullptr, size, GetTickCount() + dueIn, -2);
    if (!r)
        return false;
    r->soundBuffer = st->buffer;
    r->bufferOffset = bufferOffset;
    r->stream = st;
    ++st->references;
    r->freeWhenDone = true;
    sAppend(r);
    return true;
}

// Locking may return two pieces when the range wraps past the buffer's end, so both are filled. On
// a failed lock the old sound stays.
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

// One look at a stream, made under the lock in each worker round. It only queues reads and writes
// silence; sDeliverStreamChunk puts the data in and moves FILLING to PLAYING.
void sUpdateStream(AUDIOSTREAM* st)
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
        // The playing time of one chunk spaces the deadlines. A 16384-byte chunk at 176400 bytes
        // per second lasts 92 ms, so the first chunks are due after 0, 92 and 184 ms and are
        // wanted in playing order.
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
        // Rounded up to a whole chunk, since a short last chunk is padded with silence on
        // delivery. With 16384-byte chunks, 40000 queued bytes put the cursor at 49152; a full
        // 65536-byte buffer puts it back at 0.
        st->writeCursor = DWORD((std::uint64_t(queued) + chunk - 1) / chunk * chunk % st->bufferSize);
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
        // The deadline is the buffer's playing time less two chunks of margin. For a 65536-byte
        // buffer, 16384-byte chunks and 176400 bytes per second that is 185 ms; a buffer of just
        // two chunks gives 0, so its chunks are due at once.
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
            // The piece may be short at the end of the data, yet the cursor below moves a whole
            // chunk because delivery pads the rest. This keeps the cursor on chunk boundaries, so
            // no delivery has to wrap round the buffer.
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
    // Played can reach dataSize only because silence keeps advancing written after the data has
    // run out. Stopping here also keeps the looping buffer from playing old sound again.
    if (st->played >= st->dataSize)
    {
        st->buffer->Stop();
        st->state = ZSTREAM_ENDED;
        return;
    }
    if (sRoom(st, play) >= chunk)
    {
        // At most one chunk of silence is written per look, stopping at the buffer's end; the next
        // look goes on from there.
        const DWORD n = std::min(chunk, st->bufferSize - st->writeCursor);
        sFillSilence(st, st->writeCursor, n);
        st->written += n;
        st->overrun += n;
        st->writeCursor = (st->writeCursor + n) % st->bufferSize;
    }
}

// Copies a stream request's bytes from the bounce buffer into its chunk of the sound buffer. Under the lock.
void sDeliverStreamChunk(ZCdRequest* r)
{
    AUDIOSTREAM* st = r->stream;
    // No sound buffer means the stream was stopped while this chunk was being read.
    if (!st || !r->soundBuffer)
        return;
    // A read that brought nothing ends the whole stream. A partial read goes on, with silence in
    // place of the missing bytes.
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
        if (first && n1 == chunk && n2 == 0)
        {
            const DWORD n = std::min(chunk, r->done);
            std::memcpy(first, sCdState.bounce, n);
            std::memset(static_cast<BYTE*>(first) + n, st->silence, chunk - n);
        }
        r->soundBuffer->Unlock(first, n1, second, n2);
    }
    // Counted from the chunk's place in the wave data rather than added up, so after a loop the
    // count starts low again. A short last chunk counts in full because its padding was written
    // too.
    const DWORD into = r->position - st->dataStart;
    st->written = into + chunk;
    st->overrun = st->written > st->dataSize ? st->written - st->dataSize : 0;
    // For 40000 bytes of data in 16384-byte chunks, the third chunk starts at 32768 with size
    // 7232; that reaches 40000, so playback begins. The buffer loops because the worker keeps
    // refilling it behind the play cursor.
    if (st->state == ZSTREAM_FILLING &&
        std::uint64_t(into) + r->size >= std::min({st->dataSize, kStreamStartBytes, st->bufferSize}))
    {
        r->soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        st->state = ZSTREAM_PLAYING;
    }
}

// --- the thread ---

void sRead(ZCdRequest* r)
{
    // Runs outside the lock. The request's own reference keeps the file open meanwhile.
    ZFileRecord* file = r->file;
    BYTE* into = r->stream ? sCdState.bounce : r->destination;
    const DWORD size = r->stream ? std::min(r->size, sCdState.bounceSize) : r->size;
    // Without a target nothing is read. For a stream chunk, done = 0 then makes
    // sDeliverStreamChunk end the stream.
    if (!into)
    {
        r->done = 0;
        return;
    }
    if (file->archive)
    {
        // The archive's sector cache belongs to readers under the lock; this read has its own sector.
        BYTE* scratch = static_cast<BYTE*>(ZALLOC(file->archive->sectorSize, 0));
        r->done = scratch ? ZFileReadThroughCache(file, r->position, into, size, scratch) : 0;
        ZFREE(scratch);
        ZFileCrcFinishIfDone(file);
    }
    else
    {
        DWORD got = 0;
        ZFileDiskRead(file->os, r->position, into, size, file->name, &got);
        r->done = got;
    }
}

// Each round sets the posted events, looks at the streams and chooses a request under the lock,
// then reads it, delivers it, runs its completion and signals its event. stop is tested at entry,
// after each wait and after each request, so a read in progress is always finished first.
DWORD sThreadProc(void*)
{
    ZCdThreadState& s = sCdState;
    if (s.stop.exchange(false))
        return 0;
    DWORD last = GetTickCount();
    for (;;)
    {
        ZCdRequest* chosen = nullptr;
        DWORD wait = 0;
        DWORD now = 0;
        {
            ZFileLock lock;
            // Taken under the lock, so no queued request is younger than now: a deadline 0x7FFFFFFF ms
            // ahead would otherwise wrap into the past.
            now = GetTickCount();
            // A stop drains the queue at full speed: pacing only spreads background work.
            const DWORD pace =
                s.readRate && !s.shuttingDown ? DWORD(std::uint64_t(s.blockSize) * 1000 / s.readRate) : 0;
            while (ZCdSignal* signal = s.signals)
            {
                s.signals = signal->next;
                SetEvent(signal->event);
                ZFREE(signal);
            }
            DWORD idle = kIdleWaitMs;
            if (!s.shuttingDown)
                for (AUDIOSTREAM* st = s.streams; st; st = st->next)
                {
                    // The wait is shortened to a quarter of a chunk's playing time: 16384 bytes at
                    // 176400 bytes per second last 92 ms, so the worker looks again after 23 ms.
                    sUpdateStream(st);
                    // The play cursor moves a device block at a time; a round must see every move.
                    if (st->state != ZSTREAM_ENDED)
                        idle =
                            std::min(idle, std::max<DWORD>(1, DWORD(std::uint64_t(st->chunk) * 1000 /
                                                                    st->bytesPerSecond / kStreamLooksPerChunk)));
                }
            ZCdClass cls = ZCD_CLASS_NONE;
            ZCdChoiceContext context{now, s.lastSeekKey, s.lastArchive, s.seekOrdering};
            chosen = ZFileCdChooseRequest(s.head, context, &cls);
            if (!chosen)
                wait = idle;
            else if (cls == ZCD_CLASS_D && now - last < pace)
            {
                // Only class D is paced, measured from when the last served request was chosen.
                // Blocks of 65536 bytes at a rate of 300000 give a pace of 218 ms, so 50 ms later
                // 168 remain. A wake ends the wait early and the choice is made afresh.
                wait = pace - (now - last);
                chosen = nullptr;
            }
            else
            {
                s.lastSeekKey = chosen->seekKey;
                s.lastArchive = chosen->file->archive;
                // Set in the same locked step that unlinks the request, so a drain never sees it
                // in neither place.
                s.serving = chosen;
                sUnlink(chosen);
            }
        }
        if (!chosen)
        {
            WaitForSingleObject(s.wake, wait);
            if (s.stop.exchange(false))
                return 0;
            continue;
        }

        // Cleared before the read and sampled right after it, so damaged speaks of this request
        // alone. The tally carries it to a caller that waits.
        tZFileReadCorrupt = false;
        sRead(chosen);
        const bool damaged = tZFileReadCorrupt;

        HANDLE event = 0;
        {
            ZFileLock lock;
            if (chosen->stream)
                sDeliverStreamChunk(chosen);
        }
        if (chosen->completion && chosen->completion->function)
        {
            {
                ZFileLock lock;
                ZFileCrcMatches(chosen->file);
            }
            const BYTE* key = static_cast<const BYTE*>(chosen->key);
            // The completion gets the size of the whole read, though it hangs on the last chunk
            // only: the chunk's distance from the start of the buffer plus its own bytes. A last
            // chunk at 65536 that read 1000 bytes reports 66536.
            const DWORD size = key ? DWORD(chosen->destination - key) + chosen->done : chosen->done;
            // Called without the lock, so the function may take it or run long without blocking
            // other file users. Only the worker's queue stands still meanwhile.
            chosen->completion->function(const_cast<void*>(chosen->key), size, chosen->completion);
        }
        {
            ZFileLock lock;
            // Copied out because the request may be freed just below. The event is set last, after
            // the tally is filled: a waiting caller then frees its request and its tally goes out
            // of scope, so the worker must not touch either afterwards.
            event = chosen->event;
            if (chosen->tally)
            {
                chosen->tally->bytes += chosen->done;
                chosen->tally->damaged = chosen->tally->damaged || damaged;
            }
            if (chosen->freeWhenDone)
                sFreeRequest(chosen);
            s.serving = nullptr;
        }
        if (event)
            SetEvent(event);
        last = now;
        if (s.stop.exchange(false))
            return 0;
    }
}

// Finds ended streams too, as they stay in the list until they are stopped.
AUDIOSTREAM* sFirstStream(ZFileRecord* file)
{
    for (AUDIOSTREAM* st = sCdState.streams; st; st = st->next)
        if (st->file == file)
            return st;
    return nullptr;
}

// Under the lock.
void sStopFileStreams(ZFileRecord* file)
{
    while (AUDIOSTREAM* st = sFirstStream(file))
        sStopStream(st);
    file->streaming = false;
}
} // namespace

// --- choosing ---

DWORD ZFileCdSeekDistance(const ZCdRequest* request, const ZCdChoiceContext& context)
{
    // Equal distances for all leave the deadline to decide among requests of equal priority.
    if (!context.seekOrdering)
        return 0;
    const ZArchiveRecord* archive = request->file ? request->file->archive : nullptr;
    if (archive != context.lastArchive)
        return ZFILE_CD_OTHER_ARCHIVE;
    const DWORD sector = archive ? archive->sectorSize : 0;
    // Up to one sector behind the last read still counts as near. With the last key at 100000 and
    // 4096-byte sectors the sweep starts at 95904: key 96000 is 96 away and 200000 is 104096 away,
    // while 5000 gets the far-behind penalty. Loose files have no archive, so their positions are
    // compared as if they lay in one file.
    const DWORD back = context.lastSeekKey > sector ? context.lastSeekKey - sector : 0;
    if (request->seekKey < back)
        return request->seekKey + ZFILE_CD_FAR_BEHIND;
    return request->seekKey - back;
}

// Picks without unlinking. Streams about to run dry come first, then reads of positive priority,
// then other reads that are due, then the rest by priority, seek distance and deadline. The
// comparisons are strict, so on a full tie the request queued first wins.
ZCdRequest* ZFileCdChooseRequest(ZCdRequest* head, const ZCdChoiceContext& context, ZCdClass* chosenClass)
{
    ZCdRequest* best = nullptr;
    ZCdClass bestClass = ZCD_CLASS_NONE;
    LONG bestDue = 0;
    DWORD bestDistance = 0;
    for (ZCdRequest* r = head; r; r = r->next)
    {
        // Only the first request of a run of one read may go, so its chunks are served in order.
        if (r->key && r->prev && r->prev->key == r->key)
            continue;
        const LONG due = sDue(r->deadline, context.now);
        ZCdClass cls = ZCD_CLASS_D;
        if (r->stream && due < ZFILE_CD_URGENT_MS)
            cls = ZCD_CLASS_A;
        else if (r->priority > 0)
            cls = ZCD_CLASS_B;
        else if (due < ZFILE_CD_URGENT_MS)
            cls = ZCD_CLASS_C;
        const DWORD distance = cls == ZCD_CLASS_D ? ZFileCdSeekDistance(r, context) : 0;
        bool better = false;
        if (!best || cls < bestClass)
            better = true;
        else if (cls == bestClass)
        {
            if (cls != ZCD_CLASS_D)
                better = due < bestDue;
            else if (r->priority != best->priority)
                better = r->priority > best->priority;
            else if (distance != bestDistance)
                better = distance < bestDistance;
            else
                better = due < bestDue;
        }
        if (better)
        {
            best = r;
            bestClass = cls;
            bestDue = due;
            bestDistance = distance;
        }
    }
    if (chosenClass)
        *chosenClass = bestClass;
    return best;
}

// --- queued reads ---

BOOL ZFileCdQueueRead(ZFileRecord* file, DWORD position, BYTE* destination, DWORD count,
                      ZFILEOVERLAPPED* overlapped, LONG priority, ZFILECOMPLETION* completion, DWORD* got)
{
    // Call with the lock held. A read without overlapped gives up the lock and blocks until
    // served; with overlapped it returns once the chunks are queued, and the event or completion
    // tells of the end.
    ZCdThreadState& s = sCdState;
    *got = 0;
    DWORD chunk = ZFILE_CD_UNBLOCKED_CHUNK;
    if (file->archive && (file->archive->readMode == ZFILE_READ_STREAMING || overlapped))
        chunk = s.blockSize;
    if (!sStartThread())
        return FALSE;
    HANDLE event = overlapped ? overlapped->event : CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped && !event)
        return FALSE;
    const DWORD now = GetTickCount();
    // A waiting caller's chunks are due now and have priority 1. Overlapped ones get the furthest
    // deadline a signed difference can hold, so without a positive priority they remain background
    // work.
    const DWORD deadline = overlapped ? now + 0x7FFFFFFFu : now;
    const LONG requestPriority = overlapped ? priority : 1;
    // Rounded up: 100000 bytes in 32768-byte chunks make 4 pieces, the last of 1696 bytes. The sum
    // is in 64 bits so that a large count cannot overflow.
    const DWORD pieces = DWORD((std::uint64_t(count) + chunk - 1) / chunk);
    ZCdRequest* lastRequest = nullptr;
    ZCdTally tally{};
    for (DWORD i = 0; i < pieces; ++i)
    {
        const DWORD at = i * chunk;
        const DWORD size = std::min(chunk, count - at);
        ZCdRequest* r =
            sNewRequest(file, position + at, destination + at, destination, size, deadline, requestPriority);
        if (!r)
        {
            // Nothing of a partly queued read is left behind to write into the caller's buffer.
            for (ZCdRequest* q = s.head; q;)
            {
                ZCdRequest* next = q->next;
                if (q->key == destination && q->file == file)
                {
                    sUnlink(q);
                    sFreeRequest(q);
                }
                q = next;
            }
            if (!overlapped)
                CloseHandle(event);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        const bool isLast = i + 1 == pieces;
        // The worker frees every request but the last of a waiting read; that one belongs to the
        // caller, who frees it after waking.
        r->freeWhenDone = overlapped || !isLast;
        if (!overlapped)
            r->tally = &tally;
        // Only the last piece carries the event and completion. That is enough because
        // ZFileCdChooseRequest serves the pieces of one read in order.
        if (isLast)
        {
            r->event = event;
            r->completion = completion;
            lastRequest = r;
        }
        sAppend(r);
    }
    sWake();
    if (overlapped)
        return TRUE;

    // The worker needs the lock to serve this read, so every level the caller holds is released
    // for the wait and the same depth is taken back afterwards.
    const DWORD depth = ZFileLockReleaseAll();
    WaitForSingleObject(event, INFINITE);
    ZFileLockReacquire(depth);
    CloseHandle(event);
    // Only bytes that were read count: cancelled requests add nothing, and the run is served in order.
    *got = tally.bytes;
    tZFileReadCorrupt = tZFileReadCorrupt || tally.damaged;
    sFreeRequest(lastRequest);
    return TRUE;
}

bool ZFileCdStartThread()
{
    ZFileLock lock;
    return sStartThread();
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
    sCdState.directSound = directSound;
    return TRUE;
}

BOOL ZFileSetCdReadRate(DWORD bytesPerSecond)
{
    ZFileLock lock;
    sCdState.readRate = bytesPerSecond;
    return TRUE;
}

BOOL ZFileSetCdBlockSize(DWORD size)
{
    // Accepts only powers of two: 4096 & 4095 is 0, while 5000 & 4999 is not.
    if (size == 0 || (size & (size - 1)) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    sCdState.blockSize = size;
    return TRUE;
}

BOOL ZFileSetCdSeekOrdering(BOOL on)
{
    ZFileLock lock;
    sCdState.seekOrdering = on != 0;
    return TRUE;
}

// The key is the destination address the read was queued with. Only chunks still in the queue are
// removed; one being served runs to its end, and the result is FALSE when nothing was queued.
BOOL ZFileCancelCdRequest(const void* key)
{
    if (!key)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    bool removed = false;
    for (ZCdRequest* r = sCdState.head; r;)
    {
        ZCdRequest* next = r->next;
        if (r->key == key)
        {
            sUnlink(r);
            sPostSignal(r->event);
            // A caller waiting on the last request frees it itself.
            if (r->freeWhenDone)
                sFreeRequest(r);
            removed = true;
        }
        r = next;
    }
    // The worker must run a round to set the events posted above.
    if (removed)
        sWake();
    return removed;
}

// Raising a read from background to positive priority also joins its neighbouring chunks into
// larger reads, up to the join limit. The walk goes from head to tail, so a joined request can be
// absorbed by the next one in turn.
BOOL ZFileSetCdRequestPriority(const void* key, LONG priority)
{
    if (!key)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    for (ZCdRequest* r = sCdState.head; r;)
    {
        ZCdRequest* next = r->next;
        if (r->key == key)
        {
            const bool raised = r->priority < 1 && priority > 0;
            r->priority = priority;
            ZCdRequest* before = r->prev;
            // Two chunks join only when they are adjacent in both file and memory, neither has
            // begun, and nobody waits on the earlier one. The later one survives because it may
            // carry the read's event and completion: 32768 bytes at 0 and 32768 at 32768 become
            // 65536 at 0.
            if (raised && before && before->key == key && before->position + before->size == r->position &&
                std::uint64_t(before->size) + r->size <= ZFILE_CD_JOIN_LIMIT && before->freeWhenDone &&
                before->done == 0 && r->done == 0 && !before->stream && !r->stream && !before->event &&
                !before->completion && before->destination + before->size == r->destination)
            {
                r->position = before->position;
                r->seekKey = before->seekKey;
                r->deadline = before->deadline;
                r->destination = before->destination;
                r->size += before->size;
                sUnlink(before);
                sFreeRequest(before);
            }
        }
        r = next;
    }
    if (priority >= 1)
        sWake();
    return TRUE;
}

BOOL ZFileStreamWave(HZFILE file, DWORD bufferSize, DWORD flags, DWORD startOffset, LONG volume, LONG pan,
                     IDirectSoundBuffer* buffer)
{
    ZCdThreadState& s = sCdState;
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
        // A file has one stream at a time through this call; starting a new one ends the old, even
        // if a later step here fails.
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
        // All streams share the bounce buffer, so its size is used rather than the option, which
        // may have changed since.
        chunk = s.bounceSize;
        if (file->archive && file->archive->readMode < ZFILE_READ_STREAMING)
            file->archive->readMode = ZFILE_READ_STREAMING;
    }

    // Rounded up to whole chunks, and at least two, so one can play while the other is filled:
    // 50000 with 16384-byte chunks becomes 65536. A buffer passed in by the caller must have this
    // rounded length, because the cursors wrap at it.
    bufferSize = std::max(DWORD((std::uint64_t(bufferSize) + chunk - 1) / chunk * chunk), 2 * chunk);
    ZWaveInfo wave{};
    if (!ZWaveParse(file, &wave))
    {
        SetLastError(ZFILE_ERROR_INVALID_DATA);
        return FALSE;
    }
    // An offset past the end wraps into the data: 2500 in 1000 bytes starts at 500.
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
    // Zero leaves the level of a caller's buffer as it is, just as the keep value does.
    if (volume != 0 && volume != ZFILE_STREAM_KEEP_LEVEL)
        buffer->SetVolume(volume);
    if (pan != 0 && pan != ZFILE_STREAM_KEEP_LEVEL)
        buffer->SetPan(pan);

    // Taken again after the parsing and buffer creation, which run without it. The stream is
    // filled in and linked under this one lock, so the worker never sees it half built.
    ZFileLock lock;
    auto* st = static_cast<AUDIOSTREAM*>(ZALLOC(sizeof(AUDIOSTREAM), ZMEM_ZERO));
    if (!st || !sStartThread())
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
    st->buffer = buffer;
    st->bufferSize = bufferSize;
    st->ownsBuffer = owns;
    // Eight-bit wave samples are unsigned, with silence at the midpoint; 16-bit samples are
    // signed, with silence at 0.
    st->silence = wave.format.wBitsPerSample == 8 ? 128 : 0;
    st->chunk = chunk;
    st->references = 1;
    st->prev = s.lastStream;
    if (s.lastStream)
        s.lastStream->next = st;
    else
        s.streams = st;
    s.lastStream = st;
    // The first chunk is queued for buffer offset 0, so playback has to begin there.
    buffer->SetCurrentPosition(0);
    file->streaming = true;
    sWake();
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
    // An ended stream still reports its full length and position, but returns FALSE so that
    // callers polling it see the end.
    if (st->state == ZSTREAM_ENDED)
    {
        if (position)
            *position = st->dataSize;
        SetLastError(ZFILE_ERROR_NO_STREAM);
        return FALSE;
    }
    // Before playback starts the position stays 0 and the call still succeeds.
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

// Drains the queue and stops all streams, but leaves the thread running for later reads. Don't
// call it with the lock held: the worker needs the lock to empty the queue, and this loop would
// wait for it forever.
BOOL ZFileStopCdThread()
{
    ZCdThreadState& s = sCdState;
    {
        ZFileLock lock;
        s.shuttingDown = true;
    }
    sWake();
    for (;;)
    {
        {
            ZFileLock lock;
            // Without a thread nothing would ever drain the queue.
            if ((!s.head && !s.serving) || !s.thread)
                break;
        }
        Sleep(kDrainStepMs);
    }
    ZFileLock lock;
    while (s.streams)
        sStopStream(s.streams);
    for (ZFileRecord* f = ZFileState().files; f; f = f->next)
        f->streaming = false;
    s.directSound = nullptr;
    // Tested again because the lock was released after the drain loop, and a request taken since
    // then could be using the bounce buffer.
    if (!s.serving)
    {
        ZFREE(s.bounce);
        s.bounce = nullptr;
        s.bounceSize = 0;
    }
    s.shuttingDown = false;
    return TRUE;
}

// Drains first and ends the thread second, so that reads already queued are normally completed.
// What is left after that is released by hand, because no worker remains to do it.
void ZFileCdDestroy()
{
    ZCdThreadState& s = sCdState;
    ZFileStopCdThread();
    if (s.thread)
    {
        s.stop = true;
        sWake();
        WaitForSingleObject(s.thread, kStopWaitMs);
        CloseHandle(s.thread);
        s.thread = 0;
    }
    if (s.wake)
    {
        CloseHandle(s.wake);
        s.wake = 0;
    }
    ZFileLock lock;
    // A caller that waits for its last request frees that one itself once woken.
    if (s.serving)
    {
        HANDLE event = s.serving->event;
        if (s.serving->freeWhenDone)
            sFreeRequest(s.serving);
        s.serving = nullptr;
        sPostSignal(event);
    }
    // Requests remain here when there was no thread to drain them. Their events are posted and
    // then set by the loop below, so no caller is left waiting.
    while (ZCdRequest* r = s.head)
    {
        sUnlink(r);
        sPostSignal(r->event);
        if (r->freeWhenDone)
            sFreeRequest(r);
    }
    while (ZCdSignal* signal = s.signals)
    {
        s.signals = signal->next;
        SetEvent(signal->event);
        ZFREE(signal);
    }
    while (AUDIOSTREAM* st = s.streams)
    {
        // ZFileStopCdThread has already stopped the streams it found, so one still listed here was
        // started during the teardown.
        ZErrReportLeak("AUDIOSTREAM");
        sUnlinkStream(st);
        sReleaseStream(st);
    }
    ZFREE(s.bounce);
    s.bounce = nullptr;
    s.bounceSize = 0;
    s.lastArchive = nullptr;
    s.lastSeekKey = 0;
}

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
