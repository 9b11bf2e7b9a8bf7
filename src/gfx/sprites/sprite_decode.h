// Compressed sprite files (".dcc"): the header and the decoding of a group of
// directions into frame records of the run-length form (gfx/cel_file.h), so that
// nothing else sees the compressed form. The decoder trusts nothing in the data:
// every size, count, index and stream is checked against the bytes, the work
// buffers and the output, and a direction that does not fit is refused.
#pragma once

#include <cstdint>

#include "gfx/sprites/cel_data_header.h"
#include "platform/win32/win32_types.h"

inline constexpr BYTE DCC_SIGNATURE = 0x74;
inline constexpr DWORD DCC_HEADER_SIZE = 15;
inline constexpr DWORD DCC_MAX_DIRECTIONS = CEL_DATA_MAX_DIRECTIONS;

// The work buffers: what one direction may need.
inline constexpr DWORD DCC_MAX_FRAMES = 256;
inline constexpr DWORD DCC_MAX_CELLS = 5625;
inline constexpr DWORD DCC_MAX_BITMAP = 120000;
inline constexpr DWORD DCC_MAX_ENTRIES = 65536;

inline constexpr DWORD DCC_FLAG_RAW_STREAMS = 0x1; // encoding-type and raw-pixel streams present
inline constexpr DWORD DCC_FLAG_EQUAL_CELLS = 0x2; // equal-cell stream present
inline constexpr DWORD DCC_STREAM_SIZE_BITS = 20;
inline constexpr DWORD DCC_FRAME_FIELDS = 7;

// Bits of a frame-header field by its 4-bit width code.
inline constexpr BYTE kDccFieldBits[16] = {0, 1, 2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 26, 28, 30, 32};

// Fills a header from the first bytes of a file of fileSize bytes: 0 when they are not a
// compressed sprite header, name more than 32 directions, or give offsets that do not
// increase within the file.
BOOL CodecParseDccHeader(const BYTE* data, DWORD size, DWORD fileSize, CelDataHeader* header);
// Reads the header of the file at path (archives or disk); 0 when it does not open or parse.
BOOL CodecReadDccHeader(const char* path, CelDataHeader* header);

// Decodes directions firstDirection .. firstDirection + directionCount - 1 from data, which
// holds their bytes from the first one's offset on. The buffer (from the pool) holds the frame
// records direction after direction; directionOffsets[d] gets the offset of direction d's
// first record. Null (with a log line naming fileName) when the data is refused.
BYTE* CodecDecodeDcc(const BYTE* data, std::uint32_t pool, DWORD dataSize, const CelDataHeader* header,
                     DWORD* directionOffsets, DWORD firstDirection, DWORD directionCount, DWORD* totalSize,
                     const char* fileName);

// Run-length rows of a width x height area whose top-left pixel is at topLeft (rows pitch
// apart), from the bottom row up unless bottomUp. Index 0 is transparent. Returns the bytes
// written, or 0xFFFFFFFF when they would exceed room.
DWORD CodecEncodeRleRows(const BYTE* topLeft, DWORD pitch, DWORD width, DWORD height, DWORD bottomUp, BYTE* dest,
                         DWORD room);

// Why the last decode was refused (empty before any refusal).
const char* CodecLastRefusal();

void CodecLockInit();
void CodecLockRelease();
