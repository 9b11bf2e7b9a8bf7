// The packet Huffman decoder on hostile input: a first byte with bit 0 set
// asks for a server-sent code of the next 256 lengths, the rest is a frame.
#include <cstdint>
#include <cstring>

#include "net/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HuffmanInit();
    if (size > 0 && (data[0] & 1) && size >= 1 + HUFFMAN_SYMBOLS)
    {
        HuffmanBuildTree(data + 1);
        data += 1 + HUFFMAN_SYMBOLS;
        size -= 1 + HUFFMAN_SYMBOLS;
    }
    std::uint8_t out[1032];
    std::size_t n = HuffmanDecompress(out, sizeof out, data, size);
    if (n > sizeof out)
        __builtin_trap();
    // Whatever decodes must compress back into the transport's area.
    std::uint8_t again[2 * sizeof out];
    if (n > 0 && HuffmanCompress(again, sizeof again, out, n) == 0)
        __builtin_trap();
    return 0;
}
