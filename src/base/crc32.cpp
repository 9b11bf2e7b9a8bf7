// CRC-32 through zlib, which computes the same reflected polynomial with a
// braided, word-at-a-time loop; our calling form keeps the raw state.
#include "base/crc32.h"

#include <zlib.h>

std::uint32_t ZCrc32(const void* data, std::uint32_t length, std::uint32_t* state, std::uint32_t flags)
{
    std::uint32_t crc = state ? *state : 0;
    if (flags & ZCRC32_START)
        crc = 0xFFFFFFFFu;
    // zlib takes and gives the finished form (the raw state inverted).
    if ((flags & ZCRC32_FEED) && data && length)
        crc = static_cast<std::uint32_t>(crc32_z(crc ^ 0xFFFFFFFFu, static_cast<const Bytef*>(data), length)) ^
              0xFFFFFFFFu;
    if (flags & ZCRC32_FINISH)
        crc ^= 0xFFFFFFFFu;
    if (state)
        *state = crc;
    return crc;
}
