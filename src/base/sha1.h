// SHA-1 over bytes fed in any pieces; the archive signature check hashes with it.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t ZSHA1_BLOCK_SIZE = 64;
inline constexpr std::uint32_t ZSHA1_DIGEST_SIZE = 20;

struct ZSha1Context
{
    std::uint32_t bitCountLow;
    std::uint32_t bitCountHigh;
    std::uint32_t state[5];
    std::uint8_t block[ZSHA1_BLOCK_SIZE];
};
static_assert(sizeof(ZSha1Context) == 92);

void ZSha1Init(ZSha1Context* context);
void ZSha1Update(ZSha1Context* context, const void* data, std::uint32_t length);
// Pads, writes the digest most significant byte first; the context must be initialised again before reuse.
void ZSha1Final(ZSha1Context* context, std::uint8_t out[ZSHA1_DIGEST_SIZE]);
