// The implode encoder against an independent decoder (libdynamite), and our
// decoder's results on hand-made and damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Checks the implode encoder and our decoder from three sides. MixedData supplies samples,
// sImplode packs them, and the result goes either to libdynamite through the sDynRead and
// sDynWrite callbacks or to our own decoder through sExplode. Both routes pull input and push
// output through callbacks whose state travels in an untyped pointer. Hand-built bit strings then
// pin down the format itself, and cut or altered streams check that errors stay within the buffer.
extern "C"
{
#include <libdynamite.h>
}

#include "base/dcl.h"
#include "codec_samples.h"

namespace
{
// Serves as the cookie of both callbacks. The input is borrowed, so the packed vector must outlive
// the decode call.
struct DynamiteIo
{
    const std::vector<std::uint8_t>* in;
    std::size_t at;
    std::vector<std::uint8_t> out;
};

size_t sDynRead(void* buffer, size_t size, void* cookie)
{
    auto* io = static_cast<DynamiteIo*>(cookie);
    // The position never passes the end, because each read is clamped to what remains; the
    // unsigned subtraction therefore cannot wrap. At the end the result is 0 bytes.
    const std::size_t n = std::min(size, io->in->size() - io->at);
    std::memcpy(buffer, io->in->data() + io->at, n);
    io->at += n;
    return n;
}

size_t sDynWrite(void* buffer, size_t size, void* cookie)
{
    auto* io = static_cast<DynamiteIo*>(cookie);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    io->out.insert(io->out.end(), p, p + size);
    return size;
}

std::vector<std::uint8_t> sImplode(const std::vector<std::uint8_t>& in, std::uint32_t mode, std::uint32_t dict)
{
    // Leaves room for data that does not shrink: an empty input still gets 64 bytes, and 4096
    // bytes get 8256. The size goes in as capacity and comes back as the packed length.
    std::vector<std::uint8_t> out(in.size() * 2 + 64);
    std::uint32_t size = std::uint32_t(out.size());
    EXPECT_EQ(DclImplode(out.data(), &size, in.data(), std::uint32_t(in.size()), mode, dict), DCL_RESULT_OK);
    out.resize(size);
    return out;
}

// Our decoder over a stream handed in blocks of `chunk` bytes, recording the output blocks.
struct Explosion
{
    int result;
    std::vector<std::uint8_t> out;
    // Holds the length of each write call in order, so a test can see how the output was divided
    // as well as what it contained.
    std::vector<std::uint32_t> blocks;
};

Explosion sExplode(const std::vector<std::uint8_t>& in, std::uint32_t chunk = 0xFFFFFFFF)
{
    // Lambdas without captures convert to the plain function pointers the decoder takes, so
    // everything they need is reached through this struct.
    struct Io
    {
        const std::vector<std::uint8_t>* in;
        std::size_t at;
        std::uint32_t chunk;
        Explosion e;
    } io{&in, 0, chunk, {}};
    auto read = [](void* param, const std::uint8_t** data) -> std::uint32_t
    {
        auto* s = static_cast<Io*>(param);
        // The minimum is taken in size_t before narrowing. A chunk of 0xFFFFFFFF hands over the
        // whole sample at once; a chunk of 1 makes codes straddle reads.
        const auto n = std::uint32_t(std::min<std::size_t>(s->chunk, s->in->size() - s->at));
        *data = s->in->data() + s->at;
        s->at += n;
        return n;
    };
    auto write = [](void* param, const std::uint8_t* data, std::uint32_t length) -> int
    {
        auto* s = static_cast<Io*>(param);
        s->e.out.insert(s->e.out.end(), data, data + length);
        s->e.blocks.push_back(length);
        return 0;
    };
    io.e.result = DclExplode(read, &io, write, &io);
    return io.e;
}
} // namespace

// libdynamite knows only binary literals; the coded literals are covered by our own round trips.
TEST(Dcl, LibdynamiteDecodesOurBinaryStreams)
{
    for (std::size_t size : {0, 1, 4095, 4096, 4097, 8192, 3 << 20})
        for (std::uint32_t dict : {4u, 5u, 6u})
        {
            // The 3 MiB sample runs with one dictionary and the other six sizes with three, which
            // makes 19 cases.
            if (size == (3 << 20) && dict != 6)
                continue;
            const auto data = MixedData(size, std::uint32_t(size));
            const auto packed = sImplode(data, DCL_LITERALS_BINARY, dict);
            DynamiteIo io{&packed, 0, {}};
            ASSERT_EQ(dynamite_explode(sDynRead, sDynWrite, &io), DYNAMITE_SUCCESS) << size << " dict " << dict;
            EXPECT_TRUE(io.out == data) << size << " dict " << dict;
            // Tiny inputs need not shrink, since the header and end code can outweigh the saving.
            if (size >= 4096)
            {
                EXPECT_LT(packed.size(), size) << size;
            }
        }
}

TEST(Dcl, RoundTripsBothLiteralModesInAnyInputBlocks)
{
    for (std::size_t size : {0, 1, 4095, 4096, 8192, 70000})
        for (std::uint32_t mode : {DCL_LITERALS_BINARY, DCL_LITERALS_ASCII})
            for (std::uint32_t chunk : {1u, 4096u, 0xFFFFFFFFu})
            {
                const auto data = MixedData(size, 3);
                const auto e = sExplode(sImplode(data, mode, 5), chunk);
                EXPECT_EQ(e.result, DCL_RESULT_OK);
                EXPECT_TRUE(e.out == data) << size << " mode " << mode << " chunk " << chunk;
            }
}

TEST(Dcl, OutputReachesTheWriterInWindowBlocks)
{
    // Dictionary setting 6 means a 4096-byte window, so 4096 bytes fill one block exactly with no
    // empty block after it, and 4097 leave a block of one.
    EXPECT_EQ(sExplode(sImplode(MixedData(4096), 0, 6)).blocks, std::vector<std::uint32_t>({4096}));
    EXPECT_EQ(sExplode(sImplode(MixedData(4097), 0, 6)).blocks, std::vector<std::uint32_t>({4096, 1}));
}

TEST(Dcl, HandMadeStreams)
{
    // Header, then 'a', 'b' and a length-2 match at distance 2: length 2 keeps
    // two low distance bits whatever the dictionary size.
    BitString s;
    // The header is two bytes, literal mode and then dictionary setting. After it a 0 bit
    // announces a literal and a 1 bit a length and distance pair.
    s.Bits(0, 8);
    s.Bits(6, 8);
    s.Bit(0), s.Bits('a', 8);
    s.Bit(0), s.Bits('b', 8);
    s.Bit(1), s.Code("101"); // length symbol 1 (length 2), code 010 stored inverted
    s.Code("11");            // distance symbol 0, code 00 stored inverted
    s.Bits(1, 2);            // distance - 1 = 1
    // Copied before the end code is added, so that s remains an unterminated stream for the second
    // check.
    BitString ended = s;
    // The last length symbol starts at 264 and adds eight extra bits: 264 + 255 = 519, the length
    // reserved as the end mark.
    ended.Bit(1), ended.Code("0000000"), ended.Bits(0xFF, 8); // length 519
    auto e = sExplode(ended.bytes);
    EXPECT_EQ(e.result, DCL_RESULT_OK);
    EXPECT_EQ(std::string(e.out.begin(), e.out.end()), "abab");
    // Without the end code the input runs out, after the bytes so far are written.
    e = sExplode(s.bytes);
    EXPECT_EQ(e.result, DCL_RESULT_INPUT_END);
    EXPECT_EQ(std::string(e.out.begin(), e.out.end()), "abab");

    BitString early;
    early.Bits(0, 8), early.Bits(4, 8);
    early.Bit(1), early.Code("101"), early.Code("11"), early.Bits(0, 2); // distance 1 with nothing output
    EXPECT_EQ(sExplode(early.bytes).result, DCL_ERROR_DISTANCE);
    EXPECT_TRUE(sExplode(early.bytes).out.empty());

    EXPECT_EQ(sExplode({2, 6, 0, 0}).result, DCL_ERROR_LITERAL_MODE);
    EXPECT_EQ(sExplode({0, 7, 0, 0}).result, DCL_ERROR_DICT_SIZE);
    EXPECT_EQ(sExplode({0, 3, 0, 0}).result, DCL_ERROR_DICT_SIZE);
    // With fewer than two bytes the header is incomplete, which counts as input running out and
    // not as a bad setting.
    EXPECT_EQ(sExplode({0}).result, DCL_RESULT_INPUT_END);
    EXPECT_EQ(sExplode({}).result, DCL_RESULT_INPUT_END);
}

TEST(Dcl, DamagedStreamsNeverOverrunTheBuffer)
{
    const auto data = MixedData(20000, 11);
    const auto packed = sImplode(data, DCL_LITERALS_ASCII, 6);
    std::vector<std::uint8_t> out(data.size());
    // Truncated: refused, and what was produced is a prefix of the data.
    for (std::size_t cut : {std::size_t(1), std::size_t(2), packed.size() / 2, packed.size() - 1})
    {
        // Reset on every pass, because the call replaces the capacity with the number of bytes
        // produced, even when it fails.
        std::uint32_t size = std::uint32_t(out.size());
        EXPECT_FALSE(ZCompDecompressDcl(out.data(), &size, packed.data(), std::uint32_t(cut))) << cut;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + size, data.begin())) << cut;
    }
    // Too little room: refused, never written past.
    std::uint32_t size = std::uint32_t(data.size() - 1);
    EXPECT_FALSE(ZCompDecompressDcl(out.data(), &size, packed.data(), std::uint32_t(packed.size())));
    // Flipped bytes: whatever the result, the sanitizers see no stray access.
    std::uint32_t x = 5;
    for (int round = 0; round < 300; ++round)
    {
        auto damaged = packed;
        for (int k = 0; k < 3; ++k)
        {
            // A fixed seed and wrapping unsigned arithmetic give the same damage on every run, so
            // a failure can be repeated.
            x = x * 1664525u + 1013904223u;
            // The mask lies between 1 and 255, so each XOR changes its byte; a mask of 0 would
            // leave it intact.
            damaged[(x >> 8) % damaged.size()] ^= std::uint8_t(1 + (x >> 3) % 255);
        }
        std::uint32_t room = std::uint32_t(out.size());
        // The result is ignored because a damaged stream may still decode to something.
        ZCompDecompressDcl(out.data(), &room, damaged.data(), std::uint32_t(damaged.size()));
        EXPECT_LE(room, out.size());
    }
}

TEST(Dcl, EncoderRefusesBadSettingsAndShortRoom)
{
    const auto data = MixedData(5000);
    std::vector<std::uint8_t> out(100);
    std::uint32_t size = 100;
    EXPECT_EQ(DclImplode(out.data(), &size, data.data(), 5000, 2, 6), DCL_ERROR_LITERAL_MODE);
    EXPECT_EQ(DclImplode(out.data(), &size, data.data(), 5000, 0, 7), DCL_ERROR_DICT_SIZE);
    // The settings are valid here, so the 100-byte buffer is what stops the encoder. The reported
    // size is then 0, not a partial length.
    EXPECT_EQ(DclImplode(out.data(), &size, data.data(), 5000, 0, 6), DCL_RESULT_STOPPED);
    EXPECT_EQ(size, 0u);
}
