// Bit arrays, bit buffers, checksums and 14-bit numbers. Widths come from data
// tables as well as from code, so every width is taken as it comes and bounded here.
#include "util/bit_buffer.h"

#include <array>

#include "platform/fatal.h"

namespace
{
// Each count is the lowest bit plus the count of the number halved, which is already in the table.
// For 6 that is 0 + t[3] = 0 + 2 = 2.
constexpr std::array<std::uint8_t, 256> sMakeBitCounts()
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>((i & 1) + t[i / 2]);
    return t;
}
constexpr std::array<std::uint8_t, 256> kBitCounts = sMakeBitCounts();

// Counted in 64 bits, since a large byte position times 8 would not fit in 32.
std::uint64_t sBitsUsed(const BitBuffer* b) { return std::uint64_t(b->bytePosition) * 8 + b->bitPosition; }

// A negative capacity counts as zero, so reads and writes then overflow and touch no memory.
std::uint64_t sCapacity(const BitBuffer* b) { return b->capacityBits > 0 ? std::uint64_t(b->capacityBits) : 0; }

// Steps to the next byte; `clear` clears it when it still lies inside the capacity.
void sNextByte(BitBuffer* b, bool clear)
{
    b->bitPosition = 0;
    ++b->bytePosition;
    ++b->current;
    // After the last byte has been filled, `current` points one past the end, and clearing there
    // would write outside the caller's memory.
    if (clear && std::uint64_t(b->bytePosition) * 8 < sCapacity(b))
        *b->current = 0;
}
} // namespace

// Returns the index of the byte changed: n = 10 sets bit 2 of byte 1 and returns 1.
int BitSet(std::uint8_t* bytes, std::uint32_t n)
{
    bytes[n >> 3] |= static_cast<std::uint8_t>(1u << (n & 7));
    return static_cast<int>(n >> 3);
}

int BitClear(std::uint8_t* bytes, std::uint32_t n)
{
    bytes[n >> 3] &= static_cast<std::uint8_t>(~(1u << (n & 7)));
    return static_cast<int>(n >> 3);
}

// Returns the masked bit in its place, not 0 or 1: a set bit n = 10 gives 4. Test the result
// against zero.
std::uint8_t BitTest(const std::uint8_t* bytes, std::uint32_t n)
{
    return static_cast<std::uint8_t>(bytes[n >> 3] & (1u << (n & 7)));
}

// Zero is handled apart because __builtin_ctz is undefined for it.
int BitGetLowestSet(std::uint32_t word) { return word ? __builtin_ctz(word) : -1; }

// Leaves the data as it is, so the same call prepares a buffer for reading or writing. The size
// must stay below 268435456 bytes for its bit count to fit the signed field.
void BitBufferInit(BitBuffer* buffer, std::uint8_t* data, std::uint32_t size)
{
    MX_CHECK(buffer != nullptr);
    buffer->current = data;
    buffer->capacityBits = static_cast<std::int32_t>(size * 8);
    buffer->bytePosition = 0;
    buffer->bitPosition = 0;
    buffer->overflow = 0;
}

// Writes the whole field or nothing. With bitPosition 6, writing 22 (binary 10110) in 5 bits puts
// 10 into bits 6 and 7, then 101 into bits 0 to 2 of the next byte.
void BitBufferWriteBits(BitBuffer* b, std::uint32_t value, int n)
{
    if (n <= 0)
        return;
    std::uint64_t capacity = sCapacity(b);
    if (sBitsUsed(b) + std::uint64_t(n) > capacity)
    {
        b->overflow = 1;
        // The position moves to the end of the capacity, so later writes overflow too instead of
        // filling the gap with a smaller field.
        b->current += static_cast<std::int64_t>(capacity / 8) - b->bytePosition;
        b->bytePosition = static_cast<std::uint32_t>(capacity / 8);
        b->bitPosition = 0;
        return;
    }
    // Bits are ORed in, so old contents must go first. This covers the first byte; sNextByte
    // clears the following ones.
    if (b->bitPosition == 0)
        *b->current = 0;
    std::uint64_t v = value; // wide, so that shifting past 32 bits leaves zeros
    int left = n;
    while (left > 0)
    {
        int k = 8 - static_cast<int>(b->bitPosition);
        if (k > left)
            k = left;
        *b->current |= static_cast<std::uint8_t>((v & ((1u << k) - 1)) << b->bitPosition);
        b->bitPosition += static_cast<std::uint32_t>(k);
        if (b->bitPosition == 8)
            sNextByte(b, true);
        v >>= k;
        left -= k;
    }
}

namespace
{
// Unlike a write, a read past the end sets the flag but still returns the bits that were left,
// with zeros above them.
std::uint32_t BitBufferReadRaw(BitBuffer* b, int n)
{
    if (n <= 0)
        return 0;
    std::uint64_t used = sBitsUsed(b), capacity = sCapacity(b);
    std::uint64_t want = static_cast<std::uint64_t>(n);
    if (used + want > capacity)
    {
        b->overflow = 1;
        want = used < capacity ? capacity - used : 0;
        if (want == 0)
            return 0;
    }
    std::uint64_t result = 0;
    std::uint64_t got = 0;
    while (got < want)
    {
        std::uint64_t k = 8 - b->bitPosition;
        if (k > want - got)
            k = want - got;
        std::uint64_t bits = (*b->current >> b->bitPosition) & ((1u << k) - 1);
        // Bits beyond the 64th are consumed but dropped, as a shift by 64 or more is undefined.
        // The result keeps the low 32.
        if (got < 64)
            result |= bits << got;
        b->bitPosition += static_cast<std::uint32_t>(k);
        if (b->bitPosition == 8)
            sNextByte(b, false);
        got += k;
    }
    return static_cast<std::uint32_t>(result);
}
} // namespace

std::uint32_t BitBufferReadBits(BitBuffer* buffer, int n) { return BitBufferReadRaw(buffer, n); }

std::int32_t BitBufferReadSignedBits(BitBuffer* buffer, int n)
{
    std::uint32_t v = BitBufferReadRaw(buffer, n);
    // For widths above 32 the shift below would be out of range, and at 32 the value already has
    // its sign.
    if (n <= 0 || n >= 32)
        return static_cast<std::int32_t>(v);
    std::uint32_t sign = 1u << (n - 1);
    // Extends the sign without a branch: for n = 4, 14 ^ 8 is 6, and 6 - 8 gives -2.
    return static_cast<std::int32_t>((v ^ sign) - sign);
}

// Does nothing on a byte boundary. Otherwise it skips the rest of the byte and clears the next
// one, as a write does.
void BitBufferAlignByte(BitBuffer* buffer)
{
    if (buffer->bitPosition != 0)
        sNextByte(buffer, true);
}

// A partly used byte counts whole: byte position 2 with bit position 3 gives 3.
std::uint32_t BitBufferGetBytesUsed(const BitBuffer* buffer)
{
    return buffer->bytePosition + (buffer->bitPosition ? 1 : 0);
}

// The rotation makes the order of the bytes count: 1, 2 gives 4, while 2, 1 gives 5.
std::uint32_t ChecksumRotateAdd(const std::uint8_t* bytes, int length)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum = ((sum << 1) | (sum >> 31)) + bytes[i];
    return sum;
}

// Adds up the set bits, so the order does not matter: bytes 3 and 1 give 3.
std::uint32_t ChecksumTableSum(const std::uint8_t* bytes, int length)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += kBitCounts[bytes[i]];
    return sum;
}

// The top bit of both bytes is set, so neither is zero: 300 becomes 0xAC, 0x82. Bits above the
// fourteenth are lost.
void Encode14Bit(std::uint8_t* destination, std::uint32_t value)
{
    destination[0] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
    destination[1] = static_cast<std::uint8_t>(((value >> 7) & 0x7F) | 0x80);
}

std::uint32_t Decode14Bit(const std::uint8_t* bytes)
{
    return ((std::uint32_t(bytes[1]) & 0x7F) << 7) | (bytes[0] & 0x7F);
}
