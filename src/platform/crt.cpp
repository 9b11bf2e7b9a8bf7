// Runtime helpers under their Win32 runtime names.
#include "platform/crt.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
// Supplies C string, number-to-text, random and Windows-style message helpers on top of the
// standard library. The integer converters funnel into one digit writer, and the in-place case
// changers into one mapping loop that leaves a leading path marker alone. Callers own each buffer,
// and the text functions return the pointer they were given. The only state kept between calls is
// this random state, which starts at 1 until EmuSrand replaces it.
std::atomic<unsigned> sRandState{1};

int sLower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

char* sToText(unsigned long long magnitude, bool negative, char* buffer, int radix)
{
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (radix < 2 || radix > 36)
    {
        buffer[0] = '\0';
        return buffer;
    }
    // Radix 2 needs the most room: 64 digits for a 64-bit value. Digits come out lowest first,
    // hence the second, reversing loop.
    char reversed[72];
    int n = 0;
    // The body runs before the test, so zero still yields "0".
    do
    {
        reversed[n++] = kDigits[magnitude % static_cast<unsigned>(radix)];
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    char* out = buffer;
    if (negative)
        *out++ = '-';
    while (n)
        *out++ = reversed[--n];
    *out = '\0';
    return buffer;
}

char* sMapCase(char* s, int (*map)(int))
{
    // The marker test is case-sensitive, so changing the marker's case would stop later calls from
    // recognising it.
    char* p = EmuHasMacPathMarker(s) ? s + MAC_PATH_MARKER_LENGTH : s;
    for (; *p; ++p)
        *p = static_cast<char>(map(static_cast<unsigned char>(*p)));
    return s;
}
} // namespace

bool EmuHasMacPathMarker(const char* s)
{
    // The length test keeps a caller that skips the marker from stepping past the terminator.
    return std::strncmp(s, "\\{MacPath", 9) == 0 && std::strlen(s) >= MAC_PATH_MARKER_LENGTH;
}

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<std::size_t>(-1)); }

int _strnicmp(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        // Characters compare as signed 8-bit values after lower-casing.
        auto ca = static_cast<signed char>(sLower(a[i]));
        auto cb = static_cast<signed char>(sLower(b[i]));
        // Being signed, byte 0xE9 counts as -23 and sorts before every ASCII character, even the
        // terminator.
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

char* _strrev(char* s)
{
    std::size_t n = std::strlen(s);
    for (std::size_t i = 0; i < n / 2; ++i)
        std::swap(s[i], s[n - 1 - i]);
    return s;
}

char* _strupr(char* s) { return sMapCase(s, std::toupper); }
char* _strlwr(char* s) { return sMapCase(s, std::tolower); }

char* _itoa(int value, char* buffer, int radix)
{
    long long v = value;
    // Widening first lets the lowest int be negated without overflow; -255 in radix 16 gives
    // "-FF".
    return sToText(static_cast<unsigned long long>(v < 0 ? -v : v), v < 0, buffer, radix);
}

char* _ultoa(unsigned long value, char* buffer, int radix)
{
    // Only the low 32 bits are kept where unsigned long is wider: 0x100000005 prints as "5".
    return sToText(static_cast<std::uint32_t>(value), false, buffer, radix);
}

char* _ui64toa(unsigned long long value, char* buffer, int radix) { return sToText(value, false, buffer, radix); }

int _vsnprintf(char* buffer, std::size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}

int EmuRand()
{
    // Unsigned arithmetic wraps by design. From state 1 the next is 2745024, and shifting right by
    // 16 gives 41 before the mask.
    unsigned state = sRandState.load(std::memory_order_relaxed) * 214013u + 2531011u;
    sRandState.store(state, std::memory_order_relaxed);
    return static_cast<int>((state >> 16) & EMU_RAND_MAX);
}

void EmuSrand(unsigned seed) { sRandState.store(seed, std::memory_order_relaxed); }

DWORD CharLowerBuff(char* buffer, DWORD count)
{
    if (!buffer || count == 0)
        return 0;
    // The count alone ends the loop; a zero byte does not.
    for (DWORD i = 0; i < count; ++i)
        buffer[i] = static_cast<char>(sLower(buffer[i]));
    return count;
}

DWORD FormatErrorTitle(DWORD flags, const void*, DWORD messageId, DWORD, char* buffer)
{
    const char* title = (flags & FORMAT_MESSAGE_FROM_SYSTEM) ? "Error:" : "Application Error:";
    int n;
    // The caller's buffer holds a title line; the longest text here is well under 64 bytes.
    if (messageId >= 0x10000)
        n = std::snprintf(buffer, 64, "%s %d:%d", title, static_cast<int>(messageId >> 16),
                          static_cast<int>(messageId & 0xFFFF));
    else
        n = std::snprintf(buffer, 64, "%s %d", title, static_cast<int>(messageId & 0xFFFF));
    return n < 0 ? 0 : static_cast<DWORD>(n);
}

BOOL MessageBeep(UINT)
{
    // The terminal's bell, when there is a terminal to ring.
    if (isatty(STDERR_FILENO))
        std::fputc('\a', stderr);
    return TRUE;
}

void OutputDebugStringStub(const char*) {}
BOOL EmuStubReturnTrue() { return TRUE; }
