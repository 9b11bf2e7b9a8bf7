// The ZOQ crypt table, name hashing, the cipher, the fixed records and the
// hash-table probe. See base/archive/archive_format.h for the layout.
#include "base/archive/archive_format.h"

#include <array>

namespace
{
// Every name hash and cipher step indexes this table, so the draw order is part of the format:
// column by column, five rows per column, two draws per entry with the high half first. Reordering
// the loops or the draws would change every hash and key.
constexpr std::array<DWORD, ZOQ_CRYPT_TABLE_SIZE> sBuildCryptTable()
{
    std::array<DWORD, ZOQ_CRYPT_TABLE_SIZE> table{};
    std::uint64_t state = ZOQ_CRYPT_SEED;
    auto step = [&state]
    {
        // The state stays below 2^31 and so does the multiplier, so the 64-bit product cannot
        // overflow before the modulo.
        state = (state * ZOQ_CRYPT_MULTIPLIER + ZOQ_CRYPT_ADDEND) % ZOQ_CRYPT_MODULUS;
        return DWORD(state);
    };
    for (std::size_t index = 0; index < 256; ++index)
        for (std::size_t row = 0; row < ZOQ_CRYPT_ROWS; ++row)
        {
            DWORD high = step() << 16;
            DWORD low = step() & 0xFFFFu;
            table[row * 256 + index] = high | low;
        }
    return table;
}

constexpr std::array<DWORD, ZOQ_CRYPT_TABLE_SIZE> sCryptTable = sBuildCryptTable();

// The shifts add up to 32: the key's low 11 bits, inverted, land on top while its upper 21 move
// down. Key 0 gives 0xFFE00000 + 0x11111111, which wraps to 0x10F11111. No data enters, so both
// cipher directions walk the same key sequence.
constexpr DWORD sMixKey(DWORD key)
{
    return ((~key << ZOQ_KEY_MIX_LEFT) + ZOQ_KEY_MIX_CONSTANT) | (key >> ZOQ_KEY_MIX_RIGHT);
}

WORD sReadU16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
void sWriteU16(BYTE* p, WORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
} // namespace

const DWORD* ZFileGetCryptTable() { return sCryptTable.data(); }

// A null name or a type past the last row returns the start value, which is also the hash of an
// empty name.
DWORD ZFileHashString(const char* name, DWORD hashType)
{
    DWORD first = ZOQ_HASH_START_A;
    DWORD second = ZOQ_HASH_START_B;
    if (!name || hashType >= ZOQ_CRYPT_ROWS)
        return first;
    // Unsigned bytes keep characters above 0x7F from becoming negative table indexes.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    {
        DWORD c = *p;
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        first = (first + second) ^ sCryptTable[hashType * 256 + c];
        second = c + first + second * ZOQ_HASH_MULTIPLIER + ZOQ_HASH_ADDEND;
    }
    return first;
}

// The backslash pass starts from what the colon pass left, so "data:units\orc.txt" is cut to
// "units\orc.txt", then "orc.txt". Forward slashes do not split.
DWORD ZFileHashFileKey(const char* name)
{
    const char* base = name ? name : "";
    for (const char* p = base; *p; ++p)
        if (*p == ':')
            base = p + 1;
    for (const char* p = base; *p; ++p)
        if (*p == '\\')
            base = p + 1;
    return ZFileHashString(base, ZOQ_HASH_KEY);
}

// Ties the key to where the file lies and how long it is, so moving or resizing it means
// encrypting it again. Key 0x10, offset 0x20 and size 5 give 0x30 ^ 5 = 0x35.
DWORD ZFileFixFileKey(DWORD key, DWORD fileOffset, DWORD fileSize) { return (key + fileOffset) ^ fileSize; }

// Works in place and must start at the block's first word, since each word's mask depends on all
// the plaintext before it. A size of 10 changes 8 bytes.
void ZFileDecryptBlock(void* data, DWORD size, DWORD key)
{
    BYTE* p = static_cast<BYTE*>(data);
    DWORD accumulator = ZOQ_CIPHER_START;
    for (DWORD i = 0; i + 4 <= size; i += 4)
    {
        accumulator += sCryptTable[ZOQ_HASH_CIPHER * 256 + (key & 0xFF)];
        DWORD plain = ZFileReadU32(p + i) ^ (key + accumulator);
        ZFileWriteU32(p + i, plain);
        accumulator = plain + accumulator * ZOQ_CIPHER_MULTIPLIER + ZOQ_CIPHER_ADDEND;
        key = sMixKey(key);
    }
}

void ZFileEncryptBlock(void* data, DWORD size, DWORD key)
{
    BYTE* p = static_cast<BYTE*>(data);
    DWORD accumulator = ZOQ_CIPHER_START;
    for (DWORD i = 0; i + 4 <= size; i += 4)
    {
        accumulator += sCryptTable[ZOQ_HASH_CIPHER * 256 + (key & 0xFF)];
        // The plaintext is kept before the overwrite because the accumulator must be fed the same
        // value that decryption recovers.
        DWORD plain = ZFileReadU32(p + i);
        ZFileWriteU32(p + i, plain ^ (key + accumulator));
        accumulator = plain + accumulator * ZOQ_CIPHER_MULTIPLIER + ZOQ_CIPHER_ADDEND;
        key = sMixKey(key);
    }
}

// Short input leaves the header untouched; a wrong magic or header size returns false with the
// fields already filled. Offsets, counts and the sector shift are passed on as read.
bool ZFileParseHeader(std::span<const BYTE> bytes, ZOQHeader* header)
{
    if (bytes.size() < ZOQ_HEADER_SIZE)
        return false;
    const BYTE* p = bytes.data();
    header->magic = ZFileReadU32(p + 0);
    header->headerSize = ZFileReadU32(p + 4);
    header->archiveSize = ZFileReadU32(p + 8);
    header->formatVersion = sReadU16(p + 12);
    header->sectorShift = p[14];
    header->sectorShiftHigh = p[15];
    header->hashTableOffset = ZFileReadU32(p + 16);
    header->blockTableOffset = ZFileReadU32(p + 20);
    header->hashTableEntries = ZFileReadU32(p + 24);
    header->blockTableEntries = ZFileReadU32(p + 28);
    return header->magic == ZOQ_MAGIC && header->headerSize >= ZOQ_HEADER_SIZE;
}

void ZFileWriteHeader(const ZOQHeader& header, BYTE out[ZOQ_HEADER_SIZE])
{
    ZFileWriteU32(out + 0, header.magic);
    ZFileWriteU32(out + 4, header.headerSize);
    ZFileWriteU32(out + 8, header.archiveSize);
    sWriteU16(out + 12, header.formatVersion);
    out[14] = header.sectorShift;
    out[15] = header.sectorShiftHigh;
    ZFileWriteU32(out + 16, header.hashTableOffset);
    ZFileWriteU32(out + 20, header.blockTableOffset);
    ZFileWriteU32(out + 24, header.hashTableEntries);
    ZFileWriteU32(out + 28, header.blockTableEntries);
}

ZOQHashEntry ZFileParseHashEntry(const BYTE* p)
{
    return ZOQHashEntry{ZFileReadU32(p), ZFileReadU32(p + 4), sReadU16(p + 8), p[10], p[11], ZFileReadU32(p + 12)};
}

void ZFileWriteHashEntry(const ZOQHashEntry& entry, BYTE* out)
{
    ZFileWriteU32(out, entry.nameHashA);
    ZFileWriteU32(out + 4, entry.nameHashB);
    sWriteU16(out + 8, entry.locale);
    out[10] = entry.platform;
    out[11] = entry.unused;
    ZFileWriteU32(out + 12, entry.blockIndex);
}

// File time and CRC are not in the 16 bytes, so they start at zero.
ZOQBlockEntry ZFileParseBlockEntry(const BYTE* p)
{
    return ZOQBlockEntry{
        ZFileReadU32(p), ZFileReadU32(p + 4), ZFileReadU32(p + 8), ZFileReadU32(p + 12), {0, 0}, 0};
}

void ZFileWriteBlockEntry(const ZOQBlockEntry& entry, BYTE* out)
{
    ZFileWriteU32(out, entry.offset);
    ZFileWriteU32(out + 4, entry.storedSize);
    ZFileWriteU32(out + 8, entry.fileSize);
    ZFileWriteU32(out + 12, entry.flags);
}

// Only the two hashes identify a name; the text itself is not compared.
std::int64_t ZFileLookupHash(std::span<const ZOQHashEntry> table, const char* name, WORD locale, BYTE platform)
{
    if (table.empty())
        return -1;
    const std::size_t mask = table.size() - 1;
    const DWORD hashA = ZFileHashString(name, ZOQ_HASH_NAME_A);
    const DWORD hashB = ZFileHashString(name, ZOQ_HASH_NAME_B);
    // Masking keeps the start inside the table even when a damaged header's
    // entry count is not a power of two.
    const std::size_t start = ZFileHashString(name, ZOQ_HASH_SLOT) & mask;
    std::int64_t candidate = -1;
    std::size_t slot = start;
    do
    {
        const ZOQHashEntry& entry = table[slot];
        // An empty slot ends the probe chain, but a deleted one does not, so entries placed beyond
        // a removed file stay reachable.
        if (entry.blockIndex == ZOQ_HASH_EMPTY)
            break;
        if (entry.nameHashA == hashA && entry.nameHashB == hashB && entry.blockIndex != ZOQ_HASH_DELETED)
        {
            if (entry.locale == locale && entry.platform == platform)
                return std::int64_t(slot);
            // A later neutral match replaces an earlier one, and the probe goes on because an
            // exact match may still follow.
            if ((entry.locale == locale || entry.locale == 0) &&
                (entry.platform == platform || entry.platform == 0))
                candidate = std::int64_t(slot);
        }
        // Wraps to slot 0; returning to the start ends the search of a table with no empty slot.
        slot = slot + 1 < table.size() ? slot + 1 : 0;
    } while (slot != start);
    return candidate;
}
