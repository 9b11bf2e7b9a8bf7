// SHA1_Init and its kin are deprecated in OpenSSL 3 but are the plain interface we want here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "srp_service.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace online_service
{
namespace
{
// A count of 0 is answered apart because a 32-bit shift by 32 is undefined in C++.
std::uint32_t Rol(std::uint32_t v, unsigned n) { return n ? (v << n) | (v >> (32 - n)) : v; }

struct BnDeleter
{
    // Clears the number's memory before freeing it, since x, b and S pass through this type.
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;
struct CtxDeleter
{
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

Bn NewBn() { return Bn(BN_new()); }
Bn FromLe(const std::uint8_t* bytes, std::size_t length) { return Bn(BN_lebin2bn(bytes, int(length), nullptr)); }

// Big-endian digits first, then reversed: the client goes the other way round.
std::vector<std::uint8_t> LeMin(const BIGNUM* n)
{
    // A zero number has no bytes, so the result is then an empty vector and not a single 0.
    std::vector<std::uint8_t> big(BN_num_bytes(n));
    BN_bn2bin(n, big.data());
    std::reverse(big.begin(), big.end());
    return big;
}

// Pads with zero bytes at the top end, so the field keeps its 32 bytes even when the number is
// shorter.
void LeFixed(const BIGNUM* n, std::uint8_t out[kSrpNumberSize]) { BN_bn2lebinpad(n, out, int(kSrpNumberSize)); }

struct Sha
{
    SHA_CTX c;
    Sha() { SHA1_Init(&c); }
    Sha& Add(const void* p, std::size_t n)
    {
        SHA1_Update(&c, p, n);
        return *this;
    }
    Sha& Add(const std::vector<std::uint8_t>& v) { return Add(v.data(), v.size()); }
    // Finishes the digest, so each Sha object serves for one hash and is not added to afterwards.
    void Out(std::uint8_t* d) { SHA1_Final(d, &c); }
};

std::string Upper(const char* text)
{
    std::string s(text);
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Group
{
    Bn g = NewBn(), n = NewBn();
    Group()
    {
        BIGNUM* raw = nullptr;
        // BN_hex2bn allocates the number itself when it is handed a null pointer; reset then takes
        // ownership and frees the empty one made by NewBn.
        BN_hex2bn(&raw, kSrpModulusHex);
        n.reset(raw);
        BN_set_word(g.get(), kSrpGenerator);
    }
};
const Group& TheGroup()
{
    // Built once, on first use, and only read after that, so sessions can share it.
    static const Group group;
    return group;
}

// x = SHA1(salt | SHA1(account ":" password)), with the digest read as a little-endian number.
// Both texts must arrive upper-cased already, which SrpVerifier sees to.
Bn ComputeX(const std::string& account, const std::string& password, const std::uint8_t salt[kSrpNumberSize])
{
    std::uint8_t inner[20], outer[20];
    Sha().Add(account.data(), account.size()).Add(":", 1).Add(password.data(), password.size()).Out(inner);
    Sha().Add(salt, kSrpNumberSize).Add(inner, 20).Out(outer);
    Bn x = FromLe(outer, 20);
    OPENSSL_cleanse(inner, 20);
    OPENSSL_cleanse(outer, 20);
    return x;
}

// From the big-endian view: the low zero bytes are the trailing ones there.
void Interleave(std::vector<std::uint8_t> le, std::uint8_t key[40])
{
    std::vector<std::uint8_t> be(le.rbegin(), le.rend());
    while (!be.empty() && be.back() == 0)
        be.pop_back();
    // An odd count loses one more byte at the low end, so that the rest splits into pairs. With S
    // = 00 05 06 07 (low byte first), be is 07 06 05 00, then 07 06 05, then 07 06, which leaves e
    // = 06 and f = 07.
    if (be.size() % 2)
        be.pop_back();
    std::vector<std::uint8_t> e, f;
    for (std::size_t i = be.size(); i >= 2; i -= 2)
    {
        e.push_back(be[i - 1]);
        f.push_back(be[i - 2]);
    }
    std::uint8_t ge[20], gf[20];
    SHA1(e.data(), e.size(), ge);
    SHA1(f.data(), f.size(), gf);
    // The two digests alternate in the key: ge[0], gf[0], ge[1], gf[1] and so on up to gf[19].
    for (int i = 0; i < 40; ++i)
        key[i] = i % 2 ? gf[i / 2] : ge[i / 2];
}

// u is the first four digest bytes read big-endian. B is hashed in its shortest form here, whereas
// the proof hashes all 32 bytes of it.
std::uint32_t ComputeU(const BIGNUM* b)
{
    std::uint8_t d[20];
    const std::vector<std::uint8_t> bytes = LeMin(b);
    SHA1(bytes.data(), bytes.size(), d);
    return (std::uint32_t(d[0]) << 24) + (std::uint32_t(d[1]) << 16) + (std::uint32_t(d[2]) << 8) + d[3];
}
} // namespace

void VgHash(std::uint8_t out[20], const std::uint8_t* data, std::size_t length)
{
    // The whole message zero-padded to full blocks, then one compression a block.
    std::vector<std::uint8_t> padded(data, data + length);
    // Rounds up to whole 64-byte blocks: 20 bytes become 64, and 64 stay 64. Unlike SHA-1, neither
    // a marker bit nor the length is appended. An empty message has no block and yields the
    // starting state.
    padded.resize((length + 63) / 64 * 64, 0);
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    static const std::uint32_t k[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    for (std::size_t at = 0; at < padded.size(); at += 64)
    {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i)
        {
            w[i] = 0;
            for (int j = 3; j >= 0; --j)
                w[i] = (w[i] << 8) | padded[at + 4 * i + j];
        }
        // The xor is the rotation count and 1 is the value rotated, the reverse of SHA-1's
        // schedule, so each expanded word has exactly one bit set. An xor of 35 gives 35 % 32 = 3
        // and the word 8. Swapping the arguments would change every hash of a non-empty message.
        for (int i = 16; i < 80; ++i)
            w[i] = Rol(1, (w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16]) % 32);
        std::uint32_t r[5];
        std::copy(h, h + 5, r);
        for (int i = 0; i < 80; ++i)
        {
            const std::uint32_t b = r[1], c = r[2], d = r[3];
            std::uint32_t f;
            switch (i / 20)
            {
            case 0:
                f = d ^ (b & (c ^ d));
                break;
            case 2:
                f = (b & c) ^ (b & d) ^ (c & d);
                break;
            default:
                f = b ^ c ^ d;
                break;
            }
            const std::uint32_t t = Rol(r[0], 5) + f + r[4] + k[i / 20] + w[i];
            r[4] = d;
            r[3] = c;
            r[2] = Rol(b, 30);
            r[1] = r[0];
            r[0] = t;
        }
        for (int i = 0; i < 5; ++i)
            h[i] += r[i];
    }
    // Each state word leaves low byte first, where SHA-1 would write the high byte first.
    for (int i = 0; i < 20; ++i)
        out[i] = std::uint8_t(h[i / 4] >> (8 * (i % 4)));
}

void SrpVerifier(const char* account, const char* password, const std::uint8_t salt[kSrpNumberSize],
                 std::uint8_t verifier[kSrpNumberSize])
{
    const Group& group = TheGroup();
    std::unique_ptr<BN_CTX, CtxDeleter> ctx(BN_CTX_new());
    Bn x = ComputeX(Upper(account), Upper(password), salt);
    Bn v = NewBn();
    BN_mod_exp(v.get(), group.g.get(), x.get(), group.n.get(), ctx.get());
    LeFixed(v.get(), verifier);
}

// Does the whole exchange up to the expected proof. ok_ turns true only at the end, so an early
// return leaves a session that refuses every proof.
SrpSession::SrpSession(const char* account, const std::uint8_t salt[kSrpNumberSize],
                       const std::uint8_t verifier[kSrpNumberSize], const std::uint8_t clientA[kSrpNumberSize],
                       const std::uint8_t* b)
{
    const Group& group = TheGroup();
    std::unique_ptr<BN_CTX, CtxDeleter> ctx(BN_CTX_new());
    std::memcpy(a_, clientA, kSrpNumberSize);
    std::memcpy(salt_, salt, kSrpNumberSize);
    Bn a = FromLe(clientA, kSrpNumberSize), v = FromLe(verifier, kSrpNumberSize);
    Bn rest = NewBn();
    BN_mod(rest.get(), a.get(), group.n.get(), ctx.get());
    // Such an A would make S zero whatever the password is, so it is refused before any key
    // exists.
    if (BN_is_zero(rest.get()))
        return;

    // B = v + g^b mod N, with a fresh b until B and u are both nonzero.
    Bn bigB = NewBn(), gb = NewBn(), secret;
    std::uint32_t u = 0;
    for (;;)
    {
        std::uint8_t bytes[kSrpNumberSize];
        if (b)
            std::memcpy(bytes, b, kSrpNumberSize);
        else
            RAND_bytes(bytes, int(kSrpNumberSize));
        secret = FromLe(bytes, kSrpNumberSize);
        OPENSSL_cleanse(bytes, sizeof bytes);
        BN_mod_exp(gb.get(), group.g.get(), secret.get(), group.n.get(), ctx.get());
        BN_mod_add(bigB.get(), v.get(), gb.get(), group.n.get(), ctx.get());
        // B = 0 is folded into u = 0, which leaves one condition to test below.
        u = BN_is_zero(bigB.get()) ? 0 : ComputeU(bigB.get());
        // With u = 0, v^u would be 1 and the verifier would drop out of S.
        if (u != 0)
            break;
        // A given b would lead to the same B again, so it gets a single try instead of an endless
        // loop.
        if (b)
            return;
    }
    LeFixed(bigB.get(), b_);

    // S = (A v^u)^b mod N.
    Bn uBn = NewBn(), vu = NewBn(), base = NewBn(), s = NewBn();
    BN_set_word(uBn.get(), u);
    BN_mod_exp(vu.get(), v.get(), uBn.get(), group.n.get(), ctx.get());
    BN_mod_mul(base.get(), a.get(), vu.get(), group.n.get(), ctx.get());
    BN_mod_exp(s.get(), base.get(), secret.get(), group.n.get(), ctx.get());
    s_ = LeMin(s.get());
    Interleave(s_, key_);

    std::uint8_t hn[20], hg[20], hu[20];
    const std::string upperAccount = Upper(account);
    // The expected proof is SHA1((SHA1(N) xor SHA1(g)) | SHA1(account) | salt | A | B | key). N
    // and g enter in their shortest little-endian form, but salt, A and B as full 32-byte fields.
    Sha().Add(LeMin(group.n.get())).Out(hn);
    Sha().Add(LeMin(group.g.get())).Out(hg);
    for (int i = 0; i < 20; ++i)
        hn[i] ^= hg[i];
    Sha().Add(upperAccount.data(), upperAccount.size()).Out(hu);
    Sha()
        .Add(hn, 20)
        .Add(hu, 20)
        .Add(salt_, kSrpNumberSize)
        .Add(a_, kSrpNumberSize)
        .Add(b_, kSrpNumberSize)
        .Add(key_, 40)
        .Out(expected_);
    ok_ = true;
}

SrpSession::~SrpSession()
{
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(s_.data(), s_.size());
}

bool SrpSession::CheckClientProof(const std::uint8_t clientProof[kSrpProofSize],
                                  std::uint8_t proof[kSrpProofSize]) const
{
    // The comparison takes the same time wherever the first difference lies. On a refusal, proof
    // is left unwritten.
    if (!ok_ || CRYPTO_memcmp(clientProof, expected_, kSrpProofSize) != 0)
        return false;
    // The answer hashes A, the client's proof and the key, which shows the client that the service
    // derived the same key.
    Sha().Add(a_, kSrpNumberSize).Add(expected_, kSrpProofSize).Add(key_, 40).Out(proof);
    return true;
}
} // namespace online_service
