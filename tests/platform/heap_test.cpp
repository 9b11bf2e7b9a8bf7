// The allocation flags and the accepted virtual-memory forms.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/heap.h"

// When both flags are given, zeroing wins over the 0xEE fill pattern.
TEST(Heap, FillAndZeroFlags)
{
    auto* filled = static_cast<unsigned char*>(EmuMemAlloc(16, EMU_MEM_FILL));
    auto* zeroed = static_cast<unsigned char*>(EmuMemAlloc(16, EMU_MEM_FILL | EMU_MEM_ZERO));
    ASSERT_NE(filled, nullptr);
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(filled[i], 0xEE);
        EXPECT_EQ(zeroed[i], 0);
    }
    EmuMemFree(filled);
    EmuMemFree(zeroed);
    // Requests for zero bytes give distinct, non-null blocks, which have to be freed like others.
    void* a = EmuMemAlloc(0, 0);
    void* b = EmuMemAlloc(0, 0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EmuMemFree(a);
    EmuMemFree(b);
}

TEST(Heap, ReallocKeepsContents)
{
    // Reallocating null acts as an allocation. The copy of four bytes includes the terminator,
    // which the string comparison after growing relies on.
    auto* p = static_cast<char*>(EmuMemRealloc(nullptr, 4));
    std::memcpy(p, "abc", 4);
    // Growing may move the block, so the old pointer must be replaced by the result.
    p = static_cast<char*>(EmuMemRealloc(p, 1 << 16));
    EXPECT_STREQ(p, "abc");
    EmuMemFree(p);
    EXPECT_EQ(GetProcessHeap(), 0u);
    void* h = HeapAlloc(GetProcessHeap(), 0, 32);
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, h));
}

TEST(Heap, VirtualMemoryForms)
{
    // The size is not a multiple of 4096, and the whole of it must be writable up to the last
    // byte.
    void* block = VirtualAlloc(nullptr, 65828, MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 65828);
    EXPECT_EQ(VirtualAlloc(block, 4096, MEM_COMMIT, PAGE_READWRITE), block);
    // MEM_RELEASE takes a size of 0. Any other size is refused and must leave the block usable,
    // which the write to its last byte exercises.
    EXPECT_FALSE(VirtualFree(block, 10, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(nullptr, 0, MEM_RELEASE));
    static_cast<char*>(block)[65827] = 2; // still allocated
    EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));

    void* reserved = VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(reserved, nullptr);
    EXPECT_TRUE(VirtualFree(reserved, 0, MEM_RELEASE));
    // These checks answer false even for null, so a false result says nothing about whether a
    // pointer can be used.
    EXPECT_FALSE(IsBadReadPtr(nullptr, 4));
    EXPECT_FALSE(IsBadCodePtr(nullptr));
    EXPECT_TRUE(VirtualUnlock(nullptr, 0));
}

TEST(Heap, BadVirtualAllocFormIsFatal)
{
    // The statement runs in a child process, so the exit does not end the test program. The
    // pattern is matched against what the child wrote to standard error.
    EXPECT_EXIT(VirtualAlloc(nullptr, 16, MEM_COMMIT, PAGE_NOACCESS), testing::ExitedWithCode(1),
                "bad parms to VirtualAlloc");
}

TEST(Heap, MoveMemoryHandlesOverlapBothWays)
{
    char up[] = "0123456789";
    // The destination overlaps the end of the source. A plain copy from front to back would read
    // bytes it had already overwritten and give 0101010189.
    MoveMemory(up + 2, up, 6);
    EXPECT_STREQ(up, "0101234589");
    char down[] = "0123456789";
    MoveMemory(down, down + 2, 6);
    EXPECT_STREQ(down, "2345676789");
    char z[4] = {1, 2, 3, 4};
    ZeroMemory(z, 2);
    // FillMemory takes the length before the value: two bytes of 9, which add up to 18.
    FillMemory(z + 2, 2, 9);
    EXPECT_EQ(z[0] | z[1], 0);
    EXPECT_EQ(z[2] + z[3], 18);
}
