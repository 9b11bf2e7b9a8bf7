// Fuzz target: any bytes decoded as a BMP image.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzImageKind(ZBMP_KIND_BMP, data, size);
}
