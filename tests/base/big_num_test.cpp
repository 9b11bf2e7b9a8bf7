// Big numbers: the byte forms and the corner cases by hand, and every
// operation against Python's integers on thousands of random cases.
#include "base/big_num.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

struct Num
{
    ZBigNum* n = nullptr;
    Num() { ZBigNew(&n); }
    explicit Num(const Bytes& b) : Num() { ZBigFromBinary(n, b.data(), static_cast<std::uint32_t>(b.size())); }
    explicit Num(std::uint32_t v) : Num() { ZBigFromUnsigned(n, v); }
    ~Num() { ZBigDel(n); }
    Num(const Num&) = delete;
    Num& operator=(const Num&) = delete;
    operator ZBigNum*() const { return n; }
};

Bytes sBytes(ZBigNum* n)
{
    Bytes out(4096 / 8 * 2 + 8);
    std::uint32_t count = 0xDEAD;
    ZBigToBinary(n, out.data(), static_cast<std::uint32_t>(out.size()), &count);
    out.resize(count);
    return out;
}

TEST(BigNum, ByteFormsKeepTheStoredDigitCount)
{
    Num five(Bytes{1, 0, 0, 0, 0});
    EXPECT_EQ(five.n->value.end - five.n->value.start, 2u);
    Num one(1u);
    EXPECT_EQ(ZBigCompare(five, one), 0);
    // A zero top digit gives no bytes; the digits below it give all four.
    EXPECT_EQ(sBytes(five), (Bytes{1, 0, 0, 0}));

    Num v(0x345u);
    EXPECT_EQ(sBytes(v), (Bytes{0x45, 0x03}));
    Num zero(0u);
    EXPECT_EQ(sBytes(zero), Bytes{});
    Num empty;
    EXPECT_EQ(sBytes(empty), Bytes{});

    // Only size bytes are written, and the count says how many.
    Num big(Bytes{1, 2, 3, 4, 5, 6});
    std::uint8_t out[3] = {};
    std::uint32_t count = 0;
    ZBigToBinary(big, out, 3, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(out[2], 3);
    ZBigToBinary(big, out, 3, nullptr);
}

TEST(BigNum, PowModCornerCases)
{
    Num base(Bytes{0x89, 0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x11});
    Num mod(Bytes{0x3B, 0x9A, 0xCA, 0x07, 0x55, 0x01});
    Num zeroExp(Bytes{0, 0, 0, 0, 0, 0, 0, 0});
    Num r;
    ZBigPowMod(r, base, zeroExp, mod);
    EXPECT_EQ(sBytes(r), Bytes{1});
    Num modOne(1u);
    ZBigPowMod(r, base, zeroExp, modOne);
    EXPECT_EQ(sBytes(r), Bytes{1});

    // An exponent of 2^32 is 32 squarings.
    Num twoTo32(Bytes{0, 0, 0, 0, 1});
    ZBigPowMod(r, base, twoTo32, mod);
    Num quotient, rest;
    ZBigDivMod(quotient, rest, base, mod);
    for (int i = 0; i < 32; ++i)
    {
        ZBigMul(rest, rest, rest);
        ZBigDivMod(quotient, rest, rest, mod);
    }
    EXPECT_EQ(ZBigCompare(r, rest), 0);

    // The result may be every operand at once.
    Num self(Bytes{7});
    ZBigPowMod(self, self, self, self);
    EXPECT_EQ(sBytes(self), Bytes{}); // 7^7 mod 7
}

TEST(BigNum, ResultMayBeAnOperand)
{
    Num a(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ZBigMul(a, a, a); // (2^64 - 1)^2 = 2^128 - 2^65 + 1
    EXPECT_EQ(sBytes(a), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    Num five(5u), five2(5u);
    ZBigSub(five, five, five2);
    EXPECT_EQ(sBytes(five), Bytes{});
    Num x(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    ZBigAdd(x, x, x);
    EXPECT_EQ(sBytes(x), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 1}));
    // Below b, the difference wraps over the digit count.
    Num small(1u), two(2u);
    ZBigSub(small, small, two);
    EXPECT_EQ(sBytes(small), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

// Random cases: digits biased toward 0 and all ones, so that carries and
// borrows run across every digit, and sizes from one digit to 4096 bits.
struct Rng
{
    std::uint64_t s;
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

Bytes sRandom(Rng& rng, std::uint32_t maxDigits)
{
    std::uint32_t digits =
        rng.below(4) == 0 ? rng.below(maxDigits + 1) : 1 + rng.below(rng.below(2) ? 4 : maxDigits);
    const std::uint32_t style = rng.below(6);
    Bytes b;
    for (std::uint32_t i = 0; i < digits; ++i)
    {
        std::uint32_t d = static_cast<std::uint32_t>(rng.next());
        if (style == 0 || (style == 1 && rng.below(3)))
            d = 0xFFFFFFFFu;
        else if (style == 2 && rng.below(3))
            d = 0;
        else if (style == 3 && rng.below(2))
            d = 1u << rng.below(32);
        else if (style == 4 && rng.below(4))
            d = 0xB504F333u + rng.below(16); // about 2^31.5: doubled cross products of a square just below 2^64
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(d >> (8 * k)));
    }
    // Some byte lengths not a multiple of 4, and some leading zero digits.
    if (!b.empty() && rng.below(4) == 0)
        b.resize(b.size() - 1 - rng.below(3));
    if (rng.below(8) == 0)
        b.resize(b.size() + 1 + rng.below(8), 0);
    return b;
}

bool sIsZero(const Bytes& b)
{
    for (auto c : b)
        if (c)
            return false;
    return true;
}

std::string sHex(const Bytes& b)
{
    if (b.empty())
        return "-";
    std::string s;
    char t[3];
    for (auto c : b)
    {
        std::snprintf(t, sizeof t, "%02x", c);
        s += t;
    }
    return s;
}

// Little-endian hex fields; "-" is no bytes. Results must be the minimal byte form.
constexpr const char* kOracle = R"PY(
import sys
def num(s): return 0 if s == '-' else int.from_bytes(bytes.fromhex(s), 'little')
def minimal(s, v):
    n = 0 if s == '-' else len(s) // 2
    return n == (v.bit_length() + 7) // 8
bad = 0
for lineno, line in enumerate(open(sys.argv[1]), 1):
    f = line.split()
    op, args, outs = f[0], [num(x) for x in f[1:-1]], f[-1].split('/')
    if op == 'cmp':
        want = [(args[0] > args[1]) - (args[0] < args[1])]
        got = [int(outs[0])]
        ok = want == got
    else:
        a = args
        if op == 'add': want = [a[0] + a[1]]
        elif op == 'sub': want = [a[0] - a[1]]
        elif op == 'mul': want = [a[0] * a[1]]
        elif op == 'sqr': want = [a[0] * a[0]]
        elif op == 'div': want = [a[0] // a[1], a[0] % a[1]]
        elif op == 'mulmod': want = [a[0] * a[1] % a[2]]
        elif op == 'powmod': want = [1 if a[1] == 0 else pow(a[0], a[1], a[2])]
        got = [num(x) for x in outs]
        ok = want == got and all(minimal(s, v) for s, v in zip(outs, want))
    if not ok:
        bad += 1
        if bad <= 5: print('line %d: %s want %s' % (lineno, line.strip()[:300], [hex(w) for w in want]))
print('checked %d cases, %d wrong' % (lineno, bad))
sys.exit(1 if bad else 0)
)PY";

TEST(BigNum, AgreesWithPythonIntegers)
{
    if (std::system("python3 -c 'pass' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed (scripts/deps.sh installs it)";
    TempDir dir;
    std::ofstream cases(dir.file("cases.txt"));
    Rng rng{0x5EED1234ull};
    constexpr std::uint32_t kMaxDigits = 4096 / 32;
    auto line = [&](const char* op, std::initializer_list<const Bytes*> in, const std::string& out)
    {
        cases << op;
        for (const Bytes* b : in)
            cases << ' ' << sHex(*b);
        cases << ' ' << out << '\n';
    };

    for (int i = 0; i < 3000; ++i)
    {
        Bytes a = sRandom(rng, kMaxDigits), b = sRandom(rng, kMaxDigits);
        Num x(a), y(b), r;
        ZBigAdd(r, x, y);
        line("add", {&a, &b}, sHex(sBytes(r)));
        line("cmp", {&a, &b}, std::to_string(ZBigCompare(x, y)));
        ZBigMul(r, x, y);
        line("mul", {&a, &b}, sHex(sBytes(r)));
        ZBigMul(r, x, x);
        line("sqr", {&a}, sHex(sBytes(r)));
        // a - b with a >= b, through the result being the first operand.
        ZBigAdd(r, x, y);
        Bytes sum = sBytes(r);
        ZBigSub(r, r, y);
        line("sub", {&sum, &b}, sHex(sBytes(r)));
        if (!sIsZero(b))
        {
            Num q, rest;
            ZBigDivMod(q, rest, x, y);
            line("div", {&a, &b}, sHex(sBytes(q)) + "/" + sHex(sBytes(rest)));
        }
    }
    // Divisions by divisors one or two digits shorter than the dividend, and
    // top divisor digits of all ones, where the quotient estimate is weakest.
    for (int i = 0; i < 2000; ++i)
    {
        Bytes b = sRandom(rng, kMaxDigits - 2);
        if (sIsZero(b))
            continue;
        if (i % 2)
            b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        Bytes a = b;
        for (std::uint32_t k = 0, extra = 1 + rng.below(8); k < extra; ++k)
            a.push_back(static_cast<std::uint8_t>(rng.next()));
        Num x(a), y(b), q, rest;
        ZBigDivMod(q, rest, x, y);
        line("div", {&a, &b}, sHex(sBytes(q)) + "/" + sHex(sBytes(rest)));
    }
    for (int i = 0; i < 2000; ++i)
    {
        Bytes a = sRandom(rng, kMaxDigits), b = sRandom(rng, kMaxDigits), m = sRandom(rng, kMaxDigits);
        if (sIsZero(m))
            continue;
        Num x(a), y(b), mod(m), r;
        ZBigMulMod(r, x, y, mod);
        line("mulmod", {&a, &b, &m}, sHex(sBytes(r)));
    }
    // Modular powers: any modulus size, exponents kept short except for a few
    // full-size cases, so that the test stays quick.
    for (int i = 0; i < 1500; ++i)
    {
        Bytes a = sRandom(rng, kMaxDigits), m = sRandom(rng, kMaxDigits);
        Bytes e = sRandom(rng, i < 1490 ? 3 : kMaxDigits);
        if (sIsZero(m))
            continue;
        Num x(a), ex(e), mod(m), r;
        ZBigPowMod(r, x, ex, mod);
        line("powmod", {&a, &e, &m}, sHex(sBytes(r)));
    }
    cases.close();

    const std::string script = dir.file("oracle.py");
    std::ofstream(script) << kOracle;
    const std::string command = "python3 " + script + " " + dir.file("cases.txt") + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe))
        report += buf;
    EXPECT_EQ(pclose(pipe), 0) << report;
    EXPECT_NE(report.find(", 0 wrong"), std::string::npos) << report;
}
} // namespace
