/*
 * Turns the bytes of a tile file into a TileFile with an array of decoded records, without reading
 * the block data itself. The header is checked first, then each record against the size of the
 * whole file, and memory is allocated only once everything has passed. A caller can therefore load
 * just the head of a file: it reads the header, asks TileFileHeadSize how far the records reach,
 * and passes that much to TileFileReadHead. TileFileRead is the same path with all bytes present.
 * The result belongs to the caller until TileFileFree.
 */
#include "levels/tiles/tile_file.h"

#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "util/mem.h"

namespace
{

TileFile* sRefuse(const char** reason, const char* text)
{
    if (reason)
        *reason = text;
    return nullptr;
}

// The checks one record must pass against the whole file.
const char* sCheckRecord(const std::uint8_t* at, std::size_t size)
{
    // Held in 64 bits so that the sum and the product below cannot wrap and slip under the limits.
    const std::uint64_t offset = ReadLe32(at + TILE_AT_BLOCK_OFFSET);
    const std::uint64_t length = ReadLe32(at + TILE_AT_BLOCK_SIZE);
    const std::uint64_t count = ReadLe32(at + TILE_AT_BLOCK_COUNT);
    if (ReadLe32(at + TILE_AT_BLOCKS) != 0 || ReadLe32(at + TILE_AT_CACHE_ENTRY) != 0)
        return "a tile record holds block data from memory";
    // A tile without blocks may carry any offset, as nothing is read for it.
    if (count && offset + length > size)
        return "a tile's block data lies beyond the file";
    // Each block needs a 20-byte header, so 3 blocks need at least 60 bytes of block data.
    if (count * TILE_BLOCK_SIZE > length)
        return "a tile's blocks do not fit its block data";
    return nullptr;
}
} // namespace

TileFile* TileFileRead(const std::uint8_t* bytes, std::size_t size, const char* name, const char** reason)
{
    return TileFileReadHead(bytes, size, size, name, reason);
}

std::size_t TileFileHeadSize(const std::uint8_t* header, std::size_t size)
{
    if (size < TILE_FILE_HEADER_SIZE)
        return size;
    // Ten records end at 276 + 10 x 96 = 1236. The count is widened first, since a huge one would
    // wrap in 32 bits and give a small head.
    const std::uint64_t end =
        TILE_FILE_HEADER_SIZE + std::uint64_t(ReadLe32(header + TILE_FILE_AT_COUNT)) * TILE_RECORD_SIZE;
    return end < size ? static_cast<std::size_t>(end) : size;
}

TileFile* TileFileReadHead(const std::uint8_t* bytes, std::size_t have, std::size_t size, const char* name,
                           const char** reason)
{
    // Must come first: the head size below is worked out from the count, which lies inside the
    // header.
    if (!bytes || size < TILE_FILE_HEADER_SIZE || have < TILE_FILE_HEADER_SIZE)
        return sRefuse(reason, "shorter than a tile file header");
    if (have < TileFileHeadSize(bytes, size))
        return sRefuse(reason, "the tile records were not all read");
    if (ReadLe32(bytes + TILE_FILE_AT_VERSION) != TILE_FILE_VERSION)
        return sRefuse(reason, "not a tile file of version 7");
    const std::uint32_t flags = ReadLe32(bytes + TILE_FILE_AT_FLAGS);
    if (!(flags & TILE_FILE_FLAG_UNPREPARED))
        return sRefuse(reason, "not written as a tile file");
    const std::uint64_t count = ReadLe32(bytes + TILE_FILE_AT_COUNT);
    // The records are read from right behind the header, whatever the offset says.
    if (ReadLe32(bytes + TILE_FILE_AT_OFFSET) != TILE_FILE_HEADER_SIZE)
        return sRefuse(reason, "the tile records do not follow the header");
    // The earlier test against the head size cannot catch this, because TileFileHeadSize cuts its
    // answer to the file's size. Without this check the record loop would run past the bytes
    // given.
    if (TILE_FILE_HEADER_SIZE + count * TILE_RECORD_SIZE > size)
        return sRefuse(reason, "the file does not hold its tile records");
    // All records are checked before the first allocation, so a refusal has nothing to free.
    for (std::uint64_t i = 0; i < count; ++i)
        if (const char* bad = sCheckRecord(bytes + TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE, size))
            return sRefuse(reason, bad);

    auto* file = static_cast<TileFile*>(MEM_ALLOC(sizeof(TileFile), 0));
    std::memset(file, 0, sizeof *file);
    file->version = TILE_FILE_VERSION;
    file->flags = (flags & ~TILE_FILE_FLAG_UNPREPARED) | TILE_FILE_FLAG_PREPARED;
    // The name kept is the caller's, not the one in the header; the tile cache opens the file by
    // it again to read block data.
    std::snprintf(file->name, sizeof file->name, "%s", name ? name : "");
    file->tileCount = static_cast<std::uint32_t>(count);
    if (count)
    {
        file->tiles = static_cast<TileRecord*>(MEM_ALLOC(sizeof(TileRecord) * count, 0));
        // Zeroing leaves blocks, cacheEntry and view null, which the tile cache takes as not
        // loaded. A file without records keeps tiles null.
        std::memset(file->tiles, 0, sizeof(TileRecord) * count);
    }
    for (std::uint32_t i = 0; i < file->tileCount; ++i)
    {
        const std::uint8_t* at = bytes + TILE_FILE_HEADER_SIZE + std::size_t(i) * TILE_RECORD_SIZE;
        TileRecord& t = file->tiles[i];
        t.direction = static_cast<std::int32_t>(ReadLe32(at + TILE_AT_DIRECTION));
        t.flags = ReadLe16(at + TILE_AT_FLAGS);
        t.height = static_cast<std::int32_t>(ReadLe32(at + TILE_AT_HEIGHT));
        t.keyA = ReadLe32(at + TILE_AT_KEY_A);
        t.keyB = ReadLe32(at + TILE_AT_KEY_B);
        t.keyC = ReadLe32(at + TILE_AT_KEY_C);
        t.weight = ReadLe32(at + TILE_AT_WEIGHT);
        std::memcpy(t.subtileFlags, at + TILE_AT_SUBTILE_FLAGS, TILE_SUBTILE_FLAGS);
        t.floorTexture = ReadLe16(at + TILE_AT_FLOOR_TEXTURE);
        t.blockDataOffset = ReadLe32(at + TILE_AT_BLOCK_OFFSET);
        t.blockDataSize = ReadLe32(at + TILE_AT_BLOCK_SIZE);
        t.blockCount = ReadLe32(at + TILE_AT_BLOCK_COUNT);
        std::memcpy(t.raw, at, TILE_RECORD_SIZE);
        // Points back at the owning file, so a record must not be used after its file is freed.
        t.file = file;
    }
    return file;
}

// Frees only the records and the file. Block data and views hang off the records, so
// TileCacheForgetFile has to run before this, while the records can still be walked.
void TileFileFree(TileFile* file)
{
    if (!file)
        return;
    if (file->tiles)
        MEM_FREE(file->tiles);
    MEM_FREE(file);
}
