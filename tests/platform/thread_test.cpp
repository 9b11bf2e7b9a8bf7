// Named threads: exit codes, names, stacks, ids and the handle's signalled state.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace
{
// Carries a probe thread's findings back to the test. The test sets code before the start, the
// thread writes the other fields, and they are read only after sRun has waited for its end, so no
// lock is needed. The record must outlive the thread.
struct Probe
{
    DWORD id = 0;
    char platformName[32] = {};
    std::string fullName;
    std::size_t stack = 0;
    DWORD code = 0;
};

DWORD sProbeThread(void* p)
{
    auto* probe = static_cast<Probe*>(p);
    probe->id = GetCurrentThreadId();
    pthread_getname_np(pthread_self(), probe->platformName, sizeof probe->platformName);
    probe->fullName = EmuGetCurrentThreadName();
    pthread_attr_t attributes;
    // The attributes are those of the running thread, so the stack size is the one really in
    // force. The object filled here has to be destroyed after use.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &probe->stack);
    pthread_attr_destroy(&attributes);
    return probe->code;
}

// Relies on ExitThread not coming back: the function returns no value, so the 5 can reach
// GetExitCodeThread only through this call.
DWORD sExitThread(void*) { ExitThread(5); }

// Creates a probe thread, waits up to 10 seconds for its end and returns the handle still open, so
// the caller must close it. Expectations are used because an ASSERT needs a function returning
// void.
HANDLE sRun(Probe* probe, std::size_t stack, const char* name, DWORD* id)
{
    HANDLE h = CreateNamedThread(nullptr, stack, sProbeThread, probe, 0, id, name);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    return h;
}
} // namespace

TEST(Threads, ReturnValueBecomesTheExitCodeAndTheHandleStaysSignalled)
{
    Probe probe;
    probe.code = 7;
    DWORD id = 0;
    HANDLE h = sRun(&probe, 0, "seven", &id);
    EXPECT_EQ(id, probe.id);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // threads never auto-reset
    // An ended thread's id is not found any more.
    EXPECT_EQ(FindThreadHandle(id), 0u);
    // The handle outlives the thread's id: the lookup by id has already failed, yet the object
    // stays valid until this close.
    EXPECT_TRUE(CloseHandle(h));
}

TEST(Threads, ExitThreadStoresItsCode)
{
    DWORD id = 0;
    HANDLE h = CreateNamedThread(nullptr, 0, sExitThread, nullptr, 0, &id, "exiter");
    ASSERT_NE(h, 0u);
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 5u);
    CloseHandle(h);
}

TEST(Threads, NamesAreKeptWholeUpTo127Characters)
{
    // 200 characters exceed both limits, 127 for the full name and 15 for the platform's. The
    // different first letter shows that the start of the name is what is kept.
    std::string longName(200, 'n');
    longName[0] = 'L';
    Probe probe;
    DWORD id = 0;
    HANDLE h = sRun(&probe, 0, longName.c_str(), &id);
    EXPECT_EQ(probe.fullName, longName.substr(0, 127));
    EXPECT_STREQ(EmuGetThreadName(h), longName.substr(0, 127).c_str());
    EXPECT_EQ(std::string(probe.platformName), longName.substr(0, 15));
    CloseHandle(h);
}

TEST(Threads, StackSizeRule)
{
    // Zero takes the default of 65536, a small request such as 4096 is raised to the floor of
    // 16384, and 16384 or 1048576 pass unchanged.
    EXPECT_EQ(EmuThreadStackSize(0), 65536u);
    EXPECT_EQ(EmuThreadStackSize(4096), 16384u);
    EXPECT_EQ(EmuThreadStackSize(16384), 16384u);
    EXPECT_EQ(EmuThreadStackSize(1 << 20), std::size_t(1) << 20);
    Probe small, large;
    DWORD id;
    HANDLE a = sRun(&small, 4096, "small", &id);
    HANDLE b = sRun(&large, 1 << 20, "large", &id);
    // At least, not equal: the platform's figure may include more than the thread asked for.
    EXPECT_GE(small.stack, 16384u);
    EXPECT_GE(large.stack, std::size_t(1) << 20);
    CloseHandle(a);
    CloseHandle(b);
    // The library's share (static thread-local data, guard page) comes on top of the thread's own.
    EXPECT_GE(EmuThreadLibraryStackReserve(), EmuThreadStaticTlsSize());
    for (std::size_t requested : {std::size_t(0), std::size_t(1), std::size_t(1) << 20})
        EXPECT_GE(EmuThreadPlatformStackSize(requested),
                  EmuThreadStackSize(requested) + EmuThreadLibraryStackReserve())
            << requested;
}

TEST(Threads, AFailedCreationSaysWhy)
{
    // The reason is the asking thread's own: one that asked for none has none.
    std::string fresh = "unset";
    // A new thread is used because this one may already hold a reason from an earlier failure. The
    // join comes before the string is read.
    std::thread([&fresh] { fresh = EmuThreadCreateFailure(); }).join();
    EXPECT_EQ(fresh, "");
    DWORD id = 1234;
    // No stack of this size exists: the size is refused before the library is asked.
    EXPECT_EQ(CreateNamedThread(nullptr, SIZE_MAX, sProbeThread, nullptr, 0, &id, "giant"), 0u);
    EXPECT_EQ(GetLastError(), DWORD(EINVAL));
    EXPECT_NE(std::string(EmuThreadCreateFailure()).find("\"giant\""), std::string::npos);
    EXPECT_NE(std::string(EmuThreadCreateFailure()).find(std::strerror(EINVAL)), std::string::npos);
    // One larger than the address space: the library refuses it, and its reason is passed on.
    EXPECT_EQ(CreateNamedThread(nullptr, std::size_t(1) << 47, sProbeThread, nullptr, 0, &id, "vast"), 0u);
    const std::string why = EmuThreadCreateFailure();
    EXPECT_NE(why.find("\"vast\""), std::string::npos) << why;
    // Which error the library picks is not fixed here; the message only has to agree with
    // GetLastError.
    EXPECT_NE(why.find(std::strerror(static_cast<int>(GetLastError()))), std::string::npos) << why;
    // The marker value has survived both failures, so a failed creation writes no id.
    EXPECT_EQ(id, 1234u);
}

TEST(Threads, AttributesOrFlagsAreRefusedAndTheIdIsLeftAlone)
{
    int attributes = 0;
    DWORD id = 1234;
    // Each call has just one forbidden argument, first non-null attributes, then nonzero flags, so
    // neither refusal can hide the other.
    EXPECT_EQ(CreateNamedThread(&attributes, 0, sProbeThread, nullptr, 0, &id, "x"), 0u);
    EXPECT_EQ(CreateNamedThread(nullptr, 0, sProbeThread, nullptr, 4, &id, "x"), 0u);
    EXPECT_EQ(id, 1234u);
}

TEST(Threads, FinderAddsAReferenceWhileTheThreadRuns)
{
    // Manual reset and initially unsignalled: it holds the thread running until SetEvent. The
    // thread reads this local through a pointer, so the test must wait for it before returning.
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE h = CreateNamedThread(
        nullptr, 0, [](void* e) -> DWORD { return WaitForSingleObject(*static_cast<HANDLE*>(e), 10000); }, &go, 0,
        &id, "held");
    ASSERT_NE(h, 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(FindThreadHandle(id), h);
    EXPECT_TRUE(CloseHandle(h)); // the finder's reference
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
    // The ending thread drops its own finder's reference just after it signals.
    for (int i = 0; i < 1000 && KernelObjectLookup(h); ++i)
        Sleep(1);
    // The polling is bounded, so an object that is never released fails here instead of hanging
    // the test.
    EXPECT_EQ(KernelObjectLookup(h), nullptr);
    CloseHandle(go);
}

TEST(Clocks, TickAndPerformanceCountersAgree)
{
    LARGE_INTEGER frequency, a, b;
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    // One count is a microsecond, which is why a sleep of 20 ms must advance the counter by at
    // least 20000.
    EXPECT_EQ(frequency.QuadPart, 1000000);
    DWORD t0 = GetTickCount();
    QueryPerformanceCounter(&a);
    Sleep(20);
    QueryPerformanceCounter(&b);
    // The ticks are read outside the two counter readings, so their span encloses the counter's.
    // Unsigned subtraction stays right even if the tick count wraps between them.
    DWORD elapsed = GetTickCount() - t0;
    EXPECT_GE(b.QuadPart - a.QuadPart, 20000);
    EXPECT_GE(elapsed, 20u);
    // Sleep(0) only yields.
    DWORD before = GetTickCount();
    Sleep(0);
    EXPECT_LE(GetTickCount() - before, 1000u);
}
