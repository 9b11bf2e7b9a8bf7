// SHA-1 context and the padding of the final block.
// The block function is deprecated in OpenSSL 3 but is the one that continues a state we keep.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "base/sha1.h"

#include <openssl/sha.h>

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// SHA-1 blocks go through OpenSSL's block function, which uses the CPU's SHA
// instructions where it has them; the context, padding and digest stay ours.
namespace
{
void sSha1Transform(std::uint32_t state[5], const std::uint8_t* blocks, std::uint32_t count)
{
    // The block function reads and writes only h0 to h4, so the rest stays unset: clearing
    // the whole context cost a short hash more than its block did. It reads h0 to h3 in one
    // 16-byte load, which waits when it meets stores of other widths: the words are read one
    // at a time (the state was stored in other widths) and written in one piece.
    SHA_CTX ctx;
    const volatile std::uint32_t* words = state;
#if defined(__SSE2__)
    const __m128i first = _mm_setr_epi32(static_cast<int>(words[0]), static_cast<int>(words[1]),
                                         static_cast<int>(words[2]), static_cast<int>(words[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&ctx.h0), first);
#else
    ctx.h0 = words[0];
    ctx.h1 = words[1];
    ctx.h2 = words[2];
    ctx.h3 = words[3];
#endif
    ctx.h4 = words[4];
    for (std::uint32_t i = 0; i < count; ++i)
        SHA1_Transform(&ctx, blocks + std::size_t{i} * ZSHA1_BLOCK_SIZE);
    state[0] = ctx.h0;
    state[1] = ctx.h1;
    state[2] = ctx.h2;
    state[3] = ctx.h3;
    state[4] = ctx.h4;
}

// The word as its bytes lie most significant first, for a copy to memory.
std::uint32_t sBigEndian(std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap32(v);
    return v;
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
    if (blocks)
        sSha1Transform(context->state, p, blocks);
    p += std::size_t{blocks} * ZSHA1_BLOCK_SIZE;
    length -= blocks * ZSHA1_BLOCK_SIZE;
    if (length)
        std::memcpy(context->block, p, length);
}

void ZSha1Final(ZSha1Context* context, std::uint8_t out[ZSHA1_DIGEST_SIZE])
{
    // The padding is written in place rather than fed through ZSha1Update.
    std::uint32_t used = (context->bitCountLow >> 3) & (ZSHA1_BLOCK_SIZE - 1);
    std::uint8_t* block = context->block;
    constexpr std::uint32_t kLengthAt = ZSHA1_BLOCK_SIZE - 8;
    const std::uint64_t bits = sBigEndian(context->bitCountHigh) | std::uint64_t{sBigEndian(context->bitCountLow)}
                                                                       << 32;
#if defined(__SSE2__)
    // The block is read in 16-byte pieces, so it is written in the same pieces: one that reads
    // bytes stored one at a time waits for them.
    if (used < kLengthAt)
    {
        const __m128i at = _mm_set1_epi8(static_cast<char>(used));
        const __m128i marker = _mm_set1_epi8(static_cast<char>(0x80));
        for (int i = 0; i < 4; ++i)
        {
            auto* piece = reinterpret_cast<__m128i*>(block + 16 * i);
            const __m128i place = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                               _mm_set1_epi8(static_cast<char>(16 * i)));
            __m128i v = _mm_and_si128(_mm_loadu_si128(piece), _mm_cmplt_epi8(place, at));
            v = _mm_or_si128(v, _mm_and_si128(_mm_cmpeq_epi8(place, at), marker));
            if (i == 3)
                v = _mm_or_si128(v, _mm_set_epi64x(static_cast<long long>(bits), 0));
            _mm_storeu_si128(piece, v);
        }
    }
    else
#endif
    {
        block[used++] = 0x80;
        if (used > kLengthAt)
        {
            std::memset(block + used, 0, ZSHA1_BLOCK_SIZE - used);
            sSha1Transform(context->state, block, 1);
            used = 0;
        }
        std::memset(block + used, 0, kLengthAt - used);
        std::memcpy(block + kLengthAt, &bits, sizeof bits);
    }
    sSha1Transform(context->state, block, 1);
    for (int i = 0; i < 5; ++i)
    {
        const std::uint32_t word = sBigEndian(context->state[i]);
        std::memcpy(out + 4 * i, &word, sizeof word);
    }
}
