// The tile cache: block data read on demand within a budget, given up least recently used
// first with the free hook told, refused when it cannot be had, and gone with its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "levels/tiles/tile_cache.h"
#include "level_fixture.h"

using namespace level_fixture;

namespace
{
constexpr const char* kName = "DATA\\GLOBAL\\Tiles\\Cache.dt1";

std::vector<TileRecord*> sFreed, sForgotten;
void sFreeHook(TileRecord* t) { sFreed.push_back(t); }
void sForgetHook(TileRecord* t) { sForgotten.push_back(t); }

class TileCacheTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world_.open(&error)) << error;
        sFreed.clear();
        sForgotten.clear();
        TileCacheSetFreeHook(sFreeHook);
        TileCacheSetForgetHook(sForgetHook);
    }
    void TearDown() override
    {
        TileCacheShutdown(1);
        TileCacheSetFreeHook(nullptr);
        TileCacheSetForgetHook(nullptr);
        world_.close();
    }
    // Tiles of 2, 3 and 0 empty blocks (40, 60 and 0 bytes of block data).
    TileFile* Load(const std::vector<std::uint8_t>* bytes = nullptr)
    {
        if (bytes)
            world_.writeBytes(kName, *bytes);
        else
            world_.writeTiles(kName, Specs());
        TileLookup* lookup = nullptr;
        return TileProjectsLoadTileFile(&lookup, kName);
    }
    static std::vector<TileSpec> Specs()
    {
        std::vector<TileSpec> t(3);
        t[0].blocks = 2, t[1].blocks = 3, t[2].blocks = 0;
        return t;
    }
    World world_;
};
} // namespace

TEST_F(TileCacheTest, BlockDataIsReadOnceAndGivenUpOldestFirstWithinTheBudget)
{
    TileCacheInit(0, 101);
    TileFile* file = Load();
    ASSERT_NE(file, nullptr) << TileProjectsGetLastError();
    TileRecord* a = &file->tiles[0];
    TileRecord* b = &file->tiles[1];
    EXPECT_EQ(TileLoadBlockData(&file->tiles[2], 1, 0), 0); // no blocks
    ASSERT_EQ(TileLoadBlockData(a, 1, 0), 1);
    ASSERT_NE(a->blocks, nullptr);
    const std::vector<std::uint8_t> bytes = TileFileEncode(Specs());
    EXPECT_EQ(std::memcmp(a->blocks, bytes.data() + a->blockDataOffset, a->blockDataSize), 0);
    EXPECT_EQ(TileLoadBlockData(a, 1, 0), 1); // a reuse, not a read

    DWORD size = 0, misses = 0, accesses = 0;
    int percent = 0;
    TileCacheGetStats(&size, &misses, &accesses, &percent);
    EXPECT_EQ(size, 101u);
    EXPECT_EQ(misses, 1u);
    EXPECT_EQ(accesses, 2u);
    EXPECT_EQ(percent, 40 * 100 / 101);

    // 40 + 60 fit within 101.
    ASSERT_EQ(TileLoadBlockData(b, 1, 0), 1);
    EXPECT_TRUE(sFreed.empty());
    TileCacheReleaseTile(b);
    EXPECT_EQ(sFreed, std::vector<TileRecord*>{b});
    EXPECT_EQ(b->blocks, nullptr);
    EXPECT_EQ(b->cacheEntry, nullptr);
    ASSERT_EQ(TileLoadBlockData(b, 1, 0), 1); // loaded again after being given up
    TileCacheInit(0, 90);                     // a new budget gives everything up
    EXPECT_EQ(a->blocks, nullptr);
    ASSERT_EQ(TileLoadBlockData(a, 1, 0), 1);
    sFreed.clear();
    ASSERT_EQ(TileLoadBlockData(b, 1, 0), 1); // 40 + 60 > 90
    EXPECT_EQ(sFreed, std::vector<TileRecord*>{a});
    EXPECT_EQ(a->blocks, nullptr);

    TileCacheResetStats();
    TileCacheGetStats(nullptr, &misses, &accesses, nullptr);
    EXPECT_EQ(misses, 0u);
    EXPECT_EQ(accesses, 0u);
    TileCacheFlush();
    EXPECT_EQ(b->blocks, nullptr);
    EXPECT_EQ(file->tileCount, 3u); // the tiles stay loaded
}

TEST_F(TileCacheTest, DataThatCannotBeHadIsRefusedAndLeavesNothingBehind)
{
    TileFile* file = Load();
    ASSERT_NE(file, nullptr);
    TileRecord* a = &file->tiles[0];
    EXPECT_EQ(TileLoadBlockData(a, 1, 0), 0); // the cache is not running
    int percent = 0;
    TileCacheGetStats(nullptr, nullptr, nullptr, &percent);
    EXPECT_EQ(percent, -1);

    TileCacheInit(0, 40); // 40 bytes of block data need a larger budget
    EXPECT_EQ(TileLoadBlockData(a, 1, 0), 0);
    TileCacheInit(0, 1000);
    // The file is cut short after its records were read: the read fails and the entry goes back.
    const std::vector<std::uint8_t> bytes = TileFileEncode(Specs());
    world_.writeBytes(kName, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + a->blockDataOffset + 10));
    EXPECT_EQ(TileLoadBlockData(a, 1, 0), 0);
    EXPECT_EQ(a->blocks, nullptr);
    EXPECT_EQ(a->cacheEntry, nullptr);
    std::filesystem::remove(world_.root() + "/DATA/GLOBAL/Tiles/Cache.dt1");
    EXPECT_EQ(TileLoadBlockData(a, 1, 0), 0);
    DWORD size = 0;
    TileCacheGetStats(&size, nullptr, nullptr, &percent);
    EXPECT_EQ(percent, 0); // nothing is held
}

TEST_F(TileCacheTest, BlocksAreReadWithinTheirTilesData)
{
    std::vector<std::uint8_t> bytes = TileFileEncode(Specs());
    const std::uint32_t at = TILE_FILE_HEADER_SIZE + 3 * TILE_RECORD_SIZE; // tile 0's two block headers
    auto put16 = [&](std::uint32_t o, std::uint16_t v)
    { bytes[o] = std::uint8_t(v), bytes[o + 1] = std::uint8_t(v >> 8); };
    auto put32 = [&](std::uint32_t o, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[o + i] = std::uint8_t(v >> (8 * i));
    };
    put16(at + TILE_BLOCK_AT_X, 0xFFE0); // -32
    put16(at + TILE_BLOCK_AT_Y, 7);
    put16(at + TILE_BLOCK_AT_FLAGS, 5);
    put16(at + TILE_BLOCK_AT_LENGTH, 12);
    put32(at + TILE_BLOCK_AT_DATA, 28); // the last 12 of the 40 bytes
    put16(at + TILE_BLOCK_SIZE + TILE_BLOCK_AT_LENGTH, 12);
    put32(at + TILE_BLOCK_SIZE + TILE_BLOCK_AT_DATA, 29); // one byte past the data
    TileCacheInit(0, 1000);
    TileFile* file = Load(&bytes);
    ASSERT_NE(file, nullptr);
    TileRecord* a = &file->tiles[0];
    TileBlock b{};
    EXPECT_FALSE(TileGetBlock(a, 0, &b)); // not loaded yet
    ASSERT_EQ(TileLoadBlockData(a, 1, 0), 1);
    ASSERT_TRUE(TileGetBlock(a, 0, &b));
    EXPECT_EQ(b.x, -32);
    EXPECT_EQ(b.y, 7);
    EXPECT_EQ(b.flags, 5);
    EXPECT_EQ(b.dataLength, 12);
    EXPECT_EQ(b.data, static_cast<const std::uint8_t*>(a->blocks) + 28);
    EXPECT_FALSE(TileGetBlock(a, 1, &b));
    EXPECT_FALSE(TileGetBlock(a, 2, &b));
}

TEST_F(TileCacheTest, FreeingTheProjectsGivesUpBlockDataAndForgetsViews)
{
    TileCacheInit(0, 1000);
    TileFile* file = Load();
    ASSERT_NE(file, nullptr);
    TileRecord* a = &file->tiles[0];
    TileRecord* c = &file->tiles[2];
    static int view;
    a->view = &view;
    c->view = &view;
    ASSERT_EQ(TileLoadBlockData(a, 1, 0), 1);
    TileCacheShutdown(1);
    // Records are gone now; only their addresses are compared.
    EXPECT_EQ(sFreed, std::vector<TileRecord*>{a});
    EXPECT_EQ(sForgotten, (std::vector<TileRecord*>{a, c}));
    DWORD size = 1;
    TileCacheGetStats(&size, nullptr, nullptr, nullptr);
    EXPECT_EQ(size, 0u);
    TileLookup* lookup = nullptr;
    const std::uint32_t reads = TileProjectsGetReadCount();
    EXPECT_NE(TileProjectsLoadTileFile(&lookup, kName), nullptr); // read afresh
    EXPECT_EQ(TileProjectsGetReadCount(), reads + 1);
}
