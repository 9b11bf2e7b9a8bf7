// Waits on kernel objects over each record's mutex and condition variable.
#include "platform/sync.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sched.h>

#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/win32/kernel_object.h"

namespace
{
// Builds Win32 events, waits, critical sections and interlocked operations on pthreads and the
// compiler's atomics. An event is a kernel object record: setting it changes the flag under the
// record's lock and wakes the waiters, which look at the flag again under the same lock. Waiting
// on one object sleeps on the record's condition variable, while waiting on several polls the
// records in turn. Both fail when a handle is closed during the wait.
struct timespec sDeadline(DWORD milliseconds)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += milliseconds / 1000;
    ts.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // Carries whole seconds, as pthreads rejects a tv_nsec of a second or more. Adding 2500 ms to
    // 10 s and 700000000 ns gives 12 s and 1200000000 ns, which becomes 13 s and 200000000 ns.
    if (ts.tv_nsec >= 1000000000L)
    {
        ts.tv_nsec -= 1000000000L;
        ts.tv_sec += 1;
    }
    return ts;
}

// Read without the record's lock while polling; the flag is written under it.
bool sUsable(const KernelObject* object) { return object && !__atomic_load_n(&object->closed, __ATOMIC_ACQUIRE); }
} // namespace

HANDLE CreateEvent(const void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name)
{
    // Security attributes are not supported: anything but null is refused.
    if (securityAttributes)
        return 0;
    char* copy = nullptr;
    if (name)
    {
        std::size_t n = std::strlen(name) + 1;
        copy = static_cast<char*>(EmuMemAlloc(n, 0));
        if (!copy)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(copy, name, n);
    }
    HANDLE handle = KernelObjectCreate(KERNEL_OBJECT_EVENT);
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
    {
        // The record would have taken over the name; without one the copy must be released here.
        EmuMemFree(copy);
        return 0;
    }
    object->eventName = copy;
    object->manualReset = manualReset ? 1 : 0;
    object->signalled = initialState ? 1 : 0;
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL SetEventState(HANDLE handle, BOOL signalled)
{
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
        return FALSE;
    pthread_mutex_lock(&object->lock);
    // Changed under the lock so that a waiter cannot miss it between its test of the flag and its
    // sleep. With no waiter the flag simply stays set for the next wait.
    object->signalled = signalled ? 1 : 0;
    // Wakes all the waiters, as a manual-reset event lets all of them through. For an auto-reset
    // event the first to get the lock clears the flag and the others sleep again.
    int rc = signalled ? pthread_cond_broadcast(&object->changed) : 0;
    pthread_mutex_unlock(&object->lock);
    return rc == 0;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, TRUE); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, FALSE); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    KernelObject* object = KernelObjectLookup(handle);
    if (!sUsable(object))
        return WAIT_FAILED;
    pthread_mutex_lock(&object->lock);
    ++object->waiters;
    if (milliseconds == INFINITE)
    {
        // Tested in a loop because a condition variable may wake without cause, or another waiter
        // may have used up the signal first.
        while (!object->signalled && !object->closed)
            pthread_cond_wait(&object->changed, &object->lock);
    }
    else if (milliseconds != 0) // a poll looks at the state and never enters the kernel's wait
    {
        struct timespec deadline = sDeadline(milliseconds);
        // The deadline is a fixed point in time, so waking early and sleeping again does not
        // lengthen the wait.
        while (!object->signalled && !object->closed)
            if (pthread_cond_timedwait(&object->changed, &object->lock, &deadline) == ETIMEDOUT)
                break;
    }
    --object->waiters;
    // The state decides, not the way the loop ended: a signal that arrives together with the
    // timeout still counts, and it also wins over a close.
    DWORD result = object->signalled ? WAIT_OBJECT_0 : object->closed ? WAIT_FAILED : WAIT_TIMEOUT;
    // Cleared under the lock that saw it set, so one signal of an auto-reset event releases one
    // waiter.
    if (result == WAIT_OBJECT_0 && object->kind == KERNEL_OBJECT_EVENT && !object->manualReset)
        object->signalled = 0;
    pthread_mutex_unlock(&object->lock);
    return result;
}

DWORD EmuWaiterCount(HANDLE handle)
{
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
        return 0;
    pthread_mutex_lock(&object->lock);
    DWORD waiters = object->waiters;
    pthread_mutex_unlock(&object->lock);
    return waiters;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 1)
        return WaitForSingleObject(handles[0], milliseconds);
    for (DWORD i = 0; i < count; ++i)
        if (!sUsable(KernelObjectLookup(handles[i])))
            return WAIT_FAILED;

    int needed = waitAll ? static_cast<std::int16_t>(count) : 1;
    // The sum may wrap. Started at tick 0xFFFFFFF0, a wait of 32 ms has the deadline 0x10; at tick
    // 0xFFFFFFF8 the signed difference is -24 and the wait goes on, at 0x12 it is 2 and the wait
    // ends.
    DWORD deadline = GetTickCount() + milliseconds;
    DWORD firstSignalled = WAIT_FAILED;
    bool timedOut = false;
    bool complete = true;
    for (;;)
    {
        int signalled = 0;
        complete = true;
        for (DWORD i = 0; i < count; ++i)
        {
            KernelObject* object = KernelObjectLookup(handles[i]);
            if (!sUsable(object))
            {
                complete = false;
                break;
            }
            // One record is locked at a time, so threads that wait on the same handles in
            // different orders cannot deadlock.
            pthread_mutex_lock(&object->lock);
            bool on = object->signalled;
            pthread_mutex_unlock(&object->lock);
            if (on)
            {
                ++signalled;
                if (firstSignalled == WAIT_FAILED)
                    firstSignalled = i;
            }
        }
        // A handle closed under us can never be waited for: go straight to the failing final pass.
        if (signalled >= needed || !complete)
            break;
        // Tick counts wrap: the deadline is compared by signed difference.
        if (milliseconds != INFINITE && static_cast<std::int32_t>(GetTickCount() - deadline) >= 0)
        {
            timedOut = true;
            break;
        }
        // A condition variable belongs to a single record, so there is nothing to sleep on for
        // several; the thread gives up its turn and looks again.
        sched_yield();
    }

    for (DWORD i = 0; i < count; ++i)
        if (!sUsable(KernelObjectLookup(handles[i])))
            return WAIT_FAILED;
    for (DWORD i = 0; i < count; ++i)
    {
        KernelObject* object = KernelObjectLookup(handles[i]);
        if (object->kind != KERNEL_OBJECT_EVENT || object->manualReset)
            continue;
        pthread_mutex_lock(&object->lock);
        object->signalled = 0;
        pthread_mutex_unlock(&object->lock);
    }
    if (timedOut && complete)
        return WAIT_TIMEOUT;
    return firstSignalled;
}

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // A Win32 critical section may be entered again by the thread that owns it; each enter then
    // needs its own leave.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_lock(&section->mutex); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_unlock(&section->mutex); }
// The section must not be held or waited for at this point, as destroying a locked pthread mutex
// is undefined.
void DeleteCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_destroy(&section->mutex); }

LONG InterlockedIncrement(volatile LONG* address) { return __atomic_add_fetch(address, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(volatile LONG* address) { return __atomic_sub_fetch(address, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(volatile LONG* address, LONG value)
{
    return __atomic_exchange_n(address, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(volatile LONG* address, LONG exchange, LONG comparand)
{
    // On failure the builtin writes the current value into comparand, and on success comparand
    // already equals the old one, so both ways the old value is returned. With 5 stored, comparand
    // 5 and exchange 9 store 9 and return 5; comparand 4 changes nothing and also returns 5.
    __atomic_compare_exchange_n(address, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

void* InterlockedCompareExchangePointer(void* volatile* address, void* exchange, void* comparand)
{
    __atomic_compare_exchange_n(address, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
