// Bounded 8-bit strings. The scans lean on the C library's own word-wise
// routines, which never read past the terminator's page and stay clean
// under AddressSanitizer.
#include "base/strings.h"

#include <cstdio>
#include <cstring>

#include "base/memory.h"
#include "platform/crt.h"
#include "platform/win32/kernel_object.h"

namespace
{
// ZStrHash's constants. No hash of it is ever stored, so any fixed values serve.
constexpr std::uint32_t kHashDefaultSeed = 0x7FED7FED;
constexpr std::uint32_t kHashSecondStart = 0xEEEEEEEE;
constexpr std::uint32_t kHashTable[16] = {
    0x2A9C6E31, 0x8F1B05D7, 0x5E47C2A9, 0xC3D8F10B, 0x1B6A97E4, 0x74E02C5F, 0xE9513B86, 0x3F8DA4C2,
    0xA6207D19, 0x0DC3E95A, 0x9B74F613, 0x62AF18CD, 0xD5098B70, 0x48E6527E, 0xB13C0FA5, 0x07F5C938,
};

// Upper-cases a to z only and turns "/" into "\": the folding of path hashes.
inline unsigned char sFoldPathChar(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 'A');
    if (c == '/')
        return '\\';
    return c;
}

std::uint32_t sInvalid()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// strchr also finds a string's terminator, so without the test for 0 the end of the text would
// count as a separator and ZStrTokenize would run on past it.
inline bool sIsSeparator(const char* separators, char c)
{
    return c != 0 && std::strchr(separators, c) != nullptr;
}

std::uint32_t sWord(const unsigned char* k)
{
    return k[0] | (std::uint32_t{k[1]} << 8) | (std::uint32_t{k[2]} << 16) | (std::uint32_t{k[3]} << 24);
}

inline void sMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    a -= b;
    a -= c;
    a ^= (c >> 13);
    b -= c;
    b -= a;
    b ^= (a << 8);
    c -= a;
    c -= b;
    c ^= (b >> 13);
    a -= b;
    a -= c;
    a ^= (c >> 12);
    b -= c;
    b -= a;
    b ^= (a << 16);
    c -= a;
    c -= b;
    c ^= (b >> 5);
    a -= b;
    a -= c;
    a ^= (c >> 3);
    b -= c;
    b -= a;
    b ^= (a << 10);
    c -= a;
    c -= b;
    c ^= (b >> 15);
}

// The 1996 lookup2 hash, little-endian words, golden-ratio start.
std::uint32_t sLookup2(const unsigned char* k, std::uint32_t length, std::uint32_t initial)
{
    std::uint32_t a = 0x9E3779B9, b = 0x9E3779B9, c = initial;
    std::uint32_t len = length;
    while (len >= 12)
    {
        a += sWord(k);
        b += sWord(k + 4);
        c += sWord(k + 8);
        sMix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The length goes into c so that tails which differ only by zero bytes still feed the last mix
    // different values. The tail bytes of c therefore start one byte up. For 14 characters one
    // block is mixed, then case 2 adds k[1] << 8 and k[0] to a.
    c += length;
    // The lowest byte of c is taken by the length.
    switch (len)
    {
    case 11:
        c += std::uint32_t{k[10]} << 24;
        [[fallthrough]];
    case 10:
        c += std::uint32_t{k[9]} << 16;
        [[fallthrough]];
    case 9:
        c += std::uint32_t{k[8]} << 8;
        [[fallthrough]];
    case 8:
        b += std::uint32_t{k[7]} << 24;
        [[fallthrough]];
    case 7:
        b += std::uint32_t{k[6]} << 16;
        [[fallthrough]];
    case 6:
        b += std::uint32_t{k[5]} << 8;
        [[fallthrough]];
    case 5:
        b += k[4];
        [[fallthrough]];
    case 4:
        a += std::uint32_t{k[3]} << 24;
        [[fallthrough]];
    case 3:
        a += std::uint32_t{k[2]} << 16;
        [[fallthrough]];
    case 2:
        a += std::uint32_t{k[1]} << 8;
        [[fallthrough]];
    case 1:
        a += k[0];
        break;
    default:
        break;
    }
    sMix(a, b, c);
    return c;
}
} // namespace

std::uint32_t ZStrCopy(char* dest, const char* source, std::uint32_t size)
{
    if (!dest || !source)
        return sInvalid();
    if (size == 0)
        return 0;
    // strnlen stops at size - 1, so source may lack a terminator as long as it has that many
    // readable bytes. With size 4, "abcdef" is stored as "abc" and 3 is returned.
    std::size_t length = strnlen(source, size - 1);
    std::memmove(dest, source, length);
    dest[length] = 0;
    return static_cast<std::uint32_t>(length);
}

std::uint32_t ZStrAppend(char* dest, const char* source, std::uint32_t size)
{
    if (!dest || !source)
        return sInvalid();
    if (size == 0)
        return 0;
    std::size_t start;
    // ZSTR_NO_LIMIT is no real buffer size, so this case must leave before the write to dest[size
    // - 1] below, which would land far outside the buffer.
    if (size == ZSTR_NO_LIMIT)
    {
        start = std::strlen(dest);
        std::size_t length = std::strlen(source);
        std::memmove(dest + start, source, length + 1);
        return static_cast<std::uint32_t>(start + length);
    }
    // A destination longer than its buffer is cut to fit first.
    dest[size - 1] = 0;
    start = std::strlen(dest);
    // The room left after the existing text and the terminator. With size 8 and "abcde" in dest,
    // start is 5 and 2 characters fit: "xyz" is cut to "xy" and the result is 7.
    std::size_t length = strnlen(source, size - 1 - start);
    std::memmove(dest + start, source, length);
    dest[start + length] = 0;
    return static_cast<std::uint32_t>(start + length);
}

std::uint32_t ZStrLen(const char* text)
{
    if (!text)
        return sInvalid();
    return static_cast<std::uint32_t>(std::strlen(text));
}

char* ZStrDup(const char* text)
{
    if (!text)
    {
        sInvalid();
        return nullptr;
    }
    std::size_t size = std::strlen(text) + 1;
    // The copy belongs to the caller. A failed allocation also gives null, but sets no last error
    // here.
    auto* copy = static_cast<char*>(ZALLOC(size, 0));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

char* ZStrChr(const char* text, char c)
{
    if (!text)
    {
        sInvalid();
        return nullptr;
    }
    // For 0, strchr would return the address of the terminator; here such a search finds nothing.
    if (c == 0)
        return nullptr;
    return const_cast<char*>(std::strchr(text, c));
}

char* ZStrChrR(const char* text, char c)
{
    if (!text)
    {
        sInvalid();
        return nullptr;
    }
    if (c == 0)
        return nullptr;
    return const_cast<char*>(std::strrchr(text, c));
}

int ZStrCmpN(const char* a, const char* b, std::uint32_t count)
{
    // A null sorts before a text and two nulls are equal, so the order stays consistent even
    // though the last error is set.
    if (!a || !b)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (a == b)
            return 0;
        return a ? 1 : -1;
    }
    return std::strncmp(a, b, count);
}

int ZStrCmpNI(const char* a, const char* b, std::uint32_t count)
{
    if (!a || !b)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (a == b)
            return 0;
        return a ? 1 : -1;
    }
    return _strnicmp(a, b, count);
}

std::uint32_t ZStrVPrintf(char* dest, std::uint32_t size, const char* format, va_list args)
{
    if (!dest || !format)
        return sInvalid();
    if (size == 0)
        return 0;
    int written = std::vsnprintf(dest, size, format, args);
    if (written < 0)
    {
        // An encoding failure leaves no defined text behind.
        dest[0] = 0;
        return 0;
    }
    // vsnprintf reports the length of the uncut text, so a result that does not fit is turned into
    // what was stored: 10 characters into a size of 8 leave 7 and the terminator.
    if (static_cast<std::uint32_t>(written) >= size)
        return size - 1;
    return static_cast<std::uint32_t>(written);
}

std::uint32_t ZStrPrintf(char* dest, std::uint32_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::uint32_t result = ZStrVPrintf(dest, size, format, args);
    va_end(args);
    return result;
}

void ZStrTokenize(const char** text, char* buffer, std::uint32_t size, const char* separators, int* quoted)
{
    if (!separators || !text || !*text || (!buffer && size > 0))
    {
        sInvalid();
        return;
    }
    const bool quoting = std::strchr(separators, '"') != nullptr;
    const char* p = *text;
    bool inQuote = false;

    while (sIsSeparator(separators, *p))
    {
        // An opening quote ends the skipping at once, so separators right after it belong to the
        // token. With space and quote as separators, "a b" in quotes comes out as one token.
        if (quoting && *p == '"')
        {
            inQuote = true;
            ++p;
            break;
        }
        ++p;
    }

    std::uint32_t stored = 0;
    std::uint32_t collected = 0;
    while (*p)
    {
        char c = *p;
        if (quoting && c == '"')
        {
            if (inQuote)
            {
                ++p;
                break;
            }
            // A quote after an unquoted token's characters starts the next token.
            if (collected > 0)
                break;
            inQuote = true;
            ++p;
            continue;
        }
        // An unquoted token takes along the one separator that ends it; further ones are skipped
        // by the next call.
        if (!inQuote && sIsSeparator(separators, c))
        {
            ++p;
            break;
        }
        // Characters beyond the buffer are still walked over, so the next call does not start in
        // the middle of this token. With size 0 nothing is stored and buffer may be null.
        if (stored + 1 < size)
            buffer[stored++] = c;
        ++collected;
        ++p;
    }

    if (stored < size)
        buffer[stored] = 0;
    *text = p;
    // Tells an empty quoted token, which leaves an empty buffer and 1, from the end of the text,
    // which leaves an empty buffer and 0. A quote still open at the end also counts as quoted.
    if (quoted)
        *quoted = inQuote ? 1 : 0;
}

std::uint32_t ZStrHash(const char* text, std::uint32_t flags, std::uint32_t seed)
{
    if (!text)
        return sInvalid();
    std::uint32_t h = seed ? seed : kHashDefaultSeed;
    std::uint32_t k = kHashSecondStart;
    for (auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        // The byte is read unsigned, so c >> 4 stays within the table's 16 entries. A folded "a"
        // (0x61) becomes 0x41 and picks entries 4 and 1.
        std::uint32_t c = (flags & ZSTR_HASH_EXACT) ? *p : sFoldPathChar(*p);
        h = (h + k) ^ (kHashTable[c >> 4] - kHashTable[c & 15]);
        k = h + 33 * k + c + 3;
    }
    // 0 is kept for a null text, so a hash that comes out as 0 becomes 1.
    return h ? h : 1;
}

std::uint32_t ZStrHashPath(const char* text)
{
    // The folded copy needs no terminator, since sLookup2 takes the length. Texts alike in their
    // first ZSTR_HASH_PATH_MAX folded characters share a hash, so a match must be confirmed by
    // comparing the texts.
    unsigned char folded[ZSTR_HASH_PATH_MAX];
    std::uint32_t length = 0;
    for (auto* p = reinterpret_cast<const unsigned char*>(text); *p && length < ZSTR_HASH_PATH_MAX; ++p)
        folded[length++] = sFoldPathChar(*p);
    return sLookup2(folded, length, 0);
}

// Texts that are equal here must have equal ZStrHashPath values, which holds because both go
// through sFoldPathChar. Folded bytes compare unsigned: "a" (as 0x41) sorts before "_" (0x5F), and
// bytes from 0x80 up sort after ASCII.
int ZStrCmpPath(const char* a, const char* b)
{
    if (!a || !b)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (a == b)
            return 0;
        return a ? 1 : -1;
    }
    auto* pa = reinterpret_cast<const unsigned char*>(a);
    auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb)
    {
        unsigned char ca = sFoldPathChar(*pa), cb = sFoldPathChar(*pb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

char* ZStrUpper(char* text) { return _strupr(text); }

char* ZStrLower(char* text) { return _strlwr(text); }
