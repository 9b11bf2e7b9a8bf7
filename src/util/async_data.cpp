// Background loads over the CD thread. Each pending load owns an event slot;
// slots are made once and recycled, and a slot whose read completed unseen is
// reclaimed before another event is made.
#include "util/async_data.h"

#include <cstring>

#include "base/cd_thread/cd_thread.h"
#include "base/memory.h"
#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "util/folders.h"
#include "util/mem.h"

struct AsyncSlot
{
    HANDLE event; // manual reset
    // Nonzero while the slot is free. It is cleared when a request takes the slot and set again by
    // sFinish.
    DWORD available;
    // Null in a free slot. sTakeSlot uses it to finish the request whose completed slot it takes
    // back.
    AsyncRequest* owner;
};

namespace
{
struct AsyncDataState
{
    // Set only when slots were asked for. While it is false, AsyncDataOpen reads at once even if
    // the caller asked for a background load.
    bool initialised;
    // The array is allocated at full size and never moved, because pending requests keep pointers
    // into it.
    AsyncSlot* slots; // room for ASYNC_MAX_SLOTS
    DWORD count;
};

constinit AsyncDataState sAsyncState{};

// The low four bits of the flags hold the request's state, so they are masked off before the magic
// is compared.
void sCheckRequest(const AsyncRequest* request)
{
    MX_CHECK(request);
    MX_CHECK((request->flags & ASYNC_MAGIC_MASK) == ASYNC_MAGIC);
}

bool sFinished(const AsyncRequest* r) { return (r->flags & ASYNC_FLAG_FINISHED) != 0; }

// Moves a request to its finished state: the slot goes back, the file is closed and a replacement
// buffer is taken over. A second call returns at once, so poll, wait, free and slot reclaiming may
// all reach it.
void sFinish(AsyncRequest* r)
{
    if (sFinished(r))
        return;
    if (AsyncSlot* slot = r->slot)
    {
        // The event is manual reset and stays signalled after the read. Without this reset the
        // slot's next request would look complete before its read had run.
        ResetEvent(slot->event);
        slot->available = 1;
        slot->owner = nullptr;
        r->slot = nullptr;
    }
    UtilFileClose(r->file);
    r->file = nullptr;
    r->flags |= ASYNC_FLAG_FINISHED;
    if (r->completion.replacementBuffer)
    {
        // A caller's own buffer is never freed here; the replacement belongs to the request.
        if (r->flags & ASYNC_FLAG_OWNS_BUFFER)
            POOL_FREE(r->pool, r->buffer);
        r->buffer = r->completion.replacementBuffer;
        r->size = r->completion.replacementSize;
        r->flags |= ASYNC_FLAG_OWNS_BUFFER;
        r->completion = AsyncCompletion{};
    }
}

// Looks for a slot in three steps: a free one, then one whose read has completed, then a newly
// made one. The caller must set the owner. Null means that slots are not in use, the limit is
// reached or no event could be made.
AsyncSlot* sTakeSlot()
{
    AsyncDataState& s = sAsyncState;
    if (!s.initialised)
        return nullptr;
    for (DWORD i = 0; i < s.count; ++i)
        if (s.slots[i].available)
        {
            s.slots[i].available = 0;
            return &s.slots[i];
        }
    // No slot is free, so a signalled event here belongs to a read that completed without being
    // polled. The zero timeout only tests the event and does not block.
    for (DWORD i = 0; i < s.count; ++i)
        if (WaitForSingleObject(s.slots[i].event, 0) == WAIT_OBJECT_0)
        {
            // sFinish marks the slot available again, so the flag has to be cleared after this
            // call and not before it. The old owner keeps its data and is now finished, without a
            // slot.
            if (s.slots[i].owner)
                sFinish(s.slots[i].owner);
            s.slots[i].available = 0;
            return &s.slots[i];
        }
    if (s.count >= ASYNC_MAX_SLOTS)
        return nullptr;
    // Manual reset, not signalled. Testing the event does not consume the signal, so a later poll
    // or wait still sees it.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        return nullptr;
    AsyncSlot* slot = &s.slots[s.count++];
    *slot = AsyncSlot{event, 0, nullptr};
    return slot;
}

void sWaitPending(AsyncRequest* r)
{
    sCheckRequest(r);
    if (sFinished(r))
        return;
    // The pending read is identified by its buffer, and its priority is changed before this thread
    // blocks on it.
    ZFileSetCdRequestPriority(r->buffer, 1);
    MX_CHECK(WaitForSingleObject(r->slot->event, INFINITE) == WAIT_OBJECT_0);
    sFinish(r);
}
} // namespace

// Must not run again while slots are in use. The read rate and block size are set in either case,
// but with zero useSlots no events are made.
void AsyncDataInit(std::uint32_t useSlots)
{
    AsyncDataState& s = sAsyncState;
    MX_CHECK(!s.initialised);
    ZFileSetCdReadRate(ASYNC_READ_RATE);
    ZFileSetCdBlockSize(ASYNC_BLOCK_SIZE);
    if (!useSlots)
        return;
    s.slots = static_cast<AsyncSlot*>(MEM_ALLOC(sizeof(AsyncSlot) * ASYNC_MAX_SLOTS, ZMEM_ZERO));
    MX_CHECK(s.slots);
    // The shared count is the loop variable, so it always equals the number of slots that hold a
    // real event.
    for (s.count = 0; s.count < ASYNC_START_SLOTS; ++s.count)
    {
        HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        MX_CHECK(event);
        s.slots[s.count] = AsyncSlot{event, 1, nullptr};
    }
    s.initialised = true;
}

// Pending requests must be dealt with first, since they point into the array freed here. Without
// slots the count is zero and the pointer null, so nothing is released.
void AsyncDataShutdown()
{
    AsyncDataState& s = sAsyncState;
    for (DWORD i = 0; i < s.count; ++i)
        CloseHandle(s.slots[i].event);
    if (s.slots)
        MEM_FREE(s.slots);
    s.slots = nullptr;
    s.count = 0;
    s.initialised = false;
}

DWORD AsyncDataSlotCount() { return sAsyncState.count; }

// Builds the request step by step, and each failure releases what was made so far and returns
// null. A null buffer makes the request allocate its own from the pool.
AsyncRequest* AsyncDataOpen(std::uint32_t pool, const char* name, std::uint32_t background, std::uint32_t offset,
                            std::int32_t size, void* buffer, const AsyncCompletion* completion,
                            std::int32_t priority)
{
    auto* r = static_cast<AsyncRequest*>(POOL_ALLOC(pool, sizeof(AsyncRequest), ZMEM_ZERO));
    if (!r)
        return nullptr;
    r->flags = ASYNC_MAGIC;
    if (!name || !UtilFileOpen(name, &r->file))
    {
        POOL_FREE(pool, r);
        return nullptr;
    }
    r->pool = pool;
    r->priority = priority;
    if (offset != 0 && UtilFileSeek(r->file, LONG(offset), nullptr, 0) == 0xFFFFFFFFu)
    {
        // An offset past what the file unit can reach is the caller's error, not the data's.
        UtilFileClose(r->file);
        POOL_FREE(pool, r);
        return nullptr;
    }
    // A size of zero or less asks for the file's own size.
    r->size = size > 0 ? DWORD(size) : UtilFileGetSize(r->file, nullptr);
    if (r->size == 0xFFFFFFFFu)
        r->size = 0;
    if (buffer)
        r->buffer = buffer;
    else
    {
        // An empty file still gets one byte, so a null result here means that the pool had no
        // memory.
        r->buffer = POOL_ALLOC(pool, r->size ? r->size : 1, 0);
        if (!r->buffer)
        {
            UtilFileClose(r->file);
            POOL_FREE(pool, r);
            return nullptr;
        }
        r->flags |= ASYNC_FLAG_OWNS_BUFFER;
    }
    // The record is copied into the request, so the caller's copy need not outlive this call. The
    // callback must store its replacement in the record it is given.
    if (completion)
        r->completion = *completion;
    ZFILECOMPLETION* record = r->completion.header.function ? &r->completion.header : nullptr;

    if (background && sAsyncState.initialised)
    {
        AsyncSlot* slot = sTakeSlot();
        if (!slot)
        {
            UtilFileClose(r->file);
            if (r->flags & ASYNC_FLAG_OWNS_BUFFER)
                POOL_FREE(pool, r->buffer);
            POOL_FREE(pool, r);
            return nullptr;
        }
        // Both links are set before the read is queued, because polling goes from request to slot
        // and reclaiming from slot to request.
        slot->owner = r;
        r->slot = slot;
        r->overlapped.event = slot->event;
        r->overlapped.offset = offset;
        // A read that could not be queued will never signal: the request counts as done as it stands.
        if (!UtilFileRead(r->file, r->buffer, r->size, nullptr, &r->overlapped, record, priority))
            SetEvent(slot->event);
        return r;
    }

    // The result is not looked at: a short read leaves the rest of the buffer as it was.
    UtilFileRead(r->file, r->buffer, r->size, nullptr, nullptr, nullptr, priority);
    // The immediate read was given no callback, so it is run here. It must come before sFinish,
    // which picks up any replacement buffer.
    if (record)
        record->function(r->buffer, r->size, record);
    sFinish(r);
    return r;
}

// Returns 1 once the request is finished and 0 while it is pending or null. The poll that first
// sees the signal also closes the file and swaps the buffer, on the calling thread.
int AsyncDataPoll(AsyncRequest* request)
{
    if (!request)
        return 0;
    sCheckRequest(request);
    if (!sFinished(request) && request->slot && WaitForSingleObject(request->slot->event, 0) == WAIT_OBJECT_0)
        sFinish(request);
    return sFinished(request) ? 1 : 0;
}

// The pointer can differ from the buffer given to AsyncDataOpen when the callback supplied a
// replacement.
void* AsyncDataWait(AsyncRequest* request)
{
    sCheckRequest(request);
    sWaitPending(request);
    MX_CHECK(sFinished(request));
    return request->buffer;
}

// Until the request is finished this is the size asked for; afterwards it may be the replacement's
// size.
DWORD AsyncDataGetData(AsyncRequest* request)
{
    sCheckRequest(request);
    return request->size;
}

void AsyncDataFree(AsyncRequest* request)
{
    sCheckRequest(request);
    if (!sFinished(request))
    {
        ZFileCancelCdRequest(request->buffer);
        // The CD thread may still be filling the buffer, so the event is awaited even after the
        // cancel. Only then can the memory go.
        MX_CHECK(WaitForSingleObject(request->slot->event, INFINITE) == WAIT_OBJECT_0);
        sFinish(request);
    }
    const std::uint32_t pool = request->pool;
    // A caller's buffer that was not replaced is left to the caller.
    if (request->flags & ASYNC_FLAG_OWNS_BUFFER)
    {
        MX_CHECK(request->buffer);
        POOL_FREE(pool, request->buffer);
        request->buffer = nullptr;
        request->flags = 0;
    }
    POOL_FREE(pool, request);
}
