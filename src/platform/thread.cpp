// Named threads over pthreads. The start block carries the name across;
// the thread's handle records the exit code when the start routine returns,
// when it calls ExitThread, or when it is ended from outside.
#include "platform/thread.h"

#include <atomic>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/heap.h"
#include "platform/kernel_object.h"
#include "platform/sync.h"

namespace
{
struct ThreadStartBlock
{
    LPTHREAD_START_ROUTINE start;
    void* parameter;
    char name[THREAD_NAME_SIZE];
    HANDLE handle;
    DWORD* idOut; // the creator's variable, valid until `ready` is posted
    sem_t ready;  // posted once the thread's id is known
};

// Linux keeps 15 characters of a thread's name; the full one stays in the handle.
constexpr std::size_t kPlatformNameLength = 15;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's red zones make every frame larger.
constexpr std::size_t kStackScale = 8;
#else
constexpr std::size_t kStackScale = 1;
#endif

thread_local const char* tThreadName = "";

void ThreadFinish(DWORD threadId, DWORD exitCode)
{
    for (;;)
    {
        HANDLE handle = FindThreadHandle(threadId);
        if (!handle)
            return;
        KernelObject* object = KernelObjectLookup(handle);
        // The exit code is stored before the handle is signalled, so a waiter that wakes reads it.
        bool first = !object->finished;
        if (first)
        {
            std::atomic_ref<DWORD>(object->threadId).store(0); // not found again
            object->exitCode = exitCode;
            object->finished = 1;
        }
        SetEventState(handle, TRUE);
        if (first && object->autoClose)
            CloseHandle(handle);
        CloseHandle(handle);
    }
}

// Runs ThreadCleanup when the thread ends from outside its start routine: pthread_exit and
// cancellation unwind the stack, and this guard's destructor runs on the way.
struct ThreadCleanupGuard
{
    ThreadStartBlock* block;
    ~ThreadCleanupGuard()
    {
        if (!block)
            return;
        sem_destroy(&block->ready);
        EmuMemFree(block);
        ThreadFinish(GetCurrentThreadId(), THREAD_EXIT_ABANDONED);
    }
};

void* ThreadEntry(void* argument)
{
    auto* block = static_cast<ThreadStartBlock*>(argument);
    // The id goes into the handle before anything can end the thread, so that ThreadFinish finds it.
    DWORD id = GetCurrentThreadId();
    if (KernelObject* object = KernelObjectLookup(block->handle))
        std::atomic_ref<DWORD>(object->threadId).store(id);
    // The creator reads the id once the semaphore is posted; the store is atomic so that no
    // reader (or race detector) has to rely on the semaphore's ordering alone.
    std::atomic_ref<DWORD>(*block->idOut).store(id, std::memory_order_release);
    sem_post(&block->ready);

    char platformName[kPlatformNameLength + 1];
    std::memcpy(platformName, block->name, kPlatformNameLength);
    platformName[kPlatformNameLength] = '\0';
    pthread_setname_np(pthread_self(), platformName);
    if (KernelObject* object = KernelObjectLookup(block->handle))
        tThreadName = object->threadName;

    ThreadCleanupGuard guard{block};
    DWORD result = block->start(block->parameter);
    guard.block = nullptr;
    sem_destroy(&block->ready);
    EmuMemFree(block);
    tThreadName = "";
    ThreadFinish(GetCurrentThreadId(), result);
    return nullptr;
}
} // namespace

std::size_t EmuThreadStackSize(std::size_t requested)
{
    if (requested == 0)
        return THREAD_DEFAULT_STACK;
    return requested < THREAD_MIN_STACK ? THREAD_MIN_STACK : requested;
}

HANDLE CreateThreadInternal(const void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                            void* parameter, DWORD creationFlags, DWORD* threadId, const char* name,
                            DWORD autoClose)
{
    if (securityAttributes || creationFlags != 0)
        return 0;
    HANDLE handle = KernelObjectCreate(KERNEL_OBJECT_THREAD);
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
        return 0;
    object->autoClose = autoClose;

    auto* block = static_cast<ThreadStartBlock*>(EmuMemAllocOrExit(sizeof(ThreadStartBlock), true));
    new (block) ThreadStartBlock{};
    block->start = start;
    block->parameter = parameter;
    block->handle = handle;
    if (name)
    {
        std::strncpy(block->name, name, THREAD_NAME_SIZE - 1);
        block->name[THREAD_NAME_SIZE - 1] = '\0';
    }
    std::memcpy(object->threadName, block->name, THREAD_NAME_SIZE);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, EmuThreadStackSize(stackSize) * kStackScale);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

    DWORD id = 0;
    block->idOut = &id;
    sem_init(&block->ready, 0, 0);
    pthread_t thread;
    int rc = pthread_create(&thread, &attributes, ThreadEntry, block);
    pthread_attr_destroy(&attributes);
    if (rc != 0)
    {
        sem_destroy(&block->ready);
        EmuMemFree(block);
        CloseHandle(handle);
        return 0;
    }
    while (sem_wait(&block->ready) != 0)
        ;
    if (threadId)
        *threadId = std::atomic_ref<DWORD>(id).load(std::memory_order_acquire);
    return handle;
}

HANDLE CreateNamedThread(const void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                         void* parameter, DWORD creationFlags, DWORD* threadId, const char* name)
{
    return CreateThreadInternal(securityAttributes, stackSize, start, parameter, creationFlags, threadId, name, 0);
}

HANDLE CreateNamedThreadAlt(const void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                            void* parameter, DWORD creationFlags, DWORD* threadId, const char* name)
{
    return CreateThreadInternal(securityAttributes, stackSize, start, parameter, creationFlags, threadId, name, 0);
}

void ExitThread(DWORD exitCode)
{
    ThreadFinish(GetCurrentThreadId(), exitCode);
    pthread_exit(nullptr);
}

BOOL SetThreadPriority(HANDLE, int) { return TRUE; }

BOOL SwitchToThread()
{
    sched_yield();
    return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
    {
        sched_yield();
        return;
    }
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0)
        ;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    KernelObject* object = KernelObjectLookup(thread);
    if (!object || object->kind != KERNEL_OBJECT_THREAD || !exitCode)
        return FALSE;
    *exitCode = object->finished ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

const char* EmuGetThreadName(HANDLE thread)
{
    KernelObject* object = KernelObjectLookup(thread);
    if (!object || object->kind != KERNEL_OBJECT_THREAD)
        return nullptr;
    return object->threadName;
}

const char* EmuGetCurrentThreadName() { return tThreadName; }
