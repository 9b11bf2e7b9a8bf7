// Fuzz target: any bytes as a tile file. An accepted file's records and every tile's block
// data must lie inside the bytes given, and every block the block reader hands out inside its
// tile's data.
#include <cstdint>
#include <cstdlib>

#include "levels/tiles/tile_cache.h"
#include "levels/tiles/tile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* reason = nullptr;
    TileFile* file = TileFileRead(data, size, "fuzz.dt1", &reason);
    if (!file)
    {
        if (!reason)
            std::abort();
        return 0;
    }
    if (TILE_FILE_HEADER_SIZE + std::uint64_t(file->tileCount) * TILE_RECORD_SIZE > size)
        std::abort();
    for (std::uint32_t i = 0; i < file->tileCount; ++i)
    {
        const TileRecord& t = file->tiles[i];
        if (t.blockCount && std::uint64_t(t.blockDataOffset) + t.blockDataSize > size)
            std::abort();
        if (std::uint64_t(t.blockCount) * TILE_BLOCK_SIZE > t.blockDataSize)
            std::abort();
        if (t.file != file || t.blocks || t.cacheEntry)
            std::abort();
        if (!t.blockCount)
            continue;
        // The block data as the cache would hold it: the file's own bytes.
        TileRecord& loaded = file->tiles[i];
        loaded.blocks = const_cast<std::uint8_t*>(data + t.blockDataOffset);
        for (std::uint32_t b = 0; b <= t.blockCount; ++b)
        {
            TileBlock block{};
            if (!TileGetBlock(&loaded, b, &block))
                continue;
            if (b == t.blockCount || block.data < data + t.blockDataOffset ||
                block.data + block.dataLength > data + t.blockDataOffset + t.blockDataSize)
                std::abort();
        }
        loaded.blocks = nullptr;
    }
    TileFileFree(file);
    return 0;
}
