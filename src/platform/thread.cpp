// Named threads over pthreads. The start block carries the name across;
// the thread's handle records the exit code when the start routine returns,
// when it calls ExitThread, or when it is ended from outside.
#include "platform/thread.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/sanitizers.h"

namespace
{
struct ThreadStartBlock
{
    LPTHREAD_START_ROUTINE start;
    void* parameter;
    char name[THREAD_NAME_SIZE];
    HANDLE handle;
    DWORD* idOut; // the creator's variable, valid until `ready` is posted
    sem_t* ready; // the creator's, posted once the thread's id is known; untouched after the post
};

// Linux keeps 15 characters of a thread's name; the full one stays in the handle.
constexpr std::size_t kPlatformNameLength = 15;

#if defined(MX_ADDRESS_SANITIZER)
// The sanitizer's red zones make every frame larger.
constexpr std::size_t kStackScale = 8;
#else
constexpr std::size_t kStackScale = 1;
#endif

thread_local const char* tThreadName = "";
thread_local char tCreateFailure[THREAD_FAILURE_TEXT_SIZE] = "";

// What the C library takes from every thread's stack before the thread's own frames: its
// static thread-local data, the guard page and its own minimum. The library answers for
// itself where it can; otherwise the static TLS segment of the program is measured.
std::size_t sLibraryStackReserve()
{
    static const std::size_t reserve = []
    {
        using MinStackFn = std::size_t (*)(const pthread_attr_t*);
        if (auto fn = reinterpret_cast<MinStackFn>(dlsym(RTLD_DEFAULT, "__pthread_get_minstack")))
        {
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            const std::size_t n = fn(&attributes);
            pthread_attr_destroy(&attributes);
            return n;
        }
        const long page = sysconf(_SC_PAGESIZE);
        const long minimum = sysconf(_SC_THREAD_STACK_MIN);
        return static_cast<std::size_t>(minimum > 0 ? minimum : PTHREAD_STACK_MIN) +
               static_cast<std::size_t>(page > 0 ? page : 4096) * 2 + EmuThreadStaticTlsSize();
    }();
    return reserve;
}

void sNoteFailure(const char* name, std::size_t stack, const char* what, int error)
{
    std::snprintf(tCreateFailure, sizeof tCreateFailure, "thread \"%s\" with a %zu-byte stack: %s: %s", name,
                  stack, what, std::strerror(error));
}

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
    sem_post(block->ready);

    char platformName[kPlatformNameLength + 1];
    std::memcpy(platformName, block->name, kPlatformNameLength);
    platformName[kPlatformNameLength] = '\0';
    pthread_setname_np(pthread_self(), platformName);
    if (KernelObject* object = KernelObjectLookup(block->handle))
        tThreadName = object->threadName;

    ThreadCleanupGuard guard{block};
    DWORD result = block->start(block->parameter);
    guard.block = nullptr;
    EmuMemFree(block);
    tThreadName = "";
    ThreadFinish(GetCurrentThreadId(), result);
    return nullptr;
}
} // namespace

std::size_t EmuThreadStaticTlsSize()
{
    std::size_t size = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out)
        {
        for (int i = 0; i < info->dlpi_phnum; ++i)
            if (info->dlpi_phdr[i].p_type == PT_TLS)
                *static_cast<std::size_t*>(out) += info->dlpi_phdr[i].p_memsz + info->dlpi_phdr[i].p_align;
        return 0;
        },
        &size);
    return size;
}

std::size_t EmuThreadLibraryStackReserve() { return sLibraryStackReserve(); }

std::size_t EmuThreadPlatformStackSize(std::size_t requested)
{
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t own = EmuThreadStackSize(requested);
    const std::size_t reserve = sLibraryStackReserve() + step;
    if (own > (SIZE_MAX - reserve) / kStackScale)
        return 0;
    return (own * kStackScale + reserve - 1) / step * step;
}

const char* EmuThreadCreateFailure() { return tCreateFailure; }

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

    // The thread's own frames get the whole requested size on top of what the library keeps.
    const std::size_t stack = EmuThreadPlatformStackSize(stackSize);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int rc = stack ? pthread_attr_setstacksize(&attributes, stack) : EINVAL;
    const char* what = "the stack size is refused";
    if (rc == 0)
    {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        what = "pthread_create";
    }

    DWORD id = 0;
    block->idOut = &id;
    // The semaphore is the creator's: a thread that ends at once frees its block while the
    // creator may still be inside sem_wait.
    sem_t ready;
    sem_init(&ready, 0, 0);
    block->ready = &ready;
    pthread_t thread;
    if (rc == 0)
        rc = pthread_create(&thread, &attributes, ThreadEntry, block);
    pthread_attr_destroy(&attributes);
    if (rc != 0)
    {
        sNoteFailure(block->name, stack ? stack : stackSize, what, rc);
        SetLastError(static_cast<DWORD>(rc));
        sem_destroy(&ready);
        EmuMemFree(block);
        CloseHandle(handle);
        return 0;
    }
    while (sem_wait(&ready) != 0)
        ;
    sem_destroy(&ready);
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
    // A scripted run's main thread does not wait: its sleep is time on the manual clock.
    if (ClockTakeSleep(milliseconds))
        return;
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
