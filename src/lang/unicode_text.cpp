// 16-bit text functions. UTF-8 follows the original definition with sequences
// of up to six bytes; values above 0xFFFF keep their low 16 bits.
#include "lang/unicode_text.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/strings.h"
#include "base/unicode.h"
#include "lang/language.h"

namespace
{
// A lead byte belongs to the row where masking it with leadMask gives leadValue. lowest is the
// smallest value that needs this length, so sDecode can refuse a value spelled with more bytes
// than necessary.
struct Utf8Row
{
    unsigned char leadMask, leadValue;
    int shift;
    std::uint32_t valueMask, lowest;
};
// One row per sequence length, 1 to 6 bytes.
constexpr Utf8Row kUtf8Rows[6] = {
    {0x80, 0x00, 0, 0x7F, 0},
    {0xE0, 0xC0, 6, 0x7FF, 0x80},
    {0xF0, 0xE0, 12, 0xFFFF, 0x800},
    {0xF8, 0xF0, 18, 0x1FFFFF, 0x10000},
    {0xFC, 0xF8, 24, 0x3FFFFFF, 0x200000},
    {0xFE, 0xFC, 30, 0x7FFFFFFF, 0x4000000},
};

// Characters in the stack buffer of UnicodeFromSystem, which adds one for the terminator. A larger
// destination does not get a longer text.
constexpr std::size_t kSystemWorkArea = 1023;

// Decodes one sequence; 0 bytes for an invalid or incomplete one.
int sDecode(const unsigned char* p, std::size_t available, std::uint32_t* value)
{
    if (available == 0)
        return 0;
    for (int len = 1; len <= 6; ++len)
    {
        const Utf8Row& row = kUtf8Rows[len - 1];
        if ((p[0] & row.leadMask) != row.leadValue)
            continue;
        // Checked before any following byte is read, so decoding stays inside the bytes the caller
        // says are there.
        if (static_cast<std::size_t>(len) > available)
            return 0;
        // The lead byte gives its low bits and each following byte six more: C3 A9 starts as 3,
        // then (3 << 6) | 0x29 gives 0xE9.
        std::uint32_t v = p[0] & static_cast<unsigned char>(~row.leadMask);
        for (int i = 1; i < len; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return 0;
            v = (v << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must
        // reach.
        if (v < row.lowest)
            return 0;
        *value = v;
        return len;
    }
    return 0;
}

// isspace is defined only for unsigned char values and EOF, so larger characters must be turned
// away first; a wide space such as 0x3000 is therefore not white space here.
bool sIsSpace(UChar c) { return c < 256 && std::isspace(c); }

// Characters that may not begin a line in the languages broken without spaces: closing
// punctuation, then ASCII letters and digits, then their full-width forms. The letters and digits
// keep a Latin word or a number in one piece.
bool sCjkNoBreakBefore(UChar c)
{
    if (c == 0x2026 || c == 0x3001 || c == 0x3002 || c == 0xFF01 || c == 0xFF0C || c == 0xFF0E || c == 0xFF1F ||
        c == 0xFF61 || c == 0xFF64)
        return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF10 && c <= 0xFF19);
}

// Appends ASCII text to a 16-bit buffer of `size`; false when it did not fit whole.
bool sAppendAscii(UChar* d, std::size_t size, std::size_t* at, const char* text)
{
    for (; *text; ++text)
    {
        // Returns without writing a terminator, so a caller that may run out of room must end the
        // text itself, as UnicodeWordWrap does by going back to its saved position.
        if (*at + 1 >= size)
            return false;
        d[(*at)++] = static_cast<unsigned char>(*text);
    }
    d[*at] = 0;
    return true;
}

// Unlike sAppendAscii, this keeps and terminates what fitted. *at must be below size on entry,
// because the terminator is written at *at even when nothing is added. A null text adds nothing.
bool sAppendText(UChar* d, std::size_t size, std::size_t* at, const UChar* text)
{
    for (; text && *text; ++text)
    {
        if (*at + 1 >= size)
        {
            d[*at] = 0; // a cut text still ends
            return false;
        }
        d[(*at)++] = *text;
    }
    d[*at] = 0;
    return true;
}

// Digits grouped by three with commas.
std::size_t sGroup(std::uint64_t v, char* out)
{
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(v));
    std::size_t o = 0;
    for (int i = 0; i < n; ++i)
    {
        // A comma goes before a digit when a multiple of three digits is left: in 1234567 that is
        // at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The largest 64-bit value
        // takes 20 digits and 6 commas.
        if (i > 0 && (n - i) % 3 == 0)
            out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = '\0';
    return o;
}

// Shared by UnicodeFormat and UnicodeFormatV. The sign travels apart from the magnitude, so
// grouping works on digits alone and no comma can follow the minus.
UChar* sFormat(UChar* d, bool negative, std::uint64_t magnitude, std::size_t size)
{
    if (!d || size == 0)
        return d;
    d[0] = 0;
    if (size < 3)
        return d;
    std::size_t at = 0;
    std::size_t left = size;
    if (negative)
    {
        d[at++] = '-';
        --left;
    }
    char grouped[40];
    std::size_t n = sGroup(magnitude, grouped);
    // A number is replaced by a star rather than cut, and it needs one place beyond its
    // terminator: 1,234 becomes * with size 6 and is written with size 7. The star overwrites a
    // minus already stored.
    if (n >= left - 1)
    {
        d[0] = '*';
        d[1] = 0;
        return d;
    }
    d[at] = 0;
    sAppendAscii(d, size, &at, grouped);
    return d;
}
} // namespace

UChar* UnicodeFromAscii(UChar* d, const char* text, std::size_t size)
{
    if (!d || size == 0)
        return d;
    std::size_t i = 0;
    // The cast stops sign extension where char is signed: byte 0xE9 must become 0x00E9, not
    // 0xFFE9.
    for (; text && text[i] && i + 1 < size; ++i)
        d[i] = static_cast<unsigned char>(text[i]);
    d[i] = 0;
    return d;
}

char* UnicodeToAscii(char* d, const UChar* text, std::size_t size)
{
    if (!d || size == 0)
        return d;
    std::size_t i = 0;
    // Only the low byte of each character is kept, so 0x20AC comes out as 0xAC; text beyond 0xFF
    // does not survive a round trip.
    for (; text && text[i] && i + 1 < size; ++i)
        d[i] = static_cast<char>(text[i] & 0xFF);
    d[i] = '\0';
    return d;
}

UChar* UnicodeFromSystem(UChar* d, const char* utf8, std::size_t size)
{
    if (!d || size == 0)
        return d;
    std::uint16_t work[kSystemWorkArea + 1];
    std::uint32_t units = 0, bytes = 0;
    // Converted in the work buffer first, so the destination is written only by the bounded copy
    // below. A null text or a failed conversion gives an empty result, not a partial one.
    int r = utf8 ? ZStrUtf8ToUtf16(work, kSystemWorkArea + 1, utf8, ZSTR_NO_LIMIT, &units, &bytes) : -1;
    if (r != 0)
        work[0] = 0;
    std::size_t i = 0;
    for (; work[i] && i + 1 < size; ++i)
        d[i] = work[i];
    d[i] = 0;
    return d;
}

UChar* UnicodeFromUtf8(UChar* d, const char* utf8, std::size_t size)
{
    if (!d || size == 0)
        return d;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    std::size_t available = std::strlen(reinterpret_cast<const char*>(p));
    std::size_t i = 0;
    while (*p && i + 1 < size)
    {
        std::uint32_t v;
        int len = sDecode(p, available, &v);
        // Decoding ends at the first bad sequence and keeps the characters before it, while
        // Utf8Length skips such bytes and goes on. The two can therefore disagree on damaged text.
        if (len == 0)
            break;
        // The cast drops the high bits: 0x1F600 is stored as 0xF600.
        d[i++] = static_cast<UChar>(v);
        p += len;
        available -= static_cast<std::size_t>(len);
    }
    d[i] = 0;
    return d;
}

// Writes one to three bytes without a terminator, so the destination needs room for three. For
// example 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC.
int Utf8EncodeChar(char* d, UChar value)
{
    if (value < 0x80)
    {
        d[0] = static_cast<char>(value);
        return 1;
    }
    if (value < 0x800)
    {
        d[0] = static_cast<char>(0xC0 | (value >> 6));
        d[1] = static_cast<char>(0x80 | (value & 0x3F));
        return 2;
    }
    d[0] = static_cast<char>(0xE0 | (value >> 12));
    d[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    d[2] = static_cast<char>(0x80 | (value & 0x3F));
    return 3;
}

char* UnicodeToUtf8(char* d, const UChar* text, std::size_t size)
{
    if (!d || size == 0)
        return d;
    std::size_t at = 0;
    for (; text && *text; ++text)
    {
        char bytes[3];
        int n = Utf8EncodeChar(bytes, *text);
        // Each character is encoded aside and copied whole or not at all, so a full buffer does
        // not end in half a sequence. size - 1 reserves the terminator.
        if (at + static_cast<std::size_t>(n) > size - 1)
            break;
        std::memcpy(d + at, bytes, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
    }
    d[at] = '\0';
    return d;
}

int Utf8Length(const char* utf8, std::size_t limit)
{
    if (!utf8)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    int count = 0;
    std::size_t at = 0;
    // The limit is tested before the byte is read, so the text needs no terminator within it. A
    // sequence cut off by the limit is not counted.
    while (at < limit && p[at])
    {
        std::uint32_t v;
        int len = sDecode(p + at, limit - at, &v);
        if (len == 0)
        {
            // A NUL inside a started sequence ends the count; a byte that starts no valid sequence is skipped.
            if (p[at] >= 0xC0)
                for (std::size_t k = at + 1; k < limit && k <= at + 5; ++k)
                {
                    if (p[k] == 0)
                        return count;
                    if ((p[k] & 0xC0) != 0x80)
                        break;
                }
            ++at;
            continue;
        }
        ++count;
        at += static_cast<std::size_t>(len);
    }
    return count;
}

UChar* UnicodeCopy(UChar* d, const UChar* s, std::size_t size)
{
    if (!d || size == 0)
        return d;
    std::size_t at = 0;
    d[0] = 0;
    sAppendText(d, size, &at, s);
    return d;
}

// Fills exactly n characters, padding with zeros after the source ends. A source of n or more
// characters leaves no terminator, so the caller must add one. The destination is not checked for
// null.
UChar* UnicodeCopyN(UChar* d, const UChar* s, std::size_t n)
{
    std::size_t i = 0;
    for (; i < n && s && s[i]; ++i)
        d[i] = s[i];
    for (; i < n; ++i)
        d[i] = 0;
    return d;
}

UChar* UnicodeAppend(UChar* d, const UChar* s, std::size_t size)
{
    if (!d || size == 0)
        return d;
    std::size_t at = UnicodeLength(d);
    // A destination whose text already reaches its size is left untouched, since sAppendText would
    // write its terminator out of bounds. The destination must be terminated on entry, because its
    // length is found by scanning.
    if (at >= size)
        return d;
    sAppendText(d, size, &at, s);
    return d;
}

// Appends at most n characters of a 16-bit source, stopping earlier at its end or when only the
// terminator's place is left.
UChar* UnicodeAppendAscii(UChar* d, const UChar* s, std::size_t n, std::size_t size)
{
    if (!d || size == 0)
        return d;
    std::size_t at = UnicodeLength(d);
    if (at >= size)
        return d;
    for (std::size_t i = 0; i < n && s && s[i] && at + 1 < size; ++i)
        d[at++] = s[i];
    d[at] = 0;
    return d;
}

std::size_t UnicodeLength(const UChar* text)
{
    std::size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

const UChar* UnicodeFindChar(const UChar* text, UChar c)
{
    if (!text || c == 0)
        return nullptr;
    for (; *text; ++text)
        if (*text == c)
            return text;
    return nullptr;
}

const UChar* UnicodeFindString(const UChar* text, const UChar* pattern)
{
    if (!text || !pattern || !*pattern)
        return nullptr;
    std::size_t n = UnicodeLength(pattern);
    for (; *text; ++text)
    {
        std::size_t i = 0;
        // The scan cannot pass the end of text: the pattern's first n characters are not zero, so
        // the terminator of text is a mismatch.
        while (i < n && text[i] == pattern[i])
            ++i;
        if (i == n)
            return text;
    }
    return nullptr;
}

// Maps to upper case by the Windows-1252 layout and leaves other characters alone. 0xF7, the
// division sign, sits among the accented letters and is excluded; 0xFF has its capital at 0x9F,
// outside the regular distance of 0x20.
UChar UnicodeFold(UChar c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<UChar>(c - 32);
    if (c == 0x9A || c == 0x9C)
        return static_cast<UChar>(c - 0x10);
    if ((c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE))
        return static_cast<UChar>(c - 0x20);
    if (c == 0xFF)
        return 0x9F;
    return c;
}

int UnicodeCompare(const UChar* a, const UChar* b)
{
    for (std::size_t i = 0;; ++i)
    {
        // Order is by character value, and a text that ends first sorts first because its
        // terminator is 0. Neither pointer may be null.
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
}

int UnicodeCompareN(const UChar* a, const UChar* b, std::size_t n)
{
    for (std::size_t i = 0; i < n && a[i] && b[i]; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

int UnicodeCompareNoCase(const UChar* a, const UChar* b)
{
    for (std::size_t i = 0;; ++i)
    {
        // The folded values also decide the order, so 'a' counts as 0x41 and sorts before '_'
        // (0x5F), the reverse of UnicodeCompare.
        UChar x = UnicodeFold(a[i]), y = UnicodeFold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

int UnicodeCompareNoCaseN(const UChar* a, const UChar* b, std::size_t n)
{
    if (n == 0)
        return 0;
    if (!a[0] || !b[0])
        return a[0] == b[0] ? 0 : !a[0] ? -1 : 1;
    for (std::size_t i = 0; i < n && a[i] && b[i]; ++i)
    {
        UChar x = UnicodeFold(a[i]), y = UnicodeFold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int UnicodeIsAlpha(const UChar* c) { return c && sIsSpace(*c) ? 1 : 0; }

int UnicodeIsBreakAllowed(const UChar* text, std::size_t position)
{
    // Answered first because the last test reads the character before position.
    if (position == 0)
        return 1;
    int language = LanguageGetId();
    // These languages may break before any character that sCjkNoBreakBefore does not hold back.
    // The others need white space on one side of the position.
    if (language == LANGUAGE_JPN || language == LANGUAGE_SIN || language == LANGUAGE_CHI)
        return sCjkNoBreakBefore(text[position]) ? 0 : 1;
    return UnicodeIsAlpha(&text[position]) || UnicodeIsAlpha(&text[position - 1]) ? 1 : 0;
}

int UnicodeEndsWithAny(const UChar* word, const char* list)
{
    std::size_t n = UnicodeLength(word);
    if (n == 0 || !list)
        return 0;
    UChar last = word[n - 1];
    // At most the first 20 letters of the list are considered. The cast lets a list byte above
    // 0x7F match its 16-bit character.
    for (int i = 0; i < 20 && list[i]; ++i)
        if (static_cast<unsigned char>(list[i]) == last)
            return 1;
    return 0;
}

UChar* UnicodeInflect(UChar* d, const UChar* owner, const UChar* owned, std::size_t size, int form)
{
    if (!d || size == 0)
        return d;
    d[0] = 0;
    std::size_t at = 0;
    std::size_t ownerLength = UnicodeLength(owner), ownedLength = UnicodeLength(owned);
    // The 5 covers the longest joining text, " de ", and the terminator, so no append below can
    // run out of room. If the pair does not fit, the owned name is written alone when it fits
    // whole; otherwise the result is empty.
    if (ownerLength + ownedLength + 5 > size)
    {
        if (ownedLength + 1 <= size)
            sAppendText(d, size, &at, owned);
        return d;
    }
    auto text = [&](const UChar* t) { sAppendText(d, size, &at, t); };
    auto ascii = [&](const char* t) { sAppendAscii(d, size, &at, t); };
    switch (form)
    {
    case 0:
    case 12:
        text(owner);
        // An owner ending in s takes the apostrophe alone: "James" and "Sword" give "James'
        // Sword", while "Anna" gives "Anna's Sword".
        ascii(UnicodeEndsWithAny(owner, "sS") ? "' " : "'s ");
        text(owned);
        break;
    case 1:
        text(owned);
        ascii(" de ");
        text(owner);
        break;
    case 2:
        text(owner);
        ascii(UnicodeEndsWithAny(owner, "sSzZ") ? "' " : "s ");
        text(owned);
        break;
    case 3:
    {
        UChar first = ownerLength ? owner[0] : 0;
        text(owned);
        // Only a plain lower-case vowel shortens the joining word; a capital or accented first
        // letter takes " de ".
        ascii(first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u' ? " d'" : " de ");
        text(owner);
        break;
    }
    case 5:
        text(owned);
        ascii(" di ");
        text(owner);
        break;
    case 10:
        text(owned);
        ascii("(");
        text(owner);
        ascii(") ");
        break;
    default:
        ascii("(");
        text(owner);
        ascii(") ");
        text(owned);
        break;
    }
    return d;
}

UChar* UnicodeFormat(UChar* d, std::int32_t value, std::size_t size)
{
    // Negated in 64 bits, because the magnitude of -2147483648 does not fit in a 32-bit signed
    // integer.
    std::uint64_t magnitude = value < 0 ? std::uint64_t(-(std::int64_t)value) : std::uint64_t(value);
    return sFormat(d, value < 0, magnitude, size);
}

UChar* UnicodeFormatV(UChar* d, std::uint32_t value, std::size_t size) { return sFormat(d, false, value, size); }

UChar* UnicodeFormatN(UChar* d, std::uint32_t low, std::uint32_t high, std::size_t size)
{
    if (!d || size == 0)
        return d;
    d[0] = 0;
    if (size < 3)
        return d;
    std::uint64_t v = (std::uint64_t(high) << 32) | low;
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(v));
    // Each step drops three digits, and one group more than needed stays visible: 999999 has step
    // 0 and shows 999,999, while 1234567 has step 1 and shows 1,234 with the first letter.
    int step = (length - 1) / 3 - 1;
    if (step < 0)
        step = 0;
    // The language has letters for four steps, so larger values keep more groups: the largest
    // 64-bit value shows 18,446,744 and the fourth letter.
    if (step > 4)
        step = 4;
    for (int i = 0; i < step; ++i)
        v /= 1000;
    char grouped[40];
    std::size_t n = sGroup(v, grouped);
    // Leaves room for the letter and the terminator, and asks for it even when no letter follows.
    if (n + 2 > size)
    {
        d[0] = '*';
        d[1] = 0;
        return d;
    }
    std::size_t at = 0;
    sAppendAscii(d, size, &at, grouped);
    if (step > 0)
    {
        char letter[2] = {LanguageGetAbbreviationLetter(step), '\0'};
        sAppendAscii(d, size, &at, letter);
    }
    return d;
}

// The arguments carry no kinds, so the caller must pass them in the order and types the format
// asks for; UnicodeFormatTyped checks both. Output stops at the first thing that does not fit,
// keeping what was written before.
UChar* UnicodeWordWrap(std::size_t size, UChar* d, const UChar* format, ...)
{
    if (!format || !d || size == 0)
        return d;
    d[0] = 0;
    std::size_t at = 0;
    va_list args;
    va_start(args, format);
    for (const UChar* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            if (at + 1 >= size)
                break;
            d[at++] = *p;
            d[at] = 0;
            continue;
        }
        UChar c = *++p;
        if (c == 0)
        {
            // A lone percent sign at the end is written, and the output ends.
            if (at + 1 < size)
            {
                d[at++] = '%';
                d[at] = 0;
            }
            break;
        }
        if (c == '%')
        {
            if (at + 1 >= size)
                break;
            d[at++] = '%';
            d[at] = 0;
            continue;
        }
        if (c == 'd' || c == 'u')
        {
            char number[16];
            if (c == 'd')
                std::snprintf(number, sizeof number, "%d", va_arg(args, int));
            else
                std::snprintf(number, sizeof number, "%u", va_arg(args, unsigned));
            std::size_t saved = at;
            // sAppendAscii may have stored some digits before running out of room, and going back
            // to the saved position removes them.
            if (!sAppendAscii(d, size, &at, number))
            {
                // A number that does not fit ends the output before it.
                at = saved;
                d[at] = 0;
                break;
            }
            continue;
        }
        if (c == 's')
        {
            const UChar* s = va_arg(args, const UChar*);
            // A null or empty text ends the output here, as a text that had to be cut does.
            if (!s || !*s || !sAppendText(d, size, &at, s))
                break;
            continue;
        }
        break; // a conversion we do not know ends the output
    }
    // Reached from each break in the loop, so va_start is matched however the output ended.
    va_end(args);
    return d;
}
