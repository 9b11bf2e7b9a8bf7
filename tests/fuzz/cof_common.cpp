// Fuzz target: any bytes as an act's common component file: the records before the first bad
// one are entered, each a checked component file inside the bytes.
#include <cstdint>
#include <cstdlib>

#include "client/looks/cof_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint32_t n = GfxLoadCommonCofBytes(data, size);
    unsigned sum = 0;
    if (CofEntry* e = n ? GfxFindCof(COF_BANK_COMMON, "probe.cof") : nullptr)
        for (int i = 0; i < e->cof.layers; ++i)
            sum += CofGetLayer(e->cof, i).component;
    GfxFreeCommonCofBank();
    if (GfxGetCofMemory() != 0)
        std::abort();
    return sum == 0xFFFFFFFFu;
}
