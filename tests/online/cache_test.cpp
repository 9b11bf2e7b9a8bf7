// The cache archive: its layout on disk read back by hand, expiry, reuse of freed blocks,
// refusals, and the repair paths for damaged and old archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "online/vg_cache.h"
#include "online/vg_log.h"

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> sLogLines;
void sCollect(const char* line) { sLogLines.emplace_back(line); }

// A bitwise CRC-32, independent of the table-driven one under test.
std::uint32_t sBitCrc(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
std::uint32_t sGet32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24;
}

class OnlineCache : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("mx_cache_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "Vossgard Cache").string();
        sLogLines.clear();
        VgLogSetSink(sCollect);
        VgCacheShiftClock(0);
    }
    void TearDown() override
    {
        VgCacheClose();
        VgLogSetSink(nullptr);
        VgCacheShiftClock(0);
        fs::remove_all(folder);
    }
    std::vector<std::uint8_t> fileBytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool logged(const char* text) const
    {
        for (const auto& line : sLogLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string readBack(const char* name, std::uint64_t* time = nullptr)
    {
        std::uint64_t t = 0;
        void* buffer = nullptr;
        std::uint32_t size = 0;
        if (!VgCacheRead(name, &t, &buffer, &size))
        {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(size, 0u);
            return "<none>";
        }
        std::string text(static_cast<const char*>(buffer), size);
        EXPECT_EQ(VgFreeBuffer(buffer), 1);
        if (time)
            *time = t;
        return text;
    }
    fs::path folder;
    std::string path;
};

TEST_F(OnlineCache, AFreshArchiveStoresItsFirstBlockAfterTheTables)
{
    VgCacheOpenPath(path.c_str());
    ASSERT_EQ(VgCacheIsOpen(), 1);
    EXPECT_EQ(fs::file_size(path), 0u) << "nothing is written before the first file";
    const std::string data = "gateway text";
    ASSERT_EQ(VgCacheWrite("Ad000001.pcx", data.data(), static_cast<std::uint32_t>(data.size()),
                           0x1122334455667788ull, 60, 120),
              1);
    const auto b = fileBytes();
    ASSERT_EQ(b.size(), VG_CACHE_DATA_START + VG_CACHE_ENTRY_SIZE + data.size());
    EXPECT_EQ(sGet32(b, 0), 0x1A334756u);
    EXPECT_EQ(sGet32(b, 4), 44u);
    EXPECT_EQ(sGet32(b, 8), b.size()) << "end of data";
    EXPECT_EQ(sGet32(b, 16), 44u);
    EXPECT_EQ(sGet32(b, 20), 16428u);
    EXPECT_EQ(sGet32(b, 24), 1024u);
    EXPECT_EQ(sGet32(b, 28), 1u);
    std::vector<std::uint8_t> head(b.begin(), b.begin() + 44);
    std::memset(head.data() + 32, 0, 4);
    EXPECT_EQ(sGet32(b, 32), sBitCrc(head.data(), 44));
    EXPECT_EQ(sGet32(b, 36), sBitCrc(b.data() + 44, 16384));
    EXPECT_EQ(sGet32(b, 40), sBitCrc(b.data() + 16428, 16384));
    // The entry header at 32812.
    const std::size_t e = VG_CACHE_DATA_START;
    EXPECT_EQ(sGet32(b, e), 324u);
    EXPECT_EQ(sGet32(b, e + 16), sBitCrc(b.data() + e + 324, data.size()));
    EXPECT_EQ(sGet32(b, e + 32), 0x55667788u);
    EXPECT_EQ(sGet32(b, e + 36), 0x11223344u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + e + 64), "Ad000001.pcx");
    std::vector<std::uint8_t> entry(b.begin() + e, b.begin() + e + 324);
    std::memset(entry.data() + 12, 0, 4);
    EXPECT_EQ(sGet32(b, e + 12), sBitCrc(entry.data(), 324));
    // The tables are stored scrambled: no plain block offset 32812 in the block table.
    EXPECT_NE(sGet32(b, 16428), 32812u);

    // It survives a reopen, and names are found without regard to case.
    VgCacheOpenPath(path.c_str());
    std::uint64_t time = 0;
    EXPECT_EQ(readBack("AD000001.PCX", &time), data);
    EXPECT_EQ(time, 0x1122334455667788ull);
    EXPECT_FALSE(logged("WARNING"));
    EXPECT_EQ(readBack("other.txt"), "<none>");
}

TEST_F(OnlineCache, AnExpiredFileIsDeletedWhenRead)
{
    VgCacheOpenPath(path.c_str());
    ASSERT_EQ(VgCacheWrite("news.txt", "abc", 3, 1, 10, 100), 1);
    VgCacheShiftClock(99);
    EXPECT_EQ(readBack("news.txt"), "abc");
    VgCacheShiftClock(101);
    EXPECT_EQ(readBack("news.txt"), "<none>");
    EXPECT_TRUE(logged("File: 'news.txt' in Vossgard Cache is corrupt (3) - deleting from cache"));
    VgCacheShiftClock(0);
    EXPECT_EQ(readBack("news.txt"), "<none>") << "gone from the tables";
    EXPECT_EQ(VgCacheList(nullptr, nullptr), 0);
}

TEST_F(OnlineCache, FreedAndOutdatedBlocksAreReused)
{
    VgCacheOpenPath(path.c_str());
    const std::string big(1000, 'x');
    ASSERT_EQ(VgCacheWrite("a", big.data(), 1000, 1, 1000, 1000), 1);
    const auto endAfterFirst = fs::file_size(path);
    // The same name again: the old block is freed first, and the new one fits in it.
    ASSERT_EQ(VgCacheWrite("a", "short", 5, 2, 1000, 1000), 1);
    EXPECT_EQ(fs::file_size(path), endAfterFirst);
    EXPECT_EQ(sGet32(fileBytes(), 28), 1u);
    EXPECT_EQ(readBack("a"), "short");
    // A second name gets a new block; once its keep-until time has passed, a third reuses it.
    ASSERT_EQ(VgCacheWrite("b", big.data(), 1000, 1, 10, 1000), 1);
    EXPECT_EQ(sGet32(fileBytes(), 28), 2u);
    VgCacheShiftClock(11);
    ASSERT_EQ(VgCacheWrite("c", "new", 3, 1, 10, 1000), 1);
    EXPECT_EQ(sGet32(fileBytes(), 28), 2u);
    EXPECT_EQ(readBack("b"), "<none>");
    EXPECT_EQ(readBack("c"), "new");
    EXPECT_EQ(readBack("a"), "short");

    // Removal is in memory only until the next write.
    VgCacheRemoveName("a");
    EXPECT_EQ(readBack("a"), "<none>");
    VgCacheOpenPath(path.c_str());
    EXPECT_EQ(readBack("a"), "short");

    struct Seen
    {
        std::vector<std::string> lines;
    } seen;
    EXPECT_EQ(VgCacheList(
                  [](const char* name, std::uint32_t size, void* context) {
        static_cast<Seen*>(context)->lines.push_back(std::string(name) + " " + std::to_string(size));
                  },
                  &seen),
              2);
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"a 5", "c 3"}));
}

TEST_F(OnlineCache, RefusalsLeaveTheArchiveAlone)
{
    VgCacheOpenPath(path.c_str());
    ASSERT_EQ(VgCacheWrite("keep", "k", 1, 1, 10, 10), 1);
    const auto before = fileBytes();
    const std::vector<char> huge(VG_CACHE_MAX_FILE + 1u);
    EXPECT_EQ(VgCacheWrite("huge", huge.data(), VG_CACHE_MAX_FILE + 1u, 1, 10, 10), 0);
    EXPECT_EQ(VgCacheWrite("", "x", 1, 1, 10, 10), 0);
    EXPECT_EQ(VgCacheWrite(nullptr, "x", 1, 1, 10, 10), 0);
    EXPECT_EQ(VgCacheWrite("x", nullptr, 1, 1, 10, 10), 0);
    EXPECT_EQ(VgCacheWrite("x", "x", 0, 1, 10, 10), 0);
    EXPECT_EQ(VgCacheWrite("x", "x", 1, 1, 10, 0), 0) << "no expiry";
    EXPECT_EQ(fileBytes(), before);
    EXPECT_FALSE(logged("corrupt"));
    EXPECT_EQ(VgFreeBuffer(nullptr), 0);
    std::uint64_t t = 5;
    void* buffer = &t;
    EXPECT_EQ(VgCacheRead("keep", &t, &buffer, nullptr), 0);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(buffer, nullptr);
    VgCacheClose();
    EXPECT_EQ(VgCacheWrite("x", "x", 1, 1, 10, 10), 0) << "closed";
    EXPECT_EQ(readBack("keep"), "<none>");
    EXPECT_EQ(VgCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(VgCrc32("x", 0), 0u);
}

TEST_F(OnlineCache, DamagedOrOldArchivesStartOverEmpty)
{
    struct Case
    {
        const char* what;
        std::size_t offset; // byte flipped in a good archive, or the file's new size when truncating
        bool truncate;
        bool warns;
    };
    const Case cases[] = {
        {"5 bytes", 5, true, true},          {"magic", 2, false, true},
        {"header crc", 8, false, true},      {"hash table", 100, false, true},
        {"block table", 16500, false, true}, {"tables cut short", 20000, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VgCacheClose();
        fs::remove(path);
        sLogLines.clear();
        VgCacheOpenPath(path.c_str());
        ASSERT_EQ(VgCacheWrite("f", "data", 4, 1, 10, 10), 1);
        VgCacheClose();
        if (c.truncate)
            fs::resize_file(path, c.offset);
        else
        {
            auto b = fileBytes();
            b[c.offset] ^= 0x40;
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        }
        VgCacheOpenPath(path.c_str());
        EXPECT_EQ(VgCacheIsOpen(), 1);
        EXPECT_EQ(logged("WARNING- cache file is invalid. Replacing with new cache file"), c.warns);
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_EQ(readBack("f"), "<none>");
        ASSERT_EQ(VgCacheWrite("g", "ok", 2, 1, 10, 10), 1);
        EXPECT_EQ(readBack("g"), "ok");
    }

    // The previous format's magic is replaced without a warning.
    VgCacheClose();
    {
        std::vector<char> old(40000, 0);
        std::memcpy(old.data(), "VG2\x1A", 4);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(old.data(), static_cast<std::streamsize>(old.size()));
    }
    sLogLines.clear();
    VgCacheOpenPath(path.c_str());
    EXPECT_EQ(VgCacheIsOpen(), 1);
    EXPECT_FALSE(logged("WARNING"));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(OnlineCache, DamageFoundByAReadRepairsTheFileOrTheArchive)
{
    VgCacheOpenPath(path.c_str());
    ASSERT_EQ(VgCacheWrite("one", "first", 5, 1, 10, 10), 1);
    ASSERT_EQ(VgCacheWrite("two", "second", 6, 1, 10, 10), 1);
    auto rewrite = [&](std::size_t at, std::uint8_t flip)
    {
        VgCacheClose();
        auto b = fileBytes();
        b[at] ^= flip;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        VgCacheOpenPath(path.c_str());
    };
    // A flipped data byte of the first file: only that file goes.
    rewrite(VG_CACHE_DATA_START + VG_CACHE_ENTRY_SIZE + 1, 0x01);
    EXPECT_EQ(readBack("one"), "<none>");
    EXPECT_TRUE(logged("File: 'one' in Vossgard Cache is corrupt (4)"));
    EXPECT_EQ(readBack("two"), "second");
    // A broken size word in the second file's entry header: the whole archive is rebuilt.
    rewrite(VG_CACHE_DATA_START + VG_CACHE_ENTRY_SIZE + 5, 0x01);
    EXPECT_EQ(readBack("two"), "<none>");
    EXPECT_TRUE(logged("Vossgard Cache is corrupt (3) - rebuilding archive"));
    EXPECT_EQ(VgCacheIsOpen(), 1);
    EXPECT_EQ(fs::file_size(path), 0u);
}
} // namespace
