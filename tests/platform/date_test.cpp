// Date conversions against the C library's own calendar (timegm, gmtime_r).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/clock.h"
#include "platform/thread.h"

namespace
{
// Checks conversions between calendar fields, counts of 100 ns since 1601 and 32-bit seconds since
// 1904, then time zones, date texts and the tick clocks. Expected file times are built from Unix
// seconds by sFromUnix, with timegm supplying the seconds for the table of dates, so the calendar
// arithmetic is not checked against itself. The time zone and the manual clock are process-wide;
// the tests that set them go back to the earlier zone and the real clock.
constexpr std::int64_t kUnitsPerSecond = 10000000;
// 134774 days of 86400 seconds lie between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kSecondsTo1970 = 11644473600ll;

// Moves the origin to 1601, scales to 100 ns units and splits the result into two 32-bit halves.
// Negative seconds work back to 1601, where -11644473600 gives 0; anything earlier would wrap in
// the unsigned value.
FILETIME sFromUnix(std::int64_t seconds)
{
    std::uint64_t v = static_cast<std::uint64_t>((seconds + kSecondsTo1970) * kUnitsPerSecond);
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

struct DateCase
{
    int year, month, day, hour, minute, second;
};

// 1601 and 1904 are the two epochs; 1970 the C library's; 2038 and later are past 32-bit time_t.
constexpr DateCase kDates[] = {
    {1601, 1, 1, 0, 0, 0},      {1601, 12, 31, 23, 59, 59}, {1700, 3, 1, 12, 0, 0},     {1899, 12, 31, 0, 0, 1},
    {1900, 2, 28, 6, 30, 0},    {1904, 1, 1, 0, 0, 0},      {1904, 2, 29, 13, 14, 15},  {1969, 12, 31, 23, 59, 59},
    {1970, 1, 1, 0, 0, 0},      {2000, 2, 29, 8, 8, 8},     {2024, 12, 31, 23, 59, 59}, {2038, 1, 19, 3, 14, 8},
    {2038, 1, 19, 3, 14, 7},    {2040, 2, 6, 6, 28, 15},    {2100, 3, 1, 0, 0, 0},      {2400, 2, 29, 23, 0, 0},
    {9999, 12, 31, 23, 59, 59},
};
} // namespace

TEST(Dates, SystemTimeAndFileTimeAgreeWithTheCLibrary)
{
    for (const DateCase& c : kDates)
    {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        struct tm tm = {};
        // struct tm counts years from 1900 and months from 0, so 1601 is stored as -299 and
        // January as 0.
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        tm.tm_sec = c.second;
        // timegm reads the fields as UTC, where mktime would apply the local zone. The result is
        // negative before 1970.
        std::int64_t unix = timegm(&tm);

        // The weekday is 3 whatever the date, so the conversion has to ignore it; the way back
        // must compute the real one, which is compared with gmtime_r. The 999 milliseconds are
        // dropped: the file time must equal the whole second.
        SYSTEMTIME st = {static_cast<WORD>(c.year),
                         static_cast<WORD>(c.month),
                         3,
                         static_cast<WORD>(c.day),
                         static_cast<WORD>(c.hour),
                         static_cast<WORD>(c.minute),
                         static_cast<WORD>(c.second),
                         999};
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
        FILETIME expected = sFromUnix(unix);
        EXPECT_EQ(ft.dwLowDateTime, expected.dwLowDateTime);
        EXPECT_EQ(ft.dwHighDateTime, expected.dwHighDateTime);

        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        time_t t = static_cast<time_t>(unix);
        struct tm g;
        gmtime_r(&t, &g);
        EXPECT_EQ(back.wYear, c.year);
        EXPECT_EQ(back.wMonth, c.month);
        EXPECT_EQ(back.wDay, c.day);
        EXPECT_EQ(back.wHour, c.hour);
        EXPECT_EQ(back.wMinute, c.minute);
        EXPECT_EQ(back.wSecond, c.second);
        EXPECT_EQ(back.wDayOfWeek, g.tm_wday);
        EXPECT_EQ(back.wMilliseconds, 0);
    }
}

TEST(Dates, PlatformEpochIsAFriday)
{
    std::uint64_t v = FILETIME_TO_MAC_EPOCH;
    FILETIME ft{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, 1904);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wDayOfWeek, 5);
}

TEST(Dates, PlatformSecondsAreBoundedToTheir32BitRange)
{
    FILETIME ft;
    // The largest count, 4294967295 seconds after 1904, is 2040-02-06 06:28:15 and must survive
    // the round trip unchanged.
    ASSERT_TRUE(MacSecondsToFileTime(0xFFFFFFFFu, &ft));
    DWORD seconds = 0;
    ASSERT_TRUE(FileTimeToMacSeconds(&ft, &seconds));
    EXPECT_EQ(seconds, 0xFFFFFFFFu);
    FILETIME before1904 = sFromUnix(-2082844801ll); // one second before 1904
    EXPECT_FALSE(FileTimeToMacSeconds(&before1904, &seconds));
    FILETIME after2040 = sFromUnix(2212122496ll); // 2040-02-06 06:28:16, one past the last
    EXPECT_FALSE(FileTimeToMacSeconds(&after2040, &seconds));
    EXPECT_FALSE(FileTimeToMacSeconds(nullptr, &seconds));
    EXPECT_FALSE(MacSecondsToFileTime(0, nullptr));
}

TEST(Dates, InvalidSystemTimesAndNullArgumentsAreRefused)
{
    // The third field is the weekday. Each entry breaks one rule: 29 February in a common year,
    // month 13, a year before 1601, hour 24, day 0.
    const SYSTEMTIME bad[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0, 0},
    };
    FILETIME ft;
    for (const SYSTEMTIME& st : bad)
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &ft));
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &ft));
    EXPECT_EQ(GetTimeZoneInformation(nullptr), 0xFFFFFFFFu);
}

TEST(Dates, CompareFileTimeIsUnsignedByHighThenLowWord)
{
    // b has the largest low word yet sorts before c, because the high word decides first. Read as
    // signed, b's low word would be -1 and b would wrongly sort before a.
    FILETIME a{1, 7}, b{0xFFFFFFFFu, 7}, c{0, 8};
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&b, &c), -1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(Dates, LocalTimeFollowsTheTimeZone)
{
    const char* saved = std::getenv("TZ");
    std::string savedTz = saved ? saved : "";
    // In a POSIX TZ string the number is what is added to local time to get UTC, so a zone to the
    // east has a minus sign.
    setenv("TZ", "XST-2", 1); // two hours east of UTC, no daylight saving
    // Makes the C library read TZ again; it is called once more after the old value is put back.
    tzset();
    EXPECT_EQ(EmuLocalOffsetSeconds(), 7200);
    TIME_ZONE_INFORMATION tz;
    EXPECT_EQ(GetTimeZoneInformation(&tz), 0u);
    // Bias is in minutes and has the opposite sign to the offset above: UTC is local time plus
    // Bias.
    EXPECT_EQ(tz.Bias, -120);
    FILETIME utc = sFromUnix(0), local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    SYSTEMTIME st;
    FileTimeToSystemTime(&local, &st);
    EXPECT_EQ(st.wHour, 2);
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Dates, WallClockMatchesTheSystemClock)
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    FILETIME ft;
    SYSTEMTIME whole = st;
    ASSERT_TRUE(SystemTimeToFileTime(&whole, &ft));
    std::uint64_t units = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    std::int64_t ours = static_cast<std::int64_t>(units / kUnitsPerSecond) - kSecondsTo1970;
    // The two clocks are read at different moments and in whole seconds, so a small difference is
    // allowed.
    EXPECT_NEAR(static_cast<double>(ours), static_cast<double>(time(nullptr)), 2.0);
    GetSystemTime(nullptr); // does nothing
}

TEST(Dates, DateFormatsAndHexWords)
{
    SYSTEMTIME st = {2026, 3, 2, 7, 0, 0, 0, 0};
    char buffer[64];
    // The result is 0 although the text was written, so it says nothing about the text's length.
    EXPECT_EQ(GetDateFormat(0, DATE_SHORTDATE, &st, nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "3/7/2026");
    // Four bytes hold "3/7" and the terminator; the rest of the date is cut off.
    GetDateFormat(0, DATE_SHORTDATE, &st, nullptr, buffer, 4);
    EXPECT_STREQ(buffer, "3/7");
    GetDateFormat(0, DATE_LONGDATE, &st, nullptr, buffer, sizeof buffer);
    EXPECT_NE(std::string(buffer).find("2026"), std::string::npos);

    // The zeroed ninth byte ends the text whether or not HexWord32 writes a terminator.
    char hex[9] = {};
    HexWord32(0x00AB12CFu, hex);
    EXPECT_STREQ(hex, "00AB12CF");
    char hex4[5] = {};
    HexWord16(0xBEEF, hex4);
    EXPECT_STREQ(hex4, "BEEF");
}

TEST(Clocks, AManualClockMovesOnlyWhenAdvancedAndWrapsLikeTheRealOne)
{
    // Starts 16 ms before the 32-bit count wraps. The owner's sleep of 5 gives 0xFFFFFFF5, and 35
    // more gives 0x100000018, of which 0x18 remains.
    ClockSetManual(0xFFFFFFF0u);
    EXPECT_TRUE(ClockIsManual());
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    LARGE_INTEGER before, after, frequency;
    QueryPerformanceCounter(&before);
    QueryPerformanceFrequency(&frequency);
    // A sleep on another thread waits in wall time and leaves the clock alone.
    std::thread other([] { Sleep(5); });
    other.join();
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    // The owner's sleep is clock time: it returns at once and moves every clock by its length.
    Sleep(5);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF5u);
    ClockAdvance(35);
    EXPECT_EQ(GetTickCount(), 0x18u);
    EXPECT_EQ(GetMillisecondCount(), 0x18u);
    // The counter does not wrap with the tick count.
    QueryPerformanceCounter(&after);
    // 5 ms slept and 35 ms advanced make 40. Multiplying before dividing keeps the milliseconds in
    // integer arithmetic.
    EXPECT_EQ((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 40);
    ClockSetReal();
    EXPECT_FALSE(ClockIsManual());
    DWORD a = GetTickCount();
    Sleep(20);
    // Unsigned subtraction gives the elapsed time even if the count wraps in between. The bound is
    // below 20 to allow for a coarse clock.
    EXPECT_GE(GetTickCount() - a, 15u);
}
