/*
 * Computes a 160-bit digest that shares SHA-1's start state and rounds but not its word expansion,
 * byte order or padding, so a standard SHA-1 cannot replace it. VgHash160 feeds the input block by
 * block to VgHashTransform, which adds each result to the running state.
 */
#include "online/vg_hash.h"

#include <bit>
#include <cstring>

#include <openssl/crypto.h>

#include "platform/byte_order.h"

namespace
{
constexpr std::uint32_t kInitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
}

// Needs state and a full block set. In the expansion, a xor of 0x25 keeps its low five bits, 5,
// and gives 0x20.
void VgHashTransform(VgHashContext* context)
{
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = ReadLe32(context->block + 4 * i);
    // The service's expansion sets one bit chosen by the xor, where SHA-1 rotates the xor.
    for (int i = 16; i < 80; ++i)
        w[i] = std::uint32_t{1} << ((w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16]) & 31);

    std::uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3],
                  e = context->state[4];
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
        const std::uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    }
    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
    context->state[4] += e;
    // A plain memset of an array about to go out of scope may be optimised away.
    OPENSSL_cleanse(w, sizeof w);
}

void VgHash160(std::uint8_t out[VG_HASH_SIZE], const void* data, std::uint32_t length)
{
    VgHashContext context;
    std::memcpy(context.state, kInitialState, sizeof context.state);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A length of 0 runs no transform and yields the start state.
    for (std::uint32_t done = 0; done < length; done += VG_HASH_BLOCK_SIZE)
    {
        const std::uint32_t piece = length - done < VG_HASH_BLOCK_SIZE ? length - done : VG_HASH_BLOCK_SIZE;
        std::memcpy(context.block, bytes + done, piece);
        // The last block is filled with zeros only, without SHA-1's end bit and length.
        std::memset(context.block + piece, 0, VG_HASH_BLOCK_SIZE - piece);
        VgHashTransform(&context);
    }
    for (int i = 0; i < 5; ++i)
        WriteLe32(out + 4 * i, context.state[i]);
    // The block held password bytes.
    OPENSSL_cleanse(&context, sizeof context);
}
