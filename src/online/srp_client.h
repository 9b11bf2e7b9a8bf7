// The client side of the online service's SRP logon (the version without a
// multiplier on the verifier): the client's public value, the shared key, the
// client proof, the expected server proof and a new salt and verifier. Numbers
// travel little-endian; every trimming rule here is one the service expects.
#pragma once

#include <cstdint>

#include "base/big_num.h"

// The account and the password must each be shorter than this; longer ones are refused.
inline constexpr std::uint32_t SRP_TEXT_FIELD_SIZE = 32;
inline constexpr std::uint32_t SRP_NUMBER_SIZE = 32;
inline constexpr std::uint32_t SRP_KEY_SIZE = 40;
inline constexpr std::uint32_t SRP_PROOF_SIZE = 20;

// One logon or password change, from its start to the service's proof.
struct SrpExchange
{
    char account[SRP_TEXT_FIELD_SIZE];  // upper-cased, NUL-terminated
    char password[SRP_TEXT_FIELD_SIZE]; // upper-cased, wiped once the proof is made
    std::uint8_t a[SRP_NUMBER_SIZE];    // private value, least significant byte first
    std::uint8_t A[SRP_NUMBER_SIZE];    // public value as sent
    std::uint8_t K[SRP_KEY_SIZE];
    std::uint8_t M1[SRP_PROOF_SIZE];
};
static_assert(sizeof(SrpExchange) == 188);

// A SHA-1 generator over a secret seed: O = H(seed || O || fixed), handed out from O's end.
struct SrpRandomState
{
    std::uint8_t seed[20];
    std::uint8_t fixed[20];
    std::uint8_t output[20];
    std::uint32_t remaining; // bytes of output not yet handed out
};

struct SrpObject
{
    std::uint32_t initialised; // 1 once the group is set
    ZBigNum* g;
    ZBigNum* n;
    std::uint32_t seeded; // 1 once the generator has a seed
    SrpRandomState random;
};

void SrpCreate(SrpObject** out);
void SrpDelete(SrpObject* object);
// The process's one object, made on first use and deleted at exit.
SrpObject* SrpProcessObject();

// Both numbers least significant byte first; frees a group set before. Returns 1.
int SrpSetGroup(SrpObject* object, std::uint32_t generatorLength, const std::uint8_t* generator,
                std::uint32_t modulusLength, const std::uint8_t* modulus);
// The group of srp_group.h.
int SrpSetSharedGroup(SrpObject* object);
void SrpClearGroup(SrpObject* object);

// Seeds the generator from the system's random source. Every private value and
// salt comes from it: a seed made of the clock would let anyone who knows when a
// logon began rebuild them and test passwords offline against the proof.
void SrpSeedRandom(SrpObject* object);
// A known seed, so that the generator's hand-out order can be checked.
void SrpSeedRandomWith(SrpObject* object, const std::uint8_t seed[20]);
// Seeds from the system first when nothing has seeded the object yet.
void SrpRandomBytes(SrpObject* object, std::uint8_t* out, std::uint32_t count);

// Zeroes the record and fills account, password, a and A. Returns 0 (and leaves
// the record zeroed) for a null name or one of 32 bytes or more, or without a group.
int SrpStartLogon(SrpObject* object, SrpExchange* exchange, const char* account, const char* password);
// Computes K and M1 from the service's salt and B (both 32 bytes as sent). Returns 0
// without writing them when B is 0, not below N, or gives u = 0. Either way the
// password and a are wiped: nothing after this needs them.
int SrpProcessChallenge(SrpObject* object, SrpExchange* exchange, const std::uint8_t salt[SRP_NUMBER_SIZE],
                        const std::uint8_t serverB[SRP_NUMBER_SIZE]);
// 1 when the service's proof equals H(A || M1 || K). The exchange ends here: the
// record is wiped whatever the answer.
int SrpCheckServerProof(SrpObject* object, SrpExchange* exchange, const std::uint8_t proof[SRP_PROOF_SIZE]);
// A new salt and the verifier g^x mod N for it. Returns 0 (writing nothing) on the
// same refusals as SrpStartLogon.
int SrpMakeVerifier(SrpObject* object, const char* account, const char* password,
                    std::uint8_t salt[SRP_NUMBER_SIZE], std::uint8_t verifier[SRP_NUMBER_SIZE]);
void SrpWipeExchange(SrpExchange* exchange);

// The steps the service must match byte for byte, open for the tests.
// The first four bytes of H(B without its zero top bytes), read big-endian.
std::uint32_t SrpComputeU(const std::uint8_t serverB[SRP_NUMBER_SIZE]);
// The key of a little-endian S: low zero bytes dropped, then one more byte when the
// length is odd; the even and odd bytes hashed apart and their digests interleaved.
void SrpInterleave(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t out[SRP_KEY_SIZE]);
