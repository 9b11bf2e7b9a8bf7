// N = 2^256 - 36113, the largest safe prime below 2^256: N and q = (N - 1) / 2 are both
// prime. It was found by walking down from 2^256 over the numbers that are 11 mod 12 (every
// safe prime above 7 is). N is 7 mod 8, so 2 is a square modulo N and g = 2 generates the
// subgroup of prime order q: A and B never leak a bit of their exponents through the
// Legendre symbol. To check it:
//   openssl prime -hex FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF72EF
//   openssl prime -hex 7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFB977
// (`mxtool online group` prints the group; the online tests check both primes and g^q = 1.)
#include "online/srp_group.h"

// clang-format off
const std::uint8_t kSrpGroup[SRP_GENERATOR_SIZE + SRP_MODULUS_SIZE] = {
    0x02,
    0xEF, 0x72, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};
// clang-format on
