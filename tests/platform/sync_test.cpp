// Events and waits: who is released, when, and what the wait returns.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace
{
// Shared with the waiting thread, so it has to outlive that thread. The result is atomic because
// one thread writes it and another reads it.
struct Waiter
{
    HANDLE event;
    DWORD timeout;
    std::atomic<DWORD> result{0xDEAD};
};

DWORD sWaitThread(void* p)
{
    // The result is stored before the thread returns, so it is final once a wait on the thread's
    // handle succeeds.
    auto* w = static_cast<Waiter*>(p);
    w->result = WaitForSingleObject(w->event, w->timeout);
    return 0;
}

HANDLE sStart(Waiter* w)
{
    DWORD id = 0;
    HANDLE t = CreateNamedThread(nullptr, 0, sWaitThread, w, 0, &id, "waiter");
    EXPECT_NE(t, 0u);
    return t;
}

// Waits until count threads are blocked on the event, so that what follows tests the wake-up.
void sLetThemBlock(HANDLE event, DWORD count)
{
    // The unsigned difference stays correct even if the tick count wraps around during the wait.
    const DWORD start = GetTickCount();
    while (EmuWaiterCount(event) < count)
    {
        ASSERT_LT(GetTickCount() - start, 10000u) << "the waiters never blocked";
        Sleep(1);
    }
}
} // namespace

TEST(Events, AutoResetReleasesExactlyOneWaiter)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, "auto");
    // Both waits are finite because one of them is meant to run out: a single SetEvent on an
    // auto-reset event frees one thread, and the other has to end by itself before it can be
    // joined.
    Waiter a{event, 1500}, b{event, 1500};
    HANDLE ta = sStart(&a), tb = sStart(&b);
    sLetThemBlock(event, 2);
    ASSERT_TRUE(SetEvent(event));
    ASSERT_EQ(WaitForSingleObject(ta, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(tb, INFINITE), WAIT_OBJECT_0);
    // One consumed the signal, the other timed out.
    EXPECT_EQ((a.result == WAIT_OBJECT_0) + (b.result == WAIT_OBJECT_0), 1);
    EXPECT_EQ((a.result == WAIT_TIMEOUT) + (b.result == WAIT_TIMEOUT), 1);
    // The released waiter took the signal with it, so a poll finds the event unsignalled.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(ta);
    CloseHandle(tb);
    CloseHandle(event);
}

TEST(Events, ManualResetReleasesEveryWaiterUntilReset)
{
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Waiter w[3] = {{event, INFINITE}, {event, INFINITE}, {event, INFINITE}};
    HANDLE t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = sStart(&w[i]);
    sLetThemBlock(event, 3);
    SetEvent(event);
    // The bound only turns a waiter left blocked into a failure instead of a hang.
    bool released = true;
    // The wait stands on the left of && so that it runs for each thread, even after an earlier one
    // has failed.
    for (HANDLE thread : t)
        released = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0 && released;
    EXPECT_TRUE(released) << "a waiter stayed blocked on a set manual-reset event";
    if (!released)
    {
        // Threads still blocked use w on this stack, so they must end before the test returns.
        // Abandoning the event wakes them, and the extra reference keeps its record alive until
        // they have finished.
        KernelObjectAddRef(KernelObjectLookup(event));
        AbandonKernelObject(event);
        for (HANDLE thread : t)
            WaitForSingleObject(thread, INFINITE);
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(w[i].result, WAIT_OBJECT_0);
        CloseHandle(t[i]);
    }
    if (!released)
    {
        // Two closes for two references, the one from CreateEvent and the one added above.
        CloseHandle(event);
        CloseHandle(event);
        return;
    }
    // Successful waits do not consume a manual-reset event. It stays signalled until ResetEvent.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, TimedWaitTimesOutAfterItsTime)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DWORD start = GetTickCount();
    // A timeout of 0 only polls and returns at once, so the 60 ms measured below come from the
    // second wait.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 60), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - start, 60u);
    CloseHandle(event);
}

TEST(Events, CreateEventRefusesSecurityAttributesAndSetsLastError)
{
    int attributes = 0;
    // A marker value: the refused call must leave it alone, while the successful CreateEvent below
    // sets the last error to 0.
    SetLastError(77);
    EXPECT_EQ(CreateEvent(&attributes, FALSE, FALSE, nullptr), 0u);
    EXPECT_EQ(GetLastError(), 77u);
    HANDLE a = CreateEvent(nullptr, FALSE, TRUE, "same");
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE b = CreateEvent(nullptr, FALSE, FALSE, "same");
    // Names are never looked up: two events of one name are independent.
    EXPECT_NE(a, b);
    // Only a was created signalled, so b would succeed here too if the shared name led to the same
    // event.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Events, ClosingAnEventWakesAnInfiniteWaiterWithFailure)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // A second reference keeps the record alive while the waiter sees it closed.
    KernelObjectAddRef(KernelObjectLookup(event));
    Waiter w{event, INFINITE};
    HANDLE t = sStart(&w);
    sLetThemBlock(event, 1);
    AbandonKernelObject(event);
    // Bounded, so a waiter that is not woken shows up as a failed check.
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(w.result, WAIT_FAILED);
    // The record still exists through the second reference, yet a new wait on the abandoned event
    // fails at once instead of timing out.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    CloseHandle(t);
    // One close for the creating reference and one for the added one.
    CloseHandle(event);
    CloseHandle(event);
}

TEST(Waits, InvalidHandlesFail)
{
    EXPECT_EQ(WaitForSingleObject(0, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(0x7FFFFFF0, 0), WAIT_FAILED);
    HANDLE good = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE pair[2] = {good, 0x7FFFFFF0};
    // One invalid handle fails the whole wait, although the other is signalled and would satisfy
    // it alone.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED);
    CloseHandle(good);
}

TEST(Waits, WaitAnyReturnsTheFirstSignalledAndClearsEveryAutoResetEvent)
{
    HANDLE e[3] = {CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, TRUE, nullptr),
                   CreateEvent(nullptr, FALSE, TRUE, nullptr)};
    // The result is the lowest signalled index, here 1. The auto-reset event at index 2 was
    // signalled as well and loses its signal too, as the two polls below show.
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), 1u);
    EXPECT_EQ(WaitForSingleObject(e[1], 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(e[2], 0), WAIT_TIMEOUT);
    SetEvent(e[0]);
    SetEvent(e[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), 0u);
    for (HANDLE h : e)
        CloseHandle(h);
}

TEST(Waits, WaitAllNeedsEveryHandleAndTimesOut)
{
    HANDLE e[2] = {CreateEvent(nullptr, TRUE, TRUE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    DWORD start = GetTickCount();
    // The first event is signalled throughout, but a wait for all needs the second one too.
    EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 50), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - start, 50u);
    // The setter signals once the wait is under way; a wait for all cannot end before that.
    std::atomic<bool> waiting{false}, done{false};
    std::thread setter(
        [&]
        {
        // Spins until the main thread announces its wait, for at most 5 seconds so that the thread
        // ends in any case.
        for (DWORD t = GetTickCount(); !waiting && GetTickCount() - t < 5000;)
            std::this_thread::yield();
        EXPECT_FALSE(done) << "the wait ended with one handle unsignalled";
        SetEvent(e[1]);
    });
    // Set just before the wait starts, so SetEvent may come first. That does no harm, as a
    // manual-reset event keeps its signal and the wait then returns at once.
    waiting = true;
    EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, INFINITE), 0u);
    done = true;
    setter.join();
    for (HANDLE h : e)
        CloseHandle(h);
}

TEST(Waits, WaitAnyWithAnInfiniteTimeOutFailsWhenAHandleIsClosed)
{
    HANDLE e[2] = {CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    // Keeps the record of the second event valid while it is abandoned under the wait. It is the
    // reason for the two closes of e[1] at the end.
    KernelObjectAddRef(KernelObjectLookup(e[1]));
    std::atomic<bool> waiting{false}, done{false};
    std::thread closer(
        [&]
        {
        for (DWORD t = GetTickCount(); !waiting && GetTickCount() - t < 5000;)
            std::this_thread::yield();
        EXPECT_FALSE(done) << "the wait ended with nothing signalled";
        AbandonKernelObject(e[1]);
    });
    waiting = true;
    // One abandoned handle ends the wait with a failure, although the first event is still open
    // and could yet be signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, INFINITE), WAIT_FAILED);
    done = true;
    closer.join();
    CloseHandle(e[0]);
    CloseHandle(e[1]);
    CloseHandle(e[1]);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    // Entered twice and left once, so the section is still held when the other thread tries it.
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // Held here, the lock is busy for another thread; left, that thread takes it.
    int busy = 0;
    // The attempt needs a thread of its own, because the owner could simply enter again. trylock
    // reports EBUSY at once where EnterCriticalSection would block for good.
    std::thread([&] { busy = pthread_mutex_trylock(&cs.mutex); }).join();
    EXPECT_EQ(busy, EBUSY);
    // Balances the first enter. Without it the thread below would never get in and join would
    // hang.
    LeaveCriticalSection(&cs);
    std::atomic<bool> entered{false};
    std::thread other(
        [&]
        {
        EnterCriticalSection(&cs);
        entered = true;
        LeaveCriticalSection(&cs);
    });
    other.join();
    EXPECT_TRUE(entered);

    // Many threads incrementing under the lock lose nothing.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
            for (int i = 0; i < 10000; ++i)
            {
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    // Comes after the joins, since no thread may still be using the section when it is deleted.
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, ResultsAndAtomicity)
{
    volatile LONG v = 5;
    // Increment and decrement return the new value, whereas the exchange calls return the old one.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    // The new value comes before the one to compare with. v holds 9 and not 8, so the 1 is not
    // stored, and the returned 9 tells the caller so.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9); // no match: unchanged
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);

    int a = 0, b = 0;
    // The pointer itself is volatile, not what it points to, as the exchange works on the pointer.
    void* volatile p = &a;
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &b), &a);
    EXPECT_EQ(p, &a);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
    EXPECT_EQ(p, &b);

    // No lock here: the total of 8 * 20000 comes out only if each increment is atomic.
    volatile LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
            for (int i = 0; i < 20000; ++i)
                InterlockedIncrement(&shared);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared, 160000);
}
