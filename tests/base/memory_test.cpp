// The allocator's debug options and the block rules that callers lean on.
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory.h"
#include "base/registry.h"
#include "support/temp_dir.h"

namespace
{
TEST(MemoryDebugOptions, ReadOnceUntilReset)
{
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ZRegFreeAll();
    ZMemResetDebug();

    ZRegSaveValue("Internal", "Debug Memory", 0, 1);
    EXPECT_FALSE(ZMemLoadDebugOptions()) << "no Protect Memory value yet";
    DWORD debug = 0, protect = 0;
    ZMemGetDebugOptions(&debug, &protect);
    EXPECT_EQ(debug, 1u);

    ZRegSaveValue("Internal", "Debug Memory", 0, 2);
    ZRegSaveValue("Internal", "Protect Memory", 0, 5);
    EXPECT_TRUE(ZMemLoadDebugOptions()) << "loaded before";
    ZMemGetDebugOptions(&debug, &protect);
    EXPECT_EQ(debug, 1u);

    EXPECT_EQ(ZMemResetDebug(), 1);
    EXPECT_TRUE(ZMemLoadDebugOptions());
    ZMemGetDebugOptions(&debug, &protect);
    EXPECT_EQ(debug, 2u);
    EXPECT_EQ(protect, 5u);

    ZRegFreeAll();
    unsetenv("XDG_CONFIG_HOME");
}

TEST(MemoryBlocks, ZeroFillNullFreeAndNoMove)
{
    auto* zeroed = static_cast<unsigned char*>(ZALLOC(4096, ZMEM_ZERO));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(zeroed[i], 0) << i;
    std::memset(zeroed, 0x5A, 4096);
    // A block that may not move cannot be resized; it stays as it was.
    EXPECT_EQ(ZREALLOC(zeroed, 16, ZMEM_NO_MOVE), nullptr);
    EXPECT_EQ(zeroed[4095], 0x5A);
    EXPECT_EQ(ZFREE(zeroed), 1);
    EXPECT_EQ(ZFREE(nullptr), 1);
    // Without a block the rule does not apply.
    void* fresh = ZREALLOC(nullptr, 32, ZMEM_NO_MOVE);
    EXPECT_NE(fresh, nullptr);
    ZFREE(fresh);
    void* a = ZALLOC(0, 0);
    void* b = ZALLOC(0, 0);
    EXPECT_NE(a, b);
    ZFREE(a);
    ZFREE(b);
}
} // namespace
