// Name hash and case helpers.
#include "util/names.h"

#include <array>
#include <cctype>
#include <cstring>

namespace
{
// CCITT CRC-16 (polynomial 0x1021, most significant bit first) of each byte value.
constexpr std::array<std::uint16_t, 256> sMakeCrc16Table()
{
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i)
    {
        // The byte starts in the top half and is shifted out bit by bit. For i = 1, seven shifts
        // turn 0x0100 into 0x8000, and the eighth drops that bit and leaves 0x1021.
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        t[i] = crc;
    }
    return t;
}
constexpr std::array<std::uint16_t, 256> kCrc16 = sMakeCrc16Table();
} // namespace

std::uint16_t StringHashNoCase(const char* text)
{
    std::uint16_t h = 0xFFFF;
    for (const char* p = text; *p; ++p)
    {
        // The cast keeps bytes from 0x80 up non-negative, as tolower requires. For the first
        // character, 'A' and 'a' both become 0x61 and pick table index 0x9E; an empty text returns
        // 0xFFFF.
        unsigned c = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(*p)));
        // The shift is by 2 bits, not the usual 8.
        h = static_cast<std::uint16_t>((h >> 2) ^ kCrc16[(c ^ h) & 0xFF]);
    }
    return h;
}

void CapitalizeName(char* text)
{
    if (!text || !*text || std::strlen(text) > CAPITALIZE_NAME_MAX)
        return;
    bool wordStart = true;
    for (char* p = text; *p; ++p)
    {
        // Only a space starts a new word, so "mary-ann LEE" becomes "Mary-ann Lee".
        auto c = static_cast<unsigned char>(*p);
        if (c == ' ')
        {
            wordStart = true;
            continue;
        }
        *p = static_cast<char>(wordStart ? std::toupper(c) : std::tolower(c));
        wordStart = false;
    }
}

void StringToLowerN(char* text, std::size_t n)
{
    // The bound is tested before the byte is read, so a buffer of n bytes needs no terminator.
    for (std::size_t i = 0; i < n && text[i]; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

bool CharNameIsValid(const char* name)
{
    if (!name)
        return false;
    // Looking at 16 bytes is enough to tell a 15-character name from a longer one without scanning
    // further.
    const std::size_t n = strnlen(name, 16);
    if (n < 2 || n > 15)
        return false;
    int marks = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            continue;
        // The count rises only for a mark in an inner position, so "O'Neil-x" fails at the hyphen,
        // its second mark.
        if ((c != '\'' && c != '-' && c != '_') || i == 0 || i + 1 == n || ++marks > 1)
            return false;
    }
    return true;
}

bool CharNameIsCreatable(const char* name)
{
    if (!CharNameIsValid(name))
        return false;
    // The check above has already proved that a terminator lies within 16 bytes, so this walk
    // ends.
    for (const char* c = name; *c; ++c)
        if (*c == '\'')
            return false;
    return true;
}

bool PathComponentIsSafe(const char* text)
{
    if (!text)
        return false;
    // A result of PATH_COMPONENT_MAX + 1 means too long; passing the next test also proves the
    // text is terminated, which strcmp relies on.
    const std::size_t n = strnlen(text, PATH_COMPONENT_MAX + 1);
    if (n == 0 || n > PATH_COMPONENT_MAX)
        return false;
    if (std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Taken as unsigned, bytes from 0x80 up are not mistaken for control characters and are
        // accepted.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}
