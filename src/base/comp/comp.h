// Sector compression by method mask. A compressed sector is one mask byte
// followed by the data as the last applied method left it; decoding undoes the
// methods in the fixed order below. The archive reader calls ZCompDecompress
// with room for the sector's expected size and should treat a produced size
// other than that as damage; the archive writer calls ZCompCompress and stores
// the sector raw when the result is not smaller than the sector.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr std::uint8_t ZCOMP_HUFFMAN = 0x01;
inline constexpr std::uint8_t ZCOMP_ZLIB = 0x02;
inline constexpr std::uint8_t ZCOMP_DCL = 0x08;
inline constexpr std::uint8_t ZCOMP_ADPCM_MONO = 0x40;
inline constexpr std::uint8_t ZCOMP_ADPCM_STEREO = 0x80;
inline constexpr std::uint8_t ZCOMP_ALL_METHODS =
    ZCOMP_HUFFMAN | ZCOMP_ZLIB | ZCOMP_DCL | ZCOMP_ADPCM_MONO | ZCOMP_ADPCM_STEREO;

// The encoder holds two stages of the input's size at once.
inline constexpr std::uint32_t ZCOMP_MAX_COMPRESS_SIZE = 0x7FFFFFFFu;

// zlib level of our encoder; any level decodes.
inline constexpr int ZCOMP_ZLIB_LEVEL = 9;

// A decoder refused its input: the sector is damaged.
inline constexpr DWORD ZCOMP_ERROR_DATA_CORRUPT = 0x85100083u;
inline constexpr DWORD ZCOMP_ERROR_INSUFFICIENT_BUFFER = 122;

// Decodes src into dest (they may overlap). *destSize is the room and becomes
// the produced size. Equal sizes mean a stored sector, copied as it is.
// False with last error 87 for bad arguments or a source larger than the
// room; false (no error code) for unknown method bits; false with
// ZCOMP_ERROR_DATA_CORRUPT when any decoder refuses its input. `extra` is
// passed on by the format and used by no decoder.
BOOL ZCompDecompress(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                     std::uint32_t extra = 0);

// Encodes src with the methods of `methods`, in the reverse of the decoding
// order, into dest (which must not overlap src). huffmanType picks the
// Huffman start tree; the audio methods need whole 16-bit sample frames and
// exclude each other. False with 87 for bad arguments, with
// ZCOMP_ERROR_INSUFFICIENT_BUFFER when a stage's output is larger than the
// sector (the decoder's work room) or the result does not fit *destSize.
BOOL ZCompCompress(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                   std::uint32_t methods, std::uint32_t huffmanType);

// zlib's stream, through zlib's own uncompress and compress2.
bool ZCompDecompressZlib(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);
bool ZCompCompressZlib(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);

// Frees the shared work buffer; called at the library's shutdown.
BOOL ZCompDestroy();
