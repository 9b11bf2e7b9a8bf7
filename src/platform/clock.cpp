// Clocks over CLOCK_MONOTONIC and dates by integer calendar arithmetic, so
// every date from 1601 on converts the same whatever the C library's range.
#include "platform/clock.h"

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
struct ClockState
{
    bool based = false;
    std::int64_t baseLocalSeconds = 0; // local time in seconds since 1970 at the first request
    DWORD baseTick = 0;
};
ClockState sClockState;

constexpr std::int64_t kSecondsPerDay = 86400;
// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeToUnixSeconds = 11644473600ll;

// Microseconds from an arbitrary start that setting the date does not disturb, so the values are
// good for differences and not as dates.
std::uint64_t sMicroseconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000u + std::uint64_t(ts.tv_nsec) / 1000u;
}

std::uint64_t sFileTimeValue(const FILETIME& t)
{
    return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

void sSetFileTime(FILETIME* out, std::uint64_t v)
{
    out->dwLowDateTime = static_cast<DWORD>(v);
    out->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// Fills the date fields from seconds since 1970; milliseconds are left to the caller.
void sSecondsToSystemTime(std::int64_t seconds, SYSTEMTIME* out)
{
    // Division truncates toward zero, so times before 1970 need a borrow. For -1 second, days is 0
    // and rest is -1; the correction gives day -1 and rest 86399, which is 1969-12-31 23:59:59.
    // The weekday formula below adds 7 for the same reason, as the remainder of a negative day
    // count is negative.
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    if (rest < 0)
    {
        rest += kSecondsPerDay;
        --days;
    }
    std::int64_t year;
    unsigned month, day;
    EmuCivilFromDays(days, &year, &month, &day);
    out->wYear = static_cast<WORD>(year);
    out->wMonth = static_cast<WORD>(month);
    out->wDay = static_cast<WORD>(day);
    // 1970-01-01 was a Thursday (4).
    std::int64_t weekday = (days % 7 + 7 + 4) % 7;
    out->wDayOfWeek = static_cast<WORD>(weekday);
    out->wHour = static_cast<WORD>(rest / 3600);
    out->wMinute = static_cast<WORD>(rest / 60 % 60);
    out->wSecond = static_cast<WORD>(rest % 60);
}

bool sIsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned sDaysInMonth(std::int64_t y, unsigned m)
{
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && sIsLeap(y) ? 29 : kDays[m - 1];
}
} // namespace

std::int64_t EmuDaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March so that the leap day falls at the end, and in eras of 400
    // years, which have 146097 days each. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306
    // and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void EmuCivilFromDays(std::int64_t z, std::int64_t* year, unsigned* month, unsigned* day)
{
    // The inverse of EmuDaysFromCivil, through the same March-based years and 400-year eras. Day 0
    // gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence January 1. The month has to be
    // stored before the year, because January and February belong to the next calendar year: 369 +
    // 1600 + 1 is 1970.
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<std::int64_t>(yoe) + era * 400 + (*month <= 2);
}

namespace
{
std::atomic<bool> sManual{false};
std::atomic<DWORD> sManualTick{0};
// The performance counter of manual mode: a 64-bit count of milliseconds, so it never wraps.
std::atomic<std::uint64_t> sManualTotal{0};
std::atomic<pid_t> sManualOwner{0};
} // namespace

void ClockSetManual(DWORD start)
{
    // The values and the owner are stored before the flag, so a thread that sees manual mode
    // switched on also sees the start tick and who owns the clock.
    sManualTick.store(start);
    sManualTotal.store(start);
    sManualOwner.store(static_cast<pid_t>(syscall(SYS_gettid)));
    sManual.store(true);
}

void ClockAdvance(DWORD milliseconds)
{
    sManualTick.fetch_add(milliseconds);
    sManualTotal.fetch_add(milliseconds);
}
void ClockSetReal()
{
    sManual.store(false);
    sManualOwner.store(0);
}
bool ClockIsManual() { return sManual.load(); }

bool ClockTakeSleep(DWORD milliseconds)
{
    // A thread other than the owner gets false and the clock does not move, so its sleep is left
    // to the caller.
    if (!sManual.load() || sManualOwner.load() != static_cast<pid_t>(syscall(SYS_gettid)))
        return false;
    ClockAdvance(milliseconds);
    return true;
}

DWORD GetMillisecondCount()
{
    if (sManual.load())
        return sManualTick.load();
    return static_cast<DWORD>(sMicroseconds() / 1000u);
}
DWORD GetTickCount() { return GetMillisecondCount(); }
DWORD timeGetTime() { return GetMillisecondCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (sManual.load())
    {
        // Milliseconds times 1000 gives microseconds, the unit of the real branch, so the fixed
        // frequency of 1000000 fits both modes.
        counter->QuadPart = static_cast<LONGLONG>(sManualTotal.load() * 1000u);
        return TRUE;
    }
    counter->QuadPart = static_cast<LONGLONG>(sMicroseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = 1000000;
    return TRUE;
}

LONG EmuLocalOffsetSeconds()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return static_cast<LONG>(local.tm_gmtoff);
}

namespace
{
void sGetClockTime(SYSTEMTIME* out, bool utc)
{
    if (!out)
        return;
    if (!sClockState.based)
    {
        // The first request ties a local time to a tick. Later requests add elapsed ticks to it
        // instead of reading the date again, so they do not follow a system clock that is set
        // afterwards.
        sClockState.baseLocalSeconds = static_cast<std::int64_t>(time(nullptr)) + EmuLocalOffsetSeconds();
        sClockState.baseTick = GetTickCount();
        sClockState.based = true;
    }
    // Unsigned subtraction stays right when the tick count wraps between the two readings. An
    // elapsed value of 2500 adds 2 seconds here and gives 500 milliseconds below.
    DWORD elapsed = GetTickCount() - sClockState.baseTick;
    std::int64_t seconds = sClockState.baseLocalSeconds + elapsed / 1000;
    if (utc)
        seconds -= EmuLocalOffsetSeconds();
    sSecondsToSystemTime(seconds, out);
    out->wMilliseconds = static_cast<WORD>(elapsed % 1000);
}
} // namespace

void GetSystemTime(SYSTEMTIME* out) { sGetClockTime(out, true); }
void GetLocalTime(SYSTEMTIME* out) { sGetClockTime(out, false); }

BOOL FileTimeToLocalFileTime(const FILETIME* in, FILETIME* out)
{
    if (!in || !out)
        return FALSE;
    std::int64_t offset = std::int64_t(EmuLocalOffsetSeconds()) * std::int64_t(FILETIME_UNITS_PER_SECOND);
    // West of UTC the offset is negative. Converted to unsigned it wraps, and the modulo 2^64
    // addition then subtracts as intended.
    sSetFileTime(out, sFileTimeValue(*in) + static_cast<std::uint64_t>(offset));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out)
{
    if (!in || !out)
        return FALSE;
    std::uint64_t value = sFileTimeValue(*in);
    // SYSTEMTIME years end at 30827, as in Win32.
    if (value >= 0x8000000000000000ull)
        return FALSE;
    // The division drops the fraction of a second, which is why the milliseconds are set to 0.
    std::int64_t seconds = static_cast<std::int64_t>(value / FILETIME_UNITS_PER_SECOND) - kFileTimeToUnixSeconds;
    sSecondsToSystemTime(seconds, out);
    out->wMilliseconds = 0;
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out)
{
    if (!in || !out)
        return FALSE;
    // The day is checked against the month's real length, so 2023-02-29 is refused and 2024-02-29
    // passes. sDaysInMonth indexes its table with m - 1, so the month has to be tested before the
    // day. The weekday and the milliseconds of the input are not used.
    if (in->wYear < 1601 || in->wYear > 30827 || in->wMonth < 1 || in->wMonth > 12 || in->wDay < 1 ||
        in->wDay > sDaysInMonth(in->wYear, in->wMonth) || in->wHour > 23 || in->wMinute > 59 || in->wSecond > 59)
        return FALSE;
    std::int64_t days = EmuDaysFromCivil(in->wYear, in->wMonth, in->wDay);
    std::int64_t seconds = days * kSecondsPerDay + in->wHour * 3600 + in->wMinute * 60 + in->wSecond;
    std::uint64_t units = static_cast<std::uint64_t>(seconds + kFileTimeToUnixSeconds) * FILETIME_UNITS_PER_SECOND;
    sSetFileTime(out, units);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    if (a->dwHighDateTime != b->dwHighDateTime)
        return a->dwHighDateTime < b->dwHighDateTime ? -1 : 1;
    if (a->dwLowDateTime != b->dwLowDateTime)
        return a->dwLowDateTime < b->dwLowDateTime ? -1 : 1;
    return 0;
}

BOOL FileTimeToMacSeconds(const FILETIME* in, DWORD* seconds)
{
    if (!in || !seconds)
        return FALSE;
    std::uint64_t value = sFileTimeValue(*in);
    // Checked before the subtraction, which would otherwise wrap to a huge value. A time equal to
    // the epoch gives 0, and the test further down refuses whatever does not fit in 32 bits.
    if (value < FILETIME_TO_MAC_EPOCH)
        return FALSE;
    std::uint64_t s = (value - FILETIME_TO_MAC_EPOCH) / FILETIME_UNITS_PER_SECOND;
    if (s > 0xFFFFFFFFull)
        return FALSE;
    *seconds = static_cast<DWORD>(s);
    return TRUE;
}

BOOL MacSecondsToFileTime(DWORD seconds, FILETIME* out)
{
    if (!out)
        return FALSE;
    sSetFileTime(out, FILETIME_TO_MAC_EPOCH + std::uint64_t(seconds) * FILETIME_UNITS_PER_SECOND);
    return TRUE;
}

int GetDateFormat(DWORD, DWORD flags, const SYSTEMTIME* time, const char*, char* buffer, int size)
{
    if (!time || !buffer || size <= 0)
        return 0;
    char text[128];
    if (flags & DATE_SHORTDATE)
    {
        std::snprintf(text, sizeof text, "%u/%u/%u", time->wMonth, time->wDay, time->wYear);
    }
    else
    {
        // struct tm counts years from 1900 and months from 0. The weekday comes from the caller's
        // field and is not worked out from the date; the remainder keeps it within the seven
        // names.
        struct tm tm = {};
        tm.tm_year = time->wYear - 1900;
        tm.tm_mon = time->wMonth - 1;
        tm.tm_mday = time->wDay;
        tm.tm_wday = time->wDayOfWeek % 7;
        // Day and month names in the user's language.
        locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (!user)
            user = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        const char* layout = (flags & DATE_LONGDATE) ? "%A, %B %d, %Y" : "%a, %b %d, %Y";
        // strftime_l returns 0 when the text does not fit and leaves the array unspecified, so it
        // is made empty. Using a locale object leaves the process's global locale alone.
        if (!user || strftime_l(text, sizeof text, layout, &tm, user) == 0)
            text[0] = '\0';
        if (user)
            freelocale(user);
    }
    std::size_t n = std::strlen(text);
    // Text that is too long is cut to leave room for the NUL: a size of 5 keeps 4 characters.
    if (n > static_cast<std::size_t>(size - 1))
        n = static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return 0;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* out)
{
    if (!out)
        return 0xFFFFFFFFu;
    std::memset(out, 0, sizeof *out);
    // Bias is what has to be added to local time to get UTC, in minutes, so the sign is reversed:
    // 7200 seconds east of UTC becomes -120.
    out->Bias = -(EmuLocalOffsetSeconds() / 60);
    return 0;
}

// Writes exactly four digits, highest first, and no NUL; 0x1AF gives "01AF". HexWord32 builds its
// eight digits from two such calls and does not terminate them either.
void HexWord16(WORD value, char* out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i)
        out[i] = kDigits[(value >> (12 - 4 * i)) & 0xF];
}

void HexWord32(DWORD value, char* out)
{
    HexWord16(static_cast<WORD>(value >> 16), out);
    HexWord16(static_cast<WORD>(value), out + 4);
}
