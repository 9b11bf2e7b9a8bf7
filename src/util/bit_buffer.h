// Bit-level tools on caller-owned memory: flag arrays, the bit buffer that packs
// fields of any width up to 32 bits, two checksums and the never-zero two-byte number.
#pragma once

#include <cstdint>

int BitSet(std::uint8_t* bytes, std::uint32_t n);
int BitClear(std::uint8_t* bytes, std::uint32_t n);
std::uint8_t BitTest(const std::uint8_t* bytes, std::uint32_t n);
int BitGetLowestSet(std::uint32_t word);

// Fields fill each byte from bit 0 upwards, low bits of a value first. A read or write
// past the capacity sets `overflow`; callers test it after a sequence of operations.
struct BitBuffer
{
    std::uint8_t* current; // the byte being filled or read
    std::int32_t capacityBits;
    std::uint32_t bytePosition;
    std::uint32_t bitPosition; // 0 to 7
    std::uint32_t overflow;
};

void BitBufferInit(BitBuffer* buffer, std::uint8_t* data, std::uint32_t size);
void BitBufferWriteBits(BitBuffer* buffer, std::uint32_t value, int n);
std::uint32_t BitBufferReadBits(BitBuffer* buffer, int n);
std::int32_t BitBufferReadSignedBits(BitBuffer* buffer, int n);
void BitBufferAlignByte(BitBuffer* buffer);
std::uint32_t BitBufferGetBytesUsed(const BitBuffer* buffer);

std::uint32_t ChecksumRotateAdd(const std::uint8_t* bytes, int length);
std::uint32_t ChecksumTableSum(const std::uint8_t* bytes, int length);

inline constexpr std::uint32_t NUMBER14_MAX = 16383;
void Encode14Bit(std::uint8_t* destination, std::uint32_t value);
std::uint32_t Decode14Bit(const std::uint8_t* bytes);
