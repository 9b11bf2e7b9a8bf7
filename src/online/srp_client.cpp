/*
 * Computes the client's half of an SRP logon from SHA-1 and big-number arithmetic. An SrpObject
 * holds the group and the random generator, an SrpExchange the values of one logon. Once the group
 * is set, SrpStartLogon fills the exchange, SrpProcessChallenge turns the service's salt and B
 * into K and M1, and SrpCheckServerProof compares the service's answer and wipes the record.
 * SrpMakeVerifier stands apart from that sequence and needs only the group.
 */
#include "online/srp_client.h"

#include <cctype>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "base/sha1.h"
#include "online/srp_group.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"

namespace
{
using Digest = std::uint8_t[ZSHA1_DIGEST_SIZE];

// Hashes several pieces in a row: Sha1()(a, n)(b, m).Final(out) takes a followed by b. The
// temporary lives to the end of the statement, so its context is cleansed only after Final has
// written the digest.
struct Sha1
{
    ZSha1Context context;
    Sha1() { ZSha1Init(&context); }
    ~Sha1() { OPENSSL_cleanse(&context, sizeof context); }
    Sha1& operator()(const void* data, std::uint32_t length)
    {
        ZSha1Update(&context, data, length);
        return *this;
    }
    void Final(std::uint8_t out[ZSHA1_DIGEST_SIZE]) { ZSha1Final(&context, out); }
};

// Owns a number and clears every buffer it used before freeing it: exponents and
// keys pass through these.
struct Big
{
    ZBigNum* p = nullptr;
    Big() { ZBigNew(&p); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    ~Big()
    {
        auto clear = [](ZBigDigits& run)
        {
            // The whole capacity is cleansed, not just the digits in use, because a number that
            // shrank can leave old digits above its top.
            if (run.digits)
                OPENSSL_cleanse(run.digits, std::size_t{run.capacity} * 4);
        };
        clear(p->value);
        for (ZBigDigits& run : p->scratch)
            clear(run);
        if (p->output.bytes)
            OPENSSL_cleanse(p->output.bytes, p->output.capacity);
        ZBigDel(p);
    }
    operator ZBigNum*() const { return p; }
};

// The little-endian bytes of n without its zero top bytes; returns their count.
std::uint32_t sMinBytes(ZBigNum* n, std::uint8_t* out, std::uint32_t size)
{
    std::uint32_t count = 0;
    ZBigToBinary(n, out, size, &count);
    while (count && out[count - 1] == 0)
        --count;
    return count;
}

std::uint32_t sMinLength(const std::uint8_t* bytes, std::uint32_t length)
{
    while (length && bytes[length - 1] == 0)
        --length;
    return length;
}

// Refuses a missing text or one that does not fit the record with its NUL.
bool sCopyUpper(char (&field)[SRP_TEXT_FIELD_SIZE], const char* text)
{
    if (!text)
        return false;
    const std::size_t length = std::strlen(text);
    if (length >= SRP_TEXT_FIELD_SIZE)
        return false;
    // The longest text taken has 31 characters, so the padding below writes at least one byte and
    // the field ends in a NUL. The cast to unsigned char keeps toupper defined for characters
    // above 127.
    for (std::size_t i = 0; i < length; ++i)
        field[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    std::memset(field + length, 0, SRP_TEXT_FIELD_SIZE - length);
    return true;
}

// x = H(salt || H(account ":" password)) read little-endian.
void sComputeX(ZBigNum* x, const std::uint8_t salt[SRP_NUMBER_SIZE], const char* account, const char* password)
{
    // Both texts must be upper-cased already, as sCopyUpper leaves them: they are hashed byte for
    // byte, so another case would give another x.
    Digest inner, outer;
    Sha1()(account, static_cast<std::uint32_t>(std::strlen(account)))(":", 1)(
        password, static_cast<std::uint32_t>(std::strlen(password)))
        .Final(inner);
    Sha1()(salt, SRP_NUMBER_SIZE)(inner, sizeof inner).Final(outer);
    ZBigFromBinary(x, outer, sizeof outer);
    OPENSSL_cleanse(inner, sizeof inner);
    OPENSSL_cleanse(outer, sizeof outer);
}

// Hands out the unread tail of output and computes a new block whenever that runs short. From an
// empty state, a request for 32 bytes takes 20 from one block and 12 from the next, leaving
// remaining at 8; the next request then starts at offset 12 of that block.
void sFill(SrpObject* object, std::uint8_t* out, std::uint32_t count)
{
    SrpRandomState& r = object->random;
    while (count > r.remaining)
    {
        std::memcpy(out, r.output + (20 - r.remaining), r.remaining);
        out += r.remaining;
        count -= r.remaining;
        Sha1()(r.seed, 20)(r.output, 20)(r.fixed, 20).Final(r.output);
        r.remaining = 20;
    }
    std::memcpy(out, r.output + (20 - r.remaining), count);
    r.remaining -= count;
}

struct ProcessObjectHolder
{
    SrpObject* object = nullptr;
    ProcessObjectHolder() { SrpCreate(&object); }
    ~ProcessObjectHolder() { SrpDelete(object); }
};
} // namespace

void SrpCreate(SrpObject** out)
{
    MX_CHECK(out != nullptr);
    // The braces zero the object: g and n are null and both flags are 0, which SrpClearGroup and
    // SrpRandomBytes depend on.
    auto* object = new SrpObject{};
    *out = object;
}

void SrpDelete(SrpObject* object)
{
    if (!object)
        return;
    SrpClearGroup(object);
    OPENSSL_cleanse(&object->random, sizeof object->random);
    delete object;
}

SrpObject* SrpProcessObject()
{
    // C++ makes the first construction of a local static thread-safe, but the object has no lock
    // of its own, so threads that share it must take turns.
    static ProcessObjectHolder holder;
    return holder.object;
}

int SrpSetGroup(SrpObject* object, std::uint32_t generatorLength, const std::uint8_t* generator,
                std::uint32_t modulusLength, const std::uint8_t* modulus)
{
    MX_CHECK(object && generator && modulus);
    // The old numbers are freed first, or the two ZBigNew calls would overwrite the only pointers
    // to them. The flag is set last, once both numbers are loaded.
    SrpClearGroup(object);
    ZBigNew(&object->g);
    ZBigNew(&object->n);
    ZBigFromBinary(object->g, generator, generatorLength);
    ZBigFromBinary(object->n, modulus, modulusLength);
    object->initialised = 1;
    return 1;
}

int SrpSetSharedGroup(SrpObject* object)
{
    return SrpSetGroup(object, SRP_GENERATOR_SIZE, SrpGroupGenerator(), SRP_MODULUS_SIZE, SrpGroupModulus());
}

void SrpClearGroup(SrpObject* object)
{
    MX_CHECK(object != nullptr);
    if (object->g)
        ZBigDel(object->g);
    if (object->n)
        ZBigDel(object->n);
    object->g = object->n = nullptr;
    object->initialised = 0;
}

void SrpSeedRandom(SrpObject* object)
{
    std::uint8_t seed[20];
    // Without the system's randomness no logon may go on: its values would be guessable.
    MX_CHECK(RAND_bytes(seed, sizeof seed) == 1);
    SrpSeedRandomWith(object, seed);
    OPENSSL_cleanse(seed, sizeof seed);
}

void SrpSeedRandomWith(SrpObject* object, const std::uint8_t seed[20])
{
    MX_CHECK(object && seed);
    SrpRandomState& r = object->random;
    std::memcpy(r.seed, seed, 20);
    std::memcpy(r.fixed, seed, 20);
    std::memset(r.output, 0, 20);
    // Nothing counts as unread, so the first request computes a block and the zeroed output is
    // never handed out.
    r.remaining = 0;
    object->seeded = 1;
}

void SrpRandomBytes(SrpObject* object, std::uint8_t* out, std::uint32_t count)
{
    MX_CHECK(object && (out || count == 0));
    if (!object->seeded)
        SrpSeedRandom(object);
    sFill(object, out, count);
}

void SrpWipeExchange(SrpExchange* exchange)
{
    if (exchange)
        OPENSSL_cleanse(exchange, sizeof *exchange);
}

int SrpStartLogon(SrpObject* object, SrpExchange* exchange, const char* account, const char* password)
{
    MX_CHECK(object && exchange);
    SrpWipeExchange(exchange);
    if (!object->initialised || !sCopyUpper(exchange->account, account) ||
        !sCopyUpper(exchange->password, password))
    {
        SrpWipeExchange(exchange);
        return 0;
    }
    SrpRandomBytes(object, exchange->a, SRP_NUMBER_SIZE);
    Big a, A;
    ZBigFromBinary(a, exchange->a, SRP_NUMBER_SIZE);
    ZBigPowMod(A, object->g, a, object->n);
    // Below N, so it fits; the bytes past its top stay zero.
    ZBigToBinary(A, exchange->A, SRP_NUMBER_SIZE, nullptr);
    return 1;
}

std::uint32_t SrpComputeU(const std::uint8_t serverB[SRP_NUMBER_SIZE])
{
    Digest d;
    Sha1()(serverB, sMinLength(serverB, SRP_NUMBER_SIZE)).Final(d);
    return std::uint32_t{d[0]} << 24 | std::uint32_t{d[1]} << 16 | std::uint32_t{d[2]} << 8 | d[3];
}

void SrpInterleave(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t out[SRP_KEY_SIZE])
{
    // Bytes 00 05 06 07 lose the 00, and as three are left, 05 goes as well: 06 is then hashed as
    // the even half and 07 as the odd one. An input of nothing but zeros ends with length 0, and
    // both digests are those of no data.
    while (length && *bytes == 0)
        ++bytes, --length;
    if (length & 1)
        ++bytes, --length;
    const std::uint32_t half = length / 2;
    std::uint8_t even[SRP_NUMBER_SIZE], odd[SRP_NUMBER_SIZE];
    MX_CHECK(half <= SRP_NUMBER_SIZE);
    for (std::uint32_t i = 0; i < half; ++i)
    {
        even[i] = bytes[2 * i];
        odd[i] = bytes[2 * i + 1];
    }
    Digest g, h;
    Sha1()(even, half).Final(g);
    Sha1()(odd, half).Final(h);
    for (int i = 0; i < 20; ++i)
    {
        out[2 * i] = g[i];
        out[2 * i + 1] = h[i];
    }
    OPENSSL_cleanse(even, sizeof even);
    OPENSSL_cleanse(odd, sizeof odd);
    OPENSSL_cleanse(g, sizeof g);
    OPENSSL_cleanse(h, sizeof h);
}

namespace
{
// S = (B - g^x)^(a + u x) mod N, or false for a B the client must not answer.
bool sComputeS(SrpObject* object, const SrpExchange* exchange, const std::uint8_t salt[SRP_NUMBER_SIZE],
               const std::uint8_t serverB[SRP_NUMBER_SIZE], ZBigNum* s)
{
    Big b;
    ZBigFromBinary(b, serverB, SRP_NUMBER_SIZE);
    // These values are refused before any number is derived from the password. A u of 0 is refused
    // as well, since it would drop x from the exponent and leave a alone.
    if (sMinLength(serverB, SRP_NUMBER_SIZE) == 0 || ZBigCompare(b, object->n) >= 0)
        return false;
    const std::uint32_t uWord = SrpComputeU(serverB);
    if (uWord == 0)
        return false;

    Big x, v, a, u, e, d;
    sComputeX(x, salt, exchange->account, exchange->password);
    ZBigFromBinary(a, exchange->a, SRP_NUMBER_SIZE);
    ZBigFromUnsigned(u, uWord);
    ZBigPowMod(v, object->g, x, object->n);
    // Adding N when B is the smaller keeps the subtraction from going below zero without changing
    // the result modulo N. With N = 23, B = 3 and v = 10 it gives 26 - 10 = 16, which is -7 modulo
    // 23.
    if (ZBigCompare(b, v) < 0)
        ZBigAdd(b, b, object->n);
    ZBigSub(d, b, v);
    ZBigMul(e, u, x);
    ZBigAdd(e, e, a);
    ZBigPowMod(s, d, e, object->n);
    return true;
}
} // namespace

int SrpProcessChallenge(SrpObject* object, SrpExchange* exchange, const std::uint8_t salt[SRP_NUMBER_SIZE],
                        const std::uint8_t serverB[SRP_NUMBER_SIZE])
{
    MX_CHECK(object && exchange && salt && serverB);
    int ok = 0;
    if (object->initialised)
    {
        Big s;
        if (sComputeS(object, exchange, salt, serverB, s))
        {
            std::uint8_t sBytes[SRP_NUMBER_SIZE];
            const std::uint32_t sLength = sMinBytes(s, sBytes, sizeof sBytes);
            SrpInterleave(sBytes, sLength, exchange->K);
            OPENSSL_cleanse(sBytes, sizeof sBytes);

            // X = H(N) xor H(g), each over its significant bytes.
            std::uint8_t nBytes[SRP_NUMBER_SIZE + 8], gBytes[SRP_NUMBER_SIZE + 8];
            Digest hn, hg, ha;
            // sMinBytes fills the buffer while the arguments are evaluated and the hash reads it
            // only inside the call, so the order of the two arguments does not matter.
            Sha1()(nBytes, sMinBytes(object->n, nBytes, sizeof nBytes)).Final(hn);
            Sha1()(gBytes, sMinBytes(object->g, gBytes, sizeof gBytes)).Final(hg);
            for (int i = 0; i < 20; ++i)
                hn[i] ^= hg[i];
            Sha1()(exchange->account, static_cast<std::uint32_t>(std::strlen(exchange->account))).Final(ha);
            Sha1()(hn, 20)(ha, 20)(salt, SRP_NUMBER_SIZE)(exchange->A, SRP_NUMBER_SIZE)(serverB, SRP_NUMBER_SIZE)(
                exchange->K, SRP_KEY_SIZE)
                .Final(exchange->M1);
            ok = 1;
        }
    }
    // Reached after a refusal too. A, K and M1 stay in the record because SrpCheckServerProof
    // hashes them.
    OPENSSL_cleanse(exchange->password, sizeof exchange->password);
    OPENSSL_cleanse(exchange->a, sizeof exchange->a);
    return ok;
}

int SrpCheckServerProof(SrpObject* object, SrpExchange* exchange, const std::uint8_t proof[SRP_PROOF_SIZE])
{
    MX_CHECK(object && exchange && proof);
    Digest expected;
    Sha1()(exchange->A, SRP_NUMBER_SIZE)(exchange->M1, SRP_PROOF_SIZE)(exchange->K, SRP_KEY_SIZE).Final(expected);
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so its duration does
    // not tell how many bytes matched.
    const int ok = CRYPTO_memcmp(expected, proof, sizeof expected) == 0;
    OPENSSL_cleanse(expected, sizeof expected);
    SrpWipeExchange(exchange);
    return ok;
}

// Upper-cases the texts into a local record, which one call wipes at the end. The caller's salt
// and verifier are not written until both texts have been accepted.
int SrpMakeVerifier(SrpObject* object, const char* account, const char* password,
                    std::uint8_t salt[SRP_NUMBER_SIZE], std::uint8_t verifier[SRP_NUMBER_SIZE])
{
    MX_CHECK(object && salt && verifier);
    SrpExchange texts{};
    int ok = 0;
    if (object->initialised && sCopyUpper(texts.account, account) && sCopyUpper(texts.password, password))
    {
        SrpRandomBytes(object, salt, SRP_NUMBER_SIZE);
        Big x, v;
        sComputeX(x, salt, texts.account, texts.password);
        ZBigPowMod(v, object->g, x, object->n);
        // A small v can take fewer than 32 bytes, so the bytes above its top are zeroed
        // beforehand.
        std::memset(verifier, 0, SRP_NUMBER_SIZE);
        ZBigToBinary(v, verifier, SRP_NUMBER_SIZE, nullptr);
        ok = 1;
    }
    SrpWipeExchange(&texts);
    return ok;
}
