// CRC-32 against zlib's crc32 and SHA-1 against the system's sha1sum.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <zlib.h>

#include "base/crc32.h"
#include "base/sha1.h"
#include "codec_samples.h"
#include "support/temp_dir.h"

namespace
{
// SHA-1 pads a message with one marker byte and an 8-byte length to fill 64-byte blocks: 55 bytes
// still fit one block (55 + 1 + 8 = 64), 56 spill into a second, and 119 is 64 + 55.
const std::size_t kSizes[] = {0, 1, 3, 55, 56, 63, 64, 65, 119, 4095, 4096, 100001};

std::string sHex(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    // Two hex digits and the terminating zero.
    char buf[3];
    for (std::size_t i = 0; i < n; ++i)
    {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        s += buf;
    }
    return s;
}

// The piece must not be 0, or the loop would never advance. Empty data skips the loop, so Final
// directly follows Init.
std::string sSha1(const std::vector<std::uint8_t>& data, std::size_t piece)
{
    ZSha1Context c;
    ZSha1Init(&c);
    for (std::size_t at = 0; at < data.size(); at += piece)
        ZSha1Update(&c, data.data() + at, std::uint32_t(std::min(piece, data.size() - at)));
    std::uint8_t digest[ZSHA1_DIGEST_SIZE];
    ZSha1Final(&c, digest);
    return sHex(digest, sizeof digest);
}
} // namespace

TEST(Crc32, KnownValueAndNullData)
{
    EXPECT_EQ(ZCrc32("abc", 3, nullptr, ZCRC32_WHOLE), 0x352441C2u);
    // A junk start value shows that ZCRC32_START overwrites the state rather than continuing from
    // it.
    std::uint32_t state = 123;
    ZCrc32(nullptr, 0, &state, ZCRC32_START);
    EXPECT_EQ(state, 0xFFFFFFFFu);
    ZCrc32("abc", 3, &state, ZCRC32_FEED);
    ZCrc32(nullptr, 0, &state, ZCRC32_FINISH);
    EXPECT_EQ(state, 0x352441C2u);
}

TEST(Crc32, AgreesWithZlibWholeAndInPieces)
{
    for (std::size_t size : kSizes)
    {
        const auto data = RandomData(size, std::uint32_t(size));
        const auto expected = std::uint32_t(crc32(0, data.data(), uInt(data.size())));
        EXPECT_EQ(ZCrc32(data.data(), std::uint32_t(size), nullptr, ZCRC32_WHOLE), expected) << size;
        for (std::size_t piece : {1, 63, 64})
        {
            // Left unset because ZCRC32_START fills it; size 0 then goes straight to
            // ZCRC32_FINISH.
            std::uint32_t state;
            ZCrc32(nullptr, 0, &state, ZCRC32_START);
            for (std::size_t at = 0; at < size; at += piece)
                ZCrc32(data.data() + at, std::uint32_t(std::min(piece, size - at)), &state, ZCRC32_FEED);
            ZCrc32(nullptr, 0, &state, ZCRC32_FINISH);
            EXPECT_EQ(state, expected) << size << " in pieces of " << piece;
        }
    }
}

TEST(Sha1, AgreesWithSha1sumWholeAndInPieces)
{
    TempDir dir;
    for (std::size_t size : kSizes)
    {
        const auto data = RandomData(size, std::uint32_t(size + 5));
        const std::string path = dir.file("in.bin");
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before sha1sum reads them. Opening it again truncates the previous size's content.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(size));
        FILE* pipe = popen(("sha1sum '" + path + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[128] = {};
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        pclose(pipe);
        // The digest's 20 bytes print as 40 hex digits, ahead of the file name.
        const std::string expected(line, 40);
        // Size 0 takes a piece of 1 to keep the step nonzero.
        EXPECT_EQ(sSha1(data, size ? size : 1), expected) << size;
        for (std::size_t piece : {1, 63, 64})
            EXPECT_EQ(sSha1(data, piece), expected) << size << " in pieces of " << piece;
    }
}

TEST(Sha1, EmptyMessage) { EXPECT_EQ(sSha1({}, 1), "da39a3ee5e6b4b0d3255bfef95601890afd80709"); }
