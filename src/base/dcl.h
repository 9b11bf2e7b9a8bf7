// The implode format: literals and matches over a window of up to 4096 bytes
// with fixed canonical codes. DclExplode pulls input and pushes output through
// callbacks; DclImplode is our encoder, over caller buffers. Archive sectors of
// block method 0x100 hold a bare implode stream, with no method-mask byte.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t DCL_LITERALS_BINARY = 0; // literals are 8 plain bits
inline constexpr std::uint32_t DCL_LITERALS_ASCII = 1;  // literals are coded with the literal code
inline constexpr std::uint32_t DCL_DICT_MIN = 4;        // low distance bits; window 64 << code bytes
inline constexpr std::uint32_t DCL_DICT_MAX = 6;
inline constexpr std::uint32_t DCL_WINDOW_SIZE = 4096;
inline constexpr std::uint32_t DCL_MIN_MATCH = 2;
inline constexpr std::uint32_t DCL_MAX_MATCH = 518;
inline constexpr std::uint32_t DCL_END_LENGTH = 519; // the length that ends the stream
inline constexpr std::uint32_t DCL_MAX_CODE_BITS = 13;

// DclExplode and DclImplode results.
inline constexpr int DCL_RESULT_OK = 0;
inline constexpr int DCL_RESULT_STOPPED = 1;   // the write callback (or the encoder's room) said stop
inline constexpr int DCL_RESULT_INPUT_END = 2; // the input ran out before the end code
inline constexpr int DCL_ERROR_LITERAL_MODE = -1;
inline constexpr int DCL_ERROR_DICT_SIZE = -2;
inline constexpr int DCL_ERROR_DISTANCE = -3; // a match reaches back before the output's start
inline constexpr int DCL_ERROR_BAD_CODE = -4; // no code ends within DCL_MAX_CODE_BITS bits

// Hands over the next block of input through *data and returns its length; 0 when there is no more.
using DclReadFn = std::uint32_t (*)(void* param, const std::uint8_t** data);
// Takes a block of output; non-zero stops decoding.
using DclWriteFn = int (*)(void* param, const std::uint8_t* data, std::uint32_t length);

int DclExplode(DclReadFn read, void* readParam, DclWriteFn write, void* writeParam);

// Encodes src into dest; *destSize is the room and becomes the bytes written.
// DCL_RESULT_STOPPED when the output does not fit.
int DclImplode(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
               std::uint32_t literalMode, std::uint32_t dictCode);

// Buffer forms for the method mask: true only for a complete stream whose
// output fits; *destSize becomes the bytes produced.
bool ZCompDecompressDcl(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);
// Binary literals, the largest window.
bool ZCompCompressDcl(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);
