// SHA-1 context and the padding of the final block.
// The block function is deprecated in OpenSSL 3 but is the one that continues a state we keep.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "base/sha1.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

// SHA-1 blocks go through OpenSSL's block function, which uses the CPU's SHA
// instructions where it has them; the context, padding and digest stay ours.
namespace
{
void sSha1Transform(std::uint32_t state[5], const std::uint8_t* blocks, std::uint32_t count)
{
    SHA_CTX ctx{};
    ctx.h0 = state[0];
    ctx.h1 = state[1];
    ctx.h2 = state[2];
    ctx.h3 = state[3];
    ctx.h4 = state[4];
    for (std::uint32_t i = 0; i < count; ++i)
        SHA1_Transform(&ctx, blocks + std::size_t{i} * ZSHA1_BLOCK_SIZE);
    state[0] = ctx.h0;
    state[1] = ctx.h1;
    state[2] = ctx.h2;
    state[3] = ctx.h3;
    state[4] = ctx.h4;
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

    const std::uint64_t bits =
        (std::uint64_t(context->bitCountHigh) << 32 | context->bitCountLow) + (std::uint64_t(length) << 3);
    context->bitCountLow = std::uint32_t(bits);
    context->bitCountHigh = std::uint32_t(bits >> 32);

    if (used)
    {
        const std::uint32_t take = std::min(length, ZSHA1_BLOCK_SIZE - used);
        std::memcpy(context->block + used, p, take);
        used += take;
        p += take;
        length -= take;
        if (used < ZSHA1_BLOCK_SIZE)
            return;
        sSha1Transform(context->state, context->block, 1);
    }
    // Whole blocks straight from the caller's bytes.
    const std::uint32_t blocks = length / ZSHA1_BLOCK_SIZE;
    sSha1Transform(context->state, p, blocks);
    p += std::size_t{blocks} * ZSHA1_BLOCK_SIZE;
    length -= blocks * ZSHA1_BLOCK_SIZE;
    if (length)
        std::memcpy(context->block, p, length);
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
