// The adaptive Huffman method of sector compression: a type byte chooses one
// of nine start trees; new bytes join the tree through an escape symbol, and
// type 0 also adapts its weights to every byte. Encoder and decoder share the
// tree code and the weight tables, so they cannot drift apart.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t ZHUFF_TYPE_COUNT = 9;
inline constexpr std::uint32_t ZHUFF_WEIGHT_TABLE_SIZE = 258; // 256 weights, then two bytes never read
inline constexpr std::uint32_t ZHUFF_SYMBOL_END = 256;
inline constexpr std::uint32_t ZHUFF_SYMBOL_NEW_BYTE = 257;
inline constexpr std::uint32_t ZHUFF_MAX_NODES = 515; // 258 leaves and their 257 parents

// The start weights of one type (0 = the byte is not in the start tree).
const std::uint8_t* ZHuffWeightTable(std::uint32_t type);

// Decodes a type byte and a bit stream into dest. True only when the stream
// ends with its end symbol within the source and the output fits; *destSize
// becomes the bytes produced either way.
bool ZCompDecompressHuffman(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);

// Encodes src with start tree `type`. False when the type is unknown or the
// output does not fit *destSize; *destSize becomes the bytes written.
bool ZCompCompressHuffman(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                          std::uint32_t type);
