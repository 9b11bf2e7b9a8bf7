// Byte-at-a-time table CRC-32; the table follows from the polynomial.
#include "base/crc32.h"

#include <array>

namespace
{
constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> sMakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kCrc32Polynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> sCrcTable = sMakeCrcTable();
static_assert(sCrcTable[1] == 0x77073096u);
} // namespace

std::uint32_t ZCrc32(const void* data, std::uint32_t length, std::uint32_t* state, std::uint32_t flags)
{
    std::uint32_t crc = state ? *state : 0;
    if (flags & ZCRC32_START)
        crc = 0xFFFFFFFFu;
    if ((flags & ZCRC32_FEED) && data)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::uint32_t i = 0; i < length; ++i)
            crc = (crc >> 8) ^ sCrcTable[(crc ^ p[i]) & 0xFF];
    }
    if (flags & ZCRC32_FINISH)
        crc ^= 0xFFFFFFFFu;
    if (state)
        *state = crc;
    return crc;
}
