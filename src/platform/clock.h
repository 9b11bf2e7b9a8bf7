// Clocks and dates: the millisecond tick count, the performance counter, the
// wall clock, and conversions between FILETIME, SYSTEMTIME and platform seconds.
#pragma once

#include "platform/win32/win32_types.h"

// 100 ns units between 1601-01-01 and the platform epoch 1904-01-01.
inline constexpr std::uint64_t FILETIME_TO_MAC_EPOCH = 95616288000000000ull;
inline constexpr std::uint64_t FILETIME_UNITS_PER_SECOND = 10000000ull;

DWORD GetTickCount();
DWORD timeGetTime();
DWORD GetMillisecondCount();

// The one settable tick source behind the millisecond clocks above and the performance counter. In
// manual mode they read a value that only ClockAdvance moves, so a scripted run sees the same times on
// every machine; the wall-clock dates stay real. The thread that sets the manual clock owns it: a
// Sleep there moves the clock by its length instead of waiting. Safe from any thread.
void ClockSetManual(DWORD start);
void ClockAdvance(DWORD milliseconds);
void ClockSetReal();
bool ClockIsManual();
// True when the calling thread's sleep was taken by the manual clock (which has moved by it).
bool ClockTakeSleep(DWORD milliseconds);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

void GetSystemTime(SYSTEMTIME* out);
void GetLocalTime(SYSTEMTIME* out);

BOOL FileTimeToLocalFileTime(const FILETIME* in, FILETIME* out);
BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out);
BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// Platform seconds are unsigned 32-bit seconds since 1904; a FILETIME outside that range gives false.
BOOL FileTimeToMacSeconds(const FILETIME* in, DWORD* seconds);
BOOL MacSecondsToFileTime(DWORD seconds, FILETIME* out);

inline constexpr DWORD DATE_SHORTDATE = 1;
inline constexpr DWORD DATE_LONGDATE = 2;
int GetDateFormat(DWORD locale, DWORD flags, const SYSTEMTIME* time, const char* format, char* buffer, int size);
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* out);

void HexWord16(WORD value, char* out);
void HexWord32(DWORD value, char* out);

// Seconds east of UTC of the local time zone now.
LONG EmuLocalOffsetSeconds();
// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t EmuDaysFromCivil(std::int64_t year, unsigned month, unsigned day);
void EmuCivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day);
