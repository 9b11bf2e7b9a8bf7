// Library options and the handle units' leak reports at shutdown.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/error.h"
#include "base/zelko.h"
#include "platform/win32/kernel_object.h"

TEST(Zelko, OptionsCheckTheirSizesAndValues)
{
    std::uint32_t v = 3000;
    EXPECT_FALSE(ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &v, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ZelkoGetOption(ZELKO_OPTION_STREAM_CHUNK), ZELKO_DEFAULT_STREAM_CHUNK);
    v = 4096;
    EXPECT_TRUE(ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &v, 4));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(ZelkoGetOption(ZELKO_OPTION_STREAM_CHUNK), 4096u);
    v = 0;
    EXPECT_FALSE(ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &v, 4));
    std::uint32_t pair[2] = {1, 2};
    EXPECT_FALSE(ZelkoSetOption(ZELKO_OPTION_LOG_OPTIONS, pair, 4));
    EXPECT_TRUE(ZelkoSetOption(ZELKO_OPTION_LOG_OPTIONS, pair, 8));
    EXPECT_FALSE(ZelkoSetOption(ZELKO_OPTION_STORED, pair, 8));
    EXPECT_TRUE(ZelkoSetOption(9, &v, 4)); // stores nothing
    EXPECT_EQ(ZelkoGetOption(9), 0u);
    EXPECT_FALSE(ZelkoSetOption(1, nullptr, 4));
    // Later tests of the process find the options as the library starts.
    v = ZELKO_DEFAULT_STREAM_CHUNK;
    EXPECT_TRUE(ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &v, 4));
    const std::uint32_t none[2] = {0, 0};
    EXPECT_TRUE(ZelkoSetOption(ZELKO_OPTION_LOG_OPTIONS, none, 8));
}

TEST(Zelko, HandleUnitsReleaseWhatIsLeftAndRefuseStrangers)
{
    ZGdiObject* font = ZGdiCreateObject(0, 64);
    ZGdiCreateObject(1, 0);
    ZTransRecord* t = ZTransCreate(32, 7);
    ZCodeCreateStream(16);
    EXPECT_TRUE(ZTransDelete(t)); // its buffer goes to the cache, freed at destroy
    EXPECT_TRUE(ZGdiReserveScratch(100));
    EXPECT_TRUE(ZGdiReserveScratch(50)); // fits the buffer it has
    EXPECT_FALSE(ZGdiReserveScratch(0));
    EXPECT_TRUE(ZGdiDeleteObject(font));
    EXPECT_FALSE(ZGdiDeleteObject(nullptr));
    EXPECT_FALSE(ZCodeFreeStream(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ZVidClose(nullptr));
    HZRGN r = ZRgnCreate();
    EXPECT_NE(r, 0u);
    ZRgnDelete(r);
    ZRgnDelete(r + 12345); // never given out: nothing happens
    // What is left is reported and freed; the sanitizer's leak check would see anything kept.
    ZErrSetLeakReportsToDebugOutput(true);
    EXPECT_EQ(ZGdiDestroy(), 1);
    EXPECT_EQ(ZCodeDestroy(), 1);
    EXPECT_EQ(ZTransDestroy(), 1);
    EXPECT_EQ(ZelkoShutdown(), 1); // every list empty now
    ZErrSetLeakReportsToDebugOutput(false);
}
