// Fuzz target: any 34 bytes as a packed text list. An accepted image must pack
// back to itself after two unpacks (each unpack reverses the entries).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tables/text_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t image[TEXT_PACKED_SIZE] = {};
    if (size)
        std::memcpy(image, data, size < sizeof image ? size : sizeof image);
    TextList* list = TextAllocList(0);
    if (TextUnpackList(list, image))
    {
        std::uint8_t once[TEXT_PACKED_SIZE];
        TextPackList(list, once);
        if (!TextUnpackList(list, once))
            std::abort();
        std::uint8_t twice[TEXT_PACKED_SIZE];
        TextPackList(list, twice);
        if (std::memcmp(twice, image, sizeof image) != 0)
            std::abort();
        TextListNormalize(list);
        TextListGetNthKind2(list, TextListCountKind2(list));
    }
    TextFreeList(list);
    return 0;
}
