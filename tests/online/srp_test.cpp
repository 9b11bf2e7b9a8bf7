// The SRP client against the test service's side, which does its arithmetic on
// OpenSSL's numbers: the group, the generator, whole exchanges with their trimming
// edge cases, and what the client refuses.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <openssl/bn.h>
#include <openssl/sha.h>

#include "online/srp_client.h"
#include "online/srp_group.h"
#include "online_service/srp_service.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;
namespace svc = online_service;

// An empty range counts as all zero, since the loop then finds no byte that is set.
bool sAllZero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

Bytes sSha1(const Bytes& data)
{
    Bytes d(20);
    SHA1(data.data(), data.size(), d.data());
    return d;
}

Bytes sCat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Owns one SRP object for the length of a test. The shared group is set here because SrpStartLogon
// returns 0 on an object that has none, as the last test of this file shows.
struct Client
{
    SrpObject* object = nullptr;
    Client()
    {
        SrpCreate(&object);
        SrpSetSharedGroup(object);
    }
    ~Client() { SrpDelete(object); }
};

// A seed made from a counter, so that a run of exchanges is the same every time.
void sSeed(SrpObject* object, std::uint32_t n)
{
    // The counter fills the first four bytes and the rest stay zero but for the last, so even n =
    // 0 gives a seed that is not all zero.
    std::uint8_t seed[20] = {};
    std::memcpy(seed, &n, 4);
    seed[19] = 0x5A;
    SrpSeedRandomWith(object, seed);
}
} // namespace

TEST(SrpGroup, IsASafePrimeWithAGeneratorOfTheLargeSubgroup)
{
    // The client holds its modulus as bytes with the lowest first, while the service's is hex text
    // with the highest digit first. Both become big numbers here so that the byte order plays no
    // part in the comparison.
    BIGNUM* n = BN_lebin2bn(SrpGroupModulus(), SRP_MODULUS_SIZE, nullptr);
    BIGNUM* hex = nullptr;
    BN_hex2bn(&hex, svc::kSrpModulusHex);
    EXPECT_EQ(BN_cmp(n, hex), 0) << "the service and the client must hold the same modulus";
    EXPECT_EQ(SrpGroupGenerator()[0], svc::kSrpGenerator);
    EXPECT_EQ(BN_num_bits(n), 256);

    BN_CTX* ctx = BN_CTX_new();
    // n is odd, so shifting it right by one bit gives q = (n - 1) / 2. The prime n is a safe prime
    // when this q is prime too.
    BIGNUM* q = BN_dup(n);
    BN_rshift1(q, q);
    EXPECT_EQ(BN_check_prime(n, ctx, nullptr), 1);
    EXPECT_EQ(BN_check_prime(q, ctx, nullptr), 1);
    BIGNUM* g = BN_new();
    BIGNUM* r = BN_new();
    BN_set_word(g, SrpGroupGenerator()[0]);
    // A result of 1 means that the order of g divides q. As q is prime, that order can only be 1
    // or q, and only g = 1 has order 1.
    BN_mod_exp(r, g, q, n, ctx);
    EXPECT_TRUE(BN_is_one(r)) << "g should generate the subgroup of prime order q";
    for (BIGNUM* b : {n, hex, q, g, r})
        BN_free(b);
    BN_CTX_free(ctx);
}

TEST(SrpRandom, ThirtyTwoBytesTakeOneBlockAndTwelveOfTheNext)
{
    Client c;
    Bytes seed(20);
    for (int i = 0; i < 20; ++i)
        seed[i] = static_cast<std::uint8_t>(i + 1);
    SrpSeedRandomWith(c.object, seed.data());
    // Each block is SHA-1 over the seed, the block before it and the seed again; the first block
    // takes twenty zero bytes in place of a block before it.
    const Bytes o1 = sSha1(sCat({seed, Bytes(20, 0), seed}));
    const Bytes o2 = sSha1(sCat({seed, o1, seed}));
    const Bytes o3 = sSha1(sCat({seed, o2, seed}));

    Bytes out(32);
    SrpRandomBytes(c.object, out.data(), 32);
    EXPECT_EQ(out, sCat({o1, Bytes(o2.begin(), o2.begin() + 12)}));
    // Two blocks make 40 bytes and 32 were taken, so 8 are left over. The next request, for 9
    // bytes, must use up those 8 before a third block gives its first byte; throwing them away
    // would change every later value.
    EXPECT_EQ(c.object->random.remaining, 8u);
    Bytes next(9);
    SrpRandomBytes(c.object, next.data(), 9);
    EXPECT_EQ(next, sCat({Bytes(o2.begin() + 12, o2.end()), Bytes(o3.begin(), o3.begin() + 1)}));
}

TEST(SrpRandom, LogonsStartedAtTheSameMomentDrawDifferentValues)
{
    // Seeded together (same second, same tick) and one never seeded by hand: the system's
    // randomness must still set them apart, both the private values and the salts.
    Client first, second, unseeded;
    SrpSeedRandom(first.object);
    SrpSeedRandom(second.object);
    SrpExchange a{}, b{}, u{};
    ASSERT_EQ(SrpStartLogon(first.object, &a, "hero", "secret"), 1);
    ASSERT_EQ(SrpStartLogon(second.object, &b, "hero", "secret"), 1);
    ASSERT_EQ(SrpStartLogon(unseeded.object, &u, "hero", "secret"), 1);
    // A is compared in place of the private value: the group is the same for all three objects, so
    // equal private values would give equal A.
    EXPECT_NE(Bytes(a.A, a.A + 32), Bytes(b.A, b.A + 32));
    EXPECT_NE(Bytes(a.A, a.A + 32), Bytes(u.A, u.A + 32));
    EXPECT_NE(Bytes(b.A, b.A + 32), Bytes(u.A, u.A + 32));

    std::uint8_t salt1[32], salt2[32], v1[32], v2[32];
    ASSERT_EQ(SrpMakeVerifier(first.object, "hero", "secret", salt1, v1), 1);
    ASSERT_EQ(SrpMakeVerifier(second.object, "hero", "secret", salt2, v2), 1);
    EXPECT_NE(Bytes(salt1, salt1 + 32), Bytes(salt2, salt2 + 32));
}

TEST(SrpSteps, InterleaveDropsLowZerosThenOneByteOfAnOddLength)
{
    struct Case
    {
        Bytes in, even, odd;
    };
    // The low zeros go first, and only then is one byte dropped if the length is odd; zeros are
    // not trimmed a second time. In the last case 0 7 0 0 8 9 becomes 7 0 0 8 9, the odd length
    // drops the 7, and 0 0 8 9 splits into 0 8 and 0 9. When nothing remains, both halves are the
    // hash of no bytes.
    const Case kCases[] = {
        {{}, {}, {}},
        {{0, 0, 0}, {}, {}},
        {{1, 2, 3, 4}, {1, 3}, {2, 4}},
        {{0, 1, 2, 3, 4}, {1, 3}, {2, 4}},    // a low zero goes, the rest is even
        {{0, 0, 5, 1, 2}, {1}, {2}},          // two zeros go, then one byte of the odd three
        {{9, 1, 2}, {1}, {2}},                // odd with a nonzero low byte loses that byte
        {{0, 7, 0, 0, 8, 9}, {0, 8}, {0, 9}}, // zeros inside stay
    };
    for (const Case& c : kCases)
    {
        std::uint8_t key[40];
        SrpInterleave(c.in.data(), static_cast<std::uint32_t>(c.in.size()), key);
        const Bytes g = sSha1(c.even), h = sSha1(c.odd);
        Bytes expected;
        // The two digests are woven byte by byte, g[0] h[0] g[1] h[1] and so on, which gives the
        // 40 bytes of the key.
        for (int i = 0; i < 20; ++i)
            expected.insert(expected.end(), {g[i], h[i]});
        EXPECT_EQ(Bytes(key, key + 40), expected) << "input of " << c.in.size() << " bytes";
    }
}

TEST(SrpSteps, UHashesBWithoutItsZeroTopBytes)
{
    // Numbers are stored with the lowest byte first, so the untouched b[31] is the zero top byte.
    // The expected hash covers only the 31 bytes below it, and u is the digest's first four bytes
    // read with the highest first.
    Bytes b(32);
    for (int i = 0; i < 31; ++i)
        b[i] = static_cast<std::uint8_t>(0xA0 + i);
    const Bytes d = sSha1(Bytes(b.begin(), b.begin() + 31));
    EXPECT_EQ(SrpComputeU(b.data()), std::uint32_t{d[0]} << 24 | std::uint32_t{d[1]} << 16 | d[2] << 8 | d[3]);
}

namespace
{
// The flags are kept apart so that a test can tell which side refused. S and B are the service's
// own values, kept for the search for trimming edge cases.
struct Outcome
{
    bool challengeOk = false, serviceAccepts = false, clientAccepts = false;
    bool keysAgree = false;
    Bytes serviceS, serviceB;
};

// One logon from the client's start to the service's proof, the verifier made by the
// client's own account creation and checked against the service's.
Outcome sExchange(SrpObject* object, const char* account, const char* password, const char* serviceAccount,
                  const char* typedPassword, const std::uint8_t* serviceB)
{
    // The serviceB argument is the exponent handed to the service's session, whereas the field of
    // that name in the outcome holds the public B the session sends. The verifier is made from
    // password and the logon from typedPassword, so a test can make the two differ.
    Outcome out;
    std::uint8_t salt[32], verifier[32], theirs[32];
    EXPECT_EQ(SrpMakeVerifier(object, account, password, salt, verifier), 1);
    svc::SrpVerifier(serviceAccount, password, salt, theirs);
    EXPECT_EQ(Bytes(verifier, verifier + 32), Bytes(theirs, theirs + 32));

    SrpExchange ex{};
    EXPECT_EQ(SrpStartLogon(object, &ex, account, typedPassword), 1);
    svc::SrpSession session(serviceAccount, salt, verifier, ex.A, serviceB);
    EXPECT_TRUE(session.Ok());
    out.serviceS = session.S();
    out.serviceB.assign(session.B(), session.B() + 32);
    // The challenge step fills in K and M1 from the salt and B, so it has to come before the key
    // comparison and the client's proof. It also wipes the password and the private value, which
    // is checked below even for a logon that will fail.
    out.challengeOk = SrpProcessChallenge(object, &ex, salt, session.B()) == 1;
    out.keysAgree = std::memcmp(ex.K, session.Key(), 40) == 0;
    EXPECT_TRUE(sAllZero(ex.password, sizeof ex.password) && sAllZero(ex.a, sizeof ex.a));
    std::uint8_t m2[20];
    out.serviceAccepts = session.CheckClientProof(ex.M1, m2);
    // The server's proof is looked at only after the service has accepted M1; otherwise
    // clientAccepts stays false and m2 is not read.
    if (out.serviceAccepts)
        out.clientAccepts = SrpCheckServerProof(object, &ex, m2) == 1;
    return out;
}
} // namespace

TEST(SrpExchange, ClientAndServiceAgreeIgnoringTheCaseOfNameAndPassword)
{
    Client c;
    SrpSeedRandom(c.object);
    const Outcome o = sExchange(c.object, "Hero", "Secret7", "hERO", "sECRET7", nullptr);
    EXPECT_TRUE(o.challengeOk && o.keysAgree && o.serviceAccepts && o.clientAccepts);

    // A mistyped password still passes the challenge step, because nothing in the salt or B tells
    // the client about it. It shows only in the keys and in the proof the service turns down.
    const Outcome wrong = sExchange(c.object, "Hero", "Secret7", "HERO", "Secret8", nullptr);
    EXPECT_TRUE(wrong.challengeOk);
    EXPECT_FALSE(wrong.keysAgree);
    EXPECT_FALSE(wrong.serviceAccepts);
}

TEST(SrpExchange, TrimmingEdgeCasesAgreeWithTheService)
{
    // Deterministic seeds and service exponents, run until each edge case has come up:
    // B with a zero top byte (u over 31 bytes, M1 over all 32), S with a zero low byte,
    // and S of 31 significant bytes with a nonzero low byte (the odd-length rule).
    Client c;
    bool topZeroB = false, lowZeroS = false, oddS = false;
    std::uint32_t n = 0;
    // Each case needs one particular byte to be zero, which happens about once in 256 runs or
    // somewhat more often, so the limit of 20000 leaves ample room and still ends the loop if a
    // case never comes up.
    for (; n < 20000 && !(topZeroB && lowZeroS && oddS); ++n)
    {
        sSeed(c.object, n);
        std::uint8_t b[32] = {};
        std::memcpy(b, &n, 4);
        // A fixed last byte keeps the exponent from being zero in the first run, where n is 0.
        b[31] = 0x3C;
        const Outcome o = sExchange(c.object, "edge", "case", "edge", "case", b);
        ASSERT_TRUE(o.challengeOk && o.keysAgree && o.serviceAccepts && o.clientAccepts) << "run " << n;
        topZeroB |= o.serviceB[31] == 0;
        // S comes without its zero top bytes, so its size varies; the check for an empty S guards
        // the read of its first byte.
        lowZeroS |= !o.serviceS.empty() && o.serviceS[0] == 0;
        oddS |= o.serviceS.size() == 31 && o.serviceS[0] != 0;
    }
    EXPECT_TRUE(topZeroB && lowZeroS && oddS) << "after " << n << " runs";
}

TEST(SrpRefusals, RejectedBFailsAtOnceWithoutKeyOrProof)
{
    Client c;
    const Bytes n(SrpGroupModulus(), SrpGroupModulus() + 32);
    Bytes nPlus1 = n;
    nPlus1[0]++;
    // u = 0: the first four bytes of SHA-1 over these five bytes are zero.
    Bytes uZero{0x22, 0x89, 0x87, 0x06, 0xB0};
    uZero.resize(32, 0);
    ASSERT_EQ(SrpComputeU(uZero.data()), 0u);
    // A usable B lies between 1 and the modulus less one. The first four values fall outside that
    // range. The last is a small number inside it and is refused only because its u is zero.
    const Bytes cases[] = {Bytes(32, 0), n, nPlus1, Bytes(32, 0xFF), uZero};
    for (const Bytes& b : cases)
    {
        SrpExchange ex{};
        ASSERT_EQ(SrpStartLogon(c.object, &ex, "hero", "secret"), 1);
        const std::uint8_t salt[32] = {1, 2, 3};
        EXPECT_EQ(SrpProcessChallenge(c.object, &ex, salt, b.data()), 0);
        EXPECT_TRUE(sAllZero(ex.K, sizeof ex.K) && sAllZero(ex.M1, sizeof ex.M1));
        EXPECT_TRUE(sAllZero(ex.password, sizeof ex.password) && sAllZero(ex.a, sizeof ex.a));
    }
}

TEST(SrpRefusals, WrongServerProofFailsAndTheRecordIsWiped)
{
    Client c;
    std::uint8_t salt[32], verifier[32];
    ASSERT_EQ(SrpMakeVerifier(c.object, "hero", "secret", salt, verifier), 1);
    // The run with -1 leaves the proof intact and must succeed. The other two change the first and
    // the last byte, so a comparison that stops short of all 20 bytes would be caught.
    for (int flip : {-1, 0, 19})
    {
        SrpExchange ex{};
        ASSERT_EQ(SrpStartLogon(c.object, &ex, "hero", "secret"), 1);
        svc::SrpSession session("hero", salt, verifier, ex.A);
        ASSERT_EQ(SrpProcessChallenge(c.object, &ex, salt, session.B()), 1);
        std::uint8_t m2[20];
        ASSERT_TRUE(session.CheckClientProof(ex.M1, m2));
        if (flip >= 0)
            m2[flip] ^= 0x01;
        EXPECT_EQ(SrpCheckServerProof(c.object, &ex, m2), flip < 0 ? 1 : 0);
        // The whole record is wiped after success as well as after failure, K included, so a
        // caller that needs the key has to copy it before checking the server's proof.
        EXPECT_TRUE(sAllZero(&ex, sizeof ex));
    }
}

TEST(SrpRefusals, NamesThatDoNotFitTheRecordAreRefused)
{
    Client c;
    const std::string fits(31, 'a'), tooLong(32, 'a'), far(300, 'a');
    struct Case
    {
        const char* account;
        const char* password;
        int expected;
    };
    // The longest name or password accepted is 31 characters, and 32 is the first length refused.
    const Case kCases[] = {
        {fits.c_str(), fits.c_str(), 1}, {tooLong.c_str(), "pw", 0}, {"hero", tooLong.c_str(), 0},
        {far.c_str(), far.c_str(), 0},   {nullptr, "pw", 0},         {"hero", nullptr, 0},
    };
    for (const Case& k : kCases)
    {
        SrpExchange ex;
        // The record starts out filled with a nonzero byte, so zeros found after a refusal were
        // written by SrpStartLogon and were not there before.
        std::memset(&ex, 0xCC, sizeof ex);
        EXPECT_EQ(SrpStartLogon(c.object, &ex, k.account, k.password), k.expected);
        if (k.expected == 0)
        {
            EXPECT_TRUE(sAllZero(&ex, sizeof ex));
        }
        // The 7 is a marker: a refused SrpMakeVerifier must leave both output buffers as they
        // were.
        std::uint8_t salt[32] = {7}, verifier[32] = {7};
        EXPECT_EQ(SrpMakeVerifier(c.object, k.account, k.password, salt, verifier), k.expected);
        if (k.expected == 0)
        {
            EXPECT_TRUE(salt[0] == 7 && verifier[0] == 7 && sAllZero(salt + 1, 31));
        }
    }

    // Without a group nothing starts.
    SrpObject* bare = nullptr;
    // This object is made by hand because Client would give it the group.
    SrpCreate(&bare);
    SrpExchange ex{};
    EXPECT_EQ(SrpStartLogon(bare, &ex, "hero", "secret"), 0);
    SrpDelete(bare);
}
