// Tile files and tile projects: what the reader accepts and refuses, the lookup by three
// keys across a tile list, and loading each file once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "level_fixture.h"

using namespace level_fixture;

namespace
{
// Writes v least significant byte first, so 0x1234 becomes 34 12 00 00. Nothing checks the range:
// at + 3 must lie inside b.
void sPut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// The first tile gives its fields distinct values, so a reader that swaps two of them fails. The
// last subtile byte is 24 * 3 = 72. The second tile keeps the defaults apart from its two blocks,
// so the block checks have data to look at.
std::vector<TileSpec> sTwoTiles()
{
    TileSpec a;
    a.orientation = 3, a.main = 7, a.sub = 2, a.weight = 9, a.flags = 0x105, a.height = 80, a.direction = 4;
    a.texture = 0x1234;
    for (int i = 0; i < 25; ++i)
        a.subtiles[i] = std::uint8_t(i * 3);
    TileSpec b;
    b.blocks = 2;
    return {a, b};
}
} // namespace

TEST(TileFile, ReadsEveryFieldItWrites)
{
    const std::vector<std::uint8_t> bytes = TileFileEncode(sTwoTiles());
    const char* reason = nullptr;
    TileFile* file = TileFileRead(bytes.data(), bytes.size(), "x.dt1", &reason);
    ASSERT_NE(file, nullptr) << reason;
    EXPECT_EQ(file->tileCount, 2u);
    EXPECT_EQ(file->flags, TILE_FILE_FLAG_PREPARED);
    EXPECT_STREQ(file->name, "x.dt1");
    const TileRecord& a = file->tiles[0];
    EXPECT_EQ(a.keyA, 3u);
    EXPECT_EQ(a.keyB, 7u);
    EXPECT_EQ(a.keyC, 2u);
    EXPECT_EQ(a.weight, 9u);
    EXPECT_EQ(a.flags, 0x105);
    EXPECT_EQ(a.height, 80);
    EXPECT_EQ(a.direction, 4);
    EXPECT_EQ(a.floorTexture, 0x1234);
    EXPECT_EQ(a.subtileFlags[24], 72);
    // The record points back to the file that holds it, so it must not be used after TileFileFree.
    EXPECT_EQ(a.file, file);
    const TileRecord& b = file->tiles[1];
    EXPECT_EQ(b.blockCount, 2u);
    // Block data starts right behind the last record. The second tile's blocks sit at its very
    // start, so the first tile takes up no block bytes.
    EXPECT_EQ(b.blockDataOffset, TILE_FILE_HEADER_SIZE + 2 * TILE_RECORD_SIZE);
    EXPECT_EQ(b.blockDataSize, 2 * TILE_BLOCK_SIZE);
    TileFileFree(file);

    // The header and the records alone make the same tiles: the block data is not read.
    const std::size_t head = TileFileHeadSize(bytes.data(), bytes.size());
    EXPECT_EQ(head, TILE_FILE_HEADER_SIZE + 2 * TILE_RECORD_SIZE);
    // The third argument is the size of the whole file, not of the buffer. Block ranges can then
    // be checked although their bytes were not passed in.
    TileFile* fromHead = TileFileReadHead(bytes.data(), head, bytes.size(), "x.dt1", &reason);
    ASSERT_NE(fromHead, nullptr) << reason;
    ASSERT_EQ(fromHead->tileCount, 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(fromHead->tiles[i].raw, bytes.data() + TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE,
                              TILE_RECORD_SIZE),
                  0);
    EXPECT_EQ(fromHead->tiles[1].blockDataSize, 2 * TILE_BLOCK_SIZE);
    TileFileFree(fromHead);
    // One byte short of the head while the stated file size stays whole: this is reported as an
    // incomplete read, not as a file too small for its records.
    EXPECT_EQ(TileFileReadHead(bytes.data(), head - 1, bytes.size(), "x.dt1", &reason), nullptr);
    EXPECT_STREQ(reason, "the tile records were not all read");

    // A name that is too long is cut to leave room for the terminating zero. The file is still
    // accepted.
    const std::string longName(300, 'n');
    file = TileFileRead(bytes.data(), bytes.size(), longName.c_str(), &reason);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::strlen(file->name), TILE_FILE_NAME_SIZE - 1);
    TileFileFree(file);
}

TEST(TileFile, RefusesWhatTheBytesDoNotHold)
{
    const std::vector<std::uint8_t> good = TileFileEncode(sTwoTiles());
    // Offset of the second record, the one with blocks. Patching its block offset or count
    // therefore damages a range that is in use.
    const std::size_t second = TILE_FILE_HEADER_SIZE + TILE_RECORD_SIZE;
    // Each case damages one thing and expects the reason for exactly that. A count of 0xFFFFFFFF
    // times the record size does not fit 32 bits, and an offset of 0xFFFFFFF0 is so near the top
    // that adding a size can wrap, so both probe the range arithmetic. A block count of 3 faces
    // data for only 2 blocks.
    const struct
    {
        const char* name;
        std::size_t keep; // bytes kept, 0 = all
        std::size_t at;   // 32-bit field patched, or SIZE_MAX
        std::uint32_t value;
        const char* reason;
    } cases[] = {
        {"short header", TILE_FILE_HEADER_SIZE - 1, SIZE_MAX, 0, "shorter than a tile file header"},
        {"version", 0, TILE_FILE_AT_VERSION, 6, "not a tile file of version 7"},
        {"flags", 0, TILE_FILE_AT_FLAGS, 0, "not written as a tile file"},
        {"offset", 0, TILE_FILE_AT_OFFSET, 300, "the tile records do not follow the header"},
        {"count", 0, TILE_FILE_AT_COUNT, 3, "the file does not hold its tile records"},
        {"huge count", 0, TILE_FILE_AT_COUNT, 0xFFFFFFFF, "the file does not hold its tile records"},
        {"truncated records", second + 10, SIZE_MAX, 0, "the file does not hold its tile records"},
        {"truncated blocks", good.size() - 1, SIZE_MAX, 0, "a tile's block data lies beyond the file"},
        {"block offset", 0, second + TILE_AT_BLOCK_OFFSET, 0xFFFFFFF0, "a tile's block data lies beyond the file"},
        {"block count", 0, second + TILE_AT_BLOCK_COUNT, 3, "a tile's blocks do not fit its block data"},
        {"blocks from memory", 0, TILE_FILE_HEADER_SIZE + TILE_AT_BLOCKS, 0x1000,
         "a tile record holds block data from memory"},
        {"cache entry from memory", 0, second + TILE_AT_CACHE_ENTRY, 1,
         "a tile record holds block data from memory"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> bytes = good;
        if (c.at != SIZE_MAX)
            sPut32(bytes, c.at, c.value);
        // The cut comes after the patch because sPut32 needs its four bytes to be present.
        if (c.keep)
            bytes.resize(c.keep);
        const char* reason = nullptr;
        EXPECT_EQ(TileFileRead(bytes.data(), bytes.size(), "bad", &reason), nullptr) << c.name;
        EXPECT_STREQ(reason, c.reason) << c.name;
        // The same verdict from the header and records alone, checked against the file's size.
        reason = nullptr;
        // The head size is worked out from the damaged bytes too, so TileFileHeadSize has to cope
        // with a short header and a huge count.
        const std::size_t head = TileFileHeadSize(bytes.data(), bytes.size());
        EXPECT_EQ(TileFileReadHead(bytes.data(), head, bytes.size(), "bad", &reason), nullptr) << c.name;
        EXPECT_STREQ(reason, c.reason) << c.name;
    }
    const char* reason = nullptr;
    // The encoded vector is a temporary that dies at the end of this statement, so its pointer is
    // good only during the call.
    TileFile* empty = TileFileRead(TileFileEncode({}).data(), TILE_FILE_HEADER_SIZE, "empty", &reason);
    ASSERT_NE(empty, nullptr) << "a file of no tiles is a file";
    TileFileFree(empty);
}

TEST(TileSource, BuildsTilesAndSaysWhichLineIsWrong)
{
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(TileBuild("# floors\n\ntile 0 0 1 weight=3 flags=0x100\ntile 13 2 0\n", &image, &error)) << error;
    const char* reason = nullptr;
    TileFile* file = TileFileRead(image.data(), image.size(), "s", &reason);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->tileCount, 2u);
    EXPECT_EQ(file->tiles[0].weight, 3u);
    EXPECT_EQ(file->tiles[0].flags, 0x100);
    EXPECT_EQ(file->tiles[1].keyA, 13u);
    EXPECT_EQ(file->tiles[1].weight, 1u) << "a weight of 1 unless given";
    TileFileFree(file);
    // Lines are counted from 1 and the first bad one is named. Here the second line lacks its sub
    // index.
    EXPECT_FALSE(TileBuild("tile 0 0 0\ntile 1 2\n", &image, &error));
    EXPECT_EQ(error, "line 2: a tile needs an orientation, a main index and a sub index");
    EXPECT_FALSE(TileBuild("tile 0 0 0 colour=3\n", &image, &error));
    EXPECT_EQ(error, "line 1: unknown key or value out of range: colour=3");
}

// Every test gets its own opened world. GoogleTest runs TearDown even when an assertion in SetUp
// fails, so close() also has to work after a failed open().
class TileProjects : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world_.open(&error)) << error;
    }
    void TearDown() override { world_.close(); }
    World world_;
};

TEST_F(TileProjects, FindsTilesInListOrderUpToTheMaximum)
{
    TileSpec first, second;
    // The tiles share the key (0, 0, 0) except other, so the weight serves as a label that tells
    // them apart in the results.
    first.weight = 1, second.weight = 2;
    world_.writeTiles("DATA\\GLOBAL\\Tiles\\A.dt1", {first, second});
    TileSpec third, fourth, other;
    third.weight = 3, fourth.weight = 4, other.main = 1;
    world_.writeTiles("DATA\\GLOBAL\\Tiles\\B.dt1", {third, other, fourth});
    // The empty braces null every slot, so the list starts without files.
    TileList list = {};
    ASSERT_NE(TileProjectsAddTileFile(list, "DATA\\GLOBAL\\Tiles\\A.dt1"), nullptr) << TileProjectsGetLastError();
    ASSERT_NE(TileProjectsAddTileFile(list, "DATA\\GLOBAL\\Tiles\\B.dt1"), nullptr);
    const TileRecord* found[8];
    // Both of the first file's, then the newest of the second's.
    ASSERT_EQ(TileProjectsFindTiles(list, 0, 0, 0, found, 3), 3);
    EXPECT_EQ(TileProjectsGetTileWord8(found[0]), 2u);
    EXPECT_EQ(TileProjectsGetTileWord8(found[1]), 1u);
    EXPECT_EQ(TileProjectsGetTileWord8(found[2]), 4u);
    EXPECT_EQ(TileProjectsFindTiles(list, 0, 0, 0, found, 8), 4);
    EXPECT_EQ(TileProjectsFindTiles(list, 0, 1, 0, found, 8), 1);
    // This key falls in bucket 0 + 2 * 1 - 0 = 2, while the tiles above fill only buckets 0 and 1.
    EXPECT_EQ(TileProjectsFindTiles(list, 0, 0, 1, found, 8), 0);
    // Keys that share a bucket stay apart: (b + 2c - a) & 127 is 0 for both.
    EXPECT_EQ(TileProjectsFindTiles(list, 2, 0, 1, found, 8), 0);
}

TEST_F(TileProjects, LoadsAFileOnceAndRefusesAThirtyThirdSet)
{
    world_.writeTiles("DATA\\GLOBAL\\Tiles\\One.dt1", DefaultFloorTiles());
    // The counter is compared with its value at this point, so reads made earlier do not matter.
    const std::uint32_t reads = TileProjectsGetReadCount();
    TileLookup* a = nullptr;
    TileLookup* b = nullptr;
    TileFile* fa = TileProjectsLoadTileFile(&a, "DATA\\GLOBAL\\Tiles\\One.dt1");
    TileFile* fb = TileProjectsLoadTileFile(&b, "DATA\\GLOBAL\\Tiles\\One.dt1");
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(a, b);
    EXPECT_EQ(TileProjectsGetReadCount(), reads + 1);

    TileList list = {};
    // Adding a file again takes another slot each time, so one name is enough to fill the list.
    for (int i = 0; i < TILE_LIST_SIZE; ++i)
        ASSERT_NE(TileProjectsAddTileFile(list, "DATA\\GLOBAL\\Tiles\\One.dt1"), nullptr);
    EXPECT_EQ(TileProjectsListCount(list), TILE_LIST_SIZE);
    EXPECT_EQ(TileProjectsAddTileFile(list, "DATA\\GLOBAL\\Tiles\\One.dt1"), nullptr);
    EXPECT_NE(std::string(TileProjectsGetLastError()).find("already holds 32 files"), std::string::npos);

    EXPECT_EQ(TileProjectsLoadTileFile(&a, "DATA\\GLOBAL\\Tiles\\Missing.dt1"), nullptr);
    EXPECT_EQ(std::string(TileProjectsGetLastError()),
              "tile file DATA\\GLOBAL\\Tiles\\Missing.dt1 refused: the file cannot be read");
}

// The server's and the client's level builds load and search the shared projects at once:
// four threads ask for the same twelve files in different orders while they search what they
// hold. Each file is read once, every thread gets the one project of a name, and no search
// sees a lookup half built.
TEST_F(TileProjects, ThreadsShareTheProjectsOfANameWhileTheyLoadAndSearch)
{
    constexpr int kFiles = 12, kThreads = 4;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i)
    {
        // Main indices run 0 to 4 over 40 tiles, which gives 8 tiles for each index in every file.
        std::vector<TileSpec> tiles(40);
        for (int t = 0; t < 40; ++t)
            tiles[t].main = static_cast<std::uint32_t>(t % 5), tiles[t].weight = static_cast<std::uint32_t>(i + 1);
        names.push_back("DATA\\GLOBAL\\Tiles\\Shared" + std::to_string(i) + ".dt1");
        world_.writeTiles(names.back(), tiles);
    }
    const std::uint32_t reads = TileProjectsGetReadCount();
    // Each thread writes only its own element, and the main thread reads them after the joins, so
    // no lock is needed.
    std::vector<TileLookup*> seen[kThreads];
    std::atomic<int> bad{0};
    auto run = [&](int who)
    {
        TileList list = {};
        for (int k = 0; k < kFiles; ++k)
        {
            // Thread 0 counts up from 0 and thread 2 up from 6, wrapping at 12. Threads 1 and 3
            // both count down from 11, so they compete for the same name at each step. Every order
            // visits all twelve files.
            const int i = who % 2 ? kFiles - 1 - k : (k + 3 * who) % kFiles;
            TileLookup* lookup = nullptr;
            if (!TileProjectsLoadTileFile(&lookup, names[i].c_str()))
                ++bad;
            seen[who].resize(kFiles);
            // Stored by file number, not by step, so the threads' results can be compared although
            // their orders differ.
            seen[who][i] = lookup;
            list[k] = lookup;
            // The array has room for 8 matches in every list slot, so the maximum does not limit
            // the count checked below.
            const TileRecord* found[TILE_LIST_SIZE * 8];
            // Eight tiles of main index 2 in each file held so far, in list order.
            if (TileProjectsFindTiles(list, 0, 2, 0, found, TILE_LIST_SIZE * 8) != 8 * (k + 1))
                ++bad;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(run, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    // Twelve reads for 48 load calls: threads that ask for a name at the same moment must share
    // one read.
    EXPECT_EQ(TileProjectsGetReadCount(), reads + kFiles);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]) << t;
}
