// SHA-1 block transform and the padding of the final block.
#include "base/sha1.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::uint32_t sRotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void sSha1Transform(std::uint32_t state[5], const std::uint8_t* block)
{
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(block[i * 4]) << 24) | (std::uint32_t(block[i * 4 + 1]) << 16) |
               (std::uint32_t(block[i * 4 + 2]) << 8) | std::uint32_t(block[i * 4 + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = sRotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i)
    {
        std::uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999u;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1u;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6u;
        const std::uint32_t t = sRotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = sRotl(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}
} // namespace

void ZSha1Init(ZSha1Context* context)
{
    context->bitCountLow = 0;
    context->bitCountHigh = 0;
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->state[4] = 0xC3D2E1F0u;
    std::memset(context->block, 0, sizeof context->block);
}

void ZSha1Update(ZSha1Context* context, const void* data, std::uint32_t length)
{
    if (!data || length == 0)
        return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t used = (context->bitCountLow >> 3) & (ZSHA1_BLOCK_SIZE - 1);

    const std::uint64_t bits = (std::uint64_t(context->bitCountHigh) << 32 | context->bitCountLow) +
                               (std::uint64_t(length) << 3);
    context->bitCountLow = std::uint32_t(bits);
    context->bitCountHigh = std::uint32_t(bits >> 32);

    while (length > 0)
    {
        const std::uint32_t take = std::min(length, ZSHA1_BLOCK_SIZE - used);
        std::memcpy(context->block + used, p, take);
        used += take;
        p += take;
        length -= take;
        if (used == ZSHA1_BLOCK_SIZE)
        {
            sSha1Transform(context->state, context->block);
            used = 0;
        }
    }
}

void ZSha1Final(ZSha1Context* context, std::uint8_t out[ZSHA1_DIGEST_SIZE])
{
    std::uint8_t length[8];
    for (int i = 0; i < 4; ++i)
    {
        length[i] = std::uint8_t(context->bitCountHigh >> (24 - 8 * i));
        length[4 + i] = std::uint8_t(context->bitCountLow >> (24 - 8 * i));
    }
    static constexpr std::uint8_t kPad[ZSHA1_BLOCK_SIZE] = {0x80};
    const std::uint32_t used = (context->bitCountLow >> 3) & (ZSHA1_BLOCK_SIZE - 1);
    const std::uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    ZSha1Update(context, kPad, padLength);
    ZSha1Update(context, length, 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = std::uint8_t(context->state[i] >> (24 - 8 * j));
}
