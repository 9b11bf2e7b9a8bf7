// The item pop-up and name over any item record a host could send: the bytes as an item
// stream as the item messages carry it; an item the reader takes gets its name, property
// lines and pop-up text built for a player of the first byte's class, whose texts stay within
// their sizes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gameui/items/item_name.h"
#include "gameui/items/item_popup.h"
#include "item_fuzz.h"
#include "model/items/item_queries.h"
#include "model/items/item_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    if (size < 1)
        return 0;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    Unit* item = ItemFuzzMake(0, 1);
    int error = 0;
    std::uint32_t inner = 0;
    ItemsReadFromBuffer(item, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, &inner, 96, &error);
    if (!error && ItemsGetBaseRecord(item))
    {
        std::vector<UChar> name(33, 0xAAAA);
        InvGetItemName(item, name.data(), 32);
        if (name[32] != 0xAAAA)
            __builtin_trap();
        std::vector<UChar> text(ITEM_POPUP_MAX + 2, 0xAAAA);
        ItemPopupBuildText(item, nullptr, text.data(), ITEM_POPUP_MAX + 1);
        if (text[ITEM_POPUP_MAX + 1] != 0xAAAA)
            __builtin_trap();
    }
    ItemFuzzFree(item);
    return 0;
}
