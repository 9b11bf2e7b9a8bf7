// Background loads: immediate and background opens over a queued archive,
// polling, waiting, cancelling by free, the event slots' growth, limit and
// reclaiming, and completion callbacks that replace the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/cd_thread/cd_thread.h"
#include "platform/path.h"
#include "support/temp_dir.h"
#include "util/async_data.h"
#include "util/mem.h"
#include "host_path.h"
#include "zoq_writer.h"

namespace
{
constexpr std::uint32_t kPool = 7;

std::vector<BYTE> sBytes(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<BYTE> data(size);
    for (auto& b : data)
        b = BYTE(gen());
    return data;
}

class AsyncDataTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        big = sBytes(200000, 1);
        small = sBytes(1000, 2);
        std::vector<ZoqWriterFile> content(2);
        content[0].name = "data\\big.bin";
        content[0].data = big;
        content[1].name = "small.bin";
        content[1].data = small;
        std::vector<BYTE> bytes;
        std::string error;
        ASSERT_TRUE(ZoqBuildArchive(content, {}, &bytes, &error)) << error;
        const std::string path = dir.file("a.zoq");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        PathCacheFlush();
        ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, ZFILE_ARCHIVE_QUEUED, &archive));
    }
    void TearDown() override
    {
        AsyncDataShutdown();
        ZFileSetCdReadRate(0);
        ZFileCloseArchive(archive);
    }

    static std::vector<BYTE> Bytes(AsyncRequest* r)
    {
        const BYTE* p = static_cast<const BYTE*>(AsyncDataWait(r));
        return std::vector<BYTE>(p, p + AsyncDataGetData(r));
    }

    TempDir dir;
    HZARCHIVE archive = nullptr;
    std::vector<BYTE> big, small;
};

TEST_F(AsyncDataTest, ImmediateAndBackgroundLoads)
{
    EXPECT_EQ(AsyncDataPoll(nullptr), 0);
    EXPECT_EQ(AsyncDataOpen(kPool, "missing.bin", 1, 0, 0, nullptr, nullptr, -2), nullptr);

    // Not started with slots: a background open loads at once.
    AsyncDataInit(0);
    AsyncRequest* r = AsyncDataOpen(kPool, "data\\big.bin", 1, 0, 0, nullptr, nullptr, -2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(AsyncDataPoll(r), 1);
    EXPECT_EQ(Bytes(r), big);
    AsyncDataFree(r);
    AsyncDataShutdown();

    AsyncDataInit(1);
    EXPECT_EQ(AsyncDataSlotCount(), ASYNC_START_SLOTS);
    r = AsyncDataOpen(kPool, "data\\big.bin", 1, 0, 0, nullptr, nullptr, -2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Bytes(r), big);
    EXPECT_EQ(AsyncDataPoll(r), 1);
    AsyncDataFree(r);

    // Size 0 with an offset still asks for the whole file's size; the read stops at the end.
    r = AsyncDataOpen(kPool, "data\\big.bin", 1, 150000, 0, nullptr, nullptr, -2);
    ASSERT_NE(r, nullptr);
    AsyncDataWait(r);
    EXPECT_EQ(AsyncDataGetData(r), big.size());
    EXPECT_EQ(std::memcmp(AsyncDataWait(r), big.data() + 150000, 50000), 0);
    AsyncDataFree(r);

    // Polling sees the load finish; a caller's buffer is filled and left to the caller.
    std::vector<BYTE> mine(600, 0xEE);
    r = AsyncDataOpen(kPool, "small.bin", 1, 100, 500, mine.data(), nullptr, -2);
    ASSERT_NE(r, nullptr);
    while (!AsyncDataPoll(r))
        ;
    EXPECT_EQ(AsyncDataWait(r), mine.data());
    AsyncDataFree(r);
    EXPECT_TRUE(std::equal(small.begin() + 100, small.begin() + 600, mine.begin()));
    mine[599] = 1; // still ours
}

// The slots grow past 256 while all are pending, stop at 1,024, and a freed pending load is cancelled.
TEST_F(AsyncDataTest, SlotsGrowToTheLimit)
{
    AsyncDataInit(1);
    // Paced far below the block size, priority -2 reads wait until raised or cancelled.
    ZFileSetCdReadRate(1);
    std::vector<AsyncRequest*> pending;
    for (DWORD i = 0; i < ASYNC_START_SLOTS + 1; ++i)
    {
        pending.push_back(AsyncDataOpen(kPool, "small.bin", 1, 0, 0, nullptr, nullptr, -2));
        ASSERT_NE(pending.back(), nullptr);
    }
    EXPECT_EQ(AsyncDataSlotCount(), ASYNC_START_SLOTS + 1);
    EXPECT_EQ(AsyncDataPoll(pending[0]), 0);
    while (pending.size() < ASYNC_MAX_SLOTS)
    {
        pending.push_back(AsyncDataOpen(kPool, "small.bin", 1, 0, 0, nullptr, nullptr, -2));
        ASSERT_NE(pending.back(), nullptr);
    }
    EXPECT_EQ(AsyncDataOpen(kPool, "small.bin", 1, 0, 0, nullptr, nullptr, -2), nullptr);
    EXPECT_EQ(AsyncDataSlotCount(), ASYNC_MAX_SLOTS);

    // Waiting raises the priority past the pacing.
    EXPECT_EQ(Bytes(pending[5]), small);
    for (AsyncRequest* r : pending)
        AsyncDataFree(r);
}

// A slot whose read completed unseen is taken back before a new event is made.
TEST_F(AsyncDataTest, CompletedSlotsAreReclaimed)
{
    AsyncDataInit(1);
    std::vector<AsyncRequest*> pending;
    for (DWORD i = 0; i < ASYNC_START_SLOTS; ++i)
        pending.push_back(AsyncDataOpen(kPool, "small.bin", 1, 0, 0, nullptr, nullptr, -2));
    // The last one done means all are, since equal reads are served in order of nearness and then arrival.
    AsyncDataWait(pending.back());
    AsyncRequest* extra = AsyncDataOpen(kPool, "small.bin", 1, 0, 0, nullptr, nullptr, -2);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(AsyncDataSlotCount(), ASYNC_START_SLOTS);
    EXPECT_EQ(Bytes(pending[0]), small) << "the reclaimed owner is finished with its data";
    EXPECT_EQ(Bytes(extra), small);
    for (AsyncRequest* r : pending)
        AsyncDataFree(r);
    AsyncDataFree(extra);
}

// The callback decodes the data into a buffer of its own, which the request then hands out.
void sReverse(void* buffer, DWORD size, ZFILECOMPLETION* record)
{
    auto* c = reinterpret_cast<AsyncCompletion*>(record);
    auto* copy = static_cast<BYTE*>(POOL_ALLOC(kPool, size / 2, 0));
    for (DWORD i = 0; i < size / 2; ++i)
        copy[i] = static_cast<const BYTE*>(buffer)[size - 1 - i];
    c->replacementBuffer = copy;
    c->replacementSize = size / 2;
    c->user[0]++;
}

TEST_F(AsyncDataTest, CompletionReplacesTheData)
{
    std::vector<BYTE> expect(small.rbegin(), small.rbegin() + 500);
    AsyncCompletion completion{};
    completion.header.function = sReverse;
    for (std::uint32_t background : {0u, 1u})
    {
        AsyncDataInit(1);
        AsyncRequest* r = AsyncDataOpen(kPool, "small.bin", background, 0, 0, nullptr, &completion, -2);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Bytes(r), expect) << background;
        AsyncDataFree(r);
        // A caller's own buffer survives its replacement.
        std::vector<BYTE> mine(1000);
        r = AsyncDataOpen(kPool, "small.bin", background, 0, 0, mine.data(), &completion, -2);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Bytes(r), expect) << background;
        EXPECT_EQ(mine, small);
        AsyncDataFree(r);
        AsyncDataShutdown();
    }
    EXPECT_EQ(completion.user[0], 0u) << "the caller's record is copied, not written";
}

TEST(AsyncDataDeath, BadHandlesAreFatal)
{
    AsyncRequest fake{};
    EXPECT_DEATH(AsyncDataGetData(&fake), "");
    EXPECT_DEATH(AsyncDataWait(nullptr), "");
}
} // namespace
