// The typed formatter over any 16-bit format with a fixed set of arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lang/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<UChar> format(size / 2 + 1, 0);
    if (size >= 2)
        std::memcpy(format.data(), data, size / 2 * 2);
    static const UChar name[] = {'A', 'l', 'i', 'a', 0};
    UChar out[64];
    UnicodeFormatTyped(out, sizeof out / sizeof *out, format.data(), {name, 7, 9u, name});
    UChar tiny[2];
    UnicodeFormatTyped(tiny, 2, format.data(), {});
    return 0;
}
