// Cel files: preparing and freeing a loaded image, frame lookup and the direction
// maps. Every offset of the file is checked against the image before use, so a
// damaged file is refused here and never reaches the drawing code.
#include "gfx/sprites/cel_file.h"

#include <cstring>

#include "base/crit_sect.h"
#include "base/export_table.h"
#include "base/memory.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
struct CelState
{
    // Null until CelCmpSetEvictionHook is called; freeing a cel then skips the call.
    CelEvictionHookFn evictionHook;
};
constinit CelState sCelState{};

// Made before main and gone at exit, as the list is meant to live; it owns a lock, so it cannot be
// constinit beside the state above.
TZExportTableSync<CELLIST, HCELLIST, HLOCKEDCELLIST, CCritSect, 1> sCelLists;

// n & (n - 1) clears the lowest set bit, so only a single-bit value leaves zero; 12 & 11 leaves 8.
// Zero is ruled out separately.
bool sIsPowerOfTwo(DWORD n) { return n && (n & (n - 1)) == 0; }

// Splits a turn of 64 directions into n sectors, each centred on its own direction; adding 32
// rounds to the nearest. With n = 8, direction 3 gives 0, direction 4 gives 1, and direction 60
// gives 8, which wraps to 0. n must not be 0.
DWORD sSector(DWORD direction, DWORD n) { return ((direction * n + 32) / 64) % n; }

// Turns a sector into the position of its direction in the file. With n = 8, sectors 1, 3, 5, 7
// come first as 0 to 3, then 0, 2, 4, 6 as 4 to 7. Larger counts keep the order of half the count
// in front and append the odd sectors: with n = 16, sector 2 gives 0 and sector 1 gives 8. n must
// be a power of two.
DWORD sFileOrderOfSector(DWORD s, DWORD n)
{
    if (n <= 2)
        return 0;
    if (n == 4)
        return s;
    if (n == 8)
        return (s & 1) ? (s - 1) / 2 : 4 + s / 2;
    return (s & 1) ? n / 2 + (s - 1) / 2 : sFileOrderOfSector(s / 2, n / 2);
}

// Always returns FALSE, so a caller can log and refuse in one statement. It reads the size, so cel
// must not be null.
BOOL sRefuse(const CelFile* cel, const char* why)
{
    LogMessage("Cel file refused (%u bytes): %s", cel->size, why);
    return FALSE;
}
} // namespace

// Takes at most three characters and pads with spaces, so the fourth byte is always a space; null
// text gives four spaces.
DWORD GfxNameWord(const char* text)
{
    BYTE c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; text && i < 3 && text[i]; ++i)
        c[i] = BYTE(text[i]);
    return CelReadWord(c);
}

// Walks the run-length rows without drawing them. A row may end short of the width but not pass
// it, and bytes left after the last row are not looked at.
bool CelCheckRows(const BYTE* data, DWORD length, DWORD width, DWORD height)
{
    DWORD pos = 0;
    for (DWORD row = 0; row < height; ++row)
    {
        DWORD column = 0;
        for (;;)
        {
            if (pos >= length)
                return false;
            const BYTE b = data[pos++];
            // Tested before the byte is split, since the end mark would otherwise be taken for a
            // run.
            if (b == CEL_RLE_END_ROW)
                break;
            const DWORD n = b & 0x7F;
            if (!(b & CEL_RLE_SKIP))
            {
                // pos never exceeds length here, so the subtraction cannot wrap, while pos + n
                // could.
                if (n > length - pos)
                    return false;
                pos += n;
            }
            // Skipped and stored pixels both advance the column. A count of 0 moves nothing, but
            // each pass still uses up a byte, so the loop ends.
            column += n;
            if (column > width)
                return false;
        }
    }
    return true;
}

// The frame's data points into bytes, which must outlive it. *frame is written only on success,
// and its render block is null until the caller sets one.
BOOL CelReadFrame(const BYTE* bytes, DWORD size, DWORD offset, CelFrame* frame, DWORD* end)
{
    // The first test keeps size - offset from wrapping.
    if (offset > size || size - offset < CEL_FRAME_HEADER_SIZE)
        return FALSE;
    const BYTE* p = bytes + offset;
    CelFrame f{};
    f.orientation = CelReadWord(p);
    f.width = CelReadWord(p + 4);
    f.height = CelReadWord(p + 8);
    f.offsetX = LONG(CelReadWord(p + 12));
    f.offsetY = LONG(CelReadWord(p + 16));
    f.extraLength = CelReadWord(p + 20);
    f.dataLength = CelReadWord(p + 28);
    const DWORD room = size - offset - CEL_FRAME_HEADER_SIZE;
    if (f.dataLength > room)
        return FALSE;
    f.data = p + CEL_FRAME_HEADER_SIZE;
    // A frame with no pixels draws nothing, whatever its rows say.
    if (f.width && f.height && !CelCheckRows(f.data, f.dataLength, f.width, f.height))
        return FALSE;
    *frame = f;
    if (end)
    {
        // extraLength has not been checked against the file, so the sum is made in 64 bits and cut
        // to the file size: a sum of 1003 in a file of 1000 bytes gives 1000.
        const std::uint64_t next =
            std::uint64_t{offset} + CEL_FRAME_HEADER_SIZE + f.dataLength + f.extraLength + CEL_FRAME_FILL;
        *end = next > size ? size : DWORD(next);
    }
    return TRUE;
}

// Builds the frame table and render blocks for an image already in memory. The cel's fields and
// the image are changed only after every frame has passed, so a refused cel stays as it was.
// Non-null frames mark a prepared cel.
BOOL CelCmpInitCelFile(CelFile* cel, CelFile** out, const char*, int, LONG version)
{
    if (!cel)
        return FALSE;
    if (cel->frames)
        return TRUE;
    if (!cel->image || cel->size < CEL_HEADER_SIZE)
        return sRefuse(cel, "shorter than its header");
    const BYTE* image = cel->image;
    // -1 asks for the current version.
    const DWORD want = version == -1 ? CEL_VERSION : DWORD(version);
    const DWORD fileVersion = CelReadWord(image);
    const DWORD flags = CelReadWord(image + 4);
    const DWORD encoding = CelReadWord(image + 8);
    const DWORD directions = CelReadWord(image + 16);
    const DWORD perDirection = CelReadWord(image + 20);
    if (fileVersion != want)
        return sRefuse(cel, "wrong version");
    if (!(flags & CEL_FLAG_REQUIRED))
        return sRefuse(cel, "flags bit 0 clear");
    if (encoding != CEL_ENCODING_RLE)
        return sRefuse(cel, "unknown encoding");
    if (!sIsPowerOfTwo(directions) || directions > CEL_MAX_DIRECTIONS)
        return sRefuse(cel, "bad direction count");
    // In 32 bits, 2 directions of 0x80000000 frames would multiply to 0 and pass. The bound on the
    // table also makes the later cast to DWORD lossless.
    const std::uint64_t frameCount = std::uint64_t{directions} * perDirection;
    if (frameCount * 4 > cel->size - CEL_HEADER_SIZE)
        return sRefuse(cel, "frame table outside the file");

    const DWORD count = DWORD(frameCount);
    // At least one entry is allocated, so even a file with no frames gets the non-null pointer
    // that marks it prepared.
    auto* frames = static_cast<CelFrame*>(MEM_ALLOC(sizeof(CelFrame) * (count ? count : 1), 0));
    // Zeroed, because the blocks cache texture ids and must start out holding none.
    auto* blocks =
        static_cast<CelRenderBlock*>(MEM_ALLOC(sizeof(CelRenderBlock) * (count ? count : 1), ZMEM_ZERO));
    for (DWORD i = 0; i < count; ++i)
    {
        const DWORD offset = CelReadWord(image + CEL_HEADER_SIZE + 4 * i);
        if (!CelReadFrame(image, cel->size, offset, &frames[i], nullptr))
        {
            MEM_FREE(frames);
            MEM_FREE(blocks);
            return sRefuse(cel, "a frame lies outside the file or its rows outside the frame");
        }
        frames[i].renderBlock = &blocks[i];
    }
    CelWriteWord(cel->image + 4, flags | CEL_FLAG_PREPARED);
    cel->version = fileVersion;
    cel->encoding = encoding;
    cel->directionCount = directions;
    cel->framesPerDirection = perDirection;
    cel->frames = frames;
    cel->renderBlocks = blocks;
    if (out)
        *out = cel;
    return TRUE;
}

// Undoes the preparation only: the cel and its image stay, and the image can be prepared again. A
// second call finds no frames and returns FALSE.
BOOL CelCmpFreeCelFile(CelFile* cel)
{
    if (!cel || !cel->frames)
        return FALSE;
    MX_CHECK(cel->version == CEL_VERSION);
    const DWORD count = cel->directionCount * cel->framesPerDirection;
    for (DWORD i = 0; i < count; ++i)
    {
        // The hook must run while the block still exists, since the texture ids to release are
        // cached in it.
        if (sCelState.evictionHook)
            sCelState.evictionHook(cel->frames[i].renderBlock);
        cel->frames[i].renderBlock = nullptr;
    }
    MEM_FREE(cel->renderBlocks);
    MEM_FREE(cel->frames);
    cel->renderBlocks = nullptr;
    cel->frames = nullptr;
    if (cel->image && cel->size >= CEL_HEADER_SIZE)
        CelWriteWord(cel->image + 4, CelReadWord(cel->image + 4) & ~CEL_FLAG_PREPARED);
    return TRUE;
}

// The result points into the cel's own table and is good until CelCmpFreeCelFile. With 8
// directions of 10 frames, direction 0 maps to file direction 4, so frame 3 is entry 43.
const CelFrame* CelCmpGetFrame(const DrawRequest* request)
{
    MX_CHECK(request);
    const CelFile* cel = request->celFile;
    MX_CHECK(cel && cel->frames && cel->version == CEL_VERSION);
    MX_CHECK(request->direction < CEL_DIRECTIONS);
    MX_CHECK(request->frame < cel->framesPerDirection);
    const DWORD d = CelCmpMapDirection(request->direction, cel->directionCount);
    return &cel->frames[cel->framesPerDirection * d + request->frame];
}

DWORD CelCmpGetFrameWidth(const CelFrame* frame)
{
    MX_CHECK(frame);
    return frame->width;
}

DWORD CelCmpGetFrameHeight(const CelFrame* frame)
{
    MX_CHECK(frame);
    return frame->height;
}

LONG CelCmpGetFrameOffsetX(const CelFrame* frame)
{
    MX_CHECK(frame);
    return frame->offsetX;
}

LONG CelCmpGetFrameOffsetY(const CelFrame* frame)
{
    MX_CHECK(frame);
    return frame->offsetY;
}

CelRenderBlock* CelCmpGetFrameRenderBlock(const CelFrame* frame)
{
    MX_CHECK(frame);
    return frame->renderBlock;
}

// The version is filled in by CelCmpInitCelFile, so the cel must have been prepared.
DWORD CelCmpGetFramesPerDirection(const CelFile* cel)
{
    MX_CHECK(cel && cel->version == CEL_VERSION);
    return cel->framesPerDirection;
}

DWORD CelCmpMapDirection(DWORD direction, DWORD directionCount)
{
    // Counts from a compressed file's header need not be powers of two; they get the
    // nearest sector, so that no count can make an index outside the file.
    if (directionCount == 0)
        return 0;
    // The remainder brings an oversized direction back into the turn, so unlike CelCmpGetFrame
    // this accepts any value.
    const DWORD s = sSector(direction % CEL_DIRECTIONS, directionCount);
    if (!sIsPowerOfTwo(directionCount) || directionCount > CEL_MAX_DIRECTIONS)
        return s;
    return sFileOrderOfSector(s, directionCount);
}

// Gives the sector itself, not the file position: for direction 0 of 8 this is 0 where
// CelCmpMapDirection gives 4, so the two cannot be exchanged.
DWORD CelCmpGetFileDirection(DWORD direction, DWORD directionCount)
{
    MX_CHECK(direction < CEL_DIRECTIONS);
    MX_CHECK(sIsPowerOfTwo(directionCount) && directionCount <= CEL_MAX_DIRECTIONS);
    return sSector(direction, directionCount);
}

// Neighbouring indexes share an entry, and the second column is one step further round. For 8 and
// 4, index 5 gives 5 or 7, and index 7 gives 7 or wraps to 1. Other pairs of counts give 0.
DWORD CelCmpConvertDirection(DWORD index, DWORD directionCount, DWORD groupSize, DWORD secondColumn)
{
    // Also keeps the lookups below inside their rows of 8 and 16 entries.
    MX_CHECK(index < directionCount);
    static constexpr BYTE k8[2][8] = {{1, 1, 3, 3, 5, 5, 7, 7}, {3, 3, 5, 5, 7, 7, 1, 1}};
    static constexpr BYTE k16[2][16] = {{0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14},
                                        {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 0, 0}};
    const int column = secondColumn ? 1 : 0;
    if (directionCount == 8 && groupSize == 4)
        return k8[column][index];
    if (directionCount == 16 && groupSize == 8)
        return k16[column][index];
    return 0;
}

DWORD CelCmpGetSecondGroupDirection(DWORD groupSize, DWORD doubleGroupSize)
{
    if (groupSize == 8 && doubleGroupSize == 16)
        return 1;
    return 0;
}

DWORD CelCmpCountCelLists()
{
    DWORD n = 0;
    for (auto* node = sCelLists.Head(); node; node = sCelLists.Next(node))
        ++n;
    return n;
}

// There is one hook, and a new one replaces it. It is read when a cel is freed, so it also covers
// cels prepared before it was set; null turns it off.
void CelCmpSetEvictionHook(CelEvictionHookFn hook) { sCelState.evictionHook = hook; }

CelEvictionHookFn CelCmpGetEvictionHook() { return sCelState.evictionHook; }
