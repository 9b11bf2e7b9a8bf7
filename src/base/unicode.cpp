// UTF-8, UTF-16 and Windows-1252 conversion. The UTF-8 decoder works from the
// well-known trailing-count and offset tables; input is validated first, so
// the decoder itself never meets a malformed sequence.
#include "base/unicode.h"

#include <array>

#include "base/strings.h"
#include "platform/win32/kernel_object.h"

namespace
{
constexpr std::array<std::uint16_t, 32> kAnsiHighControls = {
    0x20AC, 0xFFFF, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFF, 0x017D, 0xFFFF, // 0x88
    0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFF, 0x017E, 0x0178, // 0x98
};

// Starts from the identity, since outside 0x80 to 0x9F a Windows-1252 byte equals its code point,
// then overwrites those 32 entries.
constexpr std::array<std::uint16_t, 256> sMakeAnsiTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint16_t>(i);
    for (unsigned i = 0; i < kAnsiHighControls.size(); ++i)
        table[0x80 + i] = kAnsiHighControls[i];
    return table;
}

// Expects a lead byte that sCheckUtf8 has accepted. The terminator gives 0 as well, so the decoder
// reads it as a one-byte character of value 0.
constexpr std::uint8_t sTrailingBytes(unsigned lead)
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}
// The decoder adds up whole bytes, marker bits included, and takes the sum of those marker bits
// off at the end; the index is the number of trailing bytes. For C3 A9, (0xC3 << 6) + 0xA9 is
// 0x3169, and minus 0x3080 that gives 0xE9.
constexpr std::uint32_t kUtf8Offsets[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};
constexpr std::uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

enum class Utf8Check
{
    Invalid,
    Valid,
    CutAtLimit, // well-formed up to a character that the range cuts short
};

bool sAllowedSingle(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c <= 126); }

// Checks the text up to its terminator or limit bytes, whichever comes first.
Utf8Check sCheckUtf8(const unsigned char* text, std::uint32_t limit)
{
    std::uint32_t i = 0;
    while (i < limit && text[i])
    {
        unsigned char lead = text[i];
        if (lead < 0x80)
        {
            if (!sAllowedSingle(lead))
                return Utf8Check::Invalid;
            ++i;
            continue;
        }
        unsigned trailing;
        unsigned char low = 0x80, high = 0xBF; // bounds of the first continuation byte
        // The narrowed bounds refuse what the bit pattern alone would let through: after E0 and F0
        // overlong forms of smaller values, after ED the surrogates, after F4 values past
        // 0x10FFFF. C0 and C1 could only begin overlong forms, so they fall through to Invalid.
        if (lead >= 0xC2 && lead <= 0xDF)
            trailing = 1;
        else if (lead == 0xE0)
            trailing = 2, low = 0xA0;
        else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            trailing = 2;
        else if (lead == 0xED)
            trailing = 2, high = 0x9F;
        else if (lead == 0xF0)
            trailing = 3, low = 0x90;
        else if (lead >= 0xF1 && lead <= 0xF3)
            trailing = 3;
        else if (lead == 0xF4)
            trailing = 3, high = 0x8F;
        else
            return Utf8Check::Invalid;
        for (unsigned t = 1; t <= trailing; ++t)
        {
            // Tested before the byte is read, so nothing at or past limit is touched. Unlike
            // Invalid, this outcome lets ZStrUtf8ToUtf16 convert the whole characters before the
            // cut.
            if (i + t >= limit)
                return Utf8Check::CutAtLimit;
            unsigned char c = text[i + t];
            // A terminator inside a character is below low, so the check stops here and does not
            // read beyond the end of the text.
            if (c < low || c > high)
                return Utf8Check::Invalid;
            low = 0x80, high = 0xBF;
        }
        i += trailing + 1;
    }
    return Utf8Check::Valid;
}

int sInvalid()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
}

unsigned sUtf8Length(std::uint32_t value)
{
    return value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
}

void sEncodeUtf8(char* out, std::uint32_t value, unsigned length)
{
    // Fills the continuation bytes from the last to the second, six bits at a time; what remains
    // in value then fits beside the mark in the first byte. 0x20AC with length 3 gives E2 82 AC.
    for (unsigned i = length - 1; i > 0; --i)
    {
        out[i] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    out[0] = static_cast<char>(value | kFirstByteMark[length]);
}
} // namespace

const std::array<std::uint16_t, 256> ZStrAnsiTable = sMakeAnsiTable();

int ZStrUtf16ToUtf8(char* dest, std::uint32_t destSize, const std::uint16_t* source, std::uint32_t sourceCount,
                    std::uint32_t* bytesWritten, std::uint32_t* unitsRead)
{
    if (!source || (!dest && destSize > 0))
        return sInvalid();
    const bool bounded = sourceCount != ZSTR_NO_LIMIT;
    std::uint32_t read = 0, written = 0;
    int result;
    for (;;)
    {
        if (bounded && read >= sourceCount)
        {
            // No zero unit was met, so dest is left without a terminator and the caller must go by
            // bytesWritten.
            result = -1;
            break;
        }
        std::uint32_t unit = source[read];
        if (unit == 0)
        {
            if (written >= destSize)
            {
                result = 1;
                break;
            }
            dest[written++] = 0;
            result = 0;
            break;
        }
        std::uint32_t value = unit;
        std::uint32_t units = 1;
        // The next unit is looked at when the range still holds it; without a bound it exists
        // because the current unit is not the terminator. D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && (!bounded || read + 1 < sourceCount) &&
            source[read + 1] >= 0xDC00 && source[read + 1] <= 0xDFFF)
        {
            value = 0x10000 + ((unit - 0xD800) << 10) + (source[read + 1] - 0xDC00);
            units = 2;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            value = ZSTR_REPLACEMENT;
        }
        unsigned length = sUtf8Length(value);
        // A character is written whole or not at all. read still stands at its first unit, so a
        // caller can go on from there with more room. written stays within destSize, so the
        // subtraction cannot wrap.
        if (destSize - written < length)
        {
            result = static_cast<int>(length);
            break;
        }
        sEncodeUtf8(dest + written, value, length);
        written += length;
        read += units;
    }
    if (bytesWritten)
        *bytesWritten = written;
    // The terminator is counted in bytesWritten but not in unitsRead, since the loop leaves before
    // read moves past it.
    if (unitsRead)
        *unitsRead = read;
    return result;
}

int ZStrUtf8ToUtf16(std::uint16_t* dest, std::uint32_t destCount, const char* source, std::uint32_t sourceCount,
                    std::uint32_t* unitsWritten, std::uint32_t* bytesRead)
{
    // Here and on malformed text the function returns before its end, so unitsWritten and
    // bytesRead keep their old contents.
    if (!source || (!dest && destCount > 0))
        return sInvalid();
    const bool bounded = sourceCount != ZSTR_NO_LIMIT;
    auto* bytes = reinterpret_cast<const unsigned char*>(source);
    // Only the bytes of the range are examined: the text need not be terminated inside it.
    if (sCheckUtf8(bytes, bounded ? sourceCount : 0xFFFFFFFFu) == Utf8Check::Invalid)
        return -1;

    std::uint32_t read = 0, written = 0;
    int result;
    for (;;)
    {
        if (bounded && read >= sourceCount)
        {
            result = -1;
            break;
        }
        unsigned trailing = sTrailingBytes(bytes[read]);
        // Checked before the trailing bytes are read. With E2 82 and a sourceCount of 2, 0 + 2
        // reaches the count and the result is -1 - 2 = -3.
        if (bounded && read + trailing >= sourceCount)
        {
            result = -1 - static_cast<int>(trailing);
            break;
        }
        std::uint32_t value = 0;
        for (unsigned i = 0; i <= trailing; ++i)
        {
            if (i)
                value <<= 6;
            value += bytes[read + i];
        }
        value -= kUtf8Offsets[trailing];
        if (written >= destCount)
        {
            result = 1;
            break;
        }
        if (value == 0)
        {
            dest[written++] = 0;
            result = 0;
            break;
        }
        if (value < 0x10000)
        {
            dest[written++] = static_cast<std::uint16_t>(value);
        }
        else if (value < 0x110000)
        {
            // Both halves of a pair go in together: with one unit left neither is written, and
            // read stays at the start of the character.
            if (destCount - written < 2)
            {
                result = 1;
                break;
            }
            dest[written++] = static_cast<std::uint16_t>(0xD800 + ((value - 0x10000) >> 10));
            dest[written++] = static_cast<std::uint16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        }
        else
        {
            dest[written++] = ZSTR_REPLACEMENT;
        }
        read += trailing + 1;
    }
    if (unitsWritten)
        *unitsWritten = written;
    if (bytesRead)
        *bytesRead = read;
    return result;
}

std::uint32_t ZStrConvertByTable(const std::uint16_t* table, std::uint16_t* dest, const char* source,
                                 std::uint32_t count)
{
    if (!table || !dest || !source)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto c = static_cast<unsigned char>(source[i]);
        dest[i] = table[c];
        if (c == 0)
            return i + 1;
    }
    // Reached when count bytes held no terminator, so none was converted. Otherwise the result
    // includes it: "ab" with a count of 10 gives 3.
    return count;
}

std::uint32_t ZStrAnsiToUtf16(std::uint16_t* dest, const char* source, std::uint32_t count)
{
    return ZStrConvertByTable(ZStrAnsiTable.data(), dest, source, count);
}

bool ZStrIsValidUtf8(const char* text)
{
    if (!text)
        return false;
    // The limit stands for no bound: the scan ends at the terminator, which text must have. An
    // empty text is valid.
    return sCheckUtf8(reinterpret_cast<const unsigned char*>(text), 0xFFFFFFFFu) == Utf8Check::Valid;
}
