// Plain sprite files (".dc6"), the frame record every sprite frame uses, the maps
// from the game's 64 directions to a file's directions, and the DrawRequest through
// which callers name a frame. The file image stays byte-exact; what the game patches
// into it as addresses (frame pointers, render blocks) lives in side tables here.
#pragma once

#include <cstdint>

#include "platform/byte_order.h"
#include "platform/win32/win32_types.h"

inline constexpr DWORD CEL_VERSION = 6;
inline constexpr DWORD CEL_FLAG_REQUIRED = 0x1; // set in every cel file
inline constexpr DWORD CEL_FLAG_PREPARED = 0x2; // set by CelCmpInitCelFile
inline constexpr DWORD CEL_FLAG_NO_DRAW = 0x4;  // must be clear in a file that is drawn
inline constexpr DWORD CEL_ENCODING_RLE = 0;
inline constexpr DWORD CEL_HEADER_SIZE = 24;
inline constexpr DWORD CEL_MAX_DIRECTIONS = 64;
inline constexpr DWORD CEL_DIRECTIONS = 64; // the game's directions

// The frame record on disk: eight 32-bit words, then the rows, then three fill bytes
// (and extraLength more bytes).
inline constexpr DWORD CEL_FRAME_HEADER_SIZE = 32;
inline constexpr DWORD CEL_FRAME_FILL = 3;
inline constexpr DWORD CEL_ORIENT_TOP_DOWN = 0x1;

// Run-length rows: 0x80 ends a row, 0x80|n skips n pixels, n (1-127) copies n indexes.
inline constexpr BYTE CEL_RLE_END_ROW = 0x80;
inline constexpr BYTE CEL_RLE_SKIP = 0x80;
inline constexpr BYTE CEL_RLE_MAX_RUN = 127;

// The renderer's per-frame block; this unit only allocates, hands over and frees it.
inline constexpr DWORD CEL_RENDER_BLOCK_SIZE = 44;
struct CelRenderBlock
{
    std::uint32_t words[CEL_RENDER_BLOCK_SIZE / 4];
};
static_assert(sizeof(CelRenderBlock) == CEL_RENDER_BLOCK_SIZE);

using CelEvictionHookFn = void (*)(CelRenderBlock* block);

// A frame record as read, with its rows inside the file image (or a cache group's data)
// and its render block beside it. Rows were checked when the frame was read: at least
// `height` rows lie within dataLength and none reaches past `width`.
struct CelFrame
{
    DWORD orientation;
    DWORD width;
    DWORD height;
    LONG offsetX;
    LONG offsetY;
    DWORD extraLength;
    DWORD dataLength;
    const BYTE* data;
    CelRenderBlock* renderBlock;
};

// A prepared cel file: the caller's image and what preparing it found there.
struct CelFile
{
    BYTE* image; // the whole file, the caller's
    DWORD size;
    DWORD version;
    DWORD encoding;
    DWORD directionCount;
    DWORD framesPerDirection;
    CelFrame* frames; // direction-major; null until prepared
    CelRenderBlock* renderBlocks;
};

// Request flags and state flags.
inline constexpr BYTE DRAW_FLAG_NAMED = 0x02;
inline constexpr BYTE DRAW_FLAG_SECOND_COLUMN = 0x04;
inline constexpr BYTE DRAW_FLAG_PRELOAD_SECOND = 0x08;
inline constexpr BYTE DRAW_STATE_COMPRESSED = 0x01;
inline constexpr BYTE DRAW_STATE_ONE_DIRECTION = 0x02;
inline constexpr BYTE DRAW_STATE_PRELOAD_FAILED = 0x04;

inline constexpr DWORD DRAW_KIND_PLAYER = 0;
inline constexpr DWORD DRAW_KIND_MONSTER = 1;
inline constexpr DWORD DRAW_KIND_OBJECT = 2;
inline constexpr DWORD DRAW_KIND_MISSILE = 3;
inline constexpr DWORD DRAW_KIND_ITEM = 4;
inline constexpr DWORD DRAW_KIND_NAMED = 6;

// Filled with zeros by every caller before it sets what it needs.
struct DrawRequest
{
    DWORD frame;
    BYTE flags;
    BYTE drawValue; // the callers' own
    BYTE unused[2];
    DWORD kind;
    DWORD classId;
    DWORD mode;
    DWORD overlayId;
    DWORD token; // up to three characters padded with spaces, first character lowest
    DWORD component;
    DWORD style;
    DWORD modeCode;
    DWORD weaponClass;
    const char* name;
    DWORD framesPerDirection; // out
    CelFile* celFile;
    DWORD reserved;
    const CelFrame* frameOut; // out
    DWORD direction;          // 0-63
    BYTE stateFlags;
};

// The process-wide table of cel lists (a lock-guarded export table); nothing in the game
// adds a record to it, so a record holds nothing yet.
struct CELLIST
{
    DWORD reserved;
};
using HCELLIST = std::uint32_t;
using HLOCKEDCELLIST = int;
// Records in the table (always 0 today); for tests.
DWORD CelCmpCountCelLists();

// "HD" -> 'H','D',' ',' ' as a word; at most three characters are kept.
DWORD GfxNameWord(const char* text);

// Prepares a cel file whose image and size the caller has set. Refuses (0, logged) an
// image that is not a version-`version` cel file (6 when -1) or whose frame table or
// frames reach outside it. A null file does nothing; a prepared one is left alone and
// the out argument is not written.
BOOL CelCmpInitCelFile(CelFile* cel, CelFile** out, const char* file, int line, LONG version);
BOOL CelCmpFreeCelFile(CelFile* cel);
const CelFrame* CelCmpGetFrame(const DrawRequest* request);
DWORD CelCmpGetFrameWidth(const CelFrame* frame);
DWORD CelCmpGetFrameHeight(const CelFrame* frame);
LONG CelCmpGetFrameOffsetX(const CelFrame* frame);
LONG CelCmpGetFrameOffsetY(const CelFrame* frame);
CelRenderBlock* CelCmpGetFrameRenderBlock(const CelFrame* frame);
DWORD CelCmpGetFramesPerDirection(const CelFile* cel);

DWORD CelCmpMapDirection(DWORD direction, DWORD directionCount);
DWORD CelCmpGetFileDirection(DWORD direction, DWORD directionCount);
DWORD CelCmpConvertDirection(DWORD index, DWORD directionCount, DWORD groupSize, DWORD secondColumn);
DWORD CelCmpGetSecondGroupDirection(DWORD groupSize, DWORD doubleGroupSize);

void CelCmpSetEvictionHook(CelEvictionHookFn hook);
CelEvictionHookFn CelCmpGetEvictionHook();

// Reads the frame record at `offset` of `bytes` into `frame`: its header and rows must
// lie within the bytes and its rows within its width and height. `end` is the offset
// just past the record (fill and extra bytes included, as far as present).
BOOL CelReadFrame(const BYTE* bytes, DWORD size, DWORD offset, CelFrame* frame, DWORD* end);
// True when `length` bytes hold at least `height` run-length rows, none wider than `width`.
bool CelCheckRows(const BYTE* data, DWORD length, DWORD width, DWORD height);

// Little-endian words of file images.
inline DWORD CelReadWord(const BYTE* p) { return ReadLe32(p); }
inline void CelWriteWord(BYTE* p, DWORD v) { WriteLe32(p, v); }
