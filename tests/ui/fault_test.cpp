// The launch check's statuses over real signature files, the organisation rule, and the
// CRC-32 against zlib's.
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/ui_fault.h"
#include "util/vrhell_file.h"

namespace
{
// Without MX_SOURCE_DIR the path is taken from the current directory, so the tests then have to be
// started in the source root.
std::string Source(const char* rel)
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    return std::string(source ? source : ".") + "/" + rel;
}

// A file that cannot be opened yields an empty string, not an error.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the next line can already read the
// file.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Uses EXPECT because an ASSERT cannot return from a function that has a result; after a failure
// the key is still handed back.
ZSignatureKey Key(const char* rel)
{
    ZSignatureKey key;
    EXPECT_TRUE(ZSignatureParseKey(Slurp(Source(rel)).c_str(), &key)) << rel;
    return key;
}
} // namespace

class FaultTest : public ::testing::Test
{
  protected:
    TempDir dir;
    void SetUp() override
    {
        // The trusted signer: the test key's public half naming its organisation.
        Write(dir.file("trusted.txt"),
              Slurp(Source("tests/keys/test_signing_key_public.txt")) + "organization Morvex Works\n");
        VrHellSetTrustedKeyPath(dir.file("trusted.txt").c_str());
        VrHellSetExpectedOrganization("Morvex Works");
    }
    void TearDown() override
    {
        // The key path and the organisation are settings outside the fixture, so they are reset
        // for the tests that follow.
        VrHellSetTrustedKeyPath(nullptr);
        VrHellSetExpectedOrganization(CODESIG_EXPECTED_ORGANIZATION);
    }
};

TEST_F(FaultTest, StatusesOfSignedFlippedUnsignedForeignAndMissingPrograms)
{
    const std::string program = dir.file("survey");
    Write(program, std::string(5000, 'p') + "the program's last bytes");
    std::string error;
    // Signing writes the signature beside the program, in a file of the same name with .sig added.
    ASSERT_TRUE(VrHellSignFile(program.c_str(), Key("tests/keys/test_signing_key.txt"), &error)) << error;
    EXPECT_EQ(VrHellCheckCodeSignature(program.c_str()), CODESIG_VALID);
    EXPECT_EQ(VrHellVerifyCodeSignature(program.c_str()), 1);

    std::string bytes = Slurp(program);
    // One bit is flipped in the first, middle and last byte in turn, which shows that the
    // signature covers both ends of the file. The .sig file is not touched.
    for (std::size_t at : {std::size_t(0), bytes.size() / 2, bytes.size() - 1})
    {
        std::string flipped = bytes;
        flipped[at] ^= 1;
        Write(program, flipped);
        EXPECT_EQ(VrHellCheckCodeSignature(program.c_str()), CODESIG_INVALID) << at;
        EXPECT_EQ(VrHellVerifyCodeSignature(program.c_str()), 0);
    }
    // With the original bytes back, the statuses that follow depend on the signature file alone.
    Write(program, bytes);
    const std::string sig = Slurp(program + ".sig");
    Write(program + ".sig", "fingerprint 00\nsignature zz\n");
    EXPECT_EQ(VrHellCheckCodeSignature(program.c_str()), CODESIG_INVALID) << "a damaged signature file";

    // Signing again replaces the damaged file. A sound signature by a key other than the trusted
    // one has its own status, apart from CODESIG_INVALID.
    ASSERT_TRUE(VrHellSignFile(program.c_str(), Key("tests/keys/foreign_signing_key.txt"), &error)) << error;
    EXPECT_EQ(VrHellCheckCodeSignature(program.c_str()), CODESIG_FOREIGN_KEY);
    EXPECT_EQ(VrHellVerifyCodeSignature(program.c_str()), 0);

    std::remove((program + ".sig").c_str());
    EXPECT_EQ(VrHellCheckCodeSignature(program.c_str()), CODESIG_UNSIGNED);
    EXPECT_EQ(VrHellVerifyCodeSignature(program.c_str()), 0);

    EXPECT_EQ(VrHellCheckCodeSignature(""), CODESIG_OTHER);
    EXPECT_EQ(VrHellCheckCodeSignature(dir.file("absent").c_str()), CODESIG_OTHER);
    // The first signature goes back so that the trusted key is the only thing absent; without it
    // the program would merely count as unsigned.
    Write(program + ".sig", sig);
    VrHellSetTrustedKeyPath(dir.file("no-key.txt").c_str());
    EXPECT_EQ(VrHellCheckCodeSignature(program.c_str()), CODESIG_OTHER) << "no trusted key to check with";
    EXPECT_FALSE(VrHellSignFile(program.c_str(), Key("tests/keys/test_signing_key_public.txt"), &error))
        << "a public half cannot sign";
}

TEST_F(FaultTest, TheOrganisationIsComparedWithoutCaseAndCutToTheBuffer)
{
    const std::string program = dir.file("tool");
    Write(program, "tool");
    std::string error;
    ASSERT_TRUE(VrHellSignFile(program.c_str(), Key("tests/keys/test_signing_key.txt"), &error)) << error;
    char org[SIGNER_ORGANIZATION_MAX];
    ASSERT_EQ(VrHellGetSignerOrganization(program.c_str(), org, sizeof(org)), 1);
    EXPECT_STREQ(org, "Morvex Works");
    // Seven bytes hold "Morvex" and the terminator. A name that is cut still counts as success.
    char small[7];
    ASSERT_EQ(VrHellGetSignerOrganization(program.c_str(), small, sizeof(small)), 1);
    EXPECT_STREQ(small, "Morvex");
    VrHellSetExpectedOrganization("morvex works");
    EXPECT_EQ(VrHellVerifyCodeSignature(program.c_str()), 1);
    // The file and its signature are unchanged since the check that passed, so the 0 comes from
    // the organisation alone.
    VrHellSetExpectedOrganization("Another Maker");
    EXPECT_EQ(VrHellVerifyCodeSignature(program.c_str()), 0) << "valid, but by another organisation";
    EXPECT_EQ(VrHellIsModernSystem(), 1);
}

TEST(HellUtilities, Crc32MatchesZlibAndTheSmallHelpers)
{
    // 4099 is odd, so code that works in words is left with a tail.
    std::vector<unsigned char> bytes(4099);
    unsigned seed = 7;
    // The fixed seed gives the same bytes on every run, and unsigned arithmetic makes the overflow
    // well defined.
    for (auto& b : bytes)
        b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(64), bytes.size()})
        EXPECT_EQ(VrHellCrc32(bytes.data(), n), crc32(0L, bytes.data(), static_cast<uInt>(n))) << n;
    EXPECT_EQ(VrHellCrc32(nullptr, 0), 0u);
    // The index counts from 1, which leaves 0 to mean that no bit is set. 12 is binary 1100, whose
    // lowest set bit is the third.
    for (auto [v, i] : {std::pair{12u, 3}, std::pair{0u, 0}, std::pair{1u, 1}, std::pair{0x80000000u, 32}})
        EXPECT_EQ(VrHellLowBitIndex(v), i) << v;
    EXPECT_EQ(VrHellStringLength("abc"), 3u);
    // The exchange hands back what it held: whatever an earlier test left, then the 5 put in.
    const auto held = VrHellExchangeValue(5);
    EXPECT_EQ(VrHellExchangeValue(9), 5);
    // Returns the 9 and puts the value found at the start back for later tests.
    EXPECT_EQ(VrHellExchangeValue(held), 9);
}
