// Events, waits, critical sections and interlocked operations. The waitable
// state of every kernel object lives in its record (platform/win32/kernel_object.h).
#pragma once

#include <pthread.h>

#include "platform/win32/win32_types.h"

HANDLE CreateEvent(const void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL SetEventState(HANDLE object, BOOL signalled);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// Threads inside WaitForSingleObject on the object now. Once the count is seen, each of them is
// in its wait (the count and the wait share the object's lock), so tests need not guess with sleeps.
DWORD EmuWaiterCount(HANDLE handle);

// A recursive mutex in the caller's variable.
struct CRITICAL_SECTION
{
    pthread_mutex_t mutex;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

// Sequentially consistent; results as in Win32.
LONG InterlockedIncrement(volatile LONG* address);
LONG InterlockedDecrement(volatile LONG* address);
LONG InterlockedExchange(volatile LONG* address, LONG value);
LONG InterlockedCompareExchange(volatile LONG* address, LONG exchange, LONG comparand);
void* InterlockedCompareExchangePointer(void* volatile* address, void* exchange, void* comparand);
