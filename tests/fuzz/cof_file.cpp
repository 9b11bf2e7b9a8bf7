// Fuzz target: any bytes as a component file: refused, or every layer record, frame byte and
// order row read inside the bytes.
#include <cstdint>
#include <cstdlib>

#include "gfx/sprites/cof_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CofFile f{};
    if (CofFileOpen(data, size, &f))
        return 0;
    unsigned sum = 0;
    for (int i = 0; i < f.layers; ++i)
        sum += CofGetLayer(f, i).component + static_cast<unsigned>(CofComponentDrawMode(f, i));
    for (int i = 0; i < f.frames; ++i)
        sum += CofFrameBytes(f)[i];
    for (int d = 0; d < f.directions; ++d)
        for (int fr = 0; fr < f.frames; ++fr)
        {
            const std::uint8_t* row = CofLayerOrder(f, d, fr);
            for (int i = 0; i < f.layers; ++i)
                if (row[i] >= COF_COMPONENTS)
                    std::abort();
        }
    return sum == 0xFFFFFFFFu;
}
