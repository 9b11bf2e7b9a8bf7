// Handle numbering, reference counts, the registry finders and CloseHandle's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "platform/process.h"
#include "platform/sync.h"

namespace
{
// Creates an unnamed manual-reset event that is not signalled. Having no name, it is a new object
// at each call and so a simple way to use up a handle.
HANDLE sNewEvent() { return CreateEvent(nullptr, TRUE, FALSE, nullptr); }
} // namespace

TEST(KernelObject, HandlesAreDenseAndTheTableGrowsWithoutGaps)
{
    // Freed records are handed out again first (earlier tests of this process leave some);
    // once none is left the table grows and hands out its new records lowest first, so the
    // creations that cross growth boundaries give consecutive handles.
    std::vector<HANDLE> handles;
    HANDLE highest = 0;
    DWORD run = 0;
    // A run of this length has to cross at least two growths of the table, wherever it begins.
    const DWORD want = 2 * HANDLE_TABLE_GROWTH + 1;
    // The upper limit ends the loop when the handles never form a long enough run; the check after
    // it then fails.
    while (run < want && handles.size() < 20000)
    {
        const HANDLE h = sNewEvent();
        ASSERT_NE(h, 0u);
        handles.push_back(h);
        // The next number extends the run, a jump upwards starts a new one at 1, and a recycled
        // lower handle resets it to 0. After 5, 6, 7 a recycled 3 gives 0, and a following 8 gives
        // 1 because the highest is still 7.
        run = h == highest + 1 ? run + 1 : h > highest ? 1 : 0;
        highest = std::max(highest, h);
    }
    EXPECT_GE(run, want) << "new records came out with gaps";
    // The set drops duplicates, so equal sizes mean that no live handle was given out twice.
    EXPECT_EQ(std::set<HANDLE>(handles.begin(), handles.end()).size(), handles.size());
    for (HANDLE h : handles)
        ASSERT_TRUE(CloseHandle(h));
}

TEST(KernelObject, MostRecentlyFreedHandleIsReusedFirst)
{
    HANDLE a = sNewEvent();
    HANDLE b = sNewEvent();
    HANDLE c = sNewEvent();
    // The handles on both sides stay open, so b is the most recently freed one when the next event
    // is created.
    ASSERT_TRUE(CloseHandle(b));
    HANDLE again = sNewEvent();
    EXPECT_EQ(again, b);
    CloseHandle(a);
    CloseHandle(c);
    CloseHandle(again);
}

TEST(KernelObject, CloseHandleErrors)
{
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HANDLE h = sNewEvent();
    ASSERT_TRUE(CloseHandle(h));
    // Clearing the value first makes sure that the error read below was set by this call. Zero
    // counts as a bad parameter, while a closed or unknown number counts as a bad handle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(0x7FFFFFFF));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// On Windows each thread has its own last error. Here the second thread sees the first one's
// value, and its own write is visible to the first.
TEST(KernelObject, LastErrorIsOneValueForAllThreads)
{
    SetLastError(1234);
    DWORD seen = 0;
    pthread_t t;
    pthread_create(
        &t, nullptr,
        [](void* out) -> void*
        {
        *static_cast<DWORD*>(out) = GetLastError();
        SetLastError(99);
        return nullptr;
        },
        &seen);
    // The join makes the other thread's writes complete before seen and the shared value are read.
    pthread_join(t, nullptr);
    EXPECT_EQ(seen, 1234u);
    EXPECT_EQ(GetLastError(), 99u);
}

TEST(KernelObject, FinderTakesAReference)
{
    HANDLE module = ModuleObjectCreate();
    // The lookup adds no reference, unlike the finder below: two closes are enough to free the
    // record.
    KernelObject* object = KernelObjectLookup(module);
    ASSERT_NE(object, nullptr);
    object->processId[0] = 0xABCD;
    object->processId[1] = 0x1234;
    const DWORD identity[2] = {0xABCD, 0x1234};
    EXPECT_EQ(FindModuleByProcess(identity), module);
    // Both words have to match. A failed search returns 0 and takes no reference, otherwise the
    // two closes below would not free the record.
    const DWORD other[2] = {0xABCD, 0};
    EXPECT_EQ(FindModuleByProcess(other), 0u);
    // Two references now: the first close keeps the record, the second frees it.
    ASSERT_TRUE(CloseHandle(module));
    EXPECT_NE(KernelObjectLookup(module), nullptr);
    ASSERT_TRUE(CloseHandle(module));
    EXPECT_EQ(KernelObjectLookup(module), nullptr);
    EXPECT_EQ(FindModuleByProcess(identity), 0u);
}

TEST(KernelObject, ProcessHandleIsFoundAndHasAPath)
{
    HANDLE process = EmuGetAppInstance();
    ASSERT_NE(process, 0u);
    KernelObject* object = KernelObjectLookup(process);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->kind, KERNEL_OBJECT_MODULE);
    ASSERT_NE(object->modulePath, nullptr);
    // Finding the module by path adds a reference to the same handle, which has to be given back
    // by the CloseHandle below.
    EXPECT_EQ(FindModuleByPath(object->modulePath), process);
    CloseHandle(process); // the finder's reference
    EXPECT_EQ(EmuGetAppInstance(), EmuGetProcessHandle());
}

TEST(KernelObject, FolderSearchHandlesAreNotClosedByCloseHandle)
{
    HANDLE search = KernelObjectCreate(KERNEL_OBJECT_FIND);
    // The fatal exit happens in a child process, so the handle is still open in this one and must
    // be released by the call that suits its kind.
    EXPECT_EXIT(CloseHandle(search), testing::ExitedWithCode(1), "bad case in CloseHandle");
    KernelObjectRelease(search);
}
