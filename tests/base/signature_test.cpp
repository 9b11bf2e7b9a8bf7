// The signature context: fed in pieces it sees what it sees fed whole.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/signature.h"

// Feeds the same data to a signature context whole, byte by byte and in blocks of 300, and
// requires equal digests and equal trailing bytes each time; a second test checks the parsing of
// key text.
TEST(Signature, PiecesAndWholeAgree)
{
    std::mt19937 rng(2);
    std::vector<std::uint8_t> data(5000);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    // The last 260 bytes are a 4-byte mark followed by 256 bytes, matching the 256 and 4 given to
    // ZSignatureCreate.
    std::memcpy(data.data() + data.size() - 260, ZSIGNATURE_MARK, 4);
    std::uint8_t digests[3][ZSHA1_DIGEST_SIZE];
    std::uint8_t tails[3][260];
    for (int way = 0; way < 3; ++way)
    {
        ZSignatureContext* c = nullptr;
        ASSERT_TRUE(ZSignatureCreate(&c, 256, 4));
        EXPECT_EQ(ZSignatureTailLength(c), 260u);
        if (way == 0)
            ZSignatureUpdate(c, data.data(), static_cast<std::uint32_t>(data.size()));
        else
            for (std::size_t i = 0; i < data.size(); i += (way == 1 ? 1 : 300))
                ZSignatureUpdate(
                    c, data.data() + i,
                    static_cast<std::uint32_t>(std::min<std::size_t>(way == 1 ? 1 : 300, data.size() - i)));
        // The tail and the digest are taken straight from the context, and this must happen before
        // ZSignatureVerify releases it.
        ASSERT_EQ(c->tailFill, 260u);
        std::memcpy(tails[way], c->tail, 260);
        ZSha1Final(&c->sha1, digests[way]);
        ZSignatureVerify(c, ZSignatureBuiltinKey().modulus, ZSignatureBuiltinKey().exponent); // frees it
    }
    for (int way = 1; way < 3; ++way)
    {
        EXPECT_EQ(std::memcmp(digests[0], digests[way], ZSHA1_DIGEST_SIZE), 0);
        EXPECT_EQ(std::memcmp(tails[0], tails[way], 260), 0);
    }
    EXPECT_EQ(std::memcmp(tails[0], data.data() + data.size() - 260, 260), 0);
    EXPECT_EQ(ZSignatureBuiltinKey().modulusLength, ZSIGNATURE_KEY_BYTES);
}

TEST(Signature, KeyFilesAreReadStrictly)
{
    ZSignatureKey key;
    EXPECT_TRUE(ZSignatureParseKey("# comment\nmodulus 0102ff\nexponent 10001\n", &key));
    EXPECT_EQ(key.modulusLength, 3u);
    // The text has the highest byte first: 0102ff is stored as FF 02 01.
    EXPECT_EQ(key.modulus[0], 0xFF); // little-endian
    EXPECT_EQ(key.modulus[2], 0x01);
    // Five digits are an odd count, so the first one makes a byte of its own: 01 00 01.
    EXPECT_EQ(key.exponentLength, 3u);
    EXPECT_FALSE(ZSignatureParseKey("modulus zz\nexponent 3\n", &key));
    EXPECT_FALSE(ZSignatureParseKey("modulus 12\n", &key));
    // 600 digits would be 300 bytes, which is refused.
    EXPECT_FALSE(
        ZSignatureParseKey(std::string("modulus " + std::string(600, 'a') + "\nexponent 3\n").c_str(), &key));
}
