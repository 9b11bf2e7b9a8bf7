// Fuzz target: any bytes as the credits file; every line stays within its bound.
#include <cstdint>
#include <cstdlib>

#include "shell/launcher/credits_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const CreditsLine& line : DecodeCreditsText(data, size))
        if (line.size() > CREDITS_LINE_MAX)
            std::abort();
    return 0;
}
