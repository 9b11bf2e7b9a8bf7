// A map index and a data file of any bytes: the first 24 bytes are the index, the rest the
// data file. Loading a layer and appending to it afterwards never hang and never write outside
// the file's records, and the chain the append leaves is whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gameui/automap/automap_files.h"
#include "platform/byte_order.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t indexSize = size < AUTOMAP_INDEX_BYTES ? size : AUTOMAP_INDEX_BYTES;
    const AutomapSlotChoice slot = AutomapChooseSlot(data, indexSize, 7);
    if (slot.slot < 0 || slot.slot > 3 || slot.index.nextSlot > 3)
        __builtin_trap();
    std::vector<std::uint8_t> file(data + indexSize, data + size);
    const std::uint32_t layer = size ? data[0] % 101 : 1;
    const std::uint32_t frames[4] = {100, 40, 4, 0};
    std::vector<AutomapFileCell> cells[4];
    const std::size_t before = file.size();
    AutomapReadLayer(file, layer, 3, frames, cells, nullptr);
    // Cuts only clear words in place.
    if (file.size() != before)
        __builtin_trap();
    const std::vector<std::uint8_t> loaded = file;
    std::vector<std::uint8_t> lists[4];
    lists[0] = {1, 0, 2, 0, 3, 0};
    if (AutomapAppendRecord(file, layer, 0, 3, lists))
    {
        // The old bytes stay but for the index and link words; the new record is at the end.
        const AutomapChain chain = AutomapWalkChain(file, layer);
        if (chain.cut || chain.records.empty() || chain.records.back().offset + 38 != file.size())
            __builtin_trap();
        // Only link words of the chain may change among the old records' bytes.
        for (std::size_t i = AUTOMAP_LAYER_INDEX_BYTES; i < loaded.size(); ++i)
            if (file[i] != loaded[i])
            {
                bool inLink = false;
                for (const AutomapRecordInfo& r : chain.records)
                    inLink = inLink || (i >= r.offset && i < std::size_t{r.offset} + 4);
                if (!inLink)
                    __builtin_trap();
            }
    }
    return 0;
}
