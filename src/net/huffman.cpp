// Canonical Huffman packet code: building, compressing, decompressing.
// All tables are static; building allocates nothing.
#include "net/huffman.h"

#include <cstring>

namespace
{
// Row = high nibble of the byte value, column = low nibble.
constexpr std::uint8_t kDefaultLengths[HUFFMAN_SYMBOLS] = {
    1,  4,  6,  7,  7,  6,  7,  7,  7,  8,  7,  8,  8,  7,  9,  8,  // 0_
    8,  8,  7,  6,  6,  7,  8,  8,  8,  9,  9,  10, 10, 8,  7,  8,  // 1_
    8,  10, 10, 10, 10, 9,  10, 10, 9,  10, 10, 10, 10, 10, 10, 11, // 2_
    9,  9,  10, 10, 10, 10, 10, 10, 10, 10, 10, 9,  10, 10, 10, 10, // 3_
    9,  10, 10, 9,  10, 9,  10, 10, 10, 10, 10, 10, 9,  9,  10, 11, // 4_
    9,  8,  9,  10, 11, 9,  9,  10, 9,  10, 10, 10, 11, 10, 10, 10, // 5_
    10, 10, 9,  9,  9,  10, 10, 7,  7,  7,  10, 9,  8,  7,  10, 10, // 6_
    10, 11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 10, 10, 10, 10, // 7_
    7,  10, 10, 10, 11, 11, 11, 11, 11, 10, 10, 11, 11, 11, 11, 10, // 8_
    9,  11, 11, 10, 11, 9,  9,  9,  10, 11, 11, 11, 11, 11, 11, 11, // 9_
    10, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, // A_
    10, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11, // B_
    10, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11, // C_
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, // D_
    10, 11, 10, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11, // E_
    10, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 6,  // F_
};

constexpr int kFastBits = 12;

struct HuffmanState
{
    std::uint8_t lengths[HUFFMAN_SYMBOLS];
    std::uint8_t codes[HUFFMAN_SYMBOLS];
    std::uint16_t lookup[256]; // offsets into the pool
    std::uint8_t pool[HUFFMAN_POOL_SIZE];
    // Symbol and length of every code of up to kFastBits bits, by the next kFastBits
    // bits of input; 0 sends a longer code to the two-level tables.
    std::uint16_t fast[1u << kFastBits];
    bool built;
};
HuffmanState sHuffmanState;

struct Built
{
    std::uint8_t codes[HUFFMAN_SYMBOLS];
    std::uint16_t lookup[256];
    std::uint8_t pool[HUFFMAN_POOL_SIZE];
};

// Builds into `out`; false when the lengths are not a complete code or the tables would not fit.
bool sBuild(const std::uint8_t* lengths, Built* out)
{
    int count[HUFFMAN_MAX_LENGTH + 1] = {};
    std::uint64_t kraft = 0; // sum of 2^(15 - length)
    for (int v = 0; v < HUFFMAN_SYMBOLS; ++v)
    {
        if (lengths[v] == 0 || lengths[v] > HUFFMAN_MAX_LENGTH)
            return false;
        ++count[lengths[v]];
        kraft += std::uint64_t(1) << (HUFFMAN_MAX_LENGTH - lengths[v]);
    }
    // Only a complete prefix code decodes every bit pattern; anything else could make both
    // ends disagree on where symbols end.
    if (kraft != (std::uint64_t(1) << HUFFMAN_MAX_LENGTH))
        return false;

    // Sort longest first; equal lengths keep increasing byte value.
    int offset[HUFFMAN_MAX_LENGTH + 2] = {};
    for (int len = HUFFMAN_MAX_LENGTH; len >= 1; --len)
        offset[len - 1] = offset[len] + count[len];
    std::uint8_t sorted[HUFFMAN_SYMBOLS];
    int next[HUFFMAN_MAX_LENGTH + 1];
    for (int len = 1; len <= HUFFMAN_MAX_LENGTH; ++len)
        next[len] = offset[len];
    for (int v = 0; v < HUFFMAN_SYMBOLS; ++v)
        sorted[next[lengths[v]]++] = static_cast<std::uint8_t>(v);

    unsigned code = 0;
    for (int i = 0; i < HUFFMAN_SYMBOLS; ++i)
    {
        int v = sorted[i];
        if (i > 0)
            code = (code + 1) >> (lengths[sorted[i - 1]] - lengths[v]);
        if (code > 0xFF)
            return false;
        out->codes[v] = static_cast<std::uint8_t>(code);
    }

    std::size_t used = 0;
    bool filled[256] = {};
    for (int i = HUFFMAN_SYMBOLS - 1; i >= 0; --i)
    {
        int v = sorted[i];
        int len = lengths[v];
        unsigned c = out->codes[v];
        if (len <= 8)
        {
            if (used + 2 > HUFFMAN_POOL_SIZE)
                return false;
            out->pool[used] = 0;
            out->pool[used + 1] = static_cast<std::uint8_t>(v);
            unsigned first = c << (8 - len);
            for (unsigned e = first; e < first + (1u << (8 - len)); ++e)
            {
                out->lookup[e] = static_cast<std::uint16_t>(used);
                filled[e] = true;
            }
            used += 2;
            continue;
        }
        if ((c & ((1u << (len - 8)) - 1)) != 0)
            continue; // covered by its group's sub-table
        int k = len - 8;
        if (k > 7)
            return false; // a sub-table holds at most 7 extra bits
        unsigned prefix = c >> k;
        std::size_t size = 1 + (std::size_t(1) << k);
        if (used + size > HUFFMAN_POOL_SIZE || prefix > 0xFF)
            return false;
        out->pool[used] = static_cast<std::uint8_t>(k);
        std::size_t slot = 0;
        for (int j = i; j < HUFFMAN_SYMBOLS && slot < (std::size_t(1) << k); ++j)
        {
            int w = sorted[j];
            if (lengths[w] <= 8 || (unsigned(out->codes[w]) >> (lengths[w] - 8)) != prefix)
                break;
            std::size_t span = std::size_t(1) << (len - lengths[w]);
            for (std::size_t s = 0; s < span && slot < (std::size_t(1) << k); ++s)
                out->pool[used + 1 + slot++] = static_cast<std::uint8_t>(w);
        }
        if (slot != (std::size_t(1) << k))
            return false;
        out->lookup[prefix] = static_cast<std::uint16_t>(used);
        filled[prefix] = true;
        used += size;
    }
    for (bool f : filled)
        if (!f)
            return false;
    return true;
}
} // namespace

namespace
{
// The symbol whose code starts the 16 bits of `peek` (most significant first).
std::uint8_t sLookup(std::uint16_t peek)
{
    const std::uint8_t* entry = &sHuffmanState.pool[sHuffmanState.lookup[peek >> 8]];
    const int k = entry[0];
    return entry[1 + (k ? (peek >> (8 - k)) & ((1u << k) - 1) : 0)];
}
} // namespace

int HuffmanBuildTree(const std::uint8_t lengths[HUFFMAN_SYMBOLS])
{
    Built built;
    if (!sBuild(lengths, &built))
        return 0;
    std::memcpy(sHuffmanState.lengths, lengths, HUFFMAN_SYMBOLS);
    std::memcpy(sHuffmanState.codes, built.codes, sizeof built.codes);
    std::memcpy(sHuffmanState.lookup, built.lookup, sizeof built.lookup);
    std::memcpy(sHuffmanState.pool, built.pool, sizeof built.pool);
    for (unsigned i = 0; i < (1u << kFastBits); ++i)
    {
        const std::uint8_t value = sLookup(std::uint16_t(i << (16 - kFastBits)));
        const int len = lengths[value];
        sHuffmanState.fast[i] = len <= kFastBits ? std::uint16_t(len << 8 | value) : 0;
    }
    sHuffmanState.built = true;
    return 1;
}

void HuffmanInit() { HuffmanBuildTree(kDefaultLengths); }

namespace
{
void sEnsureBuilt()
{
    if (!sHuffmanState.built)
        HuffmanInit();
}
} // namespace

std::size_t HuffmanCompress(std::uint8_t* output, std::size_t outputSize, const std::uint8_t* input,
                            std::size_t inputLength)
{
    sEnsureBuilt();
    if (inputLength == 0)
        return 0;
    std::size_t written = 0;
    std::uint32_t bits = 0; // pending bits, right-aligned
    int pending = 0;
    for (std::size_t i = 0; i < inputLength; ++i)
    {
        int len = sHuffmanState.lengths[input[i]];
        bits = (bits << len) | sHuffmanState.codes[input[i]];
        pending += len;
        while (pending >= 8)
        {
            if (written == outputSize)
                return 0;
            pending -= 8;
            output[written++] = static_cast<std::uint8_t>(bits >> pending);
        }
        bits &= (1u << pending) - 1;
    }
    if (pending > 0)
    {
        if (written == outputSize)
            return 0;
        output[written++] = static_cast<std::uint8_t>(bits << (8 - pending));
    }
    return written;
}

std::size_t HuffmanDecompress(std::uint8_t* output, std::size_t outputSize, const std::uint8_t* input,
                              std::size_t inputLength)
{
    sEnsureBuilt();
    const std::uint64_t totalBits = std::uint64_t{inputLength} * 8;
    std::uint64_t bit = 0;
    std::size_t written = 0;
    // While eight bytes can be loaded at the current byte, a 64-bit window holds at
    // least 57 unread bits: three codes of up to 15 bits, none reaching the padding.
    while ((bit >> 3) + 8 <= inputLength && written + 3 <= outputSize)
    {
        std::uint64_t window;
        std::memcpy(&window, input + (bit >> 3), 8);
        window = __builtin_bswap64(window) << (bit & 7);
        for (int n = 0; n < 3; ++n)
        {
            std::uint16_t e = sHuffmanState.fast[window >> (64 - kFastBits)];
            std::uint8_t value;
            int len;
            if (e)
            {
                value = static_cast<std::uint8_t>(e);
                len = e >> 8;
            }
            else
            {
                value = sLookup(static_cast<std::uint16_t>(window >> 48));
                len = sHuffmanState.lengths[value];
            }
            output[written++] = value;
            window <<= len;
            bit += static_cast<unsigned>(len);
        }
    }
    // The tail, one code at a time: bits past the input read as zero, and a code
    // that reaches past the last input bit is padding.
    while (bit < totalBits)
    {
        std::uint32_t peek = 0;
        for (std::size_t at = bit >> 3; at < inputLength && at <= (bit >> 3) + 2; ++at)
            peek |= std::uint32_t{input[at]} << (24 - 8 * (at - (bit >> 3)));
        peek <<= bit & 7;
        const std::uint8_t value = sLookup(static_cast<std::uint16_t>(peek >> 16));
        const int len = sHuffmanState.lengths[value];
        if (bit + static_cast<unsigned>(len) > totalBits)
            return written;
        if (written == outputSize)
            return 0;
        output[written++] = value;
        bit += static_cast<unsigned>(len);
    }
    return written;
}

const std::uint8_t* HuffmanGetLengths()
{
    sEnsureBuilt();
    return sHuffmanState.lengths;
}

const std::uint8_t* HuffmanGetDefaultLengths() { return kDefaultLengths; }
