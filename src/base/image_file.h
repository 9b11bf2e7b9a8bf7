// Still images of the three formats the game's pictures come in: PCX
// (run-length coded, one or more planes), uncompressed BMP, and TGA
// (true-colour or colour-mapped, raw or run-length coded).
// Pixels come out in top-down rows of width x bytes per pixel with no padding,
// in the file's channel order; paletted images give 256 entries of red, green,
// blue and a fourth byte (0, or the alpha of a 32-bit TGA colour map).
#pragma once

#include "platform/win32/win32_types.h"

inline constexpr DWORD ZBMP_KIND_DETECT = 0;
inline constexpr DWORD ZBMP_KIND_BMP = 1;
inline constexpr DWORD ZBMP_KIND_PCX = 2;
inline constexpr DWORD ZBMP_KIND_TGA = 3;

inline constexpr DWORD ZBMP_PALETTE_ENTRIES = 256;
inline constexpr DWORD ZBMP_PALETTE_BYTES = ZBMP_PALETTE_ENTRIES * 4;

// First 16-bit words that tell the formats apart; anything else is taken for TGA.
inline constexpr WORD ZBMP_PCX_MAGIC = 0x050A;
inline constexpr WORD ZBMP_BMP_MAGIC = 0x4D42; // "BM"

// Decodes an image held in memory. palette (ZBMP_PALETTE_BYTES) and pixels
// may be null; every out may be null and is set to 0 first. A malformed image
// fails with ERROR_INVALID_DATA and nothing is read outside data or written
// outside the buffers.
BOOL ZBmpDecodeImage(DWORD kind, const BYTE* data, DWORD dataSize, BYTE* palette, BYTE* pixels, DWORD bufferSize,
                     DWORD* width, DWORD* height, DWORD* bitsPerPixel);

// Loads an image file through the file unit (loose on disk or from the open archives)
// and decodes it as ZBmpDecodeImage does.
BOOL ZBmpLoadImage(const char* fileName, BYTE* palette, BYTE* pixels, DWORD bufferSize, DWORD* width,
                   DWORD* height, DWORD* bitsPerPixel);
