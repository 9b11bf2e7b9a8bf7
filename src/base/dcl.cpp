// Implode decoder and encoder. The fixed codes are built at compile time from
// their compact length lists, so there is no first-use race to guard.
#include "base/dcl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Turns bytes into a bit stream of literals and back-references and back again, with three fixed
// canonical codes for literals, match lengths and the high part of distances. Both directions read
// the same constexpr tables. DclExplode sets up an Exploder, whose Run pulls bits through Need,
// resolves symbols with Decode and sends bytes through Put into a ring window that is both match
// history and output buffer. DclImplode finds matches along hash chains and writes them through a
// BitSink. The ZComp functions wrap both for plain buffers and reduce the result to true or false.
template <std::size_t Symbols>
struct DclCode
{
    std::uint8_t length[Symbols];
    std::uint16_t code[Symbols];                // canonical code, most significant bit first
    std::uint16_t count[DCL_MAX_CODE_BITS + 1]; // symbols of each length
    std::uint16_t sorted[Symbols];              // symbols by length, then value
    bool valid;
};

// Each compact byte b stands for (b >> 4) + 1 symbols of length b & 15.
template <std::size_t Symbols, std::size_t N>
constexpr DclCode<Symbols> sMakeCode(const std::uint8_t (&compact)[N])
{
    // Starts zeroed, so count can be incremented below and an early return still hands back
    // defined tables. A table may be used only when valid is true; the static_assert on the three
    // codes checks that at compile time.
    DclCode<Symbols> c{};
    std::size_t n = 0;
    c.valid = true;
    // The byte 0x23, for example, gives 2 + 1 = 3 symbols of length 3.
    for (std::uint8_t b : compact)
        for (int i = 0; i <= (b >> 4); ++i)
        {
            // The test comes before the write, so an overlong list cannot index past length, and a
            // bad length cannot index past count later.
            if (n >= Symbols || (b & 15) == 0 || (b & 15) > int(DCL_MAX_CODE_BITS))
            {
                c.valid = false;
                return c;
            }
            c.length[n++] = std::uint8_t(b & 15);
        }
    c.valid = n == Symbols;
    for (std::size_t s = 0; s < Symbols; ++s)
        ++c.count[c.length[s]];
    // Codes are handed out by length, then by symbol value, and doubled at each step to the next
    // length: lengths 1, 2, 2 give the codes 0, 10 and 11. Decode finds a symbol by its offset in
    // sorted, so it depends on this order.
    std::uint16_t next = 0, index = 0;
    for (std::uint32_t len = 1; len <= DCL_MAX_CODE_BITS; ++len)
    {
        for (std::size_t s = 0; s < Symbols; ++s)
            if (c.length[s] == len)
            {
                c.code[s] = next++;
                c.sorted[index++] = std::uint16_t(s);
            }
        next = std::uint16_t(next << 1);
    }
    return c;
}

constexpr std::uint8_t kLiteralCompact[] = {
    11, 124, 8,  7,  28, 7,  188, 13,  76,  4,   10,  8,   12, 10, 12, 10, 8,  23, 8,  9,  7,  6,  7,  8,  7,
    6,  55,  8,  23, 24, 12, 11,  7,   9,   11,  12,  6,   7,  22, 5,  7,  24, 6,  11, 9,  6,  7,  22, 7,  11,
    38, 7,   9,  8,  25, 11, 8,   11,  9,   12,  8,   12,  5,  38, 5,  38, 5,  11, 7,  5,  6,  21, 6,  10, 53,
    8,  7,   24, 10, 27, 44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
constexpr std::uint8_t kLengthCompact[] = {2, 35, 36, 53, 38, 23};
constexpr std::uint8_t kDistanceCompact[] = {2, 20, 53, 230, 247, 151, 248};

constexpr DclCode<256> sLiteralCode = sMakeCode<256>(kLiteralCompact);
constexpr DclCode<16> sLengthCode = sMakeCode<16>(kLengthCompact);
constexpr DclCode<64> sDistanceCode = sMakeCode<64>(kDistanceCompact);
static_assert(sLiteralCode.valid && sLengthCode.valid && sDistanceCode.valid);

// Every bit string decodes: each code fills its whole space of 13-bit strings.
template <std::size_t Symbols>
constexpr bool sComplete(const DclCode<Symbols>& c)
{
    // A code of length L covers 2^(13 - L) of the 8192 strings. Lengths 1, 2, 2 give 4096 + 2048 +
    // 2048 = 8192, which is complete; a smaller sum would leave strings that no symbol claims.
    std::uint32_t space = 0;
    for (std::size_t s = 0; s < Symbols; ++s)
        space += 1u << (DCL_MAX_CODE_BITS - c.length[s]);
    return space == 1u << DCL_MAX_CODE_BITS;
}
static_assert(sComplete(sLiteralCode) && sComplete(sLengthCode) && sComplete(sDistanceCode));

// A match length is the symbol's base plus its extra bits: symbol 8 has base 10 and one extra bit,
// so it covers 10 and 11. The bases are not sorted, as symbol 0 means 3 and symbol 1 means 2.
constexpr std::uint16_t kLengthBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr std::uint8_t kLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
static_assert(kLengthBase[15] + (1 << kLengthExtra[15]) - 1 == DCL_END_LENGTH);

constexpr std::array<std::uint8_t, DCL_END_LENGTH + 1> sMakeLengthSymbols()
{
    // The inverse of the two tables above, for the encoder. The ranges meet without overlap from 2
    // to 519. Entries 0 and 1 stay 0 but stand for no symbol, so lengths below DCL_MIN_MATCH must
    // not be looked up.
    std::array<std::uint8_t, DCL_END_LENGTH + 1> t{};
    for (int s = 0; s < 16; ++s)
        for (int e = 0; e < (1 << kLengthExtra[s]); ++e)
            t[kLengthBase[s] + e] = std::uint8_t(s);
    return t;
}
constexpr auto sLengthSymbol = sMakeLengthSymbols();

// The state of one decoding run. The low bitCount bits of bitBuffer are read but not yet used, and
// window[next] is where the next output byte goes. `in` points into the block the read callback
// handed over, so that block must stay readable until the callback is asked again.
struct Exploder
{
    DclReadFn read;
    void* readParam;
    const std::uint8_t* in;
    std::uint32_t inLeft;
    std::uint32_t bitBuffer;
    int bitCount;
    DclWriteFn write;
    void* writeParam;
    std::uint32_t next;
    bool firstWindow;
    std::uint8_t window[DCL_WINDOW_SIZE];

    // False when the input is exhausted.
    bool Need(int bits)
    {
        // Refills one byte at a time. Requests go up to 16 bits, so at most 15 bits are waiting
        // when a byte is added and the buffer never holds more than 23.
        while (bitCount < bits)
        {
            if (inLeft == 0)
            {
                inLeft = read(readParam, &in);
                // A null block counts as the end too. inLeft is cleared so that a later call asks
                // the callback again instead of reading through the null pointer.
                if (inLeft == 0 || !in)
                {
                    inLeft = 0;
                    return false;
                }
            }
            bitBuffer |= std::uint32_t(*in++) << bitCount;
            --inLeft;
            bitCount += 8;
        }
        return true;
    }

    // Reads `bits` (up to 16) least significant bit first; -1 at the input's end.
    int Bits(int bits)
    {
        if (!Need(bits))
            return -1;
        // A request for 0 bits yields 0 even when the input is used up, because Need(0) has
        // nothing to fetch. Run relies on this for length symbols without extra bits.
        const int v = int(bitBuffer & ((1u << bits) - 1));
        bitBuffer >>= bits;
        bitCount -= bits;
        return v;
    }

    // A symbol of a canonical code whose bits are stored inverted, most significant first.
    template <std::size_t Symbols>
    int Decode(const DclCode<Symbols>& c, int& error)
    {
        // `first` is the lowest code of the current length and `index` the place of its symbol in
        // sorted. Take a code with lengths 1, 2, 2 and the input bits 0, 1: after one bit code is
        // 1, not below the count of 1, so index becomes 1 and first 2; after the second bit code
        // is 2, and the result is sorted[1 + 2 - 2], the symbol with code 10.
        int code = 0, first = 0, index = 0;
        for (std::uint32_t len = 1; len <= DCL_MAX_CODE_BITS; ++len)
        {
            const int bit = Bits(1);
            if (bit < 0)
            {
                error = DCL_RESULT_INPUT_END;
                return -1;
            }
            code |= bit ^ 1;
            const int count = c.count[len];
            if (code - first < count)
                return c.sorted[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        error = DCL_ERROR_BAD_CODE;
        return -1;
    }

    // False when the write callback asked to stop.
    bool Put(std::uint8_t b)
    {
        window[next++] = b;
        // A full window is written out, but its bytes stay in place as history for later matches.
        // next returns to 0 before the callback runs, so after a stop DclExplode finds nothing
        // left to write.
        if (next == DCL_WINDOW_SIZE)
        {
            next = 0;
            firstWindow = false;
            if (write(writeParam, window, DCL_WINDOW_SIZE) != 0)
                return false;
        }
        return true;
    }

    int Run()
    {
        const int mode = Bits(8);
        const int dict = mode < 0 ? -1 : Bits(8);
        if (mode < 0 || dict < 0)
            return DCL_RESULT_INPUT_END;
        if (mode != int(DCL_LITERALS_BINARY) && mode != int(DCL_LITERALS_ASCII))
            return DCL_ERROR_LITERAL_MODE;
        if (dict < int(DCL_DICT_MIN) || dict > int(DCL_DICT_MAX))
            return DCL_ERROR_DICT_SIZE;
        for (;;)
        {
            const int flag = Bits(1);
            if (flag < 0)
                return DCL_RESULT_INPUT_END;
            int error = DCL_RESULT_OK;
            if (flag == 0)
            {
                // Plain 8-bit literals set no error of their own, so a negative value with error
                // still at OK means that the input ended.
                const int literal = mode == int(DCL_LITERALS_ASCII) ? Decode(sLiteralCode, error) : Bits(8);
                if (literal < 0)
                    return error != DCL_RESULT_OK ? error : DCL_RESULT_INPUT_END;
                if (!Put(std::uint8_t(literal)))
                    return DCL_RESULT_STOPPED;
                continue;
            }
            const int symbol = Decode(sLengthCode, error);
            if (symbol < 0)
                return error;
            const int extra = Bits(kLengthExtra[symbol]);
            if (extra < 0)
                return DCL_RESULT_INPUT_END;
            const std::uint32_t length = kLengthBase[symbol] + std::uint32_t(extra);
            // Must be tested before a distance is read, because none follows the end marker.
            if (length == DCL_END_LENGTH)
                return DCL_RESULT_OK;
            // A length-2 match has 2 low distance bits whatever the dictionary size; DclImplode
            // makes the same choice.
            const int distanceBits = length == 2 ? 2 : dict;
            const int high = Decode(sDistanceCode, error);
            if (high < 0)
                return error;
            const int low = Bits(distanceBits);
            if (low < 0)
                return DCL_RESULT_INPUT_END;
            // With dict 6, high 1 and low 35 give 64 + 35 + 1 = 100. high is at most 63, so the
            // largest distance is 63 * 64 + 63 + 1 = 4096, exactly the ring's size.
            const std::uint32_t distance = (std::uint32_t(high) << distanceBits) + std::uint32_t(low) + 1;
            // Until the window has filled once, only `next` bytes have been produced. After that,
            // every distance up to 4096 reaches real output.
            if (firstWindow && distance > next)
                return DCL_ERROR_DISTANCE;
            // The copy must go byte by byte, since source and target may overlap: distance 1 with
            // length 5 repeats the last byte five times. next moves with each Put, so the source
            // moves along, and the mask wraps it around the ring.
            for (std::uint32_t i = 0; i < length; ++i)
                if (!Put(window[(next - distance) & (DCL_WINDOW_SIZE - 1)]))
                    return DCL_RESULT_STOPPED;
        }
    }
};

// Packs bits into a caller buffer, least significant first, as Exploder::Bits reads them. written
// never passes room, and between calls fewer than 8 bits wait in bitBuffer.
struct BitSink
{
    std::uint8_t* out;
    std::uint32_t room;
    std::uint32_t written;
    std::uint32_t bitBuffer;
    int bitCount;
    bool full;

    void Bits(std::uint32_t value, int bits)
    {
        // value must have no bits set above `bits`, or they would mix into the field that follows.
        bitBuffer |= value << bitCount;
        bitCount += bits;
        while (bitCount >= 8)
        {
            Byte(std::uint8_t(bitBuffer));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    }
    // Bytes beyond the room are dropped and full stays set, so callers may go on writing and test
    // once at the end.
    void Byte(std::uint8_t b)
    {
        if (written < room)
            out[written++] = b;
        else
            full = true;
    }
    // The mirror of Exploder::Decode: the code 10 goes out as the bits 0, 1.
    template <std::size_t Symbols>
    void Code(const DclCode<Symbols>& c, int symbol)
    {
        for (int bit = c.length[symbol] - 1; bit >= 0; --bit)
            Bits(((c.code[symbol] >> bit) & 1) ^ 1, 1);
    }
    // Pads the last byte with zero bits, so it must be the final call of a stream.
    void Flush()
    {
        if (bitCount > 0)
            Byte(std::uint8_t(bitBuffer));
        bitBuffer = 0;
        bitCount = 0;
    }
};

// Matches are looked for only this far along a hash chain, which bounds the
// encoder's time on repetitive data.
constexpr int kImplodeMaxChain = 64;
constexpr std::uint32_t kMaxShortDistance = 256; // length-2 matches keep only 2 low distance bits

struct BufferSink
{
    std::uint8_t* data;
    std::uint32_t room;
    std::uint32_t used;
    bool overflow;
};

// Hands over the whole source on the first call and length 0 after that, which Need takes as the
// end of the input.
std::uint32_t sReadWhole(void* param, const std::uint8_t** data)
{
    auto* source = static_cast<std::pair<const std::uint8_t*, std::uint32_t>*>(param);
    *data = source->first;
    const std::uint32_t n = source->second;
    source->second = 0;
    return n;
}

int sWriteBounded(void* param, const std::uint8_t* data, std::uint32_t length)
{
    auto* sink = static_cast<BufferSink*>(param);
    // Compares against the room left instead of adding, so nothing can wrap. A block is taken
    // whole or not at all.
    if (length > sink->room - sink->used)
    {
        sink->overflow = true;
        return 1;
    }
    std::memcpy(sink->data + sink->used, data, length);
    sink->used += length;
    return 0;
}
} // namespace

int DclExplode(DclReadFn read, void* readParam, DclWriteFn write, void* writeParam)
{
    if (!read || !write)
        return DCL_RESULT_INPUT_END;
    // make_unique zeroes the struct, so the bit buffer, the input count and the write position
    // need no setup; only the non-zero fields are set here.
    auto state = std::make_unique<Exploder>();
    Exploder& e = *state;
    e.read = read;
    e.readParam = readParam;
    e.write = write;
    e.writeParam = writeParam;
    e.firstWindow = true;
    int result = e.Run();
    // Put sends only full windows, so the rest goes out here, after a decoding error as well. A
    // stop request replaces only an OK result, which keeps an earlier error code visible.
    if (e.next > 0 && e.write(e.writeParam, e.window, e.next) != 0 && result == DCL_RESULT_OK)
        result = DCL_RESULT_STOPPED;
    return result;
}

int DclImplode(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
               std::uint32_t literalMode, std::uint32_t dictCode)
{
    // Read before it is cleared, so each failure below reports 0 bytes.
    const std::uint32_t room = *destSize;
    *destSize = 0;
    if (literalMode != DCL_LITERALS_BINARY && literalMode != DCL_LITERALS_ASCII)
        return DCL_ERROR_LITERAL_MODE;
    if (dictCode < DCL_DICT_MIN || dictCode > DCL_DICT_MAX)
        return DCL_ERROR_DICT_SIZE;
    if (!dest || (!src && srcSize))
        return DCL_RESULT_STOPPED;
    const auto* in = static_cast<const std::uint8_t*>(src);
    const std::uint32_t window = 64u << dictCode;
    BitSink sink{static_cast<std::uint8_t*>(dest), room, 0, 0, 0, false};
    sink.Bits(literalMode, 8);
    sink.Bits(dictCode, 8);

    // Chains of earlier positions with the same two bytes; prev is a ring over the window.
    std::vector<std::int32_t> head(1 << 16, -1);
    // head holds the newest position for each byte pair, and prev links a position to the one
    // before it with the same pair. Both use -1 for none.
    std::vector<std::int32_t> prev(DCL_WINDOW_SIZE, -1);
    auto insert = [&](std::uint32_t pos)
    {
        // The last byte has no partner to form a pair with.
        if (pos + 1 >= srcSize)
            return;
        const std::uint32_t key = in[pos] | (std::uint32_t(in[pos + 1]) << 8);
        prev[pos & (DCL_WINDOW_SIZE - 1)] = head[key];
        head[key] = std::int32_t(pos);
    };

    std::uint32_t pos = 0;
    while (pos < srcSize && !sink.full)
    {
        std::uint32_t bestLength = 0, bestDistance = 0;
        // Stops at 518, because 519 is the end marker, and at the bytes left, so the comparison
        // below stays inside src.
        const std::uint32_t maxLength = std::min<std::uint32_t>(DCL_MAX_MATCH, srcSize - pos);
        if (maxLength >= DCL_MIN_MATCH)
        {
            const std::uint32_t key = in[pos] | (std::uint32_t(in[pos + 1]) << 8);
            std::int32_t candidate = head[key];
            for (int steps = 0; candidate >= 0 && steps < kImplodeMaxChain; ++steps)
            {
                const std::uint32_t distance = pos - std::uint32_t(candidate);
                // A chain runs from newest to oldest, so once one candidate is too far away the
                // rest are as well.
                if (distance > window)
                    break;
                std::uint32_t length = 0;
                while (length < maxLength && in[candidate + length] == in[pos + length])
                    ++length;
                // Only a strictly longer match wins, so among equals the nearest is kept. A
                // length-2 match beyond 256 cannot be coded, as 63 * 4 + 3 + 1 = 256.
                if (length > bestLength && (length > 2 || distance <= kMaxShortDistance))
                {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == maxLength)
                        break;
                }
                const std::int32_t older = prev[std::uint32_t(candidate) & (DCL_WINDOW_SIZE - 1)];
                if (older >= candidate)
                    break; // the ring slot was reused by a newer position
                candidate = older;
            }
        }
        if (bestLength >= DCL_MIN_MATCH)
        {
            const int symbol = sLengthSymbol[bestLength];
            sink.Bits(1, 1);
            sink.Code(sLengthCode, symbol);
            sink.Bits(bestLength - kLengthBase[symbol], kLengthExtra[symbol]);
            const int distanceBits = bestLength == 2 ? 2 : int(dictCode);
            // Distances are stored less one: with dictCode 6, distance 100 becomes 99 and goes out
            // as high 1 and low 35.
            const std::uint32_t d = bestDistance - 1;
            sink.Code(sDistanceCode, int(d >> distanceBits));
            sink.Bits(d & ((1u << distanceBits) - 1), distanceBits);
            // Positions inside the match are entered too, so later matches can begin in the middle
            // of it.
            for (std::uint32_t i = 0; i < bestLength; ++i)
                insert(pos + i);
            pos += bestLength;
        }
        else
        {
            sink.Bits(0, 1);
            if (literalMode == DCL_LITERALS_ASCII)
                sink.Code(sLiteralCode, in[pos]);
            else
                sink.Bits(in[pos], 8);
            insert(pos);
            ++pos;
        }
    }
    // The end marker is length 519, sent as symbol 15 with the extra value 519 - 264 = 255. It
    // follows an empty source too.
    const int endSymbol = sLengthSymbol[DCL_END_LENGTH];
    sink.Bits(1, 1);
    sink.Code(sLengthCode, endSymbol);
    sink.Bits(DCL_END_LENGTH - kLengthBase[endSymbol], kLengthExtra[endSymbol]);
    sink.Flush();
    if (sink.full)
        return DCL_RESULT_STOPPED;
    *destSize = sink.written;
    return DCL_RESULT_OK;
}

bool ZCompDecompressDcl(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize)
{
    BufferSink sink{static_cast<std::uint8_t*>(dest), *destSize, 0, false};
    *destSize = 0;
    // A null dest is accepted when the room is 0, so a stream that produces nothing can still
    // succeed.
    if (!src || (!dest && sink.room))
        return false;
    std::pair<const std::uint8_t*, std::uint32_t> source{static_cast<const std::uint8_t*>(src), srcSize};
    const int result = DclExplode(sReadWhole, &source, sWriteBounded, &sink);
    *destSize = sink.used;
    return result == DCL_RESULT_OK && !sink.overflow;
}

bool ZCompCompressDcl(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize)
{
    return DclImplode(dest, destSize, src, srcSize, DCL_LITERALS_BINARY, DCL_DICT_MAX) == DCL_RESULT_OK;
}
