// Any bytes written in the preference files' escaped form read back the same,
// and reading any text as escaped data stays within its buffers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    ZRegWriteEscaped(out, data, size);
    std::string back = ZRegReadEscapedText(out);
    if (back.size() != size || (size && back.compare(0, size, reinterpret_cast<const char*>(data), size) != 0))
        std::abort();
    ZRegReadEscapedText(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
