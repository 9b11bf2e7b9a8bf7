// The signature check over an archive's bytes and its trailing block.
#include "base/signature.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/archive/archive_internal.h"
#include "base/archive_key.h"
#include "base/big_num.h"
#include "base/memory.h"
#include "platform/file.h"
#include "platform/win32/kernel_object.h"

namespace
{
// Bytes read per pass when an archive is hashed; the read loop's buffer has this size.
constexpr std::uint32_t kReadPiece = 65536;

// Returns 0 to 15, or -1 for any other character, which lets the caller refuse the whole number.
int sHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a signed char above 0x7F would give.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Big-endian hexadecimal to little-endian bytes; false when it does not fit or is no number.
bool sHexToBytes(const std::string& hex, std::uint8_t* out, std::uint32_t room, std::uint32_t* length)
{
    std::string digits = hex;
    // Testing before the padding below is enough: room * 2 is even, so an odd count that passes
    // still fits with one more digit.
    if (digits.empty() || digits.size() > room * 2)
        return false;
    // An odd count gets a leading zero so that digits pair up from the low end: "10001" becomes
    // "010001", three bytes.
    if (digits.size() % 2)
        digits.insert(digits.begin(), '0');
    std::uint32_t n = static_cast<std::uint32_t>(digits.size() / 2);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        int hi = sHexDigit(digits[2 * i]), lo = sHexDigit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // Filled from the back, so the last pair lands in out[0]: "0203" gives 03 02. A bad digit
        // further on leaves out partly written, but length is set only on success.
        out[n - 1 - i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    *length = n;
    return true;
}
} // namespace

bool ZSignatureParseKey(const char* text, ZSignatureKey* key)
{
    if (!text || !key)
        return false;
    // Zeroing everything leaves privateLength at 0 when the text has no private line, which is how
    // ZSignatureSignDigest knows a key that can't sign.
    std::memset(key, 0, sizeof *key);
    bool haveModulus = false, haveExponent = false;
    const char* p = text;
    while (*p)
    {
        const char* end = std::strchr(p, '\n');
        std::string line(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
        // Steps over the newline, or onto the terminating null after a last line without one,
        // which ends the loop.
        p = end ? end + 1 : p + line.size();
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // A line that isn't blank or a comment must have a name and a value; one without a space
        // rejects the whole key.
        std::size_t space = line.find(' ');
        if (space == std::string::npos)
            return false;
        std::string name = line.substr(0, space), value = line.substr(space + 1);
        // A bad modulus or exponent only clears its flag, so parsing goes on and a later line of
        // the same name decides. A bad private line fails at once, while a missing one is
        // accepted. Unknown names are skipped.
        if (name == "modulus")
            haveModulus = sHexToBytes(value, key->modulus, ZSIGNATURE_KEY_BYTES, &key->modulusLength);
        else if (name == "exponent")
            haveExponent = sHexToBytes(value, key->exponent, ZSIGNATURE_KEY_BYTES, &key->exponentLength);
        else if (name == "private" &&
                 !sHexToBytes(value, key->privateExponent, ZSIGNATURE_KEY_BYTES, &key->privateLength))
            return false;
    }
    return haveModulus && haveExponent;
}

// Parsed on the first call and kept for the life of the process; callers get a reference to the
// one shared key.
const ZSignatureKey& ZSignatureBuiltinKey()
{
    static const ZSignatureKey key = []
    {
        ZSignatureKey k;
        std::string text = std::string("modulus ") + MX_ARCHIVE_KEY_MODULUS_HEX + "\nexponent " +
                           MX_ARCHIVE_KEY_EXPONENT_HEX + "\n";
        // A zeroed key has modulusLength 0, which ZSignatureCreate refuses, so a check against it
        // ends as invalid.
        if (!ZSignatureParseKey(text.c_str(), &k))
            std::memset(&k, 0, sizeof k); // no usable key: nothing verifies
        return k;
    }();
    return key;
}

// On success the caller owns the context and must pass it to ZSignatureVerify, which frees it. The
// limit on keyLength keeps the mark and signature within the tail array. ZMEM_ZERO matters:
// tailFill has to start at 0.
BOOL ZSignatureCreate(ZSignatureContext** context, std::uint32_t keyLength, std::uint32_t exponentLength)
{
    if (!context || keyLength == 0 || keyLength > ZSIGNATURE_KEY_BYTES)
        return FALSE;
    auto* c = static_cast<ZSignatureContext*>(ZALLOC(sizeof(ZSignatureContext), ZMEM_ZERO));
    if (!c)
        return FALSE;
    c->keyLength = keyLength;
    c->exponentLength = exponentLength;
    ZSha1Init(&c->sha1);
    *context = c;
    return TRUE;
}

// Four bytes of mark plus a signature as long as the modulus: 260 for a 256-byte key.
std::uint32_t ZSignatureTailLength(const ZSignatureContext* context) { return context->keyLength + 4; }

// The stream's end isn't known in advance, so the newest keyLength + 4 bytes are always held back
// in tail and only older ones are hashed. After the last call, tail holds the mark and signature,
// and the hash covers exactly what came before them.
void ZSignatureUpdate(ZSignatureContext* c, const void* data, std::uint32_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t tail = ZSignatureTailLength(c);
    if (length < tail)
    {
        // The oldest bytes that no longer fit leave the tail into the hash.
        std::uint32_t keep = tail - length;
        // With a 260-byte tail already full and 100 new bytes, keep is 160: the oldest 100 are
        // hashed, 160 move to the front and the new 100 refill it to 260. While there is still
        // room, nothing leaves.
        if (c->tailFill > keep)
        {
            std::uint32_t leave = c->tailFill - keep;
            ZSha1Update(&c->sha1, c->tail, leave);
            std::memmove(c->tail, c->tail + leave, keep);
            c->tailFill = keep;
        }
        std::memcpy(c->tail + c->tailFill, bytes, length);
        c->tailFill += length;
        return;
    }
    // The piece alone can fill the tail, so all held bytes go to the hash first, being older, then
    // the front of the piece. Of 65536 bytes with a 260-byte tail, 65276 are hashed and 260 kept.
    ZSha1Update(&c->sha1, c->tail, c->tailFill);
    ZSha1Update(&c->sha1, bytes, length - tail);
    std::memcpy(c->tail, bytes + length - tail, tail);
    c->tailFill = tail;
}

// Little-endian, so the 0x0B at the end is the most significant byte. For 256 bytes: digest in 0
// to 19, 0xBB in 20 to 254, 0x0B in 255. The digest is copied last and would cover the 0x0B at 20
// bytes or fewer.
void ZSignatureExpectedBlock(const std::uint8_t digest[ZSHA1_DIGEST_SIZE], std::uint8_t* block,
                             std::uint32_t length)
{
    std::memset(block, 0xBB, length);
    block[length - 1] = 0x0B;
    std::memcpy(block, digest, ZSHA1_DIGEST_SIZE < length ? ZSHA1_DIGEST_SIZE : length);
}

BOOL ZSignatureVerify(ZSignatureContext* c, const std::uint8_t* modulus, const std::uint8_t* exponent)
{
    if (!c)
        return FALSE;
    std::uint32_t n = c->keyLength;
    bool valid = false;
    // A stream shorter than the tail never fills it and fails here. The lower bound of 21 bytes
    // keeps the closing 0x0B clear of the digest.
    if (c->tailFill == n + 4 && std::memcmp(c->tail, ZSIGNATURE_MARK, 4) == 0 && n >= ZSHA1_DIGEST_SIZE + 1)
    {
        std::uint8_t digest[ZSHA1_DIGEST_SIZE];
        ZSha1Final(&c->sha1, digest);
        std::uint8_t expected[ZSIGNATURE_KEY_BYTES];
        ZSignatureExpectedBlock(digest, expected, n);
        ZBigNum *s, *m, *e, *r;
        ZBigNew(&s);
        ZBigNew(&m);
        ZBigNew(&e);
        ZBigNew(&r);
        ZBigFromBinary(s, c->tail + 4, n);
        ZBigFromBinary(m, modulus, n);
        ZBigFromBinary(e, exponent, c->exponentLength);
        // A signature at or above the modulus is no signature of this key.
        if (ZBigCompare(s, m) < 0)
        {
            // Raising the signature to the public exponent undoes ZSignatureSignDigest, so a
            // genuine one gives back the expected block, compared over all n bytes.
            ZBigPowMod(r, s, e, m);
            std::uint8_t got[ZSIGNATURE_KEY_BYTES] = {};
            std::uint32_t count = 0;
            ZBigToBinary(r, got, n, &count);
            std::memset(got + count, 0, n - count);
            valid = std::memcmp(got, expected, n) == 0;
        }
        ZBigDel(s);
        ZBigDel(m);
        ZBigDel(e);
        ZBigDel(r);
    }
    ZFREE(c);
    return valid ? TRUE : FALSE;
}

// Either output may be null when the caller doesn't need it.
BOOL ZFileGetArchiveExtent(HZARCHIVE archive, DWORD* start, DWORD* size)
{
    if (!archive)
        return FALSE;
    if (start)
        *start = archive->archiveStart;
    if (size)
        *size = archive->header.archiveSize;
    return TRUE;
}

BOOL ZFileAuthenticateArchiveEx(HZARCHIVE archive, int* result, const std::uint8_t* modulus,
                                std::uint32_t modulusLength, const std::uint8_t* exponent,
                                std::uint32_t exponentLength)
{
    if (result)
        *result = 0;
    // Only when both pointers are null is the built-in key used; a single null is reported as
    // invalid below.
    if (!modulus && !exponent)
    {
        const ZSignatureKey& key = ZSignatureBuiltinKey();
        modulus = key.modulus;
        modulusLength = key.modulusLength;
        exponent = key.exponent;
        exponentLength = key.exponentLength;
    }
    ZSignatureContext* context = nullptr;
    // ZSignatureCreate comes last so that a failed earlier test leaves no context to free.
    if (!archive || !modulus || !exponent || !ZSignatureCreate(&context, modulusLength, exponentLength))
    {
        if (result)
            *result = ZSIGNATURE_RESULT_INVALID;
        return FALSE;
    }
    {
        // Held across the seek and all reads, which depend on the file position of archive->os;
        // the inner block ends before the big-number arithmetic.
        ZFileLock lock;
        auto* buffer = static_cast<std::uint8_t*>(ZALLOC(kReadPiece, 0));
        LONG high = 0;
        DWORD saved = SetFilePointer(archive->os, 0, &high, FILE_CURRENT);
        // The signature block lies behind the archive's own size: 1000 bytes with a 256-byte key
        // means reading 1260. The sum is 64-bit so it can't wrap.
        std::uint64_t left = std::uint64_t(archive->header.archiveSize) + ZSignatureTailLength(context);
        bool clean = buffer && SetFilePointer(archive->os, static_cast<LONG>(archive->archiveStart), nullptr,
                                              FILE_BEGIN) != INVALID_SET_FILE_POINTER;
        while (clean && left > 0)
        {
            DWORD want = left < kReadPiece ? static_cast<DWORD>(left) : kReadPiece;
            DWORD got = 0;
            // A short read, as when the file ends before the signature does, stops the loop.
            if (!ReadFile(archive->os, buffer, want, &got, nullptr) || got != want)
                clean = false;
            if (got)
                ZSignatureUpdate(context, buffer, got);
            left -= got;
        }
        if (clean)
            SetFilePointer(archive->os, static_cast<LONG>(saved), &high, FILE_BEGIN);
        ZFREE(buffer);
    }
    // Runs even when reading failed, because it also frees the context; with nothing fed, the tail
    // is empty and the answer is FALSE.
    BOOL valid = ZSignatureVerify(context, modulus, exponent);
    if (result)
        *result = valid ? ZSIGNATURE_RESULT_VALID : ZSIGNATURE_RESULT_INVALID;
    return valid;
}

BOOL ZFileAuthenticateArchive(HZARCHIVE archive, int* result)
{
    int code = 0;
    BOOL valid = ZFileAuthenticateArchiveEx(archive, &code, nullptr, 0, nullptr, 0);
    if (result)
        *result = code;
    // Every cause of failure, a null archive included, gives the same last error.
    if (!valid)
        SetLastError(ERROR_INVALID_SIGNATURE);
    return valid;
}

// Signs the same block that ZSignatureVerify rebuilds, by raising it to the private exponent. The
// signature buffer must have room for key.modulusLength bytes; the mark that precedes it in a file
// is not written here.
bool ZSignatureSignDigest(const std::uint8_t digest[ZSHA1_DIGEST_SIZE], const ZSignatureKey& key,
                          std::uint8_t* signature)
{
    const std::uint32_t n = key.modulusLength;
    if (key.privateLength == 0 || n == 0 || n > ZSIGNATURE_KEY_BYTES)
        return false;
    std::uint8_t block[ZSIGNATURE_KEY_BYTES];
    ZSignatureExpectedBlock(digest, block, n);
    ZBigNum *m, *d, *mod, *s;
    ZBigNew(&m);
    ZBigNew(&d);
    ZBigNew(&mod);
    ZBigNew(&s);
    ZBigFromBinary(m, block, n);
    ZBigFromBinary(d, key.privateExponent, key.privateLength);
    ZBigFromBinary(mod, key.modulus, n);
    ZBigPowMod(s, m, d, mod);
    std::uint32_t count = 0;
    ZBigToBinary(s, signature, n, &count);
    // The result may need fewer than n bytes; the rest are its high end and must be zero, since
    // the signature is read back at full length.
    std::memset(signature + count, 0, n - count);
    ZBigDel(m);
    ZBigDel(d);
    ZBigDel(mod);
    ZBigDel(s);
    return true;
}
