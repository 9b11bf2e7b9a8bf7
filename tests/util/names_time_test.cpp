// Name hash, capitalisation, lower-casing and the time cache.
#include <gtest/gtest.h>

#include <string>

#include "util/cached_time.h"
#include "util/names.h"

TEST(Names, HashIsCaseInsensitive)
{
    // Both spellings fold to the same letters before hashing, and empty text hashes to 0xFFFF, not
    // 0.
    EXPECT_EQ(StringHashNoCase("abc"), 0x2EC2);
    EXPECT_EQ(StringHashNoCase("ABC"), 0x2EC2);
    EXPECT_EQ(StringHashNoCase(""), 0xFFFF);
    EXPECT_NE(StringHashNoCase("abd"), StringHashNoCase("abc"));
}

TEST(Names, CapitalizeAndLower)
{
    char a[] = "hELLO wORLD";
    CapitalizeName(a);
    EXPECT_STREQ(a, "Hello World");
    char b[] = "  two  spaces x";
    CapitalizeName(b);
    EXPECT_STREQ(b, "  Two  Spaces X");
    CapitalizeName(nullptr);
    std::string huge(2000, 'a');
    CapitalizeName(huge.data());
    EXPECT_EQ(huge, std::string(2000, 'a')); // too long: left alone

    char c[] = "AbC\xC9Z";
    // The count of 4 stops short of the Z, which keeps its case. Byte 0xC9 lies within the count
    // but is not an ASCII letter, so it stays as it is.
    StringToLowerN(c, 4);
    EXPECT_STREQ(c, "abc\xC9Z");
}

namespace
{
std::uint32_t sFakeTick = 0;
std::uint32_t sFakeCalendar = 1000000;
std::uint32_t sTick() { return sFakeTick; }
std::uint32_t sCalendar() { return sFakeCalendar; }
} // namespace

TEST(CachedTime, AdvancesByTicksAndRefreshesAfterThirtySeconds)
{
    CachedTimeClocks fake{sTick, sCalendar};
    CachedTimeSetClocks(&fake);
    sFakeTick = 0xFFFFF000u; // the tick count wraps during the test
    sFakeCalendar = 1000000;
    GetCachedTimeInit();
    sFakeCalendar = 2000000; // the wall clock jumps; the cache does not see it yet
    // The tick count passes zero after 4096 ms and ends at 24904; unsigned subtraction from the
    // start still gives 29000 ms, hence 29 seconds.
    sFakeTick += 29000;
    EXPECT_EQ(GetCachedTime(), 1000029u);
    EXPECT_EQ(GetCachedTime(), 1000029u);
    sFakeTick += 2000; // 31 s since the fill
    // Past thirty seconds this call still answers from the old base, 1000000 + 31; the new
    // calendar value shows from the next call on.
    EXPECT_EQ(GetCachedTime(), 1000031u);
    EXPECT_EQ(GetCachedTime(), 2000000u); // refreshed
    GetCachedTimeShutdown();
    CachedTimeSetClocks(nullptr);
}

TEST(PathComponent, OnlyOneHarmlessComponentPasses)
{
    // The longest name here has 24 characters and passes; the one with 25 below fails.
    for (const char* good : {"a", "Realm", "East Realm", "x.y", "...", "ABCDEFGHIJKLMNOPQRSTUVWX"})
        EXPECT_TRUE(PathComponentIsSafe(good)) << good;
    for (const char* bad :
         {"", ".", "..", "a/b", "/", "a\\b", "c:", "a\nb", "tab\t", "del\x7f", "ABCDEFGHIJKLMNOPQRSTUVWXY"})
        EXPECT_FALSE(PathComponentIsSafe(bad)) << bad;
    EXPECT_FALSE(PathComponentIsSafe(nullptr));
}
