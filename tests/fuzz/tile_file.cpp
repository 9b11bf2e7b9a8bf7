// Fuzz target: any bytes as a tile file. An accepted file's records and every tile's block
// data must lie inside the bytes given.
#include <cstdint>
#include <cstdlib>

#include "levels/tile_file.h"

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
    }
    TileFileFree(file);
    return 0;
}
