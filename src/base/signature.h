// Signed archives: a block of "NGIS" and an RSA signature over the SHA-1 of the
// archive follows the archive's end. The game checks it against a public key
// built in from a key file; signing is our tool's job (mxtool zoq sign).
#pragma once

#include <cstdint>

#include "base/archive/archive.h"
#include "base/sha1.h"

inline constexpr std::uint32_t ZSIGNATURE_KEY_BYTES = 256;
inline constexpr std::uint32_t ZSIGNATURE_EXPONENT_BYTES = 4;
inline constexpr int ZSIGNATURE_RESULT_INVALID = 1;
inline constexpr int ZSIGNATURE_RESULT_VALID = 5;
inline constexpr DWORD ERROR_INVALID_SIGNATURE = 1244;
inline constexpr char ZSIGNATURE_MARK[4] = {'N', 'G', 'I', 'S'};

struct ZSignatureContext
{
    std::uint32_t keyLength;
    std::uint32_t exponentLength;
    std::uint8_t tail[ZSIGNATURE_KEY_BYTES + 4];
    std::uint32_t tailFill;
    ZSha1Context sha1;
};

BOOL ZFileAuthenticateArchive(HZARCHIVE archive, int* result);
// Null key bytes mean the built-in key. Keys are little-endian, up to 256 bytes of modulus.
BOOL ZFileAuthenticateArchiveEx(HZARCHIVE archive, int* result, const std::uint8_t* modulus,
                                std::uint32_t modulusLength, const std::uint8_t* exponent,
                                std::uint32_t exponentLength);
BOOL ZSignatureCreate(ZSignatureContext** context, std::uint32_t keyLength, std::uint32_t exponentLength);
std::uint32_t ZSignatureTailLength(const ZSignatureContext* context);
void ZSignatureUpdate(ZSignatureContext* context, const void* data, std::uint32_t length);
// Checks and frees the context.
BOOL ZSignatureVerify(ZSignatureContext* context, const std::uint8_t* modulus, const std::uint8_t* exponent);
// The block a valid signature decrypts to: 0xBB bytes ending in 0x0B, the digest over the first 20.
void ZSignatureExpectedBlock(const std::uint8_t digest[ZSHA1_DIGEST_SIZE], std::uint8_t* block,
                             std::uint32_t length);

// A key file: "modulus HEX", "exponent HEX" and, for signing, "private HEX" lines (big-endian
// hexadecimal); '#' starts a comment. The numbers come back little-endian, sizes in bytes.
struct ZSignatureKey
{
    std::uint8_t modulus[ZSIGNATURE_KEY_BYTES];
    std::uint32_t modulusLength;
    std::uint8_t exponent[ZSIGNATURE_KEY_BYTES];
    std::uint32_t exponentLength;
    std::uint8_t privateExponent[ZSIGNATURE_KEY_BYTES];
    std::uint32_t privateLength;
};
bool ZSignatureParseKey(const char* text, ZSignatureKey* key);
// Signs a digest with the key's private half: key.modulusLength bytes, little-endian, into
// signature. False when the key has no private half.
bool ZSignatureSignDigest(const std::uint8_t digest[ZSHA1_DIGEST_SIZE], const ZSignatureKey& key,
                          std::uint8_t* signature);
const ZSignatureKey& ZSignatureBuiltinKey();
// The archive's start and size within its file, for the signing tool.
BOOL ZFileGetArchiveExtent(HZARCHIVE archive, DWORD* start, DWORD* size);
