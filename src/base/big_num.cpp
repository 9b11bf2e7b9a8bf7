// Big unsigned numbers: schoolbook products, long division with a
// normalised divisor; modular powers come from OpenSSL.
#include "base/big_num.h"

#include <bit>
#include <cstring>
#include <utility>

#include <openssl/bn.h>

#include "base/memory.h"
#include "platform/fatal.h"

namespace
{
constexpr std::uint64_t kDigitBase = 1ull << 32;
// Until a run has chosen its growth step, large runs take this one and keep it.
constexpr std::uint32_t kLargeGrowStep = 64;

std::uint32_t sLen(const ZBigDigits& run) { return run.end - run.start; }
const std::uint32_t* sAt(const ZBigDigits& run) { return run.digits + run.start; }

std::uint32_t sTrim(const std::uint32_t* digits, std::uint32_t len)
{
    while (len && digits[len - 1] == 0)
        --len;
    return len;
}

// Room for count digits from index 0. Old digits are kept (the block may move).
void sReserve(ZBigDigits& run, std::uint32_t count)
{
    if (count <= run.capacity)
        return;
    std::uint32_t step = run.growStep;
    if (step == 0)
    {
        if (count > kLargeGrowStep - 1)
            step = run.growStep = kLargeGrowStep;
        else
            step = std::bit_floor(count);
    }
    // Numbers here are far below 2^32 digits; a larger request is our own bug.
    MX_CHECK(count <= (0xFFFFFFFFu / 4) - step);
    std::uint32_t capacity = (count + step - 1) / step * step;
    run.digits = static_cast<std::uint32_t*>(ZREALLOC(run.digits, capacity * 4ull, 0));
    run.capacity = capacity;
}

// Makes the run count digits long from index 0; the digits' values are left as they are.
std::uint32_t* sResize(ZBigDigits& run, std::uint32_t count)
{
    if (run.start)
    {
        std::memmove(run.digits, run.digits + run.start, std::size_t{sLen(run)} * 4);
        run.end -= run.start;
        run.start = 0;
    }
    sReserve(run, count);
    run.end = count;
    return run.digits;
}

void sSetTrimmed(ZBigDigits& run) { run.end = run.start + sTrim(sAt(run), sLen(run)); }

// A scratch run of the record, given back when the scope ends; the scratch
// runs are a stack, so they must be given back in reverse order.
class ScratchRun
{
  public:
    explicit ScratchRun(ZBigNum* owner) : owner_(owner)
    {
        MX_CHECK(owner->nextScratch < ZBIG_SCRATCH_COUNT);
        run_ = &owner->scratch[owner->nextScratch++];
        run_->start = 0;
        run_->end = 0;
    }
    ~ScratchRun() { --owner_->nextScratch; }
    ScratchRun(const ScratchRun&) = delete;
    ScratchRun& operator=(const ScratchRun&) = delete;
    ZBigDigits& operator*() { return *run_; }
    ZBigDigits* operator->() { return run_; }

  private:
    ZBigNum* owner_;
    ZBigDigits* run_;
};

// A view of a number's digits without its leading zeros.
struct Digits
{
    const std::uint32_t* at;
    std::uint32_t len;
};
Digits sView(const ZBigDigits& run) { return {sAt(run), sTrim(sAt(run), sLen(run))}; }

void sCopy(ZBigDigits& run, Digits from)
{
    std::uint32_t* to = sResize(run, from.len);
    if (from.len)
        std::memcpy(to, from.at, std::size_t{from.len} * 4);
}

// memset that accepts an empty run, whose digits may be null.
void sZero(std::uint32_t* digits, std::size_t count)
{
    if (count)
        std::memset(digits, 0, count * 4);
}

int sCompareRaw(const std::uint32_t* a, std::uint32_t la, const std::uint32_t* b, std::uint32_t lb)
{
    la = sTrim(a, la);
    lb = sTrim(b, lb);
    if (la != lb)
        return la < lb ? -1 : 1;
    for (std::uint32_t i = la; i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// out[0, n) = a - b over n digits (b has lb <= n digits); returns the borrow.
std::uint32_t sSubInPlace(std::uint32_t* a, std::uint32_t n, const std::uint32_t* b, std::uint32_t lb)
{
    std::uint64_t borrow = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        std::uint64_t d = std::uint64_t{a[i]} - (i < lb ? b[i] : 0) - borrow;
        a[i] = static_cast<std::uint32_t>(d);
        borrow = (d >> 32) & 1;
    }
    return static_cast<std::uint32_t>(borrow);
}

// out = a x b; out must not overlap a or b.
void sMulRaw(std::uint32_t* out, const std::uint32_t* a, std::uint32_t la, const std::uint32_t* b,
             std::uint32_t lb)
{
    sZero(out, std::size_t{la} + lb);
    for (std::uint32_t i = 0; i < la; ++i)
    {
        std::uint64_t carry = 0;
        const std::uint64_t ai = a[i];
        for (std::uint32_t j = 0; j < lb; ++j)
        {
            std::uint64_t t = ai * b[j] + out[i + j] + carry;
            out[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        out[i + lb] = static_cast<std::uint32_t>(carry);
    }
}

// out = a x a, each cross product added twice in one pass; out must not overlap a.
void sSquareRaw(std::uint32_t* out, const std::uint32_t* a, std::uint32_t la)
{
    sZero(out, std::size_t{la} * 2);
    for (std::uint32_t i = 0; i < la; ++i)
    {
        const std::uint64_t ai = a[i];
        // The square term, then 2 x a[i] x a[j] for j > i; the doubled product
        // needs 65 bits, so its top bit travels in a separate carry.
        std::uint64_t t = ai * ai + out[2 * i];
        out[2 * i] = static_cast<std::uint32_t>(t);
        std::uint64_t carry = t >> 32;
        std::uint32_t k = 2 * i + 1;
        for (std::uint32_t j = i + 1; j < la; ++j, ++k)
        {
            std::uint64_t p = ai * a[j];
            std::uint64_t high = p >> 63;
            p <<= 1;
            std::uint64_t s = p + out[k];
            high += s < p;
            s += carry;
            high += s < carry;
            out[k] = static_cast<std::uint32_t>(s);
            carry = (s >> 32) | (high << 32);
        }
        while (carry)
        {
            std::uint64_t s = std::uint64_t{out[k]} + (carry & 0xFFFFFFFFu);
            out[k] = static_cast<std::uint32_t>(s);
            carry = (carry >> 32) + (s >> 32);
            ++k;
        }
    }
}

// quotient (when asked) and remainder of a / b, both without leading zero
// digits. The outputs are runs of pool and must not hold a's or b's digits.
void sDivMod(ZBigNum* pool, ZBigDigits* quotient, ZBigDigits* remainder, Digits a, Digits b)
{
    MX_CHECK(b.len != 0);
    if (a.len < b.len)
    {
        if (quotient)
            sResize(*quotient, 0);
        sCopy(*remainder, a);
        return;
    }
    if (b.len == 1)
    {
        std::uint32_t* q = quotient ? sResize(*quotient, a.len) : nullptr;
        std::uint64_t rest = 0;
        for (std::uint32_t i = a.len; i-- > 0;)
        {
            std::uint64_t cur = (rest << 32) | a.at[i];
            if (q)
                q[i] = static_cast<std::uint32_t>(cur / b.at[0]);
            rest = cur % b.at[0];
        }
        if (quotient)
            sSetTrimmed(*quotient);
        sResize(*remainder, 1)[0] = static_cast<std::uint32_t>(rest);
        sSetTrimmed(*remainder);
        return;
    }

    // Shift both so that the divisor's top bit is set; the estimates below are then never more than a few short.
    const int shift = std::countl_zero(b.at[b.len - 1]);
    ScratchRun an(pool);
    ScratchRun bn(pool);
    std::uint32_t* x = sResize(*an, a.len + 1);
    std::uint32_t* d = sResize(*bn, b.len);
    auto shiftLeft = [shift](std::uint32_t* out, const std::uint32_t* in, std::uint32_t len)
    {
        std::uint32_t carry = 0;
        for (std::uint32_t i = 0; i < len; ++i)
        {
            out[i] = shift ? (in[i] << shift) | carry : in[i];
            carry = shift ? in[i] >> (32 - shift) : 0;
        }
        return carry;
    };
    x[a.len] = shiftLeft(x, a.at, a.len);
    shiftLeft(d, b.at, b.len);

    const std::uint32_t m = b.len;
    const std::uint32_t top = d[m - 1];
    const std::uint32_t qlen = a.len - m + 1;
    std::uint32_t* q = quotient ? sResize(*quotient, qlen) : nullptr;
    for (std::uint32_t j = qlen; j-- > 0;)
    {
        std::uint32_t* window = x + j; // m + 1 digits
        std::uint64_t estimate =
            top == 0xFFFFFFFFu ? window[m] : ((std::uint64_t{window[m]} << 32) | window[m - 1]) / (top + 1ull);
        if (estimate)
        {
            // window -= estimate x divisor
            std::uint64_t carry = 0, borrow = 0;
            for (std::uint32_t i = 0; i <= m; ++i)
            {
                std::uint64_t p = (i < m ? estimate * d[i] : 0) + carry;
                carry = p >> 32;
                std::uint64_t t = std::uint64_t{window[i]} - static_cast<std::uint32_t>(p) - borrow;
                window[i] = static_cast<std::uint32_t>(t);
                borrow = (t >> 32) & 1;
            }
            MX_CHECK(borrow == 0 && carry == 0);
        }
        while (sCompareRaw(window, m + 1, d, m) >= 0)
        {
            sSubInPlace(window, m + 1, d, m);
            ++estimate;
        }
        MX_CHECK(estimate < kDigitBase);
        if (q)
            q[j] = static_cast<std::uint32_t>(estimate);
    }
    if (quotient)
        sSetTrimmed(*quotient);

    std::uint32_t* r = sResize(*remainder, m);
    for (std::uint32_t i = 0; i < m; ++i)
        r[i] = shift ? (x[i] >> shift) | (i + 1 < m ? x[i + 1] << (32 - shift) : 0) : x[i];
    sSetTrimmed(*remainder);
}

// out = x x y mod m, through a scratch run of pool; out is a run of pool and may be x or y.
void sMulMod(ZBigNum* pool, ZBigDigits& out, Digits x, Digits y, Digits m)
{
    ScratchRun product(pool);
    if (x.at == y.at && x.len == y.len)
        sSquareRaw(sResize(*product, x.len * 2), x.at, x.len);
    else
        sMulRaw(sResize(*product, x.len + y.len), x.at, x.len, y.at, y.len);
    ScratchRun rest(pool);
    sDivMod(pool, nullptr, &*rest, sView(*product), m);
    std::swap(out, *rest);
}

void sSetOne(ZBigDigits& run) { sResize(run, 1)[0] = 1; }

} // namespace

void ZBigNew(ZBigNum** out)
{
    MX_CHECK(out != nullptr);
    *out = static_cast<ZBigNum*>(ZALLOC(sizeof(ZBigNum), ZMEM_ZERO));
}

void ZBigDel(ZBigNum* number)
{
    if (!number)
        return;
    if (number->output.bytes)
        ZFREE(number->output.bytes);
    for (ZBigDigits& run : number->scratch)
        if (run.digits)
            ZFREE(run.digits);
    if (number->value.digits)
        ZFREE(number->value.digits);
    ZFREE(number);
}

void ZBigFromUnsigned(ZBigNum* number, std::uint32_t value)
{
    MX_CHECK(number != nullptr);
    sResize(number->value, 1)[0] = value;
}

void ZBigFromBinary(ZBigNum* number, const std::uint8_t* bytes, std::uint32_t length)
{
    MX_CHECK(number != nullptr && (bytes != nullptr || length == 0));
    const std::uint32_t count = length / 4 + (length % 4 != 0);
    std::uint32_t* digits = sResize(number->value, count);
    sZero(digits, count);
    for (std::uint32_t i = 0; i < length; ++i)
        digits[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
}

void ZBigToBinary(ZBigNum* number, std::uint8_t* bytes, std::uint32_t size, std::uint32_t* count)
{
    MX_CHECK(number != nullptr && (bytes != nullptr || size == 0));
    const std::uint32_t len = sLen(number->value);
    const std::uint32_t* digits = sAt(number->value);
    std::uint32_t total = 0;
    if (len)
    {
        std::uint32_t top = digits[len - 1];
        total = (len - 1) * 4 + (top ? (32 - std::countl_zero(top) + 7) / 8 : 0);
    }

    ZBigBytes& out = number->output;
    if (total > out.capacity)
    {
        if (out.growStep == 0)
            out.growStep = kLargeGrowStep * 4;
        std::uint32_t capacity = (total + out.growStep - 1) / out.growStep * out.growStep;
        out.bytes = static_cast<std::uint8_t*>(ZREALLOC(out.bytes, capacity, 0));
        out.capacity = capacity;
    }
    for (std::uint32_t i = 0; i < total; ++i)
        out.bytes[i] = static_cast<std::uint8_t>(digits[i / 4] >> (8 * (i % 4)));
    out.count = total;

    const std::uint32_t written = total < size ? total : size;
    if (written)
        std::memcpy(bytes, out.bytes, written);
    if (count)
        *count = written;
}

int ZBigCompare(const ZBigNum* a, const ZBigNum* b)
{
    MX_CHECK(a != nullptr && b != nullptr);
    return sCompareRaw(sAt(a->value), sLen(a->value), sAt(b->value), sLen(b->value));
}

void ZBigAdd(ZBigNum* result, const ZBigNum* a, const ZBigNum* b)
{
    MX_CHECK(result && a && b);
    Digits x = sView(a->value), y = sView(b->value);
    if (x.len < y.len)
        std::swap(x, y);
    ScratchRun sum(result);
    std::uint32_t* out = sResize(*sum, x.len + 1);
    std::uint64_t carry = 0;
    for (std::uint32_t i = 0; i < x.len; ++i)
    {
        std::uint64_t t = std::uint64_t{x.at[i]} + (i < y.len ? y.at[i] : 0) + carry;
        out[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    out[x.len] = static_cast<std::uint32_t>(carry);
    sSetTrimmed(*sum);
    std::swap(result->value, *sum);
}

void ZBigSub(ZBigNum* result, const ZBigNum* a, const ZBigNum* b)
{
    MX_CHECK(result && a && b);
    Digits x = sView(a->value), y = sView(b->value);
    const std::uint32_t n = x.len > y.len ? x.len : y.len;
    ScratchRun diff(result);
    std::uint32_t* out = sResize(*diff, n);
    sZero(out, n);
    for (std::uint32_t i = 0; i < x.len; ++i)
        out[i] = x.at[i];
    sSubInPlace(out, n, y.at, y.len);
    sSetTrimmed(*diff);
    std::swap(result->value, *diff);
}

void ZBigMul(ZBigNum* result, const ZBigNum* a, const ZBigNum* b)
{
    MX_CHECK(result && a && b);
    Digits x = sView(a->value), y = sView(b->value);
    ScratchRun product(result);
    if (a == b)
        sSquareRaw(sResize(*product, x.len * 2), x.at, x.len);
    else
        sMulRaw(sResize(*product, x.len + y.len), x.at, x.len, y.at, y.len);
    sSetTrimmed(*product);
    std::swap(result->value, *product);
}

void ZBigMulMod(ZBigNum* result, const ZBigNum* a, const ZBigNum* b, const ZBigNum* modulus)
{
    MX_CHECK(result && a && b && modulus);
    Digits m = sView(modulus->value);
    MX_CHECK(m.len != 0);
    ScratchRun out(result);
    sMulMod(result, *out, sView(a->value), sView(b->value), m);
    std::swap(result->value, *out);
}

void ZBigDivMod(ZBigNum* quotient, ZBigNum* remainder, const ZBigNum* dividend, const ZBigNum* divisor)
{
    MX_CHECK(quotient && remainder && quotient != remainder && dividend && divisor);
    ScratchRun q(quotient);
    ScratchRun r(quotient);
    sDivMod(quotient, &*q, &*r, sView(dividend->value), sView(divisor->value));
    std::swap(quotient->value, *q);
    // The remainder's digits move over to its own record.
    sCopy(remainder->value, sView(*r));
}

// Modular powers go through OpenSSL's Montgomery code; the digits are little-endian
// in memory, so they convert as one run of bytes each way.
void ZBigPowMod(ZBigNum* result, const ZBigNum* base, const ZBigNum* exponent, const ZBigNum* modulus)
{
    static_assert(std::endian::native == std::endian::little);
    MX_CHECK(result && base && exponent && modulus);
    const Digits m = sView(modulus->value);
    MX_CHECK(m.len != 0);
    const Digits b = sView(base->value), e = sView(exponent->value);
    ScratchRun acc(result);
    if (e.len == 0)
    {
        sSetOne(*acc);
        std::swap(result->value, *acc);
        return;
    }
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* bb = BN_lebin2bn(reinterpret_cast<const unsigned char*>(b.at), static_cast<int>(b.len * 4), nullptr);
    BIGNUM* be = BN_lebin2bn(reinterpret_cast<const unsigned char*>(e.at), static_cast<int>(e.len * 4), nullptr);
    BIGNUM* bm = BN_lebin2bn(reinterpret_cast<const unsigned char*>(m.at), static_cast<int>(m.len * 4), nullptr);
    BIGNUM* br = BN_new();
    // Only a failed allocation makes these fail.
    MX_CHECK(ctx && bb && be && bm && br);
    MX_CHECK(BN_mod_exp(br, bb, be, bm, ctx) == 1);
    std::uint32_t* out = sResize(*acc, m.len);
    MX_CHECK(BN_bn2lebinpad(br, reinterpret_cast<unsigned char*>(out), static_cast<int>(m.len * 4)) ==
             static_cast<int>(m.len * 4));
    BN_free(br);
    BN_free(bm);
    BN_free(be);
    BN_free(bb);
    BN_CTX_free(ctx);
    sSetTrimmed(*acc);
    std::swap(result->value, *acc);
}
