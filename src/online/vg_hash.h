// The online service's 160-bit hash of passwords and logon proofs. It runs the
// SHA-1 compression with little-endian words, a one-bit message expansion and
// zero padding without a length; the service computes the same function, so
// every difference from SHA-1 is part of the protocol.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t VG_HASH_BLOCK_SIZE = 64;
inline constexpr std::uint32_t VG_HASH_SIZE = 20;

struct VgHashContext
{
    std::uint32_t state[5];
    std::uint8_t block[VG_HASH_BLOCK_SIZE];
};

// Hashes length bytes of data into out; data may be null when length is 0.
void VgHash160(std::uint8_t out[VG_HASH_SIZE], const void* data, std::uint32_t length);
// One compression of the block into the state.
void VgHashTransform(VgHashContext* context);
