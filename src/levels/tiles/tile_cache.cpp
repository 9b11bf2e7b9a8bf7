// Block data on demand: read from the tile's file through the archives into the cache, and
// given up (free hook first) when the budget needs room, at a flush or when the file goes.
#include "levels/tiles/tile_cache.h"

#include "base/archive/archive.h"
#include "platform/byte_order.h"
#include "platform/file.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/log_thread.h"
#include "util/lru_cache.h"

namespace
{
// The hooks outlive the cache: neither TileCacheInit nor TileCacheClose resets them, so they can
// be set before the cache starts and stay set when it is restarted.
struct TileCacheState
{
    LRUCache cache;
    DWORD size;
    bool initialised;
    TileFreeHook freeHook;
    TileFreeHook forgetHook;
};
TileCacheState sTileCache{};

// Handed to LRUCacheInit as the release callback; entry->user is the tile that TileLoadBlockData
// gave to LRUCacheAlloc. The hook runs while tile->blocks still points at the data. Both pointers
// are then cleared together, since a leftover cacheEntry would make the next load report data that
// is gone.
void sRelease(LRUCache*, LRUCacheEntry* entry)
{
    auto* tile = static_cast<TileRecord*>(entry->user);
    if (sTileCache.freeHook)
        sTileCache.freeHook(tile);
    tile->blocks = nullptr;
    tile->cacheEntry = nullptr;
}

// Opens the file by name on each call and keeps no handle between calls. A seek that lands
// elsewhere or a short read counts as failure, so a partly filled buffer is never reported as
// loaded.
bool sReadBlockData(const TileRecord* tile, void* into)
{
    HZFILE file = nullptr;
    if (!tile->file || !ZFileOpenFile(tile->file->name, &file))
        return false;
    DWORD read = 0;
    const bool ok = ZFileSetFilePointer(file, static_cast<LONG>(tile->blockDataOffset), nullptr, FILE_BEGIN) ==
                        tile->blockDataOffset &&
                    ZFileReadFile(file, into, tile->blockDataSize, &read, nullptr) && read == tile->blockDataSize;
    ZFileCloseFile(file);
    return ok;
}
} // namespace

void TileCacheInit(std::uint32_t pool, DWORD size)
{
    // A second start first gives up the old entries, so no tile keeps a pointer into the cache
    // about to be replaced.
    if (sTileCache.initialised)
        TileCacheClose(1);
    sTileCache.size = size;
    LRUCacheInit(&sTileCache.cache, pool, size, sRelease, TILE_CACHE_ENTRIES);
    sTileCache.initialised = true;
}

void TileCacheClose(int)
{
    if (sTileCache.initialised)
    {
        LRUCacheFree(&sTileCache.cache);
        // Zeroing the cache also zeroes its budget and counters, so TileCacheGetStats can still be
        // called afterwards and reports -1 percent.
        sTileCache.cache = LRUCache{};
        sTileCache.initialised = false;
    }
    sTileCache.size = 0;
}

void TileCacheFlush()
{
    if (!sTileCache.initialised)
        return;
    while (sTileCache.cache.count)
        LRUCacheRelease(&sTileCache.cache, nullptr);
}

void TileCacheGetStats(DWORD* size, DWORD* misses, DWORD* accesses, int* percent)
{
    const LRUCache& c = sTileCache.cache;
    if (size)
        *size = sTileCache.size;
    if (misses)
        *misses = c.allocations;
    if (accesses)
        *accesses = c.accesses;
    // Widened before multiplying: 50,000,000 used bytes x 100 would not fit 32 bits. With 1.5 MB
    // used of a 6 MB budget the result is 25.
    if (percent)
        *percent = c.budget ? static_cast<int>(std::uint64_t{c.used} * 100 / c.budget) : -1;
}

void TileCacheResetStats()
{
    sTileCache.cache.allocations = 0;
    sTileCache.cache.accesses = 0;
}

int TileLoadBlockData(TileRecord* tile, int, int)
{
    MX_CHECK(tile);
    TileCacheState& s = sTileCache;
    // A set cacheEntry means the data is present, because sRelease clears it whenever the entry
    // goes.
    if (tile->cacheEntry)
    {
        LRUCacheTouch(&s.cache, static_cast<LRUCacheEntry*>(tile->cacheEntry));
        return 1;
    }
    if (!tile->blockCount || !s.initialised)
        return 0;
    // The size is the file's: one that would not fit the budget is refused, not allocated.
    if (tile->blockDataSize >= s.cache.budget)
    {
        LogMessage("TileLoadBlockData: %u bytes of block data in %s exceed the tile cache", tile->blockDataSize,
                   tile->file ? tile->file->name : "?");
        return 0;
    }
    // Making room can give up other tiles' entries here, so the free hook may run for them during
    // a load.
    LRUCacheEntry* entry = LRUCacheAlloc(&s.cache, tile->blockDataSize, tile);
    tile->blocks = entry->data;
    // Both fields are set before the read so that a failed read can be undone by releasing the
    // entry, which clears them through sRelease. The free hook therefore also runs for a tile
    // whose read failed.
    tile->cacheEntry = entry;
    if (!sReadBlockData(tile, entry->data))
    {
        LogMessage("TileLoadBlockData: cannot read the block data of a tile in %s",
                   tile->file ? tile->file->name : "?");
        LRUCacheRelease(&s.cache, entry);
        return 0;
    }
    return 1;
}

void TileCacheReleaseTile(TileRecord* tile)
{
    if (tile && tile->cacheEntry && sTileCache.initialised)
        LRUCacheRelease(&sTileCache.cache, static_cast<LRUCacheEntry*>(tile->cacheEntry));
}

void TileCacheSetFreeHook(TileFreeHook hook) { sTileCache.freeHook = hook; }
void TilecmpSetFreeHook(TileFreeHook hook) { TileCacheSetFreeHook(hook); }
void TileCacheSetForgetHook(TileFreeHook hook) { sTileCache.forgetHook = hook; }

void TileCacheForgetFile(TileFile* file)
{
    for (std::uint32_t i = 0; file && i < file->tileCount; ++i)
    {
        TileRecord* tile = &file->tiles[i];
        // The block data goes first, then the view, which the forget hook still finds set on the
        // tile. The view is cleared even when no hook is installed.
        TileCacheReleaseTile(tile);
        if (tile->view && sTileCache.forgetHook)
            sTileCache.forgetHook(tile);
        tile->view = nullptr;
    }
}

bool TileGetBlock(const TileRecord* tile, std::uint32_t index, TileBlock* out)
{
    if (!tile || !tile->blocks || index >= tile->blockCount)
        return false;
    const auto* data = static_cast<const std::uint8_t*>(tile->blocks);
    const std::uint64_t at = std::uint64_t{index} * TILE_BLOCK_SIZE;
    // The block's header must fit before it is read: index 2 starts at byte 40 and needs at least
    // 60 bytes of block data.
    if (at + TILE_BLOCK_SIZE > tile->blockDataSize)
        return false;
    const std::uint8_t* b = data + at;
    // The offset counts from the start of the tile's block data, not from this header or the file.
    // Both values are held in 64 bits so their sum cannot wrap past the check below.
    const std::uint64_t offset = ReadLe32(b + TILE_BLOCK_AT_DATA), length = ReadLe16(b + TILE_BLOCK_AT_LENGTH);
    if (offset + length > tile->blockDataSize)
        return false;
    *out = {static_cast<std::int16_t>(ReadLe16(b + TILE_BLOCK_AT_X)),
            static_cast<std::int16_t>(ReadLe16(b + TILE_BLOCK_AT_Y)),
            ReadLe16(b + TILE_BLOCK_AT_TEXTURE),
            ReadLe16(b + TILE_BLOCK_AT_FLAGS),
            static_cast<std::uint16_t>(length),
            data + offset};
    // The returned data points into the cache entry and is valid only until that entry is given
    // up.
    return true;
}
