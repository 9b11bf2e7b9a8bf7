// The ZOQ archive layout: header, hash and block tables, the crypt table, name
// hashing, the cipher and the table lookup. The constants the layout leaves to
// us are defined here once; the reader and our archive writer both use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/win32/win32_types.h"

inline constexpr DWORD ZOQ_MAGIC = 0x1A514F5Au; // "ZOQ" 0x1A, little-endian
inline constexpr DWORD ZOQ_HEADER_SIZE = 32;
inline constexpr DWORD ZOQ_HEADER_ALIGN = 512;   // headers sit at multiples of this
inline constexpr DWORD ZOQ_HEADER_WINDOW = 4096; // header search reads this much at a time
inline constexpr DWORD ZOQ_BASE_SECTOR_SIZE = 512;
// 512 << 16 is 32 MiB; a larger shift is refused rather than allocated.
inline constexpr DWORD ZOQ_MAX_SECTOR_SHIFT = 16;
inline constexpr DWORD ZOQ_HASH_ENTRY_SIZE = 16;
inline constexpr DWORD ZOQ_BLOCK_ENTRY_DISK_SIZE = 16;
inline constexpr DWORD ZOQ_SIGNATURE_MAGIC = 0x5349474Eu; // "NGIS"

inline constexpr DWORD ZOQ_HASH_EMPTY = 0xFFFFFFFFu;
inline constexpr DWORD ZOQ_HASH_DELETED = 0xFFFFFFFEu;

inline constexpr DWORD ZOQ_BLOCK_EXISTS = 0x80000000u;
inline constexpr DWORD ZOQ_BLOCK_METHOD_MASK = 0x0000FF00u;
inline constexpr DWORD ZOQ_BLOCK_METHOD_DCL = 0x00000100u;
inline constexpr DWORD ZOQ_BLOCK_METHOD_MULTI = 0x00000200u;
inline constexpr DWORD ZOQ_BLOCK_ENCRYPTED = 0x00010000u;
inline constexpr DWORD ZOQ_BLOCK_FIX_KEY = 0x00020000u;

inline constexpr DWORD ZOQ_ATTRIBUTES_CRC = 0x1;
inline constexpr DWORD ZOQ_ATTRIBUTES_TIME = 0x2;
inline constexpr const char* ZOQ_ATTRIBUTES_NAME = "(attributes)";

// Hash types: rows of the crypt table.
enum ZoqHashType : DWORD
{
    ZOQ_HASH_SLOT = 0,
    ZOQ_HASH_NAME_A = 1,
    ZOQ_HASH_NAME_B = 2,
    ZOQ_HASH_KEY = 3,
    ZOQ_HASH_CIPHER = 4,
};
inline constexpr std::size_t ZOQ_CRYPT_ROWS = 5;
inline constexpr std::size_t ZOQ_CRYPT_TABLE_SIZE = ZOQ_CRYPT_ROWS * 256;

// Our own values for what the format leaves open.
inline constexpr DWORD ZOQ_CRYPT_SEED = 0x4D58325Au;
inline constexpr DWORD ZOQ_CRYPT_MULTIPLIER = 1103515245u;
inline constexpr DWORD ZOQ_CRYPT_ADDEND = 12345u;
inline constexpr DWORD ZOQ_CRYPT_MODULUS = 0x7FFFFFFFu; // a prime, so the state never sticks at 0
inline constexpr DWORD ZOQ_HASH_START_A = 0x3C6EF372u;
inline constexpr DWORD ZOQ_HASH_START_B = 0xA54FF53Au;
inline constexpr DWORD ZOQ_HASH_MULTIPLIER = 37u;
inline constexpr DWORD ZOQ_HASH_ADDEND = 0x9E37u;
inline constexpr DWORD ZOQ_CIPHER_START = 0x6A09E667u;
inline constexpr DWORD ZOQ_CIPHER_MULTIPLIER = 33u;
inline constexpr DWORD ZOQ_CIPHER_ADDEND = 3u;
inline constexpr DWORD ZOQ_KEY_MIX_CONSTANT = 0x11111111u;
inline constexpr DWORD ZOQ_KEY_MIX_LEFT = 21;
inline constexpr DWORD ZOQ_KEY_MIX_RIGHT = 11;
inline constexpr const char* ZOQ_HASH_TABLE_KEY_NAME = "(zoq hash index)";
inline constexpr const char* ZOQ_BLOCK_TABLE_KEY_NAME = "(zoq block index)";

struct ZOQHeader
{
    DWORD magic;
    DWORD headerSize;
    DWORD archiveSize;
    WORD formatVersion;
    BYTE sectorShift;
    BYTE sectorShiftHigh;
    DWORD hashTableOffset;
    DWORD blockTableOffset;
    DWORD hashTableEntries;
    DWORD blockTableEntries;
};
static_assert(sizeof(ZOQHeader) == ZOQ_HEADER_SIZE);

struct ZOQHashEntry
{
    DWORD nameHashA;
    DWORD nameHashB;
    WORD locale;
    BYTE platform;
    BYTE unused;
    DWORD blockIndex;
};
static_assert(sizeof(ZOQHashEntry) == ZOQ_HASH_ENTRY_SIZE);

// The 16 bytes on disk, widened in memory by the file time and CRC-32 of "(attributes)".
struct ZOQBlockEntry
{
    DWORD offset;
    DWORD storedSize;
    DWORD fileSize;
    DWORD flags;
    FILETIME fileTime;
    DWORD crc32; // 0: no CRC known
};
static_assert(sizeof(ZOQBlockEntry) == 28);

// The crypt table is built at compile time, so it needs no lock and no shutdown.
const DWORD* ZFileGetCryptTable();

// A null name hashes like an empty one. Only a-z are upper-cased.
DWORD ZFileHashString(const char* name, DWORD hashType);
// Hash type 3 of the name's last component (after the last colon, then the last backslash).
DWORD ZFileHashFileKey(const char* name);
DWORD ZFileFixFileKey(DWORD key, DWORD fileOffset, DWORD fileSize);
// Only whole 32-bit words are ciphered; up to three trailing bytes stay as they are.
void ZFileDecryptBlock(void* data, DWORD size, DWORD key);
void ZFileEncryptBlock(void* data, DWORD size, DWORD key);

// Field-by-field reading and writing of the fixed records.
bool ZFileParseHeader(std::span<const BYTE> bytes, ZOQHeader* header);
void ZFileWriteHeader(const ZOQHeader& header, BYTE out[ZOQ_HEADER_SIZE]);
ZOQHashEntry ZFileParseHashEntry(const BYTE* bytes);
void ZFileWriteHashEntry(const ZOQHashEntry& entry, BYTE* out);
ZOQBlockEntry ZFileParseBlockEntry(const BYTE* bytes);
void ZFileWriteBlockEntry(const ZOQBlockEntry& entry, BYTE* out);

// The slot index of the best match for the name, or -1. Exact locale and
// platform win at once; otherwise the last neutral match is taken.
std::int64_t ZFileLookupHash(std::span<const ZOQHashEntry> table, const char* name, WORD locale, BYTE platform);

inline DWORD ZFileReadU32(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
inline void ZFileWriteU32(BYTE* p, DWORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p[2] = BYTE(v >> 16);
    p[3] = BYTE(v >> 24);
}
