// Unsigned integers of any size in 32-bit digits, for the archive signature
// check's modular power and the online login. Numbers are never negative.
// Every result may be the same number as an operand.
#pragma once

#include <cstdint>

// A run of digits, least significant first. The value is digits[start, end);
// digits beyond end are not part of it, and leading zero digits may be present.
struct ZBigDigits
{
    std::uint32_t capacity; // digits allocated
    std::uint32_t end;
    std::uint32_t* digits;
    std::uint32_t growStep; // 0 until chosen
    std::uint32_t start;
};

// Bytes of ZBigToBinary's last result.
struct ZBigBytes
{
    std::uint32_t capacity;
    std::uint32_t count;
    std::uint8_t* bytes;
    std::uint32_t growStep;
};

// Temporaries of an operation are borrowed from its result's record, so that
// repeated operations on one number reuse their memory.
inline constexpr std::uint32_t ZBIG_SCRATCH_COUNT = 16;

struct ZBigNum
{
    ZBigDigits value;
    ZBigDigits scratch[ZBIG_SCRATCH_COUNT];
    std::uint32_t nextScratch;
    ZBigBytes output;
};

void ZBigNew(ZBigNum** out);
void ZBigDel(ZBigNum* number);

void ZBigFromUnsigned(ZBigNum* number, std::uint32_t value);
// Bytes least significant first; the number gets length / 4 digits, rounded up.
void ZBigFromBinary(ZBigNum* number, const std::uint8_t* bytes, std::uint32_t length);
// The value's bytes least significant first, without the zero bytes at the top
// of its top stored digit; writes at most size of them. count may be null.
void ZBigToBinary(ZBigNum* number, std::uint8_t* bytes, std::uint32_t size, std::uint32_t* count);

int ZBigCompare(const ZBigNum* a, const ZBigNum* b);
void ZBigAdd(ZBigNum* result, const ZBigNum* a, const ZBigNum* b);
// a must not be below b; otherwise the result wraps modulo 2^(32 x digit count).
void ZBigSub(ZBigNum* result, const ZBigNum* a, const ZBigNum* b);
void ZBigMul(ZBigNum* result, const ZBigNum* a, const ZBigNum* b);
// The modulus must not be 0; an exponent of 0 gives 1.
void ZBigPowMod(ZBigNum* result, const ZBigNum* base, const ZBigNum* exponent, const ZBigNum* modulus);
void ZBigMulMod(ZBigNum* result, const ZBigNum* a, const ZBigNum* b, const ZBigNum* modulus);
// The divisor must not be 0. quotient and remainder must be different numbers.
void ZBigDivMod(ZBigNum* quotient, ZBigNum* remainder, const ZBigNum* dividend, const ZBigNum* divisor);
