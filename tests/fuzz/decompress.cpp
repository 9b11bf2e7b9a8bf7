// Mutated sectors through the method-mask decompressor and each decoder. The
// first byte picks the entry point, the next two the room; the rest is the
// stream, copied into a buffer of its exact size so any over-read is caught.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/comp/comp.h"
#include "base/comp/comp_adpcm.h"
#include "base/comp/comp_huffman.h"
#include "base/dcl.h"

namespace
{
constexpr std::uint32_t kMaxRoom = 1 << 16;

struct ByteFeed
{
    const std::uint8_t* data;
    std::uint32_t left;
};

// One byte a call, so every read boundary of the implode decoder is crossed.
std::uint32_t sReadByte(void* param, const std::uint8_t** data)
{
    auto* feed = static_cast<ByteFeed*>(param);
    if (feed->left == 0)
        return 0;
    *data = feed->data++;
    --feed->left;
    return 1;
}

int sDiscard(void* param, const std::uint8_t*, std::uint32_t length)
{
    auto* total = static_cast<std::uint32_t*>(param);
    *total += length;
    return *total > kMaxRoom;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t selector = data[0];
    std::uint32_t room = 1 + (std::uint32_t(data[1] | (data[2] << 8)) % kMaxRoom);
    const auto n = std::uint32_t(size - 3);
    std::vector<std::uint8_t> stream(data + 3, data + size);
    std::vector<std::uint8_t> out(room);
    const std::uint8_t* src = n ? stream.data() : nullptr;
    switch (selector % 8)
    {
    case 0:
        ZCompDecompress(out.data(), &room, src, n);
        break;
    case 1:
        ZCompDecompressHuffman(out.data(), &room, src, n);
        break;
    case 2:
        ZCompDecompressAdpcmMono(out.data(), &room, src, n);
        break;
    case 3:
        ZCompDecompressAdpcmStereo(out.data(), &room, src, n);
        break;
    case 4:
        ZCompDecompressZlib(out.data(), &room, src, n);
        break;
    case 5:
        ZCompDecompressDcl(out.data(), &room, src, n);
        break;
    case 6:
    {
        ByteFeed feed{src, n};
        std::uint32_t total = 0;
        DclExplode(sReadByte, &feed, sDiscard, &total);
        break;
    }
    default:
        // In place: the sector at the start of its own destination.
        if (n <= room)
        {
            if (n)
                std::memcpy(out.data(), stream.data(), n);
            ZCompDecompress(out.data(), &room, out.data(), n);
        }
        break;
    }
    return 0;
}
