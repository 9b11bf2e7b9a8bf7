// Fuzz target: any bytes as an item stream, in both variants and at old and current
// versions. The reader is refused or reads, never outside the buffer (the bytes are
// copied to a buffer of exactly their size), and an item it accepts writes again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "item_fuzz.h"
#include "model/items/item_queries.h"
#include "model/items/item_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    if (size < 1)
        return 0;
    const std::uint32_t versions[] = {96, 92, 87, 80, 72};
    const int save = data[0] & 1;
    const std::uint32_t version = versions[(data[0] >> 1) % 5];
    const std::vector<std::uint8_t> bytes(data + 1, data + size);

    ItemStreamSummary summary{};
    ItemsPeekStreamHeader(bytes.data(), static_cast<std::uint32_t>(bytes.size()), save, &summary, version);

    Unit* item = ItemFuzzMake(0, 1);
    int error = 0;
    std::uint32_t inner = 0;
    const std::uint32_t used = ItemsReadFromBuffer(item, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                                   save, &inner, version, &error);
    if (used > bytes.size() || inner > 7)
        std::abort();
    if (!error)
    {
        std::uint8_t out[ITEM_STREAM_MESSAGE_SIZE * 4];
        if (ItemsGetBaseRecord(item))
            ItemsWriteToBuffer(item, out, sizeof out, save, 0, 0);
    }
    ItemFuzzFree(item);
    return 0;
}
