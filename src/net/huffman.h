// The static Huffman code that compresses every server-to-client message over
// TCP. The code is canonical and assigned longest first, so every code fits in
// a byte and zero padding at the end of a frame never completes a symbol.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int HUFFMAN_SYMBOLS = 256;
inline constexpr int HUFFMAN_MAX_LENGTH = 15;
inline constexpr std::size_t HUFFMAN_POOL_SIZE = 768;

// Builds the code from the built-in lengths.
void HuffmanInit();
// Takes 256 code lengths; returns 1, or 0 and keeps the current code when the lengths are
// not a usable code (a length of 0 or above 15, not a complete prefix code, or tables
// that would not fit). Lengths from a server are outside input, so every check matters.
int HuffmanBuildTree(const std::uint8_t lengths[HUFFMAN_SYMBOLS]);
// Bytes written, or 0 for an empty input or when the output is too small.
std::size_t HuffmanCompress(std::uint8_t* output, std::size_t outputSize, const std::uint8_t* input,
                            std::size_t inputLength);
// Bytes written, or 0 when the output fills up before the input is used up.
std::size_t HuffmanDecompress(std::uint8_t* output, std::size_t outputSize, const std::uint8_t* input,
                              std::size_t inputLength);

// The current code, for tests and for sending a code to a client.
const std::uint8_t* HuffmanGetLengths();
const std::uint8_t* HuffmanGetDefaultLengths();
