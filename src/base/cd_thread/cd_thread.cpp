// The CD thread: one worker that serves queued reads and keeps audio streams
// filled (the streams themselves are base/wave/wave_stream.cpp). The file-unit lock guards
// the queue, the streams and the settings; the thread reads files outside it and
// signals events after leaving it.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/cd_thread/cd_thread_state.h"
#include "base/crc32.h"
#include "base/error.h"
#include "base/memory.h"
#include "platform/clock.h"
#include "platform/win32/kernel_object.h"
#include "platform/thread.h"

namespace
{
// Longest sleep of a round that finds nothing to read; setting the wake event cuts it short.
constexpr DWORD kIdleWaitMs = 250;
constexpr DWORD kStreamLooksPerChunk = 4;
constexpr DWORD kStopWaitMs = 1000;
constexpr DWORD kDrainStepMs = 10;

constinit ZCdThreadState sCdState{};

// The signed difference survives the tick counter's wrap: deadline 0x10 seen at now 0xFFFFFFF0
// gives 32 ms to go, and a negative result means overdue. It holds only while the two lie less
// than 2^31 ms apart.
LONG sDue(DWORD deadline, DWORD now) { return static_cast<LONG>(deadline - now); }

DWORD sThreadProc(void*);

// The key only orders requests by place; the read itself uses position. Inside an archive it is an
// estimate, the file's block offset plus half the position: position 100000 in a file at offset
// 5000000 gives 5050000.
DWORD sSeekKey(const ZFileRecord* file, DWORD position)
{
    if (file->archive && file->block)
        return file->block->offset + position / 2;
    return position;
}

// --- the thread ---

void sRead(ZCdRequest* r)
{
    ZFileRecord* file = r->file;
    // Stream reads share one bounce buffer, filled here without the lock. The thread delivers the
    // chunk before it takes another request, so the next read cannot overwrite it first.
    BYTE* into = r->stream ? sCdState.bounce : r->destination;
    const DWORD size = r->stream ? std::min(r->size, sCdState.bounceSize) : r->size;
    if (!into)
    {
        // A request without a buffer still runs through the normal finish with zero bytes, so its
        // event is set and its owner is not left waiting.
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

DWORD sThreadProc(void*)
{
    ZCdThreadState& s = sCdState;
    // The exchange clears the flag as it reads it, so one stop request ends one thread.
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
            // Events of cancelled requests are set here, between reads. A piece of the same read
            // that was already being served has then finished writing, so the waiter may reuse its
            // buffer.
            while (ZCdSignal* signal = s.signals)
            {
                s.signals = signal->next;
                SetEvent(signal->event);
                ZFREE(signal);
            }
            // Streams shorten the sleep to a quarter of a chunk's playing time: 44100 bytes at
            // 176400 bytes per second last 250 ms, so the round sleeps 62 ms. The floor of 1 ms
            // keeps a tiny chunk from turning the wait into a spin.
            DWORD idle = kIdleWaitMs;
            if (!s.shuttingDown)
                for (AUDIOSTREAM* st = s.streams; st; st = st->next)
                {
                    ZCdUpdateStream(st);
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
                // Only class D is paced. With 65536-byte blocks and a rate of 300000 bytes per
                // second the pace is 218 ms, so a round 50 ms after the last read waits 168 ms.
                // The request stays queued, and the next round chooses afresh, so more urgent work
                // can overtake it.
                wait = pace - (now - last);
                chosen = nullptr;
            }
            else
            {
                s.lastSeekKey = chosen->seekKey;
                s.lastArchive = chosen->file->archive;
                // Marked as served and unlinked under one hold of the lock. ZFileStopCdThread
                // checks the queue and this pointer together and must not find both empty while a
                // read is about to start.
                s.serving = chosen;
                ZCdUnlink(chosen);
            }
        }
        if (!chosen)
        {
            // A wake that comes before this wait is not lost, because the event stays set until a
            // wait consumes it.
            WaitForSingleObject(s.wake, wait);
            if (s.stop.exchange(false))
                return 0;
            continue;
        }

        // Cleared first so that the flag afterwards speaks for this read alone.
        tZFileReadCorrupt = false;
        sRead(chosen);
        const bool damaged = tZFileReadCorrupt;

        HANDLE event = 0;
        {
            ZFileLock lock;
            if (chosen->stream)
                ZCdDeliverStreamChunk(chosen);
        }
        // The callback runs outside the lock, before the event is set and before the request is
        // freed. While it runs, the thread serves no other read.
        if (chosen->completion && chosen->completion->function)
        {
            {
                ZFileLock lock;
                ZFileCrcMatches(chosen->file);
            }
            const BYTE* key = static_cast<const BYTE*>(chosen->key);
            // The completion sits on the last piece, so the size reaches back to the start of the
            // buffer: a last piece of 10000 bytes that begins 131072 bytes in reports 141072.
            const DWORD size = key ? DWORD(chosen->destination - key) + chosen->done : chosen->done;
            chosen->completion->function(const_cast<void*>(chosen->key), size, chosen->completion);
        }
        {
            ZFileLock lock;
            // Copied out because the request may be freed just below. One that is not freed here
            // belongs to its waiting caller, who frees it once the event is set.
            event = chosen->event;
            if (chosen->tally)
            {
                chosen->tally->bytes += chosen->done;
                chosen->tally->damaged = chosen->tally->damaged || damaged;
            }
            if (chosen->freeWhenDone)
                ZCdFreeRequest(chosen);
            s.serving = nullptr;
        }
        if (event)
            SetEvent(event);
        // Pacing counts from the start of the round, so the time spent reading is part of the
        // interval and not added to it.
        last = now;
        if (s.stop.exchange(false))
            return 0;
    }
}
} // namespace

ZCdThreadState& ZCdState() { return sCdState; }

// The caller holds the lock. Pieces of one read must be appended back to back, in order:
// ZFileCdChooseRequest recognises a run by comparing a request's key with that of its direct
// predecessor.
void ZCdAppend(ZCdRequest* r)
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

// Clearing the links at the end makes a second call on the same request change nothing, since it
// has no neighbours and is neither head nor tail.
void ZCdUnlink(ZCdRequest* r)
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

// Gives back the file reference taken by ZCdNewRequest and the stream, if there is one. It does
// not touch the queue, so the request must be unlinked first, and its event must be read before
// this call.
void ZCdFreeRequest(ZCdRequest* r)
{
    if (r->stream)
        ZCdReleaseStream(r->stream);
    if (r->file)
        ZFileReleaseFile(r->file);
    ZFREE(r);
}

// Hands the event to the thread, which sets it at the start of its next round. The caller holds
// the lock and wakes the thread if the signal should not wait for the current sleep to end.
void ZCdPostSignal(HANDLE event)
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

// Called under the lock; does nothing if the thread exists. The wake event is auto-reset and is
// created first because the thread waits on it. If thread creation fails, the event is kept for
// the next attempt.
bool ZCdStartThreadLocked()
{
    ZCdThreadState& s = sCdState;
    if (s.thread)
        return true;
    if (!s.wake)
        s.wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!s.wake)
        return false;
    // A stop request that no thread consumed would otherwise end the new thread at once.
    s.stop = false;
    s.thread = CreateNamedThread(nullptr, 0, sThreadProc, nullptr, 0, nullptr, "CdThreadProc");
    return s.thread != 0;
}

void ZCdWake()
{
    if (sCdState.wake)
        SetEvent(sCdState.wake);
}

// Takes one reference on the file, so the caller holds the lock and must either queue the request
// or free it. The zeroed memory leaves event, completion, tally, stream and freeWhenDone empty for
// the caller to fill in.
ZCdRequest* ZCdNewRequest(ZFileRecord* file, DWORD position, BYTE* destination, const void* key, DWORD size,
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

// --- choosing ---

DWORD ZFileCdSeekDistance(const ZCdRequest* request, const ZCdChoiceContext& context)
{
    // Equal distances make the choice fall through to the deadline and then to queue order.
    if (!context.seekOrdering)
        return 0;
    const ZArchiveRecord* archive = request->file ? request->file->archive : nullptr;
    if (archive != context.lastArchive)
        return ZFILE_CD_OTHER_ARCHIVE;
    const DWORD sector = archive ? archive->sectorSize : 0;
    // One sector of slack lets a read just behind the last one still count as ahead. With last key
    // 100000 and sector 4096, back is 95904: key 96000 has distance 96, key 200000 has 104096, and
    // key 50000 goes behind with the far-behind offset added. Requests behind are ranked lowest
    // key first, so the next sweep starts at the low end.
    const DWORD back = context.lastSeekKey > sector ? context.lastSeekKey - sector : 0;
    if (request->seekKey < back)
        return request->seekKey + ZFILE_CD_FAR_BEHIND;
    return request->seekKey - back;
}

// Makes one pass without changing the queue. A lower class wins: urgent stream reads, then raised
// priority, then other urgent reads, then background work. Classes A to C go by earliest deadline;
// class D goes by priority, distance and deadline. The comparisons are strict, so a full tie keeps
// the request queued first.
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
    ZCdThreadState& s = sCdState;
    *got = 0;
    DWORD chunk = ZFILE_CD_UNBLOCKED_CHUNK;
    // Splitting a read lets more urgent requests be served between its pieces.
    if (file->archive && (file->archive->readMode == ZFILE_READ_STREAMING || overlapped))
        chunk = s.blockSize;
    if (!ZCdStartThreadLocked())
        return FALSE;
    HANDLE event = overlapped ? overlapped->event : CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped && !event)
        return FALSE;
    const DWORD now = GetTickCount();
    // A blocking read is due at once and gets priority 1, which puts it in class B whatever
    // priority was passed. An overlapped read is due about 24.8 days ahead, so with priority 0 it
    // starts as background work.
    const DWORD deadline = overlapped ? now + 0x7FFFFFFFu : now;
    const LONG requestPriority = overlapped ? priority : 1;
    // Rounds up: 150000 bytes in chunks of 65536 make three pieces, the last of 18928 bytes. The
    // 64-bit sum keeps a count near 4 GB from wrapping.
    const DWORD pieces = DWORD((std::uint64_t(count) + chunk - 1) / chunk);
    ZCdRequest* lastRequest = nullptr;
    // The pieces of a blocking read point at this stack variable, so the call must not return
    // while one is still queued or being read. The event sits on the last piece, which is served
    // last.
    ZCdTally tally{};
    for (DWORD i = 0; i < pieces; ++i)
    {
        const DWORD at = i * chunk;
        const DWORD size = std::min(chunk, count - at);
        ZCdRequest* r =
            ZCdNewRequest(file, position + at, destination + at, destination, size, deadline, requestPriority);
        if (!r)
        {
            // Nothing of a partly queued read is left behind to write into the caller's buffer.
            for (ZCdRequest* q = s.head; q;)
            {
                ZCdRequest* next = q->next;
                if (q->key == destination && q->file == file)
                {
                    ZCdUnlink(q);
                    ZCdFreeRequest(q);
                }
                q = next;
            }
            if (!overlapped)
                CloseHandle(event);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        const bool isLast = i + 1 == pieces;
        // The last piece of a blocking read stays with this call, which frees it after the wait;
        // the thread frees the others.
        r->freeWhenDone = overlapped || !isLast;
        if (!overlapped)
            r->tally = &tally;
        if (isLast)
        {
            r->event = event;
            r->completion = completion;
            lastRequest = r;
        }
        ZCdAppend(r);
    }
    ZCdWake();
    if (overlapped)
        return TRUE;

    // The thread needs the lock to pick and finish requests, so all nested holds must be dropped
    // or the wait would never end. The saved depth restores them afterwards.
    const DWORD depth = ZFileLockReleaseAll();
    WaitForSingleObject(event, INFINITE);
    ZFileLockReacquire(depth);
    CloseHandle(event);
    // Only bytes that were read count: cancelled requests add nothing, and the run is served in order.
    *got = tally.bytes;
    // Carries damage seen on the worker over to the caller's flag, without clearing what an
    // earlier read left there.
    tZFileReadCorrupt = tZFileReadCorrupt || tally.damaged;
    ZCdFreeRequest(lastRequest);
    return TRUE;
}

bool ZFileCdStartThread()
{
    ZFileLock lock;
    return ZCdStartThreadLocked();
}

// --- settings and calls ---

BOOL ZFileSetCdReadRate(DWORD bytesPerSecond)
{
    ZFileLock lock;
    // Zero turns pacing off.
    sCdState.readRate = bytesPerSecond;
    return TRUE;
}

BOOL ZFileSetCdBlockSize(DWORD size)
{
    // A power of two shares no bits with the number below it: 65536 & 65535 is 0, while 48000 &
    // 47999 is not.
    if (size == 0 || (size & (size - 1)) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    // Requests already queued keep their size, but the pace follows the new value from the next
    // round.
    sCdState.blockSize = size;
    return TRUE;
}

BOOL ZFileSetCdSeekOrdering(BOOL on)
{
    ZFileLock lock;
    sCdState.seekOrdering = on != 0;
    return TRUE;
}

// Removes the queued pieces of a read. A piece being served is no longer in the queue, so it runs
// to its end. Returns FALSE if nothing was queued under the key.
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
            ZCdUnlink(r);
            ZCdPostSignal(r->event);
            // A caller waiting on the last request frees it itself.
            if (r->freeWhenDone)
                ZCdFreeRequest(r);
            removed = true;
        }
        r = next;
    }
    if (removed)
        ZCdWake();
    return removed;
}

// Sets the priority on all queued pieces with this key. Raising it from below 1 also joins
// neighbouring pieces up to the limit, so an urgent read takes fewer steps. Succeeds even if no
// request matches.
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
            if (raised && before && before->key == key && before->position + before->size == r->position &&
                std::uint64_t(before->size) + r->size <= ZFILE_CD_JOIN_LIMIT && before->freeWhenDone &&
                before->done == 0 && r->done == 0 && !before->stream && !r->stream && !before->event &&
                !before->completion && before->destination + before->size == r->destination)
            {
                // The later piece absorbs the earlier one because the event, the completion and
                // the caller's ownership sit on the last piece. Two pieces of 65536 bytes at 0 and
                // 65536 become one of 131072 at 0, which the next piece can absorb in turn.
                r->position = before->position;
                r->seekKey = before->seekKey;
                r->deadline = before->deadline;
                r->destination = before->destination;
                r->size += before->size;
                ZCdUnlink(before);
                ZCdFreeRequest(before);
            }
        }
        r = next;
    }
    // Cuts short a pacing wait that began while the request was still background work.
    if (priority >= 1)
        ZCdWake();
    return TRUE;
}

// Drains the queue and stops the streams but leaves the thread running. Call it without the lock,
// which the thread needs in order to drain.
BOOL ZFileStopCdThread()
{
    ZCdThreadState& s = sCdState;
    {
        ZFileLock lock;
        s.shuttingDown = true;
    }
    ZCdWake();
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
        ZCdStopStream(s.streams);
    for (ZFileRecord* f = ZFileState().files; f; f = f->next)
        f->streaming = false;
    s.directSound = nullptr;
    // A read in progress may be writing to the bounce buffer without the lock, so the buffer is
    // kept while a request is being served.
    if (!s.serving)
    {
        ZFREE(s.bounce);
        s.bounce = nullptr;
        s.bounceSize = 0;
    }
    s.shuttingDown = false;
    return TRUE;
}

void ZFileCdDestroy()
{
    ZCdThreadState& s = sCdState;
    ZFileStopCdThread();
    if (s.thread)
    {
        // Set before the wake, because the thread checks the flag right after its wait. The lock
        // is not held here, so that the thread can finish its round.
        s.stop = true;
        ZCdWake();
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
            ZCdFreeRequest(s.serving);
        s.serving = nullptr;
        ZCdPostSignal(event);
    }
    while (ZCdRequest* r = s.head)
    {
        ZCdUnlink(r);
        ZCdPostSignal(r->event);
        if (r->freeWhenDone)
            ZCdFreeRequest(r);
    }
    // Sets the events posted just above here, instead of leaving them to a round of the thread.
    while (ZCdSignal* signal = s.signals)
    {
        s.signals = signal->next;
        SetEvent(signal->event);
        ZFREE(signal);
    }
    // ZFileStopCdThread has already stopped the listed streams, so one found here is reported as a
    // leak before its release.
    while (AUDIOSTREAM* st = s.streams)
    {
        ZErrReportLeak("AUDIOSTREAM");
        ZCdUnlinkStream(st);
        ZCdReleaseStream(st);
    }
    ZFREE(s.bounce);
    s.bounce = nullptr;
    s.bounceSize = 0;
    // Forgets the last read position, so a later thread does not measure distances from an archive
    // of this run.
    s.lastArchive = nullptr;
    s.lastSeekKey = 0;
}
